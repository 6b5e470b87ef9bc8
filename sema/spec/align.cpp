// HPF ALIGN: the alignee, the align target and one align spec per align
// subscript, with the affine decomposition stride * dummy + offset of a
// subscript that uses an align dummy.
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "sema/expr/analyze.h"
#include "sema/semstmt.h"
#include "sema/spec/data.h"
#include "sema/spec/cellforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

using spc_ast::cell;
using spc_ast::node_kind;
using spc_ast::set_cell;
NodeId N(int32_t n) { return NodeId::from_word(n); }
int32_t default_int_tk() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }
bool check_int(int32_t n) { return SemExpCheckContext(N(n), 46, default_int_tk()) != 0; }

const char* const kInvalidSubscript = "Invalid expression used as an align subscript.";

// The align dummy that the decomposition met last.
EntityId current_align_dummy;

// ---- marks ------------------------------------------------------------------------
// A node of a subscript that holds an align dummy has the type byte of its
// TKR word set to 1; expression analysis takes such a node as analysed.

bool marked(int32_t n) { return n > 0 && (cell(n, 1) & 0xff) != 0; }
// Only the low byte changes; the other 24 bits of the word stay. marked accepts any nonzero value
// in that byte, so mark_walk has to see a subscript before expression analysis gives its nodes
// types.
void mark(int32_t n) { set_cell(n, 1, static_cast<int32_t>((static_cast<uint32_t>(cell(n, 1)) & ~0xffu) | 1u)); }
void unmark(int32_t n) { set_cell(n, 1, static_cast<int32_t>(static_cast<uint32_t>(cell(n, 1)) & ~0xffu)); }

// Looks in the current scope only and insists on a statement entity, so a variable of the same
// name in an outer scope, or an ordinary local one, is not taken for an align dummy.
EntityId align_dummy_of(int32_t name) {
  EntityId e = lookup_entity_in_current_scope(spc_name_id(name));
  if (e && entity_kind(e) == VARIABLE_KIND && (sym_bits(e, var_f::variable_attrs) & IS_STMT_ENTITY)) return e;
  return NO_ENTITY;
}

int op_kind(int32_t operation) { return node_kind(cell(operation, AF_operation_ast_op)); }

// -1 an invalid use, 0 no align dummy, 1 a candidate.
int mark_walk(int32_t n) {
  // Every operand is walked even when the first one already decides the result: the affine check
  // and the decomposition find the dummy by following marks down the tree, and repeated dummies
  // are reported on the way.
  switch (node_kind(n)) {
    case AST_NAME: {
      EntityId d = align_dummy_of(n);
      if (!d) return 0;
      // The referenced bit belongs to the dummy's entity and clear_marks leaves it alone, so it
      // carries over from one subscript to the next. With subscripts (J, J) the second J is
      // reported, stays unmarked and then counts as an ordinary name.
      if (aux_attrs(d) & HPF_DUMMY_REFERENCED) {
        hpf_report(n, "Align dummy already appearred elsewhere in the align subscript.");
        return 0;
      }
      set_aux_attrs(d, aux_attrs(d) | HPF_DUMMY_REFERENCED);
      mark(n);
      return 1;
    }
    case AST_PARENTHESIZED_EXPR: {
      int32_t inner = cell(n, AF_parenthesized_expr_ast_expr);
      int r = mark_walk(inner);
      if (marked(inner)) mark(n);
      return r;
    }
    case AST_BINARY_OP: {
      int32_t l = cell(n, AF_operation_ast_left_expr), r = cell(n, AF_operation_ast_right_expr);
      int rl = mark_walk(l), rr = mark_walk(r);
      if (marked(l) || marked(r)) mark(n);
      if (rl == -1 || rr == -1) return -1;
      if (rl == 0 && rr == 0) return 0;
      // The operator matters only when a dummy occurs below it: N/2 has already returned 0 and is
      // left to the ordinary integer check, 2*J gives 1 and J/2 gives -1.
      int k = op_kind(n);
      return k == AST_STAR_OP || k == AST_PLUS_OP || k == AST_MINUS_OP ? 1 : -1;
    }
    case AST_UNARY_OP: {
      int32_t operand = cell(n, AF_operation_ast_left_expr);
      int r = mark_walk(operand);
      if (marked(operand)) mark(n);
      if (r == -1) return -1;
      int k = op_kind(n);
      if (marked(operand) && k != AST_UNARY_MINUS_OP && k != AST_UNARY_PLUS_OP) return -1;
      return r;
    }
    case AST_SUBSTRING:
    case AST_DATA_REF: {
      mark_walk(cell(n, 3));
      mark_walk(cell(n, 4));
      if (!marked(cell(n, 3)) && !marked(cell(n, 4))) return 0;
      mark(n);
      return -1;
    }
    case AST_SUBSCRIPTED_REF:
    case AST_FUNCTION_REF:
    case AST_STRUCTURE_CONSTRUCTOR: {
      // A dummy inside an argument or subscript cannot be written as stride * dummy + offset: M(J)
      // gives -1, while M(3) gives 0 and stays an ordinary expression.
      int head = mark_walk(cell(n, 3));
      bool element_marked = false;
      for_each_element_word(cell(n, 4), [&](int32_t e) {
        mark_walk(e);
        if (marked(e)) element_marked = true;
      });
      if (element_marked) mark(n);
      return head == 1 || element_marked ? -1 : 0;
    }
    case AST_ARRAY_CONSTRUCTOR:
    case AST_IMPLIED_DO: {
      bool element_marked = false;
      for_each_element_word(cell(n, 3), [&](int32_t e) {
        mark_walk(e);
        if (marked(e)) element_marked = true;
      });
      if (!element_marked) return 0;
      mark(n);
      return -1;
    }
    default: return 0;
  }
}

