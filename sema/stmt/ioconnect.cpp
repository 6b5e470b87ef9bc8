// OPEN, CLOSE, INQUIRE and the file positioning statements: their
// specifiers, the constant values of the connection specifiers and the
// rules that combine them.
#include <string>
#include <vector>

#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/stmt/io.h"
#include "sema/stmt/iointernal.h"
#include "support/interr.h"

using namespace semio;

namespace {

// Checks the specifier lists of the connection, inquiry and positioning statements and logs a
// message where a value or a combination breaks a rule. For OPEN, CLOSE and the INQUIRE that has
// specifiers, walk_specs hands the accepted ones to a rule, which types the value and records its
// node in the shared table behind slot(). That table has to be cleared before a walk, and
// combination rules wait until the walk is over, because specifiers may come in any order. The
// positioning statements use local flags instead of the table. Some refused specifiers are
// unlinked, so the list can be shorter afterwards.
#define IO_WORDS(name, ...) const std::initializer_list<const char*> WORDS_##name = {__VA_ARGS__};
#include "sema/stmt/iowords.def"
#undef IO_WORDS

// The comparison is exact, so the value has to arrive in the very spelling of the word lists,
// letter case included.
bool one_of(const std::string& v, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (v == w) return true;
  return false;
}

// The constant value of a specifier's slot, if it has one.
bool constant_of(int32_t kind, std::string& value) { return io_spec_char_value(slot(kind), value) != 0; }
// A slot of -1 counts as present: a specifier whose value failed typing still makes a second one a
// duplicate and still satisfies or violates the combination rules.
bool present(int32_t kind) { return slot(kind) != 0; }
// Stricter than present(): with a slot of -1 present() is true and valid() is false. Test this
// before using the slot as a node.
bool valid(int32_t kind) { return slot(kind) > 0; }
NodeId value_node(int32_t kind) { return NodeId::from_word(slot(kind)); }

// A value outside a specifier's words: 5261 naming it.
void check_words(int32_t kind, const char* name, std::initializer_list<const char*> words) {
  // A value that is not constant is left alone here, since its word is not known yet.
  std::string v;
  if (constant_of(kind, v) && !one_of(v, words))
    log_against(msg::K5261_VALUE_GIVEN_FOR_THE_SPECIFIER, value_node(kind), {name});
}

// Runs after the whole list was walked, so OPEN(STATUS='SCRATCH', FILE='X') and the reverse order
// give the same result. It judges constant values only and reads the slots as value nodes.
void check_open_values() {
  std::string v;
  // Without ACCESS= the access is sequential by default, so RECL= gets the same message as under
  // an explicit 'SEQUENTIAL' below. An ACCESS= that failed typing is present and keeps this quiet.
  if (level_f77() && !present(AST_ACCESS) && valid(AST_RECL))
    log_against(msg::K7014_RECL_SPECIFIER_FOR_SEQUENTIAL, value_node(AST_RECL));
  if (constant_of(AST_STATUS, v)) {
    NodeId at = value_node(AST_STATUS);
    if (!one_of(v, WORDS_STATUS_OPEN)) {
      log_against(msg::K5261_VALUE_GIVEN_FOR_THE_SPECIFIER, at, {"STATUS"});
    } else if (v == "SCRATCH" && present(AST_FILE_SPEC)) {
      // FILE= counts even when its value failed typing. stmt_open repeats this test later to
      // unlink the FILE=.
      log_against(msg::K5260_VALUE_GIVEN_REQUIRES_THAT_NOT, at, {"STATUS", "FILE"});
    } else {
      if (level_standard() && (v == "OLD" || v == "NEW" || v == "REPLACE") && !present(AST_FILE_SPEC))
        log_against(msg::K7023_VALUE_GIVEN_REQUIRES_THAT_BE, at, {"STATUS", "FILE"});
      // Independent of the test before it: at the 77STD level, STATUS='REPLACE' without FILE= gets
      // both 7023 and 7013.
      if (level_f77() && v == "REPLACE") log_against(msg::K7013_VALUE_SPECIFIED_FOR_STATUS_IS, at);
    }
  }
  if (constant_of(AST_ACCESS, v)) {
    NodeId at = value_node(AST_ACCESS);
    if (v == "DIRECT") {
      if (!present(AST_RECL)) log_against(msg::K5259_VALUE_GIVEN_REQUIRES_THAT_BE, at, {"ACCESS", "RECL"});
      // Direct access without FORM= is unformatted by default, so the specifiers for formatted
      // records are refused here. With FORM= given, the FORM block below decides, which avoids
      // reporting one specifier twice.
      if (!present(AST_FORM) && present(AST_BLANK)) log_against(msg::K5263_SPECIFIER_IS_PERMITTED_ONLY, at, {"BLANK"});
      // Unlike BLANK, DELIM and PAD, POSITION is refused for direct access whatever FORM= says.
      if (present(AST_POSITION)) log_against(msg::K5264_SPECIFIER_IS_PERMITTED_ONLY, at, {"POSITION"});
      if (!present(AST_FORM) && present(AST_DELIM)) log_against(msg::K5263_SPECIFIER_IS_PERMITTED_ONLY, at, {"DELIM"});
      if (!present(AST_FORM) && present(AST_PAD)) log_against(msg::K5263_SPECIFIER_IS_PERMITTED_ONLY, at, {"PAD"});
    } else if (v == "SEQUENTIAL") {
      if (level_f77() && valid(AST_RECL)) log_against(msg::K7014_RECL_SPECIFIER_FOR_SEQUENTIAL, value_node(AST_RECL));
    } else {
      log_against(msg::K5261_VALUE_GIVEN_FOR_THE_SPECIFIER, at, {"ACCESS"});
    }
  }
  if (constant_of(AST_FORM, v)) {
    NodeId at = value_node(AST_FORM);
    if (!one_of(v, WORDS_FORM)) {
      log_against(msg::K5261_VALUE_GIVEN_FOR_THE_SPECIFIER, at, {"FORM"});
    } else if (v == "UNFORMATTED") {
      // For ACCESS='DIRECT', FORM='UNFORMATTED', BLANK='NULL' the ACCESS block stays silent about
      // BLANK and this line gives the one 5263.
      if (present(AST_BLANK)) log_against(msg::K5263_SPECIFIER_IS_PERMITTED_ONLY, at, {"BLANK"});
      if (present(AST_DELIM)) log_against(msg::K5263_SPECIFIER_IS_PERMITTED_ONLY, at, {"DELIM"});
      if (present(AST_PAD)) log_against(msg::K5263_SPECIFIER_IS_PERMITTED_ONLY, at, {"PAD"});
    }
  }
  // The remaining specifiers are checked for their words alone, apart from the combinations above.
  check_words(AST_BLANK, "BLANK", WORDS_BLANK);
  check_words(AST_POSITION, "POSITION", WORDS_POSITION);
  check_words(AST_ACTION, "ACTION", WORDS_ACTION);
  check_words(AST_DELIM, "DELIM", WORDS_DELIM);
  check_words(AST_PAD, "PAD", WORDS_PAD);
}

// An empty list at this point is an internal error and not a mistake of the user, so it ends in
// fatal_error with the caller's text.
void missing_list(ListId list, const char* text) {
  if (list_length(list) == 0 || list_first_link(list).is_null()) fatal_error(text);
}

// A unit whose value was refused still fills its slot, so it does not get "missing" as a second
// message.
void unit_missing(NodeId statement) {
  if (!present(AST_UNIT)) log_at_first_token(msg::K5256_UNIT_SPECIFIER_IS_MISSING_OR, statement);
}

// The UNIT of OPEN, CLOSE and INQUIRE: an asterisk is refused (5288) but
// counts as a unit.
bool star_unit(NodeId spec, const char* statement_name) {
  // Callers test for the asterisk before type_spec_value and stop when this returns true, so the
  // asterisk is not typed as an expression.
  NodeId value = spec_value(spec);
  if (!is_star(value)) return false;
  log_against(msg::K5288_ASTERISK_IS_NOT_PERMITTED_HERE, spec, {statement_name});
  // Filling the slot makes a later UNIT= a duplicate and keeps the check for a missing unit quiet.
  slot(AST_UNIT) = value.word();
  return true;
}

// ---- INQUIRE ---------------------------------------------------------------

// The plain names given to the variable specifiers of one INQUIRE.
std::vector<NodeId> inquire_names;

// 1 when the value names a variable already given to another specifier.
int32_t check_inquire_variable(NodeId value) {
  // Only plain names are compared; other forms, such as an array element, pass without being
  // recorded.
  if (kind_of(value) != AST_NAME) return 0;
  // Names are matched by their symbol and not by their text.
  int32_t e = get_field(value, FLD_name_ast_symref);
  for (NodeId kept : inquire_names)
    if (get_field(kept, FLD_name_ast_symref) == e) {
      log_against(msg::K5286_VARIABLE_MUST_NOT_APPEAR_IN, value);
      return 1;
    }
  // Only the first use is recorded; a third use of the same variable is compared with that one and
  // reported again.
  inquire_names.push_back(value);
  return 0;
}

// These inquiries came with Fortran 90, so stmt_inquire reports them at the 77STD level.
bool f77_only_inquiry(int32_t kind) {
  switch (kind) {
    case AST_POSITION: case AST_ACTION: case AST_READ: case AST_WRITE: case AST_READWRITE: case AST_DELIM:
    case AST_PAD:
      return true;
    default:
      return false;
  }
}

// The INQUIRE(IOLENGTH=variable) form has an item list and no specifier list, so neither the walk
// nor the slot table is involved.
void inquire_iolength(NodeId statement) {
  NodeId variable = get_field(statement, FLD_inquire_io_stmt_ast_expr);
  if (level_f77()) log_against(msg::K7015_SPECIFIER_IS_NOT_PERMITTED_IN, variable, {"IOLENGTH"});
  // expected_type takes a table cell, so a temporary one is built to ask for the INTEGER type.
  SemExpCheckContext(variable, 99, expected_type({CELL_TYPED, 99, EXPECT_INT}));
  ListId items = get_field(statement, FLD_inquire_io_stmt_ast_output_item_list);
  missing_list(items, "Internal compiler error, semios three: Inquire item list is missing\n");
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId item = link_element(l);
    if (kind_of(item) == AST_IMPLIED_DO)
      check_io_implied_do(item, IO_DO_IOLENGTH);
    else
      SemExpCheckContext(item, 107, 0);
  }
}

}  // namespace

