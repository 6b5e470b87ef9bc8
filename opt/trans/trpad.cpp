// Cache efficiency of strided access and of a group of arrays, and the
// padding decisions built on them: a larger leading extent for an array
// whose column stride maps many columns into few sets, and gaps between the
// arrays of a COMMON block.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "opt/trans/trcost.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trmach.h"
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

// The padding pass of a unit.  It chooses, for each local array and (when
// the whole program is known) each COMMON block, the pads that spread its
// columns or its members over the cache and TLB sets, traces them and
// gives a local array its larger leading extents.  Only arrays whose every
// reference is an analyzable element reference get there: whole-array
// operations, I/O items and arguments (elements included, for sequence
// association) mark the array CannotPad, so a padded array is only ever
// addressed through its descriptor, and its declared elements keep their
// values.

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hildict.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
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

// The dimension pads of one array; true when some dimension would grow.
bool PadDimension(uint32_t d) {
  if (already_padded(d)) return false;
  HilVariable* v = var_of(d);
  HilArrayDesc* a = v ? array_desc(v) : nullptr;
  if (!a || a->Rank < 2) return false;
  int32_t r = a->Rank;
  HilBoundItem* items = hilBoundItems(a);
  std::vector<int32_t> ext((size_t)r, 0), pad((size_t)r, 0);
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
  if (!ChooseDimensionPads(r, ext.data(), elem, pad.data())) return false;
  // A COMMON block is laid out by every unit that names it, each deciding
  // from its own references alone: its members keep their layout (the pads
  // are traced) so that all units agree on the block.
  HilVariable* own = var_of(v->Owner);
  if (own && own->h.DictType == DT_COMMON) {
    if (TrTraceOn())
      for (int32_t q = r - 1; q >= 1; --q)
        if (pad[(size_t)q] > 0)
          listing_printf("PadDimension: di %s dimension %d pad %d\n", hilName(v->Name), q, pad[(size_t)q]);
    return true;
  }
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
  g_padded.dicts.push_back(d);
  a = array_desc(v);
  for (int32_t q = r - 1; q >= 1; --q) {
    if (pad[(size_t)q] > 0) {
      int32_t ub = 0;
      if (!int_val(hilBoundItems(a)[q].UpperBound, &ub)) {
        TR_INTERNAL("is_int_val expected for Upperbound!");
      } else {
        uint32_t ubt = ScNewImmediate(ub + pad[(size_t)q], DT_LONG_INTEGER).raw();
        uint32_t ext_t = ScNewImmediate(ext[(size_t)q] + pad[(size_t)q], DT_LONG_INTEGER).raw();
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
  return true;
}

bool TrWholeProgram() { return hilComP && hil_opt_word(hilComP, hilopt::ipa) != 0; }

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
  bool has_internal = false;
  uint32_t proc = current_procedure(&has_internal);
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  std::vector<uint32_t> statics, autos, commons;
  for (int32_t i = 1; i < next; ++i) {
    HilVariable* v = var_of((uint32_t)i);
    if (!v) continue;
    if (v->h.DictType == DT_COMMON) {
      commons.push_back((uint32_t)i);
      continue;
    }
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
  // COMMON blocks are laid out alike in every unit that names them, so
  // they are padded only when the whole program is compiled together.
  HilStmtId unit{};
  bool paddim = OptionBool(KW_PADDIM, unit) != 0, padobjects = OptionBool(KW_PADOBJECTS, unit) != 0;
  if (!(paddim || padobjects) || !TrWholeProgram()) return;
  for (uint32_t c : commons) {
    std::vector<uint32_t> members;
    bool equiv = false;
    HilVariable* blk = var_of(c);
    for (uint32_t m = blk->CharLength; m; m = var_of(m) ? var_of(m)->Next : 0) {
      HilVariable* mv = var_of(m);
      if (!mv) break;
      if (mv->Flags & (HV_IsCommonEquiv | HV_CannotPad)) equiv = true;
      members.push_back(m);
    }
    if (equiv) continue;
    if (paddim)
      for (uint32_t m : members)
        if (PadCandidate(m, 1)) PadDimension(m);
    if (padobjects) {
      std::vector<StorageExtent> big;
      for (uint32_t m : members)
        if (var_of(m)->h.DictRank > 1) big.push_back({(int32_t)var_of(m)->Offset, (int32_t)var_of(m)->h.DictSize});
      if (big.size() < 2) continue;
      std::vector<int32_t> pad(big.size());
      ChooseInterArrayPads(big.data(), (int32_t)big.size(), pad.data());
      if (TrTraceOn())
        for (uint32_t m : members)
          listing_printf("di %2d size %8d offset %8d\n", (int32_t)m, (int32_t)var_of(m)->h.DictSize,
                         (int32_t)var_of(m)->Offset);
    }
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
