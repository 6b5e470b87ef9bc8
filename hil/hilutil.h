// Builders of integer index arithmetic and simple control statements with
// constant folding and type promotion, the linear forms and the comparison
// of integer expressions, and the bounds of integer expressions, all on
// the current unit.  In the integer builders the null text index stands
// for the value 0.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "support/lnklist.h"
#include "support/rtdsize.h"

HilTextId hilCreateIntImm(int32_t value);
HilTextId hilCreateIntImmOrNull(int32_t value);
HilTextId hilCreateUnary(uint32_t opcode, uint32_t type, HilTextId operand);
HilTextId hilCreateBinary(uint32_t opcode, uint32_t type, HilTextId a, HilTextId b);
// The operand words follow the type, as unsigned 32-bit values: the fixed
// operands, and for an opcode with a count the counted operands after it.
HilTextId hilCreateTextV(uint32_t opcode, uint32_t type, ...);
HilTextId hilConvertTo(HilTextId x, uint32_t type);
void PromoteToLong(HilTextId root, HilTextId ref, HilDictId var);
HilTextId hilTripCount(HilTextId lo, HilTextId hi, HilTextId step);
HilStmtId hilCreateIfFlow(HilTextId cond, HilStmtId target, HilStmtId default_stmt);
HilStmtId hilCreateLeaveLoop(HilStmtId start);
HilStmtId hilCreateLeaveFlow(HilStmtId start, uint32_t end_expr);
void hilSetArrayLayout(HilDictId var);
int hilMayPromoteExpr(HilTextId x);

// One entry of the linear-form table: a variable's coefficient; the last
// entry of a table holds the constant term in Coefficient and the
// remainder (a T. index, 0 for none) in Remainder.  The Analyzer's entries
// of the same name carry further fields that these routines leave alone.
struct HIL_SA_TABLE_ENTRY {
  int32_t Coefficient;
  uint32_t Remainder;
};
// A node of the variable list of a linear form.
struct HilVarListNode {
  LINKED_LIST_NODE link;
  uint32_t Dict;
};

HilTextId SimplifyExpr(HilTextId x);
void ParseExpr(HilTextId x, uint32_t n, LINKED_LIST* vars, HIL_SA_TABLE_ENTRY* table);
// The function code of an OP_INTRINSIC call (IF_F_...), or 0.
uint32_t hilIntrinsicCode(HilTextId call);
int hilCompareIntExpr(HilTextId a, HilTextId b);

// Bounds.  A relation list is a count n followed by n T. indexes of
// comparisons (null: none).  Each returns 1 with the bound in *out, or 0.
int hilExprLowerBound(HilTextId x, const uint32_t* relations, int32_t* out);
int hilExprUpperBound(HilTextId x, const uint32_t* relations, int32_t* out);
int hilExprBound(int lower, HilTextId x, HilStmtId stmt, int32_t* out);
int hilProductLowerBound(HilTextId e, int32_t a, int32_t b, const uint32_t* relations, int32_t* out);
int hilProductUpperBound(HilTextId e, int32_t a, int32_t b, const uint32_t* relations, int32_t* out);
int hilVarBoundFromAssume(HilTextId ref, const uint32_t* relations, int lower, int32_t* out);
int hilVarBoundFromSsa(HilTextId ref, int lower, int32_t* out);
