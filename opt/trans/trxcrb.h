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

// What the rewriting of one nest made, for rebuilding the nest's part of
// the loop structure tree (trrebuild.cpp): the statements of the new
// loops, outermost first, and their closing exits; the index-recovery
// statements at the head of the innermost body; the labels that moved into
// it from between the old exits; the old outermost statement where a new
// one took its place (it stays as a CONTINUE), and the statements between
// it and the new one; the top-level statements after the nest that leave
// the old indexes their exit values.
struct TrxRebuild {
  LstNode* R = nullptr;
  std::vector<uint32_t> loops, exits, init, extra, head, tail;
  uint32_t kept_head = 0;
};
// Gives the nest the shape of its new loops in the tree: I-nodes for the
// new loops (ids R.id + 256 k), the old inner loops taken out, the old
// innermost body with its recovery statements in the new innermost loop,
// a fresh control flow graph for every other new loop, and the new
// statements beside the nest in its parent's graph.
void ProcessXscriptTable(TREE* tree, const TrxRebuild& rb);
// The nest as the rebuilt tree gives it, for unrolling.
void TrxRebuiltNest(LstNode* R, std::vector<uint32_t>* loops, int32_t* lead);
// Rebuilds the statement links of a transcribed loop's body from its
// control flow graph, and those of the statements beside a rebuilt nest.
void trxUpdateStLinks(TREE* tree, LstNode* X);
// The statements' links, to check the relinking against: from
// TrxSaveLinks on, the relinking keeps each statement's links as they
// were before it first changes them (TrxKeepLinks, which does nothing
// when no saving is open or for a statement made after it began).
struct TrxLinks;
TrxLinks* TrxSaveLinks();
void TrxKeepLinks(uint32_t stmt);
// Whether every statement has the links it had when the saving began;
// when not, and `restore`, they are put back.  Ends the saving.
bool TrxLinksAgree(TrxLinks* saved, bool restore);
void TrxFreeLinks(TrxLinks* saved);
