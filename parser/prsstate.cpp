// The parser's globals by lifetime, and the reset of the unit.
//
// Run (never reset):
//   parse_tables (the grammar's tables; tests point it at their own),
//   stack_size (the parse stacks' size, which grows and is kept),
//   the AST pool's blocks ast_base, ast_base_slots and block_memory, the
//   name table's arrays name_table, name_info and name_capacity, the
//   nesting stack's block_stack and block_stack_capacity, the AST stream's
//   out_words and out_capacity, and the AST dump's line buffer: storage
//   whose capacity is kept from unit to unit.  The constant tables
//   (kStacks, kRelational, actions) are never written.
//
// Program unit (parser_reset_unit):
//   parser.cpp    cur_token, next_token, last_shifted_token, token_cursor,
//                 the parse stacks stack, PARSE_STACK, location_stack,
//                 new_stack, temp_stack (released), stack_top, rhs_start,
//                 ast_int_one_node
//   astpool.cpp   ast_next_cell, ast_cell_limit (the pool is empty; the
//                 grammar's start marker then makes its null node)
//   nametab.cpp   name_hash, name_count
//   nesting.cpp   block_stack_depth, max_case_values
//   aststream.cpp out_count
//   synrecov.cpp  guard_furthest, guard_depth, guard_count, guard_seen,
//                 first_bad, last_skipped
#include "parser/prsstate.h"

#include "parser/astpool.h"
#include "parser/aststream.h"
#include "parser/nametab.h"
#include "parser/nesting.h"
#include "parser/parser.h"

void parser_reset_unit() {
  cur_token = 0;
  next_token = 0;
  last_shifted_token = 0;
  token_cursor = 0;
  free_parse_stacks();
  stack_top = -1;
  rhs_start = 0;
  ast_int_one_node = 0;
  ast_next_cell = 0;
  ast_cell_limit = 0;
  reset_name_table();
  block_stack_depth = 0;
  max_case_values = 0;
  ast_put_reset();
  synrecov_reset_unit();
}
