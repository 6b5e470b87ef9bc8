// The private interface of the translation into HIL: what its source files
// call of each other.  HIL indexes are the typed handles of hil/hilcom.h;
// AST nodes and tokens are cell indexes (int32_t); symbols are EntityIds.
//
// This header is shared by the statement/expression/dictionary half and the
// storage/I/O half of the translation; keep its declarations stable.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "sema/symid.h"

// ---------------------------------------------------------------------------
// AST access: nodes are cell indexes, fields are cells counted from the node.

inline int32_t ast_f(int32_t node, int k) { return ast_cell(static_cast<uint32_t>(node + k)); }
inline int32_t ast_kind(int32_t node) { return node ? ast_cell(static_cast<uint32_t>(node)) : 0; }
// The type_kind (type << 8 | kind) and the rank of an expression node.
inline int32_t ast_type_kind(int32_t node) {
  uint32_t w = static_cast<uint32_t>(ast_f(node, 1));
  return static_cast<int32_t>((w & 0xff) << 8 | ((w >> 8) & 0xff));
}
inline int32_t ast_rank(int32_t node) { return static_cast<int32_t>(static_cast<uint32_t>(ast_f(node, 1)) >> 16); }
inline EntityId ast_symref(int32_t node) { return EntityId(ast_f(node, 2)); }
// Walks the elements of an AST list (0 is empty).
template <class F>
void ast_list_walk(int32_t list, F f) {
  if (!list) return;
  for (int32_t link = ast_cell(static_cast<uint32_t>(list)); link; link = ast_cell(static_cast<uint32_t>(link)))
    f(ast_cell(static_cast<uint32_t>(link + 1)));
}
int32_t ast_list_count(int32_t list);
// The first token of a span node, 0 for none.
inline int32_t span_left(int32_t span) { return span ? ast_f(span, 1) : 0; }
inline int32_t span_right(int32_t span) { return span ? ast_f(span, 2) : 0; }

// ---------------------------------------------------------------------------
// Text items: operands by position (the opcode table's order).  Item
// addresses move when the table grows, so these re-read them each time.

inline uint32_t tx_op(HilTextId t, int i) { return hilTxOpnds(hilText(t.raw()))[i]; }
inline void tx_set(HilTextId t, int i, uint32_t v) { hilTxOpnds(hilText(t.raw()))[i] = v; }
inline void tx_set(HilTextId t, int i, HilTextId v) { tx_set(t, i, v.raw()); }
inline void tx_set(HilTextId t, int i, HilDictId v) { tx_set(t, i, v.raw()); }
inline uint32_t tx_opcode(HilTextId t) { return hilText(t.raw())->OpCode; }
inline uint32_t tx_type(HilTextId t) { return hilText(t.raw())->TxResultType; }
inline int32_t tx_rank(HilTextId t) { return hilText(t.raw())->TxResultRank; }
inline void tx_set_type(HilTextId t, uint32_t type, int32_t rank) {
  HilText* x = hilText(t.raw());
  x->TxResultType = static_cast<uint8_t>(type);
  x->TxResultRank = static_cast<int8_t>(rank);
}
// Operand positions of the items the translation builds.
enum : int {
  OPX_VAR = 0, OPX_PTR = 1, OPX_SCRATCH = 2, OPX_COUNT = 3, OPX_FIRST = 4,  // subscripts, calls
  OPX_1 = 0, OPX_2 = 1,                                                     // operators, temps
  OPX_CHAR_PTR = 0, OPX_LBOUND = 1, OPX_UBOUND = 2,                         // substrings
  OPX_SEC_EXTENT = 0, OPX_SEC_START = 1, OPX_SEC_END = 2, OPX_SEC_STEP = 3,  // OP_SECTION
};
// Copies the TextLoc of one item to another.
void CopyTextLoc(HilTextId to, HilTextId from);

// ---------------------------------------------------------------------------
// The flags of PROCEDURE and ARRAY descriptors and of argument slots are
// HP_, HA_ and HD_ of hil/hilrec.h.

// ---------------------------------------------------------------------------
// Statement lists (genstmt.cpp)

// {first, last} of a chain linked through StPrev/StNext; {0, 0} is empty.
struct StmtList {
  HilStmtId first{0};
  HilStmtId last{0};
  bool empty() const { return first.raw() == 0; }
};

