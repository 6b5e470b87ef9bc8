// The translation of one HIL unit into Z-code: the dictionary, the
// procedure entries of the unit and of its contained procedures, the
// statement list of each and the label numbers they use.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/scsize.h"
#include "support/interr.h"
#include "support/options.h"
#include "zcode/zceval.h"
#include "zcode/zcevalx.h"
#include "zcode/zcintr.h"
#include "zcode/zcode.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

namespace {

constexpr uint32_t kF1EntPoint = 0x1, kF1Main = 0x4;

// Per unit.
uint32_t n_dict, n_stmt;
std::vector<LABEL_PAIR> label_map;  // one per statement, index 0 unused
bool alias_on, entries_on;
uint32_t label_counter, highest_stmt_label;
uint32_t unit_proc;  // the dictionary index of the unit's procedure
uint32_t void_type;
bool first_proc_met;
struct LateOwner {
  uint32_t symbol, proc;
};
std::vector<LateOwner> late_owners;

// The unit's alias table as the Z-code sees it: the HIL entries, then the
// entries this translation adds (kind 2: symbol ids; kind 3: a class and
// the members that extend it), and each dictionary entry's alias set.
struct AliasEntry {
  uint32_t kind;
  std::vector<uint32_t> members;
};
std::vector<AliasEntry> alias_tab;  // index 0 unused
std::vector<uint32_t> alias_of;     // by dictionary entry
std::vector<uint32_t> array_list;   // arrays with an element symbol, in order met
enum : uint32_t { kAliasSymbols = 2, kAliasExtension = 3 };

uint32_t new_alias(uint32_t kind, std::vector<uint32_t> members) {
  alias_tab.push_back({kind, std::move(members)});
  return (uint32_t)alias_tab.size() - 1;
}
uint32_t alias_kind(uint32_t a) { return a && a < alias_tab.size() ? alias_tab[a].kind : 0xFFFFFFFFu; }

// The global data of the compilation by name (COMMON blocks, module data,
// external data): one symbol each across the units of a file.
std::vector<std::pair<std::string, uint32_t>> global_data;

bool is_global_data(uint32_t storage) {
  return storage == ZC_MT_EXT_MDEF || storage == ZC_MT_EXT_DEF || storage == ZC_MT_EXT_REF;
}

// Per procedure.
int loop_depth;  // the innermost level of the loop stack
std::vector<uint8_t> seen;
uint32_t pending_proc;  // symbol id whose DEF (TAB_LAB) waits for its count
uint32_t proc_first_stmt;  // the ENTER statement of the procedure being written
std::vector<uint32_t> assigned_labels;
bool assigned_collected;
int32_t pending_pos;

uint32_t count_of(int table) {
  int32_t n = hilComP->Tables[table].NextIndex - 1;
  return n > 0 ? (uint32_t)n : 0;
}

HilProcDesc* proc_desc_of(uint32_t dict) {
  HilVariable* v = hilVar(dict);
  if (!v || v->h.DictKind != DICT_KIND_VARIABLE || !v->Descriptor) return nullptr;
  HilDesc* d = hilDesc(v->Descriptor);
  if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) return nullptr;
  return reinterpret_cast<HilProcDesc*>(d);
}

ZC_SYMBOL* sym_of(uint32_t dict) {
  if (dict >= zc_dict_map_count) return nullptr;
  uint32_t id = zc_dict_map[dict].id;
  return id && !(zc_dict_map[dict].flags & ZC_MAP_IS_LIT) && id <= zc_symbol_count ? zc_symbols[id]
                                                                                  : nullptr;
}

uint32_t sym_id_of(uint32_t dict) {
  ZC_SYMBOL* s = sym_of(dict);
  return s ? s->number : 0;
}

void set_name(ZC_SYMBOL* s, const std::string& name) {
  s->name_len = (uint16_t)name.size();
  s->name_off = zc_pool_add((uint32_t)name.size(), name.data());
}

std::string dict_name(uint32_t dict) {
  HilVariable* v = hilVar(dict);
  const char* n = v && v->Name ? hilName(v->Name) : nullptr;
  return n ? n : "";
}

uint32_t type_of(uint32_t dt, uint32_t size, uint32_t align) {
  ZC_TYPE* t = zc_new_type();
  t->dt = (uint8_t)dt;
  t->size = size;
  t->align = (uint8_t)align;
  return t->number;
}

uint32_t nonzero_args(HilProcDesc* p) {
  uint32_t n = 0;
  for (uint32_t k = 0; k < p->NumArgs; ++k)
    if (hilArgList(p)[k].Argument) ++n;
  return n;
}

// --- dictionary ---------------------------------------------------------

// Whether a literal's value lies in the string pool: aggregates, integers
// over 8 bytes and any value over 16 bytes, which the four words of a
// record cannot hold.
bool in_pool(uint8_t dt, uint32_t size) {
  return dt == ZC_DT_AGGR || ((dt == ZC_DT_INTEGER || dt == ZC_DT_UNSIGNED) && size > 8) || size > 16;
}

uint8_t lit_dt(uint32_t t) {
  uint8_t dt = t < ZC_HIL_TYPE_COUNT ? kZcHilTypes[t].dt : (uint8_t)ZC_DT_Unknown;
  return dt == ZC_DT_VOID ? (uint8_t)ZC_DT_AGGR : dt;
}

void translate_literal(uint32_t i) {
  auto* l = reinterpret_cast<HilLiteral*>(hilDict(i));
  uint32_t t = l->h.DictType;
  uint8_t dt = t < ZC_HIL_TYPE_COUNT ? kZcHilTypes[t].dt : (uint8_t)ZC_DT_Unknown;
  if (dt == ZC_DT_VOID) dt = ZC_DT_AGGR;
  if (dt == ZC_DT_Unknown) internal_error("unknown kind of literal", (int)i);
  ZC_DICT_MAP& m = zc_dict_map[i];
  m.flags |= ZC_MAP_IS_LIT;
  uint32_t size = l->h.DictSize;
  const uint8_t* val = hilLitValue(l);
  uint32_t w[4] = {0, 0, 0, 0};
  memcpy(w, val, size < 16 ? size : 16);
  memcpy(m.value, w, sizeof w);
  if (size == 4 && (dt == ZC_DT_INTEGER || dt == ZC_DT_UNSIGNED)) {
    m.id = zc_int_literal((int32_t)w[0]);
    return;
  }
  m.id = ++zc_literal_count;
  uint32_t access = (l->Flags & 0x8000) ? ZC_LIT_WRITE : ZC_LIT_READ;
  // Values over 16 bytes cannot travel in the record's four words.
  bool long_value = in_pool(dt, size);
  zc_stream(ZC_HEADER);
  if (long_value) {
    uint32_t off = zc_pool_add(size, val);
    zc_emit_BULIT(m.id, size, 1, dt, access, off, 0, 0, 0);
    m.value[0] = off;
    m.value[1] = m.value[2] = m.value[3] = 0;
  } else if (dt == ZC_DT_FLOAT && size == 4) {
    zc_emit_BULIT0(m.id, dt, w[0], 0, 0, 0);
  } else {
    zc_emit_BULIT(m.id, size, 1, dt, access, w[0], w[1], w[2], w[3]);
  }
  zc_stream(ZC_POP);
}

void array_symbol(uint32_t a, ZC_SYMBOL* v) {
  HilVariable* e = hilVar(a);
  ZC_SYMBOL* s = zc_new_symbol();
  uint32_t t = e->h.DictType;
  const ZcHilType& ht = kZcHilTypes[t < ZC_HIL_TYPE_COUNT ? t : 0];
  s->kind = 3;
  s->owner = v->number;
  s->dt = ht.dt;
  // One element: the type's size for a padded entry, else the element size
  // of the array (a character or derived-type element's too).
  if ((e->Flags & HV_IsPadded) && ht.dt != ZC_DT_COMPLEX) {
    s->size = ht.size;
  } else {
    HilTextId size_text;
    int32_t n = e->h.DictRank > 0 ? ScGetArrayElemSize(HilDictId(a), &size_text) : 0;
    s->size = n > 0 ? (uint32_t)n : ht.size;
  }
  if (t == DT_FORTRAN_CHARACTER && s->size == 0) s->size = 1;
  set_name(s, dict_name(a) + "[]");
  s->flags2 = ZC_F2_REF | ZC_F2_SET | ((e->Flags & HV_IsVolatile) ? ZC_F2_SHARED : 0u);
  // The elements of a local allocatable array are reached only through its
  // own name in its unit (a pointer may point only at a TARGET): the back
  // end may take them to overlap no other such array.  Only an array whose
  // descriptor is the unit's own (static or automatic) qualifies: every
  // unit of a file that uses a module array makes symbols of its own for
  // it, which must not be taken apart.  Under ALIAS(NOSTD) nothing is
  // promised.
  const HilVariable* desc = e->ShadowVar ? hilVar(e->ShadowVar) : nullptr;
  if ((e->Flags & HV_IsAllocatable) && desc && (desc->CLASS == CLASS_AUTO || desc->CLASS == CLASS_STATIC) &&
      !(e->Flags & (HV_IsTarget | HV_IsVolatile | HV_IsAddress | HV_IsModuleData | HV_IsComponent)) &&
      e->h.DictType != DT_POINTER &&
      !(hilComP && hil_opt_word_at(hilComP, hilopt::alias_std.offset) != 0))
    s->flags2 |= ZC_F2_IMP_DEF1;
  zc_dict_map[a].elem_no = s->number;
  if (!alias_on) return;
  array_list.push_back(a);
  uint32_t elems = new_alias(kAliasSymbols, {s->number});
  uint32_t set = new_alias(ALIAS_KIND_SET, {a});
  uint32_t cur = alias_of[a];
  if (cur) {
    if (alias_kind(cur) != ALIAS_KIND_CLASS) internal_error("should not see alias set here", (int)a);
    new_alias(kAliasExtension, {cur, set, elems});
    s->alias_set = cur;
  } else {
    uint32_t cls = new_alias(ALIAS_KIND_CLASS, {set, elems});
    alias_of[a] = cls;
    s->alias_set = cls;
  }
}

bool is_array(HilVariable* v) {
  if (!v->Descriptor) return false;
  HilDesc* d = hilDesc(v->Descriptor);
  return d && d->DESC_KIND == DESC_KIND_ARRAY;
}

