// The SSA records: the store of the current form, the context that makes a
// form current, the field queries over the five record layouts, the chain
// iterators, the dead-reference tests and the def-use walks.
#include <cstring>
#include <memory>
#include <vector>

#include "hil/hilrec.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/ssaint.h"

using namespace ssa_int;

const SsaFlagName SsaFlagNames[24] = {
    {0x1, "_Def_"},          {0x2, "_Pres_"},       {0x4, "_HasAlias_"},     {0x8, "_MustAlias_"},
    {0x10, "_Alias_"},       {0x20, ""},            {0x40, "_Renamable_"},   {0x80, ""},
    {0x100, "_PhiRef_"},     {0x200, "_PhiParam_"}, {0x400, "_Immediate_"},  {0x800, "_Constant_"},
    {0x1000, ""},            {0x2000, "_LoopEntry_"}, {0x4000, "_LoopExit_"}, {0x8000, ""},
    {0x10000, "_IPA_"},      {0x20000, "_CommonBlock_"}, {0x40000, "_CommonPara_"}, {0x80000, "_Structure_"},
    {0x100000, "_SmushAlias_"}, {0x200000, "_SmushIPA_"}, {0x400000, ""}, {0x800000, ""},
};

namespace {

uint32_t g_zero[SSA_RECORD_WORDS];
DIRECTED_GRAPH* g_cfg;  // the graph the form was built on
// The visit marks of each install (they live as long as the form).
std::vector<std::unique_ptr<uint32_t[]>> g_marks;

// Walk state.
bool g_alias_filter;
uint32_t g_alias_key;
uint32_t g_walk_start;
SsaCallback g_visit, g_prune;
int g_phi_mode, g_du_mode;

}  // namespace

uint32_t* SsaRec(uint32_t id) {
  if (id == 0 || id >= SsaIdCount || !SsaNodeArray || !SsaNodeArray[id]) return g_zero;
  return SsaNodeArray[id];
}

void SsaInstallContext(const SsaContext& c0, DIRECTED_GRAPH* cfg) {
  SsaContext& c = const_cast<SsaContext&>(c0);
  g_marks.emplace_back(new uint32_t[c.IdCount ? c.IdCount : 1]());
  c.VisitMarks = g_marks.back().get();
  SsaSwitchContext(c);
  g_cfg = cfg;
}

void SsaSwitchContext(const SsaContext& c) {
  SsaNodeArray = c.NodeArray;
  SsaIdCount = c.IdCount;
  SsaTextRefs = c.TextRefs;
  SsaVarHeads = c.VarHeads;
  SsaBlockHeads = c.BlockHeads;
  SsaConstList = c.ConstList;
  SsaTextCount = c.TextCount;
  SsaVarCount = c.VarCount;
  SsaNodeCount = c.NodeCount;
  SsaVisitMarks = c.VisitMarks;
  SsaDefaultPrune = nullptr;
}

// Called by the build when it frees the previous form.
void SsaForgetMarks() {
  g_cfg = nullptr;
  g_marks.clear();
  SsaVisitMarks = nullptr;
}

// ---------------------------------------------------------------------------
// Dead references.

int SsaNodeIsDead(uint32_t node) {
  if (!g_cfg || !CfgNodeInUse(g_cfg, (int32_t)node)) return 1;
  return (CfgNode(g_cfg, (int32_t)node)->flags & CFG_LIVE) ? 0 : 1;
}
int SsaEdgeIsDead(uint32_t edge) {
  if (!g_cfg || edge == 0 || (int32_t)edge > g_cfg->max_edges || g_cfg->edges[edge].free) return 1;
  return SsaNodeIsDead((uint32_t)g_cfg->edges[edge].source);
}
int SsaIsDeadRef(uint32_t id) {
  if (id == 0) return 1;
  uint32_t* r = SsaRec(id);
  if (r == g_zero) return 1;
  if (r[ssaw::FLAGS] & SSA_DEAD) return 1;
  if (!SsaNodeIsDead(SsaGetBlock(id))) return 0;
  r[ssaw::FLAGS] |= SSA_DEAD;
  return 1;
}
static bool dead(uint32_t id) { return DeadNodeSkipping && SsaIsDeadRef(id); }

