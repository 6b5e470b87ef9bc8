// The conditional compilation statements in the pre-pass.  Statements are
// checked and evaluated as the semantic analysis meets them; a statement on
// a line inside an inactive block is checked but changes and prints
// nothing.
#include "sema/ccf/ccf.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexer.h"
#include "parser/astlist.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/query.h"
#include "sema/values.h"
#include "support/options.h"

using semexp::cell;
using semexp::kind;
using semexp::list_cell_at;
using semexp::node_cell_at;
using semexp::symref;

namespace {

// Built afresh on each call from default_integer_kind, so the result follows the kind in force at
// that moment.
int32_t default_integer() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }
int32_t default_logical() { return make_type_kind(TYPE_LOGICAL, default_logical_kind); }

int line_of(TokenId t) { return static_cast<int>(pos_line(token_record(t).pos.start)); }
// Takes the end position of the token, where line_of takes the start, so last_line gives the line
// on which a continued statement finishes.
int last_line_of(TokenId t) { return static_cast<int>(pos_line(token_record(t).pos.end)); }
int first_line(NodeId statement) { return line_of(stmt_left_token(statement)); }
int last_line(NodeId statement) { return last_line_of(stmt_right_token(statement)); }

// A statement is ignored when the line of its first token lies in an
// inactive block.
bool ignored(NodeId statement) { return ccf_line_ignored(line_of(left_token(statement))) != 0; }

// A value obtained: neither none nor the error result.
bool has_value(EntityId literal) { return literal && literal != error_symbol(); }

// Returns a reference into the symbol's own word, so |= and &= on the result change the variable
// itself. A caller that wants a snapshot copies it, as ccf_assignment does with attrs.
uint32_t& variable_attrs(EntityId v) { return reinterpret_cast<uint32_t&>(sym_word(v, var_f::variable_attrs)); }

// NO_ENTITY covers both a name with no symbol and a name bound to something other than a variable.
// Callers must test for it before reading var_f fields.
EntityId variable_of(NodeId name) {
  EntityId e = symref(name);
  return e && entity_kind(e) == VARIABLE_KIND ? e : NO_ENTITY;
}

// Reads one word, so callers first ask SemExpGetLiteral for a LOGICAL(4) literal, whose value
// fills exactly that word.
int32_t literal_word(EntityId literal) { return value_word(ValueId(sym_word(literal, lit_f::value_index))); }

// The value of a ccf_set word made into a LITERAL of a type: the bytes at
// a fresh value-table slot.
EntityId make_literal(const char* text, int code, int32_t type_kind, int32_t bytes, int64_t value) {
  // A slot has at least 4 bytes, and all of them are cleared first, so a 1-byte or 2-byte value
  // leaves no stray bytes when the whole word is read.
  int32_t slot_bytes = bytes < 4 ? 4 : bytes;
  ValueId v = get_value_table_space(slot_bytes);
  memset(value_bytes(v), 0, static_cast<size_t>(slot_bytes));
  if (bytes == 8) {
    // INTEGER(8) and LOGICAL(8) keep the high word first.
    set_value_word(v, 0, static_cast<int32_t>(static_cast<uint64_t>(value) >> 32));
    // With the high word first, 5 is stored as the words 0 and 5, and -2 as -1 and -2. ccf_print
    // relies on this order when it reads the word at offset 4.
    set_value_word(v, 4, static_cast<int32_t>(value));
  } else if (bytes == 2) {
    // The narrowing loses nothing for a command-line integer, because integer_word has already
    // held it to the range of the default kind.
    int16_t h = static_cast<int16_t>(value);
    memcpy(value_bytes(v), &h, 2);
  } else if (bytes == 1) {
    value_bytes(v)[0] = static_cast<uint8_t>(value);
  } else {
    set_value_word(v, 0, static_cast<int32_t>(value));
  }
  // The literal records the true size of its type, not the size of the slot: a LOGICAL(1) has size
  // 1 in a 4-byte slot.
  return create_literal(find_or_enter_name(text, code), type_kind, v, bytes);
}

