// Construct nesting: DO loops closed by their terminal labels, by END DO and
// by the end of a part, and the construct-name checks of IF and CASE.
#include "parser/nesting.h"

#include <cstdlib>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/partlists.h"
#include "parser/placement.h"
#include "parser/spans.h"

int32_t block_stack_depth = 0;
int32_t max_case_values = 0;

namespace {
using namespace partlists;

// The parts that enclose the open DO blocks, innermost on top.  The
// capacity is kept from unit to unit; the depth starts at 0 for each.
uint32_t* block_stack = nullptr;
int32_t block_stack_capacity = 0;

void push_block(uint32_t part) {
  if (block_stack_depth == block_stack_capacity) reallocate_block_stack();
  block_stack[block_stack_depth++] = part;
}

uint32_t pop_block() { return block_stack_depth > 0 ? block_stack[--block_stack_depth] : 0; }

uint32_t top_block() { return block_stack_depth > 0 ? block_stack[block_stack_depth - 1] : 0; }

bool is_do_block(uint32_t part) { return kind_of(part) == AST_DO_BLOCK; }

// The last element of a list, 0 for an empty one.
uint32_t last_element(uint32_t list) {
  if (list == 0) return 0;
  uint32_t link = static_cast<uint32_t>(ast_cell(list + LIST_LAST));
  return link == 0 ? 0 : link_element(link);
}

// The DO construct whose block is open inside the part.
uint32_t do_construct_in(uint32_t enclosing) {
  return last_element(node_at(enclosing, exec_cell(enclosing)));
}

// The name index of a LABEL node's token, 0 for no label.
int32_t label_name(uint32_t label) {
  return label == 0 ? 0 : lex_tokens[field(label, AF_label_ast_token)].name;
}
bool same_label(uint32_t a, uint32_t b) {
  return a != 0 && b != 0 && label_name(a) == label_name(b);
}
bool same_name(uint32_t a, uint32_t b) {
  return a != 0 && b != 0 && name_index_of(a) == name_index_of(b);
}

uint32_t stmt_label(uint32_t stmt) { return node_at(stmt, 1); }
uint32_t do_terminal(uint32_t do_construct) {
  return node_at(do_construct, AF_do_construct_ast_temp_do_label);
}
uint32_t do_name(uint32_t do_construct) { return node_at(do_construct, AF_do_construct_ast_name); }

void set_right_token(uint32_t node, int32_t token) {
  uint32_t span = stmt_span(node);
  if (span != 0) ast_cell(span + AF_span_ast_right_token) = token;
}

void make_nonblock(uint32_t do_construct) {
  if (do_construct != 0) ast_cell(do_construct) = AST_NONBLOCK_DO_CONSTRUCT;
}

// Statements that must not end a DO loop.
bool is_branch(int32_t kind) {
  switch (kind) {
    case AST_GOTO_STMT:
    case AST_RETURN_STMT:
    case AST_STOP_STMT:
    case AST_EXIT_STMT:
    case AST_CYCLE_STMT:
    case AST_ARITHMETIC_IF_STMT:
    case AST_ASSIGNED_GOTO_STMT:
      return true;
    default:
      return false;
  }
}

// The label and name checks of a DO construct against the END DO that
// closes it; true when a message was logged.
bool check_end_do_label(uint32_t do_construct, uint32_t end_do) {
  uint32_t do_label = do_terminal(do_construct);
  uint32_t end_label = stmt_label(end_do);
  if (do_label != 0 && (end_label == 0 || !same_label(do_label, end_label))) {
    // "END DO statement must be identified with the same label as the
    // corresponding DO statement."
    log_about(3209, end_do);
    return true;
  }
  return false;
}
bool check_end_do_name(uint32_t do_construct, uint32_t end_do) {
  uint32_t name = do_name(do_construct);
  uint32_t end_name = node_at(end_do, AF_end_stmt_ast_name);
  if (name != 0 && !same_name(name, end_name)) {
    log_about(3208, end_do);  // "The closing END DO of a named DO construct must specify ..."
    return true;
  }
  if (name == 0 && end_name != 0) {
    log_about(3207, end_do);  // "... the corresponding END DO statement must not specify ..."
    return true;
  }
  return false;
}

// An END DO that closes a loop other than the one it names: the loop is
// reported and becomes a nonblock DO.
void report_inner_loop(uint32_t do_construct, uint32_t end_do) {
  uint32_t do_label = do_terminal(do_construct);
  if (do_label == 0 || same_label(do_label, stmt_label(end_do)))
    log_about(3176, end_do);  // "An END DO statement should only close one DO loop."
  else
    log_about(3209, end_do);
  make_nonblock(do_construct);
}

// The outermost open DO block of the run from the current part that
// satisfies the test (given the block and its DO construct); its DO
// construct goes to *loop.
template <class Test>
uint32_t outermost_open_block(uint32_t part, uint32_t* loop, Test test) {
  uint32_t found = 0;
  int32_t i = block_stack_depth;
  for (uint32_t p = part; is_do_block(p) && i > 0; --i) {
    uint32_t enclosing = block_stack[i - 1];
    uint32_t construct = do_construct_in(enclosing);
    if (test(p, construct)) {
      found = p;
      *loop = construct;
    }
    p = enclosing;
  }
  return found;
}

}  // namespace

