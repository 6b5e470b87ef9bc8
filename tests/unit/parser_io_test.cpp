// The I/O statements: the specifier kinds, the meaning of specifiers
// written without a keyword, the default unit of PRINT and the short READ,
// the item lists with their implied DOs, and the FORMAT statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_kit.h"

namespace {

// Parses I/O statements in small units and checks the specifiers, item lists and FORMAT items they
// produce. The table test goes through first(), which turns one statement into its shape text,
// while the other tests keep the unit and walk from statements() into the specifier lists. The
// messages are read after the parse they belong to.
class Io : public OutlineTest {
 protected:
  // The two fixed texts cannot equal an expected shape, since those start with a parenthesis, so a
  // failed parse shows up as an ordinary mismatch in the caller's comparison.
  std::string first(const std::string& text) {
    uint32_t unit = parse(text + "\nEND\n");
    if (unit == 0) return "no parse";
    std::vector<uint32_t> stmts = statements(unit);
    return stmts.empty() ? "no statement" : shape(stmts[0]);
  }
};

// The messages are compared as a whole vector, so their numbers, count and order must all match;
// an empty one means that the statement parses without a message.
struct Case {
  const char* text;
  const char* shape;
  std::vector<int> messages;
};

TEST_F(Io, Statements) {
  // A value without a keyword gets its meaning from its place. After a positional unit, READ takes
  // 100 as a format label, but after "UNIT = 5" the same 100 is NO_IO_KEY and stays a plain
  // number, as does the second value of CLOSE. A kind suffix on a format label is dropped with
  // message 3184. An unknown keyword gives INVALID_IO_KEY and no message. UNIT without "=" is a
  // name. The _EXT words introduce the forms without a parenthesized specifier list, and PRINT
  // builds a WRITE_STMT. In item lists, parentheses may hold an implied DO, a complex literal or
  // an expression.
  const Case cases[] = {
      // READ and WRITE: the first positional specifier is the unit, a second
      // one the format (a name may be a namelist group).
      {"READ (5, 100) x", "(READ_STMT [(UNIT 5) (FMT (LABEL 100))] [x])", {}},
      {"READ (5, nl)", "(READ_STMT [(UNIT 5) (FMT_OR_NML nl)] [])", {}},
      {"READ (5, '(a)') x", "(READ_STMT [(UNIT 5) (FMT '(a)')] [x])", {}},
      {"READ (UNIT = 5, 100) x", "(READ_STMT [(UNIT 5) (NO_IO_KEY 100)] [x])", {}},
      {"READ (5, FMT = 10_4) x", "(READ_STMT [(UNIT 5) (FMT (LABEL 10))] [x])", {3184}},
      {"READ (5, 100_4) x", "(READ_STMT [(UNIT 5) (FMT (LABEL 100))] [x])", {3184}},
      {"READ (UNIT, *) x", "(READ_STMT [(UNIT unit) (FMT (STAR *))] [x])", {}},
      {"READ (5) (a(i), i = 1, n)",
       "(READ_STMT [(UNIT 5)] [(IMPLIED_DO [(SUBSCRIPTED_REF a [i])] i 1 n)])", {}},
      {"READ (u, *, IOSTAT = ios, END = 99) x, (y(i), i = 1, 3)",
       "(READ_STMT [(UNIT u) (FMT (STAR *)) (IOSTAT ios) (END (LABEL 99))] "
       "[x (IMPLIED_DO [(SUBSCRIPTED_REF y [i])] i 1 3)])",
       {}},
      {"READ (5, *) ((b(i, j), i = 1, 2), j = 1, 3)",
       "(READ_STMT [(UNIT 5) (FMT (STAR *))] [(IMPLIED_DO [(IMPLIED_DO [(SUBSCRIPTED_REF b [i j])] "
       "i 1 2)] j 1 3)])",
       {}},
      {"WRITE (*, '(i5)') (a(i), i = 1, n)",
       "(WRITE_STMT [(UNIT (STAR *)) (FMT '(i5)')] [(IMPLIED_DO [(SUBSCRIPTED_REF a [i])] i 1 n)])", {}},
      {"WRITE (6, *) (a + b) * 2, (1.0, 2.0), (x)",
       "(WRITE_STMT [(UNIT 6) (FMT (STAR *))] [(STAR_OP (PARENTHESIZED_EXPR (PLUS_OP a b)) 2) "
       "(COMPLEX_LITERAL 1.0 2.0) (PARENTHESIZED_EXPR x)])",
       {}},
      {"WRITE (6, NML = list, ADVANCE = 'no', REC = r + 1)",
       "(WRITE_STMT [(UNIT 6) (NML list) (ADVANCE 'no') (REC (PLUS_OP r 1))] [])", {}},
      // The short forms get the default unit, a STAR without a token.
      {"READ_EXT 100, x", "(READ_STMT [(UNIT (STAR)) (FMT (LABEL 100))] [x])", {}},
      {"READ_EXT *, x, y", "(READ_STMT [(UNIT (STAR)) (FMT (STAR *))] [x y])", {}},
      {"READ_EXT nl", "(READ_STMT [(UNIT (STAR)) (FMT_OR_NML nl)] [])", {}},
      {"PRINT *, x", "(WRITE_STMT [(UNIT (STAR)) (FMT (STAR *))] [x])", {}},
      {"PRINT 10", "(WRITE_STMT [(UNIT (STAR)) (FMT (LABEL 10))] [])", {}},
      {"PRINT '(a)', (a(i), i = 1, 2)",
       "(WRITE_STMT [(UNIT (STAR)) (FMT '(a)')] [(IMPLIED_DO [(SUBSCRIPTED_REF a [i])] i 1 2)])", {}},
      // OPEN, CLOSE, INQUIRE and the file positioning statements
      {"OPEN (10, FILE = 'f', STATUS = 'old', ERR = 20)",
       "(OPEN_STMT [(UNIT 10) (FILE_SPEC 'f') (STATUS 'old') (ERR (LABEL 20))])", {}},
      {"OPEN (10, foo = 'x')", "(OPEN_STMT [(UNIT 10) (INVALID_IO_KEY 'x')])", {}},
      {"OPEN (10, DO = 1)", "(OPEN_STMT [(UNIT 10) (INVALID_IO_KEY 1)])", {}},
      {"CLOSE (UNIT = 10, STATUS = 'delete')", "(CLOSE_STMT [(UNIT 10) (STATUS 'delete')])", {}},
      {"CLOSE (10, 20)", "(CLOSE_STMT [(UNIT 10) (NO_IO_KEY 20)])", {}},
      {"INQUIRE (FILE = 'f', EXIST = e)", "(INQUIRE_FILE_STMT [(FILE_SPEC 'f') (EXIST e)])", {}},
      {"INQUIRE (8, OPENED = o)", "(INQUIRE_FILE_STMT [(UNIT 8) (OPENED o)])", {}},
      {"INQUIRE (IOLENGTH = n) a, b(1:2)",
       "(INQUIRE_IO_STMT n [a (SUBSCRIPTED_REF b [(SUBSCRIPT_TRIPLET 1 2)])])", {}},
      {"REWIND_EXT 8", "(REWIND_STMT [(UNIT 8)])", {}},
      {"REWIND (8, IOSTAT = i)", "(REWIND_STMT [(UNIT 8) (IOSTAT i)])", {}},
      {"BACKSPACE_EXT u + 1", "(BACKSPACE_STMT [(UNIT (PLUS_OP u 1))])", {}},
      {"BACKSPACE (UNIT = 8)", "(BACKSPACE_STMT [(UNIT 8)])", {}},
      {"ENDFILE_EXT 8", "(ENDFILE_STMT [(UNIT 8)])", {}},
      {"END FILE_EXT 8", "(ENDFILE_STMT [(UNIT 8)])", {}},
      {"ENDFILE (8)", "(ENDFILE_STMT [(UNIT 8)])", {}},
      {"END FILE (8, ERR = 9)", "(ENDFILE_STMT [(UNIT 8) (ERR (LABEL 9))])", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first(c.text), c.shape) << c.text;
    // This must follow the call of first(), which does the parse that the messages come from.
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
}

// FORMAT: the specification token, then the encoded format and the
// expressions of the format text.
TEST_F(Io, FormatStatement) {
  // The assignment comes first, so the FORMAT statement is element 1 of the statement list.
  uint32_t unit = parse("x = 1\n100 FORMAT FORMAT_SPECIFICATION 'enc', n, m + 1\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{});
  std::vector<uint32_t> formats = elements(at(part_of(unit), AF_program_part_ast_format_stmt_list));
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_EQ(shape(formats[0]), "(FORMAT_STMT format_specification ['enc' n (PLUS_OP m 1)])");
  // One node is in two lists: the part's FORMAT list and the statement list hold the same index.
  EXPECT_EQ(statements(unit).at(1), formats[0]);
  // The field gives the index of the first item itself, so reading it yields the literal of the
  // encoded format, with n and m + 1 after it.
  uint32_t text = at(formats[0], AF_format_stmt_ast_format_items);
  EXPECT_EQ(ast_cell(text), AST_CHAR_LITERAL);
  EXPECT_EQ(at(text, AF_literal_ast_kind_param), 0u);
  EXPECT_EQ(extent(formats[0]), "format..");
}

// Every specifier keyword makes its own kind.
TEST_F(Io, SpecifierKinds) {
  // One INQUIRE can hold all the keywords, because the parser builds this list without a message
  // even for those of other statements, such as REC or ADVANCE. ERR, END and EOR get numbers
  // because they take statement labels.
  uint32_t unit = parse(
      "INQUIRE (UNIT = 1, IOSTAT = a, ERR = 2, FILE = b, STATUS = c, ACCESS = d, FORM = e, "
      "RECL = f, BLANK = g, POSITION = h, ACTION = i, DELIM = j, PAD = k, FMT = l, NML = m, "
      "REC = n, END = 3, ADVANCE = o, SIZE = p, EOR = 4, EXIST = q, OPENED = r, NUMBER = s, "
      "NAMED = t, NAME = u, SEQUENTIAL = v, DIRECT = w, FORMATTED = x, UNFORMATTED = y, "
      "NEXTREC = z, READ = a1, WRITE = a2, READWRITE = a3, other = a4)\nEND\n");
  EXPECT_EQ(messages(), std::vector<int>{});
  std::string kinds;
  // The kinds are joined in source order, so a single comparison checks each kind, the order and
  // the count. FILE and NAME are the keywords whose kinds are spelled differently, FILE_SPEC and
  // IO_NAME_SPEC, and "other" stands for an unknown keyword.
  for (uint32_t spec : elements(at(statements(unit).at(0), AF_inquire_file_stmt_ast_inquire_spec_list)))
    kinds += std::string(ast_kind_text(ast_cell(spec))) + " ";
  EXPECT_EQ(kinds,
            "UNIT IOSTAT ERR FILE_SPEC STATUS ACCESS FORM RECL BLANK POSITION ACTION DELIM PAD FMT "
            "NML REC END ADVANCE SIZE EOR EXIST OPENED NUMBER NAMED IO_NAME_SPEC SEQUENTIAL DIRECT "
            "FORMATTED UNFORMATTED NEXTREC READ WRITE READWRITE INVALID_IO_KEY ");
}

// The spans of specifiers run from the keyword, or from the value, to the
// value; the implied DO's from its "(" to its ")".
TEST_F(Io, Spans) {
  uint32_t unit = parse("READ (5, FMT = 100) (a(i), i = 1, n)\nEND\n");
  uint32_t read = statements(unit).at(0);
  std::vector<uint32_t> specs = elements(at(read, AF_read_stmt_ast_io_control_spec_list));
  ASSERT_EQ(specs.size(), 2u);
  // Without a keyword the value is the whole specifier, so the one token 5 is both ends; the next
  // specifier starts at its keyword FMT.
  EXPECT_EQ(extent(specs[0]), "5..5");
  EXPECT_EQ(extent(specs[1]), "fmt..100");
  uint32_t implied = elements(at(read, AF_read_stmt_ast_input_item_list)).at(0);
  EXPECT_EQ(ast_cell(implied), AST_IMPLIED_DO);
  // The outer parentheses belong to the implied DO, so its loop control i = 1, n lies inside the
  // span.
  EXPECT_EQ(extent(implied), "(..)");
  EXPECT_EQ(text_of(stmt_left_token(read)), std::string("read"));
}

}  // namespace
