/*
 * Defines ProcessLabel and CheckBranchLabel with empty bodies, without binding or messages.
 */
#include "sema/stmt/pending_s15.h"

void ProcessLabel(NodeId) {}
void CheckBranchLabel(NodeId) {}
