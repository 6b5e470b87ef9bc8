// Statement blocks: the statement range cut into straight-line runs that
// start at a leader, with the rewrites the control-flow graph expects
// (CYCLE and EXIT to GOTOs to generated labels, an IF block holding only a
// GOTO to a logical IF, DO bounds with calls into temporaries, x + x to
// x * 2 in REAL sums).
#include <vector>

#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilfor.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/scalar/scalar.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Cuts a statement range into basic blocks in one forward walk, rewriting statements on the way.
// AnStBlk resets the shared state and has StmtWalk call step for the statements. step first
// rewrites the statement, then marks it or its successors as leaders in StmtInfo, and last opens a
// new block if the statement is a leader and appends it. Because marks are read during the same
// walk, a mark has to be set before its statement is reached. AnStmtBlock answers lookups from the
// block numbers left in StmtInfo until DestroyStBlk clears them and frees the blocks.
struct LABEL_LIST {
  uint32_t Target;
  uint32_t Label;
  LABEL_LIST* Next;
};

LINKED_LIST* g_blocks;
// Block that append_stmt adds to; null until the first statement of a build has been stepped.
StmtBlock* g_current;
int32_t g_counter;
// Labels already created for CYCLE and EXIT targets that the walk has not reached yet. step takes
// an entry off when it arrives at the target.
LABEL_LIST* g_labels;
// Blocks by number (slot 0 unused), while the blocks exist.
std::vector<StmtBlock*> g_by_number;

void report(const char* text) { internal_check_report("anstblk", __LINE__, "%s", text); }

StmtInfo* info(uint32_t s) { return AnStmtInfo(HilStmtId(s)); }
void mark_leader(uint32_t s) {
  if (StmtInfo* i = info(s)) i->Flags |= SI_BLOCK_LEADER;
}
bool is_leader(uint32_t s) {
  StmtInfo* i = info(s);
  return i && (i->Flags & SI_BLOCK_LEADER);
}

// Searches the whole tree, so a call nested at any depth counts. Index 0 and missing items give
// false.
bool text_has_call(uint32_t t) {
  if (!t) return false;
  HilText* x = hilText(t);
  if (!x) return false;
  if (x->OpCode == OP_CALL) return true;
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && text_has_call(hilTxOpnds(x)[i])) return true;
  return false;
}

bool is_real(uint32_t type) { return type == DT_SHORT_FLOAT || type == DT_LONG_FLOAT; }

// x + x as the first operand of a REAL sum or difference becomes x * 2.
// Operands with calls stay: their two evaluations are not one.
void rewrite_doubling(uint32_t t) {
  if (!t) return;
  HilText* x = hilText(t);
  if (!x) return;
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  // Operands go first, so nested sums are handled from the inside out. In ((A + A) + B) - C the
  // inner sum becomes A * 2 + B; the outer difference then finds two unequal operands below it and
  // changes nothing more.
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX) rewrite_doubling(hilTxOpnds(hilText(t))[i]);
  x = hilText(t);
  if ((x->OpCode != OP_ADD && x->OpCode != OP_SUB) || !is_real(x->TxResultType)) return;
  uint32_t inner = hilTxOpnds(x)[0];
  HilText* in = hilText(inner);
  if (!in || in->OpCode != OP_ADD || in->TxResultType != x->TxResultType) return;
  uint32_t a = hilTxOpnds(in)[0], b = hilTxOpnds(in)[1];
  if (!hilTxEqual(HilTextId(a), HilTextId(b)) || text_has_call(a)) return;
  // The literal is an integer, so it is wrapped in a conversion to the type and rank of the sum.
  // The sum node itself is turned into the product, which leaves the parent's operand index valid:
  // (A + A) + B becomes (A * conv(2)) + B.
  HilTextId two = hilCreateIntImm(2);
  HilTextId conv = hilCreateText(0, OP_CONV);
  HilText* c = hilText(conv.raw());
  in = hilText(inner);
  c->TxResultType = in->TxResultType;
  c->TxResultRank = in->TxResultRank;
  hilTxOpnds(c)[0] = two.raw();
  in->OpCode = OP_MUL;
  hilTxOpnds(in)[1] = conv.raw();
}

