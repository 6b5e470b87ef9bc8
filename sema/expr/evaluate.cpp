// The constant-expression evaluator.
#include "sema/expr/evaluate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/intrin/intfold.h"
#include "sema/intrin/intrinsic.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semfold.h"
#include "sema/values.h"

using namespace semexp;

namespace {

constexpr int64_t INT4_MAX = 2147483647;
// A failed evaluation leaves one of two indexes: 0 means that the expression is not constant, and
// this mark that it is constant but in error, as after a division by zero. SemExpGetLiteral turns
// the mark into error_symbol() and 0 into NO_ENTITY.
const ValueId ERROR_MARK(1);

// Gives back everything reserved above a mark.
void release_to(int32_t mark) {
  // The table is used as a stack. The top is only ever lowered here, so releasing to a mark above
  // the current top does nothing and nested releases may overlap.
  if (mark <= value_table.value_table_top) value_table.value_table_top = mark;
}

// Kernel calls; the addresses are taken at the call, after the last
// reservation (the table may move when it grows).
void call_operator_kernel(int slot, ValueId l, ValueId r, ValueId out, int32_t count, int32_t la, int32_t ra,
                          int32_t op) {
  fold_kernel_table[slot].op(value_bytes(l), value_bytes(r), value_bytes(out), &count, &la, &ra, &op);
}

int operator_slot(int32_t op, int32_t type_kind) {
  int row = op >= 0 && op < 27 ? fold_operator_row[op] : 0;
  // The kernel table has 15 columns per operator row: row 2 and column 5 give slot 35. The
  // conversion kernels start at slot 75, which leaves rows 0 to 4 for operators. An operator
  // outside the row table falls into row 0.
  return 15 * row + fold_column_of(type_kind);
}

// 6130 at the divisor.
void report_divide_by_zero(NodeId node) {
  SRC_POS from = NO_POS, to = NO_POS;
  node_span(node, &from, &to);
  log_message(msg::DIVIDE_BY_ZERO_ATTEMPTED, from, to);
}

// The element size of a type code's values (twice the kind for COMPLEX).
int element_bytes(int32_t tk) { return type_of(tk) == TYPE_COMPLEX ? 2 * kind_of(tk) : kind_of(tk); }

// Types the conversion kernels know: INTEGER, REAL, COMPLEX, LOGICAL,
// CHARACTER(1), BYTE(1).
bool convertible(int32_t tk) {
  int t = type_of(tk);
  return t >= TYPE_INTEGER && t <= TYPE_BYTE;
}

bool any_zero_element(ValueId v, int32_t count, int size) {
  const uint8_t* p = value_bytes(v);
  for (int32_t i = 0; i < count; ++i) {
    bool zero = true;
    // An element is zero when all its bytes are, so the test needs to know neither the type nor
    // the word order.
    for (int b = 0; b < size && zero; ++b) zero = p[i * size + b] == 0;
    if (zero) return true;
  }
  return false;
}

int precedence(int32_t tk) {
  switch (type_of(tk)) {
    case TYPE_INTEGER:
    case TYPE_LOGICAL:
    case TYPE_BYTE: return 1;
    case TYPE_REAL: return 2;
    case TYPE_COMPLEX: return 3;
    case TYPE_CHARACTER: return 4;
    default: return 0;
  }
}

// The common type of the operands of a comparison.
int32_t comparison_type(int32_t a, int32_t b) {
  int pa = precedence(a), pb = precedence(b);
  // INTEGER, LOGICAL and BYTE compare as INTEGER of the larger kind: kinds 2 and 4 are compared as
  // INTEGER(4).
  if (pa == 1 && pb == 1) return make_type_kind(TYPE_INTEGER, std::max(kind_of(a), kind_of(b)));
  // Otherwise the higher class wins regardless of kind, so INTEGER(8) against REAL(4) is compared
  // as REAL(4). Within one class the larger kind is taken.
  if (pa != pb) return pa > pb ? a : b;
  return kind_of(a) > kind_of(b) ? a : b;
}

// Relies on the comparison operators being numbered without a gap from AST_EQ_OP to AST_GE_OP.
bool is_comparison(int32_t op) { return op >= AST_EQ_OP && op <= AST_GE_OP; }

// What SemExpEvaluate shares with its handlers. It is passed by reference because a handler may
// correct the length: a concatenation stores the sum of its operands' lengths, from which the
// final conversion then starts.
struct Area {
  ValueId at;        // the result area
  int32_t count;     // elements
  int32_t length;    // the current CHARACTER length
};

bool evaluate_implied_do(NodeId ido, int32_t item_tk, int32_t item_len, int32_t* pos, int32_t end);

// Evaluates the items of a constructor list into the area at *pos.
// Direct elements pass an error mark on; implied DOs fail silently.
bool evaluate_items(ListId items, int32_t item_tk, int32_t item_len, int32_t* pos, int32_t end, bool* error) {
  bool ok = true;
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) == AST_IMPLIED_DO) {
      if (!evaluate_implied_do(e, item_tk, item_len, pos, end)) ok = false;
      continue;
    }
    // An unknown extent or an item that would run past the end fails the constructor. The loop
    // goes on all the same, so a later item can still set the error flag.
    int32_t n = SemExpGetExtent(e, 0);
    if (n < 0) { ok = false; continue; }
    int64_t size = int64_t{n} * (type_of(item_tk) == TYPE_CHARACTER ? item_len : SemExpGetByteSize(e));
    if (size < 0 || *pos + size > end) { ok = false; continue; }
    // Each item is evaluated above the area, copied into place and then dropped, so a long list
    // needs only the scratch space of one item at a time.
    int32_t mark = value_table.value_table_top;
    ValueId v;
    // Target 0 asks for no conversion. It is used when either side is a type the kernels do not
    // handle, such as a derived type.
    int32_t target = convertible(type_kind(e)) && convertible(item_tk) ? item_tk : 0;
    if (SemExpEvaluate(e, target, type_of(item_tk) == TYPE_CHARACTER ? item_len : -1, &v)) {
      if (size) memmove(value_bytes(ValueId(*pos)), value_bytes(v), static_cast<size_t>(size));
      *pos += static_cast<int32_t>(size);
    } else {
      if (v == ERROR_MARK) *error = true;
      ok = false;
    }
    release_to(mark);
  }
  return ok;
}

