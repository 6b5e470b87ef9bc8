// Init of a run: the loop structure tree built from the Analyzer's loop tree
// and the unit's statements, iteration counts, the loops' graphs and IO
// lists; eligibility of each loop and the cutting into perfect nests.
#include <algorithm>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/anprof.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/aniva.h"
#include "opt/optcore.h"
#include "opt/trans/trdepv.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trscrep.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

struct Placeholder {
  bool is_block;
  int32_t block;
  int32_t selector;  // < 0 the last -k statements, 0 all, > 0 the first k
  LstNode* node;
};

HilStmt* st(uint32_t s) { return s ? hilStmt(s) : nullptr; }
INODE* iparent(INODE* n) { return reinterpret_cast<INODE*>(n->Links.parent); }
CFG_NODE* blk(int32_t b) { return CfgNode(AnState.Cfg, b); }
bool ends_in_loop(int32_t b) {
  CFG_NODE* c = blk(b);
  return c->nstmts > 0 && st(c->stmts[c->nstmts - 1]) && st(c->stmts[c->nstmts - 1])->STMT_KIND == STMT_KIND_LOOP;
}
bool only_loop(int32_t b) { return blk(b)->nstmts == 1 && ends_in_loop(b); }

LstNode* new_node(bool inode) {
  auto* n = reinterpret_cast<LstNode*>(TreeNewNode(CurLst.Tree, sizeof(LstNode)));
  if (inode) n->b.Kind = LST_LOOP;
  return n;
}

void append_child(LstNode* parent, LstNode* child) {
  TreeInsertChild(CurLst.Tree, &parent->b.Links, &child->b.Links, 0);
}

LstNode* add_snode(LstNode* parent, int32_t block, uint32_t stmt, uint8_t bits, uint32_t root) {
  LstNode* s = new_node(false);
  s->b.Stmt = stmt;
  s->Block = block;
  s->b.SFlags = bits;
  s->Root = root;
  append_child(parent, s);
  if (!CurLst.ByStmt.count(stmt)) CurLst.ByStmt[stmt] = s;
  return s;
}

// The S-nodes of one statement.
void expand_stmt(LstNode* parent, int32_t block, uint32_t stmt, uint8_t extra) {
  HilStmt* s = st(stmt);
  if (!s) return;
  struct Part { uint8_t bits; uint32_t root; };
  std::vector<Part> parts;
  switch (s->STMT_KIND) {
    case STMT_KIND_EVAL: parts.push_back({0, reinterpret_cast<HilEvalStmt*>(s)->EvalExpr}); break;
    case STMT_KIND_FLOW: parts.push_back({0, reinterpret_cast<HilFlowStmt*>(s)->FlowExpr}); break;
    case STMT_KIND_EXIT: {
      auto* e = reinterpret_cast<HilExitStmt*>(s);
      if (e->EXIT_KIND == EXIT_KIND_RETURN) {
        parts.push_back({0, e->EndExpr});
      } else if (e->EXIT_KIND == EXIT_KIND_NEXT_ITER) {
        HilStmt* ls = st(e->StartStmt);
        auto* l = ls && ls->STMT_KIND == STMT_KIND_LOOP ? reinterpret_cast<HilLoopStmt*>(ls) : nullptr;
        uint32_t incr = l ? l->IncrExpr : 0, wh = l ? l->WhileExpr : 0, un = l ? l->UntilExpr : 0;
        parts.push_back({LST_IS_LOOP, incr ? incr : wh ? wh : un});
        if (incr && wh) parts.push_back({LST_IS_LOOP, wh});
      } else {
        parts.push_back({0, 0});
      }
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = reinterpret_cast<HilLoopStmt*>(s);
      parts.push_back({LST_IS_LOOP, 0});
      if (l->InitialExpr) parts.push_back({LST_IS_LOOP, l->InitialExpr});
      if (l->WhileExpr) parts.push_back({LST_IS_LOOP, l->WhileExpr});
      break;
    }
    default: parts.push_back({0, 0}); break;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    uint8_t bits = parts[i].bits;
    if (i + 1 < parts.size()) bits |= LST_IS_NOT_LAST;
    else bits |= extra;
    add_snode(parent, block, stmt, bits | (extra & (SB_FROM_BEFORE | SB_FROM_AFTER)), parts[i].root);
  }
}

