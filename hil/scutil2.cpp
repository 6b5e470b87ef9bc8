// The Scalarizer's data sizes: the byte size of one data element of a
// dictionary entry or of what a reference expression denotes, literal
// values, and the extents of array-valued expressions.
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "support/interr.h"
#include "support/qrlstor.h"

// Works out how many bytes one data element of a dictionary entry or expression takes, reads small
// integer literals, and lists the extents of array expressions. A positive result is a constant
// size, while -1 means that *st holds a text to evaluate at run time or that no size was found.
// ScGetExprDataSize and the helpers behind it call each other down the tree, and hand over to
// ScGetDictDataSize where an item names an entry of the wanted type. Extent lists run from the
// last Fortran dimension to the first and live in scratch storage.
#define SC_CHECK(...) internal_check_report("scutil2", __LINE__, __VA_ARGS__)

namespace {

HilText* tx(HilTextId t) { return hilText(t.raw()); }
uint32_t opnd(HilTextId t, uint32_t i) { return hilTxOpnds(tx(t))[i]; }
HilTextId topnd(HilTextId t, uint32_t i) { return HilTextId(opnd(t, i)); }

int32_t const_value(HilTextId t, int* known) {
  *known = 0;
  return t ? GetIntVal(t, known) : 0;
}

HilArrayDesc* array_desc(HilDict* d) {
  if (!d || d->DictKind != DICT_KIND_VARIABLE) return nullptr;
  HilDesc* desc = hilDesc(reinterpret_cast<HilVariable*>(d)->Descriptor);
  return desc && desc->DESC_KIND == DESC_KIND_ARRAY ? reinterpret_cast<HilArrayDesc*>(desc) : nullptr;
}

// The text operands of t from the last to the first (the counted list,
// then the fixed operands).
template <class F>
bool for_text_operands_backwards(HilTextId t, F visit) {
  // Operands that aren't texts, such as dictionary indexes, and null ones never reach visit. The
  // walk ends at the first visit that returns true, and the result tells whether one did.
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = n; i-- > 0;) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId o = topnd(t, i);
    if (o && visit(o)) return true;
  }
  return false;
}

// A call of an intrinsic with two arguments, of type DT_LONG_INTEGER.
HilTextId intrinsic_call2(HilDictId fn, HilTextId a, HilTextId b) {
  HilTextId c = hilCreateText(2, OP_INTRINSIC);
  HilText* t = tx(c);
  // Operand 0 names the function; the two arguments sit in slots 4 and 5, behind the fixed
  // operands, where call_arg looks for them.
  hilTxOpnds(t)[0] = fn.raw();
  hilTxOpnds(t)[4] = a.raw();
  hilTxOpnds(t)[5] = b.raw();
  t->TxResultType = DT_LONG_INTEGER;
  return c;
}

HilTextId binary(uint32_t op, HilTextId a, HilTextId b) {
  HilTextId c = hilCreateText(0, op);
  hilTxOpnds(tx(c))[0] = a.raw();
  hilTxOpnds(tx(c))[1] = b.raw();
  tx(c)->TxResultType = DT_LONG_INTEGER;
  return c;
}

// The value form of an argument: a temporary's operand in place of the
// temporary, a copy, and the right-hand side form of a reference.
HilTextId value_copy(HilTextId t) {
  // Only one level of temporary is removed. The copy is needed because callers hang the result
  // under a new item while t stays in its own tree.
  if (tx(t)->OpCode == OP_L_TEMP || tx(t)->OpCode == OP_R_TEMP) t = topnd(t, 0);
  return hilChangeTxSide(hilCopyTextTree(t), 2);
}

// Argument i of an intrinsic call (null when absent).
HilTextId call_arg(HilTextId t, uint32_t i) {
  uint32_t fixed = (uint32_t)hilOpTable[tx(t)->OpCode].NumFixedOpnds;
  return i + fixed < hilTxNumOpnds(t) ? topnd(t, fixed + i) : HilTextId();
}

int32_t expr_size(HilTextId t, uint32_t type, HilTextId* st);

int32_t walk_size(HilTextId t, uint32_t type, HilTextId* st) {
  // Stays -1, with *st null, when no operand answers. An operand that gives 0 and no text doesn't
  // stop the search, so an earlier one can still supply the size.
  int32_t result = -1;
  for_text_operands_backwards(t, [&](HilTextId o) {
    HilTextId ot{};
    int32_t r = ScGetExprDataSize(o, type, &ot);
    if (r > 0 || ot) {
      result = r;
      *st = ot;
      return true;
    }
    return false;
  });
  return result;
}

