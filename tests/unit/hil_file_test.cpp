// HIL files: the compressed blocks, the merged pools, a unit written and
// read back, damaged files, the writers' failures and the section file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "hil_fixture.h"
#include "hil/hilcopy.h"
#include "hil/hilfile.h"

namespace {
// Writes units to HIL files, reads them back and compares them entry by entry, and feeds the
// reader damaged bytes. written() turns the current unit into bytes, read() turns bytes into a
// unit and expect_same_entries() compares two units, with contents() and stream_of() going between
// streams and byte vectors. A successful read makes the new unit current, so a test releases it
// and points hilComP back at unit_ before TearDown. A refused read has to leave hilComP and the
// count of live units unchanged.
std::vector<uint8_t> contents(FILE* f) {
  fflush(f);
  // The position after the last write serves as the length, so nothing may move the stream before
  // this call.
  long n = ftell(f);
  std::vector<uint8_t> b((size_t)n);
  rewind(f);
  EXPECT_EQ(fread(b.data(), 1, b.size(), f), b.size());
  return b;
}
FILE* stream_of(const std::vector<uint8_t>& bytes) {
  FILE* f = tmpfile();
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

class HilFile : public HilUnit {
 protected:
  // A unit with entries of every table, locations, files and intrinsics.
  void populate() {
    HilDictId proc = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "MAIN", 0);
    hilComP->OutermostProc = proc.raw();
    HilDictId i = hilCreateTempInOwner(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "I", proc, HilDictId());
    HilDictId lit = int_literal(10);
    FindIntrinsicFunctions(IF_F_ABS);
    HilTextId asg = node(OP_ASSIGN, ref(OP_L_VAL, i), ref(OP_R_VAL, lit));
    HilStmtId enter = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, proc);
    HilStmtId eval = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, asg);
    HilStmtId label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL);
    hilLinkStmts(enter, eval);
    hilLinkStmts(eval, label);
    hilComP->FirstStmt = enter.raw();
    hilStmtLocs()[eval.raw()] = {3, {4, 0, 7}, {4, 0, 12}};
    hilTextLocs()[asg.raw()] = {{4, 0, 7}, {4, 0, 12}};
    HilAliasId al = hilCreateAlias(ALIAS_KIND_SET, 1);
    hilAliasMembers(hilAlias(al.raw()))[0] = i.raw();
    hilCreateArrayDesc(40, 1);
    hilCreateInitValue(ref(OP_R_VAL, lit));
    hilAllocFileTab(1);
    hilHost(hilComP)->FileTab[0] = hilCreateName("p.f90").raw();
    snprintf(hilComP->ProgramUnitName, sizeof hilComP->ProgramUnitName, "MAIN");
    hilComP->SourceLang = SOURCE_LANG_FORTRAN;
    hilComP->UnitOptions[5] = 0x5a;
    hilComP->UnitParams[3] = 0xa5;
  }
  std::vector<uint8_t> written() {
    FILE* f = tmpfile();
    int32_t n = hilPutStream(f);
    std::vector<uint8_t> b = contents(f);
    fclose(f);
    // hilPutStream gives the number of bytes, or -1 on failure, which as a size_t matches no real
    // length.
    EXPECT_EQ((size_t)n, b.size());
    return b;
  }
  // Reads a unit from bytes; nullptr when the reader refused them.
  HILCOM* read(const std::vector<uint8_t>& bytes, int flag = 0) {
    FILE* f = stream_of(bytes);
    HILCOM* u = nullptr;
    int rc = hilGetStream(f, flag, &u);
    fclose(f);
    return rc == 0 ? u : nullptr;
  }
  static void expect_same_entries(HILCOM* a, HILCOM* b, int last_table) {
    for (int t = 0; t <= last_table; ++t) {
      ASSERT_EQ(a->Tables[t].NextIndex, b->Tables[t].NextIndex) << t;
      EXPECT_EQ(a->Tables[t].MaxIndex, b->Tables[t].MaxIndex) << t;
      EXPECT_EQ(a->Tables[t].TotalNodeSize, b->Tables[t].TotalNodeSize) << t;
      for (int32_t i = 1; i < a->Tables[t].NextIndex; ++i) {
        const uint8_t* x = hilHost(a)->IndexTable[t][i];
        const uint8_t* y = hilHost(b)->IndexTable[t][i];
        // An index may have no entry, but then it must have none in both units.
        ASSERT_EQ(x == nullptr, y == nullptr);
        if (!x) continue;
        uint32_t n = hilEntrySize(x, t);
        // The sizes are compared first, as memcmp would otherwise run past the end of a shorter
        // entry.
        ASSERT_EQ(n, hilEntrySize(y, t));
        EXPECT_EQ(memcmp(x, y, n), 0) << "table " << t << " entry " << i;
      }
    }
  }
};

