// The compiler's main program, called by yf90main.cpp and by the driver's
// tests.
#pragma once
#include <cstdint>
#include <string>

// The compiler's main program; its result is the exit code.
int yf90_main(int argc, char** argv);

// Run-wide lists of the link, word lists of names in input order.
extern char* link_list;          // object files to link
extern char* link_libraries;     // input names with extension "lib"
extern char* link_definitions;   // input names with extension "def"
extern int32_t link_count;       // names put on link_list
extern int32_t compiled_count;   // Fortran sources whose object exists

// The linker command of the lists: "bnd386 /pmtype:vio /noi /align:16
// /exepack /base:65536", " /de" with dbg, the objects, then ",output,,
// libraries,definitions;".  A new heap text.
char* linker_command();
// Runs the linker over the lists: 0 when it succeeded or was not run, 1
// when it failed.
int run_linker();
