// WHERE statements and constructs: consecutive elemental assignments fused
// into shared loop nests under one IF (mask) THEN ... ELSE, split where
// one assignment's elements conflict with another's; otherwise the mask
// evaluated into a byte-logical temporary, then every assignment of the
// WHERE part lowered on its own under the mask element and every
// assignment of the ELSEWHERE part under its negation.
#include <utility>
#include <vector>

#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"
#include "support/phasetimer.h"

namespace {

HilTextId full_section_ref(HilTextId elem, const HilTextId* ext, int32_t r) { return ScWholeRef(elem, ext, r); }

// Whether t calls a procedure of the program (not a run-time routine).
bool user_call(HilTextId t) {
  if (ScOp(t) != OP_CALL) return false;
  HilVariable* fn = hilVar(ScO(t)[0]);
  auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
  return pd && pd->h.DESC_KIND == DESC_KIND_PROCEDURE && !pd->FunctionCode && !(pd->Flags & HP_IS_IO_ROUTINE);
}

// Only the elemental operations of a WHERE assignment are masked: a
// function of the program (none is elemental) is referenced once, for
// the whole statement, before its elements are assigned.  Its scalar
// numeric or logical result goes into a temporary first.
void hoist_calls(HilTextId t) {
  // A call inside an implied DO may depend on its variable.
  if (!t || ScOp(t) == OP_IMPLIED_DO) return;
  if (user_call(t) && ScRank(t) == 0) {
    uint32_t type = ScT(t)->TxResultType;
    if (type != DT_FORTRAN_CHARACTER && type != DT_DERIVED_TYPE && type != DT_POINTER && type != DT_NULL) {
      ScTempForExpr(t, 0);
      return;
    }
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX) hoist_calls(HilTextId(ScO(t)[i]));
}

// Whether the mask holds a transformational (MATMUL, CSHIFT, SUM, ...), an
// array-valued function or an array constructor: one is computed before
// the mask's loops (the mask is evaluated before any element is assigned).
bool holds_tif(HilTextId t) {
  if (!t || ScOp(t) == OP_IMPLIED_DO) return false;
  if (ScOp(t) == OP_INTRINSIC && ScIsTransformational(t)) return true;
  // So is an array-valued function of the program, whose result goes
  // into a temporary.
  if (ScOp(t) == OP_CALL && ScRank(t) > 0) return true;
  // So is an array constructor, whose values go into a temporary.
  if (ScOp(t) == OP_CONSTRUCTOR) return true;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && holds_tif(HilTextId(ScO(t)[i]))) return true;
  return false;
}

// Lowers the statements of one part, up to the EXIT that ends it.
void lower_part(HilStmtId first) {
  for (HilStmtId s = first; s;) {
    HilStmt* st = hilStmt(s.raw());
    HilStmtId next(st->StNext);
    if (st->STMT_KIND == STMT_KIND_EXIT) break;
    // The label of a labelled assignment: nothing branches to it (a branch
    // into a WHERE is not allowed), and it stays where it is.
    if (st->STMT_KIND == STMT_KIND_LABEL) {
      s = next;
      continue;
    }
    if (st->STMT_KIND != STMT_KIND_EVAL) {
      ScNotHandled("a statement other than an assignment in a WHERE");
    } else {
      uint32_t* slot = &reinterpret_cast<HilEvalStmt*>(st)->EvalExpr;
      *slot = ExprPreWalk(HilTextId(*slot)).raw();
      HilTextId e(reinterpret_cast<HilEvalStmt*>(hilStmt(s.raw()))->EvalExpr);
      if (ScOp(e) == OP_ASSIGN && ScRank(HilTextId(ScO(e)[0])) > 0) {
        sc.CurLhs = HilTextId();
        ScRefreshLinks(e);
        hoist_calls(HilTextId(ScO(e)[1]));
        ScExprDispatch(e);
      } else {
        ScNotHandled("a scalar assignment in a WHERE");
      }
    }
    s = next;
  }
}

// A scalar bound or extent of an array: the inquiries in the sections of
// allocatable, pointer and assumed-shape arrays, whose shapes a WHERE
// never changes.
bool bound_inquiry(HilTextId t) {
  if (ScRank(t) != 0) return false;
  switch (ScGetIntrinsicId(t)) {
    case IF_F_LBOUND:
    case IF_F_UBOUND:
    case IF_F_SIZE:
      return true;
    default:
      return false;
  }
}

// Whether the tree is purely elemental: no calls, constructors or
// transformational intrinsics.
bool elemental(HilTextId t) {
  if (!t) return true;
  uint32_t op = ScOp(t);
  if (op == OP_CALL || op == OP_CONSTRUCTOR || op == OP_IMPLIED_DO || op == OP_COMMA) return false;
  if (op == OP_INTRINSIC && ScIsTransformational(t) && !bound_inquiry(t)) return false;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && !elemental(HilTextId(ScO(t)[i]))) return false;
  return true;
}

