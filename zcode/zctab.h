// Z-code symbols, types and literals of one compilation, the string pool,
// the map from the current unit's HIL dictionary to Z-code numbers, and the
// operand routines of the statement and expression translators.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

struct ZC_SYMBOL {
  uint8_t kind;  // 3: placed in another symbol (written BUILDB); 0 and 1 alike
  uint32_t dt;   // ZC_DT
  uint32_t storage_class;
  uint8_t align;
  uint32_t number;
  uint32_t size;
  uint32_t owner;
  uint32_t flags1;
  uint32_t flags2;
  uint32_t type;
  uint32_t alias_set;
  uint32_t name_off;
  uint16_t name_len;
  uint32_t name2_off;
  uint16_t name2_len;
  uint32_t offset;
  uint16_t nargs;
  uint8_t linkage;
  uint8_t internal;  // 1, 2 for an internal procedure
};

struct ZC_TYPE {
  uint32_t number;
  uint32_t size;
  uint8_t dt;
  uint8_t align;
};

enum : uint8_t { ZC_MAP_IS_LIT = 1, ZC_MAP_IS_VALUE_ARG = 2, ZC_MAP_IS_ENTRY_ARG = 4 };
struct ZC_DICT_MAP {
  uint32_t id;
  uint32_t elem_no;
  uint8_t flags;
  uint32_t arg_no;
  uint32_t arg_offset;
  uint32_t if_no;
  uint32_t if_dict;
  uint32_t value[4];
};

enum { ZC_OPND_LIT = 1, ZC_OPND_SYM = 2, ZC_OPND_TEMP = 3 };
struct ZC_OPERAND {
  int kind;
  uint32_t id;
};

// The fixed maps by HIL data type and class.
enum { ZC_HIL_TYPE_COUNT = 29, ZC_HIL_CLASS_COUNT = 14 };
struct ZcHilType {
  uint8_t dt;
  uint32_t size;
  uint8_t align;
};
extern const ZcHilType kZcHilTypes[ZC_HIL_TYPE_COUNT];
extern const uint8_t kZcHilClasses[ZC_HIL_CLASS_COUNT];

// The tables of the compilation (ids from 1; entry 0 unused).
extern ZC_SYMBOL** zc_symbols;
extern uint32_t zc_symbol_count, zc_symbol_capacity;
extern ZC_TYPE** zc_types;
extern uint32_t zc_type_count, zc_type_capacity;
extern uint32_t zc_literal_count;
// The unit's dictionary map (dictionary count + 1 entries) and the procedure
// symbol whose frame owns new temporaries.
extern ZC_DICT_MAP* zc_dict_map;
extern uint32_t zc_dict_map_count;
extern uint32_t zc_current_proc;

// The string pool: one buffer for the process, never emptied.
extern unsigned char* zc_pool;
extern uint32_t zc_pool_size, zc_pool_capacity;

ZC_SYMBOL* zc_new_symbol();
ZC_TYPE* zc_new_type();
uint32_t zc_pool_add(uint32_t length, const void* bytes);
uint32_t zc_int_literal(int32_t value);
ZC_OPERAND zc_zero_literal(uint32_t hil_type);
uint32_t zc_scalar_type(uint32_t hil_type);
ZC_OPERAND zc_new_temp(uint32_t hil_type);
ZC_OPERAND zc_text_temp(HilTextId item);
ZC_OPERAND zc_dict_operand(uint32_t dict);
void zc_load_store(int opcode, ZC_OPERAND opnd);
uint32_t expr_tmp_size(HilTextId item);
// The value of a constant integer expression: 1 and *value, or 0.
int zc_const_value(HilTextId item, int32_t* value);

// The chain of the integer-literal table that a value falls into, and
// whether it holds the value (for the tests).
int zc_int_literal_chain_has(int chain, int32_t value);

// Lifetimes: the compilation's tables (when the channels open) and the
// unit's map and scalar types (when a unit's translation starts, with the
// unit's dictionary count).
void zc_tables_reset_compilation();
void zc_tables_reset_unit(uint32_t dict_count);
// Frees everything the tables hold, the string pool included.
void zc_tables_release();
