// READ, WRITE and PRINT: the control information list (unit, format,
// namelist and the rules that combine the specifiers), the item lists with
// their implied DOs, and FORMAT statements.
#include <string>

#include "diag/msgnames.h"
#include "lexer/lexer.h"
#include "parser/astlist.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/ccf/ccf.h"
#include "sema/entity.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/semstmt.h"
#include "sema/stmt/io.h"
#include "sema/stmt/iointernal.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/phase.h"

using namespace semio;

namespace {

// Per statement: the statement, its item list, whether it is a WRITE, an
// internal file and a list-directed transfer.
struct Transfer {
  NodeId statement;
  // May be null when the statement has no items; empty_items tests for that before it writes.
  ListId items;
  bool write = false;
  // Set while the walk handles UNIT= and read by the combination rules after it.
  bool internal_file = false;
  bool list_directed = false;
  const char* name = "READ";
};

// The slots of READ and WRITE hold list links, not value nodes as in OPEN, because the rules after
// the walk may have to unlink a specifier. -1 again means given, but with a failed value.
bool present(int32_t kind) { return slot(kind) != 0; }
bool valid(int32_t kind) { return slot(kind) > 0; }
// The specifier whose list link a slot holds.
LinkId link_of(int32_t kind) { return valid(kind) ? LinkId::from_word(slot(kind)) : LinkId(); }
// Gives a null node for a slot of 0 or -1, so test valid() before using the result.
NodeId spec_of(int32_t kind) { return valid(kind) ? link_element(link_of(kind)) : NodeId(); }

// The cell after a node's kind packs its type: the low byte is the type code, the next byte the
// kind and the upper 16 bits the rank. For example 0x00020401 unpacks to type code 1, kind 4 and
// rank 2. It is meaningful once the value has been typed.
uint32_t tkr_of(NodeId n) { return static_cast<uint32_t>(ast_cell(n.index() + 1)); }
int type_code(NodeId n) { return static_cast<int>(tkr_of(n) & 0xff); }
int kind_byte(NodeId n) { return static_cast<int>((tkr_of(n) >> 8) & 0xff); }
int rank_of(NodeId n) { return static_cast<int>(tkr_of(n) >> 16); }

// The NAMELIST entity a NAME value denotes, if any.
EntityId namelist_of(NodeId value) {
  // The lookup goes by name and does not need the symbol field of the node, which
  // format_or_namelist fills in only after this succeeds.
  if (kind_of(value) != AST_NAME) return NO_ENTITY;
  EntityId e = lookup_entity(name_index_of(value).word());
  return e && entity_kind(e) == NAMELIST_KIND ? e : NO_ENTITY;
}

// A namelist transfer takes its items from the group. Items given as well are reported, and
// clearing the first link makes the item loops of stmt_read and stmt_write find nothing.
void empty_items(const Transfer& t, NodeId spec) {
  if (list_length(t.items) > 0) log_at_last_token(msg::K5267_INPUT_OUTPUT_LIST_MUST_NOT, spec);
  if (!t.items.is_null()) ast_cell(t.items.index() + LIST_FIRST) = 0;
}

void check_fmt_spec(const Transfer& t, ListId list, LinkId link) {
  NodeId spec = link_element(link);
  NodeId value = spec_value(spec);
  // The specifier that came first wins. The unlinked FMT keeps the slot that format_or_namelist
  // set just before.
  if (present(AST_NML)) {
    log_at_first_token(msg::K5268_FORMAT_AND_NAMELIST_MUST_NOT, spec);
    remove_list_node(list, link);
    return;
  }
  if (namelist_of(value)) {
    // FMT= naming a namelist group is turned into an NML specifier in place. Its link stays in the
    // FMT slot, which is why the REC rule later asks namelist_of about the FMT value too.
    ast_cell(spec.index()) = AST_NML;
    if (level_standard()) log_against(msg::K7009_USE_OF_NAMELIST_FORMAT_IS, value);
    empty_items(t, spec);
    return;
  }
  // A format that is neither CHARACTER nor a label is an array holding
  // the format's text: an array variable, never an expression (427 ** K).
  if (!is_label(value) && !is_star(value) && type_code(value) != TYPE_CHARACTER && rank_of(value) > 0 &&
      !SemExpIsVariableRef(value)) {
    SemExpCheckVariable(value);
    return;
  }
  // walk_specs has already run ProcessLabel on the value. A symbol of 0 means an undefined label;
  // a defined label must also stand on a FORMAT statement.
  if (is_label(value)) {
    EntityId label(get_field(value, FLD_label_ast_symref));
    if (!label)
      log_against(msg::K5258_THIS_LABEL_IS_NOT_DEFINED, value);
    else if (!(sym_bits(label, label_f::label_attrs) & ON_FORMAT))
      log_against(msg::INVALID_FORMAT_SPECIFICATION, value);
  }
}

void check_nml_spec(const Transfer& t, ListId list, LinkId link) {
  NodeId spec = link_element(link);
  // The mirror of the test in check_fmt_spec, needed because either specifier may come first.
  if (present(AST_FMT)) {
    log_at_first_token(msg::K5268_FORMAT_AND_NAMELIST_MUST_NOT, spec);
    remove_list_node(list, link);
    return;
  }
  if (!namelist_of(spec_value(spec))) {
    log_at_last_token(msg::K5265_NAMELIST_SPECIFIER_MUST_BE_A, spec);
    return;
  }
  empty_items(t, spec);
}

// Expects a typed value. A CHARACTER variable of kind 1 is an internal file, anything else that is
// a scalar INTEGER is a unit number.
void check_unit_value(NodeId value) {
  if (type_code(value) == TYPE_CHARACTER && kind_byte(value) == 1 && SemExpIsVariableRef(value)) {
    NodeId subscript;
    // Fortran does not allow an array section with a vector subscript as an internal file, so the
    // subscripts are searched for an array.
    if (kind_of(value) == AST_SUBSCRIPTED_REF && SemExpFindArrayArgument(value, &subscript))
      log_against(msg::K5253_UNIT_SPECIFIER_MUST_NOT_BE, value);
    return;
  }
  if (rank_of(value) == 0 && type_code(value) == TYPE_INTEGER) {
    int32_t status = 0;
    int32_t n = SemExpGetIntValue(value, &status, 0);
    // Unit 0 is accepted and a constant -1 gets 5252, whereas REC= and RECL= refuse 0 as well.
    if ((status == 1 && n < 0) || status == 3) log_against(msg::K5252_VALUE_SPECIFIED_FOR_UNIT, value);
  }
}

void check_rec_value(NodeId spec) {
  int32_t status = 0;
  int32_t n = SemExpGetIntValue(spec_value(spec), &status, 0);
  // Record numbers start at 1, so REC=0 is refused and REC=1 passes; a value that is not constant
  // is not judged.
  if ((status == 1 && n <= 0) || status == 3)
    log_against(msg::K5262_VALUE_SPECIFIED_FOR_MUST_BE, spec_value(spec), {"REC"});
}

void check_advance_value(NodeId spec) {
  std::string v;
  // Only a constant can be compared here; ADVANCE=C with a variable C passes.
  if (io_spec_char_value(spec_value(spec).word(), v) && v != "YES" && v != "NO")
    log_against(msg::K5261_VALUE_GIVEN_FOR_THE_SPECIFIER, spec_value(spec), {"ADVANCE"});
}

// The FMT, FMT_OR_NML and NML specifiers.
void format_or_namelist(Transfer& t, ListId list, LinkId link, const IoCell& cell) {
  NodeId spec = link_element(link);
  NodeId value = spec_value(spec);
  if (kind_of(spec) == AST_NML && level_f77())
    log_at_first_token(msg::K7015_SPECIFIER_IS_NOT_PERMITTED_IN, spec, "NML");
  EntityId group;
  // The group is looked up before typing, since a namelist name is not an expression. For other
  // values group stays null, and the retagging below relies on that.
  if (kind_of(value) == AST_NAME && (group = namelist_of(value))) {
    set_field(value, FLD_name_ast_symref, group.v);
  } else if (!is_label(value) && !is_star(value)) {
    if (!type_spec_value(spec, cell)) return;
  }
  // The second positional item is resolved here: in READ(5,GRP) with GRP a namelist group it
  // becomes NML, in READ(5,100) it becomes FMT. The tests below must read the kind again from the
  // node.
  if (kind_of(spec) == AST_FMT_OR_NML) ast_cell(spec.index()) = group ? AST_NML : AST_FMT;
  if (kind_of(spec) == AST_FMT) {
    if (is_star(value)) t.list_directed = true;
    if (present(AST_FMT)) {
      report_duplicate_spec(list, link);
      return;
    }
    // The slot is set before the check, so a format that is then unlinked still counts as given in
    // the later rules.
    slot(AST_FMT) = link.word();
    check_fmt_spec(t, list, link);
  } else {
    if (present(AST_NML)) {
      report_duplicate_spec(list, link);
      return;
    }
    slot(AST_NML) = link.word();
    check_nml_spec(t, list, link);
  }
}

// The callers return without filling the slot, so a specifier refused this way is unseen by the
// combination rules.
void not_here(ListId list, LinkId link, const char* text) {
  log_at_first_token(msg::K5266_SPECIFIER_MUST_NOT_BE, link_element(link), text);
  remove_list_node(list, link);
}

// Works in two stages. The walk types the specifiers, fills the slots and sets the flags of t; the
// rules after it combine what was found. Both item loops depend on it having run, since it may
// empty the item list.
void check_control_specs(Transfer& t) {
  t.write = kind_of(t.statement) == AST_WRITE_STMT;
  t.name = t.write ? "WRITE" : "READ";
  ListId list = t.write ? get_field(t.statement, FLD_write_stmt_ast_io_control_spec_list)
                        : get_field(t.statement, FLD_read_stmt_ast_io_control_spec_list);
  if (list_length(list) == 0 || list_first_link(list).is_null())
    fatal_error("Internal compiler error, semios eight: Control spec list is missing\n");
  clear_io_spec_table();
  walk_specs(list, t.write ? COL_WRITE : COL_READ, t.name, [&](NodeId spec, LinkId link, const IoCell& cell) {
    int32_t kind = kind_of(spec);
    NodeId value = spec_value(spec);
    // The first switch does what must precede the duplicate test: formats and namelists leave for
    // their own handling, and the level messages are given even for a repeated specifier.
    switch (kind) {
      case AST_FMT:
      case AST_FMT_OR_NML:
      case AST_NML:
        format_or_namelist(t, list, link, cell);
        return;
      case AST_ADVANCE:
        if (level_f77()) log_at_first_token(msg::K7015_SPECIFIER_IS_NOT_PERMITTED_IN, spec, "ADVANCE");
        break;
      case AST_SIZE:
        if (level_f77()) log_at_first_token(msg::K7015_SPECIFIER_IS_NOT_PERMITTED_IN, spec, "SIZE");
        break;
      case AST_EOR:
        if (level_f77()) log_at_first_token(msg::K7015_SPECIFIER_IS_NOT_PERMITTED_IN, spec, "EOR");
        break;
      default:
        break;
    }
    if (present(kind)) {
      report_duplicate_spec(list, link);
      return;
    }
    switch (kind) {
      case AST_UNIT:
        // An asterisk is a proper unit for READ and WRITE, so it is accepted without typing,
        // unlike in OPEN, CLOSE and INQUIRE.
        if (is_star(value)) {
          slot(kind) = link.word();
          return;
        }
        if (!type_spec_value(spec, cell)) {
          slot(kind) = -1;
          return;
        }
        slot(kind) = link.word();
        // Must follow type_spec_value, because the type, kind and variable tests read the typed
        // value.
        if (type_code(value) == TYPE_CHARACTER && kind_byte(value) == 1 && SemExpIsVariableRef(value))
          t.internal_file = true;
        check_unit_value(value);
        return;
      case AST_REC:
        if (!type_spec_value(spec, cell)) {
          slot(kind) = -1;
          return;
        }
        slot(kind) = link.word();
        check_rec_value(spec);
        return;
      case AST_ERR:
        slot(kind) = link.word();
        check_io_label(spec);
        return;
      case AST_END:
      case AST_EOR:
        // The table cell of the statement's column decides whether END= or EOR= belongs here, so
        // the rule does not test for READ or WRITE itself.
        if (cell.kind == CELL_NOT_HERE) {
          not_here(list, link, kind == AST_END ? "END=" : "EOR=");
          return;
        }
        slot(kind) = link.word();
        check_io_label(spec);
        return;
      case AST_SIZE:
        if (cell.kind == CELL_NOT_HERE) {
          not_here(list, link, "SIZE=");
          return;
        }
        slot(kind) = type_spec_value(spec, cell) ? link.word() : -1;
        return;
      case AST_ADVANCE:
        if (!type_spec_value(spec, cell)) {
          slot(kind) = -1;
          return;
        }
        slot(kind) = link.word();
        check_advance_value(spec);
        return;
      case AST_NUM:
        if (level_standard()) log_at_first_token(msg::K7010_USE_OF_NUM_SPECIFIER_IS, spec);
        slot(kind) = type_spec_value(spec, cell) ? link.word() : -1;
        return;
      default:  // IOSTAT
        slot(kind) = type_spec_value(spec, cell) ? link.word() : -1;
    }
  });

  // The rules that combine the specifiers.  An unlinked specifier keeps its
  // slot, so the later rules still see it.
  if (present(AST_FMT) && present(AST_REC) && valid(AST_FMT)) {
    NodeId value = spec_value(spec_of(AST_FMT));
    // Direct access cannot be list-directed or namelist, so REC= refuses an asterisk and a group
    // name. A label or character format passes.
    if (is_star(value) || namelist_of(value)) log_against(msg::K5271_THIS_SPECIFIER_MUST_NOT_BE, spec_of(AST_FMT));
  }
  // present() is enough for REC=: even a record number that failed typing shows that direct access
  // was meant.
  if (valid(AST_NML) && present(AST_REC)) log_against(msg::K5271_THIS_SPECIFIER_MUST_NOT_BE, spec_of(AST_NML));
  if (t.internal_file) {
    if (valid(AST_NML) && level_standard()) log_against(msg::K7008_USE_OF_NAMELIST_INPUT_OUTPUT, spec_of(AST_NML));
    if (valid(AST_REC)) {
      log_against(msg::K5270_MUST_NOT_BE_GIVEN_FOR, spec_of(AST_REC), {"REC"});
      remove_list_node(list, link_of(AST_REC));
    }
  }
  if (present(AST_END) && present(AST_REC) && valid(AST_END))
    log_against(msg::K5271_THIS_SPECIFIER_MUST_NOT_BE, spec_of(AST_END));
  // At most one of three outcomes applies: refused for an internal file, refused without an
  // explicit format, or accepted and then checked against SIZE= and EOR=.
  if (valid(AST_ADVANCE)) {
    NodeId advance = spec_of(AST_ADVANCE);
    if (t.internal_file) {
      log_against(msg::K5270_MUST_NOT_BE_GIVEN_FOR, advance, {"ADVANCE"});
      // The slot stays set after unlinking, so SIZE= and EOR= are not reported below as lacking an
      // ADVANCE=.
      remove_list_node(list, link_of(AST_ADVANCE));
    } else if (present(AST_NML) || present(AST_REC) || t.list_directed ||
               (!present(AST_FMT) && !present(AST_NML))) {
      log_against(msg::K5272_ADVANCE_MUST_ONLY_BE_SPECIFIED, advance);
      remove_list_node(list, link_of(AST_ADVANCE));
    } else {
      std::string v;
      // SIZE= and EOR= need ADVANCE='NO'. With a constant 'YES' they are reported and unlinked; a
      // value known only at run time is left alone.
      if (io_spec_char_value(spec_value(advance).word(), v) && v != "NO") {
        if (present(AST_SIZE)) {
          log_against(msg::K5260_VALUE_GIVEN_REQUIRES_THAT_NOT, spec_value(advance), {"ADVANCE", "SIZE"});
          // A SIZE= whose value failed has -1 in its slot and so no link to unlink.
          if (valid(AST_SIZE)) remove_list_node(list, link_of(AST_SIZE));
        }
        if (present(AST_EOR)) {
          log_against(msg::K5260_VALUE_GIVEN_REQUIRES_THAT_NOT, spec_value(advance), {"ADVANCE", "EOR"});
          if (valid(AST_EOR)) remove_list_node(list, link_of(AST_EOR));
        }
      }
    }
  }
  // Tests presence and not value, so an ADVANCE= that failed typing or was unlinked above does not
  // cause a second message.
  if (valid(AST_SIZE) && !present(AST_ADVANCE))
    log_against(msg::K5273_ADVANCE_MUST_BE_SPECIFIED_WHEN, spec_of(AST_SIZE), {"SIZE"});
  if (valid(AST_EOR) && !present(AST_ADVANCE))
    log_against(msg::K5273_ADVANCE_MUST_BE_SPECIFIED_WHEN, spec_of(AST_EOR), {"EOR"});
  // NUM= is for unformatted transfers, so a format or a namelist excludes it, even one whose
  // specifier was unlinked.
  if (valid(AST_NUM) && (present(AST_FMT) || present(AST_NML)))
    log_against(msg::K5274_NUM_MUST_BE_USED_ONLY, spec_of(AST_NUM));
  if (!present(AST_UNIT)) log_at_first_token(msg::K5256_UNIT_SPECIFIER_IS_MISSING_OR, t.statement);
}

void check_io_item_type(NodeId item) {
  if (type_code(item) != TYPE_DERIVED) return;
  // For an item of derived type, SemExpCharLength gives the entity of the type, whose attribute
  // bits are then tested.
  EntityId type = SemExpCharLength(item);
  if (type && (sym_bits(type, dtype_f::type_attrs) & CONTAINS_POINTER))
    log_against(msg::K5279_DERIVED_TYPE_CONTAINING, item);
}

}  // namespace

