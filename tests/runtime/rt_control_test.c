/* Program control (STOP, PAUSE, the end of the program) and what the
 * compiled code passes for formats after ASSIGN and for ADVANCE='NO'. */
#include "rtcheck.h"

#include <fcntl.h>
#include "runtime/io/qvfspec.h"

static void stop_number(void) {
  _qvfStart(0, NULL);
  int32_t v = 1;
  int32_t h = _qvfBeginIO(6, M_LD | M_WRITE, NULL, 0, NULL, 0, NULL);
  _qvfWriteLDInt(h, &v, 4, 4);
  _qvfEndIO(h);
  _qvfStop(NULL, -1, 7);
}
static void stop_text(void) { _qvfStop("done", 4, 0); }
static void stop_plain(void) { _qvfStop(NULL, 0, 0); }
static void pause_then_exit(void) {
  int fd = open("/dev/null", O_RDONLY);
  if (fd >= 0) dup2(fd, 0), close(fd);
  _qvfPause(NULL, -1, 3);
  _qvfExit(4);
}

/* After ASSIGN 10 TO K, WRITE(*,K) passes the FORMAT's encoded literal;
 * with ADVANCE='NO' (flags 0x100) the record stays open. */
static void assigned_and_nonadvancing(void) {
  static char literal[] = "@I3A";
  int32_t v = 12;
  int32_t h = _qvfBeginIO(6, M_FMT | M_WRITE, NULL, 0x100, NULL, 0, literal);
  _qvfWriteFmt(h, &v, 4, 4, C_INT);
  _qvfWriteFmt(h, "x", 1, 1, C_CHAR);
  _qvfEndIO(h);
  h = _qvfBeginIO(6, M_FMT | M_WRITE, NULL, 0, NULL, 0, literal);
  _qvfWriteFmt(h, &v, 4, 4, C_INT);
  _qvfWriteFmt(h, "y", 1, 1, C_CHAR);
  _qvfEndIO(h);
}

/* A function called from an I/O list does I/O of its own. */
static int32_t inner(void) {
  int32_t v = 5;
  int32_t h = _qvfBeginIO(0, M_LD | M_WRITE, NULL, 0, NULL, 0, NULL);
  _qvfWriteLDInt(h, &v, 4, 4);
  _qvfEndIO(h);
  return 6;
}
static void nested_io(void) {
  int32_t h = _qvfBeginIO(6, M_LD | M_WRITE, NULL, 0, NULL, 0, NULL);
  int32_t a = 1;
  _qvfWriteLDInt(h, &a, 4, 4);
  int32_t b = inner();
  _qvfWriteLDInt(h, &b, 4, 4);
  _qvfEndIO(h);
}

/* The specifier-value routine (the compiler's too): case and trailing
 * blanks do not matter; anything else is 0. */
static void test_spec_values(void) {
  static const struct {
    const char* text;
    int32_t code;
  } t[] = {{"OLD", QVF_SV_OLD}, {"old  ", QVF_SV_OLD}, {"Scratch", QVF_SV_SCRATCH}, {"no", QVF_SV_NO},
           {"APPEND", QVF_SV_APPEND}, {"readwrite", QVF_SV_READWRITE}, {" OLD", 0}, {"OL", 0},
           {"OLDER", 0}, {"", 0}};
  for (size_t k = 0; k < sizeof t / sizeof t[0]; k++)
    CHECK(QvfSpecValue(t[k].text, (int32_t)strlen(t[k].text)) == t[k].code);
}

int main(void) {
  test_spec_values();
  ChildResult r = run_child(stop_number);
  CHECK(r.code == 7);
  CHECK_STR(r.out, "           1\n");
  CHECK_STR(r.err, "STOP 7\n");
  r = run_child(stop_text);
  CHECK(r.code == 0);
  CHECK_STR(r.err, "STOP done\n");
  r = run_child(stop_plain);
  CHECK(r.code == 0);
  CHECK_STR(r.err, "");
  r = run_child(pause_then_exit);
  CHECK(r.code == 4);
  CHECK_STR(r.err, "PAUSE 3\n");
  r = run_child(assigned_and_nonadvancing);
  CHECK(r.code == 0);
  CHECK_STR(r.out, " 12x 12y\n");
  r = run_child(nested_io);
  CHECK(r.code == 0);
  CHECK_STR(r.out, "           1           6\n");
  CHECK_STR(r.err, "           5\n");
  return finish("rt_control_test");
}