// Stores a command-line value. PARTIALLY_INITIALIZED is deliberately not among the marks: its
// absence, together with IN_COMMON, is how ccf_assignment recognizes a command-line value that no
// assignment has yet replaced.
void give_value(EntityId v, EntityId literal) {
  sym_word(v, var_f::constant_value) = literal.v;
  variable_attrs(v) |= IS_CONSTANT | INITIALIZED;
}

// A command-line value: an optional sign and digits, in the range of the
// default integer kind.
bool integer_word(const char* word, int64_t* value) {
  // Passes over one sign at most. "-12" leaves "12", while "+-5" leaves "-5", which the digit test
  // below refuses; an empty word or a lone sign is refused too.
  const char* digits = word + (word[0] == '-' || word[0] == '+');
  if (!*digits || strspn(digits, "0123456789") != strlen(digits)) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good value.
  errno = 0;
  long long v = strtoll(word, nullptr, 10);
  if (errno == ERANGE) return false;
  // For kind 2 the limits are -32768 and 32767, so "40000" is refused although strtoll reads it.
  // *value is written only when every test has passed.
  int kind = default_integer_kind;
  int64_t lo = kind == 1 ? INT8_MIN : kind == 2 ? INT16_MIN : kind == 4 ? INT32_MIN : INT64_MIN;
  int64_t hi = kind == 1 ? INT8_MAX : kind == 2 ? INT16_MAX : kind == 4 ? INT32_MAX : INT64_MAX;
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// Tests the form alone, without a range. ccf_declare_variable uses it to tell a number given to a
// variable that is not INTEGER (1005) from a word that is no number at all (1004).
bool digits_only(const char* word) {
  const char* digits = word + (word[0] == '-' || word[0] == '+');
  return *digits && strspn(digits, "0123456789") == strlen(digits);
}

// The length of the word at p (up to the next blank or the end).
size_t word_length(const char* p) { return strcspn(p, " "); }
// Overwrites in place and keeps the string's length, so offsets into the ccf_set text stay valid.
void blank_out(char* p, size_t n) { memset(p, ' ', n); }

// A condition of an IF or ELSE IF statement, checked and evaluated as
// LOGICAL(4); without a value 1022 and false.
bool condition_true(NodeId condition) {
  // The result of the check is not used: evaluation goes on regardless, and a condition that
  // yields no value gets 1022.
  SemExpCheckContext(condition, CCF_CONDITION, default_logical());
  EntityId l = SemExpGetLiteral(condition, make_type_kind(TYPE_LOGICAL, 4), 0);
  if (!has_value(l)) {
    ccf_report_1022(condition);
    return false;
  }
  return literal_word(l) != 0;
}

// The attribute list of a type declaration statement, by its record.
ListId attribute_list(NodeId statement) {
  // The list lies in a different field for each of these statement records, so the kind must be
  // known before it is read. Statements not named here share the intrinsic declaration record.
  switch (kind(statement)) {
    case AST_DOUBLEPRECISION_STMT: return list_cell_at(statement, AF_doubleprecision_stmt_ast_attr_spec_list);
    case AST_DOUBLECOMPLEX_STMT: return list_cell_at(statement, AF_doublecomplex_stmt_ast_attr_spec_list);
    case AST_BYTE_STMT: return list_cell_at(statement, AF_byte_stmt_ast_attr_spec_list);
    case AST_CHARACTER_STMT: return list_cell_at(statement, AF_character_stmt_ast_attr_spec_list);
    case AST_TYPE_STMT: return list_cell_at(statement, AF_type_stmt_ast_attr_spec_list);
    default: return list_cell_at(statement, AF_intrinsic_declaration_stmt_ast_attr_spec_list);
  }
}

}  // namespace

// ---- the reporters ---------------------------------------------------------

