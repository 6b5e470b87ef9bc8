// The induction-variable analysis driver: every loop of the loop tree gets
// a counter (its DO index, or a new CLLIV variable running 1 .. trip) and
// a bounds record, the DO index and the linear scalar assignments inside
// loops get linear forms over the counters, and the subscript tables of
// the array references are made afterwards.
#include "opt/analyze/aniva.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/optcore.h"
#include "support/interr.h"
#include "support/lnklist.h"
#include "support/qrlstor.h"
#include "support/trace.h"
#include "support/tree.h"

namespace {

void numbered_error(const char* what) {
  internal_check_report("aniva", __LINE__, "%s%s", what, " - internal error, please report");
}

HilText* tx(uint32_t t) { return t ? hilText(t) : nullptr; }
// An absent item (0) reads as OP_LAST, which stands for no real operator, so callers can compare
// operators without testing for 0 first.
uint32_t op_of(uint32_t t) {
  HilText* x = tx(t);
  return x ? x->OpCode : (uint32_t)OP_LAST;
}
// There is no check here: t must be an existing item that has operand i, so test the operator, or
// the operand count, before asking.
uint32_t opnd(uint32_t t, int i) { return hilTxOpnds(hilText(t))[i]; }

// CountOpndPos is 1-based, 0 meaning that the operator has no variable part: a value of 4 says
// that operand 3 holds the number of extra operands.
uint32_t count_of(const HilText* t) {
  const HilOpRow& r = hilOpTable[t->OpCode];
  return r.CountOpndPos ? hilTxOpnds(const_cast<HilText*>(t))[r.CountOpndPos - 1] : 0;
}
// Among the fixed operands just the range FirstTextOpnd .. LastTextOpnd holds text items; the
// others are dictionary ids, counts and the like and must not be walked as text. Operands past the
// fixed ones count as text without a further test.
bool is_text_opnd(const HilText* t, uint32_t i) {
  const HilOpRow& r = hilOpTable[t->OpCode];
  if ((int32_t)i < r.NumFixedOpnds) return (int32_t)i >= r.FirstTextOpnd && (int32_t)i <= r.LastTextOpnd;
  return true;
}
// The text operands of an item, in order.
void children(uint32_t t, std::vector<uint32_t>& out) {
  // The vector is emptied first so that a walk can reuse one for all its items. Operands that are
  // 0 are dropped, so a position in out is not an operand number.
  out.clear();
  HilText* x = tx(t);
  if (!x || x->OpCode > OP_LAST) return;
  uint32_t n = (uint32_t)hilOpTable[x->OpCode].NumFixedOpnds + count_of(x);
  for (uint32_t i = 0; i < n; ++i)
    if (is_text_opnd(x, i) && hilTxOpnds(x)[i]) out.push_back(hilTxOpnds(x)[i]);
}

uint32_t dict_kind(uint32_t d) {
  HilDict* e = d ? hilDict(d) : nullptr;
  return e ? e->DictKind : 0xFFu;
}

bool is_val(uint32_t op) { return op == OP_L_VAL || op == OP_R_VAL; }

// The table is sized once per run, so an id beyond LastSsa has no entry. Callers must take null as
// "nothing known" and not as an error.
IVA_SSA_TABLE_ENTRY* entry(uint32_t id) {
  if (!IvaState.Table || id > IvaState.LastSsa) return nullptr;
  return &IvaState.Table[id];
}

// The tree hands out TREE_NODE pointers while the analysis passes &N->Links back to it, so Links
// has to stay the first member of INODE for this cast to hold.
INODE* inode(TREE_NODE* n) { return reinterpret_cast<INODE*>(n); }
TREE* g_tree;
// The loop tree the queries read: the Analyzer's current one (a rebuild
// makes a new tree before the next analysis run sets g_tree), else the
// analysis run's own.
TREE* live_tree() { return AnState.IntervalTree ? AnState.IntervalTree : g_tree; }

// Ids 0 and 1 are answers and not ordinary definitions: the code below reads 0 as "value unknown"
// and 1 as a value without a linear form that still counts as unchanging in a loop.
bool ssa_id_ok(uint32_t id) { return id >= 2 && id <= IvaState.LastSsa; }

uint32_t first_ref_of_text(uint32_t t) {
  if (!SsaTextRefs || t >= SsaTextCount) return 0;
  return SsaTextRefs[t];
}

HilTextId one_imm() { return hilCreateIntImm(1); }

// A new CLLIV counter: its left-side item.
uint32_t new_counter() {
  // The counter is made while the analysis runs, so its id can lie past SsaVarCount, with no SSA
  // references to ask about. IVAIsInvariant has a branch of its own for such variables.
  HilDictId v = hilCreateTemp(DT_LONG_INTEGER, 0, hilTypeSize[DT_LONG_INTEGER], CLASS_AUTO, "CLLIV");
  hilSetOwner(v, HilDictId(hilComP->OutermostProc), HilDictId());
  hilVar(v.raw())->Flags = HV_IsReferenced | HV_IsDefined | HV_IsRegister;
  return hilCreateTextV(OP_L_VAL, DT_LONG_INTEGER, v.raw()).raw();
}

uint32_t right_copy(uint32_t lval) { return hilChangeTxSide(hilCopyTextTree(HilTextId(lval)), 2).raw(); }

uint32_t counter_var(INODE* n) { return n->CounterRef ? opnd(n->CounterRef, 0) : 0; }

// The counter variable is recorded at this moment, so CounterRef must be set before a loop is
// appended: IVALinearForm recognises a loop's counter by this field alone.
IVA_LOOP_NODE* append_node(LINKED_LIST* l, INODE* n, int32_t level) {
  auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(LnkListNewNode(l, sizeof(IVA_LOOP_NODE)));
  ln->Loop = n;
  ln->Level = level;
  ln->Counter = counter_var(n);
  LnkListAppend(l, &ln->Links);
  return ln;
}

// Fetched at most once per loop.
struct Relations {
  uint32_t stmt;
  bool fetched = false;
  const uint32_t* list = nullptr;
  const uint32_t* get() {
    if (!fetched) {
      // Set before the lookup, so that a loop without the option is not asked about again; list
      // then stays null for each later bound query.
      fetched = true;
      OptIndexList* l = nullptr;
      if (OptionIndices(OPTKW_assume_relation, HilStmtId(stmt), &l) && l) list = reinterpret_cast<const uint32_t*>(l);
    }
    return list;
  }
};

// No text stands for zero in these sums, so adding nothing hands back a unchanged.
uint32_t add_text(uint32_t a, uint32_t b) {
  if (!b) return a;
  return hilCreateBinary(OP_ADD, DT_LONG_INTEGER, HilTextId(a), HilTextId(b)).raw();
}
uint32_t scaled(int32_t c, uint32_t e) {
  if (!e) return 0;
  return hilCreateBinary(OP_MUL, DT_LONG_INTEGER, hilCreateIntImm(c), HilTextId(e)).raw();
}

void loop_range(INODE* N, LBA_TABLE* B, int32_t n, uint32_t init, uint32_t final_, uint32_t step) {
  Relations rel{B->LoopStmt};
  int known = 0;
  bool unit = step && GetIntVal(HilTextId(step), &known) == 1 && known;
  // Minimum, then maximum.
  for (int side = 0; side < 2; ++side) {
    bool lower = side == 0;
    SA_TABLE_ENTRY* form = lower ? B->Lower : B->Upper;
    uint16_t varies = lower ? LBA_MIN_VARIES : LBA_MAX_VARIES;
    // With a step other than 1 the counter is a CLLIV variable that starts at 1, so its minimum
    // needs no form.
    if (lower && !unit) {
      B->MinV = 1;
      continue;
    }
    int32_t v = form[n].Coef;
    uint32_t e = form[n].Sym;
    int32_t lvl = form[n].Level;
    uint32_t fl = form[n].Flags;
    int32_t b = 0;
    // When the symbolic rest of the constant term has a known numeric bound, that number joins v
    // and the text goes; otherwise the text stays on as part of the bound.
    if (e && (lower ? hilExprLowerBound(HilTextId(e), rel.get(), &b) : hilExprUpperBound(HilTextId(e), rel.get(), &b))) {
      v += b;
      e = 0;
    }
    bool fell = false;
    TREE_NODE* q = TreeGetParent(g_tree, &N->Links);
    // Entry i of the form belongs to the enclosing loop of level i, so i and q must move outward
    // together, starting with the direct parent at n - 1.
    for (int32_t i = n - 1; i >= 0 && q; --i, q = TreeGetParent(g_tree, q)) {
      // An enclosing loop without a bounds record, such as a loop of GO TOs, ends the
      // substitution, whatever its coefficient in the form is.
      LBA_TABLE* QB = inode(q)->LoopBoundsOf;
      if (!QB) {
        fell = true;
        break;
      }
      int32_t p = 0;
      bool have_p = false;
      if (form[i].Sym) {
        int ok = lower ? hilProductLowerBound(HilTextId(form[i].Sym), QB->MinV, QB->MaxV, rel.get(), &p)
                       : hilProductUpperBound(HilTextId(form[i].Sym), QB->MinV, QB->MaxV, rel.get(), &p);
        if (!ok) {
          fell = true;
          break;
        }
        have_p = true;
      }
      int32_t c = form[i].Coef;
      bool take_max = lower ? c < 0 : c > 0;
      if (c != 0) {
        int32_t qv = take_max ? QB->MaxV : QB->MinV;
        uint32_t qe = take_max ? QB->MaxE : QB->MinE;
        v += c * qv;
        e = add_text(e, scaled(c, qe));
        // The flag says that the bound depends on an outer loop: the range then covers all outer
        // trips and need not be the exact bound on one of them.
        B->Flags |= varies;
      }
      if (have_p && p != 0) {
        v += p;
        B->Flags |= varies;
      }
    }
    // When one loop cannot be substituted, the partial sum is worthless, so the bound becomes the
    // whole expression again. For a counter running 1 .. trip the caller passes the trip count as
    // final_, which keeps this fallback in the counter's own terms.
    if (fell) {
      v = 0;
      e = lower ? init : final_;
      B->Flags |= varies;
    }
    if (lower) {
      B->MinV = v;
      B->MinE = e;
      B->MinLevel = lvl;
      B->MinFlags = fl;
    } else {
      B->MaxV = v;
      B->MaxE = e;
      B->MaxLevel = lvl;
      B->MaxFlags = fl;
    }
  }
  if (AnTraceA())
    listing_printf("loop at %d, minV= %d, minE=%d, maxV=%d, maxE = %d\n", (int)B->LoopStmt, (int)B->MinV,
                   (int)B->MinE, (int)B->MaxV, (int)B->MaxE);
}

// Builds (final - init + step) / step on copies, because step is needed twice and the loop keeps
// its own texts. Bounds 1, 10 and step 3 give (10 - 1 + 3) / 3 = 4 trips: 1, 4, 7, 10. The result
// is not clamped: bounds 5, 1 with step 1 give -3, so users of a trip count must test its sign.
uint32_t trip_of(uint32_t init, uint32_t final_, uint32_t step) {
  HilTextId d = hilCreateBinary(OP_SUB, DT_LONG_INTEGER, hilCopyTextTree(HilTextId(final_)), hilCopyTextTree(HilTextId(init)));
  HilTextId s = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, d, hilCopyTextTree(HilTextId(step)));
  return hilCreateBinary(OP_DIV, DT_LONG_INTEGER, s, hilCopyTextTree(HilTextId(step))).raw();
}

