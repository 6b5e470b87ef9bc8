// Type declaration statements, attribute specifications, entity
// declarations, array specifications and derived-type definitions: the
// trees they parse into, their spans and their messages.
#include "grammar_kit.h"

using namespace decl;

namespace {

// Source text goes through parse(), which yields the statement nodes, or one(), which yields the
// printed tree of a single one; the checks then compare trees, spans and messages as text. A span
// prints as its first and last token joined by two dots, and a message as its number followed by
// such a span. The language level and the dump option are global, so a test sets them before it
// parses. A derived-type definition comes back as one node however many lines it has, and its
// parts are reached through node_at(). The last test parses to get real nodes, then calls a
// reduction action directly on a stack it fills by hand.
class Decl : public DeclParse {};

// One row of the table below: a statement and the exact text its tree must print as. The
// comparison is of whole strings, so field order, spacing and empty lists all count.
struct Form {
  // A single statement without a line end; a leading number, as in "10 integer i", is its label.
  const char* source;
  // A child that is absent is left out of the text, while an empty list still prints as []. So
  // "real a(2:)" gives SHAPE_SPEC{lower_expr=2} with no upper_expr, and ":" alone gives
  // SHAPE_SPEC{}. Names, unsigned integers and "*" print as bare text; other literals carry their
  // kind, as in REAL_LITERAL'1.0'. Spans are not part of this text, so they need the separate
  // tests below.
  const char* tree;
};

// Declarations as Fortran 77 and Fortran 90 programs write them; none
// draws a message at the default language level.
const Form kForms[] = {
    {"integer x", "INTEGER_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=x data_stmt_value_list=[]}]}"},
    {"real a(10), b(0:9, n)",
     "REAL_STMT{attr_spec_list=[] entity_decl_list=["
     "ENTITY_DECL{name=a array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}]} data_stmt_value_list=[]}, "
     "ENTITY_DECL{name=b array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{lower_expr=0 upper_expr=9}, SHAPE_SPEC{upper_expr=n}]} data_stmt_value_list=[]}]}"},
    {"double precision d", "DOUBLEPRECISION_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=d data_stmt_value_list=[]}]}"},
    {"doubleprecision d", "DOUBLEPRECISION_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=d data_stmt_value_list=[]}]}"},
    {"complex z", "COMPLEX_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=z data_stmt_value_list=[]}]}"},
    {"logical flag", "LOGICAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=flag data_stmt_value_list=[]}]}"},
    {"10 integer i", "INTEGER_STMT{label=10 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=i data_stmt_value_list=[]}]}"},
    // Kind selectors, with and without KIND=; a named constant KIND.
    {"integer(4) i", "INTEGER_STMT{expr=4 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=i data_stmt_value_list=[]}]}"},
    {"integer(kind=4) i", "INTEGER_STMT{expr=4 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=i data_stmt_value_list=[]}]}"},
    {"integer (kind=4) :: kind", "INTEGER_STMT{expr=4 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=kind data_stmt_value_list=[]}]}"},
    {"integer (kind) :: x", "INTEGER_STMT{expr=kind attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=x data_stmt_value_list=[]}]}"},
    {"real (kind=kind) r", "REAL_STMT{expr=kind attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=r data_stmt_value_list=[]}]}"},
    // CHARACTER: the old *len forms and the selectors.
    {"character*8 s", "CHARACTER_STMT{length_selector=8 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}]}"},
    {"character*8, s, t", "CHARACTER_STMT{length_selector=8 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}, ENTITY_DECL{name=t data_stmt_value_list=[]}]}"},
    {"character*(*) s", "CHARACTER_STMT{length_selector=PARENTHESIZED_EXPR{expr=*} attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}]}"},
    {"character*(n+1) s", "CHARACTER_STMT{length_selector=PARENTHESIZED_EXPR{expr=BINARY_OP{op=PLUS_OP{token='+'} left_expr=n right_expr=1}} attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}]}"},
    {"character*8, dimension(2) :: s", "CHARACTER_STMT{length_selector=8 attr_spec_list=[DIMENSION{array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=2}]}}] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}]}"},
    {"character s*10, t(3)*2", "CHARACTER_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s length_selector=10 data_stmt_value_list=[]}, ENTITY_DECL{name=t array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=3}]} length_selector=2 data_stmt_value_list=[]}]}"},
    {"character s*8(10)", "CHARACTER_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}]} length_ext=8 length_selector=8 data_stmt_value_list=[]}]}"},
    {"character(*) s", "CHARACTER_STMT{length_selector=* attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}]}"},
    {"character(len=*) s", "CHARACTER_STMT{length_selector=* attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}]}"},
    {"character(len) s", "CHARACTER_STMT{length_selector=len attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=s data_stmt_value_list=[]}]}"},
    {"character(kind=1) ch", "CHARACTER_STMT{expr=1 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=ch data_stmt_value_list=[]}]}"},
    {"character(10, 1) ch", "CHARACTER_STMT{expr=1 length_selector=10 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=ch data_stmt_value_list=[]}]}"},
    {"character(10, kind) ch", "CHARACTER_STMT{expr=kind length_selector=10 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=ch data_stmt_value_list=[]}]}"},
    {"character(10, kind=1) ch", "CHARACTER_STMT{expr=1 length_selector=10 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=ch data_stmt_value_list=[]}]}"},
    {"character(len=*, kind=1) ch", "CHARACTER_STMT{expr=1 length_selector=* attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=ch data_stmt_value_list=[]}]}"},
    {"character(kind=1, len=8) ch", "CHARACTER_STMT{expr=1 length_selector=8 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=ch data_stmt_value_list=[]}]}"},
    // TYPE(name) and the attributes.
    {"type(point) :: p, q", "TYPE_STMT{name=point attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=p data_stmt_value_list=[]}, ENTITY_DECL{name=q data_stmt_value_list=[]}]}"},
    {"integer, parameter :: n = 10", "INTEGER_STMT{attr_spec_list=[PARAMETER{}] entity_decl_list=[ENTITY_DECL{name=n expr=10 data_stmt_value_list=[]}]}"},
    {"real, dimension(:), allocatable :: a", "REAL_STMT{attr_spec_list=[DIMENSION{array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{}]}}, ALLOCATABLE{}] entity_decl_list=[ENTITY_DECL{name=a data_stmt_value_list=[]}]}"},
    {"real, intent(in) :: x", "REAL_STMT{attr_spec_list=[IN_INTENT{}] entity_decl_list=[ENTITY_DECL{name=x data_stmt_value_list=[]}]}"},
    {"real, intent(out) :: x", "REAL_STMT{attr_spec_list=[OUT_INTENT{}] entity_decl_list=[ENTITY_DECL{name=x data_stmt_value_list=[]}]}"},
    {"real, intent(in out) :: x", "REAL_STMT{attr_spec_list=[INOUT_INTENT{}] entity_decl_list=[ENTITY_DECL{name=x data_stmt_value_list=[]}]}"},
    {"real, intent(inout) :: x", "REAL_STMT{attr_spec_list=[INOUT_INTENT{}] entity_decl_list=[ENTITY_DECL{name=x data_stmt_value_list=[]}]}"},
    {"integer, public, private, external, intrinsic, optional :: f",
     "INTEGER_STMT{attr_spec_list=[PUBLIC{}, PRIVATE{}, EXTERNAL{}, INTRINSIC{}, OPTIONAL{}] entity_decl_list=[ENTITY_DECL{name=f data_stmt_value_list=[]}]}"},
    {"real, pointer, target, save :: r", "REAL_STMT{attr_spec_list=[POINTER{}, TARGET{}, SAVE{}] entity_decl_list=[ENTITY_DECL{name=r data_stmt_value_list=[]}]}"},
    {"integer, public, public :: i", "INTEGER_STMT{attr_spec_list=[PUBLIC{}, PUBLIC{}] entity_decl_list=[ENTITY_DECL{name=i data_stmt_value_list=[]}]}"},
    {"real :: x = 1.0", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=x expr=REAL_LITERAL'1.0' data_stmt_value_list=[]}]}"},
    {"integer :: x(3) = 0", "INTEGER_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=x array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=3}]} expr=0 data_stmt_value_list=[]}]}"},
    // Array specifications: explicit, assumed-shape, deferred and assumed-size.
    {"real a(:, :)", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{}, SHAPE_SPEC{}]} data_stmt_value_list=[]}]}"},
    {"real a(2:)", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{lower_expr=2}]} data_stmt_value_list=[]}]}"},
    {"real a(2:, :)", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{lower_expr=2}, SHAPE_SPEC{}]} data_stmt_value_list=[]}]}"},
    {"real a(*)", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec=ASSUMED_SIZE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=*}]} data_stmt_value_list=[]}]}"},
    {"real a(10, 0:*)", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec=ASSUMED_SIZE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}, SHAPE_SPEC{lower_expr=0 upper_expr=*}]} data_stmt_value_list=[]}]}"},
    {"real a(n, *)", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec=ASSUMED_SIZE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=n}, SHAPE_SPEC{upper_expr=*}]} data_stmt_value_list=[]}]}"},
    {"real a(-1:*)", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec=ASSUMED_SIZE_SPEC{shape_spec_list=[SHAPE_SPEC{lower_expr=NEG_INT_LITERAL'1' upper_expr=*}]} data_stmt_value_list=[]}]}"},
    // Entities named by the keywords that also begin a FUNCTION statement's
    // prefixes.
    {"real recursive, pure, function", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=recursive data_stmt_value_list=[]}, ENTITY_DECL{name=pure data_stmt_value_list=[]}, ENTITY_DECL{name=function data_stmt_value_list=[]}]}"},
    {"real subroutine", "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=subroutine data_stmt_value_list=[]}]}"},
    {"integer function(3)", "INTEGER_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=function array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=3}]} data_stmt_value_list=[]}]}"},
    {"character*8 pure*4", "CHARACTER_STMT{length_selector=8 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=pure length_selector=4 data_stmt_value_list=[]}]}"},
    {"real, dimension(n, 2*n) :: a", "REAL_STMT{attr_spec_list=[DIMENSION{array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=n}, SHAPE_SPEC{upper_expr=BINARY_OP{op=STAR_OP{token='*'} left_expr=2 right_expr=n}}]}}] entity_decl_list=[ENTITY_DECL{name=a data_stmt_value_list=[]}]}"},
};

