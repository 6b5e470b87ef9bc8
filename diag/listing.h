// The listing file: header, unit titles, options section, object title,
// file and module tables, statistics and the epilogues.  The source
// section is in srclist.h, the cross reference in its own unit.
#pragma once
#include <cstdio>

#include "diag/msglog.h"
#include "support/trace.h"

// Opens the listing when it is wanted and not yet open, and writes its
// header; listing_stream() (support/trace.h) is the stream.
void open_listing();
void close_listing();
// Closes a listing stream (not standard output).  A listing that could not
// be written whole (a full or failing file system) is reported once on
// standard error, naming the file and the reason, counted in
// listing_write_failures, and removed when it is closed for the last time
// by close_listing, so that no partial or empty listing stands for one.
void close_listing_stream(FILE* f);
extern int listing_write_failures;
// Flushes the listing; false (reported as above) when it could not be
// written whole so far.
bool listing_written();
// A new listing name: its listing has not failed (yet).
void listing_forget_failure();

// Formatted output to the listing when it is open or wanted; unlike
// listing_printf it does not ask for the listing itself.
int lst_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void write_listing_header();
void write_unit_title();
void write_options_section();
void options_line_add(const char* item);
void options_line_flush();
void write_object_title();
void write_file_table();
// The table of the modules that USE loaded: `count` modules, module 1 to
// count described by `info` (name of at least 256 bytes, USE position).
using ModuleInfo = void (*)(int module, char* name, SRC_POS* pos);
void write_module_table(int count, ModuleInfo info);
void write_statistics();
void write_unit_epilogue();
void write_compilation_epilogue();
