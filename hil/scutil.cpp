// The Scalarizer's HIL-building utilities: immediates, NOT and assignments,
// the entries of a few intrinsics, extreme floating literals, parent links,
// the intrinsic code of a call, the transformational-intrinsic test,
// scalarized references and the contiguity tests, and the clean-up of
// loops of zero or one trip with the list surgery it needs.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hilsvc.h"
#include "hil/hiltext.h"
#include "hil/scutil.h"
#include "support/qrlstor.h"

// Builds, tests and rewrites HIL text items and statements, which are passed around by id and
// looked up in the HIL tables when needed. The constructors and queries serve two larger jobs:
// turning array references into references to one element, and removing loops that run zero times
// or once. Loop removal starts in ScRemoveTrivialLoops and recurses through ScCleanStmt, which
// pushes one-trip loops on a ScLoopTable, substitutes their index in nested expressions, then
// unlinks or splices statements. List surgery relies on each statement list ending in an EXIT that
// names its parent. Per-item parent links and cached answers live in the side table, indexed like
// the text table.
HilParallelTable* ScTextSideTable = nullptr;
// Id of the scratch lifetime, 0 while there is none. Code that ends the lifetime has to put 0 back
// here, or ScScratchLifetime goes on handing out the dead id.
int32_t ScStmtLifetime = 0;

namespace {

HilText* tx(HilTextId t) { return hilText(t.raw()); }
uint32_t opnd(HilTextId t, uint32_t i) { return hilTxOpnds(tx(t))[i]; }
HilTextId topnd(HilTextId t, uint32_t i) { return HilTextId(opnd(t, i)); }
// Operands from this index on are the variable ones. In a subscript item they are the subscripts,
// so operand i belongs to dimension i - fixed_count(t).
uint32_t fixed_count(HilTextId t) { return (uint32_t)hilOpTable[tx(t)->OpCode].NumFixedOpnds; }
// Gives null for a missing entry and for an entry of another kind, so callers can chain it into
// array_desc_of and test once.
HilVariable* var_of(uint32_t d) {
  HilDict* e = hilDict(d);
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}
HilArrayDesc* array_desc_of(HilVariable* v) {
  HilDesc* d = v ? hilDesc(v->Descriptor) : nullptr;
  return d && d->DESC_KIND == DESC_KIND_ARRAY ? reinterpret_cast<HilArrayDesc*>(d) : nullptr;
}

// The cast is not checked: STMT_KIND has to match T before any field of the result is read.
template <class T>
T* stmt_as(uint32_t s) {
  return reinterpret_cast<T*>(hilStmt(s));
}

}  // namespace

// ---------------------------------------------------------------------------
// Side table and scratch lifetime.

ScTextSideEntry* ScTextSide(HilTextId t) {
  if (!ScTextSideTable || !hilComP || !t || t.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_TX].MaxIndex) return nullptr;
  return static_cast<ScTextSideEntry*>(ScTextSideTable->Base) + t.raw();
}

int32_t ScScratchLifetime() {
  if (!ScStmtLifetime) ScStmtLifetime = qrlCreateLifetime(8192, __FILE__, __LINE__);
  return ScStmtLifetime;
}

// ---------------------------------------------------------------------------
// Constructors.

HilTextId ScNewImmediate(int32_t value, uint32_t type) {
  HilTextId t = hilCreateText(0, OP_IMMEDIATE);
  HilText* item = hilText(t.raw());
  hilTxOpnds(item)[0] = (uint32_t)value;
  item->TxResultType = (uint8_t)type;
  return t;
}

HilTextId ScIntegerOne() { return ScNewImmediate(1, DT_LONG_INTEGER); }
HilTextId ScNewLogicalImmediate(int32_t value) { return ScNewImmediate(value, DT_LONG_LOGICAL); }

// The operand is linked, not copied, so t becomes part of the new tree. The result takes the
// operand's type, or DT_LONG_LOGICAL when t is null.
HilTextId ScMakeNot(HilTextId t) {
  HilTextId n = hilCreateText(0, OP_NOT);
  hilTxOpnds(tx(n))[0] = t.raw();
  tx(n)->TxResultType = t ? tx(t)->TxResultType : (uint8_t)DT_LONG_LOGICAL;
  return n;
}

