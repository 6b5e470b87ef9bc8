/* Units and files: the preconnected units 0, 5 and 6, "fort.N" for a unit
 * used before any OPEN, records of sequential formatted files and internal
 * files, and OPEN, CLOSE, INQUIRE, BACKSPACE, REWIND and ENDFILE. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/io/qvfio.h"
#include "runtime/io/qvfspec.h"


/* Grows b to hold at least need bytes and keeps its contents. It returns 0 for a size out of range
   or when memory runs out, and b is then unchanged. The block may move, so pointers into b->p must
   be taken again after a call. */
int qvf_buf_reserve(QvfBuf* b, int64_t need) {
  if (need <= b->cap) return 1;
  if (need < 0 || need > QVF_MAX_RECORD) return 0;
  /* Doubling keeps the copying cheap for a record that grows byte by byte: from an empty buffer, a
     need of 1000 goes 256, 512, 1024. The sum is done in 64 bits and cut below to what the 32-bit
     cap can hold. */
  int64_t c = b->cap ? (int64_t)b->cap * 2 : 256;
  while (c < need) c *= 2;
  if (c > 0x7fffffff) c = 0x7fffffff;
  char* p = realloc(b->p, (size_t)c);
  if (!p) return 0;
  b->p = p;
  b->cap = (int32_t)c;
  return 1;
}

/* The new unit goes to the head of the run's list and stays there after a CLOSE, ready to be
   connected again; qvf_run_reset frees it. Only the number and delim need setting, since calloc
   clears the rest. */
static QvfUnit* unit_new(int32_t number) {
  QvfUnit* u = calloc(1, sizeof *u);
  if (!u) return NULL;
  u->number = number;
  u->delim = QVF_SV_NONE;
  u->next = qvf_run.units;
  qvf_run.units = u;
  return u;
}

static void preconnect(int32_t number, FILE* fp, const char* name, int rd, int wr) {
  QvfUnit* u = unit_new(number);
  if (!u) return;
  u->connected = 1;
  u->fp = fp;
  /* The name is a heap copy because unit_disconnect frees it, as it does for a unit that was
     opened. */
  u->name = strdup(name);
  u->can_read = rd;
  u->can_write = wr;
  u->is_std = 1;
  u->last_write = wr;
}

void qvf_units_init(void) {
  if (qvf_run.units_ready) return;
  /* Set before the units are made, so later calls return at once. qvf_run_reset clears it, and the
     next lookup connects the three units again. */
  qvf_run.units_ready = 1;
  preconnect(0, stderr, "stderr", 0, 1);
  preconnect(5, stdin, "stdin", 1, 0);
  preconnect(6, stdout, "stdout", 0, 1);
  /* the C library takes a size only with a buffer given (else one block) */
  static char out_buf[1 << 16];
  /* A terminal keeps its own buffering, so that lines appear as they are written. The buffer is
     static because stdout uses it until the program ends. */
  if (!isatty(1)) setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
}

/* Finds a unit whether or not it is connected, so callers must test connected themselves. The
   remembered last_unit cannot dangle after qvf_run_reset, which zeroes it along with the list it
   frees. */
QvfUnit* qvf_unit_find(int32_t number) {
  /* a program's statements mostly name the unit of the statement before */
  if (qvf_run.last_unit && qvf_run.last_unit->number == number) return qvf_run.last_unit;
  qvf_units_init();
  for (QvfUnit* u = qvf_run.units; u; u = u->next)
    if (u->number == number) return qvf_run.last_unit = u;
  return NULL;
}

/* Completes an output record that was left open in u->rec by writing its bytes and a newline. It
   runs before the file is moved in, cut or closed; clearing out_kept makes a second call do
   nothing. */
static void end_partial(QvfUnit* u) {
  if (u->out_kept && u->fp) {
    if (u->rec.len > 0) fwrite(u->rec.p, 1, (size_t)u->rec.len, u->fp);
    u->rec.len = 0;
    fputc('\n', u->fp);
    u->out_kept = 0;
  }
}

/* Writes out what a file's buffer still holds; the errno of a failed write
 * (a full file system), else 0.  Standard output and error are left to the
 * C library. */
static int unit_flush_error(QvfUnit* u) {
  if (!u->fp || u->is_std) return 0;
  end_partial(u);
  if (fflush(u->fp) == 0 && !ferror(u->fp)) return 0;
  /* The stream's error flag can stem from an earlier write while errno is 0; EIO then keeps the
     result from looking like success. */
  int e = errno ? errno : EIO;
  clearerr(u->fp);
  return e;
}

/* Closes the file but keeps the unit in the list, with its name and stream cleared, so that a loop
   over the units can go on through u->next. */
