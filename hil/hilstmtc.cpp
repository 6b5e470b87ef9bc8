// Statements: constructors, generated labels and the label hash, list
// operations and the statement walk.
#include <cstdio>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "support/interr.h"
#include "support/shelf.h"
#include "support/qrlstor.h"

namespace {
// Builds statements in the statement table and edits and walks the lists they form through StNext
// and StPrev, where index 0 means no statement. The constructors get their storage from
// hilCreateStmt; generated labels take a free name from hilGenLabelName and then enter the label
// hash. StmtWalk pushes one frame per list on StmtWalkStack and recurses into nested lists, while
// the insert, delete and query calls made by callbacks act on the top frame, that is, on the
// innermost walk. PrevStmtLink holds the address of the link that leads to the current statement,
// either a head slot or a StNext field.
struct WalkFrame {
  uint32_t* PrevStmtLink;
  // DeleteCurrStmt sets this to 0, which is how StmtWalk learns that the statement is gone.
  uint32_t CurrStmt;
  // InsertAfterCurrStmt links behind this statement and moves it forward; 0 means the current
  // statement was deleted with nothing inserted after it.
  uint32_t InsertPoint;
  // Keeps its value through a deletion, so GetCurrStmt can still name the visited statement.
  uint32_t WalkedStmt;
  uint32_t pad;
};
HilStmt* st(uint32_t i) { return hilStmt(i); }
WalkFrame* top_frame() {
  return StmtWalkStack ? static_cast<WalkFrame*>(StackPeek(StmtWalkStack, 1)) : nullptr;
}
// Sets both flags without examining the contents, so on a new statement they mean "possibly"
// rather than "certainly".
HilStmtId both_flags(HilStmtId s) {
  st(s.raw())->Flags |= HS_HAS_TIF | HS_HAS_ARRAY_SECTION;
  return s;
}
// Gives 0 for a missing statement and for kinds that carry no label, so hash chains can be
// searched without checking kinds first.
uint32_t label_of(uint32_t s) {
  HilStmt* p = st(s);
  if (!p) return 0;
  if (p->STMT_KIND == STMT_KIND_LABEL) return reinterpret_cast<HilLabelStmt*>(p)->Label;
  if (p->STMT_KIND == STMT_KIND_DECLARE) return reinterpret_cast<HilDeclareStmt*>(p)->Label;
  return 0;
}
void hash_label(uint32_t s) {
  const char* name = hilName(label_of(s));
  if (name) hilHashEnter(HIL_HASH_LABEL, hilHash(name, (uint32_t)strlen(name)), s);
}
}  // namespace

// StmtWalk pushes its frame without testing for the stack, so this must run before the first walk.
void StmtWalkStackCreate() { StmtWalkStack = StackCreate(25, sizeof(WalkFrame), LT_COMPILATION); }
void StmtWalkStackFree() {
  if (StmtWalkStack) StackFree(StmtWalkStack);
  StmtWalkStack = nullptr;
}

HilStmtId hilCreateStmt(uint32_t size, uint32_t kind, uint32_t src_kind) {
  uint32_t i = hilAlloc(size, HIL_TABLE_ST);
  HilStmt* s = st(i);
  s->STMT_KIND = (uint8_t)kind;
  s->SRC_KIND = (uint16_t)src_kind;
  WalkFrame* f = top_frame();
  // A statement made during a walk takes the source location of the innermost walk's current
  // statement. After DeleteCurrStmt there is no current statement to copy from, so a replacement
  // that should inherit the location has to be created before the deletion.
  if (f && f->CurrStmt) hilStmtLocs()[i] = hilStmtLocs()[f->CurrStmt];
  return HilStmtId(i);
}

HilStmtId hilCreateBlockStmt(uint32_t k) { return hilCreateStmt(20, STMT_KIND_BLOCK, k); }
HilStmtId hilCreateDataStmt(uint32_t k) { return hilCreateStmt(20, STMT_KIND_DATA, k); }
HilStmtId hilCreateNullStmt(uint32_t k) { return hilCreateStmt(12, STMT_KIND_NULL, k); }

