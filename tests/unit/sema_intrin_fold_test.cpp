// Folding of intrinsic references on argument nodes built by hand: the
// handlers with their argument maps, and fold_intrinsic_ref on whole
// FUNCTION_REF nodes (the language-level messages, MAX with more arguments
// than the map's nine slots).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/evaluate.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "sema/intrin/intrinsic.h"
#include "sema_testkit.h"

namespace {

// Builds small syntax trees in the value table and node pool, hands them to the folding code and
// reads the folded bytes back. The literal helpers give argument nodes, whose words go into a
// handler's argument map or into the list of a FUNCTION_REF made by reference(). A handler gets
// the map, the offset of a result area and an element count, and returns 1 when it folded and 0
// when it did not. Results are compared as raw bytes, with guard bytes behind them to catch a
// write that runs over.
class IntrinFold : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);  // offset 0 stays unused
  }

  // Wraps the raw number that test_node returns; word() turns it back into the form that maps and
  // lists hold.
  static NodeId N(uint32_t n) { return NodeId(n); }

  NodeId int_lit(int64_t v, int kind = 4) {
    return N(test_node(AST_INT_LITERAL, {tkr(TYPE_INTEGER, kind), int_literal_entity(v, kind).v, tok("1"), 0}));
  }
  NodeId real_lit(double v, int kind = 4) {
    return N(test_node(AST_REAL_LITERAL, {tkr(TYPE_REAL, kind), real_literal_entity(v, kind).v, tok("1.0"), 0}));
  }
  NodeId char_lit(const char* text) {
    return N(test_node(AST_CHAR_LITERAL, {tkr(TYPE_CHARACTER, 1), char_literal_entity(text).v,
                                          tok(quoted(text).c_str(), CHAR_LITERAL_CONSTANT_TK), 0}));
  }
  // The value is stored first because the literal entity refers to it by offset: one 4-byte word
  // holding 1, under the LOGICAL(4) type word 0x404.
  NodeId true_lit() {
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, 1);
    EntityId l = create_literal(0, 0x404, at, 4);
    return N(test_node(AST_TRUE_LOGICAL_LITERAL, {tkr(TYPE_LOGICAL, 4), l.v, tok(".true."), 0}));
  }
  // The items are node words that already exist, and the caller supplies the type word, so it has
  // to carry rank 1 itself; int_array does both for INTEGER(4).
  NodeId constructor(int64_t tkr_word, std::initializer_list<int64_t> items) {
    return N(test_node(AST_ARRAY_CONSTRUCTOR,
                       {tkr_word, 0, test_list(items), test_node(AST_SPAN, {tok("(/"), tok("/)")})}));
  }
  NodeId int_array(std::initializer_list<int32_t> values) {
    std::vector<int64_t> items;
    for (int32_t v : values) items.push_back(int_lit(v).word());
    return N(test_node(AST_ARRAY_CONSTRUCTOR, {tkr(TYPE_INTEGER, 4, 1), 0, test_list_of(items),
                                               test_node(AST_SPAN, {tok("(/"), tok("/)")})}));
  }
  // Appends at run time, for lists whose length is not known when the test is written. Each word
  // is narrowed to 32 bits, and an empty vector still gives a list head, not 0.
  static int64_t test_list_of(const std::vector<int64_t>& items) {
    uint32_t head = new_list_head().raw();
    for (int64_t e : items) list_append(head, static_cast<int32_t>(e));
    return head;
  }
  // A variable with explicit bounds, and a NAME node of it.
  EntityId bounded(const char* text, int32_t type_kind, std::vector<std::pair<int32_t, int32_t>> bounds,
                   uint32_t attrs = 0) {
    return bounded_variable(text, type_kind, bounds, attrs);
  }
  // The type word is given apart from the entity, so the caller must keep its type, kind and rank
  // in step with the declaration: the rank-2 REAL A needs tkr(TYPE_REAL, 4, 2).
  NodeId name_of(EntityId v, int64_t tkr_word) { return N(test_node(AST_NAME, {tkr_word, v.v, tok(entity_name_text(v))})); }

  // The FUNCTION_REF of an intrinsic by its name, with the result's TKR.
  NodeId reference(const char* text, int64_t tkr_word, const std::vector<int64_t>& args) {
    // The name leads to the intrinsic's id, the id to its table row, and the row to the default
    // specific. The entity made from these is shared by the reference and its NAME node.
    int32_t id = lookup_intrinsic(name(text), NO_NODE);
    int row = intrinsic_row_of(id);
    int specific = intrinsic_row_entry(row).default_specific;
    // A negative default_specific marks a row without one; 0 is passed in its place.
    EntityId f = add_function(row, specific < 0 ? 0 : specific, 0, NO_ENTITY);
    uint32_t n = test_node(AST_NAME, {0, f.v, tok(text)});
    return N(test_node(AST_FUNCTION_REF, {tkr_word, f.v, n, test_list_of(args),
                                          test_node(AST_SPAN, {tok(text), tok(")")})}));
  }

  // A result area of n bytes, followed by a guard word.
  int32_t area(int32_t n) {
    // The result bytes get the 0xEE fill as well as the guard, so an element that a handler leaves
    // unwritten also shows up. The guard starts right at byte n: after area(12) it is i4(d, 3),
    // after area(2) it is looked at from byte 2 on.
    int32_t d = get_value_table_space(n + 4).v;
    memset(value_bytes(ValueId(d)), 0xEE, static_cast<size_t>(n + 4));
    return d;
  }
  // k counts 4-byte elements, not bytes. The copy through memcpy makes no demand on the alignment
  // of the offset.
  static int32_t i4(int32_t offset, int k = 0) {
    int32_t v;
    memcpy(&v, value_bytes(ValueId(offset)) + 4 * k, 4);
    return v;
  }
  // Folded characters have no terminator, so the length must come from the caller.
  static std::string text(int32_t offset, int n) {
    return std::string(reinterpret_cast<const char*>(value_bytes(ValueId(offset))), static_cast<size_t>(n));
  }
};

