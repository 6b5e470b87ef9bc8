// Subscript analysis: every text item of every statement learns its
// statement, arguments of calls and intrinsics are marked, arrays that
// must keep their layout are marked CannotPad, and every subscripted
// reference gets its subscript table of linear forms over the loops that
// enclose it (its scratch operand then holds the table's index).
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/stmtinfo.h"
#include "support/interr.h"
#include "support/lnklist.h"
#include "support/tree.h"

namespace {

// A null text yields OP_LAST, which matches no operator tested here and which AnSAText skips.
uint32_t op_of(uint32_t t) {
  HilText* x = t ? hilText(t) : nullptr;
  return x ? x->OpCode : (uint32_t)OP_LAST;
}
uint32_t* ops(uint32_t t) { return hilTxOpnds(hilText(t)); }

bool is_ref(uint32_t op) {
  return op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT;
}

void cannot_pad(uint32_t var) {
  HilDict* d = var ? hilDict(var) : nullptr;
  if (d && d->DictKind == DICT_KIND_VARIABLE) hilVar(var)->Flags |= HV_CannotPad;
}

// Operand 1 of a substring is the reference it is taken from; anything else comes back unchanged.
uint32_t through_substring(uint32_t a) {
  uint32_t op = op_of(a);
  return (op == OP_L_SUBSTRING || op == OP_R_SUBSTRING) ? ops(a)[1] : a;
}

// The argument count sits in operand CountOpndPos - 1, where position 0 means the operator has no
// variable list, and the arguments follow the fixed operands. With 2 fixed operands and a count of
// 3, operands 2, 3 and 4 are looked at. Only references are marked; expressions passed as
// arguments are left to the walk.
void mark_args(uint32_t x, uint8_t flag) {
  HilText* t = hilText(x);
  const HilOpRow& r = hilOpTable[t->OpCode];
  if (!r.CountOpndPos) return;
  uint32_t count = ops(x)[r.CountOpndPos - 1];
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t a = through_substring(ops(x)[(uint32_t)r.NumFixedOpnds + k]);
    if (!a || !is_ref(op_of(a))) continue;
    cannot_pad(ops(a)[0]);
    if (AN_TEXT_INFO* i = AnTextInfo(a)) i->Flags |= flag;
  }
}

void children(uint32_t t, std::vector<uint32_t>& out) {
  out.clear();
  HilText* x = t ? hilText(t) : nullptr;
  if (!x || x->OpCode > OP_LAST) return;
  const HilOpRow& r = hilOpTable[x->OpCode];
  uint32_t n = (uint32_t)r.NumFixedOpnds + (r.CountOpndPos ? hilTxOpnds(x)[r.CountOpndPos - 1] : 0);
  for (uint32_t i = 0; i < n; ++i) {
    // A fixed operand is a text only between FirstTextOpnd and LastTextOpnd; the operands after
    // the fixed ones all are. Other operands hold plain numbers or dictionary indices and must not
    // be followed.
    bool text = (int32_t)i >= r.NumFixedOpnds || ((int32_t)i >= r.FirstTextOpnd && (int32_t)i <= r.LastTextOpnd);
    if (text && hilTxOpnds(x)[i]) out.push_back(hilTxOpnds(x)[i]);
  }
}

void sa_stmt(uint32_t s, int32_t n, LINKED_LIST* L) {
  if (!AnStmtTexts(s, true, [&](uint32_t t) { AnSAText(t, s, n, L); }))
    internal_check_report("ansa", __LINE__, "%s%s", "AnSA:  #4.", " - internal error, please report");
}

}  // namespace

// Returns null for index 0, for a text beyond the current table maximum and before the table
// exists, so callers test the result.
AN_TEXT_INFO* AnTextInfo(uint32_t t) {
  HilParallelTable* tb = AnState.TextTable;
  if (!tb || !t || !hilComP || t > (uint32_t)hilComP->Tables[HIL_TABLE_TX].MaxIndex) return nullptr;
  return static_cast<AN_TEXT_INFO*>(tb->Base) + t;
}

