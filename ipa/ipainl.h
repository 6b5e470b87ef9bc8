// The link-time inliner and cloner and their heuristics, run for each
// procedure of the backward walk (callees before callers) with the
// procedure's HIL unit current.
#pragma once
#include <cstdint>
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

// The inliner of one node (as caller, then as callee) and the cloner.
void inliner(CG_NODE_INFO* node);
void cloner(CG_NODE_INFO* node);
// Whether the node can take part in inlining and cloning at all: a
// procedure compiled in a unit of its own.
bool IpaInlineEligible(const CG_NODE_INFO& n);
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
// Every prepared callee copy and clone goes at the end of the step.
void IpaInlineFree();
void IpaCloneFree();
