// Assumed character length: where CHARACTER*(*) is allowed, and the repair
// of an entity where it is not.
#include "diag/msgnames.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"

namespace {

// Leaves the entity as a CHARACTER of constant length 1, so later code finds a definite length.
void repair(EntityId v) {
  sym_word(v, var_f::constant_length) = 1;
  sym_word(v, var_f::expr_length) = 0;
  clear_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
}

}  // namespace

// Returns 1 where the assumed length may stand: for dummies, named constants and functions both
// defined and external. Otherwise the entity is repaired and the result is 0; a node of 0
// suppresses only the message.
int check_assumed_length_variable(EntityId v, int32_t node) {
  uint32_t attrs = sym_bits(v, var_f::variable_attrs);
  if (attrs & IS_DUMMY) return 1;
  if (attrs & IS_CONSTANT) return 1;
  EntityId f = sym_ent(v, var_f::function);
  if (f) {
    uint32_t pa = sym_bits(f, proc_f::procedure_attrs);
    if ((pa & DEFINED_PROCEDURE) && (pa & EXTERNAL_PROCEDURE)) return 1;
  }
  repair(v);
  if (node) spc_report(msg::K4491_VARIABLE_WITH_ASSUMED, node, entity_name_text(v));
  return 0;
}

// Repairs only functions declared by interface or as external and not defined here.
void check_function_result_length(EntityId v, int32_t node) {
  EntityId f = sym_ent(v, var_f::function);
  if (!f) return;
  uint32_t pa = sym_bits(f, proc_f::procedure_attrs);
  if (pa & DEFINED_PROCEDURE) return;
  if (!(pa & (INTERFACE_PROCEDURE | EXTERNAL_PROCEDURE))) return;
  repair(v);
  if (node) spc_report(msg::K4054_CHARACTER_LENGTH_OF_EXTERNAL, node, entity_name_text(v));
}
