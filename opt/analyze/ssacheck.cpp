// The Analyzer's forward SSA build with its test-only hooks, the check of
// the SSA invariants over a built form, and the SSA services that the
// HIL's bounds of integer expressions read.
#include <cstdio>
#include <set>
#include <vector>

#include "hil/hilrec.h"
#include "hil/hilsvc.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/ssaint.h"
#include "support/options.h"
#include "support/phasetimer.h"
#include "support/trace.h"

using namespace ssa_int;

namespace {

TREE_NODE* dom_node(DIRECTED_GRAPH* g, uint32_t n) {
  return CfgNodeInUse(g, (int32_t)n) ? CfgNode(g, (int32_t)n)->domNode : nullptr;
}
bool dominates(DIRECTED_GRAPH* g, uint32_t a, uint32_t b) {
  for (TREE_NODE* x = dom_node(g, b); x; x = x->parent)
    if ((uint32_t)reinterpret_cast<DOM_TREE_NODE*>(x)->Node == a) return true;
  return false;
}

int g_faults;
void fault(const char* what, uint32_t id) {
  ++g_faults;
  fprintf(stderr, "SSA check: unit %s: %s (ssa id %u)\n", hilComP ? hilComP->ProgramUnitName : "?", what, id);
}

// Whether the variable of a reference takes part in renaming (a phi, a
// plain or alias reference with a variable).
uint32_t var_of_ref(uint32_t id) {
  uint32_t* r = SsaRec(id);
  SsaKind k = kind(r);
  if (k == SSA_CONST || k == SSA_PHIPARAM) return 0;
  return r[ssaw::VAR];
}

}  // namespace

int SsaCheckInvariants(DIRECTED_GRAPH* g) {
  g_faults = 0;
  if (!g) return 0;
  // Reaching definitions dominate their uses and name the same variable.
  for (uint32_t id = 2; id < SsaIdCount; ++id) {
    uint32_t* r = SsaRec(id);
    SsaKind k = kind(r);
    if (k == SSA_CONST || k == SSA_PHIREF) continue;
    uint32_t d = w_reachingdef(r);
    uint32_t at = SsaGetBlock(id);
    if (k == SSA_PHIPARAM) {
      uint32_t e = r[ssaw::P_EDGE];
      if (!e || (int32_t)e > g->max_edges || g->edges[e].free) {
        fault("a phi parameter names no edge", id);
        continue;
      }
      at = (uint32_t)g->edges[e].source;
    }
    if (!dom_node(g, at) || !d || d == 1) continue;  // unreachable, or no real definition
    uint32_t v = k == SSA_PHIPARAM ? SsaGetVar(r[ssaw::P_LHS]) : r[ssaw::VAR];
    if (!(SsaFlags(d) & SSA_DEF)) fault("a reaching definition is not a definition", id);
    if (v && var_of_ref(d) != v) fault("a reaching definition is of another variable", id);
    if (!dominates(g, SsaGetBlock(d), at)) fault("a reaching definition does not dominate its use", id);
  }
  // Phis: on the iterated frontier of their variable's references, one
  // parameter per in-edge in the order of the in-edges.
  std::vector<std::vector<uint32_t>> nodes_of(SsaVarCount + 1);
  for (uint32_t id = 2; id < SsaIdCount; ++id) {
    uint32_t* r = SsaRec(id);
    SsaKind k = kind(r);
    if ((k == SSA_REGULAR || k == SSA_ALIAS_REC) && r[ssaw::VAR] && r[ssaw::VAR] <= SsaVarCount) {
      uint32_t b = SsaGetBlock(id);
      if (b) nodes_of[r[ssaw::VAR]].push_back(b);
    }
  }
  for (uint32_t id = 2; id < SsaIdCount; ++id) {
    uint32_t* r = SsaRec(id);
    if (kind(r) != SSA_PHIREF) continue;
    uint32_t f = r[ssaw::BLOCK], v = r[ssaw::VAR];
    std::vector<int32_t> in;
    if (CfgNodeInUse(g, (int32_t)f))
      for (int32_t e = g->nodes[f].first_in; e; e = g->edges[e].next_in) in.push_back(e);
    if (r[ssaw::ARITY] != in.size()) fault("a phi has not one parameter per in-edge", id);
    for (uint32_t k = 0; k < r[ssaw::ARITY] && k < in.size(); ++k) {
      uint32_t* p = SsaRec(r[ssaw::RHS] + k);
      if (kind(p) != SSA_PHIPARAM || p[ssaw::P_LHS] != id || p[ssaw::P_EDGE] != (uint32_t)in[k])
        fault("a phi parameter is not its in-edge's", id);
    }
    if (v > SsaVarCount) continue;
    std::set<uint32_t> idf, work(nodes_of[v].begin(), nodes_of[v].end());
    std::vector<uint32_t> stack(work.begin(), work.end());
    while (!stack.empty()) {
      uint32_t n = stack.back();
      stack.pop_back();
      SHELF* df = CfgNodeInUse(g, (int32_t)n) ? CfgNode(g, (int32_t)n)->frontier : nullptr;
      for (int32_t i = 0; df && i < ShelfCount(df); ++i) {
        uint32_t y = (uint32_t)*static_cast<int32_t*>(ShelfGet(df, i));
        if (idf.insert(y).second) stack.push_back(y);
      }
    }
    if (!idf.count(f)) fault("a phi is not on the iterated frontier of its variable", id);
  }
  return g_faults;
}

