// Scalar replacement: which array elements of a perfect nest can live in
// scalars across the trips of its innermost loops, which real divisions by
// a divisor that does not change there can become a multiplication by a
// reciprocal, and an order of the innermost loops that makes more
// references invariant.  The tables go on the nest's outermost loop; the
// unrolling phase of transcription carries them out.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/dd/ddbox.h"
#include "opt/dd/ddio.h"
#include "opt/dd/ddvec.h"
#include "opt/optcore.h"
#include "opt/trans/trdepv.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trscrep.h"
#include "opt/trans/trstep.h"
#include "support/bitvec.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
#include "support/trace.h"

namespace {

constexpr int32_t KW_SCALARREPLACE = 11, KW_PARALLEL = 51, KW_STRICTEVAL = 61, KW_OPTLEVEL = 114;

bool in_set(uint32_t set, int32_t k) { return k >= 0 && k < 32 && (set & (1u << k)); }
bool unit_bool(int32_t kw) { return OptionBool(kw, HilStmtId(0)) != 0; }
int32_t result_type(uint32_t text) {
  HilText* t = text ? hilText(text) : nullptr;
  return t ? t->TxResultType : 0;
}

// The subscript table of a reference as the nest's loops see it: none for
// a table an array section made over loops of its own.
SA_TABLE* nest_table(uint32_t text) {
  SA_TABLE* t = text ? GetArrayCoeffs(text) : nullptr;
  return t && !(t->TableFlags & SAT_SECTION) ? t : nullptr;
}

uint32_t ref_var(const IOListRef* r) { return DDSsa.GetVar ? DDSsa.GetVar(r->Ref) : 0; }

LINKED_LIST* merged_array_refs(LstNode* inner, const char* title) {
  LINKED_LIST* merged = LnkListCreate(LT_ASTI_T);
  for (int i : {IO_ARRAY_DEFS, IO_ARRAY_USES}) MergeIOList(inner->b.Nest[i] ? inner->b.Nest[i] : inner->b.Own[i], merged);
  if (TrTraceOn()) {
    listing_printf(">>>> START OF %s\n", title);
    DumpIOListRoots(merged);
    listing_printf(">>>> END OF %s\n", title);
  }
  return merged;
}

// Texts that stand for more than one reference of the list: a text tree
// that two statements share cannot be rewritten for one of them alone.
std::vector<uint32_t> shared_texts(LINKED_LIST* merged) {
  std::vector<uint32_t> all, shared;
  for (LINKED_LIST_NODE* hp = LnkListFirst(merged); hp; hp = LnkListNext(merged, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q))
      all.push_back(TrRefText(reinterpret_cast<IOListRef*>(q)));
  }
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < all.size(); ++i)
    if (all[i] && all[i] == all[i - 1] && (shared.empty() || shared.back() != all[i])) shared.push_back(all[i]);
  return shared;
}

// The storage of an allocatable array without the TARGET attribute, which
// its own pointer alone reaches.
bool own_allocation(const HilVariable* v) {
  const HilVariable* p = v && v->CLASS == CLASS_SHADOW && v->ShadowVar ? hilVar(v->ShadowVar) : nullptr;
  return p && p->h.DictType == DT_POINTER && (p->Flags & HV_IsAllocatable) && !((p->Flags | v->Flags) & HV_IsTarget);
}

// Whether nothing in the loop can give an allocatable array other
// storage: no ALLOCATE, DEALLOCATE, pointer assignment, NULLIFY or call,
// and no statement of a kind whose texts are not known.
bool keeps_allocations(uint32_t loop) {
  bool ok = true;
  std::vector<uint32_t> kids;
  auto text_ok = [&](uint32_t t) {
    std::vector<uint32_t> work{t};
    while (!work.empty() && ok) {
      uint32_t x = work.back();
      work.pop_back();
      HilText* tx = x ? hilText(x) : nullptr;
      if (!tx) continue;
      switch (tx->OpCode) {
        case OP_ALLOCATE: case OP_DEALLOCATE: case OP_PTR_ASSIGN: case OP_NULLIFY: case OP_CALL: ok = false; break;
        default: break;
      }
      AnTextChildren(x, kids);
      work.insert(work.end(), kids.begin(), kids.end());
    }
  };
  auto walk = [&](auto&& self, uint32_t head, int depth) -> void {
    for (uint32_t s = head, guard = 0; s && ok && guard < 10000000; s = hilStmt(s)->StNext, ++guard) {
      HilStmt* x = hilStmt(s);
      if (depth > 64 || !AnStmtTexts(s, true, text_ok)) ok = false;
      if (!ok) return;
      if (x->STMT_KIND == STMT_KIND_LOOP) {
        auto* l = reinterpret_cast<HilLoopStmt*>(x);
        for (uint32_t h : {l->BeforeStmts, l->BodyStmts, l->AfterStmts}) self(self, h, depth + 1);
      } else if (x->STMT_KIND == STMT_KIND_FLOW && (reinterpret_cast<HilFlowStmt*>(x)->Flags & HF_IS_STRUCTURED)) {
        auto* f = reinterpret_cast<HilFlowStmt*>(x);
        for (uint16_t c = 0; c < f->NbrOfCases; ++c) self(self, hilFlowCases(f)[c].TargetStmt, depth + 1);
        if (f->DefaultStmt) self(self, f->DefaultStmt, depth + 1);
      }
    }
  };
  HilStmt* l = loop ? hilStmt(loop) : nullptr;
  if (!l || l->STMT_KIND != STMT_KIND_LOOP) return false;
  AnStmtTexts(loop, true, text_ok);
  walk(walk, reinterpret_cast<HilLoopStmt*>(l)->BodyStmts, 0);
  return ok;
}

