/* The FORMAT encoder and decoder of the Fortran run-time library.
 *
 * QvfEncodeFmt checks a format specification -- the text of a FORMAT
 * statement after the keyword, or the value of a character format, both
 * with their enclosing parentheses -- reports every problem it finds
 * through a callback, and turns the specification into the encoded form
 * described below.  The compiler calls it for FORMAT statements and for
 * constant formats, so that format errors are reported at compile time and
 * the program carries the encoded form; the run-time library's format
 * interpreter reads the encoded form with QvfDecodeFmt.  The same source
 * is built into the compiler (host) and into the run-time library
 * (target): it is plain C and depends on nothing but the C library.
 *
 * ------------------------------------------------------------------------
 * Flags (the flag word of QvfEncodeFmt)
 *
 *   QVF_FMT_ENCODE   0x01  make the encoded text (without it only the
 *                          checks run and no text is returned)
 *   QVF_FMT_VFE      0x02  variable format expressions "<expr>" are
 *                          allowed and returned as items (FORMAT
 *                          statements); without it "<" is an invalid edit
 *                          descriptor (formats given as character values)
 *   QVF_FMT_F77STD   0x04  FORTRAN 77 conformance: the Fortran 90 edit
 *                          descriptors B, O, Z, EN and ES and every
 *                          extension are reported
 *   QVF_FMT_F90STD   0x10  Fortran 90 conformance: extensions are reported
 *   QVF_FMT_F90PURE  0x20  with 0x10: obsolescent features (H editing) are
 *                          reported too
 *   QVF_FMT_QCOUNT   0x40  "Q" not followed by a width is the Q count edit
 *                          descriptor; without it every Q is the Qw.d edit
 *                          descriptor
 *
 * FORMAT statements pass 3, constant formats 1, each plus 0x40 for the
 * qcount option and 0x04, 0x30 or 0x10 for the language level.  With any
 * of 0x04, 0x10 and 0x20 set the extensions are reported: "$", "Qw.d", the
 * Q count, X without a count, a repeat count on a character string edit
 * descriptor, and D or Q as the exponent letter of Ew.dEe (which the
 * encoder otherwise accepts).  Blanks (and tabs) are insignificant
 * everywhere except inside character strings and Hollerith text, and
 * letters may be of either case.  A comma between two items may be left
 * out only between kP and a following F, E, EN, ES, D, G or Q, before a
 * "/" without a repeat count, after a "/", and before or after ":" or
 * "$"; elsewhere its absence is reported (code 8) and a comma assumed.
 *
 * ------------------------------------------------------------------------
 * Item codes
 *
 * Every edit descriptor has an item code (QVF_FMT_LPAREN ... QVF_FMT_H).
 * The callback receives the code of the edit descriptor that an error is
 * about, and the encoded form names each item by a kind character:
 *
 *   code descriptor     kind   fields          code descriptor   kind fields
 *    0   (  group open   (     -                17  Bw.m           B   w m
 *    1   )  group close  )     -                18  Ow.m           O   w m
 *    2   repeat count    -     (not an item)    19  Zw.m           Z   w m
 *    3   /               /     -                20  Dw.d           D   w d
 *    4   :               :     -                21  Qw.d           Q   w d
 *    5   BN              b     -                22  Fw.d           F   w d
 *    6   BZ              z     -                23  Ew.dEe         E   w d e
 *    7   kP              P     k                24  ENw.dEe        N   w d e
 *    8   S               s     -                25  ESw.dEe        S   w d e
 *    9   SS              n     -                26  Gw.dEe         G   w d e
 *   10   SP              p     -                27  Lw             L   w
 *   11   Tn              T     n                28  Aw             A   w
 *   12   TLn             l     n                29  Q (count)      q   -
 *   13   TRn             r     n                30  'string'       #   length
 *   14   nX              X     n                31  end of format  -   (not an item)
 *   15   $               $     -                32  nHtext         H   length
 *   16   Iw.m            I     w m
 *
 * ------------------------------------------------------------------------
 * The encoded form
 *
 * The encoded text is printable ASCII (0x20 to 0x7E) and holds no NUL
 * byte; it does not contain the apostrophe or the quotation mark either,
 * except inside string contents.  It is:
 *
 *   encoded := "@" item*
 *   item    := [ "*" count ] kind [ field { "." field } ]
 *   count   := digits | "<" digits
 *   field   := digits | "-" digits | "<" digits | (nothing)
 *
 * "@" marks the form (this is form 1).  The items are those of the
 * outermost parenthesised list, in order; the outer parentheses themselves
 * are not written, so "()" encodes as "@".  An inner group is a "(" item,
 * its items and a ")" item.
 *
 * The repeat count ("*" count) is written only when it is not 1: for a
 * group, "/", a data edit descriptor and (an extension) a character
 * string.  "<j" stands for the value of the j-th variable format
 * expression (j counts from 1 in the order of the items array), which the
 * run-time library obtains by calling the j-th evaluation function.
 *
 * Each kind has the fields of the table above, in that order, separated by
 * "."; trailing fields that are absent are omitted, an absent field in the
 * middle is empty.  Numbers are decimal, below 2**31; only the scale
 * factor k may be negative.  The optional fields are m of Iw.m, e of
 * Ew.dEe and w of Aw; any other field is absent only where the encoder
 * reported an error for it ("a default value is assumed"): the
 * interpreter then uses its default for the data item's type.  "Iw" is
 * written with m absent, X without a count as "X1".
 *
 * A character string ('...' or "...") and a Hollerith descriptor (nH...)
 * are the kind, the length in characters, a "." and the characters.  A
 * character in 0x20..0x7E other than "~" stands for itself; any other
 * byte, and "~", is written as "~" and two upper-case hexadecimal digits.
 * The length counts characters, not encoded bytes; doubled delimiters of
 * the source are single characters here.
 *
 * Examples:
 *   (I5,F8.2)                 @I5F8.2
 *   (3(I5,2X),A)              @*3(I5X2)A
 *   (1PE12.4E3,TL2,SP)        @P1E12.4.3l2p
 *   ('it''s',I3)              @#4.it'sI3
 *   (5Hab~cd,2(A))            @H5.ab~7Ecd*2(A)
 *   (<N>I<W>.2)               @*<1I<2.2
 *
 * ------------------------------------------------------------------------
 * Variable format expressions (QVF_FMT_VFE)
 *
 * "<expr>" may stand for a repeat count, a width, a digit count, an
 * exponent count, a position (T, TL, TR, X) or a scale factor; not for the
 * length of a Hollerith descriptor.  Each becomes one entry of the items
 * array, in order of appearance: offset is the offset of the expression's
 * first character (the one after "<") and length is the expression's
 * length plus 2, so that offset + length - 2 is the offset of the closing
 * ">" -- the caller re-reads the expression from offset and may write an
 * end marker at offset + length - 2.  Without the closing ">" the
 * expression ends at the first comma or unmatched ")" outside
 * parentheses and character strings, or at the end of the text, and
 * offset + length - 2 is that position (at most the text length).
 *
 * ------------------------------------------------------------------------
 * Errors
 *
 * The callback is called for each problem, in the order of the text, as
 *   callback(code, item, offset, ch, start, 0, 0)
 * with the error code (1 to 42, below), the item code of the edit
 * descriptor concerned (QVF_FMT_NONE when none), the offset of the problem
 * in the specification (0 is its first character; the text length for a
 * problem at its end), the character at that offset (0 at the end), and
 * the offset at which the edit descriptor concerned begins.  The last two
 * arguments are 0.  A result of 0 from the callback stops the encoder,
 * which then returns 0.  The callback may be null.
 *
 *   1 specification empty            22 m of Iw.m too large
 *   2 missing "(" (assumed)          23 d too large
 *   3 Hollerith length 0 or too      24 invalid e (0 or too large)
 *     large (ignored with its text)  25 string without closing delimiter
 *   4 repeat count not allowed          (it runs to the end)
 *   5 repeat count without a         26 Hollerith text runs past the end
 *     descriptor                     27 extension edit descriptor
 *   6 invalid repeat count (0, too      ($, Qw.d, Q count)
 *     large, or a sign before        28 descriptor or form that the
 *     anything but P)                   language level lacks (X without
 *   7 extra comma                       count; B O Z EN ES for FORTRAN 77)
 *   8 missing comma after the        30 repeat count on a string
 *     descriptor (one is assumed)    31 m > w
 *   9 missing width                  32 d > w
 *  10 missing scale factor (0)       33 e > w
 *  11 invalid scale factor (0)       34 d + e > w
 *  12 missing position (ignored)     35 characters after the final ")"
 *  13 invalid position (ignored)     36 out of memory (result 0)
 *  14 invalid edit descriptor, empty 37 variable format expression
 *     group, empty "<>", or "<"         without ">"
 *     without QVF_FMT_VFE (ignored)  38 "-" before a variable format
 *  15 unmatched "(" (")" assumed)       expression (the sign ignored)
 *  16 missing m after the period     39 H editing (obsolescent)
 *  17 missing period                 40 D as exponent letter
 *  18 missing d after the period     41 Q as exponent letter
 *  19 missing e after the letter     42 variable format expression as
 *  20 H without a length (ignored       Hollerith length (ignored with
 *     with its text)                    its text)
 *  21 invalid width (0, too large)
 * Codes 0 and 29 are never reported.  "Too large" is 2**31 or more.
 *
 * ------------------------------------------------------------------------
 * Results
 *
 * QvfEncodeFmt returns 1 when the specification was encoded, also when
 * errors were reported (each error says what is assumed), and 0 when
 * nothing could be encoded (code 1 or 36, or the callback asked to stop);
 * after a 0 the results are 0 and null.  The items array and the encoded
 * text (which is followed by a NUL byte not counted in its length) are
 * allocated with malloc and released with QvfFreeFmt.
 */
