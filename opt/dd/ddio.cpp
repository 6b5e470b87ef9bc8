// The IO lists of the loops of a nest: every reference that a loop's own
// statements make, found through the SSA references of their text items,
// filed under one header per variable in four lists (array definitions,
// array uses, scalar definitions, scalar uses), and the nest lists that
// add the lists of the loops inside.
#include "opt/dd/ddio.h"

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "opt/dd/ddbox.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// The scratch state of one BuildIOList.
struct Builder {
  // The definitions' and the uses' headers by variable (or EQUIVALENCE)
  // entry below `limit`, in the order of the entries' numbers: a loop names
  // few of the unit's entries, so nothing here is as large as the
  // dictionary.
  std::map<uint32_t, std::pair<IOHeader*, IOHeader*>> headers;
  // One past the highest dictionary entry once BuildIOList has set it; add_ref drops a key at or
  // above it.
  uint32_t limit = 0;
  bool found = false;
  // While set, add_ref marks each reference it files with IOR_ARGUMENT. collect_stmt clears it
  // before and after each statement.
  bool argument = false;
  uint32_t stmt = 0;  // the statement being walked
};

bool trace_t() { return hilComP && hil_opt_bit(hilComP, hilopt::astitrace_t); }

// A stable number for an address printed in a dump: numbered in order of
// first print.
uint32_t stable_number(const void* p) {
  // The table lives as long as the process, so an address keeps its number across dumps, and a
  // later object at the same address gets that number too.
  static std::unordered_map<const void*, uint32_t> numbers;
  auto it = numbers.find(p);
  if (it != numbers.end()) return it->second;
  uint32_t n = (uint32_t)numbers.size() + 1;
  numbers.emplace(p, n);
  return n;
}

// The header is made but not linked: the caller must prepend or append it. The cast needs the list
// node to be the first member of IOHeader.
IOHeader* new_header(LINKED_LIST* list, uint32_t var) {
  auto* h = reinterpret_cast<IOHeader*>(LnkListNewNode(list, sizeof(IOHeader)));
  h->Refs = LnkListCreate(LT_ASTI_T);
  h->Var = var;
  return h;
}

}  // namespace

// For a definition the SSA reference may hang on the whole assignment. The left side is returned
// then, so that a subscript lookup sees the element being stored. The result is 0 when no text is
// known.
uint32_t IORefText(int32_t ref) {
  uint32_t t = DDSsa.GetText ? DDSsa.GetText(ref) : 0;
  if (t && DDSsa.AssignLhs && DDSsa.RefKind && (DDSsa.RefKind(ref) & DDR_DEF)) {
    uint32_t l = DDSsa.AssignLhs(t);
    if (l) t = l;
  }
  return t;
}

