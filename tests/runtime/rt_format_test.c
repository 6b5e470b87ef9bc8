/* Formatted output and input through internal files, with the formats in
 * the encoded form the compiler passes and as text. */
#include "rtcheck.h"

static char rec[400];

static int32_t begin_w(const char* fmt, int32_t reclen, Internal* u, int32_t* iostat) {
  memset(rec, '?', sizeof rec);
  *u = internal_unit(rec, reclen, reclen);
  return _qvfBeginIO(A32(u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, iostat, 0, encode(fmt));
}

static void test_acceptance_line(void) {
  Internal u;
  int32_t i = 42;
  float x = 3.14159265f;
  double d = -1234.5678;
  int32_t h = begin_w("(I5,I5.3,F10.4,E12.4,ES12.4,EN12.4,G12.4,D12.4)", 100, &u, NULL);
  _qvfWriteFmt(h, &i, 4, 4, C_INT);
  _qvfWriteFmt(h, &i, 4, 4, C_INT);
  for (int k = 0; k < 5; k++) _qvfWriteFmt(h, &x, 4, 4, C_REAL);
  _qvfWriteFmt(h, &d, 8, 8, C_REAL);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(rec, 100), "   42  042    3.1416  0.3142E+01  3.1416E+00  3.1416E+00   3.142     -0.1235D+04");
}

static void test_colon_and_reversion(void) {
  Internal u;
  int32_t v[3] = {1, 2, 3};
  memset(rec, '?', sizeof rec);
  u = internal_unit(rec, 40, 20);
  int32_t h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, NULL, 0, encode("(2(I3,:,\",\"))"));
  _qvfWriteFmtArray(h, v, 12, 4, C_INT | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 0);
  char r1[21], r2[21];
  memcpy(r1, rec, 20), memcpy(r2, rec + 20, 20);
  CHECK_STR(trimmed(r1, 20), "  1,  2,");
  CHECK_STR(trimmed(r2, 20), "  3");
}

/* One REAL(4) or REAL(8) value per format, as gfortran writes it. */
/* Writes one value of size bytes and class cls under fmt to a record of 40
 * and checks what the record begins with. */
static void check_one(const char* fmt, const void* v, int32_t size, int32_t cls, const char* want) {
  Internal u;
  int32_t h = begin_w(fmt, 40, &u, NULL);
  _qvfWriteFmt(h, v, size, size, cls);
  CHECK(_qvfEndIO(h) == 0);
  rec[strlen(want)] = 0;
  if (strcmp(rec, want) != 0) fprintf(stderr, "format %s:\n", fmt);
  CHECK_STR(rec, want);
}

static void test_real_table(void) {
  static const struct {
    const char* fmt;
    double v;
    int kind;
    const char* want;
  } t[] = {
      {"(F5.1)", 1.0e10, 4, "*****"},
      {"(F4.3)", 0.5, 4, ".500"},
      {"(F5.3)", 0.5, 4, "0.500"},
      {"(E9.4)", 3.14159, 4, ".3142E+01"},
      {"(G12.4)", 0.0, 4, "   0.000    "},
      {"(G12.4)", 0.09999, 4, "  0.9999E-01"},
      {"(G12.4)", 99999.0, 4, "  0.1000E+06"},
      {"(G12.4)", 1234.5, 4, "   1234.    "},
      {"(F10.4)", -0.0, 4, "   -0.0000"},
      {"(F10.4)", -0.00001, 4, "   -0.0000"},
      {"(EN12.3)", 999.95, 4, " 999.950E+00"},
      {"(ES12.3)", 0.0, 4, "   0.000E+00"},
      {"(1PE12.4)", 3.14159, 4, "  3.1416E+00"},
      {"(2PE12.4)", 3.14159, 4, "  31.416E-01"},
      {"(-1PE12.4)", 3.14159, 4, "  0.0314E+02"},
      {"(1PF10.3)", 3.14159, 4, "    31.416"},
      {"(E12.4E3)", 1.0e-30, 4, " 0.1000E-029"},
      {"(F10.4)", 1.0 / 0.0, 4, "  Infinity"},
      {"(F10.4)", -1.0 / 0.0, 4, " -Infinity"},
      {"(F3.0)", 1.0 / 0.0, 4, "Inf"},
      {"(SP,F7.2)", 1.5, 4, "  +1.50"},
      {"(F25.17)", 1.0 / 3.0, 8, "      0.33333333333333331"},
      {"(E25.17E3)", 1.0e-300, 8, " 0.10000000000000000E-299"},
      {"(D10.3)", 1.0e100, 8, " 0.100+101"},
  };
  for (size_t k = 0; k < sizeof t / sizeof t[0]; k++) {
    float f = (float)t[k].v;
    double d = t[k].v;
    if (t[k].kind == 4) check_one(t[k].fmt, &f, 4, C_REAL, t[k].want);
    else check_one(t[k].fmt, &d, 8, C_REAL, t[k].want);
  }
}

