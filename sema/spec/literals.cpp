// The values of character literals and complex literal constants.
#include <cstring>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

namespace {

// A node of 0 or less reads as 0, so an absent child can be passed on without a test.
int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }

// Rank goes from bit 16 up, kind from bit 8 and type in the low byte. Kind 8 and rank 0 give
// 0x0800 plus the type, so kind and type must each fit in 8 bits.
void set_tkr(int32_t node, int type, int kind, int rank) {
  ast_cell(static_cast<uint32_t>(node + 1)) =
      static_cast<int32_t>((static_cast<uint32_t>(rank) << 16) | (static_cast<uint32_t>(kind) << 8) |
                           static_cast<uint32_t>(type));
}

bool standard_level() { return (file_options.langlvl.value & 3) != 0; }

// A part that the standard accepts: a literal, or a sign before one.
bool is_signed_literal(int32_t part) {
  int k = node_kind(part);
  // One unary operator is looked through: -1.5 passes, but a second sign below the first does not.
  if (k == AST_UNARY_OP) k = node_kind(cell(part, AF_operation_ast_left_expr));
  return k == AST_INT_LITERAL || k == AST_REAL_LITERAL;
}

}  // namespace

// ValueId(1) is the failure result, for a wrong type or kind as well as for a malformed token.
// Doubled delimiters inside the text are not reduced here; the bytes are copied as they stand.
ValueId store_char_literal(int32_t literal) {
  if (expr_type(literal) != TYPE_CHARACTER || expr_kind(literal) != 1) return ValueId(1);
  TokenId t = get_field(NodeId::from_word(literal), FLD_literal_ast_token);
  const char* text = lex_text + token_record(t).text;
  uint16_t length;
  // The two bytes before the text hold its length with both delimiters counted. For 'abc' the
  // length is 5, so n is 3 and the copy starts one byte in. memcpy avoids any demand on alignment.
  std::memcpy(&length, text - 2, sizeof length);
  int32_t n = static_cast<int32_t>(length) - 2;
  if (n < 0) {
    SemMsgBadCharLiteral(literal);
    return ValueId(1);
  }
  ValueId v = get_value_table_space(n);
  // The source address is formed again from lex_text after the space is obtained, and an empty
  // literal copies nothing.
  if (n > 0) std::memcpy(value_bytes(v), lex_text + token_record(t).text + 1, static_cast<size_t>(n));
  return v;
}

int check_complex_literal(int32_t node) {
  int32_t r = cell(node, AF_complex_literal_ast_real_part);
  int32_t i = cell(node, AF_complex_literal_ast_imag_part);
  // Both parts are analyzed before either result is tested, so errors in both can be reported in
  // one go.
  int ai = SemExpAnalyze(i, 7);
  int ar = SemExpAnalyze(r, 6);
  int a = ai && ar ? 1 : 0;
  if (!a) return 0;
  // A part that is an array (a value in the form of a literal's part) has
  // no complex scalar to make.
  bool array_part = false;
  for (int32_t part : {r, i}) {
    int part_rank = expr_rank(part);
    if (part_rank != 0) {
      SemMsgRankMustBe(part, 0, part_rank);
      array_part = true;
    }
  }
  if (array_part) return 0;
  // These messages do not stop the work; the literal is still built.
  if (standard_level()) {
    if (!is_signed_literal(r)) SemMsgStdComplexPart(r);
    if (!is_signed_literal(i)) SemMsgStdComplexPart(i);
  }
  int tr = expr_type(r), kr = expr_kind(r), ti = expr_type(i), ki = expr_kind(i);
  auto numeric = [](int t) { return t == TYPE_INTEGER || t == TYPE_REAL; };
  if (!numeric(tr) || !numeric(ti)) {
    if (check_complex_literal_parts(node) == 0) {
      if (tr != TYPE_ERROR && ti != TYPE_ERROR) SemMsgComplexPartTypes(node);
      return 0;
    }
    // The check of the parts may have changed them, so type and kind are read again before LOGICAL
    // and BYTE are counted as INTEGER.
    tr = expr_type(r), kr = expr_kind(r), ti = expr_type(i), ki = expr_kind(i);
    auto as_integer = [](int t) { return t == TYPE_LOGICAL || t == TYPE_BYTE ? TYPE_INTEGER : t; };
    tr = as_integer(tr);
    ti = as_integer(ti);
  }
  // Two reals take the larger kind, so kinds 4 and 8 give 8. One real and one integer take the
  // real's kind. Two integers take realsize, for example 4, doubled to 8 when autodbl promotes
  // COMPLEX of that kind.
  int k;
  bool promoted = false;
  if (tr == TYPE_REAL && ti == TYPE_REAL) k = kr > ki ? kr : ki;
  else if (tr == TYPE_INTEGER && ti == TYPE_INTEGER) {
    k = file_options.realsize.value;
    if (file_options.autodbl.value && autodbl_setting(TYPE_COMPLEX, k) == 1) {
      k *= 2;
      promoted = true;
    }
  } else if (tr == TYPE_INTEGER && ti == TYPE_REAL) k = ki;
  else if (tr == TYPE_REAL && ti == TYPE_INTEGER) k = kr;
  else return 0;
  set_tkr(node, TYPE_COMPLEX, k, 0);
  // The reference is cleared before evaluation, so a part that cannot be evaluated leaves a node
  // with type and kind but no literal.
  ast_cell(static_cast<uint32_t>(node + AF_complex_literal_ast_symref)) = 0;
  int32_t out_r = 0, out_i = 0;
  int er = SemExpEvaluate(r, make_type_kind(TYPE_REAL, k), 0, &out_r);
  int ei = SemExpEvaluate(i, make_type_kind(TYPE_REAL, k), 0, &out_i);
  if (!er || !ei) {
    // A failed part whose value is 1 makes the whole check fail; other failures still return
    // success, only without a constant.
    if ((!er && out_r == 1) || (!ei && out_i == 1)) return 0;
    return a;
  }
  // Each part takes k bytes, the real one first: kind 8 gives 16 bytes with the imaginary part at
  // offset 8.
  ValueId o = get_value_table_space(2 * k);
  std::memmove(value_bytes(o), value_bytes(ValueId(out_r)), static_cast<size_t>(k));
  std::memmove(value_bytes(o) + k, value_bytes(ValueId(out_i)), static_cast<size_t>(k));
  EntityId lit = create_literal(0, make_type_kind(TYPE_COMPLEX, k), o, 2 * k);
  ast_cell(static_cast<uint32_t>(node + AF_complex_literal_ast_symref)) = lit.v;
  if (promoted) add_sym_bits(lit, lit_f::attrs, LITERAL_IS_PROMOTED);
  return a;
}
