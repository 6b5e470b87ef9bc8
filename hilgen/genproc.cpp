// The scope dictionary and the procedure entries: the walk over a scope's
// symbols, module entities, and the procedure variables of program units,
// subprograms, entries, dummies and external procedures with their ENTER
// statements.
#include <cstdio>
#include <unordered_map>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "sema/entity.h"
#include "sema/intrin/inttable.h"
#include "sema/module/modfile.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

// The storage class of ordinary variables of the scope being translated.
uint8_t default_class = CLASS_AUTO;

// Per-unit side tables of scope entities: the set-up BLOCK and a
// procedure's own list of specification-expression variables.
std::unordered_map<int32_t, HilStmtId> init_blocks;
// Both tables are keyed by the bare entity id. Creating a function or subroutine entry erases that
// procedure's key from both, so a procedure starts without leftovers; gen_side_tables_reset drops
// the rest.
std::unordered_map<int32_t, int32_t> proc_spec_lists;

// The sign of the id carries the origin: a negative id is an entity that came from a module, zero
// is the null entity and a positive id belongs to the unit being translated.
bool from_module(EntityId e) { return e.v < 0; }
uint32_t pattrs(EntityId e) { return sym_bits(e, proc_f::procedure_attrs); }
// The attribute bit alone is not enough, since an imported procedure can carry it too. An entity
// with id -5 and DEFINED_PROCEDURE set gives false here, and its variable becomes CLASS_EXT_REF.
bool defined_here(EntityId e) { return !from_module(e) && (pattrs(e) & DEFINED_PROCEDURE); }

// Makes a procedure variable together with its descriptor, which has room for nargs arguments. The
// flags are or'ed in, so callers can go on adding theirs through desc_of. The class given here is
// provisional for functions and subroutines, because class_and_prototype sets it again.
HilDictId proc_var(const char* name, uint8_t cls, uint32_t nargs, uint32_t flags) {
  HilDictId d = hilCreateProcVar(hilCreateName(name));
  uint32_t desc = hilCreateProcDesc(nargs).raw();
  hil_var(d)->CLASS = cls;
  hil_var(d)->Descriptor = desc;
  hil_proc_desc(desc)->Flags |= flags;
  return d;
}

HilProcDesc* desc_of(HilDictId d) { return hil_proc_desc(hil_var(d)->Descriptor); }

// Shared by main programs, block data and modules: the unit gets an argumentless, externally
// defined procedure variable and its ENTER statement, both stored on the entity. A set-up block
// left under the same id is dropped, so scope_init_block starts empty for the unit.
void unit_entry(EntityId e, const char* name, uint32_t flags, uint32_t src_kind) {
  HilDictId d = proc_var(name, CLASS_EXT_DEF, 0, flags);
  sym_word(e, unit_f::hil_dict) = static_cast<int32_t>(d.raw());
  sym_word(e, unit_f::entry_stmt) = static_cast<int32_t>(hilCreateEnterStmt(src_kind, d).raw());
  init_blocks.erase(e.v);
}

// The external name of a FUNCTION or SUBROUTINE.
std::string proc_name(EntityId e) {
  // Function F of module M becomes M$F, or M$F_ when the extname option is on. An external F
  // becomes F or F_ by the same option. A procedure that is neither, such as an internal one,
  // keeps its bare name whatever the option says.
  std::string n = entity_name_text(e);
  if (pattrs(e) & MODULE_PROCEDURE) {
    EntityId m = module_of_entity(e);
    n = std::string(m ? entity_name_text(m) : "") + "$" + n;
    if (file_options.extname.value) n += "_";
  } else if ((pattrs(e) & EXTERNAL_PROCEDURE) && file_options.extname.value) {
    n += "_";
  }
  return n;
}

// The claim needs knowledge of the procedure, so one that is neither defined nor described by an
// interface gives false even without the RECURSIVE attribute. The recur option turns the claim off
// for the whole file.
bool not_recursive(EntityId e) {
  uint32_t a = pattrs(e);
  return (a & (DEFINED_PROCEDURE | INTERFACE_PROCEDURE)) && !(a & RECURSIVE_PROCEDURE) && !file_options.recur.value;
}

// Places a result and, if it has one, its shadow variable. For a procedure defined here both
// belong to the procedure variable and go on its scope's chain; for a dummy procedure they go on
// the chain of the surrounding scope s; otherwise they are left without an owner.
void link_result(HilDictId r, HilDictId p, EntityId f, EntityId s) {
  HilDictId parts[2] = {r, HilDictId(hil_var(r)->ShadowVar)};
  for (HilDictId x : parts) {
    // A result without a shadow has 0 in the second slot.
    if (!x.raw()) continue;
    if (defined_here(f)) {
      hil_var(x)->Owner = p.raw();
      link_scope_child(x, f);
    } else if (pattrs(f) & IS_DUMMY_PROCEDURE) {
      link_scope_child(x, s);
    } else {
      hil_var(x)->Owner = 0;
    }
  }
}

