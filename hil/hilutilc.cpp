// Expression builders with constant folding and type promotion, trip
// counts, IF and leave statements, array layouts, the promotion test, and
// the linear forms and comparison of integer expressions.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hilsvc.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "support/interr.h"
#include "support/qrlstor.h"

namespace {
// Gives null for an index that names no entry. The helpers op_of, type_of and rank_of turn that
// into OP_NOOP, DT_NULL and 0, but opnds does not test it, so its callers must hold a real entry.
HilText* tx(HilTextId t) { return hilText(t.raw()); }
uint32_t* opnds(HilTextId t) { return hilTxOpnds(tx(t)); }
uint32_t op_of(HilTextId t) { return tx(t) ? tx(t)->OpCode : (uint32_t)OP_NOOP; }
uint32_t type_of(HilTextId t) { return tx(t) ? tx(t)->TxResultType : (uint32_t)DT_NULL; }
int32_t rank_of(HilTextId t) { return tx(t) ? tx(t)->TxResultRank : 0; }
bool is_text_operand(uint32_t op, int32_t i) {
  const HilOpRow& r = hilOpTable[op];
  return i >= r.FirstTextOpnd && i <= r.LastTextOpnd;
}
// *v is written even when the value is not a known constant; only a true result makes it
// meaningful.
bool integer_constant(HilTextId t, int32_t* v) {
  int known = 0;
  *v = GetIntVal(t, &known);
  return known != 0;
}
HilTextId neg(HilTextId x) { return hilCreateUnary(OP_NEG, 0, x); }
bool is_ref_op(uint32_t op) {
  return op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT ||
         op == OP_L_INDIRECT || op == OP_R_INDIRECT;
}
// A new OP_CONV of x to a type; the wrapper keeps rank 0.
HilTextId conv(HilTextId x, uint32_t type) {
  HilTextId c = hilCreateText(0, OP_CONV);
  opnds(c)[0] = x.raw();
  tx(c)->TxResultType = (uint8_t)type;
  return c;
}
// The seven opcodes that the linear forms do not expect inside integer
// index arithmetic.
bool unexpected_in_linear(uint32_t op) {
  return op == OP_L_SUBSTRING || op == OP_R_SUBSTRING || op == OP_STRUCT_ASSIGN || op == OP_IMPLIED_DO ||
         op == OP_CONSTRUCTOR || op == OP_LABEL || op == OP_CONCAT;
}
}  // namespace

// The result type stays as hilCreateText set it; a caller that needs another one, as hilTripCount
// does, sets it afterwards.
HilTextId hilCreateIntImm(int32_t value) {
  HilTextId t = hilCreateText(0, OP_IMMEDIATE);
  opnds(t)[0] = (uint32_t)value;
  return t;
}

HilTextId hilCreateIntImmOrNull(int32_t value) { return value ? hilCreateIntImm(value) : HilTextId(); }

// An explicit type overrides the derived one, except for OP_LABEL. For OP_L_VAL and OP_R_VAL the
// operand is a dictionary index carried in a HilTextId, so the type comes from the dictionary
// entry and not from a text entry.
HilTextId hilCreateUnary(uint32_t op, uint32_t type, HilTextId x) {
  // Null stands for 0, and -0 is 0, so null stays null.
  if (op == OP_NEG && !x) return HilTextId();
  const HilOpRow& row = hilOpTable[op];
  if (row.NumFixedOpnds != 1 || row.CountOpndPos != 0)
    HIL_REPORT("hilutilc", "The input OPCODE is not an unary operation");
  HilTextId t = hilCreateText(0, op);
  if (row.NumFixedOpnds >= 1) opnds(t)[0] = x.raw();
  uint32_t rt = DT_LONG_INTEGER;
  int32_t rank = 0;
  switch (op) {
    case OP_IMMEDIATE: break;
    case OP_L_VAL:
    case OP_R_VAL:
      if (HilDict* d = hilDict(x.raw())) rt = d->DictType;
      break;
    case OP_L_TEMP:
    case OP_R_TEMP:
    case OP_NULLIFY:
    case OP_ABS:
    case OP_NEG:
    case OP_ROUND:
    case OP_INV:
    case OP_PAREN:
      rt = type_of(x);
      rank = rank_of(x);
      break;
    case OP_NOT:
      rt = DT_LONG_LOGICAL;
      rank = rank_of(x);
      break;
    case OP_CONV: rank = rank_of(x); break;
    default: break;
  }
  if (type && op != OP_LABEL) rt = type;
  tx(t)->TxResultType = (uint8_t)rt;
  tx(t)->TxResultRank = (int8_t)rank;
  return t;
}

