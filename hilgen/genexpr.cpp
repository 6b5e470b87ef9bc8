// Expression translation: the entry and its modes, operators, constants,
// parentheses, constructors and implied DOs, and the small text-item
// builders that the rest of the translation shares.
#include <cstring>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "hil/hilcopy.h"
#include "hil/hilutil.h"
#include "lexer/token.h"
#include "sema/entity.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"


namespace {

// Lookup tables filled at compile time. fe_type is a flat table of 10 types by 17 kinds, ops is
// indexed by the node kind of an operator, and classes by type. Entries that are not filled stay
// zero, and OperationToHil treats a zero opcode as an invalid operator.
struct HgTables {
  uint8_t fe_type[10 * 17] = {};
  uint16_t ops[28] = {};
  uint32_t classes[10] = {};
};
// The included file is a list of FE_TYPE, OP_MAP and TYPE_CLASS lines, which the macros turn into
// assignments to t. Because the result initializes a constexpr object, an index outside a table
// stops the compilation.
constexpr HgTables make_tables() {
  HgTables t;
#define FE_TYPE(type, kind, dt) t.fe_type[(type) * 17 + (kind)] = dt;
#define OP_MAP(kind, op) t.ops[kind] = op;
#define TYPE_CLASS(type, cls) t.classes[type] = cls;
#include "hilgen/hgtables.def"
  return t;
}
constexpr HgTables tables = make_tables();

[[noreturn]] void expr_fatal(const char* text) { fatal_error(text); }

// A type_kind holds the type in bits 8 to 15 and the kind in the low byte: 260 is 0x104, type 1
// and kind 4. Only the type selects the class, and a type outside the table has class 0.
uint32_t type_class(int32_t type_kind) {
  int t = (type_kind >> 8) & 0xff;
  return t < 10 ? tables.classes[t] : 0;
}

// The token of the node's own position for a constant reference.
int32_t const_token(int32_t node) {
  switch (ast_kind(node)) {
    case AST_COMPLEX_LITERAL: return span_left(ast_f(node, AF_complex_literal_ast_span));
    case AST_SUBSTRING: return span_left(ast_f(node, AF_substring_ast_span));
    case AST_ARRAY_CONSTRUCTOR: return span_left(ast_f(node, AF_array_constructor_ast_span));
    case AST_PARENTHESIZED_EXPR: return span_left(ast_f(node, AF_parenthesized_expr_ast_span));
    case AST_SUBSCRIPTED_REF:
    case AST_FUNCTION_REF:
    case AST_BINARY_OP:
    case AST_UNARY_OP: {
      // For these four kinds cell 3 is not a token but the name or operator node, whose own cell 3
      // holds the token, hence the two steps.
      int32_t n = ast_f(node, 3);  // name or op
      return n ? ast_f(n, 3) : 0;
    }
    case AST_NAME: return ast_f(node, AF_name_ast_token);
    default:
      // literal kinds keep their token in cell 3
      if (ast_kind(node) >= AST_INT_LITERAL && ast_kind(node) <= AST_HOLLERITH_LITERAL) return ast_f(node, 3);
      return 0;
  }
}

// Adds a conversion only when the caller asks for a type and it differs from the item's; a want_tk
// of 0 means any type will do.
HilTextId wanted(HilTextId t, int32_t node_tk, int32_t want_tk, int32_t rank) {
  if (want_tk && want_tk != node_tk) return ConvertText(t, want_tk, rank);
  return t;
}

// Translates any node whose symbol is a literal. The item is typed by the literal's own type_kind,
// not the node's, then converted if needed. The temporary wrapper comes last, so that it takes on
// the converted type.
HilTextId ConstRefToHil(int32_t node, int want_ref, int32_t type_kind) {
  EntityId lit = ast_symref(node);
  int32_t d = gen_const_literal(lit);
  if (!d) expr_fatal("Internal Compiler Error in ExprAstToHil: null di");
  int32_t tk = sym_word(lit, lit_f::type_kind);
  int32_t rank = ast_rank(node);
  // The rank is stored in the literal's dictionary entry, so each reference overwrites what the
  // previous one left there.
  hilDict(static_cast<uint32_t>(d))->DictRank = static_cast<int8_t>(rank);
  HilTextId t = NewTextAt(0, OP_R_VAL, const_token(node));
  tx_set(t, OPX_VAR, static_cast<uint32_t>(d));
  tx_set_type(t, FeTypeToHilType(tk), rank);
  t = wanted(t, tk, type_kind, rank);
  return want_ref ? WrapLTemp(t) : t;
}

HilTextId ComplexLiteralToHil(int32_t node, int want_ref, int32_t type_kind) {
  int32_t tk = ast_type_kind(node), rank = ast_rank(node);
  uint32_t code;
  switch (tk) {
    case 772: code = IF_F_CMPLX; break;
    case 776: code = IF_F_DCMPLX; break;
    case 784: code = IF_F_QCMPLX; break;
    default: expr_fatal("Internal Compiler Error in ExprAstToHil - COMPLEX_LITERAL");
  }
  // Keeps the kind byte and replaces the type by 2, which gives the type of one part: 772 is
  // 0x304, so its parts become 0x204, or 516.
  int32_t part_tk = 0x200 | (tk & 0xff);
  HilTextId ops[2] = {ConvertText(ExprAstToHilValue(ast_f(node, AF_complex_literal_ast_real_part)), part_tk, rank),
                      ConvertText(ExprAstToHilValue(ast_f(node, AF_complex_literal_ast_imag_part)), part_tk, rank)};
  HilTextId t = NewIntrinsicCall(code, 2, ops);
  // NewIntrinsicCall has typed the call from the function's entry with rank 0; the node's own type
  // and rank replace that.
  tx_set_type(t, FeTypeToHilType(tk), rank);
  SetTextLoc(t, span_left(ast_f(node, AF_complex_literal_ast_span)));
  t = wanted(t, tk, type_kind, rank);
  return want_ref ? WrapLTemp(t) : t;
}

HilTextId ParenToHil(int32_t node, int want_ref, int32_t type_kind) {
  // The wanted type is handed to the inner expression, so any conversion ends up inside the
  // parentheses. WrapParen copies the inner item's type, and nothing is left to convert outside.
  HilTextId inner = ExprAstToHil(ast_f(node, AF_parenthesized_expr_ast_expr), 0, 1, type_kind);
  HilTextId t = WrapParen(inner);
  SetTextLoc(t, span_left(ast_f(node, AF_parenthesized_expr_ast_span)));
  return want_ref ? WrapLTemp(t) : t;
}

// The common type_kind of the two operands of a comparison.
int32_t comparison_type(int32_t a, int32_t b) {
  // Two operands of class 1 meet in type 1 with the larger kind, so 258 and 260 give 260. With
  // different classes the higher class wins whatever the kinds are, and within one other class the
  // larger kind wins.
  uint32_t ca = type_class(a), cb = type_class(b);
  if (ca == 1 && cb == 1) return 256 + std::max(a & 0xff, b & 0xff);
  if (ca != cb) return ca > cb ? a : b;
  return (a & 0xff) > (b & 0xff) ? a : b;
}

// Yields a call when the operator's symbol is set, else an item with the opcode from the tables.
// In the second case the operand types are settled first and passed down, so the conversions sit
// on the operands and the operator sees them in the types it needs.
HilTextId OperationToHil(int32_t node, int want_ref, int32_t type_kind) {
  int32_t op = ast_f(node, AF_operation_ast_op);
  int32_t left = ast_f(node, AF_operation_ast_left_expr), right = ast_f(node, AF_operation_ast_right_expr);
  int32_t tk = ast_type_kind(node), rank = ast_rank(node);
  int32_t token = op ? ast_f(op, 3) : 0;
  bool binary = ast_kind(node) == AST_BINARY_OP;
  HilTextId t;
  EntityId fn = ast_symref(node);
  if (fn) {
    // A defined operator resolved to a function.
    t = NewTextAt(binary ? 2 : 1, OP_CALL, token);
    uint32_t d = proc_entry(fn);
    HilTextId a = ActualArgToHil(left);
    HilTextId b = binary ? ActualArgToHil(right) : HilTextId(0);
    tx_set(t, OPX_VAR, d);
    tx_set(t, OPX_FIRST, a);
    if (binary) tx_set(t, OPX_FIRST + 1, b);
    // A function's ShadowVar is its result variable, which supplies the type of the call; without
    // one the call is typed DT_NULL.
    uint32_t result = hil_var(d)->ShadowVar;
    tx_set_type(t, result ? (uint32_t)hilDict(result)->DictType : (uint32_t)DT_NULL, rank);
  } else {
    int32_t kind = ast_kind(op);
    uint32_t opcode = (kind >= 0 && kind < 28) ? tables.ops[kind] : 0;
    if (!opcode) expr_fatal("Internal Compiler Error: ExprAstToHil -Invalid kind");
    HilTextId a, b(0);
    if (binary) {
      // Operands normally take the type of the result. A comparison cannot do so, because its
      // result type says nothing about what is compared, so both sides get their common type.
      int32_t lt = tk, rt = tk;
      if (kind >= AST_EQ_OP && kind <= AST_GE_OP) {
        lt = rt = comparison_type(ast_type_kind(left), ast_type_kind(right));
      } else if (kind == AST_POWER_OP) {
        uint32_t c = type_class(ast_type_kind(right));
        int rtype = (ast_type_kind(right) >> 8) & 0xff;
        // An integer exponent is brought to 260 and stays an integer instead of taking the type of
        // the power: for a result of 520 and an exponent of 258, the base is converted to 520 and
        // the exponent to 260. Other exponents take the result type.
        rt = (c == 1 && rtype != 0) ? 260 : tk;
      }
      a = ExprAstToHil(left, 0, 1, lt);
      b = ExprAstToHil(right, 0, 1, rt);
    } else {
      a = ExprAstToHil(left, 0, 1, tk);
      // The operand decides between logical and bitwise negation: type 4 takes OP_NOT, any other
      // type OP_INV.
      if (kind == AST_NOT_OP) opcode = ((ast_type_kind(left) >> 8) == 4) ? OP_NOT : OP_INV;
    }
    uint32_t dt = FeTypeToHilType(tk);
    // Equivalence is built as the exclusive or of the negated left side and the right side. With
    // both true, NOT gives 0 and 0 XOR 1 is 1; with true and false, 0 XOR 0 is 0.
    if (kind == AST_EQV_OP) {
      HilTextId n = NewTextAt(0, OP_NOT, token);
      tx_set(n, OPX_1, a);
      tx_set_type(n, dt, rank);
      a = n;
      opcode = OP_XOR;
    }
    t = NewTextAt(0, opcode, token);
    tx_set(t, OPX_1, a);
    if (binary) tx_set(t, OPX_2, b);
    tx_set_type(t, dt, rank);
  }
  t = wanted(t, tk, type_kind, rank);
  return want_ref ? WrapLTemp(t) : t;
}

// The depth of constructor implied DOs being translated: a reference in
// one is evaluated once per iteration, so it can have no temporary set
// before the statement.
int implied_do_depth = 0;

HilTextId ImpliedDoToHil(int32_t node) {
  // Raises the depth for the whole function, so the bounds and the step count as inside the
  // implied DO as well as the value list. The destructor restores it on return, and nested loops
  // simply count 2, 3 and so on.
  struct Depth {
    Depth() { ++implied_do_depth; }
    ~Depth() { --implied_do_depth; }
  } depth;
  int32_t name = ast_f(node, AF_implied_do_ast_name);
  EntityId var = ast_symref(name);
  int32_t d = var ? get_hil_dict(var) : 0;
  if (!d) gen_null_di();
  mark_referenced(static_cast<uint32_t>(d));
  // Start, end and step are all converted to the type of the loop variable, so the loop works in a
  // single type.
  int32_t vtk = ast_type_kind(name);
  HilTextId start = ExprAstToHilFlags(ast_f(node, AF_implied_do_ast_start_expr), vtk);
  HilTextId end = ExprAstToHilFlags(ast_f(node, AF_implied_do_ast_end_expr), vtk);
  // A missing step is 1 (the semantics normally stores the shared 1).
  int32_t step_node = ast_f(node, AF_implied_do_ast_step_expr);
  HilTextId step = step_node ? ExprAstToHilFlags(step_node, vtk) : NewIntImmediate(1);
  // The immediate is made as a long integer, which suits a variable of type_kind 260; for another
  // type, such as 264, it has to be converted.
  if (!step_node && vtk && vtk != 260) step = ConvertText(step, vtk, 0);
  int32_t span = ast_f(node, AF_implied_do_ast_span);
  // The value list becomes a constructor item of its own, nested as operand 4, and the loop takes
  // its type from it.
  HilTextId list = ArrayConstructorToHil(ast_f(node, AF_implied_do_ast_object_or_value_list), ast_type_kind(node),
                                         ast_rank(node), span_left(span));
  HilTextId t = NewTextAt(0, OP_IMPLIED_DO, span_left(span));
  tx_set(t, 0, static_cast<uint32_t>(d));
  tx_set(t, 1, start);
  tx_set(t, 2, end);
  tx_set(t, 3, step);
  tx_set(t, 4, list);
  tx_set_type(t, tx_type(list), ast_rank(node));
  return t;
}

// Builds the value in a temporary of the derived type: one assignment per component, joined by
// commas to a reference to the temporary. The type's tag must exist already, since both the
// temporary and the component list come from it.
HilTextId StructConstructorToHil(int32_t node, int want_ref) {
  // The constructor's symref is the derived type, or a variable of it.
  EntityId type = ast_symref(node);
  if (type && entity_kind(type) == VARIABLE_KIND) type = sym_ent(type, var_f::type);
  if (type && entity_kind(type) != DERIVED_TYPE_KIND) type = EntityId(0);
  uint32_t tag = type ? static_cast<uint32_t>(sym_word(type, dtype_f::hil_dict)) : 0;
  if (!tag) gen_null_di();
  int32_t span = ast_f(node, AF_structure_constructor_ast_span);
  HilDictId tmp = HilDictId(hilCopyEntry(tag, hilComP, HIL_TABLE_DI));
  hilRenameVar(tmp, "tmp");
  gen_unit.local_set_count++;
  HilVariable* v = hil_var(tmp);
  v->Owner = static_cast<uint32_t>(get_hil_dict(current_scope()));
  v->CLASS = CLASS_AUTO;
  // In the tag this field heads the chain of members. The copy must drop it, or the temporary
  // would claim the tag's members as its own children.
  v->CharLength = 0;
  HilTextId value = NewTextAt(0, want_ref ? OP_L_VAL : OP_R_VAL, span_left(span));
  tx_set(value, OPX_VAR, tmp);
  tx_set_type(value, hil_var(tmp)->h.DictType, 0);
  uint32_t desc = hil_var(tag)->Descriptor;
  int i = 0;
  // Each assignment is put in front of what was built so far: two components give (a2, (a1, tmp)).
  // The reference to tmp stays last, and since a comma takes the type of its second operand, the
  // whole tree has the type of tmp.
  ast_list_walk(ast_f(node, AF_structure_constructor_ast_expr_list), [&](int32_t e) {
    auto* c = reinterpret_cast<HilCountDesc*>(hilDesc(desc));
    // Expressions beyond the descriptor's count are skipped, so the slot index stays inside the
    // tail.
    if (!c || i >= c->Count) return;
    uint32_t comp = hilTail(c)[i++];
    HilDictId member = ComponentMemberVar(tmp, HilDictId(comp));
    HilTextId x = ExprAstToHilValue(e);
    HilTextId a;
    if (hil_var(member)->h.DictType == DT_POINTER) {
      // A pointer target is the pointer itself, as in a pointer
      // assignment statement: its value form names the pointer record.
      if (tx_opcode(x) == OP_R_INDIRECT) {
        // Drops the indirection and keeps its pointer operand. The type is kept as it is, and only
        // the rank is set anew to that of the pointer target.
        x = HilTextId(tx_op(x, OPX_PTR));
        tx_set_type(x, tx_type(x), PointerTargetRank(x));
      } else if (tx_opcode(x) == OP_R_VAL || tx_opcode(x) == OP_R_SUBSCRIPT) {
        x = hilChangeTxSide(x, 1);
      }
      a = hilCreateText(0, OP_PTR_ASSIGN);
    } else {
      if (tx_type(x) != hil_var(member)->h.DictType) {
        // This reference only lends its type and rank to the conversion and never enters the tree;
        // the assignment gets a fresh one below.
        HilTextId model = NewLVal(member);
        x = ConvertTextLike(x, model);
      }
      a = hilCreateText(0, OP_ASSIGN);
    }
    HilTextId l = NewLVal(member);
    tx_set(a, 0, l);
    tx_set(a, 1, x);
    tx_set_type(a, tx_type(l), tx_rank(l));
    value = NewComma(a, value);
  });
  return value;
}

}  // namespace

