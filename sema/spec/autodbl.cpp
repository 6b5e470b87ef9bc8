// Automatic promotion: the settings of the option autodbl, the promotion or
// padding of one entity and its undoing, element sizes with padding and the
// padding of equivalence groups.
#include <cstdio>

#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "sema/semdrv.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/trace.h"

// Maps kinds 1, 2, 4, 8 and 16 to columns 1 to 5; other kinds share column 0.
const uint8_t autodbl_kind_column[17] = {0, 1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 5};

namespace {

// One row of 60 bytes from the settings of each type.
struct Row {
  uint8_t b[AUTODBL_ROW_BYTES];
};
// A cell lies at type * 6 + column. The value 1 stands for promotion and 2 for padding, and cells
// not set here stay 0, such as REAL of kind 2.
constexpr Row make_row(int integer, int r4, int r8, int r16, int c4, int c8, int c16, int logical, int derived) {
  Row r{};
  for (int c = 1; c <= 4; ++c) {  // kinds 1, 2, 4, 8
    r.b[TYPE_INTEGER * 6 + c] = static_cast<uint8_t>(integer);
    r.b[TYPE_LOGICAL * 6 + c] = static_cast<uint8_t>(logical);
  }
  r.b[TYPE_REAL * 6 + 3] = static_cast<uint8_t>(r4);
  r.b[TYPE_REAL * 6 + 4] = static_cast<uint8_t>(r8);
  r.b[TYPE_REAL * 6 + 5] = static_cast<uint8_t>(r16);
  r.b[TYPE_COMPLEX * 6 + 3] = static_cast<uint8_t>(c4);
  r.b[TYPE_COMPLEX * 6 + 4] = static_cast<uint8_t>(c8);
  r.b[TYPE_COMPLEX * 6 + 5] = static_cast<uint8_t>(c16);
  // Derived types fill all six columns, so the setting is found whatever kind goes with the type.
  for (int c = 0; c < 6; ++c) r.b[TYPE_DERIVED * 6 + c] = static_cast<uint8_t>(derived);
  return r;
}
constexpr Row autodbl_rows[AUTODBL_ROWS] = {
#define AUTODBL_ROW(value, name, ...) make_row(__VA_ARGS__),
#define AUTODBL_TRACE(format, type, kind)
#include "sema/spec/autodbl.def"
#undef AUTODBL_ROW
#undef AUTODBL_TRACE
};

int column_of(int kind) { return kind >= 0 && kind < 17 ? autodbl_kind_column[kind] : 0; }

bool autodbl_debug() { return is_debug_keyword("autodbl", cmd_options.fe_debug_list.value); }

void check_variable(EntityId e, const char* text) {
  if (!e || entity_kind(e) != VARIABLE_KIND) fatal_error(text);
}

}  // namespace

namespace {
// Gathers the rows into one plain two-dimensional array, wrapped in a struct because a function
// cannot return a bare array.
struct Table {
  uint8_t t[AUTODBL_ROWS][AUTODBL_ROW_BYTES];
};
constexpr Table make_table() {
  Table t{};
  for (int r = 0; r < AUTODBL_ROWS; ++r)
    for (int i = 0; i < AUTODBL_ROW_BYTES; ++i) t.t[r][i] = autodbl_rows[r].b[i];
  return t;
}
constexpr Table table_holder = make_table();
}  // namespace

const uint8_t (&autodbl_table)[AUTODBL_ROWS][AUTODBL_ROW_BYTES] = table_holder.t;

const AUTODBL_TRACE_LINE autodbl_trace_lines[AUTODBL_TRACE_COUNT] = {
#define AUTODBL_ROW(value, name, ...)
#define AUTODBL_TRACE(format, type, kind) {format, type, kind},
#include "sema/spec/autodbl.def"
#undef AUTODBL_ROW
#undef AUTODBL_TRACE
};

// The range check keeps the index within the 60 bytes: the highest is 9 * 6 + 5 = 59. An unknown
// kind reads column 0.
int autodbl_setting(int type, int kind) {
  if (type < 0 || type > 9) return 0;
  return autodbl_settings[type * 6 + column_of(kind)];
}

int autodbl_setting_of(int32_t type_kind) { return autodbl_setting(type_of(type_kind), kind_of(type_kind)); }

