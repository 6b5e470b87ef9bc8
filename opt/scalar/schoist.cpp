// The fixed part of the element addresses in the Scalarizer's loop nests.
//
// An element of an array held by a run-time descriptor (allocatable,
// pointer, assumed-shape dummy) is found from the base address, the
// descriptor's virtual origin and its multipliers, each read again for
// every element.  After Code Augmentation, each such reference inside one
// of the loop nests the Scalarizer made, with subscripts linear in the
// variables the nest changes, is rewritten as a reference to an array
// temporary of no storage reached through an address computed once before
// the nest:
//
//     A(c11*i + ... + r1, ..., cn1*i + ... + rn)
//  -> T(i, ...)  with T at P = address of A(r1, ..., rn)
//                and multipliers M_i = sum over k of ck_i * (A's k-th multiplier)
//
// where the r's do not change in the nest.  A multiplier the descriptor
// holds as a constant stays a constant; another is taken once as the
// distance between two element addresses.  Only address arithmetic is
// done before the nest (no element is read), so a nest of no trips, over
// an array of no elements, behaves as before.  Nests that call a
// procedure, make storage or transfer data are left alone, and so are
// arrays whose pointer or descriptor the nest writes, OPTIONAL dummies,
// and CHARACTER, derived-type and padded elements.  The dumps of the
// Scalarizer and of Code Augmentation come before this step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstate.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scalar.h"
#include "opt/scalar/scpriv.h"

