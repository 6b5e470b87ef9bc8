// The Fortran-source route when the unit's printer switches ask for the
// source dump and the quit after it: the route succeeds without running
// the second compiler, removes its source file and asks the driver to end
// the command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/drvstate.h"
#include "driver/route.h"
#include "hil/hilcom.h"
#include "hilgen/hilgen.h"
#include "support/options.h"
#include "support/tempfiles.h"

namespace fs = std::filesystem;

namespace {

TEST(FortranSourceRoute, QuitAfterTheSourceDumpEndsTheCommandNormally) {
  char tmpl[] = "/tmp/yf90-f77route-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  setenv("TMPDIR", dir.c_str(), 1);
  forget_temp_files();
  HILCOM* unit = hilInit(0, 0);
  init_hilcom(unit);
  unit->UnitOptions[2] |= 0x40;  // asti_hilfor0: the source dump
  unit->UnitOptions[3] |= 0x01;  // asti_hilfor2: quit after it
  testing::internal::CaptureStdout();
  int rc = route_fortran_source((dir + "/u.o").c_str(), unit, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(quit_after_dump, 1);
  EXPECT_NE(out.find("(hilsrc) is not available"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(temp_file_list == nullptr || *temp_file_list == '\0');
  hilRelease(unit);
  hilComP = nullptr;
  driver_reset_run();
  EXPECT_EQ(quit_after_dump, 0);
  forget_temp_files();
  unsetenv("TMPDIR");
  fs::remove_all(dir);
}

}  // namespace