void ccf_report_1002(const char* name) { log_message(msg::K1002_INITIALIZATION_VALUE_TRUE_FOR, NO_POS, NO_POS, name); }
void ccf_report_1003(const char* name) { log_message(msg::K1003_INITIALIZATION_VALUE_FALSE_FOR, NO_POS, NO_POS, name); }
void ccf_report_1004(const char* value) { log_message(msg::K1004_COMMAND_LINE_CCF, NO_POS, NO_POS, value); }
void ccf_report_1005(const char* name, const char* value) { log_message(msg::K1005_COMMAND_LINE_CCF_VARIABLE_IS, NO_POS, NO_POS, name, value); }
void ccf_report_1006(const char* name) { log_message(msg::K1006_COMMAND_LINE_CCF_VARIABLE_IS, FILE_POS, FILE_POS, name); }
void ccf_report_1009(NodeId target, const char* name, const char* value) {
  SRC_POS from, to;
  node_span(target, &from, &to);
  log_message(msg::K1009_COMMAND_LINE_CCF_VARIABLE_WITH, from, to, name, value);
}
void ccf_report_1010(NodeId statement) { diag_at(msg::K1010_A_LENGTH_SPECIFIER_IS_NOT, statement); }
void ccf_report_1011(NodeId statement) { diag_at(msg::K1011_A_KIND_SPECIFIER_IS_NOT, statement); }
void ccf_report_1012(NodeId statement) { diag_at(msg::K1012_A_TYPE_OTHER_THAN_INTEGER, statement); }
void ccf_report_1013(NodeId node) { diag_at(msg::K1013_ATTRIBUTES_ARE_NOT_PERMITTED, node); }
void ccf_report_1014(NodeId value) { diag_at(msg::K1014_TYPE_OF_THE_INITIAL_VALUE, value); }
void ccf_report_1015(NodeId op) { diag_at(msg::K1015_BINARY_OPERATOR_OTHER_THAN_AND, op); }
void ccf_report_1016(NodeId node) { diag_at(msg::K1016_CCF_EXPRESSION_MUST_CONTAIN, node); }
void ccf_report_1017(NodeId kind_param) { diag_at(msg::K1017_KINDS_ON_LITERALS_ARE_NOT, kind_param); }
void ccf_report_1018(NodeId name) { diag_at(msg::K1018_IMPLICIT_DECLARATIONS_ARE_NOT, name); }
void ccf_report_1019(NodeId value) { diag_at(msg::K1019_TYPE_OF_THE_LEFT_HAND, value); }
void ccf_report_1021(NodeId item) { diag_at(msg::K1021_CHARACTER_EXPRESSION_OTHER, item); }
void ccf_report_1022(NodeId expr) { diag_at(msg::MUST_BE_A_CONSTANT_EXPRESSION, expr); }
void ccf_report_1023(NodeId item) { diag_at(msg::K1023_EXPRESSION_TYPE_OTHER_THAN, item); }
void ccf_report_1024(NodeId name) { diag_at(msg::K1024_USING_A_VARIABLE_BEFORE_IT, name); }

// ---- expressions -----------------------------------------------------------