static void unit_disconnect(QvfUnit* u, int delete_file) {
  end_partial(u);
  /* STATUS='DELETE' removes a regular file only: the name of a device or a
   * FIFO (/dev/null) stays, for every other program uses it too. */
  struct stat sb;
  if (delete_file && u->name && !u->scratch) {
    /* Done while the stream is still open: fstat looks at the file actually connected, and stat on
       the name serves only when there is no stream. */
    int found = u->fp ? fstat(fileno(u->fp), &sb) : stat(u->name, &sb);
    if (found != 0 || !S_ISREG(sb.st_mode)) delete_file = 0;
  }
  if (u->fp) {
    /* The standard streams belong to the whole process, so they are flushed and stay open. */
    if (u->is_std) fflush(u->fp);
    else fclose(u->fp);
  }
  /* fclose may still write from this buffer, so it can be freed only after the stream is closed. */
  free(u->iobuf);
  u->iobuf = NULL;
  if (delete_file && u->name && !u->scratch) unlink(u->name);
  u->fp = NULL;
  free(u->name);
  u->name = NULL;
  u->connected = 0;
  u->rec_kept = 0;
  u->at_endfile = 0;
}

/* Flushes only what the streams hold; a record still open in u->rec is not ended by it. */
void qvf_flush_all(void) {
  for (QvfUnit* u = qvf_run.units; u; u = u->next)
    if (u->connected && u->fp) fflush(u->fp);
}

void qvf_close_all(void) {
  for (QvfUnit* u = qvf_run.units; u; u = u->next)
    if (u->connected) unit_disconnect(u, 0);
  /* Needed even after the loop, since unit 6 or 0 may have been opened on another file and no
     longer stand for these streams. */
  fflush(stdout);
  fflush(stderr);
}

/* The end of the program closes every unit: a record that cannot be written
 * out then is reported as a failed CLOSE would be; the number of such units. */
int qvf_close_all_checked(void) {
  int failed = 0;
  for (QvfUnit* u = qvf_run.units; u; u = u->next) {
    if (!u->connected) continue;
    /* The flush comes first because unit_disconnect ignores the result of fclose, and the error
       would be lost there. */
    int e = unit_flush_error(u);
    if (e) {
      /* Puts the program's own output ahead of the message. The loop then goes on, so one failing
         unit does not keep the others from being closed. */
      fflush(stdout);
      fprintf(stderr, "yf90: run-time error %d: %s: %s (CLOSE, unit %d, file '%s')\n", QVF_E_SYSTEM,
              qvf_err_text(QVF_E_SYSTEM), strerror(e), (int)u->number, u->name ? u->name : "");
      failed++;
    }
    unit_disconnect(u, 0);
  }
  fflush(stdout);
  fflush(stderr);
  return failed;
}

/* Unit 12 gives "fort.12". The caller owns the string; NULL means no memory. */
static char* unit_name_default(int32_t number) {
  char buf[32];
  snprintf(buf, sizeof buf, "fort.%d", (int)number);
  return strdup(buf);
}

/* A file's stream gets a buffer of 128 KB: the default of one disk block
 * makes a system call of every 4 KB, which a program writing records of
 * one value each spends most of its I/O time in.  A terminal keeps the
 * stream's own buffering. */
static void file_buffer(QvfUnit* u, int fd) {
  enum { kSize = 1 << 17 };
  if (isatty(fd)) return;
  char* b = malloc(kSize);
  /* setvbuf must come before any other use of the stream, which is why open_file calls this
     straight after fdopen. The unit owns the buffer only if the stream accepted it; otherwise the
     stream keeps its default one. */
  if (b && setvbuf(u->fp, b, _IOFBF, kSize) == 0) u->iobuf = b;
  else free(b);
}

/* Opens the file of a connection.  status: an QVF_SV_ value; action 0
 * when not given.  Returns 0 or an error number (errno kept). */
