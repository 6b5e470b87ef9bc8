/* Entry points of the run-time library that compiled programs call (cdecl,
 * every argument a 32-bit word).  A data-transfer statement is
 *   h = _qvfBeginIO(unit, mode, spec, flags, iostat, rec, format);
 *   rc = item call (h, address, byte count, element size [, class [, length]]) ...
 *   rc = _qvfEndIO(h);
 * and the auxiliary statements are one _qvfIOCmd call.  The results are
 * 0, 1 (end of file), 2 (end of record) or 3 (error), for the branches of
 * END=, EOR= and ERR=.
 *
 * unit    the unit number, or with mode bit 23 the address of the internal
 *         unit block {address, total length, record length}
 * mode    bits 0-7 0 unformatted, 1 list-directed, 2 namelist, 3 formatted;
 *         bits 8-15 0 READ, 1 WRITE; bit 16 REC=; bit 23 internal unit
 * spec    null or the specifier array {1, n, (code, address, length or
 *         value) * n}
 * flags   option bits and the ERR=, END=, EOR= bits (qvfio.h)
 * iostat  null or the IOSTAT= variable
 * format  null, a format block {1, text or 0, length or encoded literal,
 *         frame, address table}, or an encoded literal ("@...", ended by a
 *         zero byte) */
#ifndef YF90_RUNTIME_QVFRT_H
#define YF90_RUNTIME_QVFRT_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t _qvfBeginIO(int32_t unit, int32_t mode, const int32_t* spec, int32_t flags, int32_t* iostat,
                    int32_t rec, const void* format);
int32_t _qvfEndIO(int32_t handle);
/* command 0 OPEN, 1 CLOSE, 2 INQUIRE, 3 BACKSPACE, 4 REWIND, 5 ENDFILE */
int32_t _qvfIOCmd(int32_t unit, int32_t command, const int32_t* spec, int32_t flags, int32_t* iostat);

/* List-directed items: (handle, address, byte count, element size). */
int32_t _qvfWriteLDInt(int32_t h, const void* a, int32_t bytes, int32_t size);
int32_t _qvfWriteLDLog(int32_t h, const void* a, int32_t bytes, int32_t size);
int32_t _qvfWriteLDChar(int32_t h, const void* a, int32_t bytes, int32_t size);
int32_t _qvfWriteLDByte(int32_t h, const void* a, int32_t bytes, int32_t size);
int32_t _qvfWriteLDReal(int32_t h, const void* a, int32_t bytes, int32_t size);
int32_t _qvfWriteLDCmplx(int32_t h, const void* a, int32_t bytes, int32_t size);
int32_t _qvfWriteLDArray(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len);
int32_t _qvfReadLDInt(int32_t h, void* a, int32_t bytes, int32_t size);
int32_t _qvfReadLDLog(int32_t h, void* a, int32_t bytes, int32_t size);
int32_t _qvfReadLDChar(int32_t h, void* a, int32_t bytes, int32_t size);
int32_t _qvfReadLDByte(int32_t h, void* a, int32_t bytes, int32_t size);
int32_t _qvfReadLDReal(int32_t h, void* a, int32_t bytes, int32_t size);
int32_t _qvfReadLDCmplx(int32_t h, void* a, int32_t bytes, int32_t size);
int32_t _qvfReadLDArray(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len);

/* Formatted items: (handle, address, byte count, element size, class word
 * [, character length]). */
int32_t _qvfWriteFmt(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls);
int32_t _qvfWriteFmtArray(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len);
int32_t _qvfReadFmt(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls);
int32_t _qvfReadFmtArray(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len);

/* Unformatted items: the byte count is the item's size in bytes, or with
 * class word bit 0x40000000 the address of its run-time descriptor. */
int32_t _qvfWriteUfmt(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls);
int32_t _qvfWriteUfmtArray(int32_t h, const void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len);
int32_t _qvfReadUfmt(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls);
int32_t _qvfReadUfmtArray(int32_t h, void* a, int32_t bytes, int32_t size, int32_t cls, int32_t len);

/* Derived-type scalars: the fourth argument is the type's table (an array
 * of a derived type goes to the array routines with class 6 and the table
 * as its element size). */
int32_t _qvfWriteLDDT(int32_t h, const void* a, int32_t bytes, const int32_t* table);
int32_t _qvfReadLDDT(int32_t h, void* a, int32_t bytes, const int32_t* table);
int32_t _qvfWriteFmtDT(int32_t h, const void* a, int32_t bytes, const int32_t* table);
int32_t _qvfReadFmtDT(int32_t h, void* a, int32_t bytes, const int32_t* table);
int32_t _qvfWriteUfmtDT(int32_t h, const void* a, int32_t bytes, const int32_t* table);
int32_t _qvfReadUfmtDT(int32_t h, void* a, int32_t bytes, const int32_t* table);

/* Program control. */
void _qvfStart(int32_t argc, char** argv);
void _qvfExit(int32_t code);
int32_t _qvfStop(const char* text, int32_t length, int32_t code);
int32_t _qvfPause(const char* text, int32_t length, int32_t code);
/* The caller's frame address, for variable format expressions. */
int32_t __getstack(void);

#ifdef __cplusplus
}
#endif
#endif