HilStmtId hilCreateDeclareStmt(uint32_t k, uint32_t declare_kind, uint32_t n) {
  HilStmtId s = hilCreateStmt(20 + 4 * n, STMT_KIND_DECLARE, k);
  auto* d = reinterpret_cast<HilDeclareStmt*>(st(s.raw()));
  d->DECLARE_KIND = (uint8_t)declare_kind;
  d->NbrOfNames = (uint16_t)n;
  return s;
}

HilStmtId hilCreateEnterStmt(uint32_t k, HilDictId proc) {
  HilStmtId s = hilCreateStmt(40, STMT_KIND_ENTER, k);
  reinterpret_cast<HilEnterStmt*>(st(s.raw()))->Name = proc.raw();
  return s;
}

HilStmtId hilCreateEvalStmt(uint32_t k, HilTextId expr) {
  HilStmtId s = hilCreateStmt(16, STMT_KIND_EVAL, k);
  reinterpret_cast<HilEvalStmt*>(st(s.raw()))->EvalExpr = expr.raw();
  return both_flags(s);
}

HilStmtId hilCreateExitStmt(uint32_t k, uint32_t exit_kind, HilStmtId start) {
  HilStmtId s = hilCreateStmt(28, STMT_KIND_EXIT, k);
  auto* e = reinterpret_cast<HilExitStmt*>(st(s.raw()));
  e->EXIT_KIND = (uint8_t)exit_kind;
  e->StartStmt = start.raw();
  return both_flags(s);
}

// Each case adds 16 bytes to the 28 of the fixed part, so three cases take 76. The count is stored
// in 16 bits, so n must stay below 65536.
HilStmtId hilCreateFlowStmt(uint32_t k, HilTextId expr, uint32_t n) {
  HilStmtId s = hilCreateStmt(28 + 16 * n, STMT_KIND_FLOW, k);
  auto* f = reinterpret_cast<HilFlowStmt*>(st(s.raw()));
  f->FlowExpr = expr.raw();
  f->NbrOfCases = (uint16_t)n;
  return both_flags(s);
}

HilStmtId hilCreateIOStmt(uint32_t k, uint32_t io_kind, uint32_t n, uint32_t start_of_items) {
  HilStmtId s = hilCreateStmt(20 + 4 * n, STMT_KIND_IO, k);
  auto* io = reinterpret_cast<HilIOStmt*>(st(s.raw()));
  io->IO_KIND = (uint8_t)io_kind;
  io->SizeOfIOList = (uint16_t)n;
  io->StartOfItemList = (uint16_t)start_of_items;
  return both_flags(s);
}

HilStmtId hilCreateLabelStmt(uint32_t k, HilNameId label) {
  HilStmtId s = hilCreateStmt(20, STMT_KIND_LABEL, k);
  reinterpret_cast<HilLabelStmt*>(st(s.raw()))->Label = label.raw();
  // While the hashes are not valid no entry is made here; hilGenLabelName calls hilInitHash before
  // it searches.
  if (hilHashesValid()) hash_label(s.raw());
  return s;
}

HilStmtId hilCreateNewLabelStmt(uint32_t k) {
  uint32_t bucket = 0;
  HilNameId name = hilGenLabelName(k, &bucket);
  HilStmtId s = hilCreateStmt(20, STMT_KIND_LABEL, k);
  reinterpret_cast<HilLabelStmt*>(st(s.raw()))->Label = name.raw();
  // No validity test or second hash computation is needed: hilGenLabelName has made the hashes
  // valid and handed back the bucket of the name.
  hilHashEnter(HIL_HASH_LABEL, bucket, s.raw());
  return s;
}

HilStmtId hilCreateLoopStmtVars(uint32_t k, uint32_t n) {
  HilStmtId s = hilCreateStmt(60 + 4 * n, STMT_KIND_LOOP, k);
  reinterpret_cast<HilLoopStmt*>(st(s.raw()))->NbrOfLocalVars = (uint16_t)n;
  return both_flags(s);
}
HilStmtId hilCreateLoopStmt(uint32_t k) { return hilCreateLoopStmtVars(k, 0); }