namespace {

// The Scalarizer's loop index variables of the current unit.
std::vector<uint32_t> index_vars;

// The variables the current nest writes (sorted), and whether the nest
// may be rewritten at all.
std::vector<uint32_t> written;
// The arrays whose elements the nest may write.
std::vector<uint32_t> stored;
bool nest_ok;

// The procedure of the nest.
uint32_t cur_proc;

bool optional_dummy(uint32_t v, uint32_t proc);

bool is_written(uint32_t v) { return std::binary_search(written.begin(), written.end(), v); }

bool scalarizer_loop(HilStmtId s) {
  HilStmt* st = hilStmt(s.raw());
  if (!st || st->STMT_KIND != STMT_KIND_LOOP) return false;
  HilTextId iv(reinterpret_cast<HilLoopStmt*>(st)->IndexVar);
  if (!iv) return false;
  uint32_t v = ScO(iv)[0];
  return std::find(index_vars.begin(), index_vars.end(), v) != index_vars.end();
}

// Notes what an expression of the nest writes; anything that could change
// a descriptor, a pointer or storage ends the rewrite of the nest.
void collect_text(HilTextId t) {
  if (!t || !nest_ok) return;
  switch (ScOp(t)) {
    case OP_CALL: case OP_PTR_ASSIGN: case OP_ALLOCATE: case OP_DEALLOCATE: case OP_NULLIFY:
    case OP_SAVE_STACK_STATUS: case OP_GET_STACK_STORAGE: case OP_RESTORE_STACK_STATUS: case OP_IMPLIED_DO:
    case OP_CONSTRUCTOR: case OP_L_TEMP: case OP_R_TEMP:
      nest_ok = false;
      return;
    case OP_L_VAL: case OP_L_INDIRECT:
      // Any reference in store form may be written.
      if (ScO(t)[0]) written.push_back(ScO(t)[0]);
      break;
    case OP_L_SUBSCRIPT:
      if (ScO(t)[0]) stored.push_back(ScO(t)[0]);
      break;
    default: break;
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && ScO(t)[i]) collect_text(HilTextId(ScO(t)[i]));
}

void collect_list(uint32_t head);

void collect_stmt(uint32_t s) {
  HilStmt* st = hilStmt(s);
  switch (st->STMT_KIND) {
    case STMT_KIND_EVAL: collect_text(HilTextId(reinterpret_cast<HilEvalStmt*>(st)->EvalExpr)); break;
    case STMT_KIND_EXIT: case STMT_KIND_LABEL: case STMT_KIND_NULL: break;
    case STMT_KIND_FLOW: {
      auto* f = reinterpret_cast<HilFlowStmt*>(st);
      if (!(f->Flags & HF_IS_STRUCTURED)) {
        nest_ok = false;
        return;
      }
      collect_text(HilTextId(f->FlowExpr));
      for (uint32_t c = 0; c < f->NbrOfCases && nest_ok; ++c) {
        f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
        HilCase cs = hilFlowCases(f)[c];
        collect_text(HilTextId(cs.LowValue));
        collect_text(HilTextId(cs.HighValue));
        if (c == 0 || cs.TargetStmt != hilFlowCases(f)[c - 1].TargetStmt) collect_list(cs.TargetStmt);
      }
      collect_list(reinterpret_cast<HilFlowStmt*>(hilStmt(s))->DefaultStmt);
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt l = *reinterpret_cast<HilLoopStmt*>(st);
      if (l.IndexVar && ScO(HilTextId(l.IndexVar))[0]) written.push_back(ScO(HilTextId(l.IndexVar))[0]);
      for (uint32_t t : {l.InitialVal, l.FinalVal, l.StepVal, l.InitialExpr, l.WhileExpr, l.IncrExpr, l.UntilExpr})
        collect_text(HilTextId(t));
      collect_list(l.BeforeStmts);
      collect_list(l.BodyStmts);
      collect_list(l.AfterStmts);
      break;
    }
    default: nest_ok = false; break;
  }
}

void collect_list(uint32_t head) {
  for (uint32_t s = head; s && nest_ok; s = hilStmt(s)->StNext) collect_stmt(s);
}

// A linear form: coefficients of the written variables.
struct Linear {
  std::vector<std::pair<uint32_t, int64_t>> terms;
  void add(uint32_t v, int64_t c) {
    for (auto& t : terms)
      if (t.first == v) {
        t.second += c;
        return;
      }
    terms.emplace_back(v, c);
  }
  int64_t coef(uint32_t v) const {
    for (const auto& t : terms)
      if (t.first == v) return t.second;
    return 0;
  }
};

constexpr int64_t kLimit = int64_t(1) << 20;

// The storage a variable lies in with others (a COMMON block, an
// EQUIVALENCE group, a structure), or 0.
uint32_t shared_owner(uint32_t v) {
  HilVariable* var = hilVar(v);
  uint32_t o = var ? var->Owner : 0;
  HilVariable* ov = o ? hilVar(o) : nullptr;
  if (!ov || ov->h.DictKind != DICT_KIND_VARIABLE) return 0;
  HilDesc* d = hilDesc(ov->Descriptor);
  return d && d->DESC_KIND == DESC_KIND_PROCEDURE ? 0 : o;
}

// Whether a variable the nest does not write by name may still change
// in it, through storage it shares with what the nest writes.
bool may_change(uint32_t v) {
  uint32_t o = shared_owner(v);
  if (!o) return false;
  for (const std::vector<uint32_t>* list : {&written, &stored})
    for (uint32_t w : *list)
      if (w == o || shared_owner(w) == o) return true;
  return false;
}

bool is_integer_text(HilTextId t) { return ScT(t)->TxResultType == DT_LONG_INTEGER; }

// Whether the scalar variable v keeps its value through the nest and may
// be read before it.
bool invariant_scalar(uint32_t v) {
  HilDict* d = hilDict(v);
  if (!d) return false;
  if (d->DictKind == DICT_KIND_LITERAL) return true;
  if (d->DictKind != DICT_KIND_VARIABLE || d->DictRank != 0) return false;
  // A variable a pointer may reach could change through it.
  if (hilVar(v)->Flags & (HV_IsVolatile | HV_IsTarget)) return false;
  // An absent OPTIONAL dummy (or its descriptor) is not there to be read.
  if (optional_dummy(v, cur_proc) || optional_dummy(shared_owner(v), cur_proc)) return false;
  return !is_written(v) && !may_change(v);
}

// Whether t is an INTEGER or LOGICAL expression that does not change in
// the nest and can be evaluated before it without a fault: scalars and
// constants, sums, products, comparisons, conditional values and MAX0 /
// MIN0 of them (the guarded bounds Code Augmentation makes).
bool invariant_text(HilTextId t) {
  if (!t) return false;
  uint32_t type = ScT(t)->TxResultType;
  if (type != DT_LONG_INTEGER && type != DT_LONG_LOGICAL) return false;
  switch (ScOp(t)) {
    case OP_IMMEDIATE: return true;
    case OP_R_VAL: return invariant_scalar(ScO(t)[0]);
    case OP_PAREN: case OP_NEG: case OP_NOT: return invariant_text(HilTextId(ScO(t)[0]));
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_MAX: case OP_MIN: case OP_EQ: case OP_NE: case OP_LT:
    case OP_GT: case OP_LE: case OP_GE: case OP_AND: case OP_OR: case OP_CAND: case OP_COR:
      return invariant_text(HilTextId(ScO(t)[0])) && invariant_text(HilTextId(ScO(t)[1]));
    case OP_CEXPR:
      return invariant_text(HilTextId(ScO(t)[0])) && invariant_text(HilTextId(ScO(t)[1])) &&
             invariant_text(HilTextId(ScO(t)[2]));
    case OP_INTRINSIC: {
      HilVariable* fn = hilVar(ScO(t)[0]);
      auto* pd = fn ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor)) : nullptr;
      if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE) return false;
      if (pd->FunctionCode != IF_F_MAX0 && pd->FunctionCode != IF_F_MIN0) return false;
      uint32_t n = ScO(t)[3];
      for (uint32_t i = 0; i < n; ++i)
        if (!invariant_text(HilTextId(ScO(t)[4 + i]))) return false;
      return n > 0;
    }
    default: return false;
  }
}

