// Variables: the dictionary entry of a VARIABLE entity with its type, class,
// owner, length, array descriptor and flags; pointer and allocatable
// shadows; named scalar constants; the spec-expression lists.
#include <cstdio>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "sema/entity.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace {

// Entities read from a module file have negative indexes.
bool from_module(EntityId e) { return e.v < 0; }

// The owner scope J of a variable.
EntityId owner_scope(EntityId e) {
  // The COMMON block comes first, even for a variable that a procedure declares. A module's
  // variable resolves to the module's mod_common, so callers see a COMMON entity there too; other
  // variables give the procedure or derived type that owns them.
  EntityId c = sym_ent(e, var_f::related_common);
  if (c) return c;
  EntityId o = entity_owner(e);
  if (o && entity_kind(o) == MODULE_KIND) return sym_ent(o, unit_f::mod_common);
  return o;
}

bool is_module_data(EntityId j) {
  return j && entity_kind(j) == COMMON_KIND && (sym_bits(j, common_f::common_attrs) & MODULE_COMMON);
}

// Whether the variable belongs, through derived-type aggregates, to a
// procedure or data block defined here (as the alias sets judge it).
bool owner_is_ext_def(uint32_t v) {
  // Climbs from component to enclosing aggregate until the owner is no derived type, whose class
  // then decides. The guard stops a cycle of Owner words.
  uint32_t o = hilVar(v)->Owner;
  for (int guard = 0; o && guard < 1000; ++guard) {
    HilVariable* ov = hilVar(o);
    if (ov->h.DictType != DT_DERIVED_TYPE) return ov->CLASS == CLASS_EXT_DEF;
    o = ov->Owner;
  }
  return false;
}

// Splits one variable into a pointer and the data behind it. The 4-byte pointer p takes over the
// data's place, and the data becomes CLASS_SHADOW at offset 0; each names the other in ShadowVar.
// The data's Offset and CLASS must be final before the call.
HilDictId new_pointer_var(HilNameId name, HilDictId data, HilDictId owner) {
  HilDictId p = hilCreateProcVar(name);
  HilVariable* pv = hil_var(p);
  pv->h.DictType = DT_POINTER;
  pv->h.DictSize = 4;
  pv->Owner = owner.raw();
  pv->Flags &= ~HV_IsReferenced;
  HilVariable* dv = hil_var(data);
  pv = hil_var(p);
  // The pointer copies these words before the data's own are reset below.
  pv->Offset = dv->Offset;
  pv->CLASS = dv->CLASS;
  dv->Offset = 0;
  dv->CLASS = CLASS_SHADOW;
  gen_unit.pointer_count++;
  HilDescId pd = hilCreatePointerDesc();
  hilDesc(pd.raw())->DescSize = 4;
  hil_var(p)->Descriptor = pd.raw();
  hil_var(p)->ShadowVar = data.raw();
  hil_var(data)->ShadowVar = p.raw();
  return p;
}

// The constant gets no variable: its entity refers straight to a literal, which keeps the
// constant's name in SourceForm.
uint32_t gen_named_scalar_const(EntityId e) {
  int32_t d = gen_const_literal(sym_ent(e, var_f::constant_value));
  sym_word(e, var_f::hil_dict) = d;
  if (d) reinterpret_cast<HilLiteral*>(hilDict(static_cast<uint32_t>(d)))->SourceForm = hilCreateName(entity_name_text(e)).raw();
  return static_cast<uint32_t>(d);
}

// Local arrays larger than this go to static storage in procedures that
// cannot recurse: the stack of a program (8 MB by default on Linux) would
// not hold many of them.
constexpr int32_t kLargeLocalBytes = 64 * 1024;

bool may_recurse(EntityId proc) {
  uint32_t a = sym_bits(proc, proc_f::procedure_attrs);
  return (a & RECURSIVE_PROCEDURE) || file_options.recur.value;
}