// Whether the element a reference names stays the same element throughout
// a trip of the innermost loop: its subscripts read, besides the index
// variables of the loops around it, only what the innermost loop leaves
// as it is.  Transcription loads and stores the element through a copy
// of the reference's text, at the start or end of the body or around
// the loops; a subscript variable that the body redefines (an index
// stepped by hand, a subscript computed in the body) would make the copy
// name another element there, and in an unrolled body, where every copy
// redefines it again, another copy's element.
bool subscripts_stay(uint32_t text, const LstNode* inner) {
  if (!inner->Inode) return false;
  std::vector<uint32_t> indexes;
  for (const LstNode* l = inner; l && IsINode(l); l = LstParent(const_cast<LstNode*>(l))) {
    HilStmt* st = l->b.LoopStmt ? hilStmt(l->b.LoopStmt) : nullptr;
    if (st && st->STMT_KIND == STMT_KIND_LOOP)
      if (uint32_t iv = reinterpret_cast<HilLoopStmt*>(st)->IndexVar; iv && hilText(iv))
        indexes.push_back(hilTxOpnds(hilText(iv))[0]);
  }
  std::vector<uint32_t> work, kids;
  AnTextChildren(text, work);
  while (!work.empty()) {
    uint32_t t = work.back();
    work.pop_back();
    HilText* x = t ? hilText(t) : nullptr;
    if (!x) continue;
    if (x->OpCode == OP_R_VAL && std::find(indexes.begin(), indexes.end(), hilTxOpnds(x)[0]) != indexes.end()) continue;
    if (x->OpCode == OP_R_VAL || x->OpCode == OP_L_VAL || x->OpCode == OP_R_SUBSCRIPT || x->OpCode == OP_L_SUBSCRIPT ||
        x->OpCode == OP_R_INDIRECT || x->OpCode == OP_L_INDIRECT) {
      if (!IVAIsInvariant(t, &inner->Inode->Links)) return false;
      continue;
    }
    AnTextChildren(t, kids);
    work.insert(work.end(), kids.begin(), kids.end());
  }
  return true;
}

// A reference may live in a scalar only when it holds no pointer and is
// not reached through one, its subscript table was made over every loop
// around it (a table made where fewer loops enclose the text reads the
// nest's indexes as invariant symbols), has no unknown part, its text
// is its own, and its subscripts name one element throughout a trip.
bool is_candidate(const IOListRef* r, const LstNode* inner, const std::vector<uint32_t>& shared, bool keeps) {
  uint32_t text = TrRefText(r);
  if (!text || result_type(text) == DT_FORTRAN_CHARACTER) return false;
  // An element that holds a pointer keeps its target's shadow through the
  // array; a scalar copy of it would have none to check the target by.
  if (result_type(text) == DT_POINTER) return false;
  // Nor does an element of a pointer's target: the loop may point the
  // pointer elsewhere before it reads the element.  An allocatable array
  // moves only where it is allocated or deallocated (`keeps`: nowhere in
  // the nest).
  uint32_t var = ref_var(r);
  if (var && hilVar(var) && hilVar(var)->CLASS == CLASS_SHADOW && (!own_allocation(hilVar(var)) || !keeps))
    return false;
  if (r->Flags & IOR_DUMMY_IO) return false;
  SA_TABLE* t = nest_table(text);
  if (!t || (t->TableFlags & SAT_NOT_ANALYZABLE) || t->Loops < inner->b.Lvl + 1) return false;
  for (int32_t i = 0; i < t->Dims; ++i)
    for (int32_t j = 0; j <= t->Loops; ++j)
      if (t->Rows[i][j].Flags & SAE_UNKNOWN) return false;
  if (std::binary_search(shared.begin(), shared.end(), text)) return false;
  return subscripts_stay(text, inner);
}

// Whether a reference's statement is control dependent on a branch of the
// loop body (an edge into its node of the loop's dependence graph that is a
// control edge from a node other than START).
bool is_conditional(LstNode* loop, const IOListRef* r) {
  DIRECTED_GRAPH* d = loop->Ldg;
  if (!d) {
    TR_INTERNAL("Expected LoopDG to have been computed for LoopNode ???");
    return true;
  }
  if (r->Flags & IOR_DUMMY_IO) TR_INTERNAL("Expected ref to have IsDummyIO = false???");
  auto it = CurLst.ByStmt.find((uint32_t)r->Spare[0]);
  if (it == CurLst.ByStmt.end()) return true;
  // The statement's own node, or the node of the inner statement that holds it.
  LstNode* s = it->second;
  while (s && LstParent(s) != loop) s = LstParent(s);
  if (!s || !s->LdgNo) return true;
  for (int32_t e = d->nodes[s->LdgNo].first_in; e; e = d->edges[e].next_in) {
    auto* pay = reinterpret_cast<LdgEdge*>(d->edge_payloads + (int64_t)e * d->user_edge_size);
    if ((pay->Flags & LE_CONT) && d->edges[e].source != d->entry_node) return true;
  }
  return false;
}

// Whether two variables may be the same storage through a pointer (the
// target of a pointer may be any TARGET variable or another pointer's) or
// through EQUIVALENCE.
bool may_share_through_pointer(uint32_t v1, uint32_t v2) {
  HilVariable* a = v1 ? hilVar(v1) : nullptr;
  HilVariable* b = v2 ? hilVar(v2) : nullptr;
  if (!a || !b) return true;
  // Two arrays of one EQUIVALENCE group share storage without a pointer.
  HilDict* group = a->Owner ? hilDict(a->Owner) : nullptr;
  if (group && group->DictType == DT_EQUIVALENCE && a->Owner == b->Owner) return true;
  // An allocatable array without TARGET is storage no pointer reaches.
  auto pointee = [](HilVariable* v) { return v->CLASS == CLASS_SHADOW && !own_allocation(v); };
  auto target = [&](HilVariable* v) { return pointee(v) || (v->Flags & HV_IsTarget); };
  return (pointee(a) && target(b)) || (pointee(b) && target(a));
}

// The variables of the list whose elements may be written, or read while
// written, through another variable of the list, or through a scalar of
// the nest, that a pointer makes the same storage: the entries keep each
// variable apart, so none of these may live in a scalar.  (A scalar
// pointer may point at an element of a TARGET array.)
std::vector<uint32_t> pointer_hazards(LINKED_LIST* merged, const LstNode* inner) {
  struct V {
    uint32_t var;
    bool def;
  };
  std::vector<V> vs;
  auto add = [&](LINKED_LIST* l, bool scalar_def) {
    for (LINKED_LIST_NODE* hp = LnkListFirst(l); hp; hp = LnkListNext(l, hp)) {
      auto* h = reinterpret_cast<IOHeader*>(hp);
      bool def = scalar_def;
      for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q && !def; q = LnkListNext(h->Refs, q))
        def = TrRefIsDef(reinterpret_cast<IOListRef*>(q));
      vs.push_back({h->Var, def});
    }
  };
  add(merged, false);
  const size_t arrays = vs.size();
  for (int i : {IO_SCALAR_DEFS, IO_SCALAR_USES})
    if (LINKED_LIST* l = inner->b.Nest[i] ? inner->b.Nest[i] : inner->b.Own[i]) add(l, i == IO_SCALAR_DEFS);
  std::vector<uint32_t> out;
  for (size_t i = 0; i < arrays; ++i)
    for (size_t j = 0; j < vs.size(); ++j)
      if (i != j && vs[i].var != vs[j].var && (vs[i].def || vs[j].def) &&
          may_share_through_pointer(vs[i].var, vs[j].var)) {
        out.push_back(vs[i].var);
        break;
      }
  std::sort(out.begin(), out.end());
  return out;
}

