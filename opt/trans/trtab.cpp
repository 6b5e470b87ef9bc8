// The internal transformation table of a nest, the linearity tables and
// the legality of a step, the application of a sequence, and the
// transcription table.
#include "opt/trans/trtab.h"

#include <cstring>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "opt/trans/trlst.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

template <class T>
T* zalloc(size_t count, const char* type) {
  size_t bytes = count * sizeof(T);
  return static_cast<T*>(QRL_CALLOC((uint32_t)(bytes ? bytes : sizeof(T)), LT_ASTI_T, type));
}

bool mentions(uint32_t t, int32_t n, const uint32_t* idx, int depth = 0) {
  HilText* x = hilText(t);
  if (!x || depth > 200) return false;
  if (x->OpCode == OP_R_VAL || x->OpCode == OP_L_VAL) {
    uint32_t d = hilTxOpnds(x)[0];
    for (int32_t k = 0; k < n; ++k)
      if (idx[k] == d) return true;
    return false;
  }
  uint32_t k = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < k; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && mentions(hilTxOpnds(x)[i], n, idx, depth + 1))
      return true;
  return false;
}

// The invariant part of an affine form as HIL text.
uint32_t invariant_text(const TrLinear& f) {
  uint32_t s = f.Const ? ImmExpr((int32_t)f.Const) : 0;
  for (auto& p : f.Sym)
    s = AddExprs(s, MulExprs(ImmExpr((int32_t)p.first), hilCopyTextTree(HilTextId(p.second)).raw()));
  return s;
}

bool bound_row(InternalTransTable_* t, int32_t i, uint32_t text, const uint32_t* idx, bool upper) {
  elem_Ptr* row = upper ? &BUe(t, i, 0) : &BLe(t, i, 0);
  int32_t n = t->n;
  if (!text) return false;
  if (!mentions(text, n, idx)) {
    row[0] = MakeElem(hilCopyTextTree(HilTextId(text)).raw());
    return true;
  }
  TrLinear f;
  if (!TrLinearForm(text, n, idx, &f)) return false;
  for (int32_t k = i; k < n; ++k)
    if (f.Coef[k]) return false;
  row[0] = MakeElem(invariant_text(f));
  for (int32_t j = 0; j < i; ++j)
    if (f.Coef[j]) row[j + 1] = NewConstElem((int32_t)f.Coef[j]);
  return true;
}

// The value of a bound row at the extremes of the outer indexes: the
// smallest (largest when `high`), with lo[j] and hi[j] the range of the
// index of each outer loop j.
uint32_t row_extreme(const elem_Ptr* row, int32_t i, const std::vector<elem_Type*>& lo,
                     const std::vector<elem_Type*>& hi, bool high, bool again = false) {
  uint32_t sum = ElemText(again ? CopyElem(row[0]) : row[0]);
  for (int32_t j = 0; j < i; ++j) {
    elem_Type* c = row[j + 1];
    if (!c) continue;
    if (c->kind != 0) TR_INTERNAL("Bound calculation cannot handle the case when coefficientis non constant");
    bool pos = c->kind == 0 ? c->value > 0 : true;
    elem_Type* ext = (high ? pos : !pos) ? hi[(size_t)j] : lo[(size_t)j];
    sum = AddExprs(sum, MulExprs(ElemText(c), ElemText(CopyElem(ext))));
  }
  return sum;
}

