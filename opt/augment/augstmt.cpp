// Code Augmentation per statement: pending statements, the entry prologue
// with its dictionary scan, the expressions of each statement kind, stack
// save and restore, functions whose result becomes an argument, and the
// end of a procedure.
#include <cstdio>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "opt/augment/augstate.h"
#include "runtime/rtd.h"
#include "support/shelf.h"

namespace {
// Handles one statement at a time through AugmentStmt, which keeps its place in the shared state
// `aug`. An ENTER only records the procedure and sets EntryPending; the prologue is built when the
// next statement arrives, chained behind an empty head statement and then joined to the ENTER's
// InitStmtList. Each other kind passes its expressions to AugmentExprSlot and, except for EVAL,
// stores the result back. Nodes are named by index, and pointers are mostly looked up again after
// a call that can create nodes. The END exit puts the prologue in order and pops EnterStack, which
// returns the state to the enclosing procedure.
HilEnterStmt* enter_of(uint32_t s) {
  HilStmt* p = hilStmt(s);
  return p && p->STMT_KIND == STMT_KIND_ENTER ? reinterpret_cast<HilEnterStmt*>(p) : nullptr;
}

// A procedure without a descriptor counts as one that may recurse; only an explicit
// HP_IS_NOT_RECURSIVE turns this off.
void set_proc_recursion() {
  HilProcDesc* pd = AProcDesc(aug.CurProc);
  aug.ProcMayRecurse = !(pd && (pd->Flags & HP_IS_NOT_RECURSIVE));
}

// Does nothing while an insertion point is set, so it can be called before every append. The empty
// statement gives the first real one something to follow; entry_prologue later leaves it out of
// the list or keeps it as the mark between groups.
void open_prologue() {
  if (aug.AugInsertPoint) return;
  aug.PrologueHead = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId()).raw();
  aug.AugInsertPoint = aug.PrologueHead;
}

// Opening here covers a main program, for which entry_prologue opens no prologue in advance: its
// head appears only once there is something to append.
void append_prologue(uint32_t s) {
  open_prologue();
  AugInsertFull(s);
}

uint32_t x00_literal() { return ByteLiteral(0, "x00"); }

void enter_work(uint32_t s) {
  HilEnterStmt* e = enter_of(s);
  aug.CurEnterStmt = s;
  aug.EntryPending = 1;
  aug.InEntryLists = 1;
  uint32_t src = e->h.SRC_KIND;
  // An alternate entry keeps the CurProc of its procedure and pushes nothing, so the single pop at
  // END matches a single push.
  if (src != SRC_KIND_F_ENTRY) {
    aug.CurProc = aug.RtdOwner = e->Name;
    *static_cast<uint32_t*>(StackPush(aug.EnterStack)) = s;
  }
  if (src == SRC_KIND_F_INTERNAL_SUBROUTINE || src == SRC_KIND_F_INTERNAL_FUNCTION) {
    aug.InInternalProc = 1;
  } else {
    // An internal procedure leaves RoutineOwner as it was, so run-time routine entries made within
    // it still belong to the enclosing unit.
    aug.RoutineOwner = aug.CurProc;
    aug.InInternalProc = 0;
  }
  set_proc_recursion();
  if (e->NextEntry) aug.HasAltEntries = 1;
  HilProcDesc* pd = AProcDesc(aug.CurProc);
  // The stack save goes to the very front of the init list, ahead of the statements that set up
  // automatic objects. order_prologue keeps it there, and exit_work emits the matching restore
  // under the same flag.
  if (pd && (pd->Flags & HP_HAS_AUTO_ARRAY)) {
    uint32_t t = hilCreateText(0, OP_SAVE_STACK_STATUS).raw();
    hilText(t)->TxResultType = DT_LONG_INTEGER;
    uint32_t st = hilCreateEvalStmt(SRC_KIND_F_CALL, HilTextId(t)).raw();
    e = enter_of(s);
    uint32_t first = e->InitStmtList;
    if (first) hilLinkStmts(HilStmtId(st), HilStmtId(first));
    e->InitStmtList = st;
  }
}

