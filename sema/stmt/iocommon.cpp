// What the I/O statement checks share: the specifier table, the presence
// table, language levels, message positions, list surgery and the checks of
// labels, unit numbers and constant CHARACTER values.
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/stmt/io.h"
#include "sema/stmt/iointernal.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace semio {

namespace {
// The context number is stored for type_spec_value, which hands it to SemExpCheckContext together
// with the type from expected_type.
constexpr IoCell T(int context, IO_EXPECTED expected) { return {CELL_TYPED, static_cast<int16_t>(context), expected}; }
// These cells carry no context or type; the cell kind alone tells how the specifier is treated in
// that statement.
constexpr IoCell LABEL{CELL_LABEL, 0, EXPECT_NONE};
constexpr IoCell REJECT{CELL_REJECT, 0, EXPECT_NONE};
constexpr IoCell NOT_HERE{CELL_NOT_HERE, 0, EXPECT_NONE};
constexpr IoCell NO_KEY{CELL_NO_KEY, 0, EXPECT_NONE};
constexpr IO_EXPECTED INT = EXPECT_INT, LOG = EXPECT_LOG, CHAR = EXPECT_CHAR, NONE = EXPECT_NONE;

SRC_POS first_pos(NodeId node) { return token_record(left_token(node)).pos; }
SRC_POS last_pos(NodeId node) { return token_record(right_token(node)).pos; }

void log_with(int msgno, SRC_POS from, SRC_POS to, const char* a, const char* b) {
  log_message(msgno, from, to, a, b);
}
}  // namespace

