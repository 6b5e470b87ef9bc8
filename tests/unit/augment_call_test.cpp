// The calling side: section descriptors and length arguments in the
// second half of a call, omitted arguments, and the sizes of I/O items.
#include "augment_fixture.h"

// Makes calls by hand on top of AugUnit. A test declares variables and a callee, wraps the call
// with build(), runs AugmentUnit() and compares the printed statement. Extra arguments show up
// there as text, while descriptors are checked through their initial values.
class AugCall : public AugUnit {
 protected:
  // An external subroutine with the given dummies (none: no interface).
  uint32_t callee(const char* name, std::vector<uint32_t> dummies, bool prototype) {
    // The dummies are entered with or without a prototype; the flag alone tells whether the caller
    // sees an interface. The callee starts as a subroutine, and tests that need a function
    // overwrite the flags afterwards.
    uint32_t f = var(name, DT_NULL, 0, 0, CLASS_EXT_REF);
    HilDescId pd = hilCreateProcDesc((uint32_t)dummies.size());
    auto* p = reinterpret_cast<HilProcDesc*>(hilDesc(pd.raw()));
    p->Flags = HP_IS_SUBROUTINE | (prototype ? HP_HAS_PROTOTYPE : 0);
    for (size_t i = 0; i < dummies.size(); ++i) hilArgList(p)[i].Argument = dummies[i];
    AVar(f)->Descriptor = pd.raw();
    return f;
  }
  // An argument of 0 stands for one that is omitted at the call.
  uint32_t call_stmt(uint32_t fn, std::vector<uint32_t> args) {
    return eval(SRC_KIND_F_CALL, MkCall(fn, DT_NULL, (int)args.size(), args.data()));
  }
  // The first operand is the number of elements where a test gives one: 2:10:2 has (10 - 2) / 2 +
  // 1 = 5. An operand of 0 is left out, such as the stride of a plain lo:hi.
  uint32_t section(uint32_t x, uint32_t lo, uint32_t hi, uint32_t st) {
    uint32_t s = hilCreateText(0, OP_SECTION).raw();
    AOp(s)[0] = x;
    AOp(s)[1] = lo;
    AOp(s)[2] = hi;
    AOp(s)[3] = st;
    return s;
  }
  // Operand 0 is the array, operand 3 the number of subscripts, and the subscripts start at
  // operand 4. Operand 1 stays free for the address when the array is reached through a pointer.
  // The rank is that of the result: one section among two subscripts gives 1.
  uint32_t subscript(uint32_t op, uint32_t arr, std::vector<uint32_t> subs, int rank) {
    uint32_t t = hilCreateText((uint32_t)subs.size(), op).raw();
    AOp(t)[0] = arr;
    AOp(t)[3] = (uint32_t)subs.size();
    for (size_t i = 0; i < subs.size(); ++i) AOp(t)[4 + i] = subs[i];
    hilText(t)->TxResultType = hilDict(arr)->DictType;
    hilText(t)->TxResultRank = (int8_t)rank;
    return t;
  }
  // The length is set both as the variable's size and as its CharLength expression.
  uint32_t char_var(const char* name, int32_t len) {
    uint32_t c = var(name, DT_FORTRAN_CHARACTER, 0, (uint32_t)len, CLASS_STATIC);
    AVar(c)->CharLength = IntImm(len);
    return c;
  }
  // ENTER, the call and END make three lines. Any other count gives "?", so a test also fails when
  // the pass adds a statement it should not need.
  std::string only_call() {
    auto l = lines();
    return l.size() == 3 ? l[1] : "?";
  }
};

