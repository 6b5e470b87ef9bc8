// The register cost model: how many fixed-point and floating-point
// registers and how many loads and stores one trip of a nest's unrolled
// body needs, as polynomial trees over the unroll factors x[0] .. x[n-1].
#include <algorithm>
#include <bit>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/aniva.h"
#include "opt/dd/ddio.h"
#include "opt/dd/ddvec.h"
#include "opt/optcore.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trpoly.h"
#include "opt/trans/trscrep.h"
#include "opt/trans/trstep.h"
#include "support/qrlstor.h"
#include "support/shelf.h"

namespace {

// Builds cost polynomials by walking references and scalar-replacement entries and adding one term
// per counted item to a sum tree. A term is a linear form, a product of linear forms with one
// factor per unrolled loop that multiplies the item, or a MAX node over two such terms.
// TrRefLoopSets supplies the loop sets as bit masks, and the unroll set S picks the loops that
// become factors. RegisterClassOfType then sends the term to the fixed tree for class 0 or the
// floating tree for classes 1 and 2. RegCostArrayRefs leaves out references held in the
// scalar-replacement table, because RegCostScalars charges those entries.
constexpr int32_t KW_MODEL = 97, KW_MAXUNROLLFACTOR = 130;

// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined; such positions simply answer no.
bool in_set(uint32_t set, int32_t k) { return k >= 0 && k < 32 && (set & (1u << k)); }

int32_t result_type(uint32_t text) {
  HilText* t = text ? hilText(text) : nullptr;
  return t ? t->TxResultType : 0;
}

// A tree whose root is a sum node.
TREE* new_sum_tree(TREE_NODE** root) {
  TREE* t = TreeCreate(LT_ASTI_T);
  *root = PolynomialNewNode(t, 0, nullptr, POLYNOMIAL_SUM);
  return t;
}

// Makes coef·x[u] + constant. The vector has n+1 slots, with the constant in slot n, so linear(t,
// 3, 1, 2.0, 5.0) is 2·x[1] + 5. Passing u = -1 leaves just the constant. The other slots are not
// written here, so the form relies on the new vector starting at zero.
TREE_NODE* linear(TREE* t, int32_t n, int32_t u, double coef, double constant) {
  double* c = PolynomialNewCoefficients(n);
  if (u >= 0 && u < n) c[u] = coef;
  c[n] = constant;
  return PolynomialNewLinear(t, c);
}

// A tree that is the constant alone.
TREE* constant_tree(int32_t n, double v) {
  TREE* t = TreeCreate(LT_ASTI_T);
  // No append follows, unlike the other uses of linear: the form is the tree's single node and has
  // no parent to hang from.
  linear(t, n, -1, 0.0, v);
  return t;
}

void append(TREE* t, TREE_NODE* parent, TREE_NODE* child) { TreeInsertChild(t, parent, child, 0); }

// Gives callers the one factor to scale when a whole term is to be multiplied. Doubling x0·x1 must
// touch a single factor, since doubling both would give four times the term. A term that is not a
// product is its own last form.
TREE_NODE* last_form(TREE_NODE* term) {
  if (PolyNode(term)->kind != POLYNOMIAL_PRODUCT) return term;
  TREE_NODE* last = term->first_child;
  while (last && last->next_sibling) last = last->next_sibling;
  return last;
}

// Copies a term into fresh coefficient vectors, so that the original and the copy can be changed
// separately. It handles the two shapes the cost functions build, a single linear form or one
// product level of them, and leaves the copy for the caller to append.
TREE_NODE* copy_term(TREE* t, int32_t n, TREE_NODE* term) {
  auto copy_form = [&](TREE_NODE* f) {
    double* c = PolynomialNewCoefficients(n);
    std::copy(PolyNode(f)->coefficients, PolyNode(f)->coefficients + n + 1, c);
    TREE_NODE* x = PolynomialNewLinear(t, c);
    PolyNode(x)->flags = PolyNode(f)->flags;
    return x;
  };
  if (PolyNode(term)->kind != POLYNOMIAL_PRODUCT) return copy_form(term);
  TREE_NODE* p = PolynomialNewNode(t, 0, nullptr, POLYNOMIAL_PRODUCT);
  for (TREE_NODE* f = term->first_child; f; f = f->next_sibling) append(t, p, copy_form(f));
  return p;
}

// The scan starts at 1 because slot 0 of the shelf is not an entry; the other loops over these
// shelves do the same. A missing table or a zero text matches nothing.
bool text_in_table(SHELF* table, uint32_t text) {
  if (!table || !text) return false;
  for (int32_t e = 1; e < ShelfCount(table); ++e) {
    auto* en = static_cast<ScalarRepEntry*>(ShelfGet(table, e));
    if (!en->Refs) continue;
    for (int32_t i = 0; i < ShelfCount(en->Refs); ++i)
      if (static_cast<ScrRef*>(ShelfGet(en->Refs, i))->Text == text) return true;
  }
  return false;
}

// The loop set of a table entry: that of its first reference's subscript.
uint32_t entry_loop_set(ScalarRepEntry* e, LstNode* outer) {
  if (!e->Refs || ShelfCount(e->Refs) < 1 || !outer) return 0;
  // A temporary list reference with just Ref filled in is enough here, because TrRefLoopSets reads
  // no other field of it.
  IOListRef r{};
  r.Ref = static_cast<ScrRef*>(ShelfGet(e->Refs, 0))->Ssa;
  uint32_t used = 0, unit = 0;
  TrRefLoopSets(&r, outer, &used, &unit);
  return used;
}

}  // namespace