// Runs the whole table at the default language level. A new form needs only a new row, provided it
// draws no message.
TEST_F(Decl, DeclarationFormsParseIntoTheirNodes) {
  for (const Form& f : kForms) {
    // Names the source in a failure, since the rows share the same two checks.
    SCOPED_TRACE(f.source);
    // Both checks are non-fatal, so one wrong row does not hide the rows after it.
    EXPECT_EQ(one(f.source), f.tree);
    // Comes after one(), whose parse is what could have left a message.
    EXPECT_EQ(message_text(), "");
  }
}

// A statement's span takes in its EOS token, while the parts inside end at their own last token.
TEST_F(Decl, StatementAndPartSpans) {
  std::vector<uint32_t> s = parse("integer, dimension(10) :: a\ndouble precision d\ncharacter*8 c");
  // Fatal, because s[0] to s[2] are indexed below.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(extent(s[0]), "integer..EOS");
  // DIMENSION(10) is the first and sole attribute, at index 0 of the list.
  uint32_t attr = list_element(node_at(s[0], AF_intrinsic_declaration_stmt_ast_attr_spec_list), 0);
  // The attribute runs from its keyword to the closing parenthesis; the array specification within
  // it begins one token later, at the opening one.
  EXPECT_EQ(extent(attr), "dimension..)");
  EXPECT_EQ(extent(node_at(attr, AF_attr_spec_ast_array_spec)), "(..)");
  // DOUBLE PRECISION in two words: the span starts at DOUBLE, whose end now
  // covers PRECISION.
  int32_t dbl = left_token(s[1]);
  // The token keeps its own text; joining the two words moves just its end position.
  EXPECT_EQ(token_text_of(dbl), "double");
  // The second word keeps its own record, directly after the first, so dbl + 1 is PRECISION and
  // both records must end at the same place.
  EXPECT_EQ(lex_tokens[dbl].pos.end, lex_tokens[dbl + 1].pos.end);
  EXPECT_EQ(extent(s[2]), "character..EOS");
}