// ---------------------------------------------------------------------------
// Field queries.

uint32_t SsaGetVar(uint32_t id) {
  uint32_t* r = SsaRec(id);
  switch (kind(r)) {
    case SSA_PHIPARAM: return SsaGetVar(r[ssaw::P_LHS]);
    case SSA_CONST: return 0;
    default: return r[ssaw::VAR];
  }
}
uint32_t SsaGetBlock(uint32_t id) {
  uint32_t* r = SsaRec(id);
  switch (kind(r)) {
    case SSA_ALIAS_REC: return SsaGetBlock(r[ssaw::A_ORGREF]);
    case SSA_PHIPARAM: return SsaGetBlock(r[ssaw::P_LHS]);
    default: return w_block(r);
  }
}
uint32_t SsaGetText(uint32_t id) {
  uint32_t* r = SsaRec(id);
  if (kind(r) == SSA_ALIAS_REC) return SsaGetText(r[ssaw::A_ORGREF]);
  return w_text(r);
}
uint32_t SsaGetReaching(uint32_t id) {
  uint32_t c = w_reaching(SsaRec(id));
  return dead(c) ? 0 : c;
}
uint32_t SsaGetReachingDef(uint32_t id) {
  uint32_t c = w_reachingdef(SsaRec(id));
  return dead(c) ? 0 : c;
}
uint32_t SsaFirstReached(uint32_t id) {
  uint32_t* r = SsaRec(id);
  return kind(r) == SSA_PHIPARAM ? 0 : w_reached(r);
}
uint32_t SsaNextSib(uint32_t id) {
  uint32_t s = w_sib(SsaRec(id));
  while (s && dead(s)) s = w_sib(SsaRec(s));
  return s;
}
uint32_t SsaGetLhs(uint32_t id) {
  uint32_t* r = SsaRec(id);
  switch (kind(r)) {
    case SSA_ALIAS_REC: return SsaRec(r[ssaw::A_ORGREF])[ssaw::LHS];
    case SSA_PHIREF: return 0;
    default: return w_lhs(r);
  }
}
uint32_t SsaGetRhs(uint32_t id) {
  uint32_t* r = SsaRec(id);
  return (kind(r) == SSA_REGULAR || kind(r) == SSA_PHIREF) ? r[ssaw::RHS] : 0;
}
uint32_t SsaGetArity(uint32_t id) {
  uint32_t* r = SsaRec(id);
  return (kind(r) == SSA_REGULAR || kind(r) == SSA_PHIREF) ? r[ssaw::ARITY] : 0;
}
uint32_t SsaPhiParamEdge(uint32_t id) {
  uint32_t* r = SsaRec(id);
  return kind(r) == SSA_PHIPARAM ? r[ssaw::P_EDGE] : 0;
}
uint32_t SsaGetSmush(uint32_t id) { return w_smush(SsaRec(id)); }
uint32_t SsaNextRefOfText(uint32_t id) {
  uint32_t* r = SsaRec(id);
  return kind(r) == SSA_REGULAR ? r[ssaw::TEXTNEXT] : 0;
}
uint32_t SsaNextRefOfVar(uint32_t id) {
  for (uint32_t* r = SsaRec(id);;) {
    SsaKind k = kind(r);
    if (k == SSA_PHIPARAM || k == SSA_CONST) return 0;
    uint32_t n = r[ssaw::VARNEXT];
    if (!n) return 0;
    if (!dead(n)) return n;
    r = SsaRec(n);
  }
}
uint32_t SsaGetAliasParam(uint32_t id) {
  uint32_t* r = SsaRec(id);
  return (kind(r) == SSA_REGULAR && (r[ssaw::FLAGS] & SSA_HAS_ALIAS)) ? r[ssaw::ALIASPARAM] : 0;
}
uint32_t SsaNextLiveConst(uint32_t id) {
  for (uint32_t c = id; c; c = SsaRec(c)[ssaw::C_CONSTNEXT]) {
    if (kind(SsaRec(c)) != SSA_CONST) return 0;
    if (!SsaIsDeadRef(c)) return c;
  }
  return 0;
}

