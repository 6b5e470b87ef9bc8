// Bit vectors and byte vectors.
//
// Whole-vector operations go a byte at a time over n / 8 + 1 bytes.  The
// complement covers only (n - 1) / 8 + 1 of them, so a spare byte (n a
// multiple of 8) stays zero, while the spare low bits of a partial last
// byte are complemented with the rest; equality and emptiness therefore
// look at the last byte through a mask of its real bits.
#include "support/bitvec.h"

#include <cstring>

#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// The bits that count in byte n / 8, by n % 8; for a spare byte all of it.
constexpr unsigned char kLastByteMask[8] = {255, 128, 192, 224, 240, 248, 252, 254};

size_t data_bytes(const BIT_VECTOR* v) { return (size_t)(v->nbits / 8 + 1); }

// Operands of a whole-vector operation exist and have one bit count;
// otherwise the operation would run past the shorter one.
bool same_shape(const char* op, const BIT_VECTOR* a, const BIT_VECTOR* b) {
  if (a && b && a->nbits == b->nbits) return true;
  INTERNAL_CHECK_REPORT("%s called with improper arguments.\n", op);
  return false;
}

}  // namespace

BIT_VECTOR* CreateBitVector(int32_t nbits, int32_t lifetime) {
  if (nbits < 0) {
    INTERNAL_CHECK_REPORT("CreateBitVector:  bit count %d is negative.\n", (int)nbits);
    nbits = 0;
  }
  BIT_VECTOR* v = static_cast<BIT_VECTOR*>(
      qrlalloc(sizeof(BIT_VECTOR), lifetime, __FILE__, __LINE__, "BIT_VECTOR"));
  v->nbits = nbits;
  v->data = static_cast<unsigned char*>(
      qrlcalloc((uint32_t)(nbits / 8 + 1), lifetime, __FILE__, __LINE__, "BIT_VECTOR_DATA"));
  return v;
}

void CopyBitVector(BIT_VECTOR* dest, const BIT_VECTOR* src) {
  if (!same_shape("CopyBitVector", dest, src)) return;
  memcpy(dest->data, src->data, data_bytes(src));
}

void ClearBitVector(BIT_VECTOR* v) { memset(v->data, 0, data_bytes(v)); }

void ComplementBitVector(const BIT_VECTOR* src, BIT_VECTOR* dest) {
  if (!same_shape("ComplementBitVector", src, dest)) return;
  size_t n = (size_t)((src->nbits - 1) / 8 + 1);
  for (size_t k = 0; k < n; ++k) dest->data[k] = (unsigned char)~src->data[k];
}

void AndBitVector(const BIT_VECTOR* a, const BIT_VECTOR* b, BIT_VECTOR* result) {
  if (!same_shape("AndBitVector", a, b) || !same_shape("AndBitVector", a, result)) return;
  for (size_t k = 0; k < data_bytes(a); ++k) result->data[k] = a->data[k] & b->data[k];
}

void OrBitVector(const BIT_VECTOR* a, const BIT_VECTOR* b, BIT_VECTOR* result) {
  if (!same_shape("OrBitVector", a, b) || !same_shape("OrBitVector", a, result)) return;
  for (size_t k = 0; k < data_bytes(a); ++k) result->data[k] = a->data[k] | b->data[k];
}

int EqualBitVector(const BIT_VECTOR* a, const BIT_VECTOR* b) {
  if (!same_shape("EqualBitVector", a, b)) return 0;
  size_t whole = (size_t)(a->nbits / 8);
  for (size_t k = 0; k < whole; ++k)
    if (a->data[k] != b->data[k]) return 0;
  unsigned char mask = kLastByteMask[a->nbits % 8];
  return (a->data[whole] & mask) == (b->data[whole] & mask) ? 1 : 0;
}

int EmptyBitVector(const BIT_VECTOR* v) {
  size_t whole = (size_t)(v->nbits / 8);
  for (size_t k = 0; k < whole; ++k)
    if (v->data[k]) return 0;
  return (v->data[whole] & kLastByteMask[v->nbits % 8]) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- byte vectors

unsigned char* CreateByteVector(int32_t length) {
  if (length < 0) {
    INTERNAL_CHECK_REPORT("CreateByteVector:  length %d is negative.\n", (int)length);
    return nullptr;
  }
  return static_cast<unsigned char*>(
      qrlcalloc((uint32_t)length, LT_ASTI_I, __FILE__, __LINE__, "char"));
}

void FreeByteVector(unsigned char* v) { qrlfree(v, __FILE__, __LINE__); }

int32_t SetByteVector(unsigned char* v, int32_t index, int32_t value) {
  if (!v) return -1;
  if (index < 0) {
    INTERNAL_CHECK_REPORT("SetByteVector:  negative index %d.\n", (int)index);
    return -1;
  }
  v[index] = (unsigned char)value;
  return value;
}

int32_t GetByteVector(const unsigned char* v, int32_t index) {
  if (!v) return -1;
  if (index < 0) {
    INTERNAL_CHECK_REPORT("GetByteVector:  negative index %d.\n", (int)index);
    return -1;
  }
  return v[index];
}

void PrintByteVector(const unsigned char* v, int32_t length) {
  if (!v) return;
  for (int32_t i = 0; i < length; ++i) {
    listing_printf(" %d ", v[i]);
    if ((i + 1) % 25 == 0) listing_printf("\n");
  }
  listing_printf("\n");
}

void TestByteVector() {
  const int32_t length = 101;
  unsigned char* first = CreateByteVector(length);
  unsigned char* second = CreateByteVector(length);
  for (int32_t i = 0; i < length; ++i) SetByteVector(first, i, i % 2 == 0 ? 1 : 0);
  PrintByteVector(first, length);
  for (int32_t i = 0; i < length; ++i) SetByteVector(second, i, GetByteVector(first, i));
  PrintByteVector(second, length);
  listing_printf("that's all folks\n");
  FreeByteVector(first);
  FreeByteVector(second);
}
