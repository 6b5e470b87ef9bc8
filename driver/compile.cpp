// The compilation of one source file, unit by unit through every phase to the
// object.
#include "driver/compile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "diag/srclist.h"
#include "diag/xref.h"
#include "driver/drvstate.h"
#include "driver/objfile.h"
#include "driver/optcheck.h"
#include "driver/route.h"
#include "driver/signals.h"
#include "hil/hilfile.h"
#include "hilgen/hilgen.h"
#include "ipa/ipaobj.h"
#include "lexer/lexer.h"
#include "opt/astidrvr.h"
#include "opt/opthooks.h"
#include "parser/astdump.h"
#include "parser/parser.h"
#include "parser/unitname.h"
#include "sema/ccf/ccf.h"
#include "sema/semdrv.h"
#include "sema/spec/globals.h"
#include "sema/services.h"
#include "support/options.h"
#include "support/outpath.h"
#include "support/phase.h"
#include "support/phasetimer.h"
#include "support/supstate.h"
#include "support/tempfiles.h"
#include "support/wordlist.h"

const int32_t severity_rc_table[7] = {0, 1, 4, 8, 0, 12, 16};

int32_t ipa_mode = 0;
int32_t halted = 0;
int32_t object_created = 0;
int32_t unit_number = 0;
char* object_pieces = nullptr;

namespace {
// The unit is translated on: below -qhalt's severity and not refused by
// semantics.
bool unit_goes_on() { return unit_severity < file_options.halt.value && !unit_refused; }
}  // namespace

TIME_STAMP fe_start_stamp = {0, 0, 0};
TIME_STAMP fe_end_stamp = {0, 0, 0};
TIME_STAMP asti_start_stamp = {0, 0, 0};
TIME_STAMP asti_end_stamp = {0, 0, 0};
TIME_STAMP createobj_start_stamp = {0, 0, 0};
TIME_STAMP createobj_end_stamp = {0, 0, 0};

bool debug_keyword_given(const char* name) {
  return is_debug_keyword(name, cmd_options.fe_debug_list.value);
}

