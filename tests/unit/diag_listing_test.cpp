// The listing file and the source section, fed through their interfaces:
// a fake source, messages at positions, the writers in the driver's order.
#include "diag_fixture.h"
#include "sema/services.h"

namespace {

// Checks what the listing writers produce, by storing options and messages first, running the
// writers, and comparing the text from the listing file, from memory or from the captured error
// stream. Options, message counts and the listing stream are global state, so a test sets them up
// before the first writer call and the base fixture clears them afterwards. Some tests drive one
// section writer by itself; others go through compile_unit_listing, which depends on its order of
// calls.
const char* const kNone[10] = {};
const char kSource[] =
    "program fake\n"
    "  x = y +* 2\n"
    "end program fake\n";

// Reads in binary so that line ends are compared byte for byte. A file that cannot be opened gives
// an empty string, which shows up as a mismatch and not as an error of its own.
std::string expected_file(const char* name) {
  std::ifstream in(std::filesystem::path(YF90_UNIT_DIR) / "diag_data" / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ListingTest : public DiagTest {
 protected:
  // The two messages of the fake source, its file-level note and the end
  // of the unit after the last line.
  void log_fake_unit() {
    // Logged before the message at column 3 on purpose of order: the expected outputs have column
    // 3 first, so they depend on the writers sorting by position.
    log_message(3133, at(0, 2, 9), at(0, 2, 10));
    log_message(4036, at(0, 2, 3), at(0, 2, 3), "x");
    // Goes in through log_msg_record because the text is passed ready-made, with no inserts.
    // FILE_POS ties it to no line, and the expected outputs show it after the messages that have
    // one.
    log_msg_record(666, FILE_POS, FILE_POS, MSG_KIND_MESSAGE, 'I',
                   "Using the MIXED option may cause the program to be non-standard.", kNone);
    control_message(CTL_END_UNIT, at(0, 3, 16), nullptr, 0);
  }

  // One unit's listing steps and the end of the file, as the driver runs them.
  std::string compile_unit_listing() {
    // Capturing starts before open_listing so that the returned text also holds anything the
    // opening step reports.
    testing::internal::CaptureStderr();
    open_listing();
    write_unit_title();
    write_options_section();
    write_source_section(0);
    write_object_title();
    write_file_table();
    write_module_table(num_modules_loaded(), module_info);
    write_statistics();
    write_unit_epilogue();
    // Moves the unit's counts into the file's totals and zeroes them. It has to stand between the
    // two epilogues: earlier, the unit epilogue would find zeros; later, the compilation epilogue
    // would miss this unit.
    end_unit_messages();
    write_compilation_epilogue();
    // Closing completes the file on disk, which callers read back right after this returns.
    // TearDown calls close_listing again, so a second close has to be harmless.
    close_listing();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(ListingTest, WholeListingOfOneUnit) {
  main_source("fake.f90", kSource);
  snprintf(file_options.unit_name.value, 256, "FAKE");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  file_options.list.value = 1;
  store_str(&file_options.directives.value, "ZRQ*");
  log_fake_unit();
  msg_file_mark(0, 3);
  compile_unit_listing();
  // The scratch directory gets a new name on each run, so it is replaced by a fixed mark before
  // the comparison. The time stamps need no such step because SetUp pins them.
  EXPECT_EQ(without_dir(read_file("fake.lst"), dir.string()), expected_file("fake_listing.expected"));
}

TEST_F(ListingTest, TerminalWithSource) {
  main_source("fake.f90", kSource);
  // Asks for source without asking for a listing, so the numbered source line and its markers
  // appear on the error stream and no file is created.
  file_options.source.value = 1;
  log_fake_unit();
  std::string err = source_section();
  EXPECT_EQ(err,
            "       2  |     x = y +* 2\n"
            "              ..a.....bb\n"
            "  a - KRC4-036:  (E)  'x' must not be initialized.\n"
            "  b - KRC3-133:  (S)  Syntax error: incomplete expression.\n"
            "  KRC0-666:  (I)  Using the MIXED option may cause the program to be non-standard.\n");
  EXPECT_FALSE(exists("fake.lst"));
}

TEST_F(ListingTest, TerminalWithoutSource) {
  main_source("fake.f90", kSource);
  log_fake_unit();
  std::string err = without_dir(source_section(), dir.string());
  // Without source lines each message carries its own path and start position, so the one covering
  // 2.9 to 2.10 shows 2.9. The file-level note has no position and keeps the same form as with
  // source.
  EXPECT_EQ(err,
            "\"<DIR>/fake.f90\", line 2.3    KRC4-036  (E)  'x' must not be initialized.\n"
            "\"<DIR>/fake.f90\", line 2.9    KRC3-133  (S)  Syntax error: incomplete expression.\n"
            "  KRC0-666:  (I)  Using the MIXED option may cause the program to be non-standard.\n");
}

TEST_F(ListingTest, NoListingWithoutListingOptions) {
  main_source("m.f90", "x = 1\n");
  // A severe message alone does not bring a listing into being; the options decide that.
  log_message(3133, at(0, 1, 1), at(0, 1, 1));
  compile_unit_listing();
  EXPECT_FALSE(exists("m.lst"));
}

TEST_F(ListingTest, OptionsSectionShowsWhatWasSet) {
  OPTION_RECORD& o = file_options;
  o.generate_listing.value = 1;
  o.check.set_by = SET_BY_CMDLINE;  // NOCHECK given: shown although it is the default
  o.format.value = 2;
  o.langlvl.value = 258;
  o.langlvl_severity.value = SEV_S;
  o.autodbl.value = 9;
  o.execprof.value = 2;
  o.arch.value = 7;
  o.flag_listing.value = SEV_W;
  o.flag_terminal.value = SEV_E;
  o.halt.value = SEV_E;
  // Both fields are set to get XREF(FULL), while ATTR below has just its plain field set and
  // prints as ATTR( ).
  o.xref.value = o.xref_full.value = 1;
  o.attr.value = 1;
  o.ci.value = 1;
  // The array is indexed by the number itself, so setting elements 3 and 255 prints as "3   255".
  o.ci_numbers.value[3] = o.ci_numbers.value[255] = 1;
  o.flttrap_ov.value = o.flttrap_zero.value = 1;
  o.float_rnd.value = 3;
  o.float_fold.value = 0;
  o.float_fold.set_by = SET_BY_PROCESS;
  o.asti_opt.value = o.optimize.value = 2;
  capture_listing();
  write_options_section();
  // Each group pads its items to a fixed width after a 10-column indent: 15 for on/off, 22 for
  // integer and 17 for character options. Four character items give 10 + 4 * 17 = 78, which
  // exactly fills the line, while a fifth on/off item would reach 85 and so wraps.
  EXPECT_EQ(captured_listing(),
            "\n>>>>> OPTIONS SECTION <<<<<\n"
            "\n***    Options In Effect    ***\n"
            "\n"
            "          ==  On / Off Options  ==\n"
            "          NOCHECK        ESCAPE         FREE(F90)      OBJECT         \n"
            "          ZEROSIZE       \n"
            "\n"
            "          ==  Options Of Integer Type  ==\n"
            "          INTSIZE(4)            REALSIZE(4)           MAXMEM(2048)          \n"
            "          SPILLSIZE(512)        \n"
            "\n"
            "          ==  Options of Character Type  ==\n"
            "          XFLAG(NOOLDTAB)  NAMELIST(NEW)    LANGLVL(77STD,S) AUTODBL(?]       \n"
            "          EXECPROF(USE)    NOPOSITION( )    NOCOMMONOPT      TUNE(DEFAULT)    \n"
            "          FLAG(W,E)        HALT(E)          XREF(FULL)       ATTR( )          \n"
            "          ALIAS(STD)       ALIAS(NOINTPTR)  \n"
            "\n"
            "          ==  Aggregate Options  ==\n"
            "          CI:       3   255 \n"
            "          FLTTRAP:  OVERFLOW     ZERODIVIDE   \n"
            "          FLOAT:    RNDMINUS     MAF          NOFOLD       \n"
            "          Optimize: OPTIMIZE(2)  \n"
            "          Directive: ZRQ*\n"
            "          QVF77:    BLANKPAD       LEADZERO       \n");
}

TEST_F(ListingTest, ListoptShowsEveryOnOffOptionWithinTheLineWidth) {
  file_options.generate_listing.value = 1;
  // With listopt on, on/off options appear even when nobody set them, which makes this the fullest
  // section and a good test of the line width.
  file_options.listopt.value = 1;
  capture_listing();
  write_options_section();
  std::string text = captured_listing();
  for (const char* item : {"NOCHECK", "NOCTYPLSS", "NODBG", "LISTOPT", "NOUNDEF", "ZEROSIZE", "NORNDSNGL",
                           "NOHSSNGL", "NOOLDBOZ", "NOINTARG"})
    EXPECT_NE(text.find(item), std::string::npos) << item;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
}

TEST_F(ListingTest, OptionsLineKeepsLongItemsWhole) {
  file_options.generate_listing.value = 1;
  capture_listing();
  // Flushing with nothing added must write no line, since exactly three lines are expected below.
  options_line_flush();
  // At 75 characters the item cannot fit in 78 columns behind the indent. It must then get a line
  // of its own and run over the limit, neither cut nor split.
  const std::string long_item(75, 'L');
  options_line_add("SHORT");
  options_line_add(long_item.c_str());
  options_line_add(long_item.c_str());
  options_line_flush();
  std::istringstream lines(captured_listing());
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].find_first_not_of(' '), got[0].find("SHORT"));
  for (int i : {1, 2}) {
    EXPECT_GT(got[i].size(), 78u);
    EXPECT_EQ(got[i].substr(got[i].find_first_not_of(' ')), long_item);
  }
}

TEST_F(ListingTest, ReportAloneGivesHeaderSourceAndCompilationEpilogue) {
  main_source("r.f90", "x = 1\ny = 2\n");
  log_message(4036, at(0, 1, 1), at(0, 1, 1), "x");
  // Logging a report also switches on report_listing, which is what makes a listing appear here
  // although the test sets no listing option.
  log_asti_message(3, at(0, 2, 1), at(0, 2, 1), "Loop unrolled.");
  control_message(CTL_END_UNIT, at(0, 2, 5), nullptr, 0);
  std::string err = compile_unit_listing();
  std::string text = read_file("r.lst");
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "ZRQ Quarling FORTRAN 90 Compiler  Version 00.00.00 --- r.f90 03/05/24 14:07:09");
  EXPECT_EQ(text.find("PROGRAM UNIT"), std::string::npos);
  EXPECT_EQ(text.find("OPTIONS SECTION"), std::string::npos);
  EXPECT_EQ(text.find("FILE TABLE"), std::string::npos);
  EXPECT_EQ(text.find("UNIT EPILOGUE"), std::string::npos);
  EXPECT_NE(text.find(">>>>> SOURCE SECTION <<<<<\n\n       2  |   y = 2\n"), std::string::npos);
  EXPECT_EQ(text.find("       1  |"), std::string::npos);
  // The compilation epilogue counts the report; the E message too.
  EXPECT_NE(text.find(">>>>> COMPILATION EPILOGUE SECTION <<<<<"), std::string::npos);
  // The total of 2 is the E message plus the report. The report has no column, so the remaining
  // figures add up to 1.
  EXPECT_NE(text.find("    2           0         0      1       0        0           0\n"), std::string::npos);
  EXPECT_NE(err.find("KRC4-036"), std::string::npos);
}

TEST_F(ListingTest, UnitEpilogueLeavesReportsOut) {
  file_options.generate_listing.value = 1;
  // Counts are stored directly, without logging. The total comes out as 1, the warning, where the
  // compilation epilogue would have included the two reports.
  unit_msg_counts[SEV_R] = 2;
  unit_msg_counts[SEV_W] = 1;
  capture_listing();
  write_unit_epilogue();
  EXPECT_NE(captured_listing().find("    1           0         0      0       0        1           0\n\n\n"),
            std::string::npos);
}

TEST_F(ListingTest, StdoutKeywordSendsTheListingToStandardOutput) {
  main_source("s.f90", "x = 1\n");
  store_str(&cmd_options.fe_debug_list.value, "STDOUT");
  file_options.generate_listing.value = 1;
  testing::internal::CaptureStdout();
  open_listing();
  write_unit_title();
  // Pushes out the buffered text while standard output is still captured; the capture ends further
  // down.
  fflush(stdout);
  close_listing();
  std::string out = testing::internal::GetCapturedStdout();
  free(cmd_options.fe_debug_list.value);
  // Cleared because TearDown hands cmd_options to free_options, which must not meet a pointer that
  // has already been freed.
  cmd_options.fe_debug_list.value = nullptr;
  // The title up to and including "--- " is 55 characters long; the source name and time after it
  // are not compared.
  EXPECT_EQ(out.substr(0, 55), "ZRQ Quarling FORTRAN 90 Compiler  Version 00.00.00 --- ");
  EXPECT_NE(out.find(">>>>> PROGRAM UNIT:  <<<<<"), std::string::npos);
  EXPECT_FALSE(exists("s.lst"));
}

TEST_F(ListingTest, ListingThatCannotBeCreatedFailsTheFile) {
  file_options.generate_listing.value = 1;
  snprintf(listing_name, sizeof listing_name, "%s/no/such/dir/x.lst", dir.c_str());
  testing::internal::CaptureStderr();
  open_listing();
  // The second call must stay silent: the expected text holds the error once.
  open_listing();  // tried once for the file
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Unable to open compiler listing file '" + std::string(listing_name) +
                     "': No such file or directory\n");
  EXPECT_EQ(listing_stream(), nullptr);
  EXPECT_FALSE(listing_written());
  // Drops the remembered failure. Otherwise the next open_listing would give up quietly, like the
  // second call above, and never reach the exit being tested.
  listing_forget_failure();
  listing_name[0] = '\0';
  // An empty listing name ends the process with status 255. The death test runs the call in a
  // child process, so the test program itself goes on.
  EXPECT_EXIT(open_listing(), testing::ExitedWithCode(255), "terminating compiler: Error opening .lst file");
}

}  // namespace
