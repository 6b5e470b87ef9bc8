// Program units: main programs, modules with module procedures, BLOCK DATA,
// external, internal and module subprograms, USE with ONLY and renames, the
// END statement checks, unit spans and label lists, and the unit's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"
#include "parser/stmtchk.h"

namespace {

// Adds readers for the tree that parse() returns. They go from a unit to its program part and from
// there to one list, which elements() turns into a vector of node references that a test can
// index.
class Units : public GramTest {
 protected:
  static uint32_t part_of(uint32_t unit) { return at(unit, AF_unit_ast_program_part); }
  static std::vector<uint32_t> list_of(uint32_t node, int cell) { return elements(at(node, cell)); }
  static std::vector<uint32_t> exec_of(uint32_t unit) {
    return list_of(part_of(unit), AF_program_part_ast_execution_part_construct_list);
  }
  static std::vector<uint32_t> subs_of(uint32_t unit) { return list_of(unit, AF_unit_ast_subprogram_list); }
  // Joins the label texts with blanks, for example "10 20 30 40", so that one comparison covers
  // content and order. The cell after a label's code holds its token.
  static std::string labels(uint32_t part, int cell) {
    std::string s;
    for (uint32_t l : elements(at(part, cell))) s += std::string(s.empty() ? "" : " ") + text_of(ast_cell(l + 1));
    return s;
  }
  // program_unit_name() is given neither a unit nor a size. It answers for the latest parse, so
  // call this before parsing the next text, and the buffer must have room for the name and its
  // terminator.
  std::string unit_name() {
    char buffer[256];
    program_unit_name(buffer);
    return buffer;
  }
};

TEST_F(Units, EndAloneIsAMainProgram) {
  uint32_t unit = parse("END\n");
  ASSERT_NE(unit, 0u);
  EXPECT_EQ(ast_cell(unit), AST_PROGRAM_UNIT);
  EXPECT_EQ(at(unit, AF_unit_ast_unit_stmt), 0u);
  EXPECT_EQ(ast_cell(part_of(unit)), AST_PROGRAM_PART);
  EXPECT_TRUE(subs_of(unit).empty());
  uint32_t end = at(unit, AF_unit_ast_end_stmt);
  EXPECT_EQ(ast_cell(end), AST_END_PROGRAM_STMT);
  // The END statement is the last executable statement; the unit spans it.
  EXPECT_EQ(exec_of(unit), std::vector<uint32_t>{end});
  EXPECT_EQ(left_token(unit), left_token(end));
  EXPECT_EQ(right_token(unit), right_token(end));
  EXPECT_EQ(unit_name(), "");
  EXPECT_TRUE(messages().empty());
}

TEST_F(Units, MainPrograms) {
  uint32_t unit = parse("PROGRAM p\nx = 1\nEND PROGRAM p\n");
  ASSERT_NE(unit, 0u);
  // The END statement shows up twice: as the last element of the execution part and in the unit's
  // own end cell. A change to how END is stored has to keep both.
  EXPECT_EQ(shape(unit),
            "(PROGRAM_UNIT (PROGRAM_STMT p) (PROGRAM_PART [] [] [] [] [] [] [] [] [] [] [] [] [] "
            "[(ASSIGNMENT_STMT x ASSIGNMENT 1) (END_PROGRAM_STMT p)] [] [] []) [] "
            "(END_PROGRAM_STMT p))");
  EXPECT_EQ(extent(unit), "program..");
  EXPECT_EQ(unit_name(), "p");
  EXPECT_TRUE(messages().empty());

  // Without a PROGRAM statement the unit starts at its first token.
  unit = parse("x = 1\nEND\n");
  EXPECT_EQ(left_token(unit), unit_first_token);
  EXPECT_EQ(unit_name(), "");

  // A keyword is a name after PROGRAM and END PROGRAM.
  unit = parse("PROGRAM MODULE\nEND PROGRAM MODULE\n");
  // Names come back in lower case, whatever the source used.
  EXPECT_EQ(unit_name(), "module");
  EXPECT_TRUE(messages().empty());
}

TEST_F(Units, EndNamesAreChecked) {
  // An empty list means that no message is expected. A name on END must match the heading's; a
  // name where the heading has none has a code of its own for main programs (3210) and block data
  // (3213). Leaving the name out passes, and so do the joined spellings such as ENDBLOCKDATA.
  const struct {
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {"PROGRAM p\nEND PROGRAM q\n", {3211}},
      {"x = 1\nEND PROGRAM q\n", {3210}},
      {"PROGRAM p\nEND\n", {}},
      {"PROGRAM p\nENDPROGRAM p\n", {}},
      {"MODULE m\nEND MODULE n\n", {3212}},
      {"MODULE m\nENDMODULE\n", {}},
      {"BLOCK DATA\nEND BLOCK DATA b\n", {3213}},
      {"BLOCKDATA b\nEND BLOCKDATA c\n", {3214}},
      {"BLOCK DATA b\nENDBLOCK DATA b\n", {}},
      {"BLOCK DATA b\nENDBLOCKDATA\n", {}},
      {"SUBROUTINE p\nEND SUBROUTINE q\n", {3222}},
      {"SUBROUTINE p\nEND\n", {}},
      {"FUNCTION f()\nEND FUNCTION g\n", {3219}},
      {"FUNCTION f()\nENDFUNCTION f\n", {}},
  };
  for (auto& c : cases) {
    // A wrong name is only reported: the parse still delivers a unit.
    EXPECT_NE(parse(c.text), 0u) << c.text;
    EXPECT_EQ(messages(), c.expected) << c.text;
  }
  // The message covers the END statement.
  parse("PROGRAM p\nEND PROGRAM q\n");
  // Places are line:column. "END PROGRAM q" fills columns 1 to 13, so the range to column 14 takes
  // in the end of the statement as well.
  EXPECT_EQ(message_places(), (std::vector<std::string>{"3211 2:1-2:14"}));
}

TEST_F(Units, ModuleWithModuleProcedures) {
  uint32_t unit = parse(
      "MODULE m\n"
      "CONTAINS\n"
      "SUBROUTINE s(a)\n"
      "a(1) = 0\n"
      "END SUBROUTINE s\n"
      "RECURSIVE FUNCTION f(x) RESULT(r)\n"
      "r = x\n"
      "CONTAINS\n"
      "SUBROUTINE inner\n"
      "END SUBROUTINE\n"
      "END FUNCTION\n"
      "END MODULE m\n");
  ASSERT_NE(unit, 0u);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(ast_cell(unit), AST_MODULE_UNIT);
  EXPECT_EQ(unit_name(), "m");
  std::vector<uint32_t> subs = subs_of(unit);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(ast_cell(subs[0]), AST_SUBROUTINE_UNIT);
  EXPECT_EQ(ast_cell(subs[1]), AST_FUNCTION_UNIT);
  // Each subprogram has a program part of its own, so statements of one cannot turn up in the
  // other.
  EXPECT_NE(part_of(subs[0]), part_of(subs[1]));
  EXPECT_EQ(shape(at(subs[1], AF_unit_ast_unit_stmt)), "(RECURSIVE_FUNCTION (RECURSIVE recursive) f [x] r)");
  // A module procedure keeps its internal subprograms.
  ASSERT_EQ(subs_of(subs[1]).size(), 1u);
  EXPECT_EQ(ast_cell(subs_of(subs[1])[0]), AST_SUBROUTINE_UNIT);
  // The module's END is not placed; a module procedure's is.
  EXPECT_TRUE(exec_of(unit).empty());
  EXPECT_EQ(ast_cell(exec_of(subs[0]).back()), AST_END_SUBROUTINE_STMT);
  EXPECT_EQ(extent(subs[0]), "subroutine..");
  // With a prefix, the subprogram starts at the prefix and not at the word FUNCTION.
  EXPECT_EQ(extent(subs[1]), "recursive..");
}

TEST_F(Units, SubprogramPartsAndTheirEndStatements) {
  // CONTAINS with nothing after it gives 3149 in a module and 3148 in a main program, with or
  // without a PROGRAM statement. A bare END gives 3217 for a function and 3220 for a subroutine
  // when they are module procedures, and the function row inside PROGRAM shows that internal ones
  // are treated alike.
  const struct {
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {"MODULE m\nCONTAINS\nEND MODULE\n", {3149}},
      {"PROGRAM p\nCONTAINS\nEND\n", {3148}},
      {"CONTAINS\nEND\n", {3148}},
      {"MODULE m\nCONTAINS\nFUNCTION f()\nEND\nEND MODULE\n", {3217}},
      {"MODULE m\nCONTAINS\nSUBROUTINE s\nEND\nEND MODULE\n", {3220}},
      {"PROGRAM p\nCONTAINS\nFUNCTION f()\nEND\nEND\n", {3217}},
      {"PROGRAM p\nCONTAINS\nSUBROUTINE s\nEND SUBROUTINE\nEND\n", {}},
      // An external subprogram may end with a bare END.
      {"FUNCTION f()\nEND\n", {}},
  };
  for (auto& c : cases) {
    EXPECT_NE(parse(c.text), 0u) << c.text;
    EXPECT_EQ(messages(), c.expected) << c.text;
  }
}

TEST_F(Units, InternalSubprograms) {
  uint32_t unit = parse(
      "PROGRAM p\n"
      "x = f(1)\n"
      "CONTAINS\n"
      "FUNCTION f(a)\n"
      "f = a\n"
      "END FUNCTION f\n"
      "SUBROUTINE s\n"
      "CONTAINS\n"
      "SUBROUTINE t\n"
      "END SUBROUTINE t\n"
      "END SUBROUTINE s\n"
      "END PROGRAM\n");
  ASSERT_NE(unit, 0u);
  // An internal subprogram must not contain internal subprograms: they are
  // reported over the subprogram and left out.  (A message over several
  // lines is anchored at its end.)
  EXPECT_EQ(message_places(), (std::vector<std::string>{"3221 11:17-7:1"}));
  std::vector<uint32_t> subs = subs_of(unit);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(ast_cell(subs[0]), AST_FUNCTION_UNIT);
  EXPECT_EQ(ast_cell(subs[1]), AST_SUBROUTINE_UNIT);
  // Only the nested t is dropped; s itself stays in the host's list.
  EXPECT_TRUE(subs_of(subs[1]).empty());
  EXPECT_EQ(shape(exec_of(subs[0])[0]), "(ASSIGNMENT_STMT f ASSIGNMENT a)");

  parse("PROGRAM p\nCONTAINS\nFUNCTION f()\nCONTAINS\nFUNCTION g()\nEND FUNCTION\nEND FUNCTION\nEND\n");
  // The same rule for a function has its own code, 3218 in place of 3221.
  EXPECT_EQ(messages(), (std::vector<int>{3218}));
}

TEST_F(Units, FunctionAndSubroutineStatements) {
  uint32_t unit = parse("SUBROUTINE s(x, *, y)\nEND\n");
  ASSERT_NE(unit, 0u);
  uint32_t stmt = at(unit, AF_unit_ast_unit_stmt);
  // The * of an alternate return becomes a STAR node among the plain names and keeps its position
  // in the list.
  EXPECT_EQ(shape(stmt), "(SUBROUTINE s [x (STAR *) y])");
  EXPECT_EQ(unit_name(), "s");

  for (const char* text : {"SUBROUTINE s\nEND\n", "SUBROUTINE s()\nEND\n", "FUNCTION f()\nEND\n"}) {
    unit = parse(text);
    ASSERT_NE(unit, 0u) << text;
    uint32_t s = at(unit, AF_unit_ast_unit_stmt);
    // Function and subroutine statements are laid out differently, so the cell of the argument
    // list depends on the statement's code. A function with a prefix such as RECURSIVE has another
    // code and would need its own case here.
    int cell = ast_cell(s) == AST_FUNCTION ? AF_function_stmt_ast_dummy_arg_list
                                           : AF_subroutine_stmt_ast_dummy_arg_list;
    EXPECT_NE(at(s, cell), 0u) << text;  // an empty list, not 0
    EXPECT_TRUE(elements(at(s, cell)).empty()) << text;
  }

  unit = parse("RECURSIVE PURE FUNCTION f(x) RESULT(r)\nEND FUNCTION\n");
  stmt = at(unit, AF_unit_ast_unit_stmt);
  // Both prefixes become children, but only RECURSIVE shows in the statement's code.
  EXPECT_EQ(shape(stmt), "(RECURSIVE_FUNCTION (RECURSIVE recursive) (PURE pure) f [x] r)");
  EXPECT_EQ(extent(stmt), "recursive..");
  EXPECT_TRUE(messages().empty());

  // The first two rows are errors at the Fortran 90 level: a RESULT name equal to the function's,
  // and a repeated prefix. The others are language level messages. RESULT gives 7318 and the long
  // END FUNCTION a separate 7319, while a bare END gives none.
  const struct {
    int32_t level;
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {kLang90EXT, "FUNCTION f(x) RESULT(f)\nEND\n", {3216}},
      {kLang90EXT, "RECURSIVE RECURSIVE SUBROUTINE s\nEND\n", {3151}},
      {kLang77STD, "PURE SUBROUTINE s\nEND\n", {7317}},
      {kLang77STD, "FUNCTION f() RESULT(r)\nEND FUNCTION\n", {7318, 7319}},
      {kLang77STD, "SUBROUTINE s\nEND SUBROUTINE\n", {7319}},
      {kLang77STD, "SUBROUTINE s\nEND\n", {}},
  };
  for (auto& c : cases) {
    // The level is read while the text is parsed, so it has to be set before the call.
    file_options.langlvl.value = c.level;
    EXPECT_NE(parse(c.text), 0u) << c.text;
    EXPECT_EQ(messages(), c.expected) << c.text;
  }
}

TEST_F(Units, UseStatements) {
  // In the second statement "only" is followed by => and is a local name like any other; the third
  // has the real ONLY with its colon.
  uint32_t unit = parse(
      "USE m\n"
      "USE m, x => y, only => z\n"
      "USE m, ONLY:\n"
      "USE m, ONLY: a, b => c, OPERATOR(+), OPERATOR(.myop.), ASSIGNMENT(=), operator\n"
      "END\n");
  ASSERT_NE(unit, 0u);
  EXPECT_TRUE(messages().empty());
  std::vector<uint32_t> uses = list_of(part_of(unit), AF_program_part_ast_use_stmt_list);
  ASSERT_EQ(uses.size(), 4u);
  EXPECT_EQ(shape(uses[0]), "(USE_STMT m [])");
  EXPECT_EQ(shape(uses[1]), "(USE_STMT m [(RENAME x y) (RENAME only z)])");
  // An empty ONLY list keeps its own node kind. Without that it would look like the plain USE m,
  // which makes everything in the module accessible.
  EXPECT_EQ(shape(uses[2]), "(USE_ONLY_STMT m [])");
  // OPERATOR and ASSIGNMENT need their parentheses to be specifiers. The last word, operator, has
  // none and is an ordinary name.
  EXPECT_EQ(shape(uses[3]),
            "(USE_ONLY_STMT m [a (RENAME b c) PLUS_OP DEFINED_OP DEFINED_ASSIGNMENT operator])");
  // The USE statements make a part of their own; the execution part holds
  // only the END statement.
  EXPECT_EQ(exec_of(unit).size(), 1u);

  // Keywords are module and local names.
  unit = parse("USE MODULE, ONLY: ASSIGNMENT, USE => END\nEND\n");
  ASSERT_NE(unit, 0u);
  EXPECT_EQ(shape(list_of(part_of(unit), AF_program_part_ast_use_stmt_list)[0]),
            "(USE_ONLY_STMT module [assignment (RENAME use end)])");

  file_options.langlvl.value = kLang77STD;
  parse("USE m\nUSE m, ONLY: a\nEND\n");
  // One message for each USE statement, and none for the bare END.
  EXPECT_EQ(messages(), (std::vector<int>{7319, 7319}));
}

TEST_F(Units, TrueAndFalseAreNoDefinedOperators) {
  uint32_t unit = parse("USE m, ONLY: OPERATOR(.TRUE.)\nEND\n");
  ASSERT_NE(unit, 0u);
  EXPECT_EQ(messages(), (std::vector<int>{3187}));
  uint32_t use = list_of(part_of(unit), AF_program_part_ast_use_stmt_list)[0];
  uint32_t op = elements(at(use, AF_use_only_stmt_ast_only_list))[0];
  // The reported operator still gets its node, so the ONLY list has no hole where it stood.
  EXPECT_EQ(ast_cell(op), AST_DEFINED_OP);
}

TEST_F(Units, ModulesAtTheFortran77Level) {
  file_options.langlvl.value = kLang77STD;
  uint32_t unit = parse("MODULE m\nEND MODULE m\n");
  ASSERT_NE(unit, 0u);
  // MODULE itself is reported, so its long END statement adds nothing. BLOCK DATA is accepted at
  // this level, and there the long END is what gets the 7319.
  EXPECT_EQ(messages(), (std::vector<int>{7314}));  // no 7319 for END MODULE
  parse("BLOCK DATA\nEND BLOCK DATA\n");
  EXPECT_EQ(messages(), (std::vector<int>{7319}));
}

TEST_F(Units, BlockData) {
  uint32_t unit = parse("BLOCK DATA b\nEND BLOCK DATA b\n");
  ASSERT_NE(unit, 0u);
  // Unlike in a main program, END is not placed in the execution part: every list is empty and the
  // statement is found only through the unit's end cell.
  EXPECT_EQ(shape(unit),
            "(BLOCKDATA_UNIT (BLOCKDATA_STMT b) (PROGRAM_PART [] [] [] [] [] [] [] [] [] [] [] [] "
            "[] [] [] [] []) [] (END_BLOCKDATA_STMT b))");
  EXPECT_EQ(unit_name(), "b");
  // The unit's span ends at the last token of its END statement.
  EXPECT_EQ(right_token(unit), right_token(at(unit, AF_unit_ast_end_stmt)));
  EXPECT_EQ(extent(unit), "block..");
  parse("BLOCK DATA\nEND\n");
  EXPECT_EQ(unit_name(), "");
}

TEST_F(Units, UnitLabelsCollectHeadingUseAndStatementLabels) {
  uint32_t unit = parse("10 PROGRAM p\n20 USE m\n30 x = 1\n40 END\n");
  ASSERT_NE(unit, 0u);
  uint32_t part = part_of(unit);
  // The unit's list also takes the labels of the heading (10) and of USE (20). The local list
  // starts with the execution part and includes the label of END.
  EXPECT_EQ(labels(part, AF_program_part_ast_unit_label_list), "10 20 30 40");
  EXPECT_EQ(labels(part, AF_program_part_ast_local_label_list), "30 40");
  // The labels point back at their statements.
  uint32_t end = at(unit, AF_unit_ast_end_stmt);
  // Cell 1 of a statement holds its label, and the label holds the statement. Replacing a
  // statement node means updating both directions.
  EXPECT_EQ(at(at(end, 1), AF_label_ast_stmt), end);
}

TEST_F(Units, LabelsAreCanonical) {
  uint32_t unit = parse("00120 x = 1\n123456 y = 2\n000 z = 3\nEND\n");
  ASSERT_NE(unit, 0u);
  // Leading zeros go, so 00120 becomes 120. The six digits 123456 are cut to five with 3127, and
  // 000 shrinks to a single 0 with 3188. Both messages cover the digits as written.
  EXPECT_EQ(labels(part_of(unit), AF_program_part_ast_unit_label_list), "120 12345 0");
  EXPECT_EQ(message_places(), (std::vector<std::string>{"3127 2:1-2:6", "3188 3:1-3:3"}));
  uint32_t label = at(exec_of(unit)[0], 1);
  EXPECT_EQ(name_info[lex_tokens[ast_cell(label + 1)].name].code, LABEL_TK);
  // "007" and "7" are one label.
  parse("007 x = 1\n7 y = 2\nEND\n");
  // Cell 0 of the tree holds the unit of the latest parse, so the result of parse() is not needed
  // here.
  uint32_t a = at(exec_of(static_cast<uint32_t>(ast_cell(0)))[0], 1);
  uint32_t b = at(exec_of(static_cast<uint32_t>(ast_cell(0)))[1], 1);
  // Equal name numbers let later code compare labels without looking at their texts.
  EXPECT_EQ(lex_tokens[ast_cell(a + 1)].name, lex_tokens[ast_cell(b + 1)].name);
}

TEST_F(Units, DummyArgumentsUsedWithSubscripts) {
  uint32_t unit = parse(
      "SUBROUTINE s(a, b, c)\n"
      "a(1) = 0\n"
      "b(1:2) = 0\n"
      "d(1) = 0\n"
      "END\n");
  ASSERT_NE(unit, 0u);
  std::string names;
  for (uint32_t n : list_of(part_of(unit), AF_program_part_ast_indexed_dummy_name_list))
    names += shape(n) + " ";
  // Only a qualifies: b is used with a range, which may be a substring, c is not used at all, and
  // d has a subscript but is no dummy argument.
  EXPECT_EQ(names, "a ");
  // The marks are cleared once the part is done.
  for (int32_t i = 1; i < name_count; ++i) {
    EXPECT_EQ(name_info[i].mark1, 0) << name_text(i);
    EXPECT_EQ(name_info[i].mark2, 0) << name_text(i);
  }
}

// A heading without statements leaves no mark behind for the subprograms
// after it: the host's dummy argument is no dummy of the internal one.
TEST_F(Units, MarksOfAnEmptyPartDoNotReachTheNextPart) {
  uint32_t unit = parse(
      "SUBROUTINE s(a)\n"
      "CONTAINS\n"
      "SUBROUTINE t\n"
      "a(1) = 0\n"
      "END SUBROUTINE t\n"
      "END\n");
  ASSERT_NE(unit, 0u);
  uint32_t t = subs_of(unit).at(0);
  // The assignment in t has the same form that put a name on the list in the test before, so a
  // mark left over from s would show up here.
  EXPECT_TRUE(list_of(part_of(t), AF_program_part_ast_indexed_dummy_name_list).empty());
}

TEST_F(Units, NameOfAUnitThatFailedToParse) {
  // The tokens end in the middle of a statement: no END can be inserted.
  EXPECT_EQ(parse("PROGRAM p\nx = f(@EOF_SYMBOL_TK\n"), 0u);
  // The heading was read before the parse failed, yet the name is empty and not "p": a name is
  // given only for a unit that was delivered.
  EXPECT_EQ(unit_name(), "");
  EXPECT_EQ(messages(), (std::vector<int>{3133, 3134, 3158}));
}

}  // namespace
