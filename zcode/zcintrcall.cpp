// Intrinsic calls by the method table: library calls (chosen by name or
// by argument type), inline expansions, type conversions and refusals; the
// MAX and MIN support procedures and the complex-part symbols.
#include <cstdio>
#include <cstring>
#include <string>

#include "support/interr.h"
#include "zcode/zceval.h"
#include "zcode/zcevalx.h"
#include "zcode/zcintr.h"
#include "zcode/zcrec.h"
#include "zcode/zcunit.h"

namespace zcx {

namespace {

// An optional argument left out of the call reaches here as the immediate
// 0 that stands in for it; the run-time routines look for a null address,
// so it is taken as absent.  A hidden length of 0 sits at a position that
// is not an optional dummy and stays a value.
bool omitted_optional(uint32_t t, uint32_t k, uint32_t a) {
  // Just a literal 0 can stand for a missing argument; whether it does depends on the declared
  // dummy at that position.
  if (op_of(a) != OP_IMMEDIATE || opnd(a, 0) != 0) return false;
  HilVariable* v = hilVar(opnd(t, 0));
  HilDesc* d = v && v->h.DictKind == DICT_KIND_VARIABLE && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
  if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) return false;
  HilProcDesc* pd = reinterpret_cast<HilProcDesc*>(d);
  // k counts from 0. Positions past the declared dummies, where hidden lengths are passed, fail
  // the range test before the argument list is read.
  return k < pd->NumArgs && (hilArgList(pd)[k].Flags & HA_OPTIONAL);
}

// A call unpacked from its text item: operand 0 is the function, operand 3 the argument count n,
// and the arguments start at operand 4. arg(k) gives 0 both past the end and for an omitted
// optional, so with n = 2, arg(1) reads operand 5 and arg(2) is 0. a holds the first three
// arguments in that form, tA is the first one's type or 0, and tR is the result type.
struct Call {
  uint32_t t, n, a[3], tA, tR;
  const IF_TAB_ENTRY* row;
  uint32_t arg(uint32_t k) const {
    uint32_t a = k < n ? opnd(t, 4 + (int)k) : 0;
    return a && omitted_optional(t, k, a) ? 0 : a;
  }
};

// The value of an argument that an earlier pass may have made an address
// form (a temporary's or a variable's address): an expansion works on
// values.
void eval_value(uint32_t a) {
  HilText* x = hilText(a);
  uint32_t op = x->OpCode;
  // Characters and pointers are evaluated in the form they have, without the change to a value
  // opcode made below.
  if (x->TxResultType == DT_FORTRAN_CHARACTER || x->TxResultType == DT_POINTER) {
    hw_eval(HilTextId(a));
    return;
  }
  // The temporary's operand is the expression whose value it would hold, so that is evaluated
  // directly.
  if (op == OP_L_TEMP) {
    hw_eval(HilTextId(opnd(a, 0)));
    return;
  }
  uint32_t value_op = op == OP_L_VAL ? (uint32_t)OP_R_VAL : op == OP_L_SUBSCRIPT ? (uint32_t)OP_R_SUBSCRIPT
                      : op == OP_L_INDIRECT ? (uint32_t)OP_R_INDIRECT : 0u;
  if (!value_op) {
    hw_eval(HilTextId(a));
    return;
  }
  // The opcode is changed in the HIL item itself while hw_eval runs, then put back. Without the
  // restore, a later use of the same item for its address would find the value form.
  x->OpCode = (uint16_t)value_op;
  hw_eval(HilTextId(a));
  hilText(a)->OpCode = (uint16_t)op;
}

// An absent argument still takes up one word, a 0, so the stack agrees with the argument count
// given to the call.
void push_value(uint32_t a) {
  if (a) eval_value(a);
  else ldc_int(0);
}
// Unlike push_value, this leaves address forms as they are: an OP_L_ item pushes its address.
void push_plain(uint32_t a) {
  if (a) hw_eval(HilTextId(a));
  else ldc_int(0);
}
void push_addr(uint32_t a) {
  if (a) arg_addr(HilTextId(a));
  else ldc_int(0);
}
// The arguments by value, unless the argument step has pushed them.
void args_by_value(const Call& c) {
  // With method 2, op_intrinsic has already pushed the arguments; pushing them again would leave
  // surplus words under the result.
  if (c.row->arg_method == 2) return;
  for (uint32_t k = 0; k < c.n; ++k) push_value(c.arg(k));
}
void args_by_addr(const Call& c) {
  if (c.row->arg_method == 3) return;
  for (uint32_t k = 0; k < c.n; ++k) push_addr(c.arg(k));
}

// Maps a complex type to the type of its parts by distance from the short one, which relies on the
// float and complex types being numbered in the same order.
uint32_t real_of(uint32_t complex_type) {
  if (complex_type >= DT_SHORT_COMPLEX && complex_type <= DT_EXTENDED_COMPLEX)
    return complex_type - DT_SHORT_COMPLEX + DT_SHORT_FLOAT;
  internal_error("unexpected real type", (int)complex_type);
}

// Emits the call alone, so the arguments must be on the stack already. A built-in id takes
// precedence; otherwise the name depends on how the arguments were passed: alt_name for values,
// lib_name for addresses. The conversion at the end covers a call whose result type differs from
// the routine's.
void library_call(const Call& c, const IF_TAB_ENTRY& row) {
  if (row.bif_id) {
    call_bif(row.bif_id, (uint16_t)c.n);
  } else if (row.arg_method == 2) {
    zc_emit_call(lib_entry(LIB_ROUTINE, row.alt_name, (uint32_t)row.result_type, 0), (uint16_t)c.n);
  } else if (row.arg_method == 3) {
    zc_emit_call(lib_entry(LIB_ROUTINE, row.lib_name, (uint32_t)row.result_type, 0), (uint16_t)c.n);
  } else {
    internal_error("arg evaluation method for intrinsic not specified", (int)c.t);
  }
  if (c.tR != (uint32_t)row.result_type) emit_conv(c.tR);
}

// --- variants by argument type -------------------------------------------

enum TypeList { K7, R3, RC6, KR10, I4, S3 };
// How the argument types pick a row within a variant's block. A1 looks at the first argument; A12
// and A123 at the first one present among two or three; KIND ignores types; GROUP has three rows
// for each real type; XI has four integer rows for each real type.
enum Select { A1, A12, A123, KIND, GROUP, XI };
// first is the if_tab position where the block of rows for this intrinsic begins, and types gives
// the order of the rows in it.
struct Variant {
  uint32_t code;
  int first;
  TypeList types;
  Select select;
  const char* name;
};
const Variant kVariants[] = {
#define ZC_VARIANT(name, first, types, select) {IF_F_##name, first, types, select, #name},
#include "zcode/zcvariant.def"
#undef ZC_VARIANT
};
// The default integer kind's place among the h, i, j rows.
constexpr int kDefaultIntKind = 1;

// Gives the place of type t in the list, which becomes the row offset, or -1. Type 9 is at 4 in K7
// but at 0 in RC6. An absent argument has type 0, which is in none of the lists, so it gives -1.
int type_index(TypeList l, uint32_t t) {
  static const uint32_t k7[] = {1, 2, 3, 4, 9, 10, 11}, r3[] = {9, 10, 11}, rc6[] = {9, 10, 11, 12, 13, 14},
                        kr10[] = {1, 2, 3, 4, 9, 10, 11, 12, 13, 14}, i4[] = {1, 2, 3, 4}, s3[] = {2, 3, 4};
  const uint32_t* v = nullptr;
  int n = 0;
  switch (l) {
    case K7: v = k7, n = 7; break;
    case R3: v = r3, n = 3; break;
    case RC6: v = rc6, n = 6; break;
    case KR10: v = kr10, n = 10; break;
    case I4: v = i4, n = 4; break;
    case S3: v = s3, n = 3; break;
  }
  for (int i = 0; i < n; ++i)
    if (v[i] == t) return i;
  return -1;
}

[[noreturn]] void invalid(const Variant& v, uint32_t t) {
  std::string m = std::string("invalid arguments to intrinsic ") + v.name;
  hw_not_done(m.c_str(), (int)t);
}

uint32_t type_or_0(uint32_t a) { return a ? type_of_text(a) : 0; }

// Finds the row that fits the argument types and calls its routine. row stays -1 when the types
// fit no row, and the call is then refused.
void variant_call(const Call& c, uint32_t code) {
  const Variant* v = nullptr;
  for (const Variant& x : kVariants)
    if (x.code == code) v = &x;
  if (!v) internal_error("unexpected intrinsic method", (int)c.t);
  int row = -1;
  switch (v->select) {
    case A1: {
      int i = type_index(v->types, type_or_0(c.a[0]));
      if (i >= 0) row = v->first + i;
      break;
    }
    case A12:
    case A123: {
      // The first argument present decides. The third is looked at for A123 and ignored for A12.
      uint32_t a = c.a[0] ? c.a[0] : c.a[1] ? c.a[1] : v->select == A123 ? c.a[2] : 0;
      int i = type_index(v->types, type_or_0(a));
      if (i >= 0) row = v->first + i;
      // RANDOM_SEED with no argument at all restarts the generator: any
      // row does that, the default integer kind's is taken.
      if (!a && v->select == A123) row = v->first + kDefaultIntKind;
      break;
    }
    case KIND: row = v->first + kDefaultIntKind; break;
    case GROUP: {
      int i = type_index(R3, type_or_0(c.a[0]));
      // Type 10 is at 1 in R3, so it selects first + 3*1 + 1 = first + 4.
      if (i >= 0) row = v->first + 3 * i + kDefaultIntKind;
      break;
    }
    case XI: {
      // Both arguments must be present and of a listed type. Types 11 and 4 give x = 2 and k = 3,
      // hence first + 4*2 + 3 = first + 11.
      int x = type_index(R3, type_or_0(c.a[0])), k = type_index(I4, type_or_0(c.a[1]));
      if (x >= 0 && k >= 0) row = v->first + 4 * x + k;
      break;
    }
  }
  if (row < 0) invalid(*v, c.t);
  // A row's code equals its position, so a wrong first or a misplaced row is caught here before
  // another routine is called.
  if (row >= IF_TAB_COUNT || if_tab[row].code != row) internal_error("if_tab entries out of order", row);
  // The arguments were pushed according to the generic row's arg_method, while library_call goes
  // by the variant row's, so the two rows have to agree.
  library_call(c, if_tab[row]);
}

// --- MAX and MIN ----------------------------------------------------------

const char* max_min_name(bool is_max, uint32_t dt) {
  // Five types have a procedure, matching ZC_MINMAX_LIMIT, and max_min_proc makes one per type. A
  // further type here needs a higher limit as well.
  switch (dt) {
    case DT_LONG_INTEGER: return is_max ? "_MaxI4" : "_MinI4";
    case DT_EXTENDED_INTEGER: return is_max ? "_MaxI8" : "_MinI8";
    case DT_SHORT_FLOAT: return is_max ? "_MaxFS" : "_MinFS";
    case DT_LONG_FLOAT: return is_max ? "_MaxFL" : "_MinFL";
    case DT_EXTENDED_FLOAT: return is_max ? "_MaxFE" : "_MinFE";
    default: return nullptr;
  }
}

void set_symbol_name(ZC_SYMBOL* s, const char* name) {
  s->name_len = (uint16_t)strlen(name);
  s->name_off = zc_pool_add(s->name_len, name);
}

// Folds the arguments from the left with a two-argument procedure: for a, b, c it pushes a and b,
// calls, pushes c and calls again. The stack thus holds one running value between steps, whatever
// the number of arguments.
void max_min(const Call& c, bool is_max) {
  uint32_t tA = c.tA;
  // 1- and 2-byte integers go through the 4-byte procedure.
  bool narrow = tA == DT_SHORT_INTEGER || tA == DT_BYTE_INTEGER;
  uint32_t pt = narrow ? (uint32_t)DT_LONG_INTEGER : tA;
  uint32_t proc = max_min_proc(is_max, pt);
  if (!proc) hw_not_done(is_max ? "invalid arguments to intrinsic MAX" : "invalid arguments to intrinsic MIN", (int)c.t);
  eval_value(c.a[0]);
  // The first argument sets the procedure's type, so it needs a conversion only when it is a 1- or
  // 2-byte integer.
  if (narrow) emit_conv(DT_LONG_INTEGER);
  for (uint32_t k = 1; k < c.n; ++k) {
    uint32_t a = c.arg(k);
    // An omitted argument gets neither a push nor a call; a 0 in its place would take part in the
    // comparison.
    if (!a) continue;
    eval_value(a);
    if (type_of_text(a) != pt) emit_conv(pt);
    zc_emit_call(proc, 2);
  }
  // The result type can differ from the compared type, as in AMAX0, which compares integers and
  // returns a real. A narrow integer result is also brought back to its size here.
  if (c.tR != pt) emit_conv(c.tR);
}

// --- the degree forms of the inverse trigonometric functions --------------

uint32_t radian_code(uint32_t code) {
  // Gives the radian function for a degree form and 0 for other codes. inline_expansion uses that
  // 0 to tell whether a code is a degree form at all.
  switch (code) {
    case IF_F_ASIND: return IF_F_ASIN;
    case IF_F_DASIND: return IF_F_DASIN;
    case IF_F_QASIND: return IF_F_QARSIN;
    case IF_F_ACOSD: return IF_F_ACOS;
    case IF_F_DACOSD: return IF_F_DACOS;
    case IF_F_QACOSD: return IF_F_QARCOS;
    case IF_F_ATAND: return IF_F_ATAN;
    case IF_F_DATAND: return IF_F_DATAN;
    case IF_F_QATAND: return IF_F_QATAN;
    case IF_F_ATAN2D: return IF_F_ATAN2;
    case IF_F_DATAN2D: return IF_F_DATAN2;
    case IF_F_QATAN2D: return IF_F_QATAN2;
    default: return 0;
  }
}

// Calls the radian routine with the arguments by address and scales its result by a constant.
void degrees(const Call& c, uint32_t code) {
  args_by_addr(c);
  const IF_TAB_ENTRY& r = if_tab[radian_code(code)];
  zc_emit_call(lib_entry(LIB_ROUTINE, r.lib_name, (uint32_t)r.result_type, 0), (uint16_t)c.n);
  // The result must have type tR before the switch, whose cases pick the constant and conversions
  // by that type.
  if ((uint32_t)r.result_type != c.tR) emit_conv(c.tR);
  switch (c.tR) {
    case DT_SHORT_FLOAT:
      // A short result is widened so that both factors are long floats, then narrowed after the
      // multiplication.
      emit_conv(DT_LONG_FLOAT);
      zc_emit_id(ZC_OP_LDC, math_constant(0));
      zc_emit_BU0(ZC_OP_MPY);
      emit_conv(DT_SHORT_FLOAT);
      break;
    case DT_LONG_FLOAT:
      zc_emit_id(ZC_OP_LDC, math_constant(0));
      zc_emit_BU0(ZC_OP_MPY);
      break;
    case DT_EXTENDED_FLOAT:
      zc_emit_id(ZC_OP_LDC, math_constant(1));
      zc_emit_BU0(ZC_OP_MPY);
      break;
    default: internal_error("unexpected real type", (int)c.tR);
  }
}

// --- complex parts --------------------------------------------------------

void imag_part(const Call& c) {
  // The part is loaded through the argument's address, so one is pushed here unless op_intrinsic
  // has done so.
  if (c.row->arg_method != 3) push_addr(c.a[0]);
  uint32_t real = real_of(c.tA);
  uint32_t part = kZcHilTypes[real].size;
  // A reference to the slot, so that a symbol made below is kept for later calls with the same
  // real type. intr_init sets the slots back to 0.
  uint32_t& id = zc_cfloat_symbols[real - DT_SHORT_FLOAT];
  if (!id) {
    ZC_SYMBOL* s = zc_new_symbol();
    s->kind = 3;
    s->dt = ZC_DT_FLOAT;
    s->size = part;
    s->align = (uint8_t)part;
    char name[24];
    snprintf(name, sizeof name, "_cfloat%u*", part);
    set_symbol_name(s, name);
    id = s->number;
  }
  // The imaginary part follows the real one, so its offset equals the size of one part: with
  // 4-byte parts the load is at offset 4.
  zc_emit_BUDR1(ZC_OP_IND, id, part);
}

// Makes an entry that lies at the given offset inside owner; entries with overlapping ranges share
// the same bytes.
ZC_SYMBOL* member(uint32_t owner, uint32_t dt, uint32_t size, uint32_t offset, const char* name) {
  ZC_SYMBOL* s = zc_new_symbol();
  s->kind = 3;
  s->owner = owner;
  s->dt = dt;
  s->size = size;
  s->offset = offset;
  s->flags2 = ZC_F2_REF | ZC_F2_SET;
  set_symbol_name(s, name);
  return s;
}

// Builds the value in memory. A temporary aggregate holds one complex member and two float members
// over the same bytes: the parts are stored through the float members, then the whole is loaded as
// complex. With size 8, .C1 is at 0 and .C2 at 4.
void construct_complex(const Call& c) {
  uint32_t size = kZcHilTypes[c.tR].size, real = real_of(c.tR);
  char name[24];
  ZC_SYMBOL* agg = zc_new_symbol();
  agg->dt = ZC_DT_AGGR;
  agg->storage_class = ZC_MT_AUTO;
  agg->size = size;
  agg->owner = zc_current_proc;
  agg->flags1 = ZC_F1_TOBE_MAPPED | ZC_F1_IS_TEMP;
  agg->flags2 = ZC_F2_REF | ZC_F2_SET;
  snprintf(name, sizeof name, ".tmpAC%u", size);
  set_symbol_name(agg, name);
  snprintf(name, sizeof name, ".tmpC%u", size);
  uint32_t whole = member(agg->number, ZC_DT_COMPLEX, size, 0, name)->number;
  uint32_t c1 = member(agg->number, ZC_DT_FLOAT, size / 2, 0, ".C1")->number;
  uint32_t c2 = member(agg->number, ZC_DT_FLOAT, size / 2, size / 2, ".C2")->number;
  // Each part is converted to the real type it is stored as.
  eval_value(c.a[0]);
  if (type_of_text(c.a[0]) != real) emit_conv(real);
  zc_emit_id(ZC_OP_STR, c1);
  // A missing second argument becomes a zero of the real type, so this path needs no conversion.
  if (c.n < 2 || !c.a[1]) {
    zc_load_store(ZC_OP_LOD, zc_zero_literal(real));
  } else {
    eval_value(c.a[1]);
    if (type_of_text(c.a[1]) != real) emit_conv(real);
  }
  zc_emit_id(ZC_OP_STR, c2);
  // This load has to follow both stores, since it reads the bytes they wrote.
  zc_emit_id(ZC_OP_LOD, whole);
}

// --- character codes --------------------------------------------------------

void char_code(const Call& c) {
  uint32_t a = c.a[0];
  // A FORTRAN_BYTE argument is already a one-byte value; other arguments are strings, whose first
  // byte has to be loaded through an address.
  if (type_of_text(a) == DT_FORTRAN_BYTE) {
    eval_value(a);
  } else {
    string_pieces(a, false);
    // The temporary lends the load its type, an unsigned byte, so codes from 128 up stay positive.
    // Nothing is stored in it.
    ZC_OPERAND tmp = zc_new_temp(DT_UNSIGNED_BYTE_INTEGER);
    zc_symbols[tmp.id]->kind = 3;
    zc_emit_id(ZC_OP_IND, tmp.id);
  }
  emit_conv(c.tR);
}

// Finds the symbol of the variable behind a character item, stripping substrings, temporaries and
// parentheses until an item names one. Other operators end in an internal error.
uint32_t var_symbol(uint32_t t) {
  uint32_t s = ref_symbol(t);
  if (s) return s;
  uint32_t op = op_of(t);
  if (op == OP_R_VAL || op == OP_R_SUBSCRIPT || op == OP_R_INDIRECT) return sym(opnd(t, 0));
  if (op == OP_R_SUBSTRING || op == OP_L_TEMP || op == OP_PAREN) return var_symbol(opnd(t, 0));
  internal_error("unsupported operator in string", (int)t);
}

// Stores the code as one byte and leaves the address and length of that character, the form a
// string operand has on the stack.
void char_of_code(const Call& c) {
  ZC_TYPE* ty = zc_new_type();
  ty->dt = kZcHilTypes[DT_UNSIGNED_BYTE_INTEGER].dt;
  ty->size = 1;
  ty->align = 1;
  // In the three-argument form the first argument is the place for the result and the third is the
  // code; the second is not used here. With a single argument, the first is the code itself.
  uint32_t a1 = c.a[0], a3 = c.arg(2);
  if (a1 && !a3 && c.n == 1) {
    // CHAR(code) that no earlier pass gave a result: a one-byte temporary
    // holds it.
    ZC_OPERAND tmp = zc_new_temp(DT_FORTRAN_CHARACTER);
    // The store expects the address below the value, so the address is pushed before the code is
    // evaluated.
    zc_emit_id(ZC_OP_LDA, tmp.id);
    eval_value(a1);
    emit_conv(DT_UNSIGNED_BYTE_INTEGER);
    zc_emit_BUDR(ZC_OP_STO, tmp.id, ty->number, 0);
    zc_emit_id(ZC_OP_LDA, tmp.id);
    ldc_int(1);
    return;
  }
  // Past this point both the result's place and the code are needed; a call that has neither form
  // stops here.
  if (!a1 || !a3) internal_error("unexpected intrinsic method", (int)c.t);
  hw_eval(HilTextId(a1));
  eval_value(a3);
  emit_conv(DT_UNSIGNED_BYTE_INTEGER);
  zc_emit_BUDR(ZC_OP_STO, var_symbol(a1), ty->number, 0);
  // The result is the character just stored: its address and length 1.
  hw_eval(HilTextId(a1));
  ldc_int(1);
}

// Emits the operations for one intrinsic directly. Each case that returns leaves its result on the
// stack, and cases using args_by_value, args_by_addr or an arg_method test push arguments only if
// op_intrinsic has not.
void inline_expansion(const Call& c, uint32_t code) {
  auto by_value_op = [&](int zop) {
    args_by_value(c);
    zc_emit_BU0(zop);
  };
  switch (code) {
    case IF_F_ABS: case IF_F_IABS: case IF_F_DABS: case IF_F_QABS: case IF_F_CABS: case IF_F_CDABS:
    case IF_F_ZABS: case IF_F_CQABS: by_value_op(ZC_OP_ABS); return;
    case IF_F_AND: case IF_F_IAND: by_value_op(ZC_OP_ANDI); return;
    case IF_F_OR: case IF_F_IOR: by_value_op(ZC_OP_ORI); return;
    case IF_F_XOR: case IF_F_IEOR: by_value_op(ZC_OP_XORI); return;
    case IF_F_NOT: by_value_op(ZC_OP_COM); return;
    case IF_F_MOD: by_value_op(ZC_OP_MOD); return;
    case IF_F_RSHIFT: by_value_op(ZC_OP_SRA); return;
    case IF_F_LSHIFT: by_value_op(ZC_OP_SLL); return;
    case IF_F_DPROD:
    case IF_F_QPROD: {
      // Both factors are widened before the product, so that it keeps
      // the wider type's precision.
      uint32_t w = code == IF_F_DPROD ? (uint32_t)DT_LONG_FLOAT : (uint32_t)DT_EXTENDED_FLOAT;
      // The stack holds x, y. y is widened on top, the swap brings up x to be widened, and the
      // second swap restores the order before the product.
      args_by_value(c);
      emit_conv(w);
      zc_emit_BU0(ZC_OP_SWP);
      emit_conv(w);
      zc_emit_BU0(ZC_OP_SWP);
      zc_emit_BU0(ZC_OP_MPY);
      return;
    }
    case IF_F_LOC:
      // The address is itself the result, so no operation follows.
      if (c.row->arg_method != 3) push_addr(c.a[0]);
      return;
    case IF_F_LEN: internal_error("LEN must be computed by augmentation", (int)c.t);
    case IF_F_LEN_TRIM: {
      // string_pieces returns the number of words it pushed, which the call needs as its argument
      // count.
      int k = string_pieces(c.a[0], true);
      zc_emit_call(lib_entry(LIB_ROUTINE, "_qviltrm", DT_LONG_INTEGER, 0), (uint16_t)k);
      if (c.tR != DT_LONG_INTEGER) emit_conv(c.tR);
      return;
    }
    case IF_F_LGE: case IF_F_LGT: case IF_F_LLE: case IF_F_LLT: {
      // The second string goes first on the stack and the first string on top. The result is then
      // tested against 0 with the relation of the intrinsic's name, so exchanging the two would
      // turn the ordering round.
      int words = string_pieces(c.a[1], true);
      words += string_pieces(c.a[0], true);
      call_bif(15, (uint16_t)words);
      zc_load_store(ZC_OP_LOD, zc_zero_literal(DT_LONG_INTEGER));
      zc_emit_BUCOND(code == IF_F_LGE ? ZC_OP_GEQ : code == IF_F_LGT ? ZC_OP_GRT : code == IF_F_LLE ? ZC_OP_LEQ
                                                                                                     : ZC_OP_LES);
      return;
    }
    case IF_F_ICHAR: case IF_F_IACHAR: char_code(c); return;
    case IF_F_CHAR: case IF_F_ACHAR: char_of_code(c); return;
    case IF_F_AIMAG: case IF_F_DIMAG: case IF_F_QIMAG: imag_part(c); return;
    case IF_F_CONJG: case IF_F_DCONJG: case IF_F_QCONJG: {
      uint32_t real = real_of(c.tR);
      if (c.row->arg_method != 2) push_value(c.a[0]);
      // Works without temporaries by dropping to the real part and back. For z = 3+4i the stack
      // becomes z, -z, z; the top is reduced to 3 and widened to 3+0i, and adding it to -3-4i
      // gives -4i. The swap then brings up the z left below, which is reduced to 3+0i in the same
      // way, and the sum is 3-4i.
      zc_emit_BU0(ZC_OP_DUP);
      zc_emit_BU0(ZC_OP_NEG);
      zc_emit_BU2(ZC_OP_OVER, 1, 1);
      emit_conv(real);
      emit_conv(c.tR);
      zc_emit_BU0(ZC_OP_ADD);
      zc_emit_BU0(ZC_OP_SWP);
      emit_conv(real);
      emit_conv(c.tR);
      zc_emit_BU0(ZC_OP_ADD);
      return;
    }
    case IF_F_CMPLX: case IF_F_DCMPLX: case IF_F_QCMPLX: construct_complex(c); return;
    case IF_F_BTEST: {
      ZC_OPERAND tmp = zc_new_temp(c.tR);
      uint32_t w = c.tR == DT_EXTENDED_LOGICAL ? (uint32_t)DT_EXTENDED_INTEGER : (uint32_t)DT_LONG_INTEGER;
      // The bit number is needed for both shifts, so it is evaluated once and kept in a temporary.
      eval_value(c.a[1]);
      emit_conv(w);
      zc_emit_id(ZC_OP_STR, tmp.id);
      ldc_int(1);
      emit_conv(w);
      zc_emit_id(ZC_OP_LOD, tmp.id);
      // Isolates the bit with 1 shifted left, then shifts it down so that the result is 0 or 1.
      // For 10 and bit 3: 1 shifted is 8, 10 and 8 give 8, and shifting back gives 1; for bit 2
      // the mask 4 gives 0.
      zc_emit_BU0(ZC_OP_SLL);
      eval_value(c.a[0]);
      emit_conv(w);
      zc_emit_BU0(ZC_OP_ANDI);
      zc_emit_id(ZC_OP_LOD, tmp.id);
      // The shift down is logical: if the sign bit is the one tested, an arithmetic shift would
      // give -1 instead of 1.
      zc_emit_BU0(ZC_OP_SRL);
      return;
    }
    case IF_F_IBSET:
      eval_value(c.a[0]);
      if (c.tR == DT_EXTENDED_INTEGER) emit_conv(DT_EXTENDED_INTEGER);
      // The mask is 1 converted to the result type and then shifted; ORing it in sets the bit.
      // Setting bit 1 of 5 gives 5 or 2 = 7.
      ldc_int(1);
      emit_conv(c.tR);
      eval_value(c.a[1]);
      zc_emit_BU0(ZC_OP_SLL);
      zc_emit_BU0(ZC_OP_ORI);
      emit_conv(c.tA);
      return;
    case IF_F_IBCLR:
      eval_value(c.a[0]);
      ldc_int(1);
      emit_conv(c.tR);
      eval_value(c.a[1]);
      zc_emit_BU0(ZC_OP_SLL);
      // The complement turns the single bit into a mask of all the others, so the AND clears just
      // that bit: 5 with bit 2 cleared is 5 and not 4 = 1.
      zc_emit_BU0(ZC_OP_COM);
      zc_emit_BU0(ZC_OP_ANDI);
      emit_conv(c.tA);
      return;
    case IF_F_IBITS:
    case IF_F_ISHFT: {
      // ISHFT passes exactly two arguments; IBITS passes as many as the call has. They go by
      // address, as 4-byte integers.
      uint32_t n = code == IF_F_ISHFT ? 2 : c.n;
      for (uint32_t k = 0; k < n; ++k) {
        bool narrow = k == 0 && code == IF_F_ISHFT && (c.tA == DT_BYTE_INTEGER || c.tA == DT_SHORT_INTEGER);
        if (narrow) {
          // A 1- or 2-byte I is shifted as its own bits: widened without
          // its sign, so a right shift brings in zeros.
          ZC_OPERAND tmp = zc_new_temp(DT_LONG_INTEGER);
          hw_eval(HilTextId(c.arg(k)));
          emit_conv(DT_LONG_INTEGER);
          // For an INTEGER(1) value of -1 the mask leaves 0xFF, so a right shift by 4 gives 0x0F.
          // With the sign bits kept, the low byte would still be 0xFF.
          ldc_int(c.tA == DT_BYTE_INTEGER ? 0xff : 0xffff);
          zc_emit_BU0(ZC_OP_ANDI);
          zc_emit_id(ZC_OP_STR, tmp.id);
          // The routine takes an address, so the masked value is stored first and the temporary's
          // address is pushed.
          zc_emit_id(ZC_OP_LDA, tmp.id);
        } else if (c.arg(k)) {
          arg_addr_as(HilTextId(c.arg(k)), DT_LONG_INTEGER);
        } else {
          ldc_int(0);
        }
      }
      // Both routines return a 4-byte integer.
      zc_emit_call(lib_entry(LIB_ROUTINE, code == IF_F_ISHFT ? "_fkrishft" : "_fkribits", DT_LONG_INTEGER, 0),
                   (uint16_t)n);
      // The conversion is to the type of the first argument, since these functions return a value
      // of that type.
      if (c.tA != DT_LONG_INTEGER) emit_conv(c.tA);
      return;
    }
    case IF_F_AMAX0: case IF_F_AMAX1: case IF_F_DMAX1: case IF_F_MAX0: case IF_F_MAX1: case IF_F_QMAX1:
      max_min(c, true);
      return;
    case IF_F_AMIN0: case IF_F_AMIN1: case IF_F_DMIN1: case IF_F_MIN0: case IF_F_MIN1: case IF_F_QMIN1:
      max_min(c, false);
      return;
    case IF_F_MAX: case IF_F_MIN: hw_not_done("this kind of intrinsic call", (int)c.t);
    default:
      // Degree forms have no cases of their own; a nonzero radian code identifies them, and any
      // other code left over is refused.
      if (radian_code(code)) {
        degrees(c, code);
        return;
      }
      hw_not_done("this kind of intrinsic call", (int)c.t);
  }
}

}  // namespace

