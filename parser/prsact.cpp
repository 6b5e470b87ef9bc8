// Production actions shared by many productions, and those of the goal and
// start rules.
#include "parser/prsact.h"

#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astpool.h"
#include "parser/gramact.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "support/trace.h"

// Slot 1 of the right-hand side is also where the result is left, so doing nothing passes on the
// first symbol's value.
void empty_action() {}
void zero_action() { rhs_word(1) = 0; }
void copy_2_action() { rhs_word(1) = rhs_word(2); }
void copy_3_action() { rhs_word(1) = rhs_word(3); }
void copy_4_action() { rhs_word(1) = rhs_word(4); }
void empty_list_action() { set_result(new_list_head()); }
void list_of_one_action() { set_result(list_append(NO_LIST, rhs_node(1))); }
// For rules without a separator; the variant below takes the element from slot 3, skipping the
// separator in slot 2.
void list_append_action() { set_result(list_append(rhs_list(1), rhs_node(2))); }
void list_append_sep_action() { set_result(list_append(rhs_list(1), rhs_node(3))); }
// Extends the first token in place to the end of the second; the result is still the first token's
// index.
void join_tokens_action() { token_record(rhs(1)).pos.end = token_record(rhs(2)).pos.end; }
void name_node_action() { set_result(new_name_node(rhs(1))); }

void goal_action() {
  if (file_options.fe_dump_ast.value != 0) {
    for (int32_t i = 1; i < name_count; ++i) {
      int32_t token = name_table[i];
      // A name without a token takes its text from name_text instead of the source text.
      const char* text = token != 0 ? lex_text + lex_tokens[token].text : name_text(i);
      listing_printf("%5d   %-20s (%s)\n", i, text, token_name(name_info[i].code));
    }
  }
  uint32_t one = new_ast_node(5, "literal_ast");
  ast_cell(one) = INT_LITERAL_KIND;
  ast_cell(one + 3) = one_token_index;
  ast_int_one_node = one;
  // Cell 0 belongs to no node, since index 0 is the null node; it keeps the value of the goal's
  // second symbol.
  ast_cell(0) = rhs_word(2);
}
