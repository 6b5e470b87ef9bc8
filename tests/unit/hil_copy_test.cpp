// Copies of whole units, tables and entries, the file list and the
// relocation of entries.
#include <gtest/gtest.h>

#include <cstring>

#include "hil_fixture.h"
#include "hil/hilcopy.h"

namespace {
using HilCopy = HilUnit;

// Copies a unit whole, appends one unit's table or file list to another, and moves an entry to a
// new index. The calls work on the unit that hilComP names, so the tests switch that pointer
// between source and copy before they create, find or read entries. A further unit that a test
// makes has to be released there, since TearDown releases just the one in unit_.
TEST_F(HilCopy, AWholeCopyIsIndependent) {
  HilDictId x = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "X", 0);
  ASSERT_EQ(hilFindVar("X"), x);  // builds the hashes
  HilStmtId s = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  hilComP->FirstStmt = s.raw();
  hilStmtLocs()[s.raw()].Isn = 7;
  snprintf(hilComP->ProgramUnitName, sizeof hilComP->ProgramUnitName, "P");
  hilAllocFileTab(1);
  hilHost(hilComP)->FileTab[0] = hilCreateName("p.f90").raw();
  HilParallelTable* pt = hilCreateParallelTable(HIL_TABLE_DI, 4);
  static_cast<uint32_t*>(pt->Base)[x.raw()] = 99;
  int32_t live = hilLiveUnits();
  HILCOM* copy = hilCopyComArea(unit_);
  EXPECT_EQ(hilLiveUnits(), live + 1);
  EXPECT_EQ(hilComP, unit_);
  hilComP = copy;
  EXPECT_STREQ(copy->ProgramUnitName, "");
  // The source has the name P and one file, while the copy starts with an empty name and no files.
  // Indexes such as FirstStmt keep their values, so s names the matching entry in both units.
  EXPECT_EQ(copy->FileTabCount, 0u);
  EXPECT_EQ(copy->FirstStmt, s.raw());
  EXPECT_EQ(hilStmtLocs()[s.raw()].Isn, 7u);
  EXPECT_TRUE(hilHashesValid());
  EXPECT_EQ(hilFindVar("X"), x);
  HilParallelTable* cpt = hilAuxHost()->ParallelTables[HIL_TABLE_DI];
  ASSERT_NE(cpt, nullptr);
  EXPECT_NE(cpt, pt);
  EXPECT_EQ(static_cast<uint32_t*>(cpt->Base)[x.raw()], 99u);
  // Changing the copy leaves the source as it was.
  HilDictId y = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "Y", 0);
  hilRenameVar(x, "Z");
  reinterpret_cast<HilStmt*>(hilStmt(s.raw()))->SRC_KIND = SRC_KIND_F_STOP;
  hilComP = unit_;
  EXPECT_EQ(hilFindVar("Y"), HilDictId());
  EXPECT_EQ(hilFindVar("X"), x);
  EXPECT_EQ(hilStmt(s.raw())->SRC_KIND, SRC_KIND_F_CONTINUE);
  EXPECT_LT(hilComP->Tables[HIL_TABLE_DI].NextIndex, (int32_t)y.raw() + 1);
  // Releasing the source leaves the copy whole.
  hilRelease(unit_);
  // The old unit is gone, so unit_ takes the copy and TearDown releases that instead.
  unit_ = copy;
  hilComP = copy;
  EXPECT_EQ(hilFindVar("Y"), y);
  EXPECT_STREQ(hilName(hilVar(x.raw())->Name), "Z_1");
}

TEST_F(HilCopy, KeepsTheLocationOfAFullTable) {
  int32_t max = hilComP->Tables[HIL_TABLE_TX].MaxIndex;
  uint32_t last = 0;
  // Entries start at index 1, so max creations fill the table and leave NextIndex at max + 1. The
  // last entry's location is what a copy that stops one short would lose.
  for (int32_t i = 1; i <= max; ++i) last = hilCreateText(0, OP_IMMEDIATE).raw();
  ASSERT_EQ(hilComP->Tables[HIL_TABLE_TX].NextIndex, max + 1);
  hilTextLocs()[last].From.Line = 42;
  HILCOM* copy = hilCopyComArea(unit_);
  hilComP = copy;
  EXPECT_EQ(hilTextLocs()[last].From.Line, 42u);
  EXPECT_EQ(hilText(last)->OpCode, OP_IMMEDIATE);
  hilRelease(copy);
  hilComP = unit_;
}

