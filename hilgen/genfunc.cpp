// Function references (user functions, intrinsics, statement functions),
// actual arguments, and the assignment and pointer-assignment items.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "hil/hilcopy.h"
#include "hil/hilutil.h"
#include "parser/astnodes.h"
#include "sema/entity.h"
#include "sema/expr/evaluate.h"
#include "sema/intrin/inttable.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

constexpr uint32_t ROW_ELEMENTAL = 1u << 5, ROW_VARARGS = 1u << 8, ROW_CONVERSION = 1u << 13;
constexpr uint32_t ROW_BY_VALUE = 1u << 26, ROW_INTARG = 1u << 28;
constexpr int32_t KW_INT4 = 0x2;

bool is_intrinsic(EntityId p) {
  int k = entity_kind(p);
  if (k != FUNCTION_KIND && k != SUBROUTINE_KIND && k != EXTERNAL_KIND && k != ENTRY_KIND) return false;
  return (sym_bits(p, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE) != 0;
}

const intrinsic_row* row_of(EntityId p) {
  if (!is_intrinsic(p)) return nullptr;
  return &intrinsic_row_entry(intrinsic_row_of(sym_word(p, proc_f::intrin_id)));
}

const char* row_name(const intrinsic_row* r) {
  if (!r || r->name <= 0 || r->name >= INTRINSIC_NAMES) return "";
  return intrinsic_name_table[r->name];
}

bool name_is(const intrinsic_row* r, std::initializer_list<const char*> names) {
  const char* n = row_name(r);
  for (const char* x : names)
    if (strcmp(n, x) == 0) return true;
  return false;
}

uint32_t specific_code(EntityId p) {
  int32_t id = sym_word(p, proc_f::intrin_id);
  return static_cast<uint32_t>(intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id)).intrinsic_code);
}

}  // namespace

// The procedure's dictionary entry; an intrinsic specific that the scope
// walk did not meet gets its entry by its code.
uint32_t proc_entry(EntityId p) {
  int32_t d = get_hil_dict(p);
  if (!d && p.v < 0) {
    gen_use_entry(p, current_scope());
    d = get_hil_dict(p);
  }
  if (!d && is_intrinsic(p)) d = static_cast<int32_t>(FindIntrinsicFunctions(specific_code(p)).raw());
  if (!d) gen_null_di();
  return static_cast<uint32_t>(d);
}

