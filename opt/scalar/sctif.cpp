// The pre-pass before dispatch: consistent ranks, whole arrays as explicit
// full sections, missing section bounds, DOT_PRODUCT as a reduction, the
// classification of transformational calls with the check of their DIM
// argument, and whether the statement needs the Scalarizer at all.
#include <cstring>
#include <vector>

#include "diag/msglog.h"
#include "hil/hildict.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"
#include "support/phasetimer.h"
#include "support/trace.h"

namespace {

bool in_io_call = false;
// Statements may be placed before the current one to hold a value once:
// not in a loop's header, whose expressions may be evaluated each trip.
bool may_place_before = true;

// A whole array: a plain reference, or one through its pointer (an
// allocatable or pointer array).
bool is_whole_ref(HilTextId t) {
  uint32_t op = ScOp(t);
  return (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_INDIRECT || op == OP_R_INDIRECT) && ScRank(t) > 0;
}

// The pointee of an INTEGER POINTER (POINTER (IP, B)): reached through
// its pointer's value, but with the bounds it declares.
bool int_pointee(HilDictId v) {
  HilVariable* pv = hilVar(v.raw());
  return pv && pv->h.DictKind == DICT_KIND_VARIABLE && pv->CLASS == CLASS_SHADOW && (pv->Flags & HV_IsAddress) &&
         pv->h.DictType != DT_POINTER;
}

void fill_section_bounds(HilTextId ref) {
  HilDictId v(ScO(ref)[0]);
  HilArrayDesc* d = ScArrayDesc(v);
  if (!d || (ScO(ref)[1] && !int_pointee(v))) return;
  uint32_t n = ScNumSubs(ref);
  for (uint32_t p = 0; p < n && (int32_t)p < d->Rank; ++p) {
    HilTextId s = ScSub(ref, p);
    if (ScOp(s) != OP_SECTION) continue;
    d = ScArrayDesc(v);
    HilBoundItem b = hilBoundItems(d)[p];
    bool no_start = !ScO(s)[1], no_end = !ScO(s)[2];
    if (no_start && b.LowerBound) {
      HilTextId x = ScCopy(HilTextId(b.LowerBound));
      ScO(s)[1] = x.raw();
      ScSetParent(x, s, 1);
    }
    if (no_end && b.UpperBound) {
      HilTextId x = ScCopy(HilTextId(b.UpperBound));
      ScO(s)[2] = x.raw();
      ScSetParent(x, s, 2);
      if (SC_TEXT_SIDE* e = ScTextSide(x)) e->SynthEnd = 1;
    }
    int k = 0;
    if (no_start && no_end && !ScO(s)[0] && ScConst(HilTextId(ScO(s)[3]), &k) == 1 && k && b.Extent) {
      HilTextId x = ScCopy(HilTextId(b.Extent));
      ScO(s)[0] = x.raw();
      ScSetParent(x, s, 0);
    }
    if (!ScO(s)[3]) ScO(s)[3] = ScNewImmediate(1, DT_LONG_INTEGER).raw();
  }
}

HilTextId whole_to_section(HilTextId parent, HilTextId ref, uint32_t slot) {
  uint32_t pop = ScOp(parent);
  if (pop == OP_DEALLOCATE || pop == OP_NULLIFY || pop == OP_COMMA) return ref;
  if (pop == OP_CALL && !ScArgNeedsContiguousCopy(parent, slot, ref)) return ref;
  if ((ScIsSubscript(parent) || pop == OP_L_INDIRECT || pop == OP_R_INDIRECT) && slot <= 1) return ref;
  if (pop == OP_INTRINSIC) {
    uint32_t id = ScGetIntrinsicId(parent);
    if (id == IF_F_LBOUND || id == IF_F_UBOUND || id == IF_F_SIZE || id == IF_F_ALLOCATED || id == IF_F_ASSOCIATED ||
        id == IF_F_PRESENT || id == IF_F_SHAPE) {
      if (id != IF_F_PRESENT) sc.StmtHasArrayWork = 1;
      return ref;
    }
  }
  if (pop == OP_PTR_ASSIGN) return ref;
  HilDictId v(ScO(ref)[0]);
  HilDict* d = hilDict(v.raw());
  // A pointer variable standing for its array (an automatic array, a
  // pointer): the section is of the target, through the pointer.
  HilTextId through{};
  if (d && d->DictKind == DICT_KIND_VARIABLE && d->DictType == DT_POINTER && hilDict(hilVar(v.raw())->ShadowVar) &&
      (ScOp(ref) == OP_L_VAL || ScOp(ref) == OP_R_VAL)) {
    through = ScRef(OP_R_VAL, v, DT_POINTER);
    v = HilDictId(hilVar(v.raw())->ShadowVar);
    d = hilDict(v.raw());
  } else if (d && d->DictKind == DICT_KIND_VARIABLE && d->DictType == DT_POINTER &&
             hilDict(hilVar(v.raw())->ShadowVar) && (ScOp(ref) == OP_L_INDIRECT || ScOp(ref) == OP_R_INDIRECT) &&
             ScO(ref)[1]) {
    // A pointer component of a structure at a computed address (S(I)%P):
    // the section is of its target, through the pointer read there.
    // The pointer is read as the value form names it: the component of
    // the structure array element (S(I) subscripting the component's
    // variable), else the component at the structure's address (an
    // element of an array of structures reached through a pointer too,
    // PA(I)%P: its address is PA(I), and a structure that a pointer
    // component of an element points to, S(I)%Q%P: its address is the
    // value of S(I)%Q).
    HilTextId at(ScO(ref)[1]);
    HilVariable* av = ScIsSubscript(at) ? hilVar(ScO(at)[0]) : nullptr;
    bool through_target = av && av->h.DictKind == DICT_KIND_VARIABLE && av->h.DictType == DT_POINTER &&
                          av->ShadowVar && av->ShadowVar == hilVar(v.raw())->Owner;
    if (ScIsSubscript(at) && ScRank(at) == 0 && !ScO(at)[1] && !through_target) {
      through = ScCopy(at);
      ScO(through)[0] = v.raw();
      ScT(through)->OpCode = OP_R_SUBSCRIPT;
      ScT(through)->TxResultType = DT_POINTER;
    } else {
      through = ScRef(OP_R_INDIRECT, v, DT_POINTER);
      ScO(through)[1] = ScCopy(at).raw();
    }
    v = HilDictId(hilVar(v.raw())->ShadowVar);
    d = hilDict(v.raw());
  }
  if (!d || d->DictKind != DICT_KIND_VARIABLE || d->DictRank <= 0) return ref;
  HilArrayDesc* ad = ScArrayDesc(v);
  if (!ad) return ref;
  int32_t rank = ad->Rank;
  uint32_t rop = ScOp(ref);
  bool indirect = !through && (rop == OP_L_INDIRECT || rop == OP_R_INDIRECT);
  bool pointee = indirect && int_pointee(v);
  uint32_t op = rop == OP_L_VAL || rop == OP_L_INDIRECT ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT;
  HilTextId r = hilCreateText((uint32_t)rank, op);
  ScO(r)[0] = v.raw();
  // Through a pointer the section keeps the pointer operand; bounds that
  // are not declared are completed from it by the shape analysis.
  if (indirect) ScO(r)[1] = ScO(ref)[1];
  if (through) ScO(r)[1] = through.raw();
  ScT(r)->TxResultType = ScT(ref)->TxResultType;
  ScT(r)->TxResultRank = (int8_t)rank;
  for (int32_t p = 0; p < rank; ++p) {
    ad = ScArrayDesc(v);
    HilBoundItem b = hilBoundItems(ad)[p];
    HilTextId s = hilCreateText(0, OP_SECTION);
    HilTextId none{};
    HilTextId ext = b.Extent ? ScCopy(HilTextId(b.Extent)) : none,
              lo = b.LowerBound ? ScCopy(HilTextId(b.LowerBound)) : none,
              hi = b.UpperBound ? ScCopy(HilTextId(b.UpperBound)) : none, st = ScNewImmediate(1, DT_LONG_INTEGER);
    if (indirect && !pointee) ext = lo = hi = none;
    ScO(s)[0] = ext.raw();
    ScO(s)[1] = lo.raw();
    ScO(s)[2] = hi.raw();
    ScO(s)[3] = st.raw();
    ScO(r)[4 + p] = s.raw();
  }
  ScRefreshLinks(r);
  if (SC_TEXT_SIDE* e = ScTextSide(r)) e->WholeArray = 1;
  fill_section_bounds(r);
  sc.StmtHasArrayWork = 1;
  return r;
}

HilTextId dot_product(HilTextId call) {
  HilTextId a(ScO(call)[4]), b(ScO(call)[5]);
  uint32_t type = ScT(call)->TxResultType;
  bool logical = type == DT_BYTE_LOGICAL || type == DT_SHORT_LOGICAL || type == DT_LONG_LOGICAL;
  bool complex = type >= DT_SHORT_COMPLEX && type <= DT_EXTENDED_COMPLEX;
  auto conv = [&](HilTextId x) {
    if (ScT(x)->TxResultType == type) return x;
    HilTextId c = hilCreateTextV(OP_CONV, type, x.raw());
    ScT(c)->TxResultRank = ScRank(x);
    return c;
  };
  // An argument passed through a temporary (A + 1, CSHIFT(A, 1)) is read
  // as the value it wraps.
  auto rhs = [](HilTextId x) {
    if (ScOp(x) == OP_L_TEMP && ScO(x)[0]) x = HilTextId(ScO(x)[0]);
    if (ScOp(x) == OP_L_SUBSCRIPT) ScT(x)->OpCode = OP_R_SUBSCRIPT;
    if (ScOp(x) == OP_L_VAL) ScT(x)->OpCode = OP_R_VAL;
    if (ScOp(x) == OP_L_INDIRECT) ScT(x)->OpCode = OP_R_INDIRECT;
    return x;
  };
  a = conv(rhs(a));
  b = conv(rhs(b));
  if (complex) {
    HilTextId args[1] = {a};
    uint32_t code = type == DT_SHORT_COMPLEX ? IF_F_CONJG : type == DT_LONG_COMPLEX ? IF_F_DCONJG : IF_F_QCONJG;
    a = ScIntrinsicCall(code, type, args, 1);
    ScT(a)->TxResultRank = ScRank(HilTextId(ScO(a)[4]));
  }
  HilTextId op = hilCreateTextV(logical ? OP_AND : OP_MUL, type, a.raw(), b.raw());
  ScT(op)->TxResultRank = ScRank(a);
  HilTextId args[3] = {op, HilTextId(), HilTextId()};
  HilTextId r = ScIntrinsicCall(logical ? IF_F_ANY : IF_F_SUM, type, args, 3);
  ScRefreshLinks(r);
  if (SC_TEXT_SIDE* e = ScTextSide(r)) e->Flags |= SCF_SEPARATE;
  return r;
}

// TRIM(x) of a reference as the substring x(1:LEN_TRIM(x)), of a substring
// x(i:j) as x(i:(i - 1) + LEN_TRIM(x(i:j))); other arguments unchanged.
// The item calls a procedure somewhere inside.
bool has_call(HilTextId t) {
  std::vector<HilTextId> work{t};
  while (!work.empty()) {
    HilTextId x = work.back();
    work.pop_back();
    if (!x) continue;
    if (ScOp(x) == OP_CALL) return true;
    uint32_t n = hilTxNumOpnds(x);
    for (uint32_t j = 0; j < n; ++j)
      if (hilTxOpndKind(x, (int32_t)j) == DATA_TYPE_TX_INDEX) work.push_back(HilTextId(ScO(x)[j]));
  }
  return false;
}

// The item (through temporaries and parentheses) is an actual argument of
// a procedure of the program, which may change the variable the item
// reads while it reads the argument.
bool user_call_argument(HilTextId t) {
  for (SC_TEXT_SIDE* e = ScTextSide(t); e && e->Parent; e = ScTextSide(t)) {
    HilTextId p(e->Parent);
    if (ScOp(p) == OP_CALL) {
      HilVariable* fn = hilVar(ScO(p)[0]);
      auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
      if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE) return true;
      return !(pd->Flags & HP_IS_IO_ROUTINE) && !pd->FunctionCode;
    }
    if (ScOp(p) != OP_L_TEMP && ScOp(p) != OP_PAREN) return false;
    t = p;
  }
  return false;
}

