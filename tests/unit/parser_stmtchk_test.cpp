// The checks and reshapings that statement actions share (subprogram
// prefixes, I/O specifiers without keywords, IMPLICIT letters, structure
// components, entity initializers), and the actions whose productions
// belong to the DATA, COMMON and declaration statements.
#include "parser/stmtchk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"
#include "parser/spans.h"

// Each action takes no arguments: it reads its right-hand side from PARSE_STACK, starting at
// rhs_start, and leaves its result in the first of those slots, which is why the fixture's run()
// has to prepare both before a call. The declarations stand outside the unnamed namespace, since
// inside it they would name other functions, local to this file.
void signed_int_literal_action();
void signed_real_literal_action();
void complex_literal_action();
void common_block_name_action();
void array_spec_action();
void paren_array_spec_action();

namespace {

// Builds tokens and nodes by hand, so that a check can be called directly on one small shape
// without a source text that leads to it. Node references are plain cell numbers, and a cell
// holding 0 means that the part is absent.
class StmtChecks : public GramTest {
 protected:
  void SetUp() override {
    GramTest::SetUp();
    ast_test_reset();
  }
  int32_t tok(const char* text, int code = IDENTIFIER_TK) { return test_token(text, code, ++line_); }
  uint32_t name(const char* text) { return test_node(AST_NAME, {0, 0, tok(text)}); }
  // A kind_param of 0 leaves the literal without a kind. For 100_4 the caller passes the node of
  // the literal 4.
  uint32_t literal(const char* text, uint32_t kind_param = 0) {
    return test_node(AST_INT_LITERAL, {0, 0, tok(text, DIGIT_STRING_TK), kind_param});
  }
  // All prefixes have the text "p", so tests tell them apart by node or token number. The one
  // token is both the start and the end of the span.
  uint32_t prefix(int32_t kind) {
    int32_t t = tok("p");
    return test_node(kind, {t, new_span(t, t)});
  }
  // Also used for SUBROUTINE and FUNCTION statements. The span has no fixed place in a statement
  // record, so its cell is looked up by kind.
  uint32_t type_stmt(int32_t kind) {
    uint32_t node = new_ast_record(kind).raw();
    int32_t t = tok("type");
    ast_cell(node + stmt_span_cell(kind)) = static_cast<int32_t>(new_span(t, t));
    return node;
  }
  uint32_t function_with_length(uint32_t length) {
    uint32_t f = type_stmt(AST_FUNCTION);
    ast_cell(f + AF_function_stmt_ast_length) = static_cast<int32_t>(length);
    return f;
  }
  uint32_t parens(uint32_t e) {
    return test_node(AST_PARENTHESIZED_EXPR, {0, 0, e, new_span(tok("("), tok(")"))});
  }
  // Runs an action over a right-hand side of the given values; $$.
  static int32_t run(void (*action)(), std::vector<int32_t> values) {
    // The vector is the function's own copy, so an action may overwrite its slots without changing
    // the caller's values. PARSE_STACK is put back before the return, because the copy is gone
    // afterwards and the pointer would dangle.
    int32_t* saved = PARSE_STACK;
    PARSE_STACK = values.data();
    rhs_start = 0;
    action();
    PARSE_STACK = saved;
    return values[0];
  }
  uint32_t line_ = 0;
};

TEST_F(StmtChecks, SubroutinePrefixes) {
  uint32_t s = type_stmt(AST_SUBROUTINE);
  uint32_t rec = prefix(AST_RECURSIVE), pure = prefix(AST_PURE);
  // Two RECURSIVE prefixes give one 3151. Messages are taken by messages(), so the next
  // expectation holds only what was reported after this one.
  apply_subroutine_prefixes(s, test_list({rec, prefix(AST_RECURSIVE), pure}));
  EXPECT_EQ(messages(), std::vector<int>{3151});
  // RECURSIVE changes the code of the statement itself, besides filling a cell. PURE fills its
  // cell only.
  EXPECT_EQ(ast_cell(s), AST_RECURSIVE_SUBROUTINE);
  EXPECT_EQ(at(s, AF_subroutine_stmt_ast_recursive), rec);  // the first stays
  EXPECT_EQ(at(s, AF_subroutine_stmt_ast_pure), pure);
  s = type_stmt(AST_SUBROUTINE);
  uint32_t ext = prefix(AST_EXTRINSIC_HPF);
  // A type is no prefix for a subroutine and gives 3152, but the rest of the list is still
  // applied: EXTRINSIC, which follows it, reaches its cell.
  apply_subroutine_prefixes(s, test_list({type_stmt(AST_INTEGER_STMT), ext}));
  EXPECT_EQ(messages(), std::vector<int>{3152});
  EXPECT_EQ(at(s, AF_subroutine_stmt_ast_extrinsic), ext);
  EXPECT_EQ(ast_cell(s), AST_SUBROUTINE);

  uint32_t type = type_stmt(AST_INTEGER_STMT);
  // The two kinds of list element keep their first token in different places: a type statement in
  // its span, a prefix in a token cell. An empty list has no first token and gives 0.
  EXPECT_EQ(first_prefix_token(test_list({type, rec})), stmt_left_token(type));
  EXPECT_EQ(first_prefix_token(test_list({rec, type})), ast_cell(rec + AF_prefix_ast_token));
  EXPECT_EQ(first_prefix_token(new_list_head().raw()), 0);
}

TEST_F(StmtChecks, FunctionPrefixesTakeTheLength) {
  // CHARACTER*4 FUNCTION F*8: the length of the name replaces the type's.
  uint32_t chr = type_stmt(AST_CHARACTER_STMT);
  ast_cell(chr + AF_character_stmt_ast_length_selector) = static_cast<int32_t>(literal("4"));
  uint32_t eight = literal("8");
  uint32_t f = function_with_length(eight);
  apply_function_prefixes(f, test_list({chr}));
  EXPECT_EQ(messages(), std::vector<int>{3151});
  EXPECT_EQ(at(chr, AF_character_stmt_ast_length_selector), eight);
  // The length is moved, not shared: once the type has it, the function's cell is 0.
  EXPECT_EQ(at(f, AF_function_stmt_ast_length), 0u);
  EXPECT_EQ(at(f, AF_function_stmt_ast_type_declaration_stmt), chr);

  // The flags say where the length ends up: "moved" in the type's kind cell, "kept" in the
  // function's cell. With both false it is reported and dropped. INTEGER takes "(4)" as its kind,
  // while a bare "4" stays with the function and gives no message.
  const struct {
    int32_t type;
    const char* length;  // "(4)", "(*)" or "4"
    std::vector<int> expected;
    bool moved, kept;
  } cases[] = {
      {AST_INTEGER_STMT, "(4)", {}, true, false},
      {AST_INTEGER_STMT, "4", {}, false, true},
      {AST_LOGICAL_STMT, "(*)", {5001}, false, false},
      {AST_TYPE_STMT, "4", {4010}, false, false},
      {AST_DOUBLEPRECISION_STMT, "(8)", {4010}, false, false},
  };
  for (auto& c : cases) {
    uint32_t type = type_stmt(c.type);
    std::string text = c.length;
    uint32_t length;
    // The text "(*)" is compared as a whole first, because it also begins with a parenthesis and
    // would otherwise be built as a literal. Only the form is taken from the text; the number is 4
    // in both literal branches.
    if (text == "(*)")
      length = parens(test_node(AST_STAR, {tok("*")}));
    else if (text[0] == '(')
      length = parens(literal("4"));
    else
      length = literal("4");
    f = function_with_length(length);
    uint32_t rec = prefix(AST_RECURSIVE);
    // RECURSIVE stands before the type in each row, which shows that the statement's code changes
    // whatever becomes of the length.
    apply_function_prefixes(f, test_list({rec, type}));
    EXPECT_EQ(messages(), c.expected) << text;
    EXPECT_EQ(ast_cell(f), AST_RECURSIVE_FUNCTION);
    EXPECT_EQ(at(f, AF_function_stmt_ast_length), c.kept ? length : 0u) << text;
    // For the other types the function's cell alone is checked, since their rows expect the length
    // to go nowhere.
    if (c.type == AST_INTEGER_STMT) {
      EXPECT_EQ(at(type, AF_intrinsic_declaration_stmt_ast_expr), c.moved ? length : 0u) << text;
    }
  }
  // A kind already given is reported before it is replaced.
  uint32_t integer = type_stmt(AST_INTEGER_STMT);
  ast_cell(integer + AF_intrinsic_declaration_stmt_ast_expr) = static_cast<int32_t>(literal("2"));
  apply_function_prefixes(function_with_length(parens(literal("8"))), test_list({integer}));
  EXPECT_EQ(messages(), std::vector<int>{3151});
}

TEST_F(StmtChecks, PositionalInputOutputSpecifiers) {
  // The 0 is the keyword token: these specifiers were written without one.
  auto spec = [&](int32_t kind, uint32_t value) { return new_io_spec(kind, 0, value); };
  uint32_t unit = spec(AST_NO_IO_KEY, literal("5")), fmt = spec(AST_NO_IO_KEY, literal("100"));
  // For (5, 100) the first value becomes the unit and the second the format. A digit string in
  // second place is a statement label, so the literal 100 is replaced by a label node whose name
  // entry has the code LABEL_TK.
  unit_and_format_from_positionals(test_list({unit, fmt}));
  EXPECT_EQ(ast_cell(unit), AST_UNIT);
  EXPECT_EQ(ast_cell(fmt), AST_FMT);
  uint32_t label = at(fmt, AF_io_spec_ast_expr_star_or_label);
  EXPECT_EQ(ast_cell(label), AST_LABEL);
  EXPECT_EQ(name_info[lex_tokens[ast_cell(label + 1)].name].code, LABEL_TK);

  unit = spec(AST_NO_IO_KEY, literal("5"));
  // A name in second place may be a format or a namelist group. The syntax cannot decide this, so
  // the specifier gets a code that covers both.
  uint32_t nml = spec(AST_NO_IO_KEY, name("nl"));
  unit_and_format_from_positionals(test_list({unit, nml}));
  EXPECT_EQ(ast_cell(nml), AST_FMT_OR_NML);

  // A label has no kind, so 100_4 is reported with 3184, and is still turned into a label.
  uint32_t kinded = spec(AST_NO_IO_KEY, literal("100", literal("4")));
  unit_and_format_from_positionals(test_list({spec(AST_NO_IO_KEY, literal("5")), kinded}));
  EXPECT_EQ(messages(), std::vector<int>{3184});
  EXPECT_EQ(ast_cell(at(kinded, AF_io_spec_ast_expr_star_or_label)), AST_LABEL);

  // After UNIT= the second stays without a keyword.
  uint32_t second = spec(AST_NO_IO_KEY, literal("100"));
  unit_and_format_from_positionals(test_list({spec(AST_UNIT, literal("5")), second}));
  EXPECT_EQ(ast_cell(second), AST_NO_IO_KEY);

  uint32_t only = spec(AST_NO_IO_KEY, literal("8"));
  uint32_t other = spec(AST_NO_IO_KEY, literal("9"));
  unit_from_first_positional(test_list({only, other}));
  EXPECT_EQ(ast_cell(only), AST_UNIT);
  EXPECT_EQ(ast_cell(other), AST_NO_IO_KEY);

  // The span: from the keyword, or from the value.
  int32_t kw = tok("iostat");
  uint32_t v = name("ios");
  uint32_t s = new_io_spec(AST_IOSTAT, kw, v);
  EXPECT_EQ(left_token(s), kw);
  // The value is a single token, so its left token is also the right end of the specifier.
  EXPECT_EQ(right_token(s), left_token(v));
  EXPECT_TRUE(messages().empty());
}

TEST_F(StmtChecks, ImplicitLetterLists) {
  // The letter lists are parsed as expressions first.
  uint32_t unit = parse("x = (/ a-h, o - z, ab, a+b, q /)\nEND\n");
  ASSERT_NE(unit, 0u);
  uint32_t part = at(unit, AF_unit_ast_program_part);
  uint32_t x = elements(at(part, AF_program_part_ast_execution_part_construct_list))[0];
  uint32_t list = at(at(x, AF_assignment_stmt_ast_expr), AF_array_constructor_ast_object_or_value_list);
  // The list is converted in place and read again below. A range such as a-h arrives as a
  // subtraction and becomes one letter specification with two letter tokens.
  convert_letter_specs(list);
  std::vector<std::string> got;
  for (uint32_t e : elements(list)) {
    EXPECT_EQ(ast_cell(e), AST_LETTER_SPEC);
    int32_t a = ast_cell(e + 1), b = ast_cell(e + 2);
    // Token 0 means no letter. A single q prints as "q-0", ab keeps its token although it is
    // reported, and a+b is left with neither letter, "0-0".
    got.push_back(std::string(a ? text_of(a) : "0") + "-" + (b ? text_of(b) : "0"));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a-h", "o-z", "ab-0", "0-0", "q-0"}));
  EXPECT_EQ(messages(), (std::vector<int>{3163, 3164}));
  EXPECT_EQ(letter_of(literal("1")), 0);
  EXPECT_EQ(messages(), std::vector<int>{3163});

  // Even an empty list gets a node with a span of its own.
  uint32_t spec = new_assumed_size_spec(test_list({}));
  EXPECT_EQ(ast_cell(spec), AST_ASSUMED_SIZE_SPEC);
  EXPECT_EQ(ast_cell(at(spec, AF_assumed_size_spec_ast_span)), AST_SPAN);
}

TEST_F(StmtChecks, StructureComponents) {
  uint32_t n = name("a");
  EXPECT_EQ(check_structure_component(n), n);
  uint32_t ref = test_node(AST_SUBSCRIPTED_REF, {0, 0, name("s"), test_list({}), new_span(tok("("), tok(")"))});
  int32_t t1 = tok("1"), t2 = tok("2");
  uint32_t range = test_node(AST_SUBSCRIPT_TRIPLET, {0, 0, 0, new_span(t1, t2)});
  uint32_t sub = test_node(AST_SUBSTRING, {0, 0, ref, range, new_span(t1, t2)});
  // The result matters, not just the message: for a substring the caller gets back the reference
  // below it, and has to go on with that.
  EXPECT_EQ(check_structure_component(sub), ref);
  EXPECT_EQ(messages(), std::vector<int>{3196});
  check_structure_component(literal("1"));
  EXPECT_EQ(messages(), std::vector<int>{3195});

  uint32_t text = test_node(AST_CHAR_LITERAL, {0, 0, tok("'abc'", CHAR_LITERAL_CONSTANT_TK)});
  uint32_t constant = test_node(AST_SUBSTRING, {0, 0, text, range, new_span(t1, t2)});
  check_constant_substring(constant);
  // Both substrings share one range and differ only in their parent, a character literal or a
  // reference, and just one 3182 is expected for the two calls.
  check_constant_substring(sub);
  EXPECT_EQ(messages(), std::vector<int>{3182});
}

TEST_F(StmtChecks, EntityInitializers) {
  uint32_t plain = test_node(AST_ENTITY_DECL, {name("a")});
  // The sixth value is the initializer. An entity without one, like the first in the list, gives
  // no message.
  uint32_t first = test_node(AST_ENTITY_DECL, {name("b"), 0, 0, 0, 0, literal("1")});
  uint32_t second = test_node(AST_ENTITY_DECL, {name("c"), 0, 0, 0, 0, literal("2")});
  for (uint32_t e : {plain, first, second}) {
    int32_t t = tok("e");
    ast_cell(e + AF_entity_decl_ast_span) = static_cast<int32_t>(new_span(t, t));
  }
  check_entity_initializers(test_list({plain, first, second}));
  EXPECT_EQ(messages(), std::vector<int>{3191});  // once, for the first
  check_entity_initializers(test_list({plain}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(StmtChecks, ConstantsOfDataValues) {
  // DATA x /-1.5/ and /+1.5/; -1 as a signed integer.
  int32_t minus = tok("-", MINUS_TK);
  uint32_t real = test_node(AST_REAL_LITERAL, {0, 0, tok("1.5", REAL_LITERAL_CONSTANT_TK)});
  // Slot 0 is the sign and slot 1 the literal. The literal is changed in place and returned, so
  // the sign gets no node of its own.
  EXPECT_EQ(static_cast<uint32_t>(run(signed_real_literal_action, {minus, (int32_t)real})), real);
  EXPECT_EQ(ast_cell(real), AST_NEG_REAL_LITERAL);
  EXPECT_EQ(lex_tokens[ast_cell(real + 3)].code, NEGATIVE_REAL_TK);
  uint32_t plus = test_node(AST_REAL_LITERAL, {0, 0, tok("1.5", REAL_LITERAL_CONSTANT_TK)});
  // A 0 in the sign slot stands for no minus, and the literal keeps its code.
  run(signed_real_literal_action, {0, (int32_t)plus});
  EXPECT_EQ(ast_cell(plus), AST_REAL_LITERAL);
  uint32_t one = literal("1");
  run(signed_int_literal_action, {minus, (int32_t)one});
  EXPECT_EQ(ast_cell(one), AST_NEG_INT_LITERAL);
  // For the integer it is the name entry that is checked for the negative code; for the real above
  // it was the token.
  EXPECT_EQ(name_info[lex_tokens[ast_cell(one + 3)].name].code, NEGATIVE_INT_TK);

  // ( real , imaginary )
  int32_t open = tok("("), close = tok(")");
  // The result lands in slot 0, over the opening parenthesis, so the action needs that token for
  // the span before it stores the node.
  uint32_t c = static_cast<uint32_t>(
      run(complex_literal_action, {open, (int32_t)literal("1"), tok(","), (int32_t)literal("2"), close}));
  EXPECT_EQ(shape(c), "(COMPLEX_LITERAL 1 2)");
  EXPECT_EQ(left_token(c), open);
  EXPECT_EQ(right_token(c), close);
}

TEST_F(StmtChecks, CommonBlockNamesAndArraySpecifications) {
  int32_t t = tok("end", END_TK);
  // A keyword may name a common block. Both the token and its name entry are recoded, so END is no
  // longer seen as a keyword through either.
  uint32_t n = static_cast<uint32_t>(run(common_block_name_action, {t}));
  EXPECT_EQ(ast_cell(n), AST_NAME);
  EXPECT_EQ(lex_tokens[t].code, COMMON_BLOCK_NAME_TK);
  EXPECT_EQ(name_info[lex_tokens[t].name].code, COMMON_BLOCK_NAME_TK);

  uint32_t shapes = test_list({test_node(AST_SHAPE_SPEC, {0, literal("10")})});
  uint32_t spec = static_cast<uint32_t>(run(array_spec_action, {(int32_t)shapes}));
  EXPECT_EQ(ast_cell(spec), AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC);
  int32_t open = tok("("), close = tok(")");
  // The parentheses add no node: the same specification comes back with its span widened to take
  // them in.
  EXPECT_EQ(static_cast<uint32_t>(run(paren_array_spec_action, {open, (int32_t)spec, close})), spec);
  EXPECT_EQ(left_token(spec), open);
  EXPECT_EQ(right_token(spec), close);
}

}  // namespace
