// Derived-type definitions: the type name in pass 1; in pass 2 the type's
// own scope with one component variable per name, packed in declaration
// order, the type's size and its sequence classes.  Also the storage size
// rule of aggregates and the pointer-component test.
#include <cstring>

#include "diag/msgnames.h"
#include "diag/xref.h"
#include "sema/expr/handleforms.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"
#include "support/options.h"
#include "support/rtdsize.h"

using namespace spc_ast;

// The word layout of the derived type and of the list cells, as the module
// files carry them.
static_assert(dtype_f::scope_head == 5 && dtype_f::parent_scope == 6 && dtype_f::hil_dict == 7 &&
              dtype_f::size == 8 && dtype_f::num_components == 9 && dtype_f::component_list == 10 &&
              dtype_f::type_attrs == 11);
// Symbol words are four bytes, so words 0 to 11 make 48 bytes. A field added or moved in the
// symbol table stops the build here instead of silently changing the module file layout.
static_assert(DERIVED_TYPE_BYTES == 12 * 4, "words 0 to 11");
static_assert(list_f::symbol_reference == 5 && list_f::next == 6 && LIST_CELL_BYTES == 7 * 4);
static_assert(var_f::size == 6 && var_f::type == 7 && var_f::type_kind == 10 && var_f::rank == 11 &&
              var_f::offset == 15 && var_f::variable_attrs == 22 && VARIABLE_BYTES == 26 * 4);

namespace {

// The last cell of the component list of the definition being entered;
// set at the start of every definition's pass 2.
EntityId last_component_cell;

bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

const char* name_of(int32_t name_node) { return name_id_text(spc_name_id(name_node)); }

// The three statement kinds without a kind selector share the node layout of BYTE, so one accessor
// serves them. The default covers the INTEGER, REAL, COMPLEX and LOGICAL statements, with or
// without a star length.
int32_t attr_list_of(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_CHARACTER_STMT: return cell(stmt, AF_character_stmt_ast_attr_spec_list);
    case AST_DOUBLEPRECISION_STMT:
    case AST_DOUBLECOMPLEX_STMT:
    case AST_BYTE_STMT: return cell(stmt, AF_byte_stmt_ast_attr_spec_list);
    case AST_TYPE_STMT: return cell(stmt, AF_type_stmt_ast_attr_spec_list);
    default: return cell(stmt, AF_intrinsic_declaration_stmt_ast_attr_spec_list);
  }
}
int32_t entity_list_of(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_CHARACTER_STMT: return cell(stmt, AF_character_stmt_ast_entity_decl_list);
    case AST_DOUBLEPRECISION_STMT:
    case AST_DOUBLECOMPLEX_STMT:
    case AST_BYTE_STMT: return cell(stmt, AF_byte_stmt_ast_entity_decl_list);
    case AST_TYPE_STMT: return cell(stmt, AF_type_stmt_ast_entity_decl_list);
    default: return cell(stmt, AF_intrinsic_declaration_stmt_ast_entity_decl_list);
  }
}
// A result of 0 means that the statement has no kind selector of its own.
int32_t kind_expr_of(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_CHARACTER_STMT: return cell(stmt, AF_character_stmt_ast_expr);
    case AST_DOUBLEPRECISION_STMT:
    case AST_DOUBLECOMPLEX_STMT:
    case AST_BYTE_STMT:
    case AST_TYPE_STMT: return 0;
    default: return cell(stmt, AF_intrinsic_declaration_stmt_ast_expr);
  }
}

void add_type_attrs(EntityId t, uint32_t bits) { add_sym_bits(t, dtype_f::type_attrs, bits); }
void clear_type_attrs(EntityId t, uint32_t bits) { clear_sym_bits(t, dtype_f::type_attrs, bits); }
uint32_t type_attrs(EntityId t) { return sym_bits(t, dtype_f::type_attrs); }

