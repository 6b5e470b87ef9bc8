// Z-code symbols, types, literals and the string pool of one compilation.
#include "zcode/zctab.h"

#include <cstdlib>
#include <cstring>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "support/interr.h"
#include "zcode/zcrec.h"

// Hands out the numbers by which the translator names symbols, types and literals, and turns HIL
// entries into operands. Numbers start at 1, so that 0 can mean "none yet" in the maps and caches.
// A literal made here is written to the header stream on first request and found again through a
// cache; symbols and types only gather in growing tables. The dictionary map is made by
// zc_tables_reset_unit and filled by the dictionary translation, which must run before operands or
// constants are taken from it. The pool outlives zc_tables_reset_compilation and goes only with
// zc_tables_release.
const ZcHilType kZcHilTypes[ZC_HIL_TYPE_COUNT] = {
#define ZC_HIL_TYPE(hil, dt, size, align) {dt, size, align},
#include "zcode/zctypemap.def"
#undef ZC_HIL_TYPE
};
// A class that maps to 0 has no storage class of its own; plain_variable accepts that only for
// SHADOW, STACKED and ALIAS entries, which lie inside their owner.
const uint8_t kZcHilClasses[ZC_HIL_CLASS_COUNT] = {
#define ZC_HIL_CLASS(hil, mt) mt,
#include "zcode/zcclassmap.def"
#undef ZC_HIL_CLASS
};
namespace {
// The rows of both maps stand at their HIL code.
constexpr uint32_t kTypeOrder[] = {
#define ZC_HIL_TYPE(hil, dt, size, align) (uint32_t)hil,
#include "zcode/zctypemap.def"
#undef ZC_HIL_TYPE
};
constexpr uint32_t kClassOrder[] = {
#define ZC_HIL_CLASS(hil, mt) (uint32_t)hil,
#include "zcode/zcclassmap.def"
#undef ZC_HIL_CLASS
};
template <size_t N>
constexpr bool in_order(const uint32_t (&a)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (a[i] != i) return false;
  return true;
}
// Lookups index the maps directly by HIL code, so a missing, extra or swapped row must stop the
// build: with rows 3 and 4 exchanged, a[3] is 4 and in_order fails.
static_assert(sizeof kTypeOrder / 4 == ZC_HIL_TYPE_COUNT && in_order(kTypeOrder));
static_assert(sizeof kClassOrder / 4 == ZC_HIL_CLASS_COUNT && in_order(kClassOrder));
}  // namespace

ZC_SYMBOL** zc_symbols;
uint32_t zc_symbol_count, zc_symbol_capacity;
ZC_TYPE** zc_types;
uint32_t zc_type_count, zc_type_capacity;
// One number sequence for all literals: integers, typed zeros and the dictionary literals that
// translate_literal numbers itself.
uint32_t zc_literal_count;
ZC_DICT_MAP* zc_dict_map;
uint32_t zc_dict_map_count;
// Must be set before a procedure's statements are translated, since temp_of copies it as the owner
// of each temporary.
uint32_t zc_current_proc;
unsigned char* zc_pool;
uint32_t zc_pool_size, zc_pool_capacity;

namespace {

enum { kGrowth = 1000, kPoolStep = 4000, kChains = 64 };

struct IntLit {
  IntLit* next;
  int kind;
  uint32_t id;
  int32_t value;
};
IntLit* int_chains[kChains];
uint32_t zero_literals[ZC_HIL_TYPE_COUNT];
uint32_t scalar_types[ZC_HIL_TYPE_COUNT];

// Adds kGrowth slots and one more, because ids run from 1 up to and including the capacity. The
// first call clears slots 0 to 1000; the second finds those in use and clears 1001 to 2000. Only
// the table of pointers may move: the entries are allocated one by one, so a ZC_SYMBOL* or
// ZC_TYPE* stays valid.
template <class T>
void grow(T**& table, uint32_t& capacity) {
  uint32_t cap = capacity + kGrowth;
  void* p = realloc(table, sizeof(T*) * ((size_t)cap + 1));
  if (!p) internal_error("realloc failure", 0);
  table = static_cast<T**>(p);
  memset(table + capacity + (capacity ? 1 : 0), 0,
         sizeof(T*) * ((size_t)cap + 1 - capacity - (capacity ? 1 : 0)));
  capacity = cap;
}

const ZcHilType& hil_type(uint32_t t) {
  if (t >= ZC_HIL_TYPE_COUNT) internal_error("unknown HIL data type", (int)t);
  return kZcHilTypes[t];
}

}  // namespace

