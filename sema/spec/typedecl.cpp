// Type declaration statements of intrinsic type: the provisional type and
// the rank of pass 1, the kinds, lengths, sizes, array bounds and initial
// values of pass 2, and the type-code table of the twelve statements.
#include "diag/msgnames.h"
#include "sema/ccf/ccf.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/restrict.h"
#include "sema/expr/semmsg.h"
#include "sema/intrin/intrinsic.h"
#include "sema/semspec.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/spec/wordforms.h"
#include "sema/module/modfile.h"
#include "sema/stmt/helpers.h"
#include "sema/spec/spec.h"
#include "support/phase.h"

using namespace declutil;

namespace {

// A length selector "*" or "(*)".
bool star_selector(int32_t selector) {
  while (node_kind(selector) == AST_PARENTHESIZED_EXPR) selector = cell(selector, AF_parenthesized_expr_ast_expr);
  // The loop has stripped any number of parentheses, so "*", "(*)" and "((*))" all answer true
  // here.
  return node_kind(selector) == AST_STAR;
}

// Selects the routine that type_stmt_kind runs on a kind expression; with KC_NONE the expression
// is not looked at and the kind is 0.
enum KindCheck { KC_NONE, KC_INT, KC_REAL, KC_COMPLEX, KC_CHAR };
// Selects how type_stmt_type_kind turns the checked kind into the second half of the type code;
// KR_BYTE and KR_DOUBLE ignore the kind altogether.
enum KindRule { KR_AS_IS, KR_BYTE, KR_DOUBLE, KR_CHAR };
// One row for each statement kind. A negative feature means that pass 1 makes no language-level
// check; a nonzero implicitly_sized marks the declared variables IMPLICITLY_SIZED in pass 2.
struct TypeStmtRow {
  int stmt_kind;
  int type_code;
  int feature;
  int implicitly_sized;
  KindCheck check;
  KindRule rule;
};
// The .def entries are written without prefixes: the macro adds AST_ to the statement kind, KC_ to
// the check and KR_ to the rule.
constexpr TypeStmtRow type_stmt_rows[] = {
#define TYPE_STMT(kind, type, feature, sized, check, rule) \
  {AST_##kind, type, feature, sized, KC_##check, KR_##rule},
#include "sema/spec/typestmts.def"
#undef TYPE_STMT
};

// Null means "not a type declaration of intrinsic type"; both passes and the kind routines use
// that answer to do nothing for other statements.
const TypeStmtRow* row_of(int stmt_kind) {
  for (const TypeStmtRow& r : type_stmt_rows)
    if (r.stmt_kind == stmt_kind) return &r;
  return nullptr;
}

// The statement kinds whose kind selector an entity's own length replaces.
bool has_kind_selector(int k) {
  // Rows with KC_CHAR or KC_NONE answer false, so pass 2 does not read an entity's own length as a
  // kind for them.
  const TypeStmtRow* r = row_of(k);
  return r && (r->check == KC_INT || r->check == KC_REAL || r->check == KC_COMPLEX);
}

// The three statements that cannot carry a kind selector give 0. The default reads the node layout
// shared by the remaining type statements, so a caller must first have established through row_of
// that stmt is one of them.
int32_t stmt_kind_expr(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_CHARACTER_STMT: return cell(stmt, AF_character_stmt_ast_expr);
    case AST_BYTE_STMT:
    case AST_DOUBLEPRECISION_STMT:
    case AST_DOUBLECOMPLEX_STMT: return 0;
    default: return cell(stmt, AF_intrinsic_declaration_stmt_ast_expr);
  }
}
int32_t stmt_length_selector(int32_t stmt) {
  // Only CHARACTER has a statement-wide length; apply_type_spec takes the 0 of the others as "no
  // shared length".
  return node_kind(stmt) == AST_CHARACTER_STMT ? cell(stmt, AF_character_stmt_ast_length_selector) : 0;
}
int32_t stmt_attr_list(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_CHARACTER_STMT: return cell(stmt, AF_character_stmt_ast_attr_spec_list);
    case AST_BYTE_STMT: return cell(stmt, AF_byte_stmt_ast_attr_spec_list);
    case AST_DOUBLEPRECISION_STMT: return cell(stmt, AF_doubleprecision_stmt_ast_attr_spec_list);
    case AST_DOUBLECOMPLEX_STMT: return cell(stmt, AF_doublecomplex_stmt_ast_attr_spec_list);
    default: return cell(stmt, AF_intrinsic_declaration_stmt_ast_attr_spec_list);
  }
}
int32_t stmt_entity_list(int32_t stmt) {
  switch (node_kind(stmt)) {
    case AST_CHARACTER_STMT: return cell(stmt, AF_character_stmt_ast_entity_decl_list);
    case AST_BYTE_STMT: return cell(stmt, AF_byte_stmt_ast_entity_decl_list);
    case AST_DOUBLEPRECISION_STMT: return cell(stmt, AF_doubleprecision_stmt_ast_entity_decl_list);
    case AST_DOUBLECOMPLEX_STMT: return cell(stmt, AF_doublecomplex_stmt_ast_entity_decl_list);
    default: return cell(stmt, AF_intrinsic_declaration_stmt_ast_entity_decl_list);
  }
}
// The count is read only from a positive list word, so an absent list (0) never reaches cell.
bool list_empty(int32_t list) { return list <= 0 || cell(list, LIST_COUNT) == 0; }