// Each IO_SPEC entry expands to one row, with the columns in the order open, close, inquire,
// position, read, write. Reordering them would apply one statement's rules to another.
const IoSpecRow io_spec_rows[SPEC_COUNT] = {
#define IO_SPEC(kind, ast, name, open, close, inquire, position, read, write) \
  {kind, #ast, name, {open, close, inquire, position, read, write}},
#include "sema/stmt/iospecs.def"
#undef IO_SPEC
};

// One table shared by the I/O checks, so entries from one statement remain until
// clear_io_spec_table is called.
int32_t io_spec_table[SPEC_COUNT];

void clear_io_spec_table() { memset(io_spec_table, 0, sizeof io_spec_table); }

int32_t expected_type(const IoCell& cell) {
  switch (cell.expected) {
    // Integer and logical specifiers follow the intsize option instead of a fixed kind; character
    // ones have kind 1. A cell that expects nothing gives 0.
    case EXPECT_INT: return make_type_kind(TYPE_INTEGER, file_options.intsize.value);
    case EXPECT_LOG: return make_type_kind(TYPE_LOGICAL, file_options.intsize.value);
    case EXPECT_CHAR: return make_type_kind(TYPE_CHARACTER, 1);
    default: return 0;
  }
}

bool level_f77() { return (file_options.langlvl.value & 0x100) != 0; }
bool level_standard() { return (file_options.langlvl.value & 3) != 0; }

NodeId spec_value(NodeId spec) { return get_field(spec, FLD_io_spec_ast_expr_star_or_label); }

void log_at_first_token(int msgno, NodeId node, const char* insert) {
  SRC_POS at = first_pos(node);
  log_with(msgno, at, at, insert, nullptr);
}

void log_at_last_token(int msgno, NodeId node, const char* insert) {
  SRC_POS at = last_pos(node);
  log_with(msgno, at, at, insert, nullptr);
}

void log_against(int msgno, NodeId node, std::initializer_list<const char*> inserts) {
  SRC_POS from, to;
  node_span(node, &from, &to);
  // At most two inserts reach the message; absent ones are passed as null and further ones are
  // ignored.
  const char* a = inserts.size() > 0 ? inserts.begin()[0] : nullptr;
  const char* b = inserts.size() > 1 ? inserts.begin()[1] : nullptr;
  log_with(msgno, from, to, a, b);
}

void remove_list_node(ListId list, LinkId link) {
  if (list.is_null() || link.is_null()) return;
  // References into the AST cells, so assigning to them updates the list header itself.
  int32_t& first = ast_cell(list.index() + LIST_FIRST);
  int32_t& last = ast_cell(list.index() + LIST_LAST);
  int32_t& count = ast_cell(list.index() + LIST_COUNT);
  LinkId previous{};
  for (LinkId l = LinkId::from_word(first); l; previous = l, l = link_next(l)) {
    // The continue still runs the loop step, which keeps previous one link behind l. A link that
    // is not in this list changes nothing.
    if (l != link) continue;
    int32_t next = ast_cell(link.index() + LINK_NEXT);
    if (previous)
      ast_cell(previous.index() + LINK_NEXT) = next;
    else
      first = next;
    // Removing the last link moves the tail back to its predecessor. In a list of one, previous is
    // null, so first and last both become 0. The removed link keeps its own next word, so a walk
    // standing on it can go on.
    if (last == link.word()) last = previous.word();
    if (count > 0) --count;
    return;
  }
}

void report_duplicate_spec(ListId list, LinkId link) {
  log_at_first_token(msg::DUPLICATE_SPECIFIER_IGNORED, link_element(link));
  remove_list_node(list, link);
}

void check_io_label(NodeId spec) {
  NodeId value = spec_value(spec);
  // Only a label that has an entity is passed to CheckBranchLabel; any other value is reported as
  // undefined.
  if (is_label(value) && get_field(value, FLD_label_ast_symref) != 0) {
    CheckBranchLabel(value);
    return;
  }
  log_at_last_token(msg::K5258_THIS_LABEL_IS_NOT_DEFINED, spec);
}

void check_unit_spec_value(NodeId spec) {
  NodeId value = spec_value(spec);
  uint32_t tkr = static_cast<uint32_t>(ast_cell(value.index() + 1));
  // The rank sits above bit 16 and the type in the low byte; anything but a scalar integer is left
  // alone.
  if ((tkr >> 16) != 0 || (tkr & 0xff) != TYPE_INTEGER) return;
  int32_t status = 0;
  int32_t number = SemExpGetIntValue(value, &status, 0);
  // A constant such as -1 is reported, and so is status 3 whatever the number. A unit that is not
  // constant passes silently.
  if ((status == 1 && number < 0) || status == 3) log_against(msg::K5252_VALUE_SPECIFIED_FOR_UNIT, value);
}

void reject_spec(ListId list, LinkId link, const char* statement_name) {
  NodeId spec = link_element(link);
  // The message quotes the keyword as the source spells it, taken from the specifier's first
  // token.
  log_against(msg::K5287_THE_KEYWORD_IN_THIS, spec, {token_text(left_token(spec)), statement_name});
  remove_list_node(list, link);
}

int32_t type_spec_value(NodeId spec, const IoCell& cell) {
  return SemExpCheckContext(spec_value(spec), cell.context, expected_type(cell));
}

}  // namespace semio

int32_t io_spec_char_value(int32_t expr, std::string& value) {
  if (expr <= 0) return 0;
  NodeId node = NodeId::from_word(expr);
  while (kind_of(node) == AST_PARENTHESIZED_EXPR) node = get_field(node, FLD_parenthesized_expr_ast_expr);
  if (kind_of(node) != AST_CHAR_LITERAL && kind_of(node) != AST_HOLLERITH_LITERAL) return 0;
  TokenId token = get_field(node, FLD_literal_ast_token);
  const char* lexeme = lex_text + token_record(token).text;
  uint16_t length;
  // The lexeme's length is a 16-bit count stored just before its text; memcpy reads it without
  // needing alignment.
  memcpy(&length, lexeme - 2, sizeof length);
  // Drops one character at each end. A lexeme 'old ' of length 6 gives the four characters from
  // offset 1, which end up as OLD.
  std::string text = length >= 2 ? std::string(lexeme + 1, length - 2u) : std::string();
  size_t end = text.find_last_not_of(' ');
  // Text made only of blanks has no such position and keeps its blanks.
  if (end != std::string::npos) text.resize(end + 1);
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  value = text;
  return 1;
}
