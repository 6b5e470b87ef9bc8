/* The run-time descriptor that compiled code keeps for pointers,
 * allocatable arrays, sections passed to procedures and array arguments of
 * the run-time library; the library reads and writes it in place.  Fields
 * are little-endian; the dimensions are stored from the last Fortran
 * dimension to the first, and the address of element (i1, ..., in) is the
 * data address + RVO + the sum of ik * MPk. */
#ifndef YF90_RUNTIME_RTD_H
#define YF90_RUNTIME_RTD_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  RTD_SCALAR = 2,
  RTD_ARRAY = 3,
  RTD_DERIVED = 4,
  /* Flags bits. */
  RTD_IS_ALLOCATED = 0x80,
  RTD_IS_ASSOCIATED = 0x40,
  RTD_OK_TO_DEALLOCATE = 0x20,
  RTD_PADDED = 0x04,
  /* DataType codes by the element's type. */
  RTD_DT_OTHER = 0,
  RTD_DT_DERIVED = 1,
  RTD_DT_CHARACTER = 2,
  RTD_DT_MBCS = 10,
  RTD_DT_INTEGER = 13,
  RTD_DT_REAL = 14,
  RTD_DT_COMPLEX = 15,
  RTD_DT_LOGICAL = 16,
  RTD_DT_POINTER = 17,
  /* The descriptor of the fixed form that some library arguments take:
   * the size of a rank-1 descriptor. */
  RTD_FIXED_FORM_SIZE = 32
};

/* The byte size of a descriptor of rank n: 20 + 12n for an array, 8 for a
 * scalar. */
#define RTD_SIZE(n) ((n) > 0 ? 20 + 12 * (n) : 8)

typedef struct {
  int32_t lb; /* lower bound */
  int32_t ex; /* extent */
  int32_t mp; /* distance in bytes between consecutive elements */
} rtd_dim;

typedef struct {
  uint8_t desc_type;
  uint8_t data_type;
  uint8_t flags;
  uint8_t reserved;
  int32_t length;
  int32_t rank;
  int32_t rvo;
  rtd_dim dim[]; /* rank entries; dim[0] is the last Fortran dimension */
} rtd;

/* ALLOCATE: the product of max(EX, 0) over the dimensions times Length (for
 * rank 0 the entity's size *SIZE) bytes, taken from malloc (DEALLOCATE calls
 * free); at least one byte is taken, so that a zero-sized object has an
 * address.  On success Flags gains IsAllocated, IsAssociated and
 * OKtoDeallocate.  0 when the size does not fit in 32 bits or the memory
 * cannot be had. */
void* allocate3_(rtd* d, const int32_t* size);

/* An ALLOCATE or DEALLOCATE failure without STAT=: reports the statement's
 * file and line on standard error and ends the program with status 2. */
void _allocateerror(const char* file, const int32_t* line, const int32_t* code, const int32_t* length);

/* The storage of a large temporary of the compiled code, which the back
 * end takes from the heap instead of the machine stack: SIZE bytes (at
 * least one), aligned as malloc aligns.  When the memory cannot be had,
 * the program ends with a message on standard error and status 2 (never a
 * null address that the code would write through).  _qvfTempFree gives a
 * block back (a null address is passed over). */
void* _qvfTempGet(uint32_t size);
void _qvfTempFree(void* block);

/* A temporary of run-time size that the compiled code allocates before a
 * statement: like _qvfTempGet, its storage zeroed (a derived-type value's
 * pointer components start disassociated). */
void* _qvfTempGetZero(uint32_t size);

/* The byte size of a temporary of run-time size, one factor at a time:
 * A * B, a negative B (an empty extent) counting as 0.  A size that no
 * 32-bit process can have, or that the heap cannot give now, ends the
 * program with _qvfTempGet's message and status 2, before the storage is
 * taken: the product never wraps to a small block, and the allocation
 * that follows (which the compiled code does not test) gets its block. */
uint32_t _qvfTempSize(uint32_t a, int32_t b);
/* The product a * b (a negative b counts as 0) of the size of an automatic
 * object; one that 32 bits cannot hold ends the program with its message. */
uint32_t _qvfAutoSize(uint32_t a, int32_t b);

/* 1 when A and B describe arrays of the same rank whose extents and
 * multipliers agree and no extent is 0, else 0. */
int32_t rtdcompare_(const rtd* a, const rtd* b);

/* After a pointer P is associated with a section of its target T: clears
 * P's OKtoDeallocate unless the section covers the whole of T. */
void rtdcomparep_(rtd* p, const rtd* t);

/* Prints the descriptor on standard error. */
void dumprtd_(const rtd* d);

#ifdef __cplusplus
}
#endif

/* The same fields reached as 32-bit words, for the I/O items. */
/* byte 0: kind (2 scalar, 3 array, 4 derived type); byte 1: element type;
 * byte 2: flags; byte 3: 1 */
#define RTD_LENGTH(d) ((d)[1])           /* element length in bytes */
#define RTD_RANK(d) ((d)[2])
#define RTD_RVO(d) ((d)[3])              /* offset of the element with all subscripts 0 */
#define RTD_LB(d, k) ((d)[4 + 3 * ((k) - 1)])      /* stored dimension k, from 1 */
#define RTD_EX(d, k) ((d)[4 + 3 * ((k) - 1) + 1])
#define RTD_MP(d, k) ((d)[4 + 3 * ((k) - 1) + 2])
#define RTD_MAX_RANK 15

/* The number of elements, or -1 when the descriptor is not sound. */
static inline int64_t rtd_count(const int32_t* d) {
  if (!d || RTD_RANK(d) < 0 || RTD_RANK(d) > RTD_MAX_RANK) return -1;
  int64_t n = 1;
  for (int32_t k = 1; k <= RTD_RANK(d); k++) {
    if (RTD_EX(d, k) < 0) return -1;
    n *= RTD_EX(d, k);
    if (n > 0x7fffffff) return -1;
  }
  return n;
}

/* The byte offset of element i (from 0, Fortran order) from the first. */
static inline int64_t rtd_offset(const int32_t* d, int64_t i) {
  int64_t off = 0;
  for (int32_t k = RTD_RANK(d); k >= 1; k--) {
    int32_t ex = RTD_EX(d, k);
    off += (i % ex) * (int64_t)RTD_MP(d, k);
    i /= ex;
  }
  return off;
}
#endif
