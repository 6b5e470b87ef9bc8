// Attribute statements: pass 1 enters the names and hands them to the
// appliers; pass 2 types them implicitly, applies their array
// specifications and makes the checks that need the final attributes.
#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/spec/wordforms.h"
#include "sema/module/modfile.h"
#include "sema/stmt/helpers.h"
#include "sema/spec/spec.h"

using namespace declutil;

namespace {

// The NAME node of an attribute-statement item (the item itself for a NAME).
int32_t item_name(int32_t item) {
  // The different item nodes keep the name in different cells. An unknown kind gives 0, for which
  // each_item passes on an empty token.
  switch (node_kind(item)) {
    case AST_NAME: return item;
    case AST_OBJECT_NAME:
    case AST_COMMON_BLOCK_NAME: return cell(item, AF_saved_entity_ast_name);
    case AST_ARRAY:
    case AST_OBJECT: return cell(item, AF_array_or_object_ast_name);
    case AST_NAMED_CONSTANT_DEF: return cell(item, AF_named_constant_def_ast_name);
    case AST_ENTITY_DECL: return cell(item, AF_entity_decl_ast_name);
    default: return 0;
  }
}
// A result of 0 means that the item has no array specification, either because none was written or
// because its kind cannot have one.
int32_t item_spec(int32_t item) {
  switch (node_kind(item)) {
    case AST_ARRAY:
    case AST_OBJECT: return cell(item, AF_array_or_object_ast_array_spec);
    case AST_ENTITY_DECL: return cell(item, AF_entity_decl_ast_array_spec);
    default: return 0;
  }
}

// The symref cell carries the result of pass 1 to pass 2. An item that was refused keeps no entity
// there, and pass 2 then skips it without a second message.
void set_symref(int32_t name_node, EntityId e) { set_cell(name_node, AF_name_ast_symref, e.v); }
EntityId symref_of(int32_t name_node) { return EntityId(cell(name_node, AF_name_ast_symref)); }

// The variable has no type yet. An explicit declaration may still follow, and if none does,
// type_if_untyped gives it the implicit type in pass 2. The result is empty when the entity cannot
// be inserted.
EntityId new_implicit_variable(int32_t name, uint32_t entity_bits) {
  EntityId v = insert_entity(name, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
  if (!v) return NO_ENTITY;
  add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
  add_entity_attrs(v, entity_bits);
  return v;
}

// 4552 for a name made available by use association.
bool refused_as_module_entity(EntityId e, int32_t node) {
  if (!is_module_entity(e)) return false;
  spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, node, entity_name_text(module_of_entity(e)));
  return true;
}

// Walks the items of the statement's list.
template <class F>
void each_item(int32_t list, F f) {
  for_each_element_word(list, [&](int32_t item) {
    int32_t name_node = item_name(item);
    // Not every item leads to a NAME node, and the token can be read from a NAME alone.
    TokenId token = node_kind(name_node) == AST_NAME ? name_token(name_node) : TokenId();
    f(item, name_node, token, token_name(token));
  });
}

// INTENT and OPTIONAL.
void dummy_attribute_stmt(int32_t list, int attribute, const char* text, uint32_t intent_bit) {
  each_item(list, [&](int32_t, int32_t name_node, TokenId token, int32_t name) {
    EntityId e = lookup_entity_in_current_scope(name);
    // No variable is created for an unknown name, unlike in the other attribute statements: a name
    // that has no entity in this scope is not a dummy argument.
    if (!e) {
      spc_report(msg::K4520_ATTRIBUTE_MUST_ONLY_BE, name_node, text);
      return;
    }
    if (refused_as_module_entity(e, name_node)) return;
    if (!is_dummy_kind(entity_kind(e))) {
      spc_report(msg::K4520_ATTRIBUTE_MUST_ONLY_BE, name_node, text);
      return;
    }
    // The cross reference is made for the object behind the dummy argument, while the attribute
    // and the symref go to the dummy argument itself.
    xref(name_node, 1, sym_ent(e, dummy_f::dummy_arg));
    if (!is_attr_consistent(name, attribute, name_node)) return;
    int ok = attribute == SPEC_ATTR_INTENT ? give_intent(e, intent_bit, token) : give_optional(e, token);
    if (ok) set_symref(name_node, e);
  });
}

// The kinds that PUBLIC and PRIVATE can name. Both passes ask, because an entity may change its
// kind between them, as when a name taken for a variable turns out to be something else.
bool access_kind_allowed(int k) {
  switch (k) {
    case VARIABLE_KIND:
    case SUBROUTINE_KIND:
    case FUNCTION_KIND:
    case ENTRY_KIND:
    case EXTERNAL_KIND:
    case GENERIC_OP_KIND:
    case GENERIC_ASSIGNMENT_KIND:
    case GENERIC_PROCEDURE_KIND:
    case GENERIC_INTRINSIC_KIND:
    case DERIVED_TYPE_KIND:
    case USE_KIND:
    case NAMELIST_KIND: return true;
    default: return false;
  }
}

// Types a variable that has no type yet; true when it did.
bool type_if_untyped(EntityId e) {
  // A type kind of 0 means that no declaration has typed the variable. An explicit type is left
  // alone, and the caller learns from the result whether the implicit one was applied.
  if (!is_variable(e) || sym_word(e, var_f::type_kind) != 0) return false;
  apply_implicit_type(e);
  return true;
}

// Each kind of statement keeps its list in a cell of its own. Both passes fetch it here, so they
// walk the same items in the same order.
int32_t stmt_list(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_IN_INTENT_STMT:
    case AST_OUT_INTENT_STMT:
    case AST_INOUT_INTENT_STMT: return cell(stmt, AF_intent_stmt_ast_name_list);
    case AST_OPTIONAL_STMT: return cell(stmt, AF_optional_stmt_ast_name_list);
    case AST_PUBLIC_STMT:
    case AST_PRIVATE_STMT: return cell(stmt, AF_access_stmt_ast_access_id_list);
    case AST_SAVE_STMT: return cell(stmt, AF_save_stmt_ast_saved_entity_list);
    case AST_VOLATILE_STMT: return cell(stmt, AF_volatile_stmt_ast_volatile_entity_list);
    case AST_STATIC_STMT: return cell(stmt, AF_static_stmt_ast_entity_decl_list);
    case AST_AUTOMATIC_STMT: return cell(stmt, AF_automatic_stmt_ast_entity_decl_list);
    case AST_DIMENSION_STMT: return cell(stmt, AF_dimension_stmt_ast_array_or_object_list);
    case AST_VIRTUAL_STMT: return cell(stmt, AF_virtual_stmt_ast_array_or_object_list);
    case AST_ALLOCATABLE_STMT: return cell(stmt, AF_allocatable_stmt_ast_array_or_object_list);
    case AST_POINTER_STMT: return cell(stmt, AF_pointer_stmt_ast_array_or_object_list);
    case AST_TARGET_STMT: return cell(stmt, AF_target_stmt_ast_array_or_object_list);
    case AST_PARAMETER_STMT: return cell(stmt, AF_parameter_stmt_ast_named_constant_def_list);
    default: return 0;
  }
}

}  // namespace

