#include "driver/route.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "driver/compile.h"
#include "driver/drvstate.h"
#include "driver/objfile.h"
#include "driver/optstate.h"
#include "support/options.h"
#include "support/tempfiles.h"
#include "support/wordlist.h"
#include "hilgen/hilgen.h"

namespace fs = std::filesystem;

namespace {

TEST(HilDumpName, SourceNameIsCutToEightCharacters) {
  struct Case {
    const char* source;
    int number;
    const char* name;
  } const cases[] = {{"verylongname", 1, "verylon1.hil"}, {"p", 1, "p1.hil"},
                     {"abcdefgh", 10, "abcdef10.hil"},    {"abcdefgh", 9999999, "a9999999.hil"},
                     {"abc", 123456789, "123456789.hil"}};
  for (const Case& c : cases) {
    char buf[64];
    hil_dump_name(buf, sizeof buf, c.source, c.number);
    EXPECT_STREQ(buf, c.name) << c.source << " " << c.number;
  }
}

// Object creation names each unit's output and hands it over: the object
// itself for the only unit of the file, temporary names otherwise.  With
// fe_quit below 7 no unit reaches a route, so only the naming shows.
class CreateObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/yf90-route-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("TMPDIR", dir_.c_str(), 1);
    options_reset_run();
    store_str(&cmd_options.fe_debug_list.value, "DRIVER");
    free_options(&file_options);
    copy_options(&file_options, &cmd_options);
    file_options.fe_quit.value = 6;
    strcpy(file_options.source_name.value, "p");
    forget_temp_files();
    driver_reset_file();
  }
  void TearDown() override {
    remove_unit_outputs();
    forget_temp_files();
    driver_reset_file();
    free_options(&file_options);
    free_options(&cmd_options);
    unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }
  // The "BackEnd:" names that create_objects traces for `units` units.
  std::vector<std::string> outputs(int units, int flags) {
    for (int i = 0; i < units; ++i) { HILCOM* u = hilInit(0, 0); init_hilcom(u); hil_unit_append(u); }
    testing::internal::CaptureStdout();
    run_objects.begin_source("p", nullptr, false);
    create_objects(flags);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(hil_unit_count, 0);
    std::vector<std::string> names;
    static const std::regex line("BackEnd: '([^']*)'\n");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
      names.push_back((*it)[1].str());
    return names;
  }
  std::string dir_;
};

TEST_F(CreateObjects, TheOnlyUnitWritesTheObject) {
  EXPECT_EQ(outputs(1, ROUTE_LOOP | ROUTE_FIRST | ROUTE_LAST), std::vector<std::string>{"p.obj"});
  EXPECT_EQ(std::string(temp_file_list ? temp_file_list : ""), "p.obj");
  file_options.Z_code.value = 1;
  EXPECT_EQ(outputs(1, ROUTE_LOOP | ROUTE_FIRST | ROUTE_LAST), std::vector<std::string>{"p.hil"});
}

TEST_F(CreateObjects, OtherUnitsGetTemporaryOutputs) {
  for (int flags : {ROUTE_LOOP | ROUTE_FIRST, ROUTE_LOOP | ROUTE_LAST, (int)ROUTE_LOOP}) {
    std::vector<std::string> names = outputs(1, flags);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(dir_ + "/", 0), 0u) << names[0];
    EXPECT_TRUE(fs::exists(names[0]));
  }
  std::vector<std::string> names = outputs(3, ROUTE_LOOP | ROUTE_FIRST | ROUTE_LAST);
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& n : names) {
    EXPECT_NE(n, "p.obj");
    EXPECT_TRUE(fs::exists(n));
  }
  // Once the file is done the temporary outputs go, and so do their names
  // on the temporary-file list; the object their back end makes is listed
  // (once) until the source's compile ends.
  remove_unit_outputs();
  for (const std::string& n : names) EXPECT_FALSE(fs::exists(n));
  EXPECT_STREQ(temp_file_list, "p.obj");
}

// Without an object the outputs are no object's pieces, but they are
// listed all the same: a signal before the file ends removes them.
TEST_F(CreateObjects, WithoutObjectTheOutputsAreListedButNoPieces) {
  file_options.object.value = 0;
  std::vector<std::string> names = outputs(2, ROUTE_LOOP | ROUTE_FIRST);
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& n : names) EXPECT_NE(find_word(temp_file_list, n.c_str()), nullptr) << n;
  EXPECT_EQ(object_pieces, nullptr);
  remove_unit_outputs();
  for (const std::string& n : names) EXPECT_FALSE(fs::exists(n));
  EXPECT_TRUE(temp_file_list == nullptr || *temp_file_list == '\0') << temp_file_list;
}

}  // namespace