bool is_subroutine_intrinsic(int32_t id) {
  // An intrinsic id holds the table row above its low byte, which tells the specifics apart:
  // 0x0503 is row 5, low byte 3. Row 0 and rows past the table's end count as not being a
  // subroutine.
  int row = id >> 8;
  return row > 0 && row <= INTRINSIC_ROWS && (intrinsic_table[row].flags & INTR_SUBROUTINE);
}

// v when it is a variable, else 0 (the declaration refused, reported).
EntityId variable_or_refused(EntityId v, int32_t entity_decl) {
  if (!is_variable(v)) {
    spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entity_decl);
    return NO_ENTITY;
  }
  return v;
}

// The result variable of the specific function that a generic intrinsic
// names as a variable (0, reported, when it has none or is a subroutine).
EntityId generic_intrinsic_result(EntityId g, int32_t entity_decl) {
  int32_t id = sym_word(g, generic_f::intrin_id);
  if (!intrinsic_specific_of_entity(id, NodeId(), g) || is_subroutine_intrinsic(id)) {
    spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entity_decl);
    return NO_ENTITY;
  }
  EntityId s = GenSym2SpecSym(g, NodeId());
  return variable_or_refused(s ? sym_ent(s, proc_f::result) : NO_ENTITY, entity_decl);
}

