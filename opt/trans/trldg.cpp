// Dependence testing of one loop: every definition of a variable inside the
// loop is compared with every use and every other definition, the
// dependence test gives the direction at the innermost loop that holds both
// references, and one data edge per pair of LDG nodes goes into the loop's
// dependence graph (TRUE, ANTI, OUTP carried by the loop; INDE within one
// iteration).
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/aniva.h"
#include "opt/dd/ddbox.h"
#include "opt/dd/ddio.h"
#include "opt/optcore.h"
#include "opt/trans/trlst.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

constexpr const char* kFile = "trddtest";

// The state of one DDMain.
struct DDMainState {
  LstNode* loop = nullptr;
  int32_t mode = 1;
  bool no_deps = false;
  int32_t n = 0;  // matrix side
  std::vector<char> matrix;
  int32_t from = 0, to = 0;
  bool entries_marked = false;
  bool unplaced = false;
  bool mark_induction = true;  // marks induction-variable uses instead of pairing them
};
DDMainState g;

bool cell(int32_t a, int32_t b) {
  return a >= 0 && b >= 0 && a < g.n && b < g.n && g.matrix[(size_t)a * (size_t)g.n + (size_t)b];
}
void set_cell(int32_t a, int32_t b) {
  if (a >= 0 && b >= 0 && a < g.n && b < g.n) g.matrix[(size_t)a * (size_t)g.n + (size_t)b] = 1;
}

uint32_t ref_text(const IOListRef* r) {
  uint32_t t = DDSsa.GetText ? DDSsa.GetText(r->Ref) : 0;
  if (t && DDSsa.RefKind && (DDSsa.RefKind(r->Ref) & DDR_DEF) && DDSsa.AssignLhs) {
    uint32_t l = DDSsa.AssignLhs(t);
    if (l) t = l;
  }
  return t;
}
uint32_t ref_var(const IOListRef* r) { return DDSsa.GetVar ? DDSsa.GetVar(r->Ref) : 0; }
uint32_t ref_kind(const IOListRef* r) { return DDSsa.RefKind ? DDSsa.RefKind(r->Ref) : 0; }

// The statement of a reference: kept in it for an I/O item, else the
// statement whose walk filed it.
uint32_t ref_stmt(const IOListRef* r) {
  if (r->Flags & IOR_DUMMY_IO) return (uint32_t)r->Root;
  return (uint32_t)r->Spare[0];
}

LstNode* snode_of(uint32_t stmt) {
  auto it = CurLst.ByStmt.find(stmt);
  return it == CurLst.ByStmt.end() ? nullptr : it->second;
}

// The LDG node of a statement: the node of its S-node, or the node of the
// inner loop child's loop statement when it lies inside that child.
int32_t ldg_node(LstNode* s) {
  if (!s) return 0;
  if (s->InnerChild) return s->InnerChild->LdgNo - 1;
  return s->LdgNo;
}

bool is_ancestor(LstNode* a, LstNode* n) {
  for (LstNode* p = n; p; p = LstParent(p))
    if (p == a) return true;
  return false;
}
int32_t depth_of(LstNode* n) {
  int32_t d = 0;
  for (LstNode* p = LstParent(n); p; p = LstParent(p)) ++d;
  return d;
}
// The level of the innermost loop that holds both S-nodes.
int32_t common_level(LstNode* a, LstNode* b) {
  LstNode* shallow = depth_of(a) <= depth_of(b) ? a : b;
  LstNode* other = shallow == a ? b : a;
  LstNode* p = LstParent(shallow);
  while (p && p != CurLst.Root && !is_ancestor(p, other)) p = LstParent(p);
  return p ? p->b.Lvl : -1;
}

// A reference the subscript test cannot describe: a dependence at every
// trip is assumed.
bool conservative(const IOListRef* r, uint32_t t) {
  if (r->Flags & IOR_ARGUMENT) return true;
  HilText* x = t ? hilText(t) : nullptr;
  if (!x) return true;
  if (x->TxResultRank >= 1 || x->OpCode == OP_GET_STACK_STORAGE) return true;
  uint32_t v = ref_var(r);
  HilDict* d = v ? hilDict(v) : nullptr;
  if (!d) return true;
  if (d->DictType == DT_FORTRAN_CHARACTER) return true;
  if (d->DictKind == DICT_KIND_VARIABLE && hilVar(v)->CLASS == CLASS_STACKED) return true;
  return false;
}

const char* var_name(uint32_t v) {
  HilDict* d = v ? hilDict(v) : nullptr;
  if (!d || d->DictKind != DICT_KIND_VARIABLE) return "";
  const char* n = hilName(hilVar(v)->Name);
  return n ? n : "";
}

void DDAdd(LstNode* L, IOHeader* h1, IOListRef* r1, int32_t level, int type, bool scalar);

