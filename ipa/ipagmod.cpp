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
#include "opt/astidrvr.h"
#include "ipa/ipacoll.h"
#include "support/trace.h"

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
  p->uses_exposed = S.summary_mode == 1;
  for (size_t n = 1; n < p->pp_n_list.size(); ++n)
    if (p->pp_n_list[n] && (n >= S.guse_done.size() || !S.guse_done[n])) p->uses_exposed = 0;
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

// Every COMMON block entry of the unit being compiled that is the given
// global: a host and each internal procedure that declares the block have
// entries of their own in the one dictionary, and a call that touches the
// block touches all of them.
std::vector<int32_t> unit_blocks(CG_NODE_INFO& c, int32_t global) {
  CallGraph& g = ipa.cg;
  std::vector<int32_t> out;
  auto scan = [&](CG_NODE_INFO& n) {
    if ((size_t)n.node >= g.dict_xref_hdr.size()) return;
    XrefRange h = g.dict_xref_hdr[(size_t)n.node];
    for (int32_t k = h.start; k < h.start + h.count; ++k)
      if (g.dict_xref[(size_t)k].first == global) {
        int32_t d = (int32_t)g.dict_xref[(size_t)k].second;
        if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
      }
  };
  for (int32_t n : ipa_unit_nodes)
    if (same_unit(g.nodes[(size_t)n], c)) scan(g.nodes[(size_t)n]);
  if (out.empty()) {
    int32_t d = EsdToDictIndex(&c, global);
    if (d) out.push_back(d);
  }
  return out;
}