TEST(HilBlocks, Compression) {
  // A block is a four-byte count of what follows, then for each group of eight input bytes a mask
  // byte and the non-zero bytes. In the first row bytes 0 and 4 are non-zero, which gives the mask
  // 0x88 and the bytes 1 and 2, so the count is 3. Empty input writes nothing, not even a count.
  struct Row {
    std::vector<uint8_t> in, out;
  } rows[] = {
      {{1, 0, 0, 0, 2, 0, 0, 0}, {3, 0, 0, 0, 0x88, 1, 2}},
      {{0, 0, 0, 0}, {1, 0, 0, 0, 0x00}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 9}, {3, 0, 0, 0, 0x00, 0x80, 9}},
      {{}, {}},
  };
  for (const Row& r : rows) {
    FILE* f = tmpfile();
    int32_t n = hilCompressLen(r.in.data(), (uint32_t)r.in.size(), f);
    std::vector<uint8_t> b = contents(f);
    EXPECT_EQ(b, r.out);
    EXPECT_EQ((size_t)n, r.out.size());
    if (!r.in.empty()) {
      rewind(f);
      std::vector<uint8_t> back(16, 0);
      // Whole groups of eight are unpacked, so 4 bytes of input report 8, and 9 report 16, which
      // just fits the buffer.
      EXPECT_EQ(hilUncompress(back.data(), (uint32_t)back.size(), f), (int32_t)((r.in.size() + 7) & ~7u));
      EXPECT_TRUE(std::equal(r.in.begin(), r.in.end(), back.begin()));
    }
    fclose(f);
  }
  // A non-zero byte past the destination, and a group cut short.
  FILE* f = stream_of({3, 0, 0, 0, 0x88, 1, 2});
  // The value 2 belongs at offset 4, one past the end of this buffer.
  uint8_t small[4] = {};
  EXPECT_EQ(hilUncompress(small, 4, f), -1);
  fclose(f);
  testing::internal::CaptureStdout();
  f = stream_of({2, 0, 0, 0, 0x88, 1});
  uint8_t big[8] = {};
  EXPECT_EQ(hilUncompress(big, 8, f), -1);
  fclose(f);
  testing::internal::GetCapturedStdout();
}

