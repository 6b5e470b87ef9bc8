// The debugging records of units translated with debugging information:
// the type table of each procedure entry on stream 0 (primitive types,
// record types with their members, array types) and one symbol record per
// local or static variable of the unit on stream 2.
#include <cstring>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "support/interr.h"
#include "zcode/zcode.h"
#include "zcode/zcread.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

namespace {

// The seven primitive types: ZC_DT, kind, size.
struct Prim {
  uint32_t dt, kind, size;
};
constexpr Prim kPrims[7] = {{ZC_DT_VOID, 0, 0},  {ZC_DT_INTEGER, 3, 1}, {ZC_DT_INTEGER, 4, 2},
                            {ZC_DT_INTEGER, 8, 4}, {ZC_DT_FLOAT, 1, 4},  {ZC_DT_FLOAT, 2, 8},
                            {12 /* DT_EXTENDED */, 3, 10}};
uint32_t prim_ids[8];
std::vector<uint32_t> desc_types;  // by HIL descriptor, made by each hw_debug_types

uint32_t next_id() { return ++zc_dbg_last_type; }

uint32_t count_of(int table) {
  int32_t n = hilComP->Tables[table].NextIndex - 1;
  return n > 0 ? (uint32_t)n : 0;
}

ZC_SYMBOL* symbol_of(uint32_t dict) {
  if (dict >= zc_dict_map_count || (zc_dict_map[dict].flags & ZC_MAP_IS_LIT)) return nullptr;
  uint32_t id = zc_dict_map[dict].id;
  return id && id <= zc_symbol_count ? zc_symbols[id] : nullptr;
}

bool const_of(uint32_t text, int32_t* v) { return text && zc_const_value(HilTextId(text), v); }

// The size of one element of variable i (the whole variable when it is
// no array).
uint32_t element_size(uint32_t i, const ZC_SYMBOL* s, bool is_array) {
  if (is_array && i < zc_dict_map_count) {
    uint32_t e = zc_dict_map[i].elem_no;
    if (e && e <= zc_symbol_count && zc_symbols[e]) return zc_symbols[e]->size;
    return 0;
  }
  return s->size;
}

}  // namespace

uint32_t hw_debug_type_of(uint32_t dict) {
  ZC_SYMBOL* s = symbol_of(dict);
  if (!s) return prim_ids[4];
  switch (s->dt) {
    case ZC_DT_AGGR: {
      // A record or array symbol: the type made for its descriptor.
      HilVariable* v = hilVar(dict);
      uint32_t d = v && v->h.DictKind == DICT_KIND_VARIABLE ? v->Descriptor : 0;
      if (d && d < desc_types.size() && desc_types[d]) return desc_types[d];
      return prim_ids[4];
    }
    case ZC_DT_FUNC:
    case ZC_DT_VOID: return prim_ids[1];
    case ZC_DT_INTEGER: return s->size == 1 ? prim_ids[2] : s->size == 2 ? prim_ids[3] : prim_ids[4];
    default: return prim_ids[4];
  }
}

