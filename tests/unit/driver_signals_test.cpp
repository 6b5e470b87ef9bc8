/*
 * Checks the signal numbers and phase texts the compiler shows, then raises real signals against
 * the installed handler. EXPECT_EXIT runs its statement in a child process and matches what that
 * writes to standard error, so the handler can end the run without ending the tests. The child
 * inherits the handler, the temporary-file list and the environment, which therefore have to be
 * set up first. What it does to the files can be checked by the parent afterwards.
 */
#include "driver/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "sema/services.h"
#include "support/phase.h"
#include "support/tempfiles.h"
#include "zcode/channels.h"

namespace fs = std::filesystem;

namespace {

// The numbers shown differ from the system's own: SIGSEGV is shown as 2. SIGUSR1, which has no
// number of its own here, gives 0.
TEST(Signals, NumbersShownAreTheRunTimeLibrarys) {
  struct Case {
    int sig, shown;
  } const cases[] = {{SIGINT, 6}, {SIGABRT, 5}, {SIGSEGV, 2}, {SIGTERM, 4},
                     {SIGILL, 1}, {SIGQUIT, 10}, {SIGFPE, 3}, {SIGUSR1, 0}};
  for (const Case& c : cases) EXPECT_EQ(signal_number_shown(c.sig), c.shown) << c.sig;
}

TEST(Signals, PhaseTexts) {
  // The index is the phase number; 0 and 7 have no text.
  const char* const texts[] = {
      "",
      "In lexical analysis phase\n",
      "In parse phase\n",
      "In semantic phase, at or after statement on source line 12 col 5 file 2\n",
      "In Hil generation phase\n",
      "In ASTI phase\n",
      "In translator phase\n",
      ""};
  semantic_position = SEMANTIC_POSITION{2, 12, 5};
  for (int phase = 0; phase < 8; ++phase) {
    compiler_phase = phase;
    char buf[256];
    int n = compiler_phase_text(buf, sizeof buf);
    EXPECT_STREQ(buf, texts[phase]);
    EXPECT_EQ(n, (int)strlen(texts[phase]));
  }
  compiler_phase = 3;
  char small[8];
  // Eight bytes leave room for 7 characters and the terminator. The result is the length written,
  // not the full length that snprintf would give.
  EXPECT_EQ(compiler_phase_text(small, sizeof small), 7);
  EXPECT_STREQ(small, "In sema");
  compiler_phase = 0;
  semantic_position = SEMANTIC_POSITION{};
}

class SignalHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_temp_files();
    char tmpl[] = "/tmp/yf90-signal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Files made under TMP land in the test's own directory and so count in the check that it is
    // empty.
    setenv("TMP", dir_.c_str(), 1);
  }
  void TearDown() override {
    restore_signal_handling();
    forget_temp_files();
    unsetenv("TMP");
    fs::remove_all(dir_);
  }
  std::string dir_;
};

// The handler removes the channels and the listed files and ends the run
// with 251; the user's interrupts get their own text.
TEST_F(SignalHandler, InterruptRemovesChannelsAndListedFiles) {
  // The file is made and listed in the parent, the channels in the child; the handler has to clear
  // both.
  std::string listed = dir_ + "/unit.obj";
  std::ofstream(listed) << "partial";
  add_temp_file(listed.c_str());
  install_signal_handler();
  EXPECT_EXIT(
      {
        zc_open_channels(0, "p.f90");
        compiler_phase = 6;
        raise(SIGINT);
      },
      ::testing::ExitedWithCode(SIGNAL_EXIT_CODE),
      "^\nCompilation terminated by the user, exiting...\n$");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SignalHandler, OtherSignalsAreNamedByTheirNumbers) {
  install_signal_handler();
  EXPECT_EXIT(raise(SIGTERM), ::testing::ExitedWithCode(SIGNAL_EXIT_CODE),
              "^\nSignal 4 caught by compiler, exiting...\n$");
  EXPECT_EXIT(raise(SIGQUIT), ::testing::ExitedWithCode(SIGNAL_EXIT_CODE),
              "terminated by the user");
  EXPECT_EXIT(raise(SIGFPE), ::testing::ExitedWithCode(SIGNAL_EXIT_CODE), "Signal 3 caught");
  // The terminal closed under the compile: an end the user asked for.
  EXPECT_EXIT(raise(SIGHUP), ::testing::ExitedWithCode(SIGNAL_EXIT_CODE), "terminated by the user");
}

TEST_F(SignalHandler, DefaultHandlingComesBack) {
  install_signal_handler();
  restore_signal_handling();
  // Death by the signal itself, not an exit with 251, shows that the handler is gone.
  EXPECT_EXIT(raise(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
