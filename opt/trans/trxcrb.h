// Code transcription, the last pass of each run of the Transformer.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/trans/trlst.h"

void trxTranscribe(TREE* tree, TREE_NODE* root);

// The innermost body of a nest to be rewritten (trrelink.cpp).
struct TrxBody {
  uint32_t loop = 0;                    // the old innermost LOOP statement
  std::vector<uint32_t> stmts;          // every statement, chains in order
  std::vector<uint32_t> flows, leaves;  // branches and block exits
  std::vector<uint32_t> cycles;         // exits to the next trip of `loop`
};
// The statements from `first` up to the loop's ENDDO exit `enddo`; false
// when one of them cannot move with the body or a branch leaves it.
bool TrxCollectBody(uint32_t first, uint32_t enddo, uint32_t loop, TrxBody& body);
// Points the body's links to the old innermost loop at the new one.
void TrxRelinkBody(const TrxBody& body, uint32_t new_innermost);