// TRIM of a reference becomes the reference's substring up to its
// LEN_TRIM.  The reference is first copied into a temporary when it
// calls a procedure (which the substring would call twice) or when the
// TRIM is an actual argument of a procedure of the program (the value is
// not associated with the variable, which the procedure may change).
HilTextId trim_call(HilTextId call) {
  if (hilTxNumOpnds(call) < 5) return call;
  HilTextId x(ScO(call)[4]);
  if (ScOp(x) == OP_L_TEMP) x = HilTextId(ScO(x)[0]);
  uint32_t op = ScOp(x);
  bool ref = op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT ||
             op == OP_L_INDIRECT || op == OP_R_INDIRECT;
  bool substr = op == OP_L_SUBSTRING || op == OP_R_SUBSTRING;
  if ((!ref && !substr) || ScRank(x) > 0) return call;
  bool temp = hilVar(ScO(x)[0]) && (hilVar(ScO(x)[0])->Flags & HV_IsCompilerTemp);
  if (!temp && may_place_before && (has_call(x) || user_call_argument(call))) {
    ScTempForExpr(x, 0);
    x = HilTextId(ScO(call)[4]);
    if (ScOp(x) == OP_L_TEMP) x = HilTextId(ScO(x)[0]);
    // the substring's base is the temporary's address
    if (ScOp(x) == OP_R_VAL) ScT(x)->OpCode = OP_L_VAL;
    else if (ScOp(x) == OP_R_INDIRECT) ScT(x)->OpCode = OP_L_INDIRECT;
    op = ScOp(x);
    ref = op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT ||
          op == OP_L_INDIRECT || op == OP_R_INDIRECT;
    substr = op == OP_L_SUBSTRING || op == OP_R_SUBSTRING;
    if (!ref && !substr) return call;
  }
  HilTextId lt_arg[1] = {ScCopy(x)};
  HilTextId lt = ScIntrinsicCall(IF_F_LEN_TRIM, DT_LONG_INTEGER, lt_arg, 1);
  HilTextId r = hilCreateText(0, OP_R_SUBSTRING);
  ScT(r)->TxResultType = DT_FORTRAN_CHARACTER;
  if (ref) {
    ScO(r)[0] = x.raw();
    ScO(r)[1] = ScNewImmediate(1, DT_LONG_INTEGER).raw();
    ScO(r)[2] = lt.raw();
  } else {
    HilTextId i(ScO(x)[1]);
    ScO(r)[0] = ScO(x)[0];
    ScO(r)[1] = ScCopy(i).raw();
    ScO(r)[2] = hilCreateBinary(OP_ADD, DT_LONG_INTEGER,
                                hilCreateBinary(OP_SUB, DT_LONG_INTEGER, ScCopy(i), hilCreateIntImm(1)), lt)
                    .raw();
  }
  ScRefreshLinks(r);
  return r;
}

