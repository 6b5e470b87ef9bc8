// The semantic driver: the order of the semantic passes over a compilation
// unit and their recursion over contained units.
#include "sema/semdrv.h"

#include <algorithm>
#include <vector>

#include "diag/msgnames.h"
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
#include "sema/semstate.h"
#include "sema/spec/globals.h"
#include "sema/spec/spcast.h"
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

// The unit's own global name: the name of its statement; a main program is
// "main" in the object besides, and an unnamed block data "" (the name is
// then placed at the statement's first token).
void note_unit_name(int32_t root, int kind) {
  int32_t stmt = cell(root, AF_unit_ast_unit_stmt);
  int32_t name_node = 0, message = 0;
  switch (kind) {
    case AST_PROGRAM_UNIT:
      message = 5107;
      name_node = stmt ? cell(stmt, AF_program_stmt_ast_name) : 0;
      break;
    case AST_MODULE_UNIT:
      message = 5108;
      name_node = stmt ? cell(stmt, AF_module_stmt_ast_name) : 0;
      break;
    case AST_BLOCKDATA_UNIT:
      message = 5109;
      name_node = stmt ? cell(stmt, AF_blockdata_stmt_ast_name) : 0;
      break;
    case AST_SUBROUTINE_UNIT:
      message = 5110;
      name_node = stmt ? cell(stmt, AF_subroutine_stmt_ast_name) : 0;
      break;
    case AST_FUNCTION_UNIT:
      message = 5111;
      name_node = stmt ? cell(stmt, AF_function_stmt_ast_name) : 0;
      break;
    default: return;
  }
  if (name_node) spc_note_global(message, name_node);
  if (kind == AST_PROGRAM_UNIT || (kind == AST_BLOCKDATA_UNIT && !name_node)) {
    TokenId t = stmt ? left_token(NodeId::from_word(stmt)) : TokenId();
    SRC_POS p = t.is_null() ? NO_POS : token_record(t).pos;
    spc_global_names().push_back({kind == AST_PROGRAM_UNIT ? "main" : "", message, p});
  }
}

// A dummy argument of the unit statement that is still of the error type
// after the unit (IMPLICIT NONE, no declaration, no use that reported it)
// has no type to pass it with: 5082 at its name, unless the unit already
// failed (a use of it reported 5082 then).
void check_untyped_dummies(int32_t unit) {
  if (unit_severity >= SEV_S) return;
  int32_t stmt = cell(unit, AF_unit_ast_unit_stmt);
  int32_t list = 0;
  switch (ast_cell(static_cast<uint32_t>(unit))) {
    case AST_SUBROUTINE_UNIT: list = stmt ? cell(stmt, AF_subroutine_stmt_ast_dummy_arg_list) : 0; break;
    case AST_FUNCTION_UNIT: list = stmt ? cell(stmt, AF_function_stmt_ast_dummy_arg_list) : 0; break;
    default: return;
  }
  // The result of a function, likewise: never given a value, it was never
  // reported, and it has no type to return.
  if (ast_cell(static_cast<uint32_t>(unit)) == AST_FUNCTION_UNIT && stmt) {
    EntityId f(cell(unit, AF_unit_ast_symref));
    EntityId r = f && entity_kind(f) == FUNCTION_KIND ? sym_ent(f, proc_f::result) : NO_ENTITY;
    int32_t at = cell(stmt, AF_function_stmt_ast_result_name);
    if (!at) at = cell(stmt, AF_function_stmt_ast_name);
    if (r && at && entity_kind(r) == VARIABLE_KIND && sym_word(r, var_f::type_kind) == ERROR_TYPE_CODE &&
        spc_ast::node_kind(at) == AST_NAME)
      spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, at, spc_ast::name_node_text(at));
  }
  // Each untyped dummy once, at its first mention (in the unit statement,
  // else in the first ENTRY statement that has it).
  std::vector<int32_t> reported;
  auto check_list = [&reported](int32_t dummies) {
    for_each_element_word(dummies, [&reported](int32_t element) {
      int k = spc_ast::node_kind(element);
      if (k == AST_VAL_ARG || k == AST_REF_ARG) element = cell(element, AF_qualified_arg_spec_ast_expr);
      if (spc_ast::node_kind(element) != AST_NAME) return;
      EntityId d(cell(element, AF_name_ast_symref));
      if (!d || entity_kind(d) != DUMMY_VARIABLE_KIND) return;
      EntityId v = sym_ent(d, dummy_f::dummy_arg);
      if (!v || entity_kind(v) != VARIABLE_KIND || sym_word(v, var_f::type_kind) != ERROR_TYPE_CODE) return;
      if (std::find(reported.begin(), reported.end(), v.v) != reported.end()) return;
      reported.push_back(v.v);
      spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, element, spc_ast::name_node_text(element));
    });
  };
  check_list(list);
  // The dummies of the unit's ENTRY statements likewise (an untyped one
  // reached the translation without a type and stopped it).
  int32_t part = program_part(unit);
  if (part > 0)
    for_each_element_word(cell(part, AF_program_part_ast_entry_stmt_list),
                          [&check_list](int32_t entry) { check_list(cell(entry, AF_entry_stmt_ast_dummy_arg_list)); });
}

