// The HPF mapping directives on parsed sources: processor arrangements and
// templates, descriptors, DYNAMIC and INHERIT, the combined form,
// DISTRIBUTE, and ALIGN with the affine decomposition of its subscripts.
#include "sema/spec/data.h"
#include "sema_data_fixture.h"

namespace {

int32_t tk(int type, int kind) { return make_type_kind(type, kind); }
int32_t cell(int32_t node, int k) { return ast_cell(static_cast<uint32_t>(node + k)); }
// Cell 0 of a node is its kind. A missing node gives 0, so an expectation fails on it instead of
// reading an unrelated cell.
int kind(int32_t node) { return node ? cell(node, 0) : 0; }

class HpfDirectives : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    // Set after the base set-up. Tests that call TearDown and SetUp for each row pass through here
    // again, so the option is on for all their rows.
    file_options.hpf.value = 1;
  }
  // Reads the field of a variable, so the name must belong to one. For a dummy argument the
  // variable behind it has to be fetched first.
  EntityId descriptor(const char* text) { return sym_ent(lookup(text), var_f::hpf_descriptor); }
  // The align specs of a descriptor as "ATTRS:dim" entries.
  static std::string specs(EntityId d) {
    std::string out;
    for (EntityId s = sym_ent(d, hpfd_f::align_spec_list); s; s = sym_ent(s, align_f::next_align_spec)) {
      uint32_t a = sym_bits(s, align_f::align_spec_attrs);
      // The bits are tested in this order and the first one set gives the name; a spec with none
      // of the three is a plain expression.
      const char* name = a & HPF_ALIGN_SPEC_SUBSCRIPT_USE ? "USE"
                         : a & HPF_ALIGN_SPEC_STAR        ? "STAR"
                         : a & HPF_ALIGN_SPEC_SUBSCRIPT_TRIPLET ? "TRIPLET"
                                                                : "EXPR";
      if (!out.empty()) out += " ";
      // The number is the dimension of the alignee, counted from 1, or -1 when the target
      // subscript is tied to none.
      out += std::string(name) + ":" + std::to_string(sym_word(s, align_f::align_source_dim));
    }
    return out;
  }
  static std::vector<std::string> hpf_texts() {
    std::vector<std::string> out;
    for (const std::string& m : messages()) out.push_back(m);
    return out;
  }
};

// In the ALIGN, i stands for dimension 1 of b and the colon for dimension 2. The target has three
// subscripts: 2*i+1 uses i, the star matches nothing, and 1:8:2 takes the colon.
const char* const kAccepted =
    "!hpf$ distribute a(block) onto p\n"
    "!hpf$ processors p(4)\n"
    "!hpf$ template u(16, 8, 16)\n"
    "!hpf$ align b(i, :) with u(2*i+1, *, 1:8:2)\n"
    "end\n";

TEST_F(HpfDirectives, DistributeAndAlignWithTheirSpecsInSourceOrder) {
  // The sources hold directives only, so the variables they name are declared by this function.
  analyse(kAccepted, [] {
    declare_variable("a", tk(TYPE_REAL, 4), {{1, 8}});
    declare_variable("b", tk(TYPE_REAL, 4), {{1, 8}, {1, 4}});
  });
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // a: BLOCK onto p, though p is declared after the DISTRIBUTE.
  EntityId da = descriptor("a");
  ASSERT_TRUE(da);
  EXPECT_EQ(entity_kind(sym_ent(da, hpfd_f::target)), HPF_PROCESSOR_DESCRIPTOR_KIND);
  EntityId f = sym_ent(da, hpfd_f::distribute_format_list);
  ASSERT_TRUE(f);
  EXPECT_EQ(sym_bits(f, dist_f::distribute_attrs), HPF_DISTRIBUTE_FORMAT_BLOCK);
  EXPECT_FALSE(sym_ent(f, dist_f::next_distribute_format));
  // b: three specs, the first the affine use of i with stride one * 2.
  EntityId db = descriptor("b");
  ASSERT_TRUE(db);
  EXPECT_EQ(entity_kind(sym_ent(db, hpfd_f::target)), HPF_TEMPLATE_DESCRIPTOR_KIND);
  // There is one spec for each subscript of the target, in its order, so b has three although it
  // has two dimensions.
  EXPECT_EQ(specs(db), "USE:1 STAR:-1 TRIPLET:2");
  EntityId use = sym_ent(db, hpfd_f::align_spec_list);
  // The stride is not folded to 2. The decomposition begins with one and multiplies each factor
  // onto it, which leaves the tree 1 * 2.
  int32_t stride = sym_word(use, align_f::align_stride);
  ASSERT_EQ(kind(stride), AST_BINARY_OP);
  EXPECT_EQ(kind(cell(stride, AF_operation_ast_op)), AST_STAR_OP);
  // This compares node numbers: the left operand has to be the shared node for one, not just some
  // literal with that value.
  EXPECT_EQ(static_cast<uint32_t>(cell(stride, AF_operation_ast_left_expr)), ast_int_one_node);
  EXPECT_EQ(kind(cell(stride, AF_operation_ast_right_expr)), AST_INT_LITERAL);
  EXPECT_EQ(kind(sym_word(use, align_f::align_offset)), AST_INT_LITERAL);
  // Two steps along the list lead to the third spec. Its stride and offset come from the triplet
  // 1:8:2 and are plain literals, without a product around them.
  EntityId triplet = sym_ent(sym_ent(use, align_f::next_align_spec), align_f::next_align_spec);
  EXPECT_EQ(kind(sym_word(triplet, align_f::align_stride)), AST_INT_LITERAL);
  EXPECT_EQ(kind(sym_word(triplet, align_f::align_offset)), AST_INT_LITERAL);
}

