// Conversion of typeless and CHARACTER constant operands into constants of
// the types that the operator typing and conversion checks chose.
#include <cstring>

#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema/fold/optype.h"
#include "sema/fold/wordforms.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"

namespace {

int32_t cell(int32_t node, int32_t i) { return ast_cell(static_cast<uint32_t>(node + i)); }
int32_t node_kind(int32_t node) { return node > 0 ? cell(node, 0) : 0; }

// The node word holds the type in its low byte and the kind in the next one, the reverse of their
// order in a type_kind, so the two are moved separately. The upper 16 bits are kept.
void set_type_kind(int32_t node, int32_t type_kind) {
  int32_t& tkr = ast_cell(static_cast<uint32_t>(node + 1));
  tkr = (tkr & ~0xffff) | type_of(type_kind) | kind_of(type_kind) << 8;
}

constexpr int32_t CHARACTER_1 = make_type_kind(TYPE_CHARACTER, 1);

// The digits or characters of a literal: between the first and the last
// character of its token's text, or after the first one for the NAME form
// of a hexadecimal constant.
const char* literal_chars(int32_t node, int32_t* count) {
  // The result points into the shared lexer text, so the count must travel with it. A quoted "1F"
  // has length 4 and gives 2 digits; the NAME Z1F has length 3 and also gives 2. An empty constant
  // gives 0.
  int32_t token = cell(node, AF_literal_ast_token);
  int32_t offset = lex_tokens[token].text;
  int32_t length = lexeme_length(offset);
  if (node_kind(node) == AST_NAME) {
    *count = length - 1 > 0 ? length - 1 : 0;
  } else {
    *count = length - 2 > 0 ? length - 2 : 0;
  }
  return lex_text + offset + 1;
}

}  // namespace

// Walks down through constructors, parentheses and intrinsic references to the constants and gives
// every node on the way the target type, so that parent and operands agree. Constants themselves
// go to convert_constant_operand, which writes the new value.
void convert_typeless_operand(int32_t node, int32_t target, int32_t length, int32_t mode) {
  int t = type_of(target), e = expr_type(node);
  auto numeric = [](int x) { return x == TYPE_INTEGER || x == TYPE_REAL || x == TYPE_COMPLEX; };
  // Nothing is rewritten when the type already matches, when LOGICAL meets a numeric type in
  // either direction, or for a BYTE operand.
  if (e == t || (t == TYPE_LOGICAL && numeric(e)) || (e == TYPE_LOGICAL && numeric(t)) || e == TYPE_BYTE) return;
  if (e == TYPE_CHARACTER) return convert_constant_operand(node, target, length, mode);
  switch (node_kind(node)) {
    case AST_ARRAY_CONSTRUCTOR:
    case AST_IMPLIED_DO: {
      // Both node kinds keep their element list in word 3. An empty list converts no element, but
      // the node still takes the target type.
      int32_t list = cell(node, 3);
      if (list > 0)
        for (int32_t link = cell(list, LIST_FIRST); link > 0; link = cell(link, LINK_NEXT))
          convert_typeless_operand(cell(link, LINK_ELEMENT), target, length, mode);
      set_type_kind(node, target);
      return;
    }
    case AST_PARENTHESIZED_EXPR:
      convert_typeless_operand(cell(node, AF_parenthesized_expr_ast_expr), target, length, mode);
      set_type_kind(node, target);
      return;
    case AST_FUNCTION_REF:
      if (!SemExpIsFunctionRef(node) || !check_intrinsic_typeless_args(target, length, node, 1))
        fatal_error("Gutless intrinsic on typlss sanity check");
      set_type_kind(node, target);
      return;
    default:
      if (e == TYPE_TYPELESS) return convert_constant_operand(node, target, length, mode);
      fatal_error("Gutless sanity check of non typlss");
  }
}

// Replaces the constant in place: the converted bytes go into the value table, a literal entity is
// made for them, and the node's words 1 and 2 then describe the new constant.
void convert_constant_operand(int32_t node, int32_t target, int32_t length, int32_t mode) {
  int t = type_of(target), k = kind_of(target);
  // The byte count of the result. A CHARACTER length of -1 asks for the literal's own size, and
  // COMPLEX needs two parts of its kind, so COMPLEX(8) takes 16 bytes.
  int32_t size = target == CHARACTER_1 ? (length == -1 ? SemExpGetByteSize(node) : length)
                 : t == TYPE_COMPLEX   ? 2 * k
                                       : k;
  if (size < 0) size = 0;
  if (target == CHARACTER_1) length = size;
  ValueId value;
  int kind = node_kind(node);
  if (expr_type(node) == TYPE_TYPELESS && !is_typeless_expr(node)) {
    // a binary, octal or hexadecimal constant
    int32_t n = 0;
    const char* digits = literal_chars(node, &n);
    int32_t truncated = 0;
    value = get_value_table_space(size);
    if (size > 0) std::memset(value_bytes(value), 0, static_cast<size_t>(size));
    // The row numbers follow the order of the typeless rows at the end of fold_kernel_table; the
    // NAME form counts as hexadecimal.
    int32_t row = kind == AST_BINARY_LITERAL ? 0 : kind == AST_OCTAL_LITERAL ? 1 : 2;
    // The digits stay in lex_text, which no reservation moves.
    if (mode == 3 && target == CHARACTER_1)
      SemExpTypelessConvert(row, target, digits, &n, value_bytes(value), &size, &truncated);
    else
      SemExpCallKernelRow(row, target, digits, &n, value_bytes(value), &size, &truncated);
    if (truncated) SemMsgValueTruncated(node, t == TYPE_COMPLEX ? 2 * k : target == CHARACTER_1 ? length : k);
  } else if (target != CHARACTER_1) {
    // a Hollerith or CHARACTER constant used as a number
    const char* source = nullptr;
    int32_t source_length = 0, offset = 0;
    bool from_table = expr_type(node) == TYPE_CHARACTER;
    if (from_table) {
      // The evaluated string is remembered as an offset, since the reservation below may move the
      // value table and leave an earlier pointer stale.
      if (!SemExpEvaluate(node, target, -1, &offset)) fatal_error("gutless expected a const-char sanity check");
      source_length = SemExpGetLen(node);
    } else {
      source = literal_chars(node, &source_length);
    }
    value = get_value_table_space(size);
    if (from_table) source = reinterpret_cast<const char*>(value_bytes(ValueId(offset)));  // after the move
    uint8_t* p = value_bytes(value);
    // Characters are left-justified and padded with blanks: for 4 bytes, AB becomes "AB  " and
    // ABCDE becomes "ABCD", without a truncation message.
    std::memset(p, ' ', static_cast<size_t>(size));
    int32_t n = source_length < size ? source_length : size;
    if (n > 0) std::memmove(p, source, static_cast<size_t>(n));
  } else {
    // a Hollerith constant given to a CHARACTER target
    int32_t count = 0;
    const char* chars = literal_chars(node, &count);
    value = get_value_table_space(size);
    uint8_t* p = value_bytes(value);
    std::memset(p, ' ', static_cast<size_t>(size));
    int32_t n = count < size ? count : size;
    if (n > 0) std::memcpy(p, chars, static_cast<size_t>(n));
  }
  // The node is retagged after the branches above, because they choose their path and the source
  // length from its old type.
  set_type_kind(node, target);
  EntityId literal = SemExpMakeLiteral(value.v, target, target == CHARACTER_1 ? length : 0, node);
  ast_cell(static_cast<uint32_t>(node + 2)) = literal.v;
}
