// Replication of the innermost body of a nest for unrolling: plain copies
// one after the other, or copies interleaved statement by statement; the
// index of the unrolled loop is offset in every copy, the links of the
// copied statements are redirected to the copies, and every copy of a
// reference of a replacement table joins the entry that serves the copy.
#include <algorithm>
#include <unordered_set>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/aninvif.h"
#include "opt/analyze/aniva.h"
#include "opt/trans/trexpr.h"
#include "opt/trans/trunroll.h"
#include "support/bitvec.h"
#include "support/shelf.h"
#include "support/trace.h"

namespace {

HilStmt* st(uint32_t s) { return hilStmt(s); }
HilExitStmt* exit_of(uint32_t s) { return reinterpret_cast<HilExitStmt*>(hilStmt(s)); }
HilFlowStmt* flow_of(uint32_t s) { return reinterpret_cast<HilFlowStmt*>(hilStmt(s)); }
HilLoopStmt* loop_of(uint32_t s) { return reinterpret_cast<HilLoopStmt*>(hilStmt(s)); }

// The end of the chain a statement is in.
uint32_t chain_end(uint32_t s) {
  int guard = 0;
  while (s && st(s)->StNext && ++guard < 1000000) s = st(s)->StNext;
  return s;
}

// The pairs of one text copy, old item to new item.
std::vector<std::pair<uint32_t, uint32_t>> g_pairs;
void note_pair(HilTextId o, HilTextId n) { g_pairs.emplace_back(o.raw(), n.raw()); }

bool is_subscript(uint32_t op) { return op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT; }
bool is_scalar_ref(uint32_t op) {
  return op == OP_L_VAL || op == OP_R_VAL || op == OP_L_INDIRECT || op == OP_R_INDIRECT;
}

uint32_t mapped_root(uint32_t root, bool r4r8) {
  UnrollWork& w = *g_unr;
  auto it = w.roots.find(root);
  if (it != w.roots.end()) return it->second;
  if (r4r8) TR_INTERNAL("%s", TRT_(UnrRootMissing));
  auto s = w.stmts.find(root);
  return s != w.stmts.end() ? s->second : root;
}

// The copy c x step of the unrolled index, folded for a constant step.
uint32_t offset_text() {
  UnrollWork& w = *g_unr;
  int32_t v = 1;
  if (!w.step) return ImmExpr(w.copy);
  if (GetConstValue(w.step, &v)) return ImmExpr(w.copy * v);
  return MulExprs(ImmExpr(w.copy), hilCopyTextTree(HilTextId(w.step)).raw());
}

// Reads of the unrolled index below the slot become index + c x step.
void offset_reads(uint32_t* slot, int depth) {
  UnrollWork& w = *g_unr;
  HilText* x = hilText(*slot);
  if (!x || depth > 400) return;
  if (x->OpCode == OP_R_VAL && hilTxOpnds(x)[0] == w.index_var) {
    uint32_t sum = hilCreateTextV(OP_ADD, DT_LONG_INTEGER, *slot, offset_text()).raw();
    hilText(sum)->TxResultRank = 0;
    *slot = sum;
    return;
  }
  // The index passed by reference: the copy passes a temporary holding
  // index + c x step.  The mark is on the item the copy was made from.
  if (x->OpCode == OP_L_VAL && hilTxOpnds(x)[0] == w.index_var) {
    uint32_t orig = 0;
    for (auto& pr : g_pairs)
      if (pr.second == *slot) orig = pr.first;
    AN_TEXT_INFO* info = orig ? AnTextInfo(orig) : nullptr;
    if (info && (info->Flags & ANT_CALL_ARG)) {
      uint32_t rv = hilCreateTextV(OP_R_VAL, DT_LONG_INTEGER, w.index_var).raw();
      hilText(rv)->TxResultRank = 0;
      uint32_t sum = hilCreateTextV(OP_ADD, DT_LONG_INTEGER, rv, offset_text()).raw();
      hilText(sum)->TxResultRank = 0;
      uint32_t tmp = hilCreateTextV(OP_L_TEMP, DT_LONG_INTEGER, sum).raw();
      hilText(tmp)->TxResultRank = 0;
      *slot = tmp;
    }
    return;
  }
  uint32_t k = hilTxNumOpnds(HilTextId(*slot));
  for (uint32_t i = 0; i < k; ++i)
    if (hilTxOpndKind(HilTextId(*slot), (int32_t)i) == DATA_TYPE_TX_INDEX && hilTxOpnds(hilText(*slot))[i])
      offset_reads(&hilTxOpnds(hilText(*slot))[i], depth + 1);
}

// Entries of the copies: the references of a copy join the entry that
// serves it.  `own` keeps the references of a plain copy in their own
// entry (the remainder nest).
void join_entries(bool own) {
  UnrollWork& w = *g_unr;
  if (w.r4r8)
    for (auto& p : g_pairs)
      if (w.roots.count(p.first)) {
        if (w.roots.count(p.second)) TR_INTERNAL("%s", TRT_(UnrNewRoot));
        w.roots[p.first] = p.second;
      }
  for (auto& p : g_pairs) {
    auto it = w.refs.find(p.first);
    if (it == w.refs.end()) continue;
    UnrollWork::Key key = it->second;
    uint32_t op = hilText(p.second)->OpCode;
    if (key.kind == 1 && is_subscript(op)) {
      int32_t e = key.entry;
      if (own) {
        if (UnrSr(e)->NumInnermostLoops <= w.n - w.level) continue;
      } else {
        e = w.srNew[(size_t)e];
      }
      ScrRef* r0 = nullptr;
      for (int32_t i = 0; i < ShelfCount(UnrSr(key.entry)->Refs); ++i)
        if (UnrRef(UnrSr(key.entry)->Refs, i)->Text == p.first) r0 = UnrRef(UnrSr(key.entry)->Refs, i);
      bool r4 = UnrSr(e)->Flags & SCR_R4TOR8;
      uint32_t root = r0 ? (r4 ? mapped_root(r0->Root, true) : r0->Root) : 0;
      int32_t ssa = r0 ? r0->Ssa : 0;
      UnrAppendRef(UnrSr(e)->Refs, p.second, root, ssa, w.info->ScalarRepTable->lifetime);
      w.refs[p.second] = {e, 1};
    } else if (key.kind == 2 && op == OP_DIV && !own) {
      int32_t e = w.drNew[(size_t)key.entry];
      DivideRepEntry* d = UnrDr(e);
      if (!d->Divides) d->Divides = ShelfCreate(1, sizeof(uint32_t), w.info->DivideRepTable->lifetime);
      *static_cast<uint32_t*>(ShelfAppend(d->Divides)) = p.second;
      if (!d->DivOpTxt) d->DivOpTxt = p.second;
      w.refs[p.second] = {e, 2};
    } else if (key.kind == 4 && is_scalar_ref(op) && !own) {
      int32_t e = w.raNew[(size_t)key.entry];
      UnrAppendRef(UnrRa(e)->ScalarRefs, p.second, 0, 0, w.info->ReductionAccumTable->lifetime);
      w.refs[p.second] = {e, 4};
    }
  }
}

HilTextId copy_text(HilTextId t, bool offset) {
  g_pairs.clear();
  uint32_t n = hilCopyTextTreeCb(t, note_pair).raw();
  join_entries(!offset);
  if (offset && g_unr->offset && g_unr->index_var) offset_reads(&n, 0);
  return HilTextId(n);
}

// A copy of every statement of the top-level statements, links redirected
// inside the copy; the statement hash keeps the newest copies.
std::vector<uint32_t> copy_statements(const std::vector<uint32_t>& top, HilTextId (*copier)(HilTextId, HilCopyCallback),
                                      std::unordered_map<uint32_t, uint32_t>* map_out) {
  UnrollWork& w = *g_unr;
  std::vector<uint32_t> all;
  for (uint32_t s : top) UnrCollectGroup(s, &all);
  std::unordered_map<uint32_t, uint32_t> map;
  std::vector<uint32_t> copies;
  for (uint32_t s : all) {
    uint32_t c = CopyStmtWithTexts(s, copier, nullptr);
    map[s] = c;
    copies.push_back(c);
  }
  RemapStmtLinks(map, copies);
  std::vector<uint32_t> out;
  for (uint32_t s : top) out.push_back(map[s]);
  for (auto& p : map) {
    // A copy of a copy stands for the statement of copy 0 it came from.
    uint32_t orig = p.first;
    for (auto& q : w.stmts)
      if (q.second == p.first) orig = q.first;
    w.stmts[orig] = p.second;
    if (orig != p.first) w.stmts[p.first] = p.second;
  }
  if (map_out) *map_out = std::move(map);
  return out;
}

// New entries of the tables for copy c of the body at the current level.
void extend_tables(int32_t sr0, int32_t dr0, int32_t ra0, const std::vector<int32_t>& slot_of) {
  UnrollWork& w = *g_unr;
  TrNestInfo& I = *w.info;
  w.srNew.resize((size_t)UnrTableCount(I.ScalarRepTable) + 1);
  for (int32_t e = 1; e <= sr0; ++e) {
    ScalarRepEntry* x = UnrSr(e);
    int32_t nil = x->NumInnermostLoops;
    bool reduction_here = x->ReductionKind && ((x->ReductionLoopSet >> w.level) & 1u);
    if (w.level < w.n - nil || reduction_here) {
      if (w.level < w.n - nil && ((x->AssocAccums && ShelfCount(x->AssocAccums)) || w.srPartial[(size_t)e]))
        TR_INTERNAL("%s", TRT_(UnrNotOutermostFirst));
      ScalarRepEntry copy = *x;
      copy.Refs = nullptr;
      copy.Scalar = 0;
      copy.AssocAccums = nullptr;
      copy.Flags &= (SCR_LOAD | SCR_STORE | SCR_R4TOR8);
      if (nil < 0 && (size_t)(-nil) < slot_of.size()) copy.NumInnermostLoops = -slot_of[(size_t)(-nil)];
      if (x->ReductionKind && x->ReductionLevels) {
        copy.ReductionLevels = CreateBitVector(x->ReductionLevels->nbits, w.info->ScalarRepTable->lifetime);
        CopyBitVector(copy.ReductionLevels, x->ReductionLevels);
      }
      SHELF* t = I.ScalarRepTable;
      *static_cast<ScalarRepEntry*>(ShelfAppend(t)) = copy;
      int32_t ne = ShelfCount(t) - 1;
      w.srNew.resize((size_t)ne + 1);
      w.srDefs.resize((size_t)ne + 1);
      w.srPartial.resize((size_t)ne + 1);
      w.srNew[(size_t)ne] = ne;
      w.srNew[(size_t)e] = ne;
      if (!(w.level < w.n - nil)) {
        // A partial accumulator of a reduction at this level.
        w.srPartial[(size_t)ne] = 1;
        ScalarRepEntry* y = UnrSr(e);
        if (!y->AssocAccums) y->AssocAccums = ShelfCreate(1, sizeof(int32_t), t->lifetime);
        *static_cast<int32_t*>(ShelfAppend(y->AssocAccums)) = ne;
      }
    } else {
      w.srNew[(size_t)e] = e;
    }
  }
  w.drNew.resize((size_t)UnrTableCount(I.DivideRepTable) + 1);
  for (int32_t e = 1; e <= dr0; ++e) {
    DivideRepEntry* x = UnrDr(e);
    if (w.level < w.n - x->NumInnermostLoops) {
      DivideRepEntry copy{};
      copy.NumInnermostLoops = x->NumInnermostLoops;
      copy.ScratchLoopSet = x->ScratchLoopSet;
      *static_cast<DivideRepEntry*>(ShelfAppend(I.DivideRepTable)) = copy;
      int32_t ne = ShelfCount(I.DivideRepTable) - 1;
      w.drNew.resize((size_t)ne + 1);
      w.drDefs.resize((size_t)ne + 1);
      w.drScalar.resize((size_t)ne + 1);
      w.drNew[(size_t)ne] = ne;
      w.drNew[(size_t)e] = ne;
    } else {
      w.drNew[(size_t)e] = e;
    }
  }
  w.raNew.resize((size_t)UnrTableCount(I.ReductionAccumTable) + 1);
  for (int32_t e = 1; e <= ra0; ++e) {
    ReductionAccumEntry* x = UnrRa(e);
    if (w.level >= w.n - x->NumInnermostLoops && x->IsOrigAccum) {
      ReductionAccumEntry copy{};
      copy.NumInnermostLoops = x->NumInnermostLoops;
      copy.ReductionOp = x->ReductionOp;
      SHELF* t = I.ReductionAccumTable;
      *static_cast<ReductionAccumEntry*>(ShelfAppend(t)) = copy;
      int32_t ne = ShelfCount(t) - 1;
      UnrRa(ne)->NewIndex = ne;
      w.raNew.resize((size_t)ne + 1);
      w.raNew[(size_t)ne] = ne;
      w.raNew[(size_t)e] = ne;
      ReductionAccumEntry* y = UnrRa(e);
      if (!y->AssocAccums) y->AssocAccums = ShelfCreate(1, sizeof(int32_t), t->lifetime);
      *static_cast<int32_t*>(ShelfAppend(y->AssocAccums)) = ne;
    } else {
      w.raNew[(size_t)e] = e;
    }
  }
}

// The statements an entry made for a copy needs in front of its load and
// store: copies of those of the entry it came from.
void copy_defs(int32_t sr0, int32_t dr0) {
  UnrollWork& w = *g_unr;
  auto map_defs = [&](const std::vector<uint32_t>& from, std::vector<uint32_t>& to) {
    to.clear();
    for (uint32_t s : from) {
      auto it = w.stmts.find(s);
      if (it == w.stmts.end()) {
        TrNumberedError(__FILE_NAME__, 10);
        continue;
      }
      to.push_back(it->second);
    }
  };
  for (int32_t e = 1; e <= sr0; ++e) {
    int32_t ne = w.srNew[(size_t)e];
    if (ne != e && !w.srDefs[(size_t)e].empty()) map_defs(w.srDefs[(size_t)e], w.srDefs[(size_t)ne]);
  }
  for (int32_t e = 1; e <= dr0; ++e) {
    int32_t ne = w.drNew[(size_t)e];
    if (ne != e && !w.drDefs[(size_t)e].empty()) map_defs(w.drDefs[(size_t)e], w.drDefs[(size_t)ne]);
  }
}

}  // namespace

