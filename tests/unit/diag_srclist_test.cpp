// The source section: source lines, marker lines and messages on the
// listing and on the error stream.
#include "diag_fixture.h"

namespace {

// The source section with the listing in memory: what it wrote to the
// listing and to the error stream.
class SourceSectionTest : public DiagTest {
 protected:
  // This and lst hold the result of the latest run; the next run overwrites them.
  std::string err;
  std::string lst;
  // The base set-up comes first because it resets the options. The stream is then already in place
  // when a test begins, so the listing is read from memory and not from a file.
  void SetUp() override {
    DiagTest::SetUp();
    capture_listing();
  }
  // captured_listing returns just what was added since its last call, so a test can run twice, as
  // for two units, and see each section separately.
  void run(int whole_file = 0) {
    err = source_section(whole_file);
    lst = captured_listing();
  }
};

// Expected at the start of the section on each run, even when no source line or message follows
// it.
constexpr char kTitle[] = "\n>>>>> SOURCE SECTION <<<<<\n\n";

TEST_F(SourceSectionTest, MarkersShareALineUntilTheyOverlap) {
  main_source("m.f90", "      call alpha(beta, gamma)\n");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  log_message(3014, at(0, 1, 5), at(0, 1, 9));
  log_message(3015, at(0, 1, 12), at(0, 1, 12));
  // Starts in column 12, which b already occupies, so its marker moves to a second line. The first
  // two do not overlap and share one: a marks 5 to 9 with dashes between its ends, and b marks 12.
  log_message(3133, at(0, 1, 12), at(0, 1, 14));
  run();
  const std::string body =
      "       1  |         call alpha(beta, gamma)\n"
      "              ....a---a..b\n"
      "              ...........c-c\n"
      "  a - KRC3-014:  (E)  A blank must be used to separate these tokens.\n"
      "  b - KRC3-015:  (E)  Invalid MBCS character found.\n"
      "  c - KRC3-133:  (S)  Syntax error: incomplete expression.\n";
  EXPECT_EQ(lst, kTitle + body);
  // With the default thresholds both destinations get the same lines; the section title goes to
  // the listing alone.
  EXPECT_EQ(err, body);
}

TEST_F(SourceSectionTest, MessageOverSeveralLinesWithSource) {
  main_source("m.f90", "a = b +\n  c +\n  d\nend\n");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  log_message(3133, at(0, 1, 5), at(0, 3, 3));
  run();
  const std::string after_line3 =
      "       3  |     d\n"
      "              <-X\n"
      "  X - KRC3-133:  (S)  Syntax error: incomplete expression. from line 1, column 5 to here.\n";
  // The terminal shows just the line the message is attached to, while the listing has the whole
  // source around it.
  EXPECT_EQ(err, after_line3);
  EXPECT_EQ(lst, std::string(kTitle) + "       1  |   a = b +\n       2  |     c +\n" + after_line3 +
                     "       4  |   end\n");
}

TEST_F(SourceSectionTest, MessageOverSeveralLinesWithoutSource) {
  main_source("m.f90", "a = b +\n  c +\n  d\n");
  file_options.generate_listing.value = 1;
  log_message(3133, at(0, 1, 5), at(0, 3, 3));
  run();
  // With source off and the message accepted by the terminal, the listing gets nothing but the
  // title.
  EXPECT_EQ(lst, kTitle);
  // The position given is the end, 3.3, and the "from line" wording is absent because no marker
  // points at the source.
  EXPECT_EQ(without_dir(err, dir.string()),
            "\"<DIR>/m.f90\", line 3.3    KRC3-133  (S)  Syntax error: incomplete expression.\n");
}

TEST_F(SourceSectionTest, ErrorOnlyInTheListingBelowFlagTerminal) {
  main_source("m.f90", "x = 1\n");
  file_options.generate_listing.value = 1;
  // E ranks below U, so the terminal stays empty and the message goes to the listing instead, with
  // both ends written as file.line.column: 0.1.1 to 0.1.5.
  file_options.flag_terminal.value = SEV_U;
  log_message(4036, at(0, 1, 1), at(0, 1, 5), "x");
  run();
  EXPECT_EQ(err, "");
  EXPECT_EQ(lst, std::string(kTitle) + " 0.1.1    -  0.1.5     KRC4-036  (E)  'x' must not be initialized.\n");
}

TEST_F(SourceSectionTest, FlagsSelectTheDestinations) {
  main_source("m.f90", "x = 1\ny = 2\n");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  // The two thresholds work independently, and the three messages below fall on either side of
  // them.
  file_options.flag_listing.value = SEV_W;
  file_options.flag_terminal.value = SEV_S;
  log_message(2003, at(0, 1, 1), at(0, 1, 1));        // I: nowhere
  log_message(2029, at(0, 1, 3), at(0, 1, 3), "w");   // W: listing only
  log_message(3133, at(0, 2, 5), at(0, 2, 5));        // S: both
  run();
  // Marker letters start again at a on each source line.
  EXPECT_EQ(lst, std::string(kTitle) +
                     "       1  |   x = 1\n"
                     "              ..a\n"
                     "  a - KRC2-029:  (W)  Invalid sub-option 'w'.\n"
                     "       2  |   y = 2\n"
                     "              ....a\n"
                     "  a - KRC3-133:  (S)  Syntax error: incomplete expression.\n");
  EXPECT_EQ(err,
            "       2  |   y = 2\n"
            "              ....a\n"
            "  a - KRC3-133:  (S)  Syntax error: incomplete expression.\n");
}

TEST_F(SourceSectionTest, UnitEndingInsideALineSplitsIt) {
  main_source("m.f90", "AAAAAAAAAAAAAAAAAAAABBBBBBBBBBBBBBBBBBBB\nCC\n");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  // Ends the unit on the last A, at column 20, so the first run must stop in the middle of the
  // line.
  control_message(CTL_END_UNIT, at(0, 1, 20), nullptr, 0);
  run();
  EXPECT_EQ(lst, std::string(kTitle) + "       1  |   AAAAAAAAAAAAAAAAAAAA\n");
  // The second run goes on from where the first stopped. It repeats line number 1 and puts blanks
  // in place of the part already printed, so that the Bs keep their columns.
  control_message(CTL_END_UNIT, at(0, 2, 2), nullptr, 0);
  run();
  EXPECT_EQ(lst, std::string(kTitle) +
                     "       1  |                       BBBBBBBBBBBBBBBBBBBB\n"
                     "       2  |   CC\n");
}

TEST_F(SourceSectionTest, PrintOffOnAndEject) {
  main_source("m.f90", "a\n!print off\nb\nc\n!print on\nd\n!eject\ne\n");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  control_message(CTL_SOURCE_OFF, at(0, 2, 1), nullptr, 0);
  // Falls on a hidden line. The message must still come out, in the form that gives its position,
  // since there is no source line to mark.
  log_message(3133, at(0, 3, 1), at(0, 3, 1));
  control_message(CTL_SOURCE_ON, at(0, 5, 1), nullptr, 0);
  control_message(CTL_EJECT, at(0, 7, 1), nullptr, 0);
  log_message(3015, at(0, 7, 2), at(0, 7, 2));
  run();
  EXPECT_EQ(lst, std::string(kTitle) +
                     "       1  |   a\n"
                     " 0.3.1    -  0.3.1     KRC3-133  (S)  Syntax error: incomplete expression.\n"
                     "       5  |   !print on\n"
                     "       6  |   d\n"
                     "       7  |   !eject\n"
                     "              .a\n"
                     "  a - KRC3-015:  (E)  Invalid MBCS character found.\n"
                     "\f"
                     "       8  |   e\n");
}

TEST_F(SourceSectionTest, IncludeFileLinesAndMessages) {
  std::string inc = write_file("inc.h", "integer i\ninteger j\n");
  main_source("m.f90", "program p\ninclude 'inc.h'\nend\n");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  // Belongs to the include line itself and must be printed before the first line of the included
  // file.
  log_message(3133, at(0, 2, 12), at(0, 2, 12));
  // The position is that of the include line in the parent file. It decides where the included
  // lines are inserted and is kept as the parent file and line checked at the end.
  control_message(CTL_OPEN_FILE, at(0, 2, 1), inc.c_str(), 1);
  log_message(3015, at(1, 2, 9), at(1, 2, 9));
  run();
  EXPECT_EQ(lst, std::string(kTitle) +
                     "       1  |   program p\n"
                     "       2  |   include 'inc.h'\n"
                     "              ...........a\n"
                     "  a - KRC3-133:  (S)  Syntax error: incomplete expression.\n"
                     "     1.1  |   integer i\n"
                     "     1.2  |   integer j\n"
                     "              ........a\n"
                     "  a - KRC3-015:  (E)  Invalid MBCS character found.\n"
                     "       3  |   end\n");
  EXPECT_EQ(msg_files[1].parent_file, 0);
  EXPECT_EQ(msg_files[1].parent_line, 2);
}

TEST_F(SourceSectionTest, ReportAloneListsOnlyItsLines) {
  main_source("m.f90", "x = 1\ny = 2\n");
  log_message(4036, at(0, 1, 1), at(0, 1, 1), "x");
  log_asti_message(3, at(0, 2, 1), at(0, 2, 1), "Loop interchanged.");
  EXPECT_EQ(file_options.report_listing.value, 1);
  run();
  EXPECT_EQ(lst, std::string(kTitle) +
                     "       2  |   y = 2\n"
                     "              a\n"
                     " 0.2.1    -  0.2.1     KRC9-003  (R)  Loop interchanged.  \n");
}

TEST_F(SourceSectionTest, WholeFileMessagesReachTheTerminalAlways) {
  main_source("m.f90", "x = 1\n");
  file_options.generate_listing.value = 1;
  // Set to U to show that messages without a line pass this threshold: the warning below still
  // reaches the terminal.
  file_options.flag_terminal.value = SEV_U;
  // The end position 9.9 has no effect, because the start is FILE_POS.
  log_message(1006, FILE_POS, at(0, 9, 9), "V");
  // Logged last but printed first: messages at NO_POS come before those at FILE_POS. Unlike a
  // command-line message it is kept for the source section, since a source file is already
  // registered.
  log_message(3025, NO_POS, NO_POS, "lexalloc");
  run();
  EXPECT_EQ(err,
            "  KRC3-025:  (U)  Storage allocation error.  lexalloc.\n"
            "  KRC1-006:  (W)  Command line CCF variable, V, is not found in the source.\n");
  // The two blank lines separate the message written ahead of the source from the one written
  // after it; no source lines stand between them because source is off.
  EXPECT_EQ(lst, std::string(kTitle) +
                     "  KRC3-025:  (U)  Storage allocation error.  lexalloc.\n"
                     "\n"
                     "\n"
                     "  KRC1-006:  (W)  Command line CCF variable, V, is not found in the source.\n");
}

TEST_F(SourceSectionTest, LineWithNulCharacters) {
  // The length is passed because the text contains a NUL, at which a plain C string would end:
  // five characters and a newline, then two and a newline, make 9.
  main_source("m.f90", std::string("ab\0cd\nef\n", 9));
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  control_message(CTL_NUL_LINE, at(0, 1, 1), nullptr, 0);
  run(1);
  EXPECT_EQ(lst, std::string(kTitle) + "       1  |   ab\n       2  |   ef\n");
}

}  // namespace
