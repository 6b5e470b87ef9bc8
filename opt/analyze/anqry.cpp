// Queries over the induction-variable analysis, the scalar loop-carried
// flow test, and the SSA services the dependence analysis reads.
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/ssa.h"
#include "opt/dd/ddio.h"
#include "support/tree.h"

namespace {

TREE* tree() { return AnState.IntervalTree; }

HilTextId cp(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)) : HilTextId(); }
HilTextId bin(uint32_t op, HilTextId a, HilTextId b) { return hilCreateBinary(op, DT_LONG_INTEGER, a, b); }

// Takes the last statement of the loop's preheader block as its DO statement. An empty block, an
// unused node or a last statement of another kind gives null, which IVALinearText treats as a loop
// it cannot express.
HilLoopStmt* do_stmt(INODE* L) {
  if (!L || !CurCfg || !CfgNodeInUse(CurCfg, L->PreHdr)) return nullptr;
  CFG_NODE* c = CfgNode(CurCfg, L->PreHdr);
  if (c->nstmts <= 0) return nullptr;
  HilStmt* st = hilStmt(c->stmts[c->nstmts - 1]);
  return st && st->STMT_KIND == STMT_KIND_LOOP ? reinterpret_cast<HilLoopStmt*>(st) : nullptr;
}

// Arguments for the walk callbacks below, which receive nothing but a reference id.
// ScalarCarriesFlow sets both before it starts a walk, so a callback must not call it again.
uint32_t g_header_phi;
TREE_NODE* g_loop;

int reaches_header_phi(uint32_t id) { return id == g_header_phi ? 1 : 0; }
// Accepts a use in g_loop itself or in a loop nested inside it. Uses that belong to an induction
// assignment do not count as carried flow.
int is_carried_use_in_loop(uint32_t use) {
  if (IVAIsInductionAssign(use)) return 0;
  TREE_NODE* l = IVALoopOfRef(use);
  return l && (l == g_loop || TreeIsAncestor(tree(), g_loop, l)) ? 1 : 0;
}
// Run for its side effect on IvaMark; the 0 it returns is ignored by ScalarCarriesFlow.
int mark_induction_use(uint32_t use) {
  if (IVAIsInductionAssign(use) && IvaState.Table && use <= IvaState.LastSsa) IvaState.Table[use].IvaMark |= 1;
  return 0;
}

// The dependence analysis's services.
uint32_t dd_text(int32_t r) { return SsaGetText((uint32_t)r); }
uint32_t dd_lhs(uint32_t t) { return SsaAssignLhs(t); }
uint32_t dd_var(int32_t r) { return SsaGetVar((uint32_t)r); }
uint32_t dd_kind(int32_t r) {
  uint32_t f = SsaFlags((uint32_t)r), k = 0;
  if (f & SSA_DEF) k |= DDR_DEF;
  if (f & SSA_ALIAS) k |= DDR_ALIAS;
  if (f & SSA_HAS_ALIAS) k |= DDR_HAS_ALIAS;
  if (SsaKindOf(f) == SSA_CONST) k |= DDR_CONSTANT;
  return k;
}
int32_t dd_first(uint32_t t) { return (SsaTextRefs && t < SsaTextCount) ? (int32_t)SsaTextRefs[t] : 0; }
int32_t dd_next(int32_t r) { return (int32_t)SsaNextRefOfText((uint32_t)r); }
// Answers 1, flow assumed, whenever the loop cannot be determined, so that a dependence is not
// dropped for lack of information. The loop is the interval-tree parent of the header block's
// leaf.
int dd_flow(int32_t ref, int32_t hdr) {
  if (!CurCfg || !CfgNodeInUse(CurCfg, hdr) || !tree()) return 1;
  INODE* leaf = CfgNode(CurCfg, hdr)->loopLeaf;
  TREE_NODE* loop = leaf ? TreeGetParent(tree(), &leaf->Links) : nullptr;
  if (!loop || !(reinterpret_cast<INODE*>(loop)->Flags & INODE_LOOP)) return 1;
  return ScalarCarriesFlow((uint32_t)ref, loop);
}

}  // namespace

TREE_NODE* IVALoopOfRef(uint32_t id) {
  if (id == 0 || !tree()) return nullptr;
  if (id == 1) return TreeGetRoot(tree());
  return IVALoopOfNode((int32_t)SsaGetBlock(id));
}

// Goes from the reference to its text, then to the statement recorded in TextStmt, and asks
// whether the first definition made by that assignment has a linear form. A text whose TextStmt is
// still 0 therefore answers no.
int IVAIsInductionAssign(uint32_t id) {
  uint32_t t = SsaGetText(id);
  if (!t) return 0;
  AN_TEXT_INFO* info = AnTextInfo(t);
  if (!info || !info->TextStmt) return 0;
  HilStmt* s = hilStmt(info->TextStmt);
  if (!s || s->STMT_KIND != STMT_KIND_EVAL) return 0;
  uint32_t a = reinterpret_cast<HilEvalStmt*>(s)->EvalExpr;
  if (!a || hilText(a)->OpCode != OP_ASSIGN) return 0;
  uint32_t d = SsaFirstDefOfText(a);
  // Ids 0 and 1 are no ordinary definitions, and an id above LastSsa has no row in the table.
  if (d == 0 || d == 1 || d > IvaState.LastSsa || !IvaState.Table) return 0;
  return IvaState.Table[d].Form ? 1 : 0;
}