// Declares the two-argument function for this type once and returns the same symbol on later
// requests. A type without a name gives 0, which max_min turns into a refusal.
uint32_t max_min_proc(bool is_max, uint32_t dt) {
  const char* name = max_min_name(is_max, dt);
  if (!name) return 0;
  ZcMinMaxProc* procs = is_max ? zc_max_procs : zc_min_procs;
  int& count = is_max ? zc_max_count : zc_min_count;
  for (int i = 0; i < count; ++i)
    if (procs[i].dt == dt) return procs[i].proc;
  if (count >= ZC_MINMAX_LIMIT) internal_error("malloc failure", 0);
  const ZcHilType& ht = kZcHilTypes[dt];
  ZC_SYMBOL* p = zc_new_symbol();
  p->dt = ZC_DT_FUNC;
  p->storage_class = ZC_PT_INT;
  p->align = 0;
  p->size = ht.size;
  p->owner = 0;
  p->flags1 = ZC_F1_TOBE_MAPPED | 0x8A;
  p->flags2 = 0;
  p->type = zc_scalar_type(dt);
  p->nargs = 2;
  p->linkage = 1;
  p->internal = 1;
  set_symbol_name(p, name);
  uint32_t parms[2];
  for (int k = 0; k < 2; ++k) {
    ZC_SYMBOL* a = zc_new_symbol();
    a->storage_class = ZC_MT_ARG;
    a->dt = ht.dt;
    a->size = ht.size;
    a->align = ht.align;
    // The parameters belong to the procedure's symbol, so that symbol has to be made first.
    a->owner = p->number;
    a->flags1 = ZC_F1_TOBE_MAPPED;
    a->flags2 = ZC_F2_REF | ZC_F2_SET;
    set_symbol_name(a, k == 0 ? "_parm1" : "_parm2");
    parms[k] = a->number;
  }
  // The parameter symbols are recorded with the procedure because its body, written at the end of
  // the code stream, refers to them.
  procs[count++] = ZcMinMaxProc{p->number, parms[0], parms[1], dt};
  return p->number;
}

