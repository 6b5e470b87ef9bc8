// Converting the entities of a loaded module into the reading compilation's
// numbering, one entity at a time, the first time a reference to it is
// followed.  An entity is marked (bit 31 of word 2) before its fields are
// converted, so a cycle of references ends and nothing is converted twice.
// Every number, name index, value range and stream index read from the
// image is checked against the image first; a bad one makes the reference
// 0 and reports the file as damaged once.
#include <cstring>

#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/aststream.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/module/modfile.h"
#include "sema/module/modint.h"
#include "sema/semmod.h"
#include "sema/values.h"

namespace {

// Bit 31 has two uses: in an entity number it means the entity lies in a loaded module, and in
// word 2 of a record it means the record has been converted.
constexpr uint32_t MARK = 0x80000000u;
constexpr int32_t HEADER_WORDS = 5;

// Maps a word offset in the module's pages to this compilation's number for it: bits 16 to 30 hold
// the segment and the low 16 bits the word in it. With base_segno 3, offset 0x25 becomes
// 0x80030025, and offset 0x10025 becomes 0x80040025.
int32_t own_to_negative(int32_t row, int32_t own) {
  return static_cast<int32_t>(MARK | static_cast<uint32_t>(own + (mtab[row].base_segno << 16)));
}

// The word offset of a negative entity inside its module's pages, or -1.
int32_t own_index(int32_t row, int32_t x) {
  // Undoes own_to_negative. An x that belongs to a segment before the module's first gives a
  // negative difference, which is refused along with offsets past the pages.
  int32_t own = static_cast<int32_t>(static_cast<uint32_t>(x) & 0x7fffffffu) - (mtab[row].base_segno << 16);
  return own >= 0 && static_cast<uint32_t>(own) < mtab[row].header.page_words ? own : -1;
}

// Whether `words` words from `own` lie inside the module's pages.
bool fits(int32_t row, int32_t own, int32_t words) {
  // The sum is taken in 64 bits, so an offset near the top of the int32_t range cannot wrap round
  // and pass.
  return own >= 0 && static_cast<uint64_t>(own) + static_cast<uint64_t>(words) <= mtab[row].header.page_words;
}

// Returns 0 so that a caller can report the file and give up the reference in one return
// statement.
int32_t damaged(int32_t row) {
  report_damaged_module(row);
  return 0;
}

// A field converted in place.
void convert(EntityId e, int k, int32_t row) { sym_word(e, k) = relocate(sym_word(e, k), row); }

// Callback for ast_get_tree. The text is taken from the local name's lexeme, because the index in
// the image belongs to the writer's tables; a token that had no text stays without one, and a name
// that could not be mapped clears both.
void relocate_token(int32_t token, int32_t row) {
  TOKEN_RECORD& t = lex_tokens[token];
  if (t.name == 0) return;
  bool bad = false;
  int32_t local = module_local_name(row, t.name, &bad);
  if (bad) report_damaged_module(row);
  t.name = local;
  if (t.text != 0) t.text = local ? name_info[local].lexeme : 0;
}

// Gives relocate the callback form ast_get_tree takes, so symbols met inside an expression tree
// are converted by the same rules as fields.
int32_t relocate_symbol(int32_t symbol, int32_t row) { return relocate(symbol, row); }

bool carried_kind(int kind);
bool dropped_kind(int kind);

// The fields of a marked entity, by kind; the entity's own result.
int32_t convert_fields(EntityId e, int32_t row) {
  // Each case must list every field that holds an entity number or a tree index, since a field
  // left out would keep the writer's number. The result is the entity itself, except for USE_KIND,
  // which stands for its target.
  int kind = entity_kind(e);
  switch (kind) {
    case DEFAULT_SCOPE_KIND:
      return e.v;
    case MODULE_KIND:
      // The parent link is cut instead of converted, here and for procedures and derived types, so
      // that following one entity does not lead up into the unit around it. An ENTRY does keep its
      // parent.
      sym_word(e, unit_f::parent_scope) = 0;
      convert(e, unit_f::mod_common, row);
      convert(e, unit_f::equiv_head, row);
      return e.v;
    case SUBROUTINE_KIND:
    case FUNCTION_KIND:
      sym_word(e, proc_f::parent_scope) = 0;
      convert(e, proc_f::equiv_head, row);
      convert(e, proc_f::arg_list, row);
      convert(e, proc_f::interface_list, row);
      if (kind == FUNCTION_KIND) {
        convert(e, proc_f::result, row);
        convert(e, proc_f::equiv_set, row);
      }
      return e.v;
    case ENTRY_KIND:
      convert(e, proc_f::arg_list, row);
      convert(e, proc_f::result, row);
      convert(e, proc_f::parent_scope, row);
      convert(e, proc_f::primary_entry, row);
      return e.v;
    case EXTERNAL_KIND:
    case ERROR_KIND:
      return e.v;
    case DUMMY_VARIABLE_KIND:
    case DUMMY_PROCEDURE_KIND:
    case DUMMY_SUBROUTINE_KIND:
    case DUMMY_FUNCTION_KIND:
      convert(e, dummy_f::dummy_arg, row);
      return e.v;
    case DERIVED_TYPE_KIND:
      sym_word(e, dtype_f::parent_scope) = 0;
      convert(e, dtype_f::component_list, row);
      return e.v;
    case VARIABLE_KIND:
      convert(e, var_f::type, row);
      sym_word(e, var_f::expr_length) = relocate_ast(sym_word(e, var_f::expr_length), row);
      for (int k : {var_f::dimension_list, var_f::related_equiv, var_f::related_common, var_f::based_list,
                    var_f::int_pointer, var_f::constant_value, var_f::function})
        convert(e, k, row);
      sym_word(e, var_f::object_list) = 0;
      return e.v;
    case EQUIVALENCE_KIND:
      convert(e, equiv_f::item_list, row);
      convert(e, equiv_f::related_common, row);
      return e.v;
    case GENERIC_OP_KIND:
    case GENERIC_ASSIGNMENT_KIND:
      convert(e, generic_f::specific_list, row);
      return e.v;
    case GENERIC_PROCEDURE_KIND:
    case GENERIC_INTRINSIC_KIND:
      convert(e, generic_f::specific_list, row);
      convert(e, generic_f::hidden_specific, row);
      return e.v;
    case COMMON_KIND:
      convert(e, common_f::object_list, row);
      convert(e, common_f::last_object, row);
      return e.v;
    case NAMELIST_KIND:
      convert(e, namelist_f::member_list, row);
      convert(e, namelist_f::last_object, row);
      return e.v;
    case DIMENSION_KIND: {
      convert(e, dim_f::next, row);
      // A constant bound needs no expression, so its tree index is cleared and no tree is copied;
      // only a bound that is not constant brings its tree over.
      uint32_t attrs = sym_bits(e, dim_f::attrs);
      sym_word(e, dim_f::expr_lower_bound) =
          attrs & LOWER_IS_CONSTANT ? 0 : relocate_ast(sym_word(e, dim_f::expr_lower_bound), row);
      sym_word(e, dim_f::expr_upper_bound) =
          attrs & UPPER_IS_CONSTANT ? 0 : relocate_ast(sym_word(e, dim_f::expr_upper_bound), row);
      return e.v;
    }
    case LITERAL_KIND: {
      int32_t size = sym_word(e, lit_f::size);
      int32_t at = sym_word(e, lit_f::value_index);
      const MTabEntry& m = mtab[row];
      // The last byte must lie in the module's value area: with values_length 40, at 36 and size 4
      // pass, while at 37 and size 4 fail. On failure both fields are zeroed, so the record, which
      // is already marked, refers to no bytes.
      if (size < 0 || at < 0 ||
          static_cast<uint64_t>(at) + static_cast<uint64_t>(size) > m.header.values_length) {
        sym_word(e, lit_f::value_index) = 0;
        sym_word(e, lit_f::size) = 0;
        return damaged(row);
      }
      ValueId slot = get_value_table_space(size);
      convert(e, lit_f::type, row);
      convert(e, lit_f::next_sym, row);
      // The destination pointer is fetched only after the two converts, because they can reach
      // other literals and reserve more value space, or load another module. Until then the slot
      // is held as an index.
      if (size > 0) memcpy(value_bytes(slot), mtab[row].values + at, static_cast<size_t>(size));
      sym_word(e, lit_f::value_index) = slot.v;
      return e.v;
    }
    case USE_KIND:
      convert(e, use_f::module_entity, row);
      return sym_word(e, use_f::module_entity);
    case LIST_KIND:
      convert(e, list_f::symbol_reference, row);
      convert(e, list_f::next, row);
      return e.v;
    // Not reached through relocate, which lets only carried kinds in. A kind added to carried_kind
    // needs a case here as well, or references to it become 0.
    default:
      return 0;
  }
}

// The kinds that module files carry, and those dropped without a trace.
bool carried_kind(int kind) {
  switch (kind) {
    case DEFAULT_SCOPE_KIND: case MODULE_KIND: case SUBROUTINE_KIND: case FUNCTION_KIND: case ENTRY_KIND:
    case EXTERNAL_KIND: case ERROR_KIND: case DUMMY_VARIABLE_KIND: case DUMMY_PROCEDURE_KIND:
    case DUMMY_SUBROUTINE_KIND: case DUMMY_FUNCTION_KIND: case DERIVED_TYPE_KIND: case VARIABLE_KIND:
    case EQUIVALENCE_KIND: case GENERIC_OP_KIND: case GENERIC_ASSIGNMENT_KIND: case GENERIC_PROCEDURE_KIND:
    case GENERIC_INTRINSIC_KIND: case COMMON_KIND: case NAMELIST_KIND: case DIMENSION_KIND: case LITERAL_KIND:
    case USE_KIND: case LIST_KIND:
      return true;
    default:
      return false;
  }
}
// Kinds listed here become 0 silently; a kind in neither list also becomes 0, but relocate traces
// it.
bool dropped_kind(int kind) {
  switch (kind) {
    case PROGRAM_KIND: case BLOCKDATA_KIND: case STMT_FUNCTION_KIND: case LABEL_KIND: case INTRINSIC_TYPE_KIND:
    case CONSTRUCT_NAME_KIND:
      return true;
    default:
      return false;
  }
}

}  // namespace