// Visits the same node kinds as mark_walk and must be kept in step with it. A mark left on a
// rejected subscript would make the later check_int of the whole expression take that node as
// analysed.
void clear_marks(int32_t n) {
  switch (node_kind(n)) {
    case AST_NAME: unmark(n); break;
    case AST_PARENTHESIZED_EXPR:
      unmark(n);
      clear_marks(cell(n, AF_parenthesized_expr_ast_expr));
      break;
    case AST_BINARY_OP:
      unmark(n);
      clear_marks(cell(n, AF_operation_ast_left_expr));
      clear_marks(cell(n, AF_operation_ast_right_expr));
      break;
    case AST_UNARY_OP:
      unmark(n);
      clear_marks(cell(n, AF_operation_ast_left_expr));
      break;
    case AST_SUBSTRING:
    case AST_DATA_REF:
      unmark(n);
      clear_marks(cell(n, 3));
      clear_marks(cell(n, 4));
      break;
    case AST_SUBSCRIPTED_REF:
    case AST_FUNCTION_REF:
    case AST_STRUCTURE_CONSTRUCTOR:
      unmark(n);
      clear_marks(cell(n, 3));
      for_each_element_word(cell(n, 4), clear_marks);
      break;
    case AST_ARRAY_CONSTRUCTOR:
    case AST_IMPLIED_DO:
      unmark(n);
      for_each_element_word(cell(n, 3), clear_marks);
      break;
    default: break;
  }
}

// ---- the affine check ------------------------------------------------------------

bool reject(int32_t n, bool report) {
  if (report) hpf_report(n, kInvalidSubscript);
  return false;
}
bool affine_sum(int32_t n, bool report);

// The lowest of three levels: a primary is a marked name or a parenthesized sum, a term is a
// primary or a product, and a sum is a term, a signed term, or an addition or subtraction.
bool affine_primary(int32_t n, bool report) {
  if (node_kind(n) == AST_NAME) return marked(n);
  if (node_kind(n) == AST_PARENTHESIZED_EXPR) return affine_sum(cell(n, AF_parenthesized_expr_ast_expr), report);
  return reject(n, report);
}

bool affine_term(int32_t n, bool report) {
  // The narrower form is tried silently, because its failure only means that the wider forms below
  // are still to be tested. The caller's report flag is used for the form finally chosen.
  if (affine_primary(n, false)) return true;
  if (node_kind(n) == AST_BINARY_OP && op_kind(n) == AST_STAR_OP) {
    int32_t l = cell(n, AF_operation_ast_left_expr);
    // Only the side holding the dummy is followed; the other side ends up in the stride or offset,
    // where check_int tests it. Products group to the left, so 2*J*3 is (2*J)*3: the left side is
    // again a term, while a right side can only be a primary.
    if (marked(l)) return affine_term(l, report);
    return affine_primary(cell(n, AF_operation_ast_right_expr), report);
  }
  return reject(n, report);
}

