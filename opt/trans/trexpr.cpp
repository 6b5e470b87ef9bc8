// Elements and HIL integer arithmetic of the loop transformations.
#include "opt/trans/trexpr.h"

#include <cstdio>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/trans/trlst.h"
#include "support/qrlstor.h"

namespace {

elem_Type* new_elem() {
  auto* e = static_cast<elem_Type*>(QRL_CALLOC(sizeof(elem_Type), LT_ASTI_T, "elem_Type"));
  e->divisor = 1;
  return e;
}

// The node is fetched by its id after creation, and its type and rank are set here, so each
// arithmetic node made through this helper is a scalar DT_LONG_INTEGER whatever the types of its
// operands.
uint32_t bin(uint32_t op, uint32_t a, uint32_t b) {
  HilTextId t = hilCreateTextV(op, DT_LONG_INTEGER, a, b);
  hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}

}  // namespace

uint32_t ImmExpr(int32_t v) {
  HilTextId t = hilCreateIntImm(v);
  hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}

// Kind 0 means that value is the number itself; the other kind made here, 1, means that value
// holds a text id. Code must test kind before it reads value.
elem_Type* NewConstElem(int32_t v) {
  elem_Type* e = new_elem();
  e->kind = 0;
  e->value = v;
  return e;
}

// The text id is stored through a cast to int32_t and cast back to uint32_t wherever it is used,
// so it must not be read as a signed number.
elem_Type* NewExprElem(uint32_t text) {
  elem_Type* e = new_elem();
  e->kind = 1;
  e->value = (int32_t)text;
  return e;
}

// The struct assignment also copies next, so a single copy still points into the source's list. An
// expression gets its own text tree, which lets one element's text be changed without altering the
// other's.
elem_Type* CopyElem(const elem_Type* e) {
  if (!e) return nullptr;
  elem_Type* c = new_elem();
  *c = *e;
  if (e->kind == 1) c->value = (int32_t)hilCopyTextTree(HilTextId((uint32_t)e->value)).raw();
  return c;
}

elem_Type* CopyElemList(const elem_Type* e) {
  elem_Type* head = nullptr;
  // tail is the address where the next copy must be linked: first head, later the next field of
  // the last copy. An empty source list thus returns null with no special case.
  elem_Type** tail = &head;
  for (; e; e = e->next) {
    elem_Type* c = CopyElem(e);
    // Without this the last link copied by CopyElem would lead from the new list back into the old
    // one.
    c->next = nullptr;
    *tail = c;
    tail = &c->next;
  }
  return head;
}

// Looks at kind 0 only: an element of kind 1 whose text happens to be the constant v does not
// match, and neither does null.
bool ElemIsConst(const elem_Type* e, int32_t v) { return e && e->kind == 0 && e->value == v; }

// A constant yields a fresh immediate node on each call, but an expression yields its own text id,
// not a copy. A caller that places the text in two trees has to copy it first. Null gives 0, the
// id for no text.
uint32_t ElemText(const elem_Type* e) {
  if (!e) return 0;
  if (e->kind == 0) return ImmExpr(e->value);
  return (uint32_t)e->value;
}

