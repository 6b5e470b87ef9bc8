// The semantic driver: the order of the semantic passes over a compilation
// unit and their recursion over contained units.
#include "sema/semdrv.h"

#include "sema/expr/semmsg.h"

#include "diag/msglog.h"
#include "support/trace.h"
#include "support/options.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/semmod.h"
#include "sema/semspec.h"
#include "sema/spec/spec.h"
#include "sema/semstmt.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"

EntityId SemDrvUnitScope(int32_t unit) { return EntityId(ast_cell(static_cast<uint32_t>(unit + AF_unit_ast_symref))); }

namespace {

int32_t cell(int32_t node, int k) { return ast_cell(static_cast<uint32_t>(node + k)); }
EntityId unit_scope(int32_t unit) { return SemDrvUnitScope(unit); }
int32_t program_part(int32_t unit) { return cell(unit, AF_unit_ast_program_part); }

// The unit node in cell 0, or 0 when the pool is empty or holds no unit.
int32_t ast_root() { return ast_next_cell == 0 ? 0 : ast_cell(0); }

bool is_unit_node(int32_t node) {
  if (node <= 0) return false;
  switch (ast_cell(static_cast<uint32_t>(node))) {
    case AST_PROGRAM_UNIT:
    case AST_MODULE_UNIT:
    case AST_BLOCKDATA_UNIT:
    case AST_FUNCTION_UNIT:
    case AST_SUBROUTINE_UNIT: return true;
    default: return false;
  }
}

bool sym_debug() { return is_debug_keyword("sym", file_options.fe_debug_list.value); }

void reset_position() { semantic_position = SEMANTIC_POSITION{-1, -1, -1}; }

}  // namespace

void SemDrvAnalyzeUnit() {
  int32_t root = ast_root();
  reset_position();
  init_symbol_table();
  spc_reset_unit();
  procref_reset_unit();
  create_intrinsic_type_entities();
  reset_module_table();
  SemMsgResetUnit();
  if (is_unit_node(root)) {
    int kind = ast_cell(static_cast<uint32_t>(root));
    SemDrvPass1(root);
    if (kind == AST_MODULE_UNIT) {
      SemDrvCheckNoExecutables(root, 5201);
      check_module_entities(root);
    } else if (kind == AST_BLOCKDATA_UNIT) {
      SemDrvCheckNoExecutables(root, 5200);
    }
    SemDrvPass2(root);
    check_deferred_args();
    SemDrvStorageLayout(root);
    SemDrvDataPass(root);
    if (kind == AST_MODULE_UNIT) module_write(root);
  }
  reset_position();
}

void SemDrvPass1(int32_t unit) {
  EntityId before = current_scope();
  spc_setup_scope(unit);
  if (current_scope() == before) {
    ast_cell(static_cast<uint32_t>(unit + AF_unit_ast_symref)) = 0;
    return;
  }
  EntityId scope = current_scope();
  ast_cell(static_cast<uint32_t>(unit + AF_unit_ast_symref)) = scope.v;
  int scope_kind = entity_kind(scope);
  EntityId host = scope_kind >= PROGRAM_KIND && scope_kind <= FUNCTION_KIND
                      ? sym_ent(scope, unit_f::parent_scope)
                      : NO_ENTITY;
  if (host && entity_kind(host) == DEFAULT_SCOPE_KIND) ast_int_one();
  int32_t part = program_part(unit);
  spc_pass1(part);
  if (sym_debug()) {
    listing_printf("After pass 1 - scope=%d\n****\n", scope.v);
    dump_symbol_table();
  }
  spc_procedure_types(unit, scope);
  spc_pass2(unit, part);
  if (sym_debug()) {
    listing_printf("After pass 2 - scope=%d\n****\n", scope.v);
    dump_symbol_table();
  }
  hpf_specification_driver(part);
  for_each_element_word(cell(unit, AF_unit_ast_subprogram_list), [](int32_t c) {
    EntityId remembered = current_scope();
    SemDrvPass1(c);
    if (current_scope() != remembered) pop_scope(current_scope());
  });
}

void SemDrvCheckNoExecutables(int32_t unit, int message) {
  int32_t part = program_part(unit);
  if (part == 0) return;
  int32_t list = cell(part, AF_program_part_ast_execution_part_construct_list);
  if (list == 0 || cell(list, LIST_FIRST) == 0) return;
  int32_t first = cell(cell(list, LIST_FIRST), LINK_ELEMENT);
  int32_t last = cell(cell(list, LIST_LAST), LINK_ELEMENT);
  SRC_POS from = token_record(left_token(NodeId::from_word(first))).pos;
  SRC_POS to = token_record(right_token(NodeId::from_word(last))).pos;
  log_message(message, from, to);
  ast_cell(static_cast<uint32_t>(list + LIST_FIRST)) = 0;
  ast_cell(static_cast<uint32_t>(list + LIST_LAST)) = 0;
  ast_cell(static_cast<uint32_t>(list + LIST_COUNT)) = 0;
}

void SemDrvPass2(int32_t unit) {
  if (!unit_scope(unit)) return;
  int32_t part = program_part(unit);
  check_generic_interfaces(part);
  spc_stmt_functions(part);
  executable_stmts(part);
  check_spec_expr_names();
  for_each_element_word(cell(unit, AF_unit_ast_subprogram_list), [](int32_t c) {
    EntityId scope = unit_scope(c);
    if (!scope) return;
    push_scope(scope);
    SemDrvPass2(c);
    pop_scope(scope);
  });
}

void SemDrvDataPass(int32_t unit) {
  if (!unit_scope(unit)) return;
  spc_data_stmts(program_part(unit));
  for_each_element_word(cell(unit, AF_unit_ast_subprogram_list), [](int32_t c) {
    EntityId scope = unit_scope(c);
    if (!scope) return;
    push_scope(scope);
    SemDrvDataPass(c);
    pop_scope(scope);
  });
}

void SemDrvStorageLayout(int32_t unit) {
  EntityId scope = unit_scope(unit);
  if (!scope) return;
  EntityId remembered = current_scope();
  set_current_scope(NO_ENTITY);
  int32_t part = program_part(unit);
  int32_t equivalences = part ? cell(part, AF_program_part_ast_equivalence_stmt_list) : 0;
  spc_storage_association(equivalences, sym_ent(scope, unit_f::equiv_head), sym_ent(scope, unit_f::common_head));
  for_each_element_word(cell(unit, AF_unit_ast_subprogram_list), [](int32_t c) { SemDrvStorageLayout(c); });
  set_current_scope(remembered);
}

int32_t SemDrvRootUnit() {
  int32_t root = ast_root();
  return is_unit_node(root) ? root : 0;
}
