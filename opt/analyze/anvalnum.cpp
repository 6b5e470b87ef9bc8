// Value numbering: every scalar expression item of the procedure gets a
// number such that two items with the same number compute the same value.
// Nodes are taken in reverse postorder; an item's signature is its opcode
// and the numbers of its operands (a variable read takes the number of
// its reaching definition, an element load the version of its array);
// equal signatures share a number.  Calls are never equal to anything.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ivatab.h"
#include "opt/analyze/anvalnum.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/stmtinfo.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

std::vector<uint32_t> g_table;  // per text item: 0 not numbered, 1 never equal

struct VnState {
  uint32_t counter = 1;
  std::vector<uint32_t> of_def;  // per SSA id
  std::unordered_map<std::string, uint32_t> hash;  // signature -> first item
  std::vector<uint8_t> never;    // per text item: never equal
  bool bounds = false;           // numbering the symbolic terms of loop bounds
};
VnState* V = nullptr;

HilText* tx(uint32_t t) { return t ? hilText(t) : nullptr; }
uint32_t fresh() { return ++V->counter; }
uint32_t& num(uint32_t t) {
  static uint32_t none;
  // The induction-variable analysis makes the terms of its forms as new
  // items after the table was sized.
  if (t >= g_table.size() && hilComP && t < (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex) {
    g_table.resize(t + 1, 0);
    V->never.resize(t + 1, 0);
  }
  if (t >= g_table.size()) {
    none = 0;
    return none;
  }
  return g_table[t];
}
uint32_t& of_def(uint32_t id) {
  static uint32_t none;
  if (id >= V->of_def.size()) {
    none = 0;
    return none;
  }
  return V->of_def[id];
}

void put(std::string& sig, uint32_t w) { sig.append(reinterpret_cast<const char*>(&w), 4); }

// The version of the array an element load reads: the number its reaching
// definition stores, or minus the array's dictionary index.
uint32_t array_version(uint32_t t, uint32_t var) {
  uint32_t u = SsaFirstUseOfText(t);
  uint32_t d = u ? SsaGetReachingDef(u) : 0;
  uint32_t v = d > 1 ? of_def(d) : 0;
  return v ? v : (uint32_t)(-(int32_t)var);
}

// Builds the signature of t; false when t is never equal to another item.
bool signature(uint32_t t, uint32_t lhs_def, std::string& sig) {
  HilText* x = tx(t);
  uint32_t op = x->OpCode;
  sig.clear();
  put(sig, op == OP_L_SUBSCRIPT ? (uint32_t)OP_R_SUBSCRIPT : op);
  put(sig, x->TxResultType);
  uint32_t n = hilTxNumOpnds(HilTextId(t));
  bool raw_kind = op == OP_IMMEDIATE || op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT ||
                  op == OP_R_SUBSCRIPT || op == OP_L_INDIRECT || op == OP_R_INDIRECT || op == OP_INTRINSIC;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t w = hilTxOpnds(tx(t))[i];
    bool text = hilTxOpndKind(HilTextId(t), (int32_t)i) == DATA_TYPE_TX_INDEX;
    if (raw_kind && (i == 0 || i == 3)) {
      if (i == 0 && op == OP_R_SUBSCRIPT) w = array_version(t, w);
      else if (i == 0 && op == OP_L_SUBSCRIPT) w = lhs_def;
      put(sig, w);
      continue;
    }
    if (raw_kind && i == 2) {
      put(sig, 0);
      continue;
    }
    if (!text) {
      put(sig, w);
      continue;
    }
    uint32_t k = w ? num(w) : 0;
    if (k == 1 && !raw_kind) return false;
    put(sig, k);
  }
  return true;
}

// Numbers t by its signature; true when that made a new number.
bool hash_item(uint32_t t, uint32_t lhs_def = 0) {
  std::string sig;
  if ((t < V->never.size() && V->never[t]) || !signature(t, lhs_def, sig)) {
    if (t < V->never.size()) V->never[t] = 1;
    num(t) = 1;
    return false;
  }
  auto it = V->hash.find(sig);
  if (it == V->hash.end()) {
    V->hash.emplace(std::move(sig), t);
    num(t) = fresh();
    return true;
  }
  num(t) = num(it->second);
  return false;
}