void stmt_open(NodeId statement) {
  ListId list = get_field(statement, FLD_open_stmt_ast_connect_spec_list);
  missing_list(list, "Internal compiler error, semios one: Connect spec list is missing\n");
  // The table is shared by the statements; a slot left from an earlier one would turn a first
  // specifier into a duplicate.
  clear_io_spec_table();
  walk_specs(list, COL_OPEN, "OPEN", [&](NodeId spec, LinkId link, const IoCell& cell) {
    int32_t kind = kind_of(spec);
    // The first occurrence wins: the repeated one is unlinked and its value is not typed.
    if (present(kind)) {
      report_duplicate_spec(list, link);
      return;
    }
    NodeId value = spec_value(spec);
    switch (kind) {
      case AST_UNIT:
        if (star_unit(spec, "OPEN")) return;
        if (type_spec_value(spec, cell)) {
          slot(kind) = value.word();
          check_unit_spec_value(spec);
        } else {
          // -1 records that the unit was given, so unit_missing stays quiet, while valid() keeps
          // the value from being used.
          slot(kind) = -1;
        }
        return;
      case AST_ERR:
        slot(kind) = value.word();
        check_io_label(spec);
        return;
      case AST_RECL:
        if (!type_spec_value(spec, cell)) {
          slot(kind) = -1;
          return;
        }
        slot(kind) = value.word();
        {
          int32_t status = 0;
          int32_t n = SemExpGetIntValue(value, &status, 0);
          // RECL=0 evaluates with status 1 and n = 0 and gets 5262; RECL=80 passes. With a status
          // other than 1 or 3, n is not judged.
          if ((status == 1 && n <= 0) || status == 3)
            log_against(msg::K5262_VALUE_SPECIFIED_FOR_MUST_BE, value, {"RECL"});
        }
        return;
      default:
        slot(kind) = type_spec_value(spec, cell) ? value.word() : -1;
    }
  });
  // Has to follow the walk, which fills the slots it reads.
  check_open_values();
  // A scratch file has no name: the FILE= given with it is dropped, as the
  // data-transfer checks drop a specifier that must not be given.
  std::string status;
  if (present(AST_FILE_SPEC) && constant_of(AST_STATUS, status) && status == "SCRATCH") {
    // The slot holds the value node and not the list link, so the link has to be searched for.
    // Stopping at the first match is enough because the walk has already unlinked duplicates.
    for (LinkId l = list_first_link(list); l; l = link_next(l))
      if (kind_of(link_element(l)) == AST_FILE_SPEC) {
        remove_list_node(list, l);
        break;
      }
  }
  unit_missing(statement);
}