HilStmtId hilCreatePragmaStmt(uint32_t k, uint32_t pragma_kind, uint32_t n) {
  HilStmtId s = hilCreateStmt(16 + 8 * n, STMT_KIND_PRAGMA, k);
  auto* p = reinterpret_cast<HilPragmaStmt*>(st(s.raw()));
  p->PRAGMA_KIND = (uint8_t)pragma_kind;
  p->NbrOfPragmaSpecs = (uint16_t)n;
  return s;
}

// Advances LabelCounter until the text it forms matches no label in the hash. With the counter at
// 42, SRC_KIND_F_LABEL gives "00042" and other kinds give "L_42". The name is not entered here;
// the caller enters its statement under the returned bucket, which may be null if it is not
// wanted.
HilNameId hilGenLabelName(uint32_t k, uint32_t* bucket) {
  char text[32];
  for (;;) {
    HILAUX* aux = hilAux();
    aux->LabelCounter += 1;
    if (k == SRC_KIND_F_LABEL)
      snprintf(text, sizeof text, "%-.5lu", (unsigned long)aux->LabelCounter);
    else
      snprintf(text, sizeof text, "L_%-lu", (unsigned long)aux->LabelCounter);
    if (!hilHashesValid()) hilInitHash();
    uint32_t len = (uint32_t)strlen(text);
    uint32_t b = hilHash(text, len);
    bool taken = false;
    for (HIL_HASH_BUCKET* p = hilAuxHost()->Hash[HIL_HASH_LABEL][b]; p && !taken; p = p->Next) {
      // Chains hold statement indexes, not names, so the comparison uses the label the statement
      // has now.
      const char* name = hilName(label_of(p->Index));
      taken = name && strlen(name) == len && memcmp(name, text, len) == 0;
    }
    if (taken) continue;
    if (bucket) *bucket = b;
    return hilCreateName(text);
  }
}

// Gives a label or declare statement a fresh generated name. Other kinds are reported and returned
// unchanged, and a missing statement gives a null id.
HilStmtId hilRenameLabel(HilStmtId sid) {
  HilStmt* s = st(sid.raw());
  if (!s) return HilStmtId();
  if (s->STMT_KIND != STMT_KIND_LABEL && s->STMT_KIND != STMT_KIND_DECLARE) {
    HIL_REPORT("hilstmtc", "Non-label statement S.%-d passed to hilRenameLabel", (int)sid.raw());
    return sid;
  }
  uint32_t bucket = 0;
  // SRC_KIND decides the style: 17 gets a five-digit label, 16 an "L_" one.
  HilNameId n = hilGenLabelName(s->SRC_KIND > 16 ? SRC_KIND_F_LABEL : SRC_KIND_C_LABEL, &bucket);
  s = st(sid.raw());
  if (s->STMT_KIND == STMT_KIND_LABEL)
    reinterpret_cast<HilLabelStmt*>(s)->Label = n.raw();
  else
    reinterpret_cast<HilDeclareStmt*>(s)->Label = n.raw();
  // Nothing here removes an earlier entry of this statement, but hilGenLabelName compares current
  // labels, so such an entry no longer matches the old name.
  hilHashEnter(HIL_HASH_LABEL, bucket, sid.raw());
  return sid;
}

// Makes b follow a and cuts both from their former neighbours. With a before x and y before b, x
// loses its StPrev and y its StNext. Both statements must exist, and head slots are not updated.
void hilLinkStmts(HilStmtId a, HilStmtId b) {
  HilStmt* sa = st(a.raw());
  HilStmt* sb = st(b.raw());
  if (HilStmt* an = st(sa->StNext)) an->StPrev = 0;
  if (HilStmt* bp = st(sb->StPrev)) bp->StNext = 0;
  sa->StNext = b.raw();
  sb->StPrev = a.raw();
}