void postorder(uint32_t root, std::vector<uint32_t>& out) {
  HilText* x = tx(root);
  if (!x || x->OpCode >= OP_LAST) return;
  uint32_t n = hilTxNumOpnds(HilTextId(root));
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(HilTextId(root), (int32_t)i) == DATA_TYPE_TX_INDEX && hilTxOpnds(tx(root))[i])
      postorder(hilTxOpnds(tx(root))[i], out);
  out.push_back(root);
}

bool is_literal(uint32_t t) {
  uint32_t v = hilTxOpnds(tx(t))[0];
  HilDict* d = v ? hilDict(v) : nullptr;
  return d && d->DictKind == DICT_KIND_LITERAL;
}

void number_text(uint32_t root) {
  if (!root || !tx(root) || tx(root)->TxResultRank != 0) return;
  std::vector<uint32_t> order;
  postorder(root, order);
  for (uint32_t t : order) {
    HilText* x = tx(t);
    switch (x->OpCode) {
      case OP_R_VAL:
        if (!is_literal(t) && !num(t)) {
          uint32_t u = SsaFirstUseOfText(t);
          uint32_t d = u ? SsaGetReachingDef(u) : 0;
          if (d > 1) {
            if (!of_def(d)) of_def(d) = fresh();
            num(t) = of_def(d);
          } else if (!u && V->bounds) {
            // A copied read inside a bound term has no place in the SSA
            // form: which definition it sees is not known here, so it is
            // equal to nothing else.
            num(t) = fresh();
          }
        }
        if (!num(t)) hash_item(t);
        break;
      case OP_IMMEDIATE: hash_item(t); break;
      case OP_L_VAL: case OP_L_SUBSCRIPT: case OP_L_INDIRECT: case OP_COMMA: break;
      case OP_R_SUBSCRIPT: case OP_R_INDIRECT:
        if (!num(t)) hash_item(t);
        break;
      case OP_CALL:
        if (t < V->never.size()) V->never[t] = 1;
        num(t) = 1;
        break;
      case OP_ASSIGN: {
        uint32_t d = SsaFirstDefOfText(t);
        uint32_t lhs = hilTxOpnds(x)[0], rhs = hilTxOpnds(x)[1];
        if (tx(lhs) && tx(lhs)->OpCode == OP_L_SUBSCRIPT) hash_item(lhs, d);
        uint32_t k = rhs ? num(rhs) : 0;
        if (!k) k = fresh();
        num(lhs) = k;
        num(t) = k;
        if (tx(lhs) && tx(lhs)->OpCode == OP_L_SUBSCRIPT) {
          if (d) of_def(d) = d;
        } else if (d) {
          of_def(d) = k;
        }
        break;
      }
      default: hash_item(t); break;
    }
  }
}

// Every phi at the head of a node gets a number: the one its parameters'
// reaching definitions agree on, else a new one.
void number_phis(int32_t n) {
  if (!SsaBlockHeads || (uint32_t)n >= SsaNodeCount) return;
  for (uint32_t p = SsaBlockHeads[n]; p; p = SsaRec(p)[ssaw::BLOCKNEXT]) {
    if (SsaKindOf(SsaFlags(p)) != SSA_PHIREF || of_def(p)) continue;
    uint32_t rhs = SsaGetRhs(p), arity = SsaGetArity(p), agreed = 0;
    bool same = arity > 0;
    for (uint32_t q = rhs; q < rhs + arity && same; ++q) {
      uint32_t d = SsaGetReachingDef(q);
      uint32_t k = d > 1 ? of_def(d) : 0;
      if (!k || (agreed && k != agreed)) same = false;
      agreed = k;
    }
    of_def(p) = same ? agreed : fresh();
  }
}

// The loop-bounds records of the loop that a LOOP statement starts: the
// loop is the next sibling of the statement node's leaf in the loop tree.
// Each symbolic term of a lower or upper bound that has no number yet is
// numbered like an expression; a read in it that the SSA form does not
// hold gets a number of its own.
void number_bounds(DIRECTED_GRAPH* g, int32_t n) {
  INODE* leaf = CfgNode(g, n)->loopLeaf;
  if (!leaf || !AnState.IntervalTree) return;
  auto* loop = reinterpret_cast<INODE*>(TreeGetNextSibling(AnState.IntervalTree, &leaf->Links));
  if (!loop || !(loop->Flags & INODE_LOOP) || !loop->LoopBoundsOf) return;
  LBA_TABLE* b = loop->LoopBoundsOf;
  V->bounds = true;
  for (SA_TABLE_ENTRY* side : {b->Lower, b->Upper})
    if (side)
      for (int32_t i = 0; i <= b->Loops; ++i)
        if (side[i].Sym && !num(side[i].Sym)) number_text(side[i].Sym);
  V->bounds = false;
}