using Handler = int32_t (*)(int32_t*, int32_t, int32_t);

TEST_F(IntrinFold, ScalarIntegerResults) {
  struct Case {
    const char* what;
    Handler h;
    std::vector<int32_t> args;
    int32_t want;
  };
  // These literals serve several rows of the table, which works as long as folding leaves its
  // argument nodes unchanged.
  NodeId one = int_lit(1), three = int_lit(3), m7 = int_lit(-7), two = int_lit(2), nine = int_lit(9);
  // Some of the wanted values by hand: TRANSFER keeps the bits of 1.0, 0x3F800000, which is
  // 1065353216. MOD takes the sign of the first argument, -7 - (-3)*2 = -1, and MODULO that of the
  // second, -7 - (-4)*2 = 1. IBITS(14,1,3) drops the lowest bit of 1110 and keeps 111, or 7. LGE
  // and LLT pad the shorter string with blanks, so 'A' and 'A ' are equal.
  const Case cases[] = {
      {"ishft(1,3)", fold_ishft, {one.word(), three.word()}, 8},
      {"index('abcabc','bc',back=.true.)", fold_index,
       {char_lit("abcabc").word(), char_lit("bc").word(), true_lit().word()}, 5},
      {"index('abcabc','bc')", fold_index, {char_lit("abcabc").word(), char_lit("bc").word()}, 2},
      {"transfer(1.0,0)", fold_transfer, {real_lit(1.0).word(), int_lit(0).word()}, 1065353216},
      {"selected_int_kind(9)", fold_selected_int_kind, {nine.word()}, 4},
      {"kind(1.0_8)", fold_kind, {real_lit(1.0, 8).word()}, 8},
      {"len_trim('ab  ')", fold_len_trim, {char_lit("ab  ").word()}, 2},
      {"len_trim('   ')", fold_len_trim, {char_lit("   ").word()}, 0},
      {"len('abc')", fold_len, {char_lit("abc").word()}, 3},
      {"scan('abc','c')", fold_scan, {char_lit("abc").word(), char_lit("c").word()}, 3},
      {"verify('abc','ab')", fold_verify, {char_lit("abc").word(), char_lit("ab").word()}, 3},
      {"mod(-7,2)", fold_mod, {m7.word(), two.word()}, -1},
      {"modulo(-7,2)", fold_modulo, {m7.word(), two.word()}, 1},
      {"abs(-3)", fold_abs, {int_lit(-3).word()}, 3},
      {"ichar('A')", fold_ichar, {char_lit("A").word()}, 65},
      {"iachar('A')", fold_iachar, {char_lit("A").word()}, 65},
      {"lge('A','A ')", fold_lge, {char_lit("A").word(), char_lit("A ").word()}, 1},
      {"llt('A','A ')", fold_llt, {char_lit("A").word(), char_lit("A ").word()}, 0},
      {"llt('AB','B')", fold_llt, {char_lit("AB").word(), char_lit("B").word()}, 1},
      {"lgt('a','B')", fold_lgt, {char_lit("a").word(), char_lit("B").word()}, 1},
      {"ishftc(1,1) of 4 bytes", fold_ishftc, {int_lit(1).word(), one.word()}, 2},
      {"ibits(14,1,3)", fold_ibits, {int_lit(14).word(), one.word(), three.word()}, 7},
      {"nint(2.5)", fold_nint, {real_lit(2.5).word()}, 3},
      {"digits(1)", fold_digits, {one.word()}, 31},
      {"range(1.0_8)", fold_range, {real_lit(1.0, 8).word()}, 307},
      {"precision(1.0)", fold_precision, {real_lit(1.0).word()}, 6},
      {"maxexponent(1.0)", fold_maxexponent, {real_lit(1.0).word()}, 128},
      {"minexponent(1.0_8)", fold_minexponent, {real_lit(1.0, 8).word()}, -1021},
      {"radix(1.0)", fold_radix, {real_lit(1.0).word()}, 2},
  };
  for (const Case& c : cases) {
    // Unused slots stay 0, which stands for an absent argument: INDEX without BACK finds 2, and
    // with it 5.
    std::vector<int32_t> map(20, 0);
    std::copy(c.args.begin(), c.args.end(), map.begin());
    int32_t d = area(4);
    // An assertion rather than an expectation, since after a refused fold the area holds nothing
    // worth comparing.
    ASSERT_EQ(c.h(map.data(), d, 1), 1) << c.what;
    EXPECT_EQ(i4(d), c.want) << c.what;
    EXPECT_EQ(i4(d, 1), static_cast<int32_t>(0xEEEEEEEE)) << c.what;
  }
  EXPECT_EQ(only_message(), "");
}

