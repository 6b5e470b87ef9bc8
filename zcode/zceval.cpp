// The expression translator's dispatcher and operator table, simple
// references, addresses, procedure calls and assignment.  The operators of
// the table whose translation is not built yet stop through hw_not_done.
#include "zcode/zceval.h"

#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "support/interr.h"
#include "hil/hildict.h"
#include "zcode/zcevalx.h"
#include "zcode/zcintr.h"
#include "zcode/zcrec.h"
#include "hil/scsize.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

namespace zcx {

const ZC_DICT_MAP& map_of(uint32_t d) {
  if (!zc_dict_map || d >= zc_dict_map_count) internal_error("dictionary entry outside the map", (int)d);
  return zc_dict_map[d];
}
uint8_t dict_class(uint32_t d) {
  HilVariable* v = hilVar(d);
  return v && v->h.DictKind == DICT_KIND_VARIABLE ? v->CLASS : 0xFF;
}
HilArrayDesc* array_desc(uint32_t d) {
  HilVariable* v = hilVar(d);
  if (!v || v->h.DictKind != DICT_KIND_VARIABLE || !v->Descriptor) return nullptr;
  HilDesc* x = hilDesc(v->Descriptor);
  return x && x->DESC_KIND == DESC_KIND_ARRAY ? reinterpret_cast<HilArrayDesc*>(x) : nullptr;
}

void ldc_int(int32_t v) { zc_emit_id(ZC_OP_LDC, zc_int_literal(v)); }

void immediate_addr(uint32_t lit, uint32_t dt) {
  if (dt == DT_FORTRAN_CHARACTER || dt == DT_AGGREGATE) {
    zc_emit_id(ZC_OP_LCA, lit);
    return;
  }
  ZC_OPERAND tmp = zc_new_temp(dt);
  zc_emit_id(ZC_OP_LDC, lit);
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LDA, tmp.id);
}


void check_same_types(uint32_t t) {
  if (type_of_text(opnd(t, 0)) != type_of_text(opnd(t, 1))) internal_error("operands have differing types", (int)t);
}

namespace {
// The symbols the temporaries of the argument being written added; it
// grows as needed.
std::vector<uint32_t> pending_alias_list;
}  // namespace

void pending_alias_add(uint32_t symbol) { pending_alias_list.push_back(symbol); }

uint32_t zc_inside_offset(uint32_t v) {
  // As the symbol table places them: a member, SHADOW, STACKED or ALIAS
  // entry lies inside its owner.
  uint32_t off = 0;
  for (size_t steps = 0; v && steps < 100000; ++steps) {
    HilVariable* x = hilVar(v);
    if (!x || x->h.DictKind != DICT_KIND_VARIABLE) break;
    bool inside = x->CLASS == CLASS_SHADOW || x->CLASS == CLASS_STACKED || x->CLASS == CLASS_ALIAS ||
                  (x->Flags & HV_IsComponent);
    if (!inside) break;
    off += x->Offset;
    v = x->Owner;
  }
  return off;
}

void zc_load_shadow_field(uint32_t v) {
  zc_emit_BUDR1(ZC_OP_IND, sym(v), hilVar(v)->Offset - zc_inside_offset(v));
}

uint32_t zc_field_offset(uint32_t v, uint32_t base) {
  bool element = base && (op_of(base) == OP_L_SUBSCRIPT || op_of(base) == OP_R_SUBSCRIPT);
  return element ? hilOffsetInElement(v, opnd(base, 0)) : hilVar(v)->Offset;
}

uint32_t ref_symbol(uint32_t t) {
  switch (op_of(t)) {
    case OP_L_VAL:
    case OP_L_SUBSCRIPT:
    case OP_L_INDIRECT: {
      uint32_t v = opnd(t, 0);
      return v && !is_lit(v) ? sym(v) : 0;
    }
    case OP_L_SUBSTRING: return ref_symbol(opnd(t, 0));
    default: return 0;
  }
}

void emit_arg_alias(uint32_t, uint32_t arg) {
  uint32_t s = ref_symbol(arg);
  if (s && s <= zc_symbol_count && zc_symbols[s]->alias_set) zc_emit_BUT1(ZC_OP_PALI, s, 3);
}

}  // namespace zcx

using namespace zcx;

