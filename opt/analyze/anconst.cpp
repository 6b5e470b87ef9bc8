// Sparse conditional constant propagation over the CFG and the SSA form:
// a three-level lattice per SSA id and per text item, a queue of CFG
// edges and a queue of SSA uses; only edges that control can take become
// executable.  Afterwards constant reads and foldable operations become
// literals, the statements of nodes no executable edge reaches are marked
// for removal, and so are branches whose outcome is decided.
//
// Soundness comes before the amount folded: an operator this pass does
// not evaluate is not constant, a branch it cannot decide makes every
// out-edge executable, and any node whose branch is not decided by a
// constant passes control along all its out-edges, so reachable code is
// never marked.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilenums.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "opt/analyze/anconst.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/msg.h"
#include "opt/optcore.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

constexpr uint8_t F_UNDER_CALL = 1, F_UNDER_INTRINSIC = 2, F_IS_LITERAL = 4;

struct TextEntry {
  LATTICE_CELL cell;
  uint32_t stmt = 0;
  uint8_t flags = 0;
  uint32_t fold_op = 0;  // the folding code of an intrinsic (CONST_IABS ...), else 0
};

struct State {
  DIRECTED_GRAPH* g = nullptr;
  int32_t entry = 0;
  std::vector<TextEntry> text;
  std::vector<LATTICE_CELL> ssa;
  std::deque<int32_t> edges;
  std::deque<uint32_t> uses;
  std::vector<uint8_t> visited;  // a node's statements evaluated once
  int32_t replaced = 0;
  uint32_t root = 0;  // the root of the tree being evaluated
  bool self = false;
  bool report = false;
  std::vector<uint8_t> escaped;  // per dictionary entry: its address is taken
  bool need_refs = false;
  // Per dictionary entry: the value a DATA statement gives a scalar that
  // the unit never defines (lcBOTTOM for every other entry).
  std::vector<LATTICE_CELL> data;
  // push_uses's marks: a reference is seen in the current call when its
  // mark is the call's number, so that no call clears the array.
  std::vector<uint32_t> use_mark;
  uint32_t use_call = 0;
};
State* S = nullptr;

void report(int line, const char* fmt, uint32_t v = 0) { internal_check_report("anconst", line, fmt, (int)v); }

HilText* tx(uint32_t t) { return t ? hilText(t) : nullptr; }
uint32_t op_of(uint32_t t) { return tx(t) ? (uint32_t)tx(t)->OpCode : (uint32_t)OP_LAST; }
uint32_t opnd(uint32_t t, int k) { return hilTxOpnds(tx(t))[k - 1]; }

TextEntry* entry(uint32_t t) { return t && t < S->text.size() ? &S->text[t] : nullptr; }
LATTICE_CELL cell_of(uint32_t t) {
  TextEntry* e = entry(t);
  return e ? e->cell : LATTICE_CELL{};
}
LATTICE_CELL& ssa_val(uint32_t id) {
  static LATTICE_CELL none;
  if (id >= S->ssa.size()) {
    none = LATTICE_CELL{};
    return none;
  }
  return S->ssa[id];
}
bool same(const LATTICE_CELL& a, const LATTICE_CELL& b) {
  return a.lcVal == b.lcVal && a.type == b.type && (a.lcVal != lcCONST || a.raw == b.raw);
}

void postorder(uint32_t root, std::vector<uint32_t>& out) {
  if (!root || !tx(root)) return;
  AnEachTextChild(root, [&](uint32_t k) { postorder(k, out); });
  out.push_back(root);
}

// Opcodes whose value this pass computes; every other scalar item is not
// constant from the start.
bool evaluated(uint32_t op) {
  switch (op) {
    case OP_IMMEDIATE: case OP_R_VAL: case OP_L_VAL: case OP_ASSIGN: case OP_PAREN: case OP_ABS:
    case OP_NEG: case OP_INV: case OP_NOT: case OP_CONV: case OP_ADD: case OP_SUB: case OP_DIV:
    case OP_EXP: case OP_MAX: case OP_MIN: case OP_AND: case OP_OR: case OP_XOR: case OP_EQ:
    case OP_NE: case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_MUL:
      return true;
    default: return false;
  }
}

LATTICE_CELL literal_value(uint32_t lit) {
  HilLiteral* l = static_cast<HilLiteral*>(static_cast<void*>(hilDict(lit)));
  const uint8_t* b = hilLitValue(l);
  uint32_t dt = l->h.DictType;
  LATTICE_CELL c;
  c.type = (uint8_t)dt;
  switch (dt) {
    case DT_BYTE_INTEGER: case DT_UNSIGNED_BYTE_INTEGER: case DT_BYTE_LOGICAL: return ConstMakeInt(dt, b[0]);
    case DT_SHORT_INTEGER: case DT_UNSIGNED_SHORT_INTEGER: case DT_SHORT_LOGICAL: {
      uint16_t v;
      std::memcpy(&v, b, 2);
      return ConstMakeInt(dt, v);
    }
    case DT_LONG_INTEGER: case DT_UNSIGNED_LONG_INTEGER: case DT_LONG_LOGICAL: {
      uint32_t v;
      std::memcpy(&v, b, 4);
      return ConstMakeInt(dt, v);
    }
    case DT_SHORT_FLOAT: {
      float f;
      std::memcpy(&f, b, 4);
      return ConstMakeReal(dt, f);
    }
    case DT_LONG_FLOAT: {
      double d;
      std::memcpy(&d, b, 8);
      return ConstMakeReal(dt, d);
    }
    default: return c;
  }
}

// Is intrinsic item t the one named name?
bool intrinsic_named(uint32_t t, const char* name) {
  uint32_t fn = opnd(t, 1);
  HilDict* d = fn ? hilDict(fn) : nullptr;
  if (!d || d->DictKind != DICT_KIND_VARIABLE) return false;
  const char* n = hilName(hilVar(fn)->Name);
  return n && std::strcmp(n, name) == 0;
}

// The folding code of an intrinsic item that this pass evaluates: IABS of
// one integer argument, ISIGN and MOD of two, of the result's type; else 0.
uint32_t intrinsic_fold_code(uint32_t t) {
  HilText* x = tx(t);
  ConstClass cc = ConstClassOf(x->TxResultType);
  if ((cc != CC_SIGNED && cc != CC_UNSIGNED) || x->TxResultRank != 0) return 0;
  // Operands: the intrinsic, two words, the argument count, the arguments.
  uint32_t n = opnd(t, 4);
  uint32_t code = 0;
  if (intrinsic_named(t, "IABS")) code = CONST_IABS;
  else if (intrinsic_named(t, "ISIGN")) code = CONST_ISIGN;
  else if (intrinsic_named(t, "MOD")) code = CONST_MOD;
  if (!code || n != (code == CONST_IABS ? 1u : 2u)) return 0;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t a = opnd(t, 5 + (int)k);
    if (!a || !tx(a) || tx(a)->TxResultType != x->TxResultType || tx(a)->TxResultRank != 0) return 0;
  }
  return code;
}

