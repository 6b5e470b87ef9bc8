// Stand-in bodies of the routines declared in pending.h.  Each goes when
// the part that owns it lands.
#include "sema/expr/pending.h"

#include <cmath>
#include <cstring>
#include <array>
#include <string>
#include <utility>

#include "diag/msglog.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/semtext.h"
#include "sema/expr/typeless.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

// ---- stand-in until the folding kernels (constant folding I) land ----------
// A small kernel set: INTEGER, LOGICAL, REAL(4) and REAL(8) arithmetic,
// comparison and logical operations, and the conversions among those types.
// Whatever it does not cover stops the compiler, as the fillers do.

namespace {

// Value columns 0 to 9: i1 i2 i4 i8 r4 r8 r16 z8 z16 z32.
bool column_is_real(int c) { return c == 4 || c == 5; }
bool column_supported(int c) { return c >= 0 && c <= 5; }
int column_bytes(int c) {
  static const int bytes[] = {1, 2, 4, 8, 4, 8, 16, 8, 16, 32};
  return bytes[c];
}

int64_t load_int(int c, const uint8_t* p) {
  switch (c) {
    case 0: return static_cast<int8_t>(p[0]);
    case 1: { int16_t h; memcpy(&h, p, 2); return h; }
    case 2: { int32_t w; memcpy(&w, p, 4); return w; }
    default: {  // INTEGER(8): the high word first
      int32_t hi, lo;
      memcpy(&hi, p, 4);
      memcpy(&lo, p + 4, 4);
      return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo));
    }
  }
}
void store_int(int c, uint8_t* p, int64_t v) {
  switch (c) {
    case 0: p[0] = static_cast<uint8_t>(v); break;
    case 1: { int16_t h = static_cast<int16_t>(v); memcpy(p, &h, 2); break; }
    case 2: { int32_t w = static_cast<int32_t>(v); memcpy(p, &w, 4); break; }
    default: {
      int32_t hi = static_cast<int32_t>(static_cast<uint64_t>(v) >> 32), lo = static_cast<int32_t>(v);
      memcpy(p, &hi, 4);
      memcpy(p + 4, &lo, 4);
    }
  }
}
double load_real(int c, const uint8_t* p) {
  if (c == 4) { float f; memcpy(&f, p, 4); return f; }
  double d;
  memcpy(&d, p, 8);
  return d;
}
void store_real(int c, uint8_t* p, double v) {
  if (c == 4) { float f = static_cast<float>(v); memcpy(p, &f, 4); return; }
  memcpy(p, &v, 8);
}

[[noreturn]] void bad_operation() { fatal_error("BAD eval operation\n"); }
[[noreturn]] void bad_conversion() { fatal_error("BAD conversion operation to or from character\n"); }

// Operator column (1 to 14) to value column and logical flag.
int value_column_of_operator_column(int col) {
  if (col >= 1 && col <= 7) return col - 1;
  if (col >= 8 && col <= 10) return col - 1;
  if (col >= 11 && col <= 14) return col - 11;
  return -1;
}

int64_t int_power(int64_t base, int64_t e) {
  if (e < 0) return base == 1 ? 1 : base == -1 ? (e % 2 ? -1 : 1) : 0;
  uint64_t r = 1, b = static_cast<uint64_t>(base);
  while (e) {
    if (e & 1) r *= b;
    b *= b;
    e >>= 1;
  }
  return static_cast<int64_t>(r);
}