// As with products, the left operand may itself be a sum and the right one only a term: -J+3 is
// (-J)+3, so the left side is checked as a sum and there matches the signed term.
bool affine_sum(int32_t n, bool report) {
  if (affine_term(n, false)) return true;
  if (node_kind(n) == AST_UNARY_OP && (op_kind(n) == AST_UNARY_MINUS_OP || op_kind(n) == AST_UNARY_PLUS_OP))
    return affine_term(cell(n, AF_operation_ast_left_expr), report);
  if (node_kind(n) == AST_BINARY_OP && (op_kind(n) == AST_PLUS_OP || op_kind(n) == AST_MINUS_OP)) {
    int32_t l = cell(n, AF_operation_ast_left_expr);
    if (marked(l)) return affine_sum(l, report);
    return affine_term(cell(n, AF_operation_ast_right_expr), report);
  }
  return reject(n, report);
}

// ---- the decomposition into stride * dummy + offset ------------------------------

struct Affine {
  // Stride and offset are AST node indexes, not numbers. 0 stands for an absent part: no dummy in
  // the expression for the stride, a zero constant for the offset. ok turns false when the
  // expression does not have the expected form.
  int32_t stride = 0;
  int32_t offset = 0;
  bool ok = true;
};

// The shared literal node of 1; the parser makes it for every unit, and
// ast_int_one gives it its literal entity.
int32_t literal_one() {
  // The coefficient of a bare dummy has to be a real node, since a stride of 0 means that there is
  // no dummy.
  int32_t one = ast_int_one();
  return one ? one : static_cast<int32_t>(ast_int_one_node);
}

// A binary minus cannot serve as the operator of a negation, as operators are told apart by their
// node kind. The new node takes over word 3 of the original operator.
int32_t negation_operator(int32_t op) {
  int32_t n = static_cast<int32_t>(new_ast_node(4, "operator_ast"));
  set_cell(n, 0, AST_UNARY_MINUS_OP);
  set_cell(n, 3, cell(op, 3));
  return n;
}

Affine decompose_sum(int32_t n);

Affine decompose_factor(int32_t n) {
  Affine a;
  if (node_kind(n) == AST_NAME) {
    if (marked(n)) {
      // The dummy is handed to hpf_process_subscript_use through this variable, not in the result.
      current_align_dummy = align_dummy_of(n);
      a.stride = literal_one();
    } else {
      a.offset = n;
    }
    return a;
  }
  if (node_kind(n) == AST_PARENTHESIZED_EXPR) return decompose_sum(cell(n, AF_parenthesized_expr_ast_expr));
  a.ok = false;
  return a;
}

Affine decompose_term(int32_t n) {
  if (node_kind(n) != AST_BINARY_OP) return decompose_factor(n);
  Affine a;
  int32_t op = cell(n, AF_operation_ast_op);
  if (node_kind(op) != AST_STAR_OP) {
    a.ok = false;
    return a;
  }
  int32_t l = cell(n, AF_operation_ast_left_expr), r = cell(n, AF_operation_ast_right_expr);
  Affine left, right;
  // The side without the dummy is taken whole as an offset and is not decomposed further.
  if (marked(l)) {
    left = decompose_term(l);
    right.offset = r;
  } else {
    left.offset = l;
    right = decompose_factor(r);
  }
  a.ok = left.ok && right.ok;
  // Multiplies out the product. For (J+3)*2 the left side has stride 1 and offset 3, which gives
  // stride 1*2 and offset 3*2. The node of the 2 then hangs under both products, so it is shared
  // and not copied.
  if (left.stride) {
    a.stride = hpf_new_binary_ast(left.stride, right.offset, op);
    a.offset = hpf_new_binary_ast(left.offset, right.offset, op);
  } else if (right.stride) {
    a.stride = hpf_new_binary_ast(right.stride, left.offset, op);
    a.offset = hpf_new_binary_ast(right.offset, left.offset, op);
  } else {
    a.offset = hpf_new_binary_ast(left.offset, right.offset, op);
  }
  return a;
}

