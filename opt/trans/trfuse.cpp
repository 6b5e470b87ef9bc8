// Loop fusion: level by level, runs of adjacent sibling nests are cut into
// sets of conformable nests (same depth, same bounds, same index
// variables, same transformation sequence); a graph of the dependences
// between the nests of a set, with its transitive closure, decides which
// nests may join a cluster, and each cluster becomes one nest.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/anvalnum.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/analyze/ssa.h"
#include "opt/dd/ddio.h"
#include "opt/optcore.h"
#include "opt/trans/trfuse.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trpoly.h"
#include "opt/trans/trscr.h"
#include "opt/trans/trscrep.h"
#include "opt/trans/trstep.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
#include "support/trace.h"

namespace {

constexpr const char* kFile = "fu_loopc";
enum { KW_FUSE = 3, KW_MODEL = 97 };

HilLoopStmt* loop_of_stmt(uint32_t s) {
  HilStmt* x = s ? hilStmt(s) : nullptr;
  return x && x->STMT_KIND == STMT_KIND_LOOP ? reinterpret_cast<HilLoopStmt*>(x) : nullptr;
}
HilLoopStmt* hil_loop(LstNode* n) { return loop_of_stmt(n ? n->b.LoopStmt : 0); }
LstNode* first_inode_child(TREE* lst, LstNode* n) {
  return reinterpret_cast<LstNode*>(LSTFirstINodeChild(lst, &n->b));
}
// The n loops of a nest, outermost first; false when the nest is shorter.
bool nest_loops(TREE* lst, LstNode* outer, int32_t n, std::vector<LstNode*>& out) {
  out.clear();
  for (LstNode* l = outer; l && (int32_t)out.size() < n; l = first_inode_child(lst, l)) out.push_back(l);
  return (int32_t)out.size() == n;
}
FusionNode* fnode(DIRECTED_GRAPH* g, int32_t k) {
  return reinterpret_cast<FusionNode*>(g->node_payloads + (int64_t)k * g->user_node_size);
}
template <class F>
void each_member(FusionSet* s, F f) {
  for (LINKED_LIST_NODE* p = LnkListFirst(s->members); p; p = LnkListNext(s->members, p))
    f(reinterpret_cast<FusionMember*>(p));
}
template <class F>
void each_set(LINKED_LIST* sets, F f) {
  for (LINKED_LIST_NODE* p = sets ? LnkListFirst(sets) : nullptr; p; p = LnkListNext(sets, p))
    f(reinterpret_cast<FusionSet*>(p));
}

uint32_t index_var(HilLoopStmt* l) {
  HilText* t = l && l->IndexVar ? hilText(l->IndexVar) : nullptr;
  return t && (t->OpCode == OP_L_VAL || t->OpCode == OP_R_VAL) ? hilTxOpnds(t)[0] : 0;
}

bool same_value(uint32_t a, uint32_t b) {
  uint32_t x = AnValueNumber(a), y = AnValueNumber(b);
  return x > 1 && y > 1 && x == y;
}

// The same first value, step and trip count: the final values agree, or
// the loops run over arrays that must conform.
bool same_bounds(uint32_t a, uint32_t b) {
  HilLoopStmt* x = loop_of_stmt(a);
  HilLoopStmt* y = loop_of_stmt(b);
  if (!x || !y || !same_value(x->InitialVal, y->InitialVal) || !same_value(x->StepVal, y->StepVal)) return false;
  return same_value(x->FinalVal, y->FinalVal) || AnLoopExtentsMeet(HilStmtId(a), HilStmtId(b));
}

// Whether every level of the two nests runs over the same values of the
// same index variable: the fused nest runs each level once.
bool same_iterations(TREE* lst, LstNode* a, LstNode* b, int32_t n) {
  std::vector<LstNode*> la, lb;
  if (!nest_loops(lst, a, n, la) || !nest_loops(lst, b, n, lb)) return false;
  for (int32_t k = 0; k < n; ++k) {
    HilLoopStmt* x = hil_loop(la[(size_t)k]);
    HilLoopStmt* y = hil_loop(lb[(size_t)k]);
    if (!x || !y || !same_bounds(la[(size_t)k]->b.LoopStmt, lb[(size_t)k]->b.LoopStmt) || !index_var(x) ||
        index_var(x) != index_var(y))
      return false;
  }
  return true;
}

FusionSet* new_set(LstNode* parent, const std::vector<LstNode*>& loops) {
  auto* s = static_cast<FusionSet*>(qrlcalloc(sizeof(FusionSet), LT_ASTI_T, __FILE__, __LINE__, "FusionSet"));
  s->members = LnkListCreate(LT_ASTI_T);
  s->parent = parent;
  for (LstNode* l : loops) {
    auto* m = reinterpret_cast<FusionMember*>(LnkListNewNode(s->members, sizeof(FusionMember)));
    LnkListAppend(s->members, &m->link);
    m->loop = l;
    m->cluster = 0;
    m->node = 0;
  }
  return s;
}

// The variables of a nest's reference lists by kind.
bool has_var(LINKED_LIST* l, uint32_t v) {
  for (LINKED_LIST_NODE* p = l ? LnkListFirst(l) : nullptr; p; p = LnkListNext(l, p))
    if (reinterpret_cast<IOHeader*>(p)->Var == v) return true;
  return false;
}

// A scalar set by one nest and touched by the other ties them: the later
// nest would see the scalar of the current trip in place of its final
// value, or the earlier one the value of the other nest's trip.  The
// nests' own index variables are the same in both and take the same
// values in the fused nest.  The EQUIVALENCE storage of arrays is listed
// with the scalars but is no scalar: the dependence tests of the nests
// pair its references.
IOHeader* header(LINKED_LIST* l, uint32_t v) {
  for (LINKED_LIST_NODE* p = l ? LnkListFirst(l) : nullptr; p; p = LnkListNext(l, p))
    if (reinterpret_cast<IOHeader*>(p)->Var == v) return reinterpret_cast<IOHeader*>(p);
  return nullptr;
}

// A reference to an array of an EQUIVALENCE group that the lists do not
// show under the group (the Analyzer gave it no aliases): the pairs over
// the group would miss it.
bool storage_unlisted(LstNode* a) {
  for (int k : {IO_ARRAY_DEFS, IO_ARRAY_USES}) {
    LINKED_LIST* l = a->b.Nest[k];
    for (LINKED_LIST_NODE* p = l ? LnkListFirst(l) : nullptr; p; p = LnkListNext(l, p)) {
      auto* h = reinterpret_cast<IOHeader*>(p);
      HilVariable* v = hilDict(h->Var) && hilDict(h->Var)->DictKind == DICT_KIND_VARIABLE ? hilVar(h->Var) : nullptr;
      HilDict* o = v && v->Owner ? hilDict(v->Owner) : nullptr;
      if (!o || o->DictType != DT_EQUIVALENCE) continue;
      for (LINKED_LIST_NODE* r = LnkListFirst(h->Refs); r; r = LnkListNext(h->Refs, r))
        if (!DDSsa.RefKind || !(DDSsa.RefKind(reinterpret_cast<IOListRef*>(r)->Ref) & DDR_HAS_ALIAS)) return true;
    }
  }
  return false;
}

bool scalar_links(LstNode* a, LstNode* b, const std::unordered_set<uint32_t>& indexes) {
  LINKED_LIST** x = a->b.Nest;
  LINKED_LIST** y = b->b.Nest;
  if (storage_unlisted(a) || storage_unlisted(b)) return true;
  for (int pass = 0; pass < 2; ++pass) {
    LINKED_LIST* defs = x[IO_SCALAR_DEFS];
    for (LINKED_LIST_NODE* p = defs ? LnkListFirst(defs) : nullptr; p; p = LnkListNext(defs, p)) {
      uint32_t v = reinterpret_cast<IOHeader*>(p)->Var;
      if (indexes.count(v)) continue;
      IOHeader* d = header(y[IO_SCALAR_DEFS], v);
      IOHeader* u = header(y[IO_SCALAR_USES], v);
      if (IOStorageHeader(reinterpret_cast<IOHeader*>(p)) && (!d || IOStorageHeader(d)) &&
          (!u || IOStorageHeader(u)))
        continue;
      if (d || u) return true;
    }
    std::swap(x, y);
  }
  return false;
}

// Whether distribution made both loops from one loop: the first loop of
// a split keeps its id and the k-th further one gets id * kSplitIdBase + k.
bool split_from_same_loop(const LstNode* a, const LstNode* b) {
  if (!(a->Flags2 & LF2_SPLIT) || !(b->Flags2 & LF2_SPLIT)) return false;
  const uint32_t k = kSplitIdBase;
  uint32_t x = a->Id, y = b->Id;
  return x == y || y / k == x || x / k == y || (x >= k && y >= k && x / k == y / k);
}

// Whether the innermost bodies of two nests over the same loops reference
// one element of an array in the same iteration (the same variable with
// the same subscripts).
bool share_elements(LstNode* a, LstNode* b) {
  auto table = [](const IOListRef* r) {
    uint32_t t = TrRefText(r);
    SA_TABLE* s = t ? GetArrayCoeffs(t) : nullptr;
    return s && !(s->TableFlags & SAT_SECTION) ? s : nullptr;
  };
  for (int i : {IO_ARRAY_DEFS, IO_ARRAY_USES})
    for (LINKED_LIST_NODE* p = a->b.Own[i] ? LnkListFirst(a->b.Own[i]) : nullptr; p; p = LnkListNext(a->b.Own[i], p)) {
      auto* ha = reinterpret_cast<IOHeader*>(p);
      for (int j : {IO_ARRAY_DEFS, IO_ARRAY_USES}) {
        IOHeader* hb = header(b->b.Own[j], ha->Var);
        if (!hb) continue;
        for (LINKED_LIST_NODE* x = LnkListFirst(ha->Refs); x; x = LnkListNext(ha->Refs, x))
          for (LINKED_LIST_NODE* y = LnkListFirst(hb->Refs); y; y = LnkListNext(hb->Refs, y)) {
            SA_TABLE* ta = table(reinterpret_cast<IOListRef*>(x));
            SA_TABLE* tb = table(reinterpret_cast<IOListRef*>(y));
            if (ta && tb && SameSubscripts(ta, tb, 0)) return true;
          }
      }
    }
  return false;
}

int32_t list_count(LINKED_LIST* l) { return l ? LnkListCount(l) : 0; }

SHELF* scalar_table(LstNode* n) {
  TrNestInfo* i = TrNestIfAny(n);
  return i ? i->ScalarRepTable : nullptr;
}

// Whether a variable that one nest keeps in a scalar across its loops is
// an array the other nest reads or writes: in the fused body the two would
// see different copies of the element.
bool entries_meet_arrays(LstNode* kept, LstNode* other) {
  SHELF* t = scalar_table(kept);
  if (!t || !DDSsa.GetVar) return false;
  for (int32_t e = 1; e < ShelfCount(t); ++e) {
    SHELF* refs = static_cast<ScalarRepEntry*>(ShelfGet(t, e))->Refs;
    for (int32_t k = 0; refs && k < ShelfCount(refs); ++k) {
      uint32_t v = DDSsa.GetVar(static_cast<ScrRef*>(ShelfGet(refs, k))->Ssa);
      if (v && (has_var(other->b.Nest[IO_ARRAY_DEFS], v) || has_var(other->b.Nest[IO_ARRAY_USES], v))) return true;
    }
  }
  return false;
}

// The entries of a nest's table appended to the merged table of the fused
// body; the nest keeps its own table, which the merge of the loop
// structures takes over only once the nests are fused.
void add_entries(SHELF* merged, SHELF* t) {
  for (int32_t e = 1; t && e < ShelfCount(t); ++e)
    *static_cast<ScalarRepEntry*>(ShelfAppend(merged)) = *static_cast<ScalarRepEntry*>(ShelfGet(t, e));
}

// The registers that the fused innermost body needs, from the register
// cost model at the point where no loop is unrolled (under `model` 2 the
// innermost loop taken as unrolled twice): the array references and the
// entries of the merged table, then the scalars.
bool FusionExceedsRegisters(LINKED_LIST* arrays, LINKED_LIST* scalars, SHELF* table, LstNode* outer, int32_t n,
                            int32_t model) {
  n = std::clamp(n, 1, kMaxUnrollLoops);
  std::vector<double> x((size_t)n, 1.0);
  uint32_t S = 0;
  if (model == 2) {
    x[(size_t)n - 1] = 2.0;
    S |= 1u << (n - 1);
  }
  TREE *a_ir = nullptr, *a_fr = nullptr, *ls = nullptr, *s_ir = nullptr, *s_fr = nullptr;
  RegCostArrayRefs(n, S, arrays, outer, table, &a_ir, &a_fr, &ls);
  RegCostScalars(n, S, n, table, scalars, outer, &s_ir, &s_fr);
  double r1 = PolynomialEvaluate(n, a_ir, x.data()), r2 = PolynomialEvaluate(n, a_fr, x.data());
  double r3 = PolynomialEvaluate(n, s_ir, x.data()), r4 = PolynomialEvaluate(n, s_fr, x.data());
  return 2 * r1 + r3 + r2 > (double)Machine.num_fixed_regs || r2 + r4 > (double)Machine.num_float_regs;
}

struct FuseState {
  TREE* lst = nullptr;
  bool tr = false;
  int32_t cluster_counter = 0;
  // The header statements of the loops, for the length of the pass: a
  // loop's own header block's first statement, and those of the loops
  // fused into it.
  std::unordered_map<const LstNode*, std::vector<uint32_t>> headers;
};
FuseState g;

}  // namespace