void stmt_close(NodeId statement) {
  ListId list = get_field(statement, FLD_close_stmt_ast_close_spec_list);
  missing_list(list, "Internal compiler error, semios two: Close spec list is missing\n");
  clear_io_spec_table();
  walk_specs(list, COL_CLOSE, "CLOSE", [&](NodeId spec, LinkId link, const IoCell& cell) {
    int32_t kind = kind_of(spec);
    if (present(kind)) {
      report_duplicate_spec(list, link);
      return;
    }
    NodeId value = spec_value(spec);
    switch (kind) {
      case AST_UNIT:
        if (star_unit(spec, "CLOSE")) return;
        // The slot is filled before typing, so a unit with a bad value still counts as given.
        slot(kind) = value.word();
        if (type_spec_value(spec, cell)) check_unit_spec_value(spec);
        return;
      case AST_ERR:
        slot(kind) = value.word();
        check_io_label(spec);
        return;
      case AST_STATUS:
        if (type_spec_value(spec, cell)) {
          // check_words reads the value through the slot, so the slot must be set first.
          slot(kind) = value.word();
          check_words(AST_STATUS, "STATUS", WORDS_STATUS_CLOSE);
        }
        return;
      default:  // IOSTAT
        slot(kind) = value.word();
        type_spec_value(spec, cell);
    }
  });
  unit_missing(statement);
}

