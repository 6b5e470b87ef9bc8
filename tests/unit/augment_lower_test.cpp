// The lowerings of allocation, pointers and inquiries, each on a small unit
// run through the whole pass.
#include "augment_fixture.h"

#include <regex>

// Checks how the pass rewrites Fortran-level operations into plain assignments, tests and run-time
// calls by comparing the printed result with expected lines. A test declares its variables, builds
// the operand trees by hand with the helpers, hands the statements to build(), runs AugmentUnit()
// and reads back body() or the entry's InitStmtList. The order matters, as the trees hold the ids
// of variables made before them and the entry statement is only touched after build(). AugProc
// adds a procedure argument list to the same scheme, set before the run and read back after it.
class AugLower : public AugUnit {
 protected:
  // An allocatable or pointer array of `rank` with its pointer.
  void deferred_array(const char* name, uint32_t type, int rank, bool allocatable, uint32_t* arr, uint32_t* ptr) {
    *arr = var(name, type, rank, 0, CLASS_SHADOW);
    HilDescId dd = hilCreateArrayDesc(0, rank);
    reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw()))->Flags |= HD_IS_DEFERRED_SHAPE;
    AVar(*arr)->Descriptor = dd.raw();
    // The pointer's name is the array's with _p added, so array a is reached through a_p in the
    // expected text.
    std::string p = std::string(name) + "_p";
    *ptr = var(p.c_str(), DT_POINTER, 0, 4, allocatable ? CLASS_AUTO : CLASS_STATIC);
    if (allocatable) AVar(*ptr)->Flags |= HV_IsAllocatable;
    // The pointer names its pointee here. The array itself is CLASS_SHADOW with size 0, so it has
    // no storage of its own and is reached through the pointer.
    AVar(*ptr)->ShadowVar = *arr;
    if (allocatable) AVar(*arr)->Flags |= HV_IsAllocatable;
  }
  // Only the bounds, operands 1 and 2, are filled. A test that needs an extent or a stride sets
  // operands 0 and 3 itself: 1:10 with stride 2 gets extent 5 and stride 2.
  uint32_t section(uint32_t lo, uint32_t hi) {
    uint32_t s = hilCreateText(0, OP_SECTION).raw();
    AOp(s)[1] = lo;
    AOp(s)[2] = hi;
    return s;
  }
  // Operand 0 is the array, 1 the pointer to go through, or 0 for an array addressed directly, 3
  // the number of subscripts, and the subscripts start at 4. The element type is copied from the
  // array, while the rank is the caller's to state, since it depends on how many subscripts are
  // sections.
  uint32_t subscript(uint32_t op, uint32_t arr, uint32_t base, std::vector<uint32_t> subs, int rank) {
    uint32_t t = hilCreateText((uint32_t)subs.size(), op).raw();
    AOp(t)[0] = arr;
    AOp(t)[1] = base;
    AOp(t)[3] = (uint32_t)subs.size();
    for (size_t i = 0; i < subs.size(); ++i) AOp(t)[4 + i] = subs[i];
    hilText(t)->TxResultType = hilDict(arr)->DictType;
    hilText(t)->TxResultRank = (int8_t)rank;
    return t;
  }
  // Uses the operand layout of subscript(): the count in 3 and the arguments from 4 on. No result
  // rank is set, so a test with an array-valued call sets TxResultRank afterwards.
  uint32_t intrinsic(uint32_t code, std::vector<uint32_t> args, uint32_t type = DT_LONG_INTEGER) {
    uint32_t t = hilCreateText((uint32_t)args.size(), OP_INTRINSIC).raw();
    AOp(t)[0] = FindIntrinsicFunctions(code).raw();
    AOp(t)[3] = (uint32_t)args.size();
    for (size_t i = 0; i < args.size(); ++i) AOp(t)[4 + i] = args[i];
    hilText(t)->TxResultType = (uint8_t)type;
    return t;
  }
  // Drops the first and last printed lines, so expectations cover only what lies between them.
  // lines() must give at least two lines, or the iterator range is invalid.
  std::vector<std::string> body() {
    auto all = lines();
    return std::vector<std::string>(all.begin() + 1, all.end() - 1);
  }
};

// With no STAT operand each failure calls _allocateerror: code 2 when bit 7 says the array is
// already allocated, code 1 when allocate3_ returns zero. The descriptor is filled before the call
// because allocate3_ receives it. For 1:n the extent folds to max(n,0), so a negative n gives an
// empty array. RVO is -(1*8) = -8, which cancels the offset 1*8 of the first element.
TEST_F(AugLower, AllocateOfAnAllocatableWithoutStat) {
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t a, p;
  deferred_array("a", DT_LONG_FLOAT, 1, true, &a, &p);
  uint32_t obj = subscript(OP_R_SUBSCRIPT, a, ref(p), {section(IntImm(1), ref(n))}, 1);
  // The second operand is the STAT variable; 0 means the statement has none.
  uint32_t al = Mk2(OP_ALLOCATE, DT_LONG_INTEGER, obj, 0);
  build({eval(SRC_KIND_F_ALLOCATE, al)});
  EXPECT_EQ(AugmentUnit(), 0);
  EXPECT_EQ(body(), (std::vector<std::string>{
                        "if btest(RTD%a.Flags,7)",
                        "  call _allocateerror(&lit,T(0),T(2),T(0))",
                        "  leave 0",
                        "else",
                        "  &RTD%a.EX1 = max(n,0)",
                        "  &RTD%a.LB1 = 1",
                        "  &RTD%a.Length = 8",
                        "  &RTD%a.MP1 = RTD%a.Length",
                        "  &RTD%a.RVO = -(RTD%a.LB1*RTD%a.MP1)",
                        "  &a_p = call allocate3_(&RTD%a,T(0))",
                        "  if (a_p==conv(0))",
                        "    call _allocateerror(&lit,T(0),T(1),T(0))",
                        "    leave 0",
                        "  else",
                        "    leave 0",
                        "  endif",
                        "  leave 1",
                        "endif"}));
  // The allocatable starts unallocated at each entry.
  std::vector<std::string> init;
  TxLines(reinterpret_cast<HilEnterStmt*>(hilStmt(enter_))->InitStmtList, &init);
  EXPECT_EQ(init, (std::vector<std::string>{"&RTD%a.Flags = x00"}));
}