namespace {

int32_t name_token(int32_t node) {
  int32_t name = ast_f(node, AF_function_ref_ast_name);
  return name ? ast_f(name, 3) : 0;
}

std::vector<int32_t> arranged_args(int32_t node) {
  int32_t slots = arrange_map_slots(NodeId::from_word(node));
  std::vector<int32_t> map(static_cast<size_t>(std::max(slots, 1) + 1), 0);
  arrange_actual_args(NodeId::from_word(node), map.data());
  return map;
}

HilTextId StmtFunctionRefToHil(int32_t node, int32_t type_kind) {
  EntityId sf = ast_symref(node);
  int32_t token = name_token(node);
  int32_t list = ast_f(node, AF_function_ref_ast_actual_arg_spec_list);
  int nargs = ast_list_count(list);
  int ndummies = sym_word(sf, sfunc_f::num_args) & 0xffff;
  int n = std::min(nargs, ndummies);
  int32_t body = sym_word(sf, sfunc_f::function_expr);
  // The body gives the function's own type, which the context may want in
  // another (an INTEGER statement function in a REAL expression).
  int32_t node_tk = ast_type_kind(node);
  auto in_context = [&](HilTextId v) {
    if (type_kind && type_kind != node_tk) v = ConvertText(v, type_kind, tx_rank(v));
    return v;
  };
  if (n == 0) return in_context(ExprAstToHil(body, 0, 1, node_tk));
  std::vector<EntityId> dummies;
  for (EntityId l = sym_ent(sf, sfunc_f::arg_list); l && static_cast<int>(dummies.size()) < n; l = sym_ent(l, list_f::next))
    dummies.push_back(sym_ent(l, list_f::symbol_reference));
  n = std::min(n, static_cast<int>(dummies.size()));
  std::vector<HilTextId> commas, values;
  int i = 0;
  ast_list_walk(list, [&](int32_t a) {
    if (i >= n) return;
    values.push_back(ExprAstToHilFlags(a, sym_word(dummies[static_cast<size_t>(i)], var_f::type_kind)));
    HilTextId c = hilCreateText(0, OP_COMMA);
    commas.push_back(c);
    ++i;
  });
  for (int k = 0; k < n; ++k) {
    EntityId dummy = dummies[static_cast<size_t>(k)];
    uint32_t d = static_cast<uint32_t>(get_hil_dict(dummy));
    if (!d) gen_null_di();
    mark_referenced(d);
    uint32_t copy = hilCopyEntry(d, hilComP, HIL_TABLE_DI);
    hilRenameVar(HilDictId(copy), hilName(hilVar(d)->Name));
    gen_unit.local_set_count++;
    hilVar(copy)->Next = hilVar(d)->Next;
    hilVar(d)->Next = copy;
    sym_word(dummy, var_f::hil_dict) = static_cast<int32_t>(copy);
    HilTextId l = NewLVal(HilDictId(copy));
    SetTextLoc(l, token);
    HilTextId a = NewAssign(l, values[static_cast<size_t>(k)]);
    SetTextLoc(a, token);
    tx_set(commas[static_cast<size_t>(k)], 0, a);
    if (k + 1 < n) tx_set(commas[static_cast<size_t>(k)], 1, commas[static_cast<size_t>(k + 1)]);
  }
  HilTextId value = in_context(ExprAstToHil(body, 0, 1, node_tk));
  tx_set(commas[static_cast<size_t>(n - 1)], 1, value);
  for (HilTextId c : commas) tx_set_type(c, tx_type(value), tx_rank(value));
  return commas[0];
}

HilTextId ConditionalMergeToHil(int32_t node, EntityId p, uint32_t result_type, int32_t rank, const char* which,
                                const std::vector<int32_t>& args) {
  int32_t token = name_token(node);
  HilTextId a = args[0] ? ExprAstToHilValue(args[0]) : HilTextId(0);
  HilTextId b = args[1] ? ExprAstToHilValue(args[1]) : HilTextId(0);
  HilTextId k = args[2] ? ExprAstToHilValue(args[2]) : NewIntImmediate(0);
  int32_t zero_value = 0;
  uint32_t lit = hilCreateLiteral(DT_LONG_INTEGER, 4, HilNameId(0), &zero_value).raw();
  hilDict(lit)->DictRank = 0;
  HilTextId z = NewTextAt(0, OP_R_VAL, token);
  tx_set(z, OPX_VAR, lit);
  tx_set_type(z, DT_LONG_INTEGER, 0);
  int32_t ktk = args[2] ? ast_type_kind(args[2]) : 260;
  if (ktk != 260) z = ConvertText(z, ktk, 0);
  uint32_t cmp = strcmp(which, "CVMGP") == 0 ? OP_GE : strcmp(which, "CVMGM") == 0 ? OP_LE
               : strcmp(which, "CVMGZ") == 0 ? OP_EQ : OP_NE;
  HilTextId c = hilCreateText(0, cmp);
  tx_set(c, OPX_1, k);
  tx_set(c, OPX_2, z);
  tx_set_type(c, DT_LONG_LOGICAL, tx_rank(k));
  HilTextId t = NewTextAt(3, OP_INTRINSIC, token);
  tx_set(t, OPX_VAR, proc_entry(p));
  tx_set(t, OPX_FIRST, a);
  tx_set(t, OPX_FIRST + 1, b);
  tx_set(t, OPX_FIRST + 2, c);
  tx_set_type(t, result_type, rank);
  return t;
}

// Agreement of integer argument kinds: to the target, or with 0 to the
// largest type_kind among the present arguments.
void ConvertIntArgs(uint32_t count, const int32_t* nodes, HilTextId call, int32_t target) {
  if (!count || !nodes[0] || (ast_type_kind(nodes[0]) >> 8) != 1) return;
  if (!target)
    for (uint32_t i = 0; i < count; ++i)
      if (nodes[i]) target = std::max(target, ast_type_kind(nodes[i]));
  for (uint32_t i = 0; i < count; ++i) {
    if (!nodes[i] || ast_type_kind(nodes[i]) == target) continue;
    HilTextId x = ExprAstToHilFlags(nodes[i], target);
    tx_set(call, OPX_FIRST + static_cast<int>(i), x);
  }
}

void IntrinsicArgsToHil(uint32_t count, const int32_t* nodes, EntityId p, HilTextId call) {
  const intrinsic_row* r = row_of(p);
  if (!r) return;
  bool intarg = file_options.qvf77_intarg.value != 0;
  if (name_is(r, {"BTEST", "IBCLR", "IBITS", "IBSET", "ISHFT", "ISHFTC", "lshift", "rshift"})) {
    ConvertIntArgs(count, nodes, call, intarg ? 0 : (nodes[0] ? ast_type_kind(nodes[0]) : 0));
  } else if (name_is(r, {"SELECTED_REAL_KIND"})) {
    if (intarg) ConvertIntArgs(count, nodes, call, 0);
  } else if (intarg && (r->flags & ROW_INTARG)) {
    ConvertIntArgs(count, nodes, call, 0);
  }
}

}  // namespace