void plain_variable(uint32_t i, HilVariable* v, uint8_t storage) {
  HilProcDesc* pd = proc_desc_of(i);
  if (v->CLASS == CLASS_TAG || v->h.DictType == DT_NAMELIST || (pd && (pd->Flags & HP_IS_MODULE))) return;
  uint32_t t = v->h.DictType;
  const ZcHilType& ht = kZcHilTypes[t < ZC_HIL_TYPE_COUNT ? t : 0];
  bool padded = (v->Flags & HV_IsPadded) && !is_array(v) && ht.dt != ZC_DT_COMPLEX &&
                !(v->Flags & HV_IsComponent);
  uint8_t sc = storage;
  if (!sc && v->CLASS < ZC_HIL_CLASS_COUNT) sc = kZcHilClasses[v->CLASS];
  if (!padded && !v->Owner && !(v->Flags & HV_IsComponent) && is_global_data(sc)) {
    std::string name = dict_name(i);
    for (auto& g : global_data) {
      if (g.first != name || g.second > zc_symbol_count) continue;
      ZC_SYMBOL* old = zc_symbols[g.second];
      if (!is_global_data(old->storage_class)) continue;
      // A later unit names the same global: its symbol, which becomes the
      // definition when this unit defines it.
      if (old->storage_class == ZC_MT_EXT_REF && sc != ZC_MT_EXT_REF) old->storage_class = sc;
      if (v->h.DictSize > old->size) old->size = v->h.DictSize;
      zc_dict_map[i].id = old->number;
      if (is_array(v) && !zc_dict_map[i].elem_no) array_symbol(i, old);
      return;
    }
  }
  ZC_SYMBOL* outer = padded ? zc_new_symbol() : nullptr;
  ZC_SYMBOL* s = zc_new_symbol();
  if (!padded && !v->Owner && !(v->Flags & HV_IsComponent) && is_global_data(sc))
    global_data.push_back({dict_name(i), s->number});
  zc_dict_map[i].id = s->number;
  s->kind = 1;
  s->dt = (v->Flags & HV_IsAddress) && v->CLASS != CLASS_SHADOW ? (uint8_t)ZC_DT_INTEGER : ht.dt;
  s->storage_class = storage;
  if (!s->storage_class && v->CLASS < ZC_HIL_CLASS_COUNT) s->storage_class = kZcHilClasses[v->CLASS];
  // An ALIAS entry lies inside its owner like SHADOW and STACKED ones, so
  // it needs no storage class of its own either.
  if (!s->storage_class && v->CLASS != CLASS_SHADOW && v->CLASS != CLASS_STACKED && v->CLASS != CLASS_ALIAS)
    internal_error("support for all MT kinds for variable", (int)i);
  s->flags2 = ZC_F2_REF | ZC_F2_SET;
  if (s->storage_class == ZC_MT_EXT_MDEF || (s->storage_class == ZC_MT_EXT_DEF && !v->Owner) ||
      (v->Flags & HV_IsTarget))
    s->flags2 |= ZC_F2_ADDR_TAKEN;
  if (v->Flags & HV_IsVolatile) s->flags2 |= ZC_F2_SHARED;
  set_name(s, dict_name(i));
  if (v->HashValWidth && v->HashValName) {
    const char* h = hilName(v->HashValName);
    if (h) {
      s->name2_len = (uint16_t)v->HashValWidth;
      s->name2_off = zc_pool_add(v->HashValWidth, h);
    }
  }
  s->align = (uint8_t)v->Alignment;
  s->size = padded ? ht.size : v->h.DictSize;
  if (v->CLASS == CLASS_ALIAS) {
    s->kind = 3;
    s->owner = sym_id_of(v->Owner);
    s->offset = v->Offset;
    s->size = ht.size;
  } else if (v->CLASS == CLASS_SHADOW || v->CLASS == CLASS_STACKED) {
    s->kind = 3;
    if (t != DT_DERIVED_TYPE) s->size = ht.size;
    s->owner = sym_id_of(v->Owner);
    s->offset = v->Offset;
    s->align = 0;
  } else if (v->Flags & HV_IsComponent) {
    if (!v->Owner) internal_error("dict entry must have owner", (int)i);
    s->kind = 3;
    s->owner = sym_id_of(v->Owner);
    s->offset = v->Offset;
  } else {
    s->flags1 = ZC_F1_TOBE_MAPPED;
    if (v->Owner) s->owner = sym_id_of(v->Owner);
  }
  if (is_array(v)) {
    s->dt = ZC_DT_AGGR;
    s->size = v->h.DictSize;
    array_symbol(i, s);
  }
  if (outer) {
    uint32_t own = outer->number;
    *outer = *s;
    outer->number = own;
    outer->dt = ZC_DT_AGGR;
    outer->size = v->h.DictSize;
    s->kind = 3;
    s->owner = outer->number;
    s->size = ht.size;
  }
  if (alias_on) s->alias_set = alias_of[i];
}

// The procedure that owns dummy argument `i`: the one whose argument list
// names it, else the unit's procedure.
uint32_t owning_proc(uint32_t i) {
  for (uint32_t d = 1; d <= n_dict; ++d) {
    HilProcDesc* p = proc_desc_of(d);
    if (!p) continue;
    for (uint32_t k = 0; k < p->NumArgs; ++k)
      if (hilArgList(p)[k].Argument == i) return d;
  }
  return unit_proc;
}

bool by_value(uint32_t proc, uint32_t i) {
  HilProcDesc* p = proc_desc_of(proc);
  if (!p) return false;
  for (uint32_t k = 0; k < p->NumArgs; ++k)
    if (hilArgList(p)[k].Argument == i) return (hilArgList(p)[k].Flags & 0x0800) != 0;
  return false;
}

constexpr uint32_t kDummyProcFlags = HP_IS_MAIN | HP_IS_FUNCTION | HP_IS_SUBROUTINE | HP_IS_BLOCK_DATA |
                                     HP_IS_ENTRY | HP_IS_INTERNAL;
constexpr uint8_t kDtFuncAddr = 2;

// A function whose result is an array or of a derived type returns it
// through an argument, whether or not a call of it has been rewritten in
// this unit (an interface body of a module is never called there).
bool result_by_argument(HilVariable* v) {
  HilVariable* r = v->ShadowVar ? hilVar(v->ShadowVar) : nullptr;
  if (!r || r == v || r->h.DictKind != DICT_KIND_VARIABLE || !(r->Flags & HV_IsFunctionResult)) return false;
  return r->h.DictRank > 0 || r->h.DictType == DT_DERIVED_TYPE;
}

// The type entry of a procedure's result of HIL type dt and `size` bytes.
// An array result (more bytes than one element of a type of fixed size, or
// a size known only at run time, 0) is never a value that a call leaves:
// such a function returns through a hidden argument once its calls are
// made subroutine calls, and one that nothing calls (declared in an
// interface block only) returns nothing.  (A reference whose symbol is
// void takes its call's type when the call is translated.)
uint32_t proc_result_type(uint32_t dt, uint32_t size, uint32_t align) {
  if (!dt || dt >= ZC_HIL_TYPE_COUNT) return void_type;
  uint32_t element = kZcHilTypes[dt].size;
  if (element != 0 && size != element) return void_type;
  return type_of(kZcHilTypes[dt].dt, size, align);
}

// The type entry of a procedure's result: its own data type, else that of
// its result variable (the ShadowVar word of a function), else void.
uint32_t result_type_of(HilVariable* v) {
  if (result_by_argument(v)) return void_type;
  if (!v->h.DictType && v->ShadowVar) {
    HilVariable* r = hilVar(v->ShadowVar);
    if (r && r != v && r->h.DictKind == DICT_KIND_VARIABLE && r->h.DictType) v = r;
  }
  return proc_result_type(v->h.DictType, v->h.DictSize, v->Alignment);
}

// A dummy procedure: the word that holds its address and the procedure
// symbol that calls go through.
void dummy_procedure(uint32_t i, HilVariable* v, HilProcDesc* own, uint32_t proc, ZC_SYMBOL* ps, bool internal) {
  uint32_t t = v->h.DictType;
  ZC_SYMBOL* a = zc_new_symbol();
  a->kind = 1;
  a->dt = kDtFuncAddr;
  a->storage_class = entries_on ? ZC_MT_STATIC : ZC_MT_ARG;
  a->size = 4;
  a->owner = ps ? ps->number : 0;
  if (!ps) late_owners.push_back({a->number, proc});
  set_name(a, "." + dict_name(i));
  a->flags1 = ZC_F1_TOBE_MAPPED;
  a->flags2 = ZC_F2_REF;
  a->internal = internal ? 2 : 1;
  a->linkage = zc_linkage;
  a->align = kZcHilTypes[t < ZC_HIL_TYPE_COUNT ? t : 0].align;
  a->type = result_type_of(v);
  ZC_SYMBOL* s = zc_new_symbol();
  s->dt = ZC_DT_FUNC;
  s->storage_class = ZC_PT_BASED;
  s->owner = sym_id_of(unit_proc);
  s->flags1 = ZC_F1_TOBE_MAPPED;
  s->flags2 = ZC_F2_REF;
  s->internal = (own->Flags & HP_IS_INTERNAL) ? 2 : 1;
  s->linkage = zc_linkage;
  // A function takes its result's type, so that a call of it leaves the
  // value; one made a subroutine returns through its first argument.
  s->type = (own->Flags & HP_IS_FUNC_CHANGED_TO_CALL) ? void_type : result_type_of(v);
  set_name(s, dict_name(i));
  zc_dict_map[i].id = s->number;
  zc_dict_map[i].arg_no = a->number;
  ++zc_function_count;
}

// Whether the storage that a dummy argument's address reaches may also be
// reached by other names while the procedure runs, as the language allows
// for TARGET and POINTER dummies (a pointer dummy is its "p_rtd%" record),
// addresses, VOLATILE data and under ALIAS(NOSTD).  The address symbol of
// such a dummy gets SHARED in its flags 2; the back end takes the storage
// of any other to be the dummy's alone.
bool dummy_may_overlap(const HilVariable* v) {
  if (v->Flags & (HV_IsTarget | HV_IsAddress | HV_IsVolatile)) return true;
  if (v->h.DictType == DT_POINTER || v->ShadowVar) return true;
  const char* n = hilName(v->Name);
  if (n && strncmp(n, "p_rtd%", 6) == 0) return true;
  // The unit's word is 1 under ALIAS(NOSTD).
  return hilComP && hil_opt_word_at(hilComP, hilopt::alias_std.offset) != 0;
}

void dummy_argument(uint32_t i, HilVariable* v) {
  if (v->CLASS == CLASS_TAG) return;
  uint32_t proc = owning_proc(i);
  ZC_SYMBOL* ps = sym_of(proc);
  HilProcDesc* pd = proc_desc_of(proc);
  bool internal = pd && (pd->Flags & HP_IS_INTERNAL);
  HilProcDesc* own = proc_desc_of(i);
  if (own && (own->Flags & kDummyProcFlags)) {
    dummy_procedure(i, v, own, proc, ps, internal);
    return;
  }
  if (by_value(proc, i)) {
    zc_dict_map[i].flags |= ZC_MAP_IS_VALUE_ARG;
    plain_variable(i, v, ZC_MT_ARG);
    zc_dict_map[i].arg_no = zc_dict_map[i].id;
    return;
  }
  uint32_t t = v->h.DictType;
  const ZcHilType& ht = kZcHilTypes[t < ZC_HIL_TYPE_COUNT ? t : 0];
  // A part of a dummy argument lies inside it: it is reached through the
  // owner's address word and its own offset.
  // A component member of a dummy argument has the dummy's class and the
  // dummy as its Owner; the dummy itself is owned by its procedure.
  uint32_t o = v->Owner;
  if (o && v->CLASS == CLASS_DUMMY_ARG) {
    HilVariable* ov = o < zc_dict_map_count ? hilVar(o) : nullptr;
    if (!ov || ov->h.DictKind != DICT_KIND_VARIABLE || ov->CLASS != CLASS_DUMMY_ARG) o = 0;
  }
  if (o && o < zc_dict_map_count && zc_dict_map[o].arg_no) {
    ZC_SYMBOL* s = zc_new_symbol();
    zc_dict_map[i].id = s->number;
    zc_dict_map[i].arg_no = zc_dict_map[o].arg_no;
    zc_dict_map[i].arg_offset = zc_dict_map[o].arg_offset + v->Offset;
    s->kind = 3;
    s->flags2 = ZC_F2_REF | ZC_F2_SET | ZC_F2_ADDR_TAKEN;
    s->dt = ht.dt;
    set_name(s, dict_name(i));
    s->size = v->h.DictSize;
    s->align = (uint8_t)v->Alignment;
    if (is_array(v)) {
      s->dt = ZC_DT_AGGR;
      array_symbol(i, s);
      zc_symbols[zc_dict_map[i].elem_no]->flags2 |= ZC_F2_ADDR_TAKEN;
    }
    if (alias_on) s->alias_set = alias_of[i];
    return;
  }
  ZC_SYMBOL* a = zc_new_symbol();
  a->kind = 1;
  a->dt = ZC_DT_ADDRESS;
  a->size = 4;
  a->owner = ps ? ps->number : 0;
  // An argument listed before its procedure gets its owner when the
  // procedure has its symbol.
  if (!ps) late_owners.push_back({a->number, proc});
  a->storage_class = entries_on ? ZC_MT_STATIC : ZC_MT_ARG;
  set_name(a, "." + dict_name(i));
  a->flags1 = ZC_F1_TOBE_MAPPED;
  a->flags2 = ZC_F2_REF | ZC_F2_SET | (pd && (pd->Flags & HP_HAS_VARIABLE_FMT) ? 1u : 0u);
  if (dummy_may_overlap(v)) a->flags2 |= ZC_F2_SHARED;
  a->align = ht.align;
  a->internal = internal ? 2 : 1;
  a->linkage = zc_linkage;
  ZC_SYMBOL* s = zc_new_symbol();
  zc_dict_map[i].id = s->number;
  zc_dict_map[i].arg_no = a->number;
  s->kind = 3;
  s->flags2 = ZC_F2_REF | ZC_F2_SET | ZC_F2_ADDR_TAKEN;
  s->dt = ht.dt;
  set_name(s, dict_name(i));
  s->size = (v->Flags & HV_IsPadded) && ht.dt != ZC_DT_COMPLEX ? ht.size : v->h.DictSize;
  s->align = (uint8_t)v->Alignment;
  if (alias_on && alias_of[i] && alias_kind(alias_of[i]) != ALIAS_KIND_CLASS)
    internal_error("alias set present where class required", (int)i);
  if (is_array(v)) {
    s->dt = ZC_DT_AGGR;
    s->size = v->h.DictSize;
    array_symbol(i, s);
    zc_symbols[zc_dict_map[i].elem_no]->flags2 |= ZC_F2_ADDR_TAKEN;
  }
  if (alias_on) s->alias_set = alias_of[i];
}

