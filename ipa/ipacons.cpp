// Interprocedural constant propagation: a lattice cell per formal, lowered
// by every call that passes something else, to a fixed point over the
// call graph (a queue of bindings lowers the formals a lowered formal was
// passed on to); the globals that BLOCK DATA initialises and no procedure
// modifies; with -qipa=high the Analyzer's own propagation reports the
// constant actuals and globals at each call (add_cons, add_global_cons).
// And their substitution into each procedure before it is optimized.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilfor.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "ipa/ipasum.h"
#include "ipa/ipawalk.h"
#include "opt/astidrvr.h"
#include "opt/strview.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {
// The index is the stage number that take_stage(s) fills and print_statistics prints. The labels
// are padded to one width so that the percentages line up.
const char* const kStage[4] = {"Before 1st Flow-Insensitive Propagation", "Before Flow-Sensitive Propagation      ",
                               "After Flow-Sensitive Propagation       ", "After All ICP Processing               "};


// The class tells which field of a lattice cell holds the value: d for K_REAL, i for K_SIGNED and
// K_UNSIGNED. Logicals count as unsigned and so travel in i. A K_NONE type, DT_EXTENDED_FLOAT
// among them, has no value here, and its formals are held at lcBOTTOM.
enum Cls { K_NONE, K_SIGNED, K_UNSIGNED, K_REAL };
Cls class_of(uint32_t t) {
  if (t >= DT_BYTE_INTEGER && t <= DT_LONG_INTEGER) return K_SIGNED;
  if ((t >= DT_UNSIGNED_BYTE_INTEGER && t <= DT_UNSIGNED_LONG_INTEGER) || (t >= DT_BYTE_LOGICAL && t <= DT_LONG_LOGICAL))
    return K_UNSIGNED;
  if (t == DT_SHORT_FLOAT || t == DT_LONG_FLOAT) return K_REAL;
  return K_NONE;
}

// Reals are compared by their bits, not with ==, so 0.0 and -0.0 count as different constants and
// a NaN equals itself when the bits agree.
bool same_value(const LATTICE_CELL& a, const LATTICE_CELL& b) {
  if (a.type != b.type) return false;
  if (class_of(a.type) == K_REAL) return std::memcmp(&a.d, &b.d, sizeof a.d) == 0;
  return a.i == b.i;
}

// The value of an IS_CONST actual.
LATTICE_CELL actual_value(const CG_ARG& a) {
  LATTICE_CELL c;
  c.lcVal = lcCONST;
  c.type = a.record[arg::TYPE];
  if (class_of(c.type) == K_REAL)
    c.d = ipa_getdouble(a.record, arg::RVALUE);
  else
    c.i = (int32_t)ipa_get32(a.record, arg::CONST);
  // A constant of a type without a value class becomes lcBOTTOM, so that meeting it lowers the
  // formal instead of giving it a meaningless integer.
  if (class_of(c.type) == K_NONE) c.lcVal = lcBOTTOM;
  return c;
}

// Pairs of cell numbers still to be handled: the first formal has just been lowered, the second is
// one it was passed on to. to_bottom fills the queue and drain empties it.
std::deque<std::pair<int32_t, int32_t>> queue;

// Lowers a cell for good and queues the formals bound to it. The early return matters: a cell
// queues its bindings only on the way down, so drain ends even when formals are passed round in a
// cycle of calls.
void to_bottom(int32_t b) {
  LATTICE_CELL& c = ipa_cons.fp_con[(size_t)b];
  if (c.lcVal == lcBOTTOM) return;
  c.lcVal = lcBOTTOM;
  for (int32_t x : ipa_cons.fp_bind[(size_t)b]) queue.push_back({b, x});
}

// Meets cell b with a value; true when it changed.
bool meet(int32_t b, const LATTICE_CELL& v) {
  // The cell's own type is the formal's declared type, and a value of another type lowers the cell
  // even if the numbers agree. For an integer formal at lcTOP, a call passing 5 makes it the
  // constant 5 (true), another 5 leaves it alone (false), and a 7 sends it to lcBOTTOM (true),
  // where it stays.
  LATTICE_CELL& c = ipa_cons.fp_con[(size_t)b];
  if (c.lcVal == lcBOTTOM) return false;
  if (v.lcVal == lcBOTTOM || v.type != c.type) {
    to_bottom(b);
    return true;
  }
  if (c.lcVal == lcTOP) {
    uint8_t type = c.type;
    c = v;
    c.type = type;
    return true;
  }
  if (!same_value(c, v)) {
    to_bottom(b);
    return true;
  }
  return false;
}

// Lowers everything reachable through the bindings; to_bottom may add pairs while the loop runs.
// The check holds because to_bottom marks a cell before it queues the pairs that start from it.
void drain() {
  while (!queue.empty()) {
    auto [from, to] = queue.front();
    queue.pop_front();
    if (ipa_cons.fp_con[(size_t)from].lcVal != lcBOTTOM) INTERNAL_CHECK_REPORT("fp_con[arg_num].lcVal == lcBOTTOM");
    to_bottom(to);
  }
}

// Records that formal a is passed on as formal b. process_arg comes here again in every round, so
// without the duplicate test the list would grow with the rounds.
void add_bind(int32_t a, int32_t b) {
  auto& l = ipa_cons.fp_bind[(size_t)a];
  for (int32_t x : l)
    if (x == b) return;
  l.insert(l.begin(), b);
}

// One actual; true when a cell changed.
bool process_arg(const CG_ARG& a) {
  // An actual falls into one of three cases: a constant is met directly, a formal of the caller is
  // met through its own cell, and anything else lowers the callee's formal. An actual with no
  // matching formal, or whose formal has no cell number, changes nothing.
  if (!a.parm_esd) return false;
  int32_t b = IpaFormalNumber(a.parm_esd);
  if (b < 0) return false;
  if (a.flags & IS_CONST) return meet(b, actual_value(a));
  if ((a.flags & IS_PARM) && a.arg_esd) {
    int32_t f = IpaFormalNumber(a.arg_esd);
    // A caller's formal that the caller may modify no longer has its entry value at the call, so
    // its cell says nothing about the actual.
    if (f < 0 || ipa_sum.fp_mod[(size_t)f]) return meet(b, LATTICE_CELL{});
    const LATTICE_CELL& src = ipa_cons.fp_con[(size_t)f];
    // The binding is recorded before the lcTOP test, so that a later fall of the caller's formal
    // reaches b through the queue whatever is known now.
    add_bind(f, b);
    // A caller formal not yet known (reached only later in the order, or
    // along a back edge) is met again in the next round.
    if (src.lcVal == lcTOP) return false;
    return meet(b, src);
  }
  return meet(b, LATTICE_CELL{});
}

