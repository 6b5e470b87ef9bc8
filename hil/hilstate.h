// The HIL's global state (see hilstate.cpp).
#pragma once
#include <cstdint>

#include "hil/hiltext.h"

struct STACK;

extern int32_t hil_live_units;
extern TX_STACK TxStack;
extern STACK* StmtWalkStack;
// The scratch buffer of the unique-name makers.
extern char* hil_name_buf;
extern uint32_t hil_name_buf_size;
// The dump switches: plain references, initializer table.
extern bool hil_plain_refs;
extern bool hil_init_table;
// How many SSA definitions the bound being computed follows at present.
extern int32_t hil_ssa_depth;