HilTextId ActualArgToHil(int32_t node) {
  if (ast_kind(node) == AST_VAL_ARG) return ExprAstToHilValue(ast_f(node, AF_qualified_arg_spec_ast_expr));
  if (ast_kind(node) == AST_REF_ARG) return ActualArgToHil(ast_f(node, AF_qualified_arg_spec_ast_expr));
  if (ast_kind(node) == AST_KEYWORD) return ActualArgToHil(ast_f(node, AF_keyword_arg_spec_ast_actual_arg));
  // A dummy passed on before a later reference made it a dummy function
  // (CALL G(V) then V(X)): the actual is the procedure, not the variable
  // that became its result.
  if (ast_kind(node) == AST_NAME) {
    EntityId v = ast_symref(node);
    EntityId f = v && entity_kind(v) == VARIABLE_KIND ? sym_ent(v, var_f::function) : NO_ENTITY;
    if (f && entity_kind(f) == FUNCTION_KIND && (sym_bits(f, proc_f::procedure_attrs) & IS_DUMMY_PROCEDURE) &&
        (sym_bits(v, var_f::variable_attrs) & IS_DUMMY))
      ast_cell(static_cast<uint32_t>(node + 2)) = f.v;
  }
  HilTextId t = ExprAstToHil(node, 1, 0, 0);
  NoteDefinedVars(t);
  if (tx_opcode(t) == OP_L_SUBSCRIPT && tx_type(t) == DT_POINTER) {
    uint32_t d = tx_op(t, OPX_VAR);
    uint32_t owner = hilVar(d)->Owner;
    bool member = (hilVar(d)->Flags & HV_IsComponent) && owner && hilVar(owner)->CLASS == CLASS_DUMMY_ARG;
    if (member) {
      tx_set(t, OPX_VAR, owner);
    } else {
      hilChangeTxOpCode(t, OP_R_SUBSCRIPT);
      if (hilVar(d)->ShadowVar) tx_set(t, OPX_VAR, hilVar(d)->ShadowVar);
    }
    HilTextId w = hilCreateText(0, OP_L_INDIRECT);
    tx_set(w, OPX_PTR, t);
    tx_set(w, OPX_VAR, d);
    uint32_t s = hilVar(d)->ShadowVar;
    tx_set_type(w, s ? (uint32_t)hilDict(s)->DictType : (uint32_t)DT_NULL, member ? hilDict(owner)->DictRank : hilDict(d)->DictRank);
    CopyTextLoc(w, t);
    return w;
  }
  // A CHARACTER scalar pointer component of a structure variable (S%P)
  // has its target's type, as a CHARACTER pointer variable has: the
  // actual passes the target's length with its address.
  if ((tx_opcode(t) == OP_L_VAL || tx_opcode(t) == OP_R_VAL) && tx_type(t) == DT_POINTER && tx_rank(t) == 0) {
    HilVariable* v = hilVar(tx_op(t, OPX_VAR));
    HilVariable* s = v && (v->Flags & HV_IsComponent) ? hilVar(v->ShadowVar) : nullptr;
    if (s && s->h.DictType == DT_FORTRAN_CHARACTER && s->h.DictRank == 0) tx_set_type(t, DT_FORTRAN_CHARACTER, 0);
  }
  // A pointer component in the record at an address (PS%P, and PA(I)%P of
  // an element of a pointer array of structures, which comes as a value):
  // the reference names the component's target.
  if ((tx_opcode(t) == OP_L_INDIRECT || tx_opcode(t) == OP_R_INDIRECT) && tx_type(t) == DT_POINTER) {
    uint32_t s = hilVar(tx_op(t, OPX_VAR))->ShadowVar;
    if (s) {
      hilChangeTxOpCode(t, OP_L_INDIRECT);
      tx_set_type(t, hilDict(s)->DictType, hilDict(s)->DictRank);
    }
  }
  return t;
}

namespace {

// A scalar named through its address (a POINTER, or an automatic
// CHARACTER object, which lives in storage that the entry allocates) is
// given to an intrinsic other than the pointer inquiries by its target:
// the intrinsic reads the value, never the address slot.
HilTextId PointerTargetArg(HilTextId x) {
  if (tx_opcode(x) != OP_L_VAL) return x;
  uint32_t d = tx_op(x, OPX_VAR);
  if (!d || hilDict(d)->DictKind != DICT_KIND_VARIABLE || var_desc_kind(d) != DESC_KIND_POINTER) return x;
  uint32_t s = hilVar(d)->ShadowVar;
  if (!s || hilDict(s)->DictRank != 0) return x;
  HilTextId t = hilCreateText(0, OP_L_INDIRECT);
  tx_set(t, OPX_VAR, s);
  tx_set(t, OPX_PTR, NewRVal(HilDictId(d)));
  tx_set_type(t, hilDict(s)->DictType, 0);
  CopyTextLoc(t, x);
  return t;
}

}  // namespace

uint32_t ActualArgsToHil(uint32_t n, const int32_t* args, EntityId proc, HilTextId call) {
  const intrinsic_row* r = row_of(proc);
  for (uint32_t i = 0; i < n; ++i) {
    int32_t a = args[i];
    HilTextId x(0);
    if (a) {
      bool int4 = r && (intrinsic_keyword_entry(static_cast<int>(r - intrinsic_table), static_cast<int>(i)).flags & KW_INT4);
      int32_t inner = ast_kind(a) == AST_KEYWORD ? ast_f(a, AF_keyword_arg_spec_ast_actual_arg) : a;
      if (r && (r->flags & ROW_BY_VALUE) && (ast_type_kind(inner) >> 8) != 5) {
        x = int4 ? ExprAstToHilFlags(inner, 260) : ExprAstToHilValue(inner);
      } else if (r && int4) {
        x = WrapLTemp(ExprAstToHilFlags(inner, 260));
      } else {
        x = ActualArgToHil(inner);
        if (r && !name_is(r, {"ASSOCIATED", "PRESENT", "ALLOCATED"})) x = PointerTargetArg(x);
      }
    }
    tx_set(call, OPX_FIRST + static_cast<int>(i), x);
  }
  return n;
}