void reallocate_block_stack() {
  int32_t capacity = block_stack_capacity + BLOCK_STACK_GROWTH;
  void* grown = realloc(block_stack, static_cast<size_t>(capacity) * sizeof *block_stack);
  if (grown == nullptr)
    fatal_error(
        "Internal Compiler Error: Ran out of space for block_stack in routine "
        "reallocate_block_stack");
  block_stack = static_cast<uint32_t*>(grown);
  block_stack_capacity = capacity;
}

uint32_t open_do_block(uint32_t part, uint32_t do_stmt) {
  // The DO statement is placed as an executable statement; its own label
  // closes no loop.
  append_label(part, unit_label_cell(part), do_stmt);
  append_label(part, local_label_cell(part), do_stmt);
  append(part, exec_cell(part), do_stmt);
  uint32_t name = do_name(do_stmt);
  if (name != 0) append(part, construct_name_cell(part), name);
  push_block(part);
  uint32_t block = new_block(AST_DO_BLOCK);
  ast_cell(block + AF_block_ast_temp_do_label) = static_cast<int32_t>(do_terminal(do_stmt));
  ast_cell(do_stmt + AF_do_construct_ast_block) = static_cast<int32_t>(block);
  return block;
}

uint32_t find_do_block_for_label(uint32_t part, uint32_t stmt) {
  uint32_t label = stmt_label(stmt);
  if (label == 0) return 0;
  uint32_t loop = 0;
  return outermost_open_block(part, &loop, [label](uint32_t block, uint32_t) {
    return same_label(node_at(block, AF_block_ast_temp_do_label), label);
  });
}

void close_do_block(uint32_t block) {
  uint32_t enclosing = top_block();
  if (enclosing == 0) return;
  merge_part(enclosing, block);
  uint32_t last = last_element(node_at(block, AF_block_ast_execution_part_construct_list));
  if (last != 0) set_right_token(do_construct_in(enclosing), stmt_right_token(last));
}

uint32_t close_do_blocks_at_label(uint32_t part, uint32_t stmt) {
  uint32_t target = find_do_block_for_label(part, stmt);
  if (target == 0) return part;
  int32_t kind = kind_of(stmt);
  if (is_branch(kind))
    log_about(3175, stmt);  // "This statement must not be used to close a DO loop."
  bool first = true;
  for (;;) {
    uint32_t block = part;
    close_do_block(block);
    part = pop_block();
    uint32_t loop = do_construct_in(part);
    uint32_t loop_label = do_terminal(loop);
    if (loop_label == 0 || !same_label(loop_label, stmt_label(stmt)))
      // "DO loop nesting is incorrect.  All inner DO loops are assumed to
      // end at this statement."
      log_about(3234, stmt);
    else if (do_name(loop) != 0)
      // "... the DO construct must be closed by an END DO statement."
      log_about(3206, stmt);
    if (!(kind == AST_CONTINUE_STMT && first && block == target)) make_nonblock(loop);
    first = false;
    if (block == target || !is_do_block(part)) break;
  }
  return part;
}