std::vector<uint32_t>& TrFuseHeaderStmts(LstNode* loop) {
  auto [it, fresh] = g.headers.try_emplace(loop);
  if (fresh && loop->HdrStmt) it->second.push_back(loop->HdrStmt);
  return it->second;
}

bool LoopsConformable(TREE* lst, LstNode* a, LstNode* b) {
  for (LstNode* x : {a, b})
    if ((x->Shape & SH_H) || (x->Flags & (LF_IO | LF_CALL))) return false;
  if (a->NstSz != b->NstSz || a->NstSz < 1) return false;
  TrNestInfo* ia = TrNestIfAny(a);
  TrNestInfo* ib = TrNestIfAny(b);
  // Nests whose locality groups differ would need different tilings.
  int32_t ga = ia ? ia->LocalityGroupSize : 0, gb = ib ? ib->LocalityGroupSize : 0;
  if (ga > 0 && gb > 0 && ga != gb) return false;
  if (!TransformationsEqual(ia ? ia->CurTransform : nullptr, ib ? ib->CurTransform : nullptr)) return false;
  LstNode* x = a;
  LstNode* y = b;
  for (int32_t lvl = 0; lvl < a->NstSz; ++lvl) {
    if (!x || !y) return false;
    if (x->b.LoopStmt != y->b.LoopStmt) {
      // Fusion switched off at either loop (on the command line, or by a
      // directive in force at its loop statement) keeps the nests apart;
      // the pass runs whenever the switch is on anywhere in the unit.
      if (!OptionBool(KW_FUSE, HilStmtId(x->b.LoopStmt)) || !OptionBool(KW_FUSE, HilStmtId(y->b.LoopStmt)))
        return false;
      if (!(x->Shape & SH_D) || !(y->Shape & SH_D) || (x->Shape & SH_H) || (y->Shape & SH_H)) return false;
      HilLoopStmt* lx = hil_loop(x);
      HilLoopStmt* ly = hil_loop(y);
      if (!lx || !ly) {
        TR_INTERNAL("Expected loop statement type ???");
        return false;
      }
      if (!same_bounds(x->b.LoopStmt, y->b.LoopStmt)) return false;
      uint32_t vx = index_var(lx);
      if (!vx || vx != index_var(ly)) return false;
    }
    x = first_inode_child(lst, x);
    y = first_inode_child(lst, y);
  }
  return true;
}

