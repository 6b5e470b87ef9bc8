// Run-time descriptors: the layout made for arrays, scalars, pointers,
// sections and array constants, and the statements that fill a descriptor
// at run time.
#include <cstring>

#include "augment_fixture.h"
#include "runtime/rtd.h"

namespace {
// Declared ahead of its body because bin and text call each other.
std::string text(uint32_t t);
// Brackets go round each binary operation, even where precedence would not need them, so an
// expected string shows the exact nesting of the tree: (m+(1-0)) differs from ((m+1)-0).
std::string bin(const char* op, uint32_t t) { return "(" + text(AOp(t)[0]) + op + text(AOp(t)[1]) + ")"; }
std::string text(uint32_t t) {
  // Text index 0 stands for no expression and prints like an immediate zero, so the two cannot be
  // told apart in an expected string.
  if (!t) return "0";
  uint32_t* o = AOp(t);
  switch (AOpc(t)) {
    case OP_IMMEDIATE:
      // The cast prints an operand with its top bit set as a negative number, not as a large
      // unsigned one.
      return std::to_string((int32_t)o[0]);
    case OP_L_VAL:
    case OP_R_VAL: {
      HilVariable* v = AVar(o[0]);
      return v && hilName(v->Name) ? hilName(v->Name) : "?";
    }
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: {
      HilVariable* v = AVar(o[0]);
      // Operand 1 is the address and operand 0 the variable. In a product of two such references
      // the text reads *[p]x**[p]y, where the second star is the multiplication and the third
      // begins the next reference.
      return std::string("*[") + text(o[1]) + "]" + (v ? hilName(v->Name) : "?");
    }
    case OP_ADD:
      return bin("+", t);
    case OP_SUB:
      return bin("-", t);
    case OP_MUL:
      return bin("*", t);
    case OP_NEG:
      return "-" + text(o[0]);
    case OP_MAX:
      return "max(" + text(o[0]) + "," + text(o[1]) + ")";
    case OP_ASSIGN:
      return text(o[0]) + " = " + text(o[1]);
    default:
      // An opcode without a case shows up as its number, so an unexpected operation fails the
      // string comparison instead of vanishing.
      return "op" + std::to_string(AOpc(t));
  }
}
}  // namespace

class AugRtd : public AugUnit {
 protected:
  // Statements generated after a prologue head: their texts.
  std::vector<std::string> generated() {
    // Reading begins after the head, so open_list has to run first. The cast below is unchecked
    // and relies on the list holding evaluation statements alone.
    std::vector<std::string> out;
    for (uint32_t s : list_of(hilStmt(head_)->StNext))
      out.push_back(text(reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr));
    return out;
  }
  // The head is an empty assignment statement that is linked to nothing yet. Making it the insert
  // point gives the calls under test a list of their own, apart from the unit's statements.
  void open_list() {
    head_ = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId()).raw();
    aug.AugInsertPoint = head_;
  }
  uint32_t head_ = 0;
};

// Worked values for A(10,20) of eight-byte elements: MP1 = 8, MP2 = 8 * 10 = 80 and RVO = -(1*8 +
// 1*80) = -88, so adding the subscripts times their multipliers gives offset 0 for A(1,1).
TEST_F(AugRtd, GoldenDescriptorOfARank2RealArray) {
  begin_run();
  uint32_t a = var("a", DT_LONG_FLOAT, 2, 1600, CLASS_STATIC);
  array_desc(a, {{1, 10}, {1, 20}}, 8);
  uint32_t r = MakeRTD(a, 2, 0);
  uint32_t d = RtdBase(r);
  EXPECT_EQ(name(d), "RTD%a");
  EXPECT_EQ(AVar(d)->h.DictSize, 44u);
  EXPECT_EQ(AVar(d)->h.DictType, DT_DERIVED_TYPE);
  EXPECT_EQ(components(d),
            (std::vector<std::string>{"RTD%a.DescType@0=3", "RTD%a.DataType@1=14", "RTD%a.Flags@2=0",
                                      "RTD%a.Reserved@3=1", "RTD%a.Length@4=8", "RTD%a.Rank@8=2", "RTD%a.RVO@12=-88",
                                      "RTD%a.LB2@16=1", "RTD%a.EX2@20=20", "RTD%a.MP2@24=80", "RTD%a.LB1@28=1",
                                      "RTD%a.EX1@32=10", "RTD%a.MP1@36=8"}));
  // The stored dimension 0 is the last Fortran dimension.
  EXPECT_EQ(name(RtdBound(r, 0, 1)), "RTD%a.EX2");
  // The third argument of RtdBound picks the word of a dimension: 0 for LB, 1 for EX, 2 for MP.
  // RtdField counts from 1, with 1 DescType, 3 Flags, 5 Length and 7 RVO.
  EXPECT_EQ(name(RtdBound(r, 1, 2)), "RTD%a.MP1");
  EXPECT_TRUE(AVar(RtdField(r, 1))->Flags & HV_IsConst);
  // Flags has an initial value yet is no constant, because statements may store into it at run
  // time; LocalAllocatableStartsUnallocatedAtEachEntry expects such a store.
  EXPECT_FALSE(AVar(RtdField(r, 3))->Flags & HV_IsConst);
  EXPECT_TRUE(AVar(RtdField(r, 3))->Flags & HV_IsDefined);
  EXPECT_EQ(AVar(d)->CLASS, CLASS_STATIC);
}

