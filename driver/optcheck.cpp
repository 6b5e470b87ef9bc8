// The checks that settle a unit's options once they are known, and PROG's per-
// unit lists.
#include "driver/optcheck.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/msglog.h"
#include "driver/opthandlers.h"
#include "driver/optparse.h"
#include "driver/optstate.h"
#include "sema/semdrv.h"
#include "support/trace.h"
#include "support/wordlist.h"


namespace {

// Settles a unit's options after they have been read, and keeps option text by program unit name
// for later use. While options are parsed, handle_prog turns the nodes back into text and joins it
// to the table entries of the named units. Once file_options holds the unit's name,
// apply_prog_options feeds the matching text through process_options_line and runs check_options
// again on the result. The table below is shared state that lives until optcheck_reset_run frees
// it.
PROG_OPTION_ENTRY* prog_table = nullptr;
int prog_count = 0;
int prog_capacity = 0;

const char kMixedNote[] = "Using the MIXED option may cause the program to be non-standard.";
const char kRecurNote[] = "Using the RECUR option may cause the program to be non-standard.";
const char kOnetripNote[] = "Using the ONETRIP option may cause the program to be non-standard.";

// Language-level notes about a unit's options go to the message log as
// informational messages about the whole file.
void log_option_note(const char* text) {
  static const char* const no_inserts[10] = {};
  log_msg_record(666, FILE_POS, FILE_POS, MSG_KIND_MESSAGE, 'I', text, no_inserts);
}

// Finds the entry for name or adds an empty one. The pointer holds only until the next new name,
// because growing the table may move it.
PROG_OPTION_ENTRY* prog_entry(const char* name) {
  for (int i = 0; i < prog_count; ++i)
    if (ci_strcmp(prog_table[i].name, name) == 0) return &prog_table[i];
  if (prog_count == prog_capacity) {
    // Room grows ten entries at a time: 0, 10, 20.
    int cap = prog_capacity + 10;
    auto* grown = static_cast<PROG_OPTION_ENTRY*>(realloc(prog_table, sizeof *prog_table * (size_t)cap));
    if (!grown) fatal_error("prog_option_table: out of memory");
    prog_table = grown;
    prog_capacity = cap;
  }
  PROG_OPTION_ENTRY* e = &prog_table[prog_count++];
  // Memory from realloc is not initialised, so both pointers are cleared before their addresses go
  // to store_str and concat_str.
  e->name = nullptr;
  e->options = nullptr;
  store_str(&e->name, name);
  return e;
}

// Recurses into the sub-options first and then along the siblings: a node A with subs B and C,
// followed by D, gives "A(B C) D".
void spell(int node, std::string& out) {
  const OPTION_NODE* n = option_node(node);
  out += n->text;
  if (n->first_sub) {
    out += '(';
    spell(n->first_sub, out);
    out += ')';
  }
  if (n->next) {
    out += ' ';
    spell(n->next, out);
  }
}

}  // namespace

std::vector<const char*> langlvl_notes(const OPTION_RECORD* o) {
  std::vector<const char*> notes;
  int32_t level = o->langlvl.value;
  bool standard90 = level == 513 || level == 514;
  if (standard90 && o->mixed.value) notes.push_back(kMixedNote);
  if (standard90 && o->recur.value) notes.push_back(kRecurNote);
  // The low two bits are set in 258, 513 and 514 but not in 516, so the ONETRIP note also covers
  // the 77STD level, unlike the two notes above.
  if ((level & 3) && o->onetrip.value) notes.push_back(kOnetripNote);
  return notes;
}

void check_options(OPTION_RECORD* o) {
  // FLOAT's hsflt beats both others, and hssngl beats rndsngl: with all three set, only hsflt
  // stays on.
  if (o->float_hsflt.value && o->float_rndsngl.value) o->float_rndsngl.value = 0;
  if (o->float_hsflt.value && o->float_hssngl.value) o->float_hssngl.value = 0;
  if (o->float_rndsngl.value && o->float_hssngl.value) o->float_rndsngl.value = 0;
  if ((o->intsize.value == 2 || o->intsize.value == 8) && o->log4.value) o->log4.value = 0;
  if (o->format.value == 2 && o->dlines.value) o->dlines.value = 0;
  // Automatic promotion takes the place of both settings: realsize 8 with autodbl falls back to 4.
  // This has to come before default_real_kind is published below.
  if (o->dpc.value && o->autodbl.value) o->dpc.value = 0;
  if (o->realsize.value == 8 && o->autodbl.value) o->realsize.value = 4;

  // NOPRINT wins over every request for output. With neither it nor a request, the listing switch
  // keeps its value.
  if (o->noprint.value) {
    o->generate_listing.value = 0;
  } else if (o->source.value || o->xref.value || o->listopt.value || o->attr.value ||
             o->stats.value || o->fe_show_opts.value || o->fe_list_tokens.value ||
             o->fe_dump_ast.value || o->fe_hil_to_for.value || o->fe_dump_hil.value ||
             o->fe_dump_src_loc.value || o->fe_dump_sym.value || o->fe_driver.value) {
    o->generate_listing.value = 1;
  }

  default_real_kind = o->realsize.value;
  default_integer_kind = o->intsize.value;
  default_logical_kind = o->intsize.value;

  // The unit's automatic-promotion settings, from the working record.
  if (o == &file_options) print_autodbl_settings();

  if (!o->mixed.value && o->externals.value) text_lower(o->externals.value);

  append_name_list(&o->include_dirs.value, file_options.source_path.value);
  append_str_list(&o->include_dirs.value, "./");
  append_str_list(&o->module_dirs.value, "./");

  for (const char* note : langlvl_notes(o)) log_option_note(note);
}

char* prog_option_text(int node) {
  std::string out;
  if (node) spell(node, out);
  char* text = nullptr;
  store_str(&text, out.c_str());
  return text;
}

// Names wait in a group until one of them carries sub-options; that list then goes to the whole
// group. PROG(A B(X Y) C(Z)) gives "X Y" to A and B, and "Z" to C.
void handle_prog(int node, OPTION_RECORD*, int) {
  std::vector<std::string> names;
  for (int s = option_node(node)->first_sub; s; s = option_node(s)->next) {
    names.push_back(option_node(s)->text);
    int sub = option_node(s)->first_sub;
    if (!sub) continue;
    char* text = prog_option_text(sub);
    for (const std::string& name : names) {
      PROG_OPTION_ENTRY* e = prog_entry(name.c_str());
      // A unit named again keeps its earlier options; the space keeps the two texts apart.
      if (e->options && *e->options) concat_str(&e->options, " ");
      concat_str(&e->options, text);
    }
    free(text);
    names.clear();
  }
}

void apply_prog_options() {
  if (prog_count == 0) return;
  for (int i = 0; i < prog_count; ++i)
    if (ci_strcmp(prog_table[i].name, file_options.unit_name.value) == 0)
      process_options_line(prog_table[i].options, 0, 0, 0);
  // The added options can bring back combinations that the first check had settled.
  check_options(&file_options);
}

void optcheck_reset_run() {
  for (int i = 0; i < prog_count; ++i) {
    free(prog_table[i].name);
    free(prog_table[i].options);
  }
  free(prog_table);
  // Null and zero let prog_entry start afresh, since realloc of null allocates.
  prog_table = nullptr;
  prog_count = 0;
  prog_capacity = 0;
}

int prog_option_count() { return prog_count; }
// The index must be below prog_option_count(); the entry is valid until a name is added or the
// table is reset.
const PROG_OPTION_ENTRY* prog_option_entry(int i) { return &prog_table[i]; }
