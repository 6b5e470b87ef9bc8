// Name references to variables, functions and subroutines.
#include "sema/expr/nameref.h"

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/intrin/intrinsic.h"
#include "sema/symtab.h"
#include "support/options.h"

using namespace semexp;

namespace {

// Finds the entity that a name stands for when it is used as a value, a function or a subroutine,
// and creates one by the implicit rules when there is none. The use itself can settle what a name
// is: externals, dummies and plain variables are converted in the symbol table to functions or
// subroutines. These changes last, so the order of references matters; a dummy already used as a
// value, for example, is no longer turned into a function. Names that may belong to the host are
// predicted there and their nodes noted on the variable.
int32_t bytes_of(int kind) { return entity_kind_info[kind].bytes; }

// The error type that a rejected declaration gives counts as a type: the
// name is not typed implicitly afterwards, and its references report 5082.
bool typed(EntityId v) {
  int32_t tk = sym_word(v, var_f::type_kind);
  // The low byte of a type code is the kind, 4 in 0x104. A derived type's code, 0x700, has kind 0,
  // so such a variable is recognised by its type entity instead.
  return (tk & 0xff) != 0 || tk == ERROR_TYPE_CODE || sym_word(v, var_f::type) != 0;
}

// The assumed-length checks of a variable and of a function result.
void check_assumed_variable(EntityId v, NodeId node) {
  if (sym_bits(v, var_f::variable_attrs) & ASSUMED_SIZE_STRING) check_assumed_length_variable(v, node);
}
void check_assumed_result(EntityId v, NodeId node) {
  if (v && entity_kind(v) == VARIABLE_KIND && (sym_bits(v, var_f::variable_attrs) & ASSUMED_SIZE_STRING))
    check_function_result_length(v, node.word());
}

void type_implicitly(EntityId v) {
  // A declared type, or one given by an earlier reference, is kept, so calling this again changes
  // nothing.
  if (typed(v)) return;
  apply_implicit_type(v);
  add_entity_attrs(v, IMPLICITLY_TYPED);
}

// The procedure_attrs of a procedure record (0 for the kinds without one).
uint32_t procedure_attrs(EntityId f) {
  int k = entity_kind(f);
  // The kind is tested first because the field has a meaning only in procedure records; in another
  // record the same place would hold something else.
  bool procedure = k == SUBROUTINE_KIND || k == FUNCTION_KIND || k == ENTRY_KIND || k == EXTERNAL_KIND;
  return procedure ? sym_bits(f, proc_f::procedure_attrs) : 0;
}

// The intrinsic id of a name when it names an intrinsic that is (or is
// not) a subroutine, else 0.
int32_t intrinsic_of(int32_t name, NodeId node, bool subroutine) {
  int32_t id = lookup_intrinsic(name, node);
  if (!id) return 0;
  bool is_sub = (intrinsic_row_entry(intrinsic_row_of(id)).flags & INTR_SUBROUTINE) != 0;
  // An intrinsic of the wrong sort counts as no intrinsic, so the caller goes on to treat the name
  // as a user procedure.
  return is_sub == subroutine ? id : 0;
}

// The specific a generic intrinsic entity selects, or 0 when it selects none.
EntityId selected_specific(EntityId g) {
  int32_t index = sym_word(g, generic_f::specific_index);
  // An index that is itself a generic id does not select a specific.
  if (index == 0 || is_generic_intrinsic_id(index)) return NO_ENTITY;
  return GenSym2SpecSym(g, NO_NODE);
}

// The result variable of an intrinsic entity (a function or a generic's
// selected specific).
EntityId intrinsic_result_variable(EntityId e) {
  if (!e) return NO_ENTITY;
  // A generic has no result of its own, so it is first replaced by its specific; without one the
  // answer is null.
  if (entity_kind(e) == GENERIC_INTRINSIC_KIND) e = selected_specific(e);
  if (!e || entity_kind(e) != FUNCTION_KIND) return NO_ENTITY;
  EntityId v = sym_ent(e, proc_f::result);
  return v && entity_kind(v) == VARIABLE_KIND ? v : NO_ENTITY;
}

EntityId make_subroutine(int32_t name) {
  EntityId s = insert_entity(name, SUBROUTINE_KIND, bytes_of(SUBROUTINE_KIND));
  if (s) sym_word(s, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE);
  return s;
}

// The host of a scope entity, 0 for the outermost scope.
EntityId parent_of(EntityId scope) {
  switch (entity_kind(scope)) {
    case DERIVED_TYPE_KIND: return sym_ent(scope, dtype_f::parent_scope);
    case STMT_FUNCTION_KIND: return sym_ent(scope, sfunc_f::parent_scope);
    case PROGRAM_KIND:
    case MODULE_KIND:
    case BLOCKDATA_KIND: return sym_ent(scope, unit_f::parent_scope);
    case SUBROUTINE_KIND:
    case FUNCTION_KIND: return sym_ent(scope, proc_f::parent_scope);
    default: return NO_ENTITY;
  }
}

// The cell that names a node, put first in a variable's prediction list.
void note_prediction(EntityId v, NodeId node) {
  EntityId cell = insert_entity(0, LIST_KIND, bytes_of(LIST_KIND));
  if (!cell) return;
  // In this list the word holds a node handle, not an entity, so code that walks it must not read
  // the cell as a symbol.
  sym_word(cell, list_f::symbol_reference) = node.word();
  set_sym_ent(cell, list_f::next, sym_ent(v, var_f::spec_expr_refs));
  set_sym_ent(v, var_f::spec_expr_refs, cell);
}

// A variable's function reference, when it is the result of a function.
EntityId reference_result(EntityId v, EntityId f, NodeId node) {
  // Inside its own scope a statement function gives no entity, so it cannot refer to itself.
  if (entity_kind(f) == STMT_FUNCTION_KIND) return f == current_scope() ? NO_ENTITY : f;
  uint32_t a = procedure_attrs(f);
  // A function that is not defined here has no body in which the name could mean the result, so
  // the reference is to the function.
  if (!(a & DEFINED_PROCEDURE)) return f;
  EntityId scope = current_scope();
  // Only a scalar result, referenced within the function of the same name, is taken as a recursive
  // call. With an array result the list is a subscript, so the variable is returned.
  bool self = sym_half(v, var_f::rank) == 0 && f.v > 0 && scope && entity_kind(scope) == FUNCTION_KIND &&
              entity_name(scope) == entity_name(f);
  if (!self) return v;
  // A direct recursive call needs both RECURSIVE and a RESULT name, or the recur option. Without
  // them it is diagnosed but still handled as a call, and both entities are marked recursive.
  bool allowed = ((a & RECURSIVE_PROCEDURE) && (a & HAS_RESULT_NAME)) || file_options.recur.value != 0;
  if (!allowed) diag_at(msg::K5611_A_PROCEDURE_WHICH_INVOKES, node);
  add_sym_bits(f, proc_f::procedure_attrs, RECURSIVE_PROCEDURE);
  add_sym_bits(scope, proc_f::procedure_attrs, RECURSIVE_PROCEDURE);
  return f;
}

// Decides whether a variable followed by a list is an element or a call. A variable already tied
// to a function goes to reference_result; an array or a known variable stays as it is; anything
// else becomes an intrinsic if one fits, or else an external function with the variable as its
// result.
EntityId reference_variable_as_function(EntityId v, int32_t name, NodeId node) {
  uint32_t a = sym_bits(v, var_f::variable_attrs);
  EntityId f = sym_ent(v, var_f::function);
  bool result = f.v != 0;
  if (!result && (sym_half(v, var_f::rank) != 0 || is_known_variable(v))) return v;
  if (a & (INITIALIZED | PARTIALLY_INITIALIZED)) {
    // A function result cannot carry an initial value, so the flags are dropped as well as the
    // error reported.
    clear_sym_bits(v, var_f::variable_attrs, INITIALIZED | PARTIALLY_INITIALIZED);
    diag_at(msg::K4038_FUNCTION_RESULT_MUST_NOT_BE, node);
  }
  if (result) return reference_result(v, f, node);
  // A variable of a module (negative: its record lives in the module's
  // segment) stays the variable: making it an intrinsic here would rewrite
  // the module's record in place.
  if (v.v < 0) return v;
  // The name alone is not enough: the variable must also lead to a specific of the intrinsic and
  // must not be a declared object.
  if (int32_t id = intrinsic_of(name, node, false);
      id && intrinsic_specific_of_entity(id, node, v) != 0 && !is_declared_object(v)) {
    // The record is reused only when it belongs to the current level; a variable of an outer scope
    // keeps its record and a new entity is entered.
    EntityId reuse = entity_level(v) == current_level() ? v : NO_ENTITY;
    EntityId e = enter_intrinsic(id, name, reuse);
    if (EntityId r = intrinsic_result_variable(e)) clear_sym_bits(r, var_f::variable_attrs, IMPLICIT_OBJECT);
    return e;
  }
  EntityId fn = create_function_entity(0, v);
  if (!fn) return v;
  sym_word(fn, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE);
  check_assumed_result(v, node);
  return fn;
}

}  // namespace