// The status is cleared once, before the first object, and each failing allocation ORs 1 into it.
// A plain assignment per object would let a success of the second hide a failure of the first.
TEST_F(AugLower, AllocateOfTwoPointersWithStatOrsTheCodes) {
  uint32_t ist = var("ist", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t a, p, b, q;
  deferred_array("a", DT_SHORT_FLOAT, 1, false, &a, &p);
  deferred_array("b", DT_SHORT_FLOAT, 1, false, &b, &q);
  uint32_t o1 = subscript(OP_R_SUBSCRIPT, a, ref(p), {section(IntImm(1), IntImm(5))}, 1);
  uint32_t o2 = subscript(OP_R_SUBSCRIPT, b, ref(q), {section(IntImm(1), IntImm(5))}, 1);
  // Several objects hang under one OP_ALLOCATE as an OP_COMMA tree, with a single STAT operand for
  // them all.
  uint32_t al = Mk2(OP_ALLOCATE, DT_LONG_INTEGER, Mk2(OP_COMMA, DT_LONG_INTEGER, o1, o2), ref(ist));
  build({eval(SRC_KIND_F_ALLOCATE, al)});
  AugmentUnit();
  auto b0 = body();
  ASSERT_FALSE(b0.empty());
  EXPECT_EQ(b0[0], "&ist = 0");
  int ors = 0, btests = 0;
  for (auto& l : b0) {
    if (l.find("&ist = (ist.or.1)") != std::string::npos) ors++;
    if (l.find("btest") != std::string::npos) btests++;
  }
  EXPECT_EQ(ors, 2);
  EXPECT_EQ(btests, 0);  // pointers are not tested for IsAllocated
}

// Bit 5 of the flags guards the free: when it is clear, free is not reached and code 2 is
// reported. After the free both flags and pointer are reset, so a second DEALLOCATE takes the
// error branch instead of freeing the same address again.
TEST_F(AugLower, DeallocateOfAScalarPointerFreesItsValue) {
  uint32_t s = var("s", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t obj = MkIndirect(OP_R_INDIRECT, s, ref(p), DT_LONG_INTEGER);
  build({eval(SRC_KIND_F_DEALLOCATE, Mk2(OP_DEALLOCATE, DT_LONG_INTEGER, obj, 0))});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"if btest(RTD%s.Flags,5)", "  call free(p)",
                                              "  &RTD%s.Flags = x00", "  &p = xFFFFFFFF", "  leave 0", "else",
                                              "  call _allocateerror(&lit,T(0),T(2),T(0))", "  leave 1", "endif"}));
}

// NULLIFY changes both halves of the pointer, the association flag in the descriptor and the
// address itself. ASSOCIATED with one argument reads only bit 6 of the flags, so an address
// changed without its flag would go unnoticed.
TEST_F(AugLower, NullifyThenAssociated) {
  uint32_t s = var("s", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  uint32_t l = var("l", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t nul = hilCreateText(0, OP_NULLIFY).raw();
  AOp(nul)[0] = ref(p, OP_L_VAL);
  uint32_t assoc = MkAssignStmt(ref(l, OP_L_VAL), intrinsic(IF_F_ASSOCIATED, {ref(p)}, DT_LONG_LOGICAL), DT_LONG_LOGICAL);
  build({eval(SRC_KIND_F_NULLIFY, nul), assoc});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"&RTD%s.Flags = (RTD%s.Flags.and.NotAssociated)", "&p = xFFFFFFFF",
                                              "&l = btest(RTD%s.Flags,6)"}));
}

// The pointer takes the target's address and is marked associated. The mark that permits
// deallocation is cleared, because t is a static variable and its storage did not come from an
// allocation.
TEST_F(AugLower, PointerToAScalarTarget) {
  uint32_t s = var("s", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  uint32_t t = var("t", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t pa = Mk2(OP_PTR_ASSIGN, DT_LONG_INTEGER, ref(p, OP_L_VAL), ref(t, OP_L_VAL));
  build({eval(SRC_KIND_F_POINTER_ASSIGNMENT, pa)});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"&p = &t", "&RTD%s.Flags = (RTD%s.Flags.or.IsAssociated)",
                                              "&RTD%s.Flags = (RTD%s.Flags.and.NotOKtoDeallocate)"}));
}

