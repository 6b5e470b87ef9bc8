// The automatic inlining and cloning heuristics: from the statement,
// complexity and call counts of a procedure and the block size, path and
// loop depth of each of its call sites they mark call edges for automatic
// inlining (ai) or cloning (ac).  The inliner and the cloner act on the
// marks later.
#include <cstdio>

#include "ipa/callgr.h"
#include "ipa/ipainl.h"
#include "ipa/ipasum.h"
#include "support/trace.h"

namespace {
// The unit fields divide a count into points, the budget fields set how many points are allowed,
// and the const_factor and parm_factor fields raise that allowance. A unit must never be 0, since
// the tests divide by it. set_parameters refills these values for each node AutoInlineHeuristics
// handles.
struct HeurParams {
  int32_t routine_budget, parm_factor, size_unit, complexity_unit, call_unit, iocall_unit;
  int32_t clone_size_limit, clone_size_factor, site_budget, const_factor, block_unit, path_unit, nesting_unit;
  int32_t profile_count_limit = 999;
};
HeurParams hp;
IPA_LINK_PARAMS* heur_parms = nullptr;

int32_t userinline() { return heur_parms ? heur_parms->ipa_userinline : 0; }

// A missing record reads as 0 in every field, so a node without one costs 0 points and passes
// RoutineInlineTest.
uint32_t node_field(const CG_NODE_INFO& n, uint32_t off) { return n.record ? ipa_get32(n.record, off) : 0; }
uint32_t edge_field(const CG_EDGE_INFO& e, uint32_t off) { return e.record ? ipa_get32(e.record, off) : 0; }

int32_t edge_c_st(const CG_EDGE_INFO& e) { return (int32_t)IpaEdgeCallStmt(e); }
int32_t edge_c_tx(const CG_EDGE_INFO& e) { return (int32_t)IpaEdgeCallText(e); }
}  // namespace

void set_parameters() {
  int32_t ai = heur_parms ? heur_parms->ipa_autoinline : 0;
  listing_printf("set_parameters - autoinline value: %d\n", (int)ai);
  hp.routine_budget = 1;
  hp.parm_factor = 10;
  hp.size_unit = 100;
  hp.complexity_unit = 10;
  hp.call_unit = 3;
  hp.iocall_unit = 1;
  hp.clone_size_limit = 1000;
  hp.clone_size_factor = 1;
  hp.site_budget = 1;
  hp.const_factor = 10;
  hp.block_unit = 20;
  hp.path_unit = 20;
  hp.nesting_unit = 1;
  static const int32_t limits[] = {1, 99, 499, 999, 1999, 3999, 7999, 15999, 31999, 99999};
  // Level 4, for example, picks limits[3] = 999. Any value outside 1 to 10, including 0 when there
  // are no link parameters, gets 9999, which lies between levels 7 and 8.
  if (ai >= 1 && ai <= 10) {
    hp.profile_count_limit = limits[ai - 1];
  } else {
    listing_printf("autoinline - unknown value\n");
    hp.profile_count_limit = 9999;
  }
}

bool FormalControls(int32_t esd) {
  // Index 0 stands for no formal, so such an argument controls nothing.
  if (esd <= 0 || (size_t)esd >= ipa.cg.esds.size()) return false;
  return (ipa.cg.esds[(size_t)esd].flags & (ESD_PARM_CNTL_DEPEND | ESD_PARM_ARRAY_BND | ESD_PARM_LOOP_CNTL)) != 0;
}

bool HasControllingFormal(const CG_NODE_INFO& n) {
  for (int32_t k = 0; k < n.parm_cnt && (size_t)k < n.parm_esds.size(); ++k)
    if (FormalControls(n.parm_esds[(size_t)k])) return true;
  return false;
}

int32_t CountCallSites(const CG_NODE_INFO& n) {
  int32_t c = 0;
  for (int32_t e : n.in)
    if (!skip_edge(ipa.cg.edges[(size_t)e])) ++c;
  return c;
}

bool HasConstantActual(const CG_EDGE_INFO& e, bool check_formal) {
  if (e.arg_cnt == 0) return false;
  for (int32_t k = 0; k < e.arg_cnt; ++k) {
    const CG_ARG& a = ipa.cg.args[(size_t)(e.first_arg + k)];
    // The flags must equal IS_CONST exactly, so an actual with a further bit set does not count;
    // nor does a type numbered below DT_LONG_INTEGER.
    if (a.flags != IS_CONST || !a.record || a.record[arg::TYPE] < DT_LONG_INTEGER) continue;
    if (!check_formal || FormalControls(a.parm_esd)) return true;
  }
  return false;
}

// Runs once per marked edge, so a caller with two marked sites takes the figures twice. If the
// caller is itself tested afterwards, it is judged by its grown size.
void AddCalleeFigures(CG_NODE_INFO& callee, CG_NODE_INFO& caller) {
  if (!callee.record || !caller.record) return;
  for (uint32_t f : {cgn::STMTS, cgn::COMPLEX, cgn::CALL_CNT, cgn::IOCALL_CNT})
    ipa_add32(caller.record, f, ipa_get32(callee.record, f));
}