void expand_block(LstNode* parent, const Placeholder& p) {
  CFG_NODE* c = blk(p.block);
  int32_t n = c->nstmts, from = 0, to = n;
  if (p.selector < 0) from = std::max(0, n + p.selector);
  if (p.selector > 0) to = std::min(n, p.selector);
  uint8_t side = p.selector < 0 ? SB_FROM_BEFORE : p.selector > 0 ? SB_FROM_AFTER : 0;
  for (int32_t i = from; i < to; ++i)
    expand_stmt(parent, p.block, c->stmts[i], (uint8_t)(side | (i == to - 1 ? SB_LAST_OF_BLOCK : 0)));
}

int32_t itercnt_at(uint32_t stmt) {
  int32_t v = OptionInt(113, HilStmtId(stmt));
  return v > 0 ? v : 1024;
}

// The constant value of a bounds form, when it has one.
bool const_form(const SA_TABLE_ENTRY* f, int32_t c, int64_t* v) {
  if (!f) return false;
  for (int32_t l = 0; l <= c; ++l)
    if (f[l].Sym || (f[l].Flags & SAE_UNKNOWN) || (l < c && f[l].Coef)) return false;
  *v = f[c].Coef;
  return true;
}

void init_count(LstNode* n) {
  bool tr = TrTraceOn();
  double cnt;
  uint32_t ls = n->b.LoopStmt;
  int nc = 1;
  int32_t trip = ls && (n->Shape & SH_D) ? DoTripCount(ls, &nc) : -1;
  LBA_TABLE* bnd = n->Inode ? n->Inode->LoopBoundsOf : nullptr;
  int64_t lo, hi;
  if (!nc && trip >= 0) {
    cnt = trip;
    n->Shape |= SH_EXACT;
  } else if (ls && AnProfileFreqKnown(ls)) {
    cnt = AnGetProfileFreqValue(ls);
    if (tr) listing_printf(TRT_(ProfileValue), cnt, (int)ls);
  } else if (bnd && const_form(bnd->Lower, bnd->Loops, &lo) && const_form(bnd->Upper, bnd->Loops, &hi)) {
    cnt = std::min<double>(itercnt_at(ls), (double)(hi - lo + 1));
  } else {
    cnt = itercnt_at(ls);
  }
  if (cnt < 0.0) cnt = 0.0;
  n->IterationCount = cnt;
  if (tr) listing_printf(TRT_(InitCount), cnt, (unsigned)n->Id);
}

LstNode* build_inode(INODE* in, std::vector<Placeholder>& stack, int32_t k, bool root) {
  LstNode* n = new_node(true);
  n->Id = in->Id;
  n->b.Hdr = in->Hdr;
  n->PHdr = in->PreHdr;
  n->b.Lvl = root ? -1 : in->NstLvl;
  n->Inode = in;
  if (in->Flags & INODE_D) n->Shape |= SH_D;
  if (in->Flags & INODE_I) n->Shape |= SH_I;
  if (in->Flags & INODE_N) n->Shape |= SH_N;
  if (!root) {
    if (!(in->Flags & INODE_D)) n->Flags |= LF_NOT_DO;
    if (in->Flags & INODE_I) n->Flags |= LF_IMPROPER;
    if (!in->PreHdr) TR_INTERNAL(TRT_(NoPreHeader), TrStable(in));
    if (!in->Hdr) TR_INTERNAL(TRT_(NoHeader), TrStable(in));
    if (in->PreHdr) {
      CFG_NODE* p = blk(in->PreHdr);
      if (p->nstmts) n->b.LoopStmt = p->stmts[p->nstmts - 1];
      HilStmt* s = st(n->b.LoopStmt);
      if (!s || s->STMT_KIND != STMT_KIND_LOOP) n->b.LoopStmt = 0;
    }
    if (in->Hdr && blk(in->Hdr)->nstmts) n->HdrStmt = blk(in->Hdr)->stmts[0];
    init_count(n);
  }
  CurLst.ByInode[in] = n;
  size_t base = stack.size() - std::min<size_t>(stack.size(), (size_t)k);
  for (size_t i = base; i < stack.size(); ++i) {
    Placeholder& p = stack[i];
    if (p.is_block) expand_block(n, p);
    else append_child(n, p.node);
  }
  stack.resize(base);
  LstNode* prev = nullptr;
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) {
    if (!IsINode(c)) continue;
    if (prev) prev->RightSib = c;
    else n->Leftmost = c;
    prev = c;
  }
  return n;
}