// May return an operand itself, a folded constant or null instead of a new node of the given
// opcode. On those paths the type argument is not applied, so the result keeps the type it already
// has.
HilTextId hilCreateBinary(uint32_t op, uint32_t type, HilTextId a, HilTextId b) {
  const HilOpRow& row = hilOpTable[op];
  if (row.NumFixedOpnds != 2 || row.CountOpndPos != 0)
    HIL_REPORT("hilutilc", "The input OPCODE is not a binary operation");
  // Null is the value 0: 0 + b is b, a - 0 is a, 0 - b is -b, and a product or a dividend of 0
  // gives null again. Opcodes outside these four have no such reading, so an operand that is 0
  // must be passed to them as a real immediate.
  if (!a || !b) {
    switch (op) {
      case OP_ADD: return a ? a : b;
      case OP_SUB:
        if (!b) return a;
        return neg(b);
      case OP_MUL: return HilTextId();
      case OP_DIV:
        if (!b) HIL_REPORT("hilutilc", "The divisor is NULL_INDEX");
        return HilTextId();
      default: HIL_REPORT("hilutilc", "One or both operands are NULL_INDEX"); return HilTextId();
    }
  }
  if (op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV) {
    int32_t va = 0, vb = 0;
    bool ka = integer_constant(a, &va), kb = integer_constant(b, &vb);
    if (ka && kb) {
      // Folding in unsigned arithmetic wraps instead of running into signed overflow: 2147483647 +
      // 1 folds to -2147483648.
      uint32_t x = (uint32_t)va, y = (uint32_t)vb;
      switch (op) {
        case OP_ADD: return hilCreateIntImm((int32_t)(x + y));
        // Division, in the default branch, truncates toward zero, so -7 / 2 folds to -3.
        case OP_SUB: return hilCreateIntImm((int32_t)(x - y));
        case OP_MUL: return hilCreateIntImm((int32_t)(x * y));
        default:
          // A zero divisor, and the most negative value divided by -1,
          // are built as divisions, never folded.
          if (vb == 0)
            HIL_REPORT("hilutilc", "Divide by zero");
          else if (!(va == INT32_MIN && vb == -1))
            return hilCreateIntImm(va / vb);
      }
    } else if (ka) {
      switch (op) {
        case OP_ADD:
          if (va == 0) return b;
          break;
        case OP_SUB:
          if (va == 0) return neg(b);
          break;
        case OP_MUL:
          if (va == 0) return HilTextId();
          if (va == 1) return b;
          if (va == -1) return neg(b);
          break;
        case OP_DIV:
          if (va == 0) return HilTextId();
          break;
      }
    } else if (kb) {
      switch (op) {
        case OP_ADD:
        case OP_SUB:
          if (vb == 0) return a;
          break;
        case OP_MUL:
          if (vb == 0) return HilTextId();
          if (vb == 1) return a;
          if (vb == -1) return neg(a);
          break;
        case OP_DIV:
          if (vb == 0) {
            HIL_REPORT("hilutilc", "Divide by zero");
            break;
          }
          if (vb == 1) return a;
          if (vb == -1) return neg(a);
          break;
      }
    }
  }
  HilTextId t = hilCreateText(0, op);
  if (row.NumFixedOpnds >= 1) opnds(t)[0] = a.raw();
  if (row.NumFixedOpnds >= 2) opnds(t)[1] = b.raw();
  // With an explicit type the node is finished here: no operand is converted and no rank is
  // derived. The caller must already have brought both operands to matching types.
  if (type) {
    tx(t)->TxResultType = (uint8_t)type;
    return t;
  }
  // Only text operands have a type and a rank.
  HilTextId ta = is_text_operand(op, 0) ? a : HilTextId();
  HilTextId tb = is_text_operand(op, 1) ? b : HilTextId();
  uint32_t rt = DT_LONG_INTEGER;
  switch (op) {
    case OP_L_INDIRECT:
    case OP_R_INDIRECT:
    case OP_COMMA: rt = type_of(tb); break;
    case OP_ASSIGN:
    case OP_PTR_ASSIGN:
    case OP_ALLOCATE:
    case OP_DEALLOCATE:
    case OP_MAX:
    case OP_MIN:
    case OP_MOD:
    case OP_REM:
    case OP_ASL:
    case OP_ASR:
    case OP_LSL:
    case OP_LSR:
    case OP_AND:
    case OP_XOR:
    case OP_OR: rt = type_of(ta); break;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_EXP: {
      if (rank_of(ta) != 0 || rank_of(tb) != 0) break;
      uint32_t x = type_of(ta), y = type_of(tb);
      if (x == y) {
        rt = x;
      } else if (op == OP_EXP && y >= 1 && y <= 9) {
        rt = x;  // an integer or REAL*4 exponent is never converted
      } else if (x < y) {
        // The operand with the lower type code is wrapped in a conversion to the higher one. With
        // codes 2 and 3, only the operand of code 2 is wrapped and the result has code 3.
        opnds(t)[0] = conv(ta, y).raw();
        rt = y;
      } else {
        opnds(t)[1] = conv(tb, x).raw();
        rt = x;
      }
      break;
    }
    case OP_EQ:
    case OP_NE:
    case OP_LT:
    case OP_GT:
    case OP_LE:
    case OP_GE: {
      // The operands are brought to one type as in arithmetic, but the result is logical whatever
      // that type is.
      rt = DT_LONG_LOGICAL;
      uint32_t x = type_of(ta), y = type_of(tb);
      if (x < y)
        opnds(t)[0] = conv(ta, y).raw();
      else if (y < x)
        opnds(t)[1] = conv(tb, x).raw();
      break;
    }
    case OP_CAND:
    case OP_COR: rt = DT_LONG_INTEGER; break;
    case OP_PALI:
    case OP_GET_STACK_STORAGE: rt = DT_NULL; break;
    default: break;
  }
  tx(t)->TxResultType = (uint8_t)rt;
  // The ranks are taken from the original operands, because the conversion wrappers inserted above
  // carry rank 0.
  int32_t ra = rank_of(ta), rb = rank_of(tb);
  tx(t)->TxResultRank = (int8_t)(ra > rb ? ra : rb);
  return t;
}

