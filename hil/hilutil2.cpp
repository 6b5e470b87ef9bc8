// Bounds of integer expressions: interval rules over the expression tree,
// the relations asserted for a statement, and the SSA definitions behind a
// variable.  Bounds are computed in 64 bits: one outside the 32-bit range
// is no bound, never a wrapped one.
#include <cstdint>
#include <optional>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilsvc.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {
using Bound = std::optional<int64_t>;
// How many SSA definitions one bound may follow.
constexpr int32_t kSsaSteps = 16;

// Bounds pass through here before they are handed on, so the operands of the next operation fit in
// 32 bits and their 64-bit sum, difference or product cannot overflow. 2147483647 + 1 becomes no
// bound.
Bound in_range(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return v;
}
HilText* tx(HilTextId t) { return hilText(t.raw()); }
uint32_t* opnds(HilTextId t) { return hilTxOpnds(tx(t)); }

Bound bound(HilTextId x, const uint32_t* rel, bool lower);

// Picks the corner of the two intervals by sign, and each rule asks only for the ends it uses: a
// >= 2 and b >= 3 give 6 with no upper ends known. When both operands may be negative, the minimum
// is at a mixed corner: [-2,5] times [-3,4] gives min(-8, -15) = -15.
Bound mul_lower(Bound la, Bound ua, Bound lb, Bound ub) {
  if (la && lb && *la >= 0 && *lb >= 0) return *la * *lb;
  if (ua && ub && *ua < 0 && *ub < 0) return *ua * *ub;
  if (la && lb && ub && *la < 0 && *lb >= 0) return *la * *ub;
  if (lb && la && ua && *lb < 0 && *la >= 0) return *lb * *ua;
  if (la && ua && lb && ub) return std::min(*la * *ub, *lb * *ua);
  return std::nullopt;
}

// When both intervals straddle zero no rule applies and there is no bound. With a in [2,5] and b
// in [-3,4] the first rule gives 5 * 4 = 20.
Bound mul_upper(Bound la, Bound ua, Bound lb, Bound ub) {
  if (ua && ub && *ua >= 0 && *ub >= 0 && ((la && *la >= 0) || (lb && *lb >= 0))) return *ua * *ub;
  if (la && lb && *la < 0 && *lb < 0 && ((ua && *ua < 0) || (ub && *ub < 0))) return *la * *lb;
  if (ua && lb && *ua < 0 && *lb >= 0) return *ua * *lb;
  if (ub && la && *ub < 0 && *la >= 0) return *la * *ub;
  return std::nullopt;
}

// The sign combinations that the rules below do not name give no bound.
Bound div_lower(Bound la, Bound ua, Bound lb, Bound ub) {
  if (la && lb && *la > 0 && *lb >= 0) {
    if (ub && *ub > 0) return *la / *ub;
    return std::nullopt;
  }
  if (ua && ub && *ua < 0 && *ub < 0) {
    if (lb) return *ua / *lb;
    return std::nullopt;
  }
  if (!(la && ua && lb && ub)) return std::nullopt;
  // A divisor range that straddles zero holds both 1 and -1, so the quotient can reach the
  // dividend or its negation: [-4,6] over [-2,3] gives min(-4, -6) = -6.
  if (*la < 0 && 0 <= *ua && *lb < 0 && 0 < *ub) return std::min(*la, -*ua);
  if (*la < 0 && 0 <= *ua && *ub < 0) return *ua / *ub;
  if (*ua < 0 && *lb < 0 && 0 < *ub) return *la;
  if (*la > 0 && *lb < 0 && 0 < *ub) return -*ua;
  if (*lb > 0) return *la / *lb;
  return std::nullopt;
}

Bound div_upper(Bound la, Bound ua, Bound lb, Bound ub) {
  if (ua && lb && *ua >= 0 && *lb > 0) return *ua / *lb;
  if (la && ub && *la < 0 && *ub < 0) return *la / *ub;
  if (la && lb && ub && *la > 0 && *lb < 0 && 0 < *ub) {
    if (ua) return *ua;
    return std::nullopt;
  }
  if (la && ua && lb && ub && *la < 0 && 0 <= *ua && *lb < 0 && 0 < *ub) return std::max(*ua, -*la);
  return std::nullopt;
}

// MIN0 and MAX0: the cached intrinsic entries of the unit.
Bound minmax(HilTextId x, const uint32_t* rel, bool lower, bool is_min) {
  // Operand word 3 is the argument count and the arguments start at word 4. For MIN0(I, 10) with
  // nothing known of I, the upper bound is 10 and there is no lower bound.
  uint32_t n = opnds(x)[3];
  Bound best;
  // MIN0's lower bound and MAX0's upper bound need every argument's; the
  // other two take the best of those found.
  bool need_all = is_min == lower;
  for (uint32_t i = 0; i < n; ++i) {
    Bound b = bound(HilTextId(opnds(x)[4 + i]), rel, lower);
    if (!b) {
      if (need_all) return std::nullopt;
      continue;
    }
    if (!best || (is_min ? *b < *best : *b > *best)) best = b;
  }
  return best;
}

