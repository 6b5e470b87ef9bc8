// Loop distribution: a loop whose dependence graph falls into several
// strongly connected components that do real work is split into one loop
// per component, in the topological order of the graph of components (the
// PiGraph).  The loop structure tree is rewritten, the new loops get ids
// id * 4096 + k and the loops' IO lists and control flow graphs are rebuilt.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/ssa.h"
#include "opt/dd/ddio.h"
#include "opt/optcore.h"
#include "opt/trans/trdisthil.h"
#include "opt/trans/trlst.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

constexpr const char* kFile = "trdistc";
constexpr int32_t KW_DISTRIB = 2;
constexpr int32_t kNoKey = 9999;

// The payload of a PiGraph node.
struct PiNode {
  DGRAPH_COMPONENT* Comp;
  LINKED_LIST* Members;
  int32_t SelfCycle;
  int32_t Single;
};

struct DistState {
  TREE* lst = nullptr;
  int32_t lifetime = 0;
  LINKED_LIST* comps = nullptr;
  DIRECTED_GRAPH* pi = nullptr;
  std::vector<DGRAPH_COMPONENT*> comp_of_pi;  // PiGraph node -> component
};
DistState g;

LdgNode* ldg_node(DIRECTED_GRAPH* d, int32_t n) {
  return reinterpret_cast<LdgNode*>(d->node_payloads + (int64_t)n * d->user_node_size);
}
PiNode* pi_node(DIRECTED_GRAPH* p, int32_t n) {
  return reinterpret_cast<PiNode*>(p->node_payloads + (int64_t)n * p->user_node_size);
}

HilStmt* stmt_of(LstNode* s) { return s && !IsINode(s) && s->b.Stmt ? hilStmt(s->b.Stmt) : nullptr; }

// The loop's own next-iteration exit: its end, which every split loop
// repeats.
bool is_next_iter_exit(LstNode* s) {
  HilStmt* st = stmt_of(s);
  if (!st || st->STMT_KIND != STMT_KIND_EXIT) return false;
  return reinterpret_cast<HilExitStmt*>(st)->EXIT_KIND == EXIT_KIND_NEXT_ITER && !st->StNext;
}

bool trivial_member(DIRECTED_GRAPH* d, int32_t m) {
  LdgNode* n = ldg_node(d, m);
  if (n->Flags & 2) return true;
  LstNode* c = n->Child;
  if (!c || IsINode(c)) return true;
  HilStmt* s = stmt_of(c);
  if (!s) return false;
  if (s->STMT_KIND == STMT_KIND_LABEL) return true;
  if (s->STMT_KIND == STMT_KIND_NULL && s->SRC_KIND == SRC_KIND_F_CONTINUE) return true;
  return is_next_iter_exit(c);
}

template <class F>
void each_member(DGRAPH_COMPONENT* c, F f) {
  for (LINKED_LIST_NODE* m = LnkListFirst(c->members); m; m = LnkListNext(c->members, m))
    f(reinterpret_cast<DGRAPH_COMPONENT_MEMBER*>(m)->node);
}

template <class F>
void each_in_order(F f) {
  if (!g.pi) return;
  for (int32_t k = g.pi->first_in_order; k; k = g.pi->nodes[k].next_in_order) f(k, pi_node(g.pi, k)->Comp);
}

// The S-nodes of one statement must stay in one loop: consecutive parts
// of a statement are tied by pseudo edges.
void tie_statement_parts(LstNode* L) {
  DIRECTED_GRAPH* d = L->Ldg;
  LstNode* prev = nullptr;
  for (LstNode* c = LstFirst(L); c; prev = c, c = LstNext(c)) {
    if (!prev || IsINode(prev) || IsINode(c) || !(prev->b.SFlags & LST_IS_NOT_LAST)) continue;
    if (prev->b.Stmt != c->b.Stmt) continue;
    int32_t e = 0;
    if (auto* p = static_cast<LdgEdge*>(DgraphAddEdge(d, prev->LdgNo, c->LdgNo, &e))) *p = LdgEdge{0, 0, 0, LE_PSEUDO};
    if (auto* p = static_cast<LdgEdge*>(DgraphAddEdge(d, c->LdgNo, prev->LdgNo, &e))) *p = LdgEdge{0, 0, 0, LE_PSEUDO};
  }
}