// The last part differs for each entity: an initial value, a closing parenthesis, the name itself,
// a length, and a length after an array specification.
TEST_F(Decl, EntitySpansEndAtTheirLastPart) {
  std::vector<uint32_t> s = parse("integer :: x(3) = 0, y(3), z, c*8, d(2)*4");
  ASSERT_EQ(s.size(), 1u);
  // The list holds the entities in source order, which is the order of the expected spans.
  uint32_t list = node_at(s[0], AF_intrinsic_declaration_stmt_ast_entity_decl_list);
  // For x(3) = 0 the span passes the parenthesis and ends at the value 0; for d(2)*4 it ends at
  // the length 4. An entity that is just a name, z, starts and ends on the same token.
  const char* want[] = {"x..0", "y..)", "z..z", "c..8", "d..4"};
  // The bound 5 must match both the entities in the source and the entries of want; the index is
  // printed on failure to tell which entity is wrong.
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(extent(list_element(list, i)), want[i]) << i;
  // The array specification of an entity runs over its parentheses.
  uint32_t x = list_element(list, 0);
  EXPECT_EQ(extent(node_at(x, AF_entity_decl_ast_array_spec)), "(..)");
}

// Counts nodes through the trace that the dump option makes the parser print, because the finished
// tree would not show a second node that was made and then dropped.
TEST_F(Decl, TheTwoStagesMakeOneNode) {
  // The selector's node becomes the statement: one INTEGER_STMT for the
  // statement, no second node.
  file_options.fe_dump_ast.value = 8;
  ListingCapture listing;
  // The capture has to start before the parse, as the trace is written while the nodes are made.
  testing::internal::CaptureStdout();
  parse("integer(4) i");
  std::string trace = testing::internal::GetCapturedStdout();
  size_t n = 0;
  // Steps from one match to the next by searching again from p + 1, and stops when find() returns
  // npos.
  for (size_t p = trace.find("intrinsic_declaration_stmt_ast"); p != std::string::npos;
       p = trace.find("intrinsic_declaration_stmt_ast", p + 1))
    ++n;
  // An exact count also fails on 0, so the test cannot pass merely because no trace was printed.
  EXPECT_EQ(n, 1u);
}