// Walks the tree recursively for one end of the interval. Null and opcodes without a rule give no
// bound, and an unknown operand spoils the result only where the parent's rule needs it.
Bound bound(HilTextId x, const uint32_t* rel, bool lower) {
  HilText* t = tx(x);
  if (!t) return std::nullopt;
  uint32_t* o = hilTxOpnds(t);
  Bound r;
  switch (t->OpCode) {
    case OP_IMMEDIATE: r = (int64_t)(int32_t)o[0]; break;
    case OP_R_VAL: {
      int32_t v = 0;
      if (hilVarBoundFromAssume(x, rel, lower, &v)) r = v;
      break;
    }
    case OP_PAREN: r = bound(HilTextId(o[0]), rel, lower); break;
    case OP_NEG: {
      // Negation swaps the ends: x in [2,5] gives -x in [-5,-2].
      Bound b = bound(HilTextId(o[0]), rel, !lower);
      if (b) r = -*b;
      break;
    }
    case OP_ADD:
    case OP_SUB: {
      bool sub = t->OpCode == OP_SUB;
      Bound a = bound(HilTextId(o[0]), rel, lower);
      Bound b = a ? bound(HilTextId(o[1]), rel, sub ? !lower : lower) : std::nullopt;
      if (a && b) r = sub ? *a - *b : *a + *b;
      break;
    }
    case OP_MUL:
    case OP_DIV: {
      HilTextId a(o[0]), b(o[1]);
      Bound la = bound(a, rel, true), ua = bound(a, rel, false);
      Bound lb = bound(b, rel, true), ub = bound(b, rel, false);
      if (t->OpCode == OP_MUL)
        r = lower ? mul_lower(la, ua, lb, ub) : mul_upper(la, ua, lb, ub);
      else
        r = lower ? div_lower(la, ua, lb, ub) : div_upper(la, ua, lb, ub);
      break;
    }
    case OP_INTRINSIC: {
      uint32_t fn = o[0];
      if (fn && fn == hilComP->IntrinsicDict[IF_F_MIN0])
        r = minmax(x, rel, lower, true);
      else if (fn && fn == hilComP->IntrinsicDict[IF_F_MAX0])
        r = minmax(x, rel, lower, false);
      break;
    }
    default: break;
  }
  return r ? in_range(*r) : std::nullopt;
}

// On failure *out is left untouched, so the return value must be tested before it is read.
int give(Bound b, int32_t* out) {
  if (!b) return 0;
  *out = (int32_t)*b;
  return 1;
}

void trace(const char* fmt, uint32_t a, uint32_t b = 0) {
  if (hil_opt_bit(hilComP, hilopt::astitrace_a)) listing_printf(fmt, a, b);
}
}  // namespace

int hilExprLowerBound(HilTextId x, const uint32_t* rel, int32_t* out) { return give(bound(x, rel, true), out); }
int hilExprUpperBound(HilTextId x, const uint32_t* rel, int32_t* out) { return give(bound(x, rel, false), out); }

int hilExprBound(int lower, HilTextId x, HilStmtId stmt, int32_t* out) {
  // The list is copied: a nested bound fetches another statement's list
  // into the option query's one buffer while this one is still in use.
  std::vector<uint32_t> own;
  uint32_t* list = nullptr;
  if (stmt && hilOptionIndices(HIL_OPT_RELATION, stmt.raw(), &list) && list)
    own.assign(list, list + 1 + list[0]);
  const uint32_t* rel = own.empty() ? nullptr : own.data();
  return lower ? hilExprLowerBound(x, rel, out) : hilExprUpperBound(x, rel, out);
}

// Bounds e times a factor that lies in [a, b], so a must not exceed b. With e in [-3,5] and the
// factor in [2,4] the result is 4 * -3 = -12.
int hilProductLowerBound(HilTextId e, int32_t a, int32_t b, const uint32_t* rel, int32_t* out) {
  Bound le = bound(e, rel, true), ue = bound(e, rel, false);
  int64_t A = a, B = b;
  Bound r;
  if (le && *le >= 0 && A >= 0)
    r = A * *le;
  else if (le && *le < 0 && A >= 0)
    r = B * *le;
  else if (ue && *ue < 0 && B < 0)
    r = B * *ue;
  else if (le && ue)
    r = std::min(B * *le, A * *ue);
  return give(r ? in_range(*r) : std::nullopt, out);
}

// There is no bound when both e and the factor can take either sign. With e in [-3,5] and the
// factor in [2,4] the result is 4 * 5 = 20.
int hilProductUpperBound(HilTextId e, int32_t a, int32_t b, const uint32_t* rel, int32_t* out) {
  Bound le = bound(e, rel, true), ue = bound(e, rel, false);
  int64_t A = a, B = b;
  Bound r;
  if (ue && *ue >= 0 && B >= 0 && ((le && *le >= 0) || A >= 0))
    r = B * *ue;
  else if (le && *le < 0 && A < 0 && ((ue && *ue < 0) || B < 0))
    r = A * *le;
  else if (ue && *ue < 0 && A >= 0)
    r = A * *ue;
  else if (le && *le >= 0 && B < 0)
    r = B * *le;
  return give(r ? in_range(*r) : std::nullopt, out);
}