int32_t ccf_check_expr(NodeId node, int32_t context) {
  // Walks the expression recursively and returns 0 once a leaf is refused, after reporting it. The
  // context matters only at names, and is passed down unchanged.
  switch (kind(node)) {
    case AST_PARENTHESIZED_EXPR:
      return ccf_check_expr(node_cell_at(node, AF_parenthesized_expr_ast_expr), context);
    case AST_UNARY_OP:
      return ccf_check_expr(node_cell_at(node, AF_operation_ast_right_expr), context);
    case AST_BINARY_OP: {
      NodeId op = node_cell_at(node, AF_operation_ast_op);
      switch (kind(op)) {
        case AST_STAR_OP: case AST_SLASH_OP: case AST_PLUS_OP: case AST_MINUS_OP:
        case AST_EQ_OP: case AST_NE_OP: case AST_LT_OP: case AST_LE_OP: case AST_GT_OP: case AST_GE_OP:
        case AST_AND_OP: case AST_OR_OP: case AST_EQV_OP: case AST_NEQV_OP:
          break;
        default:
          // Only reports the operator: the operands are still checked, and the result comes from
          // them.
          ccf_report_1015(op);
      }
      // Both operands are checked before the results are combined, so that a fault on the left
      // does not hide the messages for the right.
      int32_t left = ccf_check_expr(node_cell_at(node, AF_operation_ast_left_expr), context);
      int32_t right = ccf_check_expr(node_cell_at(node, AF_operation_ast_right_expr), context);
      return left && right;
    }
    case AST_NAME: {
      EntityId v = variable_of(node);
      // Tested ahead of the context, so an implicitly declared name is refused as an assignment
      // target as well.
      if (v && (variable_attrs(v) & IMPLICIT_OBJECT)) {
        ccf_report_1018(node);
        return 0;
      }
      // A target needs no value yet, and leaving here keeps this function from marking it as
      // referenced.
      if (context == CCF_TARGET) return 1;
      // Records that the value was used. ccf_assignment reads the mark and does not report 1009
      // for such a variable.
      if (v) variable_attrs(v) |= IS_REFERENCED;
      EntityId l = v ? SemExpGetLiteral(node, sym_word(v, var_f::type_kind), 0) : NO_ENTITY;
      // In an initial value a name is refused even when it has a value, so only literals and
      // operations on them can pass.
      if (!has_value(l) || context == CCF_INITIAL_VALUE) {
        ccf_report_1024(node);
        return 0;
      }
      return 1;
    }
    case AST_INT_LITERAL:
    case AST_TRUE_LOGICAL_LITERAL:
    case AST_FALSE_LOGICAL_LITERAL:
      // Refuses a kind on the literal, as in 1_4 or .true._4, and points the message at the kind
      // itself.
      if (NodeId k = node_cell_at(node, AF_literal_ast_kind_param)) {
        ccf_report_1017(k);
        return 0;
      }
      return 1;
    default:
      ccf_report_1016(node);
      return 0;
  }
}

// ---- statements ------------------------------------------------------------

int32_t ccf_assignment(NodeId statement) {
  NodeId target = node_cell_at(statement, AF_assignment_stmt_ast_variable);
  NodeId value = node_cell_at(statement, AF_assignment_stmt_ast_expr);
  // The value goes before the target. In X = X + 1 the right side marks X as referenced first, so
  // was_referenced below is true and the mark survives.
  int32_t value_ok = SemExpCheckContext(value, CCF_VALUE, 0);
  // Analysing the target binds its name, which marks the variable as
  // referenced; for a CCF variable that mark means its value was used, so
  // the target's own analysis must not set it.
  EntityId before = kind(target) == AST_NAME ? lookup_entity(name_index_of(target).word()) : NO_ENTITY;
  bool was_referenced = before && entity_kind(before) == VARIABLE_KIND && (variable_attrs(before) & IS_REFERENCED);
  int32_t target_ok = SemExpCheckContext(target, CCF_TARGET, 0);
  // Removes the mark only when the target's analysis was what set it; a mark from an earlier use
  // stays.
  if (before && entity_kind(before) == VARIABLE_KIND && !was_referenced) variable_attrs(before) &= ~IS_REFERENCED;
  if (!value_ok || !target_ok) return 0;
  EntityId v = variable_of(target);
  if (!v) return 0;
  int32_t target_tk = sym_word(v, var_f::type_kind);
  // A type mismatch is reported but does not end the statement; the value is still requested in
  // the target's type below.
  if (type_of(target_tk) != semexp::type(value)) ccf_report_1019(value);
  bool skip = ignored(statement);
  uint32_t attrs = variable_attrs(v);
  // Holds for the first active assignment to a variable whose value came from the command line and
  // has not been used. The assignment then sets PARTIALLY_INITIALIZED, so a second one does not
  // report again.
  if (!skip && !(attrs & PARTIALLY_INITIALIZED) && (attrs & IN_COMMON) && !(attrs & IS_REFERENCED)) {
    int32_t status = 0;
    int32_t current = SemExpGetIntValue(target, &status, 0);
    // Room enough for the longest int, "-2147483648", which takes 11 characters and the
    // terminator.
    char text[16];
    if (target_tk == default_logical())
      snprintf(text, sizeof text, "%s", current == 1 ? "T" : "F");
    else
      snprintf(text, sizeof text, "%d", current);
    ccf_report_1009(target, entity_name_text(v), text);
  }
  EntityId l = SemExpGetLiteral(value, target_tk, 0);
  if (!skip && l != error_symbol()) sym_word(v, var_f::constant_value) = l.v;
  if (!has_value(l)) {
    ccf_report_1022(value);
    return 0;
  }
  // In an inactive block the value has been checked and its messages given, but the variable keeps
  // its constant.
  if (skip) return 0;
  variable_attrs(v) |= PARTIALLY_INITIALIZED | IS_CONSTANT | INITIALIZED;
  return 1;
}

