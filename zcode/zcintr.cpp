// The intrinsic method table, the run-time routine tables and the calls built
// on them.
#include "zcode/zcintr.h"

#include <cstdlib>
#include <cstring>

#include "hil/hilenums.h"
#include "support/interr.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

// Makes a function symbol for each run-time or built-in routine a compilation names and emits the
// calls to it. The call functions take a row from one of the tables here and hand its name and
// result type to lib_entry, which finds the symbol in a hash chain or creates it. Math constants
// work alike: the first request writes a literal record, and later ones reuse its number. Chains,
// literal numbers and the shared symbol slots hold numbers of one compilation, so intr_init has to
// run before the first request and intr_finish after the last.
const IF_TAB_ENTRY if_tab[IF_TAB_COUNT] = {
#define IF_TAB_ROW(code, fname, method, am, lib, alt, rt, bif) {code, fname, method, am, lib, alt, rt, bif},
#include "zcode/iftab.def"
#undef IF_TAB_ROW
};
// Rows are fetched by position, so the row for id n must be the nth, counting from 0. The same
// holds for rte_tab.
const BIF_TAB_ENTRY bif_tab[BIF_TAB_COUNT] = {
#define BIF_ROW(id, name, cls, rt) {id, name, cls, rt},
#include "zcode/biftab.def"
#undef BIF_ROW
};
const RTE_TAB_ENTRY rte_tab[RTE_TAB_COUNT] = {
#define RTE_ROW(id, name, rt, params) {id, name, rt, params},
#include "zcode/rtetab.def"
#undef RTE_ROW
};

int intr_call_system;
ProcNameNode* zc_proc_name_chains[LIB_CHAINS];
ZcMinMaxProc zc_max_procs[ZC_MINMAX_LIMIT], zc_min_procs[ZC_MINMAX_LIMIT];
int zc_max_count, zc_min_count;
uint32_t zc_concat_symbol, zc_concat_compare_symbol, zc_cfloat_symbols[3];

namespace {

// One routine name already given a symbol. The name is kept in the symbol's pool entry, not here;
// kind is that of the first request and is not updated.
struct LibNode {
  uint32_t symbol;
  int kind;
  LibNode* next;
};
LibNode* lib_chains[LIB_CHAINS];
// Literal number of each constant, 0 while it has not been written in this compilation.
uint32_t math_ids[MATH_CONST_COUNT];

struct MathConst {
  uint32_t type;
  double high, low;
};
// Callers pick rows by fixed index: the degree functions take row 0 for short and long results and
// row 1 for extended ones, so the row order matters.
const MathConst kMath[MATH_CONST_COUNT] = {
#define ZC_MATH_CONST(i, type, high, low) {type, high, low},
#include "zcode/mathconst.def"
#undef ZC_MATH_CONST
};

// The target's byte order: each double little-endian, the larger first.
void put_double(unsigned char* p, double d) {
  // Shifting the bits out makes the result independent of the host's byte order: 1.0 is
  // 0x3FF0000000000000, so p[6] is 0xF0 and p[7] is 0x3F.
  uint64_t u;
  memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = (unsigned char)(u >> (8 * i));
}

uint32_t word_of(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void release_chains() {
  for (LibNode*& head : lib_chains) {
    while (head) {
      // The link is read before its node is freed. The loop leaves the head null, so a second
      // release does nothing.
      LibNode* n = head->next;
      free(head);
      head = n;
    }
  }
  for (ProcNameNode*& head : zc_proc_name_chains) {
    while (head) {
      ProcNameNode* n = head->next;
      free(head);
      head = n;
    }
  }
}

}  // namespace

// Returns 0 and leaves out untouched for an index outside the table. For a type other than
// extended float just the first 8 bytes are written.
int math_constant_bytes(int i, unsigned char out[16]) {
  if (i < 0 || i >= MATH_CONST_COUNT) return 0;
  put_double(out, kMath[i].high);
  if (kMath[i].type != DT_EXTENDED_FLOAT) return 8;
  put_double(out + 8, kMath[i].low);
  return 16;
}

// Sums the bytes in pairs, the first of each weighted by 128, and an odd last byte is weighted
// too. "abs" gives 97*128+98 + 115*128 = 27234, which is chain 16.
uint32_t lib_name_hash(const char* name, uint32_t length) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(name);
  uint32_t sum = 0;
  uint32_t i = 0;
  for (; i + 1 < length; i += 2) sum += (uint32_t)b[i] * 128 + b[i + 1];
  if (i < length) sum += (uint32_t)b[i] * 128;
  return sum % LIB_CHAINS;
}

