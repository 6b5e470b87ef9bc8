// SELECT CASE: the case expression, the case values made literals of one
// comparison type (which the translation into HIL reads from the CASE_VALUE
// nodes), the blocks, and the value ranges of the whole construct: ranges
// that can match nothing are reported, the rest sorted by their lower
// bounds and neighbours tested for overlap.
#include <cstring>

#include "diag/msgnames.h"
#include "parser/astnodes.h"
#include "parser/nesting.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/restrict.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"

namespace {

constexpr int32_t TK_INTEGER4 = 0x104;
constexpr int32_t TK_INTEGER8 = 0x108;
constexpr int32_t TK_CHARACTER1 = 0x501;

// A bound cell: a literal, none (0) or unknown (-1).
EntityId start_bound(NodeId v) { return EntityId(get_field(v, FLD_case_value_range_ast_start_symref)); }
EntityId end_bound(NodeId v) { return EntityId(get_field(v, FLD_case_value_range_ast_end_symref)); }
bool unknown(EntityId b) { return b.v == UNKNOWN_CASE_BOUND; }

bool is_int8(EntityId l) { return sym_word(l, lit_f::type_kind) == TK_INTEGER8; }

// a > b (a >= b with or_equal) of two integer literals: through the
// INTEGER(8) comparison when either is INTEGER(8), else as 32-bit values.
bool int_greater(EntityId a, EntityId b, bool or_equal) {
  if (is_int8(a) || is_int8(b)) return SemExpCompareValues(or_equal ? AST_GE_OP : AST_GT_OP, a, b) != 0;
  int32_t x = literal_int_value(a), y = literal_int_value(b);
  return or_equal ? x >= y : x > y;
}

// Whether bound a lies above b (at or above with or_equal) in the
// comparison of the selector's type.
bool bound_greater(EntityId a, EntityId b, int type, bool or_equal) {
  if (type == TYPE_CHARACTER) {
    int c = compare_char_literals(a, b);
    return or_equal ? c >= 0 : c > 0;
  }
  return int_greater(a, b, or_equal);
}

// The literal of a case value converted to the comparison type; -1 when the
// value is unknown.
int32_t bound_literal(NodeId x, int type) {
  if (type == TYPE_ERROR) return UNKNOWN_CASE_BOUND;
  int32_t tk, length = 0;
  if (type == TYPE_CHARACTER) {
    tk = TK_CHARACTER1;
    length = -1;
  } else {
    tk = semexp::type_kind(x) == TK_INTEGER8 ? TK_INTEGER8 : TK_INTEGER4;
  }
  EntityId lit = SemExpGetLiteral(x, tk, length);
  if (!lit) {
    log_about(msg::K5168_CASE_VALUE_CAN_NOT_BE, x);
    SemExpIsConstant(x);
    return UNKNOWN_CASE_BOUND;
  }
  if (lit == error_symbol()) return UNKNOWN_CASE_BOUND;
  return lit.v;
}

void convert_values(NodeId case_stmt, int type, int32_t type_kind) {
  ListId values = get_field(case_stmt, FLD_case_stmt_ast_case_value_range_list);
  for (LinkId l = list_first_link(values); l; l = link_next(l)) {
    NodeId v = link_element(l);
    if (!v) continue;
    set_field(v, FLD_case_value_range_ast_start_symref, 0);
    set_field(v, FLD_case_value_range_ast_end_symref, 0);
    if (kind_of(v) == AST_CASE_VALUE_RANGE && type == TYPE_LOGICAL) {
      log_about(msg::K5170_A_RANGE_OF_CASE_VALUES, v);
      // A refused range takes no part in the range checks: left with no
      // bounds it would read as (:) and overlap every other value.
      set_field(v, FLD_case_value_range_ast_start_symref, UNKNOWN_CASE_BOUND);
      set_field(v, FLD_case_value_range_ast_end_symref, UNKNOWN_CASE_BOUND);
      continue;
    }
    NodeId start = get_field(v, FLD_case_value_range_ast_start_case_value_expr);
    NodeId end = get_field(v, FLD_case_value_range_ast_end_case_value_expr);
    if (start && SemExpCheckContext(start, 61, type_kind)) {
      int32_t b = bound_literal(start, type);
      set_field(v, FLD_case_value_range_ast_start_symref, b);
      if (kind_of(v) == AST_CASE_VALUE && !end) set_field(v, FLD_case_value_range_ast_end_symref, b);
    }
    if (end && SemExpCheckContext(end, 62, type_kind))
      set_field(v, FLD_case_value_range_ast_end_symref, bound_literal(end, type));
  }
}

}  // namespace

