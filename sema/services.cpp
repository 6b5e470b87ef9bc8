#include "sema/services.h"

int num_modules_loaded() { return 0; }

void module_info(int, char* name, SRC_POS* pos) {
  if (name) name[0] = '\0';
  if (pos) *pos = NO_POS;
}
