// Profile-directed feedback.
//
// Both modes build the same profile graph of the procedure: a node per
// statement, an edge per transfer of control between statements (taken
// from the Analyzer's control flow graph), then give counters to the exits
// (STOP, RETURN, END), to the loops (on the last statement of each body)
// and to the edges that a depth-first walk from the entry finds closing on
// a statement it already visited.  Every other count follows from these by
// flow conservation.  Mode 1 adds the statements that update the counters,
// the guarded registration of the counter array ("profinit") and the
// writing of the data file where the program stops ("profput"); mode 2
// reads the counters back and derives the count of every node and edge.
#include "ipa/ipaprof.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "diag/listing.h"
#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "ipa/callgr.h"
#include "ipa/ipainl.h"
#include "ipa/ipasum.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/anprof.h"
#include "opt/trans/trexpr.h"
#include "support/dgraph.h"
#include "support/interr.h"

namespace {

// Statement flags.
constexpr uint32_t PF_LOOP_BODY_FIRST = 0x01, PF_VISITED = 0x02, PF_NUMBERED = 0x04, PF_DO = 0x08,
                   PF_STMT_COUNTER = 0x10, PF_EXIT_COUNTER = 0x20, PF_LOOP_COUNTER = 0x40;
// Edge flags.
constexpr uint32_t PE_KNOWN = 0x01;

struct PNode {
  int32_t first_in = 0, first_out = 0;
  int32_t count = 0;
};
struct PEdge {
  uint32_t dest = 0, src = 0;
  int32_t next_out = 0, next_in = 0;
  int32_t count = 0;
  uint32_t flags = 0;
  int32_t counter = 0;
  // A counter placed right after a loop counts the loop's zero-trip runs
  // too: the edge that counts those is taken off.
  int32_t less = 0;
};

// Where a chain of statements hangs: a case or the default of a
// structured FLOW, or the body of a LOOP.  Statements that open a chain
// have no previous statement; an update placed ahead of one takes its
// place in the owner.
struct ChainOwner {
  uint32_t stmt = 0;
  int32_t slot = 0;  // >= 0 a case, -1 the default, -2 a loop body
};

struct ProfState {
  int mode = 0;
  uint32_t nstmts = 0;
  std::vector<PNode> nodes;
  std::vector<PEdge> edges;  // edge 0 unused
  std::vector<uint32_t> sflags, scounter;
  std::vector<uint32_t> first_body;  // a LOOP's first body statement
  std::vector<uint32_t> order;  // the numbering walk's depth-first order
  std::vector<uint32_t> zero_trips;  // DO statements whose zero-trip edge is counted
  std::vector<int32_t> zero_edge;     // per statement: that edge
  int32_t stmt_counters = 0, exit_counters = 0, loop_counters = 0;
  bool loaded = false;
  uint32_t loaded_count = 0;
  std::string file, proc_name;
  bool main_program = false;
  std::unordered_map<uint32_t, ChainOwner> owners;
  // Statements of the branches of a WHERE: the mask runs them element by
  // element, so no scalar update goes among them.
  std::unordered_set<uint32_t> masked;
  std::vector<uint32_t> stmts;  // every statement of the range, in chain order
  uint32_t icnt = 0, init = 0, profinit = 0, profput = 0, proc = 0;
};
ProfState P;

bool dump_a() { return hilComP && hil_opt_bit(hilComP, hilopt::astidump_a); }

HilStmt* st(uint32_t s) { return hilStmt(s); }
uint32_t kind(uint32_t s) { return st(s) ? st(s)->STMT_KIND : 0; }
uint32_t src_kind(uint32_t s) { return st(s) ? st(s)->SRC_KIND : 0; }
HilExitStmt* exit_of(uint32_t s) { return kind(s) == STMT_KIND_EXIT ? reinterpret_cast<HilExitStmt*>(st(s)) : nullptr; }
HilFlowStmt* flow_of(uint32_t s) { return kind(s) == STMT_KIND_FLOW ? reinterpret_cast<HilFlowStmt*>(st(s)) : nullptr; }
HilLoopStmt* loop_of(uint32_t s) { return kind(s) == STMT_KIND_LOOP ? reinterpret_cast<HilLoopStmt*>(st(s)) : nullptr; }
bool structured(HilFlowStmt* f) { return f && (f->Flags & HF_IS_STRUCTURED); }
bool known_stmt(uint32_t s) { return s > 0 && s < P.nstmts; }
uint32_t& sflag(uint32_t s) {
  static uint32_t none;
  none = 0;
  return known_stmt(s) ? P.sflags[s] : none;
}

// ---------------------------------------------------------------------------
// The graph.

int32_t find_edge(uint32_t a, uint32_t b) {
  for (int32_t e = P.nodes[a].first_out; e; e = P.edges[e].next_out)
    if (P.edges[e].dest == b) return e;
  return 0;
}

// Adds the edge a -> b at the ends of both lists (a pair has one edge).
void add_edge(uint32_t a, uint32_t b) {
  if (!known_stmt(a) || !known_stmt(b) || find_edge(a, b)) return;
  int32_t e = (int32_t)P.edges.size();
  PEdge ed;
  ed.src = a;
  ed.dest = b;
  P.edges.push_back(ed);
  int32_t* slot = &P.nodes[a].first_out;
  while (*slot) slot = &P.edges[*slot].next_out;
  *slot = e;
  slot = &P.nodes[b].first_in;
  while (*slot) slot = &P.edges[*slot].next_in;
  *slot = e;
}

// The statements of one block, in order, carrying the statement visited
// last; false when the walk of the block ended early (its successors are
// not entered then).
bool walk_block(DIRECTED_GRAPH* g, int32_t block, uint32_t* prev) {
  CFG_NODE* c = CfgNode(g, block);
  for (int32_t i = 0; i < c->nstmts; ++i) {
    uint32_t s = c->stmts[i];
    if (!known_stmt(s)) continue;
    if (src_kind(s) == SRC_KIND_F_DO && kind(s) == STMT_KIND_LOOP) sflag(s) |= PF_DO;
    uint32_t p = *prev;
    if (p && (sflag(p) & PF_DO)) {
      // Out of a DO statement: the statement after the loop is reached
      // through the loop's exit, not from the DO statement itself.
      // The loop's zero-trip edge, counted on its own: without it the
      // runs that skip the body would be taken off the loop-back edge.
      if (s == st(p)->StNext) {
        P.zero_trips.push_back(p);
        return false;
      }
      sflag(s) |= PF_LOOP_BODY_FIRST;
    }
    if (p) add_edge(p, s);
    if (sflag(s) & PF_VISITED) return false;
    sflag(s) |= PF_VISITED;
    *prev = s;
  }
  return true;
}

void build_graph(DIRECTED_GRAPH* g) {
  struct Frame {
    int32_t edge;
    uint32_t prev;
  };
  std::vector<Frame> stack;
  int32_t entry = CfgEntry(g);
  if (!CfgNodeInUse(g, entry)) return;
  uint32_t prev = 0;
  if (walk_block(g, entry, &prev)) stack.push_back({g->nodes[entry].first_out, prev});
  while (!stack.empty()) {
    Frame& f = stack.back();
    int32_t e = f.edge;
    while (e && CfgEdge(g, e)->kind == BR_EXITPROG) e = g->edges[e].next_out;
    if (!e) {
      stack.pop_back();
      continue;
    }
    f.edge = g->edges[e].next_out;
    uint32_t p = f.prev;
    int32_t dest = g->edges[e].dest;
    if (!CfgNodeInUse(g, dest)) continue;
    if (walk_block(g, dest, &p)) stack.push_back({g->nodes[dest].first_out, p});
  }
  // The zero-trip edges go last among the DO statement's ways out, so the
  // numbering walk enters the body first and the statement after the loop
  // from the body's exit, as without them.
  for (uint32_t d : P.zero_trips) {
    add_edge(d, st(d)->StNext);
    P.zero_edge[d] = find_edge(d, st(d)->StNext);
  }
}

// ---------------------------------------------------------------------------
// The statements of the range, with the owners of the chains they open.

bool is_where(uint32_t s) {
  uint32_t k = src_kind(s);
  return kind(s) == STMT_KIND_FLOW && (k == SRC_KIND_F_WHERE || k == SRC_KIND_F_WHERE_BLOCK || k == SRC_KIND_F_ELSEWHERE);
}

void collect_chain(uint32_t s, ChainOwner owner, uint32_t last, std::unordered_set<uint32_t>& seen, bool masked) {
  if (s && !st(s)->StPrev && owner.stmt) P.owners[s] = owner;
  for (; s && seen.insert(s).second; s = st(s)->StNext) {
    P.stmts.push_back(s);
    if (masked) P.masked.insert(s);
    if (HilFlowStmt* f = flow_of(s); structured(f)) {
      bool inner = masked || is_where(s);
      for (uint32_t i = 0; i < f->NbrOfCases; ++i) {
        uint32_t t = hilFlowCases(f)[i].TargetStmt;
        if (t && !st(t)->StPrev) collect_chain(t, {s, (int32_t)i}, 0, seen, inner);
        f = flow_of(s);
      }
      if (f->DefaultStmt && !st(f->DefaultStmt)->StPrev) collect_chain(f->DefaultStmt, {s, -1}, 0, seen, inner);
    } else if (HilLoopStmt* l = loop_of(s)) {
      if (known_stmt(s)) P.first_body[s] = l->BodyStmts;
      collect_chain(l->BodyStmts, {s, -2}, 0, seen, masked);
    }
    if (s == last) break;
  }
}

// ---------------------------------------------------------------------------
// Building the updates.

uint32_t int_lit(int32_t v) {
  char text[16];
  snprintf(text, sizeof text, "%d", v);
  uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  uint32_t lit = hilFindOrCreateLiteral(DT_LONG_INTEGER, 4, hilCreateName(text), b).raw();
  uint32_t t = hilCreateText(0, OP_R_VAL).raw();
  hilTxOpnds(hilText(t))[0] = lit;
  hilText(t)->TxResultType = DT_LONG_INTEGER;
  return t;
}

uint32_t ref(uint32_t op, uint32_t var, uint32_t type, int rank) {
  uint32_t t = hilCreateText(0, op).raw();
  hilTxOpnds(hilText(t))[0] = var;
  hilText(t)->TxResultType = (uint8_t)type;
  hilText(t)->TxResultRank = (int8_t)rank;
  return t;
}

uint32_t unary(uint32_t op, uint32_t type, uint32_t a) {
  uint32_t t = hilCreateText(0, op).raw();
  hilTxOpnds(hilText(t))[0] = a;
  hilText(t)->TxResultType = (uint8_t)type;
  return t;
}

uint32_t binary(uint32_t op, uint32_t type, uint32_t a, uint32_t b) {
  uint32_t t = hilCreateText(0, op).raw();
  hilTxOpnds(hilText(t))[0] = a;
  hilTxOpnds(hilText(t))[1] = b;
  hilText(t)->TxResultType = (uint8_t)type;
  return t;
}

uint32_t counter_ref(uint32_t op, int32_t slot) {
  uint32_t t = hilCreateText(1, op).raw();
  uint32_t* o = hilTxOpnds(hilText(t));
  o[0] = P.icnt;
  o[1] = o[2] = 0;
  o[3] = 1;
  o[4] = int_lit(slot + 1);
  hilText(t)->TxResultType = DT_LONG_INTEGER;
  return t;
}

// icnt(slot + 1) = icnt(slot + 1) + amount
uint32_t counter_update(int32_t slot, uint32_t amount) {
  uint32_t rhs = binary(OP_ADD, DT_LONG_INTEGER, counter_ref(OP_R_SUBSCRIPT, slot), amount);
  uint32_t e = binary(OP_ASSIGN, DT_LONG_INTEGER, counter_ref(OP_L_SUBSCRIPT, slot), rhs);
  return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(e)).raw();
}

