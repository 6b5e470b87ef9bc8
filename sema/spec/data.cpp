// DATA statements: the names of their objects in both passes, the checks of
// each object and implied DO, the element walk of each object, and each
// variable's ring of initialised byte ranges.
#include "sema/spec/data.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/spans.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/query.h"
#include "sema/expr/restrict.h"
#include "sema/expr/semmsg.h"
#include "sema/fold/literals.h"
#include "sema/semstmt.h"
#include "sema/spec/cellforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

DataStmtState data_stmt_state;

namespace {

using spc_ast::cell;
using spc_ast::node_kind;
using spc_ast::set_cell;
NodeId N(int32_t n) { return NodeId::from_word(n); }
bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

uint32_t tkr_word(int32_t node) { return static_cast<uint32_t>(cell(node, 1)); }
int tkr_type(int32_t node) { return static_cast<int>(tkr_word(node) & 0xff); }
int32_t tkr_type_kind(int32_t node) { return make_type_kind(tkr_type(node), static_cast<int>((tkr_word(node) >> 8) & 0xff)); }
int32_t tkr_rank(int32_t node) { return static_cast<int32_t>(tkr_word(node) >> 16); }
int32_t default_int_tk() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }

uint32_t var_attrs(EntityId v) { return sym_bits(v, var_f::variable_attrs); }
// The error type of a rejected declaration is a type: it is not replaced.
bool untyped(EntityId v) {
  int32_t tk = sym_word(v, var_f::type_kind);
  return kind_of(tk) == 0 && tk != ERROR_TYPE_CODE && sym_word(v, var_f::type) == 0;
}

// The shared literal node of 1; the parser makes it for every unit, and
// ast_int_one gives it its literal entity.
int32_t literal_one() {
  int32_t one = ast_int_one();
  return one ? one : static_cast<int32_t>(ast_int_one_node);
}

void give_implicit_type(EntityId v) {
  apply_implicit_type(v);
  clear_entity_attrs(v, NOT_DEFINED_YET);
}

// ---- pass 1 and pass 2 -----------------------------------------------------------

void enter_object_names(int32_t object) {
  switch (node_kind(object)) {
    case AST_IMPLIED_DO: for_each_element_word(cell(object, 3), enter_object_names); break;
    case AST_SUBSTRING:
    case AST_DATA_REF:
    case AST_SUBSCRIPTED_REF: enter_object_names(cell(object, 3)); break;
    case AST_NAME: {
      int32_t name = spc_name_id(object);
      EntityId e = lookup_entity_in_current_scope(name);
      if (!e) {
        e = insert_entity(name, VARIABLE_KIND, entity_kind_info[VARIABLE_KIND].bytes);
        if (!e) return;
        add_entity_attrs(e, NOT_DEFINED_YET);
        add_sym_bits(e, var_f::variable_attrs, IMPLICIT_OBJECT);
      }
      set_cell(object, 2, e.v);
      if (entity_kind(e) == VARIABLE_KIND) add_sym_bits(e, var_f::variable_attrs, PARTIALLY_INITIALIZED);
      break;
    }
    default: break;
  }
}

template <class F>
void for_each_object(int32_t stmt, F f) {
  for_each_element_word(cell(stmt, AF_data_stmt_ast_data_stmt_set_list),
                        [&](int32_t set) { for_each_element_word(cell(set, AF_data_stmt_set_ast_data_stmt_object_list), f); });
}

// ---- object checks ------------------------------------------------------------------

// A bound or triplet part of a subobject: absent, not scalar, or a folded
// constant pass; anything else must be a constant expression.
bool subobject_bound_ok(int32_t b) {
  if (!b) return true;
  if (tkr_rank(b) != 0) return true;
  EntityId s(cell(b, 2));
  bool char_literal_substring = node_kind(b) == AST_SUBSTRING && tkr_type_kind(b) == make_type_kind(TYPE_CHARACTER, 1);
  if (s && entity_kind(s) == LITERAL_KIND && !char_literal_substring) return true;
  return SemExpIsConstant(N(b)) != 0;
}

bool subobject_ok(int32_t n) {
  switch (node_kind(n)) {
    case AST_SUBSTRING: {
      int32_t pair = cell(n, AF_substring_ast_substring_pair);
      bool ok = subobject_bound_ok(cell(pair, 1));
      ok = subobject_bound_ok(cell(pair, 2)) && ok;
      return subobject_ok(cell(n, AF_substring_ast_parent_string)) && ok;
    }
    case AST_DATA_REF: {
      bool ok = subobject_ok(cell(n, AF_data_ref_ast_reference));
      return subobject_ok(cell(n, AF_data_ref_ast_part_ref)) && ok;
    }
    case AST_SUBSCRIPTED_REF: {
      bool ok = true;
      for_each_element_word(cell(n, AF_subscripted_ref_ast_section_subscript_list),
                            [&](int32_t s) { ok = subobject_ok(s) && ok; });
      return ok;
    }
    case AST_SUBSCRIPT_TRIPLET: {
      bool ok = subobject_bound_ok(cell(n, 1));
      ok = subobject_bound_ok(cell(n, 2)) && ok;
      return subobject_bound_ok(cell(n, 3)) && ok;
    }
    default: return true;
  }
}

