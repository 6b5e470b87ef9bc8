// Array constructors as element streams: the values stored one by one
// into a rank-1 temporary that replaces the constructor, implied DOs as DO
// loops, array-valued values as loop nests over their extents and nested
// constructors flattened into the same stream.  While every value so far
// is a scalar the element goes to its constant position; from the first
// implied DO or array value on, a counter is raised before each store.
// The size of the temporary is counted from the values; where it depends
// on an implied-DO variable it is only estimated (impconsize per level),
// and the temporary is then allocated on the heap and doubled whenever the
// counter outgrows it, so the stores never run past its end.  A constant
// size in a procedure that is not recursive makes the temporary static,
// its constant elements DATA initializations.  A constructor of at most
// four scalar values that is the whole right side and does not read the
// left side is stored straight into it at constant positions.
#include <climits>
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/optcore.h"
#include "opt/scalar/scopt.h"
#include "hil/scsize.h"
#include "support/interr.h"
#include "opt/scalar/scpriv.h"

int32_t scopt_impconsize();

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

bool mentions_var(HilTextId t, uint32_t var) {
  std::vector<uint32_t> v{var};
  return refers_to(t, v);
}

// Whether the tree holds something the stream cannot lower in place: a
// transformational or array-valued call, a constructor inside an
// array-valued expression, or the store of a structure constructor's
// array component.
bool unsupported(HilTextId t, bool in_array) {
  if (!t) return false;
  uint32_t op = ScOp(t);
  if (op == OP_INTRINSIC && ScIsTransformational(t)) return true;
  if (op == OP_CALL && ScRank(t) > 0) return true;
  if (op == OP_CONSTRUCTOR && in_array) return true;
  if (op == OP_ASSIGN && ScRank(t) > 0) return true;
  bool arr = in_array || (ScRank(t) > 0 && op != OP_CONSTRUCTOR && op != OP_IMPLIED_DO);
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && unsupported(HilTextId(ScO(t)[i]), arr)) return true;
  return false;
}

bool refers_to_padded(HilTextId t) {
  if (!t) return false;
  uint32_t op = ScOp(t);
  if (op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(t)) {
    HilVariable* v = hilVar(ScO(t)[0]);
    if (v && v->h.DictKind == DICT_KIND_VARIABLE && (v->Flags & HV_IsPadded)) return true;
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && refers_to_padded(HilTextId(ScO(t)[i]))) return true;
  return false;
}

// The number of elements of a value: a constant (*c, the result null) or
// an expression.  An implied DO whose list's size varies with its own
// variable counts the list as the estimate and sets *estimate.
HilTextId value_size(HilTextId v, int32_t* c, bool* estimate);

// The first constructor among the array operands of an elemental
// expression, or none.
HilTextId inner_constructor(HilTextId v) {
  if (!v) return HilTextId();
  uint32_t op = ScOp(v);
  if (op == OP_CONSTRUCTOR) return v;
  if (ScRank(v) <= 0 || op == OP_CALL || ScIsSubscript(v) || op == OP_L_VAL || op == OP_R_VAL) return HilTextId();
  if (op == OP_INTRINSIC && ScIsTransformational(v)) return HilTextId();
  uint32_t n = hilTxNumOpnds(v);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(v, (int32_t)i) == DATA_TYPE_TX_INDEX)
      if (HilTextId c = inner_constructor(HilTextId(ScO(v)[i]))) return c;
  return HilTextId();
}

bool holds_pack_without_vector(HilTextId t) {
  if (!t || ScRank(t) <= 0) return false;
  uint32_t op = ScOp(t);
  if (op == OP_INTRINSIC && ScGetIntrinsicId(t) == IF_F_PACK) return hilTxNumOpnds(t) < 7 || !ScO(t)[6];
  if (op == OP_INTRINSIC && ScIsTransformational(t)) return false;
  if (op == OP_CONSTRUCTOR || op == OP_IMPLIED_DO) return false;
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && holds_pack_without_vector(HilTextId(ScO(t)[i])))
      return true;
  return false;
}

// The variables of the implied DOs around the value being sized: a trip
// count that depends on one is sized by the estimate, never computed
// before the statement.
std::vector<uint32_t> open_do_vars;

HilTextId con_size(HilTextId con, int32_t* c, bool* estimate) {
  HilTextId sum{};
  int32_t total = 0;
  for (uint32_t i = 0; i < value_count(con); ++i) {
    int32_t k = 0;
    HilTextId s = value_size(value_of(con, i), &k, estimate);
    if (s) sum = sum ? hilCreateBinary(OP_ADD, DT_LONG_INTEGER, sum, s) : s;
    else total += k;
  }
  *c = total;
  if (sum && total) sum = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, sum, hilCreateIntImm(total));
  return sum;
}