// Splits the type_kind and looks up row and column: 772 is type 3 and kind 4, so index 3 * 17 + 4
// = 55. A type of 10 or more, or a kind of 17 or more, gives DT_NULL instead of reading a
// neighbouring row or past the end.
uint8_t FeTypeToHilType(int32_t type_kind) {
  int t = (type_kind >> 8) & 0xff, k = type_kind & 0xff;
  if (t >= 10 || k >= 17) return DT_NULL;
  return tables.fe_type[t * 17 + k];
}

// The count is in the third cell of the list, and a null list counts as empty.
int32_t ast_list_count(int32_t list) { return list ? ast_cell(static_cast<uint32_t>(list + 2)) : 0; }

bool InConstructorImpliedDo() { return implied_do_depth > 0; }

// The single entry for translating an expression, to which the helpers come back for their
// operands. want_ref asks for a form that can stand as a reference, and type_kind names the type
// wanted for a value, with 0 for no wish. A null node is fatal, so callers test optional parts
// first.
HilTextId ExprAstToHil(int32_t node, int want_ref, int deref, int32_t type_kind) {
  if (!node) expr_fatal("Internal Compiler Error: ExprAstToHil - ast is null");
  int32_t kind = ast_kind(node);
  EntityId sym = ast_symref(node);
  // Tested before the node kind, so that a node of any kind that stands for a literal becomes a
  // constant. A substring of type_kind 1281 is the exception and goes on to SubstringToHil.
  if (sym && entity_kind(sym) == LITERAL_KIND && !(kind == AST_SUBSTRING && ast_type_kind(node) == 1281))
    return ConstRefToHil(node, want_ref, type_kind);
  switch (kind) {
    case AST_NAME: return NameRefToHil(node, want_ref, deref, type_kind);
    case AST_SUBSCRIPTED_REF: return SubscriptedRefToHil(node, want_ref, deref, type_kind);
    case AST_SUBSTRING: return SubstringToHil(node, want_ref);
    case AST_DATA_REF: {
      HilTextId t = DataRefToHil(node, ast_f(node, AF_data_ref_ast_part_ref), deref, want_ref);
      // Only a value is converted; a conversion item around a reference would no longer name the
      // storage.
      if (!want_ref) t = wanted(t, ast_type_kind(node), type_kind, ast_rank(node));
      return t;
    }
    case AST_FUNCTION_REF: return FunctionRefToHil(node, want_ref, deref, type_kind);
    case AST_COMPLEX_LITERAL: return ComplexLiteralToHil(node, want_ref, type_kind);
    case AST_PARENTHESIZED_EXPR: return ParenToHil(node, want_ref, type_kind);
    case AST_BINARY_OP:
    case AST_UNARY_OP: return OperationToHil(node, want_ref, type_kind);
    case AST_ARRAY_CONSTRUCTOR: {
      HilTextId t = ArrayConstructorToHil(ast_f(node, AF_array_constructor_ast_object_or_value_list),
                                          ast_type_kind(node), ast_rank(node),
                                          span_left(ast_f(node, AF_array_constructor_ast_span)));
      return wanted(t, ast_type_kind(node), type_kind, ast_rank(node));
    }
    case AST_IMPLIED_DO: return ImpliedDoToHil(node);
    case AST_STRUCTURE_CONSTRUCTOR: return StructConstructorToHil(node, want_ref);
    default: expr_fatal("Internal Compiler Error: ExprAstToHil -Invalid kind");
  }
}