// The values of implied-DO bounds and substring bounds: constants, named
// constants, DO variables of the enclosing implied DOs and expressions of
// them (5053 otherwise).
bool value_ok(int32_t n) {
  if (!n) return true;
  auto refuse = [n] {
    data_constraint_message(67, n);
    return false;
  };
  switch (node_kind(n)) {
    case AST_INT_LITERAL:
    case AST_NEG_INT_LITERAL:
    case AST_REAL_LITERAL:
    case AST_CHAR_LITERAL:
    case AST_TRUE_LOGICAL_LITERAL:
    case AST_FALSE_LOGICAL_LITERAL:
    case AST_COMPLEX_LITERAL:
    case AST_BINARY_LITERAL:
    case AST_OCTAL_LITERAL:
    case AST_HEX_LITERAL:
    case AST_HOLLERITH_LITERAL: return true;
    case AST_NAME: {
      EntityId e(cell(n, 2));
      if (e && entity_kind(e) == VARIABLE_KIND && (var_attrs(e) & (IS_CONSTANT | IS_STMT_ENTITY))) return true;
      return refuse();
    }
    case AST_SUBSCRIPTED_REF: {
      bool ok = value_ok(cell(n, AF_subscripted_ref_ast_name));
      for_each_element_word(cell(n, AF_subscripted_ref_ast_section_subscript_list),
                            [&](int32_t s) { ok = value_ok(s) && ok; });
      return ok;
    }
    case AST_UNARY_OP:
      if (cell(n, 2)) return refuse();
      return value_ok(cell(n, AF_operation_ast_left_expr));
    case AST_BINARY_OP: {
      EntityId e(cell(n, 2));
      if (e && entity_kind(e) != LITERAL_KIND) return refuse();
      bool ok = value_ok(cell(n, AF_operation_ast_left_expr));
      return value_ok(cell(n, AF_operation_ast_right_expr)) && ok;
    }
    case AST_PARENTHESIZED_EXPR: return value_ok(cell(n, AF_parenthesized_expr_ast_expr));
    default: return refuse();
  }
}

// The subscripts of an object inside an implied DO.
bool implied_do_subscripts_ok(int32_t n) {
  switch (node_kind(n)) {
    case AST_DATA_REF: {
      bool ok = implied_do_subscripts_ok(cell(n, AF_data_ref_ast_reference));
      return implied_do_subscripts_ok(cell(n, AF_data_ref_ast_part_ref)) && ok;
    }
    case AST_SUBSTRING: {
      int32_t pair = cell(n, AF_substring_ast_substring_pair);
      bool ok = value_ok(cell(pair, 1));
      ok = value_ok(cell(pair, 2)) && ok;
      return implied_do_subscripts_ok(cell(n, AF_substring_ast_parent_string)) && ok;
    }
    case AST_SUBSCRIPTED_REF: {
      bool ok = true;
      for_each_element_word(cell(n, AF_subscripted_ref_ast_section_subscript_list),
                            [&](int32_t s) { ok = implied_do_subscripts_ok(s) && ok; });
      return ok;
    }
    default: return true;
  }
}

bool check_data_implied_do(int32_t node);

bool check_data_object(int32_t object) {
  switch (node_kind(object)) {
    case AST_NAME: {
      int32_t name = spc_name_id(object);
      EntityId e = lookup_entity_in_current_scope(name);
      if (!e) e = create_variable(name, name);
      if (!e) return false;
      // A dummy argument's name stands for its variable, so that the
      // constraint on dummy arguments is the one reported.
      if (entity_kind(e) == DUMMY_VARIABLE_KIND && sym_ent(e, dummy_f::dummy_arg)) e = sym_ent(e, dummy_f::dummy_arg);
      if (!SemExpCheckArrayRef(object, e, 68)) return false;
      if (!SemExpIsVariableRef(N(object))) {
        SemExpCheckVariable(N(object));
        return false;
      }
      return true;
    }
    case AST_SUBSTRING:
    case AST_DATA_REF:
    case AST_SUBSCRIPTED_REF:
      if (!SemExpCheckContext(N(object), 68, 0)) return false;
      return subobject_ok(object);
    case AST_IMPLIED_DO: return check_data_implied_do(object);
    default: return false;
  }
}

