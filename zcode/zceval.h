// The expression translator: HIL text items as postfix runs of Z-code
// records on the current stream.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Leaves the value of `t` (the address for an OP_L_ item) on the stack.
void hw_eval(HilTextId t);
// An assignment; with want_value its value is left on the stack.
void hw_assign(HilTextId t, int want_value);
// Leaves the address of a reference item.
void zc_addr(HilTextId t);
// LOD of a dummy argument's address slot, plus its offset.
void dummy_arg_addr(uint32_t dict);
// The address of an actual argument (other expressions through a
// temporary), and the same converted to HIL type dt first.
void arg_addr(HilTextId t);
void arg_addr_as(HilTextId t, uint32_t dt);
// CONV to HIL data type dt.
void emit_conv(uint32_t dt);
// The HIL opcodes that hw_op_table covers.
enum { ZC_OP_TABLE_SIZE = 62 };
// The Z-code opcode of a one-record HIL operator, or 0 (UNK).
int zc_op_map(uint32_t hil_opcode);