int32_t UnrTableCount(SHELF* t) { return t && ShelfCount(t) >= 2 ? ShelfCount(t) - 1 : 0; }
ScalarRepEntry* UnrSr(int32_t i) { return static_cast<ScalarRepEntry*>(ShelfGet(g_unr->info->ScalarRepTable, i)); }
DivideRepEntry* UnrDr(int32_t i) { return static_cast<DivideRepEntry*>(ShelfGet(g_unr->info->DivideRepTable, i)); }
ReductionAccumEntry* UnrRa(int32_t i) {
  return static_cast<ReductionAccumEntry*>(ShelfGet(g_unr->info->ReductionAccumTable, i));
}
ScrRef* UnrRef(SHELF* refs, int32_t i) { return static_cast<ScrRef*>(ShelfGet(refs, i)); }
void UnrAppendRef(SHELF*& refs, uint32_t text, uint32_t root, int32_t ssa, int32_t lifetime) {
  if (!refs) refs = ShelfCreate(1, sizeof(ScrRef), lifetime);
  *static_cast<ScrRef*>(ShelfAppend(refs)) = ScrRef{text, root, ssa};
}

void UnrCollectGroup(uint32_t s, std::vector<uint32_t>* out) {
  out->push_back(s);
  if (st(s)->STMT_KIND != STMT_KIND_FLOW) return;
  HilFlowStmt* f = flow_of(s);
  std::vector<uint32_t> targets;
  for (uint16_t k = 0; k < f->NbrOfCases; ++k) targets.push_back(hilFlowCases(f)[k].TargetStmt);
  targets.push_back(f->DefaultStmt);
  std::unordered_set<uint32_t> seen;
  for (uint32_t t : targets) {
    if (!t || !seen.insert(t).second) continue;
    // A branch of the FLOW is a chain of its own that ends in an exit
    // leaving it; a GOTO target is a statement of the body itself.
    uint32_t e = chain_end(t);
    if (st(e)->STMT_KIND != STMT_KIND_EXIT || exit_of(e)->StartStmt != s || st(t)->StPrev) continue;
    for (uint32_t x = t; x; x = st(x)->StNext) UnrCollectGroup(x, out);
  }
}

