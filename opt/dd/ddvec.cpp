// Dependence vectors and the routines the dependence test's stages share.
#include "opt/dd/ddvec.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

// Answers sign questions about dependence vectors, splits compound directions into elementary
// ones, and reads and prints vectors. A list is walked in steps of n elements until a vector
// starts with DV_END, so n must be positive and match the list. ExpandDepVectorList sends each
// vector through ExpandDepVector, and CollectDepVector gathers the results in file-level variables
// because the callback carries no context. Impossible input is reported through DD_ERROR, and the
// routines are written to go on if that report returns.
void DDBoxError(const char* file, int line, const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  internal_check_report(file, line, "%s", text);
}

// Takes '=' and the direction elements only; a nonzero distance such as 3 ends in the error path.
uint8_t DirectionMaskOfElem(DepVectorElem e) {
  switch (e) {
    case DV_EQ: return DM_EQ;
    case DV_LT: return DM_LT;
    case DV_LE: return DM_LT | DM_EQ;
    case DV_GT: return DM_GT;
    case DV_GE: return DM_GT | DM_EQ;
    case DV_NE: return DM_LT | DM_GT;
    case DV_STAR: return DM_ALL;
    default: break;
  }
  listing_printf("Impossible input DV element %d \n", e);
  DD_ERROR("DDBox error");
  return DM_ALL;
}

DepVectorElem ElemOfDirectionMask(uint8_t mask) {
  // Indexed by the mask bits: 3 is '=' plus '<', so DV_LE, and 6 is '<' plus '>', so DV_NE. Entry
  // 0 is padding, as the range check rejects it.
  static const DepVectorElem by_mask[8] = {DV_STAR, DV_EQ, DV_LT, DV_LE, DV_GT, DV_GE, DV_NE, DV_STAR};
  if (mask < 1 || mask > 7) {
    DD_ERROR("DDBox error");
    return DV_STAR;
  }
  return by_mask[mask];
}

int DepPrefixAdmitsEqual(int32_t, const DepVectorElem* v, int32_t k) {
  for (int32_t i = 0; i < k; ++i)
    if (!DepElemAdmitsEqual(v[i])) return 0;
  return 1;
}

// Scans for the first element that settles the sign: (<=,-1) gives 1 because '<=' may be '=',
// while (<,-1) gives 0.
int DepVectorMayBeNegative(int32_t n, const DepVectorElem* v) {
  for (int32_t i = 0; i < n; ++i) {
    DepVectorElem e = v[i];
    // '>', '>=' and '*' are coded below zero, so one test covers them and the negative distances;
    // '<>' is coded positive and needs its own.
    if (e < 0 || e == DV_NE) return 1;
    if (e == DV_EQ || e == DV_LE) continue;
    return 0;
  }
  return 0;
}

// Asks for certain negativity: only '=' is skipped, so a leading '>=' or '*' gives 0.
int DepVectorIsNegative(int32_t n, const DepVectorElem* v) {
  for (int32_t i = 0; i < n; ++i) {
    if (v[i] == DV_EQ) continue;
    return v[i] == DV_GT || (v[i] < 0 && v[i] >= -DV_MAX_DIST);
  }
  return 0;
}

// Loop k carries a dependence when its own element is not '=' and all outer elements admit '='.
// With (<,3), loop 1 carries nothing, since '<' rules out equality in loop 0.
int LoopCarriesNoDep(int32_t n, const DepVectorElem* list, int32_t k) {
  for (const DepVectorElem* v = list; v[0] != DV_END; v += n)
    if (v[k] != 0 && DepPrefixAdmitsEqual(n, v, k)) return 0;
  return 1;
}