// The variable of an entity declaration in pass 1 (0: refused, reported).
EntityId pass1_typed_variable(EntityId e, int32_t entity_decl, int32_t name, TokenId token) {
  // The name's entity e and the variable that receives the type can differ: a dummy keeps its
  // variable in dummy_arg, a function in result. Cases that change e do so in place, because the
  // caller stores e, not the returned variable, in the name node.
  switch (entity_kind(e)) {
    case VARIABLE_KIND:
      if (is_integer_pointer(e)) {
        report_at_name(msg::K4472_INTEGER_POINTER_MUST_NOT, token, name_text_of(token));
        return NO_ENTITY;
      }
      return e;
    case DUMMY_VARIABLE_KIND: return sym_ent(e, dummy_f::dummy_arg);
    case DUMMY_FUNCTION_KIND: return variable_or_refused(sym_ent(e, dummy_f::dummy_arg), entity_decl);
    // A type given to a dummy procedure makes it a function. A nameless variable becomes the
    // result, a function entity is built around it, and e is switched to DUMMY_FUNCTION_KIND with
    // the variable as its argument.
    case DUMMY_PROCEDURE_KIND: {
      EntityId v = insert_named_nameless(name, VARIABLE_KIND);
      // IMPLICIT_OBJECT must be set on the new variable, since the caller refuses a variable
      // without it as already declared.
      add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
      EntityId f = create_function_entity(0, v);
      add_sym_bits(f, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
      set_entity_kind(e, DUMMY_FUNCTION_KIND);
      set_sym_ent(e, dummy_f::dummy_arg, v);
      add_sym_bits(v, var_f::variable_attrs, IS_DUMMY);
      add_sym_bits(f, proc_f::procedure_attrs, IS_DUMMY_PROCEDURE);
      return v;
    }
    // The external name becomes the function itself and its result is a separate nameless
    // variable. The two are linked in both directions, and an access attribute already given to
    // the name is copied to the result.
    case EXTERNAL_KIND: {
      change_entity_kind(name, FUNCTION_KIND, e);
      EntityId v = insert_named_nameless(name, VARIABLE_KIND);
      add_sym_bits(v, var_f::variable_attrs, RESULT_OBJECT | IMPLICIT_OBJECT);
      set_sym_ent(e, proc_f::result, v);
      set_sym_ent(v, var_f::function, e);
      add_sym_bits(e, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
      if (entity_attrs(e) & PRIVATE_ENTITY) add_entity_attrs(v, PRIVATE_ENTITY);
      else if (entity_attrs(e) & PUBLIC_ENTITY) add_entity_attrs(v, PUBLIC_ENTITY);
      return v;
    }
    case GENERIC_INTRINSIC_KIND: return generic_intrinsic_result(e, entity_decl);
    case STMT_FUNCTION_KIND: return sym_ent(e, sfunc_f::result);
    case FUNCTION_KIND: spc_report(msg::K4309_ATTRIBUTES_MUST_NOT_BE, entity_decl); return NO_ENTITY;
    default: spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entity_decl); return NO_ENTITY;
  }
}

// The variable of an entity declaration in pass 2 (0: refused, reported).
EntityId pass2_typed_variable(EntityId n, int32_t entity_decl, int32_t type_kind, int implicitly_sized) {
  // n is the entity that pass 1 stored in the name node. It may have changed kind since, so the
  // variable is searched for again from its present kind.
  int32_t name = entity_name(n);
  switch (entity_kind(n)) {
    case VARIABLE_KIND:
      if (vattrs(n) & INTRINSIC_VARIABLE) {
        // Only a specific function can be completed; a name that looks up
        // as a generic (or as nothing) keeps its intrinsic as entered.
        int32_t id = lookup_intrinsic(name, NodeId());
        EntityId f = sym_ent(n, var_f::function);
        if (f && entity_kind(f) == FUNCTION_KIND && id && (id & 0xff) != INTRIN_GENERIC)
          fixup_intrinsic_entry(f, type_kind, implicitly_sized, id);
      }
      return n;
    case DUMMY_VARIABLE_KIND: return sym_ent(n, dummy_f::dummy_arg);
    case DUMMY_FUNCTION_KIND: return variable_or_refused(sym_ent(n, dummy_f::dummy_arg), entity_decl);
    case DUMMY_PROCEDURE_KIND: {
      EntityId v = insert_named_nameless(name, VARIABLE_KIND);
      add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT | IS_DUMMY);
      EntityId f = create_function_entity(0, v);
      add_sym_bits(f, proc_f::procedure_attrs, EXTERNAL_PROCEDURE | IS_DUMMY_PROCEDURE);
      set_entity_kind(n, DUMMY_FUNCTION_KIND);
      set_sym_ent(n, dummy_f::dummy_arg, v);
      return v;
    }
    // Unlike pass 1, the variable replaces the external entity and the function is made around it,
    // so the access attribute is copied the other way, from variable to function.
    case EXTERNAL_KIND: {
      EntityId v = replace_entity(name, VARIABLE_KIND, bytes_of(VARIABLE_KIND), n);
      if (!v) {
        spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entity_decl);
        return NO_ENTITY;
      }
      add_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
      EntityId f = create_function_entity(0, v);
      add_sym_bits(f, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
      if (entity_attrs(v) & PRIVATE_ENTITY) add_entity_attrs(f, PRIVATE_ENTITY);
      else if (entity_attrs(v) & PUBLIC_ENTITY) add_entity_attrs(f, PUBLIC_ENTITY);
      return v;
    }
    case GENERIC_INTRINSIC_KIND:
      // The entry is completed with the declared type before a specific is picked from it; the
      // result variable returned is that of the specific.
      fixup_intrinsic_entry(n, type_kind, implicitly_sized, 0);
      return generic_intrinsic_result(n, entity_decl);
    case STMT_FUNCTION_KIND: return sym_ent(n, sfunc_f::result);
    case FUNCTION_KIND:
      // A function named on an EXTERNAL statement gives its result at once. Any other takes the
      // generic path and is refused when its specific_index word is 0.
      if (sym_bits(n, proc_f::procedure_attrs) & ON_EXTERNAL_STMT) return sym_ent(n, proc_f::result);
      [[fallthrough]];
    case GENERIC_PROCEDURE_KIND: {
      if (sym_word(n, generic_f::specific_index) == 0) {
        spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entity_decl);
        return NO_ENTITY;
      }
      // The specific is chosen as for a generic intrinsic; the entity keeps
      // its own kind afterwards.
      int kind = entity_kind(n);
      set_entity_kind(n, GENERIC_INTRINSIC_KIND);
      EntityId s = GenSym2SpecSym(n, NodeId());
      // The kind is restored before the result is tested, so that the refusal below also leaves n
      // as it was.
      set_entity_kind(n, kind);
      EntityId v = s ? sym_ent(s, proc_f::result) : NO_ENTITY;
      if (!is_variable(v)) {
        spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entity_decl);
        return NO_ENTITY;
      }
      return v;
    }
    default: spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, entity_decl); return NO_ENTITY;
  }
}

}  // namespace