// A formal that some call does not pass (an absent optional argument)
// has no value there.
void lower_unpassed() {
  // Actuals match formals by position, so a call with one actual to an entry with three formals
  // lowers formals 1 and 2, counted from zero. Edge numbers start at 1, and an edge without an
  // entry has no formal list to compare with.
  CallGraph& g = ipa.cg;
  for (size_t e = 1; e < g.edges.size(); ++e) {
    const CG_EDGE_INFO& x = g.edges[e];
    if (skip_edge(x) || !x.entry) continue;
    const PROC_ENTRY& pe_ = g.entries[(size_t)x.entry];
    for (size_t p = (size_t)x.arg_cnt; p < pe_.formals.size(); ++p) {
      int32_t f = IpaFormalNumber(pe_.formals[p]);
      if (f >= 0) to_bottom(f);
    }
  }
}

// Cells start optimistically at lcTOP and only move down, to a constant and then to lcBOTTOM, so
// each changes at most twice and the rounds settle. It also runs a second time after the
// flow-sensitive pass, on cells that already hold results; it can then take constants away but not
// raise a lowered cell.
void flow_insensitive() {
  CallGraph& g = ipa.cg;
  lower_unpassed();
  drain();
  for (int round = 0; round < 10000; ++round) {
    bool changed = false;
    for (CG_NODE_INFO* n = g.first; n; n = n->next)
      for (auto it = n->out.rbegin(); it != n->out.rend(); ++it) {
        const CG_EDGE_INFO& e = g.edges[(size_t)*it];
        if (skip_edge(e)) continue;
        for (int32_t i = 0; i < e.arg_cnt; ++i) changed |= process_arg(g.args[(size_t)(e.first_arg + i)]);
      }
    // Falls through the bindings are finished before the next round, so a round in which no actual
    // changed a cell leaves nothing pending and the loop may stop.
    drain();
    if (!changed) break;
  }
  // A formal that no executable call gives a value stays unknown.
  for (LATTICE_CELL& c : ipa_cons.fp_con)
    if (c.lcVal == lcTOP) c.lcVal = lcBOTTOM;
}

// Recounts one stage from zero: the actuals on the edges in use, those marked IS_CONST, and the
// cells that are constant. The actuals' share grows between stages because store_constant_formals
// and add_cons_hook set IS_CONST on more of them.
void take_stage(int s) {
  CallGraph& g = ipa.cg;
  IpaConsState& C = ipa_cons;
  C.stat_args[s] = C.stat_const_args[s] = C.stat_formals[s] = 0;
  for (size_t e = 1; e < g.edges.size(); ++e) {
    const CG_EDGE_INFO& x = g.edges[e];
    if (skip_edge(x)) continue;
    for (int32_t i = 0; i < x.arg_cnt; ++i) {
      C.stat_args[s] += 1;
      if (g.args[(size_t)(x.first_arg + i)].flags & IS_CONST) C.stat_const_args[s] += 1;
    }
  }
  for (const LATTICE_CELL& c : C.fp_con)
    if (c.lcVal == lcCONST) C.stat_formals[s] += 1;
}

// Copies each constant formal back onto the actuals passed to it. If every call gives N the value
// 4, a call that passes a caller's variable is afterwards marked as passing the constant 4. This
// is valid because a cell stays constant only when the calls agree. Later passes then take the
// value from the record, without going through the caller's cell.
void store_constant_formals() {
  CallGraph& g = ipa.cg;
  for (size_t e = 1; e < g.edges.size(); ++e) {
    const CG_EDGE_INFO& x = g.edges[e];
    if (skip_edge(x)) continue;
    for (int32_t i = 0; i < x.arg_cnt; ++i) {
      CG_ARG& a = g.args[(size_t)(x.first_arg + i)];
      int32_t b = a.parm_esd ? IpaFormalNumber(a.parm_esd) : -1;
      if (b < 0) continue;
      const LATTICE_CELL& c = ipa_cons.fp_con[(size_t)b];
      if (c.lcVal != lcCONST) continue;
      if (class_of(c.type) == K_REAL)
        ipa_putdouble(a.record, arg::RVALUE, c.d);
      else
        ipa_put32(a.record, arg::CONST, (uint32_t)c.i);
      a.record[arg::TYPE] = c.type;
      // The mark goes both into the flags the passes here test and into the record's FLAGS word,
      // so that the two do not drift apart.
      a.flags |= IS_CONST;
      ipa_or32(a.record, arg::FLAGS, IS_CONST);
    }
  }
}

// Keeps the list ordered by global and then by lower byte: (3,4) goes between (3,0) and (3,8). An
// entry with the same global and lower byte is refused, whatever its upper byte or value, so the
// first one stays. Callers raise their counters only on true.
bool insert_global(std::vector<GlobalConsNode>& list, const GlobalConsNode& x) {
  size_t i = 0;
  for (; i < list.size(); ++i) {
    if (list[i].var_name == x.var_name && list[i].lower == x.lower) return false;
    if (list[i].var_name > x.var_name || (list[i].var_name == x.var_name && list[i].lower > x.lower)) break;
  }
  list.insert(list.begin() + (long)i, x);
  return true;
}

