/* Stand-ins for the run-time library's start-up in the back end's test
 * programs. */
#include <stdint.h>
#include <stdio.h>

int qvf_started;

void _qvfStart(int32_t argc, char** argv) {
  (void)argv;
  qvf_started = argc > 0;
}
