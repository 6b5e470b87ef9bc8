// The AST dump of a unit: the tree that the parse of a main program with
// expressions, a substring and an array constructor builds, as the dump
// prints it.
#include <gtest/gtest.h>

#include <string>

#include "grammar_kit.h"
#include "parser/astdump.h"
#include "parser_testkit.h"

namespace {

// Parses a small program, dumps its tree into a captured listing and compares the entire text. The
// parse leaves its nodes in the shared pool, and astdump() takes no argument but prints from the
// unit's node there, so the parse has to come first. Node numbers in the dump are positions in
// that pool, which makes the expected text sensitive to the order and size of allocations as well
// as to the shape of the tree. A change to either shifts the numbers even when the tree stays the
// same.
class Dump : public GramTest {};

// One program covers operator precedence, a substring of an array element, an implied DO and a
// mismatched END name.
TEST_F(Dump, TreeOfAMainProgram) {
  // Made before the parse, so anything the parse itself wrote to the listing would also show up in
  // the comparison.
  ListingCapture listing;
  // In the first assignment the minus sign and 1 become one NEG_INT_LITERAL, and ** groups from
  // the right: node 56 is y ** node 50, and node 50 is 2 ** z. In the second, s(i) is a
  // SUBSCRIPTED_REF that serves as the parent of the SUBSTRING 2:3. In the third, the implied DO
  // has start 3, end 9 and step 2.
  uint32_t unit = parse(
      "PROGRAM p\n"
      "x = -1 + y**2**z\n"
      "s(i)(2:3) = 'ab'\n"
      "b = (/ 1, (i, i = 3, 9, 2) /)\n"
      "END PROGRAM q\n");
  // Zero would mean no unit was built, and there would be nothing to dump.
  ASSERT_NE(unit, 0u);
  EXPECT_EQ(message_places(), std::vector<std::string>{"3211 5:1-5:14"});
  // Set after the parse, so the parse runs with the option at its default.
  file_options.fe_dump_ast.value = 2;
  astdump();
  // The columns are depth, label, node and parent; A. marks a node, S. a symbol and T. a token.
  // Statements without a label show "--". Node 306, the END statement, is printed twice, because
  // both the unit and the execution part refer to it; the parent column gives the node it was
  // reached from, 81 the first time and 316 the second. Keywords print in lower case although the
  // source has capitals, and a character literal keeps its own quotes inside those of the dump.
  // Long entries wrap onto indented lines, so the breaks count too.
  EXPECT_EQ(listing.text(),
      "%% ast\n"
      "------------------------------------------------------------------\n"
      "|  AST dump from node 316    (ast is using 339 of 65536 nodes)\n"
      "------------------------------------------------------------------\n"
      "\n"
      "D  LABEL NODE  PARNT [ node data ]\n"
      "\n"
      "0        316   0     [PROGRAM_UNIT unit_stmt=A.5 symref=S.0 program_part=A.81 \n"
      "                      subprogram_list={ } end_stmt=A.306 span=A.323]\n"
      "1  --    5     316   [PROGRAM_STMT name=A.1 span=A.9]\n"
      "2        1     5     [NAME TKR=(0 0 0) symref=S.0 token=T.'p']\n"
      "2        9     5     [SPAN left_token=T.'program' right_token=T.EOS]\n"
      "1        81    316   [PROGRAM_PART use_stmt_list={ } implicit_part_stmt_list={ \n"
      "                      } declaration_construct_list={ } data_stmt_list={ } \n"
      "                      equivalence_stmt_list={ } common_stmt_list={ } \n"
      "                      derived_type_def_list={ } format_stmt_list={ } \n"
      "                      entry_stmt_list={ } indexed_dummy_name_list={ } \n"
      "                      hpf_specification_directive_list={ } unit_label_list={ } \n"
      "                      local_label_list={ } execution_part_construct_list={ \n"
      "                      A.68 A.208 A.287 A.306 } generic_interface_list={ } \n"
      "                      stmt_function_list={ } construct_name_list={ }]\n"
      "2  --    68    81    [ASSIGNMENT_STMT variable=A.12 op=A.77 expr=A.62 \n"
      "                      span=A.74]\n"
      "3        12    68    [NAME TKR=(0 0 0) symref=S.0 token=T.'x']\n"
      "3        77    68    [ASSIGNMENT TKR=(0 0 0) symref=S.0 token=T.'=']\n"
      "3        62    68    [BINARY_OP TKR=(0 0 0) symref=S.0 op=A.25 left_expr=A.20 \n"
      "                      right_expr=A.56]\n"
      "4        25    62    [PLUS_OP TKR=(0 0 0) symref=S.0 token=T.'+']\n"
      "4        20    62    [NEG_INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'1']\n"
      "4        56    62    [BINARY_OP TKR=(0 0 0) symref=S.0 op=A.33 left_expr=A.29 \n"
      "                      right_expr=A.50]\n"
      "5        33    56    [POWER_OP TKR=(0 0 0) symref=S.0 token=T.'**']\n"
      "5        29    56    [NAME TKR=(0 0 0) symref=S.0 token=T.'y']\n"
      "5        50    56    [BINARY_OP TKR=(0 0 0) symref=S.0 op=A.42 left_expr=A.37 \n"
      "                      right_expr=A.46]\n"
      "6        42    50    [POWER_OP TKR=(0 0 0) symref=S.0 token=T.'**']\n"
      "6        37    50    [INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'2']\n"
      "6        46    50    [NAME TKR=(0 0 0) symref=S.0 token=T.'z']\n"
      "3        74    68    [SPAN left_token=T.'x' right_token=T.EOS]\n"
      "2  --    208   81    [ASSIGNMENT_STMT variable=A.194 op=A.217 expr=A.203 \n"
      "                      span=A.214]\n"
      "3        194   208   [SUBSTRING TKR=(0 0 0) symref=S.0 parent_string=A.185 \n"
      "                      substring_pair=A.177 span=A.200]\n"
      "4        185   194   [SUBSCRIPTED_REF TKR=(0 0 0) symref=S.0 name=A.154 \n"
      "                      section_subscript_list={ A.158 } span=A.191]\n"
      "5        154   185   [NAME TKR=(0 0 0) symref=S.0 token=T.'s']\n"
      "5        158   185   [NAME TKR=(0 0 0) symref=S.0 token=T.'i']\n"
      "5        191   185   [SPAN left_token=T.'(' right_token=T.')']\n"
      "4        177   194   [SUBSCRIPT_TRIPLET lbound_expr=A.167 ubound_expr=A.172 \n"
      "                      span=A.182]\n"
      "5        167   177   [INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'2']\n"
      "5        172   177   [INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'3']\n"
      "5        182   177   [SPAN left_token=T.'2' right_token=T.'3']\n"
      "4        200   194   [SPAN left_token=T.'(' right_token=T.')']\n"
      "3        217   208   [ASSIGNMENT TKR=(0 0 0) symref=S.0 token=T.'=']\n"
      "3        203   208   [CHAR_LITERAL TKR=(0 0 0) symref=S.0 token=T.''ab'']\n"
      "3        214   208   [SPAN left_token=T.'s' right_token=T.EOS]\n"
      "2  --    287   81    [ASSIGNMENT_STMT variable=A.223 op=A.296 expr=A.279 \n"
      "                      span=A.293]\n"
      "3        223   287   [NAME TKR=(0 0 0) symref=S.0 token=T.'b']\n"
      "3        296   287   [ASSIGNMENT TKR=(0 0 0) symref=S.0 token=T.'=']\n"
      "3        279   287   [ARRAY_CONSTRUCTOR TKR=(0 0 0) symref=S.0 \n"
      "                      object_or_value_list={ A.227 A.265 } span=A.284]\n"
      "4        227   279   [INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'1']\n"
      "4        265   279   [IMPLIED_DO TKR=(0 0 0) symref=S.0 object_or_value_list={ \n"
      "                      A.237 } name=A.246 start_expr=A.250 end_expr=A.255 \n"
      "                      step_expr=A.260 span=A.274]\n"
      "5        237   265   [NAME TKR=(0 0 0) symref=S.0 token=T.'i']\n"
      "5        246   265   [NAME TKR=(0 0 0) symref=S.0 token=T.'i']\n"
      "5        250   265   [INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'3']\n"
      "5        255   265   [INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'9']\n"
      "5        260   265   [INT_LITERAL TKR=(0 0 0) symref=S.0 token=T.'2']\n"
      "5        274   265   [SPAN left_token=T.'(' right_token=T.')']\n"
      "4        284   279   [SPAN left_token=T.'(/' right_token=T.'/)']\n"
      "3        293   287   [SPAN left_token=T.'b' right_token=T.EOS]\n"
      "2  --    306   81    [END_PROGRAM_STMT name=A.302 span=A.310]\n"
      "3        302   306   [NAME TKR=(0 0 0) symref=S.0 token=T.'q']\n"
      "3        310   306   [SPAN left_token=T.'end' right_token=T.EOS]\n"
      "1  --    306   316   [END_PROGRAM_STMT name=A.302 span=A.310]\n"
      "2        302   306   [NAME TKR=(0 0 0) symref=S.0 token=T.'q']\n"
      "2        310   306   [SPAN left_token=T.'end' right_token=T.EOS]\n"
      "1        323   316   [SPAN left_token=T.'program' right_token=T.EOS]\n"
      "%% end\n");
}

}  // namespace
