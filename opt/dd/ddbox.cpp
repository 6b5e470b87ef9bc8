// The dependence test's entry and driver: input checks, linearisation,
// the exact single-variable tests, per input vector the exact answer or the
// later stages, then the assumption options and the dependence reports.
#include "opt/dd/ddbox.h"

#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "opt/dd/ddbox1.h"
#include "opt/optcore.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// The records of the fixed per-call tables of a test.
constexpr int32_t kDDFixedRecords = 31;

bool unit_bit(HilOptField f) { return hilComP && hil_opt_bit(hilComP, f); }

// count cleared elements: the fixed array when it may be used and they fit
// in it, else room made in the vector.
template <class T, size_t N>
T* cleared(T (&fixed)[N], std::vector<T>& room, size_t count, bool may_use_fixed) {
  if (may_use_fixed && count <= N) {
    memset(fixed, 0, sizeof(T) * count);
    return fixed;
  }
  room.assign(count, T{});
  return room.data();
}

}  // namespace

bool DDTrace() {
  return unit_bit(hilopt::astitrace_a) || unit_bit(hilopt::astitrace_ss) || unit_bit(hilopt::astitrace_sc) ||
         unit_bit(hilopt::astitrace_t);
}
bool DDTraceT() { return unit_bit(hilopt::astitrace_t); }

int64_t DDAdd(DDTest* t, int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) {
    t->Overflow = 1;
    return 0;
  }
  return r;
}
int64_t DDSub(DDTest* t, int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) {
    t->Overflow = 1;
    return 0;
  }
  return r;
}
int64_t DDMul(DDTest* t, int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) {
    t->Overflow = 1;
    return 0;
  }
  return r;
}

SA_TABLE_ENTRY* DDEntry(DDTest* t, SA_TABLE* table, int side, int32_t j, int32_t k) {
  DDBoxVars& v = t->Vars[j];
  if (v.Owner == 0 || v.Owner == side) {
    int32_t col = v.Column;
    if (col < 0 || col >= table->Loops) return nullptr;
    return &table->Rows[k][col];
  }
  return nullptr;
}

int32_t SplitLexPositive(const DepVectorElem* v, int32_t n, const DepVectorElem* inner, int32_t m,
                         DepVectorElem* out) {
  // One part per loop that can carry the dependence: '=' before it, '<'
  // (or the positive distance) at it.  An element that cannot be positive
  // but admits '=' ('>=') passes its '=' on to the later loops.
  int32_t written = 0;
  for (int32_t p = 0; p < n; ++p) {
    DepVectorElem e = v[p];
    if (e == DV_EQ) continue;
    if (DepElemAdmitsPositive(e)) {
      for (int32_t i = 0; i < p; ++i) out[written + i] = DV_EQ;
      out[written + p] = DepElemIsDistance(e) ? e : DV_LT;
      for (int32_t i = p + 1; i < n; ++i) out[written + i] = v[i];
      written += n;
    }
    if (!DepElemAdmitsEqual(e)) return written;
  }
  // The all-'=' part counts when the first inner element that is not '='
  // or '>=' can be positive, or when there is none.
  for (int32_t i = 0; i < m; ++i) {
    DepVectorElem e = inner[i];
    if (e == DV_EQ || e == DV_GE) continue;
    if (e == DV_GT || (e < 0 && e >= -DV_MAX_DIST)) return written;
    break;
  }
  for (int32_t i = 0; i < n; ++i) out[written + i] = DV_EQ;
  return written + n;
}