void hw_debug_types() {
  zc_stream(ZC_HEADER);
  zc_dbg_types_written = 1;
  for (int k = 0; k < 7; ++k) {
    prim_ids[k + 1] = next_id();
    zc_emit_BU4(ZC_OP_PRIM, prim_ids[k + 1], kPrims[k].dt, kPrims[k].kind, kPrims[k].size);
  }
  uint32_t n = count_of(HIL_TABLE_DE);
  desc_types.assign(n + 1, 0);
  for (uint32_t d = n; d >= 1; --d) {
    HilDesc* h = hilDesc(d);
    if (!h) continue;
    if (h->DESC_KIND == DESC_KIND_TYPEDEF) {
      auto* t = reinterpret_cast<HilCountDesc*>(h);
      uint32_t count = t->Count;
      std::vector<uint32_t> comps(hilTail(t), hilTail(t) + count);
      uint32_t rec = next_id();
      zc_emit_BUTEST(ZC_OP_REC, rec, h->DescSize, 0, 0, 0, 0, 0, 0, 0, 0);
      for (uint32_t c : comps) {
        HilVariable* v = hilVar(c);
        if (!v) continue;
        next_id();
        // The component by its name as declared: the dictionary names it
        // after its type ("point%n").
        const char* name = v->Name ? hilName(v->Name) : "";
        if (const char* pct = strrchr(name, '%')) name = pct + 1;
        uint32_t len = (uint32_t)strlen(name);
        // The component's Fortran type and the size of one element of it
        // in the two words the record leaves free.  The symbol of a scalar
        // CHARACTER component has the size of one character: its length is
        // the dictionary's.
        HilDesc* cd = v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
        ZC_SYMBOL* cs = symbol_of(c);
        bool carray = cd && cd->DESC_KIND == DESC_KIND_ARRAY;
        uint32_t esize = cs ? element_size(c, cs, carray) : carray ? 0 : v->h.DictSize;
        if (!carray && v->h.DictType == DT_FORTRAN_CHARACTER && v->h.DictSize > 0) esize = v->h.DictSize;
        zc_emit_BU4N(ZC_OP_RMEM, hw_debug_type_of(c), hw_debug_fortran_type(v->h.DictType), esize, v->Offset, len,
                     zc_pool_add(len, name));
      }
      next_id();
      zc_emit_BU0(ZC_OP_ENDR);
      uint32_t tdef = next_id();
      // The type's name is its symbol's: the owner of its first component.
      const char* name = "";
      if (!comps.empty() && hilVar(comps[0]) && hilVar(comps[0])->Owner) {
        HilVariable* o = hilVar(hilVar(comps[0])->Owner);
        if (o && o->h.DictKind == DICT_KIND_VARIABLE && o->Name) name = hilName(o->Name);
      }
      uint32_t len = (uint32_t)strlen(name);
      zc_emit_BUTEST(ZC_OP_TDEF, tdef, rec, 0, 0, 0, 0, 0, 0, len, zc_pool_add(len, name));
      desc_types[d] = tdef;
    } else if (h->DESC_KIND == DESC_KIND_ARRAY) {
      auto* a = reinterpret_cast<HilArrayDesc*>(h);
      int rank = a->Rank;
      bool constant = rank > 0;
      int32_t m = 0;
      for (int k = 0; k < rank && constant; ++k)
        constant = const_of(hilBoundItems(a)[k].Multiplier, &m);
      if (!constant) continue;
      // Each bound constant, or the array is not described (an
      // assumed-shape array: its first stride is constant, its bounds
      // are its descriptor's).
      for (int k = 0; k < rank && constant; ++k) {
        HilBoundItem b = hilBoundItems(a)[k];
        int32_t lo = 0, hi = 0;
        constant = const_of(b.LowerBound, &lo) && const_of(b.UpperBound, &hi);
      }
      if (!constant) continue;
      uint32_t elem = prim_ids[4];
      for (int k = rank - 1; k >= 0; --k) {
        HilBoundItem b = hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(d)))[k];
        int32_t mult = 0, lo = 0, hi = 0;
        const_of(b.Multiplier, &mult);
        const_of(b.LowerBound, &lo);
        const_of(b.UpperBound, &hi);
        uint32_t id = next_id();
        zc_emit_BU6(ZC_OP_ARRY, id, elem, (uint32_t)mult, (uint32_t)hi, (uint32_t)lo, (1u << 30) | (1u << 29));
        elem = id;
      }
      desc_types[d] = elem;
    }
    if (d == 1) break;
  }
  zc_stream(ZC_POP);
}

