// Alias sets: identifiers of storage (AliasID), the hashed store of
// reference aliases (pieces of storage that may or must overlap, or that a
// call binds together) and deref aliases (what a reference may point to),
// with the growth limits that summarise instead of growing; the
// reference-alias closure over the call graph; and the alias dumps.
//
// Every record lives in the lifetime its maker gives (identifiers in
// "asti_i"); nothing is freed one by one.  An inconsistency that the alias
// code finds is reported ("*** Alias Analysis Error *****") and makes every
// later answer for the unit "all variables" (AliasUnitFailed); it never
// ends the compilation.
#pragma once
#include <cstdint>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"

struct AliasID {
  int32_t dict_id;  // negative: an allocation site
  int32_t proc_id;  // 0 a global; -1 the current unit without interprocedural information
  uint32_t offset;
  uint32_t extent;
};

// Identifiers with a meaning of their own: the dictionary entries of the
// ALLVAR_ tags (entry = tag + 1): every variable, every global, every
// dummy argument.
constexpr int32_t AID_ALL = ALLVAR_ALL + 1, AID_GLOBAL = ALLVAR_GLOBAL + 1, AID_FORMAL = ALLVAR_FORMAL + 1;
static_assert(AID_ALL == 1 && AID_GLOBAL == 12 && AID_FORMAL == 13);
// Kinds of reference alias; ANY_ALIAS only as a lookup argument.
constexpr int32_t MAY_ALIAS = 0, MUST_ALIAS = 1, ANY_ALIAS = 2, NO_DEREF_ALIAS = 3;
// Header types and deref values.
constexpr int32_t REF_ALIAS = 1, DEREF_ALIAS = 2;
constexpr int32_t DIRECT_DEREF = 1, NO_DEREF = 3;
// Beyond this many aliases of one range (per kind class) or deref aliases
// of one header, a set summarises.
constexpr int32_t ALIAS_PRUNE_LIMIT = 10;

struct RefNode {
  AliasID* ref1;
  AliasID* ref2;
  int32_t value;  // the call site, or -1 when it holds everywhere
  int32_t kind;
  RefNode* next1;  // the next node of ref1's chain
  RefNode* next2;  // the next node of ref2's chain
};

struct RangeNode {
  uint32_t offset, extent;
  RefNode* list;
  RefNode* last;
  int32_t count;   // aliases of kinds other than 3
  int32_t count3;  // aliases of kind 3
  int32_t freq_proc, freq_count;  // the partner procedure seen most often
  RangeNode* next;
};

struct DerefNode {
  AliasID* target;
  int32_t value;
  DerefNode* next;
  int32_t link;  // the call site, or -1
};

struct ProcHeaderNode {
  int32_t proc_id;
  int32_t alias_type;
  ProcHeaderNode* next;
  RangeNode* ranges;   // REF_ALIAS
  DerefNode* derefs;   // DEREF_ALIAS
  DerefNode* tail;
  int32_t count;
};

struct DictHeaderNode {
  int32_t dict_id;
  ProcHeaderNode* list;
  DictHeaderNode* next;
};

constexpr int ALIAS_BUCKETS = 100;
struct AliasSet {
  DictHeaderNode* bucket[ALIAS_BUCKETS];
  int32_t lifetime;
};

struct DictListNode {
  int32_t dict_id;
  DictListNode* next;
};

// What the alias code asks of the interprocedural tables; null (the
// default) when the run has none.
struct AliasIpaHooks {
  // (procedure, dictionary index) -> external-symbol index, 0 for none.
  int32_t (*DictToEsdIndex)(int32_t proc, int32_t dict);
  // (procedure, global index) -> the procedure's dictionary index, 0 for none.
  int32_t (*EsdToDictIndex)(int32_t proc, int32_t global);
  // An external symbol's global index (0 none), offset and size.
  void (*EsdEntry)(int32_t esd, int32_t* global, uint32_t* offset, uint32_t* size);
  // The call-graph node of the procedure whose statements [first, last]
  // of the current unit are analysed; 0 when the unit is not analysed
  // inside the interprocedural step or the range is no single procedure.
  int32_t (*ProcOfRange)(uint32_t first, uint32_t last);
  // The call edge of a call text of a node (FindCallEdgeOfText), 0 none.
  int32_t (*FindCallEdgeOfText)(int32_t proc, uint32_t text);
  // The pointer facts that hold on entry to a node (its Entry set), and
  // those a call adds (the callee's PGen set seen through the edge); null
  // when the interprocedural analysis cannot vouch for them, and then
  // every pointer may point anywhere there.
  AliasSet* (*IpaEntrySet)(int32_t proc);
  AliasSet* (*IpaPGenSet)(int32_t edge);
  // Whether (procedure, dictionary index) is a dummy argument of that
  // procedure: a pointer to it may point to whatever its callers passed.
  int (*IsFormal)(int32_t proc, int32_t dict);
  // Moving a reference brought in by inlining into its callee: the number
  // of dictionary entries of the procedure's own HIL (0 unknown), and the
  // inlined edges out of it with their dictionary translation (direction
  // 1 caller to callee, 2 callee to caller; 0 when the edge has no entry).
  int32_t (*OwnDictCount)(int32_t proc);
  int32_t (*InlinedEdge)(int32_t proc, int32_t k);  // the k-th, 0 past the last
  int32_t (*EdgeCallee)(int32_t edge);
  int32_t (*DiTransLookup)(int32_t edge, int32_t dict, int direction);
};
extern AliasIpaHooks* AliasIpa;
// Set by the interprocedural alias analysis once the global
// reference-alias set (AnState.CurAliasSet) and its closure are complete.
extern int AliasIpaRefComplete;