// Post-order over one tree; returns the replacement of t.
HilTextId pre_walk(HilTextId t, HilTextId parent, uint32_t slot) {
  if (!t) return t;
  ScSetParent(t, parent, slot);
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = n; i-- > 0;) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId c(ScO(t)[i]);
    if (!c) continue;
    HilTextId r = pre_walk(c, t, i);
    if (r != c) {
      ScO(t)[i] = r.raw();
      ScSetParent(r, t, i);
    }
  }
  HilText* x = ScT(t);
  if (x->TxResultRank < 0) x->TxResultRank = 0;
  uint32_t op = x->OpCode;
  if (ScIsSubscript(t) && x->TxResultRank > 0) {
    bool any = false;
    for (uint32_t p = 0; p < ScNumSubs(t); ++p) {
      HilTextId s = ScSub(t, p);
      if (ScOp(s) == OP_SECTION || ScRank(s) > 0) any = true;
    }
    if (!any) ScT(t)->TxResultRank = 0;
  }
  uint32_t type = ScT(t)->TxResultType;
  if (ScRank(t) > 0 || op == OP_CONCAT || op == OP_PTR_ASSIGN) sc.StmtHasArrayWork = 1;
  if ((op == OP_CALL || op == OP_INTRINSIC) && (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE))
    sc.StmtHasArrayWork = 1;
  if (op == OP_CALL && type == DT_POINTER) sc.StmtHasArrayWork = 1;
  if (in_io_call && type == DT_FORTRAN_CHARACTER) sc.StmtHasArrayWork = 1;
  if (ScIsSubscript(t)) fill_section_bounds(t);
  if (op == OP_INTRINSIC) {
    uint32_t id = ScGetIntrinsicId(t);
    if (ScIsTransformational(t) || id == IF_F_LEN) sc.StmtHasArrayWork = 1;
    if (id == IF_F_DOT_PRODUCT) return dot_product(t);
    if (id == IF_F_TRIM) return trim_call(t);
    if (id == IF_F_UBOUND && ScCountedStart(t) + 1 < hilTxNumOpnds(t)) {
      HilTextId arg(ScO(t)[4]), dim(ScO(t)[5]);
      uint32_t aop = ScOp(arg);
      if (dim && aop != OP_L_VAL && aop != OP_R_VAL && aop != OP_L_INDIRECT && aop != OP_R_INDIRECT &&
          !ScIsSubscript(arg))
        ScO(t)[0] = ScIntrinsic(IF_F_SIZE).raw();
    }
  }
  if (is_whole_ref(t)) return whole_to_section(parent, t, slot);
  // A pointer component given whole to a call comes with rank 0; it is an
  // array all the same when its target is, and may need a copy.
  if (ScOp(parent) == OP_CALL && (op == OP_L_VAL || op == OP_L_INDIRECT) && ScRank(t) == 0) {
    HilVariable* v = hilVar(ScO(t)[0]);
    HilVariable* target = v && v->h.DictType == DT_POINTER ? hilVar(v->ShadowVar) : nullptr;
    if (target && target->h.DictRank > 0) {
      uint8_t type = ScT(t)->TxResultType;
      ScT(t)->TxResultRank = target->h.DictRank;
      ScT(t)->TxResultType = target->h.DictType;
      HilTextId r = whole_to_section(parent, t, slot);
      if (r == t) {
        ScT(t)->TxResultRank = 0;
        ScT(t)->TxResultType = type;
      }
      return r;
    }
  }
  return t;
}