void UnrChain(const std::vector<uint32_t>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    st(v[i])->StPrev = i ? v[i - 1] : 0;
    st(v[i])->StNext = i + 1 < v.size() ? v[i + 1] : 0;
  }
}

void MakeLoopBody(LoopBody* b, uint32_t first, uint32_t exit_stmt) {
  b->st.clear();
  for (uint32_t s = first; s && s != exit_stmt; s = st(s)->StNext) b->st.push_back(s);
}

void CopyLoopBody(const LoopBody& from, LoopBody* to) {
  UnrollWork& w = *g_unr;
  bool off = w.offset;
  w.offset = false;
  to->st = copy_statements(from.st, CopyTextPlain, nullptr);
  w.offset = off;
  UnrChain(to->st);
}

HilTextId CopyTextWithOffset(HilTextId t, HilCopyCallback) { return copy_text(t, true); }
HilTextId CopyTextPlain(HilTextId t, HilCopyCallback) { return copy_text(t, false); }

void UnrollLoopBody(LoopBody* b, uint32_t index_text, uint32_t step_text, int32_t a, bool interleave, int32_t level) {
  if (a <= 1) return;
  UnrollWork& w = *g_unr;
  TrNestInfo& I = *w.info;
  int32_t n = (int32_t)b->st.size();
  w.offset = true;
  w.index_var = index_text ? hilTxOpnds(hilText(index_text))[0] : 0;
  w.step = step_text;
  w.level = level;
  int32_t sr0 = UnrTableCount(I.ScalarRepTable), dr0 = UnrTableCount(I.DivideRepTable),
          ra0 = UnrTableCount(I.ReductionAccumTable);
  int32_t i = std::min(w.lead, n);
  if (interleave) {
    for (uint32_t s : b->st)
      if (st(s)->STMT_KIND == STMT_KIND_FLOW) {
        // Interleaving would move a branch away from the statements it
        // guards: the copies are made one after the other instead.
        TR_INTERNAL("%s", TRT_(UnrNoFlowInterleave));
        interleave = false;
        break;
      }
    if (n - i <= 0) interleave = false;
  }
  // Slots of the entries that live in one copy of the body: every copy
  // gets a slot for each slot of the body it is made from.
  int32_t old_slots = w.slots;
  std::vector<std::vector<uint32_t>> out_groups;  // interleave: [block][copy x (i+1) + j]
  std::vector<std::vector<uint32_t>> blocks0;
  if (interleave) {
    for (int32_t m = 0; m < n - i; ++m) {
      std::vector<uint32_t> g;
      if (m == 0) {
        for (int32_t j = 0; j < i; ++j) g.push_back(b->st[(size_t)j]);
      } else {
        bool off = w.offset;
        w.offset = false;
        for (int32_t j = 0; j < i; ++j) {
          uint32_t c = CopyStmtWithTexts(b->st[(size_t)j], [](HilTextId t, HilCopyCallback) {
            return hilCopyTextTree(t);
          }, nullptr);
          g.push_back(c);
        }
        w.offset = off;
      }
      g.push_back(b->st[(size_t)(i + m)]);
      blocks0.push_back(g);
      out_groups.push_back(g);
    }
  }
  std::vector<uint32_t> out = interleave ? std::vector<uint32_t>() : b->st;
  for (int32_t c = 1; c < a; ++c) {
    std::vector<int32_t> slot_of((size_t)old_slots + 1, 0);
    for (int32_t s = 1; s <= old_slots; ++s) slot_of[(size_t)s] = old_slots * c + s;
    extend_tables(sr0, dr0, ra0, slot_of);
    w.copy = c;
    if (interleave) {
      for (size_t m = 0; m < blocks0.size(); ++m) {
        std::vector<uint32_t> g = copy_statements(blocks0[m], CopyTextWithOffset, nullptr);
        for (uint32_t x : g) out_groups[m].push_back(x);
      }
    } else {
      std::unordered_map<uint32_t, uint32_t> map;
      std::vector<uint32_t> g = copy_statements(b->st, CopyTextWithOffset, &map);
      for (int32_t s = 1; s <= old_slots; ++s) {
        int32_t ns = slot_of[(size_t)s];
        w.LevelStmt[w.n + ns] = map[w.LevelStmt[w.n + s]];
        w.LevelLast[w.n + ns] = map[w.LevelLast[w.n + s]];
        w.slots = std::max(w.slots, ns);
      }
      out.insert(out.end(), g.begin(), g.end());
    }
    copy_defs(sr0, dr0);
  }
  if (interleave) {
    out.clear();
    for (auto& g : out_groups) out.insert(out.end(), g.begin(), g.end());
  }
  b->st = out;
  UnrChain(b->st);
  w.copy = 0;
  if (TrTraceOn()) PrintLoopBody(*b);
}

