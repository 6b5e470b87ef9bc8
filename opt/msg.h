// The optimizer's message service: numbered rows of the optimizer message
// catalogue (optmsg.def) issued for a statement and optionally a loop,
// kept in report sections for the listing and the reports.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Starts the service for the current unit (or makes it active again while
// it stays started for the batch).
void MsgInit();
// Issues catalogue row `row` for `stmt` (null: none); rows with a printf
// format take their arguments after `trace`.
void MsgIssue(int row, HilStmtId stmt, int trace, ...);
// The same about the Transformer's loop node `loop` (0 none).
void MsgIssueVal(int row, HilStmtId stmt, int loop, int trace, ...);
// Enters loop node `node` of the Transformer's loop tree, with its
// preheader statement and its parent node.
void MsgLstTree(int node, HilStmtId preheader, int parent);
// Numbers the loops and merges the untransformed ones, before output.
void MsgReduceTree();
// Registers a procedure of the unit with the position after its end.
void MsgRegisterProc(int first, HilDictId proc, int32_t end_position);
// Drops messages until the next MsgInit.
void MsgDeactivate();
// Frees the service and its messages without output.
void MsgClose();
// The end of a unit's optimization: with `ipa` 0 the unit's messages are
// logged as compiler messages, with 1 the service closes without output.
void MsgUnitDone(int ipa);
// The end of one procedure on the interprocedural path: its options
// header, message listing and reports into the listing.
void MsgIpaProcDone();
