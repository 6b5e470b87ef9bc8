// Element expressions: every array-valued reference of an expression in a
// loop nest becomes a reference to one element, its section subscripts
// recomputed from the subscript table and the loop index variables.
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"
#include "support/phasetimer.h"

namespace {

// The symbolic part is copied, so the table's own tree is not linked into the expression being
// built.
HilTextId entry_text(const SA_TABLE_ENTRY& e) {
  HilTextId c = hilCreateIntImmOrNull(e.Coef);
  if (!e.Sym) return c;
  return ScBin(OP_ADD, c, ScCopy(HilTextId(e.Sym)));
}

// Works on operands already walked: a nested array subscript has rank 0 by now, and SCF_SCALARIZED
// is what still marks it as array-valued.
void element_subscripts(HilTextId ref, const uint32_t* loopvars) {
  ScSaTable* tb = ScSaTableOf(ref);
  if (!tb) return;
  int32_t i = 0;
  for (uint32_t p = 0; p < ScNumSubs(ref); ++p) {
    HilTextId s = ScSub(ref, p);
    SC_TEXT_SIDE* e = ScTextSide(s);
    bool section = ScOp(s) == OP_SECTION;
    bool array_valued = section || (e && (e->Flags & SCF_SCALARIZED)) || ScRank(s) > 0;
    if (!array_valued) continue;
    // Counts array-valued subscripts from 1. One that is not a section still takes a number,
    // keeping later sections in step with the table, but is left as it is.
    ++i;
    if (!section || i > ScSaNumSections(tb)) continue;
    SA_TABLE_ENTRY* row = tb->Rows[p];
    int32_t k = ScSaSectionAt(tb, i - 1).Loop;
    HilTextId J = ScCopy(HilTextId(loopvars[k - 1]));
    HilTextId term = ScBin(OP_MUL, entry_text(row[ScSaEnclosing(tb) + i - 1]), J);
    // The new subscript is coefficient * J + constant. With coefficient 2 and a purely numeric
    // constant of -1 it becomes 2*J - 1, a subtraction of 1 rather than an addition of -1.
    const SA_TABLE_ENTRY& k0 = ScSaElementConst(tb, (int32_t)p);
    HilTextId x = !k0.Sym && k0.Coef < 0 ? ScBin(OP_SUB, term, hilCreateIntImm(-k0.Coef))
                                         : ScBin(OP_ADD, term, entry_text(k0));
    if (!x) x = hilCreateIntImm(0);
    ScO(ref)[4 + p] = x.raw();
    ScSetParent(x, ref, 4 + p);
  }
}

// Goes bottom up and returns the node that belongs in the parent's slot, which may differ from t.
HilTextId walk(HilTextId t, HilTextId parent, const uint32_t* loopvars) {
  if (!t) return t;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId c(ScO(t)[i]);
    if (!c) continue;
    HilTextId r = walk(c, t, loopvars);
    if (r != c) {
      ScO(t)[i] = r.raw();
      ScSetParent(r, t, i);
    }
  }
  if (ScRank(t) > 0) {
    ScT(t)->TxResultRank = 0;
    if (SC_TEXT_SIDE* e = ScTextSide(t)) e->Flags |= SCF_SCALARIZED;
  }
  SC_TEXT_SIDE* pe = ScTextSide(parent);
  // Directly under such a parent, an address form turns into the matching value form.
  bool under_tif = parent && (ScIsTransformational(parent) || (pe && (pe->Flags & SCF_TIF)));
  switch (ScOp(t)) {
    case OP_L_VAL:
      if (under_tif) ScT(t)->OpCode = OP_R_VAL;
      break;
    case OP_L_INDIRECT:
      if (under_tif) ScT(t)->OpCode = OP_R_INDIRECT;
      break;
    case OP_L_TEMP:
      if (under_tif) ScT(t)->OpCode = OP_R_TEMP;
      break;
    case OP_L_SUBSCRIPT:
      if (under_tif) ScT(t)->OpCode = OP_R_SUBSCRIPT;
      element_subscripts(t, loopvars);
      break;
    case OP_R_SUBSCRIPT:
      element_subscripts(t, loopvars);
      break;
    case OP_INTRINSIC: {
      uint32_t id = ScGetIntrinsicId(t);
      if (id == IF_F_TRANSPOSE || id == IF_F_SPREAD) {
        HilTextId a(ScO(t)[4]);
        // The argument replaces the intrinsic. A scalar SPREAD source has rank 0 and was not
        // flagged by its own visit, so it is flagged here.
        if (SC_TEXT_SIDE* e = ScTextSide(a)) e->Flags |= SCF_SCALARIZED;
        return a;
      }
      break;
    }
    default:
      break;
  }
  return t;
}

}  // namespace

// Callers must use the result, since a TRANSPOSE or SPREAD at the root is replaced by its
// argument. loopvars is indexed by loop number less 1.
HilTextId ScExpr(HilTextId root, const uint32_t* loopvars) {
  PhaseTimerStart("Scalarizer.ScExpr");
  sc.Changed = 1;
  HilTextId r = walk(root, HilTextId(), loopvars);
  PhaseTimerStop("Scalarizer.ScExpr");
  return r;
}
