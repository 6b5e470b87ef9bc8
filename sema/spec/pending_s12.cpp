// Stand-ins: see pending_s12.h.  Each is a stand-in until the issue that
// owns the routine lands.
#include "sema/spec/pending_s12.h"

#include <cstdlib>

#include "sema/expr/pending.h"
#include "sema/fold/pending.h"
#include "sema/spec/spcast.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

using namespace spc_ast;

EntityId char_length_source;  // stand-in until the type declarations land

namespace {

int type_code_of_stmt(int kind) {
  switch (kind) {
    case AST_INTEGER_STMT:
    case AST_INTEGER_STAR_STMT: return TYPE_INTEGER;
    case AST_REAL_STMT:
    case AST_REAL_STAR_STMT:
    case AST_DOUBLEPRECISION_STMT: return TYPE_REAL;
    case AST_COMPLEX_STMT:
    case AST_COMPLEX_STAR_STMT:
    case AST_DOUBLECOMPLEX_STMT: return TYPE_COMPLEX;
    case AST_LOGICAL_STMT:
    case AST_LOGICAL_STAR_STMT: return TYPE_LOGICAL;
    case AST_CHARACTER_STMT: return TYPE_CHARACTER;
    case AST_BYTE_STMT: return TYPE_BYTE;
    default: return 0;
  }
}

// The value of an integer literal node, or -1 when the node is not one.
int32_t literal_bound(int32_t node) {
  if (node_kind(node) != AST_INT_LITERAL) return -1;
  int32_t t = cell(node, AF_literal_ast_token);
  return t > 0 ? static_cast<int32_t>(strtol(lex_text + lex_tokens[t].text, nullptr, 10)) : -1;
}

}  // namespace

// stand-in until the type declarations land
void apply_type_spec(EntityId v, int32_t stmt, int32_t, int32_t kind) {
  int type = type_code_of_stmt(node_kind(stmt));
  if (type == 0) return;
  if (node_kind(stmt) == AST_DOUBLEPRECISION_STMT || node_kind(stmt) == AST_DOUBLECOMPLEX_STMT) kind = 8;
  if (type == TYPE_BYTE) kind = 1;
  if (type == TYPE_CHARACTER) kind = 1;
  int32_t tk = make_type_kind(type, kind);
  sym_word(v, var_f::type_kind) = tk;
  sym_word(v, var_f::size) = type == TYPE_CHARACTER ? 1 : element_size(tk);
  if (type == TYPE_CHARACTER) sym_word(v, var_f::constant_length) = 1;
  clear_sym_bits(v, var_f::variable_attrs, IMPLICIT_OBJECT);
}

// stand-in until the array specifications land
void apply_array_spec(EntityId v, int32_t spec, int32_t) {
  if (node_kind(spec) != AST_EXPLICIT_ASSUMED_OR_DEFERRED_SHAPE_SPEC) return;
  int32_t size = sym_word(v, var_f::size);
  int32_t rank = 0;
  EntityId previous;
  for_each_element_word(cell(spec, AF_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list), [&](int32_t s) {
    int32_t lower_node = cell(s, AF_shape_spec_ast_lower_expr);
    int32_t lower = lower_node ? literal_bound(lower_node) : 1;
    int32_t upper = literal_bound(cell(s, AF_shape_spec_ast_upper_expr));
    if (lower < 0 || upper < 0) return;
    EntityId d = insert_entity(0, DIMENSION_KIND, 52);
    sym_word(d, dim_f::constant_lower_bound) = lower;
    sym_word(d, dim_f::constant_upper_bound) = upper;
    int32_t extent = upper - lower + 1;
    sym_word(d, dim_f::extent) = extent;
    sym_word(d, dim_f::multiplier) = size;
    sym_word(d, dim_f::attrs) = static_cast<int32_t>(LOWER_IS_CONSTANT | UPPER_IS_CONSTANT);
    if (previous) set_sym_ent(previous, dim_f::next, d);
    else set_sym_ent(v, var_f::dimension_list, d);
    previous = d;
    size = mul_overflows(size, extent) ? 0 : size * extent;
    ++rank;
  });
  if (rank == 0) return;
  set_sym_half(v, var_f::rank, rank);
  sym_word(v, var_f::size) = size;
  add_sym_bits(v, var_f::variable_attrs, EXPLICIT_SHAPE_ARRAY);
}

