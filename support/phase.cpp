// The phase state every layer reads: the phase running, the pass mode, the
// listing's name.
#include "support/phase.h"

#include <cstdio>

// Holds the state that tells how far compilation has come and turns the current phase into text.
// The phase number selects a row of the generated table, and that row's text is filled in from
// semantic_position. The text is built by hand in the caller's buffer, without stdio, so that a
// signal handler can use it too.
int32_t compiler_phase = 0;
SEMANTIC_POSITION semantic_position = {0, 0, 0};
int32_t ccf_pass_state = 0;
char listing_name[264] = "";
TIME_STAMP file_start_stamp = {0, 0, 0};
TIME_STAMP file_end_stamp = {0, 0, 0};
TIME_STAMP unit_start_stamp = {0, 0, 0};
TIME_STAMP unit_end_stamp = {0, 0, 0};

namespace {

constexpr PHASE_ROW kPhases[] = {
#define PHASE(id, number, timer, quit, text) {number, timer, quit, text},
#include "support/phases.def"
#undef PHASE
};

// Appends the decimal digits of value to buf[0 .. size - 2] at *at.
void put_int(char* buf, int size, int* at, int value) {
  char digits[12];
  int d = 0;
  // Negating as unsigned also works for the lowest int, giving 2147483648.
  unsigned v = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  do {
    digits[d++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0 && *at < size - 1) buf[(*at)++] = '-';
  while (d > 0 && *at < size - 1) buf[(*at)++] = digits[--d];
}

}  // namespace

const PHASE_ROW* phase_row(int32_t phase) {
  for (const PHASE_ROW& row : kPhases)
    if (row.number == phase) return &row;
  return nullptr;
}

int compiler_phase_text(char* buf, int size) {
  if (!buf || size <= 0) return 0;
  int at = 0;
  if (const PHASE_ROW* row = phase_row(compiler_phase)) {
    // The texts take line, column, file in this order, which differs from the struct's; a fourth
    // %d would print 0.
    const int32_t values[3] = {semantic_position.line, semantic_position.column,
                               semantic_position.file};
    int next = 0;
    for (const char* p = row->text; *p && at < size - 1; ++p) {
      if (p[0] == '%' && p[1] == 'd') {
        put_int(buf, size, &at, next < 3 ? values[next] : 0);
        ++next;
        ++p;
      } else {
        buf[at++] = *p;
      }
    }
  }
  // Both writers stop at size - 1, so there is room for the terminator even when the text is cut.
  buf[at] = '\0';
  return at;
}

void print_compiler_phase() {
  char text[256];
  if (compiler_phase_text(text, sizeof text) > 0) fputs(text, stdout);
}