TEST_F(IntrinFold, ResultsInTheArgumentsKind) {
  // HUGE(1_1) and BIT_SIZE(1_2) are of their argument's kind.
  int32_t map[10] = {int_lit(1, 1).word()};
  // One byte for INTEGER(1): a handler that stored a default 4-byte integer would overwrite the
  // guard at byte 1.
  int32_t d = area(1);
  ASSERT_EQ(fold_huge(map, d, 1), 1);
  EXPECT_EQ(static_cast<int8_t>(value_bytes(ValueId(d))[0]), 127);
  EXPECT_EQ(value_bytes(ValueId(d))[1], 0xEE);
  map[0] = int_lit(1, 2).word();
  d = area(2);
  ASSERT_EQ(fold_bit_size(map, d, 1), 1);
  int16_t bits;
  memcpy(&bits, value_bytes(ValueId(d)), 2);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(value_bytes(ValueId(d))[2], 0xEE);
  // HUGE, EPSILON and TINY of the REAL kinds.
  map[0] = real_lit(1.0).word();
  d = area(4);
  ASSERT_EQ(fold_huge(map, d, 1), 1);
  // The largest finite REAL(4), compared by its bits so that no decimal rounding enters into it.
  EXPECT_EQ(static_cast<uint32_t>(i4(d)), 0x7F7FFFFFu);
  map[0] = real_lit(1.0, 8).word();
  d = area(8);
  ASSERT_EQ(fold_epsilon(map, d, 1), 1);
  double e;
  memcpy(&e, value_bytes(ValueId(d)), 8);
  EXPECT_EQ(e, 2.220446049250313e-16);
  // Writes over the EPSILON result in the same 8-byte area, so e must be read again. The two
  // values are 2**-52 and 2**-1022.
  ASSERT_EQ(fold_tiny(map, d, 1), 1);
  memcpy(&e, value_bytes(ValueId(d)), 8);
  EXPECT_EQ(e, 2.2250738585072014e-308);
  // REAL(16): the pairs of REAL(8) parts, the larger first.
  map[0] = N(test_node(AST_NAME, {tkr(TYPE_REAL, 16), 0, tok("q")})).word();
  // The argument is a bare NAME with entity 0, so these inquiries have to be answered from the
  // type word, without a value. The area holds both 8-byte halves.
  d = area(16);
  ASSERT_EQ(fold_huge(map, d, 1), 1);
  double parts[2];
  memcpy(parts, value_bytes(ValueId(d)), 16);
  EXPECT_EQ(parts[0], 0x1.fffffffffffffp+1023);
  // The same significand as the larger part, scaled by 2**-53, so the pair continues the 53 bits
  // of the first half with 53 more.
  EXPECT_EQ(parts[1], 0x1.fffffffffffffp+970);
  ASSERT_EQ(fold_epsilon(map, d, 1), 1);
  memcpy(parts, value_bytes(ValueId(d)), 16);
  // Agrees with the 106 digits checked below: EPSILON is 2**(1-106) = 2**-105, which fits in the
  // first part and leaves the second zero.
  EXPECT_EQ(parts[0], 0x1p-105);
  EXPECT_EQ(parts[1], 0.0);
  ASSERT_EQ(fold_digits(map, d, 1), 1);
  EXPECT_EQ(i4(d), 106);
  // COMPLEX: DIGITS and RADIX are not folded, RANGE is.
  NodeId z = N(test_node(AST_NAME, {tkr(TYPE_COMPLEX, 4), 0, tok("z")}));
  map[0] = z.word();
  EXPECT_EQ(fold_digits(map, d, 1), 0);
  EXPECT_EQ(fold_radix(map, d, 1), 0);
  EXPECT_EQ(fold_range(map, d, 1), 1);
  // The decimal range of a COMPLEX(4) is that of its REAL(4) parts, 37.
  EXPECT_EQ(i4(d), 37);
}