uint32_t char_arg(const std::string& text) {
  uint32_t lit = hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, (uint32_t)text.size(), HilNameId(), text.data()).raw();
  return unary(OP_L_TEMP, DT_FORTRAN_CHARACTER, ref(OP_R_VAL, lit, DT_FORTRAN_CHARACTER, 0));
}

uint32_t int_arg(int32_t v) { return unary(OP_L_TEMP, DT_LONG_INTEGER, int_lit(v)); }

uint32_t call_stmt(uint32_t fn, const std::vector<uint32_t>& args) {
  uint32_t t = hilCreateText((uint32_t)args.size(), OP_CALL).raw();
  uint32_t* o = hilTxOpnds(hilText(t));
  o[0] = fn;
  o[3] = (uint32_t)args.size();
  for (size_t i = 0; i < args.size(); ++i) o[4 + i] = args[i];
  hilText(t)->TxResultType = DT_NULL;
  return hilCreateEvalStmt(SRC_KIND_F_CALL, HilTextId(t)).raw();
}

uint32_t profput_call() {
  return call_stmt(P.profput, {char_arg(P.file), ref(OP_L_VAL, P.icnt, DT_LONG_INTEGER, 1)});
}

// A chain of new statements: the first and the last.
struct Chain {
  uint32_t first = 0, last = 0;
  void add(uint32_t s) {
    if (!first) first = s;
    else hilLinkStmts(HilStmtId(last), HilStmtId(s));
    last = s;
  }
};

