// The symbol-table entities of intrinsic procedures: a generic entity with
// the row's specifics, or the entity of one specific, each with its result
// variable and its nameless dummy arguments; the way from a generic entity
// to the specific a reference uses; and the re-targeting at pass 2.
#include "diag/msglog.h"
#include "sema/intrin/intrinsic.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace {

// Builds symbol-table records for intrinsics from the constant table, and later finds or changes
// the specific a generic record stands for. enter_intrinsic picks the generic or the
// single-specific form; a generic gets one nameless entity per specific, chained through list
// cells, and each procedure gets its dummies from add_arg_list. Cells are appended in
// specific-number order, which walk_to_specific counts on when it turns a number back into an
// entity. The generic's specific_index holds the current choice: GenSym2SpecSym reads it, and
// fixup_intrinsic_entry may reset it and move the ON_INTRINSIC_STMT bit along.
int32_t bytes_of(int kind) { return entity_kind_info[kind].bytes; }

// An existing entity re-made as another kind under the same number, its
// words past the header cleared.  An entity whose record is too small for
// the new kind is replaced by a new entity of the name instead, so that the
// new fields never reach into the next record.
EntityId remake_entity(int32_t name, int kind, EntityId e) {
  int old = entity_kind(e);
  int32_t words = bytes_of(kind) / 4;
  // If change_entity_kind declines, the kind is set directly, so the entity number survives either
  // way. Clearing starts at word 5 and stops at the new kind's size; what a longer old record
  // holds beyond that stays.
  if (old >= 0 && old < ENTITY_KIND_COUNT && bytes_of(old) >= bytes_of(kind)) {
    if (!change_entity_kind(name, kind, e)) set_entity_kind(e, kind);
    for (int k = 5; k < words; ++k) sym_word(e, k) = 0;
    return e;
  }
  EntityId n = replace_entity(name, kind, bytes_of(kind), e);
  if (!n) fatal_error("enter_intrinsic: entity cannot be re-made");
  return n;
}

// A new entity of the name in the current scope, or the one that already
// holds the name there, re-made.
EntityId new_or_remade(int32_t name, int kind) {
  EntityId e = insert_entity(name, kind, bytes_of(kind));
  if (e) return e;
  EntityId old = lookup_entity_in_current_scope(name);
  if (!old) return NO_ENTITY;
  return remake_entity(name, kind, old);
}

// Type code, size and character form of a result or dummy variable.
void give_type(EntityId v, int32_t type, const char* fatal_text) {
  // Codes 90000 to 90009 stand for the type of actual argument 0 to 9, which is known only at a
  // reference, so type_kind stays 0. They are caught first because type_of would read them as
  // ordinary type codes.
  if (type >= INTR_ARG_TYPE_BASE && type < INTR_ARG_TYPE_BASE + INTRIN_MAX_KEYWORDS) {
    sym_word(v, var_f::type_kind) = 0;
  } else {
    int32_t tk = Check4Def(type);
    if (type_of(tk) == TYPE_CHARACTER) {
      sym_word(v, var_f::size) = 1;
      // The length-one codes are table notation and never reach the entity: 1283 is stored as 1281
      // with constant_length 1, and 1284 as 1282 likewise. Plain 1281 and 1282 leave the length
      // open. Any other CHARACTER code stops the compiler with the caller's text.
      switch (tk) {
        case 1281:
        case 1282: add_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING); break;
        case INTR_CHAR1_LEN1:
          sym_word(v, var_f::constant_length) = 1;
          tk = 1281;
          break;
        case INTR_CHAR2_LEN1:
          sym_word(v, var_f::constant_length) = 1;
          tk = 1282;
          break;
        default: fatal_error(fatal_text);
      }
    } else {
      sym_word(v, var_f::size) = kind_of(tk);
    }
    sym_word(v, var_f::type_kind) = tk;
  }
  set_sym_half(v, var_f::rank, 0);
}