// Types the items first and the DO control after them, calling itself for nested implied DOs with
// the same mode.
void check_io_implied_do(NodeId implied_do, int32_t mode) {
  // Indexed by mode, so the order of the contexts must match the values of the IO_DO_ constants,
  // and mode must stay within 0 to 2.
  static const int32_t item_context[] = {70, 108, 109};
  ListId objects = get_field(implied_do, FLD_implied_do_ast_object_or_value_list);
  for (LinkId l = list_first_link(objects); l; l = link_next(l)) {
    NodeId item = link_element(l);
    if (kind_of(item) == AST_IMPLIED_DO)
      check_io_implied_do(item, mode);
    else
      SemExpCheckContext(item, item_context[mode], 0);
  }
  NodeId variable = get_field(implied_do, FLD_implied_do_ast_name);
  SemExpCheckContext(variable, 22, make_type_kind(TYPE_INTEGER, file_options.intsize.value));
  // Read only after the variable was checked, because its type is taken from the typed node. The
  // bounds and the step are then checked against the variable's own type: an INTEGER(2) variable
  // gives INTEGER of kind 2, whatever the default integer size is.
  int32_t tk = make_type_kind(type_code(variable), kind_byte(variable));
  SemExpCheckContext(get_field(implied_do, FLD_implied_do_ast_start_expr), 31, tk);
  SemExpCheckContext(get_field(implied_do, FLD_implied_do_ast_end_expr), 32, tk);
  NodeId step = get_field(implied_do, FLD_implied_do_ast_step_expr);
  if (step)
    SemExpCheckContext(step, 28, tk);
  else
    set_field(implied_do, FLD_implied_do_ast_step_expr, NodeId::from_word(ast_int_one()));
}

