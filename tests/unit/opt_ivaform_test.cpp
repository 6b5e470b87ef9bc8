// Linear forms and the copy of a subscript table.
#include "opt/analyze/ivatab.h"

#include "scalar_fixture.h"

namespace {

using IvaForm = ScUnit;

// Checks the basic operations on linear forms, loop bounds and subscript tables with records
// filled in by hand, without running any analysis. A form holds one term per loop and then the
// constant, so the helper makes one loop fewer than it gets values: {4, 6, 9} is a form over two
// loops with constant 9. Every test resets the subscript registry before it makes a record and
// releases it at the end.
IVA_FORM* form(std::initializer_list<int32_t> coefs) {
  IVA_FORM* f = IVANewForm((int32_t)coefs.size() - 1);
  int i = 0;
  for (int32_t c : coefs) f->Terms[i++].Coef = c;
  return f;
}

TEST_F(IvaForm, WideningPutsZeroTermsBeforeTheConstant) {
  SubscriptRegistryReset();
  IVA_FORM* f = form({4, 6, 9});
  f->Terms[2].Sym = 77;
  IVA_FORM* w = IVAWidenForm(f, 4);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Loops, 4);
  // The form {4, 6, 9} becomes {4, 6, 0, 0, 9}: the constant moves from index 2 to index 4 and
  // takes its symbol along.
  EXPECT_EQ(w->Terms[0].Coef, 4);
  EXPECT_EQ(w->Terms[1].Coef, 6);
  EXPECT_EQ(w->Terms[2].Coef, 0);
  EXPECT_EQ(w->Terms[3].Coef, 0);
  EXPECT_EQ(w->Terms[4].Coef, 9);
  EXPECT_EQ(w->Terms[4].Sym, 77u);
  // When the count already fits, the same pointer comes back and not a copy, so a write through
  // the result changes the original.
  EXPECT_EQ(IVAWidenForm(f, 2), f);
  // Going from two loops to one would drop a loop term, so the result is null.
  EXPECT_EQ(IVAWidenForm(f, 1), nullptr);
  EXPECT_EQ(IVAWidenForm(nullptr, 3), nullptr);
  EXPECT_TRUE(IVAFormsEqual(f, w));
  SubscriptRegistryRelease();
}

TEST_F(IvaForm, FormsCompareOverTheShorterCountAndZeroTail) {
  SubscriptRegistryReset();
  IVA_FORM* a = form({3, 5});
  IVA_FORM* b = form({3, 0, 0, 5});
  b->Terms[0].Level = 2;  // levels are not compared
  // The loop terms 3 and 3 match, the two extra terms of the longer form are zero, and the
  // constants 5 and 5 are compared although they sit at indexes 1 and 3.
  EXPECT_TRUE(IVAFormsEqual(a, b));
  EXPECT_TRUE(IVAFormsEqual(b, a));
  // An extra term must be known as well as zero; its coefficient is still 0 here, but the flag
  // alone makes the forms differ.
  b->Terms[2].Flags |= SAE_UNKNOWN;
  EXPECT_FALSE(IVAFormsEqual(a, b));
  b->Terms[2].Flags = 0;
  b->Terms[3].Sym = 12;
  EXPECT_FALSE(IVAFormsEqual(a, b));
  EXPECT_FALSE(IVAFormsEqual(a, nullptr));
  EXPECT_TRUE(IVAFormsEqual(nullptr, nullptr));
  EXPECT_FALSE(IVAFormsEqual(form({3, 5}), form({3, 6})));
  SubscriptRegistryRelease();
}

TEST_F(IvaForm, AConstantIsKnownOnlyWithoutSymbolsOrCoefficients) {
  SubscriptRegistryReset();
  IVA_FORM* f = form({0, 0, 7});
  int known = -1;
  EXPECT_EQ(IVAFormConstant(2, f->Terms, &known), 7);
  EXPECT_EQ(known, 1);
  f->Terms[2].Flags = SAE_UNKNOWN;  // the constant's flags are not looked at
  EXPECT_EQ(IVAFormConstant(2, f->Terms, &known), 7);
  EXPECT_EQ(known, 1);
  f->Terms[2].Sym = 40;
  // The returned 0 is no answer by itself, since 0 is also a possible constant; callers have to
  // look at the known flag.
  EXPECT_EQ(IVAFormConstant(2, f->Terms, &known), 0);
  EXPECT_EQ(known, 0);
  f->Terms[2].Sym = 0;
  f->Terms[1].Coef = 1;
  EXPECT_EQ(IVAFormConstant(2, f->Terms, &known), 0);
  EXPECT_EQ(known, 0);
  SubscriptRegistryRelease();
}

