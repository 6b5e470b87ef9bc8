// The source section of the listing: the source re-read and printed with
// line numbers, marker lines under the columns that messages point at, and
// the messages themselves, to the listing and to the error stream.
#pragma once
#include "diag/msglog.h"

// Lists up to the end of the current unit, or with whole_file set to the
// end of the file, ignoring end-of-unit records.
void write_source_section(int whole_file);

// Opens the main source file (the SourceFile option) as the first level of
// the include stack.
void listing_open_source();

// Forgets the include stack (closing its files) and the split line: the
// next source section starts a new source file.
void source_listing_reset();

// Sorts the messages of one file of the message file table by position.
void msg_sort(int index);

// Adds the marks of message index to a marker line of `length` columns;
// returns the new length.  Columns are 1-based: line[c - 1] is column c.
int marker_line_add(char* line, int length, char letter, const LOGGED_MSG* msgs, int index);
// Sets columns from..to (to at most 256) of a marker line to ch.
void fill_columns(char* line, int from, int to, char ch);

// One message in the error stream's and in the listing's layout.
void print_message_terminal(const LOGGED_MSG* msgs, int index, char letter);
void print_message_listing(const LOGGED_MSG* msgs, int index, char letter);
