// Dead-store elimination: assignments whose stored value no statement
// that stays ever reads are marked for removal.  The CFG is scanned
// backward from its exit; a store to a variable that outlives the
// procedure must be overwritten on every path first; liveness is then
// iterated from the uses in statements that stay, to a fixed point.
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/anconst.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/stmtinfo.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

// Starts from the assumption that eligible assignments are dead and withdraws it where a use
// proves otherwise. AnDeadSt points D at one DeadState for the run; scan_stmt fills it with
// candidates and with the statement holding each text item, so that live_visit can go from a use
// back to its statement. store_live is then repeated over the candidates until a pass changes
// nothing. Survivors only get SI_TO_BE_REMOVED; deleting them is left to a later step. A stack
// status operation met during the scan ends the run with no marks set.
struct DeadState {
  std::vector<uint8_t> cand;     // per statement: bit 0 candidate
  std::vector<uint32_t> holder;  // per text item: the statement that holds it
  std::vector<uint32_t> list;
  std::vector<uint8_t> visited;  // per CFG node
  std::vector<uint8_t> escaped;  // per dictionary entry
  uint32_t result_var = 0;
  bool internal_sub = false;
  bool abort = false;
  uint32_t kill_d = 0;
  bool kill_found = false;
};
DeadState* D = nullptr;

HilText* tx(uint32_t t) { return t ? hilText(t) : nullptr; }
// Operands are counted from 1 here, and t must not be 0.
uint32_t opnd(uint32_t t, int k) { return hilTxOpnds(tx(t))[k - 1]; }


// Records the items of a tree as held by s; counts calls; notes stack
// status items.
void scan_tree(uint32_t t, uint32_t s, int* calls) {
  HilText* x = tx(t);
  if (!x || D->abort) return;
  // Without this entry live_visit cannot tell which statement a use belongs to and treats the use
  // as live.
  if (t < D->holder.size()) D->holder[t] = s;
  uint32_t op = x->OpCode;
  if (op == OP_SAVE_STACK_STATUS || op == OP_GET_STACK_STORAGE || op == OP_RESTORE_STACK_STATUS) {
    D->abort = true;
    return;
  }
  // The count goes back to scan_stmt, which gives up a candidate containing a call.
  if (op == OP_CALL || op == OP_INTRINSIC) ++*calls;
  std::vector<uint32_t> kids;
  AnTextChildren(t, kids);
  for (uint32_t k : kids) scan_tree(k, s, calls);
}

// Picks out a reference that reaches nothing further and is not a phi parameter: on that path the
// stored value may last to the end without being overwritten.
int kill_visit(uint32_t id) { return SsaRec(id)[ssaw::REACHED] == 0 && !(SsaFlags(id) & SSA_PHI_PARAM) ? 1 : 0; }
int kill_prune(uint32_t id) {
  uint32_t f = SsaFlags(id);
  // A definition that does not preserve the old value, and is no phi, overwrites the store, so the
  // walk need not go beyond it. The store under test is itself such a definition and must not
  // count as its own overwriting.
  if ((f & SSA_DEF) && !(f & SSA_PRES) && SsaKindOf(f) != SSA_PHIREF) {
    if (id != D->kill_d) D->kill_found = true;
    return 1;
  }
  return 0;
}