template <class F>
void preorder_inodes(LstNode* n, F f) {
  f(n);
  for (LstNode* c = LstFirst(n); c; c = LstNext(c))
    if (IsINode(c)) preorder_inodes(c, f);
}

// Clears the induction-variable marks that dependence testing left on the
// scalar uses of L and of every loop inside it.
void clear_induction_marks(LstNode* L) {
  if (!IvaState.Table) return;
  preorder_inodes(L, [](LstNode* n) {
    LINKED_LIST* uses = n->b.Own[IO_SCALAR_USES];
    for (LINKED_LIST_NODE* h = uses ? LnkListFirst(uses) : nullptr; h; h = LnkListNext(uses, h)) {
      LINKED_LIST* refs = reinterpret_cast<IOHeader*>(h)->Refs;
      for (LINKED_LIST_NODE* r = refs ? LnkListFirst(refs) : nullptr; r; r = LnkListNext(refs, r)) {
        int32_t id = reinterpret_cast<IOListRef*>(r)->Ref;
        if (id > 0 && (uint32_t)id <= IvaState.LastSsa) IvaState.Table[id].IvaMark &= (uint8_t)~1u;
      }
    }
  });
}

LstNode* copy_node(LstNode* from) {
  auto* n = reinterpret_cast<LstNode*>(TreeNewNode(g.lst, sizeof(LstNode)));
  TREE_NODE links = n->b.Links;
  *n = *from;
  n->b.Links = links;
  return n;
}

}  // namespace

bool PiTrivial(LstNode* L, DGRAPH_COMPONENT* comp) {
  bool trivial = true;
  each_member(comp, [&](int32_t m) {
    if (!trivial_member(L->Ldg, m)) trivial = false;
  });
  return trivial;
}

namespace {

// An innermost DO loop of a few trips, known at compile time: the code
// generator unrolls it and each of its pieces completely, so splitting
// it gives no loop that vectorizes better; it only spreads the
// statements' loads and stores apart (split, the 5-trip copies of a
// block solver ran 5% more instructions).
bool few_trips_innermost(LstNode* L) {
  constexpr int32_t kFewTrips = 8;
  for (LstNode* c = LstFirst(L); c; c = LstNext(c))
    if (IsINode(c)) return false;
  HilStmt* s = L->b.LoopStmt ? hilStmt(L->b.LoopStmt) : nullptr;
  if (!s || s->STMT_KIND != STMT_KIND_LOOP) return false;
  int not_constant = 1;
  int32_t trips = DoTripCount(L->b.LoopStmt, &not_constant);
  return !not_constant && trips >= 0 && trips <= kFewTrips;
}

}  // namespace

bool ShouldDistribute(LstNode* L) {
  int32_t count = 0;
  bool yes = false;
  if (few_trips_innermost(L)) {
    if (TrTraceOn()) listing_printf(TRT_(NotDistributed), kFile, (unsigned)L->Id);
    return false;
  }
  each_in_order([&](int32_t, DGRAPH_COMPONENT* c) {
    if (yes || PiTrivial(L, c)) return;
    if (++count > 1) yes = true;
  });
  if (!yes && TrTraceOn()) listing_printf(TRT_(NotDistributed), kFile, (unsigned)L->Id);
  return yes;
}

void PrintPiGraph(DIRECTED_GRAPH* p) {
  listing_printf("%s", TRT_(PiHead));
  listing_printf("%s", TRT_(PiCols));
  listing_printf("%s\n", TRT_(SccDash));
  if (!p) return;
  for (int32_t k = 1; k <= p->max_nodes; ++k) {
    if (p->nodes[k].free) continue;
    PiNode* n = pi_node(p, k);
    listing_printf(TRT_(PiNode), k, TrStable(n), TrStable(n->Comp));
    std::vector<int32_t> succ;
    for (int32_t e = p->nodes[k].first_out; e; e = p->edges[e].next_out) succ.push_back(p->edges[e].dest);
    for (auto it = succ.rbegin(); it != succ.rend(); ++it) listing_printf(TRT_(PiSucc), *it);
    listing_printf("\n");
  }
}