// Both sides are linked into the assignment without a copy; a caller that still needs either tree
// elsewhere has to copy it first. The assignment has the type of its left side.
HilStmtId ScMakeAssign(HilTextId lhs, HilTextId rhs) {
  HilTextId a = hilCreateText(0, OP_ASSIGN);
  hilTxOpnds(tx(a))[0] = lhs.raw();
  hilTxOpnds(tx(a))[1] = rhs.raw();
  tx(a)->TxResultType = lhs ? tx(lhs)->TxResultType : (uint8_t)DT_NULL;
  return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a);
}

namespace {

// The value of a literal entry, as an item of type `type`.
HilTextId literal_value(HilDictId lit, uint32_t type) {
  HilTextId t = hilCreateText(0, OP_R_VAL);
  hilTxOpnds(tx(t))[0] = lit.raw();
  tx(t)->TxResultType = (uint8_t)type;
  return t;
}

}  // namespace

// The zero and one of a type: an immediate of an integer or logical type,
// else a literal entry.
HilTextId ScZeroOfType(uint32_t type) {
  if (type >= 1 && type <= 8) return ScNewImmediate(0, type);
  uint32_t size = type < DT_LAST ? hilTypeSize[type] : 4;
  // Sized for the widest case, a complex of two 16-byte parts. The same clear buffer serves real
  // and complex types, since a floating zero has no bits set.
  uint8_t bytes[32] = {};
  HilDictId lit = hilFindOrCreateLiteral(type, size, HilNameId(), bytes);
  return literal_value(lit, type);
}

HilTextId ScOneOfType(uint32_t type) {
  if (type >= 1 && type <= 8) return ScNewImmediate(1, type);
  uint32_t size = type < DT_LAST ? hilTypeSize[type] : 4;
  uint8_t bytes[32] = {};
  // Relies on the complex types being numbered without a gap from DT_SHORT_COMPLEX to
  // DT_EXTENDED_COMPLEX.
  bool complex = type >= DT_SHORT_COMPLEX && type <= DT_EXTENDED_COMPLEX;
  // Only the real part is filled in; the imaginary part keeps its zero bytes. For a 16-byte
  // complex, part is 8, so bytes 0 to 7 hold 1.0 and bytes 8 to 15 stay 0.
  uint32_t part = complex ? size / 2 : size;
  if (part == 4) {
    float f = 1.0f;
    memcpy(bytes, &f, 4);
  } else if (part == 8) {
    double d = 1.0;
    memcpy(bytes, &d, 8);
  } else if (part == 16) {
    long double d = 1.0L;
    memcpy(bytes, &d, sizeof d < 16 ? sizeof d : 16);
  }
  HilDictId lit = hilFindOrCreateLiteral(type, size, HilNameId(), bytes);
  return literal_value(lit, type);
}

// The zero is built in the type of x, which must not be null because its item is read here.
// ScAssignOne has the same precondition.
HilStmtId ScAssignZero(HilTextId x) { return ScMakeAssign(x, ScZeroOfType(tx(x)->TxResultType)); }
HilStmtId ScAssignOne(HilTextId x) { return ScMakeAssign(x, ScOneOfType(tx(x)->TxResultType)); }
HilStmtId ScAssignLogical(HilTextId x, int32_t value) { return ScMakeAssign(x, ScNewLogicalImmediate(value)); }

HilDictId ScMax0Func() { return FindIntrinsicFunctions(IF_F_MAX0); }
HilDictId ScLboundFunc() { return FindIntrinsicFunctions(IF_F_LBOUND); }
HilDictId ScUboundFunc() { return FindIntrinsicFunctions(IF_F_UBOUND); }
HilDictId ScSizeFunc() { return FindIntrinsicFunctions(IF_F_SIZE); }

namespace {

// The bytes of the largest (or most negative) finite value of a floating
// type in the target's (little-endian) order; REAL*16 is a pair of
// doubles, the larger first.
HilTextId huge_literal(uint32_t type, bool negative) {
  uint32_t size = type < DT_LAST ? hilTypeSize[type] : 0;
  uint8_t bytes[16] = {};
  // Writes the low byte first whatever the host's byte order, so 0x7FEFFFFFFFFFFFFF puts 0x7F in
  // the last of the eight bytes.
  auto put64 = [&](int at, uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = (uint8_t)(v >> (8 * i));
  };
  uint64_t sign = negative ? 0x8000000000000000ull : 0;
  switch (size) {
    case 4: {
      // The largest finite value has the highest exponent below infinity and a full mantissa; the
      // negative one differs only in the sign bit, which turns 0x7F7FFFFF into 0xFF7FFFFF.
      uint32_t v = negative ? 0xFF7FFFFFu : 0x7F7FFFFFu;
      for (int i = 0; i < 4; ++i) bytes[i] = (uint8_t)(v >> (8 * i));
      break;
    }
    case 8:
      put64(0, 0x7FEFFFFFFFFFFFFFull | sign);
      break;
    case 16:
      put64(0, 0x7FEFFFFFFFFFFFFFull | sign);
      put64(8, 0x7C9FFFFFFFFFFFFFull | sign);
      break;
    default:
      printf("The data type size %d bytes is not supported\n", (int)size);
      break;
  }
  HilDictId lit = hilCreateLiteral(type, size <= 16 ? size : 0, HilNameId(), bytes);
  HilTextId r = hilCreateText(0, OP_R_VAL);
  hilTxOpnds(tx(r))[0] = lit.raw();
  tx(r)->TxResultType = (uint8_t)type;
  return r;
}

}  // namespace

