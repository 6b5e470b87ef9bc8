// Option lines for one unit, the per-unit checks and the PROG option lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/cmdline.h"
#include "driver/optcheck.h"
#include "driver/optparse.h"
#include "driver/optstate.h"
#include "support/wordlist.h"
#include "options_util.h"

namespace {

// Reads a command line into cmd_options and starts a unit from it.
void start_unit(std::vector<const char*> args) {
  std::vector<char*> argv{const_cast<char*>("yf90")};
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  messages_of([&] { scan_command_line((int)argv.size(), argv.data()); });
  free_options(&file_options);
  copy_options(&file_options, &cmd_options);
}

std::string option_line(const char* text) {
  return messages_of([&] { process_options_line(text, 0, 1, 10); });
}

TEST(OptionLine, HoldsForItsUnitOnly) {
  start_unit({"-qxref", "-qnoobj"});
  EXPECT_EQ(option_line("OBJ XREF(FULL) SOURCE"), "2037");
  EXPECT_EQ(check_fields(&file_options, "object=0 object@2 xref=1 xref@4 xref_full=1 source=1 source@4"), "");
  EXPECT_EQ(check_fields(&cmd_options, "object=0 xref=1 xref@2 xref_full=0 source=0 source@0"), "");
  // the next unit starts again from the command line
  free_options(&file_options);
  copy_options(&file_options, &cmd_options);
  EXPECT_EQ(check_fields(&file_options, "xref@2 xref_full=0 source=0 source@0"), "");
}

TEST(OptionLine, RefusedOptionsChangeNothing) {
  start_unit({"-qlist"});
  EXPECT_EQ(option_line("NOLIST NOPRINT LINKINFO BUILD(DLL) MODDIR(m) OPT(3)"), "2037 2037 2037 2037 2037 2044");
  EXPECT_EQ(check_fields(&file_options, "list=1 list@2 noprint=0 build=0 moddir='' optimize=0"), "");
}

TEST(OptionLine, TextOptionsStayInTheUnit) {
  start_unit({"-qdirective=trig", "-Iinc"});
  EXPECT_EQ(option_line("DIRECTIVE('NEW') EXTERN(A)"), "");
  EXPECT_EQ(check_fields(&file_options, "directives='ZRQ* TRIG NEW' directives@4 externals='a'"), "");
  EXPECT_EQ(check_fields(&cmd_options, "directives='ZRQ* TRIG' directives@2 externals=''"), "");
}

TEST(OptionLine, MessagePositions) {
  option_message_context = {3, 7, 10};
  // the third word of "XREF ATTR SOURCE" is at positions 10 to 15
  SRC_POS p = option_message_range(10, 15);
  EXPECT_EQ(p.file, 3u);
  EXPECT_EQ(p.start, 7u * 256 + 20);
  EXPECT_EQ(p.end, 7u * 256 + 25);
  option_message_context = {3, 7, 250};
  p = option_message_range(3, 9);
  EXPECT_EQ(p.start, 7u * 256 + 253);
  EXPECT_EQ(p.end, 7u * 256 + 1);
  option_message_context = {0, 0, 0};
  p = option_message_range(10, 15);
  EXPECT_EQ(p.file, 0u);
  EXPECT_EQ(p.start, 0u);
  EXPECT_EQ(p.end, 0u);
}

struct CheckCase {
  const char* text;
  const char* checks;
};
const CheckCase check_cases[] = {
    {"INTSIZE(2) LOG4", "log4=0"},
    {"INTSIZE(8) LOG4", "log4=0"},
    {"INTSIZE(4) LOG4", "log4=1"},
    {"FREE DLINES", "dlines=0"},
    {"FIXED DLINES", "dlines=1"},
    {"AUTODBL(DBL) REALSIZE(8)", "realsize=4"},
    {"REALSIZE(8)", "realsize=8"},
    {"AUTODBL(DBL4) DPC", "dpc=0"},
    {"FLOAT(HSFLT,RNDSNGL,HSSNGL)", "float_rndsngl=0 float_hssngl=0 float_hsflt=1"},
    {"FLOAT(RNDSNGL,HSSNGL)", "float_rndsngl=0 float_hssngl=1"},
    {"NOPRINT XREF", "generate_listing=0"},
    {"XREF", "generate_listing=1"},
    {"FE(D)", "generate_listing=1"},
    {"CHECK", "generate_listing=0"},
    {"EXTERN(A) MIXED", "externals='a'"},
};

class CheckOptions : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckOptions, Adjusts) {
  FreshRecord r;
  apply_text(&r.rec, GetParam().text, SET_BY_CMDLINE);
  check_options(&r.rec);
  EXPECT_EQ(check_fields(&r.rec, GetParam().checks), "") << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, CheckOptions, testing::ValuesIn(check_cases),
                         [](const testing::TestParamInfo<CheckCase>& i) {
                           return case_name(i.index, i.param.text);
                         });

