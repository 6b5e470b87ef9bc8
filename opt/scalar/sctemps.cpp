// The Scalarizer's temporaries: scalar and array temporaries, the loop index
// variables and the stack-storage statements of run-time-sized temporaries.
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scalar.h"
#include "opt/scalar/scpriv.h"
#include "support/interr.h"
#include "support/qrlstor.h"

namespace {

void temps_check(int line, const char* text) { internal_check_report("sctemps", line, "%s", text); }

// CurProc alone is not enough: without Active the temporary goes to the outermost procedure.
HilDictId temp_owner() {
  if (sc.CurProc && sc.Active) return sc.CurProc;
  return HilDictId(hilComP->OutermostProc);
}

// An immediate is read straight from its operand, and anything else is left to GetIntVal. The
// result counts only when the flag comes back nonzero, so callers start the flag at 0.
int32_t const_value(HilTextId t, int* known) {
  HilText* x = hilText(t.raw());
  if (x && x->OpCode == OP_IMMEDIATE) {
    *known = 1;
    return (int32_t)hilTxOpnds(x)[0];
  }
  return GetIntVal(t, known);
}

// Entries are numbered from 1, so both arrays hold ReuseCap + 1 slots and must grow together. With
// a capacity of 20 and 19 entries, 19 + 1 is no longer below 20: the capacity becomes 40, each
// array gets 41 slots, and slots 20 to 40 are zeroed because reallocation leaves them undefined.
void grow_temp_list() {
  if (sc.ReuseCount + 1 < sc.ReuseCap) return;
  int32_t cap = sc.ReuseCap + 20;
  sc.ReuseTemps = static_cast<uint32_t*>(QRL_REALLOC(sc.ReuseTemps, (cap + 1) * 4, LT_ASTI_S, "DI_INDEX"));
  sc.ReuseSources = static_cast<uint32_t*>(QRL_REALLOC(sc.ReuseSources, (cap + 1) * 4, LT_ASTI_S, "DI_INDEX"));
  memset(sc.ReuseTemps + sc.ReuseCap, 0, (cap + 1 - sc.ReuseCap) * 4);
  memset(sc.ReuseSources + sc.ReuseCap, 0, (cap + 1 - sc.ReuseCap) * 4);
  sc.ReuseCap = cap;
}

// Only wraps the item in a statement; the caller still has to place it.
HilStmtId call_stmt(HilTextId item) {
  hilText(item.raw())->TxResultType = DT_LONG_INTEGER;
  return hilCreateEvalStmt(SRC_KIND_F_CALL, item);
}

}  // namespace

HilDictId ScNewTempVar(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, HilDictId owner) {
  return hilCreateTempInOwner(type, rank, size, cls, "T", owner, HilDictId());
}

HilTextId ScNewScalarTemp(uint32_t type) {
  uint32_t size = type < DT_LAST ? hilTypeSize[type] : 0;
  // A promoted temporary takes twice the size of its type and is marked as padded below, so size
  // and flag must change together.
  if (sc.Promote) size *= 2;
  HilDictId v = ScNewTempVar(type, 0, size, CLASS_AUTO, temp_owner());
  if (sc.Promote) hilVar(v.raw())->Flags |= HV_IsPadded;
  HilTextId r = hilCreateText(0, OP_L_VAL);
  HilText* t = hilText(r.raw());
  hilTxOpnds(t)[0] = v.raw();
  t->TxResultType = (uint8_t)type;
  return r;
}

// For an array, the result is subscripted by sc.LoopIndexVars, so at least rank index variables
// must exist beforehand (see ScEnsureIndexVars). A nonzero size is the character length in bytes;
// with size 0 the length comes from the length expression, which is copied.
HilTextId ScNewTemp(int32_t rank, const HilTextId* extents, uint32_t type, int32_t size, HilTextId length) {
  if (rank != 0) {
    HilTextId r = ScNewArrayTemp(extents, sc.LoopIndexVars, type, size, length, rank, 1);
    HilDictId v(hilTxOpnds(hilText(r.raw()))[0]);
    if (hilVar(v.raw())->CLASS == CLASS_STACKED) {
      // ScNewArrayTemp has already counted this temporary, so a count of 1 means it is the first
      // and the stack must be saved before its storage is taken.
      if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
      ScInsertGetStorage(v);
    }
    return r;
  }
  HilTextId r = ScNewScalarTemp(type);
  HilDictId v(hilTxOpnds(hilText(r.raw()))[0]);
  if (type == DT_FORTRAN_CHARACTER) {
    HilTextId len = size ? ScNewImmediate(size, DT_LONG_INTEGER) : hilCopyTextTree(length);
    hilVar(v.raw())->CharLength = len.raw();
  }
  // ScNewScalarTemp takes the size from the type table alone, so types whose size varies get
  // theirs here.
  if (type == DT_FORTRAN_CHARACTER || type == DT_DERIVED_TYPE) hilSetDictSize(v, (uint32_t)size);
  return r;
}

