// The intrinsic method table, the built-in and run-time routine tables, the
// routine symbols of a compilation (lib_entry) and the calls built on them,
// and the math constants of the intrinsic expansions.
#pragma once
#include <cstdint>

struct IF_TAB_ENTRY {
  int32_t code;  // the row's position; -1 in the end row
  const char* fortran_name;
  int32_t method;      // 1 to 7
  int32_t arg_method;  // 1 the expansion evaluates, 2 by value, 3 by address
  const char* lib_name;
  const char* alt_name;
  int32_t result_type;  // HIL DT_
  int32_t bif_id;
};
struct BIF_TAB_ENTRY {
  int32_t id;
  const char* name;
  int32_t cls;
  int32_t result_type;
};
struct RTE_TAB_ENTRY {
  int32_t id;
  const char* name;
  int32_t result_type;
  int32_t params;
};

enum { IF_TAB_COUNT = 452, IF_TAB_END_ROW = 303, BIF_TAB_COUNT = 83, RTE_TAB_COUNT = 34,
       LIB_CHAINS = 31, MATH_CONST_COUNT = 4 };
extern const IF_TAB_ENTRY if_tab[IF_TAB_COUNT];
extern const BIF_TAB_ENTRY bif_tab[BIF_TAB_COUNT];
extern const RTE_TAB_ENTRY rte_tab[RTE_TAB_COUNT];

// The value bytes of a math constant in the target's order (each double
// little-endian, the larger first) and its length, 8 or 16.
int math_constant_bytes(int index, unsigned char out[16]);

enum { LIB_ADDR = 1, LIB_BIF = 2, LIB_ROUTINE = 3 };
uint32_t lib_name_hash(const char* name, uint32_t length);
uint32_t lib_entry(int kind, const char* name, uint32_t result_type, int32_t params);
uint32_t call_bif(int id, uint16_t n);
uint32_t call_lib(int code, uint16_t n);
uint32_t call_rte(int id, uint16_t n);
uint32_t lib_addr(int code);
uint32_t math_constant(int index);

// The compilation's call option (1 CALL(SYSTEM)); the chains and constants
// are emptied by intr_init and released by intr_finish.
extern int intr_call_system;
void intr_init(int call_system);
void intr_finish();

// The 31 procedure-name chains of the dictionary translation share the
// lifetime: their heads, emptied and released with lib_entry's.
struct ProcNameNode {
  ProcNameNode* next;
  uint32_t symbol;
  uint8_t cls;         // the HIL class of the entry that made it
  uint32_t unit_proc;  // the unit procedure's symbol when it was made
};
extern ProcNameNode* zc_proc_name_chains[LIB_CHAINS];

// The MAX and MIN support procedures that the intrinsic-call translation
// asked for (up to five of each), written at the end of the code stream.
struct ZcMinMaxProc {
  uint32_t proc, arg1, arg2;
  uint32_t dt;  // the HIL type it serves
};
enum { ZC_MINMAX_LIMIT = 5 };
extern ZcMinMaxProc zc_max_procs[ZC_MINMAX_LIMIT], zc_min_procs[ZC_MINMAX_LIMIT];
extern int zc_max_count, zc_min_count;
// The concatenation routine's symbol, the routine that compares
// concatenations piece by piece, and the complex-part symbols
// "_cfloat%d*" by complex kind (0 until first use in a compilation).
extern uint32_t zc_concat_symbol, zc_concat_compare_symbol, zc_cfloat_symbols[3];
