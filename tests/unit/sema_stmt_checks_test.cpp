// The executable-statement checks on statements built by hand over
// declared entities: DO nests, ALLOCATE and DEALLOCATE, WHERE, CALL, the
// INDEPENDENT directive, INTEGER(8) case values, the CCF STOP and the walk
// of a module.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lexer/lexer.h"
#include "parser/nesting.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/spans.h"
#include "sema/stmt/stmt.h"
#include "sema_testkit.h"

namespace {

// Statements are assembled from raw cells and handed to stmt_dispatch or one of the walks, then
// judged by the logged messages and by what the check wrote back into the nodes. The log
// accumulates within a test, so only_message suits the first message, and later steps use back()
// or the size.
class StmtChecks : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    // The result is unused; this takes the first word of the value table before a test creates
    // literals there.
    get_value_table_space(4);
    // The shared node for the constant 1 starts without a type or a literal entity. Checks put it
    // where a DO step or a lower bound was left out, so it must exist before the first dispatch.
    ast_int_one_node = static_cast<uint32_t>(test_node(AST_INT_LITERAL, {0, 0, tok("1"), 0}));
    EntityId prog = insert_entity(name("p"), PROGRAM_KIND, 56);
    // Entities a test declares go into this main program's scope, which also makes it the unit
    // that the walk sees unless a test pushes another.
    push_scope(prog);
  }
  // Clears the globals that the checks leave behind before the base class tears down.
  // ccf_pass_state is not among them, so a test that changes it sets it back to 2 itself.
  void TearDown() override {
    ast_int_one_node = 0;
    max_case_values = 0;
    stmt_reset_unit();
    stmt_reset_file();
    ccf_stop_flag = 0;
    SemaTest::TearDown();
  }

  // A token entered under its name, as the parser leaves it.
  int32_t named_tok(const char* text) {
    int32_t t = tok(text);
    token_record(TokenId::from_word(t)).name = name(text);
    return t;
  }
  // The node already points at its entity. The CALL tests leave that cell 0 instead, so that the
  // check has to find the name.
  NodeId use(EntityId v) {
    return NodeId(test_node(AST_NAME, {0, v.v, named_tok(entity_name_text(v))}));
  }
  // The value goes into the value table and the entity refers to it there; type 0x104 is type 1,
  // kind 4, matching tkr(1, 4). The text is only the token's spelling and stays "1" by default,
  // whatever the value, so pass a text when the spelling matters.
  NodeId int_lit(int32_t value, const char* text = "1") {
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, value);
    EntityId l = create_literal(0, 0x104, at, 4);
    return NodeId(test_node(AST_INT_LITERAL, {tkr(1, 4), l.v, tok(text), 0}));
  }
  NodeId int8_lit(int32_t value) {
    ValueId at = get_value_table_space(8);
    // The high word comes first and carries the sign: -7 is stored as -1, -7 and 5 as 0, 5.
    set_value_word(at, 0, value < 0 ? -1 : 0);
    set_value_word(at, 4, value);
    EntityId l = create_literal(0, 0x108, at, 8);
    return NodeId(test_node(AST_INT_LITERAL, {tkr(1, 8), l.v, tok("1_8"), 0}));
  }
  // A statement with its cells and a span of one token.
  NodeId stmt(int32_t kind, std::initializer_list<int64_t> cells) {
    NodeId s(test_node(kind, cells));
    // A span cell of 0 means that this kind has no span, so nothing is written for it.
    int span = ast_kind_record(kind).span_cell;
    if (span) {
      TokenId t = TokenId::from_word(tok("s"));
      set_field(s, span, new_span(t, t));
    }
    return s;
  }
  // Returns the head as a cell value so it can stand directly in a node's initializer. An empty
  // initializer still gives a list head, not 0.
  static int64_t list(std::initializer_list<NodeId> elements) {
    uint32_t head = new_list_head().raw();
    for (NodeId e : elements) list_append(head, e.word());
    return head;
  }
  NodeId block(std::initializer_list<NodeId> statements) {
    return NodeId(test_node(AST_DO_BLOCK, {0, list(statements), 0, 0, 0, 0, 0}));
  }
  // Builds a loop from 1 to 3 whose step cell is 0, that is, with no step given. The directive is
  // optional and defaults to NO_NODE.
  NodeId do_loop(NodeId var, NodeId body, NodeId indep = NO_NODE) {
    NodeId control(test_node(AST_ITERATION, {var.word(), int_lit(1).word(), int_lit(3).word(), 0}));
    return stmt(AST_DO_CONSTRUCT, {0, indep.word(), 0, 0, control.word(), body.word()});
  }
  std::vector<int> numbers() {
    std::vector<int> out;
    for (const LoggedText& m : messages()) out.push_back(m.number);
    return out;
  }
};