// The items of an implied DO, once per iteration.  The DO variable is
// unbound on every way out.
bool evaluate_implied_do(NodeId ido, int32_t item_tk, int32_t item_len, int32_t* pos, int32_t end) {
  NodeId var = get_field(ido, FLD_implied_do_ast_name);
  NodeId step = get_field(ido, FLD_implied_do_ast_step_expr);
  ListId items = get_field(ido, FLD_implied_do_ast_object_or_value_list);
  int32_t t = type_kind(var);
  int ty = type_of(t), kd = kind_of(t);
  int32_t mark = value_table.value_table_top;
  ValueId sv, ev, tv;
  // Start, end and step are converted to the type of the DO variable, so the code below has one
  // representation to deal with.
  if (!SemExpEvaluate(get_field(ido, FLD_implied_do_ast_start_expr), t, 0, &sv) ||
      !SemExpEvaluate(get_field(ido, FLD_implied_do_ast_end_expr), t, 0, &ev) ||
      (step && !SemExpEvaluate(step, t, 0, &tv))) {
    release_to(mark);
    return false;
  }
  // The flag stays local: an error mark inside the loop makes this function return false but is
  // not handed to the enclosing constructor.
  bool error = false, ok = true;
  if ((ty == TYPE_INTEGER && kd <= 4) || t == TK_BYTE1) {
    // Reads a 1-, 2- or 4-byte value with its sign, so a step of -1 in a one-byte kind does not
    // turn into 255.
    auto read = [kd](ValueId v) -> int64_t {
      const uint8_t* p = value_bytes(v);
      if (kd == 1) return static_cast<int8_t>(p[0]);
      if (kd == 2) { int16_t h; memcpy(&h, p, 2); return h; }
      int32_t w; memcpy(&w, p, 4); return w;
    };
    int64_t s = read(sv), e = read(ev), st = step ? read(tv) : 1;
    // The Fortran trip count: 1 to 10 by 3 gives (10 - 1 + 3) / 3 = 4 trips, for 1, 4, 7 and 10.
    // For 5 to 1 by 1 the result is -3, which runs no trip. A zero step counts as no trips and is
    // not divided by.
    int64_t trips = st == 0 ? 0 : (e - s + st) / st;
    if (trips > INT4_MAX) {
      SemMsgImpliedDoTooManyIterations(ido.word());
      trips = 0;
    }
    if (trips > 0) {
      ValueId c = get_value_table_space(4);
      // The mark is taken after the variable's cell has been reserved, so the release after each
      // trip drops the scratch values but keeps the cell.
      int32_t floor = value_table.value_table_top;
      SemExpBindDoVar(var, c);
      int64_t v = s;
      for (int64_t i = 0; i < trips && ok; ++i, v += st) {
        // The items read the variable through this cell, so storing the next value is all that a
        // new trip needs. The position in the area carries on from trip to trip.
        set_value_word(c, 0, static_cast<int32_t>(v));
        ok = evaluate_items(items, item_tk, item_len, pos, end, &error);
        release_to(floor);
      }
      // A failed item ends the loop through its condition rather than by a return, so this line is
      // reached and the variable does not keep a stale value.
      SemExpUnbindDoVar(var);
    }
  } else if ((ty == TYPE_INTEGER && kd == 8) || (ty == TYPE_REAL && (kd == 4 || kd == 8 || kd == 16))) {
    ValueId one_step = tv;
    if (!step) {
      // A missing step becomes a 1 in the variable's own type, because the addition kernel needs
      // both operands in the same representation.
      one_step = get_value_table_space(kd);
      int32_t one = 1, n1 = 1;
      SemExpConvertValue(TK_INTEGER4, t, &one, value_bytes(one_step), &n1);
    }
    int32_t trips = 0;
    if (ty == TYPE_INTEGER) {
      f_lus_i8(reinterpret_cast<const int32_t*>(value_bytes(sv)), reinterpret_cast<const int32_t*>(value_bytes(ev)),
               reinterpret_cast<const int32_t*>(value_bytes(one_step)), &trips);
    } else if (kd == 4) {
      float a, b, d;
      memcpy(&a, value_bytes(sv), 4); memcpy(&b, value_bytes(ev), 4); memcpy(&d, value_bytes(one_step), 4);
      trip_count_r4(&a, &b, &d, &trips);
    } else if (kd == 8) {
      double a, b, d;
      memcpy(&a, value_bytes(sv), 8); memcpy(&b, value_bytes(ev), 8); memcpy(&d, value_bytes(one_step), 8);
      trip_count_r8(&a, &b, &d, &trips);
    } else {
      f_lus_r16(value_bytes(sv), value_bytes(ev), value_bytes(one_step), &trips);
    }
    // The trip count routines answer -1 for a count that is too large; it is reported, and the
    // loop then runs no trip.
    if (trips == -1) {
      SemMsgImpliedDoTooManyIterations(ido.word());
      trips = 0;
    }
    if (trips > 0) {
      ValueId c = get_value_table_space(kd);
      memcpy(value_bytes(c), value_bytes(sv), static_cast<size_t>(kd));
      int32_t floor = value_table.value_table_top;
      SemExpBindDoVar(var, c);
      for (int32_t i = 0; i < trips && ok; ++i) {
        ok = evaluate_items(items, item_tk, item_len, pos, end, &error);
        release_to(floor);
        // The cell is both operand and result, so the bound variable moves on without being bound
        // again. The addition follows the release and does not depend on the scratch values just
        // dropped.
        SemExpFoldOperation(AST_PLUS_OP, ty, kd, c, one_step, c, 1, 0, 0);
      }
      SemExpUnbindDoVar(var);
    }
  }
  // Bounds, step and cell can all go: the finished items were copied into the caller's area, which
  // was reserved before this mark.
  release_to(mark);
  return ok;
}

