// Operator typing and conversion checks by the extension rules.
#include "sema/fold/optype.h"

#include <cctype>
#include <cstring>

#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema/expr/typeless.h"
#include "sema/fold/wordforms.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace {
constexpr TypingTable transcribe() {
  TypingTable t{};
  // Every cell starts as 8, the mark for a pair that is not allowed, and the entries of
  // optyping.def then overwrite theirs. A pair without an entry is thus rejected by
  // op_result_type, and the fill has to come first.
  for (auto& c : t.cell)
    for (auto& row : c)
      for (auto& cell : row) cell = {8, 8, 8};
#define OPTYPE(cls, l, r, a, b, res) t.cell[cls][l][r] = {a, b, res};
#include "sema/fold/optyping.def"
#undef OPTYPE
  return t;
}
}  // namespace

constexpr TypingTable transcribed_table_value = transcribe();
// Both tables derive from the same transcribed value; op_result_type reads the mirrored one.
const TypingTable transcribed_typing_table = transcribed_table_value;
const TypingTable operator_typing_table = mirror_typing_table(transcribed_table_value);

// Class 0 stands for operators without typing rules and for kinds outside 0 to 26. op_result_type
// refuses it, so the check routines then return 0.
int operator_class_of(int32_t ast_kind) {
  static const uint8_t operator_class_map[27] = {0, 0, 1, 1, 1, 1, 1, 5, 2, 2, 3, 3, 3, 3,
                                                 4, 4, 4, 4, 0, 0, 0, 0, 0, 6, 6, 0, 7};
  return ast_kind >= 0 && ast_kind < 27 ? operator_class_map[ast_kind] : 0;
}

// These positions are the row and column numbers used by optyping.def, so the order cannot change
// on one side only. A type that answers -1 ends as an error in op_result_type.
int typing_index(int type) {
  switch (type) {
    case TYPE_INTEGER: return 0;
    case TYPE_REAL: return 1;
    case TYPE_COMPLEX: return 2;
    case TYPE_LOGICAL: return 3;
    case TYPE_CHARACTER: return 4;
    case TYPE_BYTE: return 5;
    case TYPE_TYPELESS: return 6;
    default: return -1;
  }
}

namespace {

bool char_or_typeless(int t) { return t == TYPE_CHARACTER || t == TYPE_TYPELESS; }
// A size of -1, a character operand without a constant value, also falls to kind 4.
int size_kind(int32_t size) { return size <= 4 ? 4 : 8; }
bool lbt(int t) { return t == TYPE_LOGICAL || t == TYPE_BYTE || t == TYPE_TYPELESS; }

}  // namespace

