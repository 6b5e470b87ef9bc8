/* The environment: RAND, SRAND, RANDOM_NUMBER, RANDOM_SEED, DATE_AND_TIME,
 * SYSTEM_CLOCK, the conformance check of array operands, and GETENV,
 * SYSTEM and SIGNAL, whose entry names hold a '#': they are defined here as
 * rt_GETENV, rt_SYSTEM and rt_SIGNAL and renamed when the object is made. */
#define _DEFAULT_SOURCE
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/lib/rtlib.h"
#include "runtime/rtd.h"

/* One generator (xorshift64*) serves RAND and RANDOM_NUMBER. */
static uint64_t rng_state = 0x9E3779B97F4A7C15ULL;

static uint64_t next64(void) {
  uint64_t x = rng_state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  rng_state = x;
  return x * 0x2545F4914F6CDD1DULL;
}
static void seed64(uint64_t s) { rng_state = s ? s : 0x9E3779B97F4A7C15ULL; }
/* A value in [0, 1) with 53 random bits (24 for REAL(4)). */
static double next_r8(void) { return (double)(next64() >> 11) * 0x1p-53; }
static float next_r4(void) { return (float)(next64() >> 40) * 0x1p-24f; }

double _rand(const int32_t* flag) {
  int32_t f = flag ? *flag : 0;
  if (f == 1) seed64(0);
  else if (f != 0) seed64((uint64_t)(uint32_t)f * 0x9E3779B97F4A7C15ULL);
  return next_r8();
}

void _srand(const int32_t* seed) { seed64((uint64_t)(uint32_t)(seed ? *seed : 0) * 0x9E3779B97F4A7C15ULL); }

/* The number of elements an argument descriptor describes; 1 without one. */
static int64_t elements(const rtd* d) {
  if (!d || d->desc_type != RTD_ARRAY || d->rank <= 0) return 1;
  int64_t n = 1;
  for (int32_t k = 0; k < d->rank; k++) n *= d->dim[k].ex > 0 ? d->dim[k].ex : 0;
  return n;
}
/* The byte offset of element number e (0-based, array element order). */
static int64_t offset_of(const rtd* d, int64_t e, int32_t length) {
  if (!d || d->desc_type != RTD_ARRAY || d->rank <= 0) return e * length;
  int64_t off = 0;
  for (int32_t k = d->rank - 1; k >= 0; k--) { /* first Fortran dimension last */
    int64_t ex = d->dim[k].ex;
    off += (e % ex) * d->dim[k].mp;
    e /= ex;
  }
  return off;
}

/* RANDOM_NUMBER(HARVEST): a scalar, or the elements its descriptor
 * describes (HARVEST the address of the first element). */
void _qvrrand(float* harvest, const rtd* d) {
  int64_t n = elements(d);
  for (int64_t e = 0; e < n; e++) *(float*)((char*)harvest + offset_of(d, e, 4)) = next_r4();
}
void _qvdrand(double* harvest, const rtd* d) {
  int64_t n = elements(d);
  for (int64_t e = 0; e < n; e++) *(double*)((char*)harvest + offset_of(d, e, 8)) = next_r8();
}
void _qvqrand(qvf_r16* harvest, const rtd* d) {
  int64_t n = elements(d);
  for (int64_t e = 0; e < n; e++) {
    qvf_r16* q = (qvf_r16*)((char*)harvest + offset_of(d, e, 16));
    q->hi = next_r8();
    q->lo = 0;
  }
}

/* RANDOM_SEED(SIZE, PUT, GET): the seed is two INTEGER(4) words (the
 * generator's 64-bit state); no argument restarts from the first seed. */
#define SEED_SIZE 2
#define RNDS(name, t)                                                              \
  void name(t* size, const t* put, t* get, const rtd* dsize, const rtd* dput,      \
            const rtd* dget) {                                                     \
    (void)dsize;                                                                   \
    if (!size && !put && !get) seed64(0);                                          \
    if (size) *size = SEED_SIZE;                                                   \
    if (put) {                                                                     \
      uint64_t s = 0;                                                              \
      int64_t n = elements(dput);                                                  \
      for (int64_t e = 0; e < n && e < SEED_SIZE; e++) {                           \
        t v = *(const t*)((const char*)put + offset_of(dput, e, sizeof(t)));       \
        s |= (uint64_t)(uint32_t)v << (32 * e);                                    \
      }                                                                            \
      seed64(s);                                                                   \
    }                                                                              \
    if (get) {                                                                     \
      int64_t n = elements(dget);                                                  \
      for (int64_t e = 0; e < n && e < SEED_SIZE; e++)                             \
        *(t*)((char*)get + offset_of(dget, e, sizeof(t))) = (t)(uint32_t)(rng_state >> (32 * e)); \
    }                                                                              \
  }