// The dictionary scan of the entry prologue.
void scan_dictionary(uint32_t enter_src) {
  // The upper limit is read again on each pass, so entries that the body adds to the dictionary
  // are scanned too.
  for (uint32_t i = 17; i < (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex; ++i) {
    HilVariable* v = AVar(i);
    if (!v) continue;
    // A length owned by another procedure (a contained one, whose dummies'
    // lengths its own prologue sets) is left to that procedure.
    if (v->h.DictType == DT_FORTRAN_CHARACTER && v->CharLength && (!v->Owner || v->Owner == aug.CurProc)) {
      uint32_t slot = v->CharLength;
      // A nonzero return is the new expression; on zero the slot is used, which still holds the
      // old one unless the call changed it. The same convention serves the other callers that
      // store the result.
      uint32_t r = AugmentExprSlot(&slot);
      v = AVar(i);
      v->CharLength = r ? r : slot;
    }
    if (v->CLASS == CLASS_SHADOW && (v->Flags & HV_IsAddress) && v->h.DictSize == 0 && v->h.DictRank > 0) {
      // A shadow owned by another procedure cannot be handled under this one. ScanIncomplete makes
      // entry_prologue scan again even for an internal procedure, which would otherwise skip the
      // scan.
      if (v->Owner != aug.CurProc) {
        ScanIncomplete = 1;
      } else if (OptDdim()) {
        AugDict(i)->RtdReinit = 1;
      } else {
        aug.RtdHostPointer = 0;
        aug.RtdForShadow = 1;
        uint32_t r = GetRTD(i);
        AVar(i)->RTD = r;
        aug.RtdForShadow = 0;
      }
      continue;
    }
    if ((v->CLASS == CLASS_AUTO || v->CLASS == CLASS_EXT_MDEF) && v->h.DictType == DT_POINTER &&
        (v->Flags & HV_IsAllocatable)) {
      uint32_t arr = v->ShadowVar;
      uint32_t cls = v->CLASS;
      if (v->Owner == aug.CurProc) {
        // An array that already has a descriptor keeps it, so repeated scans do not make a second
        // one.
        if (arr && !AVar(arr)->RTD) {
          aug.RtdHostPointer = 0;
          uint32_t r = GetRTD(arr);
          AVar(arr)->RTD = r;
        }
        if (cls == CLASS_AUTO) {
          uint32_t rtd = arr ? AVar(arr)->RTD : 0;
          // A nonzero field implies a nonzero rtd and therefore a nonzero arr, which is why the
          // padding test below uses arr without checking it.
          uint32_t flags = rtd ? RtdField(rtd, 3) : 0;
          if (flags) {
            uint32_t lhs = MkRef(OP_L_VAL, flags, DT_UNSIGNED_BYTE_INTEGER);
            // A padded array keeps its padding bit.
            bool padded = AVar(arr)->Flags & HV_IsPadded;
            uint32_t lit = padded ? ByteLiteral(RTD_PADDED, "x04") : x00_literal();
            uint32_t rhs = MkRef(OP_R_VAL, lit, DT_UNSIGNED_BYTE_INTEGER);
            // An automatic object needs its flag byte set on every entry, so this is an executable
            // assignment; the module case below uses a DATA statement instead.
            append_prologue(MkAssignStmt(lhs, rhs, DT_UNSIGNED_BYTE_INTEGER));
          }
        } else {
          printf("amen not yet coded error 001 %d \n", (int)i);
        }
      } else if (cls == CLASS_EXT_MDEF && enter_src == SRC_KIND_F_MODULE) {
        aug.RtdHostPointer = 0;
        uint32_t r = arr ? GetRTD(arr) : 0;
        if (arr) AVar(arr)->RTD = r;
        uint32_t flags = r ? RtdField(r, 3) : 0;
        if (flags) {
          // The mark goes with the DATA statement built next. DropForeignModuleInits later clears
          // it again on a variable whose module record is defined elsewhere.
          AVar(flags)->Flags |= HV_IsInitialized;
          uint32_t d = hilCreateDataStmt(SRC_KIND_F_DATA).raw();
          auto* ds = reinterpret_cast<HilDataStmt*>(hilStmt(d));
          ds->ObjectList = hilCreateInitObject(HilDictId(flags), 0, 1).raw();
          uint32_t val = hilCreateInitValue(HilTextId(MkRef(OP_R_VAL, x00_literal(), DT_UNSIGNED_BYTE_INTEGER))).raw();
          reinterpret_cast<HilDataStmt*>(hilStmt(d))->ValueList = val;
          append_prologue(d);
        }
      } else {
        ScanIncomplete = 1;
      }
    }
    // A pointer of the module: its descriptor lies after it in the module's
    // record and gets its constant fields here, once, as an allocatable's
    // does; the units that use the module find them there.
    v = AVar(i);
    if (v && enter_src == SRC_KIND_F_MODULE && v->CLASS == CLASS_EXT_MDEF && v->h.DictType == DT_POINTER &&
        !(v->Flags & HV_IsAllocatable) && (v->Flags & HV_IsComponent) && ModuleRecordDefinedHere(v->Owner)) {
      uint32_t arr = v->ShadowVar;
      if (arr && AVar(arr) && !AVar(arr)->RTD) {
        // Here the pointer itself is named as host while its target's descriptor is made, whereas
        // the allocatable cases above set the host to 0.
        aug.RtdHostPointer = i;
        uint32_t r = GetRTD(arr);
        AVar(arr)->RTD = r;
      }
    }
  }
}

// An entry's statements before its first executable one come in three
// groups: the lengths of its dummies and the automatic objects (made by the
// translation), then the descriptors of its dummies (made here, appended
// while the list is being walked).  The automatic objects' bounds and
// lengths may read those descriptors (SIZE, UBOUND, LBOUND of a dummy), and
// the descriptors read the dummies' lengths; once the procedure is done the
// list is put in that order: the dummies' lengths, their descriptors, the
// rest.  The empty statement that headed the descriptors' statements stays
// between the groups until then.
struct PrologueOrder {
  uint32_t enter;                     // the ENTER statement
  uint32_t mark;                      // the empty statement before the descriptors
  std::vector<uint32_t> length_vars;  // the variables that hold a dummy's length
};
// Filled at entry by note_prologue_order and emptied at END. Records of an enclosing and a
// contained procedure can be present together, so they are matched by their ENTER statement.
std::vector<PrologueOrder> prologue_orders;

// Gives the variable stored by a plain assignment, and 0 for any other statement, including an
// assignment whose left side is subscripted or indirect. holds_length treats 0 as no match.
uint32_t assigned_var(uint32_t st) {
  HilStmt* h = hilStmt(st);
  uint32_t x = h && h->STMT_KIND == STMT_KIND_EVAL ? reinterpret_cast<HilEvalStmt*>(h)->EvalExpr : 0;
  return AOpc(x) == OP_ASSIGN && AOpc(AOp(x)[0]) == OP_L_VAL ? AOp(AOp(x)[0])[0] : 0;
}

bool saves_stack(uint32_t st) {
  HilStmt* h = hilStmt(st);
  return h->STMT_KIND == STMT_KIND_EVAL && AOpc(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr) == OP_SAVE_STACK_STATUS;
}

bool holds_length(const PrologueOrder& o, uint32_t st) {
  uint32_t v = assigned_var(st);
  for (uint32_t l : o.length_vars)
    if (v && l == v) return true;
  return false;
}

// Whether the statements before the descriptors' (ending with LAST) set up
// anything but the dummies' lengths: only then is the order to be mended.
bool note_prologue_order(uint32_t enter, uint32_t last, uint32_t mark) {
  HilEnterStmt* e = enter_of(enter);
  HilProcDesc* pd = e ? AProcDesc(e->Name) : nullptr;
  if (!pd) return false;
  PrologueOrder o{enter, mark, {}};
  for (uint32_t k = 0; k < pd->NumArgs; ++k) {
    uint32_t a = hilArgList(pd)[k].Argument;
    HilVariable* av = AVar(a);
    // For a pointer dummy the length is that of its target, so the shadow variable is examined
    // instead.
    if (av && av->h.DictType == DT_POINTER) av = AVar(av->ShadowVar);
    if (!av || av->h.DictType != DT_FORTRAN_CHARACTER) continue;
    // Only a length read from a variable is recorded; a constant or a computed length has no
    // single assignment to look for.
    if (AOpc(av->CharLength) == OP_R_VAL) o.length_vars.push_back(AOp(av->CharLength)[0]);
  }
  bool other = false;
  // The caller has not yet linked the new statements, so this sees only those made by the
  // translation. A true result tells it to link the mark in between; otherwise the two parts are
  // joined directly.
  for (uint32_t st = enter_of(enter)->InitStmtList; st; st = hilStmt(st)->StNext) {
    if (!holds_length(o, st) && !saves_stack(st)) other = true;
    if (st == last) break;
  }
  if (other) prologue_orders.push_back(std::move(o));
  return other;
}

// Keeps the relative order within each group. For example, save, auto, len, MARK, d1, d2 splits
// into own = save, auto, len and rest = d1, d2, and comes out as save, len, d1, d2, auto, with the
// mark dropped.
void order_prologue(const PrologueOrder& o) {
  HilEnterStmt* e = enter_of(o.enter);
  if (!e) return;
  std::vector<uint32_t> own, rest;
  bool in_own = true;
  for (uint32_t st = e->InitStmtList; st; st = hilStmt(st)->StNext) {
    if (st == o.mark) in_own = false;
    else (in_own ? own : rest).push_back(st);
  }
  if (in_own) return;  // the mark is gone: leave the list as it is
  std::vector<uint32_t> order;
  size_t lead = 0;
  while (lead < own.size() && saves_stack(own[lead])) order.push_back(own[lead++]);
  for (size_t i = lead; i < own.size(); ++i)
    if (holds_length(o, own[i])) order.push_back(own[i]);
  order.insert(order.end(), rest.begin(), rest.end());
  for (size_t i = lead; i < own.size(); ++i)
    if (!holds_length(o, own[i])) order.push_back(own[i]);
  hilStmt(o.mark)->StPrev = hilStmt(o.mark)->StNext = 0;
  // All links are cleared before relinking because the loop below joins only neighbours and never
  // touches the outer ends. In the example above, auto would end the list yet still point on to
  // len, and a walk would never finish.
  for (uint32_t st : order) hilStmt(st)->StPrev = hilStmt(st)->StNext = 0;
  for (size_t i = 1; i < order.size(); ++i) hilLinkStmts(HilStmtId(order[i - 1]), HilStmtId(order[i]));
  enter_of(o.enter)->InitStmtList = order.empty() ? 0 : order[0];
}

void order_prologues(uint32_t first_enter) {
  // Each alternate entry has its own init list, so the whole NextEntry chain is visited, not just
  // the main ENTER.
  for (uint32_t es = first_enter; es && enter_of(es); es = enter_of(es)->NextEntry)
    for (size_t i = 0; i < prologue_orders.size(); ++i)
      if (prologue_orders[i].enter == es) {
        order_prologue(prologue_orders[i]);
        // Erasing shifts the later records down, so the search stops here and starts afresh for
        // the next entry.
        prologue_orders.erase(prologue_orders.begin() + (long)i);
        break;
      }
}

}  // namespace

