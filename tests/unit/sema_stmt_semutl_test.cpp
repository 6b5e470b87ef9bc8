// The designator utilities: element offsets of constant array references
// and sections, byte offsets of component references, attribute tests and
// the source text of a designator.
#include <gtest/gtest.h>

#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/stmt/semutl.h"
#include "sema_testkit.h"

namespace {

class StmtSemUtl : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }
  // An array of 4-byte elements with dimensions 1:extent, each dimension's
  // multiplier its stride in bytes.
  EntityId array(const char* text, std::initializer_list<int32_t> extents, int32_t type_kind = 0x204) {
    EntityId v = variable(text, type_kind, extents);
    int32_t stride = type_kind & 0xff;
    for (EntityId d = sym_ent(v, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
      sym_word(d, dim_f::multiplier) = stride;
      stride *= sym_word(d, dim_f::extent);
    }
    return v;
  }
  NodeId int_lit(int32_t value) {
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, value);
    EntityId l = create_literal(0, 0x104, at, 4);
    return NodeId(test_node(AST_INT_LITERAL, {tkr(1, 4), l.v, tok("1"), 0}));
  }
  NodeId element(EntityId v, std::initializer_list<NodeId> subscripts, int rank = 0) {
    uint32_t list = new_list_head().raw();
    for (NodeId s : subscripts) list_append(list, s.word());
    int32_t tk = sym_word(v, var_f::type_kind);
    return NodeId(test_node(AST_SUBSCRIPTED_REF, {tkr(tk >> 8, tk & 0xff, rank), v.v, ref(v).word(), list, 0}));
  }
  NodeId triplet(NodeId lo, NodeId hi, NodeId stride) {
    return NodeId(test_node(AST_SUBSCRIPT_TRIPLET, {lo.word(), hi.word(), stride.word(), 0}));
  }
  int32_t offset_of(NodeId node) {
    int32_t k = -1;
    EXPECT_EQ(SemUtlElementOffset(node, &k), 1);
    return k;
  }
};

TEST_F(StmtSemUtl, ElementOffsetsOfConstantSubscripts) {
  EntityId a = array("a", {4, 5});
  EXPECT_EQ(offset_of(element(a, {int_lit(2), int_lit(3)})), 9);
  // One subscript for two dimensions: a linear element position.
  EXPECT_EQ(offset_of(element(a, {int_lit(7)})), 6);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(offset_of(element(a, {int_lit(21)})), 0);
  EXPECT_EQ(only_message(),
            "6540 Specified subscript 21 is not within the size of the array a. Array lower bounds assumed.");
  // A subscript below its bound is taken at the bound, silently.
  EXPECT_EQ(offset_of(element(a, {int_lit(0), int_lit(1)})), 0);
  EXPECT_EQ(offset_of(ref(a)), 0);
  EXPECT_EQ(offset_of(ref(variable("s", 0x204))), 0);
  // A subscript that is not constant.
  int32_t k = 0;
  EXPECT_EQ(SemUtlElementOffset(element(a, {ref(variable("n", 0x104)), int_lit(1)}), &k), 0);
}