void part_stmts(HilStmtId first, std::vector<HilStmtId>& out, bool* only_assignments) {
  for (HilStmtId s = first; s; s = HilStmtId(hilStmt(s.raw())->StNext)) {
    HilStmt* st = hilStmt(s.raw());
    if (st->STMT_KIND == STMT_KIND_EXIT) break;
    if (st->STMT_KIND != STMT_KIND_EVAL) {
      *only_assignments = false;
      continue;
    }
    out.push_back(s);
  }
}

// Whether two extents may be equal.  The arrays of a WHERE conform with
// its mask, so extents known only at run time (of allocatable, pointer or
// assumed-shape arrays, or bounds that are expressions) are equal in every
// program whose WHERE is valid; only extents known to differ keep the
// assignments apart.
bool may_conform(HilTextId a, HilTextId b) {
  int c = hilCompareIntExpr(a, b);
  return c == 1 || c == 3;
}

HilTextId stmt_expr(HilStmtId s) { return HilTextId(reinterpret_cast<HilEvalStmt*>(hilStmt(s.raw()))->EvalExpr); }

// Whether the dependences of left side L on x are all within one element.
bool same_element_only(HilTextId L, HilTextId x, int32_t n) {
  if (ScAssignDeps(L, x, n)) return false;
  auto* v = reinterpret_cast<const int8_t*>(sc.DepVectors);
  for (int32_t i = 0; i < sc.DepVecUsed; ++i)
    if (v[i] != 0) return false;
  return true;
}

// Whether the left side L and x share any storage at all.
bool touches(HilTextId L, HilTextId x, int32_t n) { return ScAssignDeps(L, x, n) || sc.DepVecUsed > 0; }

// The mask evaluated into a one-byte LOGICAL temporary by a nest of its
// own; returns the temporary as a whole-array reference.
HilTextId mask_into_temp(HilTextId mask, const HilTextId* ext, int32_t r) {
  ScEnsureIndexVars(r);
  sc.MaskEval = 1;
  HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, DT_BYTE_LOGICAL, 1, HilTextId(), r, 1);
  sc.MaskEval = 0;
  HilDictId tv(ScO(T)[0]);
  ScStackTempStorage(tv);
  HilStmtId outer{}, inner{};
  int saved = sc.InWhere;
  sc.InWhere = 0;
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  sc.InWhere = saved;
  HilTextId x = ScExpr(mask, sc.LoopIndexVars);
  auto store = [&](HilTextId v) {
    return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, DT_BYTE_LOGICAL, ScCopy(T).raw(), v.raw()));
  };
  if (ScT(x)->TxResultType == DT_BYTE_LOGICAL) {
    ScAddToBody(inner, store(x));
  } else {
    // A mask of another LOGICAL kind is stored by value (a plain store
    // would copy its first byte, or nothing at all for an expression):
    // IF (mask) THEN t = .TRUE. ELSE t = .FALSE.
    HilStmtId yes = store(ScNewImmediate(1, DT_BYTE_LOGICAL)), no = store(ScNewImmediate(0, DT_BYTE_LOGICAL));
    HilStmtId f = hilCreateIfFlow(x, yes, no);
    hilLinkStmts(yes, hilCreateLeaveFlow(f, 0));
    hilLinkStmts(no, hilCreateLeaveFlow(f, 0));
    ScAddToBody(inner, f);
  }
  return full_section_ref(T, ext, r);
}