HilTextId value_size(HilTextId v, int32_t* c, bool* estimate) {
  uint32_t op = ScOp(v);
  *c = 1;
  if (op == OP_CONSTRUCTOR) return con_size(v, c, estimate);
  if (op == OP_IMPLIED_DO) {
    HilTextId start(ScO(v)[1]), end(ScO(v)[2]), step(ScO(v)[3]), list(ScO(v)[4]);
    int32_t lc = 0;
    open_do_vars.push_back(ScO(v)[0]);
    HilTextId ls = value_size(list, &lc, estimate);
    open_do_vars.pop_back();
    if (ls && (mentions_var(list, ScO(v)[0]) || refers_to_padded(list))) {
      int32_t est = scopt_impconsize();
      ls = HilTextId();
      lc = est;
      *estimate = true;
    }
    HilTextId trips = hilTripCount(ScCopy(start), ScCopy(end), step ? ScCopy(step) : hilCreateIntImm(1));
    int known = 0;
    int32_t t = ScConst(trips, &known);
    if (known && !ls) {
      *c = (int32_t)((int64_t)t * lc);
      return HilTextId();
    }
    // A trip count known only at run time is never below 0 (an implied DO
    // that runs no times adds no values): it is computed into a temporary
    // before the statement and clamped there.
    bool inner = false;
    for (uint32_t var : open_do_vars) inner = inner || ScMentions(trips, var);
    if (!known && !inner) {
      HilTextId n = ScNewScalarTemp(DT_LONG_INTEGER);
      ScPlaceStmt(scb::eval(scb::assign(ScCopy(n), trips)));
      ScPlaceStmt(ScMakeIf(hilCreateTextV(OP_LT, DT_LONG_LOGICAL, scb::rform(n).raw(), hilCreateIntImm(0).raw()),
                           scb::eval(scb::assign(ScCopy(n), hilCreateIntImm(0)))));
      trips = scb::rform(n);
    }
    return hilCreateBinary(OP_MUL, DT_LONG_INTEGER, trips, ls ? ls : hilCreateIntImm(lc));
  }
  if (ScRank(v) <= 0) return HilTextId();
  ScSA(v);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(v, ext);
  // The extents found for PACK without VECTOR are those of its array (an
  // upper bound): its count is known only when the values are stored.
  bool known_ext = r == ScRank(v) && !holds_pack_without_vector(v);
  for (int32_t i = 0; i < r; ++i) known_ext = known_ext && ext[i];
  if (!known_ext) {
    // An elemental operation on a constructor (ABS((/ I, -I /))) has the
    // constructor's size.
    if (HilTextId inner = inner_constructor(v)) return con_size(inner, c, estimate);
    // SHAPE(A), and LBOUND(A) or UBOUND(A) without DIM, have one element
    // per dimension of A.
    uint32_t id = ScOp(v) == OP_INTRINSIC ? ScGetIntrinsicId(v) : 0;
    if ((id == IF_F_SHAPE && hilTxNumOpnds(v) > 4) ||
        ((id == IF_F_LBOUND || id == IF_F_UBOUND) && hilTxNumOpnds(v) > 4 && (hilTxNumOpnds(v) < 6 || !ScO(v)[5]))) {
      HilTextId a(ScO(v)[4]);
      if (ScOp(a) == OP_L_TEMP && ScO(a)[0]) a = HilTextId(ScO(a)[0]);
      if (a && ScRank(a) > 0) {
        *c = ScRank(a);
        return HilTextId();
      }
    }
    // Any other size not known here is estimated (and grown at run time
    // as the values are stored), never taken as one element.
    *c = scopt_impconsize();
    *estimate = true;
    return HilTextId();
  }
  HilTextId size{};
  int32_t prod = 1;
  for (int32_t i = 0; i < r; ++i) {
    int known = 0;
    int32_t e = ScConst(ext[i], &known);
    if (known) prod *= e < 0 ? 0 : e;
    else size = size ? hilCreateBinary(OP_MUL, DT_LONG_INTEGER, size, ScExtentValue(ext[i])) : ScExtentValue(ext[i]);
  }
  *c = prod;
  if (size && prod != 1) size = hilCreateBinary(OP_MUL, DT_LONG_INTEGER, size, hilCreateIntImm(prod));
  return size;
}

// The exact element count when every bound the values depend on is a
// compile-time constant, counted by running the implied DOs here (within
// a small budget of trips); -1 otherwise.
struct Binding {
  uint32_t var;
  int64_t value;
};

