// Generic interfaces after pass 2: the MODULE PROCEDURE names of each
// generic block, the rules for the specifics of defined operators and of
// defined assignment, the ambiguity test between specifics, and the
// specific lists of the generic entities.
#include "diag/msgnames.h"
#include "sema/expr/operators.h"
#include "sema/expr/handleforms.h"
#include "sema/intrin/intrinsic.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"

using namespace spc_ast;

// Builds the specific list of each generic interface in a program part. Module procedure names are
// resolved first and stored on their name nodes; then those names, followed by the interface
// bodies, go through one common path. That path applies the operator or assignment rules where the
// generic is one of these, then compares the candidate with each specific already in the list, and
// appends it only if it can be told apart. Because each accepted specific becomes a rival for the
// next one, the order of processing decides which of two ambiguous procedures is reported.
static_assert(dummy_f::dummy_arg == 5 && dummy_f::dummy_arg_attrs == 7);

namespace {

// An ENTRY has one kind for both forms, so its result word decides: nonzero makes it a function,
// zero a subroutine. The two predicates are therefore never both true for one entity.
bool is_function(EntityId p) {
  int k = entity_kind(p);
  return k == FUNCTION_KIND || (k == ENTRY_KIND && sym_word(p, proc_f::result) != 0);
}
bool is_subroutine(EntityId p) {
  int k = entity_kind(p);
  return k == SUBROUTINE_KIND || (k == ENTRY_KIND && sym_word(p, proc_f::result) == 0);
}

// The dummy-argument entities of a procedure, in order.
struct Dummies {
  // Holds two slots because operators and assignments take at most two operands. A count of 2
  // means "two or more", so the callers check num_args before they rely on it.
  EntityId at[2];
  int count = 0;
};
Dummies first_dummies(EntityId p) {
  Dummies d;
  for (EntityId c = sym_ent(p, proc_f::arg_list); c && d.count < 2; c = sym_ent(c, list_f::next))
    d.at[d.count++] = sym_ent(c, list_f::symbol_reference);
  return d;
}

// Gives no bits for a missing dummy, which lets callers test an absent second operand without a
// separate check.
uint32_t dattrs(EntityId d) { return d ? sym_bits(d, dummy_f::dummy_arg_attrs) : 0; }

// The variable of a data dummy (0 for a dummy procedure).
EntityId data_variable(EntityId d) {
  if (!d) return NO_ENTITY;
  EntityId v = entity_kind(d) == DUMMY_VARIABLE_KIND ? sym_ent(d, dummy_f::dummy_arg) : NO_ENTITY;
  return v && entity_kind(v) == VARIABLE_KIND ? v : NO_ENTITY;
}

// A missing variable has type code 0 and rank 0, so a unary operator's absent operand can go
// through the same code as a real one.
int type_code(EntityId v) { return v ? type_of(sym_word(v, var_f::type_kind)) : 0; }
int rank_of(EntityId v) { return v ? sym_half(v, var_f::rank) : 0; }

// The name of a procedure for messages: its intrinsic name when it stands
// for an intrinsic procedure.
const char* specific_name(EntityId p) {
  int32_t intrinsic = sym_word(p, proc_f::intrin_name);
  return intrinsic ? intrinsic_name(intrinsic) : entity_name_text(p);
}

const char* spec_text(int32_t spec) { return token_node_text(spec); }

// Whether two dummies can be told apart.
bool dummies_differ(EntityId a, EntityId b) {
  EntityId va = data_variable(a), vb = data_variable(b);
  // A data object and a dummy procedure always differ, while two dummy procedures never do,
  // whatever their interfaces are.
  if (!va != !vb) return true;
  if (!va) return false;
  if (rank_of(va) != rank_of(vb)) return true;
  int32_t ta = sym_word(va, var_f::type_kind), tb = sym_word(vb, var_f::type_kind);
  constexpr int32_t BYTE_CODE = 0x601;
  // Differing type codes normally settle the matter, but BYTE_CODE matches the one-byte types. For
  // example, 0x601 against 0x101 does not distinguish the dummies, while 0x601 against 0x402 does,
  // as 0x402 is not in is_one_byte_type.
  if (ta != tb) {
    if (ta != BYTE_CODE && tb != BYTE_CODE) return true;
    EntityId other = ta == BYTE_CODE ? vb : va;
    if (!is_one_byte_type(other)) return true;
  }
  // Derived types share one code, so their type entities must be compared too. If either type
  // entity is absent, the dummies count as indistinguishable.
  if (ta == DERIVED_TYPE_CODE && tb == DERIVED_TYPE_CODE) {
    EntityId da = sym_ent(va, var_f::type), db = sym_ent(vb, var_f::type);
    if (da && db && !is_equiv_type(da, db)) return true;
  }
  return false;
}

// Makes both distinctness tests succeed at once for two intrinsics, so they are never reported as
// ambiguous with each other.
bool both_intrinsic(EntityId p, EntityId q) {
  return (sym_bits(p, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE) &&
         (sym_bits(q, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE);
}

}  // namespace

int is_not_op(int32_t op) { return node_kind(op) == AST_NOT_OP; }
// Plus, minus and defined operators may have one operand or two, and NOT takes one; the operators
// left over require exactly two.
int is_two_operand_op(int32_t op) {
  int k = node_kind(op);
  return k != AST_DEFINED_OP && k != AST_PLUS_OP && k != AST_MINUS_OP && k != AST_NOT_OP;
}
int is_one_byte_type(EntityId v) {
  int32_t tk = sym_word(v, var_f::type_kind);
  return tk == 0x101 || tk == 0x401 || tk == 0x501 || tk == 0x601;
}

void check_generic_interfaces(int32_t part) {
  for_each_element_word(cell(part, AF_program_part_ast_generic_interface_list), [](int32_t iface) {
    int32_t spec = cell(iface, AF_interface_block_ast_generic_spec);
    EntityId g(cell(spec, 2));
    if (!g) return;
    set_semantic_stmt_position(iface);
    int member = 0;
    // Must run before the candidates are considered: it clears the symbol reference of each name
    // that fails, and the lambda below skips such names without a second message.
    for_each_element_word(cell(iface, AF_interface_block_ast_module_procedure_stmt_list),
                          [g, &member](int32_t stmt) { resolve_module_procedures(stmt, g, &member); });
    auto consider = [g, spec](int32_t name_node) {
      EntityId candidate(symref(name_node));
      if (!candidate) return;
      int k = node_kind(spec);
      if (k == AST_DEFINED_ASSIGNMENT) {
        if (!check_assignment_specific(spec, candidate, name_node)) return;
      } else if (k != AST_NAME) {
        // A plain generic name has no rules for its specifics here and goes straight on to the
        // ambiguity test.
        if (!check_operator_specific(spec, candidate, name_node)) return;
      }
      add_specific_if_distinct(g, candidate, name_node);
    };
    for_each_element_word(cell(iface, AF_interface_block_ast_module_procedure_stmt_list), [&](int32_t stmt) {
      for_each_element_word(cell(stmt, AF_module_procedure_stmt_ast_name_list), consider);
    });
    for_each_element_word(cell(iface, AF_interface_block_ast_interface_body_list), [&](int32_t body) {
      int k = node_kind(body);
      if (k != AST_SUBROUTINE_UNIT && k != AST_FUNCTION_UNIT) return;
      int32_t stmt = cell(body, AF_unit_ast_unit_stmt);
      int32_t name_node =
          k == AST_SUBROUTINE_UNIT ? cell(stmt, AF_subroutine_stmt_ast_name) : cell(stmt, AF_function_stmt_ast_name);
      // The lambda reads the candidate from a name node, so the body's own entity is first copied
      // to the name in its SUBROUTINE or FUNCTION statement.
      set_symref(name_node, cell(body, AF_unit_ast_symref));
      consider(name_node);
    });
    // Inside a module, a generic that shares its name with a hidden specific must list that
    // procedure in a MODULE PROCEDURE statement of this block; member stays 0 when no such name
    // was seen.
    if (entity_kind(g) == GENERIC_PROCEDURE_KIND && sym_word(g, generic_f::hidden_specific) &&
        entity_kind(current_scope()) == MODULE_KIND && member == 0)
      spc_report(msg::K4279_MUST_NOT_BE_THE_NAME, spec, spec_text(spec));
  });
}

void resolve_module_procedures(int32_t stmt, EntityId g, int* member) {
  bool is_public = entity_kind(current_scope()) == MODULE_KIND && (entity_attrs(g) & PUBLIC_ENTITY);
  for_each_element_word(cell(stmt, AF_module_procedure_stmt_ast_name_list), [&](int32_t name_node) {
    int32_t name = spc_name_id(name_node);
    // Set before the name is validated, so a refused procedure with the generic's name still
    // counts and does not draw the message about the generic as well.
    if (name == entity_name(g)) *member = 1;
    EntityId e = lookup_hidden_specific(name);
    // Cleared at the start and set only after the last check, so that each early return leaves the
    // name without a candidate.
    set_symref(name_node, 0);
    if (!spc_usable_entity(e, name_node)) return;
    // A module function may be found through its result variable; the procedure itself is one link
    // further.
    if (e && entity_kind(e) == VARIABLE_KIND) e = sym_ent(e, var_f::function);
    int k = e ? entity_kind(e) : 0;
    if (!e || !(k == SUBROUTINE_KIND || k == FUNCTION_KIND || k == ENTRY_KIND) ||
        !(sym_bits(e, proc_f::procedure_attrs) & MODULE_PROCEDURE)) {
      spc_report(msg::MUST_BE_A_MODULE_PROCEDURE, name_node, name_node_text(name_node));
      return;
    }
    // A public generic would make the procedure reachable outside the module, where the private
    // type of its argument is not accessible.
    if (is_public && (sym_bits(e, proc_f::procedure_attrs) & MP_WITH_PRIVATE_ARG)) {
      spc_report(msg::K4105_MODULE_PROCEDURE_MUST_NOT_BE, name_node, entity_name_text(e), entity_name_text(g));
      return;
    }
    set_symref(name_node, e.v);
  });
}

int check_operator_specific(int32_t spec, EntityId candidate, int32_t name_node) {
  EntityId g(cell(spec, 2));
  if (!g || !candidate) return 0;
  const char* cname = entity_name_text(candidate);
  const char* op = spec_text(spec);
  if (!is_function(candidate)) {
    spc_report(msg::K4262_SUBROUTINE_MUST_NOT_BE_USED, name_node, cname, op);
    return 0;
  }
  // The full count is tested here, since first_dummies stops at two and could not reveal a third
  // argument.
  int n = sym_half(candidate, proc_f::num_args);
  if (n == 0 || n > 2) {
    spc_report(msg::K4265_SPECIFIC_PROCEDURE_MUST_HAVE, name_node, cname, op);
    return 0;
  }
  if (is_not_op(spec) && n != 1) {
    spc_report(msg::K4263_SPECIFIC_PROCEDURE_MUST_HAVE, name_node, cname, op);
    return 0;
  }
  if (is_two_operand_op(spec) && n != 2) {
    spc_report(msg::K4264_SPECIFIC_PROCEDURE_MUST_HAVE, name_node, cname, op);
    return 0;
  }
  Dummies d = first_dummies(candidate);
  EntityId da = d.at[0], db = d.count > 1 ? d.at[1] : NO_ENTITY;
  // A dummy procedure is not a data object: such a candidate cannot
  // define an operator.
  if ((da && !data_variable(da)) || (db && !data_variable(db))) {
    spc_report(msg::K4259_DUMMY_ARGUMENTS_MUST_BE_DATA, name_node, cname, op);
    return 0;
  }
  EntityId result = sym_ent(candidate, proc_f::result);
  // From here to the loop below, problems are reported but the candidate stays accepted, so it
  // still takes part in the conflict and ambiguity tests.
  if (result && (sym_bits(result, var_f::variable_attrs) & ASSUMED_SIZE_STRING))
    spc_report(msg::K4258_ASSUMED_LENGTH_CHARACTER, name_node, cname, op);
  if (!(dattrs(da) & IN) || (db && !(dattrs(db) & IN)))
    spc_report(msg::K4267_DUMMY_ARGUMENTS_MUST_BE_INTENT, name_node, cname, op);
  for (EntityId x : {da, db}) {
    if (!x || !(dattrs(x) & OPTIONAL_ARG)) continue;
    spc_report(msg::K4266_DUMMY_ARGUMENT_MUST_NOT_BE, name_node, entity_name_text(x), cname, op);
    // Once reported, the bit is removed so that the dummy counts as required. The ambiguity test
    // skips optional dummies, and leaving the bit would make this operand useless for telling
    // specifics apart.
    clear_sym_bits(x, dummy_f::dummy_arg_attrs, OPTIONAL_ARG);
  }
  EntityId va = data_variable(da), vb = data_variable(db);
  int ta = type_code(va), tb = type_code(vb);
  int kind = node_kind(spec);
  bool conflict;
  // A function may not redefine an operation the language already has. With one operand its type
  // is passed for both sides. Derived types and defined operators have no intrinsic meaning, so
  // they never conflict.
  if (!db) conflict = ta != TYPE_DERIVED && kind != AST_DEFINED_OP && SemExpIsIntrinsicOperation(kind, ta, ta);
  else
    conflict = (rank_of(va) == 0 || rank_of(vb) == 0 || rank_of(va) == rank_of(vb)) && ta != TYPE_DERIVED &&
               tb != TYPE_DERIVED && kind != AST_DEFINED_OP && SemExpIsIntrinsicOperation(kind, ta, tb);
  if (conflict) {
    spc_report(msg::K4260_FUNCTION_CONFLICTS_WITH, name_node, cname, op);
    return 0;
  }
  return 1;
}

int check_assignment_specific(int32_t, EntityId candidate, int32_t name_node) {
  if (!candidate) return 0;
  const char* cname = entity_name_text(candidate);
  if (is_function(candidate)) {
    spc_report(msg::K4268_FUNCTION_MUST_NOT_BE_USED, name_node, cname);
    return 0;
  }
  if (sym_half(candidate, proc_f::num_args) != 2) {
    spc_report(msg::K4269_SPECIFIC_PROCEDURE_MUST_HAVE, name_node, cname);
    return 0;
  }
  Dummies d = first_dummies(candidate);
  EntityId da = d.at[0], db = d.count > 1 ? d.at[1] : NO_ENTITY;
  // Alternate returns and dummy procedures are not data objects.
  if ((dattrs(da) & ALT_RETURN) || (dattrs(db) & ALT_RETURN) || !data_variable(da) || !data_variable(db)) {
    spc_report(msg::K4270_DUMMY_ARGUMENTS_MUST_BE_DATA, name_node, cname);
    return 0;
  }
  for (EntityId x : {da, db}) {
    // Neither entity can be zero here, because the data_variable test above has already refused a
    // missing operand.
    if (!(dattrs(x) & OPTIONAL_ARG)) continue;
    spc_report(msg::K4271_DUMMY_ARGUMENT_MUST_NOT_BE, name_node, entity_name_text(x), cname);
    clear_sym_bits(x, dummy_f::dummy_arg_attrs, OPTIONAL_ARG);
  }
  // The first dummy receives the value and the second supplies it. A wrong intent is reported
  // without rejecting the candidate.
  if (!(dattrs(da) & (OUT | INOUT)))
    spc_report(msg::K4272_DUMMY_ARGUMENT_MUST_HAVE, name_node, entity_name_text(da), cname);
  if (!(dattrs(db) & IN)) spc_report(msg::K4273_DUMMY_ARGUMENT_MUST_HAVE, name_node, entity_name_text(db), cname);
  EntityId va = data_variable(da), vb = data_variable(db);
  int ta = type_code(va), tb = type_code(vb);
  // Two arrays of different nonzero rank, or any derived type, have no intrinsic assignment that
  // this subroutine could replace, so the type test is skipped.
  if ((rank_of(va) != 0 && rank_of(vb) != 0 && rank_of(va) != rank_of(vb)) || ta == TYPE_DERIVED || tb == TYPE_DERIVED)
    return 1;
  if (SemExpIsIntrinsicOperation(AST_ASSIGNMENT, ta, tb)) {
    spc_report(msg::K4261_SUBROUTINE_CONFLICTS_WITH, name_node, cname);
    return 0;
  }
  return 1;
}

// Tells whether p has a required argument that separates it from q at the same position. The test
// is one-sided: with p(integer, integer) and q(integer), p against q gives 1 because of p's second
// argument, while q against p gives 0. Callers therefore try both orders.
int distinct_by_position(EntityId p, EntityId q) {
  if (both_intrinsic(p, q)) return 1;
  EntityId cp = sym_ent(p, proc_f::arg_list), cq = sym_ent(q, proc_f::arg_list);
  for (; cp && cq; cp = sym_ent(cp, list_f::next), cq = sym_ent(cq, list_f::next)) {
    EntityId a = sym_ent(cp, list_f::symbol_reference), b = sym_ent(cq, list_f::symbol_reference);
    // Skips the pair, not just the dummy: both lists still advance, so later positions stay
    // aligned.
    if (dattrs(a) & OPTIONAL_ARG) continue;
    bool ra = dattrs(a) & ALT_RETURN, rb = dattrs(b) & ALT_RETURN;
    if (ra != rb) return 1;
    if (ra) continue;
    if (dummies_differ(a, b)) return 1;
  }
  // Required arguments of p beyond the end of q also distinguish. Leftover arguments of q are not
  // looked at here; the call with the operands exchanged covers them.
  for (; cp; cp = sym_ent(cp, list_f::next))
    if (!(dattrs(sym_ent(cp, list_f::symbol_reference)) & OPTIONAL_ARG)) return 1;
  return 0;
}

// Looks up each required argument of p by name in q. A name that q lacks, or one whose dummy
// differs, makes the two distinct. Alternate returns are left out on both sides. This test is
// one-sided as well.
int distinct_by_keyword(EntityId p, EntityId q) {
  if (both_intrinsic(p, q)) return 1;
  for (EntityId cp = sym_ent(p, proc_f::arg_list); cp; cp = sym_ent(cp, list_f::next)) {
    EntityId a = sym_ent(cp, list_f::symbol_reference);
    if (dattrs(a) & (OPTIONAL_ARG | ALT_RETURN)) continue;
    EntityId b;
    for (EntityId cq = sym_ent(q, proc_f::arg_list); cq; cq = sym_ent(cq, list_f::next)) {
      EntityId x = sym_ent(cq, list_f::symbol_reference);
      if (!(dattrs(x) & ALT_RETURN) && entity_name(x) == entity_name(a)) {
        b = x;
        break;
      }
    }
    if (!b || dummies_differ(a, b)) return 1;
  }
  return 0;
}

void add_specific_if_distinct(EntityId g, EntityId s, int32_t name_node) {
  if (!s) return;
  int gk = entity_kind(g);
  bool generic_name = gk != GENERIC_OP_KIND && gk != GENERIC_ASSIGNMENT_KIND;
  EntityId first = sym_ent(g, generic_f::specific_list);
  if (generic_name && first) {
    // Comparing with the first entry is enough for the names added here, since each of them had to
    // agree with that same entry.
    EntityId f = sym_ent(first, list_f::symbol_reference);
    if (is_function(f) && !is_function(s)) {
      spc_report(msg::K4275_SUBROUTINE_IS_INCONSISTENT_IN, name_node, entity_name_text(s), entity_name_text(g));
      return;
    }
    if (is_subroutine(f) && !is_subroutine(s)) {
      spc_report(msg::K4274_FUNCTION_IS_INCONSISTENT_IN, name_node, entity_name_text(s), entity_name_text(g));
      return;
    }
  }
  for (EntityId c = first; c; c = sym_ent(c, list_f::next)) {
    EntityId x = sym_ent(c, list_f::symbol_reference);
    // A procedure already in the list is accepted silently, because naming it again creates no
    // ambiguity.
    if (x == s) return;
    bool by_position = distinct_by_position(s, x) || distinct_by_position(x, s);
    if (gk == GENERIC_ASSIGNMENT_KIND) {
      if (!by_position) {
        spc_report(msg::K4276_AMBIGUOUS_SPECIFIC_PROCEDURES, name_node, specific_name(x), entity_name_text(s));
        return;
      }
    } else if (gk == GENERIC_OP_KIND) {
      if (!by_position) {
        spc_report(msg::K4277_AMBIGUOUS_SPECIFIC_PROCEDURES, name_node, specific_name(x), entity_name_text(s),
                   entity_name_text(g));
        return;
      }
    } else if (!(by_position && (distinct_by_keyword(s, x) || distinct_by_keyword(x, s)))) {
      spc_report(msg::K4278_AMBIGUOUS_SPECIFIC_PROCEDURES, name_node, specific_name(x), entity_name_text(s),
                 entity_name_text(g));
      return;
    }
  }
  add_generic_specific(g, s);
}
