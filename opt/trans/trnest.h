// What the Transformer's passes keep per loop of the current run beside the
// loop structure tree: the nest's transformation sequence and dependence
// vectors, its locality nest size and its tables for transcription.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/dd/ddvec.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trscr.h"

struct Transformation;
struct InternalTransTable_;
struct transcriptionTable_;
struct SHELF;

struct TrNestInfo {
  Transformation* CurTransform = nullptr;
  DepVectorElem* DepVectors = nullptr;  // the nest's list, kept by the parallel pass
  bool HaveDepVectors = false;
  int32_t LocalityNestSize = 0;
  int32_t LocalityGroupSize = 0;
  InternalTransTable_* InternalTable = nullptr;
  transcriptionTable_* Xscript = nullptr;
  int32_t ReportNo = 0;  // the loop's number in the report
  // Scalar replacement and unrolling, on a nest's outermost loop (the
  // Flags2 bits LF2_UNROLLED and LF2_SCALAR_REP are on the LstNode).
  SHELF* ScalarRepTable = nullptr;     // ScalarRepEntry elements
  SHELF* DivideRepTable = nullptr;     // DivideRepEntry elements
  SHELF* ReductionAccumTable = nullptr;  // ReductionAccumEntry elements
  int32_t UnrollNestSize = 0;
  int32_t UnrollFactor[kMaxUnrollLoops] = {};  // entries 0 .. UnrollNestSize-1, outermost first
  bool InterleavingFlag = false;
  // Induction variables of the innermost body that the nest's dependence
  // vectors leave out (over IvNestSize loops): their reads are rewritten
  // from the loops' indexes before the nest is reordered (triv.h).
  std::vector<uint32_t> IvVars;
  int32_t IvNestSize = 0;
  bool IvDone = false;
};

// The record of a loop (made on first use); all of them go with the run.
TrNestInfo& TrNest(LstNode* n);
TrNestInfo* TrNestIfAny(LstNode* n);
void TrNestReset();
