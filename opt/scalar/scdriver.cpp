// The Scalarizer's entry and state: the per-unit set-up and release, the
// statement walk, the side tables, the placement rule for generated
// statements, the bounds of adjustable dummies and the release of heap
// temporaries.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilfor.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/scalar/scalar.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"
#include "support/qrlstor.h"
#include "support/shelf.h"
#include "support/trace.h"

SC_STMT_SIDE* ScStmtSide(HilStmtId s) {
  if (!sc.StmtSide || !hilComP || !s || s.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex) return nullptr;
  return static_cast<SC_STMT_SIDE*>(sc.StmtSide->Base) + s.raw();
}

bool ScIsWholeArrayRef(HilTextId t) {
  SC_TEXT_SIDE* e = ScTextSide(t);
  return e && e->WholeArray;
}
bool ScIsDescriptorCall(HilTextId t) {
  SC_TEXT_SIDE* e = ScTextSide(t);
  return e && (e->Constructor & 1);
}
bool ScIsTempAllocation(HilTextId t) {
  SC_TEXT_SIDE* e = ScTextSide(t);
  return e && (e->ImpliedDo & 2);
}
void ScMarkTempAllocation(HilTextId t) {
  if (SC_TEXT_SIDE* e = ScTextSide(t)) e->ImpliedDo |= 2;
}

int ScChanged() { return sc.Changed; }

void ScRecordLoopSource(HilStmtId loop, HilTextId source) {
  if (StmtInfo* si = AnStmtInfo(loop)) si->ScalarizerWord = source.raw();
}

void ScMarkReduction(HilStmtId s, int mark, HilTextId call) {
  StmtInfo* si = AnStmtInfo(s);
  if (!si) return;
  if (mark) si->Flags |= SI_REDUCTION;
  if (call) si->ScalarizerWord = call.raw();
}

void ScReleaseSideTables() {
  if (sc.TextSide && hilComP) hilDestroyParallelTable(HIL_TABLE_TX, sc.TextSide);
  if (sc.StmtSide && hilComP) hilDestroyParallelTable(HIL_TABLE_ST, sc.StmtSide);
  sc.TextSide = sc.StmtSide = nullptr;
  ScTextSideTable = nullptr;
  // Subscript tables that Code Augmentation's size queries made after the
  // Scalarizer's own run go with the unit too.
  ScSaReset(false);
}

void ScAppendStmt(HilStmtId s) {
  if (!sc.AppendTail) {
    sc.AppendHead = sc.AppendTail = s;
    return;
  }
  hilLinkStmts(sc.AppendTail, s);
  sc.AppendTail = s;
}

void ScPlaceStmt(HilStmtId s) {
  if (sc.GenTail) {
    HilStmtId next(hilStmt(sc.GenTail.raw())->StNext);
    hilLinkStmts(sc.GenTail, s);
    if (next) hilLinkStmts(s, next);
    sc.GenTail = s;
  } else if (sc.AppendMode > 0) {
    ScAppendStmt(s);
  } else {
    InsertBeforeCurrStmt(s);
  }
}

namespace {

// The Scalarizer sets the registry up and frees it only when no analysis
// of the Analyzer lives in it: after the Analyzer has run, the loops'
// bounds records, the IVA table and the Analyzer's subscript tables share
// lifetime 8 with the Scalarizer's tables and stay for the Transformer
// (the next analysis run or the unit's release frees them).
bool registry_is_ours() { return !sc.HaveAnalysis && !IVAResultsLive(); }

// The unit's shared items, made when its first statement needs the
// Scalarizer, so that a unit without array work comes out unchanged.
void unit_setup() {
  if (sc.ImmOneInt) return;
  sc.ImmOneInt = ScNewImmediate(1, DT_LONG_INTEGER);
  sc.ImmZeroInt = ScNewImmediate(0, DT_LONG_INTEGER);
  sc.ImmOneLog = ScNewImmediate(1, DT_LONG_LOGICAL);
  sc.ImmZeroLog = ScNewImmediate(0, DT_LONG_LOGICAL);
  if (scopt::check()) {
    for (HilTextId& t : sc.CheckArgs) t = ScNewScalarTemp(DT_LONG_INTEGER);
    sc.ConformableSym = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_REF, "conformable", 0);
    HilDescId d = hilCreateProcDesc(5);
    reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags |= HP_IS_SUBROUTINE;
    hilVar(sc.ConformableSym.raw())->Descriptor = d.raw();
    hilVar(sc.ConformableSym.raw())->Flags |= HV_IsReferenced;
  }
  if (sc.CurProc && !sc.ShadowInt) {
    HilDictId v = ScNewTempVar(DT_LONG_INTEGER, 0, 0, CLASS_SHADOW, sc.CurProc);
    sc.ShadowInt = ScRef(OP_L_VAL, v, DT_LONG_INTEGER);
  }
}

