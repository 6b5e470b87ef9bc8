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
#include "sema/expr/semtext.h"
#include "sema/expr/typeless.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"


// ---- stand-in until the intrinsic result handlers land --------------------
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

// ---- stand-in until the statement-function body check lands ----------------
int32_t check_stmt_func_body(NodeId, int32_t, int32_t) { return 1; }

// ---- stand-in until defined operators and assignment land ------------------
EntityId defined_operator_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
EntityId defined_assignment_call(NodeId, NodeId, NodeId) { return NO_ENTITY; }
int32_t is_equiv_type(EntityId a, EntityId b) { return a == b; }

int32_t ccf_assignment(NodeId) { return 1; }

int32_t check_int_kind(NodeId) { return default_integer_kind; }
int32_t check_real_kind(NodeId) { return default_real_kind; }
int32_t check_char_kind(NodeId) { return 1; }

