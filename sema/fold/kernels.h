// The constant arithmetic kernels: one table, fold_kernel_table, of 229
// routines that fold operations and conversions element by element over
// vectors of constant values in the value table.
//
//   slots   0 to  74  operator kernels, 15 x row + operator column
//   slots  75 to 195  conversions, 75 + 11 x source column + target column
//   slots 196 to 228  typeless literals, 196 + 11 x radix row + target column
//
// Element forms are the value table's: INTEGER(8) and LOGICAL(8) two 32-bit
// words, the most significant first; REAL(16) a double-double (the larger
// REAL(8) first, then the smaller, each in processor order); COMPLEX the
// real part, then the imaginary part.  Equality and ordering results are
// LOGICAL(4) words.  Every argument is passed by address.  No kernel traps:
// integer arithmetic wraps, a zero divisor gives 0, the most negative value
// divided by -1 gives itself, and REAL overflow gives IEEE values.
#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/ops/qvfops.h"

// Operator kernel: first operand, second operand, result, count, first
// stride, second stride (0 scalar, 1 array), operator code (AST kind).
using FoldOpKernel = void (*)(const void* a, const void* b, void* result, const int32_t* count,
                              const int32_t* stride_a, const int32_t* stride_b, const int32_t* op);
// Conversion kernel: source, source count, target, target count.
using FoldCvtKernel = void (*)(const void* source, const int32_t* source_count, void* target,
                               const int32_t* target_count);
// Typeless-literal kernel: digits, digit count, target, target size, status.
using FoldBozKernel = void (*)(const char* digits, const int32_t* count, void* target, const int32_t* size,
                               int32_t* status);

// One slot: the kernel of its region (the other two are null) and its name.
struct FoldKernel {
  FoldOpKernel op;
  FoldCvtKernel cvt;
  FoldBozKernel boz;
  const char* name;
};

constexpr int FOLD_KERNEL_SLOTS = 229;
constexpr int FOLD_CVT_BASE = 75;
constexpr int FOLD_BOZ_BASE = 196;
extern const FoldKernel fold_kernel_table[FOLD_KERNEL_SLOTS];
// The row of each operator code 0 to 26 (0 for codes without a kernel).
extern const int32_t fold_operator_row[27];
// The operator column of a type and kind: fold_operator_column[type * 17 + kind].
extern const uint8_t fold_operator_column[10 * 17];

// Operator column of a type_kind (0 for any other).
int fold_column_of(int32_t type_kind);
// Calls the operator kernel of an operator code and a type_kind.
void fold_operation(int32_t op, int32_t type_kind, const void* a, const void* b, void* result, int32_t count,
                    int32_t stride_a, int32_t stride_b);
// Calls the conversion kernel between two value columns (0 to 10).
void fold_convert(int source_column, int target_column, const void* source, int32_t source_count, void* target,
                  int32_t target_count);

// The fillers: each stops the compiler.
void SemExpBadOperation(const void*, const void*, void*, const int32_t*, const int32_t*, const int32_t*,
                        const int32_t*);
void SemExpBadConversion(const void*, const int32_t*, void*, const int32_t*);

// The INTEGER(8) conversions of the conversion kernels, in the two-word form.
// r8_to_i8 truncates toward zero; a NaN or a magnitude of 2**63 or more
// gives the most negative value.
void r8_to_i8(const double* x, int32_t result[2]);
void i8_to_r8(const int32_t value[2], double* result);

// Loads and stores of the two-word INTEGER(8) and the double-double forms.
inline int64_t load_i8(const void* p) {
  uint32_t w[2];
  std::memcpy(w, p, 8);
  return static_cast<int64_t>((static_cast<uint64_t>(w[0]) << 32) | w[1]);
}
inline void store_i8(void* p, int64_t v) {
  uint32_t w[2] = {static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32), static_cast<uint32_t>(v)};
  std::memcpy(p, w, 8);
}
inline qvf_r16 load_r16(const void* p) {
  qvf_r16 v;
  std::memcpy(&v.hi, p, 8);
  std::memcpy(&v.lo, static_cast<const char*>(p) + 8, 8);
  return v;
}
inline void store_r16(void* p, qvf_r16 v) {
  std::memcpy(p, &v.hi, 8);
  std::memcpy(static_cast<char*>(p) + 8, &v.lo, 8);
}