// Whether the INTEGER expression t is c1*v1 + ... + r, the v's written in
// the nest with constant c's, r built of what the nest does not write
// (constants, scalar variables, their sums and products).  The v's and
// their coefficients go into out, scaled.
bool linear(HilTextId t, int64_t scale, Linear& out) {
  if (!t || !is_integer_text(t)) return false;
  switch (ScOp(t)) {
    case OP_IMMEDIATE: return true;
    case OP_R_VAL: {
      uint32_t v = ScO(t)[0];
      if (is_written(v)) {
        HilDict* d = hilDict(v);
        if (!d || d->DictKind != DICT_KIND_VARIABLE || d->DictRank != 0) return false;
        out.add(v, scale);
        return true;
      }
      return invariant_scalar(v);
    }
    case OP_PAREN: return linear(HilTextId(ScO(t)[0]), scale, out);
    case OP_NEG: return linear(HilTextId(ScO(t)[0]), -scale, out);
    case OP_ADD:
    case OP_SUB:
      return linear(HilTextId(ScO(t)[0]), scale, out) &&
             linear(HilTextId(ScO(t)[1]), ScOp(t) == OP_SUB ? -scale : scale, out);
    case OP_MUL: {
      HilTextId a(ScO(t)[0]), b(ScO(t)[1]);
      Linear la, lb;
      if (!linear(a, 1, la) || !linear(b, 1, lb)) return false;
      if (la.terms.empty() && lb.terms.empty()) return true;
      if (!la.terms.empty() && !lb.terms.empty()) return false;
      int known = 0;
      int64_t k = ScConst(la.terms.empty() ? a : b, &known);
      if (!known || k > kLimit || k < -kLimit) return false;
      for (const auto& x : (la.terms.empty() ? lb : la).terms) {
        int64_t c = x.second * k * scale;
        if (c > kLimit || c < -kLimit) return false;
        out.add(x.first, c);
      }
      return true;
    }
    default: return invariant_text(t);
  }
}

void zero_written(HilTextId old_item, HilTextId new_item) {
  if (ScOp(old_item) == OP_R_VAL && is_written(ScO(old_item)[0])) {
    ScT(new_item)->OpCode = OP_IMMEDIATE;
    ScO(new_item)[0] = 0;
  }
}

// A copy of the linear expression t with the written variables 0.
HilTextId fixed_part(HilTextId t) { return hilCopyTextTreeCb(t, zero_written); }

HilTextId int_ref(uint32_t op, uint32_t v) {
  HilTextId r = hilCreateText(0, op);
  ScO(r)[0] = v;
  ScT(r)->TxResultType = DT_LONG_INTEGER;
  return r;
}