// The name alone is the key: a later request under the same name gets the first symbol, whatever
// its kind or params.
uint32_t lib_entry(int kind, const char* name, uint32_t result_type, int32_t params) {
  uint32_t len = name ? (uint32_t)strlen(name) : 0;
  if (len == 0) internal_error("lib_entry argument string must not be null", 0);
  uint32_t h = lib_name_hash(name, len);
  for (LibNode* n = lib_chains[h]; n; n = n->next) {
    ZC_SYMBOL* s = zc_symbols[n->symbol];
    if (s->name_len == len && memcmp(zc_pool + s->name_off, name, len) == 0) {
      // lib_addr creates a symbol with result type 0, so a call that comes later supplies the real
      // type.
      if (n->kind == LIB_ADDR && kind != LIB_ADDR) s->type = zc_scalar_type(result_type);
      return s->number;
    }
  }
  ZC_SYMBOL* s = zc_new_symbol();
  s->dt = ZC_DT_FUNC;
  s->storage_class = ZC_PT_EXT;
  s->linkage = 1;
  s->internal = 1;
  s->nargs = (uint16_t)params;
  s->flags2 = 0;
  s->flags1 = ZC_F1_NO_SIDE_EFFECTS;
  if (kind == LIB_BIF) s->flags1 |= ZC_F1_IS_BIF | ZC_F1_IS_PROTOTYPED | ZC_F1_TOBE_MAPPED;
  s->name_len = (uint16_t)len;
  s->name_off = zc_pool_add(len, name);
  s->type = zc_scalar_type(result_type);
  LibNode* n = static_cast<LibNode*>(malloc(sizeof(LibNode)));
  if (!n) internal_error("malloc failure", 0);
  n->symbol = s->number;
  n->kind = kind;
  n->next = lib_chains[h];
  lib_chains[h] = n;
  return s->number;
}

uint32_t call_bif(int id, uint16_t n) {
  if (id <= 0 || id >= BIF_TAB_COUNT) internal_error("bif procedure id must be nonzero", id);
  const BIF_TAB_ENTRY& b = bif_tab[id];
  return zc_emit_call(lib_entry(LIB_BIF, b.name, (uint32_t)b.result_type, 0), n);
}

uint32_t call_lib(int code, uint16_t n) {
  if (code <= 0 || code >= IF_TAB_COUNT) internal_error("lib procedure id must be nonzero", code);
  const IF_TAB_ENTRY& r = if_tab[code];
  return zc_emit_call(lib_entry(LIB_ROUTINE, r.alt_name, (uint32_t)r.result_type, 0), n);
}

uint32_t call_rte(int id, uint16_t n) {
  if (id < 1 || id >= RTE_TAB_COUNT) internal_error("rte id number must be nonzero", id);
  const RTE_TAB_ENTRY& r = rte_tab[id];
  return zc_emit_call(lib_entry(LIB_ROUTINE, r.name, (uint32_t)r.result_type, r.params), n);
}

namespace {
struct PassEntry {
  uint32_t code;
  const char* name;
};
const PassEntry pass_entries[] = {
#define PASS_ENTRY(code, name) {IF_F_##code, name},
#include "zcode/passtab.def"
#undef PASS_ENTRY
};
}  // namespace

uint32_t lib_addr(int code) {
  if (code < 0 || code >= IF_TAB_COUNT) internal_error("lib procedure id must be nonzero", code);
  const char* name = if_tab[code].lib_name;
  // A row without a library name takes it from the pass entries; if none matches, lib_entry
  // reports the empty name.
  if (!name || !*name)
    for (const PassEntry& p : pass_entries)
      if (p.code == (uint32_t)code) name = p.name;
  return zc_emit_id(ZC_OP_LDA, lib_entry(LIB_ADDR, name, 0, 0));
}

uint32_t math_constant(int index) {
  if (index < 0 || index >= MATH_CONST_COUNT) internal_error("unknown math constant", index);
  if (math_ids[index] == 0) {
    unsigned char v[16] = {0};
    int len = math_constant_bytes(index, v);
    math_ids[index] = ++zc_literal_count;
    // The literal goes to the header stream, and the pop returns to the caller's stream, where the
    // instruction using the number belongs. The unused words of an 8-byte constant are 0 because v
    // starts cleared.
    zc_stream(ZC_HEADER);
    zc_emit_BULIT(math_ids[index], (uint32_t)len, 1, ZC_DT_FLOAT, ZC_LIT_READ, word_of(v),
                  word_of(v + 4), word_of(v + 8), word_of(v + 12));
    zc_stream(ZC_POP);
  }
  return math_ids[index];
}

// Clears the same state as intr_finish, so a start does not depend on the previous compilation
// having finished.
void intr_init(int call_system) {
  release_chains();
  memset(math_ids, 0, sizeof math_ids);
  zc_max_count = zc_min_count = 0;
  zc_concat_symbol = zc_concat_compare_symbol = 0;
  memset(zc_cfloat_symbols, 0, sizeof zc_cfloat_symbols);
  zcunit_reset_compilation();
  intr_call_system = call_system;
}

void intr_finish() {
  release_chains();
  memset(math_ids, 0, sizeof math_ids);
  zc_max_count = zc_min_count = 0;
  zc_concat_symbol = zc_concat_compare_symbol = 0;
  memset(zc_cfloat_symbols, 0, sizeof zc_cfloat_symbols);
  zcunit_reset_compilation();
}