TEST_F(AugRtd, ScalarPointerGetsAnEightByteDescriptorInATwelveByteRecord) {
  begin_run();
  uint32_t t = var("t", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = t;
  // The host pointer has to be set before MakeRTD, which then puts the pointer and the descriptor
  // into one new record.
  aug.RtdHostPointer = p;
  uint32_t r = MakeRTD(t, 0, 0);
  uint32_t d = RtdBase(r);
  EXPECT_EQ(AVar(d)->h.DictSize, 8u);
  EXPECT_EQ(init_of(RtdField(r, 1)), RTD_SCALAR);
  EXPECT_EQ(RtdField(r, 5), 0u);  // no Length
  uint32_t rec = AVar(p)->Owner;
  EXPECT_EQ(name(rec), "p_rtd%p");
  // Four bytes of pointer word plus the eight of the descriptor, which therefore starts at offset
  // 4.
  EXPECT_EQ(AVar(rec)->h.DictSize, 12u);
  EXPECT_EQ(components(rec), (std::vector<std::string>{"p@0", "RTD%t@4", "RTD%t.DescType@4=2", "RTD%t.DataType@5=13",
                                                       "RTD%t.Flags@6=0", "RTD%t.Reserved@7=1"}));
  // Grouped once only.
  MakeRTD(t, 0, 0);
  EXPECT_EQ(AVar(p)->Owner, rec);
}

// A third argument of 1 asks for a section's descriptor and gives a new numbered one at each call.
// The plain descriptor requested afterwards still gets the bare name.
TEST_F(AugRtd, SectionsAreNumberedAndThePlainDescriptorIsNot) {
  begin_run();
  uint32_t a = var("a", DT_LONG_FLOAT, 2, 400, CLASS_STATIC);
  array_desc(a, {{1, 10}, {1, 5}}, 8);
  EXPECT_EQ(name(RtdBase(MakeRTD(a, 1, 1))), "RTD%a1");
  EXPECT_EQ(name(RtdBase(MakeRTD(a, 1, 1))), "RTD%a2");
  EXPECT_EQ(name(RtdBase(MakeRTD(a, 2, 0))), "RTD%a");
  uint32_t b = var("<tmp3>", DT_LONG_FLOAT, 1, 80, CLASS_STATIC);
  // The angle brackets of a temporary's name are dropped from the descriptor's name.
  EXPECT_EQ(name(RtdBase(MakeRTD(b, 1, 0))), "RTD%tmp3");
}

// Ten integers of four bytes take 80 bytes here because each is padded to eight, so Length must
// give the padded size for steps through the array to land on elements.
TEST_F(AugRtd, PaddedArrayDoublesItsLengthAndMarksItsFlags) {
  begin_run();
  uint32_t a = var("k", DT_LONG_INTEGER, 1, 80, CLASS_STATIC);
  AVar(a)->Flags |= HV_IsPadded;
  array_desc(a, {{1, 10}}, 8);
  uint32_t r = MakeRTD(a, 1, 0);
  EXPECT_EQ(init_of(RtdField(r, 5)), 8);
  EXPECT_EQ(init_of(RtdField(r, 3)), RTD_PADDED);
}

TEST_F(AugRtd, WithoutStaticInitialisationNoComponentHasAValue) {
  begin_run();
  aug.RtdStaticInit = 0;
  uint32_t a = var("a", DT_LONG_FLOAT, 1, 80, CLASS_STATIC);
  array_desc(a, {{1, 10}}, 8);
  uint32_t r = MakeRTD(a, 1, 0);
  // CharLength of the descriptor record holds the index of its first component; Next links the
  // others and 0 ends the chain.
  for (uint32_t c = AVar(RtdBase(r))->CharLength; c; c = AVar(c)->Next) {
    EXPECT_EQ(AVar(c)->InitialValue, 0u) << name(c);
    EXPECT_FALSE(AVar(c)->Flags & HV_IsConst) << name(c);
  }
}

// Although the array is static, its descriptor becomes automatic, so that activations of a
// recursive procedure do not share one. The list receives the index of the record, not those of
// its components.
TEST_F(AugRtd, RecursiveProcedureMakesAutomaticDescriptorsAndListsThem) {
  begin_run();
  aug.ProcMayRecurse = 1;
  uint32_t a = var("a", DT_LONG_FLOAT, 1, 80, CLASS_STATIC);
  array_desc(a, {{1, 10}}, 8);
  uint32_t r = MakeRTD(a, 1, 0);
  EXPECT_EQ(AVar(RtdBase(r))->CLASS, CLASS_AUTO);
  EXPECT_EQ(AVar(RtdField(r, 5))->CLASS, CLASS_AUTO);
  ASSERT_EQ(aug.AutoRtdCount, 1);
  EXPECT_EQ(aug.AutoRtdList[0], RtdBase(r));
}

TEST_F(AugRtd, DummyArrayWithVariableBoundsIsFilledInOrder) {
  begin_run();
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t m = var("m", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t a = var("a", DT_SHORT_FLOAT, 2, 0, CLASS_DUMMY_ARG);
  // INT32_MIN marks an upper bound that is not constant; the variables n and m supply those bounds
  // in dimension order.
  array_desc(a, {{1, INT32_MIN}, {0, INT32_MIN}}, 4, {n, m});
  open_list();
  uint32_t r = GetRTD(a);
  // Order matters, since MP2 reads EX1 and RVO reads MP2. With n = 3 and m = 5, EX1 = 3, EX2 = 6,
  // MP2 = 4 * 3 = 12 and RVO = -(4 + 0) = -4. The parts that are constant, such as MP1 and both
  // lower bounds, come from initial values and get no statement.
  EXPECT_EQ(generated(), (std::vector<std::string>{"RTD%a.EX1 = max(n,0)", "RTD%a.EX2 = max((m+(1-0)),0)",
                                                   "RTD%a.MP2 = (RTD%a.MP1*RTD%a.EX1)",
                                                   "RTD%a.RVO = -(4+(0*RTD%a.MP2))"}));
  EXPECT_EQ(init_of(RtdBound(r, 1, 2)), 4);  // MP1
  EXPECT_EQ(init_of(RtdBound(r, 0, 0)), 0);  // LB2
}

TEST_F(AugRtd, ConstantBoundsNeedNoStatement) {
  begin_run();
  uint32_t a = var("a", DT_LONG_FLOAT, 2, 1600, CLASS_STATIC);
  array_desc(a, {{1, 10}, {1, 20}}, 8);
  open_list();
  uint32_t r = GetRTD(a);
  EXPECT_TRUE(generated().empty());
  EXPECT_EQ(init_of(RtdField(r, 7)), -88);
}

TEST_F(AugRtd, ZeroExtentIsNotNegative) {
  begin_run();
  uint32_t a = var("z", DT_LONG_INTEGER, 1, 0, CLASS_DUMMY_ARG);
  // Bounds 5:4 hold 4 - 5 + 1 = 0 elements, and the extent is folded into an initial value.
  array_desc(a, {{5, 4}}, 4);
  open_list();
  uint32_t r = GetRTD(a);
  EXPECT_EQ(init_of(RtdBound(r, 0, 1)), 0);
}

TEST_F(AugRtd, ShadowArrayGetsStatementsOnlyWhenAsked) {
  begin_run();
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t a = var("q", DT_SHORT_FLOAT, 1, 0, CLASS_SHADOW);
  array_desc(a, {{1, INT32_MIN}}, 4, {n});
  open_list();
  EXPECT_NE(GetRTD(a), 0u);
  // The descriptor exists after the first call but nothing fills it. The empty list also proves
  // that the statement found below comes from the second call.
  EXPECT_TRUE(generated().empty());
  aug.RtdForShadow = 1;
  AugDict(a)->RtdReinit = 1;
  AVar(a)->RTD = GetRTD(a);
  // One store is enough: with lower bound 1 and element size 4 the other words are constant, and
  // only the extent depends on n.
  EXPECT_EQ(generated(), (std::vector<std::string>{"RTD%q.EX1 = max(n,0)"}));
}

TEST_F(AugRtd, AllocateSetsTheDescriptorThroughItsBase) {
  begin_run();
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  uint32_t a = var("pa", DT_LONG_FLOAT, 2, 0, CLASS_SHADOW);
  AVar(p)->ShadowVar = a;
  HilDescId dd = hilCreateArrayDesc(0, 2);
  reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw()))->Flags |= HD_IS_DEFERRED_SHAPE;
  AVar(a)->Descriptor = dd.raw();
  aug.RtdHostPointer = p;
  // SetRTDForAllocate receives just the subscript text and the base, so the descriptor has to be
  // attached to the array beforehand.
  AVar(a)->RTD = MakeRTD(a, 2, 0);
  // ALLOCATE(P(2:5, N)): subscripts stored from the last dimension.
  uint32_t sec1 = hilCreateText(0, OP_SECTION).raw();
  // A section holds its extent, lower bound and upper bound in that order: 2:5 gives 5 - 2 + 1 =
  // 4, then 2, then 5.
  AOp(sec1)[0] = IntImm(4);
  AOp(sec1)[1] = IntImm(2);
  AOp(sec1)[2] = IntImm(5);
  uint32_t sec2 = hilCreateText(0, OP_SECTION).raw();
  AOp(sec2)[0] = ref(n);
  AOp(sec2)[1] = IntImm(1);
  AOp(sec2)[2] = ref(n);
  uint32_t sub = hilCreateText(2, OP_R_SUBSCRIPT).raw();
  AOp(sub)[0] = a;
  AOp(sub)[3] = 2;
  AOp(sub)[4] = sec2;
  AOp(sub)[5] = sec1;
  hilText(sub)->TxResultRank = 2;
  uint32_t base = ref(p);
  open_list();
  SetRTDForAllocate(sub, base);
  auto g = generated();
  // Stops the test before the indexing below could run past a shorter list; the exact count is
  // checked further on.
  ASSERT_GE(g.size(), 8u);
  EXPECT_EQ(g[0], "*[p]RTD%pa.EX1 = 4");
  EXPECT_EQ(g[1], "*[p]RTD%pa.LB1 = 2");
  EXPECT_EQ(g[2], "*[p]RTD%pa.Length = 8");
  // MP1 is read back from Length, so the store to Length must come first.
  EXPECT_EQ(g[3], "*[p]RTD%pa.MP1 = *[p]RTD%pa.Length");
  EXPECT_EQ(g[4], "*[p]RTD%pa.EX2 = max(n,0)");
  EXPECT_EQ(g[5], "*[p]RTD%pa.LB2 = 1");
  EXPECT_EQ(g[6], "*[p]RTD%pa.MP2 = (*[p]RTD%pa.MP1**[p]RTD%pa.EX1)");
  EXPECT_EQ(g.size(), 8u);
  // For n = 3 the words are MP1 = 8, MP2 = 8 * 4 = 32 and RVO = -(2*8 + 1*32) = -48, which puts
  // P(2,1) at offset 0.
  EXPECT_EQ(g.back(), "*[p]RTD%pa.RVO = -((*[p]RTD%pa.LB1**[p]RTD%pa.MP1)+(*[p]RTD%pa.LB2**[p]RTD%pa.MP2))");
}