// The procedure names of the compilation, by name.
ProcNameNode* find_proc_name(const std::string& name, uint8_t cls, bool* conflict) {
  ProcNameNode* last = nullptr;
  *conflict = false;
  uint32_t h = lib_name_hash(name.data(), (uint32_t)name.size()) % LIB_CHAINS;
  for (ProcNameNode* n = zc_proc_name_chains[h]; n; n = n->next) {
    ZC_SYMBOL* s = zc_symbols[n->symbol];
    if (s->name_len != name.size() || memcmp(zc_pool + s->name_off, name.data(), name.size()) != 0) continue;
    last = n;
    bool ext = (n->cls == CLASS_EXT_REF || n->cls == CLASS_EXT_DEF) &&
               (cls == CLASS_EXT_REF || cls == CLASS_EXT_DEF);
    bool inner = (n->cls == CLASS_STATIC || n->cls == CLASS_CODE) && (cls == CLASS_STATIC || cls == CLASS_CODE) &&
                 n->unit_proc == sym_id_of(unit_proc);
    if (ext || inner) {
      *conflict = inner || (n->cls == CLASS_EXT_DEF && cls == CLASS_EXT_DEF);
      return n;
    }
  }
  return last;
}

ProcNameNode* add_proc_name(uint32_t symbol, uint8_t cls, const std::string& name) {
  auto* n = static_cast<ProcNameNode*>(malloc(sizeof(ProcNameNode)));
  if (!n) internal_error("malloc failure", 0);
  uint32_t h = lib_name_hash(name.data(), (uint32_t)name.size()) % LIB_CHAINS;
  n->symbol = symbol;
  n->cls = cls;
  n->unit_proc = sym_id_of(unit_proc);
  n->next = zc_proc_name_chains[h];
  zc_proc_name_chains[h] = n;
  return n;
}

bool is_static_or_code(uint8_t c) { return c == CLASS_STATIC || c == CLASS_CODE; }

// An intrinsic's own entry (named like its row of the method table); a
// run-time routine that a later pass made of an intrinsic call keeps the
// code but has a name of its own, and is an external procedure.
bool is_intrinsic_entry(uint32_t i, HilProcDesc* pd) {
  if (!pd->FunctionCode) return false;
  if (pd->FunctionCode >= IF_TAB_END_ROW) return true;
  std::string name = dict_name(i);
  for (char& c : name) c = (char)tolower((unsigned char)c);
  return name == if_tab[pd->FunctionCode].fortran_name || hilComP->IntrinsicDict[pd->FunctionCode] == i;
}

void procedure(uint32_t i, HilVariable* v, HilProcDesc* pd) {
  // The run-time routine of an array-valued intrinsic keeps the intrinsic's
  // code in its descriptor, but it is called like any external routine.
  bool runtime_routine = (pd->Flags & HP_IS_FUNC_CHANGED_TO_CALL) && pd->FunctionCode < IF_LAST &&
                         hilComP->IntrinsicDict[pd->FunctionCode] != i;
  if (is_intrinsic_entry(i, pd) && !runtime_routine) {
    if (!first_proc_met) first_proc_met = true;
    return;
  }
  bool is_main = pd->Flags & HP_IS_MAIN;
  std::string name = is_main ? "main" : dict_name(i);
  uint8_t cls = v->CLASS;
  bool conflict = false;
  ProcNameNode* m = find_proc_name(name, cls, &conflict);
  ZC_SYMBOL* s = nullptr;
  bool keep_type = false;
  auto fresh = [&] {
    s = zc_new_symbol();
    set_name(s, name);
    add_proc_name(s->number, cls, name);
  };
  if (!m) {
    fresh();
  } else {
    uint8_t nc = m->cls;
    ZC_SYMBOL* ms = zc_symbols[m->symbol];
    if (nc == CLASS_EXT_REF) {
      if (cls == CLASS_EXT_DEF) {
        s = ms;
        m->cls = CLASS_EXT_DEF;
        keep_type = true;
      } else if (cls == CLASS_EXT_REF) {
        zc_dict_map[i].id = ms->number;
        return;
      } else if (is_static_or_code(cls)) {
        if (conflict) internal_warning("hw: External and internal name conflict in the same CU", 0), s = ms;
        else fresh();
      } else {
        internal_warning("hw: Unknown class for external subprogram reference", 0);
        zc_dict_map[i].id = ms->number;
        return;
      }
    } else if (nc == CLASS_EXT_DEF) {
      if (cls == CLASS_EXT_REF) {
        ms->flags2 |= ZC_F2_REF;
        if (v->h.DictType && (!ms->type || zc_types[ms->type]->dt == ZC_DT_VOID))
          ms->type = proc_result_type(v->h.DictType, v->h.DictSize, v->Alignment);
        zc_dict_map[i].id = ms->number;
        return;
      } else if (is_static_or_code(cls)) {
        if (conflict) internal_warning("hw: External and internal name conflict in the same CU", 0), s = ms;
        else fresh();
      } else if (cls == CLASS_EXT_DEF) {
        s = zc_new_symbol();
        s->name_off = ms->name_off;
        s->name_len = ms->name_len;
      } else {
        internal_warning("hw: Unknown class for external subprogram definition", 0);
        zc_dict_map[i].id = ms->number;
        return;
      }
    } else if (is_static_or_code(nc)) {
      if (cls == CLASS_EXT_DEF) {
        fresh();
      } else if (cls == CLASS_EXT_REF || is_static_or_code(cls)) {
        if (conflict)
          internal_warning(cls == CLASS_EXT_REF ? "hw: Internal and external name conflict in the same CU"
                                                : "hw: Internal names conflict in the same CU",
                           0),
              s = ms;
        else
          fresh();
      } else {
        internal_warning("hw: Unknown class for internal subprogram definition", 0);
        zc_dict_map[i].id = ms->number;
        return;
      }
    } else {
      internal_warning("hw: Unknown class for subprogram", 0);
      zc_dict_map[i].id = ms->number;
      return;
    }
  }
  zc_dict_map[i].id = s->number;
  if (v->HashValWidth && v->HashValName && hilName(v->HashValName)) {
    s->name2_len = (uint16_t)v->HashValWidth;
    s->name2_off = zc_pool_add(v->HashValWidth, hilName(v->HashValName));
  }
  if (alias_on) s->alias_set = alias_of[i];
  if (pd->Flags & HP_HAS_PROTOTYPE) s->flags1 |= ZC_F1_IS_PROTOTYPED;
  if (cls != CLASS_EXT_DEF && cls != CLASS_EXT_REF && !is_static_or_code(cls)) return;
  s->dt = ZC_DT_FUNC;
  ++zc_function_count;
  bool internal = pd->Flags & HP_IS_INTERNAL;
  s->internal = internal ? 2 : 1;
  s->linkage = (pd->Flags & HP_IS_IO_ROUTINE) ? 4 : zc_linkage;
  if (cls == CLASS_EXT_DEF && (pd->Flags & HP_IS_ENTRY)) s->flags1 |= kF1EntPoint;
  if (pd->Flags & HP_IS_BUILTIN) s->flags1 |= ZC_F1_IS_BIF;
  if (pd->Flags & HP_IS_NOT_RECURSIVE) s->flags1 |= ZC_F1_NOT_RECURSIVE;
  if (is_main) {
    s->flags1 |= kF1Main | ZC_F1_TOBE_MAPPED;
    zc_unit_main = true;
  }
  if (cls == CLASS_EXT_DEF) {
    if (!first_proc_met) {
      unit_proc = i;
      zc_current_proc = s->number;
    } else {
      s->owner = sym_id_of(unit_proc);
    }
    s->storage_class = ZC_PT_EXT_EP;
    s->flags1 |= ZC_F1_TOBE_MAPPED;
    s->nargs = (uint16_t)nonzero_args(pd);
  } else if (cls == CLASS_EXT_REF) {
    s->storage_class = ZC_PT_EXT;
    s->nargs = (uint16_t)nonzero_args(pd);
    s->flags2 |= ZC_F2_REF;
  } else {
    if (cls == CLASS_STATIC) s->owner = sym_id_of(unit_proc);
    s->storage_class = ZC_PT_INT;
    s->flags1 |= ZC_F1_TOBE_MAPPED;
    s->flags2 |= ZC_F2_ADDR_TAKEN;
    s->nargs = 0;
  }
  first_proc_met = true;
  // A definition keeps the type a reference gave its symbol unless that is
  // void (a function referenced before its definition gets its result's).
  if (keep_type && s->type && zc_types[s->type]->dt != ZC_DT_VOID) return;
  if ((pd->Flags & HP_IS_FUNC_CHANGED_TO_CALL) || result_by_argument(v)) {
    // Its result goes through its first argument: no value is returned.
    s->type = void_type;
  } else if (!v->h.DictType) {
    // A function or a function's ENTRY point without a type of its own
    // takes its result variable's.
    s->type = void_type;
    HilVariable* r = v->ShadowVar ? hilVar(v->ShadowVar) : nullptr;
    if (r && r->h.DictKind == DICT_KIND_VARIABLE && r->h.DictType && r->h.DictType < ZC_HIL_TYPE_COUNT)
      s->type = proc_result_type(r->h.DictType, r->h.DictSize, r->Alignment);
  } else {
    s->type = proc_result_type(v->h.DictType, v->h.DictSize, v->Alignment);
  }
}

constexpr uint32_t kProcFlags = HP_IS_MAIN | HP_IS_FUNCTION | HP_IS_SUBROUTINE | HP_IS_BLOCK_DATA |
                                HP_IS_ENTRY | HP_IS_INTERNAL;

void translate_variable(uint32_t i) {
  HilVariable* v = hilVar(i);
  if (v->Flags & HV_IsInactive) return;
  bool dummy = v->CLASS == CLASS_DUMMY_ARG || (v->Owner && hilVar(v->Owner) &&
                                                 hilVar(v->Owner)->h.DictKind == DICT_KIND_VARIABLE &&
                                                 hilVar(v->Owner)->CLASS == CLASS_DUMMY_ARG);
  if (dummy) {
    dummy_argument(i, v);
    return;
  }
  HilProcDesc* pd = proc_desc_of(i);
  // A run-time routine that a later pass declared carries a procedure
  // descriptor without the procedure flags: an external all the same.
  if (pd && ((pd->Flags & kProcFlags) || (v->CLASS == CLASS_EXT_REF && v->h.DictRank == 0))) {
    procedure(i, v, pd);
    return;
  }
  plain_variable(i, v, 0);
}

}  // namespace

bool zc_unit_main;

bool hw_alias_records_on() { return alias_on; }

void zcunit_reset_compilation() { global_data.clear(); }

void hw_not_done(const char* text, int number) {
  printf("Not yet done: %s %d\n", text, number);
  std::string m = std::string("no support for ") + text;
  internal_error(m.c_str(), number);
}