// Pass 2 grants a SEQUENCE type all three classes, and the component statements then take away
// those that their types rule out. What is left at the end describes the definition as a whole.
constexpr uint32_t ALL_SEQUENCE_CLASSES = CHARACTER_SEQUENCE | NUMERIC_SEQUENCE | BASIC_SEQUENCE;

// Steps 11 to 13 of a component: its offset, its list cell, the count and
// the type's size.
void append_component(EntityId type, EntityId component) {
  // The type's size so far is the offset of the new component, with no padding: components of 4, 8
  // and 4 bytes get offsets 0, 4 and 12, and the type ends at 16 bytes. This must therefore run
  // before count_component adds the component's own storage.
  sym_word(component, var_f::offset) = sym_word(type, dtype_f::size);
  EntityId c = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
  set_sym_ent(c, list_f::symbol_reference, component);
  if (last_component_cell) set_sym_ent(last_component_cell, list_f::next, c);
  else set_sym_ent(type, dtype_f::component_list, c);
  last_component_cell = c;
}
// Reads the storage through storage_size, so the component's type, shape, POINTER bit and any
// promotion must be settled by now. A later change would leave the type's size and the offsets of
// the following components wrong.
void count_component(EntityId type, EntityId component) {
  set_sym_half(type, dtype_f::num_components, sym_half(type, dtype_f::num_components) + 1);
  sym_word(type, dtype_f::size) += storage_size(component);
}

}  // namespace

int32_t storage_size(EntityId v) {
  uint32_t a = sym_bits(v, var_f::variable_attrs);
  // A pointer occupies its descriptor and four more bytes, whatever the size of its target. The
  // descriptor depends on the rank and on whether the type is CHARACTER. This test comes first so
  // that a padded pointer is not doubled.
  if (a & POINTER_OBJECT)
    return hilRtdSize(sym_half(v, var_f::rank), type_of(sym_word(v, var_f::type_kind)) == TYPE_CHARACTER ? 1 : 0) + 4;
  // Padding doubles the storage of an object that has no type entity: a size word of 8 counts as
  // 16 bytes. An object of derived type keeps its size word as it stands.
  if ((a & IS_PADDED) && !sym_word(v, var_f::type)) return 2 * sym_word(v, var_f::size);
  return sym_word(v, var_f::size);
}

// Returns 0 when a message was given and the caller should drop the name. A null entity counts as
// usable, so a caller that needs a declared name must still test for null itself.
int spc_usable_entity(EntityId e, int32_t node) {
  if (!e) return 1;
  int k = entity_kind(e);
  // An error entity carries two name ids in words 6 and 7, which fill in the rest of the message.
  if (k == ERROR_KIND) {
    spc_report(msg::K5372_NAME_MUST_NOT_BE_REFERENCED, node, name_of(node), name_id_text(sym_word(e, 6)),
               name_id_text(sym_word(e, 7)));
    return 0;
  }
  // A function is judged by the type of its result; other kinds of entity pass without a type
  // check.
  EntityId v = k == FUNCTION_KIND ? sym_ent(e, proc_f::result) : (k == VARIABLE_KIND ? e : NO_ENTITY);
  if (v && entity_kind(v) == VARIABLE_KIND && sym_word(v, var_f::type_kind) == ERROR_TYPE_CODE) {
    spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, node, name_of(node));
    return 0;
  }
  return 1;
}

// The comparison is exact and against lower-case spellings, so it relies on the name table holding
// names in that form.
int is_intrinsic_type_name(int32_t name_node) {
  const char* text = name_of(name_node);
  for (const char* t : {"integer", "real", "complex", "character", "logical"})
    if (strcmp(text, t) == 0) return 1;
  return 0;
}

