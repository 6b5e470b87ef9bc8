// Module files and the table of loaded modules.
//
// A module file holds the writing compilation's entity space, lexeme text,
// name records, value table and the few syntax trees its entities need,
// behind a 52-byte header.  A loaded file stays in memory as one image whose
// entity pages become segments of the negative entity space; its entities
// are converted into the reading compilation's numbering when first used.
// Files are outside input: every offset, count and reference read from one
// is checked against the file before it is followed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

constexpr char MODULE_MAGIC[4] = {'$', 'q', 'r', 'l'};

// After the last section the writer puts a check of everything before it:
// these four bytes and the 32-bit FNV-1a sum of the bytes before them
// (little-endian).  A reader takes a file without them, or whose sum
// differs, as damaged.
constexpr char MODULE_CHECK_MAGIC[4] = {'Y', 'F', 'M', 'C'};
constexpr size_t MODULE_CHECK_BYTES = 8;
inline uint32_t module_check_sum(const uint8_t* bytes, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}
constexpr int32_t MODULE_SEGMENT_WORDS = 65536;
constexpr int32_t MODULE_NAME_LIMIT = 256;

struct ModHeader {
  char magic[4];
  uint32_t stamp;
  uint32_t options;         // bit 0: the writer's MIXED option
  uint32_t pages_offset;    // 52 in a full file
  uint32_t page_words;      // W
  uint32_t pool_offset;     // lexeme text
  uint32_t names_offset;    // name records
  uint32_t name_count;      // N, record 0 included
  uint32_t values_offset;
  uint32_t values_length;
  uint32_t segments_offset;
  uint32_t ast_offset;
  uint32_t flags;           // bit 0: header-only file of a unit with severe errors
};
static_assert(sizeof(ModHeader) == 52, "the module file header is 13 words");

// One segment of the negative entity space; the segment table of a module
// file is the writer's entries as they stand.
struct SegInfo {
  int32_t name;           // name id (in a file: name record index) of the owning module
  int32_t first_segment;  // the owning module's first segment
  int32_t mtab_index;
  int32_t stamp;
};
static_assert(sizeof(SegInfo) == 16, "a segment table entry is 16 bytes");

// Load status bits and the messages they give.
enum MODULE_STATUS : int32_t {
  MOD_NOT_FOUND = 1,
  MOD_READ_ERROR = 2,
  MOD_NO_MEMORY = 4,
  MOD_NAME_TOO_LONG = 8,
  MOD_USES_ITSELF = 16,
  MOD_SEVERE_ERRORS = 32,
};

// One loaded (or asked-for) module.
struct MTabEntry {
  int32_t name = 0;          // name id
  int32_t base_segno = 0;    // first segment of its entity pages
  uint32_t stamp = 0;        // 0 while not loaded
  int32_t module_entry = 0;  // the MODULE_KIND entity, relocated
  uint8_t* image = nullptr;  // the whole file, owned here
  size_t image_size = 0;
  ModHeader header{};
  int32_t* pages = nullptr;        // entity pages inside the image
  const SegInfo* segments = nullptr;  // the file's segment table
  int32_t segment_count = 0;
  int32_t* name_map = nullptr;     // name records; word 0 of record i: local name id
  const uint8_t* values = nullptr;
  const uint32_t* ast = nullptr;
  uint32_t ast_words = 0;
  NodeId defn_ai;  // the USE statement that last asked for it
  int32_t status = 0;
  bool damage_reported = false;  // 5368 given for a bad reference
};

// The table: entry 0 unused.
extern MTabEntry* mtab;
extern int32_t mtab_count;
extern int32_t mtab_capacity;
// Per segment of the negative entity space (module_symbol_table shares the
// count).
extern SegInfo* seginfo;
extern int32_t seginfo_capacity;

int32_t find_module(int32_t name);
int32_t allocate_module_table(int32_t name);
int32_t expand_module_symbol_table(int32_t words, int32_t* pages, int32_t name, uint32_t stamp, int32_t row);
EntityId module_of_entity(EntityId e);
// The module table's row of a negative entity number, 0 when its segment
// is not loaded.
int32_t module_row_of(int32_t entity);

// Loading and USE association.
int32_t load_module(int32_t name);
void report_module_load_errors(int32_t row);
// 5368 once for a module whose file turned out to hold a bad reference.
void report_damaged_module(int32_t row);
// The local name id of a module's name record index; 0 for 0 and for an
// index outside the file.
int32_t module_local_name(int32_t row, int32_t index, bool* bad);

// The AST tree of a module's stream index, rebuilt in the cell pool.
int32_t relocate_ast(int32_t index, int32_t row);

// Releases every loaded image (the run's end, and tests).
void module_tables_release();
