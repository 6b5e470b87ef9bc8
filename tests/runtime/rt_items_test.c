/* Derived-type items through their tables, items passed by run-time
 * descriptor, and nonadvancing input with SIZE= and EOR. */
#include "rtcheck.h"

#include "runtime/io/qvfspec.h"
#include "runtime/rtd.h"

enum { C_DT = 6, C_DESC = 0x40000000, M_UFMT = 0 };

/* type pt; integer k; real v(2); end type */
typedef struct {
  int32_t k;
  float v[2];
} Pt;
static const int32_t pt_table[2 + 6 * 2] = {2, 12, C_INT, 4, 4, 0, 1, 0, C_REAL | C_ARRAY, 4, 8, 0, 1, 4};
/* type line; character(3) tag; type(pt) ends(2); end type */
typedef struct {
  char tag[4]; /* 3 and a pad byte */
  Pt ends[2];
} Line;
static int32_t line_table[2 + 6 * 2];

static void make_tables(void) {
  int32_t t[2 + 6 * 2] = {2, 28, C_CHAR, 1, 3, 0, 1, 0, C_DT | C_ARRAY, A32(pt_table), 24, 0, 1, 4};
  memcpy(line_table, t, sizeof t);
}

static char out[200];

static int32_t begin_internal(Internal* iu, int write, const char* fmt) {
  return _qvfBeginIO(A32(iu->w), (fmt ? M_FMT : M_LD) | (write ? M_WRITE : M_READ) | M_INTERNAL, NULL, 0, NULL, 0,
                     fmt ? encode(fmt) : NULL);
}

static void test_derived_formatted(void) {
  Pt p = {3, {1.5f, -2.0f}};
  memset(out, ' ', sizeof out);
  Internal iu = internal_unit(out, 40, 40);
  int32_t h = begin_internal(&iu, 1, "(I3,2F6.2)");
  CHECK(_qvfWriteFmtDT(h, &p, 12, pt_table) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(out, 40), "  3  1.50 -2.00");
  /* nested: a CHARACTER component and an array of a derived type */
  Line l = {"ab ", {{1, {1, 2}}, {2, {3, 4}}}};
  memset(out, ' ', sizeof out);
  iu = internal_unit(out, 80, 80);
  h = begin_internal(&iu, 1, "(A,2(I2,2F4.1))");
  CHECK(_qvfWriteFmtDT(h, &l, 28, line_table) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(out, 80), "ab  1 1.0 2.0 2 3.0 4.0");
  /* an array of the type, list-directed input */
  Pt two[2];
  memset(two, 0, sizeof two);
  char in[] = "5 1.0 2.0 6 3.0 4.0";
  iu = internal_unit(in, (int32_t)strlen(in), (int32_t)strlen(in));
  h = begin_internal(&iu, 0, NULL);
  CHECK(_qvfReadLDArray(h, two, 24, A32(pt_table), C_DT | C_ARRAY, 0) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(two[0].k == 5 && two[1].k == 6 && two[1].v[1] == 4.0f && two[0].v[0] == 1.0f);
}

static void test_bad_tables(void) {
  Pt p = {0, {0, 0}};
  /* a component past the type, a table unset (zeros), a byte count that
   * disagrees, too many components */
  static const int32_t past[2 + 6] = {1, 12, C_INT, 4, 4, 0, 1, 10};
  static const int32_t unset[2 + 6] = {0};
  static const int32_t many[2] = {0x7fffffff, 12};
  const struct {
    const int32_t* t;
    int32_t bytes;
  } cases[] = {{past, 12}, {unset, 12}, {pt_table, 8}, {many, 12}, {NULL, 12}};
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
    int32_t st = 0;
    memset(out, ' ', 40);
    Internal iu = internal_unit(out, 40, 40);
    int32_t h = _qvfBeginIO(A32(iu.w), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, &st, 0, encode("(3I4)"));
    _qvfWriteFmtDT(h, &p, cases[c].bytes, cases[c].t);
    CHECK(_qvfEndIO(h) == 3 && st > 0);
  }
}