LINKED_LIST* findFusionSetsAndFuse(TREE* lst, LstNode* node) {
  LINKED_LIST* sets = LnkListCreate(LT_ASTI_T);
  LstNode* start = first_inode_child(lst, node);
  if (!start) return sets;
  while (start) {
    if (!IsINode(start)) {
      TR_INTERNAL("findFusionSetsAndFuse: nextStartNode not an I-node!");
      break;
    }
    std::vector<LstNode*> run{start};
    LstNode* prev = start;
    LstNode* c = LstNext(start);
    for (; c; c = LstNext(c)) {
      if (IsINode(c)) {
        if (FuseBarrierBetween(HilStmtId(LSTLoopStmt(lst, prev)), HilStmtId(LSTLoopStmt(lst, c)))) break;
        run.push_back(c);
        prev = c;
      } else if (!(c->b.SFlags & LST_IS_LOOP)) {
        break;
      }
    }
    if (run.size() >= 2) {
      std::vector<LstNode*> cur;
      auto flush = [&] {
        if (cur.size() >= 2) LnkListAppend(sets, &new_set(node, cur)->link);
        cur.clear();
      };
      for (LstNode* l : run) {
        if (!cur.empty() && !LoopsConformable(lst, cur[0], l)) flush();
        cur.push_back(l);
      }
      flush();
    }
    // On from the first I-node at or after the node that ended the run.
    while (c && !IsINode(c)) c = LstNext(c);
    start = c;
  }
  buildDataDepGraph(lst, sets);
  findMaximalClusters(lst, sets, 0);
  modifyLST(sets, lst);
  return sets;
}

