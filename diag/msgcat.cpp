// The message catalogue: numbered message rows, their severities and texts.
#include "diag/msgcat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "diag/msglog.h"

namespace {

// The texts of all rows, one member each, so that a row holds the offset of
// its text instead of a pointer: the catalogue is constant data that the
// loader does not have to relocate at start-up.
struct CatalogTexts {
#define MSG(number, letter, text) char t##number[sizeof(text)];
#include "diag/messages.def"
#undef MSG
};
constexpr CatalogTexts kTexts = {
#define MSG(number, letter, text) text,
#include "diag/messages.def"
#undef MSG
};

struct NumberedRow {
  int32_t number;
  uint32_t text;  // offset in kTexts
  char severity;
};

// All rows of all components, in number order.
constexpr NumberedRow kRows[] = {
#define MSG(number, letter, text) {number, offsetof(CatalogTexts, t##number), letter},
#include "diag/messages.def"
#undef MSG
};

const char* row_text(const NumberedRow& row) {
  return reinterpret_cast<const char*>(&kTexts) + row.text;
}
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

struct ComponentTable {
  int component;
  int first;  // index of its row 0 in kRows
  int count;
};

// Locates a component's rows in kRows; count 0 when they are not one
// contiguous run numbered from component * 1000.
constexpr ComponentTable locate(int component) {
  int first = -1, count = 0;
  for (int i = 0; i < kRowCount; ++i) {
    if (kRows[i].number / 1000 != component) continue;
    if (first < 0) first = i;
    if (kRows[i].number != component * 1000 + count || i != first + count) return {component, 0, 0};
    ++count;
  }
  return {component, first < 0 ? 0 : first, count};
}

constexpr ComponentTable kTables[] = {locate(1), locate(2), locate(3), locate(4),
                                      locate(5), locate(6), locate(7), locate(30)};

constexpr bool tables_cover_all_rows() {
  int sum = 0;
  for (const ComponentTable& t : kTables) {
    if (t.count == 0) return false;
    sum += t.count;
  }
  return sum == kRowCount;
}
static_assert(tables_cover_all_rows(), "every component is one run of consecutive numbers from 0");

const ComponentTable* find_table(int component) {
  for (const ComponentTable& t : kTables)
    if (t.component == component) return &t;
  return nullptr;
}

const NumberedRow& lookup(int msgno) {
  const ComponentTable* t = find_table(msgno / 1000);
  if (!t) fatal_error("Unknown component id");
  int index = msgno % 1000;
  if (index < 0 || index >= t->count) index = 0;
  return kRows[t->first + index];
}

}  // namespace

int msg_component_rows(int component) {
  const ComponentTable* t = find_table(component);
  return t ? t->count : 0;
}

bool msg_has_row(int msgno) {
  if (msgno < 0) return false;
  const ComponentTable* t = find_table(msgno / 1000);
  return t && msgno % 1000 < t->count;
}

const char* msg_text(int msgno) { return row_text(lookup(msgno)); }

char msg_severity(int msgno) { return lookup(msgno).severity; }

const char* msg_id(int msgno) {
  static char buffer[32];
  if (msgno / 1000 == 30) msgno = 9000 + msgno % 1000;
  snprintf(buffer, sizeof buffer, "%s%d-%03d", "KRC", msgno / 1000, msgno % 1000);
  return buffer;
}