bool check_data_implied_do(int32_t node) {
  bool ok = true;
  int32_t var = cell(node, AF_implied_do_ast_name);
  if (node_kind(var) != AST_NAME) return false;
  int32_t name = spc_name_id(var);
  EntityId e = lookup_entity_in_current_scope(name);
  if (e && entity_kind(e) != COMMON_KIND) {
    int k = entity_kind(e);
    if (k == VARIABLE_KIND || k == DUMMY_VARIABLE_KIND) {
      EntityId v = k == DUMMY_VARIABLE_KIND ? sym_ent(e, dummy_f::dummy_arg) : e;
      if (v && entity_kind(v) == VARIABLE_KIND) {
        if (sym_half(v, var_f::rank) != 0) {
          SemMsgImpliedDoVarNotScalar(var);
          ok = false;
        }
        if (var_attrs(v) & IS_CONSTANT) {
          SemMsgImpliedDoVarParameter(var);
          ok = false;
        }
        if (var_attrs(v) & IS_STMT_ENTITY) {
          SemMsgImpliedDoVarNested(var);
          ok = false;
        }
        if (untyped(v)) give_implicit_type(v);
      }
    } else {
      set_cell(var, 2, e.v);
      SemMsgImpliedDoVarKind(var);
      set_cell(var, 2, 0);
      ok = false;
    }
  }
  EntityId bound = create_statement_entity(name);
  if (ok) ok = SemExpCheckContext(N(var), 24, default_int_tk()) != 0;
  int32_t first_tkr = -1;
  for_each_element_word(cell(node, AF_implied_do_ast_object_or_value_list), [&](int32_t element) {
    bool r;
    if (node_kind(element) == AST_IMPLIED_DO) {
      r = check_data_implied_do(element);
    } else {
      r = SemExpCheckContext(N(element), 69, 0) != 0;
      r = r && implied_do_subscripts_ok(element);
    }
    if (first_tkr < 0) first_tkr = static_cast<int32_t>(tkr_word(element) & 0xffff);
    ok = r && ok;
  });
  int32_t var_tk = tkr_type_kind(var);
  int32_t end = cell(node, AF_implied_do_ast_end_expr), start = cell(node, AF_implied_do_ast_start_expr);
  bool e_ok = SemExpCheckContext(N(end), 48, var_tk) != 0;
  bool s_ok = SemExpCheckContext(N(start), 47, var_tk) != 0;
  if (e_ok && s_ok) {
    bool v1 = value_ok(end);
    bool v2 = value_ok(start);
    ok = ok && v1 && v2;
  } else {
    ok = false;
  }
  int32_t step = cell(node, AF_implied_do_ast_step_expr);
  if (step) {
    bool c = SemExpCheckContext(N(step), 40, var_tk) != 0;
    ok = c && value_ok(step) && ok;
  } else {
    set_cell(node, AF_implied_do_ast_step_expr, literal_one());
  }
  if (bound) pop_name_binding(name);
  if (ok && first_tkr >= 0) set_cell(node, 1, first_tkr | 1 << 16);
  return ok;
}

// ---- the constraints on the variable ---------------------------------------------

void data_error(int32_t constraint, int32_t node) {
  data_constraint_message(constraint, node);
  data_stmt_state.error = 1;
}

void check_data_variable(EntityId v, int32_t node) {
  if (sym_word(v, var_f::type_kind) == 0) give_implicit_type(v);
  // An object whose declaration was rejected has no type to hold values.
  if (sym_word(v, var_f::type_kind) == ERROR_TYPE_CODE) {
    spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, node, name_id_text(entity_name(v)));
    data_stmt_state.error = 1;
    return;
  }
  uint32_t a = var_attrs(v);
  if (a & POINTER_OBJECT) data_error(3755, node);
  if (a & AUTOMATIC_OBJECT) data_error(3756, node);
  if (sym_word(v, var_f::int_pointer) != 0) {
    NodeId n = N(node);
    log_message(msg::K4452_POINTEE_MUST_NOT_BE, token_record(left_token(n)).pos, token_record(right_token(n)).pos);
    data_stmt_state.error = 1;
  }
  if (a & ALLOCATABLE_ARRAY) data_error(3757, node);
  if (a & IS_DUMMY) data_error(3752, node);
  if (a & RESULT_OBJECT) data_error(3758, node);
  if (v.v < 0) {
    data_error(3753, node);
    return;
  }
  EntityId common = sym_ent(v, var_f::related_common);
  if (!common) return;
  if (sym_bits(common, common_f::common_attrs) & BLANK_COMMON) data_error(3754, node);
  int scope_kind = entity_kind(current_scope());
  if (scope_kind == BLOCKDATA_KIND) return;
  if (scope_kind == MODULE_KIND) {
    if (file_options.langlvl.value & 0x1) spc_report(msg::K7338_INITIALIZATION_OF_A_NAMED, node);
    return;
  }
  spc_report(msg::K4039_VARIABLE_IS_IN_OR_IS, node, entity_name_text(v));
  data_stmt_state.error = 1;
}

// ---- ranges ------------------------------------------------------------------------

EntityId new_range(int32_t offset, int32_t size, int32_t padded_size, int32_t type_kind, int32_t length) {
  EntityId r = alloc_sym_record(OBJECT_KIND, entity_kind_info[OBJECT_KIND].bytes);
  sym_word(r, obj_f::offset) = offset;
  sym_word(r, obj_f::size) = size;
  sym_word(r, obj_f::padded_size) = padded_size;
  sym_word(r, obj_f::type_kind) = type_kind;
  sym_word(r, obj_f::length) = type_of(type_kind) == TYPE_CHARACTER ? length : 0;
  sym_word(r, obj_f::next) = 0;
  return r;
}

// Hands a range to the value matching and, unless that fails, to the ring.
// Whether bytes [offset, offset + bytes) lie in the variable.  An element
// outside (a subscript past the bounds of its dimension, of an array of no
// elements; 6020 reported it) gives no value: an initial value outside
// its object would reach the object file.
bool inside_object(EntityId v, int64_t offset, int64_t bytes) {
  if (offset >= 0 && bytes >= 0 && offset + bytes <= int64_t{sym_word(v, var_f::size)}) return true;
  data_stmt_state.error = 1;
  return false;
}

