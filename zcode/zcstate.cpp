// The globals of the Z-code layer by lifetime.
//
// Source file (zcode_reset_file): zc_fileptr, the four channels of the
// file's Z-code output, and channel_names, their names; opened by zc_open
// and closed by zc_finish, so that the reset finds them closed unless a
// file stopped between the two.
//
// Compilation (cleared by zc_open, the intrinsic part by intr_init and
// intr_finish): the symbol and type tables and their counts, the literal
// count, the integer-literal chains, the zero literals by type, the scalar
// types, the zc parameters, the linkage value, the highest label number,
// the header counts, the first header's SRC count, the copied source-file
// names and the source's name, the MAX and MIN labels, lib_entry's chains, the
// procedure-name chains, the math-constant ids and the MAX and MIN
// routines.
//
// Unit (zc_tables_reset_unit and hw_gen_unit, by the unit translation;
// zcunit_reset frees them with the file): the label map, the "seen" marks,
// the dictionary map
// and the scalar types by HIL type; zc_init resets the stream stack.
//
// Process: the string pool (never emptied, so that offsets stay valid),
// zc_record_count, the record buffer, zc_fileoff (set again by zc_open).
//
// Never reset: zc_backend_program's program, the result buffer of the
// back-end look-up (found again on every call); the name tables and form
// layouts, built once from the data files.
#include "zcode/zcstate.h"

#include "zcode/channels.h"
#include "zcode/zcunit.h"

void zcode_reset_file() {
  zc_close_channels(1);
  zcunit_reset();
}