// Whether an ordinary variable (of the scope's default class, automatic)
// is given static storage instead: every variable of the main program,
// which runs once, and a local array of constant size above 64 KB of a
// procedure that cannot recurse.  Automatic objects, dummies, results,
// pointers and allocatables (whose descriptors the entry sets), and the
// locals of recursive procedures stay on the stack.  A static local keeps
// no value Fortran gives between calls, as before, unless SAVE or DATA
// gives it one.
bool static_instead(EntityId e, EntityId j, uint32_t attrs) {
  // The caller asks this only for a variable that would be CLASS_AUTO.
  if (!j || from_module(e)) return false;
  if (attrs & (POINTER_OBJECT | ALLOCATABLE_ARRAY | AUTOMATIC_OBJECT | IS_DUMMY | RESULT_OBJECT)) return false;
  if (sym_word(e, var_f::int_pointer) || sym_word(e, var_f::function) || sym_word(e, var_f::based_list)) return false;
  int k = entity_kind(j);
  if (k == PROGRAM_KIND) return true;
  if (k != SUBROUTINE_KIND && k != FUNCTION_KIND) return false;
  if (may_recurse(j) || sym_half(e, var_f::rank) == 0) return false;
  if (!(attrs & EXPLICIT_SHAPE_ARRAY) || sym_word(e, var_f::expr_length)) return false;
  // One bound that is not constant keeps the array on the stack.
  for (EntityId d = sym_ent(e, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
    uint32_t f = sym_bits(d, dim_f::attrs);
    if (!(f & LOWER_IS_CONSTANT) || !(f & UPPER_IS_CONSTANT)) return false;
  }
  // The limit itself still fits the stack: 8192 elements of 8 bytes make 65536 and stay automatic,
  // while 8193 make 65544 and become static.
  return sym_word(e, var_f::size) > kLargeLocalBytes;
}

}  // namespace

// COMMON blocks and derived types hold their entry in their own record, and other scopes go
// through get_hil_dict. The result is 0 while a block or type has no entry yet.
HilDictId scope_owner_entry(EntityId j) {
  if (!j) return HilDictId(0);
  switch (entity_kind(j)) {
    case COMMON_KIND: return HilDictId(static_cast<uint32_t>(sym_word(j, common_f::hil_dict)));
    case DERIVED_TYPE_KIND: return HilDictId(static_cast<uint32_t>(sym_word(j, dtype_f::hil_dict)));
    default: return HilDictId(static_cast<uint32_t>(get_hil_dict(j)));
  }
}

// Copies the listed words but not Name, so the target keeps the name it was created with. A copied
// target is one more target entry, hence the count. ShadowVar is copied as well, and
// gen_pointer_shadow sets the pair again afterwards.
void copy_dict_var(HilDictId from, HilDictId to) {
  HilVariable* f = hil_var(from);
  HilVariable* t = hil_var(to);
  t->h.DictKind = f->h.DictKind;
  t->h.DictType = f->h.DictType;
  t->h.DictRank = f->h.DictRank;
  t->h.DictSize = f->h.DictSize;
  t->CLASS = f->CLASS;
  t->AliasSet = f->AliasSet;
  t->Owner = f->Owner;
  t->Next = f->Next;
  t->Descriptor = f->Descriptor;
  t->CharLength = f->CharLength;
  t->Offset = f->Offset;
  t->InitialValue = f->InitialValue;
  t->RTD = f->RTD;
  t->ShadowVar = f->ShadowVar;
  t->Flags = f->Flags;
  if (t->Flags & HV_IsTarget) gen_unit.target_count++;
}