// Tries the constant value of an entry that is not a variable, then the asserted relations, then
// the SSA definition. The first relation that yields a bound wins, even if a later one is tighter:
// I >= 1 listed before I >= 5 gives 1.
int hilVarBoundFromAssume(HilTextId r, const uint32_t* rel, int lower, int32_t* out) {
  HilText* t = tx(r);
  if (!t) return 0;
  uint32_t var = hilTxOpnds(t)[0];
  HilDict* d = hilDict(var);
  if (!d) return 0;
  if (d->DictKind != DICT_KIND_VARIABLE) {
    int known = 0;
    int32_t v = GetIntVal(r, &known);
    if (!known) return 0;
    *out = v;
    return 1;
  }
  uint32_t n = rel ? rel[0] : 0;
  for (uint32_t i = 0; i < n; ++i) {
    HilTextId c(rel[1 + i]);
    HilText* ct = tx(c);
    if (!ct) continue;
    const HilOpRow& row = hilOpTable[ct->OpCode];
    if (row.NumFixedOpnds != 2 || row.CountOpndPos != 0) HIL_REPORT("hilutil2", "error in assumed rel");
    HilTextId lhs(hilTxOpnds(ct)[0]);
    bool lhs_ref = tx(lhs) && tx(lhs)->OpCode == OP_R_VAL;
    if (!lhs_ref) HIL_REPORT("hilutil2", "error in assumed rel");
    // A relation whose left side is no variable reference names no
    // variable, so it cannot be this one's.
    if (!lhs_ref || row.NumFixedOpnds < 2 || opnds(lhs)[0] != var) continue;
    HilTextId rhs(hilTxOpnds(ct)[1]);
    if (!tx(rhs) || tx(rhs)->OpCode != OP_IMMEDIATE) continue;
    int64_t k = (int32_t)opnds(rhs)[0];
    Bound b;
    switch (ct->OpCode) {
      case OP_EQ: b = k; break;
      case OP_GE:
        if (lower) b = k;
        break;
      case OP_GT:
        if (lower) b = k + 1;
        break;
      case OP_LE:
        if (!lower) b = k;
        break;
      case OP_LT:
        if (!lower) b = k - 1;
        break;
      case OP_NE: break;
      default: HIL_REPORT("hilutil2", "Unexpected op code in assume relation list"); break;
    }
    // Strict relations were tightened by one, so I > 3 gives 4. At the edge of the range, as in I
    // > 2147483647, nothing is left and the search goes on to the next relation.
    if (b && (b = in_range(*b))) {
      *out = (int32_t)*b;
      return 1;
    }
  }
  return hilVarBoundFromSsa(r, lower, out);
}

// Follows the reference to the assignment that reaches it and bounds the assigned value. The
// services are optional: if one of those tested is not registered, the answer is simply that no
// bound is known.
int hilVarBoundFromSsa(HilTextId r, int lower, int32_t* out) {
  const HilServices& s = hil_services;
  if (!s.ssa_opt_level || !s.ssa_coverage || !s.ssa_first_use_of_text || !s.ssa_get_reaching_def ||
      !s.ssa_is_phi || !s.ssa_real_reaching_def || !s.ssa_get_text || !s.ssa_stmt_of_text)
    return 0;
  if (s.ssa_opt_level() < 2 || r.raw() >= s.ssa_coverage()) return 0;
  // A chain of definitions may lead back to the same variable: it is cut
  // after a fixed number of steps.
  if (hil_ssa_depth >= kSsaSteps) return 0;
  uint32_t u = s.ssa_first_use_of_text(r);
  if (u <= 1) return 0;
  trace("firstuse ssa txtid %d, ssaid %d\n", r.raw(), u);
  uint32_t d = s.ssa_get_reaching_def(u);
  if (d <= 1) return 0;
  trace("reaching def id %d \n", d);
  if (s.ssa_is_phi(d)) {
    // A phi merges several definitions, and a bound of one need not hold for the others, so only a
    // single definition that is not itself a phi is followed.
    d = s.ssa_real_reaching_def(u);
    if (d <= 1 || s.ssa_is_phi(d)) return 0;
    trace("real reaching def id %d \n", d);
  }
  HilTextId t = s.ssa_get_text(d);
  trace("text of assign %d \n", t.raw());
  if (!tx(t) || tx(t)->OpCode != OP_ASSIGN) return 0;
  HilStmtId st = s.ssa_stmt_of_text(t);
  trace("stmt of assign %d \n", st.raw());
  // The value was computed at the assignment, so that statement's relations apply, not those of
  // the use. The counter is shared with the nested calls made through hilExprBound and must be
  // restored, or later queries would run out of steps.
  ++hil_ssa_depth;
  int found = hilExprBound(lower, HilTextId(opnds(t)[1]), st, out);
  --hil_ssa_depth;
  return found;
}
