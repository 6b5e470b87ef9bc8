/* Sequential formatted files: OPEN, CLOSE, REWIND, BACKSPACE, ENDFILE,
 * INQUIRE, "fort.N", and the conditions with and without IOSTAT=, ERR=. */
#include "rtcheck.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "runtime/io/qvfspec.h"

/* Command codes for the second argument of _qvfIOCmd. */
enum { OPEN = 0, CLOSE = 1, INQUIRE = 2, BACKSPACE = 3, REWIND = 4, ENDFILE = 5 };
/* These bits go in the flags argument. With ERR_BIT set and no IOSTAT variable, a failing OPEN
   returns 3 to the caller instead of ending the program. */
enum { ERR_BIT = 0x20000000, END_BIT = 0x40000000 };

/* A specifier array of up to 8 entries. */
typedef struct {
  /* Word 0 is set to 1, word 1 counts the entries, and each entry takes three words: code,
     address, and length or value. The helpers below do not check the count, so a caller must add
     no more than 8. */
  int32_t w[2 + 3 * 8];
} Spec;
static Spec spec0(void) {
  Spec s;
  memset(&s, 0, sizeof s);
  s.w[0] = 1;
  return s;
}
static void spec_text(Spec* s, int32_t code, const char* text) {
  /* The count is raised as the entry is placed: the first starts at w[2], the second at w[5]. */
  int32_t* e = s->w + 2 + 3 * s->w[1]++;
  /* Only the address of the text is stored, so the string must outlive the statement that uses the
     Spec. The length includes trailing blanks. */
  e[0] = code, e[1] = A32(text), e[2] = (int32_t)strlen(text);
}
static void spec_value(Spec* s, int32_t code, int32_t value) {
  int32_t* e = s->w + 2 + 3 * s->w[1]++;
  /* The address stays 0 for a plain value. Tests that want a result written back replace e[1] with
     the variable's address. */
  e[0] = code, e[1] = 0, e[2] = value;
}

/* Passes no IOSTAT variable, so an error in the transfer is not expected to come back to the
   caller. */
static int32_t write_int(int32_t unit, int32_t v) {
  int32_t h = _qvfBeginIO(unit, M_FMT | M_WRITE, NULL, 0, NULL, 0, encode("(I6)"));
  _qvfWriteFmt(h, &v, 4, 4, C_INT);
  return _qvfEndIO(h);
}

/* Returns 0 for success and 1 at end of file. st may be NULL, and then the end of file stops the
   program, as read_past_end relies on. */
static int32_t read_int(int32_t unit, int32_t* v, int32_t* st) {
  int32_t h = _qvfBeginIO(unit, M_FMT | M_READ, NULL, 0, st, 0, encode("(I6)"));
  _qvfReadFmt(h, v, 4, 4, C_INT);
  return _qvfEndIO(h);
}

static void test_positioning(void) {
  Spec s = spec0();
  spec_text(&s, 16, "rt_seq.dat   ");
  spec_value(&s, 48, QvfSpecValue("replace", 7));
  CHECK(_qvfIOCmd(10, OPEN, s.w, 0, NULL) == 0);
  for (int32_t k = 1; k <= 3; k++) CHECK(write_int(10, k) == 0);
  CHECK(_qvfIOCmd(10, REWIND, NULL, 0, NULL) == 0);
  int32_t v = 0, st = 99;
  CHECK(read_int(10, &v, &st) == 0 && v == 1 && st == 0);
  CHECK(read_int(10, &v, &st) == 0 && v == 2);
  CHECK(_qvfIOCmd(10, BACKSPACE, NULL, 0, NULL) == 0);
  /* Record 2 has just been read, so this replaces record 3 and leaves 1, 2, 42. */
  CHECK(read_int(10, &v, &st) == 0 && v == 2);
  /* a write after reading makes its record the last */
  CHECK(write_int(10, 42) == 0);
  CHECK(_qvfIOCmd(10, REWIND, NULL, 0, NULL) == 0);
  CHECK(read_int(10, &v, &st) == 0 && v == 1);
  CHECK(read_int(10, &v, &st) == 0 && v == 2);
  CHECK(read_int(10, &v, &st) == 0 && v == 42);
  CHECK(read_int(10, &v, &st) == 1 && st == -1);
  /* BACKSPACE over the end of file, then ENDFILE cuts the file */
  CHECK(_qvfIOCmd(10, BACKSPACE, NULL, 0, NULL) == 0);
  /* The first BACKSPACE only steps back over the end of file; this one moves in front of record
     42, so ENDFILE leaves 1 and 2. */
  CHECK(_qvfIOCmd(10, BACKSPACE, NULL, 0, NULL) == 0);
  CHECK(_qvfIOCmd(10, ENDFILE, NULL, 0, NULL) == 0);
  CHECK(_qvfIOCmd(10, REWIND, NULL, 0, NULL) == 0);
  CHECK(read_int(10, &v, &st) == 0 && v == 1);
  CHECK(read_int(10, &v, &st) == 0 && v == 2);
  CHECK(read_int(10, &v, &st) == 1 && st < 0);
  Spec c = spec0();
  spec_value(&c, 48, QvfSpecValue("DELETE", 6));
  CHECK(_qvfIOCmd(10, CLOSE, c.w, 0, NULL) == 0);
  struct stat sb;
  CHECK(stat("rt_seq.dat", &sb) != 0);
}