// Joins the neighbours and clears both links. A head slot that names the statement is left alone,
// so the caller must advance it first, as hilUnlinkLoopBodyStmt does.
HilStmt* hilUnlinkStmt(HilStmtId sid) {
  HilStmt* s = st(sid.raw());
  if (!s) return nullptr;
  if (HilStmt* p = st(s->StPrev)) p->StNext = s->StNext;
  if (HilStmt* n = st(s->StNext)) n->StPrev = s->StPrev;
  s->StPrev = s->StNext = 0;
  return s;
}

// With a null `after` the statement becomes the head of the loop body; otherwise `loop` is not
// consulted. The statement must already be out of any list, since its old links are overwritten.
void hilInsertLoopBodyStmt(HilStmtId sid, HilStmtId loop, HilStmtId after) {
  HilStmt* s = st(sid.raw());
  if (after) {
    HilStmt* a = st(after.raw());
    s->StNext = a->StNext;
    if (HilStmt* n = st(a->StNext)) n->StPrev = sid.raw();
    a->StNext = sid.raw();
    s->StPrev = after.raw();
  } else {
    auto* l = reinterpret_cast<HilLoopStmt*>(st(loop.raw()));
    s->StNext = l->BodyStmts;
    s->StPrev = 0;
    if (HilStmt* n = st(l->BodyStmts)) n->StPrev = sid.raw();
    l->BodyStmts = sid.raw();
  }
}

void hilUnlinkLoopBodyStmt(HilStmtId sid, HilStmtId loop) {
  auto* l = reinterpret_cast<HilLoopStmt*>(st(loop.raw()));
  // The head must move before the unlink, which clears the StNext read here.
  if (l->BodyStmts == sid.raw()) l->BodyStmts = st(sid.raw())->StNext;
  hilUnlinkStmt(sid);
}

namespace {
// A statement's field as a head slot; entries never move, so the address
// stays good across allocations.
int walk_nested(uint32_t* head, uint32_t end, HilStmtCallback pre, HilStmtCallback post, int* last) {
  int r = StmtWalk(head, HilStmtId(end), pre, post);
  // An empty list returns 0 without calling anything, and that must not overwrite the last
  // callback's answer.
  if (*head || r) *last = r;
  return r;
}
}  // namespace