void ccf_print(NodeId statement, NodeId item) {
  bool skip = ignored(statement);
  switch (semexp::type(item)) {
    case TYPE_CHARACTER: {
      EntityId l = SemExpGetLiteral(item, make_type_kind(TYPE_CHARACTER, 1), SemExpGetLen(item));
      // Reported, but not final: an expression that does evaluate is still printed.
      if (kind(item) != AST_CHAR_LITERAL) ccf_report_1021(item);
      if (!has_value(l)) {
        ccf_report_1022(item);
        return;
      }
      if (!skip) {
        // The length comes from the literal's size and is passed as the precision, so printf does
        // not look for a terminating null in the value table.
        int length = static_cast<int>(sym_word(l, lit_f::size));
        const char* text = reinterpret_cast<const char*>(value_bytes(ValueId(sym_word(l, lit_f::value_index))));
        printf("%.*s ", length, text);
      }
      return;
    }
    case TYPE_INTEGER: {
      EntityId l = SemExpGetLiteral(item, default_integer(), 0);
      // Evaluated before ccf_check_expr, so an item without a value gets 1022 and returns, without
      // a further message from that check.
      if (!has_value(l)) {
        ccf_report_1022(item);
        return;
      }
      ccf_check_expr(item, CCF_PRINT_ITEM);
      // An INTEGER(8) value keeps its low word second.
      int32_t word = value_word(ValueId(sym_word(l, lit_f::value_index)), default_integer_kind == 8 ? 4 : 0);
      // The slot's upper bytes are zero, so the sign has to be restored: a stored -1 of kind 2
      // reads as 65535 until the cast.
      if (default_integer_kind == 2) word = static_cast<int16_t>(word);
      if (default_integer_kind == 1) word = static_cast<int8_t>(word);
      if (!skip) printf("%d ", word);
      return;
    }
    case TYPE_LOGICAL: {
      EntityId l = SemExpGetLiteral(item, make_type_kind(TYPE_LOGICAL, 4), 0);
      if (!has_value(l)) {
        ccf_report_1022(item);
        return;
      }
      ccf_check_expr(item, CCF_PRINT_ITEM);
      if (!skip) printf("%s ", (literal_word(l) & 1) ? "T" : "F");
      return;
    }
    default:
      ccf_report_1023(item);
  }
}

