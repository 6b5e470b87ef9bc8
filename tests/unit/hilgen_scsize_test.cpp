// Data sizes of dictionary entries and reference expressions, and the
// extent lists of array expressions.
#include <gtest/gtest.h>

#include <string>

#include "sc_fixture.h"

namespace {
// Adds builders for character variables and substring references to the ScUnit helpers. The tests
// below share one convention: a size known now is the return value, and a size known only at run
// time returns -1 with a text that computes it in the second argument.
class ScSize : public ScUnit {
 protected:
  HilDictId char_var(const char* name, HilTextId len) {
    HilDictId c = scalar(name, DT_FORTRAN_CHARACTER, 0);
    // CharLength holds the index of a text, not a number, so a constant length has to be wrapped
    // as imm(5).
    v(c)->CharLength = len.raw();
    return c;
  }
  HilTextId substring(HilTextId base, HilTextId lb, HilTextId ub) {
    HilTextId s = hilCreateText(0, OP_R_SUBSTRING);
    // The operand order is base, lower bound, upper bound; swapping the last two would turn S(2:5)
    // into the empty S(5:2).
    hilTxOpnds(t(s))[0] = base.raw();
    hilTxOpnds(t(s))[1] = lb.raw();
    hilTxOpnds(t(s))[2] = ub.raw();
    t(s)->TxResultType = DT_FORTRAN_CHARACTER;
    return s;
  }
};

TEST_F(ScSize, CharacterOfRunTimeLengthGivesItsLengthText) {
  HilTextId n = rv(scalar("N"));
  HilDictId c = char_var("CH", n);
  HilTextId st{};
  EXPECT_EQ(ScGetDictDataSize(c, &st), -1);
  // The text handed back is the length's own node, not a copy, unlike the REPEAT count in
  // IntrinsicResults.
  EXPECT_EQ(st, n);
  // A constant length is the size itself.
  EXPECT_EQ(ScGetDictDataSize(char_var("C5", imm(5)), &st), 5);
}

TEST_F(ScSize, CharacterLiteralGivesItsLengthAndAnImmediate) {
  HilDictId lit = hilCreateLiteral(DT_FORTRAN_CHARACTER, 3, HilNameId(), "abc");
  hilDict(lit.raw())->DictRank = 1;  // past the scalar rule: the literal rule itself
  HilTextId st{};
  EXPECT_EQ(ScGetDictDataSize(lit, &st), 3);
  ASSERT_TRUE(st);
  EXPECT_EQ(op(st), OP_IMMEDIATE);
  EXPECT_EQ(value(st), 3);
}

TEST_F(ScSize, ScalarsArraysAndPaddedElements) {
  HilTextId st{};
  EXPECT_EQ(ScGetDictDataSize(scalar("D", DT_LONG_FLOAT, 8), &st), 8);
  HilDictId a = array("A", {10, 3}, DT_LONG_FLOAT, 8);
  EXPECT_EQ(ScGetDictDataSize(a, &st), 8);  // the first dimension's multiplier
  EXPECT_EQ(ScGetArrayElemSize(a, &st), 8);
  v(a)->Flags |= HV_IsPadded;
  // The flag alone takes the element from 8 to 16 bytes; the type and the dimensions are
  // unchanged.
  EXPECT_EQ(ScGetArrayElemSize(a, &st), 16);
  EXPECT_FALSE(st);
}

TEST_F(ScSize, MissingEntryAndScalarWithoutSizeAreReported) {
  // Capturing starts before the failing calls because their reports go to stdout. Each of them
  // returns 0, which keeps an error apart from the -1 of a run-time length.
  testing::internal::CaptureStdout();
  HilTextId st{};
  EXPECT_EQ(ScGetDictDataSize(HilDictId(), &st), 0);
  EXPECT_EQ(ScGetDictDataSize(scalar("Z", DT_SHORT_FLOAT, 0), &st), 0);
  EXPECT_EQ(ScGetExprDataSize(HilTextId(), DT_SHORT_FLOAT, &st), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FILE scutil2\nDon't have a correct DictIdx to get the data size.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Fail to get a data size of a scalar.\n"), std::string::npos);
  EXPECT_NE(out.find("Root is a null index.\n"), std::string::npos);
}

TEST_F(ScSize, Substrings) {
  HilDictId s = char_var("S", imm(10));
  // S(2:5) has 5 - 2 + 1 = 4 characters. S(5:2) ends before it starts, so its size is 0 and no
  // text comes back. S(I:J) has bounds known only at run time, hence -1 and a text.
  struct Row {
    HilTextId lb, ub;
    int32_t size;
    bool text;
  } rows[] = {{imm(2), imm(5), 4, true}, {imm(5), imm(2), 0, false}, {rv(scalar("I")), rv(scalar("J")), -1, true}};
  for (const Row& r : rows) {
    // A fresh null text for each row keeps the empty substring from passing or failing on what the
    // row before left behind.
    HilTextId st{};
    EXPECT_EQ(ScGetExprDataSize(substring(rv(s), r.lb, r.ub), DT_FORTRAN_CHARACTER, &st), r.size);
    EXPECT_EQ((bool)st, r.text) << r.size;
  }
}

TEST_F(ScSize, ConcatenationOfConstantAndRunTimeLengths) {
  HilTextId len_b = rv(scalar("LB"));
  HilTextId cat = node(OP_CONCAT, rv(char_var("A", imm(3))), rv(char_var("B", len_b)));
  t(cat)->TxResultType = DT_FORTRAN_CHARACTER;
  HilTextId st{};
  EXPECT_EQ(ScGetExprDataSize(cat, DT_FORTRAN_CHARACTER, &st), -1);
  ASSERT_TRUE(st);
  // The expected tree is 3 + MAX0(LB, 0): the constant length is used as it is, while the run-time
  // one is clamped so that a negative LB counts as zero characters.
  ASSERT_EQ(op(st), OP_ADD);
  EXPECT_EQ(value(opnd(st, 0)), 3);
  HilTextId max0 = opnd(st, 1);
  ASSERT_EQ(op(max0), OP_INTRINSIC);
  EXPECT_EQ(ScGetIntrinsicId(max0), (uint32_t)IF_F_MAX0);
  EXPECT_EQ(t(max0)->TxResultType, DT_LONG_INTEGER);
  // The arguments of an intrinsic call start at operand 4, so operands 4 and 5 are the first and
  // second argument.
  EXPECT_EQ(opnd(max0, 4), len_b);
  EXPECT_EQ(value(opnd(max0, 5)), 0);
  // Two constant lengths add up.
  HilTextId both = node(OP_CONCAT, rv(char_var("C", imm(3))), rv(char_var("D", imm(4))));
  EXPECT_EQ(ScGetExprDataSize(both, DT_FORTRAN_CHARACTER, &st), 7);
}

TEST_F(ScSize, IntrinsicResults) {
  HilDictId s = char_var("S", imm(6));
  HilTextId st{};
  EXPECT_EQ(ScGetExprDataSize(intrinsic(IF_F_CHAR, {imm(65)}, DT_FORTRAN_CHARACTER, 0), DT_FORTRAN_CHARACTER, &st), 1);
  // Both the length and the count are constant, so the size folds to 6 * 3 = 18.
  EXPECT_EQ(ScGetExprDataSize(intrinsic(IF_F_REPEAT, {rv(s), imm(3)}, DT_FORTRAN_CHARACTER, 0),
                              DT_FORTRAN_CHARACTER, &st),
            18);
  // A run-time count: 6 * n at run time.
  HilTextId n = rv(scalar("N"));
  EXPECT_EQ(ScGetExprDataSize(intrinsic(IF_F_REPEAT, {rv(s), n}, DT_FORTRAN_CHARACTER, 0), DT_FORTRAN_CHARACTER, &st),
            -1);
  ASSERT_TRUE(st);
  EXPECT_EQ(op(st), OP_MUL);
  EXPECT_EQ(value(opnd(st, 0)), 6);
  EXPECT_EQ(op(opnd(st, 1)), OP_R_VAL);
  EXPECT_NE(opnd(st, 1), n);  // a copy
  // TRANSFER yields 8, the size of its second argument D, and not the 6 characters of the source
  // S.
  EXPECT_EQ(ScGetExprDataSize(intrinsic(IF_F_TRANSFER, {rv(s), rv(scalar("D", DT_LONG_FLOAT, 8))}, DT_LONG_FLOAT, 0),
                              DT_LONG_FLOAT, &st),
            8);
}

TEST_F(ScSize, ExtentListOfASectionWithAConstantExtent) {
  HilDictId a = array("A", {10, 20});
  // This is A(1:10,K). Only the section adds an extent, 10; the scalar subscript K adds none, so
  // the list has one entry before its null end.
  HilTextId r = subscript(OP_R_SUBSCRIPT, a, {sec(1, 10), rv(scalar("K"))});
  HilTextId* list = nullptr;
  int all = 0;
  ScGetExtentList(r, &list, &all);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(value(list[0]), 10);
  EXPECT_FALSE(list[1]);
  EXPECT_EQ(all, 1);
}

TEST_F(ScSize, ExtentListFallsBackToSizeCalls) {
  HilDictId a = array("A", {10, 20});
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(v(a)->Descriptor));
  // With the declared extents at 0 and both sections running to N, neither dimension has a
  // constant extent, and the list has to hold SIZE calls instead.
  hilBoundItems(ad)[0].Extent = 0;
  hilBoundItems(ad)[1].Extent = 0;
  HilTextId n = rv(scalar("N"));
  HilTextId r = subscript(OP_R_SUBSCRIPT, a, {section(HilTextId(), imm(1), n, imm(1)), section(HilTextId(), imm(1), n, imm(1))});
  HilTextId* list = nullptr;
  // Starting at 1 proves that the call itself clears the flag when an extent is not constant.
  int all = 1;
  ScGetExtentList(r, &list, &all);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(all, 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(op(list[i]), OP_INTRINSIC) << i;
    EXPECT_EQ(ScGetIntrinsicId(list[i]), (uint32_t)IF_F_SIZE);
    EXPECT_EQ(op(opnd(list[i], 4)), OP_L_VAL);
    // The second argument is the Fortran dimension. The list runs from the last dimension to the
    // first, so entry 0 asks for dimension 2 and entry 1 for dimension 1.
    EXPECT_EQ(value(opnd(list[i], 5)), 2 - i);
  }
  EXPECT_FALSE(list[2]);
}

TEST_F(ScSize, ExtentListOfTransposeAndScalars) {
  HilDictId a = array("A", {3, 5});
  HilTextId whole = subscript(OP_R_SUBSCRIPT, a, {sec(1, 3), sec(1, 5)});
  HilTextId* list = nullptr;
  int all = 0;
  ScGetExtentList(intrinsic(IF_F_TRANSPOSE, {whole}, DT_SHORT_FLOAT, 2), &list, &all);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(all, 1);
  // HIL order: the source's last dimension first; TRANSPOSE swaps them.
  EXPECT_EQ(value(list[0]), 3);
  EXPECT_EQ(value(list[1]), 5);
  // Both outputs still hold the TRANSPOSE results here, so a scalar must actively reset them to
  // null and 0.
  ScGetExtentList(rv(scalar("X")), &list, &all);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(all, 0);
}
}  // namespace
