// A stand-in until the grammar has program-unit statements: the only unit
// the parser builds so far is an END statement, which names nothing.
#include "parser/unitname.h"

void program_unit_name(char* buf) {
  if (buf) buf[0] = '\0';
}
