// Statements of the current unit: constructors, labels, links and the
// statement walk.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

// Declares how statements of the current unit are made, linked and visited. Constructors return a
// HilStmtId, which the link and unlink calls take, and StmtWalk hands such ids to its callbacks.
// The calls on the current statement take no walk handle, so the walk they refer to is held in
// global state.
struct HIL_HASH_BUCKET;

HilStmtId hilCreateStmt(uint32_t size, uint32_t kind, uint32_t src_kind);
HilStmtId hilCreateBlockStmt(uint32_t src_kind);
HilStmtId hilCreateDataStmt(uint32_t src_kind);
HilStmtId hilCreateNullStmt(uint32_t src_kind);
HilStmtId hilCreateDeclareStmt(uint32_t src_kind, uint32_t declare_kind, uint32_t names);
HilStmtId hilCreateEnterStmt(uint32_t src_kind, HilDictId proc);
HilStmtId hilCreateEvalStmt(uint32_t src_kind, HilTextId expr);
HilStmtId hilCreateExitStmt(uint32_t src_kind, uint32_t exit_kind, HilStmtId start);
HilStmtId hilCreateFlowStmt(uint32_t src_kind, HilTextId expr, uint32_t cases);
HilStmtId hilCreateIOStmt(uint32_t src_kind, uint32_t io_kind, uint32_t list_size, uint32_t start_of_items);
HilStmtId hilCreateLabelStmt(uint32_t src_kind, HilNameId label);
HilStmtId hilCreateNewLabelStmt(uint32_t src_kind);
HilStmtId hilCreateLoopStmt(uint32_t src_kind);
HilStmtId hilCreateLoopStmtVars(uint32_t src_kind, uint32_t vars);
HilStmtId hilCreatePragmaStmt(uint32_t src_kind, uint32_t pragma_kind, uint32_t specs);

HilNameId hilGenLabelName(uint32_t src_kind, uint32_t* bucket);
HilStmtId hilRenameLabel(HilStmtId s);

void hilLinkStmts(HilStmtId a, HilStmtId b);
// Gives the record rather than an id; its layout is in hil/hilrec.h.
struct HilStmt* hilUnlinkStmt(HilStmtId s);
void hilInsertLoopBodyStmt(HilStmtId s, HilStmtId loop, HilStmtId after);
void hilUnlinkLoopBodyStmt(HilStmtId s, HilStmtId loop);

using HilStmtCallback = int (*)(HilStmtId s);
int StmtWalk(uint32_t* head, HilStmtId end, HilStmtCallback pre, HilStmtCallback post);
void InsertBeforeCurrStmt(HilStmtId s);
void InsertAfterCurrStmt(HilStmtId s);
void DeleteCurrStmt();
HilStmtId GetCurrStmt();
// hilInit calls this when no unit is live, and hilRelease calls StmtWalkStackFree with the last
// one, so all live units share one stack.
void StmtWalkStackCreate();
void StmtWalkStackFree();