// Two constants are folded, then the neutral and zero operands are dropped, and only what remains
// becomes a new node. The result can be one of the arguments itself when the other is null, and it
// can share text with an argument, as no tree is copied here.
elem_Type* CombineTwoExpr(elem_Type* e1, elem_Type* e2, uint32_t op) {
  if (!e1 && !e2) {
    fprintf(stderr, "CombineTwoExpr:Warning: exprs are NULL\n");
    return nullptr;
  }
  if (!e1) {
    fprintf(stderr, "CombineTwoExpr:Warning: expr e1 is NULL\n");
    return e2;
  }
  if (!e2) {
    fprintf(stderr, "CombineTwoExpr:Warning: expr e2 is NULL\n");
    return e1;
  }
  if (e1->kind == 0 && e2->kind == 0) {
    // Widened to 64 bits, where no sum, difference or product of two int32_t values can overflow;
    // the casts then keep the low 32 bits. 2147483647 + 1 folds to -2147483648.
    int64_t a = e1->value, b = e2->value;
    switch (op) {
      case OP_ADD: return NewConstElem((int32_t)(uint32_t)(a + b));
      case OP_SUB: return NewConstElem((int32_t)(uint32_t)(a - b));
      case OP_MUL: return NewConstElem((int32_t)(uint32_t)(a * b));
      case OP_DIV:
        // A constant quotient by zero is not folded: the division stays in
        // the code, where it happens only if the program reaches it.
        if (b == 0) {
          TR_INTERNAL("CombineTwoExpr: constant division by zero");
          return NewExprElem(bin(OP_DIV, ImmExpr((int32_t)a), ImmExpr(0)));
        }
        // The quotient would be 2147483648, one more than int32_t holds, so the wrapped value is
        // returned, in line with the other folds.
        if (a == INT32_MIN && b == -1) return NewConstElem(INT32_MIN);
        return NewConstElem((int32_t)(a / b));
      case OP_ASSIGN: {
        fprintf(stderr, "CombineTwoExpr:Warning assignment to a literal\n");
        return NewExprElem(bin(OP_ASSIGN, ImmExpr((int32_t)a), ImmExpr((int32_t)b)));
      }
      default: TR_INTERNAL("CombineTwoExpr:OP 0x%x not supported\n", op); return nullptr;
    }
  }
  // At least one operand is an expression from here on. If one is found to be a constant, the
  // other must be kind 1, which is why its value can be passed to NewExprElem as a text id without
  // a test.
  switch (op) {
    case OP_ADD:
      if (ElemIsConst(e1, 0)) return NewExprElem((uint32_t)e2->value);
      if (ElemIsConst(e2, 0)) return NewExprElem((uint32_t)e1->value);
      break;
    case OP_SUB:
      if (ElemIsConst(e2, 0)) return NewExprElem((uint32_t)e1->value);
      break;
    case OP_DIV:
      if (ElemIsConst(e2, 1)) return NewExprElem((uint32_t)e1->value);
      break;
    case OP_MUL:
      if (ElemIsConst(e1, 0) || ElemIsConst(e2, 0)) return NewConstElem(0);
      if (ElemIsConst(e1, 1)) return NewExprElem((uint32_t)e2->value);
      if (ElemIsConst(e2, 1)) return NewExprElem((uint32_t)e1->value);
      break;
    case OP_ASSIGN:
      if (e1->kind == 0) fprintf(stderr, "CombineTwoExpr:Warning assignment to a literal\n");
      break;
    default: TR_INTERNAL("CombineTwoExpr:OP 0x%x not supported\n", op); return nullptr;
  }
  uint32_t a = ElemText(e1), b = ElemText(e2);
  if (op == OP_ASSIGN) a = hilChangeTxSide(HilTextId(a), 1).raw();
  return NewExprElem(bin(op, a, b));
}

// Works in place: e itself is changed and returned, and its next link stays, so an element can be
// negated while it is in a list. The unsigned subtraction makes -2147483648 map to itself instead
// of overflowing.
elem_Type* NegateElem(elem_Type* e) {
  if (!e) return nullptr;
  if (e->kind == 0) {
    e->value = (int32_t)(0u - (uint32_t)e->value);
    return e;
  }
  // An expression x becomes the text 0 - x. Only value and kind are taken from the result, which
  // leaves the other fields of e as they were.
  elem_Type zero{0, 0, 0, 1, nullptr};
  elem_Type self = *e;
  elem_Type* r = CombineTwoExpr(&zero, &self, OP_SUB);
  e->value = r->value;
  e->kind = r->kind;
  return e;
}

// False covers zero, negative, null and unknown sign alike, so a false result does not prove that
// the value is negative or zero.
bool IsPositiveExpr(const elem_Type* e) {
  if (!e) return false;
  if (e->kind == 0) return e->value > 0;
  int known = 0;
  int32_t v = GetIntVal(HilTextId((uint32_t)e->value), &known);
  if (known) return v > 0;
  TR_INTERNAL("IsPositiveExpr called for expression with unknown sign???");
  return false;
}

