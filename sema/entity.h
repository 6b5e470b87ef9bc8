// Entities: the records of the symbol table, their kinds, attribute bits and
// word layouts, and the entity space that holds them.
//
// An entity is a run of 32-bit words addressed by its signed entity number
// N; word k of the entity is word N + k of its space.  N >= 0 lies in the
// entity space of the compilation, pages of 65,536 words; N < 0 is an entity
// of a loaded module file, in the module table's segments (bit 31 set,
// segment in bits 16 to 30, word offset in bits 0 to 15).  Readers reach the
// fields by word number through sym_word(); the word positions below are the
// interface that every later phase and the module files rely on.
#pragma once
#include <cstdint>

#include "sema/symid.h"

// ---- kinds ---------------------------------------------------------------

enum ENTITY_KIND : int32_t {
#define ENTITY_KIND(number, name, bytes, header, message) name##_KIND = number,
#include "sema/entkinds.def"
#undef ENTITY_KIND
};
constexpr int ENTITY_KIND_COUNT = 40;

struct EntityKindInfo {
  const char* name;        // "DEFAULT_SCOPE_KIND" ...
  const char* short_name;  // the name without "_KIND", as the dump prints it
  int32_t bytes;           // size in bytes passed at creation (0: never made)
  bool header;             // false for the headerless auxiliary records
  int32_t name_message;    // message for the name where it must not be given
};
extern const EntityKindInfo entity_kind_info[ENTITY_KIND_COUNT];
// The kind's name, "" for a byte outside the table.
const char* entity_kind_name(int kind);

// Kinds 0 to 7 have a scope list.
constexpr bool is_scope_kind(int kind) { return kind >= 0 && kind <= 7; }

// ---- attribute bits ------------------------------------------------------

#define ATTR(set, name, value, dumped) inline constexpr uint32_t name = value##u;
#define ATTR_AGAIN(set, name, value, dumped)
#include "sema/entattrs.def"
#undef ATTR
#undef ATTR_AGAIN

// The attribute sets, in the order of the data file.
enum ATTR_SET : int32_t {
  ATTR_SET_entity_attrs,
  ATTR_SET_procedure_attrs,
  ATTR_SET_type_attrs,
  ATTR_SET_stmt_function_attrs,
  ATTR_SET_dummy_arg_attrs,
  ATTR_SET_variable_attrs,
  ATTR_SET_aux_attrs,
  ATTR_SET_module_flags,
  ATTR_SET_common_attrs,
  ATTR_SET_equiv_attributes,
  ATTR_SET_dimension_attrs,
  ATTR_SET_literal_attrs,
  ATTR_SET_label_attrs,
  ATTR_SET_construct_attrs,
  ATTR_SET_use_attrs,
  ATTR_SET_hpf_attrs,
  ATTR_SET_align_spec_attrs,
  ATTR_SET_distribute_attrs,
  ATTR_SET_grid_attrs,
  ATTR_SET_COUNT
};

struct AttrBitInfo {
  int32_t set;       // ATTR_SET
  const char* name;  // "PUBLIC_ENTITY" ...
  uint32_t value;
  bool dumped;       // printed by the symbol-table dump
};
extern const AttrBitInfo attr_bit_info[];
extern const int attr_bit_count;

// ---- word layouts ----------------------------------------------------------
// Word numbers of the fields, by layout.  Fields marked 16-bit use the low
// half of their word.