// The target is a(1:10:2). Its extent is 5, its lower bound restarts at 1, and its multiplier is
// that of a times the stride, 4*2 = 8 bytes from one element to the next.
TEST_F(AugLower, PointerToASectionBuildsItsShapeInPlace) {
  uint32_t s = var("s", DT_SHORT_FLOAT, 1, 0, CLASS_SHADOW);
  HilDescId dd = hilCreateArrayDesc(0, 1);
  AVar(s)->Descriptor = dd.raw();
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t a = var("a", DT_SHORT_FLOAT, 1, 40, CLASS_STATIC);
  array_desc(a, {{1, 10}}, 4);
  uint32_t sec = section(IntImm(1), IntImm(10));
  AOp(sec)[0] = IntImm(5);
  AOp(sec)[3] = IntImm(2);
  uint32_t t = subscript(OP_L_SUBSCRIPT, a, 0, {sec}, 1);
  build({eval(SRC_KIND_F_POINTER_ASSIGNMENT, Mk2(OP_PTR_ASSIGN, DT_LONG_INTEGER, ref(p, OP_L_VAL), t))});
  AugmentUnit();
  auto b = body();
  std::vector<std::string> want{"&RTD%s.LB1 = 1", "&RTD%s.MP1 = (RTD%a.MP1*2)", "&RTD%s.EX1 = 5"};
  // Keeps the fixed positions read below, three from the front and three from the back, inside the
  // vector. The lines between the two groups are not compared.
  ASSERT_GE(b.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + 3), want);
  // The address of the section is that of its first element, and the flags are set after it as for
  // a scalar target.
  EXPECT_EQ(b[b.size() - 3], "&p = a(1)");
  EXPECT_EQ(b[b.size() - 2], "&RTD%s.Flags = (RTD%s.Flags.or.IsAssociated)");
  EXPECT_EQ(b.back(), "&RTD%s.Flags = (RTD%s.Flags.and.NotOKtoDeallocate)");
}

// For a(0:9,-5:5) the second dimension has lower bound -5 and extent 5-(-5)+1 = 11. UBOUND becomes
// extent plus lower bound minus one, 11-5-1 = 5, and the test on the extent yields 0 for an empty
// dimension, as Fortran requires.
TEST_F(AugLower, UboundOfAConstantDimension) {
  uint32_t a = var("a", DT_SHORT_FLOAT, 2, 440, CLASS_STATIC);
  array_desc(a, {{0, 9}, {-5, 5}}, 4);
  uint32_t u = var("u", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  AVar(a)->RTD = 0;
  build({MkAssignStmt(ref(u, OP_L_VAL), intrinsic(IF_F_UBOUND, {ref(a, OP_L_VAL), IntImm(2)}), DT_LONG_INTEGER)});
  // A descriptor exists only where one is needed: make it as a pointer
  // target would.
  begin_run();
  AVar(a)->RTD = GetRTD(a);
  tables_ = false;
  // The parallel tables are destroyed between GetRTD and AugmentUnit, but the descriptor itself
  // stays recorded in the variable's RTD field, and the rewritten UBOUND refers to it.
  hilDestroyParallelTable(HIL_TABLE_ST, aug.StmtTable);
  hilDestroyParallelTable(HIL_TABLE_TX, aug.TextTable);
  hilDestroyParallelTable(HIL_TABLE_DI, aug.DictTable);
  uint32_t r = AVar(a)->RTD;
  // Bound index 0 is the last dimension, here EX2, because the descriptor stores its dimensions in
  // reverse order.
  EXPECT_EQ(TxName(RtdBound(r, 0, 1)), "RTD%a.EX2");
  EXPECT_EQ(init_of(RtdBound(r, 0, 0)), -5);
  EXPECT_EQ(init_of(RtdBound(r, 0, 1)), 11);
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"&u = ((RTD%a.EX2>0)?((RTD%a.EX2+RTD%a.LB2)-1):0)"}));
}