// The result serves both as a class and as a register count: zero selects the fixed tree, nonzero
// the floating tree, and 2 means a value that takes two floating registers. Type 0, which
// result_type gives for a missing text, counts as fixed.
int RegisterClassOfType(int32_t type) {
  switch (type) {
    case DT_SHORT_FLOAT:
    case DT_LONG_FLOAT: return 1;
    case DT_EXTENDED_FLOAT:
    case DT_SHORT_COMPLEX:
    case DT_LONG_COMPLEX:
    case DT_EXTENDED_COMPLEX: return 2;
    default: return 0;
  }
}

int SimpleSubscriptOffsets(const SA_TABLE* t, int32_t first, int32_t last, int32_t* offsets) {
  if (!t) return 0;
  std::vector<int32_t> rows_of((size_t)std::max(0, last - first + 1), 0);
  for (int32_t l = first; l <= last; ++l) offsets[l - first] = 0;
  for (int32_t i = 0; i < t->Dims; ++i) {
    const SA_TABLE_ENTRY* row = t->Rows[i];
    // The column after the loop coefficients holds the constant part of the dimension.
    const SA_TABLE_ENTRY& c = row[t->Loops];
    if (c.Sym || (c.Flags & SAE_UNKNOWN)) return 0;
    int32_t nonzero = 0;
    for (int32_t j = 0; j < t->Loops; ++j) {
      if (row[j].Sym || (row[j].Flags & SAE_UNKNOWN)) return 0;
      if (row[j].Coef != 0 && row[j].Coef != 1) return 0;
      if (row[j].Coef == 0) continue;
      if (++nonzero > 1) return 0;
      if (j >= first && j <= last) {
        if (++rows_of[(size_t)(j - first)] > 1) return 0;
        offsets[j - first] = c.Coef;
      }
    }
  }
  return 1;
}

uint32_t TrRefText(const IOListRef* r) { return IORefText(r->Ref); }

// Without a RefKind callback every reference counts as a use.
bool TrRefIsDef(const IOListRef* r) { return DDSsa.RefKind && (DDSsa.RefKind(r->Ref) & DDR_DEF); }

