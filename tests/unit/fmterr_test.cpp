// Format diagnostics: the encoder's error codes become catalogue messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lexer/fmterr.h"
#include "runtime/fmt/qvffmt.h"

namespace {

// One message as it reached the hook, before any formatting.
struct Logged {
  int msgno;
  SRC_POS pos;
  std::string insert;  // "-" for none
};
std::vector<Logged> g_logged;

// A missing insert is stored as "-" so that it differs from an empty one, which an unknown item
// code produces. The text is copied into a string, so the record does not depend on the caller's
// pointer.
void sink(int msgno, SRC_POS pos, const char* insert) {
  g_logged.push_back({msgno, pos, insert ? insert : "-"});
}

// Sends messages to sink() for the length of a test. The hook is set back to null afterwards,
// because the test of the real message log relies on no hook being installed.
class FmtErr : public ::testing::Test {
 protected:
  void SetUp() override {
    g_logged.clear();
    fmt_error_log_hook = sink;
  }
  void TearDown() override { fmt_error_log_hook = nullptr; }
};

const SRC_POS kPos = {3, 7 << 8 | 12, 7 << 8 | 12};

TEST(FmtItemNames, TableMatchesTheEncodersCodes) {
  // The literal 33 pins the size of the table, and the next check ties it to the encoder's own
  // count. Valid codes are 0 to 32, so the 33 tried at the end is the first one outside.
  EXPECT_EQ(FMT_ITEM_NAME_COUNT, 33);
  EXPECT_EQ(FMT_ITEM_NAME_COUNT, QVF_FMT_NCODES);
  struct {
    int code;
    // Two codes share the name "Q": the Qw.d descriptor and the Q count.
    const char* name;
  } fixed[] = {{QVF_FMT_LPAREN, "("}, {QVF_FMT_REPEAT, "r"}, {QVF_FMT_DOLLAR, "$"},
               {QVF_FMT_I, "I"},      {QVF_FMT_QREAL, "Q"},  {QVF_FMT_EN, "EN"},
               {QVF_FMT_QCOUNT_ITEM, "Q"}, {QVF_FMT_STRING, "'"}, {QVF_FMT_END, ""},
               {QVF_FMT_H, "H"}};
  for (const auto& f : fixed) EXPECT_STREQ(fmt_item_name(f.code), f.name) << f.code;
  // An unknown code yields an empty string, not a null pointer.
  EXPECT_STREQ(fmt_item_name(-1), "");
  EXPECT_STREQ(fmt_item_name(33), "");
}

// Every code's message number exists in the catalogue with the severity
// the code table states, and gets an insert exactly when its text has one.
int g_rows = 0;
// Checks one row of the code table. Rows are counted before the early return, so codes without a
// message enter the total too.
void check_row(int code, int msgno, char sev) {
  g_rows++;
  if (msgno == 0) return;
  SCOPED_TRACE(code);
  EXPECT_EQ(msg_severity(msgno), sev);
  g_logged.clear();
  // The tests that use this have no fixture, so the hook is set here by hand. It is cleared before
  // the ASSERT, which may leave the function early.
  fmt_error_log_hook = sink;
  report_fmt_error(kPos, code, QVF_FMT_I, 0, 'D', 0, 0, 0);
  fmt_error_log_hook = nullptr;
  ASSERT_EQ(g_logged.size(), 1u);
  EXPECT_EQ(g_logged[0].msgno, msgno);
  // Both sides are truth values: an insert was passed exactly when the catalogue text has one
  // place for it.
  EXPECT_EQ(g_logged[0].insert != "-", count_inserts(msg_text(msgno)) == 1);
}

TEST(FmtErrTable, AgreesWithTheCatalogue) {
// Turns each row of fmterr.def into a call of check_row; the insert column is not needed and is
// dropped.
#define FMT_ERR(code, msgno, sev, insert) check_row(code, msgno, sev);
#include "lexer/fmterr.def"
#undef FMT_ERR
  // One row for each code from 1 to 42.
  EXPECT_EQ(g_rows, 42);
  EXPECT_EQ(msg_severity(7017), 'L');
  EXPECT_EQ(count_inserts(msg_text(7017)), 0);
}

// Through the real message log: before any source file is open a message
// is echoed on the error stream at once.
TEST(FmtErrLog, EchoedWithItsInsert) {
  // No hook is installed here, so the text takes the real path. Number 5316 is printed as 5-316
  // and 7020 as 7-020, and the lower-case q is raised to Q in the insert.
  testing::internal::CaptureStderr();
  report_fmt_error(kPos, 9, QVF_FMT_I, 1, 'I', 1, 0, 0);
  report_fmt_error(kPos, 41, QVF_FMT_E, 6, 'q', 1, 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CMD LINE: KRC5-316 (E)  Missing field width for I edit descriptor. A default value is "
            "assumed.\n"
            "CMD LINE: KRC7-020 (L)  Q character is not permitted in the exponent part in standard "
            "Fortran.\n");
}

TEST_F(FmtErr, CodesGiveTheirMessages) {
  // The message can depend on more than the code: the item chooses between 7016 and 7017, and for
  // codes 40 and 41 the insert is the character, raised to upper case, instead of the item name.
  struct {
    int code, item, ch, msgno;
    const char* insert;
  } cases[] = {
      {9, QVF_FMT_I, 'I', 5316, "I"},
      {27, QVF_FMT_QCOUNT_ITEM, 'Q', 7017, "-"},
      {28, QVF_FMT_QCOUNT_ITEM, 'Q', 7017, "-"},
      {27, QVF_FMT_DOLLAR, '$', 7016, "$"},
      {28, QVF_FMT_EN, 'E', 7016, "EN"},
      {40, QVF_FMT_E, 'd', 7020, "D"},
      {40, QVF_FMT_E, 'D', 7020, "D"},
      {41, QVF_FMT_ES, 'q', 7020, "Q"},
      {7, QVF_FMT_NONE, ',', 5314, "-"},
      {36, QVF_FMT_NONE, 0, 5339, "-"},
      {8, 40, 'I', 5315, ""},  // an item code out of range names nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    g_logged.clear();
    // The return value is the number of the message that was logged.
    EXPECT_EQ(report_fmt_error(kPos, c.code, c.item, 5, c.ch, 4, 0, 0), c.msgno);
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0].msgno, c.msgno);
    EXPECT_EQ(g_logged[0].insert, c.insert);
    // The position is passed through unchanged although the offset is 5. Adding the offset is the
    // callback's job, as literal_callback does.
    EXPECT_EQ(g_logged[0].pos.file, kPos.file);
    EXPECT_EQ(g_logged[0].pos.start, kPos.start);
    EXPECT_EQ(g_logged[0].pos.end, kPos.end);
  }
}

