// Stand-ins until the HIL is built: a unit's HIL is its com area alone, so
// there is nothing to write or print.
#include <cstdlib>

#include "hil/hilfile.h"

const char* const* FileTab = nullptr;
int32_t FileTabCount = 0;

void hilPut(const char*) {}

void hilRelease(HILCOM* unit) {
  if (hilComP == unit) hilComP = nullptr;
  free(unit);
}

void put_program_unit(FILE*, int) {}