// The extent comes from the size, 20 / 4 = 5, and the lower bound is 1, hence RVO = -(1*4) = -4.
// The constant has no name, so its descriptor is named by a number.
TEST_F(AugRtd, ArrayConstantOfFiveIntegers) {
  begin_run();
  uint8_t bytes[20] = {};
  uint32_t k = hilCreateLiteral(DT_LONG_INTEGER, 20, HilNameId(), bytes).raw();
  hilDict(k)->DictRank = 1;
  uint32_t r = MakeRTDforLiteral(k);
  EXPECT_EQ(name(RtdBase(r)), "RTD%1");
  EXPECT_EQ(init_of(RtdBound(r, 0, 0)), 1);
  EXPECT_EQ(init_of(RtdBound(r, 0, 1)), 5);
  EXPECT_EQ(init_of(RtdBound(r, 0, 2)), 4);
  EXPECT_EQ(init_of(RtdField(r, 7)), -4);
}

// Types that differ only in size share a code, as the integers do with 13; the size is told by
// Length. Types without a code give 0.
TEST_F(AugRtd, DataTypeCodes) {
  const std::pair<uint32_t, int> rows[] = {
      {DT_DERIVED_TYPE, 1}, {DT_FORTRAN_CHARACTER, 2}, {DT_MBCS_CHARACTER, 10}, {DT_BYTE_INTEGER, 13},
      {DT_UNSIGNED_EXTENDED_INTEGER, 13}, {DT_FORTRAN_BYTE, 13}, {DT_EXTENDED_FLOAT, 14}, {DT_SHORT_COMPLEX, 15},
      {DT_SHORT_LOGICAL, 16}, {DT_POINTER, 17}, {DT_COMMON, 0}, {DT_NULL, 0}};
  for (auto [dt, code] : rows) EXPECT_EQ(RtdDataTypeCode(dt), code) << dt;
}

TEST_F(AugRtd, GetIntFromInitRefusesOtherKinds) {
  begin_run();
  uint32_t o = hilCreateInitObject(HilDictId(proc_), 0, 4).raw();
  testing::internal::CaptureStdout();
  // The error is printed and the call still returns, with 0, so a caller goes on running after it.
  EXPECT_EQ(GetIntFromInit(o), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("QUARLING COMPILER INTERNAL ERROR"), std::string::npos);
  EXPECT_NE(out.find("input to GetIntFromInit must be simple init_kind"), std::string::npos);
}