// ---------------------------------------------------------------------------
// Placing updates.

void retarget(const ChainOwner& o, uint32_t from, uint32_t to) {
  if (o.slot == -2) {
    if (HilLoopStmt* l = loop_of(o.stmt); l && l->BodyStmts == from) l->BodyStmts = to;
    return;
  }
  HilFlowStmt* f = flow_of(o.stmt);
  if (!f) return;
  if (f->DefaultStmt == from) f->DefaultStmt = to;
  for (uint32_t i = 0; i < f->NbrOfCases; ++i)
    if (hilFlowCases(f)[i].TargetStmt == from) hilFlowCases(f)[i].TargetStmt = to;
}

// Every way into s runs through the chain first.
void insert_before(uint32_t s, const Chain& c) {
  if (!c.first || P.masked.count(s)) return;
  uint32_t prev = st(s)->StPrev;
  if (prev) {
    hilLinkStmts(HilStmtId(prev), HilStmtId(c.first));
    hilLinkStmts(HilStmtId(c.last), HilStmtId(s));
    return;
  }
  auto it = P.owners.find(s);
  if (it == P.owners.end()) return;
  ChainOwner o = it->second;
  retarget(o, s, c.first);
  hilLinkStmts(HilStmtId(c.last), HilStmtId(s));
  P.owners.erase(it);
  P.owners[c.first] = o;
}

void insert_after(uint32_t s, const Chain& c) {
  if (!c.first || P.masked.count(s)) return;
  uint32_t next = st(s)->StNext;
  hilLinkStmts(HilStmtId(s), HilStmtId(c.first));
  if (next) hilLinkStmts(HilStmtId(c.last), HilStmtId(next));
}

// Links after s a jump around the new code, a new label, the update and a
// jump to t; the label, which the branches to t are to take instead.
uint32_t split_branch_edge(uint32_t s, uint32_t t, uint32_t update) {
  uint32_t closing = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
  uint32_t label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
  uint32_t around = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0).raw();
  flow_of(around)->DefaultStmt = closing;
  uint32_t jump = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0).raw();
  flow_of(jump)->DefaultStmt = t;
  Chain c;
  c.add(around);
  c.add(label);
  c.add(update);
  c.add(jump);
  c.add(closing);
  insert_after(s, c);
  return label;
}

// Whether s -> t goes back to the start of the loop whose body s ends.
bool is_loop_back(uint32_t s, uint32_t t) {
  HilExitStmt* x = exit_of(s);
  if (!x || x->EXIT_KIND != EXIT_KIND_NEXT_ITER) return false;
  uint32_t loop = x->StartStmt;
  return t == loop || (known_stmt(loop) && t == P.first_body[loop]) || (sflag(t) & PF_LOOP_BODY_FIRST);
}

