// Assignment, pointer assignment, ALLOCATE, DEALLOCATE and NULLIFY, and the
// designators they take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"

namespace {

class Stmts : public GramTest {
 protected:
  // The statements of the execution part of "TEXT / END", without the END.
  std::vector<uint32_t> stmts(const std::string& text) {
    uint32_t unit = parse(text + "\nEND\n");
    if (unit == 0) return {};
    uint32_t part = at(unit, AF_unit_ast_program_part);
    std::vector<uint32_t> all = elements(at(part, AF_program_part_ast_execution_part_construct_list));
    all.pop_back();
    return all;
  }
  std::string stmt(const std::string& text) {
    std::vector<uint32_t> s = stmts(text);
    return s.size() == 1 ? shape(s[0]) : "no statement";
  }
};

TEST_F(Stmts, AllocationObjects) {
  const struct {
    const char* text;
    const char* shape;
    std::vector<int> messages;
  } cases[] = {
      {"ALLOCATE (a(n), b(2:m))",
       "(ALLOCATE_STMT [(ALLOCATION a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC n)])) "
       "(ALLOCATION b (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 2 m)]))])",
       {}},
      {"ALLOCATE (t%p(5))",
       "(ALLOCATE_STMT [(ALLOCATION (DATA_REF t p) (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC "
       "[(SHAPE_SPEC 5)]))])",
       {}},
      {"ALLOCATE (p)", "(ALLOCATE_STMT [(ALLOCATION p)])", {}},
      {"ALLOCATE (a(1:n:2))",
       "(ALLOCATE_STMT [(ALLOCATION a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC []))])",
       {3174}},
      {"ALLOCATE (a(:n))",
       "(ALLOCATE_STMT [(ALLOCATION a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC []))])",
       {3174}},
      {"ALLOCATE (a(k = 1, 3))",
       "(ALLOCATE_STMT [(ALLOCATION a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC "
       "[(SHAPE_SPEC 3)]))])",
       {3173}},
      {"ALLOCATE (s(1:5)(2:3))",
       "(ALLOCATE_STMT [(ALLOCATION s (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC "
       "[(SHAPE_SPEC 1 5)]))])",
       {3172}},
      {"ALLOCATE (a(n), STAT = ist)",
       "(ALLOCATE_STMT [(ALLOCATION a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC n)]))] "
       "ist)",
       {}},
      // STAT without "=" is an object's name.
      {"ALLOCATE (a(n), STAT(2))",
       "(ALLOCATE_STMT [(ALLOCATION a (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC n)])) "
       "(ALLOCATION stat (EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC [(SHAPE_SPEC 2)]))])",
       {}},
      {"DEALLOCATE (a, b%c, STAT = i)", "(DEALLOCATE_STMT [a (DATA_REF b c)] i)", {}},
      {"NULLIFY (p, t%q, r(1))", "(NULLIFY_STMT [p (DATA_REF t q) (SUBSCRIPTED_REF r [1])])", {}},
      {"NULLIFY (s(1)(1:2))",
       "(NULLIFY_STMT [(SUBSTRING (SUBSCRIPTED_REF s [1]) (SUBSCRIPT_TRIPLET 1 2))])",
       {3196}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(stmt(c.text), c.shape) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
  // The shape of a(n, m) spans the parentheses of the reference.
  uint32_t s = stmts("ALLOCATE (a(n, m))")[0];
  uint32_t alloc = elements(at(s, AF_allocate_stmt_ast_allocation_list))[0];
  EXPECT_EQ(extent(at(alloc, AF_allocation_ast_array_spec)), "(..)");
  EXPECT_EQ(extent(s), "allocate..");
}

TEST_F(Stmts, AssignmentsAndTheirVariables) {
  const struct {
    const char* text;
    const char* shape;
    std::vector<int> messages;
  } cases[] = {
      {"x = 1", "(ASSIGNMENT_STMT x ASSIGNMENT 1)", {}},
      {"p => t", "(POINTER_ASSIGNMENT_STMT p POINTER_ASSIGNMENT t)", {}},
      {"a%p => t%q", "(POINTER_ASSIGNMENT_STMT (DATA_REF a p) POINTER_ASSIGNMENT (DATA_REF t q))", {}},
      // A substring at the end of a structure reference applies to all of it.
      {"x%s(1)(2:3) = 'ab'",
       "(ASSIGNMENT_STMT (SUBSTRING (DATA_REF x (SUBSCRIPTED_REF s [1])) (SUBSCRIPT_TRIPLET 2 3)) "
       "ASSIGNMENT 'ab')",
       {}},
      // One inside the reference is dropped from it.
      {"a%b(1)(1:2)%d = 1",
       "(ASSIGNMENT_STMT (DATA_REF (DATA_REF a (SUBSCRIPTED_REF b [1])) d) ASSIGNMENT 1)",
       {3197}},
      {"a(1)(1:2)%d = 1",
       "(ASSIGNMENT_STMT (DATA_REF (SUBSCRIPTED_REF a [1]) d) ASSIGNMENT 1)",
       {3197}},
      // An array section in the middle of a reference is no substring.
      {"a%b(1:2)%d = 1",
       "(ASSIGNMENT_STMT (DATA_REF (DATA_REF a (SUBSCRIPTED_REF b [(SUBSCRIPT_TRIPLET 1 2)])) d) "
       "ASSIGNMENT 1)",
       {}},
      {"s(i)(2:3) = 'ab'",
       "(ASSIGNMENT_STMT (SUBSTRING (SUBSCRIPTED_REF s [i]) (SUBSCRIPT_TRIPLET 2 3)) ASSIGNMENT 'ab')",
       {}},
      {"s(1:2) => t", "(POINTER_ASSIGNMENT_STMT (SUBSCRIPTED_REF s [(SUBSCRIPT_TRIPLET 1 2)]) "
                      "POINTER_ASSIGNMENT t)", {}},
      {"s(1)(1:2) => t", "(POINTER_ASSIGNMENT_STMT (SUBSTRING (SUBSCRIPTED_REF s [1]) "
                         "(SUBSCRIPT_TRIPLET 1 2)) POINTER_ASSIGNMENT t)", {3196}},
      // Keywords are variables' names (the lexer gives the first word of an
      // assignment as an identifier).
      {"allocate%END(STAT) = NULLIFY",
       "(ASSIGNMENT_STMT (DATA_REF allocate (SUBSCRIPTED_REF end [stat])) ASSIGNMENT nullify)",
       {}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(stmt(c.text), c.shape) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
  // The span runs from the variable to the end of the statement; the label
  // points back at its statement.
  uint32_t s = stmts("10 a%i = b; c = d")[0];
  EXPECT_EQ(extent(s), "a..;");
  EXPECT_EQ(at(at(s, 1), AF_label_ast_stmt), s);
  EXPECT_EQ(stmts("x = 1; y = 2").size(), 2u);
  // A substring variable's statement starts at the string, not the range.
  EXPECT_EQ(extent(stmts("x%s(1)(2:3) = 'ab'")[0]), "x..");
  EXPECT_EQ(extent(stmts("s(i)(2:3) => t")[0]), "s..");
}

TEST_F(Stmts, StandardLevelMessages) {
  file_options.langlvl.value = kLang77STD;
  const struct {
    const char* text;
    std::vector<std::string> messages;
  } cases[] = {
      {"p => t", {"7309 1:1-1:7"}},
      {"ALLOCATE (a(1))", {"7319 1:1-1:16 ALLOCATE"}},
      {"DEALLOCATE (a)", {"7319 1:1-1:15 DEALLOCATE"}},
      {"NULLIFY (a)", {"7319 1:1-1:12 NULLIFY"}},
      {"x = 1", {}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(stmts(c.text).size(), 1u) << c.text;
    EXPECT_EQ(message_places(), c.messages) << c.text;
  }
}

}  // namespace