ScalarRepEntry* entry_at(SHELF* t, int32_t i) { return static_cast<ScalarRepEntry*>(ShelfGet(t, i)); }
DivideRepEntry* div_at(SHELF* t, int32_t i) { return static_cast<DivideRepEntry*>(ShelfGet(t, i)); }

void add_ref(ScalarRepEntry* e, uint32_t text, const IOListRef* r) {
  auto* x = static_cast<ScrRef*>(ShelfAppend(e->Refs));
  x->Text = text;
  x->Root = (uint32_t)r->Root;
  x->Ssa = r->Ref;
}

// A lifetime-3 copy of the reference's reduction levels (levels 0 .. bits-1,
// bit i of byte i / 8 being 1 << (7 - i % 8), as the reference holds them).
BIT_VECTOR* copy_levels(const IOListRef* r, int32_t bits) {
  if (!r->ReductionLevels || bits <= 0) return nullptr;
  BIT_VECTOR* v = CreateBitVector(bits, 3);
  memcpy(v->data, r->ReductionLevels, (size_t)(bits + 7) / 8);
  return v;
}

void set_reduction(ScalarRepEntry* e, const IOListRef* r, int32_t bits) {
  if (e->ReductionKind != SCR_NO_REDUCTION) return;
  if (r->Flags & IOR_SUM) e->ReductionKind = SCR_SUM_REDUCTION;
  else if (r->Flags & IOR_PRODUCT) e->ReductionKind = SCR_PRODUCT_REDUCTION;
  else return;
  e->ReductionLevels = copy_levels(r, bits);
}

// The loops (positions of the nest, outermost 0) in which the divisor of a
// division varies, through the nest's transformation.
uint32_t divisor_variant_loop_set(uint32_t div, LstNode** loops, int32_t n, const Transformation* T) {
  uint32_t divisor = hilTxOpnds(hilText(div))[1];
  uint32_t bits = 0;
  for (int32_t k = 0; k < n && k < 16; ++k) {
    INODE* in = loops[k]->Inode;
    if (!in || !IVAIsInvariant(divisor, &in->Links)) bits |= 1u << k;
  }
  return ComputeNewloopSet(n, bits, T, 1);
}

void collect_divides(LstNode* snode, LstNode** loops, int32_t n, const Transformation* T, SHELF* table) {
  HilStmt* st = snode->b.Stmt ? hilStmt(snode->b.Stmt) : nullptr;
  if (!st || st->STMT_KIND != STMT_KIND_EVAL) return;
  std::vector<uint32_t> kids;
  auto walk = [&](auto&& self, uint32_t t) -> void {
    if (!t) return;
    std::vector<uint32_t> ch;
    AnTextChildren(t, ch);
    for (uint32_t c : ch) self(self, c);
    HilText* x = hilText(t);
    if (x->OpCode == OP_DIV &&
        (x->TxResultType == DT_SHORT_FLOAT || x->TxResultType == DT_LONG_FLOAT || x->TxResultType == DT_EXTENDED_FLOAT)) {
      auto* e = static_cast<DivideRepEntry*>(ShelfAppend(table));
      e->DivOpTxt = t;
      e->ScratchLoopSet = (uint16_t)divisor_variant_loop_set(t, loops, n, T);
    }
  };
  walk(walk, reinterpret_cast<HilEvalStmt*>(st)->EvalExpr);
}

// The number of window positions, from N-1 outwards, not in the set, up to
// the first that is.
int32_t invariant_depth(uint32_t set, int32_t N, int32_t t) {
  int32_t I = 0;
  for (int32_t k = N - 1; k >= N - t && !in_set(set, k); --k) ++I;
  return I;
}

Transformation* reverse_permute(int32_t N, const std::vector<int32_t>& order) {
  Transformation* P = NewTransformation(TR_REVERSE_PERMUTE, N);
  for (int32_t p = 0; p < N; ++p) P->PermutationMap[order[(size_t)p]] = (uint8_t)p;
  return P;
}

uint32_t renumber(uint32_t set, const std::vector<int32_t>& order) {
  uint32_t r = 0;
  for (size_t p = 0; p < order.size() && p < 32; ++p)
    if (in_set(set, order[p])) r |= 1u << p;
  return r;
}

struct RefInfo {
  IOListRef* r;
  uint32_t set, unit;
  bool def;
};

double ref_cost(bool def) { return def ? Machine.store_cost : Machine.load_cost; }

// Each reference of the merged list with its loop sets and whether it
// stores.
std::vector<RefInfo> ref_infos(LINKED_LIST* merged, LstNode* outer) {
  std::vector<RefInfo> refs;
  for (LINKED_LIST_NODE* hp = LnkListFirst(merged); hp; hp = LnkListNext(merged, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      uint32_t used = 0, unit = 0;
      TrRefLoopSets(r, outer, &used, &unit);
      refs.push_back({r, used, unit, TrRefIsDef(r)});
    }
  }
  return refs;
}

