// The semantic message reporters: one routine per message (or small family
// of messages) of the expression semantics, also called by the operator,
// intrinsic, statement and specification checks.  The first argument is the
// AST node the message is about; the position comes from the node.
// Reporters marked "quiet on errors" report nothing when an operand already
// carries the error type, so that one fault is reported once.
#pragma once
#include <cstdint>

#include "sema/expr/shape.h"
#include "sema/symid.h"

// Reporters with the node alone and no inserts.
#define REPORTER(name, message) void name(int32_t node);
#include "sema/expr/semmsg.def"
#undef REPORTER
// 6001 once per implied DO; the set is emptied at the start of a unit.
void SemMsgImpliedDoTooManyIterations(int32_t node);
void SemMsgResetUnit();

void SemMsgSubscriptOutOfBounds(int32_t node, int32_t array_ref, int32_t value, int32_t lower, int32_t upper);
void SemMsgFinalValueOutOfBounds(int32_t node, int32_t array_ref, int32_t value, int32_t lower, int32_t upper);
void SemMsgSubscriptBeyondSize(int32_t node, int32_t array_ref, int32_t value);
void SemMsgValueTruncated(int32_t node, int32_t bytes);  // 6012 for 1 byte, else 6013
void SemMsgShapeMustBe(int32_t node, const expr_shape& a, const expr_shape& b);
void SemMsgSubstringParentType(int32_t node);
void SemMsgAssumedSizeNoUpper(int32_t node);
void SemMsgAssumedSizeWhole(int32_t node);
// Operations (UNARY_OP and BINARY_OP nodes), at the operator; quiet on errors.
void SemMsgInvalidOperandType(int32_t operation);
void SemMsgInvalidOperandTypes(int32_t operation);
void SemMsgBadOperandType(int32_t operation);
void SemMsgBadOperandTypes(int32_t operation);
void SemMsgDefinedOpNotFound(int32_t operation);  // 6114 binary, 6115 unary
void SemMsgStdOperationOnType(int32_t operation);
void SemMsgStdOperationOnTypes(int32_t operation);
// Type codes given as type_kind; quiet on errors.
void SemMsgOperandTypeMustBe(int32_t type_kind, int32_t node);
void SemMsgStdConversion(int32_t type_kind, int32_t node);
void SemMsgTypeMustBe(int32_t node, int32_t type_kind, EntityId derived_type);
void SemMsgTypeNotCharacter(int32_t node);
void SemMsgTypeNotLogical(int32_t node);
void SemMsgTypeNotNumeric(int32_t node);
// Names.
void SemMsgNameNotAllowedByKind(int32_t node);  // 5107 to 5128 by the entity's kind
void SemMsgNameNotAllowed(int32_t node);
void SemMsgImpliedDoVarKind(int32_t node);
void SemMsgNotComponent(int32_t node);
void SemMsgImpliedDoVarNested(int32_t node);
void SemMsgImpliedDoVarParameter(int32_t node);
void SemMsgImpliedDoVarNotScalar(int32_t node);
void SemMsgNotInSpecExpr(int32_t node);
void SemMsgNotInInitExpr(int32_t node);
void SemMsgDefinedOpInSpecExpr(int32_t node);
void SemMsgDefinedOpInInitExpr(int32_t node);
void SemMsgValAsSubscript(int32_t node);
void SemMsgRefAsSubscript(int32_t node);
void SemMsgKeywordAsSubscript(int32_t node);
void SemMsgPrivateComponent(int32_t node);
// Complex literals; quiet on errors.
void SemMsgComplexPartTypes(int32_t complex_literal);
void SemMsgComplexPartTypesE(int32_t complex_literal);
void SemMsgStdComplexPartTypes(int32_t complex_literal);
// Counts, lengths, ranks and kinds.
void SemMsgStmtFuncArgCount(int32_t node, int32_t a, int32_t b);
void SemMsgConstructorValueCount(int32_t node);
void SemMsgSubscriptCount(int32_t subscripted_ref, int32_t count, int32_t rank);
void SemMsgCharLengthMustBe(int32_t node, int32_t a, int32_t b);
void SemMsgRankMustBe(int32_t node, int32_t a, int32_t b);
void SemMsgKindMustBe(int32_t node, int32_t a, int32_t b);
void SemMsgStmtFuncArgKind(int32_t node, int32_t a, int32_t b);
void SemMsgLengthMustBe(int32_t node, int32_t a, int32_t b);
void SemMsgExprTypeKindMustBe(int32_t a, int32_t b);
void SemMsgTypeKindMustBe(int32_t node, int32_t a, int32_t b);
void SemMsgDefaultKindMustBe(int32_t node, int32_t a, int32_t b);
void SemMsgDefaultKindOverflow(int32_t node);
void SemMsgNotDefaultIntegerScalar(int32_t node);
void SemMsgNotDefaultLogicalScalar(int32_t node);
void SemMsgNotDefaultIntegerKind(int32_t node);
void SemMsgNotDefaultLogicalKind(int32_t node);
void SemMsgStdObsolescentNonInteger(int32_t node);
void SemMsgStdNonInteger(int32_t node);
// Placed at a part of the node.
void SemMsgConstructorMixedTypes(int32_t node);  // quiet on errors
void SemMsgNotScalarObject(int32_t node);        // at the parent of a SUBSTRING
void SemMsgNamedConstant(int32_t node);          // at the named constant's name
void SemMsgDataValueArrayRef(int32_t data_value);
void SemMsgDataValueSubstring(int32_t data_value);
void SemMsgDataValueProcRef(int32_t data_value);
void SemMsgDataValueStmtFuncRef(int32_t data_value);

// The n-th element (n >= 1) of the list in a node's fourth cell; past the
// end the last element, 0 for an empty list.
int32_t SemAstListNth(int32_t node, int32_t n);
