// The intrinsic argument-check handlers and the restricted-expression
// handlers, on argument maps of nodes built by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "sema/intrin/intrinsic.h"
#include "sema_testkit.h"

namespace {

// Calls the argument-check and restricted-expression handlers directly and compares their answer,
// 1 for accepted and 0 for refused, with the messages they log. A test puts node words into a
// zeroed map, where the index is the argument's position and 0 means absent, and passes it with
// the bare node from reference(). Whole references, needed by is_restricted_intrinsic_ref, come
// from intrinsic_ref(). The log is not emptied between calls of one test, so each expected list
// repeats the earlier numbers and their order counts.
class IntrinArgs : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    // Takes the first bytes of the value table, so that no literal made later has its value at
    // offset 0.
    get_value_table_space(4);
  }
  static NodeId N(uint32_t n) { return NodeId(n); }

  // The token text is "1" for every value; limits and element counts in the tests rest on the word
  // stored in the value table.
  NodeId int_lit(int32_t v) {
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, v);
    EntityId l = create_literal(0, 0x104, at, 4);
    return N(test_node(AST_INT_LITERAL, {tkr(TYPE_INTEGER, 4), l.v, tok("1"), 0}));
  }
  // Gives a rank-1 constructor of INTEGER(4) literals, so a handler can read both the element
  // count and the values, as RESHAPE does with SHAPE.
  NodeId int_array(std::initializer_list<int32_t> values) {
    uint32_t head = new_list_head().raw();
    for (int32_t v : values) list_append(head, int_lit(v).word());
    return N(test_node(AST_ARRAY_CONSTRUCTOR,
                       {tkr(TYPE_INTEGER, 4, 1), 0, head, test_node(AST_SPAN, {tok("(/"), tok("/)")})}));
  }
  // A variable (1:extent per dimension; an extent of -1 has no constant
  // upper bound) and a NAME node of it.
  NodeId var(const char* text, int32_t type_kind, std::initializer_list<int32_t> extents = {}, uint32_t attrs = 0) {
    EntityId v = variable(text, type_kind, extents, attrs);
    // The dimension records are walked in step with the extents. For -1 the attributes are
    // overwritten with the lower-bound flag alone, which drops any mark of a constant upper bound,
    // while the dimension still counts towards the rank.
    EntityId d = sym_ent(v, var_f::dimension_list);
    for (int32_t x : extents) {
      if (x < 0) sym_word(d, dim_f::attrs) = static_cast<int32_t>(LOWER_IS_CONSTANT);
      d = sym_ent(d, dim_f::next);
    }
    return N(test_node(AST_NAME, {tkr(type_of(type_kind), kind_of(type_kind), static_cast<int>(extents.size())), v.v,
                                  tok(text)}));
  }
  // The stored value is -1.0 although the token reads "1.0"; the ABS case relies on the negative
  // value.
  NodeId real_lit_node() {
    ValueId at = get_value_table_space(4);
    float f = -1.0f;
    memcpy(value_bytes(at), &f, 4);
    EntityId l = create_literal(0, 0x204, at, 4);
    return N(test_node(AST_REAL_LITERAL, {tkr(TYPE_REAL, 4), l.v, tok("1.0"), 0}));
  }
  // A FUNCTION_REF of the intrinsic's default specific.
  NodeId intrinsic_ref(const char* text, std::initializer_list<int64_t> args) {
    int32_t id = lookup_intrinsic(name(text), NO_NODE);
    int row = intrinsic_row_of(id);
    // A negative default_specific means the row names none, and specific 0 is taken instead. The
    // function entity is entered directly, without resolving the call, and goes into both the name
    // node and the reference.
    int specific = intrinsic_row_entry(row).default_specific;
    EntityId f = add_function(row, specific < 0 ? 0 : specific, 0, NO_ENTITY);
    uint32_t n = test_node(AST_NAME, {0, f.v, tok(text)});
    return N(test_node(AST_FUNCTION_REF, {0, f.v, n, test_list(args), test_node(AST_SPAN, {tok(text), tok(")")})}));
  }
  // Entity and argument list are both 0: the check handlers get their arguments from the map, not
  // from this node.
  NodeId reference() {
    uint32_t name_node = test_node(AST_NAME, {0, 0, tok("f")});
    return N(test_node(AST_FUNCTION_REF, {0, 0, name_node, 0, test_node(AST_SPAN, {tok("f"), tok(")")})}));
  }

  // The numbers of the messages logged so far.
  static std::vector<int> numbers() {
    std::vector<int> out;
    for (const LoggedText& m : messages()) out.push_back(m.number);
    return out;
  }
};

