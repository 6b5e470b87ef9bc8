// The dependence test: given the subscript tables of two references inside
// a common loop nest, the loops of interest and a list of direction vectors
// to test under, it leaves in DDBoxResultList the vectors under which the
// two references can touch the same element (empty: independent).
#pragma once
#include <cstdint>

#include "opt/analyze/ivatab.h"
#include "opt/dd/ddvec.h"

// Table flags of the dependence test.
constexpr uint16_t SAT_LINEARISE = 0x0020, SAT_LINEARISED = 0x0040, SAT_UNIQUEVALS = 0x0200,
                   SAT_DEPS = 0x0400, SAT_OPTPTRS = 0x0800, SAT_NO_DEPS = 0x1000;
// Entry flags of row 0 (one entry per loop).
constexpr uint16_t SAE_DEPS = 0x0080, SAE_UNIQUEVALS = 0x0100;
// The bounds record's flag: option pointers computed.
constexpr uint16_t LBA_OPTPTRS = 0x0800;

// The result of the last test and its capacity in bytes.
extern DepVectorElem* DDBoxResultList;
extern int32_t DDBoxResultCapacity;

void DDBox(SA_TABLE* first, SA_TABLE* second, int32_t common_nesting, int32_t begin_loop, int32_t end_loop,
           const DepVectorElem* input, int positive_only, int32_t unused);
void DDBox0(SA_TABLE* first, SA_TABLE* second, int32_t common_nesting, int32_t begin_loop, int32_t end_loop,
            const DepVectorElem* input, int positive_only, int nested);

// Writes the lexicographically non-negative parts of v (n elements; the m
// elements `inner` of the variables after the last tested loop decide the
// all-'=' part) at out; returns the number of bytes written.
int32_t SplitLexPositive(const DepVectorElem* v, int32_t n, const DepVectorElem* inner, int32_t m,
                         DepVectorElem* out);

// One constraint on a variable: none, a point, a distance, a line
// a*x + b*x' = c.  Values are 64-bit; the tests flag an overflow.
struct DDConstraint {
  int32_t Kind;  // 0 none, 1 point, 2 distance, 3 line
  uint8_t Dirs;
  int32_t Symbolic;
  int32_t Crossing;
  int32_t BothKnown, XKnown, XpKnown;
  int64_t X, Xp;
  int64_t Cross;
  int64_t D;
  int64_t A, B, C;
};
enum { DDC_NONE = 0, DDC_POINT = 1, DDC_DISTANCE = 2, DDC_LINE = 3 };

struct DDBoxVars {
  int32_t Owner;  // 0 common, 1 the first reference's, 2 the second's
  int32_t Outer;
  int32_t InUse;
  int32_t Column;
  int32_t Single, Tested, Coupled;
  DDConstraint Con;
  // The loop bounds cache.
  LBA_TABLE* Lba;
  int32_t Loaded, LowKnown, HighKnown, MinVaries, MaxVaries;
  int64_t L, U, Span;
  uint32_t MinE, MaxE;
};

struct DDBoxSubs {
  int32_t Variables;
  int32_t Var;
  int32_t FirstSingle;
  int32_t Tested;
  int32_t SymKind;  // 0 none, 1 symbolic constant, 2 symbolic coefficient, 3 both, 4 indeterminate
  int32_t Done;
  uint32_t VarSet, FirstSet, SecondSet;
  uint32_t S1;
  int64_t A1;
  uint32_t CS1;
  int64_t C1;
  uint32_t S2;
  int64_t A2;
  uint32_t CS2;
  int64_t C2;
  int32_t Open;  // counted among the subscripts the exact tests cannot decide
  int64_t Fold;  // the integer difference of two folded symbolic constants, added to C1
};

// The state of one test that the stages share.
struct DDTest {
  SA_TABLE* T1;
  SA_TABLE* T2;
  SA_TABLE* P1;  // propagated copies, or none
  SA_TABLE* P2;
  int32_t CommonNesting, BeginLoop, EndLoop, L1, L2, NVars, Dims;
  DDBoxVars* Vars;
  DDBoxSubs* Subs;
  int32_t SivCount, OpenCount;
  int32_t SymCoef, Indeterminate, Symbolic;
  DepVectorElem* UniqueConstraint;  // uniquevals constraint list, or none
  int Overflow;                     // an arithmetic overflow: the answer is inconclusive
  int Nested;
  int PositiveOnly;
};

void LoadLoopBounds(DDBoxVars* v);
void InitDDBoxVars(DDTest* t);
int InitDDBoxSubs(DDTest* t);
// 0 no dependence under this or any later vector, 1 none under this vector, 2 go on.
int DDBoxSIVPass(DDTest* t, uint8_t* masks, int more_vectors);
int IntersectConstraints(DDTest* t, DDBoxVars* v, DDConstraint* x, const DDConstraint* y);

// Checked 64-bit arithmetic: an overflow sets t->Overflow and yields 0.
int64_t DDAdd(DDTest* t, int64_t a, int64_t b);
int64_t DDSub(DDTest* t, int64_t a, int64_t b);
int64_t DDMul(DDTest* t, int64_t a, int64_t b);

// The coefficient entry of variable j in row k of a table by its owner
// (side 1 the first table, 2 the second), or none.
SA_TABLE_ENTRY* DDEntry(DDTest* t, SA_TABLE* table, int side, int32_t j, int32_t k);

// Trace switch of the test (any of the four optimizer trace options).
bool DDTrace();
bool DDTraceT();

// The exact multi-variable stage over the working tables (the propagated
// copies when there are any): 1 no vector, 3 vectors appended to
// DDBoxResultList at *fill (grown with GrowDepVectorBuffer, *fill
// advanced), 2 inconclusive.
int DDBox1(DDTest* t, uint8_t* masks, DepVectorElem* vector, int32_t* memo_slot, int32_t* fill);
// The hierarchical stage: a new vector list (lifetime "ddloc").
DepVectorElem* DDBox2(SA_TABLE* first, SA_TABLE* second, int32_t common_nesting, int32_t begin_loop,
                      int32_t end_loop, const DepVectorElem* vectors, int positive_only);

// Assumption options (deps, uniquevals, exceeddims) and the list algebra.
void SetExceedDimsFlag(SA_TABLE* t);
void ComputeLoopOptionPtrs(SA_TABLE* t, int records_only);
int ApplyAssumeDeps(SA_TABLE* t1, SA_TABLE* t2, int32_t begin_loop, int32_t end_loop, int32_t n);
int UniqueValsTest(DDTest* t, DDBoxSubs* s, int32_t n, int32_t* out_kind);
int ElemComp(DepVectorElem x, DepVectorElem y, DepVectorElem* inside, DepVectorElem* outside);
int ConstrainDepVectorList(const DepVectorElem* list, const DepVectorElem* constraint, int32_t n,
                           DepVectorElem** out, int32_t* out_size);
void CompactDepVectorList(DepVectorElem* list, int32_t* fill, int32_t n);
void PrtDepMsg(int kind, SA_TABLE* t1, SA_TABLE* t2, LBA_TABLE* loop);

// Storage association and linearisation.
int DDBox1Enabled();
SA_TABLE* DDLin(uint32_t dict, SA_TABLE* table, int32_t offset, int32_t loops);
SA_TABLE* NewLinearTable(int32_t loops, SA_TABLE* source);
int DDEquiv(uint32_t v1, SA_TABLE* t1, uint32_t v2, SA_TABLE* t2, int32_t* word, SA_TABLE** out1,
            SA_TABLE** out2);
void PrintSATable(SA_TABLE* t, int32_t dims, int32_t loops);