// Builds a list entry from a graph symbol whose record carries an initial value. It returns false,
// leaving *out untouched, for an index outside the table or a type without a value class.
bool new_global_cons(int32_t esd, GlobalConsNode* out) {
  CallGraph& g = ipa.cg;
  if (esd <= 0 || (size_t)esd >= g.esds.size()) {
    listing_printf("ERROR: new_global_cons ep NULL\n");
    return false;
  }
  const CG_ESD& s = g.esds[(size_t)esd];
  GlobalConsNode x;
  x.var_name = s.global;
  x.type = s.record[esd::TYPE];
  x.value.lcVal = lcCONST;
  x.value.type = x.type;
  if (class_of(x.type) == K_REAL)
    x.value.d = ipa_getdouble(s.record, esd::VALUE);
  else
    x.value.i = (int32_t)ipa_get32(s.record, esd::VALUE);
  if (class_of(x.type) == K_NONE) {
    INTERNAL_CHECK_REPORT("unexpected data type");
    return false;
  }
  // A member of a COMMON block is known by its inclusive byte range in the block: offset 8 and 4
  // bytes give 8 to 11. Other globals keep the default range.
  if (s.flags & ESD_VAR_IN_COMMON) {
    x.lower = (int32_t)ipa_get32(s.record, esd::OFFSET);
    x.upper = x.lower + (int32_t)ipa_get32(s.record, esd::BYTES) - 1;
    if (x.upper < x.lower) {
      listing_printf("ERROR: new_global_cons lower: %d upper: %d\n", x.lower, x.upper);
      x.upper = x.lower + 1;
    }
  }
  *out = x;
  return true;
}

// Collects the initialised scalars of the BLOCK DATA units. Only symbols with a global number
// count, since the other procedures find the value by that number, and a value already listed is
// not counted again.
void find_global_cons() {
  CallGraph& g = ipa.cg;
  int index = 0;
  for (int32_t b : g.block_data) {
    CG_NODE_INFO& n = g.nodes[(size_t)b];
    listing_printf("find_global_cons   index:%d  node:%s\n\n", index++, n.name.c_str());
    for (int32_t e : n.imod_esds) {
      if (e <= 0 || !(g.esds[(size_t)e].flags & ESD_SCALAR_INIT)) continue;
      GlobalConsNode x;
      if (new_global_cons(e, &x) && x.var_name != 0 && insert_global(ipa_cons.block_data, x))
        ipa_cons.globals_block_data += 1;
    }
  }
}

// Despite the name, one shared byte is enough. Ranges are inclusive: 0 to 7 meets 4 to 11, while 0
// to 3 does not meet 4 to 7. An entry without ranges stands for the whole global, and a list
// marked all for every global.
bool covered(const GlobalList& l, int32_t global, int32_t lower, int32_t upper) {
  if (l.all) return true;
  for (const GLOBAL_MOD_USE& e : l.elems) {
    if (e.global != global) continue;
    if (e.ranges.empty()) return true;
    for (const MOD_USE_RANGE& r : e.ranges)
      if (r.lower <= upper && lower <= r.upper) return true;
  }
  return false;
}

// Keeps the BLOCK DATA constants whose bytes the main program's gmod set does not touch. With no
// main program, no summaries or an opaque main program nothing can be ruled out, so all of them
// are dropped. The counter is set again to what is left.
void filter_block_data() {
  CallGraph& g = ipa.cg;
  size_t before = ipa_cons.block_data.size();
  std::vector<GlobalConsNode> kept;
  int32_t m = g.main;
  bool unknown = m <= 0 || ipa_sum.opaque.empty() || ipa_sum.opaque[(size_t)m];
  for (const GlobalConsNode& x : ipa_cons.block_data)
    if (!unknown && !covered(ipa_sum.gmod[(size_t)m], x.var_name, x.lower, x.upper)) kept.push_back(x);
  ipa_cons.block_data = kept;
  ipa_cons.globals_block_data = (int32_t)kept.size();
  listing_printf("\n flow_insensitive globals: found %d candidates", (int)before);
  listing_printf(" and %d constants for %d nodes\n", (int)kept.size(), (int)g.nodes.size() - 1);
}

// The procedure the flow-sensitive pass visits.
CG_NODE_INFO* cons_current = nullptr;

// Called by the analysis when a variable has a constant value at a call in the unit being visited;
// outside the pass cons_current is null and the report is ignored. It marks the matching actual
// IS_CONST with its value, which the callee's formals pick up when flow_sensitive_pass comes to
// them.
void add_cons_hook(uint32_t call, uint32_t, uint32_t dict, const LATTICE_CELL& v) {
  CallGraph& g = ipa.cg;
  CG_NODE_INFO* n = cons_current;
  if (!n) return;
  int32_t esd = DictToEsdIndex(n, (int32_t)dict);
  if (esd <= 0) {
    listing_printf("ERROR: add_cons NULL e index: %d node: %d dict_id: %d\n", esd, n->node, (int)dict);
    return;
  }
  if ((size_t)esd >= g.esds.size()) {
    listing_printf("ERROR: add_cons ee NULL  dictid : %d  node : %d\n", (int)dict, n->node);
    return;
  }
  int32_t e = FindCallEdgeOfText(n, call);
  if (e) {
    CG_EDGE_INFO& ed = g.edges[(size_t)e];
    for (int32_t i = 0; i < ed.arg_cnt; ++i) {
      CG_ARG& a = g.args[(size_t)(ed.first_arg + i)];
      // Actuals already marked are passed over, so for CALL S(K, K) the first report marks the
      // first actual and the second report the other one.
      if (a.arg_esd != esd || (a.flags & IS_CONST)) continue;
      a.flags |= IS_CONST;
      ipa_or32(a.record, arg::FLAGS, IS_CONST);
      a.record[arg::TYPE] = v.type;
      if (class_of(v.type) == K_REAL)
        ipa_putdouble(a.record, arg::RVALUE, v.d);
      else if (class_of(v.type) != K_NONE)
        ipa_put32(a.record, arg::CONST, (uint32_t)v.i);
      listing_printf("add_cons constant esd: %d name: %s\n", esd, g.esds[(size_t)esd].name.c_str());
      return;
    }
  }
  listing_printf("ERROR find_arg  no match, text_idx=%d, ESD Index =%d\n", (int)call, esd);
  listing_printf("  calling_node =%d\n", n->node);
  if (e) listing_printf("  called_node =%d, CG edge index=%d\n", g.edges[(size_t)e].dest, e);
}