TEST_F(IntrinArgs, DimOfTheReductions) {
  NodeId a = var("a", 0x204, {3, 4});
  NodeId d = var("d", 0x104, {}, IS_OPTIONAL_ARG);
  // Slot 0 is ARRAY, slot 1 DIM and slot 2 MASK. The DIM is a proper integer scalar here, so its
  // OPTIONAL attribute alone causes the refusal.
  int32_t map[10] = {a.word(), d.word()};
  EXPECT_EQ(check_args_sum(reference(), map), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5524});
  // An optional DIM of rank 1: both messages.
  NodeId dv = var("dv", 0x104, {2}, IS_OPTIONAL_ARG);
  map[1] = dv.word();
  EXPECT_EQ(check_args_maxval(reference(), map), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5524, 5521, 5524}));
  // A scalar ARRAY and a MASK that does not conform.
  int32_t smap[10] = {var("s", 0x204).word(), 0, var("m", 0x404, {5}).word()};
  // One message is added although both arguments are at fault; with a real array in slot 0, as in
  // mmap below, the mask of 5 elements against (3, 4) draws 5511.
  EXPECT_EQ(check_args_product(reference(), smap), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5524, 5521, 5524, 5525}));
  int32_t mmap[10] = {a.word(), 0, var("m2", 0x404, {5}).word()};
  EXPECT_EQ(check_args_sum(reference(), mmap), 0);
  EXPECT_EQ(numbers().back(), 5511);
}

TEST_F(IntrinArgs, AssumedSizeArrays) {
  // The extent -1 leaves the last upper bound unknown, which is what SIZE without DIM and SHAPE
  // would need.
  NodeId a = var("a", 0x204, {-1}, ASSUMED_SIZE_ARRAY);
  int32_t map[10] = {a.word()};
  EXPECT_EQ(check_args_size(reference(), map), 0);
  EXPECT_EQ(only_message(), "5530 Since actual argument is an assumed size array, DIM must be given.");
  map[1] = int_lit(1).word();
  EXPECT_EQ(check_args_size(reference(), map), 1);
  // DIM is taken out again so that LBOUND and SHAPE see the whole array. LBOUND passes because
  // lower bounds are known even for an assumed-size array; SHAPE needs every extent and is
  // refused.
  map[1] = 0;
  EXPECT_EQ(check_args_lbound(reference(), map), 1);
  EXPECT_EQ(check_args_shape(reference(), map), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5530, 5523}));
}

TEST_F(IntrinArgs, Matmul) {
  NodeId v = var("v", 0x204, {3}), w = var("w", 0x204, {3});
  // Two vectors are refused for their ranks even though their extents agree.
  int32_t map[10] = {v.word(), w.word()};
  EXPECT_EQ(check_args_matmul(reference(), map), 0);
  EXPECT_EQ(only_message(), "5528 Since MATRIX_A is of rank 1, MATRIX_B must be of rank 2.");
  // The inner extents must match: (3, 4) times a vector of 5 fails because 4 differs from 5,
  // giving 5541. The next case, a vector of 3 times (3, 2), matches on 3 and logs nothing.
  int32_t mv[10] = {var("m", 0x204, {3, 4}).word(), var("v5", 0x204, {5}).word()};
  EXPECT_EQ(check_args_matmul(reference(), mv), 0);
  int32_t vm[10] = {v.word(), var("m32", 0x204, {3, 2}).word()};
  EXPECT_EQ(check_args_matmul(reference(), vm), 1);
  int32_t bad[10] = {var("s", 0x204).word(), v.word()};
  EXPECT_EQ(check_args_matmul(reference(), bad), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5528, 5541, 5517}));
}

