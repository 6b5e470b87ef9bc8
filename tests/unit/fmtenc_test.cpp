// The FORMAT encoder: what it accepts, what it reports, what it encodes, and
// that the decoder reads the encoded form back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lexer/fmterr.h"
#include "runtime/fmt/qvffmt.h"

namespace {

// Flag words as the callers pass them.
constexpr int STMT = QVF_FMT_ENCODE | QVF_FMT_VFE;  // FORMAT statement, extended level
// Leaves out QVF_FMT_VFE, so a '<' is refused with code 14 instead of starting an expression.
constexpr int CONST = QVF_FMT_ENCODE;               // constant format
// The standard-level flags add messages but do not change the encoding: "(I5,X)" gives "@I5X1"
// with STMT and with STD90, and with STD90 code 28 as well.
constexpr int STD90 = STMT | QVF_FMT_F90STD;
constexpr int PURE90 = STMT | QVF_FMT_F90STD | QVF_FMT_F90PURE;
constexpr int STD77 = STMT | QVF_FMT_F77STD;
constexpr int QC = STMT | QVF_FMT_QCOUNT;
constexpr int NONE = QVF_FMT_NONE;

// One call of the callback. The offset counts from 0 in the specification: in "(I5,,F8.2)" the
// second comma is at offset 4, so the entry is {7, NONE, 4}. The defaulted comparison lets whole
// vectors be compared at once.
struct Err {
  int code, item, offset;
  bool operator==(const Err&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the three
// numbers instead of raw bytes.
void PrintTo(const Err& e, std::ostream* os) {
  *os << "{" << e.code << ", " << e.item << ", " << e.offset << "}";
}

// The callback is a plain function with no context argument, so what it sees goes into globals.
// encode() clears both vectors before each run.
std::vector<Err> g_errs;
std::vector<int> g_chars;
// Number of errors after which record() asks the encoder to stop; a negative value means no limit.
// encode() does not reset it, so a test that sets it must put it back.
int g_stop_after = -1;

// Returns nonzero to go on and 0 to stop. With g_stop_after at 1 the first error already makes 1 <
// 1 false.
int record(int code, int item, int offset, int ch, int, int, int) {
  g_errs.push_back({code, item, offset});
  g_chars.push_back(ch);
  return g_stop_after < 0 || (int)g_errs.size() < g_stop_after;
}

// Owned copies of everything a run produced, usable after the encoder's buffers are released.
// has_text tells a missing text from an empty one.
struct Result {
  int rc;
  std::string enc;
  bool has_text;
  std::vector<QvfFmtItem> items;
  std::vector<Err> errs;
};

Result encode(std::string_view spec, int flags) {
  g_errs.clear();
  g_chars.clear();
  // With n at -1, a call that leaves it untouched makes the copy loop below run zero times.
  int n = -1, len = -1;
  QvfFmtItem* items = nullptr;
  char* text = nullptr;
  Result r;
  // The length is passed on its own, so a specification may contain zero bytes; the test of all
  // string bytes depends on that.
  r.rc = QvfEncodeFmt(spec.data(), (int)spec.size(), flags, record, &n, &items, &text, &len);
  r.has_text = text != nullptr;
  if (text) {
    // The terminator is present but is not counted in len.
    EXPECT_EQ(text[len], '\0');
    r.enc.assign(text, len);
  }
  for (int i = 0; i < n; i++) r.items.push_back(items[i]);
  r.errs = g_errs;
  // Both pointers go back whatever rc was, null ones included, and after the copies above have
  // been taken.
  QvfFreeFmt(items, text);
  return r;
}

// Walks the encoded text item by item. The decoder returns the position of the next item, 0 at the
// end and a negative value for damage, so the loop stops on either and the check after it tells
// them apart. The callers keep enc alive for as long as they use the decoded items.
std::vector<QvfFmtEdit> decode(const std::string& enc) {
  std::vector<QvfFmtEdit> out;
  QvfFmtEdit e;
  int p = 0;
  while ((p = QvfDecodeFmt(enc.data(), (int)enc.size(), p, &e)) > 0) out.push_back(e);
  EXPECT_EQ(p, 0) << "damaged encoding " << enc;
  return out;
}

// An absent number gives no text at all, so a missing width stays missing when the format is
// written out again.
std::string num_text(const QvfFmtNum& n) {
  if (n.kind == QVF_NUM_CONST) return std::to_string(n.value);
  // The encoded text holds the number of an expression and not its source, so a made-up name such
  // as <v2> serves as well. Re-encoding numbers the expressions by position, which is why
  // to_fortran must write them in their encoded order: repeat count first, then the fields from
  // left to right.
  if (n.kind == QVF_NUM_VFE) return "<v" + std::to_string(n.value) + ">";
  return "";
}

// Writes decoded items back as a format specification.
std::string to_fortran(const std::vector<QvfFmtEdit>& items) {
  // The encoded text leaves out the outermost parentheses, so they are put back here: "@I5"
  // becomes "(I5)" and "@" becomes "()".
  std::string s = "(";
  bool first = true;
  for (const QvfFmtEdit& e : items) {
    // Commas go between all neighbours except after '(' and before ')'. Without them "@I5F8.2"
    // would come back as "(I5F8.2)", which reports code 8, and a repeat count could run into the
    // digits before it.
    if (!first && e.code != QVF_FMT_RPAREN) s += ",";
    first = e.code == QVF_FMT_LPAREN;
    s += num_text(e.repeat);
    switch (e.code) {
      // P and X keep their number in f[0], yet Fortran wants it in front of the letter: "@P-1" is
      // written as "-1P" and "@X3" as "3X".
      case QVF_FMT_P:
        s += num_text(e.f[0]) + "P";
        break;
      case QVF_FMT_X:
        s += num_text(e.f[0]) + "X";
        break;
      case QVF_FMT_STRING:
      case QVF_FMT_H: {
        // e.length counts the bytes of the literal itself, not of its encoded form. For
        // "#5.<a>~7Eb" it is 5 although seven characters follow the point; QvfFmtLiteral turns ~7E
        // back into '~'.
        std::string lit(e.length, '\0');
        QvfFmtLiteral(&e, lit.data());
        // A Hollerith literal is delimited by its count, so its bytes are written as they are,
        // quotes and parentheses included.
        if (e.code == QVF_FMT_H) {
          s += std::to_string(e.length) + "H" + lit;
        } else {
          s += "'";
          // Apostrophes are doubled: the four bytes of it's are written as 'it''s'. A literal that
          // was quoted with '"' also comes back in apostrophes, which encodes the same.
          for (char c : lit) s += c == '\'' ? std::string("''") : std::string(1, c);
          s += "'";
        }
        break;
      }
      default:
        // The source name can differ from the encoded letter: N is written as EN, S as ES, and l
        // and r as TL and TR.
        s += fmt_item_name(e.code);
        s += num_text(e.f[0]);
        // The point is written even when the width is absent, so "@E.2" gives "E.2".
        if (e.f[1].kind || e.f[2].kind) s += "." + num_text(e.f[1]);
        // E will do for any exponent letter, because "E12.4D3" and "E12.4E3" both encode to
        // "@E12.4.3".
        if (e.f[2].kind) s += "E" + num_text(e.f[2]);
    }
  }
  return s + ")";
}

// Encoding the decoded items again gives the same encoded text.  A lone
// "Q" is the Q count with the qcount flag and a Qw.d without its width
// otherwise, so the flag follows the items; a format with both has no
// text form.
void expect_round_trip(const std::string& enc, int flags) {
  std::vector<QvfFmtEdit> items = decode(enc);
  bool count = false, bare_q = false;
  for (const QvfFmtEdit& e : items) {
    count |= e.code == QVF_FMT_QCOUNT_ITEM;
    bare_q |= e.code == QVF_FMT_QREAL && e.f[0].kind == QVF_NUM_ABSENT;
  }
  if (count && bare_q) return;
  // The level flags only add messages, which are not looked at here. The encode and expression
  // flags stay as the caller gave them.
  flags &= ~(QVF_FMT_F77STD | QVF_FMT_F90STD | QVF_FMT_F90PURE | QVF_FMT_QCOUNT);
  if (count) flags |= QVF_FMT_QCOUNT;
  std::string again = to_fortran(items);
  Result r = encode(again, flags);
  // The messages of the second run are deliberately not compared. "@IFLE.2" is written as
  // "(I,F,L,E.2)", which reports missing widths again but must still encode to the same text.
  EXPECT_EQ(r.enc, enc) << "re-encoded from " << again;
}

// ---- accepted ----

struct Accepted {
  const char* spec;
  // Also handed to expect_round_trip, which derives the flags of the second run from it.
  int flags;
  // A repeat count is marked with '*', so "(3I5,2(I5,F8.2))" gives "@*3I5*2(I5F8.2)"; without the
  // mark, its digits would join a number before it. Strings are '#', length, point and bytes, and
  // "<2" stands for the second expression of the format.
  const char* enc;
};

// Every edit descriptor of Fortran 90, without a message at the Fortran 90
// level, and what it encodes to.
const Accepted kFortran90[] = {
    {"(I5)", STD90, "@I5"},
    {"(I5.3,I5.0)", STD90, "@I5.3I5.0"},
    {"(B8,B8.8,O6,O6.2,Z4,Z4.4)", STD90, "@B8B8.8O6O6.2Z4Z4.4"},
    {"(F8.2,F8.0,D20.10)", STD90, "@F8.2F8.0D20.10"},
    {"(E12.4,E12.4E3,EN12.3,EN12.3E2,ES12.3,ES12.3E2)", STD90, "@E12.4E12.4.3N12.3N12.3.2S12.3S12.3.2"},
    {"(G12.4,G12.4E2)", STD90, "@G12.4G12.4.2"},
    {"(L2,A,A10)", STD90, "@L2AA10"},
    {"('abc',\"a\"\"b\",'it''s','')", STD90, "@#3.abc#3.a\"b#4.it's#0."},
    {"(3Habc,2H)))", STD90, "@H3.abcH2.))"},
    {"(3X,T10,TL3,TR3)", STD90, "@X3T10l3r3"},
    {"(/,3/,I5/I3,I5:I3,//)", STD90, "@/*3/I5/I3I5:I3//"},
    {"(S,SP,SS,BN,BZ)", STD90, "@spnbz"},
    {"(1P,-1P,+2P,0PF8.2,1PE12.4,2P3E12.4,-1PG12.4)", STD90, "@P1P-1P2P0F8.2P1E12.4P2*3E12.4P-1G12.4"},
    {"(3I5,2(I5,F8.2),2(3(I2),1X))", STD90, "@*3I5*2(I5F8.2)*2(*3(I2)X1)"},
    {"()", STD90, "@"},
    {"  ( i 5 , f 8 . 2 ,1 0X)  ", STD90, "@I5F8.2X10"},
    {"('<a>~b')", STD90, "@#5.<a>~7Eb"},
    // the same descriptors in FORTRAN 77
    {"(I5.2,F8.2,E12.4E3,D20.10,G12.4E2,L2,A,A10,'x',3Habc,3X,T10,TL3,TR3,/,:,S,SP,SS,BN,BZ,1PE12.4)",
     STD77, "@I5.2F8.2E12.4.3D20.10G12.4.2L2AA10#1.xH3.abcX3T10l3r3/:spnbzP1E12.4"},
    // extensions at the extended level
    {"(I5,X,$)", STMT, "@I5X1$"},
    {"(Q10.3,2'ab',E12.4D3,E12.4Q3)", STMT, "@Q10.3*2#2.abE12.4.3E12.4.3"},
    {"(Q,Q10.3)", QC, "@qQ10.3"},
    {"(<N>I5,I<W>.<M>,<K>X,<S>P,E12.4E<E>,<R>(A))", STMT, "@*<1I5I<2.<3X<4P<5E12.4.<6*<7(A)"},
};

// Success needs more than rc 1, since the encoder also returns 1 after errors it could work
// around. The empty error list is what proves that a format was accepted.
TEST(FmtEncoder, Fortran90DescriptorsAccepted) {
  for (const Accepted& c : kFortran90) {
    SCOPED_TRACE(c.spec);
    Result r = encode(c.spec, c.flags);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.errs, std::vector<Err>{});
    EXPECT_EQ(r.enc, c.enc);
    expect_round_trip(r.enc, c.flags);
  }
}

// ---- rejected ----

struct Rejected {
  const char* spec;
  int flags;
  // Errors in the order they are reported. An offset points at the start of an item or at the
  // place where something was missed: "(I5.7,B2.3)" reports code 31 at 1, where I5.7 starts, and
  // "(I5.,B2.)" reports code 16 at 4, just after the point. Two rows expect no error and stand
  // beside similar formats that do give one.
  std::vector<Err> errs;
  const char* enc;  // what is encoded with the assumptions made
};

// The rows follow the error codes roughly in order; codes 29 and 36 have no row. A null enc marks
// a specification that is empty or blank, where no assumption can be made.
const Rejected kRejected[] = {
    {"", STMT, {{1, NONE, 0}}, nullptr},
    {"   ", STMT, {{1, NONE, 0}}, nullptr},
    {"I5)", STMT, {{2, QVF_FMT_LPAREN, 0}}, "@I5"},
    {"(0Habc,I2)", STMT, {{3, QVF_FMT_H, 1}}, "@I2"},
    {"(2T5,2TL1,2SP,2BN,2:)", STMT,
     {{4, QVF_FMT_T, 1}, {4, QVF_FMT_TL, 5}, {4, QVF_FMT_SP, 10}, {4, QVF_FMT_BN, 14}, {4, QVF_FMT_COLON, 18}},
     "@T5l1pb:"},
    {"(2Q)", QC, {{4, QVF_FMT_QCOUNT_ITEM, 1}}, "@q"},
    {"(3,I5,4)", STMT, {{5, QVF_FMT_REPEAT, 1}, {5, QVF_FMT_REPEAT, 6}}, "@I5"},
    {"(0I5,-3I5,2147483648I5)", STMT,
     {{6, QVF_FMT_REPEAT, 1}, {6, QVF_FMT_REPEAT, 5}, {6, QVF_FMT_REPEAT, 10}}, "@I5I5I5"},
    {"(I5,,F8.2)", STMT, {{7, NONE, 4}}, "@I5F8.2"},
    {"(,I5,)", STMT, {{7, NONE, 1}, {7, NONE, 4}}, "@I5"},
    {"(I5F8.2,'a'I2,2(I1)X)", STMT,
     {{8, QVF_FMT_I, 3}, {8, QVF_FMT_STRING, 11}, {8, QVF_FMT_RPAREN, 19}}, "@I5F8.2#1.aI2*2(I1)X1"},
    {"(1PI5)", STMT, {{8, QVF_FMT_P, 3}}, "@P1I5"},
    {"(I5 3/)", STMT, {}, "@I53/"},  // blanks do not count: I53 and a slash
    {"(I,F,L,E.2)", STMT, {{9, QVF_FMT_I, 1}, {9, QVF_FMT_F, 3}, {9, QVF_FMT_L, 5}, {9, QVF_FMT_E, 7}},
     "@IFLE.2"},
    {"(P,F8.2)", STMT, {{10, QVF_FMT_P, 1}}, "@P0F8.2"},
    {"(+P,99999999999P)", STMT, {{11, QVF_FMT_P, 1}, {11, QVF_FMT_P, 4}}, "@P0P0"},
    {"(T,TL,TR)", STMT, {{12, QVF_FMT_T, 1}, {12, QVF_FMT_TL, 3}, {12, QVF_FMT_TR, 6}}, "@"},
    {"(T0,TR0,0X,I2)", STMT, {{13, QVF_FMT_T, 2}, {13, QVF_FMT_TR, 6}, {13, QVF_FMT_X, 8}}, "@I2"},
    {"(K5,I3,W)", STMT, {{14, NONE, 1}, {14, NONE, 7}}, "@I3"},
    {"(I5,())", STMT, {{14, QVF_FMT_LPAREN, 4}}, "@I5"},
    {"(<N>I5)", CONST, {{14, NONE, 1}}, "@I5"},  // no expressions in a constant format
    {"(<>I5)", STMT, {{14, NONE, 1}}, "@I5"},
    {"(I5,(I2)", STMT, {{15, QVF_FMT_END, 8}}, "@I5(I2)"},
    {"(I5,(", STMT, {{14, QVF_FMT_LPAREN, 4}, {15, QVF_FMT_END, 5}}, "@I5"},
    {"(I5.,B2.)", STMT, {{16, QVF_FMT_I, 4}, {16, QVF_FMT_B, 8}}, "@I5B2"},
    {"(F8,E12,G9,EN8,D7)", STMT,
     {{17, QVF_FMT_F, 3}, {17, QVF_FMT_E, 7}, {17, QVF_FMT_G, 10}, {17, QVF_FMT_EN, 14}, {17, QVF_FMT_D, 17}},
     "@F8E12G9N8D7"},
    {"(F8.,ES9.)", STMT, {{18, QVF_FMT_F, 4}, {18, QVF_FMT_ES, 9}}, "@F8S9"},
    {"(E12.4E,G9.2E)", STMT, {{19, QVF_FMT_E, 7}, {19, QVF_FMT_G, 13}}, "@E12.4G9.2"},
    {"(Habc,I2)", STMT, {{20, QVF_FMT_H, 1}}, "@I2"},
    {"(I0,A0,F0.2)", STMT, {{21, QVF_FMT_I, 2}, {21, QVF_FMT_A, 5}, {21, QVF_FMT_F, 8}}, "@IAF.2"},
    {"(I5.99999999999)", STMT, {{22, QVF_FMT_I, 4}}, "@I5"},
    {"(F5.99999999999)", STMT, {{23, QVF_FMT_F, 4}}, "@F5"},
    {"(E12.4E0)", STMT, {{24, QVF_FMT_E, 7}}, "@E12.4"},
    {"(I2,'abc)", STMT, {{25, QVF_FMT_STRING, 4}}, "@I2#4.abc)"},
    {"(I2,9Habc)", STMT, {{26, QVF_FMT_H, 4}}, "@I2"},
    {"($,Q10.3,A)", STD90, {{27, QVF_FMT_DOLLAR, 1}, {27, QVF_FMT_QREAL, 3}}, "@$Q10.3A"},
    {"(Q,Q8.2)", QC | QVF_FMT_F90STD, {{27, QVF_FMT_QCOUNT_ITEM, 1}, {27, QVF_FMT_QREAL, 3}}, "@qQ8.2"},
    {"(Q)", STMT, {{9, QVF_FMT_QREAL, 1}}, "@Q"},  // without qcount every Q has a width
    {"(I5,X)", STD90, {{28, QVF_FMT_X, 4}}, "@I5X1"},
    {"(B8,O6,Z4,EN12.3,ES12.3,I5)", STD77,
     {{28, QVF_FMT_B, 1}, {28, QVF_FMT_O, 4}, {28, QVF_FMT_Z, 7}, {28, QVF_FMT_EN, 10}, {28, QVF_FMT_ES, 17}},
     "@B8O6Z4N12.3S12.3I5"},
    {"(2'ab')", STD90, {{30, QVF_FMT_STRING, 1}}, "@*2#2.ab"},
    {"(I5.7,B2.3)", STMT, {{31, QVF_FMT_I, 1}, {31, QVF_FMT_B, 6}}, "@I5.7B2.3"},
    {"(F4.6,E5.6E2)", STMT, {{32, QVF_FMT_F, 1}, {32, QVF_FMT_E, 6}}, "@F4.6E5.6.2"},
    {"(E6.2E9)", STMT, {{33, QVF_FMT_E, 1}}, "@E6.2.9"},
    {"(E8.4E5)", STMT, {{34, QVF_FMT_E, 1}}, "@E8.4.5"},
    {"(I5) x", STMT, {{35, QVF_FMT_END, 5}}, "@I5"},
    {"(I5))", STMT, {{35, QVF_FMT_END, 4}}, "@I5"},
    {"(I<N,F8.2)", STMT, {{37, NONE, 4}}, "@I<1F8.2"},
    {"(-<N>P)", STMT, {{38, QVF_FMT_P, 1}}, "@P<1"},
    {"(3Habc,I2)", PURE90, {{39, QVF_FMT_H, 1}}, "@H3.abcI2"},
    {"(3Habc)", STD90, {}, "@H3.abc"},  // obsolescent only at the pure level
    {"(E12.4D3,ES9.2q1)", STD90, {{40, QVF_FMT_E, 6}, {41, QVF_FMT_ES, 14}}, "@E12.4.3S9.2.1"},
    {"(<N>Habc,I2)", STMT, {{42, QVF_FMT_H, 1}}, "@I2"},
    {"(E12.4EN12.3)", STMT, {{8, QVF_FMT_E, 6}}, "@E12.4N12.3"},
};

TEST(FmtEncoder, RejectedFormatsReportTheirCodes) {
  for (const Rejected& c : kRejected) {
    SCOPED_TRACE(c.spec);
    Result r = encode(c.spec, c.flags);
    // Compares the whole list, so an extra, missing or reordered report fails as well.
    EXPECT_EQ(r.errs, c.errs);
    if (c.enc) {
      // An error does not make the call fail: the encoder repairs or drops the item and goes on,
      // and the repaired text must round-trip like any other.
      EXPECT_EQ(r.rc, 1);
      EXPECT_EQ(r.enc, c.enc);
      expect_round_trip(r.enc, c.flags);
    } else {
      EXPECT_EQ(r.rc, 0);
      EXPECT_FALSE(r.has_text);
    }
  }
}

// The character given to the callback is the one at the error's offset; for
// an exponent letter it tells D from Q.
TEST(FmtEncoder, CallbackGetsTheCharacter) {
  // The exponent letter sits at offset 6 and the extra comma at 12. The letter arrives as written,
  // in lower case.
  encode("(E12.4d3,I5,,I2)", STD90);
  ASSERT_EQ(g_errs, (std::vector<Err>{{40, QVF_FMT_E, 6}, {7, NONE, 12}}));
  EXPECT_EQ(g_chars, (std::vector<int>{'d', ','}));
  encode("(I5", STMT);
  EXPECT_EQ(g_chars, std::vector<int>{0});  // at the end of the text
}

// A format read at run time may nest deeply; nesting costs no machine stack.
TEST(FmtEncoder, DeepNesting) {
  const int depth = 200000;
  std::string spec = std::string(depth, '(') + "I5" + std::string(depth, ')');
  Result r = encode(spec, STMT);
  EXPECT_EQ(r.errs, std::vector<Err>{});
  EXPECT_EQ(r.enc, "@" + std::string(depth - 1, '(') + "I5" + std::string(depth - 1, ')'));
  // The outermost pair is not encoded, which leaves depth - 1 opening items, the I5 and depth - 1
  // closing items: 2 * 200000 - 1 = 399999.
  EXPECT_EQ(decode(r.enc).size(), 2u * depth - 1);
}

// ---- variable format expressions ----

TEST(FmtEncoder, ExpressionItems) {
  // The third expression holds a comma, parentheses and a quoted '>', none of which may end it.
  const std::string spec = "(<N>I5,<M+1>X,<f(a,'>')>P,I<W>)";
  Result r = encode(spec, STMT);
  EXPECT_EQ(r.errs, std::vector<Err>{});
  // Expressions are numbered from 1 in source order, so "<1" refers to items[0].
  EXPECT_EQ(r.enc, "@*<1I5X<2P<3I<4");
  const std::vector<std::string> exprs = {"N", "M+1", "f(a,'>')", "W"};
  ASSERT_EQ(r.items.size(), exprs.size());
  for (size_t i = 0; i < exprs.size(); i++) {
    const QvfFmtItem& it = r.items[i];
    // offset points just past the '<', and length is that of the expression plus 2. For <N> at the
    // start, offset is 2 and length 3: one character of text, with '<' at 1 and '>' at 3.
    EXPECT_EQ(spec.substr(it.offset, it.length - 2), exprs[i]);
    EXPECT_EQ(spec[it.offset - 1], '<');
    EXPECT_EQ(spec[it.offset + it.length - 2], '>');
  }
}

// With no '>', the expression ends before a comma or closing parenthesis outside its own
// parentheses, or at the end of the text. MAX(A,B) therefore keeps its inner comma.
TEST(FmtEncoder, ExpressionWithoutClosingBracket) {
  struct {
    const char* spec;
    const char* expr;
  } cases[] = {{"(I<N,F8.2)", "N"}, {"(I<MAX(A,B))", "MAX(A,B)"}, {"(I<N", "N"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    std::string spec = c.spec;
    Result r = encode(spec, STMT);
    // The item is recorded in spite of the error, since the encoded text refers to it.
    ASSERT_EQ(r.items.size(), 1u);
    ASSERT_FALSE(r.errs.empty());
    EXPECT_EQ(r.errs[0].code, 37);
    const QvfFmtItem& it = r.items[0];
    EXPECT_EQ(spec.substr(it.offset, it.length - 2), c.expr);
    // length still counts 2 extra when no '>' was found. In "(I<N" the offset is 3 and the length
    // 3, which together pass the size of 4; without the 2 they end exactly there.
    EXPECT_LE(it.offset + it.length - 2, (int)spec.size());
  }
}

// ---- flags and results ----

TEST(FmtEncoder, WithoutEncodeFlagOnlyChecks) {
  // Checking alone still collects the expressions and reports errors; only the text is left out.
  Result r = encode("(<N>I5,,A)", QVF_FMT_VFE);
  EXPECT_EQ(r.rc, 1);
  EXPECT_FALSE(r.has_text);
  EXPECT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.errs, (std::vector<Err>{{7, NONE, 7}}));
}

TEST(FmtEncoder, CallbackCanStopTheEncoder) {
  // The first extra comma stops the run, so the second is never reported and neither text nor
  // items are handed out.
  g_stop_after = 1;
  Result r = encode("(I5,,F8.2,,A)", STMT);
  // Put back straight after the call, before any check, or later tests would be cut short too.
  g_stop_after = -1;
  EXPECT_EQ(r.rc, 0);
  EXPECT_FALSE(r.has_text);
  EXPECT_TRUE(r.items.empty());
  EXPECT_EQ(r.errs, (std::vector<Err>{{7, NONE, 4}}));
}

TEST(FmtEncoder, NullCallbackAndNullResults) {
  char* text = nullptr;
  int len = 0;
  // Without a callback nothing can stop the encoder, so the extra comma is skipped silently and
  // the rest is encoded.
  EXPECT_EQ(QvfEncodeFmt("(I5,,A)", 7, STMT, nullptr, nullptr, nullptr, &text, &len), 1);
  EXPECT_EQ(std::string(text, len), "@I5A");
  QvfFreeFmt(nullptr, text);
  // This format has both an expression and a text to deliver, and every result pointer is null.
  EXPECT_EQ(QvfEncodeFmt("(<N>I5)", 7, STMT, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// Every byte of a string survives; the encoded text stays printable.
TEST(FmtEncoder, StringBytesArePrintableAndComeBack) {
  std::string content;
  for (int c = 0; c < 256; c++)
    if (c != '\'') content += (char)c;
  // The first two of the three apostrophes are a doubled one inside the literal and the third
  // closes it. The literal thus has the 255 other byte values and one apostrophe, 256 bytes in
  // all.
  std::string spec = "('" + content + "''',A)";
  Result r = encode(spec, STMT);
  EXPECT_EQ(r.errs, std::vector<Err>{});
  for (unsigned char c : r.enc) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << (int)c;
  std::vector<QvfFmtEdit> items = decode(r.enc);
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].code, QVF_FMT_STRING);
  // Checked with ASSERT because the buffer below is sized from it.
  ASSERT_EQ(items[0].length, 256);
  std::string back(items[0].length, '\0');
  EXPECT_EQ(QvfFmtLiteral(&items[0], back.data()), 256);
  EXPECT_EQ(back, content + "'");
  EXPECT_EQ(items[1].code, QVF_FMT_A);
}

// Whatever the input, the encoded text is printable, decodes to its end,
// and encodes again to itself.
TEST(FmtEncoder, RandomFormatsRoundTrip) {
  // The comma appears twice to make it more likely. There is no '<', so expressions are not
  // covered by this test.
  const std::string alphabet = "(),,.IFEDGLABOZXTRSPNHQ$:/'\"+-0123456789 ~";
  const int kFlags[] = {STMT, CONST, STD90, STD77, PURE90, QC};
  uint32_t seed = 12345;
  // A fixed seed makes each run try the same formats. Unsigned arithmetic wraps by definition, and
  // the upper half is used because the low bits of such a generator repeat after short periods.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int iter = 0; iter < 20000; iter++) {
    std::string spec = "(";
    for (int i = next() % 20; i > 0; i--) spec += alphabet[next() % alphabet.size()];
    spec += ")";
    int flags = kFlags[next() % 6];
    Result r = encode(spec, flags);
    if (!r.rc) continue;
    SCOPED_TRACE(spec);
    for (unsigned char c : r.enc) ASSERT_TRUE(c >= 0x20 && c <= 0x7E);
    expect_round_trip(r.enc, flags);
    // Stops at the first bad format instead of flooding the log with the remaining iterations.
    if (HasFailure()) return;
  }
}

// ---- decoder ----

TEST(FmtDecoder, ReadsFieldsBack) {
  // Gives eight items, because the inner parentheses and the scale factor before E each count as
  // one.
  Result r = encode("(2(I5.3),-2PE12.4E<K>,'ab',TL3,A)", STMT);
  std::vector<QvfFmtEdit> d = decode(r.enc);
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[0].code, QVF_FMT_LPAREN);
  EXPECT_EQ(d[0].repeat.kind, QVF_NUM_CONST);
  EXPECT_EQ(d[0].repeat.value, 2);
  EXPECT_EQ(d[1].code, QVF_FMT_I);
  EXPECT_EQ(d[1].repeat.kind, QVF_NUM_ABSENT);
  EXPECT_EQ(d[1].f[0].value, 5);
  EXPECT_EQ(d[1].f[1].value, 3);
  // An absent field is recognised by its kind, not by its value.
  EXPECT_EQ(d[1].f[2].kind, QVF_NUM_ABSENT);
  EXPECT_EQ(d[2].code, QVF_FMT_RPAREN);
  EXPECT_EQ(d[3].code, QVF_FMT_P);
  EXPECT_EQ(d[3].f[0].value, -2);
  EXPECT_EQ(d[4].code, QVF_FMT_E);
  EXPECT_EQ(d[4].f[2].kind, QVF_NUM_VFE);
  EXPECT_EQ(d[4].f[2].value, 1);
  EXPECT_EQ(d[5].code, QVF_FMT_STRING);
  EXPECT_EQ(d[5].length, 2);
  EXPECT_EQ(std::string(d[5].text, d[5].text_bytes), "ab");
  EXPECT_EQ(d[6].code, QVF_FMT_TL);
  EXPECT_EQ(d[6].f[0].value, 3);
  EXPECT_EQ(d[7].code, QVF_FMT_A);
  EXPECT_EQ(d[7].f[0].kind, QVF_NUM_ABSENT);
}

TEST(FmtDecoder, RefusesDamagedText) {
  // Among the cases are a missing '@', an unknown letter, a literal shorter than its count, an
  // escape that is cut off or not hexadecimal, a negative width, expression number 0 where
  // numbering starts at 1, a number too large and a missing point.
  const char* bad[] = {"",        "I5",     "@K",      "@*I5",    "@#3.ab", "@#x.",   "@#1.~4",
                       "@#1.~4G", "@I-5",   "@I<0",    "@P-",     "@*<X",   "@I99999999999",
                       "@H2ab"};
  for (const char* t : bad) {
    SCOPED_TRACE(t);
    QvfFmtEdit e;
    int n = (int)std::string_view(t).size(), p = 0, r;
    while ((r = QvfDecodeFmt(t, n, p, &e)) > 0) p = r;
    // Valid items before the damage are stepped over; the walk must end in -1, as 0 would mean a
    // regular end.
    EXPECT_EQ(r, -1);
  }
  QvfFmtEdit e;
  // A lone '@' is complete and ends at once, while the empty text in the table above is damaged.
  EXPECT_EQ(QvfDecodeFmt("@", 1, 0, &e), 0);  // the empty format
}

}  // namespace