void log_dim_error(HilTextId d) {
  SRC_POS pos = NO_POS;
  if (TextLoc* locs = hilTextLocs()) {
    const TextLoc& l = locs[d.raw()];
    pos.file = l.From.File;
    pos.start = pos.end = l.From.Line * 256 + l.From.Col;
  }
  if (StmtLoc* sl = hilStmtLocs(); sl && sc.CurStmt) pos.file = sl[sc.CurStmt.raw()].From.File;
  log_asti_message(1, pos, pos);
}

}  // namespace

HilTextId ScTrimCall(HilTextId call) { return trim_call(call); }

HilTextId ScWholeArrayToSection(HilTextId ref) { return whole_to_section(HilTextId(), ref, 0); }

HilTextId ExprPreWalk(HilTextId root) {
  if (!root) return root;
  if (ScOp(root) == OP_CALL) {
    HilVariable* fn = hilVar(ScO(root)[0]);
    auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
    if (pd && pd->h.DESC_KIND == DESC_KIND_PROCEDURE) {
      if (pd->Flags & HP_IS_IO_ROUTINE) sc.InIOCall = 1;
      if (pd->Flags & HP_HAS_PROTOTYPE) sc.StmtHasArrayWork = 1;
    }
  }
  in_io_call = sc.InIOCall;
  HilTextId r = pre_walk(root, HilTextId(), 0);
  ScSetParent(r, HilTextId(), 0);
  return r;
}

