// The link-time inliner and cloner and their heuristics, run for each
// procedure of the backward walk (callees before callers) with the
// procedure's HIL unit current.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "ipa/callgr.h"

// Node and edge marks of the inliner and the cloner.
enum : uint32_t {
  TABLES_COPIED = 0x4000,
  STATICS_IN_COMMON = 0x100000,
  IS_CLONE_NODE = 0x40000,
};
enum : uint32_t {
  MUST_BE_CLONED = 0x40000,
};
// An actual whose array formal has bounds that this call fixes: the
// bounds are recorded with it (BOUNDS_RESOLVED and the second bit).
enum : uint32_t {
  FORMAL_BOUNDS_RECORDED = 0x400000,
};
// Per dimension of the formal (the unit's order): lower bound, upper
// bound, upper minus lower; null when the actual has none recorded.
const std::vector<int32_t>* IpaFormalBoundInfo(int32_t arg);

// The heuristics: mark the node's incoming edges for automatic inlining
// (ai) or cloning (ac).
void AutoInlineHeuristics(CG_NODE_INFO* node);
void set_parameters();
bool RoutineInlineTest(CG_NODE_INFO& n);
bool RoutineCloneTest(CG_NODE_INFO& n);
bool CallSiteInlineTest(CG_EDGE_INFO& e, CG_NODE_INFO& n);
bool CallSiteCloneTest(CG_EDGE_INFO& e);
bool HasConstantActual(const CG_EDGE_INFO& e, bool check_formal);
bool FormalControls(int32_t esd);
bool HasControllingFormal(const CG_NODE_INFO& n);
int32_t CountCallSites(const CG_NODE_INFO& n);
void AddCalleeFigures(CG_NODE_INFO& callee, CG_NODE_INFO& caller);
// The profile pre-pass before the backward walk: each procedure compiled
// with profile use gives its call edges the counts of their calls; the
// pass ends at the first procedure (from the main program on) compiled
// without it.
void ProfileEdgeFrequencies();
// The call edges of the current procedure take the profile counts of
// their call statements (the Analyzer calls it once the counts are read).
void SetEdgeFreqFromProfile();

// The inliner of one node (as caller, then as callee) and the cloner.
void inliner(CG_NODE_INFO* node);
void cloner(CG_NODE_INFO* node);
// Whether the node can take part in inlining and cloning at all: no
// host or internal procedure, block data or procedure of the safety
// lists.  A module's procedures share its unit; the inliner splices only
// the called procedure's statements from a copy of it.
bool IpaInlineEligible(const CG_NODE_INFO& n);
// Whether a host or an internal procedure can take part in inlining an
// internal procedure within their unit: no block data or procedure of the
// safety lists.
bool IpaInternalEligible(const CG_NODE_INFO& n);
// Whether the node's unit holds no other procedure: a clone is compiled
// from a copy of the whole unit.
bool IpaUnitOfItsOwn(const CG_NODE_INFO& n);
// The integer constants edge e passes, each with the dictionary index (in
// the callee) of the formal it goes to.
std::vector<std::pair<uint32_t, int32_t>> IntegerConstantActuals(const CG_EDGE_INFO& e);
// The clones made by the walk, compiled after it: {clone unit, source
// node}.  Released by IpaInlineFree.
struct IpaClone {
  HILCOM* unit;
  CG_NODE_INFO* source;
};
extern std::vector<IpaClone> ipa_clones;
// The node's name as the traces give it, the text index of an edge's call.
const char* IpaNodeName(const CG_NODE_INFO& n);
uint32_t IpaEdgeCallText(const CG_EDGE_INFO& e);
uint32_t IpaEdgeCallStmt(const CG_EDGE_INFO& e);
// The statics of the current unit (the node's) moved into the COMMON
// block "<name>_COM" once; false when its globals cannot be sorted.
bool IpaCommonizeNodeStatics(CG_NODE_INFO& n);
// Whether entry d of the current unit lies in a COMMON block (a user's,
// or the one that holds a procedure's statics).
bool IpaIsGlobalMember(uint32_t d);
// Global storage exists once in the program, and the object of the
// procedure that names it with its DATA is the one that defines it with
// its values.  A copy of that procedure's code (an inlined body, a clone)
// only refers to it: in entries [first, end) of the current unit (the
// copy's), the members of COMMON blocks lose their initial values, and a
// block that had some becomes a reference.  The copy's DATA statements
// must be left out as well.
void IpaCopyReferencesStatics(uint32_t first, uint32_t end);
// The call graph after the callee of `edge` was copied into its caller
// with its statements shifted by stmt_shift and its texts by text_shift:
// the edge is inlined, and each call the callee makes becomes a call edge
// of the caller (its statement and texts shifted), so the summaries of
// those calls reach the caller.  A call through a procedure parameter is
// left unknown to the graph (its targets share one site record).
void UpdateCallGraphAfterInline(int32_t edge, uint32_t stmt_shift, uint32_t text_shift);
// Every prepared callee copy and clone goes at the end of the step.
void IpaInlineFree();
void IpaCloneFree();