bool eval_const(HilTextId t, const std::vector<Binding>& env, int64_t* out) {
  uint32_t op = ScOp(t);
  if (op == OP_R_VAL || op == OP_L_VAL)
    for (auto it = env.rbegin(); it != env.rend(); ++it)
      if (it->var == ScO(t)[0]) {
        *out = it->value;
        return true;
      }
  if (op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV) {
    int64_t a = 0, b = 0;
    if (!eval_const(HilTextId(ScO(t)[0]), env, &a) || !eval_const(HilTextId(ScO(t)[1]), env, &b)) return false;
    if (op == OP_DIV && b == 0) return false;
    *out = op == OP_ADD ? a + b : op == OP_SUB ? a - b : op == OP_MUL ? a * b : a / b;
    return *out > INT32_MIN && *out < INT32_MAX;
  }
  if (op == OP_NEG) {
    if (!eval_const(HilTextId(ScO(t)[0]), env, out)) return false;
    *out = -*out;
    return true;
  }
  int known = 0;
  *out = ScConst(t, &known);
  return known;
}

int64_t exact_count(HilTextId v, std::vector<Binding>& env, int64_t* budget) {
  uint32_t op = ScOp(v);
  if (op == OP_CONSTRUCTOR) {
    int64_t sum = 0;
    for (uint32_t i = 0; i < value_count(v); ++i) {
      int64_t c = exact_count(value_of(v, i), env, budget);
      if (c < 0) return -1;
      sum += c;
    }
    return sum;
  }
  if (op == OP_IMPLIED_DO) {
    int64_t lo = 0, hi = 0, st = 1;
    if (!eval_const(HilTextId(ScO(v)[1]), env, &lo) || !eval_const(HilTextId(ScO(v)[2]), env, &hi) ||
        (ScO(v)[3] && !eval_const(HilTextId(ScO(v)[3]), env, &st)) || st == 0)
      return -1;
    int64_t sum = 0;
    for (int64_t x = lo; st > 0 ? x <= hi : x >= hi; x += st) {
      if (--*budget < 0) return -1;
      env.push_back({ScO(v)[0], x});
      int64_t c = exact_count(HilTextId(ScO(v)[4]), env, budget);
      env.pop_back();
      if (c < 0) return -1;
      sum += c;
      if (sum > INT32_MAX) return -1;
    }
    return sum;
  }
  if (ScRank(v) <= 0) return 1;
  if (env.empty()) return -1;
  ScSA(v);
  HilTextId ext[17] = {};
  int32_t r = ScGetExtents(v, ext);
  int64_t prod = 1;
  for (int32_t i = 0; i < r; ++i) {
    int64_t e = 0;
    if (!eval_const(ext[i], env, &e)) return -1;
    prod *= e < 0 ? 0 : e;
  }
  return prod;
}

struct Stream {
  HilTextId k;       // the counter (L form)
  HilTextId target;  // the temporary's element reference, subscript replaced per store
  uint32_t type;
  int32_t count;     // elements stored at constant positions so far
  bool constant;     // still at constant positions
  bool is_static;    // a static temporary: constant elements by DATA
  int32_t esize;
  HilTextId sz;      // under growth: the size variable (L form)
  HilTextId ptr;     // under growth: the pointer to the storage (L form)
  HilTextId len;     // a CHARACTER length known only at run time (R form)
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

HilStmtId int_assign(HilTextId l, HilTextId r) {
  return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, ScCopy(l).raw(), r.raw()));
}

// The constant positions end: the counter takes their count.
void leave_constant(Stream& st, HilStmtId loop) {
  if (!st.constant) return;
  st.constant = false;
  place(int_assign(st.k, hilCreateIntImm(st.count)), loop);
}

// p = ALLOCATE(p, sz): storage for sz elements that keeps those stored so
// far (Code Augmentation makes it a reallocation).
HilTextId grow_item(const Stream& st) {
  HilTextId a = hilCreateText(0, OP_ALLOCATE);
  ScO(a)[0] = ScCopy(st.ptr).raw();
  ScO(a)[1] = rform(st.sz).raw();
  ScT(a)->TxResultType = DT_POINTER;
  return hilCreateTextV(OP_ASSIGN, DT_POINTER, ScCopy(st.ptr).raw(), a.raw());
}

// IF (k > sz) THEN sz = 2 * sz; p = ALLOCATE(p, sz) END IF.
void growth_check(Stream& st, HilStmtId loop) {
  HilStmtId dbl = int_assign(st.sz, hilCreateBinary(OP_MUL, DT_LONG_INTEGER, hilCreateIntImm(2), rform(st.sz)));
  hilLinkStmts(dbl, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, grow_item(st)));
  HilTextId cond = hilCreateBinary(OP_GT, DT_LONG_LOGICAL, rform(st.k), rform(st.sz));
  place(ScMakeIf(cond, dbl), loop);
}