namespace {

int32_t g_fill = 0;

void append(DDTest* t, const DepVectorElem* v, int32_t bytes, int32_t n) {
  int32_t count = n > 0 ? bytes / n : 0;
  DDBoxResultList = GrowDepVectorBuffer(count + 2, DDBoxResultList, n, g_fill, &DDBoxResultCapacity, t->Nested);
  memcpy(DDBoxResultList + g_fill, v, (size_t)bytes);
  g_fill += bytes;
}

// Replaces both tables by one-dimensional tables over their loops whose
// subscripts are the same constant: every direction stays possible.
void constant_pair(SA_TABLE** a, SA_TABLE** b) {
  SA_TABLE* x = NewLinearTable((*a)->Loops, *a);
  SA_TABLE* y = NewLinearTable((*b)->Loops, *b);
  x->Rows[0][x->Loops].Coef = 1;
  y->Rows[0][y->Loops].Coef = 1;
  *a = x;
  *b = y;
}

void vector_to_masks(DDTest* t, const DepVectorElem* v, uint8_t* masks) {
  for (int32_t j = 0; j < t->NVars; ++j) {
    if (j < t->BeginLoop) masks[j] = DM_EQ;
    else if (j <= t->EndLoop) masks[j] = DirectionMaskOfElem(v[j - t->BeginLoop]);
    else masks[j] = DM_ALL;
  }
}

// The directions a variable's loop bounds allow by themselves: none for a
// loop that runs no trip, '=' alone for a loop of one trip.
uint8_t bounds_dirs(DDBoxVars* v) {
  LoadLoopBounds(v);
  if (!v->LowKnown || !v->HighKnown || v->MinVaries || v->MaxVaries) return DM_ALL;
  if (v->U < v->L) return 0;
  if (v->U == v->L) return DM_EQ;
  return DM_ALL;
}

bool candidate_is_final(DDTest* t) {
  if (t->OpenCount > 0 || t->SivCount > 0) return false;
  for (int32_t j = 0; j < t->NVars; ++j) {
    DDBoxVars& v = t->Vars[j];
    if (!v.InUse) continue;
    if (v.Lba) {
      if ((v.Lba->Flags & LBA_MIN_VARIES) && !v.Lba->MinE) return false;
      if ((v.Lba->Flags & LBA_MAX_VARIES) && !v.Lba->MaxE) return false;
    }
    if (v.Con.Kind == DDC_LINE && !v.Con.Crossing) return false;
    if (v.Coupled > 0) return false;
  }
  return true;
}

bool ddbox1_applies(DDTest* t) {
  if (!DDBox1Enabled()) return false;
  bool some = t->Symbolic != 0;
  for (int32_t j = 0; j < t->NVars && !some; ++j)
    if (!t->Vars[j].Lba) some = true;
  if (!some || t->Indeterminate || t->SymCoef) return false;
  return t->NVars < 4 && t->Dims < 4;
}

// The input vectors themselves (split when only the non-negative ones are
// asked for): the answer when the test cannot decide.
void append_inconclusive(DDTest* t, const DepVectorElem* input, int32_t n, int positive_only) {
  for (const DepVectorElem* v = input; v[0] != DV_END; v += n) {
    if (!positive_only) {
      append(t, v, n, n);
      continue;
    }
    std::vector<DepVectorElem> out((size_t)(n * (n + 1)));
    int32_t w = SplitLexPositive(v, n, nullptr, 0, out.data());
    if (w > 0) append(t, out.data(), w, n);
  }
}

void issue_reports(DDTest* t, int32_t n) {
  SA_TABLE* a = t->T1;
  SA_TABLE* b = t->T2;
  if (!OptionBoolAnywhere(OPTKW_rpt_inlist) && !OptionBoolAnywhere(OPTKW_rpt_subject)) return;
  int32_t bl = t->BeginLoop;
  if (bl >= a->Loops || bl >= b->Loops) return;
  auto* la = static_cast<LBA_TABLE*>(a->LoopBounds[bl]);
  auto* lb = static_cast<LBA_TABLE*>(b->LoopBounds[bl]);
  if (!la || !lb || la->LoopStmt != lb->LoopStmt) return;
  HilStmtId st(la->LoopStmt);
  if (!OptionBool(OPTKW_rpt_inlist, st) && !OptionBool(OPTKW_rpt_subject, st)) return;
  for (const DepVectorElem* v = DDBoxResultList; v[0] != DV_END; v += n) {
    for (int32_t k = 0; k < n; ++k) {
      if (v[k] == DV_EQ) continue;
      if (bl + k < a->Loops) PrtDepMsg(2, a, b, static_cast<LBA_TABLE*>(a->LoopBounds[bl + k]));
      if (!DepElemAdmitsEqual(v[k])) break;
    }
  }
}

}  // namespace