namespace {

StmtList pending_stmts;
// The right side of the pointer assignment being translated: a pointer
// function there fills the pointer itself.
int32_t pointer_assign_rhs = 0;

}  // namespace

StmtList TakePendingStmts() {
  StmtList l = pending_stmts;
  pending_stmts = StmtList{};
  return l;
}

void PutPendingStmts(StmtList l) { pending_stmts = l; }

namespace {

// The result variable of a user function whose result is a POINTER.
EntityId pointer_result(EntityId p) {
  int k = entity_kind(p);
  if (k != FUNCTION_KIND && k != ENTRY_KIND) return EntityId(0);
  EntityId res = sym_ent(p, proc_f::result);
  if (!res || entity_kind(res) != VARIABLE_KIND) return EntityId(0);
  if (!(sym_bits(res, var_f::variable_attrs) & POINTER_OBJECT)) return EntityId(0);
  // The temporary's CHARACTER length is the declared one: a length given
  // by the callee's dummies is worked out from the actual arguments by the
  // Scalarizer, which makes that reference's temporary pointer itself.
  if ((sym_word(res, var_f::type_kind) >> 8) == 5 &&
      (sym_word(res, var_f::expr_length) || (sym_bits(res, var_f::variable_attrs) & ASSUMED_SIZE_STRING)))
    return EntityId(0);
  return res;
}

// LBOUND or UBOUND of an array component named whole under a structure
// (S(I)%D, W%U%E): the component's declared bounds, which its type fixes.
// The translation names S(I)%D as a section of the component array of S,
// and a section's bounds would read 1 and its extents.  Nothing for a
// pointer component, a section of the component (S(I)%D(:)), bounds or a
// DIM that are not constants.
HilTextId component_bounds(const std::vector<int32_t>& args, bool upper, int32_t token) {
  int32_t a = args.empty() ? 0 : args[0];
  if (!a || ast_kind(a) != AST_DATA_REF) return HilTextId(0);
  int32_t part = ast_f(a, AF_data_ref_ast_part_ref);
  EntityId c = part && ast_kind(part) == AST_NAME ? ast_symref(part) : EntityId(0);
  if (!c || entity_kind(c) != VARIABLE_KIND || (sym_bits(c, var_f::variable_attrs) & POINTER_OBJECT))
    return HilTextId(0);
  std::vector<int32_t> lo, hi;
  for (EntityId d = sym_ent(c, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
    uint32_t at = sym_bits(d, dim_f::attrs);
    if (!(at & LOWER_IS_CONSTANT) || !(at & UPPER_IS_CONSTANT) || lo.size() >= 16) return HilTextId(0);
    lo.push_back(sym_word(d, dim_f::constant_lower_bound));
    hi.push_back(sym_word(d, dim_f::constant_upper_bound));
  }
  int32_t n = static_cast<int32_t>(lo.size());
  if (n == 0 || n != ast_rank(a)) return HilTextId(0);
  // A dimension of no elements has the bounds 1 and 0.
  auto value = [&](int32_t j) {
    bool empty = hi[(size_t)j] < lo[(size_t)j];
    return upper ? (empty ? 0 : hi[(size_t)j]) : (empty ? 1 : lo[(size_t)j]);
  };
  auto bound = [&](int32_t j) { return NewIntImmediate(value(j)); };
  if (args.size() > 1 && args[1]) {
    int32_t status = 0;
    int32_t dim = SemExpGetIntValue(NodeId::from_word(args[1]), &status, 0);
    if (status == 1) return dim >= 1 && dim <= n ? bound(dim - 1) : HilTextId(0);
    if (n == 1) return bound(0);
    // A DIM known at run time picks its bound: the sum of each bound times
    // (DIM == its dimension).  DIM is read once per dimension, so only a
    // DIM without calls.
    HilTextId d = ConvertText(ExprAstToHilValue(args[1]), 260, 0);
    uint32_t slot = d.raw();
    for (HilTextId x = TxPreorderFirst(&slot); x; x = TxPreorderNext()) {
      uint32_t op = tx_opcode(x);
      if (op == OP_CALL || op == OP_INTRINSIC) {
        TxPreorderBreak();
        return HilTextId(0);
      }
    }
    HilTextId sum(0);
    for (int32_t j = 0; j < n; ++j) {
      if (value(j) == 0) continue;
      HilTextId is_j = hilCreateBinary(OP_EQ, DT_LONG_LOGICAL, j ? hilCopyTextTree(d) : d, NewIntImmediate(j + 1));
      HilTextId term = hilCreateBinary(OP_MUL, DT_LONG_INTEGER, bound(j), ConvertText(is_j, 260, 0));
      sum = sum ? hilCreateBinary(OP_ADD, DT_LONG_INTEGER, sum, term) : term;
    }
    return sum ? sum : NewIntImmediate(0);
  }
  HilTextId t = NewTextAt(static_cast<uint32_t>(n), OP_CONSTRUCTOR, token);
  for (int32_t j = 0; j < n; ++j) tx_set(t, 3 + j, bound(j));
  tx_set_type(t, DT_LONG_INTEGER, 1);
  return t;
}

// F(X) used other than on the right of =>: the call fills a temporary
// pointer (TMP => F(X), run before the statement) and the reference names
// TMP as a reference to a named pointer would.
HilTextId pointer_function_value(int32_t node, EntityId res, HilTextId call, int want_ref, int deref,
                                 int32_t type_kind) {
  int32_t token = name_token(node);
  HilDictId p = gen_pointer_temp(res, current_scope());
  uint32_t s = hilVar(p.raw())->ShadowVar;
  mark_referenced(p.raw());
  uint32_t type = FeTypeToHilType(ast_type_kind(node));
  int32_t rank = hilDict(s)->DictRank;
  HilTextId l = NewTextAt(0, OP_L_VAL, token);
  tx_set(l, OPX_VAR, p.raw());
  tx_set_type(l, type, rank);
  HilTextId a = NewTextAt(0, OP_PTR_ASSIGN, token);
  tx_set(a, 0, l);
  tx_set(a, 1, call);
  tx_set_type(a, type, rank);
  HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_POINTER_ASSIGNMENT, a);
  SetStmtLoc(e, token, token);
  pending_stmts = StmtListAppend(pending_stmts, e);
  HilTextId t;
  if (deref) {
    t = NewTextAt(0, want_ref ? OP_L_INDIRECT : OP_R_INDIRECT, token);
    tx_set(t, OPX_VAR, s);
    tx_set(t, OPX_PTR, NewRVal(p));
    tx_set_type(t, hilDict(s)->DictType, rank);
  } else {
    t = NewTextAt(0, want_ref ? OP_L_VAL : OP_R_VAL, token);
    tx_set(t, OPX_VAR, p.raw());
    tx_set_type(t, type, rank);
  }
  if (!want_ref && deref && type_kind && type_kind != ast_type_kind(node)) t = ConvertText(t, type_kind, ast_rank(node));
  return t;
}

}  // namespace


