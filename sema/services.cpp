/*
 * Turns the compiler's current phase into a line of text and prints it. compiler_phase selects the
 * wording; phase 3 also reads semantic_position, so its text names the line, column and file of
 * the statement being analysed. The pieces are appended at one shared running length, and text
 * that does not fit is cut. The module queries answer that no module is loaded, with an empty name
 * and NO_POS.
 */
#include "sema/services.h"

#include <cstdio>

#include "driver/phase.h"
#include "sema/semdrv.h"

namespace {

// Appends text to buf[0 .. size - 2] at *at.
void put(char* buf, int size, int* at, const char* text) {
  for (; *text && *at < size - 1; ++text) buf[(*at)++] = *text;
}

void put_int(char* buf, int size, int* at, int value) {
  // Digits come out last first and are copied in reverse. Negating as unsigned keeps the most
  // negative int in range: its magnitude 2147483648 has ten digits.
  char digits[12];
  int d = 0;
  unsigned v = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  do {
    digits[d++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0 && *at < size - 1) buf[(*at)++] = '-';
  while (d > 0 && *at < size - 1) buf[(*at)++] = digits[--d];
}

// The statement that the semantic analysis is working on: line, column and
// file number, as the semantic driver keeps them.
void semantic_statement_position(int* line, int* column, int* file) {
  *line = semantic_position.line;
  *column = semantic_position.column;
  *file = semantic_position.file;
}

}  // namespace

// The result is the length without the terminator; an unknown phase gives an empty string and 0,
// so print_compiler_phase prints nothing.
int compiler_phase_text(char* buf, int size) {
  if (!buf || size <= 0) return 0;
  int at = 0;
  switch (compiler_phase) {
    case 1: put(buf, size, &at, "In lexical analysis phase\n"); break;
    case 2: put(buf, size, &at, "In parse phase\n"); break;
    case 3: {
      int line, column, file;
      semantic_statement_position(&line, &column, &file);
      put(buf, size, &at, "In semantic phase, at or after statement on source line ");
      put_int(buf, size, &at, line);
      put(buf, size, &at, " col ");
      put_int(buf, size, &at, column);
      put(buf, size, &at, " file ");
      put_int(buf, size, &at, file);
      put(buf, size, &at, "\n");
      break;
    }
    case 4: put(buf, size, &at, "In Hil generation phase\n"); break;
    case 5: put(buf, size, &at, "In ASTI phase\n"); break;
    case 6: put(buf, size, &at, "In translator phase\n"); break;
    default: break;
  }
  buf[at] = '\0';
  return at;
}

void print_compiler_phase() {
  char text[256];
  if (compiler_phase_text(text, sizeof text) > 0) fputs(text, stdout);
}

int num_modules_loaded() { return 0; }

void module_info(int, char* name, SRC_POS* pos) {
  if (name) name[0] = '\0';
  if (pos) *pos = NO_POS;
}