void assign_elem(Stream& st, HilTextId pos, HilTextId value, HilStmtId loop) {
  // A structure constructor comes as a sequence that fills a scalar
  // temporary before yielding it: the fills go first, then the copy.
  while (ScOp(value) == OP_COMMA && ScT(value)->TxResultType == DT_DERIVED_TYPE) {
    place(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(ScO(value)[0])), loop);
    value = HilTextId(ScO(value)[1]);
  }
  HilTextId elem = ScCopy(st.target);
  ScO(elem)[4] = pos.raw();
  if (ScT(value)->TxResultType != st.type) value = hilConvertTo(value, st.type);
  place(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hilCreateTextV(OP_ASSIGN, st.type, elem.raw(), value.raw())), loop);
}

// A store at the counter position: k = k + 1, the growth check, t(k) = v.
void store(Stream& st, HilTextId value, HilStmtId loop) {
  leave_constant(st, loop);
  place(int_assign(st.k, hilCreateBinary(OP_ADD, DT_LONG_INTEGER, rform(st.k), hilCreateIntImm(1))), loop);
  if (st.sz) growth_check(st, loop);
  assign_elem(st, rform(st.k), value, loop);
}

// A new literal of the negated value of `lit`, or none for the integer
// sizes that are not taken as constants.
HilDictId negated_literal(HilDictId lit) {
  HilDict* d = hilDict(lit.raw());
  uint32_t type = d->DictType, size = d->DictSize;
  uint8_t b[32] = {};
  if (size > sizeof b) return HilDictId();
  memcpy(b, hilLitValue(reinterpret_cast<HilLiteral*>(d)), size);
  auto flip = [&](uint32_t at) { b[at] ^= 0x80; };
  if (type == DT_SHORT_INTEGER || type == DT_LONG_INTEGER) {
    if (size == 2) {
      int16_t x = (int16_t)(b[0] | b[1] << 8);
      x = (int16_t)-x;
      b[0] = (uint8_t)x, b[1] = (uint8_t)(x >> 8);
    } else if (size == 4) {
      uint32_t x = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
      x = 0u - x;
      for (int i = 0; i < 4; ++i) b[i] = (uint8_t)(x >> (8 * i));
    } else {
      return HilDictId();
    }
  } else if (type == DT_SHORT_FLOAT || type == DT_LONG_FLOAT || type == DT_EXTENDED_FLOAT) {
    // REAL(16) is two REAL(8) halves, each negated.
    for (uint32_t at = size >= 8 ? 7 : 3; at < size; at += 8) flip(at);
  } else if (type == DT_SHORT_COMPLEX || type == DT_LONG_COMPLEX || type == DT_EXTENDED_COMPLEX) {
    if (size != 8 && size != 16 && size != 32) {
      internal_check_report("scac", __LINE__, "Don't expect this data size in a constant.\n");
      return HilDictId();
    }
    for (uint32_t at = size == 8 ? 3 : 7; at < size; at += size == 8 ? 4 : 8) flip(at);
  } else {
    internal_check_report("scac", __LINE__, "Don't expect this data type in a constant.\n");
    return HilDictId();
  }
  return hilCreateLiteral(type, size, HilNameId(0), b);
}

// The literal of a constant scalar value of the element's type and size
// (an integer immediate becomes a 4-byte literal, a negated constant a
// literal of its own), or none.
HilDictId constant_literal(const Stream& st, HilTextId v) {
  HilDictId lit = HilDictId();
  if (ScOp(v) == OP_NEG) {
    HilTextId x(ScO(v)[0]);
    HilDict* d = ScOp(x) == OP_R_VAL ? hilDict(ScO(x)[0]) : nullptr;
    if (d && d->DictKind == DICT_KIND_LITERAL) lit = negated_literal(HilDictId(ScO(x)[0]));
  } else if (ScOp(v) == OP_IMMEDIATE && st.type == DT_LONG_INTEGER) {
    int32_t x = (int32_t)ScO(v)[0];
    uint8_t b[4] = {(uint8_t)x, (uint8_t)(x >> 8), (uint8_t)(x >> 16), (uint8_t)(x >> 24)};
    lit = hilCreateLiteral(DT_LONG_INTEGER, 4, HilNameId(0), b);
  } else if (ScOp(v) == OP_R_VAL) {
    HilDict* d = hilDict(ScO(v)[0]);
    if (d && d->DictKind == DICT_KIND_LITERAL) lit = HilDictId(ScO(v)[0]);
  }
  HilDict* d = lit ? hilDict(lit.raw()) : nullptr;
  if (!d || d->DictType != st.type || (int32_t)d->DictSize != st.esize) return HilDictId();
  return lit;
}

