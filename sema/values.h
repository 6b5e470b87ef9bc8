// The value table: the constant values of a compilation unit as raw target
// bytes in one growable pool, reached through 4-aligned byte offsets.
//
// Formats: integers and logicals little-endian in 1, 2 or 4 bytes; INTEGER(8)
// and LOGICAL(8) as two 32-bit words, the high word first; REAL(4) and
// REAL(8) IEEE in memory order; REAL(16) double-double (the larger REAL(8)
// first); COMPLEX the real part, then the imaginary part; CHARACTER the
// characters.  The buffer lives for the run; init_symbol_table empties it.
#pragma once
#include <cstdint>

#include "sema/symid.h"

struct ValueTable {
  uint8_t* buffer = nullptr;
  int32_t value_table_top = 0;   // next free byte, a multiple of 4
  int32_t value_table_size = 0;  // capacity in bytes
};
extern ValueTable value_table;

constexpr int32_t VALUE_TABLE_GROWTH = 131076;

ValueId get_value_table_space(int32_t bytes);
void set_value_table_top(int32_t top);
// The bytes at an offset; valid until the next reservation.
inline uint8_t* value_bytes(ValueId v) { return value_table.buffer + v.v; }
// 32-bit word access at a 4-aligned offset plus a byte displacement.
int32_t value_word(ValueId v, int32_t byte_offset = 0);
void set_value_word(ValueId v, int32_t byte_offset, int32_t word);

EntityId create_literal(int32_t text, int32_t type_kind, ValueId value, int32_t bytes);
int32_t literal_int_value(EntityId literal);
ValueId store_logical_literal(int32_t node);
ValueId store_real_literal(int32_t node);

void value_table_reset();    // unit: empties the table
void value_table_release();  // run: frees the buffer