static int open_file(QvfUnit* u, const char* name, int status, int action, int position) {
  /* rd and wr record the access really obtained, which can be less than read-write when no ACTION=
     was given. */
  int fl = 0, rd = 1, wr = 1;
  if (status == QVF_SV_SCRATCH) {
    const char* dir = getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    size_t n = strlen(dir) + 32;
    char* t = malloc(n);
    if (!t) return QVF_E_NO_MEMORY;
    snprintf(t, n, "%s/yf90scrXXXXXX", dir);
    int fd = mkstemp(t);
    if (fd < 0) {
      free(t);
      return QVF_E_OPEN_FAILED;
    }
    /* removed now: the data lives until the file is closed, also when the
     * program ends abnormally */
    unlink(t);
    free(t);
    u->fp = fdopen(fd, "w+");
    if (!u->fp) {
      close(fd);
      return QVF_E_OPEN_FAILED;
    }
    file_buffer(u, fd);
    /* Marks a unit whose file has no name any more; the name comparisons in do_open and do_inquire
       pass over it. */
    u->scratch = 1;
    u->can_read = u->can_write = 1;
    return 0;
  }
  struct stat sb;
  int exists = stat(name, &sb) == 0;
  if (exists && S_ISDIR(sb.st_mode)) {
    /* A directory can be opened read-only without an error, so it is refused here, with errno set
       for the callers that print its text. */
    errno = EISDIR;
    return QVF_E_OPEN_FAILED;
  }
  if (status == QVF_SV_OLD && !exists) return QVF_E_FILE_NOT_FOUND;
  if (status == QVF_SV_NEW) {
    if (exists) return QVF_E_FILE_EXISTS;
    /* O_EXCL makes the open itself fail if the file appears after the stat above. */
    fl |= O_CREAT | O_EXCL;
  } else if (status == QVF_SV_REPLACE) {
    fl |= O_CREAT | O_TRUNC;
  } else if (status != QVF_SV_OLD) {
    /* UNKNOWN creates a missing file and keeps the data of an existing one. OLD adds no flag, so
       it never creates. */
    fl |= O_CREAT;
  }
  int fd = -1;
  if (action == QVF_SV_READ) {
    fd = open(name, O_RDONLY | fl, 0666), wr = 0;
  } else if (action == QVF_SV_WRITE) {
    fd = open(name, O_WRONLY | fl, 0666), rd = 0;
  } else if (action == QVF_SV_READWRITE) {
    fd = open(name, O_RDWR | fl, 0666);
  } else {
    /* With no ACTION= given, read-write is tried first, then read-only, then write-only, and only
       when permission or a read-only file system was the obstacle. Other errors are final. */
    fd = open(name, O_RDWR | fl, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
      /* O_TRUNC is dropped because its effect together with O_RDONLY is unspecified. */
      fd = open(name, O_RDONLY | (fl & ~O_TRUNC), 0666), wr = 0;
      /* The read-only attempt cleared wr, so it is set again here; the assignments end with rd 0
         and wr 1. */
      if (fd < 0) fd = open(name, O_WRONLY | fl, 0666), rd = 1, wr = 1, rd = 0;
    }
  }
  if (fd < 0) return QVF_E_OPEN_FAILED;
  /* None of these modes truncates under fdopen, unlike "w" under fopen; only the flags given to
     open decide that. */
  u->fp = fdopen(fd, rd && wr ? "r+" : rd ? "r" : "w");
  if (!u->fp) {
    close(fd);
    return QVF_E_OPEN_FAILED;
  }
  file_buffer(u, fd);
  u->can_read = rd;
  u->can_write = wr;
  if (position == QVF_SV_APPEND) {
    fseek(u->fp, 0, SEEK_END);
    /* The position is already the end, so prepare_write has nothing to cut, and a read that
       follows will reposition the stream first. */
    u->last_write = 1;
  }
  return 0;
}

/* Returns a connected unit, opening its default file when there is none. On NULL the failure is
   already recorded in st. */
QvfUnit* qvf_unit_get(QvfStmt* st, int32_t number, int for_write) {
  (void)for_write;
  if (number < 0) {
    qvf_fail(st, QVF_E_BAD_UNIT, NULL);
    return NULL;
  }
  QvfUnit* u = qvf_unit_find(number);
  if (u && u->connected) return u;
  if (!u) u = unit_new(number);
  if (!u) {
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return NULL;
  }
  char* name = unit_name_default(number);
  int e = name ? open_file(u, name, QVF_SV_UNKNOWN, 0, QVF_SV_ASIS) : QVF_E_NO_MEMORY;
  if (e) {
    free(st->fname);
    /* The statement takes over the name, for use in the error message; the unit never gets it. */
    st->fname = name;
    qvf_fail(st, e, e == QVF_E_OPEN_FAILED ? strerror(errno) : NULL);
    return NULL;
  }
  u->name = name;
  u->connected = 1;
  /* Tells this implicit connection from one made by OPEN, where do_open sets the field to 0. */
  u->form_open = 1;
  u->delim = QVF_SV_NONE;
  return u;
}

/* ---- records ---- */

/* Record i of an internal file: contiguous records of ireclen, or the
 * elements of an array section in array element order.  The descriptor's
 * first stored dimension is the last Fortran dimension, so the last stored
 * dimension varies fastest. */
char* qvf_internal_record(QvfStmt* st, int32_t i) {
  /* An index past the last record gives NULL, which the callers report as the end of the internal
     file. */
  if (i < 0 || i >= st->inrec) return NULL;
  if (!st->idesc) return st->ibase + (int64_t)i * st->ireclen;
  /* Word 2 is the rank; from word 4 each dimension has three words, of which the second is the
     extent and the third the step in bytes. For a 2 by 3 Fortran section, record 3 takes index 3 %
     2 = 1 in the fast dimension and then 1 % 3 = 1 in the other, which is element (2,2). */
  int32_t rank = st->idesc[2];
  int64_t off = 0;
  for (int32_t k = rank; k >= 1; k--) {
    int32_t ex = st->idesc[4 + 3 * (k - 1) + 1], mp = st->idesc[4 + 3 * (k - 1) + 2];
    off += (int64_t)(i % ex) * mp;
    i /= ex;
  }
  return st->ibase + off;
}

/* Brings the next record into st->rec and sets the position to its start. It returns 0, or -1 with
   the failure recorded in st. Internal and direct records have a fixed length; a sequential one is
   read up to its newline. */