#ifndef QVFFMT_H
#define QVFFMT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  QVF_FMT_ENCODE = 0x01,
  QVF_FMT_VFE = 0x02,
  QVF_FMT_F77STD = 0x04,
  QVF_FMT_F90STD = 0x10,
  QVF_FMT_F90PURE = 0x20,
  QVF_FMT_QCOUNT = 0x40
};

/* Item codes. */
enum {
  QVF_FMT_LPAREN = 0,
  QVF_FMT_RPAREN = 1,
  QVF_FMT_REPEAT = 2,
  QVF_FMT_SLASH = 3,
  QVF_FMT_COLON = 4,
  QVF_FMT_BN = 5,
  QVF_FMT_BZ = 6,
  QVF_FMT_P = 7,
  QVF_FMT_S = 8,
  QVF_FMT_SS = 9,
  QVF_FMT_SP = 10,
  QVF_FMT_T = 11,
  QVF_FMT_TL = 12,
  QVF_FMT_TR = 13,
  QVF_FMT_X = 14,
  QVF_FMT_DOLLAR = 15,
  QVF_FMT_I = 16,
  QVF_FMT_B = 17,
  QVF_FMT_O = 18,
  QVF_FMT_Z = 19,
  QVF_FMT_D = 20,
  QVF_FMT_QREAL = 21,
  QVF_FMT_F = 22,
  QVF_FMT_E = 23,
  QVF_FMT_EN = 24,
  QVF_FMT_ES = 25,
  QVF_FMT_G = 26,
  QVF_FMT_L = 27,
  QVF_FMT_A = 28,
  QVF_FMT_QCOUNT_ITEM = 29,
  QVF_FMT_STRING = 30,
  QVF_FMT_END = 31,
  QVF_FMT_H = 32,
  QVF_FMT_NCODES = 33,
  QVF_FMT_NONE = -1
};