TEST_F(StmtSemUtl, VectorSubscriptAndSectionSteps) {
  EntityId b = array("b", {5});
  uint32_t values = new_list_head().raw();
  list_append(values, int_lit(3).word());
  list_append(values, int_lit(1).word());
  NodeId ctor = NodeId(test_node(AST_ARRAY_CONSTRUCTOR, {0, 0, values, 0}));
  ASSERT_EQ(SemExpAnalyze(ctor, 16), 1);
  section_walk w;
  ASSERT_NE(SemUtlEvalSubscripts(element(b, {ctor}, 1), &w), 0);
  int32_t k = -1;
  SemUtlNextSectionElement(&w, &k);
  EXPECT_EQ(k, 2);
  SemUtlNextSectionElement(&w, &k);
  EXPECT_EQ(k, 0);
  // A(1:4:2, 2) steps through 4 and 6, then wraps to its first element.
  EntityId a = array("a", {4, 5});
  ASSERT_NE(SemUtlEvalSubscripts(element(a, {triplet(int_lit(1), int_lit(4), int_lit(2)), int_lit(2)}, 1), &w), 0);
  std::vector<int32_t> seen;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SemUtlNextSectionElement(&w, &k), 1);
    seen.push_back(k);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 6, 4}));
  // A whole array: 0 .. n-1, then the end.
  NodeId whole = ref(array("c", {3}));
  set_field(whole, FLD_name_ast_TKR, static_cast<int32_t>(tkr(2, 4, 1)));
  ASSERT_NE(SemUtlEvalSubscripts(whole, &w), 0);
  seen.clear();
  while (SemUtlNextSectionElement(&w, &k)) seen.push_back(k);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(StmtSemUtl, RankAboveTwentyAndZeroSizesAreRefused) {
  std::initializer_list<int32_t> extents = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EntityId big = array("big", extents);
  section_walk w;
  EXPECT_EQ(SemUtlEvalSubscripts(element(big, {int_lit(1)}), &w), 0);
  // An element size of 0 never divides: the offsets are 0.
  EntityId z = array("z", {4, 5});
  sym_word(z, var_f::type_kind) = 0x200;
  int32_t k = -1;
  NodeId e = element(z, {int_lit(2), int_lit(3)});
  set_field(e, FLD_subscripted_ref_ast_TKR, static_cast<int32_t>(tkr(2, 0)));
  EXPECT_EQ(SemUtlElementOffset(e, &k), 1);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(offset_of(element(z, {int_lit(7)})), 0);  // no multiplier: no division either
}

TEST_F(StmtSemUtl, OutOfBoundsSubscriptIsReportedOnce) {
  EntityId a = array("a", {4, 5});
  NodeId e = element(a, {int_lit(9), int_lit(8)});
  section_walk w;
  ASSERT_NE(SemUtlEvalSubscripts(e, &w), 0);
  w.current[1] = 9;  // as a caller's stepping may leave it
  w.current[2] = 8;
  // The constant subscripts are the expression semantics' to report (when
  // the reference is analysed); the walk's own check then adds nothing.
  SemUtlCheckSubscripts(e, &w);
  EXPECT_EQ(only_message(), "");
  EXPECT_EQ(w.current[1], 9);
  // A position that only the walk reached is reported once, at the first
  // dimension outside its bounds, and moved to the nearer bound.
  NodeId v = element(a, {int_lit(2), int_lit(3)});
  ASSERT_NE(SemUtlEvalSubscripts(v, &w), 0);
  w.current[1] = 9;
  w.current[2] = 8;
  SemUtlCheckSubscripts(v, &w);
  EXPECT_EQ(only_message(), "6020 Subscript 9 is not within array a declared bounds of 1:4.");
  EXPECT_EQ(w.current[1], 4);
}