// Builds the variable, its array descriptor and a subscripted reference to it, and returns the
// reference. With refs the subscripts are copies of those items; without refs each one is a full
// section. With store 0 the variable only describes a shape: it gets class CLASS_SHADOW, size 0
// and no entry in the reuse list.
HilTextId ScNewArrayTemp(const HilTextId* extents_in, const uint32_t* refs, uint32_t type, int32_t esize,
                         HilTextId length, int32_t rank, int store) {
  if (type == 0) temps_check(__LINE__, "Invalid DataType  \n");
  sc.RunTimeSize = 0;
  // The first array temporary of a new statement moves the window, so entries numbered above
  // ReuseWindow were added during that statement.
  if (sc.CurStmt != sc.ReuseWindowStmt) {
    sc.ReuseWindow = sc.ReuseCount;
    sc.ReuseWindowStmt = sc.CurStmt;
  }
  // A local copy, since extents below 1 are replaced further down and the caller's array must stay
  // as it is. It has room for 16 dimensions.
  HilTextId extents[16] = {};
  for (int32_t i = 0; i < rank && i < 16; ++i) extents[i] = extents_in[i];
  HilTextId R = hilCreateText((uint32_t)rank, OP_L_SUBSCRIPT);
  int32_t e;
  if (sc.MaskEval) {
    e = 1;
    type = DT_BYTE_LOGICAL;
  } else if (type == DT_DERIVED_TYPE || type == DT_FORTRAN_CHARACTER) {
    e = esize;
  } else {
    e = type < DT_LAST ? (int32_t)hilTypeSize[type] : 0;
  }
  // Characters are not doubled, because e also becomes their declared length just below.
  if (sc.Promote && type != DT_FORTRAN_CHARACTER) e *= 2;
  HilTextId L{};
  int zero_length = 0;
  if (type == DT_FORTRAN_CHARACTER) {
    L = e > 0 ? ScNewImmediate(e, DT_LONG_INTEGER) : hilCopyTextTree(length);
    int k = 0;
    // A length known to be 0 is still a compile-time size. Without this distinction, e <= 0 would
    // be taken for a run-time length and the temporary would go on the stack.
    if (e <= 0 && length && const_value(length, &k) == 0 && k) zero_length = 1;
  }
  int known = 1, runtime_len = 0;
  if (e <= 0 && !zero_length) {
    known = 0;
    runtime_len = 1;
  }
  int64_t count = 1;
  hilText(R.raw())->TxResultType = (uint8_t)type;
  for (int32_t i = 0; i < rank; ++i) {
    int k = 0;
    int32_t v = const_value(extents[i], &k);
    if (!k) {
      known = 0;
    } else if (v >= 1) {
      count *= v;
    } else {
      // A zero or negative extent makes the whole array empty. It is normalized to 0 so that the
      // bounds in the descriptor agree; extents 3, -2, 4 give a count of 3, 0, 0.
      extents[i] = sc.ImmZeroInt;
      count = 0;
    }
    if (refs) {
      hilTxOpnds(hilText(R.raw()))[4 + i] = hilCopyTextTree(HilTextId(refs[i])).raw();
    } else {
      HilTextId s = hilCreateText(0, OP_SECTION);
      uint32_t* o = hilTxOpnds(hilText(s.raw()));
      // Section operands are extent, start, end and stride; the end is left unset here.
      o[0] = extents[i].raw();
      o[1] = sc.ImmOneInt.raw();
      o[3] = sc.ImmOneInt.raw();
      hilTxOpnds(hilText(R.raw()))[4 + i] = s.raw();
      if (SC_TEXT_SIDE* x = ScTextSide(extents[i])) {
        x->Parent = s.raw();
        x->Slot = 0;
      }
      if (SC_TEXT_SIDE* x = ScTextSide(s)) {
        x->Parent = R.raw();
        x->Slot = (uint16_t)(i + 4);
      }
    }
  }
  int64_t size = count * (e > 0 ? e : 0);
  if (!known) {
    size = 0;
    if (store) sc.RunTimeSize = sc.RunTimeAlloc = 1;
  }
  if (size < 0) size = 0;
  // A size known now gives automatic storage. Otherwise the class is CLASS_STACKED, which is what
  // ScNewTemp and ScStackTempStorage test before asking for stack storage.
  uint32_t cls = store ? (known ? CLASS_AUTO : CLASS_STACKED) : CLASS_SHADOW;
  if (!store) size = 0;
  HilDictId T = ScNewTempVar(type, rank, (uint32_t)size, cls, sc.CurProc ? sc.CurProc : temp_owner());
  if (type == DT_FORTRAN_CHARACTER) hilVar(T.raw())->CharLength = L.raw();
  HilDescId D = hilCreateArrayDesc((uint32_t)size, rank);
  hilVar(T.raw())->Descriptor = D.raw();
  HilText* r = hilText(R.raw());
  // Subscripted by loop indices, the reference names one element and has rank 0, unless
  // ForceLoopTemp asks for the full rank.
  if (!sc.ForceLoopTemp && refs) {
    r->TxResultType = (uint8_t)type;
    r->TxResultRank = 0;
  } else {
    r->TxResultRank = (int8_t)rank;
  }
  hilTxOpnds(r)[0] = T.raw();
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(D.raw()));
  if (type == DT_DERIVED_TYPE) ad->Typedef = sc.DerivedInfo;
  if (store) {
    ad->Flags |= HD_IS_EXPANDED_SCALAR | (known ? HD_IS_EXPLICIT_SHAPE : HD_IS_DEFERRED_SHAPE);
    if (!known) {
      sc.RunTimeSize = sc.RunTimeAlloc = 1;
      ++sc.StackTempCount;
    }
    grow_temp_list();
    ++sc.ReuseCount;
    sc.ReuseTemps[sc.ReuseCount] = T.raw();
    sc.ReuseSources[sc.ReuseCount] = 0;
  } else {
    ad->Flags |= (known ? HD_IS_EXPLICIT_SHAPE : HD_IS_DEFERRED_SHAPE) | HD_IS_EXPANDED_SCALAR;
  }
  // The last dimension is the contiguous one. For 4-byte elements and extents 3 and 5, the
  // multipliers are 20 and 4 and sum is 24, so RelativeVO is -24: element (1,1) lies at 20 + 4 -
  // 24 = 0 and (3,5) at 60 + 20 - 24 = 56, the last of 60 bytes.
  int64_t stride = e, sum = 0;
  for (int32_t i = rank - 1; i >= 0; --i) {
    ad = reinterpret_cast<HilArrayDesc*>(hilDesc(D.raw()));
    HilBoundItem& b = hilBoundItems(ad)[i];
    b.LowerBound = sc.ImmOneInt.raw();
    b.UpperBound = b.Extent = extents[i].raw();
    if (known) {
      HilTextId m = ScNewImmediate((int32_t)stride, DT_LONG_INTEGER);
      // Looked up again after creating the immediate instead of relying on the earlier pointer.
      ad = reinterpret_cast<HilArrayDesc*>(hilDesc(D.raw()));
      hilBoundItems(ad)[i].Multiplier = m.raw();
      sum += stride;
      int k = 0;
      stride *= const_value(extents[i], &k);
    }
  }
  ad = reinterpret_cast<HilArrayDesc*>(hilDesc(D.raw()));
  if (known) {
    HilTextId vo = ScNewImmediate((int32_t)-sum, DT_LONG_INTEGER);
    reinterpret_cast<HilArrayDesc*>(hilDesc(D.raw()))->RelativeVO = vo.raw();
  } else if (rank > 0) {
    // With a run-time size only the innermost multiplier, the element length, is filled in; the
    // outer ones and RelativeVO depend on extents not known yet.
    HilTextId m = runtime_len ? hilCopyTextTree(length) : ScNewImmediate(e, DT_LONG_INTEGER);
    ad = reinterpret_cast<HilArrayDesc*>(hilDesc(D.raw()));
    hilBoundItems(ad)[rank - 1].Multiplier = m.raw();
  }
  return R;
}