void init_tree(uint32_t root, uint32_t s) {
  std::vector<uint32_t> order;
  postorder(root, order);
  for (uint32_t t : order) {
    TextEntry* e = entry(t);
    if (!e) continue;
    HilText* x = tx(t);
    e->stmt = s;
    e->cell = LATTICE_CELL{};
    e->cell.type = x->TxResultType;
    e->cell.lcVal = x->TxResultRank == 0 ? lcTOP : lcBOTTOM;
    uint32_t op = x->OpCode;
    if (!evaluated(op) && op != OP_INTRINSIC && op != OP_CALL) e->cell.lcVal = lcBOTTOM;
    switch (op) {
      case OP_IMMEDIATE:
        e->cell = ConstMakeInt(x->TxResultType, (int32_t)opnd(t, 1));
        if (!ConstFoldable(x->TxResultType) || ConstClassOf(x->TxResultType) == CC_REAL) e->cell.lcVal = lcBOTTOM;
        e->flags |= F_IS_LITERAL;
        break;
      case OP_R_VAL:
      case OP_L_VAL: {
        uint32_t v = opnd(t, 1);
        HilDict* d = v ? hilDict(v) : nullptr;
        if (!d) {
          e->cell.lcVal = lcBOTTOM;
        } else if (d->DictKind == DICT_KIND_LITERAL) {
          e->flags |= F_IS_LITERAL;
          if (op == OP_R_VAL) e->cell = literal_value(v);
          else e->cell.lcVal = lcBOTTOM;
        } else if (d->DictKind != DICT_KIND_VARIABLE || (hilVar(v)->Flags & HV_IsVolatile)) {
          e->cell.lcVal = lcBOTTOM;
        }
        break;
      }
      case OP_CALL: {
        std::vector<uint32_t> sub;
        postorder(t, sub);
        for (uint32_t k : sub)
          if (k != t)
            if (TextEntry* c = entry(k)) c->flags |= F_UNDER_CALL;
        e->cell.lcVal = lcBOTTOM;
        break;
      }
      case OP_INTRINSIC: {
        // IABS, ISIGN and MOD of integers are folded; every other
        // intrinsic is not constant, and ASSOCIATED makes its whole tree
        // not constant (a pointer's association is no value).
        std::vector<uint32_t> sub;
        postorder(t, sub);
        uint32_t code = intrinsic_fold_code(t);
        bool associated = intrinsic_named(t, "ASSOCIATED");
        for (uint32_t k : sub)
          if (TextEntry* c = entry(k)) {
            c->flags |= F_UNDER_INTRINSIC;
            if (associated) c->cell.lcVal = lcBOTTOM;
          }
        e->flags &= (uint8_t)~F_UNDER_INTRINSIC;
        e->fold_op = code;
        if (!code) e->cell.lcVal = lcBOTTOM;
        break;
      }
      default: break;
    }
  }
}

// A variable whose address is taken (an L-value other than the target of
// an assignment or an argument of a call, for instance stored for a later
// I/O call to write through) may change where the SSA form sees no definition: it is never
// constant in this unit.
void escape_scan(uint32_t t, bool target, bool assign_target = false) {
  HilText* x = tx(t);
  if (!x || x->OpCode >= OP_LAST) return;
  if (x->OpCode == OP_L_VAL && !target) {
    uint32_t v = opnd(t, 1);
    if (v < S->escaped.size()) S->escaped[v] = 1;
    return;
  }
  // With need_refs, a read that the SSA form does not hold (a bound of an
  // ALLOCATE, for instance) also counts: its variable's uses are not all
  // known.
  if (S->need_refs && !assign_target && (x->OpCode == OP_R_VAL || x->OpCode == OP_L_VAL) &&
      !(SsaTextRefs && SsaTextRefs[t])) {
    uint32_t v = opnd(t, 1);
    if (v < S->escaped.size()) S->escaped[v] = 1;
  }
  // The target of an assignment and a direct argument of a call (which
  // the SSA form counts as defined by the call) are not escapes.
  bool call = x->OpCode == OP_CALL || x->OpCode == OP_INTRINSIC;
  bool first = true;
  AnEachTextChild(t, [&](uint32_t k) {
    bool lhs = x->OpCode == OP_ASSIGN && first;
    first = false;
    escape_scan(k, call || lhs, lhs);
  });
}

void escape_stmt(uint32_t s) {
  HilStmt* h = hilStmt(s);
  if (!h) return;
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: escape_scan(AnSt<HilEvalStmt>(s)->EvalExpr, false); break;
    case STMT_KIND_EXIT: escape_scan(AnExitText(AnSt<HilExitStmt>(s)), false); break;
    case STMT_KIND_FLOW: {
      escape_scan(AnSt<HilFlowStmt>(s)->FlowExpr, false);
      for (uint32_t c = 0; c < AnSt<HilFlowStmt>(s)->NbrOfCases; ++c) {
        HilCase k = hilFlowCases(AnSt<HilFlowStmt>(s))[c];
        escape_scan(k.LowValue, false);
        escape_scan(k.HighValue, false);
      }
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt l = *AnSt<HilLoopStmt>(s);
      escape_scan(l.IndexVar, true, true);
      for (uint32_t t : {l.InitialVal, l.FinalVal, l.StepVal, l.InitialExpr, l.WhileExpr, l.IncrExpr, l.UntilExpr})
        escape_scan(t, false);
      break;
    }
    default: break;
  }
}

void init_stmt(uint32_t s) {
  HilStmt* h = hilStmt(s);
  if (!h) return;
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: init_tree(AnSt<HilEvalStmt>(s)->EvalExpr, s); break;
    case STMT_KIND_EXIT: {
      auto* x = AnSt<HilExitStmt>(s);
      if (AnExitText(x))
        init_tree(x->EndExpr, s);
      break;
    }
    case STMT_KIND_FLOW: {
      auto* f = AnSt<HilFlowStmt>(s);
      init_tree(f->FlowExpr, s);
      for (uint32_t c = 0; c < AnSt<HilFlowStmt>(s)->NbrOfCases; ++c) {
        HilCase k = hilFlowCases(AnSt<HilFlowStmt>(s))[c];
        init_tree(k.LowValue, s);
        init_tree(k.HighValue, s);
      }
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt l = *AnSt<HilLoopStmt>(s);
      for (uint32_t t : {l.IndexVar, l.InitialVal, l.FinalVal, l.StepVal, l.InitialExpr, l.WhileExpr, l.IncrExpr,
                         l.UntilExpr})
        init_tree(t, s);
      break;
    }
    default: break;
  }
}

