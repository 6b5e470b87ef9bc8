// Reduction recognition: assignments of the form A = A + e or A = A * e
// whose accumulator is not read or written elsewhere in the loops around
// them are marked in the loops' IO lists as sum or product reductions, with
// the loop levels over which they accumulate; statements that the
// Scalarizer generated for SUM and PRODUCT are marked from their shape.
#include <algorithm>
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/dd/ddbox.h"
#include "opt/dd/ddio.h"
#include "opt/optcore.h"
#include "opt/trans/trlst.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Walks the loop tree twice with one shared state, g. The first walk merges the IO lists of a loop
// with those of the loops inside it, then tests the definitions in the loop's own lists one by
// one: the level bits start full, the right side is classed against the accumulator, and other
// references to it clear levels. A candidate that keeps a level has its definition and use marked
// in the IO lists. Statements that already carry SI_REDUCTION take a shorter path through
// ProcessTIF. The second walk copies the marks to the statement table and drops the merged lists
// before their lifetime is freed.
constexpr const char* kFile = "idiomc";
constexpr int32_t KW_REDUCTION = 10, KW_REORDERFLOAT = 59, KW_STRICTEVAL = 61;

// A reduction is evaluated in another order than the source's (partial
// accumulators, interchanged loops): for a REAL or COMPLEX accumulator
// that changes the rounding, so it is taken only where "reorderfloat" is on
// and strict evaluation off at the statement.  Integer sums and products
// give the same result in any order.
bool reorder_allowed(uint32_t type, uint32_t stmt) {
  // Types outside this range return before an option is looked up; the test relies on the real and
  // complex types lying together in the enumeration.
  if (type < DT_SHORT_FLOAT || type > DT_EXTENDED_COMPLEX) return true;
  return OptionBool(KW_REORDERFLOAT, HilStmtId(stmt)) && !OptionBool(KW_STRICTEVAL, HilStmtId(stmt));
}

// Behaviour classes of an expression with respect to the accumulator.
enum { B_NONE = 0, B_ACC = 1, B_INDEP = 2, B_SUM = 3, B_PROD = 4 };

// The class of a binary operator's result from its operands' classes:
// pairs (1,2) (2,1) (2,2) (2,3) (3,2) (2,4) (4,2); every other pair is 0.
struct BehaviorRow {
  uint32_t op;  // 0: any other operator
  uint8_t r[7];
};
// For A - e the classes are (1,2), column 0 of the OP_SUB row, so 3, a sum; e - A is (2,1), column
// 1, so 0, because the accumulator's sign would flip on each iteration. OP_DIV likewise takes A /
// e but not e / A. The row with op 0 must stay last: ReductionBehavior falls back to it, and it
// keeps only pairs of independent operands.
constexpr BehaviorRow kBehavior[] = {
#define TRRED_ROW(op, a, b, c, d, e, f, g) {op, {a, b, c, d, e, f, g}},
    TRRED_ROW(OP_ADD, 3, 3, 2, 3, 3, 0, 0)
    TRRED_ROW(OP_SUB, 3, 0, 2, 0, 3, 0, 0)
    TRRED_ROW(OP_MUL, 4, 4, 2, 0, 0, 4, 4)
    TRRED_ROW(OP_DIV, 4, 0, 2, 0, 0, 0, 4)
    TRRED_ROW(0, 0, 0, 2, 0, 0, 0, 0)
#undef TRRED_ROW
};
// Gives -1 for pairs without a column, such as (1,1) from A + A, which the caller turns into
// B_NONE.
int pair_column(int a, int b) {
  static const int kPairs[7][2] = {{1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}, {2, 4}, {4, 2}};
  for (int i = 0; i < 7; ++i)
    if (kPairs[i][0] == a && kPairs[i][1] == b) return i;
  return -1;
}

// State of the candidate being tested, along with the place in the tree. acc, assign and use are
// text indexes, while def_ref and use_ref are SSA references; the two kinds of number must not be
// mixed.
struct RedState {
  TREE* lst = nullptr;
  LstNode* root = nullptr;
  LstNode* top = nullptr;   // the current top-level loop
  LstNode* loop = nullptr;  // the current loop
  int32_t lifetime = 0;
  // Bit i set means that the accumulation may still run over loop level i. After marking, the
  // vector belongs to the marked references, which is why it has a longer life than the merged
  // lists.
  uint8_t* levels = nullptr;  // the level bit vector (lifetime 3)
  int32_t level_bits = 0;
  uint32_t acc = 0, assign = 0, use = 0;
  uint32_t def_ref = 0, use_ref = 0;
  int32_t def_level = -1;  // the interval level of the definition
  bool found_own_level = false;
};
RedState g;

bool tr() { return TrTraceOn(); }

HilText* tx(uint32_t t) { return t ? hilText(t) : nullptr; }
uint32_t opnd(uint32_t t, int i) { return hilTxOpnds(hilText(t))[i]; }