// Notes a constant global on the call's edge, where PropConstant later compares the lists of all
// calls of the callee. A recursive callee gets no entry values from globals, so its edge list is
// emptied instead.
void add_global_cons_hook(uint32_t dict, int32_t lower, int32_t upper, const LATTICE_CELL& v, uint32_t,
                          uint32_t call) {
  CallGraph& g = ipa.cg;
  CG_NODE_INFO* n = cons_current;
  if (!n) return;
  int32_t esd = DictToEsdIndex(n, (int32_t)dict);
  if (esd <= 0) {
    listing_printf("ERROR: add_global_cons can't find dict in ESD dict_id: %d, node: %d \n", (int)dict, n->node);
    return;
  }
  if (g.esds[(size_t)esd].global == 0) return;  // not a global of the graph
  int32_t e = FindCallEdgeOfText(n, call);
  if (!e) return;
  CG_EDGE_INFO& ed = g.edges[(size_t)e];
  if (g.nodes[(size_t)ed.dest].flags & IS_RECURSIVE_NODE) {
    ipa_cons.g_cons[(size_t)e].clear();
    listing_printf("setting g_cons list for edge %d to NULL due to back edge at called node\n", e);
    return;
  }
  GlobalConsNode x;
  x.var_name = g.esds[(size_t)esd].global;
  x.lower = lower;
  x.upper = upper;
  x.type = v.type;
  x.value = v;
  if (insert_global(ipa_cons.g_cons[(size_t)e], x)) {
    ipa_cons.globals_call_sites += 1;
    ipa_cons.globals_immediate += 1;
  }
}

const AnConstIpaHooks cons_hooks{add_cons_hook, add_global_cons_hook, 1};

// Each node's formals are met from the actuals of its calls, the constants are put into its unit,
// and the analysis of that unit marks constant actuals at its own calls for the nodes after it.
// The node order therefore matters: an actual not yet marked when its callee is visited lowers the
// formal at once.
void flow_sensitive_pass() {
  CallGraph& g = ipa.cg;
  IpaConsState& C = ipa_cons;
  find_global_cons();
  C.g_cons.assign(g.edges.size(), {});
  // The formals some call does not pass have no value.
  std::vector<uint8_t> unpassed(C.fp_con.size(), 0);
  for (size_t e = 1; e < g.edges.size(); ++e) {
    const CG_EDGE_INFO& x = g.edges[e];
    if (skip_edge(x) || !x.entry) continue;
    const PROC_ENTRY& pe_ = g.entries[(size_t)x.entry];
    for (size_t p = (size_t)x.arg_cnt; p < pe_.formals.size(); ++p) {
      int32_t f = IpaFormalNumber(pe_.formals[p]);
      if (f >= 0) unpassed[(size_t)f] = 1;
    }
  }
  int saved_mode = ipa_sum.summary_mode;
  const AnConstIpaHooks* saved_hooks = AnConstIpa;
  AnConstIpa = &cons_hooks;
  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    // The formals of a skipped node stay at lcTOP unless something else lowers them. That does no
    // harm, because the code that uses a cell as a constant asks for lcCONST.
    if (n->flags & (IS_BLOCK_DATA | IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE)) continue;
    for (int32_t k = 0; k < n->parm_cnt; ++k) {
      int32_t cell = n->fp_ix + k;
      LATTICE_CELL& c = C.fp_con[(size_t)cell];
      if (c.lcVal == lcBOTTOM) continue;  // no value of its kind
      if (c.lcVal != lcTOP) INTERNAL_CHECK_REPORT("fp_con[fp_num].lcVal == lcTOP");
      if (unpassed[(size_t)cell]) c.lcVal = lcBOTTOM;
      int32_t f = n->parm_esds[(size_t)k];
      // Walks the actuals passed to this formal by all its calls, linked through parm_chain and
      // ended by index 0. The guard keeps a damaged chain from looping for ever.
      for (int32_t a = f > 0 ? g.esds[(size_t)f].arg_list : 0, guard = 0; a && c.lcVal != lcBOTTOM && guard < 1000000;
           a = g.args[(size_t)a].parm_chain, ++guard) {
        const CG_ARG& x = g.args[(size_t)a];
        if (!(x.flags & IS_CONST)) {
          c.lcVal = lcBOTTOM;
          break;
        }
        // In a graph with cycles meet may queue bindings left from the first flow_insensitive run.
        // They wait in the queue until the second run drains them.
        meet(cell, actual_value(x));
      }
      // No call supplied a value, so the formal is unknown rather than constant.
      if (c.lcVal == lcTOP) c.lcVal = lcBOTTOM;
    }
    HILCOM* unit = nullptr;
    // When the unit cannot be read, its calls gain no new constants, and the formals they feed
    // fall unless their actuals were marked before.
    if (ReadProcHil(n->record, 0, 0, n->anchor->filename, 0, &unit) != 0 || !unit) continue;
    HILCOM* saved = hilComP;
    hilComP = unit;
    cons_current = n;
    ipa.current = n;
    ipa_sum.summary_mode = 2;
    ipa_unit_nodes.clear();
    // One unit can hold several graph nodes. Those with the same anchor and the same HIL_OFF as n
    // live in the unit just read, n itself included.
    for (size_t i = 1; i < g.nodes.size(); ++i) {
      const CG_NODE_INFO& o = g.nodes[i];
      if (o.anchor == n->anchor && o.record && ipa_get32(o.record, cgn::HIL_OFF) == ipa_get32(n->record, cgn::HIL_OFF) &&
          !(o.flags & (IS_BLOCK_DATA | IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE)))
        ipa_unit_nodes.push_back(o.node);
    }
    // The assignments must be in the unit before the analysis runs: it sees them as ordinary code
    // at the entry and can carry the values on to the calls, which it reports through the hooks.
    PropConstant(n);
    astidrvr_ipa_analyze(unit, n->entry_stmt, ipa_get32(n->record, cgn::LAST_ST));
    hilComP = unit;
    if (hil_opt_bit(unit, hilopt::astitrace_ipa)) {
      listing_printf("Dumping HIL after Analyzer_IPA:\n\n");
      PrintStructuredView();
    }
    if (hil_opt_bit(unit, hilopt::astidump_ipa)) {
      listing_printf("IPA:HIL dump after reading HIL to memory\n");
      PrintStructuredView();
    }
    // The unit with its inserted assignments is released here. What the pass hands on is in the
    // graph and in ipa_cons: the cells, the marked actuals and the lists per edge.
    hilRelease(unit);
    hilComP = saved;
    cons_current = nullptr;
    ipa.current = nullptr;
    ipa_unit_nodes.clear();
  }
  ipa_sum.summary_mode = saved_mode;
  AnConstIpa = saved_hooks;
}

