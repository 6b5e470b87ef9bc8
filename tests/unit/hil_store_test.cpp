// The HIL unit store: sizes, growth, hashes, ALLVAR entries, names,
// literals, ownership and the misuse reports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hil_fixture.h"

TEST_F(HilUnit, InitWithZeroEstimates) {
  const int slots[HIL_TABLES] = {10, 200, 20, 2, 5, 20, 2};
  EXPECT_EQ(hilTableSizes(0, 0), 12344u);
  EXPECT_EQ(hilChunkSize[HIL_TABLE_DI], 500u);
  for (int t = 0; t < HIL_TABLES; ++t) EXPECT_EQ(hilIndexIncrement[t], (uint32_t)slots[t]) << t;
  EXPECT_EQ(unit_->Tables[HIL_TABLE_DI].NextIndex, 17);
  EXPECT_EQ(unit_->Tables[HIL_TABLE_DI].MaxIndex, 19);
  EXPECT_EQ(unit_->Tables[HIL_TABLE_DI].TotalNodeSize, 1152);
  for (int t = 1; t < HIL_TABLES; ++t) {
    if (t != HIL_TABLE_NAME) {
      EXPECT_EQ(unit_->Tables[t].NextIndex, 1) << t;
    }
  }
  EXPECT_EQ(unit_->Tables[HIL_TABLE_TX].MaxIndex, 199);
  EXPECT_EQ(unit_->Lifetime >= LT_FIRST_USER, true);
  EXPECT_EQ(unit_->Tables[HIL_TABLE_DI].IndexTable, 0u);  // address words stay 0
  const char* names[16] = {"ALLVAR_ALL",     "ALLVAR_INT8",      "ALLVAR_INT4",      "ALLVAR_INT2",
                           "ALLVAR_INT1",    "ALLVAR_REAL16",    "ALLVAR_REAL8",     "ALLVAR_REAL4",
                           "ALLVAR_COMPLEX32", "ALLVAR_COMPLEX16", "ALLVAR_COMPLEX8", "ALLVAR_GLOBAL",
                           "ALLVAR_FORMAL",  "ALLVAR_LOCAL",     "ALLVAR_FORMAL_I",  "ALLVAR_LOCAL_I"};
  const uint32_t sizes[16] = {0, 8, 4, 2, 1, 16, 8, 4, 32, 16, 8, 0, 0, 0, 0, 0};
  for (uint32_t i = 1; i <= 16; ++i) {
    HilVariable* v = hilVar(i);
    EXPECT_STREQ(hilName(v->Name), names[i - 1]);
    EXPECT_EQ(v->CLASS, CLASS_TAG);
    EXPECT_EQ(v->h.DictSize, sizes[i - 1]);
  }
}

TEST_F(HilUnit, GrowingAnIndexTableKeepsEntries) {
  HilParallelTable* p = hilCreateParallelTable(HIL_TABLE_ST, 8);
  std::vector<void*> addrs;
  int32_t max = unit_->Tables[HIL_TABLE_ST].MaxIndex;
  for (int32_t i = 1; i <= max; ++i) addrs.push_back(hilStmt(hilCreateNullStmt(SRC_KIND_F_CONTINUE).raw()));
  hilStmtLocs()[3].Isn = 7;
  HilStmtId next = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  EXPECT_EQ(next.raw(), (uint32_t)max + 1);
  EXPECT_EQ(unit_->Tables[HIL_TABLE_ST].MaxIndex, max + 20);
  for (int32_t i = 1; i <= max; ++i) EXPECT_EQ(hilStmt((uint32_t)i), addrs[(size_t)i - 1]);
  EXPECT_EQ(hilStmtLocs()[3].Isn, 7u);
  for (int32_t i = max + 1; i <= max + 20; ++i) {
    EXPECT_EQ(hilStmtLocs()[i].Isn, 0u);
    EXPECT_EQ(static_cast<uint64_t*>(p->Base)[i], 0u);
  }
  hilDestroyParallelTable(HIL_TABLE_ST, reinterpret_cast<HilParallelTable*>(&addrs));  // not attached
  EXPECT_EQ(hilAuxHost()->ParallelTables[HIL_TABLE_ST], p);
}