// Bit i of byte i / 8 is the bit 1 << (7 - i % 8).
void grow_levels(int32_t bits) {
  // A vector that is large enough is reused with its old bits, and a new one does not take them
  // over, so a caller has to set or clear each level itself. Nine bits need (9 + 7) / 8 = 2 bytes.
  if (g.levels && g.level_bits >= bits) return;
  auto* v = static_cast<uint8_t*>(QRL_CALLOC((uint32_t)((bits + 7) / 8), 3, "BIT_VECTOR"));
  g.levels = v;
  g.level_bits = bits;
}
// Level 10 is in byte 1 under the mask 1 << (7 - 2), or 0x20. Levels outside the vector are
// ignored.
void set_bit(int32_t i) {
  if (i >= 0 && i < g.level_bits) g.levels[i / 8] |= (uint8_t)(1u << (7 - i % 8));
}
void clear_bit(int32_t i) {
  if (i >= 0 && i < g.level_bits) g.levels[i / 8] &= (uint8_t)~(1u << (7 - i % 8));
}
bool bit(int32_t i) { return i >= 0 && i < g.level_bits && (g.levels[i / 8] & (1u << (7 - i % 8))); }
// Does nothing for k = -1, the answer of CommonLoopLevel when there is no common loop.
void clear_upto(int32_t k) {
  for (int32_t i = 0; i <= k; ++i) clear_bit(i);
}
bool any_upto(int32_t k) {
  for (int32_t i = 0; i <= k; ++i)
    if (bit(i)) return true;
  return false;
}

uint32_t first_ref(uint32_t text) { return (SsaTextRefs && text < SsaTextCount) ? SsaTextRefs[text] : 0; }

TREE* itree() { return AnState.IntervalTree; }

// The interval-tree loop that holds a CFG block.
TREE_NODE* IntervalLoopOfBlock(uint32_t block) {
  // Block 0 stands for no block. A leaf that is itself a loop is returned as it is; otherwise its
  // parent in the interval tree is.
  if (!AnState.Cfg || !itree() || !block || (int32_t)block > AnState.Cfg->max_nodes) return nullptr;
  INODE* leaf = CfgNode(AnState.Cfg, (int32_t)block)->loopLeaf;
  if (!leaf) return nullptr;
  if (leaf->Flags & INODE_LOOP) return &leaf->Links;
  TREE_NODE* p = TreeGetParent(itree(), &leaf->Links);
  return p;
}
// Climbs to the nearest node flagged as a loop, starting with n itself, and gives -1 when the root
// is reached without finding one.
int32_t loop_level(TREE_NODE* n) {
  for (; n; n = TreeGetParent(itree(), n)) {
    auto* in = reinterpret_cast<INODE*>(n);
    if (in->Flags & INODE_LOOP) return in->NstLvl;
    if (!TreeGetParent(itree(), n)) return -1;
  }
  return -1;
}

// The interval loop of the candidate's definition. AccumulatorUnobserved must set it before
// CommonLoopLevel is called, since the latter measures from it.
TREE_NODE* g_def_loop = nullptr;
// Level of the innermost loop holding both the candidate's definition and the block. With the
// definition at level 2 and the block directly in the level 1 loop around it, the answer is 1.
int32_t CommonLoopLevel(uint32_t block) {
  TREE_NODE* b = IntervalLoopOfBlock(block);
  if (!g_def_loop || !b) return -1;
  TREE_NODE* c = TreeCommonAncestor(itree(), g_def_loop, b);
  return loop_level(c);
}

const char* var_name(uint32_t v) {
  HilDict* d = v ? hilDict(v) : nullptr;
  if (!d || d->DictKind != DICT_KIND_VARIABLE) return "";
  const char* n = hilName(hilVar(v)->Name);
  return n ? n : "";
}

// -- Independence of two references over the marked levels.

uint32_t var_of_text(uint32_t t) {
  HilText* x = tx(t);
  if (!x) return 0;
  switch (x->OpCode) {
    case OP_L_VAL:
    case OP_R_VAL:
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT: return hilTxOpnds(x)[0];
    default: return 0;
  }
}
bool is_sub(uint32_t t) {
  HilText* x = tx(t);
  return x && (x->OpCode == OP_L_SUBSCRIPT || x->OpCode == OP_R_SUBSCRIPT);
}

