// Folding of one operator over known constants: 32-bit integer arithmetic
// put back into the canonical form of narrower types, double arithmetic
// for the real types with single rounding for REAL(4), and the few
// intrinsics that constant propagation folds.
#include <cmath>
#include <cstring>

#include "hil/hilenums.h"
#include "opt/analyze/anconst.h"

namespace {

// The class of each DT_ type; types not listed are never constant.
struct ClassRow {
  uint32_t dt;
  ConstClass cls;
};
constexpr ClassRow kClasses[] = {
    {DT_BYTE_INTEGER, CC_SIGNED},          {DT_SHORT_INTEGER, CC_SIGNED},
    {DT_LONG_INTEGER, CC_SIGNED},          {DT_UNSIGNED_BYTE_INTEGER, CC_UNSIGNED},
    {DT_UNSIGNED_SHORT_INTEGER, CC_UNSIGNED}, {DT_UNSIGNED_LONG_INTEGER, CC_UNSIGNED},
    {DT_SHORT_FLOAT, CC_REAL},             {DT_LONG_FLOAT, CC_REAL},
    {DT_BYTE_LOGICAL, CC_LOGICAL},         {DT_SHORT_LOGICAL, CC_LOGICAL},
    {DT_LONG_LOGICAL, CC_LOGICAL},
};

// Relies on the defaults of LATTICE_CELL for the level and the zero payload. The type is still
// filled in, so ConstFoldMul can take this cell and overwrite only its level.
LATTICE_CELL bottom(uint32_t t) {
  LATTICE_CELL c;
  c.type = (uint8_t)t;
  return c;
}

bool is_int(ConstClass c) { return c == CC_SIGNED || c == CC_UNSIGNED; }

// The 32-bit pattern read as unsigned: a stored i of -1 reads as 4294967295. Unsigned values have
// to go through this before they are compared, divided or widened.
uint32_t u(const LATTICE_CELL& a) { return (uint32_t)a.i; }

// Real view of an operand of any foldable class.
double as_real(const LATTICE_CELL& a) {
  switch (ConstClassOf(a.type)) {
    case CC_REAL: return a.d;
    case CC_SIGNED: return (double)a.i;
    default: return (double)u(a);
  }
}

LATTICE_CELL conv(uint32_t t, const LATTICE_CELL& a) {
  ConstClass tc = ConstClassOf(t), sc = ConstClassOf(a.type);
  if (tc == CC_NONE || sc == CC_NONE) return bottom(t);
  if (tc != CC_REAL) {
    // Only the bit pattern matters here, since ConstNarrow cuts it to the target's width: 300
    // converted to DT_BYTE_INTEGER gives 44.
    if (sc != CC_REAL) return ConstMakeInt(t, a.i);
    // Dropping the fraction comes before the range test, so 127.9 still fits DT_BYTE_INTEGER as
    // 127, and -0.5 passes a lower bound of 0.
    double x = std::trunc(a.d);
    // A value outside the target's range converts at run time to what the
    // machine gives (not its low bits): leave that conversion to the
    // program.
    double lo, hi;
    switch (t) {
      case DT_BYTE_INTEGER: lo = -128, hi = 127; break;
      case DT_SHORT_INTEGER: lo = -32768, hi = 32767; break;
      case DT_UNSIGNED_BYTE_INTEGER: case DT_BYTE_LOGICAL: lo = 0, hi = 255; break;
      case DT_UNSIGNED_SHORT_INTEGER: case DT_SHORT_LOGICAL: lo = 0, hi = 65535; break;
      case DT_UNSIGNED_LONG_INTEGER: lo = 0, hi = 4294967295.0; break;
      default: lo = -2147483648.0, hi = 2147483647.0; break;
    }
    // Written as a negated test so that a NaN, for which both comparisons are false, also ends as
    // BOTTOM. It also keeps the cast below defined, as x is known to fit.
    if (!(x >= lo && x <= hi)) return bottom(t);
    return ConstMakeInt(t, (int64_t)x);
  }
  if (sc == CC_REAL) return ConstMakeReal(t, a.d);
  // Integer to real converts as the program does at run time: to the
  // nearest value of the target type, ties to even.
  double v = sc == CC_SIGNED ? (double)a.i : (double)u(a);
  // A double holds each 32-bit integer exactly, so the only rounding is the one for REAL(4) in
  // ConstMakeReal: 16777217 becomes 16777216.
  return ConstMakeReal(t, v);
}

}  // namespace

