// Array assignment: one block assignment for a whole-array copy, one loop
// nest around the element assignment, or two nests through an array
// temporary when the right side reads what the loops would overwrite.
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"
#include "support/phasetimer.h"
#include "support/trace.h"

namespace {

// Builds an unplaced DO loop running from 1 to extent by step 1. The index, bounds and step are
// fresh copies, so one extent or index item can serve several loops. The body starts with just the
// next-iteration exit, and code that adds statements relies on that exit staying last.
HilStmtId make_loop(HilTextId extent, HilTextId index) {
  HilStmtId l = hilCreateLoopStmt(SRC_KIND_F_DO);
  HilTextId iv = ScCopy(index);
  ScT(iv)->OpCode = OP_L_VAL;
  HilTextId init = ScCopy(sc.ImmOneInt), fin = ScCopy(extent), step = ScCopy(sc.ImmOneInt);
  HilStmtId ex = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, l);
  // The record is fetched only now, after all text and statement items are made, because making
  // items can move the tables and leave an earlier pointer stale.
  auto* lp = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
  lp->IndexVar = iv.raw();
  lp->InitialVal = init.raw();
  lp->FinalVal = fin.raw();
  lp->StepVal = step.raw();
  lp->BodyStmts = ex.raw();
  return l;
}

// Follows StNext to the last statement of the body, which in a loop from make_loop is its
// next-iteration exit. An empty body gives 0.
HilStmtId loop_body_exit(HilStmtId loop) {
  auto* lp = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  HilStmtId s(lp->BodyStmts), last{};
  while (s) {
    last = s;
    s = HilStmtId(hilStmt(s.raw())->StNext);
  }
  return last;
}

// Inside a WHERE, links the nests in the order they are made through NextNest in the statement
// side table. For the first nest LastWhereNest is 0, so no entry is found and the nest just
// becomes the start of the chain.
void chain_where_nest(HilStmtId outer) {
  if (!sc.InWhere) return;
  if (SC_STMT_SIDE* e = ScStmtSide(sc.LastWhereNest)) e->NextNest = outer.raw();
  sc.LastWhereNest = outer;
}

// True when the reference covers the whole array: each subscript must be a section with the
// declared extent, the declared lower bound and a constant stride of 1. For A(10), A(1:10)
// qualifies, while A(1:10:2) and A(10:1:-1) fail on the stride. Bounds are compared as
// expressions, and a mismatch only means that element loops are used instead.
bool is_full_section(HilTextId ref) {
  if (ScIsWholeArrayRef(ref)) return true;
  HilDictId v(ScO(ref)[0]);
  HilArrayDesc* d = ScArrayDesc(v);
  if (!d || ScRank(ref) != d->Rank || (int32_t)ScNumSubs(ref) != d->Rank) return false;
  for (int32_t p = 0; p < d->Rank; ++p) {
    HilTextId s = ScSub(ref, (uint32_t)p);
    d = ScArrayDesc(v);
    HilBoundItem& b = hilBoundItems(d)[p];
    if (ScOp(s) != OP_SECTION) return false;
    int k = 0;
    if (ScConst(HilTextId(ScO(s)[3]), &k) != 1 || !k) return false;
    if (!hilTxEqual(HilTextId(ScO(s)[0]), HilTextId(b.Extent)) ||
        !hilTxEqual(HilTextId(ScO(s)[1]), HilTextId(b.LowerBound)))
      return false;
  }
  return true;
}

