// The Analyzer's per-statement records and the tree-height reduction's text
// table.
#include "opt/analyze/stmtinfo.h"

#include <algorithm>
#include <unordered_map>

#include "hil/hiltext.h"
#include "opt/analyze/analyze.h"

namespace {

// Keeps facts about statements that several passes share: which arrays have the extent of a loop's
// trip count, and the Scalarizer's marks when the statement table is rebuilt. A loop's record
// counts only while the loop's FinalVal equals the one stored with it, which current_extent checks
// for both comparing and joining. The map is keyed by bare statement numbers, so it must be
// cleared between units.
struct LoopExtent {
  uint32_t final_value = 0;
  std::vector<LoopExtentArray> arrays;
};
std::unordered_map<uint32_t, LoopExtent> loop_extents;

HilLoopStmt* loop_stmt(HilStmtId s) {
  // A number past the statement table is rejected before hilStmt is asked for it.
  HilStmt* x = s && hilComP && s.raw() <= (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex ? hilStmt(s.raw()) : nullptr;
  return x && x->STMT_KIND == STMT_KIND_LOOP ? reinterpret_cast<HilLoopStmt*>(x) : nullptr;
}

// The record of a loop whose final value is still the recorded one.
const LoopExtent* current_extent(HilStmtId s) {
  auto e = loop_extents.find(s.raw());
  HilLoopStmt* l = loop_stmt(s);
  if (e == loop_extents.end() || !l || !l->FinalVal || l->FinalVal != e->second.final_value) return nullptr;
  return &e->second;
}

}  // namespace

void AnRecordLoopExtent(HilStmtId loop, std::vector<LoopExtentArray> arrays) {
  HilLoopStmt* l = loop_stmt(loop);
  if (!l || arrays.empty()) return;
  loop_extents[loop.raw()] = LoopExtent{l->FinalVal, std::move(arrays)};
}

bool AnLoopExtentsMeet(HilStmtId a, HilStmtId b) {
  const LoopExtent* x = current_extent(a);
  const LoopExtent* y = current_extent(b);
  if (!x || !y) return false;
  for (const LoopExtentArray& p : x->arrays)
    for (const LoopExtentArray& q : y->arrays)
      if (p == q) return true;
  return false;
}

void AnJoinLoopExtents(HilStmtId kept, HilStmtId gone) {
  const LoopExtent* g = current_extent(gone);
  auto k = loop_extents.find(kept.raw());
  if (!g || k == loop_extents.end() || !current_extent(kept)) return;
  // The list is copied first because kept and gone may be the same loop, and push_back would then
  // grow the vector being read.
  std::vector<LoopExtentArray> more = g->arrays;
  for (const LoopExtentArray& p : more)
    if (std::find(k->second.arrays.begin(), k->second.arrays.end(), p) == k->second.arrays.end())
      k->second.arrays.push_back(p);
}

void AnLoopExtentsReset() { loop_extents.clear(); }

StmtInfo* AnStmtInfo(HilStmtId s) {
  if (!AnState.StmtTable || !hilComP || !s || s.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex) return nullptr;
  return static_cast<StmtInfo*>(AnState.StmtTable->Base) + s.raw();
}

void StmtInfoCarryMarks(const HilParallelTable* from, HilParallelTable* to) {
  if (!from || !to || !hilComP) return;
  auto* a = static_cast<const StmtInfo*>(from->Base);
  auto* b = static_cast<StmtInfo*>(to->Base);
  uint32_t n = (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex;
  // Number 0 means no statement, so the walk starts at 1; both tables must reach MaxIndex.
  for (uint32_t s = 1; s <= n; ++s) {
    b[s].Flags |= a[s].Flags & SI_REDUCTION;
    // A word already set in the new table wins over the old one.
    if (!b[s].ScalarizerWord) b[s].ScalarizerWord = a[s].ScalarizerWord;
  }
}

void AnTextChildren(uint32_t t, std::vector<uint32_t>& out) {
  out.clear();
  AnEachTextChild(t, [&](uint32_t k) { out.push_back(k); });
}