// Sets bit p of used when the address may vary with the nest's loop p, and bit p of unit when that
// loop steps the last dimension by plain 1 or -1. Bits are first gathered in the nest's current
// order and then mapped through its transformation, so callers can intersect them with S.
void TrRefLoopSets(const IOListRef* r, LstNode* outer, uint32_t* used, uint32_t* unit) {
  *used = *unit = 0;
  int32_t first = outer->b.Lvl, nst = outer->NstSz, last = first + nst - 1;
  uint32_t text = TrRefText(r);
  SA_TABLE* t = text ? GetArrayCoeffs(text) : nullptr;
  // The starting value covers a reference without a coefficient table: it makes the loop below
  // mark the whole nest as used, while unit stays empty.
  int32_t L = last + 1;
  if (t) {
    // The loops the address depends on, and every loop outside the
    // deepest level at which a symbolic part of a subscript varies.
    L = 0;
    for (int32_t i = 0; i < t->Dims; ++i) {
      const SA_TABLE_ENTRY* row = t->Rows[i];
      L = std::max(L, row[t->Loops].Level);
      for (int32_t j = first; j <= last && j < t->Loops; ++j) {
        if (j - first >= 16) break;
        if (row[j].Coef != 0 || row[j].Sym) {
          *used |= 1u << (j - first);
          L = std::max(L, row[j].Level);
          if (i == t->Dims - 1 && !row[j].Sym && (row[j].Coef == 1 || row[j].Coef == -1)) *unit |= 1u << (j - first);
        }
      }
    }
  }
  int32_t m = std::min(L - 1, last);
  // For a nest at levels 2 to 4 and L = 3, m is 2 and just bit 0 is added: the loop outside level
  // 3 counts as used even if its own coefficient is zero.
  for (int32_t j = first; j <= m && j - first < 16; ++j) *used |= 1u << (j - first);
  // Cuts the sets to the nest's own loops; a nest of 3 gives binary 111. Sets hold at most 16
  // loops, which matches the limit in the loops above.
  uint32_t mask = nst >= 16 ? 0xFFFFu : (1u << nst) - 1;
  Transformation* T = TrNestIfAny(outer) ? TrNest(outer).CurTransform : nullptr;
  *used = ComputeNewloopSet(nst, *used & mask, T, 1);
  *unit = ComputeNewloopSet(nst, *unit & mask, T, 1);
}

