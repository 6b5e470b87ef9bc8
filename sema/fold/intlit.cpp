// INTEGER literal storage and range checks.
#include "sema/fold/intlit.h"

#include <cstring>
#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema/fold/kernels.h"
#include "sema/fold/literals.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"
#include "support/trace.h"

namespace {

// Gives the whole text of the literal's token, first character included. Callers compare and
// convert it by length, not by a terminator.
const char* token_text(int32_t node, int32_t* length) {
  int32_t token = ast_cell(static_cast<uint32_t>(node + AF_literal_ast_token));
  int32_t offset = lex_tokens[token].text;
  *length = lexeme_length(offset);
  return lex_text + offset;
}

void set_kind(int32_t node, int kind) {
  int32_t& tkr = ast_cell(static_cast<uint32_t>(node + 1));
  tkr = (tkr & ~0xff00) | (kind << 8);
}

bool standard_level() { return (file_options.langlvl.value & 0x3) != 0; }

}  // namespace

int32_t store_int_literal(int32_t node) {
  int32_t length = 0;
  const char* text = token_text(node, &length);
  // Leading zeros must go because the fit test below compares lengths first. One digit is left, so
  // 000 becomes 0. With the debug keyword the zeros stay and count as digits.
  if (length > 1 && text[0] == '0' &&
      !(file_options.fe_debug_list.value && is_debug_keyword("i2", file_options.fe_debug_list.value))) {
    while (length > 1 && text[0] == '0') {
      ++text;
      --length;
    }
  }
  // Twenty digits are enough to decide: the limits of INTEGER(8) have 19, so a longer number
  // without leading zeros is out of range whatever follows.
  int32_t n = length < 20 ? length : 20;
  bool negative = ast_cell(static_cast<uint32_t>(node)) == AST_NEG_INT_LITERAL;
  bool raised = false;
  int kind = expr_kind(node);
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8) kind = 4;
  // The limits are kept as digits so that a literal of any length can be tested before it is
  // converted. The negative ones are larger by one, as in two's complement.
  static const char* const positive_limit[3] = {"127", "32767", "2147483647"};
  static const char* const negative_limit[3] = {"128", "32768", "2147483648"};
  ValueId v;
  while (kind != 8) {
    int slot = kind == 1 ? 0 : kind == 2 ? 1 : 2;
    const char* limit = negative ? negative_limit[slot] : positive_limit[slot];
    int32_t l = static_cast<int32_t>(std::strlen(limit));
    // A shorter number fits; at equal length the byte order of the digits is their numeric order.
    // For kind 1, a positive 128 has the length of 127 but compares higher, so the kind becomes 2,
    // while a negative 128 stays in kind 1.
    if (n < l || (n == l && std::memcmp(text, limit, static_cast<size_t>(l)) <= 0)) {
      int64_t value = 0;
      for (int32_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
      if (negative) value = -value;
      v = get_value_table_space(kind);
      uint8_t* p = value_bytes(v);
      if (kind == 1) {
        int8_t b = static_cast<int8_t>(value);
        std::memcpy(p, &b, 1);
      } else if (kind == 2) {
        int16_t h = static_cast<int16_t>(value);
        std::memcpy(p, &h, 2);
      } else {
        int32_t w = static_cast<int32_t>(value);
        std::memcpy(p, &w, 4);
      }
      break;
    }
    // The node is updated at each step, so its kind byte always matches the width of the value
    // that is finally stored.
    kind = kind == 1 ? 2 : kind == 2 ? 4 : 8;
    set_kind(node, kind);
    raised = true;
  }
  if (kind == 8) {
    int32_t words[2], status = 0;
    text_to_int8(text, &n, words, &status);
    // The high word comes first. Both words pass through uint32_t so that a low word with its top
    // bit set does not spread its sign over the high one.
    int64_t value = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(words[0])) << 32) |
                                         static_cast<uint32_t>(words[1]));
    if (!negative) {
      // Status 2 is an overflow just for a positive literal; the negative branch accepts it and
      // negates the magnitude. In both branches an overflow is reported and the nearest limit is
      // stored.
      if (status == 2 || status == 3) {
        value = INT64_MAX;
        diag_at(msg::K5610_MAGNITUDE_OF_CONSTANT_EXCEEDS, NodeId::from_word(node), {"9223372036854775807"});
      }
    } else if (status == 3) {
      value = INT64_MIN;
      diag_at(msg::K5609_MAGNITUDE_OF_CONSTANT_EXCEEDS, NodeId::from_word(node), {"-9223372036854775808"});
    } else {
      // Negated as unsigned, because a magnitude of 2**63 has no positive int64_t; it comes out as
      // INT64_MIN.
      value = static_cast<int64_t>(0 - static_cast<uint64_t>(value));
    }
    v = get_value_table_space(8);
    store_i8(value_bytes(v), value);
  }
  // Raising the kind against an explicit kind parameter is reported at any language level, but for
  // a default literal only when a standard level is set.
  if (raised) {
    bool has_kind_param = ast_cell(static_cast<uint32_t>(node + AF_literal_ast_kind_param)) != 0;
    if (has_kind_param) SemMsgKindOutOfRange(node);
    else if (standard_level()) SemMsgIntOutOfDefaultRange(node);
  }
  return v.v;
}

