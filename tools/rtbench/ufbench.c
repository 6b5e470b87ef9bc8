/* Unformatted I/O speed: 10^6 REAL*8 values written as one array in one
 * record and read back, then one record per value written and read back.
 * Prints the seconds of the four parts (wall time) and the count of values
 * that differ. */
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/io/qvfrt.h"

#define N 1000000

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "ufbench.dat";
  double* x = malloc(sizeof *x * N);
  double* y = malloc(sizeof *y * N);
  if (!x || !y) return 1;
  for (int i = 0; i < N; i++) x[i] = i * 0.37 - 1000.0;
  /* FILE=name, STATUS='REPLACE', FORM='UNFORMATTED' */
  int32_t spec[2 + 9] = {1, 3, 16, (int32_t)(intptr_t)name, (int32_t)strlen(name), 48, 0, 21, 18, 0, 12};
  _qvfStart(argc, argv);
  if (_qvfIOCmd(10, 0, spec, 0, NULL) != 0) return 1;
  double t[5];
  t[0] = now();
  int32_t h = _qvfBeginIO(10, 0x100, NULL, 0, NULL, 0, NULL);
  _qvfWriteUfmtArray(h, x, 8 * N, 8, (int32_t)0x80000004, 0);
  _qvfEndIO(h);
  t[1] = now();
  _qvfIOCmd(10, 4, NULL, 0, NULL);
  h = _qvfBeginIO(10, 0, NULL, 0, NULL, 0, NULL);
  _qvfReadUfmtArray(h, y, 8 * N, 8, (int32_t)0x80000004, 0);
  _qvfEndIO(h);
  t[2] = now();
  int bad = 0;
  for (int i = 0; i < N; i++) bad += x[i] != y[i];
  _qvfIOCmd(10, 4, NULL, 0, NULL);
  for (int i = 0; i < N; i++) {
    h = _qvfBeginIO(10, 0x100, NULL, 0, NULL, 0, NULL);
    _qvfWriteUfmt(h, &x[i], 8, 8, 4);
    _qvfEndIO(h);
  }
  t[3] = now();
  _qvfIOCmd(10, 4, NULL, 0, NULL);
  memset(y, 0, sizeof *y * N);
  for (int i = 0; i < N; i++) {
    h = _qvfBeginIO(10, 0, NULL, 0, NULL, 0, NULL);
    _qvfReadUfmt(h, &y[i], 8, 8, 4);
    _qvfEndIO(h);
  }
  t[4] = now();
  for (int i = 0; i < N; i++) bad += x[i] != y[i];
  int32_t del[2 + 3] = {1, 1, 48, 0, 24};
  _qvfIOCmd(10, 1, del, 0, NULL);
  printf("%.3f %.3f %.3f %.3f %d\n", t[1] - t[0], t[2] - t[1], t[3] - t[2], t[4] - t[3], bad);
  free(x);
  free(y);
  return 0;
}