namespace {

void alias_start() {
  alias_tab.assign(1, AliasEntry{0, {}});
  alias_of.assign(n_dict + 1, 0);
  array_list.clear();
  if (!alias_on) return;
  uint32_t n = count_of(HIL_TABLE_AL);
  for (uint32_t a = 1; a <= n; ++a) {
    HilAlias* h = hilAlias(a);
    AliasEntry e{h ? h->ALIAS_KIND : 0u, {}};
    if (h) e.members.assign(hilAliasMembers(h), hilAliasMembers(h) + h->NbrOfMembers);
    alias_tab.push_back(std::move(e));
  }
  for (uint32_t i = 1; i <= n_dict; ++i) {
    HilVariable* v = hilVar(i);
    if (!v || v->h.DictKind != DICT_KIND_VARIABLE) continue;
    alias_of[i] = v->AliasSet < alias_tab.size() ? v->AliasSet : 0;
    if (alias_kind(alias_of[i]) == ALIAS_KIND_SET) alias_of[i] = new_alias(ALIAS_KIND_CLASS, {alias_of[i]});
  }
}

// The members of class c with the extensions made for it.
std::vector<uint32_t> class_members(uint32_t c) {
  std::vector<uint32_t> m = alias_tab[c].members;
  for (const AliasEntry& e : alias_tab)
    if (e.kind == kAliasExtension && !e.members.empty() && e.members[0] == c)
      m.insert(m.end(), e.members.begin() + 1, e.members.end());
  return m;
}

// Each class gets the element symbols of the arrays in its sets.
void array_alias_classes() {
  std::vector<bool> done(alias_tab.size(), false);
  for (uint32_t i = 1; i <= n_dict; ++i) {
    HilVariable* v = hilVar(i);
    if (!v || v->h.DictKind != DICT_KIND_VARIABLE) continue;
    uint32_t c = alias_of[i];
    if (alias_kind(c) != ALIAS_KIND_CLASS || c >= done.size() || done[c]) continue;
    done[c] = true;
    std::vector<uint32_t> arrays;
    for (uint32_t m : class_members(c)) {
      uint32_t k = alias_kind(m);
      if (k == kAliasSymbols || k == kAliasExtension) continue;
      if (k == ALIAS_KIND_CLASS) internal_error("unexpected class", (int)m);
      for (uint32_t d : alias_tab[m].members) {
        HilDict* e = hilDict(d);
        if (!e || e->DictKind != DICT_KIND_VARIABLE) internal_error("non-variable in alias set", (int)d);
        if (d >= zc_dict_map_count || !zc_dict_map[d].elem_no) continue;
        bool listed = false;
        for (uint32_t a : array_list) listed |= a == d;
        if (!listed) internal_error("unable to find array in array list", (int)d);
        arrays.push_back(d);
      }
    }
    std::vector<uint32_t> elems;
    for (uint32_t a : array_list)
      for (uint32_t d : arrays)
        if (a == d) {
          elems.push_back(zc_dict_map[a].elem_no);
          break;
        }
    uint32_t k2 = new_alias(kAliasSymbols, elems);
    new_alias(kAliasExtension, {c, k2});
  }
}

void write_ali(int op, uint32_t number, const std::vector<uint32_t>& members) {
  zc_emit_ali(op, number, (uint32_t)members.size());
  for (uint32_t m : members) {
    unsigned char b[4] = {(unsigned char)m, (unsigned char)(m >> 8), (unsigned char)(m >> 16),
                          (unsigned char)(m >> 24)};
    zc_write_raw(b, 4);
  }
  if (op == ZC_OP_SYMA && number > zc_max_syma) zc_max_syma = number;
  if (op == ZC_OP_SYMB && number > zc_max_symb) zc_max_symb = number;
}

}  // namespace

void hw_alias_records() {
  for (uint32_t a = 1; a < alias_tab.size(); ++a) {
    const AliasEntry& e = alias_tab[a];
    if (e.kind == ALIAS_KIND_CLASS) {
      write_ali(ZC_OP_SYMA, a, e.members);
    } else if (e.kind == kAliasExtension) {
      if (e.members.empty()) continue;
      write_ali(ZC_OP_SYMA, e.members[0], std::vector<uint32_t>(e.members.begin() + 1, e.members.end()));
    } else if (e.kind == ALIAS_KIND_SET || e.kind == kAliasSymbols) {
      std::vector<uint32_t> ids;
      for (uint32_t m : e.members) {
        uint32_t id = m;
        if (e.kind == ALIAS_KIND_SET) {
          HilVariable* v = hilVar(m);
          if (v && v->h.DictKind == DICT_KIND_VARIABLE && (v->Flags & HV_IsInactive)) continue;
          id = m < zc_dict_map_count && !(zc_dict_map[m].flags & ZC_MAP_IS_LIT) ? zc_dict_map[m].id : 0;
          // A member that has no symbol of its own (a type's tag, a
          // namelist) has nothing to alias.
          if (!id) continue;
        }
        if (id < 1 || id > zc_symbol_count) internal_error("alias out of range", (int)id);
        ids.push_back(id);
      }
      write_ali(ZC_OP_SYMB, a, ids);
    }
  }
}

void hw_dictionary() {
  alias_start();
  void_type = type_of(ZC_DT_VOID, 0, 0);
  // Owners go before their members: an entry whose owner comes later
  // changes places with it.
  std::vector<uint32_t> order(n_dict + 1);
  std::vector<uint32_t> place(n_dict + 1);
  for (uint32_t i = 0; i <= n_dict; ++i) order[i] = place[i] = i;
  std::vector<bool> moved(n_dict + 1, false);
  for (uint32_t k = 1; k <= n_dict; ++k) {
    uint32_t i = order[k];
    HilDict* d = hilDict(i);
    if (!d || d->DictKind != DICT_KIND_VARIABLE) continue;
    uint32_t o = hilVar(i)->Owner;
    if (o > i && o <= n_dict && place[o] > k && !moved[o]) {
      std::swap(order[k], order[place[o]]);
      std::swap(place[i], place[o]);
      moved[o] = true;
    }
  }
  for (uint32_t k = 1; k <= n_dict; ++k) {
    uint32_t i = order[k];
    HilDict* d = hilDict(i);
    if (!d) continue;
    if (d->DictKind == DICT_KIND_LITERAL)
      translate_literal(i);
    else if (d->DictKind == DICT_KIND_VARIABLE)
      translate_variable(i);
  }
  for (const LateOwner& l : late_owners) zc_symbols[l.symbol]->owner = sym_id_of(l.proc);
  late_owners.clear();
  for (uint32_t c = 0; c < IF_TAB_END_ROW; ++c) {
    uint32_t d = hilComP->IntrinsicDict[c];
    if (d && d < zc_dict_map_count) zc_dict_map[d].if_no = c + 1;
  }
  if (alias_on) array_alias_classes();
}

// --- labels and procedure state -----------------------------------------

// The trip counters of DO loops, one per nesting depth in a procedure:
// loops at one depth follow each other and never run at once, so they
// share a counter (which the back end can then keep in a register).
std::vector<ZC_OPERAND> loop_counters;
uint32_t loop_counters_owner = 0;

// The branches of the procedure; collected once per procedure
// (branches_collected).
std::vector<std::pair<uint32_t, uint32_t>> branches;  // (statement gone to, branch statement)
bool branches_collected;

void init_proc_stmts() {
  pending_proc = 0;
  assigned_labels.clear();
  assigned_collected = false;
  branches.clear();
  branches_collected = false;
  loop_depth = 0;
  loop_counters.clear();
  seen.assign(n_stmt + 1, 0);
}

LABEL_PAIR hw_stmt_label(HilStmtId st) {
  uint32_t s = st.raw();
  if (s == 0) return {++label_counter, ZC_GENERAL_LAB};
  if (s < label_map.size() && label_map[s].label) return label_map[s];
  LABEL_PAIR l{++label_counter, ZC_GENERAL_LAB};
  HilStmt* h = hilStmt(s);
  if (h && h->STMT_KIND == STMT_KIND_LABEL && label_counter > highest_stmt_label)
    highest_stmt_label = label_counter;
  if (s < label_map.size()) label_map[s] = l;
  return l;
}

void hw_local_labels() {
  COMM_STREAM* ch = zc_fileptr[ZC_HEADER];
  if (!pending_proc) return;
  zc_stream(ZC_HEADER);
  int32_t end = CommTell(ch);
  if (CommSeek(ch, pending_pos, SEEK_SET) != 0) internal_error("unable to seek to set local lab def", 0);
  uint32_t n = label_counter > highest_stmt_label ? label_counter : highest_stmt_label;
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_LAB, pending_proc, n);
  if (CommSeek(ch, end, SEEK_SET) != 0) internal_error("unable to seek after local lab def", 0);
  zc_fileoff[ZC_HEADER] = CommTell(ch);
  zc_stream(ZC_POP);
  pending_proc = 0;
}

// --- entries and statements ---------------------------------------------

