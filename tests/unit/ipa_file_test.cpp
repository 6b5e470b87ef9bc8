// IPA files: the allocator's chunks, the layout of the table part, the HIL
// offsets of the units, read-then-rewrite, damaged files refused, the dump,
// and a procedure's HIL read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilfile.h"
#include "hil/hilrec.h"
#include "ipa/ipatab.h"
#include "ipa/ipawalk.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

std::vector<uint8_t> contents(FILE* f) {
  std::vector<uint8_t> b;
  rewind(f);
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  return b;
}

class IpaFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override {
    ipa_lifetime = qrlCreateLifetime(1024, __FILE__, __LINE__);
    ipa_cur_anchor = NewIpaFileAnchor();
    strcpy(ipa_cur_anchor->srcname, "p");
    unit_ = hilInit(0, 0);
    // The reports of refused files go to a scratch listing.
    listing_ = tmpfile();
    listing_set_stream(listing_);
  }
  void TearDown() override {
    listing_set_stream(nullptr);
    fclose(listing_);
    hilRelease(unit_);
    hilComP = nullptr;
    qrlfreeLifetime(ipa_lifetime, 0, __FILE__, __LINE__);
    ipa_cur_anchor = nullptr;
    ipa_lifetime = 0;
  }
  // The whole file of one unit and the current anchor's tables.
  std::vector<uint8_t> write_file() {
    FILE* f = tmpfile();
    EXPECT_EQ(IpaWriteFirstHil(unit_, f, "p.ipa"), 0);
    EXPECT_EQ(IpaWriteTables(f, "p.ipa", ipa_cur_anchor), 0);
    std::vector<uint8_t> b = contents(f);
    fclose(f);
    return b;
  }
  // The tables of `a` written after the first `prefix` bytes of `file`.
  std::vector<uint8_t> rewrite(const std::vector<uint8_t>& file, IPA_FILE_ANCHOR* a) {
    FILE* f = tmpfile();
    uint32_t table = ipa_get32(file.data(), hdr::TABLE_OFFSET);
    fwrite(file.data(), 1, table, f);
    EXPECT_EQ(IpaWriteTables(f, "p.ipa", a), 0);
    std::vector<uint8_t> b = contents(f);
    fclose(f);
    return b;
  }
  // Procedures with entries, ESDs, names, calls with arguments, lists and
  // shapes, enough of them that several tables take more than one chunk.
  void fill() {
    for (int i = 0; i < 120; ++i) {
      char name[32];
      snprintf(name, sizeof name, "proc%d", i);
      IpaRef node = AddNamedProcRecord(name);
      uint8_t* e;
      IpaRef edge = IpaNewSized(CG_EDGE_TABLE, CG_EDGE_SIZE, &e);
      ipa_put32(e, cge::C_TX, (uint32_t)i);
      ipa_putref(IpaRecord(IpaTable(ipa_cur_anchor, CG_NODE_TABLE), node), cgn::FIRST_CALL, edge);
      uint8_t* a;
      IpaRef first = IpaNewSized(ARG_TABLE, ARG_SIZE, &a);
      ipa_put32(a, arg::CONST, (uint32_t)i);
      ipa_put32(a, arg::FLAGS, IS_CONST);
      e = IpaRecord(IpaTable(ipa_cur_anchor, CG_EDGE_TABLE), edge);
      ipa_put32(e, cge::ARG_CNT, 1);
      ipa_putref(e, cge::FIRST_ARG, first);
      uint8_t* m;
      IpaNewSized(MOD_REF_TABLE, MOD_REF_SIZE, &m);
      ipa_put32(m, mr::ITEM, (uint32_t)i);
      uint8_t* d;
      IpaNewSized(IPA_DESC_TABLE, DescSize((uint32_t)(i % 4)), &d);
      ipa_put32(d, dsc::RANK, (uint32_t)(i % 4));
    }
  }
  // Whether the bytes load, each try in a lifetime of its own.
  bool accepted(const std::vector<uint8_t>& b, size_t n, FILE* dump = nullptr) {
    int32_t lt = qrlCreateLifetime(1024, __FILE__, __LINE__);
    IPA_FILE_ANCHOR* a = ReadIpaBytes(b.data(), n, "p.ipa", lt);
    if (a && dump) ipa_dump_to(dump, a, "flip");
    qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
    return a != nullptr;
  }
  HILCOM* unit_ = nullptr;
  FILE* listing_ = nullptr;
};