Affine decompose_sum(int32_t n) {
  int32_t op = cell(n, AF_operation_ast_op);
  if (node_kind(n) == AST_UNARY_OP && (node_kind(op) == AST_UNARY_MINUS_OP || node_kind(op) == AST_UNARY_PLUS_OP)) {
    // The sign applies to both parts: -(J+3) gives stride -1 and offset -3, each as a unary
    // operation on the node.
    Affine a = decompose_term(cell(n, AF_operation_ast_left_expr));
    a.stride = hpf_new_unary_ast(a.stride, op);
    a.offset = hpf_new_unary_ast(a.offset, op);
    return a;
  }
  if (node_kind(n) == AST_BINARY_OP && (node_kind(op) == AST_PLUS_OP || node_kind(op) == AST_MINUS_OP)) {
    int32_t l = cell(n, AF_operation_ast_left_expr), r = cell(n, AF_operation_ast_right_expr);
    Affine left, right;
    if (marked(l)) {
      left = decompose_sum(l);
      right.offset = r;
    } else {
      left.offset = l;
      right = decompose_term(r);
    }
    Affine a;
    a.ok = left.ok && right.ok;
    // A dummy on the right of a minus has its stride negated. For 4 - 2*J the right side has
    // stride 1*2 and no offset, so the result is stride -(1*2) and offset 4.
    if (left.stride) a.stride = left.stride;
    else if (node_kind(op) == AST_PLUS_OP) a.stride = right.stride;
    else if (right.stride) a.stride = hpf_new_unary_ast(right.stride, negation_operator(op));
    a.offset = hpf_new_binary_ast(left.offset, right.offset, op);
    return a;
  }
  return decompose_term(n);
}

int32_t new_operation(int kind, int32_t op, int32_t left, int32_t right) {
  int32_t n = static_cast<int32_t>(new_ast_node(6, "operation_ast"));
  set_cell(n, 0, kind);
  set_cell(n, AF_operation_ast_op, op);
  set_cell(n, AF_operation_ast_left_expr, left);
  set_cell(n, AF_operation_ast_right_expr, right);
  return n;
}

// The hook between alignee, target and specs: every combination is
// accepted.
bool consistent(EntityId, EntityId, EntityId) { return true; }

void record(EntityId alignee, EntityId target, EntityId specs) {
  if (!consistent(alignee, target, specs)) return;
  EntityId d = hpf_create_descriptor_entry(alignee);
  set_sym_ent(d, hpfd_f::target, target);
  set_sym_ent(d, hpfd_f::align_spec_list, specs);
}

}  // namespace

// An operand of 0 means the constant zero, and the operation is simplified instead of building a
// node: 0 + b is b, a - 0 is a, and a product with 0 is 0. A node is built only when both operands
// are present.
int32_t hpf_new_binary_ast(int32_t a, int32_t b, int32_t op) {
  switch (node_kind(op)) {
    case AST_PLUS_OP:
      if (!a) return b;
      if (!b) return a;
      return new_operation(AST_BINARY_OP, op, a, b);
    case AST_MINUS_OP:
      // Zero minus b needs a negation: J - 3 has no offset on its left side, so its offset becomes
      // -3.
      if (!a) return b ? hpf_new_unary_ast(b, negation_operator(op)) : 0;
      if (!b) return a;
      return new_operation(AST_BINARY_OP, op, a, b);
    case AST_STAR_OP:
      if (!a || !b) return 0;
      return new_operation(AST_BINARY_OP, op, a, b);
    case AST_SLASH_OP:
      if (!a) return 0;
      if (!b) fatal_error("Internal error in hpf_new_binary_ast: divide by zero.");
      return new_operation(AST_BINARY_OP, op, a, b);
    default: return 0;
  }
}

// Unary plus returns the operand itself, and the negation of an absent operand stays absent.
int32_t hpf_new_unary_ast(int32_t operand, int32_t op) {
  if (node_kind(op) == AST_UNARY_PLUS_OP) return operand;
  if (!operand) return 0;
  return new_operation(AST_UNARY_OP, op, operand, 0);
}

// Result 1 leaves the marks in place, because the decomposition that follows reads them. The two
// invalid outcomes clear them before returning 0; when no dummy was found there are none to clear.
int32_t hpf_is_subscript_use(int32_t e) {
  int rc = mark_walk(e);
  switch (rc) {
    case -1:
      clear_marks(e);
      hpf_report(e, kInvalidSubscript);
      return 0;
    case 0: return 0;
    case 1:
      if (affine_sum(e, true)) return 1;
      clear_marks(e);
      return 0;
    default: fatal_error("hpf_is_subscript_use: bad return code.");
  }
}