void AnBuildSsa() {
  PhaseTimerStart("Analyzer.BuildSSA_1");
  AnState.Ssa = BuildSSA(CurCfg, AnState.DomTree, AnState.DomRoot, 1, 0, 0);
  AnState.SsaIdCount = (int32_t)AnState.Ssa.IdCount;
  PhaseTimerStop("Analyzer.BuildSSA_1");
  SsaRegisterHilServices();
  const char* list = cmd_options.fe_debug_list.value;
  if (list && is_debug_keyword("ssadump", list)) {
    listing_printf(" < analyzer > SSA of %s \n", hilComP->ProgramUnitName);
    DumpSsaHeader();
    DumpSsaAll();
  }
  if (list && is_debug_keyword("ssacheck", list)) SsaCheckInvariants(CurCfg);
}

// ---------------------------------------------------------------------------
// What the HIL's bounds read.  A bound follows a definition only where
// nothing else may have changed the variable since: no alias or smush
// reference of the form may define storage behind the SSA chains' back.

namespace {

bool g_smush_defs_known;
bool g_smush_defs;

bool form_has_may_defs() {
  if (g_smush_defs_known) return g_smush_defs;
  g_smush_defs_known = true;
  g_smush_defs = false;
  for (uint32_t id = 2; id < SsaIdCount && !g_smush_defs; ++id) {
    uint32_t f = SsaFlags(id);
    if ((f & SSA_DEF) && (f & (SSA_SMUSH_ALIAS | SSA_SMUSH_IPA | SSA_ALIAS | SSA_INDIRECT))) g_smush_defs = true;
  }
  return g_smush_defs;
}

int32_t svc_level() { return AnOptLevel(); }
uint32_t svc_coverage() { return (SsaIdCount && hilComP == SsaFormUnit) ? SsaTextCount : 0; }
uint32_t svc_first_use(HilTextId t) {
  if (form_has_may_defs()) return 0;
  uint32_t u = SsaFirstUseOfText(t.raw());
  if (SsaFlags(u) & (SSA_HAS_ALIAS | SSA_MUST_ALIAS)) return 0;
  HilVariable* v = hilVar(SsaGetVar(u));
  if (!v || (v->Flags & (HV_IsVolatile | HV_IsTarget))) return 0;
  return u;
}
uint32_t svc_reaching_def(uint32_t u) {
  uint32_t d = SsaGetReachingDef(u);
  // A preserving definition leaves the old value possible.
  if (SsaFlags(d) & (SSA_PRES | SSA_MUST_ALIAS | SSA_ALIAS)) return 0;
  return d;
}
int svc_is_phi(uint32_t r) { return (SsaFlags(r) & SSA_PHI_REF) ? 1 : 0; }
uint32_t svc_real_def(uint32_t) { return 0; }
HilTextId svc_text(uint32_t r) { return HilTextId(SsaGetText(r)); }
HilStmtId svc_stmt_of_text(HilTextId t) {
  uint32_t d = SsaFirstDefOfText(t.raw());
  uint32_t n = SsaGetBlock(d);
  DIRECTED_GRAPH* g = AnState.Cfg;
  if (!g || !CfgNodeInUse(g, (int32_t)n)) return HilStmtId();
  CFG_NODE* c = CfgNode(g, (int32_t)n);
  for (int32_t i = 0; i < c->nstmts; ++i) {
    HilStmt* s = hilStmt(c->stmts[i]);
    if (s && s->STMT_KIND == STMT_KIND_EVAL && reinterpret_cast<HilEvalStmt*>(s)->EvalExpr == t.raw())
      return HilStmtId(c->stmts[i]);
  }
  return HilStmtId();
}

}  // namespace

void SsaRegisterHilServices() {
  g_smush_defs_known = false;
  HilServices s{};
  s.ssa_opt_level = svc_level;
  s.ssa_coverage = svc_coverage;
  s.ssa_first_use_of_text = svc_first_use;
  s.ssa_get_reaching_def = svc_reaching_def;
  s.ssa_is_phi = svc_is_phi;
  s.ssa_real_reaching_def = svc_real_def;
  s.ssa_get_text = svc_text;
  s.ssa_stmt_of_text = svc_stmt_of_text;
  hilRegisterServices(s);
}