TEST_F(IntrinFold, ArraysElementByElement) {
  // MAX(5, 3, (/1, 9, 2/)): the scalar maximum against every element.
  int32_t map[20] = {int_lit(5).word(), int_lit(3).word(), int_array({1, 9, 2}).word()};
  // Slot 9, behind the nine argument slots, carries the type word of the result, here INTEGER(4).
  map[9] = 0x104;
  int32_t d = area(12);
  // The count is the number of result elements, not of arguments. The scalars 5 and 3 reduce to 5,
  // which then meets 1, 9 and 2 in turn.
  ASSERT_EQ(fold_max(map, d, 3), 1);
  EXPECT_EQ(i4(d, 0), 5);
  EXPECT_EQ(i4(d, 1), 9);
  EXPECT_EQ(i4(d, 2), 5);
  EXPECT_EQ(i4(d, 3), static_cast<int32_t>(0xEEEEEEEE));
  // CHAR((/65, 66/)) and IACHAR((/'A', 'B'/)).
  int32_t cmap[10] = {int_array({65, 66}).word()};
  // Two CHARACTER results of one byte each, packed without gaps.
  d = area(2);
  ASSERT_EQ(fold_char(cmap, d, 2), 1);
  EXPECT_EQ(text(d, 2), "AB");
  int32_t imap[10] = {constructor(tkr(TYPE_CHARACTER, 1, 1), {char_lit("A").word(), char_lit("B").word()}).word()};
  d = area(8);
  ASSERT_EQ(fold_iachar(imap, d, 2), 1);
  EXPECT_EQ(i4(d, 0), 65);
  EXPECT_EQ(i4(d, 1), 66);
  // LGE element by element.
  int32_t lmap[10] = {constructor(tkr(TYPE_CHARACTER, 1, 1), {char_lit("a").word(), char_lit("c").word()}).word(),
                      char_lit("b").word()};
  // The scalar 'b' is used again for each element: 'a' is below it and gives 0, 'c' is above it
  // and gives 1. Both overwrite the 65 and 66 left in this area.
  ASSERT_EQ(fold_lge(lmap, d, 2), 1);
  EXPECT_EQ(i4(d, 0), 0);
  EXPECT_EQ(i4(d, 1), 1);
}