void hpf_process_subscript_use(EntityId spec, int32_t e) {
  // Reset first so that a dummy left from an earlier subscript cannot be mistaken for this one's.
  // A subscript accepted by hpf_is_subscript_use must set it again.
  current_align_dummy = NO_ENTITY;
  Affine a = decompose_sum(e);
  if (!current_align_dummy) fatal_error("hpf_process_subscript_use: bad align dummy.");
  bool stride_ok = a.ok && check_int(a.stride);
  // Tested even when the stride has failed, so that both parts get their check.
  bool offset_ok = a.ok && check_int(a.offset);
  if (stride_ok && offset_ok) {
    sym_word(spec, align_f::align_stride) = a.stride;
    sym_word(spec, align_f::align_offset) = a.offset;
    sym_word(spec, align_f::align_source_dim) = sym_word(current_align_dummy, var_f::hil_dict);
    // Assigned, not added: it replaces the HPF_ALIGN_SPEC_EXPR bit that the caller set beforehand.
    // The error path below keeps that bit and adds the error.
    sym_word(spec, align_f::align_spec_attrs) = static_cast<int32_t>(HPF_ALIGN_SPEC_SUBSCRIPT_USE);
  } else {
    add_sym_bits(spec, align_f::align_spec_attrs, HPF_ALIGN_SPEC_ERROR);
  }
}

EntityId hpf_create_align_spec_entry(int32_t sources, int32_t subscripts) {
  // The parser keeps both lists in source order: the chain and the source
  // positions follow the source.
  number_align_dummies(sources);
  // Ordinal of the next triplet: the nth triplet belongs to the nth colon among the align sources.
  int32_t colons = 1;
  EntityId first, last;
  bool failed = false;
  for_each_element_word(subscripts, [&](int32_t subscript) {
    int32_t e = cell(subscript, AF_align_subscript_ast_expr);
    EntityId spec = insert_entity(0, HPF_ALIGN_SPEC_KIND, entity_kind_info[HPF_ALIGN_SPEC_KIND].bytes);
    sym_word(spec, align_f::align_spec_expr) = e;
    // -1 means that no source dimension is tied to this subscript; it stays so for a star and for
    // an expression without a dummy. Triplets store a position counted from 1.
    sym_word(spec, align_f::align_source_dim) = -1;
    switch (node_kind(e)) {
      case AST_STAR: add_sym_bits(spec, align_f::align_spec_attrs, HPF_ALIGN_SPEC_STAR); break;
      case AST_SUBSCRIPT_TRIPLET: {
        add_sym_bits(spec, align_f::align_spec_attrs, HPF_ALIGN_SPEC_SUBSCRIPT_TRIPLET);
        int32_t stride = cell(e, AF_subscript_triplet_ast_stride_expr);
        int32_t lower = cell(e, AF_subscript_triplet_ast_lbound_expr);
        bool ok = check_int(stride);
        // check_int comes first in the condition so that the lower bound is checked even after a
        // bad stride.
        ok = check_int(lower) && ok;
        if (!ok) add_sym_bits(spec, align_f::align_spec_attrs, HPF_ALIGN_SPEC_ERROR);
        sym_word(spec, align_f::align_stride) = stride;
        sym_word(spec, align_f::align_offset) = lower;
        // position counts all sources and seen only the colons. With sources (:, J, :) the first
        // triplet finds position 1 and the second position 3.
        int32_t position = 0, seen = 0, found = 0;
        for_each_element_word(sources, [&](int32_t source) {
          ++position;
          if (node_kind(source) == AST_COLON_ALIGN_SOURCE && ++seen == colons && !found) found = position;
        });
        ++colons;
        if (found) {
          sym_word(spec, align_f::align_source_dim) = found;
        } else {
          hpf_report(e, "This is no corresponding align source for the subscript.");
          add_sym_bits(spec, align_f::align_spec_attrs, HPF_ALIGN_SPEC_ERROR);
        }
        break;
      }
      default:
        add_sym_bits(spec, align_f::align_spec_attrs, HPF_ALIGN_SPEC_EXPR);
        // This test has to precede check_int, which must see the expression without marks. A valid
        // use is never checked as a whole, only through its stride and offset.
        if (hpf_is_subscript_use(e)) {
          hpf_process_subscript_use(spec, e);
          // The decomposition is also stored in the subscript's node, so that the tree carries it
          // as well as the entity.
          set_cell(subscript, AF_align_subscript_ast_multiplier, sym_word(spec, align_f::align_stride));
          set_cell(subscript, AF_align_subscript_ast_constant, sym_word(spec, align_f::align_offset));
        } else if (!check_int(e)) {
          add_sym_bits(spec, align_f::align_spec_attrs, HPF_ALIGN_SPEC_ERROR);
        }
        break;
    }
    // One bad subscript does not end the loop: the rest are still checked and reported, and the
    // whole chain is then withheld from the caller.
    if (sym_bits(spec, align_f::align_spec_attrs) & HPF_ALIGN_SPEC_ERROR) failed = true;
    if (last) set_sym_ent(last, align_f::next_align_spec, spec);
    else first = spec;
    last = spec;
  });
  unbind_align_dummies(sources);
  return failed ? NO_ENTITY : first;
}