// Handles each header's references in list order, with at most one group open at a time. A group
// is a run of uses whose simple subscripts differ by constant offsets; its terms wait in pend_r
// and pend_ls, unattached, until a reference ends it. References that neither join a group nor
// repeat an earlier one get terms of their own.
void RegCostArrayRefs(int32_t n, uint32_t S, LINKED_LIST* list, LstNode* outer, SHELF* table, TREE** fixed,
                      TREE** floating, TREE** loadstore) {
  if (!list || LnkListIsEmpty(list)) {
    *fixed = constant_tree(n, 0.0);
    *floating = constant_tree(n, 0.0);
    *loadstore = constant_tree(n, 0.0);
    return;
  }
  TREE_NODE *root0, *root1, *rootls;
  TREE* R[2] = {new_sum_tree(&root0), new_sum_tree(&root1)};
  TREE_NODE* roots[2] = {root0, root1};
  TREE* LS = new_sum_tree(&rootls);
  *fixed = R[0];
  *floating = R[1];
  *loadstore = LS;
  int32_t nst = outer->NstSz, first = outer->b.Lvl;
  int model = OptionInt(KW_MODEL, HilStmtId(0));
  int32_t maxuf = OptionInt(KW_MAXUNROLLFACTOR, HilStmtId(0));
  TrNestInfo* info = TrNestIfAny(outer);
  Transformation* T = info ? info->CurTransform : nullptr;
  int32_t group_size = 1;  // the locality group: the innermost loop
  std::vector<int32_t> offsets((size_t)std::max(nst, 1)), gmin((size_t)std::max(nst, 1)), gmax((size_t)std::max(nst, 1));

  for (LINKED_LIST_NODE* hp = LnkListFirst(list); hp; hp = LnkListNext(list, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    bool uses_only = true;
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q))
      if (TrRefIsDef(reinterpret_cast<IOListRef*>(q))) uses_only = false;
    // The open group.
    bool open = false;
    TREE_NODE *pend_r = nullptr, *pend_ls = nullptr;
    int32_t pend_k = 0, c = 0;
    const SA_TABLE* gtable = nullptr;
    uint32_t gset = 0;
    bool duplicate = false, joined = false;
    std::vector<const SA_TABLE*> earlier;
    IOListRef* prev = nullptr;
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; prev = reinterpret_cast<IOListRef*>(q), q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      bool has_succ = LnkListNext(h->Refs, q) != nullptr;
      bool def = TrRefIsDef(r);
      uint32_t text = TrRefText(r);
      int32_t type = result_type(text);
      int32_t k = RegisterClassOfType(type);
      SA_TABLE* tab = text ? GetArrayCoeffs(text) : nullptr;
      uint32_t L = 0, U = 0;
      TrRefLoopSets(r, outer, &L, &U);
      uint32_t SL = S & L;
      int32_t I = std::popcount(SL);
      bool new_term = false, simple = false;
      if (tab && !text_in_table(table, text)) {
        duplicate = false;
        joined = false;
        // A repeated subscript is free only when the header has no definition at all, since a
        // store among the references could change the value between two loads.
        if (uses_only)
          for (const SA_TABLE* e : earlier)
            if (SameSubscripts(e, tab, 0)) duplicate = true;
        if (!duplicate) {
          simple = SimpleSubscriptOffsets(tab, first, first + nst - 1, offsets.data()) != 0;
          // Both this reference and the one before it must be uses, so a definition ends the run.
          // The comparison is with the table of the group's first member, not with the previous
          // reference.
          joined = open && simple && !def && !(prev && TrRefIsDef(prev)) && SameSubscripts(gtable, tab, maxuf);
          if (joined) {
            for (int32_t j = 0; j < nst; ++j) {
              gmin[(size_t)j] = std::min(gmin[(size_t)j], offsets[(size_t)j]);
              gmax[(size_t)j] = std::max(gmax[(size_t)j], offsets[(size_t)j]);
            }
            ++c;
          } else {
            new_term = true;
          }
        }
      }
      if (tab) earlier.push_back(tab);
      // The group ends at a reference that does not extend it, and at the last reference in any
      // case, after that one has been counted if it joined. This must come before the new term is
      // made, because the current reference may open a group that reuses the same variables.
      if (open && !(has_succ && (duplicate || joined))) {
        TREE* Rk = R[pend_k ? 1 : 0];
        TREE_NODE* rk = roots[pend_k ? 1 : 0];
        if (!pend_r) {
          TR_INTERNAL("Expect TermNode != NULL ???");
        } else {
          // The list holds two vectors of nst elements: the group's span in each loop, then a row
          // of DV_END that terminates it.
          std::vector<DepVectorElem> v((size_t)nst * 2);
          for (int32_t j = 0; j < nst; ++j) {
            int32_t d = gmax[(size_t)j] - gmin[(size_t)j];
            // Wide spans are limited before the narrowing cast, so a span of 300 is stored as 125.
            v[(size_t)j] = d >= 125 ? (DepVectorElem)125 : d < -124 ? (DepVectorElem)-125 : (DepVectorElem)d;
            v[(size_t)(nst + j)] = DV_END;
          }
          int32_t cnt = 0;
          DepVectorElem* mapped = ComputeNewDepVectorList(nst, v.data(), T, 1, &cnt);
          bool irregular = false;
          int32_t len = mapped ? DepVectorListLength(mapped, n) : 0;
          // Only the innermost group_size positions are examined. The span is unusable if another
          // mapped vector that can agree with an equal prefix differs there, or if an unrolled
          // loop's element is not a plain distance.
          for (int32_t p = std::max(0, n - group_size); p < n && len > 0; ++p) {
            for (int32_t w = 1; w < len; ++w)
              if (mapped[(size_t)w * n + p] != mapped[p] && DepPrefixAdmitsEqual(n, mapped + (size_t)w * n, p))
                irregular = true;
            if (in_set(S & gset, p) && !DepElemIsDistance(mapped[p])) irregular = true;
          }
          if (c < 2 || irregular || len == 0) {
            append(Rk, rk, pend_r);
            append(LS, rootls, pend_ls);
          } else {
            TREE_NODE* M = PolynomialNewNode(Rk, 0, nullptr, POLYNOMIAL_MAX);
            append(Rk, rk, M);
            TREE_NODE* Lm = PolynomialNewNode(LS, 0, nullptr, POLYNOMIAL_MAX);
            append(LS, rootls, Lm);
            // The copies have to be taken before the originals are multiplied by c below, because
            // the second child of each MAX node starts from the unscaled term.
            TREE_NODE* Tc = copy_term(Rk, n, pend_r);
            TREE_NODE* Uc = copy_term(LS, n, pend_ls);
            append(Rk, M, pend_r);
            append(Rk, M, Tc);
            append(LS, Lm, pend_ls);
            append(LS, Lm, Uc);
            for (TREE_NODE* f : {last_form(pend_r), last_form(pend_ls)})
              for (int32_t i = 0; i <= n; ++i) PolyNode(f)->coefficients[i] *= c;
            TREE_NODE* fr = PolyNode(Tc)->kind == POLYNOMIAL_PRODUCT ? Tc->first_child : Tc;
            TREE_NODE* fl = PolyNode(Uc)->kind == POLYNOMIAL_PRODUCT ? Uc->first_child : Uc;
            bool single_r = PolyNode(Tc)->kind != POLYNOMIAL_PRODUCT, single_l = PolyNode(Uc)->kind != POLYNOMIAL_PRODUCT;
            // Factors were created in ascending loop order over the same set, so stepping through
            // them along with p pairs each factor with its loop. Three references with spans {2,1}
            // and term x0·x1 give the children 3·x0·x1 and (x0+2)·(x1+1); at x0 = 4 and x1 = 2
            // these are 24 and 18.
            for (int32_t p = 0; p < n; ++p) {
              if (!in_set(S & gset, p)) continue;
              if (!fr) TR_INTERNAL("RnodeTemp = NULL ?");
              else PolyNode(fr)->coefficients[n] += mapped[p];
              if (!fl) TR_INTERNAL("LSnodeTemp = NULL ?");
              else PolyNode(fl)->coefficients[n] += mapped[p];
              fr = fr && !single_r ? fr->next_sibling : nullptr;
              fl = fl && !single_l ? fl->next_sibling : nullptr;
            }
          }
        }
        open = false;
        pend_r = pend_ls = nullptr;
        c = 0;
      }
      if (!new_term) continue;
      TREE* Rk = R[k ? 1 : 0];
      TREE_NODE* rk = roots[k ? 1 : 0];
      TREE_NODE *term_r, *term_ls;
      // The address does not change over any unrolled loop, so all copies of the body share one
      // register and one load or store.
      if (I == 0) {
        term_r = linear(Rk, n, -1, 0.0, 1.0);
        term_ls = linear(LS, n, -1, 0.0, 1.0);
      } else {
        // A product node is made only for two or more factors; last_form and copy_term treat a
        // lone linear form as the whole term.
        TREE_NODE* P = I >= 2 ? PolynomialNewNode(Rk, 0, nullptr, POLYNOMIAL_PRODUCT) : nullptr;
        TREE_NODE* P2 = I >= 2 ? PolynomialNewNode(LS, 0, nullptr, POLYNOMIAL_PRODUCT) : nullptr;
        term_r = P;
        term_ls = P2;
        for (int32_t u = 0; u < n; ++u) {
          if (!in_set(SL, u)) continue;
          // A definition gets coefficient 0, which makes its register term zero while its store is
          // still counted. The factor stays in place so that there is one per unrolled loop.
          TREE_NODE* fr = linear(Rk, n, u, def ? 0.0 : 1.0, 0.0);
          // Under model 2, a long-float reference that steps by one in this loop counts half an
          // access per copy, so x = 4 costs 2.
          bool half = model == 2 && type == DT_LONG_FLOAT && in_set(U, u);
          TREE_NODE* fl = linear(LS, n, u, half ? 0.5 : 1.0, 0.0);
          if (half) PolyNode(fl)->flags |= POLYNOMIAL_FLAG_SQRT;
          if (P) {
            append(Rk, P, fr);
            append(LS, P2, fl);
          } else {
            term_r = fr;
            term_ls = fl;
          }
        }
      }
      if (k == 2) {
        TREE_NODE* f = last_form(term_r);
        for (int32_t i = 0; i <= n; ++i) PolyNode(f)->coefficients[i] *= 2.0;
      }
      // A group opens only if another reference follows, because groups are closed while visiting
      // a later reference; a term left pending at the end of the list would be lost.
      if (simple && has_succ) {
        open = true;
        pend_r = term_r;
        pend_ls = term_ls;
        pend_k = k;
        c = 1;
        gtable = tab;
        gset = L;
        for (int32_t j = 0; j < nst; ++j) gmin[(size_t)j] = gmax[(size_t)j] = offsets[(size_t)j];
      } else {
        append(Rk, rk, term_r);
        append(LS, rootls, term_ls);
      }
    }
  }
}