namespace {

bool dbg() { return (zc_params.flags & 0x10) != 0; }

bool has_code(uint32_t src) {
  return src == SRC_KIND_F_FUNCTION || src == SRC_KIND_F_INTERNAL_FUNCTION || src == SRC_KIND_F_PROGRAM ||
         src == SRC_KIND_F_SUBROUTINE || src == SRC_KIND_F_INTERNAL_SUBROUTINE || src == SRC_KIND_F_BLOCK_DATA;
}

void write_loc(uint32_t stmt, uint32_t kind) {
  StmtLoc* locs = hilStmtLocs();
  if (!locs || stmt > n_stmt) return;
  const StmtLoc& l = locs[stmt];
  if (!l.From.Line) return;
  zc_emit_BU5(ZC_OP_LOC, stmt, l.From.Line, 0, l.From.File, kind);
}

bool is_literal(uint32_t d) {
  HilDict* e = hilDict(d);
  return e && e->DictKind == DICT_KIND_LITERAL && d < zc_dict_map_count;
}

void mark_init(uint32_t dict) {
  ZC_SYMBOL* s = sym_of(dict);
  if (!s) return;
  if (s->kind == 3) {
    if (!s->owner) internal_error("owner required", (int)dict);
    zc_symbols[s->owner]->flags1 |= ZC_F1_IS_INIT;
  } else {
    s->flags1 |= ZC_F1_IS_INIT;
  }
}

[[noreturn]] void require_literal(uint32_t var) {
  printf("require literal value here: var=%d\n", (int)var);
  internal_error("require literal value here.", (int)var);
}

void hw_data_stmt(uint32_t s) {
  auto* d = reinterpret_cast<HilDataStmt*>(hilStmt(s));
  HilInit* obj = d->ObjectList ? hilInitEntry(d->ObjectList) : nullptr;
  if (!obj || obj->INIT_KIND != INIT_KIND_OBJECT) internal_error("init_kind_object required here", (int)s);
  uint32_t var = obj->a;
  mark_init(var);
  uint32_t sym = sym_id_of(var);
  uint32_t offset = obj->b;
  zc_stream(ZC_INIT);
  for (uint32_t v = d->ValueList; v; v = hilInitEntry(v)->Next) {
    HilInit* in = hilInitEntry(v);
    uint32_t rep = 1;
    if (in->INIT_KIND == INIT_KIND_REP_VALUE) rep = in->c;
    else if (in->INIT_KIND != INIT_KIND_VALUE) internal_error("init value kind required.", (int)s);
    offset += in->b;
    if (!in->a) internal_error("assertion failed: ei > 0 (data)", (int)s);
    HilText* t = hilText(in->a);
    if (t->OpCode == OP_IMMEDIATE) internal_error("OP_IMMEDIATE not allowed in data value list", (int)s);
    if (t->OpCode != OP_R_VAL) hw_not_done("DATA value must be IMMEDIATE or R_VAL. Stmt ", (int)s);
    uint32_t lit = hilTxOpnds(t)[0];
    if (!is_literal(lit)) require_literal(lit);
    HilDict* l = hilDict(lit);
    const uint32_t* w = zc_dict_map[lit].value;
    uint32_t kind = in_pool(lit_dt(l->DictType), l->DictSize) ? 13 : 0;
    // A value of no bytes (a zero-length string, an empty array) stores nothing.
    if (l->DictSize && rep)
      zc_emit_BUDATAD(ZC_OP_DATA, offset, l->DictSize, rep, sym, kind, w[0], w[1], w[2], w[3]);
    offset += rep * l->DictSize;
  }
  zc_stream(ZC_POP);
}

// A pointer's descriptor in a COMMON block gets its fixed fields in every
// unit that names the block: the block's symbol is marked as holding a
// pointer, and the back end lets the objects' identical definitions
// become one.
void mark_descriptor_in_common(uint32_t dict) {
  const char* n = hilName(hilVar(dict)->Name);
  if (!n || strncmp(n, "RTD%", 4) != 0) return;
  // Up through the descriptor to what holds it.
  uint32_t b = dict;
  for (int guard = 0; guard < 64; ++guard) {
    HilVariable* v = hilVar(b);
    HilVariable* o = v && v->Owner ? hilVar(v->Owner) : nullptr;
    if (!o || o->h.DictKind != DICT_KIND_VARIABLE || (o->h.DictType != DT_COMMON && o->h.DictType != DT_DERIVED_TYPE))
      break;
    b = v->Owner;
    if (o->h.DictType == DT_COMMON) break;
  }
  // A module's data has one definition, the module's object.
  HilVariable* bv = hilVar(b);
  if (b == dict || !bv || bv->h.DictKind != DICT_KIND_VARIABLE || bv->h.DictType != DT_COMMON ||
      bv->CLASS != CLASS_EXT_MDEF || (bv->Flags & HV_IsModuleData))
    return;
  if (ZC_SYMBOL* s = sym_of(b)) s->flags2 |= ZC_F2_CONTAINS_PTR;
}

void hw_initial_values() {
  zc_stream(ZC_INIT);
  for (uint32_t i = 1; i <= n_dict; ++i) {
    HilVariable* v = hilVar(i);
    if (!v || v->h.DictKind != DICT_KIND_VARIABLE || (v->Flags & HV_IsInactive)) continue;
    if (!v->InitialValue && !(v->Flags & HV_IsInitialized)) continue;
    mark_init(i);
    if (v->InitialValue) mark_descriptor_in_common(i);
    if (!v->InitialValue) continue;
    HilInit* in = hilInitEntry(v->InitialValue);
    if (!in || (in->INIT_KIND != INIT_KIND_VALUE && in->INIT_KIND != INIT_KIND_REP_VALUE))
      internal_error("unsupported init_kind_value for dictionary entry", (int)i);
    HilText* t = in->a ? hilText(in->a) : nullptr;
    uint32_t sym = sym_id_of(i);
    if (t && t->OpCode == OP_IMMEDIATE) {
      zc_emit_BUDATAD(ZC_OP_DATA, in->b, 4, 1, sym, 5, hilTxOpnds(t)[0], 0, 0, 0);
    } else if (t && t->OpCode == OP_R_VAL) {
      uint32_t lit = hilTxOpnds(t)[0];
      if (!is_literal(lit)) require_literal(lit);
      HilDict* l = hilDict(lit);
      const uint32_t* w = zc_dict_map[lit].value;
      // An initial value of no bytes (a zero-size array, a zero-length
      // string) stores nothing.
      if (l->DictSize)
        zc_emit_BUDATAD(ZC_OP_DATA, in->b, l->DictSize, 1, sym, lit_dt(l->DictType), w[0], w[1], w[2], w[3]);
    } else {
      hw_not_done("DATA value must be IMMEDIATE or R_VAL. Stmt ", 0);
    }
  }
  zc_stream(ZC_POP);
}

// The loop stack: level 1 upwards, each with its LOOP and three label
// slots made on first use (top, continue point, end).  It grows with the
// nesting: Fortran sets no limit on it.
struct LoopLevel {
  uint32_t loop;
  LABEL_PAIR slot[3];
};
std::vector<LoopLevel> loops(1);

LABEL_PAIR loop_label(int level, int slot) {
  LABEL_PAIR& l = loops[level].slot[slot];
  if (!l.label) {
    static const uint16_t flags[3] = {ZC_BEGIN_LOOP_LAB, ZC_GENERAL_LAB, ZC_END_LOOP_LAB};
    l = {++label_counter, flags[slot]};
  }
  return l;
}
void place_loop_label(int level, int slot) { zc_emit_label(loop_label(level, slot)); }

int find_loop(uint32_t loop) {
  for (int k = loop_depth; k >= 1; --k)
    if (loops[k].loop == loop) return k;
  return 0;
}

void conv_to(uint32_t from, uint32_t to) {
  if (from != to) emit_conv(to);
}

void store_var(uint32_t v) {
  if (zcx::by_address(v)) {
    dummy_arg_addr(v);
    zc_emit_BU0(ZC_OP_SWP);
    zc_emit_id(ZC_OP_STO, zc_dict_map[v].id);
  } else {
    zc_emit_id(ZC_OP_STR, zc_dict_map[v].id);
  }
}
void load_var(uint32_t v) {
  if (zcx::by_address(v)) {
    dummy_arg_addr(v);
    zc_emit_id(ZC_OP_IND, zc_dict_map[v].id);
  } else {
    zc_emit_id(ZC_OP_LOD, zc_dict_map[v].id);
  }
}

uint32_t text_type(uint32_t t) { return hilText(t)->TxResultType; }

void hw_loop_body(uint32_t first, uint32_t loop) {
  for (uint32_t s = first; s; s = hilStmt(s)->StNext) {
    HilStmt* h = hilStmt(s);
    if (h->STMT_KIND == STMT_KIND_EXIT && !h->StNext && reinterpret_cast<HilExitStmt*>(h)->StartStmt == loop) break;
    hw_stmt(HilStmtId(s));
  }
}

void hw_branch_body(uint32_t first, uint32_t flow) {
  for (uint32_t s = first; s; s = hilStmt(s)->StNext) {
    HilStmt* h = hilStmt(s);
    if (h->STMT_KIND == STMT_KIND_EXIT) {
      auto* e = reinterpret_cast<HilExitStmt*>(h);
      if (e->EXIT_KIND == EXIT_KIND_LEAVE_FLOW && e->StartStmt == flow) break;
    }
    hw_stmt(HilStmtId(s));
  }
}

// The statements of a list with those of the blocks and loops inside it.
template <class F>
void each_stmt(uint32_t first, const F& f) {
  for (uint32_t s = first; s; s = hilStmt(s)->StNext) {
    HilStmt* h = hilStmt(s);
    f(s, h);
    switch (h->STMT_KIND) {
      case STMT_KIND_BLOCK: each_stmt(reinterpret_cast<HilBlockStmt*>(h)->FirstStmt, f); break;
      case STMT_KIND_LOOP: each_stmt(reinterpret_cast<HilLoopStmt*>(h)->BodyStmts, f); break;
      case STMT_KIND_ENTER: each_stmt(reinterpret_cast<HilEnterStmt*>(h)->InitStmtList, f); break;
      case STMT_KIND_FLOW: {
        // A structured IF or SELECT holds its bodies as lists of their own.
        auto* fl = reinterpret_cast<HilFlowStmt*>(h);
        if (!(fl->Flags & HF_IS_STRUCTURED)) break;
        HilCase* cs = hilFlowCases(fl);
        for (int k = 0; k < fl->NbrOfCases; ++k) each_stmt(cs[k].TargetStmt, f);
        each_stmt(fl->DefaultStmt, f);
        break;
      }
      default: break;
    }
  }
}

// Whether a branch from outside a loop's body may reach a label in it (a
// program may jump into a loop it did not start): then the body runs with
// whatever the loop's counter holds.  A label that ASSIGN names may be
// reached from anywhere.
bool entered_at_label(uint32_t body) {
  std::vector<uint32_t> inside;
  bool assigned = false;
  each_stmt(body, [&](uint32_t s, HilStmt* h) {
    inside.push_back(s);
    if (h->STMT_KIND == STMT_KIND_LABEL && reinterpret_cast<HilLabelStmt*>(h)->AssignIndex) assigned = true;
  });
  if (assigned) return true;
  if (!branches_collected) {
    branches.clear();
    if (proc_first_stmt)
      each_stmt(proc_first_stmt, [&](uint32_t s, HilStmt* h) {
        if (h->STMT_KIND != STMT_KIND_FLOW) return;
        auto* f = reinterpret_cast<HilFlowStmt*>(h);
        if (f->Flags & HF_IS_STRUCTURED) return;
        if (f->DefaultStmt) branches.emplace_back(f->DefaultStmt, s);
        HilCase* cs = hilFlowCases(f);
        for (int k = 0; k < f->NbrOfCases; ++k)
          if (cs[k].TargetStmt) branches.emplace_back(cs[k].TargetStmt, s);
      });
    branches_collected = true;
  }
  std::sort(inside.begin(), inside.end());
  auto in = [&](uint32_t s) { return std::binary_search(inside.begin(), inside.end(), s); };
  for (auto& [target, from] : branches)
    if (in(target) && !in(from)) return true;
  return false;
}

void hw_loop(uint32_t s) {
  auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(s));
  int k = ++loop_depth;
  if ((size_t)k >= loops.size()) loops.resize((size_t)k + 1);
  loops[k] = LoopLevel{s, {}};
  if (l->IndexVar) {
    // The DO variable is named by a reference item.
    uint32_t v = hilTxOpnds(hilText(l->IndexVar))[0];
    uint32_t tv = hilDict(v)->DictType;
    uint32_t ti = text_type(l->InitialVal), tf = text_type(l->FinalVal), ts = text_type(l->StepVal);
    uint32_t w = std::max(ti, std::max(tf, ts));
    // The trip count of an INTEGER*1 or INTEGER*2 loop is taken in
    // INTEGER*4: -100 to 100 is 201 trips, more than the index's kind holds.
    if (w == DT_BYTE_INTEGER || w == DT_SHORT_INTEGER) w = DT_LONG_INTEGER;
    // The step is taken once, when the loop starts: a step the body
    // changes must not change the increment.  A constant is read again.
    HilText* st = hilText(l->StepVal);
    bool fixed_step =
        st && (st->OpCode == OP_IMMEDIATE || (st->OpCode == OP_R_VAL && is_literal(hilTxOpnds(st)[0])));
    ZC_OPERAND step{};
    hw_eval(HilTextId(l->StepVal));
    if (!fixed_step) {
      step = zc_new_temp(tv);
      zc_emit_BU0(ZC_OP_DUP);
      conv_to(ts, tv);
      zc_emit_id(ZC_OP_STR, step.id);
    }
    conv_to(ts, w);
    hw_eval(HilTextId(l->FinalVal));
    conv_to(tf, w);
    hw_eval(HilTextId(l->InitialVal));
    zc_emit_BU0(ZC_OP_DUP);
    conv_to(ti, tv);
    store_var(v);
    conv_to(ti, w);
    zc_emit_BU0(ZC_OP_SUB);
    zc_emit_BU2(ZC_OP_OVER, 1, 1);
    zc_emit_BU0(ZC_OP_ADD);
    zc_emit_BU0(ZC_OP_SWP);
    zc_emit_BU0(ZC_OP_DIV);
    emit_conv(DT_LONG_INTEGER);
    zc_emit_BU0(ZC_OP_DUP);
    if (loop_counters_owner != zc_current_proc) {
      loop_counters.clear();
      loop_counters_owner = zc_current_proc;
    }
    if ((size_t)k >= loop_counters.size()) loop_counters.resize((size_t)k + 1);
    if (!loop_counters[(size_t)k].id) loop_counters[(size_t)k] = zc_new_temp(DT_LONG_INTEGER);
    ZC_OPERAND t = loop_counters[(size_t)k];
    zc_emit_id(ZC_OP_STR, t.id);
    zc_load_store(ZC_OP_LOD, zc_zero_literal(DT_LONG_INTEGER));
    zc_emit_BUCOND(ZC_OP_LEQ);
    zc_emit_jump(ZC_OP_TJP, loop_label(k, 2));
    place_loop_label(k, 0);
    hw_loop_body(l->BodyStmts, s);
    place_loop_label(k, 1);
    load_var(v);
    if (fixed_step) {
      hw_eval(HilTextId(l->StepVal));
      conv_to(ts, tv);
    } else {
      zc_emit_id(ZC_OP_LOD, step.id);
    }
    zc_emit_BU0(ZC_OP_ADD);
    store_var(v);
    zc_emit_id(ZC_OP_LOD, t.id);
    zc_emit_BU1(ZC_OP_DEC, 1);
    zc_emit_BU0(ZC_OP_DUP);
    zc_emit_id(ZC_OP_STR, t.id);
    // Entered from the top, the count is at least 1 in the body and only
    // this decrement changes it: the loop goes on while it is not 0, a
    // test the code generator keeps in the decrement's flags without
    // proving that the count stays positive.  A body a branch from outside
    // may enter at a label keeps the test for a positive count.
    zc_load_store(ZC_OP_LOD, zc_zero_literal(DT_LONG_INTEGER));
    zc_emit_BUCOND(entered_at_label(l->BodyStmts) ? ZC_OP_GRT : ZC_OP_NEQ);
    zc_emit_jump(ZC_OP_TJP, loop_label(k, 0));
    place_loop_label(k, 2);
  } else if (l->WhileExpr) {
    place_loop_label(k, 0);
    loops[k].slot[1] = loops[k].slot[0];
    hw_eval(HilTextId(l->WhileExpr));
    zc_emit_id(ZC_OP_LDC, zc_int_literal(1));
    zc_emit_BU0(ZC_OP_ANDI);
    zc_emit_jump(ZC_OP_FJP, loop_label(k, 2));
    hw_stmt_list(HilStmtId(l->BodyStmts));
    zc_emit_jump(ZC_OP_UJP, loop_label(k, 0));
    place_loop_label(k, 2);
  } else if (l->UntilExpr) {
    place_loop_label(k, 0);
    hw_stmt_list(HilStmtId(l->BodyStmts));
    place_loop_label(k, 1);
    hw_eval(HilTextId(l->UntilExpr));
    zc_emit_id(ZC_OP_LDC, zc_int_literal(1));
    zc_emit_BU0(ZC_OP_ANDI);
    zc_emit_jump(ZC_OP_FJP, loop_label(k, 0));
    place_loop_label(k, 2);
  } else {
    hw_not_done("full FOR and loop support", (int)s);
  }
  --loop_depth;
}

