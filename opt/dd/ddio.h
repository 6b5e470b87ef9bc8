// Reference lists of loops (the IO lists) and the dependence vectors of
// whole loop nests built from them: for every loop of the Transformer's
// loop structure tree the array and scalar definitions and uses of its own
// statements and of its nest, each variable's references under one header.
#pragma once
#include <cstdint>

#include "opt/analyze/ivatab.h"
#include "opt/dd/ddvec.h"
#include "support/lnklist.h"
#include "support/tree.h"

// A node of the loop structure tree as the dependence analysis reads it.
struct LST_NODE {
  TREE_NODE Links;
  uint8_t Kind;     // bit 0: a loop (I-node)
  uint8_t SFlags;   // an S-node's flags: bit 0 IsLoop, bit 1 IsNotLast
  uint32_t Stmt;    // an S-node's statement
  uint32_t LoopStmt;
  int32_t Hdr;      // the loop's header CFG node
  int32_t Lvl;      // nesting level, 0 for an outermost loop
  LINKED_LIST* Own[4];   // array definitions, array uses, scalar definitions, scalar uses
  LINKED_LIST* Nest[4];  // the same over the whole nest
  DepVectorElem* NestVectors;  // kept by the Transformer
};
constexpr uint8_t LST_LOOP = 0x01;
constexpr uint8_t LST_IS_LOOP = 0x01, LST_IS_NOT_LAST = 0x02;
enum { IO_ARRAY_DEFS = 0, IO_ARRAY_USES = 1, IO_SCALAR_DEFS = 2, IO_SCALAR_USES = 3 };

struct IOHeader {
  LINKED_LIST_NODE Links;
  LINKED_LIST* Refs;
  uint32_t Var;
  uint32_t Word;
  uint16_t Half;
};

struct IOListRef {
  LINKED_LIST_NODE Links;
  int32_t Ref;
  int32_t Root;
  uint8_t Flags;
  int32_t OutermostLiveOnExitLevel;
  int32_t AssociatedRef;
  void* ReductionLevels;
  int32_t Spare[3];
};
constexpr uint8_t IOR_FLOW_KNOWN = 0x01, IOR_FLOW = 0x02, IOR_SUM = 0x04, IOR_PRODUCT = 0x08,
                  IOR_ARGUMENT = 0x10, IOR_DUMMY_IO = 0x20;

// Kinds of an SSA reference as far as the lists need them.
constexpr uint32_t DDR_DEF = 0x01, DDR_ALIAS = 0x02, DDR_HAS_ALIAS = 0x04, DDR_CONSTANT = 0x08;

// What the lists and the nest vectors ask of the SSA form and of the loop
// analysis; the Analyzer fills the table when it builds the SSA form.
// Without it a loop has no references.
struct DDSsaServices {
  uint32_t (*GetText)(int32_t ref);        // the reference's text item
  uint32_t (*AssignLhs)(uint32_t text);    // a definition's assigned reference
  uint32_t (*GetVar)(int32_t ref);         // the reference's variable
  uint32_t (*RefKind)(int32_t ref);        // DDR_ bits
  int32_t (*FirstRefOfText)(uint32_t text);  // the text's reference chain
  int32_t (*NextRefOfText)(int32_t ref);
  // Whether a definition carries a flow dependence into a later trip of
  // the loop whose header is `hdr`.
  int (*ScalarCarriesFlow)(int32_t ref, int32_t hdr);
};
extern DDSsaServices DDSsa;

// The text of a listed reference: a definition's assigned reference, a
// use's own text (0 without the SSA services).
uint32_t IORefText(int32_t ref);
// The registered subscript table of a subscript item, or none.
SA_TABLE* GetArrayCoeffs(uint32_t text);
// 1 when every coefficient and constant term is a known integer.
int ArrayCoeffsAreKnown(const SA_TABLE* table);
LST_NODE* LSTFirstINodeChild(TREE* tree, LST_NODE* node);

void UpdateIOList(TREE* tree, LST_NODE* node);
void BuildIOList(uint32_t loop_stmt, LST_NODE* node, LINKED_LIST** out, TREE* tree);
void BuildNestIOLists(TREE* tree, LST_NODE* node);
void MergeIOList(LINKED_LIST* source, LINKED_LIST* target);
IOListRef* FindIORef(LINKED_LIST* list, int32_t ref);
void DumpIOList(LINKED_LIST* list);
void DumpIOListRoots(LINKED_LIST* list);

DepVectorElem* ComputeNestDepVectors(TREE* tree, int32_t n, LST_NODE* outer);
DepVectorElem* ComputeVarDepVectors(TREE* tree, int32_t n, LST_NODE* outer, uint32_t var);
DepVectorElem* ComputeFusionDepVectors(TREE* tree, int32_t len, LST_NODE** nest1, LST_NODE** nest2);
int FindFusionPreventingDep(TREE* tree, int32_t len, LST_NODE** nest1, LST_NODE** nest2);
// The header of an EQUIVALENCE group whose listed references are all to
// arrays: listed with the scalars, it is paired as arrays (the storage-
// association test answering for two members) by the nest computations.
bool IOStorageHeader(const IOHeader* h);
// An array of an EQUIVALENCE group whose every reference the group lists
// (one that no pointer or argument association reaches besides).
bool IOStorageMember(uint32_t var);
// Four reference lists (array and scalar definitions and uses) that hold
// a reference to an array of an EQUIVALENCE group not listed under the
// group (the Analyzer gave it no aliases): the pairs over the group miss it.
bool IOStorageUnlisted(LINKED_LIST* const* lists);