namespace {
uint32_t block_from(uint32_t id, bool want_def) {
  for (uint32_t c = id; c; c = SsaRec(c)[ssaw::BLOCKNEXT])
    if (is_def(SsaRec(c)) == want_def) return c;
  return 0;
}
uint32_t text_from(uint32_t id, bool want_def) {
  for (uint32_t c = id; c; c = SsaRec(c)[ssaw::TEXTNEXT])
    if (is_def(SsaRec(c)) == want_def) return c;
  return 0;
}
uint32_t block_head(uint32_t node) { return (SsaBlockHeads && node < SsaNodeCount) ? SsaBlockHeads[node] : 0; }
uint32_t text_head(uint32_t t) { return (SsaTextRefs && t < SsaTextCount) ? SsaTextRefs[t] : 0; }
}  // namespace

uint32_t SsaFirstDefInBlock(uint32_t node) { return block_from(block_head(node), true); }
uint32_t SsaNextDefInBlock(uint32_t id) { return id ? block_from(SsaRec(id)[ssaw::BLOCKNEXT], true) : 0; }
uint32_t SsaFirstUseInBlock(uint32_t node) { return block_from(block_head(node), false); }
uint32_t SsaNextUseInBlock(uint32_t id) { return id ? block_from(SsaRec(id)[ssaw::BLOCKNEXT], false) : 0; }
uint32_t SsaFirstDefOfText(uint32_t t) { return text_from(text_head(t), true); }
uint32_t SsaNextDefOfText(uint32_t id) { return id ? text_from(SsaRec(id)[ssaw::TEXTNEXT], true) : 0; }
uint32_t SsaFirstUseOfText(uint32_t t) { return text_from(text_head(t), false); }
uint32_t SsaNextUseOfText(uint32_t id) { return id ? text_from(SsaRec(id)[ssaw::TEXTNEXT], false) : 0; }
uint32_t SsaFirstCommonRefOfText(uint32_t t) {
  for (uint32_t c = text_head(t); c; c = SsaRec(c)[ssaw::TEXTNEXT])
    if (SsaRec(c)[ssaw::FLAGS] & SSA_COMMON_BLOCK) return c;
  return 0;
}
uint32_t SsaFirstAliasedRefOfText(uint32_t t) {
  for (uint32_t c = text_head(t); c; c = SsaRec(c)[ssaw::TEXTNEXT])
    if (SsaRec(c)[ssaw::FLAGS] & SSA_HAS_ALIAS) return c;
  return 0;
}
uint32_t SsaIoDefOfStmt(uint32_t s) { return (SsaIoDefs && s < SsaStmtCount) ? SsaIoDefs[s] : 0; }
uint32_t SsaRhsWord(uint32_t id) { return SsaRec(id)[7]; }
uint32_t SsaAssignLhs(uint32_t t) {
  HilText* x = hilText(t);
  if (x && x->OpCode == OP_ASSIGN) return hilTxOpnds(x)[0];
  return t;
}
int SsaMarkRenamable(uint32_t id) {
  uint32_t* r = SsaRec(id);
  if (r == g_zero) return 0;
  if (r[ssaw::FLAGS] & (SSA_HAS_ALIAS | SSA_ALIAS)) r[ssaw::FLAGS] &= ~SSA_RENAMABLE;
  else r[ssaw::FLAGS] |= SSA_RENAMABLE;
  r[ssaw::FLAGS] |= SSA_RENAME_DECIDED;
  return (r[ssaw::FLAGS] & SSA_RENAMABLE) ? 1 : 0;
}
uint32_t SsaSmushEntry(uint32_t smush, int k) {
  const uint32_t* s = SsaSmushRecord(smush);
  if (!s || k < 0 || k > 4) return 0;
  uint32_t mask = s[0];
  if (!(mask & (1u << k))) return 0;
  int pos = 1;
  for (int b = 0; b < k; ++b)
    if (mask & (1u << b)) ++pos;
  return s[pos];
}

