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
// The address of a fresh entry, growing the array by 100 entries at a time.
HILCOM** new_hil_unit_slot();
// Stores a unit in a fresh entry.
void hil_unit_append(HILCOM* unit);

// Translates the analysed unit into HIL; every unit made is appended to the
// HIL unit table.  Until the translation is built each unit becomes one HIL
// unit that holds only its com area, so that object creation has a unit to
// route.
void SemDrvGenerateHil();
// The HIL of a list of contained units, linked as siblings and ended by
// *chain; returns the first ENTER statement.
int32_t SemDrvGenerateScopeHil(int32_t units, int32_t* chain);

// Sets up a unit's com area: the source language, the options area from
// the working options, and asti_pv, asti_pvsafe, asti_mem and asti_storage
// into the tracked heap's switches; after a message of severity E in the
// source file the unit's optimization level is 0.
void init_hilcom(HILCOM* unit);
// Fills the two options blocks of the com area (UnitOptions, UnitParams)
// from an options record (hil/hilopts.def); the NAME entries of the
// profile lists go into the current unit.
void set_hilcom_opts(HILCOM* unit, const OPTION_RECORD* opts);

// Fills the optimizer's record from the working options; its arrays and
// texts are new and free_asti_opts releases them.
void set_asti_opts(ASTI_PARAMS* params, const OPTION_RECORD* opts);
void free_asti_opts(ASTI_PARAMS* params);
// Fills the link-time step's record from the command-line options;
// free_ipa_link_opts releases its arrays.
void set_ipa_link_opts(IPA_LINK_PARAMS* params, const OPTION_RECORD* opts);
void free_ipa_link_opts(IPA_LINK_PARAMS* params);

// Prints the current unit's HIL into the listing when fe_dump_hil asks.
void dump_hil_unit();
// Appends the unit as FORTRAN 77 to "<source>.f77" ("<source>.f77.f" under
// qvfp); without the file it warns with the name and writes nothing.
void F77Gen(HILCOM* unit);
// Gives the optimizer's driver F77Gen for -qasti=f77.
void HilgenRegisterOptServices();