// A common block's name is a global name, which no other global entity of
// the program may have: an external procedure that the unit references
// (CALL FOO, a function reference, an interface body, EXTERNAL) under the
// name of one of its named common blocks is refused at the block, with
// the message that names a common block where it must not be (5125): the
// object would otherwise hold the block and the procedure under one
// symbol.  The unit's own name is checked at the COMMON statement, and a
// procedure that another unit of the file defines by the driver.  The
// external procedures found are noted for the driver (spc_external_refs),
// which checks them against the common blocks of the file's other units.
void check_common_names_against_procedures(EntityId unit) {
  std::vector<const SpcGlobalName*> commons;
  for (const SpcGlobalName& g : spc_global_names())
    if (g.message == 0) commons.push_back(&g);
  if (symtab.sym_space_top <= 5) return;
  std::vector<bool> reported(commons.size(), false);
  auto note_reference = [](EntityId e, const char* n) {
    for (const SpcExternalRef& r : spc_external_refs())
      if (r.name == n) return;
    // The first token of the unit that spells the name.
    SRC_POS pos = NO_POS;
    for (int32_t t = unit_first_token; t < lex_index; ++t)
      if (lex_tokens[t].name == entity_name(e)) {
        pos = lex_tokens[t].pos;
        break;
      }
    spc_external_refs().push_back({n, pos});
  };
  auto visit = [&](auto&& self, EntityId first) -> void {
    for (EntityId e = first; e; e = entity_next_in_scope(e)) {
      int k = entity_kind(e);
      if ((k == SUBROUTINE_KIND || k == FUNCTION_KIND || k == EXTERNAL_KIND) && e != unit) {
        uint32_t a = sym_bits(e, proc_f::procedure_attrs);
        if ((a & EXTERNAL_PROCEDURE) && !(a & (INTRINSIC_PROCEDURE | INTERNAL_PROCEDURE | MODULE_PROCEDURE))) {
          const char* n = name_id_text(entity_name(e));
          if (n) note_reference(e, n);
          for (size_t i = 0; n && i < commons.size(); ++i) {
            if (reported[i] || commons[i]->name != n) continue;
            reported[i] = true;
            log_message(msg::K5125_COMMON_BLOCK_NAME_MUST_NOT, commons[i]->pos, commons[i]->pos, n);
          }
        }
      }
      if (is_scope_kind(k) && sym_word(e, scope_f::scope_head) != 0) self(self, sym_ent(e, scope_f::scope_head));
    }
  };
  visit(visit, EntityId(5));
}

}  // namespace

void SemDrvAnalyzeUnit() {
  int32_t root = ast_root();
  reset_position();
  sema_reset_unit();
  create_intrinsic_type_entities();
  if (is_unit_node(root)) {
    int kind = ast_cell(static_cast<uint32_t>(root));
    note_unit_name(root, kind);
    SemDrvPass1(root);
    if (kind == AST_MODULE_UNIT) {
      SemDrvCheckNoExecutables(root, msg::K5201_A_MODULE_SPECIFICATION_SECTION);
      check_module_entities(root);
    } else if (kind == AST_BLOCKDATA_UNIT) {
      SemDrvCheckNoExecutables(root, msg::K5200_A_BLOCK_DATA_UNIT_MUST);
    }
    SemDrvPass2(root);
    check_deferred_args();
    check_common_names_against_procedures(unit_scope(root));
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
  check_untyped_dummies(unit);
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