namespace {

using Handler = void (*)(uint32_t t);
uint8_t op_map_of(uint32_t op);

void op_noop(uint32_t) {}
void op_immediate(uint32_t t) { zc_emit_id(ZC_OP_LDC, zc_int_literal((int32_t)opnd(t, 0))); }
void op_r_val(uint32_t t) {
  uint32_t v = opnd(t, 0);
  if (is_lit(v)) {
    zc_emit_id(ZC_OP_LDC, sym(v));
  } else if (by_address(v)) {
    dummy_arg_addr(v);
    zc_emit_id(ZC_OP_IND, sym(v));
  } else {
    zc_emit_id(ZC_OP_LOD, sym(v));
  }
}
void op_l_val(uint32_t t) {
  uint32_t v = opnd(t, 0);
  if (is_lit(v))
    immediate_addr(sym(v), hilDict(v)->DictType);
  else if (by_address(v))
    dummy_arg_addr(v);
  else if (map_of(v).if_no)
    lib_addr((int)map_of(v).if_no - 1);
  else
    zc_emit_id(ZC_OP_LDA, sym(v));
}
void op_l_indirect(uint32_t t) {
  uint32_t b = opnd(t, 1);
  hw_eval(HilTextId(b));
  uint32_t v = opnd(t, 0);
  uint32_t off = v ? zc_field_offset(v, b) : 0;
  if (off) {
    zc_emit_id(ZC_OP_LDC, zc_int_literal((int32_t)off));
    zc_emit_BU0(ZC_OP_ADDA);
  }
}
// The address of an element of an array of structures: a field of that
// element is read as it is stored (see hw_assign): at the field's
// offset from it.
bool element_address(uint32_t b) {
  return op_of(b) == OP_L_SUBSCRIPT && hilDict(opnd(b, 0))->DictType == DT_DERIVED_TYPE;
}
void op_r_indirect(uint32_t t) {
  uint32_t v = opnd(t, 0);
  // A field of a structure reached through a pointer (a SHADOW entry) is
  // read at its offset by the load itself.
  if (element_address(opnd(t, 1)) && dict_class(v) != CLASS_SHADOW) {
    op_l_indirect(t);
    zc_emit_id(ZC_OP_IND, sym(v));
    return;
  }
  hw_eval(HilTextId(opnd(t, 1)));
  if (dict_class(v) == CLASS_SHADOW && hilVar(v)->h.DictKind == DICT_KIND_VARIABLE)
    zc_load_shadow_field(v);
  else
    zc_emit_id(ZC_OP_IND, sym(v));
}
void op_r_temp(uint32_t t) {
  ZC_OPERAND tmp = zc_text_temp(HilTextId(t));
  hw_eval(HilTextId(opnd(t, 0)));
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LOD, tmp.id);
}
void op_l_temp(uint32_t t) {
  uint32_t x = opnd(t, 0);
  if (type_of_text(t) == DT_FORTRAN_CHARACTER && op_of(x) == OP_ASSIGN) {
    string_pieces(x, false);
    if (hw_alias_records_on()) {
      uint32_t s = ref_symbol(opnd(x, 0));
      if (s) pending_alias_add(s);
    }
    return;
  }
  // A substring, a character intrinsic's result or a compiler temporary
  // (one of run-time length is reached through its address) held in a
  // temporary is passed by its own address: the temporary's size is not
  // known here, and the compiler's temporary is a copy already.
  auto by_own_address = [](uint32_t v) {
    bool char_intr = op_of(v) == OP_INTRINSIC || (op_of(v) == OP_CALL && map_of(opnd(v, 0)).if_no);
    bool char_temp = (op_of(v) == OP_R_VAL || op_of(v) == OP_R_INDIRECT) && hilVar(opnd(v, 0)) &&
                     (hilVar(opnd(v, 0))->Flags & HV_IsCompilerTemp);
    return op_of(v) == OP_R_SUBSTRING || op_of(v) == OP_L_SUBSTRING || char_intr || char_temp;
  };
  if (type_of_text(t) == DT_FORTRAN_CHARACTER) {
    // A statement function's value: the assignments of its dummies come
    // first, then the value, which may be one of those.
    uint32_t v = x;
    while (op_of(v) == OP_COMMA) v = opnd(v, 1);
    if (v != x && by_own_address(v)) {
      while (op_of(x) == OP_COMMA) {
        hw_eval(HilTextId(opnd(x, 0)));
        zc_emit_BU0(ZC_OP_POP);
        x = opnd(x, 1);
      }
    }
  }
  if (type_of_text(t) == DT_FORTRAN_CHARACTER && by_own_address(x)) {
    string_pieces(x, false);
    return;
  }
  // A value of no characters has nothing to copy: its own address is passed.
  if (type_of_text(t) == DT_FORTRAN_CHARACTER && (op_of(x) == OP_R_VAL || op_of(x) == OP_L_VAL) &&
      hilDict(opnd(x, 0)) && hilDict(opnd(x, 0))->DictSize == 0) {
    zc_addr(HilTextId(x));
    return;
  }
  ZC_OPERAND tmp = zc_text_temp(HilTextId(t));
  hw_eval(HilTextId(x));
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LDA, tmp.id);
  if (hw_alias_records_on()) pending_alias_add(tmp.id);
}
void op_assign(uint32_t t) { hw_assign(HilTextId(t), 1); }
void op_paren(uint32_t t) { hw_eval(HilTextId(opnd(t, 0))); }
void op_concat(uint32_t) {}