void visit(INODE* in, std::vector<Placeholder>& stack) {
  if (!(in->Flags & INODE_LOOP)) {
    stack.push_back({true, in->Id, 0, nullptr});
    return;
  }
  int32_t k = 0;
  for (TREE_NODE* c = in->Links.first_child; c; c = c->next_sibling, ++k) visit(reinterpret_cast<INODE*>(c), stack);
  stack.push_back({false, 0, 0, build_inode(in, stack, k, false)});
}

bool has_edge_to(int32_t from, int32_t to) {
  DIRECTED_GRAPH* g = AnState.Cfg;
  for (int32_t e = g->nodes[from].first_out; e; e = g->edges[e].next_out)
    if (g->edges[e].dest == to) return true;
  return false;
}

void InitLST(INODE* first, int32_t count, const std::span<TREE_NODE* const>* given) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(InitLSTEntered), "trinitc");
  CurLst.Tree = TreeCreate(LT_ASTI_T);
  std::vector<Placeholder> stack;
  stack.reserve(25);
  INODE* iroot = iparent(first);
  // The block before the run.  The siblings before it are gathered in
  // one pass: the tree links children forwards only, and a procedure of
  // many loops side by side makes runs far along a long list.
  // The caller that runs the passes on every run of a long list gives
  // them, gathered once for all its runs.
  std::vector<TREE_NODE*> gathered;
  if (!given)
    if (TREE_NODE* up = first->Links.parent)
      for (TREE_NODE* q = up->first_child; q && q != &first->Links; q = q->next_sibling) gathered.push_back(q);
  std::span<TREE_NODE* const> before = given ? *given : std::span<TREE_NODE* const>(gathered);
  TREE_NODE* prev = before.empty() ? nullptr : before.back();
  if (prev && !(reinterpret_cast<INODE*>(prev)->Flags & INODE_LOOP)) {
    int32_t b = reinterpret_cast<INODE*>(prev)->Id;
    if (only_loop(b)) {
      for (size_t k = before.size() - 1; k-- > 0;) {
        auto* qi = reinterpret_cast<INODE*>(before[k]);
        if (!(qi->Flags & INODE_LOOP) && has_edge_to(qi->Id, b)) {
          stack.push_back({true, qi->Id, -1, nullptr});
          break;
        }
      }
      stack.push_back({true, b, -1, nullptr});
    } else {
      stack.push_back({true, b, ends_in_loop(b) && blk(b)->nstmts > 1 ? -2 : -1, nullptr});
    }
  }
  // p1 and p2: the two siblings before the one after the run.
  TREE_NODE* p1 = prev;
  TREE_NODE* p2 = before.size() > 1 ? before[before.size() - 2] : nullptr;
  TREE_NODE* c = &first->Links;
  for (int32_t i = 0; i < count && c; ++i, c = c->next_sibling) {
    visit(reinterpret_cast<INODE*>(c), stack);
    p2 = p1;
    p1 = c;
  }
  // The block after the run.
  TREE_NODE* after = c;
  if (after) {
    auto* p2i = reinterpret_cast<INODE*>(p2);
    if (p2i && !(p2i->Flags & INODE_LOOP) && ends_in_loop(p2i->Id)) {
      for (TREE_NODE* q = after; q; q = q->next_sibling) {
        auto* qi = reinterpret_cast<INODE*>(q);
        if (!(qi->Flags & INODE_LOOP) && has_edge_to(p2i->Id, qi->Id)) {
          stack.push_back({true, qi->Id, 1, nullptr});
          break;
        }
      }
    } else if (!(reinterpret_cast<INODE*>(after)->Flags & INODE_LOOP)) {
      stack.push_back({true, reinterpret_cast<INODE*>(after)->Id, 1, nullptr});
    }
  }
  LstNode* root = build_inode(iroot, stack, (int32_t)stack.size(), true);
  CurLst.Root = root;
  if (tr) listing_printf(TRT_(InitLSTExit), "trinitc");
}

template <class F>
void preorder(LstNode* n, F f) {
  f(n);
  for (LstNode* c = LstFirst(n); c; c = LstNext(c))
    if (IsINode(c)) preorder(c, f);
}
template <class F>
void postorder(LstNode* n, F f) {
  for (LstNode* c = LstFirst(n); c; c = LstNext(c))
    if (IsINode(c)) postorder(c, f);
  f(n);
}

