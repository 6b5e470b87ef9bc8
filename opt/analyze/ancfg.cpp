// The control-flow graph of a statement range: one node per statement
// block (and a START node for a procedure with several entries), one
// typed edge per transfer of control; the DO trip count; the graph dump.
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilfor.h"
#include "hil/hiltext.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/optcore.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Walks the statement blocks from the first one with an explicit stack, lets the last statement of
// each block decide its outgoing edges, and returns the finished graph. AnCFG sets up a Builder
// that the helpers share through B; process picks a rule by statement kind, and the rules call
// edge, which numbers the target block, links it and pushes it for a later turn. STOP and RETURN
// wait in a list until the walk is over, because their edges need the END block's node. Edge
// ordinals come last, once no more edges are added.
constexpr const char* kUnit = "analyzer";

// __LINE__ is taken here, so every report carries the same line number and only the text tells the
// faults apart.
void report(const char* text) { internal_check_report("ancfg", __LINE__, "%s", text); }

// A block that ends the program, kept with its last statement until AnCFG knows the node of the
// END statement.
struct PendingExit {
  int32_t node;
  uint32_t stmt;
};

// The state of one AnCFG call; nothing in it outlives that call except the graph, which is
// returned.
struct Builder {
  DIRECTED_GRAPH* g = nullptr;
  // The number the next new block gets; AnCFG starts it at 2 when node 1 is the START node.
  int32_t next_number = 1;
  bool single_entry = true;
  std::vector<StmtBlock*> stack;
  std::vector<PendingExit> exits;
  // The END statement, set together with the graph's user_node; both stay 0 when the walk meets no
  // END.
  uint32_t end_stmt = 0;
};
// Points at a local of AnCFG and is null outside it, so the helpers work only during that call and
// two graphs cannot be built at once.
Builder* B;

// Gives a block its node on first use, so numbers follow the order in which blocks are first
// reached. Calling it again is harmless, which lets edge, loop_rule and the main loop all call it
// without checking first.
void give_number(StmtBlock* b) {
  if (b->CfgNode) {
    // The loop may be processed after the block behind it was numbered, so the flag is carried
    // over to the existing node here.
    if (b->Flags & SB_AFTER_LOOP) CfgNode(B->g, b->CfgNode)->flags |= CFG_AFTER_LOOP;
    return;
  }
  int32_t n = B->next_number++;
  // With the graph full the block keeps CfgNode 0, which edge and process take as having no node.
  if (n > B->g->max_nodes) return;
  b->CfgNode = n;
  CFG_NODE* c = CfgNode(B->g, n);
  int32_t count = LnkListCount(b->Stmts);
  c->nstmts = count;
  c->stmts = static_cast<uint32_t*>(
      qrlcalloc((uint32_t)(sizeof(uint32_t) * (size_t)(count ? count : 1)), AnState.CfgLifetime, __FILE__, __LINE__, "ST_INDEX"));
  int32_t k = 0;
  for (LINKED_LIST_NODE* p = LnkListFirst(b->Stmts); p; p = LnkListNext(b->Stmts, p)) {
    uint32_t s = reinterpret_cast<StmtBlockStmt*>(p)->Stmt;
    c->stmts[k++] = s;
    // Lets later code go from a statement straight to its node.
    if (StmtInfo* i = AnStmtInfo(HilStmtId(s))) i->CfgNode = (uint32_t)n;
  }
  if (b->Flags & SB_LOOP_BODY) c->flags |= CFG_LOOP_HEADER;
  if (b->Flags & SB_AFTER_LOOP) c->flags |= CFG_AFTER_LOOP;
}

// A block already waiting or already processed is not stacked again; this is what ends the walk on
// cyclic graphs.
void push(StmtBlock* b) {
  if (!b || (b->Flags & (SB_PROCESSED | SB_PUSHED))) return;
  b->Flags |= SB_PUSHED;
  B->stack.push_back(b);
}
// For a statement that gets no edge from here but whose block must still be visited and numbered.
void push_stmt(uint32_t s) { push(AnStmtBlock(s)); }

