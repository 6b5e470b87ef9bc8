// Small rewrites of expressions: a >= or <= branch condition as the
// negation of a strict comparison; a condition copied into a logical
// temporary; and the tree-height reduction of sums and products over the
// height table the Scalarizer's driver keeps.
#include <algorithm>

#include "hil/hildict.h"
#include "hil/hilopts.h"
#include "hil/hilenums.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/stmtinfo.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

// Rewrites expression trees in place: it turns a non-strict branch condition into a negated strict
// one, copies a condition into a temporary, and flattens chains of sums or products. The
// flattening walks an assignment's right side bottom-up, records a height per text item in
// TreeHeightTable, and tries two rotations at each sum or product. Both rotations trust the
// recorded heights, so they must run only after the operands' heights are set, and they update the
// heights of the two items they change.
constexpr const char* kUnit = "miscoptc";

bool trace_sc() { return hilComP && hil_opt_bit(hilComP, hilopt::astitrace_sc); }

// Null when there is no table or the index is out of range. height then reads 0 and set_height
// does nothing, so without a table no rotation is tried.
int32_t* height_slot(uint32_t t) {
  if (!TreeHeightTable || !t || t > (uint32_t)hilComP->Tables[HIL_TABLE_TX].MaxIndex) return nullptr;
  return static_cast<int32_t*>(TreeHeightTable->Base) + t;
}
int32_t height(uint32_t t) {
  int32_t* h = height_slot(t);
  return h ? *h : 0;
}
void set_height(uint32_t t, int32_t v) {
  if (int32_t* h = height_slot(t)) *h = v;
}

uint32_t op(uint32_t t) { return hilText(t) ? hilText(t)->OpCode : 0u; }
// Returns a reference into the item, so assigning to it rewires the tree. Unlike op, it does not
// check that the item exists.
uint32_t& opnd(uint32_t t, int i) { return hilTxOpnds(hilText(t))[i]; }

// Indirections count as leaves: the address expression below one adds nothing to the height of the
// sum around it.
bool is_leaf(uint32_t o) {
  return o == OP_IMMEDIATE || o == OP_L_VAL || o == OP_R_VAL || o == OP_L_INDIRECT || o == OP_R_INDIRECT;
}

}  // namespace

// Turns a >= b into .NOT. (a < b) and a <= b into .NOT. (a > b). The comparison item is changed in
// place and becomes the operand of the new negation, which takes over its rank.
void NormalizeFlowCondition(uint32_t stmt) {
  auto* f = AnSt<HilFlowStmt>(stmt);
  uint32_t k = f->FlowExpr;
  uint32_t o = op(k);
  if (o != OP_GE && o != OP_LE) return;
  // Over REAL or COMPLEX operands a NaN makes a >= b false and .NOT.
  // (a < b) true: only comparisons of other types are rewritten.
  for (int i = 0; i < 2; ++i) {
    HilText* x = hilText(opnd(k, i));
    uint32_t t = x ? (uint32_t)x->TxResultType : (uint32_t)DT_NULL;
    if (t == DT_SHORT_FLOAT || t == DT_LONG_FLOAT || t == DT_EXTENDED_FLOAT || t == DT_SHORT_COMPLEX ||
        t == DT_LONG_COMPLEX || t == DT_EXTENDED_COMPLEX)
      return;
  }
  hilText(k)->OpCode = (uint16_t)(o == OP_GE ? OP_LT : OP_GT);
  HilTextId n = ScMakeNot(HilTextId(k));
  hilText(n.raw())->TxResultRank = hilText(k)->TxResultRank;
  AnSt<HilFlowStmt>(stmt)->FlowExpr = n.raw();
}

void HoistConditionToTemp(uint32_t stmt) {
  HilStmt* h = hilStmt(stmt);
  uint32_t e = 0;
  if (h->STMT_KIND == STMT_KIND_FLOW) e = AnSt<HilFlowStmt>(stmt)->FlowExpr;
  else if (h->STMT_KIND == STMT_KIND_EVAL) e = AnSt<HilEvalStmt>(stmt)->EvalExpr;
  if (!e) return;
  // The assignment gets its own copy of the tree, so the statement keeps its condition and the two
  // share no items.
  HilTextId c = hilCopyTextTree(HilTextId(e));
  HilDictId v = hilCreateTemp(DT_LONG_LOGICAL, 0, hilTypeSize[DT_LONG_LOGICAL], CLASS_AUTO, "misc");
  HilTextId ref = hilCreateText(0, OP_L_VAL);
  hilTxOpnds(hilText(ref.raw()))[0] = v.raw();
  hilText(ref.raw())->TxResultType = DT_LONG_LOGICAL;
  InsertBeforeCurrStmt(ScMakeAssign(ref, c));
}

