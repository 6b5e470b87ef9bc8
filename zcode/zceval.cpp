// The expression translator's dispatcher and operator table, simple
// references, addresses, procedure calls and assignment.  The operators of
// the table whose translation is not built yet stop through hw_not_done.
#include "zcode/zceval.h"

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "support/interr.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

namespace {

using Handler = void (*)(uint32_t t);

uint32_t* opnds(uint32_t t) { return hilTxOpnds(hilText(t)); }
uint32_t opnd(uint32_t t, int i) { return opnds(t)[i]; }

const ZC_DICT_MAP& map_of(uint32_t d) {
  if (!zc_dict_map || d >= zc_dict_map_count) internal_error("dictionary entry outside the map", (int)d);
  return zc_dict_map[d];
}
bool is_lit(uint32_t d) { return (map_of(d).flags & ZC_MAP_IS_LIT) != 0; }
bool is_value_arg(uint32_t d) { return (map_of(d).flags & ZC_MAP_IS_VALUE_ARG) != 0; }
uint32_t sym(uint32_t d) { return map_of(d).id; }
uint8_t dict_class(uint32_t d) {
  HilVariable* v = hilVar(d);
  return v && v->h.DictKind == DICT_KIND_VARIABLE ? v->CLASS : 0xFF;
}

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

void op_noop(uint32_t) {}
void op_immediate(uint32_t t) { zc_emit_id(ZC_OP_LDC, zc_int_literal((int32_t)opnd(t, 0))); }
void op_r_val(uint32_t t) {
  uint32_t v = opnd(t, 0);
  if (is_lit(v)) {
    zc_emit_id(ZC_OP_LDC, sym(v));
  } else if (dict_class(v) == CLASS_DUMMY_ARG && !is_value_arg(v)) {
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
  else if (dict_class(v) == CLASS_DUMMY_ARG)
    dummy_arg_addr(v);
  else if (map_of(v).if_no)
    hw_not_done("address of an intrinsic procedure, expr ", (int)t);
  else
    zc_emit_id(ZC_OP_LDA, sym(v));
}
void op_l_indirect(uint32_t t) {
  hw_eval(HilTextId(opnd(t, 1)));
  uint32_t v = opnd(t, 0);
  if (v && hilVar(v)->Offset) {
    zc_emit_id(ZC_OP_LDC, zc_int_literal((int32_t)hilVar(v)->Offset));
    zc_emit_BU0(ZC_OP_ADDA);
  }
}
void op_r_indirect(uint32_t t) {
  hw_eval(HilTextId(opnd(t, 1)));
  zc_emit_id(ZC_OP_IND, sym(opnd(t, 0)));
}
void op_r_temp(uint32_t t) {
  ZC_OPERAND tmp = zc_text_temp(HilTextId(t));
  hw_eval(HilTextId(opnd(t, 0)));
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LOD, tmp.id);
}
void op_l_temp(uint32_t t) {
  if (hilText(t)->TxResultType == DT_FORTRAN_CHARACTER && hilText(opnd(t, 0))->OpCode == OP_ASSIGN)
    hw_not_done("character temporary of an assignment, expr ", (int)t);
  ZC_OPERAND tmp = zc_text_temp(HilTextId(t));
  hw_eval(HilTextId(opnd(t, 0)));
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LDA, tmp.id);
}
void op_assign(uint32_t t) { hw_assign(HilTextId(t), 1); }
void op_paren(uint32_t t) { hw_eval(HilTextId(opnd(t, 0))); }
void op_concat(uint32_t) {}

void op_call(uint32_t t) {
  uint32_t fn = opnd(t, 0);
  if (map_of(fn).if_no) hw_not_done("intrinsic call, expr ", (int)t);
  uint32_t count = opnd(t, 3);
  uint16_t n = 0;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t a = opnd(t, 4 + (int)k);
    // An absent argument is a hidden slot that the callee's entry drops
    // as well: it is neither written nor counted.
    if (!a) continue;
    hw_eval(HilTextId(a));
    ++n;
  }
  if (dict_class(fn) == CLASS_DUMMY_ARG) {
    zc_emit_id(ZC_OP_LOD, map_of(fn).arg_no);
    zc_emit_BUCUPD(ZC_OP_CFP, sym(fn), n, 0);
  } else {
    zc_emit_call(sym(fn), n);
  }
}