// Walks a list from *head through `end`, or to its tail when `end` is null. A callback returning 1
// stops every enclosing walk too; 2 from `pre` skips a loop's lists and 3 skips an ENTER's. The
// result is 1 when stopped, otherwise the last callback's value.
int StmtWalk(uint32_t* head, HilStmtId end, HilStmtCallback pre, HilStmtCallback post) {
  if (!head || !*head) return 0;
  uint32_t saved_proc = hilComP->OutermostProc;
  // Taken before any callback runs, so a statement inserted after `end` does not extend the walk.
  uint32_t stop = end ? st(end.raw())->StNext : 0;
  int last = 0;
  bool stopped = false;
  bool first_enter = true;
  auto* f = static_cast<WalkFrame*>(StackPush(StmtWalkStack));
  int32_t depth = StackCount(StmtWalkStack);
  // Finds this walk's own frame by its depth, whatever the current stack count. At depth 2 with 3
  // frames on the stack, the distance is 3 - 2 + 1 = 2, counting the top as 1.
  auto frame = [depth]() { return static_cast<WalkFrame*>(StackPeek(StmtWalkStack, StackCount(StmtWalkStack) - depth + 1)); };
  f->PrevStmtLink = head;
  f->CurrStmt = *head;
  while (frame()->CurrStmt != stop) {
    uint32_t s = frame()->CurrStmt;
    frame()->InsertPoint = s;
    frame()->WalkedStmt = s;
    HilStmt* sp = st(s);
    if (first_enter && sp->STMT_KIND == STMT_KIND_ENTER) {
      hilComP->OutermostProc = reinterpret_cast<HilEnterStmt*>(sp)->Name;
      first_enter = false;
    }
    // Read before the callbacks, so deleting s does not lose the way on, and statements inserted
    // after s are not visited.
    uint32_t next = sp->StNext;
    bool deleted = false;
    if (pre) {
      last = pre(HilStmtId(s));
      if (last == 1) {
        stopped = true;
        break;
      }
      deleted = frame()->CurrStmt == 0;
    }
    if (!deleted) {
      sp = st(s);
      int r = 0;
      switch (sp->STMT_KIND) {
        case STMT_KIND_FLOW: {
          auto* fl = reinterpret_cast<HilFlowStmt*>(sp);
          // Without this flag the targets are not walked as nested lists.
          if (!(fl->Flags & HF_IS_STRUCTURED)) break;
          uint32_t prev_target = 0;
          for (uint32_t c = 0; c < fl->NbrOfCases && !stopped; ++c) {
            HilCase* cs = &hilFlowCases(fl)[c];
            uint32_t target = cs->TargetStmt;
            // Neighbouring cases may share one target list, which must be walked once for the
            // whole run.
            if (!target || target == prev_target) {
              prev_target = target;
              continue;
            }
            r = walk_nested(&cs->TargetStmt, 0, pre, post, &last);
            if (r == 1) stopped = true;
            // If the walk changed the head of the list, the following cases that shared it must
            // follow. Targets 7, 7, 9 with 7 replaced by 12 become 12, 12, 9, and the second 12 is
            // then skipped as a repeat.
            if (cs->TargetStmt != target)
              for (uint32_t k = c + 1; k < fl->NbrOfCases && hilFlowCases(fl)[k].TargetStmt == target; ++k)
                hilFlowCases(fl)[k].TargetStmt = cs->TargetStmt;
            prev_target = cs->TargetStmt;
          }
          if (!stopped && fl->DefaultStmt && walk_nested(&fl->DefaultStmt, 0, pre, post, &last) == 1) stopped = true;
          break;
        }
        case STMT_KIND_LOOP: {
          if (last == 2) break;
          auto* l = reinterpret_cast<HilLoopStmt*>(sp);
          uint32_t* lists[3] = {&l->BeforeStmts, &l->BodyStmts, &l->AfterStmts};
          for (uint32_t* h : lists)
            if (!stopped && walk_nested(h, 0, pre, post, &last) == 1) stopped = true;
          break;
        }
        case STMT_KIND_ENTER: {
          if (last == 3) break;
          auto* e = reinterpret_cast<HilEnterStmt*>(sp);
          if (walk_nested(&e->InitStmtList, 0, pre, post, &last) == 1) stopped = true;
          uint32_t* slot = &e->ChildProc;
          // Each contained procedure's list begins with its ENTER; the next
          // one is named by that ENTER's SiblingProc.
          while (!stopped && *slot) {
            uint32_t child = *slot;
            // A child with a predecessor is not the head of a list, so it is passed over, but its
            // SiblingProc is still followed.
            if (st(child)->StPrev == 0 && walk_nested(slot, 0, pre, post, &last) == 1) stopped = true;
            HilStmt* c = st(child);
            if (c->STMT_KIND != STMT_KIND_ENTER) break;
            slot = &reinterpret_cast<HilEnterStmt*>(c)->SiblingProc;
          }
          // Set again so that `post` sees this procedure's name even when its ENTER is not the
          // first one in the list.
          hilComP->OutermostProc = e->Name;
          break;
        }
        case STMT_KIND_BLOCK: {
          auto* b = reinterpret_cast<HilBlockStmt*>(sp);
          // The links may run on past the block, so the walk is bounded by LastStmt.
          if (walk_nested(&b->FirstStmt, b->LastStmt, pre, post, &last) == 1) stopped = true;
          break;
        }
      }
      if (stopped) break;
      if (post) {
        last = post(HilStmtId(s));
        if (last == 1) {
          stopped = true;
          break;
        }
      }
    }
    WalkFrame* fr = frame();
    // Insertions after the statement have moved InsertPoint, so the link to the next statement
    // starts there. After a plain deletion PrevStmtLink already holds it.
    if (fr->InsertPoint) fr->PrevStmtLink = &st(fr->InsertPoint)->StNext;
    // A callback may have relinked statements by other means; then the link that leads to `next`
    // is searched for, but not beyond `end`. If none is found, the old link stays and the walk
    // continues at `next`.
    if (*fr->PrevStmtLink != next) {
      uint32_t* link = nullptr;
      for (uint32_t k = *fr->PrevStmtLink; k; k = st(k)->StNext) {
        if (st(k)->StNext == next) {
          link = &st(k)->StNext;
          break;
        }
        if (end && k == end.raw()) break;
      }
      if (link)
        fr->PrevStmtLink = link;
      else
        HIL_REPORT("hilstmtc", "StmtWalk: Cannot determine stackP->PrevStmtLink");
    }
    fr->CurrStmt = next;
  }
  StackPop(StmtWalkStack);
  hilComP->OutermostProc = saved_proc;
  return stopped ? 1 : last;
}

