// Folding of intrinsic references: the entry points that the expression
// semantics calls, the shared integer store, the conversion rows, and the
// handlers of the elemental numeric, bit and character-code intrinsics.
// Each handler evaluates its arguments into the value table, then runs the
// row's evaluator over all the elements in one call.
#include <cstring>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/expr/restrict.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "sema/intrin/intrinsic.h"
#include "sema/spec/storage.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/trace.h"

// ---- helpers shared by the handlers -----------------------------------------

namespace intfold {

namespace {
NodeId node_of(int32_t node) { return NodeId::from_word(node); }
uint32_t tkr_of(int32_t node) { return node ? static_cast<uint32_t>(ast_cell(node_of(node).index() + 1)) : 0; }
}  // namespace

int node_type(int32_t node) { return static_cast<int>(tkr_of(node) & 0xff); }
int node_kind_byte(int32_t node) { return static_cast<int>((tkr_of(node) >> 8) & 0xff); }
int node_rank(int32_t node) { return static_cast<int>(tkr_of(node) >> 16); }
int32_t node_type_kind(int32_t node) { return make_type_kind(node_type(node), node_kind_byte(node)); }
EntityId node_entity(int32_t node) { return node ? EntityId(ast_cell(node_of(node).index() + 2)) : NO_ENTITY; }
int32_t step_of(int32_t node) { return node_rank(node) != 0 ? 1 : 0; }

int32_t evaluate(int32_t node, int32_t type_kind, int32_t length) {
  if (!node) return -1;
  ValueId v;
  if (!SemExpEvaluate(node_of(node), type_kind, length, &v)) return -1;
  return v.v;
}

uint8_t* at(int32_t offset) { return value_bytes(ValueId(offset)); }

int32_t read_i4(int32_t offset, int32_t index) {
  int32_t v;
  memcpy(&v, at(offset) + 4 * int64_t{index}, 4);
  return v;
}

int32_t take_space(int64_t bytes) {
  if (bytes < 0 || bytes > INT32_MAX - 8 - value_table.value_table_top) return -1;
  if (bytes == 0) return value_table.value_table_top;
  return get_value_table_space(static_cast<int32_t>(bytes)).v;
}

int32_t int_size() { return file_options.intsize.value; }

EntityId variable_of(int32_t node) {
  EntityId e = node_entity(node);
  return e && entity_kind(e) == VARIABLE_KIND ? e : NO_ENTITY;
}

bool variable_has(int32_t node, uint32_t bits) {
  EntityId v = variable_of(node);
  return v && (sym_bits(v, var_f::variable_attrs) & bits) != 0;
}

bool has_open_bounds(int32_t node) {
  return variable_has(node, DEFERRED_SHAPE_ARRAY | ASSUMED_SHAPE_ARRAY | ASSUMED_SIZE_ARRAY);
}

bool debug_keyword(const char* keyword) {
  return file_options.fe_debug_list.value && is_debug_keyword(keyword, file_options.fe_debug_list.value);
}

}  // namespace intfold

using namespace intfold;

// ---- the integer store -------------------------------------------------------

namespace {
// The low-order w bytes of v at p, or for w = 8 the two-word INTEGER(8) form.
void store_width(uint8_t* p, int w, int64_t v) {
  switch (w) {
    case 1: {
      uint8_t x = static_cast<uint8_t>(v);
      memcpy(p, &x, 1);
      return;
    }
    case 2: {
      uint16_t x = static_cast<uint16_t>(v);
      memcpy(p, &x, 2);
      return;
    }
    case 4: {
      uint32_t x = static_cast<uint32_t>(v);
      memcpy(p, &x, 4);
      return;
    }
    default: {
      uint32_t hi = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32), lo = static_cast<uint32_t>(v);
      memcpy(p, &hi, 4);
      memcpy(p + 4, &lo, 4);
    }
  }
}
}  // namespace

void store_int(void* address, int32_t value) {
  int w = int_size();
  if (w != 1 && w != 2 && w != 4 && w != 8) fatal_error("semintev: store_int");
  store_width(static_cast<uint8_t*>(address), w, value);
}

