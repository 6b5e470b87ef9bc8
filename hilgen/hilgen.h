// What the driver uses of the translation into HIL: the HIL unit table,
// the set-up of a unit's com area, the parameter records of the optimizer
// and of the link-time interprocedural step, and the HIL dump.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "ipa/astiipa.h"
#include "opt/astidrvr.h"
#include "support/options.h"

// The HIL unit table: the units made by HIL generation, handed to the
// optimizer and walked and emptied by object creation.
extern HILCOM** hil_unit_table;
extern int32_t hil_unit_capacity;
extern int32_t hil_unit_count;
// Appends a unit, growing the array by 100 entries at a time.
void hil_unit_append(HILCOM* unit);

// Translates the analysed unit into HIL; every unit made is appended to the
// HIL unit table.  Until the translation is built each unit becomes one HIL
// unit that holds only its com area, so that object creation has a unit to
// route.
void SemDrvGenerateHil();
// The HIL of a list of contained units, linked as siblings and ended by
// *chain; returns the first ENTER statement.
int32_t SemDrvGenerateScopeHil(int32_t units, int32_t* chain);

// A new unit's com area, set up from the working options; it also copies
// asti_pv, asti_mem, asti_storage and asti_pvsafe into the tracked heap's
// switches.
HILCOM* init_hilcom();

// Fills the optimizer's record from the working options; the two texts in
// it are new and the caller releases them.
void set_asti_opts(ASTI_PARAMS* params, const OPTION_RECORD* opts);
// Fills the link-time step's record from the command-line options.
void set_ipa_link_opts(IPA_LINK_PARAMS* params, const OPTION_RECORD* opts);

// Prints the current unit's HIL into the listing when its dump option asks.
void dump_hil_unit();
