#include <gtest/gtest.h>

#include <regex>

#include "support/phasetimer.h"
#include "support/qrlstor.h"
#include "test_util.h"

namespace {

std::string mask_times(const std::string& s) {
  return std::regex_replace(s, std::regex(R"(\d+\.\d\d\n)"), "T\n");
}

TEST(PhaseTimers, ReportTreeAndDots) {
  ListingCapture cap;
  PhaseTimerInit();
  PhaseTimerStart("Compiler");
  PhaseTimerStart("B");
  PhaseTimerStart("A");
  PhaseTimerStart("A");  // recursion: counted once
  PhaseTimerStop("A");
  PhaseTimerStop("A");
  PhaseTimerStop("B");
  PhaseTimerStart("A");  // same name under another parent: another timer
  PhaseTimerStop("A");
  PhaseTimerStart("A_timer_name_of_thirty_chars__");
  PhaseTimerStop("A_timer_name_of_thirty_chars__");
  PhaseTimerStop("Compiler");
  PhaseTimerStart("Later");  // depth 0 after record 0: not reported
  PhaseTimerStop("Later");
  PhaseTimerReport();
  EXPECT_EQ(mask_times(cap.text()),
            "Compiler.........................T\n"
            "     B................................T\n"
            "          A................................T\n"
            "     A................................T\n"
            "     A_timer_name_of_thirty_chars__...T\n");
}

// One name at one depth under two parents, taken in turn: each start and
// stop finds the timer of its own parent, also after a new unit's
// records replace the earlier ones.
TEST(PhaseTimers, OneNameUnderTwoParentsInTurn) {
  ListingCapture cap;
  PhaseTimerInit();
  PhaseTimerStart("Compiler");
  for (int i = 0; i < 3; ++i) {
    for (const char* parent : {"P", "Q"}) {
      PhaseTimerStart(parent);
      PhaseTimerStart("T");
      PhaseTimerStop("T");
      PhaseTimerStop(parent);
    }
  }
  PhaseTimerStop("Compiler");
  PhaseTimerReport();
  EXPECT_EQ(mask_times(cap.text()),
            "Compiler.........................T\n"
            "     P................................T\n"
            "          T................................T\n"
            "     Q................................T\n"
            "          T................................T\n");
  ListingCapture next;
  PhaseTimerInit();
  PhaseTimerStart("Q");
  PhaseTimerStart("T");
  PhaseTimerStop("T");
  PhaseTimerStop("Q");
  PhaseTimerStart("P");
  PhaseTimerStop("P");
  PhaseTimerReport();
  EXPECT_EQ(mask_times(next.text()),
            "Q................................T\n"
            "     T................................T\n");
}

TEST(PhaseTimers, StorageReportLayout) {
  qrlStorInit(__FILE__, __LINE__);
  {
    // The report that ends an earlier unit leaves the high-water mark at
    // what that unit left allocated, so that this unit's peak is its own.
    ListingCapture earlier;
    PhaseTimerInit();
    StorStatReport();
  }
  ListingCapture cap;
  PhaseTimerInit();
  PhaseTimerReset();
  PhaseTimerStart("Compiler");
  PhaseTimerStart("FE");
  int32_t lt = qrlCreateLifetime(4096, __FILE__, __LINE__);
  QRL_ALLOC(100, lt, "x");  // one chunk: 24 overhead, 4096 room, 104 handed out
  PhaseTimerStop("FE");
  StorStatAdd(40, 0);
  StorStatFree(10, 0);
  PhaseTimerStop("Compiler");
  StorStatReport();
  std::string text = cap.text();
  // Three heading lines of a 34-wide column, three blanks, three 21-wide
  // groups and a 10-wide one; then the 37-wide phase column and 10-wide
  // figures.
  std::string blank37(37, ' '), blank21(21, ' ');
  std::string expected_head =
      "\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=\n" +
      blank37 + blank21 + " " + blank21 + " " + "  qrlstor internal   " + " " + "water mark\n" +
      blank37 + " system malloc calls " + " " + "user calls to qrlstor" + " " +
      " (tuning) statistics " + " " + " analysis \n" + blank37 + "---------------------" + " " +
      "---------------------" + " " + "---------------------" + " " + "----------\n" +
      "Phase" + std::string(32, ' ') + " allocated      freed  allocated      freed   overhead" +
      "   oversize upon entry\n\n";
  ASSERT_EQ(text.substr(0, expected_head.size()), expected_head);
  std::string rest = text.substr(expected_head.size());
  // Compiler saw everything; FE only the lifetime chunk.
  EXPECT_NE(rest.find("Compiler" + std::string(29, '.') +
                      "        40         10        104          0         24       3992          0\n"),
            std::string::npos)
      << rest;
  EXPECT_NE(rest.find("  FE" + std::string(33, '.') +
                      "         0          0        104          0         24       3992          0 << HWM = 4224\n"),
            std::string::npos)
      << rest;
  EXPECT_NE(rest.find("Note:  numbers reported under the column 'allocated' for 'user calls to qrlstor'\n"
                      "       represent aligned sizes.\n"),
            std::string::npos);
  EXPECT_NE(rest.find("\nAllocated_but_not_freed (ABNF) for this compilation unit = 134\n"),
            std::string::npos)
      << rest;
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
}

TEST(PhaseTimers, HighWaterInEarlierUnit) {
  ListingCapture cap;
  PhaseTimerInit();
  PhaseTimerReset();
  PhaseTimerStart("Compiler");
  PhaseTimerStop("Compiler");
  StorStatReport();
  EXPECT_NE(cap.text().find("HWM occurred in earlier compilation unit. HWM = "), std::string::npos);
}

}  // namespace
