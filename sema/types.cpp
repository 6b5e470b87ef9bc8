// Type codes, the standard type entities and implicit typing.
#include <cctype>

#include "support/options.h"
#include "support/options.h"
#include "sema/semspec.h"
#include "sema/symtab.h"

// Answers size queries on type codes, creates the intrinsic type entities and types variables by
// the first character of their name. An implicit map holds a type entity and a class byte per
// letter, and symtab.letter_index turns a character into its position in the map. implicit_type_of
// and implicit_class_of read the map that current_map finds for the current scope, and
// apply_implicit_type writes the outcome into the variable.
const char implicit_alphabet[IMPLICIT_LETTERS + 1] = "abcdefghijklmnopqrstuvwxyz$_";

int32_t element_size(int32_t type_kind) {
  int type = type_of(type_kind), kind = kind_of(type_kind);
  if (type >= ELEMENT_SIZE_TYPES || kind >= ELEMENT_SIZE_KINDS) return 0;
  // The table has one row of ELEMENT_SIZE_KINDS entries per type: code 0x204 is type 2, kind 4,
  // hence entry 2 * 17 + 4 = 38. DEFAULT_KIND, 255, lies outside and gives 0 above.
  return symtab.element_size[type * ELEMENT_SIZE_KINDS + kind];
}

EntityId create_intrinsic_type(int32_t type_kind) {
  EntityId t = insert_entity(0, INTRINSIC_TYPE_KIND, entity_kind_info[INTRINSIC_TYPE_KIND].bytes);
  sym_word(t, itype_f::type_kind) = type_kind;
  if (type_kind == make_type_kind(TYPE_CHARACTER, 1)) sym_word(t, itype_f::constant_length) = 1;
  return t;
}

void create_intrinsic_type_entities() {
#define STD_TYPE(global, code, length) symtab.types.global = create_intrinsic_type(code);
#include "sema/symtypes.def"
#undef STD_TYPE
  // Has to come last: the map stores the long_integer and short_float entities created just above.
  // It is attached to the current scope, which must be set by then.
  create_default_implicit_map();
}

// Class bytes are packed four to a word from the start of the map: letter index 13 is byte 1 of
// word 3.
uint32_t impl_class(EntityId map, int i) { return sym_byte(map, i / 4, i % 4); }
void set_impl_class(EntityId map, int i, uint32_t c) { set_sym_byte(map, i / 4, i % 4, c); }

EntityId create_default_implicit_map() {
  EntityId map = alloc_sym_record(IMPLICIT_MAP_KIND, entity_kind_info[IMPLICIT_MAP_KIND].bytes);
  set_sym_ent(symtab.current_scope, scope_f::implicit_maps, map);
  for (uint8_t& i : symtab.letter_index) i = 0;
  for (int i = 0; i < IMPLICIT_LETTERS; ++i) {
    unsigned char c = static_cast<unsigned char>(implicit_alphabet[i]);
    symtab.letter_index[c] = static_cast<uint8_t>(i);
    // Both cases share an index, so lookup ignores case. Characters outside the alphabet keep
    // index 0, the same as 'a'.
    symtab.letter_index[static_cast<unsigned char>(toupper(c))] = static_cast<uint8_t>(i);
    bool integer = c >= 'i' && c <= 'n';
    set_sym_ent(map, imap_f::impl_types + i, integer ? symtab.types.long_integer : symtab.types.short_float);
    set_impl_class(map, i, 1);
  }
  return map;
}

namespace {
int letter_of(const char* text) { return text ? symtab.letter_index[static_cast<unsigned char>(text[0])] : 0; }
// A derived-type definition and a statement function have no map of their
// own (their word 6 is the parent scope): names typed implicitly inside
// them take the map of the scope around them.
EntityId current_map() {
  EntityId s = symtab.current_scope;
  // The bound of 64 steps ends the walk even if the parent links formed a cycle.
  for (int depth = 0; s && depth < 64; ++depth) {
    int k = entity_kind(s);
    if (k != DERIVED_TYPE_KIND && k != STMT_FUNCTION_KIND) break;
    s = sym_ent(s, dtype_f::parent_scope);
  }
  return s ? sym_ent(s, scope_f::implicit_maps) : NO_ENTITY;
}
}  // namespace

EntityId implicit_type_of(const char* text) {
  EntityId map = current_map();
  return map ? impl_type(map, letter_of(text)) : NO_ENTITY;
}

// Bit 0 of the class byte means automatic, which is also the answer without a map; a clear bit
// means static.
uint32_t implicit_class_of(const char* text) {
  EntityId map = current_map();
  return (!map || (impl_class(map, letter_of(text)) & 1)) ? AUTOMATIC_CLASS : STATIC_CLASS;
}

void apply_implicit_type(EntityId v) {
  const char* text = entity_name_text(v);
  EntityId t = implicit_type_of(text);
  uint32_t c = implicit_class_of(text);
  add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT | IMPLICITLY_SIZED);
  if (t && entity_kind(t) == INTRINSIC_TYPE_KIND) {
    sym_word(v, var_f::type_kind) = sym_word(t, itype_f::type_kind);
    // Promotion comes before the default kinds are applied, and the code is read back from v
    // afterwards. An entry whose kind is no longer 4 is therefore not changed again below.
    if (file_options.autodbl.value && (autodbl_setting_of(sym_word(v, var_f::type_kind)) & 1))
      promote_entry(v);
    int32_t tk = sym_word(v, var_f::type_kind);
    int type = type_of(tk);
    // Kind 4 stands for the default here: with default_real_kind 8, code 0x204 becomes 0x208.
    if (kind_of(tk) == 4) {
      if (type == TYPE_INTEGER) tk = make_type_kind(type, default_integer_kind);
      if (type == TYPE_REAL || type == TYPE_COMPLEX) tk = make_type_kind(type, default_real_kind);
    }
    sym_word(v, var_f::type_kind) = tk;
    sym_word(v, var_f::type) = 0;
    sym_word(v, var_f::size) = element_size(tk);
    if (c == STATIC_CLASS) add_sym_bits(v, var_f::variable_attrs, STATIC_CLASS);
    if (type == TYPE_CHARACTER) {
      int32_t length = sym_word(t, itype_f::constant_length);
      sym_word(v, var_f::constant_length) = length;
      sym_word(v, var_f::expr_length) = sym_word(t, itype_f::expr_length);
      // Negative lengths are markers: -2 is an assumed length, -1 one that makes the variable
      // automatic unless it is a dummy or has an int_pointer. Both leave the size 0; a length of
      // 10 with element size 1 gives 10.
      if (length == -2) add_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
      if (length == -1 && !sym_word(v, var_f::int_pointer) && !(sym_bits(v, var_f::variable_attrs) & IS_DUMMY))
        add_sym_bits(v, var_f::variable_attrs, AUTOMATIC_OBJECT);
      sym_word(v, var_f::size) = length > 0 ? length * element_size(tk) : 0;
    }
  } else if (t) {
    sym_word(v, var_f::type_kind) = DERIVED_TYPE_CODE;
    sym_word(v, var_f::size) = sym_word(t, dtype_f::size);
    set_sym_ent(v, var_f::type, t);
  }
}
