/* The cost of one REAL(8) EXP, LOG and LOG10: the C library's functions
 * and, linked with the run-time library (i386), its own by value and its
 * entries by address.  10^7 calls on arguments spread over the usual
 * ranges, the best processor time of five runs, in nanoseconds per call.
 * Built without the run-time library (-DLIBM_ONLY) it measures the C
 * library alone (the 64-bit one, for comparison). */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <time.h>

#ifndef LIBM_ONLY
#include "runtime/lib/rtlib.h"
#include "runtime/rtproto.h"
static double own_exp(double x) { return _qvdexp(x); }
static double own_log(double x) { return _qvdlog(x); }
static double own_lg1(double x) { return _qvdlg1(x); }
static double ent_exp(double x) { return _fkrdexp(&x); }
static double ent_log(double x) { return _fkrdlog(&x); }
#endif

#define N 10000000
#define M 1024
static double args_exp[M], args_log[M];

static double cpu(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

/* The argument is computed in a register, as compiled code has it (a copy
 * of memory pushed in halves would stall the callee's load of it). */
static void run(const char* name, double (*f)(double), const double* a, double one) {
  double best = 1e30;
  volatile double sink;
  for (int rep = 0; rep < 5; ++rep) {
    double s = 0, t0 = cpu();
    for (int i = 0; i < N; ++i) s += f(a[i % M] * one);
    double t = cpu() - t0;
    sink = s;
    if (t < best) best = t;
  }
  (void)sink;
  printf("%-34s %6.2f ns\n", name, best / N * 1e9);
}

int main(int argc, char** argv) {
  (void)argv;
  double one = argc > 0 ? 1.0 : 0.0;
  for (int i = 0; i < M; ++i) {
    args_exp[i] = -20.0 + 40.0 * i / M;
    args_log[i] = 1e-6 + 3.0 * i / M + (i % 7) * 1e3;
  }
  run("C library exp", exp, args_exp, one);
  run("C library log", log, args_log, one);
  run("C library log10", log10, args_log, one);
#ifndef LIBM_ONLY
  run("_qvdexp (by value)", own_exp, args_exp, one);
  run("_qvdlog (by value)", own_log, args_log, one);
  run("_qvdlg1 (by value)", own_lg1, args_log, one);
  run("_fkrdexp (the entry, by address)", ent_exp, args_exp, one);
  run("_fkrdlog (the entry, by address)", ent_log, args_log, one);
#endif
  return 0;
}