TEST_F(FmtErr, CodesWithoutAMessage) {
  // Code 29 is a known code without a message: nothing is logged and 0 is returned.
  EXPECT_EQ(report_fmt_error(kPos, 29, QVF_FMT_I, 0, 0, 0, 0, 0), 0);
  for (int code : {0, 43, -1}) {
    // The codes outside the table print a line on standard output instead of logging. GoogleTest
    // allows one capture of a stream at a time, so each is read before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(report_fmt_error(kPos, code, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              code == 0 ? "No error in format item list.\n"
                        : "Unknown error code from QvfEncodeFmt.\n");
  }
  EXPECT_TRUE(g_logged.empty());
}

// The compile-time callback for a format literal whose text begins after
// the apostrophe in column 10 of line 3: the message lands at that column
// plus the offset plus 1.
constexpr uint32_t kLiteralStart = 3 << 8 | 10;
// Returns 1 so that the encoder goes on after an error and all messages of a format are seen.
int literal_callback(int code, int item, int offset, int ch, int start, int d, int e) {
  // The offset can be added to the packed word because the column is in its low bits: 10 + 4 + 1
  // gives column 15 on the same line. The sum has to stay below 256 or it would run into the line
  // number, and the formats here are far shorter than that.
  uint32_t at = kLiteralStart + offset + 1;
  report_fmt_error({1, at, at}, code, item, offset, ch, start, d, e);
  return 1;
}

using Logs = std::pair<int, std::string>;  // message number and insert