TEST_F(HilCopy, AppendsATable) {
  for (int i = 0; i < 4; ++i) hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "S", 1);
  // A new unit's dictionary stands at NextIndex 17, so four variables bring it to 21, which means
  // entries 1 to 20.
  ASSERT_EQ(hilComP->Tables[HIL_TABLE_DI].NextIndex, 21);
  HILCOM* src = unit_;
  HILCOM* dst = hilInit(0, 0);
  for (int i = 0; i < 18; ++i) hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "D", 1);
  ASSERT_EQ(hilComP->Tables[HIL_TABLE_DI].NextIndex, 35);
  hilComP->FileTabCount = 0;
  // The source's 20 entries land at the old NextIndex: 35 + 20 = 55. Entry i becomes 35 + i - 1,
  // so 17 is found at 51.
  EXPECT_EQ(hilCopyTable(src, HIL_TABLE_DI), 35u);
  EXPECT_EQ(hilComP->Tables[HIL_TABLE_DI].NextIndex, 55);
  HILCOM* saved = hilComP;
  hilComP = src;
  HilVariable sv = *hilVar(17);
  hilComP = saved;
  EXPECT_EQ(memcmp(hilVar(35 + 16), &sv, sizeof sv), 0);
  // Text locations follow, their file numbers after the unit's own files.
  hilComP = src;
  HilTextId t = hilCreateText(0, OP_IMMEDIATE);
  hilTextLocs()[t.raw()].From = {5, 1, 3};
  hilComP = dst;
  // With two files of its own, the destination turns the source's file number 1 into 3.
  hilAllocFileTab(2);
  hilCreateText(0, OP_IMMEDIATE);
  uint32_t first = hilCopyTable(src, HIL_TABLE_TX);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(hilTextLocs()[first + t.raw() - 1].From.Line, 5u);
  EXPECT_EQ(hilTextLocs()[first + t.raw() - 1].From.File, 3);
  uint32_t e = hilCopyEntry(t.raw(), src, HIL_TABLE_TX);
  EXPECT_EQ(hilText(e)->OpCode, OP_IMMEDIATE);
  hilRelease(dst);
  hilComP = unit_;
}

TEST_F(HilCopy, AppendsTheFileList) {
  hilAllocFileTab(1);
  hilHost(hilComP)->FileTab[0] = 3;
  HILCOM* other = hilInit(0, 0);
  hilAllocFileTab(2);
  hilHost(hilComP)->FileTab[0] = 5;
  hilHost(hilComP)->FileTab[1] = 6;
  hilComP = unit_;
  hilAppendFileTab(other);
  ASSERT_EQ(hilComP->FileTabCount, 3u);
  EXPECT_EQ(hilHost(hilComP)->FileTab[0], 3u);
  EXPECT_EQ(hilHost(hilComP)->FileTab[2], 6u);
  hilRelease(other);
  hilComP = unit_;
}

TEST_F(HilCopy, Relocation) {
  HilTextId a = hilCreateText(0, OP_IMMEDIATE), b = hilCreateText(0, OP_NOOP), c = hilCreateText(0, OP_NEG);
  HilParallelTable* pt = hilCreateParallelTable(HIL_TABLE_TX, 4);
  static_cast<uint32_t*>(pt->Base)[c.raw()] = 77;
  hilTextLocs()[c.raw()].From.Line = 9;
  void* entry = hilEntry(HIL_TABLE_TX, c.raw());
  // The entry keeps its address and changes its index from 3 to 2; its side-table value and its
  // location move along. The emptied last index is given back, so NextIndex falls from 4 to 3.
  hilRelocateObj(HIL_TABLE_TX, c.raw(), b.raw());
  EXPECT_EQ(hilEntry(HIL_TABLE_TX, b.raw()), entry);
  EXPECT_EQ(hilEntry(HIL_TABLE_TX, c.raw()), nullptr);
  EXPECT_EQ(static_cast<uint32_t*>(pt->Base)[b.raw()], 77u);
  EXPECT_EQ(static_cast<uint32_t*>(pt->Base)[c.raw()], 0u);
  EXPECT_EQ(hilTextLocs()[b.raw()].From.Line, 9u);
  EXPECT_EQ(hilComP->Tables[HIL_TABLE_TX].NextIndex, (int32_t)c.raw());
  testing::internal::CaptureStdout();
  // Index 3 is now past the end, as 99 is, so both calls print a report and leave a in place.
  hilRelocateObj(HIL_TABLE_TX, a.raw(), c.raw());
  hilRelocateObj(HIL_TABLE_TX, 99, a.raw());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("hilRelocateObj: ToIndex is out of range"), std::string::npos);
  EXPECT_NE(out.find("hilRelocateObj: FromIndex is out of range"), std::string::npos);
  EXPECT_NE(hilEntry(HIL_TABLE_TX, a.raw()), nullptr);
}
}  // namespace
