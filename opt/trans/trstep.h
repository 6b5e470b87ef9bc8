// Transformation steps of a perfect loop nest and their algebra: the step
// records and sequences, the integer matrices of unimodular steps, and the
// mappings of dependence vectors, loop sets and iteration counts through a
// step; the search for legal moves of a loop outwards.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/dd/ddvec.h"

enum TransformationTag : int16_t {
  TR_IDENTITY = 0,
  TR_REVERSE_PERMUTE = 1,
  TR_UNIMODULAR = 2,
  TR_BLOCKING = 3,
  TR_PARALLEL = 4,
  TR_COALESCE = 5,
};

constexpr int32_t TR_MAX_STEP_LOOPS = 32;  // loops of a REVERSE-PERMUTE or PARALLELIZATION step
constexpr int32_t TR_MAX_COALESCE_NESTS = 16;

struct Transformation {
  int16_t Tag;
  Transformation* Next;
  int32_t OldNumLoops;
  int32_t NewNumLoops;
  // Step data by tag: REVERSE-PERMUTE the reverse mask; BLOCKING first,
  // last and the block sizes from word 2; PARALLELIZATION the marks;
  // COALESCING the nests as pairs.
  int32_t Data[32];
  // UNIMODULAR: the matrix and its inverse (row-major n x n).
  int32_t* Matrix;
  int32_t* InvMatrix;
  uint8_t PermutationMap[128];
  int32_t NumCoalesceNests;
};

// Step data accessors.
inline int32_t& ReverseMask(Transformation* t, int32_t i) { return t->Data[i]; }
inline int32_t& FirstBlocked(Transformation* t) { return t->Data[0]; }
inline int32_t& LastBlocked(Transformation* t) { return t->Data[1]; }
inline int32_t& BlockSize(Transformation* t, int32_t i) { return t->Data[i + 2]; }
inline int32_t& ParallelLoop(Transformation* t, int32_t i) { return t->Data[i]; }
inline int32_t& CoalesceFirst(Transformation* t, int32_t k) { return t->Data[2 * k]; }
inline int32_t& CoalesceLast(Transformation* t, int32_t k) { return t->Data[2 * k + 1]; }

Transformation* NewTransformation(int16_t tag, int32_t n);
Transformation* NewIdentityTransformation(int32_t n);
Transformation* NewReversalTransformation(int32_t n, int32_t k);
Transformation* NewLoopShiftTransformation(int32_t n, int32_t k, int32_t s);
Transformation* NewSkewTransformation(int32_t n, int32_t k, int32_t j, int32_t f);
Transformation* NewParallelTransformation(int32_t n);
Transformation* NewBlockingTransformation(int32_t n, int32_t first, int32_t last, const int32_t* sizes);
int32_t* allocIdentityMatrix(int32_t n);

Transformation* CopyTransformation(const Transformation* t, int all);
void CopyUnimodularClassTransformation(int32_t n, const Transformation* s, Transformation* d);
Transformation* ComposeTransformations(const Transformation* t1, const Transformation* t2);
void ComposeUnimodularClassTransformations(const Transformation* t1, const Transformation* t2, Transformation* d);
Transformation* AppendUnimodularClassTransformation(const Transformation* s, Transformation* t);
Transformation* AppendTransformation(Transformation* t, Transformation* step);
void FreeTransformation(Transformation* t);
void RemoveIdentitySteps(Transformation** t);
bool IsIdentityTransformation(const Transformation* t);
bool IsUnimodularClass(const Transformation* t);
bool TransformationsEqual(const Transformation* a, const Transformation* b);
Transformation* InvertUnimodularClassTransformation(const Transformation* t);
int32_t* ComputeUnimodularMatrix(const Transformation* t);
Transformation* LastStep(Transformation* t);
void PrintTransformationSequence(const Transformation* t, int all);

bool IsSingleDepVectTransformation(const Transformation* t, int follow);
int32_t ComputeNewDepVector(int32_t n, const DepVectorElem* v, const Transformation* t, int follow, DepVectorElem* out);
DepVectorElem* ComputeNewDepVectorList(int32_t n, const DepVectorElem* list, const Transformation* t, int follow,
                                       int32_t* out_count);
bool DepVectorsStayLegal(int32_t n, const DepVectorElem* list, const Transformation* t, int follow);
uint32_t ComputeNewloopSet(int32_t n, uint32_t set, const Transformation* t, int follow);
void ComputeNewIterationCounts(int32_t n, const Transformation* t, int follow, double* ic, int32_t* ic_const,
                               int32_t* out_count);
void UnimodularIterationCounts(int32_t n, const int32_t* m, double* ic, int32_t* ic_const);
void MultiplyIntVectorByMatrix(int32_t n, const int32_t* m, int32_t* v);
void MultiplyRealVectorByMatrix(int32_t n, const int32_t* m, double* v);

int32_t* invertMatrix(int32_t n, const int32_t* m);
int64_t matrixDeterminant(const int32_t* m, int32_t n);
void MultiplyMatrices(int32_t n, const int32_t* p, const int32_t* q, int32_t* r);
bool IsIdentityMatrix(int32_t n, const int32_t* m);
void CopyMatrix(int32_t n, const int32_t* m, int32_t* d);
DepVectorElem ApplyUnimodularRowTransformation(int32_t n, const DepVectorElem* v, const int32_t* row);
void ApplyUnimodularMatrixToDepVector(int32_t n, const DepVectorElem* v, const int32_t* m, DepVectorElem* out);

// The vectors of one blocking step applied to the n-element vector v,
// appended to out (before any expansion of their fuzzy elements).
void BlockDepVector(int32_t n, const DepVectorElem* v, const Transformation* t, std::vector<DepVectorElem>& out);

// The class of an element for coalescing, and the combining table.
int CoalesceClass(DepVectorElem e);
DepVectorElem CoalesceCombine(DepVectorElem so_far, DepVectorElem next);

bool MoveLoopOutwards(int32_t n, const DepVectorElem* list, int32_t k, int32_t d, int skew, int build, int permute,
                      Transformation** t);
bool PermuteLoops(int32_t n, const DepVectorElem* list, const int32_t* order, int skew, Transformation** t,
                  int32_t* achieved);
int32_t FindLargestFullyPermutableLoopNest(int32_t n, const DepVectorElem* list, int32_t lo, int32_t hi, int skew,
                                           int build, Transformation** t);
