// The temporary-file list: names of files that must not survive the run.
// The list is a stand-in until the signal handling lands on it.
#pragma once

// Appends a file name to the list; returns 0.
int add_temp_file(const char* name);
// Drops the name from the list (whole words only) without removing the
// file; returns 1 when it was not there, else 0.
int remove_temp_file(const char* name);
// Removes every file on the list, in list order, and empties the list.
void remove_temp_files();
