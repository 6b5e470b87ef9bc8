// Program parts and the placement of statements into them.
#include "parser/placement.h"

#include <array>

#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/nametab.h"
#include "parser/nesting.h"
#include "parser/nodes.h"
#include "parser/partlists.h"
#include "parser/spans.h"

namespace {
using namespace partlists;

// Builds the table by overwriting: the loop sets the default, and the assignments after it replace
// single entries, so they must stay behind the loop. Kinds never touched keep 0, which is
// PLACE_NONE.
constexpr std::array<uint8_t, AST_KIND_LAST + 1> make_classes() {
  std::array<uint8_t, AST_KIND_LAST + 1> c{};
  // Statements default to executable; the others are listed.
  for (int k = 0; k <= AST_KIND_LAST; ++k)
    if (ast_kind_info[k].klass == AC_STMT) c[k] = PLACE_EXEC;
  c[AST_BAD_STMT] = PLACE_NONE;
  c[AST_IMPLICIT_STMT] = c[AST_IMPLICIT_NONE_STMT] = PLACE_IMPLICIT;
  c[AST_PARAMETER_STMT] = PLACE_PARAMETER;
  c[AST_FORMAT_STMT] = PLACE_FORMAT;
  c[AST_ENTRY_STMT] = PLACE_ENTRY;
  c[AST_NAMELIST_STMT] = PLACE_NAMELIST;
  c[AST_DATA_STMT] = PLACE_DATA;
  c[AST_ASSIGNMENT_STMT] = PLACE_ASSIGNMENT;
  const int32_t spec[] = {
      AST_INTERFACE,        AST_STMT_FUNCTION_STMT, AST_DERIVED_TYPE_DEF, AST_IN_INTENT_STMT,
      AST_OUT_INTENT_STMT,  AST_INOUT_INTENT_STMT,  AST_OPTIONAL_STMT,    AST_PUBLIC_STMT,
      AST_PRIVATE_STMT,     AST_SAVE_STMT,          AST_VOLATILE_STMT,    AST_STATIC_STMT,
      AST_AUTOMATIC_STMT,   AST_DIMENSION_STMT,     AST_VIRTUAL_STMT,     AST_ALLOCATABLE_STMT,
      AST_POINTER_STMT,     AST_INTEGER_POINTER_STMT, AST_TARGET_STMT,    AST_EQUIVALENCE_STMT,
      AST_COMMON_STMT,      AST_EXTERNAL_STMT,      AST_INTRINSIC_STMT,   AST_MODULE_PROCEDURE_STMT,
  };
  for (int32_t k : spec) c[k] = PLACE_SPEC;
  // Takes in every kind numbered from DOUBLEPRECISION_STMT to TYPE_STMT; a new kind numbered
  // between them becomes a specification statement unless a later line says otherwise.
  for (int32_t k = AST_DOUBLEPRECISION_STMT; k <= AST_TYPE_STMT; ++k) c[k] = PLACE_SPEC;
  c[AST_IF_CONSTRUCT] = PLACE_IF;
  c[AST_CASE_CONSTRUCT] = PLACE_CASE;
  c[AST_WHERE_CONSTRUCT] = PLACE_WHERE;
  const int32_t hpf[] = {
      AST_COMBINED_DIRECTIVE, AST_DISTRIBUTE_DIRECTIVE, AST_ALIGN_DIRECTIVE,
      AST_DYNAMIC_DIRECTIVE,  AST_PROCESSORS_DIRECTIVE, AST_INHERIT_DIRECTIVE,
      AST_TEMPLATE_DIRECTIVE, AST_SEQUENCE_DIRECTIVE,   AST_NO_SEQUENCE_DIRECTIVE,
  };
  for (int32_t k : hpf) c[k] = PLACE_HPF_SPEC;
  c[AST_DO_CONSTRUCT] = c[AST_NONBLOCK_DO_CONSTRUCT] = PLACE_DO;
  c[AST_END_DO_STMT] = PLACE_END_DO;
  return c;
}
// Evaluated at compile time, so a kind beyond AST_KIND_LAST in make_classes stops the build
// instead of writing past the array.
constexpr std::array<uint8_t, AST_KIND_LAST + 1> kClass = make_classes();

// One cell serves program parts and blocks alike, so place_data and merge_part use it without
// asking for the kind. The assertion below keeps the two layouts in step.
constexpr AstField<ListId> DATA_CELL = FLD_program_part_ast_data_stmt_list;
static_assert(AF_program_part_ast_data_stmt_list == AF_block_ast_temp_data_stmt_list);

// This cell and IMPLICIT_CELL exist only in the program part layout; test is_program_part before
// using either.
constexpr AstField<ListId> DECL_CELL = FLD_program_part_ast_declaration_construct_list;
constexpr AstField<ListId> IMPLICIT_CELL = FLD_program_part_ast_implicit_part_stmt_list;

bool empty(NodeId node, AstField<ListId> cell) { return list_length(get_field(node, cell)) == 0; }

// "exec-or-decl": the execution list once it has begun, else the
// declarations.
void append_exec_or_decl(NodeId part, NodeId stmt) {
  // Keeps source order across the change of lists: a NAMELIST after two declarations joins them,
  // but one after the first executable statement goes behind that statement.
  append(part, empty(part, exec_cell(part)) ? DECL_CELL : exec_cell(part), stmt);
}
// The execution list, else the declarations, else the implicit part.
void append_exec_decl_or_implicit(NodeId part, NodeId stmt) {
  AstField<ListId> cell = !empty(part, exec_cell(part)) ? exec_cell(part)
                          : !empty(part, DECL_CELL)     ? DECL_CELL
                                                        : IMPLICIT_CELL;
  append(part, cell, stmt);
}

bool has_entity_list(NodeId stmt, AstField<ListId> cell) {
  return list_length(get_field(stmt, cell)) != 0;
}

// The cell that holds the name in a unit's heading statement, which differs by kind; the recursive
// forms share the layout of the plain ones. Other kinds give 0.
int32_t unit_stmt_name_cell(int32_t kind) {
  switch (kind) {
    case AST_PROGRAM_STMT: return AF_program_stmt_ast_name;
    case AST_MODULE_STMT: return AF_module_stmt_ast_name;
    case AST_BLOCKDATA_STMT: return AF_blockdata_stmt_ast_name;
    case AST_FUNCTION:
    case AST_RECURSIVE_FUNCTION: return AF_function_stmt_ast_name;
    case AST_SUBROUTINE:
    case AST_RECURSIVE_SUBROUTINE: return AF_subroutine_stmt_ast_name;
    default: return 0;
  }
}

}  // namespace

