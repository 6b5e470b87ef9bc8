// Literal conversion: INTEGER literal digits into INTEGER(8), typeless
// (binary, octal, hexadecimal) digits into the bytes of a target type, and
// the iteration counts of implied-DO ranges with a REAL, INTEGER(8) or
// REAL(16) variable.  The REAL literal texts are converted by
// text_to_real4/8/16 (sema/semfold.h).  Every argument is passed by
// address; each routine writes a status and logs nothing.
//
// Status: 0 success; 1 digits or bits that do not fit the target; 2 the
// INTEGER text is exactly 9223372036854775808; 3 decimal overflow.
#pragma once
#include <cstdint>

// The digits of an INTEGER literal as two words, the most significant first.
void text_to_int8(const char* digits, const int32_t* count, int32_t result[2], int32_t* status);

// Right-justified byte packers (leading bytes zero) and the left-justified
// character packer (trailing blanks), with 1, 3 or 4 bits per digit.
void boz_digits_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                         const int32_t* bits_per_digit, int32_t* status);
void boz_digits_to_chars(const char* digits, const int32_t* count, void* target, const int32_t* size,
                         const int32_t* bits_per_digit, int32_t* status);
void boz_binary_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                         int32_t* status);
void boz_octal_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                        int32_t* status);
void boz_hex_to_bytes(const char* digits, const int32_t* count, void* target, const int32_t* size,
                      int32_t* status);

// The typeless-literal kernels of fold_kernel_table, f_boz_<radix>_<target>.
#define BOZ_KERNEL(l, t) \
  void f_boz_##l##_##t(const char* digits, const int32_t* count, void* target, const int32_t* size, int32_t* status);
#define BOZ_KERNELS(l)                                                                                    \
  BOZ_KERNEL(l, i1) BOZ_KERNEL(l, i2) BOZ_KERNEL(l, i4) BOZ_KERNEL(l, i8) BOZ_KERNEL(l, r4) BOZ_KERNEL(l, r8) \
      BOZ_KERNEL(l, r16) BOZ_KERNEL(l, z8) BOZ_KERNEL(l, z16) BOZ_KERNEL(l, z32) BOZ_KERNEL(l, c)
BOZ_KERNELS(b)
BOZ_KERNELS(o)
BOZ_KERNELS(z)
#undef BOZ_KERNELS
#undef BOZ_KERNEL

// Iteration counts: (end - start + step) / step truncated, 0 when negative
// or when the step is zero, -1 above 2147483647.  INTEGER(8) values in the
// two-word form, REAL(16) values as double-doubles.
void trip_count_r4(const float* start, const float* end, const float* step, int32_t* count);
void trip_count_r8(const double* start, const double* end, const double* step, int32_t* count);
void f_lus_i8(const void* start, const void* end, const void* step, int32_t* count);
void f_lus_r16(const void* start, const void* end, const void* step, int32_t* count);