// The variable that an assignment's left side names.
uint32_t assigned_var(uint32_t t) {
  for (int guard = 0; t && guard < 16; ++guard) {
    HilText* x = hilText(t);
    if (!x) return 0;
    if (x->OpCode == OP_L_VAL) return hilTxOpnds(x)[0];
    if (x->OpCode != OP_L_SUBSCRIPT && x->OpCode != OP_L_SUBSTRING && x->OpCode != OP_R_VAL) return 0;
    t = hilTxOpnds(x)[0];
  }
  return 0;
}

// Without the SSA services the loop's own assignments tell: a variable
// with an alias set defined by one of them.
bool alias_def_by_stmts(LstNode* n) {
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) {
    if (IsINode(c) || (c->b.SFlags & LST_IS_NOT_LAST)) continue;
    HilStmt* s = st(c->b.Stmt);
    if (!s || s->STMT_KIND != STMT_KIND_EVAL) continue;
    uint32_t e = reinterpret_cast<HilEvalStmt*>(s)->EvalExpr;
    HilText* x = e ? hilText(e) : nullptr;
    if (!x || x->OpCode != OP_ASSIGN) continue;
    uint32_t v = assigned_var(hilTxOpnds(x)[0]);
    HilDict* d = v ? hilDict(v) : nullptr;
    if (d && d->DictKind == DICT_KIND_VARIABLE && hilVar(v)->AliasSet) return true;
  }
  return false;
}

// The group of an array of an EQUIVALENCE group is listed among the
// loop's scalar definitions as storage of arrays alone.
bool storage_group_listed(LstNode* n, uint32_t v) {
  HilVariable* hv = hilVar(v);
  LINKED_LIST* l = n->b.Own[IO_SCALAR_DEFS];
  for (LINKED_LIST_NODE* h = l ? LnkListFirst(l) : nullptr; h; h = LnkListNext(l, h)) {
    auto* hd = reinterpret_cast<IOHeader*>(h);
    if (hd->Var == hv->Owner) return IOStorageHeader(hd);
  }
  return false;
}

// Whether the loop defines storage that another name may reach in a way
// the dependence tests cannot see.  The arrays of an EQUIVALENCE group
// are no such storage: every reference to them is listed under the group
// too, and the tests pair those references through the storage-
// association test, which answers whether two of them overlap.  So a
// definition of such an array leaves the loop to the dependence tests,
// unless a reference to the group's arrays is missing from the group's
// list (the tests would not pair it).
bool alias_def(LstNode* n) {
  if (!DDSsa.RefKind) return alias_def_by_stmts(n);
  bool storage = false;
  for (int k : {IO_ARRAY_DEFS, IO_SCALAR_DEFS}) {
    LINKED_LIST* l = n->b.Own[k];
    if (!l) continue;
    for (LINKED_LIST_NODE* h = LnkListFirst(l); h; h = LnkListNext(l, h)) {
      auto* hd = reinterpret_cast<IOHeader*>(h);
      bool group = k == IO_SCALAR_DEFS && IOStorageHeader(hd);
      for (LINKED_LIST_NODE* r = hd->Refs ? LnkListFirst(hd->Refs) : nullptr; r; r = LnkListNext(hd->Refs, r)) {
        auto* ref = reinterpret_cast<IOListRef*>(r);
        if (!(DDSsa.RefKind(ref->Ref) & (DDR_ALIAS | DDR_HAS_ALIAS))) continue;
        uint32_t v = DDSsa.GetVar ? DDSsa.GetVar(ref->Ref) : 0;
        if (!group && !(k == IO_ARRAY_DEFS && IOStorageMember(v) && storage_group_listed(n, v))) return true;
        storage = true;
      }
    }
  }
  return storage && IOStorageUnlisted(n->b.Own);
}

