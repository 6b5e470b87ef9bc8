// Stand-in bodies of the routines declared in pending.h.  Each goes when
// the part that owns it lands.
#include "sema/expr/pending.h"

#include <cmath>
#include <cstring>
#include <array>
#include <string>
#include <utility>

#include "diag/msglog.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/analyze.h"
#include "sema/expr/funcref.h"
#include "sema/expr/semtext.h"
#include "sema/intrin/intrinsic.h"
#include "sema/expr/typeless.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"


// ---- stand-in until the intrinsic result handlers land --------------------
int32_t fold_intrinsic_ref(NodeId, ValueId*, int32_t) { return 0; }
int32_t intrinsic_result_shape(NodeId, expr_shape*) { return 0; }
int32_t intrinsic_result_length(NodeId, int32_t*) { return 0; }
int32_t intrinsic_result_byte_size(NodeId, int32_t*) { return 0; }

// ---- stand-in until the SemUtl routines land -------------------------------
int32_t SemUtlIsAttrForSym(EntityId e, uint32_t mask, int32_t mode) {
  if (!e) return 0;
  if (mode == 1) {
    int k = entity_kind(e);
    if (k < 10 || k > 13) return 0;
    return (sym_bits(e, dummy_f::dummy_arg_attrs) & mask) == mask;
  }
  if (entity_kind(e) != VARIABLE_KIND) return 0;
  return (sym_bits(e, var_f::variable_attrs) & mask) == mask;
}

int32_t SemUtlIsAttrForExpAi(NodeId node, uint32_t mask, int32_t mode) {
  // The designated entity: follow substrings, subscripts and components to
  // the part that names it.
  while (node) {
    switch (ast_cell(node.index())) {
      case AST_SUBSTRING: node = NodeId::from_word(ast_cell(node.index() + AF_substring_ast_parent_string)); continue;
      case AST_SUBSCRIPTED_REF: node = NodeId::from_word(ast_cell(node.index() + AF_subscripted_ref_ast_name)); continue;
      case AST_DATA_REF: node = NodeId::from_word(ast_cell(node.index() + AF_data_ref_ast_part_ref)); continue;
      default: return SemUtlIsAttrForSym(EntityId(ast_cell(node.index() + 2)), mask, mode);
    }
  }
  return 0;
}



// ---- stand-in until the CCF expression check lands -------------------------
int32_t ccf_check_expr(NodeId, int32_t) { return 1; }

// ---- stand-ins until issue 27 lands ------------------------------------------
int32_t resolve_procedure_ref(NodeId name, ListId args, EntityId entity) {
  int32_t ok = 1;
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId arg = link_element(l);
    if (ast_cell(arg.index()) == AST_KEYWORD) arg = get_field(arg, FLD_keyword_arg_spec_ast_actual_arg);
    if (ast_cell(arg.index()) == AST_NAME) {
      // A procedure name passed on names its procedure.
      EntityId e = lookup_entity(name_index_of(arg).word());
      if (e && entity_kind(e) != VARIABLE_KIND && entity_kind(e) != DUMMY_VARIABLE_KIND) {
        set_field(arg, 2, e.v);
        continue;
      }
    }
    if (!SemExpAnalyze(arg, 9)) ok = 0;
  }
  if (entity && entity_kind(entity) == GENERIC_INTRINSIC_KIND) {
    int32_t index = sym_word(entity, generic_f::specific_index);
    if (index != 0 && !is_generic_intrinsic_id(index)) set_field(name, 2, GenSym2SpecSym(entity, name).v);
  }
  return ok;
}

int32_t check_stmt_func_call_args(NodeId ref, int32_t a, int32_t b) {
  int32_t ok = 1;
  for (LinkId l = list_first_link(get_field(ref, FLD_function_ref_ast_actual_arg_spec_list)); l; l = link_next(l)) {
    NodeId arg = link_element(l);
    if (ast_cell(arg.index()) == AST_KEYWORD) arg = get_field(arg, FLD_keyword_arg_spec_ast_actual_arg);
    if (ast_cell(arg.index()) != AST_NAME && !SemExpCheckStmtFuncBody(arg, a, b)) ok = 0;
  }
  return ok;
}

void Intrinsic_Result(int32_t* attrs, int32_t id, NodeId node) {
  const intrinsic_specific& s = intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id));
  int32_t tk = s.result;
  if (tk == INTR_CHAR1_LEN1 || tk == INTR_CHAR2_LEN1) {
    *attrs = TYPE_CHARACTER | (tk == INTR_CHAR1_LEN1 ? 1 : 2) << 8;
    return;
  }
  if (tk >= INTR_ARG_TYPE_BASE) {
    // Typed by the first actual argument.
    LinkId first = node ? list_first_link(get_field(node, FLD_function_ref_ast_actual_arg_spec_list)) : LinkId{};
    *attrs = first ? (ast_cell(link_element(first).index() + 1) & 0xffff) : 0;
    return;
  }
  tk = Check4Def(tk);
  *attrs = type_of(tk) | kind_of(tk) << 8;
}

// ---- stand-ins until issue 26 lands ------------------------------------------
int32_t SemUtlEvalSubscripts(NodeId, section_walk*) { return 0; }
int32_t SemUtlNextSectionElement(section_walk*, int32_t* element) {
  *element = 0;
  return 0;
}
void SemUtlCheckSubscripts(NodeId, section_walk*) {}
int32_t SemUtlRefInit(NodeId, ref_walk*, int32_t* element_size) {
  *element_size = 0;
  return 0;
}
int32_t SemUtlRefOffset(ref_walk*, int32_t* offset) {
  *offset = 0;
  return 1;
}

// ---- stand-in until defined operators and assignment land ------------------
EntityId defined_operator_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
EntityId defined_assignment_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
int32_t is_equiv_type(EntityId a, EntityId b) { return a == b; }

int32_t ccf_assignment(NodeId) { return 1; }

int32_t is_restricted_intrinsic_ref(NodeId, int32_t) { return 1; }

int32_t check_int_kind(NodeId) { return default_integer_kind; }
int32_t check_real_kind(NodeId) { return default_real_kind; }
int32_t check_char_kind(NodeId) { return 1; }

