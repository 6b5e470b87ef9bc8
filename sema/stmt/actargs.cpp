// The walk over an actual argument list before the reference is resolved:
// the order of positional and keyword arguments, keywords without explicit
// interface, alternate returns, %VAL and %REF, procedure names passed as
// actuals, the analysis of every other actual, and automatic promotion.
#include <string_view>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semspec.h"
#include "sema/spec/spec.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/semutl.h"
#include "sema/stmt/stmt.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "support/options.h"

using semexp::kind;
using semexp::symref;

namespace {

// Generic entities count as explicit, so keywords are accepted for them before a specific has been
// chosen. Without a procedure the answer is false, and each keyword argument is reported.
bool explicit_for_keywords(EntityId p) {
  if (!p) return false;
  int k = entity_kind(p);
  if (k == GENERIC_INTRINSIC_KIND || k == GENERIC_PROCEDURE_KIND || k == GENERIC_ASSIGNMENT_KIND ||
      k == GENERIC_OP_KIND)
    return true;
  return has_explicit_interface(p);
}

void report_names(int msg, NodeId at, const char* a, const char* b, const char* c) {
  SRC_POS from, to;
  node_span(at, &from, &to);
  log_message(msg, from, to, a, b, c);
}

// Only a generic id can match. check_procedure_actual refuses these two names in addition to the
// rows flagged INTR_NOT_ACTUAL_ARG.
bool is_log_generic(int32_t id) {
  if (!is_generic_intrinsic_id(id)) return false;
  const char* n = intrinsic_name(intrinsic_row_entry(intrinsic_row_of(id)).name);
  return std::string_view(n) == "LOG" || std::string_view(n) == "LOG10";
}

// A procedure (SUBROUTINE, FUNCTION, ENTRY) passed as an actual: 0 when it
// must not be.
int32_t check_procedure_actual(EntityId ent, NodeId v) {
  // Some messages here do not refuse the argument: K5416, for an intrinsic not on an INTRINSIC
  // statement, and K5415, for a procedure that is neither defined, external nor given by an
  // interface, leave ok at 1.
  uint32_t attrs = sym_bits(ent, proc_f::procedure_attrs);
  int32_t ok = 1;
  const char* iname = intrinsic_name(sym_word(ent, proc_f::intrin_name));
  if (attrs & INTERNAL_PROCEDURE) {
    log_about(msg::K5414_ITEM_MUST_NOT_BE_USED, v);
    ok = 0;
  } else if (attrs & INTRINSIC_PROCEDURE) {
    int32_t id = sym_word(ent, proc_f::intrin_id);
    uint32_t row_flags = intrinsic_row_entry(intrinsic_row_of(id)).flags;
    // An intrinsic subroutine can be passed only when its row is flagged INTR_SERVICE.
    if (entity_kind(ent) == SUBROUTINE_KIND && !(row_flags & INTR_SERVICE)) {
      log_about_insert(msg::K5434_INTRINSIC_PROCEDURE_MUST_NOT, v, iname);
      ok = 0;
    } else if (!(attrs & ON_INTRINSIC_STMT)) {
      log_about(msg::K5416_INTRINSIC_FUNCTION_ACTUAL, v);
    } else if (entity_kind(ent) == FUNCTION_KIND && ((row_flags & INTR_NOT_ACTUAL_ARG) || is_log_generic(id))) {
      log_about_insert(msg::K5434_INTRINSIC_PROCEDURE_MUST_NOT, v, iname);
      ok = 0;
    }
  } else if (!(attrs & (DEFINED_PROCEDURE | ON_EXTERNAL_STMT | INTERFACE_PROCEDURE))) {
    log_about(msg::K5415_PROCEDURE_ACTUAL_ARGUMENT_MUST, v);
  }
  // The name is bound to the entity even when the argument was refused.
  set_field(v, FLD_name_ast_symref, ent.v);
  return ok;
}

}  // namespace

// Answers true after reporting, so that the caller drops the name without further messages about
// it.
bool unusable_name(EntityId e, NodeId v) {
  switch (entity_kind(e)) {
    case ERROR_KIND:
      report_names(msg::K5372_NAME_MUST_NOT_BE_REFERENCED, v, entity_name_text(e), name_id_text(sym_word(e, 6)),
                   name_id_text(sym_word(e, 7)));
      return true;
    case VARIABLE_KIND:
      if (sym_word(e, var_f::type_kind) != ERROR_TYPE_CODE) return false;
      log_about_insert(msg::K5082_NAME_WAS_NOT_GIVEN_A, v, entity_name_text(e));
      return true;
    case FUNCTION_KIND: {
      // A function's type is kept on its result variable, so the error type is looked for there.
      EntityId r = sym_ent(e, proc_f::result);
      if (!r || sym_word(r, var_f::type_kind) != ERROR_TYPE_CODE) return false;
      log_about_insert(msg::K5082_NAME_WAS_NOT_GIVEN_A, v, entity_name_text(e));
      return true;
    }
    default: return false;
  }
}

