// The directive parser: texts into records, extents and warning rows.
#include "opt_fixture.h"
#include "opt/optint.h"

namespace {

class OptParse : public OptUnit {
 protected:
  void SetUp() override {
    OptUnit::SetUp();
    HilDictId p = procedure("P", 1u << 21);
    a_ = variable("a", p);
    b_ = variable("b", p);
    i_ = variable("i", p);
    n_ = variable("n", p);
    set_unit(proc(p, 1, {stmt(2)}, 3));
  }
  // The return value goes to ok_, which the next call overwrites, so a test has to check it before
  // it parses again.
  OptParseResult parse(const char* text) {
    OptParseResult r{};
    ok_ = opt_parse_directive(text, 0, &r);
    return r;
  }
  int ok_ = 0;
  HilDictId a_, b_, i_, n_;
};

// The extent comes from the word after the colon, or from the directive when there is none: block
// for trans, inline for inline and clone. The accepted range of a value depends on the group:
// maxblksize(100) is refused under trans with warning 14 and accepted under transdetail.
TEST_F(OptParse, WarningRowsAndExtents) {
  struct {
    const char* text;
    int ok, extent, warning;
  } cases[] = {
      {"trans(nofuse)", 1, EXT_BLOCK, 0},
      {"trans(fuse,)", 1, EXT_BLOCK, 0},
      {"trans(fuse):first", 1, EXT_FIRST, 0},
      {"trans(fuse): next", 1, EXT_FIRST, 0},
      {"trans(fuse):set", 1, EXT_SET, 0},
      {"trans(fuse):resetall", 1, EXT_RESETALL, 0},
      {"trans(fuse):print", 1, EXT_PRINT, 0},
      {"inline", 1, EXT_INLINE, 0},
      {"clone(foo)", 1, EXT_INLINE, 0},
      {"", 0, 0, 3},
      {"trans()", 0, 0, 4},
      {"trans(level(2))", 0, 0, 2},
      {"asti(f77)", 0, 0, 2},
      {"trans(paddim)", 0, 0, 2},
      {"trans(fuse):bogus", 0, 0, 11},
      {"trans(fuse) junk", 0, 0, 11},
      {"trans fuse", 0, 0, 11},
      {"trans(fuse", 0, 0, 11},
      {"trans(bogus)", 0, 0, 13},
      {"trans(maxblksize(100))", 0, 0, 14},
      {"trans(maxblksize(x))", 0, 0, 13},
      {"trans(maxblksize(512)", 0, 0, 11},
      {"transdetail(maxblksize(100))", 1, EXT_BLOCK, 0},
      {"trans(maxblksize): block", 0, 0, 8},
      {"trans(maxblksize(512)): reset", 0, 0, 10},
      {"trans(maxblksize): reset", 1, EXT_RESET, 0},
      {"assume(deps(a))", 0, 0, 11},
      {"assume(nodeps(a, zz))", 0, 0, 12},
      {"assume(nodeps(,))", 0, 0, 7},
      {"assume(relation(i n))", 0, 0, 6},
      {"assume(relation(i < ))", 0, 0, 9},
      {"bogus", 0, 0, 13},
  };
  for (auto& c : cases) {
    OptParseResult r = parse(c.text);
    EXPECT_EQ(ok_, c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(r.extent, c.extent) << c.text;
    else
      EXPECT_EQ(r.warning, c.warning) << c.text;
  }
}

TEST_F(OptParse, Records) {
  OptParseResult r = parse("trans(nofuse)");
  ASSERT_TRUE(r.records);
  EXPECT_EQ(r.records->keyword, 3);
  EXPECT_EQ(r.records->flag, 0);
  EXPECT_EQ(r.records->link, nullptr);

  // Two options in one directive become two records, chained in the order written, and share one
  // extent. The "no" prefix of nofuse shows up as flag 0, while plain skew has flag 1.
  r = parse("trans(nofuse, skew): set");
  ASSERT_TRUE(r.records && r.records->link);
  EXPECT_EQ(r.extent, EXT_SET);
  EXPECT_EQ(r.records->keyword, 3);
  EXPECT_EQ(r.records->flag, 0);
  EXPECT_EQ(r.records->link->keyword, 12);
  EXPECT_EQ(r.records->link->flag, 1);

  r = parse("inlist");
  ASSERT_TRUE(r.records);
  EXPECT_EQ(r.records->keyword, 15);
  EXPECT_EQ(r.extent, EXT_BLOCK);

  // The flag of this keyword runs the other way: deps gives 0 here, and nodeps gives 1 in the
  // Lists test.
  r = parse("assume(deps)");
  ASSERT_TRUE(r.records);
  EXPECT_EQ(r.records->keyword, 146);
  EXPECT_EQ(r.records->flag, 0);
  EXPECT_EQ(r.records->list, nullptr);

  r = parse("assume(loopeqany)");
  ASSERT_TRUE(r.records);
  EXPECT_EQ(r.records->keyword, 86);
  EXPECT_EQ(r.records->flag, 2);

  r = parse("transdetail(maxblksize(100))");
  ASSERT_TRUE(r.records);
  EXPECT_EQ(r.records->keyword, 118);
  EXPECT_EQ(r.records->value, 100);
}

// Element 0 of a list is the number of entries, which start at element 1. A nodeps entry is a
// variable's dictionary id; a relation entry is the id of a text with a comparison operator and
// two operands.
TEST_F(OptParse, Lists) {
  OptParseResult r = parse("assume(nodeps(a, b))");
  ASSERT_TRUE(r.records && r.records->list);
  EXPECT_EQ(r.records->keyword, 146);
  EXPECT_EQ(r.records->flag, 1);
  ASSERT_EQ(r.records->list[0], 2u);
  EXPECT_EQ(r.records->list[1], a_.raw());
  EXPECT_EQ(r.records->list[2], b_.raw());

  r = parse("assume(relation(i <= n))");
  ASSERT_TRUE(r.records && r.records->list);
  ASSERT_EQ(r.records->list[0], 1u);
  HilText* rel = hilText(r.records->list[1]);
  EXPECT_EQ(rel->OpCode, OP_LE);
  EXPECT_EQ(hilText(hilTxOpnds(rel)[0])->OpCode, OP_R_VAL);
  EXPECT_EQ(hilTxOpnds(hilText(hilTxOpnds(rel)[0]))[0], i_.raw());
  EXPECT_EQ(hilTxOpnds(hilText(hilTxOpnds(rel)[1]))[0], n_.raw());

  r = parse("assume(relation(i .GE. 1))");
  ASSERT_TRUE(r.records && r.records->list);
  rel = hilText(r.records->list[1]);
  EXPECT_EQ(rel->OpCode, OP_GE);
  EXPECT_EQ(hilText(hilTxOpnds(rel)[1])->OpCode, OP_IMMEDIATE);
  EXPECT_EQ(hilTxOpnds(hilText(hilTxOpnds(rel)[1]))[0], 1u);

  // 25 names fill a list; the 26th is a syntax error, never an overflow.
  std::string names;
  for (int k = 0; k < 26; ++k) {
    char v[8];
    snprintf(v, sizeof v, "v%d", k);
    // The name has to be declared, or the parse would fail with warning 12 instead of the syntax
    // error expected at the end.
    variable(v, HilDictId(hilComP->OutermostProc));
    // The string in names ends in a comma, so at k = 2 the text is assume(nodeps(v0,v1,v2)). Pass
    // k lists k + 1 names, which makes k = 25 the first with 26.
    std::string with = "assume(nodeps(" + names + v + "))";
    r = parse(with.c_str());
    if (k < 25) {
      EXPECT_EQ(ok_, 1) << k;
      EXPECT_EQ(r.records->list[0], (uint32_t)k + 1);
    } else {
      EXPECT_EQ(ok_, 0);
      EXPECT_EQ(r.warning, 11);
    }
    names += std::string(v) + ",";
  }
}

}  // namespace
