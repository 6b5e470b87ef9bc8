/* The specifier-value routine: the code of a CHARACTER value of ACCESS,
 * ACTION, BLANK, DELIM, FORM, PAD, POSITION, STATUS or ADVANCE (also the
 * STATUS of CLOSE).  Letters of either case match and trailing blanks are
 * ignored; a text that is no such value gives 0.  One source serves the
 * compiler (for constant values, at compile time) and the run-time
 * library. */
#ifndef YF90_RUNTIME_QVFSPEC_H
#define YF90_RUNTIME_QVFSPEC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
#define QVF_SPECVAL(code, name, text) QVF_SV_##name = code,
#include "runtime/io/qvfspec.def"
#undef QVF_SPECVAL
  QVF_SV_COUNT
};

int32_t QvfSpecValue(const char* text, int32_t length);

/* The text of a code (upper case), or null for an unknown code. */
const char* QvfSpecValueText(int32_t code);

#ifdef __cplusplus
}
#endif
#endif