TEST_F(HilFile, RoundTrip) {
  populate();
  auto print_tables = [] {
    PrtDictTable();
    PrtTextTable();
    PrtStmtTable();
    PrtAliasTable();
    PrtDescTable();
    PrtInitTable();
    PrtStmtLocTable();
  };
  std::string before = listing(print_tables);
  std::vector<uint8_t> bytes = written();
  int32_t live = hilLiveUnits();
  HILCOM* back = read(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(hilComP, back);
  EXPECT_EQ(hilLiveUnits(), live + 1);
  expect_same_entries(unit_, back, HIL_TABLES - 1);
  EXPECT_EQ(memcmp(back->IntrinsicDict, unit_->IntrinsicDict, sizeof back->IntrinsicDict), 0);
  EXPECT_EQ(back->FirstStmt, unit_->FirstStmt);
  EXPECT_EQ(back->UnitOptions[5], 0x5a);
  EXPECT_EQ(back->UnitParams[3], 0xa5);
  EXPECT_STREQ(back->ProgramUnitName, "MAIN");
  EXPECT_STREQ(hilFileName(back, 0), "p.f90");
  EXPECT_EQ(hilAuxOf(back)->LabelCounter, hilAuxOf(unit_)->LabelCounter);
  EXPECT_EQ(hilAuxOf(back)->UniqueNameCounter, hilAuxOf(unit_)->UniqueNameCounter);
  // A statement location takes 20 bytes and a text location 16. Multiplying by NextIndex covers
  // slot 0 as well as the entries in use.
  EXPECT_EQ(memcmp(hilHost(back)->StmtLocs, hilHost(unit_)->StmtLocs, 20 * (size_t)back->Tables[HIL_TABLE_ST].NextIndex), 0);
  EXPECT_EQ(memcmp(hilHost(back)->TextLocs, hilHost(unit_)->TextLocs, 16 * (size_t)back->Tables[HIL_TABLE_TX].NextIndex), 0);
  for (int t = 0; t < HIL_TABLES; ++t) EXPECT_EQ(hilAuxHostOf(back)->PoolHead[t]->Next, nullptr);
  auto mask = [](std::string s) {
    // Hex numbers such as addresses differ between two units in memory, so their digits are
    // replaced: 0x7f10 becomes 0x?. The search goes on at p + 2, behind the prefix just handled,
    // or it would find the same one for ever.
    for (size_t p = s.find("0x"); p != std::string::npos; p = s.find("0x", p + 2)) {
      size_t e = p + 2;
      while (e < s.size() && isxdigit((unsigned char)s[e])) ++e;
      s.replace(p + 2, e - p - 2, "?");
    }
    return s;
  };
  std::string after = listing(print_tables);
  EXPECT_EQ(mask(before), mask(after));
  // New entries go into the unit read without disturbing the old ones.
  std::vector<std::vector<uint8_t>> old;
  // The entries are saved by value and fetched again through hilEntry after the 300 additions, so
  // the check does not depend on pointers that growth could make stale.
  for (int32_t i = 1; i < back->Tables[HIL_TABLE_DI].NextIndex; ++i) {
    auto* e = static_cast<uint8_t*>(hilEntry(HIL_TABLE_DI, (uint32_t)i));
    old.emplace_back(e, e + hilEntrySize(e, HIL_TABLE_DI));
  }
  for (int k = 0; k < 300; ++k) hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "N", 1);
  for (size_t i = 0; i < old.size(); ++i)
    EXPECT_EQ(memcmp(hilEntry(HIL_TABLE_DI, (uint32_t)i + 1), old[i].data(), old[i].size()), 0) << i;
  EXPECT_NE(hilFindVar("I_1"), HilDictId());
  hilRelease(back);
  hilComP = unit_;
}

TEST_F(HilFile, StopsAfterTheStatements) {
  populate();
  HILCOM* back = read(written(), 1);
  ASSERT_NE(back, nullptr);
  expect_same_entries(unit_, back, HIL_TABLE_ST);
  // With flag 1 the later tables have no index array at all, and hilEntry must answer nullptr for
  // them instead of reading through it.
  for (int t = HIL_TABLE_AL; t < HIL_TABLES; ++t) {
    EXPECT_EQ(hilHost(back)->IndexTable[t], nullptr);
    EXPECT_EQ(hilEntry(t, 1), nullptr);
  }
  hilRelease(back);
  hilComP = unit_;
}

TEST_F(HilFile, AnEmptyFileTab) {
  populate();
  // A whole copy starts without files, which makes it a ready source for a unit with a file count
  // of 0. It has to be current, because written() writes the unit in hilComP.
  HILCOM* copy = hilCopyComArea(unit_);
  hilComP = copy;
  ASSERT_EQ(copy->FileTabCount, 0u);
  HILCOM* back = read(written());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->FileTabCount, 0u);
  EXPECT_EQ(back->IntrinsicDict[IF_F_ABS], unit_->IntrinsicDict[IF_F_ABS]);
  EXPECT_EQ(hilAuxOf(back)->LabelCounter, hilAuxOf(unit_)->LabelCounter);
  expect_same_entries(copy, back, HIL_TABLES - 1);
  hilRelease(back);
  hilRelease(copy);
  hilComP = unit_;
}

