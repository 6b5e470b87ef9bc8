// The Analyzer's entry and the parts of its state that the optimizer
// driver releases.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

struct DIRECTED_GRAPH;
struct TREE;
struct HilParallelTable;

struct AN_STATE {
  DIRECTED_GRAPH* Cfg;
  TREE* LoopTree;
  TREE* DomTree;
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
// the re-analysis the Scalarizer asks for.  0 on success.
int Analyzer(uint32_t first, uint32_t last, int zero, int caller_kind);