ConstClass ConstClassOf(uint32_t dt) {
  for (const ClassRow& r : kClasses)
    if (r.dt == dt) return r.cls;
  return CC_NONE;
}

// Signed narrow types are sign-extended and unsigned and logical ones zero-extended: 200 becomes
// -56 as DT_BYTE_INTEGER but stays 200 as DT_UNSIGNED_BYTE_INTEGER. The 32-bit types keep their
// bits, so a large unsigned value is held as a negative i.
int32_t ConstNarrow(int64_t v, uint32_t dt) {
  uint32_t w = (uint32_t)(uint64_t)v;
  switch (dt) {
    case DT_BYTE_INTEGER: return (int32_t)(int8_t)(uint8_t)w;
    case DT_SHORT_INTEGER: return (int32_t)(int16_t)(uint16_t)w;
    case DT_UNSIGNED_BYTE_INTEGER:
    case DT_BYTE_LOGICAL: return (int32_t)(w & 0xFFu);
    case DT_UNSIGNED_SHORT_INTEGER:
    case DT_SHORT_LOGICAL: return (int32_t)(w & 0xFFFFu);
    default: return (int32_t)w;
  }
}

double ConstRoundReal(double v, uint32_t dt) { return dt == DT_SHORT_FLOAT ? (double)(float)v : v; }

LATTICE_CELL ConstMakeInt(uint32_t dt, int64_t v) {
  LATTICE_CELL c;
  c.lcVal = lcCONST;
  c.type = (uint8_t)dt;
  c.raw = 0;
  c.i = ConstNarrow(v, dt);
  return c;
}

LATTICE_CELL ConstMakeReal(uint32_t dt, double v) {
  LATTICE_CELL c;
  c.lcVal = lcCONST;
  c.type = (uint8_t)dt;
  c.d = ConstRoundReal(v, dt);
  return c;
}

// BOTTOM wins even over TOP. TOP with CONST stays TOP, because the result is still open until the
// second operand is known.
uint8_t ConstCombine(uint8_t a, uint8_t b) {
  if (a == lcBOTTOM || b == lcBOTTOM) return lcBOTTOM;
  if (a == lcCONST && b == lcCONST) return lcCONST;
  return lcTOP;
}

// TOP is neutral and BOTTOM absorbs; two constants survive only when equal. A NaN differs even
// from itself, so meeting two of them gives BOTTOM.
LATTICE_CELL ConstMeet(const LATTICE_CELL& a, const LATTICE_CELL& b) {
  if (a.lcVal == lcBOTTOM) return a;
  if (b.lcVal == lcBOTTOM) return b;
  if (a.lcVal == lcTOP) return b;
  if (b.lcVal == lcTOP) return a;
  ConstClass c = ConstClassOf(a.type);
  bool equal = false;
  if (c == CC_REAL) equal = ConstClassOf(b.type) == CC_REAL && a.d == b.d;
  else if (c != CC_NONE) equal = ConstClassOf(b.type) != CC_REAL && a.i == b.i;
  return equal ? a : bottom(a.type);
}

// Looks at the payload only, not at lcVal. The caller must have checked for lcCONST first, since a
// default BOTTOM cell also has a zero payload. A real -0.0 counts as zero.
bool ConstIsZero(const LATTICE_CELL& a) {
  switch (ConstClassOf(a.type)) {
    case CC_REAL: return a.d == 0.0;
    case CC_NONE: return false;
    default: return a.i == 0;
  }
}

LATTICE_CELL ConstFoldMul(uint32_t t, const LATTICE_CELL& a, const LATTICE_CELL& b) {
  ConstClass tc = ConstClassOf(t);
  if (a.lcVal == lcBOTTOM && b.lcVal == lcBOTTOM) return bottom(t);
  bool ca = a.lcVal == lcCONST, cb = b.lcVal == lcCONST;
  if (ca != cb) {
    const LATTICE_CELL& k = ca ? a : b;
    const LATTICE_CELL& other = ca ? b : a;
    if (tc == CC_NONE || tc == CC_LOGICAL) return bottom(t);
    if (ConstIsZero(k)) return tc == CC_REAL ? ConstMakeReal(t, 0.0) : ConstMakeInt(t, 0);
    LATTICE_CELL r = bottom(t);
    // A nonzero constant decides nothing, so the product is as open as the other operand: TOP
    // stays TOP and BOTTOM stays BOTTOM.
    r.lcVal = other.lcVal;
    return r;
  }
  // Here at least one operand is TOP and none is constant. Even TOP times BOTTOM must stay TOP,
  // unlike in ConstCombine: the TOP operand may still become zero and make the product 0, and a
  // value already lowered to BOTTOM could not rise again.
  if (!ca) {
    LATTICE_CELL r = bottom(t);
    r.lcVal = lcTOP;
    return r;
  }
  bool dz = false;
  return ConstFold(OP_MUL, t, a, b, &dz);
}