int qvf_read_record(QvfStmt* st) {
  st->pos = 0;
  st->rec.len = 0;
  if (st->internal) {
    char* r = qvf_internal_record(st, st->inext);
    if (!r) {
      qvf_fail(st, QVF_E_END, NULL);
      return -1;
    }
    if (!qvf_buf_reserve(&st->rec, (int64_t)st->ireclen + 1)) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      return -1;
    }
    memcpy(st->rec.p, r, (size_t)st->ireclen);
    st->rec.len = st->ireclen;
    st->inext++;
    st->have_rec = 1;
    return 0;
  }
  QvfUnit* u = st->u;
  if (u->direct) return qvf_direct_read(st);
  if (u->last_write && !u->is_std) {
    end_partial(u);
    fflush(u->fp);
    /* C requires a positioning call between writing and reading one stream; moving by 0 keeps the
       place. */
    fseek(u->fp, 0, SEEK_CUR);
  }
  u->last_write = 0;
  /* Anything written to unit 6, such as a prompt, is made visible before the program waits for
     input. */
  if (u->is_std) {
    QvfUnit* o = qvf_unit_find(6);
    if (o && o->fp) fflush(o->fp);
  }
  /* Once the end was met, further reads fail here without touching the file, until BACKSPACE,
     REWIND, a write or a new connection clears the flag. */
  if (u->at_endfile) {
    qvf_fail(st, QVF_E_END, NULL);
    return -1;
  }
  FILE* fp = u->fp;
  int c, any = 0;
  int32_t n = 0;
  /* The unlocked call saves a lock for every character; it relies on no other thread using this
     stream at the same time. */
  while ((c = getc_unlocked(fp)) != EOF) {
    /* Tells an empty line from the end of the file. A last line without a newline still counts as
       a record: "ab" and then the end gives length 2. */
    any = 1;
    if (c == '\n') break;
    /* Keeps a spare byte after the data and calls the function only when the buffer is full: with
       cap 256, n = 255 asks for 257 and gets 512. */
    if (n + 1 >= st->rec.cap && !qvf_buf_reserve(&st->rec, n + 2)) {
      qvf_fail(st, QVF_E_NO_MEMORY, NULL);
      return -1;
    }
    st->rec.p[n++] = (char)c;
  }
  if (!any) {
    if (ferror(fp)) {
      qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
      clearerr(fp);
      return -1;
    }
    clearerr(fp);
    u->at_endfile = 1;
    qvf_fail(st, QVF_E_END, NULL);
    return -1;
  }
  st->rec.len = n;
  st->have_rec = 1;
  return 0;
}

/* Turns the stream to writing. The result is 1 only when the file was left uncut, and the caller
   must then cut it after its record; a unit already writing was cut before and needs nothing. */
static int prepare_write(QvfUnit* u, int cut) {
  if (u->is_std || u->last_write) {
    u->last_write = 1;
    return 0;
  }
  /* a sequential write makes its record the last of the file */
  fflush(u->fp);
  /* The positioning call C requires between reading and writing; after it ftell gives the place
     where the new record starts. */
  fseek(u->fp, 0, SEEK_CUR);
  long p = ftell(u->fp);
  if (cut && p >= 0 && ftruncate(fileno(u->fp), p) != 0) {
    /* a file that cannot be cut (a device, a pipe) is written on */
  }
  u->last_write = 1;
  u->at_endfile = 0;
  return !cut;
}

void qvf_prepare_write(QvfUnit* u) { prepare_write(u, 1); }

/* For a record written over the old ones in place, whose end cuts the
 * file: cutting first would drop the file's pages only to make them anew. */
int qvf_prepare_write_uncut(QvfUnit* u) { return prepare_write(u, 0); }

/* Sends st->rec out as one finished record and empties it for the next. On -1 the failure is in st
   and the record is left in place. */
int qvf_end_record(QvfStmt* st) {
  if (st->internal) {
    char* r = qvf_internal_record(st, st->inext);
    if (!r) {
      qvf_fail(st, QVF_E_INTERNAL_END, NULL);
      return -1;
    }
    if (st->rec.len > st->ireclen) {
      qvf_fail(st, QVF_E_RECORD_LONG, NULL);
      return -1;
    }
    memcpy(r, st->rec.p, (size_t)st->rec.len);
    /* A record of 3 characters in an element of 8 gets 5 blanks, so no old text stays behind it. */
    memset(r + st->rec.len, ' ', (size_t)(st->ireclen - st->rec.len));
    st->inext++;
  } else if (st->u->direct) {
    if (qvf_direct_write(st, ' ') != 0) return -1;
  } else {
    QvfUnit* u = st->u;
    if (u->recl > 0 && st->rec.len > u->recl) {
      qvf_fail(st, QVF_E_RECORD_LONG, NULL);
      return -1;
    }
    if (st->rec.len) fwrite(st->rec.p, 1, (size_t)st->rec.len, u->fp);
    putc('\n', u->fp);
    u->out_kept = 0;
    /* One test covers both writes above. A failure that shows only when the buffer is written out
       later is caught by unit_flush_error at the close. */
    if (ferror(u->fp)) {
      clearerr(u->fp);
      qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
      return -1;
    }
  }
  st->rec.len = 0;
  st->pos = 0;
  st->rec_started = 0;
  return 0;
}

