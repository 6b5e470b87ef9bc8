// The options area of a unit's com area and the two parameter records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/msglog.h"
#include "hil/hilcom.h"
#include "hil/hilrec.h"
#include "hilgen/hilgen.h"
#include "support/options.h"
#include "support/qrlstor.h"

namespace {

// A unit whose options area the test fills; released at the end.
struct OptsArea : ::testing::Test {
  HILCOM* saved = nullptr;
  HILCOM* unit = nullptr;
  OPTION_RECORD* o = nullptr;
  void SetUp() override {
    saved = hilComP;
    unit = hilInit(0, 0);
    hilComP = unit;
    // The zeroed record stands for options that are 0, null or not set by the user, so a test
    // fills in only the ones it is about.
    o = static_cast<OPTION_RECORD*>(calloc(1, sizeof(OPTION_RECORD)));
  }
  void TearDown() override {
    free(o);
    hilRelease(unit);
    hilComP = saved;
  }
  // Offsets count in bytes from the start of the unit, not from the start of its options area.
  const uint8_t* at(int offset) const { return reinterpret_cast<const uint8_t*>(unit) + offset; }
  int32_t word(int offset) const {
    int32_t w;
    // Copying the bytes avoids reading an int32_t through a pointer of the wrong type.
    memcpy(&w, at(offset), 4);
    return w;
  }
};

TEST_F(OptsArea, AllZeroOptionsLeaveOnlyTheFixedValues) {
  // The pattern makes a byte visible that set_hilcom_opts fails to write: it would still be 0xAB
  // instead of 0.
  memset(unit->UnitOptions, 0xAB, sizeof unit->UnitOptions);
  memset(unit->UnitParams, 0xAB, sizeof unit->UnitParams);
  set_hilcom_opts(unit, o);
  // The expected image of the 568 bytes at offsets 1336 to 1903. An entry's place is its offset
  // minus 1336, so the word at 1364 goes to place 28.
  uint8_t expect[568] = {};
  auto put_word = [&](int off, int32_t v) { memcpy(expect + off - 1336, &v, 4); };
  auto put_real = [&](int off, double v) { memcpy(expect + off - 1336, &v, 8); };
  expect[1338 - 1336] = 0x20;
  put_word(1364, 4);
  put_real(1368, 100.0);
  put_real(1376, 1.1);
  put_real(1384, 100.0);
  // Nine cache levels of 24 bytes, from 1408 to the last at 1600. The first word is the kind, and
  // a type of 0 in the options is stored as 3.
  for (int i = 0; i < 9; ++i) put_word(1408 + 24 * i, 3);
  put_word(1660, 1);
  // Some options are stored negated, so zero options leave bits set here. One is trans_skew: the
  // bit 0x04 is part of 0xFC and goes out when the option is 1.
  expect[1672 - 1336] = 0xFC;
  expect[1673 - 1336] = 0x01;
  for (int i = 0; i < 568; ++i) EXPECT_EQ(at(1336)[i], expect[i]) << "offset " << 1336 + i;
}

TEST_F(OptsArea, RowsOfEachKind) {
  o->arch.value = 5;
  o->autodbl.value = 2;      // non-zero test, not the low bit
  o->optimize.value = 7;     // two low bits
  o->trans_skew.value = 1;   // negation
  o->alias_std.value = 1;    // word 0
  o->asti_opt.value = 3;
  o->cache.value.type[2] = 1;
  o->cache.value.lvl[2] = 2;
  o->cache.value.size[2] = 512;
  o->cache.value.line[2] = 128;
  o->cache.value.assoc[2] = 4;
  o->cache.value.cost[2] = 9;
  o->dbg.value = 1;
  o->stackprobes.value = 77;
  set_hilcom_opts(unit, o);
  // The bit depends on who set the option and not on its value: arch is 5 here, but set_by is
  // still 0.
  EXPECT_EQ(*at(1860) & 0x04, 0);  // arch by default
  // The arch value is stored in two places, which must agree.
  EXPECT_EQ(word(1400), 5);
  EXPECT_EQ(word(1864), 5);
  EXPECT_EQ(*at(1656) & 0x02, 0x02);
  // Only the two low bits of optimize are kept: 7 & 3 = 3.
  EXPECT_EQ(*at(1868), 0x03 | 0x10);
  EXPECT_EQ(*at(1672) & 0x04, 0);
  EXPECT_EQ(word(1660), 0);
  EXPECT_EQ(word(1696), 3);
  // Level 2 starts at 1408 + 48 = 1456. Its six words are kind, level, size, line, associativity
  // and miss cost, in this order.
  const int c = 1408 + 24 * 2;
  EXPECT_EQ(word(c), 1);
  EXPECT_EQ(word(c + 4), 2);
  EXPECT_EQ(word(c + 8), 512);
  EXPECT_EQ(word(c + 12), 128);
  EXPECT_EQ(word(c + 16), 4);
  EXPECT_EQ(word(c + 20), 9);
  EXPECT_EQ(word(1900), 77);
}

TEST_F(OptsArea, ExplicitArchAndTuneSetTheirBitsEvenAtTheDefault) {
  // The value stays 0; only the note of who set it changes. That alone gives 0x04 for arch, and
  // tune adds 0x08 in the second call, which makes 0x0C.
  o->arch.set_by = SET_BY_CMDLINE;
  set_hilcom_opts(unit, o);
  EXPECT_EQ(*at(1860), 0x04);
  o->tune.set_by = SET_BY_PROCESS;
  set_hilcom_opts(unit, o);
  EXPECT_EQ(*at(1860), 0x0C);
}

TEST_F(OptsArea, ProfileListsBecomeNameEntries) {
  o->profile_list.value = strdup("a b");
  set_hilcom_opts(unit, o);
  ASSERT_NE(word(1840), 0);
  // The word holds the index of a name entry with the whole list as one string; it is not split at
  // the blank. A list that was not given leaves 0, as the next word shows.
  EXPECT_STREQ(hilName(static_cast<uint32_t>(word(1840))), "a b");
  EXPECT_EQ(word(1844), 0);
  free(o->profile_list.value);
}

TEST_F(OptsArea, OptsTracePrintsTheCacheLevels) {
  o->fe_debug_list.value = strdup("OPTS")  /* the list holds the keywords in capitals */;
  o->cache.value.cost[8] = 6;
  testing::internal::CaptureStdout();
  set_hilcom_opts(unit, o);
  std::string out = testing::internal::GetCapturedStdout();
  free(o->fe_debug_list.value);
  // rfind with position 0 matches only at the start, so nothing may be printed before the heading.
  EXPECT_EQ(out.rfind("in set_hilcom_opts:\n--> CacheInfo[ 0 ].level = 0\n--> CacheInfo[ 0 ].kind = 3\n", 0), 0u)
      << out;
  EXPECT_NE(out.find("--> CacheInfo[ 8 ].misscost 6\n"), std::string::npos) << out;
}

// The optimization level of a unit set up after an error is 0.
TEST_F(OptsArea, UnitAfterAnErrorIsNotOptimized) {
  int32_t level = file_options.asti_opt.value;
  uint8_t severity = file_severity;
  // init_hilcom works on process-wide state, so the trace switches and qrl_pvsafe are saved with
  // the option and the severity and restored at the end for the tests that follow.
  int32_t pv = ck_trace_pv, mem = ck_trace_mem, storage = ck_trace_storage, pvsafe = qrl_pvsafe;
  file_options.asti_opt.value = 3;
  for (uint8_t sev : {(uint8_t)SEV_W, (uint8_t)SEV_E, (uint8_t)SEV_S}) {
    file_severity = sev;
    init_hilcom(unit);
    int32_t w;
    memcpy(&w, reinterpret_cast<uint8_t*>(unit) + 1696, 4);
    // The limit lies at SEV_E: a warning keeps level 3, while an error or a severe error gives 0.
    EXPECT_EQ(w, sev >= SEV_E ? 0 : 3) << int(sev);
    EXPECT_EQ(unit->SourceLang, (uint32_t)SOURCE_LANG_FORTRAN);
  }
  file_options.asti_opt.value = level;
  file_severity = severity;
  ck_trace_pv = pv, ck_trace_mem = mem, ck_trace_storage = storage, qrl_pvsafe = pvsafe;
}

struct ParamRecords : ::testing::Test {
  OPTION_RECORD* o = nullptr;
  std::string saved_ipadir;
  // Tells an unset IPADIR from an empty one, so that TearDown restores exactly what was there.
  bool had_ipadir = false;
  void SetUp() override {
    o = static_cast<OPTION_RECORD*>(calloc(1, sizeof(OPTION_RECORD)));
    snprintf(o->source_name.value, sizeof o->source_name.value, "%s", "prog");
    if (const char* d = getenv("IPADIR")) saved_ipadir = d, had_ipadir = true;
  }
  void TearDown() override {
    free(o);
    if (had_ipadir) setenv("IPADIR", saved_ipadir.c_str(), 1);
    else unsetenv("IPADIR");
  }
};

TEST_F(ParamRecords, IpaFileNameHasOneSlashAfterTheDirectory) {
  struct Row {
    const char* dir;
    // An unset and an empty directory both give the bare file name, without a slash that would
    // point to the root. Otherwise a slash is added only when the directory does not already end
    // in one.
    const char* expect;
  } rows[] = {{nullptr, "prog.ipa"}, {"", "prog.ipa"}, {"/tmp/d", "/tmp/d/prog.ipa"}, {"/tmp/d/", "/tmp/d/prog.ipa"}};
  for (const Row& r : rows) {
    if (r.dir) setenv("IPADIR", r.dir, 1);
    else unsetenv("IPADIR");
    ASTI_PARAMS p;
    set_asti_opts(&p, o);
    EXPECT_STREQ(p.ipa_file_name, r.expect) << (r.dir ? r.dir : "(unset)");
    EXPECT_STREQ(p.source_name, "prog");
    free_asti_opts(&p);
  }
}

TEST_F(ParamRecords, WordListsBecomeNullTerminatedArrays) {
  o->il.value = 2;
  o->ipa_inline.value = 1;
  o->ipa_yes_inline.value = strdup("f g");
  o->ipa_yes_inlineinc.value = strdup("h");
  ASTI_PARAMS p;
  set_asti_opts(&p, o);
  EXPECT_EQ(p.il, 2);
  EXPECT_EQ(p.ipa_inline, 1);
  // The count leaves out the closing null: "f g" gives 2, with the null pointer at index 2.
  EXPECT_EQ(p.yes_inline_count, 2);
  ASSERT_NE(p.yes_inline, nullptr);
  EXPECT_STREQ(p.yes_inline[0], "f");
  EXPECT_STREQ(p.yes_inline[1], "g");
  EXPECT_EQ(p.yes_inline[2], nullptr);
  EXPECT_EQ(p.no_inline_count, 0);
  // A list that was not given still yields an array, holding just the closing null, so a reader
  // can loop over it without testing the pointer first.
  ASSERT_NE(p.no_inline, nullptr);
  EXPECT_EQ(p.no_inline[0], nullptr);
  EXPECT_STREQ(p.yes_inlineinc[0], "h");
  free_asti_opts(&p);
  // free_asti_opts releases the parameter record's own storage; the option strings belong to the
  // test, and TearDown frees only the record around them.
  free(o->ipa_yes_inline.value);
  free(o->ipa_yes_inlineinc.value);
}

TEST_F(ParamRecords, LinkRecord) {
  o->asti_opt.value = 3;
  o->ipa_level.value = 2;
  o->fe_quit.value = 6;
  o->astidump_iparepsrc.value = 1;
  o->missing.value = 4;
  o->ipa_safe.value = strdup("a b c");
  IPA_LINK_PARAMS p;
  set_ipa_link_opts(&p, o);
  EXPECT_EQ(p.asti_opt, 3);
  EXPECT_EQ(p.ipa_level, 2);
  // quit_after_ipa is a yes or no made from fe_quit: 6 gives 1, and 5, tried further down, gives
  // 0.
  EXPECT_EQ(p.quit_after_ipa, 1);
  EXPECT_EQ(p.astidump_iparepsrc, 1);
  EXPECT_EQ(p.missing, 4);
  EXPECT_EQ(p.supersafe_count, 0);
  EXPECT_EQ(p.safe_count, 3);
  EXPECT_STREQ(p.safe[2], "c");
  EXPECT_EQ(p.safe[3], nullptr);
  // The record is filled a second time below, so its arrays have to be released first.
  free_ipa_link_opts(&p);
  o->fe_quit.value = 5;
  set_ipa_link_opts(&p, o);
  EXPECT_EQ(p.quit_after_ipa, 0);
  free_ipa_link_opts(&p);
  free(o->ipa_safe.value);
}

}  // namespace
