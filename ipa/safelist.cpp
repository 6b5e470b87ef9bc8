// The safety list: one more IPA file, made in memory, that defines a
// procedure record for each procedure the user names as SUPERSAFE, SAFE or
// UNSAFE and, with a default level for missing procedures, for each
// procedure that is called but defined in no IPA file.
#include <set>
#include <string>
#include <vector>

#include "ipa/callgr.h"

namespace {
// The record goes into whatever file ipa_cur_anchor names, so the caller must switch it first. The
// three counts rise together, one for each added name.
void add(const char* name, uint32_t flag) {
  IpaRef r = AddNamedProcRecord(name);
  ipa_or32(IpaRecord(IpaTable(ipa_cur_anchor, CG_NODE_TABLE), r), cgn::FLAGS, flag);
  ipa_cur_anchor->cg_node_cnt += 1;
  ipa_cur_anchor->proc_entry_cnt += 1;
  ipa_cur_anchor->esd_cnt += 1;
}
}  // namespace

IPA_FILE_ANCHOR* ProcessSafetyList(IPA_LINK_PARAMS* p, int32_t lifetime) {
  bool lists = p->unsafe_count > 0 || p->safe_count > 0 || p->supersafe_count > 0;
  // With nothing to define, the function returns before any global state is changed.
  if (!lists && p->missing == 0) return nullptr;
  ipa_lifetime = lifetime;
  IPA_FILE_ANCHOR* saved = ipa_cur_anchor;
  IPA_FILE_ANCHOR* a = NewIpaFileAnchor();
  snprintf(a->srcname, sizeof a->srcname, "%s", "safety list");
  ipa_cur_anchor = a;
  struct List {
    int32_t count;
    char** names;
    uint32_t flag;
  };
  const List order[] = {{p->unsafe_count, p->unsafe, IS_UNSAFE_NODE},
                        {p->safe_count, p->safe, IS_SAFE_NODE},
                        {p->supersafe_count, p->supersafe, IS_SUPERSAFE_NODE}};
  // A list ends at its count or at its first null name, whichever comes first.
  for (const List& l : order)
    for (int32_t i = 0; l.names && i < l.count && l.names[i]; ++i) add(l.names[i], l.flag);
  if (p->missing != 0) {
    // Every file's definitions are gathered before any call is looked at; otherwise a procedure
    // defined in a later file would be taken as missing.
    std::set<std::string> defined;
    for (int32_t i = 0; i < ipa.file_cnt; ++i) {
      IPA_FILE_ANCHOR* f = ipa.anchors[(size_t)i];
      if (!f) continue;
      IpaForRecords(f, CG_NODE_TABLE, [&](IpaRef, uint8_t* r) {
        defined.insert(IpaPrimaryName(f, r));
        uint32_t n = ipa_get32(r, cgn::ENTRY_CNT);
        IpaRef e = ipa_getref(r, cgn::FIRST_ENTRY);
        // The entry count and the file's own total both bound the walk, so a chain that loops back
        // cannot run forever. Entry 0 is passed over because the primary name is already in the
        // set.
        for (uint32_t k = 0; k < n && k <= (uint32_t)f->proc_entry_cnt && !e.none(); ++k) {
          const uint8_t* pr = IpaRecordChecked(IpaTable(f, PROC_ENTRY_TABLE), e, PROC_ENTRY_MIN);
          if (!pr) break;
          if (k > 0) defined.insert(IpaEsdName(f, ipa_getref(pr, pe::ESD)));
          e = ipa_getref(pr, pe::NEXT);
        }
      });
    }
    std::vector<std::string> missing;  // newest last
    for (int32_t i = 0; i < ipa.file_cnt; ++i) {
      IPA_FILE_ANCHOR* f = ipa.anchors[(size_t)i];
      if (!f) continue;
      IpaForRecords(f, CG_NODE_TABLE, [&](IpaRef, uint8_t* r) {
        // Inserting a called name into the same set makes it count as known, so a procedure called
        // from several places is listed once.
        for (const std::string& name : IpaCalledNames(f, r, nullptr))
          if (defined.insert(name).second) missing.push_back(name);
      });
    }
    uint32_t flag = p->missing == 1 ? IS_SUPERSAFE_NODE : p->missing == 2 ? IS_SAFE_NODE : IS_UNSAFE_NODE;
    // Records are added in reverse order of discovery: names found as a, b, c are added as c, b,
    // a.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) add(it->c_str(), flag);
  }
  if (p->astidump_ipaio == 1) ipa_dump_file(a, "process safety list");
  // Later code must go on with the file that was current on entry.
  ipa_cur_anchor = saved;
  return a;
}