bool is_type_decl_stmt(int stmt_kind) { return row_of(stmt_kind) != nullptr; }

// byte_size is 1 when kind_expr is an entity's own length selector and 0 for the statement's kind.
// Only the complex check receives it, because a complex length counts both parts: COMPLEX*16 and
// COMPLEX(8) name the same type, whereas INTEGER*4 and INTEGER(4) agree in number.
int32_t type_stmt_kind(int stmt_kind, int32_t kind_expr, int byte_size) {
  const TypeStmtRow* r = row_of(stmt_kind);
  if (!r) return 0;
  NodeId k = NodeId::from_word(kind_expr);
  switch (r->check) {
    case KC_INT: return check_int_kind(k);
    case KC_REAL: return check_real_kind(k);
    case KC_COMPLEX: return check_complex_kind(k, stmt_kind, byte_size);
    case KC_CHAR: return check_char_kind(k);
    case KC_NONE: break;
  }
  return 0;
}

// With a default_real_kind of 4, KR_DOUBLE gives 2 * 4 = 8. KR_CHAR knows two widths only: kind 1
// stays 1 and every other value, 0 included, becomes 2.
int32_t type_stmt_type_kind(int stmt_kind, int32_t kind) {
  const TypeStmtRow* r = row_of(stmt_kind);
  if (!r) return 0;
  switch (r->rule) {
    case KR_BYTE: return make_type_kind(r->type_code, 1);
    case KR_DOUBLE: return make_type_kind(r->type_code, 2 * default_real_kind);
    case KR_CHAR: return make_type_kind(r->type_code, kind == 1 ? 1 : 2);
    case KR_AS_IS: break;
  }
  return make_type_kind(r->type_code, kind);
}

void spc_type_decl_pass1(int32_t stmt) {
  int sk = node_kind(stmt);
  const TypeStmtRow* row = row_of(sk);
  if (!row) return;
  // For BYTE with the typlss option off, this message takes the place of the language-level check
  // rather than adding to it.
  if (sk == AST_BYTE_STMT && file_options.typlss.value == 0) SemMsgUseTyplss(stmt);
  else if (row->feature >= 0) spc_langlvl_check(row->feature, stmt, 1);
  int32_t attrs = stmt_attr_list(stmt);
  // A return inside this lambda abandons one entity only; the rest of the list is still declared.
  for_each_element_word(stmt_entity_list(stmt), [&](int32_t ed) {
    int32_t name_node = cell(ed, AF_entity_decl_ast_name);
    TokenId token = name_token(name_node);
    int32_t name = token_name(token);
    int32_t ls = cell(ed, AF_entity_decl_ast_length_selector);
    if (ls) {
      // None of these length messages stops the entity: it is still typed, and pass 2 meets the
      // selector again.
      if (sk != AST_CHARACTER_STMT || cell(ed, AF_entity_decl_ast_length_ext)) spc_langlvl_check(13, ls, 1);
      if (node_kind(ls) == AST_PARENTHESIZED_EXPR && sk != AST_CHARACTER_STMT)
        spc_report(msg::K4009_THE_LENGTH_SPECIFIER_IS, ls);
      if (sk == AST_DOUBLEPRECISION_STMT || sk == AST_DOUBLECOMPLEX_STMT)
        spc_report(msg::K4010_LENGTH_SPECIFIER_IS_NOT, ls);
    }
    // Only the current scope is searched, so a name known from an enclosing scope gets a new
    // variable here instead of being retyped there.
    EntityId e = lookup_entity_in_current_scope(name);
    EntityId v;
    if (!e) {
      e = insert_entity(name, VARIABLE_KIND, bytes_of(VARIABLE_KIND));
      if (!e) return;
      // The mark stays until pass 2 has applied the type and clears it.
      add_entity_attrs(e, NOT_DEFINED_YET);
      v = e;
    } else {
      if (is_module_entity(e)) {
        spc_report(msg::K4552_NAME_ALREADY_DECLARED_BY_USE, ed, entity_name_text(module_of_entity(e)));
        return;
      }
      v = pass1_typed_variable(e, ed, name, token);
      if (!v) return;
      if (!(vattrs(v) & IMPLICIT_OBJECT)) {
        spc_report(msg::K4553_NAME_ALREADY_DECLARED_AND, ed);
        return;
      }
    }
    // The node keeps the name's entity e, from which pass 2 finds v again. Refused entities return
    // before this store, and pass 2 skips a name whose symref is 0.
    set_cell(name_node, AF_name_ast_symref, e.v);
    // An intrinsic's result must keep the type it came with, because apply_type_spec compares the
    // declared type against it; a named constant keeps its type here too.
    if (!(vattrs(v) & (INTRINSIC_VARIABLE | IS_CONSTANT))) {
      // Kind 0 is provisional: kind expressions are evaluated only in pass 2, which overwrites
      // this word.
      sym_word(v, var_f::type_kind) = make_type_kind(row->type_code, 0);
      sym_word(v, var_f::type) = 0;
      clear_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
    }
    int32_t spec = cell(ed, AF_entity_decl_ast_array_spec);
    // The entity's own bounds give the rank before the attribute list is processed.
    if (spec && is_attr_consistent(name, SPEC_ATTR_DIMENSION, spec)) give_dimension(v, spec, token);
    if (!list_empty(attrs)) spc_attr_specs(ed, attrs);
  });
}