void RemapStmtLinks(const std::unordered_map<uint32_t, uint32_t>& map, const std::vector<uint32_t>& targets) {
  auto re = [&](uint32_t& x) {
    auto it = map.find(x);
    if (x && it != map.end()) x = it->second;
  };
  for (uint32_t s : targets) {
    HilStmt* h = st(s);
    re(h->StPrev);
    re(h->StNext);
    switch (h->STMT_KIND) {
      case STMT_KIND_EXIT:
        re(exit_of(s)->StartStmt);
        re(exit_of(s)->NextExit);
        break;
      case STMT_KIND_FLOW:
        re(flow_of(s)->DefaultStmt);
        for (uint16_t k = 0; k < flow_of(s)->NbrOfCases; ++k) re(hilFlowCases(flow_of(s))[k].TargetStmt);
        break;
      case STMT_KIND_BLOCK:
      case STMT_KIND_DECLARE:
      case STMT_KIND_ENTER:
      case STMT_KIND_LOOP: TrNumberedError(__FILE_NAME__, 5); break;
      default: break;
    }
  }
}

void InsertStmtBefore(uint32_t s, uint32_t t) {
  uint32_t p = st(t)->StPrev;
  if (p) {
    st(p)->StNext = s;
  } else {
    // t heads a chain: whatever names the head now names s.
    uint32_t e = chain_end(t);
    if (st(e)->STMT_KIND != STMT_KIND_EXIT) {
      TrNumberedError(__FILE_NAME__, 7);
    } else {
      uint32_t start = exit_of(e)->StartStmt;
      if (st(start)->STMT_KIND == STMT_KIND_FLOW) {
        HilFlowStmt* f = flow_of(start);
        bool hit = false;
        if (f->DefaultStmt == t) f->DefaultStmt = s, hit = true;
        for (uint16_t k = 0; k < f->NbrOfCases; ++k)
          if (hilFlowCases(f)[k].TargetStmt == t) hilFlowCases(f)[k].TargetStmt = s, hit = true;
        if (!hit) TrNumberedError(__FILE_NAME__, 8);
      } else if (st(start)->STMT_KIND == STMT_KIND_LOOP) {
        loop_of(start)->BodyStmts = s;
      } else {
        TrNumberedError(__FILE_NAME__, 9);
      }
    }
  }
  st(s)->StPrev = p;
  st(s)->StNext = t;
  st(t)->StPrev = s;
}

void InsertStmtAfter(uint32_t s, uint32_t t) {
  uint32_t q = st(t)->StNext;
  st(s)->StPrev = t;
  st(s)->StNext = q;
  if (q) st(q)->StPrev = s;
  st(t)->StNext = s;
}

void PrintLoopBody(const LoopBody& b) {
  listing_printf("%s", TRT_(UnrBodyHead));
  listing_printf("%s", TRT_(UnrBodyRule));
  for (uint32_t s : b.st)
    listing_printf(TRT_(UnrBodyLine), (int)s, s ? (int)st(s)->StPrev : 0, s ? (int)st(s)->StNext : 0);
  listing_flush();
}
