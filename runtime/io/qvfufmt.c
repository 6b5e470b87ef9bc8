/* Unformatted sequential records and direct-access records.
 *
 * An unformatted sequential record is its data framed by its length in
 * four bytes (the machine's order) before and after, so that BACKSPACE can
 * step over it and files interchange with other Fortran systems.  The file
 * is outside input: a marker that disagrees with its partner or runs past
 * the end of the file is a damaged record, never a size to allocate.
 *
 * A direct-access unformatted record is RECL bytes at (REC - 1) * RECL; a
 * short record is padded with zeros, and a record never written (a hole, or
 * the part of the last record past the end of the file) reads as zeros. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/io/qvfio.h"
#include "runtime/io/qvfrt.h"
#include "runtime/rtd.h"

static long file_size(QvfUnit* u) {
  struct stat sb;
  if (fstat(fileno(u->fp), &sb) != 0) return -1;
  return (long)sb.st_size;
}

/* After writing, reading needs the stream repositioned. */
static void to_reading(QvfUnit* u) {
  if (u->last_write) {
    fflush(u->fp);
    fseek(u->fp, 0, SEEK_CUR);
  }
  u->last_write = 0;
}

static int read_sequential(QvfStmt* st) {
  QvfUnit* u = st->u;
  to_reading(u);
  if (u->at_endfile) {
    qvf_fail(st, QVF_E_END, NULL);
    return -1;
  }
  FILE* fp = u->fp;
  unsigned char m[4];
  size_t n = fread(m, 1, 4, fp);
  if (n == 0) {
    if (ferror(fp)) {
      clearerr(fp);
      qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
      return -1;
    }
    clearerr(fp);
    u->at_endfile = 1;
    qvf_fail(st, QVF_E_END, NULL);
    return -1;
  }
  int32_t len;
  memcpy(&len, m, 4);
  /* a length past what the buffer holds is checked against the rest of
   * the file before the buffer grows to it; shorter ones are found out by
   * a short read */
  int check = n == 4 && len > 65536 && len >= st->rec.cap;
  long here = check ? ftell(fp) : 0, size = check ? file_size(u) : 0;
  if (n < 4 || len < 0 || (check && (here < 0 || size < 0 || (int64_t)len + 4 > (int64_t)size - here))) {
    clearerr(fp);
    qvf_fail(st, QVF_E_BAD_MARKER, NULL);
    return -1;
  }
  if (!qvf_buf_reserve(&st->rec, len + 1)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return -1;
  }
  int32_t tail = -1;
  if (fread(st->rec.p, 1, (size_t)len, fp) != (size_t)len || fread(&tail, 1, 4, fp) != 4 || tail != len) {
    clearerr(fp);
    qvf_fail(st, QVF_E_BAD_MARKER, NULL);
    return -1;
  }
  st->rec.len = len;
  st->have_rec = 1;
  return 0;
}

/* Direct access: record st->recno into st->rec, RECL bytes; then the
 * statement goes on with the next record. */
int qvf_direct_read(QvfStmt* st) {
  QvfUnit* u = st->u;
  st->pos = 0;
  st->rec.len = 0;
  u->last_write = 0;
  int64_t off = (int64_t)(st->recno - 1) * u->recl;
  if (!qvf_buf_reserve(&st->rec, u->recl + 1)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return -1;
  }
  fflush(u->fp);
  long size = file_size(u);
  if (size < 0 || off >= size || off > 0x7fffffff - u->recl) {
    qvf_fail(st, QVF_E_NO_RECORD, NULL);
    return -1;
  }
  if (fseek(u->fp, (long)off, SEEK_SET) != 0) {
    qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
    return -1;
  }
  size_t got = fread(st->rec.p, 1, (size_t)u->recl, u->fp);
  if (got < (size_t)u->recl) {
    if (ferror(u->fp)) {
      clearerr(u->fp);
      qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
      return -1;
    }
    clearerr(u->fp);
    memset(st->rec.p + got, 0, (size_t)u->recl - got);
  }
  st->rec.len = u->recl;
  st->have_rec = 1;
  u->nextrec = ++st->recno;
  return 0;
}

/* Direct access: st->rec as record st->recno, padded to RECL with pad. */
int qvf_direct_write(QvfStmt* st, int pad) {
  QvfUnit* u = st->u;
  if (st->rec.len > u->recl) {
    qvf_fail(st, QVF_E_RECORD_LONG, NULL);
    return -1;
  }
  if (!qvf_buf_reserve(&st->rec, u->recl + 1)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return -1;
  }
  memset(st->rec.p + st->rec.len, pad, (size_t)(u->recl - st->rec.len));
  int64_t off = (int64_t)(st->recno - 1) * u->recl;
  if (off > 0x7fffffff - u->recl) {
    qvf_fail(st, QVF_E_BAD_REC, NULL);
    return -1;
  }
  u->last_write = 0;
  fflush(u->fp);
  if (fseek(u->fp, (long)off, SEEK_SET) != 0 || fwrite(st->rec.p, 1, (size_t)u->recl, u->fp) != (size_t)u->recl ||
      fflush(u->fp) != 0) {
    clearerr(u->fp);
    qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
    return -1;
  }
  st->rec.len = 0;
  u->nextrec = ++st->recno;
  return 0;
}