NodeId new_program_part() {
  NodeId part = new_ast_record(AST_PROGRAM_PART);
  for (int cell = 1; cell < static_cast<int>(CELLS_program_part_ast); ++cell) {
    // These two cells hold a statement, not a list. place_specification and end_program_part test
    // them for null, so a list head here would be taken for a statement.
    if (cell == AF_program_part_ast_private_or_public_stmt || cell == AF_program_part_ast_save_stmt)
      continue;
    set_field(part, cell, new_list_head());
  }
  return part;
}

NodeId new_block(int32_t kind) {
  // Relies on the six list cells lying next to each other in the block layout; a field that is not
  // a list must not be put between them.
  NodeId block = new_ast_record(kind);
  for (int cell = AF_block_ast_execution_part_construct_list;
       cell <= AF_block_ast_temp_construct_name_list; ++cell)
    set_field(block, cell, new_list_head());
  return block;
}

// Only four of the block's six lists move. The execution list and the local label list remain, as
// they describe the block itself.
void merge_part(NodeId into, NodeId block) {
  // The links move to the enclosing list; the block gets an empty list
  // again, so that its old head cannot reach elements added later.
  auto join = [&](AstField<ListId> into_cell, AstField<ListId> block_cell) {
    set_field(into, into_cell,
              list_concat(get_field(into, into_cell), get_field(block, block_cell)));
    set_field(block, block_cell, new_list_head());
  };
  join(format_cell(into), FLD_block_ast_temp_format_stmt_list);
  join(DATA_CELL, FLD_block_ast_temp_data_stmt_list);
  join(unit_label_cell(into), FLD_block_ast_temp_unit_label_list);
  join(construct_name_cell(into), FLD_block_ast_temp_construct_name_list);
}

int placement_class(int32_t kind) {
  // The range test comes first so that a kind outside the table is never used as an index; it
  // counts as not placeable.
  return kind >= 0 && kind <= AST_KIND_LAST ? kClass[kind] : static_cast<int>(PLACE_NONE);
}