// Drops the records whose procedure never reached its reordering. On request, a mark that still
// has a neighbour is unlinked first; one without neighbours is in no list.
void ClearPrologueOrders(bool take_out_marks) {
  for (const PrologueOrder& o : prologue_orders)
    if (take_out_marks && hilStmt(o.mark) && (hilStmt(o.mark)->StPrev || hilStmt(o.mark)->StNext)) hilUnlinkStmt(HilStmtId(o.mark));
  prologue_orders.clear();
}

namespace {

void entry_prologue() {
  HilEnterStmt* e = enter_of(aug.CurEnterStmt);
  uint32_t src = e ? e->h.SRC_KIND : 0;
  if (src != SRC_KIND_F_PROGRAM) open_prologue();
  AugmentProcInterface();
  aug.EntryPending = 0;
  // The scan covers the whole dictionary, so an internal procedure normally relies on the one done
  // for its host.
  if (!aug.InInternalProc || ScanIncomplete) scan_dictionary(src);
  if (aug.AugInsertPoint) {
    // Zero means that only the empty head was made, or no prologue at all, and the ENTER's list
    // then stays untouched.
    uint32_t first = aug.PrologueHead ? hilStmt(aug.PrologueHead)->StNext : 0;
    if (first) {
      // Cuts the chain off from its head, which may not end up in the list.
      hilStmt(first)->StPrev = 0;
      e = enter_of(aug.CurEnterStmt);
      if (!e->InitStmtList) {
        e->InitStmtList = first;
      } else {
        uint32_t last = e->InitStmtList;
        while (hilStmt(last)->StNext) last = hilStmt(last)->StNext;
        uint32_t mark = aug.PrologueHead;
        if (mark && note_prologue_order(aug.CurEnterStmt, last, mark)) {
          hilLinkStmts(HilStmtId(last), HilStmtId(mark));
          hilLinkStmts(HilStmtId(mark), HilStmtId(first));
        } else {
          hilLinkStmts(HilStmtId(last), HilStmtId(first));
        }
      }
    }
    // Closing the insertion point lets later insertions go by the current statement, and lets the
    // next ENTER open a fresh prologue.
    aug.AugInsertPoint = 0;
    aug.PrologueHead = 0;
  }
}

bool result_needs_argument(uint32_t proc) {
  HilProcDesc* pd = AProcDesc(proc);
  // Once a RETURN has converted the procedure the answer stays yes, so later RETURNs are treated
  // alike although the function flag is gone.
  if (pd && (pd->Flags & HP_IS_FUNC_CHANGED_TO_CALL)) return true;
  HilVariable* p = AVar(proc);
  HilVariable* r = p ? AVar(p->ShadowVar) : nullptr;
  if (!r) return false;
  // A scalar INTEGER result, for instance, fails all four tests and is still returned as a value,
  // while a CHARACTER or array result moves to an argument.
  return r->h.DictRank > 0 || r->h.DictType == DT_POINTER || r->h.DictType == DT_DERIVED_TYPE ||
         r->h.DictType == DT_FORTRAN_CHARACTER;
}

void exit_work(uint32_t s) {
  auto* x = reinterpret_cast<HilExitStmt*>(hilStmt(s));
  uint32_t kind = x->EXIT_KIND;
  // Other exits, such as leaving an IF, neither return from the procedure nor end it.
  if (kind != EXIT_KIND_RETURN && kind != EXIT_KIND_END) return;
  HilEnterStmt* en = enter_of(x->StartStmt);
  uint32_t proc = en ? en->Name : 0;
  HilProcDesc* pd = AProcDesc(proc);
  bool auto_array = pd && (pd->Flags & HP_HAS_AUTO_ARRAY);
  if (auto_array) {
    bool restore = kind == EXIT_KIND_RETURN;
    if (kind == EXIT_KIND_END) {
      // A RETURN directly before END has already had its restore inserted, and control does not
      // fall from it into END. An END with no statement before it gets no restore either.
      HilStmt* prev = hilStmt(x->h.StPrev);
      restore = prev && !(prev->STMT_KIND == STMT_KIND_EXIT &&
                          reinterpret_cast<HilExitStmt*>(prev)->EXIT_KIND == EXIT_KIND_RETURN);
    }
    if (restore) {
      uint32_t t = hilCreateText(0, OP_RESTORE_STACK_STATUS).raw();
      hilText(t)->TxResultType = DT_LONG_INTEGER;
      AugInsertShort(hilCreateEvalStmt(SRC_KIND_F_CALL, HilTextId(t)).raw());
    }
  }
  x = reinterpret_cast<HilExitStmt*>(hilStmt(s));
  if (kind == EXIT_KIND_RETURN && result_needs_argument(proc)) {
    // The result now travels through an argument, so the RETURN carries no value.
    x->EndExpr = 0;
    // All entries reached from StartStmt are converted together, so that they agree on how the
    // result is passed.
    for (uint32_t es = x->StartStmt; es; es = enter_of(es)->NextEntry) {
      HilEnterStmt* ee = enter_of(es);
      if (!ee) break;
      uint32_t entry = ee->Name;
      // For a procedure name this field holds the index of its result variable, not the plain 1
      // that scan_dictionary stores for a shadow.
      if (HilVariable* ev = AVar(entry)) AugDict(entry)->RtdReinit = ev->ShadowVar;
      if (HilProcDesc* epd = AProcDesc(entry)) {
        epd->Flags &= ~HP_IS_FUNCTION;
        epd->Flags |= HP_IS_SUBROUTINE | HP_IS_FUNC_CHANGED_TO_CALL;
      }
    }
  }
  if (kind == EXIT_KIND_END) {
    // EmitAutoRtdInits runs with the ENTER of the procedure being closed as the current one, and
    // after its init list has been reordered.
    aug.CurEnterStmt = x->StartStmt;
    order_prologues(x->StartStmt);
    if (aug.AutoRtdCount > 0) {
      EmitAutoRtdInits();
      aug.AutoRtdCount = 0;
      aug.AutoRtdCap = 0;
      aug.AutoRtdList = nullptr;
    }
    StackPop(aug.EnterStack);
    // A contained procedure has ended: its host becomes current again, with its name, descriptor
    // owner and recursion setting. With an empty stack these stay as they are until the next
    // ENTER.
    if (!StackIsEmpty(aug.EnterStack)) {
      uint32_t top = *static_cast<uint32_t*>(StackPeek(aug.EnterStack, 1));
      aug.CurEnterStmt = top;
      aug.CurProc = aug.RtdOwner = enter_of(top)->Name;
      set_proc_recursion();
    }
  }
}

void flow_work(uint32_t s) {
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
  if (f->FlowExpr) {
    uint32_t slot = f->FlowExpr;
    uint32_t r = AugmentExprSlot(&slot);
    f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
    f->FlowExpr = r ? r : slot;
  }
  // Both ends of every case range are rewritten, w = 0 for the low value and w = 1 for the high
  // one; an absent end is skipped.
  for (uint32_t c = 0; c < f->NbrOfCases; ++c) {
    for (int w = 0; w < 2; ++w) {
      f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
      HilCase* cs = &hilFlowCases(f)[c];
      uint32_t slot = w ? cs->HighValue : cs->LowValue;
      if (!slot) continue;
      uint32_t r = AugmentExprSlot(&slot);
      cs = &hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(s)))[c];
      (w ? cs->HighValue : cs->LowValue) = r ? r : slot;
    }
  }
  f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
  uint32_t next = f->h.StNext;
  AugStmtInfo* ni = next ? AugStmt(next) : nullptr;
  // Control would reach the default target anyway, since it is either the next statement or the
  // one waiting to be inserted when that statement is reached. A GOTO is then removed, and any
  // other flow statement drops its default and falls through.
  if (f->DefaultStmt && (f->DefaultStmt == next || (ni && f->DefaultStmt == ni->PendingStmt))) {
    if (f->h.SRC_KIND == SRC_KIND_C_GOTO || f->h.SRC_KIND == SRC_KIND_F_GOTO) {
      DeleteCurrStmt();
      return;
    }
    f->DefaultStmt = 0;
  }
  uint32_t src = f->h.SRC_KIND;
  if (src == SRC_KIND_C_IF || src == SRC_KIND_F_IF_BLOCK || src == SRC_KIND_F_IF_LOGICAL) AugmentShortCircuitIf(s);
}