bool evaluate_binary(NodeId node, Area& a, ValueId* result, bool* release) {
  if (symref(node)) return false;
  NodeId left = get_field(node, FLD_operation_ast_left_expr);
  NodeId right = get_field(node, FLD_operation_ast_right_expr);
  int32_t op = kind(get_field(node, FLD_operation_ast_op));
  int32_t ltk = type_kind(left), rtk = type_kind(right);
  int32_t la = rank(left) != 0, ra = rank(right) != 0;
  // Concatenations, and comparisons that involve CHARACTER or two BYTE operands, work on strings.
  // All other operations go to the numeric kernels.
  bool character = (op == AST_CONCAT_OP || is_comparison(op)) &&
                   (type_of(ltk) == TYPE_CHARACTER || type_of(rtk) == TYPE_CHARACTER ||
                    (ltk == TK_BYTE1 && rtk == TK_BYTE1));
  ValueId lv, rv;
  if (!character) {
    int32_t optk = is_comparison(op) ? comparison_type(ltk, rtk) : type_kind(node);
    int32_t right_target = optk;
    if (op == AST_POWER_OP) {
      if (type_of(rtk) != TYPE_INTEGER && type_of(rtk) != TYPE_BYTE) return false;
      // The exponent stays an integer and is brought to INTEGER(4) while the base takes the result
      // type, so in 2.0**3 the 3 does not become REAL.
      right_target = TK_INTEGER4;
    }
    // The left operand is evaluated only after the right one has succeeded. If either carries the
    // error mark it is passed up, so the caller can tell an error from an expression that is not
    // constant.
    bool rok = SemExpEvaluate(right, right_target, -1, &rv);
    bool lok = rok && SemExpEvaluate(left, optk, -1, &lv);
    if (!rok || !lok) {
      if (rv == ERROR_MARK || lv == ERROR_MARK) *result = ERROR_MARK;
      return false;
    }
    // The divisor is tested before the kernel runs, because an integer division by zero is
    // undefined in C++. One zero element is enough: (/4,6/)/(/2,0/) gets 6130, and the whole
    // result is marked as an error.
    if (op == AST_SLASH_OP && type(node) == TYPE_INTEGER &&
        any_zero_element(rv, ra ? a.count : 1, element_bytes(right_target))) {
      report_divide_by_zero(right);
      *result = ERROR_MARK;
      return false;
    }
    if (is_comparison(op) && kind_byte(node) != 4) {
      // The comparison kernels write 4-byte values: narrow them.
      ValueId words = get_value_table_space(a.count * 4);
      call_operator_kernel(operator_slot(op, optk), lv, rv, words, a.count, la, ra, op);
      int n = kind_byte(node);
      for (int32_t i = 0; i < a.count; ++i) {
        uint8_t* d = value_bytes(a.at) + i * n;
        memset(d, 0, static_cast<size_t>(n));
        int32_t w = value_word(words, i * 4);
        // An 8-byte LOGICAL keeps its more significant word first, so the value goes into the
        // second word. For the shorter kinds the low byte is enough, as the rest was cleared.
        if (n == 8) memcpy(d + 4, &w, 4); else d[0] = static_cast<uint8_t>(w);
      }
    } else {
      call_operator_kernel(operator_slot(op, optk), lv, rv, a.at, a.count, la, ra, op);
    }
    *release = true;
    return true;
  }
  int32_t ll = SemExpGetLen(left), rl = SemExpGetLen(right);
  if (ll < 0 || rl < 0) return false;
  if (op == AST_CONCAT_OP) {
    bool rok = SemExpEvaluate(right, 0, -1, &rv);
    bool lok = rok && SemExpEvaluate(left, 0, -1, &lv);
    if (!rok || !lok) {
      if (rv == ERROR_MARK || lv == ERROR_MARK) *result = ERROR_MARK;
      return false;
    }
    int32_t w = ll + rl;
    for (int32_t i = 0; i < a.count; ++i) {
      uint8_t* d = value_bytes(a.at) + int64_t{i} * w;
      // A scalar operand has offset 0 for every element and is thus repeated. 'ab' joined to
      // (/'c','d'/) has w = 3 and gives 'abc' and 'abd'.
      memmove(d, value_bytes(lv) + (la ? int64_t{i} * ll : 0), static_cast<size_t>(ll));
      memmove(d + ll, value_bytes(rv) + (ra ? int64_t{i} * rl : 0), static_cast<size_t>(rl));
    }
    a.length = w;
    *release = true;
    return true;
  }
  // Both strings are evaluated at the longer length, and SemExpConvertArrayValue pads the shorter
  // one with blanks. That makes 'a' equal to 'a ', as Fortran requires.
  int32_t L = std::max(ll, rl);
  bool rok = SemExpEvaluate(right, TK_CHARACTER1, L, &rv);
  bool lok = rok && SemExpEvaluate(left, TK_CHARACTER1, L, &lv);
  if (!rok || !lok) {
    if (rv == ERROR_MARK || lv == ERROR_MARK) *result = ERROR_MARK;
    return false;
  }
  int n = kind_byte(node);
  int logical_kind = kind_of(Check4Def(make_type_kind(TYPE_LOGICAL, DEFAULT_KIND)));
  if (logical_kind == DEFAULT_KIND || logical_kind > n) logical_kind = n;
  // The whole result starts as false, so the loop has to write only the elements for which the
  // comparison holds.
  memset(value_bytes(a.at), 0, static_cast<size_t>(int64_t{a.count} * n));
  for (int32_t i = 0; i < a.count; ++i) {
    const uint8_t* x = value_bytes(lv) + (la ? int64_t{i} * L : 0);
    const uint8_t* y = value_bytes(rv) + (ra ? int64_t{i} * L : 0);
    int c = 0;
    // Bytes are compared unsigned, up to the first difference; strings without one leave c at 0.
    for (int32_t j = 0; j < L && c == 0; ++j) c = x[j] < y[j] ? -1 : x[j] > y[j] ? 1 : 0;
    bool holds = op == AST_EQ_OP   ? c == 0
                 : op == AST_NE_OP ? c != 0
                 : op == AST_LT_OP ? c < 0
                 : op == AST_LE_OP ? c <= 0
                 : op == AST_GT_OP ? c > 0
                                   : c >= 0;
    if (!holds) continue;
    uint8_t* d = value_bytes(a.at) + int64_t{i} * n;
    if (logical_kind == 8 && n == 8) d[4] = 1; else d[0] = 1;
  }
  *release = true;
  return true;
}