void op_call(uint32_t t) {
  uint32_t fn = opnd(t, 0);
  if (map_of(fn).if_no) {
    op_intrinsic(t);
    return;
  }
  uint32_t count = opnd(t, 3);
  uint16_t n = 0;
  bool alias = hw_alias_records_on();
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t a = opnd(t, 4 + (int)k);
    // An absent argument is a hidden slot that the callee's entry drops
    // as well: it is neither written nor counted.
    if (!a) continue;
    size_t mark = pending_alias_list.size();
    // A character intrinsic leaves its result's address and length; the
    // argument is the address alone.
    HilText* ax = hilText(a);
    bool char_intr = ax->TxResultType == DT_FORTRAN_CHARACTER &&
                     (ax->OpCode == OP_INTRINSIC || (ax->OpCode == OP_CALL && map_of(hilTxOpnds(ax)[0]).if_no));
    if (char_intr)
      string_pieces(a, false);
    else
      hw_eval(HilTextId(a));
    if (alias) {
      for (size_t i = mark; i < pending_alias_list.size(); ++i) zc_emit_BUT1(ZC_OP_PALI, pending_alias_list[i], 3);
      emit_arg_alias(fn, a);
    }
    pending_alias_list.resize(mark);
    ++n;
  }
  // A procedure known only by its calls (an EXTERNAL dummy, a reference
  // without a type) returns what its call's type says.
  uint32_t rt = type_of_text(t), ps = sym(fn);
  if (rt != DT_NULL && ps && ps <= zc_symbol_count) {
    ZC_SYMBOL* s = zc_symbols[ps];
    if (s->dt == ZC_DT_FUNC && (!s->type || zc_types[s->type]->dt == ZC_DT_VOID)) s->type = zc_scalar_type(rt);
  }
  if (dict_class(fn) == CLASS_DUMMY_ARG) {
    zc_emit_id(ZC_OP_LOD, map_of(fn).arg_no);
    zc_emit_BUCUPD(ZC_OP_CFP, sym(fn), n, 0);
  } else {
    zc_emit_call(sym(fn), n);
  }
  // A function defined in the file with one numeric type and referenced
  // elsewhere in it with another (COMPLEX FUNCTION F, and F implicitly
  // REAL in a later unit): the value is converted to the type the
  // reference expects, so that what follows gets the type it was built
  // for.
  if (rt != DT_NULL && rt < ZC_HIL_TYPE_COUNT && ps && ps <= zc_symbol_count) {
    ZC_SYMBOL* s = zc_symbols[ps];
    const ZC_TYPE* have = s->dt == ZC_DT_FUNC && s->type ? zc_types[s->type] : nullptr;
    const ZcHilType& want = kZcHilTypes[rt];
    auto numeric = [](uint32_t dt) {
      return dt == ZC_DT_INTEGER || dt == ZC_DT_UNSIGNED || dt == ZC_DT_FLOAT || dt == ZC_DT_COMPLEX;
    };
    if (have && numeric(have->dt) && numeric(want.dt) && (have->dt != want.dt || have->size != want.size))
      emit_conv(rt);
  }
  // A call used as a subroutine of a procedure whose symbol returns a
  // value (another call gave it its type: "free" called for its result's
  // address and as a statement): the value the call leaves is dropped.
  if (rt == DT_NULL && ps && ps <= zc_symbol_count) {
    ZC_SYMBOL* s = zc_symbols[ps];
    if (s->dt == ZC_DT_FUNC && s->type && zc_types[s->type]->dt != ZC_DT_VOID) zc_emit_BU0(ZC_OP_POP);
  }
}

uint8_t mapped(uint32_t t) { return op_map_of(hilText(t)->OpCode); }


void widen(uint32_t dt) {
  if (signed_like(dt)) {
    if (dt != DT_LONG_INTEGER) emit_conv(DT_LONG_INTEGER);
  } else if (dt != DT_UNSIGNED_LONG_INTEGER) {
    emit_conv(DT_UNSIGNED_LONG_INTEGER);
  }
}

// An operand's value.  LOC(X) is the reference to X typed INTEGER, which
// leaves X's address: as an operand of arithmetic, a comparison or a
// conversion it becomes that INTEGER first (Q = LOC(C) + 1, Q REAL).
void eval_value(uint32_t a) {
  hw_eval(HilTextId(a));
  uint32_t op = op_of(a);
  bool address = op == OP_L_VAL || op == OP_L_SUBSCRIPT || op == OP_L_SUBSTRING || op == OP_L_INDIRECT;
  if (address && type_of_text(a) == DT_LONG_INTEGER) emit_conv(DT_LONG_INTEGER);
}