// Turns a linear form back into text. Terms[F->Loops] is the constant part; Terms[i] multiplies
// the counter of loop i, with the innermost loop last, so the loop below climbs one tree parent
// for each step down in i. Returns 0 when a needed loop is absent or is not a usable DO loop.
uint32_t IVALinearText(const IVA_FORM* F, TREE_NODE* node, const int32_t* flags) {
  if (!F || !node || !tree()) return 0;
  if (!(reinterpret_cast<INODE*>(node)->Flags & INODE_LOOP)) node = TreeGetParent(tree(), node);
  const SA_TABLE_ENTRY& c = F->Terms[F->Loops];
  HilTextId result = bin(OP_ADD, cp(c.Sym), hilCreateIntImmOrNull(c.Coef));
  TREE_NODE* q = node;
  for (int32_t i = F->Loops - 1; i >= 0; --i, q = q ? TreeGetParent(tree(), q) : nullptr) {
    if (!q) return 0;
    auto* Q = reinterpret_cast<INODE*>(q);
    const SA_TABLE_ENTRY& e = F->Terms[i];
    HilTextId g = bin(OP_ADD, cp(e.Sym), hilCreateIntImmOrNull(e.Coef));
    // No coefficient text means this loop adds nothing; the for header still moves q to the next
    // outer loop.
    if (!g) continue;
    HilTextId term;
    if (flags && flags[i]) {
      term = bin(OP_MUL, g, cp(Q->CounterValue));
    } else {
      HilLoopStmt* lp = do_stmt(Q);
      if (!lp || lp->h.SRC_KIND != SRC_KIND_F_DO || !lp->IndexVar) return 0;
      HilTextId I = hilChangeTxSide(cp(lp->IndexVar), 2);
      if (Q->Flags & 0x10) {
        term = bin(OP_MUL, g, I);
      } else {
        // Without flag 0x10 the index is first turned into an iteration number, (I - init + step)
        // / step. With init 3 and step 2, I = 7 gives o = 7 + (2 - 3) = 6, and 6 / 2 = 3, the
        // third iteration.
        int ki = 0, ks = 0, kg = 0;
        int32_t init = GetIntVal(HilTextId(lp->InitialVal), &ki);
        int32_t step = lp->StepVal ? GetIntVal(HilTextId(lp->StepVal), &ks) : (ks = 1, 1);
        HilTextId stp = lp->StepVal ? cp(lp->StepVal) : hilCreateIntImm(1);
        HilTextId o = (ki && ks) ? bin(OP_ADD, I, hilCreateIntImmOrNull(step - init))
                                 : bin(OP_SUB, bin(OP_ADD, I, stp), cp(lp->InitialVal));
        int32_t gv = GetIntVal(g, &kg);
        // Folds the division by the step where it comes out even. With step 2, a coefficient of 2
        // yields just o, 6 yields 3 * o, and 3 must stay 3 * (o / 2). The test for a nonzero step
        // also protects the remainder below.
        if (kg && ks && step != 0) {
          if (gv == step) term = o;
          else if (gv % step == 0) term = bin(OP_MUL, hilCreateIntImm(gv / step), o);
          else term = bin(OP_MUL, g, bin(OP_DIV, o, hilCreateIntImm(step)));
        } else {
          term = bin(OP_MUL, g, bin(OP_DIV, o, lp->StepVal ? cp(lp->StepVal) : hilCreateIntImm(1)));
        }
      }
    }
    result = bin(OP_ADD, term, result);
  }
  return SimplifyExpr(result).raw();
}

uint32_t FindHeaderDefOfVar(TREE_NODE* loop, uint32_t var) {
  if (!loop) return 0;
  int32_t hdr = reinterpret_cast<INODE*>(loop)->Hdr;
  for (uint32_t d = SsaFirstDefInBlock((uint32_t)hdr); d; d = SsaNextDefInBlock(d))
    if ((SsaFlags(d) & SSA_PHI_REF) && SsaGetVar(d) == var) return d;
  return 0;
}

// Flow is carried when definition d reaches the phi of its variable in the loop header and the
// phi's value is then used inside the loop by something other than an induction assignment. If d
// reaches the phi but no such use exists, the induction uses are marked and the answer is 0.
int ScalarCarriesFlow(uint32_t d, TREE_NODE* L) {
  g_header_phi = FindHeaderDefOfVar(L, SsaGetVar(d));
  g_loop = L;
  // Without a phi in the header, no value of this variable merges there from an earlier iteration.
  if (!g_header_phi) return 0;
  if (!SsaWalkReachedDefs(d, reaches_header_phi, nullptr, 2)) return 0;
  if (SsaWalkReachedUses(g_header_phi, is_carried_use_in_loop, nullptr, 0)) return 1;
  SsaWalkReachedUses(g_header_phi, mark_induction_use, nullptr, 0);
  return 0;
}

void IVARegisterDDServices() {
  DDSsa.GetText = dd_text;
  DDSsa.AssignLhs = dd_lhs;
  DDSsa.GetVar = dd_var;
  DDSsa.RefKind = dd_kind;
  DDSsa.FirstRefOfText = dd_first;
  DDSsa.NextRefOfText = dd_next;
  DDSsa.ScalarCarriesFlow = dd_flow;
}
