// The construction of the SSA form: the record store of a build, the
// linking of each new reference to the previous reference of its variable
// in its CFG node (with the bookkeeping of the smush references that stand
// for many variables at once), phi placement on the iterated dominance
// frontiers, and the renaming over the dominator tree.
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/anaset.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/ssaint.h"
#include "opt/analyze/stmtinfo.h"

using namespace ssa_int;

// Turns the statements of a flow graph into numbered reference records and hands out pointers into
// vectors owned here, which last at most until the next BuildSSA or SsaRelease. BuildSSA works in
// fixed stages: reset, statement references through LinkReference, phis, renaming. LinkReference
// joins references inside one CFG node; a RefPtr per variable and node keeps the ends of that
// local chain, and the renaming walk uses those ends to join the nodes. Phis must come after the
// statement references, since the walk expects them at the front of each block chain. The form
// outlives the build, while the RefPtr tables are dropped at its end.
void SsaForgetMarks();

namespace {

constexpr uint32_t kChunk = 1024;  // records per chunk

// The store of the current form.
std::vector<std::unique_ptr<uint32_t[]>> g_chunks;
// Starting at kChunk makes the first request allocate a chunk, so an empty g_chunks needs no test
// of its own.
uint32_t g_chunk_used = kChunk;
// Maps an id to its record. The records live in the chunks and do not move when this vector grows;
// only the array of pointers does, which is why sync_array republishes it.
std::vector<uint32_t*> g_nodes;
std::vector<uint32_t> g_smush;       // smush records: mask, entries
std::vector<mod_use_range> g_ranges;
std::vector<uint32_t> g_text_refs, g_var_heads, g_block_heads, g_io_defs;
// Sits at index 0 of g_nodes, so that id 0 can mean no reference and real ids start at 1.
uint32_t g_zero_rec[SSA_RECORD_WORDS];

// The build's tables.
struct RefPtr {
  uint32_t var, node;
  // first and last are the ends of the node's local chain. first_other is the earliest reference
  // whose kind (use or definition) differs from that of first, so first and first_other together
  // tell whether the node holds a definition.
  uint32_t first, first_other, last, last_use, last_def;
  // Smush references met since the variable's last own reference, waiting to be recorded on its
  // next one. pend_def_first outlives intervening uses and is cleared by the next definition.
  uint32_t pend_use, pend_def, pend_def_first;
  RefPtr* next_of_var;
  RefPtr* next_of_node;
};
std::vector<std::unique_ptr<RefPtr[]>> g_rp_chunks;
uint32_t g_rp_used = kChunk;
std::unordered_map<uint64_t, RefPtr*> g_rp_hash;
std::vector<RefPtr*> g_var_rps, g_node_rps;
std::vector<uint32_t> g_common_heads;
// Holds, per CFG node, the generation (g_phi_gen) that last reached it, so moving on to the next
// variable costs one increment and no clearing.
std::vector<uint32_t> g_phi_mark;
uint32_t g_phi_gen;
int g_defs_only_reverse;
bool g_building;

void sync_array() {
  SsaNodeArray = g_nodes.data();
  SsaIdCount = (uint32_t)g_nodes.size();
}

RefPtr* new_rp() {
  if (g_rp_used == kChunk) {
    g_rp_chunks.emplace_back(new RefPtr[kChunk]());
    g_rp_used = 0;
  }
  return &g_rp_chunks.back()[g_rp_used++];
}

// Node in the high half, variable in the low half: variable 20 in node 3 gives 0x300000014.
uint64_t rp_key(uint32_t var, uint32_t node) { return ((uint64_t)node << 32) | var; }
RefPtr* find_rp(uint32_t var, uint32_t node) {
  auto it = g_rp_hash.find(rp_key(var, node));
  return it == g_rp_hash.end() ? nullptr : it->second;
}

// Reserves a third more than asked for, so a run of new variables does not resize each time: n =
// 100 gives 134 slots. SsaVarHeads is set again because a resize may move the heads.
void grow_vars(uint32_t n) {
  if (g_var_heads.size() < n) g_var_heads.resize(n + n / 3 + 1, 0);
  if (g_var_rps.size() < n) g_var_rps.resize(n + n / 3 + 1, nullptr);
  SsaVarHeads = g_var_heads.data();
}

// Names the pseudo variable whose smush references stand for v: 12 for external classes and for
// numbers past the dictionary, 13 for dummy arguments, 1 for the rest. Numbers up to 17 belong to
// no group and give 0. The range test comes first, so hilDict is not asked about a number beyond
// the dictionary.
uint32_t allvar_group(uint32_t v) {
  if (v > SsaDictCount) return 12;
  if (v <= 17) return 0;
  HilDict* d = hilDict(v);
  if (!d || d->DictKind != DICT_KIND_VARIABLE) return 1;
  switch (hilVar(v)->CLASS) {
    case CLASS_EXT_DEF: case CLASS_EXT_MDEF: case CLASS_EXT_REF: return 12;
    case CLASS_DUMMY_ARG: return 13;
    default: return 1;
  }
}

bool is_smush(uint32_t id) { return SsaFlags(id) & (SSA_SMUSH_ALIAS | SSA_SMUSH_IPA); }
// A smush entry for R: 0 when absent or made on behalf of R itself.
uint32_t smush_for(uint32_t s, uint32_t r) {
  if (!s) return 0;
  if ((SsaFlags(s) & SSA_SMUSH_ALIAS) && SsaRec(s)[ssaw::LHS] == r) return 0;
  return s;
}

// Call this after a reference joins the chain. It does not touch last_def or pend_*, which
// LinkReference maintains itself.
void update_last(RefPtr* p, uint32_t r) {
  p->last = r;
  if (!is_def(SsaRec(r))) p->last_use = r;
  if (!p->first_other && is_def(SsaRec(r)) != is_def(SsaRec(p->first))) p->first_other = r;
}

// Tells the ordinary variables already seen in the current node that smush reference s has
// happened. A smush on variable 1 concerns all of them; one on 12 or 13 concerns just the members
// of that group. Variables first seen later in the node pick it up from the group's RefPtr in
// LinkReference.
void note_smush(uint32_t s) {
  uint32_t c = SsaRec(s)[ssaw::VAR];
  uint32_t n = SsaCurNode < g_node_rps.size() ? SsaCurNode : 0;
  bool def = is_def(SsaRec(s));
  for (RefPtr* p = g_node_rps[n]; p; p = p->next_of_node) {
    if (p->var <= 17) continue;
    if (c != 1 && c != allvar_group(p->var)) continue;
    uint32_t l = p->last;
    // A smush made on behalf of this very reference says nothing new about it.
    if ((SsaFlags(s) & SSA_SMUSH_ALIAS) && SsaRec(s)[ssaw::LHS] == l) continue;
    if (def) {
      // Just the first smush definition after l becomes its POST entry (slot 4). Later ones move
      // pend_def forward, so the variable's next reference sees the nearest one before it.
      if (!p->pend_def) {
        uint32_t e[5] = {0, 0, 0, 0, s};
        SsaSetSmush(l, e, true);
      }
      p->pend_def = s;
      if (!p->pend_def_first) p->pend_def_first = s;
    } else {
      // Same scheme for uses: the first goes into slot 3 of l, the latest waits in pend_use.
      if (p->pend_use) {
        p->pend_use = s;
      } else {
        uint32_t e[5] = {0, 0, 0, s, 0};
        SsaSetSmush(l, e, true);
        p->pend_use = s;
      }
    }
  }
}

// The POST entries of a phi from its group's refPointer: the first smush
// use and definition, found among its first reference and firstOther.
void phi_post_smush(uint32_t r, RefPtr* q) {
  uint32_t use = 0, def = 0;
  for (uint32_t x : {q->first, q->first_other}) {
    if (!x) continue;
    if (is_def(SsaRec(x))) { if (!def) def = x; }
    else if (!use) use = x;
  }
  uint32_t e[5] = {0, 0, 0, smush_for(use, r), smush_for(def, r)};
  SsaSetSmush(r, e, false);
}

// Declared ahead because it calls LinkReference, which is defined between here and its body.
void place_phis(RefPtr* p, uint32_t n);

}  // namespace