// A dimension known only at run time cannot pick a descriptor field by name, so its address is
// computed. Dimensions are stored last first in records of 12 bytes, hence &RTD%a.EX3+(3-d)*12: d
// = 3 adds 0 and reads EX3, d = 1 adds 24 and reads EX1.
TEST_F(AugLower, SizeWithAVariableDimensionLoadsThroughTheShadow) {
  uint32_t a = var("a", DT_SHORT_FLOAT, 3, 0, CLASS_DUMMY_ARG);
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  array_desc(a, {{1, INT32_MIN}, {1, INT32_MIN}, {1, INT32_MIN}}, 4, {n, n, n});
  uint32_t d = var("d", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t u = var("u", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  build({MkAssignStmt(ref(u, OP_L_VAL), intrinsic(IF_F_SIZE, {ref(a, OP_L_VAL), ref(d)}), DT_LONG_INTEGER)});
  AugmentUnit();
  auto b = body();
  ASSERT_FALSE(b.empty());
  // The shadow's number depends on the temporaries the unit already has.
  EXPECT_TRUE(std::regex_match(b.back(), std::regex(R"(&u = max0\(\*\[\(&RTD%a\.EX3\+\(\(3-d\)\*12\)\)\]misc_[0-9]+,0\))")))
      << b.back();
}

// Each extent is raised to at least 0 before the multiplication. Clamping only the product would
// be wrong: extents -2 and -3 would give a size of 6 for an empty array.
TEST_F(AugLower, SizeWithoutDimensionMultipliesTheExtents) {
  uint32_t a = var("a", DT_SHORT_FLOAT, 2, 0, CLASS_DUMMY_ARG);
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  array_desc(a, {{1, INT32_MIN}, {1, INT32_MIN}}, 4, {n, n});
  uint32_t u = var("u", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  build({MkAssignStmt(ref(u, OP_L_VAL), intrinsic(IF_F_SIZE, {ref(a, OP_L_VAL)}), DT_LONG_INTEGER)});
  AugmentUnit();
  EXPECT_EQ(body().back(), "&u = (max0(RTD%a.EX1,0)*max0(RTD%a.EX2,0))");
}

// An absent optional argument arrives as a zero address, so the test is on the address of x and
// its value is not loaded.
TEST_F(AugLower, PresentComparesTheAddressWithZero) {
  uint32_t x = var("x", DT_SHORT_FLOAT, 0, 4, CLASS_DUMMY_ARG);
  uint32_t l = var("l", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  build({MkAssignStmt(ref(l, OP_L_VAL), intrinsic(IF_F_PRESENT, {ref(x, OP_L_VAL)}, DT_LONG_LOGICAL), DT_LONG_LOGICAL)});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"&l = (&x/=0)"}));
}

// For most of these codes the ending of the name follows the type, such as r8 for an 8-byte real
// and x8 for a short complex. Others do not follow it: SPREAD keeps one fixed name, and TRANSFER
// ends in i1 although the type given is DT_SHORT_FLOAT.
TEST_F(AugLower, RuntimeEntryNames) {
  const struct {
    uint32_t code, type;
    const char* name;
  } rows[] = {{IF_F_SUM, DT_LONG_FLOAT, "_qvsmr8"},        {IF_F_ALL, DT_LONG_LOGICAL, "_qvall4"},
              {IF_F_MATMUL, DT_SHORT_COMPLEX, "_qvmmx8"},  {IF_F_MAXVAL, DT_UNSIGNED_BYTE_INTEGER, "_qvmxi1"},
              {IF_F_CSHIFT, DT_DERIVED_TYPE, "_qvcsc"},    {IF_F_PRODUCT, DT_EXTENDED_FLOAT, "_qvprr16"},
              {IF_F_COUNT, DT_POINTER, "_qvcn"},           {IF_F_SPREAD, DT_LONG_FLOAT, "_spread_"},
              {IF_F_TRANSFER, DT_SHORT_FLOAT, "_qvtfi1"},  {IF_F_ABS, DT_LONG_FLOAT, ""}};
  for (auto& r : rows) EXPECT_STREQ(MakeTifEntryName(r.code, r.type), r.name) << r.name;
}

class AugProc : public AugLower {
 protected:
  // Replaces the procedure's descriptor with one sized for these dummies. The default flags rule
  // out recursion; a test about a function has to pass its own flags, which replace the default
  // set as a whole.
  void args(std::vector<uint32_t> dummies, uint32_t flags = HP_IS_SUBROUTINE | HP_IS_NOT_RECURSIVE) {
    HilDescId pd = hilCreateProcDesc((uint32_t)dummies.size());
    auto* p = reinterpret_cast<HilProcDesc*>(hilDesc(pd.raw()));
    p->Flags = flags;
    for (size_t i = 0; i < dummies.size(); ++i) hilArgList(p)[i].Argument = dummies[i];
    AVar(proc_)->Descriptor = pd.raw();
  }
  // Prints the argument list after the run, one string per slot in passing order. A slot without
  // an argument prints as "-", which makes placeholders visible in the expectations.
  std::vector<std::string> slots() {
    std::vector<std::string> out;
    HilProcDesc* p = AProcDesc(proc_);
    for (uint32_t i = 0; i < p->NumArgs; ++i) {
      HilProcArg& a = hilArgList(p)[i];
      std::string s = a.Argument ? TxName(a.Argument) : "-";
      if (a.Flags & HA_INTENT_IN) s += " in";
      if (a.Flags & HA_INTENT_OUT) s += " out";
      if (a.Flags & HA_PASS_BY_VALUE) s += " value";
      out.push_back(s);
    }
    return out;
  }
};

// When every lower bound is 1 the caller's descriptor already describes the dummy correctly. It is
// used directly, as an added intent-in dummy, with no copy made at entry.
TEST_F(AugProc, AssumedShapeDummyWithUnitBoundsUsesTheIncomingDescriptor) {
  uint32_t a = var("a", DT_SHORT_FLOAT, 2, 0, CLASS_DUMMY_ARG);
  HilDescId dd = hilCreateArrayDesc(0, 2);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw()));
  ad->Flags |= HD_IS_ASSUMED_SHAPE;
  hilBoundItems(ad)[0].LowerBound = IntImm(1);
  hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw())))[1].LowerBound = IntImm(1);
  AVar(a)->Descriptor = dd.raw();
  args({a});
  build({cont()});
  AugmentUnit();
  EXPECT_EQ(slots(), (std::vector<std::string>{"a", "RTD%a in"}));
  EXPECT_EQ(AVar(RtdBase(AVar(a)->RTD))->CLASS, CLASS_DUMMY_ARG);
  EXPECT_TRUE(AProcDesc(proc_)->Flags & HP_RTD_IN_PARM_LIST);
  EXPECT_TRUE(AProcDesc(proc_)->Flags & HP_HAS_PROTOTYPE);
}

// A lower bound other than 1 needs a changed descriptor, and the incoming one is intent in, so a
// local copy RTD%a1 is adjusted instead. RVO moves by (1-0)*MP1: with a multiplier of 4, an
// incoming -4 becomes 0, which is -(0*4), what lower bound 0 calls for.
TEST_F(AugProc, AssumedShapeDummyWithLowerBoundZeroGetsALocalCopy) {
  uint32_t a = var("a", DT_SHORT_FLOAT, 1, 0, CLASS_DUMMY_ARG);
  HilDescId dd = hilCreateArrayDesc(0, 1);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw()));
  ad->Flags |= HD_IS_ASSUMED_SHAPE;
  hilBoundItems(ad)[0].LowerBound = IntImm(0);
  AVar(a)->Descriptor = dd.raw();
  args({a});
  build({cont()});
  AugmentUnit();
  EXPECT_EQ(slots(), (std::vector<std::string>{"a", "RTD%a in"}));
  // References in the body now go through the copy, while the argument list still carries the
  // incoming RTD%a.
  EXPECT_EQ(TxName(RtdBase(AVar(a)->RTD)), "RTD%a1");
  std::vector<std::string> init;
  TxLines(reinterpret_cast<HilEnterStmt*>(hilStmt(enter_))->InitStmtList, &init);
  EXPECT_EQ(init, (std::vector<std::string>{"&RTD%a1 = RTD%a", "&RTD%a1.LB1 = 0",
                                            "&RTD%a1.RVO = (RTD%a1.RVO+((1-0)*RTD%a1.MP1))"}));
}