// The variable an OP_L_VAL/OP_R_VAL names, or 0.
uint32_t val_var(uint32_t t) { return is_val(op_of(t)) ? opnd(t, 0) : 0; }

bool is_var_ref(uint32_t t, uint32_t v) { return v && val_var(t) == v; }

// Only the sign of d matters: positive builds e + 1, anything else e - 1.
uint32_t add_one(uint32_t e, int32_t d) {
  return hilCreateBinary(d > 0 ? OP_ADD : OP_SUB, DT_LONG_INTEGER, hilCopyTextTree(HilTextId(e)), hilCreateIntImm(1)).raw();
}

// Reads init, final and step out of a loop written as an assignment, a comparison and an increment
// of one variable. From i = 0, i < 10, i = i + 2 come init 0, final 9 and step 2, hence (9 - 0 +
// 2) / 2 = 5 trips. On a mismatch all three stay 0. A missing comparison or increment leaves just
// its own result 0, so the caller has to test each.
void match_while(uint32_t iexpr, uint32_t wexpr, uint32_t uexpr, uint32_t incr, uint32_t* init, uint32_t* final_,
                 uint32_t* step) {
  *init = *final_ = *step = 0;
  // An UNTIL test is not described by the three values, so such a loop is left unmatched from the
  // start.
  if (uexpr || !iexpr || op_of(iexpr) != OP_ASSIGN) return;
  uint32_t v = val_var(opnd(iexpr, 0));
  if (!v) return;
  uint32_t i0 = opnd(iexpr, 1);
  uint32_t f = 0, s = 0;
  if (wexpr) {
    uint32_t op = op_of(wexpr);
    uint32_t a = opnd(wexpr, 0), b = opnd(wexpr, 1);
    bool rel = op == OP_LT || op == OP_GT || op == OP_LE || op == OP_GE;
    if (!rel) return;
    uint32_t e;
    bool left = is_var_ref(a, v);
    if (left) e = b;
    else if (is_var_ref(b, v)) e = a;
    else return;
    if (!IVAIsInvariant(e, nullptr)) return;
    // A strict comparison becomes an inclusive bound, which is exact only between integers; hence
    // the type test. The side on which the variable stands decides the direction: v < e and e > v
    // give e - 1, while v > e and e < v give e + 1.
    if (op == OP_LT || op == OP_GT) {
      if (tx(e)->TxResultType != DT_LONG_INTEGER) return;
      int32_t d = (op == OP_LT) == left ? -1 : 1;
      f = add_one(e, d);
    } else {
      f = e;
    }
  }
  if (incr) {
    if (op_of(incr) != OP_ASSIGN || !is_var_ref(opnd(incr, 0), v)) return;
    uint32_t r = opnd(incr, 1), op = op_of(r);
    if (op == OP_ADD) {
      uint32_t a = opnd(r, 0), b = opnd(r, 1);
      if (is_var_ref(a, v)) s = b;
      else if (is_var_ref(b, v)) s = a;
      else return;
    } else if (op == OP_SUB && is_var_ref(opnd(r, 0), v)) {
      // A decrement is handed on as a negated step, so i = i - 2 has step -2. The form e - i is
      // refused, since there the variable changes sign on each trip.
      s = hilCreateUnary(OP_NEG, DT_LONG_INTEGER, hilCopyTextTree(HilTextId(opnd(r, 1)))).raw();
      if (!s) return;
    } else {
      return;
    }
    if (!IVAIsInvariant(s, nullptr)) return;
  }
  *init = i0;
  *final_ = f;
  *step = s;
}

// All definitions that hang on one text item share the one form object. Setting IVAS_FORM marks
// the question as settled, so IVAFormOfDef will not work it out again.
void set_def_forms(uint32_t text, IVA_FORM* f) {
  for (uint32_t d = SsaFirstDefOfText(text); d; d = SsaNextDefOfText(d)) {
    if (!ssa_id_ok(d)) continue;
    IVA_SSA_TABLE_ENTRY* e = entry(d);
    if (!e) continue;
    e->Form = f;
    e->State |= IVAS_FORM;
  }
}

// Gives one loop its counter, its bounds where they can be told, and its loop list. n is the
// number of enclosing loops and also this loop's level, so a form over them has n + 1 entries, the
// last being the constant term. N itself joins the list for good only at the end, because its
// bounds may not refer to its own counter.
void handle_loop(TREE* tree, INODE* N) {
  LINKED_LIST* L = IVAEnclosingLoops(tree, &N->Links);
  int32_t n = (int32_t)LnkListCount(L);
  CFG_NODE* pre = N->PreHdr ? CfgNode(CurCfg, N->PreHdr) : nullptr;
  // The statement that opens the loop is looked for as the last one of the pre-header block; a
  // loop without one there falls to the last branch and gets just a counter.
  uint32_t S = pre && pre->nstmts > 0 ? pre->stmts[pre->nstmts - 1] : 0;
  HilStmt* st = S ? hilStmt(S) : nullptr;
  // Bit 0x10 is set below only where the DO index itself serves as the counter. Clearing it along
  // with the bounds keeps results of an earlier run from showing through.
  N->Flags &= (uint8_t)~0x10;
  N->LoopBoundsOf = nullptr;
  // A DO loop of step 0 (reported to the user) has no trip count: it gets a
  // counter and no bounds, like a loop of GO TOs.
  auto zero_step = [](uint32_t step) {
    int known = 0;
    return step && GetIntVal(HilTextId(step), &known) == 0 && known;
  };
  if (st && st->STMT_KIND == STMT_KIND_LOOP && zero_step(reinterpret_cast<HilLoopStmt*>(st)->StepVal)) {
    N->CounterRef = new_counter();
    N->CounterValue = right_copy(N->CounterRef);
  } else if (st && st->STMT_KIND == STMT_KIND_LOOP && reinterpret_cast<HilLoopStmt*>(st)->IndexVar) {
    auto* lp = reinterpret_cast<HilLoopStmt*>(st);
    LBA_TABLE* B = IVANewBounds(n);
    N->LoopBoundsOf = B;
    B->LoopStmt = S;
    uint32_t init = lp->InitialVal, fin = lp->FinalVal, step = lp->StepVal;
    int known = 0;
    bool unit = !step || (GetIntVal(HilTextId(step), &known) == 1 && known);
    if (!step) step = one_imm().raw();
    // With step 1 the index is its own counter and the bounds are used as they are. Otherwise a
    // new counter runs 1 .. trip: DO I = 10, 1, -3 has (1 - 10 - 3) / -3 = 4 trips.
    if (unit) {
      IVALinearForm(init, n, L, B->Lower);
      IVALinearForm(fin, n, L, B->Upper);
      N->CounterRef = lp->IndexVar;
      N->Flags |= 0x10;
    } else {
      uint32_t trip = trip_of(init, fin, step);
      IVALinearForm(one_imm().raw(), n, L, B->Lower);
      IVALinearForm(trip, n, L, B->Upper);
      fin = trip;
      N->CounterRef = new_counter();
    }
    N->CounterValue = right_copy(N->CounterRef);
    loop_range(N, B, n, init, fin, step);
    // The index is described one level deeper than the bounds, over the enclosing loops and N
    // itself: entry n is N's coefficient and entry n + 1 the constant term.
    IVA_FORM* F = IVANewForm(n + 1);
    if (unit) {
      F->Terms[n].Coef = 1;
    } else {
      // N is put on the list for a moment so that IVALinearForm can recognise the new counter
      // inside step*c + init - step. For 10, 1, -3 this is -3*c + 13, which gives 10 at c = 1 and
      // 1 at c = 4. It must come off again, since the common end of the method appends it for
      // good.
      IVA_LOOP_NODE* tmp = append_node(L, N, n);
      HilTextId cv = hilCopyTextTree(HilTextId(N->CounterValue));
      HilTextId prod = hilCreateBinary(OP_MUL, DT_LONG_INTEGER, hilCopyTextTree(HilTextId(step)), cv);
      HilTextId sum = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, prod, hilCopyTextTree(HilTextId(lp->InitialVal)));
      HilTextId idx = hilCreateBinary(OP_SUB, DT_LONG_INTEGER, sum, hilCopyTextTree(HilTextId(step)));
      IVALinearForm(idx.raw(), n + 1, L, F->Terms);
      LnkListPopBack(L);
      (void)tmp;
    }
    set_def_forms(lp->IndexVar, F);
  } else if (st && st->STMT_KIND == STMT_KIND_LOOP) {
    auto* lp = reinterpret_cast<HilLoopStmt*>(st);
    uint32_t init, fin, step;
    match_while(lp->InitialExpr, lp->WhileExpr, lp->UntilExpr, lp->IncrExpr, &init, &fin, &step);
    N->CounterRef = new_counter();
    N->CounterValue = right_copy(N->CounterRef);
    // The trip count divides by step, so bounds are made only when all three parts were found and
    // the step is not a constant 0. The loop has its counter either way.
    if (init && fin && step && !zero_step(step)) {
      LBA_TABLE* B = IVANewBounds(n);
      N->LoopBoundsOf = B;
      B->LoopStmt = S;
      uint32_t trip = trip_of(init, fin, step);
      IVALinearForm(one_imm().raw(), n, L, B->Lower);
      IVALinearForm(trip, n, L, B->Upper);
      loop_range(N, B, n, init, trip, step);
    }
    append_node(L, N, n);
    for (uint32_t t : {lp->WhileExpr, lp->UntilExpr, lp->IncrExpr})
      if (t) IVAScanText(t, &N->Links);
    LnkListPopBack(L);
  } else {
    N->CounterRef = new_counter();
    N->CounterValue = right_copy(N->CounterRef);
  }
  // From here on the list includes N, so its length is the nesting depth of whatever stands
  // directly inside N. Inner loops and IVALoopDepth rely on that.
  append_node(L, N, n);
  N->LoopList = L;
}

