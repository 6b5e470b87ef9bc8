// Unreachable code and dead statements: the CFG nodes the entry cannot
// reach are cut out and their statements marked; GOTOs to the next
// statement are marked; the marked statements are deleted, decided
// branches resolved and loops whose end is never reached flattened.
#include <unordered_map>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/msg.h"
#include "opt/optcore.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

// Marking and deleting are separate stages, joined by the SI_TO_BE_REMOVED flag in the statements'
// StmtInfo records. AnMkDead floods the CFG from its entry and flags statements in nodes the flood
// misses, and mark_redundant_goto flags jumps that change nothing; neither deletes. AnRmDead then
// walks the statement list twice: the first walk fills the file-level state, the second deletes
// simple flagged statements in its pre step and resolves or flattens compound ones in its post
// step. Replacement code goes in front of the current statement, which is deleted afterwards.
void report(const char* text) { internal_check_report("andead", __LINE__, "%s", text); }

// A statement without a StmtInfo record counts as unmarked and is therefore kept.
bool marked(uint32_t s) {
  StmtInfo* i = AnStmtInfo(HilStmtId(s));
  return i && (i->Flags & SI_TO_BE_REMOVED);
}

// Relies on CFG_LIVE, so the answer holds only after AnMkDead has finished its flood. A statement
// with no record, no node or no graph counts as not live.
bool node_live(uint32_t s) {
  StmtInfo* i = AnStmtInfo(HilStmtId(s));
  if (!i || !i->CfgNode || !CurCfg || !CfgNodeInUse(CurCfg, (int32_t)i->CfgNode)) return false;
  return CfgNode(CurCfg, (int32_t)i->CfgNode)->flags & CFG_LIVE;
}

// The walks' state.
std::unordered_map<uint32_t, uint32_t> g_enddo;
// Once this is set, AnRmDead skips the deleting walk altogether and returns 0.
bool g_assigned_goto;
int32_t g_removed;
bool g_report;

int goto_step(HilStmtId sid) {
  uint32_t s = sid.raw();
  HilStmt* h = hilStmt(s);
  if (h->STMT_KIND == STMT_KIND_FLOW && (h->SRC_KIND == SRC_KIND_F_GOTO || h->SRC_KIND == SRC_KIND_C_GOTO)) {
    auto* f = AnSt<HilFlowStmt>(s);
    // DefaultStmt must be nonzero because StNext is 0 at the end of a list, and a jump without a
    // target would then compare equal. A GOTO to S.11 directly followed by S.11 is flagged;
    // followed by S.12 it is not.
    if (f->NbrOfCases == 0 && f->DefaultStmt && h->StNext == f->DefaultStmt)
      if (StmtInfo* i = AnStmtInfo(sid)) i->Flags |= SI_TO_BE_REMOVED;
  }
  return h->STMT_KIND == STMT_KIND_ENTER ? 3 : 0;
}

// Needs a walk of its own before deletion: remove_pre deletes a marked ENDDO exit, yet remove_post
// must still find that exit from its loop. g_enddo therefore maps the loop's statement number to
// the exit's.
int scan_step(HilStmtId sid) {
  uint32_t s = sid.raw();
  HilStmt* h = hilStmt(s);
  if (h->STMT_KIND == STMT_KIND_EXIT && AnSt<HilExitStmt>(s)->EXIT_KIND == EXIT_KIND_NEXT_ITER &&
      h->SRC_KIND == SRC_KIND_F_ENDDO)
    g_enddo[AnSt<HilExitStmt>(s)->StartStmt] = s;
  if (h->SRC_KIND == SRC_KIND_F_ASSIGNED_GOTO) g_assigned_goto = true;
  return h->STMT_KIND == STMT_KIND_ENTER ? 3 : 0;
}

void message(uint32_t s) {
  if (g_report) MsgIssueVal(23, HilStmtId(s), 0, 0);
}