// The link runs both ways: the statement holds its label node and the label node holds the
// statement. An intrinsic type and TYPE(t) are both tried.
TEST_F(Decl, LabelPointsBackAtItsStatement) {
  std::vector<uint32_t> s = parse("10 character*4 c\n20 type(t) u");
  ASSERT_EQ(s.size(), 2u);
  for (uint32_t stmt : s) {
    // Cell 1 of these statement nodes holds the label, or 0 when there is none.
    uint32_t label = node_at(stmt, 1);
    // Stops here on a missing label, since the next line reads a field of that node.
    ASSERT_NE(label, 0u);
    EXPECT_EQ(node_at(label, AF_label_ast_stmt), stmt);
  }
}

// For a*8(10)*4 the first length wins: 8 stays in length_ext and length_selector, and the trailing
// 4 is reported and leaves no trace in the tree. The result equals the tree of "character s*8(10)"
// in the table, apart from the name.
TEST_F(Decl, LengthGivenTwice) {
  EXPECT_EQ(one("character a*8(10)*4"),
            "CHARACTER_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a array_spec="
            "EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}]} "
            "length_ext=8 length_selector=8 data_stmt_value_list=[]}]}");
  // The message points at the second length alone, not at the entity.
  EXPECT_EQ(message_text(), "3186 4..4\n");
}

// One statement draws one message, however many of its entities have a value. The span runs from
// the name of the first such entity to the end of its value.
TEST_F(Decl, InitializationWithoutDoubleColonIsReportedOnce) {
  // Both x and y have values, but x comes first and y adds nothing.
  parse("real x = 1.0, y = 2.0");
  EXPECT_EQ(message_text(), "3191 x..1.0\n");
  // The entity i has no value, so the report starts at j; its span crosses the array specification
  // and ends at 0. The later k = 1 is not reported again.
  parse("integer i, j(2) = 0, k = 1");
  EXPECT_EQ(message_text(), "3191 j..0\n");
  parse("character*4 c = 'ab', d = 'cd'");
  EXPECT_EQ(message_text(), "3191 c..'ab'\n");
  // The comma allowed after the old *len form does not stand in for the double colon.
  parse("character*4, c = 'ab'");
  EXPECT_EQ(message_text(), "3191 c..'ab'\n");
  // With the double colon the same two values are accepted.
  parse("real :: x = 1.0, y = 2.0");
  EXPECT_EQ(message_text(), "");
}

// The kind suffix of a length is reported and dropped, while the length itself stays: 8_2 leaves
// length_selector=8.
TEST_F(Decl, CharLengthMustNotHaveAKindParameter) {
  EXPECT_EQ(one("character*8_2 a"),
            "CHARACTER_STMT{length_selector=8 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a "
            "data_stmt_value_list=[]}]}");
  // The span covers the kind alone, the 2 of 8_2, and not the whole literal.
  EXPECT_EQ(message_text(), "3192 2..2\n");
  // The same rule holds for a length on an entity, and for a kind given by name.
  parse("character c*4_k");
  EXPECT_EQ(message_text(), "3192 k..k\n");
}

