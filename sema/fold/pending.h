// Routines of the expression semantics and of the intrinsic references that
// the folding calls and that are being built elsewhere.  Each body in
// pending.cpp is a stand-in until its owner lands; delete the stand-in then.
#pragma once
#include <cstdint>

#include "sema/symid.h"

// Stand-in until the constant-expression evaluator (S07) lands: answers 0
// (not constant).
int32_t SemExpEvaluate(int32_t node, int32_t type_kind, int32_t length, int32_t* offset);
// Stand-in until S07 lands: answers 0 (not constant).
EntityId SemExpGetLiteral(int32_t node, int32_t type_kind, int32_t length);
// Stand-in until S07 lands: a nameless literal of one element.
EntityId SemExpMakeLiteral(int32_t offset, int32_t type_kind, int32_t length, int32_t node);
// Stand-in until the shape and length queries (S07) land: -1 (unknown).
int32_t SemExpGetLen(int32_t node);
// Stand-in until S07 lands: the kind (twice it for COMPLEX), and for a
// typeless literal the bytes of its digits.
int32_t SemExpGetByteSize(int32_t node);
// Stand-in until the statement contexts (S07) land: answers 1.
int32_t SemExpCheckContext(int32_t node, int32_t context, int32_t type_kind);
// Stand-ins until the evaluator's typeless entries (S07) land: the byte
// packers by radix, and the typeless-literal kernel of a radix and target.
void SemExpTypelessConvert(int32_t row, int32_t type_kind, const char* digits, const int32_t* count, void* target,
                           const int32_t* size, int32_t* status);
void SemExpCallKernelRow(int32_t row, int32_t type_kind, const char* digits, const int32_t* count, void* target,
                         const int32_t* size, int32_t* status);
// Stand-in until the function references (S06) land: false.
int32_t SemExpIsFunctionRef(int32_t node);
// Stand-ins until the intrinsic references (Part 5.102's issue) land: no
// type-giving argument; typeless arguments not accepted.
int32_t intrinsic_result_source_arg(int32_t node);
int32_t check_intrinsic_typeless_args(int32_t type_kind, int32_t length, int32_t node, int32_t flag);