int qvf_ufmt_begin(QvfStmt* st) {
  QvfUnit* u = st->u;
  st->rec.len = 0;
  st->pos = 0;
  if (u->direct) {
    if (st->recno < 1) {
      qvf_fail(st, QVF_E_BAD_REC, NULL);
      return -1;
    }
    if (st->write) return 0;
    return qvf_direct_read(st);
  }
  if (st->recno) {
    qvf_fail(st, QVF_E_CONFLICT, "REC= on a sequential file");
    return -1;
  }
  if (st->write) {
    qvf_prepare_write(u);
    return 0;
  }
  return read_sequential(st);
}

void qvf_ufmt_end(QvfStmt* st) {
  QvfUnit* u = st->u;
  if (st->status != RC_OK || !u) return;
  if (u->direct) {
    if (st->write) qvf_direct_write(st, 0);
    return;
  }
  if (!st->write) return;
  int32_t len = st->rec.len;
  if (fwrite(&len, 1, 4, u->fp) != 4 || (len && fwrite(st->rec.p, 1, (size_t)len, u->fp) != (size_t)len) ||
      fwrite(&len, 1, 4, u->fp) != 4) {
    clearerr(u->fp);
    qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
  }
}

/* BACKSPACE of an unformatted sequential file: the marker before the
 * position gives the length of the record that ends there. */
int qvf_ufmt_backspace(QvfStmt* st, QvfUnit* u) {
  fflush(u->fp);
  if (u->at_endfile) {
    u->at_endfile = 0;
    fseek(u->fp, 0, SEEK_CUR);
    u->last_write = 0;
    return 0;
  }
  u->last_write = 0;
  long p = ftell(u->fp);
  if (p <= 0) return 0;
  int32_t tail = -1, head = -2;
  int fd = fileno(u->fp);
  if (p < 8 || pread(fd, &tail, 4, p - 4) != 4 || tail < 0 || (int64_t)tail + 8 > p ||
      pread(fd, &head, 4, p - 8 - tail) != 4 || head != tail) {
    qvf_fail(st, QVF_E_BAD_MARKER, NULL);
    return -1;
  }
  fseek(u->fp, p - 8 - tail, SEEK_SET);
  return 0;
}

/* ---- items ---- */

static int move(QvfStmt* st, char* p, int32_t n) {
  if (n <= 0) return 1;
  if (st->write) {
    if (st->u->recl > 0 && (int64_t)st->rec.len + n > st->u->recl) {
      qvf_fail(st, QVF_E_RECORD_LONG, NULL);
      return 0;
    }
    if ((int64_t)st->rec.len + n > 0x7ffffff0 || !qvf_buf_reserve(&st->rec, st->rec.len + n + 1)) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      return 0;
    }
    memcpy(st->rec.p + st->rec.len, p, (size_t)n);
    st->rec.len += n;
  } else {
    if ((int64_t)st->pos + n > st->rec.len) {
      qvf_fail(st, QVF_E_UFMT_PAST_END, NULL);
      return 0;
    }
    memcpy(p, st->rec.p + st->pos, (size_t)n);
    st->pos += n;
  }
  st->size_count += n;
  return 1;
}

static int32_t ufmt_item(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls_word, int write) {
  QvfStmt* st = (QvfStmt*)(intptr_t)h;
  if (!st) return RC_ERR;
  if (st->status != RC_OK) return st->status;
  int cls = cls_word & 0xff;
  if (st->fmtkind != 0 || st->write != write || cls > 5 || size < 0) {
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return st->status;
  }
  if ((uint32_t)cls_word & 0x40000000u) {
    /* bytes is the item's descriptor, a its first element: elements one
     * by one, never one block */
    const int32_t* d = (const int32_t*)(intptr_t)bytes;
    int64_t n = rtd_count(d);
    int32_t el = d ? RTD_LENGTH(d) : 0;
    if (n < 0 || el < 0 || (n > 0 && !a)) {
      qvf_fail(st, QVF_E_BAD_ITEM, "descriptor");
      return st->status;
    }
    for (int64_t i = 0; i < n && st->status == RC_OK; i++) move(st, (char*)a + rtd_offset(d, i), el);
    return st->status;
  }
  if (bytes < 0 || (bytes > 0 && !a)) {
    qvf_fail(st, QVF_E_BAD_ITEM, NULL);
    return st->status;
  }
  move(st, a, bytes);
  return st->status;
}

int32_t _qvfWriteUfmt(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls) {
  return ufmt_item(h, (void*)a, bytes, size, cls, 1);
}
int32_t _qvfWriteUfmtArray(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len) {
  if ((cls & 0xff) == 6) return qvf_dt_array(h, QVF_DT_UFMT, 1, (void*)a, bytes, size, cls);
  (void)len;
  return ufmt_item(h, (void*)a, bytes, size, cls, 1);
}
int32_t _qvfReadUfmt(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls) {
  return ufmt_item(h, a, bytes, size, cls, 0);
}
int32_t _qvfReadUfmtArray(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len) {
  if ((cls & 0xff) == 6) return qvf_dt_array(h, QVF_DT_UFMT, 0, a, bytes, size, cls);
  (void)len;
  return ufmt_item(h, a, bytes, size, cls, 0);
}