// Whether a statement list holds a statement that is not to be removed,
// nested ones included.
bool holds_live(uint32_t head, int depth = 0) {
  // Nesting deeper than 200 is answered with true, so a loop is kept rather than deleted after an
  // incomplete search.
  if (depth > 200) return true;
  for (uint32_t t = head; t; t = hilStmt(t)->StNext) {
    if (!marked(t)) return true;
    HilStmt* x = hilStmt(t);
    if (x->STMT_KIND == STMT_KIND_LOOP && holds_live(AnSt<HilLoopStmt>(t)->BodyStmts, depth + 1)) return true;
    // Only a structured flow statement holds its targets as nested lists. In an unstructured one
    // they are jump destinations, and following them would count statements outside the list being
    // examined.
    if (x->STMT_KIND == STMT_KIND_FLOW && (x->Flags & HF_IS_STRUCTURED)) {
      auto* f = AnSt<HilFlowStmt>(t);
      if (holds_live(f->DefaultStmt, depth + 1)) return true;
      for (uint16_t k = 0; k < f->NbrOfCases; ++k)
        if (holds_live(hilFlowCases(AnSt<HilFlowStmt>(t))[k].TargetStmt, depth + 1)) return true;
    }
  }
  return false;
}

int remove_pre(HilStmtId sid) {
  uint32_t s = sid.raw();
  HilStmt* h = hilStmt(s);
  // A DO loop never reached at its head whose body a branch enters (a
  // program told that this is not allowed) keeps its body and stays.
  if (marked(s) && h->STMT_KIND == STMT_KIND_LOOP && holds_live(AnSt<HilLoopStmt>(s)->BodyStmts)) return 0;
  // A marked flow statement is passed over here because its blocks may hold statements that must
  // first be moved out; remove_post deletes it after that.
  if (marked(s) && h->STMT_KIND != STMT_KIND_FLOW) {
    message(s);
    DeleteCurrStmt();
    ++g_removed;
    return 0;
  }
  return h->STMT_KIND == STMT_KIND_ENTER ? 3 : 0;
}

// The zero takes the type of the step it is compared with, so a REAL step meets a REAL zero.
HilTextId zero_of(uint32_t type) {
  HilTextId z = hilCreateIntImm(0);
  if (type != DT_LONG_INTEGER) z = hilConvertTo(z, type);
  return z;
}

// Each use gets a tree of its own: flatten_loop needs InitialVal once for the index assignment and
// twice in the guard, while the loop still holds its own.
HilTextId copy(uint32_t t) { return hilCopyTextTree(HilTextId(t)); }

// A structured IF or SELECT that control never reaches at its head can
// still hold statements reached by a branch into one of its blocks (a
// program told that this is not allowed): they are live, and must not go
// with the statement.  Each block that still holds statements is moved in
// front of it in order, the ones before the last ending in a GO TO past
// them all, and the block's own exit is dropped.  A construct resolved into
// the block that starts at taken keeps that block first, where control
// falls into it, and the live blocks of the other parts after it.
void keep_live_blocks(uint32_t s, uint32_t taken = 0) {
  auto* f = AnSt<HilFlowStmt>(s);
  std::vector<uint32_t> heads;
  if (taken) heads.push_back(taken);
  for (uint16_t k = 0; k < f->NbrOfCases; ++k)
    if (hilFlowCases(f)[k].TargetStmt != taken) heads.push_back(hilFlowCases(f)[k].TargetStmt);
  if (f->DefaultStmt != taken) heads.push_back(f->DefaultStmt);
  std::vector<std::vector<uint32_t>> blocks;
  for (uint32_t head : heads) {
    std::vector<uint32_t> stmts;
    // The statement numbers are gathered before anything moves, because unlinking and reinserting
    // change the StNext links followed here.
    for (uint32_t t = head; t; t = hilStmt(t)->StNext) {
      HilStmt* x = hilStmt(t);
      // Only an exit that leaves this very construct ends the block. An exit of another construct
      // has a different StartStmt and is collected like an ordinary statement.
      if (x->STMT_KIND == STMT_KIND_EXIT && AnSt<HilExitStmt>(t)->EXIT_KIND == EXIT_KIND_LEAVE_FLOW &&
          AnSt<HilExitStmt>(t)->StartStmt == s)
        break;
      stmts.push_back(t);
    }
    // The taken block counts as live even if it is empty or fully marked. Its place in the
    // sequence yields the GO TO that carries control past the live blocks of the other parts;
    // without it control would fall into them.
    bool live = taken && head == taken;
    for (uint32_t t : stmts) live = live || !marked(t);
    if (live) blocks.push_back(stmts);
  }
  if (blocks.empty()) return;
  // A single block simply falls through and needs no label. Three blocks A, B, C become A, GO TO
  // L, B, GO TO L, C, L.
  uint32_t after = blocks.size() > 1 ? hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw() : 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    for (uint32_t t : blocks[b]) {
      // Marked statements are unlinked as well but not put back, which drops them here.
      hilUnlinkStmt(HilStmtId(t));
      if (!marked(t)) InsertBeforeCurrStmt(HilStmtId(t));
    }
    if (after && b + 1 < blocks.size()) {
      HilStmtId go = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0);
      AnSt<HilFlowStmt>(go.raw())->DefaultStmt = after;
      InsertBeforeCurrStmt(go);
    }
  }
  if (after) InsertBeforeCurrStmt(HilStmtId(after));
}

