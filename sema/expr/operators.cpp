// Operators and operator result types.
#include "sema/expr/operators.h"

#include <algorithm>

#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "support/options.h"

using namespace semexp;

namespace {

// The enumerators number the blocks of ten rows in op_rows, so their order must match the order of
// the rows in optables.def. OP_TABLES stays last because it is the count.
enum OpTable { ASSIGN, SIGN, ARITH, CONCAT, EQUALITY, ORDERING, NOT, LOGICAL, OP_TABLES };
// The row is the left type within its table, the column is the right type, and the value is the
// result type, with 0 for a pair that has no intrinsic meaning. OPTABLE drops its table and row
// arguments, so the position of a line alone decides where it lands.
const uint8_t op_rows[OP_TABLES * 10][10] = {
#define OPTABLE(table, row, c0, c1, c2, c3, c4, c5, c6, c7, c8, c9) {c0, c1, c2, c3, c4, c5, c6, c7, c8, c9},
    // Rows in table order: ten per table.
#include "sema/expr/optables.def"
#undef OPTABLE
};
static_assert(sizeof op_rows == OP_TABLES * 100);

// The table of an operator kind, -1 for none.
int table_of(int32_t op) {
  switch (op) {
    case AST_ASSIGNMENT:
    case AST_POINTER_ASSIGNMENT: return ASSIGN;
    case AST_UNARY_PLUS_OP:
    case AST_UNARY_MINUS_OP: return SIGN;
    case AST_POWER_OP:
    case AST_STAR_OP:
    case AST_SLASH_OP:
    case AST_PLUS_OP:
    case AST_MINUS_OP: return ARITH;
    case AST_CONCAT_OP: return CONCAT;
    case AST_EQ_OP:
    case AST_NE_OP: return EQUALITY;
    case AST_LT_OP:
    case AST_LE_OP:
    case AST_GT_OP:
    case AST_GE_OP: return ORDERING;
    case AST_NOT_OP: return NOT;
    case AST_AND_OP:
    case AST_OR_OP:
    case AST_EQV_OP:
    case AST_NEQV_OP: return LOGICAL;
    default: return -1;
  }
}

// An unknown operator (-1) or a type code outside 0 to 9 gives 0, the same answer as an undefined
// pair, so callers need no separate test. ARITH is table 2, so left type 1 and right type 3 read
// op_rows[21][3].
int entry(int table, int l, int r) {
  if (table < 0 || l < 0 || l > 9 || r < 0 || r > 9) return 0;
  return op_rows[table * 10 + l][r];
}

// Cell 1 holds the type in its low byte, the kind in the next byte and the rank in the upper half:
// type code 1, kind 4, rank 2 is stored as 0x00020401.
void set_tkr(NodeId n, int32_t tk, int r) {
  uint32_t low = static_cast<uint32_t>(type_of(tk)) | static_cast<uint32_t>(kind_of(tk)) << 8;
  node_cell(n, 1) = static_cast<int32_t>(low | static_cast<uint32_t>(r) << 16);
}

// The type, kind and rank of a function's (or an ENTRY's) result variable.
void take_function_result(NodeId node, EntityId f) {
  // An entity of another kind, or one without a result variable, leaves the node's type cell as it
  // was.
  EntityId v = entity_kind(f) == FUNCTION_KIND || entity_kind(f) == ENTRY_KIND ? sym_ent(f, proc_f::result) : NO_ENTITY;
  if (v && entity_kind(v) == VARIABLE_KIND)
    set_tkr(node, sym_word(v, var_f::type_kind), sym_half(v, var_f::rank));
}

}  // namespace

// Answers 0 when the operation is not intrinsic. Callers treat a result below 256 as failure, so a
// successful one has to carry a nonzero kind.
int32_t SemExpOperatorResultType(int32_t op, int lt, int rt, int lk, int rk) {
  int table = table_of(op);
  int t = entry(table, lt, rt);
  if (t == 0) return 0;
  int k = 0;
  switch (table) {
    case ARITH:
      // When exactly one side is INTEGER, the other side's kind wins even if it is smaller:
      // INTEGER(8) + REAL(4) has kind 4. Otherwise the larger kind is taken, so REAL(4) +
      // COMPLEX(8) has kind 8.
      if ((lt == TYPE_INTEGER) != (rt == TYPE_INTEGER)) k = lt == TYPE_INTEGER ? rk : lk;
      else k = std::max(lk, rk);
      break;
    // Kinds are not converted for concatenation. A mismatch yields kind 0, which the test after
    // the switch turns into failure.
    case CONCAT: k = lk == rk ? lk : 0; break;
    case EQUALITY:
    case ORDERING: k = default_logical_kind; break;
    case LOGICAL: k = file_options.log4.value ? 4 : std::max(lk, rk); break;
    case NOT: k = file_options.log4.value ? 4 : lk; break;
    case ASSIGN:
    case SIGN: k = lk; break;
    default: k = 0;
  }
  if (table == CONCAT && k == 0) return 0;
  return make_type_kind(t, k);
}

int32_t SemExpIsIntrinsicOperation(int32_t op, int lt, int rt) { return entry(table_of(op), lt, rt) != 0; }

int32_t SemExpArithResultType(int lt, int rt, int lk, int rk) {
  // A LOGICAL left operand is looked up in the LOGICAL table and everything else in ARITH. Failure
  // comes back as ERROR_TYPE_CODE, not as the 0 of SemExpOperatorResultType.
  int32_t tk = SemExpOperatorResultType(lt == TYPE_LOGICAL ? AST_AND_OP : AST_PLUS_OP, lt, rt, lk, rk);
  return tk < 256 ? ERROR_TYPE_CODE : tk;
}