namespace {

// The entity answered for a name is marked referenced.
EntityId referenced(EntityId e) {
  if (!e) return e;
  // The flag is kept in a different word for each sort of record. Kinds not listed, such as a
  // generic without a selected specific, are returned unmarked.
  switch (entity_kind(e)) {
    case VARIABLE_KIND: add_sym_bits(e, var_f::variable_attrs, IS_REFERENCED); break;
    case SUBROUTINE_KIND:
    case FUNCTION_KIND:
    case ENTRY_KIND:
    case EXTERNAL_KIND: add_sym_bits(e, proc_f::procedure_attrs, REFERENCED); break;
    case STMT_FUNCTION_KIND: add_sym_bits(e, sfunc_f::attrs, REFERENCED); break;
    default: break;
  }
  return e;
}

EntityId find_name(NodeId node) {
  int32_t n = name_index_of(node).word();
  EntityId e = lookup_entity(n);
  if (!e) {
    EntityId v = create_variable(n, n);
    if (!v) return NO_ENTITY;
    check_assumed_variable(v, node);
    // Records the use as a value, so that a later reference with a list can tell it from a name
    // not yet settled.
    add_entity_attrs(v, MUST_BE_VARIABLE);
    return v;
  }
  switch (entity_kind(e)) {
    case DUMMY_VARIABLE_KIND: {
      EntityId d = sym_ent(e, dummy_f::dummy_arg);
      // The dummy's own variable is typed at its first use, and it, not the dummy entry, is the
      // answer.
      if (d && entity_kind(d) == VARIABLE_KIND && !typed(d)) type_implicitly(d);
      return d;
    }
    case DUMMY_PROCEDURE_KIND: {
      EntityId d = sym_ent(e, dummy_f::dummy_arg);
      if (d && !typed(d)) {
        EntityId t = implicit_type_of(name_id_text(n));
        // An intrinsic type supplies its own code; any other type entity is recorded as
        // DERIVED_TYPE_CODE. With no implicit type the procedure stays untyped.
        if (t) sym_word(d, proc_f::type_kind) = entity_kind(t) == INTRINSIC_TYPE_KIND ? sym_word(t, itype_f::type_kind)
                                                                                       : DERIVED_TYPE_CODE;
      }
      return d;
    }
    case DUMMY_FUNCTION_KIND: {
      EntityId d = sym_ent(e, dummy_f::dummy_arg);
      // The dummy leads either to the function itself or to its result variable, which links to
      // the function; both shapes are made by reference_function.
      if (!d || entity_kind(d) == FUNCTION_KIND) return d;
      return sym_ent(d, var_f::function);
    }
    case VARIABLE_KIND: {
      add_entity_attrs(e, MUST_BE_VARIABLE);
      // A real reference confirms a predicted variable, so later lookups no longer treat it as a
      // guess.
      set_aux_attrs(e, aux_attrs(e) & ~INSERTED_BY_PREDICTION);
      // For a function defined here the name means its result variable; for any other function it
      // means the function itself.
      if (EntityId f = sym_ent(e, var_f::function)) return (procedure_attrs(f) & DEFINED_PROCEDURE) ? e : f;
      if (!typed(e)) {
        type_implicitly(e);
        check_assumed_variable(e, node);
      }
      return e;
    }
    case GENERIC_INTRINSIC_KIND: {
      EntityId s = selected_specific(e);
      if (!s) return e;
      // The specific is what callers see from now on, so the mark from the INTRINSIC statement has
      // to be carried over to it.
      if (sym_bits(e, generic_f::procedure_attrs) & ON_INTRINSIC_STMT) add_sym_bits(s, proc_f::procedure_attrs, ON_INTRINSIC_STMT);
      return s;
    }
    default: return e;
  }
}

}  // namespace