// Returns the type's entity, or NO_ENTITY after a message. The name node's symref is set on
// success alone, and pass 2 relies on that to find the type or to skip the definition.
EntityId declare_derived_type_name(int32_t stmt) {
  int kind = node_kind(stmt);
  int32_t name_node = cell(stmt, AF_derived_type_stmt_ast_name);
  int32_t name = spc_name_id(name_node);
  EntityId scope = current_scope();
  bool access_refused = false;
  if ((kind == AST_PRIVATE_TYPE || kind == AST_PUBLIC_TYPE) && entity_kind(scope) != MODULE_KIND) {
    spc_report(msg::K4002_PUBLIC_OR_PRIVATE_ATTRIBUTE, stmt);
    // A misplaced PUBLIC or PRIVATE does not refuse the type: the definition goes on and merely
    // loses the access attribute, which avoids follow-on messages about an unknown type.
    access_refused = true;
  }
  if (is_intrinsic_type_name(name_node)) {
    spc_report(msg::K4004_A_DERIVED_TYPE_TYPE_NAME, name_node);
    return NO_ENTITY;
  }
  EntityId e = lookup_entity_in_current_scope(name);
  if (!e) {
    e = insert_entity(name, DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES);
  } else if (e.v < 0) {
    spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, stmt, entity_name_text(module_of_entity(e)));
    return NO_ENTITY;
  } else if (entity_owner(e) == scope || entity_kind(e) != DERIVED_TYPE_KIND) {
    // An entity of another owner at this level is taken only when it is a
    // derived type already; anything else is a name that has another kind.
    uint32_t va = entity_kind(e) == VARIABLE_KIND ? sym_bits(e, var_f::variable_attrs) : 0;
    // An access or VOLATILE statement that comes before the definition has already entered the
    // name as an implicitly typed variable. Such an entry is turned into the type; any other
    // variable is a real clash. The attributes were read into va beforehand because the entry is
    // replaced here, and VOLATILE is then carried over as a type attribute.
    if (entity_kind(e) == VARIABLE_KIND && (va & IMPLICIT_OBJECT) &&
        ((entity_attrs(e) & (PUBLIC_ENTITY | PRIVATE_ENTITY)) || (va & VOLATILE_OBJECT))) {
      e = replace_entity(name, DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES, e);
      if (va & VOLATILE_OBJECT) add_type_attrs(e, VOLATILE_DTYPE);
    } else if (entity_kind(e) == DERIVED_TYPE_KIND) {
      spc_report(msg::K4004_A_DERIVED_TYPE_TYPE_NAME, name_node);
      return NO_ENTITY;
    } else {
      spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, name_node);
      return NO_ENTITY;
    }
  }
  set_symref(name_node, e.v);
  set_sym_ent(e, dtype_f::parent_scope, scope);
  if (!access_refused) {
    if (kind == AST_PRIVATE_TYPE) add_entity_attrs(e, PRIVATE_ENTITY);
    if (kind == AST_PUBLIC_TYPE) add_entity_attrs(e, PUBLIC_ENTITY);
  }
  return e;
}

void spc_derived_type_pass1(int32_t def) {
  int32_t stmt = cell(def, AF_derived_type_def_ast_derived_type_stmt);
  EntityId t = declare_derived_type_name(stmt);
  if (!t) return;
  if (cell(def, AF_derived_type_def_ast_sequence_type_stmt)) add_type_attrs(t, SEQUENCE_DTYPE);
  set_symref(cell(stmt, AF_derived_type_stmt_ast_name), t.v);
  // Marks the type as known by name but without a size until its pass 2 ends. While the mark
  // stands, declare_derived_components refuses it as the type of a component that is not a
  // POINTER.
  add_entity_attrs(t, NOT_DEFINED_YET);
}

