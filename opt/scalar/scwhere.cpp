// WHERE statements and constructs: the mask evaluated into a byte-logical
// temporary, then every assignment of the WHERE part lowered on its own
// under the mask element and every assignment of the ELSEWHERE part under
// its negation.
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"
#include "support/phasetimer.h"

namespace {

HilTextId full_section_ref(HilTextId elem, const HilTextId* ext, int32_t r) {
  HilTextId ref = hilCreateText((uint32_t)r, OP_R_SUBSCRIPT);
  ScO(ref)[0] = ScO(elem)[0];
  ScT(ref)->TxResultType = ScT(elem)->TxResultType;
  ScT(ref)->TxResultRank = (int8_t)r;
  for (int32_t i = 0; i < r; ++i) {
    HilTextId s = hilCreateText(0, OP_SECTION);
    ScO(s)[0] = ScCopy(ext[i]).raw();
    ScO(s)[1] = ScCopy(sc.ImmOneInt).raw();
    ScO(s)[2] = ScCopy(ext[i]).raw();
    ScO(s)[3] = ScCopy(sc.ImmOneInt).raw();
    ScO(ref)[4 + i] = s.raw();
  }
  ScRefreshLinks(ref);
  return ref;
}

// Lowers the statements of one part, up to the EXIT that ends it.
void lower_part(HilStmtId first) {
  for (HilStmtId s = first; s;) {
    HilStmt* st = hilStmt(s.raw());
    HilStmtId next(st->StNext);
    if (st->STMT_KIND == STMT_KIND_EXIT) break;
    if (st->STMT_KIND != STMT_KIND_EVAL) {
      ScNotHandled("a statement other than an assignment in a WHERE");
    } else {
      uint32_t* slot = &reinterpret_cast<HilEvalStmt*>(st)->EvalExpr;
      *slot = ExprPreWalk(HilTextId(*slot)).raw();
      HilTextId e(reinterpret_cast<HilEvalStmt*>(hilStmt(s.raw()))->EvalExpr);
      if (ScOp(e) == OP_ASSIGN && ScRank(HilTextId(ScO(e)[0])) > 0) {
        sc.CurLhs = HilTextId();
        ScExprDispatch(e);
      } else {
        ScNotHandled("a scalar assignment in a WHERE");
      }
    }
    s = next;
  }
}

}  // namespace

void ScWhere(HilStmtId stmt) {
  PhaseTimerStart("Sclarizer.ScWhere");
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(stmt.raw()));
  HilTextId mask(f->FlowExpr);
  HilStmtId where_part(f->NbrOfCases ? hilFlowCases(f)[0].TargetStmt : 0);
  HilStmtId else_part(f->DefaultStmt);
  if (!mask || ScRank(mask) <= 0) {
    ScNotHandled("a WHERE with a scalar mask");
    PhaseTimerStop("Sclarizer.ScWhere");
    return;
  }
  if (scopt::check()) ScCheckConform(mask);
  // The mask into a byte-logical temporary.
  ScRefreshLinks(mask);
  ScSA(mask);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(mask, ext);
  ScEnsureIndexVars(r);
  sc.MaskEval = 1;
  HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, DT_BYTE_LOGICAL, 1, HilTextId(), r, 1);
  sc.MaskEval = 0;
  HilDictId tv(ScO(T)[0]);
  if (hilVar(tv.raw())->CLASS == CLASS_STACKED) {
    if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
    ScInsertGetStorage(tv);
  }
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  HilTextId x = ScExpr(mask, sc.LoopIndexVars);
  ScAddToBody(inner, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                       hilCreateTextV(OP_ASSIGN, DT_BYTE_LOGICAL, ScCopy(T).raw(), x.raw())));
  sc.WhereMask = full_section_ref(T, ext, r);
  sc.InWhere = 1;
  sc.WhereSense = 1;
  lower_part(where_part);
  if (else_part) {
    sc.WhereSense = -1;
    lower_part(else_part);
  }
  sc.InWhere = 0;
  sc.WhereSense = 0;
  sc.WhereMask = HilTextId();
  if (GetCurrStmt() == stmt && !sc.Nested) DeleteCurrStmt();
  sc.ConsumedStmt = stmt;
  PhaseTimerStop("Sclarizer.ScWhere");
}