namespace {

// A zero key files the reference under its own variable; collect_text passes the owning
// EQUIVALENCE entry for a second filing. A nonzero stmt marks the reference as dummy IO and serves
// as its Root when root is 0.
void add_ref(Builder& b, LINKED_LIST* scratch, int32_t ref, uint32_t root, uint32_t key, uint32_t stmt) {
  uint32_t t = IORefText(ref);
  if (!t) {
    DD_ERROR("Expected txidx != 0 ???");
    return;
  }
  uint32_t kind = DDSsa.RefKind ? DDSsa.RefKind(ref) : 0;
  // Constants, literals and variables flagged as constant are left out of the lists. These checks
  // come before the map is touched, so such a reference creates no header.
  if (kind & DDR_CONSTANT) return;
  uint32_t var = DDSsa.GetVar ? DDSsa.GetVar(ref) : 0;
  if (!var) return;
  HilDict* d = hilDict(var);
  if (!d || d->DictKind == DICT_KIND_LITERAL) return;
  if (d->DictKind == DICT_KIND_VARIABLE && (reinterpret_cast<HilVariable*>(d)->Flags & HV_IsConst)) return;
  if (!key) key = var;
  if (key >= b.limit) return;
  b.found = true;
  // A new key starts with two null pointers, and a header is made only for the side that occurs: a
  // variable that is only read never gets a definitions header.
  auto& both = b.headers[key];
  IOHeader*& h = (kind & DDR_DEF) ? both.first : both.second;
  if (!h) h = new_header(scratch, key);
  auto* r = reinterpret_cast<IOListRef*>(LnkListNewNode(h->Refs, sizeof(IOListRef)));
  r->Ref = ref;
  r->Root = (int32_t)(root ? root : stmt);
  if (stmt) r->Flags |= IOR_DUMMY_IO;
  if (b.argument) r->Flags |= IOR_ARGUMENT;
  r->OutermostLiveOnExitLevel = -1;
  r->Spare[0] = (int32_t)b.stmt;  // for the dumps
  // Prepending makes each header's references run from the last one walked back to the first.
  LnkListPrepend(h->Refs, &r->Links);
}

// Walks the expression with an explicit stack instead of recursion, so deep trees do not use up
// the call stack. Each text's own references are filed before its operands are visited.
void collect_text(Builder& b, LINKED_LIST* scratch, uint32_t root) {
  if (!root) return;
  std::vector<uint32_t> work{root};
  while (!work.empty()) {
    uint32_t t = work.back();
    work.pop_back();
    HilText* x = hilText(t);
    if (!x) continue;
    // The flag stays set for the rest of the statement, so whatever is walked after the call,
    // inside it or beside it, is marked as an argument as well.
    if (x->OpCode == OP_CALL) b.argument = true;
    if (DDSsa.FirstRefOfText)
      for (int32_t r = DDSsa.FirstRefOfText(t); r; r = DDSsa.NextRefOfText ? DDSsa.NextRefOfText(r) : 0) {
        uint32_t kind = DDSsa.RefKind ? DDSsa.RefKind(r) : 0;
        // Alias references are not filed themselves. Their effect is carried by the reference
        // flagged DDR_HAS_ALIAS, which is filed a second time under the EQUIVALENCE entry that
        // owns its variable, so members of one group meet under a common header.
        if (kind & DDR_ALIAS) continue;
        add_ref(b, scratch, r, root, 0, 0);
        if (kind & DDR_HAS_ALIAS) {
          HilVariable* v = hilVar(DDSsa.GetVar ? DDSsa.GetVar(r) : 0);
          HilDict* o = v && v->Owner ? hilDict(v->Owner) : nullptr;
          if (o && o->DictType == DT_EQUIVALENCE) add_ref(b, scratch, r, root, v->Owner, 0);
        }
      }
    uint32_t n = hilTxNumOpnds(HilTextId(t));
    // Operands are pushed from last to first so that operand 0 is popped first and the walk runs
    // left to right. Operands that are not texts, or are 0, are skipped.
    for (uint32_t i = n; i-- > 0;)
      if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && hilTxOpnds(x)[i])
        work.push_back(hilTxOpnds(x)[i]);
  }
}

// Picks out the expressions that each kind of statement holds and passes them to collect_text.
// Statement kinds not named here add no references.
void collect_stmt(Builder& b, LINKED_LIST* scratch, uint32_t stmt) {
  HilStmt* s = hilStmt(stmt);
  if (!s) return;
  b.argument = false;
  b.stmt = stmt;
  switch (s->STMT_KIND) {
    case STMT_KIND_EVAL: {
      uint32_t e = reinterpret_cast<HilEvalStmt*>(s)->EvalExpr;
      HilText* x = hilText(e);
      // The walk would set the flag only on reaching the call, after the assignment's own
      // references and operand 0 were filed. Setting it in advance marks those too.
      if (s->SRC_KIND == SRC_KIND_F_CALL) b.argument = true;
      if (x && x->OpCode == OP_ALLOCATE) b.argument = true;
      if (x && x->OpCode == OP_ASSIGN) {
        HilText* r = hilText(hilTxOpnds(x)[1]);
        if (r && r->OpCode == OP_CALL) b.argument = true;
      }
      collect_text(b, scratch, e);
      break;
    }
    case STMT_KIND_FLOW: {
      auto* f = reinterpret_cast<HilFlowStmt*>(s);
      collect_text(b, scratch, f->FlowExpr);
      for (uint16_t i = 0; i < f->NbrOfCases; ++i) {
        HilCase c = hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(stmt)))[i];
        collect_text(b, scratch, c.LowValue);
        collect_text(b, scratch, c.HighValue);
      }
      break;
    }
    case STMT_KIND_IO: {
      // Every reference of an IO statement counts as an argument, whether it stands in a keyword's
      // value or in the item list.
      b.argument = true;
      auto* io = reinterpret_cast<HilIOStmt*>(s);
      uint32_t n = io->SizeOfIOList, start = io->StartOfItemList;
      std::vector<uint32_t> items(hilTail(io), hilTail(io) + n);
      // The items before `start` are pairs of keyword and value, and the rest are the transferred
      // items. With start 4 and n 6, the pairs are (0,1) and (2,3) and the items are 4 and 5. A
      // value is walked only if the keyword's kind says that it is a text.
      for (uint32_t k = 0; k + 1 < start && k + 1 < n; k += 2)
        if (items[k] <= IO_KEYWORD_LAST && hilIOKeywordKind[items[k]] == DATA_TYPE_TX_INDEX)
          collect_text(b, scratch, items[k + 1]);
      for (uint32_t k = start; k < n; ++k) collect_text(b, scratch, items[k]);
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = reinterpret_cast<HilLoopStmt*>(s);
      // Fields that a given loop does not use can be 0, which collect_text ignores.
      uint32_t e[7] = {l->InitialVal, l->FinalVal, l->StepVal, l->InitialExpr, l->WhileExpr, l->IncrExpr, l->UntilExpr};
      for (uint32_t t : e) collect_text(b, scratch, t);
      break;
    }
    default: break;
  }
  b.argument = false;
}

}  // namespace