void spc_derived_type_pass2(int32_t def) {
  int32_t stmt = cell(def, AF_derived_type_def_ast_derived_type_stmt);
  int32_t name_node = cell(stmt, AF_derived_type_stmt_ast_name);
  EntityId t(symref(name_node));
  // Pass 1 left no symref when it refused the name, so the body is skipped and the error is not
  // reported twice.
  if (!t) return;
  if (xref_on()) xref_reference(name_node, 1, t.v);
  if (int32_t p = cell(def, AF_derived_type_def_ast_private_type_stmt)) {
    // Has to be tested before push_scope, since after that the current scope is the type itself.
    // PRIVATE_DTYPE concerns the components, whereas PRIVATE_ENTITY concerns the type's name.
    if (entity_kind(current_scope()) == MODULE_KIND) add_type_attrs(t, PRIVATE_DTYPE);
    else spc_report(msg::K4002_PUBLIC_OR_PRIVATE_ATTRIBUTE, p);
  }
  if (cell(def, AF_derived_type_def_ast_sequence_type_stmt)) add_type_attrs(t, ALL_SEQUENCE_CLASSES);
  if (file_options.autodbl.value != 0) add_type_attrs(t, PROMOTED_DTYPE);
  last_component_cell = NO_ENTITY;
  // If the list already has cells, new ones are added at its tail. For an empty list the loop
  // leaves null, which tells append_component to set the head of the list.
  for (EntityId c = sym_ent(t, dtype_f::component_list); c; c = sym_ent(c, list_f::next)) last_component_cell = c;
  // Component names are entered and tested for duplicates in the type's own scope, so two types
  // may each have a component X, while names of types are still found in the enclosing scopes.
  push_scope(t);
  for_each_element_word(cell(def, AF_derived_type_def_ast_type_declaration_stmt_list), [t](int32_t s) {
    set_semantic_stmt_position(s);
    if (node_kind(s) == AST_TYPE_STMT) declare_derived_components(s, t);
    else declare_intrinsic_components(s, t);
  });
  pop_scope(t);
  last_component_cell = NO_ENTITY;
  // Cleared only after the last component, so that TYPE(T) inside the definition of T still counts
  // as incomplete.
  clear_entity_attrs(t, NOT_DEFINED_YET);
  EntityId scope = current_scope();
  // The scope is read after pop_scope, so it is the enclosing one. A function result of this type
  // can get its size only now that the type's size is complete.
  if (entity_kind(scope) == FUNCTION_KIND) {
    EntityId result = sym_ent(scope, proc_f::result);
    if (result && entity_kind(result) == VARIABLE_KIND && sym_ent(result, var_f::type) == t) size_function_result(result);
  }
}

int has_pointer_attr(int32_t list) {
  int found = 0;
  for_each_element_word(list, [&found](int32_t spec) {
    if (node_kind(spec) == AST_POINTER) found = 1;
  });
  return found;
}