HilTextId ExprAstToHilRef(int32_t node) { return ExprAstToHil(node, 1, 1, 0); }
HilTextId ExprAstToHilValue(int32_t node) { return ExprAstToHil(node, 0, 1, 0); }
HilTextId ExprAstToHilFlags(int32_t node, int32_t type_kind) { return ExprAstToHil(node, 0, 1, type_kind); }

// Elements are stored from operand 3 on, each in its own type, because they are translated with no
// type wanted. An implied DO among them leads back here for its own list, so constructors nest to
// any depth.
HilTextId ArrayConstructorToHil(int32_t list, int32_t type_kind, int32_t rank, int32_t token) {
  uint32_t n = static_cast<uint32_t>(ast_list_count(list));
  HilTextId t = NewTextAt(n, OP_CONSTRUCTOR, token);
  uint32_t i = 0;
  ast_list_walk(list, [&](int32_t e) {
    HilTextId x = ExprAstToHilValue(e);
    // The item was created with n operands, so the index is checked before each store.
    if (i < n) tx_set(t, 3 + static_cast<int>(i), x);
    ++i;
  });
  tx_set_type(t, FeTypeToHilType(type_kind), rank);
  return t;
}

// ---- shared builders -------------------------------------------------------

void SetTextLoc(HilTextId item, int32_t token) {
  // Token 0 means no position, and the item's location is then left as it is.
  if (!token || !item.raw()) return;
  const TOKEN_RECORD& r = lex_tokens[token];
  TextLoc& l = hilTextLocs()[item.raw()];
  l.From = {r.pos.start >> 8, static_cast<uint16_t>(r.pos.file), static_cast<uint16_t>(r.pos.start & 0xff)};
  l.To = {r.pos.end >> 8, static_cast<uint16_t>(r.pos.file), static_cast<uint16_t>(r.pos.end & 0xff)};
}

