// The attribute consistency tables: what a name has been declared with in
// a scoping unit, and whether a further attribute agrees with it.
#include <cstdio>

#include "diag/msgnames.h"
#include "parser/nametab.h"
#include "sema/spec/spcstate.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/trace.h"

// ATTR_ROW drops its first argument, so a row's place in attrcompat.def alone decides which
// attribute it describes. The row is the attribute being checked, the column one the name already
// has, and a 0 marks a conflict.
const uint8_t attr_compat_matrix[SPEC_ATTR_COUNT][SPEC_ATTR_COUNT] = {
#define ATTR_ROW(n, name, text, ...) {__VA_ARGS__},
#include "sema/spec/attrcompat.def"
#undef ATTR_ROW
};

// Expands the same rows for their text, so one attribute number indexes both tables.
const char* const attr_text[SPEC_ATTR_COUNT] = {
#define ATTR_ROW(n, name, text, ...) text,
#include "sema/spec/attrcompat.def"
#undef ATTR_ROW
};

namespace {

bool is_program_unit_scope(int kind) {
  return kind == PROGRAM_KIND || kind == MODULE_KIND || kind == BLOCKDATA_KIND || kind == SUBROUTINE_KIND ||
         kind == FUNCTION_KIND;
}

// The scope's word holds a one-based table number: 1 means spc_attr_tables[0], and 0 means that no
// table was pushed, which is fatal here.
SpcAttrTable& current_table() {
  EntityId s = current_scope();
  if (!s || !is_program_unit_scope(entity_kind(s))) fatal_error("is_attr_consistent called from invalid scope");
  int32_t index = sym_word(s, SCOPE_ATTR_TABLE_WORD);
  if (index <= 0 || static_cast<size_t>(index) > spc_attr_tables.size())
    fatal_error("is_attr_consistent called from invalid scope");
  return spc_attr_tables[static_cast<size_t>(index - 1)];
}

bool attr_debug() { return is_debug_keyword("attr", file_options.fe_debug_list.value); }

// The first matching branch wins, so the exact pairs stand before the tests of a single attribute.
// With BASED old and INTEGER_POINTER new the result is K4476; were the plain INTEGER_POINTER test
// first, it would be K4453.
void report_conflict(int old_attr, int new_attr, int32_t name, int32_t node) {
  const char* n = name_id_text(name);
  const char* told = attr_text[old_attr];
  const char* tnew = attr_text[new_attr];
  if (old_attr == new_attr) spc_report(msg::ATTRIBUTE_ALREADY_SPECIFIED, node, tnew);
  else if (old_attr == SPEC_ATTR_INTEGER_POINTER && new_attr == SPEC_ATTR_BASED)
    spc_report(msg::K4475_MUST_NOT_APPEAR_IN_INTEGER, node, n);
  else if (old_attr == SPEC_ATTR_INTEGER_POINTER) spc_report(msg::K4454_MUST_NOT_BE_SPECIFIED_FOR, node, tnew, n);
  else if (new_attr == SPEC_ATTR_INTEGER_POINTER && old_attr == SPEC_ATTR_BASED)
    spc_report(msg::K4476_MUST_NOT_APPEAR_IN_INTEGER, node, n);
  else if (new_attr == SPEC_ATTR_INTEGER_POINTER) spc_report(msg::K4453_MUST_NOT_BE_SPECIFIED_AS, node, n, told);
  else if (old_attr == SPEC_ATTR_BASED) spc_report(msg::K4418_MUST_NOT_BE_SPECIFIED_FOR, node, tnew, n);
  else if (new_attr == SPEC_ATTR_BASED) spc_report(msg::K4417_MUST_NOT_BE_SPECIFIED_AS, node, n, told);
  else if ((old_attr == SPEC_ATTR_EXTERNAL && new_attr == SPEC_ATTR_DIMENSION) ||
           (old_attr == SPEC_ATTR_DIMENSION && new_attr == SPEC_ATTR_EXTERNAL))
    spc_report(msg::K4108_ARRAY_VALUED_FUNCTION_MUST, node);
  else spc_report(msg::K4107_CONFLICTS_WITH_ATTRIBUTE, node, tnew, told, n);
}

}  // namespace

// Must run for a scope before attributes are checked or given in it. A second call for the same
// scope points it at a new, empty table.
void push_attr_table(EntityId scope) {
  if (!scope || !is_program_unit_scope(entity_kind(scope))) fatal_error("bad scope in push_attr_table");
  SpcAttrTable t;
  t.scope = scope.v;
  spc_attr_tables.push_back(std::move(t));
  sym_word(scope, SCOPE_ATTR_TABLE_WORD) = static_cast<int32_t>(spc_attr_tables.size());
}

// Returns 1 if the attribute agrees with those the name has, else 0. It records nothing; give_attr
// does that. A node of 0 asks the question without a message.
int is_attr_consistent(int32_t name, int attribute, int32_t node) {
  if (attr_masks_pending) {
    // Turns each matrix row into a mask with bit j set where column j is 0. Attribute numbers must
    // stay below 32 to fit the word.
    for (int i = 0; i < SPEC_ATTR_COUNT; ++i) {
      uint32_t m = 0;
      for (int j = 0; j < SPEC_ATTR_COUNT; ++j)
        if (attr_compat_matrix[i][j] == 0) m |= 1u << j;
      attr_conflict_masks[i] = m;
    }
    attr_masks_pending = false;
  }
  SpcAttrTable& t = current_table();
  if (attr_debug())
    listing_printf("checking attribute %s on %s in scope %d\n", attr_text[attribute], name_id_text(name), t.scope);
  // A lookup with find leaves no empty entry behind for a name that is merely queried.
  auto it = t.sets.find(name);
  uint32_t have = it == t.sets.end() ? 0 : it->second;
  // With attributes 2 and 4 held (binary 10100) and a mask of 00110, c is 00100 and k below
  // becomes 2.
  uint32_t c = have & attr_conflict_masks[attribute];
  if (c != 0 && node != 0) {
    // Only the lowest conflicting attribute is reported, however many there are.
    int k = 0;
    while (!(c & (1u << k))) ++k;
    report_conflict(k, attribute, name, node);
  }
  return c == 0 ? 1 : 0;
}

// Adds the bit without any check of its own; a name not seen before starts from an empty set.
void give_attr(int32_t name, int attribute) {
  SpcAttrTable& t = current_table();
  if (attr_debug())
    listing_printf("attribute %s given to %s in scope %d\n", attr_text[attribute], name_id_text(name), t.scope);
  t.sets[name] |= 1u << attribute;
}

uint32_t attr_set_of(int32_t name) {
  SpcAttrTable& t = current_table();
  auto it = t.sets.find(name);
  return it == t.sets.end() ? 0 : it->second;
}