TEST_F(IpaFile, NoProceduresGivesEightEmptySections) {
  std::vector<uint8_t> f = write_file();
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data()), "ZRQ IPA V1 R1");
  uint32_t table = ipa_get32(f.data(), hdr::TABLE_OFFSET);
  EXPECT_EQ(ipa_get32(f.data(), hdr::HIL_COUNT), 1u);
  ASSERT_EQ(f.size(), table + IPA_TABLE_HEADER_SIZE + 128);
  const uint8_t* th = f.data() + table;
  EXPECT_EQ(ipa_get32(th, 0), 0xABCDu);
  EXPECT_EQ(ipa_get32(th, 4), 0xABCDu);
  EXPECT_EQ(ipa_get32(th, hdr::TOTAL), 128u);
  for (uint32_t t = 0; t < 8; ++t) {
    uint32_t off = ipa_get32(th, hdr::SECTIONS + 4 * t);
    EXPECT_EQ(off, 332 + 16 * t);
    EXPECT_EQ(ipa_get32(th, off), 0u);       // no chunks
    EXPECT_EQ(ipa_get32(th, off + 4), 16u);  // one (0, 0) pair
    EXPECT_EQ(ipa_get32(th, off + 8), 0u);
    EXPECT_EQ(ipa_get32(th, off + 12), 0u);
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(th + hdr::SRCNAME), "p");
}

TEST_F(IpaFile, SecondUnitStartsAfterTheFirst) {
  char* buf = nullptr;
  size_t n = 0;
  FILE* m = open_memstream(&buf, &n);
  int32_t first_size = hilPutStream(m);
  fclose(m);
  free(buf);
  ASSERT_GT(first_size, 0);
  HILCOM* second = hilInit(0, 0);
  FILE* f = tmpfile();
  ASSERT_EQ(IpaWriteFirstHil(unit_, f, "p.ipa"), 0);
  EXPECT_EQ(ipa_hil_off, 264u);
  ASSERT_EQ(IpaAppendHil(second, f, "p.ipa"), 0);
  EXPECT_EQ(ipa_hil_off, 264u + (uint32_t)first_size);
  ASSERT_EQ(IpaWriteTables(f, "p.ipa", ipa_cur_anchor), 0);
  std::vector<uint8_t> b = contents(f);
  fclose(f);
  hilRelease(second);
  hilComP = unit_;
  EXPECT_EQ(ipa_get32(b.data(), hdr::HIL_COUNT), 2u);
  // The second unit reads back from its offset.
  FILE* r = fmemopen(b.data(), b.size(), "rb");
  fseek(r, 264 + first_size, SEEK_SET);
  HILCOM* back = nullptr;
  EXPECT_EQ(hilGetStream(r, 0, &back), 0);
  fclose(r);
  if (back) hilRelease(back);
  hilComP = unit_;
}

TEST_F(IpaFile, AllocatorChunks) {
  IPA_TABLE_ANCHOR* esds = IpaTable(ipa_cur_anchor, ESD_TABLE);
  // 93 records of 44 bytes fill 4092 bytes; the 94th starts chunk 2.
  IpaRef last{};
  for (int i = 0; i < 94; ++i) last = IpaAllocRecord(esds, ESD_TABLE, ESD_SIZE);
  EXPECT_EQ(last, (IpaRef{2, 0}));
  EXPECT_EQ(IpaChunk(esds, 1)->used, 93u * 44);
  EXPECT_EQ(ipa_cur_anchor->esd_cnt, 94);
  // Variable records count the bytes asked for; one that does not fit the
  // current chunk starts a new one.
  IPA_TABLE_ANCHOR* d = IpaTable(ipa_cur_anchor, IPA_DESC_TABLE);
  EXPECT_EQ(IpaAllocRecord(d, IPA_DESC_TABLE, 4000), (IpaRef{1, 0}));
  EXPECT_EQ(IpaAllocRecord(d, IPA_DESC_TABLE, 20), (IpaRef{1, 4000}));
  EXPECT_EQ(IpaAllocRecord(d, IPA_DESC_TABLE, 100), (IpaRef{2, 0}));
  EXPECT_EQ(IpaChunk(d, 1)->used, 4020u);
  EXPECT_EQ(IpaChunk(d, 2)->used, 100u);
}