// The table row of the opcode decides how many words are read, so a call that passes fewer words
// than the fixed operands plus the count reads past its arguments.
HilTextId hilCreateTextV(uint32_t op, uint32_t type, ...) {
  const HilOpRow& row = hilOpTable[op];
  int32_t fixed = row.NumFixedOpnds;
  va_list ap;
  va_start(ap, type);
  std::vector<uint32_t> words((size_t)fixed);
  for (int32_t i = 0; i < fixed; ++i) words[(size_t)i] = va_arg(ap, uint32_t);
  HilTextId t{};
  if (row.CountOpndPos) {
    // The position in the table is 1-based: a position of 4 means that the count is words[3].
    uint32_t count = words[(size_t)row.CountOpndPos - 1];
    t = hilCreateText(count, op);
    for (int32_t i = 0; i < fixed; ++i) opnds(t)[i] = words[(size_t)i];
    for (uint32_t i = 0; i < count; ++i) opnds(t)[(uint32_t)fixed + i] = va_arg(ap, uint32_t);
    // Without an explicit type, the node takes the type of the dictionary entry that its first
    // operand names, if there is one.
    if (!type && fixed > 0)
      if (HilDict* d = hilDict(words[0])) type = d->DictType;
    tx(t)->TxResultType = (uint8_t)type;
  } else if (fixed == 1) {
    // One and two operand opcodes go through the ordinary builders, so folding and null handling
    // apply here too, and the result may be a different opcode or null.
    t = hilCreateUnary(op, type, HilTextId(words[0]));
  } else if (fixed == 2) {
    t = hilCreateBinary(op, type, HilTextId(words[0]), HilTextId(words[1]));
  } else {
    t = hilCreateText(0, op);
    for (int32_t i = 0; i < fixed; ++i) opnds(t)[i] = words[(size_t)i];
    if (type) tx(t)->TxResultType = (uint8_t)type;
  }
  va_end(ap);
  return t;
}

// Does not stack conversions. If x is already an OP_CONV, its operand is returned when that has
// the wanted type; otherwise x itself is retyped in place, which every holder of that node sees.
HilTextId hilConvertTo(HilTextId x, uint32_t type) {
  if (!x || type_of(x) == type) return x;
  if (op_of(x) != OP_CONV) {
    HilTextId c = conv(x, type);
    tx(c)->TxResultRank = (int8_t)rank_of(x);
    return c;
  }
  HilTextId inner(opnds(x)[0]);
  if (inner && type_of(inner) == type) return inner;
  tx(x)->TxResultType = (uint8_t)type;
  return x;
}

// Makes the reference r name v, then climbs from r toward the root and gives each enclosing
// operation the type T of v. The climb ends at the first operation whose own result type does not
// depend on the operand, such as a comparison.
void PromoteToLong(HilTextId root, HilTextId r, HilDictId v) {
  if (!is_ref_op(op_of(r)))
    HIL_REPORT("hilutilc", "PromoteToLong: Replacement reference must be VAL or SUBSCRIPT operator.\n");
  HilDict* d = hilDict(v.raw());
  uint32_t T = d ? d->DictType : (uint32_t)DT_NULL;
  if (tx(r)) {
    opnds(r)[0] = v.raw();
    tx(r)->TxResultType = (uint8_t)T;
  }
  HilTextId c = r;
  uint32_t slot = root.raw();
  // Postorder visits a parent after its operands, so a single pass meets the ancestors of r from
  // the inside out. Here c is the topmost node retyped so far, and nodes that do not hold c as an
  // operand are skipped.
  for (HilTextId p = TxPostorderFirst(&slot); p; p = TxPostorderNext()) {
    uint32_t n = hilTxNumOpnds(p);
    int32_t at = -1;
    for (uint32_t i = 0; i < n; ++i)
      if (hilTxOpndKind(p, (int32_t)i) == DATA_TYPE_TX_INDEX && opnds(p)[i] == c.raw()) {
        at = (int32_t)i;
        break;
      }
    if (at < 0) continue;
    // Brings the sibling operands to the new type, so that one operation never mixes T with the
    // old type. Dictionary operands and empty slots are left alone.
    auto convert_others = [&](uint32_t to) {
      for (uint32_t i = 0; i < n; ++i)
        if ((int32_t)i != at && hilTxOpndKind(p, (int32_t)i) == DATA_TYPE_TX_INDEX && opnds(p)[i])
          opnds(p)[i] = hilConvertTo(HilTextId(opnds(p)[i]), to).raw();
    };
    bool upward = false;
    switch (op_of(p)) {
      case OP_ASSIGN:
        if (at == 0) {
          // The target itself was promoted, so the value must be converted to match it and the
          // assignment takes type T as well.
          opnds(p)[1] = hilConvertTo(HilTextId(opnds(p)[1]), T).raw();
          upward = true;
          break;
        }
        // When the promoted part is on the right, the destination keeps its type: the value is
        // converted back to the type of the assignment and nothing above it changes.
        [[fallthrough]];
      case OP_CALL:
      case OP_INTRINSIC: opnds(p)[at] = hilConvertTo(c, type_of(p)).raw(); break;
      case OP_ABS:
      case OP_ADD:
      case OP_DIV:
      case OP_EXP:
      case OP_MAX:
      case OP_MIN:
      case OP_MOD:
      case OP_MUL:
      case OP_NEG:
      case OP_REM:
      case OP_ROUND:
      case OP_SUB:
      case OP_PAREN:
        convert_others(T);
        upward = true;
        break;
      case OP_EQ:
      case OP_NE:
      case OP_LT:
      case OP_GT:
      case OP_LE:
      case OP_GE:
      // The operands must agree in type, but the result stays logical, so the climb stops here.
      case OP_NOT: convert_others(T); break;
      case OP_CONV:
        // A conversion to T has become redundant now that its operand has type T, so the operand
        // is made the current node.
        if (type_of(p) == T) TxSetCurrent(c);
        break;
      case OP_COMMA:
        // The value of a comma expression (a statement function's
        // arguments bound before its expression) is its right operand;
        // the left one is evaluated for its effect alone.
        if (at == 1) upward = true;
        break;
      default: HIL_REPORT("hilutilc", "PromoteToLong: Unexpected op code\n"); break;
    }
    if (!upward) {
      // The traversal keeps its state outside this function, so leaving early must end it
      // explicitly.
      TxPostorderBreak();
      return;
    }
    tx(p)->TxResultType = (uint8_t)T;
    c = p;
  }
}