SsaModUseEntry* translate(const GlobalList& list, CG_NODE_INFO& c) {
  if (list.all) return kSsaAllVars;
  CallGraph& g = ipa.cg;
  SsaModUseEntry* head = nullptr;
  SsaModUseEntry** tail = &head;
  for (const GLOBAL_MOD_USE& p : list.elems) {
    SsaModUseEntry x{};
    if (p.global != 0) {
      std::vector<int32_t> ds = unit_blocks(c, p.global);
      if (ds.empty()) ds.push_back(0);
      for (int32_t d : ds) {
        x.kind = (uint32_t)p.global;
        x.proc = d ? SsaProcId1 : 0;
        x.dict = d ? (uint32_t)d : (uint32_t)p.global;
        uint32_t next = 0;
        for (auto r = p.ranges.rbegin(); r != p.ranges.rend(); ++r)
          next = SsaNewRange((uint32_t)r->lower, (uint32_t)r->upper, nullptr, next);
        x.ranges = next;
        site_entries.push_back(x);
        *tail = &site_entries.back();
        tail = &site_entries.back().next;
      }
      continue;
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

// Do the callee's upward-exposed uses stand for what a call of edge e
// reads?  Along a back edge, in the flow-sensitive pass, and before the
// callee's own SSA form recorded them, only what it may reference does.
bool exposed_uses(const CG_EDGE_INFO& e) {
  const IpaSummaries& S = ipa_sum;
  return !(e.flags & IS_BACK_EDGE) && S.summary_mode == 1 && (size_t)e.dest < S.guse_done.size() &&
         S.guse_done[(size_t)e.dest];
}

// The summary a call of edge e reads: the edges of its site (several for a
// call through a procedure parameter), what it may modify and what it
// uses.  False when the call is to be taken as touching every variable.
bool site_summary(int32_t e, std::vector<int32_t>* members, GlobalList* mod, GlobalList* use) {
  IpaSummaries& S = ipa_sum;
  CallGraph& g = ipa.cg;
  CG_EDGE_INFO& ed = g.edges[(size_t)e];
  members->assign(1, e);
  if (ed.flags & CALLED_IS_PROC_PARM) {
    if (!S.pp_complete) return false;
    if (S.pp_edge_list.empty()) {
      listing_printf("ERROR: get_pp_info pp_edge_list NULL\n");
      return false;
    }
    if (!S.pp_edge_list[(size_t)e]) {
      listing_printf("ERROR: get_pp_info pp_edge NULL\n");
      return false;
    }
    PP_EDGE_INFO* p = S.pp_edge_list[(size_t)e];
    if (!p->computed) compute_pp_info(p);
    *members = p->members;
    *mod = p->gmod;
    *use = p->uses_exposed && !(ed.flags & IS_BACK_EDGE) && S.summary_mode == 1 ? p->guse : p->gref;
  } else {
    *mod = S.gmod[(size_t)ed.dest];
    *use = exposed_uses(ed) ? S.guse[(size_t)ed.dest] : S.gref[(size_t)ed.dest];
  }
  for (int32_t m : *members)
    if (S.opaque[(size_t)g.edges[(size_t)m].dest]) return false;
  // A SAFE procedure touches no global; at a site through a procedure
  // parameter the other possible callees still count.
  if (members->size() == 1 && (g.nodes[(size_t)ed.dest].flags & IS_SAFE_NODE)) {
    mod->elems.clear();
    use->elems.clear();
  }
  return true;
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
  std::vector<int32_t> members;
  GlobalList mod, use;
  if (!site_summary(e, &members, &mod, &use)) return;
  HilText* x = hilText(t);
  uint32_t count = x ? hilTxOpnds(x)[3] : 0;
  site_mod.assign((size_t)count + 1, 0);
  site_use.assign((size_t)count + 1, 0);
  for (int32_t m : members) {
    const CG_EDGE_INFO& me = g.edges[(size_t)m];
    const CG_NODE_INFO& k = g.nodes[(size_t)me.dest];
    // The formal use vector that goes with the use list.
    const std::vector<uint8_t>& fp_use = exposed_uses(me) ? S.fp_puse : S.fp_ref;
    for (uint32_t i = 0; i < count; ++i) {
      int32_t f = IpaFormalNumber(IpaEdgeFormal(me, (int32_t)i));
      if (f < 0 || (k.flags & IS_SAFE_NODE)) {
        site_mod[i] = site_use[i] = 1;
        continue;
      }
      if (!(k.flags & IS_SUPERSAFE_NODE)) site_mod[i] |= S.fp_mod[(size_t)f];
      site_use[i] |= (k.flags & IS_SUPERSAFE_NODE) ? 1 : fp_use[(size_t)f];
    }
  }
  site_entries.clear();
  SsaCallSite.mod_flags = site_mod.data();
  SsaCallSite.use_flags = site_use.data();
  SsaCallSite.mod_list = translate(mod, *c);
  SsaCallSite.use_list = translate(use, *c);
}
}  // namespace

void IpaInstallCallSiteHook(bool on) { SsaCallSiteHook = on ? call_site_hook : nullptr; }

// ---------------------------------------------------------------- uses

namespace {
// The procedure whose uses are being recorded and what was found.
struct UseRecording {
  CG_NODE_INFO* node = nullptr;
  GlobalList uses;
  std::vector<int32_t> formals;  // the numbers of its formals read on entry
  bool failed = false;
} rec;

HilVariable* variable(uint32_t d) {
  HilDict* e = d ? hilDict(d) : nullptr;
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}

const char* dict_name(uint32_t d) {
  HilVariable* v = variable(d);
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}

// The CG_ESD of a dictionary entry of the unit being compiled: the
// procedure's own table first (its host's for a contained procedure),
// then those of the other procedures of the unit.
int32_t unit_esd(CG_NODE_INFO* c, int32_t d) {
  CallGraph& g = ipa.cg;
  int32_t x = DictToEsdIndex(c, d);
  if (!x && (c->flags & IS_EMBEDDED_ROUTINE) && c->host > 0) x = DictToEsdIndex(&g.nodes[(size_t)c->host], d);
  for (size_t i = 0; !x && i < ipa_unit_nodes.size(); ++i) x = DictToEsdIndex(&g.nodes[(size_t)ipa_unit_nodes[i]], d);
  return x > 0 && (size_t)x < g.esds.size() && g.esds[(size_t)x].index ? x : 0;
}

// The dictionary index of the node's own procedure entry (0 when unknown).
uint32_t own_entry(const CG_NODE_INFO& c) {
  CallGraph& g = ipa.cg;
  if (c.name_esd <= 0 || (size_t)c.name_esd >= g.esds.size() || !g.esds[(size_t)c.name_esd].record) return 0;
  return ipa_get32(g.esds[(size_t)c.name_esd].record, esd::IX);
}

int visit_use(uint32_t id) { return up_use(id); }

// The graph node of the procedure the optimizer is working on.
CG_NODE_INFO* pair_node() {
  if (!FirstLast || FirstLastCurrent < 0 || FirstLastCurrent >= FirstLast->count) return nullptr;
  uint32_t first = FirstLast->pairs[FirstLastCurrent].first;
  for (int32_t n : ipa_unit_nodes)
    if (ipa.cg.nodes[(size_t)n].entry_stmt == first) return &ipa.cg.nodes[(size_t)n];
  return nullptr;
}
}  // namespace

void add_global_use(int32_t dict_id, CG_NODE_INFO* node) {
  CallGraph& g = ipa.cg;
  if (dict_id == 0 || !node) {
    listing_printf("ERROR: add_global_use dict_id : %d node : %d \n", (int)dict_id, node ? (int)node->node : 0);
    rec.failed = true;
    return;
  }
  int32_t x = unit_esd(node, dict_id);
  if (!x) {
    listing_printf("ERROR : add_global_use no esd entry for node : %d dict_id : %d\n", (int)node->node, (int)dict_id);
    rec.failed = true;
    return;
  }
  const CG_ESD& s = g.esds[(size_t)x];
  GLOBAL_MOD_USE e;
  if (!new_mu_glob(x, &e)) {
    listing_printf("ERROR : add_global_use ee NULL\n");
    rec.failed = true;
    return;
  }
  if (!(s.flags & ESD_VAR_IN_COMMON)) {
    // A variable of the host, or a static one: known by its dictionary
    // index in the unit.
    e.dict = dict_id;
    add_l_glob(e, ipa_sum.guse[(size_t)node->node]);
    return;
  }
  if (s.global == 0) {
    listing_printf("ERROR: add_global_use ee->global = 0, name : %s index : %d\n", s.name.c_str(), (int)x);
    rec.failed = true;
    return;
  }
  if ((size_t)s.global >= g.globals.size()) {
    listing_printf("ERROR : add_global_use ep NULL\n");
    rec.failed = true;
    return;
  }
  MergeGlobalModUse(e, ipa_sum.guse[(size_t)node->node]);
}

void add_inv_use(CG_NODE_INFO* node, int32_t global, const std::vector<MOD_USE_RANGE>& ranges) {
  if (global == 0) {
    listing_printf("ERROR: add_inv_use var_name = 0\n");
    rec.failed = true;
    return;
  }
  if ((size_t)global >= ipa.cg.globals.size()) {
    listing_printf("ERROR : add_inv_use ep NULL\n");
    rec.failed = true;
    return;
  }
  MergeGlobalModUse(GLOBAL_MOD_USE{global, 0, global, ranges}, ipa_sum.guse[(size_t)node->node]);
}

// One use that the entry of the procedure reaches: the value it reads is
// the caller's.  Anything not understood ends the recording (the callers
// then read what the procedure may reference).
int up_use(uint32_t u) {
  CG_NODE_INFO* c = rec.node;
  if (!c || rec.failed) return 0;
  if (SsaFlags(u) & SSA_DEF) return 0;
  uint32_t v = SsaGetVar(u);
  if (v == 0) return 0;
  if (v > SsaDictCount) {
    // Another procedure's variable: a COMMON block known by its global.
    invIdxT* inv = SsaFindInvisibleVar(v);
    if (!inv) {
      listing_printf("ERROR: up_use SSA FindGLobalIndex returned NULL\n");
      rec.failed = true;
      return 0;
    }
    if (inv->proc != 0) {
      listing_printf("ERROR: up_use SSA inv global with proc_id %d != 0\n", (int)inv->proc);
      rec.failed = true;
      return 0;
    }
    add_inv_use(c, (int32_t)inv->dict, {});
    return 0;
  }
  HilDict* d = hilDict(v);
  HilVariable* e = variable(v);
  if (!d) {
    listing_printf("ERROR: up_use DiP: %x dict_id: %d maxDictVars: %d ALLVAR_LAST: %duse_index: %d\n", 0, (int)v,
                   (int)SsaDictCount, 17, (int)u);
    rec.failed = true;
    return 0;
  }
  if (!e) {
    listing_printf("ERROR: Non-variable type passed from SSA.\n");
    rec.failed = true;
    return 0;
  }
  if (e->h.DictType == DT_COMMON) {
    // A reference to a whole block: every byte of it.
    int32_t x = unit_esd(c, (int32_t)v);
    int32_t global = x ? ipa.cg.esds[(size_t)x].global : 0;
    if (!global) {
      rec.failed = true;
      return 0;
    }
    add_inv_use(c, global, {});
    return 0;
  }
  HilVariable* owner = variable(e->Owner);
  bool in_common = owner && owner->h.DictType == DT_COMMON;
  int32_t x = unit_esd(c, (int32_t)v);
  if (x) {
    const CG_ESD& s = ipa.cg.esds[(size_t)x];
    if (s.flags & ESD_VAR_IN_COMMON) {
      add_global_use((int32_t)v, c);
      return 0;
    }
    if (s.flags & ESD_PARM) {
      if (s.proc == c->node) {
        int32_t f = IpaFormalNumber(x);
        if (f >= 0) rec.formals.push_back(f);
      } else {
        add_global_use((int32_t)v, c);  // a dummy of the host
      }
      return 0;
    }
    if (s.proc != c->node || e->CLASS == CLASS_STATIC) add_global_use((int32_t)v, c);
    return 0;
  }
  if (in_common) {
    listing_printf("ERROR: up_use global NULL index: %d node: %d dict_id: %d name:        %s \n", 0, (int)c->node,
                   (int)v, dict_name(v));
    rec.failed = true;
    return 0;
  }
  // No external symbol: a formal no call binds, a local, a host's or a
  // static variable.
  uint32_t own = own_entry(*c);
  bool host_var = (c->flags & IS_EMBEDDED_ROUTINE) && e->Owner != own;
  if (e->CLASS == CLASS_DUMMY_ARG && !host_var) return 0;
  if (e->CLASS == CLASS_STATIC || host_var) add_l_glob(GLOBAL_MOD_USE{0, c->node, (int32_t)v, {}}, ipa_sum.guse[(size_t)c->node]);
  return 0;
}

// After the SSA form of a procedure is built at link time: the globals and
// formals whose values on entry it reads, for its callers' calls.
int up_map_uses(int result) {
  IpaSummaries& S = ipa_sum;
  CallGraph& g = ipa.cg;
  if (result || !ipa.options || ipa.options->ipa_level <= 0 || S.summary_mode != 1 || !S.record_uses) return result;
  CG_NODE_INFO* c = pair_node();
  if (!c || is_safety(c->flags) || (size_t)c->node >= S.opaque.size() || S.opaque[(size_t)c->node]) return result;
  if (S.guse_done.size() < g.nodes.size()) S.guse_done.resize(g.nodes.size(), 0);
  if (S.guse_done[(size_t)c->node]) return result;
  if (!SsaNodeArray || SsaIdCount < 2 || SsaReverseFlag) return result;
  rec = UseRecording{};
  rec.node = c;
  GlobalList saved = S.guse[(size_t)c->node];
  S.guse[(size_t)c->node] = GlobalList{};
  SsaWalkReachedUses(1, visit_use, nullptr, 0);
  // What the procedure's calls read may lie beyond what its own form
  // shows (COMMON storage it does not declare, a callee's static
  // variables): each call adds its whole use list.
  for (int32_t ei : c->out) {
    if (rec.failed) break;
    const CG_EDGE_INFO& ed = g.edges[(size_t)ei];
    if (skip_edge(ed)) continue;
    std::vector<int32_t> members;
    GlobalList mod, use;
    if (!site_summary(ei, &members, &mod, &use)) {
      rec.failed = true;
      break;
    }
    MergeList(use, S.guse[(size_t)c->node]);
  }
  if (rec.failed || S.guse[(size_t)c->node].all) {
    S.guse[(size_t)c->node] = saved;
    rec = UseRecording{};
    return result;
  }
  for (int32_t f : rec.formals) S.fp_puse[(size_t)f] = 1;
  S.guse_done[(size_t)c->node] = 1;
  rec = UseRecording{};
  return result;
}
