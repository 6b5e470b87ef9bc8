// The global MOD/USE summaries: for every procedure, the globals (COMMON
// and module variables, down to byte ranges of their blocks; variables of
// a host that a contained procedure touches; static locals) that it or
// anything it calls may modify (gmod) or reference (gref), to a fixed
// point over the call graph (recursion included).  And the call-site
// summary that the SSA construction asks for at each call.
#include <algorithm>
#include <cstdio>

#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "ipa/ipasum.h"
#include "opt/analyze/ssa.h"
#include "support/trace.h"

std::vector<int32_t> ipa_unit_nodes;

namespace {
bool is_safety(uint32_t f) { return (f & (IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE)) != 0; }
bool same_unit(const CG_NODE_INFO& a, const CG_NODE_INFO& b) {
  return a.anchor == b.anchor && a.record && b.record &&
         ipa_get32(a.record, cgn::HIL_OFF) == ipa_get32(b.record, cgn::HIL_OFF);
}
}  // namespace

void AddRange(std::vector<MOD_USE_RANGE>& list, MOD_USE_RANGE r) {
  size_t i = 0;
  while (i < list.size() && list[i].upper < r.lower) ++i;
  if (i == list.size()) {
    list.push_back(r);
  } else if (r.upper < list[i].lower) {
    list.insert(list.begin() + (long)i, r);
  } else {
    list[i].lower = std::min(list[i].lower, r.lower);
    list[i].upper = std::max(list[i].upper, r.upper);
    while (i + 1 < list.size() && list[i + 1].lower <= list[i].upper) {
      list[i].upper = std::max(list[i].upper, list[i + 1].upper);
      list.erase(list.begin() + (long)i + 1);
    }
  }
  // Ranges that touch are one range.
  for (size_t k = 0; k + 1 < list.size();) {
    if ((int64_t)list[k].upper + 1 >= list[k + 1].lower) {
      list[k].upper = std::max(list[k].upper, list[k + 1].upper);
      list.erase(list.begin() + (long)k + 1);
    } else {
      ++k;
    }
  }
}

void add_l_glob(const GLOBAL_MOD_USE& e, GlobalList& list) {
  auto& v = list.elems;
  size_t i = 0;
  for (; i < v.size() && v[i].global == 0 && v[i].dict <= e.dict; ++i)
    if (v[i].dict == e.dict && v[i].proc == e.proc) return;
  v.insert(v.begin() + (long)i, e);
}

void MergeGlobalModUse(const GLOBAL_MOD_USE& e, GlobalList& list) {
  if (e.global == 0) {
    add_l_glob(e, list);
    return;
  }
  auto& v = list.elems;
  size_t i = 0;
  while (i < v.size() && (v[i].global == 0 || v[i].global < e.global)) ++i;
  if (i < v.size() && v[i].global == e.global) {
    if (v[i].ranges.empty() || e.ranges.empty()) {
      v[i].ranges.clear();  // the whole block
    } else {
      for (const MOD_USE_RANGE& r : e.ranges) AddRange(v[i].ranges, r);
    }
    return;
  }
  v.insert(v.begin() + (long)i, e);
}

void MergeList(const GlobalList& from, GlobalList& into) {
  if (from.all) into.all = true;
  for (const GLOBAL_MOD_USE& e : from.elems) MergeGlobalModUse(e, into);
}

bool new_mu_glob(int32_t esd, GLOBAL_MOD_USE* out) {
  CallGraph& g = ipa.cg;
  if (esd <= 0 || (size_t)esd >= g.esds.size()) {
    listing_printf("ERROR: new_mu_glob  ev NULL\n");
    return false;
  }
  const CG_ESD& s = g.esds[(size_t)esd];
  GLOBAL_MOD_USE e;
  e.global = (s.flags & ESD_VAR_IN_COMMON) ? s.global : 0;
  e.proc = s.proc;
  e.dict = (int32_t)ipa_get32(s.record, esd::IX);
  if (s.flags & ESD_VAR_IN_COMMON) {
    int32_t lower = (int32_t)ipa_get32(s.record, esd::OFFSET);
    int32_t upper = lower + (int32_t)ipa_get32(s.record, esd::BYTES) - 1;
    if (upper < lower) {
      listing_printf("new_mu_glob ERROR:  lower : %d  upper : %d\n", lower, upper);
      upper = lower + 1;
    }
    e.ranges.push_back(MOD_USE_RANGE{lower, upper, 0, 0});
  }
  *out = e;
  return true;
}