uint16_t arg_flags(EntityId dummy) {
  uint32_t a = sym_bits(dummy, dummy_f::dummy_arg_attrs);
  uint16_t f = 0;
  // A dummy with neither intent must be taken as both read and written. An OPTIONAL dummy without
  // INTENT therefore gets HA_INTENT_IN, HA_INTENT_OUT and HA_OPTIONAL.
  if (a & IN) f |= HA_INTENT_IN;
  else if (a & OUT) f |= HA_INTENT_OUT;
  else f |= HA_INTENT_IN | HA_INTENT_OUT;
  if (a & OPTIONAL_ARG) f |= HA_OPTIONAL;
  if (a & LINKAGE_VAL) f |= HA_PASS_BY_VALUE;
  return f;
}

// Fills the argument list of a procedure variable from the arg_list,
// skipping the alternate-return markers when skip_alt is set.
void fill_args(HilDictId p, EntityId f, EntityId scope_for_dummies, bool keyword, bool skip_alt, bool own_scope) {
  // Counts filled slots, not list positions, so skipped markers leave no holes: with skip_alt, the
  // list (A, *, B) puts A in slot 0 and B in slot 1. This has to agree with the size count_args
  // gave the descriptor.
  uint32_t i = 0;
  for (EntityId l = sym_ent(f, proc_f::arg_list); l; l = sym_ent(l, list_f::next)) {
    EntityId dummy = sym_ent(l, list_f::symbol_reference);
    if (!dummy) continue;
    if (skip_alt && !sym_word(dummy, dummy_f::dummy_arg)) continue;
    // The descriptor was sized when it was created; writing past NumArgs would run over the end of
    // its argument list.
    if (i >= desc_of(p)->NumArgs) break;
    // With own_scope a dummy is made in the scope that owns it, which matters for an ENTRY whose
    // dummies may belong to another scope than the one passed in. The passed scope serves when the
    // dummy has no owner.
    EntityId sc = own_scope ? entity_owner(dummy) : scope_for_dummies;
    HilDictId a(static_cast<uint32_t>(gen_dummy_arg(dummy, sc ? sc : scope_for_dummies)));
    if (!file_options.alias_std.value) alias_pool_add(a.raw(), gen_unit.dummy_arg_set);
    // The slot is looked up after gen_dummy_arg has run, because that call can create further
    // variables and descriptors; no reference into the descriptor is held across it.
    HilProcArg& arg = hilArgList(desc_of(p))[i];
    arg.Argument = a.raw();
    arg.Flags = static_cast<uint16_t>(arg_flags(dummy) | (keyword ? HA_KEYWORD : 0));
    ++i;
  }
}

// Gives the number of real arguments and reports through alt whether there are alternate returns.
// A list entry without a variable behind it is a marker and is taken off: num_args of 3 for (A, *,
// B) gives 2 and sets alt.
uint32_t count_args(EntityId e, bool* alt) {
  uint32_t n = static_cast<uint32_t>(sym_half(e, proc_f::num_args));
  *alt = false;
  for (EntityId l = sym_ent(e, proc_f::arg_list); l; l = sym_ent(l, list_f::next)) {
    EntityId dummy = sym_ent(l, list_f::symbol_reference);
    if (!dummy) continue;
    if (!sym_word(dummy, dummy_f::dummy_arg)) {
      // The count is unsigned, so it must not be taken below zero.
      if (n) --n;
      *alt = true;
    }
    if (sym_bits(dummy, dummy_f::dummy_arg_attrs) & ALT_RETURN) *alt = true;
  }
  // The finding is also recorded on the entity, where later readers of procedure_attrs can see it
  // without walking the list again.
  if (*alt) add_sym_bits(e, proc_f::procedure_attrs, HAS_ALT_RETURN);
  return n;
}

// Settles linkage after the variable exists. An internal procedure is static, one defined here is
// an external definition, and the rest are external references, which get the prototype flag when
// an interface or definition describes them. The unit's procedure counters are advanced here too,
// so this must run once per procedure variable.
void class_and_prototype(HilDictId p, EntityId f) {
  uint32_t a = pattrs(f);
  if (a & INTERNAL_PROCEDURE) {
    hil_var(p)->CLASS = CLASS_STATIC;
    desc_of(p)->Flags |= HP_HAS_PROTOTYPE;
    gen_unit.iproc_count++;
  } else {
    if (defined_here(f)) {
      hil_var(p)->CLASS = CLASS_EXT_DEF;
      desc_of(p)->Flags |= HP_HAS_PROTOTYPE;
    } else {
      hil_var(p)->CLASS = CLASS_EXT_REF;
      if (a & (INTERFACE_PROCEDURE | DEFINED_PROCEDURE)) desc_of(p)->Flags |= HP_HAS_PROTOTYPE;
    }
    gen_unit.eproc_count++;
  }
  if (not_recursive(f)) desc_of(p)->Flags |= HP_IS_NOT_RECURSIVE;
}

// A subroutine with alternate returns is entered as a function, and this 4-byte variable is its
// result. It bears the subroutine's name and starts out unreferenced; the caller stores it in
// ShadowVar of the procedure variable and places it with link_result.
HilDictId gen_alt_return_result(EntityId f, EntityId s, uint8_t c) {
  HilDictId r = hilCreateProcVar(hilCreateName(entity_name_text(f)));
  HilVariable* v = hil_var(r);
  v->h.DictType = FeTypeToHilType(260);
  v->h.DictSize = 4;
  v->Flags |= HV_IsFunctionResult;
  v->Flags &= ~HV_IsReferenced;
  v->Owner = scope_owner_entry(s).raw();
  v->CLASS = c;
  return r;
}

