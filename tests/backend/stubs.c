/* Stand-ins for the run-time library's start-up in the back end's test
 * programs. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int qvf_started;

void _qvfStart(int32_t argc, char** argv) {
  (void)argv;
  qvf_started = argc > 0;
}

/* The heap blocks of large stack storage ("_alloca" of more than 64 KB). */
void* _qvfTempGet(uint32_t size) { return malloc(size ? size : 1); }
void _qvfTempFree(void* block) { free(block); }