// Decides whether one block assignment can replace the loops. Both sides must be plain references
// without a base operand, not components, of the same type and the same nonzero size, and must
// cover their arrays completely.
bool whole_array_copy(HilTextId L, HilTextId R) {
  if (ScOp(R) != OP_R_SUBSCRIPT || ScOp(L) != OP_L_SUBSCRIPT) return false;
  HilVariable* lv = hilVar(ScO(L)[0]);
  HilVariable* rv = hilVar(ScO(R)[0]);
  if (!lv || !rv || !lv->h.DictSize || !rv->h.DictSize) return false;
  if (ScO(L)[1] || ScO(R)[1]) return false;
  if ((lv->Flags & HV_IsComponent) || (rv->Flags & HV_IsComponent)) return false;
  if (lv->h.DictType != rv->h.DictType || lv->h.DictSize != rv->h.DictSize) return false;
  // A whole CHARACTER array copied as one assignment leaves the left
  // side blank in the compiled program; element by element it is right.
  if (lv->h.DictType == DT_FORTRAN_CHARACTER) return false;
  return is_full_section(L) && is_full_section(R);
}

// Retires the original assignment once its replacement is placed. The statement is touched only if
// asg is its whole expression; an assignment inside a larger statement is just noted in
// DoneAssign.
void delete_current_if(HilTextId asg) {
  if (sc_abandon) return;
  sc.DoneAssign = asg;
  HilStmt* s = hilStmt(sc.CurStmt.raw());
  if (!s || s->STMT_KIND != STMT_KIND_EVAL) return;
  if (reinterpret_cast<HilEvalStmt*>(s)->EvalExpr != asg.raw()) return;
  // Deletion happens only when the statement walk stands on this statement and the run is not
  // nested. Otherwise the statement stays and ConsumedStmt alone reports that it was handled.
  if (GetCurrStmt() == sc.CurStmt && !sc.Nested) DeleteCurrStmt();
  sc.ConsumedStmt = sc.CurStmt;
}

}  // namespace

// Appends s to the loop body but ahead of the closing exit, so repeated calls keep their order:
// adding X and then Y gives X, Y, exit.
void ScAddToBody(HilStmtId loop, HilStmtId s) {
  if (!loop) return;
  HilStmtId ex = loop_body_exit(loop);
  auto* lp = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  HilStmtId prev(ex ? hilStmt(ex.raw())->StPrev : 0);
  // With the exit as first statement there is no predecessor to insert after, so the null position
  // puts s at the head of the body.
  if (ex && lp->BodyStmts == ex.raw()) {
    hilInsertLoopBodyStmt(s, loop, HilStmtId());
  } else {
    hilInsertLoopBodyStmt(s, loop, prev);
  }
}

// Builds rank nested loops, level i running over extents[i] with index idx[i], the first being
// outermost. On failure, or with rank 0, both results stay null, so callers that go on to use the
// nest must test outer. With place 0 the caller has to insert the nest itself.
void ScMakeLoopNest(const HilTextId* extents, const uint32_t* idx, int32_t rank, HilStmtId* outer, HilStmtId* inner,
                    int place) {
  *outer = *inner = HilStmtId();
  // All extents are checked before the first loop is made, so a failure leaves no partly built
  // nest behind.
  for (int32_t i = 0; i < rank; ++i)
    if (!extents[i]) {
      ScNotHandled("an array expression whose extents are not known");
      ScAbandon();
      return;
    }
  for (int32_t i = 0; i < rank; ++i) {
    HilStmtId l = make_loop(extents[i], HilTextId(idx[i]));
    ScRecordLoopSource(l, sc.CurText);
    if (!*outer) {
      *outer = l;
    } else {
      ScAddToBody(*inner, l);
    }
    *inner = l;
  }
  if (*outer && place) ScPlaceStmt(*outer);
  if (*outer) chain_where_nest(*outer);
}

// Copies only the loop headers, going down as long as the first statement of a body is itself a
// loop; other body statements are not copied. The copies use the same index variables, so element
// references built for the original nest also fit here. The caller places the result.
HilStmtId ScCopyLoopNest(HilStmtId loop, HilStmtId* inner) {
  HilStmtId outer{};
  *inner = HilStmtId();
  for (HilStmtId l = loop; l && hilStmt(l.raw())->STMT_KIND == STMT_KIND_LOOP;) {
    auto* lp = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
    HilTextId iv(lp->IndexVar), fin(lp->FinalVal);
    HilStmtId c = make_loop(fin, iv);
    if (!outer) outer = c;
    else ScAddToBody(*inner, c);
    *inner = c;
    // make_loop may have moved the statement table, so the source loop is read again before its
    // body is followed.
    lp = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
    HilStmtId first(lp->BodyStmts);
    if (!first || hilStmt(first.raw())->STMT_KIND != STMT_KIND_LOOP) break;
    l = first;
  }
  chain_where_nest(outer);
  return outer;
}