bool evaluate_unary(NodeId node, Area& a, ValueId* result, bool* release) {
  if (symref(node)) return false;
  NodeId operand = get_field(node, FLD_operation_ast_left_expr);
  int32_t op = kind(get_field(node, FLD_operation_ast_op));
  ValueId v;
  if (op == AST_UNARY_PLUS_OP) {
    if (SemExpEvaluate(operand, 0, 0, &v)) {
      *result = v;
      return true;
    }
    if (v == ERROR_MARK) *result = ERROR_MARK;
    return false;
  }
  if (!SemExpEvaluate(operand, 0, 0, &v)) {
    if (v == ERROR_MARK) *result = ERROR_MARK;
    return false;
  }
  int32_t flag = rank(operand) != 0;
  // The kernels take two operands, so the single value is passed as both.
  call_operator_kernel(operator_slot(op, type_kind(operand)), v, v, a.at, a.count, flag, flag, op);
  *release = true;
  return true;
}

bool evaluate_substring(NodeId node, Area& a, ValueId* result, bool* release) {
  NodeId parent = get_field(node, FLD_substring_ast_parent_string);
  NodeId pair = get_field(node, FLD_substring_ast_substring_pair);
  ValueId pv;
  if (!SemExpEvaluate(parent, 0, -1, &pv)) {
    if (pv == ERROR_MARK) *result = ERROR_MARK;
    return false;
  }
  NodeId start = pair ? get_field(pair, FLD_subscript_triplet_ast_lbound_expr) : NO_NODE;
  NodeId end = pair ? get_field(pair, FLD_subscript_triplet_ast_ubound_expr) : NO_NODE;
  int32_t status = 1;
  int64_t s = 1;
  if (start) {
    s = SemExpGetIntValue(start, &status, 0);
    if (status == 0) return false;
  }
  if (end) {
    // The end only has to be constant; its value is not used, since the length of the result is
    // already in the area.
    SemExpGetIntValue(end, &status, 0);
    if (status == 0) return false;
  }
  int32_t plen = SemExpGetLen(parent);
  if (plen < 0) return false;
  // Only characters inside the parent are read.
  if (a.length > 0 && (s < 1 || s - 1 + a.length > plen)) return false;
  // Each element is cut from its own stretch of plen bytes. For 'abcdef'(2:4), s is 2 and the
  // length 3: the test above finds 2 - 1 + 3 = 4 within 6, and the copy starts at offset 1 and
  // yields 'bcd'.
  for (int32_t i = 0; i < a.count && a.length > 0; ++i)
    memmove(value_bytes(a.at) + int64_t{i} * a.length, value_bytes(pv) + int64_t{i} * plen + s - 1,
            static_cast<size_t>(a.length));
  *release = true;
  return true;
}

bool evaluate_name(NodeId node, Area& a, ValueId* result) {
  EntityId e = symref(node);
  if (!SemUtlIsAttrForSym(e, IS_CONSTANT | INITIALIZED, 0)) return false;
  // For such an entity constant_value holds an index into the value table, written by
  // SemExpBindDoVar, whereas for a named constant it holds a LITERAL entity. This case must
  // therefore be told apart first.
  if (sym_bits(e, var_f::variable_attrs) & IS_STMT_ENTITY) {
    // A bound implied-DO variable: its cell (the low-order bytes of the
    // 32-bit value for the 1- and 2-byte kinds, in little-endian order).
    release_to(a.at.v);
    *result = ValueId(sym_word(e, var_f::constant_value));
    return true;
  }
  // The value already exists elsewhere in the table, so the area reserved for it is given back.
  release_to(a.at.v);
  EntityId lit = sym_ent(e, var_f::constant_value);
  if (is_literal_entity(lit)) {
    *result = ValueId(sym_word(lit, lit_f::value_index));
    return true;
  }
  // A named constant without values: an empty value.
  int32_t n = SemExpEntityElementCount(e);
  // Zero elements or zero length need no literal; the place of the area serves as an address from
  // which no byte is read.
  if (n == 0 || (type(node) == TYPE_CHARACTER && sym_word(e, var_f::constant_length) == 0)) {
    *result = a.at;
    return true;
  }
  return false;
}

// The value of a named constant: the LITERAL in its constant_value.
EntityId constant_literal(EntityId e) {
  if (!e || entity_kind(e) != VARIABLE_KIND) return NO_ENTITY;
  EntityId lit = sym_ent(e, var_f::constant_value);
  return is_literal_entity(lit) ? lit : NO_ENTITY;
}

// Copies n bytes of a literal's value from an offset, only from inside it.
bool copy_from_literal(EntityId lit, int64_t from, int64_t n, int32_t to) {
  if (from < 0 || n < 0 || from + n > sym_word(lit, lit_f::size)) return false;
  if (n) memmove(value_bytes(ValueId(to)), value_bytes(ValueId(sym_word(lit, lit_f::value_index))) + from,
                 static_cast<size_t>(n));
  return true;
}

// An element or section of a named constant.
bool evaluate_array_ref(NodeId node, Area& a, bool* release) {
  if (!SemUtlIsAttrForExpAi(node, IS_CONSTANT | INITIALIZED, 0)) return false;
  EntityId lit = constant_literal(symref(node));
  if (!lit) return false;
  section_walk w;
  if (!SemUtlEvalSubscripts(node, &w)) return false;
  int64_t size = type(node) == TYPE_COMPLEX ? 2 * kind_byte(node) : kind_byte(node);
  if (type(node) == TYPE_CHARACTER) size = int64_t{a.length} * kind_byte(node);
  // A structure element: the size of its type.
  if (type(node) == TYPE_DERIVED) size = SemExpGetByteSize(node);
  if (size < 0) return false;
  *release = true;
  for (int32_t i = 0; i < a.count; ++i) {
    int32_t k = 0;
    // The walk yields zero-based element numbers: k = 2 with 4-byte elements copies bytes 8 to 11
    // of the literal. If the walk or the range test fails, the subscripts are checked once more
    // before giving up.
    if (!SemUtlNextSectionElement(&w, &k) || !copy_from_literal(lit, int64_t{k} * size, size,
                                                                  a.at.v + static_cast<int32_t>(i * size))) {
      SemUtlCheckSubscripts(node, &w);
      return false;
    }
  }
  return true;
}

