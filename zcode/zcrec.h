// Z-code records: opcodes, forms and their operand layouts, the other
// Z-code enumerations and flag lists, the record writer, the stack of
// current streams and one emitter per record form.
//
// A record is a 16-bit length (the 4-byte head included), the opcode byte,
// the form byte and the operands laid out as the form says, little-endian,
// with no alignment between records.
#pragma once
#include <cstdint>
#include <cstdio>

#include "zcode/channels.h"

enum ZcOpcode : uint8_t {
#define ZC_OP(n, name) ZC_OP_##name = n,
#include "zcode/zcops.def"
#undef ZC_OP
};
enum { ZC_OPCODE_COUNT = 133 };

enum ZcForm : uint8_t {
#define ZC_FORM(n, name, len, fixed, layout) ZC_FORM_##name = n,
#include "zcode/zcforms.def"
#undef ZC_FORM
};
enum { ZC_FORM_COUNT = 44 };

// Members of the enumerations whose values the compiler writes; the name
// tables hold all of them (zcode/zcenums.def).
enum ZcDataType : uint8_t {
  ZC_DT_Unknown = 0, ZC_DT_CODE = 1, ZC_DT_ADDRESS = 4, ZC_DT_INTEGER = 5, ZC_DT_UNSIGNED = 6,
  ZC_DT_FLOAT = 11, ZC_DT_AGGR = 13, ZC_DT_FUNC = 14, ZC_DT_LABEL = 15, ZC_DT_VOID = 16,
  ZC_DT_COMPLEX = 23,
};
enum ZcStorageClass : uint8_t {
  ZC_MT_Unknown = 0, ZC_MT_AUTO = 1, ZC_MT_ARG = 2, ZC_MT_ENV = 3, ZC_MT_EXT_DEF = 4,
  ZC_MT_EXT_MDEF = 5, ZC_MT_EXT_REF = 6, ZC_MT_STATIC = 7, ZC_MT_CODE = 8, ZC_PT_EXT_EP = 9,
  ZC_PT_EXT = 10, ZC_PT_INT = 11, ZC_PT_BASED = 12,
};
enum ZcTable : uint32_t {
  ZC_TAB_SYM = 1, ZC_TAB_TYP = 2, ZC_TAB_ALI_A = 3, ZC_TAB_ALI_B = 4, ZC_TAB_LIT = 5,
  ZC_TAB_SRC = 6, ZC_TAB_LAB = 7, ZC_TAB_CODE = 8, ZC_TAB_TYP_MEM = 9, ZC_TAB_FN = 10,
  ZC_TAB_DBG_SYM = 11, ZC_TAB_DBG_TYP = 12, ZC_TAB_DBG_BLK = 13,
};
enum { ZC_LIT_READ = 1, ZC_LIT_WRITE = 2 };
// CASE kinds (enumeration 6).
enum { ZC_CASE_DEFAULT = 1, ZC_CASE_SINGLE = 2, ZC_CASE_RANGE = 3 };
// Label flags (flag list 6).
enum : uint16_t {
  ZC_IF_LAB = 1, ZC_USR_LAB = 2, ZC_BEGIN_LOOP_LAB = 4, ZC_END_LOOP_LAB = 8, ZC_GENERAL_LAB = 16,
};
// Flags 1 of a symbol (flag list 2) and flags 2 (flag list 0).
enum : uint32_t {
  ZC_F1_TOBE_MAPPED = 1u << 31, ZC_F1_IS_INIT = 1u << 30, ZC_F1_IS_REG = 1u << 29,
  ZC_F1_IS_TEMP = 1u << 28, ZC_F1_IS_RENT = 1u << 25, ZC_F1_IS_SEG16 = 1u << 24,
  ZC_F1_IS_PROTOTYPED = 1u << 3, ZC_F1_IS_BIF = 1u << 6, ZC_F1_NO_SIDE_EFFECTS = 1u << 9,
  ZC_F1_NOT_RECURSIVE = 1u << 22,  // a routine that is neither RECURSIVE nor compiled under recur
  ZC_F2_CONTAINS_PTR = 1u << 31, ZC_F2_REF = 1u << 30, ZC_F2_SET = 1u << 29,
  ZC_F2_ADDR_TAKEN = 1u << 28, ZC_F2_SHARED = 1u << 27, ZC_F2_IS_CONSTANT = 1u << 26,
  ZC_F2_NESTED_USE = 1u << 25,
  // Flags 2 of a place inside its owner (flag list 3): IMP_DEF1 marks the
  // elements of an ALLOCATABLE array that is neither TARGET nor VOLATILE,
  // storage that no other name of the program reaches.
  ZC_F2_IMP_DEF1 = 1u << 0,
};