TEST_F(AugCall, SectionToAnAssumedShapeDummyGetsItsOwnDescriptor) {
  uint32_t a = var("a", DT_SHORT_FLOAT, 2, 200, CLASS_STATIC);
  array_desc(a, {{1, 10}, {1, 5}}, 4);
  uint32_t d = var("d", DT_SHORT_FLOAT, 1, 0, CLASS_DUMMY_ARG);
  HilDescId dd = hilCreateArrayDesc(0, 1);
  // This flag, not the missing bounds, is what sets the dummy apart from the explicit-shape one in
  // the next test.
  reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw()))->Flags |= HD_IS_ASSUMED_SHAPE;
  AVar(d)->Descriptor = dd.raw();
  uint32_t s = callee("s", {d}, true);
  // a(2:10:2, 3): subscripts from the last dimension on.
  uint32_t sec = subscript(OP_L_SUBSCRIPT, a, {IntImm(3), section(IntImm(5), IntImm(2), IntImm(10), IntImm(2))}, 1);
  build({call_stmt(s, {sec})});
  AugmentUnit();
  // The first element a(2,3) prints as a(3,2), because subscripts are stored from the last
  // dimension on. The descriptor follows as an additional argument.
  EXPECT_EQ(only_call(), "call s(a(3,2),&RTD%a1)");
  uint32_t r = 0;
  // Looks the descriptor up by the name of its base variable; r stays 0 if no entry matches.
  for (uint32_t i = 17; i < (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex && !r; ++i)
    if (hilDict(i)->DictKind == DICT_KIND_RTD && TxName(RtdBase(i)) == "RTD%a1") r = i;
  ASSERT_NE(r, 0u);
  EXPECT_EQ(AVar(RtdBase(r))->h.DictSize, 32u);
  // The descriptor describes the section, not a: bounds 1 to 5 for its five elements, and a
  // multiplier of 8, which is stride 2 times 4 bytes. Field 7 is minus the lower bound times the
  // multiplier.
  EXPECT_EQ(init_of(RtdBound(r, 0, 0)), 1);
  EXPECT_EQ(init_of(RtdBound(r, 0, 1)), 5);
  EXPECT_EQ(init_of(RtdBound(r, 0, 2)), 8);
  EXPECT_EQ(init_of(RtdField(r, 7)), -8);
  EXPECT_EQ(init_of(RtdField(r, 6)), 1);
}

TEST_F(AugCall, SectionToAnExplicitShapeDummyPassesItsFirstElement) {
  uint32_t a = var("a", DT_SHORT_FLOAT, 2, 200, CLASS_STATIC);
  array_desc(a, {{1, 10}, {1, 5}}, 4);
  uint32_t d = var("d", DT_SHORT_FLOAT, 1, 40, CLASS_DUMMY_ARG);
  array_desc(d, {{1, 10}}, 4);
  uint32_t t = callee("t", {d}, true);
  // a(1:10,3) covers the whole first dimension, so its elements lie next to each other in
  // Fortran's order and the address of the first one is enough.
  uint32_t sec = subscript(OP_L_SUBSCRIPT, a, {IntImm(3), section(IntImm(10), IntImm(1), IntImm(10), 0)}, 1);
  build({call_stmt(t, {sec})});
  AugmentUnit();
  EXPECT_EQ(only_call(), "call t(a(3,1))");
}

TEST_F(AugCall, EveryCharacterActualPassesItsLength) {
  uint32_t c = char_var("c", 5);
  uint32_t d = char_var("d", 3);
  uint8_t ab[2] = {'a', 'b'};
  uint32_t lit = hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, 2, HilNameId(), ab).raw();
  hilDict(lit)->DictSize = 2;
  uint32_t sub = hilCreateText(0, OP_L_SUBSTRING).raw();
  AOp(sub)[0] = ref(c, OP_L_VAL);
  AOp(sub)[1] = IntImm(2);
  AOp(sub)[2] = IntImm(4);
  hilText(sub)->TxResultType = DT_FORTRAN_CHARACTER;
  // Both rounds expect the same lengths, with and without an interface, so the lengths must come
  // from the actual arguments.
  for (bool prototype : {false, true}) {
    uint32_t dummy = var("x", DT_FORTRAN_CHARACTER, 0, 0, CLASS_DUMMY_ARG);
    uint32_t s = callee(prototype ? "sp" : "sn", {dummy, dummy, dummy}, prototype);
    // Drops the statement list of the previous round before build() makes a new one.
    hilComP->FirstStmt = 0;
    uint32_t lref = MkRef(OP_L_VAL, lit, DT_FORTRAN_CHARACTER);
    // The substring tree is copied so that each round starts from the tree as built above,
    // whatever the pass did to the other copy.
    build({call_stmt(s, {lref, ref(d, OP_L_VAL), hilCopyTextTree(HilTextId(sub)).raw()})});
    AugmentUnit();
    // The lengths follow all the addresses in argument order: 2 for the literal, 3 for d, and 4 -
    // 2 + 1 = 3 for c(2:4).
    EXPECT_EQ(only_call(), std::string("call ") + (prototype ? "sp" : "sn") + "(&lit,&d,&c(2:4),2,3,3)");
  }
}