// A use inside an inner loop of L whose value comes from an induction
// variable of a DO loop (its reaching definition has a linear form over
// the loop counters), paired with a definition among L's own statements:
// the use can be rewritten from the loop counters, so the pair needs no
// edge.  The use's entry of the induction-variable table is marked for
// that rewrite and the unit's entries-marked flag is set.
bool mark_induction_use(LstNode* L, IOListRef* use, LstNode* nuse, LstNode* ndef) {
  if (!g.mark_induction || !nuse || !ndef || !nuse->InnerChild) return false;
  if (ndef->InnerChild || LstParent(ndef) != L) return false;
  if (!IvaState.Table || use->Ref < 2 || (uint32_t)use->Ref > IvaState.LastSsa) return false;
  uint32_t family = IVAReachingValue((uint32_t)use->Ref);
  if (family < 2 || family > IvaState.LastSsa || !IVAFormOfDef(family)) return false;
  auto* loop = reinterpret_cast<INODE*>(IVALoopOfRef(family));
  if (!loop || !(loop->Flags & INODE_LOOP) || !(loop->Flags & INODE_D)) return false;
  IvaState.Table[use->Ref].IvaMark |= 1;
  g.entries_marked = true;
  return true;
}

// The vectors of one pair of array references at the common loop level c.
std::vector<DepVectorElem> array_vectors(IOListRef* r1, IOListRef* r2, int32_t c, bool tr) {
  if (tr) listing_printf(TRT_(DrvNesting), kFile, c + 1, c, c);
  if (c < 0) return {DV_EQ};
  uint32_t t1 = ref_text(r1), t2 = ref_text(r2);
  if (conservative(r1, t1) || conservative(r2, t2)) return {DV_LT};
  uint32_t v1 = ref_var(r1), v2 = ref_var(r2);
  SA_TABLE* a = GetArrayCoeffs(t1);
  SA_TABLE* b = GetArrayCoeffs(t2);
  const DepVectorElem input[2] = {DV_LE, DV_END};
  if (v1 != v2 && (ref_kind(r1) & DDR_HAS_ALIAS) && (ref_kind(r2) & DDR_HAS_ALIAS)) {
    if (!a && !b) return {DV_LT};
    if (tr) listing_printf(TRT_(DrvEquiv), kFile, var_name(v1), var_name(v2), (short)r1->Ref, (short)r2->Ref);
    int32_t word = 0;
    SA_TABLE *o1 = nullptr, *o2 = nullptr;
    if (!DDEquiv(v1, a, v2, b, &word, &o1, &o2)) return {DV_GT};
    if (!o1 || !o2) {
      if (tr) listing_printf("%s\n", TRT_(FromToNull));
      return {DV_LT};
    }
    a = o1;
    b = o2;
  } else {
    // A reference without a subscript table (one the Analyzer could not
    // describe) depends on the other at every trip; the trace says so.
    if (!a && tr) listing_printf("%s\n", TRT_(FromNull));
    if (!b && tr) listing_printf("%s\n", TRT_(ToNull));
    if (!a || !b) return {DV_LT};
    // A table over fewer loops than the common nest cannot speak of the
    // common loop.
    if (a->Loops < c + 1 || b->Loops < c + 1) return {DV_LT};
  }
  // Tables of other shapes (the elements of a pointer component against
  // the component itself in an LBOUND or UBOUND) cannot be compared
  // subscript by subscript: every direction stays.
  if (a->Dims != b->Dims) return {DV_LT};
  DDBox(a, b, c + 1, c, c, input, 1, 0);
  std::vector<DepVectorElem> out;
  for (const DepVectorElem* v = DDBoxResultList; v && v[0] != DV_END; ++v) out.push_back(v[0]);
  return out;
}

