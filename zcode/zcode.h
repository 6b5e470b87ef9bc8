// Z-code output of a compilation as object creation drives it: open the
// four channels, translate each unit, finish the streams and run the back
// end over them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hil/hilcom.h"
#include "zcode/channels.h"

// The zc parameters of a unit: the 40-byte block at UnitParams.
struct ZC_PARAMS {
  uint32_t arch;   // 100 386, 101 486, 102 PENTIUM, 2 COM
  uint8_t flags;   // bits 0-1 optimize, 2 list, 3 profile_support, 4 dbg
  uint32_t build;  // 1 DLL
  uint32_t call;   // 1 SYSTEM
  uint32_t fastfloat, fastint, floatwait;
  uint32_t link;  // 1 DYNAMIC
  uint32_t linkinfo, stackprobes;
  // Not in the block: the unit's `kelpa_opt` (HILCOM BackEndOpt), the back
  // end's own optimization: 2 has the optimizing code generator translate
  // the streams, 0 the template one.
  uint32_t backend_opt;
};
// The unit's block, or, when the unit's HIL left it unfilled, the block
// formed from the options record.
ZC_PARAMS zc_params_of(const HILCOM* unit);
ZC_PARAMS zc_params_from_options(const struct OPTION_RECORD& options);

// The compilation's state that the unit translation adds to: the current
// unit's parameters, the highest label number, the linkage value, and the
// header counts of the dictionary and debugging tables.
extern ZC_PARAMS zc_params;
extern uint32_t zc_highest_label;
extern uint8_t zc_linkage;
extern uint32_t zc_function_count, zc_max_syma, zc_max_symb, zc_dbg_sym_count,
    zc_dbg_types_written, zc_dbg_last_type, zc_dbg_block_count;

// Opens the four Z-code channels of the compilation of `source_name`
// (flags: ZC_FLAG_KEEP, ZC_FLAG_SHARED; ZC_FLAG_SYSLINK is ignored) and
// writes the header and the information records; `unit` is the first
// unit, whose zc parameters are taken.  Returns 0, or the errno value of
// a channel that could not be made (reported; nothing is open then).
int zc_open(int flags, const char* source_name, HILCOM* unit);

// Makes `unit` current and translates its HIL into Z-code on the open
// channels, leaving the code stream pushed.  Returns 0.
int hw_unit(void* record, HILCOM* unit, int first_last, int zero);

// Completes the Z-code (tables, the header again with the final counts,
// end records, the MAX and MIN routines, the string pool) and, with
// ZC_FLAG_OBJECT or ZC_FLAG_LISTING, runs the back-end program, which
// writes the object file `object_name` and the assembler listing `base` +
// ".asm"; then closes the channels, removing them unless ZC_FLAG_KEEP is
// given.  Returns the back end's result (0 when it was not run or
// succeeded).
int zc_finish(int flags, const char* base, const char* object_name);
// The same without running the back end: its command (the channels' names
// at its end) goes into *argv, empty when no object or listing is wanted,
// and the channels' files, which stay (on the temporary-file list) until
// the caller has run the command and removes them, into *files.  Several
// outputs can so be made one after the other and translated together.
int zc_finish_deferred(int flags, const char* base, const char* object_name, std::vector<std::string>* argv,
                       std::vector<std::string>* files);

// Runs the back end with the option text and the four channel names;
// returns the result (a code other than 0 and 20 ends the process).
int zc_run_backend(const char* options, int flags, const char* base);

// The back-end program: the value of KELPA, else "tq32.exe" beside the
// compiler, else "tq32.exe" on PATH.
const char* zc_backend_program();
