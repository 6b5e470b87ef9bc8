// Production actions of program units: main programs, modules, block data,
// functions and subroutines with their headings and END statements, USE,
// CONTAINS, and the program parts that collect a unit's statements.
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/nametab.h"
#include "parser/placement.h"
#include "parser/spans.h"
#include "parser/stmtchk.h"

namespace {

// Puts a unit node together: an omitted program part or subprogram list
// becomes an empty one, the span runs from the heading to the END
// statement, and the END statement is checked and placed.
NodeId assemble_unit(int32_t kind, NodeId unit_stmt, NodeId part, ListId subprograms, NodeId end) {
  TokenId left;
  // A main program may lack its heading. It then starts at the unit's recorded first token if it
  // has statements or subprograms, and at the END statement if it has nothing else.
  if (unit_stmt)
    left = stmt_left_token(unit_stmt);
  else if (part || subprograms)
    left = TokenId::from_word(unit_first_token);
  else
    left = stmt_left_token(end);
  // These defaults must come after the choice of the left token, which relies on a missing part or
  // list still being absent.
  if (!part) part = new_program_part();
  // A block data unit cannot contain subprograms, so it gets an empty list whatever is passed.
  if (!subprograms || kind == AST_BLOCKDATA_UNIT) subprograms = new_list_head();
  NodeId unit = new_ast_record(kind);
  set_field(unit, FLD_unit_ast_unit_stmt, unit_stmt);
  set_field(unit, FLD_unit_ast_program_part, part);
  set_field(unit, FLD_unit_ast_subprogram_list, subprograms);
  set_field(unit, FLD_unit_ast_end_stmt, end);
  TokenId right = stmt_right_token(end);
  set_field(unit, FLD_unit_ast_span, new_span(left, right));
  // Called last because it is given the unit: the cells and the span have to be filled in by then.
  check_end_statement(unit, right);
  return unit;
}

// An internal subprogram may not contain internal subprograms of its own:
// they are reported and left out.
void internal_unit(int32_t kind, int msgno) {
  // $3 is not passed on, so the unit ends up with an empty list. It stays usable after the
  // message.
  NodeId unit = assemble_unit(kind, rhs_node(1), rhs_node(2), NO_LIST, rhs_node(4));
  if (rhs(3)) log_about(msgno, unit);
  set_result(unit);
}

void module_unit(int32_t kind) {
  // Despite its name this also serves external functions and subroutines and main programs with a
  // heading: their productions share the order heading, part, subprograms, END.
  set_result(assemble_unit(kind, rhs_node(1), rhs_node(2), rhs_list(3), rhs_node(4)));
}

// Headings: label_opt KEYWORD name eos.
NodeId heading(int32_t kind, int name_cell) {
  NodeId node = new_statement_node(kind, rhs_node(1), rhs(2), rhs(4));
  set_field(node, name_cell, rhs_node(3));
  return node;
}

// END statements: label_opt END eos, and label_opt END-keyword name_opt eos.
NodeId end_bare(int32_t kind) { return new_statement_node(kind, rhs_node(1), rhs(2), rhs(3)); }

// A null keyword skips the language level check. END MODULE uses that, because module_action
// already reports the module as a whole.
NodeId end_named(int32_t kind, const char* keyword) {
  NodeId node = new_statement_node(kind, rhs_node(1), rhs(2), rhs(4));
  set_field(node, FLD_end_stmt_ast_name, rhs_node(3));
  if (keyword != nullptr) check_77std_statement(node, keyword);
  return node;
}

}  // namespace

// ---- Main programs, modules, block data ----

void main_program_bare_action() {
  // With neither heading nor part, the span depends on $1: if there are no subprograms either, it
  // starts at the END statement.
  set_result(assemble_unit(AST_PROGRAM_UNIT, NO_NODE, NO_NODE, rhs_list(1), rhs_node(2)));
}

void main_program_action() {
  set_result(assemble_unit(AST_PROGRAM_UNIT, NO_NODE, rhs_node(1), rhs_list(2), rhs_node(3)));
}

void main_program_named_action() { module_unit(AST_PROGRAM_UNIT); }

void program_stmt_action() { set_result(heading(AST_PROGRAM_STMT, AF_program_stmt_ast_name)); }
void end_program_stmt_action() { set_result(end_bare(AST_END_PROGRAM_STMT)); }
void end_program_named_action() { set_result(end_named(AST_END_PROGRAM_STMT, "END PROGRAM")); }

void module_action() {
  NodeId unit = assemble_unit(AST_MODULE_UNIT, rhs_node(1), rhs_node(2), rhs_list(3), rhs_node(4));
  // The unit must be assembled first, since the message is placed by it.
  if (langlvl_77std()) log_about(msg::K7314_MODULES_ARE_NOT_PERMITTED_IN, unit);
  set_result(unit);
}

