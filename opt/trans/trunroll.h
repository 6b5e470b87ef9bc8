// Loop unrolling at the end of transcription: the working state of one
// nest, the replication of the innermost body, and the scalar, reciprocal
// and accumulator temporaries that carry out the replacement tables.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hil/hiltext.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trscr.h"

// A nest as transcription leaves it: its loop statements, outermost first,
// and the number of index-recovery statements at the head of the
// innermost body.  With no loops given the nest is read from the tree.
struct TrUnrollNest {
  std::vector<uint32_t> loops;
  int32_t lead = 0;
};

// Unrolls the nest whose outermost loop is `root` by the factors on its
// record and applies its replacement tables.
void UnrollingPhase(TREE* tree, LstNode* root, const TrUnrollNest* nest);

// The innermost body: its top-level statements in order (the innermost
// loop's statements without the closing exit).
struct LoopBody {
  std::vector<uint32_t> st;
};

constexpr int32_t kUnrLevels = 32;

// The working state of one call of the unrolling phase.
struct UnrollWork {
  TREE* tree = nullptr;
  LstNode* R = nullptr;
  TrNestInfo* info = nullptr;
  int32_t n = 0;                   // loops of the nest
  int32_t lead = 0;                // index-recovery statements of the body
  std::vector<uint32_t> M, S;      // loop statements and their closing exits
  // Per level (and, beyond n, per body copy of an entry that lives in one
  // copy): the statement in the place of the level, for placement in front
  // of it, and the one after which stores go.
  uint32_t LevelStmt[2 * kUnrLevels + 2] = {};
  uint32_t LevelLast[2 * kUnrLevels + 2] = {};
  uint32_t StoreAfter[2 * kUnrLevels + 2] = {};
  uint32_t FirstPlaced[2 * kUnrLevels + 2] = {};
  uint32_t LastPlaced[2 * kUnrLevels + 2] = {};
  bool CompletelyUnrolled[kUnrLevels] = {};
  bool HasRemainder[kUnrLevels] = {};  // unrolled with a remainder nest
  int32_t slots = 0;               // level slots beyond n in use
  uint32_t body_first = 0, body_last = 0;  // the unrolled body as linked
  LoopBody body;
  // The reference hash: a text item of a table entry, its entry and kind
  // (1 scalar replacement, 2 divide, 4 reduction accumulator).
  struct Key {
    int32_t entry;
    uint8_t kind;
  };
  std::unordered_map<uint32_t, Key> refs;
  std::unordered_map<uint32_t, uint32_t> roots;  // root of copy 0 -> newest copy
  std::unordered_map<uint32_t, uint32_t> stmts;  // statement of copy 0 -> newest copy
  bool r4r8 = false;
  // Working fields of the table entries, by entry number.
  std::vector<int32_t> srNew, drNew, raNew;
  std::vector<std::vector<uint32_t>> srDefs, drDefs;
  std::vector<uint8_t> srPartial;
  std::vector<uint32_t> drScalar;
  // The copy being made.
  int32_t copy = 0;
  uint32_t index_var = 0;  // dictionary entry of the index being unrolled
  uint32_t step = 0;       // its step text (null: 1)
  bool offset = false;
  int32_t level = 0;       // the level being unrolled
};
extern UnrollWork* g_unr;

// Table access (entries numbered from 1; a table with fewer than two
// elements counts as absent).
int32_t UnrTableCount(SHELF* t);
ScalarRepEntry* UnrSr(int32_t i);
DivideRepEntry* UnrDr(int32_t i);
ReductionAccumEntry* UnrRa(int32_t i);
ScrRef* UnrRef(SHELF* refs, int32_t i);
void UnrAppendRef(SHELF*& refs, uint32_t text, uint32_t root, int32_t ssa, int32_t lifetime);

// Replication of the body.
void MakeLoopBody(LoopBody* b, uint32_t first_stmt, uint32_t exit_stmt);
void CopyLoopBody(const LoopBody& from, LoopBody* to);
void UnrollLoopBody(LoopBody* b, uint32_t index_text, uint32_t step_text, int32_t factor, bool interleave,
                    int32_t level);
HilTextId CopyTextWithOffset(HilTextId t, HilCopyCallback cb);
HilTextId CopyTextPlain(HilTextId t, HilCopyCallback cb);
void RemapStmtLinks(const std::unordered_map<uint32_t, uint32_t>& map, const std::vector<uint32_t>& targets);
void InsertStmtBefore(uint32_t s, uint32_t t);
void InsertStmtAfter(uint32_t s, uint32_t t);
void PrintLoopBody(const LoopBody& b);
// Every statement of a top-level body statement: itself and, for a FLOW,
// the statements of its branches.
void UnrCollectGroup(uint32_t s, std::vector<uint32_t>* out);
// Links the statements in order; the first loses its StPrev, the last its
// StNext.
void UnrChain(const std::vector<uint32_t>& st);

// The replacement tables in HIL.
void ApplyScalarReplacement();
void ApplyDivideReplacement();
// Wraps what the two above placed around a loop that may not run in an IF
// on its bounds (the loop then leaves its index at the initial value).
void PlaceZeroTripGuards();
void ApplyReductionAccumulators();
uint32_t ReductionAccumExpr(int32_t entry, uint32_t type);
void AddPrivateReplacementVar(uint32_t var, int32_t level);