void stmt_inquire(NodeId statement) {
  if (kind_of(statement) == AST_INQUIRE_IO_STMT) {
    inquire_iolength(statement);
    return;
  }
  clear_io_spec_table();
  inquire_names.clear();
  ListId list = get_field(statement, FLD_inquire_file_stmt_ast_inquire_spec_list);
  missing_list(list, "Internal compiler error, semios four: Inquire spec list is missing\n");
  walk_specs(list, COL_INQUIRE, "INQUIRE", [&](NodeId spec, LinkId link, const IoCell& cell) {
    int32_t kind = kind_of(spec);
    NodeId value = spec_value(spec);
    // Tested before the duplicate check, so a repeated POSITION= gets 7015 each time at the 77STD
    // level.
    if (f77_only_inquiry(kind) && level_f77())
      log_at_first_token(msg::K7015_SPECIFIER_IS_NOT_PERMITTED_IN, spec, spec_row(kind).name);
    if (present(kind)) {
      report_duplicate_spec(list, link);
      return;
    }
    switch (kind) {
      case AST_UNIT:
        // UNIT= and FILE= exclude each other and the first one wins: in INQUIRE(FILE='A', UNIT=5)
        // the UNIT= is unlinked and its slot stays empty.
        if (present(AST_FILE_SPEC)) {
          log_at_first_token(msg::K5284_FILE_NAME_AND_UNIT_NUMBER, spec);
          remove_list_node(list, link);
          return;
        }
        if (star_unit(spec, "INQUIRE")) return;
        slot(kind) = value.word();
        if (type_spec_value(spec, cell)) check_unit_spec_value(spec);
        return;
      case AST_FILE_SPEC:
        if (present(AST_UNIT)) {
          log_at_first_token(msg::K5284_FILE_NAME_AND_UNIT_NUMBER, spec);
          remove_list_node(list, link);
          return;
        }
        slot(kind) = value.word();
        type_spec_value(spec, cell);
        return;
      case AST_ERR:
        slot(kind) = value.word();
        check_io_label(spec);
        return;
      default:  // the variable specifiers
        if (!type_spec_value(spec, cell)) return;
        slot(kind) = value.word();
        // The slot is already set here, so the specifier counts as given even when its variable
        // was used before and it is unlinked.
        if (check_inquire_variable(value)) remove_list_node(list, link);
    }
  });
  // Keeps node handles of this statement from outliving it in the file-level vector.
  inquire_names.clear();
  if (!present(AST_UNIT) && !present(AST_FILE_SPEC)) log_at_first_token(msg::K5285_EITHER_UNIT_OR_FILE_MUST, statement);
}

namespace {

// Three flags take the place of the slot table, since the only question after the walk is whether
// a unit was given.
void check_position_specs(NodeId statement) {
  int32_t kind = kind_of(statement);
  const char* name = kind == AST_BACKSPACE_STMT ? "BACKSPACE" : kind == AST_ENDFILE_STMT ? "ENDFILE" : "REWIND";
  // The three statements share one record layout.
  ListId list = get_field(statement, FLD_rewind_stmt_ast_position_spec_list);
  missing_list(list, "Internal compiler error, semios seven: Position spec list is missing\n");
  bool unit = false, iostat = false, err = false;
  walk_specs(list, COL_POSITION, name, [&](NodeId spec, LinkId link, const IoCell& cell) {
    // Whatever is neither UNIT nor IOSTAT is taken as ERR, so the COL_POSITION column must accept
    // no other kind; a new one would share the err flag and be checked as a label.
    bool* flag = kind_of(spec) == AST_UNIT ? &unit : kind_of(spec) == AST_IOSTAT ? &iostat : &err;
    if (*flag) {
      report_duplicate_spec(list, link);
      return;
    }
    *flag = true;
    switch (kind_of(spec)) {
      case AST_UNIT:
        // The unit flag is already set, so an asterisk gets 5288 without 5256 on top.
        if (is_star(spec_value(spec))) {
          log_against(msg::K5288_ASTERISK_IS_NOT_PERMITTED_HERE, spec, {name});
          return;
        }
        if (type_spec_value(spec, cell)) check_unit_spec_value(spec);
        return;
      case AST_IOSTAT:
        type_spec_value(spec, cell);
        return;
      default:
        check_io_label(spec);
    }
  });
  if (!unit) log_at_first_token(msg::K5256_UNIT_SPECIFIER_IS_MISSING_OR, statement);
}

}  // namespace

void stmt_backspace(NodeId statement) { check_position_specs(statement); }
void stmt_endfile(NodeId statement) { check_position_specs(statement); }
void stmt_rewind(NodeId statement) { check_position_specs(statement); }