void CopyTextLoc(HilTextId to, HilTextId from) {
  if (!to.raw() || !from.raw()) return;
  hilTextLocs()[to.raw()] = hilTextLocs()[from.raw()];
}

// Subscript items need one operand more than they have subscripts, to hold the count: n = 1
// allocates 2 and stores 1 in OPX_COUNT. Callers pass the number of subscripts and need not allow
// for this.
HilTextId NewTextAt(uint32_t n, uint32_t opcode, int32_t token) {
  HilTextId t;
  if (opcode == OP_L_SUBSCRIPT || opcode == OP_R_SUBSCRIPT) {
    t = hilCreateText(n + 1, opcode);
    tx_set(t, OPX_COUNT, n);
  } else {
    t = hilCreateText(n, opcode);
  }
  SetTextLoc(t, token);
  return t;
}

// Adds the conversion without comparing types, so a caller that wants to avoid a needless one goes
// through wanted or tests first. The new item takes over the location of its operand.
HilTextId ConvertText(HilTextId item, int32_t type_kind, int32_t rank) {
  HilTextId t = hilCreateText(0, OP_CONV);
  tx_set(t, OPX_1, item);
  tx_set_type(t, FeTypeToHilType(type_kind), rank);
  CopyTextLoc(t, item);
  return t;
}