// Returns 1 when the two references cannot meet over the levels now marked in g.levels, else 0,
// which is also the answer when too little is known. The result depends on the bits at the time of
// the call, so they must be set up first.
int RefsIndependentAtLevels(uint32_t a, uint32_t item, int32_t len) {
  uint32_t va = var_of_text(a), vb = var_of_text(item);
  HilDict* da = va ? hilDict(va) : nullptr;
  HilDict* db = vb ? hilDict(vb) : nullptr;
  if (!da || !db || da->DictKind != DICT_KIND_VARIABLE || db->DictKind != DICT_KIND_VARIABLE) return 0;
  if (va != vb) {
    HilVariable* x = hilVar(va);
    HilVariable* y = hilVar(vb);
    if (!x->AliasSet || !y->AliasSet || x->Owner != y->Owner || x->CLASS == CLASS_DUMMY_ARG ||
        y->CLASS == CLASS_DUMMY_ARG)
      return 1;
    // Two variables of one procedure share storage only through a COMMON
    // block or an EQUIVALENCE group (the owner names the procedure
    // otherwise); a pointer or a target may still reach the other.
    if ((x->Flags | y->Flags) & HV_IsTarget) return 0;
    if (da->DictType == DT_POINTER || db->DictType == DT_POINTER) return 0;
    HilDict* own = x->Owner ? hilDict(x->Owner) : nullptr;
    if (!own || (own->DictType != DT_COMMON && own->DictType != DT_EQUIVALENCE)) return 1;
    // Two unsubscripted members of the same storage group leave nothing to compare, so they count
    // as dependent.
    if (!is_sub(a) && !is_sub(item)) return 0;
    SA_TABLE* ta = GetArrayCoeffs(a);
    SA_TABLE* tb = GetArrayCoeffs(item);
    if (!ta && !tb) return 0;
    int32_t word = 0;
    SA_TABLE *o1 = nullptr, *o2 = nullptr;
    return DDEquiv(va, ta, vb, tb, &word, &o1, &o2) ? 0 : 1;
  }
  HilText* xa = tx(a);
  if (!xa || xa->OpCode != OP_L_SUBSCRIPT || !is_sub(item)) return 0;
  SA_TABLE* ta = GetArrayCoeffs(a);
  SA_TABLE* tb = GetArrayCoeffs(item);
  if (!ta || !tb || ta->Dims != tb->Dims) return 0;
  // The direction vector may cover only loops that both coefficient tables describe.
  len = std::min({len, ta->Loops, tb->Loops});
  if (len < 1) return 0;
  // Marked levels may have any direction, while the others are held to the same iteration. With
  // len 3 and levels 1 and 2 marked, the vector is DV_EQ, DV_STAR, DV_STAR, DV_END.
  std::vector<DepVectorElem> in((size_t)len + 1);
  for (int32_t i = 0; i < len; ++i) in[(size_t)i] = bit(i) ? DV_STAR : DV_EQ;
  in[(size_t)len] = DV_END;
  DDBox(ta, tb, len, 0, len - 1, in.data(), 0, 1);
  // A result list that begins with its end mark holds no dependence. A missing list proves nothing
  // and gives 0.
  return DDBoxResultList && DDBoxResultList[0] == DV_END ? 1 : 0;
}

// -- The behaviour of the right side.

bool reads_acc(uint32_t item) { return g.acc && hilTxIsSameRef(HilTextId(g.acc), HilTextId(item)); }

// Whether some item of a subtree reads the accumulator's variable.
bool subtree_reads_var(uint32_t t, uint32_t var, int depth = 0) {
  HilText* x = tx(t);
  if (!x || depth > 200) return false;
  if ((x->OpCode == OP_R_VAL || x->OpCode == OP_R_SUBSCRIPT || x->OpCode == OP_L_VAL ||
       x->OpCode == OP_L_SUBSCRIPT) &&
      hilTxOpnds(x)[0] == var)
    return true;
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  // Only operands that are text indexes are followed; the others, such as the variable in operand
  // 0 of a subscript, belong to other tables.
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX && hilTxOpnds(x)[i] &&
        subtree_reads_var(hilTxOpnds(x)[i], var, depth + 1))
      return true;
  return false;
}

bool CallTouchesVariable(uint32_t var, uint32_t call) {
  for (uint32_t r = first_ref(call); r; r = SsaNextRefOfText(r))
    if (SsaGetVar(r) == var) return true;
  return false;
}

// The right side of the assignment whose value a read receives, or 0 if the reaching definition is
// a phi, has SSA_PRES or is no assignment. It lets T = S + X followed by S = T be seen as a sum
// into S.
uint32_t ForwardedRhs(uint32_t item) {
  uint32_t r = first_ref(item);
  if (!r) return 0;
  uint32_t d = SsaGetReachingDef(r);
  if (!d || (SsaFlags(d) & (SSA_PHI_REF | SSA_PRES))) return 0;
  uint32_t t = SsaGetText(d);
  HilText* x = tx(t);
  if (!x || x->OpCode != OP_ASSIGN) return 0;
  return hilTxOpnds(x)[1];
}