// Only the final answer is marked: for a dummy, that is the entity behind it and not the dummy
// entry.
EntityId reference_name(NodeId node) { return referenced(find_name(node)); }

// Resolves a name that may turn out to belong to the host. One found in the current scope is an
// ordinary reference; one found further out is returned without being marked referenced; an
// unknown one is created in the host, or in the current scope when there is no usable host.
EntityId reference_or_predict_name(NodeId node) {
  int32_t n = name_index_of(node).word();
  if (lookup_entity_in_current_scope(n)) return reference_name(node);
  if (EntityId e = lookup_entity(n)) {
    if (entity_kind(e) == VARIABLE_KIND && (aux_attrs(e) & INSERTED_BY_PREDICTION)) note_prediction(e, node);
    // A dummy of the host stands for its variable, as in the host.
    if (entity_kind(e) == DUMMY_VARIABLE_KIND && sym_ent(e, dummy_f::dummy_arg)) return sym_ent(e, dummy_f::dummy_arg);
    return e;
  }
  EntityId scope = current_scope();
  EntityId host = scope ? parent_of(scope) : NO_ENTITY;
  // An interface body does not see its host's names, so an unknown name in it must not be created
  // there.
  bool interface_body = scope && (entity_kind(scope) == SUBROUTINE_KIND || entity_kind(scope) == FUNCTION_KIND) &&
                        (procedure_attrs(scope) & INTERFACE_PROCEDURE);
  bool outermost = !host || entity_kind(host) == DEFAULT_SCOPE_KIND;
  if (!outermost && !interface_body && symtab.scope_depth > 0) {
    // Create the variable in the host: the scope stack's top stands in for
    // the current scope while the entity is made; no name is rebound.
    EntityId saved_scope = symtab.current_scope;
    int32_t saved_level = symtab.current_level;
    symtab.current_scope = symtab.scope_stack[symtab.scope_depth - 1];
    // The level moves with the scope, so from level 3 the variable is made as one of level 2.
    symtab.current_level = saved_level - 1;
    EntityId v = create_variable(n, n);
    // Both values are restored before the null test, so a failed creation cannot leave the table
    // in the host's scope.
    symtab.current_scope = saved_scope;
    symtab.current_level = saved_level;
    if (!v) return NO_ENTITY;
    add_entity_attrs(v, MUST_BE_VARIABLE);
    set_aux_attrs(v, aux_attrs(v) | INSERTED_BY_PREDICTION);
    note_prediction(v, node);
    return v;
  }
  // This variable belongs to the current scope outright, so it gets neither the prediction mark
  // nor a noted node.
  EntityId v = create_variable(n, n);
  if (v) add_entity_attrs(v, MUST_BE_VARIABLE);
  return v;
}

