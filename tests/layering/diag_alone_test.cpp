// The diagnostics with nothing above them: this program links the diag and
// support libraries alone, so it fails to link when either of them calls
// upward.  It logs a message, writes the listing, and stops the compiler
// through both early stops to see the exit hooks run in their order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/phase.h"
#include "support/trace.h"

namespace {

SRC_POS at(uint32_t line, uint32_t column) {
  uint32_t p = line << 8 | column;
  return {0, p, p};
}

void close_hook() { fputs("closing channels\n", stderr); }

class DiagAlone : public testing::Test {
 protected:
  char* buf = nullptr;
  size_t len = 0;

  void SetUp() override {
    memset(&cmd_options, 0, sizeof cmd_options);
    set_default_options(&cmd_options);
    memset(&file_options, 0, sizeof file_options);
    copy_options(&file_options, &cmd_options);
    compiler_phase = PHASE_NONE;
    msg_init();
    // The message file table's first entry: a source that does not exist
    // (the message is flushed without its line).
    msg_file_add(0, -1, -1, "alone.f90");
    listing_set_stream(open_memstream(&buf, &len));
  }
  void TearDown() override {
    FILE* f = listing_stream();
    listing_set_stream(nullptr);
    fclose(f);
    free(buf);
    end_unit_messages();
    end_file_messages();
    free_options(&file_options);
    free_options(&cmd_options);
  }
  std::string listing() {
    fflush(listing_stream());
    return std::string(buf, len);
  }
};

TEST_F(DiagAlone, LogsAMessageAndWritesTheListing) {
  log_message(3133, at(2, 5), at(2, 7));
  ASSERT_EQ(msg_files[0].count, 1);
  EXPECT_EQ(msg_files[0].msgs[0].number, 3133);
  EXPECT_EQ(msg_files[0].msgs[0].line, 2u);
  EXPECT_EQ(msg_files[0].msgs[0].column, 5);
  EXPECT_EQ(unit_severity, SEV_S);
  EXPECT_EQ(unit_msg_counts[SEV_S], 1);

  listing_printf("trace %d\n", 1);
  lst_printf("%s\n", msg_text(2134));
  EXPECT_EQ(listing(), std::string("trace 1\n") + msg_text(2134) + "\n");
}

TEST_F(DiagAlone, ListingOutputOpensTheListingThroughTheLog) {
  // Without a stream, trace output asks the registered opener (the
  // listing's open_listing), which opens the listing file by its name.
  FILE* mem = listing_stream();
  listing_set_stream(nullptr);
  char dir[] = "/tmp/yf90-alone-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  snprintf(listing_name, sizeof listing_name, "%s/alone.lst", dir);
  listing_printf("first line\n");
  ASSERT_NE(listing_stream(), nullptr);
  EXPECT_EQ(file_options.generate_listing.value, 1);
  close_listing();
  FILE* f = fopen(listing_name, "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char line[512];
  while (fgets(line, sizeof line, f)) text += line;
  fclose(f);
  EXPECT_NE(text.find("first line\n"), std::string::npos) << text;
  unlink(listing_name);
  rmdir(dir);
  listing_name[0] = '\0';
  listing_set_stream(mem);
}

TEST_F(DiagAlone, FatalErrorClosesThenFlushesThenStops) {
  log_message(3133, at(1, 2), at(1, 2));
  add_exit_hook(EXIT_HOOK_CLOSE, close_hook);
  add_exit_hook(EXIT_HOOK_CLOSE, close_hook);  // once only
  EXPECT_EXIT(fatal_error("no room"), testing::ExitedWithCode(255),
              "^closing channels\n"
              "\"alone.f90\", line 1.2    KRC3-133  \\(S\\)  Syntax error: incomplete expression.\n"
              "terminating compiler: no room\n$");
}

TEST_F(DiagAlone, InternalErrorClosesButDoesNotFlush) {
  log_message(3133, at(1, 2), at(1, 2));
  add_exit_hook(EXIT_HOOK_CLOSE, close_hook);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        internal_error("bad stream", 3);
      },
      testing::ExitedWithCode(1),
      "^Internal Compiler Error: bad stream, code 3.\nPlease contact ZRQ for assistance.\n"
      "closing channels\n$");
}

}  // namespace