TEST_F(StmtChecks, NestedLoopsOnOneVariable) {
  EntityId i = variable("i", 0x104);
  NodeId inner_var = use(i);
  NodeId inner = do_loop(inner_var, block({}));
  NodeId outer = do_loop(use(i), block({inner}));
  // The inner loop is checked while the outer one still holds i as its active variable, which
  // gives the single 5173.
  stmt_dispatch(outer);
  EXPECT_EQ(numbers(), (std::vector<int>{5173}));
  EXPECT_EQ(do_construct_depth, 0);
  // The active mark must be gone once the outer loop ends; otherwise the later loop on i would be
  // reported too.
  EXPECT_EQ(sym_bits(i, var_f::variable_attrs) & ACTIVE_DO_VARIABLE, 0u);
  // A loop without a step gets the shared literal 1.
  NodeId control = get_field(outer, FLD_do_construct_ast_loop_control);
  EXPECT_EQ(get_field(control, FLD_iteration_ast_step_expr).word(), static_cast<int32_t>(ast_int_one_node));
  // Loops after one another may share their variable.
  stmt_dispatch(do_loop(use(i), block({})));
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(StmtChecks, IndependentOnAnInfiniteDoIsDropped) {
  NodeId indep = stmt(AST_INDEPENDENT_DIRECTIVE, {0, 0});
  // The loop control cell is 0, which makes this an infinite DO.
  NodeId loop = stmt(AST_DO_CONSTRUCT, {0, indep.word(), 0, 0, 0, block({}).word()});
  stmt_dispatch(loop);
  EXPECT_EQ(only_message(), "5406 The INDEPENDENT directive must not be applied to an infinite DO");
  // The directive is also unlinked from the loop, so later code does not find it there.
  EXPECT_FALSE(get_field(loop, FLD_do_construct_ast_indep));
  // NEW variables that fail their check leave a 0 element behind.
  EntityId k = variable("k", 0x104, {}, POINTER_OBJECT);
  NodeId with_new = stmt(AST_INDEPENDENT_DIRECTIVE, {0, list({use(k)})});
  stmt_dispatch(do_loop(use(variable("j", 0x104)), block({}), with_new));
  ListId vars = get_field(with_new, FLD_independent_directive_ast_variable_list);
  // The failed variable is replaced and not removed: the list keeps its length of 1, and code that
  // reads it must accept an empty element.
  EXPECT_EQ(list_length(vars), 1u);
  EXPECT_FALSE(link_element(list_first_link(vars)));
}

TEST_F(StmtChecks, AllocateAndDeallocateStat) {
  EntityId p = variable("p", 0x104, {}, POINTER_OBJECT);
  // Without shapes the allocation has no shape node at all, as for a scalar pointer; with shapes
  // they are wrapped in one specification node.
  auto allocation = [&](NodeId object, std::initializer_list<NodeId> shapes) {
    NodeId spec = shapes.size() ? NodeId(test_node(AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC, {list(shapes), 0}))
                                : NO_NODE;
    return NodeId(test_node(AST_ALLOCATION, {object.word(), spec.word()}));
  };
  // The same p is both the allocated object and the STAT variable; the DEALLOCATE below repeats
  // this and has its own number, 5154.
  stmt_dispatch(stmt(AST_ALLOCATE_STMT, {0, list({allocation(use(p), {})}), use(p).word()}));
  EXPECT_EQ(only_message(), "5153 STAT variable must not be allocated in the same ALLOCATE statement.");
  stmt_dispatch(stmt(AST_DEALLOCATE_STMT, {0, list({use(p)}), use(p).word()}));
  EXPECT_EQ(messages().back().number, 5154);
  // A rank-2 array with one bound; the missing lower bound becomes 1.
  EntityId b = variable("b", 0x204, {-1, -1}, ALLOCATABLE_ARRAY | DEFERRED_SHAPE_ARRAY);
  NodeId shape(test_node(AST_SHAPE_SPEC, {0, int_lit(10).word()}));
  NodeId object = use(b);
  stmt_dispatch(stmt(AST_ALLOCATE_STMT, {0, list({allocation(object, {shape})}), 0}));
  EXPECT_EQ(messages().back().number, 5152);
  // The lower bound is filled in even though the statement was reported for its rank.
  EXPECT_EQ(get_field(shape, FLD_shape_spec_ast_lower_expr).word(), static_cast<int32_t>(ast_int_one_node));
  EXPECT_EQ(messages().size(), 3u);
}

TEST_F(StmtChecks, WhereShapes) {
  // The mask m has extent 20 while a has extent 10, which gives 5157. x has no dimensions, so its
  // assignment in the second list gives 5158 instead.
  EntityId a = variable("a", 0x204, {10}), m = variable("m", 0x404, {20});
  EntityId x = variable("x", 0x204);
  auto assignment = [&](EntityId target) {
    NodeId op(test_node(AST_ASSIGNMENT, {0, 0, tok("=")}));
    return stmt(AST_ASSIGNMENT_STMT, {0, use(target).word(), op.word(), int_lit(1).word()});
  };
  stmt_dispatch(stmt(AST_WHERE_CONSTRUCT, {0, use(m).word(), list({assignment(a)}), list({assignment(x)})}));
  EXPECT_EQ(numbers(), (std::vector<int>{5157, 5158}));
  EXPECT_EQ(messages()[0].text,
            "Shape of the variable being assigned, (10), does not match shape of the WHERE mask expression, (20).");
}

TEST_F(StmtChecks, CallOfAFunctionOrAnUntypedName) {
  EntityId r = variable("f", 0x104);
  // The name f is already taken by the result variable, so the function is entered without the
  // duplicate check. The result link is what lets the CALL check look at the function's type.
  EntityId f = insert_entity_nocheck(name("f"), FUNCTION_KIND, 112);
  set_sym_ent(f, proc_f::result, r);
  NodeId call = stmt(AST_CALL_STMT, {0, NodeId(test_node(AST_NAME, {0, 0, named_tok("f")})).word(), 0});
  stmt_dispatch(call);
  EXPECT_EQ(only_message(), "5410 CALL statement must specify the name of a subroutine.");
  // The same function with an error type on its result gives a different message: the missing type
  // is reported in place of the wrong use.
  sym_word(r, var_f::type_kind) = ERROR_TYPE_CODE;
  stmt_dispatch(stmt(AST_CALL_STMT, {0, NodeId(test_node(AST_NAME, {0, 0, named_tok("f")})).word(), 0}));
  EXPECT_EQ(messages().back().text, "Name 'f' was not given a type and type kind.");
  EXPECT_EQ(messages().size(), 2u);
  // A new name is an external subroutine.
  NodeId s(test_node(AST_NAME, {0, 0, named_tok("s")}));
  stmt_dispatch(stmt(AST_CALL_STMT, {0, s.word(), 0}));
  EXPECT_EQ(messages().size(), 2u);
  // The check creates the entity itself and stores it in the node's symref cell, which was 0
  // before.
  EXPECT_EQ(entity_kind(EntityId(get_field(s, FLD_name_ast_symref))), SUBROUTINE_KIND);
}

TEST_F(StmtChecks, Integer8CaseValues) {
  auto range = [&](NodeId lo, NodeId hi) { return NodeId(test_node(AST_CASE_VALUE_RANGE, {0, 0, lo.word(), hi.word()})); };
  // r1 (1 to 5) and r2 (5 to 9) share the value 5, r3 runs backwards from 5 to 3, and r4 (-7 to 0)
  // overlaps no other range.
  NodeId r1 = range(int8_lit(1), int8_lit(5)), r2 = range(int8_lit(5), int8_lit(9));
  NodeId r3 = range(int8_lit(5), int8_lit(3)), r4 = range(int8_lit(-7), int8_lit(0));
  NodeId cases = NodeId::from_word(static_cast<int32_t>(list(
      {stmt(AST_CASE_STMT, {0, 0, list({r1, r2}), block({}).word()}), stmt(AST_CASE_STMT, {0, 0, list({r3, r4}), 0})})));
  NodeId construct = stmt(AST_CASE_CONSTRUCT, {0, 0, int8_lit(2).word(), cases.word(), 0, 0});
  // The table must be in place before the dispatch, with room for every range: two statements of
  // two ranges make 4.
  max_case_values = 4;
  crc = static_cast<NodeId*>(malloc(4 * sizeof(NodeId)));
  stmt_dispatch(construct);
  EXPECT_EQ(numbers(), (std::vector<int>{5165, 5171, 5171}));
  // r4 began with an empty symref cell; the check fills it with a literal that must keep kind 8.
  EntityId low(get_field(r4, FLD_case_value_range_ast_start_symref));
  ASSERT_TRUE(low);
  EXPECT_EQ(sym_word(low, lit_f::type_kind), 0x108);
}

TEST_F(StmtChecks, CcfStopPrintsItsCodeAndEndsTheWalk) {
  // With this state a STOP is carried out during the walk: it prints its code, sets ccf_rc and
  // raises the stop flag.
  ccf_pass_state = 1;
  NodeId stop = stmt(AST_STOP_STMT, {0, int_lit(12, "12").word()});
  // Label 99 is not defined, so walking this GO TO would log 5192, as the module test shows in its
  // second half. The empty log therefore proves that the walk ended at the STOP.
  NodeId bad_goto = stmt(AST_GOTO_STMT, {0, NodeId(test_node(AST_LABEL, {named_tok("99"), 0, 0})).word()});
  testing::internal::CaptureStdout();
  walk_stmt_list(ListId::from_word(static_cast<int32_t>(list({stop, bad_goto}))));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "STOP 12\n");
  EXPECT_EQ(ccf_rc, 12);
  EXPECT_EQ(ccf_stop_flag, 1);
  EXPECT_TRUE(messages().empty());  // the GO TO after it is not checked
  ccf_pass_state = 2;
}