HilTextId add(HilTextId a, HilTextId b) { return hilCreateTextV(OP_ADD, DT_LONG_INTEGER, a.raw(), b.raw()); }

// The address of an element of X's array: the reference to it typed
// INTEGER (the form LOC takes), or POINTER once retyped.
HilTextId element_address(HilTextId x, const std::vector<HilTextId>& subs) {
  uint32_t n = (uint32_t)subs.size();
  HilTextId a = hilCreateText(n, OP_L_SUBSCRIPT);
  ScO(a)[0] = ScO(x)[0];
  ScO(a)[1] = ScO(x)[1] ? hilCopyTextTree(HilTextId(ScO(x)[1])).raw() : 0;
  ScO(a)[2] = ScO(x)[2];
  for (uint32_t k = 0; k < n; ++k) ScO(a)[4 + k] = subs[k].raw();
  ScT(a)->TxResultType = DT_LONG_INTEGER;
  ScT(a)->TxResultRank = 0;
  return a;
}

bool plain_element_type(uint32_t t) {
  return (t >= DT_BYTE_INTEGER && t <= DT_EXTENDED_LOGICAL);
}

bool optional_dummy(uint32_t v, uint32_t proc) {
  HilVariable* var = hilVar(v);
  if (!var || var->h.DictKind != DICT_KIND_VARIABLE || var->CLASS != CLASS_DUMMY_ARG) return false;
  HilVariable* p = hilVar(proc);
  auto* pd = p ? reinterpret_cast<HilProcDesc*>(hilDesc(p->Descriptor)) : nullptr;
  if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE) return false;
  for (uint32_t i = 0; i < pd->NumArgs; ++i)
    if (hilArgList(pd)[i].Argument == v && (hilArgList(pd)[i].Flags & HA_OPTIONAL)) return true;
  return false;
}

// Whether x is an element of an array addressed through its run-time
// descriptor, in a form whose base the nest does not change.
bool descriptor_element(HilTextId x, uint32_t proc) {
  uint32_t v = ScO(x)[0];
  HilVariable* var = hilVar(v);
  if (!var || var->h.DictKind != DICT_KIND_VARIABLE || !var->RTD) return false;
  auto* d = reinterpret_cast<HilArrayDesc*>(hilDesc(var->Descriptor));
  if (d && d->h.DESC_KIND != DESC_KIND_ARRAY) return false;
  bool rtd = (d && (d->Flags & HD_REQUIRES_RTD)) || var->h.DictSize == 0 || !d;
  if (!rtd) return false;
  if (!plain_element_type(var->h.DictType)) return false;
  if (var->Flags & (HV_IsVolatile | HV_IsPadded)) return false;
  if (optional_dummy(v, proc)) return false;
  if (is_written(v)) return false;
  uint32_t n = ScO(x)[3];
  if (n == 0 || n > 7) return false;
  auto* r = reinterpret_cast<HilRtd*>(hilDict(var->RTD));
  if (!r || r->h.DictKind != DICT_KIND_RTD || r->NumberOfBounds < n) return false;
  // The descriptor and its fields are not written in the nest, and are
  // always there (an absent OPTIONAL dummy has none).
  if (optional_dummy(r->RTD, proc)) return false;
  for (uint32_t w : written) {
    HilVariable* wv = hilVar(w);
    if (w == r->RTD || (wv && wv->Owner == r->RTD)) return false;
  }
  uint32_t ptr = ScO(x)[1];
  if (ptr) {
    if (ScOp(HilTextId(ptr)) != OP_R_VAL) return false;
    uint32_t pv = ScO(HilTextId(ptr))[0];
    if (!pv || is_written(pv) || optional_dummy(pv, proc)) return false;
  }
  return true;
}

// The rewrite of one nest.
struct Base {
  HilTextId ref;  // a reference of the group (for its array and pointer)
  std::vector<HilTextId> fixed;
  uint32_t address;  // the POINTER temporary P
};
struct View {
  size_t base;
  std::vector<uint32_t> vars;     // the written variables, one per dimension of T
  std::vector<int64_t> coef;      // n x vars.size(), row-major by subscript
  uint32_t temp;                  // T
};

