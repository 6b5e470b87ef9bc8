/* Elemental evaluators: the element operations of the elemental intrinsic
 * functions over whole vectors, one entry point per intrinsic (or step of a
 * two-step intrinsic) and kind of its principal argument.  The compiler's
 * constant folding calls them through its evaluator table; the run-time
 * library is built from the same source, so that a folded value is what the
 * program computes.
 *
 * Calling form: every argument by address.  R receives N elements written
 * contiguously; each operand X comes with its step INCX (0: its first element
 * is read for every result element, 1: its elements are walked).  N <= 0
 * writes nothing.  No evaluator fails or reports.
 *
 * Element forms: INTEGER(1), (2), (4) two's complement in the processor's
 * byte order; INTEGER(8) two 32-bit words, the most significant first, each
 * in the processor's order; REAL(4), REAL(8) IEEE; REAL(16) a double-double,
 * the larger REAL(8) first; COMPLEX a real part followed by an imaginary
 * part.  A logical result is a 4-byte word 1 or 0.  Operands need no
 * alignment.
 *
 * Second operands: BTEST, IBSET, IBCLR (POS), ISHFT, RSHIFT (SHIFT), IBITS
 * (POS, LEN) and ISHFTC (SHIFT, SIZE) take 4-byte integers for every kind of
 * I; the other two-operand families take the principal argument's kind.
 *
 * Two-step intrinsics run over a temporary T: AINT and ANINT step 1 write
 * REAL(8) for REAL(4) and REAL(8) arguments and REAL(16) for REAL(16); step 2
 * reads REAL(8) (r4, r8 columns) or REAL(16) (r16 column).  NINT step 1
 * writes 4-byte integers for REAL(4) and REAL(8) and INTEGER(8) for REAL(16);
 * step 2 reads 4-byte integers (i1, i2, i4) or INTEGER(8) (i8). */
#ifndef YF90_RUNTIME_QRLELEM_H
#define YF90_RUNTIME_QRLELEM_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One form for every evaluator; operands that a family does not have are
 * not read (pass null). */
typedef void (*qrl_eval_fn)(void* r, const int32_t* n, const void* a, const int32_t* inca, const void* b,
                            const int32_t* incb, const void* d, const int32_t* incd);

/* String search: R, N, STRING, LEN1, INC1, SET, LEN2, INC2, BACK, INCB; BACK
 * (4-byte logicals) and INCB null when BACK is absent. */
typedef void (*qrl_search_fn)(void* r, const int32_t* n, const char* string, const int32_t* len1,
                              const int32_t* inc1, const char* set, const int32_t* len2, const int32_t* inc2,
                              const int32_t* back, const int32_t* incb);

#define QRL_EVAL(name)                                                                                  \
  void name(void* r, const int32_t* n, const void* a, const int32_t* inca, const void* b, const int32_t* incb, \
            const void* d, const int32_t* incd);
#define QRL_EVAL_INT(op) QRL_EVAL(qrl_##op##_i1) QRL_EVAL(qrl_##op##_i2) QRL_EVAL(qrl_##op##_i4) QRL_EVAL(qrl_##op##_i8)
#define QRL_EVAL_REAL(op) QRL_EVAL(qrl_##op##_r4) QRL_EVAL(qrl_##op##_r8) QRL_EVAL(qrl_##op##_r16)
#define QRL_EVAL_CPLX(op) QRL_EVAL(qrl_##op##_z8) QRL_EVAL(qrl_##op##_z16) QRL_EVAL(qrl_##op##_z32)

QRL_EVAL_INT(abs)
QRL_EVAL_REAL(abs)
QRL_EVAL_CPLX(abs)
QRL_EVAL_CPLX(aimag)
QRL_EVAL_CPLX(conjg)
QRL_EVAL_REAL(2aint)
QRL_EVAL_REAL(aint2)
QRL_EVAL_REAL(2anint)
QRL_EVAL_REAL(anint2)
QRL_EVAL_REAL(2nint)
QRL_EVAL_INT(nint2)
QRL_EVAL_INT(btest)
QRL_EVAL_INT(ibset)
QRL_EVAL_INT(ibclr)
QRL_EVAL_INT(ibits)
QRL_EVAL_INT(ishft)
QRL_EVAL_INT(ishftc)
QRL_EVAL_INT(rshift)
QRL_EVAL_INT(iand)
QRL_EVAL_INT(ior)
QRL_EVAL_INT(ieor)
QRL_EVAL_INT(not)
QRL_EVAL_INT(ilen)
QRL_EVAL_INT(leadz)
QRL_EVAL_INT(dim)
QRL_EVAL_REAL(dim)
QRL_EVAL_INT(sign)
QRL_EVAL_REAL(sign)
QRL_EVAL_INT(mod)
QRL_EVAL_REAL(mod)
QRL_EVAL_INT(modulo)
QRL_EVAL_REAL(modulo)
QRL_EVAL_INT(max)
QRL_EVAL_REAL(max)
QRL_EVAL_INT(min)
QRL_EVAL_REAL(min)
/* DPROD: REAL(4) x REAL(4) -> REAL(8), and REAL(8) x REAL(8) -> REAL(16),
 * both exact. */
QRL_EVAL(qrl_dprod)
QRL_EVAL(qrl_qprod)

#define QRL_SEARCH(name)                                                                                  \
  void name(void* r, const int32_t* n, const char* string, const int32_t* len1, const int32_t* inc1,         \
            const char* set, const int32_t* len2, const int32_t* inc2, const int32_t* back, const int32_t* incb);
QRL_SEARCH(qrl_index_i2)
QRL_SEARCH(qrl_index_i4)
QRL_SEARCH(qrl_index_i8)
QRL_SEARCH(qrl_scan_i2)
QRL_SEARCH(qrl_scan_i4)
QRL_SEARCH(qrl_scan_i8)
QRL_SEARCH(qrl_verify_i2)
QRL_SEARCH(qrl_verify_i4)
QRL_SEARCH(qrl_verify_i8)

/* SCAN and VERIFY of one STRING element against one SET element: the
 * position (1-based) of the first (last, with BACK) character of STRING that
 * is in SET (SCAN) or not in SET (VERIFY), 0 when there is none.  The last
 * argument is not read. */
int32_t _qviscan(const char* string, const char* set, const int32_t* back, int32_t len1, int32_t len2, int32_t unused);
int32_t _qvivrif(const char* string, const char* set, const int32_t* back, int32_t len1, int32_t len2, int32_t unused);

/* SELECTED_INT_KIND(R) and SELECTED_REAL_KIND(P, R) into RESULT; an absent
 * P or R is a null address. */
void qrl_selected_int_kind(const int32_t* r, int32_t* result);
void qrl_selected_real_kind(const int32_t* p, const int32_t* r, int32_t* result);

#undef QRL_EVAL_INT
#undef QRL_EVAL_REAL
#undef QRL_EVAL_CPLX

#ifdef __cplusplus
}
#endif
#endif