// Links two nodes and records the statements at both ends; source is 0 when the edge leaves the
// START node, which has no statements.
void add_edge_node(int32_t from, int32_t to, uint32_t source, uint32_t target, int32_t kind) {
  auto* e = static_cast<CFG_EDGE*>(DgraphAddEdge(B->g, from, to, nullptr));
  if (!e) return;
  *e = CFG_EDGE{0, source, target, kind, 0};
}

// An edge from node `from` to the block of `target`, then the push.
void edge(int32_t from, uint32_t target, int32_t kind, uint32_t source, bool do_push = true) {
  StmtBlock* t = AnStmtBlock(target);
  if (!t) return;
  give_number(t);
  if (!t->CfgNode) return;
  add_edge_node(from, t->CfgNode, source, target, kind);
  if (do_push) push(t);
}

HilExitStmt* as_exit(uint32_t s, uint8_t kind) {
  HilStmt* h = hilStmt(s);
  if (!h || h->STMT_KIND != STMT_KIND_EXIT) return nullptr;
  auto* x = reinterpret_cast<HilExitStmt*>(h);
  return x->EXIT_KIND == kind ? x : nullptr;
}
bool is_leave_flow(uint32_t s) { return as_exit(s, EXIT_KIND_LEAVE_FLOW) != nullptr; }

// The body's last statement of a loop; a BLOCK met on the way ends the
// search with its last statement.
uint32_t body_end(HilLoopStmt* l) {
  uint32_t last = 0;
  for (uint32_t s = l->BodyStmts; s; s = hilStmt(s)->StNext) {
    last = s;
    if (hilStmt(s)->STMT_KIND == STMT_KIND_BLOCK) return AnSt<HilBlockStmt>(s)->LastStmt;
  }
  return last;
}

// Case k gets the kind BR_CASEZERO + k, so the third case (k = 2) is BR_CASEZERO + 2. An entry
// without a target is reported and skipped, and the cases after it keep their own index.
void flow_cases(int32_t n, uint32_t s) {
  auto* f = AnSt<HilFlowStmt>(s);
  for (uint32_t k = 0; k < f->NbrOfCases; ++k) {
    uint32_t t = hilFlowCases(AnSt<HilFlowStmt>(s))[k].TargetStmt;
    if (!t) {
      report("TargetStmt in STMT_KIND_FLOW entry is NULL");
      continue;
    }
    edge(n, t, BR_CASEZERO + (int32_t)k, s);
  }
}

// A structured flow statement links its cases and then either its default or the next statement.
// An unstructured one links its branches itself, or hands them to a LEAVE_FLOW block that directly
// follows it.
void flow_rule(int32_t n, uint32_t s) {
  auto* f = AnSt<HilFlowStmt>(s);
  uint32_t next = f->h.StNext;
  if (!next) report("StNext in STMT_KIND_FLOW entry is NULL");
  if (f->Flags & HF_IS_STRUCTURED) {
    flow_cases(n, s);
    f = AnSt<HilFlowStmt>(s);
    if (!f->DefaultStmt) {
      if (next) edge(n, next, BR_NEXTSTMT, s);
    } else {
      edge(n, f->DefaultStmt, BR_DEFAULTS, s);
      // With a default present, control does not pass from here to the next statement, so its
      // block is only put on the stack.
      if (next) push_stmt(next);
    }
    return;
  }
  bool branches = (f->Flags & HF_NO_FALLTHROUGH) || f->DefaultStmt || f->h.SRC_KIND == SRC_KIND_F_COMPUTED_GOTO;
  if (next && is_leave_flow(next) && branches) {
    // The virtual edge ties the two blocks together; leave_flow_rule looks back at this statement
    // and gives the LEAVE_FLOW block the outgoing edges.
    edge(n, next, BR_VIRTUAL, s);
    return;
  }
  if (!f->DefaultStmt && !(f->Flags & HF_NO_FALLTHROUGH)) {
    if (next) edge(n, next, BR_NEXTSTMT, s);
  } else if (next) {
    push_stmt(next);
  }
  f = AnSt<HilFlowStmt>(s);
  if (f->DefaultStmt) edge(n, f->DefaultStmt, BR_DEFAULTS, s);
  flow_cases(n, s);
}

