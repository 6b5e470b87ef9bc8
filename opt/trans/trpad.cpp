// Cache efficiency of strided access and of a group of arrays, and the
// padding decisions built on them: a larger leading extent for an array
// whose column stride maps many columns into few sets, and gaps between the
// arrays of a COMMON block.
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <vector>

#include "opt/trans/trcost.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trans.h"
#include "support/trace.h"

int32_t FractionFit(int32_t s, int32_t r, int32_t w, int32_t* a, int32_t* b) {
  int64_t N = (int64_t)w * r;
  if (s <= 0 || N <= 0) return 0;
  int64_t p = 2;
  while (p <= N && s % p == 0 && N % p == 0) p *= 2;
  bool even = p != 2;
  int64_t x = s, y = N, d = 1, e = 0, f = 0, g = 1;
  int32_t steps = 0, last = 0;
  bool exceeded = false;
  for (;;) {
    if (x < y) {
      int64_t q = y / x;
      y %= x;
      d += q * f;
      e += q * g;
      last = 1;
    } else {
      int64_t q = x / y;
      x %= y;
      f += q * d;
      g += q * e;
      last = 2;
    }
    if (d > r || e > r || f > r || g > r) {
      exceeded = true;
      break;
    }
    ++steps;
    if (x == 0 || y == 0) break;
  }
  if (steps < 1) return 0;
  int64_t A1 = d, A2 = e, B1 = f, B2 = g;
  if (last != 1) A1 = f, A2 = g, B1 = d, B2 = e;
  if (!exceeded && A1 < r && A2 < r && even) {
    *a = (int32_t)A1, *b = (int32_t)A2;
  } else {
    *a = (int32_t)B1, *b = (int32_t)B2;
  }
  return 1;
}

namespace {

// The efficiency of one level: K-way sets of R lines of W elements, for a
// stream of stride s elements; k_eff is the associativity that absorbs the
// near misses (K for the cache, K - 1 for the TLB).
double level_efficiency(int32_t s, int32_t W, int32_t K, int32_t R, double k_eff, const char* eff_format) {
  int32_t a = 0, b = 0;
  if (!FractionFit(s, R, W, &a, &b)) {
    if (TrTraceOn()) listing_printf("nofraction, eff = 1\n");
    return 1.0;
  }
  int64_t D = std::llabs((int64_t)s * b - (int64_t)R * W * a);
  double G = 1.0 - k_eff * (double)D / W;
  if (!(G > 0.0)) G = 0.0;
  double KR = (double)K * R;
  double eff = KR > 0 ? (KR - (KR - (double)K * b) * G) / KR : 1.0;
  if (TrTraceOn()) listing_printf(eff_format, a, b, (int32_t)D, G, eff);
  return eff;
}

}  // namespace

void StridedAccessEfficiency(int32_t S, int32_t E, double* ce, double* te) {
  if (S < 0) {
    *ce = *te = 0.0;
    return;
  }
  if (E <= 0) {
    *ce = *te = 1.0;
    return;
  }
  int32_t S1 = S / E;
  if (S1 == 1) {
    *ce = *te = 1.0;
    return;
  }
  const MemParm& c = Machine.data_mem_parm[MEM_CACHE];
  const MemParm& t = Machine.data_mem_parm[MEM_TLB];
  bool tr = TrTraceOn();
  int32_t W = c.block_size / E, K = c.assoc, R = c.num_sets, s = S1;
  if (s == 0) {
    *ce = *te = 0.0;
    return;
  }
  if (tr) listing_printf("values used for cache: W=%d, C=%d, R=%d, S=%d, S1=%d\n", W, K, R, s, S1);
  // A level without lines or sets says nothing against the stride.
  *ce = (W > 0 && R > 0) ? level_efficiency(s, W, K, R, K, "fraction, a=%d, b=%d, D=%d, G=%.2f Eff=%.2f\n") : 1.0;
  int32_t W2 = t.block_size / E, K2 = t.assoc, R2 = t.num_sets;
  int64_t span = (int64_t)W2 * R2;
  if (span <= 0) {
    *te = 1.0;
    return;
  }
  int32_t s2 = (int32_t)(S1 % span);
  if (s2 == 0) {
    *ce = *te = 0.0;
    return;
  }
  if (tr) listing_printf("values used for tlb: W=%d, C=%d, R=%d, S=%d, S1=%d\n", W2, K2, R2, s2, S1);
  *te = level_efficiency(s2, W2, K2, R2, K2 - 1, "fraction, a=%d, b=%d, D=%d, G=%.2f,Eff=%.2f\n");
}

