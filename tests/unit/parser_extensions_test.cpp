// The language extensions: the nodes of each form and its language-level
// message, which only the standard levels (77STD, 90STD, 90PURE) report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/listing.h"
#include "grammar_kit.h"
#include "parser/nodes.h"

namespace {

// Source texts may contain a token written by its code, such as @VAL_TK, which puts that token
// into the stream without a Fortran spelling for it. The helpers parse a complete unit and return
// the node a test is about, or zero after recording a failure.
class Ext : public GramTest {
 protected:
  uint32_t part_of(uint32_t unit) { return at(unit, AF_unit_ast_program_part); }
  std::vector<uint32_t> executable(uint32_t unit) {
    return elements(at(part_of(unit), AF_program_part_ast_execution_part_construct_list));
  }
  // The right-hand side of the assignment "x = TEXT".
  uint32_t value_of(const std::string& text) {
    uint32_t unit = parse("x = " + text + "\nEND\n");
    // The failure is recorded here with the text, so callers can pass the result on without
    // repeating the check; the return below keeps a zero unit from being followed.
    EXPECT_NE(unit, 0u) << text;
    if (unit == 0) return 0;
    return at(executable(unit).at(0), AF_assignment_stmt_ast_expr);
  }
  // The unit statement of a subprogram.
  uint32_t heading(const std::string& text) {
    // The heading needs just an END after it to form a complete unit.
    uint32_t unit = parse(text + "\nEND\n");
    EXPECT_NE(unit, 0u) << text;
    return unit == 0 ? 0 : at(unit, AF_unit_ast_unit_stmt);
  }
  // The level stays in force for later parses until it is set again, so a test that mixes levels
  // has to switch back itself.
  void level(int32_t value) { file_options.langlvl.value = value; }
  // The token index of the first token with this code.
  static int32_t token_of(int code) {
    // The scan covers the tokens from the unit's first one up to lex_index and stops at the first
    // match; zero means that no such token was found.
    for (int32_t t = unit_first_token; t < lex_index; ++t)
      if (lex_tokens[t].code == code) return t;
    return 0;
  }
};

// Each form at each level: 90EXT reports nothing, every standard level
// exactly the one message, at the tokens that the form names.
TEST_F(Ext, LanguageLevelMessagesOnlyUnderTheStandardLevels) {
  // Places are line:column pairs. In "CHARACTER FUNCTION f*(n+1) (y)" the name f is at column 20,
  // the star at 21 and the closing parenthesis of the length at 26, which gives 1:21-1:26. A token
  // written by its code is reported as a single column.
  struct Form {
    const char* text;
    const char* message;  // as message_places() prints it
  } forms[] = {
      {"x = f(@VAL_TK(y))\nEND\n", "7335 1:7-1:7 %VAL"},
      {"x = f(k = @REF_TK(y))\nEND\n", "7335 1:11-1:11 %REF"},
      {"SUBROUTINE s(@VAL_TK(n))\nEND\n", "7335 1:14-1:14 %VAL"},
      {"x = @HOLLERITH_TK\nEND\n", "7330 1:5-1:5"},
      {"CHARACTER FUNCTION f*8 (y)\nEND\n", "7328 1:21-1:22"},
      {"CHARACTER FUNCTION f*(n+1) (y)\nEND\n", "7328 1:21-1:26"},
  };
  for (int32_t lvl : {kLang90EXT, kLang77STD, kLang90STD, kLang90PURE}) {
    for (const Form& f : forms) {
      level(lvl);
      // The form has to parse at all four levels; a standard level adds a message but does not
      // refuse the text.
      EXPECT_NE(parse(f.text), 0u) << f.text;
      // The messages are fetched before the branch, so both outcomes compare the same list.
      std::vector<std::string> got = message_places();
      if (lvl == kLang90EXT)
        EXPECT_TRUE(got.empty()) << f.text;
      else
        EXPECT_EQ(got, std::vector<std::string>{f.message}) << f.text << " at level " << lvl;
    }
  }
}

TEST_F(Ext, QualifiedArguments) {
  uint32_t v = value_of("f(@VAL_TK(y), k = @REF_TK(z + 1), w)");
  // A qualifier sits inside the keyword argument, around the value, and may hold a whole
  // expression such as z + 1.
  EXPECT_EQ(shape(v), "(SUBSCRIPTED_REF f [(VAL_ARG y) (KEYWORD k (REF_ARG (PLUS_OP z 1))) w])");
  auto args = elements(at(v, AF_subscripted_ref_ast_section_subscript_list));
  // The qualifier's span runs from the qualifier to the closing parenthesis.
  EXPECT_EQ(lex_tokens[left_token(args[0])].code, VAL_TK);
  // The qualifier, the opening parenthesis, y and the closing parenthesis are four tokens in a
  // row, so the last one is three after the first.
  EXPECT_EQ(right_token(args[0]), token_of(VAL_TK) + 3);
  // With a keyword the list element is the keyword node, so the qualified argument is reached
  // through its actual argument.
  uint32_t ref = at(args[1], AF_keyword_arg_spec_ast_actual_arg);
  EXPECT_EQ(lex_tokens[left_token(ref)].code, REF_TK);
  EXPECT_EQ(lex_tokens[right_token(ref)].code, RPAREN_TK);
  // The parser leaves the argument index at zero.
  EXPECT_EQ(at(ref, AF_qualified_arg_spec_ast_arg_index), 0u);

  // Dummy arguments in a SUBROUTINE statement get the same VAL_ARG and REF_ARG nodes as actual
  // arguments.
  uint32_t s = heading("SUBROUTINE s(@VAL_TK(n), @REF_TK(m), k)");
  EXPECT_EQ(shape(s), "(SUBROUTINE s [(VAL_ARG n) (REF_ARG m) k])");
  EXPECT_TRUE(messages().empty());
}

TEST_F(Ext, ParenthesisedListsOfThreeAreInvalid) {
  EXPECT_EQ(shape(value_of("f((a, b, c))")), "(SUBSCRIPTED_REF f [(COMPLEX_LITERAL a c)])");
  // Here "x = f(" takes six columns, so the inner list of nine characters runs from 7 to 15. The
  // outer parentheses belong to the reference and are not part of the span.
  EXPECT_EQ(message_places(), std::vector<std::string>{"3171 1:7-1:15"});
  EXPECT_EQ(shape(value_of("(a, b)")), "(COMPLEX_LITERAL a b)");
  EXPECT_EQ(shape(value_of("(a)")), "(PARENTHESIZED_EXPR a)");
  EXPECT_TRUE(messages().empty());
}

TEST_F(Ext, FunctionStatementsWithALengthOrWithoutParentheses) {
  // The last field lists the messages expected at the extension level, with their places. A
  // missing pair of parentheses is reported one column past the text: "FUNCTION f" has ten
  // characters, so 3215 stands at column 11. The other two point at the item concerned: 4010 at
  // the 8 in column 28, a length that DOUBLEPRECISION does not take and the tree drops, and 3216
  // at the result name that repeats the function's own.
  struct Case {
    const char* text;
    const char* shape;
    std::vector<std::string> messages;
  } cases[] = {
      // The length moves into the type: CHARACTER's length selector,
      // INTEGER's kind when it is parenthesised.
      {"CHARACTER FUNCTION f*8 (x)", "(FUNCTION (CHARACTER_STMT 8 [] []) f [x])", {}},
      {"INTEGER FUNCTION f*(4) (x)",
       "(FUNCTION (INTEGER_STMT (PARENTHESIZED_EXPR 4) [] []) f [x])",
       {}},
      {"INTEGER FUNCTION f*4 (x)", "(FUNCTION (INTEGER_STMT [] []) f 4 [x])", {}},
      {"DOUBLEPRECISION FUNCTION f*8 (x)",
       "(FUNCTION (DOUBLEPRECISION_STMT [] []) f [x])",
       {"4010 1:28-1:28"}},
      {"CHARACTER FUNCTION f*8 (x) RESULT (f)",
       "(FUNCTION (CHARACTER_STMT 8 [] []) f [x] f)",
       {"3216 1:36-1:36"}},
      {"CHARACTER FUNCTION f*8 ()", "(FUNCTION (CHARACTER_STMT 8 [] []) f [])", {}},
      // Without its parentheses the statement is repaired.
      {"RECURSIVE FUNCTION f",
       "(RECURSIVE_FUNCTION (RECURSIVE recursive) f [])",
       {"3215 1:21-1:21"}},
      {"FUNCTION f", "(FUNCTION f [])", {"3215 1:11-1:11"}},
      {"CHARACTER FUNCTION f*8", "(FUNCTION (CHARACTER_STMT 8 [] []) f [])", {"3215 1:23-1:23"}},
  };
  for (const Case& c : cases) {
    uint32_t f = heading(c.text);
    EXPECT_EQ(shape(f), c.shape) << c.text;
    EXPECT_EQ(message_places(), c.messages) << c.text;
    // The spans can be read only when a node came back; heading() has already recorded the failure
    // otherwise.
    if (f != 0) {
      EXPECT_EQ(left_token(f), unit_first_token) << c.text;
      // The statement's span includes its end-of-statement token, also in the cases where the
      // parentheses had to be supplied.
      EXPECT_EQ(lex_tokens[right_token(f)].code, EOS_SYMBOL_TK) << c.text;
    }
  }
  // Under a standard level the repair comes first, then the length.
  level(kLang90STD);
  heading("CHARACTER FUNCTION f*8");
  // The comparison is by order as well as by number, so swapping the two reports would fail here.
  EXPECT_EQ(messages(), (std::vector<int>{3215, 7328}));
}

TEST_F(Ext, ExtrinsicPrefixes) {
  uint32_t s = heading("EXTRINSIC (HPF) SUBROUTINE s");
  uint32_t prefix = at(s, AF_subroutine_stmt_ast_extrinsic);
  // The name in parentheses selects the kind of the prefix node, and the node's token is that
  // name, not the word EXTRINSIC.
  EXPECT_EQ(kind_of(prefix), AST_EXTRINSIC_HPF);
  EXPECT_STREQ(text_of(at(prefix, AF_prefix_ast_token)), "hpf");
  EXPECT_EQ(left_token(prefix), unit_first_token);
  // EXTRINSIC, the opening parenthesis, HPF and the closing parenthesis make four tokens, so the
  // prefix ends three after its start.
  EXPECT_EQ(right_token(prefix), unit_first_token + 3);
  EXPECT_EQ(left_token(s), unit_first_token);

  uint32_t f = heading("RECURSIVE EXTRINSIC (HPF_LOCAL) FUNCTION f(x)");
  EXPECT_EQ(kind_of(at(f, AF_function_stmt_ast_extrinsic)), AST_EXTRINSIC_HPF_LOCAL);
  // The two prefixes are stored differently: RECURSIVE changes the kind of the statement node,
  // while EXTRINSIC fills a field of it, so neither displaces the other.
  EXPECT_EQ(kind_of(f), AST_RECURSIVE_FUNCTION);
  EXPECT_TRUE(messages().empty());

  heading("EXTRINSIC (HPF) EXTRINSIC (HPF_LOCAL) SUBROUTINE s");
  // A second EXTRINSIC prefix gives one message even though the two name different kinds.
  EXPECT_EQ(messages(), std::vector<int>{3151});
}

TEST_F(Ext, HollerithConstants) {
  uint32_t v = value_of("@HOLLERITH_TK");
  EXPECT_EQ(kind_of(v), AST_HOLLERITH_LITERAL);
  EXPECT_EQ(lex_tokens[at(v, AF_literal_ast_token)].code, HOLLERITH_TK);
  // A Hollerith constant shares the literal node's layout but has no kind parameter, so that field
  // is zero.
  EXPECT_EQ(at(v, AF_literal_ast_kind_param), 0u);
  EXPECT_TRUE(messages().empty());
}

}  // namespace

