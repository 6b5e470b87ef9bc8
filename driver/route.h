// Object creation: each HIL unit of the table goes to one of three routes,
// the Z-code route (the file's Z-code output, whose back end runs once at
// the end of the file), the outside program named by BACKEND, or Fortran
// source compiled by another compiler command.
#pragma once
#include <string>
#include <vector>
#include <cstdint>

#include "hil/hilcom.h"

// Route flags.
enum {
  ROUTE_FIRST = 1,  // first unit of the file
  ROUTE_LAST = 2,   // last unit of the file
  ROUTE_LOOP = 4,   // called from the unit loop or the file end
  ROUTE_IPA = 8,    // called from the link-time interprocedural step
};

// 1 while the file's Z-code output is open.
extern int32_t zc_output_open;
// Number of the next HIL dump file, from 1, for the whole run.
extern int32_t hil_dump_counter;
// Units that went to the Z-code route since the output was opened.
extern int32_t zc_units_routed;
// A unit went to a route while the option `object` asked for an object.
extern int32_t object_wanted;
// The Fortran printer wrote its source dump and asked the compilation to
// end (with return code 0) after the unit.
extern int32_t quit_after_dump;

// Routes the units of the HIL unit table; the only unit of the file writes
// the source's object (run_objects), the others temporary outputs.
void create_objects(int flags);
int route_unit(const char* output, HILCOM* unit, int flags);
int route_zcode(const char* output, HILCOM* unit, int flags);
int route_outside_program(const char* output, HILCOM* unit, int flags);
int route_fortran_source(const char* output, HILCOM* unit, int flags);
// Opens the file's Z-code output for its first unit; 1 when the channels
// cannot be made (reported once for the file), else 0.  Its back end
// writes the source's object and its listing (run_objects) when
// finish_zcode_output ends it.
int open_zcode_output(const char* source, HILCOM* unit);
int finish_zcode_output();
int ipa_unit_backend(const char* output, HILCOM* unit);
// Whether the link-time step may translate several units into one object
// and run the back ends together: the units go the Z-code route, on
// channels in files.
bool ipa_units_batchable();
// The Z-code of the n units, for one object `output`; the back end's
// command and the channels' files (which the caller removes after it has
// run the command) come back.  0 on success.
int ipa_units_zcode(const char* output, HILCOM* const* units, int n, std::vector<std::string>* argv,
                    std::vector<std::string>* files);

// Writes `object` as an i386 ELF relocatable object without code or data
// (for a source that holds no program unit, as other Linux compilers do),
// under a temporary name beside it renamed into place; a device or FIFO is
// written in place.  False, with the reason reported on standard error,
// when it cannot be written.
bool write_empty_object(const char* object);

// Removes the units' outputs that object creation made under temporary
// names (nothing reads them once the file is done).
void remove_unit_outputs();

// The name of a HIL dump file: `source_name` cut so that it and the
// number's digits have at most 8 characters, the number, ".hil".
void hil_dump_name(char* buf, int size, const char* source_name, int number);