double SetUsageEfficiency(const StorageExtent* vars, int32_t count, int32_t R, int32_t W, int32_t A) {
  if (R <= 0 || W <= 0) return 1.0;
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += vars[i].size;
  int64_t L = (total + W - 1) / W;
  if (L <= 0) return 1.0;
  std::vector<int64_t> use((size_t)R, 0);
  for (int32_t i = 0; i < count; ++i)
    for (int64_t a = vars[i].offset; a < (int64_t)vars[i].offset + vars[i].size; a += W)
      ++use[(size_t)((a / W) % R)];
  int64_t excess = 0;
  int64_t per = total <= (int64_t)W * A * R ? A : (L + R - 1) / R;
  for (int64_t u : use) excess += u > per ? u - per : 0;
  return (double)(L - excess) / (double)L;
}

void ArrayGroupEfficiency(const StorageExtent* vars, int32_t count, double* ce, double* te) {
  const MemParm& c = Machine.data_mem_parm[MEM_CACHE];
  const MemParm& t = Machine.data_mem_parm[MEM_TLB];
  *ce = SetUsageEfficiency(vars, count, c.num_sets, c.block_size, c.assoc);
  *te = SetUsageEfficiency(vars, count, t.num_sets, t.block_size, t.assoc);
}

bool ChooseDimensionPads(int32_t r, const int32_t* E, int32_t S0, int32_t* pad) {
  std::vector<int64_t> best((size_t)r);
  for (int32_t q = 0; q < r; ++q) {
    best[(size_t)q] = E[q];
    pad[q] = 0;
  }
  int64_t S = S0;
  bool found = false;
  for (int32_t q = r - 1; q >= 1; --q) {
    if (q < r - 1) S *= best[(size_t)q + 1];
    if (S > 0x3FFFFFFF) {
      for (int32_t i = 0; i < r; ++i) pad[i] = 0;
      return false;
    }
    if (S > 0x0FFFFFFF) continue;
    double best_eff = 0.0;
    for (int32_t i = 0; i < 4; ++i) {
      int64_t stride = S * (E[q] + i);
      if (stride > INT32_MAX) break;
      double ce = 0, te = 0;
      StridedAccessEfficiency((int32_t)stride, S0, &ce, &te);
      double e = std::fmin(ce, te);
      if (e > best_eff) {
        if (best_eff == 0.0 || (e - best_eff) / best_eff > 0.05) {
          best_eff = e;
          best[(size_t)q] = E[q] + i;
          pad[q] = i;
          if (i > 0) found = true;
        }
        if (e == 1.0) break;
      }
    }
  }
  return found;
}

void ChooseInterArrayPads(StorageExtent* m, int32_t count, int32_t* pad) {
  const MemParm& c = Machine.data_mem_parm[MEM_CACHE];
  const MemParm& t = Machine.data_mem_parm[MEM_TLB];
  int32_t P = t.block_size;
  for (int32_t p = 0; p < count; ++p) pad[p] = 0;
  for (int32_t p = 1; p < count; ++p) {
    int32_t o = m[p].offset;
    int64_t tpad = (P > 0 && o % P != 0 ? P - o % P : 0) + 12 * p;
    int64_t best = 0;
    double best_eff = 0.0;
    for (int32_t j = 0; j < 16; ++j) {
      m[p].offset = (int32_t)(o + tpad);
      double ce = 0, te = 0;
      ArrayGroupEfficiency(m, p + 1, &ce, &te);
      if (TrTraceOn())
        listing_printf("PadInterArray: array_size %d pad_amt %d cache_eff %.6f tlb_cache %.6f <<<\n", p + 1,
                       (int32_t)tpad, ce, te);
      double e = std::fmin(ce, te);
      if (e == 1.0) {
        best = tpad;
        break;
      }
      if (best_eff == 0.0 || (e - best_eff) / best_eff >= 0.00001) {
        best_eff = e;
        best = tpad;
      }
      int32_t step = ce < te ? c.block_size : t.block_size;
      if (step <= 0) break;
      tpad += step;
    }
    if (best <= 0) {
      m[p].offset = o;
      continue;
    }
    pad[p] = (int32_t)best;
    m[p].offset = (int32_t)(o + best);
    for (int32_t q = p + 1; q < count; ++q) m[q].offset += (int32_t)best;
  }
}

// The padding pass of a unit.  It chooses, for each local array, the pads
// that spread its columns over the cache and TLB sets, traces them and
// gives the array its larger leading extents.  Only arrays whose every
// reference is an analyzable element reference get there: whole-array
// operations, I/O items and arguments (elements included, for sequence
// association) mark the array CannotPad, so a padded array is only ever
// addressed through its descriptor, and its declared elements keep their
// values.  COMMON blocks are padded by the whole-program step, which reads
// every unit first: one layout per block, followed by every unit.

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hildict.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/astidrvr.h"
#include "opt/optcore.h"

