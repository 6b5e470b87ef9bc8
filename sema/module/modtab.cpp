// The table of loaded modules, the segments of the negative entity space
// and what the listing and the symbol dump show of them.
#include <cstdlib>
#include <cstring>
#include <new>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/entity.h"
#include "sema/module/modfile.h"
#include "sema/module/modint.h"
#include "sema/semmod.h"
#include "sema/services.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/trace.h"

namespace {

// Row 0 is a placeholder that holds no module, so that 0 can mean "no row" in find_module and
// module_row_of.
void ensure_first_entry() {
  if (mtab) return;
  mtab = static_cast<MTabEntry*>(calloc(1, sizeof(MTabEntry)));
  if (!mtab) fatal_error("allocate_module_table: out of storage");
  new (mtab) MTabEntry();
  mtab_capacity = 1;
  mtab_count = 1;
}

bool dump_wanted() { return file_options.fe_dump_sym.value != 0; }

}  // namespace

int32_t find_module(int32_t name) {
  for (int32_t i = 1; i < mtab_count; ++i)
    if (mtab[i].name == name) return i;
  return 0;
}

// Growth may move the whole table, so references to rows taken before this call must not be used
// after it. From the first capacity of 1 it grows to 17, enough for rows 1 to 16.
int32_t allocate_module_table(int32_t name) {
  ensure_first_entry();
  if (mtab_count == mtab_capacity) {
    int32_t capacity = mtab_capacity + 16;
    if (dump_wanted()) listing_printf("reallocate mtab to %d entries\n", capacity);
    void* grown = realloc(mtab, sizeof(MTabEntry) * static_cast<size_t>(capacity));
    if (!grown) fatal_error("allocate_module_table: out of storage");
    mtab = static_cast<MTabEntry*>(grown);
    mtab_capacity = capacity;
  }
  int32_t row = mtab_count++;
  new (&mtab[row]) MTabEntry();
  mtab[row].name = name;
  return row;
}

int32_t expand_module_symbol_table(int32_t words, int32_t* pages, int32_t name, uint32_t stamp, int32_t row) {
  // Rounded up, so a last segment that is only partly used still gets a slot of its own.
  int32_t n = (words + MODULE_SEGMENT_WORDS - 1) / MODULE_SEGMENT_WORDS;
  int32_t count = module_symbol_table.count;
  if (count + n >= seginfo_capacity) {
    int32_t capacity = seginfo_capacity + (n > 16 ? n : 16);
    void* s = realloc(seginfo, sizeof(SegInfo) * static_cast<size_t>(capacity));
    // Each new pointer is stored before failure is tested, because a successful realloc has
    // already given up the old block.
    if (s) seginfo = static_cast<SegInfo*>(s);
    void* t = realloc(module_symbol_table.segments, sizeof(int32_t*) * static_cast<size_t>(capacity));
    if (t) module_symbol_table.segments = static_cast<int32_t**>(t);
    if (!s || !t) fatal_error("expand_module_symbol_table: out of storage");
    seginfo_capacity = capacity;
    if (dump_wanted()) listing_printf("expand module_symbol_table/seginfo to %d slots\n", capacity);
  }
  for (int32_t i = 0; i < n; ++i) {
    // Each segment of a module records the same first segment number and row, which lets any
    // entity number lead back to its module.
    seginfo[count + i] = SegInfo{name, count, row, static_cast<int32_t>(stamp)};
    // The segments point into the caller's image and copy nothing, so the image must live as long
    // as they are registered.
    module_symbol_table.segments[count + i] = pages + static_cast<size_t>(i) * MODULE_SEGMENT_WORDS;
  }
  module_symbol_table.count = count + n;
  return count << 16;
}

// The upper half of a negative number, without the sign bit, is the segment: 0x80030120 lies in
// segment 3. Ordinary entities and unregistered segments give 0.
int32_t module_row_of(int32_t entity) {
  if (entity >= 0) return 0;
  int32_t seg = static_cast<int32_t>((static_cast<uint32_t>(entity) & 0x7fffffffu) >> 16);
  if (seg >= module_symbol_table.count) return 0;
  return seginfo[seg].mtab_index;
}

EntityId module_of_entity(EntityId e) {
  if (!e) return NO_ENTITY;
  // An imported entity finds its module through its segment; one of the current unit has a module
  // only when its direct owner is one.
  if (e.v < 0) {
    int32_t row = module_row_of(e.v);
    return row ? EntityId(mtab[row].module_entry) : NO_ENTITY;
  }
  EntityId owner = entity_owner(e);
  return owner && entity_kind(owner) == MODULE_KIND ? owner : NO_ENTITY;
}

void reset_module_table() {
  ensure_first_entry();
  // Frees the images from the last row down but keeps row 0 and the arrays, which the next unit
  // uses again.
  while (mtab_count > 1) {
    --mtab_count;
    free(mtab[mtab_count].image);
    mtab[mtab_count].~MTabEntry();
  }
  // The segments led into the images just freed, so none may stay registered.
  module_symbol_table.count = 0;
  reset_rename_table(name_count + 1);
}

void module_tables_release() {
  // The test keeps the reset from creating row 0 just to free it. The rename table is released at
  // the end because the reset sizes it anew.
  if (mtab) reset_module_table();
  free(mtab);
  mtab = nullptr;
  mtab_count = mtab_capacity = 0;
  free(seginfo);
  seginfo = nullptr;
  free(module_symbol_table.segments);
  module_symbol_table.segments = nullptr;
  module_symbol_table.count = 0;
  seginfo_capacity = 0;
  release_rename_table();
}

int num_modules_loaded() { return mtab_count > 1 ? mtab_count - 1 : 0; }

void module_info(int module, char* name, SRC_POS* pos) {
  // Both results get their empty values first, so a number out of range leaves an empty name and
  // NO_POS. Either pointer may be null, but a name buffer must hold 256 bytes.
  if (name) name[0] = '\0';
  if (pos) *pos = NO_POS;
  if (module < 1 || module >= mtab_count) return;
  const MTabEntry& m = mtab[module];
  if (name) snprintf(name, 256, "%s", m.name ? name_text(m.name) : "");
  if (pos && m.defn_ai) {
    NodeId module_name = get_field(m.defn_ai, FLD_use_stmt_ast_name);
    if (module_name) *pos = token_record(left_token(module_name)).pos;
  }
}

void dump_module_table() {
  if (!dump_wanted()) return;
  listing_printf(
      "----------------------------------------------\n| Module dump\n"
      "----------------------------------------------\n");
  listing_printf("modules loaded: %d\n", num_modules_loaded());
  // Starts past the placeholder row. The modrefs figure is the number of segment records stored in
  // the file, those of the modules that were loaded when it was written.
  for (int32_t i = 1; i < mtab_count; ++i) {
    const MTabEntry& m = mtab[i];
    listing_printf(
        "%d: %s base_segno:%d module_entry:%8x names:%d modrefs:%d\n    symbol_table:%8x timestamp:%8x "
        "defn_ai:%d\n",
        i, m.name ? name_text(m.name) : "", m.base_segno, static_cast<unsigned>(m.module_entry),
        static_cast<int>(m.header.name_count), m.segment_count,
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(m.pages)), m.header.stamp, m.defn_ai.word());
  }
}