// Counterpart of the virtual edges made by flow_rule and exit_rule: when the statement before this
// LEAVE_FLOW already moved control elsewhere, the edge for that transfer leaves from this block.
// Otherwise control goes on behind the flow statement.
void leave_flow_rule(int32_t n, uint32_t s) {
  auto* x = AnSt<HilExitStmt>(s);
  uint32_t p = x->h.StPrev;
  HilStmt* ph = hilStmt(p);
  if (ph && ph->STMT_KIND == STMT_KIND_FLOW) {
    auto* f = AnSt<HilFlowStmt>(p);
    if (!(f->Flags & HF_IS_STRUCTURED) && f->DefaultStmt) {
      edge(n, f->DefaultStmt, BR_DEFAULTS, s);
      return;
    }
    if ((!(f->Flags & HF_IS_STRUCTURED) && (f->Flags & HF_NO_FALLTHROUGH)) || ph->SRC_KIND == SRC_KIND_F_COMPUTED_GOTO) {
      for (uint32_t k = 0; k < AnSt<HilFlowStmt>(p)->NbrOfCases; ++k)
        if (uint32_t t = hilFlowCases(AnSt<HilFlowStmt>(p))[k].TargetStmt) edge(n, t, BR_CASEZERO + (int32_t)k, s);
      // A computed GO TO whose index is out of range goes on after it.
      if (ph->SRC_KIND == SRC_KIND_F_COMPUTED_GOTO && !(f->Flags & HF_NO_FALLTHROUGH)) {
        auto* start = AnSt<HilFlowStmt>(x->StartStmt);
        uint32_t after = start && (start->Flags & HF_IS_STRUCTURED) ? start->h.StNext : x->h.StNext;
        if (after) edge(n, after, BR_FALLTHRU, s);
      }
      return;
    }
  }
  if (ph && ph->STMT_KIND == STMT_KIND_EXIT) {
    auto* px = AnSt<HilExitStmt>(p);
    if (px->EXIT_KIND == EXIT_KIND_NEXT_ITER) {
      // A CYCLE goes to the last statement of the loop body, not to the loop statement; the edge
      // to the next iteration starts there.
      if (uint32_t e = AnLoopBodyLast(px->StartStmt)) edge(n, e, BR_CYCLE, s);
      return;
    }
    if (px->EXIT_KIND == EXIT_KIND_LEAVE_LOOP) {
      if (HilStmt* l = hilStmt(px->StartStmt); l && l->StNext) edge(n, l->StNext, BR_EXITSTMT, s);
      return;
    }
    if (px->EXIT_KIND == EXIT_KIND_STOP || px->EXIT_KIND == EXIT_KIND_RETURN) {
      B->exits.push_back({n, s});
      return;
    }
  }
  // After a structured flow statement control resumes at that statement's successor; in other
  // cases it resumes at the one after the LEAVE_FLOW itself.
  auto* start = AnSt<HilFlowStmt>(x->StartStmt);
  uint32_t target = start && (start->Flags & HF_IS_STRUCTURED) ? start->h.StNext : x->h.StNext;
  if (target) edge(n, target, BR_FALLTHRU, s);
}

