#include "parser/prsact.h"

#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "support/trace.h"

namespace {
inline int32_t& rhs(int i) { return PARSE_STACK[rhs_start + i - 1]; }
}  // namespace

void empty_action() {}
void zero_action() { rhs(1) = 0; }
void copy_2_action() { rhs(1) = rhs(2); }
void copy_3_action() { rhs(1) = rhs(3); }
void copy_4_action() { rhs(1) = rhs(4); }
void empty_list_action() { rhs(1) = static_cast<int32_t>(new_list_head()); }
void list_of_one_action() { rhs(1) = static_cast<int32_t>(list_append(0, rhs(1))); }
void list_append_action() {
  rhs(1) = static_cast<int32_t>(list_append(static_cast<uint32_t>(rhs(1)), rhs(2)));
}
void list_append_sep_action() {
  rhs(1) = static_cast<int32_t>(list_append(static_cast<uint32_t>(rhs(1)), rhs(3)));
}
void join_tokens_action() { lex_tokens[rhs(1)].pos.end = lex_tokens[rhs(2)].pos.end; }
void name_node_action() { rhs(1) = static_cast<int32_t>(new_name_node(rhs(1))); }

void goal_action() {
  if (file_options.fe_dump_ast.value != 0) {
    for (int32_t i = 1; i < name_count; ++i) {
      int32_t token = name_table[i];
      const char* text = token != 0 ? lex_text + lex_tokens[token].text : name_text(i);
      listing_printf("%5d   %-20s (%s)\n", i, text, token_name(name_info[i].code));
    }
  }
  uint32_t one = new_ast_node(5, "literal_ast");
  ast_cell(one) = INT_LITERAL_KIND;
  ast_cell(one + 3) = one_token_index;
  ast_int_one_node = one;
  ast_cell(0) = rhs(2);
}