/* ---- auxiliary statements ---- */

typedef struct Spec {
  int32_t code;
  const int32_t* e; /* the three words */
} Spec;

/* The CHARACTER value of a specifier as a value code; -1 when it is not
 * one of the values. */
static int spec_code(const int32_t* e) {
  /* A non-zero e[1] is the address of the text and e[2] its length; otherwise e[2] is itself the
     value code and only its range is checked. */
  if (e[1]) return QvfSpecValue((const char*)(intptr_t)e[1], e[2]) ? QvfSpecValue((const char*)(intptr_t)e[1], e[2]) : -1;
  return e[2] > 0 && e[2] < QVF_SV_COUNT ? e[2] : -1;
}

/* Returns a heap copy without leading and trailing blanks, which the caller frees. An all-blank
   text gives an empty string, while NULL means no text, a negative length or no memory. */
static char* spec_text(const int32_t* e) {
  if (!e[1] || e[2] < 0) return NULL;
  int32_t n = e[2];
  const char* s = (const char*)(intptr_t)e[1];
  while (n > 0 && s[n - 1] == ' ') n--;
  int32_t i = 0;
  while (i < n && s[i] == ' ') i++;
  char* r = malloc((size_t)(n - i) + 1);
  if (!r) return NULL;
  memcpy(r, s + i, (size_t)(n - i));
  r[n - i] = 0;
  return r;
}

static void put_text(const int32_t* e, const char* v) {
  if (!e[1]) return;
  char* d = (char*)(intptr_t)e[1];
  int32_t n = e[2], l = (int32_t)strlen(v);
  if (n <= 0) return;
  /* Works like a CHARACTER assignment, with no ending zero: "YES" becomes "YE" in a variable of 2
     and gets two blanks in one of 5. */
  if (l > n) l = n;
  memcpy(d, v, (size_t)l);
  memset(d + l, ' ', (size_t)(n - l));
}

static void put_int(const int32_t* e, int32_t v) {
  if (e[1]) *(int32_t*)(intptr_t)e[1] = v;
}

static int in_set(int code, const int* allowed) {
  /* The list ends with 0, which is free for this because value codes start at 1. */
  for (; *allowed; allowed++)
    if (*allowed == code) return 1;
  return 0;
}

static const char* const cmd_names[] = {"OPEN", "CLOSE", "INQUIRE", "BACKSPACE", "REWIND", "ENDFILE"};

/* Reads and checks all specifiers before touching any unit, so a faulty OPEN leaves an existing
   connection alone. The function owns name until the unit takes it, and every earlier return must
   free it. */
