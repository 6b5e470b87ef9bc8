// The arithmetic layer of the loop transformations: elements (an integer
// or a HIL expression, with the MIN/MAX term and the divisor it belongs
// to), their combination with folding, sums and products of HIL integer
// expressions, intrinsic calls of the bounds, exact floor and ceiling
// division, new index variables, and the affine form of an index
// expression over the indexes of a nest.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "hil/hilcom.h"

struct elem_Type {
  int16_t kind;    // 0 an integer constant, 1 a HIL expression
  int32_t value;   // the constant, or the expression's T. index
  int32_t term;    // the MIN/MAX term of the bound
  int32_t divisor; // the term's divisor, at least 1
  elem_Type* next;
};
using elem_Ptr = elem_Type*;

elem_Type* NewConstElem(int32_t v);
elem_Type* NewExprElem(uint32_t text);
elem_Type* CopyElem(const elem_Type* e);
elem_Type* CopyElemList(const elem_Type* e);
elem_Type* NegateElem(elem_Type* e);
elem_Type* CombineTwoExpr(elem_Type* e1, elem_Type* e2, uint32_t op);
bool IsPositiveExpr(const elem_Type* e);
elem_Type* MakeElem(uint32_t text);
bool ElemIsConst(const elem_Type* e, int32_t v);
// The element as a HIL expression (an immediate for a constant).
uint32_t ElemText(const elem_Type* e);

bool GetConstValue(uint32_t text, int32_t* value);
uint32_t AddExprs(uint32_t a, uint32_t b);
uint32_t MulExprs(uint32_t a, uint32_t b);
uint32_t SubExprs(uint32_t a, uint32_t b);
uint32_t ImmExpr(int32_t v);
// MAX, MIN, ISDIVF (floor of a quotient) and ISDIVC (its ceiling).
uint32_t GenIntrinsicCall(const char* name, int32_t n, const uint32_t* args);
// floor(num / d) and ceil(num / d) for d > 0, exact for every sign of num
// (folded when num is a constant).
uint32_t FloorDivExpr(uint32_t num, int32_t d);
uint32_t CeilDivExpr(uint32_t num, int32_t d);
int64_t FloorDiv(int64_t a, int64_t d);
int64_t CeilDiv(int64_t a, int64_t d);
// n new index variables with the name base, and a load reference to each.
void NewIndexTemps(int32_t n, uint32_t* refs, const char* base);
uint32_t NewIndexTemp(const char* base);

// The affine form of an integer expression over the nest's index
// variables: constant + sum Coef[k] x index_k + sum of symbolic terms
// (coefficient, text of an invariant scalar).
struct TrLinear {
  int64_t Const = 0;
  int64_t Coef[32] = {};
  std::vector<std::pair<int64_t, uint32_t>> Sym;
};
bool TrLinearForm(uint32_t text, int32_t n, const uint32_t* index_vars, TrLinear* out);
bool TrSameSymbolic(const TrLinear& a, const TrLinear& b);