// Accepts a constant in two forms, an immediate node or a read of a literal symbol. On false
// *value is left untouched, so callers preset it.
bool GetConstValue(uint32_t text, int32_t* value) {
  HilText* t = hilText(text);
  if (!t) return false;
  if (t->OpCode == OP_IMMEDIATE) {
    *value = (int32_t)hilTxOpnds(t)[0];
    return true;
  }
  if (t->OpCode == OP_R_VAL) {
    HilDict* d = hilDict(hilTxOpnds(t)[0]);
    // Only an integer literal of at most 4 bytes is a constant here.
    if (d && d->DictKind == DICT_KIND_LITERAL && d->DictSize >= 1 && d->DictSize <= 4 &&
        (d->DictType == DT_LONG_INTEGER || d->DictType == DT_SHORT_INTEGER || d->DictType == DT_BYTE_INTEGER)) {
      uint8_t* b = hilLitValue(reinterpret_cast<HilLiteral*>(d));
      int32_t v = 0;
      memcpy(&v, b, d->DictSize);
      // The copy filled only the low bytes of a zeroed int on a little-endian machine, so short
      // values need their sign extended: bytes of 0xFFFE read as 65534 before the cast and -2
      // after it.
      if (d->DictSize == 2) v = (int16_t)v;
      if (d->DictSize == 1) v = (int8_t)v;
      *value = v;
      return true;
    }
  }
  return false;
}

// Tries the cheap constant test first and GetIntVal second, so that any value known now becomes
// kind 0 and can be folded by CombineTwoExpr. Otherwise the element holds the simplified text, not
// the one passed in. No text counts as 0.
elem_Type* MakeElem(uint32_t text) {
  if (!text) return NewConstElem(0);
  uint32_t s = SimplifyExpr(HilTextId(text)).raw();
  int32_t v = 0;
  if (GetConstValue(s, &v)) return NewConstElem(v);
  int known = 0;
  v = GetIntVal(HilTextId(s), &known);
  if (known) return NewConstElem(v);
  return NewExprElem(s);
}

// Id 0 stands for a missing term and acts as zero. When one side adds nothing the other is
// returned as it is, so the result may be the caller's own tree.
uint32_t AddExprs(uint32_t a, uint32_t b) {
  if (!a) return b;
  if (!b) return a;
  int32_t x = 0, y = 0;
  bool ka = GetConstValue(a, &x), kb = GetConstValue(b, &y);
  if (ka && kb) return ImmExpr((int32_t)((uint32_t)x + (uint32_t)y));
  if (ka && x == 0) return b;
  if (kb && y == 0) return a;
  return bin(OP_ADD, a, b);
}

uint32_t SubExprs(uint32_t a, uint32_t b) {
  if (!b) return a;
  int32_t x = 0, y = 0;
  bool ka = a && GetConstValue(a, &x), kb = GetConstValue(b, &y);
  if (ka && kb) return ImmExpr((int32_t)((uint32_t)x - (uint32_t)y));
  if (kb && y == 0) return a;
  // With no left side the result is -b: a constant 5 is folded to -5 by MulExprs, and any other b
  // becomes a negation node.
  if (!a) return MulExprs(ImmExpr(-1), b);
  return bin(OP_SUB, a, b);
}

// A missing factor gives id 0, no text, whereas a constant zero factor gives a real immediate 0.
// Constants are multiplied unsigned, so the product wraps.
uint32_t MulExprs(uint32_t a, uint32_t b) {
  if (!a || !b) return 0;
  int32_t x = 0, y = 0;
  bool ka = GetConstValue(a, &x), kb = GetConstValue(b, &y);
  if (ka && kb) return ImmExpr((int32_t)((uint32_t)x * (uint32_t)y));
  if ((ka && x == 0) || (kb && y == 0)) return ImmExpr(0);
  if (ka && x == 1) return b;
  if (kb && y == 1) return a;
  if (ka && x == -1) return hilCreateUnary(OP_NEG, DT_LONG_INTEGER, HilTextId(b)).raw();
  if (kb && y == -1) return hilCreateUnary(OP_NEG, DT_LONG_INTEGER, HilTextId(a)).raw();
  return bin(OP_MUL, a, b);
}

// C++ division truncates toward zero, so an inexact quotient with operands of different sign is
// one too high: -7 / 2 gives -3 and is lowered to -4. d must not be zero.
int64_t FloorDiv(int64_t a, int64_t d) {
  int64_t q = a / d;
  if ((a % d != 0) && ((a < 0) != (d < 0))) --q;
  return q;
}
// Rounds up by flooring the negated dividend: for 7 and 2, FloorDiv(-7, 2) is -4, giving 4.
int64_t CeilDiv(int64_t a, int64_t d) { return -FloorDiv(-a, d); }

