// The transformation report of a run: its loops entered into the
// optimizer's message tree in pre-order, and a row for each
// transformation that the passes chose, per source loop.
#include <algorithm>
#include <vector>

#include "opt/analyze/aniva.h"

#include "opt/dd/ddio.h"
#include "opt/msg.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trreport.h"
#include "opt/trans/trstep.h"
#include "support/qrlstor.h"
#include "support/shelf.h"

namespace {

enum : int { ROW_BLO = 20, ROW_COA = 21, ROW_DIS = 25, ROW_FUS = 26, ROW_IDO = 27, ROW_PAR = 30, ROW_PER = 31,
             ROW_REV = 32, ROW_SCR = 34, ROW_SKE = 35, ROW_UNR = 36, ROW_STMT = 37 };

// Position k here is bit k of the masks that issue() takes. ReportNestSteps refills this and
// g_first before any row is issued, so nothing carries over from the previous nest.
std::vector<uint32_t> g_loop_stmts;  // the loop statement of each source loop of the nest
int32_t g_first = 0;

// Bit k of the set names source loop k, whose report number is g_first + k. With g_first 4, the
// set 0b101 gives rows for loops 4 and 6.
void issue(int row, uint32_t set) {
  for (size_t k = 0; k < g_loop_stmts.size() && k < 32; ++k)
    if (set & (1u << k)) MsgIssueVal(row, HilStmtId(g_loop_stmts[k]), g_first + (int32_t)k, 0);
}

// The statement of each recognised reduction of the list (reduction
// recognition keeps it with the reference).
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

// Replays the nest's steps in list order. Throughout, sets[i] is the mask of source loops from
// which the loop now at position i derives, so a step's positions can be reported as source loops.
void ReportNestSteps(LstNode* outer, int32_t a) {
  TrNestInfo* info = TrNestIfAny(outer);
  g_loop_stmts.clear();
  g_first = a;
  LstNode* x = outer;
  for (int32_t k = 0; x && k < outer->NstSz; ++k) {
    g_loop_stmts.push_back(x->b.LoopStmt);
    x = x->Leftmost;
  }
  std::vector<uint32_t> sets;
  // Positions from 32 on have no bit in a mask; their empty set yields no row.
  for (size_t k = 0; k < g_loop_stmts.size(); ++k) sets.push_back(k < 32 ? 1u << k : 0u);
  for (Transformation* t = info ? info->CurTransform : nullptr; t; t = t->Next) {
    // Taken afresh for each step, since blocking lengthens sets and coalescing shortens it.
    int32_t n = (int32_t)sets.size();
    switch (t->Tag) {
      case TR_IDENTITY: break;
      case TR_REVERSE_PERMUTE: {
        // Built apart from sets, which is still read by old position. The map gives the new
        // position of old loop i: map {1, 0} turns sets {1, 2} into {2, 1}.
        std::vector<uint32_t> ns((size_t)n, 0);
        for (int32_t i = 0; i < n; ++i) {
          if (t->Data[i]) issue(ROW_REV, sets[(size_t)i]);
          if (t->PermutationMap[i] != i) issue(ROW_PER, sets[(size_t)i]);
          if (t->PermutationMap[i] < n) ns[t->PermutationMap[i]] = sets[(size_t)i];
        }
        sets = ns;
        break;
      }
      case TR_UNIMODULAR: {
        std::vector<uint32_t> ns((size_t)n, 0);
        for (int32_t i = 0; i < n; ++i) {
          int nz = 0;
          for (int32_t j = 0; j < n; ++j) {
            // Row i describes new loop i in terms of the old loops j. A row {1, 1} joins sets 1
            // and 2 into 3 and counts as a skew of both loops.
            int32_t e = t->Matrix[i * n + j];
            if (!e) continue;
            if (e < 0) issue(ROW_REV, sets[(size_t)j]);
            if (j != i) issue(ROW_PER, sets[(size_t)j]);
            ns[(size_t)i] = nz ? (ns[(size_t)i] | sets[(size_t)j]) : sets[(size_t)j];
            ++nz;
          }
          if (nz > 1) issue(ROW_SKE, ns[(size_t)i]);
        }
        sets = ns;
        break;
      }
      case TR_BLOCKING: {
        int32_t f = t->Data[0], l = t->Data[1];
        // A separate copy, because a vector may not insert a range of its own elements. With f = 1
        // and l = 2, sets {1, 2, 4} become {1, 2, 4, 2, 4}.
        std::vector<uint32_t> band(sets.begin() + f, sets.begin() + l + 1);
        sets.insert(sets.begin() + l + 1, band.begin(), band.end());
        for (uint32_t s : band) issue(ROW_BLO, s);
        break;
      }
      case TR_PARALLEL:
        for (int32_t i = 0; i < n; ++i)
          if (t->Data[i]) issue(ROW_PAR, sets[(size_t)i]);
        break;
      case TR_COALESCE:
        // Runs from the last band to the first, so that erasing leaves the positions of earlier
        // bands valid. Bands (0,1) and (2,3) turn {1, 2, 4, 8} into {1, 2, 12}, then {3, 12}.
        for (int32_t k = t->NumCoalesceNests - 1; k >= 0; --k) {
          int32_t f = t->Data[2 * k], l = t->Data[2 * k + 1];
          for (int32_t j = f + 1; j <= l; ++j) sets[(size_t)f] |= sets[(size_t)j];
          sets.erase(sets.begin() + f + 1, sets.begin() + l + 1);
          issue(ROW_COA, sets[(size_t)f]);
        }
        break;
      default: TR_INTERNAL("Unrecognized TransformationKind.\n"); break;
    }
  }
  // The unrolled positions are the nest's last UnrollNestSize ones.
  if (info && (outer->Flags2 & LF2_UNROLLED)) {
    // With n = 5 and u = 2, factor 0 belongs to position 3. The minimum keeps n - u from going
    // negative.
    int32_t n = (int32_t)sets.size(), u = std::min(info->UnrollNestSize, n);
    for (int32_t i = 0; i < u; ++i)
      if (info->UnrollFactor[i] > 1) issue(ROW_UNR, sets[(size_t)(n - u + i)]);
  }
}

// The number is taken before the descent, so a loop's number is lower than those of the loops
// inside it, which receive it as their parent.
void ReportLoop(LstNode* node, int32_t parent) {
  int32_t n = ++TrReportCount;
  if (TrNestInfo* info = TrNestIfAny(node)) info->ReportNo = n;
  MsgLstTree(n, HilStmtId(node->b.LoopStmt), parent);
  if (node->Flags2 & LF2_SPLIT) MsgIssueVal(ROW_DIS, HilStmtId(node->b.LoopStmt), n, 0);
  if (node->Flags2 & 0x1000) MsgIssueVal(ROW_FUS, HilStmtId(node->b.LoopStmt), n, 0);
  report_reductions(node->b.Own[IO_SCALAR_DEFS]);
  report_reductions(node->b.Own[IO_ARRAY_DEFS]);
  for (LstNode* c = LstFirst(node); c; c = LstNext(c)) {
    if (IsINode(c)) ReportLoop(c, n);
    else if (!(c->b.SFlags & LST_IS_LOOP) && !(c->b.SFlags & LST_IS_NOT_LAST)) MsgIssueVal(ROW_STMT, HilStmtId(c->b.Stmt), n, 0);
  }
  // Nest-wide records are looked up only at nest position 0, after the inner loops have been
  // numbered and entered.
  if (node->Nstndx == 0) {
    TrNestInfo* info = TrNestIfAny(node);
    if (SHELF* t = info ? info->ScalarRepTable : nullptr)
      for (int32_t e = 1; e < ShelfCount(t); ++e) {
        auto* en = static_cast<ScalarRepEntry*>(ShelfGet(t, e));
        for (int32_t k = 0; en->Refs && k < ShelfCount(en->Refs); ++k) {
          AN_TEXT_INFO* ti = AnTextInfo(static_cast<ScrRef*>(ShelfGet(en->Refs, k))->Text);
          MsgIssueVal(ROW_SCR, HilStmtId(ti ? ti->TextStmt : 0), 0, 0);
        }
      }
    // 0x2000 equals LF2_UNROLLED: an unrolled nest is reported even without steps, each set then
    // still naming its one source loop.
    if ((node->Flags2 & 0x2000) || (info && info->CurTransform)) ReportNestSteps(node, n);
  }
}

// Top-level loops get parent 0, whatever the caller passes. Numbering continues from
// TrReportCount, which is not reset here.
void ReportLoops(TREE*, LstNode* root, int32_t) {
  for (LstNode* c = LstFirst(root); c; c = LstNext(c))
    if (IsINode(c)) ReportLoop(c, 0);
}