// ---- pass 1 -------------------------------------------------------------------

void spc_intent_stmt(int32_t stmt) {
  uint32_t bit = node_kind(stmt) == AST_IN_INTENT_STMT ? IN : node_kind(stmt) == AST_OUT_INTENT_STMT ? OUT : INOUT;
  dummy_attribute_stmt(stmt_list(stmt), SPEC_ATTR_INTENT, "INTENT", bit);
}

void spc_optional_stmt(int32_t stmt) { dummy_attribute_stmt(stmt_list(stmt), SPEC_ATTR_OPTIONAL, "OPTIONAL", 0); }

void spc_access_stmt(int32_t stmt) {
  bool pub = node_kind(stmt) == AST_PUBLIC_STMT;
  int attribute = pub ? SPEC_ATTR_PUBLIC : SPEC_ATTR_PRIVATE;
  for_each_element_word(stmt_list(stmt), [&](int32_t item) {
    int k = node_kind(item);
    // An item is either a name or an operator or assignment, as in PUBLIC OPERATOR(+), and the two
    // kinds of node keep their token in different cells.
    TokenId token = k == AST_NAME ? name_token(item) : TokenId::from_word(cell(item, AF_operator_ast_token));
    int32_t name = token_name(token);
    // Cleared first, so that each early return below leaves pass 2 with nothing to work on.
    set_cell(item, AF_name_ast_symref, 0);
    EntityId e = lookup_entity_in_current_scope(name);
    if (k == AST_NAME) {
      if (!e) {
        // The accessibility may be stated before the name is declared, so an unknown name is
        // entered as an implicit variable for the time being.
        e = new_implicit_variable(name, 0);
        if (!e) return;
      } else {
        if (!access_kind_allowed(entity_kind(e))) {
          spc_report(msg::K4057_THE_USE_NAME_MUST_BE, item);
          return;
        }
        if (!is_attr_consistent(name, attribute, item)) return;
      }
      add_entity_attrs(e, NOT_DEFINED_YET);
    } else {
      if (!e) {
        // An operator or assignment without an entity gets an empty generic one, which can hold
        // the accessibility until its interface is seen.
        int kind = k == AST_DEFINED_ASSIGNMENT ? GENERIC_ASSIGNMENT_KIND : GENERIC_OP_KIND;
        e = insert_entity(name, kind, bytes_of(kind));
        if (!e) return;
      } else if (!is_attr_consistent(name, attribute, item)) {
        return;
      }
    }
    set_cell(item, AF_name_ast_symref, e.v);
    pub ? give_public(e, token) : give_private(e, token);
    // A name that this module uses from another: what the module file
    // exports is the use entry, so the entry takes the accessibility too
    // (otherwise the default of the module would decide it).
    EntityId use = innermost_entity(name);
    // The level test keeps the change to a use entry of this scope. One from an enclosing scope
    // belongs to another unit and must stay as it is.
    if (use && entity_kind(use) == USE_KIND && entity_level(use) == symtab.current_level)
      add_entity_attrs(use, pub ? PUBLIC_ENTITY : PRIVATE_ENTITY);
  });
}