// Queues the uses a changed definition reaches, through chains of uses.
void push_uses(uint32_t id) {
  std::vector<uint32_t> stack;
  for (uint32_t r = id; r; r = SsaNextSib(r)) stack.push_back(r);
  std::vector<uint32_t>& seen = S->use_mark;
  if (++S->use_call == 0) {  // the numbers wrapped: start the marks afresh
    std::fill(seen.begin(), seen.end(), 0);
    S->use_call = 1;
  }
  const uint32_t mark = S->use_call;
  size_t guard = 0;
  while (!stack.empty() && ++guard < 10000000) {
    uint32_t r = stack.back();
    stack.pop_back();
    if (r >= seen.size()) seen.resize(r + 1 + r / 2, 0);
    if (seen[r] == mark) continue;
    seen[r] = mark;
    if (SsaFlags(r) & SSA_DEF) continue;
    S->uses.push_back(r);
    for (uint32_t q = SsaFirstReached(r); q; q = SsaNextSib(q)) stack.push_back(q);
  }
}

int self_visit(uint32_t id) {
  if (SsaGetText(id) == S->root) {
    S->self = true;
    return 1;
  }
  return 0;
}

void eval_tree(uint32_t root);

// The values of DATA statements that are constant for the whole unit: a
// static scalar of the unit itself, of a foldable type, given its value
// whole by one DATA entry, and defined nowhere in the unit (no assignment,
// call argument, READ, ALLOCATE or alias of it in the SSA form).  Each
// read of such a variable that the entry definition reaches holds that
// value.  Not seeded: variables of COMMON, EQUIVALENCE or a module,
// TARGET and VOLATILE variables (changed where this unit cannot see), and
// a variable the unit assigns -- in a procedure the value it keeps from
// an earlier call is not the DATA value.
void seed_data() {
  HilStmt* first = hilStmt(hilComP->FirstStmt);
  if (!first || first->STMT_KIND != STMT_KIND_ENTER) return;
  uint32_t unit = reinterpret_cast<HilEnterStmt*>(first)->Name;
  std::vector<uint8_t> seen(S->data.size(), 0);
  auto consider = [&](uint32_t v, uint32_t value, uint32_t obj_offset, uint32_t obj_size) {
    if (!v || v >= S->data.size() || v > SsaDictCount || v >= SsaVarCount) return;
    if (seen[v]) {
      S->data[v] = LATTICE_CELL{};
      return;
    }
    seen[v] = 1;
    HilDict* d = hilDict(v);
    if (!d || d->DictKind != DICT_KIND_VARIABLE || d->DictRank != 0 || !ConstFoldable(d->DictType)) return;
    HilVariable* x = hilVar(v);
    if (x->CLASS != CLASS_STATIC || x->Owner != unit) return;
    if (x->Flags & (HV_IsVolatile | HV_IsTarget | HV_IsCommonEquiv | HV_IsModuleData | HV_IsAddress |
                    HV_IsComponent | HV_IsNamelist))
      return;
    if (obj_offset != 0 || obj_size != d->DictSize) return;
    if (op_of(value) != OP_R_VAL || !hilDict(opnd(value, 1)) || hilDict(opnd(value, 1))->DictKind != DICT_KIND_LITERAL)
      return;
    LATTICE_CELL c = literal_value(opnd(value, 1));
    if (c.lcVal != lcCONST || c.type != d->DictType) return;
    for (uint32_t r = SsaVarHeads ? SsaVarHeads[v] : 0; r; r = SsaRec(r)[ssaw::VARNEXT])
      if ((SsaFlags(r) & SSA_DEF) && SsaKindOf(SsaFlags(r)) != SSA_PHIREF) return;
    S->data[v] = c;
  };
  for (uint32_t st = first->StNext; st; st = hilStmt(st)->StNext) {
    HilStmt* h = hilStmt(st);
    if (h->STMT_KIND != STMT_KIND_DATA) continue;
    auto* ds = reinterpret_cast<HilDataStmt*>(h);
    // Objects and values pair one to one while every object is a whole
    // scalar and every value a single one; the first other entry ends the
    // pairing (an array or a repetition spans several values).
    uint32_t o = ds->ObjectList, val = ds->ValueList;
    while (o && val) {
      HilInit* oi = hilInitEntry(o);
      HilInit* vi = hilInitEntry(val);
      if (!oi || !vi || oi->INIT_KIND != INIT_KIND_OBJECT) break;
      bool single = vi->INIT_KIND == INIT_KIND_VALUE || (vi->INIT_KIND == INIT_KIND_REP_VALUE && vi->c == 1);
      HilDict* d = hilDict(oi->a);
      if (!single || vi->b != 0 || !d || d->DictRank != 0) {
        // The variables named from here on are not paired: none is seeded.
        for (; o; o = hilInitEntry(o)->Next)
          if (hilInitEntry(o)->INIT_KIND == INIT_KIND_OBJECT && hilInitEntry(o)->a < seen.size()) {
            seen[hilInitEntry(o)->a] = 2;
            S->data[hilInitEntry(o)->a] = LATTICE_CELL{};
          }
        break;
      }
      consider(oi->a, vi->a, oi->b, oi->c);
      o = oi->Next;
      val = vi->Next;
    }
  }
}