void number_stmt(DIRECTED_GRAPH* g, int32_t node, uint32_t s) {
  HilStmt* h = hilStmt(s);
  if (!h) return;
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: number_text(AnSt<HilEvalStmt>(s)->EvalExpr); break;
    case STMT_KIND_FLOW: {
      number_text(AnSt<HilFlowStmt>(s)->FlowExpr);
      for (uint32_t c = 0; c < AnSt<HilFlowStmt>(s)->NbrOfCases; ++c) {
        HilCase k = hilFlowCases(AnSt<HilFlowStmt>(s))[c];
        number_text(k.LowValue);
        number_text(k.HighValue);
      }
      break;
    }
    case STMT_KIND_LOOP: {
      HilLoopStmt l = *AnSt<HilLoopStmt>(s);
      for (uint32_t t : {l.InitialVal, l.FinalVal, l.StepVal, l.InitialExpr, l.WhileExpr, l.IncrExpr, l.UntilExpr})
        number_text(t);
      number_bounds(g, node);
      break;
    }
    case STMT_KIND_IO: {
      // The specifiers that take an expression, then the data objects.
      auto* io = AnSt<HilIOStmt>(s);
      uint32_t start = io->StartOfItemList, size = io->SizeOfIOList;
      for (uint32_t k = 0; k + 1 < start && k + 1 < size; k += 2) {
        uint32_t kw = hilTail(AnSt<HilIOStmt>(s))[k];
        if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX)
          number_text(hilTail(AnSt<HilIOStmt>(s))[k + 1]);
      }
      for (uint32_t k = start; k < size; ++k) number_text(hilTail(AnSt<HilIOStmt>(s))[k]);
      break;
    }
    default: break;
  }
}

}  // namespace

uint32_t AnValueNumber(uint32_t text) { return text < g_table.size() ? g_table[text] : 0; }

uint32_t SsaValueNumber(uint32_t id) {
  uint32_t t = SsaGetText(id);
  if (!t) {
    internal_check_report("anvalnum", __LINE__, "TxI is NULL_INDEX");
    return 1;
  }
  return AnValueNumber(t);
}

void AnShareValueNumbers(uint32_t from, uint32_t to) {
  if (!from || !to || g_table.empty()) return;
  std::vector<uint32_t> a, b;
  postorder(from, a);
  postorder(to, b);
  if (a.size() != b.size()) return;
  for (size_t i = 0; i < a.size(); ++i) {
    HilText* x = tx(a[i]);
    HilText* y = tx(b[i]);
    if (!x || !y || x->OpCode != y->OpCode) return;
  }
  uint32_t top = 0;
  for (uint32_t t : b) top = std::max(top, t);
  if (top >= g_table.size()) g_table.resize(top + 1, 0);
  for (size_t i = 0; i < a.size(); ++i) g_table[b[i]] = AnValueNumber(a[i]);
}

void AnValNumFree() { std::vector<uint32_t>().swap(g_table); }

void AnValNum(DIRECTED_GRAPH* g) {
  if (!g || !hilComP) return;
  uint32_t count = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex;
  g_table.assign(count + 1, 0);
  VnState st;
  V = &st;
  st.of_def.assign(SsaIdCount + 1, 0);
  st.never.assign(count + 1, 0);
  std::vector<uint8_t> seen((size_t)g->max_nodes + 1, 0);
  int32_t n = CfgEntry(g);
  for (int32_t guard = 0; n > 0 && n <= g->max_nodes && CfgNodeInUse(g, n) && !seen[n] && guard <= g->max_nodes;
       ++guard) {
    seen[n] = 1;
    number_phis(n);
    for (int32_t i = 0; i < CfgNode(g, n)->nstmts; ++i) number_stmt(g, n, CfgNode(g, n)->stmts[i]);
    n = CfgNode(g, n)->rpoNext;
  }
  if (AnDumpA()) {
    listing_printf("Value Number Output: {TxI, Value Number}\n");
    listing_printf("*--------------------------------------*\n");
    for (uint32_t base = 1; base < count; base += 7) {
      for (uint32_t t = base; t < base + 7 && t < count; ++t)
        if (hilText(t)) listing_printf("{%d,%d} ", (int)t, (int)g_table[t]);
      listing_printf("\n");
    }
    listing_printf("*--------------------------------------*\n");
  }
  V = nullptr;
}