void spc_save_stmt(int32_t stmt) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t name) {
    EntityId e = lookup_entity_in_current_scope(name);
    if (!e) {
      // SAVE /C/ may come before the COMMON statement, so the block is entered here and marked as
      // not defined yet.
      if (node_kind(item) == AST_COMMON_BLOCK_NAME) {
        e = insert_entity(name, COMMON_KIND, bytes_of(COMMON_KIND));
        if (!e) return;
        add_entity_attrs(e, NOT_DEFINED_YET);
      } else {
        e = new_implicit_variable(name, NOT_DEFINED_YET);
        if (!e) return;
      }
    } else {
      if (refused_as_module_entity(e, name_node)) return;
      if (entity_kind(e) != VARIABLE_KIND && entity_kind(e) != COMMON_KIND) {
        spc_report(msg::K4059_SAVE_ATTRIBUTE_MUST_NOT_BE, name_node);
        return;
      }
      // Just names that already exist are checked for conflicts: a new one has no earlier
      // attributes.
      if (!is_attr_consistent(name, SPEC_ATTR_SAVE, name_node)) return;
    }
    if (give_save(e, token)) set_symref(name_node, e);
  });
}

// Finds the data object that is to receive an attribute such as DIMENSION, POINTER or TARGET. A
// name known merely as a procedure is turned into a function first, because a data attribute can
// apply to nothing but its result. An empty result means that the reason has been reported or that
// no entity could be made.
EntityId spc_attr_object(EntityId e, TokenId token) {
  int32_t name = token_name(token);
  switch (entity_kind(e)) {
    case EXTERNAL_KIND: {
      // EXTERNAL F followed by DIMENSION F(3) shows that F is a function. The name now stands for
      // the result variable, and a nameless external function is hung behind it.
      EntityId v = replace_entity(name, VARIABLE_KIND, bytes_of(VARIABLE_KIND), e);
      if (!v) return NO_ENTITY;
      add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
      EntityId f = create_function_entity(0, v);
      add_sym_bits(f, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
      return v;
    }
    case DUMMY_PROCEDURE_KIND: {
      EntityId old = sym_ent(e, dummy_f::dummy_arg);
      // The old object gives up its name before the new variable takes it, so that a lookup cannot
      // find both.
      if (old) sym_word(old, hdr_f::name) = 0;
      EntityId v = insert_named_nameless(name, VARIABLE_KIND);
      add_sym_bits(v, var_f::variable_attrs, IS_DUMMY);
      EntityId f = create_function_entity(0, v);
      add_sym_bits(f, proc_f::procedure_attrs, EXTERNAL_PROCEDURE | IS_DUMMY_PROCEDURE);
      // The dummy argument entity itself stays, and with it its attributes. What changes is the
      // object behind it and its kind, now a dummy function.
      set_sym_ent(e, dummy_f::dummy_arg, v);
      set_entity_kind(e, DUMMY_FUNCTION_KIND);
      return v;
    }
    case ENTRY_KIND:
    case FUNCTION_KIND:
      report_at_name(msg::K4312_FUNCTION_OR_ENTRY_MUST_NOT, token, name_text_of(token));
      return NO_ENTITY;
    case DUMMY_VARIABLE_KIND:
    case DUMMY_FUNCTION_KIND: {
      EntityId a = sym_ent(e, dummy_f::dummy_arg);
      // A dummy procedure that is already a full function has an interface of its own, and its
      // result cannot be given attributes from outside.
      if (!a || entity_kind(a) == FUNCTION_KIND) {
        report_at_name(msg::K4312_FUNCTION_OR_ENTRY_MUST_NOT, token, name_text_of(token));
        return NO_ENTITY;
      }
      return a;
    }
    case VARIABLE_KIND: return e;
    default: report_at_name(msg::K4313_ATTRIBUTES_TO_MUST_NOT_BE, token, name_text_of(token)); return NO_ENTITY;
  }
}

void spc_dimension_stmt(int32_t stmt) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t name) {
    EntityId e = lookup_entity_in_current_scope(name);
    EntityId v;
    if (!e) {
      v = new_implicit_variable(name, NOT_DEFINED_YET);
    } else {
      if (refused_as_module_entity(e, name_node)) return;
      if (!is_attr_consistent(name, SPEC_ATTR_DIMENSION, name_node)) return;
      // The entity found may be a dummy argument or a procedure. The dimension goes to the
      // variable that stands for it, which is also the one pass 2 will find.
      v = spc_attr_object(e, token);
    }
    if (!v) return;
    // This stores the provisional rank. The same specification is read again in pass 2 for its
    // bounds.
    if (give_dimension(v, item_spec(item), token)) set_symref(name_node, v);
  });
}