// The four streams; ZC_POP passed to zc_stream pops.
enum ZcStream { ZC_HEADER = 0, ZC_INIT = 1, ZC_CODE = 2, ZC_POOL = 3, ZC_POP = 4 };

enum { ZC_STACK_SIZE = 100, ZC_MAX_RECORD = 4 + 40 };

// An operand field of a form's layout.
struct ZcField {
  char type;       // 'w', 'h', 'b' (one argument), 'N' (name: two), 'z', 'Z' (always 0)
  uint8_t offset;  // from the record's start
  int8_t enumno;   // enumeration whose names the dump prints, or -1
  bool minus_one;  // the argument is stored minus one
  char label[12];
};
struct ZcFormInfo {
  const char* name;
  int oplen;  // operand bytes; -1: the form has no emitter
  int fixed;  // the opcode the emitter always writes, or -1
  const char* layout;
  int argc;  // emitter arguments after the opcode
};

constexpr int zc_layout_argc(const char* s) {
  int n = 0;
  bool label = true;
  for (; *s; ++s) {
    if (*s == ' ') {
      label = true;
    } else if (*s == '=' && label) {
      label = false;
      char t = s[1];
      n += t == 'N' ? 2 : (t == 'w' || t == 'h' || t == 'b') ? 1 : 0;
    }
  }
  return n;
}

constexpr ZcFormInfo kZcForms[ZC_FORM_COUNT] = {
#define ZC_FORM(n, name, len, fixed, layout) {#name, len, fixed, layout, zc_layout_argc(layout)},
#include "zcode/zcforms.def"
#undef ZC_FORM
};

// The fields of a form, parsed from its layout; *count gets their number.
const ZcField* zc_form_fields(int form, int* count);

// Writer state (one per process).
extern int32_t zc_fileoff[ZC_STREAM_COUNT];
extern int zc_file;
extern uint32_t zc_record_count;

void zc_init(int trace, FILE* trace_file);
// Pushes stream 0-3 or pops (ZC_POP); returns the stream current afterwards.
int zc_stream(int id);
// The current depth of the stream stack (0: only the base entry).
int zc_stream_depth();

uint32_t zc_write_record();
void zc_write_raw(const void* bytes, uint32_t length);

// Builds the record of `form` with `opcode` from the arguments in the
// order of the layout and writes it; returns zc_record_count.
uint32_t zc_emit_values(int opcode, int form, const uint32_t* args);

template <int F, class... A>
inline uint32_t zc_emit_form(A... a) {
  static_assert(kZcForms[F].oplen >= 0, "the form has no emitter");
  if constexpr (kZcForms[F].fixed >= 0) {
    static_assert(sizeof...(A) == kZcForms[F].argc, "operands of the form");
    const uint32_t v[] = {static_cast<uint32_t>(a)..., 0};
    return zc_emit_values(kZcForms[F].fixed, F, v);
  } else {
    static_assert(sizeof...(A) == kZcForms[F].argc + 1, "opcode and operands of the form");
    const uint32_t v[] = {static_cast<uint32_t>(a)..., 0};
    return zc_emit_values(static_cast<int>(v[0]), F, v + 1);
  }
}

// One emitter per form that has one: zc_emit_BU0(opcode), zc_emit_BULAB(
// opcode, label, flags), zc_emit_BUILD(id, size, ...) and so on.
#define ZC_FORM(n, name, len, fixed, layout)        \
  template <class... A>                             \
  inline uint32_t zc_emit_##name(A... a) {          \
    return zc_emit_form<n>(a...);                   \
  }
#include "zcode/zcforms.def"
#undef ZC_FORM

struct LABEL_PAIR {
  uint32_t label;
  uint16_t flags;
};

uint32_t zc_emit_jump(int opcode, LABEL_PAIR lab);
uint32_t zc_emit_label(LABEL_PAIR lab);
uint32_t zc_emit_id(int opcode, uint32_t id);
uint32_t zc_emit_call(uint32_t proc, uint16_t nargs);
// BUALI: the head and count; the caller writes the n members with zc_write_raw.
uint32_t zc_emit_ali(int opcode, uint32_t set, uint32_t n);

// The stored name of a value of enumeration 0-17, or "????????".
const char* zc_name_of(int enumno, uint32_t value);
// The same without the blank padding (for dumps); "" outside the table.
const char* zc_name_trimmed(int enumno, uint32_t value);
// The value of a name in flag list 0-6, or 0.
uint32_t zc_value_of(int list, const char* name);

// Table sizes, for the tests: members of enumeration e (0-19) and of flag
// list l; the stored name width of enumeration e (0: own length).
int zc_enum_size(int enumno);
int zc_enum_width(int enumno);
int zc_flag_list_size(int list);
