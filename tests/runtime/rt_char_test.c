/* The character operations and intrinsics. */
#include "rtcheck.h"
#include "runtime/lib/rtlib.h"

int main(void) {
  char t[16];
  /* a // b // c into a target longer, shorter, and overlapping. */
  memset(t, '*', sizeof t);
  _krcConcat(9, t, 8, "ab", 2, "cde", 3, "f", 1);
  CHECK(memcmp(t, "abcdef  **", 10) == 0);
  _krcConcat(7, t, 4, "xyz", 3, "uvw", 3);
  CHECK(memcmp(t, "xyzu", 4) == 0);
  /* s = s(3:4) // s(1:2): the pieces are read before they are overwritten. */
  memcpy(t, "abcd", 4);
  _krcConcat(7, t, 4, t + 2, 2, t, 2);
  CHECK(memcmp(t, "cdab", 4) == 0);
  /* s(2:5) = s(1:4) and s(1:4) = s(2:5): a piece that begins before the
   * target, or inside it. */
  memcpy(t, "hello", 5);
  _krcConcat(5, t + 1, 4, t, 4);
  CHECK(memcmp(t, "hhell", 5) == 0);
  memcpy(t, "hello", 5);
  _krcConcat(5, t, 4, t + 1, 4);
  CHECK(memcmp(t, "elloo", 5) == 0);
  _krcConcat(3, t, 0);
  /* Comparisons of concatenations: the count, the right side's number of
   * pieces, the right pieces, then the left ones. */
  CHECK(_krcConcatCmp(8, 1, "aabcd", 5, "a", 1, "abcd", 4) == 0);
  CHECK(_krcConcatCmp(8, 2, "a", 1, "abcd", 4, "aabcd  ", 7) == 0);
  CHECK(_krcConcatCmp(8, 1, "b", 1, "a", 1, "abcd", 4) == -1);
  CHECK(_krcConcatCmp(10, 2, "ab", 2, "cd", 2, "abcd", 4, "", 0) == 0);
  CHECK(_krcConcatCmp(10, 2, "ab", 2, "c", 1, "ab", 2, "c\t", 2) == -1);
  CHECK(_krcConcatCmp(10, 2, "ab", 2, "", 0, "", 0, "ab!", 3) == 1);
  /* _clc(right, left): the sign of left - right, blank padded. */
  CHECK(_clc("ab", 2, "ab  ", 4) == 0);
  CHECK(_clc("b", 1, "a", 1) == -1);
  CHECK(_clc("a", 1, "b", 1) == 1);
  CHECK(_clc("ab", 2, "ab\t", 3) == -1);
  CHECK(_clc("", 0, "", 0) == 0);
  /* _clc and _qviltrm against plain walks, over lengths on both sides of
   * the word and block steps, with characters above 127 and a blank tail. */
  {
    char a[40], b[40];
    for (int la = 0; la <= 36; la += 1 + la / 8)
      for (int lb = 0; lb <= 36; lb += 1 + lb / 8)
        for (int diff = -1; diff < 40; diff += 3)
          for (int tail = 0; tail < 3; tail++) {
            for (int k = 0; k < 40; k++) a[k] = b[k] = k % 5 == 4 ? ' ' : (char)('a' + k % 7);
            for (int k = 20; k < 40; k++) a[k] = b[k] = ' ';
            if (diff >= 0 && diff < 40) a[diff] = tail == 1 ? (char)0xe9 : tail == 2 ? '\t' : 'z';
            int want = 0;
            for (int k = 0; k < (la > lb ? la : lb) && !want; k++) {
              unsigned char ca = k < la ? (unsigned char)a[k] : ' ', cb = k < lb ? (unsigned char)b[k] : ' ';
              want = ca < cb ? -1 : ca > cb ? 1 : 0;
            }
            CHECK(_clc(b, lb, a, la) == want);
            CHECK(_clc(a, la, b, lb) == -want);
            int n = la;
            while (n > 0 && a[n - 1] == ' ') n--;
            CHECK(_qviltrm(a, la) == n);
            CHECK(_qviltrm(a + 1, la > 0 ? la - 1 : 0) == (n > 1 ? n - 1 : 0));
          }
    CHECK(_qviltrm("x", -3) == 0 && _clc("a", -1, " ", 1) == 0);
  }
  memset(t, '*', sizeof t);
  _dconcat("abc", 3, t, 5);
  CHECK(memcmp(t, "abc  *", 6) == 0);
  _dconcat("abcdef", 6, t, 2);
  CHECK(memcmp(t, "abc  *", 6) == 0);
  CHECK(_qviltrm("ab  ", 4) == 2 && _qviltrm("   ", 3) == 0 && _qviltrm("", 0) == 0);
  /* ADJUSTL, ADJUSTR, REPEAT as compiled calls pass them: the result and
   * its length, then the argument and its length (REPEAT's count by
   * address); the result may be the argument and may be longer. */
  char r[16];
  _qvadjtr(r, 4, "ab  ", 4);
  CHECK(memcmp(r, "  ab", 4) == 0);
  _qvadjtl(r, 4, "  ab", 4);
  CHECK(memcmp(r, "ab  ", 4) == 0);
  memcpy(r, " x ", 3);
  _qvadjtl(r, 3, r, 3);
  CHECK(memcmp(r, "x  ", 3) == 0);
  memcpy(r, "x  ", 3);
  _qvadjtr(r, 3, r, 3);
  CHECK(memcmp(r, "  x", 3) == 0);
  memset(r, '*', sizeof r);
  _qvadjtr(r, 6, " ab ", 4);
  CHECK(memcmp(r, "  ab  *", 7) == 0);
  int32_t three = 3, minus = -1;
  memset(r, '*', sizeof r);
  _qvrepeat(r, 8, "ab", &three, 2, 0);
  CHECK(memcmp(r, "ababab  *", 9) == 0);
  memcpy(r, "xxxxxx", 6);
  _qvrepeat(r, 4, "ab", &three, 2, 0);
  CHECK(memcmp(r, "ababxx  *", 9) == 0);
  _qvrepeat(r, 2, "ab", &minus, 2, 0);
  CHECK(memcmp(r, "  ", 2) == 0);
  /* index('abcabc','bc',back=.true.) 5; scan('fortran','rt') 3,
   * verify('aabc','ab') 4, with BACK 5 and 0. */
  int32_t back = 1, l6 = 6, l2 = 2;
  CHECK(_qviindex("abcabc", "bc", &back, &l6, &l2, 0) == 5);
  CHECK(_qviindex("abcabc", "bc", 0, &l6, &l2, 0) == 2);
  CHECK(_qvhindex("abcabc", "bc", 1, 6, 2, 0) == 5);
  CHECK(_qvjindex("abcabc", "", 0, 6, 0, 0) == 1);
  int32_t zero = 0, l7 = 7, l0 = 0, l4 = 4, l3 = 3, l1 = 1;
  CHECK(_qviscan("fortran", "rt", &zero, &l7, &l2, 0) == 3);
  CHECK(_qviscan("fortran", "rt", &back, &l7, &l2, 0) == 5);
  CHECK(_qviscan("fortran", "rt", 0, &l7, &l2, 0) == 3);
  CHECK(_qviscan("fortran", "", &zero, &l7, &l0, 0) == 0);
  CHECK(_qvivrif("aabc", "ab", &zero, &l4, &l2, 0) == 4);
  CHECK(_qvivrif("aabc", "abc", &zero, &l4, &l3, 0) == 0);
  CHECK(_qvhvrif("aabc", "c", &back, &l4, &l1, 0) == 3);
  CHECK(_qvjscan("abc", "c", &zero, &l3, &l1, 0) == 3);
  return finish("rt_char_test");
}