// For a procedure known by name alone: no arguments are recorded and no prototype is claimed.
HilDictId gen_external_proc(EntityId e) { return proc_var(entity_name_text(e), CLASS_EXT_REF, 0, 0); }

}  // namespace

uint8_t gen_default_class() { return default_class; }

// Asking for a scope that has no block yet adds an empty entry. The reference survives the adding
// of other scopes, but not the erasing of this key or a reset.
HilStmtId& scope_init_block(EntityId scope) { return init_blocks[scope.v]; }
int32_t& proc_spec_expr_list(EntityId proc) { return proc_spec_lists[proc.v]; }
// The keys are plain ids, so an entry that outlived its unit would be found again by another
// entity with the same id.
void gen_side_tables_reset() {
  init_blocks.clear();
  proc_spec_lists.clear();
}

// Puts a variable at the head of its scope owner's chain. The chain starts in the owner's
// CharLength field and runs through Next, newest first: linking A and then B gives B, A. Owner
// itself is not changed here, so callers that need it set it themselves. Null entries, and a
// variable that is its own scope's owner, are left alone.
void link_scope_child(HilDictId var, EntityId scope) {
  HilDictId o = scope_owner_entry(scope);
  if (!o.raw() || !var.raw() || o.raw() == var.raw()) return;
  // Off any chain it is on now, so that a variable is on one chain only.
  uint32_t old_owner = hil_var(var)->Owner;
  uint8_t old_type = old_owner ? hilDict(old_owner)->DictType : 0;
  // For character types CharLength holds a length and not the head of a chain, so following it
  // would read a length as a dictionary index.
  bool old_has_children = old_type != DT_FORTRAN_CHARACTER && old_type != DT_FORTRAN_BYTE && old_type != DT_MBCS_CHARACTER;
  if (old_owner && old_owner != o.raw() && old_has_children) {
    uint32_t prev = 0, cur = hilVar(old_owner)->CharLength;
    // The guard ends the walk after a million steps, so that a chain closed into a ring cannot
    // hang the translation.
    int guard = 0;
    while (cur && cur != var.raw() && guard++ < 1000000) {
      prev = cur;
      cur = hilVar(cur)->Next;
    }
    if (cur == var.raw()) {
      // With no predecessor the variable was the head, and the owner's own field has to move on to
      // the next one.
      if (prev) hilVar(prev)->Next = hil_var(var)->Next;
      else hilVar(old_owner)->CharLength = hil_var(var)->Next;
    }
  }
  // Already on this owner's chain: leave it.
  for (uint32_t cur = hil_var(o)->CharLength, guard = 0; cur && guard < 1000000; cur = hilVar(cur)->Next, ++guard)
    if (cur == var.raw()) return;
  // Next is overwritten here, which is why the variable had to leave its former chain first;
  // otherwise that chain would continue into this one.
  hil_var(var)->Next = hil_var(o)->CharLength;
  hil_var(o)->CharLength = var.raw();
}

void gen_main_program(EntityId e) { unit_entry(e, "main", HP_IS_MAIN | HP_IS_NOT_RECURSIVE, SRC_KIND_F_PROGRAM); }

void gen_block_data(EntityId e) { unit_entry(e, entity_name_text(e), HP_IS_BLOCK_DATA, SRC_KIND_F_BLOCK_DATA); }

// A module can need two entries: a procedure variable for the unit and a DT_COMMON variable that
// holds its data. Both are made at most once, so the function may be called again from each place
// that needs the module.
void gen_module_dict(EntityId m, bool empty_too) {
  EntityId data = EntityId(sym_word(m, unit_f::mod_common));
  if (data && sym_word(data, common_f::hil_dict)) return;
  // An imported module, with its negative id, gets no procedure variable or ENTER statement here;
  // its data can still get an entry below.
  if (m.v >= 0 && !sym_word(m, unit_f::hil_dict)) unit_entry(m, entity_name_text(m), HP_IS_MODULE, SRC_KIND_F_MODULE);
  // A module whose data has size 0 gets no data variable unless the caller asks for empty ones as
  // well.
  if (!data || (sym_word(data, common_f::size) == 0 && !empty_too)) return;
  HilDictId d = hilCreateVariable(hilCreateName(entity_name_text(m)));
  HilVariable* v = hil_var(d);
  v->CLASS = CLASS_EXT_MDEF;
  v->h.DictType = DT_COMMON;
  v->h.DictSize = static_cast<uint32_t>(sym_word(data, common_f::size));
  v->Flags |= HV_IsModuleData;
  sym_word(data, common_f::hil_dict) = static_cast<int32_t>(d.raw());
}