TEST_F(AugCall, OmittedAssumedShapeArgumentGetsTheEmptyDescriptor) {
  uint32_t d = var("d", DT_SHORT_FLOAT, 1, 0, CLASS_DUMMY_ARG);
  HilDescId dd = hilCreateArrayDesc(0, 1);
  reinterpret_cast<HilArrayDesc*>(hilDesc(dd.raw()))->Flags |= HD_IS_ASSUMED_SHAPE;
  AVar(d)->Descriptor = dd.raw();
  uint32_t s = callee("s", {d}, true);
  build({call_stmt(s, {0})});
  AugmentUnit();
  std::string c = only_call();
  EXPECT_EQ(c.substr(0, 10), "call s(0,&");
  // Only part of the descriptor's name is checked, so the test does not depend on how the name
  // ends.
  EXPECT_NE(c.find("RTD%misc_"), std::string::npos);
}

TEST_F(AugCall, IoItemOfAnArrayGetsItsByteSize) {
  uint32_t a = var("a", DT_LONG_FLOAT, 1, 80, CLASS_STATIC);
  array_desc(a, {{1, 10}}, 8);
  uint32_t w = var("_qvfWrite", DT_NULL, 0, 0, CLASS_EXT_REF);
  HilDescId pd = hilCreateProcDesc(0);
  reinterpret_cast<HilProcDesc*>(hilDesc(pd.raw()))->Flags = HP_IS_SUBROUTINE | HP_IS_IO_ROUTINE | HP_IS_IO_SIZE_NEEDED;
  AVar(w)->Descriptor = pd.raw();
  uint32_t item = subscript(OP_L_SUBSCRIPT, a, {section(IntImm(10), IntImm(1), IntImm(10), 0)}, 1);
  uint32_t unit = var("blk", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  build({call_stmt(w, {ref(unit, OP_L_VAL), item, 0, 0, IntImm((int32_t)(0x80000000u | 14))})});
  AugmentUnit();
  // The 0 after the item is replaced by its size, 10 elements of 8 bytes. The last argument must
  // pass unchanged: 0x80000000 | 14 is -2147483634 as a signed word.
  EXPECT_EQ(only_call(), "call _qvfWrite(&blk,a(1),80,0,-2147483634)");
}

TEST_F(AugCall, ArrayResultAssignedBecomesTheFirstArgument) {
  uint32_t x = var("x", DT_SHORT_FLOAT, 1, 40, CLASS_STATIC);
  array_desc(x, {{1, 10}}, 4);
  uint32_t y = var("y", DT_SHORT_FLOAT, 0, 4, CLASS_STATIC);
  uint32_t f = callee("f", {}, false);
  // Replaces the subroutine flag from callee(), since f has to start as a function.
  AProcDesc(f)->Flags = HP_IS_FUNCTION;
  AVar(f)->h.DictType = DT_SHORT_FLOAT;
  uint32_t yarg = ref(y, OP_L_VAL);
  uint32_t call = MkCall(f, DT_SHORT_FLOAT, 1, &yarg);
  hilText(call)->TxResultRank = 1;
  uint32_t lhs = ref(x, OP_L_VAL);
  hilText(lhs)->TxResultRank = 1;
  build({eval(SRC_KIND_F_ASSIGNMENT, Mk2(OP_ASSIGN, DT_SHORT_FLOAT, lhs, call))});
  AugmentUnit();
  // The assignment is gone: its target x goes first, followed by its descriptor, and the original
  // argument y moves behind them.
  EXPECT_EQ(only_call(), "call f(&x,&RTD%x,&y,0)");
  HilProcDesc* pd = AProcDesc(f);
  // The callee's own description has to change with the call, or it would still promise a result
  // that no statement takes.
  EXPECT_TRUE(pd->Flags & HP_IS_FUNC_CHANGED_TO_CALL);
  EXPECT_TRUE(pd->Flags & HP_IS_SUBROUTINE);
  EXPECT_FALSE(pd->Flags & HP_IS_FUNCTION);
  EXPECT_EQ(AVar(f)->h.DictType, DT_NULL);
}

TEST_F(AugCall, CharacterResultPassesTheTargetsLength) {
  uint32_t c = char_var("c", 7);
  uint32_t f = callee("g", {}, false);
  AProcDesc(f)->Flags = HP_IS_FUNCTION;
  uint32_t call = MkCall(f, DT_FORTRAN_CHARACTER, 0, nullptr);
  build({eval(SRC_KIND_F_ASSIGNMENT, Mk2(OP_ASSIGN, DT_FORTRAN_CHARACTER, ref(c, OP_L_VAL), call))});
  AugmentUnit();
  EXPECT_EQ(only_call(), "call g(&c,7)");
}

TEST_F(AugCall, PointerGoesAsItsRecordWithMemberAliasSetsWhenOptimized) {
  hilComP->UnitParams[4] = 1;  // optimize
  uint32_t t = var("t", DT_LONG_INTEGER, 0, 4, CLASS_SHADOW);
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  // Ties the pointer to the variable that stands for its target.
  AVar(p)->ShadowVar = t;
  uint32_t pd = var("q", DT_POINTER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t s = callee("s", {pd}, true);
  uint32_t x = var("x", DT_LONG_INTEGER, 0, 4, CLASS_STATIC);
  // A reference of the pointee first groups the pointer with its descriptor.
  build({MkAssignStmt(ref(x, OP_L_VAL), MkIndirect(OP_R_INDIRECT, t, ref(p), DT_LONG_INTEGER), DT_LONG_INTEGER),
         call_stmt(s, {ref(p, OP_L_VAL)})});
  AugmentUnit();
  auto l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2], "call s(&p_rtd%p,0)");
  // After the run p is a member of a record, found through its Owner.
  uint32_t rec = AVar(p)->Owner;
  ASSERT_NE(AVar(rec)->AliasSet, 0u);
  HilAlias* as = hilAlias(AVar(p)->AliasSet);
  ASSERT_NE(as, nullptr);
  EXPECT_EQ(as->ALIAS_KIND, ALIAS_KIND_SET);
  // p has no children: the record, then p itself.
  ASSERT_EQ(as->NbrOfMembers, 2);
  EXPECT_EQ(hilAliasMembers(as)[0], rec);
  EXPECT_EQ(hilAliasMembers(as)[1], p);
}