bool is_compare(uint32_t op) { return op >= OP_EQ && op <= OP_GE; }

void value_of(uint32_t t) {
  if (t)
    hw_eval(HilTextId(t));
  else
    zc_emit_id(ZC_OP_LDC, zc_int_literal(0));
}

void jump_to(int op, uint32_t target) { zc_emit_jump(op, hw_stmt_label(HilStmtId(target))); }

// A CASE record: its bounds and kind.
void case_record(int32_t low, int32_t high, uint32_t kind) {
  zc_emit_BUT2(ZC_OP_CASE, (uint32_t)low, (uint32_t)high, kind);
}

void alternate_returns(uint32_t s, HilFlowStmt* f) {
  uint32_t x = f->FlowExpr;
  if (!x || hilText(x)->OpCode != OP_CALL) internal_error("call op requires here", (int)s);
  uint32_t fn = hilTxOpnds(hilText(x))[0];
  ZC_SYMBOL* ps = sym_of(fn);
  if (ps && (!ps->type || zc_types[ps->type]->dt == ZC_DT_VOID)) ps->type = type_of(ZC_DT_INTEGER, 4, 4);
  hw_eval(HilTextId(x));
  zc_emit_BU0(ZC_OP_SWE);
  HilCase* cs = hilFlowCases(f);
  for (int k = 0; k < f->NbrOfCases; ++k) {
    zc_int_literal(k + 1);
    case_record(k + 1, 0, ZC_CASE_SINGLE);
    jump_to(ZC_OP_UJP, cs[k].TargetStmt);
  }
  zc_emit_BU0(ZC_OP_ENDS);
}

// The LABEL statements of the procedure that ASSIGN names, in reverse
// statement order; collected once per procedure.  The walk stays inside
// the procedure: its contained procedures' labels are their own.
void collect_assigned(uint32_t first) {
  for (uint32_t s = first; s; s = hilStmt(s)->StNext) {
    HilStmt* h = hilStmt(s);
    switch (h->STMT_KIND) {
      case STMT_KIND_LABEL:
        if (reinterpret_cast<HilLabelStmt*>(h)->AssignIndex) assigned_labels.insert(assigned_labels.begin(), s);
        break;
      case STMT_KIND_BLOCK: collect_assigned(reinterpret_cast<HilBlockStmt*>(h)->FirstStmt); break;
      case STMT_KIND_LOOP: collect_assigned(reinterpret_cast<HilLoopStmt*>(h)->BodyStmts); break;
      case STMT_KIND_ENTER: collect_assigned(reinterpret_cast<HilEnterStmt*>(h)->InitStmtList); break;
      default: break;
    }
  }
}

void assigned_goto(HilFlowStmt* f) {
  hw_eval(HilTextId(f->FlowExpr));
  zc_emit_BU0(ZC_OP_SWE);
  if (!assigned_collected) {
    assigned_labels.clear();
    collect_assigned(proc_first_stmt);
    assigned_collected = true;
  }
  for (uint32_t l : assigned_labels) {
    case_record(reinterpret_cast<HilLabelStmt*>(hilStmt(l))->AssignIndex, 0, ZC_CASE_SINGLE);
    jump_to(ZC_OP_UJP, l);
    zc_emit_BU0(ZC_OP_BRK);
  }
  zc_emit_BU0(ZC_OP_ENDS);
}

void arithmetic_if(uint32_t s, HilFlowStmt* f, uint32_t tl, uint32_t te, uint32_t tg) {
  uint32_t x = f->FlowExpr;
  uint32_t dt = hilText(x)->TxResultType;
  hw_eval(HilTextId(x));
  bool plain = (dt >= 1 && dt <= 8) || (dt >= 15 && dt <= 18) || dt == DT_FORTRAN_CHARACTER || dt == DT_FORTRAN_BYTE;
  if (!plain) emit_conv(dt);
  uint32_t next = hilStmt(s)->StNext;
  auto z = [&] { zc_load_store(ZC_OP_LOD, zc_zero_literal(dt)); };
  auto cmp = [&](int op, uint32_t target) {
    z();
    zc_emit_BUCOND(op);
    jump_to(ZC_OP_TJP, target);
  };
  auto dup = [] { zc_emit_BU0(ZC_OP_DUP); };
  // The first test of a duplicated value jumps with the copy for the
  // second test still on the stack.  The code generators drop what is left
  // at a source statement's label (a label followed by its line), so such
  // a target takes the jump as it is; any other label (one that a pass
  // made, such as the profiler's count on the edge) gets the copy taken off
  // first, so that every way into it brings the same stack.
  auto cmp_dup = [&](int op, uint32_t target) {
    StmtLoc* locs = hilStmtLocs();
    HilStmt* h = hilStmt(target);
    if (h && h->STMT_KIND == STMT_KIND_LABEL && locs && target <= n_stmt && locs[target].From.Line) {
      cmp(op, target);
      return;
    }
    z();
    zc_emit_BUCOND(op);
    LABEL_PAIR past = hw_stmt_label(HilStmtId());
    zc_emit_jump(ZC_OP_FJP, past);
    zc_emit_BU0(ZC_OP_POP);
    jump_to(ZC_OP_UJP, target);
    zc_emit_label(past);
  };
  if (tl == next) {
    if (te == tl) cmp(ZC_OP_GRT, tg);
    else if (tg == tl) cmp(ZC_OP_EQU, te);
    else if (tg == te) cmp(ZC_OP_GEQ, te);
    else dup(), cmp_dup(ZC_OP_EQU, te), cmp(ZC_OP_GRT, tg);
  } else if (te == next) {
    if (tg == te) cmp(ZC_OP_LES, tl);
    else dup(), cmp_dup(ZC_OP_LES, tl), cmp(ZC_OP_GRT, tg);
  } else if (tg == next) {
    if (te == tl) cmp(ZC_OP_LEQ, tl);
    else dup(), cmp_dup(ZC_OP_LES, tl), cmp(ZC_OP_EQU, te);
  } else {
    dup(), cmp_dup(ZC_OP_LES, tl), cmp(ZC_OP_EQU, te), jump_to(ZC_OP_UJP, tg);
  }
}

// A case bound; an INTEGER(8) one (a constant too large for the selector,
// which the front end reported) keeps its 64-bit value.
int64_t case_bound(uint32_t s, uint32_t text) {
  HilText* t = text ? hilText(text) : nullptr;
  if (t && t->OpCode == OP_R_VAL) {
    uint32_t d = hilTxOpnds(t)[0];
    HilDict* e = hilDict(d);
    if (e && d < zc_dict_map_count && (zc_dict_map[d].flags & ZC_MAP_IS_LIT) && e->DictSize == 8 &&
        e->DictType >= 1 && e->DictType <= 4)
      return (int64_t)((uint64_t)zc_dict_map[d].value[1] << 32 | zc_dict_map[d].value[0]);
  }
  int32_t v = 0;
  if (!text || !zc_const_value(HilTextId(text), &v)) internal_error("select expression must be constant", (int)s);
  return v;
}

void case_of(uint32_t s, const HilCase& c) {
  int64_t lo = INT32_MIN, hi = INT32_MAX;
  switch (c.CHOICE_KIND) {
    case CHOICE_KIND_EQ: lo = hi = case_bound(s, c.LowValue); break;
    case CHOICE_KIND_GE: lo = case_bound(s, c.LowValue); break;
    case CHOICE_KIND_LE: hi = case_bound(s, c.LowValue); break;
    case CHOICE_KIND_RANGE:
      lo = case_bound(s, c.LowValue);
      hi = case_bound(s, c.HighValue);
      break;
    default: internal_error("unexpected kind of choice in select statement", (int)s);
  }
  // The selector is compared as INTEGER(4): the part of the range outside
  // it matches nothing, and an empty range is one that never matches.
  lo = std::max<int64_t>(lo, INT32_MIN);
  hi = std::min<int64_t>(hi, INT32_MAX);
  if (lo > hi)
    case_record(1, 0, ZC_CASE_RANGE);
  else if (c.CHOICE_KIND == CHOICE_KIND_EQ)
    case_record((int32_t)lo, 0, ZC_CASE_SINGLE);
  else
    case_record((int32_t)lo, (int32_t)hi, ZC_CASE_RANGE);
}

void multi_way(uint32_t s, HilFlowStmt* f) {
  uint32_t x = f->FlowExpr;
  if (!x) internal_error("select expression must be constant", (int)s);
  if (hilText(x)->TxResultType == DT_FORTRAN_CHARACTER) internal_error("SELECT on CHARACTER not supported by hw", (int)s);
  hw_eval(HilTextId(x));
  if (hilText(x)->TxResultType != DT_LONG_INTEGER) emit_conv(DT_LONG_INTEGER);
  bool structured = f->Flags & HF_IS_STRUCTURED;
  uint32_t n = f->NbrOfCases;
  if (!structured) {
    zc_emit_BU0(ZC_OP_SWE);
    // Copied: making labels may move the statement pool.
    std::vector<HilCase> cs(hilFlowCases(f), hilFlowCases(f) + n);
    uint32_t def = f->DefaultStmt;
    if (def) internal_error("don't know what to do for unstructured select with default", (int)s);
    for (uint32_t k = 0; k < n; ++k) {
      zc_int_literal((int32_t)k + 1);
      case_record((int32_t)k + 1, 0, ZC_CASE_SINGLE);
      jump_to(ZC_OP_UJP, cs[k].TargetStmt);
    }
    zc_emit_BU0(ZC_OP_ENDS);
    return;
  }
  std::vector<HilCase> cs(hilFlowCases(f), hilFlowCases(f) + n);
  uint32_t def = f->DefaultStmt;
  std::vector<uint32_t> order(n);
  for (uint32_t k = 0; k < n; ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return cs[a].TargetStmt < cs[b].TargetStmt; });
  zc_emit_BU0(ZC_OP_SWE);
  for (uint32_t k = 0; k < n; ++k) {
    const HilCase& c = cs[order[k]];
    zc_int_literal((int32_t)order[k] + 1);
    case_of(s, c);
    if (k + 1 == n || cs[order[k + 1]].TargetStmt != c.TargetStmt) {
      hw_branch_body(c.TargetStmt, s);
      zc_emit_BU0(ZC_OP_BRK);
    }
  }
  if (def) {
    case_record(0, 0, ZC_CASE_DEFAULT);
    hw_branch_body(def, s);
  }
  zc_emit_BU0(ZC_OP_ENDS);
}