void spc_type_decl_pass2(int32_t stmt) {
  int sk = node_kind(stmt);
  const TypeStmtRow* row = row_of(sk);
  if (!row) return;
  bool selector = has_kind_selector(sk);
  if (selector && ccf_pass_state == 1) ccf_check_type_decl(NodeId::from_word(stmt));
  // The statement's kind is checked once, outside the loop, and shared by every entity without a
  // length of its own.
  int32_t kind = type_stmt_kind(sk, stmt_kind_expr(stmt), 0);
  // The evaluated CHARACTER length is shared between entities of one statement only; a source left
  // from an earlier statement would pass on the wrong length.
  if (sk == AST_CHARACTER_STMT) char_length_source = NO_ENTITY;
  int32_t attrs = stmt_attr_list(stmt);
  for_each_element_word(stmt_entity_list(stmt), [&](int32_t ed) {
    int32_t k = kind;
    int32_t ls = cell(ed, AF_entity_decl_ast_length_selector);
    if (selector && ls) k = type_stmt_kind(sk, ls, 1);
    int32_t name_node = cell(ed, AF_entity_decl_ast_name);
    TokenId token = name_token(name_node);
    EntityId n(cell(name_node, AF_name_ast_symref));
    if (!n) return;
    EntityId v = pass2_typed_variable(n, ed, type_stmt_type_kind(sk, k), row->implicitly_sized);
    if (!v) return;
    if (row->implicitly_sized) add_sym_bits(v, var_f::variable_attrs, IMPLICITLY_SIZED);
    apply_type_spec(v, stmt, ed, k);
    // The pass 1 mark lasts through apply_type_spec, and so while length expressions are checked;
    // it goes before bounds and initial value are handled.
    clear_entity_attrs(v, NOT_DEFINED_YET);
    if (entity_kind(n) == DUMMY_VARIABLE_KIND && file_options.autodbl.value) promote_entry(v);
    int32_t spec = cell(ed, AF_entity_decl_ast_array_spec);
    // Own bounds come first, and the attribute pass then applies DIMENSION only to entities
    // without them: INTEGER, DIMENSION(10) :: A, B(5) leaves A with 10 elements and B with 5.
    if (spec) apply_array_spec(v, spec, token);
    if (!list_empty(attrs)) spc_attr_specs_pass2(ed, attrs);
    int32_t init = cell(ed, AF_entity_decl_ast_expr);
    // With PARAMETER in the list the expression is the constant's value, which
    // spc_attr_specs_pass2 has already stored; it must not be taken as an initialization as well.
    // The other branch serves values written between slashes, as in INTEGER I /5/.
    if (init && !has_parameter_spec(attrs)) {
      check_initialization(v, init, token);
      xref(name_node, 4, v);
    } else if (!list_empty(cell(ed, AF_entity_decl_ast_data_stmt_value_list))) {
      entity_decl_data_stmt(ed);
    }
    if (ccf_pass_state == 1) {
      ccf_check_attributes(NodeId::from_word(ed));
      ccf_declare_variable(v, NodeId::from_word(init), token);
    }
  });
}