// ---- absent optional dummies as intrinsic arguments -------------------------

namespace {

bool max_min_row(const intrinsic_row* r) {
  return name_is(r, {"MAX", "__MAX0", "amax0", "MAX1", "MIN", "__MIN0", "amin0", "MIN1"});
}

// The actual arguments of the reference being translated that stand for
// OPTIONAL dummies whose presence the statement has already tested: those
// of `absent_actuals` are left out of their references.
std::vector<int32_t> absent_actuals, decided_actuals;

bool listed(const std::vector<int32_t>& list, int32_t node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}

// The positions of the arranged actual arguments of an intrinsic
// reference that are OPTIONAL dummy arguments of the caller given to an
// optional argument of the intrinsic (A3 and on of MAX and MIN): the
// argument counts as not given when the dummy is absent.
std::vector<size_t> optional_dummy_actuals(const intrinsic_row* r, const std::vector<int32_t>& args) {
  std::vector<size_t> out;
  if (!r || name_is(r, {"PRESENT"})) return out;
  bool max_min = max_min_row(r);
  if ((r->flags & ROW_VARARGS) && !max_min) return out;
  int row = static_cast<int>(r - intrinsic_table);
  for (size_t i = 0; i < args.size(); ++i) {
    int32_t a = args[i];
    if (!a || listed(decided_actuals, a)) continue;
    int32_t inner = ast_kind(a) == AST_KEYWORD ? ast_f(a, AF_keyword_arg_spec_ast_actual_arg) : a;
    if (ast_kind(inner) != AST_NAME) continue;
    EntityId v = ast_symref(inner);
    if (!v || entity_kind(v) != VARIABLE_KIND || !(sym_bits(v, var_f::variable_attrs) & IS_OPTIONAL_ARG)) continue;
    bool optional_here = max_min ? i >= 2 : (intrinsic_keyword_entry(row, static_cast<int>(i)).flags & INTR_KW_OPTIONAL) != 0;
    if (optional_here) out.push_back(i);
  }
  return out;
}

}  // namespace

HilTextId PresentTest(int32_t actual) {
  int32_t inner = ast_kind(actual) == AST_KEYWORD ? ast_f(actual, AF_keyword_arg_spec_ast_actual_arg) : actual;
  HilTextId a = ActualArgToHil(inner);
  return NewIntrinsicCall(IF_F_PRESENT, 1, &a);
}

// IF (cond) THEN yes ELSE no END IF, as a structured IF of the HIL.
HilStmtId IfThenElse(HilTextId cond, StmtList yes, StmtList no) {
  HilStmtId f = hilCreateIfFlow(cond, HilStmtId(0), HilStmtId(0));
  yes = StmtListAppend(yes, hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, f));
  hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(f.raw())))[0].TargetStmt = yes.first.raw();
  if (!no.empty()) {
    HilStmtId e = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, f);
    reinterpret_cast<HilExitStmt*>(hilStmt(e.raw()))->EndExpr = 1;
    no = StmtListAppend(no, e);
    reinterpret_cast<HilFlowStmt*>(hilStmt(f.raw()))->DefaultStmt = no.first.raw();
  }
  return f;
}