void op_unary(uint32_t t) {
  eval_value(opnd(t, 0));
  zc_emit_BU0(mapped(t));
}
void op_dyadic(uint32_t t) {
  check_same_types(t);
  eval_value(opnd(t, 0));
  eval_value(opnd(t, 1));
  zc_emit_BU0(mapped(t));
}
// A reference whose evaluation leaves the address of its storage.
bool address_ref(uint32_t a) {
  uint32_t op = op_of(a);
  return op == OP_L_VAL || op == OP_L_SUBSCRIPT || op == OP_L_SUBSTRING || op == OP_L_INDIRECT;
}
void add_sub(uint32_t t, bool add) {
  uint32_t a = opnd(t, 0), b = opnd(t, 1);
  uint32_t ta = type_of_text(a), tb = type_of_text(b);
  if (arithmetic(type_of_text(t)) && ta == tb) {
    eval_value(a);
    eval_value(b);
    zc_emit_BU0(add ? ZC_OP_ADD : ZC_OP_SUB);
  } else if (ta == DT_POINTER && tb == DT_POINTER) {
    if (!add) {
      hw_eval(HilTextId(a));
      hw_eval(HilTextId(b));
      zc_emit_BU0(ZC_OP_SUB);
    } else if (hilText(a)->OpCode == OP_IMMEDIATE) {
      hw_eval(HilTextId(b));
      zc_emit_BU1(ZC_OP_INC, opnd(a, 0));
    } else if (hilText(b)->OpCode == OP_IMMEDIATE) {
      hw_eval(HilTextId(a));
      zc_emit_BU1(ZC_OP_INC, opnd(b, 0));
    } else {
      internal_error("cannot add two pointers", (int)t);
    }
  } else if ((int_like(ta) && tb == DT_POINTER) || (ta == DT_POINTER && int_like(tb)) ||
             (type_of_text(t) == DT_POINTER && ((address_ref(a) && int_like(tb)) || (int_like(ta) && address_ref(b))))) {
    // An address and a byte offset; a reference on the left side (the
    // string a substring pointer is cut from, p => u(3:7)) leaves its
    // address too.
    bool a_addr = ta == DT_POINTER || (tb != DT_POINTER && address_ref(a) && int_like(tb));
    uint32_t p = a_addr ? a : b, i = a_addr ? b : a;
    hw_eval(HilTextId(p));
    hw_eval(HilTextId(i));
    widen(type_of_text(i));
    zc_emit_BU0(add ? ZC_OP_ADDA : ZC_OP_SUBA);
  } else {
    internal_error(add ? "unsupported kind of addition" : "unsupported kind of subtraction", (int)t);
  }
}
void op_add(uint32_t t) { add_sub(t, true); }
void op_sub(uint32_t t) { add_sub(t, false); }

struct ExpRow {
  uint32_t base;
  const char* int_routine;
  const char* other_routine;
  uint32_t result;
};
const ExpRow kExpRows[] = {
#define ZC_EXP(base, i, o, r) {base, i, o, r},
#include "zcode/zcexptab.def"
#undef ZC_EXP
};

// The value of an integer constant exponent: an immediate or an integer
// literal of the dictionary.
bool const_exponent(uint32_t b, int64_t* v) {
  uint32_t op = op_of(b);
  if (op == OP_IMMEDIATE) {
    *v = (int32_t)opnd(b, 0);
    return true;
  }
  if (op != OP_R_VAL) return false;
  HilDict* e = hilDict(opnd(b, 0));
  if (!e || e->DictKind != DICT_KIND_LITERAL) return false;
  const uint8_t* p = hilLitValue(reinterpret_cast<HilLiteral*>(e));
  auto read = [&](int n) {
    uint64_t x = 0;
    for (int i = 0; i < n; ++i) x |= (uint64_t)p[i] << (8 * i);
    if (n < 8 && (x >> (8 * n - 1)) & 1) x |= ~0ull << (8 * n);
    return (int64_t)x;
  };
  switch (e->DictType) {
    case DT_BYTE_INTEGER: *v = read(1); return true;
    case DT_SHORT_INTEGER: *v = read(2); return true;
    case DT_LONG_INTEGER: *v = read(4); return true;
    case DT_EXTENDED_INTEGER: *v = read(8); return true;
    default: return false;
  }
}

// Exponents up to this one are multiplied out in line.
constexpr int64_t kInlinePower = 16;

// base**n for a constant 1 <= n <= kInlinePower, by the products the
// run-time routine forms and in its order (the result collects the powers
// x, x**2, x**4, ... of the set bits of n, lowest first), so that the value
// is the routine's to the bit.  The stack holds [x] or [r, x]: r the
// product so far, x the current power.
void inline_power(uint32_t a, uint32_t base, int64_t n) {
  eval_value(a);
  if (int_like(base) && base != DT_LONG_INTEGER) emit_conv(DT_LONG_INTEGER);
  bool have_r = false;
  while (n) {
    if (n & 1) {
      if (n == 1) {
        if (have_r) zc_emit_BU0(ZC_OP_MPY);  // r * x
        return;
      }
      if (!have_r) {
        zc_emit_BU0(ZC_OP_DUP);  // r = x
        have_r = true;
      } else {
        // [r, x] -> [x, r, x] -> [x, r*x] -> [r*x, x]
        zc_emit_BU0(ZC_OP_SWP);
        zc_emit_BU2(ZC_OP_OVER, 1, 1);
        zc_emit_BU0(ZC_OP_MPY);
        zc_emit_BU0(ZC_OP_SWP);
      }
    }
    n >>= 1;
    if (n) {
      zc_emit_BU0(ZC_OP_DUP);  // x = x * x
      zc_emit_BU0(ZC_OP_MPY);
    }
  }
}

