// Statement placement: the lists of a program part and of a block that
// each class of statement goes to, the messages about misplaced
// statements, the SAVE statements, labels and the merge of a block.
#include "parser/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"
#include "parser/spans.h"

namespace {

// The tests here build the tree by hand instead of parsing source, so one statement can be put
// into a part or block at a chosen moment. The helpers make records with tokens of their own,
// place_statement files them, and the list readers below return what arrived, in order. A test
// compares node numbers, so it shows both that a statement landed in a list and that it landed in
// no wrong place among its neighbours.
class Placement : public GramTest {
 protected:
  void SetUp() override {
    GramTest::SetUp();
    ast_test_reset();
  }
  // A statement of the kind spanning one token of its own, with a label
  // when one is given; fields beyond the label are 0 unless set after.
  uint32_t stmt(int32_t kind, const char* label = nullptr) {
    uint32_t node = new_ast_record(kind).raw();
    // The line counter goes up once per statement, so a message's place tells which statement it
    // is about. The label and the names made afterwards reuse the same line.
    int32_t t = test_token("s", IDENTIFIER_TK, ++line_);
    // The cell that holds the span depends on the kind of the node, so it has to be looked up
    // before it is filled. The span starts and ends at the same token.
    ast_cell(node + stmt_span_cell(kind)) = static_cast<int32_t>(new_span(t, t));
    if (label != nullptr) {
      uint32_t l = test_node(AST_LABEL, {test_token(label, DIGIT_STRING_TK, line_)});
      // Statement and label refer to each other: cell 1 of the statement holds the label, and the
      // label holds the statement.
      ast_cell(node + 1) = static_cast<int32_t>(l);
      ast_cell(l + AF_label_ast_stmt) = static_cast<int32_t>(node);
    }
    return node;
  }
  uint32_t name(const char* text) {
    return test_node(AST_NAME, {0, 0, test_token(text, IDENTIFIER_TK, line_)});
  }
  // x = ..., or f(i) = ... for a possible statement function.
  uint32_t assignment(bool subscripted = false, const char* label = nullptr) {
    // The right side of the assignment stays 0, since the form of the left side is what the tests
    // vary.
    uint32_t s = stmt(AST_ASSIGNMENT_STMT, label);
    uint32_t v = name("x");
    // Subscripts on the left are what make the assignment a possible statement function: v becomes
    // x(i) instead of x.
    if (subscripted) v = test_node(AST_SUBSCRIPTED_REF, {0, 0, v, test_list({name("i")})});
    ast_cell(s + AF_assignment_stmt_ast_variable) = static_cast<int32_t>(v);
    return s;
  }
  static std::vector<uint32_t> list(uint32_t node, int cell) { return elements(at(node, cell)); }
  static std::vector<uint32_t> decls(uint32_t p) {
    return list(p, AF_program_part_ast_declaration_construct_list);
  }
  static std::vector<uint32_t> execs(uint32_t p) {
    return list(p, AF_program_part_ast_execution_part_construct_list);
  }
  static std::vector<uint32_t> implicits(uint32_t p) {
    return list(p, AF_program_part_ast_implicit_part_stmt_list);
  }
  // Joins the label texts with single spaces in list order, so "10 30" checks the order too. An
  // empty list gives an empty string.
  static std::string labels(uint32_t node, int cell) {
    std::string s;
    for (uint32_t l : elements(at(node, cell)))
      s += std::string(s.empty() ? "" : " ") + text_of(ast_cell(l + AF_label_ast_token));
    return s;
  }
  uint32_t line_ = 0;
};

using V = std::vector<uint32_t>;

TEST_F(Placement, ImplicitStatements) {
  uint32_t p = new_program_part().raw();
  uint32_t none = stmt(AST_IMPLICIT_NONE_STMT);
  place_statement(p, none);
  // In a part that is still empty the statement goes to the implicit part, the list that precedes
  // the declarations.
  EXPECT_EQ(implicits(p), V{none});

  // After a declaration: among the declarations, with a note under the
  // standard levels.
  const struct {
    int32_t level;
    std::vector<int> expected;
  } levels[] = {{kLang90STD, {7333}}, {kLang90PURE, {7333}}, {kLang77STD, {7332}}, {kLang90EXT, {}}};
  for (auto& l : levels) {
    // The option has to be set before the statements are placed, because the same order of
    // statements gives different messages at different levels. The last round leaves kLang90EXT in
    // force for the rest of the test.
    file_options.langlvl.value = l.level;
    p = new_program_part().raw();
    uint32_t decl = stmt(AST_INTEGER_STMT);
    none = stmt(AST_IMPLICIT_NONE_STMT);
    place_statement(p, decl);
    place_statement(p, none);
    EXPECT_EQ(decls(p), (V{decl, none})) << l.level;
    // A round expects just its own messages, so those read here must be gone by the next round.
    EXPECT_EQ(messages(), l.expected) << l.level;
  }

  // After an executable statement: misplaced and dropped.
  p = new_program_part().raw();
  uint32_t x = assignment();
  place_statement(p, x);
  // The assignment has opened the execution part, which leaves no list for the IMPLICIT NONE. The
  // checks below look at the three lists to show that it is in none of them.
  place_statement(p, stmt(AST_IMPLICIT_NONE_STMT));
  EXPECT_EQ(messages(), std::vector<int>{3162});
  EXPECT_EQ(execs(p), V{x});
  EXPECT_TRUE(decls(p).empty());
  EXPECT_TRUE(implicits(p).empty());
}

TEST_F(Placement, ExecutableConstructBeforeADeclaration) {
  // One is taken for misplaced and moved among the declarations.
  uint32_t p = new_program_part().raw();
  uint32_t x = assignment(), decl = stmt(AST_INTEGER_STMT);
  place_statement(p, x);
  place_statement(p, decl);
  EXPECT_EQ(messages(), std::vector<int>{3168});
  // The assignment keeps its position ahead of the declaration, so source order survives the move.
  EXPECT_EQ(decls(p), (V{x, decl}));
  EXPECT_TRUE(execs(p).empty());

  // Two stay where they are and the declaration is reported.
  p = new_program_part().raw();
  uint32_t a = assignment(), b = stmt(AST_CONTINUE_STMT);
  decl = stmt(AST_INTEGER_STMT);
  for (uint32_t s : {a, b, decl}) place_statement(p, s);
  // The declaration is the fifth statement made in this test and the last one, so the expected
  // text is "3167 5:1-5:2". The message points at the declaration, not at the executable
  // statements before it.
  EXPECT_EQ(message_places(), (std::vector<std::string>{"3167 " + std::to_string(line_) + ":1-" +
                                                        std::to_string(line_) + ":2"}));
  EXPECT_EQ(execs(p), (V{a, b}));
  // The declaration is reported but still placed, unlike the IMPLICIT NONE in the test above.
  EXPECT_EQ(decls(p), V{decl});
}

TEST_F(Placement, AssignmentsThatMayDefineStatementFunctions) {
  // f(i) = ... before any executable statement stays among the
  // declarations, where semantics decides what it is.
  uint32_t p = new_program_part().raw();
  uint32_t decl = stmt(AST_INTEGER_STMT), f = assignment(true), g = assignment(true);
  // The first f(i) = ... comes before a declaration, just as x = ... does in the test above, but
  // it does not count as executable: there is no 3168 and nothing has to be moved.
  for (uint32_t s : {f, decl, g}) place_statement(p, s);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(decls(p), (V{f, decl, g}));
  // Once the execution part has begun, it goes there.
  uint32_t x = assignment(), h = assignment(true);
  // A plain x = ... opens the execution part. From then on h, which has the same form as f and g,
  // counts as executable.
  place_statement(p, x);
  place_statement(p, h);
  EXPECT_EQ(execs(p), (V{x, h}));
  // Pointer assignments are executable statements.
  p = new_program_part().raw();
  uint32_t ptr = stmt(AST_POINTER_ASSIGNMENT_STMT);
  place_statement(p, ptr);
  EXPECT_EQ(execs(p), V{ptr});
}

TEST_F(Placement, ParameterFormatEntryDataNamelist) {
  uint32_t p = new_program_part().raw();
  // The statements are made in the order in which they are placed, so line numbers and source
  // order agree.
  uint32_t param = stmt(AST_PARAMETER_STMT), fmt = stmt(AST_FORMAT_STMT, "10"),
           entry = stmt(AST_ENTRY_STMT), decl = stmt(AST_INTEGER_STMT),
           param2 = stmt(AST_PARAMETER_STMT), data = stmt(AST_DATA_STMT),
           nml = stmt(AST_NAMELIST_STMT), fmt2 = stmt(AST_FORMAT_STMT), x = assignment(),
           data2 = stmt(AST_DATA_STMT), fmt3 = stmt(AST_FORMAT_STMT), entry2 = stmt(AST_ENTRY_STMT),
           param3 = stmt(AST_PARAMETER_STMT);
  // The order takes the part through its three stages. PARAMETER, FORMAT and ENTRY join the
  // implicit part until the INTEGER statement opens the declarations, and the assignment x then
  // opens the execution part. DATA, FORMAT and ENTRY may still follow it, but PARAMETER may not,
  // so param3 is in no list.
  for (uint32_t s : {param, fmt, entry, decl, param2, data, nml, fmt2, x, data2, fmt3, entry2, param3})
    place_statement(p, s);
  EXPECT_EQ(messages(), std::vector<int>{3166});  // the PARAMETER after the assignment
  EXPECT_EQ(implicits(p), (V{param, fmt, entry}));
  EXPECT_EQ(decls(p), (V{decl, param2, data, nml, fmt2}));
  EXPECT_EQ(execs(p), (V{x, data2, fmt3, entry2}));
  // The lists by kind run across the three stages. A statement is therefore found twice, for
  // instance fmt2 among the declarations and again here.
  EXPECT_EQ(list(p, AF_program_part_ast_format_stmt_list), (V{fmt, fmt2, fmt3}));
  EXPECT_EQ(list(p, AF_program_part_ast_entry_stmt_list), (V{entry, entry2}));
  EXPECT_EQ(list(p, AF_program_part_ast_data_stmt_list), (V{data, data2}));
  EXPECT_EQ(labels(p, AF_program_part_ast_unit_label_list), "10");
  // The label of a FORMAT statement is known to the unit but is not entered among the local
  // labels, where those of executable statements go.
  EXPECT_EQ(labels(p, AF_program_part_ast_local_label_list), "");
}

TEST_F(Placement, OtherSpecificationStatements) {
  uint32_t p = new_program_part().raw();
  // Neither statement has a list of names, so both set the default for the part and the second one
  // conflicts with the first.
  uint32_t priv = stmt(AST_PRIVATE_STMT), pub = stmt(AST_PUBLIC_STMT);
  uint32_t pub_list = stmt(AST_PUBLIC_STMT);
  ast_cell(pub_list + AF_access_stmt_ast_access_id_list) = static_cast<int32_t>(test_list({name("a")}));
  uint32_t equiv = stmt(AST_EQUIVALENCE_STMT, "5"), common = stmt(AST_COMMON_STMT);
  for (uint32_t s : {priv, pub, pub_list, equiv, common}) place_statement(p, s);
  // A second PUBLIC or PRIVATE without a list is reported and not placed.
  EXPECT_EQ(messages(), std::vector<int>{3160});
  // The first of the two stays in the cell. The PUBLIC with a list does not compete for it and is
  // placed as an ordinary declaration.
  EXPECT_EQ(at(p, AF_program_part_ast_private_or_public_stmt), priv);
  EXPECT_EQ(decls(p), (V{priv, pub_list, equiv, common}));
  EXPECT_EQ(list(p, AF_program_part_ast_equivalence_stmt_list), V{equiv});
  EXPECT_EQ(labels(p, AF_program_part_ast_unit_label_list), "5");
}

TEST_F(Placement, SaveStatements) {
  auto save = [&](bool with_list) {
    uint32_t s = stmt(AST_SAVE_STMT);
    if (with_list)
      ast_cell(s + AF_save_stmt_ast_saved_entity_list) = static_cast<int32_t>(test_list({name("a")}));
    return s;
  };
  // SAVE / SAVE A: reported; the part keeps the SAVE without a list.
  uint32_t p = new_program_part().raw();
  uint32_t bare = save(false), listed = save(true);
  place_statement(p, bare);
  place_statement(p, listed);
  // A new SAVE is put at the head of a chain: the part's cell points to the newest one, and that
  // one points to the SAVE before it.
  EXPECT_EQ(at(p, AF_program_part_ast_save_stmt), listed);  // newest first while parsing
  EXPECT_EQ(at(listed, AF_save_stmt_ast_temp_next), bare);
  // Ending the part settles the chain. The cell then holds a SAVE without a list, or 0 if there
  // was none, so its meaning differs before and after this call.
  end_program_part(p);
  EXPECT_EQ(messages(), std::vector<int>{3193});
  EXPECT_EQ(at(p, AF_program_part_ast_save_stmt), bare);

  const struct {
    std::vector<bool> lists;
    // In the last case the SAVE statements at 0 and 2 have no list, and the later one, 2, is kept.
    // Where the SAVE statements all have lists, the cell goes back to 0 and nothing is reported.
    int kept;  // index of the SAVE kept, -1 for none
    std::vector<int> expected;
  } cases[] = {
      {{true}, -1, {}},
      {{false}, 0, {}},
      {{true, true}, -1, {}},
      {{false, true, false}, 2, {3193}},
  };
  for (auto& c : cases) {
    p = new_program_part().raw();
    std::vector<uint32_t> saves;
    for (bool l : c.lists) {
      saves.push_back(save(l));
      place_statement(p, saves.back());
    }
    end_program_part(p);
    EXPECT_EQ(at(p, AF_program_part_ast_save_stmt), c.kept < 0 ? 0u : saves[c.kept]);
    EXPECT_EQ(messages(), c.expected);
  }
}

TEST_F(Placement, ExecutableStatementsAndLabels) {
  uint32_t p = new_program_part().raw();
  uint32_t a = stmt(AST_CONTINUE_STMT, "10"), bad = stmt(AST_BAD_STMT, "20"), x = assignment(false, "30");
  for (uint32_t s : {a, bad, x}) place_statement(p, s);
  EXPECT_EQ(execs(p), (V{a, x}));  // a BAD_STMT is not placed
  // The label "20" of the BAD_STMT is absent as well: a statement that is not placed does not
  // enter its label either.
  EXPECT_EQ(labels(p, AF_program_part_ast_unit_label_list), "10 30");
  EXPECT_EQ(labels(p, AF_program_part_ast_local_label_list), "10 30");
  // HPF specification directives go to their own list.
  uint32_t hpf = stmt(AST_DISTRIBUTE_DIRECTIVE);
  // The directive comes after executable statements, yet it gives no message and leaves the
  // execution part with its two elements.
  place_statement(p, hpf);
  EXPECT_EQ(list(p, AF_program_part_ast_hpf_specification_directive_list), V{hpf});
  EXPECT_EQ(execs(p).size(), 2u);
  // A statement number of 0 is accepted: nothing is placed and the part comes back unchanged.
  EXPECT_EQ(place_statement(p, 0), p);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Placement, Constructs) {
  uint32_t p = new_program_part().raw();
  uint32_t iff = stmt(AST_IF_CONSTRUCT, "1"), endif = stmt(AST_END_IF_STMT, "2");
  ast_cell(iff + AF_if_construct_ast_end_stmt) = static_cast<int32_t>(endif);
  uint32_t ifname = name("outer");
  ast_cell(iff + AF_if_construct_ast_name) = static_cast<int32_t>(ifname);
  uint32_t sel = stmt(AST_CASE_CONSTRUCT, "3"), endsel = stmt(AST_END_SELECT_STMT, "4");
  ast_cell(sel + AF_case_construct_ast_end_stmt) = static_cast<int32_t>(endsel);
  uint32_t where = stmt(AST_WHERE_CONSTRUCT, "5");
  uint32_t inside = test_node(AST_LABEL, {test_token("6", DIGIT_STRING_TK)});
  // A WHERE construct carries the labels found inside it in a list of its own, which placing the
  // construct adds to the part's unit labels.
  ast_cell(where + AF_where_construct_ast_temp_unit_label_list) = static_cast<int32_t>(test_list({inside}));
  for (uint32_t s : {iff, sel, where}) place_statement(p, s);
  // The END IF statement follows its construct as an element of its own, while the END SELECT
  // statement stays reachable through the CASE construct alone.
  EXPECT_EQ(execs(p), (V{iff, endif, sel, where}));
  EXPECT_EQ(list(p, AF_program_part_ast_construct_name_list), V{ifname});
  EXPECT_EQ(labels(p, AF_program_part_ast_unit_label_list), "1 2 3 4 5 6");
  // The label 4 of END SELECT and the label 6 from inside the WHERE are unit labels but not local
  // ones. The label 2 of END IF is both.
  EXPECT_EQ(labels(p, AF_program_part_ast_local_label_list), "1 2 3 5");
}

TEST_F(Placement, StatementsInABlock) {
  uint32_t b = new_block(AST_BLOCK).raw();
  uint32_t fmt = stmt(AST_FORMAT_STMT, "7"), data = stmt(AST_DATA_STMT), x = assignment(true, "8"),
           nml = stmt(AST_NAMELIST_STMT);
  // A block has no declarations, so x(i) = ... can only be an executable statement here, and
  // NAMELIST is taken without a message.
  for (uint32_t s : {fmt, data, x, nml}) place_statement(b, s);
  for (int32_t kind : {AST_IMPLICIT_NONE_STMT, AST_PARAMETER_STMT, AST_ENTRY_STMT, AST_INTEGER_STMT})
    place_statement(b, stmt(kind));
  // The numbers follow the order of the kinds in the loop: IMPLICIT NONE, PARAMETER, ENTRY,
  // INTEGER. None of the four reaches the block's list, which the next check shows.
  EXPECT_EQ(messages(), (std::vector<int>{3162, 3166, 3224, 3167}));
  EXPECT_EQ(list(b, AF_block_ast_execution_part_construct_list), (V{fmt, data, x, nml}));
  EXPECT_EQ(list(b, AF_block_ast_temp_format_stmt_list), V{fmt});
  EXPECT_EQ(list(b, AF_block_ast_temp_data_stmt_list), V{data});
  EXPECT_EQ(labels(b, AF_block_ast_temp_unit_label_list), "7 8");
  EXPECT_EQ(labels(b, AF_block_ast_local_label_list), "8");
  place_statement(b, stmt(AST_DISTRIBUTE_DIRECTIVE));  // nothing in a block
  EXPECT_EQ(list(b, AF_block_ast_execution_part_construct_list).size(), 4u);

  // When the block's construct ends, its side lists join the part's.
  uint32_t p = new_program_part().raw();
  uint32_t pfmt = stmt(AST_FORMAT_STMT, "1");
  place_statement(p, pfmt);
  uint32_t name_in = name("inner");
  // No named construct was placed in the block, so its list of construct names is filled by hand.
  ast_cell(b + AF_block_ast_temp_construct_name_list) = static_cast<int32_t>(test_list({name_in}));
  merge_part(p, b);
  // The part's own entries stay in front and those of the block are appended, which keeps source
  // order: label 1 comes before 7 and 8.
  EXPECT_EQ(list(p, AF_program_part_ast_format_stmt_list), (V{pfmt, fmt}));
  EXPECT_EQ(list(p, AF_program_part_ast_data_stmt_list), V{data});
  EXPECT_EQ(labels(p, AF_program_part_ast_unit_label_list), "1 7 8");
  EXPECT_EQ(list(p, AF_program_part_ast_construct_name_list), V{name_in});
}

TEST_F(Placement, NewPartsAndClasses) {
  uint32_t p = new_program_part().raw();
  for (int cell = 1; cell <= 19; ++cell) {
    bool single = cell == AF_program_part_ast_private_or_public_stmt ||
                  cell == AF_program_part_ast_save_stmt;
    // The list cells of a new part hold empty lists, not 0, so a statement can be appended without
    // a check. The two cells for a single statement start at 0.
    EXPECT_EQ(at(p, cell) == 0, single) << cell;
    if (!single) {
      EXPECT_TRUE(elements(at(p, cell)).empty());
    }
  }
  uint32_t b = new_block(AST_DO_BLOCK).raw();
  EXPECT_EQ(ast_cell(b), AST_DO_BLOCK);
  EXPECT_EQ(at(b, AF_block_ast_temp_do_label), 0u);
  // The cells of a block from 2 to 7 are set from the start. The label of a DO is 0 until one is
  // known.
  for (int cell = 2; cell <= 7; ++cell) EXPECT_NE(at(b, cell), 0u) << cell;

  // The table takes samples from the classes. Kinds that are not statements, and even -1, which is
  // no kind at all, have to give PLACE_NONE.
  const struct {
    int32_t kind;
    int klass;
  } classes[] = {
      {AST_TYPE_STMT, PLACE_SPEC},          {AST_INTERFACE, PLACE_SPEC},
      {AST_DERIVED_TYPE_DEF, PLACE_SPEC},   {AST_COMMON_STMT, PLACE_SPEC},
      {AST_READ_STMT, PLACE_EXEC},          {AST_POINTER_ASSIGNMENT_STMT, PLACE_EXEC},
      {AST_END_PROGRAM_STMT, PLACE_EXEC},   {AST_REDISTRIBUTE_DIRECTIVE, PLACE_EXEC},
      {AST_COMBINED_DIRECTIVE, PLACE_HPF_SPEC}, {AST_DO_CONSTRUCT, PLACE_DO},
      {AST_END_DO_STMT, PLACE_END_DO},      {AST_BAD_STMT, PLACE_NONE},
      {AST_NAME, PLACE_NONE},               {-1, PLACE_NONE},
  };
  for (auto& c : classes) EXPECT_EQ(placement_class(c.kind), c.klass) << c.kind;
}

}  // namespace