uint32_t match_end_do(uint32_t part, uint32_t end_do) {
  uint32_t label = stmt_label(end_do);
  uint32_t name = node_at(end_do, AF_end_stmt_ast_name);
  uint32_t loop = 0;
  if (label != 0) {
    uint32_t target = outermost_open_block(part, &loop, [label](uint32_t block, uint32_t) {
      return same_label(node_at(block, AF_block_ast_temp_do_label), label);
    });
    if (target != 0) {
      // "END DO statement will be matched with the DO statement containing
      // the same label."
      if (check_end_do_name(loop, end_do)) log_about(3231, end_do);
      return target;
    }
  }
  if (name != 0) {
    uint32_t target = outermost_open_block(part, &loop, [name](uint32_t, uint32_t construct) {
      return same_name(do_name(construct), name);
    });
    if (target != 0) {
      // "END DO statement will be matched with the DO statement containing
      // the same name."
      if (check_end_do_label(loop, end_do)) log_about(3233, end_do);
      return target;
    }
  }
  if (is_do_block(part) && block_stack_depth > 0) {
    loop = do_construct_in(top_block());
    bool logged = check_end_do_label(loop, end_do) || check_end_do_name(loop, end_do);
    // "END DO statement will be matched with the most recent unclosed DO
    // statement."
    if (logged) log_about(3232, end_do);
    return part;
  }
  return 0;
}

uint32_t close_with_end_do(uint32_t part, uint32_t end_do) {
  uint32_t target = match_end_do(part, end_do);
  if (target == 0) {
    log_about(3161, end_do);  // "Misplaced END DO statement."
    return part;
  }
  append(part, AF_block_ast_execution_part_construct_list, end_do);
  append_label(part, AF_block_ast_temp_unit_label_list, end_do);
  append_label(part, AF_block_ast_local_label_list, end_do);
  uint32_t block = part;
  uint32_t enclosing = pop_block();
  uint32_t loop = do_construct_in(enclosing);
  bool several = block != target;
  if (several) report_inner_loop(loop, end_do);
  set_right_token(loop, stmt_right_token(end_do));
  merge_part(enclosing, block);
  while (block != target && is_do_block(enclosing) && block_stack_depth > 0) {
    block = enclosing;
    close_do_block(block);
    loop = do_construct_in(top_block());
    if (block != target) report_inner_loop(loop, end_do);
    enclosing = pop_block();
    make_nonblock(loop);
  }
  return enclosing;
}

uint32_t close_do_constructs(uint32_t part) {
  if (!is_do_block(part)) return part;
  // The loops still open, innermost first.
  int32_t open = 0;
  for (int32_t i = block_stack_depth; i > 0; --i) {
    ++open;
    if (!is_do_block(block_stack[i - 1])) break;
  }
  if (open == 0) return part;
  uint32_t* bad_do = static_cast<uint32_t*>(malloc(static_cast<size_t>(open) * sizeof(uint32_t)));
  if (bad_do == nullptr)
    fatal_error(
        "Internal Compiler Error: Ran out of space for bad_do in routine close_do_constructs");
  int32_t closed = 0;
  uint32_t inner = part;
  while (closed < open) {
    uint32_t popped = pop_block();
    bad_do[closed++] = do_construct_in(popped);
    merge_part(popped, inner);
    inner = popped;
    if (!is_do_block(popped)) break;
  }
  // The labels of the part's statements, by name index.
  uint32_t* stmt_label_map =
      static_cast<uint32_t*>(calloc(static_cast<size_t>(name_count) + 1, sizeof(uint32_t)));
  if (stmt_label_map == nullptr)
    fatal_error(
        "Internal Compiler Error: Ran out of space for stmt_label_map in routine "
        "close_do_constructs");
  uint32_t labels = node_at(inner, unit_label_cell(inner));
  for (uint32_t link = list_first_link(labels); link != 0; link = link_next(link)) {
    int32_t name = label_name(link_element(link));
    if (name > 0 && name <= name_count) stmt_label_map[name] = link_element(link);
  }
  for (int32_t i = 0; i < closed; ++i) {
    uint32_t loop = bad_do[i];
    if (loop == 0) continue;
    uint32_t label = do_terminal(loop);
    int32_t name = label_name(label);
    if (label == 0)
      log_about(3180, loop);  // "END DO statement inserted to close this DO loop."
    else if (name > 0 && name <= name_count && stmt_label_map[name] != 0)
      // "Statement used to terminate this DO statement is misplaced or
      // nested inside a block."
      log_about(3178, loop);
    else
      log_about(3179, loop);  // "No termination statement specified for this DO loop."
  }
  free(stmt_label_map);
  free(bad_do);
  return inner;
}

