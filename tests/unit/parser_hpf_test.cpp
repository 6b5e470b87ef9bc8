// The HPF directives, INDEPENDENT, SEQUENCE and FORALL: the nodes that each
// form builds, where the directives go in the program part, and the FORALL
// forms with and without the INDEPENDENT directive and a label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"
#include "parser/nodes.h"

namespace {

// A directive line: the origin token, then the directive's own tokens.
const std::string kHpf = "@DIRECTIVE_ORIGIN_TK ";

// Parses short sources holding HPF directives, FORALL and DO, and checks the nodes they build as
// text, as fields and as token spans. directive() and first_exec() each parse a new unit and
// return one node index, 0 when there is none; the tests follow AF_ fields from that index with
// at() and elements(). Specification directives sit in a list of the program part, executable ones
// in the execution part's list, so the helper that finds a directive also tells where it went. A
// new unit starts the node pool afresh, so an index is read before the next parse.
class Hpf : public GramTest {
 protected:
  // The accessors from here to executable() follow fields from a unit index without testing it, so
  // callers compare the result of parse() with 0 first.
  uint32_t part_of(uint32_t unit) { return at(unit, AF_unit_ast_program_part); }
  std::vector<uint32_t> directives(uint32_t unit) {
    return elements(at(part_of(unit), AF_program_part_ast_hpf_specification_directive_list));
  }
  // The list is in source order and its last element is the unit's END statement: "10 FORALL ...",
  // "20 x = 1" and END give three elements.
  std::vector<uint32_t> executable(uint32_t unit) {
    return elements(at(part_of(unit), AF_program_part_ast_execution_part_construct_list));
  }
  // The one specification directive of "DIRECTIVE" in a unit that ends at
  // once.
  uint32_t directive(const std::string& text) {
    // The bare END leaves the directive as the only thing that can fill the list, which is why
    // exactly one element is expected below.
    uint32_t unit = parse(kHpf + text + "\nEND\n");
    EXPECT_NE(unit, 0u) << text;
    // EXPECT_NE lets the function go on, and the fatal ASSERT macros cannot be used in a function
    // that returns a value, so this return keeps directives() from following fields of a missing
    // unit.
    if (unit == 0) return 0;
    auto d = directives(unit);
    EXPECT_EQ(d.size(), 1u) << text;
    // A wrong count is already recorded above; the first element is still returned so that the
    // caller can show its shape.
    return d.empty() ? 0 : d[0];
  }
  // The first executable statement of a unit whose text is given.
  uint32_t first_exec(const std::string& text) {
    // Unlike directive(), this adds nothing to the text, so the caller supplies the closing END
    // line.
    uint32_t unit = parse(text);
    EXPECT_NE(unit, 0u) << text;
    if (unit == 0) return 0;
    auto e = executable(unit);
    EXPECT_FALSE(e.empty()) << text;
    // An INDEPENDENT line before a loop is no element of this list but a field of the loop, so
    // element 0 is the FORALL or DO even when the text starts with that directive.
    return e.empty() ? 0 : e[0];
  }
};

// One row of a table test. The text lacks what the test's loop adds around it, such as the origin
// token or the END line. In the shape a node is its kind and children in parentheses, an absent
// child is left out, a list stands in brackets even when empty, and names are in lower case.
struct Case {
  const char* text;
  const char* shape;
};

TEST_F(Hpf, SpecificationDirectivesBuildTheirNodes) {
  // A star before a format or target selects another node kind: "*(BLOCK(n), *) ONTO *p" gives
  // STAR_DIST_FORMAT_CLAUSE and STAR_DIST_TARGET, and a star alone leaves the list empty or the
  // target out. The form with attributes before "::" becomes a COMBINED_DIRECTIVE whose names are
  // ENTITY_DECLs. In ALIGN, ":" and "*" are align sources before WITH, but after it they are an
  // empty SUBSCRIPT_TRIPLET and a STAR inside ALIGN_SUBSCRIPT. SEQUENCE has its own form, where
  // /blk/ is a common block and x a variable.
  const Case cases[] = {
      {"PROCESSORS p(4), q",
       "(PROCESSORS_DIRECTIVE [(ARRAY p (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC "
       "[(SHAPE_SPEC 4)])) (ARRAY q)])"},
      {"TEMPLATE t(10, 0:9)",
       "(TEMPLATE_DIRECTIVE [(ARRAY t (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 10) "
       "(SHAPE_SPEC 0 9)]))])"},
      {"DISTRIBUTE a(BLOCK, CYCLIC(4)) ONTO p",
       "(DISTRIBUTE_DIRECTIVE a (DIST_ATTRIBUTE_STUFF (DIST_FORMAT_CLAUSE [(BLOCK_DIST) "
       "(CYCLIC_DIST 4)]) (DIST_TARGET p)))"},
      {"DISTRIBUTE a * ONTO *",
       "(DISTRIBUTE_DIRECTIVE a (DIST_ATTRIBUTE_STUFF (STAR_DIST_FORMAT_CLAUSE []) "
       "(STAR_DIST_TARGET)))"},
      {"DISTRIBUTE a *(BLOCK(n), *) ONTO *p",
       "(DISTRIBUTE_DIRECTIVE a (DIST_ATTRIBUTE_STUFF (STAR_DIST_FORMAT_CLAUSE [(BLOCK_DIST n) "
       "(STAR_DIST)]) (STAR_DIST_TARGET p)))"},
      {"DISTRIBUTE a(CYCLIC)",
       "(DISTRIBUTE_DIRECTIVE a (DIST_ATTRIBUTE_STUFF (DIST_FORMAT_CLAUSE [(CYCLIC_DIST)])))"},
      {"ALIGN a(i) WITH b(i+1)",
       "(ALIGN_DIRECTIVE a (ALIGN_ATTRIBUTE_STUFF [i] (ALIGN_SPEC b [(ALIGN_SUBSCRIPT "
       "(PLUS_OP i 1))])))"},
      {"ALIGN a(:, *, j) WITH *t(j, *, 1:n:2)",
       "(ALIGN_DIRECTIVE a (ALIGN_ATTRIBUTE_STUFF [(COLON_ALIGN_SOURCE :) (STAR_ALIGN_SOURCE *) j] "
       "(STAR_ALIGN_SPEC t [(ALIGN_SUBSCRIPT j) (ALIGN_SUBSCRIPT (STAR *)) (ALIGN_SUBSCRIPT "
       "(SUBSCRIPT_TRIPLET 1 n 2))])))"},
      {"DYNAMIC a, b", "(DYNAMIC_DIRECTIVE [a b])"},
      {"INHERIT x", "(INHERIT_DIRECTIVE [x])"},
      {"ALIGN WITH b :: x, y",
       "(COMBINED_DIRECTIVE [(ALIGN (ALIGN_ATTRIBUTE_STUFF [] (ALIGN_SPEC b [])))] "
       "[(ENTITY_DECL x []) (ENTITY_DECL y [])])"},
      {"ALIGN (:, *) WITH t(:, *) :: x",
       "(COMBINED_DIRECTIVE [(ALIGN (ALIGN_ATTRIBUTE_STUFF [(COLON_ALIGN_SOURCE :) "
       "(STAR_ALIGN_SOURCE *)] (ALIGN_SPEC t [(ALIGN_SUBSCRIPT (SUBSCRIPT_TRIPLET)) "
       "(ALIGN_SUBSCRIPT (STAR *))])))] [(ENTITY_DECL x [])])"},
      {"DYNAMIC, TEMPLATE, DIMENSION(10) :: t",
       "(COMBINED_DIRECTIVE [(DYNAMIC) (TEMPLATE) (COMBINED_DIMENSION "
       "(EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 10)]))] [(ENTITY_DECL t [])])"},
      {"DISTRIBUTE (BLOCK) ONTO p, INHERIT, PROCESSORS :: a",
       "(COMBINED_DIRECTIVE [(DISTRIBUTE (DIST_ATTRIBUTE_STUFF (DIST_FORMAT_CLAUSE [(BLOCK_DIST)]) "
       "(DIST_TARGET p))) (INHERIT) (PROCESSORS)] [(ENTITY_DECL a [])])"},
      {"DISTRIBUTE ONTO p :: a",
       "(COMBINED_DIRECTIVE [(DISTRIBUTE (DIST_ATTRIBUTE_STUFF (DIST_TARGET p)))] "
       "[(ENTITY_DECL a [])])"},
      {"SEQUENCE", "(SEQUENCE_DIRECTIVE [])"},
      {"SEQUENCE :: a", "(SEQUENCE_DIRECTIVE [(VARIABLE_NAME_ASSOCIATION a)])"},
      {"NO SEQUENCE :: /blk/, x",
       "(NO_SEQUENCE_DIRECTIVE [(COMMON_BLOCK_NAME_ASSOCIATION blk) (VARIABLE_NAME_ASSOCIATION "
       "x)])"},
  };
  for (const Case& c : cases) {
    uint32_t d = directive(c.text);
    EXPECT_EQ(shape(d), c.shape) << c.text;
    EXPECT_TRUE(messages().empty()) << c.text;
    // A directive has no label and spans from its keyword to its end.
    if (d != 0) {
      // Field 1 is the label field, here read by its number because the rows build different node
      // kinds.
      EXPECT_EQ(at(d, 1), 0u) << c.text;
      // The unit's first token is the origin token, so the keyword is the one after it; the origin
      // token stays outside the span.
      EXPECT_EQ(left_token(d), unit_first_token + 1) << c.text;
      EXPECT_EQ(lex_tokens[right_token(d)].code, EOS_SYMBOL_TK) << c.text;
    }
  }
}

// An extent is the text of the first and last token of a span. A span of one token repeats its
// text, as in "block..block", and an end of statement has empty text, as in "align..".
TEST_F(Hpf, SpansOfTheDistributionAndAlignmentParts) {
  uint32_t d = directive("DISTRIBUTE a(BLOCK, CYCLIC(4)) ONTO p");
  uint32_t stuff = at(d, AF_distribute_directive_ast_dist_attribute_stuff);
  // The stuff starts after the array name, at the parenthesis of the format list, and runs through
  // ONTO to the target's name.
  EXPECT_EQ(extent(stuff), "(..p");
  uint32_t clause = at(stuff, AF_dist_attribute_stuff_ast_dist_format_clause);
  EXPECT_EQ(extent(clause), "(..)");
  // BLOCK(n) and CYCLIC(4) end at the first token of their argument.
  auto formats = elements(at(clause, AF_dist_format_clause_ast_dist_format_list));
  EXPECT_EQ(extent(formats[0]), "block..block");
  // Of the tokens cyclic ( 4 ) the last one is left out, so the span stops at 4.
  EXPECT_EQ(extent(formats[1]), "cyclic..4");

  d = directive("ALIGN (:, *) WITH t(:, *) :: x");
  uint32_t attr = elements(at(d, AF_combined_directive_ast_combined_attribute_list))[0];
  // The attribute ends at the last subscript of t(:, *), not at its closing parenthesis. The stuff
  // below likewise starts at the first ":" and not at the opening one, whereas the format clause
  // above includes both of its parentheses.
  EXPECT_EQ(extent(attr), "align..*");
  EXPECT_EQ(extent(at(attr, AF_combined_attribute_stuff_ast_attribute_stuff)), ":..*");
  EXPECT_EQ(extent(d), "align..");

  // Without a source list the stuff starts at the align target; without
  // subscripts the target ends at its name.
  d = directive("ALIGN WITH *b :: x");
  attr = elements(at(d, AF_combined_directive_ast_combined_attribute_list))[0];
  uint32_t align = at(attr, AF_combined_attribute_stuff_ast_attribute_stuff);
  // The star before the target belongs to the align spec, and with no source list it is also the
  // left end of the whole stuff.
  EXPECT_EQ(extent(align), "*..b");
  EXPECT_EQ(extent(at(align, AF_align_attribute_stuff_ast_align_spec)), "*..b");

  d = directive("DISTRIBUTE a * ONTO *q");
  stuff = at(d, AF_distribute_directive_ast_dist_attribute_stuff);
  EXPECT_EQ(extent(stuff), "*..q");
  // The line has two stars and an extent compares text, not positions, so this one and the one
  // above read alike.
  EXPECT_EQ(extent(at(stuff, AF_dist_attribute_stuff_ast_dist_target)), "*..q");
  EXPECT_TRUE(messages().empty());
}

TEST_F(Hpf, ExecutableDirectivesGoToTheExecutionPart) {
  // Both spellings give the same node: the arrays are a list whether they stand before the format,
  // as in "a (CYCLIC)", or after "::", as in "(CYCLIC) :: a, b". This differs from DISTRIBUTE,
  // which holds one name or turns into a COMBINED_DIRECTIVE.
  const Case cases[] = {
      {"REDISTRIBUTE (CYCLIC) :: a, b",
       "(REDISTRIBUTE_DIRECTIVE [a b] (DIST_ATTRIBUTE_STUFF (DIST_FORMAT_CLAUSE "
       "[(CYCLIC_DIST)])))"},
      {"REDISTRIBUTE a (CYCLIC)",
       "(REDISTRIBUTE_DIRECTIVE [a] (DIST_ATTRIBUTE_STUFF (DIST_FORMAT_CLAUSE [(CYCLIC_DIST)])))"},
      {"REDISTRIBUTE ONTO q :: a",
       "(REDISTRIBUTE_DIRECTIVE [a] (DIST_ATTRIBUTE_STUFF (DIST_TARGET q)))"},
      {"REALIGN a(i) WITH t(i)",
       "(REALIGN_DIRECTIVE [a] (ALIGN_ATTRIBUTE_STUFF [i] (ALIGN_SPEC t [(ALIGN_SUBSCRIPT i)])))"},
      {"REALIGN WITH t :: a, b",
       "(REALIGN_DIRECTIVE [a b] (ALIGN_ATTRIBUTE_STUFF [] (ALIGN_SPEC t [])))"},
  };
  for (const Case& c : cases) {
    // The assignment comes first, so the directive stands among executable statements and is
    // element 1 of the list.
    uint32_t unit = parse("x = 1\n" + kHpf + c.text + "\nEND\n");
    ASSERT_NE(unit, 0u) << c.text;
    auto e = executable(unit);
    // Fatal, because element 1 is read next.
    ASSERT_GE(e.size(), 2u) << c.text;
    EXPECT_EQ(shape(e[1]), c.shape) << c.text;
    EXPECT_TRUE(directives(unit).empty()) << c.text;
    EXPECT_TRUE(messages().empty()) << c.text;
  }
}

// The lexer's token stream for FORALL: one more end of statement after the
// assignment of the statement form, commas between the statements of a
// construct's body.  The stream without them parses to the same tree.
TEST_F(Hpf, ForallStatementAndConstruct) {
  // Both forms build a FORALL_CONSTRUCT; the statement form has one body element and no
  // END_FORALL_STMT. A stride appears only when written, so 1:n:2 gives "1 n 2", and a mask
  // follows the triplet list. In the nested row the only END FORALL belongs to the outer
  // construct.
  const Case cases[] = {
      {"FORALL (i = 1:n) a(i) = b(i)\n",
       "(FORALL_CONSTRUCT (FORALL_HEADER [(FORALL_TRIPLET i 1 n)]) [(ASSIGNMENT_STMT "
       "(SUBSCRIPTED_REF a [i]) ASSIGNMENT (SUBSCRIPTED_REF b [i]))])"},
      {"FORALL (i = 1:n) a(i) = b(i) @EOS_SYMBOL_TK\n",
       "(FORALL_CONSTRUCT (FORALL_HEADER [(FORALL_TRIPLET i 1 n)]) [(ASSIGNMENT_STMT "
       "(SUBSCRIPTED_REF a [i]) ASSIGNMENT (SUBSCRIPTED_REF b [i]))])"},
      {"FORALL (i = 1:n:2, j = 1:m, a(i, j) > 0) p(i, j) => q\n",
       "(FORALL_CONSTRUCT (FORALL_HEADER [(FORALL_TRIPLET i 1 n 2) (FORALL_TRIPLET j 1 m)] "
       "(GT_OP (SUBSCRIPTED_REF a [i j]) 0)) [(POINTER_ASSIGNMENT_STMT (SUBSCRIPTED_REF p [i j]) "
       "POINTER_ASSIGNMENT q)])"},
      {"FORALL (i = 1:n)\na(i) = 0\n, b(i) = 1\nEND FORALL\n",
       "(FORALL_CONSTRUCT (FORALL_HEADER [(FORALL_TRIPLET i 1 n)]) [(ASSIGNMENT_STMT "
       "(SUBSCRIPTED_REF a [i]) ASSIGNMENT 0) (ASSIGNMENT_STMT (SUBSCRIPTED_REF b [i]) "
       "ASSIGNMENT 1)] (END_FORALL_STMT))"},
      {"FORALL (i = 1:n)\na(i) = 0\nb(i) = 1\nEND FORALL\n",
       "(FORALL_CONSTRUCT (FORALL_HEADER [(FORALL_TRIPLET i 1 n)]) [(ASSIGNMENT_STMT "
       "(SUBSCRIPTED_REF a [i]) ASSIGNMENT 0) (ASSIGNMENT_STMT (SUBSCRIPTED_REF b [i]) "
       "ASSIGNMENT 1)] (END_FORALL_STMT))"},
      // A nested FORALL statement is one body element of its own.
      {"FORALL (i = 1:n)\nFORALL (j = 1:m) a(i, j) = 0 @EOS_SYMBOL_TK\n, b(i) = 1\nEND FORALL\n",
       "(FORALL_CONSTRUCT (FORALL_HEADER [(FORALL_TRIPLET i 1 n)]) [(FORALL_CONSTRUCT "
       "(FORALL_HEADER [(FORALL_TRIPLET j 1 m)]) [(ASSIGNMENT_STMT (SUBSCRIPTED_REF a [i j]) "
       "ASSIGNMENT 0)]) (ASSIGNMENT_STMT (SUBSCRIPTED_REF b [i]) ASSIGNMENT 1)] "
       "(END_FORALL_STMT))"},
  };
  for (const Case& c : cases) {
    uint32_t f = first_exec(std::string(c.text) + "END\n");
    EXPECT_EQ(shape(f), c.shape) << c.text;
    EXPECT_TRUE(messages().empty()) << c.text;
  }
}

TEST_F(Hpf, ForallSpans) {
  uint32_t f = first_exec("FORALL (i = 1:n) a(i) = b(i) @EOS_SYMBOL_TK\nEND\n");
  // The statement form spans FORALL to its second end of statement.
  EXPECT_EQ(at(f, AF_forall_construct_ast_end_stmt), 0u);
  EXPECT_EQ(left_token(f), unit_first_token);
  uint32_t assignment = elements(at(f, AF_forall_construct_ast_forall_body_stmt_list))[0];
  // The line ends in two end of statement tokens, the explicit one and the newline's. The
  // assignment takes the first and the FORALL the second, hence the difference of one.
  EXPECT_EQ(right_token(f), right_token(assignment) + 1);
  EXPECT_EQ(lex_tokens[right_token(f)].code, EOS_SYMBOL_TK);
  // Without the second end of statement it ends with the assignment.
  f = first_exec("FORALL (i = 1:n) a(i) = b(i)\nEND\n");
  assignment = elements(at(f, AF_forall_construct_ast_forall_body_stmt_list))[0];
  EXPECT_EQ(right_token(f), right_token(assignment));
  // The header spans its parentheses only, without the FORALL keyword.
  EXPECT_EQ(extent(at(f, AF_forall_construct_ast_forall_header)), "(..)");

  f = first_exec("FORALL (i = 1:n)\na(i) = 0\nEND FORALL\nEND\n");
  uint32_t end = at(f, AF_forall_construct_ast_end_stmt);
  EXPECT_EQ(kind_of(end), AST_END_FORALL_STMT);
  EXPECT_EQ(extent(end), "end..");
  EXPECT_EQ(right_token(f), right_token(end));
  EXPECT_TRUE(messages().empty());
}

// INDEPENDENT is the indep field of the FORALL after it; labels of the
// FORALL line and of END FORALL go to their own nodes.
TEST_F(Hpf, IndependentAndLabels) {
  uint32_t f =
      first_exec(kHpf + "INDEPENDENT, NEW (k)\nFORALL (i = 1:n)\na(i) = k\nEND FORALL\nEND\n");
  // The field itself tells whether the directive was given, and its list holds the NEW names: [k]
  // here, and an empty list for the plain INDEPENDENT below.
  uint32_t indep = at(f, AF_forall_construct_ast_indep);
  EXPECT_EQ(shape(indep), "(INDEPENDENT_DIRECTIVE [k])");
  EXPECT_EQ(extent(indep), "independent..");

  f = first_exec(kHpf + "INDEPENDENT\nFORALL (i = 1:n) a(i) = 0\nEND\n");
  EXPECT_EQ(shape(at(f, AF_forall_construct_ast_indep)), "(INDEPENDENT_DIRECTIVE [])");

  // A labelled FORALL statement, with and without the directive: the label
  // is the FORALL's, and the execution part's labels hold it.
  for (const std::string& before : {std::string(), kHpf + "INDEPENDENT\n"}) {
    uint32_t unit = parse(before + "10 FORALL (i = 1:n) a(i) = 0\n20 x = 1\nEND\n");
    ASSERT_NE(unit, 0u) << before;
    auto e = executable(unit);
    // The FORALL, the assignment and END; the directive adds no element, so the count holds in
    // both rounds.
    ASSERT_EQ(e.size(), 3u) << before;
    EXPECT_EQ(kind_of(e[0]), AST_FORALL_CONSTRUCT);
    uint32_t label = at(e[0], AF_forall_construct_ast_label);
    ASSERT_NE(label, 0u);
    EXPECT_STREQ(text_of(at(label, AF_label_ast_token)), "10");
    // The link runs both ways: the statement's label field leads to the label node, whose
    // statement field leads back to the same index.
    EXPECT_EQ(at(label, AF_label_ast_stmt), e[0]);
    EXPECT_EQ(kind_of(e[1]), AST_ASSIGNMENT_STMT);
    EXPECT_EQ(at(e[0], AF_forall_construct_ast_indep) != 0, !before.empty());
  }

  // The END FORALL statement's label belongs to the END_FORALL_STMT.
  f = first_exec("5 FORALL (i = 1:n)\na(i) = 0\n6 END FORALL\nEND\n");
  uint32_t end = at(f, AF_forall_construct_ast_end_stmt);
  EXPECT_STREQ(text_of(at(at(f, 1), AF_label_ast_token)), "5");
  // The end statement is read through the general end_stmt fields, although its kind is
  // END_FORALL_STMT.
  uint32_t end_label = at(end, AF_end_stmt_ast_label);
  ASSERT_NE(end_label, 0u);
  EXPECT_STREQ(text_of(at(end_label, AF_label_ast_token)), "6");
  EXPECT_EQ(at(end_label, AF_label_ast_stmt), end);
  EXPECT_TRUE(messages().empty());
}

// Keywords of the directives are names elsewhere.
TEST_F(Hpf, DirectiveKeywordsAreNamesInStatements) {
  // The product binds tighter than the sum, and the sum and difference group from the left:
  // (cyclic + onto * with) - new.
  uint32_t f = first_exec("x = CYCLIC + ONTO * WITH - NEW\nEND\n");
  EXPECT_EQ(shape(f),
            "(ASSIGNMENT_STMT x ASSIGNMENT (MINUS_OP (PLUS_OP cyclic (STAR_OP onto with)) new))");
  // The place decides the meaning: the first BLOCK is the array's name, the one in parentheses is
  // the format, and NEW is the target's name.
  uint32_t d = directive("DISTRIBUTE BLOCK(BLOCK) ONTO NEW");
  EXPECT_EQ(shape(d),
            "(DISTRIBUTE_DIRECTIVE block (DIST_ATTRIBUTE_STUFF (DIST_FORMAT_CLAUSE [(BLOCK_DIST)]) "
            "(DIST_TARGET new)))");
  EXPECT_TRUE(messages().empty());
}

}  // namespace