// Hidden lengths follow the declared arguments, one slot for each and in the same order. c gets
// Length_c by value; n is no character, so its slot stays empty as a placeholder and keeps the
// positions aligned.
TEST_F(AugProc, CharacterDummyGetsItsLengthByValue) {
  uint32_t c = var("c", DT_FORTRAN_CHARACTER, 0, 0, CLASS_DUMMY_ARG);
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  AVar(c)->Flags |= HV_IsAssumedSizeChar;
  uint32_t old_len = MkRef(OP_R_VAL, n, DT_LONG_INTEGER);
  AVar(c)->CharLength = old_len;
  args({c, n});
  build({cont()});
  AugmentUnit();
  EXPECT_EQ(slots(), (std::vector<std::string>{"c", "n", "Length_c in value", "-"}));
  EXPECT_EQ(TxStr(AVar(c)->CharLength), "Length_c");
  // The old length text was rewritten in place rather than only replaced in the variable. Any
  // other holder of that text id therefore sees the new length too.
  EXPECT_EQ(TxStr(old_len), "Length_c");
  EXPECT_FALSE(AVar(hilArgList(AProcDesc(proc_))[2].Argument)->Flags & HV_IsCompilerTemp);
}

// The dummy p is replaced in its slot by a record that holds the pointer at offset 0 and the
// descriptor at offset 4, so the callee can change both for its caller. The 36 bytes are 4 for the
// pointer and 32 for a descriptor of rank 1. The pointer gets an empty length slot, since only c
// is a character.
TEST_F(AugProc, PointerDummyTravelsInItsRecord) {
  uint32_t s = var("s", DT_LONG_FLOAT, 1, 0, CLASS_SHADOW);
  HilDescId dd = hilCreateArrayDesc(0, 1);
  AVar(s)->Descriptor = dd.raw();
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_DUMMY_ARG);
  AVar(p)->ShadowVar = s;
  uint32_t c = var("c", DT_FORTRAN_CHARACTER, 0, 0, CLASS_DUMMY_ARG);
  args({p, c});
  build({cont()});
  AugmentUnit();
  EXPECT_EQ(slots(), (std::vector<std::string>{"p_rtd%p", "c", "-", "Length_c in value"}));
  uint32_t agg = AVar(p)->Owner;
  EXPECT_EQ(TxName(agg), "p_rtd%p");
  EXPECT_EQ(AVar(agg)->h.DictSize, 36u);
  auto comps = components(agg);
  ASSERT_GE(comps.size(), 3u);
  EXPECT_EQ(comps[0], "p@0");
  EXPECT_EQ(comps[1], "RTD%s@4");
  EXPECT_EQ(comps[2], "RTD%s.DescType@4");  // no initial value in a dummy's record
}

// An array result is returned through storage of the caller: f and its descriptor go in front of
// the declared arguments, both intent out. The entry then has no value to return, so it turns into
// a subroutine and f into a dummy.
TEST_F(AugProc, ArrayFunctionPassesItsResultFirst) {
  uint32_t x = var("x", DT_SHORT_FLOAT, 0, 4, CLASS_DUMMY_ARG);
  uint32_t f = var("f", DT_SHORT_FLOAT, 1, 40, CLASS_AUTO);
  array_desc(f, {{1, 10}}, 4);
  AVar(proc_)->ShadowVar = f;
  args({x}, HP_IS_FUNCTION | HP_IS_NOT_RECURSIVE);
  build({cont()}, SRC_KIND_F_FUNCTION);
  AugmentUnit();
  EXPECT_EQ(slots(), (std::vector<std::string>{"f out", "RTD%f out", "x", "-"}));
  EXPECT_EQ(hilStmt(enter_)->SRC_KIND, SRC_KIND_F_SUBROUTINE);
  EXPECT_EQ(AVar(f)->CLASS, CLASS_DUMMY_ARG);
}

// With recursion possible, each activation needs a descriptor of its own, so it is CLASS_AUTO.
// Automatic storage cannot carry initial values, and its constant fields are therefore assigned at
// entry.
TEST_F(AugProc, RecursiveProcedureAssignsItsAutomaticDescriptorsAtEntry) {
  AProcDesc(proc_)->Flags = HP_IS_SUBROUTINE;  // may recurse
  uint32_t t = var("t", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_AUTO);
  AVar(p)->ShadowVar = t;
  uint32_t x = var("x", DT_LONG_INTEGER, 0, 4, CLASS_AUTO);
  build({MkAssignStmt(ref(x, OP_L_VAL), MkIndirect(OP_R_INDIRECT, t, ref(p), DT_LONG_INTEGER), DT_LONG_INTEGER)});
  AugmentUnit();
  // The assignments head the entry's own list, before anything there reads
  // the descriptor.
  std::vector<std::string> l;
  TxLines(reinterpret_cast<HilEnterStmt*>(hilStmt(enter_))->InitStmtList, &l);
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "&RTD%t.DescType = 2");
  EXPECT_EQ(l[1], "&RTD%t.DataType = 13");
  EXPECT_EQ(l[2], "&RTD%t.Flags = 0");
  EXPECT_EQ(l[3], "&RTD%t.Reserved = 1");
  uint32_t r = AVar(t)->RTD;
  // The initial value is gone once the assignment exists; the field gets its value from the entry
  // code alone.
  EXPECT_EQ(AVar(RtdField(r, 1))->InitialValue, 0u);
  EXPECT_EQ(AVar(RtdBase(r))->CLASS, CLASS_AUTO);
}

