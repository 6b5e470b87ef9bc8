// The command-line scanner: letters, their arguments, input names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/cmdline.h"
#include "options_util.h"

namespace {

struct Case {
  std::vector<const char*> args;  // after the command name
  const char* messages;
  const char* checks;  // fields of cmd_options, see check_fields
  const char* inputs;  // input_file_list
  const char* loader;  // loader_options
  int fortran;         // fortran_source_count
};

const Case cases[] = {
    {{"-cv", "prog.f90"}, "", "componly=1 verbose=1 componly@2", "prog.f90", "", 1},
    {{"-I", "dir", "-Idir", "-Idir/"}, "", "include_dirs='dir/' include_dirs@2", "", "", 0},
    {{"-I", "/usr/include"}, "", "include_dirs='/usr/include/'", "", "", 0},
    {{"-I"}, "2031", "include_dirs='' include_dirs@0", "", "", 0},
    {{"-I", "-c"}, "2031", "componly=1 include_dirs=''", "", "", 0},
    {{"-O", "3"}, "", "optimize=4 asti_opt=3 kelpa_opt=2 optimize@2", "3", "", 0},
    {{"-O3"}, "2044", "optimize=0 optimize@0", "", "", 0},
    {{"-O2"}, "", "optimize=2", "", "", 0},
    {{"-O9"}, "", "optimize=0", "", "", 0},
    {{"-O22"}, "2028", "optimize=0", "", "", 0},
    {{"-zq", "-c"}, "2026", "componly=1", "", "-zq", 0},
    {{"-cz", "-v"}, "2026", "componly=1 verbose=1", "", "-z", 0},
    {{"-pg"}, "", "profile_support=1 dbg=1", "", "", 0},
    {{"-Wl,/MAP,,/NOI"}, "", "l_opts='/MAP /NOI' l_opts@2 c_opts@2 ipa_opts@2", "", "", 0},
    {{"-Wil,x,y", "-Wc,z"}, "", "ipa_opts='x y' c_opts='z'", "", "", 0},
    {{"-Wx,y"}, "2028", "c_opts@0", "", "", 0},
    {{"-Wxy,z"}, "2028", "ipa_opts=''", "", "", 0},
    {{"-Wlxz"}, "2030", "", "", "", 0},
    {{"-W"}, "2031", "", "", "", 0},
    {{"-tcal"}, "", "prefix_progs=7 prefix_progs@2", "", "", 0},
    {{"-tIL"}, "", "prefix_progs=8", "", "", 0},
    {{"-tIx"}, "2030 2030", "prefix_progs=0 prefix_progs@2", "", "", 0},
    {{"-t"}, "2031", "prefix_progs@0", "", "", 0},
    {{"/c", "a.obj"}, "", "componly=0", "/c a.obj", "", 0},
    {{"prog.For", "prog.f90.bak", "x.F77", "y.fortran"}, "", "", "prog.For prog.f90.bak x.F77 y.fortran", "", 3},
    {{"-", "-c"}, "2025", "componly=1", "", "", 0},
    {{"", "-c"}, "", "componly=1", "", "", 0},
    {{"-NS100"}, "", "spill_size=100 spill_size@2", "", "", 0},
    {{"-Nx"}, "2028", "spill_size=512", "", "", 0},
    {{"-NS"}, "2031", "spill_size=512", "", "", 0},
    {{"-Ns1x"}, "2030", "spill_size=512", "", "", 0},
    {{"-Q"}, "", "Qinline=2 Qinline@0", "", "", 0},
    {{"-Q", "-Q!"}, "", "Qinline=0 Qinline@0", "", "", 0},
    {{"-Q!x"}, "2034", "Qinline=0", "", "", 0},
    {{"-Q+a:b,c d", "-Q-e"}, "", "yes_Qinlines='a b c d' no_Qinlines='e' Qinline=0 Qinline@2", "", "", 0},
    {{"-Qx"}, "2030", "", "", "", 0},
    {{"-y", "z"}, "", "float_rnd=1 float_rnd@2", "", "", 0},
    {{"-yM"}, "", "float_rnd=3", "", "", 0},
    {{"-yq"}, "2028", "float_rnd=0", "", "", 0},
    {{"-yzz"}, "2028", "float_rnd=0", "", "", 0},
    {{"-b", "foo", "-o", "out", "-bbar"}, "", "outfile='out' outfile@2", "", "-bfoo -o out -bbar", 0},
    {{"-o"}, "2031", "outfile=''", "", "", 0},
    {{"-P"}, "2032", "", "", "", 0},
    {{"-qxref", "-qattr"}, "", "xref=1 attr=1 xref@2", "", "", 0},
    {{"-qxref:attr"}, "", "xref=1 attr=1", "", "", 0},
    {{"-q"}, "2031", "", "", "", 0},
    {{"-w"}, "", "flag_listing=4 flag_terminal=4 flag_terminal@2", "", "", 0},
    {{"-c", "-Ipath", "-qxref", "-o", "x", "-1"}, "", "qvfp_opts='-c -Ipath -qxref -1' onetrip=1", "", "-o x", 0},
    {{"-Llib", "-L", "lib/", "-Mmods", "-lm", "-lm"}, "",
     "library_dirs='-Llib/' module_dirs='mods/' library_list='-lm -lm'", "", "", 0},
    {{"-B", "pre", "-Fcfg", "-k", "-U", "-u", "-C", "-D", "-g", "-#"}, "",
     "prefix='pre' config_file='cfg' format=2 mixed=1 undef=1 check=1 dlines=1 dbg=1 verbose=2", "", "", 0},
};

class CommandLine : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    free(input_file_list);
    input_file_list = nullptr;
    free(loader_options);
    loader_options = nullptr;
    fortran_source_count = 0;
  }
};

