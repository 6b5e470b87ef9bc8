// A stack overflow is a caught signal like any other: the handler runs on
// its own stack, removes the listed files and ends the run with 251.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/signals.h"
#include "support/tempfiles.h"

namespace fs = std::filesystem;

namespace {

// Recurses until the machine stack is used up (the limit is never
// reached); the frames cannot be folded into a loop because each one's
// buffer is read after the call.
volatile int depth_limit = 1 << 30;
int deep(int n) {
  if (n >= depth_limit) return 0;
  volatile char frame[512];
  frame[0] = static_cast<char>(n);
  int below = deep(n + 1);
  return below + frame[0];
}

// Uses up a stack of 1 MiB.
void overflow() {
  struct rlimit small;
  small.rlim_cur = small.rlim_max = 1 << 20;
  setrlimit(RLIMIT_STACK, &small);
  deep(0);
}

class SignalStack : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_temp_files();
    char tmpl[] = "/tmp/yf90-sigstack-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    restore_signal_handling();
    forget_temp_files();
    fs::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(SignalStack, OverflowReachesTheHandler) {
  std::string listed = dir_ + "/unit.obj";
  std::ofstream(listed) << "partial";
  add_temp_file(listed.c_str());
  install_signal_handler();
  EXPECT_EXIT(overflow(), ::testing::ExitedWithCode(SIGNAL_EXIT_CODE), "Signal 2 caught by compiler, exiting");
  EXPECT_FALSE(fs::exists(listed));
}

}  // namespace