namespace {

constexpr int32_t KW_PADDIM = 8, KW_PADOBJECTS = 9;

HilVariable* var_of(uint32_t d) {
  HilDict* e = d ? hilDict(d) : nullptr;
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}

HilArrayDesc* array_desc(const HilVariable* v) {
  HilDesc* d = v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
  return d && d->DESC_KIND == DESC_KIND_ARRAY ? reinterpret_cast<HilArrayDesc*>(d) : nullptr;
}

bool int_val(uint32_t text, int32_t* out) {
  if (!text) return false;
  int known = 0;
  *out = GetIntVal(HilTextId(text), &known);
  return known != 0;
}

// Whether a variable other than d has the descriptor desc.
bool descriptor_shared(uint32_t d, uint32_t desc) {
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    if ((uint32_t)i == d) continue;
    HilDict* e = hilDict((uint32_t)i);
    if (!e) continue;
    if (e->DictKind == DICT_KIND_VARIABLE && reinterpret_cast<HilVariable*>(e)->Descriptor == desc) return true;
  }
  return false;
}

}  // namespace

bool PadCandidate(uint32_t d, int any_storage) {
  HilVariable* v = var_of(d);
  if (!v) return false;
  if (v->h.DictSize <= (uint32_t)Machine.data_mem_parm[MEM_CACHE].block_size || v->h.DictRank == 1) return false;
  // An array that must keep its layout, or shares storage through
  // EQUIVALENCE, is never padded, whatever its storage.
  if (v->Flags & (HV_CannotPad | HV_IsCommonEquiv)) return false;
  // Every variable of a unit carries an alias class here (the sets of the
  // procedures that may see it), so the class itself is no sign of shared
  // storage: EQUIVALENCE groups own their members, and trpad takes only
  // arrays that a procedure owns.
  if (any_storage) return true;
  return !(v->Flags & (HV_IsInitialized | HV_IsComponent | HV_IsTarget | HV_IsConst | HV_IsVolatile));
}

namespace {

// The arrays already padded in the current HIL: the pass runs once for each
// procedure of a file, and the dictionary it scans holds the arrays of the
// procedures before it, which keep the layout they were given.
struct PaddedSet {
  const void* com = nullptr;
  std::vector<uint32_t> dicts;
} g_padded;

bool already_padded(uint32_t d) {
  if (g_padded.com != hilComP) {
    g_padded.com = hilComP;
    g_padded.dicts.clear();
  }
  for (uint32_t x : g_padded.dicts)
    if (x == d) return true;
  return false;
}

}  // namespace

namespace {

// The pads that would spread the columns of array d over the sets, one per
// dimension; false when no dimension would grow or the extents are not
// constant.
bool choose_pads(uint32_t d, std::vector<int32_t>& pad) {
  HilVariable* v = var_of(d);
  HilArrayDesc* a = v ? array_desc(v) : nullptr;
  if (!a || a->Rank < 2) return false;
  int32_t r = a->Rank;
  HilBoundItem* items = hilBoundItems(a);
  std::vector<int32_t> ext((size_t)r, 0);
  pad.assign((size_t)r, 0);
  for (int32_t q = r - 1; q >= 1; --q)
    if (!int_val(items[q].Extent, &ext[(size_t)q])) {
      TR_INTERNAL("is_int_val expected for Extent!");
      return false;
    }
  int32_t elem = 0;
  if (!int_val(items[r - 1].Multiplier, &elem) || elem <= 0) {
    TR_INTERNAL("is_int_val expected for Multiplier!");
    return false;
  }
  return ChooseDimensionPads(r, ext.data(), elem, pad.data());
}

// Gives array d the larger extents and upper bounds the pads ask for and
// lays it out again.
void grow_dimensions(uint32_t d, const std::vector<int32_t>& pad) {
  HilVariable* v = var_of(d);
  int32_t r = array_desc(v)->Rank;
  // The array gets a descriptor of its own when another variable shares
  // the one it has: only this array grows.
  if (descriptor_shared(d, v->Descriptor)) {
    HilDesc* old = hilDesc(v->Descriptor);
    uint32_t size = old->DescSize;
    HilDescId nd = hilCreateArrayDesc(size, r);
    v = var_of(d);
    auto* na = reinterpret_cast<HilArrayDesc*>(hilDesc(nd.raw()));
    auto* oa = reinterpret_cast<HilArrayDesc*>(hilDesc(v->Descriptor));
    na->RelativeVO = oa->RelativeVO;
    na->Flags = oa->Flags;
    na->Typedef = oa->Typedef;
    for (int32_t q = 0; q < r; ++q) hilBoundItems(na)[q] = hilBoundItems(oa)[q];
    v->Descriptor = nd.raw();
  }
  HilArrayDesc* a = array_desc(v);
  for (int32_t q = r - 1; q >= 1; --q) {
    if (pad[(size_t)q] > 0) {
      int32_t ub = 0, ext = 0;
      if (!int_val(hilBoundItems(a)[q].UpperBound, &ub) || !int_val(hilBoundItems(a)[q].Extent, &ext)) {
        TR_INTERNAL("is_int_val expected for Upperbound!");
      } else {
        uint32_t ubt = ScNewImmediate(ub + pad[(size_t)q], DT_LONG_INTEGER).raw();
        uint32_t ext_t = ScNewImmediate(ext + pad[(size_t)q], DT_LONG_INTEGER).raw();
        a = array_desc(var_of(d));
        hilBoundItems(a)[q].UpperBound = ubt;
        hilBoundItems(a)[q].Extent = ext_t;
      }
      if (TrTraceOn())
        listing_printf("PadDimension: di %s dimension %d pad %d\n", hilName(var_of(d)->Name), q, pad[(size_t)q]);
    }
    hilSetArrayLayout(HilDictId(d));
    a = array_desc(var_of(d));
  }
}

}  // namespace