int CanMoveLoopInnermost(int32_t n, const DepVectorElem* list, int32_t k) {
  if (n > DV_MAX_LEN) return 0;
  DepVectorElem w[DV_MAX_LEN];
  for (const DepVectorElem* v = list; v[0] != DV_END; v += n) {
    int32_t j = 0;
    for (int32_t i = 0; i < n; ++i)
      if (i != k) w[j++] = v[i];
    // k must lie in 0..n-1, so that one slot is left here. Moving loop 0 of (<,>) inward gives
    // (>,<), which may be negative, so the move is refused.
    w[j] = v[k];
    if (DepVectorMayBeNegative(n, w)) return 0;
  }
  return 1;
}

int32_t DepVectorListLength(const DepVectorElem* list, int32_t n) {
  int32_t c = 0;
  if (!list || n <= 0) return 0;
  while (list[(size_t)c * n] != DV_END) ++c;
  return c;
}

namespace {

bool needs_split(DepVectorElem e) { return e == DV_LE || e == DV_GE || e == DV_NE || e == DV_STAR; }

// Replaces the first compound element by each of its directions and recurses until none is left,
// so (*,<=) yields six vectors. The callback gets a pointer into working storage and must copy
// what it keeps.
void expand(int32_t n, const DepVectorElem* v, int neg_action, DepVectorCallback cb) {
  int32_t p = 0;
  while (p < n && !needs_split(v[p])) ++p;
  if (p == n) {
    // With no compound element left the test is exact: the first element other than '=' gives the
    // sign.
    if (!DepVectorMayBeNegative(n, v)) {
      cb(n, v);
      return;
    }
    switch (neg_action) {
      case 0: cb(n, v); return;
      case 1: return;
      case 2: {
        DepVectorElem w[DV_MAX_LEN];
        for (int32_t i = 0; i < n; ++i) w[i] = DepElemNegate(v[i]);
        cb(n, w);
        return;
      }
      default: DD_ERROR("Unexpected value for NEG_ACTION=%d ???", neg_action); return;
    }
  }
  DepVectorElem w[DV_MAX_LEN];
  memcpy(w, v, (size_t)n);
  DepVectorElem e = v[p];
  if (e == DV_LE || e == DV_NE || e == DV_STAR) {
    w[p] = DV_LT;
    expand(n, w, neg_action, cb);
  }
  if (e == DV_LE || e == DV_GE || e == DV_STAR) {
    w[p] = DV_EQ;
    expand(n, w, neg_action, cb);
  }
  if (e == DV_GE || e == DV_NE || e == DV_STAR) {
    w[p] = DV_GT;
    expand(n, w, neg_action, cb);
  }
}

// The builder of ExpandDepVectorList (not re-entrant).
DepVectorElem* g_build = nullptr;
int32_t g_build_size = 0, g_build_fill = 0;

void CollectDepVector(int32_t n, const DepVectorElem* v) {
  // Asks for room for two vectors, so that one is still free for the end mark after the copy.
  if (g_build_size - g_build_fill < 2 * n) {
    int32_t grown = g_build_size + 40 * n;
    g_build = static_cast<DepVectorElem*>(QRL_REALLOC(g_build, (uint32_t)grown, LT_ASTI_T, "char"));
    g_build_size = grown;
  }
  memcpy(g_build + g_build_fill, v, (size_t)n);
  g_build_fill += n;
}

}  // namespace

void ExpandDepVector(int32_t n, const DepVectorElem* v, int neg_action, DepVectorCallback cb) {
  // The upper limit protects the DV_MAX_LEN copies that expand keeps on the stack.
  if (n <= 0 || n > DV_MAX_LEN) {
    DD_ERROR("Dep vector size, n = %d is too large ???", n);
    return;
  }
  expand(n, v, neg_action, cb);
}

// A null or empty list gives just the end vector. Possibly negative vectors are kept and
// duplicates stay: (<=) and (<) yield '<' twice.
DepVectorElem* ExpandDepVectorList(int32_t n, const DepVectorElem* list) {
  int32_t count = DepVectorListLength(list, n);
  g_build_size = 2 * (count + 1) * n;
  g_build = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)g_build_size, LT_ASTI_T, "DepVectorElem"));
  g_build_fill = 0;
  for (int32_t i = 0; i < count; ++i) ExpandDepVector(n, list + (size_t)i * n, 0, CollectDepVector);
  if (g_build_size - g_build_fill < n) {
    g_build = static_cast<DepVectorElem*>(QRL_REALLOC(g_build, (uint32_t)(g_build_fill + n), LT_ASTI_T, "char"));
    g_build_size = g_build_fill + n;
  }
  memset(g_build + g_build_fill, DV_END, (size_t)n);
  DepVectorElem* out = g_build;
  g_build = nullptr;
  return out;
}