void op_exp(uint32_t t) {
  uint32_t a = opnd(t, 0), b = opnd(t, 1);
  uint32_t base = type_of_text(a);
  int64_t n = 0;
  // Integer, REAL*4 and REAL*8 bases: a small constant exponent is a few
  // multiplications instead of a call.
  if ((int_like(base) || base == DT_SHORT_FLOAT || base == DT_LONG_FLOAT) && int_like(type_of_text(b)) &&
      const_exponent(b, &n) && n >= 1 && n <= kInlinePower) {
    inline_power(a, base, n);
    uint32_t rt = type_of_text(t);
    if (int_like(rt) && rt != DT_LONG_INTEGER) emit_conv(rt);
    return;
  }
  if (int_like(base)) {
    arg_addr_as(HilTextId(a), DT_LONG_INTEGER);
    base = DT_LONG_INTEGER;
  } else {
    arg_addr(HilTextId(a));
  }
  bool int_exp = int_like(type_of_text(b));
  if (int_exp)
    arg_addr_as(HilTextId(b), DT_LONG_INTEGER);
  else
    arg_addr(HilTextId(b));
  const ExpRow* row = nullptr;
  for (const ExpRow& r : kExpRows)
    if (r.base == base) row = &r;
  if (!row) internal_error("Unknown type for exponentiation", (int)base);
  uint32_t proc = lib_entry(LIB_ROUTINE, int_exp ? row->int_routine : row->other_routine, row->result, 0);
  zc_emit_BUCUPD(ZC_OP_CUP, proc, 2, 0);
  uint32_t rt = type_of_text(t);
  if (int_like(rt) && rt != DT_LONG_INTEGER) emit_conv(rt);
}

void op_logical(uint32_t t) { op_dyadic(t); }
void op_inv(uint32_t t) {
  if (!int_like(type_of_text(t))) internal_error("OP_INV requires integer or logical operand", (int)t);
  hw_eval(HilTextId(opnd(t, 0)));
  zc_emit_BU0(ZC_OP_COM);
}
void op_not(uint32_t t) {
  hw_eval(HilTextId(opnd(t, 0)));
  zc_emit_BU0(ZC_OP_NOT);
}
void op_compare(uint32_t t) {
  check_same_types(t);
  if (type_of_text(opnd(t, 0)) == DT_FORTRAN_CHARACTER) {
    // b's pieces go first: the routine compares its second string with
    // its first.
    // A concatenation on either side is compared piece by piece, with
    // the count of words and of b's pieces first.
    uint32_t a = opnd(t, 0), b = opnd(t, 1);
    int na = concat_count(a), nb = concat_count(b);
    if (na > 1 || nb > 1) {
      ldc_int(2 * (na + nb) + 2);
      ldc_int(nb);
      int words = string_pieces(b, true);
      words += string_pieces(a, true);
      call_concat_compare(words + 2);
    } else {
      int words = string_pieces(b, true);
      words += string_pieces(a, true);
      call_bif(15, (uint16_t)words);
    }
    zc_load_store(ZC_OP_LOD, zc_zero_literal(DT_LONG_INTEGER));
  } else {
    eval_value(opnd(t, 0));
    eval_value(opnd(t, 1));
  }
  zc_emit_BUCOND(mapped(t));
}

void load_zero(uint32_t x) { zc_load_store(ZC_OP_LOD, zc_zero_literal(type_of_text(x))); }