void scan_stmt(uint32_t s) {
  HilStmt* h = hilStmt(s);
  if (!h || s >= D->cand.size()) return;
  D->cand[s] = 0;
  int calls = 0;
  if (h->STMT_KIND == STMT_KIND_EVAL) {
    uint32_t a = AnSt<HilEvalStmt>(s)->EvalExpr;
    if (tx(a) && tx(a)->OpCode == OP_ASSIGN) {
      // Peels indirections and substrings off the target to reach the base variable. last ends as
      // the innermost item peeled, or as the assignment if there was none, and its references
      // stand for the store. For a substring of V, last is the substring item; for plain V it is
      // the assignment. The guard bounds the descent.
      uint32_t t = opnd(a, 1), last = a;
      for (int guard = 0; tx(t) && guard < 1000; ++guard) {
        uint32_t op = tx(t)->OpCode;
        if (op == OP_L_INDIRECT || op == OP_R_INDIRECT) last = t, t = opnd(t, 2);
        else if (op == OP_L_SUBSTRING || op == OP_R_SUBSTRING) last = t, t = opnd(t, 1);
        else break;
      }
      uint32_t op = tx(t) ? (uint32_t)tx(t)->OpCode : (uint32_t)OP_LAST;
      if (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT || op == OP_L_TEMP ||
          op == OP_R_TEMP) {
        uint32_t v = (op == OP_L_TEMP || op == OP_R_TEMP) ? 0 : opnd(t, 1);
        HilDict* d = v ? hilDict(v) : nullptr;
        bool variable = d && d->DictKind == DICT_KIND_VARIABLE;
        // Stores this pass cannot follow stay: to the function result, to
        // a temporary, to a volatile variable, to one whose address is
        // taken, or when the statement has no references.
        bool keep = !variable || v == D->result_var || hilVar(v)->CLASS == CLASS_SHADOW ||
                    (hilVar(v)->Flags & HV_IsVolatile) || (v < D->escaped.size() && D->escaped[v]) ||
                    !(SsaTextRefs && SsaTextRefs[last]);
        if (!keep) {
          D->cand[s] = 1;
          D->list.push_back(s);
          // Such a variable can still be read after this code ends, so having no use here is not
          // enough. Automatic variables of an internal subroutine are treated the same way.
          if (hilVar(v)->CLASS != CLASS_AUTO || D->internal_sub) {
            uint32_t first = SsaTextRefs[last];
            D->kill_d = first;
            D->kill_found = false;
            // The candidate is given up if the store reaches nothing, if some path may end without
            // overwriting it, or if no overwriting definition was met. A last store to a COMMON
            // variable before the return fails the first test and stays.
            if (SsaRec(first)[ssaw::REACHED] == 0 || SsaWalkReachedRefs(first, kill_visit, kill_prune, 1) ||
                !D->kill_found)
              D->cand[s] = 0;
          }
        }
      } else {
        internal_check_report("andeadst", __LINE__, "OP_(L/R)_(VAL/TEMP/SUBSCRIPT)  text item is expected.");
      }
    }
    scan_tree(a, s, &calls);
  } else if (h->STMT_KIND == STMT_KIND_FLOW) {
    scan_tree(AnSt<HilFlowStmt>(s)->FlowExpr, s, &calls);
    for (uint32_t c = 0; c < AnSt<HilFlowStmt>(s)->NbrOfCases; ++c) {
      HilCase k = hilFlowCases(AnSt<HilFlowStmt>(s))[c];
      scan_tree(k.LowValue, s, &calls);
      scan_tree(k.HighValue, s, &calls);
    }
  } else if (h->STMT_KIND == STMT_KIND_LOOP) {
    HilLoopStmt l = *AnSt<HilLoopStmt>(s);
    for (uint32_t t : {l.InitialVal, l.FinalVal, l.StepVal, l.InitialExpr, l.WhileExpr, l.IncrExpr, l.UntilExpr})
      scan_tree(t, s, &calls);
  } else if (h->STMT_KIND == STMT_KIND_EXIT) {
    scan_tree(AnExitText(AnSt<HilExitStmt>(s)), s, &calls);
  }
  // Deleting the assignment would delete the call along with it. The statement remains in D->list,
  // which is why later loops test cand again.
  if (calls && D->cand[s]) D->cand[s] = 0;
}

// A use counts unless its holder is still a candidate. A use whose text or holder is unknown
// counts too, which errs towards keeping the store.
int live_visit(uint32_t id) {
  uint32_t t = SsaGetText(id);
  uint32_t s = t && t < D->holder.size() ? D->holder[t] : 0;
  return (s && s < D->cand.size() && D->cand[s]) ? 0 : 1;
}