namespace {
// What one ESD of a node's own lists adds; false when the summaries cannot
// hold it (the node's effects become unknown).
bool add_own(CG_NODE_INFO& n, int32_t esd, GlobalList& list) {
  CallGraph& g = ipa.cg;
  if (esd <= 0) return true;
  const CG_ESD& s = g.esds[(size_t)esd];
  if (s.flags & ESD_PARM) {
    // A host's dummy that a contained procedure touches is a variable of
    // the host's unit.
    if (s.proc != n.node && (n.flags & IS_EMBEDDED_ROUTINE)) {
      GLOBAL_MOD_USE e;
      if (new_mu_glob(esd, &e)) add_l_glob(e, list);
    }
    return true;
  }
  if (s.flags & ESD_VAR_IN_COMMON) {
    if (s.global == 0) return false;
    GLOBAL_MOD_USE e;
    if (new_mu_glob(esd, &e)) MergeGlobalModUse(e, list);
    return true;
  }
  if (s.proc != n.node && (n.flags & IS_EMBEDDED_ROUTINE)) {
    GLOBAL_MOD_USE e;
    if (new_mu_glob(esd, &e)) add_l_glob(e, list);
    return true;
  }
  // The procedure's own name (a function result) is no global.
  if (s.flags & ESD_PROC_ENTRY) return true;
  return false;
}

// kind 1: gmod from imod and fp_mod; kind 4: gref from iref and fp_ref.
void get_gpmodref(CG_NODE_INFO& n, int kind, GlobalList& list) {
  CallGraph& g = ipa.cg;
  IpaSummaries& S = ipa_sum;
  const std::vector<uint8_t>& fp = kind == 1 ? S.fp_mod : S.fp_ref;
  for (int32_t ei : n.out) {
    CG_EDGE_INFO& e = g.edges[(size_t)ei];
    if (skip_edge(e)) continue;
    CG_NODE_INFO& k = g.nodes[(size_t)e.dest];
    if (k.flags & IS_SAFE_NODE) continue;
    for (int32_t i = 0; i < e.arg_cnt; ++i) {
      const CG_ARG& a = g.args[(size_t)(e.first_arg + i)];
      if (!(a.flags & HAS_ESD) || !a.arg_esd) continue;
      const CG_ESD& s = g.esds[(size_t)a.arg_esd];
      bool global = (s.flags & ESD_VAR_IN_COMMON) || (s.proc != n.node && (n.flags & IS_EMBEDDED_ROUTINE));
      if (!global) continue;
      int32_t f = a.parm_esd ? IpaFormalNumber(a.parm_esd) : -1;
      bool touched = f < 0 ? !(kind == 1 && (k.flags & IS_SUPERSAFE_NODE)) : fp[(size_t)f] != 0;
      if (!touched) continue;
      GLOBAL_MOD_USE x;
      if (new_mu_glob(a.arg_esd, &x)) MergeGlobalModUse(x, list);
    }
    if (k.flags & IS_UNSAFE_NODE) list.all = true;
    if (k.flags & IS_SUPERSAFE_NODE) continue;
    MergeList(kind == 1 ? S.gmod[(size_t)k.node] : S.gref[(size_t)k.node], list);
  }
}
}  // namespace