// ---------------------------------------------------------------------------
// Walks.

void SsaNewVisitMark(uint32_t start) {
  if (SsaVisitGeneration >= 2147483647u) {
    if (SsaVisitMarks) memset(SsaVisitMarks, 0, sizeof(uint32_t) * SsaIdCount);
    SsaVisitGeneration = 0;
  }
  ++SsaVisitGeneration;
  uint32_t* r = SsaRec(start);
  g_alias_filter = kind(r) == SSA_ALIAS_REC;
  g_alias_key = g_alias_filter ? r[ssaw::A_GROUP] : 0;
  g_walk_start = start;
  SsaWalkSmushUse = SsaWalkSmushDef = 0;
}

namespace {

bool marked(uint32_t id) { return !SsaVisitMarks || id >= SsaIdCount || SsaVisitMarks[id] >= SsaVisitGeneration; }
void mark(uint32_t id) {
  if (SsaVisitMarks && id < SsaIdCount) SsaVisitMarks[id] = SsaVisitGeneration;
}

bool filter(uint32_t id, bool alias_test = true) {
  uint32_t* r = SsaRec(id);
  uint32_t f = r[ssaw::FLAGS];
  if (g_du_mode == 0 && !(f & SSA_DEF)) return false;
  if (g_du_mode == 1 && (f & SSA_DEF)) return false;
  bool phi = f & (SSA_PHI_REF | SSA_PHI_PARAM);
  if (g_phi_mode == 0 && phi) return false;
  if (g_phi_mode == 2 && !phi) return false;
  if (alias_test && g_alias_filter && kind(r) == SSA_ALIAS_REC && r[ssaw::A_GROUP] != g_alias_key) return false;
  return true;
}

void note_smush(uint32_t id, bool backward) {
  uint32_t s = SsaGetSmush(id);
  if (!s || (SsaWalkSmushUse && SsaWalkSmushDef)) return;
  if (backward) {
    if (!SsaWalkSmushUse && SsaSmushEntry(s, 0)) SsaWalkSmushUse = s;
    if (!SsaWalkSmushDef && (SsaSmushEntry(s, 1) || (g_du_mode == 0 && SsaSmushEntry(s, 2)))) SsaWalkSmushDef = s;
  } else {
    if (!SsaWalkSmushUse && SsaSmushEntry(s, 3)) SsaWalkSmushUse = s;
    if (!SsaWalkSmushDef && SsaSmushEntry(s, 4)) SsaWalkSmushDef = s;
  }
}

bool killing(uint32_t id) {
  uint32_t f = SsaFlags(id);
  return (f & SSA_DEF) && !(f & (SSA_PRES | SSA_PHI_REF));
}
int prune(uint32_t id) { return g_prune ? g_prune(id) : 0; }

// The walks recurse along the def-use structure; the visit marks bound
// each walk to one visit per record.
int back_refs(uint32_t r) {
  uint32_t* rec = SsaRec(r);
  if (kind(rec) == SSA_PHIREF) {
    uint32_t first = rec[ssaw::RHS], n = rec[ssaw::ARITY];
    for (uint32_t p = first; p < first + n; ++p) {
      if (DeadNodeSkipping && SsaEdgeIsDead(SsaPhiParamEdge(p))) continue;
      if (marked(p)) continue;
      mark(p);
      if (filter(p)) {
        note_smush(p, true);
        if (prune(p)) continue;
        if (int v = g_visit ? g_visit(p) : 0) return v;
      }
      if (int v = back_refs(p)) return v;
    }
    return 0;
  }
  uint32_t c = w_reaching(rec);
  if (!c || marked(c) || dead(c)) return 0;
  mark(c);
  if (filter(c)) {
    note_smush(r, true);
    if (prune(c)) return 0;
    if (int v = g_visit ? g_visit(c) : 0) return v;
  }
  if (killing(c)) return 0;
  return back_refs(c);
}

int back_defs(uint32_t r) {
  uint32_t* rec = SsaRec(r);
  if (kind(rec) == SSA_PHIREF) {
    uint32_t first = rec[ssaw::RHS], n = rec[ssaw::ARITY];
    for (uint32_t p = first; p < first + n; ++p) {
      if (dead(p) || marked(p)) continue;
      mark(p);
      if (int v = back_defs(p)) return v;
    }
    return 0;
  }
  uint32_t c = w_reachingdef(rec);
  if (!c || marked(c) || dead(c)) return 0;
  mark(c);
  note_smush(r, true);
  if (filter(c)) {
    if (prune(c)) return 0;
    if (int v = g_visit ? g_visit(c) : 0) return v;
  }
  if (SsaFlags(c) & (SSA_PRES | SSA_PHI_REF)) return back_defs(c);
  return 0;
}

int forward(uint32_t r) {
  uint32_t* rec = SsaRec(r);
  if (kind(rec) == SSA_PHIPARAM) return 0;
  uint32_t c = w_reached(rec);
  while (c && !marked(c)) {
    mark(c);
    uint32_t* cr = SsaRec(c);
    bool param = kind(cr) == SSA_PHIPARAM;
    if (param && DeadNodeSkipping && SsaEdgeIsDead(cr[ssaw::P_EDGE])) {
      c = SsaNextSib(c);
      continue;
    }
    note_smush(c, false);
    bool skip = false;
    if (filter(c)) {
      if (prune(c)) skip = true;
      else if (int v = g_visit ? g_visit(c) : 0) return v;
    }
    if (!skip && !killing(c) && !(SsaReverseFlag && !is_def(cr))) {
      if (int v = forward(c)) return v;
      if (param) {
        uint32_t g = cr[ssaw::P_LHS];
        if (g && !marked(g)) {
          mark(g);
          note_smush(g, false);
          if (!prune(g)) {
            if (filter(g, false))
              if (int v = g_visit ? g_visit(g) : 0) return v;
            if (int v = forward(g)) return v;
          }
        }
      }
    }
    if (kind(cr) == SSA_PHIREF) break;
    c = SsaNextSib(c);
  }
  return 0;
}

int start(uint32_t id, SsaCallback visit, SsaCallback pr, int phi_mode, int du_mode) {
  SsaNewVisitMark(id);
  g_visit = visit;
  g_prune = pr;
  g_phi_mode = phi_mode;
  g_du_mode = du_mode;
  return 0;
}

}  // namespace