// DATA t(count + 1) / literal /.
void data_elem(Stream& st, HilDictId lit) {
  HilDictId var(ScO(st.target)[0]);
  HilStmtId s = hilCreateDataStmt(SRC_KIND_F_DATA);
  uint32_t obj = hilCreateInitObject(var, st.count * st.esize, st.esize).raw();
  reinterpret_cast<HilDataStmt*>(hilStmt(s.raw()))->ObjectList = obj;
  uint32_t val = hilCreateInitValue(ScRef(OP_R_VAL, lit, st.type)).raw();
  reinterpret_cast<HilDataStmt*>(hilStmt(s.raw()))->ValueList = val;
  hilVar(var.raw())->Flags |= HV_IsInitialized;
  ScPlaceStmt(s);
}

void emit_value(Stream& st, HilTextId v, HilStmtId loop);

void emit_con(Stream& st, HilTextId con, HilStmtId loop) {
  for (uint32_t i = 0; i < value_count(con); ++i) emit_value(st, value_of(con, i), loop);
}

std::vector<uint32_t> dealloc_list_swap();
void restore_dealloc_list(std::vector<uint32_t>& saved, HilStmtId loop);

// Set while a value's own array work is lowered inside an implied DO:
// temporaries made then are filled in the loop, none may be static.
int lowering_in_loop = 0;

// A value holding a transformational or array-valued call, or a
// constructor inside an array operation (ANY(A(I) == (/1, 2/)),
// ABS((/ I, -I /))): its array work is lowered first, in the loop that
// produces the value when it lies in an implied DO (an anchor there takes
// the generated statements), and the value that remains is stored.
HilTextId lower_value(HilTextId v, HilStmtId loop) {
  HilTextId x = ScCopy(v);
  HilStmtId saved_tail = sc.GenTail;
  HilStmtId anchor{};
  if (loop) {
    anchor = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId());
    ScAddToBody(loop, anchor);
    sc.GenTail = anchor;
    ++lowering_in_loop;
  }
  std::vector<uint32_t> saved = dealloc_list_swap();
  HilTextId r = ScExprDispatch(x);
  if (r) x = r;
  if (loop) {
    // Heap temporaries of the value go after their use in the same loop;
    // the anchor itself is dropped.
    restore_dealloc_list(saved, loop);
    --lowering_in_loop;
    sc.GenTail = saved_tail;
    HilStmt* a = hilStmt(anchor.raw());
    HilStmtId prev(a->StPrev), next(a->StNext);
    if (prev) hilLinkStmts(prev, next);
    else {
      reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()))->BodyStmts = next.raw();
      if (next) hilStmt(next.raw())->StPrev = 0;
    }
  } else {
    restore_dealloc_list(saved, HilStmtId());
  }
  return x;
}

void emit_value(Stream& st, HilTextId v, HilStmtId loop) {
  uint32_t op = ScOp(v);
  if (op != OP_CONSTRUCTOR && op != OP_IMPLIED_DO && unsupported(v, false)) {
    v = lower_value(v, loop);
    op = ScOp(v);
  }
  if (op == OP_CONSTRUCTOR) {
    emit_con(st, v, loop);
    return;
  }
  if (op == OP_IMPLIED_DO) {
    leave_constant(st, loop);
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
    if (!st.constant || loop) {
      store(st, x, loop);
      return;
    }
    HilDictId lit = st.is_static ? constant_literal(st, x) : HilDictId();
    if (lit) data_elem(st, lit);
    else assign_elem(st, hilCreateIntImm(st.count + 1), x, loop);
    ++st.count;
    return;
  }
  leave_constant(st, loop);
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

// The variable that a value takes its elements from, or none.
HilDictId elem_var(HilTextId v) {
  for (int guard = 0; v && guard < 64; ++guard) {
    uint32_t op = ScOp(v);
    if (op == OP_CONSTRUCTOR) {
      if (!value_count(v)) return HilDictId();
      v = value_of(v, 0);
    } else if (op == OP_IMPLIED_DO) {
      v = HilTextId(ScO(v)[4]);
    } else if (op == OP_COMMA) {
      v = HilTextId(ScO(v)[1]);
    } else if (op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(v)) {
      return HilDictId(ScO(v)[0]);
    } else {
      return HilDictId();
    }
  }
  return HilDictId();
}

int32_t elem_size(HilTextId con, uint32_t type) {
  HilDictId var = elem_var(con);
  HilTextId unused{};
  if (var) return ScGetDictDataSize(var, &unused);
  return value_count(con) ? ScGetExprDataSize(value_of(con, 0), type, &unused) : 0;
}

// The length of a CHARACTER constructor's elements when no value gives
// it as a constant: the run-time length of the first value outside an
// implied DO, or inside one when it does not depend on the DO variables.
// Fortran makes every element of one length, so any value's will do.
// A copy of t in which every value of the variable var is the value of
// the expression with.
HilTextId subst_var(HilTextId t, uint32_t var, HilTextId with) {
  if (!t) return t;
  uint32_t op = ScOp(t);
  if ((op == OP_R_VAL || op == OP_L_VAL) && ScO(t)[0] == var) {
    HilTextId w = ScCopy(with);
    to_rhs(w);
    if (ScT(w)->TxResultType != ScT(t)->TxResultType) w = hilConvertTo(w, ScT(t)->TxResultType);
    return w;
  }
  HilTextId c = ScCopy(t);
  uint32_t n = hilTxNumOpnds(c);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(c, (int32_t)i) == DATA_TYPE_TX_INDEX && ScO(c)[i])
      ScO(c)[i] = subst_var(HilTextId(ScO(c)[i]), var, with).raw();
  return c;
}