// a .AND. b and a .OR. b evaluated in order, b only when a does not
// decide: T holds the result.  The jump on the first result goes straight
// to the end, so no jump is taken on an empty stack.
void short_circuit(uint32_t t, int jump) {
  uint32_t a = opnd(t, 0), b = opnd(t, 1);
  LABEL_PAIR l2 = hw_stmt_label(HilStmtId());
  ZC_OPERAND tmp = zc_new_temp(DT_LONG_INTEGER);
  hw_eval(HilTextId(a));
  load_zero(a);
  zc_emit_BUCOND(ZC_OP_NEQ);
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LOD, tmp.id);
  zc_emit_jump(jump, l2);
  hw_eval(HilTextId(b));
  load_zero(b);
  zc_emit_BUCOND(ZC_OP_NEQ);
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_label(l2);
  zc_emit_id(ZC_OP_LOD, tmp.id);
}
void op_cand(uint32_t t) { short_circuit(t, ZC_OP_FJP); }
void op_cor(uint32_t t) { short_circuit(t, ZC_OP_TJP); }
void op_cexpr(uint32_t t) {
  LABEL_PAIR lf = hw_stmt_label(HilStmtId()), le = hw_stmt_label(HilStmtId());
  uint32_t c = opnd(t, 0);
  hw_eval(HilTextId(c));
  load_zero(c);
  zc_emit_BUCOND(ZC_OP_EQU);
  zc_emit_jump(ZC_OP_TJP, lf);
  hw_eval(HilTextId(opnd(t, 1)));
  zc_emit_jump(ZC_OP_UJP, le);
  zc_emit_label(lf);
  hw_eval(HilTextId(opnd(t, 2)));
  zc_emit_label(le);
}
void op_conv(uint32_t t) {
  uint32_t to = type_of_text(t), a = opnd(t, 0), from = type_of_text(a);
  if (to == DT_FORTRAN_BYTE && from == DT_FORTRAN_CHARACTER) {
    ZC_OPERAND tmp = zc_new_temp(DT_BYTE_INTEGER);
    zc_emit_id(ZC_OP_LDA, tmp.id);
    string_pieces(a, false);
    ldc_int(1);
    call_bif(38, 3);
    zc_emit_BU0(ZC_OP_POP);
    zc_emit_id(ZC_OP_LOD, tmp.id);
    return;
  }
  eval_value(a);
  if (!(to == DT_FORTRAN_CHARACTER && from == DT_FORTRAN_BYTE)) emit_conv(to);
}
void op_comma(uint32_t t) {
  // The first operand is evaluated for its effect: its value is dropped.
  // A call of no value (a function whose structure result Code
  // Augmentation passes as its first argument, as in a constructor's
  // component value F(2)) leaves nothing to drop.
  uint32_t first = opnd(t, 0);
  if (type_of_text(first) == DT_NULL && op_of(first) != OP_CALL)
    internal_error("assertion failed: E_TYPE(E(E_1(expr))) != HDT_NULL (expr)", (int)t);
  hw_eval(HilTextId(first));
  if (type_of_text(first) != DT_NULL) zc_emit_BU0(ZC_OP_POP);
  if (type_of_text(opnd(t, 1)) == DT_NULL) internal_error("assertion failed: E_TYPE(E(E_2(expr))) != HDT_NULL (expr)", (int)t);
  hw_eval(HilTextId(opnd(t, 1)));
}
void op_allocate(uint32_t t) { internal_error("allocate operator should not be called", (int)t); }
void op_section(uint32_t t) { internal_error("op_section:SECTION operation not expanded", (int)t); }
#define ZC_REFUSED(name) \
  void name(uint32_t t) { hw_not_done(#name, (int)t); }
ZC_REFUSED(op_constructor)
ZC_REFUSED(op_deallocate)
ZC_REFUSED(op_implied_do)
ZC_REFUSED(op_nullify)
ZC_REFUSED(op_pali)
ZC_REFUSED(op_ptr_assign)
ZC_REFUSED(op_struct_assign)
#undef ZC_REFUSED

void op_l_subscript(uint32_t t) { subscript_addr(t); }
void shadow_aware(int opcode, uint32_t v) {
  if (dict_class(v) == CLASS_SHADOW)
    zc_emit_BUDR1(opcode, map_of(v).elem_no ? map_of(v).elem_no : sym(v), 0u - zc_inside_offset(v));
  else
    zc_emit_id(opcode, map_of(v).elem_no ? map_of(v).elem_no : sym(v));
}
void op_r_subscript(uint32_t t) {
  subscript_addr(t);
  shadow_aware(ZC_OP_IND, opnd(t, 0));
}
void op_l_substring(uint32_t t) { string_pieces(t, false); }
void op_r_substring(uint32_t t) { string_pieces(t, false); }
// MAX and MIN of two operands: the support procedure of their type, as the
// intrinsic calls use it.
void op_max_min(uint32_t t) {
  check_same_types(t);
  bool is_max = op_of(t) == OP_MAX;
  uint32_t a = opnd(t, 0), dt = type_of_text(a);
  bool narrow = dt == DT_SHORT_INTEGER || dt == DT_BYTE_INTEGER;
  uint32_t pt = narrow ? (uint32_t)DT_LONG_INTEGER : dt;
  uint32_t proc = max_min_proc(is_max, pt);
  if (!proc) hw_not_done(is_max ? "invalid arguments to intrinsic MAX" : "invalid arguments to intrinsic MIN", (int)t);
  hw_eval(HilTextId(a));
  if (narrow) emit_conv(DT_LONG_INTEGER);
  hw_eval(HilTextId(opnd(t, 1)));
  if (narrow) emit_conv(DT_LONG_INTEGER);
  zc_emit_call(proc, 2);
  if (type_of_text(t) != pt) emit_conv(type_of_text(t));
}
void op_save_stack_status(uint32_t t) { stack_save(opnd(t, 0)); }
void op_restore_stack_status(uint32_t t) { stack_restore(opnd(t, 0)); }
void op_get_stack_storage(uint32_t t) {
  hw_eval(HilTextId(opnd(t, 1)));
  stack_alloc(sym(opnd(t, 0)));
}
void op_label(uint32_t t) {
  uint32_t s = opnd(t, 0);
  HilStmt* h = s ? hilStmt(s) : nullptr;
  if (h && h->STMT_KIND == STMT_KIND_LABEL) {
    int32_t k = reinterpret_cast<HilLabelStmt*>(h)->AssignIndex;
    if (!k) internal_error("Label AssignIndex required.", (int)t);
    ldc_int(k);
  } else if (h && h->STMT_KIND == STMT_KIND_DECLARE) {
    auto* d = reinterpret_cast<HilDeclareStmt*>(h);
    uint32_t lit = hilTail(d)[d->NbrOfNames];
    if (!lit || hilDict(lit)->DictKind != DICT_KIND_LITERAL) internal_error("Format literal required.", (int)t);
    immediate_addr(sym(lit), hilDict(lit)->DictType);
  } else {
    internal_error("unsupported kind of statement label", (int)t);
  }
}

const Handler hw_op_table[ZC_OP_TABLE_SIZE] = {
#define ZC_OPTAB(hil, handler, zc) handler,
#include "zcode/zcoptab.def"
#undef ZC_OPTAB
};
const uint8_t op_map[ZC_OP_TABLE_SIZE] = {
#define ZC_OPTAB(hil, handler, zc) ZC_OP_##zc,
#include "zcode/zcoptab.def"
#undef ZC_OPTAB
};
constexpr uint32_t kOrder[] = {
#define ZC_OPTAB(hil, handler, zc) (uint32_t)hil,
#include "zcode/zcoptab.def"
#undef ZC_OPTAB
};
constexpr bool in_order() {
  for (uint32_t i = 0; i < ZC_OP_TABLE_SIZE; ++i)
    if (kOrder[i] != i) return false;
  return true;
}
static_assert(sizeof kOrder / sizeof kOrder[0] == ZC_OP_TABLE_SIZE && in_order() && (int)OP_LAST == (int)ZC_OP_TABLE_SIZE);

uint8_t op_map_of(uint32_t op) { return op < ZC_OP_TABLE_SIZE ? op_map[op] : (uint8_t)ZC_OP_UNK; }

}  // namespace

int zc_op_map(uint32_t op) { return op_map_of(op); }

void emit_conv(uint32_t dt) {
  if (dt >= ZC_HIL_TYPE_COUNT) internal_error("unknown HIL data type", (int)dt);
  zc_emit_BUT1(ZC_OP_CONV, kZcHilTypes[dt].size, kZcHilTypes[dt].dt);
}

void arg_addr(HilTextId t) {
  HilText* x = hilText(t.raw());
  switch (x->OpCode) {
    case OP_L_VAL: case OP_L_SUBSCRIPT: case OP_L_SUBSTRING: case OP_R_VAL: case OP_R_SUBSCRIPT:
    case OP_R_SUBSTRING: case OP_IMMEDIATE: case OP_L_INDIRECT: zc_addr(t); break;
    case OP_L_TEMP: hw_eval(t); break;
    default: {
      // A character intrinsic leaves its result's address and length: the
      // address is the argument.
      bool intr = x->OpCode == OP_INTRINSIC || (x->OpCode == OP_CALL && map_of(hilTxOpnds(x)[0]).if_no);
      if (intr && x->TxResultType == DT_FORTRAN_CHARACTER) {
        string_pieces(t.raw(), false);
        break;
      }
      ZC_OPERAND tmp = zc_text_temp(t);
      hw_eval(t);
      zc_emit_id(ZC_OP_STR, tmp.id);
      zc_emit_id(ZC_OP_LDA, tmp.id);
    }
  }
}

void arg_addr_as(HilTextId t, uint32_t dt) {
  if (hilText(t.raw())->TxResultType == dt) {
    arg_addr(t);
    return;
  }
  ZC_OPERAND tmp = zc_new_temp(dt);
  hw_eval(t);
  emit_conv(dt);
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LDA, tmp.id);
}