// Returns the entity to call for a name with a list, converting what the name stood for where the
// use allows it. When a record cannot be created, the existing entity is returned unchanged, so
// the caller must test the kind of what it gets.
EntityId reference_function(int32_t n, NodeId node) {
  EntityId e = lookup_entity(n);
  if (!e) {
    // Intrinsics are tried before an implicit external function is made.
    if (int32_t id = intrinsic_of(n, node, false)) {
      EntityId i = enter_intrinsic(id, n, NO_ENTITY);
      if (i && entity_kind(i) == FUNCTION_KIND)
        if (EntityId r = sym_ent(i, proc_f::result)) add_sym_bits(r, var_f::variable_attrs, IMPLICIT_OBJECT);
      return i;
    }
    EntityId v = create_implicit_function(n);
    if (!v) return NO_ENTITY;
    check_assumed_result(v, node);
    // The creation returns the result variable; the function is reached through its link.
    return sym_ent(v, var_f::function);
  }
  switch (entity_kind(e)) {
    case EXTERNAL_KIND: {
      uint32_t previous = procedure_attrs(e);
      // The result variable is made in the scope that owns the external, which may be an outer
      // one, so that both records live together.
      EntityId v = entity_owner(e) == current_scope() ? insert_entity(0, VARIABLE_KIND, bytes_of(VARIABLE_KIND))
                                                      : insert_entity_in_scope(e, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
      if (!v) return e;
      // The name must be in place before the implicit typing, which receives only the entity and
      // has to find the name there.
      sym_word(v, hdr_f::name) = n;
      apply_implicit_type(v);
      init_function(e, v);
      // The attributes saved before init_function are written back with the external flag added,
      // so earlier marks survive the conversion.
      sym_word(e, proc_f::procedure_attrs) = static_cast<int32_t>(previous | EXTERNAL_PROCEDURE);
      check_assumed_result(v, node);
      return e;
    }
    case DUMMY_VARIABLE_KIND: {
      EntityId d = sym_ent(e, dummy_f::dummy_arg);
      // A dummy whose value was used already (R = 2.0 * V) stays a
      // variable: V(I) is then a subscripted scalar, not a call of V.
      if (!d || entity_kind(d) != VARIABLE_KIND || sym_half(d, var_f::rank) != 0 || is_known_variable(d) ||
          (entity_attrs(d) & MUST_BE_VARIABLE))
        return d;
      EntityId f = create_function_entity(0, d);
      if (!f) return d;
      // The entry still points to the variable, so later references find the function through the
      // variable's link.
      set_entity_kind(e, DUMMY_FUNCTION_KIND);
      add_sym_bits(f, proc_f::procedure_attrs, IS_DUMMY_PROCEDURE);
      check_assumed_result(d, node);
      return f;
    }
    case DUMMY_FUNCTION_KIND: {
      EntityId d = sym_ent(e, dummy_f::dummy_arg);
      if (!d || entity_kind(d) == FUNCTION_KIND) return d;
      return sym_ent(d, var_f::function);
    }
    case DUMMY_PROCEDURE_KIND: {
      EntityId x = sym_ent(e, dummy_f::dummy_arg);
      if (!x || (entity_kind(x) != EXTERNAL_KIND && entity_kind(x) != FUNCTION_KIND)) return e;
      // A type the dummy procedure was declared with stays the result's.
      int32_t declared_tk = sym_word(x, proc_f::type_kind);
      EntityId declared_type = sym_ent(x, proc_f::type);
      EntityId v = create_variable(n, 0);
      if (!v) return e;
      if ((declared_tk & 0xff) != 0 || declared_type) {
        sym_word(v, var_f::type_kind) = declared_tk;
        set_sym_ent(v, var_f::type, declared_type);
        // A derived type supplies its own size, an intrinsic one the size of its element. The
        // flags cleared next would otherwise still describe the type as implicit.
        sym_word(v, var_f::size) = declared_type ? sym_word(declared_type, dtype_f::size) : element_size(declared_tk);
        clear_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT | IMPLICITLY_SIZED);
      }
      init_function(x, v);
      set_entity_kind(e, DUMMY_FUNCTION_KIND);
      add_sym_bits(x, proc_f::procedure_attrs, IS_DUMMY_PROCEDURE | EXTERNAL_PROCEDURE);
      return x;
    }
    case VARIABLE_KIND: return reference_variable_as_function(e, n, node);
    default: return e;
  }
}