// Types one operator from its operands' type_kinds and sizes: the table cell gives the conversion
// types, the switch on the class gives the kinds, and the flags record which mixing took place.
// The error result is stored first, so each early return reports failure with both conversions 0.
// A size of -1 marks a character operand whose value is not constant.
void op_result_type(int cls, int32_t left, int32_t left_size, int32_t right, int32_t right_size, op_typing* out) {
  out->flags = 0;
  out->result = ERROR_TYPE_CODE;
  out->left = out->right = 0;
  int t1 = type_of(left), k1 = kind_of(left), t2 = type_of(right), k2 = kind_of(right);
  bool is_unary = cls == OPCLASS_UNARY_ARITHMETIC || cls == OPCLASS_NOT;
  if (t1 == TYPE_DERIVED || t2 == TYPE_DERIVED) return;
  if (cls < 1 || cls > 10 || cls == 9) return;
  // Unary classes keep their rules in column 0 of the table, whatever is passed for the right
  // operand.
  int i1 = typing_index(t1), i2 = is_unary ? 0 : typing_index(t2);
  if (i1 < 0 || i2 < 0) return;
  TypingCell c = operator_typing_table.cell[cls][i1][i2];
  int c1 = c.left, c2 = c.right, r = c.result;
  // 3: pairs that are not allowed
  if (r == 8) return;
  if (is_unary && t1 == TYPE_CHARACTER && left_size == -1) return;
  // A character operand that must become another type needs a constant value to convert, so size
  // -1 is refused here. It passes when the cell leaves it CHARACTER, as with two character
  // variables being compared.
  if (!is_unary && cls != OPCLASS_ASSIGNMENT) {
    if (t1 == TYPE_CHARACTER && c1 != TYPE_CHARACTER && left_size == -1) return;
    if (t2 == TYPE_CHARACTER && c2 != TYPE_CHARACTER && right_size == -1) return;
  }
  if (cls == OPCLASS_ASSIGNMENT && (c1 == 8 || (t2 == TYPE_CHARACTER && c2 != TYPE_CHARACTER && right_size == -1)))
    return;
  // 4: conversion kinds
  int kk1 = k1, kk2 = k2, result = 0;
  // Character and typeless operands have no numeric kind of their own and adopt the other
  // operand's: beside an INTEGER(8), a three-byte Hollerith gets kind 8. When both are such, each
  // goes by its size, so 3 and 6 bytes give kinds 4 and 8.
  auto arith_kinds = [&] {
    bool a = char_or_typeless(t1), b = char_or_typeless(t2);
    if (a) kk1 = b ? size_kind(left_size) : k2;
    if (b) kk2 = a ? size_kind(right_size) : k1;
  };
  switch (cls) {
    case OPCLASS_ARITHMETIC:
    case OPCLASS_LOGICAL: {
      arith_kinds();
      // The larger conversion kind wins, except that the log4 option holds LOGICAL results at kind
      // 4.
      int rk = (r == TYPE_LOGICAL && file_options.log4.value) ? 4 : (kk1 > kk2 ? kk1 : kk2);
      result = make_type_kind(r, rk);
      break;
    }
    case OPCLASS_EQUALITY:
    case OPCLASS_ORDERING: {
      arith_kinds();
      if (c1 == TYPE_CHARACTER) kk1 = 1;
      if (c2 == TYPE_CHARACTER) kk2 = 1;
      result = make_type_kind(TYPE_LOGICAL, file_options.intsize.value);
      break;
    }
    case OPCLASS_CONCAT:
      kk1 = kk2 = 1;
      result = make_type_kind(TYPE_CHARACTER, 1);
      break;
    case OPCLASS_UNARY_ARITHMETIC:
    case OPCLASS_NOT:
      if (char_or_typeless(t1)) kk1 = size_kind(left_size);
      result = make_type_kind(r, kk1);
      kk2 = 0;
      break;
    case OPCLASS_ASSIGNMENT:
      // Here the left side is the target and the right side the source. An untyped source takes
      // the target's kind, but typeless data for a CHARACTER target is always kind 1. The result 0
      // only means success without a result type, as opposed to ERROR_TYPE_CODE.
      if (t2 == TYPE_TYPELESS && c1 == TYPE_CHARACTER) kk2 = 1;
      else if (char_or_typeless(t2)) kk2 = k1;
      result = 0;
      break;
    default: {  // OPCLASS_COMPLEX_PARTS
      if (c1 == TYPE_LOGICAL || c1 == TYPE_BYTE) c1 = TYPE_INTEGER;
      if (c2 == TYPE_LOGICAL || c2 == TYPE_BYTE) c2 = TYPE_INTEGER;
      auto part_kind = [](int32_t s) { return s <= 4 ? 4 : s <= 8 ? 8 : 16; };
      bool a = char_or_typeless(t1), b = char_or_typeless(t2);
      // With two untyped parts, both get the larger rounded size: 3 and 10 bytes round to 4 and
      // 16, so both parts become kind 16.
      if (a && b) {
        int m1 = part_kind(left_size), m2 = part_kind(right_size);
        kk1 = kk2 = m1 > m2 ? m1 : m2;
      } else if (a) {
        kk1 = k2;
      } else if (b) {
        kk2 = k1;
      }
      result = 0;
    }
  }
  // 5: the class flags
  uint8_t f = 0;
  // This switch looks at the operands' original types, while the common flags below compare each
  // original type with its conversion type. Both are needed: a LOGICAL operand of an arithmetic
  // operator is flagged even if the table leaves it LOGICAL.
  switch (cls) {
    case OPCLASS_ARITHMETIC:
    case OPCLASS_EQUALITY:
    case OPCLASS_ORDERING:
    case OPCLASS_UNARY_ARITHMETIC:
    case OPCLASS_COMPLEX_PARTS:
      if (t1 == TYPE_LOGICAL || (!is_unary && t2 == TYPE_LOGICAL)) f |= LOGICAL_AS_NUMERIC;
      break;
    case OPCLASS_LOGICAL:
    case OPCLASS_NOT:
      if (!lbt(t1) || (!is_unary && !lbt(t2))) f |= NUMERIC_AS_LOGICAL;
      break;
    case OPCLASS_ASSIGNMENT:
      if (t1 == TYPE_LOGICAL && !lbt(t2)) f |= NUMERIC_AS_LOGICAL;
      if (t2 == TYPE_LOGICAL && !lbt(t1)) f |= LOGICAL_AS_NUMERIC;
      break;
    default: break;
  }
  // 6: the common flags
  auto common = [&f](int t, int conv) {
    if (t == TYPE_INTEGER && conv == TYPE_LOGICAL) f |= NUMERIC_AS_LOGICAL;
    if (t == TYPE_LOGICAL && conv != TYPE_LOGICAL) f |= LOGICAL_AS_NUMERIC;
    if (t == TYPE_CHARACTER && conv != TYPE_CHARACTER) f |= CHARACTER_AS_NUMERIC;
  };
  common(t1, c1);
  if (!is_unary) common(t2, c2);
  out->flags = f;
  out->left = make_type_kind(c1, kk1);
  out->right = is_unary ? 0 : make_type_kind(c2, kk2);
  out->result = result;
}