// Besides printing, this loads autodbl_settings from the row chosen by the option, so it has to
// run before autodbl_setting is asked for anything. An option value out of range falls back to row
// 0.
void print_autodbl_settings() {
  int row = file_options.autodbl.value;
  if (row < 0 || row >= AUTODBL_ROWS) row = 0;
  for (int i = 0; i < AUTODBL_ROW_BYTES; ++i) autodbl_settings[i] = autodbl_table[row][i];
  // The debug test comes after the copy, since the settings are needed without tracing too.
  if (!autodbl_debug()) return;
  printf("AUTODBL SETTINGS:\n");
  for (const AUTODBL_TRACE_LINE& l : autodbl_trace_lines) {
    int v = autodbl_setting(l.type, l.kind);
    printf(l.format, v == 1 ? "PROMOTE" : v == 2 ? "PAD" : "0");
  }
}

// Returns the number of bytes by which the entity grew, or 0 if its recorded size did not change.
// Padding only sets a mark, which element_size takes into account later.
int32_t promote_entry(EntityId e) {
  if (!e) return 0;
  if (entity_kind(e) == LITERAL_KIND) {
    if (autodbl_debug()) printf("Promoting/Padding a literal.\n");
    add_sym_bits(e, lit_f::attrs, LITERAL_IS_PADDED);
    return 0;
  }
  check_variable(e, "promote/pad entry - bad var_entry");
  uint32_t attrs = sym_bits(e, var_f::variable_attrs);
  // An entity is handled once; without this test a second call would double the kind again.
  if (attrs & (IS_PROMOTED | IS_PADDED)) return 0;
  if (autodbl_debug()) printf("Promoting/Padding '%s'\n", entity_name_text(e));
  // A pointer is padded whatever the settings say, and its type stays as it is.
  if (attrs & POINTER_OBJECT) {
    add_sym_bits(e, var_f::variable_attrs, IS_PADDED);
    return 0;
  }
  if (sym_word(e, var_f::type) != 0) return 0;
  int32_t tk = sym_word(e, var_f::type_kind);
  int setting = autodbl_setting(type_of(tk), kind_of(tk));
  // Promotion is tested first, so it wins if both bits are set.
  if (setting & 1) {
    add_sym_bits(e, var_f::variable_attrs, IS_PROMOTED);
    // The size must be taken from the old type_kind, because the loop below adds the old amounts
    // to themselves.
    int32_t b = element_size(tk);
    // Doubles the kind in the low byte and keeps the type above it: 0x304 becomes 0x308.
    sym_word(e, var_f::type_kind) = (tk & ~0xff) | ((kind_of(tk) * 2) & 0xff);
    if (b == 0) return 0;
    int32_t f = b;
    // f runs through the old multipliers. For 4-byte elements in a 10 by 5 array, multipliers 4
    // and 40 become 8 and 80, f ends at 200, the size goes from 200 to 400 and 200 is returned.
    for (EntityId d = sym_ent(e, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
      sym_word(d, dim_f::multiplier) += f;
      f *= sym_word(d, dim_f::extent);
    }
    sym_word(e, var_f::size) += f;
    return f;
  }
  if (setting & 2) add_sym_bits(e, var_f::variable_attrs, IS_PADDED);
  return 0;
}

// Reverses promote_entry by halving the kind, the multipliers and the size. Padding is left alone,
// and an entity that was not promoted is not touched.
void unpromote_entry(EntityId e) {
  check_variable(e, "unpromote_entry - bad var_entry");
  if (!(sym_bits(e, var_f::variable_attrs) & IS_PROMOTED)) return;
  if (autodbl_debug()) printf("unpromoting '%s'\n", entity_name_text(e));
  if (sym_word(e, var_f::type) != 0) return;
  clear_sym_bits(e, var_f::variable_attrs, IS_PROMOTED);
  int32_t tk = sym_word(e, var_f::type_kind);
  // The shift moves the lowest bit of the type into bit 7, and the mask 0x7f drops it again: 0x308
  // gives 0x184, then 0x04, and the result is 0x304.
  sym_word(e, var_f::type_kind) = (tk & ~0xff) | ((tk >> 1) & 0x7f);
  for (EntityId d = sym_ent(e, var_f::dimension_list); d; d = sym_ent(d, dim_f::next))
    sym_word(d, dim_f::multiplier) /= 2;
  sym_word(e, var_f::size) /= 2;
}

int is_entry_padded(EntityId e) {
  check_variable(e, "is_entry_padded - bad var entry");
  return (sym_bits(e, var_f::variable_attrs) & IS_PADDED) ? 1 : 0;
}

// A derived type supplies its own size. Otherwise the kind counts, doubled for COMPLEX and doubled
// again for padding: a padded COMPLEX of kind 4 takes 4 * 2 * 2 = 16 bytes. Promotion needs no
// factor here, as it has already changed the kind.
int32_t element_size(EntityId e) {
  check_variable(e, "element_size - bad var entry");
  EntityId type = sym_ent(e, var_f::type);
  if (type) return sym_word(type, dtype_f::size);
  int32_t tk = sym_word(e, var_f::type_kind);
  int32_t size = kind_of(tk);
  if (type_of(tk) == TYPE_COMPLEX) size *= 2;
  if (sym_bits(e, var_f::variable_attrs) & IS_PADDED) size *= 2;
  return size;
}

namespace {

// A node of 0 or less reads as 0, so nested calls can follow a missing link without a test at each
// step.
int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }

// The entity of an equivalence object node, or 0.
EntityId equiv_object_entity(int32_t object) {
  switch (node_kind(object)) {
    case AST_NAME: return EntityId(cell(object, AF_name_ast_symref));
    case AST_SUBSTRING: return EntityId(cell(cell(object, AF_substring_ast_parent_string), AF_name_ast_symref));
    case AST_SUBSCRIPTED_REF:
      return EntityId(cell(cell(object, AF_subscripted_ref_ast_name), AF_name_ast_symref));
    default: return NO_ENTITY;
  }
}

}  // namespace

