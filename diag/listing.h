// The listing file: header, unit titles, options section, object title,
// file and module tables, statistics and the epilogues.  The source
// section is in srclist.h, the cross reference in its own unit.
#pragma once
#include <cstdio>

// Opens the listing when it is wanted and not yet open, and writes its header.
void open_listing();
void close_listing();
// The open listing stream, or nullptr.
FILE* listing_stream();
// Makes stream the listing (tests); nullptr forgets it without closing.
void listing_set_stream(FILE* stream);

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
void write_module_table();
void write_statistics();
void write_unit_epilogue();
void write_compilation_epilogue();