// Puts the one outcome of a decided branch in front of the statement, reading that outcome from
// the executable edges of the CFG. It deletes nothing itself; remove_post does so afterwards. For
// a node without outgoing edges no edge is found and nothing is inserted.
void resolve_flow(uint32_t s) {
  auto* f = AnSt<HilFlowStmt>(s);
  uint16_t src = f->h.SRC_KIND;
  StmtInfo* si = AnStmtInfo(HilStmtId(s));
  int32_t n = si ? (int32_t)si->CfgNode : 0;
  DIRECTED_GRAPH* g = CurCfg;
  // With a single way out, the node is expected to lead over a virtual edge to the node that
  // carries the real branch edges, so the search moves on to that one.
  if (g && CfgNodeInUse(g, n) && g->nodes[n].out_degree == 1) {
    int32_t e = g->nodes[n].first_out;
    if (CfgEdge(g, e)->kind != BR_VIRTUAL) report("Edgekind BR_VIRTUAL is expected.");
    else n = g->edges[e].dest;
  }
  // Stays 0 when no executable edge is found or the chosen block is empty; then no code takes the
  // statement's place.
  uint32_t d = 0;
  int32_t kind = -1, executable = 0;
  if (g && CfgNodeInUse(g, n))
    for (int32_t e = g->nodes[n].first_out; e; e = g->edges[e].next_out) {
      CFG_EDGE* p = CfgEdge(g, e);
      if (!(p->flags & CFGE_EXECUTABLE)) continue;
      ++executable;
      kind = p->kind;
      f = AnSt<HilFlowStmt>(s);
      // Case edges count up from BR_CASEZERO: kind BR_CASEZERO + 2 selects element 2, the third
      // case. The bound keeps other edge kinds from indexing past the case array.
      if (p->kind == BR_DEFAULTS) d = f->DefaultStmt;
      else if (p->kind >= BR_CASEZERO && (uint32_t)(p->kind - BR_CASEZERO) < f->NbrOfCases)
        d = hilFlowCases(f)[p->kind - BR_CASEZERO].TargetStmt;
    }
  if (executable > 1) internal_check_report("andead", __LINE__, "FLOW stmt S.%i can not be removed", (int)s);
  f = AnSt<HilFlowStmt>(s);
  if (src == SRC_KIND_F_ARITH_IF || src == SRC_KIND_F_COMPUTED_GOTO || src == SRC_KIND_F_ASSIGNED_GOTO) {
    // No GOTO is made when the destination is the statement that follows anyway.
    if (d && d != f->h.StNext) {
      HilStmtId go = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0);
      AnSt<HilFlowStmt>(go.raw())->DefaultStmt = d;
      InsertBeforeCurrStmt(go);
    }
  } else if ((f->Flags & HF_IS_STRUCTURED) && executable && kind != BR_NEXTSTMT && d) {
    keep_live_blocks(s, d);
  }
}