// On its own, 2147483648 exceeds INTEGER(4) and store_int_literal would raise it to kind 8.
// Together with its minus sign it fits, so the pair must be recognised before the operand is
// judged alone.
int32_t fold_most_negative_int4(int32_t node) {
  int32_t op = ast_cell(static_cast<uint32_t>(node + AF_operation_ast_op));
  int32_t operand = ast_cell(static_cast<uint32_t>(node + AF_operation_ast_left_expr));
  if (!op || !operand || ast_cell(static_cast<uint32_t>(op)) != AST_UNARY_MINUS_OP) return 0;
  if (ast_cell(static_cast<uint32_t>(operand)) != AST_INT_LITERAL) return 0;
  if (ast_cell(static_cast<uint32_t>(operand + AF_literal_ast_kind_param)) != 0) return 0;
  int32_t length = 0;
  const char* text = token_text(operand, &length);
  // Only these ten characters match; the same number written with leading zeros is left alone.
  if (length != 10 || std::memcmp(text, "2147483648", 10) != 0) return 0;
  ValueId v = get_value_table_space(4);
  int32_t most_negative = INT32_MIN;
  std::memcpy(value_bytes(v), &most_negative, 4);
  ast_cell(static_cast<uint32_t>(operand)) = AST_NEG_INT_LITERAL;
  int32_t& tkr = ast_cell(static_cast<uint32_t>(operand + 1));
  tkr = (tkr & ~0xffff) | TYPE_INTEGER | 4 << 8;
  ast_cell(static_cast<uint32_t>(operand + AF_literal_ast_symref)) =
      create_literal(0, make_type_kind(TYPE_INTEGER, 4), v, 4).v;
  // The operand now carries the sign, so the operator turns into a unary plus; leaving the minus
  // would negate the value a second time.
  ast_cell(static_cast<uint32_t>(op)) = AST_UNARY_PLUS_OP;
  return 1;
}

void check_default_kind_fit(int32_t type_kind, int32_t node) {
  if (type_of(type_kind) != TYPE_INTEGER || !node) return;
  if (ast_cell(static_cast<uint32_t>(node)) != AST_INT_LITERAL) return;
  if (ast_cell(static_cast<uint32_t>(node + AF_literal_ast_kind_param)) != 0) return;
  // A literal that kept the default kind is fine. With a default of 4, 3000000000 was raised to 8
  // and gets the message.
  if (expr_type(node) == TYPE_INTEGER && expr_kind(node) == file_options.intsize.value) return;
  SemMsgDefaultKindOverflow(node);
}