StmtList StmtListConcat(StmtList a, StmtList b);
StmtList StmtListAppend(StmtList list, HilStmtId s);
StmtList StmtListOf(HilStmtId s);
HilStmtId StmtListFirst(StmtList l);
HilStmtId StmtListLast(StmtList l);
// The body {FirstStmt, last} of a BLOCK statement; empty for 0.
StmtList BlockStmtList(HilStmtId block);
// The BLOCK with s appended; a new BLOCK (SRC_KIND_C_BLOCK) holding only s
// when block is 0.
HilStmtId BlockAppendStmt(HilStmtId block, HilStmtId s);

// Statements that must run just before the statement being translated:
// the pointer assignments that give a pointer-valued function reference
// its temporary (tmp => f(x)), which the reference then names.  Take
// empties the list; Put replaces it.  Each statement (and each condition
// evaluated apart from its statement: an ELSE IF, a DO WHILE, an output
// item) keeps its own.
StmtList TakePendingStmts();
// Whether an implied DO of a constructor is being translated (a reference
// in it is evaluated once per iteration: it can have no such temporary).
bool InConstructorImpliedDo();
// Whether an executable statement is being translated (outside one, in a
// specification expression, say, there is no statement to put them before).
bool InStatementTranslation();
// Whether the assignments of a WHERE construct are being translated: a
// statement put before the one being translated would run before the
// construct, not between its assignments.
bool InWhereBody();
// PRESENT of the OPTIONAL dummy an actual argument names, and a structured
// IF of the HIL (no ELSE part when `no` is empty).
HilTextId PresentTest(int32_t actual);
HilStmtId IfThenElse(HilTextId cond, StmtList yes, StmtList no);
// An array-valued intrinsic reference's actual arguments that are OPTIONAL
// dummies (empty when there are none or more than three), and the actuals
// that the references translated next leave out (`absent`) or take as
// given (the rest of `decided`).
std::vector<int32_t> ArrayIntrinsicOptionalActuals(int32_t expr);
void SetAbsentActuals(const std::vector<int32_t>& absent, const std::vector<int32_t>& decided);
void PutPendingStmts(StmtList l);
// The statements l preceded by pre, after the LABEL statement that l may
// begin with (a branch to the label runs them too).
StmtList PrependAfterLabel(StmtList l, StmtList pre);

// The statement list of an AST statement list / of one AST statement.
StmtList StmtListAstToHil(int32_t list);
StmtList StmtAstToHil(int32_t node);
// The LABEL statement of a LABEL node (made on first use); the list holding
// it, empty for 0.
HilStmtId LabelStmtOf(int32_t label_node);
StmtList LabelStmtList(int32_t label_node);
// Statement locations from a first and a last token, or from a span node.
void SetStmtLoc(HilStmtId s, int32_t first_token, int32_t last_token);
void SetStmtLocSpan(HilStmtId s, int32_t span);
// The ENTER statement of the current scope.
HilStmtId CurrentScopeEnter();
// The set-up BLOCK of a scope (per unit; 0 until something is put in it).
HilStmtId& scope_init_block(EntityId scope);
// A procedure's own list of specification-expression variables (LIST
// entities, per unit).
int32_t& proc_spec_expr_list(EntityId proc);
// Empties the two per-unit tables above.
void gen_side_tables_reset();
// The main program's call of the exit routine.
HilStmtId ExitRoutineCall();

// ---------------------------------------------------------------------------
// Expressions (genexpr.cpp, genref.cpp, genfunc.cpp)

// The DT_ type of a front-end type_kind (type << 8 | kind).
uint8_t FeTypeToHilType(int32_t type_kind);

HilTextId ExprAstToHil(int32_t node, int want_ref, int deref, int32_t type_kind);
HilTextId ExprAstToHilRef(int32_t node);
HilTextId ExprAstToHilValue(int32_t node);
HilTextId ExprAstToHilFlags(int32_t node, int32_t type_kind);

void SetTextLoc(HilTextId item, int32_t token);
HilTextId NewTextAt(uint32_t n, uint32_t opcode, int32_t token);
HilTextId ConvertText(HilTextId item, int32_t type_kind, int32_t rank);
HilTextId ConvertTextLike(HilTextId item, HilTextId model);
HilTextId LogicalToInteger(HilTextId item);
HilTextId NewIntImmediate(int32_t value);
HilTextId WrapLTemp(HilTextId item);
HilTextId WrapParen(HilTextId item);
HilTextId NewRVal(HilDictId dict);
HilTextId NewLVal(HilDictId dict);
HilTextId NewAssign(HilTextId left, HilTextId right);
HilTextId NewComma(HilTextId first, HilTextId second);
HilTextId NewAllocate(HilTextId a, HilTextId b);
HilTextId NewIntrinsicCall(uint32_t if_code, uint32_t n, const HilTextId* operands);
// Notes the variables a by-address reference may define (alias pool).
void NoteDefinedVars(HilTextId item);
// OP_CONSTRUCTOR of the elements of an AST list.
HilTextId ArrayConstructorToHil(int32_t list, int32_t type_kind, int32_t rank, int32_t token);

