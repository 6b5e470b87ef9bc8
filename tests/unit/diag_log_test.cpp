// The message log: severities, counts, stored positions, control records,
// command-line messages and the fatal stop.
#include <unistd.h>

#include "diag_fixture.h"
#include "support/tempfiles.h"

namespace {

// Feeds messages and control records into the log and checks what is kept of them: the stored
// fields, the counters, the severities and the text echoed or traced at once. Messages count
// towards the unit first, and end_unit_messages carries the counts over to the file, where the
// highest severity wins. Most tests register a main source first, because a message logged before
// that is treated as a command-line message or has no file to belong to. The last tests cover
// flushing and the fatal stop, which exits the process.
const char* const kNone[10] = {};

class LogTest : public DiagTest {};

// Index 0 is the first record logged after main_source, whose own opening record is not stored.
// Indexes follow logging order until msg_sort rearranges the list.
const LOGGED_MSG& stored(int file, int index) { return msg_files[file].msgs[index]; }

TEST_F(LogTest, CommandLineMessageIsEchoedOnceAndNotStored) {
  testing::internal::CaptureStderr();
  // No source file is registered yet, so a message without position is written at once with the
  // CMD LINE prefix.
  log_message(2027, NO_POS, NO_POS, "-qbogus");
  file_options.flag_terminal.value = SEV_E;
  log_message(2029, NO_POS, NO_POS, "quiet");  // below flag_terminal: counted only
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CMD LINE: KRC2-027 (W)  Unknown option '-qbogus'.\n");
  EXPECT_EQ(unit_msg_counts[SEV_W], 2);
  EXPECT_EQ(unit_severity, SEV_W);

  file_options.flag_terminal.value = SEV_I;
  main_source("m.f90", "x = 1\n");
  file_options.generate_listing.value = 1;
  file_options.source.value = 1;
  capture_listing();
  EXPECT_EQ(msg_files[0].count, 0);
  // Registering a source file and writing its section must not bring the earlier messages back, on
  // either stream.
  EXPECT_EQ(source_section(), "");
  EXPECT_EQ(captured_listing(), "\n>>>>> SOURCE SECTION <<<<<\n\n       1  |   x = 1\n");
}

TEST_F(LogTest, LanguageLevelMessageIsRankedByLanglvlSeverity) {
  main_source("m.f90", "x = 1\n");
  file_options.langlvl_severity.value = SEV_E;
  log_message(7302, at(0, 1, 1), at(0, 1, 5));
  // Two facts are kept apart: the message is counted and stored as L, while the unit's severity
  // rises to the level chosen by langlvl_severity, here E.
  EXPECT_EQ(unit_msg_counts[SEV_L], 1);
  EXPECT_EQ(unit_msg_counts[SEV_E], 0);
  EXPECT_EQ(unit_severity, SEV_E);
  EXPECT_EQ(stored(0, 0).severity, SEV_L);
}

TEST_F(LogTest, ReportCountsUnderZeroAndAsksForTheListing) {
  main_source("m.f90", "x = 1\n");
  log_asti_message(3, at(0, 1, 1), at(0, 1, 1), "report line");
  EXPECT_EQ(unit_msg_counts[SEV_R], 1);
  // A report has its own counter but must not make the unit look as if it had errors.
  EXPECT_EQ(unit_severity, 0);
  EXPECT_EQ(stored(0, 0).kind, MSG_KIND_REPORT);
  EXPECT_EQ(file_options.report_listing.value, 1);
  EXPECT_STREQ(stored(0, 0).inserts[0], "report line");
}

TEST_F(LogTest, StoredPositions) {
  main_source("m.f90", "x = 1\n");
  log_message(3133, FILE_POS, at(0, 7, 7));
  // Over several lines the two ends swap. The end, 12.9, becomes the main position, so that the
  // message is placed after its last line; the start, 10.4, goes into the second one, and the span
  // is 12 - 10 = 2.
  log_message(3133, at(0, 10, 4), at(0, 12, 9));
  // On a single line there is no swap: the start stays the main position and the span is 0.
  log_message(3133, at(0, 5, 2), at(0, 5, 8));
  struct Expect {
    uint32_t line;
    int column, line2, column2, span;
  } expected[] = {{0, 1, 0, 0, 0}, {12, 9, 10, 4, 2}, {5, 2, 5, 8, 0}};
  for (int i = 0; i < 3; ++i) {
    const LOGGED_MSG& m = stored(0, i);
    EXPECT_EQ(m.line, expected[i].line) << i;
    EXPECT_EQ(m.column, expected[i].column) << i;
    EXPECT_EQ((int)m.line2, expected[i].line2) << i;
    EXPECT_EQ(m.column2, expected[i].column2) << i;
    EXPECT_EQ(m.span, expected[i].span) << i;
    EXPECT_EQ(m.file2, m.file) << i;
  }
}

TEST_F(LogTest, InsertsFollowTheFormat) {
  // Just the two %s count; %V and %% are not inserts.
  EXPECT_EQ(count_inserts("%VAL and 100%% of %s, %s"), 2);
  // Twelve are asked for but the count stops at 10, the size of the insert arrays.
  EXPECT_EQ(count_inserts("%s%s%s%s%s%s%s%s%s%s%s%s"), 10);
  const char* ins[10] = {"A(1)"};
  EXPECT_EQ(format_message(msg_text(6065), ins), "%VAL must not be specified as an array subscript of 'A(1)'.");
  const char* two[10] = {"a", "b"};
  // Reading from the left, %s gives a, %% gives one %, %d is copied unchanged, the next %s gives
  // b, and the lone % at the end stays. That yields a, %, %d, b, %.
  EXPECT_EQ(format_message("%s%%%d%s%", two), "a%%db%");
  // A missing insert becomes empty text.
  EXPECT_EQ(format_message("[%s]", kNone), "[]");

  main_source("m.f90", "x = 1\n");
  log_message(2028, at(0, 1, 1), at(0, 1, 1), "SUB", "KEY");
  EXPECT_STREQ(stored(0, 0).inserts[0], "SUB");
  EXPECT_STREQ(stored(0, 0).inserts[1], "KEY");
  EXPECT_EQ(stored(0, 0).inserts[2], nullptr);
  // Inserts after the first missing one are dropped.
  const char* gap[10] = {"one", nullptr, "three"};
  log_msg_record(2028, at(0, 1, 1), at(0, 1, 1), MSG_KIND_MESSAGE, 'W', msg_text(2028), gap);
  EXPECT_STREQ(stored(0, 1).inserts[0], "one");
  EXPECT_EQ(stored(0, 1).inserts[2], nullptr);
}

TEST_F(LogTest, OpenFileRecordCarriesTheNewIndex) {
  main_source("m.f90", "x = 1\n");
  // The records for files 1 to 73 land at indexes 0 to 72, so the last one is at 72, and the main
  // file brings the file count to 74.
  for (int i = 1; i < 74; ++i) control_message(CTL_OPEN_FILE, at(0, 1, 1), "inc.h", i);
  const LOGGED_MSG& last = stored(0, 72);
  EXPECT_EQ(last.number, CTL_OPEN_FILE);
  // For this kind of record the severity field carries the new file's index, so it must not be
  // read as a severity.
  EXPECT_EQ(last.severity, 73);
  EXPECT_EQ(last.open_file, 73);
  EXPECT_STREQ(last.text, "Open file");
  EXPECT_EQ(msg_file_count(), 74);
  EXPECT_STREQ(msg_file_name(73), "inc.h");
  // Control records are not counted as messages.
  EXPECT_EQ(unit_message_count(), 0);
}

TEST_F(LogTest, SortPutsControlRecordsFirstOverARange) {
  main_source("m.f90", "x = 1\n");
  log_message(3014, at(0, 2, 3), at(0, 2, 3));
  log_message(3001, at(0, 2, 3), at(0, 2, 3));
  log_message(3020, at(0, 2, 1), at(0, 2, 9));
  // Has the same range as message 3020, so only the rule for control records can put it in front.
  control_message(CTL_EJECT, at(0, 2, 1, 2, 9), nullptr, 0);
  log_message(3133, at(0, 1, 7), at(0, 1, 7));
  msg_sort(0);
  std::vector<int> order;
  for (int i = 0; i < msg_files[0].count; ++i) order.push_back(stored(0, i).number);
  // Position decides first, then the control record, then the message number: 3001 comes before
  // 3014 at 2.3 although it was logged later.
  EXPECT_EQ(order, (std::vector<int>{3133, CTL_EJECT, 3020, 3001, 3014}));
}

TEST_F(LogTest, UnitAndFileTotals) {
  main_source("m.f90", "x = 1\n");
  log_message(3133, at(0, 1, 1), at(0, 1, 1));
  log_message(2003, at(0, 1, 1), at(0, 1, 1));
  EXPECT_EQ(unit_message_count(), 2);
  end_unit_messages();
  EXPECT_EQ(unit_severity, 0);
  EXPECT_EQ(file_severity, SEV_S);
  EXPECT_EQ(file_msg_counts[SEV_S], 1);
  EXPECT_EQ(unit_message_count(), 0);
  // A second unit with just a warning: its count is added to the file's, but the file's severity
  // must stay at S from the first unit.
  log_message(2027, at(0, 1, 1), at(0, 1, 1), "x");
  end_unit_messages();
  EXPECT_EQ(file_severity, SEV_S);
  EXPECT_EQ(file_msg_counts[SEV_W], 1);
  end_file_messages();
  EXPECT_EQ(file_severity, 0);
  EXPECT_EQ(file_msg_counts[SEV_S], 0);
  EXPECT_EQ(msg_file_count(), 0);
}

TEST_F(LogTest, DroppedMessageStillRaisesTheSeverity) {
  main_source("m.f90", "x = 1\n");
  // The message is counted and ranked by its number without a record being stored, so a unit that
  // lost a message still counts as failed.
  msg_note_dropped(3001);
  EXPECT_EQ(unit_severity, SEV_S);
  EXPECT_EQ(unit_msg_counts[SEV_S], 1);
  EXPECT_EQ(msg_files[0].count, 0);
}

TEST_F(LogTest, ErrmsgTrace) {
  store_str(&cmd_options.fe_debug_list.value, "ERRMSG");
  testing::internal::CaptureStdout();
  log_message(3133, at(0, 2, 9), at(0, 2, 10));
  free(cmd_options.fe_debug_list.value);
  cmd_options.fe_debug_list.value = nullptr;
  testing::internal::CaptureStderr();
  testing::internal::GetCapturedStderr();
  // Each end is a range of its own, written as file(line.column:line.column), and S is the
  // severity.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERRMSG:0(2.9:2.9)-0(2.10:2.10) S-'Syntax error: incomplete expression.'\n");
}

TEST_F(LogTest, FlushWritesEveryStoredMessage) {
  main_source("m.f90", "x = 1\n");
  file_options.source.value = 1;
  file_options.flag_terminal.value = SEV_U;
  log_message(2003, at(0, 1, 1), at(0, 1, 1));
  control_message(CTL_END_UNIT, at(0, 1, 5), nullptr, 0);
  // Lies beyond the end of the unit and of the one-line file, and must be written all the same.
  log_message(3133, at(0, 1, 2), at(0, 2, 2));
  testing::internal::CaptureStderr();
  flush_messages();
  EXPECT_EQ(without_dir(testing::internal::GetCapturedStderr(), dir.string()),
            "\"<DIR>/m.f90\", line 1.1    KRC2-003  (I)  Object file created.\n"
            "\"<DIR>/m.f90\", line 2.2    KRC3-133  (S)  Syntax error: incomplete expression.\n");
  // Flushing switches source off, which gives the one-line form with path and position.
  EXPECT_EQ(file_options.source.value, 0);
}

TEST_F(LogTest, FatalErrorStopsAndCleansUp) {
  main_source("m.f90", "x = 1\n");
  log_message(3133, at(0, 1, 2), at(0, 1, 2));
  std::string temp = write_file("FKR40001.Z", "z");
  add_temp_file(temp.c_str());
  compiler_phase = 2;
  // The child process writes the stored message before the closing line and deletes the temporary
  // file on the shared disk, so the parent can check that it is gone.
  EXPECT_EXIT(fatal_error("Unknown msg type"), testing::ExitedWithCode(255),
              "line 1.2    KRC3-133  \\(S\\)  Syntax error: incomplete expression.\n"
              "terminating compiler: Unknown msg type\n$");
  EXPECT_FALSE(exists("FKR40001.Z"));
  // The child's clean-up did not touch the parent's own list, so the name is taken off here.
  remove_temp_file(temp.c_str());
}

TEST_F(LogTest, FatalErrorPrintsThePhase) {
  // No source file or message is set up, so the phase line and the closing line are the whole
  // output, as the anchored pattern demands.
  compiler_phase = 1;
  // The phase goes to standard output; the child sends it to the error
  // stream so that the death test sees both in order.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        fatal_error("x");
      },
      testing::ExitedWithCode(255), "^In lexical analysis phase\nterminating compiler: x\n$");
}

}  // namespace