int give_dimension(EntityId, int32_t, int32_t) { return 1; }  // stand-in until the attribute appliers land
int check_pointer_shape(EntityId, int32_t) { return 1; }     // stand-in until the pass-2 declarations land
void spc_attr_specs(int32_t, int32_t) {}                     // stand-in until the attribute specifiers land
void spc_attr_specs_pass2(int32_t, int32_t) {}               // stand-in until the attribute specifiers land
void check_initialization(EntityId, int32_t, int32_t) {}     // stand-in until the initial values land
void entity_decl_data_stmt(int32_t) {}                       // stand-in until the initial values land

// stand-in until the array specifications land
int mul_overflows(int32_t a, int32_t b) {
  if (a == 0) return 0;
  int64_t p = static_cast<int64_t>(a) * b;
  return p != static_cast<int32_t>(p) ? 1 : 0;
}

// stand-ins until integer pointers land
int is_pointee(EntityId e) { return e && entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::int_pointer) != 0; }
int is_integer_pointer(EntityId e) {
  return e && entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::based_list) != 0;
}
void apply_pointee_implicit_type(EntityId v) { apply_implicit_type(v); }

void spc_implicit_part(int32_t) {}                  // stand-in until IMPLICIT lands
void spc_subroutine_types(int32_t, EntityId) {}     // stand-in until the dummy types land
void spc_function_types(int32_t, EntityId) {}       // stand-in until the result types land

int32_t check_complex_kind(NodeId, int32_t, int32_t) { return default_real_kind; }  // stand-in until the kind checks land

// stand-in until the statement helpers land
void add_generic_specific(EntityId g, EntityId p) {
  EntityId c = insert_entity(0, LIST_KIND, 28);
  set_sym_ent(c, list_f::symbol_reference, p);
  int k = entity_kind(g);
  bool at_end = (k == GENERIC_PROCEDURE_KIND || k == GENERIC_INTRINSIC_KIND) && entity_kind(p) == FUNCTION_KIND &&
                (sym_bits(p, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE);
  EntityId tail = sym_ent(g, generic_f::specific_list_tail);
  if (at_end && tail) {
    set_sym_ent(tail, list_f::next, c);
    set_sym_ent(g, generic_f::specific_list_tail, c);
    return;
  }
  set_sym_ent(c, list_f::next, sym_ent(g, generic_f::specific_list));
  if (!sym_ent(g, generic_f::specific_list)) set_sym_ent(g, generic_f::specific_list_tail, c);
  set_sym_ent(g, generic_f::specific_list, c);
}

// stand-in until the semantic utilities land
int32_t SemUtlElementOffset(NodeId reference, int32_t* index) {
  int32_t ref = reference.word();
  *index = 0;
  if (node_kind(ref) == AST_SUBSTRING) ref = cell(ref, AF_substring_ast_parent_string);
  if (node_kind(ref) != AST_SUBSCRIPTED_REF) return 1;
  EntityId v(symref(cell(ref, AF_subscripted_ref_ast_name)));
  if (!v) v = EntityId(cell(ref, AF_subscripted_ref_ast_symref));
  if (!v || entity_kind(v) != VARIABLE_KIND) return 0;
  EntityId d = sym_ent(v, var_f::dimension_list);
  int32_t stride = 1, at = 0;
  bool ok = true;
  for_each_element_word(cell(ref, AF_subscripted_ref_ast_section_subscript_list), [&](int32_t s) {
    EntityId lit;
    if (ok && d) {
      lit = EntityId(cell(s, 2));
      if (!lit || entity_kind(lit) != LITERAL_KIND) lit = SemExpGetLiteral(s, make_type_kind(TYPE_INTEGER, 4), 0);
    }
    if (!lit) {
      ok = false;
      return;
    }
    at += (literal_int_value(lit) - sym_word(d, dim_f::constant_lower_bound)) * stride;
    stride *= sym_word(d, dim_f::extent);
    d = sym_ent(d, dim_f::next);
  });
  if (!ok) return 0;
  *index = at;
  return 1;
}

EntityId module_of_entity(EntityId) { return NO_ENTITY; }  // stand-in until module loading lands
