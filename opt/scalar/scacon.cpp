// Array constructors as element streams: the values stored one by one at
// a counter position into a rank-1 temporary that replaces the
// constructor, implied DOs as DO loops, array-valued values as loop nests
// over their extents and nested constructors flattened into the same
// stream.  When the size of the values depends on an implied-DO variable
// it is counted at run time by the same loops before the temporary is
// made, so the stores can never run past its end.  A constructor of at
// most four scalar values that is the whole right side and does not read
// the left side is stored straight into it at constant positions.
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"

namespace {

constexpr uint32_t CON_FIRST_VALUE = 3;

uint32_t value_count(HilTextId con) { return ScO(con)[2]; }
HilTextId value_of(HilTextId con, uint32_t i) { return HilTextId(ScO(con)[CON_FIRST_VALUE + i]); }

bool refers_to(HilTextId t, const std::vector<uint32_t>& vars) {
  if (!t) return false;
  uint32_t op = ScOp(t);
  if (op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(t))
    for (uint32_t v : vars)
      if (ScO(t)[0] == v) return true;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && refers_to(HilTextId(ScO(t)[i]), vars)) return true;
  return false;
}

// Whether the tree holds something the stream cannot lower in place: a
// transformational or array-valued call, or a constructor inside an
// array-valued expression.
bool unsupported(HilTextId t, bool in_array) {
  if (!t) return false;
  uint32_t op = ScOp(t);
  if (op == OP_INTRINSIC && ScIsTransformational(t)) return true;
  if (op == OP_CALL && ScRank(t) > 0) return true;
  if (op == OP_CONSTRUCTOR && in_array) return true;
  bool arr = in_array || (ScRank(t) > 0 && op != OP_CONSTRUCTOR && op != OP_IMPLIED_DO);
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && unsupported(HilTextId(ScO(t)[i]), arr)) return true;
  return false;
}

// The number of elements of a value, or null when it depends on the
// implied-DO variables in `dovars`.
HilTextId value_size(HilTextId v, std::vector<uint32_t>& dovars);

HilTextId con_size(HilTextId con, std::vector<uint32_t>& dovars) {
  HilTextId sum = hilCreateIntImm(0);
  for (uint32_t i = 0; i < value_count(con); ++i) {
    HilTextId s = value_size(value_of(con, i), dovars);
    if (!s) return HilTextId();
    sum = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, sum, s);
  }
  return sum ? sum : hilCreateIntImm(0);
}

HilTextId value_size(HilTextId v, std::vector<uint32_t>& dovars) {
  uint32_t op = ScOp(v);
  if (op == OP_CONSTRUCTOR) return con_size(v, dovars);
  if (op == OP_IMPLIED_DO) {
    HilTextId start(ScO(v)[1]), end(ScO(v)[2]), step(ScO(v)[3]), list(ScO(v)[4]);
    if (refers_to(start, dovars) || refers_to(end, dovars) || refers_to(step, dovars)) return HilTextId();
    dovars.push_back(ScO(v)[0]);
    HilTextId ls = value_size(list, dovars);
    dovars.pop_back();
    if (!ls) return HilTextId();
    HilTextId trips = hilTripCount(ScCopy(start), ScCopy(end), step ? ScCopy(step) : hilCreateIntImm(1));
    return hilCreateBinary(OP_MUL, DT_LONG_INTEGER, trips, ls);
  }
  if (ScRank(v) <= 0) return hilCreateIntImm(1);
  ScSA(v);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(v, ext);
  HilTextId size = hilCreateIntImm(1);
  for (int32_t i = 0; i < r; ++i) {
    if (refers_to(ext[i], dovars)) return HilTextId();
    size = hilCreateBinary(OP_MUL, DT_LONG_INTEGER, size, ScCopy(ext[i]));
  }
  return size;
}

struct Stream {
  HilTextId k;       // the counter (L form)
  HilTextId target;  // the temporary's element reference, subscript replaced per store (null: count only)
  uint32_t type;
};