// Whether an entry has adjustable dummies whose bounds need the Scalarizer.
bool entry_has_adjustable_dummies() {
  HilVariable* proc = hilVar(sc.CurProc.raw());
  auto* pd = proc ? reinterpret_cast<HilProcDesc*>(hilDesc(proc->Descriptor)) : nullptr;
  if (!pd || pd->h.DESC_KIND != DESC_KIND_PROCEDURE) return false;
  for (uint32_t a = 0; a < pd->NumArgs; ++a) {
    HilVariable* v = hilVar(hilArgList(pd)[a].Argument);
    if (v && v->h.DictKind == DICT_KIND_VARIABLE && v->h.DictRank > 0 && v->h.DictSize == 0) return true;
  }
  return false;
}

void print_unit() {
  FILE* f = tmpfile();
  if (!f) return;
  put_program_unit(f, 0, 0, 0, 0);
  rewind(f);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) listing_write_bytes(buf, (int)n, 0);
  fclose(f);
}

uint32_t* expr_slot_of_eval(HilStmtId s) { return &reinterpret_cast<HilEvalStmt*>(hilStmt(s.raw()))->EvalExpr; }

void dispatch_slot(uint32_t* slot) {
  if (!*slot) return;
  HilTextId r = ScExprDispatch(HilTextId(*slot));
  if (r) *slot = r.raw();
}

void stmt_dispatch(HilStmtId stmt) {
  HilStmt* s = hilStmt(stmt.raw());
  switch (s->STMT_KIND) {
    case STMT_KIND_ENTER: {
      if (s->SRC_KIND != SRC_KIND_F_INTERNAL_SUBROUTINE && s->SRC_KIND != SRC_KIND_F_INTERNAL_FUNCTION)
        sc.InquirySeen = 0;
      sc.CurProc = HilDictId(reinterpret_cast<HilEnterStmt*>(s)->Name);
      sc.DummySizeSeen = 0;
      if (entry_has_adjustable_dummies()) {
        unit_setup();
        ScEntryBounds();
      }
      break;
    }
    case STMT_KIND_EVAL:
      dispatch_slot(expr_slot_of_eval(stmt));
      break;
    case STMT_KIND_FLOW: {
      sc.InWhereStmt = s->SRC_KIND == SRC_KIND_F_WHERE || s->SRC_KIND == SRC_KIND_F_WHERE_BLOCK;
      if (sc.InWhereStmt) {
        sc.InWhereStmt = 0;
        ScWhere(stmt);
        break;
      }
      dispatch_slot(&reinterpret_cast<HilFlowStmt*>(s)->FlowExpr);
      break;
    }
    case STMT_KIND_IO: {
      auto* io = reinterpret_cast<HilIOStmt*>(s);
      uint32_t* items = hilTail(io);
      for (uint32_t i = 0; i + 1 < io->StartOfItemList; i += 2) {
        uint32_t kw = items[i];
        if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX) dispatch_slot(&items[i + 1]);
        io = reinterpret_cast<HilIOStmt*>(hilStmt(stmt.raw()));
        items = hilTail(io);
      }
      for (uint32_t i = io->StartOfItemList; i < io->SizeOfIOList; ++i) {
        dispatch_slot(&items[i]);
        io = reinterpret_cast<HilIOStmt*>(hilStmt(stmt.raw()));
        items = hilTail(io);
      }
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = reinterpret_cast<HilLoopStmt*>(s);
      uint32_t* slots[7] = {&l->InitialVal, &l->FinalVal, &l->StepVal, &l->InitialExpr,
                            &l->WhileExpr,  &l->IncrExpr, &l->UntilExpr};
      for (uint32_t* p : slots) dispatch_slot(p);
      break;
    }
    default:
      break;
  }
}

}  // namespace

