// The symbol-table dump: every entity of the unit, scope by scope, into the
// listing.
#include <cstring>

#include "support/trace.h"
#include "sema/semdrv.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semfold.h"
#include "sema/semmod.h"
#include "sema/symtab.h"
#include "sema/values.h"

namespace {

// Writes a readable listing of the symbol table, one entry per entity. dump_symbol_table starts
// the walk, dump_entity follows the chain of a scope and goes down into an inner scope right after
// the entity that owns it, and print_entity picks the fields by entity kind. Links to other
// entities are printed as entity numbers, which the reader finds again at the start of the other
// entries. Small helpers print bit sets by name and linked lists by number, while DATA records and
// literal values are written out in full. Continuation lines begin with P, so they stand clear of
// the entity numbers.
const char* const P = "                 ";  // continuation prefix, 17 blanks

// Reads a raw word, so a link prints as the number of its entity and a missing link as 0.
int32_t w(EntityId e, int k) { return sym_word(e, k); }
const char* name_of(EntityId e) { return entity_name_text(e); }

// A bit set: "[" and the name of each set bit with a blank, "]".
void bits(int set, uint32_t value) {
  listing_printf("[");
  for (int i = 0; i < attr_bit_count; ++i) {
    const AttrBitInfo& b = attr_bit_info[i];
    // The table mixes the bits of all sets, so a row must belong to the wanted set and be flagged
    // for dumping; a set bit without such a row leaves no trace. Two matching bits A and B print
    // as "[A B ]", and no match as "[]".
    if (b.set == set && b.dumped && (value & b.value)) listing_printf("%s ", b.name);
  }
  listing_printf("]");
}

void entity_attrs_group(EntityId e) {
  uint32_t a = entity_attrs(e);
  // Unlike the other attribute groups, this one vanishes together with its label when no bit is
  // set, so callers can place it in the middle of a line.
  if (a == 0) return;
  listing_printf(" entity_attrs");
  bits(ATTR_SET_entity_attrs, a);
}

// A chain of entities through their word `next`: "[" each number "]".
void chain(EntityId first, int next) {
  listing_printf("[");
  // The walk ends at link 0, so the chain must not be circular. Entities 12 and 15 linked in that
  // order print as "[12 15 ]", and an empty chain as "[]".
  for (EntityId e = first; e; e = sym_ent(e, next)) listing_printf("%d ", e.v);
  listing_printf("]");
}
// The numbers printed are those of the list entities, not of what they refer to; the
// symbol_reference of each LIST_KIND entry leads on to the member.
void list_chain(EntityId first) { chain(first, list_f::next); }

void implicit_map(EntityId scope) {
  EntityId map = sym_ent(scope, scope_f::implicit_maps);
  // A scope without a map of its own adds nothing to the listing.
  if (!map) return;
  listing_printf(" %6d     IMPLICIT_MAPS\n", map.v);
  listing_printf("%s impl_types[", P);
  for (int i = 0; i < IMPLICIT_LETTERS; ++i) {
    listing_printf("%c:%3d ", implicit_alphabet[i], impl_type(map, i).v);
    // Breaks the line after every sixth letter, except where the last letter has just been
    // printed. With 12 letters there would be a break after index 5 and none after index 11, where
    // the closing bracket follows directly.
    if ((i + 1) % 6 == 0 && i + 1 < IMPLICIT_LETTERS) listing_printf("\n%s%s", P, "       ");
  }
  listing_printf("]\n");
  listing_printf("%s impl_class[", P);
  for (int i = 0; i < IMPLICIT_LETTERS; ++i) {
    // The width of 4 counts the 0x prefix, so class 1 prints as 0x01. Zero gets no prefix from the
    // # flag and prints as 0000.
    listing_printf("%c:%#04x ", implicit_alphabet[i], impl_class(map, i));
    if ((i + 1) % 6 == 0 && i + 1 < IMPLICIT_LETTERS) listing_printf("\n%s%s", P, "       ");
  }
  listing_printf("]\n");
  listing_printf("\n");
}

// The DATA records of a variable: the object head's two circular lists.
void data_records(EntityId head) {
  if (!head) return;
  // The loop counts from one word number to the other, so the two list words of the head must stay
  // next to each other.
  for (int list = objhead_f::first_list; list <= objhead_f::second_list; ++list) {
    EntityId last = sym_ent(head, list);
    if (!last) continue;
    // The head points at the last record, whose next link closes the circle to the first. With
    // records 40, 44 and 48 and the head at 48, printing starts at 40 and stops when 48 leads back
    // to 40. A single record links to itself and is printed once.
    EntityId first = sym_ent(last, obj_f::next);
    EntityId o = first;
    do {
      listing_printf("[entry:%d offset:%d size:%d padded_size:%d type_kind:%d length:%d next:%d]\n", o.v,
                     w(o, obj_f::offset), w(o, obj_f::size), w(o, obj_f::padded_size), w(o, obj_f::type_kind),
                     w(o, obj_f::length), w(o, obj_f::next));
      listing_printf("%s%s      value_list:", P, P);
      EntityId vlast = sym_ent(o, obj_f::value_list);
      if (vlast) {
        // The value list has the same shape: the record's word names the last value, and its
        // successor is the first.
        EntityId vfirst = sym_ent(vlast, val_f::next);
        EntityId v = vfirst;
        do {
          listing_printf("[entry:%d value:%d num_rep:%d next:%d]\n", v.v, w(v, val_f::value), w(v, val_f::num_rep),
                         w(v, val_f::next));
          // The indent for a following value is written at once, so after the last value the line
          // holds just blanks until the newline below ends it.
          listing_printf("%s%s                 ", P, P);
          v = sym_ent(v, val_f::next);
        } while (v && v != vfirst);
      }
      listing_printf("\n");
      // Besides the return to the first record, a zero link also ends the loop, so a circle left
      // open after the first record does not run on into entity 0.
      o = sym_ent(o, obj_f::next);
    } while (o && o != first);
  }
}

const char* std_type_name(EntityId t) {
// Each row of symtypes.def becomes one comparison that returns the member's own spelling. A type
// that matches no row gets an empty name, and if two members held the same entity, the earlier row
// would win.
#define STD_TYPE(global, code, length) \
  if (t == symtab.types.global) return #global;
#include "sema/symtypes.def"
#undef STD_TYPE
  return "";
}

void literal_value(EntityId l) {
  int32_t tk = w(l, lit_f::type_kind);
  int32_t at = w(l, lit_f::value_index);
  int type = type_of(tk), kind = kind_of(tk);
  // Integers and logicals of every kind go through literal_int_value; the branches below read the
  // bytes of the value table themselves.
  if (type == TYPE_INTEGER || type == TYPE_LOGICAL) {
    listing_printf(" value_index:%d value:%d", at, literal_int_value(l));
  } else if (type == TYPE_REAL && (kind == 4 || kind == 8)) {
    double d;
    if (kind == 4) {
      float f;
      // memcpy reads the value without asking for any alignment of the table's bytes. The float is
      // then widened, so one %f format serves both kinds.
      memcpy(&f, value_bytes(ValueId(at)), 4);
      d = f;
    } else {
      memcpy(&d, value_bytes(ValueId(at)), 8);
    }
    listing_printf(" value_index:%d value:%f", at, d);
  } else if (type == TYPE_COMPLEX && (kind == 4 || kind == 8)) {
    double re, im;
    if (kind == 4) {
      float f[2];
      // The kind is the byte size of one part, and the imaginary part follows the real one: kind 4
      // takes 8 bytes in one copy, kind 8 takes two copies at offsets 0 and 8.
      memcpy(f, value_bytes(ValueId(at)), 8);
      re = f[0];
      im = f[1];
    } else {
      memcpy(&re, value_bytes(ValueId(at)), 8);
      memcpy(&im, value_bytes(ValueId(at)) + 8, 8);
    }
    listing_printf(" value_index:%d value_real:%f value_imag:%f", at, re, im);
  } else if ((type == TYPE_REAL || type == TYPE_COMPLEX) && kind == 16) {
    // no value
  } else {
    // The bytes as text, without writing a NUL into the table (the next
    // value may begin right behind this one).
    int32_t size = w(l, lit_f::size);
    // The text must not run past the table. With a table size of 100, an index of 96 and a size of
    // 10, room is 4 and so 4 bytes are considered. An index that is negative or at the end gives
    // size 0, and then value_bytes is not called at all.
    int32_t room = value_table.value_table_size - at;
    if (at < 0 || room <= 0) size = 0;
    else if (size > room) size = room;
    if (size < 0) size = 0;
    const char* text = size > 0 ? reinterpret_cast<const char*>(value_bytes(ValueId(at))) : "";
    // The text stops at the first NUL or at the clamped size, whichever comes first. The precision
    // of %.*s has to be an int, hence the cast.
    listing_printf(" value_index:%d value:%.*s", at, static_cast<int>(strnlen(text, static_cast<size_t>(size))), text);
  }
}

// Prints subroutines and functions in one layout. A function adds the heads of its equivalence and
// common lists, its result and its equiv_set; all other fields are shared, so a change to them
// shows up in both kinds.
void procedure_common(EntityId e, bool function) {
  listing_printf("name:%s scope_head:%d parent_scope:%d\n", name_of(e), w(e, proc_f::scope_head),
                 w(e, proc_f::parent_scope));
  if (function)
    listing_printf("%s owner:%d hil_dict:%d entry_stmt:%d equiv_head:%d common_head:%d\n", P, w(e, hdr_f::owner),
                   w(e, proc_f::hil_dict), w(e, proc_f::entry_stmt), w(e, proc_f::equiv_head),
                   w(e, proc_f::common_head));
  else
    listing_printf("%s owner:%d hil_dict:%d entry_stmt:%d\n", P, w(e, hdr_f::owner), w(e, proc_f::hil_dict),
                   w(e, proc_f::entry_stmt));
  // num_args is read through sym_half, not w. Rank, num_components and the namelist count need the
  // same accessor, so keep field and accessor paired when a line is copied.
  listing_printf("%s num_args:%d arg_list", P, sym_half(e, proc_f::num_args));
  list_chain(sym_ent(e, proc_f::arg_list));
  entity_attrs_group(e);
  listing_printf("\n%s procedure_attrs", P);
  bits(ATTR_SET_procedure_attrs, sym_bits(e, proc_f::procedure_attrs));
  listing_printf("\n");
  listing_printf("%s intrin_name:%s intrin_id:%d\n", P, intrinsic_name(w(e, proc_f::intrin_name)),
                 w(e, proc_f::intrin_id));
  if (function)
    listing_printf("%s result:%d equiv_set:%d interface_list", P, w(e, proc_f::result), w(e, proc_f::equiv_set));
  else
    listing_printf("%s interface_list", P);
  list_chain(sym_ent(e, proc_f::interface_list));
  listing_printf("\n");
  listing_printf("%s implicit_maps: %d\n", P, w(e, proc_f::implicit_maps));
  // implicit_map reads the link through scope_f, while the line above uses proc_f. Both constants
  // must name the same word for the number and the map to agree; when the number is 0, no map
  // follows.
  implicit_map(e);
}

void grid(EntityId e, bool with_descriptor) {
  listing_printf("name:%s hil_dict:%d rank:%d \n", name_of(e), w(e, grid_f::hil_dict),
                 static_cast<int>(sym_bits(e, grid_f::grid_word) >> 16));
  listing_printf("%s grid_attrs", P);
  bits(ATTR_SET_grid_attrs, sym_bits(e, grid_f::grid_word) & 0xffffu);
  listing_printf("\n");
  listing_printf("%s dimension_list", P);
  chain(sym_ent(e, grid_f::dimension_list), dim_f::next);
  listing_printf("\n");
  // Templates ask for this line; processor arrangements are printed without it.
  if (with_descriptor) {
    listing_printf("%s hpf_descriptor:%d\n", P, w(e, grid_f::hpf_descriptor));
    listing_printf("\n");
  }
}

// One entity; false for a kind without a printer.
bool print_entity(EntityId e) {
  int kind = entity_kind(e);
  // The range test has to come first because the kind indexes entity_kind_info. A refused entity
  // returns before anything is written, so the listing shows no half-begun line for it.
  if (kind >= ENTITY_KIND_COUNT || !entity_kind_info[kind].header || kind == HPF_GRID_DESCRIPTOR_KIND) return false;
  // Entity number, level and short kind name start every entry; the number is what the links in
  // other entries refer to.
  listing_printf(" %6d %2d  %s ", e.v, entity_level(e), entity_kind_info[kind].short_name);
  switch (kind) {
    case DEFAULT_SCOPE_KIND:
      listing_printf(" scope_head:%d ", w(e, scope_f::scope_head));
      listing_printf(" implicit_maps:%d\n", w(e, scope_f::implicit_maps));
      // The map comes after the scope's own fields, as a block with its own entity number.
      implicit_map(e);
      break;
    case PROGRAM_KIND:
      listing_printf("name:%s scope_head:%d parent_scope:%d hil_dict:%d entry_stmt:%d equiv_head:%d\n", name_of(e),
                     w(e, scope_f::scope_head), w(e, unit_f::parent_scope), w(e, unit_f::hil_dict),
                     w(e, unit_f::entry_stmt), w(e, unit_f::equiv_head));
      listing_printf("%s common_head:%d implicit_maps: %d\n", P, w(e, unit_f::common_head),
                     w(e, scope_f::implicit_maps));
      implicit_map(e);
      break;
    case MODULE_KIND:
      listing_printf("name:%s scope_head:%d parent_scope:%d hil_dict:%d mod_common:%d\n", name_of(e),
                     w(e, scope_f::scope_head), w(e, unit_f::parent_scope), w(e, unit_f::hil_dict),
                     w(e, unit_f::mod_common));
      listing_printf("%s implicit_maps: %d ", P, w(e, scope_f::implicit_maps));
      listing_printf("flags");
      // Module flags have a bit set of their own and stand on the same line as the implicit_maps
      // number, so the newline waits until after them.
      bits(ATTR_SET_module_flags, sym_bits(e, unit_f::flags));
      listing_printf("\n");
      implicit_map(e);
      break;
    case BLOCKDATA_KIND:
      listing_printf("name:%s scope_head:%d parent_scope:%d hil_dict:%d \n", name_of(e), w(e, scope_f::scope_head),
                     w(e, unit_f::parent_scope), w(e, unit_f::hil_dict));
      listing_printf("%s implicit_maps: %d\n", P, w(e, scope_f::implicit_maps));
      implicit_map(e);
      break;
    case SUBROUTINE_KIND: procedure_common(e, false); break;
    case FUNCTION_KIND: procedure_common(e, true); break;
    case DERIVED_TYPE_KIND:
      listing_printf("name:%s scope_head:%d parent_scope:%d owner:%d hil_dict:%d size:%d\n", name_of(e),
                     w(e, dtype_f::scope_head), w(e, dtype_f::parent_scope), w(e, hdr_f::owner),
                     w(e, dtype_f::hil_dict), w(e, dtype_f::size));
      listing_printf("%s num_components:%d component_list", P, sym_half(e, dtype_f::num_components));
      // Components hang on list entities, so this prints list numbers, as arg_list does for
      // procedures.
      list_chain(sym_ent(e, dtype_f::component_list));
      entity_attrs_group(e);
      listing_printf("\n%s type_attrs", P);
      bits(ATTR_SET_type_attrs, sym_bits(e, dtype_f::type_attrs));
      listing_printf("\n");
      break;
    case STMT_FUNCTION_KIND:
      listing_printf("name:%s parent_scope:%d owner:%d result:%d \n", name_of(e), w(e, sfunc_f::parent_scope),
                     w(e, hdr_f::owner), w(e, sfunc_f::result));
      listing_printf("%s function_expr:%d num_args:%d arg_list", P, w(e, sfunc_f::function_expr),
                     sym_half(e, sfunc_f::num_args));
      list_chain(sym_ent(e, sfunc_f::arg_list));
      listing_printf("\n %sattrs", P);
      bits(ATTR_SET_stmt_function_attrs, sym_bits(e, sfunc_f::attrs));
      listing_printf("\n");
      break;
    // An entry shares the proc_f layout with procedures but is printed here instead of in
    // procedure_common: it names its primary_entry and leaves out the scope head and the implicit
    // map.
    case ENTRY_KIND:
      listing_printf("name:%s hil_dict:%d entry_stmt:%d parent_scope:%d owner:%d\n", name_of(e),
                     w(e, proc_f::hil_dict), w(e, proc_f::entry_stmt), w(e, proc_f::parent_scope),
                     w(e, hdr_f::owner));
      listing_printf("%s primary_entry:%d num_args:%d arg_list", P, w(e, proc_f::primary_entry),
                     sym_half(e, proc_f::num_args));
      list_chain(sym_ent(e, proc_f::arg_list));
      entity_attrs_group(e);
      listing_printf("\n%s procedure_attrs", P);
      bits(ATTR_SET_procedure_attrs, sym_bits(e, proc_f::procedure_attrs));
      listing_printf(" result:%d", w(e, proc_f::result));
      listing_printf("\n");
      break;
    case EXTERNAL_KIND:
      listing_printf("name:%s owner:%d hil_dict:%d ", name_of(e), w(e, hdr_f::owner), w(e, proc_f::hil_dict));
      entity_attrs_group(e);
      listing_printf("\n%s procedure_attrs", P);
      bits(ATTR_SET_procedure_attrs, sym_bits(e, proc_f::procedure_attrs));
      listing_printf("\n");
      break;
    case DUMMY_VARIABLE_KIND:
      listing_printf("name:%s owner:%d dummy_arg:%d intrin_name:%s dummy_arg_attrs", name_of(e), w(e, hdr_f::owner),
                     w(e, dummy_f::dummy_arg), intrinsic_name(w(e, dummy_f::intrin_name)));
      bits(ATTR_SET_dummy_arg_attrs, sym_bits(e, dummy_f::dummy_arg_attrs));
      listing_printf("\n");
      break;
    // The three kinds share one layout, without the intrin_name that a dummy variable shows.
    case DUMMY_PROCEDURE_KIND:
    case DUMMY_SUBROUTINE_KIND:
    case DUMMY_FUNCTION_KIND:
      listing_printf("name:%s owner:%d dummy_arg:%d dummy_arg_attrs", name_of(e), w(e, hdr_f::owner),
                     w(e, dummy_f::dummy_arg));
      bits(ATTR_SET_dummy_arg_attrs, sym_bits(e, dummy_f::dummy_arg_attrs));
      listing_printf("\n");
      break;
    case VARIABLE_KIND:
      listing_printf("name:%s hil_dict:%d type:%d size:%d \n", name_of(e), w(e, var_f::hil_dict), w(e, var_f::type),
                     w(e, var_f::size));
      listing_printf("%s constant_length:%d expr_length:%d type_kind:%d rank:%d\n", P, w(e, var_f::constant_length),
                     w(e, var_f::expr_length), w(e, var_f::type_kind), sym_half(e, var_f::rank));
      listing_printf("%s related_common:%d offset:%d equiv_offset:%d owner:%d\n", P, w(e, var_f::related_common),
                     w(e, var_f::offset), w(e, var_f::equiv_offset), w(e, hdr_f::owner));
      listing_printf("%s variable_attrs", P);
      bits(ATTR_SET_variable_attrs, sym_bits(e, var_f::variable_attrs));
      listing_printf("\n%s aux_attrs", P);
      // These bits come through the aux_attrs accessor, not through sym_bits with a field number
      // as the variable_attrs do.
      bits(ATTR_SET_aux_attrs, aux_attrs(e));
      entity_attrs_group(e);
      listing_printf("\n");
      listing_printf("%s dimension_list", P);
      // Dimensions are linked directly through their own next word, with no list entities between,
      // so these numbers are the dimension entries themselves.
      chain(sym_ent(e, var_f::dimension_list), dim_f::next);
      listing_printf("\n%s function:%d based_list", P, w(e, var_f::function));
      list_chain(sym_ent(e, var_f::based_list));
      listing_printf("\n");
      listing_printf("%s related_equiv:%d", P, w(e, var_f::related_equiv));
      listing_printf(" int_pointer:%d constant_value:%d \n", w(e, var_f::int_pointer), w(e, var_f::constant_value));
      listing_printf("%s object_list:", P);
      // For a variable without an object head nothing follows the label. Otherwise the records
      // bring their own newlines, and the newline after this call leaves a blank line.
      data_records(sym_ent(e, var_f::object_list));
      listing_printf("\n");
      listing_printf("%s hpf_descriptor:%d\n", P, w(e, var_f::hpf_descriptor));
      break;
    case GENERIC_OP_KIND:
    case GENERIC_ASSIGNMENT_KIND:
      listing_printf("name:%s owner:%d host_generic:%d specific_list", name_of(e), w(e, hdr_f::owner),
                     w(e, generic_f::host_generic));
      list_chain(sym_ent(e, generic_f::specific_list));
      entity_attrs_group(e);
      listing_printf("\n");
      break;
    case GENERIC_PROCEDURE_KIND:
      listing_printf("name:%s owner:%d specific_index:%d \n", name_of(e), w(e, hdr_f::owner),
                     w(e, generic_f::specific_index));
      listing_printf("%s host_generic:%d specific_list_tail:%d hidden_specific:%d specific_list", P,
                     w(e, generic_f::host_generic), w(e, generic_f::specific_list_tail),
                     w(e, generic_f::hidden_specific));
      list_chain(sym_ent(e, generic_f::specific_list));
      entity_attrs_group(e);
      listing_printf("\n");
      break;
    // An intrinsic generic has its intrinsic name, id and procedure attributes in generic_f words,
    // so the proc_f constants must not be used for them.
    case GENERIC_INTRINSIC_KIND:
      listing_printf("name:%s owner:%d specific_index:%d specific_list", name_of(e), w(e, hdr_f::owner),
                     w(e, generic_f::specific_index));
      list_chain(sym_ent(e, generic_f::specific_list));
      listing_printf("\n");
      listing_printf("%s intrin_name:%s intrin_id:%d\n", P, intrinsic_name(w(e, generic_f::intrin_name)),
                     w(e, generic_f::intrin_id));
      listing_printf("%s procedure_attrs", P);
      bits(ATTR_SET_procedure_attrs, sym_bits(e, generic_f::procedure_attrs));
      listing_printf("\n");
      break;
    case COMMON_KIND:
      listing_printf("name:%s owner:%d hil_dict:%d size:%d last_object:%d \n", name_of(e), w(e, hdr_f::owner),
                     w(e, common_f::hil_dict), w(e, common_f::size), w(e, common_f::last_object));
      listing_printf("%s object_list", P);
      // Here object_list is an ordinary list chain ending in 0, unlike the variable field of the
      // same name, which leads to the circular DATA records.
      list_chain(sym_ent(e, common_f::object_list));
      listing_printf("\n%s common_attrs", P);
      bits(ATTR_SET_common_attrs, sym_bits(e, common_f::common_attrs));
      listing_printf("\n");
      break;
    case NAMELIST_KIND:
      listing_printf("name:%s owner:%d hil_dict:%d member_list", name_of(e), w(e, hdr_f::owner),
                     w(e, namelist_f::hil_dict));
      list_chain(sym_ent(e, namelist_f::member_list));
      listing_printf("\n");
      listing_printf("%s last_object:%d count:%d\n", P, w(e, namelist_f::last_object), sym_half(e, namelist_f::count));
      entity_attrs_group(e);
      break;
    case INTRINSIC_TYPE_KIND:
      // Prints the name of the symtab.types member for a predefined type; for other type entities
      // the line goes straight on to the owner.
      listing_printf("%s", std_type_name(e));
      listing_printf(" owner:%d type_kind:%d constant_length: %d expr_length: %d\n", w(e, hdr_f::owner),
                     w(e, itype_f::type_kind), w(e, itype_f::constant_length), w(e, itype_f::expr_length));
      break;
    case DIMENSION_KIND:
      listing_printf("expr_lower_bound:%d expr_upper_bound:%d\n", w(e, dim_f::expr_lower_bound),
                     w(e, dim_f::expr_upper_bound));
      listing_printf("%s constant_lower_bound:%d constant_upper_bound:%d\n", P, w(e, dim_f::constant_lower_bound),
                     w(e, dim_f::constant_upper_bound));
      listing_printf("%s multiplier:%d extent:%d next:%d ", P, w(e, dim_f::multiplier), w(e, dim_f::extent),
                     w(e, dim_f::next));
      bits(ATTR_SET_dimension_attrs, sym_bits(e, dim_f::attrs));
      listing_printf("\n");
      break;
    case LITERAL_KIND: {
      listing_printf("type_kind:%d hil_dict:%d type:%d size:%d next_sym:%d\n", w(e, lit_f::type_kind),
                     w(e, lit_f::hil_dict), w(e, lit_f::type), w(e, lit_f::size), w(e, lit_f::next_sym));
      // literal_value ends without a newline, because the attributes follow on the same line. For
      // real and complex literals of kind 16 it prints nothing, so the attributes stand alone.
      literal_value(e);
      uint32_t a = sym_bits(e, lit_f::attrs);
      listing_printf(" attrs[");
      // The literal bits are tested one by one here and not looked up in attr_bit_info, so a new
      // literal attribute needs its own line to appear in the dump.
      if (a & LITERAL_IS_PADDED) listing_printf("LITERAL_IS_PADDED ");
      if (a & LITERAL_IS_PROMOTED) listing_printf("LITERAL_IS_PROMOTED ");
      listing_printf("]\n");
      break;
    }
    case LABEL_KIND:
      listing_printf("name:%s ast_stmt:%d hil_stmt:%d tx_stmt:%d label_attrs", name_of(e), w(e, label_f::ast_stmt),
                     w(e, label_f::hil_stmt), w(e, label_f::tx_stmt));
      bits(ATTR_SET_label_attrs, sym_bits(e, label_f::label_attrs));
      listing_printf("\n");
      break;
    case ERROR_KIND: listing_printf("name:%s\n", name_of(e)); break;
    // This entry resolves the numbers printed by list_chain: symbol_reference is the member, and
    // next is the following list entity or 0.
    case LIST_KIND:
      listing_printf("symbol_reference:%d next:%d\n", w(e, list_f::symbol_reference), w(e, list_f::next));
      break;
    case CONSTRUCT_NAME_KIND:
      listing_printf("name:%s ast_stmt:%d hil_stmt:%d enclosing_construct:%d label_attrs", name_of(e),
                     w(e, cname_f::ast_stmt), w(e, cname_f::hil_stmt), w(e, cname_f::enclosing_construct));
      bits(ATTR_SET_construct_attrs, sym_bits(e, cname_f::attrs));
      listing_printf("\n");
      break;
    case EQUIVALENCE_KIND:
      listing_printf("item_list");
      list_chain(sym_ent(e, equiv_f::item_list));
      listing_printf("\n");
      listing_printf("%s hil_dict:%d size:%d related_common:%d minimum_offset:%d count:%d owner:%d\n", P,
                     w(e, equiv_f::hil_dict), w(e, equiv_f::size), w(e, equiv_f::related_common),
                     w(e, equiv_f::minimum_offset), w(e, equiv_f::count), w(e, hdr_f::owner));
      listing_printf("%s equiv_attributes", P);
      bits(ATTR_SET_equiv_attributes, sym_bits(e, equiv_f::equiv_attributes));
      listing_printf("\n");
      break;
    case USE_KIND:
      // module_entity is printed in hexadecimal, unlike the links elsewhere, and the cast gives %x
      // the unsigned value it expects. The module and entity names are stored as name ids and
      // become text through name_id_text.
      listing_printf("name:%s module_entity:%x module_name:%s\n%s entity_name:%s use_attrs", name_of(e),
                     static_cast<unsigned>(w(e, use_f::module_entity)), name_id_text(w(e, use_f::module_name)), P,
                     name_id_text(w(e, use_f::entity_name)));
      // Just the low eight bits of the word are looked up as use attributes: 0x1203 is cut to
      // 0x03, so whatever the upper bits hold cannot show up as attribute names.
      bits(ATTR_SET_use_attrs, sym_bits(e, use_f::use_attrs) & 0xffu);
      entity_attrs_group(e);
      listing_printf("\n");
      break;
    case HPF_DESCRIPTOR_KIND:
      listing_printf("target:%d \n", w(e, hpfd_f::target));
      listing_printf("%s hpf_attrs", P);
      bits(ATTR_SET_hpf_attrs, sym_bits(e, hpfd_f::hpf_attrs));
      listing_printf("\n");
      listing_printf("%s align_spec_list", P);
      // Both lists of a descriptor link their elements directly, each through the next word of its
      // own layout, so list_chain would follow the wrong word here.
      chain(sym_ent(e, hpfd_f::align_spec_list), align_f::next_align_spec);
      listing_printf("\n");
      listing_printf("%s distribute_format_list", P);
      chain(sym_ent(e, hpfd_f::distribute_format_list), dist_f::next_distribute_format);
      listing_printf("\n");
      break;
    case HPF_ALIGN_SPEC_KIND:
      // Ends the prefix line at once, so that each field of the align spec stands on a line of its
      // own.
      listing_printf("\n");
      listing_printf("%s align_spec_expr:%d \n", P, w(e, align_f::align_spec_expr));
      listing_printf("%s align_stride:%d \n", P, w(e, align_f::align_stride));
      listing_printf("%s align_offset:%d \n", P, w(e, align_f::align_offset));
      listing_printf("%s align_source_dim:%d \n", P, w(e, align_f::align_source_dim));
      listing_printf("%s align_spec_attrs", P);
      bits(ATTR_SET_align_spec_attrs, sym_bits(e, align_f::align_spec_attrs));
      listing_printf("\n");
      listing_printf("%s next_align_spec:%d \n", P, w(e, align_f::next_align_spec));
      listing_printf("\n");
      break;
    case HPF_DISTRIBUTE_FORMAT_KIND:
      listing_printf("distribute_format_expr:%d \n", w(e, dist_f::distribute_format_expr));
      listing_printf("%s distribute_attrs", P);
      bits(ATTR_SET_distribute_attrs, sym_bits(e, dist_f::distribute_attrs));
      listing_printf("\n");
      listing_printf("%s next_distribute_format:%d \n", P, w(e, dist_f::next_distribute_format));
      listing_printf("\n");
      break;
    // Templates and processor arrangements share the grid layout; the flag decides about the
    // descriptor line.
    case HPF_TEMPLATE_DESCRIPTOR_KIND: grid(e, true); break;
    case HPF_PROCESSOR_DESCRIPTOR_KIND: grid(e, false); break;
    // A kind that has a header but no case here would get the bare prefix without a newline, so a
    // new kind needs its own case.
    default: break;
  }
  return true;
}

void dump_entity(EntityId first) {
  // Siblings are handled by the loop and inner scopes by recursion, so the stack grows with the
  // nesting of scopes and not with the number of entities. If entity 20 owns a scope that starts
  // at 21, then 21 and its successors are listed before the successor of 20.
  for (EntityId e = first; e; e = entity_next_in_scope(e)) {
    // An entity that print_entity refuses is passed over together with any scope it owns.
    if (!print_entity(e)) continue;
    // The kind must be tested first, since in other kinds the word at scope_head holds something
    // else. A head of 0 is an empty scope. scope_f is used for every scope kind, so their layouts
    // must agree on the place of this word.
    if (is_scope_kind(entity_kind(e)) && sym_word(e, scope_f::scope_head) != 0)
      dump_entity(sym_ent(e, scope_f::scope_head));
  }
}

}  // namespace

void dump_symbol_table() {
  listing_printf("---------------------------------------------------------------------\n");
  listing_printf("| Symbol Table Dump \n");
  listing_printf("---------------------------------------------------------------------\n\n");
  // The walk starts at entity 5, so the table must reach beyond it; with a top of 5 or less no
  // entity is read, but the module table and the end mark are still written.
  if (symtab.sym_space_top > 5) dump_entity(EntityId(5));
  dump_module_table();
  // In a printf format %% stands for one percent sign, so this line prints as "%% end".
  listing_printf("%%%% end\n\n");
}