int SsaWalkReachingDefs(uint32_t id, SsaCallback visit, SsaCallback pr, int phi_mode) {
  if (!id) return 0;
  start(id, visit, pr, phi_mode, 0);
  return back_defs(id);
}
int SsaWalkReachingUses(uint32_t id, SsaCallback visit, SsaCallback pr, int phi_mode) {
  if (!id) return 0;
  start(id, visit, pr, phi_mode, 1);
  return back_refs(id);
}
int SsaWalkReachingRefs(uint32_t id, SsaCallback visit, SsaCallback pr, int phi_mode) {
  if (SsaReverseFlag) return -1;
  if (!id) return 0;
  start(id, visit, pr, phi_mode, 2);
  return back_refs(id);
}
int SsaWalkReachedDefs(uint32_t id, SsaCallback visit, SsaCallback pr, int phi_mode) {
  if (!id) return 0;
  start(id, visit, pr, phi_mode, 0);
  return forward(id);
}
int SsaWalkReachedUses(uint32_t id, SsaCallback visit, SsaCallback pr, int phi_mode) {
  if (!id) return 0;
  start(id, visit, pr, phi_mode, 1);
  return forward(id);
}
int SsaWalkReachedRefs(uint32_t id, SsaCallback visit, SsaCallback pr, int phi_mode) {
  if (!id) return 0;
  if (SsaReverseFlag) return -1;
  start(id, visit, pr, phi_mode, 2);
  return forward(id);
}