void NormalizeDepVector(int32_t n, DepVectorElem* v) {
  int32_t eq = 0, gt = -1, lt = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (v[i] == DV_EQ) ++eq;
    else if (v[i] == DV_GT) gt = i;
    else if (v[i] == DV_LT) lt = i;
    else return;
  }
  // Passes only a single '<' or '>' among '=' elements: (=,<,=) becomes (0,1,0), while (<,<) stays
  // unchanged.
  if (eq != n - 1) return;
  if (gt >= 0) v[gt] = -1;
  else if (lt >= 0) v[lt] = 1;
}

// Directions come back as literals and leave buf untouched, so callers must use the returned
// pointer. Zero reads "0", not "=".
const char* DepElemText(DepVectorElem e, char* buf) {
  switch (e) {
    case DV_LT: return "<";
    case DV_LE: return "<=";
    case DV_NE: return "<>";
    case DV_STAR: return "*";
    case DV_GE: return ">=";
    case DV_GT: return ">";
    default: break;
  }
  snprintf(buf, 8, "%d", e);
  return buf;
}

void DepVectorPrint(int32_t n, const DepVectorElem* v) {
  char line[8 * DV_MAX_LEN * 4 + 16];
  size_t used = 0;
  used += (size_t)snprintf(line + used, sizeof line - used, "    (");
  for (int32_t i = 0; i < n; ++i) {
    char b[8];
    if (v[i] == DV_END) {
      DD_ERROR("d[%d] = %d", i, v[i]);
      continue;
    }
    // Elements that no longer fit are left out, which keeps used below the buffer size and the
    // subtraction from wrapping.
    if (used + 8 < sizeof line)
      used += (size_t)snprintf(line + used, sizeof line - used, "%s%s", i ? "," : "", DepElemText(v[i], b));
  }
  listing_printf("%s)\n", line);
}

namespace {

// Next character that is not blank or inside a ';' comment; EOF at the end.
int next_token_char(FILE* in) {
  for (;;) {
    int c = fgetc(in);
    if (c == EOF) return EOF;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ';') {
      // A newline or a second ';' ends the comment, so "; x ; 3" goes on to the 3.
      do c = fgetc(in);
      while (c != EOF && c != '\n' && c != ';');
      if (c == EOF) return EOF;
      continue;
    }
    return c;
  }
}

int eof_inside() {
  fputs("Error: unexpected EOF in input file\n", stderr);
  return -1;
}

}  // namespace