void DependenceDriver(LstNode* L, LINKED_LIST* list1, LINKED_LIST* list2, int kind, bool scalar) {
  bool tr = TrTraceOn();
  if (tr) {
    listing_printf(TRT_(DrvEntered), kFile);
    listing_printf(kind == 0 ? TRT_(DrvDefUse) : kind == 1 ? TRT_(DrvUseDef) : TRT_(DrvDefDef), kFile);
  }
  for (LINKED_LIST_NODE* p = LnkListFirst(list1); p; p = LnkListNext(list1, p)) {
    auto* h1 = reinterpret_cast<IOHeader*>(p);
    if (tr) listing_printf(TRT_(DrvVar), kFile, var_name(h1->Var));
    if (h1->Word) continue;
    IOHeader* h2 = nullptr;
    for (LINKED_LIST_NODE* q = LnkListFirst(list2); q; q = LnkListNext(list2, q)) {
      auto* h = reinterpret_cast<IOHeader*>(q);
      if (h->Var == h1->Var && !h->Word) {
        h2 = h;
        break;
      }
    }
    if (!h2) continue;
    // The storage of an EQUIVALENCE group's arrays is listed with the
    // scalars; its references are paired as array references, the
    // storage-association test answering for two members.
    bool as_scalar = scalar && !(IOStorageHeader(h1) && IOStorageHeader(h2));
    for (LINKED_LIST_NODE* x = LnkListFirst(h1->Refs); x; x = LnkListNext(h1->Refs, x)) {
      auto* r1 = reinterpret_cast<IOListRef*>(x);
      for (LINKED_LIST_NODE* y = LnkListFirst(h2->Refs); y; y = LnkListNext(h2->Refs, y)) {
        auto* r2 = reinterpret_cast<IOListRef*>(y);
        uint32_t s1 = ref_stmt(r1), s2 = ref_stmt(r2);
        if (tr) listing_printf(TRT_(DrvCompare), kFile, (short)s1, (short)s2);
        if (s1 == s2) continue;
        LstNode* n1 = snode_of(s1);
        LstNode* n2 = snode_of(s2);
        g.from = ldg_node(n1);
        g.to = ldg_node(n2);
        // A reference the tree does not place: the graph cannot tell what
        // depends on it, and the loop is not split.
        if (g.from < 1 || g.to < 1) {
          g.unplaced = true;
          continue;
        }
        if ((g.mode == 1 || g.mode == 2) && cell(g.from, g.to)) continue;
        if (g.mode == 2 && n1 && n2 && n1->InnerChild && n1->InnerChild == n2->InnerChild) continue;
        if (kind == 0 && mark_induction_use(L, r2, n2, n1)) continue;
        if (kind == 1 && mark_induction_use(L, r1, n1, n2)) continue;
        int32_t c = n1 && n2 ? common_level(n1, n2) : L->b.Lvl;
        std::vector<DepVectorElem> vec;
        if (as_scalar) {
          DepVectorElem e = g.from < g.to ? DV_EQ : DV_LT;
          if (g.no_deps && e == DV_LT) continue;
          vec.push_back(e);
        } else {
          vec = array_vectors(r1, r2, c, tr);
        }
        if (!as_scalar && tr) {
          listing_printf(TRT_(DrvVectors), kFile);
          std::vector<DepVectorElem> list = vec;
          list.push_back(DV_END);
          DDPrintDirectionVector(list.data());
        }
        for (DepVectorElem e : vec) {
          if (e == DV_EQ) {
            DDAdd(L, h1, r1, L->b.Lvl + 1, 4, as_scalar);
          } else {
            int type = 0;
            if ((e >= 1 && e <= DV_MAX_DIST) || e == DV_LT) type = kind + 1;
            DDAdd(L, h1, r1, 0, type, as_scalar);
          }
        }
      }
    }
  }
  if (tr) listing_printf(TRT_(DrvExit), kFile);
}

LdgEdge* add_data_edge(DIRECTED_GRAPH* d, int32_t a, int32_t b, uint32_t var, int32_t level, uint8_t type) {
  int32_t e = 0;
  auto* p = static_cast<LdgEdge*>(DgraphAddEdge(d, a, b, &e));
  if (p) {
    p->Level = level;
    p->Var = var;
    p->BranchKind = 0;
    p->Flags = (uint8_t)(LE_DATA | type);
  }
  return p;
}

void DDAdd(LstNode* L, IOHeader* h1, IOListRef* r1, int32_t level, int type, bool scalar) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(AddEntered), kFile);
  int32_t from = g.from, to = g.to;
  if (type == 4 && from >= to) {
    if (tr) listing_printf(TRT_(AddExit), kFile);
    return;
  }
  if (g.mode == 2 && type != 4) {
    if (tr) listing_printf(TRT_(AddExit), kFile);
    return;
  }
  if (g.mode == 1 || g.mode == 2) set_cell(from, to);
  if (tr) {
    if (type == 4) listing_printf(TRT_(AddInde), kFile);
    else if (type == 1) listing_printf(TRT_(AddTrue), kFile);
    else if (type == 2) listing_printf(TRT_(AddAnti), kFile);
    else if (type == 3) listing_printf(TRT_(AddOutp), kFile);
  }
  static const uint8_t kType[5] = {0, LE_TRUE, LE_ANTI, LE_OUTP, LE_INDE};
  DIRECTED_GRAPH* d = L->Ldg;
  add_data_edge(d, from, to, h1->Var, level, kType[type >= 0 && type <= 4 ? type : 0]);
  // A scalar defined here and read in a chain of loops that distribution
  // made from one: every later loop of the chain depends on it too.
  if (scalar && (ref_kind(r1) & DDR_DEF) && from != to && to > 1) {
    auto* tn = reinterpret_cast<LdgNode*>(d->node_payloads + (int64_t)to * d->user_node_size);
    LstNode* after = tn->Child ? LstNext(tn->Child) : nullptr;
    if (IsINode(after) && after->Flags2) {
      for (LstNode* q = after->RightSib; q; q = q->RightSib) {
        LstNode* ls = nullptr;
        for (LstNode* c = LstFirst(LstParent(q)); c && c != q; c = LstNext(c)) ls = c;
        if (!ls || !ls->LdgNo) continue;
        int32_t t = ls->LdgNo;
        if (!cell(from, t)) {
          set_cell(from, t);
          add_data_edge(d, from, t, h1->Var, level, LE_TRUE);
        }
        if (!cell(t, from)) {
          set_cell(t, from);
          add_data_edge(d, t, from, h1->Var, level, LE_ANTI);
        }
      }
    }
  }
  if (tr) listing_printf(TRT_(AddExit), kFile);
}

