// The HIL unit table, the set-up of a unit's com area and the parameter
// records that the translation into HIL fills for the optimizer and the
// link-time interprocedural step.
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "hilgen/hilgen.h"
#include "support/qrlstor.h"

HILCOM** hil_unit_table = nullptr;
int32_t hil_unit_capacity = 0;
int32_t hil_unit_count = 0;

void hil_unit_append(HILCOM* unit) {
  if (hil_unit_count == hil_unit_capacity) {
    int32_t capacity = hil_unit_capacity + 100;
    void* grown = realloc(hil_unit_table, sizeof(HILCOM*) * (size_t)capacity);
    if (!grown) fatal_error("insufficient memory");
    hil_unit_table = static_cast<HILCOM**>(grown);
    hil_unit_capacity = capacity;
  }
  hil_unit_table[hil_unit_count++] = unit;
}

HILCOM* init_hilcom() {
  HILCOM* unit = hilInit(0, 0);
  unit->SourceLang = SOURCE_LANG_FORTRAN;
  if (file_options.astitrace_t.value) unit->UnitOptions[HIL_TRACE_BYTE] |= HIL_TRACE_T;
  ck_trace_pv = file_options.asti_pv.value;
  ck_trace_mem = file_options.asti_mem.value;
  ck_trace_storage = file_options.asti_storage.value;
  qrl_pvsafe = file_options.asti_pvsafe.value;
  return unit;
}

void set_asti_opts(ASTI_PARAMS* params, const OPTION_RECORD* opts) {
  memset(params, 0, sizeof *params);
  params->ipa = opts->ipa.value;
  params->ipa_inline = opts->ipa_inline.value;
  params->ipa_userinline = opts->ipa_userinline.value;
  params->ipa_autoinline = opts->ipa_autoinline.value;
  params->il = opts->il.value;
  const char* dir = getenv("IPADIR");
  if (!dir) dir = "";
  size_t dir_len = strlen(dir);
  bool slash = dir_len > 0 && dir[dir_len - 1] != '/';
  const char* name = opts->source_name.value;
  size_t size = dir_len + (slash ? 1 : 0) + strlen(name) + sizeof ".ipa";
  params->ipa_file_name = static_cast<char*>(malloc(size));
  params->source_name = strdup(name);
  if (!params->ipa_file_name || !params->source_name) fatal_error("insufficient memory");
  snprintf(params->ipa_file_name, size, "%s%s%s.ipa", dir, slash ? "/" : "", name);
}

void set_ipa_link_opts(IPA_LINK_PARAMS* params, const OPTION_RECORD* opts) {
  memset(params, 0, sizeof *params);
  params->ipa = opts->ipa.value;
  params->ipa_inline = opts->ipa_inline.value;
  params->ipa_userinline = opts->ipa_userinline.value;
  params->ipa_autoinline = opts->ipa_autoinline.value;
}

// The HIL has no dump yet.
void dump_hil_unit() {}