// Whether range R, just placed, left only dead records at the top of the
// space: R itself, absorbed by the range before it, and its one value run,
// whose count that range's last run took (the element continued that
// range with the value it ends with).
bool placed_range_dead(EntityId r) {
  const DataStmtState& s = data_stmt_state;
  if (s.absorbed != r) return false;
  EntityId run = sym_ent(r, obj_f::value_list);
  const int32_t range_words = (entity_kind_info[OBJECT_KIND].bytes + 3) / 4;
  const int32_t run_words = (entity_kind_info[VALUE_KIND].bytes + 3) / 4;
  if (run && (run.v != r.v + range_words || sym_ent(s.absorber, obj_f::value_list) == run)) return false;
  return symtab.sym_space_top == r.v + range_words + (run ? run_words : 0);
}

// The nameless literals that the evaluation of an element's subscripts
// made (SemExpGetIntValue of a DO variable makes one per element of an
// implied DO): nothing refers to them once the subscripts are evaluated.
// When every record from MARK to the top is one of them, at the head of
// its scope's list, they are unlinked and taken back.
void drop_subscript_literals(EntityId mark) {
  const int32_t top = symtab.sym_space_top;
  const int32_t literal_words = (entity_kind_info[LITERAL_KIND].bytes + 3) / 4;
  if (!mark || top <= mark.v || (top - mark.v) % literal_words != 0) return;
  EntityId l(top - literal_words);
  EntityId owner = entity_owner(l);
  if (entity_kind(l) != LITERAL_KIND || entity_name(l) != 0) return;
  if (owner && sym_ent(owner, scope_f::scope_head) != l) return;
  EntityId rest = l;
  for (int32_t at = top - literal_words; at >= mark.v; at -= literal_words) {
    EntityId e(at);
    if (e != rest || entity_kind(e) != LITERAL_KIND || entity_name(e) != 0 || entity_owner(e) != owner) return;
    rest = owner ? entity_next_in_scope(e) : EntityId(at - literal_words);
  }
  if (owner) set_sym_ent(owner, scope_f::scope_head, rest);
  release_sym_records(mark);
}

void place_range(int32_t node, EntityId v, EntityId r, int32_t count) {
  match_data_values(node, v, r, count);
  if (data_stmt_state.error) return;
  data_stmt_state.absorbed = NO_ENTITY;
  insert_init_range(node, v, r);
}

// Whether any range of the variable's ring meets bytes [offset, offset + bytes).
bool meets_ring(EntityId v, int64_t offset, int64_t bytes) {
  EntityId head = sym_ent(v, var_f::object_list);
  EntityId first = head ? sym_ent(head, objhead_f::first_list) : NO_ENTITY;
  if (!first) return false;
  EntityId x = first;
  do {
    int64_t lo = static_cast<uint32_t>(sym_word(x, obj_f::offset));
    if (lo < offset + bytes && offset < lo + sym_word(x, obj_f::size)) return true;
    x = sym_ent(x, obj_f::next);
  } while (x && x != first);
  return false;
}

// How many elements of the section, from the walk's current one, follow
// each other in storage: along the first dimension while its subscript
// steps by 1, and on into the next dimension while every dimension before
// it is taken whole.
int64_t storage_run(const section_walk& w) {
  if (w.rank < 1) return 1;
  int64_t run = 0, step = 1;
  for (int32_t i = 1; i <= w.rank; ++i) {
    if (i > 1 && (w.start[i - 1] != w.lower[i - 1] || w.end[i - 1] != w.upper[i - 1])) break;
    if (w.vector[i] || w.stride[i] != 1 || w.multiplier[i] != step) break;
    int32_t c = w.current[i], e = w.end[i] < w.upper[i] ? w.end[i] : w.upper[i];
    if (c < w.lower[i] || c > e) break;
    run += (int64_t{e} - c) * step;
    step *= int64_t{w.upper[i]} - w.lower[i] + 1;
  }
  return run + 1;
}

// The element size of an object of the variable, doubled for a padded one.
int32_t object_element_size(int32_t node, EntityId v, int32_t* padded) {
  int32_t size = SemExpGetByteSize(N(node));
  *padded = 0;
  if (var_attrs(v) & IS_PADDED) {
    size *= 2;
    *padded = size;
  }
  return size;
}

// Whether a subscripted object's elements are one contiguous run: rank 0
// or 1 on both sides and a first subscript that is a stride-1 triplet over
// the dimension's own bounds.
bool one_run(int32_t node, EntityId v) {
  if (tkr_rank(node) > 1 || sym_half(v, var_f::rank) > 1) return false;
  int32_t list = cell(node, AF_subscripted_ref_ast_section_subscript_list);
  int32_t link = list > 0 ? cell(list, LIST_FIRST) : 0;
  int32_t first = link ? cell(link, LINK_ELEMENT) : 0;
  if (node_kind(first) != AST_SUBSCRIPT_TRIPLET) return false;
  EntityId d = sym_ent(v, var_f::dimension_list);
  if (!d) return false;
  int32_t status = 0, x;
  if (int32_t s = cell(first, 3)) {
    x = SemExpGetIntValue(N(s), &status, 0);
    if (status == 0 || x != 1) return false;
  }
  if (int32_t l = cell(first, 1)) {
    x = SemExpGetIntValue(N(l), &status, 0);
    if (status == 0 || (x != 0 && x != sym_word(d, dim_f::constant_lower_bound))) return false;
  }
  if (int32_t u = cell(first, 2)) {
    x = SemExpGetIntValue(N(u), &status, 0);
    if (status == 0 || (x != 0 && x != sym_word(d, dim_f::constant_upper_bound))) return false;
  }
  return true;
}

