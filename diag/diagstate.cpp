// The globals of the message log and the listing by lifetime, and the
// resets of each lifetime.
//
// Run (never reset): fatal_error's stopping flag (a fatal error while
// stopping does not stop twice); msg_id's buffer and write_options_section's
// autodbl texts are a result buffer and a constant table; kRows is the
// catalogue.
//
// Source file (diag_reset_file):
//   msglog.cpp   msg_files, msg_files_count, msg_files_capacity,
//                file_msg_counts, file_severity (and the unit's)
//   srclist.cpp  levels, stack_opened, pending_split_line, pending_line
//                (source_listing_reset)
//   listing.cpp  g_listing: opened on first use (open_listing) and closed,
//                back to none, by close_listing when the file ends; tests
//                install a stream of their own with listing_set_stream.
//
// Program unit (diag_reset_unit):
//   msglog.cpp   unit_msg_counts, unit_severity, unit_refused
//   listing.cpp  g_indent, g_width, g_pending
//   xref.cpp     the definition and reference tables (also emptied by the
//                cross reference section)
//
// Run (set once by the start-up): xref.cpp's hooks.
#include "diag/diagstate.h"

#include "diag/msglog.h"
#include "diag/srclist.h"
#include "diag/xref.h"

void diag_reset_unit() {
  for (int32_t& c : unit_msg_counts) c = 0;
  unit_severity = 0;
  unit_refused = false;
  listing_reset_unit();
  xref_reset_unit();
}

void diag_reset_file() {
  msglog_reset_file();
  for (int32_t& c : file_msg_counts) c = 0;
  file_severity = 0;
  source_listing_reset();
  diag_reset_unit();
}
