// DO constructs, the INDEPENDENT directive attached to a loop, CYCLE and
// EXIT.  There is no stack of loops: the DO variable and the construct name
// carry flags while the body is walked, and do_construct_depth counts the
// loops around the statement being checked.
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/exprnode.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/semutl.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

int32_t default_integer() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }
int32_t default_logical() { return make_type_kind(TYPE_LOGICAL, default_logical_kind); }

// One set of message numbers per statement lets CYCLE and EXIT share check_loop_exit.
struct LoopMessages {
  int unnamed_outside;  // no DO construct around an unnamed statement
  int not_in_range;     // the name is no active DO construct
  int not_a_do;         // the name is something else
};
constexpr LoopMessages CYCLE_MESSAGES{5187, 5188, 5186};
constexpr LoopMessages EXIT_MESSAGES{5190, 5191, 5189};

void check_loop_exit(NodeId stmt, NodeId name, const LoopMessages& m) {
  if (name.is_null()) {
    // Without a name the nearest loop is meant, so a nonzero depth is enough.
    if (do_construct_depth == 0) log_about(m.unnamed_outside, stmt);
    return;
  }
  EntityId k = lookup_entity_in_current_scope(name_index_of(name).word());
  if (!k) {
    log_about(m.not_in_range, name);
    return;
  }
  if (!check_entity_usable(k, name)) {
    log_about(m.not_a_do, name);
    return;
  }
  // IS_LOOP outlives the loop while IS_ACTIVE does not. A name whose loop has ended therefore gets
  // the not_in_range message, and a construct name never marked as a loop gets not_a_do.
  if (entity_kind(k) == CONSTRUCT_NAME_KIND && (sym_bits(k, cname_f::attrs) & IS_LOOP)) {
    if (sym_bits(k, cname_f::attrs) & IS_ACTIVE) {
      // The reference is bound to its construct only once the loop is known to enclose the
      // statement.
      set_field(name, FLD_name_ast_symref, k.v);
      if (file_options.xref.value == 1 || file_options.attr.value == 1) xref_reference(name.word(), 3, 0);
    } else {
      log_about(m.not_in_range, name);
    }
    return;
  }
  log_about(m.not_a_do, name);
}

void drop_independent(NodeId stmt, NodeId indep, const char* text) {
  log_about_insert(msg::K5406, indep, text);
  // The directive is detached as well as reported, so the loop carries on as an ordinary DO.
  set_field(stmt, FLD_do_construct_ast_indep, NO_NODE);
}

}  // namespace

void stmt_do(NodeId stmt) {
  if ((file_options.langlvl.value & 1) && kind_of(stmt) == AST_NONBLOCK_DO_CONSTRUCT)
    log_about(msg::K7003_DO_CONSTRUCT_IN_WHICH_THE, stmt);
  NodeId indep = get_field(stmt, FLD_do_construct_ast_indep);
  NodeId control = get_field(stmt, FLD_do_construct_ast_loop_control);
  EntityId do_variable;
  switch (kind_of(control)) {
    case 0:
      if (indep) drop_independent(stmt, indep, "The INDEPENDENT directive must not be applied to an infinite DO");
      break;
    case AST_ITERATION: {
      if (indep) check_independent_vars(indep);
      NodeId var = get_field(control, FLD_iteration_ast_name);
      if (SemExpCheckContext(var, 21, default_integer())) {
        if (SemExpIsDefinable(var)) {
          EntityId e = semexp::symref(var);
          if (e && entity_kind(e) == VARIABLE_KIND) {
            add_sym_bits(e, var_f::variable_attrs, ACTIVE_DO_VARIABLE);
            // Remembered only when this call sets the flag. If an inner loop's variable is
            // refused, do_variable stays null and the flag of the enclosing loop survives the
            // inner loop's end.
            do_variable = e;
          }
        } else if (SemUtlIsAttrForExpAi(var, ACTIVE_DO_VARIABLE, 0)) {
          // The flag set by an enclosing stmt_do separates reuse of a running loop's variable from
          // other reasons for not being definable.
          log_about(msg::K5173_DO_LOOP_VARIABLE_WAS_USED, var);
        } else {
          log_about(msg::MUST_BE_DEFINABLE, var);
        }
      }
      // The bounds and the step are checked against the variable's own type and kind, even if the
      // variable itself was refused.
      int32_t tk = semexp::type_kind(var);
      SemExpCheckContext(get_field(control, FLD_iteration_ast_start_expr), 29, tk);
      SemExpCheckContext(get_field(control, FLD_iteration_ast_end_expr), 30, tk);
      NodeId step = get_field(control, FLD_iteration_ast_step_expr);
      if (step) SemExpCheckContext(step, 27, tk);
      else set_field(control, FLD_iteration_ast_step_expr, NodeId::from_word(ast_int_one()));
      break;
    }
    case AST_WHILE:
      if (indep) drop_independent(stmt, indep, "The INDEPENDENT directive must not be applied to a DO WHILE");
      SemExpCheckContext(get_field(control, FLD_while_ast_expr), 57, default_logical());
      break;
    default: fatal_error("stmt_do: bad loop control");
  }
  EntityId construct;
  NodeId name = get_field(stmt, FLD_do_construct_ast_name);
  if (name) {
    EntityId k(get_field(name, FLD_name_ast_symref));
    if (k && entity_kind(k) == CONSTRUCT_NAME_KIND) {
      // Both flags must be set before the body is walked, because check_loop_exit tests them for
      // statements inside it.
      add_sym_bits(k, cname_f::attrs, IS_ACTIVE | IS_LOOP);
      construct = k;
    }
  }
  ++do_construct_depth;
  walk_block(get_field(stmt, FLD_do_construct_ast_block));
  --do_construct_depth;
  // IS_LOOP is kept on purpose of the later lookup: a CYCLE or EXIT after the loop can still tell
  // that the name belonged to a DO.
  if (construct) clear_sym_bits(construct, cname_f::attrs, IS_ACTIVE);
  // Clearing the flag lets a following loop use the same variable again.
  if (do_variable) clear_sym_bits(do_variable, var_f::variable_attrs, ACTIVE_DO_VARIABLE);
}

void check_independent_vars(NodeId directive) {
  ListId list = get_field(directive, FLD_independent_directive_ast_variable_list);
  for (LinkId l = list_first_link(list); l; l = link_next(l)) {
    NodeId v = link_element(l);
    // A rejected variable leaves a null element in place, so the list keeps its length and readers
    // must accept null entries, as the test on v does here.
    if (v && !SemExpCheckContext(v, 119, default_integer())) set_link_element(l, NO_NODE);
  }
}

void stmt_cycle(NodeId stmt) { check_loop_exit(stmt, get_field(stmt, FLD_cycle_stmt_ast_name), CYCLE_MESSAGES); }
void stmt_exit(NodeId stmt) { check_loop_exit(stmt, get_field(stmt, FLD_exit_stmt_ast_name), EXIT_MESSAGES); }