/* One INTEGER(4) or INTEGER(8) value per format: the digits of values on
 * both sides of 2**32 and of the extremes. */
static void test_int_table(void) {
  static const struct {
    const char* fmt;
    int64_t v;
    int size;
    const char* want;
  } t[] = {
      {"(I12)", -2147483647 - 1, 4, " -2147483648"},
      {"(I11)", 2147483647, 4, " 2147483647"},
      {"(I3.3)", 0, 4, "000"},
      {"(I3.0)", 0, 4, "   "},
      {"(SP,I4)", 7, 4, "  +7"},
      {"(I2)", -10, 4, "**"},
      {"(I11)", 4294967295LL, 8, " 4294967295"},
      {"(I11)", 4294967296LL, 8, " 4294967296"},
      {"(I12)", -4294967296LL, 8, " -4294967296"},
      {"(I13.12)", 10000000000LL, 8, " 010000000000"},
      {"(I20)", INT64_MAX, 8, " 9223372036854775807"},
      {"(I20)", INT64_MIN, 8, "-9223372036854775808"},
      {"(I19)", INT64_MIN, 8, "*******************"},
  };
  for (size_t k = 0; k < sizeof t / sizeof t[0]; k++) {
    int32_t i4 = (int32_t)t[k].v;
    int64_t i8 = t[k].v;
    if (t[k].size == 4) check_one(t[k].fmt, &i4, 4, C_INT, t[k].want);
    else check_one(t[k].fmt, &i8, 8, C_INT, t[k].want);
  }
}

static void test_other_edits(void) {
  Internal u;
  int32_t a = 42, b = 1234, c = 5, o = 8, z = 255, l = 1;
  int32_t h = begin_w("(I5.3,I3,B10,O6,Z6,L3,A3,A,T45,A,TL3,A,TR2,A,3X)", 60, &u, NULL);
  _qvfWriteFmt(h, &a, 4, 4, C_INT);
  _qvfWriteFmt(h, &b, 4, 4, C_INT);
  _qvfWriteFmt(h, &c, 4, 4, C_INT);
  _qvfWriteFmt(h, &o, 4, 4, C_INT);
  _qvfWriteFmt(h, &z, 4, 4, C_INT);
  _qvfWriteFmt(h, &l, 4, 4, C_LOG);
  _qvfWriteFmt(h, "abcdef", 6, 1, C_CHAR);
  _qvfWriteFmt(h, "xy", 2, 1, C_CHAR);
  _qvfWriteFmt(h, "def", 3, 1, C_CHAR);
  _qvfWriteFmt(h, "X", 1, 1, C_CHAR);
  _qvfWriteFmt(h, "Y", 1, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(rec, 60), "  042***       101    10    FF  Tabcxy      XefY");
}