// Returns -1 for an EOF before '(' and for one inside a vector, but only the latter prints a
// message. *n is set only on success, though buffer may already be partly filled; it needs room
// for DV_MAX_LEN elements.
int ReadDepVector(FILE* in, int32_t* n, DepVectorElem* buffer) {
  int c = next_token_char(in);
  if (c == EOF) return -1;
  if (c != '(') DD_ERROR("c1 = '%c'", c);
  int32_t count = 0;
  for (;;) {
    c = next_token_char(in);
    if (c == EOF) return eof_inside();
    DepVectorElem e = DV_STAR;
    if (c == '-' || isdigit(c)) {
      char num[32];
      size_t k = 0;
      num[k++] = (char)c;
      for (;;) {
        int d = fgetc(in);
        if (d == EOF) return eof_inside();
        if (!isdigit(d)) {
          ungetc(d, in);
          break;
        }
        if (k + 1 < sizeof num) num[k++] = (char)d;
      }
      num[k] = 0;
      long v = strtol(num, nullptr, 10);
      // A distance out of range keeps only its sign, so 200 becomes '<' and cannot collide with
      // the direction codes.
      e = v < -DV_MAX_DIST ? DV_GT : v > DV_MAX_DIST ? DV_LT : (DepVectorElem)v;
    } else if (c == '<' || c == '>' || c == '=' || c == '*') {
      int d = fgetc(in);
      if (d == EOF) return eof_inside();
      if (d == ',' || d == ')' || d == ';' || d == ' ' || d == '\t' || d == '\n') {
        // The delimiter goes back because the separator check below must see ',' or ')', and ';'
        // must still open a comment.
        ungetc(d, in);
        e = c == '<' ? DV_LT : c == '>' ? DV_GT : c == '=' ? DV_EQ : DV_STAR;
      } else if (c == '<' && d == '=') e = DV_LE;
      else if (c == '>' && d == '=') e = DV_GE;
      else if (c == '<' && d == '>') e = DV_NE;
      else DD_ERROR("c1 = '%c' ; c2 = '%c'", c, d);
    } else {
      DD_ERROR("c1 = '%c'", c);
    }
    if (count >= DV_MAX_LEN) {
      DD_ERROR("Dep vector size, n = %d is too large ???", count + 1);
    } else {
      buffer[count++] = e;
    }
    c = next_token_char(in);
    if (c == EOF) return eof_inside();
    if (c == ')') break;
    if (c != ',') DD_ERROR("c2 = '%c'", c);
  }
  *n = count;
  return 0;
}

DepVectorElem* GrowDepVectorBuffer(int32_t count, DepVectorElem* buffer, int32_t n, int32_t used,
                                   int32_t* capacity, int nested) {
  // Room for count more vectors plus two: used 10, n 2 and count 3 need 20.
  int64_t need = (int64_t)used + (int64_t)n * (count + 2);
  if (*capacity >= need) return buffer;
  // The block may move, so callers must go on with the returned pointer.
  buffer = static_cast<DepVectorElem*>(
      QRL_REALLOC(buffer, (uint32_t)need, nested ? LT_DDLOC : LT_COMPILATION, "DepVectorElem"));
  *capacity = (int32_t)need;
  return buffer;
}

// Knows no vector length, so it prints up to 20 elements as one flat run and stops at the first
// end mark, shown as '+'.
void PrintDepVectorList(const DepVectorElem* bytes) {
  char line[20 * 8 + 32];
  size_t used = 0;
  int i = 0;
  for (; i < 20; ++i) {
    DepVectorElem e = bytes[i];
    const char* t = nullptr;
    switch (e) {
      case DV_EQ: t = "="; break;
      case DV_LT: t = "<"; break;
      case DV_LE: t = "<="; break;
      case DV_NE: t = "<>"; break;
      case DV_STAR: t = "*"; break;
      case DV_GE: t = ">="; break;
      case DV_GT: t = ">"; break;
      default: break;
    }
    if (e == DV_END) {
      used += (size_t)snprintf(line + used, sizeof line - used, "%s ", "+");
      break;
    }
    if (t) used += (size_t)snprintf(line + used, sizeof line - used, "%s  ", t);
    else used += (size_t)snprintf(line + used, sizeof line - used, "%d ", e);
  }
  if (i == 20) used += (size_t)snprintf(line + used, sizeof line - used, " and more");
  listing_printf("%s\n", line);
}

int32_t DDBoxGcd(int32_t a, int32_t b) {
  // Widened before negation, since the magnitude of INT32_MIN does not fit 32 bits. -12 and 18 run
  // through (12,18), (18,12), (12,6) and (6,0) to give 6; two zeros give 0.
  int64_t r = a < 0 ? -(int64_t)a : a, d = b < 0 ? -(int64_t)b : b;
  while (d != 0) {
    int64_t t = r % d;
    r = d;
    d = t;
  }
  // The clamp applies when the result is 2^31, as for INT32_MIN and 0.
  return r > INT32_MAX ? INT32_MAX : (int32_t)r;
}
