#include "sema/services.h"

#include <cstdio>

#include "driver/phase.h"

void print_compiler_phase() {
  switch (compiler_phase) {
    case 1: printf("In lexical analysis phase\n"); break;
    case 2: printf("In parse phase\n"); break;
    case 3:
      // The semantic driver will report the statement it is analysing.
      printf("In semantic phase, at or after statement on source line %d col %d file %d\n", 0, 0, 0);
      break;
    case 4: printf("In Hil generation phase\n"); break;
    case 5: printf("In ASTI phase\n"); break;
    case 6: printf("In translator phase\n"); break;
    default: break;
  }
}

int num_modules_loaded() { return 0; }

void module_info(int, char* name, SRC_POS* pos) {
  if (name) name[0] = '\0';
  if (pos) *pos = NO_POS;
}