namespace {

int32_t cell(int32_t node, int32_t i) { return ast_cell(static_cast<uint32_t>(node + i)); }
void set_cell(int32_t node, int32_t i, int32_t v) { ast_cell(static_cast<uint32_t>(node + i)) = v; }
// Node 0 or below means no node and answers kind 0, so callers may test an absent child directly.
int32_t node_kind(int32_t node) { return node > 0 ? cell(node, 0) : 0; }
int32_t type_kind_of(int32_t node) { return make_type_kind(expr_type(node), expr_kind(node)); }

// The type and kind bytes of a node's TKR word; the rank stays.
void set_type_kind(int32_t node, int32_t type_kind) {
  // The type takes the low byte and the kind the next one, and the mask keeps the upper half. Type
  // 2 with kind 8 turns 0x20401 into 0x20802. The error code is first replaced by TYPE_ERROR with
  // kind 0.
  int32_t tkr = cell(node, 1);
  if (type_kind == ERROR_TYPE_CODE) type_kind = make_type_kind(TYPE_ERROR, 0);
  set_cell(node, 1, (tkr & ~0xffff) | type_of(type_kind) | kind_of(type_kind) << 8);
}

// The size an operand of its own type brings to the typing.
int32_t operand_size(int32_t node) {
  // For a character operand the size is its length if it has a literal value, otherwise -1, which
  // op_result_type uses to refuse conversions.
  if (expr_type(node) == TYPE_CHARACTER)
    return SemExpGetLiteral(node, make_type_kind(TYPE_CHARACTER, 1), -1) ? SemExpGetLen(node) : -1;
  return SemExpGetByteSize(node);
}

bool standard_level() { return (file_options.langlvl.value & 0x3) != 0; }
// Flagged mixing draws the bad-type message unless its option allows it: intlog for LOGICAL with
// numeric, ctyplss for character used as numeric.
bool error_level(uint8_t f) {
  return ((f & (NUMERIC_AS_LOGICAL | LOGICAL_AS_NUMERIC)) && !file_options.intlog.value) ||
         ((f & CHARACTER_AS_NUMERIC) && !file_options.ctyplss.value);
}


}  // namespace

// The result type goes to both the operator node and the operation node, even when it is an error.
// A flagged operation still returns 1 after its messages and has its operand converted; 0 is
// returned only when the typing has no answer.
int32_t check_unary_op_type(int32_t node) {
  int32_t op = cell(node, AF_operation_ast_op), operand = cell(node, AF_operation_ast_left_expr);
  op_typing t;
  op_result_type(operator_class_of(node_kind(op)), type_kind_of(operand), operand_size(operand), 0, -1, &t);
  set_type_kind(op, t.result);
  set_type_kind(node, t.result);
  if (t.result != ERROR_TYPE_CODE) {
    if (error_level(t.flags)) SemMsgBadOperandType(node);
    if (t.flags && standard_level()) SemMsgStdOperationOnType(node);
  }
  if (t.result == ERROR_TYPE_CODE) return 0;
  convert_typeless_operand(operand, t.left, -1, 2);
  return 1;
}