void SsaGrowVars(uint32_t n) { grow_vars(n); }

// Range numbers are 1-based, so 0 and numbers past the end give null. The pointer goes into a
// vector and is invalid once another range is added.
mod_use_range* SsaRange(uint32_t r) { return (r && r <= g_ranges.size()) ? &g_ranges[r - 1] : nullptr; }
const uint32_t* SsaSmushRecord(uint32_t s) { return (s && s <= g_smush.size()) ? &g_smush[s - 1] : nullptr; }

uint32_t SsaNewRange(uint32_t lo, uint32_t hi, const uint32_t* carried, uint32_t next) {
  // The values are copied into m before the push, so carried may point into g_ranges itself.
  mod_use_range m{lo, hi, {carried ? carried[0] : 0, carried ? carried[1] : 0}, next};
  g_ranges.push_back(m);
  return (uint32_t)g_ranges.size();
}

// Writes a new smush record and points reference id at it. Slots 0 to 2 hold the smush use, the
// latest and the first smush definition before the reference; slots 3 and 4 the first use and
// definition after it. With keep, a zero entry means "leave as it was". The old record is not
// changed but abandoned, since a record's length depends on its mask.
void SsaSetSmush(uint32_t id, const uint32_t entries[5], bool keep) {
  uint32_t* r = SsaRec(id);
  uint32_t& w = w_smush(r);
  uint32_t e[5];
  // Old entries must be read here, before w is redirected to the new record.
  for (int k = 0; k < 5; ++k) e[k] = entries[k] ? entries[k] : (keep ? SsaSmushEntry(w, k) : 0);
  uint32_t mask = 0;
  for (int k = 0; k < 5; ++k)
    if (e[k]) mask |= 1u << k;
  // With keep, an empty mask means there was nothing before either, so w can stay.
  if (!mask) {
    if (!keep) w = 0;
    return;
  }
  // The handle is the index plus one, so that 0 means no record. Entries 5 in slot 1 and 7 in slot
  // 3 are stored as mask 10 (binary 01010) followed by 5 and 7.
  uint32_t at = (uint32_t)g_smush.size() + 1;
  g_smush.push_back(mask);
  for (int k = 0; k < 5; ++k)
    if (e[k]) g_smush.push_back(e[k]);
  w = at;
}

