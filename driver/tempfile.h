// The temporary-file list: names of files that must not survive the run.
// This stand-in keeps the list; the signal handling issue builds the
// signal handler around it.
#pragma once

// Appends a name; returns 0.
int add_temp_file(const char* name);
// Drops a name (the file stays); 1 when it is not on the list, else 0.
int remove_temp_file(const char* name);
// Removes every file on the list, in list order, and empties the list.
void remove_temp_files();
