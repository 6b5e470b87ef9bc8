// The HIL unit table, the creation and set-up of a unit's com area, the
// options area of the com area, the parameter records that the translation
// fills for the optimizer and the link-time interprocedural step, and the
// two outputs of a finished unit: the HIL trace and the FORTRAN 77 text.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "hil/hildict.h"
#include "hil/hilfor.h"
#include "hil/hilopts.h"
#include "hil/hiltrace.h"
#include "hilgen/astgen.h"
#include "hilgen/hilgen.h"
#include "opt/opthooks.h"
#include "parser/astpool.h"
#include "sema/symtab.h"
#include "support/phasetimer.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"
#include "support/wordlist.h"

// Creates the HIL units, keeps them in one growing array and copies option records into the forms
// that the later phases read. gen_hil_unit leads the work: it takes a slot, calls hilInit, and
// lets init_hilcom fill the com area through set_hilcom_opts, whose entries come from
// hil/hilopts.def. The shared state is hilComP, the current unit: init_hilcom and F77Gen switch it
// for their own work and put the old one back, while gen_hil_unit leaves the new unit current for
// the translation that follows.
HILCOM** hil_unit_table = nullptr;
int32_t hil_unit_capacity = 0;
int32_t hil_unit_count = 0;

// The result points into the array, and a later call that grows the array may move it, so the
// caller stores its unit before it asks for another slot.
HILCOM** new_hil_unit_slot() {
  // With both numbers at 0 the first call also comes here, and realloc of a null table acts as
  // malloc. Capacity then goes 0, 100, 200: the 101st unit finds count 100 equal to capacity 100.
  if (hil_unit_count == hil_unit_capacity) {
    int32_t capacity = hil_unit_capacity + 100;
    void* grown = realloc(hil_unit_table, sizeof(HILCOM*) * (size_t)capacity);
    if (!grown) fatal_error("insufficient memory");
    hil_unit_table = static_cast<HILCOM**>(grown);
    hil_unit_capacity = capacity;
  }
  // The count already includes the new slot on return, and the slot holds no valid pointer until
  // the caller fills it.
  return &hil_unit_table[hil_unit_count++];
}

void hil_unit_append(HILCOM* unit) { *new_hil_unit_slot() = unit; }

namespace {

// Sets a bit but does not clear one, so the blocks must be zeroed before the first call. Bit 0 is
// the lowest: bit 6 sets 0x40.
void put_bit(HILCOM* c, int offset, int bit, bool on) {
  if (on) reinterpret_cast<uint8_t*>(c)[offset] |= static_cast<uint8_t>(1u << bit);
}
// Offsets are in bytes from the start of the com area; memcpy lets a value lie at an offset of any
// alignment.
void put_word(HILCOM* c, int offset, int32_t value) { memcpy(reinterpret_cast<uint8_t*>(c) + offset, &value, 4); }
void put_real(HILCOM* c, int offset, double value) { memcpy(reinterpret_cast<uint8_t*>(c) + offset, &value, 8); }

void put_cache_info(HILCOM* c, int offset, const OPTION_RECORD* o) {
  const CacheTable& t = o->cache.value;
  for (int i = 0; i < CACHE_ENTRIES; ++i) {
    // An entry takes six words, 24 bytes, so entry 2 starts at offset + 48.
    int base = offset + i * 24;
    // A table type of 0 is stored as 3; other types go in unchanged.
    put_word(c, base, t.type[i] == 0 ? 3 : t.type[i]);
    put_word(c, base + 4, t.lvl[i]);
    put_word(c, base + 8, t.size[i]);
    put_word(c, base + 12, t.line[i]);
    put_word(c, base + 16, t.assoc[i]);
    put_word(c, base + 20, t.cost[i]);
  }
  // The trace reads the words back from the com area, so it shows what was stored, with type 0
  // already turned into 3. Word 0 is printed as the kind and word 1 as the level.
  if (!is_debug_keyword("opts", o->fe_debug_list.value)) return;
  printf("in set_hilcom_opts:\n");
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c);
  for (int i = 0; i < CACHE_ENTRIES; ++i) {
    int32_t w[6];
    memcpy(w, bytes + offset + i * 24, sizeof w);
    printf("--> CacheInfo[ %d ].level = %d\n", i, w[1]);
    printf("--> CacheInfo[ %d ].kind = %d\n", i, w[0]);
    printf("--> CacheInfo[ %d ].linect = %d\n", i, w[2]);
    printf("--> CacheInfo[ %d ].linesize = %d\n", i, w[3]);
    printf("--> CacheInfo[ %d ].assoc = %d\n", i, w[4]);
    printf("--> CacheInfo[ %d ].misscost %d\n", i, w[5]);
  }
}

int32_t name_of_text(const char* text) {
  // A null or empty text gives 0 and creates no name. Otherwise the name goes into the unit
  // hilComP points to, so that must be the unit being set up.
  if (!text || !*text) return 0;
  return static_cast<int32_t>(hilCreateName(text).raw());
}

}  // namespace