TEST_F(IntrinArgs, RandomSeed) {
  NodeId n = var("n", 0x104), p = var("p", 0x104, {4}), g = var("g", 0x104, {4});
  // The slots are SIZE, PUT and GET, of which a call may give only one. With all three present,
  // 5531 is logged twice.
  int32_t map[10] = {n.word(), p.word(), g.word()};
  EXPECT_EQ(check_args_random_seed(reference(), map), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5531, 5531}));
  // PUT alone satisfies the count rule, so the refusal comes from its being a scalar.
  int32_t put[10] = {0, var("ps", 0x104).word()};
  EXPECT_EQ(check_args_random_seed(reference(), put), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5531, 5531, 5518}));
}

TEST_F(IntrinArgs, IshftcLimits) {
  struct Case {
    int32_t shift_node;  // 0: a variable
    // INT32_MIN marks the absent SIZE because 0 is itself one of the tested values.
    int32_t shift, size;  // size INT32_MIN: absent
    const char* want;
  };
  // In the first case SHIFT 3 also exceeds SIZE 0, yet only SIZE is reported. The third uses a
  // variable SHIFT, whose value is unknown, so SIZE is judged alone. In the last, the absent SIZE
  // is replaced by 32, the bit width of INTEGER(4), and 33 exceeds it.
  const Case cases[] = {
      {1, 3, 0, "5553 The value of \"SIZE\" must be positive and must not exceed 32."},
      {1, 5, 4, "5552 The absolute value of \"SHIFT\" must be less than or equal to 4."},
      {0, 0, 40, "5554 The value of \"SIZE\" must not exceed 32."},
      {1, -33, INT32_MIN, "5552 The absolute value of \"SHIFT\" must be less than or equal to 32."},
  };
  NodeId i = var("i", 0x104), s = var("s", 0x104);
  size_t seen = 0;
  for (const Case& c : cases) {
    int32_t map[10] = {i.word(), c.shift_node ? int_lit(c.shift).word() : s.word(),
                       c.size != INT32_MIN ? int_lit(c.size).word() : 0};
    EXPECT_EQ(check_args_ishftc(reference(), map), 0) << c.want;
    std::vector<LoggedText> all = messages();
    // Each case must add exactly one message; the assertion also stops the test before all[seen]
    // could be read past the end.
    ASSERT_EQ(all.size(), seen + 1) << c.want;
    EXPECT_EQ(std::to_string(all[seen].number) + " " + all[seen].text, c.want);
    ++seen;
  }
  // SHIFT equal to SIZE is still within the limit.
  int32_t ok[10] = {i.word(), int_lit(4).word(), int_lit(4).word()};
  EXPECT_EQ(check_args_ishftc(reference(), ok), 1);
}

TEST_F(IntrinArgs, Reshape) {
  // The result needs 2 * 3 = 6 elements and SOURCE has 5. A PAD in slot 2, even of a single
  // element, lifts the size rule.
  int32_t map[10] = {var("a5", 0x104, {5}).word(), int_array({2, 3}).word()};
  EXPECT_EQ(check_args_reshape(reference(), map), 0);
  EXPECT_EQ(only_message(),
            "5535 With no PAD, SOURCE(5 elements) must be at least as big as the result(6 elements).");
  map[2] = int_array({0}).word();
  EXPECT_EQ(check_args_reshape(reference(), map), 1);
  // Eight dimensions at a standard level.
  file_options.langlvl.value = 0x202;
  // The result has just one element, so the 300 of SOURCE are ample and the refusal can only come
  // from the eight dimensions.
  int32_t eight[10] = {var("b", 0x104, {300}).word(), int_array({1, 1, 1, 1, 1, 1, 1, 1}).word()};
  EXPECT_EQ(check_args_reshape(reference(), eight), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5535, 7271}));
  // ORDER of another shape, a scalar SOURCE.
  file_options.langlvl.value = 516;
  // SOURCE has the required 2 * 2 = 4 elements and PAD is absent, so the one fault is ORDER, with
  // 1 element against the 2 of SHAPE.
  int32_t order[10] = {var("c", 0x104, {4}).word(), int_array({2, 2}).word(), 0, int_array({1}).word()};
  EXPECT_EQ(check_args_reshape(reference(), order), 0);
  int32_t scalar[10] = {var("d", 0x104).word(), int_array({1}).word()};
  EXPECT_EQ(check_args_reshape(reference(), scalar), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5535, 7271, 5548, 5516}));
}