static void test_derived_unformatted(void) {
  Pt p[2] = {{3, {1.5f, -2.0f}}, {4, {5, 6}}}, q[2];
  memset(q, 0, sizeof q);
  unlink("fort.40");
  int32_t h = _qvfBeginIO(40, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
  CHECK(_qvfWriteUfmtArray(h, p, 24, A32(pt_table), C_DT | C_ARRAY, 0) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(_qvfIOCmd(40, 4, NULL, 0, NULL) == 0);
  h = _qvfBeginIO(40, M_UFMT | M_READ, NULL, 0, NULL, 0, NULL);
  CHECK(_qvfReadUfmtDT(h, &q[0], 12, pt_table) == 0 && _qvfReadUfmtDT(h, &q[1], 12, pt_table) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(memcmp(p, q, sizeof p) == 0);
  _qvfIOCmd(40, 1, NULL, 0, NULL);
  unlink("fort.40");
}

/* write(*,'(5F5.1)') a(1:10:2), and a rank-2 section in Fortran order */
static void test_descriptor_items(void) {
  float a[10];
  for (int i = 0; i < 10; i++) a[i] = (float)(i + 1);
  int32_t d1[8] = {0x01000e03, 4, 1, -8, 1, 5, 8, 0};
  memset(out, ' ', sizeof out);
  Internal iu = internal_unit(out, 40, 40);
  int32_t h = begin_internal(&iu, 1, "(5F5.1)");
  CHECK(_qvfWriteFmtArray(h, a, A32(d1), 4, C_REAL | C_DESC, 0) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(out, 40), "  1.0  3.0  5.0  7.0  9.0");
  /* b(1:2, 1:3:2) of b(3, 3) holding 1..9: stored dimension 1 is the
   * second Fortran dimension */
  int32_t b[9];
  for (int i = 0; i < 9; i++) b[i] = i + 1;
  int32_t d2[11] = {0x01000d03, 4, 2, 0, 1, 2, 24, 1, 2, 4, 0};
  memset(out, ' ', sizeof out);
  iu = internal_unit(out, 80, 80);
  h = begin_internal(&iu, 1, NULL);
  CHECK(_qvfWriteLDArray(h, b, A32(d2), 4, C_INT | C_DESC, 0) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(out, 80), "           1           2           7           8");
  /* an empty section */
  int32_t d0[8] = {0x01000e03, 4, 1, 0, 1, 0, 4, 0};
  memset(out, ' ', sizeof out);
  iu = internal_unit(out, 40, 40);
  h = begin_internal(&iu, 1, "(5F5.1)");
  CHECK(_qvfWriteFmtArray(h, a, A32(d0), 4, C_REAL | C_DESC, 0) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(out, 40), "");
}

/* A file holding "abcd": read(23,'(A3)',advance='no',size=sz,iostat=ios) w
 * twice. */
static void test_nonadvancing_size(void) {
  FILE* fp = fopen("fort.23", "w");
  if (fp) fputs("abcd\n", fp), fclose(fp);
  char w[3];
  int32_t sz = -1, ios = 99;
  int32_t spec[2 + 3 * 2] = {1, 2, 3, 0, QVF_SV_NO, 47, A32(&sz), 0};
  int32_t h = _qvfBeginIO(23, M_FMT | M_READ, spec, 0, &ios, 0, encode("(A3)"));
  _qvfReadFmt(h, w, 3, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 0 && ios == 0 && sz == 3 && memcmp(w, "abc", 3) == 0);
  h = _qvfBeginIO(23, M_FMT | M_READ, spec, 0x80000000, &ios, 0, encode("(A3)"));
  _qvfReadFmt(h, w, 3, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 2 && ios == -2 && sz == 1 && w[0] == 'd');
  _qvfIOCmd(23, 1, NULL, 0, NULL);
  unlink("fort.23");
}

/* Array components by descriptor (class word bit 0x40000000, the
 * descriptor's address in place of the component size): type tag
 * {character(2) c(3); real w(2) padded to 8 bytes an element}: each
 * element on its own, a CHARACTER array element by element; a descriptor
 * reaching past the type is refused. */
typedef struct {
  char c[6];
  char pad[2];
  float w[4]; /* w(1) in w[0], w(2) in w[2] */
} Tag;
static void test_components_by_descriptor(void) {
  static int32_t c_rtd[8] = {0x01000203, 2, 1, -2, 1, 3, 2, 0};
  static int32_t w_rtd[8] = {0x01000e03, 4, 1, -8, 1, 2, 8, 0};
  int32_t t[2 + 12] = {2, 24, C_CHAR | C_ARRAY | C_DESC, 1, A32(c_rtd), 0, 1, 0,
                       C_REAL | C_ARRAY | C_DESC, 4, A32(w_rtd), 0, 1, 8};
  Tag x;
  memset(&x, 0, sizeof x);
  memcpy(x.c, "abcdef", 6);
  x.w[0] = 1.5f, x.w[1] = 99, x.w[2] = -2.0f;
  memset(out, ' ', sizeof out);
  Internal iu = internal_unit(out, 40, 40);
  int32_t h = begin_internal(&iu, 1, "(3(A,'|'),2F6.2)");
  CHECK(_qvfWriteFmtDT(h, &x, 24, t) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(out, 40), "ab|cd|ef|  1.50 -2.00");
  Tag y;
  memset(&y, 0, sizeof y);
  char in[] = "'xy' 'zw' 'uv' 7.0 8.0";
  iu = internal_unit(in, (int32_t)strlen(in), (int32_t)strlen(in));
  h = begin_internal(&iu, 0, NULL);
  CHECK(_qvfReadLDDT(h, &y, 24, t) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(memcmp(y.c, "xyzwuv", 6) == 0 && y.w[0] == 7 && y.w[2] == 8 && y.w[1] == 0);
  /* three elements 8 bytes apart from offset 8 reach byte 28 of 24 */
  static int32_t far_rtd[8] = {0x01000e03, 4, 1, -8, 1, 3, 8, 0};
  t[10] = A32(far_rtd);
  int32_t st = 0;
  iu = internal_unit(out, 40, 40);
  h = _qvfBeginIO(A32(iu.w), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, &st, 0, encode("(3A,3F6.2)"));
  _qvfWriteFmtDT(h, &x, 24, t);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
}

int main(void) {
  make_tables();
  test_components_by_descriptor();
  test_derived_formatted();
  test_bad_tables();
  test_derived_unformatted();
  test_descriptor_items();
  test_nonadvancing_size();
  return finish("rt_items_test");
}