namespace {
HilStmtId io_deferred_save{};

// A FLOW statement whose condition needed temporaries on the run-time
// stack (a function result of run-time length, say) takes the condition's
// value into a scalar before it, and the stack is given back there: the
// blocks it chooses then run with no level of the condition's open (a
// block statement's own temporaries, and an EXIT or GO TO out of a block,
// would otherwise meet it).
void hold_flow_condition(HilStmtId stmt) {
  HilStmt* s = hilStmt(stmt.raw());
  if (!s || s->STMT_KIND != STMT_KIND_FLOW || sc.InWhereBody) return;
  if (s->SRC_KIND == SRC_KIND_F_WHERE || s->SRC_KIND == SRC_KIND_F_WHERE_BLOCK) return;
  auto* f = reinterpret_cast<HilFlowStmt*>(s);
  HilTextId cond(f->FlowExpr);
  if (!cond || ScRank(cond) != 0) return;
  uint8_t type = ScT(cond)->TxResultType;
  // Only a logical or default-integer choice is held.
  if (type != DT_BYTE_LOGICAL && type != DT_SHORT_LOGICAL && type != DT_LONG_LOGICAL && type != DT_LONG_INTEGER) return;
  HilDictId t = ScNewTempVar(type, 0, hilTypeSize[type], CLASS_AUTO, sc.CurProc ? sc.CurProc : HilDictId());
  HilTextId a = hilCreateTextV(OP_ASSIGN, type, ScRef(OP_L_VAL, t, type).raw(), cond.raw());
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
  f = reinterpret_cast<HilFlowStmt*>(hilStmt(stmt.raw()));
  f->FlowExpr = ScRef(OP_R_VAL, t, type).raw();
  // The restore goes before the statement too.
  sc.ConsumedStmt = sc.CurStmt;
}
}  // namespace

int ScStmt(HilStmtId stmt) {
  if (scopt::trace()) listing_printf("Stmt walked %d \n", (int)stmt.raw());
  int nested = sc.Nested;
  if (!nested) {
    sc.StmtLifetime = qrlCreateLifetime(20480, __FILE__, __LINE__);
    ScStmtLifetime = sc.StmtLifetime;
    sc.InIOCall = 0;
    sc.PrevStmt = sc.CurStmt;
    sc.CurStmt = stmt;
  }
  sc.CurLhs = HilTextId();
  sc.StmtHasArrayWork = 0;
  sc.ConsumedStmt = HilStmtId();
  if (io_deferred_save && !nested && ScIsIOEnd(stmt)) {
    // The restore held back for the I/O statement's temporary, unless a
    // statement in between took that save as its own.
    if (sc.PendingSave == io_deferred_save) ScInsertStackRestore();
    io_deferred_save = HilStmtId();
  }
  ScTIF(stmt);
  if (scopt::trace()) {
    if (!sc.CurProc) listing_printf("------- HIL after ScTIF ---------  \n");
    PrtStmtList(0, stmt.raw(), stmt.raw());
  }
  HilStmt* s = hilStmt(stmt.raw());
  bool enter = s->STMT_KIND == STMT_KIND_ENTER;
  if (!sc.StmtHasArrayWork && !enter) {
    if (!nested) {
      qrlfreeLifetime(ScStmtLifetime, 0, __FILE__, __LINE__);
      ScStmtLifetime = sc.StmtLifetime = 0;
    }
    return 0;
  }
  sc.Dispatched = 1;
  if (!enter) unit_setup();
  stmt_dispatch(stmt);
  if (!nested) ScSplitCheckDone();
  if (sc.StackTempCount && !nested && !sc_io_block_temp) hold_flow_condition(stmt);
  if (sc.StackTempCount) {
    // A temporary an I/O statement's control block points at (an array
    // format copied whole) lives until the statement's closing call.
    if (sc_io_block_temp && !nested) io_deferred_save = sc.PendingSave;
    else ScInsertStackRestore();
    sc.StackTempCount = 0;
  }
  sc_io_block_temp = 0;
  ScFlushDeallocations();
  for (int32_t i = 0; i < sc.FreeListCount; ++i) ScFreeTemp(HilDictId(sc.FreeList[i]));
  sc.FreeListCount = 0;
  if (!nested) {
    qrlfreeLifetime(ScStmtLifetime, 0, __FILE__, __LINE__);
    ScStmtLifetime = sc.StmtLifetime = 0;
    // Without the Analyzer no pass reads the subscript tables of a statement
    // once it is scalarized (Code Augmentation's size queries make their
    // own), so they go with the statement instead of piling up for the unit.
    if (registry_is_ours() && SubscriptTableRegistry.Count > 1) ScSaReset(true);
  }
  return enter ? 3 : 0;
}

