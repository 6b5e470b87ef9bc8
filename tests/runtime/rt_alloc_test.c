/* Allocation and comparison on hand-built run-time descriptors. */
#include "rtcheck.h"
#include "runtime/rtd.h"

/* Under the address sanitizer a request that the memory cannot hold must
 * come back as a null address, as it does from the C library, so that the
 * test sees the run-time routine's own answer to it. */
const char* __asan_default_options(void);
const char* __asan_default_options(void) { return "allocator_may_return_null=1"; }

typedef struct {
  rtd h;
  rtd_dim d[2];
} rtd2;

static rtd2 desc(int32_t length, int32_t lb1, int32_t ex1, int32_t lb2, int32_t ex2) {
  rtd2 r;
  memset(&r, 0, sizeof r);
  r.h.desc_type = RTD_ARRAY;
  r.h.data_type = 14;
  r.h.reserved = 1;
  r.h.length = length;
  r.h.rank = 2;
  /* stored dimension 0 is Fortran dimension 2 */
  r.d[1].lb = lb1, r.d[1].ex = ex1, r.d[1].mp = length;
  r.d[0].lb = lb2, r.d[0].ex = ex2, r.d[0].mp = length * ex1;
  r.h.rvo = -(lb1 * r.d[1].mp + lb2 * r.d[0].mp);
  return r;
}

static void alloc_error(void) {
  int32_t line = 12, code = 2, len = 5;
  _allocateerror("a.f90", &line, &code, &len);
}

static void temp_too_big(void) { _qvfTempGet(0xFFFFFFF0u); }
static void temp_size_wraps(void) { _qvfTempSize(185368u, 23171); }

static void dump(void) {
  rtd2 a = desc(8, 0, 3, -5, 2);
  dumprtd_(&a.h);
}

int main(void) {
  int32_t size = 8;
  /* Lower bounds 0 and -5: the size is 3 * 2 * 8 bytes, all usable. */
  rtd2 a = desc(8, 0, 3, -5, 2);
  char* p = allocate3_(&a.h, &size);
  CHECK(p != 0);
  CHECK(a.h.flags == 0xE0);
  if (p) memset(p, 1, 48);
  free(p);
  /* An extent 0 (and a negative one) gives a usable address. */
  rtd2 z = desc(8, 1, 0, 1, 4);
  p = allocate3_(&z.h, &size);
  CHECK(p != 0 && z.h.flags == 0xE0);
  free(p);
  z = desc(8, 1, -3, 1, 4);
  p = allocate3_(&z.h, &size);
  CHECK(p != 0);
  free(p);
  /* A size past 32 bits is 0, never a small block; Flags untouched. */
  rtd2 big = desc(8, 1, 65536, 1, 65536);
  CHECK(allocate3_(&big.h, &size) == 0);
  CHECK(big.h.flags == 0);
  big = desc(1, 1, 65536, 1, 65536);
  CHECK(allocate3_(&big.h, &size) == 0);
  /* A scalar takes the entity's size. */
  rtd s = {RTD_SCALAR, 14, 0, 1, 8, 0, 0};
  p = allocate3_(&s, &size);
  CHECK(p != 0 && s.flags == 0xE0);
  free(p);

  /* rtdcompare_: same shape; a section with another stride or an extent 0
   * differs. */
  rtd2 b = desc(8, 1, 3, 1, 2);
  CHECK(rtdcompare_(&a.h, &b.h) == 1);
  rtd2 sec = b;
  sec.d[1].mp = 16;
  CHECK(rtdcompare_(&sec.h, &b.h) == 0);
  CHECK(rtdcompare_(&z.h, &z.h) == 0);
  rtd2 r1 = b;
  r1.h.rank = 1;
  CHECK(rtdcompare_(&r1.h, &b.h) == 0);
  /* rtdcomparep_: a pointer to the whole target keeps OKtoDeallocate, one
   * to a section loses it. */
  rtd2 pw = b, ps = sec;
  pw.h.flags = ps.h.flags = 0xE0;
  rtdcomparep_(&pw.h, &b.h);
  rtdcomparep_(&ps.h, &b.h);
  CHECK(pw.h.flags == 0xE0);
  CHECK(ps.h.flags == 0xC0);

  ChildResult r = run_child(alloc_error);
  CHECK(r.code == 2);
  CHECK(strstr(r.err, "a.f90") != 0 && strstr(r.err, "line 12") != 0);
  /* A temporary's block: usable, given back; one the memory cannot hold
   * ends the program with status 2 and a message, never a null address. */
  char* t = _qvfTempGet(1 << 20);
  CHECK(t != 0);
  if (t) memset(t, 7, 1 << 20);
  _qvfTempFree(t);
  _qvfTempFree(0);
  r = run_child(temp_too_big);
  CHECK(r.code == 2);
  CHECK(strstr(r.err, "yf90: run-time error 24: out of memory (a temporary or automatic object of 4294967280 bytes)") != 0);
  /* The size of a run-time temporary: the product, an empty extent 0; a
   * product past 32 bits is reported with its true value, never wrapped. */
  CHECK(_qvfTempSize(8, 1000) == 8000);
  CHECK(_qvfTempSize(8, -4) == 0);
  r = run_child(temp_size_wraps);
  CHECK(r.code == 2);
  CHECK(strstr(r.err, "yf90: run-time error 24: out of memory (a temporary or automatic object of 4295161928 bytes)") != 0);
  p = _qvfTempGetZero(64);
  CHECK(p != 0 && p[0] == 0 && p[63] == 0);
  _qvfTempFree(p);
  r = run_child(dump);
  CHECK_STR(r.err,
            "RTD DescType=3 DataType=14 Flags=0x00 Reserved=1 Length=8 Rank=2 RVO=120\n"
            "  dim 2: LB=-5 EX=2 MP=24\n"
            "  dim 1: LB=0 EX=3 MP=8\n");
  return finish("rt_alloc_test");
}