void eval_val(uint32_t t, TextEntry* e) {
  S->self = false;
  uint8_t c = e->cell.lcVal;
  bool any = false;
  LATTICE_CELL acc;
  acc.lcVal = lcTOP;
  acc.type = e->cell.type;
  for (uint32_t r = SsaTextRefs ? SsaTextRefs[t] : 0; r; r = SsaNextRefOfText(r)) {
    uint32_t f = SsaFlags(r);
    if (f & (SSA_DEF | SSA_CONSTANT)) continue;
    any = true;
    uint32_t d = SsaGetReachingDef(r);
    LATTICE_CELL& dv = ssa_val(d);
    if (d > 1 && dv.lcVal != lcBOTTOM) {
      if (SsaKindOf(SsaFlags(d)) == SSA_PHIREF) SsaWalkReachingDefs(d, self_visit, SsaDefaultPrune, 0);
      if (S->self) {
        dv = LATTICE_CELL{};
        dv.type = e->cell.type;
        push_uses(SsaFirstReached(d));
      }
    }
    ssa_val(r) = dv;
    if (d == 1) {
      // The value on entry: a DATA value when the unit keeps it.
      uint32_t v = opnd(t, 1);
      acc = ConstMeet(acc, v < S->data.size() && SsaGetVar(r) == v ? S->data[v] : LATTICE_CELL{});
      continue;
    }
    acc = ConstMeet(acc, d > 1 ? dv : LATTICE_CELL{});
  }
  // An item without references (no SSA form for it) is not constant.
  if (!any) acc = LATTICE_CELL{};
  uint32_t v = opnd(t, 1);
  if (v < S->escaped.size() && S->escaped[v]) acc = LATTICE_CELL{};
  if (acc.lcVal == lcCONST && acc.type != e->cell.type) acc.lcVal = lcBOTTOM;
  if (acc.lcVal == lcCONST) acc.type = e->cell.type;
  if (acc.lcVal < c || (acc.lcVal == lcCONST && c == lcCONST)) {
    if (op_of(t) == OP_L_VAL) return;  // a target keeps its level
    acc.type = e->cell.type;
    e->cell = acc;
  }
}

void eval_tree(uint32_t root) {
  std::vector<uint32_t> order;
  postorder(root, order);
  uint32_t saved_root = S->root;
  S->root = root;
  for (uint32_t t : order) {
    TextEntry* e = entry(t);
    if (!e) continue;
    HilText* x = tx(t);
    if (!ConstFoldable(x->TxResultType) || x->TxResultRank != 0) {
      e->cell.lcVal = lcBOTTOM;
      continue;
    }
    if (e->cell.lcVal == lcBOTTOM) continue;
    uint32_t op = x->OpCode;
    LATTICE_CELL a, b;
    uint32_t o1 = 0, o2 = 0;
    switch (op) {
      case OP_R_VAL:
        if (e->flags & F_IS_LITERAL) continue;
        eval_val(t, e);
        continue;
      case OP_L_VAL: continue;
      case OP_IMMEDIATE: continue;
      case OP_ASSIGN: {
        o1 = opnd(t, 1);
        o2 = opnd(t, 2);
        LATTICE_CELL tgt = cell_of(o1);
        LATTICE_CELL old = e->cell;
        if (tgt.lcVal == lcBOTTOM || op_of(o1) != OP_L_VAL) {
          e->cell = LATTICE_CELL{};
          e->cell.type = x->TxResultType;
        } else {
          LATTICE_CELL v = cell_of(o2);
          if (v.lcVal == lcCONST && ConstClassOf(v.type) != ConstClassOf(x->TxResultType)) v.lcVal = lcBOTTOM;
          v.type = x->TxResultType;
          e->cell = v;
        }
        if (!same(old, e->cell) || e->cell.lcVal == lcBOTTOM) {
          uint32_t d = SsaFirstDefOfText(t);
          if (d && !same(ssa_val(d), e->cell)) {
            ssa_val(d) = e->cell;
            push_uses(SsaFirstReached(d));
          }
        }
        continue;
      }
      case OP_MUL: {
        o1 = opnd(t, 1);
        o2 = opnd(t, 2);
        e->cell = ConstFoldMul(x->TxResultType, cell_of(o1), cell_of(o2));
        continue;
      }
      case OP_PAREN: case OP_ABS: case OP_NEG: case OP_INV: case OP_NOT: case OP_CONV: {
        o1 = opnd(t, 1);
        a = cell_of(o1);
        if (a.lcVal == lcCONST) {
          bool dz = false;
          e->cell = ConstFold(op, x->TxResultType, a, b, &dz);
        } else {
          e->cell.lcVal = a.lcVal;
        }
        continue;
      }
      case OP_ADD: case OP_SUB: case OP_DIV: case OP_EXP: case OP_MAX: case OP_MIN: case OP_AND: case OP_OR:
      case OP_XOR: case OP_EQ: case OP_NE: case OP_LT: case OP_GT: case OP_LE: case OP_GE: {
        o1 = opnd(t, 1);
        o2 = opnd(t, 2);
        a = cell_of(o1);
        b = cell_of(o2);
        uint8_t lv = ConstCombine(a.lcVal, b.lcVal);
        if (lv != lcCONST) {
          e->cell.lcVal = lv;
          continue;
        }
        // Operands of different classes are left to the program.
        if (op != OP_EXP && ConstClassOf(a.type) != ConstClassOf(b.type)) {
          e->cell.lcVal = lcBOTTOM;
          continue;
        }
        bool dz = false;
        LATTICE_CELL r = ConstFold(op, x->TxResultType, a, b, &dz);
        if (dz) {
          uint32_t line = 0;
          if (TextLoc* tl = hilTextLocs()) line = tl[t].From.Line;
          listing_printf("\n**** Warning:  possible divide-by-zero at line %i\n", (int)line);
        }
        e->cell = r;
        continue;
      }
      case OP_INTRINSIC: {
        if (!e->fold_op) {
          e->cell.lcVal = lcBOTTOM;
          continue;
        }
        a = cell_of(opnd(t, 5));
        if (e->fold_op != CONST_IABS) b = cell_of(opnd(t, 6));
        uint8_t lv = e->fold_op == CONST_IABS ? a.lcVal : ConstCombine(a.lcVal, b.lcVal);
        if (lv != lcCONST) {
          e->cell.lcVal = lv;
          continue;
        }
        bool dz = false;
        e->cell = ConstFold(e->fold_op, x->TxResultType, a, b, &dz);
        continue;
      }
      default:
        e->cell.lcVal = lcBOTTOM;
        continue;
    }
  }
  S->root = saved_root;
}

CFG_NODE* node(int32_t n) { return CfgNode(S->g, n); }
void append(int32_t e) { S->edges.push_back(e); }
void append_all(int32_t n) {
  for (int32_t e = S->g->nodes[n].first_out; e; e = S->g->edges[e].next_out) append(e);
}
// Appends the out-edges of n (or, for a node with one virtual out-edge,
// of its destination) that lead to statement target; false when none.
bool append_to(int32_t n, uint32_t target) {
  bool found = false;
  for (int32_t e = S->g->nodes[n].first_out; e; e = S->g->edges[e].next_out)
    if (CfgEdge(S->g, e)->targetStmt == target) {
      append(e);
      found = true;
    }
  if (!found && S->g->nodes[n].out_degree == 1) {
    int32_t e = S->g->nodes[n].first_out;
    int32_t m = S->g->edges[e].dest;
    for (int32_t f = S->g->nodes[m].first_out; f; f = S->g->edges[f].next_out)
      if (CfgEdge(S->g, f)->targetStmt == target) {
        if (!found) append(e);
        append(f);
        found = true;
      }
  }
  return found;
}

