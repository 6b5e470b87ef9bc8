// The memo of the exact stage: the same dependence problem comes back
// while the Transformer tries transformations on a nest, so each problem's
// final answer is kept per unit under a hash of its normalised form.
#include <cstdlib>
#include <cstring>

#include "opt/dd/dd.h"
#include "opt/dd/ddbox1.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// DDBoxMemoLookup reduces the hash modulo this count, so its cells run from 0 to 700, and
// DDBoxMemoStore rejects a number outside that range.
constexpr int32_t kCells = 701;
constexpr int32_t kMaxEntries = 510;
constexpr int32_t kReinitAfter = 400;

struct MemoEntry {
  int32_t Sum, NEntries, P, NCodes, BeginLoop, EndLoop, PositiveOnly, NShape;
  int32_t ResultLen;
  int32_t Stored;  // the answer is in: only then does the entry answer a lookup
  int64_t* Entries;  // row, column, value
  ParamBound* Bounds;
  DepVectorElem* Codes;
  int64_t* Shape;
  DepVectorElem* Result;
};

MemoEntry* g_cells[kCells];
int32_t g_insertions = 0;

// A size of zero is raised to one byte, so a problem with no entries, bounds or codes still asks
// for a real block. Everything lives in the memo's lifetime and is released with it, not piece by
// piece.
void* memo_alloc(size_t n, const char* type) {
  return QRL_CALLOC((uint32_t)(n ? n : 1), DDMemoLifetime(), type);
}

bool same(const void* a, const void* b, size_t n) { return n == 0 || memcmp(a, b, n) == 0; }

// The entries are not freed here. Both callers have just started a new lifetime, and clearing the
// cells drops pointers into the old one before any is read.
void fresh_memo() {
  memset(g_cells, 0, sizeof g_cells);
  g_insertions = 0;
}

}  // namespace