TEST_F(IntrinFold, MaxFoldsEveryArgument) {
  std::vector<int64_t> args;
  // The values run 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 12. The maximum comes last, past the ninth
  // slot, so folding just the first nine arguments would give 4.
  for (int v = 1; v <= 12; ++v) args.push_back(int_lit(v == 12 ? 12 : v % 5).word());
  NodeId ref = reference("max", tkr(TYPE_INTEGER, 4), args);
  ValueId v;
  ASSERT_EQ(SemExpEvaluate(ref, 0, -1, &v), 1);
  EXPECT_EQ(value_word(v, 0), 12);
}

TEST_F(IntrinFold, KeywordArgumentsByPosition) {
  // INDEX('abcabc', 'bc', BACK=.TRUE.): the keyword's argument goes to the
  // slot of its dummy.
  NodeId back = N(test_node(AST_KEYWORD, {test_node(AST_NAME, {0, 0, tok("back")}), true_lit().word(), 2}));
  NodeId ref = reference("index", tkr(TYPE_INTEGER, 4), {char_lit("abcabc").word(), char_lit("bc").word(), back.word()});
  ValueId v;
  // The result 5 shows that BACK arrived; without it the first match, at 2, would be found.
  ASSERT_EQ(SemExpEvaluate(ref, 0, -1, &v), 1);
  EXPECT_EQ(value_word(v, 0), 5);
  // A reference that is not to an intrinsic is not folded.
  NodeId plain = N(test_node(AST_FUNCTION_REF, {tkr(TYPE_INTEGER, 4), 0, test_node(AST_NAME, {0, 0, tok("f")}), 0, 0}));
  ValueId w = get_value_table_space(4);
  // The reference has symbol 0. The answer is 0 with no message, so an ordinary function call
  // passes through quietly.
  EXPECT_EQ(fold_intrinsic_ref(plain, &w, 1), 0);
  EXPECT_EQ(only_message(), "");
}

TEST_F(IntrinFold, BoundsOfADeclaredArray) {
  // REAL A(2:5, 3).
  EntityId a = bounded("a", 0x204, {{2, 5}, {1, 3}});
  // The extents are 5-2+1 = 4 and 3, hence the SHAPE of (4, 3) and the SIZE of 12 expected below.
  NodeId an = name_of(a, tkr(TYPE_REAL, 4, 2));
  int32_t map[10] = {an.word()};
  int32_t d = area(8);
  ASSERT_EQ(fold_lbound(map, d, 2), 1);
  EXPECT_EQ(i4(d, 0), 2);
  EXPECT_EQ(i4(d, 1), 1);
  ASSERT_EQ(fold_shape(map, d, 2), 1);
  EXPECT_EQ(i4(d, 0), 4);
  EXPECT_EQ(i4(d, 1), 3);
  ASSERT_EQ(fold_size(map, d, 1), 1);
  EXPECT_EQ(i4(d), 12);
  // LBOUND never stores more than count elements: a count short of the
  // rank is not folded.
  d = area(4);
  // Rank 2 against a count of 1: the fold is refused as a whole instead of storing the first bound
  // alone, and the guard stays intact.
  EXPECT_EQ(fold_lbound(map, d, 1), 0);
  EXPECT_EQ(i4(d, 1), static_cast<int32_t>(0xEEEEEEEE));
  // Slot 1 is DIM. With it the result is a single bound, so a count of 1 is enough for the same
  // rank-2 array.
  map[1] = int_lit(1).word();
  ASSERT_EQ(fold_ubound(map, d, 1), 1);
  EXPECT_EQ(i4(d), 5);
  // LBOUND and UBOUND of an array constructor.
  int32_t cmap[10] = {int_array({1, 2, 3}).word()};
  ASSERT_EQ(fold_lbound(cmap, d, 1), 1);
  EXPECT_EQ(i4(d), 1);
  ASSERT_EQ(fold_ubound(cmap, d, 1), 1);
  EXPECT_EQ(i4(d), 3);
  // An assumed-shape array is never folded.
  EntityId s = bounded("s", 0x204, {{1, 1}}, ASSUMED_SHAPE_ARRAY);
  int32_t smap[10] = {name_of(s, tkr(TYPE_REAL, 4, 1)).word()};
  // Refused although bounds of 1:1 were given: the attribute decides, not the numbers.
  EXPECT_EQ(fold_size(smap, d, 1), 0);
  EXPECT_EQ(only_message(), "");
  // SIZE(A, 3) of the rank-2 A: 5534.
  map[1] = int_lit(3).word();
  // Kept last because this call logs a message, and the log, which is not emptied between calls,
  // had to be empty in the check before it.
  EXPECT_EQ(fold_size(map, d, 1), 0);
  EXPECT_EQ(only_message(), "5534 Dimension is out of range.");
}

