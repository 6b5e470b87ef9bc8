// Records of scalar replacement and unrolling that the deciding passes hang
// on a nest's outermost loop and that transcription carries out in HIL:
// the scalar-replacement table, the divide-replacement table and the table
// of scalar reduction accumulators.  Every table is a SHELF (increment 1,
// lifetime "asti_t") whose element 0 holds no entry.
#pragma once
#include <cstdint>

struct SHELF;
struct BIT_VECTOR;

// One reference of a table entry: the HIL text item (the subscript), the
// reference's root text or statement and its SSA reference.
struct ScrRef {
  uint32_t Text;
  uint32_t Root;
  int32_t Ssa;
};

// Flag bits of a scalar-replacement entry.
constexpr uint8_t SCR_LOAD = 0x01;        // read: loaded into the scalar before the loops
constexpr uint8_t SCR_STORE = 0x02;       // written: stored back after them
constexpr uint8_t SCR_R4TOR8 = 0x04;      // the scalar may be kept in double precision
constexpr uint8_t SCR_INELIGIBLE = 0x08;  // only while the table is built

// Reduction kinds.
constexpr int32_t SCR_NO_REDUCTION = 0, SCR_SUM_REDUCTION = 1, SCR_PRODUCT_REDUCTION = 2;

struct ScalarRepEntry {
  // Innermost loops of the transformed nest across which the element stays
  // in a scalar; the store-forwarding entries hold 0, or -1 when an
  // unrolled loop carries a dependence of the variable.
  int32_t NumInnermostLoops;
  SHELF* Refs;  // ScrRef elements, in the order found
  uint8_t Flags;
  uint32_t Scalar;       // the scalar transcription creates; 0 here
  uint32_t Xcrb[4];      // working words of transcription; 0 here
  int32_t ReductionKind;
  SHELF* AssocAccums;    // int32_t entry numbers; transcription fills it
  BIT_VECTOR* ReductionLevels;  // lifetime 3 copy, reduction entries only
  uint16_t ReductionLoopSet;    // set by the unroll pass
  uint32_t XcrbWord;            // working word of transcription; 0 here
};

struct DivideRepEntry {
  int32_t NumInnermostLoops;  // innermost loops in which the divisor is invariant
  SHELF* Divides;             // the division text items, filled by transcription
  uint32_t DivOpTxt;          // the OP_DIV text item
  uint16_t ScratchLoopSet;    // loops of the transformed nest in which the divisor varies
  uint32_t Xcrb[4];           // working words of transcription (the reciprocal's scalar among them)
};

struct ReductionAccumEntry {
  int32_t NumInnermostLoops;  // innermost loops that are reduction loops of the accumulator
  SHELF* ScalarRefs;          // ScrRef elements
  int32_t ReductionOp;        // 1 sum, 2 product
  int32_t NewIndex;           // running number from 1
  int32_t IsOrigAccum;        // 1 for an accumulator of the source
  SHELF* AssocAccums;         // int32_t entry numbers; transcription adds them
  uint32_t ScalarVar;         // the dictionary entry of the accumulator
};

// Bits of LstNode::Flags2 on a nest's outermost loop.
constexpr uint16_t LF2_TRANSFORMED = 0x0800;  // a transformation is present
constexpr uint16_t LF2_UNROLLED = 0x2000;     // some loop of the nest is unrolled
constexpr uint16_t LF2_SCALAR_REP = 0x4000;   // scalar-replacement tables are present

constexpr int32_t kMaxUnrollLoops = 32;