// Builds the procedure variable of a function, its result and its arguments, and an ENTER
// statement if the body belongs to this unit. A second call returns the entry already made, so c
// matters on the first call only.
int32_t gen_function_dict(EntityId f, EntityId s, uint8_t c) {
  if (sym_word(f, proc_f::hil_dict)) return sym_word(f, proc_f::hil_dict);
  proc_spec_lists.erase(f.v);
  HilDictId p = proc_var(proc_name(f).c_str(), CLASS_EXT_REF, static_cast<uint32_t>(sym_half(f, proc_f::num_args)),
                         HP_IS_FUNCTION);
  // Stored before the result and the arguments are translated: a reference back to f met on the
  // way then finds this entry instead of starting a second one.
  sym_word(f, proc_f::hil_dict) = static_cast<int32_t>(p.raw());
  EntityId res = sym_ent(f, proc_f::result);
  if (res) {
    HilDictId r = gen_variable(res, c);
    if (defined_here(f)) {
      gen_unit.local_set_count++;
      gen_unit.global_var_count++;
    } else {
      // The result of a function that is not defined here has no storage in this unit, so the
      // class given by gen_variable is replaced.
      hil_var(r)->CLASS = CLASS_TAG;
    }
    hil_var(p)->ShadowVar = r.raw();
    link_result(r, p, f, s);
  }
  class_and_prototype(p, f);
  gen_unit.global_var_count++;
  uint32_t a = pattrs(f);
  // Keyword arguments need an explicit interface. For a recursive function that takes a separate
  // result name: FUNCTION F RESULT(R) qualifies because R differs from F, while a plain recursive
  // F does not by this test.
  bool keyword = (a & (INTRINSIC_PROCEDURE | INTERNAL_PROCEDURE | INTERFACE_PROCEDURE | MODULE_PROCEDURE)) ||
                 ((a & RECURSIVE_PROCEDURE) && res && entity_name(res) != entity_name(f));
  fill_args(p, f, f, keyword, false, false);
  // Internal functions have an ENTER kind of their own. One that is neither internal nor defined
  // here gets no ENTER statement, as it has no body in this unit.
  if (a & INTERNAL_PROCEDURE) {
    sym_word(f, proc_f::entry_stmt) = static_cast<int32_t>(hilCreateEnterStmt(SRC_KIND_F_INTERNAL_FUNCTION, p).raw());
    desc_of(p)->Flags |= HP_IS_INTERNAL;
  } else if (defined_here(f)) {
    sym_word(f, proc_f::entry_stmt) = static_cast<int32_t>(hilCreateEnterStmt(SRC_KIND_F_FUNCTION, p).raw());
  }
  init_blocks.erase(f.v);
  return static_cast<int32_t>(p.raw());
}

// The counterpart of gen_function_dict. Alternate-return markers are left out of the argument
// count and, through skip_alt, out of the argument list, and the two must be left out together for
// the slots to match.
int32_t gen_subroutine_dict(EntityId f, EntityId s) {
  if (sym_word(f, proc_f::hil_dict)) return sym_word(f, proc_f::hil_dict);
  proc_spec_lists.erase(f.v);
  bool alt = false;
  uint32_t n = count_args(f, &alt);
  HilDictId p = proc_var(proc_name(f).c_str(), CLASS_EXT_REF, n, 0);
  // As for functions, the entry is visible before the arguments are translated, so a dummy
  // procedure that leads back here ends at the first test.
  sym_word(f, proc_f::hil_dict) = static_cast<int32_t>(p.raw());
  if (alt) {
    HilDictId r = gen_alt_return_result(f, s, default_class);
    if (!defined_here(f)) hil_var(r)->CLASS = CLASS_TAG;
    hil_var(p)->ShadowVar = r.raw();
    link_result(r, p, f, s);
    // The descriptor says function as well as alternate returns, because such a subroutine hands
    // back the result variable made above.
    desc_of(p)->Flags |= HP_IS_FUNCTION | HP_HAS_ALT_RETURNS;
    gen_unit.local_set_count++;
  } else {
    desc_of(p)->Flags |= HP_IS_SUBROUTINE;
  }
  class_and_prototype(p, f);
  uint32_t a = pattrs(f);
  // For a subroutine RECURSIVE alone is enough, since there is no result name to compare as there
  // is for functions.
  bool keyword = a & (RECURSIVE_PROCEDURE | INTRINSIC_PROCEDURE | INTERNAL_PROCEDURE | INTERFACE_PROCEDURE | MODULE_PROCEDURE);
  fill_args(p, f, f, keyword, true, false);
  if (a & INTERNAL_PROCEDURE) {
    sym_word(f, proc_f::entry_stmt) = static_cast<int32_t>(hilCreateEnterStmt(SRC_KIND_F_INTERNAL_SUBROUTINE, p).raw());
    desc_of(p)->Flags |= HP_IS_INTERNAL;
  } else if (defined_here(f)) {
    sym_word(f, proc_f::entry_stmt) = static_cast<int32_t>(hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, p).raw());
  }
  init_blocks.erase(f.v);
  return static_cast<int32_t>(p.raw());
}