TEST_F(IntrinFold, ReshapeOrderPadAndTrace) {
  NodeId source = int_array({1, 2, 3, 4, 5, 6});
  NodeId shape = int_array({2, 3});
  // The slots are SOURCE, SHAPE, PAD and ORDER, with 0 for the absent PAD. ORDER (2, 1) makes the
  // second subscript run fastest, so 1, 2, 3 go to (1,1), (1,2), (1,3).
  int32_t map[10] = {source.word(), shape.word(), 0, int_array({2, 1}).word()};
  map[9] = 0x104;
  int32_t d = area(24);
  ASSERT_EQ(fold_reshape(map, d, 6), 1);
  // Rows (1, 2, 3) and (4, 5, 6), stored by columns.
  EXPECT_EQ((std::vector<int32_t>{i4(d, 0), i4(d, 1), i4(d, 2), i4(d, 3), i4(d, 4), i4(d, 5)}),
            (std::vector<int32_t>{1, 4, 2, 5, 3, 6}));
  // PAD fills the rest; without PAD a short SOURCE is not folded.
  int32_t pmap[10] = {int_array({1, 2}).word(), int_array({2, 2}).word(), int_array({0}).word()};
  pmap[9] = 0x104;
  d = area(16);
  // Four elements are needed and SOURCE has two, so the single PAD element is used twice.
  ASSERT_EQ(fold_reshape(pmap, d, 4), 1);
  EXPECT_EQ((std::vector<int32_t>{i4(d, 0), i4(d, 1), i4(d, 2), i4(d, 3)}), (std::vector<int32_t>{1, 2, 0, 0}));
  pmap[2] = 0;
  EXPECT_EQ(fold_reshape(pmap, d, 4), 0);
  // A negative extent is not folded.
  int32_t nmap[10] = {int_array({1, 2}).word(), int_array({-1, 2}).word()};
  EXPECT_EQ(fold_reshape(nmap, d, 0), 0);
  // The trace of RESHAPE((/1,2,3,4/), (/2,2/)).
  file_options.fe_debug_list.value = strdup("RESHAPE");
  int32_t tmap[10] = {int_array({1, 2, 3, 4}).word(), int_array({2, 2}).word()};
  tmap[9] = 0x104;
  // Capturing starts after the nodes are built and ends right after the fold, so the text compared
  // is what was printed in between. Each element shows its bytes in storage order, the lowest
  // first.
  testing::internal::CaptureStdout();
  ASSERT_EQ(fold_reshape(tmap, d, 4), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "arg_size=4 copying: '01 00 00 00 '\n"
            "arg_size=4 copying: '02 00 00 00 '\n"
            "arg_size=4 copying: '03 00 00 00 '\n"
            "arg_size=4 copying: '04 00 00 00 '\n"
            "Result:\n"
            "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 \n"
            "\n");
  EXPECT_EQ(only_message(), "");
}