// Appends the first out-edge of n that leads to statement target (several
// cases of one SELECT may share a target; one executable edge names it).
bool append_first(int32_t n, uint32_t target) {
  for (int32_t e = S->g->nodes[n].first_out; e; e = S->g->edges[e].next_out)
    if (CfgEdge(S->g, e)->targetStmt == target) {
      append(e);
      return true;
    }
  return false;
}

void set_removed(uint32_t s, bool on) {
  if (StmtInfo* i = AnStmtInfo(HilStmtId(s))) {
    if (on) i->Flags |= SI_TO_BE_REMOVED;
    else i->Flags &= (uint16_t)~SI_TO_BE_REMOVED;
  }
}

// The branch rule of a FLOW statement; returns true when it decided the
// edges (false: the caller makes every out-edge executable).
bool branch(uint32_t s, int32_t n) {
  auto* f = AnSt<HilFlowStmt>(s);
  uint16_t src = f->h.SRC_KIND;
  for (uint32_t c = 0; c < f->NbrOfCases; ++c) {
    HilCase k = hilFlowCases(AnSt<HilFlowStmt>(s))[c];
    if (k.LowValue) eval_tree(k.LowValue);
    if (k.HighValue) eval_tree(k.HighValue);
  }
  f = AnSt<HilFlowStmt>(s);
  if (f->FlowExpr) eval_tree(f->FlowExpr);
  f = AnSt<HilFlowStmt>(s);
  LATTICE_CELL v = cell_of(f->FlowExpr);
  if (!f->FlowExpr || v.lcVal != lcCONST || ConstClassOf(v.type) == CC_REAL) {
    set_removed(s, false);
    return false;
  }
  int32_t x = v.i;
  const bool structured = f->Flags & HF_IS_STRUCTURED;
  // Only an IF (block, ELSE IF, or an IF that jumps to a label) tests bit
  // 0 of a logical condition; a structured SELECT CASE compares its
  // selector's value with each case and is left to the program below.
  const bool if_kind = src == SRC_KIND_F_IF_BLOCK || src == SRC_KIND_F_ELSEIF || src == SRC_KIND_F_IF_LOGICAL;
  if (if_kind && ConstClassOf(v.type) == CC_LOGICAL && (structured || f->NbrOfCases == 1)) {
    if (f->NbrOfCases < 1) return false;
    HilCase c0 = hilFlowCases(f)[0];
    // The IF's case holds when the condition is true (an EQ case without
    // a bound) or equals its bound; a case of another form is left to
    // the program.
    bool take;
    if (c0.CHOICE_KIND == CHOICE_KIND_NZ) {
      take = x != 0;
    } else if (c0.CHOICE_KIND == CHOICE_KIND_EQ && !c0.LowValue && !c0.HighValue) {
      take = (x & 1) != 0;
    } else if (c0.CHOICE_KIND == CHOICE_KIND_EQ && c0.LowValue && !c0.HighValue) {
      LATTICE_CELL lo = cell_of(c0.LowValue);
      if (lo.lcVal != lcCONST) return false;
      take = (x & 1) == (lo.i & 1);
    } else {
      return false;
    }
    uint32_t target = take ? c0.TargetStmt : (f->DefaultStmt ? f->DefaultStmt : f->h.StNext);
    if (!target || !append_to(n, target)) return false;
    // The removal resolves a structured IF block (or ELSE IF) into the
    // part taken.  A logical IF, and an IF that jumps to a label, is kept
    // when its case is taken (the removal would drop the statements it
    // holds, or leave its label unreached) and deleted when it falls
    // through.
    set_removed(s, (structured && src != SRC_KIND_F_IF_LOGICAL) || !take);
    return true;
  }
  // A SELECT CASE on an integer: the one case whose constant bounds hold
  // the selector's value is taken, else the DEFAULT; the removal resolves
  // the construct into that part.  A case bound that is not constant, or
  // no case and no DEFAULT, leaves it to the program.
  if (src == SRC_KIND_F_SELECT && structured && ConstClassOf(v.type) == CC_SIGNED) {
    uint32_t target = 0;
    int matches = 0;
    for (uint32_t c = 0; c < f->NbrOfCases; ++c) {
      HilCase k = hilFlowCases(f)[c];
      LATTICE_CELL lo = cell_of(k.LowValue), hi = cell_of(k.HighValue);
      if ((k.LowValue && lo.lcVal != lcCONST) || (k.HighValue && hi.lcVal != lcCONST)) return false;
      if ((k.LowValue && ConstClassOf(lo.type) != CC_SIGNED) || (k.HighValue && ConstClassOf(hi.type) != CC_SIGNED))
        return false;
      bool m;
      switch (k.CHOICE_KIND) {
        case CHOICE_KIND_EQ: m = (k.LowValue && x == lo.i) || (k.HighValue && x == hi.i); break;
        case CHOICE_KIND_GE: m = k.LowValue && x >= lo.i; break;
        case CHOICE_KIND_LE: m = k.LowValue && x <= lo.i; break;
        case CHOICE_KIND_RANGE: m = k.LowValue && k.HighValue && lo.i <= x && x <= hi.i; break;
        default: return false;
      }
      if (m && !matches++) target = k.TargetStmt;
      else if (m && k.TargetStmt != target) return false;
    }
    if (!matches) target = f->DefaultStmt;
    if (!target || !append_first(n, target)) return false;
    set_removed(s, true);
    return true;
  }
  // Every other multiway branch (arithmetic IF, assigned and computed
  // GOTO) is left to the program: all its out-edges stay executable.  A
  // computed GOTO decided inside a construct would lose its fall-through
  // when the removal resolves it.
  return false;
}