// Makes the procedure variable of an ENTRY. It differs from the other two in that its result and
// dummies may already exist through the procedure it belongs to; those are then reused and not
// made again.
int32_t gen_entry_dict(EntityId e, EntityId s, uint8_t c) {
  if (sym_word(e, proc_f::hil_dict)) return sym_word(e, proc_f::hil_dict);
  EntityId primary = sym_ent(e, proc_f::primary_entry);
  // The primary procedure goes first, so what the two have in common is made in the primary's own
  // terms before this entry refers to it.
  if (primary) gen_scope_symbol(primary, s);
  proc_spec_lists.erase(e.v);
  std::string name = entity_name_text(e);
  if (pattrs(e) & MODULE_PROCEDURE) {
    // The module is found through the owner of the entry, not through the entry itself. An entry E
    // in module M is named M$E.
    EntityId m = module_of_entity(entity_owner(e));
    name = std::string(m ? entity_name_text(m) : "") + "$" + name;
  }
  bool alt = false;
  uint32_t n = count_args(e, &alt);
  uint32_t flags = HP_IS_ENTRY | HP_HAS_PROTOTYPE;
  if (!(pattrs(e) & RECURSIVE_PROCEDURE) && !file_options.recur.value) flags |= HP_IS_NOT_RECURSIVE;
  HilDictId p = proc_var(name.c_str(), from_module(e) ? CLASS_EXT_REF : CLASS_EXT_DEF, n, flags);
  sym_word(e, proc_f::hil_dict) = static_cast<int32_t>(p.raw());
  if (alt) {
    HilDictId r = gen_alt_return_result(e, s, c);
    if (!defined_here(e)) hil_var(r)->CLASS = CLASS_TAG;
    hil_var(p)->ShadowVar = r.raw();
    link_result(r, p, e, s);
    desc_of(p)->Flags |= HP_IS_FUNCTION | HP_HAS_ALT_RETURNS;
    gen_unit.local_set_count++;
  }
  EntityId res = sym_ent(e, proc_f::result);
  if (res) {
    // A result that already has a variable is shared: it stays on the chain it is on, and only a
    // new one is linked into s together with its shadow.
    if (!sym_word(res, var_f::hil_dict)) {
      HilDictId r = gen_variable(res, c);
      link_scope_child(r, s);
      if (hil_var(r)->ShadowVar) link_scope_child(HilDictId(hil_var(r)->ShadowVar), s);
    }
    hil_var(p)->ShadowVar = static_cast<uint32_t>(sym_word(res, var_f::hil_dict));
  }
  uint32_t a = pattrs(e);
  bool keyword = ((a & RECURSIVE_PROCEDURE) && (!res || entity_name(res) != entity_name(e))) || (a & MODULE_PROCEDURE);
  // The last argument makes each dummy go to its own owner's scope, with s as the fallback, unlike
  // functions and subroutines, which use their own scope.
  fill_args(p, e, s, keyword, true, true);
  if (defined_here(e) && res) gen_unit.global_var_count++;
  return static_cast<int32_t>(p.raw());
}

// Gives the entry of a dummy, making it if needed, and marks it CLASS_DUMMY_ARG in either case.
// The same dummy can be asked for by several entries of one procedure and then yields the same
// variable.
int32_t gen_dummy_arg(EntityId d, EntityId s) {
  int kind = entity_kind(d);
  EntityId q = sym_ent(d, dummy_f::dummy_arg);
  HilDictId a(0);
  bool made = false;
  if (kind == DUMMY_VARIABLE_KIND) {
    if (!q) fatal_error("gen_dummy_arg: dummy without a variable");
    if (!sym_word(q, var_f::hil_dict)) {
      gen_variable(q, CLASS_DUMMY_ARG);
      made = true;
    }
    a = HilDictId(static_cast<uint32_t>(sym_word(q, var_f::hil_dict)));
  } else if (kind == DUMMY_PROCEDURE_KIND || kind == DUMMY_SUBROUTINE_KIND || kind == DUMMY_FUNCTION_KIND) {
    // A dummy function may be represented by a variable; the function behind it is what has the
    // procedure fields used below.
    if (kind == DUMMY_FUNCTION_KIND && q && entity_kind(q) != FUNCTION_KIND && entity_kind(q) == VARIABLE_KIND)
      q = sym_ent(q, var_f::function);
    if (!q) fatal_error("gen_dummy_arg: dummy procedure without an entity");
    if (!get_hil_dict(q)) {
      int32_t x;
      // When the dummy has a matching subroutine or function entity, arguments and result are
      // translated too. Otherwise a bare external procedure variable without arguments stands in
      // for it.
      if (kind == DUMMY_SUBROUTINE_KIND && entity_kind(q) == SUBROUTINE_KIND) x = gen_subroutine_dict(q, s);
      else if (kind == DUMMY_FUNCTION_KIND && entity_kind(q) == FUNCTION_KIND) x = gen_function_dict(q, s, CLASS_DUMMY_ARG);
      else x = static_cast<int32_t>(gen_external_proc(q).raw());
      sym_word(q, proc_f::hil_dict) = x;
      hil_var(static_cast<uint32_t>(x))->Owner = scope_owner_entry(s).raw();
      made = true;
    }
    a = HilDictId(static_cast<uint32_t>(get_hil_dict(q)));
  } else {
    fatal_error("gen_dummy_arg: unexpected kind of dummy argument");
  }
  // Set last because gen_subroutine_dict and gen_function_dict have put a linkage class of their
  // own on the variable.
  hil_var(a)->CLASS = CLASS_DUMMY_ARG;
  if (made) link_scope_child(a, s);
  return static_cast<int32_t>(a.raw());
}