TEST_F(HilFile, MergesThePools) {
  hilRelease(unit_);
  unit_ = hilInit(0, 41);  // text chunks of 4,100 bytes
  HilTextId first = hilCreateText(0, OP_IMMEDIATE);  // offset 12
  HilTextId second = hilCreateText(993, OP_CALL);    // offset 20, 3,992 bytes
  HilTextId third = hilCreateText(17, OP_CALL);      // 88 bytes: a new chunk
  HilPoolHost* newer = hilAuxHost()->PoolHead[HIL_TABLE_TX];
  ASSERT_NE(newer->Next, nullptr);
  ASSERT_EQ(newer->Pool.NextNode, 100u);
  // NextNode is the offset of the next free byte: 12 + 88 = 100 in the new chunk and 20 + 3,992 =
  // 4,012 in the old one.
  ASSERT_EQ(newer->Next->Pool.NextNode, 4012u);
  HILCOM* back = read(written());
  ASSERT_NE(back, nullptr);
  HilPoolHost* merged = hilAuxHostOf(back)->PoolHead[HIL_TABLE_TX];
  // The newest chunk comes first and the nodes of the older one follow without its first 12 bytes:
  // 100 + (4,012 - 12) = 4,100. So first moves from offset 12 to 100 and second from 20 to 108,
  // still 8 bytes apart, while third stays at 12.
  EXPECT_EQ(merged->Pool.NextNode, 4100u);
  EXPECT_GE(merged->Pool.MaxAllocated + 1, merged->Pool.NextNode);
  auto offset = [&](HilTextId t) {
    return (long)(static_cast<uint8_t*>(hilEntry(HIL_TABLE_TX, t.raw())) - reinterpret_cast<uint8_t*>(&merged->Pool));
  };
  EXPECT_EQ(offset(third), 12);
  EXPECT_EQ(offset(first), 100);
  EXPECT_EQ(offset(second), 108);
  hilRelease(back);
  hilComP = unit_;
}

TEST_F(HilFile, EveryCutIsRefused) {
  populate();
  std::vector<uint8_t> bytes = written();
  int32_t live = hilLiveUnits();
  testing::internal::CaptureStdout();
  // The cuts run from no bytes at all to one byte short of the whole file. The live count is
  // checked once after the loop, where a partly read unit left behind by any cut would show.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)n);
    EXPECT_EQ(read(cut), nullptr) << n;
    EXPECT_EQ(hilComP, unit_);
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FILE hilstg\nhilGet: damaged HIL file"), std::string::npos);
  EXPECT_EQ(hilLiveUnits(), live);
}

TEST_F(HilFile, MutatedFilesAreReadOrRefused) {
  populate();
  std::vector<uint8_t> bytes = written();
  // A fixed seed makes a failing round come up again on the next run.
  std::mt19937 rng(20261227u);
  testing::internal::CaptureStdout();
  int accepted = 0;
  for (int k = 0; k < 3000; ++k) {
    std::vector<uint8_t> m(bytes);
    for (int e = 1 + (int)(rng() % 4); e > 0; --e) {
      size_t at = rng() % m.size();
      switch (rng() % 4) {
        case 0: m[at] = (uint8_t)rng(); break;
        case 1: m[at] ^= (uint8_t)(1u << (rng() % 8)); break;
        case 2:
          if (at + 4 <= m.size()) {
            // Two times in three this is any 32-bit number, otherwise one below 70,000, which can
            // more easily pass for a size or an index and so get deeper into the reader.
            uint32_t v = rng() % 3 ? (uint32_t)rng() : (uint32_t)(rng() % 70000);
            memcpy(&m[at], &v, 4);
          }
          break;
        default: m.insert(m.begin() + (long)at, (uint8_t)rng()); break;
      }
    }
    HILCOM* u = read(m, (int)(rng() % 2));
    if (!u) {
      ASSERT_EQ(hilComP, unit_);
      continue;
    }
    ++accepted;
    // What was accepted lies inside its own memory: it writes and copies.
    FILE* sink = tmpfile();
    // read() has made u the current unit, so this writes u. With flag 1 that may be a unit without
    // its later tables, which has to be writable too.
    EXPECT_GE(hilPutStream(sink), 0);
    fclose(sink);
    HILCOM* c = hilCopyComArea(u);
    hilRelease(c);
    hilRelease(u);
    hilComP = unit_;
  }
  testing::internal::GetCapturedStdout();
  // Without one accepted file the write and copy checks above would never have run.
  EXPECT_GT(accepted, 0);
}