// The order of the window loops (the t innermost of N): the loop that
// saves most innermost, as far as the dependences vecs allow; the savings
// are brought up to date as each place is filled.
std::vector<int32_t> window_order(int32_t N, int32_t t, DepVectorElem* vecs, const std::vector<RefInfo>& refs,
                                  SHELF* divs, const std::vector<double>& iterf, std::vector<double>& savings) {
  bool tr = TrTraceOn();
  std::vector<int32_t> order((size_t)N);
  for (int32_t i = 0; i < N; ++i) order[(size_t)i] = i;
  // On a target with vector registers an innermost loop along which
  // every reference that moves steps to the next element is the loop the
  // code generator vectorizes: it stays innermost, and the savings order
  // the window loops outside it (a reference kept in a register across
  // another loop would make the innermost one step across columns).
  bool vector_inner = false;
  if (t > 1) {
    int32_t L = N - 1;
    vector_inner = true;
    bool moves = false;
    for (const RefInfo& ri : refs)
      if (in_set(ri.set, L)) {
        moves = true;
        if (!in_set(ri.unit, L)) vector_inner = false;
      }
    vector_inner = vector_inner && moves;
    if (vector_inner && tr) listing_printf("Innermost loop %d steps through every reference: kept innermost\n", L);
  }
  for (int32_t j = N - 1; j >= N - t; --j) {
    int32_t best = j;
    for (int32_t c = j - 1; c >= N - t && !(vector_inner && j == N - 1); --c) {
      double sc = savings[(size_t)order[(size_t)c]], sb = savings[(size_t)order[(size_t)best]];
      if (!(sc > sb) && !std::isnan(sc) && !std::isnan(sb)) continue;
      std::vector<int32_t> cand = order;
      int32_t moved = cand[(size_t)c];
      cand.erase(cand.begin() + c);
      cand.insert(cand.begin() + j, moved);
      Transformation* step = reverse_permute(N, cand);
      if (DepVectorsStayLegal(N, vecs, step, 0)) best = c;
      FreeTransformation(step);
    }
    int32_t D = order[(size_t)best];
    order.erase(order.begin() + best);
    order.insert(order.begin() + j, D);
    for (const RefInfo& ri : refs) {
      if (!in_set(ri.set, D)) continue;
      for (int32_t k = N - t; k < N; ++k)
        if (!in_set(ri.set, k)) savings[(size_t)k] -= (1.0 - iterf[(size_t)k]) * ref_cost(ri.def);
    }
    for (int32_t i = 1; i < ShelfCount(divs); ++i) {
      uint32_t s = div_at(divs, i)->ScratchLoopSet;
      if (!in_set(s, D)) continue;
      for (int32_t k = N - t; k < N; ++k)
        if (!in_set(s, k)) savings[(size_t)k] -= (1.0 - iterf[(size_t)k]) * Machine.divide_cost;
    }
  }
  return order;
}

// Whether A and the entry en (whose first reference is E), with their
// subscript tables ta and te, may touch the same element in different
// trips of the loops that either would stay in a register across (I for
// A), or in one trip of all of them.
bool touch_across_trips(ScalarRepEntry* en, ScrRef* E, IOListRef* A, SA_TABLE* ta, SA_TABLE* te, int32_t I,
                        int32_t n, int32_t N, Transformation* T, LstNode* inner, LstNode* outer) {
  int32_t L = inner->b.Lvl, first = outer->b.Lvl;
  std::vector<DepVectorElem> in((size_t)(2 * n), DV_STAR);
  memset(in.data() + n, DV_END, (size_t)n);
  std::vector<DepVectorElem> found;
  if (ta && te) {
    SA_TABLE *t1 = te, *t2 = ta;
    bool related = true;
    uint32_t v1 = DDSsa.GetVar ? DDSsa.GetVar(E->Ssa) : 0, v2 = ref_var(A);
    if (v1 != v2) {
      int32_t word = 0;
      SA_TABLE *o1 = nullptr, *o2 = nullptr;
      related = DDEquiv(v1, te, v2, ta, &word, &o1, &o2) != 0;
      if (related) {
        t1 = o1 ? o1 : te;
        t2 = o2 ? o2 : ta;
      }
    }
    if (!related) return false;
    // Tables the test cannot compare (other loops, other shapes)
    // leave every direction standing.
    if (t1 && t2 && t1->Dims == t2->Dims && t1->Loops >= L + 1 && t2->Loops >= L + 1) {
      DDBox(t1, t2, L + 1, first, L, in.data(), 0, 2);
      found.assign(DDBoxResultList,
                   DDBoxResultList + (size_t)(DepVectorListLength(DDBoxResultList, n) + 1) * n);
    } else {
      found = in;
    }
  } else {
    found = in;
  }
  int32_t cnt = N;
  DepVectorElem* mapped = ComputeNewDepVectorList(n, found.data(), T, 1, &cnt);
  if (cnt != N)
    TR_INTERNAL("Expected ComputeNewDepVectorList to return new # loops = %d instead of %d ???", N, cnt);
  int32_t O = std::max(en->NumInnermostLoops, I);
  // A dependence within one trip of the window loops (distance 0
  // in all of them) conflicts as well: the two subscripts differ,
  // so they live in two scalars, and an element both name in the
  // same trip would be read stale or stored back in the wrong order.
  bool conflict = false;
  for (const DepVectorElem* v = mapped; v && v[0] != DV_END && !conflict; v += N)
    if (DepPrefixAdmitsEqual(N, v, N - O)) conflict = true;
  return conflict;
}
}  // namespace

SHELF* NewScalarRepTable() {
  SHELF* s = ShelfCreate(1, sizeof(ScalarRepEntry), LT_ASTI_T);
  ShelfAppend(s);
  return s;
}

SHELF* NewDivideRepTable() {
  SHELF* s = ShelfCreate(1, sizeof(DivideRepEntry), LT_ASTI_T);
  ShelfAppend(s);
  return s;
}

void MergeScalarRepTables(SHELF* t1, SHELF* t2) {
  if (!t2) return;
  if (!t1) {
    TR_INTERNAL("Expected ScalarRepTable1 != NULL ???");
    return;
  }
  for (int32_t i = 1; i < ShelfCount(t2); ++i) *static_cast<ScalarRepEntry*>(ShelfAppend(t1)) = *entry_at(t2, i);
  ShelfFree(t2);
}

void MergeDivideRepTables(SHELF* t1, SHELF* t2) {
  if (!t2) return;
  if (!t1) {
    TR_INTERNAL("Expected DivideRepTable1 != NULL ???");
    return;
  }
  for (int32_t i = 1; i < ShelfCount(t2); ++i) {
    DivideRepEntry* s = div_at(t2, i);
    int32_t nil = s->NumInnermostLoops;
    uint32_t op = s->DivOpTxt;
    auto* d = static_cast<DivideRepEntry*>(ShelfAppend(t1));
    d->NumInnermostLoops = nil;
    d->DivOpTxt = op;
  }
  ShelfFree(t2);
}

