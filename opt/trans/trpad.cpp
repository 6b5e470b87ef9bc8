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
