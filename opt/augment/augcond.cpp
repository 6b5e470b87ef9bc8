// Short-circuit conditions: an IF whose condition holds a conjunction, a
// disjunction or a negation becomes a chain of two-way branches on simple
// conditions, evaluated left to right; a structured IF is flattened into
// labels and jumps on the way.
#include <initializer_list>

#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "opt/augment/augstate.h"

namespace {
// Tells LowerCondition which outcome leads to its first target, a. Under JUMP_IF_TRUE a true
// condition goes to a and a false one to b; under JUMP_IF_FALSE it is the other way round.
enum Sense { JUMP_IF_TRUE, JUMP_IF_FALSE };

HilFlowStmt* flow(uint32_t s) { return reinterpret_cast<HilFlowStmt*>(hilStmt(s)); }

bool is_leave_flow(uint32_t s) {
  HilStmt* p = hilStmt(s);
  return p && p->STMT_KIND == STMT_KIND_EXIT && reinterpret_cast<HilExitStmt*>(p)->EXIT_KIND == EXIT_KIND_LEAVE_FLOW;
}

uint32_t pending(uint32_t s) {
  AugStmtInfo* i = AugStmt(s);
  return i ? i->PendingStmt : 0;
}

// PendingStmt is cleared before the insertion, so a label goes into the list once however often
// this is called for its statement.
void insert_pending(uint32_t s, bool after) {
  AugStmtInfo* i = AugStmt(s);
  if (!i || !i->PendingStmt) return;
  uint32_t p = i->PendingStmt;
  i->PendingStmt = 0;
  if (after)
    InsertAfterCurrStmt(HilStmtId(p));
  else
    AugInsertShort(p);
}

uint32_t new_label() { return hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw(); }

// The first branch created for a condition is remembered in FirstNewBranch. AugmentShortCircuitIf
// resets that field before lowering, then takes the order of the arms and the start of its second
// walk from it.
uint32_t NewCondBranch() {
  uint32_t src = hilComP->SourceLang == SOURCE_LANG_FORTRAN ? SRC_KIND_F_IF_LOGICAL : SRC_KIND_C_IF;
  uint32_t s = hilCreateFlowStmt(src, HilTextId(), 1).raw();
  hilFlowCases(flow(s))[0].CHOICE_KIND = CHOICE_KIND_EQ;
  if (!aug.FirstNewBranch) aug.FirstNewBranch = s;
  return s;
}

// Lowers condition e into statement s, with a and b as the two targets. For A AND B with true
// target T and false target F, a new branch tests A and goes to F when it is false, otherwise to a
// new label l; behind l, s itself tests B and chooses between T and F. For OR the new branch goes
// to T when A is true. The original statement thus ends up with the last simple condition.
void LowerCondition(Sense sense, uint32_t s, uint32_t e, uint32_t a, uint32_t b) {
  uint32_t op = AOpc(e);
  switch (op) {
    case OP_AND:
    case OP_CAND:
    case OP_OR:
    case OP_COR: {
      if (sense == JUMP_IF_FALSE) {
        LowerCondition(JUMP_IF_TRUE, s, e, b, a);
        return;
      }
      bool conj = op == OP_AND || op == OP_CAND;
      uint32_t left = AOp(e)[0], right = AOp(e)[1];
      uint32_t n = NewCondBranch();
      uint32_t l = new_label();
      if (conj)
        LowerCondition(JUMP_IF_FALSE, n, left, b, l);
      else
        LowerCondition(JUMP_IF_TRUE, n, left, a, l);
      // The label has to go in between the two recursive calls: the left operand's branches are
      // then in front of it and the right operand's behind it, which is the order of evaluation.
      AugInsertShort(l);
      LowerCondition(JUMP_IF_FALSE, s, right, b, a);
      return;
    }
    // A negation produces no statement. Flipping the sense while a and b stay in place sends each
    // outcome to the other target.
    case OP_INV:
    case OP_NOT:
      LowerCondition(sense == JUMP_IF_TRUE ? JUMP_IF_FALSE : JUMP_IF_TRUE, s, AOp(e)[0], a, b);
      return;
    case OP_PAREN:
      LowerCondition(sense, s, AOp(e)[0], a, b);
      return;
    default:
      break;
  }
  flow(s)->FlowExpr = e;
  // The case target is taken when FlowExpr is true, but here a belongs to the false outcome.
  // Either the relation is negated in place or the two targets change places. The test on next
  // comes first because NegateRelational rewrites e when it succeeds, and doing both would cancel
  // out.
  if (sense == JUMP_IF_FALSE) {
    uint32_t next = hilStmt(s)->StNext;
    if (b && b == next) {
      uint32_t t = a;
      a = b;
      b = t;
    } else if (!NegateRelational(e)) {
      uint32_t t = a;
      a = b;
      b = t;
    }
  }
  // A target that is not a label gets one, held in PendingStmt until its statement is placed.
  // Several branches to one target share that label: in A OR B both branches reach the true arm
  // through the same one.
  for (uint32_t x : {b, a}) {
    if (!x) continue;
    if (hilStmt(x)->STMT_KIND != STMT_KIND_LABEL && !pending(x)) AugStmt(x)->PendingStmt = new_label();
  }
  flow(s)->DefaultStmt = b && pending(b) ? pending(b) : b;
  hilFlowCases(flow(s))[0].TargetStmt = a && pending(a) ? pending(a) : a;
  // The original IF is already in the statement list; the branches made by NewCondBranch are not,
  // and go in here behind any label waiting for them.
  if (s != aug.CondTopStmt) {
    insert_pending(s, false);
    AugInsertShort(s);
  }
  // If the flow statement just in front names s as its default, control reaches s by falling
  // through, and a default of 0 says that.
  HilStmt* prev = hilStmt(hilStmt(s)->StPrev);
  if (prev && prev->STMT_KIND == STMT_KIND_FLOW && reinterpret_cast<HilFlowStmt*>(prev)->DefaultStmt == s)
    reinterpret_cast<HilFlowStmt*>(prev)->DefaultStmt = 0;
}
}  // namespace