// Operand levels are not checked, so both must already be constant. For unary operators b is
// ignored but its payload is still read. *div_zero is only ever set to true, so the caller clears
// it beforehand; a null pointer is accepted.
LATTICE_CELL ConstFold(uint32_t op, uint32_t t, const LATTICE_CELL& a, const LATTICE_CELL& b, bool* div_zero) {
  ConstClass tc = ConstClassOf(t);
  if (tc == CC_NONE) return bottom(t);
  const bool sgn = tc == CC_SIGNED;
  // Widened to 64 bits so that negating -2147483648 cannot overflow; narrowing then wraps
  // 2147483648 back to -2147483648.
  const int64_t ai = a.i, bi = b.i;
  switch (op) {
    case OP_ABS:
    case CONST_IABS:
      if (tc == CC_SIGNED) return ConstMakeInt(t, ai < 0 ? -ai : ai);
      if (tc == CC_UNSIGNED) return ConstMakeInt(t, ai);
      if (tc == CC_REAL) return ConstMakeReal(t, a.d >= 0.0 ? a.d : -a.d);
      return bottom(t);
    case OP_NEG:
      if (is_int(tc)) return ConstMakeInt(t, -(int64_t)u(a));
      if (tc == CC_REAL) return ConstMakeReal(t, -a.d);
      return bottom(t);
    case OP_INV:
      if (is_int(tc)) return ConstMakeInt(t, ~u(a));
      return bottom(t);
    case OP_NOT:
      if (tc == CC_LOGICAL) return ConstMakeInt(t, a.i == 0 ? 1 : 0);
      return bottom(t);
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
      if (is_int(tc)) {
        // Unsigned arithmetic wraps by definition where signed overflow would be undefined:
        // 2147483647 + 1 gives -2147483648 after narrowing. For a byte type, 100 + 100 becomes
        // -56.
        uint32_t x = u(a), y = u(b);
        uint32_t r = op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y;
        return ConstMakeInt(t, r);
      }
      if (tc == CC_REAL) {
        double r = op == OP_ADD ? a.d + b.d : op == OP_SUB ? a.d - b.d : a.d * b.d;
        return ConstMakeReal(t, r);
      }
      return bottom(t);
    case OP_DIV:
      if (tc == CC_LOGICAL) return bottom(t);
      if (tc == CC_REAL ? b.d == 0.0 : b.i == 0) {
        if (div_zero) *div_zero = true;
        return bottom(t);
      }
      if (tc == CC_SIGNED) return ConstMakeInt(t, ai / bi);  // 64-bit: MIN/-1 wraps when narrowed
      // Signed division would go wrong for large values: 4294967295 / 2 must give 2147483647,
      // while the stored -1 / 2 gives 0.
      if (tc == CC_UNSIGNED) return ConstMakeInt(t, u(a) / u(b));
      return ConstMakeReal(t, a.d / b.d);
    case OP_MAX:
    case OP_MIN: {
      bool take_a;
      if (tc == CC_SIGNED) take_a = op == OP_MAX ? bi < ai : ai < bi;
      else if (tc == CC_UNSIGNED) take_a = op == OP_MAX ? u(b) < u(a) : u(a) < u(b);
      else if (tc == CC_REAL) take_a = op == OP_MAX ? a.d > b.d : a.d < b.d;
      else return bottom(t);
      LATTICE_CELL r = take_a ? a : b;
      // Only the type tag changes; the payload is neither narrowed nor rounded again, so the
      // chosen operand must already be in the form of t.
      r.type = (uint8_t)t;
      return r;
    }
    case CONST_ISIGN:
      if (!is_int(tc)) return bottom(t);
      {
        // The magnitude of a takes the sign of b, with zero counted as positive: (-7, 3) gives 7
        // and (7, -3) gives -7.
        int64_t m = sgn ? (ai < 0 ? -ai : ai) : (int64_t)u(a);
        return ConstMakeInt(t, b.i >= 0 ? m : -m);
      }
    case CONST_MOD:
      if (!is_int(tc)) return bottom(t);
      if (b.i == 0) return ConstMakeInt(t, 0);
      // The remainder takes the sign of the dividend, so -7 and 3 give -1. In 64 bits, -2147483648
      // % -1 is a plain 0 rather than an overflow.
      if (sgn) return ConstMakeInt(t, ai % bi);
      return ConstMakeInt(t, u(a) % u(b));
    case OP_AND:
    case OP_OR:
    case OP_XOR:
      if (is_int(tc)) {
        uint32_t x = u(a), y = u(b);
        return ConstMakeInt(t, op == OP_AND ? x & y : op == OP_OR ? x | y : x ^ y);
      }
      // Logicals combine by truth value, not by bits: 2 and 1 are both true and give 1, where the
      // bitwise AND above would give 0.
      if (tc == CC_LOGICAL && op != OP_XOR) {
        bool r = op == OP_AND ? (a.i != 0 && b.i != 0) : (a.i != 0 || b.i != 0);
        return ConstMakeInt(t, r ? 1 : 0);
      }
      return bottom(t);
    case OP_EQ:
    case OP_NE:
    case OP_LT:
    case OP_GT:
    case OP_LE:
    case OP_GE: {
      // The operands' class decides the comparison.
      ConstClass oc = ConstClassOf(a.type);
      // t is only the type of the result, so the class comes from a. For an integer a the payload
      // of b is read as an integer too; only a real a has b converted.
      int cmp = 0;  // -1, 0, 1; 2 unordered
      if (oc == CC_SIGNED) cmp = ai < bi ? -1 : ai > bi ? 1 : 0;
      else if (oc == CC_UNSIGNED) cmp = u(a) < u(b) ? -1 : u(a) > u(b) ? 1 : 0;
      else if (oc == CC_REAL) {
        double x = a.d, y = as_real(b);
        // With a NaN on either side all three comparisons fail and cmp is 2, which makes OP_NE
        // true and the other five relations false.
        cmp = x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
      } else
        return bottom(t);
      bool r;
      switch (op) {
        case OP_EQ: r = cmp == 0; break;
        case OP_NE: r = cmp != 0; break;
        case OP_LT: r = cmp == -1; break;
        case OP_GT: r = cmp == 1; break;
        case OP_LE: r = cmp == -1 || cmp == 0; break;
        default: r = cmp == 1 || cmp == 0; break;
      }
      return ConstMakeInt(t, r ? 1 : 0);
    }
    case OP_EXP: {
      ConstClass ec = ConstClassOf(b.type);
      if (ec == CC_SIGNED) {
        int64_t n = b.i;
        if (n < 0) return bottom(t);
        if (tc == CC_SIGNED) {
          // Zero to the power zero is left to the program, as it is for a real base below.
          if (n == 0) return a.i == 0 ? bottom(t) : ConstMakeInt(t, 1);
          // Repeated multiplication modulo 2**32, by squaring.
          uint32_t r = 1, x = u(a);
          // For 3**5, k runs through 5, 2, 1 while x is 3, 9, 81; the odd steps multiply r by 3
          // and 81, giving 243.
          for (uint64_t k = (uint64_t)n; k; k >>= 1, x *= x)
            if (k & 1) r *= x;
          return ConstMakeInt(t, r);
        }
        if (tc == CC_REAL) {
          if (n == 0) return a.d == 0.0 ? bottom(t) : ConstMakeReal(t, 1.0);
          // Bounds the loop below, which does one multiplication per unit of the exponent.
          if (n > 4096) return bottom(t);
          double r = 1.0;
          for (int64_t k = 0; k < n; ++k) r *= a.d;
          return ConstMakeReal(t, r);
        }
        return bottom(t);
      }
      if (ec == CC_REAL) {
        // The only real exponent folded is zero, with a nonzero base; ConstIsZero tests the base
        // by its own class.
        if (b.d == 0.0 && !ConstIsZero(a) && tc == CC_REAL) return ConstMakeReal(t, 1.0);
        return bottom(t);
      }
      return bottom(t);
    }
    case OP_CONV: return conv(t, a);
    case OP_PAREN: {
      LATTICE_CELL r = a;
      r.type = (uint8_t)t;
      return r;
    }
    default: return bottom(t);
  }
}