// The extent of each subscript of an array with constant bounds (-1 when
// unknown), last subscript first: the order of the descriptor's bound
// items and of a subscript table's rows.  A dummy's last extent of 1 is
// the old form of an assumed size and counts as unknown.
std::vector<int64_t> extents_of(uint32_t var) {
  std::vector<int64_t> e;
  HilDict* de = hilDict(var);
  if (!de || de->DictKind != DICT_KIND_VARIABLE) return e;
  HilVariable* v = hilVar(var);
  HilDesc* ds = v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
  if (!ds || ds->DESC_KIND != DESC_KIND_ARRAY) return e;
  auto* d = reinterpret_cast<HilArrayDesc*>(ds);
  int32_t r = d->Rank;
  if (r < 1 || r > 18) return e;
  HilBoundItem* b = hilBoundItems(d);
  QRL_ALLOC(2u * (uint32_t)(r + 1) * sizeof(int32_t), LT_ASTI_T, "ArrayCoeffType");
  for (int32_t k = 0; k < r; ++k) {
    HilBoundItem& bi = b[k];
    int kl = 0, ku = 0;
    int32_t lo = bi.LowerBound ? GetIntVal(HilTextId(bi.LowerBound), &kl) : 0;
    int32_t hi = bi.UpperBound ? GetIntVal(HilTextId(bi.UpperBound), &ku) : 0;
    int64_t x = kl && ku && hi >= lo ? (int64_t)hi - lo + 1 : -1;
    if (k == 0 && x == 1 && v->CLASS == CLASS_DUMMY_ARG) x = -1;
    e.push_back(x);
  }
  return e;
}

// Lowers the counts of the loops around n that index a dimension of known
// extent E with coefficient c to E / |c|.
void refine_counts(LstNode* n, LINKED_LIST* list) {
  if (!list) return;
  bool tr = TrTraceOn();
  for (LINKED_LIST_NODE* h = LnkListFirst(list); h; h = LnkListNext(list, h)) {
    auto* hd = reinterpret_cast<IOHeader*>(h);
    std::vector<int64_t> ext = extents_of(hd->Var);
    for (LINKED_LIST_NODE* r = hd->Refs ? LnkListFirst(hd->Refs) : nullptr; r; r = LnkListNext(hd->Refs, r)) {
      uint32_t text = TrRefText(reinterpret_cast<IOListRef*>(r));
      SA_TABLE* t = text ? GetArrayCoeffs(text) : nullptr;
      if (!t || !ArrayCoeffsAreKnown(t)) continue;
      for (int32_t k = 0; k < t->Dims && k < (int32_t)ext.size(); ++k) {
        if (ext[(size_t)k] < 0) continue;
        for (LstNode* a = n; a && a != CurLst.Root; a = LstParent(a)) {
          int32_t lv = a->b.Lvl;
          if (lv < 0 || lv >= t->Loops) continue;
          int32_t c = t->Rows[k][lv].Coef;
          if (!c) continue;
          double bound = (double)ext[(size_t)k] / (double)(c < 0 ? -(int64_t)c : c);
          if (bound < a->IterationCount) {
            a->IterationCount = bound;
            if (tr) listing_printf(TRT_(UpdateCount), bound, (unsigned)a->Id);
          }
        }
      }
    }
  }
}

}  // namespace

TREE* trinit(INODE* first, int32_t count, const std::span<TREE_NODE* const>* before) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(TrinitEntered), "trinitc");
  int32_t work = qrlCreateLifetime(4096, __FILE__, __LINE__);
  CurLst = LstState{};
  InitLST(first, count, before);
  TREE* lst = CurLst.Tree;
  LstNode* root = CurLst.Root;
  if (tr) {
    PrintLST(lst);
    listing_flush();
  }
  preorder(root, [&](LstNode* n) { LCFGBuild(lst, n); });
  LCFGCloseRoot(lst, root);
  if (tr) PrintAllLCFG(lst);
  preorder(root, [&](LstNode* n) {
    if (n == root) return;
    BuildIOList(n->b.LoopStmt, &n->b, n->b.Own, lst);
    if (tr) {
      listing_printf(TRT_(LocalIO), "trinitc");
      for (LINKED_LIST* l : n->b.Own) DumpIOList(l);
    }
    if (alias_def(n)) n->Flags |= LF_ALIAS_DEF;
  });
  preorder(root, [&](LstNode* n) {
    if (n == root) return;
    refine_counts(n, n->b.Own[IO_ARRAY_DEFS]);
    refine_counts(n, n->b.Own[IO_ARRAY_USES]);
  });
  postorder(root, [&](LstNode* n) {
    MarkEligible(n);
    if (!(n->Flags & LF_CARRIED_CD)) {
      BuildCDG(lst, n, work);
      n->Ldg = nullptr;
    }
  });
  if (tr) {
    listing_printf(TRT_(TrinitExit), "trinitc");
    listing_flush();
  }
  qrlfreeLifetime(work, 0, __FILE__, __LINE__);
  return lst;
}