void note_spec_expr_var(EntityId e) {
  // The attribute bit keeps e from being listed twice, although gen_array_desc can call this for
  // each bound.
  if (sym_bits(e, var_f::variable_attrs) & ON_SPEC_EXPR_LIST) return;
  EntityId o = entity_owner(e);
  // Entities read from a module file are set up by the module's own code;
  // only the result of a module function is wanted here, so that a call
  // site can size its result (its length or bounds with the actual
  // arguments put in for the dummies).
  bool module_result = from_module(e) && o && entity_kind(o) == FUNCTION_KIND && sym_ent(o, proc_f::result) == e;
  if (from_module(e) && !module_result) return;
  add_sym_bits(e, var_f::variable_attrs, ON_SPEC_EXPR_LIST);
  // A local of a function or subroutine goes on that procedure's list and on the unit's list; a
  // module function's result goes on the unit's list alone. Each list needs its own record, since
  // a record has one next link.
  if (!module_result && o && (entity_kind(o) == FUNCTION_KIND || entity_kind(o) == SUBROUTINE_KIND)) {
    EntityId l = alloc_sym_record(LIST_KIND, 28);
    set_entity_kind(l, LIST_KIND);
    set_sym_ent(l, list_f::symbol_reference, e);
    int32_t& head = proc_spec_expr_list(o);
    sym_word(l, list_f::next) = head;
    head = l.v;
  }
  EntityId u = alloc_sym_record(LIST_KIND, 28);
  set_entity_kind(u, LIST_KIND);
  set_sym_ent(u, list_f::symbol_reference, e);
  sym_word(u, list_f::next) = gen_unit.spec_expr_list;
  gen_unit.spec_expr_list = u.v;
}

// Builds the descriptor from the entity's dimension list. The first dimension in the list fills
// the last bound item, rank-1, and the walk goes down to item 0. A bound, multiplier or extent
// that is not known now stays 0 in its item, and an expression bound puts e on the spec-expression
// lists.
HilDescId gen_array_desc(EntityId e) {
  int rank = sym_half(e, var_f::rank);
  uint32_t attrs = sym_bits(e, var_f::variable_attrs);
  EntityId type = sym_ent(e, var_f::type);
  bool padded = (attrs & IS_PADDED) && !type;
  bool pointer = attrs & POINTER_OBJECT;
  HilDescId a = hilCreateArrayDesc(0, rank);
  uint16_t flags = 0;
  if (attrs & EXPLICIT_SHAPE_ARRAY) flags = HD_IS_EXPLICIT_SHAPE;
  else if (attrs & DEFERRED_SHAPE_ARRAY) flags = HD_IS_DEFERRED_SHAPE;
  else if (attrs & ASSUMED_SHAPE_ARRAY) flags = HD_IS_ASSUMED_SHAPE;
  else if (attrs & ASSUMED_SIZE_ARRAY) flags = HD_IS_ASSUMED_SIZE;
  hil_array_desc(a.raw())->Flags = flags;
  EntityId dim = sym_ent(e, var_f::dimension_list);
  if (type && pointer && (attrs & DEFERRED_SHAPE_ARRAY) && dim) sym_word(dim, dim_f::multiplier) = sym_word(type, dtype_f::size);
  // u means that the strides of the dimensions still to come are unknown, and zero_before that an
  // earlier dimension was empty. s adds up lower bound times multiplier.
  bool u = false, zero_before = false;
  int64_t s = 0;
  bool char_assumed = (sym_word(e, var_f::type_kind) >> 8) == 5 && (attrs & ASSUMED_SIZE_STRING);
  for (int i = rank - 1; i >= 0 && dim; --i, dim = sym_ent(dim, dim_f::next)) {
    uint32_t da = sym_bits(dim, dim_f::attrs);
    bool lc = da & LOWER_IS_CONSTANT, uc = da & UPPER_IS_CONSTANT;
    int32_t lo = sym_word(dim, dim_f::constant_lower_bound), hi = sym_word(dim, dim_f::constant_upper_bound);
    HilTextId lb(0), ub(0), ext(0);
    if (lc) lb = NewIntImmediate(lo);
    else if (sym_word(dim, dim_f::expr_lower_bound)) note_spec_expr_var(e);
    if (uc) ub = NewIntImmediate(hi);
    else if (sym_word(dim, dim_f::expr_upper_bound)) note_spec_expr_var(e);
    if (lc && uc) {
      ext = NewIntImmediate(sym_word(dim, dim_f::extent));
      // With the zerosize option an empty dimension such as 5:3 is written as 1:0 with extent 0.
      if (file_options.zerosize.value && hi < lo) {
        lb = NewIntImmediate(1);
        ub = NewIntImmediate(0);
        ext = NewIntImmediate(0);
      }
    }
    int32_t mult = sym_word(dim, dim_f::multiplier);
    // Padded elements take twice their size, so their strides double too. The product is formed in
    // 64 bits.
    int64_t m = padded ? 2 * static_cast<int64_t>(mult) : mult;
    HilTextId mx(0);
    // A pointer's strides depend on what it points to, so its multipliers stay 0.
    if (u || pointer) {
      if (i > 0) u = true;
    } else {
      // A dimension without constant bounds still has a known stride itself; the ones after it do
      // not. For 4-byte a(n,10), item 1 gets multiplier 4 and item 0 none. For a(10,n) both are
      // known, 4 and 40.
      if ((!(lc && uc) && i > 0) || (mult == 0 && char_assumed)) u = true;
      if (mult != 0) mx = NewIntImmediate(static_cast<int32_t>(m));
      // After a dimension of extent 0 the stride is 0: the array has no
      // element, yet its descriptor still has every multiplier.
      else if (zero_before && lc && uc) mx = NewIntImmediate(0);
    }
    // Set after this dimension's own multiplier is chosen, so that it affects the later ones
    // alone.
    if (lc && uc && hi < lo) zero_before = true;
    s += m * (lc ? lo : 0);
    HilBoundItem& b = hilBoundItems(hil_array_desc(a.raw()))[i];
    b.LowerBound = lb.raw();
    b.UpperBound = ub.raw();
    b.Multiplier = mx.raw();
    b.Extent = ext.raw();
  }
  uint32_t size = static_cast<uint32_t>(sym_word(e, var_f::size));
  // Pointers of derived type or with deferred shape get size 0.
  uint32_t ds = ((type && pointer) || (pointer && (attrs & DEFERRED_SHAPE_ARRAY))) ? 0 : padded ? 2 * size : size;
  hil_array_desc(a.raw())->h.DescSize = ds;
  // The offset that cancels the lower bounds. For 4-byte a(10,20) the sum is 4*1 + 40*1 = 44,
  // stored as -44, so that subscripts 1,1 come out at offset 0. It is left out once a stride is
  // unknown.
  if (!u && rank > 0 && hilBoundItems(hil_array_desc(a.raw()))[rank - 1].LowerBound) {
    uint32_t vo = NewIntImmediate(static_cast<int32_t>(-s)).raw();
    hil_array_desc(a.raw())->RelativeVO = vo;
  }
  if (type) {
    uint32_t tag = static_cast<uint32_t>(sym_word(type, dtype_f::hil_dict));
    if (tag) hil_array_desc(a.raw())->Typedef = hilVar(tag)->Descriptor;
  }
  return a;
}