void scan_stmt(uint32_t s, TREE_NODE* P) {
  if (!AnStmtTexts(s, false, [&](uint32_t t) { IVAScanText(t, P); })) numbered_error("AnLBA:  #8.");
}

// Visits the tree in pre-order with a stack of its own. Parents must come first: an inner loop
// reads the bounds, counter and loop list of the loops around it.
void an_lba(TREE* tree, TREE_NODE* start) {
  std::vector<TREE_NODE*> stack;
  stack.push_back(start);
  TREE_NODE* root = TreeGetRoot(tree);
  while (!stack.empty()) {
    TREE_NODE* t = stack.back();
    stack.pop_back();
    INODE* N = inode(t);
    if (t == root) {
      N->LoopList = LnkListCreate(LT_IVALBASA);
    } else if (N->Flags & INODE_LOOP) {
      handle_loop(tree, N);
    } else {
      TREE_NODE* P = TreeGetParent(tree, t);
      // Only blocks that lie in some loop are scanned here. A definition outside the loops gets
      // its form when IVAFormOfDef is first asked about it.
      if (P && P != root && CurCfg && CfgNodeInUse(CurCfg, N->Id)) {
        CFG_NODE* c = CfgNode(CurCfg, N->Id);
        for (int32_t k = 0; k < c->nstmts; ++k) scan_stmt(c->stmts[k], P);
      }
    }
    // The sibling is pushed before the child, so that the child is popped first and the whole
    // subtree is done before the sibling. The siblings of start are left out, which confines the
    // walk to its subtree.
    if (t != start)
      if (TREE_NODE* s = TreeGetNextSibling(tree, t)) stack.push_back(s);
    if (TREE_NODE* c = TreeGetFirstChild(tree, t)) stack.push_back(c);
  }
}

// Looks at the entries of the loops only; entry n, the constant term, may hold anything, a symbol
// included. An entry flagged SAE_UNKNOWN counts as varying.
bool form_invariant(int32_t n, const SA_TABLE_ENTRY* f) {
  for (int32_t i = 0; i < n; ++i)
    if (f[i].Coef || f[i].Sym || (f[i].Flags & SAE_UNKNOWN)) return false;
  return true;
}

bool descriptor_invariant(uint32_t v, TREE_NODE* L);

// The array an inquiry LBOUND, UBOUND or SIZE of a variable's array with a
// constant dimension asks about (its value changes with that array's
// bounds alone), or 0.
uint32_t inquiry_array(uint32_t t) {
  // The argument count is tested first, since operands 4 and 5 are read below as the array and the
  // dimension.
  if (op_of(t) != OP_INTRINSIC || opnd(t, 3) != 2) return 0;
  uint32_t code = hilIntrinsicCode(HilTextId(t));
  if (code != IF_F_LBOUND && code != IF_F_UBOUND && code != IF_F_SIZE) return 0;
  uint32_t array = opnd(t, 4), dim = opnd(t, 5);
  if (!is_val(op_of(array)) || dict_kind(opnd(array, 0)) != DICT_KIND_VARIABLE || op_of(dim) != OP_IMMEDIATE) return 0;
  return opnd(array, 0);
}

// Keeps an expression that cannot be split as one symbol in the constant term, and records how far
// out it stays unchanged. Level is that of the first loop in the list in which it is invariant: 0
// if it holds through the whole nest, 1 if the outermost loop changes it but the next does not,
// and n if no loop was found or the question was not asked.
void symbolic(uint32_t t, int32_t n, LINKED_LIST* list, SA_TABLE_ENTRY* out) {
  out[n].Sym = t;
  int32_t level = n;
  uint32_t inquiry = inquiry_array(t);
  bool simple = is_val(op_of(t)) && dict_kind(opnd(t, 0)) == DICT_KIND_VARIABLE;
  if (list && (int32_t)LnkListCount(list) == n && AnOptLevel() >= 2 && (simple || inquiry)) {
    for (LINKED_LIST_NODE* p = LnkListFirst(list); p; p = LnkListNext(list, p)) {
      auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(p);
      if (simple ? IVAIsInvariant(t, &ln->Loop->Links) != 0 : descriptor_invariant(inquiry, &ln->Loop->Links)) {
        level = ln->Level;
        break;
      }
    }
  }
  out[n].Level = level;
}

bool is_phi(uint32_t id) { return SsaKindOf(SsaFlags(id)) == SSA_PHIREF; }

}  // namespace

// Counts the loops down to and including node. Without a loop list the ancestors are counted
// instead; the tree's root is among them and makes up for node itself, so both ways give 1 for an
// outermost loop.
int32_t IVALoopDepth(TREE_NODE* node) {
  if (!node) return 0;
  INODE* N = inode(node);
  if (N->LoopList) return (int32_t)LnkListCount(N->LoopList);
  int32_t d = 0;
  TREE* tr = live_tree();
  for (TREE_NODE* p = tr ? TreeGetParent(tr, node) : nullptr; p; p = TreeGetParent(tr, p)) ++d;
  return d;
}

// A block outside all loops yields the root of the tree and not null, so callers that need a real
// loop must compare with the root. Null means that the graph, the tree, the block or its leaf is
// not there.
TREE_NODE* IVALoopOfNode(int32_t cfg_node) {
  TREE* tr = live_tree();
  if (!CurCfg || !tr || !CfgNodeInUse(CurCfg, cfg_node)) return nullptr;
  INODE* leaf = CfgNode(CurCfg, cfg_node)->loopLeaf;
  return leaf ? TreeGetParent(tr, &leaf->Links) : nullptr;
}