void spc_attr_specs_pass2(int32_t ed, int32_t list) {
  int32_t name_node = cell(ed, AF_entity_decl_ast_name);
  TokenId token = name_token(name_node);
  EntityId n(cell(name_node, AF_name_ast_symref));
  if (!n) return;
  // The name node holds the name's entity, so the variable behind a dummy or a generic intrinsic
  // is looked up again, without a message when there is none.
  EntityId v = n;
  if (entity_kind(n) == DUMMY_VARIABLE_KIND || entity_kind(n) == DUMMY_FUNCTION_KIND)
    v = sym_ent(n, dummy_f::dummy_arg);
  else if (entity_kind(n) == GENERIC_INTRINSIC_KIND) {
    EntityId s = GenSym2SpecSym(n, NodeId());
    v = s ? sym_ent(s, proc_f::result) : NO_ENTITY;
  }
  if (!v) return;
  // PARAMETER is only noted in the loop and acted on after it, so that a DIMENSION written later
  // in the list has already given the object its shape when the value is set.
  bool parameter = false;
  for_each_element_word(list, [&](int32_t spec) {
    switch (node_kind(spec)) {
      case 0: break;
      case AST_PARAMETER: parameter = true; break;
      case AST_PUBLIC:
      case AST_PRIVATE:
        if (entity_kind(current_scope()) != MODULE_KIND) spc_report(msg::K4002_PUBLIC_OR_PRIVATE_ATTRIBUTE, ed);
        break;
      case AST_ALLOCATABLE:
        // The rank is checked only when the language-level test returns 0.
        if (is_variable(v) && spc_langlvl_check(40, spec, 0) == 0) check_allocatable_rank(v, token);
        break;
      case AST_DIMENSION:
      case AST_VIRTUAL:
        if (!cell(ed, AF_entity_decl_ast_array_spec) && is_variable(v))
          apply_array_spec(v, cell(spec, AF_attr_spec_ast_array_spec), token);
        break;
      case AST_POINTER:
        if (is_variable(v)) check_pointer_shape(v, token);
        break;
      case AST_STATIC: check_static_attr(v, token); break;
      case AST_AUTOMATIC: check_automatic_attr(v, token); break;
      case AST_SAVE:
        // When the save option is on or the scope has GLOBAL_SAVE, SAVE on a dummy passes without
        // this message.
        if (file_options.save.value == 0 && !(entity_attrs(current_scope()) & GLOBAL_SAVE) && is_variable(v) &&
            (vattrs(v) & IS_DUMMY))
          spc_report(msg::K4051_THE_SAVE_ATTRIBUTE_MUST_NOT, ed);
        break;
      default: break;
    }
  });
  // A PARAMETER that pass 1 refused (4510, 4513, 4514: a dummy, a result,
  // an object in common) makes no named constant: the object keeps its
  // own kind and takes no value.
  if (parameter && is_variable(v) && (vattrs(v) & IS_CONSTANT)) {
    // A missing expression is passed on as 0 too; only the cross-reference entry depends on there
    // being one.
    int32_t expr = cell(ed, AF_entity_decl_ast_expr);
    set_parameter_value(v, expr, token);
    if (expr) xref(name_node, 4, v);
  }
}

