// The exact multi-variable stage of the dependence test: its integer
// equation solver, its inequality tests, its direction search and its memo
// of earlier problems.  All arithmetic is 64-bit; an overflow sets
// DD1Overflow and the stage answers "inconclusive".
#pragma once
#include <cstdint>
#include <vector>

#include "opt/dd/ddbox.h"

// Set by the checked arithmetic below; cleared at the start of every call.
extern int DD1Overflow;
int64_t DD1Add(int64_t a, int64_t b);
int64_t DD1Sub(int64_t a, int64_t b);
int64_t DD1Mul(int64_t a, int64_t b);

// Whether the caller of DDBox1 wants only the vectors that are not
// lexicographically negative (the test record does not carry the flag).
extern int DD1PositiveOnly;

// A matrix of 64-bit integers, row-major.
using DD1Mat = std::vector<int64_t>;

constexpr int32_t DD1_NOCOL = -9999;

// Where a variable's instances sit: first column, second column (or
// DD1_NOCOL for a variable with one column in the equations), whether that
// one column is the second reference's, and a slot (index among the
// group's one-column variables, later a free parameter).
struct VSide {
  int32_t C1 = DD1_NOCOL, C2 = DD1_NOCOL, Which = 0, Slot = 0;
};

// Equations: m rows of n + 1 integers (coefficients, then the constant), a
// row meaning sum c_j x_j + k = 0.  Solution map: n rows of p + 1 integers,
// x_j = sum M_jl t_l + M_jp.  The solvers answer 3 (solved) or 1 (no
// integer solution).
int solveeq(const DD1Mat& eq, int32_t n, int32_t m, DD1Mat* map, int32_t* p);
int SolveTwoVarEquation(int64_t a, int64_t b, int64_t c, DD1Mat* map);
int SolveOneEquation(const int64_t* c, int64_t k, int32_t n, DD1Mat* map);
int SolveEquationSystem(const DD1Mat& eq, int32_t m, int32_t n, DD1Mat* map, int32_t* p);
// Unimodular row operations on W (rows x width) that leave column c zero
// below row r.
void ReduceColumn(DD1Mat* w, int32_t rows, int32_t width, int32_t c, int32_t r);

// The state of a group's equations while the search merges instances.
struct DD1Equations {
  DD1Mat Eq;  // Rows x (Cols + 1)
  int32_t Rows = 0, Cols = 0;
  std::vector<VSide> Cm;  // per problem variable
  int32_t Extra = 0;
};
// Variable v's two instances become one; 3, or 1 when an equation turns
// into 0 = non-zero.
int reduce(int32_t v, DD1Equations* e);
// The group's full map (every instance of its variables over parameters)
// from the solution map of its a columns and b parameters.
void expvteq(uint32_t vars, int32_t total, const DD1Mat& sol, int32_t a, int32_t b, const DD1Equations& e,
             DD1Mat* map, int32_t* rows, int32_t* params, std::vector<VSide>* cm);

// One parameter's bounds.
struct ParamBound {
  int HasLower = 0, HasUpper = 0;
  int64_t Lower = 0, Upper = 0;
};
// The row a*t + b >= 0 (a != 0) into the bounds; false when they cross.
bool TightenBound(int64_t a, int64_t b, ParamBound* bound);
// The newest row (index *last) of rows with P + 1 columns: removed when it
// has no parameter (1 when its constant is negative) or one (folded into
// that parameter's bounds); 3 otherwise.
int FoldSingleVarRow(DD1Mat* rows, std::vector<ParamBound>* bounds, int32_t P, int32_t* count);
// Rows (count of them, P + 1 wide, sum a_l t_l + k >= 0) and the bounds:
// 1 no integer solution, 3 a solution, 2 inconclusive.  Neither argument
// is changed.
int IneqTest(const DD1Mat& rows, const std::vector<ParamBound>& bounds, int32_t count, int32_t P);

// The memo of earlier problems.  A lookup answers 1 on a hit (the stored
// vectors appended at *fill, which advances) and 0 otherwise, when it may
// have made an entry whose cell goes to *slot.
struct DD1MemoKey {
  const DD1Mat* Rows;
  int32_t RowCount, P;
  const std::vector<ParamBound>* Bounds;
  const DepVectorElem* Codes;
  int32_t CodeCount, BeginLoop, EndLoop, PositiveOnly;
  // The equations and the column maps the vectors were searched on.
  const std::vector<int64_t>* Shape;
  int Nested;
  bool Trace;
};
int DDBoxMemoLookup(const DD1MemoKey& key, int32_t* slot, int32_t* fill);
// The answer of the problem whose entry is in the cell: length bytes (0
// for no vector).  The caller of DDBox1 stores DDBox2's answer here when
// DDBox1 was inconclusive and gave a cell.
void DDBoxMemoStore(int32_t cell, int32_t length, const DepVectorElem* bytes);