TEST_F(HilUnit, EntrySizesAndBigEntries) {
  int32_t before = unit_->Tables[HIL_TABLE_NAME].TotalNodeSize;
  hilCreateNameN("123456789", 9);  // 10 bytes take 12
  EXPECT_EQ(unit_->Tables[HIL_TABLE_NAME].TotalNodeSize, before + 12);
  HilStmtId big = hilCreateFlowStmt(SRC_KIND_F_SELECT, HilTextId(), 100);  // 1628 bytes > 600
  EXPECT_EQ(hilEntrySize(hilStmt(big.raw()), HIL_TABLE_ST), 28u + 1600u);
  EXPECT_EQ(hilAuxHost()->PoolHead[HIL_TABLE_ST]->Pool.MaxAllocated, 1628u + 12u - 1u);
  EXPECT_EQ(hilEntrySize(hilVar(1), HIL_TABLE_DI), 72u);
  EXPECT_EQ(hilEntrySize(hilText(hilCreateText(3, OP_CALL).raw()), HIL_TABLE_TX), 4u + 4u * 7u);
  EXPECT_EQ(hilEntrySize(hilDesc(hilCreateArrayDesc(8, 2).raw()), HIL_TABLE_DE), 52u);
  testing::internal::CaptureStdout();
  EXPECT_EQ(hilEntrySize(hilVar(1), 9), 0u);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Table ID 9 is not supported"), std::string::npos);
}

TEST(HilHash, Values) {
  EXPECT_EQ(hilHash("", 0), 0u);
  EXPECT_EQ(hilHash("A", 1), 65u);
  EXPECT_EQ(hilHash("ABCDEFGH", 8), 250u);
}

TEST_F(HilUnit, TemporariesAndLabels) {
  HilDictId a = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "Arg_");
  HilDictId b = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "Arg_");
  EXPECT_STREQ(hilName(hilVar(a.raw())->Name), "Arg__1");
  EXPECT_STREQ(hilName(hilVar(b.raw())->Name), "Arg__2");
  EXPECT_EQ(hilFindVar("Arg__2"), b);
  HilStmtId l1 = hilCreateNewLabelStmt(SRC_KIND_F_LABEL);
  HilStmtId l2 = hilCreateNewLabelStmt(SRC_KIND_F_LABEL);
  HilStmtId l3 = hilCreateNewLabelStmt(SRC_KIND_C_LABEL);
  EXPECT_STREQ(hilName(reinterpret_cast<HilLabelStmt*>(hilStmt(l1.raw()))->Label), "90001");
  EXPECT_STREQ(hilName(reinterpret_cast<HilLabelStmt*>(hilStmt(l2.raw()))->Label), "90002");
  EXPECT_STREQ(hilName(reinterpret_cast<HilLabelStmt*>(hilStmt(l3.raw()))->Label), "L_90003");
  // A label of the source with the next name is skipped.
  hilCreateLabelStmt(SRC_KIND_F_LABEL, hilCreateName("90004"));
  HilStmtId l5 = hilCreateNewLabelStmt(SRC_KIND_F_LABEL);
  EXPECT_STREQ(hilName(reinterpret_cast<HilLabelStmt*>(hilStmt(l5.raw()))->Label), "90005");
  // Renames cut at the last "_".
  HilDictId t = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "T", 0);
  EXPECT_STREQ(hilName(hilRenameVar(t, "T_12").raw()), "T_3");
  EXPECT_EQ(hilRenameVar(HilDictId(), "X"), HilNameId());
}