// The dimension pads of one array; true when some dimension grew.
bool PadDimension(uint32_t d) {
  if (already_padded(d)) return false;
  std::vector<int32_t> pad;
  if (!choose_pads(d, pad)) return false;
  // A COMMON block is laid out by every unit that names it: its members
  // are padded only by the whole-program step (TrApplyCommonPlans), with
  // the layout every unit agreed on.
  HilVariable* own = var_of(var_of(d)->Owner);
  if (own && own->h.DictType == DT_COMMON) return false;
  g_padded.dicts.push_back(d);
  grow_dimensions(d, pad);
  return true;
}

namespace {

// The procedure whose statements the Transformer is working on, and
// whether it contains internal procedures (0 when there is none at hand).
uint32_t current_procedure(bool* has_internal) {
  *has_internal = false;
  if (!FirstLast || FirstLastCurrent < 0 || FirstLastCurrent >= FirstLast->count) return 0;
  HilStmt* s = hilStmt(FirstLast->pairs[FirstLastCurrent].first);
  if (!s || s->STMT_KIND != STMT_KIND_ENTER) return 0;
  auto* e = reinterpret_cast<HilEnterStmt*>(s);
  *has_internal = e->ChildProc != 0;
  return e->Name;
}

}  // namespace

void trpad() {
  if (!hilComP) return;
  // Storage is changed only for the arrays of the procedure at hand: the
  // procedures after it in the file have not been analyzed yet, so their
  // arrays' CannotPad marks are not known, and an internal procedure may
  // reach its host's arrays in ways the host's own references do not show.
  // COMMON blocks are left to the whole-program step.
  bool has_internal = false;
  uint32_t proc = current_procedure(&has_internal);
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  std::vector<uint32_t> statics, autos;
  for (int32_t i = 1; i < next; ++i) {
    HilVariable* v = var_of((uint32_t)i);
    if (!v || v->h.DictType == DT_COMMON) continue;
    if (v->h.DictRank <= 0 || (v->CLASS != CLASS_STATIC && v->CLASS != CLASS_AUTO)) continue;
    if (!v->Owner) {
      TR_INTERNAL("owner expected for static or auto array!");
      continue;  // skipped: without an owner its storage is not known
    }
    HilVariable* o = var_of(v->Owner);
    if (!o) continue;
    HilDesc* od = o->Descriptor ? hilDesc(o->Descriptor) : nullptr;
    if (!od || od->DESC_KIND != DESC_KIND_PROCEDURE) continue;
    uint32_t f = reinterpret_cast<HilProcDesc*>(od)->Flags;
    if (!(f & (HP_IS_MAIN | HP_IS_FUNCTION | HP_IS_SUBROUTINE | HP_IS_INTERNAL))) continue;
    (v->CLASS == CLASS_STATIC ? statics : autos).push_back((uint32_t)i);
  }
  for (const auto* list : {&statics, &autos})
    for (uint32_t d : *list)
      if (proc && !has_internal && var_of(d)->Owner == proc && PadCandidate(d, 0)) PadDimension(d);
}

// ---------------------------------------------------------------------------
// COMMON blocks under the whole-program step.