// Links the loop statement to its body and to the statement after the loop, and also adds the edge
// for the next iteration, which starts at the end of the body rather than at the loop statement.
void loop_rule(int32_t n, uint32_t s) {
  int not_constant = 0;
  int32_t trips = DoTripCount(s, &not_constant);
  auto* l = AnSt<HilLoopStmt>(s);
  // Only a trip count known to be 0 keeps the body from being entered; the -1 that DoTripCount
  // returns for an unknown count or for one-trip loops passes this test.
  if (!(not_constant == 0 && trips == 0)) {
    if ((l->Flags & HL_IS_PARALLEL) && l->BeforeStmts) {
      edge(n, l->BeforeStmts, BR_ENTERBEF, s);
    } else if (l->BodyStmts) {
      if (StmtBlock* b = AnStmtBlock(l->BodyStmts)) {
        // Set before edge is called, because give_number reads the flag when it makes the node; a
        // block that already has a node is marked directly.
        b->Flags |= SB_LOOP_BODY;
        if (b->CfgNode) CfgNode(B->g, b->CfgNode)->flags |= CFG_LOOP_HEADER;
      }
      edge(n, l->BodyStmts, BR_FRSTITER, s);
    }
    l = AnSt<HilLoopStmt>(s);
    uint32_t e = body_end(l);
    StmtBlock* d = e ? AnStmtBlock(e) : nullptr;
    if (d) {
      // The end of the body is usually not reached yet, but it needs a node now to be the start of
      // the edges below.
      give_number(d);
      if ((l->Flags & HL_IS_PARALLEL) && l->AfterStmts) edge(d->CfgNode, l->AfterStmts, BR_ENTERAFT, s);
      // Not pushed: this edge only closes the loop, and the body is reached through the entry
      // edges.
      if (l->BodyStmts) edge(d->CfgNode, l->BodyStmts, BR_NEXTITER, e, false);
    }
  } else if (l->BodyStmts) {
    // The body of a loop that never runs gets no entry edge from here, but its blocks are still
    // visited and numbered.
    push_stmt(l->BodyStmts);
  }
  l = AnSt<HilLoopStmt>(s);
  if (uint32_t next = l->h.StNext) {
    if (StmtBlock* b = AnStmtBlock(next)) {
      b->Flags |= SB_AFTER_LOOP;
      if (b->CfgNode) CfgNode(B->g, b->CfgNode)->flags |= CFG_AFTER_LOOP;
    }
    // BR_ZEROTRIP marks the path around the body when the count is unknown; with a known count the
    // same edge is a plain BR_NEXTSTMT.
    edge(n, next, not_constant ? BR_ZEROTRIP : BR_NEXTSTMT, s);
  }
}

// An I/O statement goes on to the next statement, and may also jump to the labels given for its
// error, end-of-file and similar conditions.
void io_rule(int32_t n, uint32_t s) {
  HilStmt* h = hilStmt(s);
  if (h->StNext) edge(n, h->StNext, BR_NEXTSTMT, s);
  else report("StNext in STMT_KIND_IO entry is NULL");
  auto* io = AnSt<HilIOStmt>(s);
  uint32_t size = io->SizeOfIOList, start = io->StartOfItemList;
  // Keyword and value words alternate in front of the item list. With size 6 and start 4 the pairs
  // at 0 and 2 are read and the items from 4 on are left alone; the test on k + 1 keeps the value
  // word inside the list.
  for (uint32_t k = 0; k + 1 < size && k < start; k += 2) {
    uint32_t kw = hilTail(AnSt<HilIOStmt>(s))[k] & 0xFF;
    uint32_t target = hilTail(AnSt<HilIOStmt>(s))[k + 1];
    if (!target) continue;
    if (kw == IO_KEYWORD_DUPKEY || kw == IO_KEYWORD_END || kw == IO_KEYWORD_EOR || kw == IO_KEYWORD_ERR ||
        kw == IO_KEYWORD_NOTFOUND)
      edge(n, target, BR_EXITIOST, s);
  }
}