namespace {
// One bound of a trip count split into a variable part and a constant.
struct Split {
  // Null means that the whole bound is the constant con; otherwise the bound is var + con.
  HilTextId var{};
  int32_t con = 0;
};
// Splits N + 3 into N and 3, and N - 3 into N and -3. A step is not split this way, because it is
// also the divisor of the count and must stay whole there.
Split split_bound(HilTextId x, bool step) {
  Split s;
  HilText* t = tx(x);
  if (!t) return s;
  uint32_t* o = hilTxOpnds(t);
  if (t->OpCode == OP_IMMEDIATE) {
    s.con = (int32_t)o[0];
    return s;
  }
  if (t->OpCode == OP_R_VAL) {
    HilDict* d = hilDict(o[0]);
    if (d && d->DictKind == DICT_KIND_LITERAL && hil_services.literal_value) {
      s.con = hil_services.literal_value(HilDictId(o[0]));
      return s;
    }
  }
  // A narrower integer constant widened to INTEGER*4 (an INTEGER*1 bound
  // of a count taken in INTEGER*4) is that constant.
  if (t->OpCode == OP_CONV && t->TxResultType == DT_LONG_INTEGER) {
    HilTextId in(o[0]);
    uint32_t it = type_of(in);
    if (it == DT_BYTE_INTEGER || it == DT_SHORT_INTEGER) {
      Split c = split_bound(in, step);
      // Only a pure constant passes through the conversion. A narrow N + 1 stays whole beneath it,
      // so its addition is still done in the narrow type.
      if (!c.var) return c;
    }
  }
  if (!step && (t->OpCode == OP_ADD || t->OpCode == OP_SUB) && op_of(HilTextId(o[1])) == OP_IMMEDIATE) {
    int32_t v = (int32_t)opnds(HilTextId(o[1]))[0];
    s.var = HilTextId(o[0]);
    // Subtracting from unsigned zero negates the most negative value without signed overflow.
    s.con = t->OpCode == OP_ADD ? v : (int32_t)(0u - (uint32_t)v);
    return s;
  }
  s.var = x;
  return s;
}
bool same_entry_ref(HilTextId a, HilTextId b) {
  return a && b && op_of(a) == OP_R_VAL && op_of(b) == OP_R_VAL && opnds(a)[0] == opnds(b)[0];
}
}  // namespace

// Builds (hi - lo + step) / step, folded as far as the constants allow. The clamp to zero trips is
// applied only when all three are constants; otherwise the expression can be zero or negative when
// it is evaluated, and the caller must allow for that.
HilTextId hilTripCount(HilTextId lo, HilTextId hi, HilTextId st) {
  // A count of an INTEGER*1 or INTEGER*2 range is computed in INTEGER*4:
  // the bounds' difference need not fit their own kind (-128 to 127 is 256
  // trips), and every operand of one operation has the same type.
  auto narrow = [](HilTextId x) {
    uint32_t t = x ? type_of(x) : DT_LONG_INTEGER;
    return t == DT_BYTE_INTEGER || t == DT_SHORT_INTEGER;
  };
  if (narrow(lo) || narrow(hi) || narrow(st)) {
    lo = hilConvertTo(lo, DT_LONG_INTEGER);
    hi = hilConvertTo(hi, DT_LONG_INTEGER);
    st = hilConvertTo(st, DT_LONG_INTEGER);
  }
  uint32_t lt = lo ? type_of(lo) : DT_LONG_INTEGER;
  Split L = split_bound(lo, false), H = split_bound(hi, false), S = split_bound(st, true);
  auto finish = [](HilTextId r) {
    if (r && type_of(r) != DT_LONG_INTEGER) r = hilConvertTo(r, DT_LONG_INTEGER);
    return r;
  };
  // Gives a constant the type of the lower bound, which finish then converts to INTEGER*4 if it
  // differs.
  auto imm = [lt](int32_t v) {
    HilTextId t = hilCreateIntImm(v);
    tx(t)->TxResultType = (uint8_t)lt;
    return t;
  };
  // A zero step makes no trips.
  if (!S.var && S.con == 0) return finish(imm(0));
  if (!L.var && !H.var && !S.var) {
    // Doubles hold these sums exactly, where 32 bits could overflow. From 1 to 10 by 3 gives 12 /
    // 3 = 4 trips, and from 10 to 1 by -3 gives -12 / -3 = 4. A count beyond INT32_MAX, such as
    // the full 32-bit range by 1, is cut to INT32_MAX.
    double q = ((double)H.con - (double)L.con + (double)S.con) / (double)S.con;
    int32_t n = q < 1 ? 0 : q >= 2147483647.0 ? INT32_MAX : (int32_t)q;
    return finish(imm(n));
  }
  // The constant part of hi + step - lo. From 1 to N by 1 it is 0 + 1 - 1 = 0, which leaves just N
  // as the count; from 1 to N by 2 it is 1, which gives (N + 1) / 2.
  int32_t R = (int32_t)((uint32_t)H.con + (uint32_t)S.con - (uint32_t)L.con);
  HilTextId V{};
  bool to_division = false;
  // The same variable in both bounds cancels out: from N to N + 2 by K leaves (K + 2) / K. With
  // equal bounds R is 0 and K / K is one trip.
  if (H.var && L.var && same_entry_ref(H.var, L.var) && S.var) {
    if (R == 0) return finish(imm(1));
    V = S.var;
  } else if (!H.var && S.var && same_entry_ref(L.var, S.var) && L.con == 0) {
    V = hi;
    to_division = true;
  } else {
    if (!H.var && !L.var) {
      V = S.var;
    } else if (!L.var && !S.var) {
      V = H.var;
    } else {
      if (!H.var)
        V = hilCreateUnary(OP_NEG, lt, L.var);
      else if (L.var)
        V = hilCreateBinary(OP_SUB, lt, H.var, L.var);
      else
        V = H.var;
      if (S.var) V = hilCreateBinary(OP_ADD, lt, V, S.var);
    }
  }
  if (!to_division) {
    // From 4 to 4*N by 4 the dividend is exactly 4*N and R is 0, so the count is N and no division
    // is needed. The constant is looked for only as the left factor.
    if (op_of(V) == OP_MUL && R == 0 && !S.var && op_of(HilTextId(opnds(V)[0])) == OP_IMMEDIATE &&
        (int32_t)opnds(HilTextId(opnds(V)[0]))[0] == S.con)
      return finish(HilTextId(opnds(V)[1]));
    // The tree is copied so that the new sum does not share nodes with the loop's bounds.
    if (R != 0) V = hilCreateBinary(OP_ADD, lt, hilCopyTextTree(V), hilCreateIntImm(R));
  }
  // With R equal to 0 this can be a node of the upper bound itself, as for 1 to N by 1; copy it
  // before changing it in place.
  if (!S.var && S.con == 1) return finish(V);
  return finish(hilCreateBinary(OP_DIV, lt, hilCopyTextTree(V), hilCopyTextTree(st)));
}

