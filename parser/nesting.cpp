// Construct nesting: DO loops closed by their terminal labels, by END DO and
// by the end of a part, and the construct-name checks of IF and CASE.
#include "parser/nesting.h"

#include <cstdlib>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/partlists.h"
#include "parser/placement.h"
#include "parser/spans.h"

// Follows the DO loops that are open while statements are placed, and checks the labels and names
// that close them. The block of the innermost loop is the current part, and the parts around it
// wait on a stack that open_do_block pushes and the closing functions pop. Closing a loop merges
// its block into the part below and makes that part current again, so a caller must go on with the
// returned part. Loops that share one ending become nonblock DOs. The IF and CASE checks leave the
// stack alone and merge their blocks straight into the given part.
int32_t block_stack_depth = 0;
// Raised by check_case_construct when a construct has a larger total; nothing in these functions
// lowers it again.
int32_t max_case_values = 0;

namespace {
using namespace partlists;

// The parts that enclose the open DO blocks, innermost on top.  The
// capacity is kept from unit to unit; the depth starts at 0 for each.
NodeId* block_stack = nullptr;
int32_t block_stack_capacity = 0;

void push_block(NodeId part) {
  // Growing may move the array, so no pointer into block_stack may be kept across a push. With 64
  // of 64 entries in use, the capacity goes to 128 and the part lands in entry 64.
  if (block_stack_depth == block_stack_capacity) reallocate_block_stack();
  block_stack[block_stack_depth++] = part;
}

// An empty stack yields NO_NODE and keeps the depth at 0, so a surplus pop does not make it
// negative.
NodeId pop_block() { return block_stack_depth > 0 ? block_stack[--block_stack_depth] : NO_NODE; }

NodeId top_block() { return block_stack_depth > 0 ? block_stack[block_stack_depth - 1] : NO_NODE; }

bool is_do_block(NodeId part) { return kind_of(part) == AST_DO_BLOCK; }

// The last element of a list, 0 for an empty one.
NodeId last_element(ListId list) {
  if (!list) return NO_NODE;
  LinkId link = list_last_link(list);
  return !link ? NO_NODE : link_element(link);
}

// The DO construct whose block is open inside the part.
NodeId do_construct_in(NodeId enclosing) {
  // This finds the right node only while the DO statement stays last in the waiting part's
  // execution list. merge_part runs before several of these lookups, so it must not add to the end
  // of that list.
  return last_element(get_field(enclosing, exec_cell(enclosing)));
}

// The name index of a LABEL node's token, none for no label.
NameId label_name(NodeId label) {
  // Labels are compared by name index, not by text. new_label_node strips leading zeros before it
  // enters the token, so 010 and 10 have the same index.
  return !label ? NO_NAME : token_name_index(get_field(label, FLD_label_ast_token));
}
// True when the name has a slot in a map by name index.
bool in_name_map(NameId name) { return name && name.index() <= static_cast<uint32_t>(name_count); }
// A missing label matches nothing, not even another missing label.
bool same_label(NodeId a, NodeId b) { return a && b && label_name(a) == label_name(b); }
bool same_name(NodeId a, NodeId b) { return a && b && name_index_of(a) == name_index_of(b); }

// Cell 1 is where set_stmt_label puts the label, whatever the kind of the statement.
NodeId stmt_label(NodeId stmt) { return node_at(stmt, 1); }
NodeId do_terminal(NodeId do_construct) {
  return get_field(do_construct, FLD_do_construct_ast_temp_do_label);
}
NodeId do_name(NodeId do_construct) { return get_field(do_construct, FLD_do_construct_ast_name); }

void set_right_token(NodeId node, TokenId token) {
  NodeId span = stmt_span(node);
  if (span) set_field(span, FLD_span_ast_right_token, token);
}

void make_nonblock(NodeId do_construct) {
  // Only the kind cell changes, so the node keeps its index, its fields and its place in the
  // execution list.
  if (do_construct) set_kind(do_construct, AST_NONBLOCK_DO_CONSTRUCT);
}

// Statements that must not end a DO loop.
bool is_branch(int32_t kind) {
  // The answer only decides about a message in close_do_blocks_at_label; such a statement still
  // closes its loops.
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
bool check_end_do_label(NodeId do_construct, NodeId end_do) {
  NodeId do_label = do_terminal(do_construct);
  NodeId end_label = stmt_label(end_do);
  // A loop without a terminal label accepts any END DO here, labelled or not. A DO 10 loop gets
  // the message when its END DO has no label or has label 20.
  if (do_label && (!end_label || !same_label(do_label, end_label))) {
    log_about(msg::K3209_END_DO_STATEMENT_MUST_BE, end_do);
    return true;
  }
  return false;
}
bool check_end_do_name(NodeId do_construct, NodeId end_do) {
  NodeId name = do_name(do_construct);
  auto end_name = get_field(end_do, FLD_end_stmt_ast_name);
  // same_name is false when either name is missing, so leaving the name off the END DO of a named
  // loop is reported like a wrong one.
  if (name && !same_name(name, end_name)) {
    log_about(msg::K3208_THE_CLOSING_END_DO_OF, end_do);
    return true;
  }
  if (!name && end_name) {
    log_about(msg::K3207_IF_THE_DO_STATEMENT_OF, end_do);
    return true;
  }
  return false;
}

// An END DO that closes a loop other than the one it names: the loop is
// reported and becomes a nonblock DO.
void report_inner_loop(NodeId do_construct, NodeId end_do) {
  NodeId do_label = do_terminal(do_construct);
  // The label message is for a loop that has a terminal label which the END DO does not carry. A
  // loop with no label, or with the same label, gets the general message instead.
  if (!do_label || same_label(do_label, stmt_label(end_do)))
    log_about(msg::K3176_AN_END_DO_STATEMENT_SHOULD, end_do);
  else
    log_about(msg::K3209_END_DO_STATEMENT_MUST_BE, end_do);
  make_nonblock(do_construct);
}

// The outermost open DO block of the run from the current part that
// satisfies the test (given the block and its DO construct); its DO
// construct goes to *loop.
template <class Test>
NodeId outermost_open_block(NodeId part, NodeId* loop, Test test) {
  NodeId found{};
  int32_t i = block_stack_depth;
  // The walk goes on after a match and overwrites it, so the outermost match wins. Take two nested
  // DO 10 loops, with the main part and B1 on the stack and B2 current: B2 is tested with the
  // inner DO, then B1 with the outer DO, and B1 is returned. The first part that is not a DO block
  // ends the run. Without a match, *loop keeps the caller's value.
  for (NodeId p = part; is_do_block(p) && i > 0; --i) {
    NodeId enclosing = block_stack[i - 1];
    NodeId construct = do_construct_in(enclosing);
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
  // realloc of a null pointer allocates, so the first push needs no separate set-up.
  void* grown = realloc(block_stack, static_cast<size_t>(capacity) * sizeof *block_stack);
  if (grown == nullptr)
    fatal_error(
        "Internal Compiler Error: Ran out of space for block_stack in routine "
        "reallocate_block_stack");
  block_stack = static_cast<NodeId*>(grown);
  block_stack_capacity = capacity;
}

NodeId open_do_block(NodeId part, NodeId do_stmt) {
  // The DO statement is placed as an executable statement; its own label
  // closes no loop.
  append_label(part, unit_label_cell(part), do_stmt);
  append_label(part, local_label_cell(part), do_stmt);
  // This has to come before any statement goes into the new block, because do_construct_in looks
  // for the open construct at the end of this list.
  append(part, exec_cell(part), do_stmt);
  NodeId name = do_name(do_stmt);
  if (name) append(part, construct_name_cell(part), name);
  push_block(part);
  NodeId block = new_block(AST_DO_BLOCK);
  // The block carries the terminal label too, so a search by label can test the block itself.
  set_field(block, FLD_block_ast_temp_do_label, do_terminal(do_stmt));
  set_field(do_stmt, FLD_do_construct_ast_block, block);
  return block;
}

NodeId find_do_block_for_label(NodeId part, NodeId stmt) {
  NodeId label = stmt_label(stmt);
  if (!label) return NO_NODE;
  NodeId loop{};
  return outermost_open_block(part, &loop, [label](NodeId block, NodeId) {
    return same_label(get_field(block, FLD_block_ast_temp_do_label), label);
  });
}

void close_do_block(NodeId block) {
  // The enclosing part must still be on the stack here. If the caller popped first, the block
  // would be merged one level too far out.
  NodeId enclosing = top_block();
  if (!enclosing) return;
  merge_part(enclosing, block);
  NodeId last = last_element(get_field(block, FLD_block_ast_execution_part_construct_list));
  // An empty block leaves the span of its loop as it was.
  if (last) set_right_token(do_construct_in(enclosing), stmt_right_token(last));
}

NodeId close_do_blocks_at_label(NodeId part, NodeId stmt) {
  NodeId target = find_do_block_for_label(part, stmt);
  if (!target) return part;
  int32_t kind = kind_of(stmt);
  if (is_branch(kind))
    log_about(msg::K3175_THIS_STATEMENT_MUST_NOT_BE, stmt);
  bool first = true;
  for (;;) {
    NodeId block = part;
    close_do_block(block);
    part = pop_block();
    NodeId loop = do_construct_in(part);
    NodeId loop_label = do_terminal(loop);
    // A loop nested inside the target may have another terminal label or none. It is closed all
    // the same, with the nesting message.
    if (!loop_label || !same_label(loop_label, stmt_label(stmt)))
      log_about(msg::K3234_DO_LOOP_NESTING_IS_INCORRECT, stmt);
    else if (do_name(loop))
      log_about(msg::K3206_IF_THE_DO_STATEMENT_OF, stmt);
    // A loop stays a block DO only if it is the one loop closed here and the statement is a
    // CONTINUE. When two loops share the label, the inner fails block == target and the outer
    // fails first, so both become nonblock.
    if (!(kind == AST_CONTINUE_STMT && first && block == target)) make_nonblock(loop);
    first = false;
    if (block == target || !is_do_block(part)) break;
  }
  return part;
}

// Tries the label first, then the name, then falls back to the innermost loop. A match by label
// has only its name checked, and a match by name only its label. A label or name that fits no open
// loop does not end the search.
NodeId match_end_do(NodeId part, NodeId end_do) {
  NodeId label = stmt_label(end_do);
  auto name = get_field(end_do, FLD_end_stmt_ast_name);
  NodeId loop{};
  if (label) {
    NodeId target = outermost_open_block(part, &loop, [label](NodeId block, NodeId) {
      return same_label(get_field(block, FLD_block_ast_temp_do_label), label);
    });
    if (target) {
      if (check_end_do_name(loop, end_do)) log_about(msg::K3231_END_DO_STATEMENT_WILL_BE, end_do);
      return target;
    }
  }
  if (name) {
    NodeId target = outermost_open_block(part, &loop, [name](NodeId, NodeId construct) {
      return same_name(do_name(construct), name);
    });
    if (target) {
      if (check_end_do_label(loop, end_do)) log_about(msg::K3233_END_DO_STATEMENT_WILL_BE, end_do);
      return target;
    }
  }
  if (is_do_block(part) && block_stack_depth > 0) {
    loop = do_construct_in(top_block());
    // The || stops at the first message, so a wrong label hides a wrong name, and the closing
    // message follows once.
    bool logged = check_end_do_label(loop, end_do) || check_end_do_name(loop, end_do);
    if (logged) log_about(msg::K3232_END_DO_STATEMENT_WILL_BE, end_do);
    return part;
  }
  return NO_NODE;
}

NodeId close_with_end_do(NodeId part, NodeId end_do) {
  NodeId target = match_end_do(part, end_do);
  if (!target) {
    log_about(msg::MISPLACED_END_DO_STATEMENT, end_do);
    return part;
  }
  // The END DO goes into the innermost block even when it closes an outer loop. Its label is
  // listed before merge_part runs, so that the merge can take it along.
  append(part, FLD_block_ast_execution_part_construct_list, end_do);
  append_label(part, FLD_block_ast_temp_unit_label_list, end_do);
  append_label(part, FLD_block_ast_local_label_list, end_do);
  NodeId block = part;
  // Here the pop comes before the merge, so the popped value is used directly. The loop below
  // works through close_do_block, which needs the enclosing part still on the stack.
  NodeId enclosing = pop_block();
  NodeId loop = do_construct_in(enclosing);
  bool several = block != target;
  if (several) report_inner_loop(loop, end_do);
  set_right_token(loop, stmt_right_token(end_do));
  merge_part(enclosing, block);
  // With main, B1 and B2 on the stack, B3 current and B1 as target, B3 is already merged and B2
  // popped. The first pass closes B2 into B1 and reports its loop; the second closes B1 into main
  // without a report. All three loops end up nonblock, the target's included.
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

NodeId close_do_constructs(NodeId part) {
  if (!is_do_block(part)) return part;
  // The loops still open, innermost first.
  int32_t open = 0;
  for (int32_t i = block_stack_depth; i > 0; --i) {
    ++open;
    // The first part that is not a DO block still counts, since its last statement is the
    // outermost open DO. With main and B1 on the stack and B2 current, open is 2.
    if (!is_do_block(block_stack[i - 1])) break;
  }
  if (!open) return part;
  NodeId* bad_do = static_cast<NodeId*>(malloc(static_cast<size_t>(open) * sizeof(NodeId)));
  if (bad_do == nullptr)
    fatal_error(
        "Internal Compiler Error: Ran out of space for bad_do in routine close_do_constructs");
  int32_t closed = 0;
  NodeId inner = part;
  while (closed < open) {
    NodeId popped = pop_block();
    bad_do[closed++] = do_construct_in(popped);
    merge_part(popped, inner);
    // Each popped part becomes the block merged next, so the labels reach the outermost part,
    // where the map below looks for them.
    inner = popped;
    if (!is_do_block(popped)) break;
  }
  // The labels of the part's statements, by name index.
  NodeId* stmt_label_map =
      static_cast<NodeId*>(calloc(static_cast<size_t>(name_count) + 1, sizeof(NodeId)));
  if (stmt_label_map == nullptr)
    fatal_error(
        "Internal Compiler Error: Ran out of space for stmt_label_map in routine "
        "close_do_constructs");
  ListId labels = get_field(inner, unit_label_cell(inner));
  for (LinkId link = list_first_link(labels); link; link = link_next(link)) {
    NameId name = label_name(link_element(link));
    // Only presence matters, so a repeated label may overwrite the earlier entry. The map has
    // name_count + 1 entries, which gives index name_count a slot too.
    if (in_name_map(name)) stmt_label_map[name.index()] = link_element(link);
  }
  for (int32_t i = 0; i < closed; ++i) {
    NodeId loop = bad_do[i];
    if (!loop) continue;
    NodeId label = do_terminal(loop);
    NameId name = label_name(label);
    // Three cases: a loop without a label needed an END DO, a label found in the merged list
    // stands on some statement that did not close the loop, and any other label is on no listed
    // statement.
    if (!label)
      log_about(msg::K3180_END_DO_STATEMENT_INSERTED_TO, loop);
    else if (in_name_map(name) && stmt_label_map[name.index()])
      log_about(msg::K3178_STATEMENT_USED_TO_TERMINATE, loop);
    else
      log_about(msg::K3179_NO_TERMINATION_STATEMENT, loop);
  }
  free(stmt_label_map);
  free(bad_do);
  return inner;
}

void check_if_construct(NodeId part, NodeId if_construct) {
  auto name = get_field(if_construct, FLD_if_construct_ast_name);
  // The blocks are merged in source order: IF, each ELSE IF, then ELSE.
  merge_part(part, get_field(if_construct, FLD_if_construct_ast_block));
  auto else_ifs = get_field(if_construct, FLD_if_construct_ast_else_if_stmt_list);
  for (LinkId link = list_first_link(else_ifs); link; link = link_next(link)) {
    NodeId else_if = link_element(link);
    auto else_if_name = get_field(else_if, FLD_else_if_stmt_ast_name);
    // The name is optional on ELSE IF and ELSE, but one that is given must be the construct's own.
    if (else_if_name && !same_name(name, else_if_name))
      log_about(msg::K3198_IF_THE_ELSE_IF_STATEMENT, else_if_name);
    merge_part(part, get_field(else_if, FLD_else_if_stmt_ast_block));
  }
  auto else_stmt = get_field(if_construct, FLD_if_construct_ast_else_stmt);
  if (else_stmt) {
    auto else_name = get_field(else_stmt, FLD_else_stmt_ast_name);
    if (else_name && !same_name(name, else_name)) log_about(msg::K3199_IF_THE_ELSE_STATEMENT_IS, else_name);
    merge_part(part, get_field(else_stmt, FLD_else_stmt_ast_block));
  }
  auto end = get_field(if_construct, FLD_if_construct_ast_end_stmt);
  if (end) {
    auto end_name = get_field(end, FLD_end_stmt_ast_name);
    // The END statement is held to a stricter rule: it must repeat the name of a named construct
    // and have none for an unnamed one.
    if (!name && end_name)
      log_about(msg::K3200_IF_THE_IF_STATEMENT_IS, end);
    else if (name && !same_name(name, end_name))
      log_about(msg::K3201_IF_THE_IF_STATEMENT_IS, end);
  }
}

void check_case_construct(NodeId part, NodeId case_construct) {
  auto name = get_field(case_construct, FLD_case_construct_ast_name);
  append_label(case_construct, FLD_case_construct_ast_local_label_list, case_construct);
  bool have_default = false;
  int32_t total = 0;
  auto cases = get_field(case_construct, FLD_case_construct_ast_case_stmt_list);
  for (LinkId link = list_first_link(cases); link; link = link_next(link)) {
    NodeId case_stmt = link_element(link);
    auto case_name = get_field(case_stmt, FLD_case_stmt_ast_name);
    if (case_name && !same_name(name, case_name))
      log_about(msg::K3202_IF_A_CASE_STATEMENT_IS, case_name);
    if (kind_of(case_stmt) == AST_CASE_DEFAULT_STMT) {
      // A second default is reported, but its block is still merged.
      if (have_default) log_about(msg::K3205_DEFAULT_SELECTOR_WAS_ALREADY, case_stmt);
      have_default = true;
    }
    // Counts ranges, not CASE statements: CASE (1, 3:5) adds 2 and CASE (7) adds 1. An absent list
    // adds 0.
    total += static_cast<int32_t>(
        list_length(get_field(case_stmt, FLD_case_stmt_ast_case_value_range_list)));
    merge_part(part, get_field(case_stmt, FLD_case_stmt_ast_block));
  }
  if (total > max_case_values) max_case_values = total;
  auto end = get_field(case_construct, FLD_case_construct_ast_end_stmt);
  if (end) {
    auto end_name = get_field(end, FLD_end_stmt_ast_name);
    if (!name && end_name)
      log_about(msg::K3203_IF_THE_SELECT_STATEMENT_IS, end);
    else if (name && !same_name(name, end_name))
      log_about(msg::K3204_IF_THE_SELECT_STATEMENT_IS, end);
  }
}
