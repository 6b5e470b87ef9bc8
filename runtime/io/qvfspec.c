/* The specifier-value routine (see qvfspec.h). */
#include "runtime/io/qvfspec.h"

#include <stddef.h>

/* Slot 0 only fills the place of the no-value code, so that a code from 1 up indexes its own text
   directly. */
static const char* const spec_texts[] = {
    0,
#define QVF_SPECVAL(code, name, text) text,
#include "runtime/io/qvfspec.def"
#undef QVF_SPECVAL
};

int32_t QvfSpecValue(const char* text, int32_t length) {
  if (!text || length <= 0) return 0;
  while (length > 0 && text[length - 1] == ' ') length--;
  for (int32_t code = 1; code < QVF_SV_COUNT; code++) {
    const char* t = spec_texts[code];
    int32_t i = 0;
    for (; i < length && t[i]; i++) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
      if (c != t[i]) break;
    }
    /* Both texts must end together, or READ would be taken for READWRITE, whose first four letters
       it shares. */
    if (i == length && t[i] == 0) return code;
  }
  return 0;
}

const char* QvfSpecValueText(int32_t code) {
  if (code <= 0 || code >= QVF_SV_COUNT) return NULL;
  return spec_texts[code];
}