// Classes the expression from the leaves up and leaves the accumulator's read in g.use. For S = S
// + A(I)*B(I) the read of S is B_ACC, the product of two independent operands is B_INDEP, and
// OP_ADD on (1,2) gives B_SUM. The depth limit also bounds chains of forwarded assignments.
int ReductionBehavior(uint32_t e, int depth = 0) {
  HilText* x = tx(e);
  int c = B_NONE;
  if (!x || depth > 32) {
    g.use = 0;
    return B_NONE;
  }
  uint32_t acc_var = var_of_text(g.acc);
  switch (x->OpCode) {
    case OP_R_VAL: {
      uint32_t f = ForwardedRhs(e);
      // Forwarding is tried before the comparison with the accumulator. The read of an accumulator
      // carried round a loop is normally reached by a phi, which is not forwarded, so it gets to
      // the test below.
      if (f && f != e) {
        c = ReductionBehavior(f, depth + 1);
      } else if (reads_acc(e)) {
        g.use = e;
        c = B_ACC;
      } else {
        c = B_INDEP;
      }
      break;
    }
    case OP_R_SUBSCRIPT:
      if (reads_acc(e)) {
        g.use = e;
        c = B_ACC;
      } else {
        // Level numbers start at 0, so the loops from the outermost to the current one number Lvl
        // + 1.
        c = RefsIndependentAtLevels(g.acc, e, g.loop->b.Lvl + 1) ? B_INDEP : B_NONE;
      }
      break;
    case OP_R_INDIRECT: c = reads_acc(e) ? B_NONE : B_INDEP; break;
    case OP_IMMEDIATE: c = B_INDEP; break;
    case OP_CALL:
    case OP_INTRINSIC:
      // A call whose arguments read the accumulator depends on it as well.
      c = (hilIsExternal(HilDictId(acc_var)) || CallTouchesVariable(acc_var, e) || subtree_reads_var(e, acc_var))
              ? B_NONE
              : B_INDEP;
      break;
    default: {
      std::vector<uint32_t> ops;
      uint32_t n = hilTxNumOpnds(HilTextId(e));
      for (uint32_t i = 0; i < n; ++i)
        if (hilTxOpndKind(HilTextId(e), (int32_t)i) == DATA_TYPE_TX_INDEX && hilTxOpnds(x)[i])
          ops.push_back(hilTxOpnds(x)[i]);
      if (ops.size() == 2) {
        int a = ReductionBehavior(ops[0], depth + 1);
        // No table entry takes B_NONE as an operand, so the right operand need not be classed.
        if (a == B_NONE) break;
        int b = ReductionBehavior(ops[1], depth + 1);
        int col = pair_column(a, b);
        const BehaviorRow* row = &kBehavior[sizeof kBehavior / sizeof kBehavior[0] - 1];
        for (const BehaviorRow& r : kBehavior)
          if (r.op == x->OpCode) {
            row = &r;
            break;
          }
        c = col < 0 ? (int)B_NONE : (int)row->r[col];
      } else if (ops.size() == 1) {
        int a = ReductionBehavior(ops[0], depth + 1);
        // Parentheses pass the class through. Another one-operand operator hides the accumulator:
        // -S is B_NONE, while -X stays independent.
        c = x->OpCode == OP_PAREN ? a : (a == B_INDEP ? B_INDEP : B_NONE);
      }
      break;
    }
  }
  // An operand may have set g.use before the whole expression failed, as the left S of S + S does,
  // so it is taken back here.
  if (c == B_NONE) g.use = 0;
  return c;
}

// -- Levels of an array accumulator.

bool ArrayAccumulatorLevels(uint32_t a) {
  SA_TABLE* t = GetArrayCoeffs(a);
  if (!t) return false;
  for (int32_t k = 0; k < t->Dims; ++k)
    for (int32_t l = 0; l <= t->Loops; ++l) {
      int32_t w = t->Rows[k][l].Level;
      if (!w) continue;
      // Level counts from 1 here, so w clears bits 0 to w - 1; when w equals the number of loops,
      // no level is left.
      clear_upto(w - 1);
      if (w == t->Loops) return false;
    }
  for (int32_t i = 0; i < t->Loops; ++i) {
    if (!bit(i)) continue;
    for (int32_t k = 0; k < t->Dims; ++k) {
      const SA_TABLE_ENTRY& e = t->Rows[k][i];
      // A symbolic or unknown coefficient may move the element from one iteration to the next, so
      // it counts like a nonzero one.
      if (e.Coef || e.Sym || (e.Flags & SAE_UNKNOWN)) {
        clear_bit(i);
        break;
      }
    }
  }
  return any_upto(t->Loops - 1);
}

// -- Whether anything else observes the accumulator.

int ObservingRefVisitor(uint32_t r) {
  // The candidate's own definition and use do not count as observers.
  if (r == g.def_ref || r == g.use_ref || r == 1) return 0;
  int32_t k = CommonLoopLevel(SsaGetBlock(r));
  // A reference in a shared loop would see the partial value at that loop's level and at the
  // levels around it. With the definition at level 2 and a read directly in the level 1 loop, bits
  // 0 and 1 go and bit 2 stays. If the shared loop is the current one, nothing is left and the
  // search can end.
  clear_upto(k);
  if (k == g.loop->b.Lvl) {
    g.found_own_level = true;
    return 1;
  }
  return 0;
}