void append_cell(EntityId owner, EntityId cell) {
  EntityId tail = sym_ent(owner, generic_f::specific_list_tail);
  // A list without a recorded tail is walked once to its end; the tail stored below lets later
  // appends skip the walk.
  if (!tail && sym_ent(owner, generic_f::specific_list)) {
    tail = sym_ent(owner, generic_f::specific_list);
    while (sym_ent(tail, list_f::next)) tail = sym_ent(tail, list_f::next);
  }
  if (tail) set_sym_ent(tail, list_f::next, cell);
  else set_sym_ent(owner, generic_f::specific_list, cell);
  set_sym_ent(owner, generic_f::specific_list_tail, cell);
}

bool promotion_on() { return file_options.autodbl.value != 0; }

// The cell of the n-th intrinsic specific (0-based) of a generic entity's
// specific list: the specifics of a generic interface that come before the
// intrinsic ones are passed over.
EntityId walk_to_specific(EntityId generic, int n, const char* fatal_kind) {
  EntityId cell = sym_ent(generic, generic_f::specific_list);
  while (cell && !(sym_bits(sym_ent(cell, list_f::symbol_reference), proc_f::procedure_attrs) & INTRINSIC_PROCEDURE))
    cell = sym_ent(cell, list_f::next);
  if (!cell) fatal_error("GenSym2SpecSym2 - 1");
  // The intrinsic found above is number 0. For a list of interface specific A, intrinsic 0,
  // interface specific B, intrinsic 1 and n = 1, B is passed without counting and intrinsic 1
  // brings moved to 1. Running off the end stops the compiler, so callers need no test for a
  // missing cell.
  for (int moved = 0; moved < n;) {
    cell = sym_ent(cell, list_f::next);
    if (!cell) fatal_error("GenSym2SpecSym2 - 1");
    if (sym_bits(sym_ent(cell, list_f::symbol_reference), proc_f::procedure_attrs) & INTRINSIC_PROCEDURE) ++moved;
  }
  EntityId e = sym_ent(cell, list_f::symbol_reference);
  if (entity_kind(e) != FUNCTION_KIND && entity_kind(e) != SUBROUTINE_KIND) fatal_error(fatal_kind);
  return e;
}

}  // namespace

// The type code plays no part in the answer. A generic id whose row has no default specific gives
// 0. Otherwise an implicitly sized name follows intsize and realsize through default_specific, and
// any other takes the table's default, or keeps its specific id.
int32_t Is_OK_Result_Type(int32_t id, int32_t, int32_t implicitly_sized) {
  int row = intrinsic_row_of(id);
  if (is_generic_intrinsic_id(id) && intrinsic_row_entry(row).default_specific < 0) return 0;
  if (implicitly_sized) return default_specific(id);
  if (is_generic_intrinsic_id(id)) return make_intrinsic_id(row, intrinsic_row_entry(row).default_specific);
  return id;
}

EntityId enter_intrinsic(int32_t id, int32_t name, EntityId existing) {
  int row = intrinsic_row_of(id);
  int n = intrinsic_specific_number(id);
  // A row with fewer than two specifics is entered as a generic even for a specific id, since
  // specific 1 then reads as the empty entry. Id 773, row 3 and specific 5, passes this test only
  // because row 3 reaches past specific 1.
  if (n == INTRIN_GENERIC || intrinsic_specific_entry(row, 1).name == 0)
    return add_generic_intrinsic(row, name, existing);
  int32_t alias = intrinsic_specific_entry(row, n).alias;
  if (alias != 0) return enter_intrinsic(alias, name, existing);
  return add_specific(row, n, name, existing);
}

EntityId add_generic_intrinsic(int row, int32_t name, EntityId existing) {
  EntityId g;
  bool interface = existing && entity_kind(existing) == GENERIC_PROCEDURE_KIND;
  // A generic interface keeps its kind, its own specifics and its procedure_attrs, and gains the
  // intrinsic words and cells. Any other existing entity is re-made.
  if (interface) g = existing;
  else if (existing) g = remake_entity(name, GENERIC_INTRINSIC_KIND, existing);
  else g = new_or_remade(name, GENERIC_INTRINSIC_KIND);
  if (!g) fatal_error("enter_intrinsic: entity cannot be re-made");
  int32_t generic_id = make_intrinsic_id(row, INTRIN_GENERIC);
  sym_word(g, generic_f::specific_index) = default_specific(generic_id);
  sym_word(g, generic_f::intrin_name) = intrinsic_row_entry(row).name;
  sym_word(g, generic_f::intrin_id) = generic_id;
  if (!interface) sym_word(g, generic_f::procedure_attrs) = static_cast<int32_t>(INTRINSIC_PROCEDURE);
  // Name 0 and no entity keep add_function from swapping in default_specific, so the k-th
  // intrinsic cell holds specific k, as walk_to_specific requires.
  for (int k = 0; k < intrinsic_row_entry(row).specific_count; ++k) {
    EntityId s = add_specific(row, k, 0, NO_ENTITY);
    EntityId cell = insert_entity(0, LIST_KIND, bytes_of(LIST_KIND));
    set_sym_ent(cell, list_f::symbol_reference, s);
    append_cell(g, cell);
  }
  return g;
}