// The offset counts 32-bit words from the start of the statement, which lets one routine serve
// both named fields and the variable tail. The word must hold an expression index, or 0 when the
// operand is absent.
void rewrite_word(uint32_t s, uint32_t offset_words) {
  uint32_t* w = reinterpret_cast<uint32_t*>(hilStmt(s)) + offset_words;
  if (!*w) return;
  uint32_t slot = *w;
  uint32_t r = AugmentExprSlot(&slot);
  w = reinterpret_cast<uint32_t*>(hilStmt(s)) + offset_words;
  *w = r ? r : slot;
}

void io_work(uint32_t s) {
  auto* io = reinterpret_cast<HilIOStmt*>(hilStmt(s));
  uint32_t n = io->SizeOfIOList, start = io->StartOfItemList;
  if (!n) return;
  // Tail word k is word base + k of the statement. With StartOfItemList 4 and SizeOfIOList 6, the
  // values at tail words 1 and 3 belong to the keywords at 0 and 2, and words 4 and 5 are the
  // items.
  uint32_t base = sizeof(HilIOStmt) / 4;
  for (uint32_t k = 0; k + 1 < start && k + 1 < n; k += 2) {
    uint32_t kw = hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(s)))[k];
    // The range test guards the table lookup. Values of other kinds are not expression indices and
    // must not reach rewrite_word.
    if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX) rewrite_word(s, base + k + 1);
  }
  for (uint32_t k = start; k < n; ++k) rewrite_word(s, base + k);
}