uint32_t LSTLoopStmt(TREE*, LstNode* node) {
  if (!IsINode(node)) {
    TR_INTERNAL("%s", TRT_(ExpectedINode));
    return 0;
  }
  return (node->Shape & SH_D) ? node->b.LoopStmt : 0;
}

LstNode* LSTNextINodeSibling(TREE*, LstNode* node) {
  for (LstNode* c = LstNext(node); c; c = LstNext(c))
    if (IsINode(c)) return c;
  return nullptr;
}

LstNode* LSTFirstNestHead(TREE* lst, LstNode* node) {
  for (LstNode* c = reinterpret_cast<LstNode*>(LSTFirstINodeChild(lst, &node->b)); c;
       c = reinterpret_cast<LstNode*>(LSTFirstINodeChild(lst, &c->b)))
    if (c->Nstndx == 0) return c;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Eligibility.

namespace {

bool is_int_type(uint32_t t) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!x) return true;
  uint32_t ty = x->TxResultType;
  if (x->OpCode == OP_R_VAL || x->OpCode == OP_IMMEDIATE) {
    HilDict* d = hilDict(hilTxOpnds(x)[0]);
    if (x->OpCode == OP_R_VAL && d) ty = d->DictType;
  }
  return ty >= DT_BYTE_INTEGER && ty <= DT_UNSIGNED_EXTENDED_INTEGER;
}

HilProcDesc* callee(uint32_t call) {
  HilText* x = hilText(call);
  uint32_t d = hilTxOpnds(x)[0];
  HilDict* de = hilDict(d);
  if (!de || de->DictKind != DICT_KIND_VARIABLE) return nullptr;
  HilVariable* v = hilVar(d);
  if (!v || !v->Descriptor) return nullptr;
  HilDesc* ds = hilDesc(v->Descriptor);
  return ds && ds->DESC_KIND == DESC_KIND_PROCEDURE ? reinterpret_cast<HilProcDesc*>(ds) : nullptr;
}

// The call of an EVAL statement: its expression, or an assignment's right side.
uint32_t eval_call(HilStmt* s) {
  uint32_t e = reinterpret_cast<HilEvalStmt*>(s)->EvalExpr;
  HilText* x = e ? hilText(e) : nullptr;
  if (!x) return 0;
  if (x->OpCode == OP_CALL) return e;
  if (x->OpCode == OP_ASSIGN) {
    uint32_t r = hilTxOpnds(x)[1];
    HilText* rx = r ? hilText(r) : nullptr;
    if (rx && rx->OpCode == OP_CALL) return r;
  }
  return 0;
}

bool if_loop_clean(LstNode* n) {
  LstNode* last = LstLastChild(n);
  if (!last || IsINode(last)) return false;
  HilStmt* s = st(last->b.Stmt);
  if (!s || s->STMT_KIND != STMT_KIND_FLOW) return false;
  auto* f = reinterpret_cast<HilFlowStmt*>(s);
  if (f->NbrOfCases > 1) {
    if (f->h.SRC_KIND != SRC_KIND_F_ARITH_IF || f->NbrOfCases != 3) return false;
    HilCase* c = hilFlowCases(f);
    uint32_t t0 = c[0].TargetStmt, t1 = c[1].TargetStmt, t2 = c[2].TargetStmt;
    uint32_t same = t0 == t1 || t0 == t2 ? t0 : t1 == t2 ? t1 : 0;
    if (!same) return false;
    uint32_t nx = f->h.StNext;
    if (nx != t0 && nx != t1 && nx != t2) return false;
    HilText* cx = f->FlowExpr ? hilText(f->FlowExpr) : nullptr;
    if (cx && cx->TxResultType >= DT_SHORT_FLOAT && cx->TxResultType <= DT_EXTENDED_FLOAT &&
        OptionInt(114, HilStmtId(last->b.Stmt)) <= 3)
      return false;
  }
  DIRECTED_GRAPH* g = n->Lcfg;
  if (g) {
    for (int32_t e = g->nodes[LCFG_STOP_NODE].first_in; e; e = g->edges[e].next_in) {
      int32_t src = g->edges[e].source;
      if (src == LCFG_START_NODE || src == LCFG_BACK_NODE || src == last->LcfgNo) continue;
      LstNode* sc = LcfgChild(g, src);
      // An exit repeated from an inner loop (a GO TO that leaves both
      // loops) or one taken by a statement that is no GO TO or IF (an I/O
      // statement's END= or ERR=) leaves the IF-loop from inside: the loop
      // is not one clean conditional branch back, which is a shape of the
      // program, not a fault of the graph.
      if (sc && (IsINode(sc) || !st(sc->b.Stmt) || st(sc->b.Stmt)->STMT_KIND != STMT_KIND_FLOW)) return false;
      HilStmt* ss = sc ? st(sc->b.Stmt) : nullptr;
      if (!ss) {
        TR_INTERNAL("%s", TRT_(ExitFlow));
        return false;
      }
      auto* lk = reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size);
      if ((reinterpret_cast<HilFlowStmt*>(ss)->Flags & HF_IS_STRUCTURED) || lk->Kind != BR_CASEZERO) return false;
    }
  }
  // The statements from the first child's to the last child's are exactly
  // the children's, in order.
  LstNode* firstc = LstFirst(n);
  uint32_t s0 = firstc && !IsINode(firstc) ? firstc->b.Stmt : 0;
  if (!s0) return false;
  uint32_t cur = s0;
  for (LstNode* c = firstc; c; c = LstNext(c)) {
    if (IsINode(c)) return false;
    if (c->b.SFlags & LST_IS_NOT_LAST) continue;
    if (c->b.Stmt != cur) return false;
    HilStmt* cs = st(cur);
    cur = cs ? cs->StNext : 0;
  }
  return true;
}

}  // namespace