HilTextId ConvertTextLike(HilTextId item, HilTextId model) {
  HilTextId t = hilCreateText(0, OP_CONV);
  tx_set(t, OPX_1, item);
  tx_set_type(t, tx_type(model), tx_rank(model));
  CopyTextLoc(t, item);
  return t;
}

// Each logical type goes to the integer of matching size, from 257 for one byte to 264 for eight.
// Other items come back unchanged, so it can be applied without testing first.
HilTextId LogicalToInteger(HilTextId item) {
  switch (tx_type(item)) {
    case DT_BYTE_LOGICAL: return ConvertText(item, 257, tx_rank(item));
    case DT_SHORT_LOGICAL: return ConvertText(item, 258, tx_rank(item));
    case DT_LONG_LOGICAL: return ConvertText(item, 260, tx_rank(item));
    case DT_EXTENDED_LOGICAL: return ConvertText(item, 264, tx_rank(item));
    default: return item;
  }
}

HilTextId NewIntImmediate(int32_t value) {
  HilTextId t = hilCreateText(0, OP_IMMEDIATE);
  // The operand is unsigned, so a negative value is stored as its bit pattern: -1 becomes
  // 0xFFFFFFFF.
  tx_set(t, 0, static_cast<uint32_t>(value));
  tx_set_type(t, DT_LONG_INTEGER, 0);
  return t;
}