// A component of a named constant.
bool evaluate_component(NodeId node, Area& a, bool* release) {
  NodeId base = get_field(node, FLD_data_ref_ast_reference);
  // Follows the nested DATA_REFs to the leftmost name, as A in A%B%C. The guard bounds the loop,
  // and a chain that is still not at its end then fails the kind test below.
  for (int guard = 0; kind(base) == AST_DATA_REF && guard < 10000; ++guard)
    base = get_field(base, FLD_data_ref_ast_reference);
  if (kind(base) == AST_SUBSCRIPTED_REF) base = get_field(base, FLD_subscripted_ref_ast_name);
  if (kind(base) != AST_NAME) return false;
  EntityId lit = constant_literal(symref(base));
  if (!lit) return false;
  ref_walk r;
  int32_t element = 0;
  if (!SemUtlRefInit(node, &r, &element)) return false;
  int32_t size = SemExpGetByteSize(node);
  if (size < 0) return false;
  // The walk counts from the constant's place in storage (a named
  // constant of a module has one in the module's data); its value starts
  // at 0.
  int64_t storage = sym_word(symref(base), var_f::offset);
  *release = true;
  for (int32_t i = 0; i < a.count; ++i) {
    int32_t offset = 0;
    SemUtlRefOffset(&r, &offset);
    // With storage at 100, an offset of 108 from the walk means byte 8 of the value.
    if (!copy_from_literal(lit, offset - storage, size, a.at.v + i * size)) return false;
  }
  return true;
}

// A structure constructor: each component's value converted to the
// component's type and put after the one before.
bool evaluate_structure(NodeId node, Area& a, int32_t end, ValueId* result, bool* release) {
  EntityId dtype = symref(node);
  if (!dtype || entity_kind(dtype) != DERIVED_TYPE_KIND) return false;
  EntityId cell = sym_ent(dtype, dtype_f::component_list);
  int32_t pos = a.at.v;
  *release = true;
  // Values and components are paired by position, and the loop ends with the shorter of the two
  // lists.
  for (LinkId l = list_first_link(get_field(node, FLD_structure_constructor_ast_expr_list)); l && cell;
       l = link_next(l), cell = sym_ent(cell, list_f::next)) {
    NodeId value = link_element(l);
    EntityId component = sym_ent(cell, list_f::symbol_reference);
    if (!component || entity_kind(component) != VARIABLE_KIND) return false;
    if (SemExpGetExtent(value, 0) < 0) return false;
    int32_t ctk = sym_word(component, var_f::type_kind);
    int32_t length = -1;
    if (type(value) == TYPE_CHARACTER) {
      length = sym_word(component, var_f::constant_length);
      if (length == 0 && ctk == TK_BYTE1) length = 1;
    } else if (type(value) == TYPE_BYTE) {
      length = 1;
    }
    EntityId lit = SemExpGetLiteral(value, ctk, length);
    if (lit == error_symbol()) {
      *result = ERROR_MARK;
      return false;
    }
    if (!lit) return false;
    // A scalar given for an array component is repeated to fill it, so that the copy below finds a
    // value for each element.
    if (sym_half(component, var_f::rank) != 0 && rank(value) == 0) lit = SemExpReplicateLiteral(component, lit);
    if (!lit) return false;
    int32_t size = sym_word(component, var_f::size);
    int32_t have = sym_word(lit, lit_f::size);
    if (size < 0 || pos + int64_t{size} > end) return false;
    // The address is taken only now, because making the literal can reserve space and move the
    // table.
    uint8_t* to = value_bytes(ValueId(pos));
    // The component's full size is cleared before the copy, so a shorter value leaves zero bytes
    // behind it and a longer one is cut at the component's size.
    memset(to, 0, static_cast<size_t>(size));
    memmove(to, value_bytes(ValueId(sym_word(lit, lit_f::value_index))), static_cast<size_t>(std::min(size, have)));
    pos += size;
  }
  return true;
}

}  // namespace

void SemExpBadOperationKernel() { fatal_error("BAD eval operation\n"); }
void SemExpBadConversionKernel() { fatal_error("BAD conversion operation to or from character\n"); }

int32_t SemExpTypeColumn(int32_t tk) {
  switch (tk) {
    // One-byte INTEGER, LOGICAL and BYTE share a column, as do INTEGER and LOGICAL of each larger
    // kind, since the kernels treat them alike.
    case 0x101: case 0x401: case 0x601: return 0;
    case 0x102: case 0x402: return 1;
    case 0x104: case 0x404: return 2;
    case 0x108: case 0x408: return 3;
    case 0x204: return 4;
    case 0x208: return 5;
    case 0x210: return 6;
    case 0x304: return 7;
    case 0x308: return 8;
    case 0x310: return 9;
    case 0x501: return 10;
    // An unknown code returns itself, which is far beyond the columns 0 to 10: 0x701 comes back as
    // 1793 and pushes the slot out of the range that the callers test.
    default: return tk;
  }
}

void SemExpFoldOperation(int32_t op, int32_t t, int32_t k, ValueId left, ValueId right, ValueId result,
                         int32_t count, int32_t left_is_array, int32_t right_is_array) {
  call_operator_kernel(operator_slot(op, make_type_kind(t, k)), left, right, result, count, left_is_array,
                       right_is_array, op);
}

void SemExpConvertValue(int32_t from, int32_t to, const void* source, void* destination, const int32_t* count) {
  bool bytes_from = from == TK_BYTE1 || from == TK_CHARACTER1, bytes_to = to == TK_BYTE1 || to == TK_CHARACTER1;
  if (bytes_from && bytes_to) {
    memmove(destination, source, static_cast<size_t>(*count));
    return;
  }
  // Eleven source columns by eleven target columns fill the slots 75 to 195. INTEGER(4) to REAL(8)
  // is 75 + 11 * 2 + 5 = 102.
  int slot = 75 + 11 * SemExpTypeColumn(from) + SemExpTypeColumn(to);
  if (slot < 75 || slot > 195) SemExpBadConversionKernel();
  fold_kernel_table[slot].cvt(source, count, destination, count);
}