NodeId place_statement(NodeId part, NodeId stmt) {
  if (!stmt) return part;
  // Assignments, executable statements, logical IFs, WHERE statements, DO and END DO may change
  // the current part, so the caller must go on with the returned part and not the one it passed
  // in.
  switch (placement_class(kind_of(stmt))) {
    case PLACE_IMPLICIT: place_implicit(part, stmt); break;
    case PLACE_PARAMETER: place_parameter(part, stmt); break;
    case PLACE_FORMAT: place_format(part, stmt); break;
    case PLACE_ENTRY: place_entry(part, stmt); break;
    case PLACE_NAMELIST: place_namelist(part, stmt); break;
    case PLACE_DATA: place_data(part, stmt); break;
    case PLACE_ASSIGNMENT: return place_assignment(part, stmt);
    case PLACE_SPEC: place_specification(part, stmt); break;
    case PLACE_EXEC: return place_executable(part, stmt);
    case PLACE_IF:
      place_if_construct(part, stmt);
      // A logical IF (no END IF) is one statement: its label may end loops.
      if (!get_field(stmt, FLD_if_construct_ast_end_stmt) && field(stmt, 1) != 0)
        return close_do_blocks_at_label(part, stmt);
      break;
    case PLACE_CASE: place_case_construct(part, stmt); break;
    case PLACE_WHERE:
      place_where_construct(part, stmt);
      // So is a WHERE statement (no END WHERE).
      if (!get_field(stmt, FLD_where_construct_ast_end_stmt) && field(stmt, 1) != 0)
        return close_do_blocks_at_label(part, stmt);
      break;
    // From here on a directive stays in the current part, while DO and END DO hand the part over
    // to the code that tracks nesting.
    case PLACE_HPF_SPEC: place_hpf_spec_directive(part, stmt); break;
    case PLACE_DO: return open_do_block(part, stmt);
    case PLACE_END_DO: return close_with_end_do(part, stmt);
    default: break;
  }
  return part;
}

void place_implicit(NodeId part, NodeId stmt) {
  // Blocks have neither an implicit part nor a declaration list, so the statement is reported and
  // dropped before any of those cells is touched.
  if (!is_program_part(part)) {
    log_about(msg::MISPLACED_IMPLICIT_STATEMENT, stmt);
    return;
  }
  // Done before the position is judged: even a statement that ends up in no list leaves its label
  // in the unit's label list.
  append_label(part, unit_label_cell(part), stmt);
  // Three cases: nothing but the implicit part so far, then the statement joins it; declarations
  // but no executable statement, then it goes among the declarations with a message that depends
  // on the language level; otherwise it is only reported.
  bool no_exec = empty(part, exec_cell(part));
  if (no_exec && empty(part, DECL_CELL)) {
    append(part, IMPLICIT_CELL, stmt);
  } else if (no_exec) {
    append(part, DECL_CELL, stmt);
    if (langlvl_77std())
      log_about(msg::K7332_IMPLICIT_STATEMENT_MUST, stmt);
    else if (langlvl_90std_or_pure())
      log_about(msg::K7333_IMPLICIT_STATEMENT_MUST, stmt);
  } else {
    log_about(msg::MISPLACED_IMPLICIT_STATEMENT, stmt);
  }
}

void place_parameter(NodeId part, NodeId stmt) {
  if (!is_program_part(part)) {
    log_about(msg::MISPLACED_PARAMETER_STATEMENT, stmt);
    return;
  }
  append_label(part, unit_label_cell(part), stmt);
  // PARAMETER may mix with IMPLICIT statements, so it stays in the implicit part until a
  // declaration appears. In IMPLICIT, PARAMETER, INTEGER, PARAMETER the first PARAMETER goes to
  // the implicit part and the second to the declarations.
  if (!empty(part, exec_cell(part)))
    log_about(msg::MISPLACED_PARAMETER_STATEMENT, stmt);
  else
    append(part, empty(part, DECL_CELL) ? IMPLICIT_CELL : DECL_CELL, stmt);
}

// A FORMAT is entered twice: in the format list for direct access, and in the list being filled at
// that point, which keeps its place among its neighbours.
void place_format(NodeId part, NodeId stmt) {
  append(part, format_cell(part), stmt);
  append_label(part, unit_label_cell(part), stmt);
  if (is_program_part(part))
    append_exec_decl_or_implicit(part, stmt);
  else
    append(part, exec_cell(part), stmt);
}