// Makes the entry of one symbol of scope s. The result is not a dictionary index in every case: 0
// means that no entry was made here, and kinds without an entry give back the kind itself. Code
// that needs the index reads it from the entity, as get_hil_dict does.
int32_t gen_scope_symbol(EntityId e, EntityId s) {
  int kind = entity_kind(e);
  switch (kind) {
    case PROGRAM_KIND:
    case BLOCKDATA_KIND:
    case MODULE_KIND:
      if (!sym_word(e, unit_f::hil_dict)) sym_word(e, unit_f::hil_dict) = get_hil_dict(s);
      return sym_word(e, unit_f::hil_dict);
    case SUBROUTINE_KIND:
    case FUNCTION_KIND: {
      uint32_t a = pattrs(e);
      // A procedure symbol with a parent scope but no symbols of its own shares the entry of s and
      // gets no second procedure variable.
      if (!sym_word(e, proc_f::scope_head) && sym_word(e, proc_f::parent_scope)) {
        sym_word(e, proc_f::hil_dict) = get_hil_dict(s);
        return sym_word(e, proc_f::hil_dict);
      }
      // An internal procedure is translated as a whole scope at this point, in the middle of its
      // host's walk, and is then chained under the host.
      if (a & INTERNAL_PROCEDURE) {
        gen_scope_dict(e);
        link_scope_child(HilDictId(static_cast<uint32_t>(sym_word(e, proc_f::hil_dict))), s);
        return sym_word(e, proc_f::hil_dict);
      }
      EntityId scope = s;
      if (a & MODULE_PROCEDURE) {
        if (!from_module(e)) {
          gen_scope_dict(e);
          return sym_word(e, proc_f::hil_dict);
        }
        scope = e;
      } else if (a & INTRINSIC_PROCEDURE) {
        int32_t id = sym_word(e, proc_f::intrin_id);
        const intrinsic_row& r = intrinsic_row_entry(intrinsic_row_of(id));
        // Rows with this flag, and codes from IF_LAST upwards, have no function to look up, and
        // the symbol stays without an entry.
        if (r.flags & 0x400) return 0;
        uint32_t code = static_cast<uint32_t>(intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id)).intrinsic_code);
        if (code >= IF_LAST) return 0;
        sym_word(e, proc_f::hil_dict) = static_cast<int32_t>(FindIntrinsicFunctions(code).raw());
        return sym_word(e, proc_f::hil_dict);
      } else if (a & INTERFACE_PROCEDURE) {
        if (!from_module(e)) {
          // Dummy procedures are passed over here because gen_dummy_arg makes them from the
          // argument list, with the class of a dummy.
          if (a & IS_DUMMY_PROCEDURE) return 0;
          gen_scope_dict(e);
          return sym_word(e, proc_f::hil_dict);
        }
        scope = e;
      } else {
        if (a & IS_DUMMY_PROCEDURE) return 0;
        if (!entity_name(e)) return 0;
      }
      return kind == SUBROUTINE_KIND ? gen_subroutine_dict(e, scope) : gen_function_dict(e, scope, default_class);
    }
    case DERIVED_TYPE_KIND: gen_derived_type(e, s); return sym_word(e, dtype_f::hil_dict);
    case ENTRY_KIND: {
      EntityId o = entity_owner(e);
      if (!from_module(e) && o && entity_kind(o) == MODULE_KIND) return 0;
      gen_entry_dict(e, s, default_class);
      EntityId ps = sym_ent(e, proc_f::parent_scope);
      if (ps) sym_word(ps, proc_f::hil_dict) = sym_word(e, proc_f::hil_dict);
      return sym_word(e, proc_f::hil_dict);
    }
    case EXTERNAL_KIND:
      if (!entity_name(e)) return kind;
      if (pattrs(e) & IS_DUMMY_PROCEDURE) return 0;
      if (!sym_word(e, proc_f::hil_dict)) sym_word(e, proc_f::hil_dict) = static_cast<int32_t>(gen_external_proc(e).raw());
      return sym_word(e, proc_f::hil_dict);
    case VARIABLE_KIND: {
      // A variable in a common block is left to that block. One that already has its entry also
      // gives 0, so a zero result does not mean that the variable has none.
      if (!entity_name(e) || sym_word(e, var_f::hil_dict) || sym_word(e, var_f::related_common)) return 0;
      EntityId owner = entity_owner(e);
      // Equivalenced variables wait for the EQUIVALENCE symbol, except those of a module, which
      // are made here.
      if (sym_word(e, var_f::related_equiv) && !(owner && entity_kind(owner) == MODULE_KIND)) return 0;
      uint32_t attrs = sym_bits(e, var_f::variable_attrs);
      if (attrs & (IS_DUMMY | IS_COMPONENT | RESULT_OBJECT)) return 0;
      EntityId scope = s;
      // Variables of a module hang on its data block, not on the unit's procedure variable.
      if (entity_kind(s) == MODULE_KIND) scope = sym_ent(s, unit_f::mod_common);
      if (attrs & IS_CONSTANT) {
        // A scalar constant with nothing in its type field becomes a named constant. Arrays and
        // constants with a type entity need storage, so they get a variable of CLASS_CONSTANT.
        if (!sym_word(e, var_f::type) && sym_half(e, var_f::rank) == 0) return gen_named_constant(e);
        HilDictId v = gen_variable(e, CLASS_CONSTANT);
        if (sym_half(e, var_f::rank)) link_scope_child(v, scope);
        return static_cast<int32_t>(v.raw());
      }
      HilDictId v = gen_variable(e, default_class);
      if (attrs & ALLOCATABLE_ARRAY) gen_allocatable_shadow(e, scope, default_class);
      else if (!sym_word(e, var_f::type)) link_scope_child(v, scope);
      return sym_word(e, var_f::hil_dict);
    }
    case COMMON_KIND: gen_common_block(e, s); return sym_word(e, common_f::hil_dict);
    case NAMELIST_KIND: sym_word(e, namelist_f::hil_dict) = gen_namelist(e, default_class); return sym_word(e, namelist_f::hil_dict);
    case EQUIVALENCE_KIND: return gen_equivalence(e, s, default_class);
    default: return kind;
  }
}