TEST_F(IpaFile, ReadThenRewriteIsByteForByte) {
  fill();
  ipa_cur_anchor->block_data_cnt = 3;
  std::vector<uint8_t> f = write_file();
  EXPECT_GT(IpaTable(ipa_cur_anchor, CG_NODE_TABLE)->chunk_count, 1);
  IPA_FILE_ANCHOR* a = ReadIpaBytes(f.data(), f.size(), "p.ipa", ipa_lifetime);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->cg_node_cnt, 120);
  EXPECT_EQ(a->block_data_cnt, 3);
  EXPECT_STREQ(a->srcname, "p");
  EXPECT_EQ(rewrite(f, a), f);
  // The loaded tables take new records after the read ones.
  IpaRef r = IpaAllocRecord(IpaTable(a, ESD_TABLE), ESD_TABLE, ESD_SIZE);
  EXPECT_EQ(r.chunk, IpaTable(a, ESD_TABLE)->chunk_count);
}

TEST_F(IpaFile, DamagedFilesAreRefused) {
  fill();
  std::vector<uint8_t> f = write_file();
  uint32_t table = ipa_get32(f.data(), hdr::TABLE_OFFSET);
  // Every cut of the table part is refused.
  for (size_t n = 0; n < f.size(); n += (n < table ? 97 : n < table + 1200 ? 1 : 37))
    EXPECT_FALSE(accepted(f, n)) << n;
  // Counts, offsets and sizes that do not agree with the file.
  struct Edit {
    uint32_t at;
    uint32_t value;
  } edits[] = {
      {hdr::TABLE_OFFSET, 0xFFFFFFF0u},
      {hdr::TABLE_OFFSET, 12},
      {table + hdr::SECTIONS + 8, 0},                      // a misplaced section
      {table + hdr::TOTAL, 5},                             // a wrong total
      {table + hdr::COUNTS, 7},                            // a wrong node count
      {table + IPA_TABLE_HEADER_SIZE, 0x7FFFFFFF},          // a huge chunk count
      {table + IPA_TABLE_HEADER_SIZE + 12, 5000},          // used bytes past a chunk
      {table + IPA_TABLE_HEADER_SIZE + 4, 8},              // a short directory
  };
  for (const Edit& e : edits) {
    std::vector<uint8_t> g = f;
    ipa_put32(g.data(), e.at, e.value);
    EXPECT_FALSE(accepted(g, g.size())) << e.at;
  }
  // Any single flipped bit of the table part is refused or gives tables
  // that dump without reading outside them.
  FILE* sink = fopen("/dev/null", "w");
  for (size_t at = table; at < f.size(); at += 29) {
    std::vector<uint8_t> g = f;
    g[at] ^= uint8_t(1u << (at % 8));
    accepted(g, g.size(), sink);
  }
  fclose(sink);
  // The refusal names the file.
  fflush(listing_);
  std::vector<uint8_t> l = contents(listing_);
  EXPECT_NE(std::string(l.begin(), l.end()).find("Non conforming IPA file p.ipa\n"), std::string::npos);
}

TEST_F(IpaFile, DumpOfEmptyTablesHasHeadingsOnly) {
  FILE* f = tmpfile();
  ipa_dump_to(f, ipa_cur_anchor, "t");
  std::vector<uint8_t> b = contents(f);
  fclose(f);
  std::string s(b.begin(), b.end());
  EXPECT_EQ(s.find("\n***  IPA IO structure dump from t\n"), 0u);
  const char* order[] = {"CG_NODE_TABLE", "PROC_ENTRY_TABLE", "CG_EDGE_TABLE", "ESD_TABLE",
                         "MOD_REF_TABLE", "ARG_TABLE",        "IPA_DESC_TABLE", "IPA_NAME_TABLE"};
  size_t at = 0;
  for (const char* t : order) {
    size_t p = s.find(std::string("********** ") + t, at);
    ASSERT_NE(p, std::string::npos) << t;
    at = p;
  }
  EXPECT_EQ(s.find("\nn(", 0), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 75), "\n" + std::string(74, '-'));
}

}  // namespace