HilTextId ScHugeLiteral(uint32_t type) { return huge_literal(type, false); }
HilTextId ScNegHugeLiteral(uint32_t type) { return huge_literal(type, true); }

// ---------------------------------------------------------------------------
// Queries.

uint32_t ScGetIntrinsicId(HilTextId t) {
  HilText* item = t ? tx(t) : nullptr;
  if (!item || (item->OpCode != OP_INTRINSIC && item->OpCode != OP_CALL)) return 0;
  HilVariable* fn = var_of(opnd(t, 0));
  HilDesc* d = fn ? hilDesc(fn->Descriptor) : nullptr;
  if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) return 0;
  return reinterpret_cast<HilProcDesc*>(d)->FunctionCode;
}

int ScIsTifCall(HilTextId t) {
  ScTextSideEntry* side = ScTextSide(t);
  // The answer is cached per item. Code that changes an item's opcode or callee afterwards has to
  // clear TifTested, or the old answer is returned.
  if (side && side->TifTested) return (side->Flags & SC_TX_TIF_CALL) != 0;
  int answer = 0;
  switch (ScGetIntrinsicId(t)) {
    case IF_F_ALL: case IF_F_ANY: case IF_F_COUNT: case IF_F_CSHIFT: case IF_F_DOT_PRODUCT:
    case IF_F_EOSHIFT: case IF_F_LBOUND: case IF_F_MATMUL: case IF_F_MAXLOC: case IF_F_MAXVAL:
    case IF_F_MINLOC: case IF_F_MINVAL: case IF_F_PACK: case IF_F_PRODUCT: case IF_F_RESHAPE:
    case IF_F_SHAPE: case IF_F_SIZE: case IF_F_SPREAD: case IF_F_SUM: case IF_F_TRANSFER:
    case IF_F_TRANSPOSE: case IF_F_UBOUND: case IF_F_UNPACK:
      answer = 1;
      break;
    default:
      break;
  }
  if (side) {
    side->TifTested = 1;
    if (answer) side->Flags |= SC_TX_TIF_CALL;
    else side->Flags &= (uint16_t)~SC_TX_TIF_CALL;
  }
  return answer;
}

// Rewrites the reference in place, replacing each section by its start, and returns t. A(2:9,K)
// becomes A(2,K), and B(:) declared as B(0:5) becomes B(0). References of rank 0 and items of
// other kinds come back unchanged. Callers that still need the array form must copy it first.
HilTextId ScScalarizeRef(HilTextId t) {
  HilText* item = t ? tx(t) : nullptr;
  if (!item || item->TxResultRank == 0) return t;
  uint16_t op = item->OpCode;
  if (op == OP_L_SUBSTRING || op == OP_R_SUBSTRING) {
    item->TxResultRank = 0;
    HilTextId c = topnd(t, 0);
    // The substring's base carries the sections, so it has to be reduced as well.
    if (c && tx(c)->OpCode == OP_L_SUBSCRIPT) ScScalarizeRef(c);
    return t;
  }
  if (op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT) return t;
  HilArrayDesc* d = array_desc_of(var_of(opnd(t, 0)));
  uint32_t n = hilTxNumOpnds(t), fixed = fixed_count(t);
  for (uint32_t i = fixed; i < n; ++i) {
    HilTextId sub = topnd(t, i);
    if (!sub || tx(sub)->OpCode != OP_SECTION) continue;
    HilTextId start = topnd(sub, 1);
    // A section without a start begins at the declared lower bound.
    if (!start && d && i - fixed < (uint32_t)d->Rank) start = hilCopyTextTree(HilTextId(hilBoundItems(d)[i - fixed].LowerBound));
    if (!start) start = ScIntegerOne();
    hilTxOpnds(tx(t))[i] = start.raw();
  }
  tx(t)->TxResultRank = 0;
  return t;
}