void place(HilStmtId s, HilStmtId loop) {
  if (loop) ScAddToBody(loop, s);
  else ScPlaceStmt(s);
}

HilTextId rform(HilTextId l) {
  HilTextId r = ScCopy(l);
  ScT(r)->OpCode = ScIsSubscript(r) ? OP_R_SUBSCRIPT : OP_R_VAL;
  return r;
}

void to_rhs(HilTextId x) {
  if (ScOp(x) == OP_L_SUBSCRIPT) ScT(x)->OpCode = OP_R_SUBSCRIPT;
  if (ScOp(x) == OP_L_VAL) ScT(x)->OpCode = OP_R_VAL;
}

void store(Stream& st, HilTextId value, HilStmtId loop) {
  HilTextId inc = hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, ScCopy(st.k).raw(),
                                 hilCreateBinary(OP_ADD, DT_LONG_INTEGER, rform(st.k), hilCreateIntImm(1)).raw());
  place(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, inc), loop);
  if (!st.target) return;
  HilTextId elem = ScCopy(st.target);
  ScO(elem)[4] = rform(st.k).raw();
  if (ScT(value)->TxResultType != st.type) value = hilConvertTo(value, st.type);
  place(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, st.type, elem.raw(), value.raw())), loop);
}

void emit_value(Stream& st, HilTextId v, HilStmtId loop);

void emit_con(Stream& st, HilTextId con, HilStmtId loop) {
  for (uint32_t i = 0; i < value_count(con); ++i) emit_value(st, value_of(con, i), loop);
}

void emit_value(Stream& st, HilTextId v, HilStmtId loop) {
  uint32_t op = ScOp(v);
  if (op == OP_CONSTRUCTOR) {
    emit_con(st, v, loop);
    return;
  }
  if (op == OP_IMPLIED_DO) {
    HilStmtId l = hilCreateLoopStmt(SRC_KIND_F_DO);
    HilTextId iv = ScRef(OP_L_VAL, HilDictId(ScO(v)[0]), DT_LONG_INTEGER);
    HilTextId start = ScCopy(HilTextId(ScO(v)[1])), end = ScCopy(HilTextId(ScO(v)[2]));
    HilTextId step = ScO(v)[3] ? ScCopy(HilTextId(ScO(v)[3])) : ScCopy(sc.ImmOneInt);
    HilStmtId ex = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, l);
    auto* lp = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
    lp->IndexVar = iv.raw();
    lp->InitialVal = start.raw();
    lp->FinalVal = end.raw();
    lp->StepVal = step.raw();
    lp->BodyStmts = ex.raw();
    place(l, loop);
    emit_value(st, HilTextId(ScO(v)[4]), l);
    return;
  }
  if (ScRank(v) <= 0) {
    HilTextId x = ScCopy(v);
    to_rhs(x);
    store(st, x, loop);
    return;
  }
  HilTextId x = ScCopy(v);
  to_rhs(x);
  ScSA(x);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(x, ext);
  ScEnsureIndexVars(r);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 0);
  place(outer, loop);
  HilTextId e = ScExpr(x, sc.LoopIndexVars);
  to_rhs(e);
  store(st, e, inner);
}

bool mentions_var(HilTextId t, uint32_t var) {
  std::vector<uint32_t> v{var};
  return refers_to(t, v);
}