struct Nest {
  uint32_t proc;
  std::vector<HilStmtId> before;  // statements placed before the nest
  std::vector<Base> bases;
  std::vector<View> views;
};

// A temporary of the nest's procedure: an address (POINTER) or an INTEGER.
uint32_t new_temp(uint32_t proc, uint32_t type) {
  HilDictId t = hilCreateTempInOwner(type, 0, 4, CLASS_AUTO, "p", HilDictId(proc), HilDictId());
  if (type == DT_POINTER) {
    HilDescId d = hilCreatePointerDesc();
    hilVar(t.raw())->Descriptor = d.raw();
  }
  hilVar(t.raw())->Flags |= HV_IsReferenced | HV_IsDefined;
  return t.raw();
}

HilTextId ref_of(uint32_t op, uint32_t v, uint32_t type) {
  HilTextId r = int_ref(op, v);
  ScT(r)->TxResultType = (uint8_t)type;
  return r;
}

void assign_before(Nest& nest, uint32_t var, uint32_t type, HilTextId value) {
  HilTextId a = hilCreateTextV(OP_ASSIGN, type, ref_of(OP_L_VAL, var, type).raw(), value.raw());
  nest.before.push_back(scb::eval(a));
}

size_t base_of(Nest& nest, HilTextId x, std::vector<HilTextId>& fixed) {
  for (size_t i = 0; i < nest.bases.size(); ++i) {
    const Base& b = nest.bases[i];
    if (ScO(b.ref)[0] != ScO(x)[0] || b.fixed.size() != fixed.size()) continue;
    uint32_t p1 = ScO(b.ref)[1], p2 = ScO(x)[1];
    if ((p1 != 0) != (p2 != 0) || (p1 && !hilTxEqual(HilTextId(p1), HilTextId(p2)))) continue;
    bool same = true;
    for (size_t k = 0; k < fixed.size() && same; ++k) same = hilTxEqual(b.fixed[k], fixed[k]) != 0;
    if (same) return i;
  }
  Base b{x, fixed, new_temp(nest.proc, DT_POINTER)};
  std::vector<HilTextId> subs;
  for (HilTextId f : fixed) subs.push_back(hilCopyTextTree(f));
  HilTextId at = element_address(x, subs);
  ScT(at)->TxResultType = DT_POINTER;
  assign_before(nest, b.address, DT_POINTER, at);
  nest.bases.push_back(b);
  return nest.bases.size() - 1;
}

// The byte multiplier of dimension k of X's array when the descriptor
// holds it as a constant.
bool constant_multiplier(uint32_t v, uint32_t k, int64_t* m) {
  HilVariable* var = hilVar(v);
  auto* r = reinterpret_cast<HilRtd*>(hilDict(var->RTD));
  uint32_t c = hilRtdBounds(r)[3 * k + 2];
  if (!c || !(hilVar(c)->Flags & HV_IsConst)) return false;
  auto* d = reinterpret_cast<HilArrayDesc*>(hilDesc(var->Descriptor));
  if (!d || k >= (uint32_t)d->Rank || !hilBoundItems(d)[k].Multiplier) return false;
  int known = 0;
  int32_t value = ScConst(HilTextId(hilBoundItems(d)[k].Multiplier), &known);
  if (!known) return false;
  *m = value;
  return true;
}