void DumpScrRefs(const char* label, SHELF* refs) {
  listing_printf("    %s (tx, root, ssa) =", label);
  for (int32_t k = 0; refs && k < ShelfCount(refs); ++k) {
    auto* r = static_cast<ScrRef*>(ShelfGet(refs, k));
    listing_printf(" (T.%d T.%d %d)", (int)r->Text, (int)r->Root, (int)r->Ssa);
  }
  listing_printf("\n");
}

void DumpScalarRepTable(SHELF* t) {
  listing_printf("<START> TRACE DUMP OF Scalar Replacement Table:\n");
  for (int32_t i = 1; t && i < ShelfCount(t); ++i) {
    ScalarRepEntry* e = entry_at(t, i);
    listing_printf("  Entry %d =\n", i);
    listing_printf("    NumInnermostLoops = %d\n", e->NumInnermostLoops);
    listing_printf("    LoadFlag = %d\n", (e->Flags & SCR_LOAD) ? 1 : 0);
    listing_printf("    StoreFlag = %d\n", (e->Flags & SCR_STORE) ? 1 : 0);
    listing_printf("    R4toR8PromotionFlag = %d\n", (e->Flags & SCR_R4TOR8) ? 1 : 0);
    DumpScrRefs("Refs", e->Refs);
  }
  listing_printf("<END> TRACE DUMP OF Scalar Replacement Table:\n");
}

void DumpDivideRepTable(SHELF* t) {
  listing_printf("<START> TRACE DUMP OF Divide Replacement Table:\n");
  for (int32_t i = 1; t && i < ShelfCount(t); ++i) {
    DivideRepEntry* e = div_at(t, i);
    listing_printf("  Entry %d =\n", i);
    listing_printf("    NumInnermostLoops = %d\n", e->NumInnermostLoops);
    listing_printf("    DivOpTxt = %d\n", (int)e->DivOpTxt);
    listing_printf("    ScratchLoopSet = %d\n", (int)e->ScratchLoopSet);
  }
  listing_printf("<END> TRACE DUMP OF Divide Replacement Table:\n");
}

void RemoveUnnecessaryBlocking(LstNode* outer) {
  bool tr = TrTraceOn();
  TrNestInfo& info = TrNest(outer);
  if (tr) {
    listing_printf("At start of RemoveUnnecessaryBlocking(), T=\n");
    PrintTransformationSequence(info.CurTransform, 1);
  }
  Transformation *prev = nullptr, *B = info.CurTransform;
  while (B && B->Tag != TR_BLOCKING) {
    prev = B;
    B = B->Next;
  }
  if (B) {
    int32_t f = FirstBlocked(B), l = LastBlocked(B), e = 2 * l - f + 1;
    Transformation* R = B->Next;
    bool refused = false;
    if (R && (R->Next || R->Tag != TR_REVERSE_PERMUTE || ReverseMask(R, l) || (e < 32 && ReverseMask(R, e)))) {
      refused = true;
    } else if (R && e < R->OldNumLoops && R->PermutationMap[e] == R->PermutationMap[l] + 1) {
      // The element loop stays directly inside its block loop: the block
      // loop leaves the band.
      int32_t lv = R->PermutationMap[l];
      LastBlocked(B) = l - 1;
      --B->NewNumLoops;
      int32_t old = R->OldNumLoops;
      for (int32_t i = l; i + 1 < old && i + 1 < 32; ++i) ReverseMask(R, i) = ReverseMask(R, i + 1);
      for (int32_t i = l; i + 1 < old; ++i) R->PermutationMap[i] = R->PermutationMap[i + 1];
      for (int32_t i = 0; i < old - 1; ++i)
        if (R->PermutationMap[i] > lv) --R->PermutationMap[i];
      --R->OldNumLoops;
      --R->NewNumLoops;
    } else if (R) {
      refused = true;
    }
    if (!refused && f == l) {
      if (prev) prev->Next = B->Next;
      else info.CurTransform = B->Next;
      B->Next = nullptr;
      FreeTransformation(B);
    }
  }
  if (tr) {
    listing_printf("At end of RemoveUnnecessaryBlocking(), T=\n");
    PrintTransformationSequence(info.CurTransform, 1);
  }
}

bool LcfgIsStraightLine(DIRECTED_GRAPH* g) {
  if (!g) return true;
  for (int32_t v = g->first_node; v; v = g->nodes[v].next_node) {
    int32_t branches = 0;
    for (int32_t e = g->nodes[v].first_out; e; e = g->edges[e].next_out) {
      int32_t kind = reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size)->Kind;
      if (kind != 0 && kind != 5 && kind != 6) ++branches;
    }
    if (branches >= 2) return false;
  }
  return true;
}

