// Small semantic services shared by the expression, statement and
// specification semantics: defined operators and assignment, derived-type
// equivalence, the specifics of generic names, HPF align dummies, module
// default accessibility, the kind checks of type parameters and the shared
// AST constant 1.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

// The specific function (subroutine) that a defined operator (assignment)
// resolves to, or 0 when the name has no such interface or resolution failed.
// operator_node: the operator node whose token names the operator.
EntityId defined_operator_call(NodeId operator_node, NodeId left, NodeId right);
EntityId defined_assignment_call(NodeId operator_node, NodeId variable, NodeId expr);

// 1 when two DERIVED_TYPE_KIND entities are the same type: the same entity,
// or SEQUENCE types with the same name and equal components.  A pair already
// under comparison counts as equal, so types that refer to each other end.
int32_t is_equiv_type(EntityId t1, EntityId t2);

// Links a specific procedure into a generic's specific list: intrinsic
// specific functions of a generic name at the end, every other specific at
// the front.
void add_generic_specific(EntityId generic, EntityId specific);

// Binds every NAME of an ALIGN directive's source list to a scalar
// INTEGER(4) statement entity holding its 1-based position, and undoes it.
void number_align_dummies(ListId align_source_list);
void unbind_align_dummies(ListId align_source_list);

// PUBLIC or PRIVATE for an entity declared in a module, from the module's
// default; nothing for entity 0 or a scope that is not a module.
void set_default_accessibility(EntityId entity, EntityId scope);

// The kinds of type parameters: the kind expression's value when it is one
// the type offers, else message 5001 and the default kind.
int32_t check_int_kind(NodeId kind_expr);
int32_t check_real_kind(NodeId kind_expr);
int32_t check_char_kind(NodeId kind_expr);
// stmt_kind: the AST kind of the declaring statement or specifier; a
// byte-size value (the flag, COMPLEX_STAR_STMT, IMPLICIT_COMPLEX_STAR) is
// halved first.
int32_t check_complex_kind(NodeId kind_expr, int32_t stmt_kind, int32_t byte_size);
// The constant value of a kind expression: 0 when it is not constant (after
// 5087), -1 when its check failed.
int32_t eval_kind_expr(NodeId kind_expr);

// The unit's shared INT_LITERAL node of the INTEGER(4) constant 1, given its
// type and literal entity on first use.
int32_t ast_int_one();
