// The link-time interprocedural step: the inputs are classified, the IPA
// files of the objects read, the safety list added and the call graph
// built, checked, ordered and dumped.
//
// Then every procedure is compiled again, callees before callers, each
// into an object of its own; the objects of one IPA file are joined into
// one relocatable object ("ld -r") and all of them go into the archive
// ("ar"); the final link takes the relocatable objects in the places of
// their inputs, so that BLOCK DATA units are kept.  A call graph that is
// not complete (a missing procedure, no main program), or a failure of a
// procedure's back end or of ld or ar, leaves the link to the objects
// compiled without IPA; the system linker reports what is undefined.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "hil/hilfor.h"
#include "hil/hilopts.h"
#include "ipa/astiipa.h"
#include "ipa/callgr.h"
#include "ipa/ipainl.h"
#include "ipa/ipaobj.h"
#include "ipa/ipapad.h"
#include "ipa/ipastate.h"
#include "ipa/ipasum.h"
#include "ipa/ipawalk.h"
#include "opt/strview.h"
#include "opt/msg.h"
#include "support/qrlstor.h"
#include "support/interr.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "support/trace.h"

namespace {
// The step's own lifetime: the optimizer's per-unit run frees its fixed
// lifetimes (the interprocedural one with them), and the tables read
// here must outlive every procedure compiled.
int32_t ipa_step_lifetime = 0;

struct SplitPath {
  std::string dir, base, ext;
};

SplitPath ipa_split_path(const std::string& name) {
  SplitPath s;
  size_t slash = name.rfind('/');
  std::string rest = name;
  if (slash != std::string::npos) {
    s.dir = name.substr(0, slash + 1);
    rest = name.substr(slash + 1);
  }
  size_t dot = rest.rfind('.');
  if (dot != std::string::npos) {
    s.base = rest.substr(0, dot);
    s.ext = rest.substr(dot + 1);
  } else {
    s.base = rest;
  }
  return s;
}

// 1 when prefix+name exists and begins with the IPA header text.
int ipa_file_conforms(const std::string& name, const char* prefix) {
  std::string path = std::string(prefix) + name;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return 0;
  char header[IPA_HEADER_SIZE] = {};
  size_t got = fread(header, 1, sizeof header, f);
  fclose(f);
  header[sizeof header - 1] = 0;
  if (got == sizeof header && strcmp(header, IPA_HEADER_TEXT) == 0) return 1;
  printf("Non conforming IPA file %s\n", path.c_str());
  listing_printf("Non conforming IPA file %s\n", path.c_str());
  return 0;
}

struct Candidate {
  std::string ipa_name;  // the IPA file's name, without a directory
  std::string input;     // the object it was made for
  int index = -1;        // the input's position in the link list
  // The IPA file inside the object or archive member, when there is one:
  // it wins over a file found by name, which may belong to another object.
  bool embedded = false;
  IpaEmbedded where;
};

std::vector<Candidate> ipa_classify_inputs(char** inputs, int count, std::vector<Candidate>* members) {
  std::vector<Candidate> out;
  for (int i = 0; i < count; ++i) {
    if (!inputs[i]) continue;
    SplitPath s = ipa_split_path(inputs[i]);
    if (s.ext == "a") {
      // A library keeps its place in the link; the members that hold an
      // IPA file may join the step (those the program calls).
      for (const IpaEmbedded& e : IpaFindInArchive(inputs[i])) {
        Candidate c;
        c.ipa_name = e.member;
        c.input = inputs[i];
        c.index = i;
        c.embedded = true;
        c.where = e;
        members->push_back(c);
      }
      continue;
    }
    if (s.ext == "o" || s.ext == "obj") {
      Candidate c;
      auto named = ipa_file_of_object.find(inputs[i]);
      c.ipa_name = named != ipa_file_of_object.end() ? named->second : s.base + ".ipa";
      c.input = inputs[i];
      c.index = i;
      c.embedded = IpaFindInObject(inputs[i], &c.where);
      out.push_back(c);
      continue;
    }
    printf("unrecognized file %s by IPA\n", inputs[i]);
    listing_printf("unrecognized file %s by IPA\n", inputs[i]);
  }
  return out;
}

// Files made by the step; on failure all of them go.
std::vector<std::string> made;

void forget_made() {
  for (const std::string& f : made) remove_listed_temp(f.c_str());
  made.clear();
}

std::string temp_name(const char* suffix) {
  char buf[4096];
  make_temp_name(buf, sizeof buf, suffix, true);
  made.push_back(buf);
  add_temp_file(buf);
  return buf;
}

// The first reason the step gives up is the one the driver reports.
void give_up(const std::string& why) {
  if (ipa_fallback_reason.empty()) ipa_fallback_reason = why;
}

// A `shielded` program finishes when a signal comes (see spawn.h).
bool run(const std::vector<std::string>& argv, bool shielded = false) {
  int status = spawn_wait_shielded(argv, -1, -1, shielded);
  if (status != 0) {
    std::string text;
    for (const std::string& w : argv) text += (text.empty() ? "" : " ") + w;
    printf("IPA: command failed (%d): %s\n", status, text.c_str());
    listing_printf("IPA: command failed (%d): %s\n", status, text.c_str());
    give_up(status == SPAWN_NOT_STARTED ? "'" + argv[0] + "' could not be started"
                                        : "'" + argv[0] + "' failed with status " + std::to_string(status));
  }
  return status == 0;
}

// Units optimized and waiting for their Z-code and back end, in the order
// they were compiled; `owned` when the step releases the unit after its
// Z-code (a clone's unit belongs to the cloner).
struct PendingUnit {
  IPA_FILE_ANCHOR* anchor;
  HILCOM* unit;
  bool owned;
  std::string what;
};
std::vector<PendingUnit> pending;

bool batching() { return ipa_unit_optimize_fn && ipa_units_zcode_fn; }

void add_object(IPA_FILE_ANCHOR* a, const std::string& name) {
  if (a->external_proc_cnt >= a->object_capacity) {
    int32_t cap = a->object_capacity * 2 + 4;
    auto** grown = static_cast<char**>(QRL_CALLOC(sizeof(char*) * (size_t)(cap + 1), ipa_step_lifetime, "char *"));
    for (int32_t k = 0; k < a->external_proc_cnt; ++k) grown[k] = a->objects[k];
    a->objects = grown;
    a->object_capacity = cap;
  }
  a->objects[a->external_proc_cnt++] = strdup(name.c_str());
}

// The optimizer of a unit, then its back end: at once, into an object of
// its own, when the units go one by one; otherwise the unit waits for
// translate_pending.
bool unit_backend(IPA_FILE_ANCHOR* a, HILCOM* unit, bool owned, const std::string& what) {
  if (batching()) {
    if (ipa_unit_optimize_fn(unit) == 0) {
      pending.push_back({a, unit, owned, what});
      return true;
    }
  } else {
    std::string name = temp_name(".obj");
    if (ipa_unit_backend_fn(name.c_str(), unit) == 0) {
      if (owned) hilRelease(unit);
      add_object(a, name);
      return true;
    }
  }
  if (owned) hilRelease(unit);
  printf("IPA: the back end failed for %s\n", what.c_str());
  give_up("the back end failed for " + what);
  return false;
}

// The back ends of the waiting units: the units of one IPA file are
// translated together, in as many objects as there are processors to
// share out (the objects of a file are joined into one anyway), and the
// back ends of all of them run at the same time, as many at once as there
// are processors.
bool translate_pending() {
  if (pending.empty()) return true;
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  int jobs = (int)std::clamp<long>(cpus, 1, 32);
  std::vector<IPA_FILE_ANCHOR*> anchors;
  for (const PendingUnit& p : pending)
    if (std::find(anchors.begin(), anchors.end(), p.anchor) == anchors.end()) anchors.push_back(p.anchor);
  struct Job {
    IPA_FILE_ANCHOR* anchor;
    std::string object, what;
    std::vector<std::string> argv, files;
  };
  std::vector<Job> work;
  bool ok = true;
  size_t total = pending.size();
  for (IPA_FILE_ANCHOR* a : anchors) {
    std::vector<size_t> mine;
    std::vector<uint64_t> weight;
    uint64_t sum = 0;
    for (size_t k = 0; k < pending.size(); ++k) {
      if (pending[k].anchor != a) continue;
      mine.push_back(k);
      // The size of a unit in statements: what its back end's time follows.
      uint64_t w = 1 + (uint64_t)pending[k].unit->Tables[HIL_TABLE_ST].NextIndex;
      weight.push_back(w);
      sum += w;
    }
    size_t groups = std::max<size_t>(1, std::min(mine.size(), (jobs * mine.size() + total - 1) / total));
    uint64_t done = 0;
    size_t k = 0;
    for (size_t g = 0; g < groups && ok; ++g) {
      // The units up to the g+1-th share of the file's statements.
      uint64_t upto = sum * (g + 1) / groups;
      std::vector<HILCOM*> units;
      std::string what;
      size_t later = groups - g - 1;  // each later group keeps a unit
      while (k < mine.size()) {
        if (!units.empty() && (done >= upto || mine.size() - k <= later)) break;
        units.push_back(pending[mine[k]].unit);
        if (what.empty()) what = pending[mine[k]].what;
        done += weight[k];
        ++k;
      }
      Job j;
      j.anchor = a;
      j.what = what;
      j.object = temp_name(".obj");
      if (ipa_units_zcode_fn(j.object.c_str(), units.data(), (int)units.size(), &j.argv, &j.files) != 0) {
        printf("IPA: the back end failed for %s\n", what.c_str());
        give_up("the back end failed for " + what);
        ok = false;
      }
      work.push_back(std::move(j));
    }
  }
  for (PendingUnit& p : pending)
    if (p.owned) hilRelease(p.unit);
  pending.clear();
  hilComP = nullptr;  // the Z-code left the last unit current
  std::vector<std::vector<std::string>> commands;
  std::vector<size_t> of;
  for (size_t k = 0; ok && k < work.size(); ++k)
    if (!work[k].argv.empty()) {
      commands.push_back(work[k].argv);
      of.push_back(k);
    }
  std::vector<int> status = spawn_wait_all(commands, jobs);
  for (const Job& j : work)
    for (const std::string& f : j.files) remove_listed_temp(f.c_str());
  for (size_t c = 0; c < commands.size(); ++c) {
    const Job& j = work[of[c]];
    if (status[c] == 0) {
      add_object(j.anchor, j.object);
      continue;
    }
    if (status[c] != 20 && status[c] != SPAWN_NOT_STARTED) internal_error(commands[c][0].c_str(), status[c]);
    printf("IPA: the back end failed for %s\n", j.what.c_str());
    give_up("the back end could not be run for " + j.what);
    ok = false;
  }
  return ok;
}

bool trace_ipa(HILCOM* unit) { return unit && hil_opt_bit(unit, hilopt::astitrace_ipa); }

bool is_safety_flags(uint32_t f) { return f & (IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE); }

// The back end of one procedure whose record is in anchor a: its unit
// read from the IPA file, optimized and compiled into an object of its own.
bool IPAInvokeKelpa(IPA_FILE_ANCHOR* a, uint8_t* record, CG_NODE_INFO* node) {
  HILCOM* unit = nullptr;
  if (ReadProcHil(record, 0, 0, a->filename, 0, &unit) != 0 || !unit) {
    printf("IPA: cannot read the HIL of %s from %s\n", IpaPrimaryName(a, record).c_str(), a->filename);
    give_up("the IPA file " + std::string(a->filename) + " is damaged");
    return false;
  }
  if (node) node->hil_unit = unit;
  ipa.current = node;
  hilComP = unit;
  if (trace_ipa(unit)) {
    listing_printf("IPA:HIL dump after reading HIL to memory\n");
    PrintStructuredView();
  }
  IpaApplyCommonPads(unit);
  // The procedures of the unit: their constants go in before the
  // optimizer runs, and their calls find their summaries.
  ipa_unit_nodes.clear();
  for (size_t i = 1; node && i < ipa.cg.nodes.size(); ++i) {
    CG_NODE_INFO& n = ipa.cg.nodes[i];
    if (n.anchor != a || !n.record || ipa_get32(n.record, cgn::HIL_OFF) != ipa_get32(record, cgn::HIL_OFF)) continue;
    if (is_safety_flags(n.flags) || (n.flags & IS_BLOCK_DATA)) continue;
    ipa_unit_nodes.push_back(n.node);
  }
  // The inliner visits internal procedures first, callees before callers
  // (the graph's backward order), so that each has its prepared copy when
  // its host or a sibling that calls it is visited; the others keep their
  // order.
  std::vector<int32_t> ordered;
  {
    for (CG_NODE_INFO* p = ipa.cg.last; p; p = p->prev)
      if ((p->flags & IS_EMBEDDED_ROUTINE) &&
          std::find(ipa_unit_nodes.begin(), ipa_unit_nodes.end(), p->node) != ipa_unit_nodes.end() &&
          std::find(ordered.begin(), ordered.end(), p->node) == ordered.end())
        ordered.push_back(p->node);
    for (int32_t k : ipa_unit_nodes)
      if (std::find(ordered.begin(), ordered.end(), k) == ordered.end()) ordered.push_back(k);
  }
  // The heuristics and the inliner before the constants: callees were
  // compiled first, and their prepared copies are put into this unit.
  if (ipa.options && (ipa.options->ipa_autoinline > 0 || ipa.options->ipa_userinline > 0))
    for (int32_t k : ordered) {
      CG_NODE_INFO* n = &ipa.cg.nodes[(size_t)k];
      if (ipa.options->ipa_autoinline > 0) AutoInlineHeuristics(n);
      inliner(n);
      hilComP = unit;
      cloner(n);
      hilComP = unit;
    }
  if (ipa.options && ipa.options->ipa_level > 0)
    for (int32_t k : ipa_unit_nodes) PropConstant(&ipa.cg.nodes[(size_t)k]);
  bool ok = unit_backend(a, unit, true, IpaPrimaryName(a, record));
  ipa_unit_nodes.clear();
  hilComP = nullptr;
  if (node) node->hil_unit = nullptr;
  ipa.current = nullptr;
  return ok;
}

bool is_safety(const uint8_t* r) {
  return ipa_get32(r, cgn::FLAGS) & (IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE);
}

// Every unit of the IPA files once: the call graph's procedures in its
// backward order (callees first), then those it does not reach (they
// keep their code: a caller outside the Fortran program may call them).
// Procedures that share a unit (a module's procedures, a host's internal
// ones) are compiled with it, once.
bool ipa_backward_walk(int32_t n) {
  std::set<std::pair<IPA_FILE_ANCHOR*, uint32_t>> done;
  auto first_time = [&](IPA_FILE_ANCHOR* a, const uint8_t* r) {
    return done.insert({a, ipa_get32(r, cgn::HIL_OFF)}).second;
  };
  for (CG_NODE_INFO* node = ipa.cg.last; node; node = node->prev) {
    if (is_safety(node->record) || (node->flags & IS_EMBEDDED_ROUTINE)) continue;
    if (!first_time(node->anchor, node->record)) continue;
    if (!IPAInvokeKelpa(node->anchor, node->record, node)) return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    IPA_FILE_ANCHOR* a = ipa.anchors[(size_t)i];
    if (!a) continue;
    bool ok = true;
    IpaForRecords(a, CG_NODE_TABLE, [&](IpaRef, uint8_t* r) {
      if (!ok || (ipa_get32(r, cgn::FLAGS) & IS_EMBEDDED_ROUTINE) || is_safety(r)) return;
      if (!first_time(a, r)) return;
      ok = IPAInvokeKelpa(a, r, nullptr);
    });
    if (!ok) return false;
  }
  return true;
}

// Every clone the walk made, compiled into an object of its source
// procedure's file, with the source procedure as the optimizer's current
// call-graph node.
bool ipa_clone_backend() {
  // A clone's body is its source's with constants put in: what it reads
  // is not what the source procedure reads.
  ipa_sum.record_uses = 0;
  for (IpaClone& c : ipa_clones) {
    CG_NODE_INFO* node = c.source;
    ipa.current = node;
    hilComP = c.unit;
    ipa_unit_nodes.assign(1, node->node);
    bool ok = unit_backend(node->anchor, c.unit, false, "a clone of " + node->name);
    ipa_unit_nodes.clear();
    hilComP = nullptr;
    ipa.current = nullptr;
    if (!ok) return false;
  }
  return true;
}

// The relocatable objects in the places of their inputs, the archive.
// The objects made for an archive's members go just before the archive,
// which stays in the link for its other members.
bool ipa_rebuild_objects(const std::vector<Candidate>& files, char** inputs, int count, const char* archive) {
  std::vector<std::string> link;
  for (int i = 0; i < count; ++i) {
    if (!inputs[i]) continue;
    bool library = ipa_split_path(inputs[i]).ext == "a";
    bool replaced = false;
    for (size_t k = 0; k < files.size(); ++k) {
      if (files[k].index != i) continue;
      IPA_FILE_ANCHOR* a = ipa.anchors[k];
      if (!a || a->external_proc_cnt == 0) continue;  // no unit of its own: the object as it was
      // Named after its IPA file, whose name is the source's (a copy taken
      // out of an object has a name of the step's own: its source's then).
      std::string base = ipa_split_path(a->filename).base;
      if (files[k].embedded && a->srcname[0]) base = a->srcname;
      std::string rel = temp_name("") + base;
      std::string rel_o = rel + ".o";
      made.push_back(rel_o);
      add_temp_file(rel_o.c_str());
      std::vector<std::string> argv = {"ld", "-m", "elf_i386", "-r", "-o", rel_o};
      for (int32_t j = 0; j < a->external_proc_cnt; ++j) argv.push_back(a->objects[j]);
      if (!run(argv)) return false;
      link.push_back(rel_o);
      replaced = true;
    }
    if (library || !replaced) link.push_back(inputs[i]);
  }
  std::vector<std::string> ar = {"ar", "rc", archive};
  for (const std::string& l : link)
    if (l.size() > 2 && l.compare(l.size() - 2, 2, ".a") != 0) ar.push_back(l);
  unlink(archive);  // the driver's reserved empty name: ar makes it anew
  // The archiver makes the archive under a name of its own beside it, which
  // it leaves when it is ended half way: it finishes, and the handler
  // removes the archive after it.
  if (!run(ar, true)) return false;
  ipa_final_link = link;
  return true;
}

// Reads the IPA file of a candidate: the one inside its object (copied out
// into a file of the step's own), else the one under its name; null when
// there is none or it is damaged.
IPA_FILE_ANCHOR* load_candidate(const Candidate& c, const char* ipa_dir) {
  std::string path;
  bool copied = false;
  if (c.embedded) {
    // The copy goes to the temporary directory; when it cannot be made
    // there (a full file system), the file under its name is read instead.
    path = temp_name(".ipa");
    copied = IpaCopyOut(c.where, path) && ipa_file_conforms(path, "");
  }
  if (!copied) {
    if (c.ipa_name.empty() || (c.embedded && c.ipa_name == c.where.member) || !ipa_file_conforms(c.ipa_name, ipa_dir))
      return nullptr;
    path = std::string(ipa_dir) + c.ipa_name;
  }
  IPA_FILE_ANCHOR* a = ReadIpaIn(path.c_str(), ipa_step_lifetime);
  if (!a) return nullptr;  // damaged: reported by the reader, the object is linked as it is
  a->external_proc_cnt = 0;
  a->objects = static_cast<char**>(QRL_CALLOC(sizeof(char*) * (size_t)(a->cg_node_cnt + 1), ipa_step_lifetime, "char *"));
  a->object_capacity = a->cg_node_cnt;
  snprintf(a->filename, sizeof a->filename, "%s", path.c_str());
  // The Fortran source kept beside an IPA file is the user's: it stays.
  return a;
}

// The archive members that the program calls join the step, as the
// system linker would take them: a member goes in when it defines a name
// that the files already in call and none defines, until nothing more is
// called.  Only when every object had its IPA file: a name defined in an
// object without one is not known here, and taking a member that defines
// it too would define it twice.
void take_library_members(std::vector<Candidate>* files, std::vector<IPA_FILE_ANCHOR*>* anchors,
                          const std::vector<Candidate>& members, const char* ipa_dir, const IPA_LINK_PARAMS* params) {
  if (members.empty()) return;
  std::set<std::string> defined, called;
  auto note = [&](IPA_FILE_ANCHOR* a) {
    IpaForRecords(a, CG_NODE_TABLE, [&](IpaRef, uint8_t* r) {
      for (const std::string& name : IpaEntryNames(a, r)) defined.insert(name);
      for (const std::string& name : IpaCalledNames(a, r, nullptr)) called.insert(name);
    });
  };
  for (IPA_FILE_ANCHOR* a : *anchors) note(a);
  // The procedures named in the safety lists are defined outside the step.
  for (char** list : {params->supersafe, params->safe, params->unsafe})
    for (char** w = list; w && *w; ++w) defined.insert(*w);
  std::vector<IPA_FILE_ANCHOR*> read(members.size(), nullptr);
  std::vector<bool> taken(members.size(), false), tried(members.size(), false);
  for (bool more = true; more;) {
    more = false;
    for (size_t k = 0; k < members.size(); ++k) {
      if (taken[k]) continue;
      if (!tried[k]) {
        tried[k] = true;
        read[k] = load_candidate(members[k], ipa_dir);
      }
      if (!read[k]) continue;
      bool wanted = false;
      IpaForRecords(read[k], CG_NODE_TABLE, [&](IpaRef, uint8_t* r) {
        for (const std::string& name : IpaEntryNames(read[k], r))
          if (called.count(name) && !defined.count(name)) wanted = true;
      });
      if (!wanted) continue;
      taken[k] = true;
      more = true;
      note(read[k]);
      files->push_back(members[k]);
      anchors->push_back(read[k]);
    }
  }
}

void end_step() {
  if (!ipa_cons.g_cons.empty()) PrintEntryGlobals();
  IpaInstallCallSiteHook(false);
  IpaAliasFree();
  // The messages of a last unit that made no object (a module without
  // code) are still held.
  MsgClose();
  IpaInlineFree();
  IpaCloneFree();
  IpaSummariesFree();
  ipa_cons = IpaConsState{};
  CallGraphFree();
  ipa.anchors.clear();
  ipa.file_cnt = 0;
  ipa.current = nullptr;
  if (ipa.report) {
    fclose(ipa.report);
    ipa.report = nullptr;
  }
  ipa_cur_anchor = nullptr;
  qrlfreeLifetime(ipa_step_lifetime, 0, __FILE__, __LINE__);
  ipa_step_lifetime = 0;
  ipa_lifetime = 0;
}
}  // namespace