// Evaluates a statement; true when it decided the node's out-edges.
bool visit_stmt(uint32_t s) {
  HilStmt* h = hilStmt(s);
  StmtInfo* si = AnStmtInfo(HilStmtId(s));
  int32_t n = si ? (int32_t)si->CfgNode : 0;
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: eval_tree(AnSt<HilEvalStmt>(s)->EvalExpr); return false;
    case STMT_KIND_EXIT: {
      auto* x = AnSt<HilExitStmt>(s);
      if (AnExitText(x))
        eval_tree(x->EndExpr);
      return false;
    }
    case STMT_KIND_FLOW:
      if (h->SRC_KIND == SRC_KIND_F_GOTO) return false;
      if (!n || !CfgNodeInUse(S->g, n)) return false;
      return branch(s, n);
    case STMT_KIND_LOOP: {
      HilLoopStmt l = *AnSt<HilLoopStmt>(s);
      for (uint32_t t : {l.IndexVar, l.InitialVal, l.FinalVal, l.StepVal})
        if (t) eval_tree(t);
      return false;
    }
    default: return false;
  }
}

// Evaluates the statements of a node; the out-edges follow the last
// statement's decision, or all of them.
void visit_stmts(int32_t n) {
  CFG_NODE* c = node(n);
  bool decided = false;
  for (int32_t i = 0; i < c->nstmts; ++i) {
    decided = visit_stmt(node(n)->stmts[i]);
    c = node(n);
  }
  if (!decided) append_all(n);
}

int32_t exec_in(int32_t n) {
  int32_t k = 0;
  for (int32_t e = S->g->nodes[n].first_in; e; e = S->g->edges[e].next_in)
    if (CfgEdge(S->g, e)->flags & CFGE_EXECUTABLE) ++k;
  return k;
}

bool eval_phi(uint32_t p) {
  LATTICE_CELL& pv = ssa_val(p);
  if (pv.lcVal == lcBOTTOM) return false;
  LATTICE_CELL nv;
  nv.lcVal = lcTOP;
  nv.type = pv.type;
  uint32_t rhs = SsaGetRhs(p), arity = SsaGetArity(p);
  for (uint32_t q = rhs; q < rhs + arity; ++q) {
    uint32_t d = SsaGetReachingDef(q);
    if (d == p) continue;
    int32_t e = (int32_t)SsaPhiParamEdge(q);
    bool exec = e > 0 && e <= S->g->max_edges && (CfgEdge(S->g, e)->flags & CFGE_EXECUTABLE);
    if (!exec) continue;
    nv = ConstMeet(nv, d > 1 ? ssa_val(d) : LATTICE_CELL{});
    if (nv.lcVal == lcBOTTOM) break;
  }
  if (nv.lcVal < pv.lcVal) {
    pv = nv;
    return true;
  }
  return false;
}

void visit_node(int32_t n) {
  CFG_NODE* c = node(n);
  if (c->flags & CFG_START) {
    append_all(n);
    return;
  }
  if ((uint32_t)n < SsaNodeCount && SsaBlockHeads)
    for (uint32_t p = SsaBlockHeads[n]; p; p = SsaRec(p)[ssaw::BLOCKNEXT])
      if (SsaKindOf(SsaFlags(p)) == SSA_PHIREF && eval_phi(p)) push_uses(SsaFirstReached(p));
  if (!S->visited[n]) {
    S->visited[n] = 1;
    visit_stmts(n);
  }
}

void visit_ssa_id(uint32_t id) {
  SsaKind k = SsaKindOf(SsaFlags(id));
  if (k == SSA_PHIREF) {
    report(__LINE__, "ssaId %i is a phi-def", id);
    return;
  }
  if (k == SSA_PHIPARAM) {
    uint32_t p = SsaGetLhs(id);
    if (eval_phi(p)) push_uses(SsaFirstReached(p));
    return;
  }
  int32_t n = (int32_t)SsaGetBlock(id);
  uint32_t t = SsaGetText(id);
  TextEntry* e = entry(t);
  if (!e || !e->stmt || n <= 0 || n > S->g->max_nodes || !S->visited[n]) return;
  // The node's statements were evaluated on its first visit; a later
  // change re-evaluates the statement that holds the use.
  uint32_t s = e->stmt;
  if (hilStmt(s)->STMT_KIND == STMT_KIND_FLOW) {
    // A branch evaluated again may take further edges.
    if (!visit_stmt(s)) append_all(n);
  } else {
    visit_stmt(s);
  }
}

// ---------------------------------------------------------------------------
// Write-back.

void replace_by_literal(uint32_t t) {
  TextEntry* e = entry(t);
  HilText* x = tx(t);
  uint32_t dt = x->TxResultType;
  ConstClass cc = ConstClassOf(dt);
  if (cc == CC_REAL && e->cell.d != 0.0) return;
  if (cc == CC_REAL && std::signbit(e->cell.d)) return;  // -0.0 stays computed
  if (hilChangeTxOpCode(HilTextId(t), OP_R_VAL) != HilTextId(t)) {
    report(__LINE__, "hilChangeTxOpCode() failed.");
    return;
  }
  uint8_t bytes[8] = {0};
  uint32_t size = hilTypeSize[dt];
  if (cc != CC_REAL) {
    uint32_t v = (uint32_t)e->cell.i;
    std::memcpy(bytes, &v, size < 4 ? size : 4);
  }
  HilDictId lit = hilFindOrCreateLiteral(dt, size, HilNameId(), bytes);
  hilTxOpnds(tx(t))[0] = lit.raw();
  e->flags |= F_IS_LITERAL;
  ++S->replaced;
}

// A read of a variable that also bounds the subscripted array in its
// declaration, used directly as a bound or extent of a section of it: such
// a section (a temporary's whole extent, for instance) stays recognisable
// as the whole array to the later passes, which give the whole array and a
// part of it different descriptors.
bool names_declared_bound(uint32_t ref, uint32_t t) {
  if (op_of(t) != OP_R_VAL) return false;
  HilVariable* a = hilVar(opnd(ref, 1));
  HilDesc* de = a && a->h.DictKind == DICT_KIND_VARIABLE ? hilDesc(a->Descriptor) : nullptr;
  if (!de || de->DESC_KIND != DESC_KIND_ARRAY) return false;
  auto* ad = reinterpret_cast<HilArrayDesc*>(de);
  uint32_t v = opnd(t, 1);
  for (int k = 0; k < ad->Rank; ++k) {
    HilBoundItem b = hilBoundItems(ad)[k];
    for (uint32_t x : {b.LowerBound, b.UpperBound, b.Extent})
      if (x && op_of(x) == OP_R_VAL && opnd(x, 1) == v) return true;
  }
  return false;
}

void keep_section_bounds(const std::vector<uint32_t>& order, std::vector<uint32_t>& keep) {
  for (uint32_t t : order) {
    uint32_t op = op_of(t);
    if (op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT) continue;
    std::vector<uint32_t> subs, parts;
    AnTextChildren(t, subs);
    for (uint32_t x : subs) {
      if (op_of(x) != OP_SECTION) continue;
      AnTextChildren(x, parts);
      for (uint32_t y : parts)
        if (names_declared_bound(t, y)) keep.push_back(y);
    }
  }
}