namespace {
// ALLOCATABLE, POINTER and TARGET.
void data_attribute_stmt(int32_t stmt, int attribute) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t name) {
    EntityId e = lookup_entity_in_current_scope(name);
    EntityId v;
    if (!e) {
      v = new_implicit_variable(name, NOT_DEFINED_YET);
    } else {
      if (refused_as_module_entity(e, name_node)) return;
      // ALLOCATABLE accepts nothing but a plain variable, so dummy arguments and procedures are
      // refused here instead of being resolved or converted as for POINTER and TARGET.
      if (attribute == SPEC_ATTR_ALLOCATABLE) {
        if (entity_kind(e) != VARIABLE_KIND) {
          spc_report(msg::K4510_ATTRIBUTE_MUST_NOT_BE, name_node, "ALLOCATABLE");
          return;
        }
        if (!is_attr_consistent(name, attribute, name_node)) return;
        v = e;
      } else {
        if (!is_attr_consistent(name, attribute, name_node)) return;
        v = spc_attr_object(e, token);
      }
    }
    if (!v) return;
    int32_t spec = item_spec(item);
    int ok;
    // The array specification of a POINTER item is left to pass 2, where apply_array_spec sets the
    // rank. For the other two the provisional rank is set at once.
    if (attribute == SPEC_ATTR_POINTER) {
      ok = give_pointer(v, token);
    } else {
      if (spec) give_dimension(v, spec, token);
      ok = attribute == SPEC_ATTR_ALLOCATABLE ? give_allocatable(v, token) : give_target(v, token);
    }
    if (ok) set_symref(name_node, v);
  });
}
}  // namespace

void spc_allocatable_stmt(int32_t stmt) { data_attribute_stmt(stmt, SPEC_ATTR_ALLOCATABLE); }
void spc_pointer_stmt(int32_t stmt) { data_attribute_stmt(stmt, SPEC_ATTR_POINTER); }
void spc_target_stmt(int32_t stmt) { data_attribute_stmt(stmt, SPEC_ATTR_TARGET); }