int32_t check_binary_op_types(int32_t node) {
  int32_t op = cell(node, AF_operation_ast_op);
  int32_t left = cell(node, AF_operation_ast_left_expr), right = cell(node, AF_operation_ast_right_expr);
  int cls = operator_class_of(node_kind(op));
  int32_t ltk = type_kind_of(left), rtk = type_kind_of(right);
  int32_t lsize = operand_size(left), rsize = operand_size(right);
  if (cls == OPCLASS_EQUALITY || cls == OPCLASS_ORDERING) {
    // When both sides of a comparison are character or all Hollerith, they are typed as CHARACTER
    // before the table lookup, so 'ABCD' and 4HABCD compare as text. A hexadecimal literal is not
    // charlike and follows the usual typeless rules.
    auto charlike = [](int32_t n) { return expr_type(n) == TYPE_CHARACTER || is_typeless_expr(n); };
    if (charlike(left) && charlike(right)) ltk = rtk = make_type_kind(TYPE_CHARACTER, 1);
  }
  op_typing t;
  op_result_type(cls, ltk, lsize, rtk, rsize, &t);
  set_type_kind(op, t.result);
  set_type_kind(node, t.result);
  if (t.result != ERROR_TYPE_CODE) {
    if (error_level(t.flags)) SemMsgBadOperandTypes(node);
    if (t.flags && standard_level()) SemMsgStdOperationOnTypes(node);
  }
  if (t.result == ERROR_TYPE_CODE) return 0;
  convert_typeless_operand(left, t.left, -1, 2);
  convert_typeless_operand(right, t.right, -1, 2);
  return 1;
}

int32_t is_typeless_compatible(int32_t node, int32_t target) {
  int e = expr_type(node), t = type_of(target);
  // Equal types pass before the derived test, so two derived types are accepted here;
  // check_conversion still returns 0 for them, because op_result_type rejects any derived operand.
  if (e == t) return 1;
  if (e == TYPE_DERIVED || t == TYPE_DERIVED) return 0;
  if (e == TYPE_TYPELESS) return 1;
  if ((e == TYPE_INTEGER && t == TYPE_LOGICAL) || (e == TYPE_LOGICAL && t == TYPE_INTEGER)) return 1;
  if (e == TYPE_BYTE && (t == TYPE_INTEGER || t == TYPE_LOGICAL || t == TYPE_CHARACTER)) return 1;
  int32_t etk = type_kind_of(node);
  if (t == TYPE_BYTE && (etk == 257 || etk == 1025 || etk == 1281)) return 1;
  if (e == TYPE_CHARACTER) return 1;
  return 0;
}

int32_t check_conversion(int32_t target, int32_t length, int32_t node, int32_t mode) {
  if (mode == 2 && !is_typeless_compatible(node, target)) return 0;
  op_typing t;
  // The target is passed as the left operand with length as its size, and the node as the right
  // one. Hence only t.right is applied, to the node.
  op_result_type(OPCLASS_ASSIGNMENT, target, length, type_kind_of(node), operand_size(node), &t);
  if (t.result != ERROR_TYPE_CODE) {
    if (error_level(t.flags)) SemMsgOperandTypeMustBe(target, node);
    if (t.flags && standard_level()) SemMsgStdConversion(target, node);
  }
  if (t.result == ERROR_TYPE_CODE) return 0;
  convert_typeless_operand(node, t.right, length, mode);
  return 1;
}

int32_t check_complex_literal_parts(int32_t node) {
  int32_t re = cell(node, AF_complex_literal_ast_real_part), im = cell(node, AF_complex_literal_ast_imag_part);
  op_typing t;
  op_result_type(OPCLASS_COMPLEX_PARTS, type_kind_of(re), operand_size(re), type_kind_of(im), operand_size(im), &t);
  set_type_kind(node, t.result);
  if (t.result != ERROR_TYPE_CODE) {
    if (error_level(t.flags)) SemMsgComplexPartTypesE(node);
    if (t.flags && standard_level()) SemMsgStdComplexPartTypes(node);
  }
  if (t.result == ERROR_TYPE_CODE) return 0;
  convert_typeless_operand(re, t.left, -1, 2);
  convert_typeless_operand(im, t.right, -1, 2);
  return 1;
}