// The implied DOs (variable and start) open around the value being sized.
struct OpenDo {
  uint32_t var;
  HilTextId start;
};

HilTextId runtime_length(HilTextId v, std::vector<OpenDo>& dos) {
  uint32_t op = ScOp(v);
  if (op == OP_CONSTRUCTOR) {
    for (uint32_t i = 0; i < value_count(v); ++i)
      if (HilTextId l = runtime_length(value_of(v, i), dos)) return l;
    return HilTextId();
  }
  if (op == OP_IMPLIED_DO) {
    dos.push_back({ScO(v)[0], HilTextId(ScO(v)[1])});
    HilTextId l = runtime_length(HilTextId(ScO(v)[4]), dos);
    dos.pop_back();
    return l;
  }
  HilTextId len{};
  if (op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(v))
    ScGetDictDataSize(HilDictId(ScO(v)[0]), &len);
  else if (ScRank(v) == 0)
    len = ScCharLength(v);  // a function result: the length its interface declares
  else
    ScGetExprDataSize(v, DT_FORTRAN_CHARACTER, &len);
  if (!len) return HilTextId();
  // Every value of a constructor has one length: a length that depends
  // on implied-DO variables is taken at their first values, innermost
  // first (an inner start may name an outer variable).
  for (size_t i = dos.size(); i-- > 0;)
    if (mentions_var(len, dos[i].var)) len = subst_var(len, dos[i].var, dos[i].start);
  for (const OpenDo& d : dos)
    if (mentions_var(len, d.var)) return HilTextId();
  return len;
}

// A constant element length that some value gives (0 when none does).
int32_t constant_length(HilTextId v) {
  uint32_t op = ScOp(v);
  if (op == OP_CONSTRUCTOR) {
    for (uint32_t i = 0; i < value_count(v); ++i)
      if (int32_t n = constant_length(value_of(v, i))) return n;
    return 0;
  }
  if (op == OP_IMPLIED_DO) return constant_length(HilTextId(ScO(v)[4]));
  HilTextId unused{};
  int32_t n = 0;
  if (op == OP_L_VAL || op == OP_R_VAL || ScIsSubscript(v))
    n = ScGetDictDataSize(HilDictId(ScO(v)[0]), &unused);
  else
    n = ScGetExprDataSize(v, DT_FORTRAN_CHARACTER, &unused);
  return n > 0 ? n : 0;
}

// The pointers of the heap temporaries of the current statement.
std::vector<uint32_t> dealloc_list;

// The list set aside while a value's own work is lowered, and put back
// with the value's own releases placed at the end of its loop.
std::vector<uint32_t> dealloc_list_swap() {
  std::vector<uint32_t> saved;
  saved.swap(dealloc_list);
  return saved;
}

void restore_dealloc_list(std::vector<uint32_t>& saved, HilStmtId loop) {
  for (uint32_t p : dealloc_list) {
    if (!loop) {
      saved.push_back(p);
      continue;
    }
    HilTextId d = hilCreateText(0, OP_DEALLOCATE);
    ScO(d)[0] = ScRef(OP_R_VAL, HilDictId(p), DT_POINTER).raw();
    ScAddToBody(loop, hilCreateEvalStmt(SRC_KIND_F_CALL, d));
  }
  dealloc_list.swap(saved);
}