// The call-graph node of the procedure under analysis (the Analyzer sets
// it for each statement range it analyses); -1 outside the
// interprocedural step.  The alias identifiers of the procedure's own
// variables carry it, and the SSA construction takes it as its procedure.
void AliasSetCurrentRange(uint32_t first, uint32_t last);
int32_t AliasCurrentProc();

// ---------------------------------------------------------------------------
// Faults.

// Reports "*** Alias Analysis Error *****" for the routine on standard
// output and marks the current unit: its answers become "all variables".
void alias_analysis_error(const char* routine, const char* text);
// Whether the current unit had an alias-analysis error.
bool AliasUnitFailed();
// Forgets the mark (a new unit).
void AliasUnitReset();

// ---------------------------------------------------------------------------
// Identifiers.

// Where identifiers are made: "asti_i", which the optimizer frees with
// each unit; the interprocedural analysis, whose sets outlive the units,
// makes its own in its lifetime.
extern int32_t AliasIdLifetime;

AliasID* make_alias_id(int32_t proc, int32_t dict);
AliasID* make_dict_alias_id(int32_t proc, int32_t dict);
AliasID* make_plain_alias_id(int32_t proc, int32_t dict);
AliasID* copy_alias_id(const AliasID* id);
int to_global_alias_id(AliasID* id);
bool alias_id_is_summary(const AliasID* id);
DictListNode* common_members_in_range(int32_t global, int32_t proc, uint32_t offset, uint32_t extent);
int32_t get_malloc_alias_id(int32_t proc, uint32_t text);
// Clears the compilation's allocation-site list (the interprocedural
// alias analysis does so at its start); the counter goes on.
void clear_malloc_alias_list();

// ---------------------------------------------------------------------------
// Sets.

AliasSet* new_alias_set(int32_t lifetime);
DictHeaderNode* find_dict_header_node(AliasSet* set, int32_t dict);
int add_ref_alias(AliasSet* set, const AliasID* a, const AliasID* b, int32_t value, int32_t kind);
int add_deref_alias(AliasSet* set, const AliasID* source, const AliasID* target, int32_t value, int32_t link,
                    int32_t collapse_proc);
int ref_alias_exists_between(AliasSet* set, const AliasID* a, const AliasID* b, int32_t kind);
DerefNode* find_deref_list(AliasSet* set, const AliasID* id);
DerefNode* next_deref_node(DerefNode* node);
RangeNode* find_alias_range(AliasSet* set, const AliasID* id);
RefNode* find_next_ref_alias(RefNode* node, const AliasID* id);
// The side of a node that is not `id` (by proc id and dict id).
AliasID* ref_alias_partner(RefNode* node, const AliasID* id);
int copy_deref_aliases(AliasSet* dest, AliasSet* src, const char* label1, const char* label2, int32_t proc);
void propagate_deref_aliases(AliasSet* dest, AliasSet* src, int32_t call_site, int32_t callee_proc);
struct AliasPair {
  int32_t dict_id, proc_id;
};
int remove_alias_entries(AliasSet* set, const AliasPair* pairs, int32_t count);
using AliasVisitor = int (*)(const AliasID* id, void* w1, void* w2, void* w3, void* w4);
int for_each_alias(AliasSet* a, AliasSet* b, const AliasID* x, AliasVisitor visit, void* w1, void* w2, void* w3,
                   void* w4);

// ---------------------------------------------------------------------------
// The reference-alias closure over a call graph.

struct RefCgArg {
  uint32_t flags;  // ARG_HAS_ESD, ARG_IS_GLOBAL, ARG_IS_PARM
  int32_t actual_proc, actual_dict;  // the actual argument's external symbol
  int32_t dummy_proc, dummy_dict;    // the dummy's; dict 0 for none
};
constexpr uint32_t ARG_HAS_ESD = 0x400, ARG_IS_GLOBAL = 0x100, ARG_IS_PARM = 0x10;
constexpr uint32_t CS_NO_CLOSURE_1 = 0x40, CS_NO_CLOSURE_2 = 0x4000;
struct RefCgEdge {
  int32_t caller, callee;  // node numbers, from 1
  int32_t call_site;
  uint32_t flags;
  std::vector<RefCgArg> args;
};
struct RefCallGraph {
  std::vector<int32_t> node_order;  // the node list
  std::vector<RefCgEdge> edges;
};
// Closes the set under the argument-binding rules; returns the number of
// steps run.
int ref_alias_fixpoint(AliasSet* set, const RefCallGraph& cg);

// ---------------------------------------------------------------------------
// Dumps.

void print_ref_alias(RefNode* node, int32_t proc);
void print_deref_alias(const AliasID* source, DerefNode* node, int32_t proc);
void print_alias_id(const AliasID* id);
void dump_alias_set(AliasSet* set, int32_t proc);
// The reference aliases of every procedure of a call graph, in node-list
// order; a node whose flag byte has any of its three low bits set has no
// procedure of its own and is passed over.  The caller loads and releases
// the procedures' HIL.
struct AliasDumpProc {
  int32_t proc_id;
  uint8_t flags;
  HILCOM* unit;
};
void dump_alias_sets_by_proc(AliasSet* set, const std::vector<AliasDumpProc>& procs);