/* Error callback: (code, item, offset, ch, start, 0, 0); 0 stops. */
typedef int (*QvfFmtErrorCallback)(int code, int item, int offset, int ch, int start, int d, int e);

/* A variable format expression: see above. */
typedef struct QvfFmtItem {
  int32_t offset;
  int32_t length;
} QvfFmtItem;

int QvfEncodeFmt(const char* spec, int spec_len, int flags, QvfFmtErrorCallback callback,
                 int* item_count, QvfFmtItem** items, char** encoded, int* encoded_len);
void QvfFreeFmt(QvfFmtItem* items, char* encoded);

/* ---- Decoder ---- */

enum { QVF_NUM_ABSENT = 0, QVF_NUM_CONST = 1, QVF_NUM_VFE = 2 };

/* A number of an item: absent, a constant, or variable format expression
 * number `value` (from 1). */
typedef struct QvfFmtNum {
  int32_t kind;
  int32_t value;
} QvfFmtNum;

/* One decoded item. */
typedef struct QvfFmtEdit {
  int32_t code;      /* item code */
  QvfFmtNum repeat;  /* absent means 1 */
  QvfFmtNum f[3];    /* the kind's fields in table order (w, m / w, d, e /
                        k / n); unused ones absent */
  int32_t length;    /* strings and Hollerith: length in characters */
  const char* text;  /* their characters, still in encoded form */
  int32_t text_bytes;
} QvfFmtEdit;

/* Decodes the item at `pos` of an encoded text; `pos` 0 is the start (the
 * "@" mark is checked there).  Returns the position of the next item, 0 at
 * the end of the text, -1 when the text is not a well-formed encoded
 * format.  Typical loop: for (p = 0; (p = QvfDecodeFmt(t, n, p, &e)) > 0;) */
int QvfDecodeFmt(const char* enc, int enc_len, int pos, QvfFmtEdit* out);

/* Copies the characters of a decoded string or Hollerith item into `out`
 * (room for item->length bytes); returns the number copied. */
int QvfFmtLiteral(const QvfFmtEdit* item, char* out);

#ifdef __cplusplus
}
#endif

#endif
