// The check of one actual argument against the dummy it is associated
// with, the type extensions that accept an actual of another type, the
// comparison of a procedure passed as an actual with its dummy procedure,
// and the checks deferred to the end of the unit for dummies that may
// still turn out to be procedures.
#include <cstdint>
#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/semutl.h"
#include "sema/stmt/stmt.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "support/options.h"

using semexp::kind;
using semexp::rank;
using semexp::symref;
using semexp::type_kind;

namespace {

// Unit lifetime: the head of the deferred checks (volatile_arg records of
// four AST cells: the reference's name token, the actual, the dummy, the
// next record), most recent first.  Emptied by check_deferred_args at the
// end of every unit, before the cell pool is reset.
uint32_t volatile_arg_head = 0;

// The numbers are 64 bits wide because a total character count can exceed 32 bits. The named
// strings keep the text alive until log_message returns.
void log_ints(int msg, NodeId at, int64_t a, int64_t b) {
  SRC_POS from, to;
  node_span(at, &from, &to);
  std::string x = std::to_string(a), y = std::to_string(b);
  log_message(msg, from, to, x.c_str(), y.c_str());
}

bool standard_level() { return (file_options.langlvl.value & 3) != 0; }

// A VARIABLE that is a function result stands for its function.
EntityId procedure_of(EntityId p) {
  if (p && entity_kind(p) == VARIABLE_KIND && sym_ent(p, var_f::function)) return sym_ent(p, var_f::function);
  return p;
}

bool is_variable(EntityId e) { return e && entity_kind(e) == VARIABLE_KIND; }

uint32_t vattrs(EntityId v) { return sym_bits(v, var_f::variable_attrs); }
uint32_t dattrs(EntityId d) { return sym_bits(d, dummy_f::dummy_arg_attrs); }
uint32_t pattrs(EntityId p) { return sym_bits(p, proc_f::procedure_attrs); }

// Yields false when the base of the designator is not a variable, so callers need no test of their
// own.
bool base_has(NodeId a, uint32_t bit) {
  EntityId b = symref(SemUtlGetBaseAi(a));
  return is_variable(b) && (vattrs(b) & bit);
}

// Extents are compared only where both sides have constant bounds: A(10) against B(12) disagrees,
// A(10) against B(N) passes. The walk ends with the shorter list, so callers must compare the
// ranks first, as both do through same_type_and_rank.
bool shapes_agree(EntityId a, EntityId b) {
  EntityId x = sym_ent(a, var_f::dimension_list), y = sym_ent(b, var_f::dimension_list);
  constexpr uint32_t both = LOWER_IS_CONSTANT | UPPER_IS_CONSTANT;
  for (; x && y; x = sym_ent(x, dim_f::next), y = sym_ent(y, dim_f::next)) {
    if ((sym_bits(x, dim_f::attrs) & both) == both && (sym_bits(y, dim_f::attrs) & both) == both &&
        sym_word(x, dim_f::extent) != sym_word(y, dim_f::extent))
      return false;
  }
  return true;
}

// Tells whether a procedure's argument list may be compared; check_dummy_procedure stops before
// the arguments if either side fails this.
bool is_defined_or_interface(EntityId p) {
  int k = entity_kind(p);
  return (k == SUBROUTINE_KIND || k == FUNCTION_KIND || k == ENTRY_KIND) &&
         (pattrs(p) & (DEFINED_PROCEDURE | INTERFACE_PROCEDURE));
}

// An ENTRY counts as whatever its owner is, so an entry in a function compares as a function.
int procedure_kind(EntityId p) {
  int k = entity_kind(p);
  if (k == ENTRY_KIND && entity_owner(p)) return entity_kind(entity_owner(p));
  return k;
}

// A null node keeps the check silent, which the nested comparison in check_dummy_procedure relies
// on.
void report_procedure(int msg, NodeId node) {
  if (node) log_about(msg, node);
}

}  // namespace