TEST_F(HilFile, WritersLeaveNoHalfFile) {
  populate();
  // mkdtemp replaces the X characters in place, so the name has to be a writable array.
  char dir[] = "/tmp/hilfile-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string name = std::string(dir) + "/u.hil";
  ASSERT_EQ(hilPut(name.c_str()), 0);
  ASSERT_EQ(hilPut(name.c_str()), 0);  // replaces the file
  std::vector<std::string> names;
  DIR* d = opendir(dir);
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  // After two writes to the same name the directory holds that file alone, so no temporary file
  // stays behind.
  EXPECT_EQ(names, std::vector<std::string>{"u.hil"});
  ASSERT_EQ(hilGet(name.c_str(), 0), 0);
  HILCOM* back = hilComP;
  expect_same_entries(unit_, back, HIL_TABLES - 1);
  hilRelease(back);
  hilComP = unit_;
  testing::internal::CaptureStdout();
  EXPECT_NE(hilPut((std::string(dir) + "/no/such/dir.hil").c_str()), 0);
  EXPECT_NE(hilGet((std::string(dir) + "/none.hil").c_str(), 0), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("hilPut: Unable to open output file"), std::string::npos);
  EXPECT_NE(out.find("hilGet: Unable to open input file"), std::string::npos);
  // A stream that cannot take the bytes.
  FILE* full = fopen("/dev/full", "wb");
  // On Linux this device opens normally and fails writes for lack of space. Where it cannot be
  // opened, the check is skipped.
  if (full) {
    EXPECT_EQ(hilPutStream(full), -1);
    fclose(full);
  }
  unlink(name.c_str());
  rmdir(dir);
}

TEST_F(HilFile, SectionFile) {
  populate();
  char dir[] = "/tmp/hilsec-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string name = std::string(dir) + "/u.sec";
  // Writing sections uses up the current unit whether it succeeds or fails. unit_ is stale
  // afterwards and needs a new unit before TearDown releases it.
  ASSERT_EQ(hilPutSections(name.c_str()), 0);
  EXPECT_EQ(hilComP, nullptr);  // the unit is released
  FILE* f = fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  uint8_t head[6];
  ASSERT_EQ(fread(head, 1, 6, f), 6u);
  fclose(f);
  EXPECT_EQ(memcmp(head, "hilf", 4), 0);
  // Bytes 4 and 5 form a 16-bit number with the low byte first: 2204 is 0x9c followed by 0x08.
  EXPECT_EQ(head[4] | head[5] << 8, 2204);
  unlink(name.c_str());
  // A count beyond 16 bits is refused: no file, the unit released.
  unit_ = hilInit(0, 0);
  // 3,300 fits in 16 bits itself, so the count that overflows is one that grows faster than the
  // number of statements.
  for (int k = 0; k < 3300; ++k) hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  testing::internal::CaptureStdout();
  EXPECT_NE(hilPutSections(name.c_str()), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FILE hilput\nhilput:  compilation abandoned - error in writing integer"), std::string::npos)
      << out;
  EXPECT_EQ(hilComP, nullptr);
  EXPECT_NE(access(name.c_str(), F_OK), 0);
  rmdir(dir);
  unit_ = hilInit(0, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(hilsrc(stdout, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "The function you requested (hilsrc) is not available.\n");
}
}  // namespace