// The array counterpart of the SSA walks: it goes through a merged IO list and clears levels for
// each other reference to the accumulator's variable that may meet text.
void ClearLevelsForOtherRefs(uint32_t text, LINKED_LIST* list, uint32_t stmt) {
  uint32_t var = var_of_text(g.acc);
  for (LINKED_LIST_NODE* p = list ? LnkListFirst(list) : nullptr; p && !g.found_own_level; p = LnkListNext(list, p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q && !g.found_own_level; q = LnkListNext(h->Refs, q)) {
      auto* r = reinterpret_cast<IOListRef*>(q);
      if (SsaGetVar((uint32_t)r->Ref) != var) continue;
      // The statement's own right side has already been judged by ReductionBehavior.
      if ((uint32_t)r->Spare[0] == stmt) continue;
      uint32_t t = SsaGetText((uint32_t)r->Ref);
      // The text of a definition is the whole assignment; the comparison needs its left side.
      if (SsaFlags((uint32_t)r->Ref) & SSA_DEF) t = SsaAssignLhs(t);
      if (t == g.acc || t == g.use) continue;
      StmtInfo* si = AnStmtInfo(HilStmtId((uint32_t)r->Spare[0]));
      // Without statement information the reference is taken to be in the current loop, the
      // assumption that clears the most levels.
      int32_t k = si ? CommonLoopLevel(si->CfgNode) : g.loop->b.Lvl;
      // k + 1 is the number of loops from level 0 to the common one; deeper loops are not shared
      // by the two references.
      if (!RefsIndependentAtLevels(text, t, k + 1)) {
        clear_upto(k);
        if (k == g.def_level) g.found_own_level = true;
      }
    }
  }
}

// Sets the references and the definition's loop that the visitors read, then clears the levels at
// which something else sees the accumulator. A scalar is followed through SSA, forwards from the
// definition and backwards from the use; an array element is compared with the outermost loop's
// merged lists. True if a level is left.
bool AccumulatorUnobserved(LstNode* top, LstNode* loop, uint32_t a, uint32_t stmt) {
  g.def_ref = SsaFirstDefOfText(g.assign);
  g_def_loop = g.def_ref ? IntervalLoopOfBlock(SsaGetBlock(g.def_ref)) : nullptr;
  g.def_level = loop_level(g_def_loop);
  g.use_ref = g.use ? first_ref(g.use) : 0;
  g.found_own_level = false;
  HilText* x = tx(a);
  if (x && x->OpCode == OP_L_VAL) {
    if (g.def_ref) SsaWalkReachedUses(g.def_ref, ObservingRefVisitor, nullptr, 0);
    if (!g.found_own_level && g.use_ref) SsaWalkReachingDefs(g.use_ref, ObservingRefVisitor, nullptr, 0);
  } else {
    // Without the top-level loop's lists nothing says who else reads the
    // array: no reduction.
    if (!top || !top->b.Nest[IO_ARRAY_DEFS] || !top->b.Nest[IO_ARRAY_USES]) return false;
    ClearLevelsForOtherRefs(a, top->b.Nest[IO_ARRAY_DEFS], stmt);
    if (!g.found_own_level) ClearLevelsForOtherRefs(a, top->b.Nest[IO_ARRAY_USES], stmt);
    if (!g.found_own_level && g.use) ClearLevelsForOtherRefs(g.use, top->b.Nest[IO_ARRAY_DEFS], stmt);
  }
  return any_upto(loop->b.Lvl);
}

// -- Marking.

void MarkReductionRef(IOListRef* r, int behavior, uint32_t partner) {
  if (!r) return;
  // Both kinds are cleared first, so that a reference marked again never carries sum and product
  // together.
  r->Flags &= (uint8_t)~(IOR_SUM | IOR_PRODUCT);
  r->Flags |= behavior == B_SUM ? IOR_SUM : IOR_PRODUCT;
  // The pointer is shared, not copied: the references of one reduction all look at the same
  // vector.
  r->ReductionLevels = g.levels;
  r->AssociatedRef = (int32_t)partner;
}

// Marks the definition and the use, each naming the other as its partner, in the loop's own lists
// and in the merged lists of this loop and those around it. g.use_ref must be set beforehand.
void MarkIOLists(IOListRef* def, LINKED_LIST* uses, bool scalar, int behavior) {
  uint32_t d = def ? (uint32_t)def->Ref : 0, u = g.use_ref;
  IOListRef* use = uses ? FindIORef(uses, (int32_t)u) : nullptr;
  if (!use) TR_INTERNAL("%s", "MarkIOLists: Invalid UseIOListNode\n");
  MarkReductionRef(def, behavior, u);
  MarkReductionRef(use, behavior, d);
  // The walk reaches outer loops before inner ones, so the merged lists an enclosing loop gets are
  // already built when an inner loop marks its reductions.
  for (LstNode* l = g.loop; l && l->b.Lvl >= 0; l = LstParent(l)) {
    LINKED_LIST* nu = l->b.Nest[scalar ? IO_SCALAR_USES : IO_ARRAY_USES];
    LINKED_LIST* nd = l->b.Nest[scalar ? IO_SCALAR_DEFS : IO_ARRAY_DEFS];
    if (nu) MarkReductionRef(FindIORef(nu, (int32_t)u), behavior, d);
    if (nd) MarkReductionRef(FindIORef(nd, (int32_t)d), behavior, u);
  }
  if (tr()) {
    listing_printf("trreduction: ");
    listing_printf(scalar ? "Scalar " : "Array element ");
    listing_printf(behavior == B_SUM ? "sum reduction. " : "product reduction. ");
    listing_printf("Accumulator=%s", var_name(var_of_text(g.acc)));
    PrtIndexRef(", Def=", HIL_TABLE_TX, g.acc, false);
    if (g.use) PrtIndexRef(", Use=", HIL_TABLE_TX, g.use, false);
    listing_printf("\n             Reduction level(s): ");
    for (int32_t i = 0; i <= g.loop->b.Lvl; ++i)
      if (bit(i)) listing_printf("%i ", i);
    listing_printf("\n");
  }
  // The marked references now hold the vector. Letting go of it makes grow_levels allocate a new
  // one, where reuse would change the levels of this reduction.
  g.levels = nullptr;
  g.level_bits = 0;
}

