// Source spans of nodes.
#include "parser/spans.h"

#include <array>
#include <cstdio>

#include "diag/msglog.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"

namespace {

// How a kind without a span field finds its extent from its parts.
enum Rule : uint8_t {
  R_NONE,         // the kind has a span field, or no rule at all
  R_TOKEN3,       // token in cell 3 (names, operators, BAD_EXPRESSION)
  R_LITERAL,      // token in cell 3; ends at the kind parameter (cell 4) if any
  R_CHAR_LITERAL, // starts at the kind parameter (cell 4) if any; token in cell 3
  R_TOKEN1,       // token in cell 1 (LABEL, STAR, align sources)
  R_LETTER_SPEC,  // start letter (cell 1) to end letter (cell 2) if any
  R_SPAN5,        // span node in cell 5
  R_NAME_SPAN5,   // the name (cell 3) to the span node in cell 5
  R_SPAN4,        // span node in cell 4
  R_SPAN8,        // span node in cell 8
  R_SPAN2,        // span node in cell 2
  R_SPAN_NODE,    // a SPAN node itself: cells 1 and 2
  R_CHILD3_4,     // cell 3 to cell 4
  R_CHILD4_5,     // cell 4 to cell 5
  R_CHILD4,       // cell 4 on both sides
  R_CHILD1,       // cell 1 on both sides
  R_CHILD1_2,     // cell 1 to cell 2 (cell 1 when cell 2 is 0)
  R_BOUNDS1_2,    // cell 1, else 2, to cell 2, else 1 (SHAPE_SPEC)
  R_REPEAT,       // cell 1, else 2, to cell 2 (DATA_STMT_VALUE)
  R_CASE,         // cell 3, else 4, to cell 4, else 3
  R_LOOP,         // cell 1 to cell 4, else 3 (ITERATION, FORALL_TRIPLET)
  R_NAME_LIST2,   // cell 1 to the last element of the list in cell 2, else cell 1
  R_BLOCK,        // first to last statement of the list in cell 2
  R_PROGRAM_PART, // first to last statement of the owning lists
};

constexpr std::array<uint8_t, AST_KIND_LAST + 1> make_rules() {
  std::array<uint8_t, AST_KIND_LAST + 1> r{};
  r[AST_NAME] = R_TOKEN3;
  for (int k = AST_POWER_OP; k <= AST_LG_OP; ++k) r[k] = R_TOKEN3;
  r[AST_BAD_EXPRESSION] = R_TOKEN3;
  for (int k = AST_INT_LITERAL; k <= AST_HOLLERITH_LITERAL; ++k) r[k] = R_LITERAL;
  r[AST_CHAR_LITERAL] = R_CHAR_LITERAL;
  r[AST_LABEL] = r[AST_STAR] = R_TOKEN1;
  r[AST_COLON_ALIGN_SOURCE] = r[AST_STAR_ALIGN_SOURCE] = R_TOKEN1;
  r[AST_LETTER_SPEC] = R_LETTER_SPEC;
  r[AST_COMPLEX_LITERAL] = r[AST_SUBSTRING] = R_SPAN5;
  r[AST_STRUCTURE_CONSTRUCTOR] = r[AST_SUBSCRIPTED_REF] = r[AST_FUNCTION_REF] = R_NAME_SPAN5;
  r[AST_DATA_REF] = r[AST_UNARY_OP] = R_CHILD3_4;
  r[AST_BINARY_OP] = R_CHILD4_5;
  r[AST_ALIGN_SUBSCRIPT] = R_CHILD4;
  r[AST_ARRAY_CONSTRUCTOR] = r[AST_SUBSCRIPT_TRIPLET] = r[AST_PARENTHESIZED_EXPR] = R_SPAN4;
  r[AST_IMPLIED_DO] = R_SPAN8;
  r[AST_VAL_ARG] = r[AST_REF_ARG] = R_SPAN2;
  r[AST_SHAPE_SPEC] = R_BOUNDS1_2;
  r[AST_DATA_STMT_VALUE] = R_REPEAT;
  r[AST_CASE_VALUE] = r[AST_CASE_VALUE_RANGE] = R_CASE;
  r[AST_ITERATION] = r[AST_FORALL_TRIPLET] = R_LOOP;
  r[AST_OBJECT_NAME] = r[AST_COMMON_BLOCK_NAME] = r[AST_ARRAY] = r[AST_OBJECT] = R_CHILD1;
  r[AST_WHILE] = R_CHILD1;
  r[AST_VARIABLE_NAME_ASSOCIATION] = r[AST_COMMON_BLOCK_NAME_ASSOCIATION] = R_CHILD1;
  r[AST_RENAME] = r[AST_ONLY] = r[AST_NAMED_CONSTANT_DEF] = r[AST_KEYWORD] = R_CHILD1_2;
  r[AST_COMMON_BLOCK_OBJECT] = r[AST_ALLOCATION] = R_CHILD1_2;
  r[AST_NAMELIST_GROUP] = r[AST_COMMON_BLOCK] = R_NAME_LIST2;
  r[AST_BLOCK] = r[AST_DO_BLOCK] = R_BLOCK;
  r[AST_PROGRAM_PART] = R_PROGRAM_PART;
  r[AST_SPAN] = R_SPAN_NODE;
  return r;
}
constexpr std::array<uint8_t, AST_KIND_LAST + 1> kRule = make_rules();

// Every kind whose record has a span field and no rule of its own takes its
// extent from the span node; the cell comes from the record layout.
constexpr std::array<int8_t, AST_KIND_LAST + 1> make_span_cells() {
  std::array<int8_t, AST_KIND_LAST + 1> c{};
  for (int k = 0; k <= AST_KIND_LAST; ++k)
    if (ast_kind_info[k].record >= 0 && kRule[k] == R_NONE)
      c[k] = ast_record_info[ast_kind_info[k].record].span_cell;
  return c;
}
constexpr std::array<int8_t, AST_KIND_LAST + 1> kSpanCell = make_span_cells();

// Every assigned kind has a way to its extent.
static_assert([] {
  for (int k = 1; k <= AST_KIND_LAST; ++k)
    if (ast_kind_info[k].record >= 0 && kRule[k] == R_NONE && kSpanCell[k] == 0) return false;
  return true;
}());

[[noreturn]] void bad_news(const char* what, int32_t kind) {
  printf(what, kind);
  fflush(stdout);
  fatal_error("bad news !!!");
}

int32_t node_kind(uint32_t node) { return node == 0 ? 0 : ast_cell(node); }

int32_t cell(uint32_t node, int i) { return ast_cell(node + i); }

// Token of the span node held in cell i.
int32_t span_end(uint32_t node, int i, bool left) {
  uint32_t span = static_cast<uint32_t>(cell(node, i));
  if (span == 0) bad_news("unknown expression type: %d\n", node_kind(node));
  return cell(span, left ? 1 : 2);
}

// Element at one end of a list, 0 for an absent or empty list.
uint32_t list_end(uint32_t head, bool first) {
  if (head == 0 || ast_cell(head + 2) == 0) return 0;
  if (first) return static_cast<uint32_t>(ast_cell(ast_cell(head) + 1));
  return static_cast<uint32_t>(ast_cell(ast_cell(head + 1) + 1));
}

int32_t extent(uint32_t node, bool left);
uint32_t span_of(uint32_t node);
int32_t left_of(uint32_t node);
int32_t right_of(uint32_t node);

// Extent of the child in cell i, or of the child in cell j when i is 0.
int32_t child(uint32_t node, int i, int j, bool left) {
  uint32_t c = static_cast<uint32_t>(cell(node, i));
  if (c == 0 && j != 0) c = static_cast<uint32_t>(cell(node, j));
  return left ? left_of(c) : right_of(c);
}

int32_t statements(uint32_t node, const int* lists, int n, bool left) {
  for (int i = 0; i < n; ++i) {
    int list = lists[left ? i : n - 1 - i];
    uint32_t s = list_end(static_cast<uint32_t>(cell(node, list)), left);
    if (s != 0) return left ? left_of(s) : right_of(s);
  }
  return 0;  // an empty block has no token
}

int32_t extent(uint32_t node, bool left) {
  int32_t kind = node_kind(node);
  int rule = R_NONE;
  if (node != 0 && kind >= 0 && kind <= AST_KIND_LAST) rule = kRule[kind];
  switch (rule) {
    case R_TOKEN3:
      return cell(node, 3);
    case R_LITERAL:
      if (!left && cell(node, 4) != 0) return child(node, 4, 0, false);
      return cell(node, 3);
    case R_CHAR_LITERAL:
      if (left && cell(node, 4) != 0) return child(node, 4, 0, true);
      return cell(node, 3);
    case R_TOKEN1:
      return cell(node, 1);
    case R_LETTER_SPEC:
      return (!left && cell(node, 2) != 0) ? cell(node, 2) : cell(node, 1);
    case R_SPAN5:
      return span_end(node, 5, left);
    case R_NAME_SPAN5:
      return left ? child(node, 3, 0, true) : span_end(node, 5, false);
    case R_SPAN4:
      return span_end(node, 4, left);
    case R_SPAN8:
      return span_end(node, 8, left);
    case R_SPAN2:
      return span_end(node, 2, left);
    case R_SPAN_NODE:
      return cell(node, left ? 1 : 2);
    case R_CHILD3_4:
      return left ? child(node, 3, 4, true) : child(node, 4, 3, false);
    case R_CHILD4_5:
      return left ? child(node, 4, 5, true) : child(node, 5, 4, false);
    case R_CHILD4:
      return child(node, 4, 0, left);
    case R_CHILD1:
      return child(node, 1, 0, left);
    case R_CHILD1_2:
      return left ? child(node, 1, 2, true) : child(node, 2, 1, false);
    case R_BOUNDS1_2:
      if (cell(node, 1) == 0 && cell(node, 2) == 0) {
        fatal_error("left_span: no span for shape");
      }
      return left ? child(node, 1, 2, true) : child(node, 2, 1, false);
    case R_REPEAT:
      return left ? child(node, 1, 2, true) : child(node, 2, 0, false);
    case R_CASE:
      return left ? child(node, 3, 4, true) : child(node, 4, 3, false);
    case R_LOOP:
      return left ? child(node, 1, 0, true) : child(node, 4, 3, false);
    case R_NAME_LIST2: {
      uint32_t last = left ? 0 : list_end(static_cast<uint32_t>(cell(node, 2)), false);
      if (last != 0) return right_of(last);
      return child(node, 1, 0, left);
    }
    case R_BLOCK: {
      static const int lists[] = {AF_block_ast_execution_part_construct_list};
      return statements(node, lists, 1, left);
    }
    case R_PROGRAM_PART: {
      static const int lists[] = {
          AF_program_part_ast_use_stmt_list, AF_program_part_ast_implicit_part_stmt_list,
          AF_program_part_ast_declaration_construct_list,
          AF_program_part_ast_hpf_specification_directive_list,
          AF_program_part_ast_execution_part_construct_list};
      return statements(node, lists, 5, left);
    }
    default:
      bad_news("unknown expression type: %d\n", kind);
  }
}

uint32_t span_of(uint32_t node) {
  if (node == 0) return 0;
  int c = stmt_span_cell(ast_cell(node));
  return c == 0 ? 0 : static_cast<uint32_t>(ast_cell(node + c));
}

int32_t left_of(uint32_t node) {
  uint32_t span = span_of(node);
  return span != 0 ? ast_cell(span + AF_span_ast_left_token) : extent(node, true);
}

int32_t right_of(uint32_t node) {
  uint32_t span = span_of(node);
  return span != 0 ? ast_cell(span + AF_span_ast_right_token) : extent(node, false);
}

}  // namespace