// The whole arrays are those reached through elemental operations, each
// with the dimension a loop runs along.  Arrays reached through a pointer
// are left out, since their extents are the pointer's to change.
void ScRecordLoopExtents(HilStmtId outer, int32_t levels, const std::vector<HilTextId>& texts) {
  if (!outer || levels < 1 || levels > 16) return;
  std::vector<std::vector<LoopExtentArray>> per((size_t)levels);
  std::vector<HilTextId> work(texts);
  while (!work.empty()) {
    HilTextId x = work.back();
    work.pop_back();
    if (!x) continue;
    if (ScIsSubscript(x)) {
      // Sections are skipped: their extents need not be those of the array, so they say nothing
      // about the declared dimension.
      if (!ScIsWholeArrayRef(x)) continue;
      uint32_t var = ScO(x)[0], base = 0;
      if (HilTextId b{ScO(x)[1]}) base = ScO(b)[0];
      bool through_pointer = false;
      if (!ScRefArray(x, &through_pointer) || through_pointer) continue;
      ScSaTable* tb = ScSaTableOf(x);
      for (int32_t i = 0, k = ScSaNumSections(tb); i < k; ++i) {
        // Loop levels count from 1 for the outermost, while per and the recorded dimension i count
        // from 0. Sections belonging to a level outside the nest are ignored.
        int32_t level = ScSaSectionAt(tb, i).Loop;
        if (level >= 1 && level <= levels) per[(size_t)level - 1].push_back({var, base, i});
      }
      continue;
    }
    switch (ScOp(x)) {
      case OP_ASSIGN: case OP_ABS: case OP_ADD: case OP_DIV: case OP_EXP: case OP_MAX: case OP_MIN: case OP_MOD:
      case OP_MUL: case OP_NEG: case OP_SUB: case OP_AND: case OP_XOR: case OP_INV: case OP_OR: case OP_EQ:
      case OP_NE: case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_NOT: case OP_CAND: case OP_COR:
      case OP_CONV: case OP_PAREN: {
        uint32_t m = hilTxNumOpnds(x);
        for (uint32_t j = 0; j < m; ++j)
          if (hilTxOpndKind(x, (int32_t)j) == DATA_TYPE_TX_INDEX) work.push_back(HilTextId(ScO(x)[j]));
        break;
      }
      default: break;
    }
  }
  // Walks down the nest in step with the levels, relying on the inner loop being the first
  // statement of each body.
  HilStmtId l = outer;
  for (int32_t i = 0; i < levels && l; ++i) {
    HilStmt* s = hilStmt(l.raw());
    if (!s || s->STMT_KIND != STMT_KIND_LOOP) break;
    AnRecordLoopExtent(l, std::move(per[(size_t)i]));
    l = HilStmtId(reinterpret_cast<HilLoopStmt*>(s)->BodyStmts);
  }
}

// Wraps an element statement in an IF on the current WHERE mask element and returns the IF, which
// the caller must insert in place of s. Outside a WHERE, without a mask, or for text marked
// SCF_IN_SUM, s comes back unchanged.
HilStmtId ScMaskStmt(HilStmtId s, HilTextId src) {
  if (!sc.InWhere) return s;
  SC_TEXT_SIDE* e = ScTextSide(src);
  if (e && (e->Flags & SCF_IN_SUM)) return s;
  if (!sc.WhereMask) return s;
  // The mask is copied because every masked statement needs its own item, turned here into an
  // element reference over the loop indexes.
  HilTextId m = ScCopy(sc.WhereMask);
  ScSA(m);
  HilTextId cond = ScExpr(m, sc.LoopIndexVars);
  ScT(cond)->OpCode = OP_R_SUBSCRIPT;
  if (sc.WhereSense < 0) cond = hilCreateTextV(OP_NOT, DT_BYTE_LOGICAL, cond.raw());
  // The sign carries the sense of the mask: under statement 57 the entry is 57 for the mask itself
  // and -57 for its negation.
  if (SC_STMT_SIDE* e = ScStmtSide(s)) e->MaskStmt = sc.WhereSense < 0 ? -(int32_t)sc.CurStmt.raw() : (int32_t)sc.CurStmt.raw();
  return ScMakeIf(cond, s);
}