void ScEntryBounds() {
  HilStmt* es = hilStmt(sc.CurStmt.raw());
  if (!es || es->STMT_KIND != STMT_KIND_ENTER) return;
  HilStmtId anchor = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId());
  sc.GenTail = anchor;
  HilVariable* proc = hilVar(sc.CurProc.raw());
  auto* pd = proc ? reinterpret_cast<HilProcDesc*>(hilDesc(proc->Descriptor)) : nullptr;
  uint32_t nargs = pd && pd->h.DESC_KIND == DESC_KIND_PROCEDURE ? pd->NumArgs : 0;
  bool shared = reinterpret_cast<HilEnterStmt*>(hilStmt(sc.CurStmt.raw()))->NextEntry != 0;
  for (uint32_t a = 0; a < nargs; ++a) {
    pd = reinterpret_cast<HilProcDesc*>(hilDesc(hilVar(sc.CurProc.raw())->Descriptor));
    HilDictId arg(hilArgList(pd)[a].Argument);
    HilVariable* v = hilVar(arg.raw());
    if (!v || v->h.DictKind != DICT_KIND_VARIABLE || v->h.DictRank <= 0 || v->h.DictSize != 0) continue;
    HilArrayDesc* ad = ScArrayDesc(arg);
    if (!ad) continue;
    for (int32_t d = 0; d < ad->Rank; ++d) {
      for (int which = 0; which < 2; ++which) {
        ad = ScArrayDesc(arg);
        uint32_t* slot = which == 0 ? &hilBoundItems(ad)[d].LowerBound : &hilBoundItems(ad)[d].UpperBound;
        if (!*slot) continue;
        HilTextId x = shared ? ScCopy(HilTextId(*slot)) : HilTextId(*slot);
        x = ExprPreWalk(x);
        HilTextId r = ScExprDispatch(x);
        if (!shared) {
          ad = ScArrayDesc(arg);
          slot = which == 0 ? &hilBoundItems(ad)[d].LowerBound : &hilBoundItems(ad)[d].UpperBound;
          if (r) *slot = r.raw();
          else *slot = x.raw();
        }
      }
    }
  }
  if (sc.StackTempCount) {
    ScInsertStackRestore();
    sc.StackTempCount = 0;
  }
  ScFlushDeallocations();
  sc.GenTail = HilStmtId();
  HilStmtId first(hilStmt(anchor.raw())->StNext);
  if (!first) return;
  hilStmt(first.raw())->StPrev = 0;
  hilStmt(anchor.raw())->StNext = 0;
  auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(sc.CurStmt.raw()));
  if (!e->InitStmtList) {
    e->InitStmtList = first.raw();
    return;
  }
  HilStmtId last(e->InitStmtList);
  while (hilStmt(last.raw())->StNext) last = HilStmtId(hilStmt(last.raw())->StNext);
  hilLinkStmts(last, first);
}

void ScFreeTemp(HilDictId temp) {
  // "free" returns nothing: it is a subroutine of the run-time library.
  HilDictId fn = hilFindVar("free");
  if (!fn) {
    fn = hilCreateVarInOwner(DT_NULL, 0, 0, CLASS_EXT_REF, "free", sc.CurProc, HilDictId());
    hilVar(fn.raw())->Flags |= HV_IsReferenced;
    HilDescId d = hilCreateProcDesc(1);
    reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags |= HP_IS_SUBROUTINE;
    hilVar(fn.raw())->Descriptor = d.raw();
  }
  HilTextId arg = ScRef(OP_R_VAL, temp, DT_LONG_INTEGER);
  HilTextId call = hilCreateText(1, OP_CALL);
  ScO(call)[0] = fn.raw();
  ScO(call)[4] = arg.raw();
  ScT(call)->TxResultType = DT_NULL;
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_CALL, call));
}

