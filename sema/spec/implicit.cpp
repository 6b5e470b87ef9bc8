// IMPLICIT statements and the implicit maps: each scope shares its host's
// map until an IMPLICIT statement (or IMPLICIT NONE, the option undef or a
// late re-typing) asks for a map of its own.
#include "diag/msgnames.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/restrict.h"
#include "sema/semspec.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/module/modfile.h"
#include "sema/stmt/helpers.h"
#include "sema/spec/spec.h"
#include "parser/spans.h"
#include "support/interr.h"

using namespace declutil;

namespace {

// An interface body does not see its host's implicit typing, so its base map is that of the
// default scope entity; any other scope takes the map of its parent. A scope without a parent
// yields NO_ENTITY, which own_implicit_map has to allow for.
EntityId inherited_map(EntityId scope) {
  int kind = entity_kind(scope);
  bool interface_body = (kind == SUBROUTINE_KIND || kind == FUNCTION_KIND) &&
                        (sym_bits(scope, proc_f::procedure_attrs) & INTERFACE_PROCEDURE);
  EntityId from = interface_body ? default_scope_entity() : sym_ent(scope, proc_f::parent_scope);
  return from ? sym_ent(from, scope_f::implicit_maps) : NO_ENTITY;
}

// Kinds other than 1, 2 and 4 all fall to the extended type, so kind 8 arrives there through the
// default. The kind expression has been through check_int_kind before it gets here.
EntityId int_type_of(int32_t kind) {
  switch (kind) {
    case 1: return symtab.types.byte_integer;
    case 2: return symtab.types.short_integer;
    case 4: return symtab.types.long_integer;
    default: return symtab.types.extended_integer;
  }
}
EntityId logical_type_of(int32_t kind) {
  switch (kind) {
    case 1: return symtab.types.byte_logical;
    case 2: return symtab.types.short_logical;
    case 4: return symtab.types.long_logical;
    default: return symtab.types.extended_logical;
  }
}
EntityId real_type_of(int32_t kind) {
  return kind == 4 ? symtab.types.short_float : kind == 8 ? symtab.types.long_float : symtab.types.extended_float;
}
EntityId complex_type_of(int32_t kind) {
  return kind == 4 ? symtab.types.short_complex : kind == 8 ? symtab.types.long_complex : symtab.types.extended_complex;
}

// The letter list sits in a cell that depends on the node layout. The specifiers without a kind,
// length or type name share the byte layout; the default covers the intrinsic types that carry a
// kind expression.
int32_t letter_spec_list(int32_t spec) {
  switch (node_kind(spec)) {
    case AST_IMPLICIT_CHARACTER: return cell(spec, AF_implicit_character_spec_ast_letter_spec_list);
    case AST_IMPLICIT_DERIVED_TYPE: return cell(spec, AF_implicit_derived_type_spec_ast_letter_spec_list);
    case AST_IMPLICIT_DOUBLEPRECISION:
    case AST_IMPLICIT_DOUBLECOMPLEX:
    case AST_IMPLICIT_BYTE:
    case AST_IMPLICIT_STATIC:
    case AST_IMPLICIT_AUTOMATIC:
    case AST_IMPLICIT_UNDEFINED: return cell(spec, AF_implicit_byte_spec_ast_letter_spec_list);
    default: return cell(spec, AF_implicit_intrinsic_type_spec_ast_letter_spec_list);
  }
}

void feature_at_token(int feature, TokenId t) {
  SRC_POS p = token_record(t).pos;
  spc_langlvl_check(feature, 0, 1, p, p);
}

// The type entity or class of one specifier.
void specifier_type(int32_t spec, EntityId* type, uint32_t* klass) {
  *type = NO_ENTITY;
  *klass = 0;
  int k = node_kind(spec);
  // Read before the node kind is examined, so the value means a kind expression only for the
  // INTEGER, REAL, COMPLEX and LOGICAL forms. The other cases use different layouts and must not
  // touch it.
  NodeId kind_expr = NodeId::from_word(cell(spec, AF_implicit_intrinsic_type_spec_ast_expr));
  switch (k) {
    // The star form differs from the plain one only by this language level check; the type is
    // worked out by the case it falls into.
    case AST_IMPLICIT_INTEGER_STAR: spc_langlvl_check(15, spec, 1); [[fallthrough]];
    case AST_IMPLICIT_INTEGER: *type = int_type_of(check_int_kind(kind_expr)); break;
    case AST_IMPLICIT_REAL_STAR: spc_langlvl_check(17, spec, 1); [[fallthrough]];
    case AST_IMPLICIT_REAL: *type = real_type_of(check_real_kind(kind_expr)); break;
    case AST_IMPLICIT_DOUBLEPRECISION: *type = symtab.types.long_float; break;
    case AST_IMPLICIT_COMPLEX_STAR: spc_langlvl_check(18, spec, 1); [[fallthrough]];
    case AST_IMPLICIT_COMPLEX: *type = complex_type_of(check_complex_kind(kind_expr, k, 0)); break;
    case AST_IMPLICIT_DOUBLECOMPLEX:
      spc_langlvl_check(14, spec, 1);
      *type = symtab.types.long_complex;
      break;
    case AST_IMPLICIT_LOGICAL_STAR: spc_langlvl_check(16, spec, 1); [[fallthrough]];
    case AST_IMPLICIT_LOGICAL: *type = logical_type_of(check_int_kind(kind_expr)); break;
    case AST_IMPLICIT_CHARACTER: {
      int32_t kexpr = cell(spec, AF_implicit_character_spec_ast_expr);
      int32_t kind = kexpr ? check_char_kind(NodeId::from_word(kexpr)) : 1;
      int32_t selector = cell(spec, AF_implicit_character_spec_ast_length_selector);
      if (!selector) {
        *type = kind == 1 ? symtab.types.default_character : symtab.types.wide_character;
      } else {
        *type = implicit_char_type(selector, kind);
        // A non-zero expr_length marks a length that is not constant (see implicit_char_type). If
        // the language level check answers non-zero for it, the letters get default CHARACTER
        // instead.
        if (sym_word(*type, itype_f::expr_length) != 0 && spc_langlvl_check(5, selector, 1))
          *type = symtab.types.default_character;
      }
      break;
    }
    case AST_IMPLICIT_DERIVED_TYPE: {
      int32_t name = spc_name_id(cell(spec, AF_implicit_derived_type_spec_ast_name));
      EntityId t = lookup_entity(name);
      // The type may be named before its definition. When the lookup finds nothing, or something
      // that is no derived type, an entity is entered under the name so that the map has something
      // to refer to.
      if (!t || entity_kind(t) != DERIVED_TYPE_KIND) t = insert_entity(name, DERIVED_TYPE_KIND, bytes_of(DERIVED_TYPE_KIND));
      *type = t;
      break;
    }
    case AST_IMPLICIT_BYTE:
      spc_langlvl_check(12, spec, 1);
      *type = symtab.types.byte;
      break;
    case AST_IMPLICIT_AUTOMATIC:
      // AUTOMATIC and STATIC give a storage class and leave the type as NO_ENTITY. The caller
      // tells the two sorts of specifier apart by a non-zero class, so 0 must stay reserved for
      // "no class".
      spc_langlvl_check(22, spec, 1);
      *klass = 1;
      break;
    case AST_IMPLICIT_STATIC:
      spc_langlvl_check(21, spec, 1);
      *klass = 2;
      break;
    case AST_IMPLICIT_UNDEFINED:
      // The same marker that spc_implicit_none stores, here for the listed letters only.
      spc_langlvl_check(25, spec, 1);
      *type = error_symbol();
      break;
    default: fatal_error("unsupported implicit spec\n");
  }
}

}  // namespace