// Turns each kind of exit into an edge to where control lands. Where a LEAVE_FLOW follows a STOP,
// RETURN, LEAVE_LOOP or CYCLE, a virtual edge leads there and leave_flow_rule makes the real
// transfer.
void exit_rule(int32_t n, uint32_t s) {
  auto* x = AnSt<HilExitStmt>(s);
  uint32_t next = x->h.StNext;
  switch (x->EXIT_KIND) {
    case EXIT_KIND_STOP:
    case EXIT_KIND_RETURN:
      if (!next) {
        report("StNext of STOP, PAUSE or RETURN is NULL");
        B->exits.push_back({n, s});
        return;
      }
      if (is_leave_flow(next)) edge(n, next, BR_VIRTUAL, s);
      else B->exits.push_back({n, s});
      // Nothing flows from a STOP or RETURN into the next statement, but the code there, possibly
      // another entry, has to be visited.
      push_stmt(next);
      return;
    case EXIT_KIND_PAUSE:
    case EXIT_KIND_LEAVE_BLOCK:
      if (next) edge(n, next, BR_NEXTSTMT, s);
      else report("StNext of PAUSE is NULL");
      return;
    case EXIT_KIND_END:
      // Names the exit node of the graph; AnCFG directs the pending exits to it.
      B->g->user_node = n;
      B->end_stmt = s;
      if (next) edge(n, next, BR_FALLTHRU, s);
      return;
    case EXIT_KIND_LEAVE_LOOP: {
      if (next && is_leave_flow(next)) {
        edge(n, next, BR_VIRTUAL, s);
        return;
      }
      if (next) push_stmt(next);
      if (HilStmt* l = hilStmt(x->StartStmt); l && l->StNext) edge(n, l->StNext, BR_EXITSTMT, s);
      return;
    }
    case EXIT_KIND_NEXT_ITER: {
      uint16_t src = x->h.SRC_KIND;
      // The ENDDO gets only the edge that leaves the loop, since loop_rule adds the one for the
      // next iteration. If the loop has AfterStmts, the exit runs through them and
      // EXIT_KIND_LEAVE_AFTER_BLOCK makes the edge.
      if (src == SRC_KIND_F_ENDDO) {
        if (!x->StartStmt) {
          report("StartStmt in STMT_KIND_EXIT entry is NULL");
          return;
        }
        if (hilStmt(x->StartStmt)->STMT_KIND != STMT_KIND_LOOP) {
          report("StarStmt of EXIT_KIND_NEXT_ITER is not a loop statement ");
          return;
        }
        auto* l = AnSt<HilLoopStmt>(x->StartStmt);
        if (!l->AfterStmts && l->h.StNext) edge(n, l->h.StNext, BR_FALLTHRU, s);
        return;
      }
      if (src == SRC_KIND_F_CYCLE || src == SRC_KIND_C_CONTINUE) {
        if (next && is_leave_flow(next)) {
          edge(n, next, BR_VIRTUAL, s);
          return;
        }
        if (next) push_stmt(next);
        uint32_t e = AnLoopBodyLast(x->StartStmt);
        if (!e || hilStmt(e)->SRC_KIND != SRC_KIND_F_ENDDO) {
          report("Can not find cycle statement's enddo stmt");
          return;
        }
        edge(n, e, BR_CYCLE, s);
      }
      return;
    }
    case EXIT_KIND_LEAVE_BEFORE_BLOCK:
    case EXIT_KIND_LEAVE_AFTER_BLOCK: {
      HilStmt* l = hilStmt(x->StartStmt);
      if (!l || l->STMT_KIND != STMT_KIND_LOOP) {
        report(x->EXIT_KIND == EXIT_KIND_LEAVE_BEFORE_BLOCK ? "StarStmt of leave_before_block is not a loop statement "
                                                            : "StarStmt of leave_before_block is not a loop statement ");
        return;
      }
      if (x->EXIT_KIND == EXIT_KIND_LEAVE_BEFORE_BLOCK) {
        if (uint32_t b = AnSt<HilLoopStmt>(x->StartStmt)->BodyStmts) edge(n, b, BR_EXITBEFO, s);
      } else if (l->StNext) {
        edge(n, l->StNext, BR_EXITAFTR, s);
      }
      return;
    }
    case EXIT_KIND_CONTINUE_FLOW: {
      HilStmt* f = hilStmt(x->StartStmt);
      if (f && f->STMT_KIND == STMT_KIND_FLOW) {
        // EndExpr serves as the index of the current case here, and control falls into the one
        // after it: EndExpr 2 leads to case 3. After the last case no edge is made.
        uint32_t k = x->EndExpr + 1;
        if (k < AnSt<HilFlowStmt>(x->StartStmt)->NbrOfCases)
          if (uint32_t t = hilFlowCases(AnSt<HilFlowStmt>(x->StartStmt))[k].TargetStmt) edge(n, t, BR_FALLTHRU, s);
      }
      return;
    }
    case EXIT_KIND_LEAVE_FLOW: leave_flow_rule(n, s); return;
    default: report("STMT_KIND_* is not recognized"); return;
  }
}

