// The command-line scanner: options after "-" into cmd_options, the other
// arguments into the list of input names.
#pragma once
#include <cstdint>

#include "support/options.h"

// input_file_list and loader_options are in support/options.h.
extern int32_t fortran_source_count;  // input names with a Fortran extension

// Reads the arguments after the command name into cmd_options (first given
// its defaults), input_file_list, fortran_source_count and loader_options.
void scan_command_line(int argc, char** argv);

// Applies one option whose text starts with its letter; 1 when the letter
// is in the letter table, 0 when it is not (or a value letter has text
// after it).
int lookup_letter_option(const char* text, OPTION_RECORD* opts);

// Whether ext is F, F90, FORTRAN, F77 or FOR, in any case.
bool is_fortran_extension(const char* ext);

// The letter table, for its test.
enum LETTER_KIND : uint8_t { LK_VALUE = 0, LK_HANDLER = 1, LK_OBSOLETE = 3 };
struct OPTION_LETTER_ROW {
  char letter;
  LETTER_KIND kind;
  int16_t target;  // field of a value row
  int32_t value;
  void (*handler)(const char* text, OPTION_RECORD* opts);
};
extern const OPTION_LETTER_ROW option_letter_table[];
extern const int option_letter_count;