void spc_parameter_stmt(int32_t stmt) {
  // PARAMETER (N = 10) makes N a constant here, but its expression is not evaluated by this
  // statement.
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t name) {
    EntityId e = lookup_entity_in_current_scope(name);
    if (!e) {
      e = new_implicit_variable(name, IMPLICITLY_TYPED | NOT_DEFINED_YET);
      if (!e) return;
    } else {
      if (refused_as_module_entity(e, name_node)) return;
      if (entity_kind(e) != VARIABLE_KIND) {
        spc_report(msg::K4063_PARAMETER_ATTRIBUTE_MUST_BE, item);
        return;
      }
      if (!is_attr_consistent(name, SPEC_ATTR_PARAMETER, name_node)) return;
    }
    if (give_parameter(e, cell(item, AF_named_constant_def_ast_expr), token)) set_symref(name_node, e);
  });
}

// Keeps further attributes off an entity that has already failed, either because it is an error
// entity or because its type is the error type. The message names the failed entity, and the
// caller is expected to drop the item.
bool check_entity_usable(EntityId e, int32_t name_node) {
  TokenId token = name_token(name_node);
  switch (entity_kind(e)) {
    case ERROR_KIND:
      // An error entity carries in words 5 and 6 the two names that the message shows.
      spc_report(msg::K5372_NAME_MUST_NOT_BE_REFERENCED, name_node, entity_name_text(e), name_id_text(sym_word(e, 5)),
                 name_id_text(sym_word(e, 6)));
      return false;
    case VARIABLE_KIND:
      if (sym_word(e, var_f::type_kind) == ERROR_TYPE_CODE) {
        spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, name_node, name_text_of(token));
        return false;
      }
      return true;
    case FUNCTION_KIND: {
      // A function has no type of its own. The type of its result variable decides.
      EntityId r = sym_ent(e, proc_f::result);
      if (is_variable(r) && sym_word(r, var_f::type_kind) == ERROR_TYPE_CODE) {
        spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, name_node, name_text_of(token));
        return false;
      }
      return true;
    }
    default: return true;
  }
}

namespace {
// STATIC and AUTOMATIC.
void storage_class_stmt(int32_t stmt, bool automatic) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t name) {
    // A link left from before would make pass 2 work on an item that is refused here.
    set_symref(name_node, NO_ENTITY);
    EntityId e = lookup_entity_in_current_scope(name);
    if (!e) {
      e = new_implicit_variable(name, NOT_DEFINED_YET);
      if (!e) return;
    } else if (automatic) {
      // The order of the checks decides which message appears when both apply: AUTOMATIC complains
      // first about an unusable entity, STATIC first about one from a module. A refused item gets
      // a single message either way.
      if (!check_entity_usable(e, name_node)) return;
      if (refused_as_module_entity(e, name_node)) return;
      if (!is_attr_consistent(name, SPEC_ATTR_AUTOMATIC, name_node)) return;
    } else {
      if (refused_as_module_entity(e, name_node)) return;
      if (!check_entity_usable(e, name_node)) return;
      if (!is_attr_consistent(name, SPEC_ATTR_STATIC, name_node)) return;
    }
    int32_t spec = item_spec(item);
    // Just STATIC sets the rank in pass 1. An AUTOMATIC array gets its rank and bounds together in
    // pass 2.
    if (!automatic && spec && is_variable(e)) give_dimension(e, spec, token);
    // The link is set before the storage class and stays even when the class is refused, so that
    // pass 2 still types the name and applies its array specification.
    set_symref(name_node, e);
    automatic ? give_automatic(e, token) : give_static(e, token);
    xref(name_node, 1, e);
  });
}
}  // namespace

void spc_static_stmt(int32_t stmt) { storage_class_stmt(stmt, false); }
void spc_automatic_stmt(int32_t stmt) { storage_class_stmt(stmt, true); }

void spc_volatile_stmt(int32_t stmt) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t name) {
    EntityId e = lookup_entity_in_current_scope(name);
    if (!e) {
      // VOLATILE /C/ may come before the COMMON statement, in which case the block is entered
      // here.
      if (node_kind(item) == AST_COMMON_BLOCK_NAME) e = insert_entity(name, COMMON_KIND, bytes_of(COMMON_KIND));
      else e = create_variable(name, name);
      if (!e) return;
    } else {
      if (!check_entity_usable(e, name_node)) return;
      if (refused_as_module_entity(e, name_node)) return;
      if (!is_attr_consistent(name, SPEC_ATTR_VOLATILE, name_node)) return;
    }
    xref(name_node, 1, e);
    // As with STATIC, the link does not depend on whether the attribute is accepted. Pass 2 needs
    // it to find names that became statement functions.
    set_symref(name_node, e);
    give_volatile(e, token);
  });
}