template <int Row, int Col>
void operator_kernel(const void* l, const void* r, void* out, const int32_t* count, const int32_t* la,
                     const int32_t* ra, const int32_t* op) {
  const int vc = value_column_of_operator_column(Col);
  if (Row == 0 || vc < 0 || !column_supported(vc)) bad_operation();
  const bool real = column_is_real(vc);
  if (Row == 4 && real) bad_operation();
  const int size = column_bytes(vc);
  auto lp = static_cast<const uint8_t*>(l), rp = static_cast<const uint8_t*>(r);
  auto res = static_cast<uint8_t*>(out);
  for (int32_t i = 0; i < *count; ++i) {
    const uint8_t* a = lp + (*la ? i * size : 0);
    int32_t k = *op;
    // The exponent of ** is INTEGER(4) whatever the base.
    const int rsize = Row == 1 && k == AST_POWER_OP ? 4 : size;
    const uint8_t* b = rp ? rp + (*ra ? i * rsize : 0) : nullptr;
    int32_t exponent = 0;
    if (Row == 1 && k == AST_POWER_OP) memcpy(&exponent, b, 4);
    if (Row == 1) {
      uint8_t* d = res + i * size;
      if (real) {
        double x = load_real(vc, a), y = b && k != AST_POWER_OP ? load_real(vc, b) : 0, z = 0;
        if (vc == 4) {
          float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = 0;
          switch (k) {
            case AST_POWER_OP: fz = static_cast<float>(std::pow(static_cast<double>(fx), exponent)); break;
            case AST_STAR_OP: fz = fx * fy; break;
            case AST_SLASH_OP: fz = fx / fy; break;
            case AST_PLUS_OP: fz = fx + fy; break;
            case AST_MINUS_OP: fz = fx - fy; break;
            default: fz = -fx;
          }
          store_real(vc, d, fz);
          continue;
        }
        switch (k) {
          case AST_POWER_OP: z = std::pow(x, exponent); break;
          case AST_STAR_OP: z = x * y; break;
          case AST_SLASH_OP: z = x / y; break;
          case AST_PLUS_OP: z = x + y; break;
          case AST_MINUS_OP: z = x - y; break;
          default: z = -x;
        }
        store_real(vc, d, z);
      } else {
        uint64_t x = static_cast<uint64_t>(load_int(vc, a));
        uint64_t y = b && k != AST_POWER_OP ? static_cast<uint64_t>(load_int(vc, b)) : 0, z;
        switch (k) {
          case AST_POWER_OP: z = static_cast<uint64_t>(int_power(static_cast<int64_t>(x), exponent)); break;
          case AST_STAR_OP: z = x * y; break;
          case AST_SLASH_OP: {
            int64_t sx = static_cast<int64_t>(x), sy = static_cast<int64_t>(y);
            z = sy == 0 ? 0 : (sy == -1 ? 0 - x : static_cast<uint64_t>(sx / sy));
            break;
          }
          case AST_PLUS_OP: z = x + y; break;
          case AST_MINUS_OP: z = x - y; break;
          default: z = 0 - x;
        }
        store_int(vc, d, static_cast<int64_t>(z));
      }
    } else if (Row == 2 || Row == 3) {
      bool t;
      if (real) {
        double x = load_real(vc, a), y = load_real(vc, b);
        t = k == AST_EQ_OP ? x == y : k == AST_NE_OP ? x != y : k == AST_LT_OP ? x < y
            : k == AST_LE_OP ? x <= y : k == AST_GT_OP ? x > y : x >= y;
      } else {
        int64_t x = load_int(vc, a), y = load_int(vc, b);
        t = k == AST_EQ_OP ? x == y : k == AST_NE_OP ? x != y : k == AST_LT_OP ? x < y
            : k == AST_LE_OP ? x <= y : k == AST_GT_OP ? x > y : x >= y;
      }
      int32_t w = t;
      memcpy(res + i * 4, &w, 4);
    } else {
      int64_t x = load_int(vc, a), y = b ? load_int(vc, b) : 0, z;
      bool integer = Col <= 4;
      switch (k) {
        case AST_AND_OP: z = integer ? (x & y) : ((x & 1) && (y & 1)); break;
        case AST_OR_OP: z = integer ? (x | y) : ((x & 1) || (y & 1)); break;
        case AST_EQV_OP: z = integer ? ~(x ^ y) : ((x & 1) == (y & 1)); break;
        case AST_NEQV_OP: z = integer ? (x ^ y) : ((x & 1) != (y & 1)); break;
        default: z = integer ? ~x : !(x & 1);
      }
      store_int(vc, res + i * size, z);
    }
  }
}

