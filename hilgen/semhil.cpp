// The translation of the analysed compilation unit into HIL: its HIL unit,
// the dictionary of its scope and the statements of the unit and of its
// contained units, linked as the ENTER statements' children and siblings.
#include "hilgen/hilgen.h"

#include "hilgen/astgen.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/semdrv.h"
#include "sema/symtab.h"

namespace {

int32_t cell(int32_t node, int k) { return ast_cell(static_cast<uint32_t>(node + k)); }
int32_t program_part(int32_t unit) { return cell(unit, AF_unit_ast_program_part); }

}  // namespace

void SemDrvGenerateHil() {
  int32_t root = SemDrvRootUnit();
  if (!root) return;
  if (!SemDrvUnitScope(root)) {
    // A unit without a scope: until the scoping units are set up by the
    // specification semantics every unit is one, and it still gets its
    // (empty) HIL unit so that object creation runs as it did.
    gen_hil_unit();
    return;
  }
  gen_hil_unit();
  init_gen_unit();
  gen_scope_dict(current_scope());
  reset_gen_stmt_counter();
  int32_t chain = 0;
  int32_t enter = UnitAstToHil(program_part(root), &chain);
  set_hil_first_stmt(enter);
  if (ast_cell(static_cast<uint32_t>(root)) != AST_BLOCKDATA_UNIT)
    set_enter_child_proc(enter, SemDrvGenerateScopeHil(cell(root, AF_unit_ast_subprogram_list), &chain));
  gen_alias_sets();
  set_hil_outermost_proc(get_hil_dict(current_scope()));
}

int32_t SemDrvGenerateScopeHil(int32_t units, int32_t* chain) {
  int32_t first = 0, previous = 0;
  for_each_element_word(units, [&](int32_t c) {
    EntityId scope = SemDrvUnitScope(c);
    if (!scope) return;
    push_scope(scope);
    // Each scope's own variable-format list follows its contained
    // procedures; the caller's list follows the last of these siblings.
    int32_t own = 0;
    int32_t e = UnitAstToHil(program_part(c), &own);
    set_enter_child_proc(e, SemDrvGenerateScopeHil(cell(c, AF_unit_ast_subprogram_list), &own));
    pop_scope(scope);
    if (previous) set_enter_sibling_proc(previous, e);
    else first = e;
    previous = e;
  });
  if (previous) set_enter_sibling_proc(previous, *chain);
  return first ? first : *chain;
}