void rewrite_expressions(uint32_t s) {
  HilStmt* h = hilStmt(s);
  switch (h->STMT_KIND) {
    case STMT_KIND_ENTER: rewrite_doubling(AnSt<HilEnterStmt>(s)->FirstCall); break;
    case STMT_KIND_EVAL: rewrite_doubling(AnSt<HilEvalStmt>(s)->EvalExpr); break;
    case STMT_KIND_EXIT: {
      auto* x = AnSt<HilExitStmt>(s);
      if (x->EXIT_KIND != EXIT_KIND_LEAVE_FLOW && x->EXIT_KIND != EXIT_KIND_CONTINUE_FLOW) rewrite_doubling(x->EndExpr);
      break;
    }
    case STMT_KIND_FLOW: {
      auto* f = AnSt<HilFlowStmt>(s);
      rewrite_doubling(f->FlowExpr);
      for (uint32_t k = 0; k < AnSt<HilFlowStmt>(s)->NbrOfCases; ++k) {
        rewrite_doubling(hilFlowCases(AnSt<HilFlowStmt>(s))[k].LowValue);
        rewrite_doubling(hilFlowCases(AnSt<HilFlowStmt>(s))[k].HighValue);
      }
      break;
    }
    case STMT_KIND_LOOP:
      // Treats IndexVar and the seven fields after it as one array of expression slots, so this
      // depends on their order and adjacency in HilLoopStmt. Empty slots are zero and return at
      // once.
      for (int k = 0; k < 8; ++k) rewrite_doubling((&AnSt<HilLoopStmt>(s)->IndexVar)[k]);
      break;
    case STMT_KIND_IO: {
      auto* io = AnSt<HilIOStmt>(s);
      uint32_t size = io->SizeOfIOList, start = io->StartOfItemList;
      // Before StartOfItemList the tail holds pairs of keyword and value. The low byte of the
      // first word selects the keyword, and the value is followed only if the keyword table says
      // it is an expression; other values are not text indexes. The data items after the pairs are
      // single words.
      for (uint32_t k = 0; k + 1 < size && k < start; k += 2) {
        uint32_t kw = hilTail(AnSt<HilIOStmt>(s))[k] & 0xFF;
        if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX)
          rewrite_doubling(hilTail(AnSt<HilIOStmt>(s))[k + 1]);
      }
      for (uint32_t k = start; k < size; ++k) rewrite_doubling(hilTail(AnSt<HilIOStmt>(s))[k]);
      break;
    }
    default: break;
  }
}

void open_block() {
  auto* b = reinterpret_cast<StmtBlock*>(LnkListNewNode(g_blocks, sizeof(StmtBlock)));
  b->Stmts = LnkListCreate(StmtBlockLifetime);
  // The number must equal the block's index in g_by_number. Both start at 1, since AnStBlk fills
  // slot 0 with null, and both grow by one here.
  b->Number = g_counter++;
  LnkListAppend(g_blocks, &b->Links);
  g_by_number.push_back(b);
  g_current = b;
}

void append_stmt(uint32_t s) {
  if (!g_current) open_block();
  auto* n = reinterpret_cast<StmtBlockStmt*>(LnkListNewNode(g_current->Stmts, sizeof(StmtBlockStmt)));
  n->Stmt = s;
  LnkListAppend(g_current->Stmts, &n->Links);
  // A statement without a StmtInfo entry still joins the block, but AnStmtBlock cannot find it.
  if (StmtInfo* i = info(s)) i->Block = (uint32_t)g_current->Number;
}