void stmt_write(NodeId statement) {
  Transfer t{statement, get_field(statement, FLD_write_stmt_ast_output_item_list)};
  // Must come before the loop: for a namelist WRITE it clears the first link of the items.
  check_control_specs(t);
  for (LinkId l = list_first_link(t.items); l; l = link_next(l)) {
    NodeId item = link_element(l);
    if (kind_of(item) == AST_IMPLIED_DO) {
      check_io_implied_do(item, IO_DO_OUTPUT);
    } else if (SemExpCheckContext(item, 107, 0)) {
      check_io_item_type(item);
      if (ccf_pass_state == 1) ccf_print(statement, item);
    }
  }
  // Ends the line once per statement, after the items, unless the statement's starting line is one
  // that ccf ignores.
  if (ccf_pass_state == 1 && !ccf_line_ignored(static_cast<int32_t>(pos_line(token_record(left_token(statement)).pos.start))))
    printf("\n");
}

void stmt_read(NodeId statement) {
  Transfer t{statement, get_field(statement, FLD_read_stmt_ast_input_item_list)};
  check_control_specs(t);
  for (LinkId l = list_first_link(t.items); l; l = link_next(l)) {
    NodeId item = link_element(l);
    if (kind_of(item) == AST_IMPLIED_DO) {
      check_io_implied_do(item, IO_DO_INPUT);
    } else if (SemExpCheckContext(item, 71, 0)) {
      // An input item has to be something that can be stored into: READ(5,*) A+1 gets 5278. Only
      // items that pass this go on to the type check.
      if (!SemExpIsVariableRef(item))
        log_against(msg::K5278_INPUT_ITEM_MUST_BE_A, item);
      else
        check_io_item_type(item);
    }
  }
}

