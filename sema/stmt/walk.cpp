// The walk over a scoping unit's execution part: the unit's labels and
// FORMAT statements first, then every statement in source order through the
// dispatch by statement kind; constructs walk their blocks through the same
// walker.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexer.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nesting.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/expr/assign.h"
#include "sema/spec/data.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/storage.h"
#include "sema/stmt/io.h"
#include "sema/expr/designator.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/procref.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/phase.h"

namespace {

// Checks one scoping unit statement by statement. executable_stmts sets up the unit's labels and
// case array, then sends the statements to stmt_dispatch, which publishes the source position,
// calls the routine that dispatch.def pairs with the node kind, and compares message counts to
// learn whether that routine logged an error. Thin wrappers adapt checkers from elsewhere to the
// one-node signature the dispatch needs. A construct's block goes through walk_block, which shows
// the block's local labels just while its statements are walked.
void stmt_nothing(NodeId) {}
void stmt_assignment(NodeId stmt) { SemExpAssignment(stmt); }
void stmt_pointer_assignment(NodeId stmt) { SemExpPointerAssignment(stmt); }
void stmt_data(NodeId stmt) {
  data_stmt_objects(stmt.word());
  sem_data_stmt(stmt.word());
}

void record_position(NodeId stmt) {
  const SRC_POS& p = token_record(left_token(stmt)).pos;
  current_stmt_pos = SEMANTIC_POSITION{static_cast<int32_t>(p.file), static_cast<int32_t>(pos_line(p.start)),
                                       static_cast<int32_t>(pos_column(p.start))};
}

template <class F>
void for_each_element(ListId list, F f) {
  // Null elements are skipped. The next link is read after f returns, so f must leave the current
  // link intact.
  for (LinkId l = list_first_link(list); l; l = link_next(l))
    if (NodeId e = link_element(l)) f(e);
}

}  // namespace

void executable_stmts(int32_t program_part) {
  NodeId part = NodeId::from_word(program_part);
  do_construct_depth = 0;
  if (part.is_null()) return;
  define_unit_labels(get_field(part, FLD_program_part_ast_unit_label_list));
  // Without case values nothing is allocated, and the free at the end accepts the null crc that a
  // reset or an earlier call leaves.
  if (max_case_values > 0) {
    crc = static_cast<NodeId*>(malloc(sizeof(NodeId) * static_cast<size_t>(max_case_values)));
    if (!crc) fatal_error("executable_stmts: can't alloc crc");
  }
  for_each_element(get_field(part, FLD_program_part_ast_format_stmt_list), [](NodeId f) { stmt_format(f); });
  ListId statements = get_field(part, FLD_program_part_ast_execution_part_construct_list);
  int scope_kind = entity_kind(current_scope());
  // In a module or block data unit the walk picks out the DATA statements and passes over the rest
  // without a message.
  if (scope_kind == MODULE_KIND || scope_kind == BLOCKDATA_KIND) {
    walk_data_stmts(statements);
  } else {
    ListId labels = get_field(part, FLD_program_part_ast_local_label_list);
    show_local_labels(labels);
    walk_stmt_list(statements);
    hide_local_labels(labels);
  }
  free(crc);
  crc = nullptr;
  // Whatever raises the depth during the walk must lower it again; a remainder here means broken
  // bookkeeping, not a user error.
  if (do_construct_depth != 0) fatal_error("executable_statements: do construct stack is corrupt\n");
}

namespace {
// The number of messages logged so far, file by file.
void message_marks(std::vector<int32_t>& marks) {
  marks.assign(static_cast<size_t>(msg_files_count), 0);
  for (int32_t i = 0; i < msg_files_count; ++i) marks[static_cast<size_t>(i)] = msg_files[i].count;
}

// Looks at the messages logged since the marks: -1 none of severity E or
// worse, 1 such messages, 2 one of them a message of the expression checks.
int errors_since(const std::vector<int32_t>& marks) {
  int found = -1;
  for (int32_t i = 0; i < msg_files_count; ++i) {
    // A file that joined after the marks were taken starts at 0, so all its messages count as new.
    // With marks {3, 0} and counts now {4, 0, 1}, message 3 of file 0 and message 0 of file 2 are
    // examined.
    int32_t from = static_cast<size_t>(i) < marks.size() ? marks[static_cast<size_t>(i)] : 0;
    for (int32_t j = from; j < msg_files[i].count; ++j) {
      const LOGGED_MSG& m = msg_files[i].msgs[j];
      if (m.number >= CTL_FIRST || m.severity < SEV_E || m.severity == SEV_L) continue;
      // The maximum keeps a 2 once found: number 6012 gives 2, and a later 5198 leaves it there.
      found = std::max(found, m.number >= 6000 && m.number <= 6999 ? 2 : 1);
    }
  }
  return found;
}
}  // namespace

