// The node model: kind numbers, records, classes and span cells.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "parser/astnodes.h"
#include "parser/spans.h"

namespace {

// Looks a field up by name and returns its cell within the node. 0 can mean "not found" because
// cell 0 of a node holds the kind, so no field lies there.
int cell_of(const AstRecordInfo& rec, const char* name) {
  for (int i = 0; i < rec.field_count; ++i)
    if (strcmp(ast_record_field(rec, i).name, name) == 0) return ast_record_field(rec, i).cell;
  return 0;
}

TEST(AstNodes, Counts) {
  int assigned = 0;
  std::set<int> records;
  for (int k = 0; k <= AST_KIND_LAST; ++k) {
    // Unassigned numbers are skipped before their table entry is read, so a gap cannot add a
    // record to the set.
    if (!ast_kind_assigned(k)) continue;
    ++assigned;
    records.insert(ast_kind_info[k].record);
  }
  EXPECT_EQ(AST_KIND_LAST + 1, 343);
  // The 343 numbers from 0 to 342 have 32 gaps, the 31 from 271 to 301 and the single 325, which
  // leaves 311.
  EXPECT_EQ(assigned, 311);
  EXPECT_EQ(AST_RECORD_COUNT, 159);
  EXPECT_EQ(records.size(), 159u);  // every record serves some kind
  for (int k = 271; k <= 301; ++k) EXPECT_FALSE(ast_kind_assigned(k)) << k;
  EXPECT_FALSE(ast_kind_assigned(325));
  // The range check must hold on both sides: -1 lies just below the table and 343 just past its
  // last kind.
  EXPECT_FALSE(ast_kind_assigned(-1));
  EXPECT_FALSE(ast_kind_assigned(343));
  EXPECT_EQ(ast_kind_text(325), nullptr);
}

TEST(AstNodes, FixedNamesAndRecords) {
  struct Row {
    int kind;
    const char* name;
    const char* record;
    // The size of a node including its kind cell: NAME has 4, for the kind, TKR word, symref and
    // token. A kind without fields has 1.
    uint32_t cells;
  } rows[] = {
      {0, "NULL_AST_KIND", "null_ast", 1},
      {1, "NAME", "name_ast", 4},
      {27, "LG_OP", "operator_ast", 4},
      {28, "SPAN", "span_ast", 3},
      {29, "LABEL", "label_ast", 4},
      {30, "STAR", "star_ast", 2},
      {35, "CHAR_LITERAL", "literal_ast", 5},
      {48, "PROGRAM_PART", "program_part_ast", 20},
      {53, "RECURSIVE_FUNCTION", "function_stmt_ast", 11},
      {121, "EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC",
       "explicit_assumed_or_deferred_shape_spec_ast", 3},
      {130, "SAVE_STMT", "save_stmt_ast", 5},
      {142, "INTEGER_POINTER_STMT", "integer_pointer_stmt_ast", 4},
      {182, "FUNCTION_REF", "function_ref_ast", 6},
      {209, "CASE_VALUE_RANGE", "case_value_range_ast", 5},
      {270, "FORMAT_STMT", "format_stmt_ast", 5},
      {302, "COMBINED_DIRECTIVE", "combined_directive_ast", 5},
      {326, "ALIGN_SPEC", "align_spec_ast", 4},
      {340, "FORALL_CONSTRUCT", "forall_construct_ast", 7},
      {342, "BAD_EXPRESSION", "bad_expression_ast", 4},
  };
  for (const Row& r : rows) {
    // An assertion, so that a row whose kind is unassigned ends the test before its record is
    // looked up.
    ASSERT_TRUE(ast_kind_assigned(r.kind)) << r.kind;
    EXPECT_STREQ(ast_kind_text(r.kind), r.name);
    EXPECT_STREQ(ast_kind_record(r.kind).name, r.record);
    EXPECT_EQ(ast_kind_record(r.kind).cells, r.cells) << r.name;
  }
  // Semantics changes a SUBSCRIPTED_REF into a FUNCTION_REF in place.
  EXPECT_NE(ast_kind_info[AST_SUBSCRIPTED_REF].record, ast_kind_info[AST_FUNCTION_REF].record);
  // The change in place works only while both records have the same number of cells; a larger
  // FUNCTION_REF would run into the node that follows.
  EXPECT_EQ(ast_kind_record(AST_SUBSCRIPTED_REF).cells, ast_kind_record(AST_FUNCTION_REF).cells);
  EXPECT_EQ(ast_kind_info[AST_BINARY_OP].record, ast_kind_info[AST_UNARY_OP].record);
  // Fields by position.
  EXPECT_EQ(AF_operation_ast_left_expr, 4);
  EXPECT_EQ(AF_program_part_ast_execution_part_construct_list, 16);
  // AF_ constants are cell offsets counted from the kind cell, while ast_record_field takes an
  // index from 0. The same analysis field is therefore cell 3 here and index 2 in the next check.
  EXPECT_EQ(AF_data_stmt_set_ast_analysis, 3);
  EXPECT_EQ(ast_record_field(ast_kind_record(AST_DATA_STMT_SET), 2).type, FT_VALUE);
  EXPECT_EQ(ast_record_field(ast_kind_record(AST_ALIGN_SUBSCRIPT), 0).type, FT_INT);
  EXPECT_EQ(ast_record_field(ast_kind_record(AST_LETTER_SPEC), 1).type, FT_TOKEN);
}

// The class of every kind agrees with its layout: expressions begin with
// the TKR word and the symref, statements with the label and end with the
// span (SAVE_STMT has one field after it).
TEST(AstNodes, ClassesAgreeWithLayouts) {
  // Indexed by class, so it needs a slot for every class value; a new class means a larger array.
  int counts[5] = {};
  for (int k = 0; k <= AST_KIND_LAST; ++k) {
    if (!ast_kind_assigned(k)) continue;
    const AstRecordInfo& rec = ast_kind_record(k);
    int klass = ast_kind_class(k);
    ++counts[klass];
    // The field count is tested first so that records with fewer than two fields are not read past
    // their end. The comparison below works both ways: an expression without this layout fails,
    // and so does another kind that has it.
    bool expr_layout = rec.field_count >= 2 && ast_record_field(rec, 0).type == FT_TKR &&
                       ast_record_field(rec, 1).type == FT_SYMBOL;
    EXPECT_EQ(klass == AC_EXPR, expr_layout) << ast_kind_text(k);
    if (klass == AC_STMT) {
      EXPECT_STREQ(ast_record_field(rec, 0).name, "label") << ast_kind_text(k);
      // SAVE_STMT has five cells, so four fields, and its span is at index 2 instead of 3.
      int last = k == AST_SAVE_STMT ? rec.field_count - 2 : rec.field_count - 1;
      EXPECT_STREQ(ast_record_field(rec, last).name, "span") << ast_kind_text(k);
    }
    if (klass == AC_UNIT) {
      // One side is a std::string so that the texts are compared and not the addresses of two
      // character arrays.
      EXPECT_EQ(rec.name, std::string(k == AST_PROGRAM_PART ? "program_part_ast" : "unit_ast"))
          << ast_kind_text(k);
    }
  }
  EXPECT_EQ(counts[AC_EXPR], 50);
  EXPECT_EQ(counts[AC_STMT], 120);
  EXPECT_EQ(counts[AC_UNIT], 6);
  // No assigned kind may be left without a class. The three totals above cover 176 of the 311
  // kinds; the remaining 135 are not totalled here. Adding a kind means updating these numbers and
  // those in Counts.
  EXPECT_EQ(counts[AC_NONE], 0);
  // Every record that begins with a label is a statement's.
  for (int k = 0; k <= AST_KIND_LAST; ++k) {
    if (!ast_kind_assigned(k)) continue;
    const AstRecordInfo& rec = ast_kind_record(k);
    // The converse of the label check above. The count is tested first because a record such as
    // null_ast has no field 0 to read.
    if (rec.field_count > 0 && strcmp(ast_record_field(rec, 0).name, "label") == 0) {
      EXPECT_EQ(ast_kind_class(k), AC_STMT) << ast_kind_text(k);
    }
  }
}

// The span cells come from the record layouts; kinds that take their extent
// from their parts have none.
TEST(AstNodes, SpanCells) {
  struct Row {
    int kind;
    // The offset of the span field from the start of the node, or 0 for a kind that has none.
    // CONTINUE_STMT holds its kind, label and span, so its span is cell 2.
    int cell;
  } rows[] = {
      {AST_CONTINUE_STMT, 2},
      {AST_UNIT, 2},
      {AST_DIMENSION, 2},
      {AST_PROGRAM_STMT, 3},
      {AST_ALIGN, 3},
      {AST_SEQUENCE_DIRECTIVE, 3},
      {AST_CALL_STMT, 4},
      {AST_FORMAT_STMT, 4},
      {AST_ASSIGNMENT_STMT, 5},
      {AST_CASE_DEFAULT_STMT, 5},
      {AST_PROGRAM_UNIT, 6},
      {AST_ARITHMETIC_IF_STMT, 6},
      {AST_DO_CONSTRUCT, 7},
      {AST_IF_CONSTRUCT, 8},
      {AST_ENTITY_DECL, 8},
      {AST_RECURSIVE_FUNCTION, 10},
      // Kinds with a span that a plain table of statements would miss.
      {AST_FORALL_CONSTRUCT, 6},
      {AST_EQUIVALENCE_SET, 3},
      {AST_BAD_STMT, 2},
      {AST_DIST_ATTRIBUTE_STUFF, 3},
      {AST_ALIGN_ATTRIBUTE_STUFF, 3},
      {AST_STAR_ALIGN_SPEC, 3},
      {AST_FORALL_HEADER, 3},
      {AST_NO_SEQUENCE_DIRECTIVE, 3},
      {AST_END_FORALL_STMT, 3},
      {AST_PURE, 2},
      {AST_VOLATILE, 2},
      {AST_VIRTUAL, 2},
      {AST_BLOCK_DIST, 2},
      {AST_STAR_DIST_TARGET, 2},
      // Extent from the parts.
      {AST_NAME, 0},
      {AST_FUNCTION_REF, 0},
      {AST_SUBSCRIPT_TRIPLET, 0},
      {AST_IMPLIED_DO, 0},
      {AST_VAL_ARG, 0},
      {AST_COMPLEX_LITERAL, 0},
      {AST_SHAPE_SPEC, 0},
      {AST_BLOCK, 0},
      {AST_SPAN, 0},
      {325, 0},
      {-4, 0},
  };
  // The last two rows ask for a gap and a negative number, and both must answer 0 like a kind
  // without a span.
  for (const Row& r : rows) EXPECT_EQ(stmt_span_cell(r.kind), r.cell) << r.kind;
  // Every statement has its span cell.
  for (int k = 0; k <= AST_KIND_LAST; ++k)
    if (ast_kind_class(k) == AC_STMT) {
      // Compares the lookup by kind with a search of the layout by name, so a statement whose
      // fields move is checked without a row above. Both sides would be 0 if the field were
      // absent; ClassesAgreeWithLayouts is the test that requires it.
      EXPECT_EQ(stmt_span_cell(k), cell_of(ast_kind_record(k), "span")) << ast_kind_text(k);
    }
}

}  // namespace
