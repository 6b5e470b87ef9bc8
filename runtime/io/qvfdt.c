/* Derived-type items: the value's components one by one, as described by
 * the type's table
 *   {n, type size, n * (class word, element size or the nested table of a
 *    derived-type component, component size, name address, name length,
 *    offset)}
 * The table comes from compiled code that may have reached the statement
 * without building it, so n, the sizes and the offsets are checked against
 * the type's size and the item's byte count before any component is read
 * or written.  An array component whose class word has bit 0x40000000
 * comes by its run-time descriptor (in place of the component size): its
 * elements are transferred one by one, each checked to lie in the type. */
#include <stdlib.h>
#include <string.h>

#include "runtime/io/qvfio.h"
#include "runtime/io/qvfrt.h"
#include "runtime/rtd.h"

enum { K_LD = QVF_DT_LD, K_FMT = QVF_DT_FMT, K_UFMT = QVF_DT_UFMT };
enum { DT_MAX_COMPONENTS = 100000, DT_MAX_DEPTH = 32 };

static QvfStmt* stmt_of(int32_t h) { return (QvfStmt*)(intptr_t)h; }

static int bad_table(QvfStmt* st) {
  qvf_fail(st, QVF_E_BAD_ITEM, "derived-type table");
  return 0;
}

/* The number of elements of a component described by D that begins at
 * byte OFF of a type of TYPE_SIZE bytes, or -1 when the descriptor is not
 * sound or an element would lie outside the type. */
int64_t qvf_component_span(const int32_t* d, int32_t off, int32_t type_size) {
  int64_t n = rtd_count(d);
  if (n < 0 || off < 0 || RTD_LENGTH(d) <= 0) return -1;
  if (n == 0) return 0;
  int64_t lo = 0, hi = 0;
  for (int32_t k = 1; k <= RTD_RANK(d); k++) {
    int64_t reach = (int64_t)(RTD_EX(d, k) - 1) * RTD_MP(d, k);
    if (reach < 0) lo += reach;
    else hi += reach;
  }
  if (off + lo < 0 || off + hi + RTD_LENGTH(d) > type_size) return -1;
  return n;
}

static int table_ok(QvfStmt* st, const int32_t* t) {
  if (!t || t[0] < 0 || t[0] > DT_MAX_COMPONENTS || t[1] <= 0) return bad_table(st);
  return 1;
}

static int32_t component_item(int32_t h, int kind, int write, char* p, int32_t bytes, int32_t size, int32_t cls,
                              int32_t len) {
  int32_t w = cls | (int32_t)0x80000000;
  switch (kind) {
  case K_LD: return write ? _qvfWriteLDArray(h, p, bytes, size, w, len) : _qvfReadLDArray(h, p, bytes, size, w, len);
  case K_FMT: return write ? _qvfWriteFmtArray(h, p, bytes, size, w, len) : _qvfReadFmtArray(h, p, bytes, size, w, len);
  default: return write ? _qvfWriteUfmtArray(h, p, bytes, size, w, len) : _qvfReadUfmtArray(h, p, bytes, size, w, len);
  }
}

