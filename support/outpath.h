// Output files named by the user may be devices or FIFOs (`-o /dev/null`, a
// pipe to another program).  Those are written in place: an output is
// replaced by writing a temporary file beside it and renaming that into
// place only when the name is absent or names a regular file, and a
// compiler output is removed (after a failure, or because it is made anew)
// only when it is a regular file.  A rename over a device in /dev would put
// a regular file in its place for every program on the machine.
#pragma once

#include <string>

// The name of the program linked from `path` (its first object, or the
// compiler's first input): without its directory and extension.  The
// compiler driver and the linker name a program by this one rule.
std::string program_name_of(const std::string& path);

// True when `path` is absent or (following symbolic links) a regular file:
// the outputs that may be replaced by rename.  A name that cannot be
// examined for any other reason counts as not replaceable.  Uses stat(2)
// alone, so a signal handler may call it.
bool output_replaceable(const char* path);

// Removes an output the compiler wrote or is about to write: unlink(2)
// unless the name exists and is not a regular file (a directory, device,
// FIFO or socket, also behind a symbolic link).  Returns unlink's result,
// 0 when the name was left alone.  Async-signal-safe.
int remove_output(const char* path);

// A file written under a private name beside its output while a signal may
// end the program: the name is made exclusively, with the asynchronous
// signals (kAsyncSignals) held until it is recorded, so that a
// handler calling partial_output_remove never misses it.
//
// Makes `tmpl` (a name ending in "XXXXXX", shorter than 4096 bytes; the
// Xs are replaced) and records it.  The open descriptor, or -1 with errno
// (ENAMETOOLONG for a longer name).
int partial_output_make(char* tmpl);
// Forgets the recorded name (once it is renamed into place or removed).
void partial_output_forget();
// Removes the recorded file, if any, and forgets it.  Async-signal-safe.
void partial_output_remove();
// Installs `handler` for the ending signals, each holding the others.
void partial_output_handlers(void (*handler)(int));