int32_t intrinsic_size(HilTextId t, uint32_t type, HilTextId* st) {
  switch (ScGetIntrinsicId(t)) {
    case IF_F_ACHAR:
    case IF_F_CHAR:
      return 1;
    case IF_F_ADJUSTL:
    case IF_F_ADJUSTR: {
      HilTextId a = call_arg(t, 0);
      return a ? ScGetExprDataSize(a, tx(a)->TxResultType, st) : walk_size(t, type, st);
    }
    case IF_F_REPEAT: {
      HilTextId a = call_arg(t, 0), n = call_arg(t, 1);
      if (!a || !n) return walk_size(t, type, st);
      HilTextId at{};
      int32_t s = ScGetExprDataSize(a, tx(a)->TxResultType, &at);
      int known = 0;
      int32_t copies = const_value(n, &known);
      // A negative count gives an empty string: for a 2-byte string, 3 copies give 6 and -1 copies
      // give 0.
      if (s >= 0 && known) return s * (copies < 0 ? 0 : copies);
      if (s == 0) return 0;
      // A run-time count, or a string of run-time length: the product
      // evaluated at run time.
      HilTextId size = s > 0 ? ScNewImmediate(s, DT_LONG_INTEGER) : hilCopyTextTree(at);
      *st = binary(OP_MUL, size, value_copy(n));
      // ScGetExprDataSize turns this 0 into -1 because *st is set.
      return 0;
    }
    case IF_F_TRANSFER: {
      HilTextId mold = call_arg(t, 1);
      if (!mold) return walk_size(t, type, st);
      // The result has the type of the mold, whatever type the caller asked for. Derived types and
      // characters need a look at the mold itself; other types have a fixed size in the table.
      uint32_t mt = tx(mold)->TxResultType;
      if (mt == DT_DERIVED_TYPE || mt == DT_FORTRAN_CHARACTER) return ScGetExprDataSize(mold, mt, st);
      return mt < DT_LAST ? (int32_t)hilTypeSize[mt] : 0;
    }
    case IF_F_MERGE: {
      // the length of TSOURCE (FSOURCE has the same)
      HilTextId a = call_arg(t, 0);
      return a && tx(a)->TxResultType == type ? ScGetExprDataSize(a, type, st) : walk_size(t, type, st);
    }
    case IF_F_TRIM:
      SC_CHECK("TRIM fcn is not supposed to be encountered here\n");
      return walk_size(t, type, st);
    default:
      return walk_size(t, type, st);
  }
}

// One side of a concatenation as a size text.
HilTextId concat_side(HilTextId operand, int32_t size, HilTextId text) {
  // A constant side becomes an immediate. The text of a nested concatenation is already a sum of
  // sides treated here, so it goes in as it is. Another text could be negative at run time and is
  // held to at least 0.
  if (size >= 0) return ScNewImmediate(size, DT_LONG_INTEGER);
  if (tx(operand)->OpCode == OP_CONCAT) return text;
  return intrinsic_call2(ScMax0Func(), text, ScNewImmediate(0, DT_LONG_INTEGER));
}

