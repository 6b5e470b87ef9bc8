/* Unformatted sequential records and direct-access records.
 *
 * An unformatted sequential record is its data framed by its length in
 * four bytes (the machine's order) before and after, so that BACKSPACE can
 * step over it and files interchange with other Fortran systems.  The file
 * is outside input: a marker that disagrees with its partner or runs past
 * the end of the file is a damaged record, never a size to allocate.
 *
 * A record of a regular file longer than QVF_UFMT_DIRECT bytes does not go
 * through the statement's buffer: on input the markers are checked first
 * (the one after the data read in place), then the items are read from the
 * file; on output the items that long are written as they come, after a
 * marker that the end of the statement fills in (a statement that fails
 * cuts the file back to where its record began).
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

enum { QVF_UFMT_DIRECT = 256 * 1024 };

/* The records of a regular file other than the standard units may pass
 * straight through; the markers are then read and written in place. */
static int regular_file(QvfUnit* u) {
  struct stat sb;
  return !u->is_std && fstat(fileno(u->fp), &sb) == 0 && S_ISREG(sb.st_mode);
}

/* A sequential WRITE ends the file after its record (or where the record
 * would have begun, when it failed). */
static void cut_here(QvfStmt* st) {
  QvfUnit* u = st->u;
  if (!st->ufmt_cut || !u) return;
  st->ufmt_cut = 0;
  fflush(u->fp);
  long p = ftell(u->fp);
  if (p >= 0 && ftruncate(fileno(u->fp), p) != 0) {
    /* a file that cannot be cut (a device, a pipe) is written on */
  }
}

