// The cross reference: the definition table (one slot per identifier, open
// addressing), the reference table (each identifier's references in a
// circular list, in order of arrival) and the section writer.
#include "diag/xref.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "diag/listing.h"
#include "diag/msgcat.h"
#include "diag/msgnames.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/trace.h"

namespace {

struct XREF_DEF {
  char* name = nullptr;  // own copy of the text
  int32_t last = -1;     // last reference, -1 while there is none
  int32_t state = -1;    // -1 empty slot, 0 used; its place while writing
  int32_t used = 0;      // a reference other than the declaring one came
  int32_t entity = 0;
  int32_t parent = 0;    // the structure of which the name is a component
};

struct XREF_REF {
  int32_t token;
  int16_t usage;
  int32_t next;
};

constexpr int kHashModulus = 2039;
constexpr int kDefGrowth = 2048;
constexpr size_t kRefGrowth = 1000;
constexpr size_t kLineLimit = 80;
constexpr const char kMarks[] = " $@ *";
const std::string kBlankColumn(33, ' ');  // the name column of 32 and a blank

// Unit lifetime (xref_reset_unit): both tables.
std::vector<XREF_DEF> defs;
int def_count = 0;
std::vector<XREF_REF> refs;

// Run lifetime: set by the start-up.
XrefHooks hooks{};

bool debug_keyword(const char* name) { return is_debug_keyword(name, cmd_options.fe_debug_list.value); }

int home_slot(const char* name) {
  unsigned sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) sum += *p;
  return static_cast<int>(sum % kHashModulus);
}

// The first empty slot from the name's home slot on, wrapping at the end.
int free_slot(const std::vector<XREF_DEF>& table, const char* name) {
  int n = static_cast<int>(table.size());
  int slot = home_slot(name) % n;
  for (int probes = 0; probes < n; ++probes, slot = (slot + 1) % n)
    if (table[slot].state == -1) return slot;
  return -1;
}

// The table grows by 2048 slots; every identifier is placed again, since a
// name that had wrapped past the old end would no longer be found.
void grow_defs() {
  std::vector<XREF_DEF> bigger;
  try {
    bigger.resize(defs.size() + kDefGrowth);
  } catch (const std::bad_alloc&) {
    fatal_error("new_xref_def: Out of memory");
  }
  for (XREF_DEF& d : defs) {
    if (d.state == -1) continue;
    bigger[free_slot(bigger, d.name)] = d;
  }
  defs.swap(bigger);
}

int mark_of(int usage) {
  return usage >= 0 && usage < static_cast<int>(sizeof kMarks - 1) ? kMarks[usage] : ' ';
}

void release_tables() {
  for (XREF_DEF& d : defs) free(d.name);
  std::vector<XREF_DEF>().swap(defs);
  std::vector<XREF_REF>().swap(refs);
  def_count = 0;
}

void write_line(const std::string& line) { lst_printf("%s\n", line.c_str()); }

// The name column of an identifier: the name, or for a name made unique
// with its entity number ("v-12") the name and the position of its first
// reference; padded to 32 and a blank.
std::string name_column(const XREF_DEF& d) {
  std::string text;
  if (const char* dash = strchr(d.name, '-')) {
    text.assign(d.name, static_cast<size_t>(dash - d.name));
    text += '(';
    if (d.last >= 0) text += xref_position_text(refs[refs[d.last].next].token, XREF_PLAIN);
    text += ')';
  } else {
    text = d.name;
  }
  if (text.size() < 32) text.resize(32, ' ');
  return text + ' ';
}

}  // namespace

void set_xref_hooks(const XrefHooks& h) { hooks = h; }
const XrefHooks& xref_hooks() { return hooks; }

void xref_reference(int32_t node, int usage, int32_t entity) { xref_add_ast_ref(node, usage, entity); }

void xref_add_ast_ref(int32_t node, int usage, int32_t entity) {
  std::string text;
  int32_t found = entity;
  int32_t parent = 0;
  if (hooks.node_text) hooks.node_text(node, text, &found, &parent);
  if (text.empty()) fatal_error("xref: Can't generate string");
  int32_t token = hooks.first_token ? hooks.first_token(node) : 0;
  if (entity == 0 && found == 0) printf("AST_NODE #%d is missing the si\n", node);
  if (debug_keyword("xref")) printf("Adding: '%s'(%d, parent=%d)\n", text.c_str(), found, parent);
  add_xref(text.c_str(), token, usage, found, parent);
}

int new_xref_def(const char* name) {
  if (def_count >= static_cast<int>(defs.size())) grow_defs();
  int slot = free_slot(defs, name);
  if (slot < 0) fatal_error("new_xref_def: Hash error");
  XREF_DEF& d = defs[slot];
  d.name = strdup(name);
  if (!d.name) fatal_error("new_xref_def: Out of memory");
  d.last = -1;
  d.state = 0;
  d.used = 0;
  d.entity = 0;
  d.parent = 0;
  ++def_count;
  return slot;
}

