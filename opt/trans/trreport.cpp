// The transformation report of a run: its loops enter the optimizer's
// message tree (numbered in pre-order) and each loop made by distribution
// or fusion, each recognised reduction and each ordinary statement is
// issued as an optimizer message, for the listing's reports.
#include "hil/hilcom.h"
#include "hil/hilrec.h"
#include "opt/dd/ddio.h"
#include "opt/msg.h"
#include "opt/trans/trlst.h"

extern int32_t TrReportCount;

namespace {

enum { ROW_DIS = 25, ROW_FUS = 26, ROW_IDO = 27, ROW_STMT = 37 };

void report_reductions(LINKED_LIST* l) {
  for (LINKED_LIST_NODE* p = l ? LnkListFirst(l) : nullptr; p; p = LnkListNext(l, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      if (r->Flags & (IOR_SUM | IOR_PRODUCT)) MsgIssueVal(ROW_IDO, HilStmtId((uint32_t)r->Spare[0]), 0, 0);
    }
  }
}

}  // namespace

void ReportLoop(TREE* lst, LstNode* node, int32_t parent) {
  int32_t n = ++TrReportCount;
  HilStmtId ls(node->b.LoopStmt);
  MsgLstTree(n, ls, parent);
  if (node->Flags2 & 0x8000) MsgIssueVal(ROW_DIS, ls, n, 0);
  if (node->Flags2 & 0x1000) MsgIssueVal(ROW_FUS, ls, n, 0);
  report_reductions(node->b.Own[IO_SCALAR_DEFS]);
  report_reductions(node->b.Own[IO_ARRAY_DEFS]);
  for (LstNode* c = LstFirst(node); c; c = LstNext(c)) {
    if (IsINode(c)) ReportLoop(lst, c, n);
    else if (!(c->b.SFlags & LST_IS_LOOP) && !(c->b.SFlags & LST_IS_NOT_LAST)) MsgIssueVal(ROW_STMT, HilStmtId(c->b.Stmt), n, 0);
  }
}

void ReportLoops(TREE* lst, TREE_NODE* rootp, int32_t) {
  auto* root = reinterpret_cast<LstNode*>(rootp);
  for (LstNode* l = root ? root->Leftmost : nullptr; l; l = l->RightSib) ReportLoop(lst, l, 0);
}
