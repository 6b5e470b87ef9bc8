#include "support/spawn.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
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
