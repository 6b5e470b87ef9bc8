// The link-time interprocedural step: the inputs are classified, the IPA
// files of the objects read, the safety list added and the call graph
// built, checked, ordered and dumped.
//
// The per-procedure back end is not part of this step yet: it makes no
// archive, so the driver links the objects compiled without it, which is
// correct for every program.  A call graph that is not complete (a
// missing procedure, no main program) is reported and leaves the same
// link to the system linker, which reports what is undefined.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ipa/astiipa.h"
#include "ipa/callgr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {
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
};

std::vector<Candidate> ipa_classify_inputs(char** inputs, int count) {
  std::vector<Candidate> out;
  for (int i = 0; i < count; ++i) {
    if (!inputs[i]) continue;
    SplitPath s = ipa_split_path(inputs[i]);
    if (s.ext == "a") continue;  // a library keeps its place in the link
    if (s.ext == "o" || s.ext == "obj") {
      out.push_back({s.base + ".ipa", inputs[i]});
      continue;
    }
    printf("unrecognized file %s by IPA\n", inputs[i]);
    listing_printf("unrecognized file %s by IPA\n", inputs[i]);
  }
  return out;
}

void end_step() {
  CallGraphFree();
  ipa.anchors.clear();
  ipa.file_cnt = 0;
  ipa.current = nullptr;
  if (ipa.report) {
    fclose(ipa.report);
    ipa.report = nullptr;
  }
  ipa_cur_anchor = nullptr;
  qrlfreeLifetime(LT_ASTI_I, 0, __FILE__, __LINE__);
}
}  // namespace

int astiipa(char** inputs, int count, IPA_LINK_PARAMS* params, const char* ipa_dir, const char*) {
  ipa.link_parms = params;
  ipa.options = params;
  if (params->ipa == 0) params->ipa_level = 0;
  ipa.report = fopen("ipa.report", "w");
  std::vector<Candidate> files = ipa_classify_inputs(inputs, count);
  int32_t n = (int32_t)files.size();
  ipa.file_cnt = n;
  ipa.anchors.assign((size_t)n + 2, nullptr);
  ipa_dump_ipaio = params->astidump_ipaio;
  ipa_lifetime = LT_ASTI_I;
  for (int32_t i = 0; i < n; ++i) {
    if (!ipa_file_conforms(files[(size_t)i].ipa_name, ipa_dir)) continue;
    std::string path = std::string(ipa_dir) + files[(size_t)i].ipa_name;
    IPA_FILE_ANCHOR* a = ReadIpaIn(path.c_str(), LT_ASTI_I);
    if (!a) continue;  // damaged: reported by the reader, the object is linked as it is
    a->external_proc_cnt = 0;
    ipa.anchors[(size_t)i] = a;
    // The Fortran source kept beside an IPA file is the user's: it stays.
  }
  ipa.anchors[(size_t)n] = ProcessSafetyList(params, LT_ASTI_I);
  int complete = CallGraphCollect();
  if (complete <= 0) {
    printf("\nCallgraph is not complete\n");
    listing_printf("\nCallgraph is not complete\n");
    end_step();
    return 0;
  }
  CallGraphBuild(1);
  if (params->astidump_ipaanal == 1) CallGraphDump("ipa.anal");
  end_step();
  return 0;
}
