// The symbol table of a compilation unit: creation of entities, scopes and
// name binding, the standard type entities, implicit typing and the
// building blocks of variables and functions.
//
// Lifetimes: the pages of the entity space, the name_scope_stack array and
// the value table's buffer live for the run (released by symtab_release);
// everything else is the unit's and is reset by init_symbol_table at the
// start of every compilation unit.  Nothing of the table lives per file.
#pragma once
#include <cstdint>

#include "sema/entity.h"

// ---- unit state ------------------------------------------------------------

constexpr int SCOPE_STACK_DEPTH = 10;
constexpr int ELEMENT_SIZE_TYPES = 10;
constexpr int ELEMENT_SIZE_KINDS = 17;

// The standard intrinsic type entities of the unit.
struct StdTypes {
#define STD_TYPE(global, code, length) EntityId global;
#include "sema/symtypes.def"
#undef STD_TYPE
};

// Everything of the symbol table that belongs to one compilation unit.
struct SymtabUnit {
  int32_t sym_space_limit = 0;  // one past the last word of the highest page entered
  int32_t sym_space_top = 0;    // next free entity number
  EntityId scope_stack[SCOPE_STACK_DEPTH];
  int32_t scope_depth = 0;
  EntityId current_scope;
  int32_t current_level = 0;
  StdTypes types;
  int32_t element_size[ELEMENT_SIZE_TYPES * ELEMENT_SIZE_KINDS] = {};
  uint8_t letter_index[256] = {};
};
extern SymtabUnit symtab;

// Run lifetime: name_scope_stack, one slot per name id (valid 0 to size).
struct NameScopeStack {
  int32_t* slots = nullptr;
  int32_t size = 0;
};
extern NameScopeStack name_scope_stack;

inline EntityId error_symbol() { return symtab.types.error_symbol; }
inline EntityId current_scope() { return symtab.current_scope; }
inline int32_t current_level() { return symtab.current_level; }

// Frees the run's memory (pages, name_scope_stack, value table).
void symtab_release();

// ---- entity storage (insertion) --------------------------------------------

int32_t reallocate_sym_space();
int32_t reallocate_name_scope_stack(int32_t request);
EntityId insert_entity(int32_t name, int kind, int32_t bytes);
EntityId insert_entity_nocheck(int32_t name, int kind, int32_t bytes);
EntityId insert_entity_in_scope(EntityId sibling, int kind, int32_t bytes);
EntityId alloc_sym_record(int kind, int32_t bytes);
// Takes back the records made last, from `from` to the top of the space,
// once nothing refers to them: their words are zeroed for the records made
// next.  Records below the highest page are left as they are.
void release_sym_records(EntityId from);
EntityId replace_entity(int32_t name, int kind, int32_t bytes, EntityId e);
EntityId trash_entity_in_current_scope(int32_t name, EntityId e);
EntityId change_entity_kind(int32_t name, int kind, EntityId e);
void unlink_entity_name(EntityId e);
void pop_name_binding(int32_t name);

// The innermost entity bound to a name id (0 for none), growing the array
// when the id lies beyond it.
EntityId innermost_entity(int32_t name);
void set_innermost_entity(int32_t name, EntityId e);

// ---- scopes and lookup -----------------------------------------------------

void init_symbol_table();
void push_scope(EntityId scope);
void pop_scope(EntityId scope);
void unlink_scope_names(EntityId scope);
void set_current_scope(EntityId scope);  // the storage layout runs with none
EntityId lookup_entity(int32_t name);
EntityId lookup_entity_in_current_scope(int32_t name);
EntityId lookup_use_entity(int32_t name);
EntityId lookup_hidden_specific(int32_t name);
EntityId lookup_literal(int32_t text, int32_t type_kind);
EntityId lookup_component(EntityId type, int32_t name);

// ---- type codes and the standard type entities -----------------------------

constexpr int32_t make_type_kind(int type, int kind) { return type << 8 | kind; }
constexpr int type_of(int32_t type_kind) { return (type_kind >> 8) & 0xff; }
constexpr int kind_of(int32_t type_kind) { return type_kind & 0xff; }
enum : int32_t {
  TYPE_INTEGER = 1,
  TYPE_REAL = 2,
  TYPE_COMPLEX = 3,
  TYPE_LOGICAL = 4,
  TYPE_CHARACTER = 5,
  TYPE_BYTE = 6,
  TYPE_DERIVED = 7,
  TYPE_ERROR = 8,
  TYPE_TYPELESS = 9,
};
constexpr int32_t DERIVED_TYPE_CODE = 0x700;
constexpr int32_t ERROR_TYPE_CODE = 2048;
constexpr int32_t DEFAULT_KIND = 255;

// Byte size of one element of a type code (0 outside the table).
int32_t element_size(int32_t type_kind);
EntityId create_intrinsic_type(int32_t type_kind);
void create_intrinsic_type_entities();

// ---- implicit typing -------------------------------------------------------

extern const char implicit_alphabet[IMPLICIT_LETTERS + 1];  // "abcdefghijklmnopqrstuvwxyz$_"
EntityId create_default_implicit_map();
EntityId implicit_type_of(const char* text);
uint32_t implicit_class_of(const char* text);
void apply_implicit_type(EntityId v);
// The class byte and the type entity of letter index i of a map.
uint32_t impl_class(EntityId map, int i);
void set_impl_class(EntityId map, int i, uint32_t c);
inline EntityId impl_type(EntityId map, int i) { return sym_ent(map, imap_f::impl_types + i); }

// ---- variables, function results and statement entities --------------------

EntityId create_variable(int32_t record_name, int32_t binding_name);
EntityId create_function_entity(int32_t name, EntityId variable);
EntityId init_function(EntityId procedure, EntityId variable);
EntityId create_implicit_function(int32_t name);
EntityId create_typed_variable(EntityId variable, EntityId source, int32_t name);
void redeclare_host_variable(EntityId variable);
EntityId create_statement_entity(int32_t name);
bool is_data_object(EntityId v);
bool is_known_variable(EntityId v);
bool is_declared_object(EntityId v);// The text of a name id, "" for 0 or an id outside the name table; the
// name text of an entity ("" for a nameless one).
const char* name_id_text(int32_t name);
const char* entity_name_text(EntityId e);