// Forms that Fortran 77 lacks are still parsed, but each draws a message at this level. Some rows
// draw two, and their order is part of the check.
TEST_F(Decl, LanguageLevel77Standard) {
  file_options.langlvl.value = kLang77STD;
  // One statement with all the messages it must draw, each closed by a line end.
  struct Case {
    const char* source;
    // Empty for forms that are standard in Fortran 77, such as character*8. An attribute list
    // draws one message for the whole list: "save, pointer" gives the span save..pointer. The
    // double colon is reported before the attributes but after an initial value, so "real :: r =
    // 1.0" lists 7324 ahead of 7303.
    const char* messages;
  } cases[] = {
      {"integer, dimension(3) :: a", "7303 ::..::\n7304 dimension..)\n"},
      {"integer, save, pointer :: a", "7303 ::..::\n7304 save..pointer\n"},
      {"integer :: a", "7303 ::..::\n"},
      {"integer(4) i", "7306 (..)\n"},
      {"integer(kind=4) i", "7306 (..)\n"},
      {"character(len=8) c", "7306 (..)\n"},
      {"character(8, kind=1) c", "7306 (..)\n"},
      {"character*8 c", ""},
      {"character*(8) c", ""},
      {"type(t) x", "7320 type..)\n"},
      {"real :: r = 1.0", "7324 1.0..1.0\n7303 ::..::\n"},
      {"real r(2) = 0", "7324 0..0\n3191 r..0\n"},
  };
  // The level is set once above and holds for all the rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    parse(c.source);
    // The text must hold this row's messages alone, without those of the rows before it.
    EXPECT_EQ(message_text(), c.messages);
  }
}

// The counterpart of the test above: attributes, the double colon, an initial value, TYPE(t) and a
// kind selector are all standard at this level.
TEST_F(Decl, LanguageLevel90StandardReportsNone) {
  file_options.langlvl.value = kLang90STD;
  parse("integer, dimension(3) :: a\nreal :: r = 1.0\ntype(t) x\ninteger(4) i");
  EXPECT_EQ(message_text(), "");
}

// ---------------------------------------------------------------------------
// Derived-type definitions.

TEST_F(Decl, DerivedTypeDefinition) {
  // Three source lines give one node, with the TYPE statement, the components and the END TYPE
  // statement as its fields.
  std::vector<uint32_t> s = parse("type t\ninteger i\nend type t");
  ASSERT_EQ(s.size(), 1u);
  // Components print as the same statement nodes that declarations outside a definition use. The
  // END TYPE name is kept in the tree as written.
  EXPECT_EQ(show(s[0]),
            "DERIVED_TYPE_DEF{derived_type_stmt=TYPE_DEF{name=t} type_declaration_stmt_list=["
            "INTEGER_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=i data_stmt_value_list=[]}]}] "
            "unit_label_list=[] end_stmt=END_TYPE_STMT{name=t}}");
  EXPECT_EQ(extent(s[0]), "type..EOS");
  EXPECT_EQ(message_text(), "");
}

// Covers the optional double colon, ENDTYPE in one word, a missing name after it, and an access
// attribute.
TEST_F(Decl, TypeStatementForms) {
  EXPECT_EQ(one("type :: t\nreal x\nendtype"),
            "DERIVED_TYPE_DEF{derived_type_stmt=TYPE_DEF{name=t} type_declaration_stmt_list=["
            "REAL_STMT{attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=x data_stmt_value_list=[]}]}] "
            "unit_label_list=[] end_stmt=END_TYPE_STMT{}}");
  // The access attribute is not stored in a list; it selects the kind of the TYPE statement's
  // node, PRIVATE_TYPE or PUBLIC_TYPE in place of TYPE_DEF.
  for (auto [source, stmt] : {std::pair{"type, private :: t\nreal x\nend type", "PRIVATE_TYPE{name=t}"},
                               std::pair{"type, public :: t\nreal x\nend type", "PUBLIC_TYPE{name=t}"}}) {
    std::vector<uint32_t> s = parse(source);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(show(node_at(s[0], AF_derived_type_def_ast_derived_type_stmt)), stmt);
  }
  EXPECT_EQ(message_text(), "");
}