TEST_F(HpfDirectives, AlignSubscripts) {
  // The position in specs is the target dimension and the number the alignee's, so t(j, i) for
  // b(i, j) gives USE:2 USE:1. Sums, negation and products with a constant such as n keep a
  // subscript affine. A division like i/2 does not: it is reported, yet kept as a plain
  // expression.
  struct Row {
    const char* directive;
    const char* specs;  // "" when the directive records nothing
    std::vector<std::string> messages;
  } rows[] = {
      {"!hpf$ align b(i, j) with t(j, i)", "USE:2 USE:1", {}},
      {"!hpf$ align b(i, :) with t(1-i, :)", "USE:1 TRIPLET:2", {}},
      {"!hpf$ align b(i, :) with t(-(i+1), n)", "USE:1 EXPR:-1", {}},
      {"!hpf$ align b(i, :) with t(i/2, :)", "EXPR:-1 TRIPLET:2",
       {"5406 Invalid expression used as an align subscript."}},
      {"!hpf$ align b(i, :) with t(i, i)", "USE:1 EXPR:-1",
       {"5406 Align dummy already appearred elsewhere in the align subscript."}},
      {"!hpf$ align b(:, *) with t(:, :)", "",
       {"5406 This is no corresponding align source for the subscript."}},
      // The second i is no align dummy any more: i times a constant.
      {"!hpf$ align b(i, :) with t(i*i, :)", "USE:1 TRIPLET:2",
       {"5406 Align dummy already appearred elsewhere in the align subscript."}},
      {"!hpf$ align b(i, :) with t(n*(i+1)-2, :)", "USE:1 TRIPLET:2", {}},
      {"!hpf$ align b(i, :) with p(i, :)", "", {"5406 Align target must be a template or a variable."}},
      {"!hpf$ align q(i) with t(i, 1)", "", {"5406 Alignee is not accessible in this context."}},
      {"!hpf$ align b(i, :) with w(i, :)", "", {"5406 Align target is not accessible in this context."}},
      {"!hpf$ align b(i, :) with c(i, :)", "USE:1 TRIPLET:2", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.directive);
    // Each row declares t and p again and expects only its own messages, so it needs an empty
    // symbol table and log.
    TearDown();
    SetUp();
    // The names q and w are declared nowhere, which is what the rows on inaccessible names rely
    // on; p exists but is no valid align target.
    analyse(std::string("!hpf$ template t(8, 8)\n!hpf$ processors p(2, 2)\n") + row.directive + "\nend\n", [] {
      declare_variable("b", tk(TYPE_REAL, 4), {{1, 8}, {1, 4}});
      declare_variable("c", tk(TYPE_REAL, 4), {{1, 8}, {1, 8}});
      declare_int_constant("n", 2);
    });
    EXPECT_EQ(messages(), row.messages);
    EntityId d = descriptor("b");
    // Errors in a single subscript still leave a descriptor; an unusable target or alignee leaves
    // none, which shows as an empty string.
    EXPECT_EQ(d ? specs(d) : "", row.specs);
  }
}