void buildDataDepGraph(TREE* lst, LINKED_LIST* sets) {
  int32_t lt = qrlCreateLifetime(4096, __FILE__, __LINE__);
  each_set(sets, [&](FusionSet* s) {
    int32_t n = list_count(s->members);
    if (!n) {
      TR_INTERNAL("buildDataDepGraph: Unexpected empty!");
      return;
    }
    s->graph = DgraphCreate(0, 100, 300, sizeof(FusionNode), 0, LT_ASTI_T);
    std::vector<FusionMember*> m;
    each_member(s, [&](FusionMember* x) {
      int32_t id = 0;
      auto* p = static_cast<FusionNode*>(DgraphAddNode(s->graph, &id));
      p->member = x;
      x->node = id;
      m.push_back(x);
    });
    TransClosure* tc = NewTransClosure(n, lt);
    std::vector<LstNode*> a1, a2;
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = i + 1; j <= n; ++j) {
        if (Reaches(i, j, tc)) continue;
        LstNode* li = m[(size_t)i - 1]->loop;
        LstNode* lj = m[(size_t)j - 1]->loop;
        int32_t len = li->NstSz;
        if (!nest_loops(lst, li, len, a1) || !nest_loops(lst, lj, len, a2)) continue;
        std::vector<LST_NODE*> b1, b2;
        for (LstNode* x : a1) b1.push_back(&x->b);
        for (LstNode* x : a2) b2.push_back(&x->b);
        if (FindFusionPreventingDep(lst, len, b1.data(), b2.data())) {
          int32_t e = 0;
          DgraphAddEdge(s->graph, m[(size_t)i - 1]->node, m[(size_t)j - 1]->node, &e);
          compute_trans_closure(i, j, tc);
        }
      }
    if (g.tr) {
      listing_printf("buildDataDepGraph() conformability set =\n");
      each_member(s, [&](FusionMember* x) { listing_printf("    I.%-4d\n", (int)x->loop->Id); });
      listing_printf("Fusion Dependence Graph node mapping:\n");
      for (int32_t k = 1; k <= s->graph->max_nodes; ++k) {
        if (s->graph->nodes[k].free) continue;
        FusionNode* p = fnode(s->graph, k);
        if (p->stmt || !p->member) listing_printf("/* %d */  S.????\n", (int)k);
        else listing_printf("/* %d */  I.%-4d\n", (int)k, (int)p->member->loop->Id);
      }
      listing_printf("Fusion Dependence Graph edge lists:\n");
      DgraphDump(s->graph);
    }
  });
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
}