namespace {

constexpr int32_t KW_LOCALITY = 7;

// The members of block c in chain order; false when the chain is broken
// or runs on past every dictionary entry.
bool block_members(uint32_t c, std::vector<uint32_t>& out) {
  out.clear();
  size_t limit = (size_t)hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (uint32_t m = var_of(c)->CharLength; m; m = var_of(m)->Next) {
    if (!var_of(m) || out.size() > limit) return false;
    out.push_back(m);
  }
  return true;
}

uint32_t op_of(uint32_t t) {
  HilText* x = t ? hilText(t) : nullptr;
  return x ? x->OpCode : (uint32_t)OP_LAST;
}

bool is_ref(uint32_t op) {
  return op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT;
}

bool library_routine(uint32_t fn) {
  HilVariable* v = var_of(fn);
  HilDesc* d = v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
  return d && d->DESC_KIND == DESC_KIND_PROCEDURE &&
         (reinterpret_cast<HilProcDesc*>(d)->Flags & (HP_IS_IO_ROUTINE | HP_IS_PROFILER_ROUTINE | HP_IS_BUILTIN));
}

// The members of COMMON blocks that a unit's statements use in a way a
// padded layout would change: an array named whole or as a section (I/O,
// array assignment, pointer targets), passed to an intrinsic, read or
// written by I/O even element by element, subscripted with other than one
// analyzable subscript per dimension, or reached through another operand;
// and any member, scalar or array, passed to a procedure (by sequence
// association the dummy may reach the storage behind it as declared).
// `members` holds each member with its rank; `refuse` gets each such
// member; false when a statement is of a kind not known.
template <typename F>
bool scan_common_uses(const std::unordered_map<uint32_t, int32_t>& members, F&& refuse) {
  auto rank = [&](uint32_t d) {
    auto it = members.find(d);
    return it == members.end() ? -1 : it->second;
  };
  auto array = [&](uint32_t d) { return rank(d) > 0; };
  std::vector<std::pair<uint32_t, bool>> work;
  std::vector<uint32_t> kids;
  auto visit = [&](uint32_t top, bool io) {
    work.assign(1, {top, io});
    while (!work.empty()) {
      auto [x, in_io] = work.back();
      work.pop_back();
      uint32_t op = op_of(x);
      if (op >= OP_LAST) continue;
      HilText* t = hilText(x);
      uint32_t* o = hilTxOpnds(t);
      switch (op) {
        case OP_L_VAL:
        case OP_R_VAL:
          if (array(o[0])) refuse(o[0]);
          break;
        case OP_L_SUBSCRIPT:
        case OP_R_SUBSCRIPT:
          if (array(o[0]) &&
              (in_io || o[1] || o[2] == 0xFFFFFFFFu || t->TxResultRank != 0 || (int32_t)o[3] != rank(o[0])))
            refuse(o[0]);
          break;
        case OP_CALL:
        case OP_INTRINSIC: {
          if (rank(o[0]) >= 0) refuse(o[0]);
          const HilOpRow& r = hilOpTable[op];
          uint32_t count = o[r.CountOpndPos - 1];
          // The argument itself, or the string of a substring argument.
          // The run-time library's own routines (I/O, profiling, built-in
          // ones) take scalars as they are.
          bool user = op == OP_CALL && !library_routine(o[0]);
          auto argument = [&](uint32_t a) {
            if (!a || !is_ref(op_of(a))) return;
            uint32_t d = hilTxOpnds(hilText(a))[0];
            if (user ? rank(d) >= 0 : array(d)) refuse(d);
          };
          for (uint32_t k = 0; k < count; ++k) {
            uint32_t a = o[(uint32_t)r.NumFixedOpnds + k];
            uint32_t aop = op_of(a);
            if (aop == OP_L_SUBSTRING || aop == OP_R_SUBSTRING)
              for (int q = 0; q < 3; ++q) argument(hilTxOpnds(hilText(a))[q]);
            else
              argument(a);
          }
          break;
        }
        case OP_L_INDIRECT:
        case OP_R_INDIRECT:
        case OP_IMPLIED_DO:
        case OP_GET_STACK_STORAGE:
          if (array(o[0])) refuse(o[0]);
          break;
        case OP_CONSTRUCTOR:
          if (array(o[1])) refuse(o[1]);
          break;
        default: break;
      }
      AnTextChildren(x, kids);
      for (size_t i = kids.size(); i-- > 0;) work.push_back({kids[i], in_io});
    }
  };
  bool known = true;
  int32_t next = hilComP->Tables[HIL_TABLE_ST].NextIndex;
  for (int32_t s = 1; s < next; ++s) {
    HilStmt* st = hilStmt((uint32_t)s);
    if (!st) continue;
    bool io = st->STMT_KIND == STMT_KIND_IO;
    if (!AnStmtTexts((uint32_t)s, true, [&](uint32_t t) { visit(t, io); })) known = false;
  }
  return known;
}

// The member's storage and shape; false when a bound is not constant.
bool describe_member(uint32_t m, TrCommonMember& x) {
  HilVariable* v = var_of(m);
  x.offset = (int32_t)v->Offset;
  x.size = (int32_t)v->h.DictSize;
  x.type = (int32_t)v->h.DictType;
  x.rank = v->h.DictRank;
  x.bounds.clear();
  if (v->h.DictRank <= 0) return true;
  HilArrayDesc* a = array_desc(v);
  if (!a || a->Rank != v->h.DictRank) return false;
  for (int32_t q = 0; q < a->Rank; ++q) {
    int32_t lo = 0, hi = 0;
    if (!int_val(hilBoundItems(a)[q].LowerBound, &lo) || !int_val(hilBoundItems(a)[q].UpperBound, &hi)) return false;
    x.bounds.push_back(lo);
    x.bounds.push_back(hi);
  }
  return true;
}

// The padded layout the current unit would give block p (members in
// `dicts`): dimension pads with paddim, then gaps between the arrays with
// padobjects, each member keeping its distance from the one before.
void choose_layout(TrCommonPlan& p, const std::vector<uint32_t>& dicts, bool paddim, bool padobjects) {
  size_t n = dicts.size();
  p.dim_pads.assign(n, {});
  p.gaps.assign(n, 0);
  p.new_offset.assign(n, 0);
  p.new_size.assign(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const TrCommonMember& m = p.members[k];
    int64_t size = m.size;
    std::vector<int32_t> pad;
    if (paddim && PadCandidate(dicts[k], 1) && choose_pads(dicts[k], pad)) {
      int64_t old_elems = 1, new_elems = 1;
      for (int32_t q = 0; q < m.rank; ++q) {
        int64_t e = (int64_t)m.bounds[2 * (size_t)q + 1] - m.bounds[2 * (size_t)q] + 1;
        old_elems *= e;
        new_elems *= e + pad[(size_t)q];
      }
      if (old_elems > 0 && m.size % old_elems == 0) {
        size = m.size / old_elems * new_elems;
        p.dim_pads[k] = pad;
      }
    }
    p.new_size[k] = (int32_t)size;
  }
  // Every member keeps its distance from the end of the one before.
  int64_t shift = 0;
  for (size_t k = 0; k < n; ++k) {
    p.new_offset[k] = (int32_t)(p.members[k].offset + shift);
    shift += (int64_t)p.new_size[k] - p.members[k].size;
  }
  if (padobjects) {
    std::vector<size_t> big;
    std::vector<StorageExtent> ext;
    for (size_t k = 0; k < n; ++k)
      if (p.members[k].rank > 1) {
        big.push_back(k);
        ext.push_back({p.new_offset[k], p.new_size[k]});
      }
    if (big.size() >= 2) {
      p.objects = true;
      std::vector<int32_t> pad(big.size(), 0);
      ChooseInterArrayPads(ext.data(), (int32_t)ext.size(), pad.data());
      for (size_t i = 0; i < big.size(); ++i) p.gaps[big[i]] = pad[i];
      int64_t moved = 0;
      for (size_t k = 0; k < n; ++k) {
        moved += p.gaps[k];
        p.new_offset[k] = (int32_t)(p.new_offset[k] + moved);
      }
      shift += moved;
    }
  }
  p.new_block_size = (int32_t)(p.size + shift);
}

bool plan_pads(const TrCommonPlan& p) {
  if (p.refused || p.gaps.size() != p.members.size() || p.dim_pads.size() != p.members.size()) return false;
  for (size_t k = 0; k < p.members.size(); ++k) {
    if (p.gaps[k] > 0) return true;
    for (int32_t x : p.dim_pads[k])
      if (x > 0) return true;
  }
  return false;
}

// The filler that occupies the gap of `size` bytes at `offset` before
// `member` of block `owner`: a CHARACTER*1 array of that many elements.
void MakePadFiller(uint32_t owner, uint32_t previous, uint32_t member, uint32_t type, uint32_t cls, int32_t offset,
                   int32_t size) {
  HilDescId dsc = hilCreateArrayDesc((uint32_t)size, 1);
  uint32_t one = ScIntegerOne().raw();
  uint32_t n = ScNewImmediate(size, DT_LONG_INTEGER).raw();
  auto* a = reinterpret_cast<HilArrayDesc*>(hilDesc(dsc.raw()));
  HilBoundItem& b = hilBoundItems(a)[0];
  b.LowerBound = one;
  b.UpperBound = n;
  b.Multiplier = ScNewImmediate(size, DT_LONG_INTEGER).raw();
  b.Extent = ScNewImmediate(size, DT_LONG_INTEGER).raw();
  HilDictId f = hilCreateTempInOwner(type, 1, (uint32_t)size, cls, "PAD_", HilDictId(owner), HilDictId(previous));
  uint32_t len = ScNewImmediate(1, DT_LONG_INTEGER).raw();
  HilVariable* v = var_of(f.raw());
  v->h.DictType = DT_FORTRAN_CHARACTER;
  v->CharLength = len;
  v->Descriptor = dsc.raw();
  v->Offset = (uint32_t)offset;
  // It lives inside the block, as the members do.
  v->Flags |= HV_IsComponent | (var_of(member)->Flags & HV_IsVolatile);
}

}  // namespace

