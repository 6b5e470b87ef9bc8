// The internal transformation table of a perfect nest (symbolic bounds,
// steps, index extremes and generated statements of each loop), its
// linearity tables and the legality test of a step, the rewriting of the
// table by each kind of step, and the transcription table that code
// transcription reads.
#pragma once
#include <cstdint>

#include "opt/trans/trexpr.h"
#include "opt/trans/trstep.h"

enum boundsType : int16_t { INVAR_B = 0, LINEAR_B = 1, UNKNOWN_B = 2 };
enum stepType : int16_t { ONE_S = 0, CONST_S = 1, INVAR_S = 2, UNKNOWN_S = 3 };

struct assignStats_ {
  uint32_t stmt;
  assignStats_* next;
};

constexpr int32_t TR_MAX_NEST = 32;

struct InternalTransTable_ {
  int32_t startn;
  int32_t n;
  uint32_t* NEWINDEX;  // n load references
  elem_Ptr* BL;        // n x (n+1)
  elem_Ptr* BU;
  elem_Ptr* BS;        // n
  elem_Ptr* MIN;
  elem_Ptr* MAX;
  assignStats_* inner;  // statements at the head of the innermost body
  assignStats_* outer;  // statements before the outermost loop
  uint8_t ParallelFlag[TR_MAX_NEST];
  boundsType* LB;  // (n-1) x (n-1), none for one loop
  boundsType* UB;
  stepType* S;     // n
  uint8_t IsBlockLoop[TR_MAX_NEST];
};

inline elem_Ptr& BLe(InternalTransTable_* t, int32_t i, int32_t c) { return t->BL[i * (t->n + 1) + c]; }
inline elem_Ptr& BUe(InternalTransTable_* t, int32_t i, int32_t c) { return t->BU[i * (t->n + 1) + c]; }

struct transcriptionTable_ {
  int32_t oldNumLoops;
  int32_t newNumLoops;
  uint32_t NEWINDEX[TR_MAX_NEST];
  uint32_t low[TR_MAX_NEST];
  uint32_t high[TR_MAX_NEST];
  uint32_t step[TR_MAX_NEST];
  assignStats_* init[TR_MAX_NEST + 1];
  uint8_t parallel[TR_MAX_NEST];
};

// The nest's loops: LOOP statements, outermost first.
InternalTransTable_* init_InternalTransTable(int32_t n, const uint32_t* loops);
InternalTransTable_* NewInternalTable(int32_t startn, int32_t n);
void init_LinearityTables(int32_t n, InternalTransTable_* t);
bool errorFound(const InternalTransTable_* t);
InternalTransTable_* ApplyTransformationSequence(const Transformation* t, int all, InternalTransTable_* table);
InternalTransTable_* SwitchOnTransformationTag(const Transformation* step, InternalTransTable_* table);
bool IsLegalTrans(int32_t n, const Transformation* step, const boundsType* LB, const boundsType* UB,
                  const stepType* S);
void transformLinearityTables(int32_t n, const Transformation* step, const boundsType* LB, const boundsType* UB,
                              const stepType* S, int32_t* nn, boundsType** LB2, boundsType** UB2, stepType** S2);
bool CheckTransformationLegality(int32_t n, const Transformation* step, boundsType* LB, boundsType* UB, stepType* S,
                                 boundsType** LB2, boundsType** UB2, stepType** S2);
transcriptionTable_* build_transcriptionTable(InternalTransTable_* t);
uint32_t GenBoundExpr(int32_t n, int32_t k, const uint32_t* NEWINDEX, elem_Ptr* row, int upper);

InternalTransTable_* unimod_InternalTransTable(const Transformation* step, InternalTransTable_* t);
InternalTransTable_* PermuteInternalTransTable(const Transformation* step, InternalTransTable_* t);
// Loops with a step other than 1 are made to count from 1 by 1; a loop i
// with keep[i] set (by default the block loops) keeps its step.
void semi_normalize_InternalTransTable(InternalTransTable_* t, const uint8_t* keep = nullptr);
InternalTransTable_* block_InternalTransTable(const Transformation* step, InternalTransTable_* t);
InternalTransTable_* coalesce_InternalTransTable(const Transformation* step, InternalTransTable_* t);

void PrintInternalTransTable(InternalTransTable_* t);
void PrintLinearityTables(int32_t n, const Transformation* step, const boundsType* LB, const boundsType* UB,
                          const stepType* S);
void PrintTranscriptionTable(const transcriptionTable_* t);
void PrintElemMatrix(int32_t rows, int32_t cols, elem_Ptr* lists, const char* label);
void PrintIntMatrix(int32_t rows, int32_t cols, const int32_t* m, const char* label);