void stmt_case_construct(NodeId stmt) {
  NodeId expr = get_field(stmt, FLD_case_construct_ast_expr);
  int type = TYPE_ERROR;
  int32_t type_kind = ERROR_TYPE_CODE;
  if (SemExpCheckContext(expr, 63, 0)) {
    type = semexp::type(expr);
    type_kind = semexp::type_kind(expr);
  }
  ListId labels = get_field(stmt, FLD_case_construct_ast_local_label_list);
  show_local_labels(labels);
  ListId cases = get_field(stmt, FLD_case_construct_ast_case_stmt_list);
  for (LinkId l = list_first_link(cases); l; l = link_next(l)) {
    NodeId s = link_element(l);
    if (!s) continue;
    if (kind_of(s) == AST_CASE_STMT) convert_values(s, type, type_kind);
    walk_block(get_field(s, FLD_case_stmt_ast_block));
  }
  hide_local_labels(labels);
  if (type != TYPE_ERROR) stmt_case(stmt, type);
}

void stmt_case(NodeId stmt, int type) {
  int32_t n = 0;
  ListId cases = get_field(stmt, FLD_case_construct_ast_case_stmt_list);
  for (LinkId l = list_first_link(cases); l; l = link_next(l)) {
    NodeId s = link_element(l);
    if (kind_of(s) != AST_CASE_STMT) continue;
    ListId values = get_field(s, FLD_case_stmt_ast_case_value_range_list);
    for (LinkId m = list_first_link(values); m; m = link_next(m)) {
      NodeId v = link_element(m);
      if (!v) continue;
      if (n >= max_case_values || !crc) fatal_error("stmt_case: too many select ranges");
      EntityId low = start_bound(v), high = end_bound(v);
      if (unknown(low) || unknown(high)) continue;
      if (case_range_empty(low, high, type)) {
        log_about(msg::K5165_CASE_SELECTOR_CAN_NOT_BE, v);
        continue;
      }
      crc[n++] = v;
    }
  }
  auto greater = type == TYPE_CHARACTER ? case_low_greater_char : case_low_greater;
  int32_t gap = 1;
  while (gap <= n) gap = 3 * gap + 1;
  for (gap /= 3; gap > 0; gap /= 3) {
    for (int32_t i = gap; i < n; ++i) {
      NodeId x = crc[i];
      int32_t j = i;
      while (j >= gap && greater(crc[j - gap], x) == 1) {
        crc[j] = crc[j - gap];
        j -= gap;
      }
      crc[j] = x;
    }
  }
  for (int32_t j = 0; j + 1 < n; ++j) {
    EntityId high = end_bound(crc[j]), low = start_bound(crc[j + 1]);
    if (!high || !low || bound_greater(high, low, type, true)) flag_overlapping_ranges(j);
  }
}

int case_low_greater(NodeId a, NodeId b) {
  EntityId x = start_bound(a), y = start_bound(b);
  if (!x) return -1;
  if (!y) return 1;
  return int_greater(x, y, false) ? 1 : 0;
}

int case_low_greater_char(NodeId a, NodeId b) {
  EntityId x = start_bound(a), y = start_bound(b);
  if (!x) return -1;
  if (!y) return 1;
  return compare_char_literals(x, y) > 0 ? 1 : 0;
}

bool case_range_empty(EntityId low, EntityId high, int type) {
  if (!low || !high) return false;
  return bound_greater(low, high, type, false);
}

int compare_char_literals(EntityId a, EntityId b) {
  int32_t la = sym_word(a, lit_f::size), lb = sym_word(b, lit_f::size);
  const uint8_t* pa = value_bytes(ValueId(sym_word(a, lit_f::value_index)));
  const uint8_t* pb = value_bytes(ValueId(sym_word(b, lit_f::value_index)));
  int32_t common = la < lb ? la : lb;
  for (int32_t i = 0; i < common; ++i)
    if (pa[i] != pb[i]) return pa[i] - pb[i];
  for (int32_t i = common; i < la; ++i)
    if (pa[i] != ' ') return pa[i] - ' ';
  for (int32_t i = common; i < lb; ++i)
    if (pb[i] != ' ') return ' ' - pb[i];
  return 0;
}

void flag_overlapping_ranges(int32_t j) {
  for (int32_t k = j; k <= j + 1; ++k) {
    NodeId v = crc[k];
    if (!get_field(v, FLD_case_value_range_ast_start_case_value_expr) &&
        !get_field(v, FLD_case_value_range_ast_end_case_value_expr))
      fatal_error("flag_overlapping_ranges: bogus range");
  }
  log_about(msg::K5171_THIS_VALUE_RANGE_OVERLAPS, crc[j]);
  log_about(msg::K5171_THIS_VALUE_RANGE_OVERLAPS, crc[j + 1]);
}