namespace {

// Longest path lengths from b to every node and from every node to b, in
// the graph's topological order: -1 for a node not connected, 0 for b.
void path_lengths(DIRECTED_GRAPH* gr, int32_t b) {
  DgraphTopSort(gr, false);
  std::vector<int32_t> order;
  for (int32_t k = gr->first_in_order; k; k = gr->nodes[k].next_in_order) order.push_back(k);
  for (int32_t k : order) fnode(gr, k)->from_b = fnode(gr, k)->to_b = -1;
  fnode(gr, b)->from_b = fnode(gr, b)->to_b = 0;
  for (int32_t k : order)
    for (int32_t e = gr->nodes[k].first_in; e; e = gr->edges[e].next_in) {
      int32_t f = fnode(gr, gr->edges[e].source)->from_b;
      if (f >= 0) fnode(gr, k)->from_b = std::max(fnode(gr, k)->from_b, f + 1);
    }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    for (int32_t e = gr->nodes[*it].first_out; e; e = gr->edges[e].next_out) {
      int32_t t = fnode(gr, gr->edges[e].dest)->to_b;
      if (t >= 0) fnode(gr, *it)->to_b = std::max(fnode(gr, *it)->to_b, t + 1);
    }
}

bool has_edge(DIRECTED_GRAPH* gr, int32_t from, int32_t to) {
  for (int32_t e = gr->nodes[from].first_out; e; e = gr->edges[e].next_out)
    if (gr->edges[e].dest == to) return true;
  return false;
}

// c's node joins b's: its edges move to b unless they would join b to
// itself or b has them already.
void merge_node(DIRECTED_GRAPH* gr, int32_t b, int32_t c) {
  std::vector<std::pair<int32_t, int32_t>> add;
  for (int32_t e = gr->nodes[c].first_in; e; e = gr->edges[e].next_in) add.push_back({gr->edges[e].source, b});
  for (int32_t e = gr->nodes[c].first_out; e; e = gr->edges[e].next_out) add.push_back({b, gr->edges[e].dest});
  DgraphDeleteNode(gr, c);
  for (auto [x, y] : add) {
    if (x == y || x == c || y == c || has_edge(gr, x, y)) continue;
    int32_t e = 0;
    DgraphAddEdge(gr, x, y, &e);
  }
  DgraphTopSort(gr, false);
}

bool CanFuse(TREE* lst, FusionSet* set, FusionMember* b, FusionMember* c) {
  std::vector<FusionMember*> cluster;
  FusionMember* last = nullptr;
  int32_t pos = 0, last_pos = 0, c_pos = 0;
  each_member(set, [&](FusionMember* m) {
    ++pos;
    if (m->cluster == b->cluster) {
      cluster.push_back(m);
      last = m;
      last_pos = pos;
    }
    if (m == c) c_pos = pos;
  });
  // 1. Calls and I/O.
  if (c->loop->Flags & LF_CALL) return false;
  int32_t io = (c->loop->Flags & LF_IO) ? 1 : 0;
  for (FusionMember* r : cluster) {
    if (r->loop->Flags & LF_CALL) return false;
    if (r->loop->Flags & LF_IO) ++io;
  }
  if (io > 1) return false;
  // The fused nest is written where the cluster's first nest stands, so c
  // must follow the cluster's last nest with nothing in between.
  // Levels where fusion is off are not compared for conformability, but
  // loops over different iterations never run as one.
  if (c_pos != last_pos + 1 || !TrFuseCanMergeHil(last->loop, c->loop, c->loop->NstSz) ||
      !same_iterations(lst, b->loop, c->loop, c->loop->NstSz))
    return false;
  // Without the reference services the lists are empty and prove nothing.
  if (!DDSsa.RefKind || !SsaTextRefs) return false;
  int32_t n = c->loop->NstSz;
  std::vector<LstNode*> lc, lr;
  if (!nest_loops(lst, c->loop, n, lc)) return false;
  std::unordered_set<uint32_t> indexes;
  for (LstNode* l : lc) indexes.insert(index_var(hil_loop(l)));
  // 2. An element one nest keeps in a scalar is not touched by the other.
  if (!c->loop->b.Nest[IO_ARRAY_DEFS]) BuildNestIOLists(lst, &c->loop->b);
  for (FusionMember* r : cluster) {
    if (!r->loop->b.Nest[IO_ARRAY_DEFS]) BuildNestIOLists(lst, &r->loop->b);
    if (entries_meet_arrays(r->loop, c->loop) || entries_meet_arrays(c->loop, r->loop)) return false;
  }
  // 3. The reference lists and the replacement table of the fused
  // innermost body, c's first.
  LstNode* ci = lc.back();
  LINKED_LIST* arrays = LnkListCreate(LT_ASTI_T);
  LINKED_LIST* scalars = LnkListCreate(LT_ASTI_T);
  auto add_lists = [&](LstNode* in) {
    for (int i : {IO_ARRAY_DEFS, IO_ARRAY_USES}) MergeIOList(in->b.Own[i], arrays);
    for (int i : {IO_SCALAR_DEFS, IO_SCALAR_USES}) MergeIOList(in->b.Own[i], scalars);
  };
  add_lists(ci);
  SHELF* table = NewScalarRepTable();
  add_entries(table, scalar_table(c->loop));
  bool ok = true;
  for (FusionMember* r : cluster) {
    if (scalar_links(r->loop, c->loop, indexes) || !nest_loops(lst, r->loop, n, lr)) {
      ok = false;
      break;
    }
    // 4. The dependences between the nests stay legal under r's sequence.
    TrNestInfo* ri = TrNestIfAny(r->loop);
    Transformation* t = ri ? ri->CurTransform : nullptr;
    const std::vector<uint32_t>& hr = TrFuseHeaderStmts(r->loop);
    const std::vector<uint32_t>& hc = TrFuseHeaderStmts(c->loop);
    bool same_header = n == 1 && !t && hr.size() == 1 && hc.size() == 1 && hr[0] == hc[0];
    if (!same_header) {
      std::vector<LST_NODE*> b1, b2;
      for (LstNode* x : lr) b1.push_back(&x->b);
      for (LstNode* x : lc) b2.push_back(&x->b);
      DepVectorElem* dv = ComputeFusionDepVectors(lst, n, b1.data(), b2.data());
      if (!DepVectorsStayLegal(n, dv, t, 1)) {
        ok = false;
        break;
      }
      // The fused nest must still tile the way r's locality group does.
      int32_t group = ri ? ri->LocalityGroupSize : 0;
      // The vectors are those of the nests before r's sequence, which the
      // band test applies: only after it are they all non-negative.
      if (group > 0) {
        Transformation* id = t ? CopyTransformation(t, 1) : NewIdentityTransformation(n);
        Transformation* last = t ? LastStep(t) : nullptr;
        int32_t m = last ? last->NewNumLoops : n;
        int32_t band = FindLargestFullyPermutableLoopNest(n, dv, m - group, m - 1, 0, 0, &id);
        FreeTransformation(id);
        if (band < group) {
          ok = false;
          break;
        }
      }
    }
    add_lists(lr.back());
    add_entries(table, scalar_table(r->loop));
  }
  // 5. The registers.  Nests that distribution split off one loop are a
  // case of their own.  Those that reference the same elements join again
  // without this check: the joined body holds no more than that loop's own
  // body, which needed the registers it needs as written, and it touches
  // the shared elements once in place of once per nest.  Those that share
  // no element stay apart: the join would reuse nothing, and each alone is
  // a plain fill or copy that the code generator can do as one block.
  bool pieces = true, shared = false;
  for (FusionMember* r : cluster) {
    if (!split_from_same_loop(r->loop, c->loop)) pieces = false;
    if (pieces && !shared && nest_loops(lst, r->loop, n, lr)) shared = share_elements(lr.back(), lc.back());
  }
  if (pieces) ok = ok && shared;
  if (ok && !pieces) {
    TrNestInfo* cinfo = TrNestIfAny(c->loop);
    Transformation* lastStep = cinfo && cinfo->CurTransform ? LastStep(cinfo->CurTransform) : nullptr;
    int32_t loops = lastStep ? lastStep->NewNumLoops : n;
    ok = !FusionExceedsRegisters(arrays, scalars, table, c->loop, loops,
                                 OptionInt(KW_MODEL, HilStmtId(c->loop->b.LoopStmt)));
  }
  ShelfFree(table);
  return ok;
}

}  // namespace

