#include "driver/main.h"

#include "driver/usage.h"

int yf90_main(int argc, char** /*argv*/) {
  if (argc < 2) {
    usage();
    return 40;
  }
  return 0;
}