static void test_formatted_input(void) {
  char line[] = "  12 -3.5 1234567 T abc  1e2    ";
  Internal u = internal_unit(line, 32, 32);
  int32_t i = 0, j = 0;
  float x = 0, y = 0;
  int32_t lg = 0;
  char s[5];
  int32_t h = _qvfBeginIO(A32(&u), M_FMT | M_READ | M_INTERNAL, NULL, 0, NULL, 0,
                          encode("(I4,F5.1,F8.2,L2,1X,A4,F5.0)"));
  _qvfReadFmt(h, &i, 4, 4, C_INT);
  _qvfReadFmt(h, &x, 4, 4, C_REAL);
  _qvfReadFmt(h, &y, 4, 4, C_REAL);
  _qvfReadFmt(h, &lg, 4, 4, C_LOG);
  _qvfReadFmt(h, s, 4, 1, C_CHAR);
  float e = 0;
  _qvfReadFmt(h, &e, 4, 4, C_REAL);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(i == 12);
  CHECK(x == -3.5f);
  CHECK(y == 12345.67f); /* no point: the last two digits are the fraction */
  CHECK(lg == 1);
  CHECK(memcmp(s, "abc ", 4) == 0);
  CHECK(e == 100.0f);
  (void)j;
  /* a value out of range, and a bad digit: errors with IOSTAT */
  char big[] = "99999999999";
  u = internal_unit(big, 11, 11);
  int32_t st = 0;
  h = _qvfBeginIO(A32(&u), M_FMT | M_READ | M_INTERNAL, NULL, 0, &st, 0, encode("(I11)"));
  CHECK(_qvfReadFmt(h, &i, 4, 4, C_INT) == 3);
  CHECK(_qvfEndIO(h) == 3);
  CHECK(st > 0);
  /* 0.1 read into REAL(8) and REAL(4) is correctly rounded */
  char tenth[] = "0.1 0.1";
  u = internal_unit(tenth, 7, 7);
  double dd = 0;
  h = _qvfBeginIO(A32(&u), M_FMT | M_READ | M_INTERNAL, NULL, 0, NULL, 0, encode("(F3.0,1X,F3.0)"));
  _qvfReadFmt(h, &dd, 8, 8, C_REAL);
  _qvfReadFmt(h, &x, 4, 4, C_REAL);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(dd == 0.1);
  CHECK(x == 0.1f);
}

/* A format in a CHARACTER variable is encoded at run time; one with an
 * error fails the statement. */
static void test_text_format(void) {
  int32_t blk[5] = {1, 0, 0, 0, 0};
  char text[] = "(I3,'|',I3)";
  blk[1] = A32(text);
  blk[2] = (int32_t)strlen(text);
  Internal u;
  memset(rec, '?', sizeof rec);
  u = internal_unit(rec, 20, 20);
  int32_t a = 7, b = -7;
  int32_t h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, NULL, 0, blk);
  _qvfWriteFmt(h, &a, 4, 4, C_INT);
  _qvfWriteFmt(h, &b, 4, 4, C_INT);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(rec, 20), "  7| -7");
  /* with the escape option (flags 0x4) backslashes in its strings are
   * escapes */
  char esc[] = "('a\\tb\\\\')";
  blk[1] = A32(esc);
  blk[2] = (int32_t)strlen(esc);
  u = internal_unit(rec, 20, 20);
  h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0x4, NULL, 0, blk);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(memcmp(rec, "a\tb\\ ", 5) == 0);
  char bad[] = "(I5,";
  blk[1] = A32(bad);
  blk[2] = 4;
  int32_t st = 0;
  u = internal_unit(rec, 20, 20);
  h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, &st, 0, blk);
  CHECK(_qvfWriteFmt(h, &a, 4, 4, C_INT) == 3);
  CHECK(_qvfEndIO(h) == 3);
  CHECK(st > 0);
}

static void bad_format_child(void) {
  int32_t blk[5] = {1, 0, 4, 0, 0};
  static char bad[] = "(I5,";
  blk[1] = A32(bad);
  int32_t a = 1;
  int32_t h = _qvfBeginIO(6, M_FMT | M_WRITE, NULL, 0, NULL, 0, blk);
  _qvfWriteFmt(h, &a, 4, 4, C_INT);
  _qvfEndIO(h);
}

static void test_bad_format_message(void) {
  ChildResult r = run_child(bad_format_child);
  CHECK(r.code == 2);
  CHECK(strstr(r.err, "yf90: run-time error 10: invalid format: format error 15") == r.err);
  CHECK(strstr(r.err, "(WRITE, unit 6, file 'stdout')\n") != NULL);
}

/* Variable format expressions: <j> calls the j-th function of the address
 * table with the frame word. */
static int32_t frame_seen;
static int32_t vfe_n(int32_t frame) {
  frame_seen = frame;
  return 3;
}