// The graph of the components of L's dependence graph, in `lifetime`; null
// when a member has no node of the tree (the loop then stays as it is).
DIRECTED_GRAPH* ComputePiGraph(LstNode* L, LINKED_LIST* comps, int32_t lifetime) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(PiEntered), kFile);
  DIRECTED_GRAPH* d = L->Ldg;
  g.comps = comps;
  int32_t k = g.comps ? LnkListCount(g.comps) : 0;
  g.pi = DgraphCreate(0, k > 0 ? k : 1, 3 * (k > 0 ? k : 1), sizeof(PiNode), 0, lifetime);
  std::vector<int32_t> pi_of((size_t)d->max_nodes + 1, 0);
  bool ok = true;
  for (LINKED_LIST_NODE* p = g.comps ? LnkListFirst(g.comps) : nullptr; p; p = LnkListNext(g.comps, p)) {
    auto* comp = reinterpret_cast<DGRAPH_COMPONENT*>(p);
    int32_t id = 0;
    auto* pn = static_cast<PiNode*>(DgraphAddNode(g.pi, &id));
    if (!pn) continue;
    pn->Comp = comp;
    pn->Members = comp->members;
    pn->SelfCycle = comp->self_cycle;
    pn->Single = comp->single;
    int32_t key = kNoKey;
    each_member(comp, [&](int32_t m) {
      if (m < 1 || m > d->max_nodes) return;
      LdgNode* ln = ldg_node(d, m);
      ln->Pi = pn;
      pi_of[(size_t)m] = id;
      if (ln->Flags & 2) {
        key = 0;
        return;
      }
      if (!ln->Child) {
        // The graph names a node the tree does not have.
        listing_printf("%s", TRT_(PiZero));
        ok = false;
        return;
      }
      key = std::min(key, m);
    });
    g.pi->nodes[id].sort_key = key;
  }
  if (ok) {
    for (int32_t j = 1; j <= g.pi->max_nodes; ++j) {
      if (g.pi->nodes[j].free) continue;
      each_member(pi_node(g.pi, j)->Comp, [&](int32_t m) {
        if (m < 1 || m > d->max_nodes) return;
        for (int32_t e = d->nodes[m].first_out; e; e = d->edges[e].next_out) {
          int32_t b = pi_of[(size_t)d->edges[e].dest];
          if (!b || b == j) continue;
          bool have = false;
          for (int32_t f = g.pi->nodes[j].first_out; f && !have; f = g.pi->edges[f].next_out)
            have = g.pi->edges[f].dest == b;
          int32_t id = 0;
          if (!have) DgraphAddEdge(g.pi, j, b, &id);
        }
      });
    }
  }
  if (tr) listing_printf(TRT_(PiExit), kFile);
  if (!ok) g.pi = nullptr;
  return g.pi;
}