static int do_open(QvfStmt* st, int32_t unit, const int32_t* spec, int nspec) {
  /* All specifiers share one code table, so each needs its own set: DELETE is a known value, yet
     not a STATUS that OPEN accepts. */
  static const int s_status[] = {QVF_SV_OLD, QVF_SV_NEW, QVF_SV_SCRATCH, QVF_SV_REPLACE, QVF_SV_UNKNOWN, 0};
  static const int s_access[] = {QVF_SV_SEQUENTIAL, QVF_SV_DIRECT, 0};
  static const int s_form[] = {QVF_SV_FORMATTED, QVF_SV_UNFORMATTED, 0};
  static const int s_action[] = {QVF_SV_READ, QVF_SV_WRITE, QVF_SV_READWRITE, 0};
  static const int s_blank[] = {QVF_SV_NULL, QVF_SV_ZERO, 0};
  static const int s_delim[] = {QVF_SV_APOSTROPHE, QVF_SV_QUOTE, QVF_SV_NONE, 0};
  static const int s_pad[] = {QVF_SV_YES, QVF_SV_NO, 0};
  static const int s_position[] = {QVF_SV_ASIS, QVF_SV_REWIND, QVF_SV_APPEND, 0};
  int status = QVF_SV_UNKNOWN, access = 0, form = 0, action = 0, blank = 0, delim = 0, pad = 0, position = 0;
  int32_t recl = 0;
  int have_recl = 0;
  char* name = NULL;
  for (int i = 0; i < nspec; i++) {
    /* Two header words come first, then three words for each specifier, so the third one starts at
       word 8. */
    const int32_t* e = spec + 2 + 3 * i;
    int* slot = NULL;
    const int* set = NULL;
    switch (e[0]) {
    case 48: slot = &status, set = s_status; break;
    case 1: slot = &access, set = s_access; break;
    case 18: slot = &form, set = s_form; break;
    case 2: slot = &action, set = s_action; break;
    case 7: slot = &blank, set = s_blank; break;
    case 10: slot = &delim, set = s_delim; break;
    case 36: slot = &pad, set = s_pad; break;
    case 37: slot = &position, set = s_position; break;
    /* have_recl tells RECL=0, which is an error, from no RECL= at all. */
    case 42: recl = e[1] ? e[1] : e[2], have_recl = 1; break;
    case 16:
      free(name);
      name = spec_text(e);
      if (!name) {
        qvf_fail(st, QVF_E_BAD_NAME, NULL);
        return -1;
      }
      break;
    default: break;
    }
    if (slot) {
      int c = spec_code(e);
      if (c < 0 || !in_set(c, set)) {
        free(name);
        qvf_fail(st, QVF_E_BAD_SPEC, NULL);
        return -1;
      }
      *slot = c;
    }
  }
  if (name && !*name) {
    free(name);
    qvf_fail(st, QVF_E_BAD_NAME, NULL);
    return -1;
  }
  free(st->fname);
  /* A separate copy for messages, because name itself is later freed or handed to the unit. */
  st->fname = name ? strdup(name) : NULL;
  if (unit < 0) {
    free(name);
    qvf_fail(st, QVF_E_BAD_UNIT, NULL);
    return -1;
  }
  /* RECL= must be positive where it is given, and direct access needs it. */
  if ((status == QVF_SV_SCRATCH && name) || (access == QVF_SV_DIRECT && !have_recl) || (have_recl && recl <= 0) ||
      (access == QVF_SV_DIRECT && position && position != QVF_SV_ASIS)) {
    free(name);
    qvf_fail(st, QVF_E_CONFLICT, NULL);
    return -1;
  }
  QvfUnit* u = qvf_unit_find(unit);
  if (u && u->connected) {
    /* An OPEN without FILE= on a connected unit refers to the file it already has. */
    int same = !name || (u->name && !u->scratch && strcmp(u->name, name) == 0);
    if (same && status != QVF_SV_SCRATCH) {
      /* reconnection to the same file: only BLANK, DELIM and PAD change */
      if (blank) u->blank_zero = blank == QVF_SV_ZERO;
      if (delim) u->delim = delim, u->delim_given = 1;
      if (pad) u->pad_no = pad == QVF_SV_NO;
      free(name);
      return 0;
    }
    unit_disconnect(u, 0);
  }
  if (name) {
    /* One named file may be connected to one unit only. Standard units are passed over, since
       their names, such as "stdout", are labels and not files. */
    for (QvfUnit* o = qvf_run.units; o; o = o->next)
      if (o->connected && o != u && o->name && !o->scratch && !o->is_std && strcmp(o->name, name) == 0) {
        free(name);
        qvf_fail(st, QVF_E_FILE_IN_USE, NULL);
        return -1;
      }
  }
  if (!u) u = unit_new(unit);
  if (!u) {
    free(name);
    qvf_fail(st, QVF_E_NO_MEMORY, NULL);
    return -1;
  }
  if (!name && status != QVF_SV_SCRATCH) name = unit_name_default(unit);
  if (!st->fname && name) st->fname = strdup(name);
  /* Cleared before open_file, which sets scratch and last_write itself; done afterwards, this
     would wipe its results. */
  u->is_std = 0;
  u->scratch = 0;
  u->last_write = 0;
  u->out_kept = 0;
  u->rec_kept = 0;
  u->at_endfile = 0;
  int e = open_file(u, name, status, action, position);
  if (e) {
    /* Saved at once, since free may change errno before the message is made. */
    int er = errno;
    free(name);
    qvf_fail(st, e, e == QVF_E_OPEN_FAILED ? strerror(er) : NULL);
    return -1;
  }
  u->name = name;
  u->connected = 1;
  /* Without FORM=, a direct-access connection is unformatted and a
   * sequential one formatted. */
  u->unformatted = form ? form == QVF_SV_UNFORMATTED : access == QVF_SV_DIRECT;
  u->form_open = 0;
  u->direct = access == QVF_SV_DIRECT;
  u->posmode = position;
  u->blank_zero = blank == QVF_SV_ZERO;
  u->delim = delim ? delim : QVF_SV_NONE;
  u->delim_given = delim != 0;
  u->pad_no = pad == QVF_SV_NO;
  /* For sequential files 0 means no limit: qvf_end_record checks the length only when recl is
     positive. */
  u->recl = recl;
  u->nextrec = 1;
  return 0;
}

static int do_close(QvfStmt* st, QvfUnit* u, const int32_t* spec, int nspec) {
  int status = 0;
  for (int i = 0; i < nspec; i++) {
    const int32_t* e = spec + 2 + 3 * i;
    if (e[0] != 48) continue;
    status = spec_code(e);
    /* Checked before the unit is looked at, so a wrong STATUS= fails even when nothing is
       connected. */
    if (status != QVF_SV_KEEP && status != QVF_SV_DELETE) {
      qvf_fail(st, QVF_E_BAD_SPEC, NULL);
      return -1;
    }
  }
  if (!u || !u->connected) return 0;
  /* The scratch file's name was removed when it was opened, so there is nothing left to keep. */
  if (status == QVF_SV_KEEP && u->scratch) {
    qvf_fail(st, QVF_E_CONFLICT, NULL);
    return -1;
  }
  /* A record still in the buffer that cannot be written out is lost: the
   * CLOSE fails (a unit being deleted loses nothing). */
  int e = status == QVF_SV_DELETE ? 0 : unit_flush_error(u);
  if (e) {
    qvf_fail(st, QVF_E_SYSTEM, strerror(e));
    /* The unit is released even though the CLOSE failed, so its number can be used again. */
    unit_disconnect(u, 0);
    return -1;
  }
  unit_disconnect(u, status == QVF_SV_DELETE && !u->is_std);
  return 0;
}