namespace {

// The loops that hold a definition (not a phi) of each variable asked
// about, with every loop around them.  Only while an IVADefLoopScope is
// open (the induction variable analysis, the Transformer): neither the
// SSA references nor the loop tree change then, and the invariance
// questions, one for each variable of each subscript, bound and divisor
// in each loop around it, would otherwise walk every reference of the
// variable each time (for the pseudo-variables that stand for unknown
// stores, every call of the procedure), which grows with the square of
// the procedure's size.
using DefLoopCache = std::unordered_map<uint32_t, std::unordered_set<const TREE_NODE*>>;
DefLoopCache* g_def_loops;

// Whether f, given the loop (or null) of each definition of v that is
// not a phi, returns true for one of them.
template <class F>
bool any_def_loop(uint32_t v, F f) {
  // SsaVarHeads is indexed without a check, so v must be below SsaVarCount. Phis are passed over
  // because they merge values and store nothing.
  for (uint32_t r = SsaVarHeads[v]; r; r = SsaNextRefOfVar(r))
    if ((SsaFlags(r) & SSA_DEF) && !is_phi(r) && f(IVALoopOfNode((int32_t)SsaGetBlock(r)))) return true;
  return false;
}

// Whether variable v has a definition (not a phi) inside loop L.
bool defined_in_loop(uint32_t v, TREE_NODE* L, TREE* tr) {
  // On the first question about v, the loops of all its definitions and their ancestors go into
  // one set, and later questions are a lookup. The climb can stop at a loop already present, since
  // its ancestors were put in with it. Without a cache the references are searched afresh, up to
  // the first hit.
  if (g_def_loops) {
    auto [it, fresh] = g_def_loops->try_emplace(v);
    if (fresh)
      any_def_loop(v, [&](TREE_NODE* p) {
        while (p && it->second.insert(p).second) p = TreeGetParent(tr, p);  // up to a loop already there
        return false;
      });
    return it->second.count(L) != 0;
  }
  return any_def_loop(v, [&](TREE_NODE* rl) { return rl && (rl == L || TreeIsAncestor(tr, L, rl)); });
}

// A pointer (whose data is its target), or the target storage a pointer
// names; TARGET variables are what such storage may be.
bool names_pointer_target(const HilVariable* v) { return v->CLASS == CLASS_SHADOW || v->h.DictType == DT_POINTER; }
bool may_be_pointer_target(const HilVariable* v) { return names_pointer_target(v) || (v->Flags & HV_IsTarget); }

// Whether the loop may change variable v's storage under another name
// than v's own: a store whose target the alias analysis could not tell
// (a definition of one of the pseudo-variables that stand for every
// variable, every global, ...), or, for storage that a pointer may reach,
// a store to any other variable that a pointer may make the same storage.
// Dictionary entries 1 .. ALLVAR_LAST + 1 are the pseudo-variables.
constexpr uint32_t kPseudoVars = ALLVAR_LAST + 2;

// Whether the loop defines a pseudo-variable other than v: a store whose
// target the alias analysis could not tell.
bool unplaced_store_in_loop(uint32_t v, TREE_NODE* L, TREE* tr) {
  for (uint32_t w = 1; w < kPseudoVars && w < SsaVarCount; ++w)
    if (w != v && defined_in_loop(w, L, tr)) return true;
  return false;
}

bool defined_under_other_name(uint32_t v, TREE_NODE* L, TREE* tr) {
  if (unplaced_store_in_loop(v, L, tr)) return true;
  const HilVariable* a = hilVar(v);
  if (!a || !may_be_pointer_target(a)) return false;
  for (uint32_t w = kPseudoVars; w < SsaVarCount; ++w) {
    if (w == v || !SsaVarHeads[w]) continue;
    const HilVariable* b = dict_kind(w) == DICT_KIND_VARIABLE ? hilVar(w) : nullptr;
    // Two different variables can share storage only if at least one of them is a pointer or names
    // a pointer's target, and the other may be such a target. Two plain TARGET variables are
    // therefore skipped.
    if (!b || !((names_pointer_target(a) && may_be_pointer_target(b)) || (names_pointer_target(b) && (a->Flags & HV_IsTarget))))
      continue;
    if (defined_in_loop(w, L, tr)) return true;
  }
  return false;
}

// Whether the bounds of array v stay as they are in the loop.  An array
// that is neither a pointer nor allocatable keeps the bounds it had on
// entry to the procedure; a pointer's or an allocatable array's change
// only where the variable itself is defined (pointer assignment,
// ALLOCATE, DEALLOCATE) or where the loop stores to what the alias
// analysis could not tell.
bool descriptor_invariant(uint32_t v, TREE_NODE* L) {
  const HilVariable* a = hilVar(v);
  if (!a) return false;
  if (a->h.DictType != DT_POINTER) return true;
  TREE* tr = live_tree();
  if (!SsaVarHeads || v >= SsaVarCount || !L || !tr) return false;
  // Passing 0 leaves no pseudo-variable out of the search, as 0 is none of them. A store through
  // v's own name is asked about separately.
  return !unplaced_store_in_loop(0, L, tr) && !defined_in_loop(v, L, tr);
}

}  // namespace

// Answers 1 when t is made of accepted kinds of items alone and the loop L changes none of its
// variables, by their own name or another. With L null no definitions are looked at: just the
// kinds of items count, and a variable without SSA heads is refused.
int IVAIsInvariant(uint32_t t, TREE_NODE* L) {
  // An explicit pre-order walk: the first deciding item stops it.
  TREE* tr = live_tree();
  std::vector<uint32_t> work{t}, kids;
  while (!work.empty()) {
    uint32_t x = work.back();
    work.pop_back();
    if (!x) continue;
    uint32_t op = op_of(x);
    if (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) {
      uint32_t v = opnd(x, 0);
      uint32_t k = dict_kind(v);
      if (k != DICT_KIND_LITERAL) {
        if (k != DICT_KIND_VARIABLE) return 0;
        // A variable without SSA heads is accepted only as the new counter of a loop around L. The
        // climb starts at L's parent, because L's own counter changes on each of its trips.
        if (v >= SsaVarCount || !SsaVarHeads) {
          if (!L || !tr) return 0;
          bool ok = false;
          for (TREE_NODE* p = TreeGetParent(tr, L); p; p = TreeGetParent(tr, p)) {
            INODE* q = inode(p);
            if ((q->Flags & INODE_LOOP) && !(q->Flags & 0x10) && counter_var(q) == v) ok = true;
          }
          if (!ok) return 0;
        } else if (L) {
          if (defined_in_loop(v, L, tr) || defined_under_other_name(v, L, tr)) return 0;
        }
      }
      // For an array element both parts must hold still: the array was tested above, and now its
      // subscripts go onto the stack. They are pushed in reverse so that they are popped in order.
      if (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) {
        children(x, kids);
        for (size_t i = kids.size(); i-- > 0;) work.push_back(kids[i]);
      }
      continue;
    }
    // The last test accepts a whole range of operators and so depends on their order in the
    // enumeration: an operator placed between OP_INTRINSIC and OP_SECTION is taken as invariant
    // whenever its operands are.
    if (op == OP_NOOP || op == OP_IMMEDIATE || op == OP_LABEL || (op >= OP_INTRINSIC && op <= OP_SECTION)) {
      children(x, kids);
      for (size_t i = kids.size(); i-- > 0;) work.push_back(kids[i]);
      continue;
    }
    if (op >= OP_LAST) {
      numbered_error("IVAIsInvariant:  #3.");
      continue;
    }
    return 0;
  }
  return 1;
}