// A zero expr_length means that no length expression is recorded; only then do the callers read
// constant_length.
bool has_constant_char_length(EntityId v) {
  return type_of(sym_word(v, var_f::type_kind)) == TYPE_CHARACTER && !(vattrs(v) & ASSUMED_SIZE_STRING) &&
         sym_word(v, var_f::expr_length) == 0;
}

// Looks through the last part of a component reference and the parent of a substring, so x%a(3)
// and a(3)(1:2) both qualify, while a substring of a plain scalar name does not.
bool is_array_element_designator(NodeId a) {
  if (rank(a) != 0) return false;
  switch (kind(a)) {
    case AST_SUBSCRIPTED_REF: return true;
    case AST_DATA_REF: return is_array_element_designator(get_field(a, FLD_data_ref_ast_part_ref));
    case AST_SUBSTRING: return is_array_element_designator(get_field(a, FLD_substring_ast_parent_string));
    default: return false;
  }
}

// Reached from check_dummy_actual when the basic types differ. Nonzero means the actual is
// accepted, possibly after conversion, and 0 makes the caller report the mismatch.
int32_t check_arg_type_extension(NodeId a, int32_t dt) {
  int32_t at = type_kind(a);
  int atype = type_of(at), akind = kind_of(at);
  int dtype = type_of(dt), dkind = kind_of(dt);
  if (atype == TYPE_BYTE && (dt == 257 || dt == 1025 || dt == 1281)) return 1;
  if (dtype == TYPE_BYTE && (at == 257 || at == 1025 || at == 1281)) return 1;
  // A dummy of kind 0 takes any kind; otherwise the kinds must be equal. INTEGER and LOGICAL are
  // exchanged whether or not intlog is set: the option only decides whether SemMsgTypeNotLogical
  // or SemMsgTypeNotNumeric is called.
  if (atype == TYPE_LOGICAL && dtype == TYPE_INTEGER && (akind == dkind || dkind == 0)) {
    if (!file_options.intlog.value) SemMsgTypeNotLogical(a.word());
    return 1;
  }
  if (atype == TYPE_INTEGER && dtype == TYPE_LOGICAL && (akind == dkind || dkind == 0)) {
    if (!file_options.intlog.value) SemMsgTypeNotNumeric(a.word());
    return 1;
  }
  // A conversion needs a definite kind, so the codes 256 and 512, INTEGER and REAL with kind 0,
  // are replaced by the default kind of their type.
  int32_t target = dt;
  if (dt == 256) target = make_type_kind(TYPE_INTEGER, default_integer_kind);
  if (dt == 512) target = make_type_kind(TYPE_REAL, default_real_kind);
  if (atype == TYPE_TYPELESS && dtype != TYPE_DERIVED) return convert_actual_arg(a, target, -1);
  if (at == 1281 && dtype != TYPE_DERIVED) {
    if (standard_level()) log_about(msg::K5591_USE_OF_A_CHARACTER_CONSTANT, a);
    return convert_actual_arg(a, target, -1);
  }
  return 0;
}