ZC_SYMBOL* zc_new_symbol() {
  if (zc_symbol_count >= zc_symbol_capacity) grow(zc_symbols, zc_symbol_capacity);
  ZC_SYMBOL* s = static_cast<ZC_SYMBOL*>(calloc(1, sizeof(ZC_SYMBOL)));
  if (!s) internal_error("cannot allocate new z-code dict entry", 0);
  s->number = ++zc_symbol_count;
  zc_symbols[s->number] = s;
  return s;
}

ZC_TYPE* zc_new_type() {
  if (zc_type_count >= zc_type_capacity) grow(zc_types, zc_type_capacity);
  ZC_TYPE* t = static_cast<ZC_TYPE*>(calloc(1, sizeof(ZC_TYPE)));
  if (!t) internal_error("cannot allocate new z-code dict entry", 0);
  t->number = ++zc_type_count;
  zc_types[t->number] = t;
  return t;
}

// Returns an offset, not a pointer, because growth may move the buffer. For the same reason
// `bytes` must not point into the pool itself. Null `bytes` reserves zeroed space.
uint32_t zc_pool_add(uint32_t length, const void* bytes) {
  // Nothing is stored, so the offset may equal that of the next string added; only the length of 0
  // tells them apart.
  if (length == 0) return zc_pool_size;
  if (zc_pool_size + (uint64_t)length > zc_pool_capacity) {
    // Grows in whole steps: with 3990 bytes used of 4000, adding 20 needs 4010 and gives 8000. The
    // sums are 64-bit so that they cannot wrap before the limit check.
    uint64_t cap = zc_pool_capacity ? zc_pool_capacity : (uint32_t)kPoolStep;
    while (zc_pool_size + (uint64_t)length > cap) cap += kPoolStep;
    if (cap > UINT32_MAX) internal_error("realloc failure", 0);
    void* p = realloc(zc_pool, (size_t)cap);
    if (!p) internal_error("realloc failure", 0);
    zc_pool = static_cast<unsigned char*>(p);
    zc_pool_capacity = (uint32_t)cap;
  }
  uint32_t at = zc_pool_size;
  if (bytes)
    memcpy(zc_pool + at, bytes, length);
  else
    memset(zc_pool + at, 0, length);
  zc_pool_size += length;
  return at;
}

uint32_t zc_int_literal(int32_t value) {
  // The low six bits pick the chain, negative values included: 0 and 64 share chain 0, and -1
  // falls into chain 63.
  int chain = (int)((uint32_t)value & 63);
  for (IntLit* n = int_chains[chain]; n; n = n->next)
    if (n->kind == 5 && n->value == value) return n->id;
  IntLit* n = static_cast<IntLit*>(malloc(sizeof(IntLit)));
  if (!n) internal_error("malloc failure", 0);
  n->kind = 5;
  n->id = ++zc_literal_count;
  n->value = value;
  n->next = int_chains[chain];
  int_chains[chain] = n;
  // The record is written only when the value is new; the pop ends the switch to the header, as
  // callers may be in the middle of writing code.
  zc_stream(ZC_HEADER);
  zc_emit_BULIT0(n->id, ZC_DT_INTEGER, (uint32_t)value, 0, 0, 0);
  zc_stream(ZC_POP);
  return n->id;
}

int zc_int_literal_chain_has(int chain, int32_t value) {
  if (chain < 0 || chain >= kChains) return 0;
  for (IntLit* n = int_chains[chain]; n; n = n->next)
    if (n->value == value) return 1;
  return 0;
}

ZC_OPERAND zc_zero_literal(uint32_t t) {
  // An INTEGER*4 zero shares its literal with every other use of the integer 0, so it never gets a
  // slot in zero_literals.
  if (t == DT_LONG_INTEGER) return {ZC_OPND_LIT, zc_int_literal(0)};
  const ZcHilType& ht = hil_type(t);
  if (zero_literals[t] == 0) {
    zero_literals[t] = ++zc_literal_count;
    zc_stream(ZC_HEADER);
    zc_emit_BULIT(zero_literals[t], ht.size, 1, ht.dt, ZC_LIT_READ, 0, 0, 0, 0);
    zc_stream(ZC_POP);
  }
  return {ZC_OPND_LIT, zero_literals[t]};
}