void findMaximalClusters(TREE* lst, LINKED_LIST* sets, int) {
  each_set(sets, [&](FusionSet* s) {
    if (g.tr) {
      listing_printf("findMaximalClusters() --- examining conformability set =\n{");
      each_member(s, [&](FusionMember* m) { listing_printf(" I.%-4d", (int)m->loop->Id); });
      listing_printf("}\n");
    }
    if (!s->graph) return;
    for (;;) {
      FusionMember* b = nullptr;
      each_member(s, [&](FusionMember* m) {
        if (!b && !m->cluster) b = m;
      });
      if (!b) break;
      b->cluster = ++g.cluster_counter;
      path_lengths(s->graph, b->node);
      each_member(s, [&](FusionMember* c) {
        if (c == b || c->cluster) return;
        FusionNode* p = fnode(s->graph, c->node);
        if (p->from_b > 1 || p->to_b > 1) return;
        if (!CanFuse(lst, s, b, c)) return;
        merge_node(s->graph, b->node, c->node);
        c->cluster = b->cluster;
        c->node = b->node;
        path_lengths(s->graph, b->node);
      });
    }
  });
}

void FuseLevel(TREE* lst, LstNode* node) {
  findFusionSetsAndFuse(lst, node);
  for (LstNode* h = LSTFirstNestHead(lst, node); h; h = LSTNextINodeSibling(lst, h)) {
    LstNode* inner = h;
    for (int32_t k = 1; k < h->NstSz && inner; ++k) inner = first_inode_child(lst, inner);
    if (inner) FuseLevel(lst, inner);
  }
}

namespace {

void relink(LstNode* n) {
  LstNode* prev = nullptr;
  n->Leftmost = nullptr;
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) {
    if (!IsINode(c)) continue;
    if (prev) prev->RightSib = c;
    else n->Leftmost = c;
    prev = c;
    relink(c);
  }
  if (prev) prev->RightSib = nullptr;
}

}  // namespace

void trfuse(TREE* lst, TREE_NODE* rootp) {
  auto* root = reinterpret_cast<LstNode*>(rootp);
  g = FuseState{};
  g.lst = lst;
  g.tr = TrTraceOn();
  if (g.tr) {
    listing_printf("\n < %s > trfuse() entered. \n", kFile);
    listing_printf("\n LST and LCFG before loop fusion\n");
    PrintLST(lst);
    PrintAllLCFG(lst);
  }
  FuseLevel(lst, root);
  relink(root);
  if (g.tr) {
    listing_printf("\n LST and LCFG after loop fusion\n");
    PrintLST(lst);
    PrintAllLCFG(lst);
    listing_printf("\n>>> < %s > trfuse() exit.\n", kFile);
  }
  g = FuseState{};
}