void stmt_dispatch(NodeId stmt) {
  record_position(stmt);
  // The marks are local because dispatch nests: a construct's routine may walk inner statements,
  // whose messages then fall after the outer marks too, so an error inside marks the construct as
  // failed as well.
  std::vector<int32_t> marks;
  message_marks(marks);
  switch (kind_of(stmt)) {
#define STMT_CHECK(kind, routine) \
  case AST_##kind:                \
    routine(stmt);                \
    break;
#include "sema/stmt/dispatch.def"
#undef STMT_CHECK
    default: log_about(msg::K5198_THIS_STATEMENT_MUST_NOT_BE, stmt); break;
  }
  int errors = errors_since(marks);
  if (errors > 0) note_failed_stmt(stmt, errors == 2);
}

void walk_stmt_list(ListId list) {
  for (LinkId l = list_first_link(list); l; l = link_next(l)) {
    // The test is made before each statement, so a stop raised by one statement silences the rest
    // of this list and of the enclosing lists.
    if (ccf_pass_state == 1 && ccf_stop_flag) continue;
    if (NodeId s = link_element(l)) stmt_dispatch(s);
  }
}

void walk_block(NodeId block) {
  if (block.is_null()) return;
  ListId labels = get_field(block, FLD_block_ast_local_label_list);
  show_local_labels(labels);
  walk_stmt_list(get_field(block, FLD_block_ast_execution_part_construct_list));
  hide_local_labels(labels);
}

void walk_data_stmts(ListId list) {
  for_each_element(list, [](NodeId s) {
    if (kind_of(s) == AST_DATA_STMT) stmt_dispatch(s);
  });
}

// False means that a message has already been logged, so the caller need not add one. A null
// entity passes.
bool check_entity_usable(EntityId e, NodeId node) {
  if (!e) return true;
  switch (entity_kind(e)) {
    case ERROR_KIND: {
      SRC_POS from = NO_POS, to = NO_POS;
      node_span(node, &from, &to);
      log_message(msg::K5372_NAME_MUST_NOT_BE_REFERENCED, from, to, entity_name_text(e), name_id_text(sym_word(e, 6)),
                  name_id_text(sym_word(e, 7)));
      return false;
    }
    case VARIABLE_KIND:
      if (sym_word(e, var_f::type_kind) == ERROR_TYPE_CODE) {
        log_about_insert(msg::K5082_NAME_WAS_NOT_GIVEN_A, node, entity_name_text(e));
        return false;
      }
      return true;
    case FUNCTION_KIND: {
      // A function's type is held by its result variable; a function without a result entity
      // passes.
      EntityId r = sym_ent(e, proc_f::result);
      if (r && sym_word(r, var_f::type_kind) == ERROR_TYPE_CODE) {
        log_about_insert(msg::K5082_NAME_WAS_NOT_GIVEN_A, node, entity_name_text(e));
        return false;
      }
      return true;
    }
    default: return true;
  }
}

void stmt_entry(NodeId stmt) {
  NodeId name = get_field(stmt, FLD_entry_stmt_ast_entry_name);
  if (kind_of(name) != AST_NAME) return;
  EntityId e(get_field(name, FLD_name_ast_symref));
  if (e) add_sym_bits(e, proc_f::procedure_attrs, IN_EXECUTABLE_PART);
}

void stmt_namelist(NodeId stmt) {
  int32_t level = file_options.langlvl.value;
  // The message needs one of the two low bits set and bit 0x100 clear: level 0x1 gives it, 0x101
  // does not. Both passes run either way.
  if ((level & 3) != 0 && (level & 0x100) == 0) log_about(msg::K7334_NAMELIST_STATEMENT_MUST, stmt);
  spc_namelist_pass1(stmt.word());
  spc_namelist_pass2(stmt.word());
}