namespace {
bool all_hollerith(int32_t node) {
  switch (node_kind(node)) {
    case AST_ARRAY_CONSTRUCTOR:
    case AST_IMPLIED_DO: {
      bool all = true;
      // An empty element list leaves all true. Once one element fails, the && stops further
      // descent, though the remaining elements are still visited.
      for_each_element_word(cell(node, 3), [&all](int32_t e) { all = all && all_hollerith(e); });
      return all;
    }
    case AST_PARENTHESIZED_EXPR: return all_hollerith(cell(node, AF_parenthesized_expr_ast_expr));
    case AST_FUNCTION_REF:
      if (!SemExpIsFunctionRef(node)) return false;
      return all_hollerith(intrinsic_result_source_arg(node));
    case AST_HOLLERITH_LITERAL: return true;
    // A name counts only if its type is not typeless. is_typeless_expr requires the typeless type
    // first, so it answers 0 for a bare name.
    case AST_NAME: return expr_type(node) != TYPE_TYPELESS;
    default: return false;
  }
}
}  // namespace

int32_t is_typeless_expr(int32_t node) {
  if (node <= 0 || expr_type(node) != TYPE_TYPELESS) return 0;
  return all_hollerith(node) ? 1 : 0;
}

int32_t typeless_expr_size(int32_t node) {
  switch (node_kind(node)) {
    case AST_ARRAY_CONSTRUCTOR:
    case AST_IMPLIED_DO: {
      int32_t largest = 0;
      // The size of a list is that of its largest element: elements of 2 and 4 bytes give 4, and
      // an empty list gives 0.
      for_each_element_word(cell(node, 3), [&largest](int32_t e) {
        int32_t s = typeless_expr_size(e);
        if (s > largest) largest = s;
      });
      return largest;
    }
    case AST_PARENTHESIZED_EXPR: return typeless_expr_size(cell(node, AF_parenthesized_expr_ast_expr));
    case AST_FUNCTION_REF: {
      if (!SemExpIsFunctionRef(node)) return 0;
      int32_t source = intrinsic_result_source_arg(node);
      return source > 0 ? typeless_expr_size(source) : 0;
    }
    case AST_NAME:
    case AST_BINARY_LITERAL:
    case AST_OCTAL_LITERAL:
    case AST_HEX_LITERAL:
    case AST_HOLLERITH_LITERAL:
      return SemExpGetTypelessLiteralByteSize(node);
    default: return 0;
  }
}

int32_t check_xor_spelling(int32_t node) {
  int32_t op = cell(node, AF_operation_ast_op);
  if (op <= 0) return 0;
  int32_t token = cell(op, AF_operator_ast_token);
  int32_t offset = lex_tokens[token].text;
  const char* text = lex_text + offset;
  // The length is checked first so that the loop reads only this lexeme and a longer operator name
  // cannot match. Case is ignored, so .XOR. and .Xor. are accepted too.
  if (lexeme_length(offset) != 5) return 0;
  for (int i = 0; i < 5; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != ".xor."[i]) return 0;
  if (standard_level()) SemMsgStdXorForNeqv(op);
  // Changing the kind in place makes the later typing see the built-in operator instead of a
  // defined one.
  set_cell(op, 0, AST_NEQV_OP);
  int32_t left = cell(node, AF_operation_ast_left_expr);
  // A defined binary operator binds more loosely than .NEQV., but both were grouped from left to
  // right as defined operators. The tree is therefore rotated when the left operand is itself such
  // an operation; a parenthesized operand has another node kind and keeps its grouping.
  if (node_kind(left) == AST_BINARY_OP && node_kind(cell(left, AF_operation_ast_op)) == AST_DEFINED_BINARY_OP) {
    // (A D B) XOR R becomes A D (B XOR R)
    int32_t d = cell(left, AF_operation_ast_op), a = cell(left, AF_operation_ast_left_expr);
    // All four children are read before the first write, because both nodes are overwritten. The
    // outer node stays the root, so whatever refers to it needs no change, and the old left node
    // is reused for B XOR R.
    int32_t b = cell(left, AF_operation_ast_right_expr), r = cell(node, AF_operation_ast_right_expr);
    set_cell(node, AF_operation_ast_op, d);
    set_cell(node, AF_operation_ast_left_expr, a);
    set_cell(node, AF_operation_ast_right_expr, left);
    set_cell(left, AF_operation_ast_op, op);
    set_cell(left, AF_operation_ast_left_expr, b);
    set_cell(left, AF_operation_ast_right_expr, r);
    for (int32_t n : {node, left}) {
      // The TKR word and the word after it belonged to the old operands, so they are cleared in
      // both nodes before SemExpCheckContext runs on the new tree.
      set_cell(n, 1, 0);
      set_cell(n, 2, 0);
    }
  }
  return SemExpCheckContext(node, 0, 0);
}