void OptimizeScalarRep(TREE* tree, int32_t n, LstNode** loops) {
  bool tr = TrTraceOn();
  LstNode* outer = loops[0];
  LstNode* inner = loops[n - 1];
  TrNestInfo& info = TrNest(outer);
  Transformation* T = info.CurTransform;
  int32_t N = T ? LastStep(T)->NewNumLoops : n;
  int32_t t = info.LocalityNestSize > 0 ? std::min(info.LocalityNestSize, N) : N;
  if (tr) {
    listing_printf("\nSTART OF OptimizeScalarRep\n");
    listing_printf("OutermostLoop = I.%04X ; OrigNumLoops = %d\n", (unsigned)outer->Id, n);
  }
  LINKED_LIST* merged = nullptr;
  Transformation* P = nullptr;
  DIRECTED_GRAPH* made_ldg = nullptr;
  if (outer->Flags) {
    if (tr) listing_printf("  LOOP NEST IS INELIGIBLE FOR SCALAR REPLACEMENT OPTIMIZATION\n");
  } else do {
    merged = merged_array_refs(inner, "MergedArrayRefsList");
    SHELF* divs = NewDivideRepTable();
    if (!unit_bool(KW_STRICTEVAL)) {
      for (LstNode* c = LstFirst(inner); c; c = LstNext(c))
        if (!IsINode(c)) collect_divides(c, loops, n, T, divs);
      if (tr) {
        listing_printf("DUMP OF ELIGIBLE ENTRIES IN DivideRepTable\n");
        DumpDivideRepTable(divs);
        listing_printf("END OF DUMP OF ELIGIBLE ENTRIES IN DivideRepTable\n");
      }
    }
    if (LnkListIsEmpty(merged) && ShelfCount(divs) < 2) {
      if (tr) listing_printf("  NO TRANSFORMATION PERFORMED WHEN MergedArrayRefsList = empty list\n");
      break;
    }
    // Iteration counts of the transformed loops and the savings of keeping
    // a value in a register across each window loop.
    std::vector<double> ic(TR_MAX_STEP_LOOPS, 0.0);
    std::vector<int32_t> icc(TR_MAX_STEP_LOOPS, 0);
    for (int32_t i = 0; i < n && i < TR_MAX_STEP_LOOPS; ++i) {
      ic[(size_t)i] = loops[i]->IterationCount;
      icc[(size_t)i] = (loops[i]->Shape & SH_EXACT) ? 1 : 0;
    }
    if (T) {
      int32_t cnt = N;
      ComputeNewIterationCounts(n, T, 1, ic.data(), icc.data(), &cnt);
      if (cnt != N) TR_INTERNAL("Expected dummy_n = NewNumLoops ???");
    }
    std::vector<double> iterf((size_t)N, 0.0), savings((size_t)N, 0.0);
    for (int32_t k = N - t; k < N; ++k) {
      // A loop that may not run at all counts as one trip.
      double count = ic[(size_t)k] >= 1.0 ? ic[(size_t)k] : 1.0;
      iterf[(size_t)k] = 1.0 / count;
      if (tr) listing_printf("    IterFactor[%d] = %1f\n", k, iterf[(size_t)k]);
      savings[(size_t)k] = (1.0 - iterf[(size_t)k]) * Machine.branch_loop_cost;
      if (tr) listing_printf("BRANCH_LOOP_COST for loop %d = %1f\n", k, savings[(size_t)k]);
    }
    std::vector<RefInfo> refs = ref_infos(merged, outer);
    for (const RefInfo& ri : refs) {
      for (int32_t k = N - t; k < N; ++k) {
        if (in_set(ri.set, k)) {
          if (ri.set != (1u << k)) {
            savings[(size_t)k] -= iterf[(size_t)k] * Machine.array_loop_cost;
            if (tr) listing_printf("ARRAY_LOOP_COST for loop %d = %1f\n", k, savings[(size_t)k]);
          }
        } else {
          savings[(size_t)k] += (1.0 - iterf[(size_t)k]) * ref_cost(ri.def);
          if (tr) listing_printf(ri.def ? "STORE_COST for loop %d = %1f\n" : "LOAD_COST for loop %d = %1f\n", k,
                                 savings[(size_t)k]);
        }
      }
    }
    for (int32_t i = 1; i < ShelfCount(divs); ++i)
      for (int32_t k = N - t; k < N; ++k)
        if (!in_set(div_at(divs, i)->ScratchLoopSet, k))
          savings[(size_t)k] += (1.0 - iterf[(size_t)k]) * Machine.divide_cost;
    if (tr) {
      listing_printf("Initial LoopSavings[] computed by OptimizeScalarRep:\n");
      for (int32_t k = N - t; k < N; ++k) listing_printf("LoopSavings[%d] = %1f\n", k, savings[(size_t)k]);
    }
    // The order of the window loops: the loop that saves most innermost,
    // as far as the dependences allow.
    int32_t vcount = 0;
    DepVectorElem* vecs = ComputeNewDepVectorList(n, TrCachedNestDepVectors(tree, outer, n), T, 1, &vcount);
    std::vector<int32_t> order = window_order(N, t, vecs, refs, divs, iterf, savings);
    if (tr) {
      listing_printf("DesiredLoopSort computed by OptimizeScalarRep:\n");
      for (int32_t i = 0; i < N; ++i) listing_printf("DesiredLoopSort[%d] = %d\n", i, order[(size_t)i]);
    }
    bool identity = true;
    for (int32_t i = 0; i < N; ++i)
      if (order[(size_t)i] != i) identity = false;
    if (!identity) {
      P = reverse_permute(N, order);
      T = AppendUnimodularClassTransformation(P, T);
      if (tr) {
        listing_printf("After call to AppendUnimodularClassTransformation(), curT=\n");
        PrintTransformationSequence(T, 1);
      }
      for (RefInfo& ri : refs) ri.set = renumber(ri.set, order);
      for (int32_t i = 1; i < ShelfCount(divs); ++i)
        div_at(divs, i)->ScratchLoopSet = (uint16_t)renumber(div_at(divs, i)->ScratchLoopSet, order);
      int32_t c2 = 0;
      DepVectorElem* v2 = ComputeNewDepVectorList(N, vecs, P, 1, &c2);
      vecs = v2;
    }
    // The table.
    SHELF* table = NewScalarRepTable();
    bool strong = OptionInt(KW_OPTLEVEL, HilStmtId(0)) > 3;
    bool promote = OptionInt(KW_OPTLEVEL, HilStmtId(0)) > 4;
    if (!strong && !inner->Ldg) {
      InitLDG(tree, inner, LT_ASTI_T);
      ComputeCDG(tree, inner);
      made_ldg = inner->Ldg;
    }
    int32_t level_bits = inner->b.Lvl + 1;
    const std::vector<uint32_t> shared = shared_texts(merged);
    const std::vector<uint32_t> hazards = pointer_hazards(merged, inner);
    const bool keeps = keeps_allocations(outer->b.LoopStmt);
    size_t k_ref = 0;
    for (LINKED_LIST_NODE* hp = LnkListFirst(merged); hp; hp = LnkListNext(merged, hp)) {
      auto* h = reinterpret_cast<IOHeader*>(hp);
      int32_t first_new = ShelfCount(table);
      bool hazard = std::binary_search(hazards.begin(), hazards.end(), h->Var);
      for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q), ++k_ref) {
        auto* A = reinterpret_cast<IOListRef*>(q);
        uint32_t x = TrRefText(A);
        bool def = refs[k_ref].def;
        bool inel = hazard || !is_candidate(A, inner, shared, keeps) || (!strong && is_conditional(inner, A));
        int32_t I = invariant_depth(refs[k_ref].set, N, t);
        if (!strong) I = std::min(I, 1);
        SA_TABLE* ta = nest_table(x);
        int32_t match = 0;
        for (int32_t e = ShelfCount(table) - 1; e >= first_new; --e) {
          ScalarRepEntry* en = entry_at(table, e);
          auto* E = static_cast<ScrRef*>(ShelfGet(en->Refs, 0));
          SA_TABLE* te = nest_table(E->Text);
          if (ta && te && SameSubscripts(ta, te, 0)) {
            match = e;
            continue;
          }
          if (!(en->Flags & SCR_STORE) && !def) continue;
          if (touch_across_trips(en, E, A, ta, te, I, n, N, T, inner, outer)) {
            en->Flags |= SCR_INELIGIBLE;
            inel = true;
          }
        }
        if (match) {
          ScalarRepEntry* en = entry_at(table, match);
          add_ref(en, x, A);
          if (def) en->Flags |= SCR_STORE;
          if (result_type(x) != DT_SHORT_FLOAT) en->Flags &= (uint8_t)~SCR_R4TOR8;
          if (inel) en->Flags |= SCR_INELIGIBLE;
          set_reduction(en, A, level_bits);
        } else {
          auto* en = static_cast<ScalarRepEntry*>(ShelfAppend(table));
          en->NumInnermostLoops = I;
          en->Flags = SCR_LOAD;
          if (promote) en->Flags |= SCR_R4TOR8;
          if (inel || I == 0) en->Flags |= SCR_INELIGIBLE;
          en->Refs = ShelfCreate(1, sizeof(ScrRef), LT_ASTI_T);
          add_ref(en, x, A);
          if (def) en->Flags |= SCR_STORE;
          if (result_type(x) != DT_SHORT_FLOAT) en->Flags &= (uint8_t)~SCR_R4TOR8;
          set_reduction(en, A, level_bits);
        }
      }
      for (int32_t e = ShelfCount(table) - 1; e >= first_new; --e)
        if (entry_at(table, e)->Flags & SCR_INELIGIBLE) {
          ShelfFree(entry_at(table, e)->Refs);
          ShelfDelete(table, e);
        }
    }
    for (int32_t i = ShelfCount(divs) - 1; i >= 1; --i) {
      DivideRepEntry* d = div_at(divs, i);
      d->NumInnermostLoops = invariant_depth(d->ScratchLoopSet, N, t);
      if (d->NumInnermostLoops == 0) ShelfDelete(divs, i);
    }
    bool any = ShelfCount(table) > 1 || ShelfCount(divs) > 1;
    if (any) {
      outer->Flags2 |= LF2_SCALAR_REP;
      if (ShelfCount(table) > 1) info.ScalarRepTable = table;
      if (ShelfCount(divs) > 1) info.DivideRepTable = divs;
    } else if (P) {
      std::vector<int32_t> inv((size_t)N);
      for (int32_t k = 0; k < N; ++k) inv[(size_t)P->PermutationMap[k]] = k;
      // inv[p] = k where P maps k to p; the inverse maps p back to k.
      Transformation* Q = NewTransformation(TR_REVERSE_PERMUTE, N);
      for (int32_t p = 0; p < N; ++p) Q->PermutationMap[p] = (uint8_t)inv[(size_t)p];
      T = AppendUnimodularClassTransformation(Q, T);
      FreeTransformation(Q);
    }
    if (made_ldg) {
      DgraphFree(made_ldg);
      inner->Ldg = nullptr;
    }
    if (tr) {
      DumpScalarRepTable(info.ScalarRepTable);
      DumpDivideRepTable(info.DivideRepTable);
    }
  } while (false);
  if (P) FreeTransformation(P);
  info.CurTransform = T;
  RemoveIdentitySteps(&info.CurTransform);
  if (!unit_bool(KW_PARALLEL)) RemoveUnnecessaryBlocking(outer);
  if (IsIdentityTransformation(info.CurTransform)) {
    if (info.CurTransform) FreeTransformation(info.CurTransform);
    info.CurTransform = nullptr;
    outer->Flags2 &= (uint16_t)~LF2_TRANSFORMED;
  } else {
    outer->Flags2 |= LF2_TRANSFORMED;
  }
  if (merged) LnkListFree(merged);
  if (tr) listing_printf("\nEND OF OptimizeScalarRep\n");
}