// Spreads padding through equivalence sets. A promoted or padded member marks its set, and
// unmarked members of a marked set are padded if their setting has the pad bit.
void proc_equiv_autodbl(int32_t list) {
  if (list <= 0 || cell(list, LIST_FIRST) == 0) return;
  bool debug = autodbl_debug();
  bool changed = true;
  // A variable may belong to several sets, so padding it in one can affect a set already passed;
  // hence another pass after each change.
  while (changed) {
    changed = false;
    for (int32_t l = cell(list, LIST_FIRST); l; l = cell(l, LINK_NEXT)) {
      int32_t stmt = cell(l, LINK_ELEMENT);
      int32_t sets = cell(stmt, AF_equivalence_stmt_ast_equivalence_set_list);
      for (int32_t sl = sets > 0 ? cell(sets, LIST_FIRST) : 0; sl; sl = cell(sl, LINK_NEXT)) {
        int32_t set_node = cell(sl, LINK_ELEMENT);
        EntityId s(cell(set_node, AF_equivalence_set_ast_symref));
        if (!s) continue;
        int32_t objects = cell(set_node, AF_equivalence_set_ast_equivalence_object_list);
        // The loop has no step of its own, because the body either moves on or goes back to the
        // first object.
        for (int32_t ol = objects > 0 ? cell(objects, LIST_FIRST) : 0; ol;) {
          EntityId v = equiv_object_entity(cell(ol, LINK_ELEMENT));
          if (!v) {
            ol = cell(ol, LINK_NEXT);
            continue;
          }
          if (entity_kind(v) != VARIABLE_KIND) fatal_error("proc_equiv_autodbl - bad node kind");
          if (debug) printf("prcss_eqv_grps_autodbl-Looking at '%s'\n", entity_name_text(v));
          uint32_t attrs = sym_bits(v, var_f::variable_attrs);
          if (attrs & (IS_PROMOTED | IS_PADDED)) {
            if (!(sym_bits(s, equiv_f::equiv_attributes) & EQUIV_CONTAINS_AUTODBL)) {
              add_sym_bits(s, equiv_f::equiv_attributes, EQUIV_CONTAINS_AUTODBL);
              changed = true;
              // Members before this one were passed while the set was still unmarked. In a set (x,
              // y) with y padded, x is skipped at first, y marks the set, and the walk returns to
              // x.
              ol = cell(objects, LIST_FIRST);
              continue;
            }
          } else if ((sym_bits(s, equiv_f::equiv_attributes) & EQUIV_CONTAINS_AUTODBL) &&
                     (autodbl_setting_of(sym_word(v, var_f::type_kind)) & 2)) {
            promote_entry(v);
            changed = true;
          }
          ol = cell(ol, LINK_NEXT);
        }
      }
    }
  }
}