// Finds the one block to keep, from start to stop, and marks the lines around it as ignored. With
// IF at 10, ELSE IF at 20, ELSE at 30 and END IF at 40, a true ELSE IF gives start 20 and stop 30,
// so 10 to 20 and 30 to 40 are ignored.
void ccf_if_construct(NodeId construct) {
  int first = first_line(construct);
  NodeId end_stmt = node_cell_at(construct, AF_if_construct_ast_end_stmt);
  int end = end_stmt ? last_line(end_stmt) : last_line(construct);
  bool active = condition_true(node_cell_at(construct, AF_if_construct_ast_expr));
  int start = active ? first : 0;
  // 0 means that the end of the kept block is not known yet; it also keeps the loop below running.
  int stop = 0;
  ListId else_ifs = list_cell_at(construct, AF_if_construct_ast_else_if_stmt_list);
  for (LinkId link = list_length(else_ifs) ? list_first_link(else_ifs) : LinkId(); link && !stop;
       link = link_next(link)) {
    NodeId else_if = link_element(link);
    if (active) {
      // The next ELSE IF after the kept block closes it. Its condition is not evaluated, and the
      // loop ends, so later conditions are not looked at either.
      stop = last_line(else_if);
    } else if (condition_true(node_cell_at(else_if, AF_else_if_stmt_ast_expr))) {
      active = true;
      start = first_line(else_if);
    }
  }
  NodeId else_stmt = node_cell_at(construct, AF_if_construct_ast_else_stmt);
  if (!stop && else_stmt) {
    if (active) {
      stop = last_line(else_stmt);
    } else {
      // No condition held, so the ELSE block is kept and runs to the end of the construct.
      active = true;
      start = first_line(else_stmt);
      stop = end;
    }
  }
  if (!active) {
    ccf_ignore_lines(first, end);
    return;
  }
  if (!stop) stop = end;
  // Equal when the IF block itself is kept, as nothing precedes it; likewise stop equals end when
  // the last block is kept.
  if (start != first) ccf_ignore_lines(first, start);
  if (stop != end) ccf_ignore_lines(stop, end);
}

// ---- declarations ----------------------------------------------------------

int32_t ccf_check_type_decl(NodeId statement) {
  // Faults in the declaration are only reported: the function returns 1 whatever it finds, so the
  // result does not tell whether there were messages.
  if (list_length(attribute_list(statement)) > 0) ccf_report_1013(statement);
  switch (kind(statement)) {
    case AST_INTEGER_STMT:
    case AST_LOGICAL_STMT:
      // INTEGER(4) is caught here by its kind expression, while INTEGER*4 arrives as a statement
      // kind of its own and gets 1010.
      if (node_cell_at(statement, AF_intrinsic_declaration_stmt_ast_expr)) ccf_report_1011(statement);
      break;
    case AST_INTEGER_STAR_STMT:
    case AST_LOGICAL_STAR_STMT:
      ccf_report_1010(statement);
      break;
    default:
      ccf_report_1012(statement);
  }
  return 1;
}

int32_t ccf_check_attributes(NodeId entity_decl) {
  // One message serves the whole entity, however many of these parts are present.
  if (node_cell_at(entity_decl, AF_entity_decl_ast_length) || node_cell_at(entity_decl, AF_entity_decl_ast_array_spec) ||
      node_cell_at(entity_decl, AF_entity_decl_ast_length_ext) ||
      node_cell_at(entity_decl, AF_entity_decl_ast_length_selector) ||
      list_length(list_cell_at(entity_decl, AF_entity_decl_ast_data_stmt_value_list)) > 0)
    ccf_report_1013(entity_decl);
  return 1;
}

int32_t find_ccf_variable(const char* name, int32_t* position) {
  const char* text = file_options.ccf_set.value;
  if (!text || !name) return 0;
  size_t n = strlen(name);
  const char* p = text;
  while (*p == ' ') ++p;
  while (*p) {
    // The blank test makes this a whole-word match: DEB does not match "DEBUG T". Equal prefixes
    // also ensure that p[n] lies within the string, at worst on its terminator. The comparison is
    // case-sensitive.
    if (strncmp(p, name, n) == 0 && p[n] == ' ') {
      *position = static_cast<int32_t>(p - text);
      return 1;
    }
    // Pass the name word and the value word, each with the blank after it.
    for (int w = 0; w < 2 && *p; ++w) {
      p += word_length(p);
      if (*p == ' ') ++p;
    }
  }
  return 0;
}