// The single case matches the value 0, so control goes to target when the condition is false and
// to default_stmt otherwise. Swapping the two arguments inverts the test.
HilStmtId hilCreateIfFlow(HilTextId cond, HilStmtId target, HilStmtId default_stmt) {
  HilStmtId s = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, cond, 1);
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(s.raw()));
  f->DefaultStmt = default_stmt.raw();
  HilCase& c = hilFlowCases(f)[0];
  c.CHOICE_KIND = CHOICE_KIND_EQ;
  c.LowValue = 0;
  c.HighValue = 0;
  c.TargetStmt = target.raw();
  f->Flags |= HF_IS_STRUCTURED;
  return s;
}

HilStmtId hilCreateLeaveLoop(HilStmtId start) {
  HilStmtId s = hilCreateExitStmt(SRC_KIND_F_EXIT, EXIT_KIND_LEAVE_LOOP, start);
  auto* e = reinterpret_cast<HilExitStmt*>(hilStmt(s.raw()));
  e->EndExpr = 0;
  e->NextExit = 0;
  return s;
}

// Unlike hilCreateLeaveLoop, which clears the end expression, this one records the caller's.
HilStmtId hilCreateLeaveFlow(HilStmtId start, uint32_t end_expr) {
  HilStmtId s = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, start);
  auto* e = reinterpret_cast<HilExitStmt*>(hilStmt(s.raw()));
  e->EndExpr = end_expr;
  e->NextExit = 0;
  return s;
}

// Computes the multipliers, the total size and the constant offset of an array whose bounds are
// all known. With 4-byte elements, extents 5 and 10 in items 0 and 1 and lower bounds of 1, the
// multipliers are 40 and 4, the offset is -44 and the size is 200.
void hilSetArrayLayout(HilDictId v) {
  if (!hil_services.array_elem_size || !hil_services.new_immediate) {
    HIL_REPORT("hilutilc", "hilSetArrayLayout: the Scalarizer's services are not registered");
    return;
  }
  HilVariable* var = hilVar(v.raw());
  if (!var || var->h.DictKind != DICT_KIND_VARIABLE) return;
  HilTextId size_text{};
  uint32_t s = (uint32_t)hil_services.array_elem_size(v, &size_text);
  // The pointer is fetched again so that none obtained before the service call is used after it.
  var = hilVar(v.raw());
  if (var->Flags & HV_IsPadded) s *= 2;
  // A component of an array of structures (S%C, S%D%C): its elements lie
  // a structure of the outermost array apart, and its size stays the one
  // it was given.
  uint32_t top = v.raw();
  // The step limit ends the climb even if the owner links were to form a cycle.
  for (int depth = 0; depth < 64; ++depth) {
    HilVariable* t = hilVar(top);
    HilVariable* o = t && (t->Flags & HV_IsComponent) ? hilVar(t->Owner) : nullptr;
    if (!o || o->h.DictKind != DICT_KIND_VARIABLE || o->h.DictType != DT_DERIVED_TYPE || o->h.DictRank <= 0) break;
    top = t->Owner;
  }
  bool component = top != v.raw();
  if (component) {
    s = (uint32_t)hil_services.array_elem_size(HilDictId(top), &size_text);
    if (hilVar(top)->Flags & HV_IsPadded) s *= 2;
    var = hilVar(v.raw());
    if (!s) return;
  }
  uint32_t desc = var->Descriptor;
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(desc));
  if (!ad || ad->h.DESC_KIND != DESC_KIND_ARRAY) return;
  uint32_t o = 0;
  // The last bound item has the smallest stride, so the items are walked from the last to the
  // first while s grows from the element size to the size of the whole array.
  for (int32_t i = ad->Rank; i-- > 0;) {
    HilBoundItem& b = hilBoundItems(ad)[i];
    int32_t extent = 0, lower = 0;
    // Both the extent and the lower bound must be constants: a layout
    // with an unknown lower bound has no constant offset.
    if (!integer_constant(HilTextId(b.Extent), &extent) || !integer_constant(HilTextId(b.LowerBound), &lower))
      return;
    // Moves the offset back by the lower bound, so that multiplier times subscript, summed over
    // the dimensions, lands on the first element. For 4 bytes and a lower bound of 1 this
    // subtracts 4. The unsigned arithmetic lets negative offsets wrap correctly.
    o -= s * (uint32_t)lower;
    int32_t m = 0;
    // A multiplier that already has the right constant value is kept, so repeating the layout adds
    // no new immediates for it.
    if (!integer_constant(HilTextId(b.Multiplier), &m) || (uint32_t)m != s)
      b.Multiplier = hil_services.new_immediate((int32_t)s, DT_LONG_INTEGER).raw();
    s *= (uint32_t)extent;
  }
  // For a component, s now reflects the stride of the enclosing structure and not the storage of
  // the component, so it must not be recorded as its size.
  if (!component) {
    ad->h.DescSize = s;
    hilSetDictSize(v, s);
  }
  ad->RelativeVO = hil_services.new_immediate((int32_t)o, DT_LONG_INTEGER).raw();
}