// Returns 1 after changing the opcode in place, or 0 with the item untouched, in which case the
// caller must exchange the targets.
int NegateRelational(uint32_t t) {
  HilText* x = hilText(t);
  if (!x) return 0;
  // An ordering of real values is not the complement of the opposite one
  // (a NaN is unordered: X < Y and X >= Y are both false): the branch
  // targets are exchanged instead.
  if (x->OpCode == OP_LT || x->OpCode == OP_LE || x->OpCode == OP_GT || x->OpCode == OP_GE) {
    HilText* l = hilText(AOp(t)[0]);
    uint32_t lt = l ? l->TxResultType : 0;
    if (lt == DT_SHORT_FLOAT || lt == DT_LONG_FLOAT || lt == DT_EXTENDED_FLOAT) return 0;
  }
  switch (x->OpCode) {
#define NEGREL(OP, NEG) \
  case OP:              \
    x->OpCode = NEG;    \
    return 1;
#include "opt/augment/negrel.def"
#undef NEGREL
    default:
      return 0;
  }
}

// Returns 0 with the statement unchanged when the condition holds no connective or negation, and 1
// once it has been lowered.
int AugmentShortCircuitIf(uint32_t s) {
  uint32_t root = flow(s)->FlowExpr;
  bool found = false;
  for (HilTextId t = TxPreorderFirst(&root); t; t = TxPreorderNext()) {
    uint32_t op = AOpc(t.raw());
    if (op == OP_AND || op == OP_CAND || op == OP_OR || op == OP_COR || op == OP_INV || op == OP_NOT) {
      found = true;
      TxPreorderBreak();
      break;
    }
  }
  if (!found) return 0;
  aug.FirstNewBranch = 0;
  HilFlowStmt* f = flow(s);
  uint32_t t = f->NbrOfCases ? hilFlowCases(f)[0].TargetStmt : 0;
  uint32_t d = f->DefaultStmt;
  // A false arm that starts with the leave statement is empty, so it is dropped and the false
  // outcome goes to the statement behind the IF.
  if (is_leave_flow(d)) {
    f->DefaultStmt = 0;
    d = 0;
  }
  uint32_t fals = d ? d : f->h.StNext;
  aug.CondTopStmt = s;
  LowerCondition(JUMP_IF_TRUE, s, f->FlowExpr, t, fals);
  insert_pending(s, false);
  uint32_t lists[2];
  if (aug.FirstNewBranch && hilFlowCases(flow(aug.FirstNewBranch))[0].TargetStmt == t) {
    lists[0] = t;
    lists[1] = d;
  } else {
    lists[0] = d;
    lists[1] = t;
  }
  uint32_t join = 0;
  if (flow(s)->Flags & HF_IS_STRUCTURED) {
    for (uint32_t head : lists) {
      // The arms of a structured IF are separate lists. Each statement is unlinked and moved
      // behind the IF, its waiting label first; next is read beforehand because the links are
      // zeroed.
      for (uint32_t x = head; x;) {
        uint32_t next = hilStmt(x)->StNext;
        if (is_leave_flow(x)) {
          // The first arm to end creates the join label and a jump to it, which skips whatever arm
          // is placed next. The second arm finds join set and simply runs into the label.
          if (!join) {
            join = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
            uint32_t src = hilComP->SourceLang == SOURCE_LANG_FORTRAN ? SRC_KIND_F_GOTO : SRC_KIND_C_GOTO;
            uint32_t jump = hilCreateFlowStmt(src, HilTextId(), 0).raw();
            flow(jump)->DefaultStmt = join;
            InsertAfterCurrStmt(HilStmtId(jump));
          }
          // A leave statement with no predecessor is a whole empty arm. Branches may already aim
          // at its label, so the label is placed even though the statement itself is not moved.
          if (!hilStmt(x)->StPrev) insert_pending(x, true);
          break;
        }
        insert_pending(x, true);
        hilStmt(x)->StPrev = hilStmt(x)->StNext = 0;
        InsertAfterCurrStmt(HilStmtId(x));
        x = next;
      }
    }
  }
  if (join) {
    flow(s)->Flags &= (uint16_t)~HF_IS_STRUCTURED;
    InsertAfterCurrStmt(HilStmtId(join));
  }
  // This test waits until the arms are in place, since only then is it known which statement
  // follows s.
  if (flow(s)->DefaultStmt && flow(s)->DefaultStmt == hilStmt(s)->StNext) flow(s)->DefaultStmt = 0;
  if (join) {
    AugStmt(join)->RewalkStmt = 1;
    uint32_t start = aug.FirstNewBranch ? aug.FirstNewBranch : s;
    // Walk from the word that links the first statement, so that what the
    // walk inserts in front of it stays in the list.
    uint32_t prev = hilStmt(start)->StPrev;
    uint32_t* head = prev ? &hilStmt(prev)->StNext : &start;
    StmtWalk(head, HilStmtId(), AugmentStmt, nullptr);
  }
  return 1;
}