// A REAL or COMPLEX value converted to INTEGER that the kind cannot hold
// (or a NaN): the magnitude the kind can hold is assumed, with 5610 or
// 5609 once per conversion, so that no bound, count or DATA offset is
// computed from a value the conversion made up.  The value is truncated
// toward zero, or rounded to the nearest integer (halves away from zero)
// for NINT; a source step of 0 reads one value for every element.
void SemExpCheckIntegerResult(NodeId node, int32_t source, int32_t target, ValueId from, int32_t from_step,
                              ValueId to, int32_t count, bool nearest) {
  if (type_of(target) != TYPE_INTEGER || (type_of(source) != TYPE_REAL && type_of(source) != TYPE_COMPLEX)) return;
  int k = kind_of(target);
  if (k != 1 && k != 2 && k != 4 && k != 8) return;
  int part = kind_of(source);  // bytes of the real part
  int step = from_step ? element_bytes(source) : 0;
  // The kind holds [-limit, limit - 1]; a value truncated toward zero
  // fits when it lies in (-limit - 1, limit), bounds exact in a long double.
  long double limit = k == 8 ? 9223372036854775808.0L : k == 4 ? 2147483648.0L : k == 2 ? 32768.0L : 128.0L;
  int reported = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = value_bytes(from) + int64_t{i} * step;
    double hi = 0, lo = 0;
    if (part == 4) {
      float f;
      memcpy(&f, p, 4);
      hi = f;
    } else {
      memcpy(&hi, p, 8);
      // A 16-byte REAL is read as two doubles whose sum is the value, so a bound can be missed by
      // the first part alone and settled by the second.
      if (part == 16) memcpy(&lo, p + 8, 8);
    }
    bool nan = std::isnan(hi);
    long double x = static_cast<long double>(hi) + static_cast<long double>(lo);
    if (nearest && !nan) x = std::round(x);
    bool high = !nan && x >= limit;
    bool low = !nan && x <= -limit - 1;
    // Values that fit are left as the conversion kernel wrote them. The others are overwritten
    // below, so this function has to run after the conversion.
    if (!nan && !high && !low) continue;
    bool negative = low || (nan && std::signbit(hi));
    uint64_t m = k == 8 ? 0x7fffffffffffffffull : (1ull << (8 * k - 1)) - 1;
    // Inverting the largest value gives the smallest: for kind 1, 127 becomes a low byte of 0x80,
    // which is -128. A NaN goes to the side of its sign bit.
    uint64_t v = negative ? ~m : m;
    uint8_t* d = value_bytes(to) + int64_t{i} * k;
    if (k == 8) {
      // INTEGER(8) values are two words, the more significant first.
      uint32_t words[2] = {static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)};
      memcpy(d, words, 8);
    } else {
      memcpy(d, &v, static_cast<size_t>(k));
    }
    int msg = negative ? 5609 : 5610;
    // Bit 1 remembers the negative message and bit 2 the positive one, so an array with many such
    // elements gets at most two messages, while every element is still replaced.
    if (reported & (negative ? 1 : 2)) continue;
    reported |= negative ? 1 : 2;
    std::string text = negative ? std::to_string(-static_cast<int64_t>(m) - 1) : std::to_string(m);
    diag_at(msg, node, {text.c_str()});
  }
}

void SemExpConvertArrayValue(NodeId node, int32_t target, int32_t length, int32_t current, int32_t count,
                             ValueId* value) {
  int32_t source = type_kind(node);
  if (source == TK_CHARACTER1) {
    // No target, a negative length or the length already present leaves the value where it is.
    if (target == 0 || length < 0 || length == current) return;
    int64_t bytes = int64_t{count} * length;
    if (bytes > INT4_MAX) return;
    ValueId to = get_value_table_space(static_cast<int32_t>(bytes));
    // Both addresses are taken after the reservation, which may have moved the table.
    uint8_t* d = value_bytes(to);
    const uint8_t* s = value_bytes(*value);
    // The target is filled with blanks first and then receives the common part: 'abcd' becomes
    // 'abcd  ' at length 6 and 'ab' at length 2.
    memset(d, ' ', static_cast<size_t>(bytes));
    int32_t keep = std::min(length, current);
    for (int32_t i = 0; i < count && keep > 0; ++i)
      memcpy(d + int64_t{i} * length, s + int64_t{i} * current, static_cast<size_t>(keep));
    *value = to;
    return;
  }
  if (target == 0 || target == source) return;
  // One-byte values can be reinterpreted as they are, so no copy is made between such types.
  if (kind_of(target) == 1 && kind_of(source) == 1) return;
  if (!convertible(source) || !convertible(target) || type_of(source) == TYPE_CHARACTER ||
      type_of(target) == TYPE_CHARACTER)
    return;
  int64_t bytes = int64_t{count} * element_bytes(target);
  if (bytes > INT4_MAX) return;
  ValueId to = get_value_table_space(static_cast<int32_t>(bytes));
  memset(value_bytes(to), 0, static_cast<size_t>(bytes));
  if (count > 0) SemExpConvertValue(source, target, value_bytes(*value), value_bytes(to), &count);
  SemExpCheckIntegerResult(node, source, target, *value, 1, to, count, false);
  *value = to;
}