void IVALinearForm(uint32_t t, int32_t n, LINKED_LIST* list, SA_TABLE_ENTRY* out) {
  memset(out, 0, sizeof(SA_TABLE_ENTRY) * (size_t)(n + 1));
  if (!t) return;
  uint32_t op = op_of(t);
  switch (op) {
    case OP_NOOP: return;
    case OP_IMMEDIATE: {
      int known = 0;
      int32_t v = GetIntVal(HilTextId(t), &known);
      if (known) out[n].Coef = v;
      else out[n].Sym = t;
      return;
    }
    case OP_L_VAL:
    case OP_R_VAL: {
      uint32_t v = opnd(t, 0);
      uint32_t k = dict_kind(v);
      if (k == DICT_KIND_LITERAL) {
        int known = 0;
        int32_t c = GetIntVal(HilTextId(t), &known);
        if (known) out[n].Coef = c;
        else out[n].Sym = t;
        return;
      }
      if (k != DICT_KIND_VARIABLE) break;
      if (list)
        for (LINKED_LIST_NODE* p = LnkListFirst(list); p; p = LnkListNext(list, p)) {
          auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(p);
          // A counter of a level below n gets coefficient 1 in its own entry. The counter of level
          // n has no entry, as out[n] is the constant term, so it is kept there as a symbol.
          if (ln->Counter == v && ln->Level <= n) {
            if (ln->Level < n) out[ln->Level].Coef = 1;
            else out[n].Sym = t;
            return;
          }
        }
      // A variable that is no counter is replaced by the form of the definition that reaches it.
      // Texts newer than LastText were made during the analysis and have no references to follow.
      if (AnOptLevel() >= 2 && t <= IvaState.LastText && IvaState.Table) {
        for (uint32_t r = first_ref_of_text(t); r; r = SsaNextRefOfText(r)) {
          uint32_t d = IVAReachingValue(r);
          if (d == 0 || d == 1) break;
          IVA_FORM* F = IVAFormOfDef(d);
          // A form over fewer loops fits a deeper place: its loop entries are copied to the front,
          // the levels between stay 0, and its constant term moves to the end. For n = 3 the form
          // 4, 7 becomes 4, 0, 0, 7. A form over more loops than n is not usable here.
          if (F && F->Loops <= n) {
            memcpy(out, F->Terms, sizeof(SA_TABLE_ENTRY) * (size_t)F->Loops);
            out[n] = F->Terms[F->Loops];
            return;
          }
        }
      }
      break;
    }
    case OP_NEG: {
      IVALinearForm(opnd(t, 0), n, list, out);
      for (int32_t i = 0; i <= n; ++i) {
        out[i].Coef = -out[i].Coef;
        if (out[i].Sym) out[i].Sym = hilCreateUnary(OP_NEG, DT_LONG_INTEGER, HilTextId(out[i].Sym)).raw();
      }
      return;
    }
    case OP_ADD:
    case OP_SUB: {
      std::vector<SA_TABLE_ENTRY> a((size_t)n + 1), b((size_t)n + 1);
      IVALinearForm(opnd(t, 0), n, list, a.data());
      IVALinearForm(opnd(t, 1), n, list, b.data());
      for (int32_t i = 0; i <= n; ++i) {
        out[i].Coef = op == OP_ADD ? a[i].Coef + b[i].Coef : a[i].Coef - b[i].Coef;
        if (a[i].Sym || b[i].Sym)
          out[i].Sym = hilCreateBinary(op, DT_LONG_INTEGER, HilTextId(a[i].Sym), HilTextId(b[i].Sym)).raw();
        // A sum holds still only as far out as its least steady part, hence the larger of the two
        // levels.
        out[i].Level = a[i].Level > b[i].Level ? a[i].Level : b[i].Level;
        out[i].Flags = a[i].Flags | b[i].Flags;
      }
      return;
    }
    case OP_MUL: {
      std::vector<SA_TABLE_ENTRY> a((size_t)n + 1), b((size_t)n + 1);
      IVALinearForm(opnd(t, 0), n, list, a.data());
      IVALinearForm(opnd(t, 1), n, list, b.data());
      bool ia = form_invariant(n, a.data()), ib = form_invariant(n, b.data());
      if (ia || ib) {
        std::vector<SA_TABLE_ENTRY>& inv = ia ? a : b;
        std::vector<SA_TABLE_ENTRY>& other = ia ? b : a;
        int32_t k = inv[n].Coef;
        uint32_t s = inv[n].Sym;
        HilTextId f = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, hilCreateIntImmOrNull(k), HilTextId(s));
        for (int32_t i = 0; i <= n; ++i) {
          out[i].Coef = k * other[i].Coef;
          HilTextId p1 = other[i].Sym ? hilCreateBinary(OP_MUL, DT_LONG_INTEGER, hilCopyTextTree(f), HilTextId(other[i].Sym))
                                      : HilTextId();
          HilTextId p2 = s && other[i].Coef
                             ? hilCreateBinary(OP_MUL, DT_LONG_INTEGER, hilCreateIntImmOrNull(other[i].Coef), HilTextId(s))
                             : HilTextId();
          out[i].Sym = (p1 || p2) ? hilCreateBinary(OP_ADD, DT_LONG_INTEGER, p1, p2).raw() : 0;
          out[i].Level = inv[n].Level > other[i].Level ? inv[n].Level : other[i].Level;
          out[i].Flags = other[i].Flags;
        }
        return;
      }
      // Both factors vary, as in I*J, so the product becomes one symbol. The flags of the loop
      // entries must outlive this, which is why they are saved before the array is cleared and put
      // back afterwards.
      for (int32_t i = 0; i < n; ++i) out[i].Flags = a[i].Flags | b[i].Flags;
      SA_TABLE_ENTRY keep[1];
      (void)keep;
      std::vector<uint16_t> fl((size_t)n);
      for (int32_t i = 0; i < n; ++i) fl[(size_t)i] = out[i].Flags;
      memset(out, 0, sizeof(SA_TABLE_ENTRY) * (size_t)(n + 1));
      for (int32_t i = 0; i < n; ++i) out[i].Flags = fl[(size_t)i];
      symbolic(t, n, list, out);
      return;
    }
    case OP_DIV: {
      std::vector<SA_TABLE_ENTRY> b((size_t)n + 1);
      IVALinearForm(opnd(t, 1), n, list, b.data());
      int known = 0;
      int32_t d = IVAFormConstant(n, b.data(), &known);
      // Only a known divisor other than 0 can be divided out. Otherwise the whole quotient becomes
      // a symbol; out is still clear here, since the divisor's form went into b.
      if (!known || d == 0) break;
      IVALinearForm(opnd(t, 0), n, list, out);
      if (d == 1) return;
      int ck = 0;
      int32_t c = IVAFormConstant(n, out, &ck);
      if (ck) {
        memset(out, 0, sizeof(SA_TABLE_ENTRY) * (size_t)(n + 1));
        out[n].Coef = (d == -1) ? -c : c / d;
        return;
      }
      // Integer division truncates, so it may be spread over the sum only if it divides every
      // entry exactly and no symbol is present. (4*I + 8)/4 becomes I + 2, but (4*I + 6)/4 stays
      // whole.
      bool ok = true;
      for (int32_t i = 0; i <= n; ++i)
        if (out[i].Sym || (out[i].Flags & SAE_UNKNOWN) || out[i].Coef % d != 0) ok = false;
      if (ok) {
        for (int32_t i = 0; i <= n; ++i) out[i].Coef /= d;
        return;
      }
      // out holds the dividend's form by now and must be cleared before the quotient is entered as
      // a symbol.
      memset(out, 0, sizeof(SA_TABLE_ENTRY) * (size_t)(n + 1));
      break;
    }
    case OP_CONV: {
      IVALinearForm(opnd(t, 0), n, list, out);
      for (int32_t i = 0; i <= n; ++i)
        if (out[i].Sym) out[i].Sym = hilConvertTo(HilTextId(out[i].Sym), tx(t)->TxResultType).raw();
      return;
    }
    case OP_PAREN: IVALinearForm(opnd(t, 0), n, list, out); return;
    default: break;
  }
  symbolic(t, n, list, out);
}

// Grades an expression: 0 does not change in the loop, 1 is linear in the counters, 2 is neither.
// Sums take the worse grade of their operands, and a product of two linear operands is 2. A
// variable whose reaching definition has a form is graded 1, even if that form is a constant.
int ComputeLoopBehaviorForText(uint32_t t, TREE_NODE* L) {
  uint32_t op = op_of(t);
  auto both = [&](bool mul) {
    int a = ComputeLoopBehaviorForText(opnd(t, 0), L), b = ComputeLoopBehaviorForText(opnd(t, 1), L);
    if (a == 2 || b == 2) return 2;
    if (a == 0 && b == 0) return 0;
    if (mul && a == 1 && b == 1) return 2;
    return 1;
  };
  switch (op) {
    case OP_NOOP:
    case OP_IMMEDIATE:
    case OP_LABEL: return 0;
    case OP_L_VAL:
    case OP_R_VAL: {
      uint32_t k = dict_kind(opnd(t, 0));
      if (k == DICT_KIND_LITERAL) return 0;
      if (k != DICT_KIND_VARIABLE) return 2;
      uint32_t d = IVAReachingValue(SsaFirstUseOfText(t));
      if (d == 0) return 2;
      if (d == 1) return 0;
      if (IVAFormOfDef(d)) return 1;
      return IVAIsInvariant(t, L) ? 0 : 2;
    }
    case OP_ASSIGN:
      return op_of(opnd(t, 0)) == OP_L_VAL && ComputeLoopBehaviorForText(opnd(t, 1), L) != 2 ? 1 : 2;
    case OP_ADD:
    case OP_SUB: return both(false);
    case OP_MUL: return both(true);
    case OP_NEG: return ComputeLoopBehaviorForText(opnd(t, 0), L);
    default:
      if (op >= OP_LAST) {
        numbered_error("ComputeLoopBehaviorForText:  #1.");
        return 2;
      }
      return IVAIsInvariant(t, L) ? 0 : 2;
  }
}

// Gives a form to each plain variable assignment found in t whose right side is linear or
// invariant. The walk goes on into the operands, so assignments nested in a larger text are found
// too.
void IVAScanText(uint32_t t, TREE_NODE* L) {
  if (!t || !IvaState.Table) return;
  std::vector<uint32_t> work{t}, kids;
  while (!work.empty()) {
    uint32_t x = work.back();
    work.pop_back();
    if (op_of(x) == OP_ASSIGN && op_of(opnd(x, 0)) == OP_L_VAL && op_of(opnd(x, 0)) != OP_LAST &&
        ComputeLoopBehaviorForText(opnd(x, 1), L) != 2) {
      int32_t n = IVALoopDepth(L);
      IVA_FORM* F = IVANewForm(n);
      IVALinearForm(opnd(x, 1), n, L ? inode(L)->LoopList : nullptr, F->Terms);
      // A definition may be linked to the assignment item or to its left side, so both chains are
      // marked.
      set_def_forms(x, F);
      set_def_forms(opnd(x, 0), F);
    }
    children(x, kids);
    for (size_t i = kids.size(); i-- > 0;) work.push_back(kids[i]);
  }
}

IVA_FORM* IVAFormOfPhi(uint32_t d);

// Forms are worked out on first demand. IVAS_FORM is set before the work starts, so a definition
// that depends on itself, as K = K + 1 does around a loop, finds no form on the second visit
// instead of recursing without end.
IVA_FORM* IVAFormOfDef(uint32_t d) {
  IVA_SSA_TABLE_ENTRY* e = entry(d);
  if (!e) return nullptr;
  if (e->State & IVAS_FORM) return e->Form;
  if (d == 0 || d == 1) {
    e->State |= IVAS_FORM;
    return nullptr;
  }
  if (!is_phi(d)) {
    e->State |= IVAS_FORM;
    uint32_t text = SsaGetText(d);
    if (text && text <= IvaState.LastText) IVAScanText(text, IVALoopOfNode((int32_t)SsaGetBlock(d)));
    return e->Form;
  }
  e->State |= IVAS_FORM;
  e->Form = IVAFormOfPhi(d);
  return e->Form;
}

// The definition whose value r really sees, with phis that change nothing skipped. The entry
// serves as cache and as guard: once IVAS_RV_BUSY is set it stays set, and later calls return what
// is stored. A call that re-enters during the computation gets 0, unknown.
uint32_t IVAReachingValue(uint32_t r) {
  IVA_SSA_TABLE_ENTRY* e = entry(r);
  if (!e) return 0;
  if (e->State & IVAS_RV_BUSY) {
    e->State |= IVAS_RV_DONE;
    return e->ReachingValue;
  }
  e->State |= IVAS_RV_BUSY;
  if (r == 0 || r == 1) {
    e->ReachingValue = r;
  } else {
    uint32_t c = SsaGetReachingDef(r);
    if (c == 1) {
      e->ReachingValue = 1;
    } else {
      uint32_t v = IVACanonicalDef(c);
      // A nested question has already been answered for r in the meantime. That answer is kept and
      // not replaced, so that all askers see the same value.
      if (e->State & IVAS_RV_DONE) return e->ReachingValue;
      e->ReachingValue = v;
    }
  }
  e->State |= IVAS_RV_DONE;
  return e->ReachingValue;
}