// The common header of every named entity.  Word 0: byte 0 entity_kind,
// byte 1 entity_attrs, bytes 2-3 level.
namespace hdr_f {
enum : int { kind_word = 0, name = 1, shadowed = 2, next_in_scope = 3, owner = 4 };
}
// Scope kinds 0 to 7 (implicit_maps: kinds 0 to 5).
namespace scope_f {
enum : int { scope_head = 5, implicit_maps = 6 };
}
// PROGRAM_KIND, BLOCKDATA_KIND and MODULE_KIND.
namespace unit_f {
enum : int {
  parent_scope = 7,
  hil_dict = 8,
  equiv_head = 9,    // program and block data
  module_ref = 9,    // module: an entity reference kept across module files
  common_head = 10,
  entry_stmt = 11,
  mod_common = 14,   // module
  flags = 15,        // module: DEFAULT_PUBLIC
};
}
// SUBROUTINE_KIND, FUNCTION_KIND, ENTRY_KIND, EXTERNAL_KIND (28 words).
namespace proc_f {
enum : int {
  scope_head = 5,
  implicit_maps = 6,
  parent_scope = 7,
  type = 7,           // EXTERNAL_KIND of a dummy procedure: its type entity
  hil_dict = 8,
  equiv_head = 9,
  common_head = 10,
  type_kind = 10,     // EXTERNAL_KIND of a dummy procedure: its type code
  entry_stmt = 11,
  primary_entry = 15,
  num_args = 16,      // 16-bit
  arg_list = 17,      // first LIST_KIND cell of the dummies
  interface_list = 18,
  intrin_name = 22,
  intrin_id = 23,
  procedure_attrs = 24,
  result = 25,
  equiv_set = 26,
  last = 27,
};
}
// DERIVED_TYPE_KIND.
namespace dtype_f {
enum : int {
  scope_head = 5,
  parent_scope = 6,
  hil_dict = 7,
  size = 8,
  num_components = 9,  // 16-bit
  component_list = 10,
  type_attrs = 11,
};
}
// STMT_FUNCTION_KIND.
namespace sfunc_f {
enum : int { scope_head = 5, parent_scope = 6, result = 7, num_args = 8, arg_list = 9, function_expr = 10, attrs = 11 };
}
// The dummy layout, kinds 10 to 13.
namespace dummy_f {
enum : int { dummy_arg = 5, associated_actual = 6, dummy_arg_attrs = 7, intrin_name = 8 };
}
// VARIABLE_KIND (26 words).
namespace var_f {
enum : int {
  hil_dict = 5,
  size = 6,
  type = 7,
  constant_length = 8,
  expr_length = 9,
  type_kind = 10,
  rank = 11,  // 16-bit
  dimension_list = 12,
  related_equiv = 13,
  related_common = 14,
  offset = 15,
  equiv_offset = 16,
  based_list = 17,
  int_pointer = 18,
  constant_value = 19,
  function = 20,
  object_list = 21,
  variable_attrs = 22,
  aux_word = 23,  // byte 1: aux_attrs
  hpf_descriptor = 24,
  spec_expr_refs = 25,
};
}
// GENERIC_OP_KIND, GENERIC_ASSIGNMENT_KIND, GENERIC_PROCEDURE_KIND,
// GENERIC_INTRINSIC_KIND.
namespace generic_f {
enum : int {
  specific_list = 5,
  specific_list_tail = 6,  // generic procedure
  host_generic = 7,
  specific_index = 8,
  intrin_name = 9,         // generic intrinsic
  intrin_id = 10,          // generic intrinsic
  procedure_attrs = 11,    // generic intrinsic
  hidden_specific = 12,    // generic procedure
  module_ref = 12,         // generic intrinsic: kept across module files
};
}
namespace common_f {
enum : int { hil_dict = 5, size = 6, object_list = 7, last_object = 8, common_attrs = 9, object_count = 10 };
}
namespace namelist_f {
enum : int { hil_dict = 5, member_list = 6, last_object = 7, count = 8 /* 16-bit */ };
}
namespace equiv_f {
enum : int { hil_dict = 5, size = 6, item_list = 7, related_common = 8, minimum_offset = 9, equiv_attributes = 10, count = 11 };
}
namespace itype_f {
enum : int { type_kind = 5, constant_length = 6, expr_length = 7 };
}
namespace dim_f {
enum : int {
  next = 5,
  expr_lower_bound = 6,
  expr_upper_bound = 7,
  multiplier = 8,
  extent = 9,
  constant_lower_bound = 10,
  constant_upper_bound = 11,
  attrs = 12,
};
}
namespace lit_f {
enum : int { hil_dict = 5, type = 6, type_kind = 7, size = 8, value_index = 9, attrs = 10, next_sym = 11 };
}
namespace label_f {
enum : int { ast_stmt = 5, hil_stmt = 6, label_attrs = 7, tx_stmt = 8 };
}
namespace list_f {
enum : int { symbol_reference = 5, next = 6 };
}
namespace cname_f {
enum : int { ast_stmt = 5, hil_stmt = 6, enclosing_construct = 7, attrs = 8 };
}
namespace use_f {
enum : int { module_entity = 5, module_name = 6, entity_name = 7, use_attrs = 8 /* low byte */ };
}
namespace hpfd_f {
enum : int { hpf_attrs = 5, target = 6, align_spec_list = 7, distribute_format_list = 8 };
}
namespace align_f {
enum : int { align_spec_attrs = 5, align_spec_expr = 6, align_source_dim = 7, align_stride = 8, align_offset = 9, next_align_spec = 10 };
}
namespace dist_f {
enum : int { distribute_attrs = 5, distribute_format_expr = 6, next_distribute_format = 7 };
}
// HPF_TEMPLATE_DESCRIPTOR_KIND and HPF_PROCESSOR_DESCRIPTOR_KIND; word 6:
// low half grid_attrs, high half rank.
namespace grid_f {
enum : int { hil_dict = 5, grid_word = 6, dimension_list = 7, hpf_descriptor = 8 };
}
// The headerless records.
namespace obj_f {
enum : int { offset = 0, size = 1, padded_size = 2, type_kind = 3, length = 4, value_list = 5, next = 6 };
}
namespace val_f {
enum : int { value = 0, num_rep = 1, next = 2 };
}
namespace objhead_f {
enum : int { first_list = 0, second_list = 1 };
}
// IMPLICIT_MAP_KIND: bytes 0 to 27 impl_class, words 7 to 34 impl_types.
namespace imap_f {
enum : int { impl_types = 7, check_word = 35, letter_set = 36 };
}
constexpr int IMPLICIT_LETTERS = 28;