int xref_find_def(const char* name) {
  int n = static_cast<int>(defs.size());
  if (def_count == 0 || n == 0) return -1;
  int slot = home_slot(name) % n;
  for (int probes = 0; probes < n; ++probes, slot = (slot + 1) % n) {
    if (defs[slot].state == -1) return -1;
    if (strcmp(defs[slot].name, name) == 0) return slot;
  }
  return -1;
}

int add_xref(const char* name, int32_t token, int usage, int32_t entity, int32_t parent) {
  int slot = xref_find_def(name);
  if (slot < 0) slot = new_xref_def(name);
  XREF_DEF* d = &defs[slot];
  if (d->entity == 0) {
    d->entity = entity;
  } else if (d->entity != entity) {
    d->entity = entity;
    if (debug_keyword("attr")) printf("xref: bad dup si - %s(%d)\n", name, entity);
  }
  if (parent != 0) d->parent = parent;
  if (usage != XREF_DECLARE) d->used = 1;
  if (file_options.xref.value == 0 && d->last >= 0) return -1;
  if (refs.size() == refs.capacity()) {
    try {
      refs.reserve(refs.size() + kRefGrowth);
    } catch (const std::bad_alloc&) {
      fatal_error("add_xref: Out of memory");
    }
  }
  int32_t index = static_cast<int32_t>(refs.size());
  refs.push_back({token, static_cast<int16_t>(usage), index});
  if (d->last >= 0) {
    refs[index].next = refs[d->last].next;
    refs[d->last].next = index;
  }
  d->last = index;
  return index;
}

void xref_note_use(int32_t, int) {}

std::string xref_position_text(int32_t token, int usage) {
  int file = 0, line = 0, column = 0;
  if (hooks.token_position) hooks.token_position(token, &file, &line, &column);
  char text[48];
  int mark = mark_of(usage);
  if (mark == ' ')
    snprintf(text, sizeof text, "%d-%d.%d", file, line, column);
  else
    snprintf(text, sizeof text, "%d-%d.%d%c", file, line, column, mark);
  return text;
}

void write_xref_section() {
  if (!file_options.generate_listing.value || def_count == 0) {
    release_tables();
    return;
  }
  lst_printf("\n%s\n", msg_text(msg::K2103_ATTRIBUTE_AND_CROSS_REFERENCE));
  write_xref_table();
}

void Print_Attr(std::string& line, int32_t entity, int32_t parent) {
  if (hooks.attribute_words) hooks.attribute_words(line, entity, parent);
  write_line(line);
  line = kBlankColumn;
}

void write_xref_table() {
  if (!file_options.generate_listing.value) {
    release_tables();
    return;
  }
  bool xref = file_options.xref.value == 1;
  bool attr = file_options.attr.value == 1;
  bool full = file_options.xref_full.value != 0 || file_options.attr_full.value != 0;

  // Used slots packed to the front in slot order, then sorted by name.
  std::vector<XREF_DEF*> order;
  order.reserve(static_cast<size_t>(def_count));
  for (XREF_DEF& d : defs)
    if (d.state != -1) order.push_back(&d);
  std::sort(order.begin(), order.end(),
            [](const XREF_DEF* a, const XREF_DEF* b) { return strcmp(a->name, b->name) < 0; });
  for (size_t i = 0; i < order.size(); ++i) order[i]->state = static_cast<int32_t>(i);

  lst_printf("\n%-32s ", "IDENTIFIER NAME");
  if (xref) lst_printf("CROSS REFERENCE");
  if (xref && attr) lst_printf(" AND ");
  lst_printf(attr ? "ATTRIBUTES\n" : "\n");

  for (XREF_DEF* d : order) {
    std::string line = name_column(*d);
    if (!d->used && !full) continue;
    bool at_name = true;  // the line still begins with the name
    if (attr) {
      lst_printf("\n");
      Print_Attr(line, d->entity, d->parent);
      at_name = false;
    }
    if (!xref || d->last < 0) continue;
    int32_t first = refs[d->last].next;
    for (int32_t r = first;; r = refs[r].next) {
      std::string item = xref_position_text(refs[r].token, refs[r].usage);
      if (item.size() + line.size() + 2 > kLineLimit) {
        if (at_name) lst_printf("\n");
        write_line(line);
        line = kBlankColumn;
        at_name = false;
      }
      if (line.size() > 34) line += "  ";
      line += item;
      if (r == d->last) break;
    }
    if (at_name) lst_printf("\n");
    if (line.size() > 34 || at_name) write_line(line);
  }
  release_tables();
}

int xref_identifier_count() { return def_count; }

void xref_reset_unit() { release_tables(); }
