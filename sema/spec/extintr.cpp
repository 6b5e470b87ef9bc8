// EXTERNAL and INTRINSIC: the statements, the specifier steps of type
// declarations and the two appliers, which make a name a procedure.
#include "diag/msgnames.h"
#include "sema/intrin/intrinsic.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/module/modfile.h"
#include "sema/stmt/helpers.h"
#include "sema/spec/spec.h"

using namespace declutil;

namespace {

// Turns names into external or intrinsic procedures, whether they come from a statement or from an
// attribute in a type declaration. The statement handlers walk the name list, look each name up in
// the current scope, refuse names that came from a module or that conflict, and find or build the
// procedure entity. The attribute handlers start from a variable that is already declared. Both
// routes end in give_external or give_intrinsic, which record the attribute on the name and set
// the flag bits on the procedure. A refused name is reported and gets no attribute, and the rest
// of the list is still processed.
bool is_subroutine_row(int32_t id) {
  int row = id >> 8;
  return row > 0 && row <= INTRINSIC_ROWS && (intrinsic_table[row].flags & INTR_SUBROUTINE);
}

// The result variable of an intrinsic procedure entity (of the selected
// specific for a generic one).
EntityId intrinsic_result(EntityId p) {
  // Zero is accepted and yields NO_ENTITY, so callers can pass on the result of a failed
  // enter_intrinsic untested. A generic is first replaced by its selected specific, and a
  // subroutine also ends in NO_ENTITY because it has no result variable.
  if (!p) return NO_ENTITY;
  if (entity_kind(p) == GENERIC_INTRINSIC_KIND) p = GenSym2SpecSym(p, NodeId());
  if (!p || entity_kind(p) != FUNCTION_KIND) return NO_ENTITY;
  EntityId r = sym_ent(p, proc_f::result);
  return is_variable(r) ? r : NO_ENTITY;
}

// Naming the procedure in INTRINSIC counts as an explicit use, so its result variable must no
// longer be marked as an implicit object.
void clear_implicit_result(EntityId p) {
  EntityId r = intrinsic_result(p);
  if (r) clear_sym_bits(r, var_f::variable_attrs, IMPLICIT_OBJECT);
}

// The procedure of one EXTERNAL name that is already declared; 0 when it
// was refused (reported).
EntityId external_of_declared(EntityId e, int32_t name_node, TokenId token) {
  int32_t name = token_name(token);
  switch (entity_kind(e)) {
    case EXTERNAL_KIND:
    case DUMMY_PROCEDURE_KIND: spc_report(msg::ATTRIBUTE_ALREADY_SPECIFIED, name_node, "EXTERNAL"); return NO_ENTITY;
    case DUMMY_VARIABLE_KIND: {
      EntityId a = sym_ent(e, dummy_f::dummy_arg);
      // Read before the entity is converted, because the optional property has to move from the
      // dummy's own bits to the procedure's bits below.
      bool optional = sym_bits(e, dummy_f::dummy_arg_attrs) & OPTIONAL_ARG;
      EntityId p;
      // A dummy that is already a data object keeps its variable as the result of a new function.
      // Otherwise the variable loses its name and a fresh EXTERNAL_KIND procedure, which may turn
      // out to be a function or a subroutine, takes its place in the dummy.
      if (is_variable(a) && is_data_object(a)) {
        p = create_function_entity(0, a);
        set_entity_kind(e, DUMMY_FUNCTION_KIND);
        add_sym_bits(a, var_f::variable_attrs, IS_DUMMY);
      } else {
        if (a) sym_word(a, hdr_f::name) = 0;
        p = insert_named_nameless(name, EXTERNAL_KIND);
        set_sym_ent(e, dummy_f::dummy_arg, p);
        set_entity_kind(e, DUMMY_PROCEDURE_KIND);
      }
      add_sym_bits(p, proc_f::procedure_attrs, IS_DUMMY_PROCEDURE | (optional ? IS_OPTIONAL_PROCEDURE : 0));
      return p;
    }
    case VARIABLE_KIND: {
      // A variable that already has a function linked to it reuses that function, so no second
      // procedure is built for one name.
      EntityId f = sym_ent(e, var_f::function);
      if (f) return f;
      // Saved before the function is created and then put on it, so the procedure carries the
      // entity attributes that the variable had.
      uint32_t attrs = entity_attrs(e);
      EntityId p = create_function_entity(0, e);
      set_entity_attrs(p, attrs);
      return p;
    }
    case DUMMY_FUNCTION_KIND: {
      EntityId a = sym_ent(e, dummy_f::dummy_arg);
      // If the dummy still leads to a variable, it was turned into a function earlier and EXTERNAL
      // is a repetition. Otherwise the linked procedure itself goes through the test below, where
      // an empty link is refused as well.
      if (is_variable(a)) {
        spc_report(msg::ATTRIBUTE_ALREADY_SPECIFIED, name_node, "EXTERNAL");
        return NO_ENTITY;
      }
      e = a;
      [[fallthrough]];
    }
    case FUNCTION_KIND:
    case SUBROUTINE_KIND:
    case DUMMY_SUBROUTINE_KIND: {
      EntityId p = entity_kind(e) == DUMMY_SUBROUTINE_KIND ? sym_ent(e, dummy_f::dummy_arg) : e;
      uint32_t pa = p ? sym_bits(p, proc_f::procedure_attrs) : 0;
      // Only a procedure known from an interface, and not yet marked external or intrinsic,
      // passes. Since give_external sets EXTERNAL_PROCEDURE, naming the same interface procedure a
      // second time is refused here.
      if (!p || !(pa & INTERFACE_PROCEDURE) || (pa & (EXTERNAL_PROCEDURE | INTRINSIC_PROCEDURE))) {
        spc_report(msg::K4506_IS_EITHER_AN_EXTERNAL, name_node, name_text_of(token));
        return NO_ENTITY;
      }
      return p;
    }
    default: spc_report(msg::K4505_MUST_BE_THE_NAME_OF, name_node, name_text_of(token)); return NO_ENTITY;
  }
}

}  // namespace