TEST_F(IntrinFold, ReshapeOrderMessages) {
  struct Case {
    std::initializer_list<int32_t> order;
    const char* want;
  };
  const Case cases[] = {
      {{1, 1}, "5538 ORDER contains a duplicate entry."},
      {{1, 3}, "5537 ORDER contains an out-of-bounds entry."},
      {{1}, "5536 ORDER must be the same shape as SHAPE."},
  };
  // Messages pile up over the cases, so each round must add exactly one, found at index seen. For
  // rank 2, ORDER has to be a permutation of 1 and 2: (1,1) repeats, (1,3) leaves the range and
  // (1) is too short.
  size_t seen = 0;
  for (const Case& c : cases) {
    int32_t map[10] = {int_array({1, 2, 3, 4}).word(), int_array({2, 2}).word(), 0, int_array(c.order).word()};
    map[9] = 0x104;
    int32_t d = area(16);
    EXPECT_EQ(fold_reshape(map, d, 4), 0);
    std::vector<LoggedText> all = messages();
    // Must hold before all[seen] is read, or the index would run past the end.
    ASSERT_EQ(all.size(), seen + 1);
    EXPECT_EQ(std::to_string(all[seen].number) + " " + all[seen].text, c.want);
    ++seen;
  }
}

TEST_F(IntrinFold, CharKindAndTransfer) {
  int32_t map[10] = {int_lit(65).word(), int_lit(3).word()};
  int32_t d = area(4);
  // KIND=3 names no character kind: the handler logs the message and returns 0.
  EXPECT_EQ(fold_char(map, d, 1), 0);
  EXPECT_EQ(only_message(), "5533 Unknown KIND parameter.");
  // TRANSFER of a SOURCE shorter than the result: zero bytes after it.
  int32_t tmap[10] = {int_lit(0x41, 1).word(), int_lit(0).word()};
  // One byte, 0x41, goes into a 4-byte result. The other three must be written as zero, since
  // whatever remained of the 0xEE fill would change the value read back.
  ASSERT_EQ(fold_transfer(tmap, d, 1), 1);
  EXPECT_EQ(i4(d), 0x41);
}

TEST_F(IntrinFold, DefaultKindOfTwoBytes) {
  // Under -qintsize=2 BTEST's logicals and INDEX's positions are 2 bytes
  // each, and nothing is written past them.
  file_options.intsize.value = 2;
  int32_t map[10] = {int_array({1, 2}).word(), int_lit(1).word()};
  // Room for exactly two 2-byte logicals. Bit 1 is clear in 1 and set in 2, so they come out as 0
  // and 1.
  int32_t d = area(4);
  ASSERT_EQ(fold_btest(map, d, 2), 1);
  int16_t r[2];
  memcpy(r, value_bytes(ValueId(d)), 4);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(i4(d, 1), static_cast<int32_t>(0xEEEEEEEE));
  int32_t imap[10] = {char_lit("abcabc").word(), char_lit("bc").word(), true_lit().word()};
  d = area(2);
  ASSERT_EQ(fold_index(imap, d, 1), 1);
  memcpy(r, value_bytes(ValueId(d)), 2);
  EXPECT_EQ(r[0], 5);
  EXPECT_EQ(value_bytes(ValueId(d))[2], 0xEE);
  // NINT without KIND gets the reference's (default) kind.
  int32_t nmap[10] = {real_lit(2.5).word()};
  // The type word for INTEGER(2). With no KIND in slot 1, this is where NINT finds the size to
  // store.
  nmap[9] = 0x102;
  d = area(2);
  ASSERT_EQ(fold_nint(nmap, d, 1), 1);
  memcpy(r, value_bytes(ValueId(d)), 2);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(value_bytes(ValueId(d))[2], 0xEE);
  // store_int of the INTEGER(8) default: the sign word first.
  file_options.intsize.value = 8;
  uint8_t w[8];
  // -2 as 64 bits is FFFFFFFF FFFFFFFE, so the first word reads -1 and the second -2. Reading w as
  // one native 64-bit integer would swap the halves on a little-endian host.
  store_int(w, -2);
  int32_t hi, lo;
  memcpy(&hi, w, 4);
  memcpy(&lo, w + 4, 4);
  EXPECT_EQ(hi, -1);
  EXPECT_EQ(lo, -2);
}

