/* List-directed output in gfortran's layout and list-directed input. */
#include "rtcheck.h"

/* Runs list-directed WRITE and READ through the runtime's entries on internal units, with char
   buffers as the records. A test sets up an Internal, gets a handle from _qvfBeginIO, passes its
   items in order with that handle and ends with _qvfEndIO, whose result is checked before the
   buffer or the variables are compared. The two output tests share rec, which begin_ld_write
   refills; the others keep their buffers on the stack. */
static char rec[400];

/* The unit passed on is the address of *u, so the Internal belongs to the caller and has to live
   until _qvfEndIO. reclen may be at most 400, the size of rec. */
static int32_t begin_ld_write(int32_t reclen, Internal* u) {
  /* A column the runtime fails to write or blank-pad shows up as '?' in the compared text. */
  memset(rec, '?', sizeof rec);
  *u = internal_unit(rec, reclen, reclen);
  return _qvfBeginIO(A32(u), M_LD | M_WRITE | M_INTERNAL, NULL, 0, NULL, 0, NULL);
}

static void test_layout(void) {
  Internal u;
  int32_t i = 1;
  float x = 1.0f;
  double d = 1.0 / 3;
  float z[2] = {1.0f, 2.0f};
  int32_t t = 1;
  int32_t h = begin_ld_write(200, &u);
  _qvfWriteLDInt(h, &i, 4, 4);
  _qvfWriteLDReal(h, &x, 4, 4);
  _qvfWriteLDReal(h, &d, 8, 8);
  _qvfWriteLDCmplx(h, z, 8, 4);
  _qvfWriteLDLog(h, &t, 4, 4);
  _qvfWriteLDChar(h, "x", 1, 1);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(rec, 200),
            "           1   1.00000000      0.33333333333333331                  (1.00000000,2.00000000) T x");
}

/* Values whose form gfortran chooses by magnitude, and the separators
 * around character items (none between two of them). */
static void test_values(void) {
  Internal u;
  /* Floats near 123456789 are 8 apart, so the last one holds 123456792; 1.0e-5f lies just below
     its decimal value and prints as 9.99999975E-06. */
  float r4[] = {1.0e10f, 1.0e-5f, 0.1f, -0.0f, 123456789.0f};
  double r8[] = {0.0, 1.0e100, -2.5e-200, 1.0e-5};
  int32_t h = begin_ld_write(300, &u);
  _qvfWriteLDArray(h, r4, sizeof r4, 4, C_REAL | C_ARRAY, 0);
  _qvfWriteLDArray(h, r8, sizeof r8, 8, C_REAL | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(rec, 300),
            "   1.00000000E+10   9.99999975E-06  0.100000001      -0.00000000       123456792.       "
            "0.0000000000000000        1.0000000000000000E+100  -2.5000000000000000E-200   "
            "1.0000000000000001E-005");
  int32_t one = 1;
  int8_t b1 = 1;
  int16_t b2 = 1;
  int64_t b8 = 1;
  int32_t f = 0;
  double zz[2] = {1.0, -2.0};
  h = begin_ld_write(200, &u);
  _qvfWriteLDChar(h, "a", 1, 1);
  _qvfWriteLDChar(h, "b", 1, 1);
  _qvfWriteLDInt(h, &one, 4, 4);
  _qvfWriteLDChar(h, "c", 1, 1);
  _qvfWriteLDCmplx(h, zz, 16, 8);
  /* The width follows the kind: with the separating blank, the value 1 takes 5, 7 and 21 columns
     for kinds 1, 2 and 8, against 12 for kind 4. */
  _qvfWriteLDInt(h, &b1, 1, 1);
  _qvfWriteLDInt(h, &b2, 2, 2);
  _qvfWriteLDInt(h, &b8, 8, 8);
  _qvfWriteLDLog(h, &f, 4, 4);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(rec, 200),
            " ab           1 c              (1.0000000000000000,-2.0000000000000000)    1      1"
            "                    1 F");
}

/* An internal WRITE, then a list-directed READ with a repeat count. */
static void test_read_repeat(void) {
  char line[20];
  Internal u = internal_unit(line, 20, 20);
  int32_t h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, NULL, 0, encode("(A)"));
  _qvfWriteFmt(h, "1.5, 2*2.25", 11, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 0);
  float a[3] = {0, 0, 0};
  h = _qvfBeginIO(A32(&u), M_LD | M_READ | M_INTERNAL, NULL, 0, NULL, 0, NULL);
  /* 12 bytes make three elements: 1.5 fills the first and 2*2.25 the other two. */
  _qvfReadLDArray(h, a, 12, 4, C_REAL | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 0);
  char out[30];
  Internal o = internal_unit(out, 30, 30);
  h = _qvfBeginIO(A32(&o), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, NULL, 0, encode("(3F6.2)"));
  _qvfWriteFmtArray(h, a, 12, 4, C_REAL | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(out, 30), "  1.50  2.25  2.25");
}