// Answers from the padding option and the type code first. Only the types left over need the tree
// walk, where one reference to a variable already marked as promoted is enough to refuse.
int hilMayPromoteExpr(HilTextId x) {
  if (!hilOptionBool(HIL_OPT_PADDING, 0)) return 0;
  uint32_t t = type_of(x);
  if (t == DT_FORTRAN_CHARACTER || t == DT_FORTRAN_BYTE || t == DT_MBCS_CHARACTER || t == DT_DERIVED_TYPE)
    return 0;
  if ((t >= 1 && t <= 8) || (t >= 15 && t <= 18)) return 1;
  uint32_t slot = x.raw();
  for (HilTextId p = TxPreorderFirst(&slot); p; p = TxPreorderNext()) {
    if (!is_ref_op(op_of(p))) continue;
    HilVariable* v = hilVar(opnds(p)[0]);
    if (v && v->h.DictKind == DICT_KIND_VARIABLE && (v->Flags & HV_IsPromoted)) {
      // Ends the shared traversal before returning in the middle of it.
      TxPreorderBreak();
      return 0;
    }
  }
  return 1;
}

// Linear forms.
namespace {
// A linear form in 64 bits while it is combined; a term that leaves the
// 32-bit range makes the whole subexpression the remainder.
struct Form {
  // Stands for the sum of c[i] times the i-th listed variable, plus k, plus rem. With the list I,
  // J, the expression 2*I + J - 3 is c = {2, 1}, k = -3 and a null rem.
  std::vector<int64_t> c;
  int64_t k = 0;
  HilTextId rem{};
  explicit Form(uint32_t n) : c(n, 0) {}
  // True only when no variable and no remainder is left, so k is the entire value.
  bool constant() const {
    if (rem) return false;
    for (int64_t v : c)
      if (v) return false;
    return true;
  }
  bool fits() const {
    if (k < INT32_MIN || k > INT32_MAX) return false;
    for (int64_t v : c)
      if (v < INT32_MIN || v > INT32_MAX) return false;
    return true;
  }
  // Falls back to keeping x as one opaque term. Coefficients and constant are cleared because x
  // already contains them.
  void whole(HilTextId x) {
    for (int64_t& v : c) v = 0;
    k = 0;
    rem = x;
  }
};

// Returns the index into Form::c and the coefficient table, or -1 for a variable that is not
// listed.
int32_t list_position(LINKED_LIST* vars, uint32_t dict) {
  int32_t i = 0;
  for (LINKED_LIST_NODE* n = LnkListFirst(vars); n; n = LnkListNext(vars, n), ++i)
    if (reinterpret_cast<HilVarListNode*>(n)->Dict == dict) return i;
  return -1;
}

uint32_t list_dict(LINKED_LIST* vars, uint32_t i) {
  LINKED_LIST_NODE* n = LnkListFirst(vars);
  while (n && i--) n = LnkListNext(vars, n);
  return n ? reinterpret_cast<HilVarListNode*>(n)->Dict : 0;
}

// Terms in list order, then the remainder, then the constant.
HilTextId rebuild(const Form& f, LINKED_LIST* vars) {
  HilTextId r{};
  uint32_t i = 0;
  for (LINKED_LIST_NODE* n = LnkListFirst(vars); n && i < f.c.size(); n = LnkListNext(vars, n), ++i) {
    if (!f.c[i]) continue;
    HilTextId ref = hilCreateUnary(OP_R_VAL, DT_LONG_INTEGER, HilTextId(reinterpret_cast<HilVarListNode*>(n)->Dict));
    // The running sum starts as null, and hilCreateBinary drops the zero and unit factors, so a
    // coefficient of 1 leaves the bare reference.
    r = hilCreateBinary(OP_ADD, 0, r, hilCreateBinary(OP_MUL, 0, hilCreateIntImm((int32_t)f.c[i]), ref));
  }
  r = hilCreateBinary(OP_ADD, 0, r, f.rem);
  // If there are no other terms this returns the constant node itself, so a form that cancels
  // completely gives an immediate 0 and not null.
  return hilCreateBinary(OP_ADD, 0, r, hilCreateIntImm((int32_t)f.k));
}

// Fills f, which must arrive zeroed, with the linear form of x. A null x leaves it at 0. Operands
// are parsed into forms of their own and combined, and whatever is not linear ends up in the
// remainder.
void parse(HilTextId x, LINKED_LIST* vars, Form& f) {
  HilText* t = tx(x);
  if (!t) return;
  uint32_t op = t->OpCode;
  uint32_t* o = hilTxOpnds(t);
  size_t n = f.c.size();
  switch (op) {
    case OP_NOOP: return;
    case OP_L_VAL:
    case OP_R_VAL: {
      HilDict* d = hilDict(o[0]);
      if (d && d->DictKind == DICT_KIND_VARIABLE) {
        int32_t i = list_position(vars, o[0]);
        // A listed variable gets the coefficient 1; one outside the list, or beyond the n slots,
        // becomes the remainder.
        if (i >= 0 && (size_t)i < n)
          f.c[(size_t)i] = 1;
        else
          f.rem = x;
        return;
      }
      if (!d || d->DictKind != DICT_KIND_LITERAL) {
        f.rem = x;
        return;
      }
      [[fallthrough]];
    }
    case OP_IMMEDIATE: {
      int32_t v = 0;
      if (integer_constant(x, &v))
        f.k = v;
      else
        f.rem = x;
      return;
    }
    case OP_PAREN: parse(HilTextId(o[0]), vars, f); return;
    case OP_ADD:
    case OP_SUB: {
      Form a(n), b(n);
      parse(HilTextId(o[0]), vars, a);
      parse(HilTextId(o[1]), vars, b);
      int64_t s = op == OP_ADD ? 1 : -1;
      for (size_t i = 0; i < n; ++i) f.c[i] = a.c[i] + s * b.c[i];
      f.k = a.k + s * b.k;
      // Checked before the remainder is built: on failure x is kept as a unit, so a coefficient is
      // never cut down to 32 bits when it is stored.
      if (!f.fits()) return f.whole(x);
      f.rem = hilCreateBinary(op, 0, a.rem, b.rem);
      return;
    }
    case OP_NEG: {
      Form a(n);
      parse(HilTextId(o[0]), vars, a);
      for (size_t i = 0; i < n; ++i) f.c[i] = -a.c[i];
      f.k = -a.k;
      if (!f.fits()) return f.whole(x);
      f.rem = hilCreateUnary(OP_NEG, 0, a.rem);
      return;
    }
    case OP_MUL: {
      Form a(n), b(n);
      parse(HilTextId(o[0]), vars, a);
      parse(HilTextId(o[1]), vars, b);
      // A product is linear only if one factor is a constant: 3 * (I + 1) gives the coefficient 3
      // and the constant 3. For (I + 1) * (J + 2) both factors are rebuilt in simplified form and
      // their product becomes the remainder.
      const Form* q = a.constant() ? &a : b.constant() ? &b : nullptr;
      if (!q) {
        HilTextId l = rebuild(a, vars), r = rebuild(b, vars);
        f.rem = hilCreateBinary(OP_MUL, 0, l, r);
        return;
      }
      const Form& other = q == &a ? b : a;
      for (size_t i = 0; i < n; ++i) f.c[i] = q->k * other.c[i];
      f.k = q->k * other.k;
      if (!f.fits()) return f.whole(x);
      if (other.rem) f.rem = hilCreateBinary(OP_MUL, 0, hilCreateIntImm((int32_t)q->k), other.rem);
      return;
    }
    case OP_DIV: {
      Form dv(n);
      parse(HilTextId(o[1]), vars, dv);
      // Only a known nonzero divisor can be distributed; otherwise the division is kept as it
      // stands.
      if (!dv.constant() || dv.k == 0) return f.whole(x);
      int64_t d = dv.k;
      Form a(n);
      parse(HilTextId(o[0]), vars, a);
      if (d == 1) {
        f = a;
        return;
      }
      if (a.constant()) {
        // The 64-bit quotient of -2147483648 and -1 is 2147483648, which the range check rejects,
        // so that division is kept unfolded.
        f.k = a.k / d;
        if (!f.fits()) return f.whole(x);
        return;
      }
      if (a.rem) return f.whole(x);
      // Truncation makes term by term division valid only when everything divides exactly. (4*I +
      // 8) / 4 becomes I + 2, but (4*I + 2) / 4 must stay: for I = -1 it is -2 / 4 = 0, while
      // dividing the terms would give -1.
      if (a.k % d) return f.whole(x);
      for (size_t i = 0; i < n; ++i)
        if (a.c[i] % d) return f.whole(x);
      for (size_t i = 0; i < n; ++i) f.c[i] = a.c[i] / d;
      f.k = a.k / d;
      if (!f.fits()) return f.whole(x);
      return;
    }
    default:
      if (unexpected_in_linear(op)) HIL_REPORT("hilutilc", "ParseExpr:  #1.\n");
      f.rem = x;
      return;
  }
}

// Allocates one entry for each variable and one more for the constant and the remainder. The
// caller releases it with QRL_FREE.
HIL_SA_TABLE_ENTRY* new_table(uint32_t n) {
  return static_cast<HIL_SA_TABLE_ENTRY*>(
      QRL_CALLOC((uint32_t)sizeof(HIL_SA_TABLE_ENTRY) * (n + 1), LT_ASTI, "HIL_SA_TABLE_ENTRY"));
}

void store(const Form& f, HIL_SA_TABLE_ENTRY* table) {
  size_t n = f.c.size();
  for (size_t i = 0; i < n; ++i) table[i].Coefficient = (int32_t)f.c[i];
  table[n].Coefficient = (int32_t)f.k;
  table[n].Remainder = f.rem.raw();
}
}  // namespace