void MarkEligible(LstNode* node) {
  if (!IsINode(node)) return;
  if ((node->Flags & LF_NOT_DO) && node != CurLst.Root && !if_loop_clean(node)) node->Flags |= LF_IF_INCOMPLETE;
  for (LstNode* c = LstFirst(node); c; c = LstNext(c)) {
    if (IsINode(c)) {
      node->Flags |= c->Flags & (LF_IO | LF_CALL | LF_CARRIED_CD | LF_CTRL_NOT_INT | LF_ALIAS_DEF);
      if (c->Flags & LF_CARRIED_CD) node->Shape |= SH_H;
      continue;
    }
    if (c->b.SFlags & LST_IS_NOT_LAST) continue;
    HilStmt* s = st(c->b.Stmt);
    if (!s) continue;
    if (s->STMT_KIND == STMT_KIND_IO) {
      uint8_t k = reinterpret_cast<HilIOStmt*>(s)->IO_KIND;
      if (k >= IO_KIND_FMT_DIR && k <= IO_KIND_LIST_EXT) node->Flags |= LF_IO;
    } else if (s->STMT_KIND == STMT_KIND_EVAL) {
      if (uint32_t call = eval_call(s)) {
        HilProcDesc* pd = callee(call);
        if (pd && (pd->Flags & HP_IS_IO_ROUTINE)) node->Flags |= LF_IO;
        else if (!pd || !(pd->Flags & HP_IS_BUILTIN) || (pd->Flags & HP_HAS_SIDE_EFFECTS)) node->Flags |= LF_CALL;
      }
    } else if (s->STMT_KIND == STMT_KIND_LOOP && s->SRC_KIND == SRC_KIND_F_DO) {
      auto* l = reinterpret_cast<HilLoopStmt*>(s);
      if (!is_int_type(l->InitialVal) || !is_int_type(l->FinalVal) || !is_int_type(l->StepVal)) {
        LstNode* nx = LstNext(c);
        while (nx && !IsINode(nx) && nx->b.Stmt == c->b.Stmt) nx = LstNext(nx);
        if (IsINode(nx)) nx->Flags |= LF_CTRL_NOT_INT;
        else TR_INTERNAL("%s", TRT_(MarkINode));
      }
    }
  }
}

