// The SSA form of one procedure: the reference records and their word
// layouts, the context that describes a built form, the queries and walks
// that read the current form, the builders of references for statements
// and text items, the construction, and the dumps.
#pragma once
#include <cstdint>

struct DIRECTED_GRAPH;
struct TREE;
struct TREE_NODE;

// ---------------------------------------------------------------------------
// Flags of a reference (SSA_flag_bit).
constexpr uint32_t SSA_DEF = 0x1;
constexpr uint32_t SSA_PRES = 0x2;
constexpr uint32_t SSA_HAS_ALIAS = 0x4;
constexpr uint32_t SSA_MUST_ALIAS = 0x8;
constexpr uint32_t SSA_ALIAS = 0x10;
constexpr uint32_t SSA_INDIRECT = 0x20;  // an alias reference made for a level of pointer indirection
constexpr uint32_t SSA_RENAMABLE = 0x40;
constexpr uint32_t SSA_RENAME_DECIDED = 0x80;
constexpr uint32_t SSA_PHI_REF = 0x100;
constexpr uint32_t SSA_PHI_PARAM = 0x200;
constexpr uint32_t SSA_IMMEDIATE = 0x400;
constexpr uint32_t SSA_CONSTANT = 0x800;
constexpr uint32_t SSA_LOOP_ENTRY = 0x2000;
constexpr uint32_t SSA_LOOP_EXIT = 0x4000;
constexpr uint32_t SSA_IPA = 0x10000;
constexpr uint32_t SSA_COMMON_BLOCK = 0x20000;
constexpr uint32_t SSA_COMMON_PARA = 0x40000;
constexpr uint32_t SSA_STRUCTURE = 0x80000;
constexpr uint32_t SSA_SMUSH_ALIAS = 0x100000;
constexpr uint32_t SSA_SMUSH_IPA = 0x200000;
constexpr uint32_t SSA_DEAD = 0x400000;
constexpr uint32_t SSA_STACK_STATUS = 0x800000;
constexpr uint32_t SSA_KIND_MASK = 0xF10;

// One flag of the dump's table: mask and name ("" for the unnamed bits).
struct SsaFlagName {
  uint32_t mask;
  const char* name;
};
extern const SsaFlagName SsaFlagNames[24];

enum SsaKind { SSA_REGULAR, SSA_ALIAS_REC, SSA_PHIREF, SSA_PHIPARAM, SSA_CONST };
inline SsaKind SsaKindOf(uint32_t flags) {
  switch (flags & SSA_KIND_MASK) {
    case 0: return SSA_REGULAR;
    case 0x10: return SSA_ALIAS_REC;
    case 0x100: return SSA_PHIREF;
    case 0x200: return SSA_PHIPARAM;
    default: return SSA_CONST;
  }
}

// Word positions of each kind.
namespace ssaw {
// REGULAR, 18 words.
enum { ID = 0, FLAGS = 1, VAR = 2, VARNEXT = 3, BLOCK = 4, BLOCKNEXT = 5, REACHED = 6, RHS = 7, ARITY = 8,
       SMUSH = 9, TEXT = 10, REACHING = 11, REACHINGDEF = 12, SIB = 13, TEXTNEXT = 14, LHS = 15, ALIASPARAM = 16,
       COMMONNEXT = 16, RANGE = 17 };
// ALIAS, 12 words.
enum { A_VAR = 2, A_VARNEXT = 3, A_REACHING = 4, A_REACHINGDEF = 5, A_REACHED = 6, A_SIB = 7, A_ORGREF = 8,
       A_GROUP = 9, A_RANGE = 10, A_SMUSH = 11 };
// PHIREF, 10 words: the first ten of REGULAR.
// PHIPARAM, 8 words.
enum { P_REACHING = 2, P_REACHINGDEF = 3, P_SIB = 4, P_EDGE = 5, P_LHS = 6, P_SMUSH = 7 };
// CONST, 8 words.
enum { C_VALUE = 2, C_CONSTNEXT = 3, C_BLOCK = 4, C_TEXT = 5, C_LHS = 6, C_RHS = 7 };
}  // namespace ssaw
constexpr int SSA_RECORD_WORDS = 18;