int32_t expr_size(HilTextId t, uint32_t type, HilTextId* st) {
  HilText* item = tx(t);
  switch (item->OpCode) {
    case OP_L_VAL:
    case OP_R_VAL:
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
      // The caller is after data of the given type. An item of another type is only a way to it,
      // so its operands are searched instead.
      if (item->TxResultType == type) return ScGetDictDataSize(HilDictId(opnd(t, 0)), st);
      return walk_size(t, type, st);
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: {
      HilDict* d = hilDict(opnd(t, 0));
      if (d && d->DictType == type) return ScGetDictDataSize(HilDictId(opnd(t, 0)), st);
      return walk_size(t, type, st);
    }
    case OP_CALL: {
      if (item->TxResultType == DT_POINTER) {
        HilDict* fn = hilDict(opnd(t, 0));
        if (!fn || fn->DictType != DT_POINTER) {
          SC_CHECK("Expect DT_POINTER.\n");
          return walk_size(t, type, st);
        }
        uint32_t target = fn->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(fn)->ShadowVar : 0;
        HilDict* e = hilDict(target);
        if (e && e->DictType == type) return ScGetDictDataSize(HilDictId(target), st);
        return walk_size(t, type, st);
      }
      if (item->TxResultType == type) return ScGetDictDataSize(HilDictId(opnd(t, 0)), st);
      return walk_size(t, type, st);
    }
    case OP_L_TEMP:
      return ScGetExprDataSize(topnd(t, 0), type, st);
    case OP_L_SUBSTRING:
    case OP_R_SUBSTRING: {
      // Operands 1 and 2 are the bounds, and the length is the trip count of a loop over them by
      // 1: c(3:7) gives 7 - 3 + 1 = 5. The bounds are copied so that the substring keeps its own.
      HilTextId lb = topnd(t, 1), ub = topnd(t, 2);
      *st = hilTripCount(lb ? hilCopyTextTree(lb) : HilTextId(), ub ? hilCopyTextTree(ub) : HilTextId(),
                         ScNewImmediate(1, DT_LONG_INTEGER));
      int known = 0;
      int32_t v = const_value(*st, &known);
      if (!known) return -1;
      // An empty substring such as c(5:3) must drop its text, or ScGetExprDataSize would turn the
      // 0 into -1 and a constant length would look like a run-time one.
      if (v <= 0) {
        *st = HilTextId();
        return v < 0 ? 0 : v;
      }
      return v;
    }
    case OP_INTRINSIC:
      return intrinsic_size(t, type, st);
    case OP_CONV: {
      HilText* o = tx(topnd(t, 0));
      if (o && (o->TxResultType == DT_FORTRAN_BYTE || o->TxResultType == DT_FORTRAN_CHARACTER)) return 1;
      return walk_size(t, type, st);
    }
    case OP_CONCAT: {
      HilTextId a = topnd(t, 0), b = topnd(t, 1), ta{}, tb{};
      // A missing side counts as 0 bytes. Two constant sides are added in 64 bits, so the
      // comparison with INT32_MAX sees the true sum. With a run-time side, 'ab' // c becomes the
      // sum of 2 and MAX0(length of c, 0), and -1 is returned.
      int32_t s1 = a ? ScGetExprDataSize(a, type, &ta) : 0;
      int32_t s2 = b ? ScGetExprDataSize(b, type, &tb) : 0;
      // A sum past the largest length is cut to it (semantics reported it).
      if (s1 >= 0 && s2 >= 0) return int64_t{s1} + s2 > INT32_MAX ? INT32_MAX : s1 + s2;
      *st = binary(OP_ADD, a ? concat_side(a, s1, ta) : ScNewImmediate(0, DT_LONG_INTEGER),
                   b ? concat_side(b, s2, tb) : ScNewImmediate(0, DT_LONG_INTEGER));
      return -1;
    }
    default:
      return walk_size(t, type, st);
  }
}

}  // namespace