TEST_F(IntrinFold, RoundingAndConversions) {
  // AINT(2.7_8) keeps REAL(8); AINT(2.7, KIND=8) gives REAL(8) 2.0; NINT
  // of 2.5 into INTEGER(2).
  int32_t map[10] = {real_lit(2.7, 8).word()};
  int32_t d = area(8);
  ASSERT_EQ(fold_aint(map, d, 1), 1);
  double x;
  memcpy(&x, value_bytes(ValueId(d)), 8);
  EXPECT_EQ(x, 2.0);
  int32_t kmap[10] = {real_lit(2.7).word(), int_lit(8).word()};
  // The argument is REAL(4) but KIND=8 sets the result, so 8 bytes are stored; 2.7 is cut toward
  // zero to 2.0.
  ASSERT_EQ(fold_aint(kmap, d, 1), 1);
  memcpy(&x, value_bytes(ValueId(d)), 8);
  EXPECT_EQ(x, 2.0);
  int32_t nmap[10] = {real_lit(2.5).word(), int_lit(2).word()};
  d = area(2);
  ASSERT_EQ(fold_nint(nmap, d, 1), 1);
  int16_t n;
  memcpy(&n, value_bytes(ValueId(d)), 2);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(value_bytes(ValueId(d))[2], 0xEE);
  // NINT into INTEGER(8) takes the 8-byte way.
  int32_t n8[10] = {real_lit(3e10, 8).word(), int_lit(8).word()};
  d = area(8);
  // 3e10 is above 2147483647, so a result rounded through 32 bits could not hold it.
  ASSERT_EQ(fold_nint(n8, d, 1), 1);
  // The high word comes first: 6 * 2**32 + 4230196224 = 30000000000. The low word is negative as
  // an int32_t, and without the unsigned casts its sign would spread into the upper half.
  EXPECT_EQ(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(i4(d, 0))) << 32 |
                                 static_cast<uint32_t>(i4(d, 1))),
            30000000000LL);
  // CMPLX(1, 2) and INT(3.7) through the conversion rows.
  int32_t cmap[10] = {int_lit(1).word(), int_lit(2).word()};
  // The last argument is the type word of the target, 0x304 for COMPLEX(4). The two integers
  // become the real and imaginary parts, two REAL(4) values that fill the 8-byte area.
  ASSERT_EQ(fold_conversion(cmap, d, 1, 0x304), 1);
  float z[2];
  memcpy(z, value_bytes(ValueId(d)), 8);
  EXPECT_EQ(z[0], 1.0f);
  EXPECT_EQ(z[1], 2.0f);
  int32_t imap[10] = {real_lit(3.7).word()};
  ASSERT_EQ(fold_conversion(imap, d, 1, 0x104), 1);
  EXPECT_EQ(i4(d), 3);
  // DPROD(2.0, 3.0) is 6.0 of REAL(8); ABS((3.0, 4.0)) is 5.0.
  int32_t pmap[10] = {real_lit(2.0).word(), real_lit(3.0).word()};
  ASSERT_EQ(fold_dprod(pmap, d, 1), 1);
  memcpy(&x, value_bytes(ValueId(d)), 8);
  EXPECT_EQ(x, 6.0);
}

TEST_F(IntrinFold, StandardLevelMessages) {
  file_options.langlvl.value = 0x202;
  NodeId abs_ref = reference("abs", tkr(TYPE_REAL, 4), {real_lit(-1.0).word()});
  // fold_intrinsic_ref stores through the offset already in v, so space is taken before the call.
  ValueId v = get_value_table_space(4);
  // The language-level message does not stop the fold: it still returns 1 and stores the value.
  ASSERT_EQ(fold_intrinsic_ref(abs_ref, &v, 1), 1);
  float f;
  memcpy(&f, value_bytes(v), 4);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(only_message(), "7272 Using this intrinsic 'abs' in this context is not permitted in standard Fortran.");
  NodeId int_ref = reference("int", tkr(TYPE_INTEGER, 4), {real_lit(2.5).word()});
  ASSERT_EQ(fold_intrinsic_ref(int_ref, &v, 1), 1);
  EXPECT_EQ(value_word(v, 0), 2);
  std::vector<LoggedText> all = messages();
  // The message for ABS is still in the log at index 0, so the one for INT is looked up at index
  // 1.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].number, 7273);
  EXPECT_EQ(all[1].text, "Using the intrinsic 'int' with these actual arguments is not permitted in standard Fortran.");
}

}  // namespace