// Works through PrevStmtLink, so inserting before the first statement also updates the caller's
// head slot. Afterwards the link points at the new statement's StNext, so repeated calls keep
// their order: A then B gives A, B, current.
void InsertBeforeCurrStmt(HilStmtId sid) {
  WalkFrame* f = top_frame();
  if (!f) {
    HIL_REPORT("hilstmtc", "InsertBeforeCurrStmt must be invoked from StmtWalk");
    return;
  }
  if (!f->PrevStmtLink) {
    HIL_REPORT("hilstmtc", "InsertBeforeCurrStmt: Previous statement is unknown");
    return;
  }
  HilStmt* s = st(sid.raw());
  uint32_t c = *f->PrevStmtLink;
  HilStmt* cs = st(c);
  s->StPrev = cs ? cs->StPrev : 0;
  if (cs) cs->StPrev = sid.raw();
  *f->PrevStmtLink = sid.raw();
  s->StNext = c;
  f->PrevStmtLink = &s->StNext;
}

// Repeated calls keep their order as well: A then B gives current, A, B. After a deletion the
// statement takes the place of the deleted one.
void InsertAfterCurrStmt(HilStmtId sid) {
  WalkFrame* f = top_frame();
  if (!f) {
    HIL_REPORT("hilstmtc", "InsertAfterCurrStmt must be invoked from StmtWalk");
    return;
  }
  if (!f->InsertPoint) {
    InsertBeforeCurrStmt(sid);
    return;
  }
  // Read first, because linking sid to the successor clears this field.
  uint32_t succ = st(f->InsertPoint)->StNext;
  if (succ) hilLinkStmts(sid, HilStmtId(succ));
  hilLinkStmts(HilStmtId(f->InsertPoint), sid);
  f->InsertPoint = sid.raw();
}

// Takes the statement out of the list but leaves its entry in the table. When `pre` deletes,
// StmtWalk skips the nested lists and `post` for it.
void DeleteCurrStmt() {
  WalkFrame* f = top_frame();
  if (!f) {
    HIL_REPORT("hilstmtc", "DeleteCurrStmt must be invoked from StmtWalk");
    return;
  }
  if (!f->CurrStmt) {
    HIL_REPORT("hilstmtc", "DeleteCurrStmt called with no CurrStmt");
    return;
  }
  HilStmt* c = st(f->CurrStmt);
  *f->PrevStmtLink = c->StNext;
  if (HilStmt* n = st(c->StNext)) n->StPrev = c->StPrev;
  c->StPrev = c->StNext = 0;
  // If something was already inserted after the statement, InsertPoint names that and must stay,
  // so that later insertions follow it.
  if (f->InsertPoint == f->CurrStmt) f->InsertPoint = 0;
  f->CurrStmt = 0;
}

HilStmtId GetCurrStmt() {
  WalkFrame* f = top_frame();
  return f ? HilStmtId(f->WalkedStmt) : HilStmtId();
}
