// The FORTRAN 77 output of a unit: appended to "<source>.f77", and a
// warning with the name when the file cannot be opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hil/hilcom.h"
#include "hilgen/hilgen.h"
#include "support/options.h"

namespace fs = std::filesystem;

namespace {

// F77Gen takes the file name and the qvfp switch from the process-wide options, so the fixture
// saves these together with hilComP and puts them back. Output goes to a new directory per test,
// which keeps files of an earlier run from changing the sizes.
struct F77Output : ::testing::Test {
  char saved_name[256];
  int32_t saved_qvfp = 0;
  HILCOM* saved = nullptr;
  HILCOM* unit = nullptr;
  std::string dir;
  void SetUp() override {
    snprintf(saved_name, sizeof saved_name, "%s", file_options.source_name.value);
    saved_qvfp = file_options.qvfp.value;
    saved = hilComP;
    unit = hilInit(0, 0);
    hilComP = saved;
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/yf90-f77gen-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    snprintf(file_options.source_name.value, sizeof file_options.source_name.value, "%s", saved_name);
    file_options.qvfp.value = saved_qvfp;
    hilRelease(unit);
    hilComP = saved;
    fs::remove_all(dir);
  }
  void source(const std::string& name) {
    snprintf(file_options.source_name.value, sizeof file_options.source_name.value, "%s", name.c_str());
  }
};

TEST_F(F77Output, TwoUnitsAppendToOneFile) {
  source(dir + "/p");
  F77Gen(unit);
  auto size = fs::file_size(dir + "/p.f77");
  EXPECT_GT(size, 0u);
  F77Gen(unit);
  // The same unit gives the same text, so appending doubles the size exactly; opening the file
  // anew would leave it at the first size.
  EXPECT_EQ(fs::file_size(dir + "/p.f77"), 2 * size);
  // The unit is passed as an argument, and the current unit must be the same afterwards as before.
  EXPECT_EQ(hilComP, saved);
  file_options.qvfp.value = 1;
  F77Gen(unit);
  EXPECT_TRUE(fs::exists(dir + "/p.f77.f"));
}

TEST_F(F77Output, AMissingDirectoryWarnsWithTheName) {
  source(dir + "/none/p");
  testing::internal::CaptureStderr();
  F77Gen(unit);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(dir + "/none/p.f77"), std::string::npos) << err;
  // Failure to open the file must not create the directory on the way.
  EXPECT_FALSE(fs::exists(dir + "/none"));
}

}  // namespace
