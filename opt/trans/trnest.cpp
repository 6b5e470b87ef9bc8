// The per-loop records of the transformation passes for the current run.
#include "opt/trans/trnest.h"

#include <unordered_map>

namespace {
std::unordered_map<const LstNode*, TrNestInfo> g_nests;
}

TrNestInfo& TrNest(LstNode* n) { return g_nests[n]; }

TrNestInfo* TrNestIfAny(LstNode* n) {
  auto it = g_nests.find(n);
  return it == g_nests.end() ? nullptr : &it->second;
}

void TrNestReset() { g_nests.clear(); }