NodeId new_span(TokenId first_token, TokenId last_token) {
  NodeId node(new_ast_node(CELLS_span_ast, "span_ast"));
  set_kind(node, AST_SPAN);
  set_field(node, FLD_span_ast_left_token, first_token);
  set_field(node, FLD_span_ast_right_token, last_token);
  return node;
}

int stmt_span_cell(int32_t kind) {
  return (kind >= 0 && kind <= AST_KIND_LAST) ? kSpanCell[kind] : 0;
}

NodeId stmt_span(NodeId node) { return NodeId(span_of(node.index())); }

TokenId stmt_left_token(NodeId node) {
  NodeId span = stmt_span(node);
  if (span.is_null()) bad_news("unknown statement type: %d\n", kind_of(node));
  return get_field(span, FLD_span_ast_left_token);
}

TokenId stmt_right_token(NodeId node) {
  NodeId span = stmt_span(node);
  if (span.is_null()) bad_news("unknown statement type: %d\n", kind_of(node));
  return get_field(span, FLD_span_ast_right_token);
}

TokenId left_span(NodeId node) { return TokenId::from_word(extent(node.index(), true)); }
TokenId right_span(NodeId node) { return TokenId::from_word(extent(node.index(), false)); }

TokenId left_token(NodeId node) { return TokenId::from_word(left_of(node.index())); }
TokenId right_token(NodeId node) { return TokenId::from_word(right_of(node.index())); }