uint32_t view_of(Nest& nest, size_t base, HilTextId x, const std::vector<uint32_t>& vars,
                 const std::vector<int64_t>& coef) {
  for (size_t i = 0; i < nest.views.size(); ++i) {
    const View& w = nest.views[i];
    if (w.base == base && w.vars == vars && w.coef == coef) return w.temp;
  }
  uint32_t v = ScO(x)[0];
  uint32_t n = (uint32_t)nest.bases[base].fixed.size(), r = (uint32_t)vars.size();
  // The multiplier of each dimension of T: a constant, or the distance
  // from P to the element one step of that variable away.
  std::vector<uint32_t> mult(r);
  for (uint32_t j = 0; j < r; ++j) {
    int64_t sum = 0;
    bool constant = true;
    for (uint32_t k = 0; k < n && constant; ++k) {
      int64_t c = coef[k * r + j], m = 0;
      if (!c) continue;
      if (constant_multiplier(v, k, &m)) sum += c * m;
      else constant = false;
    }
    if (constant && sum > -kLimit && sum < kLimit) {
      mult[j] = hilCreateIntImm((int32_t)sum).raw();
      continue;
    }
    std::vector<HilTextId> from, to;
    for (uint32_t k = 0; k < n; ++k) {
      HilTextId f = hilCopyTextTree(nest.bases[base].fixed[k]);
      from.push_back(hilCopyTextTree(f));
      int64_t c = coef[k * r + j];
      to.push_back(c ? add(f, hilCreateIntImm((int32_t)c)) : f);
    }
    uint32_t m = new_temp(nest.proc, DT_LONG_INTEGER);
    HilTextId dist = hilCreateTextV(OP_SUB, DT_LONG_INTEGER, element_address(x, to).raw(),
                                    element_address(x, from).raw());
    assign_before(nest, m, DT_LONG_INTEGER, dist);
    mult[j] = int_ref(OP_R_VAL, m).raw();
  }
  HilVariable* var = hilVar(v);
  uint32_t type = var->h.DictType, alias = var->AliasSet;
  HilDictId t = hilCreateTempInOwner(type, (int32_t)r, 0, CLASS_SHADOW, "a", HilDictId(nest.proc), HilDictId());
  HilDescId d = hilCreateArrayDesc(0, (int32_t)r);
  HilTextId zero = hilCreateIntImm(0);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
  ad->Flags |= HD_IS_EXPANDED_SCALAR | HD_IS_DEFERRED_SHAPE;
  for (uint32_t j = 0; j < r; ++j) {
    hilBoundItems(ad)[j].LowerBound = zero.raw();
    hilBoundItems(ad)[j].Multiplier = mult[j];
  }
  HilVariable* tv = hilVar(t.raw());
  tv->Descriptor = d.raw();
  tv->AliasSet = alias;
  tv->Flags |= HV_IsAddress | HV_IsReferenced | HV_IsDefined;
  nest.views.push_back(View{base, vars, coef, t.raw()});
  return t.raw();
}

// The reference that replaces x, or x itself.
HilTextId rewrite_ref(Nest& nest, HilTextId x) {
  if (!descriptor_element(x, nest.proc)) return x;
  uint32_t n = ScO(x)[3];
  std::vector<Linear> forms(n);
  for (uint32_t k = 0; k < n; ++k)
    if (!linear(HilTextId(ScO(x)[4 + k]), 1, forms[k])) return x;
  // The variables of T, in the order met.
  std::vector<uint32_t> vars;
  for (const Linear& f : forms)
    for (const auto& t : f.terms)
      if (t.second && std::find(vars.begin(), vars.end(), t.first) == vars.end()) vars.push_back(t.first);
  if (vars.empty() || vars.size() > 7) return x;
  uint32_t r = (uint32_t)vars.size();
  std::vector<int64_t> coef(n * r);
  for (uint32_t k = 0; k < n; ++k)
    for (uint32_t j = 0; j < r; ++j) {
      coef[k * r + j] = forms[k].coef(vars[j]);
      if (coef[k * r + j] > kLimit || coef[k * r + j] < -kLimit) return x;
    }
  std::vector<HilTextId> fixed;
  for (uint32_t k = 0; k < n; ++k) fixed.push_back(fixed_part(HilTextId(ScO(x)[4 + k])));
  size_t b = base_of(nest, x, fixed);
  uint32_t t = view_of(nest, b, x, vars, coef);
  HilTextId y = hilCreateText(r, ScOp(x));
  ScO(y)[0] = t;
  ScO(y)[1] = ref_of(OP_R_VAL, nest.bases[b].address, DT_POINTER).raw();
  ScO(y)[2] = ScO(x)[2];
  for (uint32_t j = 0; j < r; ++j) ScO(y)[4 + j] = int_ref(OP_R_VAL, vars[j]).raw();
  ScT(y)->TxResultType = ScT(x)->TxResultType;
  ScT(y)->TxResultRank = 0;
  return y;
}