// The variable at the base of a component or substring reference.
EntityId base_variable(int32_t node) {
  while (node_kind(node) == AST_DATA_REF || node_kind(node) == AST_SUBSTRING)
    node = cell(node, 3);
  return EntityId(cell(node, 2));
}

void walk_data_object(int32_t object);

void walk_name(int32_t object) {
  EntityId v(cell(object, 2));
  check_data_variable(v, object);
  if (data_stmt_state.error) return;
  int32_t padded;
  object_element_size(object, v, &padded);
  EntityId r = new_range(0, sym_word(v, var_f::size), padded, sym_word(v, var_f::type_kind),
                         sym_word(v, var_f::constant_length));
  place_range(object, v, r, SemExpGetExtent(N(object), 0));
  if (data_stmt_state.error) return;
  add_sym_bits(v, var_f::variable_attrs, INITIALIZED);
  if (xref_on()) xref_reference(object, 4, v.v);
}

void walk_subscripted(int32_t object) {
  EntityId v(cell(object, 2));
  check_data_variable(v, object);
  if (data_stmt_state.error) return;
  int32_t padded;
  int32_t size = object_element_size(object, v, &padded);
  section_walk w;
  const EntityId mark(symtab.sym_space_top);
  if (!SemUtlEvalSubscripts(object, &w)) {
    data_error(374, object);
    return;
  }
  drop_subscript_literals(mark);
  int32_t remaining = SemExpGetExtent(N(object), 0);
  if (remaining == 1) {
    // One element (of an implied DO, most often): its records are taken
    // back when it only continued the range before it, so that such a
    // DATA statement needs no space per element.
    int32_t index = 0;
    SemUtlNextSectionElement(&w, &index);
    if (inside_object(v, int64_t{index} * size, size)) {
      EntityId r = new_range(index * size, size, padded, sym_word(v, var_f::type_kind),
                             sym_word(v, var_f::constant_length));
      place_range(object, v, r, 1);
      if (!data_stmt_state.error && placed_range_dead(r)) release_sym_records(r);
    }
    add_sym_bits(v, var_f::variable_attrs, PARTIALLY_INITIALIZED);
    return;
  }
  bool contiguous = one_run(object, v);
  const bool merges = !padded && type_of(sym_word(v, var_f::type_kind)) != TYPE_CHARACTER;
  while (remaining > 0 && !data_stmt_state.error) {
    int32_t index = 0;
    // Elements that follow each other in storage make one range, as they
    // would after merging, unless the range would meet ranges already
    // initialised: then each element keeps its own, so that only the
    // elements given twice go to the re-initialised ones.
    // (CHARACTER ranges and those of a padded variable do not merge.)
    int64_t run = contiguous || !merges ? 1 : storage_run(w);
    SemUtlNextSectionElement(&w, &index);
    int32_t n = contiguous ? remaining : 1;
    if (run > 1) {
      int64_t k = run < remaining ? run : remaining;
      if (index >= 0 && int64_t{index} * size + k * size <= int64_t{sym_word(v, var_f::size)} &&
          !meets_ring(v, int64_t{index} * size, k * size)) {
        n = static_cast<int32_t>(k);
        for (int32_t skip = 1, ignored = 0; skip < n; ++skip) SemUtlNextSectionElement(&w, &ignored);
      }
    }
    if (!inside_object(v, int64_t{index} * size, int64_t{n} * size)) break;
    EntityId r = new_range(index * size, n * size, padded, sym_word(v, var_f::type_kind),
                           sym_word(v, var_f::constant_length));
    place_range(object, v, r, n);
    remaining -= n;
  }
  add_sym_bits(v, var_f::variable_attrs, PARTIALLY_INITIALIZED);
}

void walk_substring(int32_t object) {
  EntityId v = base_variable(object);
  int32_t parent = cell(object, AF_substring_ast_parent_string);
  int32_t pair = cell(object, AF_substring_ast_substring_pair);
  int32_t lower = 1, upper = sym_word(v, var_f::constant_length), status = 0;
  if (int32_t l = cell(pair, 1)) lower = SemExpGetIntValue(N(l), &status, 0);
  if (int32_t u = cell(pair, 2)) upper = SemExpGetIntValue(N(u), &status, 0);
  check_data_variable(v, object);
  if (data_stmt_state.error) return;
  int32_t length = upper - lower + 1;
  int32_t element_length = sym_word(v, var_f::constant_length);
  int32_t count = SemExpGetExtent(N(parent), 0);
  bool component = node_kind(parent) == AST_DATA_REF;
  ref_walk rw;
  section_walk w;
  int32_t size = 0;
  if (component ? !SemUtlRefInit(parent, &rw, &size) : !SemUtlEvalSubscripts(parent, &w)) {
    data_error(374, object);
    return;
  }
  for (int32_t i = 0; i < count && !data_stmt_state.error; ++i) {
    int32_t offset = 0, index = 0;
    if (component) {
      SemUtlRefOffset(&rw, &offset);
    } else {
      SemUtlNextSectionElement(&w, &index);
      if (!inside_object(v, int64_t{index} * element_length, element_length)) break;
      offset = index * element_length;
    }
    if (!inside_object(v, int64_t{offset} + lower - 1, length)) break;
    EntityId r = new_range(offset + lower - 1, length, 0, sym_word(v, var_f::type_kind), length);
    place_range(object, v, r, 1);
  }
  add_sym_bits(v, var_f::variable_attrs, PARTIALLY_INITIALIZED);
}