TEST_F(HpfDirectives, NegatedStrideIsAUnaryMinusOfOne) {
  analyse("!hpf$ template t(8)\n!hpf$ align b(i) with t(1-i)\nend\n",
          [] { declare_variable("b", tk(TYPE_REAL, 4), {{1, 8}}); });
  EntityId use = sym_ent(descriptor("b"), hpfd_f::align_spec_list);
  int32_t stride = sym_word(use, align_f::align_stride);
  // For 1-i the factor of i is -1, written as a minus applied to the shared node for one; the
  // leading 1 becomes the offset.
  ASSERT_EQ(kind(stride), AST_UNARY_OP);
  EXPECT_EQ(kind(cell(stride, AF_operation_ast_op)), AST_UNARY_MINUS_OP);
  EXPECT_EQ(static_cast<uint32_t>(cell(stride, AF_operation_ast_left_expr)), ast_int_one_node);
  EXPECT_EQ(kind(sym_word(use, align_f::align_offset)), AST_INT_LITERAL);
}

TEST_F(HpfDirectives, NewNodesAreTracedLikeTheParsersOwn) {
  file_options.fe_dump_ast.value = 8;
  // Capturing has to begin before the analysis, since the trace is written while the nodes are
  // allocated.
  testing::internal::CaptureStdout();
  analyse("!hpf$ template t(8)\n!hpf$ align b(i) with t(1-i)\nend\n",
          [] { declare_variable("b", tk(TYPE_REAL, 4), {{1, 8}}); });
  std::string out = testing::internal::GetCapturedStdout();
  // The minus built for the stride takes two nodes, one for the operator and one for the
  // operation. The text is cut before the index, which depends on what was allocated earlier.
  EXPECT_NE(out.find("*** Allocating 4 cells for \"operator_ast\" starting at index "), std::string::npos);
  EXPECT_NE(out.find("*** Allocating 6 cells for \"operation_ast\" starting at index "), std::string::npos);
}

