/*
 * Pins the number of placeholder dummies and the exact report of a failed internal check, which
 * prints its message and then returns to the caller.
 */
#include <gtest/gtest.h>

#include "support/interr.h"

TEST(Placeholders, SixtyDummies) { EXPECT_EQ(placeholder_dummy_count(), 60); }

TEST(InternalCheck, ReportContinues) {
  testing::internal::CaptureStdout();
  internal_check_report("dgraph.c", 12, "NumNodes=%d is < 0 ??", -1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "QUARLING COMPILER INTERNAL ERROR\nLINE 12, FILE dgraph.c\nNumNodes=-1 is < 0 ??\n"
            "(!)Dummy getpid\n(!)Dummy kill\n");
}