// Returns 1 when the answer is known, having appended it to DDBoxResultList at *fill and advanced
// *fill. Otherwise returns 0, normally after placing an unanswered entry whose cell goes to *slot;
// the caller solves the problem and hands the answer to DDBoxMemoStore with that cell.
int DDBoxMemoLookup(const DD1MemoKey& k, int32_t* slot, int32_t* fill) {
  if (!DDBox1MemoReady()) {
    NewDDMemoLifetime();
    fresh_memo();
    if (k.Trace) listing_printf("      Initializing dep memos\n");
    SetDDBox1MemoReady();
  }
  if (k.Trace) listing_printf("       Memoing");
  int32_t P = k.P, w = P + 1;
  std::vector<int64_t> entries;
  uint32_t sum = 0;
  // Only nonzero coefficients are kept, as triples with their position. Row 1, column 2, value 5
  // adds 100 + 60 + 5 = 165 to the sum.
  for (int32_t i = 0; i < k.RowCount; ++i)
    for (int32_t j = 0; j <= P; ++j) {
      int64_t v = (*k.Rows)[(size_t)i * (size_t)w + (size_t)j];
      if (v == 0) continue;
      entries.insert(entries.end(), {i, j, v});
      sum += (uint32_t)(i * 100 + j * 30) + (uint32_t)(uint64_t)v;
    }
  int32_t n_entries = (int32_t)(entries.size() / 3);
  // Problems this large are not memoised. *slot is left untouched on this path, so the caller must
  // have given it a value that DDBoxMemoStore ignores, such as a negative one.
  if (n_entries > kMaxEntries || P >= 32) return 0;
  for (int32_t l = 0; l < P; ++l) {
    const ParamBound& b = (*k.Bounds)[(size_t)l];
    if (b.HasUpper) sum += (uint32_t)(uint64_t)b.Upper;
    // The loop's weight separates lower bounds from upper ones and from each other: a lower bound
    // of 3 on loop 1 adds 2 * 10 * 3 = 60.
    if (b.HasLower) sum += (uint32_t)((uint64_t)(l + 1) * 10u * (uint64_t)b.Lower);
  }
  for (int32_t b = 0; b < k.CodeCount; ++b) sum += (uint32_t)((int32_t)k.Codes[b] * (b + 1));
  sum += (uint32_t)(k.PositiveOnly * 50);
  // The shape of the problem (its equations and where its variables sit)
  // is part of the key: two problems with the same inequalities may still
  // differ there.
  for (size_t i = 0; i < k.Shape->size(); ++i) sum += (uint32_t)((uint64_t)(*k.Shape)[i] * (i % 7 + 1));
  int32_t s = (int32_t)sum;
  // The remainder lies in -700..700, so abs cannot overflow and gives a valid cell even for a
  // negative sum.
  int32_t cell = std::abs(s % kCells);
  if (k.Trace) listing_printf(".. HashVal = %d", cell);
  MemoEntry* e = g_cells[cell];
  int32_t n_shape = (int32_t)k.Shape->size();
  // Equal hashes prove nothing, so every part of the key is compared. The size checks c1, c2 and
  // c2a guard the array compares that depend on them, which keeps those from reading past the
  // stored arrays.
  if (e && e->Stored) {
    bool c0 = e->Sum == s, c1 = e->NEntries == n_entries, c2 = e->NCodes == k.CodeCount, c2a = e->P == P,
         c2b = e->PositiveOnly == k.PositiveOnly;
    bool c3 = c1 && same(e->Entries, entries.data(), entries.size() * sizeof(int64_t));
    bool c4 = c2a;
    for (int32_t l = 0; c4 && l < P; ++l) {
      const ParamBound& a = e->Bounds[l];
      const ParamBound& b = (*k.Bounds)[(size_t)l];
      c4 = a.HasLower == b.HasLower && a.HasUpper == b.HasUpper && (!a.HasLower || a.Lower == b.Lower) &&
           (!a.HasUpper || a.Upper == b.Upper);
    }
    bool c5 = c2 && same(e->Codes, k.Codes, (size_t)k.CodeCount);
    bool c6 = e->BeginLoop == k.BeginLoop, c7 = e->EndLoop == k.EndLoop;
    bool c8 = e->NShape == n_shape && same(e->Shape, k.Shape->data(), (size_t)n_shape * sizeof(int64_t));
    if (c0 && c1 && c2 && c2a && c2b && c3 && c4 && c5 && c6 && c7 && c8) {
      if (k.Trace) listing_printf(" ......compares equal\n");
      // Room for two more vectors is kept behind the answer: with *fill 6, CodeCount 3 and
      // ResultLen 9 the list needs 21 bytes, of which 15 are then in use.
      int32_t need = *fill + 2 * k.CodeCount + e->ResultLen;
      if (DDBoxResultCapacity < need) {
        DDBoxResultList = static_cast<DepVectorElem*>(
            QRL_REALLOC(DDBoxResultList, (uint32_t)need, k.Nested ? LT_DDLOC : LT_COMPILATION, "DepVectorElem"));
        DDBoxResultCapacity = need;
      }
      if (e->ResultLen) memcpy(DDBoxResultList + *fill, e->Result, (size_t)e->ResultLen);
      *fill += e->ResultLen;
      return 1;
    }
    // c8, the shape compare, is not printed, so a line showing only ones means that the shapes
    // differ.
    if (k.Trace) {
      listing_printf("       ...doesn't compare equal\n");
      listing_printf("      c0=%d,c1=%d,c2=%d,c2a=%d,c2b=%d,c3=%d,c4=%d,c5=%d,c6=%d,c7=%d\n", c0, c1, c2, c2a, c2b,
                     c3, c4, c5, c6, c7);
    }
    // Replacing an answered entry counts twice towards kReinitAfter, here and again below, so
    // collisions bring the next clearing closer.
    g_insertions += 1;
  } else if (k.Trace) {
    // A cell whose problem never got its answer counts as empty.
    listing_printf("... Memo Cell Empty\n");
  }
  g_insertions += 1;
  // The clearing must come before the new entry is allocated, or that entry would be freed with
  // the old lifetime. Answers gathered so far are lost and will be computed again.
  if (g_insertions > kReinitAfter) {
    qrlfreeLifetime(DDMemoLifetime(), 1, __FILE__, __LINE__);
    NewDDMemoLifetime();
    fresh_memo();
    if (k.Trace) listing_printf("      ReInitializing dep memos\n");
  }
  // Stored, ResultLen and Result are not set here; they rely on the zeroed memory of memo_alloc,
  // which leaves the entry unanswered until DDBoxMemoStore fills it.
  auto* n = static_cast<MemoEntry*>(memo_alloc(sizeof(MemoEntry), "struct exmemo_"));
  n->Sum = s;
  n->NEntries = n_entries;
  n->P = P;
  n->NCodes = k.CodeCount;
  n->BeginLoop = k.BeginLoop;
  n->EndLoop = k.EndLoop;
  n->PositiveOnly = k.PositiveOnly;
  n->NShape = n_shape;
  n->Entries = static_cast<int64_t*>(memo_alloc(entries.size() * sizeof(int64_t), "struct matmemo_"));
  if (!entries.empty()) memcpy(n->Entries, entries.data(), entries.size() * sizeof(int64_t));
  n->Bounds = static_cast<ParamBound*>(memo_alloc((size_t)P * sizeof(ParamBound), "struct tdmemo_"));
  for (int32_t l = 0; l < P; ++l) n->Bounds[l] = (*k.Bounds)[(size_t)l];
  n->Codes = static_cast<DepVectorElem*>(memo_alloc((size_t)k.CodeCount, "DepVectorElem"));
  if (k.CodeCount) memcpy(n->Codes, k.Codes, (size_t)k.CodeCount);
  n->Shape = static_cast<int64_t*>(memo_alloc((size_t)n_shape * sizeof(int64_t), "int"));
  if (n_shape) memcpy(n->Shape, k.Shape->data(), (size_t)n_shape * sizeof(int64_t));
  g_cells[cell] = n;
  *slot = cell;
  return 0;
}

void DDBoxMemoStore(int32_t cell, int32_t length, const DepVectorElem* bytes) {
  if (!DDBox1MemoReady() || cell < 0 || cell >= kCells) return;
  MemoEntry* e = g_cells[cell];
  // The cell may have been emptied by a clearing since the lookup, and an answer already present
  // is never overwritten.
  if (!e || e->Stored) return;
  e->ResultLen = length;
  // An empty answer is still an answer: Result stays null, and a later lookup returns 1 without
  // copying anything.
  if (length) {
    e->Result = static_cast<DepVectorElem*>(memo_alloc((size_t)length, "DepVectorElem"));
    memcpy(e->Result, bytes, (size_t)length);
  }
  // Set last, once length and bytes are in place, because lookups trust the entry from here on.
  e->Stored = 1;
}