// Stages 1 and 2 are shown only for a flow-sensitive run on a graph with cycles, where
// flow-insensitive runs come before and after the pass. Totals of zero have lines of their own to
// avoid dividing by zero; 3 of 8 prints as 37.50 %.
void print_statistics() {
  IpaConsState& C = ipa_cons;
  bool middle = C.flow_sensitive && C.cg_has_cycles;
  listing_printf("\n");
  for (int s = 0; s < 4; ++s) {
    if ((s == 1 || s == 2) && !middle) continue;
    if (C.stat_args[s] == 0)
      listing_printf("%s: 0.00 %% of the ARGS are constant (%d/%d)\n", kStage[s], C.stat_const_args[s], C.stat_args[s]);
    else
      listing_printf("%s: %.2f %% of the ARGS are constant (%d/%d)\n", kStage[s],
                     100.0 * C.stat_const_args[s] / C.stat_args[s], C.stat_const_args[s], C.stat_args[s]);
  }
  listing_printf("\n");
  int32_t total = (int32_t)C.fp_con.size();
  for (int s = 0; s < 4; ++s) {
    if ((s == 1 || s == 2) && !middle) continue;
    if (total == 0)
      listing_printf("%s: 0.00 %% of the FORMALS are constant (%d/%d)\n", kStage[s], C.stat_formals[s], total);
    else
      listing_printf("%s: %.2f %% of the FORMALS are constant (%d/%d)\n", kStage[s], 100.0 * C.stat_formals[s] / total,
                     C.stat_formals[s], total);
  }
  if (C.globals_block_data == 1)
    listing_printf("\n%s: %d GLOBAL is constant due to Block Data\n", kStage[3], C.globals_block_data);
  else
    listing_printf("\n%s: %d GLOBALS are constant due to Block Data\n", kStage[3], C.globals_block_data);
  if (C.flow_sensitive) {
    if (C.globals_call_sites == 1)
      listing_printf("\n%s: %d GLOBAL is constant at call sites\n", kStage[3], C.globals_call_sites);
    else
      listing_printf("\n%s: %d GLOBALS are constant at call sites\n", kStage[3], C.globals_call_sites);
    if (C.globals_immediate == 1)
      listing_printf("\n%s: %d GLOBAL is an IMMEDIATE constant at a call site\n", kStage[3], C.globals_immediate);
    else
      listing_printf("\n%s: %d GLOBALS are IMMEDIATE constants at call sites\n", kStage[3], C.globals_immediate);
    listing_printf("\nNOTE: IMMEDIATE constants are those picked up by intra analysis\n");
    listing_printf("  in the routine that holds the call site.\n");
    listing_printf("  For the main routine this also includes block data constants.\n");
    if (C.globals_entry == 1)
      listing_printf("\n%s: %d GLOBAL is constant on entry to a routine\n", kStage[3], C.globals_entry);
    else
      listing_printf("\n%s: %d GLOBALS are constant on entry to a routine\n", kStage[3], C.globals_entry);
  }
  listing_printf("\n\n");
}
}  // namespace

// Level 3 selects the flow-sensitive way; any other nonzero level takes the flow-insensitive one.
// A flow-sensitive run on a graph with cycles goes through flow_insensitive,
// store_constant_formals, a reset of the cells, the pass itself and flow_insensitive again. The
// final store_constant_formals puts the results on the actuals before the last count.
void ipa_cons_prop() {
  CallGraph& g = ipa.cg;
  IpaConsState& C = ipa_cons;
  listing_printf("\n\nENTERED IPA_CONS_PROP:\n");
  // The state is cleared even at level 0, so that a later PropConstant finds empty tables and
  // substitutes nothing.
  C = IpaConsState{};
  queue.clear();
  if (!ipa.options || ipa.options->ipa_level == 0) return;
  C.running = 1;
  C.flow_sensitive = ipa.options->ipa_level == 3;
  listing_printf(C.flow_sensitive ? " Performing a Flow-Sensitive Analysis\n" : " Performing a Flow-Insensitive Analysis\n");
  C.cg_has_cycles = g.has_recursion;
  listing_printf(" cg_has_cycles = %d\n\n", C.cg_has_cycles);
  C.g_cons.assign(g.edges.size(), {});
  C.fp_con.assign((size_t)g.formal_cnt, LATTICE_CELL{});
  C.fp_bind.assign((size_t)g.formal_cnt, {});
  if (g.formal_cnt > 0) {
    for (CG_NODE_INFO* n = g.first; n; n = n->next)
      for (int32_t k = 0; k < n->parm_cnt; ++k) {
        LATTICE_CELL& c = C.fp_con[(size_t)(n->fp_ix + k)];
        c.lcVal = lcTOP;
        int32_t e = n->parm_esds[(size_t)k];
        c.type = e > 0 ? g.esds[(size_t)e].record[esd::TYPE] : 0;
        // Only a scalar of a type with values can be constant (an array
        // dummy that a scalar is passed to by sequence association is not).
        if (e <= 0 || (g.esds[(size_t)e].flags & ESD_ARRAY) || class_of(c.type) == K_NONE) C.no_value.push_back(n->fp_ix + k);
      }
    // These formals are kept in a list because the cells are reset to lcTOP before the
    // flow-sensitive pass, and the same ones must then be lowered again.
    for (int32_t f : C.no_value) C.fp_con[(size_t)f].lcVal = lcBOTTOM;
    take_stage(0);
    if (C.cg_has_cycles || !C.flow_sensitive) flow_insensitive();
  }
  if (C.flow_sensitive) {
    if (g.formal_cnt > 0) {
      // In a cycle some calls lie in nodes visited after their callee. Marking their actuals first
      // gives the pass a value to meet there; unmarked, they would lower the formal.
      if (C.cg_has_cycles) store_constant_formals();
      take_stage(1);
      for (LATTICE_CELL& c : C.fp_con) c.lcVal = lcTOP;
      for (int32_t f : C.no_value) C.fp_con[(size_t)f].lcVal = lcBOTTOM;
    }
    flow_sensitive_pass();
    if (g.formal_cnt > 0) {
      take_stage(2);
      // All calls are met once more, now with the constants the analysis found, so that a formal
      // in a cycle keeps its value only if every call still agrees.
      if (C.cg_has_cycles) flow_insensitive();
    }
  } else {
    find_global_cons();
    filter_block_data();
  }
  store_constant_formals();
  take_stage(3);
  print_statistics();
  // From here on PropConstant no longer hands globals on to callees; the edge lists are final.
  C.running = 0;
  listing_printf(" \n EXITING ipa_cons_prop\n\n\n ");
}