std::vector<TrCommonPlan> TrCollectCommonPlans() {
  std::vector<TrCommonPlan> plans;
  if (!hilComP) return plans;
  // The unit's own options and machine description, as its Transformer
  // would see them; a unit that asks for no padding needs neither.
  bool wanted = hil_opt_word(hilComP, hilopt::asti_opt) >= 2 &&
                (hil_opt_bit(hilComP, hilopt::trans_paddim) || hil_opt_bit(hilComP, hilopt::trans_padobjects));
  bool paddim = false, padobjects = false;
  if (wanted) {
    OptionsUpdate(0, 0);
    init_machine_info();
    HilStmtId unit{};
    paddim = OptionBool(KW_PADDIM, unit) != 0;
    padobjects = OptionBool(KW_PADOBJECTS, unit) != 0;
    wanted = OptionBoolAnywhere(KW_LOCALITY) && (paddim || padobjects);
  }
  std::vector<std::vector<uint32_t>> dicts;
  std::unordered_map<uint32_t, int32_t> ranks;  // every member: its rank
  std::unordered_map<uint32_t, size_t> plan_of;  // member: its block's plan
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    HilVariable* c = var_of((uint32_t)i);
    if (!c || c->h.DictType != DT_COMMON) continue;
    TrCommonPlan p;
    p.name = c->Name ? hilName(c->Name) : "";
    p.size = (int32_t)c->h.DictSize;
    // Blocks initialized by BLOCK DATA (their storage is defined there) and
    // module data are laid out where they are defined.
    p.refused = !wanted || c->CLASS != CLASS_EXT_MDEF || (c->Flags & (HV_IsModuleData | HV_IsInitialized));
    std::vector<uint32_t> ms;
    if (!block_members((uint32_t)i, ms)) p.refused = true;
    int32_t end = 0;
    for (uint32_t m : ms) {
      TrCommonMember x;
      HilVariable* v = var_of(m);
      if (!describe_member(m, x)) p.refused = true;
      // Storage shared through EQUIVALENCE, initial values, pointers and
      // targets, promoted storage and derived types keep the declared
      // layout; so do members out of offset order.
      if ((v->Flags & (HV_IsCommonEquiv | HV_CannotPad | HV_IsInitialized | HV_IsTarget | HV_IsPadded)) ||
          v->ShadowVar || x.type == DT_DERIVED_TYPE || x.offset < end)
        p.refused = true;
      end = x.offset + x.size;
      // A member in two blocks' chains cannot take two layouts.
      if (plan_of.count(m)) {
        p.refused = true;
        plans[plan_of[m]].refused = true;
      }
      plan_of[m] = plans.size();
      ranks[m] = x.rank;
      p.members.push_back(std::move(x));
    }
    plans.push_back(std::move(p));
    dicts.push_back(std::move(ms));
  }
  if (wanted && !scan_common_uses(ranks, [&](uint32_t m) { plans[plan_of[m]].refused = true; }))
    for (TrCommonPlan& p : plans) p.refused = true;
  for (size_t b = 0; b < plans.size(); ++b)
    if (!plans[b].refused) choose_layout(plans[b], dicts[b], paddim, padobjects);
  return plans;
}