void declare_intrinsic_components(int32_t stmt, EntityId type) {
  int kind = node_kind(stmt);
  int32_t kind_expr = kind_expr_of(stmt);
  NodeId kind_node = NodeId::from_word(kind_expr);
  int32_t kind_value = 0;
  bool star = false;
  switch (kind) {
    case AST_BYTE_STMT:
      if (file_options.typlss.value == 0) spc_report(msg::K6028_PLEASE_USE_TYPLSS_OPTION_FOR, stmt);
      else spc_langlvl_check(12, stmt, 1);
      break;
    case AST_CHARACTER_STMT:
      // Forgets the length source of an earlier CHARACTER statement, so that the components here
      // cannot take over its length.
      char_length_source = NO_ENTITY;
      kind_value = check_char_kind(kind_node);
      clear_type_attrs(type, NUMERIC_SEQUENCE);
      if (kind_value != 1) clear_type_attrs(type, CHARACTER_SEQUENCE | BASIC_SEQUENCE);
      break;
    // DOUBLE PRECISION stays within the numeric class, unlike DOUBLE COMPLEX below, which loses
    // both the character and the numeric class.
    case AST_DOUBLEPRECISION_STMT: clear_type_attrs(type, CHARACTER_SEQUENCE); break;
    case AST_DOUBLECOMPLEX_STMT:
      spc_langlvl_check(14, stmt, 1);
      clear_type_attrs(type, CHARACTER_SEQUENCE | NUMERIC_SEQUENCE);
      break;
    case AST_INTEGER_STAR_STMT:
    case AST_LOGICAL_STAR_STMT:
    case AST_REAL_STAR_STMT:
    case AST_COMPLEX_STAR_STMT: star = true; [[fallthrough]];
    default:
      if (star) {
        int feature = kind == AST_INTEGER_STAR_STMT ? 15 : kind == AST_LOGICAL_STAR_STMT ? 16
                      : kind == AST_REAL_STAR_STMT  ? 17 : 18;
        spc_langlvl_check(feature, stmt, 1);
      }
      if (kind == AST_REAL_STMT || kind == AST_REAL_STAR_STMT) kind_value = check_real_kind(kind_node);
      else if (kind == AST_COMPLEX_STMT || kind == AST_COMPLEX_STAR_STMT)
        kind_value = check_complex_kind(kind_node, kind, 0);
      else kind_value = check_int_kind(kind_node);
      clear_type_attrs(type, CHARACTER_SEQUENCE);
      // INTEGER(4) leaves the numeric and basic classes in place, while INTEGER(8) leaves only the
      // basic one.
      if (kind_value != 4) clear_type_attrs(type, NUMERIC_SEQUENCE);
      break;
  }
  int32_t attrs = attr_list_of(stmt);
  bool pointer = has_pointer_attr(attrs);
  // A pointer component rules out every sequence class, whatever type it points to.
  if (pointer) clear_type_attrs(type, ALL_SEQUENCE_CLASSES);
  for_each_element_word(entity_list_of(stmt), [&](int32_t decl) {
    // A fresh copy for each entity, so a length of its own does not leak to the next: in INTEGER*4
    // A*8, B the kind is 8 for A and 4 for B.
    int32_t component_kind = kind_value;
    int32_t name_node = cell(decl, AF_entity_decl_ast_name);
    if (int32_t length = cell(decl, AF_entity_decl_ast_length_selector)) {
      if (!(kind == AST_CHARACTER_STMT && cell(decl, AF_entity_decl_ast_length_ext) == 0))
        spc_langlvl_check(13, length, 1);
      if (node_kind(length) == AST_PARENTHESIZED_EXPR && kind != AST_CHARACTER_STMT)
        spc_report(msg::K4009_THE_LENGTH_SPECIFIER_IS, length);
      NodeId l = NodeId::from_word(length);
      switch (kind) {
        case AST_DOUBLEPRECISION_STMT:
        case AST_DOUBLECOMPLEX_STMT: spc_report(msg::K4010_LENGTH_SPECIFIER_IS_NOT, length); break;
        case AST_INTEGER_STMT:
        case AST_INTEGER_STAR_STMT:
        case AST_LOGICAL_STMT:
        case AST_LOGICAL_STAR_STMT: component_kind = check_int_kind(l); break;
        case AST_REAL_STMT:
        case AST_REAL_STAR_STMT: component_kind = check_real_kind(l); break;
        case AST_COMPLEX_STMT:
        case AST_COMPLEX_STAR_STMT: component_kind = check_complex_kind(l, kind, 1); break;
        default: break;
      }
    }
    int32_t name = spc_name_id(name_node);
    if (lookup_entity_in_current_scope(name)) {
      spc_report(msg::NAME_ALREADY_DECLARED, name_node);
      // Leaves the lambda for this entity alone; the first declaration stands and the rest of the
      // statement is still processed.
      return;
    }
    EntityId c = insert_entity(name, VARIABLE_KIND, VARIABLE_BYTES);
    // Set before the type and shape are applied, so that those steps already see a pointer.
    if (list_count(attrs) && pointer) add_sym_bits(c, var_f::variable_attrs, POINTER_OBJECT);
    add_sym_bits(c, var_f::variable_attrs, IS_COMPONENT);
    apply_type_spec(c, stmt, decl, component_kind);
    if (int32_t spec = cell(decl, AF_entity_decl_ast_array_spec)) apply_array_spec(c, spec, name_token(name_node));
    // apply_component_attrs finds the component through this symref, so it must be set first.
    set_symref(name_node, c.v);
    if (list_count(attrs)) apply_component_attrs(decl, attrs);
    if (sym_bits(c, var_f::variable_attrs) & POINTER_OBJECT) add_type_attrs(type, CONTAINS_POINTER);
    // Promotion can change the component's storage, so it has to come before count_component adds
    // that storage to the type.
    if (file_options.autodbl.value != 0 && (type_attrs(type) & PROMOTED_DTYPE)) promote_entry(c);
    append_component(type, c);
    if (type_attrs(type) & VOLATILE_DTYPE) add_sym_bits(c, var_f::variable_attrs, VOLATILE_OBJECT);
    count_component(type, c);
  });
}