// MIN of a loop is its lower bound at its smallest, MAX its upper bound at
// its largest (for a loop with invariant bounds, its first and last
// values), each taken over the ranges of the outer indexes.  The range of
// a loop's own index is [MIN, MAX] only when it counts upwards; one that
// counts down runs from its largest lower bound down to its smallest upper
// bound, and one whose step has no known sign lies within both.
void compute_extremes(InternalTransTable_* t) {
  int32_t n = t->n;
  std::vector<elem_Type*> lo((size_t)n, nullptr), hi((size_t)n, nullptr);
  for (int32_t i = 0; i < n; ++i) {
    t->MIN[i] = MakeElem(row_extreme(&BLe(t, i, 0), i, lo, hi, false));
    t->MAX[i] = MakeElem(row_extreme(&BUe(t, i, 0), i, lo, hi, true));
    elem_Type* s = t->BS[i];
    if (i + 1 == n || (s && s->kind == 0 && s->value > 0)) {
      lo[(size_t)i] = t->MIN[i];
      hi[(size_t)i] = t->MAX[i];
      continue;
    }
    elem_Type* high_lower = MakeElem(row_extreme(&BLe(t, i, 0), i, lo, hi, true, true));
    elem_Type* low_upper = MakeElem(row_extreme(&BUe(t, i, 0), i, lo, hi, false, true));
    if (s && s->kind == 0) {
      lo[(size_t)i] = low_upper;
      hi[(size_t)i] = high_lower;
      continue;
    }
    uint32_t l2[2] = {ElemText(CopyElem(t->MIN[i])), ElemText(low_upper)};
    uint32_t h2[2] = {ElemText(high_lower), ElemText(CopyElem(t->MAX[i]))};
    lo[(size_t)i] = MakeElem(GenIntrinsicCall("MIN", 2, l2));
    hi[(size_t)i] = MakeElem(GenIntrinsicCall("MAX", 2, h2));
  }
}

const char* bound_name(boundsType b) {
  switch (b) {
    case INVAR_B: return "INVAR_B";
    case LINEAR_B: return "LINEAR_B";
    case UNKNOWN_B: return "UNKNOWN_B";
    default: return "heh?";
  }
}
const char* bound_pad(boundsType b) {
  switch (b) {
    case INVAR_B: return "%s    ";
    case LINEAR_B: return "%s   ";
    case UNKNOWN_B: return "%s  ";
    default: return "%s       ";
  }
}
const char* step_name(stepType s) {
  switch (s) {
    case ONE_S: return "ONE_S";
    case CONST_S: return "CONST_S";
    case INVAR_S: return "INVAR_S";
    case UNKNOWN_S: return "UNKNOWN_S";
    default: return "heh?";
  }
}
const char* step_pad(stepType s) {
  switch (s) {
    case ONE_S: return "%s      ";
    case CONST_S: return "%s    ";
    case INVAR_S: return "%s    ";
    case UNKNOWN_S: return "%s  ";
    default: return "%s       ";
  }
}

void print_stmts(assignStats_* a) {
  for (; a; a = a->next) {
    listing_printf("\n---------------------\n");
    PrtStmtEntry(a->stmt, 2);
  }
}

}  // namespace

InternalTransTable_* NewInternalTable(int32_t startn, int32_t n) {
  auto* t = zalloc<InternalTransTable_>(1, "struct InternalTransTable_");
  t->startn = startn;
  t->n = n;
  t->NEWINDEX = zalloc<uint32_t>((size_t)n, "TX_INDEX");
  t->BL = zalloc<elem_Ptr>((size_t)(n * (n + 1)), "elem_Ptr");
  t->BU = zalloc<elem_Ptr>((size_t)(n * (n + 1)), "elem_Ptr");
  t->BS = zalloc<elem_Ptr>((size_t)n, "elem_Ptr");
  t->MIN = zalloc<elem_Ptr>((size_t)n, "elem_Ptr");
  t->MAX = zalloc<elem_Ptr>((size_t)n, "elem_Ptr");
  return t;
}

