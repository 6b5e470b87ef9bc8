// The interprocedural analysis' globals by lifetime, and the reset of the
// link step.
//
// The globals other files declare are defined below; the file named
// before a name is the one that sets it (a global it keeps to itself is
// defined there).
//
// Run (never reset):
//   ipa_unit_backend_fn, ipa_unit_optimize_fn, ipa_units_zcode_fn (the
//                 driver's and the optimizer's entry points, registered
//                 once), ipa_file_of_object (the IPA file of each object
//                 the command compiled, filled by the driver)
//   ipa_wlkc.cpp  block_counter (numbers the blocks of the whole
//                 compilation)
//   ipaalias.cpp  link_hooks (the hooks the alias analysis installs; those
//                 a finished analysis adds stay)
//
// Collection, one per compile step (collect_units sets them as it begins
// and clears them as it ends):
//   ipa_tab.cpp   ipa_lifetime, ipa_cur_anchor; ipa_hil_off (set by each
//                 HIL written or read), ipa_dump_ipaio (set by each step)
//   ipa_wlkc.cpp  W (the walk of one unit, begun afresh by walk_unit)
//
// Link step (ipa_reset_step as astiipa begins; end_step releases the
// rest when it ends):
//   entrypts.cpp  ipa_final_link, ipa_made_files, ipa_fallback_reason,
//                 made (ipa_reset_step); ipa_step_lifetime, pending (set
//                 by astiipa, freed by end_step)
//   callgr.cpp    ipa (the call graph, the anchors, the report file),
//                 col, node_of_record, esd_of_record, edge_of_record,
//                 missing_names (CallGraphCollect; CallGraphFree)
//   ipacons.cpp   ipa_cons (end_step), queue (each propagation),
//                 cons_current (the node being propagated), sub (the
//                 constant being put in place of a formal or a global)
//   ipafwd.cpp    ipa_sum (IpaSummariesFree), ipagmod.cpp ipa_unit_nodes
//                 (set for each unit compiled; IpaSummariesFree)
//   ipainl.cpp    ipa_clones, callee_copy, kept_copies, formal_bounds
//                 (IpaInlineFree)
//   ipaclone.cpp  edge_clone (IpaCloneFree)
//   ipaalias.cpp  I (IpaAliasFree)
//   ipapad.cpp    agreed (IpaDecideCommonPads)
//   ipaprof.cpp   P (ProfileEdgeFrequencies)
//   ipaheur.cpp   hp, heur_parms (set_parameters, the heuristics)
//   ipa_wlkc.cpp  read_cache (ipa_read_cache_clear, before the back end)
//
// One call, set afresh by each before it reads them: ipainl.cpp's S, SP,
// unnamed_entries, element_maps, char_maps, caller_blocks, inl_reason (one
// inlined call), ipaclone.cpp's entry_consts (one clone), ipagmod.cpp's rec,
// site_mod, site_use, site_entries (one walk or call site), ipa_dump.cpp's
// out and cur (one dump), ipaprof.cpp's sflag scratch word.
#include "ipa/ipastate.h"

#include <map>
#include <string>
#include <vector>

#include "ipa/astiipa.h"
#include "ipa/callgr.h"
#include "ipa/ipacoll.h"
#include "ipa/ipainl.h"
#include "ipa/ipasum.h"
#include "ipa/ipatab.h"

IpaUnitBackend ipa_unit_backend_fn = nullptr;
IpaUnitOptimize ipa_unit_optimize_fn = nullptr;
IpaUnitsZcode ipa_units_zcode_fn = nullptr;
std::map<std::string, std::string> ipa_file_of_object;

IPA_FILE_ANCHOR* ipa_cur_anchor = nullptr;
int32_t ipa_lifetime = 0;
uint32_t ipa_hil_off = 0;
int32_t ipa_dump_ipaio = 0;

std::vector<std::string> ipa_final_link;
std::vector<std::string> ipa_made_files;
std::string ipa_fallback_reason;
IpaState ipa;
IpaConsState ipa_cons;
IpaSummaries ipa_sum;
std::vector<int32_t> ipa_unit_nodes;
std::vector<IpaClone> ipa_clones;

void ipa_reset_step() {
  ipa_final_link.clear();
  ipa_made_files.clear();
  entrypts_reset_step();
  ipa_fallback_reason.clear();
}