TEST_F(IntrinArgs, Loc) {
  EntityId t = insert_entity(name("t"), DERIVED_TYPE_KIND, 48);
  NodeId a = var("a", 0x700);
  // var() sets only the type and kind word, so the derived type is attached by hand to the entity
  // in the node's second field.
  set_sym_ent(EntityId(field(a, 2)), var_f::type, t);
  NodeId b = N(test_node(AST_NAME, {tkr(TYPE_INTEGER, 4), 0, tok("b")}));
  NodeId component = N(test_node(AST_DATA_REF, {tkr(TYPE_INTEGER, 4), 0, a.word(), b.word(), 0}));
  NodeId p = var("p", 0x104, {}, POINTER_OBJECT);
  NodeId i = var("i", 0x104);
  NodeId op = N(test_node(AST_PLUS_OP, {0, 0, tok("+")}));
  NodeId sum = N(test_node(AST_BINARY_OP, {tkr(TYPE_INTEGER, 4), 0, op.word(), int_lit(1).word(), i.word()}));
  NodeId s = var("s", 0x501);
  NodeId sub = N(test_node(AST_SUBSTRING, {tkr(TYPE_CHARACTER, 1), 0, s.word(), 0, 0}));
  struct Case {
    NodeId x;
    int32_t answer;
  };
  // The refusals log in this order: structure component 5601, pointer 5602, expression 5606, and
  // 5604 for a, whose type lacks SEQUENCE at this point. The substring and the plain variable pass
  // silently.
  const Case cases[] = {{component, 0}, {p, 0}, {sum, 0}, {sub, 1}, {a, 0}, {i, 1}};
  for (const Case& c : cases) {
    int32_t map[10] = {c.x.word()};
    EXPECT_EQ(check_args_loc(reference(), map), c.answer);
  }
  EXPECT_EQ(numbers(), (std::vector<int>{5601, 5602, 5606, 5604}));
  // A SEQUENCE type with a POINTER component.
  sym_word(t, dtype_f::type_attrs) = static_cast<int32_t>(SEQUENCE_DTYPE);
  EntityId c = insert_entity(name("c"), VARIABLE_KIND, 104);
  sym_word(c, var_f::variable_attrs) = static_cast<int32_t>(POINTER_OBJECT);
  // A component list is made of cells that refer to symbols, so c needs a cell of its own. The
  // node a is reused unchanged: it reaches t through its entity and so sees the new attribute and
  // component, which turns 5604 into 5605.
  EntityId cell = alloc_sym_record(LIST_KIND, 28);
  set_sym_ent(cell, list_f::symbol_reference, c);
  set_sym_ent(t, dtype_f::component_list, cell);
  int32_t map[10] = {a.word()};
  EXPECT_EQ(check_args_loc(reference(), map), 0);
  EXPECT_EQ(numbers().back(), 5605);
}

TEST_F(IntrinArgs, OtherRules) {
  // KIND of a typeless constant.
  NodeId boz = N(test_node(AST_BINARY_LITERAL, {tkr(TYPE_TYPELESS, 0), 0, tok("b'101'"), 0}));
  int32_t kmap[10] = {boz.word()};
  EXPECT_EQ(check_args_kind(reference(), kmap), 0);
  // MERGE, MVBITS, CVMG, SELECTED_REAL_KIND, PRESENT, TRANSPOSE, REPEAT.
  int32_t merge[10] = {var("t1", 0x104, {3}).word(), var("f1", 0x204, {3}).word(), var("m1", 0x404, {3}).word()};
  EXPECT_EQ(check_args_merge(reference(), merge), 0);
  // The slots are FROM, FROMPOS, LEN, TO and TOPOS; TO is INTEGER(2) where FROM is INTEGER(4).
  int32_t mvbits[10] = {var("fr", 0x104).word(), int_lit(0).word(), int_lit(1).word(), var("to", 0x102).word(),
                        int_lit(0).word()};
  EXPECT_EQ(check_args_mvbits(reference(), mvbits), 0);
  int32_t cvmg[10] = {var("x1", 0x204, {3}).word(), var("x2", 0x204, {4}).word(), var("x3", 0x204).word()};
  EXPECT_EQ(check_args_cvmg(reference(), cvmg), 0);
  // SELECTED_REAL_KIND needs at least one of its two arguments, so an empty map is refused.
  int32_t none[10] = {};
  EXPECT_EQ(check_args_selected_real_kind(reference(), none), 0);
  // PRESENT is refused because np lacks the OPTIONAL attribute.
  int32_t present[10] = {var("np", 0x104).word()};
  EXPECT_EQ(check_args_present(reference(), present), 0);
  int32_t transpose[10] = {var("v", 0x104, {3}).word()};
  EXPECT_EQ(check_args_transpose(reference(), transpose), 0);
  int32_t repeat[10] = {var("str", 0x501).word(), int_lit(-1).word()};
  EXPECT_EQ(check_args_repeat(reference(), repeat), 0);
  std::vector<LoggedText> all = messages();
  // Each of the eight calls above has a single fault and logs one message, so the index of a
  // message is the position of its call.
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[0].number, 5446);
  EXPECT_EQ(all[1].text, "FSOURCE must be a conformable array of the same type and kind as TSOURCE.");
  EXPECT_EQ(all[2].text, "Actual argument TO must have the same type and kind as FROM.");
  EXPECT_EQ(all[3].number, 5541);
  EXPECT_EQ(all[4].number, 5527);
  EXPECT_EQ(all[5].number, 5545);
  EXPECT_EQ(all[6].number, 5519);
  EXPECT_EQ(all[7].number, 5555);
}