void place_entry(NodeId part, NodeId stmt) {
  if (!is_program_part(part)) {
    log_about(msg::K3224_AN_ENTRY_STATEMENT_IS_NOT, stmt);
    return;
  }
  // Reached only for a program part, the one layout with an entry list. As with FORMAT, the
  // statement is also kept in source order, in whichever list is being filled.
  append(part, FLD_program_part_ast_entry_stmt_list, stmt);
  append_label(part, unit_label_cell(part), stmt);
  append_exec_decl_or_implicit(part, stmt);
}

void place_namelist(NodeId part, NodeId stmt) {
  append_label(part, unit_label_cell(part), stmt);
  if (is_program_part(part))
    append_exec_or_decl(part, stmt);
  else
    append(part, exec_cell(part), stmt);
}

void place_data(NodeId part, NodeId stmt) {
  append_label(part, unit_label_cell(part), stmt);
  if (is_program_part(part))
    append_exec_or_decl(part, stmt);
  else
    append(part, exec_cell(part), stmt);
  // The second entry, besides the one in source order; merge_part later carries a block's DATA
  // list outward.
  append(part, DATA_CELL, stmt);
}

// An assignment to a subscripted name may define a statement function, which
// belongs among the declarations; semantics tells the two apart and moves
// the first real assignment and what follows it into the execution part.
// Every other assignment begins or continues the execution part.
NodeId place_assignment(NodeId part, NodeId stmt) {
  append_label(part, unit_label_cell(part), stmt);
  append_label(part, local_label_cell(part), stmt);
  // Only the form of the left side is looked at. With no executable statement yet, A(1) = 0 goes
  // to the declarations; X = 1 then starts the execution list, and a later A(2) = 3 follows it
  // there.
  bool maybe_stmt_function =
      kind_of(get_field(stmt, FLD_assignment_stmt_ast_variable)) == AST_SUBSCRIPTED_REF;
  if (is_program_part(part) && maybe_stmt_function)
    append_exec_or_decl(part, stmt);
  else
    append(part, exec_cell(part), stmt);
  // A label may end DO loops. The statement must already be in the part at this point, because
  // closing changes the current part and the last statement belongs inside the loop.
  if (field(stmt, 1) != 0) part = close_do_blocks_at_label(part, stmt);
  return part;
}

void place_specification(NodeId part, NodeId stmt) {
  if (!is_program_part(part)) {
    log_about(msg::MISPLACED_SPECIFICATION_STATEMENT, stmt);
    return;
  }
  ListId exec = get_field(part, exec_cell(part));
  if (list_length(exec) == 1) {
    // One executable construct before a declaration is taken for a
    // misplaced one and moved among the declarations.
    NodeId moved = list_element(exec, 0);
    append(part, DECL_CELL, moved);
    log_about(msg::MISPLACED_EXECUTABLE_CONSTRUCT, moved);
    // Empties the list in place by clearing its first link, last link and count, so the head
    // stored in the part stays valid. Later statements then find no execution part and go to the
    // declarations again.
    ast_cell(exec.index() + LIST_FIRST) = ast_cell(exec.index() + LIST_LAST) =
        ast_cell(exec.index() + LIST_COUNT) = 0;
  } else if (list_length(exec) > 1) {
    // With two or more executable constructs nothing is moved; the declaration is reported but
    // still added to the declarations below.
    log_about(msg::MISPLACED_SPECIFICATION_STATEMENT, stmt);
  }
  int32_t kind = kind_of(stmt);
  // PUBLIC or PRIVATE without names applies to the whole part, so there is room for one. A second
  // is reported and left out of the declarations, and its label is not recorded; those with names
  // pass through as ordinary declarations.
  if ((kind == AST_PUBLIC_STMT || kind == AST_PRIVATE_STMT) &&
      !has_entity_list(stmt, FLD_access_stmt_ast_access_id_list)) {
    if (get_field(part, FLD_program_part_ast_private_or_public_stmt)) {
      log_about(msg::K3160_MULTIPLE_SPECIFICATION_OF, stmt);
      return;
    }
    set_field(part, FLD_program_part_ast_private_or_public_stmt, stmt);
  }
  // Chains the SAVE statements through their temp_next field with the latest in front. Until
  // end_program_part settles it, the part's field is the head of this chain and not the one valid
  // SAVE.
  if (kind == AST_SAVE_STMT) {
    set_field(stmt, FLD_save_stmt_ast_temp_next, get_field(part, FLD_program_part_ast_save_stmt));
    set_field(part, FLD_program_part_ast_save_stmt, stmt);
  }
  if (kind == AST_EQUIVALENCE_STMT) append(part, FLD_program_part_ast_equivalence_stmt_list, stmt);
  append_label(part, unit_label_cell(part), stmt);
  append(part, DECL_CELL, stmt);
}

