// The symbol dump of the entities that `intrinsic sin, iabs, dprod` enters
// in a program: what `yf90 -qfe=y -quit=sem` shows of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "diag/listing.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semdrv.h"
#include "sema_testkit.h"

namespace {

// Enters intrinsic names into a fresh program scope and returns the symbol dump as text for the
// tests to search. dump_of pushes the scope, looks up and enters each name in turn, and dumps
// after the scope is popped. Default kinds that should affect the result must be set before it is
// called.
class IntrinsicDump : public SymbolDumpTest {
 protected:
  std::string dump_of(std::initializer_list<const char*> names) {
    EntityId program = insert_entity(name("s"), PROGRAM_KIND, 56);
    push_scope(program);
    for (const char* text : names) enter_intrinsic(lookup_intrinsic(name(text), NO_NODE), name(text), NO_ENTITY);
    pop_scope(program);
    return dump();
  }
};

TEST_F(IntrinsicDump, SinIabsDprod) {
  std::string text = dump_of({"sin", "iabs", "dprod"});
  for (const char* want : {"GENERIC_INTRINSIC name:sin owner:", "specific_index:33280 specific_list",
                           "intrin_name:SIN intrin_id:33535", "intrin_name:__iabs intrin_id:767",
                           "specific_index:514 specific_list", "intrin_name:DPROD intrin_id:10752"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  size_t sin = text.find("GENERIC_INTRINSIC name:sin");
  // Searches from the entry of sin onward, so that the list of another generic is not picked up.
  size_t list = text.find("specific_list", sin);
  size_t end = text.find('\n', list);
  std::string cells = text.substr(list, end - list);
  std::istringstream numbers(cells.substr(cells.find('[') + 1));
  int count = 0;
  // Extraction stops at the first text that is not a number, such as a closing bracket, so just
  // the cells are counted.
  for (int cell; numbers >> cell;) ++count;
  EXPECT_EQ(count, 7) << cells;
}

TEST_F(IntrinsicDump, IabsUnderIntsize8) {
  // Set before dump_of, because the intrinsics are entered there. With 8-byte defaults an index of
  // 515 is expected, where the test above finds 514.
  default_integer_kind = default_logical_kind = 8;
  std::string text = dump_of({"iabs", "abs"});
  EXPECT_NE(text.find("specific_index:515 specific_list"), std::string::npos) << text;
  EXPECT_NE(text.find("specific_index:261 specific_list"), std::string::npos) << text;
}

}  // namespace