// Charges each table entry one register per copy that needs its own value, then adds the scalars
// as constants, since their count does not grow with unrolling. Only the w innermost loops can
// become factors.
void RegCostScalars(int32_t n, uint32_t S, int32_t w, SHELF* table, LINKED_LIST* scalars, LstNode* outer,
                    TREE** fixed, TREE** floating) {
  TREE_NODE *root0, *root1;
  TREE* R[2] = {new_sum_tree(&root0), new_sum_tree(&root1)};
  TREE_NODE* roots[2] = {root0, root1};
  int32_t entries = table ? ShelfCount(table) - 1 : 0;
  for (int32_t e = 1; e <= entries; ++e) {
    auto* en = static_cast<ScalarRepEntry*>(ShelfGet(table, e));
    int32_t nil = std::clamp(en->NumInnermostLoops, 0, n);
    uint32_t eset = entry_loop_set(en, outer);
    std::vector<int32_t> loops;
    for (int32_t u = std::max(0, n - w); u < n; ++u) {
      if (!in_set(S, u)) continue;
      // A loop outside the entry's innermost loops always multiplies it; one inside does so only
      // if the subscript varies with it. With n = w = 3, all loops unrolled, NumInnermostLoops = 1
      // and eset = {0,1}, the term is x0·x1, and loop 2 reuses the same register.
      if (u < n - nil || in_set(eset, u)) loops.push_back(u);
    }
    uint32_t text = en->Refs && ShelfCount(en->Refs) ? static_cast<ScrRef*>(ShelfGet(en->Refs, 0))->Text : 0;
    int32_t k = RegisterClassOfType(result_type(text));
    TREE* Rk = R[k ? 1 : 0];
    TREE_NODE* last;
    if (loops.empty()) {
      last = linear(Rk, n, -1, 0.0, 1.0);
      append(Rk, roots[k ? 1 : 0], last);
    } else if (loops.size() == 1) {
      last = linear(Rk, n, loops[0], 1.0, 0.0);
      append(Rk, roots[k ? 1 : 0], last);
    } else {
      TREE_NODE* P = PolynomialNewNode(Rk, 0, nullptr, POLYNOMIAL_PRODUCT);
      append(Rk, roots[k ? 1 : 0], P);
      last = nullptr;
      for (int32_t u : loops) {
        last = linear(Rk, n, u, 1.0, 0.0);
        append(Rk, P, last);
      }
    }
    if (k == 2)
      for (int32_t i = 0; i <= n; ++i)
        if (PolyNode(last)->coefficients[i] != 0.0) PolyNode(last)->coefficients[i] *= 2.0;
  }
  int32_t fixed_count = 0, float_count = 0;
  for (LINKED_LIST_NODE* hp = scalars ? LnkListFirst(scalars) : nullptr; hp; hp = LnkListNext(scalars, hp)) {
    auto* h = reinterpret_cast<IOHeader*>(hp);
    if (h->Word) continue;
    // A scalar is counted at most once: the first reference that decides its class breaks out.
    // Induction references are passed over, so a scalar with no other kind adds nothing.
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      int32_t k = RegisterClassOfType(result_type(TrRefText(r)));
      if (k) {
        float_count += k;
        break;
      }
      bool def = TrRefIsDef(r);
      if (def) {
        // An induction variable lives in the loop's counter.
        uint32_t id = (uint32_t)r->Ref;
        // The bound on id is tested before the table is indexed.
        if (IvaState.Table && id <= IvaState.LastSsa && IvaState.Table[id].Form) continue;
      } else if (IVAResultsLive() && IVAIsInductionAssign((uint32_t)r->Ref)) {
        continue;
      }
      ++fixed_count;
      break;
    }
  }
  if (entries > 0) {
    if (fixed_count > 0) append(R[0], root0, linear(R[0], n, -1, 0.0, fixed_count));
    if (float_count > 0) append(R[1], root1, linear(R[1], n, -1, 0.0, float_count));
    *fixed = R[0];
    *floating = R[1];
  } else {
    *fixed = constant_tree(n, fixed_count);
    *floating = constant_tree(n, float_count);
  }
}