// Runs the tests in order from the nature of the argument to its type, length, rank and intent.
// Most failures only clear valid, so one actual can draw several messages.
int32_t check_dummy_actual(EntityId d, NodeId a, int32_t intrinsic) {
  int32_t valid = 1;
  if (dattrs(d) & ALT_RETURN) {
    if (kind(a) != AST_LABEL) {
      log_about(msg::K5443_MUST_BE_AN_ALTERNATE_RETURN, a);
      valid = 0;
    }
    return valid;
  }
  if (entity_kind(d) != DUMMY_VARIABLE_KIND) {
    // A dummy procedure.
    if (kind(a) != AST_NAME) {
      log_about(msg::K5433_ACTUAL_ARGUMENT_MUST_BE_AN, a);
      return 0;
    }
    // Inside a function its own name may refer to the result variable; procedure_of turns that
    // back into the function.
    EntityId p = procedure_of(symref(a));
    bool ok = false;
    if (p) {
      int pk = entity_kind(p);
      // The procedure attributes are read just for kinds that have them; an EXTERNAL name is
      // accepted below by its kind alone.
      uint32_t at = (pk == SUBROUTINE_KIND || pk == FUNCTION_KIND || pk == ENTRY_KIND) ? pattrs(p) : 0;
      ok = pk == EXTERNAL_KIND || (pk == ENTRY_KIND && (at & (MODULE_PROCEDURE | EXTERNAL_PROCEDURE))) ||
           ((pk == SUBROUTINE_KIND || pk == FUNCTION_KIND) &&
            (at & (MODULE_PROCEDURE | IS_DUMMY_PROCEDURE | EXTERNAL_PROCEDURE | INTRINSIC_PROCEDURE)));
    }
    if (!ok) {
      log_about(msg::K5433_ACTUAL_ARGUMENT_MUST_BE_AN, a);
      return 0;
    }
    EntityId q = procedure_of(sym_ent(d, dummy_f::dummy_arg));
    // With nothing known about the dummy procedure there is nothing further to compare.
    if (!q) return valid;
    int qk = entity_kind(q), pk = entity_kind(p);
    // A dummy described by an interface skips the two loose kind tests below and goes straight to
    // the full comparison, which has its own message for a function paired with a subroutine.
    bool q_interface = (qk == FUNCTION_KIND || qk == SUBROUTINE_KIND) && (pattrs(q) & INTERFACE_PROCEDURE);
    if (qk == FUNCTION_KIND && !q_interface) {
      // An ENTRY is a function if it has a result. An EXTERNAL name passes because its kind does
      // not say which of the two it is.
      if (!(pk == FUNCTION_KIND || (pk == ENTRY_KIND && sym_ent(p, proc_f::result)) || pk == EXTERNAL_KIND ||
            names_dummy_procedure(a))) {
        log_about(msg::K5441_MUST_BE_A_FUNCTION_OR, a);
        valid = 0;
      }
    } else if (qk == SUBROUTINE_KIND && !q_interface) {
      if (!(pk == SUBROUTINE_KIND || (pk == ENTRY_KIND && !sym_ent(p, proc_f::result)) || pk == EXTERNAL_KIND ||
            names_dummy_procedure(a))) {
        log_about(msg::K5442_MUST_BE_A_SUBROUTINE_OR, a);
        valid = 0;
      }
    }
    if ((qk == FUNCTION_KIND || qk == SUBROUTINE_KIND) && valid) valid = check_dummy_procedure(p, q, a);
    return valid;
  }

  // A data object.
  EntityId v = sym_ent(d, dummy_f::dummy_arg);
  if (!is_variable(v)) return 1;
  if (kind(a) == AST_LABEL || (kind(a) == AST_NAME && !is_variable(symref(a)))) {
    log_about(msg::K5422_ACTUAL_ARGUMENT_MUST_BE_A, a);
    return 1;
  }
  int32_t at = type_kind(a);
  int atype = type_of(at), akind = kind_of(at), arank = rank(a);
  int32_t dt = sym_word(v, var_f::type_kind);
  int dtype = type_of(dt), dkind = kind_of(dt), drank = sym_half(v, var_f::rank);
  // A zero type leaves the dummy open to every type, just as a zero kind below leaves it open to
  // every kind of its type.
  if (dtype != 0) {
    if (atype != dtype) {
      if (!check_arg_type_extension(a, dt)) {
        log_about(msg::K5423_ACTUAL_ARGUMENT_TYPE_AND_KIND, a);
        valid = 0;
      }
    } else if (dtype == TYPE_DERIVED) {
      // For an expression of derived type, SemExpCharLength delivers the type's entity instead of
      // a length.
      if (!is_equiv_type(sym_ent(v, var_f::type), SemExpCharLength(a))) {
        log_about(msg::K5423_ACTUAL_ARGUMENT_TYPE_AND_KIND, a);
        valid = 0;
      }
    } else if (dkind != 0 && akind != dkind) {
      // A kind mismatch does not reject an intrinsic's argument here; associate_args still runs
      // Check_Args over the whole list.
      if (intrinsic) return 1;
      log_about(msg::K5423_ACTUAL_ARGUMENT_TYPE_AND_KIND, a);
      valid = 0;
    }
  }
  // The remaining rules on length, pointer, rank and intent are not applied to intrinsics.
  if (intrinsic) return valid;

  uint32_t va = vattrs(v);
  int32_t dlen = sym_word(v, var_f::constant_length);
  if (has_constant_char_length(v) && dt == 1281 && at == 1281) {
    int32_t alen = SemExpGetLen(a);
    // A length of -1 is treated as unknown and skips the comparisons.
    if (alen != -1) {
      if (drank != 0 && (va & ASSUMED_SHAPE_ARRAY)) {
        // An assumed-shape dummy takes the actual element by element, so the lengths must be
        // equal, not merely sufficient.
        if (alen != dlen) {
          log_ints(msg::K5424_ACTUAL_ARGUMENT_CHARACTER, a, alen, dlen);
          valid = 0;
        }
      } else if (drank == 0 && arank == 0) {
        // A longer scalar is acceptable, a shorter one is not: a dummy of length 5 rejects an
        // actual of length 3 and takes one of length 8.
        if (dlen > alen) {
          log_ints(msg::K5425_ACTUAL_ARGUMENT_CHARACTER, a, alen, dlen);
          valid = 0;
        }
      } else if (drank != 0 && !(va & (ASSUMED_SHAPE_ARRAY | DEFERRED_SHAPE_ARRAY))) {
        int32_t n = SemExpGetExtent(a, 0);
        // Here the storage as a whole counts, not the elements. Six elements of length 5 supply 30
        // characters, too few for a dummy of size 40. The product is formed in 64 bits to avoid
        // overflow, and a negative extent skips the test.
        int64_t total = int64_t{n} * alen;
        if (n >= 0 && static_cast<uint32_t>(sym_word(v, var_f::size)) > static_cast<uint64_t>(total)) {
          log_ints(msg::K5425_ACTUAL_ARGUMENT_CHARACTER, a, total, static_cast<uint32_t>(sym_word(v, var_f::size)));
          valid = 0;
        }
      }
    }
  }
  if (va & POINTER_OBJECT) {
    // A reference to a function that returns a pointer serves as well as a pointer object.
    if (!SemUtlIsAttrForExpAi(a, POINTER_OBJECT, 0) && !SemUtlIsPointerFunctionRef(a)) {
      log_about(msg::K5426_ACTUAL_ARGUMENT_MUST_BE_A, a);
      valid = 0;
    }
    if (arank != drank) {
      log_ints(msg::K5428_ACTUAL_ARGUMENT_RANK_OF_MUST, a, arank, drank);
      valid = 0;
    }
    // Pointer lengths must be equal, so a longer actual that passed the scalar test above is
    // rejected here.
    if (dtype == TYPE_CHARACTER && atype == TYPE_CHARACTER && has_constant_char_length(v)) {
      int32_t alen = SemExpGetLen(a);
      if (alen != -1 && alen != dlen) {
        log_ints(msg::K5427_ACTUAL_ARGUMENT_CHARACTER, a, alen, dlen);
        valid = 0;
      }
    }
  }
  if (arank == 0 && drank != 0) {
    // A scalar may start an array dummy only as an element of an array whose elements follow one
    // another in storage. Assumed-shape and pointer arrays do not guarantee that and are refused.
    if (!is_array_element_designator(a) || base_has(a, ASSUMED_SHAPE_ARRAY) ||
        SemUtlIsAttrForExpAi(a, POINTER_OBJECT, 0)) {
      log_about(msg::K5429_ACTUAL_ARGUMENT_MUST_NOT_BE, a);
      valid = 0;
    }
  }
  // The procedure may store into such a dummy, so the actual must be definable and must not itself
  // be an IN dummy.
  if (dattrs(d) & (OUT | INOUT)) {
    NodeId vector = NO_NODE;
    if (!SemExpIsDefinable(a) || SemExpFindArrayArgument(a, &vector) || SemUtlIsAttrForExpAi(a, IN, 1)) {
      log_about(msg::K5430_ACTUAL_ARGUMENT_MUST_BE, a);
      valid = 0;
    }
  }
  if (va & ASSUMED_SHAPE_ARRAY) {
    // An assumed-shape dummy takes its shape from the actual. A scalar has none, and a whole
    // assumed-size array lacks its last extent; the test for a bare name lets sections of such an
    // array through.
    if (arank == 0 || (kind(a) == AST_NAME && base_has(a, ASSUMED_SIZE_ARRAY))) {
      log_about(msg::K5431_ACTUAL_ARGUMENT_MUST_NOT_BE, a);
      valid = 0;
    }
    if (arank != drank) {
      log_about(msg::K5451_RANK_OF_ACTUAL_ARGUMENT_RANK, a);
      valid = 0;
    }
  }
  if (drank == 0 && arank != 0) {
    log_about(msg::K5432_ACTUAL_ARGUMENT_MUST_BE_SCALAR, a);
    valid = 0;
  }
  return valid;
}