InternalTransTable_* init_InternalTransTable(int32_t n, const uint32_t* loops) {
  if (n <= 0 || n > TR_MAX_NEST) return nullptr;
  InternalTransTable_* t = NewInternalTable(n, n);
  uint32_t idx[TR_MAX_NEST];
  for (int32_t i = 0; i < n; ++i) {
    auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loops[i]));
    if (!l || l->h.STMT_KIND != STMT_KIND_LOOP || !l->IndexVar) return nullptr;
    idx[i] = hilTxOpnds(hilText(l->IndexVar))[0];
  }
  for (int32_t i = 0; i < n; ++i) {
    auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loops[i]));
    uint32_t r = hilCopyTextTree(HilTextId(l->IndexVar)).raw();
    t->NEWINDEX[i] = hilChangeTxSide(HilTextId(r), 2).raw();
    if (!bound_row(t, i, l->InitialVal, idx, false) || !bound_row(t, i, l->FinalVal, idx, true)) {
      TR_INTERNAL("Unexpected non-linearity in init_InternalTransTable ???");
      return nullptr;
    }
    // The step of the DO statement: a constant, or an expression of
    // variables that the nest does not index.
    if (!l->StepVal) {
      t->BS[i] = NewConstElem(1);
    } else {
      if (mentions(l->StepVal, n, idx)) {
        TR_INTERNAL("Unexpected non-linearity in init_InternalTransTable ???");
        return nullptr;
      }
      t->BS[i] = MakeElem(hilCopyTextTree(HilTextId(l->StepVal)).raw());
    }
    // A zero step is an error of the program; its loop is left as it is.
    if (ElemIsConst(t->BS[i], 0)) return nullptr;
  }
  compute_extremes(t);
  init_LinearityTables(n, t);
  if (TrTraceOn()) {
    listing_printf("\nAfter init_InternalTransTable:\n-----------------------------\n");
    PrintInternalTransTable(t);
  }
  return t;
}

void init_LinearityTables(int32_t n, InternalTransTable_* t) {
  t->S = zalloc<stepType>((size_t)n, "stepType");
  for (int32_t i = 0; i < n; ++i) {
    elem_Type* s = t->BS[i];
    t->S[i] = !s ? ONE_S : s->kind == 0 ? (s->value == 1 ? ONE_S : CONST_S) : INVAR_S;
  }
  if (n <= 1) {
    t->LB = t->UB = nullptr;
  } else {
    t->LB = zalloc<boundsType>((size_t)((n - 1) * (n - 1)), "boundsType");
    t->UB = zalloc<boundsType>((size_t)((n - 1) * (n - 1)), "boundsType");
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j) {
        for (int u = 0; u < 2; ++u) {
          elem_Type* e = u ? BUe(t, i, j + 1) : BLe(t, i, j + 1);
          boundsType b = INVAR_B;
          if (e) {
            int known = 0;
            if (e->kind == 0) b = LINEAR_B;
            else {
              GetIntVal(HilTextId((uint32_t)e->value), &known);
              b = known ? LINEAR_B : UNKNOWN_B;
            }
          }
          (u ? t->UB : t->LB)[(n - 1) * (i - 1) + j] = b;
        }
      }
  }
  if (TrTraceOn()) {
    listing_printf("\ninit_LinearityTables :\n---------------------\n");
    PrintLinearityTables(n, nullptr, t->LB, t->UB, t->S);
  }
}

bool errorFound(const InternalTransTable_* t) {
  bool bad = false;
  if (!t) return true;
  if (t->startn <= 0) {
    listing_printf("errorFound:invalid value for old_n %d\n", t->startn);
    bad = true;
  }
  if (t->n <= 0) {
    listing_printf("errorFound:invalid value for new_n %d\n", t->n);
    bad = true;
  }
  if (!t->BS) {
    listing_printf("errorFound: BS is NULL\n");
    bad = true;
  }
  if (!t->BL) bad = true;
  if (!t->BU) {
    listing_printf("errorFound: BU is NULL\n");
    bad = true;
  }
  if (!t->NEWINDEX) {
    listing_printf("errorFound: Index is NULL\n");
    bad = true;
  }
  return bad;
}

