// The expression analyzer: the dispatch on the node kind to the handlers of
// designators, operations, constructors and literals.
#include "sema/expr/analyze.h"

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/constructor.h"
#include "sema/expr/designator.h"
#include "sema/spec/spec.h"
#include "sema/expr/literal.h"
#include "sema/expr/operators.h"
#include "sema/expr/semmsg.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semfold.h"
#include "sema/symtab.h"
#include "support/options.h"

using namespace semexp;

namespace {

[[maybe_unused]] void set_tkr(NodeId n, int type, int kind, int rank) {
  node_cell(n, 1) = static_cast<int32_t>(static_cast<uint32_t>(type) | static_cast<uint32_t>(kind) << 8 |
                                         static_cast<uint32_t>(rank) << 16);
}

// Tests the two low bits of langlvl, so either of them is enough.
bool standard_level() { return (file_options.langlvl.value & 3) != 0; }

int32_t dispatch(NodeId node, SemExpContext context) {
  switch (kind(node)) {
    case AST_PARENTHESIZED_EXPR: {
      // Contexts 6 and 7 become 18 inside parentheses, so the minus folding of the unary case does
      // not apply to (-5) there; 9 becomes 10 and other contexts pass through.
      SemExpContext inner_context = context == 9 ? 10 : (context == 6 || context == 7) ? 18 : context;
      NodeId inner = get_field(node, FLD_parenthesized_expr_ast_expr);
      if (!SemExpAnalyze(inner, inner_context)) return 0;
      node_cell(node, 1) = node_cell(inner, 1);
      node_cell(node, 2) = node_cell(inner, 2);
      return 1;
    }
    case AST_UNARY_OP: {
      NodeId op = get_field(node, FLD_operation_ast_op);
      NodeId operand = get_field(node, FLD_operation_ast_left_expr);
      // A minus directly over an integer literal moves into the literal, and the operator becomes
      // a plus so that the sign is not applied twice: -128 becomes +(-128). This must come before
      // the operand is analysed, because the dispatch goes by the literal's kind.
      if ((context == 6 || context == 7) && kind(op) == AST_UNARY_MINUS_OP && kind(operand) == AST_INT_LITERAL) {
        set_kind(operand, AST_NEG_INT_LITERAL);
        TokenId t = get_field(operand, FLD_literal_ast_token);
        token_record(t).name = 0;
        set_kind(op, AST_UNARY_PLUS_OP);
      }
      if (!SemExpAnalyze(operand, 18)) return 0;
      return SemExpUnaryOp(node, context);
    }
    case AST_BINARY_OP: {
      // Both operands are analysed before either result is tested, so one bad operand does not
      // hide the messages of the other.
      int32_t r = SemExpAnalyze(get_field(node, FLD_operation_ast_right_expr), 18);
      int32_t l = SemExpAnalyze(get_field(node, FLD_operation_ast_left_expr), 18);
      if (!r || !l) return 0;
      return SemExpBinaryOp(node);
    }
    case AST_SUBSTRING: {
      NodeId parent = get_field(node, FLD_substring_ast_parent_string);
      int32_t p = SemExpAnalyze(parent, context);
      // Runs even when the parent string failed; the answer needs both to succeed.
      int32_t s = SemExpSubstring(node, context);
      if (langlvl_77std() && kind(parent) == AST_CHAR_LITERAL) diag_at(msg::K7125_SUBSTRING_OF_CHARACTER_LITERAL, node);
      return p && s;
    }
    case AST_NAME: return SemExpName(node, context);
    case AST_BINARY_LITERAL:
    case AST_OCTAL_LITERAL:
    case AST_HEX_LITERAL:
    case AST_HOLLERITH_LITERAL:
      if (standard_level() || !file_options.typlss.value) diag_at(msg::K6028_PLEASE_USE_TYPLSS_OPTION_FOR, node);
      // SemExpLiteral answers 1 for a failure, the reverse of the handlers whose result is passed
      // on directly, hence the != 1.
      return SemExpLiteral(node, context) != 1;
    case AST_INT_LITERAL:
    case AST_NEG_INT_LITERAL:
    case AST_REAL_LITERAL:
    case AST_NEG_REAL_LITERAL:
    case AST_CHAR_LITERAL:
    case AST_TRUE_LOGICAL_LITERAL:
    case AST_FALSE_LOGICAL_LITERAL: return SemExpLiteral(node, context) != 1;
    case AST_BAD_EXPRESSION: return 0;
    case AST_VAL_ARG: SemMsgValAsSubscript(node.word()); return 0;
    case AST_REF_ARG: SemMsgRefAsSubscript(node.word()); return 0;
    case AST_KEYWORD: SemMsgKeywordAsSubscript(node.word()); return 0;
    case AST_IMPLIED_DO: diag_at(msg::K6068_IMPLIED_DO_MUST_BE_IN, node); return 0;
    case AST_ARRAY_CONSTRUCTOR: return SemExpArrayConstructor(node);
    case AST_SUBSCRIPTED_REF: return SemExpSubscriptedRef(node, context);
    case AST_DATA_REF: return SemExpComponentRef(node, context);
    case AST_COMPLEX_LITERAL: return check_complex_literal(node.word()) != 0;
    default: diag_at(msg::K6002_INTERNAL_COMPILER_ERROR, node); return 0;
  }
}

}  // namespace

// The context counts on the first analysis; a later call with another context just gets the stored
// answer.
int32_t SemExpAnalyze(NodeId node, SemExpContext context) {
  // An omitted expression counts as valid, and the test must come before the node's words are
  // read.
  if (node.is_null()) return 1;
  // An analysed node answers again what its analysis gave: the error type
  // is a failure, every other type a success.
  if (type(node) != 0 || kind_byte(node) != 0) return type(node) == TYPE_ERROR ? 0 : 1;
  int32_t ok = dispatch(node, context);
  if (!ok && ast_kind_class(kind(node)) == AC_EXPR) {
    // Keeps the rank in the high half of word 1 and replaces the type and kind below it. With this
    // mark a later call answers 0 without dispatching again.
    uint32_t w = tkr(node) & 0xffff0000u;
    node_cell(node, 1) = static_cast<int32_t>(w | TYPE_ERROR);
  }
  return ok;
}

// Reads the rank that analysis stored, so analyse the node first.
int32_t SemExpIsScalar(NodeId node) { return rank(node) == 0; }