// The initial value is handled first and the command-line value second, so the latter replaces the
// former when it is accepted.
void ccf_declare_variable(EntityId v, NodeId initial_value, TokenId name_token) {
  int32_t type_kind = sym_word(v, var_f::type_kind);
  if (initial_value) {
    SemExpCheckContext(initial_value, CCF_INITIAL_VALUE, type_kind);
    if (semexp::type(initial_value) != type_of(type_kind)) ccf_report_1014(initial_value);
    EntityId l = SemExpGetLiteral(initial_value, type_kind, 0);
    if (!has_value(l)) {
      ccf_report_1022(initial_value);
    } else {
      sym_word(v, var_f::constant_value) = l.v;
      // PARTIALLY_INITIALIZED is set here as well, so for a variable with an initial value a later
      // assignment does not report 1009, even if the command line overrides that value.
      variable_attrs(v) |= IS_CONSTANT | INITIALIZED | PARTIALLY_INITIALIZED;
    }
  }
  char* set = file_options.ccf_set.value;
  int32_t at = 0;
  if (!set || !*set || !find_ccf_variable(token_text(name_token), &at)) return;
  const char* name = entity_name_text(v);
  // Here the mark says that the value came from the command line. It is set in advance, and each
  // branch that refuses the word clears it again.
  variable_attrs(v) |= IN_COMMON;
  char* p = set + at;
  // Blanking the name, and later its value, takes the entry out of the text;
  // report_missing_ccf_variables then reports whatever names are left.
  blank_out(p, word_length(p));
  // The name is blank by now, so this adds 0; the loop that follows passes the former name
  // together with its separator.
  p += word_length(p);
  while (*p == ' ') ++p;
  size_t n = word_length(p);
  // A copy is needed because the text is blanked below. A name without a value gives an empty
  // word, which no branch accepts.
  std::string word(p, n);
  bool logical = type_of(type_kind) == TYPE_LOGICAL;
  // T and F are tested ahead of the type, so an INTEGER variable given T gets 1002 rather than the
  // general 1004.
  if (word == "T" || word == "t") {
    if (logical) {
      give_value(v, make_literal(".true.", TRUE_TK, default_logical(), default_logical_kind, 1));
    } else {
      ccf_report_1002(name);
      variable_attrs(v) &= ~IN_COMMON;
    }
  } else if (word == "F" || word == "f") {
    if (logical) {
      give_value(v, make_literal(".false.", FALSE_TK, default_logical(), default_logical_kind, 0));
    } else {
      ccf_report_1003(name);
      variable_attrs(v) &= ~IN_COMMON;
    }
  } else if (type_of(type_kind) == TYPE_INTEGER) {
    int64_t value = 0;
    if (integer_word(word.c_str(), &value)) {
      give_value(v, make_literal(word.c_str(), DIGIT_STRING_TK, default_integer(), default_integer_kind, value));
    } else {
      ccf_report_1004(word.c_str());
      variable_attrs(v) &= ~IN_COMMON;
    }
  } else {
    if (digits_only(word.c_str()))
      ccf_report_1005(name, word.c_str());
    else
      ccf_report_1004(word.c_str());
    variable_attrs(v) &= ~IN_COMMON;
  }
  // Done for a refused value too; otherwise report_missing_ccf_variables would take the leftover
  // word for a name.
  blank_out(p, n);
}

// Must run after the last ccf_declare_variable, since a name still waiting for its declaration
// would be reported as missing.
void report_missing_ccf_variables() {
  const char* p = file_options.ccf_set.value;
  if (!p) return;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    // The first word of each remaining pair is the name. The second is passed over unreported, and
    // when it is absent its length is 0 and the loop ends.
    size_t n = word_length(p);
    ccf_report_1006(std::string(p, n).c_str());
    p += n;
    while (*p == ' ') ++p;
    p += word_length(p);  // its value
  }
}