uint32_t SsaNextId() { return (uint32_t)g_nodes.size(); }

// Ids are handed out consecutively, and place_phis depends on that to find the parameters of a
// phi. The chunk is zeroed when allocated, so fields the caller leaves unset read as 0.
uint32_t SsaNewRecord(uint32_t flags) {
  if (g_chunk_used == kChunk) {
    g_chunks.emplace_back(new uint32_t[(size_t)kChunk * SSA_RECORD_WORDS]());
    g_chunk_used = 0;
  }
  uint32_t* r = &g_chunks.back()[(size_t)g_chunk_used++ * SSA_RECORD_WORDS];
  uint32_t id = (uint32_t)g_nodes.size();
  r[ssaw::ID] = id;
  r[ssaw::FLAGS] = flags;
  g_nodes.push_back(r);
  sync_array();
  return id;
}

// The returned reference goes into a vector, so use it before another call that may grow the
// table.
uint32_t& SsaCommonHead(uint32_t text) {
  if (text >= g_common_heads.size()) g_common_heads.resize(text + 1, 0);
  return g_common_heads[text];
}

// Enters a finished record into the chains by text, common block, block and variable, then into
// the local chain of its node. VAR, BLOCK, TEXT and the flags must be set before the call. New
// entries go to the head of the first four chains, so these run from newest to oldest.
void LinkReference(uint32_t id) {
  uint32_t* r = SsaRec(id);
  SsaKind k = kind(r);
  // Constants and phi parameters have no place in a node's order; the parameters are linked in
  // post_visit.
  if (k == SSA_CONST || k == SSA_PHIPARAM) return;
  if (k == SSA_REGULAR && r[ssaw::TEXT] && r[ssaw::TEXT] < g_text_refs.size()) {
    r[ssaw::TEXTNEXT] = g_text_refs[r[ssaw::TEXT]];
    g_text_refs[r[ssaw::TEXT]] = id;
  }
  if (k == SSA_REGULAR && (r[ssaw::FLAGS] & SSA_COMMON_BLOCK)) {
    uint32_t& h = SsaCommonHead(r[ssaw::TEXT]);
    r[ssaw::COMMONNEXT] = h;
    h = id;
  }
  if (k != SSA_ALIAS_REC && r[ssaw::BLOCK] < g_block_heads.size()) {
    r[ssaw::BLOCKNEXT] = g_block_heads[r[ssaw::BLOCK]];
    g_block_heads[r[ssaw::BLOCK]] = id;
  }
  uint32_t v = r[ssaw::VAR];
  if (!v) return;
  grow_vars(v + 1);
  r[ssaw::VARNEXT] = g_var_heads[v];
  g_var_heads[v] = id;

  // Alias records are not in a block chain, and their node is the one being built.
  uint32_t node = k == SSA_ALIAS_REC ? SsaCurNode : r[ssaw::BLOCK];
  // A reference outside the graph keeps its text and variable chains but gets no local links.
  if (node >= g_node_rps.size()) return;
  RefPtr* p = find_rp(v, node);
  bool def = is_def(r);
  if (!p) {
    p = new_rp();
    *p = RefPtr{};
    p->var = v;
    p->node = node;
    p->first = p->last = id;
    if (def) p->last_def = id;
    else p->last_use = id;
    g_rp_hash[rp_key(v, node)] = p;
    p->next_of_var = g_var_rps[v];
    g_var_rps[v] = p;
    p->next_of_node = g_node_rps[node];
    g_node_rps[node] = p;
    // A smush reference carries no smush entries of its own; it is passed on to the variables it
    // stands for.
    if (is_smush(id)) {
      note_smush(id);
      return;
    }
    uint32_t g = allvar_group(v);
    // The variable has no pending smush references yet, so those that came earlier in this node
    // are read from the group's own RefPtr.
    RefPtr* q = g ? find_rp(g, node) : nullptr;
    if (q) {
      if (k == SSA_PHIREF) {
        phi_post_smush(id, q);
      } else {
        uint32_t e[5] = {smush_for(q->last_use, id), smush_for(q->last_def, id), smush_for(q->last_def, id), 0, 0};
        SsaSetSmush(id, e, false);
      }
    }
    return;
  }
  if (is_smush(id)) {
    uint32_t l = p->last;
    w_reaching(r) = l;
    // Nearest definition before r in this node: the previous reference if it defines, else
    // whatever reaches that one. A 0 means none so far, and pre_visit fills it in later.
    w_reachingdef(r) = is_def(SsaRec(l)) ? l : w_reachingdef(SsaRec(l));
    w_reached(SsaRec(l)) = id;
    update_last(p, id);
    if (def) p->last_def = id;
    note_smush(id);
    return;
  }
  if (k == SSA_PHIREF) {
    // Phis are created after the statement references but belong before them, so the phi goes in
    // front of the old first reference. last and last_use stay as they are.
    uint32_t f = p->first;
    p->first = id;
    w_reaching(SsaRec(f)) = id;
    w_reachingdef(SsaRec(f)) = id;
    r[ssaw::REACHED] = f;
    // Any definition already in the node comes after the phi, so the phi is the last definition
    // only when there is none.
    if (!p->last_def) p->last_def = id;
    if (w_smush(SsaRec(f))) {
      uint32_t g = allvar_group(v);
      if (RefPtr* q = g ? find_rp(g, node) : nullptr) phi_post_smush(id, q);
    }
    return;
  }
  // For references 10 (a definition), smush definitions 11 and 12, then use 13: 13 gets 12 as
  // latest and 11 as first. A following definition 14 still gets 11 as first, because the use did
  // not clear it.
  uint32_t e[5] = {smush_for(p->pend_use, id), smush_for(p->pend_def, id), smush_for(p->pend_def_first, id), 0, 0};
  SsaSetSmush(id, e, false);
  // The previous end must be saved before update_last overwrites it with id.
  uint32_t l = p->last;
  update_last(p, id);
  uint32_t* lr = SsaRec(l);
  w_reaching(r) = l;
  w_reachingdef(r) = is_def(lr) ? l : w_reachingdef(lr);
  // When links run through definitions only, the references reached by one definition form a
  // sibling list. While no definition is known in this node the list cannot be built, and
  // pre_visit does it.
  if (!SsaAllRefsMode && w_reachingdef(r)) {
    if (is_def(lr)) {
      w_sib(r) = w_reached(lr);
    } else {
      w_sib(r) = w_sib(lr);
      w_sib(lr) = id;
    }
  }
  // Set even when lr is a use, because pre_visit walks these links to find the references before
  // the first definition.
  w_reached(lr) = id;
  p->pend_use = p->pend_def = 0;
  if (def) {
    p->last_def = id;
    p->pend_def_first = 0;
  }
}