namespace {

boundsType lbe(const boundsType* T, int32_t n, int32_t i, int32_t j) {
  return T && i >= 1 && j < i ? T[(n - 1) * (i - 1) + j] : INVAR_B;
}

bool unimod_legal(int32_t n, const boundsType* LB, const boundsType* UB, const stepType* S) {
  if (n > 0 && S[0] > CONST_S) return false;
  for (int32_t i = 1; i < n; ++i) {
    if (S[i] > CONST_S) return false;
    for (int32_t j = 0; j < i; ++j) {
      boundsType l = lbe(LB, n, i, j), u = lbe(UB, n, i, j);
      if (S[i] == CONST_S && (l != INVAR_B || u != INVAR_B)) return false;
      if (S[i] == ONE_S && (l == UNKNOWN_B || u == UNKNOWN_B)) return false;
    }
  }
  return true;
}

bool permute_needs_unimod(int32_t n, const Transformation* step, const boundsType* LB, const boundsType* UB) {
  for (int32_t i = 0; i < n; ++i)
    if (step->Data[i]) return true;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (step->PermutationMap[j] < step->PermutationMap[i] &&
          (lbe(LB, n, j, i) != INVAR_B || lbe(UB, n, j, i) != INVAR_B))
        return true;
  return false;
}

}  // namespace

bool IsLegalTrans(int32_t n, const Transformation* step, const boundsType* LB, const boundsType* UB,
                  const stepType* S) {
  switch (step->Tag) {
    case TR_IDENTITY:
    case TR_PARALLEL: return true;
    case TR_REVERSE_PERMUTE:
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) {
          if (step->PermutationMap[j] >= step->PermutationMap[i]) continue;
          if (lbe(LB, n, j, i) != INVAR_B || lbe(UB, n, j, i) != INVAR_B) {
            if (!unimod_legal(n, LB, UB, S)) return false;
          } else if (S[j] > INVAR_S) {
            return false;
          }
        }
      // A reversal rewrites the bounds as a unimodular step does.
      for (int32_t i = 0; i < n; ++i)
        if (step->Data[i] && !unimod_legal(n, LB, UB, S)) return false;
      return true;
    case TR_UNIMODULAR: return unimod_legal(n, LB, UB, S);
    case TR_BLOCKING:
      for (int32_t i = 0; i < n; ++i) {
        if (S[i] > CONST_S) return false;
        for (int32_t j = 0; j < i; ++j)
          if (lbe(LB, n, i, j) == UNKNOWN_B || lbe(UB, n, i, j) == UNKNOWN_B) return false;
      }
      return true;
    case TR_COALESCE:
      for (int32_t c = 0; c < step->NumCoalesceNests; ++c) {
        int32_t f = step->Data[2 * c], l = step->Data[2 * c + 1];
        if (f < 0 || l >= n || f > l) return false;
        for (int32_t k = f; k <= l; ++k) {
          if (S[k] == UNKNOWN_S) return false;
          for (int32_t m = f; m < k; ++m)
            if (lbe(LB, n, k, m) != INVAR_B || lbe(UB, n, k, m) != INVAR_B) return false;
        }
      }
      return true;
    default: TR_INTERNAL("IsLegalTrans: Unknown Transformation Tag"); return false;
  }
}