namespace {

// The parameters of a phi are references with consecutive ids, so k must be below the phi's arity.
uint32_t param(uint32_t phi, uint32_t k) { return SsaGetRhs(phi) + k; }

// The loop-entry and loop-exit test: the variable is invariant in the loop
// of p0's reaching definition.
bool phi_var_invariant(uint32_t b, uint32_t p0) {
  uint32_t v = SsaGetVar(b);
  if (!v || v >= SsaVarCount || dict_kind(v) != DICT_KIND_VARIABLE) return false;
  HilTextId item = hilCreateTextV(OP_R_VAL, hilDict(v)->DictType, v);
  return IVAIsInvariant(item.raw(), IVALoopOfNode((int32_t)SsaGetBlock(SsaGetReachingDef(p0)))) != 0;
}

}  // namespace

// Follows d through phis that merely pass a value on, and returns the definition where it
// originates, or d itself if nothing can be skipped. The done bit is set first, so a question that
// comes round to d again is answered with d.
uint32_t IVACanonicalDef(uint32_t d) {
  IVA_SSA_TABLE_ENTRY* e = entry(d);
  if (!e) return d;
  if (e->State & IVAS_CD_DONE) {
    if (!e->CanonicalDef) e->CanonicalDef = d;
    return e->CanonicalDef;
  }
  e->State |= IVAS_CD_DONE;
  if (d == 0 || d == 1) {
    e->CanonicalDef = d;
    return d;
  }
  uint32_t b = d, prev;
  for (int guard = 0; guard < 10000; ++guard) {
    prev = b;
    if (!ssa_id_ok(b) || !is_phi(b)) break;
    uint32_t f = SsaFlags(b), arity = SsaGetArity(b);
    if ((f & (SSA_LOOP_ENTRY | SSA_LOOP_EXIT)) && arity == 2) {
      uint32_t p0 = param(b, 0), p1 = param(b, 1);
      // A loop-entry phi with itself as one input gets nothing new from the loop, so its value is
      // the other input. Either input may be the one that comes back.
      if ((f & SSA_LOOP_ENTRY) && SsaGetReachingDef(p0) == b) {
        b = SsaGetReachingDef(p1);
      } else if ((f & SSA_LOOP_ENTRY) && SsaGetReachingDef(p1) == b) {
        b = SsaGetReachingDef(p0);
      } else if (phi_var_invariant(b, p0)) {
        // The loop does not change the variable, so the value seen at p1 holds for the phi too. If
        // that value is unknown, the last definition reached is the answer.
        b = IVAReachingValue(p1);
        if (b == 0) {
          e->CanonicalDef = prev;
          return prev;
        }
      }
    } else {
      bool self = false;
      for (uint32_t k = 0; k < arity; ++k)
        if (SsaGetReachingDef(param(b, k)) == b) self = true;
      // An ordinary merge that feeds itself, or has no inputs, cannot be reduced to one of them
      // and so stands for itself.
      if (self || arity == 0) break;
      uint32_t ed = 0;
      uint32_t v = IVAValueNumber(IVAReachingValue(param(b, 0)), &ed);
      if (v == 0 || v == 1) break;
      bool agree = true;
      for (uint32_t k = 1; k < arity && agree; ++k) {
        uint32_t rk = SsaGetReachingDef(param(b, k));
        bool seen = false;
        for (uint32_t j = 0; j < k; ++j)
          if (SsaGetReachingDef(param(b, j)) == rk) seen = true;
        if (seen) continue;
        uint32_t ek = 0;
        if (IVAValueNumber(IVAReachingValue(param(b, k)), &ek) != v) agree = false;
      }
      if (!agree) break;
      b = ed;
    }
    // No step was possible, so b is as far back as the value can be traced.
    if (b == prev) break;
  }
  e->CanonicalDef = b;
  return b;
}

// Value numbers come from the value-numbering pass; until its table is
// there, no definition has one, and a merge phi stands for itself.
uint32_t IVAValueNumber(uint32_t r, uint32_t* def) {
  if (def) *def = 0;
  (void)r;
  return 0;
}

namespace {

INODE* loop_inode(TREE_NODE* t) { return t ? inode(t) : nullptr; }

TREE_NODE* loop_of_ref(uint32_t id) { return IVALoopOfNode((int32_t)SsaGetBlock(id)); }

// The unknown value ranks below everything with -1, and the depth outside all loops is 0.
int32_t depth_of_ref(uint32_t id) {
  if (id == 0) return -1;
  if (id == 1 || !g_tree) return 0;
  TREE_NODE* l = loop_of_ref(id);
  if (!l || l == TreeGetRoot(g_tree)) return 0;
  return IVALoopDepth(l);
}

// The statement found may also be a loop without a DO index, so callers must test IndexVar, or bit
// 0x10 of the loop, before they use its bounds.
HilLoopStmt* do_stmt_of(INODE* L) {
  if (!L || !CurCfg || !CfgNodeInUse(CurCfg, L->PreHdr)) return nullptr;
  CFG_NODE* c = CfgNode(CurCfg, L->PreHdr);
  if (c->nstmts <= 0) return nullptr;
  HilStmt* st = hilStmt(c->stmts[c->nstmts - 1]);
  if (!st || st->STMT_KIND != STMT_KIND_LOOP) return nullptr;
  return reinterpret_cast<HilLoopStmt*>(st);
}

HilTextId cp(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)) : HilTextId(); }
HilTextId bin(uint32_t op, HilTextId a, HilTextId b) { return hilCreateBinary(op, DT_LONG_INTEGER, a, b); }
HilTextId term_text(const SA_TABLE_ENTRY& e) { return bin(OP_ADD, cp(e.Sym), hilCreateIntImmOrNull(e.Coef)); }

bool zero_coefs(const SA_TABLE_ENTRY* f, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (f[i].Coef || f[i].Sym || (f[i].Flags & SAE_UNKNOWN)) return false;
  return true;
}

// The trip count of a loop and whether it may be used.
HilTextId trip_count(INODE* L, bool* usable) {
  *usable = false;
  if (!L || !(L->Flags & INODE_LOOP)) return HilTextId();
  if (LBA_TABLE* B = L->LoopBoundsOf) {
    int32_t n = B->Loops;
    HilTextId D = SimplifyExpr(bin(OP_SUB, cp(B->Upper[n].Sym), cp(B->Lower[n].Sym)));
    // A symbolic difference is accepted only if both bounds hold still through the whole nest,
    // that is, at level 0. Otherwise the count could differ between outer trips.
    if (D && (B->Upper[n].Level != 0 || B->Lower[n].Level != 0)) return HilTextId();
    HilTextId r = bin(OP_ADD, D, hilCreateIntImmOrNull(B->Upper[n].Coef - B->Lower[n].Coef + 1));
    for (int32_t i = n - 1; i >= 0; --i) {
      HilTextId x = SimplifyExpr(bin(OP_ADD, bin(OP_SUB, cp(B->Upper[i].Sym), cp(B->Lower[i].Sym)),
                                     hilCreateIntImmOrNull(B->Upper[i].Coef - B->Lower[i].Coef)));
      if (x) return HilTextId();
    }
    *usable = true;
    return r;
  }
  HilLoopStmt* lp = do_stmt_of(L);
  if (!lp || !lp->IndexVar) return HilTextId();
  HilTextId step = lp->StepVal ? cp(lp->StepVal) : hilCreateIntImm(1);
  HilTextId r = SimplifyExpr(bin(OP_DIV, bin(OP_ADD, bin(OP_SUB, cp(lp->FinalVal), cp(lp->InitialVal)), step),
                                 lp->StepVal ? cp(lp->StepVal) : hilCreateIntImm(1)));
  // Without a bounds record the count comes from the statement itself, and it may be used only if
  // it is invariant in the outermost loop around L.
  TREE_NODE* outer = &L->Links;
  for (TREE_NODE* p = TreeGetParent(g_tree, outer); p && p != TreeGetRoot(g_tree); p = TreeGetParent(g_tree, p))
    outer = p;
  *usable = IVAIsInvariant(r.raw(), outer) != 0;
  return r;
}

// A trip count that scales a step must be known not to be negative: a
// loop that runs no trip adds nothing, not a negative multiple.
bool provably_not_negative(HilTextId t) {
  // In a count no text means 0: not negative, but also not positive, which is why
  // provably_positive answers the other way.
  if (!t) return true;
  int known = 0;
  int32_t v = GetIntVal(t, &known);
  if (known) return v >= 0;
  int32_t b = 0;
  return hilExprLowerBound(t, nullptr, &b) && b >= 0;
}

bool text_uses_var(uint32_t v, uint32_t t) {
  std::vector<uint32_t> work{t}, kids;
  while (!work.empty()) {
    uint32_t x = work.back();
    work.pop_back();
    if (is_val(op_of(x)) && opnd(x, 0) == v) return true;
    children(x, kids);
    for (uint32_t k : kids) work.push_back(k);
  }
  return false;
}

// Recognises v + inc, inc + v and v - inc with inc invariant in L; a difference yields the negated
// amount. x is the read of v, from which the caller follows the value further back. In a sum, inc
// is the statement's own text, so it must be copied before it is built into something new.
bool match_increment(uint32_t v, uint32_t t, TREE_NODE* L, uint32_t* x, HilTextId* inc) {
  uint32_t op = op_of(t);
  if (op == OP_ADD) {
    uint32_t a = opnd(t, 0), b = opnd(t, 1);
    if (op_of(a) == OP_R_VAL && opnd(a, 0) == v && IVAIsInvariant(b, L)) {
      *x = a;
      *inc = HilTextId(b);
      return true;
    }
    if (op_of(b) == OP_R_VAL && opnd(b, 0) == v && IVAIsInvariant(a, L)) {
      *x = b;
      *inc = HilTextId(a);
      return true;
    }
  } else if (op == OP_SUB) {
    uint32_t a = opnd(t, 0), b = opnd(t, 1);
    if (op_of(a) == OP_R_VAL && opnd(a, 0) == v && IVAIsInvariant(b, L)) {
      *x = a;
      *inc = hilCreateUnary(OP_NEG, DT_LONG_INTEGER, cp(b));
      return true;
    }
  }
  return false;
}