namespace {

// Adds a phi for p's variable in each frontier node of n, then repeats from there, as a phi is
// itself a definition. The marks stop the recursion at nodes already handled for this variable,
// which also ends it in loops.
void place_phis(RefPtr* p, uint32_t n) {
  CFG_NODE* c = CfgNode(CurCfg, (int32_t)n);
  SHELF* df = c->frontier;
  for (int32_t i = 0; df && i < ShelfCount(df); ++i) {
    uint32_t f = (uint32_t)*static_cast<int32_t*>(ShelfGet(df, i));
    if (!CfgNodeInUse(CurCfg, (int32_t)f) || f >= g_phi_mark.size()) continue;
    if (g_phi_mark[f] == g_phi_gen) continue;
    g_phi_mark[f] = g_phi_gen;
    uint8_t nf = CfgNode(CurCfg, (int32_t)f)->flags;
    uint32_t loop = ((nf & CFG_LOOP_HEADER) ? SSA_LOOP_ENTRY : 0) | ((nf & CFG_AFTER_LOOP) ? SSA_LOOP_EXIT : 0);
    uint32_t phi = SsaNewRecord(SSA_PHI_REF | SSA_DEF | loop);
    SsaRec(phi)[ssaw::VAR] = p->var;
    SsaRec(phi)[ssaw::BLOCK] = f;
    // The parameters take the ids right after the phi, so no other record may be created before
    // the edge loop ends. Phi 40 with three incoming edges has RHS 41, ARITY 3 and parameters 41
    // to 43.
    SsaRec(phi)[ssaw::RHS] = SsaNextId();
    uint32_t arity = 0;
    for (int32_t e = CurCfg->nodes[f].first_in; e; e = CurCfg->edges[e].next_in) {
      uint32_t q = SsaNewRecord(SSA_PHI_PARAM | loop);
      SsaRec(q)[ssaw::P_LHS] = phi;
      // The edge, not the predecessor node, identifies a parameter, so two edges from the same
      // node keep one each.
      SsaRec(q)[ssaw::P_EDGE] = (uint32_t)e;
      ++arity;
    }
    SsaRec(phi)[ssaw::ARITY] = arity;
    LinkReference(phi);
    place_phis(p, f);
  }
}

void place_all_phis() {
  // Counting down takes the ordinary variables before groups 1, 12 and 13. phi_post_smush
  // therefore still finds a group's first real reference, not a phi put in front of it.
  for (uint32_t v = SsaVarCount; v-- > 1;) {
    // Before the counter runs too high the marks are wiped. The increment below means generation 0
    // is not used, so a cleared mark matches no variable.
    if (g_phi_gen >= 2147483647u) {
      std::fill(g_phi_mark.begin(), g_phi_mark.end(), 0);
      g_phi_gen = 0;
    }
    ++g_phi_gen;
    // Copied first, because linking a phi adds RefPtrs to this same list.
    std::vector<RefPtr*> list;
    for (RefPtr* p = v < g_var_rps.size() ? g_var_rps[v] : nullptr; p; p = p->next_of_var) list.push_back(p);
    // Nodes without a definition start no phis, unless all references are being linked.
    for (RefPtr* p : list)
      if (is_def(SsaRec(p->first)) || p->first_other || SsaAllRefsMode) place_phis(p, p->node);
  }
}

struct Stacks {
  // One stack per variable without a container for each: top is indexed by variable, next by
  // reference id and names the entry below. next can be sized once because renaming creates no
  // records.
  std::vector<uint32_t> top_all, top_def, next_all, next_def;
  void push(std::vector<uint32_t>& top, std::vector<uint32_t>& next, uint32_t v, uint32_t id) {
    next[id] = top[v];
    top[v] = id;
  }
  void pop(std::vector<uint32_t>& top, std::vector<uint32_t>& next, uint32_t v) { top[v] = next[top[v]]; }
};

// Puts id at the front of the list of references that owner reaches, keeping the rest behind it as
// siblings.
void to_head(uint32_t owner, uint32_t id) {
  w_sib(SsaRec(id)) = w_reached(SsaRec(owner));
  w_reached(SsaRec(owner)) = id;
}

// Joins the node's local chains to what the dominating nodes left on the stacks. The pushes wait
// for the second loop, so lookups in the first see the state on entry to the node.
void pre_visit(Stacks& s, uint32_t n) {
  for (RefPtr* p = g_node_rps[n]; p; p = p->next_of_node) {
    uint32_t v = p->var, a = p->first, rd, b;
    // A leading phi is already the reaching definition of what follows it, so the stacks are not
    // consulted; a phi with nothing behind it needs no work here.
    if (is_phi(SsaRec(a))) {
      rd = a;
      b = w_reached(SsaRec(a));
      if (!b) continue;
    } else {
      if (SsaAllRefsMode) {
        uint32_t t = s.top_all[v];
        w_reaching(SsaRec(a)) = t;
        to_head(t, a);
      }
      uint32_t d = s.top_def[v];
      w_reachingdef(SsaRec(a)) = d;
      if (!SsaAllRefsMode) to_head(d, a);
      rd = d;
      b = a;
    }
    // Past a definition, LinkReference has already set the links.
    if (is_def(SsaRec(b))) continue;
    uint32_t prev = b;
    // Gives rd to the references up to and including the first definition. For uses 5 and 6 and
    // definition 7, with 5 already heading the list of rd, 6 and 7 are inserted in turn and the
    // list reads 5, 6, 7, then the older entries.
    for (uint32_t x = w_reached(SsaRec(b)); x; x = w_reached(SsaRec(x))) {
      w_reachingdef(SsaRec(x)) = rd;
      if (!SsaAllRefsMode) {
        w_sib(SsaRec(x)) = w_sib(SsaRec(prev));
        w_sib(SsaRec(prev)) = x;
        prev = x;
      }
      if (is_def(SsaRec(x))) break;
    }
  }
  for (RefPtr* p = g_node_rps[n]; p; p = p->next_of_node) {
    if (SsaAllRefsMode) s.push(s.top_all, s.next_all, p->var, p->last);
    if (p->last_def) s.push(s.top_def, s.next_def, p->var, p->last_def);
  }
}

// Runs after the dominated nodes are finished, so the stacks again show the state at the end of n.
// That is what flows along its outgoing edges, so the phi parameters are filled before the pops.
void post_visit(Stacks& s, uint32_t n) {
  for (int32_t e = CurCfg->nodes[n].first_out; e; e = CurCfg->edges[e].next_out) {
    uint32_t t = (uint32_t)CurCfg->edges[e].dest;
    if (t >= g_block_heads.size()) continue;
    // Stopping at the first non-phi works because phis were linked last and so head the block
    // chain.
    for (uint32_t phi = g_block_heads[t]; phi && is_phi(SsaRec(phi)); phi = SsaRec(phi)[ssaw::BLOCKNEXT]) {
      uint32_t* pr = SsaRec(phi);
      uint32_t v = pr[ssaw::VAR];
      for (uint32_t q = pr[ssaw::RHS]; q < pr[ssaw::RHS] + pr[ssaw::ARITY]; ++q) {
        if (SsaRec(q)[ssaw::P_EDGE] != (uint32_t)e) continue;
        if (SsaAllRefsMode) {
          SsaRec(q)[ssaw::P_REACHING] = s.top_all[v];
          to_head(s.top_all[v], q);
        }
        SsaRec(q)[ssaw::P_REACHINGDEF] = s.top_def[v];
        if (!SsaAllRefsMode) to_head(s.top_def[v], q);
        break;
      }
    }
  }
  // Must mirror the pushes of pre_visit under the same conditions, or the stacks of the remaining
  // nodes would be wrong.
  for (RefPtr* p = g_node_rps[n]; p; p = p->next_of_node) {
    if (SsaAllRefsMode) s.pop(s.top_all, s.next_all, p->var);
    if (p->last_def) s.pop(s.top_def, s.next_def, p->var);
  }
}

void rename(TREE_NODE* root) {
  Stacks s;
  // Every stack starts with record 1, the entry definition, so a reference without a dominating
  // definition is reached by that one.
  s.top_all.assign(SsaVarCount + 1, 1);
  s.top_def.assign(SsaVarCount + 1, 1);
  s.next_all.assign(SsaIdCount + 1, 0);
  s.next_def.assign(SsaIdCount + 1, 0);
  // The root must belong to a tree of DOM_TREE_NODE, whose nodes are handed over as TREE_NODE
  // pointers.
  auto node_of = [](TREE_NODE* t) { return (uint32_t)reinterpret_cast<DOM_TREE_NODE*>(t)->Node; };
  TreeWalkPrePost(
      root,
      [&](TREE_NODE* t) {
        if (node_of(t) < g_node_rps.size()) pre_visit(s, node_of(t));
      },
      [&](TREE_NODE* t) {
        if (node_of(t) < g_node_rps.size()) post_visit(s, node_of(t));
      });
}

// Also clears the published pointers and counts, which would otherwise still refer to the emptied
// vectors.
void free_form() {
  g_chunks.clear();
  g_chunk_used = kChunk;
  g_nodes.clear();
  g_smush.clear();
  g_ranges.clear();
  g_text_refs.clear();
  g_var_heads.clear();
  g_block_heads.clear();
  g_io_defs.clear();
  SsaForgetMarks();
  SsaResetInvisible();
  SsaNodeArray = nullptr;
  SsaIdCount = 0;
  SsaTextRefs = SsaVarHeads = SsaBlockHeads = SsaIoDefs = nullptr;
  SsaConstList = 0;
  SsaFormUnit = nullptr;
  SsaTextCount = SsaVarCount = SsaNodeCount = SsaStmtCount = 0;
}

// May run after renaming, since the finished records hold ids and no RefPtr addresses.
void free_build() {
  g_rp_chunks.clear();
  g_rp_used = kChunk;
  g_rp_hash.clear();
  g_var_rps.clear();
  g_node_rps.clear();
  g_common_heads.clear();
  g_phi_mark.clear();
}

uint32_t make_pseudo(const char* base) {
  HilDictId v = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, base);
  hilVar(v.raw())->Flags = 0;
  return v.raw();
}

}  // namespace