// ---- the entry points --------------------------------------------------------

namespace {

NodeId name_child(NodeId node) {
  switch (kind_of(node)) {
    case AST_FUNCTION_REF: return get_field(node, FLD_function_ref_ast_name);
    case AST_SUBSCRIPTED_REF: return get_field(node, FLD_subscripted_ref_ast_name);
    default: return node;
  }
}

// The intrinsic FUNCTION entity of the reference, none otherwise.
EntityId intrinsic_function(NodeId node) {
  NodeId name = name_child(node);
  EntityId f = name ? EntityId(field(name, 2)) : NO_ENTITY;
  if (!f || entity_kind(f) != FUNCTION_KIND) f = EntityId(field(node, 2));
  if (!f || entity_kind(f) != FUNCTION_KIND) return NO_ENTITY;
  if (!(sym_bits(f, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE)) return NO_ENTITY;
  return f;
}

const char* written_name(NodeId node) {
  NodeId name = name_child(node);
  if (kind_of(name) != AST_NAME) return "";
  return token_text(get_field(name, FLD_name_ast_token));
}

bool row_named(const intrinsic_row& r, const char* name) { return strcmp(intrinsic_name(r.name), name) == 0; }

bool standard_level() { return (file_options.langlvl.value & 3) != 0; }

// The actual arguments of the reference in a handler's map: the arranged
// arguments in slots 0 to 8 and, for a reference with more of them (MAX and
// MIN), the rest from slot 10 on, ended by 0.  Slot 9 is the reference's
// type_kind.
std::vector<int32_t> handler_map(NodeId node) {
  uint32_t n = 0;
  if (kind_of(node) == AST_FUNCTION_REF) n = list_length(get_field(node, FLD_function_ref_ast_actual_arg_spec_list));
  std::vector<int32_t> arranged(std::max<uint32_t>(n, INTRIN_MAX_KEYWORDS) + 1, 0);
  arrange_actual_args(node, arranged.data());
  std::vector<int32_t> map(INTRIN_MAX_KEYWORDS + 1 + arranged.size(), 0);
  for (uint32_t i = 0; i < arranged.size(); ++i) map[i < MAP_TYPE_KIND ? i : i + 1] = arranged[i];
  return map;
}

}  // namespace

int32_t fold_intrinsic_ref(NodeId node, ValueId* result, int32_t count) {
  EntityId f = intrinsic_function(node);
  if (!f) return 0;
  const intrinsic_row& r = intrinsic_row_entry(intrinsic_row_of(sym_word(f, proc_f::intrin_id)));
  if (!(r.flags & INTR_FOLDABLE)) return 0;
  std::vector<int32_t> map = handler_map(node);
  int32_t own = make_type_kind(static_cast<int>(field(node, 1) & 0xff), static_cast<int>((field(node, 1) >> 8) & 0xff));
  int32_t ok = 0;
  if ((r.flags & INTR_PROMOTE_RESULT) || row_named(r, "CMPLX") || row_named(r, "DCMPLX") || row_named(r, "QCMPLX")) {
    ok = fold_conversion(map.data(), result->v, count, own);
  } else if (r.fold) {
    map[MAP_TYPE_KIND] = own;
    ok = r.fold(map.data(), result->v, count);
    map[MAP_TYPE_KIND] = 0;
  }
  if (standard_level()) {
    int t = type_of(own);
    if (t != TYPE_INTEGER && t != TYPE_CHARACTER) {
      log_about_insert(msg::K7272_USING_THIS_INTRINSIC_IN_THIS, node, written_name(node));
    } else {
      for (size_t i = 0; i < map.size(); ++i) {
        if (i == MAP_TYPE_KIND || !map[i]) continue;
        int arg_type = node_type(map[i]);
        if (arg_type != TYPE_INTEGER && arg_type != TYPE_CHARACTER) {
          log_about_insert(msg::K7273_USING_THE_INTRINSIC_WITH_THESE, node, written_name(node));
          break;
        }
      }
    }
  }
  return ok;
}

int32_t is_restricted_intrinsic_ref(NodeId node, int32_t mode) {
  EntityId f = intrinsic_function(node);
  if (!f) return 0;
  const intrinsic_row& r = intrinsic_row_entry(intrinsic_row_of(sym_word(f, proc_f::intrin_id)));
  if (!(r.flags & INTR_FOLDABLE) && !row_named(r, "NUMBER_OF_PROCESSORS")) {
    log_about_insert(msg::K5567_INTRINSIC_MUST_NOT_BE, node, written_name(node));
    return 0;
  }
  static const char* const transformational_ok[] = {"REPEAT", "RESHAPE", "SELECTED_INT_KIND", "SELECTED_REAL_KIND",
                                                    "TRANSFER", "TRIM"};
  bool allowed = (r.flags & INTR_ELEMENTAL) || (r.flags & INTR_INQUIRY && !row_named(r, "ALLOCATED")) ||
                 row_named(r, "BIT_SIZE") || row_named(r, "KIND") || row_named(r, "LEN");
  if (!allowed && (r.flags & INTR_TRANSFORMATIONAL))
    for (const char* name : transformational_ok) allowed = allowed || row_named(r, name);
  if (!allowed) {
    log_about_insert(msg::K5567_INTRINSIC_MUST_NOT_BE, node, written_name(node));
    return 0;
  }
  static const char* const inquiries[] = {"LBOUND", "SHAPE", "SIZE", "UBOUND", "BIT_SIZE", "LEN", "KIND", "DIGITS",
                                          "EPSILON", "HUGE", "MAXEXPONENT", "MINEXPONENT", "PRECISION", "RADIX",
                                          "RANGE", "TINY"};
  bool inquiry = false;
  for (const char* name : inquiries) inquiry = inquiry || row_named(r, name);
  std::vector<int32_t> map = handler_map(node);
  int32_t result = 1;
  bool nonstandard = false;
  // A row with a restricted-expression handler has its first argument
  // examined by the handler; the others (DIM, KIND) are restricted
  // expressions as for every row, so that an optional dummy there is
  // refused as it is anywhere in the expression.
  bool handler = (r.flags & INTR_RESTRICTED_HANDLER) && r.restricted;
  for (size_t i = 0; i < map.size(); ++i) {
    if (i == MAP_TYPE_KIND || !map[i]) continue;
    NodeId actual = NodeId::from_word(map[i]);
    bool ok;
    if (handler && i == 0)
      ok = r.restricted(map.data(), mode) != 0;
    else if (i == 0 && inquiry)
      ok = SemUtlIsAttrForExpAi(actual, AUTOMATIC_OBJECT, 0) || is_restricted_expr(actual, mode, 0, 0);
    else
      ok = is_restricted_expr(actual, mode, 0, 0) != 0;
    if (!ok) {
      result = 0;
      continue;
    }
    int t = node_type(map[i]);
    if (t != TYPE_INTEGER && t != TYPE_CHARACTER) nonstandard = true;
  }
  if (nonstandard && standard_level())
    log_about_insert(msg::K7273_USING_THE_INTRINSIC_WITH_THESE, node, written_name(node));
  return result;
}

// ---- conversions -----------------------------------------------------------

int32_t fold_conversion(int32_t* map, int32_t dest, int32_t count, int32_t type_kind) {
  int32_t x = map[0], y = map[1];
  int part = kind_of(type_kind);
  if (type_of(type_kind) == TYPE_COMPLEX && node_type(x) != TYPE_COMPLEX && y) {
    int32_t part_tk = make_type_kind(TYPE_REAL, part);
    int32_t vx = evaluate(x, part_tk), vy;
    if (vx < 0 || (vy = evaluate(y, part_tk)) < 0) return 0;
    int32_t sx = step_of(x), sy = step_of(y);
    uint8_t* d = at(dest);
    for (int64_t k = 0, ix = 0, iy = 0; k < count; ++k, ix += sx, iy += sy) {
      memcpy(d + k * 2 * part, at(vx) + ix * part, static_cast<size_t>(part));
      memcpy(d + k * 2 * part + part, at(vy) + iy * part, static_cast<size_t>(part));
    }
    return 1;
  }
  int32_t v = evaluate(x, type_kind);
  if (v < 0) return 0;
  int64_t size = type_of(type_kind) == TYPE_COMPLEX ? 2 * part : part;
  int32_t sx = step_of(x);
  for (int64_t k = 0; k < count; ++k)
    memmove(at(dest) + k * size, at(v) + (sx ? k : 0) * size, static_cast<size_t>(size));
  return 1;
}

// ---- the elemental handlers ------------------------------------------------

namespace {

// One evaluator call over count elements; false when the kind has no
// evaluator.
bool run(EvalRow row, int kind, int32_t dest, int32_t count, int32_t a, int32_t sa, int32_t b = -1, int32_t sb = 0,
         int32_t d = -1, int32_t sd = 0) {
  qrl_eval_fn f = eval_entry(row, kind);
  if (!f) return false;
  f(at(dest), &count, at(a), &sa, b >= 0 ? at(b) : nullptr, &sb, d >= 0 ? at(d) : nullptr, &sd);
  return true;
}

// One operand, own type.
int32_t fold_one(EvalRow row, int32_t* map, int32_t dest, int32_t count) {
  int32_t a = evaluate(map[0], 0);
  if (a < 0) return 0;
  return run(row, node_kind_byte(map[0]), dest, count, a, step_of(map[0]));
}

// Two operands: the second converted to the first's type and kind, or to
// INTEGER(4) for positions and shift counts.
int32_t fold_two(EvalRow row, int32_t* map, int32_t dest, int32_t count, bool int4_second) {
  int32_t a = evaluate(map[0], 0);
  if (a < 0) return 0;
  int32_t b = evaluate(map[1], int4_second ? TK_INT4 : node_type_kind(map[0]));
  if (b < 0) return 0;
  return run(row, node_kind_byte(map[0]), dest, count, a, step_of(map[0]), b, step_of(map[1]));
}

bool is_integer(int32_t node) { return node_type(node) == TYPE_INTEGER; }
bool is_real(int32_t node) { return node_type(node) == TYPE_REAL; }
bool is_complex(int32_t node) { return node_type(node) == TYPE_COMPLEX; }

}  // namespace

int32_t fold_abs(int32_t* map, int32_t dest, int32_t count) {
  if (is_integer(map[0])) return fold_one(EVAL_ABS_INT, map, dest, count);
  if (is_real(map[0])) return fold_one(EVAL_ABS_REAL, map, dest, count);
  if (is_complex(map[0])) return fold_one(EVAL_ABS_CPLX, map, dest, count);
  return 0;
}

int32_t fold_aimag(int32_t* map, int32_t dest, int32_t count) {
  return is_complex(map[0]) ? fold_one(EVAL_AIMAG, map, dest, count) : 0;
}
int32_t fold_conjg(int32_t* map, int32_t dest, int32_t count) {
  return is_complex(map[0]) ? fold_one(EVAL_CONJG, map, dest, count) : 0;
}
int32_t fold_not(int32_t* map, int32_t dest, int32_t count) { return fold_one(EVAL_NOT, map, dest, count); }
int32_t fold_ilen(int32_t* map, int32_t dest, int32_t count) { return fold_one(EVAL_ILEN, map, dest, count); }
int32_t fold_leadz(int32_t* map, int32_t dest, int32_t count) { return fold_one(EVAL_LEADZ, map, dest, count); }

int32_t fold_iand(int32_t* map, int32_t dest, int32_t count) { return fold_two(EVAL_IAND, map, dest, count, false); }
int32_t fold_ieor(int32_t* map, int32_t dest, int32_t count) { return fold_two(EVAL_IEOR, map, dest, count, false); }
int32_t fold_ior(int32_t* map, int32_t dest, int32_t count) { return fold_two(EVAL_IOR, map, dest, count, false); }
int32_t fold_ibset(int32_t* map, int32_t dest, int32_t count) { return fold_two(EVAL_IBSET, map, dest, count, true); }
int32_t fold_ibclr(int32_t* map, int32_t dest, int32_t count) { return fold_two(EVAL_IBCLR, map, dest, count, true); }
int32_t fold_ishft(int32_t* map, int32_t dest, int32_t count) { return fold_two(EVAL_ISHFT, map, dest, count, true); }
int32_t fold_rshift(int32_t* map, int32_t dest, int32_t count) {
  return fold_two(EVAL_RSHIFT, map, dest, count, true);
}

// The evaluator writes 4-byte logicals into a temporary; the result gets
// them in its own LOGICAL kind (the default one unless the reference says).
int32_t fold_btest(int32_t* map, int32_t dest, int32_t count) {
  int w = map[MAP_TYPE_KIND] ? kind_of(map[MAP_TYPE_KIND]) : int_size();
  if (w != 1 && w != 2 && w != 4 && w != 8) return 0;
  int32_t a = evaluate(map[0], 0), b;
  if (a < 0 || (b = evaluate(map[1], TK_INT4)) < 0) return 0;
  int32_t t = take_space(int64_t{count} * 4);
  if (t < 0 || !run(EVAL_BTEST, node_kind_byte(map[0]), t, count, a, step_of(map[0]), b, step_of(map[1]))) return 0;
  for (int32_t k = 0; k < count; ++k) store_width(at(dest) + int64_t{k} * w, w, read_i4(t, k));
  return 1;
}

int32_t fold_dim(int32_t* map, int32_t dest, int32_t count) {
  if (is_integer(map[0])) return fold_two(EVAL_DIM_INT, map, dest, count, false);
  if (is_real(map[0])) return fold_two(EVAL_DIM_REAL, map, dest, count, false);
  return 0;
}
int32_t fold_mod(int32_t* map, int32_t dest, int32_t count) {
  return fold_two(is_integer(map[0]) ? EVAL_MOD_INT : EVAL_MOD_REAL, map, dest, count, false);
}
int32_t fold_modulo(int32_t* map, int32_t dest, int32_t count) {
  return fold_two(is_integer(map[0]) ? EVAL_MODULO_INT : EVAL_MODULO_REAL, map, dest, count, false);
}
int32_t fold_sign(int32_t* map, int32_t dest, int32_t count) {
  return fold_two(is_integer(map[0]) ? EVAL_SIGN_INT : EVAL_SIGN_REAL, map, dest, count, false);
}
int32_t fold_dprod(int32_t* map, int32_t dest, int32_t count) {
  return is_real(map[0]) ? fold_two(EVAL_DPROD, map, dest, count, false) : 0;
}

int32_t fold_ibits(int32_t* map, int32_t dest, int32_t count) {
  int32_t a = evaluate(map[0], 0), p, l;
  if (a < 0 || (p = evaluate(map[1], TK_INT4)) < 0 || (l = evaluate(map[2], TK_INT4)) < 0) return 0;
  return run(EVAL_IBITS, node_kind_byte(map[0]), dest, count, a, step_of(map[0]), p, step_of(map[1]), l,
             step_of(map[2]));
}

int32_t fold_ishftc(int32_t* map, int32_t dest, int32_t count) {
  int32_t a = evaluate(map[0], 0), s, z;
  if (a < 0 || (s = evaluate(map[1], TK_INT4)) < 0) return 0;
  int32_t sz = 0;
  if (map[2]) {
    if ((z = evaluate(map[2], TK_INT4)) < 0) return 0;
    sz = step_of(map[2]);
  } else {
    if ((z = take_space(4)) < 0) return 0;
    int32_t bits = 8 * node_kind_byte(map[0]);
    memcpy(at(z), &bits, 4);
  }
  return run(EVAL_ISHFTC, node_kind_byte(map[0]), dest, count, a, step_of(map[0]), s, step_of(map[1]), z, sz);
}

// ---- AINT, ANINT, NINT: two steps over a temporary --------------------------

namespace {

constexpr int32_t TK_REAL16 = 0x210;

// KIND when present (its value), else the fallback; -1 when not constant.
int32_t kind_argument(int32_t node, int32_t fallback) {
  if (!node) return fallback;
  int32_t k = evaluate(node, TK_INT4);
  return k < 0 ? -1 : read_i4(k);
}

// Step 1 writes REAL(8) for REAL(4) and REAL(8) arguments and REAL(16) for
// REAL(16); a REAL(16) on either side takes the REAL(16) way (the argument
// widened exactly), and a REAL(16) temporary is narrowed for a REAL(4) or
// REAL(8) result.
int32_t fold_round_real(EvalRow step1, EvalRow step2, int32_t* map, int32_t dest, int32_t count) {
  int32_t node = map[0];
  if (!is_real(node)) return 0;
  int ka = node_kind_byte(node);
  int32_t k = kind_argument(map[1], ka);
  if (k != 4 && k != 8 && k != 16) return 0;
  bool wide = ka == 16 || k == 16;
  int32_t a = evaluate(node, wide && ka != 16 ? TK_REAL16 : 0);
  if (a < 0) return 0;
  int32_t t = take_space(int64_t{count} * 32);
  if (t < 0 || !run(step1, wide ? 16 : ka, t, count, a, step_of(node))) return 0;
  int32_t st = step_of(node);
  if (wide && k != 16) {
    for (int32_t i = 0; i < (st ? count : 1); ++i) {
      qvf_r16 x;
      memcpy(&x.hi, at(t) + int64_t{i} * 16, 8);
      memcpy(&x.lo, at(t) + int64_t{i} * 16 + 8, 8);
      double v = x.hi + x.lo;
      memcpy(at(t) + int64_t{i} * 8, &v, 8);
    }
  }
  return run(step2, k, dest, count, t, st) ? 1 : 0;
}

}  // namespace

int32_t fold_aint(int32_t* map, int32_t dest, int32_t count) {
  return fold_round_real(EVAL_AINT_1, EVAL_AINT_2, map, dest, count);
}
int32_t fold_anint(int32_t* map, int32_t dest, int32_t count) {
  return fold_round_real(EVAL_ANINT_1, EVAL_ANINT_2, map, dest, count);
}

// Step 1 writes 4-byte integers for REAL(4) and REAL(8), INTEGER(8) for
// REAL(16); an INTEGER(8) result or a REAL(16) argument takes the 8-byte way.
// Without KIND the result has the reference's kind (the default INTEGER
// kind), so that a 2-byte default gets 2-byte elements.
int32_t fold_nint(int32_t* map, int32_t dest, int32_t count) {
  int32_t node = map[0];
  if (!is_real(node)) return 0;
  int ka = node_kind_byte(node);
  int32_t k = kind_argument(map[1], map[MAP_TYPE_KIND] ? kind_of(map[MAP_TYPE_KIND]) : 4);
  if (k != 1 && k != 2 && k != 4 && k != 8) return 0;
  bool wide = ka == 16 || k == 8;
  int32_t a = evaluate(node, wide && ka != 16 ? TK_REAL16 : 0);
  if (a < 0) return 0;
  int32_t t = take_space(int64_t{count} * 32);
  if (t < 0 || !run(EVAL_NINT_1, wide ? 16 : ka, t, count, a, step_of(node))) return 0;
  int32_t st = step_of(node);
  if (wide && k != 8)
    for (int32_t i = 0; i < (st ? count : 1); ++i) memmove(at(t) + int64_t{i} * 4, at(t) + int64_t{i} * 8 + 4, 4);
  if (!run(EVAL_NINT_2, k, dest, count, t, st)) return 0;
  // The evaluators keep the low-order bytes of what they made of a value
  // out of the kind's range: such an element gets the largest magnitude
  // of the kind and a message, as a REAL constant converted to INTEGER.
  SemExpCheckIntegerResult(node_of(node), wide && ka != 16 ? TK_REAL16 : node_type_kind(node),
                           make_type_kind(TYPE_INTEGER, k), ValueId(a), st, ValueId(dest), count, true);
  return 1;
}

// ---- MAX and MIN -----------------------------------------------------------

namespace {

// Every argument converted to the reference's type: the running value is
// compared with each further argument in turn.
int32_t fold_max_min(EvalRow int_row, EvalRow real_row, int32_t* map, int32_t dest, int32_t count) {
  int32_t t = map[MAP_TYPE_KIND] ? map[MAP_TYPE_KIND] : node_type_kind(map[0]);
  EvalRow row = type_of(t) == TYPE_INTEGER ? int_row : real_row;
  int kind = kind_of(t);
  int32_t size = element_size(t);
  if (!eval_entry(row, kind) || size <= 0 || !map[0]) return 0;
  std::vector<int32_t> args;
  for (int i = 0; i < MAP_TYPE_KIND && map[i]; ++i) args.push_back(map[i]);
  if (args.size() == MAP_TYPE_KIND)
    for (int i = MAP_TYPE_KIND + 1; map[i]; ++i) args.push_back(map[i]);
  int32_t v = evaluate(args[0], t);
  if (v < 0) return 0;
  int32_t s = step_of(args[0]);
  if (args.size() == 1) {
    for (int64_t k = 0; k < count; ++k) memmove(at(dest) + k * size, at(v) + (s ? k : 0) * size, size);
    return 1;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    int32_t b = evaluate(args[i], t);
    if (b < 0) return 0;
    int32_t si = step_of(args[i]);
    int32_t n = (s || si) ? count : 1;
    if (!s && si && v == dest) {
      // The scalar running value lives in the result's first element, which
      // the call overwrites first: read it from a copy.
      int32_t copy = take_space(size);
      if (copy < 0) return 0;
      memcpy(at(copy), at(v), static_cast<size_t>(size));
      v = copy;
    }
    run(row, kind, dest, n, v, s, b, si);
    s = (s || si) ? 1 : 0;
    v = dest;
  }
  return 1;
}

}  // namespace

int32_t fold_max(int32_t* map, int32_t dest, int32_t count) {
  return fold_max_min(EVAL_MAX_INT, EVAL_MAX_REAL, map, dest, count);
}
int32_t fold_min(int32_t* map, int32_t dest, int32_t count) {
  return fold_max_min(EVAL_MIN_INT, EVAL_MIN_REAL, map, dest, count);
}

// ---- character codes ---------------------------------------------------------

int32_t fold_achar(int32_t* map, int32_t dest, int32_t count) {
  int32_t i = evaluate(map[0], TK_INT4);
  if (i < 0) return 0;
  int32_t s = step_of(map[0]);
  for (int32_t k = 0; k < count; ++k) at(dest)[k] = static_cast<uint8_t>(read_i4(i, s ? k : 0));
  return 1;
}

// Element by element: each result character is the low-order byte of its
// element of I.
int32_t fold_char(int32_t* map, int32_t dest, int32_t count) {
  int32_t i = evaluate(map[0], TK_INT4);
  if (i < 0) return 0;
  int32_t k = kind_argument(map[1], 1);
  if (k < 0) return 0;
  if (k != 1 && k != 2) {
    diag_at(msg::UNKNOWN_KIND_PARAMETER, node_of(map[1]));
    return 0;
  }
  int32_t size = element_size(make_type_kind(TYPE_CHARACTER, k));
  if (size <= 0) size = 1;
  int32_t s = step_of(map[0]);
  for (int32_t e = 0; e < count; ++e) {
    uint8_t* d = at(dest) + int64_t{e} * size;
    memset(d, 0, static_cast<size_t>(size));
    d[0] = static_cast<uint8_t>(read_i4(i, s ? e : 0));
  }
  return 1;
}

namespace {
// The code of the first character of each element, one default INTEGER per
// element; a value without characters gives a blank's code.
int32_t fold_char_codes(int32_t* map, int32_t dest, int32_t count) {
  int32_t c = evaluate(map[0], TK_CHAR1, -1);
  if (c < 0) return 0;
  int32_t len = SemExpGetLen(NodeId::from_word(map[0]));
  int32_t s = step_of(map[0]);
  for (int32_t e = 0; e < count; ++e) {
    int32_t code = (c == 0 || len <= 0) ? 32 : at(c)[int64_t{s ? e : 0} * len];
    store_int(at(dest) + int64_t{e} * int_size(), code);
  }
  return 1;
}
}  // namespace

int32_t fold_iachar(int32_t* map, int32_t dest, int32_t count) { return fold_char_codes(map, dest, count); }
int32_t fold_ichar(int32_t* map, int32_t dest, int32_t count) { return fold_char_codes(map, dest, count); }