template <int From, int To>
void conversion_kernel(const void* s, const int32_t* count, void* d, const int32_t*) {
  if (From == 10 || To == 10) bad_conversion();
  if (!column_supported(From) || !column_supported(To)) bad_operation();
  auto sp = static_cast<const uint8_t*>(s);
  auto dp = static_cast<uint8_t*>(d);
  for (int32_t i = 0; i < *count; ++i) {
    const uint8_t* a = sp + i * column_bytes(From);
    uint8_t* b = dp + i * column_bytes(To);
    if (column_is_real(From)) {
      double x = load_real(From, a);
      if (column_is_real(To)) store_real(To, b, x);
      else store_int(To, b, std::isfinite(x) && std::fabs(x) < 9.2e18 ? static_cast<int64_t>(x) : 0);
    } else {
      int64_t x = load_int(From, a);
      if (column_is_real(To)) store_real(To, b, static_cast<double>(x));
      else store_int(To, b, x);
    }
  }
}

void typeless_kernel(const char*, const int32_t*, void*, const int32_t*, int32_t*) { bad_operation(); }

template <size_t I>
FoldKernelEntry table_entry() {
  if constexpr (I < 75)
    return reinterpret_cast<FoldKernelEntry>(&operator_kernel<static_cast<int>(I / 15), static_cast<int>(I % 15)>);
  else if constexpr (I < 196)
    return reinterpret_cast<FoldKernelEntry>(
        &conversion_kernel<static_cast<int>((I - 75) / 11), static_cast<int>((I - 75) % 11)>);
  else
    return reinterpret_cast<FoldKernelEntry>(&typeless_kernel);
}
template <size_t... I>
std::array<FoldKernelEntry, FOLD_KERNEL_SLOTS> make_table(std::index_sequence<I...>) {
  return {{table_entry<I>()...}};
}
const std::array<FoldKernelEntry, FOLD_KERNEL_SLOTS> kernels = make_table(std::make_index_sequence<FOLD_KERNEL_SLOTS>());

}  // namespace

const FoldKernelEntry* const fold_kernel_table = kernels.data();

int fold_operator_row(int32_t op) {
  switch (op) {
    case AST_POWER_OP: case AST_STAR_OP: case AST_SLASH_OP: case AST_PLUS_OP: case AST_MINUS_OP:
    case AST_UNARY_MINUS_OP: return 1;
    case AST_EQ_OP: case AST_NE_OP: return 2;
    case AST_LT_OP: case AST_LE_OP: case AST_GT_OP: case AST_GE_OP: return 3;
    case AST_AND_OP: case AST_OR_OP: case AST_EQV_OP: case AST_NEQV_OP: case AST_NOT_OP: return 4;
    default: return 0;
  }
}

int fold_operator_column(int32_t type_kind) {
  int t = type_of(type_kind), k = kind_of(type_kind);
  auto by_size = [k](int c1, int c2, int c4, int c8) { return k == 1 ? c1 : k == 2 ? c2 : k == 4 ? c4 : k == 8 ? c8 : 0; };
  switch (t) {
    case TYPE_INTEGER: return by_size(1, 2, 3, 4);
    case TYPE_REAL: return k == 4 ? 5 : k == 8 ? 6 : k == 16 ? 7 : 0;
    case TYPE_COMPLEX: return k == 4 ? 8 : k == 8 ? 9 : k == 16 ? 10 : 0;
    case TYPE_LOGICAL: return by_size(11, 12, 13, 14);
    case TYPE_BYTE: return k == 1 ? 1 : 0;
    default: return 0;
  }
}

// stand-in until the trip counts (constant folding I) land.
namespace {
template <class T>
int32_t real_trip_count(T start, T end, T step) {
  if (step == 0) return 0;
  T n = (end - start + step) / step;
  if (!(n >= 0)) return 0;
  if (n > static_cast<T>(2147483647.0)) return -1;
  return static_cast<int32_t>(n);
}
}  // namespace

