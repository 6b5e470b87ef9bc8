/* The profiling entries of instrumented programs.
 *
 * profinit(n, statement counters, exit counters, counters, name) records a
 * procedure's counter array the first time the procedure runs; profput(file,
 * counters) writes every recorded array to the profile data file, which the
 * compiler reads back under -quseprofile.  The file, 32-bit little-endian
 * words:
 *   header (20 bytes): record count, total counters, name pool size, 0, 0
 *   one 28-byte record per procedure: name offset in the pool, statement
 *     counters, exit counters, first counter (in words from the end of the
 *     pool), counter count, 0, 0
 *   the name pool: NUL-terminated names
 *   the counters, procedure after procedure
 * The file is written whole under a temporary name beside it and renamed
 * into place, so that a run that fails leaves the old file or none. */
#define _DEFAULT_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct prof_proc {
  struct prof_proc* next;
  int32_t* counters;
  int32_t count, stmt_counters, exit_counters;
  char* name;
};

static struct prof_proc* prof_first;
static struct prof_proc** prof_tail = &prof_first;

static char* prof_text(const char* s, int32_t len) {
  if (len < 0) len = 0;
  while (len > 0 && s[len - 1] == ' ') len--;
  char* c = malloc((size_t)len + 1);
  if (!c) return NULL;
  memcpy(c, s, (size_t)len);
  c[len] = 0;
  return c;
}

void profinit(const int32_t* n, const int32_t* stmt_counters, const int32_t* exit_counters, int32_t* counters,
              const char* name, int32_t lname) {
  struct prof_proc* p = calloc(1, sizeof *p);
  if (!p) return;
  p->name = prof_text(name, lname);
  if (!p->name) {
    free(p);
    return;
  }
  p->counters = counters;
  p->count = *n > 0 ? *n : 0;
  p->stmt_counters = *stmt_counters;
  p->exit_counters = *exit_counters;
  *prof_tail = p;
  prof_tail = &p->next;
}

static void put_word(unsigned char* b, uint32_t v) {
  b[0] = (unsigned char)v;
  b[1] = (unsigned char)(v >> 8);
  b[2] = (unsigned char)(v >> 16);
  b[3] = (unsigned char)(v >> 24);
}

static int write_all(int fd, const unsigned char* b, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, b, n);
    if (w <= 0) return -1;
    b += w;
    n -= (size_t)w;
  }
  return 0;
}

void profput(const char* file, int32_t* counters, int32_t lfile) {
  (void)counters;
  char* path = prof_text(file, lfile);
  if (!path || !*path) {
    free(path);
    return;
  }
  uint32_t records = 0, total = 0, pool = 0;
  for (struct prof_proc* p = prof_first; p; p = p->next) {
    records++;
    total += (uint32_t)p->count;
    pool += (uint32_t)strlen(p->name) + 1;
  }
  size_t size = 20 + 28 * (size_t)records + pool + 4 * (size_t)total;
  unsigned char* b = calloc(1, size);
  size_t tlen = strlen(path) + 16;
  char* tmp = malloc(tlen);
  if (!b || !tmp) {
    free(b);
    free(tmp);
    free(path);
    return;
  }
  put_word(b, records);
  put_word(b + 4, total);
  put_word(b + 8, pool);
  unsigned char* rec = b + 20;
  unsigned char* names = rec + 28 * (size_t)records;
  unsigned char* words = names + pool;
  uint32_t name_at = 0, first = 0;
  for (struct prof_proc* p = prof_first; p; p = p->next, rec += 28) {
    put_word(rec, name_at);
    put_word(rec + 4, (uint32_t)p->stmt_counters);
    put_word(rec + 8, (uint32_t)p->exit_counters);
    put_word(rec + 12, first);
    put_word(rec + 16, (uint32_t)p->count);
    size_t len = strlen(p->name) + 1;
    memcpy(names + name_at, p->name, len);
    name_at += (uint32_t)len;
    for (int32_t i = 0; i < p->count; i++) put_word(words + 4 * (size_t)(first + (uint32_t)i), (uint32_t)p->counters[i]);
    first += (uint32_t)p->count;
  }
  snprintf(tmp, tlen, "%s.XXXXXX", path);
  int fd = mkstemp(tmp);
  if (fd >= 0) {
    int bad = write_all(fd, b, size);
    if (close(fd) != 0) bad = -1;
    if (bad || rename(tmp, path) != 0) {
      unlink(tmp);
      fprintf(stderr, "yf90: run-time error: the profile data file %s could not be written\n", path);
    }
  } else {
    fprintf(stderr, "yf90: run-time error: the profile data file %s could not be written\n", path);
  }
  free(b);
  free(tmp);
  free(path);
}
