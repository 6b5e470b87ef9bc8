/* The environment entries: random numbers, seeds, the clocks, the
 * conformance check, GETENV and SYSTEM. */
#include "rtcheck.h"
#include "runtime/lib/rtlib.h"

static void not_conformable(void) {
  int32_t count = 2, rank = 1, extents[2] = {10, 9}, line = 7, len = 5;
  conformable(&count, &rank, extents, &line, "t.f90", len);
}

static void conformable_ok(void) {
  int32_t count = 3, rank = 2, extents[6] = {4, 4, 4, 5, 5, 5}, line = 7, len = 5;
  conformable(&count, &rank, extents, &line, "t.f90", len);
}

extern void rt_getenv_entry(const char*, char*, int32_t, int32_t) __asm__("\"#GETENV\"");
extern int32_t rt_system_entry(const char*, int32_t) __asm__("\"#SYSTEM\"");

typedef struct {
  rtd h;
  rtd_dim d[2];
} rtd2;

int main(void) {
  /* RANDOM_NUMBER of a 3 x 2 section with every other element of a
   * 6 x 2 array: values in [0, 1), the skipped elements untouched. */
  float a[12];
  for (int k = 0; k < 12; k++) a[k] = -1;
  rtd2 d;
  memset(&d, 0, sizeof d);
  d.h.desc_type = RTD_ARRAY, d.h.length = 4, d.h.rank = 2;
  d.d[1].ex = 3, d.d[1].mp = 8, d.d[0].ex = 2, d.d[0].mp = 24;
  _qvrrand(a, &d.h);
  for (int k = 0; k < 12; k++) CHECK(k % 2 ? a[k] == -1 : (a[k] >= 0 && a[k] < 1));
  /* RANDOM_SEED: SIZE, then GET after PUT repeats the sequence. */
  int32_t size = 0, seed[2] = {12345, 678}, got[2] = {0, 0};
  _qvirnds(&size, 0, 0, 0, 0, 0);
  CHECK(size == 2);
  _qvirnds(0, seed, 0, 0, 0, 0);
  double x1;
  _qvdrand(&x1, 0);
  _qvirnds(0, seed, 0, 0, 0, 0);
  double x2;
  _qvdrand(&x2, 0);
  CHECK(x1 == x2 && x1 >= 0 && x1 < 1);
  _qvirnds(0, 0, got, 0, 0, 0);
  CHECK(got[0] != 0 || got[1] != 0);
  int32_t s = 5, zero = 0;
  _srand(&s);
  double r1 = _rand(&zero);
  _srand(&s);
  CHECK(_rand(&zero) == r1);
  /* DATE_AND_TIME and SYSTEM_CLOCK. */
  char date[10], time_[12], zone[6];
  int32_t values[8], l8 = 8, l10 = 10, l5 = 5;
  memset(date, '*', sizeof date);
  _qvdtime(date, time_, zone, values, &l8, &l10, &l5, 0);
  CHECK(values[0] >= 2000 && values[1] >= 1 && values[1] <= 12);
  char want[16];
  snprintf(want, sizeof want, "%04d%02d%02d", values[0], values[1], values[2]);
  CHECK(memcmp(date, want, 8) == 0 && date[8] == '*');
  CHECK(time_[6] == '.' && (zone[0] == '+' || zone[0] == '-'));
  int32_t count = -1, rate = 0, max = 0;
  _qvisclk(&count, &rate, &max);
  CHECK(count >= 0 && rate == 1000 && max > 0);
  _qvisclk(0, 0, 0);

  ChildResult r = run_child(not_conformable);
  CHECK(r.code == 2);
  CHECK_STR(r.err, "\"t.f90\", line 7: array operands are not conformable: extent 10 and 9 in dimension 1\n");
  r = run_child(conformable_ok);
  CHECK(r.code == 0 && r.err[0] == 0);
  /* GETENV takes the name without its trailing blanks and pads the value
     with blanks; an unset name gives blanks.  SYSTEM's status is the
     command's exit status. */
  char v[8];
  setenv("YF90_RT_ENV", "abc", 1);
  rt_getenv_entry("YF90_RT_ENV   ", v, 14, 8);
  CHECK(memcmp(v, "abc     ", 8) == 0);
  setenv("YF90_RT_ENV", "0123456789", 1);
  rt_getenv_entry("YF90_RT_ENV", v, 11, 8);
  CHECK(memcmp(v, "01234567", 8) == 0);
  rt_getenv_entry("YF90_RT_UNSET", v, 13, 8);
  CHECK(memcmp(v, "        ", 8) == 0);
  CHECK(rt_system_entry("exit 3   ", 9) == 3);
  return finish("rt_env_test");
}