// Places `update` where it counts the runs of s (t == 0) or the edge s -> t.
void instrument_point(uint32_t s, uint32_t t, uint32_t update, uint32_t after_update = 0) {
  if (dump_a()) {
    if (t) listing_printf("Instrumenting edge from %d  to  %d\n", (int)s, (int)t);
    else listing_printf("Instrumentating node %d  \n", (int)s);
  }
  if (P.masked.count(s)) return;
  Chain c;
  c.add(update);
  if (after_update) c.add(after_update);
  HilExitStmt* x = exit_of(s);
  if (t && x && x->EXIT_KIND == EXIT_KIND_NEXT_ITER && !is_loop_back(s, t) && !st(s)->StNext) {
    // The way out of a loop at the end of its body: right after the loop.
    insert_after(x->StartStmt, c);
    return;
  }
  // Any other exit has one way out: counting its runs counts the edge.
  if (!t || (x && (x->EXIT_KIND == EXIT_KIND_LEAVE_LOOP || x->EXIT_KIND == EXIT_KIND_LEAVE_BLOCK ||
                   x->EXIT_KIND == EXIT_KIND_LEAVE_FLOW || x->EXIT_KIND == EXIT_KIND_NEXT_ITER))) {
    insert_before(s, c);
    return;
  }
  if (HilFlowStmt* f = flow_of(s)) {
    if (is_where(s)) return;
    if (structured(f)) {
      auto it = P.owners.find(t);
      if (it != P.owners.end() && it->second.stmt == s) {
        insert_before(t, c);
      } else if (t == st(s)->StNext && !f->DefaultStmt) {
        // The way past every case: a default branch of its own.
        c.add(hilCreateLeaveFlow(HilStmtId(s), 0).raw());
        flow_of(s)->DefaultStmt = c.first;
        P.owners[c.first] = {s, -1};
      }
      return;
    }
    if (t == st(s)->StNext) {
      // The next statement, reached by falling through or by a branch (an
      // arithmetic IF falls through nowhere): a new label right after s
      // with the update, which the branches to t take instead.
      uint32_t label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
      Chain d;
      d.add(label);
      hilLinkStmts(HilStmtId(label), HilStmtId(c.first));
      d.last = c.last;
      insert_after(s, d);
      HilFlowStmt* g = flow_of(s);
      if (g->DefaultStmt == t) g->DefaultStmt = label;
      for (uint32_t i = 0; i < g->NbrOfCases; ++i)
        if (hilFlowCases(g)[i].TargetStmt == t) hilFlowCases(g)[i].TargetStmt = label;
    } else if (f->DefaultStmt == t) {
      flow_of(s)->DefaultStmt = split_branch_edge(s, t, c.first);
    } else {
      uint32_t label = 0;
      for (uint32_t i = 0; i < flow_of(s)->NbrOfCases; ++i) {
        if (hilFlowCases(flow_of(s))[i].TargetStmt != t) continue;
        if (!label) label = split_branch_edge(s, t, c.first);
        hilFlowCases(flow_of(s))[i].TargetStmt = label;
      }
    }
    return;
  }
  if (HilLoopStmt* l = loop_of(s)) {
    if (l->BodyStmts == t) insert_before(t, c);
    else insert_after(s, c);
    return;
  }
  insert_after(s, c);
}

// ---------------------------------------------------------------------------
// Counters.

void instrument_exits() {
  for (uint32_t s : std::vector<uint32_t>(P.stmts)) {
    HilExitStmt* x = exit_of(s);
    if (!x || !known_stmt(s)) continue;
    uint32_t k = x->EXIT_KIND;
    if (k != EXIT_KIND_STOP && k != EXIT_KIND_RETURN && k != EXIT_KIND_END) continue;
    sflag(s) |= PF_EXIT_COUNTER;
    P.scounter[s] = (uint32_t)P.exit_counters++;
    if (P.mode != 1) continue;
    uint32_t update = counter_update(P.stmt_counters + (int32_t)P.scounter[s], int_lit(1));
    // The program ends at a STOP and at the END or a RETURN of the main
    // program: the counts are written first.
    bool ends = k == EXIT_KIND_STOP || (P.main_program && (k == EXIT_KIND_END || k == EXIT_KIND_RETURN));
    uint32_t at = s;
    if (ends && k == EXIT_KIND_END) {
      // The main program's END follows the call that ends the run.
      uint32_t p = st(s)->StPrev;
      if (p && kind(p) == STMT_KIND_EVAL && src_kind(p) == SRC_KIND_F_CALL) at = p;
    }
    Chain c;
    c.add(update);
    if (ends) c.add(profput_call());
    if (at == s) {
      instrument_point(s, 0, c.first, c.last != c.first ? c.last : 0);
    } else {
      if (dump_a()) listing_printf("Instrumentating node %d  \n", (int)s);
      insert_before(at, c);
    }
  }
}

bool simple_stmt(uint32_t s, bool top);

// A loop whose bounds give its trip count before it runs: an INTEGER
// loop with a nonzero constant step and bounds free of calls.
bool countable_bounds(HilLoopStmt* l) {
  if (!l->InitialVal || !l->FinalVal || !l->StepVal) return false;
  for (uint32_t t : {l->InitialVal, l->FinalVal, l->StepVal}) {
    HilText* x = hilText(t);
    if (!x || x->TxResultType != DT_LONG_INTEGER) return false;
  }
  int known = 0;
  int32_t step = GetIntVal(HilTextId(l->StepVal), &known);
  if (!known || step == 0) return false;
  for (uint32_t t : {l->InitialVal, l->FinalVal}) {
    bool call = false;
    uint32_t slot = t;
    for (HilTextId x = TxPreorderFirst(&slot); x; x = TxPreorderNext()) {
      uint32_t op = hilText(x.raw())->OpCode;
      if (op == OP_CALL || op == OP_INTRINSIC) call = true;
    }
    if (call) return false;
  }
  return true;
}