// ---- pass 2 -------------------------------------------------------------------

void spc_access_stmt_pass2(int32_t stmt) {
  for_each_element_word(stmt_list(stmt), [&](int32_t item) {
    EntityId e(cell(item, AF_name_ast_symref));
    if (!e) return;
    // Operators and assignments have no type to settle, so the cross reference is all that is left
    // to do.
    if (node_kind(item) != AST_NAME) {
      xref(item, 1, e);
      return;
    }
    if (!access_kind_allowed(entity_kind(e))) {
      spc_report(msg::K4057_THE_USE_NAME_MUST_BE, item);
      return;
    }
    // With its implicit type the name counts as defined. One that was typed explicitly keeps its
    // flags as its declaration left them.
    if (is_variable(e) && entity_name(e) && type_if_untyped(e)) clear_entity_attrs(e, NOT_DEFINED_YET);
    xref(item, 1, e);
  });
}

void spc_save_stmt_pass2(int32_t stmt) {
  each_item(stmt_list(stmt), [&](int32_t, int32_t name_node, TokenId, int32_t) {
    EntityId e = symref_of(name_node);
    if (!e) return;
    // Common blocks pass through unchanged, because type_if_untyped acts on variables alone.
    if (type_if_untyped(e)) clear_entity_attrs(e, NOT_DEFINED_YET);
    xref(name_node, 1, e);
  });
}

void spc_dimension_stmt_pass2(int32_t stmt) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t) {
    EntityId e = symref_of(name_node);
    if (!is_variable(e)) return;
    // The type must come before the array specification: apply_array_spec takes the element size
    // as its first multiplier and marks the multiplier as unknown for an untyped variable.
    if (type_if_untyped(e)) clear_entity_attrs(e, NOT_DEFINED_YET);
    xref(name_node, 1, e);
    if (item_spec(item)) apply_array_spec(e, item_spec(item), token);
  });
}

namespace {
// ALLOCATABLE, POINTER and TARGET in pass 2.
void data_attribute_pass2(int32_t stmt, int attribute) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t) {
    EntityId e = symref_of(name_node);
    if (!is_variable(e)) return;
    type_if_untyped(e);
    // Unlike in the DIMENSION and SAVE statements, the flag is cleared even when the variable had
    // its type already.
    clear_entity_attrs(e, NOT_DEFINED_YET);
    xref(name_node, 1, e);
    if (item_spec(item)) apply_array_spec(e, item_spec(item), token);
    // The checks come last, because they read the rank and shape class that apply_array_spec has
    // just set. TARGET demands nothing of the shape and has no check.
    if (attribute == SPEC_ATTR_ALLOCATABLE) check_allocatable_rank(e, token);
    else if (attribute == SPEC_ATTR_POINTER) check_pointer_shape(e, token);
  });
}
void storage_class_pass2(int32_t stmt, bool statics) {
  each_item(stmt_list(stmt), [&](int32_t item, int32_t name_node, TokenId token, int32_t) {
    EntityId e = symref_of(name_node);
    if (!e) return;
    if (type_if_untyped(e)) clear_entity_attrs(e, NOT_DEFINED_YET);
    // The link may lead to something other than a variable, such as a common block or a procedure,
    // which has no dimension chain to fill.
    if (item_spec(item) && is_variable(e)) apply_array_spec(e, item_spec(item), token);
    // A STATIC item may carry initial values, as in STATIC I /5/. They are processed after the
    // array specification, when the number of elements is known.
    if (statics && cell(cell(item, AF_entity_decl_ast_data_stmt_value_list), LIST_COUNT) > 0)
      entity_decl_data_stmt(item);
  });
}
}  // namespace

void spc_allocatable_stmt_pass2(int32_t stmt) { data_attribute_pass2(stmt, SPEC_ATTR_ALLOCATABLE); }
void spc_pointer_stmt_pass2(int32_t stmt) { data_attribute_pass2(stmt, SPEC_ATTR_POINTER); }
void spc_target_stmt_pass2(int32_t stmt) { data_attribute_pass2(stmt, SPEC_ATTR_TARGET); }
void spc_automatic_stmt_pass2(int32_t stmt) { storage_class_pass2(stmt, false); }
void spc_static_stmt_pass2(int32_t stmt) { storage_class_pass2(stmt, true); }