bool store_live(uint32_t s) {
  uint32_t a = AnSt<HilEvalStmt>(s)->EvalExpr;
  std::vector<uint32_t> roots;
  // Gathers every reference attached to the assignment item; one live use from any root keeps the
  // statement.
  for (uint32_t r = SsaTextRefs ? SsaTextRefs[a] : 0; r; r = SsaNextRefOfText(r)) roots.push_back(r);
  // The target's own references (a subscripted or substring target).
  uint32_t t = opnd(a, 1);
  if (t != a && SsaTextRefs)
    for (uint32_t r = SsaTextRefs[t]; r; r = SsaNextRefOfText(r)) roots.push_back(r);
  for (uint32_t r : roots)
    if (SsaWalkReachedUses(r, live_visit, SsaDefaultPrune, 0)) return true;
  return false;
}

}  // namespace

void AnDeadSt(DIRECTED_GRAPH* g, uint32_t first) {
  if (!g || !hilComP) return;
  bool dump = AnDumpA();
  DeadState st;
  D = &st;
  // The tables' current sizes fix these arrays, so the passes below must not create statements or
  // text items; an index beyond the end is treated as unknown.
  st.cand.assign((size_t)hilComP->Tables[HIL_TABLE_ST].NextIndex + 1, 0);
  st.holder.assign((size_t)hilComP->Tables[HIL_TABLE_TX].NextIndex + 1, 0);
  st.visited.assign((size_t)g->max_nodes + 1, 0);
  AnEscapedVars(g, st.escaped, true);
  HilStmt* h = hilStmt(first);
  if (h && h->STMT_KIND == STMT_KIND_ENTER) {
    if (h->SRC_KIND == SRC_KIND_F_FUNCTION) {
      uint32_t name = AnSt<HilEnterStmt>(first)->Name;
      // The caller receives the function's value through this variable, so stores to it look
      // unused inside the function but must stay.
      if (name && hilDict(name)->DictKind == DICT_KIND_VARIABLE) st.result_var = hilVar(name)->ShadowVar;
    }
    st.internal_sub = h->SRC_KIND == SRC_KIND_F_INTERNAL_SUBROUTINE;
  }
  // Backward from the exit node.
  std::vector<int32_t> stack;
  int32_t exit = CfgExit(g);
  if (CfgNodeInUse(g, exit)) {
    stack.push_back(exit);
    st.visited[exit] = 1;
  }
  // Statements in nodes from which the exit cannot be reached, such as an endless loop, are not
  // scanned. They never become candidates, and uses in them have no holder and so count as live.
  while (!stack.empty() && !st.abort) {
    int32_t n = stack.back();
    stack.pop_back();
    CFG_NODE* c = CfgNode(g, n);
    for (int32_t i = c->nstmts - 1; i >= 0 && !st.abort; --i) scan_stmt(CfgNode(g, n)->stmts[i]);
    for (int32_t e = g->nodes[n].first_in; e; e = g->edges[e].next_in) {
      int32_t m = g->edges[e].source;
      if (m >= 1 && m <= g->max_nodes && !st.visited[m]) {
        st.visited[m] = 1;
        stack.push_back(m);
      }
    }
  }
  if (st.abort) {
    if (dump) listing_printf("\nDead Store Elimination aborted because of the presence of OP_*_STACK_*\n");
    D = nullptr;
    return;
  }
  if (dump) listing_printf("\nStatements to be removed by dead store elimination:\n");
  // Candidates are only ever withdrawn, so this ends. With A = 1 and B = A where B is never used,
  // A's sole use is held by a candidate, and both go together. If B is printed, B becomes live,
  // and then A does, in the same pass or the next, depending on list order.
  for (;;) {
    int changed = 0;
    for (uint32_t s : st.list)
      if (st.cand[s] && store_live(s)) {
        st.cand[s] = 0;
        ++changed;
      }
    if (dump) listing_printf("===> (%d/%d) statements marked live\n", changed, (int)st.list.size());
    if (!changed) break;
  }
  int k = 0;
  for (uint32_t s : st.list) {
    if (!st.cand[s]) continue;
    if (StmtInfo* i = AnStmtInfo(HilStmtId(s))) i->Flags |= SI_TO_BE_REMOVED;
    if (dump) {
      listing_printf("%d ", (int)s);
      if (++k % 16 == 0) listing_printf("\n");
    }
  }
  if (dump) {
    listing_printf("\n");
    listing_printf("End of Dead Store Elimination\n");
  }
  D = nullptr;
}