// Only the first character counts. The cast keeps characters above 127 from becoming negative
// indices, and a null text gives index 0.
int implicit_letter_of(const char* text) {
  return text ? symtab.letter_index[static_cast<unsigned char>(text[0])] : 0;
}

// Copy on first write: whoever changes implicit typing must get the map here, or the change would
// also reach the scopes that share it. It works on the current scope, so the scope to be changed
// has to be pushed first.
EntityId own_implicit_map() {
  EntityId scope = current_scope();
  EntityId inherited = inherited_map(scope);
  EntityId map = sym_ent(scope, scope_f::implicit_maps);
  // Sharing is recognized by identity: a map that differs from the inherited one already belongs
  // to this scope, and later calls return it unchanged.
  if (map && map != inherited) return map;
  EntityId own = alloc_sym_record(IMPLICIT_MAP_KIND, bytes_of(IMPLICIT_MAP_KIND));
  EntityId from = map ? map : inherited;
  if (from) {
    // Types and classes are copied, but the bits that mark a letter as defined are not: those
    // record what this scope's own IMPLICIT statements gave, and drive the duplicate check and the
    // re-typing.
    for (int i = 0; i < IMPLICIT_LETTERS; ++i) {
      set_sym_ent(own, imap_f::impl_types + i, impl_type(from, i));
      set_impl_class(own, i, impl_class(from, i));
    }
  }
  set_sym_ent(scope, scope_f::implicit_maps, own);
  return own;
}