namespace {

// Whether the elements of array v (descriptor d) lie further apart than
// their size: a component of an array of structures (S%C), whose elements
// lie a structure apart.  CHARACTER and derived-type elements are as long
// as their length or their type.
bool strided_elements(const HilVariable* v, HilArrayDesc* d) {
  if (!v || !d || v->h.DictType >= DT_LAST || d->Rank <= 0 || v->h.DictRank <= 0) return false;
  int known = 0;
  uint32_t m = hilBoundItems(d)[d->Rank - 1].Multiplier;
  int32_t stride = m ? GetIntVal(HilTextId(m), &known) : 0;
  int32_t size = (int32_t)hilTypeSize[v->h.DictType];
  int size_known = 1;
  if (v->h.DictType == DT_FORTRAN_CHARACTER) {
    size = v->CharLength ? GetIntVal(HilTextId(v->CharLength), &size_known) : 0;
  } else if (v->h.DictType == DT_DERIVED_TYPE) {
    HilDesc* td = d->Typedef ? hilDesc(d->Typedef) : nullptr;
    size = td ? (int32_t)td->DescSize : 0;
  }
  return known && size_known && size > 0 && stride != size;
}

}  // namespace

// Nonzero means the section was shown to be contiguous; 0 means only that this could not be shown.
// A section passes with a unit step in rank one, or when its sections cover the declared
// dimensions in full.
int ScIsContiguousSection(HilTextId t) {
  HilText* item = t ? tx(t) : nullptr;
  if (!item || (item->OpCode != OP_L_SUBSCRIPT && item->OpCode != OP_R_SUBSCRIPT)) return 0;
  HilVariable* v = var_of(opnd(t, 0));
  HilArrayDesc* d = array_desc_of(v);
  if (!v || !d) return 0;
  // With operand 1 set only an ALLOCATABLE variable goes on, since its storage is contiguous by
  // the rules of Fortran.
  if (opnd(t, 1) && !(v->Flags & HV_IsAllocatable)) return 0;
  // An assumed-shape dummy may be bound to an actual argument with a stride, so its own bounds
  // prove nothing about memory layout.
  if ((d->Flags & HD_IS_ASSUMED_SHAPE) || (v->Flags & HV_IsPadded)) return 0;
  // A reference that drops a dimension, such as A(:,1), is turned down here, even where its
  // elements happen to be adjacent.
  if (item->TxResultRank != d->Rank) return 0;
  if (strided_elements(v, d)) return 0;
  uint32_t n = hilTxNumOpnds(t), fixed = fixed_count(t);
  for (uint32_t i = fixed; i < n; ++i) {
    HilTextId sub = topnd(t, i);
    if (!sub || tx(sub)->OpCode != OP_SECTION) continue;
    if (item->TxResultRank == 1) {
      HilTextId step = topnd(sub, 3);
      int known = 1;
      int32_t s = step ? GetIntVal(step, &known) : 1;
      // In rank one a unit step is enough, so A(3:7) passes without covering the array. A step not
      // known at compile time falls through to the full-extent test.
      if (known && s == 1) return 1;
    }
    uint32_t dim = i - fixed;
    if (dim >= (uint32_t)d->Rank) return 0;
    const HilBoundItem& b = hilBoundItems(d)[dim];
    // Equal extent and equal start imply the whole dimension: ten elements of A(1:10) starting at
    // 1 can stay within bounds only with step 1.
    if (!hilTxEqual(topnd(sub, 0), HilTextId(b.Extent)) || !hilTxEqual(topnd(sub, 1), HilTextId(b.LowerBound)))
      return 0;
  }
  return item->TxResultRank;
}