// The fused form: when every statement is an elemental array assignment
// of the mask's shape, consecutive assignments share one nest over the
// mask's extents with one IF (mask) THEN ... ELSE ... END IF.  A new nest
// starts at an assignment that reads, or writes, an element that an
// earlier assignment of the nest writes in another iteration (or writes
// one that it reads).  The mask stays an expression unless an assignment
// writes what it reads in another iteration, or in any iteration once the
// nests are split: it is then evaluated into a temporary first.
bool fused(HilTextId mask, HilStmtId where_part, HilStmtId else_part) {
  std::vector<HilStmtId> then_s, else_s;
  bool only = true;
  part_stmts(where_part, then_s, &only);
  if (else_part) part_stmts(else_part, else_s, &only);
  if (!only || then_s.empty()) return false;
  std::vector<HilStmtId> all(then_s);
  all.insert(all.end(), else_s.begin(), else_s.end());
  for (HilStmtId s : all) {
    uint32_t* slot = &reinterpret_cast<HilEvalStmt*>(hilStmt(s.raw()))->EvalExpr;
    *slot = ExprPreWalk(HilTextId(*slot)).raw();
  }
  ScRefreshLinks(mask);
  ScSA(mask);
  HilTextId mext[17] = {};
  int32_t r = ScGetExtents(mask, mext);
  if (r <= 0 || !elemental(mask)) return false;
  for (HilStmtId s : all) {
    HilTextId e = stmt_expr(s);
    if (ScOp(e) != OP_ASSIGN) return false;
    HilTextId L(ScO(e)[0]);
    if (!ScIsSubscript(L) || ScRank(L) != r || !elemental(e)) return false;
    ScRefreshLinks(e);
    ScSA(e);
    HilTextId ext[17] = {};
    if (ScGetExtents(L, ext) != r) return false;
    for (int32_t i = 0; i < r; ++i)
      if (!may_conform(ext[i], mext[i])) return false;
    HilTextId R(ScO(e)[1]);
    if (ScRank(R) > 0) {
      HilTextId rext[17] = {};
      if (ScGetExtents(R, rext) != r) return false;
      for (int32_t i = 0; i < r; ++i)
        if (!may_conform(rext[i], mext[i])) return false;
    }
  }
  size_t q = all.size();
  auto lhs = [&](size_t j) { return HilTextId(ScO(stmt_expr(all[j]))[0]); };
  auto rhs = [&](size_t j) { return HilTextId(ScO(stmt_expr(all[j]))[1]); };
  // An assignment that reads what it writes in another iteration needs the
  // lowering of its own.
  for (size_t j = 0; j < q; ++j)
    if (!same_element_only(lhs(j), rhs(j), r)) return false;
  auto conflict = [&](size_t j, size_t k) {
    return !same_element_only(lhs(j), rhs(k), r) || !same_element_only(lhs(k), rhs(j), r) ||
           !same_element_only(lhs(j), lhs(k), r);
  };
  std::vector<size_t> starts{0};
  for (size_t k = 1; k < q; ++k)
    for (size_t j = starts.back(); j < k; ++j)
      if (conflict(j, k)) {
        starts.push_back(k);
        break;
      }
  bool split = starts.size() > 1;
  bool mask_temp = false;
  for (size_t j = 0; j < q && !mask_temp; ++j)
    mask_temp = !same_element_only(lhs(j), mask, r) || (split && touches(lhs(j), mask, r));
  // The nests run over the extents of the first left side.
  HilTextId lext[17] = {};
  ScGetExtents(lhs(0), lext);
  ScEnsureIndexVars(r);
  HilTextId T = mask_temp ? mask_into_temp(mask, mext, r) : HilTextId();
  for (size_t g = 0; g < starts.size(); ++g) {
    size_t from = starts[g], to = g + 1 < starts.size() ? starts[g + 1] : q;
    HilStmtId outer{}, inner{};
    int saved = sc.InWhere;
    sc.InWhere = 0;
    ScMakeLoopNest(lext, sc.LoopIndexVars, r, &outer, &inner, 1);
    sc.InWhere = saved;
    if (!outer) return true;
    std::vector<HilTextId> texts{mask};
    for (size_t j = from; j < to; ++j) texts.push_back(stmt_expr(all[j]));
    ScRecordLoopExtents(outer, r, texts);
    HilTextId m = ScCopy(T ? T : mask);
    ScSA(m);
    HilTextId cond = ScExpr(m, sc.LoopIndexVars);
    if (T) ScT(cond)->OpCode = OP_R_SUBSCRIPT;
    HilStmtId first[2] = {}, last[2] = {};
    for (size_t j = from; j < to; ++j) {
      int part = j < then_s.size() ? 0 : 1;
      HilTextId x = ScExpr(stmt_expr(all[j]), sc.LoopIndexVars);
      HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, x);
      if (!first[part]) first[part] = e;
      else hilLinkStmts(last[part], e);
      last[part] = e;
    }
    if (!first[0]) {
      // ELSEWHERE assignments only: IF (.NOT. mask).
      cond = hilCreateTextV(OP_NOT, ScT(cond)->TxResultType, cond.raw());
      first[0] = first[1];
      last[0] = last[1];
      first[1] = last[1] = HilStmtId();
    }
    HilStmtId f = hilCreateIfFlow(cond, first[0], first[1]);
    hilLinkStmts(last[0], hilCreateLeaveFlow(f, 0));
    if (first[1]) hilLinkStmts(last[1], hilCreateLeaveFlow(f, 0));
    ScAddToBody(inner, f);
  }
  sc.Changed = 1;
  return true;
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
  // Transformationals in the mask are lowered as in any expression (into
  // temporaries computed before the WHERE).
  if (holds_tif(mask)) {
    ScRefreshLinks(mask);
    HilTextId r = ScExprDispatch(mask);
    if (r) reinterpret_cast<HilFlowStmt*>(hilStmt(stmt.raw()))->FlowExpr = r.raw();
    mask = HilTextId(reinterpret_cast<HilFlowStmt*>(hilStmt(stmt.raw()))->FlowExpr);
  }
  // A function of the program in the mask is referenced once too.
  ScRefreshLinks(mask);
  hoist_calls(mask);
  mask = HilTextId(reinterpret_cast<HilFlowStmt*>(hilStmt(stmt.raw()))->FlowExpr);
  if (scopt::check()) {
    ScCheckConform(mask);
  } else {
    sc.InWhere = 1;
    bool done = fused(mask, where_part, else_part);
    sc.InWhere = 0;
    if (done) {
      if (GetCurrStmt() == stmt && !sc.Nested) DeleteCurrStmt();
      sc.ConsumedStmt = stmt;
      PhaseTimerStop("Sclarizer.ScWhere");
      return;
    }
  }
  // The mask into a byte-logical temporary.
  ScRefreshLinks(mask);
  ScSA(mask);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(mask, ext);
  sc.WhereMask = mask_into_temp(mask, ext, r);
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