// Marks the statements that must start a block because of s: s itself, its branch targets, or the
// statement control reaches after it. Works on the rewritten form of s, so step calls it after the
// rewrites.
void mark_leaders(uint32_t s) {
  HilStmt* h = hilStmt(s);
  switch (h->STMT_KIND) {
    case STMT_KIND_BLOCK:
      mark_leader(s);
      if (h->StNext) mark_leader(h->StNext);
      else report("StNext in STMT_KIND_BLOCK entry is NULL");
      break;
    case STMT_KIND_ENTER:
      mark_leader(s);
      if (h->StNext) mark_leader(h->StNext);
      break;
    case STMT_KIND_EVAL: {
      // The last evaluation before an END gets a block of its own.
      HilStmt* n = hilStmt(h->StNext);
      if (n && n->STMT_KIND == STMT_KIND_EXIT && reinterpret_cast<HilExitStmt*>(n)->EXIT_KIND == EXIT_KIND_END)
        mark_leader(s);
      break;
    }
    case STMT_KIND_EXIT: {
      auto* x = AnSt<HilExitStmt>(s);
      switch (x->EXIT_KIND) {
        case EXIT_KIND_NEXT_ITER:
          // Sees just the CYCLEs that step left alone; those it could resolve are GOTOs by now and
          // go through the FLOW case.
          if (h->SRC_KIND == SRC_KIND_F_CYCLE) {
            if (h->StNext) mark_leader(h->StNext);
            if (uint32_t e = AnLoopBodyLast(x->StartStmt)) mark_leader(e);
          }
          break;
        case EXIT_KIND_LEAVE_LOOP:
          if (h->SRC_KIND == SRC_KIND_F_EXIT && h->StNext) mark_leader(h->StNext);
          break;
        case EXIT_KIND_RETURN:
          if (h->StNext) mark_leader(h->StNext);
          break;
        case EXIT_KIND_END: {
          HilStmt* n = hilStmt(h->StNext);
          if (n && n->SRC_KIND == SRC_KIND_F_DECLARE && n->STMT_KIND == STMT_KIND_DECLARE &&
              reinterpret_cast<HilDeclareStmt*>(n)->DECLARE_KIND == DECLARE_KIND_FORMAT)
            mark_leader(h->StNext);
          break;
        }
        // These kinds mark nothing, so the next statement stays in the same block unless something
        // else makes it a leader.
        case EXIT_KIND_PAUSE:
        case EXIT_KIND_STOP:
        case EXIT_KIND_LEAVE_BLOCK:
        case EXIT_KIND_LEAVE_BEFORE_BLOCK:
        case EXIT_KIND_LEAVE_AFTER_BLOCK:
        case EXIT_KIND_LEAVE_FLOW:
        case EXIT_KIND_CONTINUE_FLOW:
          break;
        default: report("EXIT_KIND of STMT_KIND_EXIT is not recognized"); break;
      }
      break;
    }
    case STMT_KIND_FLOW: {
      auto* f = AnSt<HilFlowStmt>(s);
      // Both the targets and the fall-through statement start blocks. For a plain GOTO there are
      // no cases and DefaultStmt is the target label.
      if (f->DefaultStmt) mark_leader(f->DefaultStmt);
      for (uint32_t k = 0; k < f->NbrOfCases; ++k)
        if (uint32_t t = hilFlowCases(f)[k].TargetStmt) mark_leader(t);
      if (f->h.StNext) mark_leader(f->h.StNext);
      else internal_check_report("anstblk", __LINE__, "StNext in STMT_KIND_FLOW entry of S.%d is NULL", (int)s);
      break;
    }
    // A label marks itself whether or not a branch to it has been seen. A backward GOTO depends on
    // this: its own mark comes after the label was placed and could no longer split that block.
    case STMT_KIND_LABEL: mark_leader(s); break;
    case STMT_KIND_LOOP: {
      auto* l = AnSt<HilLoopStmt>(s);
      if (l->BodyStmts) mark_leader(l->BodyStmts);
      if (l->h.StNext) mark_leader(l->h.StNext);
      else report("StNext in STMT_KIND_LOOP entry is NULL");
      break;
    }
    default: break;
  }
}

int step(uint32_t s);

// The pending label of a target statement, taken off the list.
uint32_t take_label(uint32_t target) {
  // Walks by the address of the link, so removing the first entry updates g_labels too. Taking the
  // entry off keeps the label from being inserted twice.
  for (LABEL_LIST** p = &g_labels; *p; p = &(*p)->Next)
    if ((*p)->Target == target) {
      uint32_t l = (*p)->Label;
      *p = (*p)->Next;
      return l;
    }
  return 0;
}

// Several CYCLEs or EXITs to one target share a label. The new label statement is not placed here;
// step inserts it when the walk reaches the target, so the target must lie ahead.
uint32_t label_for(uint32_t target) {
  for (LABEL_LIST* p = g_labels; p; p = p->Next)
    if (p->Target == target) return p->Label;
  uint32_t l = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
  auto* r = static_cast<LABEL_LIST*>(QRL_ALLOC(sizeof(LABEL_LIST), LT_ASTI_A, "struct LABEL_LIST"));
  r->Target = target;
  r->Label = l;
  r->Next = g_labels;
  g_labels = r;
  return l;
}

// The statement of a text tree's first statement (the unit's procedure).
uint32_t unit_proc() {
  auto* e = AnSt<HilEnterStmt>(hilComP->FirstStmt);
  return e && e->h.STMT_KIND == STMT_KIND_ENTER ? e->Name : 0;
}