// The tree t with its rewritable references replaced (t is the nest's
// own copy, so it is changed in place).
HilTextId rewrite_text(Nest& nest, HilTextId t) {
  if (!t) return t;
  if (ScIsSubscript(t)) {
    HilTextId y = rewrite_ref(nest, t);
    if (y != t) return y;
    // The subscripts may hold elements of their own.
    uint32_t n = ScO(t)[3];
    for (uint32_t k = 0; k < n; ++k) ScO(t)[4 + k] = rewrite_text(nest, HilTextId(ScO(t)[4 + k])).raw();
    return t;
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && ScO(t)[i])
      ScO(t)[i] = rewrite_text(nest, HilTextId(ScO(t)[i])).raw();
  return t;
}

// Whether t holds an element reference this step may rewrite.
bool has_candidate(HilTextId t, uint32_t proc) {
  if (!t) return false;
  if (ScIsSubscript(t) && descriptor_element(t, proc)) return true;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && ScO(t)[i] && has_candidate(HilTextId(ScO(t)[i]), proc))
      return true;
  return false;
}

// An expression of the nest: copied first (items may be shared with
// statements outside it), then rewritten.
uint32_t rewrite_root(Nest& nest, uint32_t t) {
  if (!t || !has_candidate(HilTextId(t), nest.proc)) return t;
  return rewrite_text(nest, hilCopyTextTree(HilTextId(t))).raw();
}

void rewrite_list(Nest& nest, uint32_t head);

void rewrite_stmt(Nest& nest, uint32_t s) {
  HilStmt* st = hilStmt(s);
  switch (st->STMT_KIND) {
    case STMT_KIND_EVAL: {
      uint32_t e = rewrite_root(nest, reinterpret_cast<HilEvalStmt*>(st)->EvalExpr);
      reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr = e;
      break;
    }
    case STMT_KIND_FLOW: {
      uint32_t e = rewrite_root(nest, reinterpret_cast<HilFlowStmt*>(st)->FlowExpr);
      auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
      f->FlowExpr = e;
      for (uint32_t c = 0; c < f->NbrOfCases; ++c) {
        f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
        uint32_t target = hilFlowCases(f)[c].TargetStmt;
        if (c == 0 || target != hilFlowCases(f)[c - 1].TargetStmt) rewrite_list(nest, target);
      }
      rewrite_list(nest, reinterpret_cast<HilFlowStmt*>(hilStmt(s))->DefaultStmt);
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt l = *reinterpret_cast<HilLoopStmt*>(st);
      rewrite_list(nest, l.BeforeStmts);
      rewrite_list(nest, l.BodyStmts);
      rewrite_list(nest, l.AfterStmts);
      break;
    }
    default: break;
  }
}

void rewrite_list(Nest& nest, uint32_t head) {
  for (uint32_t s = head; s; s = hilStmt(s)->StNext) rewrite_stmt(nest, s);
}

int hoist_walk(HilStmtId s) {
  if (!scalarizer_loop(s)) return 0;
  written.clear();
  stored.clear();
  nest_ok = true;
  collect_stmt(s.raw());
  if (!nest_ok) return 2;
  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  Nest nest;
  nest.proc = cur_proc = hilComP->OutermostProc;
  rewrite_stmt(nest, s.raw());
  for (HilStmtId b : nest.before) InsertBeforeCurrStmt(b);
  // The nest is done; its inner loops are part of it.
  return 2;
}

}  // namespace

void ScNoteIndexVar(HilDictId v) { index_vars.push_back(v.raw()); }

void ScForgetIndexVars() { index_vars.clear(); }

void ScHoistAddresses() {
  if (!hilComP || !hilComP->FirstStmt || index_vars.empty()) {
    index_vars.clear();
    return;
  }
  bool own_walk_stack = false;
  if (!StmtWalkStack) {
    StmtWalkStackCreate();
    own_walk_stack = true;
  }
  StmtWalk(&hilComP->FirstStmt, HilStmtId(), hoist_walk, nullptr);
  if (own_walk_stack) StmtWalkStackFree();
  index_vars.clear();
  written.clear();
  stored.clear();
}