namespace {
TEST_F(IpaFile, DumpOfEsdSizesAndValues) {
  IpaRef node = AddNamedProcRecord("sub");
  struct Row {
    uint8_t type;
    uint32_t size;
    uint32_t flags;
    uint32_t value;
    const char* shows;
  } rows[] = {
      {3, 4000000, 0, 0, " t.3   s.#HUGE# .(....,....)"},
      {3, 999999, 0, 0, " t.3   s.999999 .(....,....)"},
      {3, 4, ESD_SCALAR_INIT, (uint32_t)-7, " t.3   s.4      -7           .(....,....) ......"},
      {17, 4, ESD_SCALAR_INIT, 1, " t.17  s.4                 1 .(....,....) ......"},
  };
  for (const Row& r : rows) {
    uint8_t* e;
    IpaRef er = IpaNewSized(ESD_TABLE, ESD_SIZE, &e);
    ipa_putref(e, esd::PROC, node);
    e[esd::TYPE] = r.type;
    ipa_put32(e, esd::BYTES, r.size);
    ipa_put32(e, esd::FLAGS, r.flags);
    ipa_put32(e, esd::VALUE, r.value);
    IpaRef name = IpaNewName("v");
    ipa_putref(IpaRecord(IpaTable(ipa_cur_anchor, ESD_TABLE), er), esd::NAME, name);
  }
  FILE* f = tmpfile();
  ipa_dump_to(f, ipa_cur_anchor, "t");
  std::vector<uint8_t> b = contents(f);
  fclose(f);
  std::string s(b.begin(), b.end());
  for (const Row& r : rows) EXPECT_NE(s.find(std::string("           sub.v   D.0   ") + r.shows), std::string::npos) << r.shows;
}
}  // namespace


namespace {
// A procedure's HIL unit is read back from its node's offset; mode 2 reuses
// the unit read for a host for the host's internal procedures.
TEST_F(IpaFile, ReadProcHilFromTheNodesOffset) {
  hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "first", 0);
  HILCOM* second = hilInit(0, 0);
  hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "second", 0);
  char path[] = "/tmp/ipa_read_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w+b");
  ASSERT_EQ(IpaWriteFirstHil(unit_, f, path), 0);
  ASSERT_EQ(IpaAppendHil(second, f, path), 0);
  uint32_t off2 = ipa_hil_off;
  ASSERT_EQ(IpaWriteTables(f, path, ipa_cur_anchor), 0);
  fclose(f);
  hilRelease(second);
  uint8_t host[CG_NODE_SIZE] = {}, inner[CG_NODE_SIZE] = {};
  ipa_put32(host, cgn::FLAGS, CONTAINS_EMBEDDED);
  ipa_put32(host, cgn::HIL_OFF, off2);
  ipa_put32(inner, cgn::FLAGS, IS_EMBEDDED_ROUTINE);
  ipa_put32(inner, cgn::HIL_OFF, off2);
  ipa_read_cache_clear();
  HILCOM* a = nullptr;
  HILCOM* b = nullptr;
  HILCOM* c = nullptr;
  HILCOM* current = hilComP;
  ASSERT_EQ(ReadProcHil(host, 7, 7, path, 2, &a), 0);
  // The unit read is not made current: a caller that releases it keeps
  // its own current unit, never a released one.
  EXPECT_EQ(hilComP, current);
  hilComP = a;
  EXPECT_TRUE(hilFindVar("second"));
  hilComP = current;
  ASSERT_EQ(ReadProcHil(inner, 8, 7, path, 2, &b), 0);
  EXPECT_EQ(b, a);
  ASSERT_EQ(ReadProcHil(inner, 8, 7, path, 0, &c), 0);
  EXPECT_NE(c, a);
  ipa_read_cache_clear();
  unlink(path);
  hilRelease(a);
  hilRelease(c);
  hilComP = unit_;
}
}  // namespace
