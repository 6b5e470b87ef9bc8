// Stand-in for the temporary-file list until the signal handling is built:
// it keeps no names, so nothing is ever on it.
#include "driver/tempfiles.h"

int add_temp_file(const char* /*name*/) { return 0; }
int remove_temp_file(const char* /*name*/) { return 1; }