void trip_count_r4(const float* start, const float* end, const float* step, int32_t* count) {
  *count = real_trip_count<float>(*start, *end, *step);
}
void trip_count_r8(const double* start, const double* end, const double* step, int32_t* count) {
  *count = real_trip_count<double>(*start, *end, *step);
}
void f_lus_i8(const int32_t* start, const int32_t* end, const int32_t* step, int32_t* count) {
  auto v = [](const int32_t* p) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(p[0])) << 32) | static_cast<uint32_t>(p[1]));
  };
  int64_t s = v(start), e = v(end), st = v(step);
  if (st == 0) { *count = 0; return; }
  // In 128 bits: no INTEGER(8) range overflows.
  __int128 n = (static_cast<__int128>(e) - s + st) / st;
  *count = n < 0 ? 0 : n > 2147483647 ? -1 : static_cast<int32_t>(n);
}
void f_lus_r16(const uint8_t* start, const uint8_t* end, const uint8_t* step, int32_t* count) {
  auto v = [](const uint8_t* p) {
    double hi, lo;
    memcpy(&hi, p, 8);
    memcpy(&lo, p + 8, 8);
    return static_cast<long double>(hi) + lo;
  };
  *count = real_trip_count<long double>(v(start), v(end), v(step));
}

void boz_binary_to_bytes(const char*, const int32_t*, void*, const int32_t*, int32_t* status) { *status = 0; }
void boz_octal_to_bytes(const char*, const int32_t*, void*, const int32_t*, int32_t* status) { *status = 0; }
void boz_hex_to_bytes(const char*, const int32_t*, void*, const int32_t*, int32_t* status) { *status = 0; }

int32_t typeless_expr_size(NodeId node) { return SemExpGetTypelessLiteralByteSize(node.word()); }

// ---- stand-in until the intrinsic result handlers land --------------------
int32_t fold_intrinsic_ref(NodeId, ValueId*, int32_t) { return 0; }
int32_t intrinsic_result_shape(NodeId, expr_shape*) { return 0; }
int32_t intrinsic_result_length(NodeId, int32_t*) { return 0; }
int32_t intrinsic_result_byte_size(NodeId, int32_t*) { return 0; }

// ---- stand-in until the SemUtl routines land -------------------------------
int32_t SemUtlIsAttrForSym(EntityId e, uint32_t mask, int32_t mode) {
  if (!e) return 0;
  if (mode == 1) {
    int k = entity_kind(e);
    if (k < 10 || k > 13) return 0;
    return (sym_bits(e, dummy_f::dummy_arg_attrs) & mask) == mask;
  }
  if (entity_kind(e) != VARIABLE_KIND) return 0;
  return (sym_bits(e, var_f::variable_attrs) & mask) == mask;
}

int32_t SemUtlIsAttrForExpAi(NodeId node, uint32_t mask, int32_t mode) {
  // The designated entity: follow substrings, subscripts and components to
  // the part that names it.
  while (node) {
    switch (ast_cell(node.index())) {
      case AST_SUBSTRING: node = NodeId::from_word(ast_cell(node.index() + AF_substring_ast_parent_string)); continue;
      case AST_SUBSCRIPTED_REF: node = NodeId::from_word(ast_cell(node.index() + AF_subscripted_ref_ast_name)); continue;
      case AST_DATA_REF: node = NodeId::from_word(ast_cell(node.index() + AF_data_ref_ast_part_ref)); continue;
      default: return SemUtlIsAttrForSym(EntityId(ast_cell(node.index() + 2)), mask, mode);
    }
  }
  return 0;
}


// ---- stand-in until operator typing and conversion checks land --------------
int32_t check_conversion(int32_t tk, int32_t, NodeId node, int32_t) {
  int from = static_cast<int>(ast_cell(node.index() + 1) & 0xff);
  int from_kind = static_cast<int>((ast_cell(node.index() + 1) >> 8) & 0xff);
  int to = type_of(tk);
  if (from == to || from == TYPE_TYPELESS) return 1;
  if ((from == TYPE_INTEGER && to == TYPE_LOGICAL) || (from == TYPE_LOGICAL && to == TYPE_INTEGER)) return 1;
  if (from == TYPE_BYTE) return kind_of(tk) == 1 && (to == TYPE_INTEGER || to == TYPE_LOGICAL || to == TYPE_CHARACTER);
  if (to == TYPE_BYTE) return from_kind == 1 && (from == TYPE_INTEGER || from == TYPE_LOGICAL || from == TYPE_CHARACTER);
  return 0;
}