// The loop's end is never reached, so its body runs at most once and can stand as straight code.
// What results is the index assignment, a guard that jumps past the body if the trip count may be
// zero, the body, and the label the guard jumps to.
void flatten_loop(uint32_t s) {
  auto* l = AnSt<HilLoopStmt>(s);
  uint16_t src = l->h.SRC_KIND;
  if (src == SRC_KIND_F_DO && l->IndexVar && l->InitialVal) {
    HilTextId lhs = hilChangeTxSide(copy(l->IndexVar), 1);
    InsertBeforeCurrStmt(ScMakeAssign(lhs, copy(AnSt<HilLoopStmt>(s)->InitialVal)));
  }
  l = AnSt<HilLoopStmt>(s);
  int not_constant = 0;
  DoTripCount(s, &not_constant);
  uint32_t label = 0;
  HilTextId cond;
  if (not_constant) {
    if (src == SRC_KIND_F_DO && l->InitialVal && l->FinalVal && l->StepVal) {
      uint32_t st = hilText(l->StepVal)->TxResultType;
      // The step's sign may be unknown until run time, so both directions are tested, and the
      // guard is the negation of their OR. For 5 to 3 by 1, up and down are both false and the
      // body is skipped; for 1 to 3 by 1, up is true and the body runs. A zero step makes both
      // false and skips the body.
      HilTextId up = hilCreateBinary(OP_AND, DT_LONG_LOGICAL,
                                     hilCreateBinary(OP_GT, DT_LONG_LOGICAL, copy(l->StepVal), zero_of(st)),
                                     hilCreateBinary(OP_LE, DT_LONG_LOGICAL, copy(AnSt<HilLoopStmt>(s)->InitialVal),
                                                     copy(AnSt<HilLoopStmt>(s)->FinalVal)));
      l = AnSt<HilLoopStmt>(s);
      HilTextId down = hilCreateBinary(OP_AND, DT_LONG_LOGICAL,
                                       hilCreateBinary(OP_LT, DT_LONG_LOGICAL, copy(l->StepVal), zero_of(st)),
                                       hilCreateBinary(OP_GE, DT_LONG_LOGICAL, copy(AnSt<HilLoopStmt>(s)->InitialVal),
                                                       copy(AnSt<HilLoopStmt>(s)->FinalVal)));
      cond = hilCreateUnary(OP_NOT, DT_LONG_LOGICAL, hilCreateBinary(OP_OR, DT_LONG_LOGICAL, up, down));
    } else if (src == SRC_KIND_F_DO_WHILE && l->WhileExpr) {
      cond = hilCreateUnary(OP_NOT, DT_LONG_LOGICAL, copy(l->WhileExpr));
    }
    if (cond) {
      // The label is created early because the test needs its number as a target, but it is
      // inserted only after the body has been moved.
      label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
      HilStmtId test = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, cond, 1);
      HilCase* c = &hilFlowCases(AnSt<HilFlowStmt>(test.raw()))[0];
      c->CHOICE_KIND = CHOICE_KIND_EQ;
      // The one case matches a true condition and branches to the label. There is no default
      // block, so a false condition falls into the body.
      c->LowValue = ScNewLogicalImmediate(1).raw();
      hilFlowCases(AnSt<HilFlowStmt>(test.raw()))[0].TargetStmt = label;
      InsertBeforeCurrStmt(test);
    }
  }
  l = AnSt<HilLoopStmt>(s);
  for (uint32_t t = l->BodyStmts; t;) {
    uint32_t next = hilStmt(t)->StNext;
    // The successor was saved above, since clearing the links and reinserting the statement lose
    // its old place in the list.
    hilStmt(t)->StPrev = hilStmt(t)->StNext = 0;
    InsertBeforeCurrStmt(HilStmtId(t));
    t = next;
  }
  // The body now belongs to the surrounding list; the loop must let go of it before remove_post
  // deletes the loop.
  AnSt<HilLoopStmt>(s)->BodyStmts = 0;
  if (label) InsertBeforeCurrStmt(HilStmtId(label));
}

int remove_post(HilStmtId sid) {
  uint32_t s = sid.raw();
  HilStmt* h = hilStmt(s);
  if (h->STMT_KIND == STMT_KIND_FLOW && marked(s)) {
    message(s);
    if (h->SRC_KIND != SRC_KIND_F_GOTO && h->SRC_KIND != SRC_KIND_F_IF_LOGICAL) resolve_flow(s);
    // Handles a construct whose head is unreachable. If the head is live, resolve_flow has already
    // moved the blocks that matter, and repeating it here would move them twice.
    if ((AnSt<HilFlowStmt>(s)->Flags & HF_IS_STRUCTURED) && !node_live(s)) keep_live_blocks(s);
    DeleteCurrStmt();
    ++g_removed;
    return 0;
  }
  if (h->STMT_KIND == STMT_KIND_LOOP) {
    auto it = g_enddo.find(s);
    // The mark is read from the exit's StmtInfo record through the number saved by scan_step,
    // since the exit itself may have left the body by now.
    if (it != g_enddo.end() && marked(it->second)) {
      flatten_loop(s);
      DeleteCurrStmt();
      ++g_removed;
    }
  }
  return 0;
}

}  // namespace