uint32_t zc_scalar_type(uint32_t t) {
  const ZcHilType& ht = hil_type(t);
  if (scalar_types[t] == 0) {
    ZC_TYPE* z = zc_new_type();
    z->dt = ht.dt;
    z->size = ht.size;
    z->align = (uint8_t)ht.size;
    scalar_types[t] = z->number;
  }
  return scalar_types[t];
}

namespace {
// Makes an automatic variable owned by the current procedure. The size is a parameter because a
// character temporary takes its length from the expression, not from the type table. The symbol's
// number makes the name distinct, as in "tmp.12".
ZC_OPERAND temp_of(uint32_t t, uint32_t size) {
  const ZcHilType& ht = hil_type(t);
  ZC_SYMBOL* s = zc_new_symbol();
  s->dt = ht.dt;
  s->size = size;
  s->align = ht.align;
  s->storage_class = ZC_MT_AUTO;
  s->owner = zc_current_proc;
  char name[24];
  int n = snprintf(name, sizeof name, "tmp.%u", s->number);
  s->name_len = (uint16_t)n;
  s->name_off = zc_pool_add((uint32_t)n, name);
  s->flags1 = ZC_F1_TOBE_MAPPED | ZC_F1_IS_TEMP;
  s->flags2 = ZC_F2_REF | ZC_F2_SET;
  return {ZC_OPND_TEMP, s->number};
}
}  // namespace

ZC_OPERAND zc_new_temp(uint32_t t) { return temp_of(t, hil_type(t).size); }

ZC_OPERAND zc_text_temp(HilTextId item) {
  HilText* t = hilText(item.raw());
  if (!t) internal_error("unexpected op for expr_tmp_size", 0);
  uint32_t rt = t->TxResultType;
  if (rt == DT_FORTRAN_CHARACTER) return temp_of(rt, expr_tmp_size(item));
  return zc_new_temp(rt);
}

ZC_OPERAND zc_dict_operand(uint32_t dict) {
  if (!zc_dict_map || dict >= zc_dict_map_count) internal_error("dictionary entry outside the map", (int)dict);
  const ZC_DICT_MAP& m = zc_dict_map[dict];
  return {(m.flags & ZC_MAP_IS_LIT) ? (int)ZC_OPND_LIT : (int)ZC_OPND_SYM, m.id};
}

// Lets callers ask for a load without knowing the operand's kind: a literal needs the constant
// form of the opcode. Other opcodes pass through unchanged.
void zc_load_store(int opcode, ZC_OPERAND o) {
  if (o.kind == ZC_OPND_LIT) {
    if (opcode == ZC_OP_LOD) opcode = ZC_OP_LDC;
    if (opcode == ZC_OP_LDA) opcode = ZC_OP_LCA;
  }
  zc_emit_id(opcode, o.id);
}

