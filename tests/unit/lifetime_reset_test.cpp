// The resets of each lifetime: state that a file or a unit leaves behind is
// back at its start values after the reset, and a file lexed again after
// the reset comes out as it did the first time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diag/diagstate.h"
#include "diag/listing.h"
#include "diag/msglog.h"
#include "driver/compile.h"
#include "driver/drvstate.h"
#include "driver/optcheck.h"
#include "driver/opthandlers.h"
#include "support/options.h"
#include "driver/optparse.h"
#include "driver/optstate.h"
#include "support/phase.h"
#include "support/wordlist.h"
#include "hil/hilfile.h"
#include "hilgen/hilgen.h"
#include "lexer/lexeme.h"
#include "lexer/lexer.h"
#include "lexer/lexint.h"
#include "lexer/lexstate.h"
#include "lexer/token.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/nesting.h"
#include "parser/parser.h"
#include "parser/prsstate.h"

namespace {

// Two units; the first opens a block, enters names and logs a message
// (3228: the second unit begins on the line where the first one ends).
const char kSource[] =
    "subroutine aa(p)\n"
    "  x = p + 1\n"
    "  if (x > 0) then\n"
    "    y = 2\n"
    "  end if\n"
    "end; subroutine bb\n"
    "end\n";

// Each test gets a temporary directory holding kSource as t.f90, file options that name it, and a
// memory stream as the listing. The state under test is global to the process, so TearDown has to
// clear it or the next test would start from leftovers.
class LifetimeReset : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template must be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/yf90-reset-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The run reset comes first because file_options is then copied from cmd_options; in the other
    // order the copy could carry options set by an earlier test.
    options_reset_run();
    free_options(&file_options);
    copy_options(&file_options, &cmd_options);
    std::string path = dir_ + "/t.f90";
    std::ofstream(path) << kSource;
    snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s", path.c_str());
    snprintf(file_options.source_path.value, sizeof file_options.source_path.value, "%s/", dir_.c_str());
    ccf_pass_state = 2;
    // The memory stream stores the buffer's address and length in these two members when it is
    // flushed or closed, so they must outlive the stream.
    listing_set_stream(open_memstream(&listing_, &listing_size_));
  }
  void TearDown() override {
    lex_term();
    parser_reset_unit();
    diag_reset_file();
    FILE* s = listing_stream();
    // The stream is detached before it is closed, so that nothing writes to a closed stream. The
    // buffer is freed last, because fclose may still move it and update listing_.
    listing_set_stream(nullptr);
    if (s) fclose(s);
    free(listing_);
    free_options(&file_options);
    options_reset_run();
    std::filesystem::remove_all(dir_);
  }

  // The texts of the unit's tokens and the numbers of the messages so far.
  static std::string unit_text() {
    std::string out;
    for (int32_t i = unit_first_token; i < lex_index; ++i) {
      // A token's text is an offset into the shared lex_text buffer, so the strings are copied out
      // while that buffer still exists.
      out += lex_text + lex_tokens[i].text;
      out += ' ';
    }
    return out;
  }
  static std::string message_numbers() {
    std::string out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) out += std::to_string(msg_files[f].msgs[i].number) + " ";
    return out;
  }

  // Lexes and parses the file's units; the tokens of each unit.
  std::vector<std::string> compile_units() {
    std::vector<std::string> units;
    if (!lex_init()) return units;
    // A result of 3 means that another unit follows. Starting rc at 3 makes the loop run at least
    // once; kSource gives 3 for aa and another value for bb, hence two strings.
    for (int rc = 3; rc == 3;) {
      rc = lex_unit();
      // The text is taken before free_lex_tokens, since unit_text reads the token arrays.
      units.push_back(unit_text());
      parser();
      free_lex_tokens();
      end_unit_messages();
    }
    return units;
  }

  std::string dir_;
  char* listing_ = nullptr;
  size_t listing_size_ = 0;
};