void walk_component(int32_t object) {
  EntityId v = base_variable(object);
  check_data_variable(v, object);
  if (data_stmt_state.error) return;
  EntityId component(cell(cell(object, AF_data_ref_ast_part_ref), 2));
  int32_t tk = component ? sym_word(component, var_f::type_kind) : tkr_type_kind(object);
  int32_t length = component ? sym_word(component, var_f::constant_length) : 0;
  ref_walk rw;
  int32_t size = 0;
  if (!SemUtlRefInit(object, &rw, &size)) {
    data_error(374, object);
    return;
  }
  int32_t remaining = SemExpGetExtent(N(object), 0);
  while (remaining > 0 && !data_stmt_state.error) {
    int32_t offset = 0;
    SemUtlRefOffset(&rw, &offset);
    if (!inside_object(v, offset, size)) break;
    EntityId r = new_range(offset, size, 0, tk, length);
    place_range(object, v, r, 1);
    --remaining;
  }
  add_sym_bits(v, var_f::variable_attrs, PARTIALLY_INITIALIZED);
  if (xref_on()) xref_reference(object, 4, v.v);
}

void walk_list(int32_t list) {
  for_each_element_word(list, [](int32_t element) {
    if (!data_stmt_state.error) walk_data_object(element);
  });
}

int64_t read_signed(ValueId v, int32_t bytes) {
  const uint8_t* p = value_bytes(v);
  switch (bytes) {
    case 1: return static_cast<int8_t>(p[0]);
    case 2: {
      int16_t x;
      memcpy(&x, p, 2);
      return x;
    }
    default: {
      int32_t x;
      memcpy(&x, p, 4);
      return x;
    }
  }
}

// The step of an implied DO must not be zero (6129 at the step).
bool zero_step(int32_t step_node) {
  spc_report(msg::K6129_THE_VALUE_OF_THE_DO, step_node);
  data_stmt_state.error = 1;
  return true;
}

// The values of the statement are used up and 5301 said so: later trips
// of an implied DO would only place objects without values (a trip count
// of a thousand million would do so for minutes).
bool values_spent() {
  const DataStmtState& s = data_stmt_state;
  return s.value_cursor == 0 && s.repeat_left == 0 && s.report_count == 0;
}

void walk_implied_do(int32_t node) {
  int32_t var = cell(node, AF_implied_do_ast_name);
  int32_t start = cell(node, AF_implied_do_ast_start_expr), end = cell(node, AF_implied_do_ast_end_expr);
  int32_t step = cell(node, AF_implied_do_ast_step_expr);
  int32_t tk = tkr_type_kind(var);
  int32_t width = kind_of(tk);
  ValueId sv, ev, tv;
  if (!SemExpEvaluate(N(start), tk, 0, &sv) || !SemExpEvaluate(N(end), tk, 0, &ev)) {
    data_stmt_state.error = 1;
    return;
  }
  // The shared literal 1 that stands for an absent step is taken as the
  // value it is.
  if (step && step != literal_one()) {
    if (!SemExpEvaluate(N(step), tk, 0, &tv)) {
      data_stmt_state.error = 1;
      return;
    }
  } else {
    tv = get_value_table_space(width == 8 ? 8 : 4);
    if (width == 8) {
      set_value_word(tv, 0, 0);
      set_value_word(tv, 4, 1);
    } else {
      set_value_word(tv, 0, 1);
    }
  }
  if (type_of(tk) == TYPE_INTEGER && width == 8) {
    if (value_word(tv, 0) == 0 && value_word(tv, 4) == 0 && zero_step(step)) return;
    int32_t count = 0;
    f_lus_i8(value_bytes(sv), value_bytes(ev), value_bytes(tv), &count);
    if (count == -1) {
      SemMsgImpliedDoTooManyIterations(node);
      return;
    }
    if (count < 1) return;
    ValueId slot = get_value_table_space(8);
    memcpy(value_bytes(slot), value_bytes(sv), 8);
    SemExpBindDoVar(N(var), slot);
    for (int32_t i = 0; i < count && !data_stmt_state.error && !values_spent(); ++i) {
      walk_list(cell(node, AF_implied_do_ast_object_or_value_list));
      SemExpFoldOperation(AST_PLUS_OP, TYPE_INTEGER, 8, slot, tv, slot, 1, 0, 0);
    }
    SemExpUnbindDoVar(N(var));
    return;
  }
  if (width != 1 && width != 2) width = 4;
  int64_t s = read_signed(sv, width), e = read_signed(ev, width), t = read_signed(tv, width);
  if (t == 0 && zero_step(step)) return;
  // The trip count in 64 bits, so that the variable never wraps.
  int64_t count = (e - s + t) / t;
  if (count > 2147483647) {
    SemMsgImpliedDoTooManyIterations(node);
    return;
  }
  if (count < 1) return;
  ValueId slot = get_value_table_space(4);
  SemExpBindDoVar(N(var), slot);
  int64_t i = s;
  for (int64_t k = 0; k < count && !data_stmt_state.error && !values_spent(); ++k, i += t) {
    set_value_word(slot, 0, static_cast<int32_t>(i));
    walk_list(cell(node, AF_implied_do_ast_object_or_value_list));
  }
  SemExpUnbindDoVar(N(var));
}

