// Folding of the character intrinsics: ADJUSTL, ADJUSTR, REPEAT, TRIM, LEN,
// LEN_TRIM, the lexical comparisons and the searches INDEX, SCAN, VERIFY.
// Character values are byte strings of kind 1, array elements one after the
// other, each of the argument's length.
#include <cstring>

#include "sema/expr/query.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "runtime/ops/qvfops.h"

using namespace intfold;

namespace {

// Folds character references into value-table space, each handler giving 1 when the result is
// written at dest and 0 when an argument is not constant or its length is negative. Apart from
// LEN, which needs the length alone, the handlers first evaluate their arguments to offsets. They
// call at() for an address late, because an evaluation may take table space. Elemental handlers
// walk count elements, and a scalar argument, with step 0, serves its one value for every k. The
// comparison and search entry points just pick a truth table or a search row for a common routine.
NodeId node_of(int32_t node) { return NodeId::from_word(node); }
int32_t length_of(int32_t node) { return SemExpGetLen(node_of(node)); }

// ADJUSTL (left) and ADJUSTR: the blanks moved to the other end.
int32_t fold_adjust(bool left, int32_t* map, int32_t dest, int32_t count) {
  int32_t s = evaluate(map[0], 0);
  if (s < 0) return 0;
  int32_t len = length_of(map[0]);
  if (len < 0) return 0;
  int32_t st = step_of(map[0]);
  for (int64_t k = 0; k < count; ++k) {
    const uint8_t* from = at(s) + (st ? k : 0) * len;
    uint8_t* to = at(dest) + k * len;
    // Blanks are counted per element, since each array element can have a different number. An
    // element of blanks only gives blanks == len, so nothing is moved and the whole element is
    // filled.
    int32_t blanks = 0;
    if (left)
      while (blanks < len && from[blanks] == ' ') ++blanks;
    else
      while (blanks < len && from[len - 1 - blanks] == ' ') ++blanks;
    if (left) {
      // With len 4 and the value "  ab", blanks is 2: two bytes go to the front and the last two
      // become blanks.
      memmove(to, from + blanks, static_cast<size_t>(len - blanks));
      memset(to + len - blanks, ' ', static_cast<size_t>(blanks));
    } else {
      memmove(to + blanks, from, static_cast<size_t>(len - blanks));
      memset(to, ' ', static_cast<size_t>(blanks));
    }
  }
  return 1;
}

// The lexical comparisons element by element: want is the comparison's
// truth for (a < b, a == b, a > b).
int32_t fold_lexical(const bool want[3], int32_t* map, int32_t dest, int32_t count) {
  // Length -1 keeps each operand at its own length, so la and lb may differ and both are passed to
  // the comparison.
  int32_t a = evaluate(map[0], TK_CHAR1, -1), b;
  if (a < 0 || (b = evaluate(map[1], TK_CHAR1, -1)) < 0) return 0;
  int32_t la = length_of(map[0]), lb = length_of(map[1]);
  if (la < 0 || lb < 0) return 0;
  int32_t sa = step_of(map[0]), sb = step_of(map[1]);
  for (int64_t k = 0; k < count; ++k) {
    // The result indexes want after adding 1, so the comparison has to give exactly -1, 0 or 1.
    int32_t c = qvf_char_cmp(reinterpret_cast<const char*>(at(a)) + (sa ? k : 0) * la, &la,
                             reinterpret_cast<const char*>(at(b)) + (sb ? k : 0) * lb, &lb);
    store_int(at(dest) + k * int_size(), want[c + 1] ? 1 : 0);
  }
  return 1;
}

int32_t fold_string_search(EvalSearch row, int32_t* map, int32_t dest, int32_t count) {
  qrl_search_fn search = search_entry(row, int_size());
  if (!search) return 0;
  // back stays -1 when BACK is absent, and the call then passes null for both BACK and its step.
  int32_t s = evaluate(map[0], 0), set, back = -1;
  if (s < 0 || (set = evaluate(map[1], 0)) < 0) return 0;
  // BACK is read as 4-byte logicals.
  if (map[2] && (back = evaluate(map[2], TK_LOG4)) < 0) return 0;
  int32_t l1 = length_of(map[0]), l2 = length_of(map[1]);
  if (l1 < 0 || l2 < 0) return 0;
  int32_t i1 = step_of(map[0]), i2 = step_of(map[1]), ib = map[2] ? step_of(map[2]) : 0;
  // The addresses are taken here, after the last evaluate. The routine gets the element count and
  // the steps, so it walks the elements itself.
  search(at(dest), &count, reinterpret_cast<const char*>(at(s)), &l1, &i1, reinterpret_cast<const char*>(at(set)),
         &l2, &i2, back >= 0 ? reinterpret_cast<const int32_t*>(at(back)) : nullptr, back >= 0 ? &ib : nullptr);
  return 1;
}

}  // namespace