int ScDriver(HilStmtId first, HilStmtId last, int firstCall, int lastCall) {
  if (scopt::trace()) {
    listing_printf("Scalarizer entered \n");
    listing_printf("1st-last stmt %d,%d \n", (int)first.raw(), (int)last.raw());
  }
  sc.ArrayTempCounter = 0;
  sc.DerivedCommaDepth = 0;
  sc.SpreadFlag = 0;
  // A later call without a first one sets the unit up all the same.
  if (!sc.Active || !sc.TextSide) firstCall = 1;
  if (firstCall) {
    sc = SC_STATE{};
    sc.Active = 1;
    ScForgetIndexVars();
    sc.ProgramTextLimit = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex;
    if (scopt::level() == 0) {
      scopt::set_level(1);
      sc.RaisedLevel = 1;
    }
    // Without the Analyzer's tables the Scalarizer runs as at level 1.
    sc.HaveAnalysis = 0;
    if (scopt::level() >= 4 && !TreeHeightTable) TreeHeightTable = hilCreateParallelTable(HIL_TABLE_TX, 4);
    sc.TextSide = hilCreateParallelTable(HIL_TABLE_TX, sizeof(SC_TEXT_SIDE));
    ScTextSideTable = sc.TextSide;
    sc.StmtSide = hilCreateParallelTable(HIL_TABLE_ST, sizeof(SC_STMT_SIDE));
    sc.WorkStack = StackCreate(120, 4, LT_ASTI_S);
    sc.SecondStack = StackCreate(120, 4, LT_ASTI_S);
    sc.CurStack = sc.WorkStack;
    sc.FirstNewText = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex;
    sc.FreeListCap = 10;
    sc.FreeList = static_cast<uint32_t*>(QRL_CALLOC(10 * 4, LT_ASTI_S, "DI_INDEX"));
    // Before the Analyzer has run the registry is set up here; after it, the
    // Scalarizer's tables join the Analyzer's.
    if (registry_is_ours()) ScSaReset(true);
  } else {
    sc.ReuseCount = 0;
    HilStmt* f = hilStmt(first.raw());
    if (f && f->STMT_KIND == STMT_KIND_ENTER &&
        (f->SRC_KIND == SRC_KIND_F_SUBROUTINE || f->SRC_KIND == SRC_KIND_F_FUNCTION))
      sc.NumLoopIndexVars = 0;
  }
  sc.ShapeStackCount = 0;
  sc.ShapeStackCap = 10;
  sc.ShapeStack = static_cast<ST_STACK_ELEMENT_*>(
      QRL_CALLOC(10 * sizeof(ST_STACK_ELEMENT_), LT_ASTI_S, "struct ST_STACK_ELEMENT_"));
  uint32_t head = first.raw();
  StmtWalk(&head, last, ScStmt, nullptr);
  if (sc.NeedsCleanup) ScSplitCleanup();
  if (lastCall) {
    if (scopt::level() >= 4 && TreeHeightTable) {
      hilDestroyParallelTable(HIL_TABLE_TX, TreeHeightTable);
      TreeHeightTable = nullptr;
    }
    if (sc.WorkStack) StackFree(sc.WorkStack);
    if (sc.SecondStack) StackFree(sc.SecondStack);
    sc.WorkStack = sc.SecondStack = sc.CurStack = nullptr;
    if (scopt::trace()) {
      print_unit();
      listing_printf("Scalarizer exited  \n");
    }
    free(sc.DepVectors);
    sc.DepVectors = nullptr;
    sc.DepVecCap = sc.DepVecUsed = 0;
    if (registry_is_ours()) ScSaReset(false);
    qrlResetLifetime(LT_ASTI_S, __FILE__, __LINE__);
    sc.LoopIndexVars = nullptr;
    sc.LoopIndexCap = sc.NumLoopIndexVars = 0;
    sc.ReuseTemps = sc.ReuseSources = nullptr;
    sc.ReuseCap = sc.ReuseCount = 0;
    sc.FreeList = nullptr;
    sc.ShapeStack = nullptr;
    sc.Active = 0;
    if (sc.RaisedLevel) {
      scopt::set_level(0);
      sc.RaisedLevel = 0;
    }
  }
  return sc.Status;
}