bool RoutineInlineTest(CG_NODE_INFO& n) {
  int32_t x = 3 * hp.routine_budget;
  // Such a node needs no mark: inliner() already treats its incoming calls as candidates when UI
  // is 1.
  if (userinline() == 1 && (int32_t)node_field(n, cgn::UI) == 1) return false;
  bool controls = HasControllingFormal(n);
  if (controls) x *= hp.parm_factor;
  uint32_t size = node_field(n, cgn::STMTS), cmplx = node_field(n, cgn::COMPLEX);
  uint32_t calls = node_field(n, cgn::CALL_CNT), iocalls = node_field(n, cgn::IOCALL_CNT);
  // Each quotient is truncated on its own. With 250 statements, complexity 12, 4 calls and no I/O
  // calls, x1 = 2 + 1 + 1 + 0 = 4: too much for the plain budget of 3, but well under the 30 that
  // a controlling formal gives.
  int32_t x1 = (int32_t)(size / (uint32_t)hp.size_unit + cmplx / (uint32_t)hp.complexity_unit +
                         calls / (uint32_t)hp.call_unit + iocalls / (uint32_t)hp.iocall_unit);
  printf("cnt: %d sz: %d cmplx: %d cl_ct: %d ioc_ct: %d p_chk: %d x: %d x1: %d\n\n", (int)CountCallSites(n),
         (int)size, (int)cmplx, (int)calls, (int)iocalls, controls ? 1 : 0, (int)x, (int)x1);
  // With profile data the size does not matter here; CallSiteInlineTest then decides by each
  // site's frequency.
  if (n.flags & USES_PROFILE) return true;
  return x > x1;
}

bool RoutineCloneTest(CG_NODE_INFO& n) {
  if (userinline() == 1 && (int32_t)node_field(n, cgn::UI) == 1) return false;
  // Reached only after RoutineInlineTest refused the node, so a procedure cloned here has fewer
  // than 1000 statements yet costs at least 30 points.
  return (uint32_t)(hp.clone_size_limit * hp.clone_size_factor) > node_field(n, cgn::STMTS) &&
         HasControllingFormal(n);
}

bool CallSiteInlineTest(CG_EDGE_INFO& e, CG_NODE_INFO& n) {
  bool constant = HasConstantActual(e, false);
  int32_t y = 2 * hp.site_budget;
  if (constant) y *= hp.const_factor;
  uint32_t block = edge_field(e, cge::BLOCK_SIZE), path = edge_field(e, cge::PATH);
  uint32_t nesting = edge_field(e, cge::NESTING);
  int32_t y1 = (int32_t)(block / (uint32_t)hp.block_unit) + (int32_t)(path / (uint32_t)hp.path_unit) -
               (int32_t)(nesting / (uint32_t)hp.nesting_unit);
  printf("   prof: %g blk_sz: %d pths: %d nest: %d chk_a: %d y: %d y1: %d\n", e.freq, (int)block, (int)path,
         (int)nesting, constant ? 1 : 0, (int)y, (int)y1);
  if ((int32_t)edge_field(e, cge::UI) == 1) return false;
  if ((int32_t)edge_field(e, cge::UC) == 1) return false;
  // The comparison is strict: at a limit of 999 a frequency of 999 is refused. This return also
  // keeps loop nesting from deciding for a profiled callee.
  if (n.flags & USES_PROFILE) return e.freq > (double)hp.profile_count_limit;
  if (nesting > 0) return true;
  // Nesting is 0 by now, so y1 holds only the block and path points. A block size of 45 and path
  // 10 give 2 + 0 = 2, which fails against y = 2 but passes against the 20 of a site with a
  // constant actual.
  return y > y1;
}

bool CallSiteCloneTest(CG_EDGE_INFO& e) {
  if (userinline() == 1) return false;
  if ((int32_t)edge_field(e, cge::UC) == 1) return false;
  // The constant must reach a formal that controls something in the callee; a constant passed to
  // any other formal does not justify a clone.
  return HasConstantActual(e, true);
}

void AutoInlineHeuristics(CG_NODE_INFO* node) {
  if (!node) return;
  CallGraph& g = ipa.cg;
  // Must precede set_parameters and the tests, which read the link parameters through this
  // pointer.
  heur_parms = ipa.link_parms;
  set_parameters();
  printf("\n node:%d %s ", (int)node->node, IpaNodeName(*node));
  if (RoutineInlineTest(*node)) {
    for (int32_t ei : std::vector<int32_t>(node->in)) {
      CG_EDGE_INFO& e = g.edges[(size_t)ei];
      // The mark is stored in the edge's record, so an edge without one cannot be marked.
      if (skip_edge(e) || !e.record) continue;
      if (!CallSiteInlineTest(e, *node)) continue;
      ipa_put32(e.record, cge::AI, 1);
      listing_printf("    autoinline - setting edge: %d TRUE stmt_ix: %d\n", (int)e.edge, (int)edge_c_st(e));
      CG_NODE_INFO& caller = g.nodes[(size_t)e.source];
      AddCalleeFigures(*node, caller);
      printf("        count: %g autoinline - edge: %d  %s -> %s stmt: %d text: %d\n", e.freq, (int)e.edge,
             IpaNodeName(caller), IpaNodeName(*node), (int)edge_c_st(e), (int)edge_c_tx(e));
    }
  } else if (RoutineCloneTest(*node)) {
    // Cloning is tried only when the routine test fails, not when the routine passes and its sites
    // are all refused.
    for (int32_t ei : node->in) {
      CG_EDGE_INFO& e = g.edges[(size_t)ei];
      if (skip_edge(e) || !e.record) continue;
      if (!CallSiteCloneTest(e)) continue;
      ipa_put32(e.record, cge::AC, 1);
      printf("autoclone - set edge %d %s -> %s TRUE\n", (int)e.edge, IpaNodeName(g.nodes[(size_t)e.source]),
             IpaNodeName(*node));
    }
  }
}