// ---- dummy procedures -----------------------------------------------------------

int32_t types_interchangeable(EntityId a, EntityId b) {
  // Equal codes agree at once, and a zero code on either side agrees with everything.
  int32_t c = sym_word(a, var_f::type_kind), d = sym_word(b, var_f::type_kind);
  if (c == d || c == 0 || d == 0) return 1;
  int ct = type_of(c), dt = type_of(d), dk = kind_of(d);
  bool pair = (file_options.intlog.value && ((ct == TYPE_INTEGER && dt == TYPE_LOGICAL) ||
                                              (ct == TYPE_LOGICAL && dt == TYPE_INTEGER))) ||
              (dt == TYPE_BYTE && (ct == TYPE_BYTE || c == 257 || c == 1025 || c == 1281)) ||
              (ct == TYPE_BYTE && (dt == TYPE_BYTE || ((dt == TYPE_INTEGER || dt == TYPE_LOGICAL ||
                                                         dt == TYPE_CHARACTER) &&
                                                        (dk == 1 || dk == 0))));
  if (!pair) return 0;
  // The kind still has to fit: under intlog, INTEGER(4) agrees with LOGICAL(4) but not with
  // LOGICAL(2). Only the second argument may leave its kind open with 0, so the order of the
  // arguments matters.
  return dk == 0 || dk == kind_of(c) ? 1 : 0;
}