int32_t SemExpEvaluate(NodeId node, int32_t target, int32_t length, ValueId* result) {
  *result = ValueId(0);
  if (node.is_null() || target == ERROR_TYPE_CODE) return 0;
  Area a{ValueId(0), SemExpGetExtent(node, 0), 1};
  if (a.count < 0) return 0;
  bool ok = false;
  if (EntityId lit = value_literal(node)) {
    *result = ValueId(sym_word(lit, lit_f::value_index));
    // The length follows from the literal itself: 12 bytes for 3 elements make strings of 4. The
    // test of the count avoids a division by zero for an empty array.
    if (type(node) == TYPE_CHARACTER) a.length = a.count > 0 ? sym_word(lit, lit_f::size) / a.count : 0;
    ok = true;
  } else {
    int64_t bytes;
    if (type(node) == TYPE_CHARACTER) {
      a.length = SemExpGetLen(node);
      if (a.length == -1) return 0;
      // -2: a constructor none of whose items has a length known before
      // it is evaluated (substrings by the DO variable, say); its items
      // are made at the length asked for, as the value is converted to
      // it anyway.
      if (a.length == -2 && length > 0) a.length = length;
      if (a.length < 0) a.length = 0;
      // Room is reserved for the longer of the node's own length and the one asked for.
      bytes = int64_t{a.count} * std::max(a.length, length);
    } else {
      int32_t size = SemExpGetByteSize(node);
      if (size < 0) return 0;
      bytes = int64_t{a.count} * size;
    }
    // An area above 2**31-1 bytes is not evaluable.
    if (bytes > INT4_MAX - 4 - value_table.value_table_top) return 0;
    // Two marks are needed. Releasing to the later one drops the scratch values and keeps the
    // result area; releasing to this one gives the area back as well when the evaluation fails.
    int32_t mark_before = value_table.value_table_top;
    a.at = get_value_table_space(static_cast<int32_t>(bytes));
    if (bytes == 0) a.at = ValueId(value_table.value_table_top);
    int32_t mark = value_table.value_table_top;
    *result = a.at;
    bool release = false;
    switch (kind(node)) {
      case AST_PARENTHESIZED_EXPR: {
        ValueId v;
        // The inner value is passed on without a copy. It lies above the area, so release must
        // stay false here.
        ok = SemExpEvaluate(get_field(node, FLD_parenthesized_expr_ast_expr), 0, -1, &v);
        *result = v;
        break;
      }
      case AST_UNARY_OP: ok = evaluate_unary(node, a, result, &release); break;
      case AST_BINARY_OP: ok = evaluate_binary(node, a, result, &release); break;
      case AST_FUNCTION_REF: {
        EntityId f = symref(node);
        ok = f && entity_kind(f) == FUNCTION_KIND && fold_intrinsic_ref(node, result, a.count);
        release = true;
        break;
      }
      case AST_ARRAY_CONSTRUCTOR: {
        bool error = false;
        int32_t pos = a.at.v;
        ok = evaluate_items(get_field(node, FLD_array_constructor_ast_object_or_value_list), type_kind(node),
                            a.length, &pos, a.at.v + static_cast<int32_t>(bytes), &error);
        if (error) *result = ERROR_MARK;
        release = true;
        break;
      }
      case AST_IMPLIED_DO: {
        int32_t pos = a.at.v;
        LinkId first = list_first_link(get_field(node, FLD_implied_do_ast_object_or_value_list));
        // The items are converted to the type of the first one; an empty list falls back on the
        // type of the DO node.
        int32_t item_tk = first ? type_kind(link_element(first)) : type_kind(node);
        ok = evaluate_implied_do(node, item_tk, a.length, &pos, a.at.v + static_cast<int32_t>(bytes));
        release = true;
        break;
      }
      case AST_SUBSTRING: ok = evaluate_substring(node, a, result, &release); break;
      case AST_NAME: ok = evaluate_name(node, a, result); break;
      case AST_CHAR_LITERAL: {
        EntityId lit = symref(node);
        release_to(a.at.v);
        if (is_literal_entity(lit)) {
          *result = ValueId(sym_word(lit, lit_f::value_index));
          ok = true;
        }
        break;
      }
      case AST_SUBSCRIPTED_REF: ok = evaluate_array_ref(node, a, &release); break;
      case AST_DATA_REF: ok = evaluate_component(node, a, &release); break;
      case AST_STRUCTURE_CONSTRUCTOR:
        ok = evaluate_structure(node, a, a.at.v + static_cast<int32_t>(bytes), result, &release);
        break;
      default: ok = false;
    }
    if (release) release_to(mark);
    if (!ok) {
      // An error mark set by a handler survives the failure; any other index is reset to 0, so
      // that a caller cannot take it for a value.
      if (*result != ERROR_MARK) *result = ValueId(0);
      release_to(mark_before);
    }
  }
  if (!ok) return 0;
  // Conversion comes last, after the scratch values are gone, and starts from a.length, which a
  // handler may have changed.
  SemExpConvertArrayValue(node, target, length, a.length, a.count, result);
  return 1;
}

EntityId SemExpMakeLiteral(ValueId value, int32_t tk, int32_t length, NodeId node) {
  int64_t count = SemExpGetExtent(node, 0);
  int64_t size;
  // A COMPLEX element holds two parts, so three elements of COMPLEX(4) take 3 * 2 * 4 = 24 bytes.
  if (type_of(tk) == TYPE_COMPLEX) size = count * 2 * kind_of(tk);
  else if (tk == TK_CHARACTER1) size = count * length;
  else if (tk == TK_DERIVED) size = count * SemExpGetByteSize(node);
  else size = count * kind_of(tk);
  EntityId l = create_literal(0, tk, value, static_cast<int32_t>(size));
  if (tk == TK_DERIVED) set_sym_ent(l, lit_f::type, symref(node));
  return l;
}

EntityId SemExpGetLiteral(NodeId node, int32_t tk, int32_t length) {
  if (node.is_null() || tk == 0 || tk == ERROR_TYPE_CODE) return NO_ENTITY;
  if (EntityId lit = value_literal(node)) {
    // An existing literal is reused only if its type matches and, for CHARACTER, its total size
    // equals the length asked for. Derived types go through the evaluation each time.
    if (tk != TK_DERIVED && sym_word(lit, lit_f::type_kind) == tk &&
        (tk != TK_CHARACTER1 || sym_word(lit, lit_f::size) == length))
      return lit;
  }
  ValueId v;
  if (!SemExpEvaluate(node, tk, length, &v)) return v == ERROR_MARK ? error_symbol() : NO_ENTITY;
  // A negative length asked for no change of length, so the size of the literal has to come from
  // the node itself.
  if (length < 0) length = SemExpGetLen(node);
  return SemExpMakeLiteral(v, tk, length, node);
}

int32_t SemExpCheckInt4Range(NodeId node, EntityId literal, int32_t report) {
  ValueId at(sym_word(literal, lit_f::value_index));
  int32_t hi = value_word(at, 0);
  uint32_t lo = static_cast<uint32_t>(value_word(at, 4));
  // The unsigned steps keep the low word from being sign-extended: words 0 and 0x80000000 give
  // 2147483648, which is one too large and returns 2.
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | lo);
  if (v > INT4_MAX) {
    if (report) SemMsgIntTooLarge(node.word());
    return 2;
  }
  if (v < -INT4_MAX - 1) {
    if (report) SemMsgIntTooSmall(node.word());
    return 3;
  }
  return 1;
}

