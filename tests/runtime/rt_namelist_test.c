/* Namelist output and input through the group table: the output form,
 * reading it back, and input with names in any case and order,
 * subscripts, substrings, r*c, null values, comments and errors. */
#include "rtcheck.h"

#include "runtime/io/qvfspec.h"
#include "runtime/rtd.h"

enum { OPEN = 0, CLOSE = 1, REWIND = 4, M_NML = 2, C_DESC = 0x40000000 };

static int32_t ival, kv[3];
static float av[10];
static char sv[5];
static int32_t lv;
static float zv[2];
static int32_t a_rtd[8] = {0x01000e03, 4, 1, -4, 1, 10, 4, 0};
static int32_t k_rtd[8] = {0x01000d03, 4, 1, -4, 1, 3, 4, 0};

/* namelist /grp/ i, a, s, l, k, z */
static int32_t table[5 + 6 * 6];
static void make_table(void) {
  int32_t head[5] = {1, 0, A32("grp"), 3, 6};
  memcpy(table, head, sizeof head);
  int32_t m[6][6] = {
      {C_INT, 4, 4, A32("i"), 1, A32(&ival)},
      {C_REAL | C_DESC, 4, A32(a_rtd), A32("a"), 1, A32(av)},
      {C_CHAR, 1, 5, A32("s"), 1, A32(sv)},
      {C_LOG, 4, 4, A32("l"), 1, A32(&lv)},
      {C_INT | C_DESC, 4, A32(k_rtd), A32("k"), 1, A32(kv)},
      {C_CMPLX, 4, 8, A32("z"), 1, A32(zv)},
  };
  memcpy(table + 5, m, sizeof m);
}

static void clear(void) {
  ival = 0, lv = 0;
  memset(av, 0, sizeof av), memset(kv, 0, sizeof kv), memset(zv, 0, sizeof zv);
  memset(sv, ' ', sizeof sv);
}

static int32_t nml(int32_t unit, int write, int32_t* st) {
  int32_t h = _qvfBeginIO(unit, M_NML | (write ? M_WRITE : M_READ), NULL, 0, st, 0, table);
  return _qvfEndIO(h);
}

static void write_text(const char* name, const char* text) {
  FILE* fp = fopen(name, "w");
  if (fp) fputs(text, fp), fclose(fp);
}

static int32_t open_old(int32_t unit, const char* name) {
  int32_t s[2 + 3 * 2] = {1, 2, 16, A32(name), (int32_t)strlen(name), 48, 0, QVF_SV_OLD};
  return _qvfIOCmd(unit, OPEN, s, 0, NULL);
}

static void test_round_trip(void) {
  clear();
  ival = 7, lv = 1, kv[0] = 1, kv[1] = 2, kv[2] = 3, zv[0] = 1, zv[1] = -2.5f;
  for (int i = 0; i < 10; i++) av[i] = (float)(i + 1);
  memcpy(sv, "ab   ", 5);
  int32_t s[2 + 3 * 2] = {1, 2, 16, A32("rt_nml.dat"), 10, 48, 0, QVF_SV_REPLACE};
  CHECK(_qvfIOCmd(30, OPEN, s, 0, NULL) == 0);
  int32_t st = 99;
  CHECK(nml(30, 1, &st) == 0 && st == 0);
  CHECK(_qvfIOCmd(30, REWIND, NULL, 0, NULL) == 0);
  char text[1024];
  FILE* fp = fopen("rt_nml.dat", "r");
  size_t n = fp ? fread(text, 1, sizeof text - 1, fp) : 0;
  text[n] = 0;
  if (fp) fclose(fp);
  CHECK_STR(text,
            "&GRP\n"
            " I =           7,\n"
            " A =   1.00000000       2.00000000       3.00000000       4.00000000       5.00000000       6.00000000"
            "       7.00000000       8.00000000       9.00000000       10.0000000    ,\n"
            " S = \"ab   \",\n"
            " L = T,\n"
            " K =           1           2           3,\n"
            " Z =            (1.00000000,-2.50000000),\n"
            "/\n");
  clear();
  CHECK(nml(30, 0, &st) == 0 && st == 0);
  CHECK(ival == 7 && av[0] == 1 && av[9] == 10 && lv == 1 && kv[2] == 3 && zv[1] == -2.5f);
  CHECK(memcmp(sv, "ab   ", 5) == 0);
  int32_t c[2 + 3] = {1, 1, 48, 0, QVF_SV_DELETE};
  CHECK(_qvfIOCmd(30, CLOSE, c, 0, NULL) == 0);
}

static void test_input_forms(void) {
  clear();
  for (int i = 0; i < 10; i++) av[i] = (float)(i + 1);
  write_text("rt_nml_in.dat",
             "junk before the group\n"
             " &Grp  s='xy'  ! a comment, i=99\n"
             " A(3) = 2*9.0, , 4 k(2:3)=5 6\n"
             " s(2:2)=\"q\" I=3, L = .true. z=(1.5, 2) /\n"
             "&grp i = 8 /\n");
  CHECK(open_old(31, "rt_nml_in.dat") == 0);
  int32_t st = 99;
  CHECK(nml(31, 0, &st) == 0 && st == 0);
  CHECK(ival == 3 && lv == 1 && kv[0] == 0 && kv[1] == 5 && kv[2] == 6);
  CHECK(av[1] == 2 && av[2] == 9 && av[3] == 9 && av[4] == 5 && av[5] == 4 && av[6] == 7);
  CHECK(memcmp(sv, "xq   ", 5) == 0 && zv[0] == 1.5f && zv[1] == 2);
  /* the next group of the same name, then the end of the file */
  CHECK(nml(31, 0, &st) == 0 && st == 0 && ival == 8);
  CHECK(nml(31, 0, &st) == 1 && st == -1);
  _qvfIOCmd(31, CLOSE, NULL, 0, NULL);
  /* errors: an unknown name, a subscript out of range, too many values,
   * a bad substring, a missing "=" */
  const char* bad[] = {"&grp j = 1 /\n", "&grp a(11) = 1 /\n", "&grp k = 1 2 3 4 /\n", "&grp s(4:9) = 'x' /\n",
                       "&grp i 3 /\n"};
  for (size_t c = 0; c < sizeof bad / sizeof bad[0]; c++) {
    write_text("rt_nml_in.dat", bad[c]);
    CHECK(open_old(31, "rt_nml_in.dat") == 0);
    st = 0;
    CHECK(nml(31, 0, &st) == 3 && st > 0);
    _qvfIOCmd(31, CLOSE, NULL, 0, NULL);
  }
  unlink("rt_nml_in.dat");
}

static void read_unknown(void) {
  write_text("fort.32", "&grp nosuch = 1 /\n");
  nml(32, 0, NULL);
}

static void test_unknown_message(void) {
  ChildResult r = run_child(read_unknown);
  CHECK(r.code != 0);
  CHECK(strstr(r.err, "unknown namelist name 'nosuch'") != NULL);
  unlink("fort.32");
}

int main(void) {
  make_table();
  test_round_trip();
  test_input_forms();
  test_unknown_message();
  return finish("rt_namelist_test");
}