// Entry point for an intrinsic call. It finds the table row, pushes the arguments if the row says
// how, and leaves the rest to the row's method; the result ends up on the stack.
void op_intrinsic(uint32_t t) {
  uint32_t op = op_of(t);
  if (op != OP_INTRINSIC && op != OP_CALL)
    internal_error("assertion failed: op == OP_INTRINSIC || op == OP_CALL (intr)", (int)t);
  uint32_t fn = opnd(t, 0);
  // if_no holds the code plus one, so 1 means row 0 and 0 means no code is recorded. In that case
  // the code comes from the procedure descriptor.
  uint32_t code = map_of(fn).if_no ? map_of(fn).if_no - 1 : 0;
  if (!map_of(fn).if_no) {
    HilVariable* v = hilVar(fn);
    HilDesc* d = v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
    if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) internal_error("unexpected intrinsic method", (int)t);
    code = reinterpret_cast<HilProcDesc*>(d)->FunctionCode;
  }
  // The code of a call must lie before the end row. variant_call checks against the full table
  // instead, as its rows may lie beyond that.
  if (code >= IF_TAB_END_ROW) internal_error("if_tab entries out of order", (int)code);
  Call c{};
  c.t = t;
  c.n = opnd(t, 3);
  for (uint32_t k = 0; k < 3; ++k) c.a[k] = c.arg(k);
  c.tA = c.n > 0 && c.a[0] ? type_of_text(c.a[0]) : 0;
  c.tR = type_of_text(t);
  c.row = &if_tab[code];
  // The "_fkri" routines take 4-byte integers: a 1- or 2-byte argument
  // (IDIM and ISIGN of INTEGER(1) and (2)) is widened into a temporary.
  bool int4_operands = c.row->method == 1 && c.row->arg_method == 3 && c.row->lib_name &&
                       std::strncmp(c.row->lib_name, "_fkri", 5) == 0;
  // Other values of arg_method push nothing here and leave the arguments to the method's own code.
  if (c.row->arg_method == 2 || c.row->arg_method == 3)
    for (uint32_t k = 0; k < c.n; ++k) {
      uint32_t ak = c.arg(k);
      uint32_t at = ak ? type_of_text(ak) : 0;
      // Narrow integers go through a converted 4-byte temporary; the rest are pushed by address or
      // by value. Inline expansions and conversions need real values, so they use push_value,
      // while library calls take items in the form they have.
      if (int4_operands && (at == DT_BYTE_INTEGER || at == DT_SHORT_INTEGER)) arg_addr_as(HilTextId(ak), DT_LONG_INTEGER);
      else if (c.row->arg_method == 3) push_addr(c.arg(k));
      else if (c.row->method == 3 || c.row->method == 4) push_value(c.arg(k));
      else push_plain(c.arg(k));
    }
  if (c.row->code != (int32_t)code) internal_error("if_tab entries out of order", (int)code);
  switch (c.row->method) {
    case 1: library_call(c, *c.row); break;
    case 2: variant_call(c, code); break;
    case 3: inline_expansion(c, code); break;
    case 4:
      // A conversion whose argument the table leaves unevaluated (DREAL)
      // is evaluated here.
      if (c.row->arg_method == 1) push_value(c.a[0]);
      // The value is on the stack by now, whichever step pushed it, and converting it to the
      // result type is the whole operation.
      emit_conv(c.tR);
      break;
    case 5:
      if (code == IF_F_LEADZ && c.n == 1) {
        // LEADZ, which the method table names no routine for: the run-time
        // entry of the argument's kind, given its address.
        const char* name = c.tA == DT_BYTE_INTEGER    ? "_fkrleadz1"
                           : c.tA == DT_SHORT_INTEGER ? "_fkrleadz2"
                           : c.tA == DT_EXTENDED_INTEGER ? "_fkrleadz8"
                                                         : "_fkrleadz4";
        // The name falls back to the 4-byte entry for types other than the three tested. The
        // arguments are pushed here only if the row did not already ask for addresses.
        args_by_addr(c);
        zc_emit_call(lib_entry(LIB_ROUTINE, name, DT_LONG_INTEGER, 0), (uint16_t)c.n);
        if (c.tR != DT_LONG_INTEGER) emit_conv(c.tR);
        break;
      }
      // hw_not_done does not return, so control cannot run on into the next case.
      hw_not_done("need rte specification", (int)t);
    case 6: {
      std::string m = std::string("intrinsic ") + c.row->fortran_name + " should have been inlined by front end";
      hw_not_done(m.c_str(), (int)t);
    }
    default: internal_error("unexpected intrinsic method", (int)t);
  }
}

}  // namespace zcx
