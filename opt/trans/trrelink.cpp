// Statement relinking of transcribed loops.
//
// The innermost body of a nest that transcription rewrites: which
// statements belong to it, whether every branch among them stays inside
// it, and the links to the old innermost loop that must follow the body
// into the new innermost loop.
//
// The body is the chain of statements in front of the innermost loop's
// ENDDO exit, with the branch chains of its structured IF and CASE blocks.
// A branch (GO TO, logical, arithmetic or computed IF) may reach only a
// statement of the body; an exit may close only a block of the body or
// start the next trip of the innermost loop (a CYCLE), which after the
// rewrite is the next trip of the new innermost loop.
#include <algorithm>
#include <map>
#include <functional>
#include <unordered_map>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "opt/trans/trxcrb.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

HilFlowStmt* flow(uint32_t s) { return reinterpret_cast<HilFlowStmt*>(hilStmt(s)); }
HilExitStmt* exit_of(uint32_t s) { return reinterpret_cast<HilExitStmt*>(hilStmt(s)); }

bool has(const std::vector<uint32_t>& v, uint32_t s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The targets of a FLOW statement: its cases' and its default.
std::vector<uint32_t> targets(uint32_t s) {
  HilFlowStmt* f = flow(s);
  std::vector<uint32_t> t;
  HilCase* c = hilFlowCases(f);
  for (uint16_t k = 0; k < f->NbrOfCases; ++k)
    if (c[k].TargetStmt) t.push_back(c[k].TargetStmt);
  if (f->DefaultStmt) t.push_back(f->DefaultStmt);
  // Cases that share a branch name it once.
  std::vector<uint32_t> u;
  for (uint32_t x : t)
    if (!has(u, x)) u.push_back(x);
  return u;
}

// Collects a chain from `first` up to (not including) `stop`, and the
// branch chains of its structured blocks; false for a statement the
// rewrite cannot move.
bool collect(uint32_t first, uint32_t stop, TrxBody& body, int depth) {
  if (depth > 100) return false;
  for (uint32_t s = first; s && s != stop; s = hilStmt(s)->StNext) {
    if (has(body.stmts, s)) return false;  // a chain that joins another
    HilStmt* h = hilStmt(s);
    body.stmts.push_back(s);
    switch (h->STMT_KIND) {
      case STMT_KIND_NULL:
      case STMT_KIND_LABEL:
        break;
      case STMT_KIND_EVAL: {
        HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr);
        if (!a || a->OpCode != OP_ASSIGN) return false;
        if (depth > 0) {
          // A scalar defined in a branch of a block is defined on some
          // trips only; the nest's dependence vectors do not follow it.
          HilText* lhs = hilText(hilTxOpnds(a)[0]);
          if (!lhs || lhs->OpCode == OP_L_VAL) return false;
        }
        break;
      }
      case STMT_KIND_FLOW: {
        HilFlowStmt* f = flow(s);
        if (f->Flags & HF_IS_PARALLEL) return false;
        // An assigned GO TO may reach any label given to its variable.
        if (h->SRC_KIND == SRC_KIND_F_ASSIGNED_GOTO) return false;
        if (!(f->Flags & HF_IS_STRUCTURED) && targets(s).empty()) return false;
        body.flows.push_back(s);
        if (f->Flags & HF_IS_STRUCTURED)
          for (uint32_t t : targets(s))
            if (!collect(t, 0, body, depth + 1)) return false;
        break;
      }
      case STMT_KIND_EXIT: {
        HilExitStmt* e = exit_of(s);
        if (e->EXIT_KIND == EXIT_KIND_LEAVE_FLOW) {
          body.leaves.push_back(s);
        } else if (e->EXIT_KIND == EXIT_KIND_NEXT_ITER && e->StartStmt == body.loop) {
          body.cycles.push_back(s);
        } else {
          return false;
        }
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

bool TrxCollectBody(uint32_t first, uint32_t enddo, uint32_t loop, TrxBody& body) {
  body = TrxBody{};
  body.loop = loop;
  if (!collect(first, enddo, body, 0)) return false;
  // Every branch lands in the body and every block exit closes a block of
  // the body.
  for (uint32_t f : body.flows)
    for (uint32_t t : targets(f))
      if (!has(body.stmts, t)) return false;
  for (uint32_t e : body.leaves)
    if (!has(body.flows, exit_of(e)->StartStmt)) return false;
  return true;
}

void TrxRelinkBody(const TrxBody& body, uint32_t new_innermost) {
  // The trips of the old innermost loop are those of the new one: a CYCLE
  // of the old loop starts the next trip of the new loop.
  for (uint32_t e : body.cycles) exit_of(e)->StartStmt = new_innermost;
}

// ---------------------------------------------------------------------
// Relinking the statements of transcribed loops from their control flow
// graphs: every link of a loop body is cleared and made again from the
// edges into the body's nodes, each edge kind by its own handler; the
// pieces of chain the edges leave apart (after an unconditional branch, a
// block's branches) are ordered by a small graph of constraints.

namespace {

HilLoopStmt* loop_of(uint32_t s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s)); }
uint32_t kind_of(uint32_t s) { return hilStmt(s) ? hilStmt(s)->STMT_KIND : 0; }

void bad(int n) { TrNumberedError("trxscrpt", n); }

// Keeps statement s's links as they are, before the relinking changes one
// of them (defined with the saved links below).
void keep(uint32_t s);

// The loop whose BACK node an edge reached, for a CYCLE.
uint32_t g_back_loop = 0;

// The statement that a FLOW edge from S changes: S, or the FLOW in front
// of an exit S.
HilFlowStmt* flow_for(uint32_t S, int code) {
  if (kind_of(S) == STMT_KIND_FLOW) {
    keep(S);
    return flow(S);
  }
  if (kind_of(S) == STMT_KIND_EXIT) {
    uint32_t p = hilStmt(S)->StPrev;
    if (p && kind_of(p) == STMT_KIND_FLOW) {
      keep(p);
      return flow(p);
    }
  }
  bad(code);
  return nullptr;
}

void link(uint32_t S, uint32_t T) {
  keep(S);
  keep(T);
  hilStmt(S)->StNext = T;
  hilStmt(T)->StPrev = S;
}

void BrPseudo(uint32_t, uint32_t) { bad(3); }
void BrDefaults(uint32_t S, uint32_t T) {
  if (HilFlowStmt* f = flow_for(S, 4)) f->DefaultStmt = T;
}
void BrZeroTrip(uint32_t S, uint32_t T) {
  if (kind_of(S) != STMT_KIND_LOOP) bad(5);
  link(S, T);
}
void BrFrstIter(uint32_t S, uint32_t T) {
  if (kind_of(S) != STMT_KIND_LOOP) {
    bad(5);
    return;
  }
  keep(S);
  keep(T);
  loop_of(S)->BodyStmts = T;
  hilStmt(T)->StPrev = 0;
}
void BrNextStmt(uint32_t S, uint32_t T) { link(S, T); }
void BrFallThru(uint32_t S, uint32_t T) {
  if (kind_of(S) != STMT_KIND_EXIT) bad(10);
  HilExitStmt* e = exit_of(S);
  if (e->EXIT_KIND != EXIT_KIND_LEAVE_FLOW && e->EXIT_KIND != EXIT_KIND_NEXT_ITER) {
    bad(10);
    return;
  }
  // The block or loop that the exit closes goes on to T; the exit itself
  // ends its chain.
  if (e->StartStmt) link(e->StartStmt, T);
  keep(S);
  hilStmt(S)->StNext = 0;
}
void BrNothing(uint32_t, uint32_t) {}
void BrEnterBef(uint32_t, uint32_t) { bad(6); }
void BrExitBefo(uint32_t, uint32_t) { bad(7); }
void BrEnterAft(uint32_t, uint32_t) { bad(8); }
void BrExitAftr(uint32_t, uint32_t) { bad(9); }
void BrCycle(uint32_t S, uint32_t T) {
  if (kind_of(S) != STMT_KIND_EXIT) {
    bad(11);
    return;
  }
  // The exit starts the next trip of the loop whose BACK node the edge
  // reached (the target, the first statement of that loop's body, has no
  // loop of its own to name).
  uint32_t start = g_back_loop;
  if (!start && kind_of(T) == STMT_KIND_EXIT) start = exit_of(T)->StartStmt;
  if (!start) return;
  HilExitStmt* e = exit_of(S);
  if (e->EXIT_KIND == EXIT_KIND_LEAVE_FLOW) {
    uint32_t p = hilStmt(S)->StPrev;
    if (!p || kind_of(p) != STMT_KIND_EXIT) {
      bad(11);
      return;
    }
    keep(p);
    exit_of(p)->StartStmt = start;
  } else if (e->EXIT_KIND == EXIT_KIND_NEXT_ITER) {
    keep(S);
    e->StartStmt = start;
  } else {
    bad(11);
  }
}
void BrVirtual(uint32_t S, uint32_t T) { link(S, T); }
void BrCase(uint32_t S, uint32_t T, int32_t kind) {
  HilFlowStmt* f = flow_for(S, 12);
  if (!f) return;
  uint32_t k = (uint32_t)(kind - BR_CASEZERO);
  if (k < f->NbrOfCases) hilFlowCases(f)[k].TargetStmt = T;
  else bad(12);
}

using Handler = void (*)(uint32_t, uint32_t);
const Handler trxBranchHandlers[16] = {BrPseudo,   BrDefaults, BrZeroTrip, BrFrstIter, BrNextStmt, BrFallThru,
                                       BrNothing,  BrNothing,  BrNothing,  BrEnterBef, BrExitBefo, BrEnterAft,
                                       BrExitAftr, BrCycle,    BrNothing,  BrVirtual};

int32_t first_out(DIRECTED_GRAPH* g, int32_t node, bool skip_stop) {
  int32_t found = 0;
  for (int32_t e = g->nodes[node].first_out; e; e = g->edges[e].next_out)
    if (!skip_stop || g->edges[e].dest != LCFG_STOP_NODE) found = e;  // the list is newest first
  return found;
}
int32_t first_in(DIRECTED_GRAPH* g, int32_t node) {
  int32_t found = 0;
  for (int32_t e = g->nodes[node].first_in; e; e = g->edges[e].next_in) found = e;
  return found;
}

// The S-node that control reaches first in loop X.
LstNode* first_of_loop(LstNode* X, int depth = 0) {
  DIRECTED_GRAPH* g = X->Lcfg;
  if (!g || depth > 64) return nullptr;
  int32_t e = first_out(g, LCFG_START_NODE, true);
  if (!e) return nullptr;
  LstNode* t = LcfgChild(g, g->edges[e].dest);
  if (IsINode(t)) return first_of_loop(t, depth + 1);
  return t;
}

struct Source {
  int32_t kind = 0;
  LstNode* src = nullptr;
};

// The kind and source of an edge; one from START stands for the edge
// that enters the loop in its parent's graph.
bool resolve_source(LstNode* owner, int32_t e, Source* out, int depth = 0) {
  DIRECTED_GRAPH* g = owner->Lcfg;
  if (depth > 64) return false;
  if (g->edges[e].source == LCFG_START_NODE) {
    LstNode* P = LstParent(owner);
    if (!P || !P->Lcfg) return false;
    int32_t pe = first_in(P->Lcfg, owner->LcfgNo);
    return pe && resolve_source(P, pe, out, depth + 1);
  }
  out->kind = LcfgEdgeOf(g, e)->Kind;
  out->src = LcfgEdgeOf(g, e)->Src;
  return out->src != nullptr;
}

// The S-node an edge leads to.
LstNode* resolve_target(LstNode* owner, int32_t dest, const Source& s, int depth = 0) {
  DIRECTED_GRAPH* g = owner->Lcfg;
  if (depth > 64) return nullptr;
  if (dest == LCFG_BACK_NODE) {
    g_back_loop = owner->b.LoopStmt;
    return first_of_loop(owner);
  }
  if (dest == LCFG_STOP_NODE) {
    LstNode* P = LstParent(owner);
    if (!P || !P->Lcfg) return nullptr;
    DIRECTED_GRAPH* pg = P->Lcfg;
    for (int32_t e = pg->nodes[owner->LcfgNo].first_out; e; e = pg->edges[e].next_out)
      if (LcfgEdgeOf(pg, e)->Kind == s.kind && LcfgEdgeOf(pg, e)->Src == s.src)
        return resolve_target(P, pg->edges[e].dest, s, depth + 1);
    return nullptr;
  }
  if (dest == LCFG_START_NODE) return nullptr;
  LstNode* t = LcfgChild(g, dest);
  if (IsINode(t)) return first_of_loop(t);
  return t;
}

// Applies one edge of owner's graph.
void trxRelinkEdge(LstNode* owner, int32_t e) {
  Source s;
  if (!resolve_source(owner, e, &s)) return;
  g_back_loop = 0;
  LstNode* t = resolve_target(owner, owner->Lcfg->edges[e].dest, s);
  if (!t || IsINode(s.src)) return;
  uint32_t S = s.src->b.Stmt, T = t->b.Stmt;
  // The parts of one statement follow one another without a link.
  if (!S || !T || S == T) return;
  if (s.kind < 0) {
    bad(16);
    return;
  }
  // Case k of a FLOW has kind BR_CASEZERO + k, from case 0 on.
  if (s.kind < BR_CASEZERO) trxBranchHandlers[s.kind](S, T);
  else BrCase(S, T, s.kind);
}

// The body nodes of X in order: its S-nodes and the loops taken as one.
LstNode* next_body_node(LstNode* node, LstNode* X) {
  LstNode* c = nullptr;
  for (LstNode* n = node; n && n != X; n = LstParent(n))
    if ((c = LstNext(n))) break;
  while (c && IsINode(c)) {
    if ((c->Shape & SH_D) && ((c->Shape & SH_TRANSCRIBE) || !(c->Shape & SH_H))) break;
    LstNode* f = LstFirst(c);
    if (!f) return next_body_node(c, X);
    c = f;
  }
  return c;
}

struct Segment {
  uint32_t first = 0, last = 0;
  uint16_t flags = 0;
};
constexpr uint16_t SEG_HEAD = 1, SEG_TAIL = 2, SEG_OUTERMOST = 4;
constexpr int32_t LESS_EQ = 1, LESS = 2;

struct SegGraph {
  int32_t n = 0;
  std::vector<std::unordered_map<int32_t, int32_t>> succ;  // destination -> kind
  std::vector<std::vector<int32_t>> members;
  std::vector<int32_t> level, group;
  void init(int32_t count) {
    n = count;
    succ.assign((size_t)count + 1, {});
    members.assign((size_t)count + 1, {});
    level.assign((size_t)count + 1, 0);
    group.assign((size_t)count + 1, 0);
  }
  void add(int32_t a, int32_t b, int32_t kind) {
    if (a == b || a < 1 || b < 1 || a > n || b > n) return;
    int32_t& k = succ[(size_t)a][b];
    if (kind > k) k = kind;
  }
};

void dump_graph(const SegGraph& g) {
  listing_printf("Segment graph: (edge kind - 1:LessThanOrEqual  2:LessThan)\n");
  for (int32_t i = 1; i <= g.n; ++i) {
    listing_printf("%4d: NstLvl=%d GroupNbr=%d Segments={", i, g.level[(size_t)i], g.group[(size_t)i]);
    bool first = true;
    for (int32_t s : g.members[(size_t)i]) {
      listing_printf(first ? "%d" : ",%d", s);
      first = false;
    }
    listing_printf("}\n      Succs={");
    std::vector<std::pair<int32_t, int32_t>> out(g.succ[(size_t)i].begin(), g.succ[(size_t)i].end());
    std::sort(out.begin(), out.end());
    first = true;
    for (auto [d, k] : out) {
      listing_printf(first ? "%d(%d)" : ",%d(%d)", d, k);
      first = false;
    }
    listing_printf("}\n");
  }
  listing_flush();
}

// Strongly connected components (Tarjan), numbered from 1 in the order
// they are completed.
std::vector<int32_t> components(const SegGraph& g, int32_t* count) {
  std::vector<int32_t> comp((size_t)g.n + 1, 0), index((size_t)g.n + 1, 0), low((size_t)g.n + 1, 0), stack;
  std::vector<char> on((size_t)g.n + 1, 0);
  int32_t next = 1;
  *count = 0;
  std::function<void(int32_t)> visit = [&](int32_t v) {
    index[(size_t)v] = low[(size_t)v] = next++;
    stack.push_back(v);
    on[(size_t)v] = 1;
    std::vector<int32_t> ds;
    for (auto& [d, k] : g.succ[(size_t)v]) ds.push_back(d);
    std::sort(ds.begin(), ds.end());
    for (int32_t d : ds) {
      if (!index[(size_t)d]) {
        visit(d);
        low[(size_t)v] = std::min(low[(size_t)v], low[(size_t)d]);
      } else if (on[(size_t)d]) {
        low[(size_t)v] = std::min(low[(size_t)v], index[(size_t)d]);
      }
    }
    if (low[(size_t)v] == index[(size_t)v]) {
      ++*count;
      int32_t w;
      do {
        w = stack.back();
        stack.pop_back();
        on[(size_t)w] = 0;
        comp[(size_t)w] = *count;
      } while (w != v);
    }
  };
  for (int32_t v = 1; v <= g.n; ++v)
    if (!index[(size_t)v]) visit(v);
  return comp;
}

// A topological order of an acyclic graph (Kahn's, smallest first).
std::vector<int32_t> topo(const SegGraph& g) {
  std::vector<int32_t> indeg((size_t)g.n + 1, 0), order;
  for (int32_t i = 1; i <= g.n; ++i)
    for (auto& [d, k] : g.succ[(size_t)i]) ++indeg[(size_t)d];
  std::vector<int32_t> ready;
  for (int32_t i = g.n; i >= 1; --i)
    if (!indeg[(size_t)i]) ready.push_back(i);
  while (!ready.empty()) {
    std::sort(ready.begin(), ready.end(), std::greater<int32_t>());
    int32_t v = ready.back();
    ready.pop_back();
    order.push_back(v);
    for (auto& [d, k] : g.succ[(size_t)v])
      if (--indeg[(size_t)d] == 0) ready.push_back(d);
  }
  return order;
}

void relink_beside(LstNode* R) {
  // The nest's LOOP statement and the new statements beside the nest, in
  // the parent's graph.
  LstNode* P = LstParent(R);
  if (!P || !P->Lcfg) return;
  DIRECTED_GRAPH* G = P->Lcfg;
  std::vector<LstNode*> sibs;
  for (LstNode* c = LstFirst(P); c; c = LstNext(c)) sibs.push_back(c);
  size_t at = 0;
  while (at < sibs.size() && sibs[at] != R) ++at;
  if (at == sibs.size() || at == 0) return;
  size_t from = at - 1;
  while (from > 0 && (sibs[from]->b.SFlags & SB_BESIDE_NEST) && !IsINode(sibs[from])) --from;
  LstNode* D = sibs[from];
  if (IsINode(D)) return;
  std::vector<int32_t> in;
  for (int32_t e = G->nodes[D->LcfgNo].first_in; e; e = G->edges[e].next_in) in.push_back(e);
  for (auto it = in.rbegin(); it != in.rend(); ++it) trxRelinkEdge(P, *it);
  for (size_t i = from; i < sibs.size(); ++i) {
    LstNode* c = sibs[i];
    if (i > at && (IsINode(c) || !(c->b.SFlags & SB_BESIDE_NEST))) break;
    std::vector<int32_t> out;
    for (int32_t e = G->nodes[c->LcfgNo].first_out; e; e = G->edges[e].next_out) out.push_back(e);
    for (auto it = out.rbegin(); it != out.rend(); ++it) trxRelinkEdge(P, *it);
  }
}

// The LOOP statements of a loop's child loops after fusion joined them: the
// way into each and its way past it.
void trxRelinkChildLoops(LstNode* X) {
  DIRECTED_GRAPH* g = X->Lcfg;
  if (!g) return;
  for (LstNode* c = LstFirst(X); c; c = LstNext(c)) {
    if (!IsINode(c) || !(c->Shape & SH_D) || (c->Shape & SH_TRANSCRIBE)) continue;
    int32_t in = first_in(g, c->LcfgNo);
    if (!in || g->edges[in].source <= LCFG_STOP_NODE) continue;
    int32_t d = g->edges[in].source;
    if (int32_t e = first_in(g, d)) trxRelinkEdge(X, e);
    int32_t past = 0;
    for (int32_t e = g->nodes[d].first_out; e; e = g->edges[e].next_out)
      if (LcfgEdgeOf(g, e)->Kind == BR_ZEROTRIP || LcfgEdgeOf(g, e)->Kind == BR_NEXTSTMT) past = e;
    if (past) trxRelinkEdge(X, past);
  }
}

}  // namespace

void trxUpdateStLinks(TREE*, LstNode* X) {
  if (IsINode(X) && (X->Shape & SH_FUSED) && !(X->Shape & SH_TRANSCRIBE)) trxRelinkChildLoops(X);
  if (!IsINode(X) || !(X->Shape & SH_TRANSCRIBE) || !X->Lcfg) return;
  bool tr = TrTraceOn();
  if (tr) listing_printf("\nEnter trxUpdateStLinks in %s, for loop I.%06X\n", "trxscrpt", (unsigned)X->Id);
  int32_t lt = qrlCreateLifetime(8192, __FILE__, __LINE__);
  std::vector<LstNode*> body;
  body.reserve(100);
  LstNode* c = LstFirst(X);
  while (c && IsINode(c) && !((c->Shape & SH_D) && ((c->Shape & SH_TRANSCRIBE) || !(c->Shape & SH_H))))
    c = LstFirst(c);
  for (; c; c = next_body_node(c, X)) {
    if (!IsINode(c) && !hilStmt(c->b.Stmt)) continue;
    body.push_back(c);
    if (!IsINode(c)) {
      c->Segment = 0;
      keep(c->b.Stmt);
      hilStmt(c->b.Stmt)->StPrev = 0;
      hilStmt(c->b.Stmt)->StNext = 0;
    }
  }
  for (LstNode* n : body) {
    if (IsINode(n) && (n->Shape & SH_D)) continue;
    LstNode* owner = LstParent(n);
    DIRECTED_GRAPH* g = owner->Lcfg;
    if (!g) continue;
    std::vector<int32_t> in;
    for (int32_t e = g->nodes[n->LcfgNo].first_in; e; e = g->edges[e].next_in) in.push_back(e);
    for (auto it = in.rbegin(); it != in.rend(); ++it) trxRelinkEdge(owner, *it);
  }
  // Segments: the chains that start at a statement without a predecessor.
  std::vector<Segment> seg(1);
  int32_t outermost_tail = 0;
  for (LstNode* n : body) {
    if (IsINode(n) || (n->b.SFlags & LST_IS_NOT_LAST)) continue;
    uint32_t s = n->b.Stmt;
    if (hilStmt(s)->StPrev || n->Segment) continue;
    Segment g;
    g.first = s;
    int32_t no = (int32_t)seg.size();
    int guard = 0;
    for (uint32_t x = s; x && guard < 100000; x = hilStmt(x)->StNext, ++guard) {
      auto it = CurLst.ByStmt.find(x);
      if (it != CurLst.ByStmt.end()) it->second->Segment = no;
      for (LstNode* m : body)
        if (!IsINode(m) && m->b.Stmt == x) m->Segment = no;
      g.last = x;
    }
    if (kind_of(g.last) == STMT_KIND_EXIT) {
      HilExitStmt* e = exit_of(g.last);
      if (e->EXIT_KIND == EXIT_KIND_LEAVE_FLOW || e->EXIT_KIND == EXIT_KIND_CONTINUE_FLOW) g.flags |= SEG_TAIL;
      if (e->EXIT_KIND == EXIT_KIND_NEXT_ITER && hilStmt(g.last)->SRC_KIND == SRC_KIND_F_ENDDO) {
        g.flags |= SEG_TAIL;
        auto it = CurLst.ByStmt.find(g.last);
        if (it != CurLst.ByStmt.end() && LstParent(it->second) == X) {
          g.flags |= SEG_OUTERMOST;
          outermost_tail = no;
        }
      }
    }
    // A head: entered by a LOOP statement's first trip, or by a branch of
    // a structured block.
    DIRECTED_GRAPH* pg = LstParent(n)->Lcfg;
    for (int32_t e = pg ? pg->nodes[n->LcfgNo].first_in : 0; e; e = pg->edges[e].next_in) {
      Source src;
      if (!resolve_source(LstParent(n), e, &src)) continue;
      int32_t k = src.kind;
      if (k != BR_DEFAULTS && k != BR_FRSTITER && k < BR_CASEZERO) continue;
      uint32_t from = src.src->b.Stmt;
      if (kind_of(from) == STMT_KIND_LOOP || (kind_of(from) == STMT_KIND_FLOW && (flow(from)->Flags & HF_IS_STRUCTURED)))
        g.flags |= SEG_HEAD;
    }
    seg.push_back(g);
  }
  int32_t count = (int32_t)seg.size() - 1;
  if (count >= 1) seg[1].flags |= SEG_OUTERMOST;
  if (tr) {
    listing_printf("Segment table:\n");
    for (int32_t i = 1; i <= count; ++i) {
      listing_printf("%4d: ", i);
      if (seg[(size_t)i].flags & SEG_HEAD) listing_printf("-IsHeadSegment ");
      if (seg[(size_t)i].flags & SEG_TAIL) listing_printf("-IsTailSegment ");
      if (seg[(size_t)i].flags & SEG_OUTERMOST) listing_printf("-IsOutermost ");
      listing_printf("Stmts = {%d", (int)seg[(size_t)i].first);
      for (uint32_t x = hilStmt(seg[(size_t)i].first)->StNext; x; x = hilStmt(x)->StNext) listing_printf(",%d", (int)x);
      listing_printf("}\n");
    }
    listing_flush();
  }
  auto seg_of = [&](uint32_t s) -> int32_t {
    for (LstNode* m : body)
      if (!IsINode(m) && m->b.Stmt == s) return m->Segment;
    return 0;
  };
  if (count > 1) {
    SegGraph sg;
    sg.init(count);
    for (int32_t i = 1; i <= count; ++i) {
      sg.members[(size_t)i] = {i};
      for (uint32_t x = seg[(size_t)i].first; x; x = hilStmt(x)->StNext) {
        uint32_t k = kind_of(x);
        if (k == STMT_KIND_EXIT && !hilStmt(x)->StNext && !(seg[(size_t)i].flags & SEG_OUTERMOST)) {
          HilExitStmt* e = exit_of(x);
          if (e->EXIT_KIND == EXIT_KIND_NEXT_ITER || e->EXIT_KIND == EXIT_KIND_LEAVE_FLOW ||
              e->EXIT_KIND == EXIT_KIND_CONTINUE_FLOW)
            sg.add(seg_of(e->StartStmt), i, LESS);
        } else if (k == STMT_KIND_FLOW) {
          bool structured = flow(x)->Flags & HF_IS_STRUCTURED;
          for (uint32_t t : targets(x)) {
            int32_t d = seg_of(t);
            if (!d) continue;
            if (structured) {
              sg.add(i, d, LESS);
            } else {
              sg.add(d, i, LESS_EQ);
              if (seg[(size_t)i].flags & SEG_OUTERMOST) sg.add(i, d, LESS_EQ);
            }
          }
        } else if (k == STMT_KIND_LOOP) {
          auto it = CurLst.ByStmt.find(x);
          LstNode* in = it != CurLst.ByStmt.end() ? LstNext(it->second) : nullptr;
          if (in && IsINode(in) && !(in->Shape & SH_TRANSCRIBE) && (in->Shape & SH_H))
            sg.add(i, seg_of(loop_of(x)->BodyStmts), LESS);
        }
      }
    }
    if (outermost_tail) {
      sg.add(1, outermost_tail, LESS_EQ);
      sg.add(outermost_tail, 1, LESS_EQ);
    }
    if (tr) dump_graph(sg);
    // The component graph.
    int32_t nc = 0;
    std::vector<int32_t> comp = components(sg, &nc);
    SegGraph cg;
    cg.init(nc);
    for (int32_t i = 1; i <= count; ++i) {
      auto& m = cg.members[(size_t)comp[(size_t)i]];
      m.insert(m.begin(), i);
    }
    for (int32_t i = 1; i <= count; ++i)
      for (auto& [d, k] : sg.succ[(size_t)i])
        if (comp[(size_t)i] != comp[(size_t)d]) cg.add(comp[(size_t)i], comp[(size_t)d], k);
    std::vector<int32_t> order = topo(cg);
    for (int32_t v : order) {
      int32_t lv = 1;
      for (int32_t u = 1; u <= nc; ++u) {
        auto it = cg.succ[(size_t)u].find(v);
        if (it != cg.succ[(size_t)u].end()) lv = std::max(lv, cg.level[(size_t)u] + (it->second == LESS ? 1 : 0));
      }
      cg.level[(size_t)v] = lv;
    }
    // Groups: components of one level joined by edges.
    std::vector<std::vector<int32_t>> groups(1);
    std::vector<char> visited((size_t)nc + 1, 0);
    std::function<void(int32_t, int32_t)> group_from = [&](int32_t v, int32_t gno) {
      visited[(size_t)v] = 1;
      cg.group[(size_t)v] = gno;
      for (int32_t s : cg.members[(size_t)v]) groups[(size_t)gno].insert(groups[(size_t)gno].begin(), s);
      for (auto& [d, k] : cg.succ[(size_t)v]) {
        if (cg.level[(size_t)d] != cg.level[(size_t)v]) continue;
        if (!visited[(size_t)d]) group_from(d, gno);
        else if (cg.group[(size_t)d] != gno) bad(13);
      }
    };
    for (int32_t v : order)
      if (!visited[(size_t)v]) {
        groups.emplace_back();
        group_from(v, (int32_t)groups.size() - 1);
      }
    if (tr) dump_graph(cg);
    // Each group's chains in one: its head first, its tail last.
    for (size_t gi = 1; gi < groups.size(); ++gi) {
      std::vector<int32_t>& list = groups[gi];
      if (list.size() < 2) continue;
      int32_t head = 0, tail = 0;
      for (int32_t s : list) {
        if (seg[(size_t)s].flags & SEG_HEAD) head = s;
        if (seg[(size_t)s].flags & SEG_TAIL) tail = s;
      }
      if (head && head == tail) {
        bad(14);
        continue;
      }
      if (head) {
        list.erase(std::find(list.begin(), list.end(), head));
        list.insert(list.begin(), head);
      }
      if (tail) {
        list.erase(std::find(list.begin(), list.end(), tail));
        list.push_back(tail);
      }
      for (size_t i = 0; i + 1 < list.size(); ++i) link(seg[(size_t)list[i]].last, seg[(size_t)list[i + 1]].first);
    }
  }
  // The nest's own LOOP statement in its parent's chain, where the parent
  // is not relinked itself.
  LstNode* P = LstParent(X);
  if ((X->Shape & SH_D) && P && !(P->Shape & SH_TRANSCRIBE)) relink_beside(X);
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
}

// The links of the statements that the relinking changed, as they were
// before its first change to each: every write of the relinking goes
// through keep() first, so a statement not kept still has the links it
// had when the saving began, and the check needs to look at the kept
// ones alone (a whole-procedure copy for each run of loops would grow
// with the square of the procedure's size).
struct TrxLinks {
  struct One {
    uint32_t prev, next, a;
    std::vector<uint32_t> more;
  };
  uint32_t end = 0;  // statements from `end` on came after the saving
  std::map<uint32_t, One> st;  // by statement number, the order of the check
};

namespace {
TrxLinks* g_saving = nullptr;

TrxLinks::One links_of(uint32_t s) {
  TrxLinks::One o{};
  HilStmt* h = hilStmt(s);
  if (!h) return o;
  o.prev = h->StPrev;
  o.next = h->StNext;
  switch (h->STMT_KIND) {
    case STMT_KIND_LOOP: o.a = loop_of(s)->BodyStmts; break;
    case STMT_KIND_EXIT: o.a = exit_of(s)->StartStmt; break;
    case STMT_KIND_FLOW: {
      HilFlowStmt* f = flow(s);
      o.a = f->DefaultStmt;
      for (uint16_t k = 0; k < f->NbrOfCases; ++k) o.more.push_back(hilFlowCases(f)[k].TargetStmt);
      break;
    }
    default: break;
  }
  return o;
}
void put_links(uint32_t s, const TrxLinks::One& o) {
  HilStmt* h = hilStmt(s);
  if (!h) return;
  h->StPrev = o.prev;
  h->StNext = o.next;
  switch (h->STMT_KIND) {
    case STMT_KIND_LOOP: loop_of(s)->BodyStmts = o.a; break;
    case STMT_KIND_EXIT: exit_of(s)->StartStmt = o.a; break;
    case STMT_KIND_FLOW: {
      HilFlowStmt* f = flow(s);
      f->DefaultStmt = o.a;
      for (uint16_t k = 0; k < f->NbrOfCases && k < o.more.size(); ++k) hilFlowCases(f)[k].TargetStmt = o.more[k];
      break;
    }
    default: break;
  }
}

void keep(uint32_t s) {
  if (!g_saving || !s || s >= g_saving->end) return;
  auto [it, fresh] = g_saving->st.try_emplace(s);
  if (fresh) it->second = links_of(s);
}
}  // namespace

TrxLinks* TrxSaveLinks() {
  auto* l = new TrxLinks;
  int32_t end = hilComP->Tables[HIL_TABLE_ST].NextIndex;
  l->end = end > 0 ? (uint32_t)end : 0;
  g_saving = l;
  return l;
}

void TrxKeepLinks(uint32_t s) { keep(s); }

bool TrxLinksAgree(TrxLinks* saved, bool restore) {
  if (g_saving == saved) g_saving = nullptr;
  bool same = true;
  for (const auto& [s, was] : saved->st) {
    TrxLinks::One now = links_of(s);
    if (now.prev != was.prev || now.next != was.next || now.a != was.a || now.more != was.more) {
      same = false;
      if (TrTraceOn())
        listing_printf("relinked S.%d: StPrev=%d StNext=%d link=%d, written StPrev=%d StNext=%d link=%d\n", (int)s,
                       (int)now.prev, (int)now.next, (int)now.a, (int)was.prev, (int)was.next, (int)was.a);
    }
  }
  if (!same && restore)
    for (const auto& [s, was] : saved->st) put_links(s, was);
  return same;
}

void TrxFreeLinks(TrxLinks* saved) {
  if (g_saving == saved) g_saving = nullptr;
  delete saved;
}
