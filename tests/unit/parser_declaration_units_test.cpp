// One unit with a declaration of each area that draws a message, read the
// way the compiler reads a source file: the messages in order, the COMMON
// blocks and the DATA repeat factor, and the language-level messages of
// its first line under LANGLVL(77STD).
#include "grammar_kit.h"

using namespace decl;

namespace {

class Acceptance : public DeclParse {};

// Eight source lines but seven statements, since "type t" and "end type" form one definition. That
// puts COMMON at index 5 and DATA at index 6; a line added or moved here shifts the indexes used
// below.
const char* kUnit =
    "integer, dimension(10) :: a\n"
    "character a*8(10)*4\n"
    "real x = 1.0, y = 2.0\n"
    "type t\n"
    "end type\n"
    "implicit real (ab)\n"
    "common /x/ a(10), b // e /y/ d\n"
    "data a /3*0/";

TEST_F(Acceptance, MessagesAndTree) {
  std::vector<uint32_t> s = parse(kUnit);
  // Guards the indexing of s[5] and s[6].
  ASSERT_EQ(s.size(), 7u);
  // Each line gives a message number and the first and last token of its place. The one at 4
  // points to the second length in a*8(10)*4. The REAL line gets a single message, at x, although
  // y is initialized in the same way.
  EXPECT_EQ(message_text(),
            "3186 4..4\n"
            "3191 x..1.0\n"
            "3150 type..EOS\n"
            "3163 ab..ab\n");
  // Three blocks: X, blank common, Y.
  EXPECT_EQ(show(s[5]),
            "COMMON_STMT{common_block_list=[COMMON_BLOCK{name=x common_block_object_list=["
            "COMMON_BLOCK_OBJECT{name=a explicit_shape_spec=EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC{"
            "shape_spec_list=[SHAPE_SPEC{upper_expr=10}]}}, COMMON_BLOCK_OBJECT{name=b}]}, "
            "COMMON_BLOCK{common_block_object_list=[COMMON_BLOCK_OBJECT{name=e}]}, "
            "COMMON_BLOCK{name=y common_block_object_list=[COMMON_BLOCK_OBJECT{name=d}]}]}");
  // The repeat factor is kept beside the constant: 3*0 makes one value with repeat 3, not three
  // values.
  EXPECT_EQ(show(s[6]),
            "DATA_STMT{data_stmt_set_list=[DATA_STMT_SET{data_stmt_object_list=[a] "
            "data_stmt_value_list=[DATA_STMT_VALUE{repeat=3 constant=0}]}]}");
}

TEST_F(Acceptance, FirstLineUnder77Standard) {
  file_options.langlvl.value = kLang77STD;
  parse(kUnit);
  std::vector<Message> m = messages();
  // Later statements may add messages of their own, so a minimum is asked for and just the first
  // two are compared.
  ASSERT_GE(m.size(), 2u);
  // Messages come in the order they are issued, not by position: the one at :: precedes the one at
  // dimension, which stands earlier in the line.
  EXPECT_EQ(show(m[0]), "7303 ::..::");
  EXPECT_EQ(show(m[1]), "7304 dimension..)");
}

}  // namespace

