// The options record: defaults, copies and the set-by bytes of every compiler
// option.
#include "support/options.h"

#include <cstdlib>
#include <cstring>

#include "support/wordlist.h"

// Keeps the option records and works on them through one descriptor table instead of naming each
// field. A descriptor gives a field's kind and byte offsets, and the loops for defaults, copying
// and freeing choose their action by kind. Heap texts are the one kind that needs ownership care:
// each record owns its own strings. A zeroed record gets its defaults first, may then be copied,
// and is freed before it is reused as a copy's target.
OPTION_RECORD cmd_options;
OPTION_RECORD file_options;
uint8_t current_set_by = SET_BY_CMDLINE;
int32_t default_integer_kind = 4;
int32_t default_logical_kind = 4;
int32_t default_real_kind = 4;
char* input_file_list = nullptr;
char* loader_options = nullptr;

#define DUMP_HERE DUMP_IN_PLACE
#define DUMP_NONE DUMP_NEVER
// Pastes the field name into its number, so the dump column of the follower holds the field it
// comes after.
#define DUMP_AFTER(f) OPTF_##f

// Built from the same list as the OPTF_ numbers, so a field's number is also its index here. The
// initialisers must follow the member order of OPTION_FIELD_DESC.
const OPTION_FIELD_DESC option_fields[OPTF_COUNT] = {
#define OPT_INT(name, def, dump) \
  {#name, OK_INT, dump, offsetof(OPTION_RECORD, name.set_by), offsetof(OPTION_RECORD, name.value), (def), 0.0, nullptr, 1},
#define OPT_REAL(name, def, dump) \
  {#name, OK_REAL, dump, offsetof(OPTION_RECORD, name.set_by), offsetof(OPTION_RECORD, name.value), 0, (def), nullptr, 1},
#define OPT_TEXT255(name, def, dump) \
  {#name, OK_TEXT255, dump, offsetof(OPTION_RECORD, name.set_by), offsetof(OPTION_RECORD, name.value), 0, 0.0, (def), 1},
#define OPT_TEXT(name, def, dump) \
  {#name, OK_TEXT, dump, offsetof(OPTION_RECORD, name.set_by), offsetof(OPTION_RECORD, name.value), 0, 0.0, (def), 1},
#define OPT_TABLE(name, n, fill, dump) \
  {#name, OK_TABLE, dump, offsetof(OPTION_RECORD, name.set_by), offsetof(OPTION_RECORD, name.value), (fill), 0.0, nullptr, (n)},
#define OPT_CACHE(name, fill, dump)                                                                  \
  {#name, OK_CACHE, dump, offsetof(OPTION_RECORD, name.set_by), offsetof(OPTION_RECORD, name.value), \
   (fill), 0.0, nullptr, 6 * CACHE_ENTRIES},
#include "support/options.def"
#undef OPT_INT
#undef OPT_REAL
#undef OPT_TEXT255
#undef OPT_TEXT
#undef OPT_TABLE
#undef OPT_CACHE
};

static char* field_address(OPTION_RECORD* o, const OPTION_FIELD_DESC& d) {
  return reinterpret_cast<char*>(o) + d.value_offset;
}

uint8_t* option_set_by(OPTION_RECORD* o, int field) {
  return reinterpret_cast<uint8_t*>(o) + option_fields[field].set_by_offset;
}

// The kind is not checked: the field must be an int, or a table whose first entry is wanted.
int32_t* option_int(OPTION_RECORD* o, int field) {
  return reinterpret_cast<int32_t*>(field_address(o, option_fields[field]));
}

// For OK_TEXT fields only; an OK_TEXT255 field holds characters here, not a pointer.
char** option_text(OPTION_RECORD* o, int field) {
  return reinterpret_cast<char**>(field_address(o, option_fields[field]));
}

void store_int_option(OPTION_RECORD* o, int field, int32_t value) {
  *option_int(o, field) = value;
  *option_set_by(o, field) = current_set_by;
}

int find_option_field(const char* name) {
  for (int i = 0; i < OPTF_COUNT; ++i)
    if (strcmp(option_fields[i].name, name) == 0) return i;
  return OPTF_NONE;
}

void set_default_options(OPTION_RECORD* o) {
  for (const OPTION_FIELD_DESC& d : option_fields) {
    char* p = field_address(o, d);
    switch (d.kind) {
      case OK_INT:
        *reinterpret_cast<int32_t*>(p) = d.int_default;
        break;
      case OK_REAL:
        *reinterpret_cast<double*>(p) = d.real_default;
        break;
      case OK_TEXT255:
        p[0] = '\0';
        break;
      case OK_TEXT:
        // A text without a default is not written, so its pointer is null only because the record
        // was zeroed beforehand.
        if (d.text_default) store_str(reinterpret_cast<char**>(p), d.text_default);
        break;
      case OK_TABLE:
      case OK_CACHE:
        // The cache table is filled as one flat array of 6 * 9 = 54 ints, which relies on its six
        // columns lying next to each other.
        for (int i = 0; i < d.count; ++i) reinterpret_cast<int32_t*>(p)[i] = d.int_default;
        break;
    }
  }
}

// The assignment overwrites dst's pointers without freeing them, so dst must not own heap texts at
// the call.
void copy_options(OPTION_RECORD* dst, const OPTION_RECORD* src) {
  if (dst == src) return;
  *dst = *src;
  for (const OPTION_FIELD_DESC& d : option_fields) {
    if (d.kind != OK_TEXT) continue;
    char** field = reinterpret_cast<char**>(field_address(dst, d));
    // At this point the pointer is still the one src owns. It is taken out of dst before store_str
    // runs, so the copy is made into an empty field.
    const char* text = *field;
    if (!text) continue;
    *field = nullptr;
    store_str(field, text);
  }
}

// Only the heap texts change; other values and the set-by bytes stay. As the pointers are nulled,
// a second call does nothing.
void free_options(OPTION_RECORD* o) {
  for (const OPTION_FIELD_DESC& d : option_fields) {
    if (d.kind != OK_TEXT) continue;
    char** field = reinterpret_cast<char**>(field_address(o, d));
    free(*field);
    *field = nullptr;
  }
}