namespace {

bool is_const_text(uint32_t t) {
  HilText* x = t ? hilText(t) : nullptr;
  if (!t) return true;
  if (!x) return false;
  if (x->OpCode == OP_IMMEDIATE) return true;
  if (x->OpCode != OP_R_VAL) return false;
  HilDict* d = hilDict(hilTxOpnds(x)[0]);
  return d && d->DictKind == DICT_KIND_LITERAL;
}
bool bounds_constant(uint32_t loop) {
  HilStmt* s = st(loop);
  if (!s || s->STMT_KIND != STMT_KIND_LOOP) return false;
  auto* l = reinterpret_cast<HilLoopStmt*>(s);
  return l->InitialVal && l->FinalVal && is_const_text(l->InitialVal) && is_const_text(l->FinalVal) &&
         is_const_text(l->StepVal);
}
bool bounds_in_range(LBA_TABLE* bd, int32_t lv, int32_t depth) {
  for (int32_t l = 0; l <= bd->Loops; ++l)
    if ((bd->Lower[l].Flags & SAE_UNKNOWN) || (bd->Upper[l].Flags & SAE_UNKNOWN)) return false;
  return IVABoundsInRange(bd, lv - depth, lv - 1) != 0;
}
// The bounds and step of a loop are read once, before its first trip.
// Once the loop is moved inside another of its nest they are read again
// on every trip of that loop, so the nest may hold it only when its body
// changes none of the values they read.
bool own_bounds_invariant(LstNode* node) {
  HilStmt* s = st(node->b.LoopStmt);
  if (!s || s->STMT_KIND != STMT_KIND_LOOP) return false;
  auto* l = reinterpret_cast<HilLoopStmt*>(s);
  for (uint32_t t : {l->InitialVal, l->FinalVal, l->StepVal}) {
    if (is_const_text(t)) continue;
    if (!node->Inode || !IVAIsInvariant(t, &node->Inode->Links)) return false;
  }
  return true;
}
bool label_only_from_loops(DIRECTED_GRAPH* g, LstNode* c) {
  for (int32_t e = g->nodes[c->LcfgNo].first_in; e; e = g->edges[e].next_in) {
    LstNode* src = LcfgChild(g, g->edges[e].source);
    auto* lk = reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)e * g->user_edge_size);
    if (src && !IsINode(src) && (src->b.SFlags & LST_IS_LOOP)) continue;
    if (src && IsINode(src) && lk->Kind == BR_FALLTHRU) continue;
    return false;
  }
  return true;
}

}  // namespace

bool EndOfPerfectNest(LstNode* node, int32_t depth) {
  if (!IsINode(node)) {
    TR_INTERNAL("%s", TRT_(EndNestINode));
    return true;
  }
  if (node->Flags) return true;
  LstNode* only = nullptr;
  int loops = 0;
  for (LstNode* c = LstFirst(node); c; c = LstNext(c))
    if (IsINode(c)) {
      ++loops;
      only = c;
    }
  if (loops != 1) return true;
  if (only->Flags) return true;
  uint32_t a = node->b.LoopStmt, b = only->b.LoopStmt;
  for (int32_t kw : {1, 12, 11, 13})
    if (!!OptionBool(kw, HilStmtId(a)) != !!OptionBool(kw, HilStmtId(b))) return true;
  if (!own_bounds_invariant(node)) return true;
  LBA_TABLE* bd = only->Inode ? only->Inode->LoopBoundsOf : nullptr;
  if (!bd || !bd->Lower || !bd->Upper) {
    // Without the Analyzer's bounds record the inner loop joins the nest
    // when its DO step is a constant and its bounds change only with the
    // DO indexes.
    if (!bounds_constant(only->b.LoopStmt) && !TrInnerBoundsInvariant(node, only)) return true;
  } else {
    if (!bounds_in_range(bd, only->b.Lvl, depth)) return true;
  }
  for (LstNode* c = LstFirst(node); c; c = LstNext(c)) {
    if (c == only) continue;
    if (c->b.SFlags & LST_IS_LOOP) continue;
    HilStmt* s = st(c->b.Stmt);
    if (s && s->STMT_KIND == STMT_KIND_NULL) continue;
    if (s && s->STMT_KIND == STMT_KIND_LABEL && node->Lcfg && label_only_from_loops(node->Lcfg, c)) continue;
    return true;
  }
  return false;
}


void trperfect(TREE* lst, TREE_NODE* rootp) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(PerfectEntered), "trinitc");
  auto* root = reinterpret_cast<LstNode*>(rootp);
  preorder(root, [&](LstNode* n) {
    if (n == root) return;
    int32_t d = 0;
    for (LstNode* a = n; a && a != root && a->NstSz == 0; a = LstParent(a)) ++d;
    if (d == 0 || !EndOfPerfectNest(n, d)) return;
    LstNode* a = n;
    int32_t left = d;
    while (left > 0) {
      int32_t size = std::min(4, left);
      for (int32_t k = size - 1; k >= 0; --k, a = LstParent(a)) {
        a->NstSz = size;
        a->Nstndx = k;
      }
      left -= size;
    }
  });
  if (tr) {
    PrintLST(lst);
    listing_printf(TRT_(PerfectExit), "trinitc");
  }
}