// In a flow-sensitive run globals_entry is counted inside the pass and print_statistics has
// already shown it. In a flow-insensitive run only PropConstant calls made after ipa_cons_prop
// raise it, so this is to be called once those are done.
void PrintEntryGlobals() {
  if (!ipa.options || ipa.options->ipa_level == 0 || ipa_cons.flow_sensitive) return;
  if (ipa_cons.globals_entry == 1)
    listing_printf("\n%s: %d GLOBAL is constant on entry to a routine\n", kStage[3], ipa_cons.globals_entry);
  else
    listing_printf("\n%s: %d GLOBALS are constant on entry to a routine\n", kStage[3], ipa_cons.globals_entry);
}

// ---------------------------------------------------------------- substitution

namespace {
// The arguments of SubstituteAtEntry, which as a StmtWalk callback receives only the statement.
// PropConstant resets it and fills the entries once per procedure; var, mode and value are set
// before each statement_walk.
struct Subst {
  uint32_t var = 0;
  int mode = 0;  // 0 formal, 1 global
  LATTICE_CELL value;
  std::vector<uint32_t> entries;  // the ENTER statements of the procedure
  int inserted = 0;
};
Subst sub;

bool is_real(uint32_t t) { return t == DT_SHORT_FLOAT || t == DT_LONG_FLOAT || t == DT_EXTENDED_FLOAT; }

// Inserts "variable = constant" at each entry of the procedure and leaves the uses alone, which
// stays right even if the body assigns the variable later. It returns 0 in every case, so that the
// walk goes on to further entries.
int SubstituteAtEntry(HilStmtId sid) {
  uint32_t s = sid.raw();
  HilStmt* st = hilStmt(s);
  if (!st || st->STMT_KIND != STMT_KIND_ENTER) return 0;
  bool ours = false;
  for (uint32_t e : sub.entries) ours |= e == s;
  if (!ours) return 0;
  HilVariable* v = hilVar(sub.var);
  if (!v) return 0;
  uint32_t type = v->h.DictType;
  // Below optimization level 4 real constants are not inserted, though the callers still report
  // them as constant.
  if (hil_opt_word(hilComP, hilopt::asti_opt) < 4 && is_real(type)) return 0;
  auto* e = reinterpret_cast<HilEnterStmt*>(st);
  // Only an entry that lists the dummy may set it. For SUBROUTINE S(N) with ENTRY T(M), a constant
  // N is assigned at S but not at T. A global is set at all the entries.
  if (sub.mode == 0) {
    HilVariable* p = hilVar(e->Name);
    HilDesc* d = p ? hilDesc(p->Descriptor) : nullptr;
    if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) return 0;
    auto* pd = reinterpret_cast<HilProcDesc*>(d);
    bool listed = false;
    for (uint32_t k = 0; k < pd->NumArgs; ++k) listed |= hilArgList(pd)[k].Argument == sub.var;
    if (!listed) return 0;
  }
  uint8_t bytes[8] = {};
  uint32_t size = v->h.DictSize;
  // Cells hold real values as double, so a short one is narrowed to float before its four bytes
  // make the literal.
  if (type == DT_SHORT_FLOAT) {
    float f = (float)sub.value.d;
    std::memcpy(bytes, &f, 4);
    size = 4;
  } else if (type == DT_LONG_FLOAT) {
    std::memcpy(bytes, &sub.value.d, 8);
    size = 8;
  } else if (class_of(type) != K_NONE) {
    uint32_t w = (uint32_t)sub.value.i;
    if (size > 4) size = 4;
    std::memcpy(bytes, &w, size);
  } else {
    return 0;  // no encoding of this type's value
  }
  HilDictId lit = hilFindOrCreateLiteral(type, size, HilNameId(), bytes);
  HilTextId lhs = hilCreateText(0, OP_L_VAL);
  hilTxOpnds(hilText(lhs.raw()))[0] = sub.var;
  hilText(lhs.raw())->TxResultType = (uint8_t)type;
  HilTextId rhs = hilCreateText(0, OP_R_VAL);
  hilTxOpnds(hilText(rhs.raw()))[0] = lit.raw();
  hilText(rhs.raw())->TxResultType = (uint8_t)type;
  HilTextId asg = hilCreateTextV(OP_ASSIGN, type, lhs.raw(), rhs.raw());
  hilText(asg.raw())->TxResultRank = 0;
  HilStmtId set = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, asg);
  // The statement is fetched again by its index, since the create calls above may have added to
  // the tables the earlier pointer leads into.
  e = reinterpret_cast<HilEnterStmt*>(hilStmt(s));
  if (e->h.SRC_KIND == SRC_KIND_F_ENTRY) {
    // An ENTRY point inside the body: the value goes at the end of the
    // entry's own set-up, which only a call through that entry runs.  After
    // the ENTER it would lie on the way of the code before the ENTRY
    // statement, which may not have the dummy at all.
    if (!e->InitStmtList) {
      e->InitStmtList = set.raw();
    } else {
      uint32_t last = e->InitStmtList;
      while (hilStmt(last)->StNext) last = hilStmt(last)->StNext;
      hilLinkStmts(HilStmtId(last), set);
    }
  } else {
    // Each new assignment lands directly after the ENTER, so those of later walks come before
    // earlier ones. Their order does not matter, as each gives a literal to its own variable.
    InsertAfterCurrStmt(set);
  }
  sub.inserted += 1;
  return 0;
}

// The head is not written back to FirstStmt: assignments go after an ENTER or into its
// InitStmtList, so the first statement stays the same.
void statement_walk() {
  uint32_t head = hilComP->FirstStmt;
  StmtWalk(&head, HilStmtId(), SubstituteAtEntry, nullptr);
}

bool report_on() { return ipa.report && ipa.options && ipa.options->astidump_iparep; }

