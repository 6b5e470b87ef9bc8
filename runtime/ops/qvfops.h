/* Element operations of the Fortran run-time library that the compiler also
 * calls while it folds constants: powers, bit fields and shifts, character
 * comparison and assignment, the internal list-directed READ of REAL text,
 * AINT, ANINT, NINT, DIM, SIGN, MOD, MODULO, INDEX, SELECTED_INT_KIND,
 * SELECTED_REAL_KIND, and the REAL(16) arithmetic.
 *
 * One plain C source serves the compiler (built for the host) and the
 * run-time library (built for the i386 target), so that a value folded at
 * compile time is the value the program computes.  It is built with
 * -ffp-contract=off and without fast-math (on i386 also -msse2
 * -mfpmath=sse), and no operation traps or is undefined:
 *   - integer division by zero gives 0, the most negative value divided by
 *     -1 gives itself, MOD and MODULO by 0 or -1 give 0;
 *   - a shift by the width or more gives 0;
 *   - a REAL value outside the INTEGER(4) range, or a NaN, converts to
 *     -2147483648;
 *   - integer 0 to a negative power gives 0;
 *   - REAL overflow and division by zero give the IEEE values.
 *
 * Every operand is passed by address.  REAL(16) is a double-double: the
 * larger REAL(8) first, then the smaller, their sum the value (qvf_r16). */
#ifndef YF90_RUNTIME_QVFOPS_H
#define YF90_RUNTIME_QVFOPS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct { float re, im; } qvf_z8;
typedef struct { double re, im; } qvf_z16;
typedef struct { double hi, lo; } qvf_r16;
typedef struct { qvf_r16 re, im; } qvf_z32;

/* Powers with an INTEGER(4) exponent. */
int32_t qvf_pow_i4(const int32_t* base, const int32_t* exponent);
int64_t qvf_pow_i8(const int64_t* base, const int32_t* exponent);
float qvf_pow_r4(const float* base, const int32_t* exponent);
double qvf_pow_r8(const double* base, const int32_t* exponent);
qvf_r16 qvf_pow_r16(const qvf_r16* base, const int32_t* exponent);
qvf_z8 qvf_pow_z8(const qvf_z8* base, const int32_t* exponent);
qvf_z16 qvf_pow_z16(const qvf_z16* base, const int32_t* exponent);
qvf_z32 qvf_pow_z32(const qvf_z32* base, const int32_t* exponent);

/* Bit fields and shifts on INTEGER(4). */
int32_t qvf_ibits(const int32_t* i, const int32_t* pos, const int32_t* len);
int32_t qvf_ishft(const int32_t* i, const int32_t* shift);
int32_t qvf_ishftc(const int32_t* i, const int32_t* shift, const int32_t* size);

/* Character comparison (0 when equal, the shorter padded with blanks;
 * otherwise -1 or 1 by the first differing unsigned code) and assignment
 * (the target filled from the source, padded with blanks). */
int32_t qvf_char_cmp(const char* a, const int32_t* la, const char* b, const int32_t* lb);
void qvf_char_assign(char* target, const int32_t* lt, const char* source, const int32_t* ls);

/* Internal list-directed READ of one REAL item: begin on an internal file
 * of one record, transfer an item of kind 4, 8 or 16 (size 4, 8, 16 bytes),
 * end the statement.  A field that is not a number leaves the item 0. */
void qvf_ird_begin(const char* record, const int32_t* length);
void qvf_ird_real(void* item, const int32_t* kind, const int32_t* size);
void qvf_ird_end(void);

/* AINT, ANINT (results REAL(8)) and NINT. */
double qvf_aint_r4(const float* a);
double qvf_aint_r8(const double* a);
double qvf_anint_r4(const float* a);
double qvf_anint_r8(const double* a);
int32_t qvf_nint_r4(const float* a);
int32_t qvf_nint_r8(const double* a);

/* DIM, SIGN, MOD, MODULO. */
int32_t qvf_dim_i4(const int32_t* a, const int32_t* b);
float qvf_dim_r4(const float* a, const float* b);
double qvf_dim_r8(const double* a, const double* b);
int32_t qvf_sign_i4(const int32_t* a, const int32_t* b);
float qvf_sign_r4(const float* a, const float* b);
double qvf_sign_r8(const double* a, const double* b);
float qvf_mod_r4(const float* a, const float* p);
double qvf_mod_r8(const double* a, const double* p);
int16_t qvf_modulo_i2(const int16_t* a, const int16_t* p);
int32_t qvf_modulo_i4(const int32_t* a, const int32_t* p);
float qvf_modulo_r4(const float* a, const float* p);
double qvf_modulo_r8(const double* a, const double* p);

/* INDEX(STRING, SUBSTRING, BACK): the position, 0 when not found. */
int32_t qvf_index(const char* string, const char* substring, const int32_t* back, const int32_t* lstring,
                  const int32_t* lsubstring, const int32_t* unused);

/* SELECTED_INT_KIND(R) and SELECTED_REAL_KIND(P, R); an absent argument is
 * a null address. */
int32_t qvf_selected_int_kind(const int32_t* r);
int32_t qvf_selected_real_kind(const int32_t* p, const int32_t* r);

/* REAL(16) arithmetic (double-double). */
qvf_r16 qvf_r16_add(const qvf_r16* a, const qvf_r16* b);
qvf_r16 qvf_r16_sub(const qvf_r16* a, const qvf_r16* b);
qvf_r16 qvf_r16_mul(const qvf_r16* a, const qvf_r16* b);
qvf_r16 qvf_r16_div(const qvf_r16* a, const qvf_r16* b);
qvf_r16 qvf_r16_neg(const qvf_r16* a);
/* -1, 0 or 1; 2 when either is a NaN (unordered). */
int32_t qvf_r16_cmp(const qvf_r16* a, const qvf_r16* b);
qvf_r16 qvf_r16_from_r8(const double* x);
qvf_r16 qvf_r16_from_i8(const int64_t* x);
double qvf_r16_to_r8(const qvf_r16* x);
float qvf_r16_to_r4(const qvf_r16* x);
/* Truncated toward zero; NaN or out of range gives INT64_MIN. */
int64_t qvf_r16_to_i8(const qvf_r16* x);

#ifdef __cplusplus
}
#endif
#endif