TEST_F(LifetimeReset, UnitResetsClearTheLexerAndParser) {
  ASSERT_TRUE(lex_init());
  ASSERT_EQ(lex_unit(), 3);
  parser();
  ASSERT_GT(lex_index, unit_first_token);
  // An empty name table has a count of 1, so only a larger value shows that names were entered;
  // the reset brings it back to 1.
  ASSERT_GT(name_count, 1);
  ASSERT_GT(ast_next_cell, 0u);

  parser_reset_unit();
  EXPECT_EQ(ast_next_cell, 0u);
  EXPECT_EQ(ast_cell_limit, 0u);
  EXPECT_EQ(name_count, 1);
  EXPECT_EQ(block_stack_depth, 0);
  EXPECT_EQ(stack, nullptr);
  // The empty parser stack has its top at -1, as index 0 would be a first entry.
  EXPECT_EQ(stack_top, -1);
  EXPECT_EQ(cur_token, 0);
  EXPECT_EQ(token_cursor, 0);
  EXPECT_EQ(ast_int_one_node, 0u);

  lexer_reset_unit();
  EXPECT_EQ(lex_index, 0);
  EXPECT_EQ(unit_first_token, 0);
  EXPECT_EQ(one_token_index, 0);
  EXPECT_EQ(lexeme_count, 1);
  EXPECT_EQ(interface_depth, 0);
  EXPECT_EQ(unit_start_flag, 1);
  EXPECT_NE(src_top, nullptr) << "the file stays open for the next unit";

  // The unit reset kept the source open; the file reset closes it and leaves the token, text and
  // lexeme arrays as null pointers.
  lexer_reset_file();
  EXPECT_EQ(src_top, nullptr);
  EXPECT_EQ(src_depth, 0);
  EXPECT_EQ(lex_tokens, nullptr);
  EXPECT_EQ(lex_text, nullptr);
  EXPECT_EQ(lexeme_entries, nullptr);
}

TEST_F(LifetimeReset, AFileLexedAgainComesOutTheSame) {
  std::vector<std::string> first = compile_units();
  std::string first_messages = message_numbers();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first_messages.find("3228"), std::string::npos) << first_messages;
  // message_numbers walks every entry of msg_files, so without this reset the second run's list
  // would also contain the first run's numbers.
  diag_reset_file();
  EXPECT_EQ(msg_files_count, 0);
  EXPECT_EQ(file_severity, 0);

  // Stopped in the middle of a unit, the next file still starts afresh.
  ASSERT_TRUE(lex_init());
  ASSERT_EQ(lex_unit(), 3);
  // Only the messages are reset here. The lexer still stands after the first of two units, so the
  // lex_init inside compile_units has to discard that position itself.
  diag_reset_file();
  EXPECT_EQ(compile_units(), first);
  EXPECT_EQ(message_numbers(), first_messages);
}

TEST_F(LifetimeReset, MessageCountsOfTheUnitAndTheFile) {
  log_message(3019, FILE_POS, FILE_POS, "x.f90");
  ASSERT_GT(unit_message_count(), 0);
  ASSERT_GT(unit_severity, 0);
  // The severity is saved first because end_unit_messages sets it to 0 after handing it on to
  // file_severity.
  uint8_t severity = unit_severity;
  end_unit_messages();
  EXPECT_EQ(unit_message_count(), 0);
  EXPECT_EQ(unit_severity, 0);
  EXPECT_EQ(file_severity, severity);
  diag_reset_file();
  EXPECT_EQ(file_severity, 0);
  for (int32_t c : file_msg_counts) EXPECT_EQ(c, 0);
  EXPECT_EQ(msg_files_count, 0);
}

TEST_F(LifetimeReset, DriverFileState) {
  // Every variable gets a value other than its start value, otherwise the checks after the reset
  // would pass without it doing anything.
  append_str_list(&object_pieces, "a.o");
  unit_number = 3;
  halted = 1;
  object_created = 1;
  HILCOM* made = hilInit(0, 0);
  init_hilcom(made);
  hil_unit_append(made);
  // The unit is released through the table while the table exists; after the reset hil_unit_table
  // is null.
  hilRelease(hil_unit_table[0]);
  driver_reset_file();
  EXPECT_EQ(object_pieces, nullptr);
  EXPECT_EQ(unit_number, 0);
  EXPECT_EQ(halted, 0);
  EXPECT_EQ(object_created, 0);
  EXPECT_EQ(hil_unit_table, nullptr);
  EXPECT_EQ(hil_unit_count, 0);
}

TEST_F(LifetimeReset, CommandLineOptions) {
  current_set_by = SET_BY_CMDLINE;
  testing::internal::CaptureStderr();
  parse_option_string(&cmd_options, "CACHE(LEVEL(2),SIZE(64))");
  parse_option_string(&cmd_options, "PROG(A(XREF))");
  parse_option_string(&cmd_options, "XREF");
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(cache_level_count, 1) << err;
  ASSERT_EQ(prog_option_count(), 1) << err;
  ASSERT_EQ(cmd_options.xref.value, 1);
  // A different setter is put in place so that the last check proves the reset restores
  // SET_BY_CMDLINE.
  current_set_by = SET_BY_PROCESS;
  options_reset_run();
  EXPECT_EQ(cache_level_count, 0);
  EXPECT_EQ(prog_option_count(), 0);
  EXPECT_EQ(cmd_options.xref.value, 0);
  // An unset cache level is -1, not 0 as for the counts.
  EXPECT_EQ(cmd_options.cache.value.lvl[0], -1);
  EXPECT_EQ(current_set_by, SET_BY_CMDLINE);
}

}  // namespace