// With a row, x is a number as written in that module's image: non-negative for an offset in its
// own pages, negative for an entity of another module it used. With row 0, x is already in this
// compilation's numbering, and a negative one may still await conversion. The result is 0 when
// nothing can be referred to.
int32_t relocate(int32_t x, int32_t row) {
  if (x == 0) return 0;
  if (row) {
    if (x >= 0) {
      if (!fits(row, x, HEADER_WORDS)) return damaged(row);
      x = own_to_negative(row, x);
    } else {
      const MTabEntry& m = mtab[row];
      // The writer's segment number is looked up in the module's own segment table, which names
      // the module that owned it and that module's first segment there.
      int32_t s = static_cast<int32_t>((static_cast<uint32_t>(x) & 0x7fffffffu) >> 16);
      if (s >= m.segment_count) return damaged(row);
      const SegInfo& e = m.segments[s];
      bool bad = false;
      int32_t name = module_local_name(row, e.name, &bad);
      if (bad || !name || e.first_segment < 0 || e.first_segment > s) return damaged(row);
      // The node is read before the load and handed on to the other row, so that a module loaded
      // through that one in turn can report a failure at the same place.
      NodeId at = m.defn_ai;
      int32_t other = load_module(name);
      mtab[other].defn_ai = at;
      if (mtab[other].status != 0) {
        SRC_POS from, to;
        node_span(at, &from, &to);
        log_message(msg::MODULE_FILE_NOT_FOUND, from, to, name_text(name));
        return 0;
      }
      // Rebases the number on the other module. For x 0x80050012 with first_segment 4, the offset
      // is 0x12 + (1 << 16) = 0x10012; if that module has base_segno 9 here, x becomes 0x800a0012.
      int32_t own = static_cast<int32_t>(static_cast<uint32_t>(x) & 0xffffu) + ((s - e.first_segment) << 16);
      if (!fits(other, own, HEADER_WORDS)) return damaged(other);
      x = own_to_negative(other, own);
      // From here on the entity belongs to the other module, whose names, values and trees its
      // fields index.
      row = other;
    }
  }
  // Without a module a non-negative number is one of this compilation's.
  if (x > 0) return x;
  int32_t seg = static_cast<int32_t>((static_cast<uint32_t>(x) & 0x7fffffffu) >> 16);
  if (seg >= module_symbol_table.count) return 0;
  if (!row) row = seginfo[seg].mtab_index;
  int32_t own = own_index(row, x);
  if (own < 0) return damaged(row);
  EntityId e(x);
  // Already converted, or being converted further up the call chain. A USE entity again answers
  // with its target, as it did the first time.
  if (sym_bits(e, hdr_f::shadowed) & MARK) {
    return entity_kind(e) == USE_KIND ? sym_word(e, use_f::module_entity) : x;
  }
  // A kind that module files do not carry is dropped every time it is met,
  // so it is not marked.
  int kind = entity_kind(e);
  if (!carried_kind(kind)) {
    if (!dropped_kind(kind)) module_trace("relocate: ignoring symbol entry at %d\n", x);
    return 0;
  }
  // Until now only the header was known to fit; convert_fields relies on the whole record of this
  // kind lying inside the pages.
  int32_t words = entity_kind_info[kind].bytes > 0 ? entity_kind_info[kind].bytes / 4 : HEADER_WORDS;
  add_sym_bits(e, hdr_f::shadowed, MARK);
  if (!fits(row, own, words)) return damaged(row);
  bool bad = false;
  sym_word(e, hdr_f::name) = module_local_name(row, sym_word(e, hdr_f::name), &bad);
  if (bad) return damaged(row);
  clear_entity_attrs(e, PUBLIC_ENTITY);
  // The owner is renumbered but not followed, so its own fields stay unconverted until some
  // reference is relocated to it.
  int32_t owner = sym_word(e, hdr_f::owner);
  if (owner) {
    if (!fits(row, owner, HEADER_WORDS)) return damaged(row);
    sym_word(e, hdr_f::owner) = own_to_negative(row, owner);
  }
  return convert_fields(e, row);
}

// Copies an expression tree out of the module and returns its place in this compilation. Indices
// run from 1 to ast_words, 0 meaning no tree.
int32_t relocate_ast(int32_t index, int32_t row) {
  if (index == 0) return 0;
  const MTabEntry& m = mtab[row];
  if (index < 0 || static_cast<uint32_t>(index) > m.ast_words) return damaged(row);
  return static_cast<int32_t>(ast_get_tree(m.ast, m.ast_words, static_cast<uint32_t>(index), row, relocate_token,
                                           relocate_symbol));
}