// Moves one DO bound into an assignment before the loop and leaves a read of the temporary in its
// slot. The slot is passed as a function so that its address is worked out afresh from the
// statement index after new items have been created.
void bound_to_temp(uint32_t s, uint32_t* slot_of(HilLoopStmt*)) {
  uint32_t old = *slot_of(AnSt<HilLoopStmt>(s));
  if (!old || !text_has_call(old)) return;
  // Only INTEGER bounds: a temporary of another type would change the
  // value of a REAL or a longer INTEGER bound.
  if (hilText(old)->TxResultType != DT_LONG_INTEGER) return;
  HilTextId temp = ScNewScalarTemp(DT_LONG_INTEGER);
  HilDictId var(hilTxOpnds(hilText(temp.raw()))[0]);
  if (uint32_t p = unit_proc()) hilSetOwner(var, HilDictId(p), HilDictId());
  HilStmtId a = ScMakeAssign(temp, HilTextId(old));
  InsertBeforeCurrStmt(a);
  // The assignment now comes first, so it has to start a block where the loop would have. The loop
  // keeps its own mark and opens another block after it.
  if (is_leader(s)) mark_leader(a.raw());
  // The assignment is stepped by hand so that it is rewritten and appended ahead of the loop.
  step(a.raw());
  // The assignment already holds the temporary's tree as its target, so the loop gets a copy,
  // switched to the other side.
  HilTextId use = hilChangeTxSide(hilCopyTextTree(temp), 2);
  *slot_of(AnSt<HilLoopStmt>(s)) = use.raw();
}

// The per-statement step; returns the walker's answer.
int step(uint32_t s) {
  // A pending label goes before its target.
  if (uint32_t l = take_label(s)) {
    InsertBeforeCurrStmt(HilStmtId(l));
    step(l);
  }
  HilStmt* h = hilStmt(s);
  if (h->STMT_KIND == STMT_KIND_FLOW && AnSt<HilFlowStmt>(s)->NbrOfCases == 1 && AnOptLevel() > 3)
    NormalizeFlowCondition(s);
  // An IF block that only holds a GOTO becomes a logical IF.
  if (h->STMT_KIND == STMT_KIND_FLOW) {
    auto* f = AnSt<HilFlowStmt>(s);
    // Requires one case and no ELSE, with a body that is, apart from leading null statements, a
    // single unconditional GOTO. For IF (c) THEN, GOTO 10, END IF the case target becomes label 10
    // itself.
    if ((f->Flags & HF_IS_STRUCTURED) && !f->DefaultStmt && f->NbrOfCases == 1 && h->SRC_KIND == SRC_KIND_F_IF_BLOCK) {
      uint32_t t = hilFlowCases(f)[0].TargetStmt;
      while (t && hilStmt(t)->STMT_KIND == STMT_KIND_NULL) t = hilStmt(t)->StNext;
      HilStmt* ts = hilStmt(t);
      if (ts && ts->STMT_KIND == STMT_KIND_FLOW && AnSt<HilFlowStmt>(t)->NbrOfCases == 0 &&
          AnSt<HilFlowStmt>(t)->DefaultStmt) {
        HilStmt* after = hilStmt(ts->StNext);
        if (!after || (after->STMT_KIND == STMT_KIND_EXIT && after->SRC_KIND == SRC_KIND_F_ENDIF)) {
          f->Flags &= (uint16_t)~HF_IS_STRUCTURED;
          // Done before mark_leaders, which then marks the GOTO's destination instead of the GOTO.
          hilFlowCases(f)[0].TargetStmt = AnSt<HilFlowStmt>(t)->DefaultStmt;
          h->SRC_KIND = SRC_KIND_F_IF_LOGICAL;
        }
      }
    }
  }
  // CYCLE and EXIT become GOTOs.
  if (h->STMT_KIND == STMT_KIND_EXIT && (h->SRC_KIND == SRC_KIND_F_CYCLE || h->SRC_KIND == SRC_KIND_F_EXIT)) {
    auto* x = AnSt<HilExitStmt>(s);
    HilStmt* loop = hilStmt(x->StartStmt);
    if (loop && loop->STMT_KIND == STMT_KIND_LOOP) {
      // CYCLE continues at the last statement of the loop body, EXIT at the statement after the
      // loop.
      uint32_t target = h->SRC_KIND == SRC_KIND_F_CYCLE ? AnLoopBodyLast(x->StartStmt) : loop->StNext;
      // Control falls through to the target anyway, so the CYCLE is dropped and enters no block.
      if (h->SRC_KIND == SRC_KIND_F_CYCLE && target && h->StNext == target) {
        DeleteCurrStmt();
        return 0;
      }
      if (target) {
        uint32_t label = label_for(target);
        HilStmtId g = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0);
        AnSt<HilFlowStmt>(g.raw())->DefaultStmt = label;
        if (StmtInfo* gi = info(g.raw())) {
          gi->Flags &= (uint16_t)~SI_BLOCK_LEADER;
          // The GOTO takes over the leader mark of the statement it replaces; otherwise a block
          // due to start here would run on from the previous one.
          if (is_leader(s)) gi->Flags |= SI_BLOCK_LEADER;
        }
        InsertBeforeCurrStmt(g);
        DeleteCurrStmt();
        s = g.raw();
        h = hilStmt(s);
      }
    }
  }
  if (h->STMT_KIND == STMT_KIND_LOOP && h->SRC_KIND == SRC_KIND_F_DO) {
    // Initial, final and step values are moved in this order, so their calls run in that order
    // before the loop.
    bound_to_temp(s, [](HilLoopStmt* l) { return &l->InitialVal; });
    bound_to_temp(s, [](HilLoopStmt* l) { return &l->FinalVal; });
    bound_to_temp(s, [](HilLoopStmt* l) { return &l->StepVal; });
  }
  rewrite_expressions(s);
  mark_leaders(s);
  // Tested after mark_leaders because a label or ENTER marks itself there. With S1 an assignment,
  // S2 a conditional GOTO to label S4 and S3 another assignment, S1 and S2 form block 1; S2 marks
  // S3 and S4, which open blocks 2 and 3.
  if (is_leader(s) || !g_current) open_block();
  append_stmt(s);
  return hilStmt(s)->STMT_KIND == STMT_KIND_ENTER ? 3 : 0;
}