namespace {

// MOD(MOD(x, d) + d, d): the remainder of floor division, 0..d-1.
uint32_t modulo(uint32_t x, int32_t d) {
  // The first MOD takes the sign of x, so adding d and reducing again is needed. For x = -7 and d
  // = 2 the steps give -1, 1 and 1. d must be positive.
  uint32_t m1 = bin(OP_MOD, x, ImmExpr(d));
  uint32_t m2 = bin(OP_ADD, m1, ImmExpr(d));
  return bin(OP_MOD, m2, ImmExpr(d));
}

}  // namespace

uint32_t FloorDivExpr(uint32_t num, int32_t d) {
  int32_t v = 0;
  if (d == 1) return num;
  if (GetConstValue(num, &v)) return ImmExpr((int32_t)FloorDiv(v, d));
  // (num - MODULO(num, d)) / d: the truncating division of an exact
  // multiple of d.
  return bin(OP_DIV, bin(OP_SUB, num, modulo(hilCopyTextTree(HilTextId(num)).raw(), d)), ImmExpr(d));
}

// For num = 7 and d = 2 at run time, MODULO(-7, 2) is 1 and (7 + 1) / 2 is 4; for -7 it is (-7 +
// 1) / 2 = -3. num is used twice, so the negated use gets its own copy of the tree.
uint32_t CeilDivExpr(uint32_t num, int32_t d) {
  int32_t v = 0;
  if (d == 1) return num;
  if (GetConstValue(num, &v)) return ImmExpr((int32_t)CeilDiv(v, d));
  // (num + MODULO(-num, d)) / d.
  uint32_t neg = hilCreateUnary(OP_NEG, DT_LONG_INTEGER, hilCopyTextTree(HilTextId(num))).raw();
  return bin(OP_DIV, bin(OP_ADD, num, modulo(neg, d)), ImmExpr(d));
}

uint32_t GenIntrinsicCall(const char* name, int32_t n, const uint32_t* args) {
  uint32_t code = 0;
  if (!strcmp(name, "MAX")) code = IF_F_MAX0;
  else if (!strcmp(name, "MIN")) code = IF_F_MIN0;
  else if (!strcmp(name, "ISDIVC") || !strcmp(name, "ISDIVF")) {
    // An integer quotient rounded down or up: built from integer
    // operations, exact for every sign (the second argument is the
    // positive constant divisor).
    int32_t d = 1;
    if (n != 2 || !GetConstValue(args[1], &d) || d <= 0) {
      TR_INTERNAL("%s is not a valid intrinsic name", name);
      return n > 0 ? args[0] : ImmExpr(0);
    }
    // Both accepted names share the five letters ISDIV, so the sixth alone selects the rounding.
    // No intrinsic node is made for them.
    return name[5] == 'F' ? FloorDivExpr(args[0], d) : CeilDivExpr(args[0], d);
  } else {
    TR_INTERNAL("%s is not a valid intrinsic name", name);
  }
  HilTextId t = hilCreateText((uint32_t)n, OP_INTRINSIC);
  uint32_t* o = hilTxOpnds(hilText(t.raw()));
  o[0] = FindIntrinsicFunctions(code).raw();
  o[3] = (uint32_t)n;
  for (int32_t i = 0; i < n; ++i) o[4 + i] = hilChangeTxSide(HilTextId(args[i]), 2).raw();
  hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}

// Returns a text that reads the new variable, not the variable's id; the id is operand 0 of that
// text.
uint32_t NewIndexTemp(const char* base) {
  HilDictId v = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, base);
  hilVar(v.raw())->Flags = 0x30000000u;
  uint32_t r = hilCreateUnary(OP_R_VAL, DT_LONG_INTEGER, HilTextId(v.raw())).raw();
  hilText(r)->TxResultType = DT_LONG_INTEGER;
  hilText(r)->TxResultRank = 0;
  return r;
}

void NewIndexTemps(int32_t n, uint32_t* refs, const char* base) {
  for (int32_t i = 0; i < n; ++i) refs[i] = NewIndexTemp(base);
}