namespace {

// Searches the whole expression tree, subscripts included, for a subscripted or plain reference to
// var. A worklist replaces recursion, and null operands are skipped.
bool reads_array(HilTextId t, uint32_t var) {
  std::vector<HilTextId> work{t};
  while (!work.empty()) {
    HilTextId x = work.back();
    work.pop_back();
    if (!x) continue;
    uint32_t op = ScOp(x);
    if ((ScIsSubscript(x) || op == OP_R_VAL || op == OP_L_VAL) && ScO(x)[0] == var) return true;
    uint32_t m = hilTxNumOpnds(x);
    for (uint32_t j = 0; j < m; ++j)
      if (hilTxOpndKind(x, (int32_t)j) == DATA_TYPE_TX_INDEX) work.push_back(HilTextId(ScO(x)[j]));
  }
  return false;
}

// The value of a subscript expression, computed before the statement
// into a temporary whose reference is returned (none when not done).
HilTextId subscript_value(HilTextId e) {
  HilTextId v = ScCopy(e);
  scb::to_rhs(v);
  uint32_t type = ScT(v)->TxResultType;
  int32_t r = ScRank(v);
  // A scalar such as the inner A(1) in A(A(1)) needs one assignment ahead of the statement. An
  // array-valued subscript takes the longer path below, with an array temporary filled by its own
  // loop nest.
  if (r <= 0) {
    HilTextId t = ScNewScalarTemp(type);
    ScPlaceStmt(scb::eval(scb::assign(ScCopy(t), v)));
    return scb::rform(t);
  }
  ScSA(v);
  HilTextId ext[17] = {};
  // ext holds 17 entries, so the rank is tested before ScGetExtents writes into it.
  if (r > 16 || ScGetExtents(v, ext) != r) return HilTextId();
  // Extents that read the array (A(IA(1:A(2)))) are taken now as well:
  // the temporary's section must not read what the statement assigns.
  for (int32_t i = 0; i < r; ++i) {
    int known = 0;
    ScConst(ext[i], &known);
    if (known || !ext[i]) continue;
    HilTextId e = ScCopy(ext[i]);
    scb::to_rhs(e);
    if (ScT(e)->TxResultType != DT_LONG_INTEGER) e = hilConvertTo(e, DT_LONG_INTEGER);
    HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
    ScPlaceStmt(scb::eval(scb::assign(ScCopy(t), e)));
    ext[i] = scb::rform(t);
  }
  ScEnsureIndexVars(r);
  HilTextId T = ScNewArrayTemp(ext, sc.LoopIndexVars, type, 0, HilTextId(), r, 1);
  HilDictId tv(ScO(T)[0]);
  ScStackTempStorage(tv);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  if (!outer) return HilTextId();
  HilTextId x = ScExpr(v, sc.LoopIndexVars);
  scb::to_rhs(x);
  ScAddToBody(inner, scb::eval(scb::assign(ScCopy(T), x)));
  return ScWholeRef(T, ext, r, OP_R_SUBSCRIPT);
}

// Subscripts of the left side that read the array being assigned (P(P),
// A(A(1):3)) are evaluated before any element is assigned: each such
// subscript, or bound of a section, is replaced by a temporary holding
// its value.  False when one could not be.
bool hoist_self_subscripts(HilTextId Lref) {
  uint32_t var = ScO(Lref)[0];
  for (uint32_t p = 0; p < ScNumSubs(Lref); ++p) {
    HilTextId sub = ScSub(Lref, p);
    if (!reads_array(sub, var)) continue;
    // Only the operands of the section that read the array are replaced, so the subscript remains
    // a section for the analysis that follows.
    if (ScOp(sub) == OP_SECTION) {
      for (uint32_t k = 0; k < 4; ++k) {
        HilTextId b(ScO(sub)[k]);
        if (!b || !reads_array(b, var)) continue;
        HilTextId t = subscript_value(b);
        if (!t) return false;
        ScO(sub)[k] = t.raw();
        ScSetParent(t, sub, k);
      }
      continue;
    }
    HilTextId t = subscript_value(sub);
    if (!t) return false;
    // Subscripts start at operand 4 of a reference, so the second one (p = 1) is operand 5. The
    // parent link has to be renewed with each replacement.
    ScO(Lref)[4 + p] = t.raw();
    ScSetParent(t, Lref, 4 + p);
  }
  return true;
}

}  // namespace

