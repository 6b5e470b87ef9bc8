// Reference lists of loops and the dependence vectors of nests and of
// nests considered for fusion, over small loop structure trees whose
// statements carry the SSA references of a stand-in SSA form.
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "opt/analyze/ivatab.h"
#include "opt/dd/dd.h"
#include "opt/dd/ddbox.h"
#include "opt/dd/ddio.h"
#include "hil/hilstmt.h"
#include "listing_capture.h"
#include "opt/scalar/scpriv.h"
#include "opt/trans/trlst.h"
#include "scalar_fixture.h"
#include "support/trace.h"

namespace {

using Vec = std::vector<int>;
using VecList = std::vector<Vec>;
constexpr int LT = DV_LT, GT = DV_GT;

// The stand-in SSA form: one reference per text item that names a
// variable, definitions on the left of assignments.
struct FakeRef {
  uint32_t text, var, kind;
};
std::vector<FakeRef> g_refs;  // index = reference id; 0 unused
std::map<uint32_t, std::vector<int32_t>> g_by_text;
int g_flow = 1;

uint32_t f_text(int32_t r) { return g_refs[(size_t)r].text; }
uint32_t f_lhs(uint32_t) { return 0; }
uint32_t f_var(int32_t r) { return g_refs[(size_t)r].var; }
uint32_t f_kind(int32_t r) { return g_refs[(size_t)r].kind; }
int32_t f_first(uint32_t t) {
  auto it = g_by_text.find(t);
  return it == g_by_text.end() ? 0 : it->second.front();
}
int32_t f_next(int32_t r) {
  auto& v = g_by_text[g_refs[(size_t)r].text];
  for (size_t i = 0; i + 1 < v.size(); ++i)
    if (v[i] == r) return v[i + 1];
  return 0;
}
int f_flow(int32_t, int32_t) { return g_flow; }

class DDNest : public ScUnit {
 protected:
  void SetUp() override {
    ScUnit::SetUp();
    SubscriptRegistryReset();
    DDEquivInit();
    g_refs.assign(1, FakeRef{0, 0, 0});
    g_by_text.clear();
    g_flow = 1;
    DDSsa = DDSsaServices{f_text, f_lhs, f_var, f_kind, f_first, f_next, f_flow};
    tree_ = TreeCreate(LT_ASTI_T);
    a_ = array("A", {{1, 20}});
    s_ = scalar("S");
    x_ = scalar("X");
    begin({a_, s_, x_});
    bounds_ = {IVANewBounds(0), IVANewBounds(1)};
    for (int l = 0; l < 2; ++l) {
      bounds_[(size_t)l]->Lower[l].Coef = 1;
      bounds_[(size_t)l]->Upper[l].Coef = 10;
      bounds_[(size_t)l]->MinV = 1;
      bounds_[(size_t)l]->MaxV = 10;
    }
  }
  void TearDown() override {
    DDSsa = DDSsaServices{};
    DDEquivFree();
    ScUnit::TearDown();
  }
  void note(HilTextId t, HilDictId v, uint32_t kind) {
    g_refs.push_back(FakeRef{t.raw(), v.raw(), kind});
    g_by_text[t.raw()].push_back((int32_t)g_refs.size() - 1);
  }
  // A(c0*I + c1*J + k) over `loops` loops, with its subscript table.
  HilTextId aref(uint32_t op, std::vector<int32_t> coefs, int32_t k) {
    HilTextId t = sub(op, a_, {imm(k)});
    int32_t n = (int32_t)coefs.size();
    SA_TABLE* tb = NewSubscriptTable(1, n);
    for (int32_t i = 0; i < n; ++i) {
      tb->Rows[0][i].Coef = coefs[(size_t)i];
      tb->LoopBounds[i] = bounds_[(size_t)i];
    }
    tb->Rows[0][n].Coef = k;
    tb->RefText = t.raw();
    hilTxOpnds(hilText(t.raw()))[2] = (uint32_t)(SubscriptTableRegistry.Count - 1);
    note(t, a_, op == OP_L_SUBSCRIPT ? DDR_DEF : 0);
    return t;
  }
  HilTextId sref(uint32_t op, HilDictId v) {
    HilTextId t = op == OP_L_VAL ? lv(v) : rv(v);
    note(t, v, op == OP_L_VAL ? DDR_DEF : 0);
    return t;
  }
  LST_NODE* loop_node(LST_NODE* parent, int32_t level) {
    auto* n = reinterpret_cast<LST_NODE*>(TreeNewNode(tree_, sizeof(LST_NODE)));
    n->Kind = LST_LOOP;
    n->Lvl = level;
    n->Hdr = 16 + level;
    if (parent) TreeInsertChild(tree_, &parent->Links, &n->Links, -1);
    return n;
  }
  void stmt_node(LST_NODE* parent, HilStmtId s) {
    auto* n = reinterpret_cast<LST_NODE*>(TreeNewNode(tree_, sizeof(LST_NODE)));
    n->Stmt = s.raw();
    TreeInsertChild(tree_, &parent->Links, &n->Links, -1);
  }
  static VecList read(const DepVectorElem* l, int n) {
    VecList out;
    for (const DepVectorElem* v = l; v[0] != DV_END; v += n) out.emplace_back(v, v + n);
    return out;
  }
  HilTextId add(HilTextId a, HilTextId b) { return hilCreateBinary(OP_ADD, DT_SHORT_FLOAT, a, b); }
  TREE* tree_ = nullptr;
  HilDictId a_, s_, x_;
  std::vector<LBA_TABLE*> bounds_;
};

TEST_F(DDNest, ListsOfOneLoop) {
  LST_NODE* l = loop_node(nullptr, 0);
  stmt_node(l, asg_stmt(aref(OP_L_SUBSCRIPT, {1}, 0), add(aref(OP_R_SUBSCRIPT, {1}, 0), sref(OP_R_VAL, x_))));
  UpdateIOList(tree_, l);
  ASSERT_EQ(LnkListCount(l->Own[IO_ARRAY_DEFS]), 1);
  ASSERT_EQ(LnkListCount(l->Own[IO_ARRAY_USES]), 1);
  EXPECT_EQ(LnkListCount(l->Own[IO_SCALAR_DEFS]), 0);
  ASSERT_EQ(LnkListCount(l->Own[IO_SCALAR_USES]), 1);
  EXPECT_EQ(reinterpret_cast<IOHeader*>(LnkListFirst(l->Own[IO_SCALAR_USES]))->Var, x_.raw());
  auto* use = reinterpret_cast<IOHeader*>(LnkListFirst(l->Own[IO_ARRAY_USES]));
  auto* r = reinterpret_cast<IOListRef*>(LnkListFirst(use->Refs));
  EXPECT_EQ(r->OutermostLiveOnExitLevel, -1);
  EXPECT_EQ(FindIORef(l->Own[IO_ARRAY_USES], r->Ref), r);
  // An empty loop has four empty lists.
  LST_NODE* e = loop_node(nullptr, 0);
  UpdateIOList(tree_, e);
  for (LINKED_LIST* list : e->Own) EXPECT_TRUE(LnkListIsEmpty(list));
}

TEST_F(DDNest, AScalarCarriedAroundTheLoopGivesEveryDirection) {
  LST_NODE* l = loop_node(nullptr, 0);
  stmt_node(l, asg_stmt(sref(OP_L_VAL, s_), add(sref(OP_R_VAL, s_), aref(OP_R_SUBSCRIPT, {1}, 0))));
  UpdateIOList(tree_, l);
  EXPECT_EQ(read(ComputeNestDepVectors(tree_, 1, l), 1), (VecList{{1}}));
  LST_NODE* o = loop_node(nullptr, 0);
  LST_NODE* i = loop_node(o, 1);
  stmt_node(i, asg_stmt(sref(OP_L_VAL, s_), add(sref(OP_R_VAL, s_), aref(OP_R_SUBSCRIPT, {1, 1}, 0))));
  UpdateIOList(tree_, o);
  UpdateIOList(tree_, i);
  EXPECT_EQ(read(ComputeNestDepVectors(tree_, 2, o), 2), (VecList{{LT, LT}, {1, 0}, {LT, GT}, {0, 1}}));
}

TEST_F(DDNest, ArrayPairsOfOneLoop) {
  struct Case {
    int32_t use_offset;
    VecList want;
  } cases[] = {{-1, {{1}}}, {1, {{1}}}, {0, {}}};
  for (const Case& c : cases) {
    LST_NODE* l = loop_node(nullptr, 0);
    stmt_node(l, asg_stmt(aref(OP_L_SUBSCRIPT, {1}, 0), aref(OP_R_SUBSCRIPT, {1}, c.use_offset)));
    UpdateIOList(tree_, l);
    EXPECT_EQ(read(ComputeNestDepVectors(tree_, 1, l), 1), c.want) << c.use_offset;
  }
  // Without a definition of the variable there is no vector.
  LST_NODE* l = loop_node(nullptr, 0);
  stmt_node(l, asg_stmt(sref(OP_L_VAL, x_), aref(OP_R_SUBSCRIPT, {1}, 0)));
  UpdateIOList(tree_, l);
  EXPECT_EQ(read(ComputeVarDepVectors(tree_, 1, l, a_.raw()), 1), VecList{});
}

TEST_F(DDNest, TwoDefinitionsMeetInEitherOrder) {
  // A(I + k1) = X; A(I + k2) = X: the element the second statement writes
  // in one trip is written again by the first a trip later when k1 < k2,
  // and the first writes it before the second when k1 > k2; each order is
  // a dependence carried by the loop.
  struct Case {
    int32_t k1, k2;
    VecList want;
  } cases[] = {{0, 1, {{1}}}, {1, 0, {{1}}}, {0, 3, {{3}}}, {3, 0, {{3}}}, {0, 0, {}}};
  for (const Case& c : cases) {
    LST_NODE* l = loop_node(nullptr, 0);
    stmt_node(l, asg_stmt(aref(OP_L_SUBSCRIPT, {1}, c.k1), sref(OP_R_VAL, x_)));
    stmt_node(l, asg_stmt(aref(OP_L_SUBSCRIPT, {1}, c.k2), sref(OP_R_VAL, x_)));
    UpdateIOList(tree_, l);
    EXPECT_EQ(read(ComputeNestDepVectors(tree_, 1, l), 1), c.want) << c.k1 << " " << c.k2;
    EXPECT_EQ(read(ComputeVarDepVectors(tree_, 1, l, a_.raw()), 1), c.want) << c.k1 << " " << c.k2;
  }
}

TEST_F(DDNest, ASectionTableSpeaksOfItsOwnLoopsNotTheNests) {
  // A(I) = A(1:10) + ...: the use's table is a section's (its column is
  // the section's loop); read as a table of the DO loop it would say that
  // the pair meets only in the same trip.  Every direction stands.
  LST_NODE* l = loop_node(nullptr, 0);
  HilTextId use = aref(OP_R_SUBSCRIPT, {1}, 0);
  GetArrayCoeffs(use.raw())->TableFlags |= SAT_SECTION;
  stmt_node(l, asg_stmt(aref(OP_L_SUBSCRIPT, {1}, 0), use));
  UpdateIOList(tree_, l);
  EXPECT_EQ(read(ComputeNestDepVectors(tree_, 1, l), 1), (VecList{{1}}));
}

TEST_F(DDNest, FusionVectorsAndTheFusionTest) {
  struct Case {
    int32_t offset;
    VecList want;
  } cases[] = {{1, {{-1}}}, {-1, {{1}}}};
  for (const Case& c : cases) {
    LST_NODE* l1 = loop_node(nullptr, 0);
    LST_NODE* l2 = loop_node(nullptr, 0);
    stmt_node(l1, asg_stmt(aref(OP_L_SUBSCRIPT, {1}, 0), sref(OP_R_VAL, x_)));
    stmt_node(l2, asg_stmt(sref(OP_L_VAL, s_), aref(OP_R_SUBSCRIPT, {1}, c.offset)));
    UpdateIOList(tree_, l1);
    UpdateIOList(tree_, l2);
    LST_NODE* n1[1] = {l1};
    LST_NODE* n2[1] = {l2};
    EXPECT_EQ(read(ComputeFusionDepVectors(tree_, 1, n1, n2), 1), c.want) << c.offset;
    // Outermost nests that write and read one array always depend.
    EXPECT_EQ(FindFusionPreventingDep(tree_, 1, n1, n2), 1);
  }
  // Inside DO K: the first nest writes A(I,K) (here A(I + 20K)), the
  // second reads A(I + 20(K-1)): never in the same iteration of K.
  LST_NODE* k = loop_node(nullptr, 0);
  LST_NODE* l1 = loop_node(k, 1);
  LST_NODE* l2 = loop_node(k, 1);
  stmt_node(l1, asg_stmt(aref(OP_L_SUBSCRIPT, {20, 1}, 0), sref(OP_R_VAL, x_)));
  stmt_node(l2, asg_stmt(sref(OP_L_VAL, x_), aref(OP_R_SUBSCRIPT, {20, 1}, -20)));
  UpdateIOList(tree_, l1);
  UpdateIOList(tree_, l2);
  LST_NODE* n1[1] = {l1};
  LST_NODE* n2[1] = {l2};
  // X is read by the first nest and set by the second: they are linked.
  EXPECT_EQ(FindFusionPreventingDep(tree_, 1, n1, n2), 1);
  LST_NODE* m1 = loop_node(k, 1);
  LST_NODE* m2 = loop_node(k, 1);
  stmt_node(m1, asg_stmt(aref(OP_L_SUBSCRIPT, {20, 1}, 0), sref(OP_R_VAL, x_)));
  stmt_node(m2, asg_stmt(sref(OP_L_VAL, s_), aref(OP_R_SUBSCRIPT, {20, 1}, -20)));
  UpdateIOList(tree_, m1);
  UpdateIOList(tree_, m2);
  LST_NODE* p1[1] = {m1};
  LST_NODE* p2[1] = {m2};
  EXPECT_EQ(FindFusionPreventingDep(tree_, 1, p1, p2), 0);
}

TEST_F(DDNest, TheTraceDumpsTheListsWithStableNumbers) {
  LST_NODE* l = loop_node(nullptr, 0);
  stmt_node(l, asg_stmt(aref(OP_L_SUBSCRIPT, {1}, 0), sref(OP_R_VAL, x_)));
  hilComP->UnitOptions[0] |= 1u << 4;  // astitrace_t
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  FILE* old = listing_stream();
  listing_set_stream(mem);
  UpdateIOList(tree_, l);
  DumpIOList(l->Own[IO_ARRAY_DEFS]);
  fflush(mem);
  listing_set_stream(old);
  fclose(mem);
  std::string out(buf, len);
  free(buf);
  EXPECT_NE(out.find(" UpdateIOList entered.\n"), std::string::npos) << out;
  std::smatch m1, m2;
  ASSERT_TRUE(std::regex_search(out, m1, std::regex("  VarName A IOHeader ([0-9A-F]{8})\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("  VarName X IOHeader [0-9A-F]{8}\n"))) << out;
  // The same header prints the same number the second time.
  std::string rest = m1.suffix();
  ASSERT_TRUE(std::regex_search(rest, m2, std::regex("  VarName A IOHeader ([0-9A-F]{8})\n"))) << out;
  EXPECT_EQ(m1[1], m2[1]);
  EXPECT_NE(out.find("SubscriptTableIsAnalyzable = 1"), std::string::npos) << out;
}


// The graph of loop-independent dependences between the nests of a loop:
// DO K holding two inner nests, each after the S-node of its LOOP
// statement.  The nests' references are attached to those S-nodes.
class DDNestGraph : public DDNest {
 protected:
  void TearDown() override {
    CurLst = LstState{};
    DDNest::TearDown();
  }
  LstNode* node(LstNode* parent, bool loop, int32_t level, HilStmtId s) {
    auto* n = reinterpret_cast<LstNode*>(TreeNewNode(tree_, sizeof(LstNode)));
    if (loop) {
      n->b.Kind = LST_LOOP;
      n->b.Lvl = level;
      n->b.Hdr = 16 + level;
      n->Id = ++ids_;
    } else {
      n->b.Stmt = s.raw();
      if (!CurLst.ByStmt.count(s.raw())) CurLst.ByStmt[s.raw()] = n;
    }
    if (parent) TreeInsertChild(tree_, &parent->b.Links, &n->b.Links, -1);
    return n;
  }
  // DO K { DO I { first } ; DO I { second } }, its nest lists built.
  LstNode* two_nests(HilStmtId first, HilStmtId second) {
    LstNode* k = node(nullptr, true, 0, {});
    for (HilStmtId body : {first, second}) {
      node(k, false, 0, hilCreateLoopStmt(SRC_KIND_F_DO));
      LstNode* inner = node(k, true, 1, {});
      node(inner, false, 0, body);
      UpdateIOList(tree_, &inner->b);
    }
    UpdateIOList(tree_, &k->b);
    for (int i = 0; i < 4; ++i) {
      k->b.Nest[i] = LnkListCreate(LT_ASTI_T);
      for (LstNode* c = k; c; c = c == k ? LstFirst(k) : LstNext(c))
        if (IsINode(c) && c->b.Own[i]) MergeIOList(c->b.Own[i], k->b.Nest[i]);
    }
    return k;
  }
  struct Edge {
    int32_t from, to;
    uint32_t var;
    int32_t level;
    uint8_t flags;
    bool operator==(const Edge&) const = default;
    friend void PrintTo(const Edge& e, std::ostream* os) {
      *os << e.from << "->" << e.to << " var " << e.var << " level " << e.level << " flags " << (int)e.flags;
    }
  };
  static std::vector<Edge> edges(DIRECTED_GRAPH* d) {
    std::vector<Edge> out;
    for (int32_t k = 1; k <= d->max_nodes; ++k)
      for (int32_t e = d->nodes[k].first_out; e; e = d->edges[e].next_out) {
        auto* p = reinterpret_cast<LdgEdge*>(d->edge_payloads + (int64_t)e * d->user_edge_size);
        out.push_back({k, d->edges[e].dest, p->Var, p->Level, p->Flags});
      }
    return out;
  }
  int32_t ids_ = 0;
};

TEST_F(DDNestGraph, OnlyDependencesWithinOneIterationOfTheEnclosingLoopAreEdges) {
  // Nodes: START 1, LOOP 2, first nest 3, LOOP 4, second nest 5.  The
  // first nest writes A(I + 20K) and reads X, the second reads
  // A(I + 20(K-1)), written one iteration of K earlier, and sets X.
  LstNode* k = two_nests(asg_stmt(aref(OP_L_SUBSCRIPT, {20, 1}, 0), sref(OP_R_VAL, x_)),
                         asg_stmt(sref(OP_L_VAL, x_), aref(OP_R_SUBSCRIPT, {20, 1}, -20)));
  DDNestLDG(tree_, k, 0);
  // X is read before the second nest sets it in the same iteration; its
  // value set there reaches the first nest only in a later one.
  EXPECT_EQ(edges(k->Ldg), (std::vector<Edge>{{2, 4, x_.raw(), 1, LE_DATA | LE_INDE}}));
  // The second nest reads A(I + 20K) of the same iteration: one edge,
  // which the later pair through X does not repeat.
  LstNode* m = two_nests(asg_stmt(aref(OP_L_SUBSCRIPT, {20, 1}, 0), sref(OP_R_VAL, x_)),
                         asg_stmt(sref(OP_L_VAL, x_), aref(OP_R_SUBSCRIPT, {20, 1}, 0)));
  DDNestLDG(tree_, m, 0);
  EXPECT_EQ(edges(m->Ldg), (std::vector<Edge>{{2, 4, a_.raw(), 1, LE_DATA | LE_INDE}}));
}

TEST_F(DDNestGraph, TheTracePrintsTheGraphAfterTesting) {
  LstNode* k = two_nests(asg_stmt(aref(OP_L_SUBSCRIPT, {20, 1}, 0), sref(OP_R_VAL, s_)),
                         asg_stmt(sref(OP_L_VAL, x_), aref(OP_R_SUBSCRIPT, {20, 1}, 0)));
  hilComP->UnitOptions[0] |= 1u << 4;  // astitrace_t
  std::string out = CaptureListing([&] { DDNestLDG(tree_, k, 0); });
  size_t head = out.find("\n < ddnest > Dependence Graph after Data Dependence Testing:\n");
  ASSERT_NE(head, std::string::npos) << out;
  EXPECT_LT(out.find(" < trddtest > DDMain exit.\n"), head) << out;
  EXPECT_TRUE(std::regex_search(out.substr(head), std::regex("\n  0002  S\\.[0-9]+ +0004 S\\.[0-9]+ .*INDE  DATA  A"))) << out;
}

}  // namespace