HilStmt* stmt_of(uint32_t s) { return s ? hilStmt(s) : nullptr; }

// Tests one definition and marks it if it holds. The order matters: the level bits are filled
// first, the subscripts and the other references then only clear them, and the independence tests
// in between read what is left.
bool CheckReductionCandidate(IOListRef* def, LINKED_LIST* uses, bool scalar) {
  if (!def || (def->Flags & IOR_ARGUMENT)) return false;
  uint32_t stmt = (uint32_t)def->Spare[0];
  HilStmt* s = stmt_of(stmt);
  if (!s || s->STMT_KIND != STMT_KIND_EVAL) return false;
  uint32_t e = reinterpret_cast<HilEvalStmt*>(s)->EvalExpr;
  HilText* x = tx(e);
  if (!x || x->OpCode != OP_ASSIGN || x->TxResultRank != 0) return false;
  if (x->TxResultType < DT_BYTE_INTEGER || x->TxResultType > DT_EXTENDED_COMPLEX) return false;
  if (!reorder_allowed(x->TxResultType, stmt)) return false;
  g.assign = e;
  g.acc = opnd(e, 0);
  g.use = 0;
  if (tr()) {
    PrtIndexRef("trreduction: Assignment is ", HIL_TABLE_TX, e, false);
    PrtIndexRef(" potential accumulator is ", HIL_TABLE_TX, g.acc, false);
    listing_printf("\n");
  }
  grow_levels(g.loop->b.Lvl + 1);
  // The vector may be left over from a rejected candidate. For a loop at level 2 it then starts
  // with bits 0, 1 and 2, so its first byte is 0xE0.
  memset(g.levels, 0, (size_t)((g.level_bits + 7) / 8));
  for (int32_t i = 0; i <= g.loop->b.Lvl; ++i) set_bit(i);
  HilText* ax = tx(g.acc);
  // Has to come before ReductionBehavior, whose independence tests use the remaining levels.
  if (ax && ax->OpCode == OP_L_SUBSCRIPT && !ArrayAccumulatorLevels(g.acc)) return false;
  int b = ReductionBehavior(opnd(e, 1));
  if (tr()) listing_printf("trreduction: Behavior is %i\n ", b);
  if (b != B_SUM && b != B_PROD) return false;
  if (!g.use) return false;
  if (!AccumulatorUnobserved(g.top, g.loop, g.acc, stmt)) return false;
  MarkIOLists(def, uses, scalar, b);
  return true;
}

uint32_t g_carried_def = 0;
int CarriedDefVisitor(uint32_t r) {
  g_carried_def = r;
  return 1;
}

// Finds the first reference whose definition reaches another definition across a loop boundary,
// the sign of a value carried round the loop. Null means that nothing under this header can
// accumulate.
IOListRef* FindCarriedScalarDef(IOHeader* h) {
  for (LINKED_LIST_NODE* p = LnkListFirst(h->Refs); p; p = LnkListNext(h->Refs, p)) {
    auto* r = reinterpret_cast<IOListRef*>(p);
    uint32_t d = SsaFirstDefOfText((uint32_t)r->Root);
    if (!d) continue;
    g_carried_def = 0;
    SsaWalkReachedDefs(d, CarriedDefVisitor, nullptr, 1);
    if (!g_carried_def) continue;
    TREE_NODE* a = IntervalLoopOfBlock(SsaGetBlock(d));
    TREE_NODE* b = IntervalLoopOfBlock(SsaGetBlock(g_carried_def));
    // Either the two definitions are in different interval loops, or the one reached is flagged as
    // a loop entry.
    if (a != b || (SsaFlags(g_carried_def) & SSA_LOOP_ENTRY)) return r;
  }
  return nullptr;
}