namespace {

// TEMP = value, after the statements the value needs.
StmtList assign_temp(HilDictId temp, uint32_t type, const std::function<HilTextId()>& value) {
  StmtList outer = TakePendingStmts();
  HilTextId v = value();
  StmtList l = TakePendingStmts();
  PutPendingStmts(outer);
  HilTextId left = NewLVal(temp);
  tx_set_type(left, type, 0);
  HilTextId a = NewAssign(left, v);
  return StmtListAppend(l, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
}

}  // namespace

namespace {

// An intrinsic reference whose actual arguments include OPTIONAL dummies
// of the caller: such an argument is given only when its dummy is present
// (SCAN(S, SET, BACK) with BACK absent is SCAN(S, SET)).  The reference
// is made into a temporary before the statement: MAX and MIN fold in each
// present one after the others; any other intrinsic is referenced with
// the arguments whose dummies are present, chosen by PRESENT tests (at
// most three such arguments; more are passed as they are).
template <class Reference>
HilTextId absent_optionals_reference(int32_t node, EntityId p, const intrinsic_row* r, std::vector<int32_t> args,
                                     const std::vector<size_t>& optional, uint32_t result_type,
                                     const Reference& reference) {
  int32_t nactual = ast_list_count(ast_f(node, AF_function_ref_ast_actual_arg_spec_list));
  bool max_min = max_min_row(r);
  uint32_t size = result_type < DT_LAST ? hilTypeSize[result_type] : 0;
  if (result_type == DT_FORTRAN_CHARACTER || result_type == DT_DERIVED_TYPE || result_type == DT_POINTER ||
      size == 0 || (!max_min && optional.size() > 3))
    return reference(args, nactual);
  HilDictId temp = hilCreateTempInOwner(result_type, 0, size, CLASS_AUTO, "#optarg",
                                        scope_owner_entry(current_scope()), HilDictId());
  StmtList l;
  if (max_min) {
    std::vector<int32_t> kept;
    for (size_t i = 0; i < args.size(); ++i)
      if (args[i] && std::find(optional.begin(), optional.end(), i) == optional.end()) kept.push_back(args[i]);
    l = assign_temp(temp, result_type, [&] { return reference(kept, static_cast<int32_t>(kept.size())); });
    for (size_t i : optional) {
      int32_t a = args[i];
      StmtList fold = assign_temp(temp, result_type, [&] {
        HilTextId x = reference({0, a}, 2);
        HilTextId so_far = NewRVal(temp);
        tx_set_type(so_far, result_type, 0);
        tx_set(x, OPX_FIRST, so_far);
        return x;
      });
      l = StmtListAppend(l, IfThenElse(PresentTest(a), fold, StmtList{}));
    }
  } else {
    std::function<StmtList(size_t, std::vector<int32_t>)> choose = [&](size_t k, std::vector<int32_t> given) {
      if (k == optional.size()) {
        int32_t n = 0;
        for (int32_t a : given) n += a != 0;
        return assign_temp(temp, result_type, [&] { return reference(given, n); });
      }
      int32_t a = given[optional[k]];
      StmtList with = choose(k + 1, given);
      given[optional[k]] = 0;
      StmtList without = choose(k + 1, given);
      return StmtListOf(IfThenElse(PresentTest(a), with, without));
    };
    l = choose(0, args);
  }
  PutPendingStmts(StmtListConcat(TakePendingStmts(), l));
  HilTextId v = NewRVal(temp);
  tx_set_type(v, result_type, 0);
  (void)p;
  return v;
}

}  // namespace

HilTextId FunctionRefToHil(int32_t node, int want_ref, int deref, int32_t type_kind) {
  EntityId p = ast_symref(node);
  if (!p) p = ast_symref(ast_f(node, AF_function_ref_ast_name));
  if (!p) gen_null_di();
  if (entity_kind(p) == STMT_FUNCTION_KIND) {
    HilTextId t = StmtFunctionRefToHil(node, type_kind);
    return want_ref ? WrapLTemp(t) : t;
  }
  int32_t token = name_token(node);
  int32_t node_tk = ast_type_kind(node), rank = ast_rank(node);
  bool intrinsic = is_intrinsic(p);
  const intrinsic_row* r = row_of(p);
  uint32_t result_type;
  int32_t result_tk = node_tk;
  if (intrinsic) {
    EntityId res = sym_ent(p, proc_f::result);
    int32_t tk = res ? sym_word(res, var_f::type_kind) : 0;
    if (tk && (tk & 0xff)) result_tk = tk;
    result_type = FeTypeToHilType(result_tk);
  } else {
    uint32_t d = proc_entry(p);
    uint32_t rv = hilVar(d)->ShadowVar;
    result_type = rv ? hilDict(rv)->DictType : FeTypeToHilType(node_tk);
  }
  std::vector<int32_t> args = arranged_args(node);
  HilTextId t(0);
  if (intrinsic && (r->flags & ROW_ELEMENTAL) && (r->flags & ROW_CONVERSION)) {
    t = ConvertText(ExprAstToHilValue(args[0]), node_tk, rank);
    if (type_kind && type_kind != node_tk) t = ConvertText(t, type_kind, rank);
    return want_ref ? WrapLTemp(t) : t;
  }
  if (intrinsic && name_is(r, {"LBOUND", "UBOUND"})) t = component_bounds(args, name_is(r, {"UBOUND"}), token);
  if (t) {
    // Of the default integer type; the result's type follows below.
    result_type = DT_LONG_INTEGER;
  } else if (intrinsic && name_is(r, {"LOC"})) {
    t = ExprAstToHilRef(args[0]);
    tx_set_type(t, DT_LONG_INTEGER, 0);
    EntityId v = ast_symref(args[0]);
    if (v && entity_kind(v) == VARIABLE_KIND) {
      int32_t d = get_hil_dict(v);
      if (d) hilVar(static_cast<uint32_t>(d))->Flags |= HV_IsTarget;
      gen_unit.target_count++;
    }
    result_tk = 260;
  } else if (intrinsic && name_is(r, {"CVMGP", "CVMGM", "CVMGZ", "CVMGN"})) {
    if (args.size() < 3) args.resize(3, 0);
    t = ConditionalMergeToHil(node, p, result_type, rank, row_name(r), args);
  } else if (name_is(r, {"CMPLX", "DCMPLX", "QCMPLX"}) && intrinsic && !(args.size() > 1 && args[1])) {
    t = ConvertText(ExprAstToHilValue(args[0]), node_tk, rank);
    result_tk = node_tk;
  } else if (name_is(r, {"CMPLX", "DCMPLX", "QCMPLX"})) {
    // CMPLX(X, Y, KIND) has the kind its KIND asks for, which the
    // reference's own type carries: both parts are made in that kind.
    if ((node_tk >> 8) == 3 && (node_tk & 0xff)) {
      result_tk = node_tk;
      result_type = FeTypeToHilType(node_tk);
    }
    int32_t part = 0x200 | (result_tk & 0xff);
    HilTextId a = ConvertText(ExprAstToHilValue(args[0]), part, rank);
    HilTextId b = ConvertText(ExprAstToHilValue(args[1]), part, rank);
    t = NewTextAt(2, OP_INTRINSIC, token);
    tx_set(t, OPX_VAR, proc_entry(p));
    tx_set(t, OPX_FIRST, a);
    tx_set(t, OPX_FIRST + 1, b);
    tx_set_type(t, result_type, rank);
  } else {
    int32_t nactual = ast_list_count(ast_f(node, AF_function_ref_ast_actual_arg_spec_list));
    auto reference = [&](std::vector<int32_t> a, int32_t given) {
      int32_t ndummies = sym_word(p, proc_f::num_args) & 0xffff;
      int32_t count = ndummies;
      if (!ndummies || (intrinsic && (r->flags & ROW_VARARGS)) || (intrinsic && max_min_row(r))) count = given;
      if (intrinsic && r->kind_position >= 0 && count > 0) count -= 1;
      if (static_cast<size_t>(count) > a.size()) a.resize(static_cast<size_t>(count), 0);
      HilTextId x = NewTextAt(static_cast<uint32_t>(count), intrinsic ? OP_INTRINSIC : OP_CALL, token);
      tx_set(x, OPX_VAR, proc_entry(p));
      tx_set_type(x, result_type, rank);
      ActualArgsToHil(static_cast<uint32_t>(count), a.data(), p, x);
      if (intrinsic && given > 1) IntrinsicArgsToHil(static_cast<uint32_t>(count), a.data(), p, x);
      // An array pointer component named as itself (S%P) is an array
      // argument of the intrinsic, as an array pointer variable is: the
      // reference has its target's rank.
      if (intrinsic && !name_is(r, {"ASSOCIATED", "ALLOCATED", "PRESENT"})) {
        for (int32_t i = 0; i < count; ++i) {
          HilTextId o(tx_op(x, OPX_FIRST + static_cast<uint32_t>(i)));
          if (!o || (tx_opcode(o) != OP_L_VAL && tx_opcode(o) != OP_R_VAL) || tx_rank(o) != 0) continue;
          HilVariable* v = hilVar(tx_op(o, OPX_VAR));
          if (!v || v->h.DictType != DT_POINTER || !(v->Flags & HV_IsComponent) || !hilVar(v->ShadowVar)) continue;
          int32_t rk = hilVar(v->ShadowVar)->h.DictRank;
          if (rk > 0) tx_set_type(o, hilVar(v->ShadowVar)->h.DictType, rk);
        }
      }
      return x;
    };
    if (intrinsic && !absent_actuals.empty()) {
      std::vector<int32_t> kept;
      for (int32_t& a : args)
        if (a && listed(absent_actuals, a)) a = 0;
      if (max_min_row(r)) {
        for (int32_t a : args)
          if (a) kept.push_back(a);
        args = kept;
        nactual = static_cast<int32_t>(kept.size());
      }
    }
    std::vector<size_t> optional = intrinsic && rank == 0 ? optional_dummy_actuals(r, args) : std::vector<size_t>();
    if (!optional.empty() && InStatementTranslation() && !InConstructorImpliedDo() && !InWhereBody())
      t = absent_optionals_reference(node, p, r, args, optional, result_type, reference);
    else
      t = reference(args, nactual);
  }
  // Result conversions.
  // None for a pointer result used as a value: its temporary's target has
  // the reference's own type.
  EntityId res = intrinsic ? EntityId(0) : pointer_result(p);
  if (res && node != pointer_assign_rhs && !InConstructorImpliedDo() && InStatementTranslation())
    return pointer_function_value(node, res, t, want_ref, deref, type_kind);
  if (node_tk && (node_tk & 0xff) && result_type != FeTypeToHilType(node_tk)) {
    int32_t to = (type_kind && type_kind != node_tk) ? type_kind : node_tk;
    t = ConvertText(t, to, rank);
    if (to == type_kind) type_kind = 0;
  }
  if (type_kind && FeTypeToHilType(type_kind) != tx_type(t)) t = ConvertText(t, type_kind, rank);
  return want_ref ? WrapLTemp(t) : t;
}

// ---- assignments -----------------------------------------------------------

HilTextId ExprHilAssignmentStmt(int32_t node) {
  if (!node || ast_kind(node) != AST_ASSIGNMENT_STMT) fatal_error("Internal Compiler Error: ExprHilAssignmentStmt");
  int32_t var = ast_f(node, AF_assignment_stmt_ast_variable), op = ast_f(node, AF_assignment_stmt_ast_op);
  int32_t expr = ast_f(node, AF_assignment_stmt_ast_expr);
  int32_t token = op ? ast_f(op, 3) : 0;
  EntityId sub = op ? ast_symref(op) : EntityId(0);
  HilTextId l = ExprAstToHil(var, 1, 1, 0);
  if (!sub) {
    HilTextId r = ExprAstToHil(expr, 0, 1, ast_type_kind(var));
    HilTextId a = NewAssign(l, r);
    SetTextLoc(a, token);
    return a;
  }
  HilTextId r = WrapLTemp(ExprAstToHil(expr, 0, 1, 0));
  HilTextId c = NewTextAt(2, OP_CALL, token);
  tx_set(c, OPX_VAR, proc_entry(sub));
  tx_set(c, OPX_FIRST, l);
  tx_set(c, OPX_FIRST + 1, r);
  NoteDefinedVars(l);
  NoteDefinedVars(r);
  tx_set_type(c, DT_NULL, 0);
  return c;
}

HilTextId ExprHilPtrAssignmentStmt(int32_t node) {
  if (!node || ast_kind(node) != AST_POINTER_ASSIGNMENT_STMT)
    fatal_error("Internal Compiler Error: ExprHilPtrAssignmentStmt");
  int32_t var = ast_f(node, AF_assignment_stmt_ast_variable), op = ast_f(node, AF_assignment_stmt_ast_op);
  int32_t expr = ast_f(node, AF_assignment_stmt_ast_expr);
  HilTextId l = ExprAstToHil(var, 1, 0, 0);
  int32_t saved_rhs = pointer_assign_rhs;
  pointer_assign_rhs = expr;
  HilTextId r = ExprAstToHil(expr, 1, 1, 0);
  pointer_assign_rhs = saved_rhs;
  if (tx_opcode(r) == OP_L_INDIRECT) {
    EntityId e = ast_symref(expr);
    if (e && entity_kind(e) == VARIABLE_KIND && (sym_bits(e, var_f::variable_attrs) & POINTER_OBJECT))
      r = HilTextId(tx_op(r, OPX_PTR));
    tx_set_type(r, tx_type(r), PointerTargetRank(r));
  } else if (tx_opcode(r) == OP_L_TEMP) {
    r = HilTextId(tx_op(r, OPX_1));
  }
  HilTextId t = NewTextAt(0, OP_PTR_ASSIGN, op ? ast_f(op, 3) : 0);
  tx_set(t, 0, l);
  tx_set(t, 1, r);
  uint32_t type = tx_type(l);
  if (tx_opcode(l) == OP_L_INDIRECT) {
    uint32_t s = hilVar(tx_op(l, OPX_VAR))->ShadowVar;
    if (s) type = hilDict(s)->DictType;
  }
  tx_set_type(t, type, tx_rank(l));
  return t;
}

// The actual arguments of an array-valued intrinsic reference that are
// OPTIONAL dummies given to optional arguments (at most three; none for
// more).
std::vector<int32_t> ArrayIntrinsicOptionalActuals(int32_t expr) {
  std::vector<int32_t> out;
  if (!expr || ast_kind(expr) != AST_FUNCTION_REF || ast_rank(expr) == 0) return out;
  EntityId p = ast_symref(expr);
  if (!p) p = ast_symref(ast_f(expr, AF_function_ref_ast_name));
  const intrinsic_row* r = p ? row_of(p) : nullptr;
  if (!r || ((r->flags & ROW_ELEMENTAL) && (r->flags & ROW_CONVERSION))) return out;
  if (name_is(r, {"LOC", "CVMGP", "CVMGM", "CVMGZ", "CVMGN", "CMPLX", "DCMPLX", "QCMPLX"})) return out;
  std::vector<int32_t> args = arranged_args(expr);
  for (size_t i : optional_dummy_actuals(r, args)) out.push_back(args[i]);
  if (out.size() > 3) out.clear();
  return out;
}

void SetAbsentActuals(const std::vector<int32_t>& absent, const std::vector<int32_t>& decided) {
  absent_actuals = absent;
  decided_actuals = decided;
}