// The new pointer takes over d's name, since the program's references mean the pointer, and the
// data is called "<name*>". Outside derived types d itself is renamed. For a component, d keeps
// its name and a copy becomes the data variable.
HilDictId gen_pointer_shadow(HilDictId d, EntityId j, uint8_t cls) {
  (void)cls;
  HilDictId o = scope_owner_entry(j);
  HilDictId p = new_pointer_var(HilNameId(hil_var(d)->Name), d, o);
  // The data does not live in the module's record, so it belongs to the module's own entry
  // instead.
  if (is_module_data(j)) hil_var(d)->Owner = static_cast<uint32_t>(get_hil_dict(entity_owner(j)));
  char name[1100];
  snprintf(name, sizeof name, "<%s*>", hilName(hil_var(d)->Name));
  if (j && entity_kind(j) == DERIVED_TYPE_KIND) {
    HilDictId n = hilCreateProcVar(hilCreateName(name));
    copy_dict_var(d, n);
    d = n;
  } else {
    hil_var(d)->Name = hilCreateName(name).raw();
  }
  gen_unit.pointer_count++;
  // For a component this moves the pairing from d to the copy; otherwise it repeats what
  // new_pointer_var has set.
  hil_var(p)->ShadowVar = d.raw();
  hil_var(d)->ShadowVar = p.raw();
  return p;
}