// The table must have n + 1 entries, and its first n follow the order of the variable list.
void ParseExpr(HilTextId x, uint32_t n, LINKED_LIST* vars, HIL_SA_TABLE_ENTRY* table) {
  Form f(n);
  parse(x, vars, f);
  store(f, table);
}

// Collects the variables of x, gets the coefficients from ParseExpr and builds the sum again, so I
// + 2*J - I + 3 becomes 2*J + 3. For other opcodes x itself is returned, and for an assignment
// whose sides did not change too, so comparing the result with x shows whether anything was
// rewritten.
HilTextId SimplifyExpr(HilTextId x) {
  HilText* t = tx(x);
  if (!t) return HilTextId();
  uint32_t op = t->OpCode;
  uint32_t* o = hilTxOpnds(t);
  switch (op) {
    case OP_ASSIGN: {
      HilTextId a(o[0]), b(o[1]);
      HilTextId sa = SimplifyExpr(a), sb = SimplifyExpr(b);
      if (sa == a && sb == b) return x;
      return hilCreateBinary(OP_ASSIGN, 0, sa, sb);
    }
    case OP_PAREN: {
      HilTextId a(o[0]);
      HilTextId sa = SimplifyExpr(a);
      // The parentheses are dropped only if what they enclose was rewritten.
      return sa != a ? sa : x;
    }
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_NEG: break;
    default:
      if (unexpected_in_linear(op)) HIL_REPORT("hilutilc", "SimplifyExpr:  #2.\n");
      return x;
  }
  LINKED_LIST* vars = LnkListCreate(LT_ASTI);
  uint32_t slot = x.raw();
  for (HilTextId p = TxPreorderFirst(&slot); p; p = TxPreorderNext()) {
    uint32_t pop = op_of(p);
    switch (pop) {
      case OP_NOOP:
      case OP_IMMEDIATE:
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_DIV:
      case OP_NEG:
      case OP_PAREN: break;
      case OP_L_VAL:
      case OP_R_VAL: {
        uint32_t d = opnds(p)[0];
        HilDict* e = hilDict(d);
        // Each variable is listed once, at its first appearance, because its list position selects
        // its single coefficient.
        if (e && e->DictKind == DICT_KIND_VARIABLE && list_position(vars, d) < 0) {
          auto* node = reinterpret_cast<HilVarListNode*>(LnkListNewNode(vars, sizeof(HilVarListNode)));
          node->Dict = d;
          LnkListAppend(vars, &node->link);
        }
        break;
      }
      default:
        if (unexpected_in_linear(pop))
          HIL_REPORT("hilutilc", "SimplifyExpr:  #1.\n");
        else
          TxPreorderSkipChildren();
        break;
    }
  }
  uint32_t n = (uint32_t)LnkListCount(vars);
  HIL_SA_TABLE_ENTRY* table = new_table(n);
  ParseExpr(x, n, vars, table);
  HilTextId r{};
  for (uint32_t i = 0; i < n; ++i) {
    // A coefficient is zero when a variable cancelled out or occurs only inside the remainder.
    if (!table[i].Coefficient) continue;
    HilTextId ref = hilCreateUnary(OP_R_VAL, DT_LONG_INTEGER, HilTextId(list_dict(vars, i)));
    r = hilCreateBinary(OP_ADD, 0, r, hilCreateBinary(OP_MUL, 0, hilCreateIntImm(table[i].Coefficient), ref));
  }
  r = hilCreateBinary(OP_ADD, 0, r, HilTextId(table[n].Remainder));
  r = hilCreateBinary(OP_ADD, 0, r, hilCreateIntImm(table[n].Coefficient));
  QRL_FREE(table);
  LnkListFree(vars);
  return r;
}