void SsaRelease() {
  free_build();
  free_form();
}

// The statement table's ALL_IO definitions, written by the I/O builder.
void SsaSetIoDef(uint32_t stmt, uint32_t id) {
  // The table is sized when the build starts; a statement number beyond it is ignored.
  if (stmt < g_io_defs.size()) g_io_defs[stmt] = id;
}

// TARGET variables whose address a called procedure may hold: a pointer
// set to one (here, or by a procedure it was passed to) lets the callee
// read and change it although the call names it nowhere.  Module data and
// COMMON are defined at calls anyway.
namespace {

// Filled by find_escaped_targets before any statement is processed, then read at calls through
// BuildEscapedTargetRefs.
std::vector<uint32_t> g_escaped_targets;

HilVariable* dict_var(uint32_t d) {
  HilDict* x = hilDict(d);
  return (x && x->DictKind == DICT_KIND_VARIABLE) ? hilVar(d) : nullptr;
}

bool is_internal_proc(HilVariable* v) {
  if (!v->Descriptor) return false;
  HilDesc* d = hilDesc(v->Descriptor);
  return d && d->DESC_KIND == DESC_KIND_PROCEDURE && (reinterpret_cast<HilProcDesc*>(d)->Flags & HP_IS_INTERNAL);
}

// Marks every variable named anywhere under t.
void mark_vars(uint32_t t, std::vector<char>& marked) {
  std::vector<uint32_t> work{t}, kids;
  while (!work.empty()) {
    uint32_t x = work.back();
    work.pop_back();
    HilText* tx = hilText(x);
    // The opcode is checked before it indexes hilOpTable.
    if (!tx || tx->OpCode > OP_LAST) continue;
    const HilOpRow& row = hilOpTable[tx->OpCode];
    for (int k = 0; k < row.NumFixedOpnds && k < 6; ++k)
      if (row.OpndKind[k] == DATA_TYPE_DI_INDEX && hilTxOpnds(tx)[k] < marked.size()) marked[hilTxOpnds(tx)[k]] = 1;
    AnTextChildren(x, kids);
    work.insert(work.end(), kids.begin(), kids.end());
  }
}

// A TARGET may have escaped when it is a dummy (the caller's pointers may
// be associated with it), when the unit points a pointer at it or passes
// it to a procedure, and whenever internal procedures share the unit's
// variables (a pointer assignment there is not seen here).
void find_escaped_targets(DIRECTED_GRAPH* cfg, uint32_t d) {
  g_escaped_targets.clear();
  std::vector<uint32_t> targets;
  bool unsure = false;
  for (uint32_t i = 1; i <= d; ++i) {
    HilVariable* v = dict_var(i);
    if (!v) continue;
    if (is_internal_proc(v)) unsure = true;
    if ((v->Flags & HV_IsTarget) && !(v->Flags & (HV_IsModuleData | HV_IsComponent | HV_IsNamedConstant)))
      targets.push_back(i);
  }
  // Without candidates the scan of all statements is skipped, and the list stays empty.
  if (targets.empty()) return;
  std::vector<char> taken(d + 1, 0);
  // When unsure is set, all the targets are listed below, so a scan could add nothing.
  if (!unsure && cfg) {
    for (int32_t k = 1; k <= cfg->max_nodes; ++k) {
      if (!CfgNodeInUse(cfg, k)) continue;
      CFG_NODE* c = CfgNode(cfg, k);
      for (int32_t i = 0; i < c->nstmts; ++i)
        AnStmtTexts(c->stmts[i], false, [&](uint32_t root) {
          std::vector<uint32_t> work{root}, kids;
          while (!work.empty()) {
            uint32_t x = work.back();
            work.pop_back();
            HilText* tx = hilText(x);
            if (!tx) continue;
            // Operand 1 is the side searched for pointer assignments. For a call the whole tree is
            // marked, so a variable that merely appears in a subscript of an argument counts too,
            // which errs towards more references.
            if (tx->OpCode == OP_PTR_ASSIGN) mark_vars(hilTxOpnds(tx)[1], taken);
            else if (tx->OpCode == OP_CALL) mark_vars(x, taken);
            // The walk goes on below a matched node, as calls may be nested.
            AnTextChildren(x, kids);
            work.insert(work.end(), kids.begin(), kids.end());
          }
        });
    }
  }
  for (uint32_t v : targets)
    if (unsure || taken[v] || dict_var(v)->CLASS == CLASS_DUMMY_ARG) g_escaped_targets.push_back(v);
}

}  // namespace

