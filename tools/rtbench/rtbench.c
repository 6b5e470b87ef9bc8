/* The run-time library's I/O speed: 10^6 REAL values written with F12.5,
 * one WRITE each, and read back the same way; then the array of them
 * written list-directed in one WRITE and read back in one READ.  Prints
 * the seconds of each part (wall time). */
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "runtime/fmt/qvffmt.h"
#include "runtime/io/qvfrt.h"

#define N 1000000

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

static int32_t spec[2 + 6];

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "rtbench.dat";
  float* x = malloc(sizeof *x * N);
  float* y = malloc(sizeof *y * N);
  if (!x || !y) return 1;
  for (int i = 0; i < N; i++) x[i] = (float)(i * 0.37 - 1000.0);
  int n = 0, len = 0;
  QvfFmtItem* items = NULL;
  char* enc = NULL;
  QvfEncodeFmt("(F12.5)", 7, QVF_FMT_ENCODE, NULL, &n, &items, &enc, &len);
  spec[0] = 1, spec[1] = 2;
  spec[2] = 16, spec[3] = (int32_t)(intptr_t)name, spec[4] = (int32_t)strlen(name);
  spec[5] = 48, spec[6] = 0, spec[7] = 21; /* STATUS='REPLACE' */
  _qvfStart(argc, argv);
  if (_qvfIOCmd(10, 0, spec, 0, NULL) != 0) return 1;
  double t0 = now();
  for (int i = 0; i < N; i++) {
    int32_t h = _qvfBeginIO(10, 0x103, NULL, 0, NULL, 0, enc);
    _qvfWriteFmt(h, &x[i], 4, 4, 4);
    _qvfEndIO(h);
  }
  double t1 = now();
  _qvfIOCmd(10, 4, NULL, 0, NULL);
  for (int i = 0; i < N; i++) {
    int32_t h = _qvfBeginIO(10, 0x003, NULL, 0, NULL, 0, enc);
    _qvfReadFmt(h, &y[i], 4, 4, 4);
    _qvfEndIO(h);
  }
  double t2 = now();
  _qvfIOCmd(10, 4, NULL, 0, NULL);
  int32_t h = _qvfBeginIO(10, 0x101, NULL, 0, NULL, 0, NULL);
  _qvfWriteLDArray(h, x, 4 * N, 4, (int32_t)0x80000004, 0);
  _qvfEndIO(h);
  _qvfIOCmd(10, 4, NULL, 0, NULL);
  h = _qvfBeginIO(10, 0x001, NULL, 0, NULL, 0, NULL);
  _qvfReadLDArray(h, y, 4 * N, 4, (int32_t)0x80000004, 0);
  _qvfEndIO(h);
  double t3 = now();
  int bad = 0;
  for (int i = 0; i < N; i++) bad += x[i] != y[i];
  _qvfIOCmd(10, 1, NULL, 0, NULL);
  unlink(name);
  printf("%.3f %.3f %.3f %d\n", t1 - t0, t2 - t1, t3 - t2, bad);
  return 0;
}
