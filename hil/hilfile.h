// HIL files: a unit written to a named file or an open stream and read
// back as a new unit; the zero-byte compression of their blocks; the HIL
// section file; the source dump stub.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "hil/hilcom.h"

// Writes the current unit (hilComP) to the file `name`: under a temporary
// name in the same directory, renamed into place when complete (a device
// or a FIFO is written in place).  0 on
// success; nonzero after a failure, which leaves no file behind.
int hilPut(const char* name);
// Writes the current unit at the stream's position; the number of bytes
// written, or -1 after a failed write.
int32_t hilPutStream(FILE* stream);
// Reads a unit from the named file or from the stream's position, makes it
// current (and gives it through `unit`) and returns 0.  With `flag` set the
// reading stops after the statement table: the alias-set, descriptor, name
// and initializer tables of that unit have no entries to use.  A damaged
// or truncated file is reported, nothing of it is kept, the current unit
// is unchanged and the result is nonzero.
int hilGet(const char* name, int flag);
int hilGetStream(FILE* stream, int flag, HILCOM** unit);

// The compressed block of n bytes (nothing for n = 0); hilCompressLen
// returns the bytes written (0 for n = 0, else 4 + L; -1 after a failed
// write).
void hilCompress(const void* bytes, uint32_t n, FILE* stream);
int32_t hilCompressLen(const void* bytes, uint32_t n, FILE* stream);
// Reads one compressed block into the zero-filled destination of
// `capacity` bytes and returns the expanded length (a multiple of 8), or
// -1 when the block is cut short or holds a non-zero byte beyond the
// destination.
int32_t hilUncompress(void* dest, uint32_t capacity, FILE* stream);

// Opens a new file beside `name` (its name with ".XXXXXX" filled in, given
// through `tmp`) for binary writing, created exclusively, and puts it on the
// temporary-file list; nullptr, with nothing left behind, when it cannot.
// When `name` exists and is not a regular file (a device, a FIFO) it is
// opened itself, to be written in place, and `tmp` is left empty.
FILE* hil_open_beside(const char* name, std::string& tmp);

// Writes the current unit as a HIL section file and releases it; nonzero
// after a failure.
int hilPutSections(const char* name);
// The source dump that this compiler does not offer: a message, 0.
int hilsrc(FILE* stream, int flag);