// Stores type, length and size in v. ed is 0 for a FUNCTION prefix. For an intrinsic's result the
// type is only compared, and on a clash with an earlier implicit type v keeps that type; both
// cases return before anything is stored in the type words.
void apply_type_spec(EntityId v, int32_t stmt, int32_t ed, int32_t kind) {
  // Promotion is undone first so that the comparisons and sizes below work on the declared type;
  // it is applied again at the end.
  if (file_options.autodbl.value && (vattrs(v) & IS_PROMOTED)) unpromote_entry(v);
  // A call without an entity belongs to no list, so it must not copy a length evaluated for
  // another statement.
  if (!ed) char_length_source = NO_ENTITY;
  int sk = node_kind(stmt);
  int32_t t = type_stmt_type_kind(sk, kind);
  // Done here as well as in pass 2, so that a REAL function prefix, which has no entity
  // declaration, is marked too.
  if (sk == AST_REAL_STMT) add_sym_bits(v, var_f::variable_attrs, IMPLICITLY_SIZED);
  int32_t name_node = ed ? cell(ed, AF_entity_decl_ast_name) : 0;
  TokenId token = name_token(name_node);
  const char* text = ed ? name_text_of(token) : entity_name_text(v);
  if (type_of(t) == TYPE_CHARACTER) {
    if (vattrs(v) & INTRINSIC_VARIABLE) {
      if (sym_word(v, var_f::type_kind) != t) report_at_name(msg::K4314_TYPE_GIVEN_TO_SPECIFIC, token, text);
      return;
    }
    // An own length wins over the statement's and does not become the source. In CHARACTER*8 A,
    // B*3, C the 8 is checked for A, B takes 3, and C copies 8 from A.
    int32_t own = ed ? cell(ed, AF_entity_decl_ast_length_selector) : 0;
    int32_t shared = stmt_length_selector(stmt);
    if (!own) {
      if (!shared) {
        // CHARACTER without any length selector has length 1.
        sym_word(v, var_f::constant_length) = 1;
      } else if (!char_length_source || star_selector(shared)) {
        // An assumed length is allowed entity by entity (a dummy argument
        // may share CHARACTER*(*) with a local, which may not have it).
        check_char_length_selector(NodeId::from_word(shared), v);
        char_length_source = v;
      } else {
        // The length was already evaluated for s, so the result is copied instead of checking the
        // expression again. The assumed-size bit is cleared before it is merged, so v ends with
        // exactly the setting of s.
        EntityId s = char_length_source;
        sym_word(v, var_f::expr_length) = sym_word(s, var_f::expr_length);
        sym_word(v, var_f::constant_length) = sym_word(s, var_f::constant_length);
        clear_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
        add_sym_bits(v, var_f::variable_attrs, vattrs(s) & ASSUMED_SIZE_STRING);
      }
    } else {
      check_char_length_selector(NodeId::from_word(own), v);
    }
    // Without an entity declaration (a FUNCTION statement's prefix) the
    // feature is tested at the type statement.
    if (sym_word(v, var_f::constant_length) == -1 && !(vattrs(v) & IS_DUMMY) &&
        spc_langlvl_check(5, ed ? name_node : stmt, 1) == 0)
      add_sym_bits(v, var_f::variable_attrs, AUTOMATIC_OBJECT);
  } else if (vattrs(v) & INTRINSIC_VARIABLE) {
    if (sym_word(v, var_f::type_kind) != t) report_at_name(msg::K4314_TYPE_GIVEN_TO_SPECIFIC, token, text);
    return;
  }
  // A name already given an implicit type may be declared only with that same type: an implicit
  // INTEGER(4) accepts INTEGER(4), while REAL is reported.
  if ((entity_attrs(v) & IMPLICITLY_TYPED) && sym_word(v, var_f::type_kind) != t) {
    report_at_name(msg::WAS_IMPLICITLY_TYPED_EARLIER, token, text);
    return;
  }
  clear_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
  sym_word(v, var_f::type) = 0;
  sym_word(v, var_f::type_kind) = t;
  if (ed) xref(name_node, 1, v);
  int32_t element = element_size(t);
  if (type_of(t) == TYPE_CHARACTER) {
    int32_t length = sym_word(v, var_f::constant_length);
    // Length 10 with a two-byte character gives 20. A length below 1, such as the -1 tested above,
    // and a product that overflows both give size 0.
    element = length < 1 ? 0 : (mul_overflows(length, element) ? 0 : length * element);
  }
  // A scalar takes the element size directly. An array dimensioned before its type was known has
  // multipliers built on another element size, so they are worked out anew.
  if (!sym_ent(v, var_f::dimension_list)) sym_word(v, var_f::size) = element;
  else recompute_multipliers(v, element, token);
  if (file_options.autodbl.value && autodbl_setting_of(t) == 1) {
    // Promotion comes last because it starts from the type and size stored just above.
    clear_sym_bits(v, var_f::variable_attrs, IS_PADDED);
    promote_entry(v);
  }
}