void set_hilcom_opts(HILCOM* c, const OPTION_RECORD* o) {
  // Both blocks start from zero because the bit and mask entries below only OR into their bytes.
  memset(c->UnitOptions, 0, sizeof c->UnitOptions);
  memset(c->UnitParams, 0, sizeof c->UnitParams);
// Each macro is one way to store an option, and the included list picks one per entry. The value
// tests differ: for an option value of 2, OPT_BIT leaves the bit off because it looks at the
// lowest bit alone, while OPT_NZ turns it on.
#define OPT_BIT(field, off, bit, opt) put_bit(c, off, bit, (o->opt.value & 1) != 0);
#define OPT_NEG(field, off, bit, opt) put_bit(c, off, bit, o->opt.value == 0);
#define OPT_NZ(field, off, bit, opt) put_bit(c, off, bit, o->opt.value != 0);
#define OPT_SETBY(field, off, bit, opt) put_bit(c, off, bit, o->opt.set_by != 0);
#define OPT_ONE(field, off, bit) put_bit(c, off, bit, true);
// Keeps the masked bits only: value 5 with mask 3 ORs in 1.
#define OPT_LOW(field, off, mask, opt) reinterpret_cast<uint8_t*>(c)[off] |= static_cast<uint8_t>(o->opt.value & (mask));
#define OPT_WORD(field, off, opt) put_word(c, off, o->opt.value);
#define OPT_ZWORD(field, off, opt) put_word(c, off, o->opt.value == 0 ? 1 : 0);
#define OPT_CONST(field, off, value) put_word(c, off, value);
#define OPT_DBL(field, off, value) put_real(c, off, value);
#define OPT_NAME(field, off, opt) put_word(c, off, name_of_text(o->opt.value));
#define OPT_CACHEINFO(field, off) put_cache_info(c, off, o);
#include "hil/hilopts.def"
}

void init_hilcom(HILCOM* unit) {
  unit->SourceLang = SOURCE_LANG_FORTRAN;
  HILCOM* saved = hilComP;
  hilComP = unit;  // the NAME entries of the profile lists go into this unit
  set_hilcom_opts(unit, &file_options);
  unit->BackEndOpt = (uint32_t)file_options.kelpa_opt.value;
  hilComP = saved;
  // These four switches are global rather than part of the unit, so the unit set up last decides
  // them.
  ck_trace_pv = file_options.asti_pv.value;
  qrl_pvsafe = file_options.asti_pvsafe.value;
  ck_trace_mem = file_options.asti_mem.value;
  ck_trace_storage = file_options.asti_storage.value;
  // This has to follow set_hilcom_opts, which would otherwise write the option's own level over
  // the 0.
  if (file_severity >= SEV_E) put_word(unit, hilopt::asti_opt.offset, 0);
}

HILCOM* gen_hil_unit() {
  HILCOM** slot = new_hil_unit_slot();
  // The sizes are rough guesses from the front end's tables: 14000 of symbol space asks for 1000
  // dictionary entries, and 3000 syntax tree cells ask for 100 statements.
  uint32_t dict_estimate = static_cast<uint32_t>(symtab.sym_space_top) / 14;
  uint32_t stmt_estimate = ast_next_cell / 30;
  HILCOM* unit = hilInit(dict_estimate, stmt_estimate);
  *slot = unit;
  init_hilcom(unit);
  // The file table and the names below go into the current unit, so the switch comes first.
  hilComP = unit;
  int files = msg_file_count();
  hilAllocFileTab(static_cast<uint32_t>(files));
  // Entry i is the name of message file i, counted from 0.
  for (int i = 0; i < files; ++i) hilHost(unit)->FileTab[i] = hilCreateName(msg_file_name(i)).raw();
  return unit;
}

namespace {

// A NULL-terminated array of the words of a text option, with its count.
char** words(const char* list, int32_t* count) {
  int n = 0;
  char** argv = word_list_to_argv(list, &n);
  if (count) *count = n;
  return argv;
}

}  // namespace

void set_asti_opts(ASTI_PARAMS* params, const OPTION_RECORD* opts) {
  // The record is cleared without releasing anything, so one that was filled before goes through
  // free_asti_opts first.
  memset(params, 0, sizeof *params);
  params->il = opts->il.value;
  params->ipa_inline = opts->ipa_inline.value;
  params->yes_inline = words(opts->ipa_yes_inline.value, &params->yes_inline_count);
  params->no_inline = words(opts->ipa_no_inline.value, &params->no_inline_count);
  params->ipa_inlineinc = opts->ipa_inlineinc.value;
  params->yes_inlineinc = words(opts->ipa_yes_inlineinc.value, nullptr);
  const char* dir = getenv("IPADIR");
  if (!dir) dir = "";
  size_t dir_len = strlen(dir);
  // A slash is added only when a directory is given without one: "/tmp" and "/tmp/" both give
  // "/tmp/a.ipa" for source "a", and an unset IPADIR gives "a.ipa".
  bool slash = dir_len > 0 && dir[dir_len - 1] != '/';
  const char* name = opts->source_name.value;
  // The 10 extra bytes cover the slash, ".ipa" and the final null, 6 in all.
  size_t size = dir_len + strlen(name) + 10;
  params->ipa_file_name = static_cast<char*>(malloc(size));
  params->source_name = static_cast<char*>(malloc(size));
  if (!params->ipa_file_name || !params->source_name) fatal_error("insufficient memory");
  snprintf(params->ipa_file_name, size, "%s%s%s.ipa", dir, slash ? "/" : "", name);
  snprintf(params->source_name, size, "%s", name);
}

