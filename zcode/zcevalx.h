// What the pieces of the expression translator share among themselves:
// operand access, the dictionary map's fields, the type classes, the
// subscript and character-piece routines, stack storage and the intrinsic
// calls.  Not for use outside zcode/.
#pragma once
#include <cstdint>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "zcode/zctab.h"

namespace zcx {

inline uint32_t* opnds(uint32_t t) { return hilTxOpnds(hilText(t)); }
inline uint32_t opnd(uint32_t t, int i) { return opnds(t)[i]; }
inline uint32_t op_of(uint32_t t) { return hilText(t)->OpCode; }
inline uint32_t type_of_text(uint32_t t) { return hilText(t)->TxResultType; }

const ZC_DICT_MAP& map_of(uint32_t d);
inline bool is_lit(uint32_t d) { return (map_of(d).flags & ZC_MAP_IS_LIT) != 0; }
inline bool is_value_arg(uint32_t d) { return (map_of(d).flags & ZC_MAP_IS_VALUE_ARG) != 0; }
inline uint32_t sym(uint32_t d) { return map_of(d).id; }
uint8_t dict_class(uint32_t d);
// Reached through an address word: a dummy argument passed by address, a
// part of one, a dummy procedure.
inline bool by_address(uint32_t d) {
  const ZC_DICT_MAP& m = map_of(d);
  return m.arg_no && !(m.flags & (ZC_MAP_IS_VALUE_ARG | ZC_MAP_IS_LIT));
}
// The array descriptor of a variable, or null.
HilArrayDesc* array_desc(uint32_t d);

inline bool int_like(uint32_t dt) { return (dt >= 1 && dt <= 8) || (dt >= 15 && dt <= 18) || dt == 20; }
inline bool signed_like(uint32_t dt) { return (dt >= 1 && dt <= 4) || (dt >= 15 && dt <= 18) || dt == 20; }
inline bool arithmetic(uint32_t dt) { return (dt >= 1 && dt <= 18) || dt == 20; }

void ldc_int(int32_t v);
void immediate_addr(uint32_t lit, uint32_t dt);
void check_same_types(uint32_t t);

// The Z-code symbol a reference names (0 for other items) and the PALI
// record of an actual argument whose symbol lies in an alias set.
uint32_t ref_symbol(uint32_t t);
// The offset at which field v is read or stored from the address base
// yields: from an element of an array of structures (a subscript), the
// field's offset in the element.
uint32_t zc_field_offset(uint32_t v, uint32_t base);
// The offset of v from the outermost entry it lies inside: what a load or
// store of v at an address adds to it.
uint32_t zc_inside_offset(uint32_t v);
// The load of v, the data object of a pointer (a SHADOW entry) or a field
// of it, from the address of that object on the stack: at v's offset in
// the object, whether the object's owners end in storage of this unit (the
// target of a pointer component of a variable) or nowhere.
void zc_load_shadow_field(uint32_t v);
void emit_arg_alias(uint32_t proc, uint32_t arg);
// The symbols that temporaries of one actual argument added.
void pending_alias_add(uint32_t symbol);

// Subscripts, character pieces, concatenation (zcsubs.cpp).
void subscript_addr(uint32_t t);
void subscript_rtd(uint32_t t);
int string_pieces(uint32_t t, bool want_length);
int substring_pieces(uint32_t t, bool want_length);
int concat_count(uint32_t t);
void call_concat(int n);
// Calls the comparison of two strings given as pieces: the words on the
// stack are the count, the number of right pieces, then the pieces.
void call_concat_compare(int words);
void value_to_temp_addr(uint32_t t, uint32_t dt);
// Set before the operand whose first variable piece must use its declared
// size; cleared by that piece.
extern bool declared_length_flag;
// Both levels cleared, the current level 0: at the start of each unit.
void stack_reset_unit();
void stack_save(uint32_t level);
void stack_restore(uint32_t level);
void stack_alloc(uint32_t symbol);

// Intrinsic calls and the MAX and MIN support procedures (zcintrcall.cpp).
void op_intrinsic(uint32_t t);
// The support procedure "_Max.."/"_Min.." for HIL type dt, made on first use;
// 0 for a type without one.
uint32_t max_min_proc(bool is_max, uint32_t dt);

}  // namespace zcx