void stmt_format(NodeId statement) {
  if (!get_field(statement, FLD_format_stmt_ast_label)) {
    // A FORMAT statement can only be reached through its label: one
    // without a label is a statement in error, not a reason to stop.
    log_against(msg::K3156_INVALID_OR_MISPLACED_STATEMENT, statement);
    return;
  }
  NodeId items = get_field(statement, FLD_format_stmt_ast_format_items);
  // A FORMAT statement without items is an internal error, in contrast to the missing label above.
  if (!items) fatal_error("Internal compiler error, semios six: Format items are missing.\n");
  SemExpCheckContext(items, 16, 0);
  ListId exprs = get_field(statement, FLD_format_stmt_ast_expr_list);
  // The first expression is the format text and is checked as CHARACTER; those after it are
  // checked as INTEGER of the default size.
  bool first = true;
  for (LinkId l = list_first_link(exprs); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (first && semexp::kind(e) == AST_CHAR_LITERAL) {
      // The encoded form that the lexer made: its text has no delimiters
      // (an empty format encodes to one byte) and the translation takes
      // the lexeme as it stands, so it is typed CHARACTER(1) without the
      // checks and the replacement of an empty user literal.
      node_cell(e, 1) = static_cast<int32_t>(TYPE_CHARACTER | 1u << 8);
    } else if (first)
      SemExpCheckContext(e, 111, make_type_kind(TYPE_CHARACTER, 1));
    else
      SemExpCheckContext(e, 112, make_type_kind(TYPE_INTEGER, file_options.intsize.value));
    first = false;
  }
}