namespace {

// The kinds of the statement nodes of a subtree in pre-order (the program
// part's side lists left out, as in the AST dump).
void statement_kinds(uint32_t node, std::string& out) {
  if (node == 0) return;
  int32_t kind = ast_cell(node);
  // A number that is no known kind ends the walk here, before it is used to look up a record.
  if (!ast_kind_assigned(kind)) return;
  // The name is added before the fields are visited, which gives the pre-order. Each name brings a
  // blank, so the expected texts end in one too.
  if (ast_kind_class(kind) == AC_STMT) out += std::string(ast_kind_text(kind)) + " ";
  const AstRecordInfo& rec = ast_kind_record(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& f = ast_record_field(rec, i);
    // A label points back at its statement, so following it would recurse without end.
    if (std::string(f.name) == "span" || std::string(f.name) == "label") continue;
    int32_t v = ast_cell(node + f.cell);
    if (v == 0) continue;
    // Cell offsets repeat from record to record, so these comparisons mean something only when the
    // kind is a program part.
    if (kind == AST_PROGRAM_PART && f.cell != AF_program_part_ast_use_stmt_list &&
        f.cell != AF_program_part_ast_implicit_part_stmt_list &&
        f.cell != AF_program_part_ast_declaration_construct_list &&
        f.cell != AF_program_part_ast_execution_part_construct_list)
      continue;
    if (f.type == FT_NODE) statement_kinds((uint32_t)v, out);
    // The value is a list head whose cell 0 is the first link. In a link, cell 0 is the next link
    // and cell 1 the element, and 0 ends the chain.
    if (f.type == FT_LIST)
      for (uint32_t link = (uint32_t)ast_cell(v); link; link = (uint32_t)ast_cell(link))
        statement_kinds((uint32_t)ast_cell(link + 1), out);
  }
}

class Programs : public DeclParse {
 protected:
  // Runs the lexer over the whole text before the parser, then walks the tree from the root index
  // held in cell 0. If that cell is 0, the result is an empty string.
  std::string kinds(const std::string& text) {
    msg_files_reset();
    lex(text);
    parser();
    std::string out;
    statement_kinds((uint32_t)ast_cell(0), out);
    return out;
  }
};

TEST_F(Programs, Fortran77Declarations) {
  // The walk does not remember visited nodes, so a statement reachable through two fields is named
  // twice, as END_SUBROUTINE_STMT is here.
  EXPECT_EQ(kinds("      SUBROUTINE S(A, N, NAME)\n"
                  "      IMPLICIT DOUBLE PRECISION (D), INTEGER (I-N)\n"
                  "      PARAMETER (M = 10)\n"
                  "      REAL A, B(M), C(0:M, 2)\n"
                  "      DOUBLE PRECISION DX\n"
                  "      CHARACTER*8 T\n"
                  "      CHARACTER*(*) NAME\n"
                  "      CHARACTER*4, U, V\n"
                  "      DIMENSION A(N, *)\n"
                  "      COMMON /BLK/ B, C\n"
                  "      EQUIVALENCE (B(1), DX)\n"
                  "      SAVE /BLK/, T\n"
                  "      DATA (B(I), I = 1, M) /M*0.0/, T /'ABC'/\n"
                  "      END\n"),
            "SUBROUTINE IMPLICIT_STMT PARAMETER_STMT REAL_STMT DOUBLEPRECISION_STMT CHARACTER_STMT "
            "CHARACTER_STMT CHARACTER_STMT DIMENSION_STMT COMMON_STMT EQUIVALENCE_STMT SAVE_STMT "
            "DATA_STMT END_SUBROUTINE_STMT END_SUBROUTINE_STMT ");
  // Checked apart from the kinds, because a statement can draw a message and still leave its node
  // in the tree.
  EXPECT_EQ(message_text(), "");
}

TEST_F(Programs, Fortran90Declarations) {
  // The contained subroutine is walked inside the module, so its kinds stand between NAMELIST_STMT
  // and END_MODULE_STMT. CONTAINS adds no name of its own, and the type definition gives
  // DERIVED_TYPE_DEF for the whole before TYPE_DEF and its components.
  EXPECT_EQ(kinds("module m\n"
                  "  implicit none\n"
                  "  private\n"
                  "  public :: s, point\n"
                  "  type point\n"
                  "    sequence\n"
                  "    real :: x, y\n"
                  "    type(point), pointer :: next\n"
                  "  end type point\n"
                  "  integer, parameter :: n = 10\n"
                  "  real, dimension(n) :: table = 0.0\n"
                  "  real, allocatable :: work(:, :)\n"
                  "  allocatable :: more(:)\n"
                  "  pointer :: p\n"
                  "  target :: t(n)\n"
                  "  real :: t, p\n"
                  "  namelist /io/ table, t\n"
                  "contains\n"
                  "  subroutine s(a, b, c, name)\n"
                  "    real, intent(in out) :: a(:)\n"
                  "    real, dimension(2:, :), intent(in) :: b\n"
                  "    real, optional :: c(n, *)\n"
                  "    character(len=*), intent(in) :: name\n"
                  "  end subroutine s\n"
                  "end module m\n"),
            "MODULE_STMT IMPLICIT_NONE_STMT PRIVATE_STMT PUBLIC_STMT DERIVED_TYPE_DEF TYPE_DEF "
            "SEQUENCE_TYPE_STMT REAL_STMT TYPE_STMT END_TYPE_STMT INTEGER_STMT REAL_STMT REAL_STMT "
            "ALLOCATABLE_STMT POINTER_STMT TARGET_STMT REAL_STMT NAMELIST_STMT SUBROUTINE REAL_STMT "
            "REAL_STMT REAL_STMT CHARACTER_STMT END_SUBROUTINE_STMT END_SUBROUTINE_STMT END_MODULE_STMT ");
  EXPECT_EQ(message_text(), "");
}

}  // namespace