int walk_step(HilStmtId s) { return step(s.raw()); }

}  // namespace

// An earlier build must be ended with DestroyStBlk first: old leader marks are not cleared here,
// and the lifetime handle is overwritten. The returned list belongs to that lifetime and is gone
// after DestroyStBlk.
LINKED_LIST* AnStBlk(uint32_t first, uint32_t last, int kind) {
  AnCallerKind = kind;
  g_counter = 1;
  g_current = nullptr;
  g_labels = nullptr;
  g_by_number.assign(1, nullptr);
  mark_leader(first);
  int32_t count = hilComP->Tables[HIL_TABLE_ST].NextIndex;
  // The size follows the statement table, 24 bytes per index: 100 gives 2400, and an empty table
  // still asks for 24.
  StmtBlockLifetime = qrlCreateLifetime((uint32_t)(24 * (count > 0 ? count : 1)), __FILE__, __LINE__);
  g_blocks = LnkListCreate(StmtBlockLifetime);
  uint32_t head = first;
  StmtWalk(&head, HilStmtId(last), walk_step, nullptr);
  return g_blocks;
}

// Gives null for a statement that has no StmtInfo or is in no block, and for all statements once
// the blocks are destroyed.
StmtBlock* AnStmtBlock(uint32_t stmt) {
  StmtInfo* i = info(stmt);
  if (!i || !i->Block || i->Block >= g_by_number.size()) return nullptr;
  return g_by_number[i->Block];
}

void DestroyStBlk() {
  // The statements' block numbers now name nothing, and their leader marks
  // do not carry over into the next build.
  for (size_t b = 1; b < g_by_number.size(); ++b) {
    LINKED_LIST* l = g_by_number[b]->Stmts;
    for (LINKED_LIST_NODE* q = LnkListFirst(l); q; q = LnkListNext(l, q))
      if (StmtInfo* i = info(reinterpret_cast<StmtBlockStmt*>(q)->Stmt)) {
        i->Block = 0;
        i->Flags &= (uint16_t)~SI_BLOCK_LEADER;
      }
  }
  // The lists walked above live in this lifetime, so it can be freed only after the loop. A
  // repeated call finds just slot 0 and a zero handle, and frees nothing.
  if (StmtBlockLifetime) qrlfreeLifetime(StmtBlockLifetime, 0, __FILE__, __LINE__);
  StmtBlockLifetime = 0;
  g_blocks = nullptr;
  g_current = nullptr;
  g_by_number.assign(1, nullptr);
}

void DumpStmtBlocks(LINKED_LIST* blocks) {
  if (!blocks) return;
  for (LINKED_LIST_NODE* p = LnkListFirst(blocks); p; p = LnkListNext(blocks, p)) {
    // The cast relies on Links being at the start of StmtBlock, as open_block does when it creates
    // the node.
    auto* b = reinterpret_cast<StmtBlock*>(p);
    listing_printf(" B.%-d(%-8X)\n", b->Number, AnStableId(b));
    listing_printf(" ------------------\n");
    for (LINKED_LIST_NODE* q = LnkListFirst(b->Stmts); q; q = LnkListNext(b->Stmts, q)) {
      uint32_t s = reinterpret_cast<StmtBlockStmt*>(q)->Stmt;
      listing_printf("  S.%-4d ", (int)s);
      put_stmt_trace(HilStmtId(s));
    }
    listing_printf("\n");
  }
}