void ScTIF(HilStmtId stmt) {
  PhaseTimerStart("Scalarizer.ScTIF");
  if (scopt::dump()) listing_printf("ScTIF entered \n");
  HilStmt* s = hilStmt(stmt.raw());
  may_place_before = s->STMT_KIND != STMT_KIND_LOOP;
  auto walk_slot = [](uint32_t* slot) {
    if (*slot) *slot = ExprPreWalk(HilTextId(*slot)).raw();
  };
  switch (s->STMT_KIND) {
    case STMT_KIND_EVAL:
      walk_slot(&reinterpret_cast<HilEvalStmt*>(s)->EvalExpr);
      break;
    case STMT_KIND_FLOW:
      walk_slot(&reinterpret_cast<HilFlowStmt*>(s)->FlowExpr);
      if (s->SRC_KIND == SRC_KIND_F_WHERE || s->SRC_KIND == SRC_KIND_F_WHERE_BLOCK) sc.StmtHasArrayWork = 1;
      break;
    case STMT_KIND_IO: {
      auto* io = reinterpret_cast<HilIOStmt*>(s);
      for (uint32_t i = 0; i < io->SizeOfIOList; ++i) {
        io = reinterpret_cast<HilIOStmt*>(hilStmt(stmt.raw()));
        uint32_t* items = hilTail(io);
        if (i < io->StartOfItemList) {
          if (i % 2 == 0) continue;
          uint32_t kw = items[i - 1];
          if (kw > IO_KEYWORD_LAST || hilIOKeywordKind[kw] != DATA_TYPE_TX_INDEX) continue;
        }
        walk_slot(&items[i]);
      }
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = reinterpret_cast<HilLoopStmt*>(s);
      uint32_t* slots[7] = {&l->InitialVal, &l->FinalVal, &l->StepVal, &l->InitialExpr,
                            &l->WhileExpr,  &l->IncrExpr, &l->UntilExpr};
      for (uint32_t* p : slots) walk_slot(p);
      break;
    }
    default:
      break;
  }
  PhaseTimerStop("Scalarizer.ScTIF");
}