// SEQUENCE gets a field of its own and stays out of the component list. A pointer component may
// have the type being defined, as next does. In "a, b*2" the statement keeps length 4, and b alone
// carries its own length 2.
TEST_F(Decl, ComponentForms) {
  EXPECT_EQ(one("type t\nsequence\ncharacter*8, pointer :: p(:)\ninteger, dimension(2, 3) :: m\n"
                "type(t), pointer :: next\ncharacter*4 a, b*2\ncharacter*4 :: c\nend type"),
            "DERIVED_TYPE_DEF{derived_type_stmt=TYPE_DEF{name=t} sequence_type_stmt=SEQUENCE_TYPE_STMT{} "
            "type_declaration_stmt_list=["
            "CHARACTER_STMT{length_selector=8 attr_spec_list=[POINTER{}] entity_decl_list=[ENTITY_DECL{name=p "
            "array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{}]} data_stmt_value_list=[]}]}, "
            "INTEGER_STMT{attr_spec_list=[DIMENSION{array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=["
            "SHAPE_SPEC{upper_expr=2}, SHAPE_SPEC{upper_expr=3}]}}] entity_decl_list=[ENTITY_DECL{name=m data_stmt_value_list=[]}]}, "
            "TYPE_STMT{name=t attr_spec_list=[POINTER{}] entity_decl_list=[ENTITY_DECL{name=next data_stmt_value_list=[]}]}, "
            "CHARACTER_STMT{length_selector=4 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=a data_stmt_value_list=[]}, "
            "ENTITY_DECL{name=b length_selector=2 data_stmt_value_list=[]}]}, "
            "CHARACTER_STMT{length_selector=4 attr_spec_list=[] entity_decl_list=[ENTITY_DECL{name=c data_stmt_value_list=[]}]}] "
            "unit_label_list=[] end_stmt=END_TYPE_STMT{}}");
  EXPECT_EQ(message_text(), "");
}

// An empty definition is reported but still makes a complete node, with an empty component list.
TEST_F(Decl, MissingComponents) {
  EXPECT_EQ(one("type t\nend type"),
            "DERIVED_TYPE_DEF{derived_type_stmt=TYPE_DEF{name=t} type_declaration_stmt_list=[] "
            "unit_label_list=[] end_stmt=END_TYPE_STMT{}}");
  // The span starts at TYPE, not at the END TYPE line where the lack becomes known.
  EXPECT_EQ(message_text(), "3150 type..EOS\n");
}

// Distinct labels on the lines tell the first SEQUENCE and PRIVATE from the repeated ones, which
// would otherwise print alike.
TEST_F(Decl, PrivateAndSequenceAtMostOnce) {
  std::vector<uint32_t> s =
      parse("type t\n1 sequence\n2 private\n3 sequence\n4 private\n5 integer i\n6 end type");
  ASSERT_EQ(s.size(), 1u);
  uint32_t def = s[0];
  // The keyword in parentheses is the text inserted into the message. The two reports follow
  // source order.
  EXPECT_EQ(message_text(), "3189(SEQUENCE) sequence..EOS\n3189(PRIVATE) private..EOS\n");
  // The first of each is kept; the labels of the repeated ones are not in
  // the label list.
  uint32_t seq = node_at(def, AF_derived_type_def_ast_sequence_type_stmt);
  uint32_t prv = node_at(def, AF_derived_type_def_ast_private_type_stmt);
  // Label 1 proves that the first SEQUENCE was kept, as label 3 belongs to the second.
  EXPECT_EQ(show(node_at(seq, 1)), "1");
  EXPECT_EQ(show(node_at(prv, 1)), "2");
  // Labels 3 and 4 went with the dropped statements; 5 and 6, of the component and END TYPE,
  // remain. Just this part of the tree is searched for, and the whole tree is printed on failure.
  EXPECT_EQ(show(def).find("unit_label_list=[1, 2, 5, 6]") != std::string::npos, true) << show(def);
}

// The name after END TYPE is optional, but when given it must repeat the type's name. The message
// points at that name.
TEST_F(Decl, EndTypeNameMustMatch) {
  parse("type t\ninteger i\nend type u");
  EXPECT_EQ(message_text(), "3190 u..u\n");
  parse("type t\ninteger i\nend type");
  EXPECT_EQ(message_text(), "");
}