// Returns the entity for a CALL. Externals and dummy procedures become subroutines in place, and
// other kinds come back unchanged and unreported, so the caller must check what it gets.
EntityId reference_subroutine(int32_t n, NodeId node) {
  EntityId e = lookup_entity(n);
  if (!e) {
    if (int32_t id = intrinsic_of(n, node, true)) return enter_intrinsic(id, n, NO_ENTITY);
    return make_subroutine(n);
  }
  switch (entity_kind(e)) {
    case EXTERNAL_KIND:
      set_entity_kind(e, SUBROUTINE_KIND);
      add_sym_bits(e, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
      return e;
    case DUMMY_PROCEDURE_KIND: {
      // The dummy entry and the procedure behind it change together; later calls then take the
      // DUMMY_SUBROUTINE_KIND case straight to that procedure.
      set_entity_kind(e, DUMMY_SUBROUTINE_KIND);
      EntityId d = sym_ent(e, dummy_f::dummy_arg);
      if (d) {
        set_entity_kind(d, SUBROUTINE_KIND);
        add_sym_bits(d, proc_f::procedure_attrs, EXTERNAL_PROCEDURE | IS_DUMMY_PROCEDURE);
      }
      return d;
    }
    case DUMMY_SUBROUTINE_KIND: return sym_ent(e, dummy_f::dummy_arg);
    case DUMMY_VARIABLE_KIND: {
      EntityId d = sym_ent(e, dummy_f::dummy_arg);
      // A dummy already known as data cannot be called; returning the dummy entry itself leaves
      // that visible to the caller.
      if (d && entity_kind(d) == VARIABLE_KIND && is_data_object(d)) return e;
      EntityId s = insert_entity(0, SUBROUTINE_KIND, bytes_of(SUBROUTINE_KIND));
      if (!s) return e;
      sym_word(s, hdr_f::name) = d ? entity_name(d) : n;
      sym_word(s, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE | IS_DUMMY_PROCEDURE);
      // The entry is relinked only after the new record exists, so a failed insertion leaves the
      // dummy as it was. From here on the entry leads to the subroutine instead of the variable.
      set_sym_ent(e, dummy_f::dummy_arg, s);
      set_entity_kind(e, DUMMY_SUBROUTINE_KIND);
      return s;
    }
    default: return e;
  }
}