namespace {
HilTextId wrap1(uint32_t opcode, HilTextId item) {
  HilTextId t = hilCreateText(0, opcode);
  tx_set(t, OPX_1, item);
  tx_set_type(t, tx_type(item), tx_rank(item));
  CopyTextLoc(t, item);
  return t;
}
HilTextId val_of(uint32_t opcode, HilDictId d) {
  HilTextId t = hilCreateText(0, opcode);
  tx_set(t, OPX_VAR, d);
  HilDict* e = hilDict(d.raw());
  // The rank comes from the dictionary entry, and a missing entry gives DT_NULL with rank 0. No
  // location is set here, so a caller that needs one sets it.
  tx_set_type(t, e ? (uint32_t)e->DictType : (uint32_t)DT_NULL, e ? e->DictRank : 0);
  return t;
}
}  // namespace

HilTextId WrapLTemp(HilTextId item) { return wrap1(OP_L_TEMP, item); }
HilTextId WrapParen(HilTextId item) { return wrap1(OP_PAREN, item); }
HilTextId NewRVal(HilDictId dict) { return val_of(OP_R_VAL, dict); }
HilTextId NewLVal(HilDictId dict) { return val_of(OP_L_VAL, dict); }

namespace {
// An item of two fixed operands with the given result type and rank.
HilTextId two_operands(uint32_t op, HilTextId a, HilTextId b, uint32_t type, int32_t rank) {
  HilTextId t = hilCreateText(0, op);
  tx_set(t, 0, a);
  tx_set(t, 1, b);
  tx_set_type(t, type, rank);
  return t;
}
}  // namespace