int32_t same_type_and_rank(EntityId a, EntityId b) {
  if (sym_half(a, var_f::rank) != sym_half(b, var_f::rank)) return 0;
  int32_t c = sym_word(a, var_f::type_kind), d = sym_word(b, var_f::type_kind);
  if (c == 0 || d == 0) return 1;
  // A derived type never agrees with an intrinsic one, and two derived types are compared by
  // is_equiv_type, since their codes are the same for every such type.
  if (c == DERIVED_TYPE_CODE || d == DERIVED_TYPE_CODE)
    return c == d && is_equiv_type(sym_ent(a, var_f::type), sym_ent(b, var_f::type)) ? 1 : 0;
  return c == d || types_interchangeable(a, b) ? 1 : 0;
}

int32_t same_result_characteristics(EntityId a, EntityId b) {
  // If either result is not a variable, the two agree only when they are the same entity, which
  // includes both being null.
  if (!is_variable(a) || !is_variable(b)) return a == b ? 1 : 0;
  if (!same_type_and_rank(a, b)) return 0;
  if (type_of(sym_word(a, var_f::type_kind)) == TYPE_CHARACTER) {
    // The exclusive or leaves the bit set when just one side has it; the attribute tests below
    // work the same way.
    if ((vattrs(a) ^ vattrs(b)) & ASSUMED_SIZE_STRING) return 0;
    if (has_constant_char_length(a) && has_constant_char_length(b) &&
        sym_word(a, var_f::constant_length) != sym_word(b, var_f::constant_length))
      return 0;
  }
  if ((vattrs(a) ^ vattrs(b)) & POINTER_OBJECT) return 0;
  // The ranks are already equal here and a pointer has no fixed extents, so the shapes need no
  // comparison.
  if (vattrs(a) & POINTER_OBJECT) return 1;
  return shapes_agree(a, b) ? 1 : 0;
}

