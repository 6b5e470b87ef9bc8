// The Analyzer's entry and the parts of its state that the optimizer
// driver releases.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "opt/analyze/ssa.h"

struct DIRECTED_GRAPH;
struct TREE;
struct HilParallelTable;

struct TREE_NODE;

struct AN_STATE {
  DIRECTED_GRAPH* Cfg;
  TREE* LoopTree;  // the slot the later passes read
  TREE* DomTree;
  TREE_NODE* DomRoot;
  TREE* IntervalTree;  // the same tree as LoopTree
  TREE* FirstDomTree;  // the tree handed to the loop analysis
  int32_t SsaIdCount;
  SsaContext Ssa;  // the forward form's context
  void* CurAliasSet;
  // The call-graph node while the interprocedural step analyses the unit;
  // null otherwise (the optimizer driver's runs).
  void* CurCgNode;
  HilParallelTable* TextTable;
  HilParallelTable* StmtTable;
  HilParallelTable* TextTable2;
  int32_t Reanalysis;
  int32_t CfgLifetime;
  int32_t SsaLifetime;
  int32_t SsaRecLifetime;
};
extern AN_STATE AnState;

// Analyses the statement range; caller kind 0 the driver's first run, 2
// the re-analysis the Scalarizer asks for (the other kinds in
// opt/analyze/ancfg.h).  The call-graph node is the interprocedural
// caller's; always 0.
int Analyzer(uint32_t first, uint32_t last, void* cg_node, int caller_kind);