void ExtendScalarRepTable(TREE* tree, LstNode* outer) {
  bool tr = TrTraceOn();
  TrNestInfo& info = TrNest(outer);
  if (tr) {
    listing_printf("\nSTART OF ExtendScalarRepTable\n");
    listing_printf("OutermostLoop = I.%04X\n", (unsigned)outer->Id);
  }
  SHELF* table = info.ScalarRepTable ? info.ScalarRepTable : NewScalarRepTable();
  int32_t nst = outer->NstSz;
  std::vector<LstNode*> loops;
  for (LstNode* x = outer; x && (int32_t)loops.size() < nst; x = reinterpret_cast<LstNode*>(LSTFirstINodeChild(tree, &x->b)))
    loops.push_back(x);
  if ((int32_t)loops.size() != nst || nst == 0) {
    if (tr) listing_printf("\nEND OF ExtendScalarRepTable\n");
    return;
  }
  LstNode* inner = loops.back();
  LINKED_LIST* merged = merged_array_refs(inner, "MergedArrayRefsList");
  bool straight = LcfgIsStraightLine(inner->Lcfg);
  DIRECTED_GRAPH* made_ldg = nullptr;
  if (!straight && !inner->Ldg) {
    InitLDG(tree, inner, LT_ASTI_T);
    ComputeCDG(tree, inner);
    made_ldg = inner->Ldg;
  }
  if (inner->Lcfg) DgraphTopSort(inner->Lcfg, false);
  bool unrolled = (outer->Flags2 & LF2_UNROLLED) != 0;
  bool promote = OptionInt(KW_OPTLEVEL, HilStmtId(0)) > 4;
  Transformation* T = info.CurTransform;
  int32_t N = T ? LastStep(T)->NewNumLoops : nst;
  // The order number of a statement in the innermost loop's flow graph.
  auto order_of = [&](const IOListRef* r) -> int32_t {
    auto it = CurLst.ByStmt.find((uint32_t)r->Spare[0]);
    if (it == CurLst.ByStmt.end() || !inner->Lcfg) return 0;
    LstNode* s = it->second;
    while (s && LstParent(s) != inner) s = LstParent(s);
    if (!s || !s->LcfgNo) return 0;
    return inner->Lcfg->nodes[s->LcfgNo].order_number;
  };
  const std::vector<uint32_t> shared = shared_texts(merged);
  const std::vector<uint32_t> hazards = pointer_hazards(merged, inner);
  const bool keeps = keeps_allocations(outer->b.LoopStmt);
  for (LINKED_LIST_NODE* hp = LnkListFirst(merged); hp; hp = LnkListNext(merged, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    if (std::binary_search(hazards.begin(), hazards.end(), h->Var)) continue;
    struct R {
      IOListRef* r;
      bool def;
      int mark;
      int32_t ord;
    };
    std::vector<R> rs;
    int32_t j = 0, k = 0;
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      bool def = TrRefIsDef(r);
      (def ? j : k)++;
      rs.push_back({r, def, 1, order_of(r)});
    }
    if (j == 0 || (j == 1 && k == 0 && !unrolled)) continue;
    bool carried = false;
    if (unrolled) {
      int32_t cnt = 0;
      DepVectorElem* v = ComputeNewDepVectorList(nst, ComputeVarDepVectors(tree, nst, &outer->b, h->Var), T, 1, &cnt);
      int32_t U = info.UnrollNestSize;
      for (int32_t l = 0; l < U; ++l)
        if (info.UnrollFactor[l] > 1 && v && !LoopCarriesNoDep(N, v, l + N - U)) carried = true;
    }
    bool worth = false;
    for (R& x : rs) {
      uint32_t text = TrRefText(x.r);
      SA_TABLE* tb = nest_table(text);
      if (!is_candidate(x.r, inner, shared, keeps) || !tb || !ArrayCoeffsAreKnown(tb)) x.mark = 0;
      if (x.def && x.mark) {
        bool listed = false;
        for (int32_t e = 1; e < ShelfCount(table) && !listed; ++e) {
          ScalarRepEntry* en = entry_at(table, e);
          for (int32_t i = 0; en->Refs && i < ShelfCount(en->Refs); ++i)
            if (static_cast<ScrRef*>(ShelfGet(en->Refs, i))->Text == text) listed = true;
        }
        if (listed || (!straight && is_conditional(inner, x.r))) x.mark = 0;
        else worth = true;
      }
    }
    if (!worth) continue;
    std::stable_sort(rs.begin(), rs.end(), [](const R& a, const R& b) {
      if (a.ord != b.ord) return a.ord < b.ord;
      return !a.def && b.def;
    });
    if (tr) {
      listing_printf(">>>> START OF MergedArrayRefsList (after sorting)\n");
      DumpIOListRoots(merged);
    }
    for (size_t qi = 0; qi < rs.size(); ++qi) {
      R& q = rs[qi];
      if (!q.def || q.mark != 1) continue;
      bool cond = !straight && is_conditional(inner, q.r);
      if (cond || !(qi + 1 < rs.size() || unrolled || !straight || k > 0)) {
        q.mark = 0;
        continue;
      }
      uint32_t qt = TrRefText(q.r);
      auto* en = static_cast<ScalarRepEntry*>(ShelfAppend(table));
      int32_t ei = ShelfCount(table) - 1;
      en->NumInnermostLoops = carried ? -1 : 0;
      en->Flags = SCR_STORE;
      if (promote && result_type(qt) == DT_SHORT_FLOAT) en->Flags |= SCR_R4TOR8;
      en->Refs = ShelfCreate(1, sizeof(ScrRef), LT_ASTI_T);
      add_ref(en, qt, q.r);
      SA_TABLE* tq = nest_table(qt);
      for (size_t si = qi + 1; si < rs.size() && q.mark; ++si) {
        R& s = rs[si];
        uint32_t st = TrRefText(s.r);
        SA_TABLE* ts = nest_table(st);
        int status;
        if (!ts) {
          status = 2;
        } else {
          bool related = ref_var(q.r) == ref_var(s.r);
          SA_TABLE *o1 = tq, *o2 = ts;
          if (!related) {
            int32_t word = 0;
            related = DDEquiv(ref_var(q.r), tq, ref_var(s.r), ts, &word, &o1, &o2) != 0;
          }
          if (!related) status = 0;
          else if (ArrayCoeffsAreKnown(tq) && ArrayCoeffsAreKnown(ts) && SameSubscripts(tq, ts, 0)) status = 1;
          else {
            std::vector<int32_t> off((size_t)std::max(nst, 1));
            int32_t f = outer->b.Lvl;
            if (SimpleSubscriptOffsets(tq, f, f + nst - 1, off.data()) &&
                SimpleSubscriptOffsets(ts, f, f + nst - 1, off.data()))
              status = SameSubscripts(tq, ts, 1000) ? 0 : 2;
            else
              status = 2;
          }
        }
        if (status == 1) {
          if (s.mark == 1) {
            en = entry_at(table, ei);
            add_ref(en, st, s.r);
            if (result_type(st) != DT_SHORT_FLOAT) en->Flags &= (uint8_t)~SCR_R4TOR8;
            s.mark = 0;
          } else {
            q.mark = 0;
          }
        } else if (status == 2) {
          q.mark = 0;
          s.mark = 0;
        } else if (status != 0) {
          TR_INTERNAL("Unexpected value of DDstatus ??");
        }
      }
      // A store that no later reference of the body reads gains nothing
      // from a scalar in a nest that is not unrolled: the scalar would only
      // hold the value to the end of the body, and a body of many such
      // stores would hold them all at once (spilled on i386) where each
      // was stored as soon as it was computed.
      if (q.mark && !unrolled && ShelfCount(entry_at(table, ei)->Refs) == 1) q.mark = 0;
      if (!q.mark) {
        ShelfFree(entry_at(table, ei)->Refs);
        ShelfDelete(table, ei);
      }
    }
  }
  if (made_ldg) {
    DgraphFree(made_ldg);
    inner->Ldg = nullptr;
  }
  if (ShelfCount(table) > 1) {
    outer->Flags2 |= LF2_SCALAR_REP;
    info.ScalarRepTable = table;
  }
  LnkListFree(merged);
  if (tr) {
    DumpScalarRepTable(info.ScalarRepTable);
    listing_printf("\nEND OF ExtendScalarRepTable\n");
  }
}

void trscalarrep(TREE* tree, TREE_NODE* root) {
  TrForEachPerfectNest(root, true, [&](int32_t n, LstNode** loops) {
    if (OptionBool(KW_SCALARREPLACE, HilStmtId(loops[0]->b.LoopStmt))) OptimizeScalarRep(tree, n, loops);
  });
}

void trscalrep2(TREE* tree, TREE_NODE* root) {
  TrForEachPerfectNest(root, true, [&](int32_t, LstNode** loops) {
    if (OptionBool(KW_SCALARREPLACE, HilStmtId(loops[0]->b.LoopStmt))) ExtendScalarRepTable(tree, loops[0]);
  });
}
