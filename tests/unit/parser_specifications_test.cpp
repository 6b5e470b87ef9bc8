// Specification statements: INTENT, OPTIONAL, PUBLIC and PRIVATE, SAVE,
// DIMENSION, ALLOCATABLE, POINTER, TARGET, NAMELIST, EQUIVALENCE, DATA,
// PARAMETER, IMPLICIT and COMMON.
#include "grammar_kit.h"

using namespace decl;

namespace {

// Adds nothing to its base and serves to group these tests. They use three views of a parse: the
// tree as text, the extent of a node as its first and last token, and the messages as text.
class Spec : public DeclParse {};

// A single statement and the text of the tree it must give. The entries are valid forms: the test
// that runs them also requires that no message appears.
struct Form {
  const char* source;
  const char* tree;
};

// In the tree text a field without a value is left out, while an empty list is printed as []. So
// a(:) gives SHAPE_SPEC{}, 0:* gives both bounds and a(10) the upper one alone. A COMMON_BLOCK
// without a name is blank common. Forms that differ just in optional words or commas must give
// equal trees, for example kind=4 and plain 4 in parentheses, or DATA sets with and without a
// comma. An optional "::" leaves no trace in the tree either.
const Form kForms[] = {
    // Attribute statements; "::" is optional.
    {"intent(in) x, y", "IN_INTENT_STMT{name_list=[x, y]}"},
    {"intent(in) :: x", "IN_INTENT_STMT{name_list=[x]}"},
    {"intent(out) x", "OUT_INTENT_STMT{name_list=[x]}"},
    {"intent(in out) x", "INOUT_INTENT_STMT{name_list=[x]}"},
    {"intent(inout) :: x", "INOUT_INTENT_STMT{name_list=[x]}"},
    {"optional :: a, b", "OPTIONAL_STMT{name_list=[a, b]}"},
    {"public", "PUBLIC_STMT{access_id_list=[]}"},
    {"private a, b", "PRIVATE_STMT{access_id_list=[a, b]}"},
    {"public :: a, operator(+), assignment(=)",
     "PUBLIC_STMT{access_id_list=[a, PLUS_OP{token='+'}, DEFINED_ASSIGNMENT{token='='}]}"},
    {"save", "SAVE_STMT{saved_entity_list=[]}"},
    {"save a, /cb/", "SAVE_STMT{saved_entity_list=[OBJECT_NAME{name=a}, COMMON_BLOCK_NAME{name=cb}]}"},
    {"save :: a", "SAVE_STMT{saved_entity_list=[OBJECT_NAME{name=a}]}"},
    {"dimension a(10), b(5)",
     "DIMENSION_STMT{array_or_object_list=[ARRAY{name=a array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}]}}, "
     "ARRAY{name=b array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=5}]}}]}"},
    {"dimension :: a(n, *)",
     "DIMENSION_STMT{array_or_object_list=[ARRAY{name=a array_spec=ASSUMED_SIZE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=n}, SHAPE_SPEC{upper_expr=*}]}}]}"},
    {"allocatable a", "ALLOCATABLE_STMT{array_or_object_list=[ARRAY{name=a}]}"},
    {"allocatable :: a(:), b(:,:)",
     "ALLOCATABLE_STMT{array_or_object_list=[ARRAY{name=a array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{}]}}, "
     "ARRAY{name=b array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{}, SHAPE_SPEC{}]}}]}"},
    {"pointer :: p, q(:)",
     "POINTER_STMT{array_or_object_list=[OBJECT{name=p}, OBJECT{name=q array_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{}]}}]}"},
    {"target t, u(10, 0:*)",
     "TARGET_STMT{array_or_object_list=[OBJECT{name=t}, OBJECT{name=u array_spec=ASSUMED_SIZE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}, SHAPE_SPEC{lower_expr=0 upper_expr=*}]}}]}"},
    // NAMELIST: a comma before the next group may be left out.
    {"namelist /g1/ a, b /g2/ x",
     "NAMELIST_STMT{namelist_group_list=[NAMELIST_GROUP{name=g1 name_list=[a, b]}, NAMELIST_GROUP{name=g2 name_list=[x]}]}"},
    {"namelist /g1/ a, b, /g2/ x",
     "NAMELIST_STMT{namelist_group_list=[NAMELIST_GROUP{name=g1 name_list=[a, b]}, NAMELIST_GROUP{name=g2 name_list=[x]}]}"},
    {"equivalence (a, b, x), (d(1), e)",
     "EQUIVALENCE_STMT{equivalence_set_list=[EQUIVALENCE_SET{equivalence_object_list=[a, b, x]}, "
     "EQUIVALENCE_SET{equivalence_object_list=[SUBSCRIPTED_REF{name=d section_subscript_list=[1]}, e]}]}"},
    // DATA: sets with or without a comma between them, repeat factors,
    // signed, complex and BOZ constants, implied DOs.
    {"data a /1/, b /2/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[a] data_stmt_value_list=[DATA_STMT_VALUE{constant=1}]}, "
     "DATA_STMT_SET{data_stmt_object_list=[b] data_stmt_value_list=[DATA_STMT_VALUE{constant=2}]}]}"},
    {"data a /1/ b /2/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[a] data_stmt_value_list=[DATA_STMT_VALUE{constant=1}]}, "
     "DATA_STMT_SET{data_stmt_object_list=[b] data_stmt_value_list=[DATA_STMT_VALUE{constant=2}]}]}"},
    {"data a /3*0/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[a] data_stmt_value_list=[DATA_STMT_VALUE{repeat=3 constant=0}]}]}"},
    {"data a, b /n*0, n/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[a, b] data_stmt_value_list=[DATA_STMT_VALUE{repeat=n constant=0}, DATA_STMT_VALUE{constant=n}]}]}"},
    {"data a /3, 2*kind, kind*1, 2_4*-1/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[a] data_stmt_value_list=[DATA_STMT_VALUE{constant=3}, "
     "DATA_STMT_VALUE{repeat=2 constant=kind}, DATA_STMT_VALUE{repeat=kind constant=1}, DATA_STMT_VALUE{repeat=2_4 constant=NEG_INT_LITERAL'1'}]}]}"},
    {"data x, y /-1.5, +2.5/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[x, y] data_stmt_value_list=[DATA_STMT_VALUE{constant=NEG_REAL_LITERAL'1.5'}, "
     "DATA_STMT_VALUE{constant=REAL_LITERAL'2.5'}]}]}"},
    {"data z /(1.0, -2.0)/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[z] data_stmt_value_list=[DATA_STMT_VALUE{constant="
     "COMPLEX_LITERAL{real_part=REAL_LITERAL'1.0' imag_part=NEG_REAL_LITERAL'2.0'}}]}]}"},
    {"data l, c, i /.true., 'ab', z'ff'/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[l, c, i] data_stmt_value_list=[DATA_STMT_VALUE{constant=TRUE_LOGICAL_LITERAL'.true.'}, "
     "DATA_STMT_VALUE{constant=CHAR_LITERAL''ab''}, DATA_STMT_VALUE{constant=HEX_LITERAL'z'ff''}]}]}"},
    {"data (a(i), i = 1, 10) /10*0/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[IMPLIED_DO{object_or_value_list=[SUBSCRIPTED_REF{name=a section_subscript_list=[i]}] "
     "name=i start_expr=1 end_expr=10}] data_stmt_value_list=[DATA_STMT_VALUE{repeat=10 constant=0}]}]}"},
    {"data ((b(i, j), i = 1, 2), j = 1, 3, 2) /6*1/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[IMPLIED_DO{object_or_value_list=[IMPLIED_DO{object_or_value_list=["
     "SUBSCRIPTED_REF{name=b section_subscript_list=[i, j]}] name=i start_expr=1 end_expr=2}] name=j start_expr=1 end_expr=3 step_expr=2}] "
     "data_stmt_value_list=[DATA_STMT_VALUE{repeat=6 constant=1}]}]}"},
    {"data p /point(1, 2)/",
     "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[p] data_stmt_value_list=[DATA_STMT_VALUE{constant="
     "SUBSCRIPTED_REF{name=point section_subscript_list=[1, 2]}}]}]}"},
    {"parameter (n = 10, m = n*2)",
     "PARAMETER_STMT{named_constant_def_list=[NAMED_CONSTANT_DEF{name=n expr=10}, NAMED_CONSTANT_DEF{name=m expr=BINARY_OP{op=STAR_OP{token='*'} left_expr=n right_expr=2}}]}"},
    // IMPLICIT: letters, ranges, kind and length selectors.
    {"implicit none", "IMPLICIT_NONE_STMT{implicit_spec_list=[]}"},
    {"implicit integer (i-n), real (a-h, o-z)",
     "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_INTEGER{letter_spec_list=[i-n]}, IMPLICIT_REAL{letter_spec_list=[a-h, o-z]}]}"},
    {"implicit double precision (d), complex (c), logical (l)",
     "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_DOUBLEPRECISION{letter_spec_list=[d]}, IMPLICIT_COMPLEX{letter_spec_list=[c]}, IMPLICIT_LOGICAL{letter_spec_list=[l]}]}"},
    {"implicit integer (4) (a)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_INTEGER{expr=4 letter_spec_list=[a]}]}"},
    {"implicit integer (kind=4) (a)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_INTEGER{expr=4 letter_spec_list=[a]}]}"},
    {"implicit integer (kind) (a)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_INTEGER{expr=kind letter_spec_list=[a]}]}"},
    {"implicit complex (8) (z), logical (1) (l), complex (kind=4) (c)",
     "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_COMPLEX{expr=8 letter_spec_list=[z]}, IMPLICIT_LOGICAL{expr=1 letter_spec_list=[l]}, IMPLICIT_COMPLEX{expr=4 letter_spec_list=[c]}]}"},
    {"implicit real (8) (d-f), logical (kind=1) (l)",
     "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_REAL{expr=8 letter_spec_list=[d-f]}, IMPLICIT_LOGICAL{expr=1 letter_spec_list=[l]}]}"},
    {"implicit character (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{letter_spec_list=[s]}]}"},
    {"implicit character*8 (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{length_selector=8 letter_spec_list=[s]}]}"},
    {"implicit character*(*) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{length_selector=PARENTHESIZED_EXPR{expr=*} letter_spec_list=[s]}]}"},
    {"implicit character (*) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{length_selector=* letter_spec_list=[s]}]}"},
    {"implicit character (*, 2) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=2 length_selector=* letter_spec_list=[s]}]}"},
    {"implicit character (*, kind) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=kind length_selector=* letter_spec_list=[s]}]}"},
    {"implicit character (*, kind=2) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=2 length_selector=* letter_spec_list=[s]}]}"},
    {"implicit character (10, 2) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=2 length_selector=10 letter_spec_list=[s]}]}"},
    {"implicit character (10, kind=2) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=2 length_selector=10 letter_spec_list=[s]}]}"},
    {"implicit character (len=8) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{length_selector=8 letter_spec_list=[s]}]}"},
    {"implicit character (len=8, kind=1) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=1 length_selector=8 letter_spec_list=[s]}]}"},
    {"implicit character (kind=1, len=8) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=1 length_selector=8 letter_spec_list=[s]}]}"},
    {"implicit character (kind=1) (s)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=1 letter_spec_list=[s]}]}"},
    {"implicit type(point) (p)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_DERIVED_TYPE{name=point letter_spec_list=[p]}]}"},
    // COMMON: blank common with and without slashes, named blocks.
    {"common a, b", "COMMON_STMT{common_block_list=[COMMON_BLOCK{common_block_object_list=[COMMON_BLOCK_OBJECT{name=a}, COMMON_BLOCK_OBJECT{name=b}]}]}"},
    {"common // a", "COMMON_STMT{common_block_list=[COMMON_BLOCK{common_block_object_list=[COMMON_BLOCK_OBJECT{name=a}]}]}"},
    {"common / / a", "COMMON_STMT{common_block_list=[COMMON_BLOCK{common_block_object_list=[COMMON_BLOCK_OBJECT{name=a}]}]}"},
    {"common /x/ a(10), b, // e, /y/ d",
     "COMMON_STMT{common_block_list=[COMMON_BLOCK{name=x common_block_object_list=[COMMON_BLOCK_OBJECT{name=a explicit_shape_spec="
     "EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}]}}, COMMON_BLOCK_OBJECT{name=b}]}, "
     "COMMON_BLOCK{common_block_object_list=[COMMON_BLOCK_OBJECT{name=e}]}, COMMON_BLOCK{name=y common_block_object_list=[COMMON_BLOCK_OBJECT{name=d}]}]}"},
    {"common /x/ a(10), b // e /y/ d",
     "COMMON_STMT{common_block_list=[COMMON_BLOCK{name=x common_block_object_list=[COMMON_BLOCK_OBJECT{name=a explicit_shape_spec="
     "EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{upper_expr=10}]}}, COMMON_BLOCK_OBJECT{name=b}]}, "
     "COMMON_BLOCK{common_block_object_list=[COMMON_BLOCK_OBJECT{name=e}]}, COMMON_BLOCK{name=y common_block_object_list=[COMMON_BLOCK_OBJECT{name=d}]}]}"},
    {"common /end/ m(2:3, n) / / k",
     "COMMON_STMT{common_block_list=[COMMON_BLOCK{name=end common_block_object_list=[COMMON_BLOCK_OBJECT{name=m explicit_shape_spec="
     "EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{shape_spec_list=[SHAPE_SPEC{lower_expr=2 upper_expr=3}, SHAPE_SPEC{upper_expr=n}]}}]}, "
     "COMMON_BLOCK{common_block_object_list=[COMMON_BLOCK_OBJECT{name=k}]}]}"},
};

// Several entries are there because the parser has to look ahead. In implicit character (s) the
// parentheses hold letters, but in implicit character (*) (s) the first pair is a length. In a
// DATA list, 2*kind is a repeat factor with a constant, while a lone 3 is a constant. A minus sign
// is folded into the literal, so -1.5 becomes NEG_REAL_LITERAL'1.5', and a plus sign disappears.
// Keywords such as kind and end also have to work as names.
TEST_F(Spec, StatementFormsParseIntoTheirNodes) {
  for (const Form& f : kForms) {
    // Adds the source to a failure report, since two long trees alone do not show which form they
    // belong to.
    SCOPED_TRACE(f.source);
    EXPECT_EQ(one(f.source), f.tree);
    // A tree can come out right although the parser complained, so the absence of messages is
    // checked separately.
    EXPECT_EQ(message_text(), "");
  }
}

TEST_F(Spec, StatementSpans) {
  // The statements share one parse, which also shows that one ends where the next begins. The
  // second has a label so that the start of its span can be checked.
  std::vector<uint32_t> s = parse("intent(in) :: x\n10 save a\ndimension a(10), b(5)\nequivalence (a, b, x), (d, e)");
  // The checks below index up to s[3], so the test has to stop here if the count is wrong.
  ASSERT_EQ(s.size(), 4u);
  // The extent is the text of the first and last token. A statement's span includes the
  // end-of-statement token, shown as EOS.
  EXPECT_EQ(extent(s[0]), "intent..EOS");
  // The label 10 stands before the statement's span, which starts at the keyword.
  EXPECT_EQ(extent(s[1]), "save..EOS");
  // Cell 1 of a statement holds its label, and the label refers back to the statement. Both
  // directions must be set.
  uint32_t label = node_at(s[1], 1);
  EXPECT_EQ(node_at(label, AF_label_ast_stmt), s[1]);
  // Each declarator's array specification runs over its parentheses.
  uint32_t arrays = node_at(s[2], AF_dimension_stmt_ast_array_or_object_list);
  for (uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(extent(node_at(list_element(arrays, i), AF_array_or_object_ast_array_spec)), "(..)");
  // An equivalence set covers its own parentheses, while the keyword and the comma between the
  // sets belong to the statement.
  uint32_t sets = node_at(s[3], AF_equivalence_stmt_ast_equivalence_set_list);
  EXPECT_EQ(extent(list_element(sets, 0)), "(..)");
}

// A variable and a common block may have the same spelling in Fortran. The parser separates them
// by giving the token between slashes a code and a name entry of its own, so that later lookups of
// one do not find the other.
TEST_F(Spec, CommonBlockNamesAreNamesOfTheirOwn) {
  std::vector<uint32_t> s = parse("save a, /a/\ncommon /a/ x");
  ASSERT_EQ(s.size(), 2u);
  uint32_t entities = node_at(s[0], AF_save_stmt_ast_saved_entity_list);
  // Two steps lead from an entity to its token: cell 1 of the entity is the name node, and that
  // node holds the token number.
  int32_t object = node_at(node_at(list_element(entities, 0), 1), AF_name_ast_token);
  int32_t block = node_at(node_at(list_element(entities, 1), 1), AF_name_ast_token);
  EXPECT_EQ(lex_tokens[block].code, COMMON_BLOCK_NAME_TK);
  // Both tokens are spelled a, but they must not share a name entry, or saving the block would
  // look like saving the variable.
  EXPECT_NE(lex_tokens[block].name, lex_tokens[object].name);
  uint32_t blocks = node_at(s[1], AF_common_stmt_ast_common_block_list);
  int32_t common = node_at(node_at(list_element(blocks, 0), AF_common_block_ast_name), AF_name_ast_token);
  EXPECT_EQ(lex_tokens[common].code, COMMON_BLOCK_NAME_TK);
  // The SAVE and the COMMON statement must arrive at the same entry for /a/. A fresh entry for
  // each mention would pass the checks above and still lose the link between the two statements.
  EXPECT_EQ(lex_tokens[common].name, lex_tokens[block].name);
}

TEST_F(Spec, DataSpans) {
  // The first set has an implied DO and a repeat factor, the two parts whose spans are built from
  // several tokens. The second set makes sure that the first one ends at its own slash.
  std::vector<uint32_t> s = parse("data (a(i), i = 1, 10) /10*0/, b /1/");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(extent(s[0]), "data..EOS");
  uint32_t sets = node_at(s[0], AF_data_stmt_ast_data_stmt_set_list);
  uint32_t first = list_element(sets, 0);
  EXPECT_EQ(extent(first), "/../");  // the objects are outside the set's span
  // The implied DO is the one object of the first set, and its span runs from its opening to its
  // closing parenthesis.
  uint32_t ido = list_element(node_at(first, AF_data_stmt_set_ast_data_stmt_object_list), 0);
  EXPECT_EQ(extent(ido), "(..)");
  uint32_t value = list_element(node_at(first, AF_data_stmt_set_ast_data_stmt_value_list), 0);
  // The text means the token 10 up to the token 0, not a range of numbers: the span of a value
  // starts at its repeat factor and takes in the constant.
  EXPECT_EQ(extent(value), "10..0");
}

// A substring of a constant cannot be given a value by DATA. The message covers the constant
// together with its range, from 'abc' to the closing parenthesis, and not the whole statement.
TEST_F(Spec, ConstantSubstringInData) {
  parse("data 'abc'(1:2) /'x'/");
  EXPECT_EQ(message_text(), "3182 'abc'..)\n");
}

// Two kinds of mistake are told apart. Where a name stands in the place of a letter but is too
// long, as in ab, 3163 is given and the name stays in the tree. Where there is no letter or range
// to take, as in 1 or a+b, 3164 is given and the list gets an element 0, so code that walks the
// list has to expect one. In a-1 the start is usable, so the element is a alone and 3163 points at
// the 1.
TEST_F(Spec, ImplicitLetterChecks) {
  // The messages are one text with a line per message: the number, then the first and last token
  // of the place it points to. In (10, 2, 3, 4) the first two values serve as length and kind, and
  // the surplus gives a single message from 3 to 4.
  struct Case {
    const char* source;
    const char* tree;
    const char* messages;
  } cases[] = {
      {"implicit real (ab)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_REAL{letter_spec_list=[ab]}]}", "3163 ab..ab\n"},
      {"implicit real (1)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_REAL{letter_spec_list=[0]}]}", "3164 1..1\n"},
      {"implicit real (a+b)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_REAL{letter_spec_list=[0]}]}", "3164 a..b\n"},
      {"implicit real (a-1)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_REAL{letter_spec_list=[a]}]}", "3163 1..1\n"},
      {"implicit real (ab-c)", "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_REAL{letter_spec_list=[ab-c]}]}", "3163 ab..ab\n"},
      {"implicit character (10, 2, 3) (s)",
       "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=2 length_selector=10 letter_spec_list=[s]}]}", "3183 3..3\n"},
      {"implicit character (10, 2, 3, 4) (s)",
       "IMPLICIT_STMT{implicit_spec_list=[IMPLICIT_CHARACTER{expr=2 length_selector=10 letter_spec_list=[s]}]}", "3183 3..4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The tree is compared as well, because a statement with a wrong letter or a surplus selector
    // value must still yield its IMPLICIT_STMT.
    EXPECT_EQ(one(c.source), c.tree);
    EXPECT_EQ(message_text(), c.messages);
  }
}

TEST_F(Spec, ImplicitSpecificationSpans) {
  // The seven specifications cover the ways a type can end: with a selector in parentheses, with a
  // length after an asterisk, with the name of a derived type, or with the keyword itself.
  std::vector<uint32_t> s = parse(
      "implicit integer (4) (a), integer (kind=4) (b), real (c), character*8 (d), "
      "character (len=2) (e), type(t) (f), double precision (g)");
  ASSERT_EQ(s.size(), 1u);
  uint32_t specs = node_at(s[0], AF_implicit_stmt_ast_implicit_spec_list);
  // From the type keyword to the token that closes the selector; the
  // letters are outside.
  const char* want[] = {"integer..)", "integer..)", "real..real", "character..8",
                        "character..)", "type..)", "double..double"};
  // The loop below reads seven elements from the list and from want, so a wrong length has to end
  // the test first.
  ASSERT_EQ(list_length(specs), 7u);
  // Several of the expected texts are equal, so the index is printed to tell which specification
  // failed.
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(extent(list_element(specs, i)), want[i]) << i;
  EXPECT_EQ(extent(s[0]), "implicit..EOS");
}

TEST_F(Spec, LanguageLevel77Standard) {
  // Set once before the loop, so the whole table is parsed at this level.
  file_options.langlvl.value = kLang77STD;
  // A statement that is new as a whole is reported over its full span with its name in the
  // message, and a "::" in it, as in private :: a, adds no second message. Where just a detail is
  // new, the message is confined to it: the "::" of SAVE and DIMENSION, the selector in
  // parentheses, the type(t), the constant z'ff'. An empty text marks a form that this level
  // accepts, so character*8 passes while character (len=2) does not.
  struct Case {
    const char* source;
    const char* messages;
  } cases[] = {
      {"intent(in) x", "7319(INTENT) intent..EOS\n"},
      {"optional x", "7319(OPTIONAL) optional..EOS\n"},
      {"public", "7319(PUBLIC) public..EOS\n"},
      {"private :: a", "7319(PRIVATE) private..EOS\n"},
      {"save :: a", "7307 ::..::\n"},
      {"save a", ""},
      {"dimension :: a(10)", "7308 ::..::\n"},
      {"dimension a(10)", ""},
      {"allocatable a", "7319(ALLOCATABLE) allocatable..EOS\n"},
      {"pointer p", "7319(POINTER) pointer..EOS\n"},
      {"target t", "7319(TARGET) target..EOS\n"},
      {"namelist /g/ a", "7319(NAMELIST) namelist..EOS\n"},
      {"implicit none", "7319(IMPLICIT NONE) implicit..EOS\n"},
      {"implicit integer (4) (a)", "7306 (..)\n"},
      {"implicit integer (kind=4) (a)", "7306 (..)\n"},
      {"implicit character (len=2) (a)", "7306 (..)\n"},
      {"implicit character (*) (a)", "7306 (..)\n"},
      {"implicit character*8 (a)", ""},
      {"implicit type(t) (a)", "7320 type..)\n"},
      {"data i /z'ff'/", "7159 z'ff'..z'ff'\n"},
      {"parameter (n = 1)", ""},
      {"equivalence (a, b)", ""},
      {"common /c/ a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The resulting nodes are not looked at here, as the level is tested through its messages
    // alone.
    parse(c.source);
    EXPECT_EQ(message_text(), c.messages);
  }
}

}  // namespace
