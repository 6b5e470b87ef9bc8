// PACK, UNPACK and RESHAPE: counted masked loops into temporaries.  PACK
// without VECTOR counts the true mask elements first; RESHAPE reads its
// source (and PAD) in array element order through a rank-1 copy, PAD taken
// cyclically, and with ORDER nests its loops in ORDER sequence.
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"
#include "hil/scsize.h"

namespace {

using namespace scb;

HilTextId inc(HilTextId k) {
  return assign(ScCopy(k), hilCreateBinary(OP_ADD, DT_LONG_INTEGER, rform(k), hilCreateIntImm(1)));
}

HilTextId elem1(HilTextId T1, HilTextId index) {
  HilTextId e = ScCopy(T1);
  ScO(e)[4] = index.raw();
  return e;
}

// The element of the call's CHARACTER or derived-type values: its type,
// its byte size (the length for CHARACTER; 0 with the length in len when
// known only at run time) and the type descriptor, which the temporaries
// of that type take.
struct ElemInfo {
  uint32_t type = 0;
  int32_t esize = 0;
  HilTextId len{};
  uint32_t typedef_ = 0;
} elem_info;

// The variable an array value takes its elements from, or none.
HilDictId value_var(HilTextId v) {
  if (ScOp(v) == OP_L_TEMP && ScO(v)[0]) v = HilTextId(ScO(v)[0]);
  uint32_t op = ScOp(v);
  if (op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(v) || op == OP_L_INDIRECT || op == OP_R_INDIRECT)
    return HilDictId(ScO(v)[0]);
  return HilDictId();
}

// Sets elem_info from the call's first argument; false when a
// derived-type element's size or type is not known here.
bool set_elem_info(HilTextId call) {
  elem_info = ElemInfo{};
  uint32_t type = ScT(call)->TxResultType;
  if (type != DT_DERIVED_TYPE && type != DT_FORTRAN_CHARACTER) return true;
  HilTextId a = value_arg(arg(call, 0));
  HilDictId var = value_var(a);
  HilTextId len{};
  int32_t n = var ? ScGetDictDataSize(var, &len) : ScGetExprDataSize(a, type, &len);
  if (n < 0) n = 0;
  elem_info.type = type;
  elem_info.esize = n;
  elem_info.len = HilTextId();
  if (n == 0 && len) {
    // A length known only at run time is taken once, before the statement
    // changes what it is computed from.
    HilTextId lt = ScNewScalarTemp(DT_LONG_INTEGER);
    HilTextId lv = ScCopy(len);
    to_rhs(lv);
    ScPlaceStmt(eval(assign(ScCopy(lt), lv)));
    elem_info.len = rform(lt);
  }
  if (type == DT_DERIVED_TYPE) {
    elem_info.typedef_ = var ? ScTypedefOf(var) : 0;
    return n > 0 && elem_info.typedef_;
  }
  return n > 0 || len;
}

// A temporary of the call's values.  CHARACTER and derived-type elements
// take their size and type from elem_info when the call's first argument
// gave them, else (a run-time length as an expression) from `like`, the
// argument whose elements the temporary receives.
HilTextId new_temp(const HilTextId* ext, int32_t r, uint32_t type, const uint32_t* refs, HilTextId like = HilTextId()) {
  bool own = type == elem_info.type && type != 0;
  int32_t esize = own ? elem_info.esize : 0;
  HilTextId len = own && elem_info.len ? ScCopy(elem_info.len) : HilTextId();
  if (!own && (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) && like) {
    if (ScOp(like) == OP_L_TEMP && ScO(like)[0]) like = HilTextId(ScO(like)[0]);
    esize = ScGetExprDataSize(like, type, &len);
    if (esize < 0) esize = 0;
  }
  uint32_t saved = sc.DerivedInfo;
  if (own && type == DT_DERIVED_TYPE) sc.DerivedInfo = elem_info.typedef_;
  HilTextId T = ScNewArrayTemp(ext, refs, type, esize, len, r, 1);
  sc.DerivedInfo = saved;
  HilDictId tv(ScO(T)[0]);
  ScStackTempStorage(tv);
  return T;
}

HilTextId rank1_temp(HilTextId size, uint32_t type, HilTextId like = HilTextId()) {
  HilTextId ext[1] = {size};
  HilTextId one = ScCopy(sc.ImmOneInt);
  uint32_t refs[1] = {one.raw()};
  return new_temp(ext, 1, type, refs, like);
}

HilTextId whole_ref(HilTextId T, const HilTextId* ext, int32_t r) { return ScWholeRef(T, ext, r); }

void replace_call(HilTextId call, HilTextId value) {
  SC_TEXT_SIDE* e = ScTextSide(call);
  HilTextId P(e ? e->Parent : 0);
  if (ScPassesByReference(P) && ScIsSubscript(value)) ScT(value)->OpCode = OP_L_SUBSCRIPT;
  if (!ScReplaceInParent(call, value)) sc_root_repl = value;
  sc.Changed = 1;
}

// An element of x under the current loops (x itself when scalar; a scalar
// passed in a temporary, such as UNPACK's FIELD 0, is read as its value).
HilTextId element(HilTextId x) {
  HilTextId c = rform(x);
  if (ScRank(c) <= 0) return c;
  ScSA(c);
  c = ScExpr(c, sc.LoopIndexVars);
  to_rhs(c);
  return c;
}

// Copies x in array element order into a new rank-1 temporary; *count
// receives its size.
HilTextId linearize(HilTextId x, HilTextId* count) {
  HilTextId c = ScCopy(x);
  to_rhs(c);
  ScSA(c);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(c, ext);
  HilTextId size = hilCreateIntImm(1);
  for (int32_t i = 0; i < r; ++i) size = hilCreateBinary(OP_MUL, DT_LONG_INTEGER, size, ScCopy(ext[i]));
  *count = size;
  HilTextId V = rank1_temp(ScCopy(size), ScT(x)->TxResultType, x);
  HilTextId k = ScNewScalarTemp(DT_LONG_INTEGER);
  ScPlaceStmt(eval(assign(ScCopy(k), hilCreateIntImm(0))));
  ScEnsureIndexVars(r);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  HilTextId e = ScExpr(c, sc.LoopIndexVars);
  to_rhs(e);
  ScAddToBody(inner, eval(inc(k)));
  ScAddToBody(inner, eval(assign(elem1(V, rform(k)), e)));
  return V;
}

int pack(HilTextId call) {
  HilTextId a = value_arg(arg(call, 0)), mask = value_arg(arg(call, 1)), vec = value_arg(arg(call, 2));
  int32_t r = ScRank(a);
  uint32_t type = ScT(call)->TxResultType;
  if (r <= 0) {
    ScNotHandled("PACK of a scalar");
    return 1;
  }
  ScSA(a);
  HilTextId ext[17] = {};
  ScGetExtents(a, ext);
  ScEnsureIndexVars(r);
  HilTextId size{};
  if (vec) {
    HilTextId vc = ScCopy(vec);
    to_rhs(vc);
    ScSA(vc);
    HilTextId vext[17] = {};
    ScGetExtents(vc, vext);
    size = ScCopy(vext[0]);
  } else {
    // The number of true mask elements.
    HilTextId n = ScNewScalarTemp(DT_LONG_INTEGER);
    ScPlaceStmt(eval(assign(ScCopy(n), hilCreateIntImm(0))));
    HilStmtId o{}, in{};
    ScMakeLoopNest(ext, sc.LoopIndexVars, r, &o, &in, 1);
    HilTextId m = element(mask);
    ScAddToBody(in, ScMakeIf(m, eval(inc(n))));
    size = rform(n);
  }
  HilTextId T = rank1_temp(ScCopy(size), type, a);
  if (vec) {
    HilTextId vc = ScCopy(vec);
    to_rhs(vc);
    ScSA(vc);
    HilTextId vext[17] = {};
    ScGetExtents(vc, vext);
    HilStmtId o{}, in{};
    ScMakeLoopNest(vext, sc.LoopIndexVars, 1, &o, &in, 1);
    HilTextId ve = ScExpr(vc, sc.LoopIndexVars);
    to_rhs(ve);
    ScAddToBody(in, eval(assign(elem1(T, ScCopy(HilTextId(sc.LoopIndexVars[0]))), ve)));
  }
  HilTextId k = ScNewScalarTemp(DT_LONG_INTEGER);
  ScPlaceStmt(eval(assign(ScCopy(k), hilCreateIntImm(0))));
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  HilTextId ae = element(a);
  HilTextId me = element(mask);
  HilStmtId s1 = eval(inc(k));
  hilLinkStmts(s1, eval(assign(elem1(T, rform(k)), ae)));
  ScAddToBody(inner, ScMakeIf(me, s1));
  HilTextId rext[1] = {size};
  replace_call(call, whole_ref(T, rext, 1));
  return 0;
}

int unpack(HilTextId call) {
  HilTextId v = value_arg(arg(call, 0)), mask = value_arg(arg(call, 1)), field = value_arg(arg(call, 2));
  int32_t r = ScRank(mask);
  uint32_t type = ScT(call)->TxResultType;
  if (r <= 0 || ScRank(v) != 1) {
    ScNotHandled("UNPACK with a scalar mask");
    return 1;
  }
  ScSA(mask);
  HilTextId ext[17] = {};
  ScGetExtents(mask, ext);
  ScEnsureIndexVars(r);
  // VECTOR is read through a rank-1 copy, since its own loop is not one of the mask's.
  HilTextId vn{};
  HilTextId V = linearize(v, &vn);
  HilTextId T = new_temp(ext, r, type, sc.LoopIndexVars, v);
  HilTextId k = ScNewScalarTemp(DT_LONG_INTEGER);
  ScPlaceStmt(eval(assign(ScCopy(k), hilCreateIntImm(0))));
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  HilTextId fe = element(field);
  HilTextId me = element(mask);
  ScAddToBody(inner, eval(assign(ScCopy(T), fe)));
  HilStmtId s1 = eval(inc(k));
  hilLinkStmts(s1, eval(assign(ScCopy(T), rform(elem1(V, rform(k))))));
  ScAddToBody(inner, ScMakeIf(me, s1));
  replace_call(call, whole_ref(T, ext, r));
  return 0;
}

// The q-th element (1-based, q a constant) of a rank-1 argument of n
// elements: a constructor's value or the element of the reference; none
// for another form.
HilTextId vec_elem(HilTextId v, int32_t q, int32_t n) {
  if (ScOp(v) == OP_CONSTRUCTOR && ScO(v)[2] == (uint32_t)n) {
    HilTextId x(ScO(v)[3 + q - 1]);
    return ScRank(x) > 0 ? HilTextId() : rform(x);
  }
  if (ScIsSubscript(v) && ScRank(v) == 1) {
    HilTextId c = ScCopy(v);
    to_rhs(c);
    ScSA(c);
    uint32_t posw[1] = {hilCreateIntImm(q).raw()};
    HilTextId e = ScExpr(c, posw);
    to_rhs(e);
    return e;
  }
  return HilTextId();
}

HilTextId as_long(HilTextId x) {
  return ScT(x)->TxResultType == DT_LONG_INTEGER ? x : hilConvertTo(x, DT_LONG_INTEGER);
}

int reshape(HilTextId call) {
  HilTextId src = value_arg(arg(call, 0)), shp = arg(call, 1), pad = arg(call, 2), order = arg(call, 3);
  int32_t r = ScRank(call);
  uint32_t type = ScT(call)->TxResultType;
  if (r <= 0 || r > 7 || ScRank(src) <= 0) {
    ScNotHandled("RESHAPE of a scalar or of more than seven dimensions");
    return 1;
  }
  // The result's extents: the values of SHAPE, last dimension first.
  HilTextId ext[17] = {};
  if (ScOp(shp) == OP_CONSTRUCTOR) {
    // A constructor with array values ((/ SHAPE(A), 2 /)) is lowered into
    // a temporary first and read like any rank-1 SHAPE.
    bool array_values = false;
    for (uint32_t i = 0; i < ScO(shp)[2]; ++i) array_values = array_values || ScRank(HilTextId(ScO(shp)[3 + i])) > 0;
    if (array_values) {
      ScSetParent(shp, call, 5);
      if (ScArrayConstructor(shp, call)) return 1;
      shp = arg(call, 1);
    }
  }
  if (ScOp(shp) == OP_CONSTRUCTOR && ScO(shp)[2] == (uint32_t)r) {
    for (int32_t d = 1; d <= r; ++d) {
      HilTextId v(ScO(shp)[3 + d - 1]);
      if (ScRank(v) > 0) {
        ScNotHandled("RESHAPE with an array value in its SHAPE constructor");
        return 1;
      }
      ext[r - d] = rform(v);
    }
  } else if (ScRank(value_arg(shp)) == 1) {
    // A section, or any rank-1 expression (SHAPE(X) now held in a
    // temporary, S + 1): element d read into a scalar before the loops.
    shp = value_arg(shp);
    for (int32_t d = 1; d <= r; ++d) {
      HilTextId c = ScCopy(shp);
      to_rhs(c);
      ScSA(c);
      HilTextId pos[1] = {hilCreateIntImm(d)};
      uint32_t posw[1] = {pos[0].raw()};
      HilTextId e = ScExpr(c, posw);
      to_rhs(e);
      HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
      ScPlaceStmt(eval(assign(ScCopy(t), e)));
      ext[r - d] = rform(t);
    }
  } else {
    ScNotHandled("RESHAPE with this SHAPE argument");
    return 1;
  }
  for (int32_t i = 0; i < r; ++i)
    if (ScT(ext[i])->TxResultType != DT_LONG_INTEGER) ext[i] = hilConvertTo(ext[i], DT_LONG_INTEGER);
  HilTextId ns{};
  HilTextId S = linearize(src, &ns);
  HilTextId np{};
  HilTextId W = pad ? linearize(pad, &np) : HilTextId();
  ScEnsureIndexVars(r);
  HilTextId T{};
  HilTextId p = ScNewScalarTemp(DT_LONG_INTEGER);
  ScPlaceStmt(eval(assign(ScCopy(p), hilCreateIntImm(0))));
  HilStmtId outer{}, inner{};
  if (!order) {
    T = new_temp(ext, r, type, sc.LoopIndexVars, src);
    ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  } else {
    // ORDER(1) varies fastest: I1 holds the extents in ORDER sequence
    // (outermost loop first), I2 the inverse of ORDER, I3 the current
    // index of each dimension in ORDER sequence.
    order = value_arg(order);
    HilTextId o[8] = {};
    for (int32_t q = 1; q <= r; ++q) {
      o[q] = vec_elem(order, q, r);
      if (!o[q] && ScRank(order) == 1) {
        // Any other rank-1 expression (3 - O, SHAPE(B) - 1): element q read
        // into a scalar before the loops.
        HilTextId c = ScCopy(order);
        to_rhs(c);
        ScSA(c);
        uint32_t posw[1] = {hilCreateIntImm(q).raw()};
        HilTextId e = ScExpr(c, posw);
        to_rhs(e);
        HilTextId t = ScNewScalarTemp(DT_LONG_INTEGER);
        ScPlaceStmt(eval(assign(ScCopy(t), as_long(e))));
        o[q] = rform(t);
      }
      if (!o[q]) {
        ScNotHandled("RESHAPE with this ORDER argument");
        return 1;
      }
    }
    HilTextId I1 = rank1_temp(hilCreateIntImm(r), DT_LONG_INTEGER);
    HilTextId I2 = rank1_temp(hilCreateIntImm(r), DT_LONG_INTEGER);
    HilTextId I3 = rank1_temp(hilCreateIntImm(r), DT_LONG_INTEGER);
    for (int32_t q = 1; q <= r; ++q) ScPlaceStmt(eval(assign(elem1(I2, as_long(o[q])), hilCreateIntImm(q))));
    // Dimension d is the I2(d)-th in ORDER sequence, so its extent drives
    // loop r + 1 - I2(d).
    for (int32_t d = 1; d <= r; ++d) {
      HilTextId at = hilCreateBinary(OP_SUB, DT_LONG_INTEGER, hilCreateIntImm(r + 1),
                                     rform(elem1(I2, hilCreateIntImm(d))));
      ScPlaceStmt(eval(assign(elem1(I1, at), ScCopy(ext[r - d]))));
    }
    HilTextId lext[8] = {};
    for (int32_t i = 0; i < r; ++i) lext[i] = rform(elem1(I1, hilCreateIntImm(i + 1)));
    // The result element: dimension j (subscript position r - j) at I3(I2(j)).
    uint32_t refs[8] = {};
    for (int32_t pos = 0; pos < r; ++pos)
      refs[pos] = rform(elem1(I3, rform(elem1(I2, hilCreateIntImm(r - pos))))).raw();
    T = new_temp(ext, r, type, refs, src);
    ScMakeLoopNest(lext, sc.LoopIndexVars, r, &outer, &inner, 1);
    for (int32_t i = 0; i < r; ++i)
      ScAddToBody(inner, eval(assign(elem1(I3, hilCreateIntImm(r - i)), rform(HilTextId(sc.LoopIndexVars[i])))));
  }
  ScAddToBody(inner, eval(inc(p)));
  HilStmtId from_src = eval(assign(ScCopy(T), rform(elem1(S, rform(p)))));
  if (!W) {
    ScAddToBody(inner, from_src);
  } else {
    // p <= size(source): the source; else PAD(MOD(p - size(source) - 1, size(pad)) + 1).
    HilStmtId from_pad = eval(assign(
        ScCopy(T),
        rform(elem1(W, hilCreateBinary(OP_ADD, DT_LONG_INTEGER,
                                       hilCreateTextV(OP_MOD, DT_LONG_INTEGER,
                                                      hilCreateBinary(OP_SUB, DT_LONG_INTEGER, rform(p),
                                                                      hilCreateBinary(OP_ADD, DT_LONG_INTEGER,
                                                                                      ScCopy(ns), hilCreateIntImm(1)))
                                                          .raw(),
                                                      ScCopy(np).raw()),
                                       hilCreateIntImm(1))))));
    HilTextId le = hilCreateTextV(OP_LE, DT_LONG_LOGICAL, rform(p).raw(), ScCopy(ns).raw());
    HilStmtId f = hilCreateIfFlow(le, from_src, from_pad);
    hilStmt(f.raw())->SRC_KIND = SRC_KIND_F_IF_BLOCK;
    hilLinkStmts(from_src, hilCreateLeaveFlow(f, 0));
    hilLinkStmts(from_pad, hilCreateLeaveFlow(f, 0));
    ScAddToBody(inner, f);
  }
  replace_call(call, whole_ref(T, ext, r));
  return 0;
}

}  // namespace