void UpdateLST(LstNode* L) {
  bool tr = TrTraceOn();
  if (tr) {
    listing_printf(TRT_(ULEntered), kFile);
    listing_flush();
  }
  LstNode* P = LstParent(L);
  DIRECTED_GRAPH* d = L->Ldg;
  int32_t insert_at = LstChildPosition(P, L) + 1;
  // The tail: the last child, with the part before it of the same exit.
  std::vector<LstNode*> tail;
  LstNode* last = LstLastChild(L);
  if (last) {
    LstNode* before = nullptr;
    for (LstNode* c = LstFirst(L); c && c != last; c = LstNext(c)) before = c;
    if (before && !IsINode(before) && (before->b.SFlags & LST_IS_NOT_LAST)) tail.push_back(before);
    tail.push_back(last);
  }
  // The loop statement's S-nodes before L, in their order.
  std::vector<LstNode*> head;
  {
    std::vector<LstNode*> before;
    for (LstNode* c = LstFirst(P); c && c != L; c = LstNext(c)) before.push_back(c);
    for (size_t i = before.size(); i-- > 0;) {
      LstNode* s = before[i];
      if (IsINode(s)) break;
      if (!head.empty() && !(s->b.SFlags & LST_IS_NOT_LAST)) break;
      head.insert(head.begin(), s);
    }
  }
  LstNode* old_right = L->RightSib;
  // L's children before the split: the statements of no component of
  // their own (a label, a CONTINUE) stay in the first loop, where the HIL
  // split leaves them.
  std::vector<LstNode*> orig;
  for (LstNode* c = LstFirst(L); c; c = LstNext(c)) orig.push_back(c);
  int32_t next_id = L->Id * kSplitIdBase + 1;
  LstNode* prev_loop = nullptr;
  bool first = true;
  each_in_order([&](int32_t, DGRAPH_COMPONENT* comp) {
    if (PiTrivial(L, comp)) return;
    std::vector<int32_t> members;
    each_member(comp, [&](int32_t m) { members.push_back(m); });
    std::sort(members.begin(), members.end());
    LstNode* loop;
    if (first) {
      loop = L;
      L->Flags2 = LF2_SPLIT;
      L->Leftmost = nullptr;
      L->RightSib = nullptr;
      while (LstNode* c = LstFirst(L)) TreeRemoveChild(g.lst, &L->b.Links, &c->b.Links);
      first = false;
    } else {
      loop = copy_node(L);
      loop->Id = next_id++;
      loop->Leftmost = nullptr;
      loop->RightSib = nullptr;
      loop->Flags2 = LF2_SPLIT;
      // The copy keeps L's old control flow and dependence graphs: the
      // rebuild of its graph reads the edges its children had there.
      for (LstNode* h : head) {
        LstNode* c = copy_node(h);
        TreeInsertChild(g.lst, &P->b.Links, &c->b.Links, insert_at++);
      }
      TreeInsertChild(g.lst, &P->b.Links, &loop->b.Links, insert_at++);
      if (prev_loop) prev_loop->RightSib = loop;
    }
    prev_loop = loop;
    for (LstNode* t : tail) {
      LstNode* c = copy_node(t);
      TreeInsertChild(g.lst, &loop->b.Links, &c->b.Links, 0);
    }
    int32_t pos = 1;
    LstNode* prev_inner = nullptr;
    for (int32_t m : members) {
      LdgNode* ln = ldg_node(d, m);
      if (ln->Flags & 2) continue;
      LstNode* c = ln->Child;
      if (!c) continue;
      if (!IsINode(c) && is_next_iter_exit(c)) break;
      LstNode* from = LstParent(c);
      if (from) TreeRemoveChild(g.lst, &from->b.Links, &c->b.Links);
      TreeInsertChild(g.lst, &loop->b.Links, &c->b.Links, pos++);
      if (IsINode(c)) {
        if (!loop->Leftmost) loop->Leftmost = c;
        if (prev_inner) prev_inner->RightSib = c;
        prev_inner = c;
      }
    }
    if (prev_inner) prev_inner->RightSib = nullptr;
  });
  if (prev_loop) prev_loop->RightSib = old_right;
  if (!first) {
    std::vector<LstNode*> order;
    for (LstNode* c : orig) {
      bool in_tail = std::find(tail.begin(), tail.end(), c) != tail.end();
      if (LstParent(c) == L || (!LstParent(c) && !in_tail && !IsINode(c))) order.push_back(c);
    }
    for (LstNode* c = LstFirst(L); c; c = LstNext(c))
      if (std::find(orig.begin(), orig.end(), c) == orig.end()) order.push_back(c);
    while (LstNode* c = LstFirst(L)) TreeRemoveChild(g.lst, &L->b.Links, &c->b.Links);
    for (LstNode* c : order) TreeInsertChild(g.lst, &L->b.Links, &c->b.Links, 0);
  }
  if (tr) listing_printf(TRT_(ULExit), kFile);
}

