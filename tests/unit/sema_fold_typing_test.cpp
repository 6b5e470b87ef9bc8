// Operator typing by the extension rules: every cell of the typing tables,
// the kind and flag rules (lexemes are lower-cased, as without -qmixed), the checks with their messages, and the rewriting
// of typeless and character constants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sema/fold/optype.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "sema_testkit.h"

namespace {

// One expected entry of the typing table. The operator class and the two operand types index the
// table; c1 and c2 are the types the operands convert to, and result is the type of the operation.
struct ExpectedCell {
  int cls, left, right, c1, c2, result;
};
// The rows are filled by position, so the included file must list its numbers in the member order
// of ExpectedCell.
const ExpectedCell printed_cells[] = {
#include "sema_fold_typing_cells.inc"
};

TEST(OperatorTyping, EveryCellOfThePrintedTables) {
  int checked = 0;
  for (const ExpectedCell& e : printed_cells) {
    const TypingCell& c = operator_typing_table.cell[e.cls][e.left][e.right];
    EXPECT_EQ(c.left, e.c1) << e.cls << " " << e.left << " " << e.right;
    EXPECT_EQ(c.right, e.c2) << e.cls << " " << e.left << " " << e.right;
    EXPECT_EQ(c.result, e.result) << e.cls << " " << e.left << " " << e.right;
    ++checked;
  }
  // The loop alone would pass on a shortened or empty include, so the number of rows is pinned
  // too: 343 + 14 = 357.
  EXPECT_EQ(checked, 7 * 49 + 2 * 7);
  // Below the diagonal the transcription holds nothing of classes 1-4 and 10.
  EXPECT_EQ(transcribed_typing_table.cell[1][4][1].result, 8);
  // The cell that holds 8 in the transcription is filled in the table used for lookups, so a pair
  // can be looked up in either order without swapping the operands.
  EXPECT_EQ(operator_typing_table.cell[1][4][1].result, TYPE_REAL);
  // Class 3 is class 2 without COMPLEX.
  EXPECT_EQ(operator_typing_table.cell[3][2][0].result, 8);
  EXPECT_EQ(operator_typing_table.cell[2][2][0].result, TYPE_LOGICAL);
  EXPECT_EQ(operator_class_of(AST_POWER_OP), 1);
  EXPECT_EQ(operator_class_of(AST_CONCAT_OP), 5);
  EXPECT_EQ(operator_class_of(AST_NOT_OP), 7);
  EXPECT_EQ(operator_class_of(AST_DEFINED_BINARY_OP), 0);
  EXPECT_EQ(operator_class_of(27), 0);
}

using OpResultType = SemaTest;

TEST_F(OpResultType, KindsAndFlags) {
  // Type codes hold the type in the high byte and the kind in the low one: 0x104 is INTEGER(4),
  // 0x402 is LOGICAL(2). A size takes part where the code alone does not settle the kind: two
  // operands of code 0x900 with 5 and 1 bytes become 0x108 and 0x104, and the result is the wider
  // 0x108.
  struct Case {
    int cls;
    int32_t left, lsize, right, rsize;
    // An operand converts to its own size, not to that of the result: LOGICAL(2) beside INTEGER(4)
    // converts to 0x102, while the result is 0x104. A result of 2048 marks a pair that is not
    // allowed.
    int32_t result, conv_left, conv_right;
    // The flags record which extension the pair relied on, and both operands can add one: .and.
    // class 4 on 0x402 and 0x104 sets two bits.
    uint8_t flags;
    // With log4 on, LOGICAL(1) with LOGICAL(2) gives 0x404 in place of 0x402; the operand
    // conversions do not change.
    bool log4;
  } cases[] = {
      {4, 0x104, 4, 0x102, 2, 0x104, 0x104, 0x102, NUMERIC_AS_LOGICAL, false},
      {4, 0x402, 2, 0x104, 4, 0x104, 0x102, 0x104, NUMERIC_AS_LOGICAL | LOGICAL_AS_NUMERIC, false},
      {1, 0x402, 2, 0x104, 4, 0x104, 0x102, 0x104, LOGICAL_AS_NUMERIC, false},
      {4, 0x401, 1, 0x402, 2, 0x402, 0x401, 0x402, 0, false},
      {4, 0x401, 1, 0x402, 2, 0x404, 0x401, 0x402, 0, true},
      {1, 0x900, 1, 0x204, 4, 0x204, 0x204, 0x204, 0, false},
      {1, 0x900, 5, 0x900, 1, 0x108, 0x108, 0x104, 0, false},
      {3, 0x304, 8, 0x104, 4, 2048, 0, 0, 0, false},
      {2, 0x304, 8, 0x404, 4, 0x404, 0x304, 0x104, LOGICAL_AS_NUMERIC, false},
      {2, 0x204, 4, 0x501, 4, 0x404, 0x204, 0x104, CHARACTER_AS_NUMERIC, false},
      {1, 0x204, 4, 0x501, 4, 0x204, 0x204, 0x204, CHARACTER_AS_NUMERIC, false},
      {1, 0x204, 4, 0x501, -1, 2048, 0, 0, 0, false},
      {7, 0x204, 4, 0, -1, 2048, 0, 0, 0, false},
      {7, 0x104, 4, 0, -1, 0x104, 0x104, 0, NUMERIC_AS_LOGICAL, false},
      {6, 0x404, 4, 0, -1, 0x404, 0x404, 0, LOGICAL_AS_NUMERIC, false},
      {6, 0x900, 5, 0, -1, 0x108, 0x108, 0, 0, false},
      {8, 0x501, 4, 0x900, 1, 0, 0x501, 0x501, 0, false},
      {8, 0x102, -1, 0x900, 3, 0, 0x102, 0x102, 0, false},
      {8, 0x601, -1, 0x204, 4, 0, 0x601, 0x204, 0, false},
      {8, 0x404, -1, 0x104, 4, 0, 0x404, 0x104, NUMERIC_AS_LOGICAL, false},
      {8, 0x104, -1, 0x204, 4, 2048, 0, 0, 0, false},
      {10, 0x900, 5, 0x900, 1, 0, 0x208, 0x208, 0, false},
      {10, 0x404, 4, 0x204, 4, 0, 0x104, 0x204, LOGICAL_AS_NUMERIC, false},
      {1, 0x700, 0, 0x104, 4, 2048, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The option is state outside the row, so it is written for each one; otherwise the row with
    // log4 on would affect those after it.
    file_options.log4.value = c.log4;
    op_typing t{};
    op_result_type(c.cls, c.left, c.lsize, c.right, c.rsize, &t);
    SCOPED_TRACE(testing::Message() << c.cls << " " << std::hex << c.left << " " << c.right);
    EXPECT_EQ(t.result, c.result);
    // The zeros in the remaining columns of a refused pair are fillers, not expectations.
    if (c.result == 2048) continue;
    EXPECT_EQ(t.left, c.conv_left);
    EXPECT_EQ(t.right, c.conv_right);
    EXPECT_EQ(t.flags, c.flags);
  }
}

// Builds small expression trees by hand and reads the outcome back from their cells. Cell 0 is the
// node kind and cell 1 the type word; an operation holds its operator in cell 3 and its operands
// in cells 4 and 5.
class TypingChecks : public SemaTest {
 protected:
  static int32_t name(int type, int kind) {
    return static_cast<int32_t>(test_node(AST_NAME, {tkr(type, kind), 0, test_token("v", IDENTIFIER_TK)}));
  }
  static int32_t typeless(int32_t kind, const char* text) {
    return static_cast<int32_t>(test_node(kind, {tkr(TYPE_TYPELESS, 0), 0, test_token(text, 0), 0}));
  }
  static int32_t binary(int32_t op_kind, const char* op_text, int32_t left, int32_t right) {
    int32_t op = static_cast<int32_t>(test_node(op_kind, {0, 0, test_token(op_text, 0)}));
    // The type word starts at 0, so a type found there afterwards was put there by the check.
    return static_cast<int32_t>(test_node(AST_BINARY_OP, {0, 0, op, left, right}));
  }
  static int32_t type_kind(int32_t node) {
    // The word in the node keeps the type in its lowest byte and the kind in the next, the reverse
    // of a type code. The masks also drop the rank.
    int32_t tkr_word = ast_cell(static_cast<uint32_t>(node + 1));
    return make_type_kind(tkr_word & 0xff, (tkr_word >> 8) & 0xff);
  }
  // Cell 2 is 0 when typeless() builds the node and refers to a literal only after a conversion,
  // so this must not be called before one has succeeded.
  static std::vector<uint8_t> value(int32_t node, int32_t bytes) {
    EntityId lit(ast_cell(static_cast<uint32_t>(node + 2)));
    const uint8_t* p = value_bytes(ValueId(sym_word(lit, lit_f::value_index)));
    return std::vector<uint8_t>(p, p + bytes);
  }
  static std::vector<int> numbers() {
    std::vector<int> n;
    for (const LoggedText& m : messages()) n.push_back(m.number);
    return n;
  }
};

TEST_F(TypingChecks, IntegerAndLogicalOperands) {
  int32_t node = binary(AST_AND_OP, ".and.", name(TYPE_INTEGER, 4), name(TYPE_INTEGER, 2));
  // Returning 1 means that the node could be typed, not that nothing was reported: INTEGER
  // operands of .and. are accepted with message 6030.
  EXPECT_EQ(check_binary_op_types(node), 1);
  EXPECT_EQ(type_kind(node), 0x104);
  EXPECT_EQ(only_message(), "6030 Invalid operand types of INTEGER and INTEGER for this operator '.and.'.");
  file_options.intlog.value = 1;
  file_options.langlvl.value = 0x202;
  int32_t again = binary(AST_AND_OP, ".and.", name(TYPE_INTEGER, 4), name(TYPE_INTEGER, 2));
  EXPECT_EQ(check_binary_op_types(again), 1);
  // The log still holds the 6030 of the first check; with the two options set, the second check
  // reports 7131 instead.
  EXPECT_EQ(numbers(), (std::vector<int>{6030, 7131}));
}

TEST_F(TypingChecks, NotAllowedPairsTypeTheNodeAsError) {
  int32_t node = binary(AST_LT_OP, "<", name(TYPE_COMPLEX, 4), name(TYPE_INTEGER, 4));
  // COMPLEX has no order, so < is refused. The check marks the node with the error type and logs
  // nothing itself.
  EXPECT_EQ(check_binary_op_types(node), 0);
  EXPECT_EQ(type_kind(node), ERROR_TYPE_CODE);
  EXPECT_EQ(only_message(), "");
  int32_t op = static_cast<int32_t>(test_node(AST_NOT_OP, {0, 0, test_token(".not.", 0)}));
  int32_t un = static_cast<int32_t>(test_node(AST_UNARY_OP, {0, 0, op, name(TYPE_REAL, 4)}));
  EXPECT_EQ(check_unary_op_type(un), 0);
}

TEST_F(TypingChecks, ConversionModes) {
  int32_t x = name(TYPE_REAL, 4);
  // The third mode argument decides how strict the check is: for the same REAL name, mode 2
  // refuses and mode 1 accepts, both silently.
  EXPECT_EQ(check_conversion(0x601, -1, x, 2), 0);
  EXPECT_EQ(check_conversion(0x601, -1, x, 1), 1);
  EXPECT_EQ(only_message(), "");
  int32_t l = name(TYPE_LOGICAL, 4);
  // Mode 2 does not refuse every mismatch: LOGICAL for INTEGER is reported and still returns 1.
  EXPECT_EQ(check_conversion(0x104, -1, l, 2), 1);
  EXPECT_EQ(only_message(), "6031 Type must be INTEGER instead of LOGICAL.");
}

TEST_F(TypingChecks, TypelessConstantsRewritten) {
  int32_t b = typeless(AST_BINARY_LITERAL, "'101'");
  EXPECT_EQ(check_conversion(0x102, -1, b, 1), 1);
  EXPECT_EQ(type_kind(b), 0x102);
  // Binary 101 is 5, and the value is stored with its low byte first.
  EXPECT_EQ(value(b, 2), (std::vector<uint8_t>{5, 0}));
  int32_t z = typeless(AST_HEX_LITERAL, "'12345'");
  EXPECT_EQ(check_conversion(0x102, -1, z, 1), 1);
  // Five hex digits need three bytes. A bit constant is right-justified, so the leading digit 1 is
  // lost and 0x2345 remains.
  EXPECT_EQ(value(z, 2), (std::vector<uint8_t>{0x45, 0x23}));
  EXPECT_EQ(only_message(), "6013 Source is longer than target, 2 bytes: value truncated on the left.");
  int32_t h = typeless(AST_HOLLERITH_LITERAL, "'ABCD'");
  EXPECT_EQ(check_conversion(0x102, -1, h, 1), 1);
  // Character data is left-justified instead: a short target loses the last characters, and the
  // longer one below is filled with blanks.
  EXPECT_EQ(value(h, 2), (std::vector<uint8_t>{'a', 'b'}));
  int32_t h8 = typeless(AST_HOLLERITH_LITERAL, "'ABCD'");
  EXPECT_EQ(check_conversion(0x208, -1, h8, 1), 1);
  EXPECT_EQ(value(h8, 8), (std::vector<uint8_t>{'a', 'b', 'c', 'd', ' ', ' ', ' ', ' '}));
  int32_t c1 = typeless(AST_HEX_LITERAL, "'41'");
  EXPECT_EQ(check_conversion(0x501, 4, c1, 1), 1);
  EXPECT_EQ(value(c1, 4), (std::vector<uint8_t>{'A', ' ', ' ', ' '}));
  int32_t c3 = typeless(AST_HEX_LITERAL, "'41'");
  // Mode 3 differs from mode 1 for a character target: the same byte goes to the right end, with
  // zeros before it instead of blanks after it.
  EXPECT_EQ(check_conversion(0x501, 4, c3, 3), 1);
  EXPECT_EQ(value(c3, 4), (std::vector<uint8_t>{0, 0, 0, 'A'}));
  int32_t first = typeless(AST_HEX_LITERAL, "'3F800000'");
  int32_t list = static_cast<int32_t>(test_list({first}));
  int32_t ctor = static_cast<int32_t>(test_node(AST_ARRAY_CONSTRUCTOR, {tkr(TYPE_TYPELESS, 0, 1), 0, list}));
  // The conversion must reach the elements as well as the constructor: the constructor becomes
  // REAL(4) and keeps its rank of 1, and the constant in its list is rewritten too.
  convert_typeless_operand(ctor, 0x204, -1, 1);
  EXPECT_EQ(ast_cell(static_cast<uint32_t>(ctor + 1)), static_cast<int32_t>(tkr(TYPE_REAL, 4, 1)));
  EXPECT_EQ(type_kind(first), 0x204);
  float f;
  // Hex 3F800000 is the bit pattern of 1.0 in IEEE single precision, so the bits must be taken
  // over without a numeric conversion. The temporary vector lives until the end of this statement,
  // long enough for the copy.
  std::memcpy(&f, value(first, 4).data(), 4);
  EXPECT_EQ(f, 1.0f);
}

TEST_F(TypingChecks, UnaryMinusOfATypelessConstant) {
  int32_t op = static_cast<int32_t>(test_node(AST_UNARY_MINUS_OP, {0, 0, test_token("-", 0)}));
  // Nine hex digits fill five bytes, too many for INTEGER(4), so operand and result both become
  // INTEGER(8).
  int32_t z = typeless(AST_HEX_LITERAL, "'123456789'");
  int32_t node = static_cast<int32_t>(test_node(AST_UNARY_OP, {0, 0, op, z}));
  EXPECT_EQ(check_unary_op_type(node), 1);
  EXPECT_EQ(type_kind(node), 0x108);
  EXPECT_EQ(type_kind(z), 0x108);
}

TEST_F(TypingChecks, XorSpellings) {
  file_options.langlvl.value = 0x202;
  // The mixed case shows that the spelling is matched without regard to case.
  int32_t node = binary(AST_DEFINED_BINARY_OP, ".xOr.", name(TYPE_LOGICAL, 4), name(TYPE_LOGICAL, 4));
  EXPECT_EQ(check_xor_spelling(node), 1);
  // The operator node is changed in place: cell 3 of the operation still leads to it, and its kind
  // is now that of .NEQV.
  EXPECT_EQ(ast_cell(static_cast<uint32_t>(ast_cell(static_cast<uint32_t>(node + 3)))), AST_NEQV_OP);
  EXPECT_EQ(only_message(), "7129 .XOR. in place of .NEQV. is not permitted in standard Fortran.");
  int32_t a = name(TYPE_LOGICAL, 4), b = name(TYPE_LOGICAL, 4), e = name(TYPE_LOGICAL, 4);
  // Built as (a .myop. b) .XOR. e, the grouping for two defined operators of equal rank. As .NEQV.
  // the second one binds tighter than .myop., so the tree must become a .myop. (b .XOR. e).
  int32_t inner = binary(AST_DEFINED_BINARY_OP, ".myop.", a, b);
  int32_t d = ast_cell(static_cast<uint32_t>(inner + 3));
  int32_t outer = binary(AST_DEFINED_BINARY_OP, ".XOR.", inner, e);
  int32_t x = ast_cell(static_cast<uint32_t>(outer + 3));
  check_xor_spelling(outer);
  auto at = [](int32_t n, int i) { return ast_cell(static_cast<uint32_t>(n + i)); };
  // The two operation nodes keep their places and only exchange contents, so whatever refers to
  // outer still finds the top of the expression.
  EXPECT_EQ(at(outer, 3), d);
  EXPECT_EQ(at(outer, 4), a);
  EXPECT_EQ(at(outer, 5), inner);
  EXPECT_EQ(at(inner, 3), x);
  EXPECT_EQ(at(inner, 4), b);
  EXPECT_EQ(at(inner, 5), e);
  // The whole name has to match; a name that merely begins with xor stays a defined operator.
  EXPECT_EQ(check_xor_spelling(binary(AST_DEFINED_BINARY_OP, ".xors.", a, b)), 0);
}

}  // namespace