// Makes all edges that leave one block. The block is marked as processed first, so an edge back to
// itself does not stack it again.
void process(StmtBlock* b) {
  b->Flags |= SB_PROCESSED;
  give_number(b);
  int32_t n = b->CfgNode;
  if (!n) return;
  auto* lastp = reinterpret_cast<StmtBlockStmt*>(LnkListLast(b->Stmts));
  auto* firstp = reinterpret_cast<StmtBlockStmt*>(LnkListFirst(b->Stmts));
  if (!lastp) return;
  uint32_t s = lastp->Stmt;
  // With several entries, each block that begins with an ENTER becomes a successor of the START
  // node.
  if (!B->single_entry && hilStmt(firstp->Stmt)->STMT_KIND == STMT_KIND_ENTER)
    add_edge_node(1, n, 0, firstp->Stmt, BR_NEXTSTMT);
  if (AnTraceA())
    listing_printf(" < %s > Process statement block %08X(%03d) with LastStmtI S.%04d \n", kUnit, AnStableId(b),
                   b->Number, (int)s);
  HilStmt* h = hilStmt(s);
  switch (h->STMT_KIND) {
    case STMT_KIND_BLOCK: report("STMT_KIND_BLOCK should not be the last stmt of a Stmt Block"); break;
    case STMT_KIND_DATA:
    case STMT_KIND_DECLARE:
    case STMT_KIND_ENTER:
    case STMT_KIND_EVAL:
    case STMT_KIND_NULL:
    case STMT_KIND_PRAGMA:
      if (h->StNext) edge(n, h->StNext, BR_NEXTSTMT, s);
      else if (h->SRC_KIND != SRC_KIND_F_DECLARE && h->STMT_KIND != 0)
        report("StNext in DECLARE, ENTER, EVAL or NULL stmt is NULL");
      break;
    case STMT_KIND_IO: io_rule(n, s); break;
    case STMT_KIND_LABEL: {
      uint32_t next = h->StNext;
      StmtInfo* i = next ? AnStmtInfo(HilStmtId(next)) : nullptr;
      // The edge is made only when the next statement starts a block of its own.
      if (i && (i->Flags & SI_BLOCK_LEADER)) edge(n, next, BR_NEXTSTMT, s);
      break;
    }
    case STMT_KIND_LOOP: loop_rule(n, s); break;
    case STMT_KIND_FLOW: flow_rule(n, s); break;
    case STMT_KIND_EXIT: exit_rule(n, s); break;
    default: report("STMT_KIND_* is not recognized"); break;
  }
}

}  // namespace

const char* DumpEdgeKind(int32_t kind) {
  static const char* const labels[] = {
#define AN_BR(name, value, label) label,
#include "opt/analyze/anbr.def"
#undef AN_BR
  };
  if (kind >= BR_CASEZERO) return labels[BR_CASEZERO];
  if (kind < 0) return labels[BR_PSEUDO];
  return labels[kind];
}