int32_t fold_adjustl(int32_t* map, int32_t dest, int32_t count) { return fold_adjust(true, map, dest, count); }
int32_t fold_adjustr(int32_t* map, int32_t dest, int32_t count) { return fold_adjust(false, map, dest, count); }

// The element count is ignored: the caller must have reserved copies * len bytes at dest. A count
// of copies of zero or less writes nothing and still folds, to an empty string.
int32_t fold_repeat(int32_t* map, int32_t dest, int32_t) {
  int32_t s = evaluate(map[0], 0), n;
  if (s < 0 || (n = evaluate(map[1], TK_INT4)) < 0) return 0;
  int32_t len = length_of(map[0]), copies = read_i4(n);
  if (len < 0) return 0;
  for (int64_t k = 0; k < copies; ++k) memmove(at(dest) + k * len, at(s), static_cast<size_t>(len));
  return 1;
}

// Writes just the bytes kept, without padding, so a value of blanks only writes nothing and still
// returns 1. The trimmed length is not handed back here.
int32_t fold_trim(int32_t* map, int32_t dest, int32_t) {
  int32_t s = evaluate(map[0], 0);
  if (s < 0) return 0;
  int32_t len = length_of(map[0]);
  if (len < 0) return 0;
  while (len > 0 && at(s)[len - 1] == ' ') --len;
  memmove(at(dest), at(s), static_cast<size_t>(len));
  return 1;
}

// The argument is not evaluated, so LEN also folds for a variable whose length is known.
int32_t fold_len(int32_t* map, int32_t dest, int32_t) {
  int32_t len = length_of(map[0]);
  if (len < 0) return 0;
  store_int(at(dest), len);
  return 1;
}

// A reference whose argument has no elements is not folded.
int32_t fold_len_trim(int32_t* map, int32_t dest, int32_t count) {
  int32_t s = evaluate(map[0], 0);
  if (s < 0) return 0;
  int32_t len = length_of(map[0]);
  if (len < 0) return 0;
  int32_t st = step_of(map[0]);
  for (int64_t k = 0; k < count; ++k) {
    const uint8_t* e = at(s) + (st ? k : 0) * len;
    // Scans back from the end: "ab  " of length 4 stops at 2, and an element of blanks only gives
    // 0.
    int32_t last = len;
    while (last > 0 && e[last - 1] == ' ') --last;
    store_int(at(dest) + k * int_size(), last);
  }
  return count > 0 ? 1 : 0;
}

int32_t fold_lge(int32_t* map, int32_t dest, int32_t count) {
  // The entries stand for less, equal and greater. For LGE("b", "a") the comparison gives 1, which
  // picks want[2], true.
  static const bool want[3] = {false, true, true};
  return fold_lexical(want, map, dest, count);
}
int32_t fold_lgt(int32_t* map, int32_t dest, int32_t count) {
  static const bool want[3] = {false, false, true};
  return fold_lexical(want, map, dest, count);
}
int32_t fold_lle(int32_t* map, int32_t dest, int32_t count) {
  static const bool want[3] = {true, true, false};
  return fold_lexical(want, map, dest, count);
}
int32_t fold_llt(int32_t* map, int32_t dest, int32_t count) {
  static const bool want[3] = {true, false, false};
  return fold_lexical(want, map, dest, count);
}

int32_t fold_index(int32_t* map, int32_t dest, int32_t count) {
  return fold_string_search(EVAL_SEARCH_INDEX, map, dest, count);
}
int32_t fold_scan(int32_t* map, int32_t dest, int32_t count) {
  return fold_string_search(EVAL_SEARCH_SCAN, map, dest, count);
}
int32_t fold_verify(int32_t* map, int32_t dest, int32_t count) {
  return fold_string_search(EVAL_SEARCH_VERIFY, map, dest, count);
}