// Appends count variables and leaves the existing ones in place. The array holds text items that
// read the variables, not the variables' own dictionary ids.
void ScNewIndexVars(int32_t count) {
  if (count <= 0) return;
  int32_t n = sc.NumLoopIndexVars + count;
  if (n > sc.LoopIndexCap) {
    sc.LoopIndexVars = static_cast<uint32_t*>(QRL_REALLOC(sc.LoopIndexVars, n * 4, LT_ASTI_S, "DI_INDEX"));
    sc.LoopIndexCap = n;
  }
  for (int32_t i = sc.NumLoopIndexVars; i < n; ++i) {
    HilDictId v = hilCreateTempInOwner(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "i", sc.CurProc ? sc.CurProc : temp_owner(),
                                       HilDictId());
    ScNoteIndexVar(v);
    HilTextId r = hilCreateText(0, OP_R_VAL);
    hilTxOpnds(hilText(r.raw()))[0] = v.raw();
    hilText(r.raw())->TxResultType = DT_LONG_INTEGER;
    sc.LoopIndexVars[i] = r.raw();
  }
  sc.NumLoopIndexVars = n;
}

void ScEnsureIndexVars(int32_t rank) {
  if (rank > sc.NumLoopIndexVars) {
    // Adds at least seven at a time, so small increases in rank seldom grow the array: from none,
    // rank 2 creates 7 and rank 10 creates 10.
    int32_t want = rank > sc.NumLoopIndexVars + 7 ? rank : sc.NumLoopIndexVars + 7;
    ScNewIndexVars(want - sc.NumLoopIndexVars);
  }
}

