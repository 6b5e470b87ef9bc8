// The forward walk: for every formal of every procedure of the call graph,
// whether a call may modify it (fp_mod) or reference it (fp_ref), counting
// what the procedures do to which it is passed on; the sites of calls
// through procedure parameters with their pseudo-formals; and the
// procedures whose effects the summaries cannot hold.
//
// The closure over the bindings is complete: every formal whose value
// reaches a modified or referenced formal through any chain of bindings
// is marked, whatever the order of the formals (a chain through a back
// edge included).
#include <algorithm>
#include <cstdio>
#include <set>

#include "hil/hilenums.h"
#include "ipa/ipasum.h"
#include "support/trace.h"

namespace {

void add_once(std::vector<int32_t>& list, int32_t x) {
  if (std::find(list.begin(), list.end(), x) == list.end()) list.insert(list.begin(), x);
}

bool shares_text(const CG_EDGE_INFO& a, const CG_EDGE_INFO& b) {
  for (uint32_t t : a.tx_list)
    if (std::find(b.tx_list.begin(), b.tx_list.end(), t) != b.tx_list.end()) return true;
  return false;
}

// A call through a procedure parameter: its site's record, shared by the
// edges of one call (same caller, a common text index).
void compute_pp_set(int32_t e) {
  CallGraph& g = ipa.cg;
  IpaSummaries& S = ipa_sum;
  if (e <= 0 || (size_t)e >= g.edges.size()) {
    listing_printf("ERROR compute_pp_set e NULL\n");
    return;
  }
  CG_EDGE_INFO& ed = g.edges[(size_t)e];
  if (S.pp_edge_list.empty()) S.pp_edge_list.assign(g.edges.size(), nullptr);
  for (size_t k = 1; k < S.pp_edge_list.size(); ++k) {
    PP_EDGE_INFO* p = S.pp_edge_list[k];
    if (!p || p->source != ed.source || !shares_text(g.edges[k], ed)) continue;
    S.pp_edge_list[(size_t)e] = p;
    p->pp_n_list[(size_t)ed.dest] = 1;
    p->members.push_back(e);
    return;
  }
  S.pp_records.emplace_back();
  PP_EDGE_INFO* p = &S.pp_records.back();
  p->pp_n_list.assign(g.nodes.size(), 0);
  p->pp_n_list[(size_t)ed.dest] = 1;
  p->source = ed.source;
  p->members.push_back(e);
  S.pp_edge_list[(size_t)e] = p;
}

void set_byte(std::vector<uint8_t>& v, int32_t i) {
  if (i >= 0 && (size_t)i < v.size()) v[(size_t)i] = 1;
}
}  // namespace

int32_t IpaFormalNumber(int32_t esd) {
  CallGraph& g = ipa.cg;
  if (esd <= 0 || (size_t)esd >= g.esds.size()) return -1;
  const CG_ESD& s = g.esds[(size_t)esd];
  if (s.proc <= 0 || (size_t)s.proc >= g.nodes.size()) return -1;
  const CG_NODE_INFO& n = g.nodes[(size_t)s.proc];
  for (size_t k = 0; k < n.parm_esds.size(); ++k)
    if (n.parm_esds[k] == esd) return n.fp_ix + (int32_t)k;
  return -1;
}

int32_t IpaEdgeFormal(const CG_EDGE_INFO& e, int32_t i) {
  if (i < 0 || i >= e.arg_cnt || e.first_arg <= 0) return 0;
  return ipa.cg.args[(size_t)(e.first_arg + i)].parm_esd;
}

void IpaForwardPhase() {
  // What the step printed so far goes out before its traces (changing
  // the buffering of a stream already written is not allowed).
  fflush(stdout);
  if (ipa.options && ipa.options->ipa_level > 0) ipa_forward_walk();
}

