// Procedures: FUNCTION and SUBROUTINE statements with their prefixes and
// RESULT, their units and END statements, ENTRY, RETURN and CONTAINS;
// interface blocks, EXTERNAL, INTRINSIC and CALL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"

namespace {

// The tests here parse whole program units from source text and compare the tree in its printed
// shape together with the numbers of the messages. A unit number of 0 means that the parse failed,
// which is different from a parse that reports errors and still yields a tree.
class Procs : public OutlineTest {
 protected:
  uint32_t heading(uint32_t unit) { return at(unit, AF_unit_ast_unit_stmt); }
  // The declarations of the unit's program part.
  std::string declarations(uint32_t unit) {
    std::string s;
    // The shapes follow source order with one space between them, so a unit with a single
    // declaration gives just that declaration's shape.
    for (uint32_t d : elements(at(part_of(unit), AF_program_part_ast_declaration_construct_list)))
      s += (s.empty() ? "" : " ") + shape(d);
    return s;
  }
};

// One source text with the shape and the messages expected for it. The messages must match in
// number and order. A test that checks messages alone leaves the shape empty.
struct Case {
  const char* text;
  const char* shape;
  std::vector<int> messages;
};

TEST_F(Procs, Headings) {
  // The shape lists the prefixes in a fixed order, whatever the source order: type, RECURSIVE,
  // PURE. So PURE LOGICAL RECURSIVE gives LOGICAL_STMT, RECURSIVE, PURE. RECURSIVE also changes
  // the kind of the heading. A repeated RECURSIVE is kept once, and a type before SUBROUTINE is
  // dropped, both with a message. A wrong name on the END statement is reported without harm to
  // the heading.
  const Case cases[] = {
      {"RECURSIVE PURE FUNCTION f(x) RESULT(r)\nEND\n",
       "(RECURSIVE_FUNCTION (RECURSIVE recursive) (PURE pure) f [x] r)", {}},
      {"FUNCTION f(x) RESULT(f)\nEND\n", "(FUNCTION f [x] f)", {3216}},
      {"FUNCTION f()\nEND FUNCTION f\n", "(FUNCTION f [])", {}},
      {"RECURSIVE RECURSIVE SUBROUTINE s\nEND\n", "(RECURSIVE_SUBROUTINE (RECURSIVE recursive) s [])",
       {3151}},
      {"PURE SUBROUTINE s (x, *)\nEND SUBROUTINE\n", "(SUBROUTINE (PURE pure) s [x (STAR *)])", {}},
      {"SUBROUTINE s ()\nEND\n", "(SUBROUTINE s [])", {}},
      {"SUBROUTINE p\nEND SUBROUTINE q\n", "(SUBROUTINE p [])", {3222}},
      {"FUNCTION f()\nENDFUNCTION g\n", "(FUNCTION f [])", {3219}},
      // A type specification among the prefixes.
      {"INTEGER FUNCTION f(x)\nEND\n", "(FUNCTION (INTEGER_STMT [] []) f [x])", {}},
      {"CHARACTER*8 FUNCTION f()\nEND\n", "(FUNCTION (CHARACTER_STMT 8 [] []) f [])", {}},
      {"CHARACTER(LEN=*) FUNCTION f()\nEND\n",
       "(FUNCTION (CHARACTER_STMT (STAR *) [] []) f [])", {}},
      {"DOUBLE PRECISION FUNCTION f()\nEND\n", "(FUNCTION (DOUBLEPRECISION_STMT [] []) f [])", {}},
      {"TYPE(t) FUNCTION f()\nEND\n", "(FUNCTION (TYPE_STMT t [] []) f [])", {}},
      {"RECURSIVE REAL(8) FUNCTION f(x)\nEND\n",
       "(RECURSIVE_FUNCTION (REAL_STMT 8 [] []) (RECURSIVE recursive) f [x])", {}},
      {"REAL(KIND=8) RECURSIVE FUNCTION f(x)\nEND\n",
       "(RECURSIVE_FUNCTION (REAL_STMT 8 [] []) (RECURSIVE recursive) f [x])", {}},
      {"PURE LOGICAL RECURSIVE FUNCTION f()\nEND\n",
       "(RECURSIVE_FUNCTION (LOGICAL_STMT [] []) (RECURSIVE recursive) (PURE pure) f [])", {}},
      {"RECURSIVE INTEGER SUBROUTINE s\nEND\n", "(RECURSIVE_SUBROUTINE (RECURSIVE recursive) s [])",
       {3152}},
  };
  for (const Case& c : cases) {
    uint32_t unit = parse(c.text);
    // The test for 0 keeps the heading from being read out of a unit that does not exist, and a
    // failed parse shows up as a plain mismatch.
    EXPECT_EQ(unit == 0 ? "no parse" : shape(heading(unit)), c.shape) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
  // The span of a heading starts at its first prefix.
  uint32_t unit = parse("RECURSIVE PURE FUNCTION f(x) RESULT(r)\nEND\n");
  EXPECT_EQ(text_of(stmt_left_token(heading(unit))), std::string("recursive"));
  parse("FUNCTION f(x) RESULT(f)\nEND\n");
  // Column 22 is the f inside RESULT(f), so the message points at the result name and not at the
  // function name in column 10.
  EXPECT_EQ(message_places(), std::vector<std::string>{"3216 1:22-1:22"});
  // Beside type declarations: in a program part, after CONTAINS and in an
  // interface body, the token after the type tells the two apart.
  for (const char* text :
       {"INTEGER i\nINTERFACE\nREAL FUNCTION g(x)\nREAL x\nEND FUNCTION\nEND INTERFACE\n"
        "i = 1\nCONTAINS\nCHARACTER*4 FUNCTION h()\nINTEGER j\nEND FUNCTION\nEND\n",
        "MODULE m\nINTEGER k\nCONTAINS\nINTEGER RECURSIVE FUNCTION f(n)\nINTEGER n\n"
        "END FUNCTION\nEND MODULE\n"}) {
    EXPECT_NE(parse(text), 0u) << text;
    EXPECT_EQ(messages(), std::vector<int>{}) << text;
  }
  // The span of a typed heading starts at its type.
  unit = parse("CHARACTER*8 RECURSIVE FUNCTION f()\nEND\n");
  EXPECT_EQ(text_of(stmt_left_token(heading(unit))), std::string("character"));
}

// The END statements of module and internal subprograms must name their
// kind; those of external ones need not.
TEST_F(Procs, EndOfSubprograms) {
  const Case cases[] = {
      {"MODULE m\nCONTAINS\nFUNCTION f()\nEND\nEND MODULE\n", "", {3217}},
      {"MODULE m\nCONTAINS\nSUBROUTINE s\nEND\nEND MODULE\n", "", {3220}},
      {"MODULE m\nCONTAINS\nSUBROUTINE s\nEND SUBROUTINE s\nEND MODULE\n", "", {}},
      {"PROGRAM p\nCONTAINS\nFUNCTION f()\nEND FUNCTION\nEND\n", "", {}},
      {"FUNCTION f()\nEND\n", "", {}},
      {"PROGRAM p\nCONTAINS\nEND\n", "", {3148}},
      {"MODULE m\nCONTAINS\nEND MODULE\n", "", {3149}},
  };
  for (const Case& c : cases) {
    // The errors in this table are not fatal: a unit is built in spite of them.
    EXPECT_NE(parse(c.text), 0u) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
  parse("MODULE m\nCONTAINS\nFUNCTION f()\nEND\nEND MODULE\n");
  EXPECT_EQ(message_places(), std::vector<std::string>{"3217 4:4-4:4"});
}

TEST_F(Procs, EntryAndReturn) {
  uint32_t unit = parse(
      "SUBROUTINE s (a)\nENTRY e\nENTRY f ()\nENTRY g (a, *) RESULT (g)\nx = 1\nRETURN\nRETURN 2\n"
      "END\n");
  // The message is for RESULT (g), which repeats the name of its own ENTRY. The shape below shows
  // that the result name is kept all the same.
  EXPECT_EQ(messages(), std::vector<int>{3223});
  std::string entries;
  for (uint32_t e : elements(at(part_of(unit), AF_program_part_ast_entry_stmt_list)))
    entries += shape(e) + " ";
  EXPECT_EQ(entries, "(ENTRY_STMT e []) (ENTRY_STMT f []) (ENTRY_STMT g [a (STAR *)] g) ");
  // The ENTRY statements come before the first executable statement, so they do not appear in the
  // outline.
  EXPECT_EQ(outline(unit), "ASSIGNMENT_STMT RETURN_STMT RETURN_STMT END_SUBROUTINE_STMT");
  // Index 0 is the assignment and 1 the plain RETURN, which makes 2 the RETURN with an expression.
  EXPECT_EQ(shape(statements(unit).at(2)), "(RETURN_STMT 2)");
  // An ENTRY inside a construct is reported and left out.
  parse("SUBROUTINE s\nDO i = 1, 2\nENTRY e\nEND DO\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{3224});
}

// The dummy arguments of the heading and of ENTRY statements are marked, so
// that those used with subscripts are collected for the program part.
TEST_F(Procs, DummiesUsedWithSubscripts) {
  // x and z are used with a subscript, u without one and v with a range. The two with a plain
  // subscript are collected, in order of use, whether the dummy comes from the heading or from the
  // ENTRY statement.
  uint32_t unit = parse("SUBROUTINE s (x, *, u)\nENTRY e (z, v)\nx(1) = 0\nz(2) = 0\nu = 0\nv(1:2) = 0\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{});
  std::string names;
  for (uint32_t n : elements(at(part_of(unit), AF_program_part_ast_indexed_dummy_name_list)))
    names += shape(n) + " ";
  EXPECT_EQ(names, "x z ");
}

TEST_F(Procs, InterfaceBlocks) {
  // The two lists in the shape are the interface bodies and the MODULE PROCEDURE statements. An
  // interface body may close with a plain END, as SUBROUTINE s does here, whereas a module
  // subprogram gets a message for that. The END statement is printed twice, since both the body's
  // program part and the unit refer to it.
  const Case cases[] = {
      {"INTERFACE\nEND INTERFACE\n", "(INTERFACE [] [] (END_INTERFACE_STMT))", {}},
      {"INTERFACE g\nMODULE PROCEDURE a, b\nEND INTERFACE\n",
       "(INTERFACE g [] [(MODULE_PROCEDURE_STMT [a b])] (END_INTERFACE_STMT))", {}},
      {"INTERFACE OPERATOR (.plus.)\nENDINTERFACE\n",
       "(INTERFACE DEFINED_OP [] [] (END_INTERFACE_STMT))", {}},
      {"INTERFACE OPERATOR (+)\nEND INTERFACE\n", "(INTERFACE PLUS_OP [] [] (END_INTERFACE_STMT))",
       {}},
      {"INTERFACE ASSIGNMENT (=)\nEND INTERFACE\n",
       "(INTERFACE DEFINED_ASSIGNMENT [] [] (END_INTERFACE_STMT))", {}},
      {"INTERFACE\nFUNCTION f (x)\nEND FUNCTION f\nSUBROUTINE s\nEND\nEND INTERFACE\n",
       "(INTERFACE [(FUNCTION_UNIT (FUNCTION f [x]) (PROGRAM_PART [] [] [] [] [] [] [] [] [] [] [] [] [] "
       "[(END_FUNCTION_STMT f)] [] [] []) [] (END_FUNCTION_STMT f)) (SUBROUTINE_UNIT (SUBROUTINE s []) "
       "(PROGRAM_PART [] [] [] [] [] [] [] [] [] [] [] [] [] [(END_SUBROUTINE_STMT)] [] [] []) [] "
       "(END_SUBROUTINE_STMT))] [] (END_INTERFACE_STMT))",
       {}},
      {"INTERFACE\nFUNCTION f ()\nEND FUNCTION g\nEND INTERFACE\n",
       "(INTERFACE [(FUNCTION_UNIT (FUNCTION f []) (PROGRAM_PART [] [] [] [] [] [] [] [] [] [] [] [] [] "
       "[(END_FUNCTION_STMT g)] [] [] []) [] (END_FUNCTION_STMT g))] [] (END_INTERFACE_STMT))",
       {3219}},
  };
  for (const Case& c : cases) {
    // The added END closes the main program around the block, so the block is the sole declaration
    // of that unit.
    uint32_t unit = parse(std::string(c.text) + "END\n");
    EXPECT_EQ(unit == 0 ? "no parse" : declarations(unit), c.shape) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
  // The block spans from INTERFACE to the last token of END INTERFACE.
  uint32_t unit = parse("INTERFACE\nEND INTERFACE\nEND\n");
  uint32_t block = elements(at(part_of(unit), AF_program_part_ast_declaration_construct_list)).at(0);
  EXPECT_EQ(text_of(stmt_left_token(block)), std::string("interface"));
  // Token numbers are compared here, not texts, so it must be the very same token.
  EXPECT_EQ(stmt_right_token(block), stmt_right_token(at(block, AF_interface_block_ast_end_stmt)));
}

TEST_F(Procs, CallExternalIntrinsic) {
  // CALL s and CALL s () give the same tree. An argument such as *10 becomes a LABEL, also behind
  // a keyword. The name UNIT is an ordinary argument keyword here, although I/O statements use it
  // too.
  const Case cases[] = {
      {"CALL s", "(CALL_STMT s [])", {}},
      {"CALL s ()", "(CALL_STMT s [])", {}},
      {"CALL s (1, *10, x = 2, y = *20, a(1:2))",
       "(CALL_STMT s [1 (LABEL 10) (KEYWORD x 2) (KEYWORD y (LABEL 20)) "
       "(SUBSCRIPTED_REF a [(SUBSCRIPT_TRIPLET 1 2)])])",
       {}},
      {"CALL s (UNIT = 1)", "(CALL_STMT s [(KEYWORD unit 1)])", {}},
  };
  for (const Case& c : cases) {
    uint32_t unit = parse(std::string(c.text) + "\nEND\n");
    EXPECT_EQ(unit == 0 ? "no parse" : shape(statements(unit).at(0)), c.shape) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
  uint32_t unit = parse("EXTERNAL f, g\nINTRINSIC sin\nEND\n");
  EXPECT_EQ(declarations(unit), "(EXTERNAL_STMT [f g]) (INTRINSIC_STMT [sin])");
  EXPECT_EQ(messages(), std::vector<int>{});
}

TEST_F(Procs, LanguageLevel) {
  file_options.langlvl.value = kLang77STD;
  parse("CALL s (1, x = 2)\nEND\n");
  // Column 12 is the x of x = 2. The argument 1 without a keyword draws no message.
  EXPECT_EQ(message_places(), std::vector<std::string>{"7316 1:12-1:12"});
  parse("INTERFACE\nEND INTERFACE\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{7315});
  parse("PURE SUBROUTINE s\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{7317});
  parse("FUNCTION f() RESULT (r)\nEND FUNCTION\n");
  // Both RESULT and the END FUNCTION form are beyond this level, which gives two messages for one
  // unit.
  EXPECT_EQ(messages(), (std::vector<int>{7318, 7319}));
  file_options.langlvl.value = kLang90STD;
  // The interface block and the keyword argument reported above are part of this level, so the
  // same forms pass without a message.
  parse("INTERFACE\nEND INTERFACE\nCALL s (1, x = 2)\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{});
}

}  // namespace
