// The Scalarizer's routines shared among its own files.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/ivatab.h"
#include "opt/scalar/scalar.h"



// Operand access.
inline HilText* ScT(HilTextId t) { return hilText(t.raw()); }
inline uint32_t* ScO(HilTextId t) { return hilTxOpnds(hilText(t.raw())); }
inline uint32_t ScOp(HilTextId t) {
  HilText* x = hilText(t.raw());
  return x ? (uint32_t)x->OpCode : (uint32_t)OP_NOOP;
}
inline int32_t ScRank(HilTextId t) {
  HilText* x = hilText(t.raw());
  return x ? x->TxResultRank : 0;
}
inline bool ScIsSubscript(HilTextId t) { return ScOp(t) == OP_L_SUBSCRIPT || ScOp(t) == OP_R_SUBSCRIPT; }
inline uint32_t ScNumSubs(HilTextId t) { return ScO(t)[3]; }
inline HilTextId ScSub(HilTextId t, uint32_t p) { return HilTextId(ScO(t)[4 + p]); }
HilArrayDesc* ScArrayDesc(HilDictId v);
HilTextId ScRef(uint32_t op, HilDictId v, uint32_t type);
HilTextId ScBin(uint32_t op, HilTextId a, HilTextId b);
HilTextId ScCopy(HilTextId t);
// Integer value of a constant item (immediate or literal reference).
int32_t ScConst(HilTextId t, int* known);
// The intrinsic dictionary entry of an IF_ code, made on first use.
HilDictId ScIntrinsic(uint32_t code);
HilTextId ScIntrinsicCall(uint32_t code, uint32_t type, const HilTextId* args, uint32_t n);
// Whether the expression refers to the variable anywhere (as a value,
// a subscript base or through a pointer).
bool ScMentions(HilTextId t, uint32_t var);
// Stores `nw` into old's slot of its recorded parent (or returns false).
bool ScReplaceInParent(HilTextId old, HilTextId nw);
void ScSetParent(HilTextId child, HilTextId parent, uint32_t slot);
void ScRefreshLinks(HilTextId root);
// The whole of a temporary (or array) of rank r and the given extents as
// a reference of full sections 1..extent.
HilTextId ScWholeRef(HilTextId T, const HilTextId* ext, int32_t r, uint32_t op = OP_R_SUBSCRIPT);
uint32_t ScCountedStart(HilTextId t);
bool ScIsTransformational(HilTextId t);

// Loop index variables: at least `rank` of them.
void ScEnsureIndexVars(int32_t rank);

// Subscript tables (the registered SA_TABLE of a reference).  The table's
// per-loop words are followed by the section list (element 0 holds the
// count, then one element per scalarization loop in subscript order) and
// the spread list.
using ScSaTable = SA_TABLE;
struct ScSaSection {
  int32_t Loop;
  int32_t Pos;
  uint32_t Extent;
};
inline ScSaSection* ScSaSectionList(const SA_TABLE* t) {
  return t && (t->TableFlags & SAT_SECTION) ? static_cast<ScSaSection*>(t->LoopBounds[t->Loops]) : nullptr;
}
inline int32_t ScSaNumSections(const SA_TABLE* t) {
  ScSaSection* l = ScSaSectionList(t);
  return l ? l[0].Loop : 0;
}
// The i-th (0-based) element of the section list.
inline ScSaSection& ScSaSectionAt(const SA_TABLE* t, int32_t i) { return ScSaSectionList(t)[i + 1]; }
// The columns of the DO loops around the statement, which come before the
// section columns (a table without sections has no other columns).
inline int32_t ScSaEnclosing(const SA_TABLE* t) {
  ScSaSection* l = ScSaSectionList(t);
  return l ? l[0].Pos : (t ? t->Loops : 0);
}
// A section table's constant for row p from which the element subscript
// is rebuilt: the subscript's value at the loops' origin, whatever part
// of it the enclosing loops' columns take for the dependence test.
inline SA_TABLE_ENTRY& ScSaElementConst(const SA_TABLE* t, int32_t p) {
  return static_cast<SA_TABLE_ENTRY*>(t->LoopBounds[t->Loops + 2])[p];
}
ScSaTable* ScSaTableOf(HilTextId ref);
// Frees every subscript table; with fresh a new empty registry is set up.
void ScSaReset(bool fresh);
void ScSA(HilTextId root);
// Extents of the expression's scalarization loops into out (rank + 1 words,
// zero-terminated); returns the rank found.
int32_t ScGetExtents(HilTextId expr, HilTextId* out);
// An extent as a value (SIZE, SHAPE, UBOUND, a constructor's count): a
// section whose stride runs past its end has none, where its trip count
// (which only bounds loops) is negative.  A copy of EXT, or MAX(EXT, 0).
HilTextId ScExtentValue(HilTextId ext);
// Applies a loop order (1-based, negative for a reversed loop, n entries).
void ScSAPermute(HilTextId root, const int32_t* order, int32_t n);
HilTextId ScGetDimExtent(HilTextId s, HilTextId ref, uint32_t p);