const char* dict_name(uint32_t d) {
  HilVariable* v = hilVar(d);
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}

// A constant global the procedure neither holds nor modifies is constant
// at its calls of the procedures that reference it.
void PassGlobalToCallees(const GlobalConsNode& x, CG_NODE_INFO* n) {
  // Extends a constant past a procedure that does not mention it. Only callees whose gref set
  // names these bytes get an entry on their edge; a set marked all is left out, although covered
  // says true for it. Recursive callees have their list emptied.
  CallGraph& g = ipa.cg;
  for (int32_t ei : n->out) {
    CG_EDGE_INFO& e = g.edges[(size_t)ei];
    if (skip_edge(e)) continue;
    if (g.nodes[(size_t)e.dest].flags & IS_RECURSIVE_NODE) {
      ipa_cons.g_cons[(size_t)ei].clear();
      continue;
    }
    if (covered(ipa_sum.gref[(size_t)e.dest], x.var_name, x.lower, x.upper) &&
        !ipa_sum.gref[(size_t)e.dest].all && insert_global(ipa_cons.g_cons[(size_t)ei], x))
      ipa_cons.globals_call_sites += 1;
  }
}

// Looks for a scalar in this unit's COMMON block with exactly the constant's bytes and type. For
// bytes 8 to 11, a 4-byte member at offset 8 fits (8 + 4 - 1 = 11), an 8-byte one there does not.
// False means that nothing matched, and then the caller may pass the global on.
bool PropConstantGlobals(const GlobalConsNode& g, CG_NODE_INFO* n) {
  int32_t block = EsdToDictIndex(n, g.var_name);
  HilVariable* b = block > 0 ? hilVar((uint32_t)block) : nullptr;
  uint32_t found = 0;
  if (b && b->h.DictType == DT_COMMON) {
    int guard = 0;
    // The block's CharLength field heads the chain of its members. They are taken to come in
    // ascending offsets, so the search stops at the first one beyond the wanted byte.
    for (uint32_t m = b->CharLength; m && guard < 1000000; ++guard) {
      HilVariable* mv = hilVar(m);
      if (!mv) break;
      if ((int64_t)mv->Offset > g.lower) break;
      if ((mv->Flags & HV_IsReferenced) && (mv->Flags & HV_IsDefined) && (int32_t)mv->Offset == g.lower &&
          (int64_t)mv->Offset + mv->h.DictSize - 1 == g.upper && mv->h.DictRank == 0 && mv->h.DictType == g.type) {
        found = m;
        break;
      }
      m = mv->Next;
    }
  }
  if (!found) return false;
  listing_printf("PropConstant: Global %s(%d) is Constant in %s.\n", dict_name(found), (int)found, n->name.c_str());
  sub.var = found;
  sub.mode = 1;
  sub.value = g.value;
  statement_walk();
  if (report_on()) fprintf(ipa.report, "Backward walk:PropConstant: Global %d is a Constant.\n", (int)found);
  ipa_cons.globals_entry += 1;
  return true;
}
}  // namespace

// Works on the current unit, so hilComP must already be the unit that holds n. Globals come first,
// then formals, and last the array bounds that depend on integer formals.
void PropConstant(CG_NODE_INFO* n) {
  if (!n || !hilComP) return;
  CallGraph& g = ipa.cg;
  if (report_on()) {
    fflush(ipa.report);
    fprintf(ipa.report, "\n");
    fprintf(ipa.report, "Backward walk:PropConstant: Node %s \n", n->name.c_str());
  }
  sub = Subst{};
  for (int32_t k = 0; k < n->entry_cnt; ++k)
    sub.entries.push_back(ipa_get32(g.entries[(size_t)(n->first_entry + k)].record, pe::STMT));
  bool any = false;
  if (!ipa_cons.flow_sensitive) {
    // Flow-insensitive: the BLOCK DATA constants no procedure modifies.
    for (const GlobalConsNode& x : ipa_cons.block_data) any |= PropConstantGlobals(x, n);
  } else if (!(n->flags & IS_RECURSIVE_NODE)) {
    // Flow-sensitive: on entry to the main program the BLOCK DATA values;
    // elsewhere the globals that every call of the procedure gives the
    // same constant.
    std::vector<GlobalConsNode> entry;
    // BLOCK DATA values hold at the start of the main program because nothing has run before it,
    // so they need no test against the modified globals.
    if (n->flags & IS_MAIN_PROCEDURE) {
      entry = ipa_cons.block_data;
    } else if (!n->in.empty() && !ipa_cons.g_cons.empty()) {
      // A constant must be on every incoming edge, so the first edge's list holds all candidates.
      // With X=3, Y=5 on one call and X=3, Y=6 on another, only X is constant on entry.
      for (const GlobalConsNode& x : ipa_cons.g_cons[(size_t)n->in.front()]) {
        bool all = true;
        for (int32_t e : n->in) {
          bool found = false;
          for (const GlobalConsNode& y : ipa_cons.g_cons[(size_t)e])
            if (y.var_name == x.var_name && y.lower == x.lower && y.upper == x.upper) {
              if (y.type != x.type) INTERNAL_CHECK_REPORT("data type of a global must stay the same in a program");
              found = y.type == x.type && same_value(x.value, y.value);
            }
          all &= found;
        }
        if (all) entry.push_back(x);
      }
    }
    for (const GlobalConsNode& x : entry) {
      if (PropConstantGlobals(x, n)) {
        any = true;
        continue;
      }
      // Handing the value on is right only if nothing this node does, calls included, can change
      // it; an opaque node gives no such assurance. For a global found in the unit this is not
      // needed, as the analysis reports it at the calls.
      if (ipa_cons.running && !ipa_sum.opaque[(size_t)n->node] && !covered(ipa_sum.gmod[(size_t)n->node], x.var_name, x.lower, x.upper))
        PassGlobalToCallees(x, n);
    }
  }
  bool integer = false;
  for (int32_t k = 0; k < n->parm_cnt; ++k) {
    int32_t e = n->parm_esds[(size_t)k];
    int32_t cell = n->fp_ix + k;
    // The size test covers a run at level 0, where fp_con is empty.
    if (e > 0 && (size_t)cell < ipa_cons.fp_con.size() && ipa_cons.fp_con[(size_t)cell].lcVal == lcCONST) {
      uint32_t d = ipa_get32(g.esds[(size_t)e].record, esd::IX);
      listing_printf("PropConstant: Formal %s(%d) is Constant in %s.\n", dict_name(d), (int)d, n->name.c_str());
      sub.var = d;
      sub.mode = 0;
      sub.value = ipa_cons.fp_con[(size_t)cell];
      statement_walk();
      if (report_on()) fprintf(ipa.report, "Backward walk:PropConstant: Parameter %d is a Constant.\n", (int)k);
      // Only signed integers count, because ConstFormalValue accepts no other class for a bound.
      if (class_of(sub.value.type) == K_SIGNED) integer = true;
      any = true;
    }
  }
  // With no formals neither the bounds nor the print run.
  if (n->parm_cnt > 0) {
    if (integer) ConstLoopBounds(n);
    if (any && report_on()) {
      fprintf(ipa.report, "Procedure after ICP\n");
      HilforFlags f = hilfor_unit_flags(hilComP);
      fflush(ipa.report);
      put_program_unit(ipa.report, f.dump, f.dump_arg, 0, f.unused);
      fflush(ipa.report);
    }
  }
  if (report_on()) fflush(ipa.report);
}

