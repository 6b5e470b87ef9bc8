/* Namelist output and input through the group table: the output form,
 * reading it back, and input with names in any case and order,
 * subscripts, substrings, r*c, null values, comments and errors. */
#include "rtcheck.h"

#include "runtime/io/qvfspec.h"
#include "runtime/rtd.h"

/* Drives namelist WRITE and READ with hand-built group tables, whose 32-bit words hold the names,
   types and addresses of the static variables below. nml and gnml do a whole transfer by passing a
   table to _qvfBeginIO and ending at once, with no calls for single items. The tests let the
   runtime or write_text produce a file, read it through a unit and check the statics, which they
   reset or preset in between. The tables must be filled first: main calls make_table, and
   test_derived calls make_dt_tables. */
enum { OPEN = 0, CLOSE = 1, REWIND = 4, M_NML = 2, C_DESC = 0x40000000 };

static int32_t ival, kv[3];
static float av[10];
static char sv[5];
static int32_t lv;
static float zv[2];
/* One dimension with lower bound 1, extent 10 and a step of 4 bytes. The -4 makes subscript 1 fall
   on the start of the data: a(3) is at 3*4 - 4 = 8, which is av[2]. */
static int32_t a_rtd[8] = {0x01000e03, 4, 1, -4, 1, 10, 4, 0};
static int32_t k_rtd[8] = {0x01000d03, 4, 1, -4, 1, 3, 4, 0};

/* namelist /grp/ i, a, s, l, k, z */
static int32_t table[5 + 6 * 6];
static void make_table(void) {
  /* The last two words are the length of the group name and the number of rows in m; a new member
     changes that count and the size of table too. */
  int32_t head[5] = {1, 0, A32("grp"), 3, 6};
  memcpy(table, head, sizeof head);
  /* A row holds type, element length, total length, name, name length and address. With C_DESC the
     third word is the descriptor's address instead of a length. */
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

/* With a null st an input error ends the program, which read_unknown relies on; otherwise the
   error is left in *st. */
static int32_t nml(int32_t unit, int write, int32_t* st) {
  int32_t h = _qvfBeginIO(unit, M_NML | (write ? M_WRITE : M_READ), NULL, 0, st, 0, table);
  return _qvfEndIO(h);
}

static void write_text(const char* name, const char* text) {
  FILE* fp = fopen(name, "w");
  if (fp) fputs(text, fp), fclose(fp);
}

/* The second word of s counts the three-word specifiers after it, here the file name with its
   length and the status. */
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
  /* 99 is no expected result, so the check also proves that success stores 0. */
  int32_t st = 99;
  CHECK(nml(30, 1, &st) == 0 && st == 0);
  /* Unit 30 stays open while fopen reads the same file, so the records must have reached it by
     now. The rewind also puts the unit back at the group for the read below. */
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
  /* A(3) = 2*9.0, , 4 sets av[2] and av[3] to 9, leaves av[4] at its preset 5 and sets av[5] to 4.
     The i=99 is inside a comment, and s(2:2) changes only the second character of "xy". */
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
    /* Unit 31 and the file name are used again on each pass, so the CLOSE at the end of the loop
       has to come before the next open. */
    CHECK(open_old(31, "rt_nml_in.dat") == 0);
    st = 0;
    CHECK(nml(31, 0, &st) == 3 && st > 0);
    _qvfIOCmd(31, CLOSE, NULL, 0, NULL);
  }
  unlink("rt_nml_in.dat");
}

/* Runs in a child process because the error ends the program. Unit 32 is never opened, so the READ
   goes to the default file fort.32. */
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

/* Derived-type members: type pt {integer k; real v(2)}, type qq
 * {type(pt) a; character(3) s}; namelist /g/ i, p, q, ps with ps(2) of
 * type pt.  Array components come by descriptor, as in a namelist table. */
typedef struct {
  int32_t k;
  float v[2];
} Pt;
/* a takes 12 bytes, s starts at offset 12 and pad rounds the size up to 16; make_dt_tables repeats
   these numbers, so the two must change together. */
typedef struct {
  Pt a;
  char s[3], pad;
} Qq;
static Pt p, ps[2];
static Qq q;
static int32_t gi;
static int32_t v_rtd[8] = {0x01000e03, 4, 1, -4, 1, 2, 4, 0};
static int32_t ps_rtd[8] = {0x01000103, 12, 1, -12, 1, 2, 12, 0};
static int32_t pt_tab[2 + 12], qq_tab[2 + 12], gtab[5 + 6 * 4];
static void make_dt_tables(void) {
  /* A component table starts with the number of components and the size of the type. Its rows end
     in an offset, not an address, so one table and v_rtd serve p, q%a and both elements of ps. */
  int32_t pt[14] = {2, 12, C_INT, 4, 4, A32("k"), 1, 0, C_REAL | C_DESC, 4, A32(v_rtd), A32("v"), 1, 4};
  memcpy(pt_tab, pt, sizeof pt);
  /* In a row of type 6 the second word is the address of the component table, so a leads on to
     pt_tab and names such as Q%A%K. */
  int32_t qq[14] = {2, 16, 6, A32(pt_tab), 12, A32("a"), 1, 0, C_CHAR, 1, 3, A32("s"), 1, 12};
  memcpy(qq_tab, qq, sizeof qq);
  int32_t g[5 + 24] = {1, 0, A32("g"), 1, 4,
                       C_INT, 4, 4, A32("i"), 1, A32(&gi),
                       6, A32(pt_tab), 12, A32("p"), 1, A32(&p),
                       6, A32(qq_tab), 16, A32("q"), 1, A32(&q),
                       6 | C_DESC, A32(pt_tab), A32(ps_rtd), A32("ps"), 2, A32(ps)};
  memcpy(gtab, g, sizeof g);
}
static int32_t gnml(int32_t unit, int write, int32_t* st) {
  int32_t h = _qvfBeginIO(unit, M_NML | (write ? M_WRITE : M_READ), NULL, 0, st, 0, gtab);
  return _qvfEndIO(h);
}
static void set_values(void) {
  Pt a = {3, {1.5f, -2.0f}}, b = {1, {0, 1}}, c = {4, {1, 2}}, d = {5, {3, 4}};
  gi = 7, p = a, q.a = b, ps[0] = c, ps[1] = d;
  memcpy(q.s, "abc", 3);
}