// Makes the entry of a module entity when it is first needed. What the entity depends on comes
// first: its integer pointer, its common block and the module's data variable.
int32_t gen_use_entry(EntityId e, EntityId x) {
  EntityId m = module_of_entity(e);
  switch (entity_kind(e)) {
    case SUBROUTINE_KIND:
    case FUNCTION_KIND:
    case ENTRY_KIND:
      if (sym_word(e, proc_f::hil_dict)) return sym_word(e, proc_f::hil_dict);
      break;
    case DERIVED_TYPE_KIND:
    case NAMELIST_KIND: break;
    case VARIABLE_KIND: {
      EntityId ip = sym_ent(e, var_f::int_pointer);
      if (ip) gen_use_entry(ip, x);
      EntityId c = sym_ent(e, var_f::related_common);
      // The block brings its variables with it. The final gen_scope_symbol call then gives 0 for
      // such a variable, so callers have to read the entry from the entity afterwards.
      if (c && !sym_word(c, common_f::hil_dict)) gen_common_block(c, m);
      // An entity of a statement belongs to the scope where the statement stands, so it is made
      // there and not in the module.
      if (sym_bits(e, var_f::variable_attrs) & IS_STMT_ENTITY) m = current_scope();
      break;
    }
    default: return entity_kind(e);
  }
  if (!m) fatal_error("gen_use_entry: null scope entry");
  if (entity_kind(m) == MODULE_KIND) {
    EntityId data = sym_ent(m, unit_f::mod_common);
    if (data && !sym_word(data, common_f::hil_dict)) gen_module_dict(m);
    // The data block serves as the scope if the module has one, so a new variable is chained to
    // the data and not to the unit.
    return gen_scope_symbol(e, data ? data : m);
  }
  return gen_scope_symbol(e, m);
}

namespace {

// Bound and length expressions of the unit's variables, translated once
// every procedure of the unit has its entry.
bool translating_spec_exprs = false;

void translate_spec_exprs() {
  // A bound may name a function whose own dictionary is made on the way;
  // the list is walked once, by the outermost call.
  if (translating_spec_exprs) return;
  // Set for the length of the walk, because gen_scope_dict below can come back to this function.
  translating_spec_exprs = true;
  for (EntityId l(gen_unit.spec_expr_list); l; l = sym_ent(l, list_f::next)) {
    EntityId v = sym_ent(l, list_f::symbol_reference);
    if (!v) continue;
    uint32_t d = static_cast<uint32_t>(sym_word(v, var_f::hil_dict));
    if (!d) continue;
    int32_t len = sym_word(v, var_f::expr_length);
    if (len) {
      uint32_t t = ExprAstToHilValue(len).raw();
      // A pointer variable describes only the pointer; the length belongs to the data it leads to,
      // which is its shadow variable. The array bounds below follow the same rule.
      uint32_t target = (hilDict(d)->DictType == DT_POINTER && hilVar(d)->ShadowVar) ? hilVar(d)->ShadowVar : d;
      hilVar(target)->CharLength = t;
    }
    int rank = sym_half(v, var_f::rank);
    if (!rank) continue;
    uint32_t a = d;
    if (hilDict(a)->DictType == DT_POINTER && hilVar(a)->ShadowVar) a = hilVar(a)->ShadowVar;
    uint32_t desc = hilVar(a)->Descriptor;
    if (!desc || hilDesc(desc)->DESC_KIND != DESC_KIND_ARRAY) continue;
    // Bound items are stored in reverse of the declaration: for A(L,M,N) the bounds of L go to
    // item 2 and those of N to item 0. Subscripts are laid out the same way and must stay in step.
    int i = hilDict(a)->DictRank - 1;
    for (EntityId dim = sym_ent(v, var_f::dimension_list); dim && i >= 0; dim = sym_ent(dim, dim_f::next), --i) {
      uint32_t da = sym_bits(dim, dim_f::attrs);
      for (int upper = 0; upper < 2; ++upper) {
        uint32_t flag = upper ? UPPER_IS_CONSTANT : LOWER_IS_CONSTANT;
        int32_t expr = sym_word(dim, upper ? dim_f::expr_upper_bound : dim_f::expr_lower_bound);
        // Constant bounds are skipped, and so are bounds without an expression, such as the upper
        // bound of an assumed-size array.
        if ((da & flag) || !expr) continue;
        EntityId f = ast_symref(expr);
        // An intrinsic (SIZE of a dummy) gets its entry by its code where
        // the reference is translated, not a scope of its own.
        if (f && (entity_kind(f) == FUNCTION_KIND || entity_kind(f) == SUBROUTINE_KIND || entity_kind(f) == ENTRY_KIND) &&
            !(pattrs(f) & INTRINSIC_PROCEDURE) && !sym_word(f, proc_f::hil_dict))
          gen_scope_dict(f);
        // Translated before the bound item is looked up, as the translation may create new entries
        // and no reference into the descriptor should be held across it.
        uint32_t t = ExprAstToHilValue(expr).raw();
        HilBoundItem& b = hilBoundItems(hil_array_desc(desc))[i];
        (upper ? b.UpperBound : b.LowerBound) = t;
      }
    }
  }
  translating_spec_exprs = false;
}

}  // namespace

