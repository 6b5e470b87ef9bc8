// Scopes, name binding and lookup.
#include <cstring>

#include "diag/msglog.h"
#include "parser/nametab.h"
#include "sema/semmod.h"
#include "sema/symtab.h"
#include "sema/values.h"

namespace {

void check_scope_entity(EntityId s) {
  // The unsigned comparison also refuses negative numbers, so an entity inside a loaded module
  // cannot be pushed as a scope.
  if (static_cast<uint32_t>(s.v) >= static_cast<uint32_t>(symtab.sym_space_top))
    fatal_error("Compiler Internal Error: scope entity is out of the range of the symbol table");
  if (entity_kind(s) > 7) fatal_error("Compiler Internal Error: scope entity is expected for the dummy argument");
}

// Statement entities are kept out of the name bindings when their scope is pushed.
bool is_stmt_entity(EntityId e) {
  return entity_kind(e) == VARIABLE_KIND && (sym_bits(e, var_f::variable_attrs) & IS_STMT_ENTITY);
}

}  // namespace

void init_symbol_table() {
  symtab = SymtabUnit{};
  reallocate_sym_space();
  int32_t names = name_count > 100 ? name_count : 100;
  if (name_scope_stack.size < names) reallocate_name_scope_stack(names - name_scope_stack.size);
  // One slot more than size is cleared, because name indices run from 0 to size inclusive.
  memset(name_scope_stack.slots, 0, sizeof(int32_t) * (static_cast<size_t>(name_scope_stack.size) + 1));
  // The sentinel entity 0: kind 0, level 0, every link 0.
  alloc_sym_record(DEFAULT_SCOPE_KIND, 20);
  symtab.current_level = 1;
  // The sentinel must be allocated first to be entity 0. Its 20 bytes are five words, so this
  // outer scope is entity 5, where the driver's walk over all scopes starts.
  EntityId outer = alloc_sym_record(DEFAULT_SCOPE_KIND, 28);
  set_entity_kind(outer, DEFAULT_SCOPE_KIND);
  set_entity_level(outer, 1);
  symtab.current_scope = outer;
#define ELEMENT_SIZE(type, kind, bytes) symtab.element_size[(type) * ELEMENT_SIZE_KINDS + (kind)] = bytes;
#include "sema/symtypes.def"
#undef ELEMENT_SIZE
  value_table_reset();
}

// Changes the scope alone; level, scope stack and name bindings stay as they are, unlike
// push_scope.
void set_current_scope(EntityId scope) { symtab.current_scope = scope; }

void push_scope(EntityId s) {
  check_scope_entity(s);
  if (symtab.scope_depth >= SCOPE_STACK_DEPTH) fatal_error("Compiler Internal Error: scope stack overflow");
  symtab.scope_stack[symtab.scope_depth++] = symtab.current_scope;
  symtab.current_scope = s;
  // The level is raised before the loop, which compares against the new one.
  symtab.current_level += 1;
  for (EntityId e = sym_ent(s, scope_f::scope_head); e; e = entity_next_in_scope(e)) {
    int32_t name = entity_name(e);
    if (name == 0 || is_stmt_entity(e)) continue;
    EntityId c = innermost_entity(name);
    // When an earlier entity of this same scope already holds the name, its shadowed link is taken
    // over. If A is bound outside and B then C share the name here, both link to A, so popping
    // restores A and not B.
    set_sym_ent(e, hdr_f::shadowed, entity_level(c) == symtab.current_level ? entity_shadowed(c) : c);
    if (!(entity_attrs(e) & INSERTED_NAMELESS)) set_innermost_entity(name, e);
  }
}

// Restores the outer binding only where the entity still holds its name, which passes over
// nameless and statement entities and same-scope duplicates.
void unlink_scope_names(EntityId s) {
  check_scope_entity(s);
  for (EntityId e = sym_ent(s, scope_f::scope_head); e; e = entity_next_in_scope(e)) {
    int32_t name = entity_name(e);
    if (name != 0 && innermost_entity(name) == e) set_innermost_entity(name, entity_shadowed(e));
  }
}

// The scope must be the one pushed last: names are unlinked from the argument, but the scope
// returned to comes from the stack.
void pop_scope(EntityId s) {
  unlink_scope_names(s);
  if (symtab.scope_depth == 0) fatal_error("Compiler Internal Error: Attempt to pop empty scope stack");
  symtab.current_scope = symtab.scope_stack[--symtab.scope_depth];
  symtab.current_level -= 1;
}

EntityId lookup_entity(int32_t name) {
  EntityId e = innermost_entity(name);
  if (!e) return NO_ENTITY;
  if (entity_level(e) != symtab.current_level) {
    EntityId s = symtab.current_scope;
    // An interface body does not see the names of its host, so a binding from another level counts
    // as none.
    if (s && (entity_kind(s) == SUBROUTINE_KIND || entity_kind(s) == FUNCTION_KIND) &&
        (sym_bits(s, proc_f::procedure_attrs) & INTERFACE_PROCEDURE))
      return NO_ENTITY;
    if (entity_kind(e) == CONSTRUCT_NAME_KIND) return NO_ENTITY;
  }
  if (entity_kind(e) == USE_KIND) {
    // The target is converted on first use and stored back, so later lookups find the final
    // number; a failed conversion stores and returns 0.
    EntityId m = EntityId(relocate(sym_word(e, use_f::module_entity), 0));
    set_sym_ent(e, use_f::module_entity, m);
    return m;
  }
  return e;
}

EntityId lookup_entity_in_current_scope(int32_t name) {
  EntityId e = innermost_entity(name);
  // The level tested is that of the binding itself, so a USE entity counts as local even though
  // its target lives in a module.
  if (e && entity_level(e) == symtab.current_level) return lookup_entity(name);
  return NO_ENTITY;
}

// Returns the USE entity itself, without converting its target. It reads the slots directly and so
// checks the range first.
EntityId lookup_use_entity(int32_t name) {
  if (name < 0 || name > name_scope_stack.size) return NO_ENTITY;
  EntityId e = EntityId(name_scope_stack.slots[name]);
  return e && entity_kind(e) == USE_KIND ? e : NO_ENTITY;
}

// Where a generic has a hidden specific, that specific is returned in place of the generic.
EntityId lookup_hidden_specific(int32_t name) {
  EntityId e = lookup_entity(name);
  if (e && entity_kind(e) == GENERIC_PROCEDURE_KIND && sym_word(e, generic_f::hidden_specific))
    return sym_ent(e, generic_f::hidden_specific);
  return e;
}

// Literals with the same text but different types are chained through next_sym from the one bound
// to the name.
EntityId lookup_literal(int32_t text, int32_t type_kind) {
  for (EntityId e = lookup_entity(text); e; e = sym_ent(e, lit_f::next_sym)) {
    if (entity_kind(e) != LITERAL_KIND) return NO_ENTITY;
    if (sym_word(e, lit_f::type_kind) == type_kind) return e;
  }
  return NO_ENTITY;
}

// Components are found through the type's list and not through the name bindings, so a variable of
// the same name does not interfere.
EntityId lookup_component(EntityId type, int32_t name) {
  if (!type || entity_kind(type) != DERIVED_TYPE_KIND) return NO_ENTITY;
  for (EntityId c = sym_ent(type, dtype_f::component_list); c; c = sym_ent(c, list_f::next)) {
    EntityId comp = sym_ent(c, list_f::symbol_reference);
    if (comp && entity_name(comp) == name) return comp;
  }
  return NO_ENTITY;
}