void hw_eval(HilTextId t) {
  if (!t) internal_error("attempt to evaluate expression with index zero", 0);
  uint32_t op = hilText(t.raw())->OpCode;
  // An opcode outside the table is a fault of the HIL, named here.
  if (op >= ZC_OP_TABLE_SIZE) internal_error("HIL opcode outside hw_op_table", (int)op);
  hw_op_table[op](t.raw());
}

void dummy_arg_addr(uint32_t d) {
  const ZC_DICT_MAP& m = map_of(d);
  zc_emit_id(ZC_OP_LOD, m.arg_no);
  if (m.arg_offset) {
    zc_emit_id(ZC_OP_LDC, zc_int_literal((int32_t)m.arg_offset));
    zc_emit_BU0(ZC_OP_ADDA);
  }
}

void zc_addr(HilTextId tt) {
  uint32_t t = tt.raw();
  HilText* x = hilText(t);
  switch (x->OpCode) {
    case OP_L_VAL:
    case OP_L_SUBSCRIPT:
    case OP_L_SUBSTRING: hw_eval(tt); break;
    case OP_R_VAL:
      if (hilDict(opnd(t, 0))->DictType == DT_POINTER) {
        hw_eval(tt);
      } else {
        x->OpCode = OP_L_VAL;
        hw_eval(tt);
        hilText(t)->OpCode = OP_R_VAL;
      }
      break;
    case OP_R_SUBSCRIPT:
    case OP_R_SUBSTRING: {
      uint16_t old = x->OpCode;
      x->OpCode = old == OP_R_SUBSCRIPT ? OP_L_SUBSCRIPT : OP_L_SUBSTRING;
      hw_eval(tt);
      hilText(t)->OpCode = old;
      break;
    }
    case OP_IMMEDIATE: immediate_addr(zc_int_literal((int32_t)opnd(t, 0)), DT_LONG_INTEGER); break;
    case OP_L_INDIRECT: hw_eval(HilTextId(opnd(t, 1))); break;
    default: internal_error("zc_addr cannot evaluate argument.", (int)t);
  }
}