int32_t SemExpGetIntValue(NodeId node, int32_t* status, int32_t report) {
  *status = 0;
  EntityId lit = value_literal(node);
  if (!lit || type(node) != TYPE_INTEGER) {
    // INTEGER keeps its kind and BYTE(1) stays as it is; any other type is evaluated as
    // INTEGER(8), so a value outside 32 bits can still be noticed by the range check.
    int32_t tk = type(node) == TYPE_INTEGER ? type_kind(node) : type_kind(node) == TK_BYTE1 ? TK_BYTE1 : TK_INTEGER8;
    lit = SemExpGetLiteral(node, tk, 0);
    if (!lit || lit == error_symbol()) return 0;
  }
  *status = sym_word(lit, lit_f::type_kind) == TK_INTEGER8 ? SemExpCheckInt4Range(node, lit, report) : 1;
  // The value is returned even with a status of 2 or 3, when it does not fit 32 bits, so callers
  // must look at the status before relying on it.
  return literal_int_value(lit);
}

int32_t SemExpCompareValues(int32_t op, EntityId first, EntityId second) {
  uint8_t a[8], b[8];
  int32_t one = 1;
  // Both values are brought to INTEGER(8), so one kernel column serves operands of different
  // kinds. The local buffers keep the comparison from using table space.
  auto widen = [&one](EntityId l, uint8_t* out) {
    int32_t tk = sym_word(l, lit_f::type_kind);
    ValueId at(sym_word(l, lit_f::value_index));
    if (tk == TK_INTEGER8) memcpy(out, value_bytes(at), 8);
    else SemExpConvertValue(tk, TK_INTEGER8, value_bytes(at), out, &one);
  };
  widen(first, a);
  widen(second, b);
  int32_t result = 0, count = 1, zero = 0;
  fold_kernel_table[operator_slot(op, TK_INTEGER8)].op(a, b, &result, &count, &zero, &zero, &op);
  return result != 0;
}

EntityId SemExpReplicateLiteral(EntityId e, EntityId literal) {
  if (!literal) return NO_ENTITY;
  int32_t count = SemExpEntityElementCount(e);
  // A single element needs no copy, and the caller gets the same literal back.
  if (count == 1) return literal;
  int32_t size = sym_word(literal, lit_f::size);
  int64_t bytes = int64_t{count} * size;
  if (count < 0 || bytes > INT4_MAX) return NO_ENTITY;
  ValueId to = get_value_table_space(static_cast<int32_t>(bytes));
  ValueId from(sym_word(literal, lit_f::value_index));
  for (int32_t i = 0; i < count; ++i)
    memcpy(value_bytes(to) + int64_t{i} * size, value_bytes(from), static_cast<size_t>(size));
  return create_literal(0, sym_word(literal, lit_f::type_kind), to, static_cast<int32_t>(bytes));
}

ValueId SemExpWidenString(ValueId value, int32_t size, int32_t unit) {
  ValueId to = get_value_table_space(2 * size);
  memset(value_bytes(to), 0, static_cast<size_t>(2 * size));
  if (unit <= 0) return to;
  // Each unit is followed by as many zero bytes: four bytes a b c d with unit 2 become a b 0 0 c d
  // 0 0. The minimum keeps an incomplete last unit from reading past the value. A unit of 0 was
  // turned away above, as the loop would not advance.
  for (int32_t e = 0; e < size; e += unit)
    memcpy(value_bytes(to) + 2 * e, value_bytes(value) + e, static_cast<size_t>(std::min(unit, size - e)));
  return to;
}

void SemExpBindDoVar(NodeId name, ValueId c) {
  EntityId e = symref(name);
  if (!e || entity_kind(e) != VARIABLE_KIND) return;
  // The entity holds the index of the cell, not its value, so the loop can change the cell in
  // place. The two attributes make evaluate_name accept the variable as a constant until
  // SemExpUnbindDoVar removes them.
  sym_word(e, var_f::constant_value) = c.v;
  add_sym_bits(e, var_f::variable_attrs, INITIALIZED | IS_CONSTANT);
}

void SemExpUnbindDoVar(NodeId name) {
  EntityId e = symref(name);
  if (!e || entity_kind(e) != VARIABLE_KIND) return;
  sym_word(e, var_f::constant_value) = 0;
  clear_sym_bits(e, var_f::variable_attrs, INITIALIZED | IS_CONSTANT);
}

// The index counts words from 1: index 1 reads byte offset 0 and index 2 reads offset 4.
int32_t SemExpValueWord(ValueId value, int32_t index) { return value_word(value, 4 * (index - 1)); }

int32_t SemExpHasZeroElement(NodeId node) {
  int t = type(node);
  if (t < TYPE_INTEGER || t > TYPE_BYTE || t == TYPE_CHARACTER) return 0;
  EntityId lit = SemExpGetLiteral(node, type_kind(node), 0);
  // A divisor that is not constant, or whose evaluation failed, counts as having no zero element.
  if (!lit || lit == error_symbol()) return 0;
  int size = element_bytes(type_kind(node));
  if (size <= 0) return 0;
  return any_zero_element(ValueId(sym_word(lit, lit_f::value_index)), sym_word(lit, lit_f::size) / size, size);
}

void SemExpCallKernelRow(int32_t row, int32_t tk, const char* digits, const int32_t* count, void* destination,
                         const int32_t* size, int32_t* status) {
  // Three rows of eleven columns fill the slots 196 to 228; row 1 with INTEGER(4) is 196 + 11 + 2
  // = 209. An unknown type lands outside and ends in the fatal error.
  int slot = 196 + 11 * row + SemExpTypeColumn(tk);
  if (slot < 196 || slot > 228) SemExpBadConversionKernel();
  fold_kernel_table[slot].boz(digits, count, destination, size, status);
}

void SemExpTypelessConvert(int32_t row, int32_t, const char* digits, const int32_t* count, void* destination,
                           const int32_t* size, int32_t* status) {
  // Row 0 reads binary digits, row 1 octal ones, and any other row is taken as hexadecimal.
  if (row == 0) boz_binary_to_bytes(digits, count, destination, size, status);
  else if (row == 1) boz_octal_to_bytes(digits, count, destination, size, status);
  else boz_hex_to_bytes(digits, count, destination, size, status);
}