std::vector<TrCommonPlan> TrAgreeCommonPlans(const std::vector<std::vector<TrCommonPlan>>& units) {
  std::map<std::string, std::vector<const TrCommonPlan*>> by_name;
  for (const auto& u : units)
    for (const TrCommonPlan& p : u) by_name[p.name].push_back(&p);
  std::vector<TrCommonPlan> agreed;
  for (const auto& [name, list] : by_name) {
    const TrCommonPlan& first = *list.front();
    bool ok = !name.empty() && plan_pads(first);
    for (const TrCommonPlan* p : list) ok = ok && !p->refused && *p == first;
    if (ok) agreed.push_back(first);
  }
  return agreed;
}

void TrApplyCommonPlans(const std::vector<TrCommonPlan>& agreed) {
  if (!hilComP || agreed.empty()) return;
  bool tr = TrTraceOn();
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    HilVariable* c = var_of((uint32_t)i);
    if (!c || c->h.DictType != DT_COMMON || !c->Name) continue;
    const char* name = hilName(c->Name);
    const TrCommonPlan* p = nullptr;
    for (const TrCommonPlan& x : agreed)
      if (x.name == name) p = &x;
    if (!p) continue;
    std::vector<uint32_t> ms;
    bool same = block_members((uint32_t)i, ms) && ms.size() == p->members.size() && (int32_t)c->h.DictSize == p->size;
    for (size_t k = 0; same && k < ms.size(); ++k) {
      TrCommonMember x;
      same = describe_member(ms[k], x) && x == p->members[k];
    }
    if (!same) {
      // Every unit of the program was read for the decision, so a unit
      // that declares the block otherwise is a fault of the step.
      TR_INTERNAL("COMMON block %s declared unlike its agreed layout", name);
      continue;
    }
    for (size_t k = 0; k < ms.size(); ++k)
      if (!p->dim_pads[k].empty()) {
        grow_dimensions(ms[k], p->dim_pads[k]);
        if ((int32_t)var_of(ms[k])->h.DictSize != p->new_size[k])
          TR_INTERNAL("padded size of %s is not the agreed one", hilName(var_of(ms[k])->Name));
      }
    uint32_t type = var_of(ms[0])->h.DictType, cls = var_of(ms[0])->CLASS;
    for (size_t k = 0; k < ms.size(); ++k) {
      if (p->gaps[k] > 0)
        MakePadFiller((uint32_t)i, k ? ms[k - 1] : 0, ms[k], type, cls, p->new_offset[k] - p->gaps[k], p->gaps[k]);
      var_of(ms[k])->Offset = (uint32_t)p->new_offset[k];
    }
    hilSetDictSize(HilDictId((uint32_t)i), (uint32_t)p->new_block_size);
    if (tr && p->objects)
      for (uint32_t m : ms)
        listing_printf("di %2d size %8d offset %8d\n", (int32_t)m, (int32_t)var_of(m)->h.DictSize,
                       (int32_t)var_of(m)->Offset);
  }
}

