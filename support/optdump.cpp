// The options dump: every printable field as "O.name:value(set-by)", two
// items to a line of at most 79 columns, then the input names, the loader
// options and the standard flags.
#include <cstring>
#include <string>

#include "support/options.h"

namespace {

// Sixteen standard flags kept beside the option code; nothing sets them.
const uint8_t std_flags[16] = {};
// Paired with std_flags by index, so both arrays must keep the same order and length.
const char* const std_flag_names[16] = {"ci",      "ctyplss", "ddim",       "dlines",
                                        "intlog",  "intsize", "log4",       "mixed",
                                        "oldtab",  "onetrip", "persistent", "qcount",
                                        "recur",   "save",    "typlss",     "undef"};

// Reads the field through the byte offsets of its descriptor, so one routine serves the different
// field types.
std::string format_item(const OPTION_RECORD* o, const OPTION_FIELD_DESC& d) {
  const char* base = reinterpret_cast<const char*>(o);
  int set_by = *reinterpret_cast<const uint8_t*>(base + d.set_by_offset);
  const char* p = base + d.value_offset;
  char head[64];
  // The name is padded to 18 characters, so values start after 21 columns unless a name is longer.
  snprintf(head, sizeof head, "O.%-18s:", d.name);
  std::string item = head;
  char buf[64];
  switch (d.kind) {
    case OK_INT:
      snprintf(buf, sizeof buf, "%d(%d)", *reinterpret_cast<const int32_t*>(p), set_by);
      item += buf;
      break;
    case OK_REAL:
      snprintf(buf, sizeof buf, "%f(%d)", *reinterpret_cast<const double*>(p), set_by);
      item += buf;
      break;
    case OK_TEXT255:
    case OK_TEXT: {
      // The first kind keeps its characters inside the record, the second only a pointer, which
      // may be null and then prints as ''.
      const char* text = d.kind == OK_TEXT255 ? p : *reinterpret_cast<char* const*>(p);
      item += "'";
      if (text) item += text;
      snprintf(buf, sizeof buf, "'(%d)", set_by);
      item += buf;
      break;
    }
    default:
      break;
  }
  return item;
}

struct DumpLine {
  FILE* out;
  std::string line;

  void add(const std::string& item) {
    // The check comes before the item's padding is added. Two 26-character items take 34 columns
    // each, so a third would end at 68 + 26 = 94 and starts a new line. An item too long for any
    // line still gets one, as an empty line is not flushed.
    if (!line.empty() && line.size() + item.size() > 79) flush();
    line += item;
    if (item.size() < 30) line.append(30 - item.size(), ' ');
    line += "    ";
  }
  void flush() {
    fprintf(out, "%s\n", line.c_str());
    line.clear();
  }
};

void dump_field(DumpLine& dl, const OPTION_RECORD* o, int field) {
  const OPTION_FIELD_DESC& d = option_fields[field];
  if (d.kind == OK_CACHE) {
    // Prints one line per entry, unset ones included, straight to the stream and not through the
    // line buffer.
    const CacheTable& c = o->cache.value;
    for (int i = 0; i < CACHE_ENTRIES; ++i)
      fprintf(dl.out, "Cache: assoc:%d cost:%d lvl:%d line:%d size:%d type:%d\n", c.assoc[i],
              c.cost[i], c.lvl[i], c.line[i], c.size[i], c.type[i]);
    return;
  }
  // Plain tables are left out whatever their dump column says.
  if (d.kind == OK_TABLE) return;
  dl.add(format_item(o, d));
}

}  // namespace

void dump_options(FILE* out, const OPTION_RECORD* o) {
  DumpLine dl{out, {}};
  for (int f = 0; f < OPTF_COUNT; ++f) {
    // The inner loop looks for followers of f even if f itself is not printed here. A follower's
    // own followers come out when the outer loop reaches its number; the negative dump codes never
    // equal f.
    if (option_fields[f].dump == DUMP_IN_PLACE) dump_field(dl, o, f);
    for (int g = 0; g < OPTF_COUNT; ++g)
      if (option_fields[g].dump == f) dump_field(dl, o, g);
  }
  // The last line is still buffered and must go out before the trailer, which bypasses dl.
  dl.flush();
  fprintf(out, "Filenames  :'%s'\n", input_file_list ? input_file_list : "");
  fprintf(out, "Loader Opts:'%s'\n", loader_options ? loader_options : "");
  fprintf(out, "STD_Flags:\n");
  for (int i = 0; i < 16; ++i) fprintf(out, "   %-12s= %u \n", std_flag_names[i], std_flags[i]);
}