void walk_data_object(int32_t object) {
  switch (node_kind(object)) {
    case AST_NAME: walk_name(object); break;
    case AST_SUBSCRIPTED_REF: walk_subscripted(object); break;
    case AST_SUBSTRING: walk_substring(object); break;
    case AST_DATA_REF: walk_component(object); break;
    case AST_IMPLIED_DO: walk_implied_do(object); break;
    default: break;
  }
}

// ---- the set's leftover values ----------------------------------------------------

bool values_left_over() {
  if (data_stmt_state.repeat_left != 0) return true;
  for (int32_t link = data_stmt_state.value_cursor; link; link = cell(link, LINK_NEXT)) {
    int32_t value = cell(link, LINK_ELEMENT);
    int32_t repeat = cell(value, AF_data_stmt_value_ast_repeat);
    if (!repeat) return true;
    if (!SemExpCheckContext(N(repeat), 49, default_int_tk())) return true;
    int32_t status = 0;
    int32_t r = SemExpGetIntValue(N(repeat), &status, 0);
    if (status == 0) {
      SemExpIsConstant(N(repeat));
      return true;
    }
    if (r != 0) return true;
  }
  return false;
}

bool overlaps(EntityId a, EntityId b) {
  int64_t ao = static_cast<uint32_t>(sym_word(a, obj_f::offset)), as = sym_word(a, obj_f::size);
  int64_t bo = static_cast<uint32_t>(sym_word(b, obj_f::offset)), bs = sym_word(b, obj_f::size);
  return ao < bo + bs && bo < ao + as;
}
int64_t offset_of(EntityId r) { return static_cast<uint32_t>(sym_word(r, obj_f::offset)); }
int64_t end_of(EntityId r) { return offset_of(r) + sym_word(r, obj_f::size); }

void link_after(EntityId x, EntityId r) {
  sym_word(r, obj_f::next) = sym_word(x, obj_f::next);
  set_sym_ent(x, obj_f::next, r);
}

// The bytes the re-initialised ring of a variable covers, as disjoint
// spans (start to end), so that a new range is tested against the ring
// without walking it.  Keyed by the object head; `last` is the ring's last
// record when the spans were made (another one: made again from the ring).
struct ReinitCover {
  int32_t last = 0;
  std::map<int64_t, int64_t> spans;
};
std::unordered_map<int32_t, ReinitCover> reinit_covers;

void cover_add(ReinitCover& c, int64_t from, int64_t to) {
  if (to <= from) return;
  auto it = c.spans.upper_bound(from);
  if (it != c.spans.begin() && std::prev(it)->second >= from) {
    --it;
    from = it->first;
  }
  while (it != c.spans.end() && it->first <= to) {
    to = std::max(to, it->second);
    it = c.spans.erase(it);
  }
  c.spans[from] = to;
}

ReinitCover& reinit_cover(EntityId head) {
  EntityId last = sym_ent(head, objhead_f::second_list);
  ReinitCover& c = reinit_covers[head.v];
  if (c.last != last.v) {
    c.spans.clear();
    c.last = last.v;
    EntityId z = last;
    int guard = 0;
    while (z && ++guard < 100000000) {
      z = sym_ent(z, obj_f::next);
      cover_add(c, offset_of(z), end_of(z));
      if (z == last) break;
    }
  }
  return c;
}

bool reinit_cover_hits(EntityId head, EntityId r) {
  int64_t from = offset_of(r), to = end_of(r);
  if (to <= from) return false;
  const ReinitCover& c = reinit_cover(head);
  auto it = c.spans.upper_bound(from);
  if (it != c.spans.begin() && std::prev(it)->second > from) return true;
  return it != c.spans.end() && it->first < to;
}

void report_overlap(int32_t node, EntityId head, EntityId r) {
  if (data_stmt_state.report_overlap) {
    data_constraint_message(291, node);
    data_stmt_state.report_overlap = 0;
  }
  EntityId last = sym_ent(head, objhead_f::second_list);
  ReinitCover& c = reinit_cover(head);
  if (!last) {
    set_sym_ent(r, obj_f::next, r);
  } else {
    link_after(last, r);
  }
  set_sym_ent(head, objhead_f::second_list, r);
  cover_add(c, offset_of(r), end_of(r));
  c.last = r.v;
}

}  // namespace

void data_reset_unit() {
  data_stmt_state = DataStmtState{};
  reinit_covers.clear();
}

void data_stmt_names(int32_t stmt) { for_each_object(stmt, enter_object_names); }