TEST_F(IvaForm, SymbolFreeTestsReadInvarianceLevels) {
  SubscriptRegistryReset();
  SA_TABLE* t = NewSubscriptTable(2, 2);
  // With two loops, index 2 is the constant term of the second subscript. Level 0 lets its symbol
  // pass, and level 1 below does not.
  t->Rows[1][2].Sym = 55;  // invariant in the whole nest
  EXPECT_TRUE(SubscriptTableIsSymbolFree(t));
  t->Rows[1][2].Level = 1;
  EXPECT_FALSE(SubscriptTableIsSymbolFree(t));
  t->Rows[1][2].Level = 0;
  t->Rows[0][1].Flags = SAE_UNKNOWN;
  EXPECT_FALSE(SubscriptTableIsSymbolFree(t));

  LBA_TABLE* b = IVANewBounds(3);
  b->Upper[3].Sym = 9;
  EXPECT_TRUE(IVABoundsAreSymbolFree(b));
  EXPECT_TRUE(IVABoundsInRange(b, 1, 2));
  b->Lower[2].Level = 1;
  // The two tests differ on a term of level 1: it fails the symbol-free test but is accepted by
  // the range test that starts at level 1.
  EXPECT_FALSE(IVABoundsAreSymbolFree(b));
  EXPECT_TRUE(IVABoundsInRange(b, 1, 2));
  b->Lower[2].Level = 2;
  // Level 2 is too deep for a range starting at 1 but passes for one starting at 2.
  EXPECT_FALSE(IVABoundsInRange(b, 1, 2));
  EXPECT_TRUE(IVABoundsInRange(b, 2, 2));
  b->Lower[2].Level = 0;
  // Term 1 lies inside the range 1 to 2 and before the range 2 to 2, so its unknown flag counts
  // only in the first check.
  b->Upper[1].Flags = SAE_UNKNOWN;
  EXPECT_FALSE(IVABoundsInRange(b, 1, 2));
  EXPECT_TRUE(IVABoundsInRange(b, 2, 2));
  SubscriptRegistryRelease();
}

TEST_F(IvaForm, ACopyIsRegisteredAndSharesTheBoundsRecords) {
  SubscriptRegistryReset();
  EXPECT_EQ(CopySubscriptTable(nullptr), nullptr);
  SA_TABLE* t = NewSubscriptTable(2, 1);
  t->RefText = 11;
  t->RefStmt = 4;
  t->TableFlags = SAT_NOT_ANALYZABLE | SAT_SECTION;
  t->Rows[0][0].Coef = 2;
  t->Rows[1][1].Sym = 30;
  LBA_TABLE* b = IVANewBounds(0);
  t->LoopBounds[0] = b;
  SA_TABLE* c = CopySubscriptTable(t);
  ASSERT_NE(c, t);
  EXPECT_EQ(SubscriptTableAt(SubscriptTableRegistry.Count - 1), c);
  EXPECT_EQ(c->Dims, 2);
  EXPECT_EQ(c->Loops, 1);
  EXPECT_EQ(c->RefText, 11u);
  EXPECT_EQ(c->RefStmt, 4u);
  EXPECT_EQ(c->TableFlags, SAT_NOT_ANALYZABLE | SAT_SECTION);
  EXPECT_EQ(c->Rows[0][0].Coef, 2);
  EXPECT_EQ(c->Rows[1][1].Sym, 30u);
  // The rows belong to the copy, so its terms can be changed without touching the original; a
  // change to the bounds record shows in both tables.
  EXPECT_NE(c->Rows[0], t->Rows[0]);
  EXPECT_EQ(c->LoopBounds[0], b);
  SubscriptRegistryRelease();
}

}  // namespace