// Element expressions and conformance checks.
HilTextId ScExpr(HilTextId root, const uint32_t* loopvars);
void ScCheckConform(HilTextId e);

// Dependences and loop order.
int ScAssignDeps(HilTextId L, HilTextId R, int32_t n);
int8_t* ScDDBOX(HilTextId L, HilTextId F, int32_t* len);
int ScGetMinTmp(const int8_t* vectors, int32_t n, int32_t a, int32_t* order);
int ScDepVectorCount(const int8_t* vectors, int32_t n);

// Array assignment and loops.
void scasn(HilTextId asg);
void ScMakeLoopNest(const HilTextId* extents, const uint32_t* idx, int32_t rank, HilStmtId* outer,
                    HilStmtId* inner, int place);
HilStmtId ScCopyLoopNest(HilStmtId loop, HilStmtId* inner);
// The array a whole or subscripted reference names (a pointer's target),
// and whether it is reached through a pointer (not an allocatable's own).
HilVariable* ScRefArray(HilTextId ref, bool* through_pointer);
// Records for each loop of the nest `outer` (`levels` deep) the whole
// arrays of the elemental texts (assignments, a WHERE mask) that it runs
// over, through their shape tables: the texts' arrays must conform, so
// each has its loop's trip count as its extent (AnRecordLoopExtent).
void ScRecordLoopExtents(HilStmtId outer, int32_t levels, const std::vector<HilTextId>& texts);
void ScAddToBody(HilStmtId loop, HilStmtId s);
// Records the source item of a loop the Scalarizer made in the Analyzer's
// statement record, when the Analyzer's statement table exists.
void ScRecordLoopSource(HilStmtId loop, HilTextId source);
// Marks a reduction's update statement or loop in the Analyzer's statement
// record (mark) and stores the reduction call there (call); nothing
// without that table.
void ScMarkReduction(HilStmtId s, int mark, HilTextId call = HilTextId());
HilStmtId ScMaskStmt(HilStmtId s, HilTextId src);
void ScWhere(HilStmtId stmt);
int ScArrayConstructor(HilTextId con, HilTextId P);
// Frees the heap temporaries of the statement's constructors after it.
void ScFlushDeallocations();
int ScArrayTif(HilTextId call, uint32_t id);
int ScPackFamily(HilTextId call, uint32_t id);
// An elemental subroutine call (MVBITS) with array arguments: one loop nest
// over the arguments' extents calls it per element in place of the
// statement.  0 when done.
int ScElementalCall(HilTextId call);

// Loop splitting for CSHIFT and EOSHIFT: the shift lowering notes each
// call it leaves in an assignment's element expression; the array
// assignment lowering splits the nest it made for that assignment.
bool ScIsShiftCall(HilTextId t);
int32_t ScSplitLevelCount(HilStmtId s);
int32_t ScSplitFirstLevel(HilStmtId s);
bool ScSplitAllowed(HilTextId root, int32_t depth);
void ScNoteShift(HilTextId root, int32_t depth);
bool ScSplitPending(HilTextId asg);
// Whether the dependences of the assignment (just collected) keep its
// shifted element assignment out of the left side's own loops.
bool ScSplitNeedsTemp(int unanalysable);
void ScSplitAssign(HilTextId asg, HilStmtId stmt, HilStmtId placed, int32_t levels, HilStmtId outer,
                   HilStmtId inner);
void scsplit(HilStmtId placed, HilStmtId stmt, int32_t levels, HilStmtId outer, HilStmtId inner,
             bool split_innermost = false);
// Removes the one-trip loops of the split nests once the walk is over.
void ScSplitCleanup();
// Reports shift calls that no nest took (they must not reach code).
void ScSplitCheckDone();
HilTextId ScRefCopy(HilTextId t);
HilTextId ScReplaceCallCopy(HilTextId tree, HilTextId item, HilTextId replacement);
HilTextId ScReplaceIndex(HilTextId tree, uint32_t var, HilTextId expr);

// The dispatcher and the pre-pass.
HilTextId ScExprDispatch(HilTextId root);
void ScTIF(HilStmtId s);
HilTextId ExprPreWalk(HilTextId root);
// TRIM of a reference as a substring of it; other calls are returned.
HilTextId ScTrimCall(HilTextId call);
void ScTifClassify(HilTextId call);
// A whole array reference as a reference of full sections (ref itself
// when it is not a whole array).
HilTextId ScWholeArrayToSection(HilTextId ref);
void ScDimError(HilTextId d);
void ScAbandon();
extern int sc_abandon;