// Gives an allocatable its pointer, named "RO." plus the variable's name, and makes e refer to it.
// A second call finds that pointer, whose ShadowVar is set, and returns it unchanged.
HilDictId gen_allocatable_shadow(EntityId e, EntityId s, uint8_t cls) {
  (void)cls;
  HilDictId d(static_cast<uint32_t>(sym_word(e, var_f::hil_dict)));
  if (!d.raw() || hil_var(d)->ShadowVar) return d;
  if (!from_module(e) && !is_module_data(s)) link_scope_child(d, s);
  char name[1100];
  snprintf(name, sizeof name, "RO.%s", hilName(hil_var(d)->Name));
  HilDictId p = new_pointer_var(hilCreateName(name), d, scope_owner_entry(s));
  hil_var(d)->Flags |= HV_IsAllocatable;
  hil_var(p)->Flags |= HV_IsAllocatable;
  // The pointer is what the enclosing record stores, so the component flag moves from the data to
  // it.
  if (hil_var(d)->Flags & HV_IsComponent) {
    hil_var(p)->Flags |= HV_IsComponent;
    hil_var(d)->Flags &= ~HV_IsComponent;
  }
  if (is_module_data(s)) hil_var(d)->Owner = static_cast<uint32_t>(get_hil_dict(entity_owner(s)));
  sym_word(e, var_f::hil_dict) = static_cast<int32_t>(p.raw());
  return p;
}