void rewrite_tree(uint32_t root) {
  std::vector<uint32_t> order;
  postorder(root, order);
  std::vector<uint32_t> keep;
  keep_section_bounds(order, keep);
  for (uint32_t t : order) {
    TextEntry* e = entry(t);
    if (!e || e->cell.lcVal != lcCONST) continue;
    if (std::find(keep.begin(), keep.end(), t) != keep.end()) continue;
    HilText* x = tx(t);
    if (!ConstFoldable(x->TxResultType) || x->TxResultRank != 0) continue;
    uint32_t op = x->OpCode;
    switch (op) {
      case OP_R_VAL:
        // A read passed to a procedure is left as it is (the callee may
        // take it by address and define it); one passed to an intrinsic,
        // which only reads it, becomes the literal.
        if (e->flags & (F_UNDER_CALL | F_IS_LITERAL)) continue;
        replace_by_literal(t);
        if (S->report && (e->flags & F_IS_LITERAL)) MsgIssueVal(22, HilStmtId(e->stmt), 0, 0);
        continue;
      case OP_INTRINSIC:
        if (!e->fold_op) continue;
        [[fallthrough]];
      case OP_ABS: case OP_ADD: case OP_DIV: case OP_EXP: case OP_MAX: case OP_MIN: case OP_MUL: case OP_NEG:
      case OP_SUB: case OP_AND: case OP_XOR: case OP_INV: case OP_OR: case OP_EQ: case OP_NE: case OP_LT:
      case OP_GT: case OP_LE: case OP_GE: case OP_NOT: case OP_CONV: case OP_PAREN:
        // An operation is an expression wherever it stands, in the
        // arguments of procedures and intrinsics too: its value replaces it.
        replace_by_literal(t);
        continue;
      default: continue;
    }
  }
}

void rewrite_stmt(uint32_t s) {
  HilStmt* h = hilStmt(s);
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: rewrite_tree(AnSt<HilEvalStmt>(s)->EvalExpr); break;
    case STMT_KIND_FLOW: {
      rewrite_tree(AnSt<HilFlowStmt>(s)->FlowExpr);
      for (uint32_t c = 0; c < AnSt<HilFlowStmt>(s)->NbrOfCases; ++c) {
        HilCase k = hilFlowCases(AnSt<HilFlowStmt>(s))[c];
        rewrite_tree(k.LowValue);
        rewrite_tree(k.HighValue);
      }
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt l = *AnSt<HilLoopStmt>(s);
      for (uint32_t t : {l.InitialVal, l.FinalVal, l.StepVal}) rewrite_tree(t);
      break;
    }
    case STMT_KIND_EXIT: {
      auto* x = AnSt<HilExitStmt>(s);
      if (AnExitText(x))
        rewrite_tree(x->EndExpr);
      break;
    }
    default: break;
  }
}

void dump_tables(const char* head) {
  listing_printf("%s", head);
  PrtDictTable();
  PrtTextTable();
  PrtStmtTable();
}

// ---------------------------------------------------------------------------
// What a run for the interprocedural constant propagation reports: the
// constant variables passed to user procedures, and the COMMON members
// constant at their calls.

bool user_call(uint32_t t) {
  if (op_of(t) != OP_CALL) return false;
  HilVariable* v = hilDict(opnd(t, 1)) && hilDict(opnd(t, 1))->DictKind == DICT_KIND_VARIABLE ? hilVar(opnd(t, 1)) : nullptr;
  HilDesc* d = v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
  if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) return false;
  uint32_t f = reinterpret_cast<HilProcDesc*>(d)->Flags;
  return !(f & (HP_IS_IO_ROUTINE | HP_IS_BUILTIN));
}

// The value a variable's references at text t see (all of them, aliases
// included; none, or one not constant, is not constant).
LATTICE_CELL value_at(uint32_t t) {
  LATTICE_CELL acc;
  acc.lcVal = lcTOP;
  acc.type = tx(t)->TxResultType;
  bool any = false;
  for (uint32_t r = SsaTextRefs ? SsaTextRefs[t] : 0; r; r = SsaNextRefOfText(r)) {
    if (SsaFlags(r) & (SSA_DEF | SSA_CONSTANT)) continue;
    any = true;
    uint32_t d = SsaGetReachingDef(r);
    acc = ConstMeet(acc, d > 1 ? ssa_val(d) : LATTICE_CELL{});
  }
  uint32_t v = opnd(t, 1);
  if (!any || acc.lcVal != lcCONST || (v < S->escaped.size() && S->escaped[v]) || acc.type != tx(t)->TxResultType)
    return LATTICE_CELL{};
  return acc;
}

void ipa_report_tree(uint32_t root) {
  std::vector<uint32_t> order;
  postorder(root, order);
  for (uint32_t c : order) {
    if (!user_call(c)) continue;
    HilText* x = tx(c);
    int pos = hilOpTable[x->OpCode].CountOpndPos;
    uint32_t n = pos ? hilTxOpnds(x)[pos - 1] : 0;
    uint32_t fixed = hilOpTable[x->OpCode].NumFixedOpnds;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t a = hilTxOpnds(x)[fixed + i];
      if (op_of(a) != OP_L_VAL || tx(a)->TxResultRank != 0 || !ConstFoldable(tx(a)->TxResultType)) continue;
      HilDict* d = hilDict(opnd(a, 1));
      if (!d || d->DictKind != DICT_KIND_VARIABLE || (hilVar(opnd(a, 1))->Flags & HV_IsVolatile)) continue;
      LATTICE_CELL v = value_at(a);
      if (v.lcVal == lcCONST && AnConstIpa->add_cons) AnConstIpa->add_cons(c, a, opnd(a, 1), v);
    }
    if (!AnConstIpa->flow_sensitive || !AnConstIpa->add_global_cons) continue;
    for (uint32_t r = SsaTextRefs ? SsaTextRefs[c] : 0; r; r = SsaNextRefOfText(r)) {
      uint32_t f = SsaFlags(r);
      if ((f & SSA_DEF) || !(f & SSA_IPA) || (f & (SSA_COMMON_BLOCK | SSA_SMUSH_ALIAS | SSA_SMUSH_IPA))) continue;
      uint32_t var = SsaRec(r)[ssaw::VAR];
      HilDict* vd = var ? hilDict(var) : nullptr;
      if (!vd || vd->DictKind != DICT_KIND_VARIABLE || vd->DictRank != 0) continue;
      uint32_t d = SsaGetReachingDef(r);
      if (d <= 1 || ssa_val(d).lcVal != lcCONST || ssa_val(d).type != vd->DictType) continue;
      if (var < S->escaped.size() && S->escaped[var]) continue;
      HilVariable* hv = hilVar(var);
      int32_t lower = (int32_t)hv->Offset, upper = (int32_t)(hv->Offset + vd->DictSize - 1);
      uint32_t callee = opnd(c, 1);
      HilVariable* cv = hilVar(callee);
      const char* vn = hilName(hv->Name);
      const char* cn = cv ? hilName(cv->Name) : nullptr;
      listing_printf("Global Constant: %s(%d),", vn ? vn : "", (int)var);
      listing_printf("   lower:%d, upper:%d, called sub: %s (%d)\n", lower, upper, cn ? cn : "", (int)callee);
      AnConstIpa->add_global_cons(var, lower, upper, ssa_val(d), callee, c);
    }
  }
}