// The temporary has no known extents, so _qvsmsz runs first with the source, its rank 2, the
// dimension and the element length 8. The sum itself comes second. DIM goes to the size routine by
// value, as k, and to the sum by reference, as T(k).
TEST_F(AugLower, SumIntoATemporaryCallsTheSizeRoutineFirst) {
  uint32_t tmp = var("t_1", DT_LONG_FLOAT, 1, 0, CLASS_AUTO);
  AVar(tmp)->Flags |= HV_IsCompilerTemp;
  uint32_t x = var("x", DT_LONG_FLOAT, 2, 800, CLASS_STATIC);
  array_desc(x, {{1, 10}, {1, 10}}, 8);
  uint32_t k = var("k", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t a0 = ref(tmp, OP_L_VAL);
  hilText(a0)->TxResultRank = 1;
  uint32_t a1 = ref(x, OP_L_VAL);
  hilText(a1)->TxResultRank = 2;
  uint32_t call = intrinsic(IF_F_SUM, {a0, a1, IntImm(0), ref(k), IntImm(0), IntImm(2), IntImm(0), IntImm(8)},
                            DT_LONG_FLOAT);
  hilText(call)->TxResultRank = 1;
  build({eval(SRC_KIND_F_ASSIGNMENT, call)});
  AugmentUnit();
  auto b = body();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], "call _qvsmsz(&x,2,k,8)");
  EXPECT_EQ(b[1].substr(0, 13), "call _qvsmr8(");
  EXPECT_NE(b[1].find(",T(k),"), std::string::npos);  // DIM by reference
  // Index 2 is the second call, b[1], since the entry statement takes index 0 of the list. The
  // descriptor records that a function was turned into a call but keeps the code of the intrinsic.
  HilProcDesc* pd = AProcDesc(AOp(reinterpret_cast<HilEvalStmt*>(hilStmt(list_of(hilComP->FirstStmt)[2]))->EvalExpr)[0]);
  ASSERT_NE(pd, nullptr);
  EXPECT_TRUE(pd->Flags & HP_IS_FUNC_CHANGED_TO_CALL);
  EXPECT_FALSE(pd->Flags & HP_IS_FUNCTION);
  EXPECT_EQ(pd->FunctionCode, IF_F_SUM);
}

// A padded long integer takes 8 bytes per element instead of 4. The padding mark, value 4 in the
// flags, has to outlive deallocation, so the flags are reset to x04 where an unpadded object gets
// x00.
TEST_F(AugLower, PaddedAllocatableKeepsItsPaddingMark) {
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t a, p;
  deferred_array("k", DT_LONG_INTEGER, 1, true, &a, &p);
  AVar(a)->Flags |= HV_IsPadded;
  uint32_t obj = subscript(OP_R_SUBSCRIPT, a, ref(p), {section(IntImm(1), ref(n))}, 1);
  // The deallocation gets a tree of its own, because the pass rewrites operands in place and a
  // shared tree would be lowered twice.
  uint32_t obj2 = subscript(OP_R_SUBSCRIPT, a, ref(p), {section(IntImm(1), ref(n))}, 1);
  build({eval(SRC_KIND_F_ALLOCATE, Mk2(OP_ALLOCATE, DT_LONG_INTEGER, obj, 0)),
         eval(SRC_KIND_F_DEALLOCATE, Mk2(OP_DEALLOCATE, DT_LONG_INTEGER, obj2, 0))});
  AugmentUnit();
  auto b = body();
  EXPECT_NE(std::find(b.begin(), b.end(), "  &RTD%k.Length = 8"), b.end());
  EXPECT_NE(std::find(b.begin(), b.end(), "  &RTD%k.Flags = x04"), b.end());
  EXPECT_EQ(init_of(RtdField(AVar(a)->RTD, 3)), 4);
}

// The size of c is known only at entry. The stack request in the entry's list has its operand
// changed from c to the pointer RO_c and receives the length n, and uses of c in the body then
// load through RO_c.
TEST_F(AugLower, AutomaticCharacterScalarLivesOnTheStack) {
  uint32_t n = var("n", DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t c = var("c", DT_FORTRAN_CHARACTER, 0, 0, CLASS_STACKED);
  AVar(c)->CharLength = ref(n);
  uint32_t g = hilCreateText(0, OP_GET_STACK_STORAGE).raw();
  AOp(g)[0] = c;
  hilText(g)->TxResultType = DT_LONG_INTEGER;
  uint32_t d = var("d", DT_FORTRAN_CHARACTER, 0, 4, CLASS_STATIC);
  uint32_t use = MkAssignStmt(ref(d, OP_L_VAL), ref(c, OP_R_VAL), DT_FORTRAN_CHARACTER);
  hilText(AOp(reinterpret_cast<HilEvalStmt*>(hilStmt(use))->EvalExpr)[0])->TxResultType = DT_FORTRAN_CHARACTER;
  build({use});
  // The entry statement is available only after build(), so the storage request is attached here.
  reinterpret_cast<HilEnterStmt*>(hilStmt(enter_))->InitStmtList = eval(SRC_KIND_F_CALL, g);
  hilComP->UnitOptions[1] |= 0x20;  // the check after the walk
  testing::internal::CaptureStdout();
  AugmentUnit();
  // The check switched on above reports by printing, so empty output means it found nothing to
  // complain about.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(TxName(AOp(g)[0]), "RO_c");
  EXPECT_EQ(TxStr(AOp(g)[1]), "n");
  EXPECT_EQ(body(), (std::vector<std::string>{"&d = *[RO_c]c"}));
}

// The error shows in the return value 12, and the inquiry is still replaced, by the placeholder
// &1, so the assignment keeps a complete right-hand side.
TEST_F(AugLower, DescriptorLocationOfAVariableWithoutDescriptorIsReported) {
  uint32_t x = var("x", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t r = var("r", DT_POINTER, 0, 4, CLASS_STATIC);
  build({MkAssignStmt(ref(r, OP_L_VAL), intrinsic(IF_F_RTDLOC, {ref(x, OP_L_VAL)}, DT_POINTER), DT_POINTER)});
  EXPECT_EQ(AugmentUnit(), 12);
  EXPECT_EQ(body(), (std::vector<std::string>{"&r = &1"}));
}

// MERGE(a,b,m) is split into two assignments under a test of m, with a in the true branch and b in
// the other, so only the selected string is copied.
TEST_F(AugLower, MergeOfCharactersBecomesAnIf) {
  uint32_t ch = var("ch", DT_FORTRAN_CHARACTER, 0, 3, CLASS_STATIC);
  uint32_t a = var("a", DT_FORTRAN_CHARACTER, 0, 3, CLASS_STATIC);
  uint32_t b = var("b", DT_FORTRAN_CHARACTER, 0, 3, CLASS_STATIC);
  uint32_t m = var("m", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t merge = intrinsic(IF_F_MERGE, {ref(a), ref(b), ref(m)}, DT_FORTRAN_CHARACTER);
  build({MkAssignStmt(ref(ch, OP_L_VAL), merge, DT_FORTRAN_CHARACTER)});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"if m", "  &ch = a", "  leave 0", "else", "  &ch = b", "  leave 0",
                                              "endif"}));
}