namespace {

// Set while the current statement's run-time-sized temporaries take their
// storage in a stack level opened before the statement: their storage is
// released with that level, the statement neither saves nor restores.
bool in_outer_level = false;

// Gives the opcode of a save or restore of stack level 1, and 0 for any other statement or level.
uint32_t stack_op_of(HilStmtId s) {
  HilStmt* h = hilStmt(s.raw());
  if (!h || h->STMT_KIND != STMT_KIND_EVAL) return 0;
  HilText* x = hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr);
  if (!x || (x->OpCode != OP_SAVE_STACK_STATUS && x->OpCode != OP_RESTORE_STACK_STATUS)) return 0;
  return hilTxOpnds(x)[0] == 1 ? x->OpCode : 0;
}

// Whether a level-1 save before the current statement (in the same
// statement list, such as the one around the evaluation of a SELECT CASE
// selector) is still open there.
bool outer_level_open() {
  HilStmt* h = hilStmt(sc.CurStmt.raw());
  // The nearest level-1 operation decides: a save followed by other statements means open, while a
  // save already matched by a restore means closed.
  for (uint32_t p = h ? h->StPrev : 0; p; p = hilStmt(p)->StPrev) {
    uint32_t op = stack_op_of(HilStmtId(p));
    if (op == OP_RESTORE_STACK_STATUS) return false;
    if (op == OP_SAVE_STACK_STATUS) return true;
  }
  return false;
}

}  // namespace

void ScInsertStackSave(HilStmtId) {
  // Cleared before the early return, so a flag left from an earlier statement cannot suppress this
  // statement's restore.
  in_outer_level = false;
  if (sc.InWhereBody || sc.PendingSave) return;
  in_outer_level = outer_level_open();
  if (in_outer_level) return;
  HilTextId x = hilCreateText(0, OP_SAVE_STACK_STATUS);
  hilTxOpnds(hilText(x.raw()))[0] = 1;
  HilStmtId s = call_stmt(x);
  ScPlaceStmt(s);
  sc.PendingSave = s;
  sc.LastStackStmt = s;
}

void ScInsertGetStorage(HilDictId temp) {
  // The request raised by ScNewArrayTemp is met by the allocation placed here.
  sc.RunTimeSize = 0;
  HilTextId x = hilCreateText(0, OP_GET_STACK_STORAGE);
  hilTxOpnds(hilText(x.raw()))[0] = temp.raw();
  HilStmtId s = call_stmt(x);
  ScPlaceStmt(s);
  // Links each stack statement to the next one: save, allocations in order, then restore, which
  // points back to the save.
  if (SC_STMT_SIDE* e = ScStmtSide(sc.LastStackStmt)) e->StackLink = s.raw();
  sc.LastStackStmt = s;
}

// The storage of a temporary on the run-time stack: the statement's stack
// save first (for its first such temporary), then the allocation.  Other
// temporaries need nothing here.
void ScStackTempStorage(HilDictId temp) {
  if (hilVar(temp.raw())->CLASS != CLASS_STACKED) return;
  if (sc.StackTempCount == 1) ScInsertStackSave(HilStmtId());
  ScInsertGetStorage(temp);
}

HilStmtId ScInsertStackRestore() {
  // The enclosing level releases the storage, so no statement is made and the caller gets a null
  // id.
  if (in_outer_level) {
    in_outer_level = false;
    sc.PendingSave = HilStmtId();
    return HilStmtId();
  }
  HilTextId x = hilCreateText(0, OP_RESTORE_STACK_STATUS);
  hilTxOpnds(hilText(x.raw()))[0] = 1;
  HilStmtId s = call_stmt(x);
  if (sc.GenTail || sc.ConsumedStmt == sc.CurStmt) {
    ScPlaceStmt(s);
  } else if (hilStmt(sc.CurStmt.raw()) && GetCurrStmt() == sc.CurStmt) {
    // The restore has to follow the statement that still uses the temporaries, so it goes after
    // the current statement while that one is still in place.
    InsertAfterCurrStmt(s);
  } else {
    ScPlaceStmt(s);
  }
  if (SC_STMT_SIDE* e = ScStmtSide(sc.LastStackStmt)) e->StackLink = s.raw();
  if (SC_STMT_SIDE* e = ScStmtSide(s)) e->StackLink = sc.PendingSave.raw();
  // Cleared only after the link above has used it; while it is set, ScInsertStackSave places no
  // new save.
  sc.PendingSave = HilStmtId();
  return s;
}
