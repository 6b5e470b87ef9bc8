// The driver's globals by lifetime, and the resets of each lifetime.
//
// Run, the whole command (driver_reset_run, from the driver's set-up):
//   main.cpp      link_list, link_libraries, link_definitions,
//                 link_count, compiled_count
//   objfile.cpp   run_objects: the objects of the run and their names
//   cmdline.cpp   input_file_list, loader_options, fortran_source_count
//   route.cpp     hil_dump_counter (the HIL dump names count on over the
//                 files of the command), quit_after_dump (the Fortran
//                 printer's source dump ended the command)
//   phase.cpp     listing_name, ccf_pass_state, compiler_phase (the phase a
//                 signal reports; each phase step sets it)
//   Never reset:  make_temp_name's counter, which keeps the temporary names
//                 of one process distinct, and zc_backend_program's
//                 program, found once.
//   The options:  driver/optstate.cpp.
//
// Source file (driver_reset_file, when a file begins and when it ends):
//   compile.cpp   unit_number, halted, object_created, object_missing,
//                 object_pieces, ipa_mode
//   route.cpp     object_wanted, zc_output_open, zc_units_routed,
//                 g_temp_outputs (whose files remove_unit_outputs removes
//                 first), g_listing_recorded
//   hilgen        the HIL unit table (hilgen_reset_file)
//   sema          the statement semantics' ccf_rc (stmt_reset_file)
//   zcode         the channels of the Z-code output (zcode_reset_file)
//   phase.cpp     file_start_stamp, file_end_stamp: stamped as the file
//                 begins and ends
//   tempfiles.cpp temp_file_list: begun afresh (forget_temp_files) as each
//                 file begins and kept after it, so that the exit hooks
//                 still remove what it lists
//
// Program unit (driver_reset_unit, when a unit begins):
//   compile.cpp   fe_start_stamp, fe_end_stamp, asti_start_stamp,
//                 asti_end_stamp, createobj_start_stamp, createobj_end_stamp
//   phase.cpp     unit_start_stamp, unit_end_stamp
//   support       the phase timers (support_reset_unit)
//   parser        parser_reset_unit
//   options       file_options: a fresh copy of cmd_options (the unit loop)
#include "driver/drvstate.h"

#include <cstdlib>

#include "driver/cmdline.h"
#include "driver/compile.h"
#include "driver/main.h"
#include "driver/objfile.h"
#include "support/phase.h"
#include "driver/route.h"
#include "hilgen/hgstate.h"
#include "parser/prsstate.h"
#include "sema/stmt/stmt.h"
#include "support/supstate.h"
#include "zcode/zcstate.h"

namespace {
void empty_list(char** list) {
  free(*list);
  *list = nullptr;
}
const TIME_STAMP kNoStamp = {0, 0, 0};
}  // namespace

void driver_reset_run() {
  empty_list(&link_list);
  run_objects.reset();
  empty_list(&link_libraries);
  empty_list(&link_definitions);
  link_count = 0;
  compiled_count = 0;
  empty_list(&input_file_list);
  empty_list(&loader_options);
  fortran_source_count = 0;
  hil_dump_counter = 1;
  quit_after_dump = 0;
  listing_name[0] = '\0';
  ccf_pass_state = 0;
  compiler_phase = 0;
}

void driver_reset_file() {
  unit_number = 0;
  halted = 0;
  object_created = 0;
  empty_list(&object_pieces);
  ipa_mode = 0;
  compile_reset_file();
  object_wanted = 0;
  zc_output_open = 0;
  zc_units_routed = 0;
  route_reset_file();
  hilgen_reset_file();
  stmt_reset_file();
  zcode_reset_file();
}

void driver_reset_unit() {
  fe_start_stamp = fe_end_stamp = kNoStamp;
  asti_start_stamp = asti_end_stamp = kNoStamp;
  createobj_start_stamp = createobj_end_stamp = kNoStamp;
  unit_start_stamp = unit_end_stamp = kNoStamp;
  support_reset_unit();
  parser_reset_unit();
}