static void test_derived(void) {
  make_dt_tables();
  set_values();
  int32_t s[2 + 3 * 2] = {1, 2, 16, A32("rt_nmldt.dat"), 12, 48, 0, QVF_SV_REPLACE};
  CHECK(_qvfIOCmd(33, OPEN, s, 0, NULL) == 0);
  int32_t st = 99;
  CHECK(gnml(33, 1, &st) == 0 && st == 0);
  CHECK(_qvfIOCmd(33, CLOSE, NULL, 0, NULL) == 0);
  char text[1024];
  FILE* fp = fopen("rt_nmldt.dat", "r");
  size_t n = fp ? fread(text, 1, sizeof text - 1, fp) : 0;
  text[n] = 0;
  if (fp) fclose(fp);
  CHECK_STR(text,
            "&G\n"
            " I =           7,\n"
            " P%K =           3,\n"
            " P%V =   1.50000000      -2.00000000    ,\n"
            " Q%A%K =           1,\n"
            " Q%A%V =   0.00000000       1.00000000    ,\n"
            " Q%S = \"abc\",\n"
            " PS(1)%K =           4,\n"
            " PS(1)%V =   1.00000000       2.00000000    ,\n"
            " PS(2)%K =           5,\n"
            " PS(2)%V =   3.00000000       4.00000000    ,\n"
            "/\n");
  /* Read back into cleared variables. */
  memset(&p, 0, sizeof p), memset(&q, 0, sizeof q), memset(ps, 0, sizeof ps), gi = 0;
  CHECK(open_old(33, "rt_nmldt.dat") == 0);
  CHECK(gnml(33, 0, &st) == 0 && st == 0);
  _qvfIOCmd(33, CLOSE, NULL, 0, NULL);
  CHECK(gi == 7 && p.k == 3 && p.v[0] == 1.5f && p.v[1] == -2.0f && q.a.k == 1 && q.a.v[1] == 1);
  CHECK(memcmp(q.s, "abc", 3) == 0 && ps[0].k == 4 && ps[1].v[0] == 3 && ps[1].v[1] == 4);
  /* Designators and whole values, as gfortran reads them. */
  write_text("rt_nmldt.dat", "&G P%V = 9.0 8.0, Q%A%K = 42, P = 5 6.0 7.0, PS(2)%K = 99, q%s = 'xy'\n"
                             " ps(1:2)%v(2) = 10 20, q%s(3:3)='!', ps(1)%v(1:1) = -1 /\n");
  CHECK(open_old(33, "rt_nmldt.dat") == 0);
  CHECK(gnml(33, 0, &st) == 0 && st == 0);
  _qvfIOCmd(33, CLOSE, NULL, 0, NULL);
  /* Later items win: P = 5 6.0 7.0 fills k, v(1) and v(2) in order over the earlier 9.0 8.0. q%s =
     'xy' is padded with a blank, which q%s(3:3) then replaces with '!'. */
  CHECK(p.k == 5 && p.v[0] == 6 && p.v[1] == 7 && q.a.k == 42 && memcmp(q.s, "xy!", 3) == 0 && ps[1].k == 99);
  /* ps(1:2)%v(2) steps from structure to structure, so 10 and 20 go to v[1] of ps[0] and of ps[1]. */
  CHECK(ps[0].v[1] == 10 && ps[1].v[1] == 20 && ps[0].v[0] == -1);
  /* Errors: an unknown component, a component of a non-structure, a
   * subscript out of range, too many values. */
  const char* bad[] = {"&g p%w = 1 /\n", "&g p%k%z = 1 /\n", "&g ps(3)%k = 1 /\n", "&g p%k = 1 2 /\n",
                       "&g q%a%v(0) = 1 /\n"};
  for (size_t c = 0; c < sizeof bad / sizeof bad[0]; c++) {
    write_text("rt_nmldt.dat", bad[c]);
    CHECK(open_old(33, "rt_nmldt.dat") == 0);
    st = 0;
    CHECK(gnml(33, 0, &st) == 3 && st > 0);
    _qvfIOCmd(33, CLOSE, NULL, 0, NULL);
  }
  unlink("rt_nmldt.dat");
}

int main(void) {
  make_table();
  test_derived();
  test_round_trip();
  test_input_forms();
  test_unknown_message();
  return finish("rt_namelist_test");
}