// A heap temporary of sz elements: a deferred-shape array reached through
// a pointer that may be reallocated.  Returns its element reference
// (subscript 1, rank 0); sets the stream's size variable and pointer.
HilTextId growth_temp(Stream& st, HilTextId size) {
  HilDictId owner = sc.CurProc ? sc.CurProc : HilDictId(hilComP->OutermostProc);
  st.sz = ScNewScalarTemp(DT_LONG_INTEGER);
  ScPlaceStmt(int_assign(st.sz, size));
  // An estimate of 0 could never double, one that overflowed never fit.
  HilTextId low = hilCreateBinary(OP_LT, DT_LONG_LOGICAL, rform(st.sz), hilCreateIntImm(1));
  ScPlaceStmt(ScMakeIf(low, int_assign(st.sz, hilCreateIntImm(1))));
  HilDictId a = ScNewTempVar(st.type, 1, 0, CLASS_SHADOW, owner);
  HilDescId ad = hilCreateArrayDesc(0, 1);
  HilTextId mult = st.len ? ScCopy(st.len) : ScNewImmediate(st.esize, DT_LONG_INTEGER);
  auto* d = reinterpret_cast<HilArrayDesc*>(hilDesc(ad.raw()));
  d->Flags |= HD_IS_DEFERRED_SHAPE;
  hilBoundItems(d)[0].Multiplier = mult.raw();
  if (st.type == DT_DERIVED_TYPE) d->Typedef = sc.DerivedInfo;
  hilVar(a.raw())->Descriptor = ad.raw();
  hilVar(a.raw())->Flags |= HV_IsAllocatable;
  if (st.type == DT_FORTRAN_CHARACTER)
    hilVar(a.raw())->CharLength = (st.len ? ScCopy(st.len) : ScNewImmediate(st.esize, DT_LONG_INTEGER)).raw();
  HilDictId p = ScNewTempVar(DT_POINTER, 0, 4, CLASS_AUTO, owner);
  HilDescId pd = hilCreatePointerDesc();
  hilDesc(pd.raw())->DescSize = 4;
  reinterpret_cast<HilPointerDesc*>(hilDesc(pd.raw()))->Flags |= 0x0800;
  HilVariable* pv = hilVar(p.raw());
  pv->Descriptor = pd.raw();
  pv->Flags |= HV_IsAllocatable;
  pv->ShadowVar = a.raw();
  hilVar(a.raw())->ShadowVar = p.raw();
  st.ptr = ScRef(OP_L_VAL, p, DT_POINTER);
  // ALLOCATE(t(1:sz)), the storage taken straight from the run time.
  HilTextId obj = hilCreateText(1, OP_R_SUBSCRIPT);
  ScO(obj)[0] = a.raw();
  ScO(obj)[1] = rform(st.ptr).raw();
  ScT(HilTextId(ScO(obj)[1]))->TxResultRank = 1;
  ScO(obj)[3] = 1;
  HilTextId s = hilCreateText(0, OP_SECTION);
  ScO(s)[0] = rform(st.sz).raw();
  ScO(s)[1] = ScCopy(sc.ImmOneInt).raw();
  ScO(s)[2] = rform(st.sz).raw();
  ScO(s)[3] = ScCopy(sc.ImmOneInt).raw();
  ScO(obj)[4] = s.raw();
  ScT(obj)->TxResultType = (uint8_t)st.type;
  ScT(obj)->TxResultRank = 1;
  HilTextId alloc = hilCreateText(0, OP_ALLOCATE);
  ScO(alloc)[0] = obj.raw();
  ScRefreshLinks(alloc);
  ScMarkTempAllocation(alloc);
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, alloc));
  dealloc_list.push_back(p.raw());
  HilTextId elem = ScCopy(obj);
  ScT(elem)->OpCode = OP_L_SUBSCRIPT;
  ScT(elem)->TxResultRank = 0;
  ScO(elem)[4] = ScCopy(sc.ImmOneInt).raw();
  return elem;
}

bool not_recursive(HilDictId proc) {
  HilVariable* v = hilVar(proc.raw());
  HilDesc* d = v ? hilDesc(v->Descriptor) : nullptr;
  return d && d->DESC_KIND == DESC_KIND_PROCEDURE && (reinterpret_cast<HilProcDesc*>(d)->Flags & HP_IS_NOT_RECURSIVE);
}

}  // namespace

int32_t scopt_impconsize() {
  int32_t v = OptionInt(OPTKW_assume_impconsize, sc.CurStmt);
  return v > 0 ? v : 4096;
}

void ScFlushDeallocations() {
  for (uint32_t p : dealloc_list) {
    HilTextId d = hilCreateText(0, OP_DEALLOCATE);
    ScO(d)[0] = ScRef(OP_R_VAL, HilDictId(p), DT_POINTER).raw();
    HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_CALL, d);
    if (!sc.GenTail && sc.ConsumedStmt != sc.CurStmt && hilStmt(sc.CurStmt.raw()) && GetCurrStmt() == sc.CurStmt)
      InsertAfterCurrStmt(s);
    else
      ScPlaceStmt(s);
  }
  dealloc_list.clear();
}

