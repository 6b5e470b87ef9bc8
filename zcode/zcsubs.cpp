// Element addresses (constant multipliers and run-time descriptors),
// character operands as (address, length) pieces, substrings, the
// concatenation routine and the stack-storage levels.
#include <cstdlib>
#include <cstring>

#include "hil/hiltext.h"
#include "hil/scsize.h"
#include "support/interr.h"
#include "zcode/zceval.h"
#include "hil/hildict.h"
#include "zcode/zcevalx.h"
#include "zcode/zcintr.h"
#include "zcode/zcrec.h"

namespace zcx {

bool declared_length_flag;

namespace {

HilBoundItem* bounds(HilArrayDesc* d) { return hilBoundItems(d); }

// The value of a descriptor text: LDC of its constant, else the text
// evaluated.
void ldc_desc_value(uint32_t text) {
  int32_t v = 0;
  if (zc_const_value(HilTextId(text), &v)) ldc_int(v);
  else hw_eval(HilTextId(text));
}

bool has_slot(uint32_t v) { return map_of(v).arg_no && !is_value_arg(v); }

// The value of an integer pointer variable: the symbol of an HV_IsAddress
// variable that is not itself a pointee is an INTEGER (see the symbol
// table's data types).
bool integer_pointer(uint32_t ptr) {
  uint32_t op = op_of(ptr);
  if (op != OP_R_VAL && op != OP_L_VAL) return false;
  HilVariable* v = hilVar(opnd(ptr, 0));
  return v && (v->Flags & HV_IsAddress) && v->CLASS != CLASS_SHADOW;
}

// The address an element is found from.  A structure reached through a
// pointer (the R_INDIRECT of PS in PS%Q(I)) is its own storage, not a
// copy of its value, so that a store into the element reaches it.
void base_address(uint32_t ptr) {
  if (op_of(ptr) == OP_R_INDIRECT && type_of_text(ptr) == DT_DERIVED_TYPE) {
    uint32_t v = opnd(ptr, 0);
    hw_eval(HilTextId(opnd(ptr, 1)));
    if (v && hilVar(v)->Offset) {
      ldc_int((int32_t)hilVar(v)->Offset);
      zc_emit_BU0(ZC_OP_ADDA);
    }
    return;
  }
  hw_eval(HilTextId(ptr));
  // An integer pointer (POINTER (P, A)) holds the address as an INTEGER
  // (its symbol is one): the element's address is indexed from it as an
  // address.
  if (integer_pointer(ptr)) zc_emit_BUT1(ZC_OP_CONV, 4, ZC_DT_ADDRESS);
}

}  // namespace

void subscript_addr(uint32_t t) {
  uint32_t v = opnd(t, 0);
  if (!v) internal_error("subscript requires array variable", (int)t);
  HilArrayDesc* d = array_desc(v);
  HilVariable* var = hilVar(v);
  if ((d && (d->Flags & 0x100)) || (var->h.DictSize == 0 && var->RTD) || (!d && var->RTD)) {
    subscript_rtd(t);
    return;
  }
  uint32_t n = opnd(t, 3);
  if (!d || (uint32_t)d->Rank != n) internal_error("assertion failed: rank == E_COUNT(expr) (expr)", (int)t);
  bool all_multipliers = true;
  for (uint32_t i = 0; i < n; ++i)
    if (!bounds(d)[i].Multiplier) all_multipliers = false;
  // An array of no elements has no multipliers past its empty dimension;
  // no element of it is ever reached, so its base address stands for any.
  if (!all_multipliers && var->h.DictSize != 0)
    internal_error("all multipliers not available for subscript", (int)t);
  // The array component of an element of an array of structures (P(I)%V(J)
  // with P a dummy too) is found from that element's address, not from
  // the address the dummy is passed at.
  uint32_t at = opnd(t, 1);
  bool from_element = at && (op_of(at) == OP_L_SUBSCRIPT || op_of(at) == OP_R_SUBSCRIPT);
  auto base = [&] {
    if (has_slot(v) && !from_element) {
      dummy_arg_addr(v);
    } else if (opnd(t, 1)) {
      base_address(opnd(t, 1));
      if (var->Offset) {
        ldc_int((int32_t)var->Offset);
        zc_emit_BU0(ZC_OP_ADDA);
      }
    } else {
      zc_emit_id(ZC_OP_LDA, sym(v));
    }
  };
  if (!all_multipliers) {
    base();
    return;
  }
  if (n == 1) {
    hw_eval(HilTextId(opnd(t, 4)));
    hw_eval(HilTextId(bounds(d)[0].LowerBound));
    zc_emit_BU0(ZC_OP_SUB);
    int32_t m = 0;
    if (zc_const_value(HilTextId(bounds(d)[0].Multiplier), &m)) {
      base();
      zc_emit_BU0(ZC_OP_SWP);
      zc_emit_BU1(ZC_OP_IXA, (uint32_t)m);
    } else {
      // An adjustable array's stride is known at run time only: the
      // offset (i - lb) * m is added to the base.
      hw_eval(HilTextId(bounds(d)[0].Multiplier));
      zc_emit_BU0(ZC_OP_MPY);
      base();
      zc_emit_BU0(ZC_OP_SWP);
      zc_emit_BU0(ZC_OP_ADDA);
    }
    return;
  }
  base();
  for (uint32_t i = 0; i < n; ++i) {
    hw_eval(HilTextId(opnd(t, 4 + (int)i)));
    hw_eval(HilTextId(bounds(d)[i].Multiplier));
    zc_emit_BU0(ZC_OP_MPY);
    if (i) zc_emit_BU0(ZC_OP_ADD);
  }
  if (d->RelativeVO) {
    hw_eval(HilTextId(d->RelativeVO));
    zc_emit_BU0(ZC_OP_ADD);
  }
  zc_emit_BU0(ZC_OP_ADDA);
}

void subscript_rtd(uint32_t t) {
  uint32_t v = opnd(t, 0);
  HilVariable* var = hilVar(v);
  if (!var->RTD) internal_error("rtd required by subscript_rtd", (int)t);
  auto* r = reinterpret_cast<HilRtd*>(hilDict(var->RTD));
  HilArrayDesc* d = array_desc(v);
  uint32_t ptr = opnd(t, 1), p = 0;
  if (ptr && var->CLASS == CLASS_SHADOW && op_of(ptr) == OP_R_INDIRECT) p = opnd(ptr, 1);
  // A part of a dummy (a component of a dummy array of structures) is
  // reached from its slot with its offset in the dummy already added.
  bool slot_has_offset = false;
  if (ptr) {
    base_address(ptr);
  } else if (by_address(v)) {
    dummy_arg_addr(v);
    slot_has_offset = true;
  } else {
    zc_emit_id(ZC_OP_LDA, sym(v));
  }
  auto is_const = [](uint32_t c) { return c && (hilVar(c)->Flags & HV_IsConst); };
  // The target of a pointer component of an element of an array of
  // structures, t(i)%p(j): the element holds the descriptor, so its
  // fields are read at their offsets from the element t(i).
  uint32_t elem = 0, elem_owner = 0;
  if (ptr && (op_of(ptr) == OP_R_SUBSCRIPT || op_of(ptr) == OP_L_SUBSCRIPT) && !opnd(ptr, 1)) {
    HilVariable* pv = hilVar(opnd(ptr, 0));
    uint32_t array = pv && pv->h.DictType == DT_POINTER ? hilStructureArrayOf(opnd(ptr, 0)) : 0;
    if (array) {
      elem = ptr;
      elem_owner = array;
    }
  }
  auto element_field = [&](uint32_t c) {
    HilText* x = hilText(elem);
    uint16_t op = x->OpCode;
    uint32_t was = hilTxOpnds(x)[0];
    x->OpCode = OP_L_SUBSCRIPT;
    hilTxOpnds(x)[0] = elem_owner;
    hw_eval(HilTextId(elem));
    x = hilText(elem);
    x->OpCode = op;
    hilTxOpnds(x)[0] = was;
    if (uint32_t off = hilOffsetInElement(c, elem_owner)) {
      ldc_int((int32_t)off);
      zc_emit_BU0(ZC_OP_ADDA);
    }
    zc_emit_id(ZC_OP_IND, sym(c));
  };
  // A component read through the descriptor: in element i of an array of
  // structures (of a dummy array too, not at the address the array is
  // passed at), by its address slot, through the shadow pointer, or as a
  // variable.
  auto component = [&](uint32_t c, bool slot) {
    if (elem) {
      element_field(c);
    } else if (slot) {
      dummy_arg_addr(c);
      zc_emit_id(ZC_OP_IND, sym(c));
    } else if (p) {
      hw_eval(HilTextId(p));
      if (hilVar(c)->CLASS == CLASS_SHADOW)
        zc_load_shadow_field(c);
      else
        zc_emit_id(ZC_OP_IND, sym(c));
    } else {
      zc_emit_id(ZC_OP_LOD, sym(c));
    }
  };
  uint32_t c = r->RelativeVO;
  bool s = c && map_of(c).arg_no != 0;
  // A constant component takes the descriptor's value; without one there
  // the component is read all the same.
  if (c && is_const(c) && d && d->RelativeVO) {
    ldc_desc_value(d->RelativeVO);
  } else if (c) {
    component(c, s);
  } else {
    ldc_int(0);
  }
  uint32_t n = opnd(t, 3);
  for (uint32_t i = 0; i < n; ++i) {
    hw_eval(HilTextId(opnd(t, 4 + (int)i)));
    uint32_t m = i < r->NumberOfBounds ? hilRtdBounds(r)[3 * i + 2] : 0;
    if (!m) internal_error("all multipliers not available for subscript", (int)t);
    if (is_const(m) && d && i < (uint32_t)d->Rank && bounds(d)[i].Multiplier) {
      ldc_desc_value(bounds(d)[i].Multiplier);
    } else {
      component(m, s);
    }
    zc_emit_BU0(ZC_OP_MPY);
    zc_emit_BU0(ZC_OP_ADD);
  }
  // The variable's displacement belongs once to the element's offset, not
  // once per dimension.  A dummy's own slot address holds it already; the
  // target of a pointer (a pointer dummy's too) does not.
  if ((!s || ptr) && !slot_has_offset && var->Offset) {
    ldc_int((int32_t)var->Offset);
    zc_emit_BU0(ZC_OP_ADD);
  }
  zc_emit_BU0(ZC_OP_ADDA);
}

void value_to_temp_addr(uint32_t t, uint32_t dt) {
  hw_eval(HilTextId(t));
  ZC_OPERAND tmp = zc_new_temp(dt);
  if (dt == DT_AGGREGATE) zc_symbols[tmp.id]->size = 1;
  zc_emit_id(ZC_OP_STR, tmp.id);
  zc_emit_id(ZC_OP_LDA, tmp.id);
}

namespace {

bool is_char_dummy(uint32_t v) {
  return dict_class(v) == CLASS_DUMMY_ARG && hilDict(v)->DictType == DT_FORTRAN_CHARACTER;
}

// The length word of a variable's piece (rule of a whole variable).
void var_length(uint32_t v) {
  HilDict* e = hilDict(v);
  if (e->DictKind == DICT_KIND_LITERAL) {
    ldc_int((int32_t)e->DictSize);
  } else if (e->DictType == DT_FORTRAN_BYTE || e->DictType == DT_BYTE_INTEGER) {
    ldc_int(1);
  } else if (declared_length_flag) {
    ldc_int((int32_t)e->DictSize);
    declared_length_flag = false;
  } else if (hilVar(v)->CharLength) {
    hw_eval(HilTextId(hilVar(v)->CharLength));
  } else {
    ldc_int((int32_t)e->DictSize);
  }
}

// The length of one element of an array or of the data behind a pointer.
void elem_length(uint32_t v, uint32_t item) {
  HilDict* e = hilDict(v);
  if (e->DictKind == DICT_KIND_LITERAL) {
    ldc_int((int32_t)e->DictSize);
  } else if (type_of_text(item) == DT_DERIVED_TYPE) {
    HilTextId size_text;
    ldc_int(ScGetDictDataSize(HilDictId(v), &size_text));
  } else if (hilVar(v)->CharLength) {
    hw_eval(HilTextId(hilVar(v)->CharLength));
  } else {
    // Without a length text the element's size is the declared one.
    HilTextId size_text;
    int32_t n = ScGetDictDataSize(HilDictId(v), &size_text);
    if (n < 0 && size_text) hw_eval(size_text);
    else ldc_int(n);
  }
}

uint32_t ref_var(uint32_t t) {
  switch (op_of(t)) {
    case OP_L_VAL: case OP_R_VAL: case OP_L_SUBSCRIPT: case OP_R_SUBSCRIPT: case OP_L_INDIRECT:
    case OP_R_INDIRECT: return opnd(t, 0);
    case OP_L_SUBSTRING: case OP_R_SUBSTRING: return ref_var(opnd(t, 0));
    default: return 0;
  }
}

}  // namespace

int string_pieces(uint32_t t, bool want) {
  switch (op_of(t)) {
    case OP_L_VAL:
    case OP_R_VAL: {
      uint32_t v = opnd(t, 0);
      if (is_char_dummy(v)) {
        dummy_arg_addr(v);
        emit_arg_alias(v, t);
      } else if (hilDict(v)->DictKind == DICT_KIND_VARIABLE && map_of(v).arg_no) {
        if (is_value_arg(v)) {
          value_to_temp_addr(t, DT_AGGREGATE);
        } else {
          dummy_arg_addr(v);
          emit_arg_alias(v, t);
        }
      } else if (type_of_text(t) == DT_FORTRAN_BYTE && is_lit(v)) {
        value_to_temp_addr(t, DT_FORTRAN_BYTE);
      } else if (is_lit(v)) {
        zc_emit_id(ZC_OP_LCA, sym(v));
      } else {
        zc_emit_id(ZC_OP_LDA, sym(v));
      }
      if (!want) return 1;
      var_length(v);
      return 2;
    }
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
      subscript_addr(t);
      if (!want) return 1;
      elem_length(opnd(t, 0), t);
      return 2;
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: {
      uint32_t v = opnd(t, 0);
      hw_eval(HilTextId(opnd(t, 1)));
      if (uint32_t off = v ? zc_field_offset(v, opnd(t, 1)) : 0) {
        ldc_int((int32_t)off);
        zc_emit_BU0(ZC_OP_ADDA);
      }
      if (!want) return 1;
      elem_length(v, t);
      return 2;
    }
    case OP_L_TEMP:
    case OP_PAREN: return string_pieces(opnd(t, 0), want);
    case OP_R_TEMP: {
      // A value copied by bytes (the scalar TRANSFER's source): it is held
      // in a temporary of its own type, whose address is the piece.
      uint32_t dt = type_of_text(t);
      if (dt == DT_FORTRAN_CHARACTER) return string_pieces(opnd(t, 0), want);
      if (dt >= ZC_HIL_TYPE_COUNT || !kZcHilTypes[dt].size) internal_error("unsupported operator in string", (int)t);
      value_to_temp_addr(t, dt);
      if (!want) return 1;
      ldc_int((int32_t)kZcHilTypes[dt].size);
      return 2;
    }
    case OP_L_SUBSTRING:
    case OP_R_SUBSTRING: return substring_pieces(t, want);
    case OP_ASSIGN: {
      hw_assign(HilTextId(t), 0);
      zc_addr(HilTextId(opnd(t, 0)));
      if (!want) return 1;
      uint32_t v = ref_var(opnd(t, 0));
      if (!v) internal_error("unsupported operator in string", (int)t);
      var_length(v);
      return 2;
    }
    case OP_CALL:
      if (!map_of(opnd(t, 0)).if_no) internal_error("unsupported operator in string", (int)t);
      [[fallthrough]];
    case OP_INTRINSIC:
      hw_eval(HilTextId(t));
      if (want) return 2;
      zc_emit_BU0(ZC_OP_POP);
      return 1;
    case OP_CONV:
      value_to_temp_addr(t, DT_FORTRAN_BYTE);
      if (!want) return 1;
      ldc_int(1);
      return 2;
    case OP_COMMA: {
      uint32_t a = opnd(t, 0), b = opnd(t, 1);
      if (op_of(a) == OP_ASSIGN) {
        hw_assign(HilTextId(a), 0);
      } else {
        hw_eval(HilTextId(a));
        if (type_of_text(a) != DT_NULL) zc_emit_BU0(ZC_OP_POP);
      }
      if (type_of_text(b) == DT_NULL)
        internal_error("assertion failed: E_TYPE(E(E_2(expr))) != HDT_NULL (expr)", (int)t);
      string_pieces(b, want);
      return want ? 2 : 1;
    }
    case OP_CONCAT: return string_pieces(opnd(t, 0), true) + string_pieces(opnd(t, 1), true);
    default: internal_error("unsupported operator in string", (int)t);
  }
}

int substring_pieces(uint32_t t, bool want) {
  uint32_t lb = opnd(t, 1), ub = opnd(t, 2);
  hw_eval(HilTextId(opnd(t, 0)));
  int32_t lv = 0, uv = 0;
  bool lc = zc_const_value(HilTextId(lb), &lv), uc = zc_const_value(HilTextId(ub), &uv);
  ZC_OPERAND tmp{0, 0};
  if (!lc) {
    tmp = zc_new_temp(DT_LONG_INTEGER);
    hw_eval(HilTextId(lb));
    zc_emit_id(ZC_OP_STR, tmp.id);
    zc_emit_id(ZC_OP_LOD, tmp.id);
    ldc_int(1);
    zc_emit_BU0(ZC_OP_SUB);
    zc_emit_BU0(ZC_OP_ADDA);
  } else if (lv != 1) {
    ldc_int(lv - 1);
    zc_emit_BU0(ZC_OP_ADDA);
  }
  if (!want) return 1;
  if (lc && uc) {
    uint32_t diff = (uint32_t)uv - (uint32_t)lv;
    ldc_int(diff > 2147483646u ? 0 : (int32_t)diff + 1);
  } else if (hilTxEqual(HilTextId(lb), HilTextId(ub))) {
    ldc_int(1);
  } else {
    hw_eval(HilTextId(ub));
    if (lc) ldc_int(lv);
    else zc_emit_id(ZC_OP_LOD, tmp.id);
    zc_emit_BU0(ZC_OP_SUB);
    ldc_int(1);
    zc_emit_BU0(ZC_OP_ADD);
    // max(n, 0) without a branch: n & ~(n >> 31).
    zc_emit_BU0(ZC_OP_DUP);
    ldc_int(31);
    zc_emit_BU0(ZC_OP_SRA);
    ldc_int(-1);
    zc_emit_BU0(ZC_OP_XORI);
    zc_emit_BU0(ZC_OP_ANDI);
  }
  return 2;
}

// The number of pieces that string_pieces gives for t: it looks through
// the same wrappers (parentheses, temporaries, a comma's value).
int concat_count(uint32_t t) {
  switch (op_of(t)) {
    case OP_CONCAT: return concat_count(opnd(t, 0)) + concat_count(opnd(t, 1));
    case OP_PAREN:
    case OP_L_TEMP: return concat_count(opnd(t, 0));
    case OP_R_TEMP: return type_of_text(t) == DT_FORTRAN_CHARACTER ? concat_count(opnd(t, 0)) : 1;
    case OP_COMMA: return concat_count(opnd(t, 1));
    default: return 1;
  }
}

namespace {
uint32_t char_routine(const char* name, uint32_t result_type) {
  ZC_SYMBOL* s = zc_new_symbol();
  s->dt = ZC_DT_FUNC;
  s->storage_class = ZC_PT_EXT;
  s->name_len = (uint16_t)strlen(name);
  s->name_off = zc_pool_add(s->name_len, name);
  s->nargs = 1;
  s->type = zc_scalar_type(result_type);
  s->flags1 = 0x18;
  s->flags2 = ZC_F2_REF;
  s->linkage = 4;
  s->internal = 1;
  return s->number;
}
}  // namespace

void call_concat(int n) {
  if (!zc_concat_symbol) zc_concat_symbol = char_routine("_krcConcat", DT_NULL);
  zc_emit_call(zc_concat_symbol, (uint16_t)(n + 1));
}

void call_concat_compare(int words) {
  if (!zc_concat_compare_symbol) zc_concat_compare_symbol = char_routine("_krcConcatCmp", DT_LONG_INTEGER);
  zc_emit_call(zc_concat_compare_symbol, (uint16_t)words);
}

// --- stack storage ------------------------------------------------------

namespace {

struct StackNode {
  uint32_t symbol;
  StackNode* next;
};
struct StackLevel {
  bool saved;
  StackNode* list;
};
StackLevel levels[2];
uint32_t current_level;

void check_level(uint32_t l) {
  if (l > 1) internal_error("invalid stack storage level", (int)l);
}
void free_list(StackLevel& s) {
  while (s.list) {
    StackNode* n = s.list->next;
    free(s.list);
    s.list = n;
  }
}

}  // namespace

void stack_reset_unit() {
  for (StackLevel& s : levels) {
    free_list(s);
    s.saved = false;
  }
  current_level = 0;
}

void stack_save(uint32_t l) {
  check_level(l);
  if (l == 1 && levels[1].saved) internal_error("save before restore in stack storage", (int)l);
  free_list(levels[l]);
  levels[l].saved = true;
  current_level = l;
}

void stack_alloc(uint32_t symbol) {
  if (current_level == 0) {
    call_bif(5, 1);
  } else {
    call_rte(32, 1);
  }
  zc_emit_id(ZC_OP_STR, symbol);
  if (current_level == 1) {
    auto* n = static_cast<StackNode*>(malloc(sizeof(StackNode)));
    if (!n) internal_error("malloc failure", 0);
    n->symbol = symbol;
    n->next = levels[1].list;
    levels[1].list = n;
  }
}

void stack_restore(uint32_t l) {
  check_level(l);
  if (current_level == 0) {
    levels[l].saved = false;
    return;
  }
  if (l == 1 && !levels[1].saved) internal_error("restore without save in stack storage", (int)l);
  for (StackNode* n = levels[l].list; n; n = n->next) {
    zc_emit_id(ZC_OP_LOD, n->symbol);
    call_rte(33, 1);
  }
  free_list(levels[l]);
  levels[l].saved = false;
  --current_level;
}

}  // namespace zcx