// Gives 0 for anything but a literal, which a caller can't tell from a literal 0. At most four
// bytes are read, lowest first, so a longer integer yields its low 32 bits.
int32_t ScLiteralValue(HilDictId literal) {
  HilDict* d = hilDict(literal.raw());
  if (!d || d->DictKind != DICT_KIND_LITERAL) return 0;
  uint8_t b[4] = {0, 0, 0, 0};
  memcpy(b, hilLitValue(reinterpret_cast<HilLiteral*>(d)), d->DictSize < 4 ? d->DictSize : 4);
  // An INTEGER*1 or INTEGER*2 literal is signed: -61_1 is -61, not 195.
  if (d->DictType == DT_BYTE_INTEGER) return (int8_t)b[0];
  // The bytes FE FF make 0xFFFE, which the cast turns into -2.
  if (d->DictType == DT_SHORT_INTEGER) return (int16_t)((uint32_t)b[0] | (uint32_t)b[1] << 8);
  return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

int32_t ScGetDictDataSize(HilDictId entry, HilTextId* st) {
  *st = HilTextId();
  if (!entry) {
    SC_CHECK("Don't have a correct DictIdx to get the data size.\n");
    return 0;
  }
  HilDict* e = hilDict(entry.raw());
  if (!e) return 0;
  // A function stands for its result, a pointer for its target.
  if (e->DictKind == DICT_KIND_VARIABLE) {
    auto* v = reinterpret_cast<HilVariable*>(e);
    HilDesc* pd = hilDesc(v->Descriptor);
    if (pd && pd->DESC_KIND == DESC_KIND_PROCEDURE && (reinterpret_cast<HilProcDesc*>(pd)->Flags & HP_IS_FUNCTION) &&
        hilDict(v->ShadowVar))
      e = hilDict(v->ShadowVar);
  }
  // Comes after the function step because a function's result may itself be a pointer; the two
  // steps together then lead to the target.
  if (e->DictKind == DICT_KIND_VARIABLE && e->DictType == DT_POINTER) {
    HilDict* target = hilDict(reinterpret_cast<HilVariable*>(e)->ShadowVar);
    if (target) e = target;
  }
  if (e->DictType == DT_FORTRAN_BYTE) return 1;
  if (e->DictRank == 0 && e->DictSize != 0) return (int32_t)e->DictSize;
  if (e->DictType == DT_FORTRAN_CHARACTER) {
    if (e->DictKind == DICT_KIND_VARIABLE) {
      HilTextId len(reinterpret_cast<HilVariable*>(e)->CharLength);
      int known = 0;
      // A constant length is returned alone, with *st null. Otherwise *st becomes the entry's own
      // length text, not a copy.
      int32_t v = const_value(len, &known);
      if (known) return v;
      *st = len;
      return -1;
    }
    if (e->DictKind == DICT_KIND_LITERAL) {
      *st = ScNewImmediate((int32_t)e->DictSize, DT_LONG_INTEGER);
      return (int32_t)e->DictSize;
    }
    SC_CHECK("Unexpected DICT_KIND.\n");
    return 0;
  }
  if (e->DictRank == 0) {
    SC_CHECK("Fail to get a data size of a scalar.\n");
    return 0;
  }
  HilArrayDesc* ad = array_desc(e);
  if (!ad || ad->Rank <= 0) {
    SC_CHECK("Expect DESC_KIND_ARRAY.\n");
    return 0;
  }
  HilDesc* td = hilDesc(ad->Typedef);
  // A derived-type component of an array of structures (S%C): its
  // elements lie a structure apart, and each is as long as its type.
  if (e->DictKind == DICT_KIND_VARIABLE && (reinterpret_cast<HilVariable*>(e)->Flags & HV_IsComponent) && td &&
      td->DescSize > 0) {
    *st = ScNewImmediate((int32_t)td->DescSize, DT_LONG_INTEGER);
    return (int32_t)td->DescSize;
  }
  *st = HilTextId(hilBoundItems(ad)[ad->Rank - 1].Multiplier);
  // The last bound item belongs to the first Fortran dimension, so its multiplier is the byte
  // distance between neighbouring elements: 8 for 8-byte reals stored without gaps. If it isn't
  // constant, the size in the type descriptor is used instead.
  int known = 0;
  int32_t m = const_value(*st, &known);
  if (known) return m;
  int32_t size = td ? (int32_t)td->DescSize : 0;
  *st = ScNewImmediate(size, DT_LONG_INTEGER);
  return size;
}

int32_t ScGetArrayElemSize(HilDictId array, HilTextId* st) {
  *st = HilTextId();
  HilDict* d = hilDict(array.raw());
  if (!d) return 0;
  if (d->DictRank <= 0) SC_CHECK("Input must be an array ");
  if (d->DictType == DT_DERIVED_TYPE || d->DictType == DT_FORTRAN_CHARACTER) return ScGetDictDataSize(array, st);
  uint32_t size = d->DictType < DT_LAST ? hilTypeSize[d->DictType] : 0;
  // A padded entry takes twice the size of its type, so 4 bytes become 8.
  if (d->DictKind == DICT_KIND_VARIABLE && (reinterpret_cast<HilVariable*>(d)->Flags & HV_IsPadded)) size *= 2;
  return (int32_t)size;
}

int32_t ScGetExprDataSize(HilTextId t, uint32_t type, HilTextId* st) {
  *st = HilTextId();
  if (!t || !tx(t)) {
    SC_CHECK("Root is a null index.\n");
    return 0;
  }
  int32_t r = expr_size(t, type, st);
  // Callers recognize a run-time size by -1, so a 0 that came with a text is changed here. A
  // positive size may come with a text too, as a constant substring length does.
  if (r <= 0 && *st) r = -1;
  return r;
}

// ---------------------------------------------------------------------------
// Extent lists.

namespace {

HilTextId size_call(HilTextId sub, HilDict* s, int32_t rank, uint32_t position) {
  HilTextId ref{};
  HilTextId ptr = topnd(sub, 1);
  if (ptr) {
    ref = hilCreateText(0, OP_L_INDIRECT);
    hilTxOpnds(tx(ref))[1] = hilCopyTextTree(ptr).raw();
  } else {
    ref = hilCreateText(0, OP_L_VAL);
  }
  hilTxOpnds(tx(ref))[0] = opnd(sub, 0);
  tx(ref)->TxResultType = s->DictType;
  tx(ref)->TxResultRank = (int8_t)rank;
  // Subscripts are held last dimension first, while SIZE numbers dimensions from 1 at the first:
  // in rank 3, position 0 asks for dimension 3 and position 2 for dimension 1.
  return intrinsic_call2(ScSizeFunc(), ref, ScNewImmediate(rank - (int32_t)position, DT_LONG_INTEGER));
}

}  // namespace

// For a null or scalar t, *out stays null. Otherwise the list has room for one entry per dimension
// of the result and one more, all cleared at first. An entry may be a text that still belongs to
// the tree or the descriptor.
void ScGetExtentList(HilTextId t, HilTextId** out, int* all_constant) {
  *all_constant = 0;
  *out = nullptr;
  HilText* item = t ? tx(t) : nullptr;
  if (!item || item->TxResultRank <= 0) return;
  int32_t count = item->TxResultRank;
  auto* list = static_cast<HilTextId*>(
      QRL_CALLOC((uint32_t)(count + 1) * sizeof(HilTextId), ScScratchLifetime(), "TX_INDEX"));
  *out = list;
  if (item->OpCode == OP_L_SUBSCRIPT || item->OpCode == OP_R_SUBSCRIPT) {
    HilDict* s = hilDict(opnd(t, 0));
    HilArrayDesc* d = array_desc(s);
    int32_t rank = d ? d->Rank : s ? s->DictRank : 0;
    *all_constant = 1;
    uint32_t n = hilTxNumOpnds(t), fixed = (uint32_t)hilOpTable[item->OpCode].NumFixedOpnds;
    int32_t k = 0;
    // Only subscripts with a rank add an entry. For a(1:5, 3, v) with a vector v, the list gets
    // the extent of v and then 5, and the scalar 3 adds nothing.
    for (uint32_t i = fixed; i < n && k < count; ++i) {
      HilTextId sub = topnd(t, i);
      HilText* si = tx(sub);
      if (!si) continue;
      uint32_t position = i - fixed;
      HilTextId extent{};
      if (si->OpCode == OP_SECTION) {
        int known = 0;
        HilTextId own = topnd(sub, 0);
        const_value(own, &known);
        if (known)
          extent = own;
        else if (d && position < (uint32_t)d->Rank)
          extent = HilTextId(hilBoundItems(d)[position].Extent);
      } else if (si->TxResultRank > 0) {
        HilTextId* inner = nullptr;
        int c = 0;
        ScGetExtentList(sub, &inner, &c);
        if (inner) extent = inner[0];
      } else {
        continue;
      }
      if (!extent) extent = size_call(t, s, rank, position);
      int known = 0;
      const_value(extent, &known);
      if (!known) *all_constant = 0;
      list[k++] = extent;
    }
  } else {
    bool found = false;
    // Array operands of an elementwise operation have the same shape, so one with constant extents
    // ends the search. Until then the first list found is kept, and a later constant one replaces
    // it.
    for_text_operands_backwards(t, [&](HilTextId o) {
      if (tx(o)->TxResultRank <= 0) return false;
      HilTextId* sub = nullptr;
      int c = 0;
      ScGetExtentList(o, &sub, &c);
      if (!sub) return false;
      if (c || !found) {
        int32_t m = tx(o)->TxResultRank < count ? tx(o)->TxResultRank : count;
        for (int32_t j = 0; j < m; ++j) list[j] = sub[j];
        found = true;
      }
      if (c) *all_constant = 1;
      return c != 0;
    });
  }
  if (item->OpCode != OP_INTRINSIC) return;
  uint32_t id = ScGetIntrinsicId(t);
  if (id == IF_F_TRANSPOSE && count >= 2) {
    HilTextId x = list[0];
    list[0] = list[1];
    list[1] = x;
  } else if (id == IF_F_SPREAD) {
    HilTextId dim = call_arg(t, 1), ncopies = call_arg(t, 2);
    int known = 0;
    int32_t dv = const_value(dim, &known);
    if (!known || !ncopies || dv < 1 || dv > count) {
      SC_CHECK("spread w/ var dim not handled \n");
      return;
    }
    // The new dimension is inserted at its place in the reversed order. A source of shape (4,5) is
    // listed as 5, 4; with DIM=3 and NCOPIES=7 the position is 3 - 3 = 0, and the list becomes 7,
    // 5, 4.
    int32_t at = count - dv;
    for (int32_t j = count - 1; j > at; --j) list[j] = list[j - 1];
    list[at] = value_copy(ncopies);
    int nk = 0;
    const_value(list[at], &nk);
    if (!nk) *all_constant = 0;
  }
}
