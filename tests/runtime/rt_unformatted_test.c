/* Unformatted sequential files (records framed by their length before and
 * after, byte for byte as other Fortran systems write them), BACKSPACE,
 * ENDFILE and REWIND on them, NUM=, damaged markers, and direct-access
 * unformatted files. */
#include "rtcheck.h"

#include "runtime/io/qvfspec.h"
#include "runtime/rtd.h"

enum { OPEN = 0, CLOSE = 1, INQUIRE = 2, BACKSPACE = 3, REWIND = 4, ENDFILE = 5 };
enum { M_UFMT = 0, M_REC = 0x10000, C_DESC = 0x40000000 };

typedef struct {
  int32_t w[2 + 3 * 8];
} Spec;
static Spec spec0(void) {
  Spec s;
  memset(&s, 0, sizeof s);
  s.w[0] = 1;
  return s;
}
static int32_t* spec_add(Spec* s, int32_t code, int32_t addr, int32_t value) {
  int32_t* e = s->w + 2 + 3 * s->w[1]++;
  e[0] = code, e[1] = addr, e[2] = value;
  return e;
}
static void spec_text(Spec* s, int32_t code, const char* text) { spec_add(s, code, A32(text), (int32_t)strlen(text)); }

static int32_t open_file(int32_t unit, const char* name, int direct, int32_t recl) {
  Spec s = spec0();
  spec_text(&s, 16, name);
  spec_add(&s, 48, 0, QVF_SV_REPLACE);
  spec_add(&s, 18, 0, QVF_SV_UNFORMATTED);
  if (direct) {
    spec_add(&s, 1, 0, QVF_SV_DIRECT);
    spec_add(&s, 42, 0, recl);
  }
  return _qvfIOCmd(unit, OPEN, s.w, 0, NULL);
}

static int32_t close_delete(int32_t unit) {
  Spec c = spec0();
  spec_add(&c, 48, 0, QVF_SV_DELETE);
  return _qvfIOCmd(unit, CLOSE, c.w, 0, NULL);
}

static size_t file_bytes(const char* name, unsigned char* buf, size_t cap) {
  FILE* fp = fopen(name, "rb");
  if (!fp) return 0;
  size_t n = fread(buf, 1, cap, fp);
  fclose(fp);
  return n;
}

static void put_bytes(const char* name, const void* p, size_t n) {
  FILE* fp = fopen(name, "wb");
  if (fp) fwrite(p, 1, n, fp), fclose(fp);
}

/* A rank-1 descriptor of count elements of len bytes, stride bytes apart. */
typedef struct {
  int32_t w[8];
} Rtd1;
static Rtd1 rtd1(int32_t len, int32_t count, int32_t stride) {
  Rtd1 d = {{0x01000e03, len, 1, -stride, 1, count, stride, 0}};
  return d;
}