// The dictionary entry of a referenced procedure (made now for a module
// entity or an intrinsic specific the scope walk did not meet).
uint32_t proc_entry(EntityId proc);
// One actual argument passed by address.
HilTextId ActualArgToHil(int32_t node);
// Fills the n argument operands of a call item from arranged AST nodes.
uint32_t ActualArgsToHil(uint32_t n, const int32_t* args, EntityId proc, HilTextId call);

// The items of an assignment and of a pointer assignment statement.
HilTextId ExprHilAssignmentStmt(int32_t node);
HilTextId ExprHilPtrAssignmentStmt(int32_t node);
// The rank of a pointer reference's final target.
int32_t PointerTargetRank(HilTextId item);

// Component member variables (genref.cpp).
HilDictId ComponentMemberVar(HilDictId parent, HilDictId component);
HilDictId MemberOwner(HilDictId var);
void InsertChildByOffset(HilDictId owner, HilDictId member);
HilDictId EnclosingCommon(HilDictId var);

// ---------------------------------------------------------------------------
// Dictionary (genproc.cpp, genvar.cpp, genconst.cpp)

// The storage class of ordinary variables of the scope being translated.
uint8_t gen_default_class();
// The dictionary entry of one symbol of a scope.
int32_t gen_scope_symbol(EntityId e, EntityId scope);
// The dictionary entry of an entity that comes from a module.
int32_t gen_use_entry(EntityId e, EntityId scope);
// Prepends a variable to the FirstChild list of the scope's owner entry.
void link_scope_child(HilDictId var, EntityId scope);
// The owner entry of a scope entity (0 when it has none yet).
HilDictId scope_owner_entry(EntityId scope);

HilDictId gen_variable(EntityId var, uint8_t cls);
// A named scalar constant's LITERAL entry.
int32_t gen_named_constant(EntityId var);
// Procedure variables (genproc.cpp).
int32_t gen_function_dict(EntityId f, EntityId scope, uint8_t result_class);
int32_t gen_subroutine_dict(EntityId s, EntityId scope);
int32_t gen_entry_dict(EntityId e, EntityId scope, uint8_t result_class);
int32_t gen_dummy_arg(EntityId dummy, EntityId scope);
HilDescId gen_array_desc(EntityId var);
HilDictId gen_pointer_shadow(HilDictId data_var, EntityId owner_scope, uint8_t cls);
// A local pointer of the type, kind and rank of a pointer-valued
// function's result RES, for the value of one reference: its data entry
// and its pointer entry are on the chain of SCOPE; the pointer entry is
// returned.
HilDictId gen_pointer_temp(EntityId res, EntityId scope);
HilDictId gen_allocatable_shadow(EntityId var, EntityId scope, uint8_t cls);
void note_spec_expr_var(EntityId var);
void copy_dict_var(HilDictId from, HilDictId to);
// Typed access to dictionary variables.
inline HilVariable* hil_var(HilDictId d) { return hilVar(d.raw()); }
inline HilVariable* hil_var(uint32_t d) { return hilVar(d); }
inline HilArrayDesc* hil_array_desc(uint32_t desc) { return reinterpret_cast<HilArrayDesc*>(hilDesc(desc)); }
inline HilProcDesc* hil_proc_desc(uint32_t desc) { return reinterpret_cast<HilProcDesc*>(hilDesc(desc)); }
// The DESC_KIND_ of a variable's descriptor, -1 when it has none.
int32_t var_desc_kind(uint32_t dict);
// A name that ends in ">" is a pointer's data object (a shadow).
bool is_shadow_name(uint32_t dict);
// Marks a VARIABLE IsReferenced unless it is a shadow.
void mark_referenced(uint32_t dict);

// The HIL literal of a front-end constant (cached in the entity).
int32_t gen_const_literal(EntityId literal);
// The DATA statements of a variable's initial value.
void gen_initial_values(EntityId var, HilDictId dict);

// Stops the compiler: "Internal Compiler Error in ExprAstToHil: null di".
[[noreturn]] void gen_null_di();

// ---------------------------------------------------------------------------
// Program control (genstop.cpp)

// OP_CALL of a STOP/PAUSE routine with the three arguments describing code.
HilTextId StopPauseCall(int32_t code_node, const char* routine);
// The dictionary entry of a run-time routine, made once per unit.
HilDictId IoRuntimeRoutine(const char* name, uint32_t nargs, int kind);
// The shared "__qrlIO_args" argument shadow.
HilDictId IoArgsShadow();