namespace {

// INDEPENDENT before a DO loop; WHERE in a FORALL body.
TEST_F(Hpf, IndependentDoAndWhereInForall) {
  uint32_t d = first_exec(kHpf + "INDEPENDENT, NEW (j, k)\nDO i = 1, n\na(i) = 0\nEND DO\nEND\n");
  EXPECT_EQ(kind_of(d), AST_DO_CONSTRUCT);
  EXPECT_EQ(shape(at(d, AF_do_construct_ast_indep)), "(INDEPENDENT_DIRECTIVE [j k])");
  // The directive hangs on the loop as a field, but the loop's span still starts at DO.
  EXPECT_EQ(extent(d), "do..");
  // Here 10 is the DO statement's own label and 20 its terminal label. Ending on an assignment
  // makes the loop a nonblock DO, which is read through the same do_construct fields.
  d = first_exec(kHpf + "INDEPENDENT\n10 DO 20 i = 1, n\n20 a(i) = 0\nEND\n");
  EXPECT_EQ(shape(at(d, AF_do_construct_ast_indep)), "(INDEPENDENT_DIRECTIVE [])");
  EXPECT_STREQ(text_of(at(at(d, 1), AF_label_ast_token)), "10");

  // The first WHERE carries its assignment on the same line and is complete there; the second is a
  // block closed by END WHERE. Both are WHERE_CONSTRUCT nodes, so only the end statement field
  // tells them apart.
  uint32_t f = first_exec(
      "FORALL (i = 1:n)\nWHERE (a(i, :) > 0) a(i, :) = 1\nWHERE (b(i, :) > 0)\nb(i, :) = 0\n"
      "END WHERE\nEND FORALL\nEND\n");
  auto body = elements(at(f, AF_forall_construct_ast_forall_body_stmt_list));
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(kind_of(body[0]), AST_WHERE_CONSTRUCT);
  EXPECT_EQ(at(body[0], AF_where_construct_ast_end_stmt), 0u);
  EXPECT_EQ(kind_of(body[1]), AST_WHERE_CONSTRUCT);
  EXPECT_NE(at(body[1], AF_where_construct_ast_end_stmt), 0u);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