void qvf_ufmt_abandon(QvfStmt* st) {
  QvfUnit* u = st->u;
  if (!u) return;
  if (st->ufmt_direct && st->write) {
    st->ufmt_direct = 0;
    /* no half record: the file ends where this record would have begun */
    fflush(u->fp);
    clearerr(u->fp);
    fseek(u->fp, st->ufmt_head, SEEK_SET);
    st->ufmt_cut = 1;
  }
  cut_here(st);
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
  if (len > QVF_UFMT_DIRECT && regular_file(u)) {
    /* the data stays in the file; its end marker is read past it */
    long data = ftell(fp);
    int32_t tail = -1;
    if (data < 0 || pread(fileno(fp), &tail, 4, (off_t)data + len) != 4 || tail != len) {
      qvf_fail(st, QVF_E_BAD_MARKER, NULL);
      return -1;
    }
    st->ufmt_direct = 1;
    st->ufmt_data = data;
    st->rec.len = len;
    st->have_rec = 1;
    return 0;
  }
  /* the data and the end marker after it in one call */
  if (!qvf_buf_reserve(&st->rec, (int64_t)len + 5)) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return -1;
  }
  int32_t tail = -1;
  if (fread(st->rec.p, 1, (size_t)len + 4, fp) == (size_t)len + 4) memcpy(&tail, st->rec.p + len, 4);
  if (tail != len) {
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
  if (!qvf_buf_reserve(&st->rec, (int64_t)u->recl + 1)) {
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
  if (!qvf_buf_reserve(&st->rec, (int64_t)u->recl + 1)) {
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
    st->ufmt_cut = qvf_prepare_write_uncut(u);
    return 0;
  }
  return read_sequential(st);
}

/* The end of a record moved straight to or from the file. */
static void direct_end(QvfStmt* st) {
  QvfUnit* u = st->u;
  st->ufmt_direct = 0;
  if (!st->write) {
    /* on after the record, whatever the items took */
    if (fseek(u->fp, st->ufmt_data + st->rec.len + 4, SEEK_SET) != 0 && st->status == RC_OK)
      qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
    return;
  }
  int64_t total = st->ufmt_done + st->rec.len;
  int32_t len = (int32_t)total;
  long end = -1;
  if (st->status == RC_OK) {
    if ((st->rec.len && fwrite(st->rec.p, 1, (size_t)st->rec.len, u->fp) != (size_t)st->rec.len) ||
        fwrite(&len, 1, 4, u->fp) != 4 || fflush(u->fp) != 0 || (end = ftell(u->fp)) < 0 ||
        pwrite(fileno(u->fp), &len, 4, (off_t)st->ufmt_head) != 4) {
      clearerr(u->fp);
      qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
    }
  }
  if (st->status != RC_OK) {
    st->ufmt_direct = 1;
    qvf_ufmt_abandon(st);
  }
  cut_here(st);
}

void qvf_ufmt_end(QvfStmt* st) {
  QvfUnit* u = st->u;
  if (st->ufmt_direct && u) {
    direct_end(st);
    return;
  }
  if (!u) return;
  if (st->status != RC_OK) {
    if (st->write && !u->direct) cut_here(st);
    return;
  }
  if (u->direct) {
    if (st->write) qvf_direct_write(st, 0);
    return;
  }
  if (!st->write) return;
  int32_t len = st->rec.len;
  int failed;
  if (len <= 248) {
    /* a short record goes out in one call, its markers around it: each
     * call to the C library costs more than moving the bytes */
    unsigned char b[256];
    memcpy(b, &len, 4);
    if (len) memcpy(b + 4, st->rec.p, (size_t)len);
    memcpy(b + 4 + len, &len, 4);
    failed = fwrite(b, 1, (size_t)len + 8, u->fp) != (size_t)len + 8;
  } else {
    failed = fwrite(&len, 1, 4, u->fp) != 4 || fwrite(st->rec.p, 1, (size_t)len, u->fp) != (size_t)len ||
             fwrite(&len, 1, 4, u->fp) != 4;
  }
  if (failed) {
    clearerr(u->fp);
    qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
  }
  cut_here(st);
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

/* Output: the record so far and the N bytes at P go to the file, after
 * the record's marker when they are the first to go; 0 after a failure. */
static int write_through(QvfStmt* st, const char* p, int32_t n) {
  QvfUnit* u = st->u;
  if (!st->ufmt_direct) {
    int32_t zero = 0;
    fflush(u->fp);
    long head = ftell(u->fp);
    if (head < 0 || fwrite(&zero, 1, 4, u->fp) != 4) {
      clearerr(u->fp);
      qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
      return 0;
    }
    st->ufmt_direct = 1;
    st->ufmt_head = head;
    st->ufmt_done = 0;
  }
  if ((st->rec.len && fwrite(st->rec.p, 1, (size_t)st->rec.len, u->fp) != (size_t)st->rec.len) ||
      fwrite(p, 1, (size_t)n, u->fp) != (size_t)n) {
    clearerr(u->fp);
    qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
    return 0;
  }
  st->ufmt_done += st->rec.len + (int64_t)n;
  st->rec.len = 0;
  return 1;
}

static int move(QvfStmt* st, char* p, int32_t n) {
  if (n <= 0) return 1;
  if (st->write) {
    int64_t had = st->ufmt_done + st->rec.len;
    if (st->u->recl > 0 && had + n > st->u->recl) {
      qvf_fail(st, QVF_E_RECORD_LONG, NULL);
      return 0;
    }
    if (had + n > 0x7ffffff0) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      return 0;
    }
    if (n > QVF_UFMT_DIRECT && !st->u->direct && (st->ufmt_direct || regular_file(st->u))) {
      if (!write_through(st, p, n)) return 0;
    } else {
      if (!qvf_buf_reserve(&st->rec, st->rec.len + n + 1)) {
        qvf_fail(st, QVF_E_NO_MEMORY, NULL);
        return 0;
      }
      memcpy(st->rec.p + st->rec.len, p, (size_t)n);
      st->rec.len += n;
    }
  } else {
    if ((int64_t)st->pos + n > st->rec.len) {
      qvf_fail(st, QVF_E_UFMT_PAST_END, NULL);
      return 0;
    }
    if (st->ufmt_direct) {
      if (fread(p, 1, (size_t)n, st->u->fp) != (size_t)n) {
        clearerr(st->u->fp);
        qvf_fail(st, QVF_E_BAD_MARKER, NULL);
        return 0;
      }
    } else {
      memcpy(p, st->rec.p + st->pos, (size_t)n);
    }
    st->pos += n;
  }
  st->size_count += n;
  return 1;
}

/* The N elements of EL bytes of the array that descriptor D describes,
 * from its first element P, in array element order.  The elements of the
 * first dimension that lie one after another move as one block, and so do
 * those of the dimensions after it while they continue the block; the
 * rest is walked with a counter per dimension. */
static void move_elements(QvfStmt* st, char* p, const int32_t* d, int64_t n, int32_t el) {
  if (n == 0 || el == 0) return;
  int32_t rank = RTD_RANK(d);
  /* Fortran dimension f is stored dimension rank - f. */
  int32_t ex[RTD_MAX_RANK], mp[RTD_MAX_RANK];
  for (int32_t f = 0; f < rank; f++) ex[f] = RTD_EX(d, rank - f), mp[f] = RTD_MP(d, rank - f);
  /* The block: the leading dimensions whose elements follow each other. */
  int64_t run = 1;
  int32_t lead = 0;
  while (lead < rank && (ex[lead] == 1 || (int64_t)mp[lead] == run * el)) run *= ex[lead++];
  int64_t bytes = run * el;
  int64_t idx[RTD_MAX_RANK] = {0};
  for (int64_t done = 0; done < n && st->status == RC_OK; done += run) {
    int64_t off = 0;
    for (int32_t f = lead; f < rank; f++) off += idx[f] * (int64_t)mp[f];
    if (bytes <= 0x7ffffff0) {
      move(st, p + off, (int32_t)bytes);
    } else {
      /* a block past 32-bit lengths: the record cannot hold it whole, and
       * move reports that */
      for (int64_t k = 0; k < run && st->status == RC_OK; k++) move(st, p + off + k * el, el);
    }
    for (int32_t f = lead; f < rank; f++) {
      if (++idx[f] < ex[f]) break;
      idx[f] = 0;
    }
  }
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
    /* bytes is the item's descriptor, a its first element */
    const int32_t* d = (const int32_t*)(intptr_t)bytes;
    int64_t n = rtd_count(d);
    int32_t el = d ? RTD_LENGTH(d) : 0;
    if (n < 0 || el < 0 || (n > 0 && !a)) {
      qvf_fail(st, QVF_E_BAD_ITEM, "descriptor");
      return st->status;
    }
    move_elements(st, (char*)a, d, n, el);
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