void BuildEscapedTargetRefs(uint32_t call) {
  for (uint32_t v : g_escaped_targets) {
    // Read (a store before the call stays live) and maybe changed.
    for (uint32_t f : {SSA_PRES, SSA_DEF | SSA_PRES}) {
      // The use is linked before the definition, so its reaching definition is what stood before
      // this pair and not the pair's own definition.
      uint32_t id = SsaNewRecord(f);
      uint32_t* r = SsaRec(id);
      r[ssaw::VAR] = v;
      r[ssaw::TEXT] = call;
      r[ssaw::BLOCK] = SsaCurNode;
      LinkReference(id);
    }
  }
}

SsaContext BuildSSA(DIRECTED_GRAPH* cfg, TREE*, TREE_NODE* dom_root, int direction, int ref_mode, int) {
  // Modes 0 and 2 link each reference to the previous reference; the others link references to
  // definitions only.
  SsaAllRefsMode = (ref_mode == 0 || ref_mode == 2);
  SsaReverseFlag = ref_mode == 1;
  g_defs_only_reverse = SsaReverseFlag;
  DIRECTED_GRAPH* saved = CurCfg;
  CurCfg = cfg;

  SsaAllIo = make_pseudo("ALL_IO");
  HilTextId rv = hilCreateText(0, OP_R_VAL), lv = hilCreateText(0, OP_L_VAL);
  hilTxOpnds(hilText(rv.raw()))[0] = SsaAllIo;
  hilTxOpnds(hilText(lv.raw()))[0] = SsaAllIo;
  hilText(rv.raw())->TxResultType = hilText(lv.raw())->TxResultType = DT_LONG_INTEGER;
  SsaAllIoRVal = rv.raw();
  SsaAllIoLVal = lv.raw();
  SsaStack = make_pseudo("SSA_STACK");

  // Read after the pseudo variables and texts are created, so that the tables sized from these
  // counts cover them.
  uint32_t d = (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex - 1;
  uint32_t t = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex - 1;
  uint32_t s = (uint32_t)hilComP->Tables[HIL_TABLE_ST].NextIndex - 1;
  uint32_t n = cfg ? (uint32_t)cfg->max_nodes : 0;

  // The previous form dies here.
  free_build();
  free_form();
  g_building = true;
  SsaFormUnit = hilComP;
  SsaProcId1 = SsaProcId2 = AliasCurrentProc();
  SsaDictCount = d;
  SsaVarCount = d + 1;
  g_text_refs.assign(t + 1, 0);
  g_block_heads.assign(n + 1, 0);
  g_io_defs.assign(s + 1, 0);
  g_var_heads.assign(d + d / 3 + 2, 0);
  g_var_rps.assign(d + d / 3 + 2, nullptr);
  g_node_rps.assign(n + 1, nullptr);
  g_phi_mark.assign(n + 1, 0);
  g_phi_gen = 0;
  SsaTextRefs = g_text_refs.data();
  SsaVarHeads = g_var_heads.data();
  SsaBlockHeads = g_block_heads.data();
  SsaIoDefs = g_io_defs.data();
  SsaTextCount = t + 1;
  SsaNodeCount = n + 1;
  SsaStmtCount = s + 1;
  SsaBuildCommTable();
  find_escaped_targets(cfg, d);

  g_nodes.push_back(g_zero_rec);
  sync_array();
  // Becomes id 1, the value the renaming stacks start with, so it must be the first record made.
  uint32_t entry = SsaNewRecord(SSA_DEF);
  SsaRec(entry)[ssaw::BLOCK] = 1;

  for (uint32_t k = 1; k <= n; ++k) {
    if (!CfgNodeInUse(cfg, (int32_t)k)) continue;
    SsaCurNode = k;
    CFG_NODE* c = CfgNode(cfg, (int32_t)k);
    // LinkReference takes its order from the calls, so visiting the statements backwards yields
    // local chains that run backwards.
    if (direction == 1) {
      for (int32_t i = 0; i < c->nstmts; ++i) BuildStmtRefs(c->stmts[i]);
    } else {
      for (int32_t i = c->nstmts; i-- > 0;) BuildStmtRefs(c->stmts[i]);
    }
  }
  // Phis take their node from BLOCK, so no current node applies from here on.
  SsaCurNode = 0;
  place_all_phis();
  // Renaming goes through the published array, which must cover the records just made for the
  // phis.
  sync_array();
  // Without a dominator tree the links between nodes are not made.
  if (dom_root) rename(dom_root);

  // The pointers are collected last, since the vectors may have moved while they grew.
  SsaContext ctx{};
  ctx.NodeArray = SsaNodeArray;
  ctx.IdCount = SsaIdCount;
  ctx.TextRefs = g_text_refs.data();
  ctx.VarHeads = g_var_heads.data();
  ctx.BlockHeads = g_block_heads.data();
  ctx.ConstList = SsaConstList;
  ctx.IoDefs = g_io_defs.data();
  ctx.TextCount = t + 1;
  ctx.VarCount = SsaVarCount;
  ctx.NodeCount = n + 1;
  ctx.StmtCount = s + 1;
  SsaInstallContext(ctx, cfg);
  SsaIoDefs = ctx.IoDefs;
  SsaStmtCount = ctx.StmtCount;
  free_build();
  g_building = false;
  CurCfg = saved;
  return ctx;
}

// Shows entries during a build only; afterwards the table is empty and just the heading is
// printed.
void DumpRefPointers(uint32_t node) {
  printf("pFirstLast[%d]: \n", (int)node);
  if (node >= g_node_rps.size()) return;
  for (RefPtr* p = g_node_rps[node]; p; p = p->next_of_node) {
    printf("-------------------------------------\n");
    printf("    ssaLastRefPtr->ssaId = %d; CFGId = %d \n", (int)p->last, (int)SsaGetBlock(p->last));
    if (p->last_def) printf("    ssaLastDefPtr->ssaId = %d; CFGId = %d  \n", (int)p->last_def, (int)SsaGetBlock(p->last_def));
  }
}

void DumpRefPointerSample() {
  DumpRefPointers(1);
  DumpRefPointers(2);
  DumpRefPointers(9);
}
