// The link step's whole-program summaries: formal MOD/REF with the calls
// through procedure parameters, the global MOD/USE lists with their COMMON
// byte ranges, the call-site summary the SSA construction reads, the
// interprocedural alias sets, the constants of formals and globals and
// their substitution into a procedure.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "ipa/callgr.h"
#include "hil/hilrec.h"
#include "opt/analyze/anconst.h"

// ---------------------------------------------------------------- MOD/REF

// A byte range inside a COMMON block, inclusive.
struct MOD_USE_RANGE {
  int32_t lower = 0, upper = 0, spare = 0, last = 0;
  bool operator==(const MOD_USE_RANGE&) const = default;
};
// One global of a MOD/USE list.  Elements with global 0 (host variables of
// contained procedures, static locals) stand first, by dict; the others by
// global index, each once, their ranges sorted, disjoint and not touching.
// No ranges: the whole variable.
struct GLOBAL_MOD_USE {
  int32_t global = 0;
  int32_t proc = 0;
  int32_t dict = 0;
  std::vector<MOD_USE_RANGE> ranges;
  bool operator==(const GLOBAL_MOD_USE&) const = default;
};
struct GlobalList {
  bool all = false;  // every global (an UNSAFE callee)
  std::vector<GLOBAL_MOD_USE> elems;
  bool operator==(const GlobalList&) const = default;
};

// Range union of one range into a sorted list.
void AddRange(std::vector<MOD_USE_RANGE>& list, MOD_USE_RANGE r);
// The list operations of the summaries.
void add_l_glob(const GLOBAL_MOD_USE& e, GlobalList& list);
void MergeGlobalModUse(const GLOBAL_MOD_USE& e, GlobalList& list);
void MergeList(const GlobalList& from, GlobalList& into);
// A new element for a CG_ESD (false: none).
bool new_mu_glob(int32_t esd, GLOBAL_MOD_USE* out);

struct PP_EDGE_INFO {
  std::vector<uint8_t> pp_n_list;  // by graph node
  int32_t mod_base = 0, ref_base = 0;
  GlobalList gmod, guse, spare, gref;
  int computed = 0;
  // The site's uses come from its callees' upward-exposed uses (guse,
  // fp_puse): every possible callee had them when the site was computed.
  int uses_exposed = 0;
  int32_t source = 0;
  std::vector<int32_t> members;  // the edges of the site
};

struct IpaSummaries {
  int32_t tot_fps = 0, pp_fps = 0;
  std::vector<uint8_t> fp_imod, fp_iref, fp_mod, fp_ref, fp_puse;
  std::vector<std::vector<int32_t>> fp_bound_from, fp_ancestors;
  std::vector<PP_EDGE_INFO*> pp_edge_list;  // by edge; empty without such calls
  std::deque<PP_EDGE_INFO> pp_records;
  // By graph node: gmod, guse, spare, gref.
  std::vector<GlobalList> gmod, guse, spare, gref;
  // By graph node: the procedure's effects are not all in its summary (an
  // UNSAFE procedure, pointers, a call the graph does not resolve, or such
  // a callee); its calls keep "all variables".
  std::vector<uint8_t> opaque;
  int pp_complete = 1;
  int summary_mode = 0;  // 0 off, 1 back end, 2 flow-sensitive pass
  // By graph node: guse and the procedure's fp_puse bytes were recorded
  // from its SSA form; until then its callers read gref and fp_ref.
  std::vector<uint8_t> guse_done;
  // Off while clones are compiled: a clone's body is not its source's.
  int record_uses = 1;
};
extern IpaSummaries ipa_sum;

// The formal number of a CG_ESD in its procedure (-1 when it has none).
int32_t IpaFormalNumber(int32_t esd);
// The formal bound to actual position i of edge e (CG_ESD index, 0 none).
int32_t IpaEdgeFormal(const CG_EDGE_INFO& e, int32_t i);

// Edges the summaries do not follow: to a host (parent) and inlined ones.
inline bool skip_edge(const CG_EDGE_INFO& e) { return (e.flags & (IS_PARENT_EDGE | IS_INLINED_EDGE)) != 0; }
// A caller of a procedure whose effects are unknown has unknown effects:
// spreads `opaque` up the call graph to a fixed point.
void IpaPropagateOpaque();
void IpaForwardPhase();
void ipa_forward_walk();
void GlobalModUseWalk();
void IpaSummariesFree();

// The call edge of node n whose TX_LIST holds text t (0 for none).
int32_t FindCallEdgeOfText(CG_NODE_INFO* n, uint32_t t);
// The nodes whose procedures live in the HIL unit being compiled.
extern std::vector<int32_t> ipa_unit_nodes;
// Installs the SSA construction's call-site hook (summaries of the step).
void IpaInstallCallSiteHook(bool on);
// One use of the SSA form of the procedure being optimized that its entry
// reaches (up_map_uses, ipa/ipacoll.h, walks them): guse and fp_puse.
int up_use(uint32_t use);
// Records a use of dictionary entry dict_id by node's procedure in guse.
void add_global_use(int32_t dict_id, CG_NODE_INFO* node);
void add_inv_use(CG_NODE_INFO* node, int32_t global, const std::vector<MOD_USE_RANGE>& ranges);

// ---------------------------------------------------------------- aliases
void insens();
// Makes the node's procedure HIL the current unit, reading it in; null
// when it cannot be read.
HILCOM* SethilComP(CG_NODE_INFO* n);
// Forgets what insens kept for the back end (at the end of the link step).
void IpaAliasFree();
// After inlining into the current unit: every member of the unit's global
// COMMON blocks and every procedure it names get alias entries that join
// them (members with the procedures, procedures with the members).
void AdjustAliasSets(const std::vector<uint32_t>& commons, const std::vector<uint32_t>& procs);
// A new alias entry of the kind (SET: dictionary indexes, CLASS: alias
// entries) with these members.
HilAliasId alias_set_of(const std::vector<uint32_t>& members, uint32_t kind);
// v's alias entry becomes a class: what it held before, then `other`.
void extend_alias_entry(uint32_t v, uint32_t other);

// ---------------------------------------------------------------- constants
struct GlobalConsNode {
  int32_t var_name = 0;  // ESD_GLOBAL index
  int32_t lower = -1, upper = 0;
  uint8_t type = 0;
  LATTICE_CELL value;
};
struct IpaConsState {
  std::vector<LATTICE_CELL> fp_con;
  std::vector<std::vector<int32_t>> fp_bind;
  std::vector<int32_t> no_value;  // formals that never hold a constant
  std::vector<std::vector<GlobalConsNode>> g_cons;  // by edge
  std::vector<GlobalConsNode> block_data;
  int running = 0;
  int flow_sensitive = 0;
  int cg_has_cycles = 0;
  int32_t stat_args[4] = {}, stat_const_args[4] = {}, stat_formals[4] = {};
  int32_t globals_block_data = 0, globals_call_sites = 0, globals_immediate = 0, globals_entry = 0;
};
extern IpaConsState ipa_cons;

void ipa_cons_prop();
void PrintEntryGlobals();
// Substitutes the constants of node n into the current HIL unit.
void PropConstant(CG_NODE_INFO* n);
void ConstLoopBounds(CG_NODE_INFO* n);
void SetConstBound(HilArrayDesc* d, int which, int32_t value, int dim);
void SetConstExtent(HilArrayDesc* d, int32_t value, int dim);