// Gives the loop s its counter; true when it is simple.
bool instrument_loop(uint32_t s) {
  HilLoopStmt* l = loop_of(s);
  bool simple = true;
  uint32_t last = 0;
  for (uint32_t b = l->BodyStmts; b; b = st(b)->StNext) {
    if (!simple_stmt(b, true)) simple = false;
    last = b;
  }
  l = loop_of(s);
  bool countable = countable_bounds(l);
  simple = simple && countable;
  if (!known_stmt(last)) return simple;
  sflag(last) |= PF_LOOP_COUNTER;
  P.scounter[last] = (uint32_t)P.loop_counters++;
  // The zero-trip edge, when the graph has one, counts the runs of the
  // loop statement that skip its body.
  int32_t zero_edge = P.zero_edge[s];
  int32_t zero_slot = 0;
  if (zero_edge) {
    P.edges[zero_edge].flags |= PE_KNOWN;
    P.edges[zero_edge].counter = P.loop_counters++;
    zero_slot = P.stmt_counters + P.exit_counters + P.edges[zero_edge].counter;
  }
  if (P.mode != 1) return simple;
  int32_t slot = P.stmt_counters + P.exit_counters + (int32_t)P.scounter[last];
  // MAX((FinalVal - InitialVal + StepVal) / StepVal, 0)
  auto trips = [&]() {
    uint32_t fin = hilCopyTextTree(HilTextId(loop_of(s)->FinalVal)).raw();
    uint32_t ini = hilCopyTextTree(HilTextId(loop_of(s)->InitialVal)).raw();
    uint32_t stp = hilCopyTextTree(HilTextId(loop_of(s)->StepVal)).raw();
    uint32_t stp2 = hilCopyTextTree(HilTextId(loop_of(s)->StepVal)).raw();
    uint32_t diff = binary(OP_ADD, DT_LONG_INTEGER, binary(OP_SUB, DT_LONG_INTEGER, fin, ini), stp);
    uint32_t t = binary(OP_DIV, DT_LONG_INTEGER, unary(OP_PAREN, DT_LONG_INTEGER, diff), stp2);
    uint32_t args[2] = {t, int_lit(0)};
    return GenIntrinsicCall("MAX", 2, args);
  };
  Chain c;
  if (simple) c.add(counter_update(slot, trips()));  // icnt(k+1) = icnt(k+1) + trips
  if (zero_edge && countable) {
    // icnt(z+1) = icnt(z+1) + (1 - MIN(trips, 1))
    uint32_t args[2] = {trips(), int_lit(1)};
    uint32_t ran = GenIntrinsicCall("MIN", 2, args);
    c.add(counter_update(zero_slot, unary(OP_PAREN, DT_LONG_INTEGER, binary(OP_SUB, DT_LONG_INTEGER, int_lit(1), ran))));
  } else if (zero_edge && known_stmt(l->BodyStmts)) {
    // A trip count known only as the loop runs (a step that is not a
    // constant, bounds of another type or with calls): a flag set ahead
    // of the loop, cleared by the body and added up right after the loop
    // counts the runs that skip the body; a jump out of the body passes
    // the addition by.
    uint32_t flag = hilCreateTemp(DT_LONG_INTEGER, 0, hilTypeSize[DT_LONG_INTEGER], CLASS_AUTO, "pfzero").raw();
    hilSetOwner(HilDictId(flag), HilDictId(P.proc), HilDictId());
    hilVar(flag)->Flags |= HV_IsReferenced | HV_IsDefined;
    auto set = [&](int32_t v) {
      return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                               HilTextId(binary(OP_ASSIGN, DT_LONG_INTEGER, ref(OP_L_VAL, flag, DT_LONG_INTEGER, 0),
                                                int_lit(v))))
          .raw();
    };
    c.add(set(1));
    Chain clear;
    clear.add(set(0));
    insert_before(loop_of(s)->BodyStmts, clear);
    Chain add;
    add.add(counter_update(zero_slot, ref(OP_R_VAL, flag, DT_LONG_INTEGER, 0)));
    insert_after(s, add);
  }
  if (c.first) {
    if (dump_a()) listing_printf("Instrumentating node %d  \n", (int)s);
    insert_before(s, c);
  }
  if (!simple) instrument_point(last, 0, counter_update(slot, int_lit(1)));
  return simple;
}

bool simple_stmt(uint32_t s, bool top) {
  if (HilExitStmt* x = exit_of(s)) {
    if (x->EXIT_KIND == EXIT_KIND_NEXT_ITER) return top;
    // The exit that closes a branch of a structured FLOW.
    return x->EXIT_KIND == EXIT_KIND_LEAVE_FLOW && !top && structured(flow_of(x->StartStmt));
  }
  if (HilFlowStmt* f = flow_of(s)) {
    if (!structured(f)) return false;
    bool ok = true;
    std::vector<uint32_t> heads;
    for (uint32_t i = 0; i < f->NbrOfCases; ++i) heads.push_back(hilFlowCases(f)[i].TargetStmt);
    heads.push_back(f->DefaultStmt);
    std::unordered_set<uint32_t> done;
    for (uint32_t h : heads) {
      if (!h || st(h)->StPrev || !done.insert(h).second) continue;
      for (uint32_t b = h; b; b = st(b)->StNext)
        if (!simple_stmt(b, false)) ok = false;
    }
    return ok;
  }
  if (loop_of(s)) return instrument_loop(s);
  return true;
}

void instrument_loops(uint32_t first, uint32_t last) {
  for (uint32_t s = first; s; s = st(s)->StNext) {
    simple_stmt(s, false);
    if (s == last) break;
  }
}