// ---- the entity space ------------------------------------------------------

constexpr int32_t SYM_PAGE_WORDS = 65536;

// Run lifetime: the pages of the entity space, kept and reused by every
// unit until the process ends (or symtab_release).
struct SymSpacePages {
  int32_t** pages = nullptr;  // page p holds entity numbers p * 65,536 ...
  int32_t slot_count = 0;     // slots of pages; grows by 4
};
extern SymSpacePages sym_pages;

// The negative entity space, filled by the module-file reader: one slot per
// segment of 65,536 words, the segment's first word (0: not loaded).
struct ModuleSymbolSpace {
  int32_t** segments = nullptr;
  int32_t count = 0;
};
extern ModuleSymbolSpace module_symbol_table;

// Stops the compiler for a module entity whose segment is not loaded.
[[noreturn]] void module_entity_missing(int32_t n);

// The first word of entity e.
// Stops the compiler for an entity number beyond the pages of the space (a
// damaged module file can hold one).
[[noreturn]] void entity_out_of_range(int32_t n);

inline int32_t* entity_words(EntityId e) {
  int32_t n = e.v;
  if (n >= 0) {
    int32_t page = n >> 16;
    if (page >= sym_pages.slot_count || !sym_pages.pages[page]) entity_out_of_range(n);
    return sym_pages.pages[page] + (n & 0xffff);
  }
  uint32_t seg = (static_cast<uint32_t>(n) & 0x7fffffffu) >> 16;
  if (seg >= static_cast<uint32_t>(module_symbol_table.count) || !module_symbol_table.segments[seg])
    module_entity_missing(n);
  return module_symbol_table.segments[seg] + (n & 0xffff);
}

