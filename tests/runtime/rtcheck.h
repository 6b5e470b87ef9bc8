/* Helpers of the run-time library's tests: checks, the blocks that
 * compiled code passes, and a child process for statements that end the
 * program. */
#ifndef YF90_TESTS_RTCHECK_H
#define YF90_TESTS_RTCHECK_H
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/fmt/qvffmt.h"
#include "runtime/io/qvfrt.h"

static int failures;

#define CHECK(cond)                                                       \
  do {                                                                    \
    if (!(cond)) {                                                        \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                         \
    }                                                                     \
  } while (0)

#define CHECK_STR(got, want)                                                            \
  do {                                                                                  \
    const char* g_ = (got);                                                             \
    const char* w_ = (want);                                                            \
    if (strcmp(g_, w_) != 0) {                                                          \
      fprintf(stderr, "%s:%d: got  \"%s\"\n%*swant \"%s\"\n", __FILE__, __LINE__, g_,    \
              (int)strlen(__FILE__) + 8, "", w_);                                       \
      failures++;                                                                       \
    }                                                                                   \
  } while (0)

#define A32(p) ((int32_t)(intptr_t)(p))

enum { M_LD = 1, M_FMT = 3, M_READ = 0, M_WRITE = 0x100, M_INTERNAL = 0x800000 };
enum { C_INT = 0, C_LOG = 1, C_CHAR = 2, C_REAL = 4, C_CMPLX = 5, C_ARRAY = (int32_t)0x80000000 };

static char* rt_kept[64];
static int rt_nkept;

/* A format as the compiler passes a constant one: its encoded literal. */
static inline const char* encode(const char* text) {
  int n = 0, len = 0;
  QvfFmtItem* items = NULL;
  char* enc = NULL;
  if (!QvfEncodeFmt(text, (int)strlen(text), QVF_FMT_ENCODE | QVF_FMT_VFE, NULL, &n, &items, &enc, &len)) return "@";
  free(items);
  if (rt_nkept < 64) rt_kept[rt_nkept++] = enc; /* kept for the test's life */
  return enc;
}

/* An internal unit block over buf (records of reclen). */
typedef struct {
  int32_t w[3];
} Internal;
static inline Internal internal_unit(char* buf, int32_t total, int32_t reclen) {
  Internal u = {{A32(buf), total, reclen}};
  return u;
}

/* Trailing blanks removed, NUL added (buf has room for n + 1). */
static inline const char* trimmed(char* buf, int n) {
  while (n > 0 && buf[n - 1] == ' ') n--;
  buf[n] = 0;
  return buf;
}

/* Runs fn in a child; its standard output and error, and its exit status
 * (or 128 + signal). */
typedef struct {
  char out[4096], err[4096];
  int code;
} ChildResult;

static inline void read_all(int fd, char* buf, size_t cap) {
  size_t n = 0;
  ssize_t k;
  while (n + 1 < cap && (k = read(fd, buf + n, cap - 1 - n)) > 0) n += (size_t)k;
  buf[n] = 0;
}

static inline ChildResult run_child(void (*fn)(void)) {
  ChildResult r;
  memset(&r, 0, sizeof r);
  int po[2], pe[2];
  if (pipe(po) || pipe(pe)) {
    r.code = -1;
    return r;
  }
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(po[1], 1);
    dup2(pe[1], 2);
    close(po[0]), close(pe[0]), close(po[1]), close(pe[1]);
    fn();
    _qvfExit(0);
  }
  close(po[1]), close(pe[1]);
  read_all(po[0], r.out, sizeof r.out);
  read_all(pe[0], r.err, sizeof r.err);
  close(po[0]), close(pe[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

static inline int finish(const char* name) {
  if (failures) fprintf(stderr, "%s: %d failure(s)\n", name, failures);
  return failures ? 1 : 0;
}
#endif