namespace {

bool is_int(uint32_t type) { return type == DT_LONG_INTEGER || type == DT_SHORT_INTEGER || type == DT_BYTE_INTEGER; }

// Walks down the tree with the factor that applies to the current subtree. With i as the only
// index, 3 * (i - 2) + j adds 3 to Coef[0], -6 to Const and the pair (1, j) to Sym. A false return
// can leave out partly filled.
bool linear(uint32_t t, int64_t scale, int32_t n, const uint32_t* idx, TrLinear* out, int depth) {
  HilText* x = hilText(t);
  if (!x || depth > 64) return false;
  int32_t v = 0;
  // Tested before the switch because a literal symbol is also an OP_R_VAL, and that case accepts
  // variables only.
  if (GetConstValue(t, &v)) {
    out->Const += scale * v;
    return true;
  }
  switch (x->OpCode) {
    case OP_R_VAL: {
      uint32_t d = hilTxOpnds(x)[0];
      HilDict* e = hilDict(d);
      if (!e || e->DictKind != DICT_KIND_VARIABLE || !is_int(e->DictType) || e->DictRank != 0) return false;
      for (int32_t k = 0; k < n; ++k)
        if (idx[k] == d) {
          out->Coef[k] += scale;
          return true;
        }
      // A volatile variable may differ at each read, so it cannot stand as one fixed symbolic
      // term.
      if (reinterpret_cast<HilVariable*>(e)->Flags & HV_IsVolatile) return false;
      // Repeated reads of one variable are appended as separate terms; TrSameSymbolic adds them
      // up.
      out->Sym.emplace_back(scale, t);
      return true;
    }
    case OP_ADD:
      return linear(hilTxOpnds(x)[0], scale, n, idx, out, depth + 1) &&
             linear(hilTxOpnds(x)[1], scale, n, idx, out, depth + 1);
    case OP_SUB:
      return linear(hilTxOpnds(x)[0], scale, n, idx, out, depth + 1) &&
             linear(hilTxOpnds(x)[1], -scale, n, idx, out, depth + 1);
    case OP_NEG: return linear(hilTxOpnds(x)[0], -scale, n, idx, out, depth + 1);
    case OP_CONV: {
      HilText* y = hilText(hilTxOpnds(x)[0]);
      if (!y || !is_int(x->TxResultType) || !is_int(y->TxResultType)) return false;
      // Conversion to a narrower integer can change the value, which would break the linear form.
      if (x->TxResultType != DT_LONG_INTEGER) return false;
      return linear(hilTxOpnds(x)[0], scale, n, idx, out, depth + 1);
    }
    // One factor must be constant; a product of two variables, such as i * j, is not linear.
    case OP_MUL: {
      int32_t c = 0;
      if (GetConstValue(hilTxOpnds(x)[0], &c)) return linear(hilTxOpnds(x)[1], scale * c, n, idx, out, depth + 1);
      if (GetConstValue(hilTxOpnds(x)[1], &c)) return linear(hilTxOpnds(x)[0], scale * c, n, idx, out, depth + 1);
      return false;
    }
    default: return false;
  }
}

}  // namespace

// Resets out first, so its contents mean something only after a true return. index_vars holds
// variable ids, not texts.
bool TrLinearForm(uint32_t text, int32_t n, const uint32_t* index_vars, TrLinear* out) {
  *out = TrLinear{};
  if (!linear(text, 1, n, index_vars, out, 0)) return false;
  // Values far from 32 bits are not trusted.
  constexpr int64_t lim = int64_t(1) << 30;
  if (out->Const > lim || out->Const < -lim) return false;
  for (int32_t k = 0; k < n; ++k)
    if (out->Coef[k] > lim || out->Coef[k] < -lim) return false;
  for (auto& s : out->Sym)
    if (s.first > lim || s.first < -lim) return false;
  return true;
}

// Compares only the symbolic parts; Const and Coef are ignored. 2*n + m matches n + m + n, since
// each variable's coefficients sum to zero after b is subtracted.
bool TrSameSymbolic(const TrLinear& a, const TrLinear& b) {
  // Sum the coefficients of each variable in both forms.
  std::vector<std::pair<uint32_t, int64_t>> acc;
  auto add = [&](const TrLinear& f, int64_t sign) {
    for (auto& s : f.Sym) {
      // Keyed by the variable, because two reads of it are usually different text nodes.
      uint32_t var = hilTxOpnds(hilText(s.second))[0];
      bool found = false;
      for (auto& e : acc)
        if (e.first == var) {
          e.second += sign * s.first;
          found = true;
        }
      if (!found) acc.emplace_back(var, sign * s.first);
    }
  };
  add(a, 1);
  add(b, -1);
  for (auto& e : acc)
    if (e.second != 0) return false;
  return true;
}
