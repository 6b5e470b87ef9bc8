// Padding of COMMON blocks under the whole-program step.  Every unit that
// names a block lays it out, so the layout is decided once, here, from all
// units' declarations and uses, before any procedure is compiled again;
// then each unit read for its back end gets that layout, whether or not
// its own optimizer runs.  What the step knows of COMMON storage by byte
// offset (the summaries' ranges, constant globals, the members' external
// symbols) moves into the padded layouts, so that the calls' effects keep
// covering the members they touch.
#include "ipa/ipapad.h"

#include <set>
#include <string>
#include <vector>

#include "ipa/callgr.h"
#include "ipa/ipasum.h"
#include "ipa/ipawalk.h"
#include "opt/trans/trcost.h"

namespace {

std::vector<TrCommonPlan> agreed;

const TrCommonPlan* plan_named(const std::string& name) {
  for (const TrCommonPlan& p : agreed)
    if (p.name == name) return &p;
  return nullptr;
}

void move_ranges(const CallGraph& g, GlobalList& list) {
  for (GLOBAL_MOD_USE& e : list.elems) {
    if (e.global <= 0 || (size_t)e.global >= g.globals.size() || e.ranges.empty()) continue;
    const TrCommonPlan* p = plan_named(g.globals[(size_t)e.global]);
    if (!p) continue;
    std::vector<MOD_USE_RANGE> old = std::move(e.ranges);
    e.ranges.clear();
    for (MOD_USE_RANGE r : old) {
      r.lower = TrCommonMovedByte(*p, r.lower, false);
      r.upper = TrCommonMovedByte(*p, r.upper, true);
      AddRange(e.ranges, r);
    }
  }
}

void move_constant(const CallGraph& g, GlobalConsNode& c) {
  if (c.var_name <= 0 || (size_t)c.var_name >= g.globals.size() || c.lower < 0) return;
  if (const TrCommonPlan* p = plan_named(g.globals[(size_t)c.var_name])) {
    c.lower = TrCommonMovedByte(*p, c.lower, false);
    c.upper = TrCommonMovedByte(*p, c.upper, true);
  }
}

// The summaries made so far, and the offsets and sizes of the COMMON
// members' external symbols, from which the uses recorded while the
// procedures are compiled again are made.
void move_summaries() {
  const CallGraph& g = ipa.cg;
  for (auto* lists : {&ipa_sum.gmod, &ipa_sum.guse, &ipa_sum.spare, &ipa_sum.gref})
    for (GlobalList& l : *lists) move_ranges(g, l);
  for (PP_EDGE_INFO& pp : ipa_sum.pp_records)
    for (GlobalList* l : {&pp.gmod, &pp.guse, &pp.spare, &pp.gref}) move_ranges(g, *l);
  for (auto& site : ipa_cons.g_cons)
    for (GlobalConsNode& c : site) move_constant(g, c);
  for (GlobalConsNode& c : ipa_cons.block_data) move_constant(g, c);
  std::set<uint8_t*> moved;
  for (const CG_ESD& s : g.esds) {
    if (!s.index || !s.record || !(s.flags & ESD_VAR_IN_COMMON) || s.global <= 0 ||
        (size_t)s.global >= g.globals.size() || !moved.insert(s.record).second)
      continue;
    const TrCommonPlan* p = plan_named(g.globals[(size_t)s.global]);
    if (!p) continue;
    int32_t lower = (int32_t)ipa_get32(s.record, esd::OFFSET);
    int32_t bytes = (int32_t)ipa_get32(s.record, esd::BYTES);
    int32_t lo = TrCommonMovedByte(*p, lower, false);
    int32_t hi = bytes > 0 ? TrCommonMovedByte(*p, lower + bytes - 1, true) : lo - 1;
    ipa_put32(s.record, esd::OFFSET, (uint32_t)lo);
    ipa_put32(s.record, esd::BYTES, (uint32_t)(hi - lo + 1));
  }
}

bool is_object(const char* name) {
  std::string s = name;
  size_t slash = s.rfind('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  size_t dot = s.rfind('.');
  std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
  return ext == "o" || ext == "obj";
}

}  // namespace

void IpaDecideCommonPads(char** inputs, int count, int32_t files) {
  agreed.clear();
  // An object or a library without its IPA file may name a block too.
  int32_t objects = 0;
  for (int i = 0; i < count; ++i) {
    if (!inputs[i]) continue;
    if (!is_object(inputs[i])) return;
    ++objects;
  }
  if (objects != files) return;
  for (int32_t i = 0; i < files; ++i)
    if (!ipa.anchors[(size_t)i]) return;
  // Procedures of the safety list are defined outside the IPA files: their
  // code may name a block too.
  if ((size_t)files < ipa.anchors.size() && ipa.anchors[(size_t)files]) {
    bool outside = false;
    IpaForRecords(ipa.anchors[(size_t)files], CG_NODE_TABLE, [&](IpaRef, uint8_t*) { outside = true; });
    if (outside) return;
  }
  std::vector<std::vector<TrCommonPlan>> units;
  HILCOM* saved = hilComP;
  bool ok = true;
  for (int32_t i = 0; i < files && ok; ++i) {
    IPA_FILE_ANCHOR* a = ipa.anchors[(size_t)i];
    std::set<uint32_t> seen;
    IpaForRecords(a, CG_NODE_TABLE, [&](IpaRef, uint8_t* r) {
      if (!ok || (ipa_get32(r, cgn::FLAGS) & (IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE))) return;
      if (!seen.insert(ipa_get32(r, cgn::HIL_OFF)).second) return;
      HILCOM* unit = nullptr;
      if (ReadProcHil(r, 0, 0, a->filename, 0, &unit) != 0 || !unit) {
        ok = false;
        return;
      }
      hilComP = unit;
      units.push_back(TrCollectCommonPlans());
      hilRelease(unit);
      hilComP = saved;
    });
  }
  hilComP = saved;
  ipa_read_cache_clear();
  if (!ok) return;
  agreed = TrAgreeCommonPlans(units);
  if (!agreed.empty()) move_summaries();
}

void IpaApplyCommonPads(HILCOM* unit) {
  if (agreed.empty() || !unit) return;
  HILCOM* saved = hilComP;
  hilComP = unit;
  TrApplyCommonPlans(agreed);
  hilComP = saved;
}