HilTextId NewAssign(HilTextId left, HilTextId right) {
  return two_operands(OP_ASSIGN, left, right, tx_type(left), tx_rank(left));
}

HilTextId NewComma(HilTextId first, HilTextId second) {
  // The second operand gives the comma its type and rank, so a chain of any length has the type of
  // its last item.
  return two_operands(OP_COMMA, first, second, tx_type(second), tx_rank(second));
}

HilTextId NewAllocate(HilTextId a, HilTextId b) { return two_operands(OP_ALLOCATE, a, b, DT_NULL, 0); }

HilTextId NewIntrinsicCall(uint32_t if_code, uint32_t n, const HilTextId* operands) {
  HilDictId fn = FindIntrinsicFunctions(if_code);
  HilTextId t = hilCreateText(n, OP_INTRINSIC);
  tx_set(t, OPX_VAR, fn);
  for (uint32_t i = 0; i < n; ++i) tx_set(t, OPX_FIRST + static_cast<int>(i), operands[i]);
  HilDict* e = hilDict(fn.raw());
  // The rank is set to 0 whatever the operands are; a caller with an array result has to set the
  // type and rank again, as ComplexLiteralToHil does.
  tx_set_type(t, e ? (uint32_t)e->DictType : (uint32_t)DT_NULL, 0);
  return t;
}

// The first operand of a comma is handled by recursion and the second by the loop, so a long chain
// nested to the right does not deepen the stack. An item of any other form than those tested ends
// the walk.
void NoteDefinedVars(HilTextId item) {
  while (item.raw()) {
    uint32_t op = tx_opcode(item);
    if (op == OP_COMMA) {
      NoteDefinedVars(HilTextId(tx_op(item, 0)));
      item = HilTextId(tx_op(item, 1));
      continue;
    }
    if (op == OP_ASSIGN) {
      item = HilTextId(tx_op(item, 1));
      continue;
    }
    if (op == OP_L_VAL || op == OP_L_SUBSCRIPT || op == OP_L_INDIRECT) {
      uint32_t d = tx_op(item, OPX_VAR);
      HilDict* e = d ? hilDict(d) : nullptr;
      if (e && e->DictKind == DICT_KIND_VARIABLE) {
        gen_unit.global_var_count++;
        alias_pool_add(d, gen_unit.defined_set);
        // The second set is kept up only when the persistent option is on.
        if (file_options.persistent.value) alias_pool_add(d, gen_unit.persistent_defined_set);
      }
    }
    return;
  }
}

// ---- small dictionary helpers ---------------------------------------------

int32_t var_desc_kind(uint32_t dict) {
  HilDict* e = dict ? hilDict(dict) : nullptr;
  if (!e || e->DictKind != DICT_KIND_VARIABLE) return -1;
  uint32_t desc = hilVar(dict)->Descriptor;
  HilDesc* d = desc ? hilDesc(desc) : nullptr;
  return d ? static_cast<int32_t>(d->DESC_KIND) : -1;
}

bool is_shadow_name(uint32_t dict) {
  HilDict* e = dict ? hilDict(dict) : nullptr;
  if (!e || e->DictKind != DICT_KIND_VARIABLE) return false;
  const char* n = hilName(hilVar(dict)->Name);
  size_t len = n ? strlen(n) : 0;
  // Only the closing ">" is tested, the form that gen_derived_type gives to pointer records such
  // as "<T%P*>".
  return len && n[len - 1] == '>';
}

void mark_referenced(uint32_t dict) {
  HilDict* e = dict ? hilDict(dict) : nullptr;
  if (!e || e->DictKind != DICT_KIND_VARIABLE) return;
  // Shadow variables are left unmarked, and null ids and other kinds of entries are ignored above,
  // so callers need not sort them out.
  if (hilVar(dict)->CLASS == CLASS_SHADOW) return;
  hilVar(dict)->Flags |= HV_IsReferenced;
}

void gen_null_di() { fatal_error("Internal Compiler Error in ExprAstToHil: null di"); }