int32_t same_dummy_characteristics(EntityId xa, EntityId xd) {
  EntityId a = sym_ent(xa, dummy_f::dummy_arg), b = sym_ent(xd, dummy_f::dummy_arg);
  // Handles data dummies alone; check_dummy_procedure compares dummy procedures by calling itself.
  if (!is_variable(a) || !is_variable(b)) return 0;
  if (!same_type_and_rank(a, b) || !shapes_agree(a, b)) return 0;
  if ((vattrs(a) ^ vattrs(b)) & (ASSUMED_SHAPE_ARRAY | ASSUMED_SIZE_ARRAY | ASSUMED_SIZE_STRING)) return 0;
  if (type_of(sym_word(a, var_f::type_kind)) == TYPE_CHARACTER && has_constant_char_length(a) &&
      has_constant_char_length(b) && sym_word(a, var_f::constant_length) != sym_word(b, var_f::constant_length))
    return 0;
  // Intent and OPTIONAL are attributes of the dummy entity, while the pointer and target bits
  // below belong to its variable.
  if ((dattrs(xa) ^ dattrs(xd)) & (IN | OUT | INOUT | OPTIONAL_ARG)) return 0;
  if ((vattrs(a) ^ vattrs(b)) & (POINTER_OBJECT | TARGET_OBJECT)) return 0;
  return 1;
}

int32_t check_dummy_procedure(EntityId p, EntityId q, NodeId node) {
  int kp = procedure_kind(p), kq = procedure_kind(q);
  auto is_proc = [](int k) { return k == SUBROUTINE_KIND || k == FUNCTION_KIND; };
  // If either side cannot be classed as a subroutine or function, no mismatch can be shown and the
  // pair is accepted.
  if (!is_proc(kp) || !is_proc(kq)) return 1;
  if (kp != kq) {
    report_procedure(msg::K5436_ACTUAL_ARGUMENT_AND_DUMMY, node);
    return 0;
  }
  if (kp == FUNCTION_KIND && !same_result_characteristics(sym_ent(p, proc_f::result), sym_ent(q, proc_f::result))) {
    report_procedure(msg::K5437_THE_FUNCTION_RESULT_ATTRIBUTES, node);
    return 0;
  }
  // The argument lists are compared only when both are known from a definition or an interface.
  // Kind and result have already been checked, so those still count for the others.
  if (!is_defined_or_interface(p) || !is_defined_or_interface(q)) return 1;
  if (sym_half(p, proc_f::num_args) != sym_half(q, proc_f::num_args)) {
    report_procedure(msg::K5438_DUMMY_PROCEDURE_INTERFACE, node);
    return 0;
  }
  int position = 1;
  EntityId ca = sym_ent(p, proc_f::arg_list), cd = sym_ent(q, proc_f::arg_list);
  for (; ca && cd; ca = sym_ent(ca, list_f::next), cd = sym_ent(cd, list_f::next), ++position) {
    EntityId xa = sym_ent(ca, list_f::symbol_reference), xd = sym_ent(cd, list_f::symbol_reference);
    if (!xa || !xd) continue;
    bool ra = dattrs(xa) & ALT_RETURN, rd = dattrs(xd) & ALT_RETURN;
    if (ra != rd) {
      if (node) {
        SRC_POS from, to;
        node_span(node, &from, &to);
        std::string pos = std::to_string(position);
        log_message(msg::K5440_THIS_ACTUAL_ARGUMENT_DOES_NOT, from, to, entity_name_text(q), pos.c_str());
      }
      continue;
    }
    // Two alternate returns have no type or attributes to compare.
    if (ra) continue;
    EntityId ya = sym_ent(xa, dummy_f::dummy_arg), yd = sym_ent(xd, dummy_f::dummy_arg);
    // Supplies both the message and the result 0. The names may be missing, so empty text stands
    // in for a null entity.
    auto differ = [&]() {
      if (node) {
        SRC_POS from, to;
        node_span(node, &from, &to);
        log_message(msg::K5439_THIS_ACTUAL_ARGUMENT_DOES_NOT, from, to, entity_name_text(q),
                    ya ? entity_name_text(ya) : "", yd ? entity_name_text(yd) : "");
      }
      return 0;
    };
    if (entity_kind(xa) != entity_kind(xd) || !ya || !yd || entity_kind(ya) != entity_kind(yd)) return differ();
    int ky = entity_kind(ya);
    if (ky == VARIABLE_KIND) {
      if (!same_dummy_characteristics(xa, xd)) return differ();
    } else if (ky == SUBROUTINE_KIND || ky == FUNCTION_KIND) {
      // The inner comparison gets no node and stays silent; a difference at any depth shows up as
      // one message about the outer dummy.
      if (((dattrs(xa) ^ dattrs(xd)) & OPTIONAL_ARG) || !check_dummy_procedure(ya, yd, NO_NODE)) return differ();
    }
  }
  return 1;
}