namespace {

// The HIL statements of each non-trivial component in topological order:
// the body of each loop that distribution makes.
std::vector<std::vector<uint32_t>> statement_groups(LstNode* L) {
  std::vector<std::vector<uint32_t>> groups;
  DIRECTED_GRAPH* d = L->Ldg;
  each_in_order([&](int32_t, DGRAPH_COMPONENT* comp) {
    if (PiTrivial(L, comp)) return;
    std::vector<int32_t> members;
    each_member(comp, [&](int32_t m) { members.push_back(m); });
    std::sort(members.begin(), members.end());
    std::vector<uint32_t> stmts;
    for (int32_t m : members) {
      LdgNode* ln = ldg_node(d, m);
      LstNode* c = ln->Child;
      if ((ln->Flags & 2) || !c || IsINode(c)) continue;
      if (is_next_iter_exit(c)) break;
      if (stmts.empty() || stmts.back() != c->b.Stmt) stmts.push_back(c->b.Stmt);
    }
    groups.push_back(stmts);
  });
  return groups;
}

// The loops made from L take the statements the HIL rewrite made: the
// loop statement's S-nodes before each new loop and the exit at its end.
void adopt_new_statements(LstNode* L, const std::vector<TrSplitLoop>& made) {
  uint32_t old_loop = L->b.LoopStmt;
  LstNode* P = LstParent(L);
  size_t k = 0;
  for (LstNode* n = L->RightSib; n && n->Flags2 && k < made.size(); n = n->RightSib, ++k) {
    n->b.LoopStmt = made[k].loop;
    for (LstNode* c = LstFirst(n); c; c = LstNext(c)) {
      if (IsINode(c) || !is_next_iter_exit(c)) continue;
      c->b.Stmt = made[k].exit;
      if (!CurLst.ByStmt.count(made[k].exit)) CurLst.ByStmt[made[k].exit] = c;
    }
    // The S-nodes just before n are the copies of L's loop statement.
    std::vector<LstNode*> before;
    for (LstNode* c = LstFirst(P); c && c != n; c = LstNext(c)) before.push_back(c);
    for (size_t i = before.size(); i-- > 0;) {
      LstNode* c = before[i];
      if (IsINode(c) || c->b.Stmt != old_loop) break;
      c->b.Stmt = made[k].loop;
      CurLst.ByStmt[made[k].loop] = c;
    }
  }
}

// Whether a scalar that the loop defines is touched by two of the new
// loops: the split would leave the later loop only its last value.  (The
// loop's graph ties such statements together unless assume(nodeps) took
// the carried edges away.)
// A scalar-definition header that stands for the storage of an
// EQUIVALENCE group's arrays, with a use header (if any) that does too.
bool storage_only(LstNode* L, IOHeader* d) {
  if (!IOStorageHeader(d)) return false;
  LINKED_LIST* uses = L->b.Nest[IO_SCALAR_USES];
  for (LINKED_LIST_NODE* q = uses ? LnkListFirst(uses) : nullptr; q; q = LnkListNext(uses, q))
    if (reinterpret_cast<IOHeader*>(q)->Var == d->Var) return IOStorageHeader(reinterpret_cast<IOHeader*>(q));
  return true;
}

bool scalar_crosses_groups(LstNode* L, const std::vector<std::vector<uint32_t>>& groups) {
  std::unordered_map<uint32_t, size_t> group_of;
  for (size_t k = 0; k < groups.size(); ++k)
    for (uint32_t s : groups[k]) group_of[s] = k;
  // Statements nested in inner loops count for the group of the inner
  // loop's statement.
  auto group_of_stmt = [&](uint32_t s, size_t* out) {
    auto it = group_of.find(s);
    if (it != group_of.end()) {
      *out = it->second;
      return true;
    }
    auto sn = CurLst.ByStmt.find(s);
    if (sn == CurLst.ByStmt.end() || !sn->second->InnerChild) return false;
    LstNode* inner = sn->second->InnerChild;
    LstNode* ls = nullptr;
    for (LstNode* c = LstFirst(L); c && c != inner; c = LstNext(c)) ls = c;
    if (!ls) return false;
    it = group_of.find(ls->b.Stmt);
    if (it == group_of.end()) return false;
    *out = it->second;
    return true;
  };
  auto touch = [&](uint32_t var, std::unordered_set<size_t>& touched) {
    for (int k : {IO_SCALAR_DEFS, IO_SCALAR_USES}) {
      LINKED_LIST* l = L->b.Nest[k];
      for (LINKED_LIST_NODE* q = l ? LnkListFirst(l) : nullptr; q; q = LnkListNext(l, q)) {
        auto* hh = reinterpret_cast<IOHeader*>(q);
        if (hh->Var != var) continue;
        for (LINKED_LIST_NODE* r = LnkListFirst(hh->Refs); r; r = LnkListNext(hh->Refs, r)) {
          size_t gk = 0;
          if (group_of_stmt((uint32_t)reinterpret_cast<IOListRef*>(r)->Spare[0], &gk)) touched.insert(gk);
        }
      }
    }
  };
  LINKED_LIST* defs = L->b.Nest[IO_SCALAR_DEFS];
  for (LINKED_LIST_NODE* p = defs ? LnkListFirst(defs) : nullptr; p; p = LnkListNext(defs, p)) {
    // The storage of an EQUIVALENCE group's arrays is no scalar: the graph
    // paired its references as arrays.
    if (storage_only(L, reinterpret_cast<IOHeader*>(p))) continue;
    std::unordered_set<size_t> touched;
    touch(reinterpret_cast<IOHeader*>(p)->Var, touched);
    if (touched.size() > 1) return true;
  }
  // The index of an inner DO loop is defined by the loop's DO statement,
  // which no list of definitions names.  A statement outside every loop
  // over that index reads the value of the loop before it in the same
  // trip (or sets it): all of them must stay in one group.  Loops over the
  // index alone may go to several groups when the split keeps their
  // order, so that the last of them still gives it its value after the
  // loop.
  auto index_of = [](LstNode* n) -> uint32_t {
    HilStmt* h = n && n->b.LoopStmt ? hilStmt(n->b.LoopStmt) : nullptr;
    if (!h || h->STMT_KIND != STMT_KIND_LOOP) return 0;
    uint32_t index = reinterpret_cast<HilLoopStmt*>(h)->IndexVar;
    return index && hilText(index) ? hilTxOpnds(hilText(index))[0] : 0;
  };
  std::vector<std::pair<uint32_t, LstNode*>> loops;  // index, loop; in source order
  preorder_inodes(L, [&](LstNode* n) {
    if (n == L) return;
    if (uint32_t v = index_of(n)) loops.push_back({v, n});
  });
  auto inside_loop_over = [&](uint32_t stmt, uint32_t v) {
    auto sn = CurLst.ByStmt.find(stmt);
    if (sn == CurLst.ByStmt.end()) return false;
    for (LstNode* p = LstParent(sn->second); p && p != L; p = LstParent(p))
      if (IsINode(p) && index_of(p) == v) return true;
    return false;
  };
  std::unordered_set<uint32_t> done;
  for (auto& [v, first] : loops) {
    if (!done.insert(v).second) continue;
    std::unordered_set<size_t> all;
    std::vector<size_t> order;
    for (auto& [w, n] : loops) {
      size_t gk = 0;
      if (w != v || !group_of_stmt(n->b.LoopStmt, &gk)) continue;
      all.insert(gk);
      order.push_back(gk);
    }
    bool free_ref = false;
    for (int k : {IO_SCALAR_DEFS, IO_SCALAR_USES}) {
      LINKED_LIST* l = L->b.Nest[k];
      for (LINKED_LIST_NODE* q = l ? LnkListFirst(l) : nullptr; q; q = LnkListNext(l, q)) {
        auto* hh = reinterpret_cast<IOHeader*>(q);
        if (hh->Var != v) continue;
        for (LINKED_LIST_NODE* r = LnkListFirst(hh->Refs); r; r = LnkListNext(hh->Refs, r)) {
          uint32_t st = (uint32_t)reinterpret_cast<IOListRef*>(r)->Spare[0];
          if (inside_loop_over(st, v)) continue;
          free_ref = true;
          size_t gk = 0;
          if (group_of_stmt(st, &gk)) all.insert(gk);
          else all.insert(groups.size());
        }
      }
    }
    if (free_ref && all.size() > 1) return true;
    for (size_t i = 1; i < order.size(); ++i)
      if (order[i] < order[i - 1]) return true;
  }
  return false;
}

void free_nest_lists(LstNode* n) {
  for (int i = 0; i < 4; ++i) n->b.Nest[i] = nullptr;
}

void DistributeLoop(LstNode* L) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(DLEntered), kFile, (int)L->b.LoopStmt);
  for (int i = 0; i < 4; ++i) L->b.Nest[i] = LnkListCreate(g.lifetime);
  preorder_inodes(L, [&](LstNode* n) {
    for (int i = 0; i < 4; ++i)
      if (n->b.Own[i]) MergeIOList(n->b.Own[i], L->b.Nest[i]);
  });
  if (tr) {
    const trtext::Id heads[4] = {trtext::GlobalAD, trtext::GlobalAU, trtext::GlobalSD, trtext::GlobalSU};
    for (int i = 0; i < 4; ++i) {
      listing_printf(trtext::Text[heads[i]], kFile);
      DumpIOList(L->b.Nest[i]);
    }
  }
  bool ok = false, known = false, split = false;
  for (int round = 0;; ++round) {
    DDClearEntriesMarked();
    DDSetInductionMarking(round == 0);
    BuildLDG(g.lst, L, g.lifetime);
    tie_statement_parts(L);
    g.comps = DgraphStrongComponents(L->Ldg);
    if (tr) {
      listing_printf(TRT_(DistSCC), kFile);
      PrintSCC(g.comps);
    }
    ok = ComputePiGraph(L, g.comps, g.lifetime) != nullptr;
    if (ok) {
      if (tr) {
        listing_printf(TRT_(PiBlock), kFile);
        PrintPiGraph(g.pi);
        listing_printf(TRT_(TSort), kFile);
      }
      DgraphTopSort(g.pi, tr);
    }
    // Without the SSA services the IO lists hold no references, and a
    // reference the graph could not place leaves its dependences unknown:
    // such a loop is not split.
    known = DDSsa.RefKind && SsaTextRefs && !DDUnplacedRefs();
    bool crossing = false;
    if (ok && known && ShouldDistribute(L)) {
      // The program changes only where the split loops are plainly the
      // same program; any other loop stays whole.
      std::vector<std::vector<uint32_t>> groups = statement_groups(L);
      crossing = scalar_crosses_groups(L, groups);
      split = !crossing && !IOStorageUnlisted(L->b.Nest) && TrDistCanSplitHil(L->b.LoopStmt, groups);
      if (!split && tr) listing_printf(TRT_(NotDistributed), kFile, (unsigned)L->Id);
      if (split) {
        UpdateLST(L);
        adopt_new_statements(L, TrDistSplitHil(L->b.LoopStmt, groups));
      }
    }
    if (split || round > 0 || !crossing || !DDEntriesMarked()) break;
    // The graph left out the pairs of induction-variable uses, which only
    // a rewrite of those uses from the loop counters would make right; no
    // such rewrite follows distribution, so the split that needs one is
    // not made, and the loop's graph is built again with those pairs.
    clear_induction_marks(L);
    DDClearEntriesMarked();
    if (tr) listing_printf(TRT_(DistIvRetry), kFile, (unsigned)L->Id);
    g.pi = nullptr;
    g.comps = nullptr;
  }
  DDSetInductionMarking(true);
  if (split) {
    if (tr) {
      listing_printf(TRT_(DistLST), kFile);
      PrintLST(g.lst);
    }
    for (LstNode* n = L; n && n->Flags2; n = n->RightSib) {
      for (int i = 0; i < 4; ++i) n->b.Own[i] = nullptr;
      free_nest_lists(n);
      UpdateIOList(g.lst, &n->b);
    }
    UpdateParentLCFG(g.lst, L);
    if (tr) listing_printf(TRT_(DLExit), kFile);
  } else {
    if (ok && !known && tr) listing_printf(TRT_(NotDistributed), kFile, (unsigned)L->Id);
    free_nest_lists(L);
    L->Ldg = nullptr;
    if (DDEntriesMarked()) clear_induction_marks(L);
  }
  g.pi = nullptr;
  g.comps = nullptr;
}

}  // namespace