void transformLinearityTables(int32_t n, const Transformation* step, const boundsType* LB, const boundsType* UB,
                              const stepType* S, int32_t* nn, boundsType** LB2, boundsType** UB2, stepType** S2) {
  int32_t N = step->NewNumLoops;
  *nn = N;
  auto* nl = N > 1 ? zalloc<boundsType>((size_t)((N - 1) * (N - 1)), "boundsType") : nullptr;
  auto* nu = N > 1 ? zalloc<boundsType>((size_t)((N - 1) * (N - 1)), "boundsType") : nullptr;
  auto* ns = zalloc<stepType>((size_t)N, "stepType");
  auto set = [&](boundsType* T, int32_t i, int32_t j, boundsType v) {
    if (T && i >= 1 && j < i && i < N) T[(N - 1) * (i - 1) + j] = v;
  };
  int16_t tag = step->Tag;
  if (tag == TR_REVERSE_PERMUTE && permute_needs_unimod(n, step, LB, UB)) tag = TR_UNIMODULAR;
  switch (tag) {
    case TR_IDENTITY:
    case TR_PARALLEL:
      for (int32_t i = 0; i < n; ++i) {
        ns[i] = S[i];
        for (int32_t j = 0; j < i; ++j) {
          set(nl, i, j, lbe(LB, n, i, j));
          set(nu, i, j, lbe(UB, n, i, j));
        }
      }
      break;
    case TR_REVERSE_PERMUTE: {
      int32_t inv[TR_MAX_NEST];
      for (int32_t i = 0; i < n; ++i) inv[step->PermutationMap[i]] = i;
      for (int32_t i = 0; i < n; ++i) ns[step->PermutationMap[i]] = S[i];
      for (int32_t p = 1; p < N; ++p)
        for (int32_t q = 0; q < p; ++q) {
          bool b = inv[q] < inv[p];
          set(nl, p, q, b ? lbe(LB, n, inv[p], inv[q]) : INVAR_B);
          set(nu, p, q, b ? lbe(UB, n, inv[p], inv[q]) : INVAR_B);
        }
      break;
    }
    case TR_UNIMODULAR:
      for (int32_t i = 0; i < N; ++i) {
        ns[i] = ONE_S;
        for (int32_t j = 0; j < i; ++j) {
          set(nl, i, j, LINEAR_B);
          set(nu, i, j, LINEAR_B);
        }
      }
      break;
    case TR_BLOCKING: {
      int32_t f = step->Data[0], l = step->Data[1], b = l - f + 1;
      for (int32_t i = 0; i < f; ++i) {
        ns[i] = S[i];
        for (int32_t j = 0; j < i; ++j) {
          set(nl, i, j, lbe(LB, n, i, j));
          set(nu, i, j, lbe(UB, n, i, j));
        }
      }
      for (int32_t i = f; i <= l; ++i) ns[i] = CONST_S;
      for (int32_t m = 0; m < b; ++m) {
        int32_t r = l + 1 + m, o = f + m;
        for (int32_t c = 0; c < f; ++c) {
          set(nl, r, c, lbe(LB, n, o, c));
          set(nu, r, c, lbe(UB, n, o, c));
        }
        set(nl, r, f + m, LINEAR_B);
        set(nu, r, f + m, LINEAR_B);
        for (int32_t c = l + 1; c < r; ++c) {
          set(nl, r, c, lbe(LB, n, o, c - b));
          set(nu, r, c, lbe(UB, n, o, c - b));
        }
      }
      for (int32_t o = l + 1; o < n; ++o) {
        int32_t r = o + b;
        for (int32_t c = 0; c < f; ++c) {
          set(nl, r, c, lbe(LB, n, o, c));
          set(nu, r, c, lbe(UB, n, o, c));
        }
        for (int32_t c = l + 1; c < r; ++c) {
          set(nl, r, c, lbe(LB, n, o, c - b));
          set(nu, r, c, lbe(UB, n, o, c - b));
        }
      }
      for (int32_t p = l + 1; p < N; ++p) ns[p] = S[p - b];
      break;
    }
    case TR_COALESCE: {
      // The new position of every old loop's column (-1 inside a nest but
      // its first loop), and the nest of each old loop.
      int32_t col[TR_MAX_NEST], nest_of[TR_MAX_NEST];
      for (int32_t i = 0; i < n; ++i) nest_of[i] = -1;
      for (int32_t c = 0; c < step->NumCoalesceNests; ++c)
        for (int32_t k = step->Data[2 * c]; k <= step->Data[2 * c + 1]; ++k) nest_of[k] = c;
      int32_t p = 0;
      for (int32_t i = 0; i < n; ++i) {
        if (nest_of[i] >= 0 && i != step->Data[2 * nest_of[i]]) {
          col[i] = col[i - 1];
          continue;
        }
        col[i] = p++;
      }
      for (int32_t i = 0; i < n; ++i) {
        int32_t r = col[i];
        if (nest_of[i] >= 0) {
          if (i != step->Data[2 * nest_of[i]]) continue;
          int32_t f = i, l = step->Data[2 * nest_of[i] + 1];
          ns[r] = (r == 0) ? S[0] : ONE_S;
          bool unknown = false;
          for (int32_t k = f; k <= l; ++k) {
            if (S[k] == UNKNOWN_S) unknown = true;
            for (int32_t j = 0; j < k; ++j)
              if (lbe(LB, n, k, j) != INVAR_B || lbe(UB, n, k, j) != INVAR_B) unknown = true;
          }
          for (int32_t q = 0; q < r; ++q) set(nl, r, q, unknown ? UNKNOWN_B : INVAR_B);
          continue;
        }
        ns[r] = S[i];
        for (int32_t j = 0; j < i; ++j) {
          int32_t q = col[j];
          boundsType l = lbe(LB, n, i, j), u = lbe(UB, n, i, j);
          if (nest_of[j] >= 0) {
            l = l != INVAR_B ? UNKNOWN_B : INVAR_B;
            u = u != INVAR_B ? UNKNOWN_B : INVAR_B;
            if (nl && r >= 1 && q < r && nl[(N - 1) * (r - 1) + q] == UNKNOWN_B) l = UNKNOWN_B;
            if (nu && r >= 1 && q < r && nu[(N - 1) * (r - 1) + q] == UNKNOWN_B) u = UNKNOWN_B;
          }
          set(nl, r, q, l);
          set(nu, r, q, u);
        }
      }
      break;
    }
    default: TR_INTERNAL("Unknown Transformation Tag in transformLinearityTables"); break;
  }
  *LB2 = nl;
  *UB2 = nu;
  *S2 = ns;
  if (TrTraceOn()) {
    listing_printf("\ntransformLinearityTables :\n----------------\n");
    PrintLinearityTables(N, nullptr, nl, nu, ns);
  }
}