// Lowers the constructor `con` whose parent is P; returns 1 when the
// statement was consumed.
int ScArrayConstructor(HilTextId con, HilTextId P) {
  uint32_t type = ScT(con)->TxResultType;
  if (type == DT_FORTRAN_BYTE) {
    ScNotHandled("an array constructor of BYTE values");
    return 1;
  }
  int32_t esize = type < DT_LAST ? (int32_t)hilTypeSize[type] : 0;
  uint32_t saved_derived = sc.DerivedInfo;
  HilTextId run_len{};
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) {
    esize = elem_size(con, type);
    if (esize <= 0 && type == DT_FORTRAN_CHARACTER) {
      // A value of run-time length (a substring, an assumed-length
      // dummy): a constant length another value gives, else that
      // value's length computed before the statement.
      esize = constant_length(con);
      if (esize <= 0) {
        std::vector<OpenDo> dos;
        HilTextId l = runtime_length(con, dos);
        if (l) {
          run_len = ScNewScalarTemp(DT_LONG_INTEGER);
          HilTextId lv = ScCopy(l);
          to_rhs(lv);
          if (ScT(lv)->TxResultType != DT_LONG_INTEGER) lv = hilConvertTo(lv, DT_LONG_INTEGER);
          ScPlaceStmt(int_assign(run_len, lv));
          ScPlaceStmt(ScMakeIf(hilCreateBinary(OP_LT, DT_LONG_LOGICAL, rform(run_len), hilCreateIntImm(0)),
                               int_assign(run_len, hilCreateIntImm(0))));
          run_len = rform(run_len);
          esize = 0;
        }
      }
    }
    if (esize <= 0 && !run_len) {
      ScNotHandled("an array constructor whose elements' length is known only at run time");
      return 1;
    }
    if (type == DT_DERIVED_TYPE) sc.DerivedInfo = ScTypedefOf(elem_var(con));
  } else if (direct_stores(con, P)) {
    return 1;
  }
  bool estimate = false;
  int32_t csize = 0;
  HilTextId size = con_size(con, &csize, &estimate);
  if (estimate) {
    std::vector<Binding> env;
    int64_t budget = 100000;
    int64_t exact = exact_count(con, env, &budget);
    if (exact >= 0) {
      estimate = false;
      size = HilTextId();
      csize = (int32_t)exact;
    }
  }
  Stream st{HilTextId(), HilTextId(), type, 0, true, false, esize, HilTextId(), HilTextId(), run_len};
  HilDictId tv;
  HilTextId base{};
  if (estimate) {
    st.target = growth_temp(st, size ? size : hilCreateIntImm(csize));
    tv = HilDictId(ScO(st.target)[0]);
    base = HilTextId(ScO(st.target)[1]);
  } else {
    HilTextId ext[1] = {size ? size : hilCreateIntImm(csize)};
    uint32_t one[1] = {ScCopy(sc.ImmOneInt).raw()};
    st.target = ScNewArrayTemp(ext, one, type, esize, run_len, 1, 1);
    tv = HilDictId(ScO(st.target)[0]);
    if (hilVar(tv.raw())->CLASS == CLASS_STACKED) {
      if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
      ScInsertGetStorage(tv);
    } else if (!size && not_recursive(sc.CurProc) && !lowering_in_loop) {
      hilVar(tv.raw())->CLASS = CLASS_STATIC;
      st.is_static = true;
    }
  }
  st.k = ScNewScalarTemp(DT_LONG_INTEGER);
  // Under growth every store goes through the counter and its check.
  if (estimate) leave_constant(st, HilStmtId());
  emit_con(st, con, HilStmtId());
  sc.DerivedInfo = saved_derived;
  // The constructor becomes the whole temporary: its extent the count
  // of the values, which the counter holds when the size was estimated.
  HilTextId extent = estimate ? rform(st.k) : size ? size : hilCreateIntImm(csize);
  HilTextId ref = hilCreateText(1, ScPassesByReference(P) ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT);
  ScO(ref)[0] = tv.raw();
  if (base) ScO(ref)[1] = ScCopy(base).raw();
  ScT(ref)->TxResultType = (uint8_t)type;
  ScT(ref)->TxResultRank = 1;
  HilTextId s = hilCreateText(0, OP_SECTION);
  ScO(s)[0] = ScCopy(extent).raw();
  ScO(s)[1] = ScCopy(sc.ImmOneInt).raw();
  ScO(s)[2] = ScCopy(extent).raw();
  ScO(s)[3] = ScCopy(sc.ImmOneInt).raw();
  ScO(ref)[4] = s.raw();
  ScRefreshLinks(ref);
  if (!ScReplaceInParent(con, ref)) sc_root_repl = ref;
  sc.Changed = 1;
  return 0;
}