EntityId add_specific(int row, int specific, int32_t name, EntityId existing) {
  if (intrinsic_row_entry(row).flags & INTR_SUBROUTINE) return add_subroutine(row, specific, name, existing);
  return add_function(row, specific, name, existing);
}

// An existing entity becomes the subroutine itself, whereas add_function takes it as the result
// variable.
EntityId add_subroutine(int row, int specific, int32_t name, EntityId existing) {
  EntityId s = existing ? remake_entity(name, SUBROUTINE_KIND, existing) : new_or_remade(name, SUBROUTINE_KIND);
  if (!s) fatal_error("enter_intrinsic: entity cannot be re-made");
  sym_word(s, proc_f::intrin_name) = intrinsic_specific_entry(row, specific).name;
  sym_word(s, proc_f::intrin_id) = make_intrinsic_id(row, specific);
  sym_word(s, proc_f::parent_scope) = 0;
  sym_word(s, proc_f::procedure_attrs) = static_cast<int32_t>(INTRINSIC_PROCEDURE);
  int32_t count = 0;
  set_sym_ent(s, proc_f::arg_list, add_arg_list(row, specific, &count));
  set_sym_half(s, proc_f::num_args, count);
  return s;
}

// The name belongs to the result variable; the FUNCTION entity returned is nameless, and the two
// point at each other. An existing entity must already be a VARIABLE, as it is not re-made here,
// and its type_kind and rank are overwritten from the table.
EntityId add_function(int row, int specific, int32_t name, EntityId result_variable) {
  // This must come before the table entry is fetched, so that result, dummies and id all describe
  // the same adjusted specific.
  if (name != 0 || result_variable)
    specific = intrinsic_specific_number(default_specific(make_intrinsic_id(row, specific)));
  const intrinsic_specific& s = intrinsic_specific_entry(row, specific);
  EntityId v = result_variable;
  if (!v) v = insert_entity(name, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
  if (!v) fatal_error("HELP US!!! Intrin");
  if (entity_kind(v) != VARIABLE_KIND) fatal_error("intrinsic add_function");
  EntityId f = insert_entity(0, FUNCTION_KIND, bytes_of(FUNCTION_KIND));
  sym_word(f, proc_f::intrin_name) = s.name;
  sym_word(f, proc_f::intrin_id) = make_intrinsic_id(row, specific);
  sym_word(f, proc_f::parent_scope) = 0;
  sym_word(f, proc_f::procedure_attrs) = static_cast<int32_t>(INTRINSIC_PROCEDURE);
  set_sym_ent(f, proc_f::result, v);
  set_sym_ent(v, var_f::function, f);
  uint32_t attrs = IMPLICIT_OBJECT | INTRINSIC_VARIABLE | RESULT_OBJECT;
  if (s.flags & INTR_SPEC_POINTER) attrs |= POINTER_OBJECT;
  add_sym_bits(v, var_f::variable_attrs, attrs);
  give_type(v, s.result, "intrinsic add_function");
  int32_t count = 0;
  set_sym_ent(f, proc_f::arg_list, add_arg_list(row, specific, &count));
  set_sym_half(f, proc_f::num_args, count);
  return f;
}

// Makes one dummy per keyword of the row, optional ones included, so that list position equals
// keyword position; fixup_intrinsic_entry walks both in step. *count is added to, not set, so it
// has to start at 0.
EntityId add_arg_list(int row, int specific, int32_t* count) {
  const intrinsic_specific& s = intrinsic_specific_entry(row, specific);
  EntityId first, last;
  for (int p = 0; p < INTRIN_MAX_KEYWORDS; ++p) {
    const intrinsic_keyword& kw = intrinsic_keyword_entry(row, p);
    if (kw.name == 0) break;
    EntityId cell = insert_entity(0, LIST_KIND, bytes_of(LIST_KIND));
    EntityId d;
    // A procedure dummy carries an EXTERNAL entity in place of a variable, so code that follows
    // dummy_arg must check the kind before using var_f fields.
    if (s.arguments[p] == INTR_PROCEDURE_ARG) {
      d = insert_entity(0, DUMMY_PROCEDURE_KIND, bytes_of(DUMMY_PROCEDURE_KIND));
      EntityId x = insert_entity(0, EXTERNAL_KIND, bytes_of(EXTERNAL_KIND));
      sym_word(x, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE);
      set_sym_ent(d, dummy_f::dummy_arg, x);
    } else {
      d = insert_entity(0, DUMMY_VARIABLE_KIND, bytes_of(DUMMY_VARIABLE_KIND));
      EntityId v = insert_entity(0, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
      sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(IS_DUMMY | INTRINSIC_VARIABLE);
      give_type(v, s.arguments[p], "intrinsic add_arg_list");
      set_sym_ent(d, dummy_f::dummy_arg, v);
    }
    uint32_t attrs = INTRINSIC_ARG;
    if (kw.flags & INTR_KW_OPTIONAL) attrs |= OPTIONAL_ARG;
    sym_word(d, dummy_f::dummy_arg_attrs) = static_cast<int32_t>(attrs);
    sym_word(d, dummy_f::intrin_name) = kw.name;
    set_sym_ent(cell, list_f::symbol_reference, d);
    if (last) set_sym_ent(last, list_f::next, cell);
    else first = cell;
    last = cell;
    ++*count;
  }
  return first;
}

// For a generic id, an interface's nonzero specific_index wins, a variable goes through
// Is_OK_Result_Type, and anything else, no entity included, gets default_specific; without a
// default in the row the last two give 0. For a specific id only a variable can change the number
// before promotion.
int32_t intrinsic_specific_of_entity(int32_t id, NodeId node, EntityId entity) {
  int row = intrinsic_row_of(id);
  int n = intrinsic_specific_number(id);
  int kind = entity ? entity_kind(entity) : -1;
  if (n == INTRIN_GENERIC) {
    if (kind == GENERIC_PROCEDURE_KIND && sym_word(entity, generic_f::specific_index) != 0) {
      n = intrinsic_specific_number(sym_word(entity, generic_f::specific_index));
    } else if (kind == VARIABLE_KIND) {
      int32_t r = Is_OK_Result_Type(id, sym_word(entity, var_f::type_kind),
                                    (sym_bits(entity, var_f::variable_attrs) & IMPLICITLY_SIZED) != 0);
      if (r == 0) return 0;
      n = intrinsic_specific_number(r);
    } else {
      if (intrinsic_row_entry(row).default_specific < 0) return 0;
      n = intrinsic_specific_number(default_specific(id));
    }
  } else if (kind == VARIABLE_KIND) {
    n = intrinsic_specific_number(Is_OK_Result_Type(id, sym_word(entity, var_f::type_kind),
                                                    (sym_bits(entity, var_f::variable_attrs) & IMPLICITLY_SIZED) != 0));
  }
  id = make_intrinsic_id(row, n);
  // Promotion comes last because it tests the first argument type of the specific just chosen.
  if (promotion_on() && is_promoted_type_kind(first_argument_type(id))) id = promote_intrinsic_specific(id, node);
  return id;
}

// A generic interface gives none here. A promoted number serves this walk alone: specific_index is
// not updated, so under autodbl the entity returned can differ from the stored index.
EntityId GenSym2SpecSym(EntityId entity, NodeId node) {
  if (entity_kind(entity) != GENERIC_INTRINSIC_KIND) return NO_ENTITY;
  int32_t index = sym_word(entity, generic_f::specific_index);
  int n = intrinsic_specific_number(index);
  if (n == INTRIN_GENERIC) fatal_error("GenSym2SpecSym - 0");
  if (promotion_on() && is_promoted_type_kind(first_argument_type(index)))
    n = intrinsic_specific_number(promote_intrinsic_specific(index, node));
  return walk_to_specific(entity, n, "GenSym2SpecSym2 - 2");
}

EntityId GenSym2DefaultSpecSym(EntityId entity) {
  if (entity_kind(entity) != GENERIC_INTRINSIC_KIND) return NO_ENTITY;
  int row = intrinsic_row_of(sym_word(entity, generic_f::intrin_id));
  int d = intrinsic_row_entry(row).default_specific;
  if (d < 0) fatal_error("GenSym2DefaultSpecSym - 0");
  // A default specific with a name other than the generic's gives none, not an error. Neither
  // specific_index nor promotion is consulted.
  if (intrinsic_specific_entry(row, d).name != intrinsic_row_entry(row).name) return NO_ENTITY;
  return walk_to_specific(entity, d, "GenSym2DefaultSpecSym2 - 2");
}

void fixup_intrinsic_entry(EntityId entity, int32_t keep, int32_t id) {
  switch (entity_kind(entity)) {
    case GENERIC_PROCEDURE_KIND:
    case GENERIC_INTRINSIC_KIND: {
      int32_t index = sym_word(entity, generic_f::specific_index);
      if (index == 0) fatal_error("Help DUG!!!");
      // The specific in force is fetched before specific_index changes; afterwards the entity
      // whose bit must be cleared could no longer be found. For a generic interface it is none,
      // and only the index is reset.
      EntityId before = GenSym2SpecSym(entity, NO_NODE);
      if (keep == 0) {
        int row = intrinsic_row_of(index);
        int d = intrinsic_row_entry(row).default_specific;
        if (d >= 0) sym_word(entity, generic_f::specific_index) = make_intrinsic_id(row, d);
      }
      if (before) {
        // Clearing before setting leaves the bit on when both lookups give the same entity.
        clear_sym_bits(before, proc_f::procedure_attrs, ON_INTRINSIC_STMT);
        EntityId after = GenSym2SpecSym(entity, NO_NODE);
        if (after) add_sym_bits(after, proc_f::procedure_attrs, ON_INTRINSIC_STMT);
      }
      return;
    }
    case FUNCTION_KIND: {
      if (id == 0 || is_generic_intrinsic_id(id)) fatal_error("Help fixup2");
      // Past this point the entity is rewritten in place, so links to it stay good while its id,
      // name and types change.
      if (keep != 0 || id == sym_word(entity, proc_f::intrin_id)) return;
      int row = intrinsic_row_of(id);
      const intrinsic_specific& s = intrinsic_specific_entry(row, intrinsic_specific_number(id));
      sym_word(entity, proc_f::intrin_id) = id;
      sym_word(entity, proc_f::intrin_name) = s.name;
      EntityId result = sym_ent(entity, proc_f::result);
      if (result) sym_word(result, var_f::type_kind) = Check4Def(s.result);
      int p = 0;
      // Cell p pairs with arguments[p]; procedure dummies are skipped but still advance p.
      // CHARACTER stops the compiler, since size is taken from the kind here, which give_type does
      // not do for strings.
      for (EntityId cell = sym_ent(entity, proc_f::arg_list); cell && p < INTRIN_MAX_KEYWORDS;
           cell = sym_ent(cell, list_f::next), ++p) {
        EntityId v = sym_ent(sym_ent(cell, list_f::symbol_reference), dummy_f::dummy_arg);
        if (!v || entity_kind(v) != VARIABLE_KIND) continue;
        int32_t tk = Check4Def(s.arguments[p]);
        if (type_of(tk) == TYPE_CHARACTER) fatal_error("In intrinsic fixup");
        sym_word(v, var_f::type_kind) = tk;
        sym_word(v, var_f::size) = kind_of(tk);
      }
      return;
    }
    default: fatal_error("Bad node kind in fixup_intrinsic_entry");
  }
}

void fixup_intrinsic_entry(EntityId entity, int32_t, int32_t implicitly_sized, int32_t id) {
  fixup_intrinsic_entry(entity, implicitly_sized, id);
}