// Returns the subscript table of a subscript text, or null for any other operation.
SA_TABLE* GetArrayCoeffs(uint32_t text) {
  if (!text || !hilComP) return nullptr;
  HilText* x = hilText(text);
  if (!x || (x->OpCode != OP_L_SUBSCRIPT && x->OpCode != OP_R_SUBSCRIPT)) return nullptr;
  SA_TABLE* t = SubscriptTableAt((int32_t)hilTxOpnds(x)[2]);
  // The table must point back to this very text; an index that leads to another reference's table
  // gives null instead of foreign coefficients.
  return t && t->RefText == text ? t : nullptr;
}

// Every loop's coefficient is a plain integer; the constant term may have
// a symbolic part, but no unknown one.  The callers keep elements in
// scalars and move loads and stores across the table's loops, so a
// symbolic part must keep its value in every one of them (level 0): a
// term the loop itself changes would name another element after the loop.
int ArrayCoeffsAreKnown(const SA_TABLE* tb) {
  // A missing table counts as not known, so the result of GetArrayCoeffs can be passed in
  // directly.
  if (!tb || (tb->TableFlags & SAT_NOT_ANALYZABLE)) return 0;
  for (int32_t k = 0; k < tb->Dims; ++k) {
    // For loop i, a subscript 2*i + n passes if n has level 0, since only its constant term is
    // symbolic. A subscript n*i fails here, because the coefficient itself is symbolic.
    for (int32_t g = 0; g < tb->Loops; ++g)
      if (tb->Rows[k][g].Sym || (tb->Rows[k][g].Flags & SAE_UNKNOWN)) return 0;
    // The constant term sits in the column after the last loop's coefficient.
    const SA_TABLE_ENTRY& c = tb->Rows[k][tb->Loops];
    if ((c.Flags & SAE_UNKNOWN) || (c.Sym && c.Level != 0)) return 0;
  }
  return 1;
}

// Looks only at direct children and returns null for a loop that holds no other loop.
LST_NODE* LSTFirstINodeChild(TREE* tree, LST_NODE* node) {
  for (TREE_NODE* c = TreeGetFirstChild(tree, &node->Links); c; c = TreeGetNextSibling(tree, c))
    if (reinterpret_cast<LST_NODE*>(c)->Kind & LST_LOOP) return reinterpret_cast<LST_NODE*>(c);
  return nullptr;
}