// Entries of a smush record.
constexpr uint32_t SMUSH_PRE_USE = 1, SMUSH_PRE_DEF = 2, SMUSH_PRE_DEF_PRE = 4, SMUSH_POST_USE = 8, SMUSH_POST_DEF = 16;

// A byte range of a variable that a reference touches.
struct mod_use_range {
  uint32_t lower, upper;
  uint32_t carried[2];
  uint32_t next;  // the next range's number, 0 for none
};
// Range number r (1-based) of the current form, or null.
mod_use_range* SsaRange(uint32_t r);

// An invisible variable: another procedure's variable.
struct invIdxT {
  int32_t proc;
  uint32_t dict;
  uint32_t id;
  invIdxT* nextByDict;
  invIdxT* nextById;
};

// The twelve words of one built form.
struct SsaContext {
  uint32_t** NodeArray;
  uint32_t IdCount;
  uint32_t* TextRefs;
  uint32_t* VarHeads;
  uint32_t* BlockHeads;
  uint32_t ConstList;
  uint32_t* IoDefs;
  uint32_t TextCount;   // text items + 1
  uint32_t VarCount;    // variables + 1
  uint32_t NodeCount;   // CFG nodes + 1
  uint32_t StmtCount;   // statements + 1
  uint32_t* VisitMarks;
};

// The current form.
extern uint32_t** SsaNodeArray;
extern uint32_t SsaIdCount;
extern uint32_t* SsaTextRefs;
extern uint32_t* SsaVarHeads;
extern uint32_t* SsaBlockHeads;
extern uint32_t SsaConstList;
extern uint32_t* SsaIoDefs;
extern uint32_t SsaTextCount, SsaVarCount, SsaNodeCount, SsaStmtCount;
extern uint32_t* SsaVisitMarks;
extern uint32_t SsaVisitGeneration;
extern int SsaReverseFlag;
using SsaCallback = int (*)(uint32_t id);
extern SsaCallback SsaDefaultPrune;
// The dictionary entries D of the build (invisible ids lie above).
extern uint32_t SsaDictCount;

void SsaInstallContext(const SsaContext& c, DIRECTED_GRAPH* cfg);
void SsaSwitchContext(const SsaContext& c);

// The record of an id (the zero record for 0 and for ids out of range).
uint32_t* SsaRec(uint32_t id);
inline uint32_t SsaFlags(uint32_t id) { return SsaRec(id)[ssaw::FLAGS]; }
// The smush record's words (mask, then packed entries), or null.
const uint32_t* SsaSmushRecord(uint32_t smush);

// ---------------------------------------------------------------------------
// Queries.
uint32_t SsaGetVar(uint32_t id);
uint32_t SsaGetBlock(uint32_t id);
uint32_t SsaGetText(uint32_t id);
uint32_t SsaGetReaching(uint32_t id);
uint32_t SsaGetReachingDef(uint32_t id);
uint32_t SsaFirstReached(uint32_t id);
uint32_t SsaNextSib(uint32_t id);
uint32_t SsaGetLhs(uint32_t id);
uint32_t SsaGetRhs(uint32_t id);
uint32_t SsaGetArity(uint32_t id);
uint32_t SsaPhiParamEdge(uint32_t id);
uint32_t SsaGetSmush(uint32_t id);
uint32_t SsaNextRefOfText(uint32_t id);
uint32_t SsaNextRefOfVar(uint32_t id);
uint32_t SsaGetAliasParam(uint32_t id);
uint32_t SsaNextLiveConst(uint32_t id);
uint32_t SsaFirstDefInBlock(uint32_t node);
uint32_t SsaNextDefInBlock(uint32_t id);
uint32_t SsaFirstUseInBlock(uint32_t node);
uint32_t SsaNextUseInBlock(uint32_t id);
uint32_t SsaFirstDefOfText(uint32_t text);
uint32_t SsaNextDefOfText(uint32_t id);
uint32_t SsaFirstUseOfText(uint32_t text);
uint32_t SsaNextUseOfText(uint32_t id);
uint32_t SsaFirstCommonRefOfText(uint32_t text);
uint32_t SsaFirstAliasedRefOfText(uint32_t text);
uint32_t SsaIoDefOfStmt(uint32_t stmt);
uint32_t SsaRhsWord(uint32_t id);
uint32_t SsaAssignLhs(uint32_t text);
int SsaMarkRenamable(uint32_t id);
uint32_t SsaSmushEntry(uint32_t smush, int k);
int SsaIsDeadRef(uint32_t id);
int SsaNodeIsDead(uint32_t node);
int SsaEdgeIsDead(uint32_t edge);

