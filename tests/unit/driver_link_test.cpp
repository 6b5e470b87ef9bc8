/*
 * Builds linker commands from the driver's global lists and options and compares the whole text,
 * blanks and commas included. Each case replaces the four strings and the debug option, so nothing
 * carries over from the case before. With no objects to link, run_linker must return 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/main.h"
#include "support/options.h"
#include "support/wordlist.h"

namespace {

// The globals own their strings: the old one is freed and a heap copy put in, while null leaves
// the list unset.
void set_list(char** list, const char* words) {
  free(*list);
  *list = words ? strdup(words) : nullptr;
}

TEST(LinkerCommand, Pieces) {
  struct Case {
    const char* objects;
    // Null and "" both leave the output field empty, but its comma stays, as in
    // "a.obj,,,x.lib,y.def;".
    const char* output;
    const char* libraries;
    const char* definitions;
    int dbg;
    const char* command;
  } const cases[] = {
      {"a.obj b.obj", nullptr, nullptr, nullptr, 0,
       "bnd386 /pmtype:vio /noi /align:16 /exepack /base:65536 a.obj b.obj,,,,;"},
      {"a.obj", nullptr, "x.lib", "y.def", 0,
       "bnd386 /pmtype:vio /noi /align:16 /exepack /base:65536 a.obj,,,x.lib,y.def;"},
      {"p.obj", "prog", "x.lib z.lib", nullptr, 0,
       "bnd386 /pmtype:vio /noi /align:16 /exepack /base:65536 p.obj,prog,,x.lib z.lib,;"},
      {"p.obj", "", nullptr, nullptr, 1,
       "bnd386 /pmtype:vio /noi /align:16 /exepack /base:65536  /de p.obj,,,,;"},
  };
  for (const Case& c : cases) {
    set_list(&link_list, c.objects);
    set_list(&link_libraries, c.libraries);
    set_list(&link_definitions, c.definitions);
    set_list(&cmd_options.outfile.value, c.output);
    file_options.dbg.value = c.dbg;
    char* command = linker_command();
    EXPECT_STREQ(command, c.command);
    free(command);
  }
  // The globals outlive the test, so they are cleared for the tests that follow.
  set_list(&link_list, nullptr);
  set_list(&link_libraries, nullptr);
  set_list(&link_definitions, nullptr);
  set_list(&cmd_options.outfile.value, nullptr);
  file_options.dbg.value = 0;
}

TEST(LinkerCommand, NothingToLinkRunsNothing) {
  set_list(&link_list, nullptr);
  EXPECT_EQ(run_linker(), 0);
}

}  // namespace
