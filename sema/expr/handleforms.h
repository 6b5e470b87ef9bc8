// What the expression semantics calls of the other parts of the semantic
// analysis (folding, specification semantics, intrinsic references,
// procedure references), with the forms that hand them its node handles.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "diag/msglog.h"
#include "sema/expr/shape.h"
#include "sema/fold/intlit.h"
#include "sema/fold/kernels.h"
#include "sema/fold/literals.h"
#include "sema/fold/optype.h"
#include "sema/ccf/ccf.h"
#include "sema/semspec.h"
#include "sema/spec/spec.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/semutl.h"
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
// The result shape, length and byte size of intrinsic references.
#include "sema/intrin/intref.h"
// The folding of intrinsic references and the restricted-expression test.
#include "sema/intrin/intfold.h"

// Procedure references and statement-function arguments.
#include "sema/stmt/procref.h"

