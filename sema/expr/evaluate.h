// The constant-expression evaluator: values of constant expressions in the
// value table, converted to a requested type, kind and length, and the
// literal entities made from them.
//
// The value table's top moves like a stack: each node reserves its result
// area, its operands' temporaries lie above it, and the top goes back to the
// end of the node's area when the node is done.  Values of literals, named
// constants and bound implied-DO variables are not copied.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

// The result offset is 0 when the value is not constant and 1 when an error
// was reported for it; the answer is 1 when the value was computed.
int32_t SemExpEvaluate(NodeId node, int32_t type_kind, int32_t length, ValueId* result);
// A LITERAL of the value: 0 when not constant, error_symbol after an error.
EntityId SemExpGetLiteral(NodeId node, int32_t type_kind, int32_t length);
EntityId SemExpMakeLiteral(ValueId value, int32_t type_kind, int32_t length, NodeId node);
// status: 0 not constant, 1 in range, 2 above, 3 below the INTEGER(4) range.
int32_t SemExpGetIntValue(NodeId node, int32_t* status, int32_t report);
int32_t SemExpCheckInt4Range(NodeId node, EntityId literal, int32_t report);
int32_t SemExpCompareValues(int32_t op, EntityId first, EntityId second);
void SemExpConvertArrayValue(NodeId node, int32_t type_kind, int32_t length, int32_t current_length, int32_t count,
                             ValueId* value);
// REAL or COMPLEX values at from (step 0: one value for all) made INTEGER at
// to, by truncation or (nearest) by rounding: an element the INTEGER kind
// cannot hold gets the kind's largest magnitude, with 5610 or 5609 at node.
void SemExpCheckIntegerResult(NodeId node, int32_t source_type_kind, int32_t target_type_kind, ValueId from,
                              int32_t from_step, ValueId to, int32_t count, bool nearest);
void SemExpConvertValue(int32_t from, int32_t to, const void* source, void* destination, const int32_t* count);
EntityId SemExpReplicateLiteral(EntityId e, EntityId literal);
ValueId SemExpWidenString(ValueId value, int32_t size, int32_t unit);
void SemExpBindDoVar(NodeId name, ValueId cell);
void SemExpUnbindDoVar(NodeId name);
int32_t SemExpValueWord(ValueId value, int32_t index);
int32_t SemExpHasZeroElement(NodeId node);
void SemExpFoldOperation(int32_t op, int32_t type, int32_t kind, ValueId left, ValueId right, ValueId result,
                         int32_t count, int32_t left_is_array, int32_t right_is_array);
int32_t SemExpTypeColumn(int32_t type_kind);
void SemExpCallKernelRow(int32_t row, int32_t type_kind, const char* digits, const int32_t* count, void* destination,
                         const int32_t* size, int32_t* status);
void SemExpTypelessConvert(int32_t row, int32_t type_kind, const char* digits, const int32_t* count,
                           void* destination, const int32_t* size, int32_t* status);
// The fillers of the kernel slots whose operation does not exist.
[[noreturn]] void SemExpBadOperationKernel();
[[noreturn]] void SemExpBadConversionKernel();