// Fills all four lists of `out` for the statements directly under `node`. Old pointers in `out`
// are overwritten, not freed.
void BuildIOList(uint32_t, LST_NODE* node, LINKED_LIST** out, TREE* tree) {
  Builder b;
  uint32_t count = hilComP ? (uint32_t)hilComP->Tables[HIL_TABLE_DI].MaxIndex : 0;
  // The extra one lets the highest-numbered entry pass the check in add_ref.
  b.limit = count + 1;
  // Headers are made in the lists' lifetime and linked afterwards.
  LINKED_LIST* scratch = LnkListCreate(LT_ASTI_T);
  for (TREE_NODE* c = TreeGetFirstChild(tree, &node->Links); c; c = TreeGetNextSibling(tree, c)) {
    auto* sn = reinterpret_cast<LST_NODE*>(c);
    // An inner loop's references belong to its own lists; BuildNestIOLists brings them together.
    if (sn->Kind & LST_LOOP) continue;
    if (sn->SFlags & LST_IS_NOT_LAST) continue;
    collect_stmt(b, scratch, sn->Stmt);
  }
  // The lists are created even when no reference was found, so the caller gets empty lists and not
  // stale pointers.
  for (int i = 0; i < 4; ++i) out[i] = LnkListCreate(LT_ASTI_T);
  if (b.found) {
    // In the order of the entries' numbers, each prepended: the lists run
    // from the highest number down.
    for (const auto& [v, h] : b.headers) {
      HilDict* d = hilDict(v);
      // The rank of the filed entry decides between array and scalar, so a definition and a use of
      // the same entry land in lists of the same sort. An entry without a dictionary record counts
      // as scalar.
      bool array = d && d->DictRank >= 1;
      if (h.first) LnkListPrepend(out[array ? IO_ARRAY_DEFS : IO_SCALAR_DEFS], &h.first->Links);
      if (h.second) LnkListPrepend(out[array ? IO_ARRAY_USES : IO_SCALAR_USES], &h.second->Links);
    }
  }
}

// Rebuilds only the loop's Own lists. The Nest lists of this loop and of the loops around it keep
// their former contents until BuildNestIOLists runs again.
void UpdateIOList(TREE* tree, LST_NODE* node) {
  if (!(node->Kind & LST_LOOP)) return;
  bool tr = trace_t();
  if (tr) listing_printf(" < %s > UpdateIOList entered.\n", "ddio");
  BuildIOList(node->LoopStmt, node, node->Own, tree);
  if (tr) {
    listing_printf("\n < %s > Global IO List: \n", "ddio");
    for (LINKED_LIST* l : node->Own) DumpIOList(l);
    listing_printf(" < %s > UpdateIOList exit.\n", "ddio");
  }
}