// The inverse of IVALinearForm: writes the constant term plus each loop entry times that loop's
// counter value. loop must be the innermost loop the form covers, since entries and tree nodes are
// paired from the inside out.
HilTextId form_to_text(const IVA_FORM* F, TREE_NODE* loop) {
  HilTextId r = term_text(F->Terms[F->Loops]);
  TREE_NODE* q = loop;
  for (int32_t i = F->Loops - 1; i >= 0 && q; --i, q = TreeGetParent(g_tree, q)) {
    const SA_TABLE_ENTRY& e = F->Terms[i];
    if (!e.Coef && !e.Sym) continue;
    r = bin(OP_ADD, r, bin(OP_MUL, term_text(e), cp(inode(q)->CounterValue)));
  }
  return r;
}

// The trip count of loop G for the trip number (as for the loop itself).
HilTextId own_trip(INODE* G, bool* usable) {
  *usable = false;
  HilLoopStmt* lp = do_stmt_of(G);
  LBA_TABLE* B = G->LoopBoundsOf;
  if (!B) return HilTextId();
  int32_t n = B->Loops;
  // Where the DO index is the counter, the count is final - init + 1, and both bounds must be free
  // of outer counters. Elsewhere the counter starts at 1, so its upper bound is the count itself.
  if (G->Flags & 0x10) {
    if (!lp || !zero_coefs(B->Lower, n) || !zero_coefs(B->Upper, n) || B->Lower[n].Level || B->Upper[n].Level)
      return HilTextId();
    *usable = true;
    return bin(OP_ADD, bin(OP_SUB, cp(lp->FinalVal), cp(lp->InitialVal)), hilCreateIntImm(1));
  }
  if (!zero_coefs(B->Upper, n) || B->Upper[n].Level) return HilTextId();
  *usable = true;
  return term_text(B->Upper[n]);
}

// The number of trips already finished, 0 on the first one: the counter less its initial value for
// a DO index of step 1, and the counter less 1 for the rest.
HilTextId trip_number_term(INODE* G) {
  HilLoopStmt* lp = do_stmt_of(G);
  if ((G->Flags & 0x10) && lp) return bin(OP_SUB, cp(G->CounterValue), cp(lp->InitialVal));
  return bin(OP_SUB, cp(G->CounterValue), hilCreateIntImm(1));
}

TREE_NODE* exit_phi_loop(uint32_t P);

// Finds the form of a variable that a loop steps by a fixed amount: init + (k - 1)*step, with k
// the trip number. p1 brings the value from before the loop and p0 the one from the end of a trip.
// Following p0 back to the phi h adds up the increments of one trip; anything but a plain
// increment or a countable inner loop on the way gives no form.
IVA_FORM* loop_entry(uint32_t h, int32_t dP, uint32_t P) {
  IVA_SSA_TABLE_ENTRY* eh = entry(h);
  if (SsaGetArity(h) != 2) return nullptr;
  uint32_t p0 = param(h, 0), p1 = param(h, 1);
  uint32_t w = IVAReachingValue(p1);
  if (w == 0 || w == 1) return nullptr;
  TREE_NODE* Lt = loop_of_ref(h);
  INODE* L = loop_inode(Lt);
  if (!L || !(L->Flags & INODE_LOOP)) return nullptr;
  int32_t d = IVALoopDepth(Lt);
  uint32_t init = SsaGetText(w);
  HilLoopStmt* lp = do_stmt_of(L);
  // The variable is the loop's own DO index, whose form handle_loop has set already, so no
  // increments need to be collected.
  if (lp && lp->IndexVar && init == lp->IndexVar) {
    IVA_FORM* fw = IVAFormOfDef(w);
    eh->Form = fw;
    eh->State |= IVAS_FORM;
    return IVAWidenForm(fw, dP);
  }
  HilTextId init_t = HilTextId();
  if (!init) {
    IVA_FORM* fw = IVAFormOfDef(w);
    if (!fw) return nullptr;
    init_t = form_to_text(fw, loop_of_ref(w));
  } else {
    init_t = HilTextId(op_of(init) == OP_ASSIGN ? opnd(init, 1) : init);
  }
  if (!IVAIsInvariant(init_t.raw(), Lt)) return nullptr;
  HilTextId step = HilTextId();
  uint32_t R = IVAReachingValue(p0);
  if (R == 0) return nullptr;
  // Walks backwards from the end of the trip until it arrives at h again. With K = K + 1 and K = K
  // + 2 in the body, step grows to 3. The guard ends a chain that never returns to h.
  for (int guard = 0; R != h; ++guard) {
    if (guard > 10000 || R == 1) return nullptr;
    uint32_t a = 0;
    uint32_t t = SsaGetText(R);
    uint32_t f = SsaFlags(R);
    if (!is_phi(R) && t) {
      if (op_of(t) != OP_ASSIGN || op_of(opnd(t, 0)) != OP_L_VAL) return nullptr;
      uint32_t v = opnd(opnd(t, 0), 0), r = opnd(t, 1);
      uint32_t x = 0;
      HilTextId inc = HilTextId();
      if (!text_uses_var(v, r) || !match_increment(v, r, Lt, &x, &inc)) return nullptr;
      TREE_NODE* q = loop_of_ref(R);
      int32_t k = IVALoopDepth(q) - d;
      inc = cp(inc.raw());
      // An increment in inner loops runs once for each of their trips, so it is multiplied by the
      // trip count of each loop between it and L: K = K + 2 in an inner loop of 5 trips adds 10.
      for (int32_t i = 0; i < k && q; ++i, q = TreeGetParent(g_tree, q)) {
        bool usable = false;
        HilTextId T = trip_count(inode(q), &usable);
        if (!usable || !provably_not_negative(T)) return nullptr;
        inc = bin(OP_MUL, inc, T);
      }
      step = bin(OP_ADD, step, inc);
      a = SsaFirstUseOfText(x);
    } else if (is_phi(R) && (f & SSA_LOOP_EXIT)) {
      // The walk goes on out of the inner loop (its increments scale by
      // its trip count above): p0 must be the loop's way out.
      TREE_NODE* Lq = exit_phi_loop(R);
      if (!Lq) return nullptr;
      bool usable = false;
      trip_count(loop_inode(Lq), &usable);
      if (!usable) return nullptr;
      a = param(R, 0);
    } else if (is_phi(R) && (f & SSA_LOOP_ENTRY) && SsaGetArity(R) == 2) {
      // At the top of an inner loop the walk leaves by the way in from before that loop, as its
      // increments have been scaled already and must not be collected twice.
      a = param(R, 1);
    } else {
      return nullptr;
    }
    R = IVAReachingValue(a);
    if (R == 0) return nullptr;
  }
  if (!step) return nullptr;
  // The trip number k (1 on the first trip) and the value at the header.
  HilTextId kk = HilTextId(), T = HilTextId();
  bool tu = false;
  LBA_TABLE* B = L->LoopBoundsOf;
  if ((L->Flags & 0x10) && lp) {
    kk = bin(OP_ADD, bin(OP_SUB, cp(L->CounterValue), cp(lp->InitialVal)), hilCreateIntImm(1));
  } else {
    kk = cp(L->CounterValue);
  }
  if (B) T = own_trip(L, &tu);
  TREE_NODE* U = loop_of_ref(w);
  // If the initial value was set outside further loops, the steps of all their trips count. Each
  // such loop adds its finished trips times T, the trips of the loops inside it. With 5 inner
  // trips, the first inner trip of the third outer one is number 1 + 2*5 = 11, so 10 steps lie
  // behind it.
  for (TREE_NODE* g = TreeGetParent(g_tree, Lt); g && g != U; g = TreeGetParent(g_tree, g)) {
    if (g == TreeGetRoot(g_tree)) return nullptr;
    if (!tu) return nullptr;
    INODE* G = inode(g);
    kk = bin(OP_ADD, kk, bin(OP_MUL, trip_number_term(G), cp(T.raw())));
    bool gu = false;
    HilTextId GT = own_trip(G, &gu);
    // A loop whose own count is unknown can still be the last one added, because T is needed only
    // if there is yet another loop further out.
    if (!gu) tu = false;
    else T = bin(OP_MUL, T, GT);
  }
  HilTextId value = bin(OP_ADD, bin(OP_MUL, bin(OP_SUB, kk, hilCreateIntImm(1)), step), cp(init_t.raw()));
  IVA_FORM* F = IVANewForm(d);
  IVALinearForm(value.raw(), d, L->LoopList, F->Terms);
  eh->Form = F;
  eh->State |= IVAS_FORM;
  (void)P;
  return IVAWidenForm(F, dP);
}

// Whether a loop runs at least once: the value after it is then the one
// its last trip leaves, never the one that went round it.
bool provably_positive(HilTextId t) {
  if (!t) return false;
  int known = 0;
  int32_t v = GetIntVal(t, &known);
  if (known) return v >= 1;
  int32_t b = 0;
  return hilExprLowerBound(t, nullptr, &b) && b >= 1;
}

bool inside(TREE_NODE* node, TREE_NODE* loop) {
  return node && loop && (node == loop || TreeIsAncestor(live_tree(), loop, node));
}