// Stores of at most four scalar values straight into the left side.
bool direct_stores(HilTextId con, HilTextId P) {
  if (ScOp(P) != OP_ASSIGN || !ScTextSide(P) || ScTextSide(P)->Parent || sc.InWhere || scopt::check()) return false;
  HilStmt* cs = hilStmt(sc.CurStmt.raw());
  if (!cs || cs->STMT_KIND != STMT_KIND_EVAL || reinterpret_cast<HilEvalStmt*>(cs)->EvalExpr != P.raw()) return false;
  HilTextId L(ScO(P)[0]);
  if (!ScIsSubscript(L) || ScRank(L) != 1 || ScO(L)[1] || value_count(con) > 4) return false;
  for (uint32_t i = 0; i < value_count(con); ++i) {
    HilTextId v = value_of(con, i);
    if (ScRank(v) > 0 || ScOp(v) == OP_IMPLIED_DO || ScOp(v) == OP_CONSTRUCTOR || mentions_var(v, ScO(L)[0]))
      return false;
  }
  ScSA(L);
  for (uint32_t i = 0; i < value_count(con); ++i) {
    HilTextId pos[1] = {hilCreateIntImm((int32_t)i + 1)};
    uint32_t posw[1] = {pos[0].raw()};
    HilTextId elem = ScCopy(L);
    ScSA(elem);
    elem = ScExpr(elem, posw);
    HilTextId v = ScCopy(value_of(con, i));
    to_rhs(v);
    if (ScT(v)->TxResultType != ScT(L)->TxResultType) v = hilConvertTo(v, ScT(L)->TxResultType);
    HilTextId a = hilCreateTextV(OP_ASSIGN, ScT(L)->TxResultType, elem.raw(), v.raw());
    ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
  }
  if (GetCurrStmt() == sc.CurStmt && !sc.Nested) DeleteCurrStmt();
  sc.ConsumedStmt = sc.CurStmt;
  sc.Changed = 1;
  return true;
}

}  // namespace

// Lowers the constructor `con` whose parent is P; returns 1 when the
// statement was consumed.
int ScArrayConstructor(HilTextId con, HilTextId P) {
  uint32_t type = ScT(con)->TxResultType;
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE || type == DT_FORTRAN_BYTE) {
    ScNotHandled("an array constructor of CHARACTER or derived type");
    return 1;
  }
  for (uint32_t i = 0; i < value_count(con); ++i)
    if (unsupported(value_of(con, i), false)) {
      ScNotHandled("an array constructor with a transformational or array-valued call inside");
      return 1;
    }
  if (direct_stores(con, P)) return 1;
  std::vector<uint32_t> dovars;
  HilTextId size = con_size(con, dovars);
  HilTextId k = ScNewScalarTemp(DT_LONG_INTEGER);
  if (!size) {
    // Count the elements with the stream's own loops first.
    Stream counting{k, HilTextId(), type};
    ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, ScCopy(k).raw(),
                                                                        hilCreateIntImm(0).raw())));
    emit_con(counting, con, HilStmtId());
    HilTextId n = ScNewScalarTemp(DT_LONG_INTEGER);
    ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                  hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, ScCopy(n).raw(), rform(k).raw())));
    size = rform(n);
  }
  HilTextId ext[1] = {size};
  HilTextId one[1] = {ScCopy(sc.ImmOneInt)};
  uint32_t onew[1] = {one[0].raw()};
  HilTextId T = ScNewArrayTemp(ext, onew, type, 0, HilTextId(), 1, 1);
  HilDictId tv(ScO(T)[0]);
  if (hilVar(tv.raw())->CLASS == CLASS_STACKED) {
    if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
    ScInsertGetStorage(tv);
  }
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, ScCopy(k).raw(),
                                                                      hilCreateIntImm(0).raw())));
  Stream st{k, T, type};
  emit_con(st, con, HilStmtId());
  // The constructor becomes the whole temporary.
  HilTextId ref = hilCreateText(1, ScOp(P) == OP_CALL ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT);
  ScO(ref)[0] = tv.raw();
  ScT(ref)->TxResultType = (uint8_t)type;
  ScT(ref)->TxResultRank = 1;
  HilTextId s = hilCreateText(0, OP_SECTION);
  ScO(s)[0] = ScCopy(size).raw();
  ScO(s)[1] = ScCopy(sc.ImmOneInt).raw();
  ScO(s)[2] = ScCopy(size).raw();
  ScO(s)[3] = ScCopy(sc.ImmOneInt).raw();
  ScO(ref)[4] = s.raw();
  ScRefreshLinks(ref);
  if (!ScReplaceInParent(con, ref)) sc_root_repl = ref;
  sc.Changed = 1;
  return 0;
}
