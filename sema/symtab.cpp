// The entity space and the insertion of entities.
#include "sema/symtab.h"

#include "sema/module/modfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "support/trace.h"
#include "support/options.h"
#include "parser/nametab.h"
#include "sema/values.h"

// Keeps entities as runs of 32-bit words in pages, each handle being the number of its first word.
// reserve_words takes words from symtab.sym_space_top and calls reallocate_sym_space when a page
// runs out; the insert functions then fill in the header and link the entity into its owner's
// scope list. Name binding works as a stack per name: the slot in name_scope_stack holds the
// innermost entity, and the shadowed field of an entity holds the one it covers. Functions that
// take a name away put the shadowed entity back into the slot.
const EntityKindInfo entity_kind_info[ENTITY_KIND_COUNT] = {
#define ENTITY_KIND(number, name, bytes, header, message) \
  {#name "_KIND", #name, bytes, header != 0, message},
#include "sema/entkinds.def"
#undef ENTITY_KIND
};

// ATTR and ATTR_AGAIN expand alike here, so a value listed again gets a row of its own. The pasted
// u suffix makes each value an unsigned literal.
const AttrBitInfo attr_bit_info[] = {
#define ATTR(set, name, value, dumped) {ATTR_SET_##set, #name, value##u, dumped != 0},
#define ATTR_AGAIN(set, name, value, dumped) {ATTR_SET_##set, #name, value##u, dumped != 0},
#include "sema/entattrs.def"
#undef ATTR
#undef ATTR_AGAIN
};
const int attr_bit_count = sizeof attr_bit_info / sizeof attr_bit_info[0];

const char* entity_kind_name(int kind) {
  return kind >= 0 && kind < ENTITY_KIND_COUNT ? entity_kind_info[kind].name : "";
}

void entity_out_of_range(int32_t n) {
  char text[96];
  snprintf(text, sizeof text, "Internal Compiler Error: entity %d is outside the symbol table", n);
  fatal_error(text);
}

void module_entity_missing(int32_t n) {
  char text[96];
  snprintf(text, sizeof text, "Internal Compiler Error: module entity %d is not loaded", n);
  fatal_error(text);
}

const char* name_id_text(int32_t name) { return name > 0 && name < name_count ? name_text(name) : ""; }

const char* entity_name_text(EntityId e) { return name_id_text(entity_name(e)); }

namespace {

bool trace_insertions() { return is_debug_keyword("insert_entity", file_options.fe_debug_list.value); }

// Reserves w zero-filled words; a record never straddles a page.
EntityId reserve_words(int32_t words) {
  int32_t r = symtab.sym_space_top;
  symtab.sym_space_top = r + words;
  if (symtab.sym_space_top > symtab.sym_space_limit) {
    // The words left at the end of the page are skipped and the record starts at the old limit,
    // the first word of the next page. With top 65530, limit 65536 and 10 words, r becomes 65536
    // and the top 65546. Only one page is added, so a record must fit in a page.
    if (symtab.sym_space_limit != 0) {
      r = symtab.sym_space_limit;
      symtab.sym_space_top = r + words;
    }
    reallocate_sym_space();
  }
  return EntityId(r);
}

// Rounds up to whole words: 48 bytes take 12 words, 49 take 13.
int32_t words_of(int32_t bytes) { return (bytes + 3) / 4; }

void ensure_name_slot(int32_t name) {
  if (name >= name_scope_stack.size) reallocate_name_scope_stack(name - name_scope_stack.size);
}

// The header of a new entity and its place in the owner's scope list.
void link_into_scope(EntityId e, EntityId owner) {
  // The list runs newest first. The old head has to be stored in e before the owner's head is
  // overwritten, or the rest of the list is lost.
  set_sym_ent(e, hdr_f::next_in_scope, sym_ent(owner, scope_f::scope_head));
  set_sym_ent(owner, scope_f::scope_head, e);
}

// Does no duplicate check; insert_entity makes it beforehand. Level and owner come from the
// current scope state, so that must be set up first.
EntityId make_entity(int32_t name, int kind, int32_t bytes, bool trace) {
  ensure_name_slot(name);
  EntityId e = reserve_words(words_of(bytes));
  set_entity_kind(e, kind);
  set_entity_level(e, symtab.current_level);
  sym_word(e, hdr_f::name) = name;
  set_sym_ent(e, hdr_f::owner, symtab.current_scope);
  if (name != 0) {
    // The slot is read before it is overwritten, so the covered binding can come back when this
    // one is removed.
    set_sym_ent(e, hdr_f::shadowed, innermost_entity(name));
    set_innermost_entity(name, e);
  } else {
    add_entity_attrs(e, INSERTED_NAMELESS);
  }
  if (symtab.current_scope) link_into_scope(e, symtab.current_scope);
  if (is_scope_kind(kind)) set_sym_ent(e, scope_f::scope_head, NO_ENTITY);
  if (trace && trace_insertions()) {
    printf("====> insert symbol %d name '%s'(%d) %s owner %d level %d\n", e.v,
           name_id_text(name), name, entity_kind_name(kind),
           symtab.current_scope.v, symtab.current_level);
  }
  return e;
}

}  // namespace

int32_t reallocate_sym_space() {
  // Pages are numbered by the limit divided by 65536: a limit of 131072 enters page 2, the third
  // one.
  int32_t p = symtab.sym_space_limit >> 16;
  if (p == sym_pages.slot_count) {
    int32_t slots = sym_pages.slot_count + 4;
    void* grown = realloc(sym_pages.pages, sizeof(int32_t*) * static_cast<size_t>(slots));
    if (!grown) fatal_error("Internal Compiler Error: Insufficient space in reallocate_sym_space");
    sym_pages.pages = static_cast<int32_t**>(grown);
    // New slots must be null: the test below allocates a page only for a null slot, and
    // symtab_release frees every slot.
    for (int32_t i = sym_pages.slot_count; i < slots; ++i) sym_pages.pages[i] = nullptr;
    sym_pages.slot_count = slots;
  }
  if (!sym_pages.pages[p]) {
    sym_pages.pages[p] = static_cast<int32_t*>(malloc(SYM_PAGE_WORDS * sizeof(int32_t)));
    if (!sym_pages.pages[p]) fatal_error("Internal Compiler Error: Insufficient space in reallocate_sym_space");
  }
  // Pages outlive the unit, so this one may hold an earlier unit's records, and malloc does not
  // clear memory either. reserve_words hands out words without clearing them and relies on this.
  memset(sym_pages.pages[p], 0, SYM_PAGE_WORDS * sizeof(int32_t));
  symtab.sym_space_limit += SYM_PAGE_WORDS;
  return symtab.sym_space_limit;
}

int32_t reallocate_name_scope_stack(int32_t request) {
  int32_t grow = request > 100 ? request : 100;
  int32_t size = name_scope_stack.size + grow;
  // The array has size + 1 slots, because the id equal to size is valid too. Growing from size 100
  // keeps slots 0 to 100 and zeroes from 101 on; a first allocation zeroes from 0.
  int32_t from = name_scope_stack.slots ? name_scope_stack.size + 1 : 0;
  void* grown = realloc(name_scope_stack.slots, sizeof(int32_t) * (static_cast<size_t>(size) + 1));
  if (!grown) fatal_error("Internal Compiler Error: Insufficient space in reallocate_name_scope_stack");
  name_scope_stack.slots = static_cast<int32_t*>(grown);
  for (int32_t i = from; i <= size; ++i) name_scope_stack.slots[i] = 0;
  name_scope_stack.size = size;
  return size;
}

EntityId innermost_entity(int32_t name) {
  // A negative id reads as unbound here and is ignored by set_innermost_entity, so neither indexes
  // before the array.
  if (name < 0) return NO_ENTITY;
  ensure_name_slot(name);
  return EntityId(name_scope_stack.slots[name]);
}

void set_innermost_entity(int32_t name, EntityId e) {
  if (name < 0) return;
  ensure_name_slot(name);
  name_scope_stack.slots[name] = e.v;
}

// Returns NO_ENTITY when the name's innermost entity already has the current level, so callers
// with a name must test the result. A binding of another level is shadowed instead, and name 0
// skips the check.
EntityId insert_entity(int32_t name, int kind, int32_t bytes) {
  ensure_name_slot(name);
  if (name != 0 && entity_level(innermost_entity(name)) == symtab.current_level) return NO_ENTITY;
  return make_entity(name, kind, bytes, true);
}

// A second entity of the same name and level is accepted here and shadows the first.
EntityId insert_entity_nocheck(int32_t name, int kind, int32_t bytes) {
  return make_entity(name, kind, bytes, false);
}

// Takes level and owner from the sibling instead of the current scope, so an entity can be added
// to a scope that is not the current one. It gets no name and leaves name_scope_stack alone.
EntityId insert_entity_in_scope(EntityId sibling, int kind, int32_t bytes) {
  int level = entity_level(sibling);
  EntityId owner = entity_owner(sibling);
  EntityId e = reserve_words(words_of(bytes));
  set_entity_kind(e, kind);
  set_entity_level(e, level);
  set_sym_ent(e, hdr_f::owner, owner);
  add_entity_attrs(e, INSERTED_NAMELESS);
  if (owner) link_into_scope(e, owner);
  if (is_scope_kind(kind)) set_sym_ent(e, scope_f::scope_head, NO_ENTITY);
  return e;
}

// Reserves bare words: no header, binding or scope link is written, and the kind is ignored.
EntityId alloc_sym_record(int, int32_t bytes) { return reserve_words(words_of(bytes)); }

void release_sym_records(EntityId from) {
  if (from.v <= 0 || from.v >= symtab.sym_space_top) return;
  // Only within the highest page: the next record is placed from the top
  // and checked against that page's end, so that none straddles a page.
  if (from.v < symtab.sym_space_limit - SYM_PAGE_WORDS) return;
  for (int32_t w = from.v; w < symtab.sym_space_top; ++w) sym_word(EntityId(w), 0) = 0;
  symtab.sym_space_top = from.v;
}

EntityId replace_entity(int32_t name, int kind, int32_t bytes, EntityId e) {
  if (lookup_entity_in_current_scope(name) != e) return NO_ENTITY;
  // e must give up the slot before the insertion, or insert_entity would find it at the current
  // level and refuse. e stays in its scope list, nameless, and the new entity takes over its
  // attributes.
  set_innermost_entity(name, entity_shadowed(e));
  EntityId n = insert_entity(name, kind, bytes);
  set_sym_ent(e, hdr_f::shadowed, NO_ENTITY);
  sym_word(e, hdr_f::name) = 0;
  if (n) set_entity_attrs(n, entity_attrs(e));
  return n;
}

// Removes only the name: the record keeps its words and its place in the scope list. Unlike in
// replace_entity, a name not bound to e is a fatal error.
EntityId trash_entity_in_current_scope(int32_t name, EntityId e) {
  if (lookup_entity_in_current_scope(name) != e)
    fatal_error("Internal Compiler Error: trash_entity_in_current_scope");
  set_innermost_entity(name, entity_shadowed(e));
  set_sym_ent(e, hdr_f::shadowed, NO_ENTITY);
  sym_word(e, hdr_f::name) = 0;
  add_entity_attrs(e, INSERTED_NAMELESS);
  return e;
}

// Rewrites the kind alone. The record is neither moved nor enlarged, so the new kind must fit in
// the words reserved for the old one.
EntityId change_entity_kind(int32_t name, int kind, EntityId e) {
  if (lookup_entity_in_current_scope(name) != e) return NO_ENTITY;
  set_entity_kind(innermost_entity(name), kind);
  return e;
}

void unlink_entity_name(EntityId e) {
  int32_t name = entity_name(e);
  if (name == 0) return;
  EntityId b = innermost_entity(name);
  if (!b) return;
  EntityId unlinked = e;
  // The name may be bound to a use entity that refers to e through module_entity; then that one
  // gives up the binding. If neither holds, the name belongs to something else and nothing
  // changes.
  if (b != e) {
    EntityId use = lookup_use_entity(name);
    if (!use || sym_ent(use, use_f::module_entity) != e) return;
    unlinked = use;
  }
  set_innermost_entity(name, entity_shadowed(unlinked));
  set_sym_ent(unlinked, hdr_f::shadowed, NO_ENTITY);
  add_entity_attrs(unlinked, INSERTED_NAMELESS);
}

// Uncovers the shadowed entity; the popped one keeps its name and shadowed link. An unbound name
// stays unbound.
void pop_name_binding(int32_t name) {
  EntityId e = innermost_entity(name);
  set_innermost_entity(name, e ? entity_shadowed(e) : NO_ENTITY);
}

void symtab_release() {
  for (int32_t i = 0; i < sym_pages.slot_count; ++i) free(sym_pages.pages[i]);
  free(sym_pages.pages);
  sym_pages = SymSpacePages{};
  free(name_scope_stack.slots);
  name_scope_stack = NameScopeStack{};
  value_table_release();
  module_tables_release();
  // The limit must return to 0 along with the pages, since reallocate_sym_space derives the page
  // index from it.
  symtab = SymtabUnit{};
}
