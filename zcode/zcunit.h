// The translation of one HIL unit: dictionary, procedure entries,
// statements and labels.
#pragma once
#include "hil/hilcom.h"
#include "zcode/zcode.h"
#include "zcode/zcrec.h"

// Set by the dictionary translation when the unit is a main program.
extern bool zc_unit_main;

void hw_gen_unit(const ZC_PARAMS& params);
// On while an optimized unit is translated: actual arguments get PALI
// records.
bool hw_alias_records_on();
void hw_dictionary();
// SYMA and SYMB records of the alias classes and sets of an optimized unit.
void hw_alias_records();
HilStmtId hw_enter(HilStmtId s, bool secondary, bool own);
void hw_stmt_list(HilStmtId s);
void hw_stmt(HilStmtId s);
// 0: a new label; a statement: its label, made on first request.
LABEL_PAIR hw_stmt_label(HilStmtId s);
void init_proc_stmts();
void hw_local_labels();
// Prints what is not yet translated and stops with an internal error.
[[noreturn]] void hw_not_done(const char* text, int number);
// Debugging records: the type table of a procedure entry (stream 0), the
// debugging type of a dictionary entry's symbol, the symbol records of the
// unit's variables (current stream).
void hw_debug_types();
uint32_t hw_debug_type_of(uint32_t dict);
void hw_debug_symbols();
uint32_t hw_debug_fortran_type(uint32_t dict_type);
// Forgets the global data symbols of the compilation (with intr_init).
void zcunit_reset_compilation();
// Frees the unit's label map and "seen" marks.
void zcunit_reset();