static void test_vfe(void) {
  int32_t table[1] = {A32(vfe_n)};
  int32_t blk[5] = {1, 0, A32(encode("(<N>I5)")), 1234, A32(table)};
  Internal u;
  memset(rec, '?', sizeof rec);
  u = internal_unit(rec, 20, 20);
  int32_t v[3] = {1, 2, 3};
  int32_t h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, NULL, 0, blk);
  _qvfWriteFmtArray(h, v, 12, 4, C_INT | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK_STR(trimmed(rec, 20), "    1    2    3");
  CHECK(frame_seen == 1234);
}

/* The option bits of the flags word: 0x40 no optional leading zero, 0x8
 * INTEGER and LOGICAL items under L and I editing, 0x80 FORTRAN 77 G
 * editing (zero in the E form), 0x20 B, O and Z of every digit. */
static void test_option_bits(void) {
  static const struct {
    int32_t flags;
    const char* fmt;
    int cls;
    const char* want;
  } t[] = {
      {0x40, "(F5.3)", C_REAL, " .500"},
      {0, "(F5.3)", C_REAL, "0.500"},
      {0x80, "(G12.4)", C_REAL, "  0.0000E+00"},
      {0x8, "(L3)", C_INT, "  T"},
      {0x8, "(I3)", C_LOG, "  1"},
      {0x20, "(Z4)", C_INT, "0000"},
      {0x20, "(Z10)", C_INT, "  00000000"},
  };
  for (size_t k = 0; k < sizeof t / sizeof t[0]; k++) {
    Internal u;
    memset(rec, '?', sizeof rec);
    u = internal_unit(rec, 40, 40);
    int32_t h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, t[k].flags, NULL, 0, encode(t[k].fmt));
    float half = t[k].cls == C_REAL && t[k].flags != 0x80 ? 0.5f : 0.0f;
    int32_t one = t[k].flags == 0x20 ? 0 : 1;
    if (t[k].cls == C_REAL) _qvfWriteFmt(h, &half, 4, 4, C_REAL);
    else _qvfWriteFmt(h, &one, 4, 4, t[k].cls);
    CHECK(_qvfEndIO(h) == 0);
    rec[strlen(t[k].want)] = 0;
    CHECK_STR(rec, t[k].want);
  }
  /* without 0x8 a LOGICAL under I editing is an error */
  Internal u = internal_unit(rec, 40, 40);
  int32_t st = 0, one = 1;
  int32_t h = _qvfBeginIO(A32(&u), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, &st, 0, encode("(I3)"));
  CHECK(_qvfWriteFmt(h, &one, 4, 4, C_LOG) == 3);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
}

/* An internal file that is an array section, CHARACTER*4 C(2,3) as
 * C(1,1:3:2): element 2 of the block is the section's descriptor (rank 1,
 * extent 2, multiplier 16 bytes), element 3 is 0. */
static void test_section_internal_file(void) {
  char c[24];
  memset(c, '.', sizeof c);
  int32_t desc[7] = {0x01000203, 4, 1, 0, 1, 2, 16};
  int32_t blk[3] = {A32(c), A32(desc), 0};
  int32_t h = _qvfBeginIO(A32(blk), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, NULL, 0, encode("(A)"));
  _qvfWriteFmt(h, "ab", 2, 1, C_CHAR);
  _qvfWriteFmt(h, "cd", 2, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(memcmp(c, "ab  ............cd  ....", 24) == 0);
  char two[2][3];
  h = _qvfBeginIO(A32(blk), M_FMT | M_READ | M_INTERNAL, NULL, 0, NULL, 0, encode("(A3)"));
  _qvfReadFmtArray(h, two, 6, 1, C_CHAR | C_ARRAY, 3);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(memcmp(two, "ab cd ", 6) == 0);
  int32_t st = 0;
  h = _qvfBeginIO(A32(blk), M_FMT | M_WRITE | M_INTERNAL, NULL, 0, &st, 0, encode("(A)"));
  _qvfWriteFmtArray(h, "abcdef", 6, 1, C_CHAR | C_ARRAY, 2);
  CHECK(_qvfEndIO(h) == 3 && st > 0); /* a third record does not exist */
}

int main(void) {
  test_section_internal_file();
  test_option_bits();
  test_acceptance_line();
  test_colon_and_reversion();
  test_real_table();
  test_int_table();
  test_other_edits();
  test_formatted_input();
  test_text_format();
  test_bad_format_message();
  test_vfe();
  return finish("rt_format_test");
}
