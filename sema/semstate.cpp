// The semantic analysis' globals by lifetime, and the reset of the unit.
// The specification and statement parts list their own in
// sema/spec/spcstate.cpp and sema/stmt/stmtstate.cpp.  The globals of
// symtab.cpp, values.cpp and modtab.cpp, which other files declare, are
// defined below; the file named before a name is the one that sets it.
//
// Run (never reset; released only by symtab_release):
//   symtab.cpp    sym_pages (the pages of the entity space),
//                 name_scope_stack (the innermost entity of each name),
//                 module_symbol_table's segment array: storage whose
//                 capacity is kept from unit to unit
//   values.cpp    value_table's buffer
//   modtab.cpp    mtab's and seginfo's arrays, mtab_capacity,
//                 seginfo_capacity
//   The tables of the intrinsics, the folding kernels, the attribute and
//   entity kinds and the I/O specifiers are constant.
//
// Program unit (sema_reset_unit):
//   symtab.cpp    symtab (the unit's table: scopes, levels, standard types,
//                 implicit letters), the pages' contents, name_scope_stack's
//                 slots (init_symbol_table)
//   values.cpp    value_table's top (init_symbol_table)
//   modtab.cpp    mtab_count, module_symbol_table.count and the loaded
//                 modules' images (reset_module_table)
//   modload.cpp   rename_table, only_group (reset_module_table)
//   semmsg.cpp    long_implied_dos (SemMsgResetUnit)
//   dummychk.cpp  volatile_arg_head (procref_reset_unit)
//   sema/spec     spc_reset_unit (listed in spcstate.cpp; it also resets
//                 declstate.cpp's char_length_source and globals.cpp's
//                 unit_globals and unit_external_refs)
//   sema/stmt     stmt_reset_unit (listed in stmtstate.cpp)
//
// Source file: the statement part's ccf_rc (stmt_reset_file, from the
// driver's file reset).
//
// One construct, set afresh by each use before it reads them:
//   modwrite.cpp  saved_words (a module written; put back after it)
//   align.cpp     current_align_dummy (an ALIGN directive)
//   dtype.cpp     last_component_cell (a derived-type definition)
//   hpf.cpp       hpf_combined_attributes (a combined directive)
//   helpers.cpp   types_under_comparison (the pairs of one type comparison,
//                 popped as it returns)
//   iocommon.cpp  io_spec_table (an I/O statement's specifiers)
//   ioconnect.cpp inquire_names (an INQUIRE or OPEN statement's names)
#include "sema/semstate.h"

#include "sema/entity.h"
#include "sema/expr/semmsg.h"
#include "sema/module/modfile.h"
#include "sema/semmod.h"
#include "sema/spec/spec.h"
#include "sema/stmt/procref.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "sema/values.h"

// The symbol table and the value table.
SymSpacePages sym_pages;
ModuleSymbolSpace module_symbol_table;
SymtabUnit symtab;
NameScopeStack name_scope_stack;
ValueTable value_table;
// The table of loaded modules and the segments of their entities.
MTabEntry* mtab = nullptr;
int32_t mtab_count = 0;
int32_t mtab_capacity = 0;
SegInfo* seginfo = nullptr;
int32_t seginfo_capacity = 0;

void sema_reset_unit() {
  init_symbol_table();
  spc_reset_unit();
  procref_reset_unit();
  reset_module_table();
  SemMsgResetUnit();
  stmt_reset_unit();
}
