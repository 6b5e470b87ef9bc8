/* Allocation and comparison of run-time descriptors. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/rtd.h"

void* allocate3_(rtd* d, const int32_t* size) {
  uint64_t bytes;
  /* A scalar's descriptor is 8 bytes: it has no Rank to read.  Derived-type
   * scalars and arrays share DescType 4; an array's pointee has deferred
   * shape and comes with size 0, a scalar of derived type (which has at
   * least one component) with its non-zero size. */
  int is_array = d->desc_type == RTD_ARRAY || (d->desc_type == RTD_DERIVED && (!size || *size == 0));
  if (is_array && d->rank > 0) {
    if (d->length < 0) return 0;
    bytes = (uint64_t)d->length;
    for (int32_t k = 0; k < d->rank; k++) {
      int32_t ex = d->dim[k].ex;
      bytes *= (uint64_t)(ex > 0 ? ex : 0);
      if (bytes > UINT32_MAX) return 0;
    }
  } else {
    int32_t s = size ? *size : d->length;
    if (s < 0) return 0;
    bytes = (uint64_t)s;
  }
  void* p = malloc(bytes ? (size_t)bytes : 1);
  if (!p) return 0;
  d->flags |= RTD_IS_ALLOCATED | RTD_IS_ASSOCIATED | RTD_OK_TO_DEALLOCATE;
  return p;
}

void _allocateerror(const char* file, const int32_t* line, const int32_t* code, const int32_t* length) {
  int32_t len = file && length ? *length : 0;
  int32_t c = code ? *code : 0;
  /* Code 2 is the status of an ALLOCATE of what is allocated and of a
   * DEALLOCATE of what is not (or not by ALLOCATE): the call does not say
   * which statement failed. */
  const char* what = c == 2 ? "already allocated (ALLOCATE) or not deallocatable (DEALLOCATE)"
                     : c == 1 ? "not enough memory" : "allocation failed";
  fflush(stdout);
  fprintf(stderr, "\"%.*s\", line %d: ALLOCATE/DEALLOCATE error %d: %s\n", len > 0 ? (int)len : 0,
          file ? file : "", line ? (int)*line : 0, (int)c, what);
  exit(2);
}

/* Run-time error 24 ("out of memory") of the I/O conditions' table. */
static void temp_fail(uint64_t size) {
  fflush(stdout);
  fprintf(stderr, "yf90: run-time error 24: out of memory (a temporary or automatic object of %llu bytes)\n",
          (unsigned long long)size);
  exit(2);
}

void* _qvfTempGet(uint32_t size) {
  void* p = malloc(size ? (size_t)size : 1);
  if (!p) temp_fail(size);
  return p;
}

void _qvfTempFree(void* block) { free(block); }

void* _qvfTempGetZero(uint32_t size) {
  void* p = _qvfTempGet(size);
  memset(p, 0, size ? (size_t)size : 1);
  return p;
}

uint32_t _qvfTempSize(uint32_t a, int32_t b) {
  uint64_t bytes = (uint64_t)a * (uint64_t)(b > 0 ? b : 0);
  if (bytes > UINT32_MAX || (size_t)bytes != bytes) temp_fail(bytes);
  free(_qvfTempGet((uint32_t)bytes));
  return (uint32_t)bytes;
}

uint32_t _qvfAutoSize(uint32_t a, int32_t b) {
  uint64_t bytes = (uint64_t)a * (uint64_t)(b > 0 ? b : 0);
  if (bytes > UINT32_MAX) temp_fail(bytes);
  return (uint32_t)bytes;
}

static int same_shape(const rtd* a, const rtd* b) {
  if (a->rank != b->rank) return 0;
  for (int32_t k = 0; k < a->rank; k++) {
    if (a->dim[k].ex != b->dim[k].ex || a->dim[k].mp != b->dim[k].mp || a->dim[k].ex <= 0) return 0;
  }
  return 1;
}

int32_t rtdcompare_(const rtd* a, const rtd* b) { return same_shape(a, b); }

void rtdcomparep_(rtd* p, const rtd* t) {
  if (!same_shape(p, t)) p->flags &= (uint8_t)~RTD_OK_TO_DEALLOCATE;
}

void dumprtd_(const rtd* d) {
  fprintf(stderr, "RTD DescType=%u DataType=%u Flags=0x%02X Reserved=%u Length=%d", d->desc_type, d->data_type,
          d->flags, d->reserved, (int)d->length);
  if (d->desc_type == RTD_SCALAR) {
    fprintf(stderr, "\n");
    return;
  }
  fprintf(stderr, " Rank=%d RVO=%d\n", (int)d->rank, (int)d->rvo);
  for (int32_t k = 0; k < d->rank; k++) {
    fprintf(stderr, "  dim %d: LB=%d EX=%d MP=%d\n", (int)(d->rank - k), (int)d->dim[k].lb, (int)d->dim[k].ex,
            (int)d->dim[k].mp);
  }
}