void spc_volatile_stmt_pass2(int32_t stmt) {
  each_item(stmt_list(stmt), [&](int32_t, int32_t name_node, TokenId token, int32_t) {
    EntityId e = symref_of(name_node);
    // Pass 1 could not yet tell that the name would become a statement function. Its result
    // variable loses the volatile bit again, and the user is told that the attribute has no
    // effect.
    if (!e || entity_kind(e) != STMT_FUNCTION_KIND) return;
    EntityId r = sym_ent(e, sfunc_f::result);
    if (is_variable(r)) clear_sym_bits(r, var_f::variable_attrs, VOLATILE_OBJECT);
    report_at_name(msg::K4482_VOLATILE_ATTRIBUTE_HAS_NO, token);
  });
}

int check_allocatable_rank(EntityId v, TokenId token) {
  // Either sign of an array is enough: a rank, or the mark that give_dimension leaves. The result
  // is 1 even after the message, since refuse_unit already stops the translation.
  if (sym_half(v, var_f::rank) == 0 && !(aux_attrs(v) & IS_ARRAY_OBJECT)) {
    report_at_name(msg::K4060_ALLOCATABLE_ATTRIBUTE_MUST_NOT, token);
    // A scalar with an array's allocation status has no descriptor to translate.
    refuse_unit();
  }
  return 1;
}

int check_pointer_shape(EntityId v, TokenId token) {
  // give_pointer did the same in pass 1, but apply_array_spec may have set the class since then.
  if (vattrs(v) & (DEFERRED_SHAPE_ARRAY | ASSUMED_SHAPE_ARRAY)) clear_sym_bits(v, var_f::variable_attrs, ASSUMED_SHAPE_ARRAY);
  // A chain without the deferred class has real bounds, as in A(10), and a pointer gets its bounds
  // when it is allocated or assigned. A scalar pointer has rank 0 and passes.
  if (sym_half(v, var_f::rank) != 0 && sym_ent(v, var_f::dimension_list) && !(vattrs(v) & DEFERRED_SHAPE_ARRAY)) {
    report_at_name(msg::K4062_MUST_NOT_BE_GIVEN_THE, token, name_text_of(token));
    return 0;
  }
  return 1;
}

namespace {
int class_check(EntityId v, TokenId token, int message) {
  // An empty entity fails without a message, so callers can pass on the result of a lookup that
  // found nothing.
  if (!v) return 0;
  if (is_dummy_kind(entity_kind(v))) {
    report_at_name(message, token);
    return 0;
  }
  if (!is_variable(v)) {
    report_at_name(msg::K4414_MUST_NOT_BE_GIVEN_STATIC, token, name_text_of(token));
    return 0;
  }
  if (sym_word(v, var_f::related_common)) {
    report_at_name(message, token);
    return 0;
  }
  return 1;
}
}  // namespace

// Has the same effect on the variable as give_static but makes no entry in the attribute table, so
// it can be used for a name whose attribute is already recorded.
int check_static_attr(EntityId v, TokenId token) {
  if (!class_check(v, token, msg::K4410_THE_STATIC_ATTRIBUTE_MUST_NOT)) return 0;
  add_sym_bits(v, var_f::variable_attrs, EXPLICITLY_CLASSED | STATIC_CLASS);
  clear_sym_bits(v, var_f::variable_attrs, AUTOMATIC_CLASS);
  return 1;
}

int check_automatic_attr(EntityId v, TokenId token) {
  if (!class_check(v, token, msg::K4411_THE_AUTOMATIC_ATTRIBUTE_MUST)) return 0;
  // The same rule as in give_automatic: a variable with an initial value, even for part of it,
  // cannot be automatic. The bits are left unchanged in that case.
  if (vattrs(v) & (INITIALIZED | PARTIALLY_INITIALIZED)) {
    report_at_name(msg::K4412_MUST_NOT_BE_GIVEN_THE, token, name_text_of(token));
    return 0;
  }
  add_sym_bits(v, var_f::variable_attrs, EXPLICITLY_CLASSED | AUTOMATIC_CLASS);
  clear_sym_bits(v, var_f::variable_attrs, STATIC_CLASS);
  return 1;
}