// Walks: phi mode 0 no phis, 1 all records, 2 phis only.
int SsaWalkReachingDefs(uint32_t id, SsaCallback visit, SsaCallback prune, int phi_mode);
int SsaWalkReachingUses(uint32_t id, SsaCallback visit, SsaCallback prune, int phi_mode);
int SsaWalkReachingRefs(uint32_t id, SsaCallback visit, SsaCallback prune, int phi_mode);
int SsaWalkReachedDefs(uint32_t id, SsaCallback visit, SsaCallback prune, int phi_mode);
int SsaWalkReachedUses(uint32_t id, SsaCallback visit, SsaCallback prune, int phi_mode);
int SsaWalkReachedRefs(uint32_t id, SsaCallback visit, SsaCallback prune, int phi_mode);
// The smush records the last walk noted (0 for none): use and definition.
extern uint32_t SsaWalkSmushUse, SsaWalkSmushDef;
void SsaNewVisitMark(uint32_t start);

// ---------------------------------------------------------------------------
// Construction (the build-time services the builders use).

// Direction 1 first to last; reference mode 0/2 all references, 1
// definitions only with the reverse flag, other definitions only.
SsaContext BuildSSA(DIRECTED_GRAPH* cfg, TREE* dom_tree, TREE_NODE* dom_root, int direction, int ref_mode, int kind);
// Frees the current form (the optimizer's release of the unit).
void SsaRelease();

// A new zero record of a kind's flags; its id is returned.
uint32_t SsaNewRecord(uint32_t flags);
uint32_t SsaNextId();
void LinkReference(uint32_t id);
// The current CFG node of the build.
extern uint32_t SsaCurNode;
// The two procedure ids of the current call-graph node (-1 without).
extern int32_t SsaProcId1, SsaProcId2;
// The pseudo-variables of the last build and the ALL_IO items.
extern uint32_t SsaAllIo, SsaStack, SsaAllIoRVal, SsaAllIoLVal;
// A new range (lo, hi) in the current form; its number.
uint32_t SsaNewRange(uint32_t lo, uint32_t hi, const uint32_t* carried, uint32_t next);
// Sets a record's smush record to the given entries (0 for absent); no
// record is made when all are 0.  `keep` keeps the entries it has.
void SsaSetSmush(uint32_t id, const uint32_t entries[5], bool keep);
// The COMMON chain head of a text item during a build.
uint32_t& SsaCommonHead(uint32_t text);
// Is the build in all-references mode?
extern int SsaAllRefsMode;

// ---------------------------------------------------------------------------
// Alias, component, COMMON and interprocedural references.
uint32_t AliasRefs(uint32_t text, uint32_t var, uint32_t entry, uint32_t flags, int level);
void DerefRefs(uint32_t ptr_text, uint32_t flags, int copy, int last_def, uint32_t e);
void BuildComponentRefs(uint32_t text, uint32_t var, uint32_t flags, uint32_t e);
void BuildCommonRefs(uint32_t call, int mode);
struct SsaModUseEntry {
  uint32_t kind;
  int32_t proc;
  uint32_t dict;
  uint32_t ranges;  // first range number
  SsaModUseEntry* next;
};
void BuildModUseRefs(uint32_t call, SsaModUseEntry* list, int mode);
void BuildHostRefs(uint32_t call);
// The uses and may-definitions at a call of the TARGET variables whose
// address may have escaped.
void BuildEscapedTargetRefs(uint32_t call);
uint32_t SsaInvisibleVarId(int32_t proc, uint32_t dict);
uint32_t NewInvisibleVar(int32_t proc, uint32_t dict);
invIdxT* SsaFindInvisibleVar(uint32_t id);
// The COMMON table pair (dictionary index, members) of a block, or null.
const uint32_t* CommonEntry(uint32_t dict);
// The COMMON table and its count.
void SsaBuildCommTable();
uint32_t SsaCommCount();
// Drops the invisible-variable tables (at each build).
void SsaResetInvisible();