static void test_sequential_layout(void) {
  float a[10];
  for (int i = 0; i < 10; i++) a[i] = (float)(i + 1);
  int32_t i7 = 7;
  double x = 1.5;
  CHECK(open_file(21, "rt_ufmt.dat", 0, 0) == 0);
  /* write(21) a(1:10:3), i : the section by its descriptor */
  Rtd1 d = rtd1(4, 4, 12);
  int32_t h = _qvfBeginIO(21, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
  CHECK(_qvfWriteUfmtArray(h, a, A32(d.w), 4, C_REAL | C_DESC, 0) == 0);
  CHECK(_qvfWriteUfmt(h, &i7, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0);
  h = _qvfBeginIO(21, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
  CHECK(_qvfWriteUfmt(h, &x, 8, 8, C_REAL) == 0);
  CHECK(_qvfEndIO(h) == 0);
  /* an empty record */
  h = _qvfBeginIO(21, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(_qvfIOCmd(21, REWIND, NULL, 0, NULL) == 0);
  static const unsigned char want[] = {
      0x14, 0, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0x80, 0x40, 0, 0, 0xe0, 0x40, 0, 0, 0x20, 0x41, 7, 0, 0, 0,
      0x14, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  unsigned char got[128];
  size_t n = file_bytes("rt_ufmt.dat", got, sizeof got);
  CHECK(n == sizeof want && memcmp(got, want, sizeof want) == 0);

  /* read(21, num=num) b(1:4), n */
  float b[4] = {0};
  int32_t k = 0, num = -1, st = 99;
  Spec s = spec0();
  spec_add(&s, 32, A32(&num), 0);
  h = _qvfBeginIO(21, M_UFMT | M_READ, s.w, 0, &st, 0, NULL);
  CHECK(_qvfReadUfmtArray(h, b, 16, 4, C_REAL | C_ARRAY, 0) == 0);
  CHECK(_qvfReadUfmt(h, &k, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  CHECK(b[0] == 1 && b[1] == 4 && b[2] == 7 && b[3] == 10 && k == 7 && num == 20);
  /* reading past the end of the record is an error; the next READ goes on
   * with the next record */
  double y[2];
  num = -1;
  h = _qvfBeginIO(21, M_UFMT | M_READ, s.w, 0, &st, 0, NULL);
  _qvfReadUfmtArray(h, y, 16, 8, C_REAL | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  /* BACKSPACE steps back over it */
  CHECK(_qvfIOCmd(21, BACKSPACE, NULL, 0, NULL) == 0);
  h = _qvfBeginIO(21, M_UFMT | M_READ, s.w, 0, &st, 0, NULL);
  CHECK(_qvfReadUfmt(h, y, 8, 8, C_REAL) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0 && y[0] == 1.5 && num == 8);
  /* a READ with fewer items skips the rest of its record */
  CHECK(_qvfIOCmd(21, BACKSPACE, NULL, 0, NULL) == 0);
  CHECK(_qvfIOCmd(21, BACKSPACE, NULL, 0, NULL) == 0);
  h = _qvfBeginIO(21, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfReadUfmt(h, b, 4, 4, C_REAL) == 0 && b[0] == 1);
  CHECK(_qvfEndIO(h) == 0);
  h = _qvfBeginIO(21, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfReadUfmt(h, y, 8, 8, C_REAL) == 0 && y[0] == 1.5);
  CHECK(_qvfEndIO(h) == 0);
  h = _qvfBeginIO(21, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfEndIO(h) == 0 && st == 0); /* the empty record */
  h = _qvfBeginIO(21, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfEndIO(h) == 1 && st == -1);
  /* BACKSPACE over the end of file and the empty record, ENDFILE after the
   * second record, then a WRITE after the first makes it the last */
  CHECK(_qvfIOCmd(21, BACKSPACE, NULL, 0, NULL) == 0);
  CHECK(_qvfIOCmd(21, BACKSPACE, NULL, 0, NULL) == 0);
  CHECK(_qvfIOCmd(21, ENDFILE, NULL, 0, NULL) == 0);
  n = file_bytes("rt_ufmt.dat", got, sizeof got);
  CHECK(n == 44);
  CHECK(_qvfIOCmd(21, REWIND, NULL, 0, NULL) == 0);
  h = _qvfBeginIO(21, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfEndIO(h) == 0);
  h = _qvfBeginIO(21, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
  CHECK(_qvfWriteUfmt(h, &i7, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0);
  /* a formatted transfer on the unformatted unit is an error */
  h = _qvfBeginIO(21, M_FMT | M_WRITE, NULL, 0, &st, 0, encode("(I3)"));
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  CHECK(_qvfIOCmd(21, CLOSE, NULL, 0, NULL) == 0);
  n = file_bytes("rt_ufmt.dat", got, sizeof got);
  CHECK(n == 28 + 12 && got[28] == 4 && got[32] == 7 && got[36] == 4);
  unlink("rt_ufmt.dat");
}

/* A file a READ cannot trust: each damage gives IOSTAT > 0, never a crash
 * or an allocation of the marker's size. */
static void test_damaged_markers(void) {
  static const unsigned char tail_bad[] = {4, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
  static const unsigned char huge[] = {0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4, 4, 0, 0, 0};
  static const unsigned char negative[] = {0xfc, 0xff, 0xff, 0xff, 1, 2, 3, 4, 0xfc, 0xff, 0xff, 0xff};
  static const unsigned char short_head[] = {4, 0};
  static const unsigned char no_tail[] = {4, 0, 0, 0, 1, 2, 3, 4};
  const struct {
    const unsigned char* p;
    size_t n;
  } cases[] = {{tail_bad, sizeof tail_bad}, {huge, sizeof huge}, {negative, sizeof negative},
               {short_head, sizeof short_head}, {no_tail, sizeof no_tail}};
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
    put_bytes("rt_ufmt_bad.dat", cases[c].p, cases[c].n);
    Spec s = spec0();
    spec_text(&s, 16, "rt_ufmt_bad.dat");
    spec_add(&s, 48, 0, QVF_SV_OLD);
    spec_add(&s, 18, 0, QVF_SV_UNFORMATTED);
    CHECK(_qvfIOCmd(24, OPEN, s.w, 0, NULL) == 0);
    int32_t v = 0, st = 0;
    int32_t h = _qvfBeginIO(24, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
    _qvfReadUfmt(h, &v, 4, 4, C_INT);
    CHECK(_qvfEndIO(h) == 3 && st > 0);
    CHECK(close_delete(24) == 0);
  }
  /* BACKSPACE over a damaged trailing marker */
  put_bytes("rt_ufmt_bad.dat", tail_bad, sizeof tail_bad);
  Spec s = spec0();
  spec_text(&s, 16, "rt_ufmt_bad.dat");
  spec_add(&s, 18, 0, QVF_SV_UNFORMATTED);
  spec_add(&s, 37, 0, QVF_SV_APPEND);
  CHECK(_qvfIOCmd(24, OPEN, s.w, 0, NULL) == 0);
  int32_t st = 0;
  CHECK(_qvfIOCmd(24, BACKSPACE, NULL, 0, &st) == 3 && st > 0);
  CHECK(close_delete(24) == 0);
}

/* The process ends with a message when there is no IOSTAT=. */
static void read_damaged(void) {
  static const unsigned char tail_bad[] = {4, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
  put_bytes("fort.25", tail_bad, sizeof tail_bad);
  int32_t v;
  int32_t h = _qvfBeginIO(25, M_UFMT | M_READ, NULL, 0, NULL, 0, NULL);
  _qvfReadUfmt(h, &v, 4, 4, C_INT);
  _qvfEndIO(h);
}

static void test_damaged_message(void) {
  ChildResult r = run_child(read_damaged);
  CHECK(r.code != 0);
  CHECK(strstr(r.err, "damaged record length marker") != NULL);
  unlink("fort.25");
}

static int32_t inquire_nextrec(int32_t unit) {
  Spec q = spec0();
  int32_t nr = -5;
  spec_add(&q, 26, A32(&nr), 0);
  CHECK(_qvfIOCmd(unit, INQUIRE, q.w, 1, NULL) == 0);
  return nr;
}

static void test_direct(void) {
  float a[10], b[10];
  for (int i = 0; i < 10; i++) a[i] = (float)(i + 1);
  CHECK(open_file(22, "rt_direct.dat", 1, 40) == 0);
  CHECK(inquire_nextrec(22) == 1);
  int32_t st = 99;
  int32_t h = _qvfBeginIO(22, M_UFMT | M_WRITE | M_REC, NULL, 0, &st, 3, NULL);
  CHECK(_qvfWriteUfmtArray(h, a, 40, 4, C_REAL | C_ARRAY, 0) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  CHECK(inquire_nextrec(22) == 4);
  unsigned char got[256];
  CHECK(file_bytes("rt_direct.dat", got, sizeof got) == 120);
  memset(b, 0xff, sizeof b);
  h = _qvfBeginIO(22, M_UFMT | M_READ | M_REC, NULL, 0, &st, 3, NULL);
  CHECK(_qvfReadUfmtArray(h, b, 40, 4, C_REAL | C_ARRAY, 0) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0 && b[9] == 10 && b[0] == 1);
  /* a record never written reads as zeros */
  memset(b, 0xff, sizeof b);
  h = _qvfBeginIO(22, M_UFMT | M_READ | M_REC, NULL, 0, &st, 2, NULL);
  CHECK(_qvfReadUfmtArray(h, b, 40, 4, C_REAL | C_ARRAY, 0) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0 && b[0] == 0 && b[9] == 0);
  CHECK(inquire_nextrec(22) == 3);
  /* past the end of the file, REC below 1, more than RECL */
  const struct {
    int write;
    int32_t rec, bytes;
  } bad[] = {{0, 9, 4}, {0, 0, 4}, {1, -1, 4}, {1, 1, 44}, {0, 3, 44}};
  for (size_t c = 0; c < sizeof bad / sizeof bad[0]; c++) {
    st = 0;
    h = _qvfBeginIO(22, M_UFMT | (bad[c].write ? M_WRITE : M_READ) | M_REC, NULL, 0, &st, bad[c].rec, NULL);
    float big[11] = {0};
    if (bad[c].write) _qvfWriteUfmtArray(h, big, bad[c].bytes, 4, C_REAL | C_ARRAY, 0);
    else _qvfReadUfmtArray(h, big, bad[c].bytes, 4, C_REAL | C_ARRAY, 0);
    CHECK(_qvfEndIO(h) == 3 && st > 0);
  }
  /* a short record is padded with zeros; REC= on a sequential file and a
   * missing REC= on a direct one are errors */
  int32_t one = -1;
  h = _qvfBeginIO(22, M_UFMT | M_WRITE | M_REC, NULL, 0, &st, 3, NULL);
  CHECK(_qvfWriteUfmt(h, &one, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0);
  CHECK(file_bytes("rt_direct.dat", got, sizeof got) == 120);
  CHECK(got[80] == 0xff && got[84] == 0 && got[119] == 0);
  h = _qvfBeginIO(22, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  CHECK(close_delete(22) == 0);
  CHECK(open_file(23, "rt_seq2.dat", 0, 0) == 0);
  h = _qvfBeginIO(23, M_UFMT | M_WRITE | M_REC, NULL, 0, &st, 1, NULL);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  CHECK(close_delete(23) == 0);
}

/* Formatted direct access: records of RECL characters without a newline,
 * blank padded; "/" goes on with the next record.  Without FORM= a
 * direct-access connection is unformatted. */
static void test_direct_formatted(void) {
  Spec s = spec0();
  spec_text(&s, 16, "rt_fdirect.dat");
  spec_add(&s, 48, 0, QVF_SV_REPLACE);
  spec_add(&s, 1, 0, QVF_SV_DIRECT);
  spec_add(&s, 42, 0, 8);
  CHECK(_qvfIOCmd(27, OPEN, s.w, 0, NULL) == 0);
  int32_t v = 42, w = 2, st = 99;
  int32_t h = _qvfBeginIO(27, M_FMT | M_WRITE | M_REC, NULL, 0, &st, 2, encode("(I3)"));
  CHECK(_qvfEndIO(h) != 0 && st > 0);
  CHECK(_qvfIOCmd(27, CLOSE, NULL, 0, NULL) == 0);
  spec_add(&s, 18, 0, QVF_SV_FORMATTED);
  CHECK(_qvfIOCmd(27, OPEN, s.w, 0, NULL) == 0);
  h = _qvfBeginIO(27, M_FMT | M_WRITE | M_REC, NULL, 0, &st, 2, encode("(I3)"));
  CHECK(_qvfWriteFmt(h, &v, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  h = _qvfBeginIO(27, M_FMT | M_WRITE | M_REC, NULL, 0, &st, 5, encode("(I3/I3)"));
  CHECK(_qvfWriteFmt(h, &v, 4, 4, C_INT) == 0 && _qvfWriteFmt(h, &w, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  CHECK(inquire_nextrec(27) == 7);
  unsigned char got[64];
  CHECK(file_bytes("rt_fdirect.dat", got, sizeof got) == 48);
  CHECK(memcmp(got + 8, " 42     ", 8) == 0 && memcmp(got + 32, " 42       2     ", 16) == 0 && got[0] == 0);
  char text[9];
  h = _qvfBeginIO(27, M_FMT | M_READ | M_REC, NULL, 0, &st, 6, encode("(A)"));
  CHECK(_qvfReadFmt(h, text, 8, 1, C_CHAR) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0 && memcmp(text, "  2     ", 8) == 0);
  /* past the end of the file, a record longer than RECL */
  h = _qvfBeginIO(27, M_FMT | M_READ | M_REC, NULL, 0, &st, 9, encode("(A)"));
  _qvfReadFmt(h, text, 8, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  h = _qvfBeginIO(27, M_FMT | M_WRITE | M_REC, NULL, 0, &st, 1, encode("(A9)"));
  _qvfWriteFmt(h, "x", 1, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  CHECK(close_delete(27) == 0);
}

/* INQUIRE of a direct unformatted unit and of a missing file: CHARACTER
 * answers blank-padded to the variable. */
static void test_inquire(void) {
  CHECK(open_file(28, "rt_inq.dat", 1, 40) == 0);
  static const int32_t codes[] = {1, 2, 11, 18, 19, 46, 49, 7, 37};
  static const char* const want_unit[] = {"DIRECT", "READWRITE", "YES", "UNFORMATTED", "NO", "NO", "YES", "UNDEFINED",
                                          "UNDEFINED"};
  static const char* const want_missing[] = {"UNDEFINED", "UNDEFINED", "UNKNOWN", "UNDEFINED", "UNKNOWN", "UNKNOWN",
                                             "UNKNOWN", "UNDEFINED", "UNDEFINED"};
  enum { NC = sizeof codes / sizeof codes[0] };
  for (int by_file = 0; by_file < 2; by_file++) {
    char text[NC][12];
    int32_t q[2 + 3 * (NC + 5)] = {1, 0};
    int32_t exist = -1, recl = -1, nextrec = -1, opened = -1;
    int32_t* e = q + 2;
    for (int i = 0; i < NC; i++, e += 3) e[0] = codes[i], e[1] = A32(text[i]), e[2] = 12;
    const int32_t ints[4][2] = {{15, A32(&exist)}, {42, A32(&recl)}, {26, A32(&nextrec)}, {35, A32(&opened)}};
    for (int i = 0; i < 4; i++, e += 3) e[0] = ints[i][0], e[1] = ints[i][1], e[2] = 0;
    q[1] = NC + 4;
    if (by_file) {
      e[0] = 16, e[1] = A32("rt_nosuch.dat"), e[2] = 13;
      q[1]++;
    }
    CHECK(_qvfIOCmd(by_file ? 0 : 28, INQUIRE, q, by_file ? 0 : 1, NULL) == 0);
    for (int i = 0; i < NC; i++) {
      char want[13];
      snprintf(want, sizeof want, "%-12s", by_file ? want_missing[i] : want_unit[i]);
      char got[13];
      memcpy(got, text[i], 12), got[12] = 0;
      CHECK_STR(got, want);
    }
    CHECK(by_file ? exist == 0 && opened == 0 && nextrec == 0 && recl == -1
                  : exist == 1 && opened == 1 && recl == 40 && nextrec == 1);
  }
  CHECK(close_delete(28) == 0);
}

static int32_t inquire_recl(int32_t unit) {
  Spec q = spec0();
  int32_t rl = -5;
  spec_add(&q, 42, A32(&rl), 0);
  CHECK(_qvfIOCmd(unit, INQUIRE, q.w, 1, NULL) == 0);
  return rl;
}

/* RECL= of a sequential unit limits its records (a longer one is an error
 * and is not written); INQUIRE's RECL= is 2147483647 for a unit opened
 * without one and -1 for a unit not connected, as gfortran answers. */
static void test_sequential_recl(void) {
  Spec s = spec0();
  spec_text(&s, 16, "rt_srecl.dat");
  spec_add(&s, 48, 0, QVF_SV_REPLACE);
  spec_add(&s, 18, 0, QVF_SV_UNFORMATTED);
  spec_add(&s, 42, 0, 8);
  CHECK(_qvfIOCmd(29, OPEN, s.w, 0, NULL) == 0);
  CHECK(inquire_recl(29) == 8);
  double two[2] = {1.0, 2.0};
  int32_t st = 0;
  int32_t h = _qvfBeginIO(29, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  _qvfWriteUfmt(h, &two[0], 8, 8, C_REAL);
  _qvfWriteUfmt(h, &two[1], 8, 8, C_REAL);
  _qvfEndIO(h);
  CHECK(st > 0);
  h = _qvfBeginIO(29, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  CHECK(_qvfWriteUfmt(h, &two[0], 8, 8, C_REAL) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  Spec c = spec0();
  CHECK(_qvfIOCmd(29, CLOSE, c.w, 0, NULL) == 0);
  unsigned char buf[64];
  CHECK(file_bytes("rt_srecl.dat", buf, sizeof buf) == 16); /* one record of 8 bytes and its markers */
  unlink("rt_srecl.dat");
  CHECK(inquire_recl(29) == -1);
  unlink("fort.30");
  h = _qvfBeginIO(30, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  _qvfWriteUfmt(h, &two[0], 8, 8, C_REAL);
  _qvfEndIO(h);
  CHECK(inquire_recl(30) == 2147483647);
  CHECK(close_delete(30) == 0);
}

/* Records longer than the library buffers pass straight between the items
 * and the file: the same bytes as any record; a statement that fails
 * after its first long item went out leaves no part of its record, with
 * IOSTAT= and when the failure ends the program; a long record whose
 * closing marker is damaged is refused before any item is read. */
enum { LONG_N = 50000 };
static double long_a[LONG_N], long_b[LONG_N];

static int32_t open_recl(int32_t unit, const char* name, int32_t recl) {
  Spec s = spec0();
  spec_text(&s, 16, name);
  spec_add(&s, 48, 0, QVF_SV_REPLACE);
  spec_add(&s, 18, 0, QVF_SV_UNFORMATTED);
  spec_add(&s, 42, 0, recl);
  return _qvfIOCmd(unit, OPEN, s.w, 0, NULL);
}

static long size_of(const char* name) {
  FILE* fp = fopen(name, "rb");
  if (!fp) return -1;
  fseek(fp, 0, SEEK_END);
  long n = ftell(fp);
  fclose(fp);
  return n;
}

static void write_too_long(void) {
  double x = 2.5;
  open_recl(32, "rt_ulong2.dat", 8 * LONG_N + 8);
  int32_t h = _qvfBeginIO(32, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
  _qvfWriteUfmt(h, &x, 8, 8, C_REAL);
  _qvfEndIO(h);
  h = _qvfBeginIO(32, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
  _qvfWriteUfmtArray(h, long_a, 8 * LONG_N, 8, C_REAL | C_ARRAY, 0);
  _qvfWriteUfmtArray(h, long_a, 8 * LONG_N, 8, C_REAL | C_ARRAY, 0);
  _qvfEndIO(h);
}

static void test_long_records(void) {
  for (int i = 0; i < LONG_N; i++) long_a[i] = i * 0.25 - 3;
  double x = 1.5, y = 0;
  int32_t st = 0;
  CHECK(open_recl(31, "rt_ulong.dat", 8 * LONG_N + 8) == 0);
  /* a short item, then a long one */
  int32_t h = _qvfBeginIO(31, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  CHECK(_qvfWriteUfmt(h, &x, 8, 8, C_REAL) == 0);
  CHECK(_qvfWriteUfmtArray(h, long_a, 8 * LONG_N, 8, C_REAL | C_ARRAY, 0) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  long one = 4 + 8 + 8 * LONG_N + 4;
  /* past RECL after the first long item: IOSTAT > 0 and the file as it was */
  h = _qvfBeginIO(31, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  _qvfWriteUfmtArray(h, long_a, 8 * LONG_N, 8, C_REAL | C_ARRAY, 0);
  _qvfWriteUfmtArray(h, long_a, 8 * LONG_N, 8, C_REAL | C_ARRAY, 0);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  /* the next record follows the first */
  h = _qvfBeginIO(31, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  CHECK(_qvfWriteUfmt(h, &x, 8, 8, C_REAL) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  CHECK(_qvfIOCmd(31, REWIND, NULL, 0, NULL) == 0);
  h = _qvfBeginIO(31, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfReadUfmt(h, &y, 8, 8, C_REAL) == 0 && y == 1.5);
  CHECK(_qvfReadUfmtArray(h, long_b, 8 * LONG_N, 8, C_REAL | C_ARRAY, 0) == 0);
  CHECK(_qvfEndIO(h) == 0 && memcmp(long_a, long_b, sizeof long_a) == 0);
  y = 0;
  h = _qvfBeginIO(31, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfReadUfmt(h, &y, 8, 8, C_REAL) == 0);
  CHECK(_qvfEndIO(h) == 0 && y == 1.5);
  Spec c = spec0();
  CHECK(_qvfIOCmd(31, CLOSE, c.w, 0, NULL) == 0);
  CHECK(size_of("rt_ulong.dat") == one + 16);
  unsigned char head[12];
  CHECK(file_bytes("rt_ulong.dat", head, sizeof head) == sizeof head);
  int32_t len = 0;
  double first = 0;
  memcpy(&len, head, 4), memcpy(&first, head + 4, 8);
  CHECK(len == 8 + 8 * LONG_N && first == 1.5);

  /* the failure ends the program: the file holds the first record only */
  unlink("rt_ulong2.dat");
  ChildResult r = run_child(write_too_long);
  CHECK(r.code != 0);
  CHECK(size_of("rt_ulong2.dat") == 4 + 8 + 4);
  unlink("rt_ulong2.dat");

  /* a damaged closing marker: refused, the item untouched */
  FILE* fp = fopen("rt_ulong.dat", "wb");
  int32_t mark = 8 * LONG_N, wrong = mark - 8;
  fwrite(&mark, 4, 1, fp), fwrite(long_a, 8, LONG_N, fp), fwrite(&wrong, 4, 1, fp);
  fclose(fp);
  Spec o = spec0();
  spec_text(&o, 16, "rt_ulong.dat");
  spec_add(&o, 48, 0, QVF_SV_OLD);
  spec_add(&o, 18, 0, QVF_SV_UNFORMATTED);
  CHECK(_qvfIOCmd(31, OPEN, o.w, 0, NULL) == 0);
  y = 7;
  h = _qvfBeginIO(31, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  _qvfReadUfmt(h, &y, 8, 8, C_REAL);
  CHECK(_qvfEndIO(h) == 3 && st > 0 && y == 7);
  CHECK(close_delete(31) == 0);
}

/* A unit used first by an unformatted statement is connected for it. */
static void test_fort_unformatted(void) {
  unlink("fort.26");
  int32_t v = 42, w = 0, st = 0;
  int32_t h = _qvfBeginIO(26, M_UFMT | M_WRITE, NULL, 0, &st, 0, NULL);
  CHECK(_qvfWriteUfmt(h, &v, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0 && st == 0);
  CHECK(_qvfIOCmd(26, REWIND, NULL, 0, NULL) == 0);
  h = _qvfBeginIO(26, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
  CHECK(_qvfReadUfmt(h, &w, 4, 4, C_INT) == 0);
  CHECK(_qvfEndIO(h) == 0 && w == 42);
  CHECK(close_delete(26) == 0);
}

/* Records on either side of the length up to which a record goes out in
 * one piece with its markers: each one's bytes in the file, and read back. */
static void test_record_sizes(void) {
  static const int32_t lens[] = {1, 247, 248, 249, 1000};
  enum { N = sizeof lens / sizeof lens[0] };
  unsigned char data[1000];
  for (int i = 0; i < 1000; i++) data[i] = (unsigned char)(i * 7 + 3);
  CHECK(open_file(26, "rt_ufmt_sizes.dat", 0, 0) == 0);
  for (int c = 0; c < N; c++) {
    int32_t h = _qvfBeginIO(26, M_UFMT | M_WRITE, NULL, 0, NULL, 0, NULL);
    CHECK(_qvfWriteUfmtArray(h, data, lens[c], 1, C_INT | C_ARRAY, 0) == 0);
    CHECK(_qvfEndIO(h) == 0);
  }
  CHECK(_qvfIOCmd(26, REWIND, NULL, 0, NULL) == 0);
  static unsigned char got[4096];
  size_t n = file_bytes("rt_ufmt_sizes.dat", got, sizeof got), at = 0;
  for (int c = 0; c < N; c++) {
    int32_t head = -1, tail = -1;
    CHECK(at + (size_t)lens[c] + 8 <= n);
    if (at + (size_t)lens[c] + 8 > n) break;
    memcpy(&head, got + at, 4);
    memcpy(&tail, got + at + 4 + lens[c], 4);
    CHECK(head == lens[c] && tail == lens[c] && memcmp(got + at + 4, data, (size_t)lens[c]) == 0);
    at += (size_t)lens[c] + 8;
  }
  CHECK(at == n);
  for (int c = 0; c < N; c++) {
    unsigned char back[1000] = {0};
    int32_t st = 99, h = _qvfBeginIO(26, M_UFMT | M_READ, NULL, 0, &st, 0, NULL);
    CHECK(_qvfReadUfmtArray(h, back, lens[c], 1, C_INT | C_ARRAY, 0) == 0);
    CHECK(_qvfEndIO(h) == 0 && st == 0 && memcmp(back, data, (size_t)lens[c]) == 0);
  }
  CHECK(close_delete(26) == 0);
}

int main(void) {
  test_sequential_layout();
  test_record_sizes();
  test_damaged_markers();
  test_damaged_message();
  test_direct();
  test_direct_formatted();
  test_inquire();
  test_sequential_recl();
  test_fort_unformatted();
  test_long_records();
  return finish("rt_unformatted_test");
}