void module_stmt_action() { set_result(heading(AST_MODULE_STMT, AF_module_stmt_ast_name)); }
void end_module_stmt_action() { set_result(end_bare(AST_END_MODULE_STMT)); }
void end_module_named_action() { set_result(end_named(AST_END_MODULE_STMT, nullptr)); }

void block_data_action() {
  // This production has no place for subprograms, so END is $3 and not $4.
  set_result(assemble_unit(AST_BLOCKDATA_UNIT, rhs_node(1), rhs_node(2), NO_LIST, rhs_node(3)));
}

void block_data_stmt_action() {
  set_result(heading(AST_BLOCKDATA_STMT, AF_blockdata_stmt_ast_name));
}
void end_block_data_stmt_action() { set_result(end_bare(AST_END_BLOCKDATA_STMT)); }
void end_block_data_named_action() {
  set_result(end_named(AST_END_BLOCKDATA_STMT, "END BLOCK DATA"));
}

// ---- Program parts ----

void end_program_part_action() { set_result(end_program_part(rhs_node(1))); }

// A unit without statements: no part, and no marked dummy argument is
// left for the next part to collect.
void empty_program_part_action() {
  clear_dummy_marks();
  set_result(NO_NODE);
}

// The USE statements were gathered into a list beforehand, so they go straight into the part
// without passing through place_statement.
void program_part_from_uses_action() {
  NodeId part = new_program_part();
  set_field(part, FLD_program_part_ast_use_stmt_list, rhs_list(1));
  set_result(part);
}

// The part that place_statement returns is the one to hand on, both here and for the statements
// that follow.
void program_part_first_action() { set_result(place_statement(new_program_part(), rhs_node(1))); }

void program_part_next_action() { set_result(place_statement(rhs_node(1), rhs_node(2))); }

// ---- USE ----

void use_stmt_action() {
  NodeId node = new_statement_node(AST_USE_STMT, rhs_node(1), rhs(2), rhs(5));
  set_field(node, FLD_use_stmt_ast_name, rhs_node(3));
  // USE m without renames gets an empty list, so readers need no test for a missing one.
  ListId renames = rhs_list(4);
  set_field(node, FLD_use_stmt_ast_rename_list, renames ? renames : new_list_head());
  check_77std_statement(node, "USE");
  set_result(node);
}

void use_only_stmt_action() {
  NodeId node = new_statement_node(AST_USE_ONLY_STMT, rhs_node(1), rhs(2), rhs(8));
  set_field(node, FLD_use_only_stmt_ast_name, rhs_node(3));
  // USE m, ONLY: with nothing after the colon is legal and makes no name accessible. Its list is
  // empty like that of a plain USE, so the node kind must be kept: it alone separates "nothing"
  // from "everything".
  ListId only = rhs_list(7);
  set_field(node, FLD_use_only_stmt_ast_only_list, only ? only : new_list_head());
  check_77std_statement(node, "USE");
  set_result(node);
}

// local => use
void rename_action() {
  NodeId node = new_ast_record(AST_RENAME);
  set_field(node, FLD_rename_ast_local_name, rhs_node(1));
  set_field(node, FLD_rename_ast_use_name, rhs_node(3));
  set_result(node);
}

// ---- CONTAINS ----

// CONTAINS makes no node: its value is the CONTAINS token.
void contains_stmt_action() {
  // The token is handed on so that the subprogram part actions, which see it as their $1, can
  // place a message when no subprogram follows.
  TokenId token = rhs(2);
  if (langlvl_77std()) log_at_tokens_insert(msg::K7319_STATEMENT_IS_NOT_PERMITTED_IN, token, token, "CONTAINS");
  set_result(token);
}

void internal_subprogram_part_action() {
  // The empty list is still passed on after the message, so the unit around it can be assembled.
  if (list_length(rhs_list(2)) == 0)
    log_at_tokens(msg::MISSING_INTERNAL_SUBPROGRAMS, rhs(1), rhs(1));
  set_result(rhs_list(2));
}

void module_subprogram_part_action() {
  if (list_length(rhs_list(2)) == 0)
    log_at_tokens(msg::MISSING_MODULE_SUBPROGRAMS, rhs(1), rhs(1));
  set_result(rhs_list(2));
}

void internal_function_action() { internal_unit(AST_FUNCTION_UNIT, msg::K3218_AN_INTERNAL_FUNCTION_MUST_NOT); }
void internal_subroutine_action() { internal_unit(AST_SUBROUTINE_UNIT, msg::K3221_AN_INTERNAL_SUBROUTINE_MUST); }
void module_function_action() { module_unit(AST_FUNCTION_UNIT); }
void module_subroutine_action() { module_unit(AST_SUBROUTINE_UNIT); }

// ---- Functions and subroutines ----

void function_unit_action() { module_unit(AST_FUNCTION_UNIT); }
void subroutine_unit_action() { module_unit(AST_SUBROUTINE_UNIT); }

