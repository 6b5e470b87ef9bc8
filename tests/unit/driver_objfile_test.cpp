#include "driver/objfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "driver/signals.h"
#include "support/tempfiles.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test runs in a directory of its own: the private objects are made
// in the working directory.
class ObjectFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/yf90-objfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
    objects_.reset();
  }
  void TearDown() override {
    objects_.remove_run_files();
    objects_.reset();
    restore_signal_handling();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // A private object that the back end wrote.
  void write_made(const char* text) { std::ofstream(objects_.made_name()) << text; }

  ObjectFiles objects_;
  std::string dir_;
  fs::path old_;
};

TEST_F(ObjectFilesTest, NamesOfEachKindOfCompile) {
  objects_.begin_source("p", nullptr, false);
  EXPECT_STREQ(objects_.made_name(), "p.obj");
  EXPECT_EQ(objects_.listing_base(), "p");
  objects_.begin_source("p", "out/q.o", false);
  EXPECT_STREQ(objects_.made_name(), "out/q.o");
  EXPECT_EQ(objects_.listing_base(), "out/q");
  // A compile-and-link makes the object under a name of the run's own,
  // reserved in the working directory and listed for a signal; its user
  // name still names the object and its listings.
  objects_.begin_source("p", nullptr, true);
  std::string made = objects_.made_name();
  EXPECT_TRUE(std::regex_match(made, std::regex(R"(\.p-[A-Za-z0-9]{6}\.obj)"))) << made;
  EXPECT_TRUE(fs::exists(made));
  EXPECT_NE(std::string(run_temp_file_list ? run_temp_file_list : "").find(made), std::string::npos);
  EXPECT_EQ(objects_.user_name(), "p.obj");
  EXPECT_EQ(objects_.listing_base(), "p");
  EXPECT_EQ(objects_.user_name_of(made), "p.obj");
  EXPECT_EQ(objects_.user_name_of("other.obj"), "other.obj");
}

TEST_F(ObjectFilesTest, AnEmptyReservationGoesAfterTheCompile) {
  objects_.begin_source("p", nullptr, true);
  std::string made = objects_.made_name();
  EXPECT_FALSE(objects_.end_source());
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(std::string(run_temp_file_list ? run_temp_file_list : "").find(made), std::string::npos);
}

TEST_F(ObjectFilesTest, ASuccessfulLinkRemovesTheObjects) {
  objects_.begin_source("p", nullptr, true);
  write_made("object");
  ASSERT_TRUE(objects_.end_source());
  std::string made = objects_.made_name();
  objects_.add_linked_object(made);
  objects_.finish_run(true, 0);
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A link that failed or did not run: each private object takes its user's
// name, unless a file of that name exists, which is left as it is.
TEST_F(ObjectFilesTest, OtherwiseTheObjectsArePublishedWithoutReplacingAFile) {
  std::ofstream("q.obj") << "the user's";
  objects_.begin_source("p", nullptr, true);
  write_made("p object");
  ASSERT_TRUE(objects_.end_source());
  objects_.add_linked_object(objects_.made_name());
  objects_.begin_source("q", nullptr, true);
  write_made("q object");
  ASSERT_TRUE(objects_.end_source());
  objects_.add_linked_object(objects_.made_name());
  // A file the link-time step made goes in any case.
  std::ofstream("step.o") << "step";
  objects_.add_run_file("step.o");
  objects_.finish_run(false, 0);
  EXPECT_EQ(read_file("p.obj"), "p object");
  EXPECT_EQ(read_file("q.obj"), "the user's");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"p.obj", "q.obj"}));
  EXPECT_TRUE(run_temp_file_list == nullptr || *run_temp_file_list == '\0') << run_temp_file_list;
}

}  // namespace
