// The transformation report of a run of the Transformer.
#pragma once
#include <cstdint>

#include "opt/trans/trlst.h"

// The number of the last report row of the current run (reset per run).
extern int32_t TrReportCount;

void ReportLoops(TREE* lst, LstNode* root, int32_t parent);
void ReportLoop(LstNode* node, int32_t parent);
void ReportNestSteps(LstNode* outer, int32_t first);