void GlobalModUseWalk() {
  CallGraph& g = ipa.cg;
  IpaSummaries& S = ipa_sum;
  S.gmod.assign(g.nodes.size(), {});
  S.guse.assign(g.nodes.size(), {});
  S.spare.assign(g.nodes.size(), {});
  S.gref.assign(g.nodes.size(), {});
  if (S.opaque.size() < g.nodes.size()) S.opaque.resize(g.nodes.size(), 0);
  // The walk runs against the call order (callees first) and again until
  // no list changes: a callee reached through a back edge is complete.
  for (int pass = 0; pass < 1000; ++pass) {
    bool changed = false;
    for (CG_NODE_INFO* n = g.last; n; n = n->prev) {
      if (n->flags & IS_BLOCK_DATA) continue;
      GlobalList mod, ref;
      if (n->flags & IS_UNSAFE_NODE) mod.all = ref.all = true;
      if (!is_safety(n->flags)) {
        for (int32_t e : n->imod_esds)
          if (!add_own(*n, e, mod)) S.opaque[(size_t)n->node] = 1;
        for (int32_t e : n->iref_esds)
          if (!add_own(*n, e, ref)) S.opaque[(size_t)n->node] = 1;
        // Static locals: a recursive call of the procedure changes them.
        for (uint32_t d : n->smod_dicts) add_l_glob(GLOBAL_MOD_USE{0, n->node, (int32_t)d, {}}, mod);
        for (uint32_t d : n->sref_dicts) add_l_glob(GLOBAL_MOD_USE{0, n->node, (int32_t)d, {}}, ref);
        get_gpmodref(*n, 1, mod);
        get_gpmodref(*n, 4, ref);
      }
      if (!(mod == S.gmod[(size_t)n->node]) || !(ref == S.gref[(size_t)n->node])) {
        S.gmod[(size_t)n->node] = std::move(mod);
        S.gref[(size_t)n->node] = std::move(ref);
        changed = true;
      }
    }
    if (!changed) break;
  }
  for (CG_NODE_INFO* n = g.first; n; n = n->next)
    for (int32_t k = 0; k < n->parm_cnt; ++k) {
      int32_t e = n->parm_esds[(size_t)k];
      if (e > 0 && (g.esds[(size_t)e].flags & ESD_PARM_ARRAY_BND)) {
        S.fp_ref[(size_t)(n->fp_ix2 + k)] = 1;
        S.fp_puse[(size_t)(n->fp_ix2 + k)] = 1;
      }
    }
  IpaPropagateOpaque();
}

// ---------------------------------------------------------------- call sites

int32_t FindCallEdgeOfText(CG_NODE_INFO* n, uint32_t t) {
  if (!n) return 0;
  for (auto it = n->out.rbegin(); it != n->out.rend(); ++it) {
    CG_EDGE_INFO& e = ipa.cg.edges[(size_t)*it];
    if (skip_edge(e)) continue;
    if (std::find(e.tx_list.begin(), e.tx_list.end(), t) != e.tx_list.end()) return e.edge;
  }
  return 0;
}

