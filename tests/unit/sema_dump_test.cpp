// The symbol-table dump: the order of the scopes and the entity printers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "diag/listing.h"
#include "sema/semdrv.h"
#include "sema_testkit.h"

namespace {

using SymbolDump = SymbolDumpTest;

TEST_F(SymbolDump, ContainedScopesFollowTheirScopeEntity) {
  EntityId sub = insert_entity(name("s"), SUBROUTINE_KIND, 112);
  // What is inserted between push and pop belongs to the subroutine's scope, so x is dumped at
  // level 2 while s and y stay at level 1.
  push_scope(sub);
  EntityId inner = insert_entity(name("x"), VARIABLE_KIND, 104);
  sym_word(inner, var_f::type_kind) = 260;
  pop_scope(sub);
  EntityId later = insert_entity(name("y"), LIST_KIND, 28);
  add_entity_attrs(later, PRIVATE_ENTITY);
  std::string text = dump();
  size_t at_later = text.find("    " + std::to_string(later.v) + "  1  LIST symbol_reference:0 next:0\n");
  size_t at_sub = text.find("    " + std::to_string(sub.v) + "  1  SUBROUTINE name:s scope_head:" +
                            std::to_string(inner.v) + " parent_scope:0\n");
  size_t at_inner = text.find("    " + std::to_string(inner.v) + "  2  VARIABLE name:x hil_dict:0 type:0 size:0 \n");
  size_t at_types = text.find("  1  INTRINSIC_TYPE error_symbol owner:5");
  // These must be found before they are compared: npos is the largest size_t, so a missing line
  // would count as coming after all others.
  ASSERT_NE(at_later, std::string::npos) << text;
  ASSERT_NE(at_sub, std::string::npos) << text;
  ASSERT_NE(at_inner, std::string::npos) << text;
  // y was inserted after s but is printed before it. The contents of s come straight after its own
  // line, ahead of the intrinsic types.
  EXPECT_LT(at_later, at_sub);
  EXPECT_LT(at_sub, at_inner);
  EXPECT_LT(at_inner, at_types);
  // entity_attrs only where the byte is not 0.
  EXPECT_EQ(text.find("SUBROUTINE name:s", 0) != std::string::npos, true);
  EXPECT_NE(text.find("                  procedure_attrs[]\n"), std::string::npos);
  EXPECT_NE(text.find("                  num_args:0 arg_list[]\n"), std::string::npos);
  EXPECT_NE(text.find("                  variable_attrs[]\n                  aux_attrs[]\n"), std::string::npos);
  // The end marker is 8 characters long with its two newlines, so this holds only if the dump ends
  // with it.
  EXPECT_EQ(text.rfind("%% end\n\n"), text.size() - 8);
}

TEST_F(SymbolDump, LiteralsAndBitSets) {
  ValueId at = get_value_table_space(4);
  // The first space handed out starts at index 0, hence value_index:0 below; the character literal
  // takes the next 4 bytes, at index 4.
  set_value_word(at, 0, 42);
  EntityId l = create_literal(find_or_enter_name("42", DIGIT_STRING_TK), 260, at, 4);
  ValueId ct = get_value_table_space(4);
  // The four characters have no terminating zero and are followed by other data. Printed as a C
  // string the value would run on past abcd, so the dump has to stop at the literal's length of 4.
  memcpy(value_bytes(ct), "abcd", 4);
  ValueId next = get_value_table_space(4);
  memcpy(value_bytes(next), "wxyz", 4);
  // 1281 is 0x501, a CHARACTER code, and 260 above is 0x104, INTEGER(4). The type code decides
  // whether the value prints as text or as a number.
  EntityId c = create_literal(find_or_enter_name("'abcd'", 0), 1281, ct, 4);
  EntityId v = insert_entity(name("v"), VARIABLE_KIND, 104);
  sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(SAVE_OBJECT | IS_REFERENCED);
  add_entity_attrs(v, IMPLICITLY_TYPED);
  EntityId f = insert_entity(name("f"), EXTERNAL_KIND, 112);
  // Three bits are set, but the expected line for an EXTERNAL entity lists REFERENCED alone.
  sym_word(f, proc_f::procedure_attrs) = static_cast<int32_t>(HAS_RESULT_NAME | INTRINSIC_PROCEDURE | REFERENCED);
  std::string text = dump();
  EXPECT_NE(text.find(" value_index:0 value:42 attrs[]\n"), std::string::npos) << text;
  EXPECT_NE(text.find(std::to_string(l.v) + "  1  LITERAL type_kind:260"), std::string::npos);
  EXPECT_NE(text.find(std::to_string(c.v) + "  1  LITERAL type_kind:1281"), std::string::npos);
  EXPECT_NE(text.find(" value_index:4 value:abcd attrs[]\n"), std::string::npos) << text;
  EXPECT_EQ(memcmp(value_bytes(next), "wxyz", 4), 0);  // the dump writes nothing into the table
  // Each attribute name is followed by a space, also the last one before the bracket, so the match
  // depends on that blank.
  EXPECT_NE(text.find("variable_attrs[SAVE_OBJECT IS_REFERENCED ]\n                  aux_attrs[] entity_attrs[IMPLICITLY_TYPED ]\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("EXTERNAL name:f owner:5 hil_dict:0 \n                  procedure_attrs[REFERENCED ]\n"),
            std::string::npos)
      << text;
}

}  // namespace