namespace {
// The constant of a bound that is a constant integer formal of n (or its
// negation).
bool ConstFormalValue(CG_NODE_INFO* n, uint32_t t, int32_t* out) {
  // The value on entry is enough even if the procedure assigns the formal later, since Fortran
  // fixes a dummy array's bounds at entry. On false *out is left as it was.
  HilText* x = hilText(t);
  if (!x) return false;
  bool neg = false;
  // One negation is looked through, so with N = 4 the bound -N gives -4. Any other expression is
  // refused.
  if (x->OpCode == OP_NEG) {
    neg = true;
    t = hilTxOpnds(x)[0];
    x = hilText(t);
    if (!x) return false;
  }
  if (x->OpCode != OP_R_VAL) return false;
  uint32_t d = hilTxOpnds(x)[0];
  HilVariable* v = hilVar(d);
  HilDict* dd = hilDict(d);
  if (!v || !dd || dd->DictKind != DICT_KIND_VARIABLE || v->CLASS != CLASS_DUMMY_ARG) return false;
  int32_t f = IpaFormalNumber(DictToEsdIndex(n, (int32_t)d));
  if (f < 0 || (size_t)f >= ipa_cons.fp_con.size()) return false;
  const LATTICE_CELL& c = ipa_cons.fp_con[(size_t)f];
  if (c.lcVal != lcCONST || class_of(c.type) != K_SIGNED) return false;
  // The negation of INT32_MIN does not fit in 32 bits.
  if (neg && c.i == INT32_MIN) return false;
  *out = neg ? -c.i : c.i;
  return true;
}
}  // namespace

// A which of 1 sets the lower bound, any other value the upper one. The extent and the layout are
// left to the caller.
void SetConstBound(HilArrayDesc* d, int which, int32_t value, int dim) {
  HilTextId t = hilCreateIntImm(value);
  HilBoundItem& b = hilBoundItems(d)[dim];
  if (which == 1)
    b.LowerBound = t.raw();
  else
    b.UpperBound = t.raw();
}

void SetConstExtent(HilArrayDesc* d, int32_t value, int dim) {
  HilTextId t = hilCreateIntImm(value);
  hilBoundItems(d)[dim].Extent = t.raw();
}

// Despite the name it rewrites no loops: it turns the bounds of dummy arrays that depend on
// constant formals into constants. Each dimension stands alone, so in A(N, M) with only N known
// the first becomes constant and the second stays.
void ConstLoopBounds(CG_NODE_INFO* n) {
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    HilDict* dd = hilDict((uint32_t)i);
    if (!dd || dd->DictKind != DICT_KIND_VARIABLE) continue;
    HilVariable* v = hilVar((uint32_t)i);
    if ((v->Flags & HV_IsInactive) || !v->Descriptor) continue;
    // An automatic array keeps its bounds: the procedure's entry gets its
    // storage from them, and a constant-size array is given storage of
    // another kind.
    if (v->CLASS != CLASS_DUMMY_ARG) continue;
    // A CHARACTER array's layout needs its element length, which an
    // assumed or run-time length does not give.
    if (dd->DictType == DT_FORTRAN_CHARACTER) continue;
    HilDesc* d = hilDesc(v->Descriptor);
    if (!d || d->DESC_KIND != DESC_KIND_ARRAY) continue;
    auto* ad = reinterpret_cast<HilArrayDesc*>(d);
    bool changed = false;
    for (int k = 0; k < ad->Rank; ++k) {
      HilBoundItem b = hilBoundItems(ad)[k];
      if (!b.LowerBound || !b.UpperBound) continue;  // assumed size or deferred
      int k1 = 0, k2 = 0;
      int32_t lo = GetIntVal(HilTextId(b.LowerBound), &k1);
      int32_t hi = GetIntVal(HilTextId(b.UpperBound), &k2);
      // Both bounds are constants already, so the formals have nothing to add.
      if (k1 && k2) continue;
      bool f1 = false, f2 = false;
      if (!k1) f1 = ConstFormalValue(n, b.LowerBound, &lo);
      if (!k2) f2 = ConstFormalValue(n, b.UpperBound, &hi);
      if ((!k1 && !f1) || (!k2 && !f2)) continue;
      // Computed in 64 bits, as hi - lo can overflow 32. A(-N:N) with N = 4 gives 4 + 4 + 1 = 9,
      // and A(1:N) with N = -2 gives -2, which becomes the zero size Fortran prescribes. An extent
      // above INT32_MAX leaves the dimension untouched.
      int64_t extent = (int64_t)hi - lo + 1;
      if (extent < 0) extent = 0;
      if (extent > INT32_MAX) continue;
      // Only a bound that came from a formal is replaced; one that was constant keeps its text.
      if (f1) SetConstBound(ad, 1, lo, k);
      if (f2) SetConstBound(ad, 2, hi, k);
      SetConstExtent(ad, (int32_t)extent, k);
      changed = true;
    }
    // The layout depends on all the dimensions together, so it is recomputed once, after the last
    // of them.
    if (changed) hilSetArrayLayout(HilDictId((uint32_t)i));
  }
}