std::string text_of(const char* list) { return list ? list : ""; }

TEST_P(CommandLine, Scan) {
  const Case& c = GetParam();
  std::vector<char*> argv{const_cast<char*>("yf90")};
  for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
  std::string msgs = messages_of([&] { scan_command_line((int)argv.size(), argv.data()); });
  std::string what = c.args.empty() ? "" : c.args[0];
  EXPECT_EQ(msgs, c.messages) << what;
  EXPECT_EQ(check_fields(&cmd_options, c.checks), "") << what;
  EXPECT_EQ(text_of(input_file_list), c.inputs) << what;
  EXPECT_EQ(text_of(loader_options), c.loader) << what;
  EXPECT_EQ(fortran_source_count, c.fortran) << what;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) {
                           std::string all;
                           for (const char* a : i.param.args) all += a;
                           return case_name(i.index, all.c_str());
                         });

TEST(CommandLineTrace, HelpAndChecking) {
  std::vector<char*> argv{const_cast<char*>("yf90"), const_cast<char*>("-qfedebug(opts)"),
                          const_cast<char*>("-cN")};
  testing::internal::CaptureStdout();
  scan_command_line((int)argv.size(), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("CHECKING 'c'\n"), std::string::npos) << out;
  EXPECT_NE(out.find("CHECKING 'N'\nHelp info for -N\n"), std::string::npos) << out;
  EXPECT_STREQ(cmd_options.fe_debug_list.value, "OPTS");
}

TEST(CommandLineLetters, ValueLettersTakeNoText) {
  FreshRecord r;
  current_set_by = SET_BY_CMDLINE;
  EXPECT_EQ(lookup_letter_option("c", &r.rec), 1);
  EXPECT_EQ(r->componly.value, 1);
  EXPECT_EQ(lookup_letter_option("cx", &r.rec), 0);
  EXPECT_EQ(lookup_letter_option("z", &r.rec), 0);
  EXPECT_TRUE(is_fortran_extension("fOr"));
  EXPECT_FALSE(is_fortran_extension("f95"));
  EXPECT_FALSE(is_fortran_extension(""));
}

}  // namespace