namespace {
// Registers that entries need beside their first when their loops are
// unrolled: count[u] · x_u less one per entry, per register class.
void unroll_extra(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& entries, TREE** fixed,
                  TREE** floating) {
  TREE_NODE *root0, *root1;
  TREE* R[2] = {new_sum_tree(&root0), new_sum_tree(&root1)};
  TREE_NODE* roots[2] = {root0, root1};
  std::vector<double> count[2] = {std::vector<double>((size_t)n, 0.0), std::vector<double>((size_t)n, 0.0)};
  int32_t num[2] = {0, 0};
  for (auto [nil, k] : entries) {
    int32_t c = k ? 1 : 0;
    // Only the entry's own innermost loops multiply it. Two fixed entries with nil = 1 and n = 2
    // give 2·x1 - 2, which is 0 when x1 = 1 and 6 when x1 = 4.
    for (int32_t u = std::max(0, n - std::clamp(nil, 0, n)); u < n; ++u) count[c][(size_t)u] += 1.0;
    ++num[c];
  }
  for (int32_t c = 0; c < 2; ++c) {
    // A class without entries keeps its sum node with no terms under it.
    if (!num[c]) continue;
    double* f = PolynomialNewCoefficients(n);
    for (int32_t u = 0; u < n; ++u) f[u] = count[c][(size_t)u];
    f[n] = -num[c];
    append(R[c], roots[c], PolynomialNewLinear(R[c], f));
  }
  *fixed = R[0];
  *floating = R[1];
}
}  // namespace