// The cautious counterpart of ScIsContiguousSection: 1 means that gaps between elements are
// possible. Scalars and null give 0.
int ScMayBeNonContiguous(HilTextId t) {
  HilTextId arg = t;
  if (!t || tx(t)->TxResultRank == 0) return 0;
  // Wrappers are peeled off to find the reference below: operand 0 of a temporary, and operand 1
  // of a comma, which is the value the comma yields.
  for (;;) {
    uint16_t op = tx(t)->OpCode;
    if (op == OP_L_TEMP) t = topnd(t, 0);
    else if (op == OP_COMMA) t = topnd(t, 1);
    else break;
    if (!t) return 0;
  }
  HilText* item = tx(t);
  if (item->OpCode == OP_L_SUBSCRIPT) {
    HilVariable* v = var_of(opnd(t, 0));
    if (v && (v->Flags & HV_IsPadded)) return 1;
  }
  if (item->OpCode != OP_L_VAL && item->OpCode != OP_L_INDIRECT) return !ScIsContiguousSection(arg);
  HilVariable* v = var_of(opnd(t, 0));
  if (!v) return 0;
  if ((v->Flags & HV_IsComponent) && v->h.DictType == DT_FORTRAN_CHARACTER) {
    HilDict* owner = hilDict(v->Owner);
    if (owner && owner->DictType == DT_DERIVED_TYPE) return 1;
  }
  if ((v->Flags & HV_IsComponent) && strided_elements(v, array_desc_of(v))) return 1;
  if (v->Flags & HV_IsPadded) return 1;
  // The tests above apply whatever the size; those below are reached only by variables whose
  // DictSize is 0.
  if (v->h.DictSize != 0) return 0;
  if (item->OpCode == OP_L_VAL) {
    HilArrayDesc* d = array_desc_of(v);
    return d && (d->Flags & HD_IS_ASSUMED_SHAPE) ? 1 : 0;
  }
  // For an indirect reference the address operand decides: if it is loaded from an entry of type
  // DT_POINTER, the target may have gaps.
  HilTextId p = topnd(t, 1);
  if (p && tx(p)->OpCode == OP_R_VAL) {
    HilDict* pv = hilDict(opnd(p, 0));
    if (pv && pv->DictType == DT_POINTER) return 1;
  }
  return 0;
}

namespace {

bool is_subscript(uint16_t op) { return op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT; }
bool is_substring(uint16_t op) { return op == OP_L_SUBSTRING || op == OP_R_SUBSTRING; }

// Visits t and every text item below it in pre-order.
template <class F>
void preorder(HilTextId root, F visit) {
  std::vector<uint32_t> stack{root.raw()};
  while (!stack.empty()) {
    HilTextId t(stack.back());
    stack.pop_back();
    if (!t || !tx(t)) continue;
    visit(t);
    // Operands are read after the visit, so changes made by the visitor are followed. They are
    // pushed last to first, which makes operand 0 the next one popped.
    uint32_t n = hilTxNumOpnds(t);
    for (uint32_t i = n; i-- > 0;)
      if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX && opnd(t, i)) stack.push_back(opnd(t, i));
  }
}

}  // namespace

// Plain and indirect references and those of rank 0 are simple. An array-valued subscript is
// simple unless another array-valued subscript lies below it, so A(2:9) passes and A(IV(1:3)) does
// not.
int ScIsSimpleArrayRef(HilTextId t) {
  HilText* item = t ? tx(t) : nullptr;
  if (!item) return 0;
  uint16_t op = item->OpCode;
  if (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_INDIRECT || op == OP_R_INDIRECT) return 1;
  if (!is_subscript(op) && !is_substring(op)) return 0;
  if (item->TxResultRank == 0) return 1;
  int count = 0;
  bool simple = true;
  preorder(t, [&](HilTextId x) {
    HilText* xi = tx(x);
    if (is_substring(op)) {
      if (is_substring(xi->OpCode) || (is_subscript(xi->OpCode) && xi->TxResultRank > 0)) ++count;
      // The substring itself counts as one and its array base as the second, so C(1:5)(2:3)
      // reaches 2 and passes, while C(IV(1:5))(2:3) with an array-valued base reaches 3 and fails.
      if (count > 2) simple = false;
    } else if (x != t && is_subscript(xi->OpCode) && xi->TxResultRank > 0) {
      simple = false;
    }
  });
  return simple ? 1 : 0;
}