// ---- stand-in until the CCF expression check lands -------------------------
int32_t ccf_check_expr(NodeId, int32_t) { return 1; }

// ---- stand-in until the statement-function body check lands ----------------
int32_t check_stmt_func_body(NodeId, int32_t, int32_t) { return 1; }
// The extended operand rules accept nothing, and no literal is folded.
int32_t check_unary_op_type(NodeId) { return 0; }
int32_t check_binary_op_types(NodeId) { return 0; }
int32_t check_xor_spelling(NodeId) { return 0; }
int32_t fold_most_negative_int4(NodeId) { return 0; }
void check_default_kind_fit(int32_t, NodeId) {}

// ---- stand-in until defined operators and assignment land ------------------
EntityId defined_operator_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
EntityId defined_assignment_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
int32_t is_equiv_type(EntityId a, EntityId b) { return a == b; }

int32_t ccf_assignment(NodeId) { return 1; }

int32_t is_restricted_intrinsic_ref(NodeId, int32_t) { return 1; }
void spc_langlvl_check(int32_t, NodeId, int32_t, SRC_POS, SRC_POS) {}
int32_t check_assumed_length_variable(EntityId v, NodeId node) {
  uint32_t a = sym_bits(v, var_f::variable_attrs);
  if (a & (IS_DUMMY | IS_CONSTANT)) return 1;
  sym_word(v, var_f::constant_length) = 1;
  clear_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
  if (node) {
    SRC_POS from = NO_POS, to = NO_POS;
    node_span(node, &from, &to);
    log_message(4491, from, to, entity_name_text(v));
  }
  return 0;
}

int32_t check_int_kind(NodeId) { return default_integer_kind; }
int32_t check_real_kind(NodeId) { return default_real_kind; }
int32_t check_char_kind(NodeId) { return 1; }

ValueId store_int_literal(NodeId literal) {
  const char* text = token_text(get_field(literal, FLD_literal_ast_token));
  uint64_t v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<uint64_t>(*p - '0');
  bool negative = ast_cell(literal.index()) == AST_NEG_INT_LITERAL;
  int64_t s = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  uint32_t w = static_cast<uint32_t>(ast_cell(literal.index() + 1));
  int kind = static_cast<int>((w >> 8) & 0xff);
  if (kind <= 4 && (s > INT32_MAX || s < INT32_MIN)) {
    kind = 8;
    ast_cell(literal.index() + 1) = static_cast<int32_t>((w & ~0xff00u) | 8u << 8);
  }
  ValueId at = get_value_table_space(kind);
  if (kind == 8) {
    set_value_word(at, 0, static_cast<int32_t>(static_cast<uint64_t>(s) >> 32));
    set_value_word(at, 4, static_cast<int32_t>(s));
  } else {
    int32_t x = static_cast<int32_t>(s);
    memcpy(value_bytes(at), &x, static_cast<size_t>(kind));
  }
  return at;
}

ValueId store_char_literal(NodeId literal) {
  const char* text = token_text(get_field(literal, FLD_literal_ast_token));
  size_t n = strlen(text);
  if (n < 2) return ValueId(1);
  char quote = text[0];
  std::string body;
  for (size_t i = 1; i + 1 < n; ++i) {
    body += text[i];
    if (text[i] == quote && i + 2 < n && text[i + 1] == quote) ++i;
  }
  ValueId at = get_value_table_space(static_cast<int32_t>(body.size()));
  if (!body.empty()) memcpy(value_bytes(at), body.data(), body.size());
  return at;
}

int32_t autodbl_promotes(int, int) { return 0; }