void ScDimError(HilTextId d) {
  sc.Status = 12;
  log_dim_error(d);
}

namespace {
bool tif_inline(HilTextId call) {
  if ((scopt::level() == 1 && sc.InWhere) || scopt::check()) return false;
  HilStmt* s = hilStmt(sc.CurStmt.raw());
  if (!s || s->STMT_KIND != STMT_KIND_EVAL) return false;
  HilTextId e(reinterpret_cast<HilEvalStmt*>(s)->EvalExpr);
  return ScOp(e) == OP_ASSIGN && ScO(e)[1] == call.raw();
}

void dim_check(HilTextId call, uint32_t pos) {
  uint32_t n = hilTxNumOpnds(call);
  uint32_t at = 4 + pos;
  if (at >= n) return;
  HilTextId D(ScO(call)[at]);
  if (!D) return;
  SC_TEXT_SIDE* e = ScTextSide(call);
  int k = 0;
  int32_t v = ScConst(D, &k);
  if (!k) {
    if (e) e->LibCall = 1;
    return;
  }
  if (e) e->Flags |= tif_inline(call) ? SCF_INLINE : SCF_SEPARATE;
  auto replace = [&]() {
    ScDimError(D);
    HilTextId one = ScNewImmediate(1, DT_LONG_INTEGER);
    ScO(call)[at] = one.raw();
    ScSetParent(one, call, at);
    D = one;
    v = 1;
  };
  if (v < 1) replace();
  uint32_t id = ScGetIntrinsicId(call);
  uint32_t last = (id == IF_F_CSHIFT || id == IF_F_EOSHIFT) ? 5 : n;
  for (uint32_t i = 4; i < last && i < n; ++i) {
    if (i == at) continue;
    HilTextId a(ScO(call)[i]);
    int32_t r = ScRank(a);
    // A pointer given whole (a pointer component of an array element, say)
    // has the rank of its target, whatever rank its reference carries.
    uint32_t aop = a ? ScOp(a) : 0;
    if (aop == OP_L_VAL || aop == OP_R_VAL || aop == OP_L_INDIRECT || aop == OP_R_INDIRECT) {
      HilVariable* pv = hilVar(ScO(a)[0]);
      HilVariable* target = pv && pv->h.DictType == DT_POINTER && pv->ShadowVar ? hilVar(pv->ShadowVar) : nullptr;
      if (target) r = target->h.DictRank;
    }
    if (a && r > 0 && r < v) {
      replace();
      break;
    }
  }
}
}  // namespace

void ScTifClassify(HilTextId call) {
  uint32_t id = ScGetIntrinsicId(call);
  SC_TEXT_SIDE* e = ScTextSide(call);
  uint32_t n = hilTxNumOpnds(call);
  auto has_dim = [&]() { return n > 5 && ScO(call)[5] != 0; };
  switch (id) {
    case IF_F_ALL: case IF_F_ANY: case IF_F_COUNT: case IF_F_MAXVAL: case IF_F_MINVAL:
    case IF_F_PRODUCT: case IF_F_SIZE: case IF_F_SUM:
      if (has_dim() && ScRank(HilTextId(ScO(call)[4])) != 1) dim_check(call, 1);
      else if (e) e->Flags |= SCF_SEPARATE;
      break;
    case IF_F_CSHIFT:
      dim_check(call, 2);
      break;
    case IF_F_EOSHIFT:
      dim_check(call, 3);
      break;
    case IF_F_LBOUND: case IF_F_UBOUND:
      if (has_dim()) dim_check(call, 1);
      break;
    case IF_F_MAXLOC: case IF_F_MINLOC: case IF_F_PACK: case IF_F_RESHAPE: case IF_F_UNPACK:
      if (e) e->Flags |= tif_inline(call) ? SCF_INLINE : SCF_SEPARATE;
      break;
    case IF_F_SPREAD: {
      int k = 0;
      if (n > 5) ScConst(HilTextId(ScO(call)[5]), &k);
      if (!k && e) e->LibCall = 1;
      break;
    }
    case IF_F_MATMUL: case IF_F_TRANSFER:
      if (e) e->LibCall = 1;
      break;
    default:
      break;
  }
}