// Makes the entry of e on the first call and returns the recorded one afterwards. The data
// variable v is built first; a pointer object then gets a second entry, which replaces v as e's
// entry and is the one returned.
HilDictId gen_variable(EntityId e, uint8_t c) {
  int32_t have = sym_word(e, var_f::hil_dict);
  if (have) return HilDictId(static_cast<uint32_t>(have));
  EntityId j = owner_scope(e);
  EntityId type = sym_ent(e, var_f::type);
  // The type comes first because its tag supplies the descriptor and the volatile flag below.
  if (type) gen_derived_type(type, j);
  uint32_t attrs = sym_bits(e, var_f::variable_attrs);
  HilDictId v = hilCreateProcVar(hilCreateName(entity_name_text(e)));
  if (!(attrs & IS_STMT_ENTITY)) hil_var(v)->Flags &= ~HV_IsReferenced;
  // Recorded before the rest is built, so that a nested call for e returns this entry and makes no
  // second one.
  sym_word(e, var_f::hil_dict) = static_cast<int32_t>(v.raw());
  int32_t tk = sym_word(e, var_f::type_kind);
  int rank = sym_half(e, var_f::rank);
  if (tk == 0x700) {
    hil_var(v)->h.DictType = DT_DERIVED_TYPE;
    uint32_t tag = type ? static_cast<uint32_t>(sym_word(type, dtype_f::hil_dict)) : 0;
    // An array gets its own descriptor further down, and gen_array_desc puts the type's descriptor
    // in there.
    if (tag && rank == 0) hil_var(v)->Descriptor = hilVar(tag)->Descriptor;
    if (tag && (hilVar(tag)->Flags & HV_IsVolatile)) hil_var(v)->Flags |= HV_IsVolatile;
  } else {
    hil_var(v)->h.DictType = FeTypeToHilType(tk);
  }
  // The module's record must have its entry before the Owner is read from it, or the Owner would
  // be 0.
  if (is_module_data(j) && !sym_word(j, common_f::hil_dict)) {
    EntityId m = entity_owner(e);
    if (m && entity_kind(m) == MODULE_KIND) gen_module_dict(m, true);
  }
  hil_var(v)->Owner = scope_owner_entry(j).raw();
  // Set before the pointer shadow is made, which passes this offset on to the pointer.
  if (j && entity_kind(j) == DERIVED_TYPE_KIND) hil_var(v)->Offset = static_cast<uint32_t>(sym_word(e, var_f::offset));
  if (from_module(e) || sym_word(e, var_f::related_common)) gen_unit.global_var_count++;
  uint8_t cls;
  // The first match wins: storage in a block, then static attributes, then automatic ones, and the
  // caller's class c last. An AUTOMATIC_OBJECT stays automatic, since static_instead refuses it.
  if (j && entity_kind(j) == COMMON_KIND) cls = CLASS_EXT_MDEF;
  else if (attrs & (SAVE_OBJECT | INITIALIZED | STATIC_CLASS | PARTIALLY_INITIALIZED)) cls = CLASS_STATIC;
  else if (attrs & AUTOMATIC_OBJECT) cls = CLASS_AUTO;
  else cls = c;
  if (cls == CLASS_AUTO && static_instead(e, j, attrs)) cls = CLASS_STATIC;
  hil_var(v)->CLASS = cls;
  int t = tk >> 8;
  // The type code is the high part of type_kind, 5 for character. An expression length stays unset
  // here and e is noted for later; an assumed length becomes a LEN call on the variable itself; a
  // constant one becomes an immediate.
  if (t == 5) {
    if (sym_word(e, var_f::expr_length)) {
      note_spec_expr_var(e);
    } else if (attrs & ASSUMED_SIZE_STRING) {
      HilTextId arg = NewRVal(v);
      uint32_t len = NewIntrinsicCall(IF_F_LEN, 1, &arg).raw();
      hil_var(v)->CharLength = len;
    } else {
      uint32_t len = NewIntImmediate(sym_word(e, var_f::constant_length)).raw();
      hil_var(v)->CharLength = len;
    }
  } else if (t == 6) {
    uint32_t len = NewIntImmediate(1).raw();
    hil_var(v)->CharLength = len;
  }
  if (attrs & ASSUMED_SIZE_STRING) hil_var(v)->Flags |= HV_IsAssumedSizeChar;
  if (attrs & IS_PADDED) hil_var(v)->Flags |= HV_IsPadded;
  if (attrs & VOLATILE_OBJECT) hil_var(v)->Flags |= HV_IsVolatile;
  if (attrs & IS_PROMOTED) hil_var(v)->Flags |= HV_IsPromoted;
  if (rank) {
    hil_var(v)->h.DictRank = static_cast<int8_t>(rank);
    uint32_t desc = gen_array_desc(e).raw();
    hil_var(v)->Descriptor = desc;
  }
  uint32_t size = static_cast<uint32_t>(sym_word(e, var_f::size));
  hil_var(v)->h.DictSize = ((attrs & IS_PADDED) && !type) ? 2 * size : size;
  // entry is the one that takes the flags set below, and pointer is set for pointer objects alone.
  HilDictId entry = v, pointer{};
  if (attrs & POINTER_OBJECT) {
    HilDictId p = gen_pointer_shadow(v, j, c);
    pointer = p;
    sym_word(e, var_f::hil_dict) = static_cast<int32_t>(p.raw());
    // Results, block members, components and module entities keep the flags on the data variable.
    // For other pointers the data is linked into the scope and the flags go to the pointer.
    bool keep = (attrs & RESULT_OBJECT) || (j && (entity_kind(j) == COMMON_KIND || entity_kind(j) == DERIVED_TYPE_KIND)) ||
                from_module(e);
    if (!keep) {
      link_scope_child(v, j);
      entry = p;
    }
  }
  if (sym_word(e, var_f::based_list)) {
    hil_var(entry)->Flags |= HV_IsAddress;
    gen_unit.target_count++;
  } else if (sym_word(e, var_f::int_pointer)) {
    // A variable based on an integer pointer has no storage of its own, so whatever class and
    // offset were chosen above are dropped.
    hil_var(entry)->CLASS = CLASS_SHADOW;
    hil_var(entry)->Offset = 0;
    hil_var(entry)->Flags |= HV_IsAddress;
    gen_unit.target_count++;
  }
  if (sym_word(e, var_f::function)) hil_var(entry)->Flags |= HV_IsFunctionResult;
  if (attrs & TARGET_OBJECT) {
    hil_var(entry)->Flags |= HV_IsTarget;
    gen_unit.target_count++;
  }
  if (is_module_data(j)) {
    // A module pointer is stored in the module's record, its descriptor
    // after it: every unit that uses the module finds it there.
    HilDictId stored = pointer ? pointer : entry;
    hil_var(stored)->Offset = static_cast<uint32_t>(sym_word(e, var_f::offset));
    hil_var(stored)->Flags |= HV_IsComponent;
    // A variable from a module file was already counted above; the count is an upper bound, so
    // counting it twice does no harm.
    gen_unit.global_var_count++;
  }
  if ((attrs & (INITIALIZED | PARTIALLY_INITIALIZED)) && !from_module(e)) {
    // The values go with the data variable v, while the flag goes on entry, which can be the
    // pointer.
    gen_initial_values(e, v);
    hil_var(entry)->Flags |= HV_IsInitialized;
  }
  // A variable whose declaration was rejected (the error type) has no
  // storage: its entry stays out of the object.  Its references were
  // reported, so nothing names it.
  if (tk == ERROR_TYPE_CODE) hil_var(entry)->Flags |= HV_IsInactive;
  // Counted only when one of the two optimizer options is on. Results and dummy arguments are left
  // out, and so is a variable whose outermost owner is not defined here.
  if ((file_options.kelpa_opt.value || file_options.asti_opt.value) && hil_var(v)->Owner && owner_is_ext_def(v.raw()) &&
      !(attrs & RESULT_OBJECT) && hil_var(v)->CLASS != CLASS_DUMMY_ARG)
    gen_unit.local_set_count++;
  return HilDictId(static_cast<uint32_t>(sym_word(e, var_f::hil_dict)));
}