// Applies the statement's DIMENSION and POINTER to one component, found through its name node;
// other attributes are ignored here. It runs once per component, so a repeated attribute can be
// reported for each of them.
void apply_component_attrs(int32_t decl, int32_t list) {
  int32_t name_node = cell(decl, AF_entity_decl_ast_name);
  EntityId c(symref(name_node));
  if (!c) return;
  bool own_shape = cell(decl, AF_entity_decl_ast_array_spec) != 0;
  bool dimension_seen = false, pointer_seen = false;
  for_each_element_word(list, [&](int32_t spec) {
    switch (node_kind(spec)) {
      case AST_DIMENSION:
        // A shape written after the name takes precedence over the statement's: in DIMENSION(3) ::
        // A, B(5) A gets 3 elements and B keeps the 5 that its caller has already applied.
        if (own_shape) break;
        if (dimension_seen) spc_report(msg::K4005_ATTRIBUTE_ALREADY_GIVEN_TO, spec, "DIMENSION");
        else apply_array_spec(c, cell(spec, AF_attr_spec_ast_array_spec), name_token(name_node));
        dimension_seen = true;
        break;
      case AST_POINTER:
        if (pointer_seen) spc_report(msg::K4005_ATTRIBUTE_ALREADY_GIVEN_TO, spec, "POINTER");
        else check_pointer_shape(c, name_token(name_node));
        pointer_seen = true;
        break;
      default: break;
    }
  });
}