namespace {

// The object file that the file's back end was asked for and did not make.
int32_t object_missing = 0;
// The IPA file the compilation wrote.
std::string ipa_file_written;
// The main programs of the file met so far.
int32_t main_programs_seen = 0;

// The global names defined by the units of the file so far: the message a
// clash reports (see sema/spec/globals.h) and the unit's number.
struct GlobalDef {
  int message;
  int unit;
};
std::map<std::string, GlobalDef> file_globals;
// The external procedures that the units of the file so far reference,
// with the unit that referenced each first.
std::map<std::string, int> file_external_refs;

// One object holds one definition of an external name: a unit that
// defines a procedure, entry or common block of a name that an earlier
// definition of the file holds is refused at the name, with the message of
// the earlier kind (of its own kind when the earlier one is a common
// block).  Common blocks of one name in several units are one block, and
// modules clash with modules only, as they make no procedure of their name.
void check_global_names(int unit) {
  for (const SpcGlobalName& g : spc_global_names()) {
    std::string key = (g.message == 5108 ? "module " : "") + g.name;
    auto [it, fresh] = file_globals.try_emplace(key, GlobalDef{g.message, unit});
    if (fresh) continue;
    const GlobalDef& old = it->second;
    bool common = g.message == 0, old_common = old.message == 0;
    // One block used in several units, or the one name a main program
    // named "main" gives twice.
    if (common && old_common) continue;
    // A second main program has its own message (5107 at its start).
    if (g.message == 5107 && old.message == 5107) continue;
    // A main program is "main" in the object: a common block may share the
    // name of its PROGRAM statement (4376 says so), but not "main".
    if ((common || old_common) && (g.message == 5107 || old.message == 5107) && g.name != "main") continue;
    if (old.unit == unit && !common && !old_common) continue;
    int message = old_common ? g.message : old.message;
    log_message(message, g.pos, g.pos, g.name.c_str());
    // A definition that clashes with a common block takes its place, so
    // that a later one reports the procedure.
    if (old_common && !common) it->second = GlobalDef{g.message, unit};
  }
  // A common block and an external procedure that different units of the
  // file name alike: the object would hold the block and a reference to
  // the procedure under one symbol.  A reference to a procedure named like
  // an earlier unit's common block gets 5115 at the name; a common block
  // named like a procedure an earlier unit references gets 5125 at the
  // block (within one unit semantics reports 5125).
  for (const SpcExternalRef& r : spc_external_refs()) {
    // The unit's own name and entries are its definitions, checked above.
    bool defined = false;
    for (const SpcGlobalName& g : spc_global_names()) defined = defined || (g.message != 0 && g.name == r.name);
    if (defined) continue;
    auto it = file_globals.find(r.name);
    if (it != file_globals.end() && it->second.message == 0 && it->second.unit != unit)
      log_message(msg::K5115_EXTERNAL_PROCEDURE_NAME_MUST, r.pos, r.pos, r.name.c_str());
    file_external_refs.try_emplace(r.name, unit);
  }
  for (const SpcGlobalName& g : spc_global_names()) {
    if (g.message != 0) continue;
    bool own = false;
    for (const SpcExternalRef& r : spc_external_refs()) own = own || r.name == g.name;
    if (own) continue;
    auto it = file_external_refs.find(g.name);
    if (it != file_external_refs.end() && it->second != unit)
      log_message(msg::K5125_COMMON_BLOCK_NAME_MUST_NOT, g.pos, g.pos, g.name.c_str());
  }
}

void store_text255(OptText255& field, const char* text) {
  snprintf(field.value, sizeof field.value, "%s", text);
}

// The working options become a fresh copy of the command line's.
void fresh_file_options() {
  free_options(&file_options);
  copy_options(&file_options, &cmd_options);
}

// A catalogue text with its inserts, e.g. for the end-of-unit line.
void print_catalogue(FILE* out, int msgno, const char* a = nullptr, const char* b = nullptr) {
  const char* inserts[10] = {a, b};
  fprintf(out, "%s\n", format_message(msg_text(msgno), inserts).c_str());
}

void begin_file() {
  install_signal_handler();
  forget_temp_files();
  char name[300];
  if (file_options.asti_F77.value) {
    snprintf(name, sizeof name, "%s.f77", file_options.source_name.value);
    remove_output(name);
  }
  if ((file_options.asti_F77.value || file_options.asti_f77stdio.value) && file_options.qvfp.value) {
    snprintf(name, sizeof name, "%s.f77.f", file_options.source_name.value);
    remove_output(name);
  }
  driver_reset_file();
}

void end_file_compile(bool failed = false) {
  const char* object = run_objects.made_name();
  // The object file and the IPA file stay; the units' outputs under
  // temporary names go.  The files that a later step of a compile-and-link
  // needs (the IPA file; the object is the driver's) go with the run when
  // it does not end the normal way.  An IPA file written for a compile that
  // failed afterwards (its object could not be made) describes no object:
  // it goes too.  The object is finished once its IPA file is in it.
  if (!ipa_file_written.empty()) {
    const char* ipa = ipa_file_written.c_str();
    // On the list only when the file was written whole.  It leaves the
    // list after it is gone or is on the run's list, so that a signal at
    // any moment finds it listed.
    bool written = temp_file_list != nullptr && find_word(temp_file_list, ipa) != nullptr;
    if (written && failed) {
      remove_output(ipa);
    } else if (written) {
      // A copy goes into the object, so that the link-time step finds it
      // under any name and in any place the object is linked from, an
      // archive included.
      if (object_created && !object_missing && file_info(object, nullptr) != -1) {
        std::string why;
        if (!IpaEmbedInObject(object, ipa, &why)) {
          fflush(stdout);
          fprintf(stderr, "yf90: the IPA file %s was not put into the object %s (%s): the link-time step finds it only as %s\n",
                  ipa, run_objects.user_name().c_str(), why.c_str(), ipa);
        }
      }
      if (cmd_options.componly.value == 0) add_run_temp_file(ipa);
    }
    remove_temp_file(ipa);
    ipa_file_written.clear();
  }
  run_objects.finished();
  remove_unit_outputs();
  forget_temp_files();
  // The handler stays while files of the run are listed (the private
  // objects and IPA files of a compile-and-link), so that a signal between
  // two files or before the link still removes them.
  if (run_temp_file_list == nullptr || *run_temp_file_list == '\0') restore_signal_handling();
  free_options(&file_options);
  driver_reset_file();
}

void begin_unit() {
  driver_reset_unit();
  time_stamp(&unit_start_stamp);
  PhaseTimerStart("Compiler");
  time_stamp(&fe_start_stamp);
  PhaseTimerStart("FE");
  fresh_file_options();
}

// Whether fe_quit lets the phase run.
bool phase_wanted(COMPILER_PHASE phase) { return file_options.fe_quit.value >= phase_quit(phase); }

// The phase begins: compiler_phase and its timer.
void enter_phase(COMPILER_PHASE phase) {
  compiler_phase = phase;
  PhaseTimerStart(phase_timer(phase));
}
void leave_phase(COMPILER_PHASE phase) { PhaseTimerStop(phase_timer(phase)); }

int lex_step() {
  // Without the lexer nothing is lexed, which ends the unit loop.
  if (!phase_wanted(PHASE_LEX)) return 1;
  enter_phase(PHASE_LEX);
  int rc = lex_unit();
  leave_phase(PHASE_LEX);
  return rc;
}

void parse_step() {
  if (!phase_wanted(PHASE_PARSE)) {
    store_text255(file_options.unit_name, "main");
    return;
  }
  if (unit_severity >= SEV_U) return;
  enter_phase(PHASE_PARSE);
  parser();
  char name[256];
  program_unit_name(name);
  store_text255(file_options.unit_name, name[0] ? name : "main");
  leave_phase(PHASE_PARSE);
}

// True when the unit was analysed.
bool semantics_step() {
  if (!phase_wanted(PHASE_SEMANTIC) || unit_severity >= SEV_U) return false;
  enter_phase(PHASE_SEMANTIC);
  SemDrvAnalyzeUnit();
  leave_phase(PHASE_SEMANTIC);
  return true;
}

void hil_step() {
  if (!phase_wanted(PHASE_HILGEN) || !unit_goes_on()) return;
  enter_phase(PHASE_HILGEN);
  SemDrvGenerateHil();
  dump_hil_unit();
  leave_phase(PHASE_HILGEN);
}

void asti_step() {
  if (!phase_wanted(PHASE_ASTI) || unit_severity >= SEV_S) return;
  time_stamp(&asti_start_stamp);
  enter_phase(PHASE_ASTI);
  int rc;
  if (ipa_mode) {
    ASTI_PARAMS params;
    set_asti_opts(&params, &file_options);
    rc = astidrvr(1, &params, hil_unit_table, hil_unit_capacity, hil_unit_count);
    if (params.ipa_file_name) ipa_file_written = params.ipa_file_name;
    free_asti_opts(&params);
  } else {
    rc = astidrvr(0, nullptr, hil_unit_table, hil_unit_capacity, hil_unit_count);
  }
  if (rc == kIpaFileFailed && ipa_mode) {
    // The IPA file could not be written (a read-only or full directory):
    // said so, naming it; the file fails.
    if (unit_severity < SEV_S) unit_severity = SEV_S;
  } else if (rc != 0) {
    listing_printf("**** ASTI FAILED\n");
    unit_severity = SEV_U;
  } else if (debug_keyword_given("aliasasti")) {
    dump_full_alias_info();
  }
  leave_phase(PHASE_ASTI);
  time_stamp(&asti_end_stamp);
}

void listing_step(int done, int asti_ran) {
  open_listing();
  write_unit_title();
  write_options_section();
  if (file_options.generate_listing.value && asti_ran) MsgOptionsHeader();
  write_source_section(done);
  write_xref_section();
  if (asti_ran) MsgPrintReports();
}

void timing_section() {
  if (file_options.asti_list_times.value) {
    listing_printf("\n\n>>>>> COMPILER TIMINGS SECTION - IN HOUSE ONLY <<<<<\n\n");
    PhaseTimerReport();
  }
  if (file_options.asti_storage.value) StorStatReport();
}

void end_unit(bool only_unit) {
  write_file_table();
  write_module_table(num_modules_loaded(), module_info);
  write_statistics();
  PhaseTimerStop("Compiler");
  timing_section();
  time_stamp(&unit_end_stamp);
  if (!only_unit) write_unit_epilogue();
  if (FILE* lst = listing_stream()) {
    bool ok = unit_goes_on() && unit_severity <= SEV_E;
    print_catalogue(lst, ok ? msg::COMPILATION_UNIT_SUCCESSFUL : msg::COMPILATION_UNIT_FAILED);
  }
  end_unit_messages();
}

// Releases what is left in the HIL unit table (units whose object creation
// did not run).
void release_hil_units() {
  for (int32_t i = 0; i < hil_unit_count; ++i) hilRelease(hil_unit_table[i]);
  hil_unit_count = 0;
}

// The identifier, two blanks, the text and a new-line.
void print_file_message(FILE* out, int msgno) {
  const char* inserts[10] = {file_options.source_name.value, file_options.source_ext.value};
  fprintf(out, "%s  %s\n", msg_id(msgno), format_message(msg_text(msgno), inserts).c_str());
}

// Ends the file's listing and messages; false when the listing could not
// be written (reported; the file fails).
bool end_file() {
  time_stamp(&file_end_stamp);
  if (listing_stream()) write_compilation_epilogue();
  bool listed = listing_written();
  int msgno = listed && !halted && !object_missing && file_severity <= SEV_E ? 2136 : 2137;
  if (FILE* lst = listing_stream()) print_file_message(lst, msgno);
  fflush(stdout);
  print_file_message(stderr, msgno);
  if (FILE* lst = listing_stream())
    print_file_message(lst, object_created ? msg::K2138_OBJECT_FILE_CREATED : msg::K2139_OBJECT_FILE_NOT_CREATED);
  int failures = listing_write_failures;
  close_listing();
  end_file_messages();
  return listed && failures == listing_write_failures;
}

// Finishes the file's Z-code output.  An object that was asked for and did
// not come (the back end failed, did not start or wrote nothing) makes the
// file fail.
void finish_file_output() {
  const char* object = run_objects.made_name();
  int rc = finish_zcode_output();
  if (object_wanted && (rc != 0 || file_info(object, nullptr) == -1)) {
    object_created = 0;
    object_missing = 1;
  }
}

// The conditional-compilation pre-pass: the lexer collects the file's CCF
// statements into one main program, which the parser and the semantic
// analysis take; the semantics evaluate the statements as they meet them.
// No phase gates, timers or phase numbers.
int ccf_pass(const char* source) {
  (void)source;
  begin_file();
  int rc = lex_init();
  if (rc != 1) {
    end_unit_messages();
    return rc == 0 ? 252 : 255;
  }
  fresh_file_options();
  int lex_rc = lex_unit();
  check_options(&file_options);
  open_listing();
  bool done = lex_rc == 1 || lex_rc == 2;
  bool has_code = lex_rc != 1;
  if (debug_keyword_given("driver")) printf("Lex ccf_rc=%d done=%d, has_code\n", lex_rc, done ? 1 : 0);
  if (has_code)
    parser();
  else
    store_text255(file_options.unit_name, "main");
  apply_prog_options();
  if (has_code) SemDrvAnalyzeUnit();
  // The command-line variables that the source did not declare are reported
  // before the source section, which is where the pre-pass's messages are
  // written.
  report_missing_ccf_variables();
  write_source_section(1);
  // After a CCF STOP the result stays the lexer's.
  int result = ccf_stop_flag ? lex_rc : severity_rc_table[std::min<int>(unit_severity, SEV_U)];
  fflush(stdout);
  if (result > 8)
    fprintf(stderr, "%s\n", msg_text(msg::CCF_SEVERE_ERRORS_COMPILATION_HALTED));
  else if (unit_message_count() != 0)
    fprintf(stderr, "%s\n", msg_text(msg::K1026_CCF_NO_SEVERE_ERRORS));
  free_lex_tokens();
  lex_term();
  end_file_compile();
  return result;
}

int compile_units(const char* source) {
  (void)source;
  time_stamp(&file_start_stamp);
  support_reset_file();
  begin_file();
  int rc = lex_init();
  if (rc != 1) {
    // The messages of the failed start belong to no unit of this file and
    // must not count against the next one.
    end_unit_messages();
    end_file_messages();
    return rc == 0 ? 252 : 255;
  }
  bool first_unit = true;
  bool done = false;
  bool any_code = false;
  bool trace = debug_keyword_given("driver");
  while (!done) {
    begin_unit();
    int lex_rc = lex_step();
    check_options(&file_options);
    const OPTION_RECORD& o = file_options;
    ipa_mode = (o.ipa.value || o.ipa_inline.value || o.ipa_userinline.value ||
                o.ipa_autoinline.value || o.il.value)
                   ? 1
                   : 0;
    done = lex_rc == 1 || lex_rc == 2;
    bool has_code = lex_rc != 1;
    if (has_code) any_code = true;
    if (trace) printf("Lex rc=%d done=%d, has_code\n", lex_rc, done ? 1 : 0);
    if (has_code)
      parse_step();
    else
      store_text255(file_options.unit_name, "main");
    apply_prog_options();
    // A file holds at most one main program: a second would give the
    // program two entry points, and it is not translated.
    SRC_POS main_pos = NO_POS;
    if (has_code && phase_wanted(PHASE_PARSE) && program_unit_is_main(&main_pos) && main_programs_seen++ > 0)
      log_message(msg::K5107_MAIN_PROGRAM_NAME_MUST_NOT, main_pos, main_pos, file_options.unit_name.value);
    if (has_code) {
      if (semantics_step()) check_global_names(unit_number);
      hil_step();
      if (file_options.fe_dump_ast.value && phase_wanted(PHASE_PARSE)) astdump();
      if (file_options.fe_dump_sym.value && phase_wanted(PHASE_SEMANTIC)) dump_symbol_table();
    }
    if (debug_keyword_given("aliasfe")) dump_full_alias_info();
    PhaseTimerStop("FE");
    time_stamp(&fe_end_stamp);

    int asti_ran = 0;
    if (has_code && unit_goes_on() && !ipa_mode) {
      asti_step();
      asti_ran = phase_wanted(PHASE_ASTI) && unit_severity < SEV_S;
    }
    listing_step(done, asti_ran);
    if (has_code && unit_goes_on()) {
      int flags = ROUTE_LOOP | (first_unit ? ROUTE_FIRST : 0) | (done ? ROUTE_LAST : 0);
      if (!ipa_mode && file_options.il.value != -1) create_objects(flags);
    }
    // The Fortran printer's source dump asked the compilation to end here.
    if (quit_after_dump) done = true;
    if (!ipa_mode) release_hil_units();
    if (!unit_goes_on()) halted = 1;
    end_unit(done && first_unit);
    unit_number += 1;
    first_unit = false;
    if (has_code) {
      char number[16];
      snprintf(number, sizeof number, "%d", unit_number);
      fflush(stdout);
      print_catalogue(stderr, msg::END_OF_COMPILATION, file_options.unit_name.value, number);
    }
    free_lex_tokens();
    fresh_file_options();
  }

  finish_file_output();
  if (file_severity <= SEV_E && ipa_mode) {
    PhaseTimerReset();
    asti_step();
    // A failed optimizer run ("**** ASTI FAILED", severity 6) leaves no
    // code to route: no object is made, as for a unit of the loop above.
    if (unit_severity < file_options.halt.value) {
      create_objects(ROUTE_LOOP | ROUTE_FIRST | (hil_unit_count == 1 ? ROUTE_LAST : 0));
      // The units just routed wrote into a Z-code output of their own.
      finish_file_output();
    }
    timing_section();
    if (file_options.asti_storage.value) StorStatReport();
    if (unit_severity > file_severity) file_severity = unit_severity;
  }
  release_hil_units();
  // A source without a program unit (empty, or comments only) still gives
  // the object it was compiled for: one without code or data, so that the
  // builds that expect an object for every source go on.
  if (!any_code && file_severity <= SEV_E && !quit_after_dump && file_options.object.value == 1 &&
      file_options.fe_quit.value >= phase_quit(PHASE_TRANSLATOR) && file_options.il.value != -1 &&
      !file_options.Z_code.value && !cmd_options.qvfp.value) {
    if (write_empty_object(run_objects.made_name()))
      object_created = 1;
    else
      object_missing = 1;
  }

  // A unit stopped at severity U without a U message (the optimizer failed
  // after an S message) ends as its messages say; a U message gives 16.
  int sev = std::min<int>(file_severity, SEV_U);
  if (sev == SEV_U && file_msg_counts[SEV_U] == 0) sev = SEV_S;
  int result = severity_rc_table[sev];
  if (halted && result < 12) result = 12;
  if (object_missing && result < 12) result = 12;
  if (quit_after_dump) result = 0;
  if (!end_file() && result < 12) result = 12;
  lex_term();
  end_file_compile(result >= 12);
  return result;
}

}  // namespace

void compile_reset_file() {
  object_missing = 0;
  main_programs_seen = 0;
  file_globals.clear();
  file_external_refs.clear();
  // "main" is the main program's name in the object, whether or not this
  // file holds the main program: a procedure or entry of that name would
  // be taken for it (by the back end, and at the link), so it is refused
  // as a clash with the main program.
  file_globals.try_emplace("main", GlobalDef{5107, -1});
}

int compile_file(const char* source) {
  int result = 0;
  // The conditional-compilation table is filled by the pre-pass and read by
  // the normal compilation, so it begins empty before both (with the CCF
  // stop flag).
  ccf_reset();
  if (file_options.ccf.value) {
    ccf_pass_state = 1;
    result = ccf_pass(source);
    end_file_messages();
  }
  if (result <= 8 && file_options.ccf_comp.value && !ccf_stop_flag) {
    ccf_pass_state = 2;
    ccf_reset_cursor();
    result = compile_units(source);
  }
  if (file_options.ccf_file.value) {
    ccf_reset_cursor();
    write_ccf_file();
  }
  return result;
}
