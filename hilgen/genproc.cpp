// The dictionary of a scope and the procedure entries of the program units:
// the main program, block data and modules, each with its ENTER statement.
#include <cstdint>

#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hilgen/astgen.h"
#include "sema/entity.h"
#include "sema/symtab.h"

namespace {

// Bits of a PROCEDURE descriptor's Flags, counted from the top bit in the
// order the HIL dump names them (HasPrototype is bit 31).
constexpr uint32_t proc_flag(int position) { return 1u << (31 - position); }
constexpr uint32_t PF_IS_MAIN = proc_flag(10);
constexpr uint32_t PF_IS_BLOCK_DATA = proc_flag(13);
constexpr uint32_t PF_IS_NOT_RECURSIVE = proc_flag(16);
constexpr uint32_t PF_IS_MODULE = proc_flag(20);

// The storage class of ordinary variables of the scope being translated.
uint8_t default_class = CLASS_AUTO;

HilVariable* var_of(uint32_t d) { return reinterpret_cast<HilVariable*>(hilDict(d)); }

// A procedure variable of the given name and class with a PROCEDURE
// descriptor of no arguments.
uint32_t unit_proc_var(const char* name, uint32_t flags) {
  uint32_t d = hilCreateProcVar(hilCreateName(name)).raw();
  uint32_t desc = hilCreateProcDesc(0).raw();
  var_of(d)->CLASS = CLASS_EXT_DEF;
  var_of(d)->Descriptor = desc;
  reinterpret_cast<HilProcDesc*>(hilDesc(desc))->Flags |= flags;
  return d;
}

void unit_entry(EntityId e, const char* name, uint32_t flags, uint32_t src_kind) {
  uint32_t d = unit_proc_var(name, flags);
  sym_word(e, unit_f::hil_dict) = static_cast<int32_t>(d);
  sym_word(e, unit_f::entry_stmt) = static_cast<int32_t>(hilCreateEnterStmt(src_kind, HilDictId(d)).raw());
}

}  // namespace

void gen_main_program(EntityId e) { unit_entry(e, "main", PF_IS_MAIN | PF_IS_NOT_RECURSIVE, SRC_KIND_F_PROGRAM); }

void gen_block_data(EntityId e) { unit_entry(e, entity_name_text(e), PF_IS_BLOCK_DATA, SRC_KIND_F_BLOCK_DATA); }

void gen_module_dict(EntityId m) {
  EntityId data = EntityId(sym_word(m, unit_f::mod_common));
  if (data && sym_word(data, common_f::hil_dict)) return;
  if (m.v >= 0) unit_entry(m, entity_name_text(m), PF_IS_MODULE, SRC_KIND_F_MODULE);
  if (!data || sym_word(data, common_f::size) == 0) return;
  uint32_t d = hilCreateVariable(hilCreateName(entity_name_text(m))).raw();
  HilVariable* v = var_of(d);
  v->CLASS = CLASS_EXT_MDEF;
  v->h.DictType = DT_COMMON;
  v->h.DictSize = static_cast<uint32_t>(sym_word(data, common_f::size));
  v->Flags |= HV_IsModuleData;
  sym_word(data, common_f::hil_dict) = static_cast<int32_t>(d);
}

// The scope's own procedure entry.  The symbols of the scope get their
// entries with the dictionary translation of variables and procedures.
void gen_scope_dict(EntityId scope) {
  uint8_t saved = default_class;
  switch (entity_kind(scope)) {
    case PROGRAM_KIND:
      default_class = CLASS_AUTO;
      gen_main_program(scope);
      break;
    case MODULE_KIND:
      default_class = CLASS_STATIC;
      gen_module_dict(scope);
      break;
    case BLOCKDATA_KIND:
      default_class = CLASS_STATIC;
      gen_block_data(scope);
      break;
    default: break;
  }
  default_class = saved;
}

// The scope's ENTER statement closed by the EXIT of its END; the
// statements between them come with the statement translation.
int32_t UnitAstToHil(int32_t, int32_t*) {
  EntityId scope = current_scope();
  if (!scope) return 0;
  uint32_t enter = static_cast<uint32_t>(sym_word(scope, unit_f::entry_stmt));
  if (!enter) return 0;
  HilStmtId exit = hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId(enter));
  hilLinkStmts(HilStmtId(enter), exit);
  return static_cast<int32_t>(enter);
}