TEST(CheckOptions, KindsAndSearchLists) {
  FreshRecord r;
  apply_text(&r.rec, "INTSIZE(8) REALSIZE(8)", SET_BY_PROCESS);
  snprintf(file_options.source_path.value, sizeof file_options.source_path.value, "src/");
  store_str(&r->module_dirs.value, "m/");
  check_options(&r.rec);
  EXPECT_EQ(default_integer_kind, 8);
  EXPECT_EQ(default_logical_kind, 8);
  EXPECT_EQ(default_real_kind, 8);
  EXPECT_EQ(check_fields(&r.rec, "include_dirs='src/ ./' module_dirs='m/ ./'"), "");
  check_options(&r.rec);
  EXPECT_EQ(check_fields(&r.rec, "include_dirs='src/ ./ src/ ./' module_dirs='m/ ./ ./'"), "");
}

TEST(CheckOptions, ExternalsLowerUnlessMixed) {
  FreshRecord r;
  store_str(&r->externals.value, "Foo BAR");
  check_options(&r.rec);
  EXPECT_STREQ(r->externals.value, "foo bar");
  store_str(&r->externals.value, "Foo");
  r->mixed.value = 1;
  check_options(&r.rec);
  EXPECT_STREQ(r->externals.value, "Foo");
}

TEST(CheckOptions, LanguageLevelNotes) {
  struct {
    const char* text;
    std::vector<std::string> notes;
  } cases[] = {
      {"LANGLVL(90STD) MIXED RECUR",
       {"Using the MIXED option may cause the program to be non-standard.",
        "Using the RECUR option may cause the program to be non-standard."}},
      {"LANGLVL(90PURE) ONETRIP", {"Using the ONETRIP option may cause the program to be non-standard."}},
      {"LANGLVL(90EXT) ONETRIP MIXED RECUR", {}},
      {"LANGLVL(77STD) ONETRIP MIXED", {"Using the ONETRIP option may cause the program to be non-standard."}},
  };
  for (auto& c : cases) {
    FreshRecord r;
    apply_text(&r.rec, c.text, SET_BY_PROCESS);
    std::vector<std::string> got;
    for (const char* n : langlvl_notes(&r.rec)) got.push_back(n);
    EXPECT_EQ(got, c.notes) << c.text;
  }
}

TEST(CheckOptions, NotesGoToTheMessageLog) {
  FreshRecord r;
  apply_text(&r.rec, "LANGLVL(90STD) MIXED RECUR", SET_BY_CMDLINE);
  testing::internal::CaptureStderr();
  check_options(&r.rec);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("(I)  Using the MIXED option may cause the program to be non-standard.\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("(I)  Using the RECUR option may cause the program to be non-standard.\n"),
            std::string::npos)
      << err;
}

std::string prog_text(const char* name) {
  for (int i = 0; i < prog_option_count(); ++i)
    if (strcmp(prog_option_entry(i)->name, name) == 0) return prog_option_entry(i)->options;
  return "<none>";
}

// The PROG lists belong to the command line: each test is one of its own.
class ProgOptions : public testing::Test {
 protected:
  void SetUp() override { options_reset_run(); }
  void TearDown() override {
    free_options(&file_options);
    options_reset_run();
  }
};

TEST_F(ProgOptions, CollectsPerUnitTexts) {
  FreshRecord r;
  EXPECT_EQ(apply_text(&r.rec, "PROG(A,B(XREF),D(ATTR),E)", SET_BY_CMDLINE), "");
  EXPECT_EQ(prog_option_count(), 3);
  EXPECT_EQ(prog_text("A"), "XREF");
  EXPECT_EQ(prog_text("B"), "XREF");
  EXPECT_EQ(prog_text("D"), "ATTR");
  EXPECT_EQ(prog_text("E"), "<none>");
  apply_text(&r.rec, "PROG(A(XREF))", SET_BY_PROCESS);
  EXPECT_EQ(prog_text("A"), "XREF XREF");
  apply_text(&r.rec, "PROG(a(XREF(FULL),SOURCE)) PROG", SET_BY_CMDLINE);
  EXPECT_EQ(prog_option_count(), 3);
  EXPECT_EQ(prog_text("A"), "XREF XREF XREF(FULL) SOURCE");
  EXPECT_EQ(check_fields(&r.rec, "xref=0 attr=0 source=0"), "");
}

TEST_F(ProgOptions, AppliedToTheNamedUnit) {
  start_unit({"-qprog(main(source),b(xref(full),nolist))"});
  snprintf(file_options.unit_name.value, sizeof file_options.unit_name.value, "B");
  EXPECT_EQ(messages_of(apply_prog_options), "2037");
  EXPECT_EQ(check_fields(&file_options, "xref=1 xref_full=1 xref@4 source=0 generate_listing=1"), "");
  EXPECT_EQ(check_fields(&cmd_options, "xref=0"), "");
  free_options(&file_options);
  copy_options(&file_options, &cmd_options);
  snprintf(file_options.unit_name.value, sizeof file_options.unit_name.value, "other");
  EXPECT_EQ(messages_of(apply_prog_options), "");
  EXPECT_EQ(check_fields(&file_options, "xref=0 source=0 include_dirs='./'"), "");
}

}  // namespace