void trdist(TREE* lst, TREE_NODE* rootp) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(DistEntered), kFile);
  g = DistState{};
  g.lst = lst;
  g.lifetime = qrlCreateLifetime(8192, __FILE__, __LINE__);
  auto* root = reinterpret_cast<LstNode*>(rootp);
  // Post-order over the loops as they stand before any change.
  std::vector<LstNode*> order;
  std::vector<std::pair<LstNode*, LstNode*>> stack;
  stack.reserve(100);
  stack.push_back({root, LstFirst(root)});
  while (!stack.empty()) {
    auto& top = stack.back();
    LstNode* c = top.second;
    while (c && !IsINode(c)) c = LstNext(c);
    if (c) {
      top.second = LstNext(c);
      stack.push_back({c, LstFirst(c)});
      continue;
    }
    order.push_back(top.first);
    stack.pop_back();
  }
  for (LstNode* n : order) {
    if (n == root) continue;
    if (!n->Flags2 && !n->Flags && n->b.LoopStmt && OptionBool(KW_DISTRIB, HilStmtId(n->b.LoopStmt)))
      DistributeLoop(n);
    if (tr) listing_printf(TRT_(DistDone), kFile, (int)n->b.LoopStmt);
  }
  qrlfreeLifetime(g.lifetime, 0, __FILE__, __LINE__);
  g = DistState{};
}