void entrypts_reset_step() { made.clear(); }

void IpaBeforeBackEnd(HILCOM* unit) {
  if (!trace_ipa(unit)) return;
  HILCOM* saved = hilComP;
  hilComP = unit;
  listing_printf("IPA:HIL dump beforeIPAInvokeKelpa\n");
  PrintStructuredView();
  listing_printf("IPA:HIL dump before invoking BE\n");
  PrintStructuredView();
  if (ipa.report) {
    fprintf(ipa.report, "Reconstructed source before BE \n");
    HilforFlags f = hilfor_unit_flags(unit);
    fflush(ipa.report);
    put_program_unit(ipa.report, f.dump, f.dump_arg, 0, f.unused);
    fflush(ipa.report);
  }
  hilComP = saved;
}

int astiipa(char** inputs, int count, IPA_LINK_PARAMS* params, const char* ipa_dir, const char* archive) {
  ipa_reset_step();
  ipa_step_lifetime = qrlCreateLifetime(4096, __FILE__, __LINE__);
  ipa.link_parms = params;
  ipa.options = params;
  if (params->ipa == 0) params->ipa_level = 0;
  ipa.report = fopen("ipa.report", "w");
  std::vector<Candidate> members;
  std::vector<Candidate> files = ipa_classify_inputs(inputs, count, &members);
  ipa_dump_ipaio = params->astidump_ipaio;
  ipa_lifetime = ipa_step_lifetime;
  std::string without;  // the objects that have no IPA file to read
  std::vector<IPA_FILE_ANCHOR*> loaded;
  for (const Candidate& c : files) {
    IPA_FILE_ANCHOR* a = load_candidate(c, ipa_dir);
    if (!a) without += (without.empty() ? "" : " ") + c.input;
    loaded.push_back(a);
  }
  if (without.empty()) take_library_members(&files, &loaded, members, ipa_dir, params);
  int32_t n = (int32_t)files.size();
  ipa.file_cnt = n;
  ipa.anchors.assign((size_t)n + 2, nullptr);
  for (int32_t i = 0; i < n; ++i) ipa.anchors[(size_t)i] = loaded[(size_t)i];
  ipa.anchors[(size_t)n] = ProcessSafetyList(params, ipa_step_lifetime);
  int complete = CallGraphCollect();
  if (complete <= 0) {
    std::string why;
    if (complete < 0) {
      why = "no main program among the objects with IPA files";
    } else {
      why = "the call graph is not complete:";
      for (const std::string& m : CallGraphMissingNames()) why += " " + m;
      why += " missing";
    }
    if (!without.empty()) why += "; no IPA file for " + without;
    give_up(why);
    printf("\nCallgraph is not complete\n");
    listing_printf("\nCallgraph is not complete\n");
    end_step();
    return 0;
  }
  CallGraphBuild(1);
  if (params->astidump_ipaanal == 1) CallGraphDump("ipa.anal");
  // The whole-program analyses, then the back end: the summaries and the
  // constants, then each procedure compiled again.
  insens();
  IpaForwardPhase();
  if (params->ipa_level > 0) {
    ipa_sum.summary_mode = 1;
    GlobalModUseWalk();
    IpaInstallCallSiteHook(true);
  }
  if (params->ipa_autoinline > 0 && params->ipa_level < 3) ProfileEdgeFrequencies();
  ipa_cons_prop();
  IpaDecideCommonPads(inputs, count, n);
  ipa_read_cache_clear();
  if (ipa_unit_backend_fn) {
    pending.clear();
    bool ok = ipa_backward_walk(n) && ipa_clone_backend() && translate_pending() &&
              ipa_rebuild_objects(files, inputs, count, archive);
    // Units left waiting by a failure on the way.
    for (PendingUnit& p : pending)
      if (p.owned) hilRelease(p.unit);
    pending.clear();
    // The procedures' objects are in the relocatable objects now.
    for (int32_t i = 0; i < n; ++i) {
      IPA_FILE_ANCHOR* a = ipa.anchors[(size_t)i];
      for (int32_t k = 0; a && a->objects && k < a->external_proc_cnt; ++k) {
        remove_listed_temp(a->objects[k]);
        made.erase(std::remove(made.begin(), made.end(), std::string(a->objects[k])), made.end());
        free(a->objects[k]);
      }
    }
    if (!ok) {
      give_up("the link-time compilation failed");
      printf("IPA: linking the objects compiled without IPA\n");
      ipa_final_link.clear();
      forget_made();
      truncate(archive, 0);
    } else {
      // Still listed: the driver moves them to the run's list.
      ipa_made_files = made;
      made.clear();
    }
  }
  end_step();
  return 0;
}