// The depth-first walk from the entries: every edge closing on a statement
// already visited is counted (sharing the loop counter of its source).
// The procedure's ENTER and those of its ENTRY statements are all marked
// first and walked in turn, so that a way into an entry point from the
// statement before it (falling through an ENTRY) is always counted and the
// runs that enter there follow from the entry point's count.
void number_edge_counters(const std::vector<uint32_t>& entries) {
  struct Frame {
    uint32_t node;
    int32_t edge;
  };
  std::vector<Frame> stack;
  std::vector<uint32_t> roots;
  for (uint32_t entry : entries) {
    if (!known_stmt(entry) || (sflag(entry) & PF_NUMBERED)) continue;
    sflag(entry) |= PF_NUMBERED;
    P.order.push_back(entry);
    roots.push_back(entry);
  }
  for (uint32_t root : roots) {
    stack.push_back({root, P.nodes[root].first_out});
    while (!stack.empty()) {
      Frame& f = stack.back();
      int32_t e = f.edge;
      if (!e) {
        stack.pop_back();
        continue;
      }
      f.edge = P.edges[e].next_out;
      uint32_t d = P.edges[e].dest;
      if (!(sflag(d) & PF_NUMBERED)) {
        sflag(d) |= PF_NUMBERED;
        P.order.push_back(d);
        stack.push_back({d, P.nodes[d].first_out});
        continue;
      }
      PEdge& ed = P.edges[e];
      if (ed.flags & PE_KNOWN) continue;
      ed.flags |= PE_KNOWN;
      uint32_t s = ed.src;
      // The loop-back edge of a loop's last statement shares the loop's
      // counter (the counts of its other ways out are taken off it); any
      // other way out, such as the loop's exit when a jump out of the body
      // reached the statement after the loop first, has a counter of its own.
      if ((sflag(s) & PF_LOOP_COUNTER) && is_loop_back(s, d)) {
        ed.counter = (int32_t)P.scounter[s];
        continue;
      }
      ed.counter = P.loop_counters++;
      if (HilExitStmt* x = exit_of(s); x && x->EXIT_KIND == EXIT_KIND_NEXT_ITER && !is_loop_back(s, d) &&
                                        !st(s)->StNext && known_stmt(x->StartStmt))
        ed.less = P.zero_edge[x->StartStmt];
      if (P.mode == 1) instrument_point(s, d, counter_update(P.stmt_counters + P.exit_counters + ed.counter, int_lit(1)));
    }
  }
}

int32_t total_counters() { return P.stmt_counters + P.exit_counters + P.loop_counters; }

// ---------------------------------------------------------------------------
// The entries of the instrumented unit.

uint32_t external_routine(const char* name) {
  uint32_t v = hilCreateVarNamed(DT_NULL, -1, 0, CLASS_EXT_REF, name, 0).raw();
  HilDescId d = hilCreateProcDesc(0);
  reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags = HP_IS_PROFILER_ROUTINE | HP_IS_SUBROUTINE;
  HilVariable* var = hilVar(v);
  var->Descriptor = d.raw();
  var->Flags = (var->Flags & ~HV_IsCompilerTemp) | HV_IsReferenced | HV_IsDefined;
  return v;
}

void declare_entries() {
  P.profinit = external_routine("profinit");
  P.profput = external_routine("profput");
  P.icnt = hilCreateVarNamed(DT_LONG_INTEGER, 1, 4, CLASS_STATIC, "icnt", 1).raw();
  hilSetOwner(HilDictId(P.icnt), HilDictId(P.proc), HilDictId());
  hilVar(P.icnt)->Flags |= HV_IsReferenced | HV_IsDefined;
  P.init = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_STATIC, "init", 1).raw();
  hilSetOwner(HilDictId(P.init), HilDictId(P.proc), HilDictId());
  // Static storage starts at zero: "init" is 0 until the first run.
  hilVar(P.init)->Flags |= HV_IsReferenced | HV_IsDefined;
}

// Sizes "icnt" and puts the registration of the counters, guarded by
// "init", right after the procedure's entry and each of its ENTRY points
// (a run may enter at any of them first).
void gen_init_stmts(const std::vector<uint32_t>& entries) {
  listing_printf("ENTER GEN_INIT_STMTS :\n");
  int32_t n = total_counters();
  int32_t size = n > 0 ? n : 1;
  hilSetDictSize(HilDictId(P.icnt), (uint32_t)(4 * size));
  HilDescId ad = hilCreateArrayDesc((uint32_t)(4 * size), 1);
  auto* a = reinterpret_cast<HilArrayDesc*>(hilDesc(ad.raw()));
  a->Flags |= HD_IS_EXPLICIT_SHAPE;
  uint32_t lo = int_lit(1), hi = int_lit(size), mul = int_lit(4), ext = int_lit(size);
  a = reinterpret_cast<HilArrayDesc*>(hilDesc(ad.raw()));
  hilBoundItems(a)[0] = {lo, hi, mul, ext};
  hilVar(P.icnt)->Descriptor = ad.raw();

  for (uint32_t enter : entries) {
    uint32_t call = call_stmt(P.profinit, {int_arg(n), int_arg(P.stmt_counters), int_arg(P.exit_counters),
                                           ref(OP_L_VAL, P.icnt, DT_LONG_INTEGER, 1), char_arg(P.proc_name)});
    uint32_t set = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                     HilTextId(binary(OP_ASSIGN, DT_LONG_INTEGER, ref(OP_L_VAL, P.init, DT_LONG_INTEGER, 0),
                                                      int_lit(1))))
                       .raw();
    uint32_t cond = binary(OP_EQ, DT_LONG_LOGICAL, ref(OP_R_VAL, P.init, DT_LONG_INTEGER, 0), int_lit(0));
    uint32_t flow = hilCreateIfFlow(HilTextId(cond), HilStmtId(call), HilStmtId()).raw();
    Chain branch;
    branch.add(call);
    branch.add(set);
    branch.add(hilCreateLeaveFlow(HilStmtId(flow), 0).raw());
    Chain c;
    c.add(flow);
    insert_after(enter, c);
  }
}