void hw_flow(uint32_t s) {
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(s));
  bool structured = f->Flags & HF_IS_STRUCTURED;
  if ((!f->FlowExpr || !f->NbrOfCases) && f->DefaultStmt && !structured) {
    jump_to(ZC_OP_UJP, f->DefaultStmt);
    return;
  }
  if (f->h.SRC_KIND == SRC_KIND_F_CALL) {
    alternate_returns(s, f);
    return;
  }
  HilCase* cs = hilFlowCases(f);
  if (f->NbrOfCases > 1) {
    if (cs[0].CHOICE_KIND == CHOICE_KIND_LABEL) {
      assigned_goto(f);
      return;
    }
    int lt = -1, eq = -1, gt = -1;
    for (int k = 0; k < f->NbrOfCases; ++k) {
      if (cs[k].CHOICE_KIND == CHOICE_KIND_LT) lt = k;
      if (cs[k].CHOICE_KIND == CHOICE_KIND_EQ) eq = k;
      if (cs[k].CHOICE_KIND == CHOICE_KIND_GT) gt = k;
    }
    if (f->NbrOfCases == 3 && lt >= 0 && eq >= 0 && gt >= 0) {
      if (structured) internal_error("structured arithmetic if not yet done", (int)s);
      arithmetic_if(s, f, cs[lt].TargetStmt, cs[eq].TargetStmt, cs[gt].TargetStmt);
      return;
    }
    multi_way(s, f);
    return;
  }
  if (f->h.SRC_KIND == SRC_KIND_F_SELECT || !f->NbrOfCases || cs[0].CHOICE_KIND == CHOICE_KIND_RANGE) {
    multi_way(s, f);
    return;
  }
  const HilCase& c = cs[0];
  hw_eval(HilTextId(f->FlowExpr));
  switch (c.CHOICE_KIND) {
    case CHOICE_KIND_EQ:
      if (c.LowValue) {
        value_of(c.LowValue);
        zc_emit_BUCOND(ZC_OP_EQU);
      } else if (!is_compare(hilText(f->FlowExpr)->OpCode)) {
        zc_emit_id(ZC_OP_LDC, zc_int_literal(1));
        zc_emit_BU0(ZC_OP_ANDI);
      }
      break;
    case CHOICE_KIND_GE: value_of(c.HighValue); zc_emit_BUCOND(ZC_OP_GEQ); break;
    case CHOICE_KIND_LE: value_of(c.HighValue); zc_emit_BUCOND(ZC_OP_LEQ); break;
    case CHOICE_KIND_GT: value_of(c.HighValue); zc_emit_BUCOND(ZC_OP_GRT); break;
    case CHOICE_KIND_LT: value_of(c.HighValue); zc_emit_BUCOND(ZC_OP_LES); break;
    case CHOICE_KIND_ZR: zc_emit_id(ZC_OP_LDC, zc_int_literal(0)); zc_emit_BUCOND(ZC_OP_EQU); break;
    case CHOICE_KIND_NZ: zc_emit_id(ZC_OP_LDC, zc_int_literal(0)); zc_emit_BUCOND(ZC_OP_NEQ); break;
    case CHOICE_KIND_EVEN:
    case CHOICE_KIND_ODD:
      value_of(c.HighValue);
      zc_emit_id(ZC_OP_LDC, zc_int_literal(1));
      zc_emit_BU0(ZC_OP_ANDI);
      zc_emit_id(ZC_OP_LDC, zc_int_literal(0));
      zc_emit_BUCOND(c.CHOICE_KIND == CHOICE_KIND_EVEN ? ZC_OP_EQU : ZC_OP_NEQ);
      break;
    case CHOICE_KIND_RANGE: internal_error("RANGE not yet supported in logical if", (int)s);
    case CHOICE_KIND_DEFAULT: internal_error("CHOICE_DEFAULT not supported in logical if", (int)s);
    default: break;  // NE and LABEL: the FlowExpr's value itself
  }
  LABEL_PAIR lf = hw_stmt_label(HilStmtId());
  zc_emit_jump(ZC_OP_FJP, lf);
  if (structured) hw_branch_body(c.TargetStmt, s);
  else jump_to(ZC_OP_UJP, c.TargetStmt);
  LABEL_PAIR le{0, 0};
  if (f->DefaultStmt) {
    le = hw_stmt_label(HilStmtId());
    zc_emit_jump(ZC_OP_UJP, le);
  }
  zc_emit_label(lf);
  if (f->DefaultStmt) {
    if (structured) hw_branch_body(f->DefaultStmt, s);
    else jump_to(ZC_OP_UJP, f->DefaultStmt);
    zc_emit_label(le);
  }
}

void hw_exit(uint32_t s) {
  auto* e = reinterpret_cast<HilExitStmt*>(hilStmt(s));
  switch (e->EXIT_KIND) {
    case EXIT_KIND_NEXT_ITER:
    case EXIT_KIND_LEAVE_LOOP: {
      int k = find_loop(e->StartStmt);
      bool next = e->EXIT_KIND == EXIT_KIND_NEXT_ITER;
      if (!k) internal_error(next ? "cannot find loop for cycle" : "cannot find loop for break", (int)s);
      zc_emit_jump(ZC_OP_UJP, loop_label(k, next ? 1 : 2));
      break;
    }
    case EXIT_KIND_RETURN:
      if (e->EndExpr) {
        hw_eval(HilTextId(e->EndExpr));
        zc_emit_BU0(ZC_OP_RSTR);
      }
      zc_emit_BU0(ZC_OP_RET);
      break;
    case EXIT_KIND_PAUSE:
    case EXIT_KIND_STOP:
      if (e->EndExpr) {
        hw_eval(HilTextId(e->EndExpr));
        zc_emit_BU0(ZC_OP_POP);
      }
      break;
    case EXIT_KIND_END:
      hw_initial_values();
      if (dbg()) {
        StmtLoc* locs = hilStmtLocs();
        uint32_t line = locs ? locs[s].From.Line : 0, file = locs ? locs[s].From.File : 0;
        zc_emit_BU5(ZC_OP_LOC, 0, line, 0, file, 3);
        zc_emit_BU5(ZC_OP_LOC, 0, line, 0, file, 8);
      }
      zc_emit_BU0(ZC_OP_RET);
      break;
    case EXIT_KIND_LEAVE_BLOCK:
    case EXIT_KIND_LEAVE_FLOW: break;
    case EXIT_KIND_LEAVE_BEFORE_BLOCK: hw_not_done("exit before block not supported", (int)s);
    case EXIT_KIND_LEAVE_AFTER_BLOCK: hw_not_done("exit after block not supported", (int)s);
    case EXIT_KIND_CONTINUE_FLOW: hw_not_done(" continue flow not yet supported, part of C support", (int)s);
    default: hw_not_done("all kinds of EXIT statement", (int)s);
  }
}

void hw_stmt_table(uint32_t s) {
  HilStmt* h = hilStmt(s);
  switch (h->STMT_KIND) {
    case STMT_KIND_BLOCK: {
      auto* b = reinterpret_cast<HilBlockStmt*>(h);
      for (uint32_t t = b->FirstStmt; t; t = hilStmt(t)->StNext) hw_stmt(HilStmtId(t));
      break;
    }
    case STMT_KIND_DECLARE:
    case STMT_KIND_NULL:
    case STMT_KIND_PRAGMA: break;
    case STMT_KIND_ENTER: hw_enter(HilStmtId(s), true, false); break;
    case STMT_KIND_EXIT: hw_exit(s); break;
    case STMT_KIND_IO: internal_error("Should not see IO statements in HW", (int)s);
    case STMT_KIND_LABEL:
      if (!(s < label_map.size() && label_map[s].label)) zc_emit_label(hw_stmt_label(HilStmtId(s)));
      break;
    case STMT_KIND_DATA: hw_data_stmt(s); break;
    case STMT_KIND_EVAL: {
      uint32_t x = reinterpret_cast<HilEvalStmt*>(h)->EvalExpr;
      if (hilText(x)->OpCode == OP_ASSIGN) {
        hw_assign(HilTextId(x), 0);
      } else {
        hw_eval(HilTextId(x));
        // A value nobody uses is dropped, so that the stack stays even; the
        // stack-storage operators leave none.
        uint32_t op = hilText(x)->OpCode;
        bool stack_op = op == OP_SAVE_STACK_STATUS || op == OP_GET_STACK_STORAGE || op == OP_RESTORE_STACK_STATUS;
        if (hilText(x)->TxResultType != DT_NULL && !stack_op) zc_emit_BU0(ZC_OP_POP);
      }
      break;
    }
    case STMT_KIND_FLOW: hw_flow(s); break;
    case STMT_KIND_LOOP: hw_loop(s); break;
    default: internal_error("unknown statement kind", (int)s);
  }
}

}  // namespace

void hw_stmt(HilStmtId st) {
  uint32_t p = st.raw();
  if (p == 0 || p > n_stmt || seen[p]) return;
  seen[p] = 1;
  if (label_map[p].label) zc_emit_label(label_map[p]);
  HilStmt* h = hilStmt(p);
  uint32_t kind = 5;
  if (h->STMT_KIND == STMT_KIND_DATA) kind = 1;
  else if (h->STMT_KIND == STMT_KIND_ENTER) kind = 2;
  else if (h->STMT_KIND == STMT_KIND_EXIT) kind = h->SRC_KIND == SRC_KIND_F_END ? 3 : 7;
  write_loc(p, kind);
  hw_stmt_table(p);
}

void hw_stmt_list(HilStmtId st) {
  for (uint32_t s = st.raw(); s; s = hilStmt(s)->StNext) hw_stmt(HilStmtId(s));
}

// The result variable of a function or ENTRY point that its caller passes
// by address (CHARACTER, derived type): the argument slot holding it, or 0.
uint32_t result_arg_slot(uint32_t proc) {
  HilVariable* v = hilVar(proc);
  uint32_t r = v ? v->ShadowVar : 0;
  if (!r || r == proc || r >= zc_dict_map_count) return 0;
  HilVariable* rv = hilVar(r);
  if (!rv || rv->CLASS != CLASS_DUMMY_ARG) return 0;
  return zc_dict_map[r].arg_no;
}

// The slot of the length a CHARACTER result is passed with (its
// CharLength reads that dummy), or 0.
uint32_t result_length_slot(uint32_t proc) {
  HilVariable* v = hilVar(proc);
  uint32_t r = v ? v->ShadowVar : 0;
  if (!r || r == proc || r >= zc_dict_map_count) return 0;
  HilVariable* rv = hilVar(r);
  if (!rv || rv->CLASS != CLASS_DUMMY_ARG || rv->h.DictType != DT_FORTRAN_CHARACTER || !rv->CharLength) return 0;
  HilText* t = hilText(rv->CharLength);
  if (!t || t->OpCode != OP_R_VAL) return 0;
  uint32_t l = hilTxOpnds(t)[0];
  if (!l || l >= zc_dict_map_count) return 0;
  HilVariable* lv = hilVar(l);
  if (!lv || lv->h.DictKind != DICT_KIND_VARIABLE || lv->CLASS != CLASS_DUMMY_ARG) return 0;
  return zc_dict_map[l].arg_no;
}

// The slot of the descriptor an array result is passed with (the result's
// RTD is then a dummy of the entry), or 0.
uint32_t result_descriptor_slot(uint32_t proc) {
  HilVariable* v = hilVar(proc);
  uint32_t r = v ? v->ShadowVar : 0;
  if (!r || r == proc || r >= zc_dict_map_count) return 0;
  HilVariable* rv = hilVar(r);
  if (!rv || rv->CLASS != CLASS_DUMMY_ARG || !rv->RTD) return 0;
  auto* rtd = reinterpret_cast<HilRtd*>(hilDict(rv->RTD));
  uint32_t d = rtd && rtd->h.DictKind == DICT_KIND_RTD ? rtd->RTD : 0;
  if (!d || d >= zc_dict_map_count) return 0;
  HilVariable* dv = hilVar(d);
  if (!dv || dv->h.DictKind != DICT_KIND_VARIABLE || dv->CLASS != CLASS_DUMMY_ARG) return 0;
  return zc_dict_map[d].arg_no;
}

