/* The run-time library's entries that compiled code calls besides the
 * intrinsic entries of the generated runtime/rtproto.h: exponentiation,
 * character operations, the bit-field entries, the character intrinsics
 * and the environment.
 *
 * Calling forms: the exponentiation and bit-field entries take every
 * operand by address.  The character operations and the character
 * intrinsics called with argument values take each string as (address,
 * length) by value, a character-valued result as a buffer in argument 0
 * (its length the caller's), and, after the n arguments, one hidden word
 * per argument: its length for a character argument, else 0. */
#ifndef YF90_RUNTIME_RTLIB_H
#define YF90_RUNTIME_RTLIB_H
#include <stdint.h>

#include "runtime/ops/qvfops.h"
#include "runtime/rtd.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Exponentiation, base first: "xpi" entries take an INTEGER(4) exponent,
 * the others one of the base's type.  The REAL(16) entries return REAL(8),
 * the type that compiled code reads back. */
int32_t _fkrixpi(const int32_t* base, const int32_t* e);
float _fkrsxpi(const float* base, const int32_t* e);
float _fkrsxps(const float* base, const float* e);
double _fkrdxpi(const double* base, const int32_t* e);
double _fkrdxpd(const double* base, const double* e);
double _fkrqxpi(const qvf_r16* base, const int32_t* e);
double _fkrqxpq(const qvf_r16* base, const qvf_r16* e);
qvf_z8 _fkrtxpi(const qvf_z8* base, const int32_t* e);
qvf_z8 _fkrtxpt(const qvf_z8* base, const qvf_z8* e);
qvf_z16 _fkrexpi(const qvf_z16* base, const int32_t* e);
qvf_z16 _fkrexpe(const qvf_z16* base, const qvf_z16* e);
qvf_z32 _fkrrxpi(const qvf_z32* base, const int32_t* e);
qvf_z32 _fkrrxpr(const qvf_z32* base, const qvf_z32* e);
/* The run-time environment's power routines. */
int32_t _qviipow(const int32_t* base, const int32_t* e);
double _pow(const double* base, const double* e);
qvf_r16 _qpow(const qvf_r16* base, const qvf_r16* e);
qvf_z16 _qvzzow(const qvf_z16* base, const qvf_z16* e);
qvf_z32 _qvxxow(const qvf_z32* base, const qvf_z32* e);

/* The specific intrinsics that compiled code expands inline, as entries
 * for passing them as actual arguments: IABS, ABS, DABS, CABS, AIMAG,
 * CONJG, DPROD, MOD of INTEGER(4) and LEN (the length after the string). */
int32_t _fkriabs(const int32_t* a);
float _fkrsabs(const float* a);
double _fkrdabs(const double* a);
float _fkrcabs(const qvf_z8* z);
float _fkraimg(const qvf_z8* z);
qvf_z8 _fkrconj(const qvf_z8* z);
double _fkrdprd(const float* a, const float* b);
int32_t _fkrimod(const int32_t* a, const int32_t* p);
int32_t _fkrlen(const char* c, int32_t length);

/* LEADZ(I) of INTEGER(1), (2), (4) and (8). */
int32_t _fkrleadz1(const int8_t* a);
int32_t _fkrleadz2(const int16_t* a);
int32_t _fkrleadz4(const int32_t* a);
int32_t _fkrleadz8(const int64_t* a);

/* IBITS(I, POS, LEN) and ISHFT(I, SHIFT) of INTEGER(4). */
int32_t _fkribits(const int32_t* i, const int32_t* pos, const int32_t* len);
int32_t _fkrishft(const int32_t* i, const int32_t* shift);

/* Concatenation: COUNT = 2k + 1 words follow: the target's address and
 * length, then k - 1 (address, length) pieces, which are joined, cut or
 * padded with blanks to the target's length.  A piece may overlap the
 * target. */
void _krcConcat(int32_t count, char* target, int32_t length, ...);
/* Comparison of concatenations: COUNT words in all, then NRIGHT, the number
 * of (address, length) pieces of the right operand, which come first; the
 * left operand's pieces follow.  The sign of LEFT - RIGHT, the shorter
 * padded with blanks. */
int32_t _krcConcatCmp(int32_t count, int32_t nright, ...);
/* Character comparison: the sign of LEFT - RIGHT, the shorter padded with
 * blanks (the right operand comes first). */
int32_t _clc(const char* right, int32_t rlen, const char* left, int32_t llen);
/* Block copy: SOURCE into TARGET, cut or padded with blanks to TSIZE. */
void _dconcat(const char* source, int32_t ssize, char* target, int32_t tsize);
/* LEN_TRIM(STRING). */
int32_t _qviltrm(const char* string, int32_t length);
/* ADJUSTL, ADJUSTR: RESULT (RLEN characters) receives STRING (LENGTH
 * characters) adjusted, cut or blank padded to RLEN. */
void _qvadjtl(char* result, int32_t rlen, const char* string, int32_t length);
void _qvadjtr(char* result, int32_t rlen, const char* string, int32_t length);
/* REPEAT(STRING, NCOPIES), NCOPIES by address: RESULT (RLEN characters)
 * receives *NCOPIES copies of STRING (LENGTH characters; none for a
 * negative count), cut or blank padded to RLEN. */