// The unroll set and loop window are accepted but unnamed, so the result depends on n and the
// entries alone. It covers the registers beyond each entry's first.
void RegCostScalarRepUnroll(int32_t n, uint32_t, int32_t, SHELF* table, TREE** fixed, TREE** floating) {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (int32_t e = 1; table && e < ShelfCount(table); ++e) {
    auto* en = static_cast<ScalarRepEntry*>(ShelfGet(table, e));
    uint32_t text = en->Refs && ShelfCount(en->Refs) ? static_cast<ScrRef*>(ShelfGet(en->Refs, 0))->Text : 0;
    entries.push_back({en->NumInnermostLoops, RegisterClassOfType(result_type(text))});
  }
  unroll_extra(n, entries, fixed, floating);
}

// The accumulators of the reductions cost as scalar-replacement entries
// unrolled over their reduction loops: one more register per copy.
void RegCostAccumulators(int32_t n, uint32_t, int32_t, SHELF* acc, TREE** fixed, TREE** floating) {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (int32_t e = 1; acc && e < ShelfCount(acc); ++e) {
    auto* en = static_cast<ReductionAccumEntry*>(ShelfGet(acc, e));
    // The class comes from the accumulator's first scalar reference; with none, text 0 places it
    // in the fixed class.
    uint32_t text = en->ScalarRefs && ShelfCount(en->ScalarRefs)
                        ? static_cast<ScrRef*>(ShelfGet(en->ScalarRefs, 0))->Text
                        : 0;
    entries.push_back({en->NumInnermostLoops, RegisterClassOfType(result_type(text))});
  }
  unroll_extra(n, entries, fixed, floating);
}