void check_if_construct(uint32_t part, uint32_t if_construct) {
  uint32_t name = node_at(if_construct, AF_if_construct_ast_name);
  merge_part(part, node_at(if_construct, AF_if_construct_ast_block));
  uint32_t else_ifs = node_at(if_construct, AF_if_construct_ast_else_if_stmt_list);
  for (uint32_t link = list_first_link(else_ifs); link != 0; link = link_next(link)) {
    uint32_t else_if = link_element(link);
    uint32_t else_if_name = node_at(else_if, AF_else_if_stmt_ast_name);
    if (else_if_name != 0 && !same_name(name, else_if_name))
      // "If the ELSE IF statement is identified by a construct name, the
      // corresponding IF statement must specify the same construct name."
      log_about(3198, else_if_name);
    merge_part(part, node_at(else_if, AF_else_if_stmt_ast_block));
  }
  uint32_t else_stmt = node_at(if_construct, AF_if_construct_ast_else_stmt);
  if (else_stmt != 0) {
    uint32_t else_name = node_at(else_stmt, AF_else_stmt_ast_name);
    if (else_name != 0 && !same_name(name, else_name)) log_about(3199, else_name);
    merge_part(part, node_at(else_stmt, AF_else_stmt_ast_block));
  }
  uint32_t end = node_at(if_construct, AF_if_construct_ast_end_stmt);
  if (end != 0) {
    uint32_t end_name = node_at(end, AF_end_stmt_ast_name);
    if (name == 0 && end_name != 0)
      // "If the IF statement is not identified by a construct name, the
      // corresponding END IF statement must not specify a construct name."
      log_about(3200, end);
    else if (name != 0 && !same_name(name, end_name))
      log_about(3201, end);
  }
}

void check_case_construct(uint32_t part, uint32_t case_construct) {
  uint32_t name = node_at(case_construct, AF_case_construct_ast_name);
  append_label(case_construct, AF_case_construct_ast_local_label_list, case_construct);
  bool have_default = false;
  int32_t total = 0;
  uint32_t cases = node_at(case_construct, AF_case_construct_ast_case_stmt_list);
  for (uint32_t link = list_first_link(cases); link != 0; link = link_next(link)) {
    uint32_t case_stmt = link_element(link);
    uint32_t case_name = node_at(case_stmt, AF_case_stmt_ast_name);
    if (case_name != 0 && !same_name(name, case_name))
      // "If a CASE statement is identified by a construct name, the
      // corresponding SELECT CASE statement must specify the same
      // construct name."
      log_about(3202, case_name);
    if (kind_of(case_stmt) == AST_CASE_DEFAULT_STMT) {
      if (have_default) log_about(3205, case_stmt);  // "DEFAULT selector was already specified."
      have_default = true;
    }
    total += static_cast<int32_t>(list_length(node_at(case_stmt, AF_case_stmt_ast_case_value_range_list)));
    merge_part(part, node_at(case_stmt, AF_case_stmt_ast_block));
  }
  if (total > max_case_values) max_case_values = total;
  uint32_t end = node_at(case_construct, AF_case_construct_ast_end_stmt);
  if (end != 0) {
    uint32_t end_name = node_at(end, AF_end_stmt_ast_name);
    if (name == 0 && end_name != 0)
      log_about(3203, end);
    else if (name != 0 && !same_name(name, end_name))
      log_about(3204, end);
  }
}