void ipa_report_stmt(uint32_t s) {
  HilStmt* h = hilStmt(s);
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: ipa_report_tree(AnSt<HilEvalStmt>(s)->EvalExpr); break;
    case STMT_KIND_FLOW: ipa_report_tree(AnSt<HilFlowStmt>(s)->FlowExpr); break;
    case STMT_KIND_EXIT: {
      auto* x = AnSt<HilExitStmt>(s);
      if (AnExitText(x))
        ipa_report_tree(x->EndExpr);
      break;
    }
    default: break;
  }
}

}  // namespace

void AnEscapedVars(DIRECTED_GRAPH* g, std::vector<uint8_t>& escaped, bool need_refs) {
  State local;
  State* saved = S;
  S = &local;
  local.need_refs = need_refs;
  local.g = g;
  local.escaped.assign((size_t)hilComP->Tables[HIL_TABLE_DI].NextIndex + 1, 0);
  for (int32_t n = 1; n <= g->max_nodes; ++n) {
    if (!CfgNodeInUse(g, n)) continue;
    for (int32_t i = 0; i < CfgNode(g, n)->nstmts; ++i) escape_stmt(CfgNode(g, n)->stmts[i]);
  }
  escaped.swap(local.escaped);
  S = saved;
}

int32_t AnConst(DIRECTED_GRAPH* g, uint32_t, uint32_t) {
  if (!g || !hilComP) return 0;
  bool dump = AnDumpA();
  if (dump) dump_tables("\nHIL dump before AnConst starts......\n\n");
  State st;
  S = &st;
  st.g = g;
  st.entry = CfgEntry(g);
  st.text.assign((size_t)hilComP->Tables[HIL_TABLE_TX].NextIndex + 1, TextEntry{});
  st.visited.assign((size_t)g->max_nodes + 1, 0);
  st.report = OptionBoolAnywhere(OPTKW_rpt_inlist) || OptionBoolAnywhere(OPTKW_rpt_subject);
  for (int32_t n = 1; n <= g->max_nodes; ++n) {
    if (!CfgNodeInUse(g, n)) continue;
    for (int32_t i = 0; i < node(n)->nstmts; ++i) init_stmt(node(n)->stmts[i]);
  }
  AnEscapedVars(g, st.escaped, false);
  st.data.assign((size_t)hilComP->Tables[HIL_TABLE_DI].NextIndex + 1, LATTICE_CELL{});
  seed_data();
  st.ssa.assign(SsaIdCount ? SsaIdCount : 1, LATTICE_CELL{});
  for (uint32_t id = 1; id < SsaIdCount; ++id)
    if (SsaKindOf(SsaFlags(id)) == SSA_PHIREF) st.ssa[id].lcVal = lcTOP;
  for (int32_t e = 1; e <= g->max_edges; ++e)
    if (!g->edges[e].free) CfgEdge(g, e)->flags &= ~CFGE_EXECUTABLE;

  if (CfgNodeInUse(g, st.entry)) visit_node(st.entry);
  size_t guard = 0;
  while ((!st.edges.empty() || !st.uses.empty()) && ++guard < 50000000) {
    if (!st.edges.empty()) {
      int32_t e = st.edges.front();
      st.edges.pop_front();
      CFG_EDGE* p = CfgEdge(g, e);
      if (!(p->flags & CFGE_EXECUTABLE)) {
        p->flags |= CFGE_EXECUTABLE;
        visit_node(g->edges[e].dest);
      }
    }
    if (!st.uses.empty()) {
      uint32_t id = st.uses.front();
      st.uses.pop_front();
      visit_ssa_id(id);
    }
  }

  // Liveness, then the write-back of the live nodes.
  for (int32_t n = 1; n <= g->max_nodes; ++n) {
    if (!CfgNodeInUse(g, n) || n == st.entry) continue;
    if (exec_in(n)) node(n)->flags |= CFG_LIVE;
    else node(n)->flags &= (uint8_t)~CFG_LIVE;
  }
  // A run for the interprocedural propagation reports what holds at the
  // calls of the live nodes before the write-back changes them.
  if (AnCallerKind == AN_FROM_IPA && AnConstIpa)
    for (int32_t n = 1; n <= g->max_nodes; ++n) {
      if (!CfgNodeInUse(g, n) || !(n == st.entry || (node(n)->flags & CFG_LIVE))) continue;
      for (int32_t i = 0; i < node(n)->nstmts; ++i) ipa_report_stmt(node(n)->stmts[i]);
    }
  for (int32_t n = 1; n <= g->max_nodes; ++n) {
    if (!CfgNodeInUse(g, n)) continue;
    bool live = n == st.entry || (node(n)->flags & CFG_LIVE);
    for (int32_t i = 0; i < node(n)->nstmts; ++i) {
      uint32_t s = node(n)->stmts[i];
      if (live) rewrite_stmt(s);
      else MarkStmtToBeRemoved(s);
    }
  }
  if (dump) {
    listing_printf("\nStmtId  ToBeRemoved flag\n");
    int32_t max = hilComP->Tables[HIL_TABLE_ST].NextIndex;
    for (int32_t s = 1; s < max; ++s) {
      StmtInfo* i = AnStmtInfo(HilStmtId((uint32_t)s));
      listing_printf("%6i  %7i\n", s, i ? (i->Flags & SI_TO_BE_REMOVED) : 0);
    }
    dump_tables("\nHIL dump after AnConst update......\n\n");
  }
  int32_t n = st.replaced;
  S = nullptr;
  return n;
}