// END TYPE behaves like DOUBLE PRECISION above: the first token keeps its text and its end moves
// to cover the second word.
TEST_F(Decl, EndTypeInTwoWordsJoinsTheTokens) {
  std::vector<uint32_t> s = parse("type t\ninteger i\nend type");
  ASSERT_EQ(s.size(), 1u);
  uint32_t end = node_at(s[0], AF_derived_type_def_ast_end_stmt);
  int32_t end_token = left_token(end);
  EXPECT_EQ(token_text_of(end_token), "end");
  // The END TYPE node starts at END, so the next record is TYPE.
  EXPECT_EQ(lex_tokens[end_token].pos.end, lex_tokens[end_token + 1].pos.end);
}

// Labels of the inner statements are gathered on the definition in source order, including the one
// on END TYPE.
TEST_F(Decl, LabelsInsideADefinition) {
  std::vector<uint32_t> s = parse("10 type t\n20 private\n30 integer i\n40 real r\n50 end type");
  ASSERT_EQ(s.size(), 1u);
  uint32_t def = s[0];
  // The TYPE statement's label points back at it and stays out of the list.
  uint32_t type_stmt = node_at(def, AF_derived_type_def_ast_derived_type_stmt);
  EXPECT_EQ(node_at(node_at(type_stmt, 1), AF_label_ast_stmt), type_stmt);
  // The definition has no label of its own; 10 belongs to the TYPE statement inside it.
  EXPECT_EQ(node_at(def, 1), 0u);
  uint32_t labels = node_at(def, AF_derived_type_def_ast_unit_label_list);
  std::string got;
  // Each label is followed by a space, which is why the expected text ends in one.
  for (uint32_t i = 0; i < list_length(labels); ++i) got += show(list_element(labels, i)) + " ";
  EXPECT_EQ(got, "20 30 40 50 ");
  EXPECT_EQ(message_text(), "");
}

// The definition draws a single message, on its TYPE statement's line form; the component "integer
// i" and END TYPE add none.
TEST_F(Decl, DerivedTypesUnder77Standard) {
  file_options.langlvl.value = kLang77STD;
  parse("type t\ninteger i\nend type");
  EXPECT_EQ(message_text(), "7320 type..EOS\n");
}

}  // namespace

// Declared outside the unnamed namespace so that it names the parser's own function; inside, it
// would declare a separate one local to this file.
void derived_type_def_action();

namespace {

// A recovery marker in place of END TYPE leaves a token index where the
// END TYPE node would be: the definition is still made, without an END
// statement, and ends where its TYPE statement ends.
TEST_F(Decl, DefinitionClosedByAMarker) {
  // An ordinary parse supplies a real TYPE statement and component list to reuse below.
  std::vector<uint32_t> s = parse("type t\ninteger i\nend type");
  ASSERT_EQ(s.size(), 1u);
  uint32_t type_stmt = node_at(s[0], AF_derived_type_def_ast_derived_type_stmt);
  uint32_t components = node_at(s[0], AF_derived_type_def_ast_type_declaration_stmt_list);
  // The four values the action expects: TYPE statement, an empty list, components, and the END
  // TYPE place. The last value lies 100000 past the next free cell, so it cannot be the number of
  // an existing node.
  int32_t stack[4] = {(int32_t)type_stmt, (int32_t)new_list_head().raw(), (int32_t)components,
                      (int32_t)(ast_next_cell + 100000)};
  // The parser's own stack must come back afterwards, because the replacement is a local array
  // that dies with the test.
  int32_t* saved = PARSE_STACK;
  PARSE_STACK = stack;
  // Makes slot 0 of the local array the first value of the right-hand side.
  rhs_start = 0;
  derived_type_def_action();
  // Restored before the checks, so that nothing after this point runs on the local array.
  PARSE_STACK = saved;
  // The action leaves its result in the slot of the first right-hand value.
  uint32_t def = (uint32_t)stack[0];
  EXPECT_EQ(ast_cell(def), AST_DERIVED_TYPE_DEF);
  EXPECT_EQ(node_at(def, AF_derived_type_def_ast_end_stmt), 0u);
  EXPECT_EQ(extent(def), "type..EOS");
  // The printed span cannot tell the two EOS tokens apart, since TYPE and END TYPE both end in
  // one; comparing token indexes does.
  EXPECT_EQ(right_token(def), right_token(type_stmt));
}

}  // namespace