// Gives the greatest height among the operands, without the item itself; callers add 1. Operands
// that are not text items are skipped, and an item with none gives 0.
int32_t TreeHeight(uint32_t text) {
  int32_t best = 0;
  uint32_t n = hilTxNumOpnds(HilTextId(text));
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(text), (int32_t)i) == DATA_TYPE_TX_INDEX) best = std::max(best, height(opnd(text, (int)i)));
  return best;
}

void TryCommutativeTransformation(uint32_t t) {
  if (trace_sc()) listing_printf(" < %s > TryCommutativeTransformation on root index T.%d \n", kUnit, (int)t);
  uint32_t inner = opnd(t, 0);
  if (op(t) != op(inner) || (op(t) != OP_ADD && op(t) != OP_MUL)) return;
  uint32_t a = opnd(inner, 0), b = opnd(inner, 1), c = opnd(t, 1);
  // Weighs (a + b) + c against (a + c) + b, which pays when b is the deep operand. With heights a
  // = 0, b = 3, c = 0 the old root is 5; h1 is 1 and h2 is 4, so b and c change places.
  int32_t h1 = std::max(height(a), height(c)) + 1;
  int32_t h2 = std::max(height(b), h1) + 1;
  if (h2 >= height(t)) return;
  opnd(inner, 1) = c;
  opnd(t, 1) = b;
  set_height(inner, h1);
  set_height(t, h2);
  if (trace_sc())
    listing_printf(" < %s > TryCommutativeTransformation succeed, exchange T.%d with T.%d \n", kUnit, (int)b, (int)c);
}

void TryAssociativityTransformation(uint32_t t) {
  if (trace_sc()) listing_printf(" < %s > TryAssociativityTransformation on root index T.%d \n", kUnit, (int)t);
  uint32_t inner = opnd(t, 0);
  uint32_t o = op(t);
  if (o != OP_ADD && o != OP_MUL) return;
  if (op(inner) != o) return;
  uint32_t rr = opnd(inner, 0), y = opnd(inner, 1), z = opnd(t, 1);
  if (op(rr) != o) return;
  if (o == OP_ADD && op(y) == OP_MUL && op(z) == OP_MUL) return;
  if (o == OP_MUL && op(y) == OP_ADD && op(z) == OP_ADD) return;
  // Turns (rr + y) + z into rr + (y + z), reusing inner for the new pair. Equal heights ensure the
  // root cannot grow. With rr = 1 and y = z = 0 it falls from 3 to 2, but with rr = 1, y = 0 and z
  // = 2 it would rise from 3 to 4.
  if (height(y) != height(z)) return;
  int32_t old = height(t);
  opnd(inner, 0) = y;
  opnd(inner, 1) = z;
  opnd(t, 0) = rr;
  opnd(t, 1) = inner;
  set_height(inner, TreeHeight(inner) + 1);
  set_height(t, TreeHeight(t) + 1);
  if (height(t) > old)
    internal_check_report(kUnit, __LINE__, "TryAssociativityTransformation error on root %d ", (int)t);
  if (trace_sc())
    listing_printf(" < %s > TryAssociativityTransformation succeed, exchange T.%d with T.%d \n", kUnit, (int)y, (int)z);
}

void TreeHeightReduction(uint32_t stmt) {
  if (trace_sc()) listing_printf(" < %s > TreeHeightReduction on stmt %d. \n", kUnit, (int)stmt);
  HilStmt* h = hilStmt(stmt);
  if (!h || h->STMT_KIND != STMT_KIND_EVAL) return;
  uint32_t e = AnSt<HilEvalStmt>(stmt)->EvalExpr;
  if (op(e) != OP_ASSIGN) return;
  uint32_t r = opnd(e, 1);
  if (op(r) == OP_CALL) return;
  for (HilTextId t = TxPostorderFirst(&opnd(e, 1)); t; t = TxPostorderNext()) {
    uint32_t x = t.raw();
    if (op(x) == OP_CALL) {
      // The walk is ended explicitly before leaving early. Rotations already made below this point
      // stay.
      TxPostorderBreak();
      return;
    }
    set_height(x, is_leaf(op(x)) ? 0 : TreeHeight(x) + 1);
    if (trace_sc()) listing_printf(" < %s > TreeHeight of Text T.%d is %d . \n", kUnit, (int)x, height(x));
    if (op(x) == OP_ADD || op(x) == OP_MUL) {
      // An inner item of the same operation makes the root at least 2 high, and a second one below
      // it at least 3, so lower roots cannot match. The second test reads the height again because
      // the first rotation may have lowered it.
      if (height(x) > 1) TryCommutativeTransformation(x);
      if (height(x) > 2) TryAssociativityTransformation(x);
    }
  }
  if (trace_sc()) listing_printf(" < %s > TreeHeightReduction Exit \n", kUnit);
}