// Handles a statement that already has SI_REDUCTION. It runs no independence or observer tests:
// the operator comes from the expression and the levels from the flags of the enclosing LOOP
// statements.
void ProcessTIF(uint32_t stmt) {
  HilStmt* s = stmt_of(stmt);
  if (!s || s->STMT_KIND != STMT_KIND_EVAL || !g.loop) return;
  uint32_t e = reinterpret_cast<HilEvalStmt*>(s)->EvalExpr;
  HilText* x = tx(e);
  if (!x || x->OpCode != OP_ASSIGN) {
    TR_INTERNAL("%s", "ProcessTIF: Invalid TxOpCode\n");
    return;
  }
  if (!reorder_allowed(x->TxResultType, stmt)) return;
  g.assign = e;
  g.acc = opnd(e, 0);
  g.use = 0;
  int behavior = B_NONE;
  uint32_t slot = opnd(e, 1);
  for (HilTextId t = TxPreorderFirst(&slot); t; t = TxPreorderNext()) {
    HilText* y = hilText(t.raw());
    if (!y) continue;
    // Preorder meets an operator before its operands, so for S + X the sum is noted before the
    // read of S ends the walk.
    if (y->OpCode == OP_ADD) behavior = B_SUM;
    else if (y->OpCode == OP_MUL) behavior = B_PROD;
    if (reads_acc(t.raw())) {
      g.use = t.raw();
      // The loop is left before the traversal has run out, so the traversal has to be told to
      // stop.
      TxPreorderBreak();
      break;
    }
  }
  // Without an operator before the accumulator the statement is no sum or
  // product: it is left unmarked.
  if (behavior == B_NONE) return;
  grow_levels(g.loop->b.Lvl + 1);
  // Each enclosing level is set or cleared explicitly, so bits left from an earlier candidate do
  // no harm.
  for (LstNode* l = g.loop; l && l->b.Lvl >= 0; l = LstParent(l)) {
    StmtInfo* si = l->b.LoopStmt ? AnStmtInfo(HilStmtId(l->b.LoopStmt)) : nullptr;
    if (si && (si->Flags & SI_REDUCTION)) set_bit(l->b.Lvl);
    else clear_bit(l->b.Lvl);
  }
  uint32_t d = SsaFirstDefOfText(e);
  g.use_ref = g.use ? first_ref(g.use) : 0;
  HilText* ax = tx(g.acc);
  bool scalar = !(ax && ax->OpCode == OP_L_SUBSCRIPT);
  LINKED_LIST* defs = g.loop->b.Own[scalar ? IO_SCALAR_DEFS : IO_ARRAY_DEFS];
  LINKED_LIST* uses = g.loop->b.Own[scalar ? IO_SCALAR_USES : IO_ARRAY_USES];
  IOListRef* dr = defs && d ? FindIORef(defs, (int32_t)d) : nullptr;
  if (!dr) return;
  MarkIOLists(dr, uses, scalar, behavior);
}


// Visits one tree node. A statement goes to ProcessTIF if it is flagged; a loop gets its merged
// lists and has the definitions in its own lists tested. Definitions in inner loops wait until
// those loops are visited.
void FindReductionsInLoop(LstNode* node) {
  bool t = tr();
  if (!IsINode(node)) {
    StmtInfo* si = node->b.Stmt ? AnStmtInfo(HilStmtId(node->b.Stmt)) : nullptr;
    if (!si || !(si->Flags & SI_REDUCTION) || (node->b.SFlags & LST_IS_LOOP)) return;
    if (t) {
      PrtIndexName("trreduction visiting TIF at ", HIL_TABLE_ST, node->b.Stmt);
      listing_printf("\n");
    }
    g.loop = LstParent(node);
    if (g.loop && g.loop != g.root) ProcessTIF(node->b.Stmt);
    return;
  }
  if (node->b.Lvl < 0) return;
  // Set before the early returns below: even if this loop is skipped, the loops inside it must not
  // be checked against the lists of the previous nest.
  if (node->b.Lvl == 0) g.top = node;
  if (node->Flags & LF_NOT_DO) return;
  if (OptionBool(KW_STRICTEVAL, HilStmtId(0))) return;
  if (!node->b.LoopStmt || !OptionBool(KW_REDUCTION, HilStmtId(node->b.LoopStmt))) return;
  g.loop = node;
  StmtInfo* ls = AnStmtInfo(HilStmtId(node->b.LoopStmt));
  // Such a loop is not searched itself, but the walk still goes on to its children, so its flagged
  // statements reach ProcessTIF.
  if (ls && ls->ScalarizerWord) return;
  if (t) {
    PrtIndexName("trreduction visiting ", HIL_TABLE_ST, node->b.LoopStmt);
    listing_printf("\n");
  }
  // These lists live in g.lifetime and gather the references of this loop and of the loops nested
  // in it.
  for (int i = 0; i < 4; ++i) node->b.Nest[i] = LnkListCreate(g.lifetime);
  std::vector<LstNode*> work{node};
  while (!work.empty()) {
    LstNode* n = work.back();
    work.pop_back();
    for (int i = 0; i < 4; ++i)
      if (n->b.Own[i]) MergeIOList(n->b.Own[i], node->b.Nest[i]);
    for (LstNode* c = LstFirst(n); c; c = LstNext(c))
      if (IsINode(c)) work.push_back(c);
  }
  if (t) {
    listing_printf(TRT_(GlobalAD), kFile);
    DumpIOList(node->b.Nest[IO_ARRAY_DEFS]);
    listing_printf(TRT_(GlobalAU), kFile);
    DumpIOList(node->b.Nest[IO_ARRAY_USES]);
    listing_printf(TRT_(GlobalSD), kFile);
    DumpIOList(node->b.Nest[IO_SCALAR_DEFS]);
    listing_printf(TRT_(GlobalSU), kFile);
    DumpIOList(node->b.Nest[IO_SCALAR_USES]);
  }
  bool scalars = false, arrays = false;
  if (LINKED_LIST* sd = node->b.Own[IO_SCALAR_DEFS]) {
    for (LINKED_LIST_NODE* p = LnkListFirst(sd); p; p = LnkListNext(sd, p)) {
      auto* h = reinterpret_cast<IOHeader*>(p);
      IOListRef* r = FindCarriedScalarDef(h);
      if (!r) continue;
      HilDict* hd = hilDict(h->Var);
      HilDict* rd = hilDict(SsaGetVar((uint32_t)r->Ref));
      // An equivalence group listed among the scalars can have an array as the variable really
      // referenced; it is then checked with the array rules and the array uses.
      bool scalar = !(hd && hd->DictType == DT_EQUIVALENCE && rd && rd->DictRank != 0);
      if (scalar ? CheckReductionCandidate(r, node->b.Own[IO_SCALAR_USES], true)
                 : CheckReductionCandidate(r, node->b.Own[IO_ARRAY_USES], false))
        (scalar ? scalars : arrays) = true;
    }
  }
  if (LINKED_LIST* ad = node->b.Own[IO_ARRAY_DEFS]) {
    for (LINKED_LIST_NODE* p = LnkListFirst(ad); p; p = LnkListNext(ad, p)) {
      auto* h = reinterpret_cast<IOHeader*>(p);
      for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q))
        if (CheckReductionCandidate(reinterpret_cast<IOListRef*>(q), node->b.Own[IO_ARRAY_USES], false))
          arrays = true;
    }
  }
  if (t && (scalars || arrays)) {
    listing_printf("trreduction: iolists after reduction analysis...\n");
    if (arrays) {
      listing_printf("             ArraysDef list...\n");
      DumpIOList(node->b.Own[IO_ARRAY_DEFS]);
      listing_printf("             ArraysUse list...\n");
      DumpIOList(node->b.Own[IO_ARRAY_USES]);
    }
    if (scalars) {
      listing_printf("             ScalarsDef list...\n");
      DumpIOList(node->b.Own[IO_SCALAR_DEFS]);
      listing_printf("             ScalarsUse list...\n");
      DumpIOList(node->b.Own[IO_SCALAR_USES]);
    }
  }
}