TEST_F(StmtSemUtl, ComponentOffsetsAndAttributes) {
  // S(2)%X: S an array of 12-byte structures at offset 0, X at byte 8.
  EntityId t = insert_entity(name("t"), DERIVED_TYPE_KIND, 48);
  sym_word(t, dtype_f::size) = 12;
  EntityId s = array("s", {3}, 0x700 | 12);
  sym_word(s, var_f::type_kind) = DERIVED_TYPE_CODE;
  set_sym_ent(s, var_f::type, t);
  sym_word(sym_ent(s, var_f::dimension_list), dim_f::multiplier) = 12;
  EntityId x = variable("x", 0x204, {}, IS_COMPONENT);
  sym_word(x, var_f::offset) = 8;
  NodeId se = element(s, {int_lit(2)});
  set_field(se, FLD_subscripted_ref_ast_TKR, static_cast<int32_t>(tkr(7, 0)));
  NodeId xn = ref(x);
  set_field(xn, FLD_name_ast_TKR, static_cast<int32_t>(tkr(2, 4)));
  NodeId dr = NodeId(test_node(AST_DATA_REF, {tkr(2, 4), x.v, se.word(), xn.word(), 0}));
  ref_walk r;
  int32_t size = 0, offset = -1;
  ASSERT_EQ(SemUtlRefInit(dr, &r, &size), 1);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(SemUtlRefOffset(&r, &offset), 1);
  EXPECT_EQ(offset, 20);
  EXPECT_EQ(SemUtlGetBaseAi(dr), se);
  // S%P with POINTER_OBJECT: either part; IN_COMMON asks the base.
  EntityId p = variable("p", 0x204, {}, IS_COMPONENT | POINTER_OBJECT);
  EntityId q = variable("q", 0x708, {}, IN_COMMON);
  NodeId qp = NodeId(test_node(AST_DATA_REF, {tkr(2, 4), p.v, ref(q).word(), ref(p).word(), 0}));
  EXPECT_EQ(SemUtlIsAttrForExpAi(qp, POINTER_OBJECT, 0), 1);
  EXPECT_EQ(SemUtlIsAttrForExpAi(qp, IN_COMMON, 0), 1);
  EXPECT_EQ(SemUtlIsAttrForExpAi(qp, IS_COMPONENT, 0), 1);
  EXPECT_EQ(SemUtlIsAttrForExpAi(qp, ACTIVE_DO_VARIABLE, 0), 0);
  // An element is not the array.
  EntityId al = array("al", {3});
  add_sym_bits(al, var_f::variable_attrs, ALLOCATABLE_ARRAY | SAVE_OBJECT);
  EXPECT_EQ(SemUtlIsAttrForExpAi(ref(al), ALLOCATABLE_ARRAY, 0), 1);
  EXPECT_EQ(SemUtlIsAttrForExpAi(element(al, {int_lit(1)}), ALLOCATABLE_ARRAY, 0), 0);
  EXPECT_EQ(SemUtlIsAttrForExpAi(element(al, {int_lit(1)}), SAVE_OBJECT, 0), 1);
  // A named constant has both bits that its mask asks.
  EntityId c = variable("c", 0x104, {}, IS_CONSTANT | INITIALIZED);
  EXPECT_EQ(SemUtlIsAttrForSym(c, IS_CONSTANT | INITIALIZED, 0), 1);
  EXPECT_EQ(SemUtlIsAttrForSym(variable("d", 0x104, {}, INITIALIZED), IS_CONSTANT | INITIALIZED, 0), 0);
}

TEST_F(StmtSemUtl, DummyAttributesComeFromTheDummy) {
  EntityId d = insert_entity(name("a"), DUMMY_VARIABLE_KIND, 36);
  EntityId v = insert_entity(0, VARIABLE_KIND, 104);
  sym_word(v, hdr_f::name) = name("a");
  sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(IS_DUMMY);
  set_sym_ent(d, dummy_f::dummy_arg, v);
  sym_word(d, dummy_f::dummy_arg_attrs) = static_cast<int32_t>(IN);
  EXPECT_EQ(SemUtlIsAttrForSym(v, IN, 1), 1);
  EXPECT_EQ(SemUtlIsAttrForSym(v, OUT, 1), 0);
  EXPECT_EQ(SemUtlIsAttrForSym(v, IS_DUMMY, 1), 0);  // not an intent bit
  EXPECT_EQ(SemUtlIsAttrForSym(variable("b", 0x104), IN, 1), 0);
}

TEST_F(StmtSemUtl, SourceTextOfDesignators) {
  EntityId prog = insert_entity(name("p"), PROGRAM_KIND, 56);
  push_scope(prog);
  EntityId v = variable("v", 0x104);
  std::string text;
  EntityId sym, parent;
  EXPECT_EQ(build_str_from_ai(text, ref(v), &sym, &parent, 0), 0);
  EXPECT_EQ(text, "v");
  EXPECT_EQ(sym, v);
  EntityId sub = insert_entity(name("q"), SUBROUTINE_KIND, 112);
  push_scope(sub);
  EntityId w = variable("w", 0x104, {2});
  EntityId x = variable("x", 0x104, {}, IS_STMT_ENTITY);
  text.clear();
  sym = NO_ENTITY;
  EXPECT_EQ(build_str_from_ai(text, element(w, {int_lit(1)}), &sym, &parent, 0), 0);
  EXPECT_EQ(text, "q:w");  // a unit nested in another
  text.clear();
  sym = NO_ENTITY;
  build_str_from_ai(text, ref(x), &sym, &parent, 0);
  EXPECT_EQ(text, "q:x-" + std::to_string(x.v));
  pop_scope(sub);
  pop_scope(prog);
  text = "kept";
  sym = NO_ENTITY;
  testing::internal::CaptureStdout();
  EXPECT_EQ(build_str_from_ai(text, NodeId(test_node(AST_STAR, {tok("*")})), &sym, &parent, 0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown AST node in build_str_from_ai");
  EXPECT_EQ(text, "");
}

}  // namespace