// Returns 0 when an argument was found invalid, but goes on through the list after an error, so
// one call reports the problems of all arguments.
int32_t check_actual_args(EntityId procedure, ListId args) {
  int32_t valid = 1;
  bool keyword_seen = false;
  bool explicit_interface = explicit_for_keywords(procedure);
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId e = link_element(l);
    bool keyword = kind(e) == AST_KEYWORD;
    // From here v is the argument value, while e remains the list element, keyword included, for
    // messages about the argument as a whole.
    NodeId v = keyword ? get_field(e, FLD_keyword_arg_spec_ast_actual_arg) : e;
    if (keyword) {
      keyword_seen = true;
    } else if (keyword_seen) {
      // keyword_seen is never reset: in F(A, K=B, C, D) both C and D are reported.
      log_about(msg::K5412_POSITIONAL_ARGUMENTS_MUST, e);
      valid = 0;
    }
    if (keyword && !explicit_interface) {
      log_about(msg::K5411_EXPLICIT_INTERFACE_MUST_BE, e);
      valid = 0;
    }
    if (kind(v) == AST_SUBSCRIPT_TRIPLET) {
      log_about(msg::K5414_ITEM_MUST_NOT_BE_USED, e);
      valid = 0;
      continue;
    }
    // A label is an alternate return: the call may branch to it, so it is processed as a label
    // reference and checked as a branch target. It is no expression, hence the continue.
    if (kind(v) == AST_LABEL) {
      ProcessLabel(v);
      CheckBranchLabel(v);
      if (file_options.langlvl.value & 1) log_about(msg::ALTERNATE_RETURN_IS_OBSOLESCENT, v);
      continue;
    }
    if (kind(v) == AST_VAL_ARG) {
      if (!check_val_arg(v, explicit_interface)) valid = 0;
      continue;
    }
    bool by_reference = false;
    if (kind(v) == AST_REF_ARG) {
      spc_langlvl_check(29, v.word(), 1);
      by_reference = true;
      // %REF is unwrapped and its operand goes through the same checks as a plain argument; the
      // flag is needed for the pointer test after the analysis.
      v = get_field(v, FLD_qualified_arg_spec_ast_expr);
    }
    if (kind(v) == AST_NAME) {
      EntityId ent = reference_name(v);
      if (ent) {
        if (unusable_name(ent, v)) {
          valid = 0;
          continue;
        }
        int k = entity_kind(ent);
        if (k == DUMMY_PROCEDURE_KIND || k == DUMMY_SUBROUTINE_KIND || k == DUMMY_FUNCTION_KIND) {
          ent = sym_ent(ent, dummy_f::dummy_arg);
          // The -1 of a dummy with no entity behind it matches none of the procedure kinds, so
          // such a dummy is accepted without further checks.
          k = ent ? entity_kind(ent) : -1;
          if (k != SUBROUTINE_KIND && k != FUNCTION_KIND && k != ENTRY_KIND && k != EXTERNAL_KIND) continue;
          // A dummy procedure is checked as a procedure, whatever entity
          // stands for it.
          if (!check_procedure_actual(ent, v)) valid = 0;
          continue;
        }
        // A name that stands for a procedure is settled in this switch and must not be analyzed as
        // an expression; only the default case, a variable for instance, goes on to the analysis.
        bool done = true;
        switch (k) {
          case SUBROUTINE_KIND:
          case FUNCTION_KIND:
          case ENTRY_KIND:
            if (!check_procedure_actual(ent, v)) valid = 0;
            break;
          case EXTERNAL_KIND: set_field(v, FLD_name_ast_symref, ent.v); break;
          case GENERIC_INTRINSIC_KIND:
          case STMT_FUNCTION_KIND:
            log_about(msg::K5414_ITEM_MUST_NOT_BE_USED, v);
            valid = 0;
            break;
          case GENERIC_PROCEDURE_KIND: {
            EntityId found;
            // A generic name can be passed only when one of its specifics has the same name, and
            // the reference is then bound to that specific. A generic AREA with specifics AREA and
            // AREA_SQ passes AREA; with AREA_SQ alone it is refused.
            for (EntityId c = sym_ent(ent, generic_f::specific_list); c; c = sym_ent(c, list_f::next)) {
              EntityId s = sym_ent(c, list_f::symbol_reference);
              if (s && entity_name(s) == name_index_of(v).word()) {
                found = s;
                break;
              }
            }
            if (found) {
              set_field(v, FLD_name_ast_symref, found.v);
            } else {
              log_about(msg::K5414_ITEM_MUST_NOT_BE_USED, v);
              valid = 0;
            }
            break;
          }
          default: done = false;
        }
        if (done) continue;
      }
    }
    // The analysis comes before the pointer and promotion steps below, which read the attributes
    // and the symbol of v.
    if (!SemExpCheckContext(v, 9, 0)) valid = 0;
    if (by_reference && SemUtlIsAttrForExpAi(v, POINTER_OBJECT, 0)) {
      log_about(msg::K5595_ARRAY_SECTIONS_AND_POINTERS, v);
      valid = 0;
    }
    // With autodbl on, subscripted references, literals and ordinary variables are promoted here,
    // but not the arguments of a statement function or a statement function's own dummies.
    if (file_options.autodbl.value != 0 && !(procedure && entity_kind(procedure) == STMT_FUNCTION_KIND)) {
      EntityId s = symref(v);
      bool promote = kind(v) == AST_SUBSCRIPTED_REF || (s && entity_kind(s) == LITERAL_KIND) ||
                     (kind(v) == AST_NAME && s && entity_kind(s) == VARIABLE_KIND &&
                      !(sym_bits(s, var_f::variable_attrs) & IS_STMT_ENTITY));
      // The promotion is made on the symbol, not on this one use of it.
      if (promote && s) promote_entry(s);
    }
  }
  return valid;
}