// The two ways into a loop-exit phi: p0 must come out of the loop that
// holds p0's reaching definition and p1 from outside it (the way round
// the loop); that loop, or none.
TREE_NODE* exit_phi_loop(uint32_t P) {
  // The edge of each parameter is checked to exist and be in use before its source block is read,
  // because the direction of the two ways decides the answer.
  if (!(SsaFlags(P) & SSA_LOOP_EXIT) || SsaGetArity(P) != 2) return nullptr;
  TREE_NODE* Lq = loop_of_ref(SsaGetReachingDef(param(P, 0)));
  if (!Lq || !g_tree || Lq == TreeGetRoot(g_tree) || !CurCfg) return nullptr;
  auto source_loop = [](uint32_t p) -> TREE_NODE* {
    int32_t e = (int32_t)SsaPhiParamEdge(p);
    if (e < 1 || e > CurCfg->max_edges || CurCfg->edges[e].free) return nullptr;
    return IVALoopOfNode(CurCfg->edges[e].source);
  };
  if (!inside(source_loop(param(P, 0)), Lq) || inside(source_loop(param(P, 1)), Lq)) return nullptr;
  return Lq;
}

// A loop-exit phi whose value is the last trip's: its two ways as above,
// and the loop's trip count usable and at least 1, so that the way round
// the loop is never taken.
bool exit_phi_counted(uint32_t P) {
  TREE_NODE* Lq = exit_phi_loop(P);
  if (!Lq) return false;
  bool usable = false;
  HilTextId T = trip_count(loop_inode(Lq), &usable);
  return usable && provably_positive(T);
}

// The form F (over the loops down to inner) after the loops from inner
// out to outer (not included) have run to their ends: their counters at
// their upper bounds, a form over n loops.
IVA_FORM* form_at_exit(IVA_FORM* F, int32_t n, TREE_NODE* inner, TREE_NODE* outer) {
  // Replaces the counter of each loop left behind by its upper bound. For 2*c + 3 with c running
  // to 10 and n = 0, the sum a is 20 and the constant term becomes 3 + 20 = 23. The entries of the
  // n loops that remain are taken over as they are.
  if (!F) return nullptr;
  if (n == F->Loops) return F;
  if (n > F->Loops || n < 0) return nullptr;
  IVA_FORM* G = IVANewForm(n);
  for (int32_t i = 0; i < n; ++i) G->Terms[i] = F->Terms[i];
  G->Terms[n] = F->Terms[F->Loops];
  HilTextId a = HilTextId();
  int32_t level = G->Terms[n].Level;
  TREE_NODE* Q = inner;
  int32_t i = F->Loops - 1;
  for (; i >= n; --i, Q = TreeGetParent(g_tree, Q)) {
    if (!Q || Q == outer || Q == TreeGetRoot(g_tree)) return nullptr;
    const SA_TABLE_ENTRY& t = F->Terms[i];
    if (t.Flags & SAE_UNKNOWN) return nullptr;
    INODE* q = inode(Q);
    LBA_TABLE* B = q ? q->LoopBoundsOf : nullptr;
    // The final counter value must itself be free of outer counters. This is asked before entries
    // of 0 are passed over, so each loop left behind needs a bounds record.
    if (!B || B->Loops < 0 || !zero_coefs(B->Upper, B->Loops) || (B->Upper[B->Loops].Flags & SAE_UNKNOWN))
      return nullptr;
    if (!t.Coef && !t.Sym) continue;
    a = bin(OP_ADD, a, bin(OP_MUL, term_text(t), term_text(B->Upper[B->Loops])));
    if (B->Upper[B->Loops].Sym) level = std::max(level, B->Upper[B->Loops].Level);
  }
  // The loops exited are exactly those between the two.
  if (Q != outer) return nullptr;
  HilTextId sum = SimplifyExpr(bin(OP_ADD, cp(G->Terms[n].Sym), a));
  int known = 0;
  int32_t c = sum ? GetIntVal(sum, &known) : 0;
  // A sum that folds to a number joins Coef, so that the form has no symbol left and can still be
  // compared and divided as a constant.
  if (sum && known) {
    G->Terms[n].Coef += c;
    G->Terms[n].Sym = 0;
  } else {
    G->Terms[n].Sym = sum.raw();
    G->Terms[n].Level = level;
  }
  return G;
}

IVA_FORM* loop_exit(uint32_t h, int32_t dP) {
  IVA_SSA_TABLE_ENTRY* eh = entry(h);
  if (!exit_phi_counted(h)) return nullptr;
  // The value after the loop is the one its last trip leaves at parameter 0; form_at_exit then
  // takes that form out to the depth of h.
  uint32_t q = IVAReachingValue(param(h, 0));
  if (q == 0 || q == 1) return nullptr;
  IVA_FORM* F = form_at_exit(IVAFormOfDef(q), depth_of_ref(h), loop_of_ref(q), loop_of_ref(h));
  eh->Form = F;
  eh->State |= IVAS_FORM;
  return IVAWidenForm(F, dP);
}

// A merge has a form only if the values on all its ways have equal forms. Inputs with the same
// reaching definition are compared once, and a phi that feeds itself is refused, since its form
// would depend on its own.
IVA_FORM* merge_phi(uint32_t P) {
  uint32_t ar = SsaGetArity(P);
  if (ar == 0) return nullptr;
  for (uint32_t k = 0; k < ar; ++k)
    if (SsaGetReachingDef(param(P, k)) == P) return nullptr;
  uint32_t r0 = IVAReachingValue(param(P, 0));
  if (r0 == 0 || r0 == 1) return nullptr;
  IVA_FORM* f0 = IVAFormOfDef(r0);
  if (!f0) return nullptr;
  for (uint32_t k = 1; k < ar; ++k) {
    uint32_t rk = SsaGetReachingDef(param(P, k));
    bool seen = false;
    for (uint32_t j = 0; j < k; ++j)
      if (SsaGetReachingDef(param(P, j)) == rk) seen = true;
    if (seen) continue;
    uint32_t vk = IVAReachingValue(param(P, k));
    IVA_FORM* fk = (vk == 0 || vk == 1) ? nullptr : IVAFormOfDef(vk);
    if (!fk || !IVAFormsEqual(fk, f0)) return nullptr;
  }
  return IVAWidenForm(f0, depth_of_ref(P));
}

}  // namespace

// The forms of phi definitions: a loop-entry phi of a variable stepped by
// an invariant amount on each trip, a loop-exit phi (the value the last
// trip leaves), and a merge of equal forms.
IVA_FORM* IVAFormOfPhi(uint32_t P) {
  uint32_t f = SsaFlags(P);
  if (!(f & (SSA_LOOP_ENTRY | SSA_LOOP_EXIT))) return merge_phi(P);
  uint32_t kind = f & SSA_LOOP_ENTRY ? SSA_LOOP_ENTRY : SSA_LOOP_EXIT;
  // Forms are kept for the depth of the definition they belong to and widened to P's own depth on
  // return, so that a caller can index the result by the loops around P.
  int32_t dP = depth_of_ref(P);
  uint32_t h = IVACanonicalDef(P);
  if (h == 0 || h == 1) return nullptr;
  if (h != P) {
    IVA_SSA_TABLE_ENTRY* eh = entry(h);
    if (!eh) return nullptr;
    if (eh->State & IVAS_FORM) return IVAWidenForm(eh->Form, dP);
    eh->State |= IVAS_FORM;
    if (!is_phi(h) || (SsaFlags(h) & (SSA_LOOP_ENTRY | SSA_LOOP_EXIT)) != kind) return IVAWidenForm(eh->Form, dP);
  }
  return kind == SSA_LOOP_ENTRY ? loop_entry(h, dP, P) : loop_exit(h, dP);
}

// Scopes may nest: the outer cache is remembered and put back by the destructor, so scopes have to
// end in the reverse order of their creation. The new cache starts empty and knows nothing of the
// outer one.
IVADefLoopScope::IVADefLoopScope() : outer_(g_def_loops) {
  cache_ = new DefLoopCache;
  g_def_loops = static_cast<DefLoopCache*>(cache_);
}

IVADefLoopScope::~IVADefLoopScope() {
  delete static_cast<DefLoopCache*>(cache_);
  g_def_loops = static_cast<DefLoopCache*>(outer_);
}

void AnIVA(TREE* tree, TREE_NODE* start) {
  g_tree = tree;
  SubscriptRegistryReset();  // frees lifetime 8
  uint32_t ids = SsaIdCount;
  // Entries 0 and 1 are read as special values, so the table has at least these two even for a
  // procedure without SSA references.
  if (ids < 2) ids = 2;
  IvaState.Table = static_cast<IVA_SSA_TABLE_ENTRY*>(qrlcalloc((uint32_t)(sizeof(IVA_SSA_TABLE_ENTRY) * ids),
                                                               LT_IVALBASA, __FILE__, __LINE__,
                                                               "struct IVA_SSA_TABLE_ENTRY"));
  // The limits are taken before any text is made: items the analysis creates lie above LastText,
  // and the queries use this to tell that they have no SSA references.
  IvaState.LastDict = (uint32_t)hilComP->Tables[HIL_TABLE_DI].MaxIndex;
  IvaState.LastText = (uint32_t)hilComP->Tables[HIL_TABLE_TX].MaxIndex;
  IvaState.LastSsa = ids - 1;
  IvaState.Spare = 0;
  IVARegisterDDServices();
  if (!tree || !start) return;
  IVADefLoopScope scope;  // a fresh cache, dropped on every way out, an error's included
  // The loops come first, as the subscript tables made by AnSA build on the counters, bounds and
  // forms set here. Both run within the scope, so they share the cached definitions.
  an_lba(tree, start);
  if (AnTraceA()) listing_flush();
  AnSA(tree, start);
}