TEST_F(HilUnit, LiteralsAndIntrinsics) {
  uint8_t ten[4] = {10, 0, 0, 0};
  HilDictId a = hilFindOrCreateLiteral(DT_LONG_INTEGER, 4, hilCreateName("10"), ten);
  HilDictId b = hilFindOrCreateLiteral(DT_LONG_INTEGER, 4, HilNameId(), ten);
  EXPECT_EQ(a, b);
  EXPECT_NE(hilCopyDict(a, CLASS_LAST, HilDictId()), a);
  int32_t next = unit_->Tables[HIL_TABLE_DI].NextIndex;
  HilDictId f = FindIntrinsicFunctions(IF_F_AINT);
  EXPECT_EQ(FindIntrinsicFunctions(IF_F_AINT), f);
  EXPECT_EQ(unit_->Tables[HIL_TABLE_DI].NextIndex, next + 3);  // two arguments and the procedure
  HilVariable* v = hilVar(f.raw());
  EXPECT_STREQ(hilName(v->Name), "AINT");
  EXPECT_EQ(v->h.DictRank, -1);
  EXPECT_EQ(v->CLASS, CLASS_EXT_REF);
  auto* d = reinterpret_cast<HilProcDesc*>(hilDesc(v->Descriptor));
  EXPECT_EQ(d->FunctionCode, (uint32_t)IF_F_AINT);
  EXPECT_EQ(d->Flags, HP_HAS_PROTOTYPE | HP_HAS_OPTIONAL_ARGS | HP_IS_FUNCTION | HP_IS_NOT_RECURSIVE);
  EXPECT_EQ(hilArgList(d)[1].Flags, HA_INTENT_IN | HA_OPTIONAL);
  testing::internal::CaptureStdout();
  EXPECT_EQ(FindIntrinsicFunctions(303), HilDictId());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("FILE hildictc"), std::string::npos);
}

TEST_F(HilUnit, Ownership) {
  HilDictId o = hilCreateVarNamed(DT_COMMON, 0, 0, CLASS_STATIC, "BLK", 0);
  HilDictId x = hilCreateVarInOwner(DT_LONG_INTEGER, 0, 4, CLASS_STATIC, "X", o, HilDictId());
  HilDictId y = hilCreateVarInOwner(DT_LONG_INTEGER, 0, 4, CLASS_STATIC, "Y", o, x);
  EXPECT_EQ(hilVar(o.raw())->CharLength, x.raw());
  EXPECT_EQ(hilVar(x.raw())->Next, y.raw());
  hilSetOwner(y, HilDictId(), HilDictId());
  EXPECT_EQ(hilVar(y.raw())->Owner, o.raw());
  // A module data aggregate of size 8 losing a member of size 12 keeps 0.
  HilDictId m = hilCreateVarNamed(DT_COMMON, 0, 8, CLASS_EXT_MDEF, "M", 0);
  hilVar(m.raw())->Flags |= HV_IsModuleData;
  HilDictId big = hilCreateVarNamed(DT_LONG_INTEGER, 0, 12, CLASS_STATIC, "B", 0);
  hilVar(big.raw())->Owner = m.raw();
  hilVar(m.raw())->CharLength = big.raw();
  hilSetOwner(big, o, HilDictId());
  EXPECT_EQ(hilVar(m.raw())->h.DictSize, 0u);
  EXPECT_EQ(hilVar(o.raw())->CharLength, big.raw());
}