// Lowers one array assignment. Self-reading subscripts are hoisted first, then the sections are
// analysed and the dependences tested. That yields either a single nest (or block copy), or a nest
// filling a temporary followed by one copying it back. The original statement is retired only
// after the new nests are placed.
void scasn(HilTextId asg) {
  PhaseTimerStart("Scalarizer.scasn");
  HilTextId L(ScO(asg)[0]), R(ScO(asg)[1]);
  {
    // For a substring on the left, the array reference is its first operand. Hoisting must come
    // before ScSA so that the analysis sees the replaced subscripts.
    HilTextId Lr = ScOp(L) == OP_L_SUBSTRING ? HilTextId(ScO(L)[0]) : L;
    if (ScIsSubscript(Lr) && !hoist_self_subscripts(Lr)) {
      ScNotHandled("a left side whose subscript reads the array being assigned");
      ScAbandon();
      PhaseTimerStop("Scalarizer.scasn");
      return;
    }
  }
  ScSA(asg);
  if (scopt::check()) ScCheckConform(asg);
  HilTextId Lref = ScOp(L) == OP_L_SUBSTRING ? HilTextId(ScO(L)[0]) : L;
  ScSaTable* tl = ScSaTableOf(Lref);
  // The dependence vectors and the loop order speak of the scalarization
  // loops only: the DO loops around the statement run as they are.
  int32_t NumLevels = tl ? tl->Loops - ScSaEnclosing(tl) : 0, UsrLvl = 0;
  int32_t secLevels = NumLevels - UsrLvl;
  if (!tl || secLevels <= 0) {
    ScNotHandled("an array assignment whose left side is not a section");
    PhaseTimerStop("Scalarizer.scasn");
    return;
  }
  // A subscript of the left side that reads the array being assigned.
  for (uint32_t p = 0; p < ScNumSubs(Lref); ++p) {
    // Checks the subscripts again after hoisting: a remaining subscripted read of the assigned
    // array would change its value while the loops run, so the run is abandoned.
    std::vector<HilTextId> work{ScSub(Lref, p)};
    while (!work.empty()) {
      HilTextId x = work.back();
      work.pop_back();
      if (!x) continue;
      if (ScIsSubscript(x) && ScO(x)[0] == ScO(Lref)[0]) {
        ScNotHandled("a left side whose subscript reads the array being assigned");
        ScAbandon();
        PhaseTimerStop("Scalarizer.scasn");
        return;
      }
      uint32_t m = hilTxNumOpnds(x);
      for (uint32_t j = 0; j < m; ++j)
        if (hilTxOpndKind(x, (int32_t)j) == DATA_TYPE_TX_INDEX) work.push_back(HilTextId(ScO(x)[j]));
    }
  }
  ScEnsureIndexVars(secLevels);
  int unanalysable = ScAssignDeps(Lref, R, NumLevels);
  // Shift calls left in the right side are split out of the element
  // assignment's loops; the loops must then run in their own order over
  // data the left side does not touch, else through a temporary.
  bool split = ScSplitPending(asg);
  std::vector<int32_t> order((size_t)NumLevels + 1, 0);
  // Zero means no temporary, a negative value no temporary but reordered loops, and a positive
  // value the first level, counted from 1, that needs one. The order matters in A(2:10) = A(1:9):
  // run upward, it would read A(2) after overwriting it.
  int first_non_sc = 0;
  const int8_t* vecs = reinterpret_cast<const int8_t*>(sc.DepVectors);
  // Without usable dependence information the whole right side goes through a temporary, from the
  // outermost level inward.
  if (unanalysable || (split && ScSplitNeedsTemp(0))) {
    first_non_sc = 1;
  } else if (sc.DepVecUsed > 0) {
    if (scopt::trace()) {
      listing_printf("TxIdx   %d\n", (int)asg.raw());
      listing_printf("To ScGetMinTmp \n");
    }
    first_non_sc = ScGetMinTmp(vecs, NumLevels, UsrLvl, order.data());
    if (scopt::trace()) {
      listing_printf("FirstNonScLvl %d \n", first_non_sc);
      listing_printf("NumLevels,UsrLvl %d,%d \n", NumLevels, UsrLvl);
    }
  }
  // With a temporary from some level inward, the levels outside it keep
  // the order and directions that carry their vectors.
  if (first_non_sc < 0 || (first_non_sc > 0 && !sc.InWhereBody)) ScSAPermute(asg, order.data(), NumLevels);
  std::vector<HilTextId> ext((size_t)secLevels + 1);
  ScGetExtents(Lref, ext.data());
  ext[(size_t)secLevels] = HilTextId();
  if (first_non_sc <= 0) {
    // The block copy is ruled out in a WHERE, where the mask picks single elements, and when the
    // loops had to be reordered.
    if (!sc.InWhere && first_non_sc == 0 && whole_array_copy(L, R)) {
      sc.Changed = 1;
      HilDictId lv(ScO(L)[0]), rv(ScO(R)[0]);
      HilTextId l2 = ScRef(OP_L_VAL, lv, hilDict(lv.raw())->DictType);
      HilTextId r2 = ScRef(OP_R_VAL, rv, hilDict(rv.raw())->DictType);
      int8_t rank = hilDict(lv.raw())->DictRank;
      ScT(l2)->TxResultRank = rank;
      ScT(r2)->TxResultRank = rank;
      HilTextId a = hilCreateTextV(OP_ASSIGN, hilDict(rv.raw())->DictType, l2.raw(), r2.raw());
      ScT(a)->TxResultRank = rank;
      ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
    } else {
      HilStmtId outer{}, inner{};
      ScMakeLoopNest(ext.data(), sc.LoopIndexVars, secLevels, &outer, &inner, 1);
      if (!split) ScRecordLoopExtents(outer, secLevels, {asg});
      HilTextId x = ScExpr(asg, sc.LoopIndexVars);
      HilStmtId elem = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, x);
      HilStmtId body = ScMaskStmt(elem, asg);
      ScAddToBody(inner, body);
      // Both statements are passed on because body may be the mask's IF around elem; without a
      // mask they are the same.
      if (split && outer) ScSplitAssign(asg, elem, body, secLevels, outer, inner);
    }
    delete_current_if(asg);
  } else {
    // Levels outside k are shared by both nests and need no dimension in the temporary. With three
    // levels and k = 2, the temporary has rank 3 - 2 + 1 = 2, uses ext[1] and ext[2], and is
    // refilled on each pass of the outermost loop.
    int32_t k = first_non_sc - UsrLvl;
    uint32_t T = ScT(L)->TxResultType;
    int32_t esize = 0;
    uint32_t derived_info = 0;
    HilTextId esize_expr{};
    if (T == DT_FORTRAN_CHARACTER || T == DT_DERIVED_TYPE) {
      HilDictId lv(ScO(Lref)[0]);
      HilVariable* v = hilVar(lv.raw());
      // unanalysable is reused here as ScConst's flag for a constant length. A length that is not
      // constant is handed over as an expression instead.
      esize = T == DT_FORTRAN_CHARACTER ? ScConst(HilTextId(v->CharLength), &unanalysable) : 0;
      if (T == DT_FORTRAN_CHARACTER && !unanalysable) esize_expr = HilTextId(v->CharLength);
      if (T == DT_DERIVED_TYPE) {
        // Elements of the left side's type: its size and type descriptor.
        HilTextId unused{};
        esize = ScGetArrayElemSize(lv, &unused);
        HilArrayDesc* ad = ScArrayDesc(lv);
        derived_info = ad ? ad->Typedef : 0;
        if (esize <= 0 || !derived_info) {
          ScNotHandled("an overlapping assignment of derived-type arrays");
          PhaseTimerStop("Scalarizer.scasn");
          return;
        }
      }
    }
    int32_t trank = secLevels - k + 1;
    uint32_t saved_derived = sc.DerivedInfo;
    // The type descriptor reaches ScNewArrayTemp through the shared state, so the earlier value is
    // put back straight after the call.
    if (T == DT_DERIVED_TYPE) sc.DerivedInfo = derived_info;
    HilTextId tref = ScNewArrayTemp(ext.data() + (k - 1), sc.LoopIndexVars + (k - 1), T, esize, esize_expr, trank, 1);
    sc.DerivedInfo = saved_derived;
    HilDictId tv(ScO(tref)[0]);
    ScStackTempStorage(tv);
    HilTextId x = ScExpr(R, sc.LoopIndexVars);
    HilStmtId outer{}, inner{};
    ScMakeLoopNest(ext.data(), sc.LoopIndexVars, secLevels, &outer, &inner, 1);
    if (!outer) {
      PhaseTimerStop("Scalarizer.scasn");
      return;
    }
    HilStmtId at = outer;
    // Steps down k - 1 levels to the loop that starts the fill nest. This works while each outer
    // body still begins with its inner loop.
    for (int32_t i = 1; i < k; ++i) at = HilStmtId(reinterpret_cast<HilLoopStmt*>(hilStmt(at.raw()))->BodyStmts);
    HilStmtId inner2{};
    // Copied before any element statement is added; the copy runs over levels k and inward.
    HilStmtId outer2 = ScCopyLoopNest(at, &inner2);
    if (at == outer) {
      ScPlaceStmt(outer2);
    } else {
      HilStmtId parent_loop = outer;
      for (int32_t i = 2; i < k; ++i)
        parent_loop = HilStmtId(reinterpret_cast<HilLoopStmt*>(hilStmt(parent_loop.raw()))->BodyStmts);
      // The parent is the loop at level k - 1. Inserting after at makes each pass fill the
      // temporary completely before copying it back.
      hilInsertLoopBodyStmt(outer2, parent_loop, at);
    }
    // Both nests are placed by now, so the statement that marks the insertion point may go. The
    // texts of asg and L are still used below.
    delete_current_if(asg);
    HilTextId fill = hilCreateTextV(OP_ASSIGN, ScT(x)->TxResultType, ScCopy(tref).raw(), x.raw());
    HilStmtId elem = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, fill);
    HilStmtId body = ScMaskStmt(elem, asg);
    ScAddToBody(inner, body);
    if (split) ScSplitAssign(asg, elem, body, secLevels, outer, inner);
    HilTextId tr = ScCopy(tref);
    ScT(tr)->OpCode = OP_R_SUBSCRIPT;
    // Built from L rather than Lref, so that a substring on the left is kept in the store.
    HilTextId y = ScExpr(L, sc.LoopIndexVars);
    HilTextId back = hilCreateTextV(OP_ASSIGN, ScT(y)->TxResultType, y.raw(), tr.raw());
    // The copy back gets the same mask as the fill; otherwise it would store temporary elements
    // that the masked fill never set.
    ScAddToBody(inner2, ScMaskStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, back), asg));
  }
  PhaseTimerStop("Scalarizer.scasn");
}