// Makes a pointer and data pair shaped like the result res, without touching the entry that res
// has. The first call makes "<#pfn1*>" for the data and "#pfn1" for the pointer, and returns the
// pointer. The serial is not reset between units, so names do not repeat within a run.
HilDictId gen_pointer_temp(EntityId res, EntityId scope) {
  static int serial = 0;
  ++serial;
  char name[64];
  snprintf(name, sizeof name, "<#pfn%d*>", serial);
  HilDictId v = hilCreateProcVar(hilCreateName(name));
  hil_var(v)->Flags &= ~HV_IsReferenced;
  int32_t tk = sym_word(res, var_f::type_kind);
  int rank = sym_half(res, var_f::rank);
  EntityId type = sym_ent(res, var_f::type);
  if (tk == 0x700) {
    hil_var(v)->h.DictType = DT_DERIVED_TYPE;
    uint32_t tag = type ? static_cast<uint32_t>(sym_word(type, dtype_f::hil_dict)) : 0;
    if (tag && rank == 0) hil_var(v)->Descriptor = hilVar(tag)->Descriptor;
  } else {
    hil_var(v)->h.DictType = FeTypeToHilType(tk);
  }
  HilDictId owner = scope_owner_entry(scope);
  hil_var(v)->Owner = owner.raw();
  // Set before new_pointer_var, which hands this class to the pointer and turns the data into
  // CLASS_SHADOW.
  hil_var(v)->CLASS = CLASS_AUTO;
  int t = tk >> 8;
  if (t == 5) hil_var(v)->CharLength = NewIntImmediate(sym_word(res, var_f::constant_length)).raw();
  else if (t == 6) hil_var(v)->CharLength = NewIntImmediate(1).raw();
  if (rank) {
    hil_var(v)->h.DictRank = static_cast<int8_t>(rank);
    uint32_t desc = gen_array_desc(res).raw();
    hil_var(v)->Descriptor = desc;
  }
  hil_var(v)->h.DictSize = static_cast<uint32_t>(sym_word(res, var_f::size));
  snprintf(name, sizeof name, "#pfn%d", serial);
  HilDictId p = new_pointer_var(hilCreateName(name), v, owner);
  link_scope_child(v, scope);
  link_scope_child(p, scope);
  return p;
}

// Gives gen_named_scalar_const to other source files; the result is 0 when no literal was made.
int32_t gen_named_constant(EntityId e) { return static_cast<int32_t>(gen_named_scalar_const(e)); }