void hw_assign(HilTextId tt, int want_value) {
  uint32_t t = tt.raw();
  uint32_t l = opnd(t, 0), r = opnd(t, 1);
  HilText* lt = hilText(l);
  HilText* rt = hilText(r);
  if (hilText(t)->TxResultType == DT_FORTRAN_CHARACTER ||
      (lt->TxResultType == DT_FORTRAN_BYTE && rt->TxResultType == DT_FORTRAN_CHARACTER)) {
    int n = concat_count(l) + concat_count(r);
    ldc_int(2 * n + 1);
    int words;
    if (hilText(t)->TxResultRank != 0) {
      declared_length_flag = true;
      words = string_pieces(r, true);
      declared_length_flag = true;
      words += string_pieces(l, true);
    } else {
      words = string_pieces(l, true);
      words += string_pieces(r, true);
    }
    declared_length_flag = false;
    call_concat(words);
    if (want_value) ldc_int(0);
    return;
  }
  if (rt->TxResultType != lt->TxResultType && rt->TxResultType != DT_POINTER && rt->OpCode != OP_L_VAL &&
      rt->OpCode != OP_L_TEMP && rt->OpCode != OP_IMMEDIATE && rt->OpCode != OP_L_SUBSTRING &&
      rt->OpCode != OP_L_SUBSCRIPT) {
    // A block copy: "_dconcat"(from, size, to, size).  A size known only at
    // run time is its size text, evaluated for both size operands.
    HilTextId size_text;
    int32_t size = ScGetExprDataSize(HilTextId(l), lt->TxResultType, &size_text);
    auto put_size = [&] {
      if (size > 0) ldc_int(size);
      else if (size_text) hw_eval(size_text);
      else hw_not_done("block copy without a size, expr ", (int)t);
    };
    string_pieces(r, false);
    put_size();
    string_pieces(l, false);
    put_size();
    call_bif(19, 4);
    // The copy leaves nothing; a value asked for is literal 0.
    if (want_value) ldc_int(0);
    return;
  }
  switch (lt->OpCode) {
    case OP_L_VAL: {
      uint32_t v = opnd(l, 0);
      if (dict_class(v) == CLASS_DUMMY_ARG && is_value_arg(v)) internal_error("cannot assign to value arg", (int)t);
      if (by_address(v)) {
        hw_eval(HilTextId(r));
        if (want_value) zc_emit_BU0(ZC_OP_DUP);
        dummy_arg_addr(v);
        zc_emit_BU0(ZC_OP_SWP);
        zc_emit_id(ZC_OP_STO, sym(v));
      } else {
        hw_eval(HilTextId(r));
        if (want_value) zc_emit_BU0(ZC_OP_DUP);
        zc_emit_id(ZC_OP_STR, sym(v));
      }
      break;
    }
    case OP_L_SUBSCRIPT: {
      hw_eval(HilTextId(r));
      subscript_addr(l);
      zc_emit_BU0(ZC_OP_SWP);
      shadow_aware(ZC_OP_STO, opnd(l, 0));
      if (want_value) ldc_int(0);
      break;
    }
    case OP_L_SUBSTRING: internal_error("substring assignment case of op_assign wrongly reached", (int)t);
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: {
      uint32_t v = opnd(l, 0);
      hw_eval(HilTextId(r));
      if (want_value) zc_emit_BU0(ZC_OP_DUP);
      hw_eval(HilTextId(l));
      zc_emit_BU0(ZC_OP_SWP);
      if (lt->OpCode == OP_L_INDIRECT && dict_class(v) == CLASS_SHADOW)
        zc_emit_BUDR1(ZC_OP_STO, sym(v), 0u - zc_inside_offset(v));
      else
        zc_emit_id(ZC_OP_STO, sym(v));
      break;
    }
    default: hw_not_done("this kind of store, expr ", (int)t);
  }
}