void DDBox(SA_TABLE* first, SA_TABLE* second, int32_t common_nesting, int32_t begin_loop, int32_t end_loop,
           const DepVectorElem* input, int positive_only, int32_t) {
  PhaseTimerStart("Transformer.DDBox");
  DDBox0(first, second, common_nesting, begin_loop, end_loop, input, positive_only, 0);
  PhaseTimerStop("Transformer.DDBox");
}

void DDBox0(SA_TABLE* first, SA_TABLE* second, int32_t cn, int32_t bl, int32_t el, const DepVectorElem* input,
            int positive_only, int nested) {
  int32_t n = el - bl + 1;
  if (n < 1) n = 1;
  if (nested) {
    DDBoxResultCapacity = 500;
    DDBoxResultList = static_cast<DepVectorElem*>(QRL_ALLOC(500, LT_DDLOC, "DepVectorElem"));
  } else if (!DDBoxResultList) {
    DDBoxResultCapacity = 500;
    DDBoxResultList = static_cast<DepVectorElem*>(QRL_ALLOC(500, LT_COMPILATION, "DepVectorElem"));
  }
  // A nested test (the uniquevals recursion) runs in the middle of its
  // caller's: the caller's fill of the result list comes back with it.
  struct FillGuard {
    int32_t saved;
    bool on;
    ~FillGuard() {
      if (on) g_fill = saved;
    }
  } fill_guard{g_fill, nested != 0};
  g_fill = 0;
  DDTest test{};
  DDTest* t = &test;
  t->Nested = nested;
  t->PositiveOnly = positive_only;
  auto finish = [&]() {
    DDBoxResultList = GrowDepVectorBuffer(2, DDBoxResultList, n, g_fill, &DDBoxResultCapacity, nested);
    memset(DDBoxResultList + g_fill, DV_END, (size_t)n);
    if (!nested) qrlfreeLifetime(LT_DDLOC, 1, __FILE__, __LINE__);
  };
  bool bad = false;
  if (!first || !second) {
    DD_ERROR("Null subscript table pointers passed to DDBox\n");
    bad = true;
  } else {
    if (first->Dims != second->Dims || first->Dims < 1 || second->Dims < 1) {
      listing_printf("Improper dim counts in subs passed to DDBox \n");
      listing_printf("first subscript has %d dims, second has %d dims\n", first->Dims, second->Dims);
      DD_ERROR("Improper dim counts in subs passed to DDBox \n");
      bad = true;
    }
    if (first->Loops < 1 || second->Loops < 1 || cn < 1 || cn > first->Loops || cn > second->Loops) {
      listing_printf("Improper loop counts in subs passed to DDBox \n");
      listing_printf("loops of s1 = %d loops of s2 = %d comloops = %d\n", first->Loops, second->Loops, cn);
      DD_ERROR("Improper loop counts passed to DDBox \n");
      bad = true;
    }
  }
  if (bl < 0 || el < bl || el >= cn) bad = true;
  if (bad) {
    // A test that cannot run assumes a dependence under every input vector.
    if (input && el >= bl) {
      append_inconclusive(t, input, n, positive_only);
    }
    finish();
    return;
  }
  bool trace = DDTrace();
  if (trace) listing_printf("\n entering DDBox0 \n");

  // Linearisation of multi-dimensional subscripts.
  if (first->Dims > 1) {
    if (!(first->TableFlags & SAT_OPTPTRS)) SetExceedDimsFlag(first);
    if (!(second->TableFlags & SAT_OPTPTRS)) SetExceedDimsFlag(second);
    if ((first->TableFlags & SAT_LINEARISE) || (second->TableFlags & SAT_LINEARISE)) {
      uint32_t var = 0;
      if (first->RefText) {
        HilText* tx = hilText(first->RefText);
        if (tx) var = hilTxOpnds(tx)[0];
      }
      SA_TABLE* a = var ? DDLin(var, first, 0, first->Loops) : nullptr;
      SA_TABLE* b = var ? DDLin(var, second, 0, second->Loops) : nullptr;
      if (a && b) {
        first = a;
        second = b;
      } else {
        constant_pair(&first, &second);
      }
    }
  }
  t->T1 = first;
  t->T2 = second;
  t->CommonNesting = cn;
  t->BeginLoop = bl;
  t->EndLoop = el;
  t->L1 = first->Loops;
  t->L2 = second->Loops;
  t->NVars = t->L1 + t->L2 - cn;
  t->Dims = first->Dims;
  // The per-call tables of a test that is not nested (the nested ones run
  // inside their caller's) live in fixed arrays while they fit: a loop nest
  // asks for thousands of tests, and taking their tables from the
  // allocator, clearing them and giving them back took more time than most
  // of the tests.  Every record a test reads is cleared first, as the
  // allocator's tables were.
  static DDBoxVars fixed_vars[kDDFixedRecords];
  static DDBoxSubs fixed_subs[kDDFixedRecords];
  static uint8_t fixed_masks[kDDFixedRecords + 1];
  static DepVectorElem fixed_cand[2 * kDDFixedRecords + 2];
  if (!nested && t->NVars <= kDDFixedRecords) {
    t->Vars = fixed_vars;
  } else {
    t->Vars = static_cast<DDBoxVars*>(QRL_CALLOC((uint32_t)(sizeof(DDBoxVars) * (size_t)(t->NVars + 31)), LT_DDLOC,
                                                 "struct DDBoxVars"));
  }
  if (!nested && t->Dims <= kDDFixedRecords) {
    t->Subs = fixed_subs;
    memset(fixed_subs, 0, sizeof(DDBoxSubs) * (size_t)t->Dims);
  } else {
    t->Subs = static_cast<DDBoxSubs*>(
        QRL_CALLOC((uint32_t)(sizeof(DDBoxSubs) * (size_t)t->Dims), LT_DDLOC, "struct DDBoxSubs"));
  }
  InitDDBoxVars(t);
  std::vector<uint8_t> masks_room;
  std::vector<DepVectorElem> cand_room;
  uint8_t* masks = cleared(fixed_masks, masks_room, (size_t)t->NVars + 1, !nested);
  DepVectorElem* cand = cleared(fixed_cand, cand_room, (size_t)(2 * t->NVars + 2), !nested);
  if (InitDDBoxSubs(t) != 0) {
    for (const DepVectorElem* v = input; v[0] != DV_END; v += n) {
      bool more = (v + n)[0] != DV_END;
      vector_to_masks(t, v, masks);
      int r = DDBoxSIVPass(t, masks, more);
      if (r == 0) break;
      if (r == 1) continue;
      bool empty = false;
      for (int32_t j = 0; j < t->NVars; ++j) {
        DDBoxVars& var = t->Vars[j];
        uint8_t m = masks[j];
        if (var.Owner == 0) m &= var.Con.Dirs & bounds_dirs(&var);
        else if (bounds_dirs(&var) == 0) m = 0;
        if (m == 0) {
          empty = true;
          break;
        }
        cand[(size_t)j] = ElemOfDirectionMask(m);
        masks[j] = m;
        if (j >= bl && j <= el && !var.Con.Symbolic) {
          int64_t d = 0;
          bool have = false;
          if (var.Con.Kind == DDC_DISTANCE) have = true, d = var.Con.D;
          else if (var.Con.Kind == DDC_POINT && var.Con.BothKnown) have = true, d = var.Con.Xp - var.Con.X;
          if (have && d >= -DV_MAX_DIST && d <= DV_MAX_DIST) cand[(size_t)j] = (DepVectorElem)d;
        }
      }
      if (empty) continue;
      if (candidate_is_final(t)) {
        if (!positive_only) {
          append(t, cand + bl, n, n);
        } else {
          std::vector<DepVectorElem> out((size_t)(n * (n + 1)));
          int32_t w = SplitLexPositive(cand + bl, n, cand + el + 1, t->NVars - el - 1, out.data());
          if (w > 0) append(t, out.data(), w, n);
        }
        continue;
      }
      SA_TABLE* w1 = t->P1 ? t->P1 : t->T1;
      SA_TABLE* w2 = t->P2 ? t->P2 : t->T2;
      int r1 = 2;
      int32_t memo = -1;
      int32_t before = g_fill;
      if (ddbox1_applies(t)) {
        ComputeLoopOptionPtrs(w1, 1);
        ComputeLoopOptionPtrs(w2, 1);
        if (trace) listing_printf("    using DDBox1 \n");
        r1 = DDBox1(t, masks, cand, &memo, &g_fill);
        if (r1 == 1 || r1 == 3) {
          if (trace) listing_printf("     Nodep from DDBox1 \n");
        } else {
          if (trace) listing_printf("     Inconclusive from DDBox1 \n");
          g_fill = before;
        }
      }
      if (r1 == 1) break;
      if (r1 == 3) continue;
      if (trace) listing_printf("     Using DDBox2 \n");
      std::vector<DepVectorElem> in((size_t)(2 * n));
      memcpy(in.data(), cand + bl, (size_t)n);
      memset(in.data() + n, DV_END, (size_t)n);
      DepVectorElem* r2 = DDBox2(w1, w2, cn, bl, el, in.data(), positive_only);
      int32_t cnt = DepVectorListLength(r2, n);
      if (cnt > 0) append(t, r2, cnt * n, n);
      // The exact stage could not decide: the memo keeps the general
      // stage's answer for the same problem.
      if (memo >= 0) DDBoxMemoStore(memo, cnt * n, r2);
    }
  }
  if (t->Overflow) {
    g_fill = 0;
    append_inconclusive(t, input, n, positive_only);
    t->UniqueConstraint = nullptr;
  }
  DDBoxResultList = GrowDepVectorBuffer(2, DDBoxResultList, n, g_fill, &DDBoxResultCapacity, nested);
  memset(DDBoxResultList + g_fill, DV_END, (size_t)n);

  if (!t->Overflow && OptionIndicesAnywhere(OPTKW_assume_deps) && ApplyAssumeDeps(first, second, bl, el, n))
    PrtDepMsg(0, first, second, nullptr);
  if (t->UniqueConstraint) {
    if (DDTraceT()) {
      listing_printf("    Constraining by uniquevals\n");
      listing_printf("    Constrainee: ");
      PrintDepVectorList(DDBoxResultList);
      listing_printf("    Uniquevals-based Constraint: ");
      PrintDepVectorList(t->UniqueConstraint);
    }
    DepVectorElem* out = nullptr;
    int32_t size = 0;
    if (ConstrainDepVectorList(DDBoxResultList, t->UniqueConstraint, n, &out, &size)) {
      if (DDBoxResultCapacity < size) {
        DDBoxResultList = static_cast<DepVectorElem*>(
            QRL_REALLOC(DDBoxResultList, (uint32_t)size, nested ? LT_DDLOC : LT_COMPILATION, "DepVectorElem"));
        DDBoxResultCapacity = size;
      }
      memcpy(DDBoxResultList, out, (size_t)size);
      PrtDepMsg(1, first, second, nullptr);
    }
  }
  issue_reports(t, n);
  if (!nested) qrlfreeLifetime(LT_DDLOC, 1, __FILE__, __LINE__);
}