// Walks the tree in pre-order with its own stack, so deep expressions cost no recursion. n is the
// number of enclosing loops and L their list, which may be null. Subscripts are themselves
// visited, so in a(b(i)) both references get a table, a's first.
void AnSAText(uint32_t t, uint32_t S, int32_t n, LINKED_LIST* L) {
  std::vector<uint32_t> work{t}, kids;
  while (!work.empty()) {
    uint32_t x = work.back();
    work.pop_back();
    uint32_t op = op_of(x);
    if (op >= OP_LAST) continue;
    if (AN_TEXT_INFO* i = AnTextInfo(x)) i->TextStmt = S;
    if (op == OP_CALL) {
      mark_args(x, ANT_CALL_ARG);
    } else if (op == OP_INTRINSIC) {
      mark_args(x, ANT_INTRINSIC_ARG);
    } else if (op == OP_ASSIGN && hilText(x)->TxResultRank > 0) {
      // In an array-valued assignment both sides are handled as whole arrays, so the variable on
      // each side keeps its layout.
      for (int k = 0; k < 2; ++k) {
        uint32_t a = through_substring(ops(x)[k]);
        if (a && is_ref(op_of(a))) cannot_pad(ops(a)[0]);
      }
    } else if (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) {
      uint32_t d = ops(x)[3];
      SA_TABLE* T = NewSubscriptTable((int32_t)d, n);
      T->RefText = x;
      // Operand 2 has to be read before the next line replaces it with the table index; all ones
      // there marks the reference as not analyzable.
      if (ops(x)[2] == 0xFFFFFFFFu) T->TableFlags |= SAT_NOT_ANALYZABLE;
      // Relies on NewSubscriptTable having just appended T as the last registry entry, so nothing
      // may create another table in between.
      ops(x)[2] = (uint32_t)(SubscriptTableRegistry.Count - 1);
      T->RefStmt = S;
      if (L)
        for (LINKED_LIST_NODE* p = LnkListFirst(L); p; p = LnkListNext(L, p)) {
          // Levels outside 0 to n - 1 have no slot in LoopBounds.
          auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(p);
          if (ln->Level >= 0 && ln->Level < n) T->LoopBounds[ln->Level] = ln->Loop->LoopBoundsOf;
        }
      // Operand 3 gives the number of subscripts and they start at operand 4; subscript k fills
      // row k.
      for (uint32_t k = 0; k < d; ++k) IVALinearForm(ops(x)[4 + k], n, L, T->Rows[k]);
      if (T->TableFlags & SAT_NOT_ANALYZABLE) cannot_pad(ops(x)[0]);
    }
    children(x, kids);
    // Pushed in reverse so that the leftmost child is popped first.
    for (size_t i = kids.size(); i-- > 0;) work.push_back(kids[i]);
  }
}

// Visits the subtree of start in pre-order and handles each leaf that is a CFG block in use. The
// loops around a block come from the LoopList of its parent; without a list, n is 0 and the forms
// have no loop terms. Siblings of start itself are not visited.
void AnSA(TREE* tree, TREE_NODE* start) {
  std::vector<TREE_NODE*> stack{start};
  TREE_NODE* root = TreeGetRoot(tree);
  while (!stack.empty()) {
    TREE_NODE* t = stack.back();
    stack.pop_back();
    auto* N = reinterpret_cast<INODE*>(t);
    if (t != root && !(N->Flags & INODE_LOOP) && CurCfg && CfgNodeInUse(CurCfg, N->Id)) {
      TREE_NODE* P = TreeGetParent(tree, t);
      LINKED_LIST* L = P ? reinterpret_cast<INODE*>(P)->LoopList : nullptr;
      int32_t n = L ? (int32_t)LnkListCount(L) : 0;
      CFG_NODE* c = CfgNode(CurCfg, N->Id);
      for (int32_t k = 0; k < c->nstmts; ++k) sa_stmt(c->stmts[k], n, L);
    }
    // The sibling goes on the stack before the child, so the whole subtree of t is finished first.
    if (t != start)
      if (TREE_NODE* s = TreeGetNextSibling(tree, t)) stack.push_back(s);
    if (TREE_NODE* c = TreeGetFirstChild(tree, t)) stack.push_back(c);
  }
}
