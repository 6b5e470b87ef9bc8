// Linear forms: making, widening, comparing and testing them, and the
// copy of a subscript table.
#include <cstring>

#include "opt/analyze/ivatab.h"
#include "support/qrlstor.h"

namespace {

// Builds, widens and compares linear forms, copies subscript tables, and tests tables and bounds
// records for invariant terms. A form, row or bound over n loops has n + 1 terms with the constant
// last, so code that pairs two lengths must treat the last slot apart. Results are allocated in
// the registry's lifetime and are not freed one by one.
bool zero_term(const SA_TABLE_ENTRY& e) { return e.Coef == 0 && e.Sym == 0 && !(e.Flags & SAE_UNKNOWN); }

bool same_term(const SA_TABLE_ENTRY& a, const SA_TABLE_ENTRY& b) {
  return a.Coef == b.Coef && a.Sym == b.Sym && a.Flags == b.Flags;
}

}  // namespace

SA_TABLE* CopySubscriptTable(const SA_TABLE* src) {
  if (!src) return nullptr;
  SA_TABLE* t = NewSubscriptTable(src->Dims, src->Loops);
  t->RefText = src->RefText;
  t->RefStmt = src->RefStmt;
  t->TableFlags = src->TableFlags;
  for (int32_t k = 0; k < src->Dims; ++k)
    memcpy(t->Rows[k], src->Rows[k], sizeof(SA_TABLE_ENTRY) * (size_t)(src->Loops + 1));
  if (src->Loops > 0) memcpy(t->LoopBounds, src->LoopBounds, sizeof(void*) * (size_t)src->Loops);
  return t;
}

IVA_FORM* IVANewForm(int32_t n) {
  if (n < 0) n = 0;
  // The extra term holds the constant, so a form over no loops still has one term.
  size_t size = sizeof(IVA_FORM) + sizeof(SA_TABLE_ENTRY) * (size_t)(n + 1);
  auto* block = static_cast<char*>(qrlcalloc((uint32_t)size, LT_IVALBASA, __FILE__, __LINE__, "char"));
  auto* f = reinterpret_cast<IVA_FORM*>(block);
  f->Loops = n;
  f->Terms = reinterpret_cast<SA_TABLE_ENTRY*>(block + sizeof(IVA_FORM));
  return f;
}

IVA_FORM* IVAWidenForm(IVA_FORM* form, int32_t n) {
  if (!form || n < form->Loops) return nullptr;
  // The caller gets its own form back here, not a copy: a change to the result is a change to the
  // input.
  if (n == form->Loops) return form;
  IVA_FORM* w = IVANewForm(n);
  memcpy(w->Terms, form->Terms, sizeof(SA_TABLE_ENTRY) * (size_t)form->Loops);
  // The constant moves from slot form->Loops to slot n. Widening 2 loops to 4 moves it from slot 2
  // to slot 4, while slots 2 and 3 keep the zeros of the allocation.
  w->Terms[n] = form->Terms[form->Loops];
  return w;
}

int IVAFormsEqual(const IVA_FORM* a, const IVA_FORM* b) {
  if (a == b) return 1;
  if (!a || !b) return 0;
  int32_t m = a->Loops < b->Loops ? a->Loops : b->Loops;
  for (int32_t i = 0; i < m; ++i)
    if (!same_term(a->Terms[i], b->Terms[i])) return 0;
  // {3, 5} over one loop equals {3, 0, 5} over two: the constants are compared at slots 1 and 2,
  // and the longer form's extra slot 1 is zero.
  if (!same_term(a->Terms[a->Loops], b->Terms[b->Loops])) return 0;
  const IVA_FORM* longer = a->Loops > b->Loops ? a : b;
  for (int32_t i = m; i < longer->Loops; ++i)
    if (!zero_term(longer->Terms[i])) return 0;
  return 1;
}

int32_t IVAFormConstant(int32_t n, const SA_TABLE_ENTRY* terms, int* known) {
  *known = 0;
  if (!terms) return 0;
  for (int32_t i = 0; i < n; ++i)
    if (!zero_term(terms[i])) return 0;
  if (terms[n].Sym) return 0;
  *known = 1;
  return terms[n].Coef;
}

int IVABoundsAreSymbolFree(const LBA_TABLE* b) {
  if (!b) return 0;
  int32_t n = b->Loops;
  for (int32_t i = 0; i < n; ++i) {
    if (b->Lower[i].Level != 0 || (b->Lower[i].Flags & SAE_UNKNOWN)) return 0;
    if (b->Upper[i].Level != 0 || (b->Upper[i].Flags & SAE_UNKNOWN)) return 0;
  }
  return b->Lower[n].Level == 0 && b->Upper[n].Level == 0;
}

int IVABoundsInRange(const LBA_TABLE* b, int32_t start, int32_t end) {
  if (!b) return 0;
  int32_t n = b->Loops;
  for (int32_t i = start; i <= end && i < n; ++i) {
    if (i < 0) continue;
    // start is both the first level looked at and the highest level a term may have: with start 1,
    // levels 0 and 1 pass and level 2 fails.
    if (b->Lower[i].Level > start || (b->Lower[i].Flags & SAE_UNKNOWN)) return 0;
    if (b->Upper[i].Level > start || (b->Upper[i].Flags & SAE_UNKNOWN)) return 0;
  }
  return b->Lower[n].Level <= start && b->Upper[n].Level <= start;
}

int SubscriptTableIsSymbolFree(const SA_TABLE* t) {
  if (!t) return 0;
  int32_t n = t->Loops;
  for (int32_t k = 0; k < t->Dims; ++k) {
    const SA_TABLE_ENTRY* row = t->Rows[k];
    for (int32_t i = 0; i < n; ++i)
      if (row[i].Level != 0 || (row[i].Flags & SAE_UNKNOWN)) return 0;
    if (row[n].Level != 0) return 0;
  }
  return 1;
}