TEST_F(StmtChecks, AModuleWalksOnlyItsDataStatements) {
  EntityId m = insert_entity(name("m"), MODULE_KIND, 64);
  // The current scope, not the program part node, tells executable_stmts that it is in a module.
  push_scope(m);
  auto label = [&](const char* text, NodeId s) { return NodeId(test_node(AST_LABEL, {named_tok(text), 0, s.word()})); };
  NodeId target = stmt(AST_CONTINUE_STMT, {0});
  NodeId go = stmt(AST_GOTO_STMT, {0, NodeId(test_node(AST_LABEL, {named_tok("99"), 0, 0})).word()});
  NodeId part(test_node(AST_PROGRAM_PART));
  // Both entries carry label 10; the second is the duplicate that gives 5149. Labels are thus
  // checked in a module even though its GO TO is not.
  set_field(part, FLD_program_part_ast_unit_label_list,
            ListId::from_word(static_cast<int32_t>(list({label("10", target), label("10", target)}))));
  set_field(part, FLD_program_part_ast_execution_part_construct_list,
            ListId::from_word(static_cast<int32_t>(list({go, stmt(AST_DATA_STMT, {0, 0})}))));
  executable_stmts(part.word());
  EXPECT_EQ(only_message(), "5149 Statement label is previously defined in this scope.  Label is ignored.");
  // Leaving the module makes the main program current again. The label list is emptied next so
  // that the duplicate is not reported a second time.
  pop_scope(m);
  // The same statements in a main program are walked.
  set_field(part, FLD_program_part_ast_unit_label_list, NO_LIST);
  executable_stmts(part.word());
  EXPECT_EQ(messages().back().number, 5192);
}