namespace {

TEST_F(Ext, QualifiedCallArgumentsAndNum) {
  // The "*10" in the argument list is an alternate return and becomes a LABEL node beside the
  // qualified arguments.
  uint32_t unit =
      parse("CALL s(@VAL_TK(x + 1), k = @REF_TK(y), *10)\n10 READ (5, *, NUM = n) x\nEND\n");
  ASSERT_NE(unit, 0u);
  auto e = executable(unit);
  EXPECT_EQ(shape(e.at(0)),
            "(CALL_STMT s [(VAL_ARG (PLUS_OP x 1)) (KEYWORD k (REF_ARG y)) (LABEL 10)])");
  uint32_t read = e.at(1);
  // A search for the one specifier keeps this check independent of how the rest of the READ
  // statement prints.
  EXPECT_NE(shape(read).find("(NUM n)"), std::string::npos) << shape(read);
  EXPECT_TRUE(messages().empty());
  level(kLang90STD);
  parse("CALL s(@VAL_TK(x), k = @REF_TK(y))\nEND\n");
  // The message comes once per qualified argument, whether or not a keyword precedes it.
  EXPECT_EQ(messages(), (std::vector<int>{7335, 7335}));
}

}  // namespace

namespace {

// Adds access to the specification part, which the helpers of the base class do not reach.
class ExtDecl : public Ext {
 protected:
  // The first declaration of a unit whose text is given.
  uint32_t decl(const std::string& text) {
    uint32_t unit = parse(text + "\nEND\n");
    EXPECT_NE(unit, 0u) << text;
    if (unit == 0) return 0;
    auto d = elements(at(part_of(unit), AF_program_part_ast_declaration_construct_list));
    auto i = elements(at(part_of(unit), AF_program_part_ast_implicit_part_stmt_list));
    // IMPLICIT statements are kept in a list of their own. They go in front, so d[0] is the
    // IMPLICIT statement when there is one and the first other declaration when there is none.
    d.insert(d.begin(), i.begin(), i.end());
    EXPECT_FALSE(d.empty()) << text;
    // An empty list has been recorded as a failure above; zero avoids reading d[0] from it.
    return d.empty() ? 0 : d[0];
  }
};

// Each declaration form: its tree at the default level, and its one
// language-level message under LANGLVL(90STD).
TEST_F(ExtDecl, DeclarationFormsAndTheirMessages) {
  // The number and the span go together. 7319 covers a whole statement and ends one column past
  // its text: "STATIC x, y" has 11 characters and gives 1:1-1:12. 7329 covers the type or
  // attribute, with the bounds in the case of VIRTUAL(10), and 7324 the values with both slashes,
  // as in columns 14 to 24 for "/ 1, 2, 3 /" after "INTEGER a(3) ".
  struct Case {
    const char* text;
    const char* shape;
    const char* message;  // under 90STD
  } cases[] = {
      {"INTEGER*2 i", "(INTEGER_STAR_STMT 2 [] [(ENTITY_DECL i [])])", "7328 1:8-1:9"},
      {"REAL*8 :: r", "(REAL_STAR_STMT 8 [] [(ENTITY_DECL r [])])", "7328 1:5-1:6"},
      {"COMPLEX*16 c", "(COMPLEX_STAR_STMT 16 [] [(ENTITY_DECL c [])])", "7328 1:8-1:10"},
      {"LOGICAL*1 l", "(LOGICAL_STAR_STMT 1 [] [(ENTITY_DECL l [])])", "7328 1:8-1:9"},
      {"BYTE b", "(BYTE_STMT [] [(ENTITY_DECL b [])])", "7329 1:1-1:4 BYTE"},
      {"DOUBLECOMPLEX z", "(DOUBLECOMPLEX_STMT [] [(ENTITY_DECL z [])])",
       "7329 1:1-1:13 DOUBLE COMPLEX"},
      {"DOUBLE COMPLEX z", "(DOUBLECOMPLEX_STMT [] [(ENTITY_DECL z [])])",
       "7329 1:1-1:14 DOUBLE COMPLEX"},
      {"INTEGER, STATIC :: s", "(INTEGER_STMT [(STATIC)] [(ENTITY_DECL s [])])",
       "7329 1:10-1:15 STATIC"},
      {"REAL, AUTOMATIC :: a", "(REAL_STMT [(AUTOMATIC)] [(ENTITY_DECL a [])])",
       "7329 1:7-1:15 AUTOMATIC"},
      {"INTEGER, VOLATILE :: v", "(INTEGER_STMT [(VOLATILE)] [(ENTITY_DECL v [])])",
       "7329 1:10-1:17 VOLATILE"},
      {"REAL, VIRTUAL(10) :: w",
       "(REAL_STMT [(VIRTUAL (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 10)]))] "
       "[(ENTITY_DECL w [])])",
       "7329 1:7-1:17 VIRTUAL"},
      {"INTEGER k / 5 /", "(INTEGER_STMT [] [(ENTITY_DECL k [(DATA_STMT_VALUE 5)])])",
       "7324 1:11-1:15"},
      {"INTEGER a(3) / 1, 2, 3 /",
       "(INTEGER_STMT [] [(ENTITY_DECL a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 3)]) "
       "[(DATA_STMT_VALUE 1) (DATA_STMT_VALUE 2) (DATA_STMT_VALUE 3)])])",
       "7324 1:14-1:24"},
      {"IMPLICIT INTEGER*2 (a-c)",
       "(IMPLICIT_STMT [(IMPLICIT_INTEGER_STAR 2 [(LETTER_SPEC a c)])])", "7328 1:17-1:18"},
      {"IMPLICIT REAL*8 (d)", "(IMPLICIT_STMT [(IMPLICIT_REAL_STAR 8 [(LETTER_SPEC d)])])",
       "7328 1:14-1:15"},
      {"IMPLICIT BYTE (x-z)", "(IMPLICIT_STMT [(IMPLICIT_BYTE [(LETTER_SPEC x z)])])",
       "7329 1:10-1:13 BYTE"},
      {"IMPLICIT DOUBLE COMPLEX (z)", "(IMPLICIT_STMT [(IMPLICIT_DOUBLECOMPLEX [(LETTER_SPEC z)])])",
       "7329 1:10-1:23 DOUBLE COMPLEX"},
      {"IMPLICIT STATIC (s)", "(IMPLICIT_STMT [(IMPLICIT_STATIC [(LETTER_SPEC s)])])",
       "7329 1:10-1:15 STATIC"},
      {"IMPLICIT AUTOMATIC (a)", "(IMPLICIT_STMT [(IMPLICIT_AUTOMATIC [(LETTER_SPEC a)])])",
       "7329 1:10-1:18 AUTOMATIC"},
      {"IMPLICIT UNDEFINED (u)", "(IMPLICIT_STMT [(IMPLICIT_UNDEFINED [(LETTER_SPEC u)])])",
       "7329 1:10-1:18 UNDEFINED"},
      {"STATIC x, y", "(STATIC_STMT [(ENTITY_DECL x []) (ENTITY_DECL y [])])",
       "7319 1:1-1:12 STATIC"},
      {"AUTOMATIC :: z", "(AUTOMATIC_STMT [(ENTITY_DECL z [])])", "7319 1:1-1:15 AUTOMATIC"},
      {"VOLATILE v, /blk/", "(VOLATILE_STMT [v blk])", "7319 1:1-1:18 VOLATILE"},
      {"VIRTUAL a(10), b(5)",
       "(VIRTUAL_STMT [(ARRAY a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 10)])) "
       "(ARRAY b (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 5)]))])",
       "7319 1:1-1:20 VIRTUAL"},
      {"POINTER (p, x), (q, y(10))",
       "(INTEGER_POINTER_STMT [(POINTER_DEF p (OBJECT x)) (POINTER_DEF q (OBJECT y "
       "(EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 10)])))])",
       "7331 1:1-1:27"},
  };
  // Each text is parsed twice, first at the extension level for its tree and its silence, then at
  // 90STD for its message.
  for (const Case& c : cases) {
    uint32_t d = decl(c.text);
    EXPECT_EQ(shape(d), c.shape) << c.text;
    EXPECT_TRUE(messages().empty()) << c.text;
    level(kLang90STD);
    decl(c.text);
    EXPECT_EQ(message_places(), std::vector<std::string>{c.message}) << c.text;
    // Without this the next case would start at 90STD and its check for no messages would fail.
    level(kLang90EXT);
  }
}

TEST_F(ExtDecl, SpansAndLengthsOfTheForms) {
  // INTEGER*2: the span of the type starts at INTEGER; the length is an
  // INT_LITERAL for the digit string.
  uint32_t d = decl("INTEGER*2 i");
  uint32_t len = at(d, AF_intrinsic_declaration_stmt_ast_expr);
  EXPECT_EQ(kind_of(len), AST_INT_LITERAL);
  // The star and the digits do not move the start of the declaration, which stays at the unit's
  // first token.
  EXPECT_EQ(left_token(d), unit_first_token);
  // DOUBLE COMPLEX in two words: one token from DOUBLE to the end of COMPLEX.
  d = decl("DOUBLE COMPLEX z");
  int32_t t = left_token(d);
  EXPECT_EQ(lex_tokens[t].code, DOUBLE_TK);
  // The DOUBLE token is stretched to the end of COMPLEX, while the COMPLEX token still follows it
  // in the token array; that is why the two ends agree.
  EXPECT_EQ(lex_tokens[t].pos.end, lex_tokens[t + 1].pos.end);
  // Two lengths and values between slashes: 3186 on the second length; both
  // length fields hold the first.
  d = decl("CHARACTER c*4(2)*8 / 'a', 'b' /");
  uint32_t e = elements(at(d, AF_character_stmt_ast_entity_decl_list))[0];
  EXPECT_EQ(shape(at(e, AF_entity_decl_ast_length_ext)), "4");
  // These are node indexes, so equality means that both fields point at one shared node, not at
  // two equal copies.
  EXPECT_EQ(at(e, AF_entity_decl_ast_length_ext), at(e, AF_entity_decl_ast_length_selector));
  EXPECT_EQ(extent(at(e, AF_entity_decl_ast_array_spec)), "(..)");
  // The entity's span runs from its name to the slash that closes the values.
  EXPECT_EQ(extent(e), "c../");
  // In "CHARACTER c*4(2)*8" the name is at column 11 and the second length, 8, at column 18.
  EXPECT_EQ(message_places(), std::vector<std::string>{"3186 1:18-1:18"});
  // The integer POINTER statement is traced as pointer_stmt_ast.
  FILE* listing = tmpfile();
  listing_set_stream(listing);
  file_options.fe_dump_ast.value = 8;
  // Capturing starts just before the parse and ends right after it, so the trace holds the output
  // of this one statement.
  testing::internal::CaptureStdout();
  decl("POINTER (p, x)");
  std::string trace = testing::internal::GetCapturedStdout();
  file_options.fe_dump_ast.value = 0;
  // The stream is detached before it is closed, so that nothing written later can go to a closed
  // file.
  listing_set_stream(nullptr);
  fclose(listing);
  EXPECT_NE(trace.find("*** Allocating 4 cells for \"pointer_stmt_ast\""), std::string::npos);
  EXPECT_TRUE(messages().empty());
}

// The IMPLICIT INTEGER*n form checks its letters after its language level,
// the other forms before it.
TEST_F(ExtDecl, ImplicitLetterChecksAndLanguageLevelInOrder) {
  level(kLang90STD);
  decl("IMPLICIT INTEGER*2 (ab)");
  // The letter item "ab" is reported as 3163, and the two numbers must come in this order.
  EXPECT_EQ(messages(), (std::vector<int>{7328, 3163}));
  decl("IMPLICIT REAL*8 (ab)");
  EXPECT_EQ(messages(), (std::vector<int>{3163, 7328}));
  decl("IMPLICIT BYTE (a+b)");
  // "a+b" is a different letter error from "ab" and has its own number, 3164, but it too comes
  // before the level message.
  EXPECT_EQ(messages(), (std::vector<int>{3164, 7329}));
}

TEST_F(ExtDecl, HollerithInData) {
  uint32_t d = decl("DATA h / @HOLLERITH_TK /");
  // The constant lies three levels down: the statement holds sets, a set holds values, and a value
  // node wraps the constant.
  uint32_t set = elements(at(d, AF_data_stmt_ast_data_stmt_set_list))[0];
  uint32_t value = elements(at(set, AF_data_stmt_set_ast_data_stmt_value_list))[0];
  EXPECT_EQ(kind_of(at(value, AF_data_stmt_value_ast_constant)), AST_HOLLERITH_LITERAL);
  EXPECT_TRUE(messages().empty());
  level(kLang77STD);
  decl("DATA h / @HOLLERITH_TK /");
  // The level message for a Hollerith constant in DATA is the same 7330 that an expression gives.
  EXPECT_EQ(messages(), std::vector<int>{7330});
}

TEST_F(ExtDecl, CombinedDirectiveEntities) {
  uint32_t unit = parse("@DIRECTIVE_ORIGIN_TK DISTRIBUTE (BLOCK) :: a(100), b\nEND\n");
  ASSERT_NE(unit, 0u);
  // Directives have their own list in the program part, so decl(), which looks through the
  // declarations and IMPLICIT statements, is not used here.
  auto d = elements(at(part_of(unit), AF_program_part_ast_hpf_specification_directive_list));
  // The count must be exact before d[0] is read.
  ASSERT_EQ(d.size(), 1u);
  // The DISTRIBUTE attribute is stored once for the whole entity list. Bounds belong to the single
  // entity: a has a shape of 100, and b has none.
  EXPECT_EQ(shape(d[0]),
            "(COMBINED_DIRECTIVE [(DISTRIBUTE (DIST_ATTRIBUTE_STUFF (DIST_FORMAT_CLAUSE "
            "[(BLOCK_DIST)])))] [(ENTITY_DECL a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC "
            "[(SHAPE_SPEC 100)]) []) (ENTITY_DECL b [])])");
  EXPECT_TRUE(messages().empty());
}

}  // namespace
