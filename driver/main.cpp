// The compiler's main program: set-up, the input files one by one, then the
// link.
#include "driver/main.h"
#include "driver/route.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "driver/cmdline.h"
#include "driver/compile.h"
#include "driver/drvstate.h"
#include "driver/objfile.h"
#include "driver/optparse.h"
#include "driver/signals.h"
#include "support/options.h"
#include "support/outpath.h"
#include "support/phase.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "driver/usage.h"
#include "hilgen/hilgen.h"
#include "ipa/astiipa.h"
#include "ipa/ipacoll.h"
#include "ipa/ipaprof.h"
#include "opt/astidrvr.h"
#include "lexer/lexer.h"
#include "sema/xrefattr.h"
#include "hil/scutil.h"
#include "support/qrlstor.h"
#include "support/wordlist.h"

char* link_list = nullptr;
char* link_libraries = nullptr;
char* link_definitions = nullptr;
int32_t link_count = 0;
int32_t compiled_count = 0;

namespace {

const char kDefaultLibraryPath[] = "-L/u1/fortran90/lib/";
const char kLinker[] = "bnd386";
const char kLinkerSwitches[] = "/pmtype:vio /noi /align:16 /exepack /base:65536";

bool trace() { return debug_keyword_given("driver"); }

void empty_list(char** list) {
  free(*list);
  *list = nullptr;
}

// The set-up before the command line is read.
void driver_setup() {
  // The default locale for character classes and messages; numbers always
  // print with ".".
  setlocale(LC_ALL, "");
  setlocale(LC_NUMERIC, "C");
  qrlStorInit("dvrmain", 261);
  driver_reset_run();
  const char* libdir = getenv("LIBDIR");
  append_str_list(&loader_options, libdir ? libdir : kDefaultLibraryPath);
  msg_init();
  // The lexer applies option lines through the option-string parser.
  set_option_line_hook(process_options_line);
  // The cross reference reads nodes, tokens and entities through the
  // semantics.
  set_xref_hooks(sema_xref_hooks());
  // The HIL's builders reach the Scalarizer's utilities through hooks.
  ScRegisterHilServices();
  // The Analyzer reaches the profile feedback through hooks.
  IpaRegisterProfileServices();
  // The optimizer's driver reaches the interprocedural collection and the
  // FORTRAN 77 printer through hooks.
  IpaRegisterOptServices();
  HilgenRegisterOptServices();
}

// The listing of the name just handled is forgotten.
void detach_listing() {
  close_listing();
  listing_name[0] = '\0';
  listing_forget_failure();
}

// The name as the text field holds it; false (and an empty field) when it
// does not fit, for a cut name could be another file.
bool store_text255(OptText255& field, const std::string& text) {
  if (text.size() >= sizeof field.value) {
    field.value[0] = '\0';
    return false;
  }
  memcpy(field.value, text.c_str(), text.size() + 1);
  return true;
}

// Whether the command line asks for a link (a failed file later stops it,
// which makes no object of the others the user's).
bool link_asked = false;

// The program's name when no -o gives one: the base name of the first
// input that goes to the link, as the user named it (the source's name for
// an object made from a source, even when the object has a private name).
std::string default_program_name;

void note_link_input(const std::string& shown) {
  if (default_program_name.empty()) default_program_name = program_name_of(shown);
}

// The object made from the source goes on the link list and on the list of
// objects this run made.
void add_generated_object(const std::string& object) {
  note_link_input(cmd_options.source_name.value);
  append_name_list(&link_list, object.c_str());
  run_objects.add_linked_object(object);
  link_count += 1;
  compiled_count += 1;
}

// Compiles one Fortran source named in cmd_options.SourceFile.
void compile_source(int* highest) {
  const OPTION_RECORD& c = cmd_options;
  if (c.verbose.value != 0) {
    fflush(stdout);
    fprintf(stderr, "Compiling '%s'\n", c.SourceFile.value);
  }
  if (c.verbose.value == 2) {
    run_objects.begin_shown_source(c.source_name.value);
    add_generated_object(run_objects.made_name());
    return;
  }
  const char* given = fortran_source_count == 1 && c.componly.value ? c.outfile.value : nullptr;
  run_objects.begin_source(c.source_name.value, given, link_asked);
  if (fortran_source_count > 1) {
    fflush(stdout);
    fprintf(stderr, "%s:\n", c.SourceFile.value);
  }
  if (trace()) printf("Calling compiler: '%s' '%s'\n", c.SourceFile.value, run_objects.made_name());
  int last = compile_file(c.SourceFile.value);
  if (trace()) printf("Compiler RC= %x\n", last);
  if (run_objects.end_source())
    add_generated_object(run_objects.made_name());
  else
    cmd_options.componly.value = 1;
  if (last > *highest) *highest = last;
}

// Sorts one input name into the lists or compiles it.  The name is used
// whole; one that the source-file fields cannot hold is not compiled.
void handle_input(const std::string& word, int* highest) {
  const std::string ext = path_extension(word.c_str());
  bool fortran = is_fortran_extension(ext.c_str());
  OPTION_RECORD& c = cmd_options;
  if (store_text255(c.SourceFile, word)) {
    split_path(word.c_str(), c.source_path.value, c.source_name.value, c.source_ext.value,
               sizeof c.source_path.value);
  } else {
    c.source_path.value[0] = c.source_name.value[0] = c.source_ext.value[0] = '\0';
  }
  snprintf(listing_name, sizeof listing_name, "%s.lst", c.source_name.value);
  free_options(&file_options);
  copy_options(&file_options, &cmd_options);
  const char* name = word.c_str();
  if (fortran && !c.SourceFile.value[0]) {
    fflush(stdout);
    fprintf(stderr, "input file name '%s' is longer than %d characters.\n", name,
            (int)sizeof c.SourceFile.value - 1);
    if (*highest < 252) *highest = 252;
  } else if (fortran) {
    compile_source(highest);
    if (c.verbose.value == 2) return;
  } else if (ext == "a") {
    note_link_input(word);
    append_name_list(&link_list, name);
    link_count += 1;
  } else if (ext == "lib") {
    append_name_list(&link_libraries, name);
  } else if (ext == "def") {
    append_name_list(&link_definitions, name);
  } else if (FILE* f = fopen(name, "r")) {
    struct stat st;
    bool directory = fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
    fclose(f);
    if (directory) {
      fflush(stdout);
      fprintf(stderr, "input file '%s' is a directory.\n", name);
      if (*highest < 252) *highest = 252;
    } else {
      note_link_input(word);
      append_name_list(&link_list, name);
      link_count += 1;
    }
  } else {
    fflush(stdout);
    fprintf(stderr, "input file '%s' not found.\n", name);
    if (*highest < 252) *highest = 252;
  }
  detach_listing();
}

// One procedure's unit at link time: the optimizer, then the back end.
int ipa_compile_unit(const char* output, HILCOM* unit) {
  HILCOM* units[1] = {unit};
  if (astidrvr(0, nullptr, units, 1, 1) != 0) return 1;
  IpaBeforeBackEnd(unit);
  return ipa_unit_backend(output, unit);
}

// The optimizer of one procedure's unit at link time; its Z-code and back
// end come later, with the other units of its IPA file.
int ipa_optimize_unit(HILCOM* unit) {
  HILCOM* units[1] = {unit};
  if (astidrvr(0, nullptr, units, 1, 1) != 0) return 1;
  IpaBeforeBackEnd(unit);
  return 0;
}

// The link-time interprocedural step over the objects of the link list.
void interprocedural_step(int* highest) {
  ipa_unit_backend_fn = ipa_compile_unit;
  bool together = ipa_units_batchable();
  ipa_unit_optimize_fn = together ? ipa_optimize_unit : nullptr;
  ipa_units_zcode_fn = together ? ipa_units_zcode : nullptr;
  snprintf(listing_name, sizeof listing_name, "%s", "ipa.lst");
  IPA_LINK_PARAMS params;
  set_ipa_link_opts(&params, &cmd_options);
  int count = 0;
  char** names = word_list_to_argv(link_list, &count);
  char new_object[4096];
  bool show_only = cmd_options.verbose.value == 2;
  make_temp_name(new_object, sizeof new_object, "", !show_only);
  // The step's listing and report belong to the run: a signal or a stop
  // before the run's end (also in the link after the step) removes them
  // with the rest of what the run made.
  static const char* const kStepFiles[] = {"ipa.lst", "ipa.report"};
  // The archive the step makes in place of the reserved empty file goes
  // after the link whatever its result.
  if (!show_only) {
    run_objects.add_run_file(new_object);
    for (const char* f : kStepFiles) add_run_temp_file(f);
  }
  const char* env = getenv("IPADIR");
  std::string ipa_dir = env ? env : "";
  if (!ipa_dir.empty() && ipa_dir.back() != '/') ipa_dir += '/';
  if (cmd_options.verbose.value != 0) {
    fflush(stdout);
    fprintf(stderr, "Calling IPA on '%s'\n", link_list);
  }
  if (trace()) {
    printf("CALLING IPA:\nFile count: %d\n", count);
    for (int i = 0; i < count; ++i) printf("ipa f#%d: '%s'\n", i, names[i]);
    printf("New obj name: '%s'\n", new_object);
  }
  int last = 0;
  if (!show_only) {
    last = astiipa(names, count, &params, ipa_dir.c_str(), new_object);
    if (last != 0) printf("astiipa failed!!\a\a\a\n");
  }
  if (last > *highest) *highest = last;
  free_argv(names);
  free_ipa_link_opts(&params);
  // The step makes the archive in place of the reserved empty file.  When
  // it made none (the call graph was not complete, or the link-time step
  // is not there) the link goes on with the objects compiled without it.
  if (!show_only && !ipa_final_link.empty()) {
    // The relocatable objects in the places of their inputs, the libraries
    // and the objects without IPA files as they were.
    empty_list(&link_list);
    for (const std::string& name : ipa_final_link) append_name_list(&link_list, name.c_str());
    // The step's files go after the link whatever its result.
    for (const std::string& name : ipa_made_files) run_objects.add_run_file(name);
    ipa_final_link.clear();
    ipa_made_files.clear();
    detach_listing();
    return;
  }
  struct stat st;
  if (!show_only && (stat(new_object, &st) != 0 || st.st_size == 0)) {
    // Said at every setting: the program is built, but without the
    // whole-program step the user asked for.
    std::string objects;
    for (const char* p = link_list; p && *p; p = skip_word(p)) {
      objects += (objects.empty() ? "" : " ") + run_objects.user_name_of(word_text(p));
    }
    fflush(stdout);
    fprintf(stderr, "yf90: the whole-program step was not done (%s); linking the objects compiled without it: %s\n",
            ipa_fallback_reason.empty() ? "it made no objects" : ipa_fallback_reason.c_str(), objects.c_str());
    detach_listing();
    return;
  }
  empty_list(&link_list);
  append_name_list(&link_list, new_object);
  run_objects.add_linked_object(new_object);
  detach_listing();
}

// The program's file: the -o name, else the name of the first input of the
// link as the user knows it (the linker names it so).
std::string program_file_name() {
  if (cmd_options.outfile.value && cmd_options.outfile.value[0]) return cmd_options.outfile.value;
  if (!default_program_name.empty()) return default_program_name;
  return link_list && *link_list ? program_name_of(word_text(link_list)) : std::string();
}

}  // namespace