void spc_external_stmt(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_external_stmt_ast_name_list), [](int32_t name_node) {
    TokenId token = name_token(name_node);
    int32_t name = token_name(token);
    EntityId e = lookup_entity_in_current_scope(name);
    EntityId p;
    if (!e) {
      p = insert_entity(name, EXTERNAL_KIND, bytes_of(EXTERNAL_KIND));
      if (!p) return;
    } else {
      // Tested before anything is changed, since the conversions below would alter an entity that
      // belongs to the module.
      if (is_module_entity(e)) {
        spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, name_node, entity_name_text(module_of_entity(e)));
        return;
      }
      if (!is_attr_consistent(name, SPEC_ATTR_EXTERNAL, name_node)) return;
      p = external_of_declared(e, name_node, token);
      if (!p) return;
    }
    xref(name_node, 1, p);
    // Reached only for an accepted name; each refusal above returns first and leaves the node's
    // symbol reference as it was.
    set_cell(name_node, AF_name_ast_symref, p.v);
    give_external(p, token);
  });
}

int give_external(EntityId p, TokenId token) {
  give_attr(token_name(token), SPEC_ATTR_EXTERNAL);
  add_sym_bits(p, proc_f::procedure_attrs, EXTERNAL_PROCEDURE | ON_EXTERNAL_STMT);
  // For a function, the optional property may be recorded only on its result variable, so it is
  // copied to the procedure. The return value is 1 in every case.
  if (entity_kind(p) == FUNCTION_KIND) {
    EntityId r = sym_ent(p, proc_f::result);
    if (is_variable(r) && (vattrs(r) & IS_OPTIONAL_ARG)) add_sym_bits(p, proc_f::procedure_attrs, IS_OPTIONAL_PROCEDURE);
  }
  return 1;
}

void spc_attr_external(EntityId n, EntityId v, TokenId token) {
  // A variable with a linked function skips the construction, so only the attribute and the flags
  // are added. When n is a dummy, its kind must change together with the function's
  // IS_DUMMY_PROCEDURE bit to keep the two in agreement.
  if (!sym_ent(v, var_f::function)) {
    EntityId f = create_function_entity(0, v);
    if (entity_kind(n) == DUMMY_VARIABLE_KIND) {
      set_entity_kind(n, DUMMY_FUNCTION_KIND);
      add_sym_bits(f, proc_f::procedure_attrs, IS_DUMMY_PROCEDURE);
    }
    if (entity_attrs(v) & PRIVATE_ENTITY) add_entity_attrs(f, PRIVATE_ENTITY);
    else if (entity_attrs(v) & PUBLIC_ENTITY) add_entity_attrs(f, PUBLIC_ENTITY);
  }
  // Read again from the variable, which relies on create_function_entity having stored the link
  // there.
  EntityId f = sym_ent(v, var_f::function);
  if (xref_wanted()) xref_note_use(f.v, 5);
  give_external(f, token);
}