// Returns the iteration count of a loop with constant bounds and step, 0 if it never runs, and -1
// if the count is unknown or the one-trip option applies. not_constant tells the last two apart:
// it is 1 only for the unknown count.
int32_t DoTripCount(uint32_t loop, int* not_constant) {
  if (OptionBool(OPTKW_asti_onetrip, HilStmtId(loop))) {
    *not_constant = 0;
    return -1;
  }
  auto* l = AnSt<HilLoopStmt>(loop);
  int k1 = 0, k2 = 0, k3 = 0;
  int32_t init = l->InitialVal ? GetIntVal(HilTextId(l->InitialVal), &k1) : 0;
  int32_t fin = l->FinalVal ? GetIntVal(HilTextId(l->FinalVal), &k2) : 0;
  int32_t step = l->StepVal ? GetIntVal(HilTextId(l->StepVal), &k3) : 0;
  // A step of 0 has no trip count: the loop counts as not constant.
  if (!l->InitialVal || !l->FinalVal || !l->StepVal || !k1 || !k2 || !k3 || step == 0) {
    *not_constant = 1;
    return -1;
  }
  // From 1 to 10 by 3 gives (10 + 3 - 1) / 3 = 4, and from 10 to 1 by -3 gives (1 - 3 - 10) / -3 =
  // 4. From 5 to 1 by 1 gives -3, which counts as 0. The 64-bit sum keeps extreme bounds from
  // overflowing.
  int64_t n = ((int64_t)fin + step - init) / step;
  *not_constant = 0;
  if (n <= 0) return 0;
  return n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

// Builds the graph for a list of blocks whose first one should begin with an ENTER. A graph from
// an earlier call lies in the lifetime released here, so pointers into it must not be used after
// this call.
DIRECTED_GRAPH* AnCFG(LINKED_LIST* blocks) {
  Builder b;
  B = &b;
  auto* first = reinterpret_cast<StmtBlock*>(LnkListFirst(blocks));
  int32_t nblocks = LnkListCount(blocks);
  uint32_t first_stmt = 0;
  if (first && LnkListFirst(first->Stmts)) first_stmt = reinterpret_cast<StmtBlockStmt*>(LnkListFirst(first->Stmts))->Stmt;
  HilStmt* fs = hilStmt(first_stmt);
  if (!fs || fs->STMT_KIND != STMT_KIND_ENTER) report("first block is not entry block ");
  b.single_entry = !(fs && fs->STMT_KIND == STMT_KIND_ENTER && AnSt<HilEnterStmt>(first_stmt)->NextEntry);
  // One node for each block, plus the START node if there are several entries; at least one even
  // for an empty list.
  int32_t n = nblocks + (b.single_entry ? 0 : 1);
  if (n < 1) n = 1;
  if (AnState.CfgLifetime) qrlfreeLifetime(AnState.CfgLifetime, 0, __FILE__, __LINE__);
  int32_t stmts = hilComP->Tables[HIL_TABLE_ST].NextIndex;
  AnState.CfgLifetime = qrlCreateLifetime((uint32_t)(432 * n + 4 * stmts - 4), __FILE__, __LINE__);
  b.g = DgraphCreate(n, n, 2 * n, (int32_t)sizeof(CFG_NODE), (int32_t)sizeof(CFG_EDGE), AnState.CfgLifetime);
  if (!b.single_entry) {
    CfgNode(b.g, 1)->flags |= CFG_START;
    b.g->entry_node = 1;
    b.next_number = 2;
  }
  if (first) push(first);
  bool first_pop = true;
  while (!b.stack.empty()) {
    StmtBlock* blk = b.stack.back();
    b.stack.pop_back();
    blk->Flags &= (uint8_t)~SB_PUSHED;
    if (blk->Flags & SB_PROCESSED) continue;
    // A block that was pushed without an edge has no number until now.
    give_number(blk);
    if (first_pop) {
      if (b.single_entry) {
        if (blk->CfgNode != 1) report("first block is not procedure entry block ");
        b.g->entry_node = blk->CfgNode;
      }
      first_pop = false;
    }
    process(blk);
  }
  int32_t exit = b.g->user_node;
  uint32_t exit_target = b.end_stmt;
  if (exit) {
    CFG_NODE* x = CfgNode(b.g, exit);
    // If the END shares its block, the edges name the statement before it: a block of S.8, S.9 and
    // S.10 with END last gives S.9, while an END alone gives itself.
    if (x->nstmts > 1 && hilStmt(b.end_stmt)) exit_target = hilStmt(b.end_stmt)->StPrev;
    for (const PendingExit& p : b.exits)
      if (p.stmt != exit_target) add_edge_node(p.node, exit, p.stmt, exit_target, BR_EXITPROG);
    // When nothing leads to the END, as in a program that loops forever, a virtual edge from node
    // 1 keeps the exit connected.
    if (b.g->nodes[exit].first_in == 0) {
      CFG_NODE* e = CfgNode(b.g, 1);
      uint32_t src = e->nstmts ? e->stmts[e->nstmts - 1] : 0;
      // The START node has no statements, so the last statement of the first block stands as the
      // source.
      if (!b.single_entry && first && first->CfgNode) {
        CFG_NODE* f = CfgNode(b.g, first->CfgNode);
        src = f->nstmts ? f->stmts[f->nstmts - 1] : 0;
      }
      add_edge_node(1, exit, src, exit_target, BR_VIRTUAL);
    }
  }
  // Numbers the outgoing edges of each node from 1 in list order; done last because the edges
  // above are added after the walk.
  for (int32_t k = 1; k <= b.g->max_nodes; ++k) {
    if (!CfgNodeInUse(b.g, k)) continue;
    int32_t ord = 1;
    for (int32_t e = b.g->nodes[k].first_out; e; e = b.g->edges[e].next_out) CfgEdge(b.g, e)->ordinal = ord++;
  }
  if (AnTraceA()) {
    listing_printf(" < %s > Statement Block List after Control Flow Analysis: \n", kUnit);
    DumpStmtBlocks(blocks);
  }
  B = nullptr;
  return b.g;
}

// Prints each node in use with its statements, then its incoming and outgoing edges; only the
// first edge of a group carries the heading, the others are indented under it.
void DumpCFG(DIRECTED_GRAPH* g) {
  if (!g) return;
  for (int32_t k = 1; k <= g->max_nodes; ++k) {
    if (!CfgNodeInUse(g, k)) continue;
    CFG_NODE* c = CfgNode(g, k);
    listing_printf(" NodeId.%-d(%-8X)\n", k, AnStableId(c));
    listing_printf(" ---------------------\n");
    for (int32_t i = 0; i < c->nstmts; ++i) {
      listing_printf("  S.%-4d ", (int)c->stmts[i]);
      put_stmt_trace(HilStmtId(c->stmts[i]));
    }
    listing_printf("\n");
    bool first = true;
    for (int32_t e = g->nodes[k].first_in; e; e = g->edges[e].next_in) {
      CFG_EDGE* p = CfgEdge(g, e);
      listing_printf(first ? " Predecessors: NodeId.%-4d(S.%-4d->S.%-4d" : "               NodeId.%-4d(S.%-4d->S.%-4d",
                     g->edges[e].source, (int)p->sourceStmt, (int)p->targetStmt);
      listing_printf("%s)\n", DumpEdgeKind(p->kind));
      first = false;
    }
    first = true;
    for (int32_t e = g->nodes[k].first_out; e; e = g->edges[e].next_out) {
      CFG_EDGE* p = CfgEdge(g, e);
      listing_printf(first ? " Successors  : NodeId.%-4d(S.%-4d->S.%-4d" : "               NodeId.%-4d(S.%-4d->S.%-4d",
                     g->edges[e].dest, (int)p->sourceStmt, (int)p->targetStmt);
      listing_printf("%s)\n", DumpEdgeKind(p->kind));
      first = false;
    }
    listing_printf("\n");
  }
}