void spc_implicit_part(int32_t list) {
  int implicit_none_seen = 0;
  // The option undef acts as an IMPLICIT NONE ahead of the list, so an explicit IMPLICIT NONE is
  // then redundant and an IMPLICIT statement gets message K5079.
  if (file_options.undef.value) {
    implicit_none_seen = 1;
    spc_implicit_none(0);
  }
  for_each_element_word(list, [&](int32_t stmt) {
    switch (node_kind(stmt)) {
      case AST_IMPLICIT_NONE_STMT:
        if (!implicit_none_seen) {
          implicit_none_seen = 1;
          set_semantic_stmt_position(stmt);
          spc_implicit_none(stmt);
        }
        break;
      case AST_IMPLICIT_STMT:
        set_semantic_stmt_position(stmt);
        if (implicit_none_seen) {
          NodeId n = NodeId::from_word(stmt);
          log_message(msg::K5079_IMPLICIT_NONE_STATEMENT_WAS, token_record(stmt_left_token(n)).pos,
                      token_record(stmt_right_token(n)).pos);
        } else {
          spc_implicit_stmt(stmt);
        }
        break;
      // PARAMETER statements are handled in their place among the IMPLICIT statements, because a
      // constant without a type takes it from the map as it stands at that point.
      case AST_PARAMETER_STMT:
        set_semantic_stmt_position(stmt);
        spc_parameter_stmt_pass2(stmt);
        break;
      default: break;
    }
  });
}

// Marks the type of each letter as missing but sets no IMAP_TYPE_DEFINED bits. The re-typing
// functions below test those bits, so IMPLICIT NONE alone makes them re-type nothing.
void spc_implicit_none(int32_t) {
  EntityId map = own_implicit_map();
  for (int i = 0; i < IMPLICIT_LETTERS; ++i) set_sym_ent(map, imap_f::impl_types + i, error_symbol());
}

void spc_implicit_stmt(int32_t stmt) {
  EntityId map = own_implicit_map();
  for_each_element_word(cell(stmt, AF_implicit_stmt_ast_implicit_spec_list), [&](int32_t spec) {
    EntityId type;
    uint32_t klass;
    specifier_type(spec, &type, &klass);
    for_each_element_word(letter_spec_list(spec), [&](int32_t letter_spec) {
      TokenId start = TokenId::from_word(cell(letter_spec, AF_letter_spec_ast_start_letter_token));
      TokenId end = TokenId::from_word(cell(letter_spec, AF_letter_spec_ast_end_letter_token));
      int lo = implicit_letter_of(name_text_of(start));
      int hi = end.is_null() ? lo : implicit_letter_of(name_text_of(end));
      // Indices 0 to 25 are the letters; anything higher is an extra character that needs a
      // language level check. The comparison with start avoids checking one token twice.
      if (lo > 25) feature_at_token(26, start);
      if (hi > 25 && !end.is_null() && end != start) feature_at_token(26, end);
      // A reversed range is reported and then swapped, so 5 to 2 is handled as 2 to 5; unswapped,
      // the loop below would not run at all.
      if (hi < lo) {
        feature_at_token(27, start);
        int t = lo;
        lo = hi;
        hi = t;
      }
      // Types and classes have separate bit words, so one letter may be given both a type and a
      // storage class.
      int word = klass ? IMAP_CLASS_DEFINED : IMAP_TYPE_DEFINED;
      int message = klass ? 4109 : 4110;
      // Each letter has one bit in a 32-bit word. For lo 2 and hi 5 the bits are 0x04, 0x08, 0x10
      // and 0x20; if 0x08 was already set, index 3 is reported and keeps its earlier entry while
      // the other three are stored.
      for (int c = lo; c <= hi; ++c) {
        uint32_t bit = 1u << c;
        if (sym_bits(map, word) & bit) {
          char letter[2] = {implicit_alphabet[c], 0};
          spc_report(message, letter_spec, letter);
          continue;
        }
        add_sym_bits(map, word, bit);
        if (klass) set_impl_class(map, c, klass);
        else set_sym_ent(map, imap_f::impl_types + c, type);
      }
    });
  });
}