void spc_intrinsic_stmt(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_intrinsic_stmt_ast_name_list), [](int32_t name_node) {
    TokenId token = name_token(name_node);
    int32_t name = token_name(token);
    int32_t id = lookup_intrinsic(name, NodeId::from_word(name_node));
    if (!id) {
      spc_report(msg::K4034_THIS_IS_NOT_A_NAME, name_node);
      return;
    }
    EntityId e = lookup_entity_in_current_scope(name);
    EntityId p;
    if (!e) {
      p = enter_intrinsic(id, name, NO_ENTITY);
    } else {
      if (is_module_entity(e)) {
        spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, name_node, entity_name_text(module_of_entity(e)));
        return;
      }
      if (!is_attr_consistent(name, SPEC_ATTR_INTRINSIC, name_node)) return;
      switch (entity_kind(e)) {
        case VARIABLE_KIND:
          if (is_declared_object(e)) {
            spc_report(msg::K4509_ATTRIBUTE_CONFLICTS_WITH, name_node, "INTRINSIC");
            return;
          }
          // A variable can become the result of an intrinsic function, but a subroutine has no
          // result to attach it to.
          if (is_subroutine_row(id)) {
            spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, name_node);
            return;
          }
          p = enter_intrinsic(id, name, e);
          clear_implicit_result(p);
          break;
        case SUBROUTINE_KIND:
        case FUNCTION_KIND:
          if (!(sym_bits(e, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE)) {
            spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, name_node);
            return;
          }
          p = e;
          break;
        case GENERIC_INTRINSIC_KIND: p = e; break;
        case GENERIC_PROCEDURE_KIND:
          // The id packs two values: the bits above the low byte select the table row, the low
          // byte tells the form. With id 0x0305 the row is 3 and the form is 5. A user generic can
          // be extended only by an intrinsic of the generic form.
          if ((id & 0xff) != INTRIN_GENERIC) {
            spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, name_node);
            return;
          }
          p = enter_intrinsic(id, name, e);
          break;
        default: spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, name_node); return;
      }
    }
    if (p && give_intrinsic(p, token)) set_cell(name_node, AF_name_ast_symref, p.v);
  });
}

int give_intrinsic(EntityId p, TokenId token) {
  give_attr(token_name(token), SPEC_ATTR_INTRINSIC);
  switch (entity_kind(p)) {
    case GENERIC_INTRINSIC_KIND: {
      // The bit goes on the selected specific when there is one, and on the generic entity itself
      // only when none can be selected.
      EntityId s = GenSym2SpecSym(p, NodeId());
      if (s) add_sym_bits(s, proc_f::procedure_attrs, ON_INTRINSIC_STMT);
      else add_sym_bits(p, generic_f::procedure_attrs, ON_INTRINSIC_STMT);
      break;
    }
    case FUNCTION_KIND:
    case SUBROUTINE_KIND: add_sym_bits(p, proc_f::procedure_attrs, ON_INTRINSIC_STMT); break;
    default: break;
  }
  return 1;
}

void spc_attr_intrinsic(int32_t ed, EntityId n, EntityId v, TokenId token) {
  int32_t name = token_name(token);
  int32_t name_node = cell(ed, AF_entity_decl_ast_name);
  int32_t id = lookup_intrinsic(name, NodeId::from_word(ed));
  if (!id) {
    spc_report(msg::K4034_THIS_IS_NOT_A_NAME, ed);
    return;
  }
  if (is_declared_object(v)) {
    spc_report(msg::K4509_ATTRIBUTE_CONFLICTS_WITH, ed, "INTRINSIC");
    return;
  }
  EntityId f = sym_ent(v, var_f::function);
  // A function already linked to the variable is acceptable only if it is intrinsic; it is then
  // reused below instead of being entered again.
  if (f && !(sym_bits(f, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE)) {
    spc_report(msg::K4034_THIS_IS_NOT_A_NAME, ed);
    return;
  }
  if (!intrinsic_specific_of_entity(id, NodeId(), n)) {
    spc_report(msg::K4311_IS_NOT_A_NAME_OF, ed, name_text_of(token));
    return;
  }
  if (!is_attr_consistent(name, SPEC_ATTR_INTRINSIC, name_node)) return;
  EntityId p;
  if (!f) {
    p = enter_intrinsic(id, name, v);
    // Reduced to the specific, so that give_intrinsic marks the procedure whose result is this
    // variable. A zero p passes harmlessly through clear_implicit_result and is filtered out
    // before give_intrinsic.
    if (p && entity_kind(p) == GENERIC_INTRINSIC_KIND) p = GenSym2SpecSym(p, NodeId());
    clear_implicit_result(p);
  } else {
    p = f;
  }
  if (p) give_intrinsic(p, token);
}