TEST_F(HilUnit, GetIntValTable) {
  const struct {
    uint32_t type, size;
    int32_t bytes, value;
    int known;
  } lits[] = {
      {DT_LONG_INTEGER, 4, -7, -7, 1},  {DT_SHORT_INTEGER, 2, 0xFFFE, -2, 1}, {DT_BYTE_INTEGER, 1, 0xFF, -1, 1},
      {DT_BYTE_LOGICAL, 1, 0xFF, 255, 1}, {DT_EXTENDED_INTEGER, 8, 5, 5, 1},
  };
  for (const auto& l : lits) {
    int known = 0;
    HilTextId t = ref(OP_R_VAL, int_literal(l.bytes, l.type, l.size), DT_LONG_INTEGER);
    EXPECT_EQ(GetIntVal(t, &known), l.value) << l.type;
    EXPECT_EQ(known, l.known) << l.type;
  }
  uint8_t wide[8] = {0, 0, 0, 0, 1, 0, 0, 0};
  int known = 1;
  HilTextId w = ref(OP_R_VAL, hilFindOrCreateLiteral(DT_EXTENDED_INTEGER, 8, HilNameId(), wide));
  testing::internal::CaptureStdout();
  EXPECT_EQ(GetIntVal(w, &known), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(known, 0);
  HilTextId imm = hilCreateText(0, OP_IMMEDIATE);
  hilTxOpnds(hilText(imm.raw()))[0] = 5;
  EXPECT_EQ(GetIntVal(node(OP_NEG, imm), &known), -5);
  EXPECT_EQ(known, 1);
  HilTextId real = node(OP_NEG, imm);
  hilText(real.raw())->TxResultType = DT_LONG_FLOAT;
  EXPECT_EQ(GetIntVal(real, &known), 0);
  EXPECT_EQ(known, 0);
}

TEST_F(HilUnit, ChangeOpcodeAndSide) {
  HilTextId neg = node(OP_NEG, HilTextId());
  testing::internal::CaptureStdout();
  EXPECT_EQ(hilChangeTxOpCode(neg, OP_ADD), neg);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("QUARLING COMPILER INTERNAL ERROR\nLINE "), std::string::npos);
  EXPECT_NE(out.find(", FILE hiltextc\nhilChangeTxOpCode: Text item too small for new OpCode\n"), std::string::npos);
  EXPECT_EQ(hilText(neg.raw())->OpCode, OP_NEG);
  HilTextId add = node(OP_ADD, HilTextId(), HilTextId());
  hilChangeTxOpCode(add, OP_NEG);
  EXPECT_EQ(hilText(add.raw())->OpCode, OP_NEG);
  HilTextId l = ref(OP_L_VAL, HilDictId(1));
  hilChangeTxSide(l, 1);
  EXPECT_EQ(hilText(l.raw())->OpCode, OP_L_VAL);
  hilChangeTxSide(l, 0);
  EXPECT_EQ(hilText(l.raw())->OpCode, OP_R_VAL);
  hilChangeTxSide(l, 2);
  EXPECT_EQ(hilText(l.raw())->OpCode, OP_R_VAL);
}

TEST_F(HilUnit, EqualityAndSizes) {
  HilTextId three = ref(OP_R_VAL, int_literal(3));
  HilTextId imm = hilCreateText(0, OP_IMMEDIATE);
  hilTxOpnds(hilText(imm.raw()))[0] = 3;
  EXPECT_EQ(hilTxEqual(three, imm), 1);
  HilTextId s1 = hilCreateText(1, OP_R_SUBSCRIPT), s2 = hilCreateText(1, OP_R_SUBSCRIPT);
  hilTxOpnds(hilText(s1.raw()))[2] = 7;
  EXPECT_EQ(hilTxEqual(s1, s2), 1);
  EXPECT_EQ(hilTxEqual(hilCopyTextTree(node(OP_ADD, three, imm)), node(OP_ADD, three, imm)), 1);
  HilDictId c = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 0, CLASS_AUTO, "C", 0);
  hilVar(c.raw())->CharLength = ref(OP_R_VAL, HilDictId(3)).raw();  // not constant
  uint8_t hi[2] = {'h', 'i'};
  HilTextId lit = ref(OP_R_VAL, hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, 2, HilNameId(), hi));
  EXPECT_EQ(hilResultSize(lit), 2);
  EXPECT_EQ(hilResultSize(node(OP_CONCAT, ref(OP_R_VAL, c), lit)), -1);
  EXPECT_EQ(hilResultSize(HilTextId()), -1);
}

TEST_F(HilUnit, ReleaseOfTheCurrentUnitLeavesNone) {
  HILCOM* other = hilInit(0, 0);
  EXPECT_EQ(hilComP, other);
  EXPECT_EQ(hilLiveUnits(), 2);
  hilRelease(other);
  EXPECT_EQ(hilComP, nullptr);
  hilComP = unit_;
  EXPECT_EQ(hilLiveUnits(), 1);
}

TEST_F(HilUnit, TraceByte) {
  EXPECT_FALSE(hilTraceT());
  unit_->UnitOptions[0] = 0x10;
  EXPECT_TRUE(hilTraceT());
  unit_->UnitOptions[0] = 0xEF;
  EXPECT_FALSE(hilTraceT());
}
