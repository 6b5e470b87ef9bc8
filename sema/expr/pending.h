// Routines that the expression semantics calls and that other parts of the
// compiler provide: declarations with stand-in bodies (pending.cpp), each
// marked with the part that replaces it.  Delete a declaration and its body
// when its owner lands.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "diag/msglog.h"
#include "sema/expr/shape.h"
#include "sema/fold/intlit.h"
#include "sema/fold/kernels.h"
#include "sema/fold/literals.h"
#include "sema/fold/optype.h"
#include "sema/semspec.h"
#include "sema/spec/spec.h"
#include "sema/symid.h"
#include "sema/symtab.h"

// ---- constant folding ---------------------------------------------------------
// The kernels, trip counts, digit packers, operator typing and INTEGER
// literal storage are the folding's (sema/fold/); the expression semantics
// hands them its node handles through these forms.
inline int32_t typeless_expr_size(NodeId node) { return typeless_expr_size(node.word()); }
inline int32_t check_conversion(int32_t type_kind, int32_t length, NodeId node, int32_t mode) {
  return check_conversion(type_kind, length, node.word(), mode);
}
inline int32_t check_unary_op_type(NodeId node) { return check_unary_op_type(node.word()); }
inline int32_t check_binary_op_types(NodeId node) { return check_binary_op_types(node.word()); }
inline int32_t check_xor_spelling(NodeId node) { return check_xor_spelling(node.word()); }
inline int32_t fold_most_negative_int4(NodeId node) { return fold_most_negative_int4(node.word()); }
inline void check_default_kind_fit(int32_t type_kind, NodeId node) { check_default_kind_fit(type_kind, node.word()); }
inline ValueId store_int_literal(NodeId literal) { return ValueId(store_int_literal(literal.word())); }

// ---- specification semantics --------------------------------------------------
// The language-level checks, assumed lengths, character literals and the
// promotion settings are the specification semantics' (sema/spec/).
inline void spc_langlvl_check(int32_t feature, NodeId node, int32_t flag, SRC_POS from, SRC_POS to) {
  spc_langlvl_check(feature, node.word(), flag, from, to);
}
inline int32_t check_assumed_length_variable(EntityId v, NodeId node) {
  return check_assumed_length_variable(v, node.word());
}
inline ValueId store_char_literal(NodeId literal) { return store_char_literal(literal.word()); }
// Whether the unit's automatic promotion promotes a type and kind.
inline int32_t autodbl_promotes(int type, int kind) { return autodbl_setting_of(make_type_kind(type, kind)) == 1; }

// ---- intrinsic procedures ----------------------------------------------------
// stand-in until the intrinsic result handlers land (nobody builds them yet):
// no intrinsic is folded, and its result shape, length and size are unknown.
int32_t fold_intrinsic_ref(NodeId node, ValueId* result, int32_t count);
int32_t intrinsic_result_shape(NodeId node, expr_shape* shape);
int32_t intrinsic_result_length(NodeId node, int32_t* length);
int32_t intrinsic_result_byte_size(NodeId node, int32_t* size);

// ---- statement semantics utilities -------------------------------------------
// stand-in until the SemUtl routines land (nobody builds them yet).
int32_t SemUtlIsAttrForSym(EntityId e, uint32_t mask, int32_t mode);
int32_t SemUtlIsAttrForExpAi(NodeId node, uint32_t mask, int32_t mode);
// The constant-designator walks (stand-ins until issue 26 lands).
struct section_walk {
  int32_t rank = 0;
  int32_t reference = 0;
  int32_t upper[21] = {}, lower[21] = {}, multiplier[21] = {}, start[21] = {}, end[21] = {}, stride[21] = {},
          current[21] = {}, vector[21] = {};
};
struct ref_walk {
  int32_t reference = 0;
  section_walk section;
  int32_t element_size = 0;
  int32_t offset[21] = {};
  int32_t depth = 0, section_level = 0, section_element_size = 0;
};
int32_t SemUtlEvalSubscripts(NodeId node, section_walk* walk);
int32_t SemUtlNextSectionElement(section_walk* walk, int32_t* element);
void SemUtlCheckSubscripts(NodeId node, section_walk* walk);
int32_t SemUtlRefInit(NodeId node, ref_walk* walk, int32_t* element_size);
int32_t SemUtlRefOffset(ref_walk* walk, int32_t* offset);

// ---- conditional compilation: CCF expressions -----------------------------------
// stand-in until the CCF expression check lands (nobody builds it yet): every
// expression passes.
int32_t ccf_check_expr(NodeId node, int32_t context);

// ---- procedure references (stand-ins until issue 27 lands) ----------------------
// The actual arguments are analysed as arguments and a generic intrinsic
// gives the specific it selects; nothing is associated or checked.
int32_t resolve_procedure_ref(NodeId name, ListId args, EntityId entity);
// The statement-function body check of each actual argument that is not a
// name.
int32_t check_stmt_func_call_args(NodeId function_ref, int32_t context_a, int32_t context_b);
// The result type of the specific, rank 0 (the type of the first actual
// argument for a result typed by its arguments).
void Intrinsic_Result(int32_t* expr_attrs, int32_t id, NodeId node);

// ---- defined operators and assignment, equivalent types -------------------------
// stand-in until defined operators and assignment land (nobody builds them
// yet): no interface is found, and only the same type is equivalent.
EntityId defined_operator_call(NodeId operator_name, NodeId left, NodeId right);
EntityId defined_assignment_call(NodeId operator_name, NodeId variable, NodeId expr);
int32_t is_equiv_type(EntityId a, EntityId b);

// ---- conditional compilation: CCF assignment ----------------------------------
// stand-in until the CCF statements land (nobody builds them yet): nothing is
// assigned.
int32_t ccf_assignment(NodeId statement);

// ---- restricted expressions and declarations ------------------------------------
// stand-in until the intrinsic restricted-expression handlers land (nobody
// builds them yet): every intrinsic reference is accepted.
int32_t is_restricted_intrinsic_ref(NodeId function_ref, int32_t mode);

// ---- literal kinds and storage ---------------------------------------------------
// stand-in until the kind checks land (nobody builds them yet): the kind
// parameter is not read, and the default kind is answered.
int32_t check_int_kind(NodeId kind_param);
int32_t check_real_kind(NodeId kind_param);
int32_t check_char_kind(NodeId kind_param);