// Preorder walk with an explicit stack. The sibling is pushed before the first child, so the child
// comes off first and a subtree is finished before its sibling starts. The root's own siblings are
// not followed.
template <class F>
void walk(LstNode* root, F f) {
  std::vector<LstNode*> stack;
  stack.reserve(100);
  stack.push_back(root);
  while (!stack.empty()) {
    LstNode* n = stack.back();
    stack.pop_back();
    f(n);
    if (n != root && LstNext(n)) stack.push_back(LstNext(n));
    if (IsINode(n) && LstFirst(n)) stack.push_back(LstFirst(n));
  }
}

// The statements of the marked definitions keep the mark in the
// statement table for the passes after this one.
void mark_statements(LstNode* n) {
  if (!IsINode(n)) return;
  for (int k : {IO_SCALAR_DEFS, IO_ARRAY_DEFS}) {
    LINKED_LIST* l = n->b.Own[k];
    for (LINKED_LIST_NODE* p = l ? LnkListFirst(l) : nullptr; p; p = LnkListNext(l, p)) {
      auto* h = reinterpret_cast<IOHeader*>(p);
      for (LINKED_LIST_NODE* q = LnkListFirst(h->Refs); q; q = LnkListNext(h->Refs, q)) {
        auto* r = reinterpret_cast<IOListRef*>(q);
        if (!(r->Flags & (IOR_SUM | IOR_PRODUCT))) continue;
        if (StmtInfo* si = AnStmtInfo(HilStmtId((uint32_t)r->Spare[0]))) si->Flags |= SI_REDUCTION;
      }
    }
  }
}

}  // namespace

void trreduction(TREE* lst, TREE_NODE* rootp) {
  // Without the SSA form there is nothing to recognise from.
  if (!SsaTextRefs || !DDSsa.GetText) return;
  g = RedState{};
  g.lst = lst;
  g.root = reinterpret_cast<LstNode*>(rootp);
  g.lifetime = qrlCreateLifetime(4096, __FILE__, __LINE__);
  // SI_REDUCTION must not be set during this walk: a loop's statements are visited after the loop,
  // and a new flag would send them through ProcessTIF, which replaces the levels just found.
  walk(g.root, [](LstNode* n) { FindReductionsInLoop(n); });
  walk(g.root, [](LstNode* n) {
    mark_statements(n);
    // The merged lists are about to be freed, so no node may keep a pointer to them. The level
    // vectors are in another lifetime and stay with the marked references.
    if (IsINode(n))
      for (int i = 0; i < 4; ++i) n->b.Nest[i] = nullptr;
  });
  qrlfreeLifetime(g.lifetime, 0, __FILE__, __LINE__);
  g = RedState{};
}