bool CheckTransformationLegality(int32_t n, const Transformation* step, boundsType* LB, boundsType* UB, stepType* S,
                                 boundsType** LB2, boundsType** UB2, stepType** S2) {
  if (!IsLegalTrans(n, step, LB, UB, S)) {
    *LB2 = LB;
    *UB2 = UB;
    *S2 = S;
    return false;
  }
  int32_t nn = 0;
  transformLinearityTables(n, step, LB, UB, S, &nn, LB2, UB2, S2);
  return true;
}

InternalTransTable_* SwitchOnTransformationTag(const Transformation* step, InternalTransTable_* table) {
  if (!step) return table;
  switch (step->Tag) {
    case TR_IDENTITY: return table;
    case TR_REVERSE_PERMUTE:
    case TR_UNIMODULAR: return unimod_InternalTransTable(step, table);
    case TR_BLOCKING: return block_InternalTransTable(step, table);
    case TR_COALESCE: return coalesce_InternalTransTable(step, table);
    case TR_PARALLEL:
      for (int32_t i = 0; i < table->n && i < TR_MAX_NEST; ++i)
        if (step->Data[i]) table->ParallelFlag[i] = 1;
      return table;
    default: TR_INTERNAL("Unknown Transformation Tag in SwitchOnTransformationTag"); return nullptr;
  }
}

InternalTransTable_* ApplyTransformationSequence(const Transformation* t, int all, InternalTransTable_* table) {
  InternalTransTable_* cur = table;
  for (const Transformation* s = t; s && cur; s = all ? s->Next : nullptr) {
    boundsType *lb = nullptr, *ub = nullptr;
    stepType* st = nullptr;
    if (!CheckTransformationLegality(cur->n, s, cur->LB, cur->UB, cur->S, &lb, &ub, &st)) {
      if (TrTraceOn()) {
        listing_printf("Legality testing failed for this transformation\n");
        PrintLinearityTables(cur->n, s, cur->LB, cur->UB, cur->S);
      }
      // A step whose bounds cannot be proved legal here (a bound that is
      // not linear in the new indexes) is not applied: the nest stays as
      // it is written.  That is an answer, not a broken invariant.
      return nullptr;
    }
    InternalTransTable_* next = SwitchOnTransformationTag(s, cur);
    if (!next) return nullptr;
    next->LB = lb;
    next->UB = ub;
    next->S = st;
    cur = next;
  }
  return cur;
}