// Encodes the length as -2 for a star, -1 for an expression without a constant value, and
// otherwise the value itself, with negative values raised to 0. A selector that fails its checks
// counts as length 1.
EntityId implicit_char_type(int32_t selector, int32_t kind) {
  int32_t length;
  int sk = node_kind(selector);
  if (sk == AST_STAR ||
      (sk == AST_PARENTHESIZED_EXPR && node_kind(cell(selector, AF_parenthesized_expr_ast_expr)) == AST_STAR)) {
    length = -2;
  } else {
    NodeId n = NodeId::from_word(selector);
    if (!SemExpCheckContext(n, 44, make_type_kind(TYPE_INTEGER, default_integer_kind))) {
      length = 1;
    } else {
      int32_t status = 0;
      int32_t value = SemExpGetIntValue(n, &status, 1);
      // The restricted-expression test comes before status is looked at: a refused expression gets
      // length 1 rather than being kept as a run-time length.
      if (!SemExpIsScalarIntRestricted(n, 0)) length = 1;
      else if (status == 0) length = -1;
      else length = value < 0 ? 0 : value;
    }
  }
  // Length 1 reuses the predefined type entities; each other length makes a new unnamed entity,
  // even if an equal one exists.
  if (length == 1) return kind == 1 ? symtab.types.default_character : symtab.types.wide_character;
  EntityId t = insert_entity(0, INTRINSIC_TYPE_KIND, bytes_of(INTRINSIC_TYPE_KIND));
  sym_word(t, itype_f::type_kind) = make_type_kind(TYPE_CHARACTER, kind == 1 ? 1 : 2);
  sym_word(t, itype_f::constant_length) = length;
  // The selector is kept only for -1, where it must still be evaluated later.
  sym_word(t, itype_f::expr_length) = length == -1 ? selector : 0;
  return t;
}

// Dummies that got an implicit type before a late IMPLICIT statement are typed again from the new
// map. The flag becomes 1 when a dummy re-typed here ends up with a private derived type.
void retype_dummy_arguments(int32_t list, int* flag) {
  *flag = 0;
  for_each_element_word(list, [&](int32_t element) {
    int k = node_kind(element);
    // An argument wrapped as by value or by reference is unwrapped to its name; elements that are
    // not names have no type to change.
    if (k == AST_VAL_ARG || k == AST_REF_ARG) element = cell(element, AF_qualified_arg_spec_ast_expr);
    if (node_kind(element) != AST_NAME) return;
    EntityId d(cell(element, AF_name_ast_symref));
    if (!d || entity_kind(d) != DUMMY_VARIABLE_KIND) return;
    EntityId v = sym_ent(d, dummy_f::dummy_arg);
    if (!is_variable(v)) return;
    // Explicitly typed dummies are left alone, and IMPLICIT_RETYPED ensures that a second IMPLICIT
    // statement does not type the same dummy again.
    if (!(vattrs(v) & IMPLICIT_OBJECT) || (aux_attrs(v) & IMPLICIT_RETYPED)) return;
    int letter = implicit_letter_of(entity_name_text(v));
    // Only letters typed by this scope's own IMPLICIT statements count; for the rest the earlier
    // type still holds.
    if (!(sym_bits(own_implicit_map(), IMAP_TYPE_DEFINED) & (1u << letter))) return;
    apply_implicit_type(v);
    clear_entity_attrs(v, NOT_DEFINED_YET);
    set_aux_attrs(v, aux_attrs(v) | IMPLICIT_RETYPED);
    EntityId t = sym_ent(v, var_f::type);
    if (t && entity_kind(t) == DERIVED_TYPE_KIND && (entity_attrs(t) & PRIVATE_ENTITY)) *flag = 1;
    if (file_options.autodbl.value) promote_entry(v);
  });
}

void retype_subroutine_dummies(int32_t stmt, EntityId) {
  int flag = 0;
  retype_dummy_arguments(cell(stmt, AF_subroutine_stmt_ast_dummy_arg_list), &flag);
  private_type_step(current_scope(), cell(stmt, AF_subroutine_stmt_ast_name), flag);
}

void retype_function_dummies(int32_t stmt, EntityId scope) {
  int flag = 0;
  retype_dummy_arguments(cell(stmt, AF_function_stmt_ast_dummy_arg_list), &flag);
  EntityId r = scope ? sym_ent(scope, proc_f::result) : NO_ENTITY;
  // The result follows the dummies' rules, with one more condition: a type prefix on the FUNCTION
  // statement rules out re-typing.
  if (is_variable(r) && !cell(stmt, AF_function_stmt_ast_type_declaration_stmt) && (vattrs(r) & IMPLICIT_OBJECT) &&
      !(aux_attrs(r) & IMPLICIT_RETYPED) &&
      (sym_bits(own_implicit_map(), IMAP_TYPE_DEFINED) & (1u << implicit_letter_of(entity_name_text(r))))) {
    apply_implicit_type(r);
    set_aux_attrs(r, aux_attrs(r) | IMPLICIT_RETYPED);
  }
  // Unlike the dummies' flag, this looks at the result's present type whether or not it was
  // re-typed above.
  bool private_result = false;
  if (is_variable(r)) {
    EntityId t = sym_ent(r, var_f::type);
    private_result = t && entity_kind(t) == DERIVED_TYPE_KIND && (entity_attrs(t) & PRIVATE_ENTITY);
  }
  private_type_step(current_scope(), cell(stmt, AF_function_stmt_ast_name), flag || private_result);
}
