#include "support/spawn.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

TEST(Spawn, ExitStatus) {
  EXPECT_EQ(spawn_wait({"true"}), 0);
  EXPECT_EQ(spawn_wait({"false"}), 1);
  EXPECT_EQ(spawn_wait({"/bin/sh", "-c", "exit 7"}), 7);
  EXPECT_EQ(spawn_wait({"sh", "-c", "kill -TERM $$"}), 128 + 15);
}

TEST(Spawn, NotStarted) {
  errno = 0;
  EXPECT_EQ(spawn_wait({"yf90-no-such-program"}), SPAWN_NOT_STARTED);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(spawn_wait({"/etc/passwd"}), SPAWN_NOT_STARTED);  // not executable
  EXPECT_EQ(spawn_wait({}), SPAWN_NOT_STARTED);
}

// Words reach the program as they are: nothing is read by a shell.
TEST(Spawn, NoShell) {
  char tmpl[] = "/tmp/yf90-spawn-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string odd = dir + "/a b;touch yf90-spawn-hit $(touch yf90-spawn-hit)";
  EXPECT_EQ(spawn_wait({"touch", odd}), 0);
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_FALSE(fs::exists("yf90-spawn-hit"));
  fs::remove_all(dir);
}

TEST(Spawn, SplitCommand) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"bnd386 /noi a.obj b.obj,,,x.lib,y.def;",
       {"bnd386", "/noi", "a.obj", "b.obj,,,x.lib,y.def;"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"tq32 -O \"my dir/p.obj\" x", {"tq32", "-O", "my dir/p.obj", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"x \"open quote", {"x", "open quote"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_command(c.text), c.words) << c.text;
}

TEST(Spawn, SelfDirectory) {
  std::string dir = spawn_self_dir();
  ASSERT_FALSE(dir.empty());
  // This test program itself is a program beside itself.
  std::string self = fs::read_symlink("/proc/self/exe").filename();
  EXPECT_EQ(spawn_beside_self(self.c_str()), dir + "/" + self);
  EXPECT_EQ(spawn_beside_self("yf90-no-such-program"), "");
}

// What a signal handler does to the program being waited for: SIGTERM,
// then SIGKILL for one that stays, and it has ended when the call returns.
TEST(Spawn, EndChildSignalSafe) {
  // The script says when it has set its trap (an ignored SIGTERM stays
  // ignored across the exec), so a loaded machine cannot send the signal
  // before it.
  std::string ready = (fs::temp_directory_path() / ("yf90-spawn-ready-" + std::to_string(getpid()))).string();
  struct Case {
    std::string script;
    bool stays;
  } const cases[] = {{"echo > " + ready + "; exec sleep 30", false},
                     {"trap '' TERM; echo > " + ready + "; exec sleep 30", true}};
  for (const Case& c : cases) {
    fs::remove(ready);
    EXPECT_EQ(spawn_running_child(), 0);
    spawn_end_child_signal_safe();  // nothing runs: nothing happens
    std::thread waiter([&] { spawn_wait({"sh", "-c", c.script}); });
    pid_t pid = 0;
    for (int i = 0; i < 20000 && (pid == 0 || !fs::exists(ready)); ++i) {
      pid = spawn_running_child();
      usleep(1000);
    }
    ASSERT_NE(pid, 0) << c.script;
    ASSERT_TRUE(fs::exists(ready)) << c.script;
    // Whether the shell has reached the exec or not, SIGTERM ends the
    // first script and not the second (an ignored SIGTERM stays ignored
    // across the exec).  Nothing here waits for a time: the call returns
    // when the program has ended, and the one that ignores SIGTERM is given
    // its grace period in full before SIGKILL (a lower bound, which no load
    // can break).
    auto t0 = std::chrono::steady_clock::now();
    spawn_end_child_signal_safe();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(kill(pid, 0), -1) << c.script;
    EXPECT_EQ(errno, ESRCH) << c.script;
    EXPECT_EQ(spawn_running_child(), 0);
    if (c.stays) EXPECT_GE(took, 1.9) << c.script;
    waiter.join();
  }
  fs::remove(ready);
}

// Several programs at once: every result in the commands' order, whatever
// order they end in, with at most the given number running together.
TEST(Spawn, WaitAll) {
  std::vector<std::vector<std::string>> cmds = {{"sh", "-c", "sleep 0.2; exit 3"},
                                                {"true"},
                                                {"yf90-no-such-program"},
                                                {"sh", "-c", "exit 5"},
                                                {"false"}};
  for (int jobs : {1, 2, 8}) {
    std::vector<int> got = spawn_wait_all(cmds, jobs);
    EXPECT_EQ(got, (std::vector<int>{3, 0, SPAWN_NOT_STARTED, 5, 1})) << jobs;
    EXPECT_EQ(spawn_running_child(), 0);
  }
  // Two sleeps of 0.3 s side by side take about 0.3 s, not 0.6 s.
  auto t0 = std::chrono::steady_clock::now();
  std::vector<int> got = spawn_wait_all({{"sleep", "0.3"}, {"sleep", "0.3"}}, 2);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(got, (std::vector<int>{0, 0}));
  EXPECT_LT(took, 0.55);
  EXPECT_TRUE(spawn_wait_all({}, 4).empty());
}

// The signal handler's end of the programs reaches every one that
// spawn_wait_all runs, at once, not one after another.
TEST(Spawn, EndAllSignalSafe) {
  std::vector<int> got;
  std::thread waiter([&] { got = spawn_wait_all({{"sleep", "30"}, {"sleep", "30"}, {"sleep", "30"}}, 3); });
  for (int i = 0; i < 20000 && spawn_running_child() == 0; ++i) usleep(1000);
  usleep(200 * 1000);  // all three have started
  auto t0 = std::chrono::steady_clock::now();
  spawn_end_child_signal_safe();
  waiter.join();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(took, 1.5);
  EXPECT_EQ(spawn_running_child(), 0);
  EXPECT_EQ(got.size(), 3u);
}