uint32_t GenBoundExpr(int32_t n, int32_t k, const uint32_t* NEWINDEX, elem_Ptr* row, int upper) {
  (void)k;
  constexpr int32_t kTerms = 50;
  uint32_t sum[kTerms] = {};
  int32_t div[kTerms];
  bool used[kTerms] = {};
  for (int32_t i = 0; i < kTerms; ++i) div[i] = 1;
  int32_t top = -1;
  for (int32_t c = 0; c <= n; ++c)
    for (elem_Type* e = row[c]; e; e = e->next) {
      if (e->divisor < 1) {
        listing_printf("The element %8X is not properly allocated", TrStable(e));
        continue;
      }
      int32_t t = e->term;
      if (t < 0 || t >= kTerms) continue;
      used[t] = true;
      if (t > top) top = t;
      div[t] = e->divisor;
      uint32_t part;
      if (c == 0) part = ElemText(CopyElem(e));
      else if (ElemIsConst(e, 1)) part = hilCopyTextTree(HilTextId(NEWINDEX[c - 1])).raw();
      else part = MulExprs(ElemText(CopyElem(e)), hilCopyTextTree(HilTextId(NEWINDEX[c - 1])).raw());
      sum[t] = AddExprs(sum[t], part);
    }
  uint32_t terms[kTerms];
  int32_t count = 0;
  for (int32_t t = 0; t <= top; ++t) {
    if (!used[t]) continue;
    uint32_t s = sum[t] ? sum[t] : ImmExpr(0);
    // The exact rounding of a quotient: a lower bound rounds up, an upper
    // bound rounds down, whatever the signs.
    if (div[t] != 1) s = upper ? FloorDivExpr(s, div[t]) : CeilDivExpr(s, div[t]);
    terms[count++] = s;
  }
  if (count == 0) return ImmExpr(0);
  if (count == 1) return terms[0];
  return GenIntrinsicCall(upper ? "MIN" : "MAX", count, terms);
}

transcriptionTable_* build_transcriptionTable(InternalTransTable_* t) {
  if (errorFound(t) || t->n > TR_MAX_NEST) return nullptr;
  auto* x = zalloc<transcriptionTable_>(1, "struct transcriptionTable_");
  x->oldNumLoops = t->startn;
  x->newNumLoops = t->n;
  int32_t n = t->n;
  for (int32_t i = 0; i < n; ++i) {
    x->NEWINDEX[i] = t->NEWINDEX[i];
    x->parallel[i] = t->ParallelFlag[i];
  }
  x->init[0] = t->outer;
  x->init[n] = t->inner;
  for (int32_t k : {0, n})
    for (assignStats_* a = x->init[k]; a; a = a->next) {
      auto* e = reinterpret_cast<HilEvalStmt*>(hilStmt(a->stmt));
      e->EvalExpr = SimplifyExpr(HilTextId(e->EvalExpr)).raw();
    }
  for (int32_t i = 0; i < n; ++i) {
    x->step[i] = SimplifyExpr(HilTextId(ElemText(CopyElem(t->BS[i])))).raw();
    x->low[i] = SimplifyExpr(HilTextId(GenBoundExpr(n, i, t->NEWINDEX, &BLe(t, i, 0), 0))).raw();
    x->high[i] = SimplifyExpr(HilTextId(GenBoundExpr(n, i, t->NEWINDEX, &BUe(t, i, 0), 1))).raw();
  }
  for (int32_t i = 0; i < n; ++i) x->NEWINDEX[i] = hilChangeTxSide(HilTextId(x->NEWINDEX[i]), 1).raw();
  if (TrTraceOn()) {
    listing_printf("\nbuild_transcriptionTable:\n-------------------------\n");
    PrintTranscriptionTable(x);
  }
  return x;
}

// Printers.

void PrintElemMatrix(int32_t rows, int32_t cols, elem_Ptr* lists, const char* label) {
  listing_printf("%s\n", label);
  for (int32_t i = 0; i < rows; ++i) {
    listing_printf("     ");
    for (int32_t j = 0; j < cols; ++j) {
      elem_Type* e = lists[i * cols + j];
      if (!e) listing_printf("(nil) ");
      for (; e; e = e->next) {
        if (e->kind == 0) listing_printf("%d", e->value);
        else PrtExprTree((uint32_t)e->value, 0);
        listing_printf(",term=%d", e->term);
        if (e->next) listing_printf("-->");
      }
      listing_printf("   ");
    }
    listing_printf("\n");
  }
}