static int do_inquire(QvfStmt* st, int32_t unit, int by_unit, const int32_t* spec, int nspec) {
  QvfUnit* u = NULL;
  char* name = NULL;
  int exist;
  if (by_unit) {
    u = unit >= 0 ? qvf_unit_find(unit) : NULL;
    /* A unit that was closed is still in the list; for INQUIRE it counts as not connected. */
    if (u && !u->connected) u = NULL;
    /* Any non-negative number is a unit that exists, connected or not. */
    exist = unit >= 0;
  } else {
    for (int i = 0; i < nspec; i++)
      if (spec[2 + 3 * i] == 16) name = spec_text(spec + 2 + 3 * i);
    if (!name) {
      qvf_fail(st, QVF_E_BAD_NAME, NULL);
      return -1;
    }
    struct stat sb;
    exist = stat(name, &sb) == 0;
    for (QvfUnit* o = qvf_run.units; o; o = o->next)
      if (o->connected && o->name && !o->scratch && strcmp(o->name, name) == 0) u = o;
  }
  for (int i = 0; i < nspec; i++) {
    const int32_t* e = spec + 2 + 3 * i;
    const char* fmtd = u ? (u->unformatted ? "UNFORMATTED" : "FORMATTED") : "UNDEFINED";
    switch (e[0]) {
    case 15: put_int(e, exist); break;
    case 35: put_int(e, u != NULL); break;
    case 23: put_int(e, by_unit ? (u && !u->scratch) : 1); break;
    case 33: put_int(e, u ? u->number : -1); break;
    /* A connection without a limit reports the largest 32-bit integer, an unconnected one -1. */
    case 42: put_int(e, u ? (u->recl > 0 ? u->recl : 2147483647) : -1); break;
    case 26: put_int(e, u && u->direct ? u->nextrec : 0); break;
    case 22:
      if (u && u->name && !u->scratch) put_text(e, u->name);
      else if (!by_unit && name) put_text(e, name);
      else put_text(e, "");
      break;
    case 1: put_text(e, u ? (u->direct ? "DIRECT" : "SEQUENTIAL") : "UNDEFINED"); break;
    case 2: put_text(e, u ? (u->can_read && u->can_write ? "READWRITE" : u->can_read ? "READ" : "WRITE") : "UNDEFINED"); break;
    case 7: put_text(e, u && !u->unformatted ? (u->blank_zero ? "ZERO" : "NULL") : "UNDEFINED"); break;
    case 10: put_text(e, u && !u->unformatted ? QvfSpecValueText(u->delim) : "UNDEFINED"); break;
    case 36: put_text(e, u && !u->unformatted ? (u->pad_no ? "NO" : "YES") : "UNDEFINED"); break;
    case 37:
      /* The end of the file outranks the position given at OPEN or set by REWIND, since reads or
         ENDFILE have moved on from that. */
      put_text(e, !u || u->direct ? "UNDEFINED"
                  : u->at_endfile ? "APPEND"
                  : u->posmode    ? QvfSpecValueText(u->posmode)
                                  : "ASIS");
      break;
    case 18: put_text(e, fmtd); break;
    case 19: put_text(e, u ? (u->unformatted ? "NO" : "YES") : "UNKNOWN"); break;
    case 49: put_text(e, u ? (u->unformatted ? "YES" : "NO") : "UNKNOWN"); break;
    case 11: put_text(e, u ? (u->direct ? "YES" : "NO") : "UNKNOWN"); break;
    case 46: put_text(e, u ? (u->direct ? "NO" : "YES") : "UNKNOWN"); break;
    case 39:
    case 52:
    case 40: {
      int r, w;
      /* A connected unit answers from its open mode. For a file that is merely named, access tells
         what this process may do with it. */
      if (u) r = u->can_read, w = u->can_write;
      else if (!by_unit && name && exist) r = access(name, R_OK) == 0, w = access(name, W_OK) == 0;
      else {
        put_text(e, "UNKNOWN");
        break;
      }
      put_text(e, (e[0] == 39 ? r : e[0] == 52 ? w : r && w) ? "YES" : "NO");
      break;
    }
    default: break;
    }
  }
  free(name);
  return 0;
}