void free_asti_opts(ASTI_PARAMS* params) {
  free_argv(params->yes_inline);
  free_argv(params->no_inline);
  free_argv(params->yes_inlineinc);
  free(params->ipa_file_name);
  free(params->source_name);
  memset(params, 0, sizeof *params);
}

void set_ipa_link_opts(IPA_LINK_PARAMS* params, const OPTION_RECORD* opts) {
  memset(params, 0, sizeof *params);
  params->asti_opt = opts->asti_opt.value;
  params->ipa_level = opts->ipa_level.value;
  params->ipa_userinline = opts->ipa_userinline.value;
  // Each list travels with its count; in_list in ipa/callgr.cpp stops at the count or at the null
  // end, whichever comes first.
  params->yes_userinline = words(opts->ipa_yes_userinline.value, &params->yes_userinline_count);
  params->no_userinline = words(opts->ipa_no_userinline.value, &params->no_userinline_count);
  params->ipa_autoinline = opts->ipa_autoinline.value;
  params->ipa = opts->ipa.value;
  params->quit_after_ipa = opts->fe_quit.value == 6 ? 1 : 0;
  params->astidump_ipaio = opts->astidump_ipaio.value;
  params->astidump_ipaanal = opts->astidump_ipaanal.value;
  params->astidump_ipainl = opts->astidump_ipainl.value;
  params->astidump_ipaalias = opts->astidump_ipaalias.value;
  params->astidump_ipawalks = opts->astidump_ipawalks.value;
  params->astidump_iparep = opts->astidump_iparep.value;
  params->astidump_iparepsrc = opts->astidump_iparepsrc.value;
  params->supersafe = words(opts->ipa_supersafe.value, &params->supersafe_count);
  params->safe = words(opts->ipa_safe.value, &params->safe_count);
  params->unsafe = words(opts->ipa_unsafe.value, &params->unsafe_count);
  params->missing = opts->missing.value;
}

void free_ipa_link_opts(IPA_LINK_PARAMS* params) {
  free_argv(params->yes_userinline);
  free_argv(params->no_userinline);
  free_argv(params->supersafe);
  free_argv(params->safe);
  free_argv(params->unsafe);
  memset(params, 0, sizeof *params);
}

void dump_hil_unit() {
  if (!file_options.fe_dump_hil.value || !hilComP) return;
  // The percent signs are an argument and not part of the format, so both are printed.
  listing_printf("%s hil\n", "%%");
  listing_printf("Hil Common Area: FirstStmt=%d OutermostProc=%d ProgramUnitName=%s\n", (int)hilComP->FirstStmt,
                 (int)hilComP->OutermostProc, hilComP->ProgramUnitName);
  PrtStmtTable();
  PrtTextTable();
  PrtDictTable();
  PrtDescTable();
  PrtAliasTable();
  PrtInitTable();
  if (file_options.fe_dump_src_loc.value) {
    PrtStmtLocTable();
    PrtTextLocTable();
  }
  listing_printf("\nStructured view of program:\n\n");
  PrtStmtList(1, hilComP->FirstStmt, 0);
  listing_printf("%s end\n", "%%");
}

void F77Gen(HILCOM* unit) {
  PhaseTimerStart("F77Gen");
  char name[300];
  snprintf(name, sizeof name, file_options.qvfp.value ? "%s.f77.f" : "%s.f77", file_options.source_name.value);
  // Append mode lets the units of one source file, printed one call at a time, collect in the same
  // text.
  FILE* out = fopen(name, "a");
  if (!out) {
    PhaseTimerStop("F77Gen");
    fprintf(stderr, "yf90: warning: cannot open %s for the FORTRAN 77 output\n", name);
    return;
  }
  HILCOM* saved = hilComP;
  hilComP = unit;
  // The four flags come from the unit's own block and not from the working options. Indexes here
  // count from the start of UnitOptions, unlike the offsets of put_bit.
  const uint8_t* opt = unit->UnitOptions;
  put_program_unit(out, (opt[2] >> 6) & 1, (opt[2] >> 7) & 1, opt[3] & 1, (opt[3] >> 1) & 1);
  hilComP = saved;
  fclose(out);
  PhaseTimerStop("F77Gen");
}

void HilgenRegisterOptServices() { OptRegisterF77Printer(F77Gen); }