char* linker_command() {
  std::string text = std::string(kLinker) + " " + kLinkerSwitches;
  if (file_options.dbg.value) text += std::string(" ") + " /de";
  text += " ";
  if (link_list) text += link_list;
  text += ",";
  if (cmd_options.outfile.value && cmd_options.outfile.value[0]) {
    text += quote_word(cmd_options.outfile.value);
  } else if (link_list && !default_program_name.empty() &&
             program_name_of(word_text(link_list)) != default_program_name) {
    // The first object has a name of the run's own (a private object, the
    // link-time step's): the program is named as it would be from the
    // object the user knows.
    text += quote_word(default_program_name.c_str());
  }
  text += ",,";
  if (link_libraries) text += link_libraries;
  text += ",";
  if (link_definitions) text += link_definitions;
  text += ";";
  char* out = nullptr;
  store_str(&out, text.c_str());
  return out;
}

int run_linker() {
  if (!link_list || !*link_list) return 0;
  char* command = linker_command();
  int verbose = cmd_options.verbose.value;
  if (verbose != 0) {
    fflush(stdout);
    fprintf(stderr, "%s\n", command);
  }
  int rc = 0;
  if (verbose != 2) {
    // Our linker beside the compiler, else the one on PATH; the words of
    // the command after its name are its arguments, quoted names with
    // their quotes (the linker reads the text that they make).
    std::string program = spawn_beside_self(kLinker);
    std::vector<std::string> argv = {program.empty() ? std::string(kLinker) : program};
    if (verbose) argv.push_back("-v");
    for (const std::string& w : split_command_keep_quotes(command + strlen(kLinker)))
      argv.push_back(w);
    int status = spawn_wait(argv);
    if (status == SPAWN_NOT_STARTED) perror(kLinker);
    rc = status != 0 ? 1 : 0;
  }
  free(command);
  if (trace()) printf("LD RC=%d\n", rc);
  return rc;
}