// The rows whose translation is not built yet.
#define ZC_NOT_BUILT(name) \
  void name(uint32_t t) { hw_not_done(#name " of expr", (int)t); }
ZC_NOT_BUILT(op_l_subscript)
ZC_NOT_BUILT(op_r_subscript)
ZC_NOT_BUILT(op_l_substring)
ZC_NOT_BUILT(op_r_substring)
ZC_NOT_BUILT(op_ptr_assign)
ZC_NOT_BUILT(op_struct_assign)
ZC_NOT_BUILT(op_allocate)
ZC_NOT_BUILT(op_deallocate)
ZC_NOT_BUILT(op_nullify)
ZC_NOT_BUILT(op_intrinsic)
ZC_NOT_BUILT(op_unary)
ZC_NOT_BUILT(op_add)
ZC_NOT_BUILT(op_dyadic)
ZC_NOT_BUILT(op_exp)
ZC_NOT_BUILT(op_max_min)
ZC_NOT_BUILT(op_sub)
ZC_NOT_BUILT(op_logical)
ZC_NOT_BUILT(op_inv)
ZC_NOT_BUILT(op_compare)
ZC_NOT_BUILT(op_not)
ZC_NOT_BUILT(op_cand)
ZC_NOT_BUILT(op_cor)
ZC_NOT_BUILT(op_cexpr)
ZC_NOT_BUILT(op_conv)
ZC_NOT_BUILT(op_comma)
ZC_NOT_BUILT(op_section)
ZC_NOT_BUILT(op_implied_do)
ZC_NOT_BUILT(op_constructor)
ZC_NOT_BUILT(op_pali)
ZC_NOT_BUILT(op_save_stack_status)
ZC_NOT_BUILT(op_get_stack_storage)
ZC_NOT_BUILT(op_restore_stack_status)
ZC_NOT_BUILT(op_label)
#undef ZC_NOT_BUILT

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

}  // namespace

int zc_op_map(uint32_t op) { return op < ZC_OP_TABLE_SIZE ? op_map[op] : 0; }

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
      (lt->TxResultType == DT_FORTRAN_BYTE && rt->TxResultType == DT_FORTRAN_CHARACTER))
    hw_not_done("character assignment, expr ", (int)t);
  if (rt->TxResultType != lt->TxResultType && rt->TxResultType != DT_POINTER && rt->OpCode != OP_L_VAL &&
      rt->OpCode != OP_L_TEMP && rt->OpCode != OP_IMMEDIATE && rt->OpCode != OP_L_SUBSTRING &&
      rt->OpCode != OP_L_SUBSCRIPT)
    hw_not_done("block copy, expr ", (int)t);
  switch (lt->OpCode) {
    case OP_L_VAL: {
      uint32_t v = opnd(l, 0);
      if (dict_class(v) == CLASS_DUMMY_ARG) {
        if (is_value_arg(v)) internal_error("cannot assign to value arg", (int)t);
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
    case OP_L_SUBSTRING: internal_error("substring assignment case of op_assign wrongly reached", (int)t);
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: {
      uint32_t v = opnd(l, 0);
      hw_eval(HilTextId(r));
      if (want_value) zc_emit_BU0(ZC_OP_DUP);
      hw_eval(HilTextId(l));
      zc_emit_BU0(ZC_OP_SWP);
      if (lt->OpCode == OP_L_INDIRECT && dict_class(v) == CLASS_SHADOW)
        zc_emit_BUDR1(ZC_OP_STO, sym(v), (uint32_t)(0u - hilVar(v)->Offset));
      else
        zc_emit_id(ZC_OP_STO, sym(v));
      break;
    }
    default: hw_not_done("this kind of store, expr ", (int)t);
  }
}