NodeId place_executable(NodeId part, NodeId stmt) {
  // place_statement never passes a BAD_STMT here, as its class is PLACE_NONE; the test is for
  // direct callers.
  if (kind_of(stmt) == AST_BAD_STMT) return part;
  append_label(part, unit_label_cell(part), stmt);
  append_label(part, local_label_cell(part), stmt);
  append(part, exec_cell(part), stmt);
  if (field(stmt, 1) != 0) part = close_do_blocks_at_label(part, stmt);
  return part;
}

void place_if_construct(NodeId part, NodeId stmt) {
  auto end = get_field(stmt, FLD_if_construct_ast_end_stmt);
  append(part, exec_cell(part), stmt);
  // The END IF becomes an element of its own right behind the construct. A logical IF has none,
  // and place_statement uses that to tell the two apart.
  if (end) append(part, exec_cell(part), end);
  append_label(part, unit_label_cell(part), stmt);
  append_label(part, local_label_cell(part), stmt);
  auto name = get_field(stmt, FLD_if_construct_ast_name);
  if (name) append(part, construct_name_cell(part), name);
  check_if_construct(part, stmt);
  if (end) {
    append_label(part, unit_label_cell(part), end);
    append_label(part, local_label_cell(part), end);
  }
}

void place_case_construct(NodeId part, NodeId stmt) {
  // The construct goes in as a single element; unlike END IF, its END statement is not added to
  // the execution list.
  append(part, exec_cell(part), stmt);
  append_label(part, unit_label_cell(part), stmt);
  append_label(part, local_label_cell(part), stmt);
  auto name = get_field(stmt, FLD_case_construct_ast_name);
  if (name) append(part, construct_name_cell(part), name);
  check_case_construct(part, stmt);
  auto end = get_field(stmt, FLD_case_construct_ast_end_stmt);
  if (end) append_label(part, unit_label_cell(part), end);
}

void place_where_construct(NodeId part, NodeId stmt) {
  append(part, exec_cell(part), stmt);
  append_label(part, local_label_cell(part), stmt);
  append_label(part, unit_label_cell(part), stmt);
  AstField<ListId> cell = unit_label_cell(part);
  // Labels gathered while the construct was read are added behind its own label, so that the
  // unit's list covers the statements inside it.
  set_field(part, cell,
            list_concat(get_field(part, cell),
                        get_field(stmt, FLD_where_construct_ast_temp_unit_label_list)));
}

void place_hpf_spec_directive(NodeId part, NodeId stmt) {
  // In a block the directive is skipped without a message, since only a program part has a list
  // for it.
  if (is_program_part(part))
    append(part, FLD_program_part_ast_hpf_specification_directive_list, stmt);
}

NodeId end_program_part(NodeId part) {
  // Must come first: the rest reads fields that only a PROGRAM_PART has, and loops still open
  // would leave a DO_BLOCK as the current part.
  if (!is_program_part(part)) part = close_do_constructs(part);
  // SAVE statements: the one without a saved-entity list stays, and a
  // second SAVE beside it is reported; SAVEs with lists leave 0.
  auto save = get_field(part, FLD_program_part_ast_save_stmt);
  if (save) {
    NodeId found{};
    // Decided from the chain before the field is overwritten. SAVE A followed by a plain SAVE
    // gives a chain of two and a message; SAVE A and SAVE B give no message and leave the field
    // null.
    bool several = !get_field(save, FLD_save_stmt_ast_temp_next).is_null();
    for (NodeId s = save; s; s = get_field(s, FLD_save_stmt_ast_temp_next))
      if (!has_entity_list(s, FLD_save_stmt_ast_saved_entity_list)) {
        found = s;
        break;
      }
    if (found && several) log_about(msg::K3193_IF_A_SAVE_STATEMENT_WITH, found);
    set_field(part, FLD_program_part_ast_save_stmt, found);
  }
  // Needs the finished part, and clears the marks of all names, so the next unit starts without
  // them.
  collect_indexed_dummy_names(part);
  return part;
}