// ---------------------------------------------------------------------------
// Mode 2.

uint32_t rd32(const unsigned char* b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

bool read_exact(int fd, void* buf, size_t n) {
  char* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= (size_t)r;
  }
  return true;
}

// Whether the link-time step has put the bodies of other procedures into
// the unit being compiled: its statements are then no longer those that
// the profiled build counted (the heuristics had the counts before).
bool unit_has_inlined_calls() {
  for (int32_t k : ipa_unit_nodes)
    if (k > 0 && (size_t)k < ipa.cg.nodes.size() && (ipa.cg.nodes[(size_t)k].flags & HAS_INLINED_CALLS)) return true;
  return ipa.current && (ipa.current->flags & HAS_INLINED_CALLS);
}

// The counts of the procedure's record; the record's counter count, 0
// when there is none.
int32_t read_profile_data(std::vector<uint32_t>* counters) {
  std::vector<ProfileRecord> records;
  const char* error = nullptr;
  if (!ReadProfileFile(P.file.c_str(), &records, &error)) {
    INTERNAL_CHECK_REPORT("%s", error);
    return 0;
  }
  for (ProfileRecord& r : records) {
    if (r.name != P.proc_name) continue;
    // A record of another shape belongs to another version of the source.
    if (r.counters.size() != (size_t)total_counters() || r.stmt_counters != (uint32_t)P.stmt_counters ||
        r.exit_counters != (uint32_t)P.exit_counters) {
      if (unit_has_inlined_calls()) return 0;
      INTERNAL_CHECK_REPORT("%s", "Bad profile data");
      return 0;
    }
    P.loaded = true;
    *counters = std::move(r.counters);
    return (int32_t)counters->size();
  }
  return 0;
}

void derive_counts(const std::vector<uint32_t>& c) {
  auto at = [&](int32_t i) -> int32_t { return i >= 0 && (size_t)i < c.size() ? (int32_t)c[i] : 0; };
  for (uint32_t s : P.order) {
    if (sflag(s) & PF_EXIT_COUNTER) P.nodes[s].count = at(P.stmt_counters + (int32_t)P.scounter[s]);
    if (sflag(s) & PF_LOOP_COUNTER) P.nodes[s].count = at(P.stmt_counters + P.exit_counters + (int32_t)P.scounter[s]);
  }
  for (size_t e = 1; e < P.edges.size(); ++e)
    if (P.edges[e].flags & PE_KNOWN) P.edges[e].count = at(P.stmt_counters + P.exit_counters + P.edges[e].counter);
  for (size_t e = 1; e < P.edges.size(); ++e)
    if (int32_t z = P.edges[e].less; z && P.edges[e].count >= P.edges[z].count) P.edges[e].count -= P.edges[z].count;
  bool dump = dump_a();
  for (size_t i = P.order.size(); i-- > 0;) {
    uint32_t s = P.order[i];
    PNode& n = P.nodes[s];
    uint32_t f = sflag(s);
    if (!(f & (PF_EXIT_COUNTER | PF_STMT_COUNTER))) {
      if (f & PF_LOOP_COUNTER) {
        int32_t back = 0, others = 0;
        for (int32_t e = n.first_out; e; e = P.edges[e].next_out) {
          if (!back && is_loop_back(s, P.edges[e].dest)) back = e;
          else others += P.edges[e].count;
        }
        if (back) {
          // A loop whose zero-trip runs are not counted (its trip count is
          // known only as it runs) has them in its exit's count: the
          // loop-back count is then at least never below zero.
          P.edges[back].count = n.count > others ? n.count - others : 0;
          P.edges[back].flags |= PE_KNOWN;
        }
      } else {
        int32_t sum = 0;
        for (int32_t e = n.first_out; e; e = P.edges[e].next_out) sum += P.edges[e].count;
        n.count = sum;
      }
    }
    if (dump) listing_printf("Frequency of node %d is %d\n", (int)s, (int)n.count);
    int32_t known = 0, missing = 0;
    for (int32_t e = n.first_in; e; e = P.edges[e].next_in) {
      PEdge& ed = P.edges[e];
      if (!(ed.flags & PE_KNOWN)) continue;
      known += ed.count;
      if (dump) listing_printf("Frequency of edge <%d, %d> is %d\n", (int)ed.src, (int)ed.dest, (int)ed.count);
    }
    for (int32_t e = n.first_in; e; e = P.edges[e].next_in) {
      PEdge& ed = P.edges[e];
      if (ed.flags & PE_KNOWN) continue;
      if (++missing > 1) {
        INTERNAL_CHECK_REPORT("%s", "Missing frequency on edge\n");
        break;
      }
      ed.count = n.count > known ? n.count - known : 0;
      ed.flags |= PE_KNOWN;
      if (dump) listing_printf("Frequency of edge <%d, %d> is %d\n", (int)ed.src, (int)ed.dest, (int)ed.count);
    }
  }
}

std::string procedure_name(uint32_t enter) {
  auto* e = reinterpret_cast<HilEnterStmt*>(st(enter));
  HilVariable* v = hilVar(e->Name);
  if (!v) return "";
  std::string name = hilName(v->Name) ? hilName(v->Name) : "";
  if (HilVariable* o = hilVar(v->Owner); o && o->h.DictKind == DICT_KIND_VARIABLE && hilName(o->Name))
    name = std::string(hilName(o->Name)) + "/" + name;
  return name;
}