static void test_inquire_and_fort(void) {
  unlink("fort.11");
  /* There is no OPEN for unit 11: the write itself connects it to "fort.11". */
  CHECK(write_int(11, 5) == 0);
  Spec q = spec0();
  char name[20], form[12];
  int32_t opened = 0, number = 0, exist = 0;
  int32_t* e;
  spec_text(&q, 22, "");
  /* The entry just added is turned into an output one: its address becomes the buffer's and its
     length the buffer's size, 20. The result is blank-padded with no terminating NUL, hence memcmp
     below. */
  e = q.w + 2 + 3 * (q.w[1] - 1), e[1] = A32(name), e[2] = 20;
  spec_text(&q, 18, "");
  e = q.w + 2 + 3 * (q.w[1] - 1), e[1] = A32(form), e[2] = 12;
  spec_value(&q, 35, 0);
  e = q.w + 2 + 3 * (q.w[1] - 1), e[1] = A32(&opened);
  CHECK(_qvfIOCmd(11, INQUIRE, q.w, 1, NULL) == 0);
  CHECK(memcmp(name, "fort.11             ", 20) == 0);
  CHECK(memcmp(form, "FORMATTED   ", 12) == 0);
  CHECK(opened == 1);
  Spec f = spec0();
  spec_text(&f, 16, "fort.11");
  spec_value(&f, 33, 0);
  e = f.w + 2 + 3 * (f.w[1] - 1), e[1] = A32(&number);
  spec_value(&f, 15, 0);
  e = f.w + 2 + 3 * (f.w[1] - 1), e[1] = A32(&exist);
  /* Flags 0 and unit 0 inquire by file name, where the call above passed flags 1 and the unit
     number. */
  CHECK(_qvfIOCmd(0, INQUIRE, f.w, 0, NULL) == 0);
  CHECK(number == 11 && exist == 1);
  /* Closing first makes sure the record is in the file before stdio reads it. */
  CHECK(_qvfIOCmd(11, CLOSE, NULL, 0, NULL) == 0);
  FILE* fp = fopen("fort.11", "r");
  char line[16] = "";
  CHECK(fp && fgets(line, sizeof line, fp));
  CHECK_STR(line, "     5\n");
  if (fp) fclose(fp);
  unlink("fort.11");
}

static void test_status_and_reconnection(void) {
  Spec s = spec0();
  int32_t st = 0;
  spec_text(&s, 16, "nosuch");
  spec_value(&s, 48, QVF_SV_OLD);
  CHECK(_qvfIOCmd(12, OPEN, s.w, 0, &st) == 3);
  CHECK(st > 0);
  CHECK(_qvfIOCmd(12, OPEN, s.w, ERR_BIT, NULL) == 3);
  /* NEW on an existing file, SCRATCH with a name, a bad value */
  Spec n = spec0();
  spec_text(&n, 16, "rt_new.dat");
  spec_value(&n, 48, QVF_SV_NEW);
  unlink("rt_new.dat");
  CHECK(_qvfIOCmd(12, OPEN, n.w, 0, &st) == 0 && st == 0);
  CHECK(_qvfIOCmd(12, CLOSE, NULL, 0, NULL) == 0);
  /* CLOSE without a STATUS kept the file, so the same OPEN that just succeeded now fails. */
  CHECK(_qvfIOCmd(12, OPEN, n.w, 0, &st) == 3 && st > 0);
  unlink("rt_new.dat");
  Spec b = spec0();
  spec_text(&b, 48, "sideways");
  CHECK(_qvfIOCmd(12, OPEN, b.w, 0, &st) == 3 && st > 0);
  /* SCRATCH: usable, and gone at CLOSE */
  Spec sc = spec0();
  spec_value(&sc, 48, QVF_SV_SCRATCH);
  CHECK(_qvfIOCmd(13, OPEN, sc.w, 0, NULL) == 0);
  CHECK(write_int(13, 77) == 0);
  CHECK(_qvfIOCmd(13, REWIND, NULL, 0, NULL) == 0);
  int32_t v = 0;
  CHECK(read_int(13, &v, &st) == 0 && v == 77);
  CHECK(_qvfIOCmd(13, CLOSE, NULL, 0, NULL) == 0);
  /* ACTION='READ': writing fails */
  Spec r = spec0();
  FILE* fp = fopen("rt_ro.dat", "w");
  if (fp) fputs("1\n", fp), fclose(fp);
  spec_text(&r, 16, "rt_ro.dat");
  spec_value(&r, 2, QVF_SV_READ);
  CHECK(_qvfIOCmd(14, OPEN, r.w, 0, NULL) == 0);
  int32_t h = _qvfBeginIO(14, M_FMT | M_WRITE, NULL, 0, &st, 0, encode("(I6)"));
  CHECK(_qvfWriteFmt(h, &v, 4, 4, C_INT) == 3);
  CHECK(_qvfEndIO(h) == 3 && st > 0);
  /* the same file on another unit is refused */
  CHECK(_qvfIOCmd(15, OPEN, r.w, 0, &st) == 3 && st > 0);
  /* reconnection with the same name changes PAD */
  Spec p = spec0();
  spec_text(&p, 16, "rt_ro.dat");
  spec_value(&p, 36, QVF_SV_NO);
  CHECK(_qvfIOCmd(14, OPEN, p.w, 0, &st) == 0);
  h = _qvfBeginIO(14, M_FMT | M_READ, NULL, 0, &st, 0, encode("(I6)"));
  /* The record holds the single character "1" but I6 wants six. With PAD='NO' the short record is
     an error, not filled with blanks. */
  CHECK(_qvfReadFmt(h, &v, 4, 4, C_INT) == 3);
  CHECK(_qvfEndIO(h) == 3);
  CHECK(_qvfIOCmd(14, CLOSE, NULL, 0, NULL) == 0);
  unlink("rt_ro.dat");
}