int ScElementalCall(HilTextId call) {
  // TO and then FROM, when whole arrays, become full sections.
  for (uint32_t at : {7u, 4u}) {
    HilTextId x(ScO(call)[at]);
    if ((ScOp(x) != OP_L_VAL && ScOp(x) != OP_R_VAL) || ScRank(x) <= 0) continue;
    HilTextId y = ScWholeArrayToSection(x);
    if (y == x) continue;
    ScO(call)[at] = y.raw();
    ScSetParent(y, call, at);
  }
  ScSA(call);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(call, ext);
  if (r <= 0) {
    ScNotHandled("an elemental subroutine call whose extents are not known");
    return 1;
  }
  // FROM, FROMPOS, LEN and TOPOS are values, all read before TO is
  // stored: an array argument that reads an element of TO that another
  // iteration stores (MVBITS(A(IV), 0, 1, A, 0)) is copied into a
  // temporary first.
  HilTextId to(ScO(call)[7]);
  bool copied = false;
  for (uint32_t at : {4u, 5u, 6u, 8u}) {
    if (at >= hilTxNumOpnds(call) || !ScIsSubscript(to)) break;
    // An expression comes wrapped in the temporary that passes it by
    // reference: its value is what is read.
    HilTextId holder = call;
    uint32_t slot = at;
    HilTextId a(ScO(call)[at]);
    if (a && ScOp(a) == OP_L_TEMP && ScO(a)[0]) {
      holder = a;
      slot = 0;
      a = HilTextId(ScO(a)[0]);
    }
    if (!a || ScRank(a) <= 0) continue;
    bool same_element = !ScAssignDeps(to, a, r);
    auto* v = reinterpret_cast<const int8_t*>(sc.DepVectors);
    for (int32_t i = 0; same_element && i < sc.DepVecUsed; ++i) same_element = v[i] == 0;
    if (same_element) continue;
    HilTextId src = ScCopy(a);
    to_rhs(src);
    ScSA(src);
    HilTextId aext[17] = {};
    int32_t ra = ScGetExtents(src, aext);
    if (ra != ScRank(a)) {
      ScNotHandled("an elemental subroutine call whose extents are not known");
      return 1;
    }
    ScEnsureIndexVars(ra);
    HilTextId T = ScNewArrayTemp(aext, sc.LoopIndexVars, ScT(a)->TxResultType, 0, HilTextId(), ra, 1);
    ScStackTempStorage(HilDictId(ScO(T)[0]));
    HilStmtId outer{}, inner{};
    ScMakeLoopNest(aext, sc.LoopIndexVars, ra, &outer, &inner, 1);
    if (!outer) return 1;
    ScAddToBody(inner, eval(assign(ScCopy(T), ScExpr(src, sc.LoopIndexVars))));
    HilTextId whole = whole_ref(T, aext, ra);
    ScT(whole)->OpCode = ScOp(a) == OP_L_SUBSCRIPT ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT;
    ScO(holder)[slot] = whole.raw();
    ScSetParent(whole, holder, slot);
    copied = true;
  }
  if (copied) {
    ScRefreshLinks(call);
    ScSA(call);
    r = ScGetExtents(call, ext);
  }
  ScEnsureIndexVars(r);
  HilStmtId outer{}, inner{};
  ScMakeLoopNest(ext, sc.LoopIndexVars, r, &outer, &inner, 1);
  if (!outer) return 1;
  HilTextId x = ScExpr(call, sc.LoopIndexVars);
  ScAddToBody(inner, eval(x));
  sc.Changed = 1;
  // The nest takes the place of the CALL statement.
  HilStmt* st = hilStmt(sc.CurStmt.raw());
  if (st && st->STMT_KIND == STMT_KIND_EVAL && reinterpret_cast<HilEvalStmt*>(st)->EvalExpr == call.raw() &&
      GetCurrStmt() == sc.CurStmt && !sc.Nested)
    DeleteCurrStmt();
  sc.ConsumedStmt = sc.CurStmt;
  return 0;
}

int ScPackFamily(HilTextId call, uint32_t id) {
  // Without the element's size from the first argument, each temporary
  // takes it from the argument it receives.
  if (!set_elem_info(call)) elem_info = ElemInfo{};
  int rc = -1;
  switch (id) {
    case IF_F_PACK: rc = pack(call); break;
    case IF_F_UNPACK: rc = unpack(call); break;
    case IF_F_RESHAPE: rc = reshape(call); break;
    default: break;
  }
  elem_info = ElemInfo{};
  if (rc >= 0) return rc;
  ScNotHandled("this transformational intrinsic");
  return 1;
}