// Only ranks are compared, and a scalar conforms with everything; SemExpBinaryOp compares the
// extents separately.
int32_t SemExpRanksConform(int a, int b) { return a == b || a == 0 || b == 0; }
int32_t SemExpResultRank(int a, int b) { return std::max(a, b); }

int32_t SemExpParenthesized(NodeId node) {
  NodeId inner = get_field(node, FLD_parenthesized_expr_ast_expr);
  // The inner expression must already be analysed, since its type cell and its cell 2 are copied
  // as they stand.
  node_cell(node, 1) = node_cell(inner, 1);
  node_cell(node, 2) = node_cell(inner, 2);
  return 1;
}

int32_t SemExpUnaryOp(NodeId node, int32_t) {
  NodeId opnode = get_field(node, FLD_operation_ast_op);
  NodeId operand = get_field(node, FLD_operation_ast_left_expr);
  int32_t op = kind(opnode);
  // The operand's type serves as both row and column, so a unary operator reads the diagonal of
  // its table.
  int32_t tk = SemExpOperatorResultType(op, type(operand), type(operand), kind_byte(operand), kind_byte(operand));
  // An operand already in error passes its error type up without another message.
  if (tk >= 256 || type(operand) == TYPE_ERROR) {
    if (tk < 256) tk = ERROR_TYPE_CODE;
    if (op == AST_UNARY_MINUS_OP && fold_most_negative_int4(node)) tk = TK_INTEGER4;
    set_tkr(node, tk, rank(operand));
  } else if (EntityId f = defined_operator_call(opnode, operand, NO_NODE)) {
    node_cell(opnode, 2) = f.v;
    take_function_result(node, f);
  } else if (op == AST_DEFINED_UNARY_OP) {
    SemMsgDefinedOpNotFound(node.word());
    return 0;
  } else if (check_unary_op_type(node)) {
    node_cell(opnode, 2) = 0;
    // The low half, type and kind, is kept from the node's own cell after the check; only the rank
    // is replaced.
    node_cell(node, 1) = static_cast<int32_t>((tkr(node) & 0xffff) | static_cast<uint32_t>(rank(operand)) << 16);
  } else {
    SemMsgInvalidOperandType(node.word());
    return 0;
  }
  node_cell(node, 2) = node_cell(opnode, 2);
  return 1;
}

int32_t SemExpBinaryOp(NodeId node) {
  NodeId opnode = get_field(node, FLD_operation_ast_op);
  NodeId left = get_field(node, FLD_operation_ast_left_expr);
  NodeId right = get_field(node, FLD_operation_ast_right_expr);
  int32_t op = kind(opnode);
  int lt = type(left), rt = type(right);
  int32_t tk = SemExpOperatorResultType(op, lt, rt, kind_byte(left), kind_byte(right));
  bool error_operand = lt == TYPE_ERROR || rt == TYPE_ERROR;
  bool intrinsic = false;
  // An operand in error also takes this branch if the ranks conform, which avoids a second
  // message. Nonconforming ranks rule out the intrinsic meaning and lead on to the search for a
  // defined operator.
  if (SemExpRanksConform(rank(left), rank(right)) && (tk >= 256 || error_operand)) {
    if (tk < 256) tk = ERROR_TYPE_CODE;
    set_tkr(node, tk, SemExpResultRank(rank(left), rank(right)));
    intrinsic = true;
  } else if (EntityId f = defined_operator_call(opnode, left, right)) {
    node_cell(opnode, 2) = f.v;
    take_function_result(node, f);
  } else if (op == AST_DEFINED_BINARY_OP) {
    // A successful check returns at once, so the copy of cell 2 and the length and shape checks
    // below are skipped for it.
    if (check_xor_spelling(node)) return 1;
    SemMsgDefinedOpNotFound(node.word());
    return 0;
  } else if (check_binary_op_types(node)) {
    node_cell(node, 1) = static_cast<int32_t>((tkr(node) & 0xffff) |
                                              static_cast<uint32_t>(SemExpResultRank(rank(left), rank(right))) << 16);
    intrinsic = true;
  } else {
    const char* text = token_text(get_field(opnode, FLD_operator_ast_token));
    // The second character tells .XOR. from .NEQV., which share one operator kind. The operation
    // fails for both spellings, but only the latter is reported here.
    bool xor_spelling = op == AST_NEQV_OP && text[0] && (text[1] == 'X' || text[1] == 'x');
    if (!xor_spelling) SemMsgInvalidOperandTypes(node.word());
    return 0;
  }
  node_cell(node, 2) = node_cell(opnode, 2);
  // A concatenation longer than a CHARACTER value can be (its length is a
  // 4-byte integer) is reported at its operator; its value is cut to the
  // maximum length, as the message says (and as the translation sizes it).
  if (intrinsic && !error_operand && op == AST_CONCAT_OP) {
    int32_t ll = SemExpGetLen(left), rl = SemExpGetLen(right);
    // The sum is formed in 64 bits because 2147483647 + 1 would overflow 32. A negative length on
    // either side skips the check.
    if (ll >= 0 && rl >= 0 && int64_t{ll} + rl > INT32_MAX) diag_at(msg::K4012_CHARACTER_LENGTH_EXCEEDS_LIMIT, opnode);
  }
  // Only intrinsic operations need operands of the same shape, so the result of a defined
  // operator's function bypasses this.
  if (intrinsic && rank(node) != 0 && !error_operand) {
    expr_shape a, b;
    SemExpGetShape(left, &a);
    SemExpGetShape(right, &b);
    if (!SemExpShapesConform(a, b)) {
      SemMsgShapeMustBe(right.word(), b, a);  // left shape first
      return 0;
    }
  }
  return 1;
}