TEST_F(IntrinArgs, RestrictedHandlers) {
  int32_t explicit_shape[10] = {var("e", 0x204, {3}).word()};
  // The second argument, 1, asks for the rules of a constant expression. The bounds of e are
  // constant, so its size and lower bound are allowed there.
  EXPECT_EQ(restricted_size(explicit_shape, 1), 1);
  EXPECT_EQ(restricted_lbound(explicit_shape, 1), 1);
  int32_t literal[10] = {int_lit(3).word()};
  EXPECT_EQ(restricted_len(literal, 1), 1);
  // An assumed-shape dummy is handed to the expression semantics' test,
  // which refuses a variable in a constant expression.
  int32_t assumed[10] = {var("x", 0x204, {-1}, ASSUMED_SHAPE_ARRAY | IS_DUMMY).word()};
  EXPECT_EQ(restricted_size(assumed, 1), 0);
  EXPECT_EQ(restricted_shape(assumed, 1), 0);
  EXPECT_EQ(restricted_ubound(assumed, 1), 0);
  // LEN tests only an assumed length.
  EXPECT_EQ(restricted_len(assumed, 1), 1);
}

TEST_F(IntrinArgs, RestrictedReferences) {
  // SIN and ALLOCATED may not stand in a constant expression (5567); SIZE
  // of an explicit-shape array may, of an assumed-shape dummy not.
  NodeId x = real_lit_node();
  // Here the whole reference is judged, and the intrinsic is found through the entity that
  // intrinsic_ref() stored, not through a handler named by the test.
  EXPECT_EQ(is_restricted_intrinsic_ref(intrinsic_ref("sin", {x.word()}), 1), 0);
  EXPECT_EQ(only_message(), "5567 Intrinsic 'sin' must not be specified in this context.");
  EXPECT_EQ(is_restricted_intrinsic_ref(intrinsic_ref("allocated", {var("al", 0x204, {2}).word()}), 1), 0);
  EXPECT_EQ(is_restricted_intrinsic_ref(intrinsic_ref("size", {var("e", 0x204, {3}).word()}), 1), 1);
  NodeId assumed = var("x", 0x204, {-1}, ASSUMED_SHAPE_ARRAY | IS_DUMMY);
  EXPECT_EQ(is_restricted_intrinsic_ref(intrinsic_ref("size", {assumed.word()}), 1), 0);
  // ABS(-1.0) is accepted, with 7273 at a standard level.
  EXPECT_EQ(is_restricted_intrinsic_ref(intrinsic_ref("abs", {x.word()}), 1), 1);
  file_options.langlvl.value = 0x202;
  EXPECT_EQ(is_restricted_intrinsic_ref(intrinsic_ref("abs", {x.word()}), 1), 1);
  // Only the first two numbers and the last are pinned down, so whatever the refused SIZE logs in
  // between is left open.
  std::vector<int> all = numbers();
  EXPECT_EQ(all.front(), 5567);
  EXPECT_EQ(all[1], 5567);
  EXPECT_EQ(all.back(), 7273);
}

}  // namespace