void _qvrepeat(char* result, int32_t rlen, const char* string, const int32_t* ncopies, int32_t length,
               int32_t unused);
/* INDEX(STRING, SUBSTRING, BACK), BACK 0 when absent.  The INTEGER(4) entry
 * takes every word by address (the compiler also calls it while folding);
 * the INTEGER(2) and INTEGER(8) entries take values. */
int32_t _qviindex(const char* string, const char* substring, const int32_t* back, const int32_t* lstring,
                  const int32_t* lsubstring, const int32_t* unused);
int16_t _qvhindex(const char* string, const char* substring, int32_t back, int32_t lstring, int32_t lsubstring,
                  int32_t unused);
int64_t _qvjindex(const char* string, const char* substring, int32_t back, int32_t lstring, int32_t lsubstring,
                  int32_t unused);
/* SCAN(STRING, SET, BACK) and VERIFY(STRING, SET, BACK): BACK (0 when
 * absent) and the lengths by address, as compiled calls pass them. */
int16_t _qvhscan(const char* string, const char* set, const int32_t* back, const int32_t* lstring,
                 const int32_t* lset, int32_t unused);
int32_t _qviscan(const char* string, const char* set, const int32_t* back, const int32_t* lstring,
                 const int32_t* lset, int32_t unused);
int64_t _qvjscan(const char* string, const char* set, const int32_t* back, const int32_t* lstring,
                 const int32_t* lset, int32_t unused);
int16_t _qvhvrif(const char* string, const char* set, const int32_t* back, const int32_t* lstring,
                 const int32_t* lset, int32_t unused);
int32_t _qvivrif(const char* string, const char* set, const int32_t* back, const int32_t* lstring,
                 const int32_t* lset, int32_t unused);
int64_t _qvjvrif(const char* string, const char* set, const int32_t* back, const int32_t* lstring,
                 const int32_t* lset, int32_t unused);

/* The run-time environment's natural logarithm, by value. */
double _log(double x);
/* REAL(8) EXP, LOG and LOG10 by value (qvexplog.c): the run-time entries, the
 * back end's open-coded calls and _log all compute with them.  On i386 the
 * operand and the result pass in XMM0 (the back end's calls mark both
 * "inreg"), not on the stack and the x87 stack. */
#if defined(__i386__)
#define QV_SSEREG __attribute__((sseregparm))
#else
#define QV_SSEREG
#endif
QV_SSEREG double _qvdexp(double x);
QV_SSEREG double _qvdlog(double x);
QV_SSEREG double _qvdlg1(double x);
/* MVBITS(FROM, FROMPOS, LEN, TO, TOPOS) of INTEGER(1), (2), (4), (8): the
 * positions and the length are INTEGER(4), every argument by address. */
void _qvkmvbt(const int8_t* from, const int32_t* frompos, const int32_t* len, int8_t* to, const int32_t* topos);
void _qvhmvbt(const int16_t* from, const int32_t* frompos, const int32_t* len, int16_t* to, const int32_t* topos);
void _qvimvbt(const int32_t* from, const int32_t* frompos, const int32_t* len, int32_t* to, const int32_t* topos);
void _qvjmvbt(const int64_t* from, const int32_t* frompos, const int32_t* len, int64_t* to, const int32_t* topos);

/* NUMBER_OF_PROCESSORS: 1. */
int32_t _hpfprocs(void);

/* RAND(FLAG) (0 the next value, 1 restart, other a new seed) and
 * SRAND(SEED), by address. */
double _rand(const int32_t* flag);
void _srand(const int32_t* seed);
/* RANDOM_NUMBER(HARVEST) of REAL(4), (8), (16): HARVEST the first element,
 * D its descriptor (null or a scalar descriptor for a scalar). */
void _qvrrand(float* harvest, const rtd* d);
void _qvdrand(double* harvest, const rtd* d);
void _qvqrand(qvf_r16* harvest, const rtd* d);
/* RANDOM_SEED(SIZE, PUT, GET), each absent as null, then their
 * descriptors. */
void _qvhrnds(int16_t* size, const int16_t* put, int16_t* get, const rtd* dsize, const rtd* dput, const rtd* dget);
void _qvirnds(int32_t* size, const int32_t* put, int32_t* get, const rtd* dsize, const rtd* dput, const rtd* dget);
void _qvjrnds(int64_t* size, const int64_t* put, int64_t* get, const rtd* dsize, const rtd* dput, const rtd* dget);
/* DATE_AND_TIME(DATE, TIME, ZONE, VALUES) and the hidden lengths. */
void _qvdtime(char* date, char* time_, char* zone, int32_t* values, const int32_t* ldate, const int32_t* ltime,
              const int32_t* lzone, const void* unused);
/* SYSTEM_CLOCK(COUNT, COUNT_RATE, COUNT_MAX). */
void _qvisclk(int32_t* count, int32_t* rate, int32_t* max);
/* The conformance check that compiled code calls under the option check:
 * unequal extents end the program with status 2.  LFILE, FILE's length,
 * comes by value after the arguments. */
void conformable(const int32_t* count, const int32_t* rank, const int32_t* extents, const int32_t* line,
                 const char* file, int32_t lfile);

#ifdef __cplusplus
}
#endif
#endif