// Adds copies of the source's references to the target and leaves the source unchanged, so both
// lists can be altered independently. Duplicates are not checked: merging the same source twice
// files each reference twice.
void MergeIOList(LINKED_LIST* source, LINKED_LIST* target) {
  if (!source || !target) return;
  for (LINKED_LIST_NODE* p = LnkListFirst(source); p; p = LnkListNext(source, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    IOHeader* t = nullptr;
    for (LINKED_LIST_NODE* q = LnkListFirst(target); q; q = LnkListNext(target, q))
      if (reinterpret_cast<IOHeader*>(q)->Var == h->Var) {
        t = reinterpret_cast<IOHeader*>(q);
        break;
      }
    if (!t) {
      // Word and Half come from the first source that brings the variable; later merges into the
      // same header leave them alone.
      t = new_header(target, h->Var);
      t->Word = h->Word;
      t->Half = h->Half;
      LnkListAppend(target, &t->Links);
    }
    for (LINKED_LIST_NODE* r = LnkListFirst(h->Refs); r; r = LnkListNext(h->Refs, r)) {
      auto* src = reinterpret_cast<IOListRef*>(r);
      auto* c = reinterpret_cast<IOListRef*>(LnkListNewNode(t->Refs, sizeof(IOListRef)));
      // Everything behind the list node is copied. Copying the links too would tie the new node
      // into the source's chain.
      memcpy(reinterpret_cast<char*>(c) + sizeof(LINKED_LIST_NODE), reinterpret_cast<char*>(src) + sizeof(LINKED_LIST_NODE),
             sizeof(IOListRef) - sizeof(LINKED_LIST_NODE));
      LnkListAppend(t->Refs, &c->Links);
    }
  }
}

// Expects the Own lists to be built already. Each Nest list is made anew from them, so a second
// call does not pile up references.
void BuildNestIOLists(TREE* tree, LST_NODE* node) {
  if (!(node->Kind & LST_LOOP)) return;
  for (int i = 0; i < 4; ++i) {
    node->Nest[i] = LnkListCreate(LT_ASTI_T);
    if (!node->Own[i]) node->Own[i] = LnkListCreate(LT_ASTI_T);
    MergeIOList(node->Own[i], node->Nest[i]);
  }
  for (TREE_NODE* c = TreeGetFirstChild(tree, &node->Links); c; c = TreeGetNextSibling(tree, c)) {
    auto* child = reinterpret_cast<LST_NODE*>(c);
    if (!(child->Kind & LST_LOOP)) continue;
    // The child must be finished first, since its Nest lists already include all loops below it.
    // With j inside i and k inside j, i takes k's references through j and merges only j.
    BuildNestIOLists(tree, child);
    for (int i = 0; i < 4; ++i) MergeIOList(child->Nest[i], node->Nest[i]);
  }
}

// Searches under the reference's own variable, so a copy filed under an EQUIVALENCE entry is not
// found through this path.
IOListRef* FindIORef(LINKED_LIST* list, int32_t ref) {
  uint32_t var = DDSsa.GetVar ? DDSsa.GetVar(ref) : 0;
  for (LINKED_LIST_NODE* p = LnkListFirst(list); p; p = LnkListNext(list, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    if (h->Var != var) continue;
    for (LINKED_LIST_NODE* r = LnkListFirst(h->Refs); r; r = LnkListNext(h->Refs, r))
      if (reinterpret_cast<IOListRef*>(r)->Ref == ref) return reinterpret_cast<IOListRef*>(r);
    // A variable has one header per list, so there is no point in looking further.
    return nullptr;
  }
  return nullptr;
}

void DumpIOList(LINKED_LIST* list) {
  if (!list) return;
  for (LINKED_LIST_NODE* p = LnkListFirst(list); p; p = LnkListNext(list, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    HilDict* d = hilDict(h->Var);
    bool eq = d && d->DictType == DT_EQUIVALENCE;
    HilVariable* v = hilVar(h->Var);
    const char* name = v && hilName(v->Name) ? hilName(v->Name) : "";
    // The number printed belongs to the address of the Refs list, so the header that MergeIOList
    // made for the same variable shows a different one.
    if (eq) listing_printf("  VarName EQ IOHeader %08X\n", stable_number(h->Refs));
    else listing_printf("  VarName %s IOHeader %08X\n", name, stable_number(h->Refs));
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      uint32_t t = IORefText(r->Ref);
      listing_printf("                  referenced at S.%d , T.%d\n", (int)r->Spare[0], (int)t);
      if (r->Flags) {
        std::string f;
        if (r->Flags & IOR_FLOW_KNOWN) f += "-FlowDepFlagKnown ";
        if (r->Flags & IOR_FLOW) f += "-FlowDepFlag";
        if (r->Flags & IOR_SUM) f += "-IsSumReduction";
        if (r->Flags & IOR_PRODUCT) f += "-IsProductReduction";
        if (r->Flags & IOR_ARGUMENT) f += "-IsArgument";
        if (r->Flags & IOR_DUMMY_IO) f += "-IsDummyIO";
        listing_printf("                  %s\n", f.c_str());
      }
      // The live-on-exit level is printed for definitions only.
      if (DDSsa.RefKind && (DDSsa.RefKind(r->Ref) & DDR_DEF))
        listing_printf("                  OutermostLiveOnExitLevel=%i \n", r->OutermostLiveOnExitLevel);
      // Analyzability is shown only for array references that are not arguments; DumpIOListRoots
      // applies the same condition.
      if (d && d->DictRank >= 1 && !(r->Flags & IOR_ARGUMENT)) {
        int known = ArrayCoeffsAreKnown(GetArrayCoeffs(t));
        listing_printf("            SubscriptTableIsAnalyzable = %d\n", known);
      }
    }
  }
}

void DumpIOListRoots(LINKED_LIST* list) {
  if (!list) return;
  for (LINKED_LIST_NODE* p = LnkListFirst(list); p; p = LnkListNext(list, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    HilVariable* v = hilVar(h->Var);
    HilDict* d = hilDict(h->Var);
    listing_printf("Var=%s ", v && hilName(v->Name) ? hilName(v->Name) : "");
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      listing_printf(" Root=%d\n", (int)r->Root);
      // Root can hold a statement number instead of a text, as add_ref stores for dummy IO, so the
      // tree is printed only if a text is found under it.
      if (hilText((uint32_t)r->Root)) PrtExprTree((uint32_t)r->Root, 0);
      if (d && d->DictRank >= 1 && !(r->Flags & IOR_ARGUMENT)) {
        listing_printf("SubscriptTableIsAnalyzable = %d\n", ArrayCoeffsAreKnown(GetArrayCoeffs(IORefText(r->Ref))));
      }
    }
    listing_printf("-----------------------------------\n");
  }
}