// Two kinds of exit are refused: the END statement, and an exit from a construct whose head is
// live, because keep_live_blocks uses that exit to find where a block ends.
void MarkStmtToBeRemoved(uint32_t stmt) {
  HilStmt* h = hilStmt(stmt);
  StmtInfo* i = AnStmtInfo(HilStmtId(stmt));
  if (!h || !i) return;
  if (h->STMT_KIND == STMT_KIND_EXIT) {
    auto* x = AnSt<HilExitStmt>(stmt);
    if (x->EXIT_KIND == EXIT_KIND_END) {
      if (i->Flags & SI_TO_BE_REMOVED) report("END stmt should not be marked ToBeRemoved");
      return;
    }
    if (x->EXIT_KIND == EXIT_KIND_LEAVE_FLOW && node_live(x->StartStmt)) return;
  }
  i->Flags |= SI_TO_BE_REMOVED;
}

void AnMkDead(uint32_t, uint32_t) {
  DIRECTED_GRAPH* g = CurCfg;
  if (!g) return;
  // Flags left by an earlier run would make the flood stop early and keep dead nodes, so they are
  // cleared first.
  for (int32_t k = 1; k <= g->max_nodes; ++k)
    if (CfgNodeInUse(g, k)) CfgNode(g, k)->flags &= (uint8_t)~CFG_LIVE;
  std::vector<int32_t> stack;
  if (CfgNodeInUse(g, CfgEntry(g))) {
    CfgNode(g, CfgEntry(g))->flags |= CFG_LIVE;
    stack.push_back(CfgEntry(g));
  }
  while (!stack.empty()) {
    int32_t x = stack.back();
    stack.pop_back();
    for (int32_t e = g->nodes[x].first_out; e; e = g->edges[e].next_out) {
      int32_t y = g->edges[e].dest;
      // A node is flagged when it is pushed, so it enters the stack once and cycles end. With
      // edges 1 to 2, 1 to 3 and 2 to 3, node 3 is pushed a single time.
      if (CfgNode(g, y)->flags & CFG_LIVE) continue;
      CfgNode(g, y)->flags |= CFG_LIVE;
      stack.push_back(y);
    }
  }
  // Starts only after the flood is complete, because MarkStmtToBeRemoved asks whether the nodes of
  // other statements are live.
  for (int32_t k = 1; k <= g->max_nodes; ++k) {
    if (!CfgNodeInUse(g, k)) continue;
    CFG_NODE* c = CfgNode(g, k);
    if (c->flags & CFG_LIVE) continue;
    if (!c->nstmts) {
      // The START node of several entries holds no statement.
      if (!(c->flags & CFG_START)) internal_check_report("andead", __LINE__, "No stmt in CFG node %i", k);
    }
    for (int32_t i = 0; i < c->nstmts; ++i) MarkStmtToBeRemoved(c->stmts[i]);
    DgraphIsolateNode(g, k);
  }
}

void mark_redundant_goto(uint32_t first, uint32_t last) {
  uint32_t head = first;
  StmtWalk(&head, HilStmtId(last), goto_step, nullptr);
}

// Returns the number of deletions made by the walk; a compound statement deleted as a whole counts
// once.
int32_t AnRmDead(uint32_t first, uint32_t last) {
  g_removed = 0;
  if (AnDumpA()) {
    listing_printf("\nDump parallel stmt table before AnRmDead ....\n\n");
    listing_printf("\nStmtId  ToBeRemoved flag\n");
    int32_t max = hilComP->Tables[HIL_TABLE_ST].NextIndex;
    for (int32_t s = 1; s < max; ++s) {
      StmtInfo* i = AnStmtInfo(HilStmtId((uint32_t)s));
      listing_printf("%6i  %7i\n", s, i ? (i->Flags & SI_TO_BE_REMOVED) : 0);
    }
  }
  g_enddo.clear();
  g_assigned_goto = false;
  uint32_t head = first;
  StmtWalk(&head, HilStmtId(last), scan_step, nullptr);
  // The marks stay set when the walk is skipped, although no statement is deleted.
  if (!g_assigned_goto) {
    g_report = OptionBoolAnywhere(OPTKW_rpt_inlist) || OptionBoolAnywhere(OPTKW_rpt_subject);
    head = first;
    StmtWalk(&head, HilStmtId(last), remove_pre, remove_post);
  }
  g_enddo.clear();
  if (AnDumpA()) {
    if (g_removed) {
      listing_printf("\nDump HIL table (structured view) after AnRmDead ...\n\n");
      PrtStmtList(1, hilComP->FirstStmt, 0);
      listing_printf("\n\n");
      PrtTextTable();
      listing_printf("\n\n");
      listing_flush();
    } else {
      listing_printf("\nNo statements removed by AnRmDead %d...\n\n", 0);
    }
  }
  return g_removed;
}