// ---------------------------------------------------------------------------
// Storage association, derived types, namelists, automatic objects and
// alias sets (genstor.cpp, gendtype.cpp, genauto.cpp, genalias.cpp).

void gen_common_block(EntityId common, EntityId scope);
int32_t gen_equivalence(EntityId equiv, EntityId scope, uint8_t cls);
int storage_overlaps(EntityId a, EntityId b);
void note_storage_overlap(uint32_t value, HilDictId var, int n, HilDictId aggregate);
int storage_overlap_member(uint32_t value, HilDictId var, int n);
void gen_derived_type(EntityId type, EntityId scope);
int32_t gen_namelist(EntityId namelist, uint8_t cls);
// The automatic-object set-up of an entry E from its spec-expression list;
// its first statement, or 0.
HilStmtId genauto_entry(EntityId entry, int32_t list);
// Forgets the objects of the unit before (their entities' numbers are
// used again by the next unit).
void genauto_reset_unit();
// gen_alias_sets: hilgen/astgen.h.
HilAliasId gen_member_alias_set(HilDictId d, int n, const uint32_t* ids);

// ---------------------------------------------------------------------------
// I/O and FORMAT statements (genio*.cpp, genfmt.cpp): each builder takes the
// statement node and returns its list, the LABEL of its label first.
StmtList ReadStmtToHil(int32_t node);
StmtList WriteStmtToHil(int32_t node);
StmtList OpenStmtToHil(int32_t node);
StmtList CloseStmtToHil(int32_t node);
StmtList InquireStmtToHil(int32_t node);
StmtList BackspaceStmtToHil(int32_t node);
StmtList RewindStmtToHil(int32_t node);
StmtList EndfileStmtToHil(int32_t node);
// The DECLARE statements of the unit's FORMAT statements; the first
// variable-format evaluation function and the initialization statements
// go through the out arguments.
// *first_fn is left alone when the unit has no variable-format expression.
// An ASSIGN of a FORMAT statement's label (ON_FORMAT) assigns the format
// reference that this translation records in the label entity's
// label_f::tx_stmt word (a text index).
StmtList FormatStmtsToHil(int32_t format_stmt_list, int32_t* first_fn, StmtList* init);

// ---------------------------------------------------------------------------
// Statement builders (genctl.cpp, genstmt.cpp): each takes the statement
// node and returns its list, the LABEL of its label first.
StmtList DoConstructToHil(int32_t node);
StmtList EndDoToHil(int32_t node);
StmtList CycleExitToHil(int32_t node, bool cycle);
StmtList ContinueToHil(int32_t node);
StmtList GotoToHil(int32_t node);
StmtList ComputedGotoToHil(int32_t node);
StmtList AssignToHil(int32_t node);
StmtList AssignedGotoToHil(int32_t node);
StmtList ArithmeticIfToHil(int32_t node);
StmtList IfConstructToHil(int32_t node);
StmtList WhereConstructToHil(int32_t node);
StmtList CaseConstructToHil(int32_t node);
StmtList CallToHil(int32_t node);
StmtList ReturnToHil(int32_t node);
StmtList StopPauseToHil(int32_t node, bool stop);
StmtList EndProgramToHil(int32_t node);
StmtList EndSubroutineToHil(int32_t node);
StmtList EndFunctionToHil(int32_t node);
StmtList AllocateToHil(int32_t node);
StmtList DeallocateToHil(int32_t node, bool nullify);
StmtList AssignmentToHil(int32_t node);
StmtList AssignmentStmtToHil(int32_t node);
StmtList PointerAssignmentToHil(int32_t node);
// Starts a unit's control statements: no enclosing loop, `unit_labels` the
// unit's label list, the ASSIGN counter at 0.
void reset_control_state(int32_t unit_labels);
// The assignment and pointer assignment of a statement node as one HIL
// text (genfunc.cpp).
HilTextId ExprHilAssignmentStmt(int32_t node);
HilTextId ExprHilPtrAssignmentStmt(int32_t node);

// ---------------------------------------------------------------------------
// References (genref.cpp) and function references (genfunc.cpp).
HilTextId NameRefToHil(int32_t node, int want_ref, int deref, int32_t type_kind);
HilTextId SubscriptedRefToHil(int32_t node, int want_ref, int deref, int32_t type_kind);
HilTextId SubstringToHil(int32_t node, int want_ref);
HilTextId DataRefToHil(int32_t node, int32_t part, int deref, int want_ref);
HilTextId FunctionRefToHil(int32_t node, int want_ref, int deref, int32_t type_kind);