/* One value of the type at a. */
static int walk(int32_t h, int kind, int write, char* a, const int32_t* t, int depth) {
  QvfStmt* st = stmt_of(h);
  if (depth > DT_MAX_DEPTH || !table_ok(st, t)) return depth > DT_MAX_DEPTH ? bad_table(st) : 0;
  for (int32_t i = 0; i < t[0] && st->status == RC_OK; i++) {
    const int32_t* e = t + 2 + 6 * i;
    uint32_t word = (uint32_t)e[0];
    int cls = (int)(word & 0xff);
    int32_t csize = e[2], off = e[5];
    if (word & 0x40000000u) {
      /* An array component by its descriptor (csize is its address): its
       * elements one by one, each inside the type. */
      const int32_t* d = (const int32_t*)(intptr_t)e[2];
      int64_t n = qvf_component_span(d, off, t[1]);
      if (cls > 5 || n < 0 || e[1] <= 0) return bad_table(st);
      int32_t el = RTD_LENGTH(d);
      for (int64_t k = 0; k < n && st->status == RC_OK; k++)
        component_item(h, kind, write, a + off + rtd_offset(d, k), el, e[1], cls, cls == 2 ? el : 0);
      continue;
    }
    if (cls > 6 || csize < 0 || off < 0 || (int64_t)off + csize > t[1]) return bad_table(st);
    char* p = a + off;
    if (cls == 6) {
      const int32_t* nt = (const int32_t*)(intptr_t)e[1];
      if (!table_ok(st, nt)) return 0;
      int32_t n = (word & 0x80000000u) ? csize / nt[1] : 1;
      if ((word & 0x80000000u) ? csize % nt[1] != 0 : csize != nt[1]) return bad_table(st);
      for (int32_t k = 0; k < n && st->status == RC_OK; k++)
        if (!walk(h, kind, write, p + (int64_t)k * nt[1], nt, depth + 1)) return 0;
      continue;
    }
    if (e[1] <= 0) return bad_table(st);
    /* a CHARACTER component is one value of its whole size */
    component_item(h, kind, write, p, csize, e[1], cls, cls == 2 ? csize : 0);
  }
  return st->status == RC_OK;
}

static int32_t dt_item(int32_t h, int kind, int write, void* a, int32_t bytes, const int32_t* t, int32_t cls_word,
                       int array) {
  QvfStmt* st = stmt_of(h);
  if (!st) return RC_ERR;
  if (st->status != RC_OK) return st->status;
  int want = kind == K_LD ? 1 : kind == K_FMT ? 3 : 0;
  if (st->fmtkind != want || st->write != write || (cls_word & 0xff) != 6) {
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return st->status;
  }
  if (!table_ok(st, t)) return st->status;
  int32_t ts = t[1];
  if ((uint32_t)cls_word & 0x40000000u) {
    const int32_t* d = (const int32_t*)(intptr_t)bytes;
    int64_t n = rtd_count(d);
    if (n < 0 || RTD_LENGTH(d) != ts || (n > 0 && !a)) {
      bad_table(st);
      return st->status;
    }
    for (int64_t i = 0; i < n && st->status == RC_OK; i++) walk(h, kind, write, (char*)a + rtd_offset(d, i), t, 0);
    return st->status;
  }
  int32_t n = array ? bytes / ts : 1;
  if (bytes < 0 || (array ? bytes % ts != 0 : bytes != 0 && bytes != ts) || (n > 0 && !a)) {
    bad_table(st);
    return st->status;
  }
  for (int32_t i = 0; i < n && st->status == RC_OK; i++) walk(h, kind, write, (char*)a + (int64_t)i * ts, t, 0);
  return st->status;
}

int32_t qvf_dt_array(int32_t h, int kind, int write, void* a, int32_t bytes, int32_t table, int32_t cls_word) {
  return dt_item(h, kind, write, a, bytes, (const int32_t*)(intptr_t)table, cls_word, 1);
}

#define DT_ROUTINES(Kind, kind)                                                                 \
  int32_t _qvfWrite##Kind##DT(int32_t h, const void* a, int32_t bytes, const int32_t* table) { \
    return dt_item(h, kind, 1, (void*)a, bytes, table, 6, 0);                                  \
  }                                                                                            \
  int32_t _qvfRead##Kind##DT(int32_t h, void* a, int32_t bytes, const int32_t* table) {        \
    return dt_item(h, kind, 0, a, bytes, table, 6, 0);                                         \
  }
DT_ROUTINES(LD, QVF_DT_LD)
DT_ROUTINES(Fmt, QVF_DT_FMT)
DT_ROUTINES(Ufmt, QVF_DT_UFMT)