static void open_nosuch(void) {
  Spec s = spec0();
  spec_text(&s, 16, "nosuch");
  spec_value(&s, 48, QVF_SV_OLD);
  int32_t v = 3;
  CHECK(write_int(6, v) == 0);
  _qvfIOCmd(10, OPEN, s.w, 0, NULL);
  /* Must not be reached: the child's expected output holds only the 3 written before the failing
     OPEN. */
  CHECK(write_int(6, 4) == 0);
}

static void read_past_end(void) {
  int32_t v;
  read_int(5, &v, NULL);
}

static void test_unhandled(void) {
  ChildResult r = run_child(open_nosuch);
  CHECK(r.code == 2);
  CHECK_STR(r.out, "     3\n");
  CHECK_STR(r.err, "yf90: run-time error 1: file not found (OPEN, unit 10, file 'nosuch')\n");
  int fd = open("/dev/null", O_RDONLY);
  int saved = dup(0);
  /* The child must find /dev/null as its standard input, so descriptor 0 is swapped around
     run_child and then restored for this process. */
  dup2(fd, 0);
  r = run_child(read_past_end);
  dup2(saved, 0);
  close(fd), close(saved);
  CHECK(r.code == 2);
  CHECK_STR(r.err, "yf90: run-time error -1: end of file (READ, unit 5, file 'stdin')\n");
}

/* ADVANCE='NO' reads: the record continues over statements; its end is
 * the end-of-record condition, and SIZE= counts the characters read. */
static void test_nonadvancing_read(void) {
  FILE* fp = fopen("rt_na.dat", "w");
  if (fp) fputs("abcde\nnext\n", fp), fclose(fp);
  Spec s = spec0();
  spec_text(&s, 16, "rt_na.dat");
  CHECK(_qvfIOCmd(16, OPEN, s.w, 0, NULL) == 0);
  char two[2];
  int32_t size = -1, st = 0;
  Spec a = spec0();
  spec_value(&a, 47, 0);
  /* w[3] is the address word of the first entry, so SIZE= stores into size. */
  a.w[2 + 1] = A32(&size);
  /* The record stays open between the statements: the first reads "ab", the second "cd". */
  for (int k = 0; k < 2; k++) {
    int32_t h = _qvfBeginIO(16, M_FMT | M_READ, a.w, 0x100, &st, 0, encode("(A2)"));
    _qvfReadFmt(h, two, 2, 1, C_CHAR);
    CHECK(_qvfEndIO(h) == 0 && size == 2);
  }
  CHECK(memcmp(two, "cd", 2) == 0);
  int32_t h = _qvfBeginIO(16, M_FMT | M_READ, a.w, 0x100 | 0x80000000, NULL, 0, encode("(A2)"));
  /* Only "e" is left of the record, so A2 gets "e " and SIZE= counts 1, without the padding. */
  CHECK(_qvfReadFmt(h, two, 2, 1, C_CHAR) == 2);
  CHECK(_qvfEndIO(h) == 2 && size == 1);
  CHECK(memcmp(two, "e ", 2) == 0);
  char four[4];
  /* The end-of-record condition has moved past the first record, so this advancing read starts at
     "next". */
  h = _qvfBeginIO(16, M_FMT | M_READ, NULL, 0, &st, 0, encode("(A4)"));
  _qvfReadFmt(h, four, 4, 1, C_CHAR);
  CHECK(_qvfEndIO(h) == 0 && memcmp(four, "next", 4) == 0);
  CHECK(_qvfIOCmd(16, CLOSE, NULL, 0, NULL) == 0);
  unlink("rt_na.dat");
}

int main(void) {
  char dir[] = "/tmp/rtfilesXXXXXX";
  /* The tests use relative file names, so they run inside a fresh directory. */
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  test_positioning();
  test_inquire_and_fort();
  test_status_and_reconnection();
  test_unhandled();
  test_nonadvancing_read();
  /* rmdir removes only an empty directory, so each test has to delete the files it creates. */
  if (chdir("/") == 0) rmdir(dir);
  return finish("rt_files_test");
}
