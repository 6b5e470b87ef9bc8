// The Z-code record writer, the stream stack, the emitters and the name
// tables of the Z-code enumerations and flag lists.
#include "zcode/zcrec.h"

#include <cstring>
#include <string>
#include <vector>

#include "support/interr.h"

// Bytes written to each stream so far, advanced by zc_write_record and zc_write_raw after each
// write. A direct CommWrite would leave it behind the channel's real position.
int32_t zc_fileoff[ZC_STREAM_COUNT];
int zc_file;
uint32_t zc_record_count;

namespace {

// The one record buffer every emitter fills.
unsigned char record_buffer[ZC_MAX_RECORD + 8];
unsigned char* const zc_buf = record_buffer;

// Entry 0 is the base stream, which zc_stream refuses to pop. zc_init and zc_stream set zc_file to
// the entry at stream_depth.
unsigned char stream_stack[ZC_STACK_SIZE];
int stream_depth;

int zc_trace;
FILE* zc_trace_file;

struct EnumInfo {
  int number;
  const char* title;
  int width;
};
// Indexed directly by enumeration number, so the rows must stand in number order without gaps.
const EnumInfo kEnums[] = {
    {0, "opcodes", 5},
    {1, "forms", 9},
#define ZC_ENUM(no, title, width) {no, title, width},
#define ZC_ENUM_NAME(no, value, name)
#include "zcode/zcenums.def"
#undef ZC_ENUM
#undef ZC_ENUM_NAME
};
constexpr int kEnumCount = sizeof kEnums / sizeof kEnums[0];

struct EnumName {
  int number;
  const char* name;
};
// Only the order of names within an enumeration counts here: the value given in ZC_ENUM_NAME is
// dropped and a name's position becomes its value. Names must therefore be listed from value 0
// upwards without holes.
const EnumName kEnumNames[] = {
#define ZC_OP(n, name) {0, #name},
#include "zcode/zcops.def"
#undef ZC_OP
#define ZC_FORM(n, name, len, fixed, layout) {1, #name},
#include "zcode/zcforms.def"
#undef ZC_FORM
#define ZC_ENUM(no, title, width)
#define ZC_ENUM_NAME(no, value, name) {no, #name},
#include "zcode/zcenums.def"
#undef ZC_ENUM
#undef ZC_ENUM_NAME
};

struct FlagName {
  int list;
  const char* name;
  uint32_t value;
};
const FlagName kFlags[] = {
#define ZC_FLAG_LIST(list)
#define ZC_FLAG(list, name, value) {list, name, value},
#include "zcode/zcflags.def"
#undef ZC_FLAG_LIST
#undef ZC_FLAG
};

// The name tables as stored: each name blank-padded to its table's width
// less the terminating zero; built once.
struct NameTables {
  std::vector<std::string> stored[kEnumCount];
  std::vector<std::string> plain[kEnumCount];
  NameTables() {
    for (const EnumName& e : kEnumNames) {
      int w = kEnums[e.number].width;
      std::string s = e.name;
      plain[e.number].push_back(s);
      // With width 5 the opcode LAB is stored as "LAB " (4 characters). A name already at or over
      // width - 1 is kept whole, not cut.
      if (w > 0 && (int)s.size() < w - 1) s.resize(w - 1, ' ');
      stored[e.number].push_back(s);
    }
  }
};
const NameTables& name_tables() {
  static const NameTables t;
  return t;
}

// Parses each form's layout string into fields. An item is label=type, offset, then optionally
// @enumeration and a final minus sign, in that order: "dt=b8@2-" gives label dt, type b, offset 8,
// enumno 2 and minus_one set. A layout may hold at most 16 items.
struct FormFields {
  ZcField fields[ZC_FORM_COUNT][16];
  int count[ZC_FORM_COUNT];
  FormFields() {
    for (int f = 0; f < ZC_FORM_COUNT; ++f) {
      count[f] = 0;
      const char* s = kZcForms[f].layout;
      while (*s) {
        while (*s == ' ') ++s;
        if (!*s) break;
        ZcField& fd = fields[f][count[f]++];
        memset(&fd, 0, sizeof fd);
        fd.enumno = -1;
        int n = 0;
        while (*s && *s != '=') {
          // Labels are cut to 11 characters; the memset above supplies the terminating zero.
          if (n < (int)sizeof fd.label - 1) fd.label[n++] = *s;
          ++s;
        }
        if (*s == '=') ++s;
        fd.type = *s ? *s++ : 'w';
        int off = 0;
        while (*s >= '0' && *s <= '9') off = off * 10 + (*s++ - '0');
        fd.offset = (uint8_t)off;
        if (*s == '@') {
          ++s;
          int e = 0;
          while (*s >= '0' && *s <= '9') e = e * 10 + (*s++ - '0');
          fd.enumno = (int8_t)e;
        }
        if (*s == '-') {
          fd.minus_one = true;
          ++s;
        }
      }
    }
  }
};
const FormFields& form_fields() {
  static const FormFields t;
  return t;
}

void put16(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

void check_channel() {
  if (zc_file < 0 || zc_file >= ZC_STREAM_COUNT || zc_fileptr[zc_file] == nullptr)
    internal_error("no Z-code stream open", 0);
}

}  // namespace

// The pointer refers to a table built on first use and kept until the program ends, so callers may
// hold on to it.
const ZcField* zc_form_fields(int form, int* count) {
  if (form < 0 || form >= ZC_FORM_COUNT) {
    *count = 0;
    return nullptr;
  }
  *count = form_fields().count[form];
  return form_fields().fields[form];
}

// Makes the header stream the base of an empty stack. The stream offsets and the record count are
// left as they are.
void zc_init(int trace, FILE* trace_file) {
  stream_depth = 0;
  stream_stack[0] = ZC_HEADER;
  zc_file = ZC_HEADER;
  zc_trace = trace;
  zc_trace_file = trace_file;
}

// Each push needs a matching pop. After zc_init, pushing ZC_CODE returns 2 at depth 1, and the pop
// returns 0, the header stream again.
int zc_stream(int id) {
  if (id == ZC_POP) {
    if (stream_depth - 1 < 0) internal_error("stream stack underflow", 0);
    --stream_depth;
  } else {
    if (id < 0 || id > ZC_POP) internal_error("unknown Z-code stream", id);
    // The base entry takes one slot, so at most 99 pushes can be open at once.
    if (stream_depth + 1 >= ZC_STACK_SIZE) internal_error("stream stack overflow", 0);
    stream_stack[++stream_depth] = (unsigned char)id;
  }
  zc_file = stream_stack[stream_depth];
  return zc_file;
}

int zc_stream_depth() { return stream_depth; }

// On entry bytes 0-1 of the buffer hold the operand length only; the head's 4 bytes are added
// here, so 8 becomes 12. Calling it twice on the same buffer would add them twice.
uint32_t zc_write_record() {
  uint32_t len = (uint32_t)(zc_buf[0] | zc_buf[1] << 8) + 4;
  put16(zc_buf, len);
  check_channel();
  if (zc_trace && zc_trace_file) {
    fprintf(zc_trace_file, "%d:%d opcode %s len %u\n", zc_file, zc_fileoff[zc_file],
            zc_name_of(0, zc_buf[2]), len);
    // Checked before the write and only when tracing: the offset kept here must agree with the
    // channel's own position.
    if (zc_fileoff[zc_file] != CommTell(zc_fileptr[zc_file]))
      internal_error("zcgen: zc_fileoff[zc_file] == CommTell(zc_fileptr[zc_file])", 0);
  }
  CommWrite(zc_buf, (int32_t)len, zc_fileptr[zc_file]);
  zc_fileoff[zc_file] += (int32_t)len;
  return ++zc_record_count;
}

// Does not touch zc_record_count; a caller that writes a record this way counts it itself.
void zc_write_raw(const void* bytes, uint32_t length) {
  check_channel();
  CommWrite(bytes, (int32_t)length, zc_fileptr[zc_file]);
  if (zc_trace && zc_trace_file)
    fprintf(zc_trace_file, "%d:%d len %lu\n", zc_file, zc_fileoff[zc_file],
            (unsigned long)length);
  zc_fileoff[zc_file] += (int32_t)length;
}

// The form must have an emitter (oplen not -1), because oplen sizes the cleared area and the
// record. zc_emit_form asserts this at compile time; a direct caller must see to it.
uint32_t zc_emit_values(int opcode, int form, const uint32_t* args) {
  const ZcFormInfo& fi = kZcForms[form];
  // Reserved bytes are zero, so that the same input gives the same streams.
  memset(zc_buf, 0, (size_t)fi.oplen + 4);
  put16(zc_buf, (uint32_t)fi.oplen);
  zc_buf[2] = (unsigned char)opcode;
  zc_buf[3] = (unsigned char)form;
  int n = 0;
  const ZcField* fields = zc_form_fields(form, &n);
  for (int i = 0; i < n; ++i) {
    const ZcField& fd = fields[i];
    unsigned char* p = zc_buf + fd.offset;
    switch (fd.type) {
      case 'w': put32(p, *args++); break;
      case 'h': put16(p, *args++); break;
      // Storing minus one lets arguments 1 to 256 fit in a byte, 256 becoming 255. An argument of
      // 0 would wrap to 255.
      case 'b': *p = (unsigned char)(fd.minus_one ? *args++ - 1 : *args++); break;
      case 'N':
        // A name uses two arguments and six bytes: the length as a half, then the pool offset as a
        // word.
        put16(p, *args++);
        put32(p + 2, *args++);
        break;
      // These take no argument, in step with zc_layout_argc, which does not count them either.
      default: break;  // 'z', 'Z': always 0
    }
  }
  return zc_write_record();
}

uint32_t zc_emit_jump(int opcode, LABEL_PAIR lab) {
  return zc_emit_BUJMP(opcode, lab.label, lab.flags);
}

uint32_t zc_emit_label(LABEL_PAIR lab) {
  if (lab.label == 0) internal_error("label number zero", 0);
  return zc_emit_BULAB(ZC_OP_LAB, lab.label, lab.flags);
}

uint32_t zc_emit_id(int opcode, uint32_t id) {
  if (id == 0) internal_error("non-zero id required.", 0);
  return zc_emit_BUDR0(opcode, id);
}

uint32_t zc_emit_call(uint32_t proc, uint16_t nargs) {
  if (proc == 0) internal_error("CUP procedure number must be nonzero", 0);
  return zc_emit_BUCUPD(ZC_OP_CUP, proc, nargs, 0);
}

// Bypasses zc_write_record because the length must already cover members not yet written: for n =
// 3 it is 24, 12 bytes here and 12 from the caller. The members must follow before anything else
// goes to this stream. The 16-bit length allows at most 16380 members.
uint32_t zc_emit_ali(int opcode, uint32_t set, uint32_t n) {
  memset(zc_buf, 0, 12);
  put16(zc_buf, 12 + 4 * n);
  zc_buf[2] = (unsigned char)opcode;
  zc_buf[3] = ZC_FORM_BUALI;
  put32(zc_buf + 4, set);
  put32(zc_buf + 8, n);
  zc_write_raw(zc_buf, 12);
  // The head and its members count as one record.
  return ++zc_record_count;
}

const char* zc_name_of(int enumno, uint32_t value) {
  if (enumno < 0 || enumno > 17) return "????????";
  const std::vector<std::string>& t = name_tables().stored[enumno];
  if (value >= t.size()) return "????????";
  return t[value].c_str();
}

const char* zc_name_trimmed(int enumno, uint32_t value) {
  if (enumno < 0 || enumno >= kEnumCount) return "";
  const std::vector<std::string>& t = name_tables().plain[enumno];
  return value < t.size() ? t[value].c_str() : "";
}

// A result of 0 can mean an unknown name as well as a flag whose value is 0. Entries with an empty
// name are skipped.
uint32_t zc_value_of(int list, const char* name) {
  for (const FlagName& f : kFlags)
    if (f.list == list && f.name[0] && strcmp(f.name, name) == 0) return f.value;
  return 0;
}

int zc_enum_size(int enumno) {
  if (enumno < 0 || enumno >= kEnumCount) return 0;
  return (int)name_tables().plain[enumno].size();
}
int zc_enum_width(int enumno) {
  return enumno < 0 || enumno >= kEnumCount ? 0 : kEnums[enumno].width;
}
// Counts entries with an empty name too, although zc_value_of cannot find them.
int zc_flag_list_size(int list) {
  int n = 0;
  for (const FlagName& f : kFlags) n += f.list == list;
  return n;
}