// Reads the code from the procedure descriptor of the called entry, and gives 0 if the call or the
// descriptor is of another kind.
uint32_t hilIntrinsicCode(HilTextId call) {
  if (op_of(call) != OP_INTRINSIC) return 0;
  HilVariable* fn = hilVar(opnds(call)[0]);
  auto* pd = fn && fn->h.DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilProcDesc*>(hilDesc(fn->Descriptor))
                                                         : nullptr;
  return pd && pd->h.DESC_KIND == DESC_KIND_PROCEDURE ? pd->FunctionCode : 0;
}

// Returns 0 for a < b, 1 for equal, 2 for a > b and 3 when the order is not known.
int hilCompareIntExpr(HilTextId a, HilTextId b) {
  if (op_of(a) == OP_INTRINSIC && op_of(b) == OP_INTRINSIC && opnds(a)[0] == opnds(b)[0]) {
    uint32_t code = hilIntrinsicCode(a);
    // Two inquiries of the same function are equal if their first two arguments match, even though
    // the linear form would treat each call as opaque.
    if ((code == IF_F_LBOUND || code == IF_F_SIZE || code == IF_F_UBOUND) && opnds(a)[3] >= 2 &&
        opnds(b)[3] >= 2) {
      auto same = [&](uint32_t i) {
        HilTextId x(opnds(a)[4 + i]), y(opnds(b)[4 + i]);
        // Matches the opcode and the first operand word: the same entry for a variable reference,
        // the same value for an immediate.
        return tx(x) && tx(y) && op_of(x) == op_of(y) && opnds(x)[0] == opnds(y)[0];
      };
      if (same(0) && same(1)) return 1;
    }
  }
  // Two constants are ordered as they are: their difference may not fit.
  int32_t va = 0, vb = 0;
  // For example, 2147483647 and -1 differ by 2147483648, which would wrap to a negative number and
  // reverse the answer.
  if (integer_constant(a, &va) && integer_constant(b, &vb)) return va < vb ? 0 : va == vb ? 1 : 2;
  HilTextId d = SimplifyExpr(hilCreateBinary(OP_SUB, 0, a, b));
  int32_t v = 0;
  if (d && !integer_constant(d, &v)) return 3;
  return v < 0 ? 0 : v == 0 ? 1 : 2;
}