void declare_derived_components(int32_t stmt, EntityId type) {
  int32_t attrs = cell(stmt, AF_type_stmt_ast_attr_spec_list);
  bool pointer = has_pointer_attr(attrs);
  int32_t type_name = cell(stmt, AF_type_stmt_ast_name);
  EntityId ct = lookup_entity(spc_name_id(type_name));
  if (!spc_usable_entity(ct, type_name)) return;
  // An undeclared name passes spc_usable_entity, so null has to be caught here.
  if (!ct || entity_kind(ct) != DERIVED_TYPE_KIND) {
    spc_report(pointer ? msg::K4007_THE_TYPE_MUST_BE_EITHER : msg::K4006_THE_TYPE_MUST_BE_EITHER, type_name);
    return;
  }
  uint32_t ca = type_attrs(ct);
  if (pointer) clear_type_attrs(type, ALL_SEQUENCE_CLASSES);
  else clear_type_attrs(type, ALL_SEQUENCE_CLASSES & ~ca);
  if ((type_attrs(type) & SEQUENCE_DTYPE) && !(ca & SEQUENCE_DTYPE))
    spc_report(msg::K4001_THE_DERIVED_TYPE_COMPONENT, type_name);
  // A type with visible components must not expose a PRIVATE type, so it becomes PRIVATE itself
  // after the message. A type that is already PRIVATE, or whose components are, needs no change.
  if ((entity_attrs(ct) & PRIVATE_ENTITY) && !(entity_attrs(type) & PRIVATE_ENTITY) &&
      !(type_attrs(type) & PRIVATE_DTYPE)) {
    spc_report(msg::K4003_A_DERIVED_TYPE_DEFINITION, type_name, entity_name_text(type));
    clear_entity_attrs(type, PUBLIC_ENTITY);
    add_entity_attrs(type, PRIVATE_ENTITY);
  }
  // An unfinished type has no final size to lay out, so it is refused by value. A POINTER takes
  // only descriptor storage, which is what lets a list node point to its own type.
  if (!pointer && (entity_attrs(ct) & NOT_DEFINED_YET)) {
    spc_report(msg::K4006_THE_TYPE_MUST_BE_EITHER, type_name);
    return;
  }
  for_each_element_word(cell(stmt, AF_type_stmt_ast_entity_decl_list), [&](int32_t decl) {
    int32_t name_node = cell(decl, AF_entity_decl_ast_name);
    if (int32_t length = cell(decl, AF_entity_decl_ast_length_selector))
      spc_report(msg::K4009_THE_LENGTH_SPECIFIER_IS, length);
    int32_t name = spc_name_id(name_node);
    if (lookup_entity_in_current_scope(name)) {
      spc_report(msg::NAME_ALREADY_DECLARED, name_node);
      return;
    }
    EntityId c = insert_entity(name, VARIABLE_KIND, VARIABLE_BYTES);
    if (xref_on()) xref_reference(name_node, 1, c.v);
    if (list_count(attrs) && pointer) add_sym_bits(c, var_f::variable_attrs, POINTER_OBJECT);
    add_sym_bits(c, var_f::variable_attrs, IS_COMPONENT);
    if (file_options.autodbl.value != 0 && (type_attrs(ct) & PROMOTED_DTYPE))
      add_sym_bits(c, var_f::variable_attrs, IS_PROMOTED);
    set_sym_ent(c, var_f::type, ct);
    sym_word(c, var_f::type_kind) = DERIVED_TYPE_CODE;
    // The element size is set before any array specification is applied. For a pointer to an
    // unfinished type this value is not final, but storage_size does not use it for pointers.
    sym_word(c, var_f::size) = sym_word(ct, dtype_f::size);
    if (int32_t spec = cell(decl, AF_entity_decl_ast_array_spec)) apply_array_spec(c, spec, name_token(name_node));
    set_symref(name_node, c.v);
    if (list_count(attrs)) apply_component_attrs(decl, attrs);
    // The mark is inherited from the component's type, so it also shows pointers that lie deeper
    // in nested types.
    if ((sym_bits(c, var_f::variable_attrs) & POINTER_OBJECT) || (type_attrs(ct) & CONTAINS_POINTER))
      add_type_attrs(type, CONTAINS_POINTER);
    append_component(type, c);
    count_component(type, c);
  });
}

// Multiplies the type's size by each extent: 12 bytes with extents 10 and 5 give 120 and then 600.
// A zero extent or a product outside 32 bits makes the size 0. The type must be complete before
// the call.
void size_function_result(EntityId result) {
  EntityId t = sym_ent(result, var_f::type);
  int32_t size = t ? sym_word(t, dtype_f::size) : 0;
  for (EntityId d = sym_ent(result, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
    int32_t extent = sym_word(d, dim_f::extent);
    if (extent == 0 || mul_overflows(size, extent)) {
      size = 0;
      break;
    }
    size *= extent;
  }
  sym_word(result, var_f::size) = size;
}

// Searches nested types depth first. A pointer answers at once and is never followed, and
// components by value cannot be of an unfinished type, so a type that points to itself does not
// cause endless recursion.
int has_pointer_component(EntityId type) {
  for (EntityId c = sym_ent(type, dtype_f::component_list); c; c = sym_ent(c, list_f::next)) {
    EntityId v = sym_ent(c, list_f::symbol_reference);
    if (!v) continue;
    if (sym_bits(v, var_f::variable_attrs) & POINTER_OBJECT) return 1;
    EntityId vt = sym_ent(v, var_f::type);
    if (vt && entity_kind(vt) == DERIVED_TYPE_KIND && has_pointer_component(vt)) return 1;
  }
  return 0;
}