// Value temporaries.
HilStmtId ScTempForExpr(HilTextId e, int mode);
// A scalar pointer function result used as its target: through a
// temporary pointer given the result by a pointer assignment first.
HilTextId ScPointerResultTemp(HilTextId call);
HilStmtId ScMakeTemp(HilTextId e, HilTextId* ref, HilTextId* full = nullptr);
int ScIsTempNeededForArg(HilTextId arg, HilTextId call, int* copy_back);
bool ScArgNeedsContiguousCopy(HilTextId call, uint32_t at, HilTextId arg);
// The length of a scalar CHARACTER value (immediate or expression), or none.
HilTextId ScCharLength(HilTextId e);

// Reductions and inquiries.
int ScRed(HilTextId call);
bool ScInquiry(HilTextId call, uint32_t id);
// A reduction along a run-time dimension inside an expression, computed
// into an array temporary first; false when not done.
bool ScLibCallTemp(HilTextId call);
uint32_t ScTypedefOf(HilDictId var);
// The type descriptor of a derived-type value: of the variable it names,
// of a structure constructor's temporary, of a function's result; 0 when
// it has none here.
uint32_t ScTypedefOfExpr(HilTextId e);
// Whether P takes its array operands as objects (by reference): a CALL,
// or a transformational that a run-time routine does; an array value
// put there is an L-form reference.
bool ScPassesByReference(HilTextId P);
bool ScAssignToArrayTemp(HilTextId call, HilTextId T, const HilTextId* ext, int32_t r, uint32_t type);
// A run-time MATMUL, TRANSFER, CSHIFT or EOSHIFT inside an expression:
// its result computed into a temporary first; false when not done.
bool ScLibCallResultTemp(HilTextId call);
// The extent of a rank-1 TRANSFER result (its SIZE argument, or the MOLD
// elements that hold SOURCE); false when it cannot be had here.
bool ScTransferExtent(HilTextId call, HilTextId* extent);
// Its DIM, when an expression, computed into a temporary first.
void ScLibCallDim(HilTextId call);

// Set when a stacked temporary is read through an I/O statement's control
// block (an array format copied whole): the stack is then restored after
// the statement's closing call, which ScIsIOEnd recognizes.
extern int sc_io_block_temp;
bool ScIsIOEnd(HilStmtId s);

// The internal error of an unhandled construct.
void ScNotHandled(const char* what);
// How many constructs were reported so (for tests).
extern int32_t sc_not_handled;

// A structured logical IF around a statement (the leave-flow exit added).
HilStmtId ScMakeIf(HilTextId cond, HilStmtId body);
// The replacement of a dispatched root that a lowering replaced.
extern HilTextId sc_root_repl;

// Small builders that the transformational lowerings share.
namespace scb {
// The i-th argument of an intrinsic call, or none.
inline HilTextId arg(HilTextId call, uint32_t i) {
  uint32_t at = 4 + i;
  return at < hilTxNumOpnds(call) ? HilTextId(ScO(call)[at]) : HilTextId();
}
// An array argument given as an expression (COUNT(A > 3), PACK(A, A > 3))
// comes wrapped in the temporary that passes it by reference; the loops
// read the expression inside.
inline HilTextId value_arg(HilTextId x) {
  if (x && ScOp(x) == OP_L_TEMP && ScO(x)[0] && ScT(HilTextId(ScO(x)[0]))->TxResultRank > 0) return HilTextId(ScO(x)[0]);
  return x;
}
// A reference turned into its value form in place.
inline void to_rhs(HilTextId x) {
  if (ScOp(x) == OP_L_SUBSCRIPT) ScT(x)->OpCode = OP_R_SUBSCRIPT;
  if (ScOp(x) == OP_L_VAL) ScT(x)->OpCode = OP_R_VAL;
}
// A copy of a reference in its value form; an argument passed through a
// temporary (OP_L_TEMP) stands for the value it holds.
inline HilTextId rform(HilTextId l) {
  if (ScOp(l) == OP_L_TEMP && ScO(l)[0]) l = HilTextId(ScO(l)[0]);
  HilTextId r = ScCopy(l);
  to_rhs(r);
  return r;
}
// l = r, r converted to l's type.
inline HilTextId assign(HilTextId l, HilTextId r) {
  uint32_t type = ScT(l)->TxResultType;
  if (ScT(r)->TxResultType != type) r = hilConvertTo(r, type);
  return hilCreateTextV(OP_ASSIGN, type, l.raw(), r.raw());
}
inline HilStmtId eval(HilTextId a) { return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a); }
}  // namespace scb