// The result variables of a function's entry points are one variable: the
// address that the entry point just entered receives is put into the
// argument slots of the other entries' result variables too, and so is
// the length of a CHARACTER result and the descriptor of an array result,
// so that the body's stores into any of them reach the caller's result with
// its length and its layout.
void share_result_address(uint32_t proc) {
  uint32_t own = result_arg_slot(proc);
  if (!own || !proc_first_stmt) return;
  HilStmt* h = hilStmt(proc_first_stmt);
  if (!h || h->STMT_KIND != STMT_KIND_ENTER) return;
  uint32_t own_len = result_length_slot(proc);
  uint32_t own_desc = result_descriptor_slot(proc);
  std::vector<uint32_t> done{own};
  for (uint32_t s = proc_first_stmt; s;) {
    auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(s));
    uint32_t other = result_arg_slot(e->Name);
    if (other && std::find(done.begin(), done.end(), other) == done.end()) {
      zc_emit_id(ZC_OP_LOD, own);
      zc_emit_id(ZC_OP_STR, other);
      done.push_back(other);
      uint32_t other_len = result_length_slot(e->Name);
      if (own_len && other_len && other_len != own_len) {
        zc_emit_id(ZC_OP_LOD, own_len);
        zc_emit_id(ZC_OP_STR, other_len);
      }
      uint32_t other_desc = result_descriptor_slot(e->Name);
      if (own_desc && other_desc && other_desc != own_desc) {
        zc_emit_id(ZC_OP_LOD, own_desc);
        zc_emit_id(ZC_OP_STR, other_desc);
      }
    }
    s = e->NextEntry;
    if (s && (!hilStmt(s) || hilStmt(s)->STMT_KIND != STMT_KIND_ENTER)) break;
  }
}

HilStmtId hw_enter(HilStmtId st, bool secondary, bool own) {
  uint32_t s = st.raw();
  auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(s));
  HilProcDesc* pd = proc_desc_of(e->Name);
  bool internal = pd && (pd->Flags & HP_IS_INTERNAL);
  if (!(secondary && !internal) && !has_code(e->h.SRC_KIND)) return st;
  HilVariable* v = hilVar(e->Name);
  if (!v || !v->Descriptor) internal_error("assertion failed: D_DESC(d) != 0 (stmt)", (int)s);
  ZC_SYMBOL* ps = sym_of(e->Name);
  uint32_t pid = ps ? ps->number : 0;
  LABEL_PAIR over{0, 0};
  if (secondary && !own) {
    over = hw_stmt_label(HilStmtId());
    zc_emit_jump(ZC_OP_UJP, over);
  }
  if (dbg()) {
    StmtLoc* locs = hilStmtLocs();
    uint32_t line = locs && locs[s].From.Line ? locs[s].From.Line : 1, file = locs ? locs[s].From.File : 0;
    zc_emit_BU5(ZC_OP_LOC, 0, line, line, file, 2);
    zc_emit_BU5(ZC_OP_LOC, 0, line, line, file, 6);
  }
  zc_emit_id(ZC_OP_ENT, pid);
  if (pd) {
    if (ps) ps->nargs = (uint16_t)nonzero_args(pd);
    for (uint32_t k = 0; k < pd->NumArgs; ++k) {
      uint32_t a = hilArgList(pd)[k].Argument;
      if (a && (hilArgList(pd)[k].Flags & 0x0800) && a < zc_dict_map_count)
        zc_dict_map[a].flags |= ZC_MAP_IS_VALUE_ARG;
    }
    if (entries_on) {
      std::vector<uint32_t> parms;
      for (uint32_t k = 0; k < pd->NumArgs; ++k) {
        uint32_t a = hilArgList(pd)[k].Argument;
        if (!a || a >= zc_dict_map_count) continue;
        ZC_SYMBOL* as = zc_dict_map[a].arg_no ? zc_symbols[zc_dict_map[a].arg_no] : nullptr;
        ZC_SYMBOL* p = zc_new_symbol();
        p->kind = 1;
        p->storage_class = ZC_MT_ARG;
        p->dt = ZC_DT_ADDRESS;
        p->size = 4;
        p->owner = pid;
        if (as) {
          p->align = as->align;
          p->flags1 = as->flags1;
          p->flags2 = as->flags2;
        }
        p->internal = 1;
        p->linkage = zc_linkage;
        set_name(p, dict_name(e->Name) + "(PARM)." + dict_name(a));
        zc_emit_id(ZC_OP_PSTR, p->number);
        parms.push_back(p->number);
        parms.push_back(as ? as->number : 0);
      }
      for (size_t k = 0; k < parms.size(); k += 2) {
        zc_emit_id(ZC_OP_LOD, parms[k]);
        zc_emit_id(ZC_OP_STR, parms[k + 1]);
      }
    } else {
      for (uint32_t k = 0; k < pd->NumArgs; ++k) {
        uint32_t a = hilArgList(pd)[k].Argument;
        if (a && a < zc_dict_map_count) zc_emit_id(ZC_OP_PSTR, zc_dict_map[a].arg_no);
      }
    }
  }
  if (own) {
    ZC_SYMBOL* us = sym_of(unit_proc);
    zc_emit_BU2(ZC_OP_LEX, us ? (uint32_t)(us->internal - 1) : 0u, us ? us->number : 0u);
    zc_stream(ZC_HEADER);
    pending_pos = CommTell(zc_fileptr[ZC_HEADER]);
    pending_proc = pid;
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_LAB, pid, 0);
    zc_stream(ZC_POP);
    label_counter = 0;
  }
  if (pd) share_result_address(e->Name);
  // The entry's set-up (the bounds and lengths its dummies and automatic
  // objects take from its own arguments, the automatic objects' storage)
  // runs only when the procedure is entered there: the code before an
  // ENTRY statement jumps over it too, since it may read dummies that the
  // entry taken has not got, and would allocate the automatic objects a
  // second time.
  if (e->InitStmtList) hw_stmt_list(HilStmtId(e->InitStmtList));
  if (over.label) zc_emit_label(over);
  e = reinterpret_cast<HilEnterStmt*>(hilStmt(s));
  if (dbg()) {
    hw_debug_types();
    zc_stream(ZC_HEADER);
    uint32_t func = ++zc_dbg_last_type;
    zc_emit_BU4(ZC_OP_FUNC, func, hw_debug_type_of(e->Name), 0, 0);
    zc_emit_BU1(ZC_OP_ENDP, 1);
    zc_stream(ZC_POP);
    ZC_SYMBOL* sp = sym_of(e->Name);
    uint16_t len = sp ? sp->name_len : 0;
    uint32_t off = sp ? sp->name_off : 0;
    zc_emit_BU2(ZC_OP_LEX, 1, pid);
    // The procedure's record names it as the source does: a module
    // procedure's symbol begins with its module's name and "$".
    std::string fortran = dict_name(e->Name);
    uint32_t first = hilComP->FirstStmt;
    HilStmt* fs = first ? hilStmt(first) : nullptr;
    if (fs && fs->SRC_KIND == SRC_KIND_F_MODULE && fs->STMT_KIND == STMT_KIND_ENTER) {
      std::string module = dict_name(reinterpret_cast<HilEnterStmt*>(fs)->Name) + "$";
      if (fortran.size() > module.size() && fortran.compare(0, module.size(), module) == 0) {
        fortran.erase(0, module.size());
        if (file_options.extname.value && fortran.size() > 1 && fortran.back() == '_') fortran.pop_back();
        len = (uint16_t)fortran.size();
        off = zc_pool_add(len, fortran.c_str());
      }
    }
    zc_emit_BUTEST(ZC_OP_TEST, func, 129, 0, pid, 0, 0, 0, 0, len, off);
    ++zc_dbg_sym_count;  // the header counts every TEST record
    zc_emit_BU2HN(ZC_OP_BB, 1, 1, len, off);
    ++zc_dbg_block_count;
  }
  return HilStmtId(e->h.StNext);
}

namespace {

void hw_contained(uint32_t first) {
  if (!first) return;
  for (uint32_t id = 1; id <= zc_symbol_count; ++id) {
    ZC_SYMBOL* s = zc_symbols[id];
    if (s->storage_class == ZC_MT_AUTO || s->storage_class == ZC_MT_ARG) s->flags2 |= ZC_F2_NESTED_USE;
  }
  for (uint32_t b = first; b;) {
    HilStmt* h = hilStmt(b);
    if (!h || h->STMT_KIND != STMT_KIND_ENTER)
      internal_error("ENTER statement not present where required", (int)b);
    auto* e = reinterpret_cast<HilEnterStmt*>(h);
    zc_current_proc = sym_id_of(e->Name);
    init_proc_stmts();
    proc_first_stmt = b;
    hw_stmt_list(hw_enter(HilStmtId(b), true, true));
    // The variables the procedure can see, for the debugging tables (the
    // back end describes those it finds in the procedure's storage).
    if (dbg()) hw_debug_symbols();
    zc_emit_BUDR0(ZC_OP_END, sym_id_of(e->Name));
    hw_local_labels();
    hw_contained(e->ChildProc);
    b = e->SiblingProc;
  }
}

}  // namespace

void hw_gen_unit(const ZC_PARAMS& params) {
  zc_init(0, nullptr);
  zc_params = params;
  alias_on = (params.flags & 3) != 0;
  n_dict = count_of(HIL_TABLE_DI);
  n_stmt = count_of(HIL_TABLE_ST);
  zc_tables_reset_unit(n_dict);
  zcx::stack_reset_unit();
  label_map.assign(n_stmt + 1, LABEL_PAIR{0, 0});
  label_counter = highest_stmt_label = 0;
  unit_proc = 0;
  first_proc_met = false;
  zc_unit_main = false;
  zc_function_count = zc_function_count ? zc_function_count : 1;
  pending_proc = 0;
  seen.assign(n_stmt + 1, 0);
  uint32_t first = hilComP->FirstStmt;
  HilStmt* fs = first ? hilStmt(first) : nullptr;
  entries_on = fs && fs->STMT_KIND == STMT_KIND_ENTER && reinterpret_cast<HilEnterStmt*>(fs)->NextEntry;
  zc_stream(ZC_HEADER);
  hw_dictionary();
  if (alias_on) hw_alias_records();
  zc_stream(ZC_POP);
  zc_stream(ZC_CODE);
  if (fs && fs->SRC_KIND == SRC_KIND_F_MODULE) {
    // A module has no code, but its DATA statements and initial values
    // give its variables their values.
    for (uint32_t st = first; st; st = hilStmt(st)->StNext)
      if (hilStmt(st)->STMT_KIND == STMT_KIND_DATA) hw_data_stmt(st);
    hw_initial_values();
  }
  if (fs && fs->SRC_KIND != SRC_KIND_F_MODULE) {
    zc_emit_BUT(ZC_OP_BGN, zc_unit_main ? 1 : 2);
    zc_current_proc = sym_id_of(unit_proc);
    init_proc_stmts();
    proc_first_stmt = first;
    hw_stmt_list(hw_enter(HilStmtId(first), false, false));
    if (dbg()) {
      hw_debug_symbols();
      zc_emit_BU2H(ZC_OP_EB, 1, 1);
    }
    zc_emit_BUDR0(ZC_OP_END, sym_id_of(unit_proc));
    if (dbg()) {
      zc_emit_BU1(ZC_OP_ENDP, 2);
      zc_emit_BU1(ZC_OP_ENDP, 3);
    }
    hw_local_labels();
  }
  if (fs && fs->STMT_KIND == STMT_KIND_ENTER) hw_contained(reinterpret_cast<HilEnterStmt*>(fs)->ChildProc);
  uint32_t top = label_counter > highest_stmt_label ? label_counter : highest_stmt_label;
  if (top > zc_highest_label) zc_highest_label = top;
}

void zcunit_reset() {
  label_map.clear();
  label_map.shrink_to_fit();
  late_owners.clear();
  late_owners.shrink_to_fit();
  seen.clear();
  seen.shrink_to_fit();
  n_dict = n_stmt = 0;
  pending_proc = 0;
}