// The call-site summary of the interprocedural analysis: without it both
// flag tables are absent and both lists are all variables.
struct SsaCallSiteInfo {
  const uint8_t* use_flags;  // null: absent
  const uint8_t* mod_flags;
  SsaModUseEntry* use_list;  // kSsaAllVars: all variables
  SsaModUseEntry* mod_list;
};
extern SsaModUseEntry* const kSsaAllVars;
extern SsaCallSiteInfo SsaCallSite;
// Loads the summary of a call of a user procedure: the defaults ("all
// variables"), then what the interprocedural step's hook gives, when one
// is installed (the link step's summaries).
void SetCallSiteIpaInfo(uint32_t call);
extern void (*SsaCallSiteHook)(uint32_t call);

// ---------------------------------------------------------------------------
// References of statements and text items.
void BuildStmtRefs(uint32_t stmt);
void BuildTxt(uint32_t t, int context, uint32_t e, uint32_t flags, int copy);
uint32_t BuildUseTxt(uint32_t t, int context, uint32_t opcode, uint32_t e, uint32_t flags, int copy);
uint32_t BuildDefTxt(uint32_t r, uint32_t item, uint32_t text, uint32_t flags, int copy);
void BuildVarRef(uint32_t text, uint32_t var, uint32_t r, uint32_t flags);
// How BuildTxt treats each opcode: the table row of an opcode.
enum SsaTxtRule : uint8_t {
  TXR_ERROR, TXR_NONE, TXR_USE, TXR_OPND1, TXR_SUBSTRING, TXR_ASSIGN, TXR_PTR_ASSIGN, TXR_ALLOCATE,
  TXR_DEALLOCATE, TXR_NULLIFY, TXR_CALL, TXR_BINARY, TXR_COND2, TXR_CEXPR, TXR_COMMA, TXR_SECTION,
  TXR_IMPLIED_DO, TXR_CONSTRUCTOR, TXR_PALI, TXR_STACK_STATUS, TXR_STACK_STORAGE
};
SsaTxtRule SsaTxtRuleOf(uint32_t opcode);
// The context in which an I/O statement's data object is built.
int SsaIoItemContext(uint32_t item);

// ---------------------------------------------------------------------------
// Dumps.
void DumpSsaHeader();
void DumpSsaAll();
int DumpSsaRecord(uint32_t id);
void DumpSsaRegularFields(uint32_t id);
void DumpSsaReachingDefs(uint32_t id);
void DumpSsaReachingUses(uint32_t id);
void DumpSsaReachedDefs(uint32_t id);
void DumpSsaReachedUses(uint32_t id);
void DumpSsaReachingRefs(uint32_t id);
void DumpSsaReachedRefs(uint32_t id);
void DumpSsaWalkSample();
void DumpRefPointers(uint32_t node);
void DumpRefPointerSample();
int IsUnitNamed(const char* text);

// ---------------------------------------------------------------------------
// The invariant check of a built form: reaching definitions dominate their
// uses or are phis, phis sit on the iterated frontier of their variable's
// definitions, a phi has one parameter per in-edge.  The number of faults;
// each is reported on the error stream.
int SsaCheckInvariants(DIRECTED_GRAPH* cfg);
// The Analyzer's forward build with the test-only hooks (debug keywords
// "ssadump" and "ssacheck").
void AnBuildSsa();
// Registers the SSA services that the HIL's bounds read.
void SsaRegisterHilServices();