// Equal addresses alone do not prove association, as a pointer can hold an address while its flag
// is clear. Both the flag and the comparison with &t must hold.
TEST_F(AugLower, AssociatedWithAScalarTargetComparesAddresses) {
  uint32_t s = var("s", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t t = var("t", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  uint32_t l = var("l", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t q = intrinsic(IF_F_ASSOCIATED, {ref(p), ref(t, OP_L_VAL)}, DT_LONG_LOGICAL);
  build({MkAssignStmt(ref(l, OP_L_VAL), q, DT_LONG_LOGICAL)});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"&l = (btest(RTD%s.Flags,6).and.(p==&t))"}));
}

// Equal start addresses are not enough for a section: a(1:5) and a(1:10:2) both start at a(1) and
// have five elements, but differ in multiplier. A descriptor RTD%a1 is therefore built for the
// section and compared with that of the pointer.
TEST_F(AugLower, AssociatedWithASectionComparesDescriptors) {
  uint32_t s = var("s", DT_SHORT_FLOAT, 1, 0, CLASS_SHADOW);
  HilDescId dd = hilCreateArrayDesc(0, 1);
  AVar(s)->Descriptor = dd.raw();
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t a = var("a", DT_SHORT_FLOAT, 1, 40, CLASS_STATIC);
  array_desc(a, {{1, 10}}, 4);
  uint32_t sec = section(IntImm(1), IntImm(10));
  AOp(sec)[0] = IntImm(5);
  AOp(sec)[3] = IntImm(2);
  uint32_t l = var("l", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t q = intrinsic(IF_F_ASSOCIATED, {ref(p), subscript(OP_L_SUBSCRIPT, a, 0, {sec}, 1)}, DT_LONG_LOGICAL);
  build({MkAssignStmt(ref(l, OP_L_VAL), q, DT_LONG_LOGICAL)});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{
                        "&l = (call rtdcompare_(&RTD%s,&RTD%a1).and.(btest(RTD%s.Flags,6).and.(p==a(1))))"}));
}

// The intrinsic is the whole condition, so no parent operand refers to it. The replacement has to
// reach the FlowExpr field of the statement itself.
TEST_F(AugLower, ScalarTransferAtTheRootOfAConditionIsItsSource) {
  uint32_t x = var("x", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t m = var("m", DT_LONG_LOGICAL, 0, 4, CLASS_STATIC);
  uint32_t tr = intrinsic(IF_F_TRANSFER, {ref(x, OP_L_VAL), ref(m, OP_L_VAL)}, DT_LONG_LOGICAL);
  uint32_t lab = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
  uint32_t f = hilCreateFlowStmt(SRC_KIND_F_IF_LOGICAL, HilTextId(tr), 1).raw();
  hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(f)))[0].TargetStmt = lab;
  build({f, lab});
  AugmentUnit();
  EXPECT_EQ(TxStr(reinterpret_cast<HilFlowStmt*>(hilStmt(f))->FlowExpr), "x");
}

// The declared lengths, 4 for the name and 9 for the value, are appended after the two addresses,
// in argument order.
TEST_F(AugLower, GetenvPassesItsLengths) {
  uint32_t name = var("nm", DT_FORTRAN_CHARACTER, 0, 4, CLASS_STATIC);
  AVar(name)->CharLength = IntImm(4);
  uint32_t val = var("val", DT_FORTRAN_CHARACTER, 0, 9, CLASS_STATIC);
  AVar(val)->CharLength = IntImm(9);
  uint32_t g = intrinsic(IF_F_GETENV, {ref(name, OP_L_VAL), ref(val, OP_L_VAL)}, DT_NULL);
  hilText(AOp(g)[4])->TxResultType = DT_FORTRAN_CHARACTER;
  hilText(AOp(g)[5])->TxResultType = DT_FORTRAN_CHARACTER;
  build({eval(SRC_KIND_F_CALL, g)});
  AugmentUnit();
  EXPECT_EQ(body(), (std::vector<std::string>{"intrinsic(&nm,&val,4,9)"}));
}