TEST_F(AugCall, SectionOfAPointerForAPointerDummyGoesThroughItsAddressVariable) {
  uint32_t s = var("pa", DT_SHORT_FLOAT, 1, 0, CLASS_SHADOW);
  HilDescId dd = hilCreateArrayDesc(0, 1);
  AVar(s)->Descriptor = dd.raw();
  uint32_t p = var("p", DT_POINTER, 0, 4, CLASS_STATIC);
  AVar(p)->ShadowVar = s;
  uint32_t q = var("q", DT_POINTER, 0, 4, CLASS_DUMMY_ARG);
  uint32_t sub = callee("s", {q}, true);
  uint32_t sec = subscript(OP_L_SUBSCRIPT, s, {section(0, IntImm(2), IntImm(5), 0)}, 1);
  // The address operand: the section is reached through the value of p.
  AOp(sec)[1] = ref(p);
  build({call_stmt(sub, {sec})});
  AugmentUnit();
  auto l = lines();
  ASSERT_EQ(l.size(), 4u);
  // The dummy is itself a pointer, so the callee needs the address of a variable holding an
  // address. The start of the section is stored in RO_p first, which adds the fourth line.
  EXPECT_EQ(l[1], "&RO_p = pa(2)");
  EXPECT_EQ(l[2], "call s(&RO_p,0)");
}

TEST_F(AugCall, EveryArrayOfADescriptorCallGetsItsDescriptor) {
  // The fixture leaves this table unset, and the mark on the call below has no place to live
  // without it.
  ScTextSideTable = hilCreateParallelTable(HIL_TABLE_TX, sizeof(ScTextSideEntry));
  uint32_t a = var("a", DT_SHORT_FLOAT, 1, 40, CLASS_STATIC);
  array_desc(a, {{1, 10}}, 4);
  uint32_t b = var("b", DT_SHORT_FLOAT, 1, 40, CLASS_STATIC);
  array_desc(b, {{1, 10}}, 4);
  uint32_t r = callee("_qvrt", {}, false);
  uint32_t x = ref(a, OP_L_VAL), y = ref(b, OP_L_VAL);
  hilText(x)->TxResultRank = hilText(y)->TxResultRank = 1;
  uint32_t args[2] = {x, y};
  uint32_t call = MkCall(r, DT_NULL, 2, args);
  ScTextSide(HilTextId(call))->Constructor |= 1;
  build({eval(SRC_KIND_F_CALL, call)});
  AugmentUnit();
  // The descriptors come after all the arrays, in the same order, not each behind its own array.
  EXPECT_EQ(only_call(), "call _qvrt(&a,&b,&RTD%a,&RTD%b)");
  // Released while the unit still exists, and cleared so that no later code follows the old
  // pointer.
  hilDestroyParallelTable(HIL_TABLE_TX, ScTextSideTable);
  ScTextSideTable = nullptr;
}