static int do_backspace(QvfStmt* st, QvfUnit* u) {
  if (u->is_std) return 0;
  /* The position is no longer the one OPEN or REWIND established, so INQUIRE falls back to its
     other answers. */
  u->posmode = 0;
  if (u->direct) {
    qvf_fail(st, QVF_E_NOT_SUPPORTED, NULL);
    return -1;
  }
  if (u->unformatted) return qvf_ufmt_backspace(st, u);
  end_partial(u);
  fflush(u->fp);
  u->rec_kept = 0;
  if (u->at_endfile) {
    /* At the end of the file the step goes back over the endfile record only; the next BACKSPACE
       reaches the last data record. */
    u->at_endfile = 0;
    fseek(u->fp, 0, SEEK_CUR);
    u->last_write = 0;
    return 0;
  }
  long p = ftell(u->fp);
  if (p <= 0) {
    u->last_write = 0;
    return 0;
  }
  /* the record before p ends with the newline at p - 1; its start is
   * after the newline before that */
  int fd = fileno(u->fp);
  /* The search leaves out the newline at p - 1. In "ab\ncd\n" p is 6, so bytes 0 to 4 are
     searched, the newline at 2 is found and start becomes 3. With no newline before it, the record
     starts at 0. */
  long q = p - 1, start = 0;
  char buf[4096];
  while (q > 0) {
    long from = q - (long)sizeof buf;
    if (from < 0) from = 0;
    /* pread does not move the file's position, but it sees only what has reached the file, hence
       the flush above. */
    ssize_t n = pread(fd, buf, (size_t)(q - from), from);
    if (n <= 0) break;
    long j;
    for (j = from + n - 1; j >= from; j--)
      if (buf[j - from] == '\n') break;
    if (j >= from) {
      start = j + 1;
      break;
    }
    /* No newline in this block, so the search goes on with up to 4096 bytes before it. */
    q = from;
  }
  fseek(u->fp, start, SEEK_SET);
  u->last_write = 0;
  return 0;
}

static int do_endfile(QvfStmt* st, QvfUnit* u) {
  if (u->is_std) return 0;
  if (u->direct) {
    qvf_fail(st, QVF_E_NOT_SUPPORTED, NULL);
    return -1;
  }
  end_partial(u);
  fflush(u->fp);
  fseek(u->fp, 0, SEEK_CUR);
  long p = ftell(u->fp);
  /* Cutting is the whole purpose here, so a failure is reported, whereas prepare_write writes on. */
  if (p >= 0 && ftruncate(fileno(u->fp), p) != 0) {
    qvf_fail(st, QVF_E_SYSTEM, strerror(errno));
    return -1;
  }
  /* A read that follows meets the end at once, and a BACKSPACE takes back just this mark. */
  u->at_endfile = 1;
  u->last_write = 0;
  u->rec_kept = 0;
  return 0;
}

int32_t qvf_iocmd(int32_t unit, int32_t command, const int32_t* spec, uint32_t flags, int32_t* iostat) {
  qvf_units_init();
  /* An unknown command still gets a statement, so that the default case below has somewhere to
     record its error. */
  QvfStmt* st = qvf_stmt_new(command >= 0 && command <= 5 ? ST_OPEN + command : ST_OPEN);
  if (!st) {
    if (iostat) *iostat = QVF_E_NO_MEMORY;
    return RC_ERR;
  }
  st->flags = flags;
  st->iostat = iostat;
  st->unit_no = unit;
  /* A block whose first word is not 1, or whose count is outside 1 to 999, is treated as having no
     specifiers. */
  int nspec = (spec && spec[0] == 1 && spec[1] > 0 && spec[1] < 1000) ? spec[1] : 0;
  /* OPEN and INQUIRE look up the unit themselves, as they must also deal with file names. */
  QvfUnit* u = (command != 0 && command != 2) ? qvf_unit_find(unit) : NULL;
  /* Copied because CLOSE frees the unit's name before a failure is reported. */
  if (u && u->connected && u->name) st->fname = strdup(u->name);
  (void)cmd_names;
  switch (command) {
  case 0: do_open(st, unit, spec, nspec); break;
  case 1: do_close(st, u, spec, nspec); break;
  case 2: do_inquire(st, unit, (flags & QVF_F_QCOUNT) != 0, spec, nspec); break;
  case 3:
  case 4:
  case 5:
    if (unit < 0) {
      qvf_fail(st, QVF_E_BAD_UNIT, NULL);
      break;
    }
    if (!u || !u->connected) {
      if (command == 4) break; /* rewinding an unconnected unit does nothing */
      /* BACKSPACE and ENDFILE connect the default file when needed, as a READ or WRITE would. */
      u = qvf_unit_get(st, unit, 0);
      if (!u) break;
      if (!st->fname && u->name) st->fname = strdup(u->name);
    }
    if (command == 3) do_backspace(st, u);
    else if (command == 5) do_endfile(st, u);
    else if (!u->is_std) {
      /* An open record must be ended first, or its bytes would later be written at the start of
         the file. */
      end_partial(u);
      fflush(u->fp);
      rewind(u->fp);
      u->at_endfile = 0;
      u->last_write = 0;
      u->rec_kept = 0;
      u->posmode = QVF_SV_REWIND;
    }
    break;
  default: qvf_fail(st, QVF_E_BAD_BLOCK, NULL); break;
  }
  /* The handlers' own results are not used: failures are kept in st, from which this makes the
     return code, so it must run before st is freed. */
  int rc = qvf_finish(st);
  qvf_stmt_free(st);
  return rc;
}

int32_t _qvfIOCmd(int32_t unit, int32_t command, const int32_t* spec, int32_t flags, int32_t* iostat) {
  return qvf_iocmd(unit, command, spec, (uint32_t)flags, iostat);
}
