// The AST dump.
#include "parser/astdump.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "support/options.h"
#include "support/trace.h"

namespace {

constexpr size_t kLineBufferSize = 65536;

// The line being built.  It starts at 64 KiB and grows, so that a node with
// a very long list or literal is printed whole.
struct LineBuffer {
  char* text = nullptr;
  size_t length = 0;
  size_t capacity = 0;
};
LineBuffer line;

[[noreturn]] void buffer_failed() { fatal_error("malloc for output buffer fails in astdump"); }

void line_open() {
  if (line.text != nullptr) return;
  line.text = static_cast<char*>(malloc(kLineBufferSize));
  if (line.text == nullptr) buffer_failed();
  line.capacity = kLineBufferSize;
  line.length = 0;
  line.text[0] = '\0';
}

void line_close() {
  free(line.text);
  line = LineBuffer{};
}

void line_reserve(size_t more) {
  if (line.length + more < line.capacity) return;
  size_t capacity = line.capacity;
  while (line.length + more >= capacity) capacity *= 2;
  char* grown = static_cast<char*>(realloc(line.text, capacity));
  if (grown == nullptr) buffer_failed();
  line.text = grown;
  line.capacity = capacity;
}

void append(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void append(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(line.text + line.length, line.capacity - line.length, fmt, ap);
  va_end(ap);
  if (n < 0) n = 0;
  if (line.length + static_cast<size_t>(n) >= line.capacity) {
    line_reserve(static_cast<size_t>(n) + 1);
    vsnprintf(line.text + line.length, line.capacity - line.length, fmt, again);
  }
  va_end(again);
  line.length += static_cast<size_t>(n);
}

const char* token_text(int32_t token) { return lex_text + lex_tokens[token].text; }

bool valid_token(int32_t token) { return token > 0 && token < lex_index; }

bool valid_node(int32_t node) { return node > 0 && static_cast<uint32_t>(node) < ast_next_cell; }

void ast_kind_name(int32_t kind) {
  const char* name = ast_kind_text(kind);
  if (name != nullptr)
    append("%s", name);
  else
    append("***UNKNOWN KIND %d***", kind);
}

// The statement's label text, "--" for an unlabelled statement.
const char* label_column(uint32_t node) {
  if (ast_kind_class(ast_cell(node)) != AC_STMT) return " ";
  int32_t label = ast_cell(node + 1);
  if (!valid_node(label)) return "--";
  int32_t token = ast_cell(static_cast<uint32_t>(label) + AF_label_ast_token);
  if (!valid_token(token)) return "--";
  return token_text(token);
}

// Walks the links of a list head: calls f(element, position) for each.
template <class F>
void for_each_element(int32_t head, F f) {
  if (!valid_node(head)) return;
  uint32_t count = static_cast<uint32_t>(ast_cell(static_cast<uint32_t>(head) + 2));
  int32_t link = ast_cell(static_cast<uint32_t>(head));
  for (uint32_t i = 0; i < count && valid_node(link); ++i) {
    f(ast_cell(static_cast<uint32_t>(link) + 1), i);
    link = ast_cell(static_cast<uint32_t>(link));
  }
}

void print_field(const AstFieldInfo& field, int32_t value) {
  switch (field.type) {
    case FT_NODE:
      if (valid_node(value)) append(" %s=A.%d", field.name, value);
      break;
    case FT_TOKEN:
      if (value == 0) break;
      if (!valid_token(value))
        append(" %s=T.?%d", field.name, value);
      else if (lex_tokens[value].code == EOS_SYMBOL_TK)
        append(" %s=T.EOS", field.name);
      else
        append(" %s=T.'%s'", field.name, token_text(value));
      break;
    case FT_TKR: {
      uint32_t w = static_cast<uint32_t>(value);
      append(" TKR=(%d %d %d)", static_cast<int>(w & 0xFF), static_cast<int>((w >> 8) & 0xFF),
             static_cast<int>(w >> 16));
      break;
    }
    case FT_SYMBOL:
      if (value < 0)
        append(" %s=S.%x", field.name, static_cast<unsigned>(value));
      else
        append(" %s=S.%d", field.name, value);
      break;
    case FT_VALUE:
      append(" %s=V.%d", field.name, value);
      break;
    case FT_INT:
      append(" %s=%d", field.name, value);
      break;
    case FT_LIST:
      append(" %s={", field.name);
      for_each_element(value, [](int32_t element, uint32_t i) {
        if (i == AST_DUMP_LIST_LIMIT + 1) append("...");
        if (i > AST_DUMP_LIST_LIMIT) return;
        if (valid_node(element)) append(" A.%d", element);
      });
      append(" }");
      break;
  }
}

// Fields that refer to nodes the walk reaches elsewhere: printed, not walked.
bool field_walked(int32_t kind, const AstFieldInfo& field) {
  if (kind == AST_LABEL) return field.cell != AF_label_ast_stmt;
  if (kind == AST_PROGRAM_PART)
    return field.cell == AF_program_part_ast_use_stmt_list ||
           field.cell == AF_program_part_ast_implicit_part_stmt_list ||
           field.cell == AF_program_part_ast_declaration_construct_list ||
           field.cell == AF_program_part_ast_hpf_specification_directive_list ||
           field.cell == AF_program_part_ast_execution_part_construct_list;
  return true;
}

void cells_section() {
  listing_printf("\n--------------  A  S  T      C  E  L  L  S  -----------\n\n");
  listing_printf("        ");
  for (int j = 0; j < 10; ++j) listing_printf("     +%d", j);
  listing_printf("\n\n");
  for (uint32_t i = 0; i < ast_next_cell; i += 10) {
    listing_printf("%-6d| ", static_cast<int>(i));
    for (uint32_t j = 0; j < 10 && i + j < ast_next_cell; ++j)
      listing_printf("%7d", ast_cell(i + j));
    listing_printf("\n");
  }
}

void tokens_section() {
  listing_printf("\n-----------    T  O  K  E  N  S  ------------------\n\n");
  listing_printf("(lex_index = %d)\n\n", lex_index);
  listing_printf("tok_index name class text\n");
  for (int32_t i = 0; i < lex_index; ++i)
    listing_printf("%d %d %d %s\n", i, lex_tokens[i].name, lex_tokens[i].code, token_text(i));
}

}  // namespace

void ast_dump_wrap_line(const char* text) {
  static const char kIndent[] = "                      ";  // 22 blanks
  static_assert(sizeof kIndent - 1 == AST_DUMP_INDENT);
  const char* prefix = "";
  size_t width = AST_DUMP_WIDTH;
  const char* rest = text;
  for (;;) {
    size_t length = strlen(rest);
    if (length == 0) return;
    if (length < width) {
      listing_printf("%s%s\n", prefix, rest);
      return;
    }
    size_t pos = width - 1;
    while (pos > AST_DUMP_BREAK_SEARCH && rest[pos - 1] != ' ') --pos;
    listing_printf("%s%.*s\n", prefix, static_cast<int>(pos), rest);
    rest += pos;
    while (*rest == ' ') ++rest;
    prefix = kIndent;
    width = AST_DUMP_WIDTH - AST_DUMP_INDENT;
  }
}

namespace {

// A node still to be printed, with its parent and depth.
struct DumpItem {
  uint32_t node;
  uint32_t parent;
  int depth;
};

// Prints one node's line; false when the node cannot be printed (out of
// range, unknown kind), so that its subtree is not walked.
bool print_node(uint32_t node, uint32_t parent, int depth) {
  if (node >= ast_next_cell) {
    listing_printf("\n\n=========>  AST index out of range: %d\n\n", static_cast<int>(node));
    return false;
  }
  int32_t kind = ast_cell(node);
  if (!ast_kind_assigned(kind)) {
    listing_printf("\n\n***** ast_dispatch: unrecognized kind %d in node %d\n\n", kind,
                   static_cast<int>(node));
    return false;
  }
  const AstRecordInfo& rec = ast_kind_record(kind);
  if (line.text == nullptr) line_open();
  line.length = 0;
  line.text[0] = '\0';
  append("%-3d%-5s %-5d %-5d [", depth, label_column(node), static_cast<int>(node),
         static_cast<int>(parent));
  ast_kind_name(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& field = ast_record_field(rec, i);
    print_field(field, ast_cell(node + field.cell));
  }
  append("]");
  ast_dump_wrap_line(line.text);
  return true;
}

// The children that the walk reaches from node, in the order they are
// printed: the walked node fields and the elements of the walked lists, in
// field order.
void add_children(uint32_t node, int depth, std::vector<DumpItem>& out) {
  int32_t kind = ast_cell(node);
  const AstRecordInfo& rec = ast_kind_record(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& field = ast_record_field(rec, i);
    if (!field_walked(kind, field)) continue;
    int32_t value = ast_cell(node + field.cell);
    if (field.type == FT_NODE) {
      if (value != 0) out.push_back({static_cast<uint32_t>(value), node, depth + 1});
    } else if (field.type == FT_LIST) {
      for_each_element(value, [&](int32_t element, uint32_t) {
        if (element != 0) out.push_back({static_cast<uint32_t>(element), node, depth + 1});
      });
    }
  }
}

}  // namespace

// The walk keeps the nodes still to be printed on a stack of its own rather
// than on the machine's, so that a tree of any depth (a long chain of
// operators, say) can be printed.  Children are pushed last first, so that
// they come off the stack in field order: the lines are those of a
// depth-first walk that prints each node before its subtrees.
void ast_dispatch(uint32_t node, uint32_t parent, int depth) {
  if (node == 0) return;
  std::vector<DumpItem> pending{{node, parent, depth}};
  std::vector<DumpItem> children;
  while (!pending.empty()) {
    DumpItem item = pending.back();
    pending.pop_back();
    if (!print_node(item.node, item.parent, item.depth)) continue;
    children.clear();
    add_children(item.node, item.depth, children);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

void astdump() {
  int level = file_options.fe_dump_ast.value;
  if (level == 0) return;
  line_open();
  listing_printf("%s ast\n", "%%");
  if (level & 1) cells_section();
  if (level & 2) {
    int root = ast_next_cell == 0 ? 0 : ast_cell(0);
    listing_printf(
        "------------------------------------------------------------------\n"
        "|  AST dump from node %-6d (ast is using %d of %d nodes)\n"
        "------------------------------------------------------------------\n\n"
        "D  LABEL NODE  PARNT [ node data ]\n\n",
        root, static_cast<int>(ast_next_cell), static_cast<int>(ast_cell_limit));
    ast_dispatch(static_cast<uint32_t>(root), 0, 0);
  }
  if (level & 4) tokens_section();
  listing_printf("%s end\n", "%%");
  line_close();
}
