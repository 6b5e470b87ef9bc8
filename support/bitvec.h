// Bit vectors (sets of n bits in a lifetime) and byte vectors (plain arrays
// of small values in the optimizer's lifetime "asti_i").
//
// Bit i lies in byte i / 8 under the mask 0x80 >> (i % 8).  The data has
// n / 8 + 1 bytes, so the last byte always has spare bits (a whole spare
// byte when n is a multiple of 8).
#pragma once
#include <cstdint>

struct BIT_VECTOR {
  int32_t nbits;
  unsigned char* data;
};

BIT_VECTOR* CreateBitVector(int32_t nbits, int32_t lifetime);
void CopyBitVector(BIT_VECTOR* dest, const BIT_VECTOR* src);
void ClearBitVector(BIT_VECTOR* v);
void ComplementBitVector(const BIT_VECTOR* src, BIT_VECTOR* dest);
void AndBitVector(const BIT_VECTOR* a, const BIT_VECTOR* b, BIT_VECTOR* result);
void OrBitVector(const BIT_VECTOR* a, const BIT_VECTOR* b, BIT_VECTOR* result);
int EqualBitVector(const BIT_VECTOR* a, const BIT_VECTOR* b);
int EmptyBitVector(const BIT_VECTOR* v);

unsigned char* CreateByteVector(int32_t length);
void FreeByteVector(unsigned char* v);
int32_t SetByteVector(unsigned char* v, int32_t index, int32_t value);
int32_t GetByteVector(const unsigned char* v, int32_t index);
void PrintByteVector(const unsigned char* v, int32_t length);
void TestByteVector();
