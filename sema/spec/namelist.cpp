// NAMELIST statements in both passes: the group entities in pass 1, their
// objects in pass 2.
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"
#include "support/options.h"

using namespace spc_ast;

// The word layout of NAMELIST_KIND as the module files carry it.
static_assert(namelist_f::hil_dict == 5 && namelist_f::member_list == 6 && namelist_f::last_object == 7 &&
              namelist_f::count == 8);
// The size runs through word 8, which holds the count as a half word, so a group takes 36 bytes.
static_assert(NAMELIST_BYTES == 9 * 4, "words 0 to 8");

namespace {

bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

void at_token(int message, int32_t name_node, bool insert) {
  int32_t t = name_token(name_node);
  SRC_POS p = t > 0 ? lex_tokens[t].pos : NO_POS;
  log_message(message, p, p, insert ? name_node_text(name_node) : "");
}

// A group made from an existing variable may carry old values in these words, so they must be
// cleared before pass 2 starts appending.
void init_group(EntityId g) {
  sym_word(g, namelist_f::member_list) = 0;
  sym_word(g, namelist_f::last_object) = 0;
  set_sym_half(g, namelist_f::count, 0);
}

}  // namespace

// Pass 1 only settles the group names and leaves the entity in the symbol reference of the node,
// where pass 2 picks it up. Refused names get no reference.
void spc_namelist_pass1(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_namelist_stmt_ast_namelist_group_list), [](int32_t group) {
    int32_t n = cell(group, AF_namelist_group_ast_name);
    int32_t name = spc_name_id(n);
    EntityId f = lookup_entity_in_current_scope(name);
    if (!f) {
      EntityId g = insert_entity(name, NAMELIST_KIND, NAMELIST_BYTES);
      init_group(g);
      set_symref(n, g.v);
      if (xref_on()) xref_reference(n, 1, 0);
      return;
    }
    if (!spc_usable_entity(f, n)) return;
    if (is_pointee(f)) {
      at_token(msg::K4440_POINTEE_MUST_NOT_BE_A, n, true);
    } else if (is_integer_pointer(f)) {
      // The pointee and pointer tests come before the conversion below, since both are variables
      // and would otherwise be judged by their attributes alone.
      at_token(msg::K4469_INTEGER_POINTER_MUST_NOT_BE, n, true);
    } else if (f.v < 0) {
      spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, n, entity_name_text(module_of_entity(f)));
    } else if (entity_kind(f) == NAMELIST_KIND) {
      // A group may be named again: after /G/ A, a later /G/ B finds the same entity, and pass 2
      // appends B to its list.
      set_symref(n, f.v);
    } else if (entity_kind(f) == VARIABLE_KIND && (sym_bits(f, var_f::variable_attrs) & IMPLICIT_OBJECT) &&
               (entity_attrs(f) & (PUBLIC_ENTITY | PRIVATE_ENTITY))) {
      change_entity_kind(name, NAMELIST_KIND, f);
      init_group(f);
      set_symref(n, f.v);
      if (xref_on()) xref_reference(n, 1, 0);
    } else {
      at_token(msg::NAME_ALREADY_DECLARED, n, false);
    }
  });
}

void spc_namelist_pass2(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_namelist_stmt_ast_namelist_group_list), [](int32_t group) {
    EntityId g(symref(cell(group, AF_namelist_group_ast_name)));
    // Skips the whole group, objects included, when its name does not refer to a namelist entity.
    if (!g || entity_kind(g) != NAMELIST_KIND) return;
    for_each_element_word(cell(group, AF_namelist_group_ast_name_list), [g](int32_t m) {
      // Each object is handled by its own call, so a return below drops that object alone and the
      // rest of the list is still processed.
      int32_t name = spc_name_id(m);
      EntityId t = lookup_entity(name);
      if (t) {
        if (xref_on()) xref_reference(m, 3, t.v);
        if (entity_kind(t) == DUMMY_VARIABLE_KIND && sym_ent(t, dummy_f::dummy_arg)) t = sym_ent(t, dummy_f::dummy_arg);
        // Attributes are read only from a variable; another kind gets 0 and is refused by the kind
        // test below.
        uint32_t a = entity_kind(t) == VARIABLE_KIND ? sym_bits(t, var_f::variable_attrs) : 0;
        bool nonconstant_bound = false;
        // For a dummy, both bounds of each dimension must be constant. An array A(N) with a
        // constant lower bound and a variable upper bound has only one of the two bits and is
        // refused.
        if (a & IS_DUMMY)
          for (EntityId d = sym_ent(t, var_f::dimension_list); d; d = sym_ent(d, dim_f::next))
            if ((sym_bits(d, dim_f::attrs) & (LOWER_IS_CONSTANT | UPPER_IS_CONSTANT)) !=
                (LOWER_IS_CONSTANT | UPPER_IS_CONSTANT))
              nonconstant_bound = true;
        if (entity_kind(t) != VARIABLE_KIND || (a & IS_CONSTANT)) {
          at_token(msg::K4067_NAMELIST_OBJECT_IS_NOT_A, m, false);
          return;
        }
        if ((a & (POINTER_OBJECT | ALLOCATABLE_ARRAY | ASSUMED_SHAPE_ARRAY | ASSUMED_SIZE_ARRAY | ASSUMED_SIZE_STRING)) ||
            nonconstant_bound) {
          at_token(msg::K4065_A_NAMELIST_GROUP_OBJECT_MUST, m, false);
          return;
        }
        // The access test works in one direction: a private object is refused in a public group,
        // while a private group may hold public objects.
        if ((entity_attrs(g) & PUBLIC_ENTITY) && (entity_attrs(t) & PRIVATE_ENTITY)) {
          at_token(msg::K4066_NAMELIST_OBJECT_MUST_NOT_BE, m, false);
          return;
        }
        if (sym_word(t, var_f::int_pointer)) {
          at_token(msg::K4441_A_NAMELIST_GROUP_OBJECT_MUST, m, true);
          return;
        }
      } else {
        // An unknown name becomes a variable here, and the cross reference records it twice, first
        // with code 1 and then with code 3.
        t = create_variable(name, name);
        if (!t) return;
        if (xref_on()) {
          xref_reference(m, 1, t.v);
          xref_reference(m, 3, t.v);
        }
      }
      // An object without a type (IMPLICIT NONE) cannot be read or
      // written through the group: 5082, and it is left out of it.
      if (!check_entity_usable(t, m)) return;
      add_sym_bits(t, var_f::variable_attrs, IN_NAMELIST);
      add_entity_attrs(t, MUST_BE_VARIABLE);
      // Each mention gets a new cell, appended behind last_object, so A, B, C are kept in source
      // order without walking the list. For the first cell the head is set too, and it is then
      // both first and last. List, last_object and count must change together.
      EntityId c = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
      set_sym_ent(c, list_f::symbol_reference, t);
      if (!sym_ent(g, namelist_f::member_list)) set_sym_ent(g, namelist_f::member_list, c);
      else set_sym_ent(sym_ent(g, namelist_f::last_object), list_f::next, c);
      set_sym_ent(g, namelist_f::last_object, c);
      set_sym_half(g, namelist_f::count, sym_half(g, namelist_f::count) + 1);
    });
  });
}