void PrintIntMatrix(int32_t rows, int32_t cols, const int32_t* m, const char* label) {
  listing_printf("%s\n", label);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) listing_printf("%d %c", m[i * cols + j], j == cols - 1 ? '\n' : ' ');
}

void PrintInternalTransTable(InternalTransTable_* t) {
  listing_printf("\n\nPrinting InternalTransTable_ struct:\n-----------------------------------\n");
  listing_printf("Value of 'startn'=%d\n", t->startn);
  listing_printf("Value of current 'n'=%d\n", t->n);
  PrintElemMatrix(t->n, t->n + 1, t->BL, "BL = ");
  PrintElemMatrix(t->n, t->n + 1, t->BU, "BU = ");
  PrintElemMatrix(t->n, 1, t->BS, "BS = ");
  PrintElemMatrix(t->n, 1, t->MIN, "MIN = ");
  PrintElemMatrix(t->n, 1, t->MAX, "MAX = ");
  listing_printf("ParallelFlag =");
  for (int32_t i = 0; i < t->n; ++i) listing_printf(" %d", t->ParallelFlag[i]);
  listing_printf("\n");
  listing_printf("\nINNER STATEMENTS:\n");
  print_stmts(t->inner);
  listing_printf("\nOUTER STATEMENTS:\n");
  print_stmts(t->outer);
  listing_flush();
}

void PrintLinearityTables(int32_t n, const Transformation* step, const boundsType* LB, const boundsType* UB,
                          const stepType* S) {
  listing_printf("Printing Linearity Tables \n");
  if (step) PrintTransformationSequence(step, 0);
  for (int u = 0; u < 2; ++u) {
    listing_printf("%s\n", u ? "Upper Bound Linearity Table" : "Lower Bound Linearity Table");
    const boundsType* T = u ? UB : LB;
    for (int32_t i = 1; i < n; ++i) {
      for (int32_t j = 0; j < i; ++j) {
        boundsType b = T ? T[(n - 1) * (i - 1) + j] : INVAR_B;
        listing_printf(bound_pad(b), bound_name(b));
      }
      listing_printf("\n");
    }
    listing_printf("\n");
  }
  listing_printf("Step Linearity Table\n");
  for (int32_t i = 0; i < n; ++i) {
    stepType s = S ? S[i] : ONE_S;
    listing_printf(step_pad(s), step_name(s));
    listing_printf("\n");
  }
  listing_printf("\n");
}

void PrintTranscriptionTable(const transcriptionTable_* t) {
  listing_printf("\n");
  listing_printf("oldNumLoops= %d\n", t->oldNumLoops);
  listing_printf("newNumLoops= %d\n", t->newNumLoops);
  listing_printf("\n");
  for (int32_t k = 0; k < t->newNumLoops; ++k) {
    listing_printf("%s %d = ", "NEWINDEX- ", k);
    PrtExprTree(t->NEWINDEX[k], 0);
  }
  const char* heads[3] = {"NEW LOW BOUNDS:\n---------------\n", "NEW HIGH BOUNDS:\n----------------\n",
                          "NEW STEP VALUES:\n----------------\n"};
  const uint32_t* cols[3] = {t->low, t->high, t->step};
  for (int h = 0; h < 3; ++h) {
    listing_printf("\n%s", heads[h]);
    for (int32_t k = 0; k < t->newNumLoops; ++k) {
      PrtExprTree(cols[h][k], 0);
      listing_printf("\n");
    }
  }
  for (int32_t k = 0; k <= t->newNumLoops; ++k) {
    listing_printf("\nPRINTING INIT STATEMENTS BEFORE LOOP %d:\n--------", k);
    print_stmts(t->init[k]);
  }
}