namespace {
// Follows the expression down to the variable or literal that gives the length; a comma expression
// has the length of its right operand. A size of 0 is turned into an error by expr_tmp_size.
uint32_t tmp_size(uint32_t id) {
  HilText* t = hilText(id);
  if (!t) internal_error("unexpected op for expr_tmp_size", 0);
  uint32_t* ops = hilTxOpnds(t);
  switch (t->OpCode) {
    case OP_L_VAL:
    case OP_R_VAL: {
      HilDict* d = hilDict(ops[0]);
      return d ? d->DictSize : 0;
    }
    case OP_L_TEMP:
    case OP_R_TEMP:
    case OP_PAREN: return tmp_size(ops[0]);
    case OP_COMMA: return tmp_size(ops[1]);
    default: internal_error("unexpected op for expr_tmp_size", (int)t->OpCode);
  }
}

// Folds recursively and writes *v only on success. A false result means "not known here", not an
// error; callers such as case_bound decide whether that is fatal.
bool const_of(uint32_t id, int32_t* v) {
  HilText* t = hilText(id);
  if (!t) return false;
  uint32_t rt = t->TxResultType;
  if (!((rt >= 1 && rt <= 8) || (rt >= 15 && rt <= 18) || rt == 20)) return false;
  uint32_t* ops = hilTxOpnds(t);
  int32_t a = 0, b = 0;
  switch (t->OpCode) {
    case OP_IMMEDIATE: *v = (int32_t)ops[0]; return true;
    case OP_R_VAL: {
      uint32_t d = ops[0];
      if (!zc_dict_map || d >= zc_dict_map_count || !(zc_dict_map[d].flags & ZC_MAP_IS_LIT))
        return false;
      HilDict* e = hilDict(d);
      if (!e || e->DictType < 1 || e->DictType > 4) return false;
      // The value was copied into the map by translate_literal, so the literal must already be
      // translated. Two-byte values are sign-extended: 0xFFFF gives -1.
      uint32_t w = zc_dict_map[d].value[0];
      if (e->DictSize == 4) *v = (int32_t)w;
      else if (e->DictSize == 2) *v = (int16_t)(w & 0xFFFF);
      else return false;
      return true;
    }
    case OP_NEG:
      if (!const_of(ops[0], &a)) return false;
      *v = (int32_t)(0u - (uint32_t)a);
      return true;
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_AND: case OP_OR:
      if (!const_of(ops[0], &a) || !const_of(ops[1], &b)) return false;
      // Sums, differences and products are formed unsigned, since signed overflow is undefined in
      // C++: INT32_MAX + 1 wraps to INT32_MIN.
      switch (t->OpCode) {
        case OP_ADD: *v = (int32_t)((uint32_t)a + (uint32_t)b); return true;
        case OP_SUB: *v = (int32_t)((uint32_t)a - (uint32_t)b); return true;
        case OP_MUL: *v = (int32_t)((uint32_t)a * (uint32_t)b); return true;
        case OP_AND: *v = a & b; return true;
        case OP_OR: *v = a | b; return true;
        default:
          // No division by zero, and none that overflows.
          if (b == 0 || (a == INT32_MIN && b == -1)) return false;
          *v = a / b;
          return true;
      }
    default: return false;
  }
}
}  // namespace

uint32_t expr_tmp_size(HilTextId item) {
  uint32_t n = tmp_size(item.raw());
  if (n == 0) internal_error("unable to find length", 0);
  return n;
}

int zc_const_value(HilTextId item, int32_t* value) {
  int32_t v = 0;
  if (!const_of(item.raw(), &v)) return 0;
  *value = v;
  return 1;
}

// The caches must be emptied along with the tables: numbering starts again at 1, and a kept id
// would name some other literal or type. The pool and the dictionary map stay.
void zc_tables_reset_compilation() {
  for (uint32_t i = 1; i <= zc_symbol_count; ++i) free(zc_symbols[i]);
  free(zc_symbols);
  zc_symbols = nullptr;
  zc_symbol_count = zc_symbol_capacity = 0;
  for (uint32_t i = 1; i <= zc_type_count; ++i) free(zc_types[i]);
  free(zc_types);
  zc_types = nullptr;
  zc_type_count = zc_type_capacity = 0;
  zc_literal_count = 0;
  for (IntLit*& head : int_chains) {
    while (head) {
      IntLit* n = head->next;
      free(head);
      head = n;
    }
  }
  memset(zero_literals, 0, sizeof zero_literals);
  memset(scalar_types, 0, sizeof scalar_types);
  zc_current_proc = 0;
}

void zc_tables_reset_unit(uint32_t dict_count) {
  free(zc_dict_map);
  // One entry more than the count lets HIL indices, which start at 1, be used directly. Zeroed
  // entries read as "no symbol yet", which sym_of relies on.
  zc_dict_map = static_cast<ZC_DICT_MAP*>(calloc((size_t)dict_count + 1, sizeof(ZC_DICT_MAP)));
  if (!zc_dict_map) internal_error("malloc failure", 0);
  zc_dict_map_count = dict_count + 1;
  // Each unit gets scalar type entries of its own, while the type table and its numbering run on
  // through the compilation.
  memset(scalar_types, 0, sizeof scalar_types);
}

void zc_tables_release() {
  zc_tables_reset_compilation();
  free(zc_dict_map);
  zc_dict_map = nullptr;
  zc_dict_map_count = 0;
  free(zc_pool);
  zc_pool = nullptr;
  zc_pool_size = zc_pool_capacity = 0;
}