namespace {
uint32_t compute_pp_info(PP_EDGE_INFO* p) {
  CallGraph& g = ipa.cg;
  IpaSummaries& S = ipa_sum;
  uint32_t flags = 0;
  p->computed = 1;
  if (p->pp_n_list.empty()) {
    listing_printf("ERROR: compute_pp_info pp_n_list NULL\n");
    return 0;
  }
  for (size_t n = 1; n < p->pp_n_list.size(); ++n) {
    if (!p->pp_n_list[n]) continue;
    CG_NODE_INFO& k = g.nodes[n];
    flags |= k.flags & (IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE);
    for (int32_t j = 0; j < k.parm_cnt; ++j) {
      S.fp_mod[(size_t)(p->mod_base + j)] |= S.fp_mod[(size_t)(k.fp_ix + j)];
      S.fp_ref[(size_t)(p->ref_base + j)] |= S.fp_ref[(size_t)(k.fp_ix2 + j)];
      S.fp_puse[(size_t)(p->ref_base + j)] |= S.fp_puse[(size_t)(k.fp_ix2 + j)];
    }
    MergeList(S.gmod[n], p->gmod);
    MergeList(S.gref[n], p->gref);
    MergeList(S.guse[n], p->guse);
  }
  return flags;
}

// The summary the SSA construction reads for one call, kept until the
// next call.
std::vector<uint8_t> site_mod, site_use;
std::deque<SsaModUseEntry> site_entries;

SsaModUseEntry* translate(const GlobalList& list, CG_NODE_INFO& c) {
  if (list.all) return kSsaAllVars;
  CallGraph& g = ipa.cg;
  SsaModUseEntry* head = nullptr;
  SsaModUseEntry** tail = &head;
  for (const GLOBAL_MOD_USE& p : list.elems) {
    SsaModUseEntry x{};
    if (p.global != 0) {
      int32_t d = EsdToDictIndex(&c, p.global);
      x.kind = (uint32_t)p.global;
      x.proc = d ? SsaProcId1 : 0;
      x.dict = d ? (uint32_t)d : (uint32_t)p.global;
      uint32_t next = 0;
      for (auto r = p.ranges.rbegin(); r != p.ranges.rend(); ++r)
        next = SsaNewRange((uint32_t)r->lower, (uint32_t)r->upper, nullptr, next);
      x.ranges = next;
    } else {
      // A variable of another unit is none of this procedure's.
      if (p.proc <= 0 || (size_t)p.proc >= g.nodes.size() || !same_unit(g.nodes[(size_t)p.proc], c)) continue;
      x.kind = 0;
      x.dict = (uint32_t)p.dict;
    }
    site_entries.push_back(x);
    *tail = &site_entries.back();
    tail = &site_entries.back().next;
  }
  return head;
}

void call_site_hook(uint32_t t) {
  IpaSummaries& S = ipa_sum;
  CallGraph& g = ipa.cg;
  if (S.summary_mode == 0) return;
  int32_t e = 0;
  CG_NODE_INFO* c = nullptr;
  for (int32_t n : ipa_unit_nodes) {
    e = FindCallEdgeOfText(&g.nodes[(size_t)n], t);
    if (e) {
      c = &g.nodes[(size_t)n];
      break;
    }
  }
  if (!e) return;  // not a call the graph knows: every variable
  CG_EDGE_INFO& ed = g.edges[(size_t)e];
  std::vector<int32_t> members{e};
  GlobalList mod, ref;
  if (ed.flags & CALLED_IS_PROC_PARM) {
    if (!S.pp_complete || S.pp_edge_list.empty() || !S.pp_edge_list[(size_t)e]) return;
    PP_EDGE_INFO* p = S.pp_edge_list[(size_t)e];
    if (!p->computed) compute_pp_info(p);
    members = p->members;
    mod = p->gmod;
    ref = p->gref;
  } else {
    mod = S.gmod[(size_t)ed.dest];
    ref = S.gref[(size_t)ed.dest];
  }
  // A call of an internal procedure keeps "all variables": the summaries
  // of its COMMON members do not reach the host's (a COMMON counter an
  // internal function increments was taken as unchanged by its calls).
  for (int32_t m : members)
    if (S.opaque[(size_t)g.edges[(size_t)m].dest] ||
        (g.nodes[(size_t)g.edges[(size_t)m].dest].flags & IS_EMBEDDED_ROUTINE))
      return;
  HilText* x = hilText(t);
  uint32_t count = x ? hilTxOpnds(x)[3] : 0;
  site_mod.assign((size_t)count + 1, 0);
  site_use.assign((size_t)count + 1, 0);
  for (int32_t m : members) {
    const CG_EDGE_INFO& me = g.edges[(size_t)m];
    const CG_NODE_INFO& k = g.nodes[(size_t)me.dest];
    if (k.flags & IS_SAFE_NODE) {
      mod.elems.clear();
      ref.elems.clear();
    }
    for (uint32_t i = 0; i < count; ++i) {
      int32_t f = IpaFormalNumber(IpaEdgeFormal(me, (int32_t)i));
      if (f < 0 || (k.flags & IS_SAFE_NODE)) {
        site_mod[i] = site_use[i] = 1;
        continue;
      }
      if (!(k.flags & IS_SUPERSAFE_NODE)) site_mod[i] |= S.fp_mod[(size_t)f];
      site_use[i] |= (k.flags & IS_SUPERSAFE_NODE) ? 1 : S.fp_ref[(size_t)f];
    }
  }
  site_entries.clear();
  SsaCallSite.mod_flags = site_mod.data();
  SsaCallSite.use_flags = site_use.data();
  SsaCallSite.mod_list = translate(mod, *c);
  SsaCallSite.use_list = translate(ref, *c);
}
}  // namespace

void IpaInstallCallSiteHook(bool on) { SsaCallSiteHook = on ? call_site_hook : nullptr; }
