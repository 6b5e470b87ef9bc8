// Linear forms over the counters of enclosing loops, the subscript tables
// of array references, the loop-bounds records, and the per-unit registry
// that numbers the subscript tables.  Everything here lives in lifetime 8
// ("ivalbasa"): it goes when the registry is set up afresh for the next
// analysis run or when the optimizer releases the unit.
#pragma once
#include <cstdint>

#include "support/lnklist.h"
#include "support/tree.h"

// One term of a linear form: Coef + Sym (Sym a text item, 0 for none).
struct SA_TABLE_ENTRY {
  int32_t Coef;
  uint32_t Sym;
  int32_t Level;  // invariance level of Sym
  uint16_t Flags;  // bit 0 Unknown
};
constexpr uint16_t SAE_UNKNOWN = 0x0001;

// The bounds of one loop's counter over its n enclosing loops.
struct LBA_TABLE {
  int32_t Loops;
  SA_TABLE_ENTRY* Lower;  // n + 1 terms
  SA_TABLE_ENTRY* Upper;  // n + 1 terms
  int32_t MinV;
  uint32_t MinE;
  int32_t MinLevel;
  uint32_t MinFlags;
  int32_t MaxV;
  uint32_t MaxE;
  int32_t MaxLevel;
  uint32_t MaxFlags;
  uint32_t LoopStmt;
  void* OptPtrs;
  uint16_t Flags;
};
constexpr uint16_t LBA_MIN_VARIES = 0x0002, LBA_MAX_VARIES = 0x0004;

// The subscripts of one array reference: Dims rows of Loops + 1 terms.
struct SA_TABLE {
  uint32_t RefText;
  uint32_t RefStmt;
  int32_t Dims;
  int32_t Loops;
  SA_TABLE_ENTRY** Rows;
  void** LoopBounds;  // Loops words; a producer may grow the array for words of its own
  uint16_t TableFlags;
};
constexpr uint16_t SAT_SECTION = 0x0008, SAT_SPREAD = 0x0010, SAT_NOT_ANALYZABLE = 0x0020;

// The registry: slot 0 stays empty, Count is the next free index, the array
// has Capacity + 1 slots.
struct SA_REGISTRY {
  SA_TABLE** Tables;
  int32_t Count;
  int32_t Capacity;
};
extern SA_REGISTRY SubscriptTableRegistry;

// Frees lifetime 8 and gives the registry a fresh array (count 1,
// capacity 500): every table, form and bounds record made so far goes.
void SubscriptRegistryReset();
// Frees lifetime 8 and leaves the registry empty until the next table.
void SubscriptRegistryRelease();
// The registered table of an index, or none (0, out of range, or before
// the registry was set up).
SA_TABLE* SubscriptTableAt(int32_t index);

// A zero table of d rows over n loops, registered: its index is the
// registry count - 1 afterwards.
SA_TABLE* NewSubscriptTable(int32_t d, int32_t n);
// A zero bounds record over n enclosing loops.
LBA_TABLE* IVANewBounds(int32_t n);

// A registered copy of a table (rows, the n loop words and the flags; the
// bounds records are shared, words a producer appended are not copied);
// none for none.
SA_TABLE* CopySubscriptTable(const SA_TABLE* table);

// The value of one scalar as a linear form over Loops loops: Loops + 1
// terms, the last the constant.
struct IVA_FORM {
  int32_t Loops;
  SA_TABLE_ENTRY* Terms;
};
// A zero form over n loops.
IVA_FORM* IVANewForm(int32_t n);
// The form over n loops: none when form is none or n < its loops; the form
// itself for the same count; else a copy with zero terms put in before the
// constant term.
IVA_FORM* IVAWidenForm(IVA_FORM* form, int32_t n);
// 1 when the two forms stand for the same value (levels are not compared;
// the longer form's extra terms must be zero).
int IVAFormsEqual(const IVA_FORM* a, const IVA_FORM* b);
// The constant of a form that is a plain integer (known 1), else 0 with
// known 0.
int32_t IVAFormConstant(int32_t n, const SA_TABLE_ENTRY* terms, int* known);
// 1 when every bound term of every level is invariant in the whole nest.
int IVABoundsAreSymbolFree(const LBA_TABLE* bounds);
// 1 when the bound terms of levels start .. end are invariant from level
// start on and none is unknown.
int IVABoundsInRange(const LBA_TABLE* bounds, int32_t start, int32_t end);
// 1 when every row's terms are invariant in the whole nest and no
// coefficient is unknown.
int SubscriptTableIsSymbolFree(const SA_TABLE* table);

// A node of the loop tree: the tree links, then the loop's words.
struct INODE {
  TREE_NODE Links;
  uint8_t Flags;  // bit 0 a loop node; 0x10 the counter is the DO index
  int32_t Id;
  int32_t Hdr;
  int32_t PreHdr;
  uint32_t DoTag;
  int32_t NstLvl;
  uint32_t CounterRef;  // OP_L_VAL of the loop's counter
  uint32_t CounterValue;
  LBA_TABLE* LoopBoundsOf;
  LINKED_LIST* LoopList;
  INODE* LChild;
  INODE* RSibling;
  int32_t StmtCount;
  void* LoopRecord;
};
constexpr uint8_t INODE_LOOP = 0x01;

// One loop of a list of enclosing loops.
struct IVA_LOOP_NODE {
  LINKED_LIST_NODE Links;
  INODE* Loop;
  int32_t Level;    // 0 the outermost
  uint32_t Counter;  // dictionary index of the counter variable
};

// The loops that strictly enclose node (the root excluded), outermost
// first with levels 0, 1, ...: a list in lifetime 8.
LINKED_LIST* IVAEnclosingLoops(TREE* tree, TREE_NODE* node);