// Relies on these seven fields lying in consecutive words right after the index variable, which is
// skipped. A change to the layout of the loop statement must be matched here.
void loop_work(uint32_t s) {
  constexpr uint32_t head = sizeof(HilStmt) / 4;
  // IndexVar is word head; InitialVal, FinalVal, StepVal, InitialExpr,
  // WhileExpr, IncrExpr, UntilExpr follow it.
  for (uint32_t w = 1; w <= 7; ++w) rewrite_word(s, head + w);
}
}  // namespace

int AugmentStmt(HilStmtId sid) {
  uint32_t s = sid.raw();
  // Prevents a host pointer left by the previous statement from being applied to a descriptor made
  // for this one.
  aug.RtdHostPointer = 0;
  aug.CurStmt = s;
  aug.StmtCounter++;
  // The ENTER's own lists are finished once its successor is reached.
  if (aug.CurEnterStmt && enter_of(aug.CurEnterStmt) && s == hilStmt(aug.CurEnterStmt)->StNext) aug.InEntryLists = 0;
  if (aug.EntryPending) entry_prologue();
  if (AugStmtInfo* si = AugStmt(s); si && si->PendingStmt) {
    // Cleared before the insertion, so a second walk of this statement does not insert it again.
    uint32_t p = si->PendingStmt;
    si->PendingStmt = 0;
    AugInsertShort(p);
  }
  switch (hilStmt(s)->STMT_KIND) {
    case STMT_KIND_ENTER:
      enter_work(s);
      break;
    case STMT_KIND_EVAL: {
      uint32_t slot = reinterpret_cast<HilEvalStmt*>(hilStmt(s))->EvalExpr;
      if (slot) AugmentExprSlot(&slot);
      break;
    }
    case STMT_KIND_EXIT:
      exit_work(s);
      break;
    case STMT_KIND_FLOW:
      flow_work(s);
      break;
    case STMT_KIND_IO:
      io_work(s);
      break;
    case STMT_KIND_LOOP:
      loop_work(s);
      break;
    default:
      break;
  }
  AugStmtInfo* si = AugStmt(s);
  // A result of 1 reports that the statement is marked to be walked again.
  return si && si->RewalkStmt ? 1 : 0;
}