TEST_F(FmtErr, BadFormatsGiveTheirMessages) {
  // The plain level, where extensions pass without a message; STD below adds the Fortran 90 level
  // for the rows that expect a 7000 number.
  constexpr int S = QVF_FMT_ENCODE | QVF_FMT_VFE;
  constexpr int STD = S | QVF_FMT_F90STD;
  struct {
    const char* spec;
    int flags;
    // Each format is made to give exactly one message, so a second one caused by the same mistake
    // fails the case.
    std::vector<Logs> logs;
  } cases[] = {
      {"", S, {{5308, "-"}}},
      {"I5)", S, {{5309, "-"}}},
      {"(0Habc)", S, {{5310, "-"}}},
      {"(2T5)", S, {{5311, "T"}}},
      {"(3)", S, {{5312, "-"}}},
      {"(0I5)", S, {{5313, "-"}}},
      {"(I5,,F8.2)", S, {{5314, "-"}}},
      {"(I5F8.2)", S, {{5315, "I"}}},
      {"(I)", S, {{5316, "I"}}},
      {"(P)", S, {{5317, "-"}}},
      {"(+P)", S, {{5318, "-"}}},
      {"(T)", S, {{5319, "T"}}},
      {"(TL0)", S, {{5320, "TL"}}},
      {"(K)", S, {{5321, "-"}}},
      {"(I5", S, {{5322, "-"}}},
      {"(I5.)", S, {{5323, "I"}}},
      {"(F8)", S, {{5324, "F"}}},
      {"(F8.)", S, {{5325, "F"}}},
      {"(E8.2E)", S, {{5326, "E"}}},
      {"(Habc)", S, {{5327, "-"}}},
      {"(I0)", S, {{5328, "I"}}},
      {"(I5.99999999999)", S, {{5329, "-"}}},
      {"(F5.99999999999)", S, {{5330, "-"}}},
      {"(E9.2E0)", S, {{5331, "-"}}},
      {"('ab)", S, {{5332, "-"}}},
      {"(9Hab)", S, {{5333, "-"}}},
      {"($)", STD, {{7016, "$"}}},
      {"(X)", STD, {{7016, "X"}}},
      {"(Q)", STD | QVF_FMT_QCOUNT, {{7017, "-"}}},
      {"(2'ab')", STD, {{7018, "'"}}},
      {"(I2.3)", S, {{5334, "I"}}},
      {"(F2.3)", S, {{5335, "F"}}},
      {"(E2.1E3)", S, {{5336, "E"}}},
      {"(E4.2E3)", S, {{5337, "E"}}},
      {"(I5)x", S, {{5338, "-"}}},
      {"(I<N)", S, {{5340, "-"}}},
      {"(-<N>P)", S, {{5341, "-"}}},
      {"(3Habc)", STD | QVF_FMT_F90PURE, {{7019, "-"}}},
      {"(E9.2D2)", STD, {{7020, "D"}}},
      {"(E9.2Q2)", STD, {{7020, "Q"}}},
      {"(<N>Hab)", S, {{5342, "-"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    g_logged.clear();
    int n = 0, len = 0;
    QvfFmtItem* items = nullptr;
    char* text = nullptr;
    // The encoder's results are not examined; they are collected only to be freed.
    QvfEncodeFmt(c.spec, (int)std::string(c.spec).size(), c.flags, literal_callback, &n, &items,
                 &text, &len);
    QvfFreeFmt(items, text);
    std::vector<Logs> got;
    // Positions are left out of this comparison, as the next test covers them.
    for (const Logged& l : g_logged) got.push_back({l.msgno, l.insert});
    EXPECT_EQ(got, c.logs);
  }
}

// An extra comma at offset 4 of a literal whose text starts in column 11
// is reported in column 10 + 4 + 1.
TEST_F(FmtErr, MessageAtTheColumnOfTheError) {
  char* text = nullptr;
  int len = 0;
  QvfEncodeFmt("(I5,,F8.2)", 10, QVF_FMT_ENCODE, literal_callback, nullptr, nullptr, &text, &len);
  QvfFreeFmt(nullptr, text);
  ASSERT_EQ(g_logged.size(), 1u);
  EXPECT_EQ(g_logged[0].msgno, 5314);
  EXPECT_EQ(g_logged[0].pos.start, 3u << 8 | 15);
  EXPECT_EQ(g_logged[0].pos.end, 3u << 8 | 15);
}

}  // namespace