bool nonempty(LINKED_LIST* l) { return l && !LnkListIsEmpty(l); }

}  // namespace

void DDPrintDirectionVector(const DepVectorElem* list) {
  for (const DepVectorElem* v = list; v && *v != DV_END; ++v) {
    listing_printf(TRT_(DvOpen), kFile);
    const char* rel = "";
    switch (*v) {
      case DV_EQ: rel = TRT_(DvEq); break;
      case DV_LT: rel = TRT_(DvLt); break;
      case DV_LE: rel = TRT_(DvLe); break;
      case DV_NE: rel = TRT_(DvNe); break;
      case DV_STAR: rel = TRT_(DvStar); break;
      case DV_GE: rel = TRT_(DvGe); break;
      case DV_GT: rel = TRT_(DvGt); break;
      default: break;
    }
    listing_printf("%s", rel);
    listing_printf("%s", TRT_(DvClose));
    listing_printf("%s", TRT_(DvEnd));
  }
}

bool DDEntriesMarked() { return g.entries_marked; }
bool DDUnplacedRefs() { return g.unplaced; }
void DDClearEntriesMarked() { g.entries_marked = false; }
void DDSetInductionMarking(bool on) { g.mark_induction = on; }

void DDMain(TREE*, LstNode* L, int32_t mode) {
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(DDMainEntered), kFile);
  DIRECTED_GRAPH* d = L->Ldg;
  if (!d) {
    if (tr) listing_printf(TRT_(DDMainExit), kFile);
    return;
  }
  g.loop = L;
  g.mode = mode;
  g.unplaced = false;
  g.n = d->max_nodes + 1;
  g.matrix.assign((size_t)g.n * (size_t)g.n, 0);
  g.no_deps = L->b.LoopStmt && OptionNoDepsAtAll(HilStmtId(L->b.LoopStmt));
  LINKED_LIST** nest = L->b.Nest;
  if (nonempty(nest[IO_ARRAY_DEFS]) && nonempty(nest[IO_ARRAY_USES])) {
    DependenceDriver(L, nest[IO_ARRAY_DEFS], nest[IO_ARRAY_USES], 0, false);
    DependenceDriver(L, nest[IO_ARRAY_USES], nest[IO_ARRAY_DEFS], 1, false);
  }
  if (nonempty(nest[IO_ARRAY_DEFS])) DependenceDriver(L, nest[IO_ARRAY_DEFS], nest[IO_ARRAY_DEFS], 2, false);
  if (nonempty(nest[IO_SCALAR_DEFS]) && nonempty(nest[IO_SCALAR_USES])) {
    DependenceDriver(L, nest[IO_SCALAR_DEFS], nest[IO_SCALAR_USES], 0, true);
    DependenceDriver(L, nest[IO_SCALAR_USES], nest[IO_SCALAR_DEFS], 1, true);
  }
  if (nonempty(nest[IO_SCALAR_DEFS])) DependenceDriver(L, nest[IO_SCALAR_DEFS], nest[IO_SCALAR_DEFS], 2, true);
  if (tr) listing_printf(TRT_(DDMainExit), kFile);
  g.matrix.clear();
  g.matrix.shrink_to_fit();
  g.loop = nullptr;
}

void DDNestLDG(TREE* lst, LstNode* L, int32_t) {
  InitLDG(lst, L, LT_ASTI_T);
  DDMain(lst, L, 2);
  if (TrTraceOn()) {
    listing_printf(TRT_(LdgAfterDD), "ddnest");
    PrintLDG(L->Ldg);
  }
}

void BuildLDG(TREE* lst, LstNode* L, int32_t lifetime) {
  BuildCDG(lst, L, lifetime);
  DDMain(lst, L, 1);
  if (TrTraceOn()) {
    listing_printf(TRT_(LdgAfterDD), "trldg");
    PrintLDG(L->Ldg);
  }
}