TEST_F(StmtChecks, TheDispatchedStatementIsThePhasePosition) {
  TokenId t = TokenId::from_word(test_token("continue", IDENTIFIER_TK, 12, 5));
  NodeId s(test_node(AST_CONTINUE_STMT, {0, new_span(t, t).word()}));
  stmt_dispatch(s);
  compiler_phase = 3;
  char text[128];
  compiler_phase_text(text, sizeof text);
  // The text is already in the local buffer, so the global phase and position can be reset before
  // the comparison.
  compiler_phase = 0;
  semantic_position = SEMANTIC_POSITION{0, 0, 0};
  EXPECT_STREQ(text, "In semantic phase, at or after statement on source line 12 col 5 file 1\n");
  EXPECT_TRUE(messages().empty());
  // A kind the walk does not check.
  stmt_dispatch(stmt(AST_FORALL_CONSTRUCT, {0, 0, 0, 0, 0}));
  EXPECT_EQ(only_message(), "5198 This statement must not be specified in the execution part.");
}

TEST_F(StmtChecks, AnIntentInDummyIsNoDoVariable) {
  EntityId d = insert_entity(name("a"), DUMMY_VARIABLE_KIND, 36);
  // A dummy argument is two entities: the dummy d, found by name and holding the INTENT, and the
  // variable v with the type. v is inserted without a name and named afterwards, so a lookup of a
  // still reaches d.
  EntityId v = insert_entity(0, VARIABLE_KIND, 104);
  sym_word(v, hdr_f::name) = name("a");
  sym_word(v, var_f::type_kind) = 0x104;
  sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(IS_DUMMY);
  set_sym_ent(d, dummy_f::dummy_arg, v);
  sym_word(d, dummy_f::dummy_arg_attrs) = static_cast<int32_t>(IN);
  // The loop refers to v, so the check has to get from the variable to the INTENT(IN) kept on d.
  stmt_dispatch(do_loop(use(v), block({})));
  EXPECT_EQ(only_message(), "6119 Must be definable.");
}

TEST_F(StmtChecks, CcfStopOnAnIgnoredLineDoesNothing) {
  ccf_pass_state = 1;
  ccf_ignore_lines(1, 3);
  ccf_reset_cursor();
  testing::internal::CaptureStdout();
  stmt_dispatch(stmt(AST_STOP_STMT, {0, int_lit(12, "12").word()}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ccf_stop_flag, 0);
  EXPECT_EQ(ccf_rc, 0);
  ccf_reset();
  ccf_pass_state = 2;
}

TEST_F(StmtChecks, CallOfANameMadeAmbiguousByUse) {
  EntityId e = insert_entity(name("x"), ERROR_KIND, 32);
  // Words 6 and 7 of the error entity hold the names of the two modules, in the order the message
  // prints them.
  sym_word(e, 6) = name("m1");
  sym_word(e, 7) = name("m2");
  stmt_dispatch(stmt(AST_CALL_STMT, {0, NodeId(test_node(AST_NAME, {0, 0, named_tok("x")})).word(), 0}));
  EXPECT_EQ(only_message(),
            "5372 Name 'x' must not be referenced because multiple definitions were given for the name by module "
            "'m1' and module 'm2'.");
}

}  // namespace