void prefix_action() {
  TokenId token = rhs(1);
  // Whatever is not RECURSIVE becomes PURE, so a further prefix keyword would need a case of its
  // own here.
  int32_t kind = token_record(token).code == RECURSIVE_TK ? AST_RECURSIVE : AST_PURE;
  NodeId node = new_ast_record(kind);
  set_field(node, FLD_prefix_ast_token, token);
  set_field(node, FLD_prefix_ast_span, new_span(token, token));
  set_result(node);
}

// label_opt prefix_opt FUNCTION name ( dummies ) result_opt eos
void function_stmt_action() {
  ListId prefixes = rhs_list(2);
  // In RECURSIVE FUNCTION f(x) the statement starts at RECURSIVE. Without a prefix it starts at
  // the FUNCTION keyword, $3.
  TokenId first = prefixes ? first_prefix_token(prefixes) : rhs(3);
  NodeId node = new_statement_node(AST_FUNCTION, rhs_node(1), first, rhs(9));
  NodeId name = rhs_node(4), result = rhs_node(8);
  ListId dummies = rhs_list(6);
  if (!dummies) dummies = new_list_head();
  set_field(node, FLD_function_stmt_ast_name, name);
  set_field(node, FLD_function_stmt_ast_dummy_arg_list, dummies);
  set_field(node, FLD_function_stmt_ast_result_name, result);
  if (prefixes) apply_function_prefixes(node, prefixes);
  // The two names are separate nodes, so they are compared by name index. FUNCTION f(x) RESULT(f)
  // is reported at the second f, and the result name stays in the node.
  if (result && name_index_of(result) == name_index_of(name)) {
    auto token = get_field(result, FLD_name_ast_token);
    log_at_tokens(msg::K3216_WHEN_RESULT_IS_SPECIFIED, token, token);
  }
  // The heading is reduced before the unit's statements, so the marks are in place when the
  // program part that follows collects them. If there are no statements, empty_program_part_action
  // clears them.
  mark_dummy_names(dummies);
  set_result(node);
}

// label_opt prefix_opt SUBROUTINE name dummies_opt eos
void subroutine_stmt_action() {
  ListId prefixes = rhs_list(2);
  TokenId first = prefixes ? first_prefix_token(prefixes) : rhs(3);
  NodeId node = new_statement_node(AST_SUBROUTINE, rhs_node(1), first, rhs(6));
  if (prefixes) apply_subroutine_prefixes(node, prefixes);
  ListId dummies = rhs_list(5);
  // SUBROUTINE s and SUBROUTINE s() are equivalent, and a missing list becomes an empty one before
  // it is stored and marked.
  if (!dummies) dummies = new_list_head();
  set_field(node, FLD_subroutine_stmt_ast_name, rhs_node(4));
  set_field(node, FLD_subroutine_stmt_ast_dummy_arg_list, dummies);
  mark_dummy_names(dummies);
  // One message is given, at the first prefix, however many there are.
  if (prefixes && langlvl_77std()) log_at_tokens(msg::K7317_RECURSIVE_IS_NOT_PERMITTED_IN, first, first);
  set_result(node);
}

// Only the name goes on to the function heading. The message spans the whole clause, from RESULT
// to the closing parenthesis, because these tokens are not kept.
void result_action() {
  if (langlvl_77std()) log_at_tokens(msg::K7318_RESULT_IS_NOT_PERMITTED_IN, rhs(1), rhs(4));
  set_result(rhs_node(3));
}

// An alternate-return dummy argument.
void star_dummy_action() {
  // The star takes a place in the dummy argument list, so code that walks the list must expect
  // AST_STAR among the names.
  NodeId node = new_ast_record(AST_STAR);
  set_field(node, FLD_star_ast_token, rhs(1));
  set_result(node);
}

void end_function_stmt_action() { set_result(end_bare(AST_END_FUNCTION_STMT)); }
void end_function_named_action() { set_result(end_named(AST_END_FUNCTION_STMT, "END FUNCTION")); }
// An internal function has to end with END FUNCTION, so a bare END is reported at the statement's
// end, $3. The shared action can then run on the same right-hand side, and the unit still gets its
// END node.
void internal_end_function_action() {
  log_at_tokens(msg::K3217_FUNCTION_MUST_BE_PRESENT_ON, rhs(3), rhs(3));
  end_function_stmt_action();
}

void end_subroutine_stmt_action() { set_result(end_bare(AST_END_SUBROUTINE_STMT)); }
void end_subroutine_named_action() {
  set_result(end_named(AST_END_SUBROUTINE_STMT, "END SUBROUTINE"));
}
// The same treatment for an internal subroutine closed by a bare END: the message comes first,
// then the ordinary node.
void internal_end_subroutine_action() {
  log_at_tokens(msg::K3220_SUBROUTINE_MUST_BE_PRESENT_ON, rhs(3), rhs(3));
  end_subroutine_stmt_action();
}