void ipa_forward_walk() {
  CallGraph& g = ipa.cg;
  IpaSummaries& S = ipa_sum;
  S = IpaSummaries{};
  S.tot_fps = g.formal_cnt;
  // Calls through procedure parameters.
  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    if (n->flags & IS_BLOCK_DATA) continue;
    for (auto it = n->out.rbegin(); it != n->out.rend(); ++it) {
      CG_EDGE_INFO& e = g.edges[(size_t)*it];
      if ((e.flags & CALLED_IS_PROC_PARM) && !skip_edge(e)) compute_pp_set(e.edge);
    }
  }
  // A site gets as many pseudo-formals as its callee with the most formals
  // (the first callee's count would let a later one's merge run into the
  // next site).
  for (PP_EDGE_INFO& p : S.pp_records) {
    int32_t most = 0;
    for (int32_t e : p.members) most = std::max(most, g.nodes[(size_t)g.edges[(size_t)e].dest].parm_cnt);
    p.mod_base = p.ref_base = S.tot_fps + S.pp_fps;
    S.pp_fps += most;
  }
  size_t all = (size_t)(S.tot_fps + S.pp_fps);
  S.fp_imod.assign((size_t)S.tot_fps, 0);
  S.fp_iref.assign((size_t)S.tot_fps, 0);
  S.fp_mod.assign(all, 0);
  S.fp_ref.assign(all, 0);
  S.fp_puse.assign(all, 0);
  S.fp_bound_from.assign((size_t)S.tot_fps, {});
  S.fp_ancestors.assign((size_t)S.tot_fps, {});
  S.opaque.assign(g.nodes.size(), 0);

  // Every procedure-entry actual must name a procedure of the graph for
  // the edges of the calls through procedure parameters to be all of them.
  for (size_t a = 1; a < g.args.size(); ++a) {
    const CG_ARG& x = g.args[a];
    if (!(x.flags & IS_PROC_ENTRY) || (x.flags & IS_PARM)) continue;
    int32_t ord = 0;
    if (!LookupProcedure(IpaEsdName(x.anchor, ipa_getref(x.record, arg::ESD)).c_str(), &ord)) S.pp_complete = 0;
  }

  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    if (n->flags & IS_BLOCK_DATA) continue;
    // A safety-list procedure has no HIL: SAFE and UNSAFE ones may modify
    // and reference their formals, SUPERSAFE ones reference them.
    if (n->flags & (IS_SAFE_NODE | IS_UNSAFE_NODE | IS_SUPERSAFE_NODE)) {
      for (int32_t k = 0; k < n->parm_cnt; ++k) {
        if (!(n->flags & IS_SUPERSAFE_NODE)) set_byte(S.fp_imod, n->fp_ix + k);
        set_byte(S.fp_iref, n->fp_ix2 + k);
      }
      if (n->flags & IS_UNSAFE_NODE) S.opaque[(size_t)n->node] = 1;
      continue;
    }
    for (int32_t e : n->imod_esds)
      if (e > 0 && (g.esds[(size_t)e].flags & ESD_PARM)) set_byte(S.fp_imod, IpaFormalNumber(e));
    for (int32_t e : n->iref_esds)
      if (e > 0 && (g.esds[(size_t)e].flags & ESD_PARM)) set_byte(S.fp_iref, IpaFormalNumber(e));
    std::set<const uint8_t*> with_edge;
    for (int32_t ei : n->out) {
      CG_EDGE_INFO& e = g.edges[(size_t)ei];
      if (e.record) with_edge.insert(e.record);
      if (skip_edge(e)) continue;
      const CG_NODE_INFO& k = g.nodes[(size_t)e.dest];
      for (int32_t i = 0; i < e.arg_cnt; ++i) {
        const CG_ARG& a = g.args[(size_t)(e.first_arg + i)];
        if (!(a.flags & IS_PARM) || !a.arg_esd) continue;
        int32_t c = IpaFormalNumber(a.arg_esd);
        if (c < 0) continue;
        int32_t b = a.parm_esd ? IpaFormalNumber(a.parm_esd) : -1;
        if (b >= 0) {
          add_once(S.fp_bound_from[(size_t)b], c);
          continue;
        }
        // Passed where no formal takes it (fewer formals, a procedure
        // without records): the callee may do anything with it.
        if (!(k.flags & IS_SUPERSAFE_NODE)) set_byte(S.fp_imod, c);
        set_byte(S.fp_iref, c);
      }
    }
    // Calls the graph has no edge for (a call through a procedure
    // parameter that no procedure was bound to): their callee is unknown.
    for (const uint8_t* r : IpaNodeCallRecords(*n)) {
      if (with_edge.count(r)) continue;
      S.opaque[(size_t)n->node] = 1;
      for (auto [flags, esd] : IpaCallRecordActuals(n->anchor, r)) {
        if (!(flags & IS_PARM) || !esd) continue;
        set_byte(S.fp_imod, IpaFormalNumber(esd));
        set_byte(S.fp_iref, IpaFormalNumber(esd));
      }
    }
    // Pointers: what a pointer reaches is in no summary.
    if (n->flags & HAS_POINTER_ASSIGN) S.opaque[(size_t)n->node] = 1;
    for (const CG_ESD& s : g.esds)
      if (s.index && s.proc == n->node && s.record[esd::TYPE] == DT_POINTER) S.opaque[(size_t)n->node] = 1;
    for (int32_t ei : n->out)
      if ((g.edges[(size_t)ei].flags & CALLED_IS_PROC_PARM) && !S.pp_complete) S.opaque[(size_t)n->node] = 1;
  }
  // The closure: every formal whose value reaches formal i, through any
  // chain of bindings.
  for (int32_t i = 0; i < S.tot_fps; ++i) {
    std::vector<int32_t> work(S.fp_bound_from[(size_t)i].begin(), S.fp_bound_from[(size_t)i].end());
    std::vector<uint8_t> seen((size_t)S.tot_fps, 0);
    seen[(size_t)i] = 1;
    while (!work.empty()) {
      int32_t c = work.back();
      work.pop_back();
      if (seen[(size_t)c]) continue;
      seen[(size_t)c] = 1;
      add_once(S.fp_ancestors[(size_t)i], c);
      for (int32_t x : S.fp_bound_from[(size_t)c]) work.push_back(x);
    }
  }
  for (int32_t i = 0; i < S.tot_fps; ++i) {
    if (S.fp_imod[(size_t)i]) {
      S.fp_mod[(size_t)i] = 1;
      for (int32_t a : S.fp_ancestors[(size_t)i]) S.fp_mod[(size_t)a] = 1;
    }
    if (S.fp_iref[(size_t)i]) {
      S.fp_ref[(size_t)i] = 1;
      for (int32_t a : S.fp_ancestors[(size_t)i]) S.fp_ref[(size_t)a] = 1;
    }
  }
  IpaPropagateOpaque();
  listing_printf("end of ipa_forward walk \n\n");
}

void IpaPropagateOpaque() {
  IpaSummaries& S = ipa_sum;
  CallGraph& g = ipa.cg;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t e = 1; e < g.edges.size(); ++e) {
      const CG_EDGE_INFO& x = g.edges[e];
      if (skip_edge(x) || !S.opaque[(size_t)x.dest] || S.opaque[(size_t)x.source]) continue;
      S.opaque[(size_t)x.source] = 1;
      changed = true;
    }
  }
}

void IpaSummariesFree() {
  ipa_sum = IpaSummaries{};
  ipa_unit_nodes.clear();
}