void ScSetItemParents(HilTextId t) {
  if (!t || !tx(t)) return;
  uint32_t n = hilTxNumOpnds(t);
  // Going downwards means that an item used in two operands of t ends up with the lower slot,
  // which is written last.
  for (uint32_t i = n; i-- > 0;) {
    if (hilTxOpndKind(t, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
    HilTextId o = topnd(t, i);
    ScTextSideEntry* side = o ? ScTextSide(o) : nullptr;
    if (!side) continue;
    side->Parent = t.raw();
    side->Slot = (uint16_t)i;
  }
}

// The root's own Parent and Slot are left as they were, since only operands are written. The links
// go stale once the tree is rewritten.
void ScSetTreeParents(HilTextId t) {
  preorder(t, [](HilTextId x) { ScSetItemParents(x); });
}

// ---------------------------------------------------------------------------
// Statement lists.

void ScInitLoopTable(ScLoopTable* table) { memset(table, 0, sizeof *table); }

// Walks forward from s to the end of its list and reads the parent from the EXIT there. The
// forward links must therefore still be intact when this is called. A list without a final EXIT
// gives a message and 0.
HilStmtId FindParent(HilStmtId s) {
  if (!s) return HilStmtId();
  uint32_t last = s.raw();
  for (HilStmt* p = hilStmt(last); p && p->StNext; p = hilStmt(last)) last = p->StNext;
  HilStmt* l = hilStmt(last);
  if (l && l->STMT_KIND == STMT_KIND_EXIT) return HilStmtId(stmt_as<HilExitStmt>(last)->StartStmt);
  fprintf(stderr, "FindParent(): %d - Last statement in list is not exit statement\n", (int)s.raw());
  return HilStmtId();
}

// Finds the parent's field that holds old_list as its head and stores new_list there. Nothing
// happens when the parent is null or no field matches.
void ScReplaceChildList(HilStmtId parent, HilStmtId old_list, HilStmtId new_list) {
  HilStmt* p = hilStmt(parent.raw());
  if (!p) return;
  uint32_t o = old_list.raw(), n = new_list.raw();
  switch (p->STMT_KIND) {
    case STMT_KIND_FLOW: {
      auto* f = stmt_as<HilFlowStmt>(parent.raw());
      HilCase* c = hilFlowCases(f);
      for (uint32_t i = 0; i < f->NbrOfCases; ++i)
        if (c[i].TargetStmt == o) {
          c[i].TargetStmt = n;
          break;
        }
      if (f->DefaultStmt == o) f->DefaultStmt = n;
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = stmt_as<HilLoopStmt>(parent.raw());
      if (l->BeforeStmts == o) l->BeforeStmts = n;
      else if (l->BodyStmts == o) l->BodyStmts = n;
      else if (l->AfterStmts == o) l->AfterStmts = n;
      break;
    }
    case STMT_KIND_ENTER:
      // The entry of the chain whose initialization list this was.
      for (uint32_t e = parent.raw(); e && hilStmt(e) && hilStmt(e)->STMT_KIND == STMT_KIND_ENTER;
           e = stmt_as<HilEnterStmt>(e)->NextEntry) {
        auto* en = stmt_as<HilEnterStmt>(e);
        if (en->InitStmtList == o) {
          en->InitStmtList = n;
          break;
        }
        // The chain of entries may lead back to the starting one, so the walk ends there instead
        // of going round again.
        if (en->NextEntry == parent.raw()) break;
      }
      break;
    case STMT_KIND_BLOCK: {
      auto* b = stmt_as<HilBlockStmt>(parent.raw());
      if (b->FirstStmt == o) b->FirstStmt = n;
      break;
    }
    default:
      break;
  }
}

void ScUnlinkStmt(HilStmtId s, ScLoopTable*) {
  HilStmt* st = hilStmt(s.raw());
  if (!st) return;
  uint32_t prev = st->StPrev, next = st->StNext;
  if (prev)
    hilStmt(prev)->StNext = next;
  else
    ScReplaceChildList(FindParent(s), s, HilStmtId(next));
  if (next) hilStmt(next)->StPrev = prev;
  st->StPrev = st->StNext = 0;
}

namespace {

// The last statement of the list, a final EXIT left out (0 when the list
// holds only its EXIT).
uint32_t list_last(uint32_t list, uint32_t last) {
  if (!last) {
    last = list;
    while (hilStmt(last)->StNext) last = hilStmt(last)->StNext;
  }
  if (hilStmt(last)->STMT_KIND == STMT_KIND_EXIT) last = last == list ? 0 : hilStmt(last)->StPrev;
  return last;
}

bool list_empty(uint32_t list) {
  // A missing list counts as empty, as does one made up of a lone EXIT.
  HilStmt* s = hilStmt(list);
  return !s || (s->STMT_KIND == STMT_KIND_EXIT && !s->StNext);
}

}  // namespace

// Puts the list in the place of the loop statement. The list's own EXIT is left behind, since the
// surrounding list already has one that names the right parent. An empty list just removes the
// loop.
void ScSpliceBody(HilStmtId loop, HilStmtId list, HilStmtId last) {
  if (!hilStmt(loop.raw())) return;
  uint32_t first = list.raw(), end = hilStmt(first) ? list_last(first, last.raw()) : 0;
  if (!end) {
    ScUnlinkStmt(loop);
    return;
  }
  HilStmt* l = hilStmt(loop.raw());
  uint32_t prev = l->StPrev, next = l->StNext;
  hilStmt(first)->StPrev = prev;
  if (prev)
    hilStmt(prev)->StNext = first;
  else
    ScReplaceChildList(FindParent(loop), loop, HilStmtId(first));
  hilStmt(end)->StNext = next;
  if (next) hilStmt(next)->StPrev = end;
  // Cleared last, because FindParent above still follows the loop's forward link.
  l->StPrev = l->StNext = 0;
}

// The final EXIT of the list is not inserted, and a list holding nothing else leaves s where it
// was.
void ScInsertListBefore(HilStmtId s, HilStmtId list, HilStmtId last) {
  HilStmt* st = hilStmt(s.raw());
  uint32_t first = list.raw();
  if (!st || !hilStmt(first)) return;
  uint32_t end = list_last(first, last.raw());
  if (!end) return;
  uint32_t prev = st->StPrev;
  hilStmt(first)->StPrev = prev;
  if (prev)
    hilStmt(prev)->StNext = first;
  else
    ScReplaceChildList(FindParent(s), s, HilStmtId(first));
  hilStmt(end)->StNext = s.raw();
  st->StPrev = end;
}

// Counts for a unit step: 3 to 3 gives 1, and 5 to 3 gives -1, which callers treat as no trip. A
// missing start stands for 1. When the count cannot be determined the result is 6, and ScCleanStmt
// keeps any loop with a count above 1.
int32_t ScLoopTripCount(HilTextId init, HilTextId final_value) {
  if (!init && !final_value) return 0;
  int ki = 1, kf = 0;
  int32_t i = init ? GetIntVal(init, &ki) : 1;
  int32_t f = final_value ? GetIntVal(final_value, &kf) : 0;
  if (ki && kf) {
    // Computed in 64 bits, since bounds near the ends of the 32-bit range would overflow, then
    // clamped to the result type.
    int64_t n = (int64_t)f - i + 1;
    return n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : (int32_t)n;
  }
  // Bounds that read the same variable, as in DO I = N, N, give one trip although N is unknown.
  if (init && final_value && tx(init)->OpCode == OP_R_VAL && tx(final_value)->OpCode == OP_R_VAL &&
      opnd(init, 0) == opnd(final_value, 0))
    return 1;
  return 6;
}

// Takes the address of the operand field, not the item, so that the root can be replaced too. The
// walk keeps its state outside this function, so no second TxPreorder walk may be started inside
// the loop.
void ScSubstIndexVars(uint32_t* slot, ScLoopTable* table) {
  if (!table || table->Count == 0 || !slot || !*slot) return;
  for (HilTextId t = TxPreorderFirst(slot); t; t = TxPreorderNext()) {
    if (tx(t)->OpCode != OP_R_VAL) continue;
    // The search runs from the innermost loop outwards, so the latest entry for a variable wins.
    for (uint32_t k = table->Count; k-- > 0;) {
      if (table->IndexVar[k] != opnd(t, 0)) continue;
      // Each use gets its own copy of the initial value. With DO I = 3, 3 recorded, A(I) becomes
      // A(3).
      TxPreorderReplace(hilCopyTextTree(HilTextId(table->InitialVal[k])));
      break;
    }
  }
}

void ScCleanStmtList(int depth, ScLoopTable* table, HilStmtId s, HilStmtId stop) {
  while (s && s != stop && hilStmt(s.raw())) {
    // Read before the call, because ScCleanStmt may unlink s or splice its body in its place, and
    // both clear its links. Spliced statements need no second visit: they were cleaned while still
    // in the loop.
    HilStmtId next(hilStmt(s.raw())->StNext);
    ScCleanStmt(depth, table, s);
    s = next;
  }
}

void ScCleanStmt(int depth, ScLoopTable* table, HilStmtId s) {
  HilStmt* st = hilStmt(s.raw());
  if (!st) return;
  switch (st->STMT_KIND) {
    case STMT_KIND_BLOCK:
      ScCleanStmtList(depth, table, HilStmtId(stmt_as<HilBlockStmt>(s.raw())->FirstStmt), HilStmtId());
      break;
    case STMT_KIND_ENTER: {
      auto* e = stmt_as<HilEnterStmt>(s.raw());
      ScCleanStmtList(depth, table, HilStmtId(e->InitStmtList), HilStmtId());
      for (uint32_t c = stmt_as<HilEnterStmt>(s.raw())->ChildProc; c && hilStmt(c);
           c = stmt_as<HilEnterStmt>(c)->SiblingProc)
        if (!hilStmt(c)->StPrev) ScCleanStmtList(depth, table, HilStmtId(c), HilStmtId());
      break;
    }
    case STMT_KIND_EVAL:
      ScSubstIndexVars(&stmt_as<HilEvalStmt>(s.raw())->EvalExpr, table);
      break;
    case STMT_KIND_EXIT:
      ScSubstIndexVars(&stmt_as<HilExitStmt>(s.raw())->EndExpr, table);
      break;
    case STMT_KIND_FLOW: {
      auto* f = stmt_as<HilFlowStmt>(s.raw());
      ScSubstIndexVars(&f->FlowExpr, table);
      // Only a structured flow has its targets walked as nested statement lists.
      if (!(f->Flags & HF_IS_STRUCTURED)) break;
      for (uint32_t i = 0; i < stmt_as<HilFlowStmt>(s.raw())->NbrOfCases; ++i)
        ScCleanStmtList(depth, table, HilStmtId(hilFlowCases(stmt_as<HilFlowStmt>(s.raw()))[i].TargetStmt),
                        HilStmtId());
      ScCleanStmtList(depth, table, HilStmtId(stmt_as<HilFlowStmt>(s.raw())->DefaultStmt), HilStmtId());
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = stmt_as<HilLoopStmt>(s.raw());
      // With nothing in its three lists the loop goes without a look at its trip count.
      if (list_empty(l->BeforeStmts) && list_empty(l->BodyStmts) && list_empty(l->AfterStmts)) {
        ScUnlinkStmt(s, table);
        break;
      }
      auto visit_lists = [&](int d) {
        auto* lp = stmt_as<HilLoopStmt>(s.raw());
        uint32_t before = lp->BeforeStmts, body = lp->BodyStmts, after = lp->AfterStmts;
        ScCleanStmtList(d, table, HilStmtId(before), HilStmtId());
        ScCleanStmtList(d, table, HilStmtId(body), HilStmtId());
        ScCleanStmtList(d, table, HilStmtId(after), HilStmtId());
      };
      // A DO WHILE has no trip count to work out, so only its nested lists are cleaned.
      if (st->SRC_KIND == SRC_KIND_F_DO_WHILE) {
        visit_lists(depth + 1);
        break;
      }
      // The trip count is read for a unit step only.
      int32_t c = 6;
      int known = 1;
      if (!l->StepVal || (GetIntVal(HilTextId(l->StepVal), &known) == 1 && known))
        c = ScLoopTripCount(HilTextId(l->InitialVal), HilTextId(l->FinalVal));
      HilTextId index(l->IndexVar);
      bool recorded = false;
      if (c == 1) {
        // A loop whose index cannot be recorded keeps its place.
        if (table->Count < SC_LOOP_TABLE_SIZE && index && tx(index)) {
          uint32_t k = table->Count++;
          table->IndexVar[k] = opnd(index, 0);
          table->InitialVal[k] = l->InitialVal ? l->InitialVal : ScIntegerOne().raw();
          table->TripCount[k] = 1;
          recorded = true;
        } else {
          c = 6;
        }
      } else if (c < 1) {
        ScUnlinkStmt(s, table);
        break;
      }
      visit_lists(depth + 1);
      l = stmt_as<HilLoopStmt>(s.raw());
      if (recorded) {
        // The entry is popped as soon as its body is done, so the table holds just the enclosing
        // one-trip loops and the substitution does not reach statements after the loop.
        --table->Count;
        ScSpliceBody(s, HilStmtId(l->BodyStmts), HilStmtId());
      } else {
        // A loop that stays may have bounds that use the index of an enclosing one-trip loop,
        // which is about to disappear.
        ScSubstIndexVars(&l->InitialVal, table);
        ScSubstIndexVars(&l->FinalVal, table);
      }
      break;
    }
    default:
      break;
  }
}

// Cleans from first up to but not including stop; a null stop runs to the end of the list. A
// caller holding first must expect it to be unlinked if it is itself a trivial loop.
void ScRemoveTrivialLoops(HilStmtId first, HilStmtId stop) {
  ScLoopTable table;
  ScInitLoopTable(&table);
  ScCleanStmtList(0, &table, first, stop);
}

void ScRegisterHilServices() {
  HilServices s = {};
  s.new_immediate = ScNewImmediate;
  // This is ScLiteralValue, which reads a number out of a literal entry, not the local
  // literal_value, which builds a text item.
  s.literal_value = ScLiteralValue;
  s.array_elem_size = ScGetArrayElemSize;
  hilRegisterServices(s);
}