// Translates a scope in three steps: its own entry, then its symbols, which can lead into nested
// scopes, and for an outermost scope the bound and length expressions at the end.
void gen_scope_dict(EntityId scope) {
  // Nested scopes change the default class. A module sets CLASS_STATIC, a procedure inside it sets
  // CLASS_AUTO, and the module's remaining variables need CLASS_STATIC again when the walk returns
  // to them.
  uint8_t saved = default_class;
  uint32_t a = 0;
  switch (entity_kind(scope)) {
    case PROGRAM_KIND:
      default_class = CLASS_AUTO;
      if (!sym_word(scope, unit_f::hil_dict)) gen_main_program(scope);
      break;
    case MODULE_KIND:
      default_class = CLASS_STATIC;
      gen_module_dict(scope);
      break;
    case BLOCKDATA_KIND:
      default_class = CLASS_STATIC;
      if (!sym_word(scope, unit_f::hil_dict)) gen_block_data(scope);
      break;
    case SUBROUTINE_KIND:
      default_class = CLASS_AUTO;
      gen_subroutine_dict(scope, scope);
      a = pattrs(scope);
      break;
    case FUNCTION_KIND:
      default_class = CLASS_AUTO;
      gen_function_dict(scope, scope, CLASS_AUTO);
      a = pattrs(scope);
      break;
    default: break;
  }
  if (a & INTERNAL_PROCEDURE) {
    EntityId host = sym_ent(scope, proc_f::parent_scope);
    // The host's entry already exists, because an internal procedure is reached while the host's
    // symbols are being walked.
    if (host) hil_var(static_cast<uint32_t>(sym_word(scope, proc_f::hil_dict)))->Owner = static_cast<uint32_t>(get_hil_dict(host));
  }
  if (is_scope_kind(entity_kind(scope))) {
    for (EntityId e = sym_ent(scope, scope_f::scope_head); e; e = entity_next_in_scope(e)) {
      switch (entity_kind(e)) {
        case GENERIC_OP_KIND:
        case GENERIC_ASSIGNMENT_KIND:
        case GENERIC_PROCEDURE_KIND:
        case GENERIC_INTRINSIC_KIND:
          for (EntityId l = sym_ent(e, generic_f::specific_list); l; l = sym_ent(l, list_f::next)) {
            EntityId sp = sym_ent(l, list_f::symbol_reference);
            // Specific procedures that come from a module are made at once; the ones of this unit,
            // with positive ids, are not touched here.
            if (sp.v < 0) gen_use_entry(sp, scope);
          }
          break;
        case USE_KIND: {
          EntityId named = sym_ent(e, use_f::module_entity);
          if (named && sym_word(named, hdr_f::shadowed) < 0) gen_use_entry(named, scope);
          break;
        }
        case HPF_TEMPLATE_DESCRIPTOR_KIND:
        case HPF_PROCESSOR_DESCRIPTOR_KIND: break;
        default: gen_scope_symbol(e, scope);
      }
    }
  }
  EntityId parent = entity_kind(scope) <= BLOCKDATA_KIND ? sym_ent(scope, unit_f::parent_scope)
                                                          : sym_ent(scope, proc_f::parent_scope);
  // A scope nested in another leaves its expressions to the outermost one. By then the walk has
  // given the procedures of the unit their entries, and a bound that calls one of them can refer
  // to it.
  if (!parent || entity_kind(parent) == DEFAULT_SCOPE_KIND) translate_spec_exprs();
  default_class = saved;
}

// The HIL dictionary entry of an entity: a unit's or a variable's own, a
// literal's made when first asked for.
int32_t get_hil_dict(EntityId e) {
  if (!e) return 0;
  switch (entity_kind(e)) {
    case PROGRAM_KIND:
    case MODULE_KIND:
    case BLOCKDATA_KIND:
    case SUBROUTINE_KIND:
    case FUNCTION_KIND:
    case ENTRY_KIND:
    // Units are read through proc_f although unit_entry stores through unit_f, so the two hil_dict
    // fields must stay at the same place in the entity.
    case EXTERNAL_KIND: return sym_word(e, proc_f::hil_dict);
    case VARIABLE_KIND: return sym_word(e, var_f::hil_dict);
    case COMMON_KIND: return sym_word(e, common_f::hil_dict);
    case NAMELIST_KIND: return sym_word(e, namelist_f::hil_dict);
    case DERIVED_TYPE_KIND: return sym_word(e, dtype_f::hil_dict);
    case LITERAL_KIND: return gen_const_literal(e);
    default: return 0;
  }
}