TEST_F(HpfDirectives, DistributeCases) {
  struct Row {
    const char* directive;
    std::vector<std::string> messages;
    // Whether a has a descriptor afterwards. A refused target must leave it without one, and so
    // must the rows that name another distributee.
    bool recorded;
  } rows[] = {
      {"!hpf$ distribute a(block, cyclic(n)) onto p", {}, true},
      {"!hpf$ distribute a(block) onto t", {"5406 Distribute target must be a defined processor arrangement."}, false},
      {"!hpf$ distribute a(block) onto q", {"5406 Processor arrangement is not accessible in this context."}, false},
      {"!hpf$ distribute z(block) onto p", {"5406 Distributee is not accessible in this context."}, false},
      {"!hpf$ distribute s(block) onto p", {"5406 Distributee must be a variable or a template."}, false},
      {"!hpf$ distribute a(block)", {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.directive);
    TearDown();
    SetUp();
    analyse(std::string("!hpf$ processors p(4)\n!hpf$ template t(8)\n") + row.directive + "\nend\n", [] {
      declare_variable("a", tk(TYPE_REAL, 4), {{1, 8}, {1, 8}});
      declare_int_constant("n", 2);
      // The name s is known but belongs to a subroutine, so it gets a different message from z,
      // which is not declared at all.
      insert_entity(name("s"), SUBROUTINE_KIND, 112);
    });
    EXPECT_EQ(messages(), row.messages);
    EXPECT_EQ(static_cast<bool>(descriptor("a")), row.recorded);
  }
}

TEST_F(HpfDirectives, FormatsKeepTheirArgumentNodes) {
  analyse("!hpf$ processors p(4)\n!hpf$ distribute a(block, cyclic(n), *)\nend\n", [] {
    declare_variable("a", tk(TYPE_REAL, 4), {{1, 8}, {1, 8}, {1, 2}});
    declare_int_constant("n", 2);
  });
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EntityId d = descriptor("a");
  EXPECT_FALSE(sym_ent(d, hpfd_f::target));  // no ONTO: the formats alone
  EntityId f1 = sym_ent(d, hpfd_f::distribute_format_list);
  EntityId f2 = sym_ent(f1, dist_f::next_distribute_format);
  EntityId f3 = sym_ent(f2, dist_f::next_distribute_format);
  EXPECT_EQ(sym_bits(f1, dist_f::distribute_attrs), HPF_DISTRIBUTE_FORMAT_BLOCK);
  EXPECT_EQ(sym_bits(f2, dist_f::distribute_attrs), HPF_DISTRIBUTE_FORMAT_CYCLIC);
  // The argument of CYCLIC stays the name n as written; it is not replaced by the constant's value
  // of 2.
  EXPECT_EQ(kind(sym_word(f2, dist_f::distribute_format_expr)), AST_NAME);
  EXPECT_EQ(sym_bits(f3, dist_f::distribute_attrs), HPF_DISTRIBUTE_FORMAT_STAR);
  EXPECT_FALSE(sym_ent(f3, dist_f::next_distribute_format));
}

TEST_F(HpfDirectives, DummyArgumentsAreMappedThroughTheirVariables) {
  analyse("subroutine s(d)\n!hpf$ processors p(4)\n!hpf$ distribute d(block) onto p\n!hpf$ inherit d\nend\n");
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // The lookup finds the dummy entity, which holds no descriptor of its own, so the next step goes
  // through dummy_arg to its variable.
  EntityId d = lookup("d");
  ASSERT_EQ(entity_kind(d), DUMMY_VARIABLE_KIND);
  EntityId desc = sym_ent(sym_ent(d, dummy_f::dummy_arg), var_f::hpf_descriptor);
  ASSERT_TRUE(desc);
  // INHERIT comes after DISTRIBUTE and must add its bit to the descriptor already there; the
  // format list checked next shows that it was not replaced.
  EXPECT_EQ(sym_bits(desc, hpfd_f::hpf_attrs), HPF_IS_INHERIT);
  EXPECT_TRUE(sym_ent(desc, hpfd_f::distribute_format_list));
}

TEST_F(HpfDirectives, GridsAndTheirDimensions) {
  analyse("!hpf$ processors p, q(2, 3)\n!hpf$ template t(10:1), u(0:7)\n!hpf$ processors p\nend\n");
  // The second PROCESSORS p is the only error. The first declaration stays valid and is examined
  // below.
  EXPECT_EQ(messages(), std::vector<std::string>{"4551 Name already declared."});
  EntityId p = lookup("p"), q = lookup("q"), t = lookup("t"), u = lookup("u");
  EXPECT_EQ(entity_kind(p), HPF_PROCESSOR_DESCRIPTOR_KIND);
  EXPECT_EQ(sym_word(p, grid_f::grid_word), 0);  // rank 0, no error
  // The upper half of the grid word holds the rank.
  EXPECT_EQ(sym_word(q, grid_f::grid_word) >> 16, 2);
  EntityId q1 = sym_ent(q, grid_f::dimension_list), q2 = sym_ent(q1, dim_f::next);
  EXPECT_EQ(sym_word(q1, dim_f::extent), 2);
  EXPECT_EQ(sym_word(q2, dim_f::extent), 3);
  EXPECT_FALSE(sym_ent(q2, dim_f::next));
  EXPECT_EQ(entity_kind(t), HPF_TEMPLATE_DESCRIPTOR_KIND);
  // With bounds 10:1 the formula gives 1 - 10 + 1 = -8; an empty dimension has extent 0, never a
  // negative one.
  EXPECT_EQ(sym_word(sym_ent(t, grid_f::dimension_list), dim_f::extent), 0);
  EntityId u1 = sym_ent(u, grid_f::dimension_list);
  EXPECT_EQ(sym_word(u1, dim_f::constant_lower_bound), 0);
  // Bounds 0:7 give 7 - 0 + 1 = 8 elements.
  EXPECT_EQ(sym_word(u1, dim_f::extent), 8);
  EXPECT_EQ(sym_bits(u1, dim_f::attrs), LOWER_IS_CONSTANT | UPPER_IS_CONSTANT);
}

TEST_F(HpfDirectives, RankAboveTwentyIsAGridError) {
  // The arrangement p has 21 dimensions, one over the limit. The template has 8, which is within
  // it, and shows that the error mark stays with the grid that caused it.
  analyse(
      "!hpf$ processors p(2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2)\n"
      "!hpf$ template t(2,2,2,2,2,2,2,2)\nend\n");
  EXPECT_EQ(count_of(4556), 1);
  // The mark is a bit in the same word as the rank, so a reader of that word has to separate the
  // two.
  EXPECT_TRUE(sym_bits(lookup("p"), grid_f::grid_word) & HPF_GRID_ERROR);
  EXPECT_FALSE(sym_bits(lookup("t"), grid_f::grid_word) & HPF_GRID_ERROR);
  EXPECT_EQ(sym_word(lookup("t"), grid_f::grid_word) >> 16, 8);
}

TEST_F(HpfDirectives, DynamicOfAProcessorArrangementIsTheUsersError) {
  // A faulty name does not end a DYNAMIC list: p is reported, a after it is still marked, and z
  // gets its own message.
  analyse("!hpf$ processors p(4)\n!hpf$ dynamic p, a, z\nend\n",
          [] { declare_variable("a", tk(TYPE_REAL, 4), {{1, 8}}); });
  EXPECT_EQ(messages(), (std::vector<std::string>{"5406 This name must be a variable or a template.",
                                                  "5406 This name is not defined in this context."}));
  // An exact comparison, so no other attribute may have been set along with DYNAMIC.
  EXPECT_EQ(sym_bits(descriptor("a"), hpfd_f::hpf_attrs), HPF_IS_DYNAMIC);
}

TEST_F(HpfDirectives, CombinedDirectives) {
  // A combined directive applies its whole attribute list to each name after the double colon, so
  // a and b both become DYNAMIC and distributed.
  analyse(
      "!hpf$ processors p(4)\n"
      "!hpf$ dynamic, distribute(block) onto p :: a, b\n"
      "!hpf$ processors, template :: x\n"
      "!hpf$ distribute(block) onto p :: c, s, d\n"
      "end\n",
      [] {
        declare_variable("a", tk(TYPE_REAL, 4), {{1, 8}});
        declare_variable("b", tk(TYPE_REAL, 4), {{1, 8}});
        declare_variable("c", tk(TYPE_REAL, 4), {{1, 8}});
        declare_variable("d", tk(TYPE_REAL, 4), {{1, 8}});
        insert_entity(name("s"), SUBROUTINE_KIND, 112);
      });
  EXPECT_EQ(messages(), (std::vector<std::string>{"5406 This is a conflicting attribute or a duplicated attribute.",
                                                  "5406 Distributee must be a variable or a template."}));
  for (const char* n : {"a", "b"}) {
    EntityId d = descriptor(n);
    ASSERT_TRUE(d) << n;
    EXPECT_EQ(sym_bits(d, hpfd_f::hpf_attrs), HPF_IS_DYNAMIC);
    EXPECT_TRUE(sym_ent(d, hpfd_f::distribute_format_list));
  }
  // Both descriptors point to the same list of formats. It is not copied for each name, so a
  // change made through a would show in b as well.
  EXPECT_EQ(sym_ent(descriptor("a"), hpfd_f::distribute_format_list),
            sym_ent(descriptor("b"), hpfd_f::distribute_format_list));
  // Of two conflicting attributes the first one holds: x becomes a processor arrangement, and
  // TEMPLATE is only reported.
  EXPECT_EQ(entity_kind(lookup("x")), HPF_PROCESSOR_DESCRIPTOR_KIND);
  EXPECT_TRUE(descriptor("c"));
  EXPECT_FALSE(descriptor("d"));  // the list stops at s
}

TEST_F(HpfDirectives, CombinedAlignSkipsAnUndeclaredAlignee) {
  // An undeclared name in the middle is passed over and z is still aligned, unlike the DISTRIBUTE
  // list above, which ends at its faulty name.
  analyse("!hpf$ template t(8)\n!hpf$ align (i) with t(i) :: x, y, z\nend\n", [] {
    declare_variable("x", tk(TYPE_REAL, 4), {{1, 8}});
    declare_variable("z", tk(TYPE_REAL, 4), {{1, 8}});
  });
  EXPECT_EQ(messages(), std::vector<std::string>{"5406 Alignee is not accessible in this context."});
  EXPECT_TRUE(descriptor("x"));
  EXPECT_TRUE(descriptor("z"));
  // As with the formats, x and z share one list of align specs.
  EXPECT_EQ(sym_ent(descriptor("x"), hpfd_f::align_spec_list), sym_ent(descriptor("z"), hpfd_f::align_spec_list));
}

}  // namespace
