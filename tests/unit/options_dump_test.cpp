// The options dump: item formats and the packing of items into lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "driver/cmdline.h"
#include "support/wordlist.h"
#include "options_util.h"

namespace {

// Checks the text that dump_options writes for a record by sending it to a temporary file and
// comparing whole lines, trailing blanks included. dump_lines returns the dump as strings without
// their line ends, and find_line turns the start of a line into an index, so that later checks can
// count from a known line. Each test dumps a FreshRecord of its own, in most cases after changing
// a few fields. The trailer test also sets two global lists, which live outside the record.
std::vector<std::string> dump_lines(const OPTION_RECORD* rec) {
  FILE* f = tmpfile();
  dump_options(f, rec);
  rewind(f);
  std::vector<std::string> lines;
  char buf[4096];
  while (fgets(buf, sizeof buf, f)) {
    std::string s = buf;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines.push_back(s);
  }
  fclose(f);
  return lines;
}

int find_line(const std::vector<std::string>& lines, const std::string& start) {
  // Just the start of a line is compared, so an item packed second in its line is not found by
  // name. A line shorter than start simply fails to match.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, start.size(), start) == 0) return (int)i;
  return -1;
}

TEST(OptionsDump, FreshRecordLines) {
  FreshRecord r;
  auto lines = dump_lines(&r.rec);
  ASSERT_GT(lines.size(), 20u);
  std::string item = "O.SourceFile        :''(0)";
  EXPECT_EQ(item.size(), 26u);
  // Each item takes 34 columns here: its 26 characters are padded with 4 blanks to 30, then a gap
  // of 4 follows. Two such items give 68.
  EXPECT_EQ(lines[0], item + std::string(4, ' ') + "    " + "O.source_path       :''(0)" +
                          std::string(4, ' ') + "    ");
  EXPECT_EQ(lines[0].size(), 68u);
  EXPECT_EQ(lines[1].compare(0, 26, "O.source_name       :''(0)"), 0);
  // an int item with a short label is 25 characters; two fill 68 columns
  int l = find_line(lines, "O.verbose");
  ASSERT_GE(l, 0);
  EXPECT_EQ(lines[l], "O.verbose           :0(0)         O.componly          :0(0)         ");
  // every value of a fresh record is followed by (0)
  for (const std::string& s : lines)
    if (s.compare(0, 2, "O.") == 0) {
      EXPECT_EQ(s.find("(2)"), std::string::npos) << s;
    }
}

TEST(OptionsDump, CacheLinesAndPlacement) {
  FreshRecord r;
  r->cache.value.lvl[0] = 2;
  r->cache.value.size[0] = 64;
  auto lines = dump_lines(&r.rec);
  int c = find_line(lines, "Cache: ");
  ASSERT_GE(c, 1);
  EXPECT_EQ(lines[c], "Cache: assoc:-1 cost:-1 lvl:2 line:-1 size:64 type:-1");
  for (int i = 1; i < 9; ++i)
    EXPECT_EQ(lines[c + i], "Cache: assoc:-1 cost:-1 lvl:-1 line:-1 size:-1 type:-1");
  // the line that holds strict is written after the cache lines
  EXPECT_EQ(lines[c + 9].compare(0, 6, "O.arch"), 0);
  EXPECT_NE(lines[c + 9].find("O.strict"), std::string::npos);
  EXPECT_EQ(lines[c + 10].compare(0, 11, "O.alias_std"), 0);
  // zerosize follows hpf; the hidden fields are absent
  int h = find_line(lines, "O.hpf");
  ASSERT_GE(h, 0);
  EXPECT_NE(lines[h].find("O.zerosize          :1(0)"), std::string::npos);
  for (const char* hidden : {"O.langlvl_severity", "O.float_rndsngl", "O.ipa_safe", "O.ipa_unsafe",
                             "O.ipa_supersafe", "O.report_listing", "O.ci_numbers"})
    for (const std::string& s : lines) EXPECT_EQ(s.find(hidden), std::string::npos) << hidden;
}

TEST(OptionsDump, LongItemsStandAlone) {
  FreshRecord r;
  store_str(&r->include_dirs.value, std::string(60, 'i').c_str());
  store_str(&r->library_list.value, std::string(40, 'l').c_str());
  r->library_list.set_by = SET_BY_CMDLINE;
  auto lines = dump_lines(&r.rec);
  int i = find_line(lines, "O.include_dirs");
  ASSERT_GE(i, 0);
  // 20 characters for the name, 2 for the colon and quote, 60 for the text and 4 for the closing
  // quote and code make 86, too wide to share a line. The gap of 4 still follows.
  EXPECT_EQ(lines[i], "O.include_dirs      :'" + std::string(60, 'i') + "'(0)    ");
  EXPECT_EQ(lines[i + 1], "O.library_list      :'" + std::string(40, 'l') + "'(2)    ");
  EXPECT_EQ(lines[i + 2].compare(0, 14, "O.library_dirs"), 0);
  // The line being packed is written out before the long item, which keeps the fields in order.
  EXPECT_NE(lines[i - 1].find("O.ipa_target"), std::string::npos);
}

TEST(OptionsDump, Trailer) {
  FreshRecord r;
  free(input_file_list);
  // append_str_list adds to the list it is given, so the pointer must be cleared after the free.
  // Names left by an earlier test would also show up in the dump.
  input_file_list = nullptr;
  free(loader_options);
  loader_options = nullptr;
  append_str_list(&input_file_list, "a.f");
  append_str_list(&input_file_list, "b.obj");
  auto lines = dump_lines(&r.rec);
  int f = find_line(lines, "Filenames");
  ASSERT_GE(f, 1);
  EXPECT_EQ(lines[f - 1].compare(0, 13, "O.stackprobes"), 0);
  std::vector<std::string> trailer(lines.begin() + f, lines.end());
  std::vector<std::string> want = {"Filenames  :'a.f b.obj'", "Loader Opts:''", "STD_Flags:"};
  // intsize is 4 in a fresh record but its flag is 0 here, so a flag is not the plain field value.
  for (const char* n : {"ci", "ctyplss", "ddim", "dlines", "intlog", "intsize", "log4", "mixed", "oldtab",
                        "onetrip", "persistent", "qcount", "recur", "save", "typlss", "undef"}) {
    char buf[64];
    snprintf(buf, sizeof buf, "   %-12s= 0 ", n);
    want.push_back(buf);
  }
  EXPECT_EQ(trailer, want);
}

}  // namespace