void mark_dummy_names(ListId dummy_list) {
  for (LinkId link = list_first_link(dummy_list); link; link = link_next(link)) {
    NodeId e = link_element(link);
    // Elements of other kinds have no name record to mark and are passed over.
    if (kind_of(e) == AST_NAME) name_record(name_index_of(e)).mark1 = 1;
  }
}

void collect_indexed_dummy_names(NodeId part) {
  // Index 0 means no name, as the tests of end_name and unit_name show, so the walk starts at 1.
  for (int32_t i = 1; i < name_count; ++i) {
    if (name_info[i].mark1 && name_info[i].mark2) {
      NodeId name = new_ast_record(AST_NAME);
      // The new node takes the token stored for the name in name_table, not that of any particular
      // use of the name.
      set_field(name, FLD_name_ast_token, TokenId::from_word(name_table[i]));
      append(part, FLD_program_part_ast_indexed_dummy_name_list, name);
    }
  }
  clear_dummy_marks();
}

void clear_dummy_marks() {
  for (int32_t i = 1; i < name_count; ++i) name_info[i].mark1 = name_info[i].mark2 = 0;
}

ListId label_list_of(ListId list) {
  // Starts a fresh list, so the statement list is left unchanged; statements without a label add
  // nothing.
  ListId labels = new_list_head();
  for (LinkId link = list_first_link(list); link; link = link_next(link))
    labels = list_append_first_field(labels, link_element(link));
  return labels;
}

void check_end_statement(NodeId unit, TokenId last_token) {
  int32_t kind = kind_of(unit);
  auto unit_stmt = get_field(unit, FLD_unit_ast_unit_stmt);
  auto end = get_field(unit, FLD_unit_ast_end_stmt);
  auto part = get_field(unit, FLD_unit_ast_program_part);
  // Names are compared by their index in the name table, so no text is compared; 0 means that END
  // carries no name, and the checks are skipped.
  NameId end_name = name_index_of(get_field(end, FLD_end_stmt_ast_name));
  NameId unit_name{};
  // The heading may be absent, and unit_name then stays 0. END PROGRAM B gives 3210 without a
  // PROGRAM statement, 3211 after PROGRAM A, and nothing after PROGRAM B.
  if (unit_stmt)
    unit_name = name_index_of(node_at(unit_stmt, unit_stmt_name_cell(kind_of(unit_stmt))));
  int msgno = 0;
  if (end_name) {
    switch (kind) {
      case AST_MODULE_UNIT:
        if (end_name != unit_name) msgno = 3212;
        break;
      case AST_BLOCKDATA_UNIT:
        if (!unit_name)
          msgno = 3213;
        else if (end_name != unit_name)
          msgno = 3214;
        break;
      case AST_PROGRAM_UNIT:
        if (!unit_stmt)
          msgno = 3210;
        else if (end_name != unit_name)
          msgno = 3211;
        break;
      case AST_FUNCTION_UNIT:
        if (end_name != unit_name) msgno = 3219;
        break;
      case AST_SUBROUTINE_UNIT:
        if (end_name != unit_name) msgno = 3222;
        break;
      default:
        break;
    }
  }
  if (msgno) log_at_tokens(msgno, stmt_left_token(end), last_token);
  // Also enters the END statement's label in the unit list, so it must run before that list is
  // read below.
  if (kind != AST_MODULE_UNIT && kind != AST_BLOCKDATA_UNIT) place_executable(part, end);
  // The unit's labels: its heading's, its USE statements', then the rest.
  ListId labels = new_list_head();
  if (unit_stmt) labels = list_append_first_field(labels, unit_stmt);
  labels = list_concat(labels, label_list_of(get_field(part, FLD_program_part_ast_use_stmt_list)));
  // The part's list goes last and the joined list replaces it. With label 5 on a USE, 10 in the
  // body and 99 on END, the result is 5, 10, 99.
  labels = list_concat(labels, get_field(part, FLD_program_part_ast_unit_label_list));
  set_field(part, FLD_program_part_ast_unit_label_list, labels);
}