// Each pointer result moves into a record with its descriptor, so sharing the pointer alone would
// no longer cover the results. Both records are put into one alias set with a new variable EQ_Fcn,
// and the old equivalence is left as a mere tag without a type.
TEST_F(AugProc, PointerResultsOfTwoEntryPointsShareStorage) {
  uint32_t eq = var("eqv", DT_EQUIVALENCE, 0, 8, CLASS_STATIC);
  auto pointer_result = [&](const char* name, const char* pointee) {
    uint32_t s = var(pointee, DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
    uint32_t r = var(name, DT_POINTER, 0, 4, CLASS_STATIC);
    AVar(r)->ShadowVar = s;
    hilSetOwner(HilDictId(r), HilDictId(eq), HilDictId());
    return r;
  };
  uint32_t r1 = pointer_result("f", "f_t");
  AVar(proc_)->ShadowVar = r1;
  args({}, HP_IS_FUNCTION | HP_IS_NOT_RECURSIVE);
  uint32_t g = hilCreateProcVar(hilCreateName("g")).raw();
  HilDescId gd = hilCreateProcDesc(0);
  reinterpret_cast<HilProcDesc*>(hilDesc(gd.raw()))->Flags = HP_IS_FUNCTION | HP_IS_ENTRY | HP_IS_NOT_RECURSIVE;
  AVar(g)->Descriptor = gd.raw();
  AVar(g)->ShadowVar = pointer_result("g", "g_t");
  uint32_t ge = hilCreateEnterStmt(SRC_KIND_F_ENTRY, HilDictId(g)).raw();
  build({cont(), ge, cont()}, SRC_KIND_F_FUNCTION);
  // Links the second entry point to the first, so that both results can be reached from the main
  // entry.
  reinterpret_cast<HilEnterStmt*>(hilStmt(enter_))->NextEntry = ge;
  AugmentUnit();
  uint32_t eqf = hilFindVar("EQ_Fcn").raw();
  ASSERT_NE(eqf, 0u);
  HilAlias* cls = hilAlias(AVar(eqf)->AliasSet);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->ALIAS_KIND, ALIAS_KIND_CLASS);
  ASSERT_EQ(cls->NbrOfMembers, 1);
  HilAlias* set = hilAlias(hilAliasMembers(cls)[0]);
  ASSERT_EQ(set->NbrOfMembers, 3);
  EXPECT_EQ(TxName(hilAliasMembers(set)[0]), "EQ_Fcn");
  EXPECT_EQ(TxName(hilAliasMembers(set)[1]), "p_rtd%f");
  EXPECT_EQ(TxName(hilAliasMembers(set)[2]), "p_rtd%g");
  EXPECT_EQ(AVar(eq)->CLASS, CLASS_TAG);
  EXPECT_EQ(AVar(eq)->h.DictType, DT_NULL);
}

// x(1:5, 2:4) = SPREAD(v, 2, 3) with x a REAL(10, 5): the run-time SPREAD
// stores through the result's descriptor, so the section's descriptor is
// filled like any other (extents 5 and 3, multipliers 4 and 40), not left
// to the routine.
TEST_F(AugLower, SpreadIntoAPartOfAnArrayFillsTheSectionDescriptor) {
  uint32_t x = var("x", DT_SHORT_FLOAT, 2, 200, CLASS_STATIC);
  array_desc(x, {{1, 10}, {1, 5}}, 4);
  uint32_t v = var("v", DT_SHORT_FLOAT, 1, 20, CLASS_STATIC);
  array_desc(v, {{1, 5}}, 4);
  uint32_t src = ref(v, OP_L_VAL);
  hilText(src)->TxResultRank = 1;
  uint32_t call = intrinsic(IF_F_SPREAD, {src, IntImm(2), IntImm(3)}, DT_SHORT_FLOAT);
  hilText(call)->TxResultRank = 2;
  // Subscripts from the last dimension on, each section with its extent.
  uint32_t s2 = section(IntImm(2), IntImm(4)), s1 = section(IntImm(1), IntImm(5));
  AOp(s2)[0] = IntImm(3);
  AOp(s1)[0] = IntImm(5);
  uint32_t lhs = subscript(OP_L_SUBSCRIPT, x, 0, {s2, s1}, 2);
  build({eval(SRC_KIND_F_ASSIGNMENT, Mk2(OP_ASSIGN, DT_SHORT_FLOAT, lhs, call))});
  AugmentUnit();
  uint32_t r = 0;
  // The section's descriptor is not attached to x, whose own would be RTD%x, so the dictionary is
  // searched for it by name. The loop ends at the first match, and r stays 0 if there is none.
  for (uint32_t i = 17; i < (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex && !r; ++i)
    if (hilDict(i)->DictKind == DICT_KIND_RTD && TxName(RtdBase(i)) == "RTD%x1") r = i;
  ASSERT_NE(r, 0u) << ::testing::PrintToString(body());
  // The last index selects lower bound, extent and multiplier, in that order. Dimension 2 comes
  // first: 2:4 has 3 elements, and a step along it skips a column of 10 reals, 10*4 = 40 bytes.
  EXPECT_EQ(init_of(RtdBound(r, 0, 0)), 1);
  EXPECT_EQ(init_of(RtdBound(r, 0, 1)), 3);
  EXPECT_EQ(init_of(RtdBound(r, 0, 2)), 40);
  EXPECT_EQ(init_of(RtdBound(r, 1, 0)), 1);
  EXPECT_EQ(init_of(RtdBound(r, 1, 1)), 5);
  EXPECT_EQ(init_of(RtdBound(r, 1, 2)), 4);
}