bool is_main(uint32_t proc) {
  HilVariable* v = hilVar(proc);
  HilDesc* d = v ? hilDesc(v->Descriptor) : nullptr;
  return d && d->DESC_KIND == DESC_KIND_PROCEDURE && (reinterpret_cast<HilProcDesc*>(d)->Flags & HP_IS_MAIN);
}

void profile_cfg_service(DIRECTED_GRAPH* cfg, uint32_t first, uint32_t last, int mode, const char* file) {
  ProfileCFG(cfg, first, last, mode, file);
}

}  // namespace

bool ReadProfileFile(const char* file, std::vector<ProfileRecord>* records, const char** error) {
  records->clear();
  int fd = open(file, O_RDONLY);
  if (fd < 0) {
    *error = "Bad profile file name";
    return false;
  }
  bool ok = false;
  do {
    struct stat sb;
    if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) break;
    uint64_t size = (uint64_t)sb.st_size;
    unsigned char head[20];
    if (!read_exact(fd, head, sizeof head)) break;
    uint64_t n = rd32(head), pool = rd32(head + 8);
    if (20 + 28 * n + pool > size) break;
    std::vector<unsigned char> recs(28 * n), names(pool);
    if (n && !read_exact(fd, recs.data(), recs.size())) break;
    if (pool && !read_exact(fd, names.data(), names.size())) break;
    uint64_t counters_at = 20 + 28 * n + pool;
    bool bad = false;
    for (uint64_t i = 0; i < n && !bad; ++i) {
      const unsigned char* r = recs.data() + 28 * i;
      uint32_t off = rd32(r), first = rd32(r + 12), count = rd32(r + 16);
      const void* nul = off < pool ? memchr(names.data() + off, 0, pool - off) : nullptr;
      if (!nul || counters_at + 4 * ((uint64_t)first + count) > size) {
        bad = true;
        break;
      }
      ProfileRecord pr;
      pr.name = reinterpret_cast<const char*>(names.data() + off);
      pr.stmt_counters = rd32(r + 4);
      pr.exit_counters = rd32(r + 8);
      std::vector<unsigned char> words(4 * (size_t)count);
      if (lseek(fd, (off_t)(counters_at + 4 * (uint64_t)first), SEEK_SET) < 0 ||
          (count && !read_exact(fd, words.data(), words.size()))) {
        bad = true;
        break;
      }
      pr.counters.resize(count);
      for (uint32_t k = 0; k < count; ++k) pr.counters[k] = rd32(words.data() + 4 * k);
      records->push_back(std::move(pr));
    }
    ok = !bad;
  } while (false);
  close(fd);
  if (!ok) {
    records->clear();
    *error = "Bad profile data";
  }
  return ok;
}

void ProfileCFG(DIRECTED_GRAPH* cfg, uint32_t first, uint32_t last, int mode, const char* file) {
  P = ProfState();
  P.mode = mode;
  if (!cfg || !hilComP || !st(first) || src_kind(first) == SRC_KIND_F_BLOCK_DATA) return;
  P.nstmts = (uint32_t)hilComP->Tables[HIL_TABLE_ST].NextIndex;
  P.file = file && *file ? file : "prof.out";
  bool dump = dump_a();
  if (kind(first) == STMT_KIND_ENTER) {
    P.proc = reinterpret_cast<HilEnterStmt*>(st(first))->Name;
    P.proc_name = procedure_name(first);
    P.main_program = is_main(P.proc);
  }
  if (mode == 1) {
    if (dump) listing_printf("Generating Profile Information:\n");
    declare_entries();
  } else if (dump) {
    listing_printf("Using Profile Information:\n");
  }
  P.nodes.assign(P.nstmts, PNode());
  P.sflags.assign(P.nstmts, 0);
  P.scounter.assign(P.nstmts, 0);
  P.first_body.assign(P.nstmts, 0);
  P.zero_edge.assign(P.nstmts, 0);
  P.edges.assign(1, PEdge());
  build_graph(cfg);
  std::unordered_set<uint32_t> seen;
  collect_chain(first, {}, last, seen, false);
  instrument_exits();
  instrument_loops(first, last);
  std::vector<uint32_t> entries = {first};
  for (uint32_t s : P.stmts)
    if (s != first && kind(s) == STMT_KIND_ENTER && src_kind(s) == SRC_KIND_F_ENTRY) entries.push_back(s);
  number_edge_counters(entries);
  if (mode == 1) {
    if (kind(first) == STMT_KIND_ENTER) gen_init_stmts(entries);
    return;
  }
  std::vector<uint32_t> counters;
  if (read_profile_data(&counters) > 0) {
    P.loaded_count = P.nstmts;
    derive_counts(counters);
  }
}

int ProfileFreqKnown(uint32_t stmt) {
  return P.loaded && stmt < P.loaded_count && hilComP && hil_opt_bit(hilComP, hilopt::useprofile);
}

double GetProfileFreqValue(uint32_t stmt) {
  if (!ProfileFreqKnown(stmt)) return 0.0;
  double v = P.nodes[stmt].count;
  if (kind(stmt) == STMT_KIND_LOOP) {
    uint32_t body = P.first_body[stmt];
    int32_t runs = P.nodes[stmt].count;
    v = runs == 0 || !known_stmt(body) ? 0.0 : (double)P.nodes[body].count / (double)runs;
  }
  return v == 0.0 ? -1.0 : v;
}

void IpaRegisterProfileServices() {
  AnProfileServices s{};
  s.profile_cfg = profile_cfg_service;
  s.freq_known = ProfileFreqKnown;
  s.freq_value = GetProfileFreqValue;
  s.set_edge_freq = SetEdgeFreqFromProfile;
  AnRegisterProfileServices(s);
}