/* Nulls, "/", quoted and bare strings, logicals, complex values over two
 * records, and values spread over records. */
static void test_read_forms(void) {
  char recs[3][24];
  memcpy(recs[0], "7,,3*,'it''s' bare, .T. ", 24);
  memcpy(recs[1], "(1.5,                   ", 24);
  memcpy(recs[2], " -2) 2*9 / 5            ", 24);
  Internal u = internal_unit(&recs[0][0], 72, 24);
  /* The presets of -1 tell a null from a value read: 7 goes to i[0], the empty field between the
     commas leaves i[1] alone and 3* leaves i[2] to i[4]. */
  int32_t i[5] = {-1, -1, -1, -1, -1};
  char s1[6], s2[4];
  int32_t lg = 0;
  float z[2] = {0, 0};
  int32_t n[4] = {0, 0, 0, 0};
  int32_t h = _qvfBeginIO(A32(&u), M_LD | M_READ | M_INTERNAL, NULL, 0, NULL, 0, NULL);
  _qvfReadLDArray(h, i, 20, 4, C_INT | C_ARRAY, 0);
  _qvfReadLDChar(h, s1, 6, 1);
  _qvfReadLDChar(h, s2, 4, 1);
  _qvfReadLDLog(h, &lg, 4, 4);
  _qvfReadLDCmplx(h, z, 8, 4);
  /* 2*9 fills n[0] and n[1]; the slash then ends the input, so n[2] and n[3] keep 0 and the 5
     isn't read. */
  _qvfReadLDArray(h, n, 16, 4, C_INT | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(i[0] == 7 && i[1] == -1 && i[2] == -1 && i[3] == -1 && i[4] == -1);
  CHECK(memcmp(s1, "it's  ", 6) == 0);
  CHECK(memcmp(s2, "bare", 4) == 0);
  CHECK(lg == 1);
  CHECK(z[0] == 1.5f && z[1] == -2.0f);
  CHECK(n[0] == 9 && n[1] == 9 && n[2] == 0 && n[3] == 0);
}

/* REAL(16) (double-double) input keeps the full precision: 0.1 is the
 * nearest double and the rest in the second part. */
static void test_read_r16(void) {
  char line[] = "0.1q0";
  Internal u = internal_unit(line, 5, 5);
  double v[2] = {0, 0};
  int32_t h = _qvfBeginIO(A32(&u), M_LD | M_READ | M_INTERNAL, NULL, 0, NULL, 0, NULL);
  _qvfReadLDReal(h, v, 16, 16);
  CHECK(_qvfEndIO(h) == 0);
  /* The double nearest to 0.1 is slightly larger than one tenth, so the second part is negative. */
  CHECK(v[0] == 0.1 && v[1] == -5.551115123125783e-18);
}

static void test_read_errors(void) {
  static const struct {
    const char* text;
    int cls;
  } t[] = {{"2147483648", C_INT}, {"12x", C_INT}, {"1.2.3", C_REAL}, {"maybe", C_LOG}, {"0*5", C_INT}};
  for (size_t k = 0; k < sizeof t / sizeof t[0]; k++) {
    char line[16];
    memset(line, ' ', sizeof line);
    memcpy(line, t[k].text, strlen(t[k].text));
    Internal u = internal_unit(line, 16, 16);
    int32_t st = 0, v = 0;
    /* Because &st is given, a bad value comes back as a positive st and as 3 from _qvfEndIO, and
       the loop can go on to the next row. */
    int32_t h = _qvfBeginIO(A32(&u), M_LD | M_READ | M_INTERNAL, NULL, 0, &st, 0, NULL);
    if (t[k].cls == C_INT) _qvfReadLDInt(h, &v, 4, 4);
    else if (t[k].cls == C_REAL) _qvfReadLDReal(h, &v, 4, 4);
    else _qvfReadLDLog(h, &v, 4, 4);
    CHECK(_qvfEndIO(h) == 3);
    if (st <= 0) fprintf(stderr, "input \"%s\"\n", t[k].text);
    CHECK(st > 0);
  }
  /* past the last record: end of file */
  char line[4] = "1 2 ";
  Internal u = internal_unit(line, 4, 4);
  int32_t st = 0, v[3];
  int32_t h = _qvfBeginIO(A32(&u), M_LD | M_READ | M_INTERNAL, NULL, 0, &st, 0, NULL);
  /* The single record holds two values and three are asked for; the end of file gives 1 and -1,
     apart from the 3 and positive st of bad data. */
  _qvfReadLDArray(h, v, 12, 4, C_INT | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 1);
  CHECK(st == -1);
}

int main(void) {
  test_layout();
  test_values();
  test_read_repeat();
  test_read_forms();
  test_read_errors();
  test_read_r16();
  return finish("rt_listdir_test");
}
