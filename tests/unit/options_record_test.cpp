// The options record: its fields, defaults, copy and release.
#include <gtest/gtest.h>

#include <cstring>

#include "support/options.h"
#include "support/wordlist.h"
#include "options_util.h"

namespace {

// Pins down the options record: how many fields of each kind it has, their order, their defaults,
// and what copying and releasing do with its texts. The checks use both option_fields, the
// descriptor table indexed by OPTF_ numbers, and the record itself, so that the two stay in step.
// The order matters beyond these tests, since the dump tests rely on neighbours such as strict and
// cache. Most tests that need a record take a FreshRecord, which frees its texts at the end of the
// scope.
TEST(OptionRecord, FieldCountAndKinds) {
  EXPECT_EQ(OPTF_COUNT, 317);
  int kinds[6] = {};
  for (const OPTION_FIELD_DESC& d : option_fields) ++kinds[d.kind];
  EXPECT_EQ(kinds[OK_INT], 268);
  EXPECT_EQ(kinds[OK_REAL], 3);
  EXPECT_EQ(kinds[OK_TEXT255], 5);
  EXPECT_EQ(kinds[OK_TEXT], 39);
  // 268 + 3 + 5 + 39 + 2 = 317, so these kinds cover all fields.
  EXPECT_EQ(kinds[OK_TABLE] + kinds[OK_CACHE], 2);
}

TEST(OptionRecord, RecordOrder) {
  // fixed places at the start, at group boundaries and at the end
  EXPECT_EQ(OPTF_SourceFile, 0);
  EXPECT_EQ(OPTF_unit_name, 5);
  EXPECT_EQ(OPTF_verbose, 6);
  EXPECT_EQ(OPTF_cache, OPTF_strict + 1);
  EXPECT_EQ(OPTF_alias_std, OPTF_cache + 1);
  EXPECT_EQ(OPTF_ci_numbers, OPTF_spill_size + 1);
  EXPECT_EQ(OPTF_prefix, OPTF_ci_numbers + 1);
  EXPECT_EQ(OPTF_asti_opt, OPTF_ipa_unsafe + 1);
  EXPECT_EQ(OPTF_zerosize, OPTF_COUNT - 2);
  EXPECT_EQ(OPTF_report_listing, OPTF_COUNT - 1);
  EXPECT_STREQ(option_fields[OPTF_stackprobes].name, "stackprobes");
  // the record's own layout follows the same order
  for (int i = 1; i < OPTF_COUNT; ++i)
    EXPECT_LT(option_fields[i - 1].value_offset, option_fields[i].value_offset) << i;
}

TEST(OptionRecord, DumpPlacement) {
  const int hidden[] = {OPTF_langlvl_severity, OPTF_float_rndsngl, OPTF_ipa_supersafe, OPTF_ipa_safe,
                        OPTF_ipa_unsafe,       OPTF_ci_numbers,    OPTF_report_listing};
  int never = 0;
  for (const OPTION_FIELD_DESC& d : option_fields) never += d.dump == DUMP_NEVER;
  EXPECT_EQ(never, 7);
  for (int f : hidden) EXPECT_EQ(option_fields[f].dump, DUMP_NEVER) << option_fields[f].name;
  // dump may hold the number of another field instead of a DUMP_ code: zerosize is written right
  // after hpf, though it stands near the end of the record.
  EXPECT_EQ(option_fields[OPTF_zerosize].dump, OPTF_hpf);
}

TEST(OptionRecord, Defaults) {
  FreshRecord r;
  // Code 0 marks a default; the dump shows it as (0) after the value.
  for (int f = 0; f < OPTF_COUNT; ++f) EXPECT_EQ(*option_set_by(&r.rec, f), 0) << option_fields[f].name;
  EXPECT_STREQ(r->Z_code_command.value, "HW");
  EXPECT_STREQ(r->directives.value, "ZRQ*");
  EXPECT_EQ(r->asti_par_overhead.value, 0.0);
  EXPECT_EQ(r->asti_par_threshhold.value, 0.0);
  EXPECT_EQ(r->SourceFile.value[0], '\0');
  EXPECT_EQ(r->outfile.value, nullptr);
  for (int i = 0; i < CACHE_ENTRIES; ++i) {
    EXPECT_EQ(r->cache.value.assoc[i], -1);
    EXPECT_EQ(r->cache.value.type[i], -1);
  }
  for (int i = 0; i < 256; ++i) EXPECT_EQ(r->ci_numbers.value[i], 0);
  EXPECT_EQ(check_fields(&r.rec,
                         "langlvl=516 langlvl_severity=2 fe_quit=9 halt=5 intsize=4 realsize=4 "
                         "maxmem=2048 tune=6 arch=100 spill_size=512 asti_numcachelines=508 "
                         "trans_mustunrctrct=-1 fixed_width=72 object=1 zerosize=1 linkinfo=1 "
                         "fe_do_parsing=1 mavail_dcache=1016 assume_impconsize=4096"),
            "");
}

TEST(OptionRecord, CopyOwnsItsTexts) {
  FreshRecord src;
  append_str_list(&src->include_dirs.value, "inc/");
  OPTION_RECORD dst;
  memset(&dst, 0, sizeof dst);
  copy_options(&dst, &src.rec);
  EXPECT_STREQ(dst.include_dirs.value, "inc/");
  // Different pointers show that the copy has texts of its own. With a shared one,
  // free_options(&dst) would release a text that src still reads and later frees itself.
  EXPECT_NE(dst.include_dirs.value, src->include_dirs.value);
  EXPECT_NE(dst.directives.value, src->directives.value);
  append_str_list(&dst.include_dirs.value, "more/");
  EXPECT_STREQ(src->include_dirs.value, "inc/");
  EXPECT_STREQ(dst.include_dirs.value, "inc/ more/");
  // A text absent in the source stays null in the copy.
  EXPECT_EQ(dst.outfile.value, nullptr);
  free_options(&dst);
  EXPECT_EQ(dst.include_dirs.value, nullptr);
  EXPECT_EQ(dst.directives.value, nullptr);
  EXPECT_STREQ(src->directives.value, "ZRQ*");
}

TEST(OptionRecord, StoreSetsTheCurrentCode) {
  FreshRecord r;
  current_set_by = SET_BY_PROCESS;
  // The set-by code is not an argument: it comes from the global current_set_by, which has to be
  // set first.
  store_int_option(&r.rec, OPTF_halt, 2);
  EXPECT_EQ(r->halt.value, 2);
  EXPECT_EQ(r->halt.set_by, SET_BY_PROCESS);
  EXPECT_EQ(find_option_field("halt"), OPTF_halt);
  EXPECT_EQ(find_option_field("no_such_field"), OPTF_NONE);
}

}  // namespace
