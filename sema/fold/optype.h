// Typing of operations and conversions by the extension rules: INTEGER and
// LOGICAL used for each other, BYTE operands, typeless (binary, octal,
// hexadecimal, Hollerith) constants, CHARACTER constants used as numbers.
// The checks report the extensions they meet (an error unless the options
// intlog and ctyplss allow them, a language-level message at a standard
// level) and rewrite the typeless and character constant operands into
// constants of the chosen types.  Nodes are AST cell indexes.
#pragma once
#include <cstdint>
#include <initializer_list>

enum OperatorClass : int {
  OPCLASS_ARITHMETIC = 1,
  OPCLASS_EQUALITY = 2,
  OPCLASS_ORDERING = 3,
  OPCLASS_LOGICAL = 4,
  OPCLASS_CONCAT = 5,
  OPCLASS_UNARY_ARITHMETIC = 6,
  OPCLASS_NOT = 7,
  OPCLASS_ASSIGNMENT = 8,
  OPCLASS_COMPLEX_PARTS = 10,
};

enum : uint8_t { NUMERIC_AS_LOGICAL = 0x1, LOGICAL_AS_NUMERIC = 0x2, CHARACTER_AS_NUMERIC = 0x8 };

struct op_typing {
  int32_t result;  // type_kind; 0 for classes 8 and 10 when allowed; 2048 when not
  int32_t left;    // type_kind the left operand (target, real part) takes
  int32_t right;   // type_kind the right operand (value, imaginary part) takes
  uint8_t flags;
};

// One cell: left conversion type, right conversion type, result type (type
// codes; 8 "not allowed").
struct TypingCell {
  uint8_t left, right, result;
};
// operator_typing_table[class][left index][right index]; the unary classes
// use right index 0.  Type indexes: 0 INTEGER, 1 REAL, 2 COMPLEX, 3 LOGICAL,
// 4 CHARACTER, 5 BYTE, 6 typeless.
struct TypingTable {
  TypingCell cell[11][7][7];
};
// The table as transcribed: classes 1 to 4 and 10 on and above the diagonal.
extern const TypingTable transcribed_typing_table;
// The transcribed cells with the cells below the diagonal of classes 1 to 4
// and 10 filled from the mirrored ones, the conversion types swapped.
constexpr TypingTable mirror_typing_table(TypingTable t) {
  for (int c : {1, 2, 3, 4, 10})
    for (int l = 0; l < 7; ++l)
      for (int r = 0; r < l; ++r) {
        TypingCell m = t.cell[c][r][l];
        t.cell[c][l][r] = {m.right, m.left, m.result};
      }
  return t;
}
extern const TypingTable operator_typing_table;
// Operator class by AST kind of an operator node (0 for the others).
int operator_class_of(int32_t ast_kind);
// The type index of a type code, -1 for types 0, 7 and 8.
int typing_index(int type);

void op_result_type(int cls, int32_t left, int32_t left_size, int32_t right, int32_t right_size, op_typing* out);
int32_t check_unary_op_type(int32_t node);
int32_t check_binary_op_types(int32_t node);
int32_t check_conversion(int32_t target, int32_t length, int32_t node, int32_t mode);
int32_t is_typeless_compatible(int32_t node, int32_t target);
int32_t check_complex_literal_parts(int32_t node);
int32_t is_typeless_expr(int32_t node);
int32_t typeless_expr_size(int32_t node);
int32_t check_xor_spelling(int32_t node);

// Rewrites a typeless or CHARACTER constant operand (element by element
// through constructors and parentheses) into a constant of the target type.
void convert_typeless_operand(int32_t node, int32_t target, int32_t length, int32_t mode);
void convert_constant_operand(int32_t node, int32_t target, int32_t length, int32_t mode);