// Each step that yields no entity ends the directive, so a descriptor is recorded only when
// alignee, target and all specs are good.
void hpf_align_directive(int32_t directive) {
  EntityId alignee = hpf_resolve_alignee(cell(directive, AF_align_directive_ast_name));
  if (!alignee) return;
  int32_t stuff = cell(directive, AF_align_directive_ast_align_attribute_stuff);
  int32_t spec = cell(stuff, AF_align_attribute_stuff_ast_align_spec);
  EntityId target = hpf_resolve_align_target(cell(spec, AF_align_spec_ast_name));
  if (!target) return;
  EntityId specs = hpf_create_align_spec_entry(cell(stuff, AF_align_attribute_stuff_ast_align_source_list),
                                               cell(spec, AF_align_spec_ast_align_subscript_list));
  if (!specs) return;
  record(alignee, target, specs);
}

// Target and specs are worked out once, so their errors are reported once, and all alignees of the
// list share the same spec chain. A bad alignee is skipped without affecting the others.
void hpf_align_list(int32_t list, int32_t stuff) {
  int32_t spec = cell(stuff, AF_align_attribute_stuff_ast_align_spec);
  EntityId target = hpf_resolve_align_target(cell(spec, AF_align_spec_ast_name));
  if (!target) return;
  EntityId specs = hpf_create_align_spec_entry(cell(stuff, AF_align_attribute_stuff_ast_align_source_list),
                                               cell(spec, AF_align_spec_ast_align_subscript_list));
  if (!specs) return;
  for_each_element_word(list, [&](int32_t decl) {
    EntityId alignee = hpf_resolve_alignee(cell(decl, AF_entity_decl_ast_name));
    if (alignee) record(alignee, target, specs);
  });
}

// The name is traced to the variable behind it: a dummy variable gives its dummy argument, a
// function or external its result. A procedure whose result is absent or not a variable is
// reported.
EntityId hpf_resolve_alignee(int32_t name) {
  EntityId e = lookup_entity(spc_name_id(name));
  if (!e) {
    hpf_report(name, "Alignee is not accessible in this context.");
    return NO_ENTITY;
  }
  switch (entity_kind(e)) {
    case VARIABLE_KIND: return e;
    case DUMMY_VARIABLE_KIND: return sym_ent(e, dummy_f::dummy_arg);
    case FUNCTION_KIND:
    case EXTERNAL_KIND: {
      EntityId r = sym_ent(e, proc_f::result);
      if (r && entity_kind(r) == VARIABLE_KIND) return r;
      break;
    }
    default: break;
  }
  hpf_report(name, "Alignee must be a variable.");
  return NO_ENTITY;
}

EntityId hpf_resolve_align_target(int32_t name) {
  EntityId e = lookup_entity(spc_name_id(name));
  if (!e) {
    hpf_report(name, "Align target is not accessible in this context.");
    return NO_ENTITY;
  }
  // The replacement may yield no entity, for instance an external without a result, so the test
  // below checks e again before asking for its kind. Unlike an alignee, a target may also be a
  // template.
  if (entity_kind(e) == DUMMY_VARIABLE_KIND) e = sym_ent(e, dummy_f::dummy_arg);
  else if (entity_kind(e) == FUNCTION_KIND || entity_kind(e) == EXTERNAL_KIND) e = sym_ent(e, proc_f::result);
  if (e && (entity_kind(e) == HPF_TEMPLATE_DESCRIPTOR_KIND || entity_kind(e) == VARIABLE_KIND)) return e;
  hpf_report(name, "Align target must be a template or a variable.");
  return NO_ENTITY;
}