RNDS(_qvhrnds, int16_t)
RNDS(_qvirnds, int32_t)
RNDS(_qvjrnds, int64_t)

/* A character argument blank-filled from TEXT. */
static void put_text(char* dst, const int32_t* len, const char* text) {
  if (!dst || !len || *len <= 0) return;
  size_t n = strlen(text), l = (size_t)*len;
  memcpy(dst, text, n < l ? n : l);
  if (n < l) memset(dst + n, ' ', l - n);
}

/* DATE_AND_TIME(DATE, TIME, ZONE, VALUES): the hidden lengths of the
 * three CHARACTER arguments follow, then VALUES' descriptor word. */
void _qvdtime(char* date, char* time_, char* zone, int32_t* values, const int32_t* ldate, const int32_t* ltime,
              const int32_t* lzone, const void* unused) {
  (void)unused;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t now = ts.tv_sec;
  struct tm lt;
  localtime_r(&now, &lt);
  long off = lt.tm_gmtoff / 60;
  int ms = (int)(ts.tv_nsec / 1000000);
  char buf[32];
  snprintf(buf, sizeof buf, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  put_text(date, ldate, buf);
  snprintf(buf, sizeof buf, "%02d%02d%02d.%03d", lt.tm_hour, lt.tm_min, lt.tm_sec, ms);
  put_text(time_, ltime, buf);
  snprintf(buf, sizeof buf, "%c%02ld%02ld", off < 0 ? '-' : '+', labs(off) / 60, labs(off) % 60);
  put_text(zone, lzone, buf);
  if (values) {
    int32_t v[8] = {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, (int32_t)off, lt.tm_hour, lt.tm_min, lt.tm_sec, ms};
    memcpy(values, v, sizeof v);
  }
}

/* SYSTEM_CLOCK(COUNT, COUNT_RATE, COUNT_MAX): milliseconds of a monotonic
 * clock, modulo COUNT_MAX + 1. */
void _qvisclk(int32_t* count, int32_t* rate, int32_t* max) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int64_t ms = (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
  if (count) *count = (int32_t)(ms % INT32_MAX);
  if (rate) *rate = 1000;
  if (max) *max = INT32_MAX - 1;
}

/* The conformance check of the array operands of an expression: COUNT
 * operands of RANK dimensions, EXTENTS(l + COUNT * k) the extent of operand
 * l in dimension k; FILE's length comes by value after the arguments, as
 * compiled code passes the length of every CHARACTER argument. */
void conformable(const int32_t* count, const int32_t* rank, const int32_t* extents, const int32_t* line,
                 const char* file, int32_t lfile) {
  int32_t n = *count, r = *rank;
  for (int32_t k = 0; k < r; k++) {
    for (int32_t l = 1; l < n; l++) {
      int32_t a = extents[n * k], b = extents[l + n * k];
      if (a != b) {
        fflush(stdout);
        fprintf(stderr, "\"%.*s\", line %d: array operands are not conformable: extent %d and %d in dimension %d\n",
                file && lfile > 0 ? (int)lfile : 0, file ? file : "", (int)*line, (int)a, (int)b, (int)(k + 1));
        exit(2);
      }
    }
  }
}

/* GETENV(NAME, VALUE) and SYSTEM(COMMAND): compiled code passes each
 * CHARACTER argument's length by value after the arguments.  A name or
 * command is taken without its trailing blanks; VALUE is blank-padded (all
 * blanks when the variable is not set) and cut at its length. */
static char* c_string(const char* s, int32_t len) {
  if (len < 0) len = 0;
  while (len > 0 && s[len - 1] == ' ') len--;
  char* c = malloc((size_t)len + 1);
  if (!c) {
    fflush(stdout);
    fprintf(stderr, "yf90: run-time error: not enough memory\n");
    exit(2);
  }
  memcpy(c, s, (size_t)len);
  c[len] = 0;
  return c;
}
void rt_GETENV(const char* name, char* value, int32_t lname, int32_t lvalue) {
  char* n = c_string(name, lname);
  const char* v = getenv(n);
  free(n);
  size_t have = v ? strlen(v) : 0;
  for (int32_t i = 0; i < lvalue; i++) value[i] = (size_t)i < have ? v[i] : ' ';
}
int32_t rt_SYSTEM(const char* command, int32_t lcommand) {
  char* c = c_string(command, lcommand);
  fflush(NULL);
  int status = system(c);
  free(c);
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
/* SIGNAL(NUMBER, HANDLER), by value. */
void rt_SIGNAL(int32_t number, void (*handler)(int)) { signal(number, handler); }