// The Fortran type of a HIL data type, for the debugging records.
uint32_t hw_debug_fortran_type(uint32_t dict_type) {
  switch (dict_type) {
    case DT_BYTE_INTEGER: case DT_SHORT_INTEGER: case DT_LONG_INTEGER: case DT_EXTENDED_INTEGER:
    case DT_UNSIGNED_BYTE_INTEGER: case DT_UNSIGNED_SHORT_INTEGER: case DT_UNSIGNED_LONG_INTEGER:
    case DT_UNSIGNED_EXTENDED_INTEGER: case DT_FORTRAN_BYTE:
      return ZC_DBG_INTEGER;
    case DT_SHORT_FLOAT: case DT_LONG_FLOAT: case DT_EXTENDED_FLOAT: return ZC_DBG_REAL;
    case DT_SHORT_COMPLEX: case DT_LONG_COMPLEX: case DT_EXTENDED_COMPLEX: return ZC_DBG_COMPLEX;
    case DT_BYTE_LOGICAL: case DT_SHORT_LOGICAL: case DT_LONG_LOGICAL: case DT_EXTENDED_LOGICAL:
      return ZC_DBG_LOGICAL;
    case DT_FORTRAN_CHARACTER: return ZC_DBG_CHARACTER;
    case DT_DERIVED_TYPE: return ZC_DBG_DERIVED;
    default: return 0;
  }
}

void hw_debug_symbols() {
  uint32_t n = count_of(HIL_TABLE_DI);
  for (uint32_t i = 1; i <= n; ++i) {
    HilVariable* v = hilVar(i);
    if (!v || v->h.DictKind != DICT_KIND_VARIABLE) continue;
    if (v->CLASS == CLASS_TAG || v->CLASS == CLASS_SHADOW) continue;
    // The members of a COMMON block or of a module's storage are variables
    // of their own; the components of a derived type are not.
    bool member = false;
    if (v->Flags & HV_IsComponent) {
      HilVariable* o = v->Owner ? hilVar(v->Owner) : nullptr;
      member = o && o->h.DictKind == DICT_KIND_VARIABLE && o->CLASS != CLASS_TAG &&
               o->h.DictType != DT_DERIVED_TYPE && !(o->Flags & HV_IsComponent);
      if (!member) continue;
    }
    HilDesc* d = v->Descriptor ? hilDesc(v->Descriptor) : nullptr;
    if (d && d->DESC_KIND == DESC_KIND_PROCEDURE) continue;
    ZC_SYMBOL* s = symbol_of(i);
    if (!s || s->dt == ZC_DT_FUNC) continue;
    uint32_t kind = member ? 0 : s->storage_class == ZC_MT_AUTO ? 1 : s->storage_class == ZC_MT_STATIC ? 5 : 0;
    uint32_t at = s->number;
    const ZC_DICT_MAP& m = zc_dict_map[i];
    if (!kind && v->CLASS == CLASS_DUMMY_ARG) {
      // A dummy argument: its value (passed by value), or what the address
      // in its address symbol designates.
      if (m.flags & ZC_MAP_IS_VALUE_ARG) {
        kind = ZC_DBG_KIND_VALUE_ARG;
      } else if (m.arg_no && m.arg_no != s->number && m.arg_offset == 0 && s->kind == 3) {
        kind = ZC_DBG_KIND_BY_ADDRESS;
        at = m.arg_no;
      }
    } else if (!kind && hw_debug_fortran_type(v->h.DictType) != 0 &&
               (member || s->storage_class == ZC_MT_EXT_DEF || s->storage_class == ZC_MT_EXT_MDEF ||
                s->storage_class == ZC_MT_EXT_REF || (s->kind == 3 && s->owner))) {
      // COMMON, module and other global data, and what lies inside it.
      kind = ZC_DBG_KIND_STORAGE;
    }
    if (!kind) continue;
    bool is_array = d && d->DESC_KIND == DESC_KIND_ARRAY;
    zc_emit_BUTEST(ZC_OP_TEST, hw_debug_type_of(i), kind, is_array ? 1u << 23 : 0u, at,
                   hw_debug_fortran_type(v->h.DictType), element_size(i, s, is_array), 0, 0, s->name_len,
                   s->name_off);
    ++zc_dbg_sym_count;
  }
}