void data_stmt_objects(int32_t stmt) {
  for_each_object(stmt, [](int32_t object) {
    if (node_kind(object) == AST_NAME) {
      int32_t name = spc_name_id(object);
      EntityId e = lookup_entity_in_current_scope(name);
      if (!e) {
        create_variable(name, name);
        return;
      }
      if (entity_kind(e) != VARIABLE_KIND || !untyped(e)) return;
      give_implicit_type(e);
      if (xref_on()) xref_reference(object, 1, e.v);
    } else if (node_kind(object) == AST_IMPLIED_DO) {
      EntityId v(cell(cell(object, AF_implied_do_ast_name), 2));
      if (v && entity_kind(v) == VARIABLE_KIND && kind_of(sym_word(v, var_f::type_kind)) == 0) apply_implicit_type(v);
    }
  });
}

void sem_data_stmt(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_data_stmt_ast_data_stmt_set_list), [](int32_t set) {
    int32_t values = cell(set, AF_data_stmt_set_ast_data_stmt_value_list);
    data_stmt_state = DataStmtState{};
    data_stmt_state.value_cursor = values > 0 ? cell(values, LIST_FIRST) : 0;
    data_stmt_state.report_count = 1;
    data_stmt_state.report_overlap = 1;
    for_each_element_word(cell(set, AF_data_stmt_set_ast_data_stmt_object_list), [](int32_t object) {
      if (data_stmt_state.error) return;
      data_stmt_state.error = check_data_object(object) ? 0 : 1;
      if (!data_stmt_state.error) walk_data_object(object);
    });
    if (data_stmt_state.error) return;
    if (values_left_over() && data_stmt_state.report_count == 1) data_constraint_message(5302, set);
  });
}

void insert_init_range(int32_t node, EntityId v, EntityId r) {
  EntityId head = sym_ent(v, var_f::object_list);
  if (!head) {
    head = alloc_sym_record(OBJECT_HEAD_KIND, entity_kind_info[OBJECT_HEAD_KIND].bytes);
    set_sym_ent(v, var_f::object_list, head);
    set_sym_ent(head, objhead_f::first_list, r);
    set_sym_ent(r, obj_f::next, r);
    return;
  }
  // A range over bytes that an earlier re-initialisation set is itself a
  // re-initialisation: it joins that ring after it, so that the ring keeps
  // the order in which the source gives the values.
  if (sym_ent(head, objhead_f::second_list) && reinit_cover_hits(head, r)) {
    report_overlap(node, head, r);
    return;
  }
  EntityId x = sym_ent(head, objhead_f::first_list);
  if (!x) {
    set_sym_ent(head, objhead_f::first_list, r);
    set_sym_ent(r, obj_f::next, r);
    return;
  }
  if (sym_ent(x, obj_f::next) == x) {
    if (offset_of(r) == offset_of(x) || overlaps(r, x)) {
      report_overlap(node, head, r);
      return;
    }
    link_after(x, r);
    if (end_of(r) <= offset_of(x)) {
      set_sym_ent(head, objhead_f::first_list, r);
      merge_init_range(r);
    } else {
      merge_init_range(x);
    }
    return;
  }
  EntityId start = x;
  do {
    EntityId y = sym_ent(x, obj_f::next);
    if (offset_of(y) < offset_of(x)) {
      // The step from the highest range back to the lowest.
      if (offset_of(r) == offset_of(x) || offset_of(r) == offset_of(y)) break;
      if (offset_of(r) > offset_of(x)) {
        if (overlaps(r, x)) break;
        link_after(x, r);
        merge_init_range(x);
        set_sym_ent(head, objhead_f::first_list, x);
        return;
      }
      if (offset_of(r) < offset_of(y)) {
        if (end_of(r) > offset_of(y)) break;
        link_after(x, r);
        merge_init_range(r);
        set_sym_ent(head, objhead_f::first_list, r);
        return;
      }
    } else if (offset_of(x) <= offset_of(r) && offset_of(r) <= offset_of(y)) {
      if (overlaps(r, x) || end_of(r) > offset_of(y)) break;
      link_after(x, r);
      merge_init_range(r);
      merge_init_range(x);
      set_sym_ent(head, objhead_f::first_list, merge_init_range(x));
      return;
    }
    x = y;
  } while (x != start);
  report_overlap(node, head, r);
}

EntityId merge_init_range(EntityId a) {
  EntityId b = sym_ent(a, obj_f::next);
  if (b == a || end_of(a) != offset_of(b) || sym_word(a, obj_f::type_kind) != sym_word(b, obj_f::type_kind) ||
      type_of(sym_word(a, obj_f::type_kind)) == TYPE_CHARACTER)
    return b;
  // B's runs follow A's; the runs at the seam join when their values match.
  EntityId b_last = sym_ent(b, obj_f::value_list);
  if (b_last) {
    EntityId run = sym_ent(b_last, val_f::next);
    for (;;) {
      EntityId next = sym_ent(run, val_f::next);
      bool last = run == b_last;
      set_sym_ent(run, val_f::next, NO_ENTITY);
      append_init_value(a, run);
      if (last) break;
      run = next;
    }
  }
  sym_word(a, obj_f::size) += sym_word(b, obj_f::size);
  sym_word(a, obj_f::padded_size) += sym_word(b, obj_f::padded_size);
  sym_word(a, obj_f::length) += sym_word(b, obj_f::length);
  sym_word(a, obj_f::next) = sym_word(b, obj_f::next);
  data_stmt_state.absorbed = b;
  data_stmt_state.absorber = a;
  return a;
}