int yf90_main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 40;
  }
  driver_setup();
  current_set_by = SET_BY_CMDLINE;
  scan_command_line(argc, argv);
  link_asked = cmd_options.componly.value == 0;
  if (cmd_options.fe_debug_list.value) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
  }
  if (cmd_options.fe_show_opts.value) dump_options(stdout, &cmd_options);
  int highest = 0;
  if (!input_file_list || !*input_file_list) {
    fflush(stdout);
    fputs("Missing filename(s).\n", stderr);
    highest = 99;
  }

  for (const char* p = input_file_list; p && *p; p = skip_word(p)) {
    std::string word = word_text(p);
    if (!word.empty()) handle_input(word, &highest);
    if (quit_after_dump) break;
  }
  // After the Fortran printer's source dump the command ends with 0, its
  // messages written and its temporary files gone, and links nothing.
  if (quit_after_dump) {
    run_objects.remove_run_files();
    msg_term();
    return 0;
  }

  if (trace()) printf("Highest rc=%d\n", highest);
  bool linked = false;
  std::string program;  // the program the link made
  if (cmd_options.componly.value == 0 && highest <= 8 && link_count > 0 &&
      compiled_count == fortran_source_count) {
    // A signal during the link-time step or the link ends the programs
    // they run and removes what the run made, as during a compilation.
    compiler_phase = PHASE_NONE;
    install_signal_handler();
    if (cmd_options.ipa.value || cmd_options.ipa_userinline.value ||
        cmd_options.ipa_autoinline.value)
      interprocedural_step(&highest);
    if (highest <= 8 && link_list && *link_list && !debug_keyword_given("nold")) {
      // The new program is the run's until the run ends: a signal from the
      // link on removes it with the rest, so that an interrupted run (exit
      // code 251) leaves no program that looks up to date.  A program of
      // that name from before is left alone until the linker replaces it.
      if (cmd_options.verbose.value != 2) program = program_file_name();
      bool fresh = !program.empty() && file_info(program.c_str(), nullptr) == -1;
      if (fresh) add_run_temp_file(program.c_str());
      int last = run_linker();
      linked = last == 0;
      if (last > highest) highest = last;
      if (linked && !fresh && !program.empty()) add_run_temp_file(program.c_str());
      if (!linked && fresh) remove_run_temp_file(program.c_str());
      if (!linked) program.clear();
    } else if (debug_keyword_given("nold")) {
      // Without the linker, a run that had nothing to report removes its
      // objects all the same.
      linked = highest == 0;
    }
  }
  run_objects.finish_run(linked, cmd_options.verbose.value);
  msg_term();
  if (!program.empty()) {
    // The run is done: the program is the user's, and a signal from here
    // on waits until the process has ended with its exit code.
    sigset_t old;
    hold_async_signals(&old);
    remove_run_temp_file(program.c_str());
  }
  return highest;
}