inline int32_t& sym_word(EntityId e, int k) { return entity_words(e)[k]; }
inline EntityId sym_ent(EntityId e, int k) { return EntityId(entity_words(e)[k]); }
inline void set_sym_ent(EntityId e, int k, EntityId v) { entity_words(e)[k] = v.v; }
inline uint32_t sym_bits(EntityId e, int k) { return static_cast<uint32_t>(entity_words(e)[k]); }
inline void add_sym_bits(EntityId e, int k, uint32_t bits) {
  entity_words(e)[k] = static_cast<int32_t>(static_cast<uint32_t>(entity_words(e)[k]) | bits);
}
inline void clear_sym_bits(EntityId e, int k, uint32_t bits) {
  entity_words(e)[k] = static_cast<int32_t>(static_cast<uint32_t>(entity_words(e)[k]) & ~bits);
}
// A 16-bit field: the low half of its word.
inline int32_t sym_half(EntityId e, int k) { return entity_words(e)[k] & 0xffff; }
inline void set_sym_half(EntityId e, int k, int32_t v) {
  uint32_t w = static_cast<uint32_t>(entity_words(e)[k]);
  entity_words(e)[k] = static_cast<int32_t>((w & 0xffff0000u) | (static_cast<uint32_t>(v) & 0xffffu));
}
// Byte b (0 to 3) of word k.
inline uint32_t sym_byte(EntityId e, int k, int b) {
  return (static_cast<uint32_t>(entity_words(e)[k]) >> (8 * b)) & 0xffu;
}
inline void set_sym_byte(EntityId e, int k, int b, uint32_t v) {
  uint32_t w = static_cast<uint32_t>(entity_words(e)[k]);
  w = (w & ~(0xffu << (8 * b))) | ((v & 0xffu) << (8 * b));
  entity_words(e)[k] = static_cast<int32_t>(w);
}

// The header.
inline int entity_kind(EntityId e) { return static_cast<int>(sym_byte(e, 0, 0)); }
inline void set_entity_kind(EntityId e, int kind) { set_sym_byte(e, 0, 0, static_cast<uint32_t>(kind)); }
inline uint32_t entity_attrs(EntityId e) { return sym_byte(e, 0, 1); }
inline void set_entity_attrs(EntityId e, uint32_t attrs) { set_sym_byte(e, 0, 1, attrs); }
inline void add_entity_attrs(EntityId e, uint32_t attrs) { set_sym_byte(e, 0, 1, entity_attrs(e) | attrs); }
inline void clear_entity_attrs(EntityId e, uint32_t attrs) { set_sym_byte(e, 0, 1, entity_attrs(e) & ~attrs); }
inline int entity_level(EntityId e) { return static_cast<int>(static_cast<uint32_t>(sym_word(e, 0)) >> 16); }
inline void set_entity_level(EntityId e, int level) {
  uint32_t w = static_cast<uint32_t>(sym_word(e, 0));
  sym_word(e, 0) = static_cast<int32_t>((w & 0xffffu) | (static_cast<uint32_t>(level) << 16));
}
inline int32_t entity_name(EntityId e) { return sym_word(e, hdr_f::name); }
inline EntityId entity_shadowed(EntityId e) { return sym_ent(e, hdr_f::shadowed); }
inline EntityId entity_next_in_scope(EntityId e) { return sym_ent(e, hdr_f::next_in_scope); }
inline EntityId entity_owner(EntityId e) { return sym_ent(e, hdr_f::owner); }

// aux_attrs: byte 1 of VARIABLE word 23.
inline uint32_t aux_attrs(EntityId v) { return sym_byte(v, var_f::aux_word, 1); }
inline void set_aux_attrs(EntityId v, uint32_t a) { set_sym_byte(v, var_f::aux_word, 1, a); }