int32_t names_procedure(NodeId node) {
  if (kind(node) != AST_NAME) return 0;
  EntityId e = symref(node);
  if (!e) return 0;
  switch (entity_kind(e)) {
    case SUBROUTINE_KIND:
    case FUNCTION_KIND:
    case ENTRY_KIND:
    case EXTERNAL_KIND:
    case DUMMY_PROCEDURE_KIND:
    case DUMMY_SUBROUTINE_KIND:
    case DUMMY_FUNCTION_KIND: return 1;
    default: return 0;
  }
}

// Recognises a subroutine or function entity that is itself a dummy of the enclosing unit, as when
// a procedure passes on one it received.
int32_t names_dummy_procedure(NodeId node) {
  if (kind(node) != AST_NAME) return 0;
  EntityId e = symref(node);
  if (!e || (entity_kind(e) != FUNCTION_KIND && entity_kind(e) != SUBROUTINE_KIND)) return 0;
  return (pattrs(e) & IS_DUMMY_PROCEDURE) ? 1 : 0;
}

// Has to run before associate_args sees a reference to p, because the bit set here is what sends a
// pair to the queue instead of an immediate check.
void mark_possible_dummy_procedures(EntityId p) {
  if (!p) return;
  int k = entity_kind(p);
  if (k != SUBROUTINE_KIND && k != FUNCTION_KIND && k != ENTRY_KIND) return;
  // An interface body states what its dummies are, so nothing is left open.
  if (pattrs(p) & INTERFACE_PROCEDURE) return;
  for (EntityId c = sym_ent(p, proc_f::arg_list); c; c = sym_ent(c, list_f::next)) {
    EntityId d = sym_ent(c, list_f::symbol_reference);
    if (!d || (dattrs(d) & ALT_RETURN)) continue;
    EntityId v = sym_ent(d, dummy_f::dummy_arg);
    if (!v) continue;
    // A dummy already settled as a data object can be checked at once.
    if (is_variable(v) && is_known_variable(v) && is_data_object(v)) continue;
    add_sym_bits(d, dummy_f::dummy_arg_attrs, MAY_BE_PROCEDURE);
  }
}

// ---- deferred checks --------------------------------------------------------------

void queue_volatile_arg(EntityId dummy, NodeId actual, TokenId token) {
  // Index 0 ends the chain, so a record must never have that index.
  uint32_t r = new_ast_node(4, "volatile_arg");
  ast_cell(r) = token.word();
  ast_cell(r + 1) = actual.word();
  ast_cell(r + 2) = dummy.v;
  ast_cell(r + 3) = static_cast<int32_t>(volatile_arg_head);
  volatile_arg_head = r;
}

void check_deferred_args() {
  for (uint32_t r = volatile_arg_head; r != 0; r = static_cast<uint32_t>(ast_cell(r + 3)))
    check_dummy_actual(EntityId(ast_cell(r + 2)), NodeId::from_word(ast_cell(r + 1)), 0);
  volatile_arg_head = 0;
}

// Forgets the queue without checking it. The head must not outlive the cell pool, or the next walk
// would follow indices into reused cells.
void procref_reset_unit() { volatile_arg_head = 0; }