int32_t CountSetConflicts(const StorageExtent* arrays, int32_t count, int32_t num_sets, int32_t block_size,
                          int32_t assoc) {
  // Without sets or lines there is nothing to collide in.
  if (num_sets <= 0 || block_size <= 0) return 0;
  std::vector<int32_t> in_set((size_t)num_sets, 0);
  int32_t conflicts = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t set = (int32_t)(((int64_t)arrays[i].offset / block_size) % num_sets);
    if (set < 0) set += num_sets;
    if (++in_set[(size_t)set] > assoc) ++conflicts;
  }
  return conflicts;
}

void compute_set_conflicts(const std::vector<SetConflictBlock>& blocks, int32_t* cache, int32_t* tlb) {
  bool tr = TrTraceOn();
  if (tr) listing_printf("\n>>> entering compute_set_conflicts <<<\n");
  if (tr)
    for (const SetConflictBlock& b : blocks) {
      listing_printf("comblk %s:\n", b.name);
      for (size_t i = 0; i < b.arrays.size(); ++i)
        listing_printf("  array %-15s offset %-10d extent %-10d\n", b.names[i], b.arrays[i].offset, b.arrays[i].size);
    }
  *cache = *tlb = 0;
  const MemParm& c = Machine.data_mem_parm[MEM_CACHE];
  const MemParm& t = Machine.data_mem_parm[MEM_TLB];
  for (const SetConflictBlock& b : blocks) {
    int32_t n = CountSetConflicts(b.arrays.data(), (int32_t)b.arrays.size(), c.num_sets, c.block_size, c.assoc);
    if (tr) {
      listing_printf("common block %s: ", b.name);
      listing_printf("number of cache set conflicts = %d\n", n);
    }
    if (n > 0) {
      *cache = 1;
      break;
    }
    n = CountSetConflicts(b.arrays.data(), (int32_t)b.arrays.size(), t.num_sets, t.block_size, t.assoc);
    if (tr) {
      listing_printf("common block %s: ", b.name);
      listing_printf("number of tlb set conflicts = %d\n", n);
    }
    if (n > 0) {
      *tlb = 1;
      break;
    }
  }
  if (tr) listing_printf(">>> leaving compute_set_conflicts <<<\n");
}

int32_t TrCommonMovedByte(const TrCommonPlan& p, int32_t b, bool last) {
  // The member that holds b, or the last one before it.
  int32_t k = -1;
  for (size_t i = 0; i < p.members.size() && i < p.new_offset.size(); ++i)
    if (p.members[i].offset <= b) k = (int32_t)i;
  if (k < 0) return b;
  const TrCommonMember& m = p.members[(size_t)k];
  int32_t off = p.new_offset[(size_t)k], size = p.new_size[(size_t)k];
  if (b >= m.offset + m.size) return b + (off + size) - (m.offset + m.size);  // behind it, before the next
  if (!p.dim_pads[(size_t)k].empty()) return last ? off + size - 1 : off;
  return b + off - m.offset;
}
