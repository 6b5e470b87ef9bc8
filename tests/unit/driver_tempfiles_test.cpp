/*
 * Exercises the global list of temporary files and the making of their names, with real files in a
 * directory made for each test. Names go on the list with add_temp_file and leave it one by one,
 * by removal of the files or by being forgotten. The name makers read TMPDIR at each call, so a
 * test can change it between two calls. The fixture forgets the list and unsets TMPDIR after each
 * test.
 */
#include "support/tempfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and could still hold names from an earlier test.
    forget_temp_files();
    char tmpl[] = "/tmp/yf90-temp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    forget_temp_files();
    unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }
  // Makes a one-byte file and returns its path; putting it on the list is left to the test.
  std::string make(const char* name) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << "x";
    return path;
  }
  // An empty list may be a null pointer, which std::string cannot be built from.
  std::string list() const { return temp_file_list ? temp_file_list : ""; }
  std::string dir_;
};

TEST_F(TempFiles, RemovesWholeWordsOnly) {
  add_temp_file("a.Z0");
  add_temp_file("a.Z01");
  add_temp_file("b.Z0");
  // The result is 1 for a name that is not listed and 0 once it has been taken off.
  EXPECT_EQ(remove_temp_file("a.Z"), 1);  // a prefix of listed names
  EXPECT_EQ(remove_temp_file("a.Z0"), 0);
  EXPECT_EQ(list(), "a.Z01 b.Z0");
  EXPECT_EQ(remove_temp_file("a.Z0"), 1);
  EXPECT_EQ(remove_temp_file("b.Z0"), 0);
  EXPECT_EQ(list(), "a.Z01");
}

TEST_F(TempFiles, RemoveFilesUnlinksEveryNameAndEmptiesTheList) {
  std::string a = make("one"), b = make("two");
  add_temp_file(a.c_str());
  // A listed file that does not exist must not keep the names after it from being removed.
  add_temp_file((dir_ + "/never-made").c_str());
  add_temp_file(b.c_str());
  remove_temp_files();
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_EQ(temp_file_list, nullptr);
}

TEST_F(TempFiles, ForgettingKeepsTheFiles) {
  std::string a = make("kept");
  add_temp_file(a.c_str());
  forget_temp_files();
  EXPECT_EQ(temp_file_list, nullptr);
  EXPECT_TRUE(fs::exists(a));
}

TEST_F(TempFiles, SignalSafeRemovalLeavesTheList) {
  std::string a = make("one"), b = make("two");
  add_temp_file(a.c_str());
  add_temp_file(b.c_str());
  remove_temp_files_signal_safe();
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  // Memory must not be freed in a signal handler, so the files go but the list keeps its text.
  EXPECT_EQ(list(), a + " " + b);
}

TEST_F(TempFiles, TemporaryNamesAreNewFilesOfTheirOwn) {
  // The slash at the end must not be doubled: the size below allows one slash, 6 characters of the
  // unique part and 2 for ".f".
  setenv("TMPDIR", (dir_ + "/").c_str(), 1);
  char a[4096], b[4096];
  make_temp_name(a, sizeof a, ".f", true);
  make_temp_name(b, sizeof b, ".f", true);
  EXPECT_STRNE(a, b);
  for (const char* name : {a, b}) {
    std::string s = name;
    EXPECT_EQ(s.rfind(dir_ + "/", 0), 0u) << s;
    EXPECT_EQ(s.size(), dir_.size() + 1 + 6 + 2) << s;
    EXPECT_EQ(s.substr(s.size() - 2), ".f");
    // The file exists already, empty and open to its owner alone, so no other process can take the
    // name first.
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0) << s;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
}

TEST_F(TempFiles, ShownNamesAreNotCreated) {
  setenv("TMPDIR", dir_.c_str(), 1);
  char a[4096];
  // With false the name is just made up for display, and no file is reserved under it.
  make_temp_name(a, sizeof a, "", false);
  EXPECT_EQ(std::string(a).rfind(dir_ + "/", 0), 0u);
  EXPECT_FALSE(fs::exists(a));
  unsetenv("TMPDIR");
  // Without TMPDIR the names fall back to /tmp.
  make_temp_name(a, sizeof a, "", false);
  EXPECT_EQ(std::string(a).rfind("/tmp/", 0), 0u) << a;
}

TEST_F(TempFiles, NoDirectoryStopsTheCompiler) {
  setenv("TMPDIR", (dir_ + "/no/such/dir").c_str(), 1);
  char a[4096];
  // The compiler exits here, so the call runs in a child process; try_make_temp_name returns the
  // error instead.
  EXPECT_EXIT(make_temp_name(a, sizeof a, "", true), ::testing::ExitedWithCode(255),
              "terminating compiler: Unable to create a temporary file");
}

TEST_F(TempFiles, TryingGivesTheReasonAndTheDirectory) {
  setenv("TMPDIR", (dir_ + "/no/such/dir/").c_str(), 1);
  char a[4096];
  std::string where;
  EXPECT_EQ(try_make_temp_name(a, sizeof a, ".o", &where), ENOENT);
  // The directory is reported without the slash that TMPDIR ends in.
  EXPECT_EQ(where, dir_ + "/no/such/dir");
  setenv("TMPDIR", dir_.c_str(), 1);
  ASSERT_EQ(try_make_temp_name(a, sizeof a, ".o", &where), 0);
  EXPECT_TRUE(fs::exists(a));
  // Eight bytes cannot hold the directory's path, and the call reports that instead of cutting the
  // name. The last argument may be null when the directory is not wanted.
  EXPECT_EQ(try_make_temp_name(a, 8, "", nullptr), ENAMETOOLONG);
  unsetenv("TMPDIR");
}

}  // namespace
