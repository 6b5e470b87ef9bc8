// Alias sets of a unit: every relevant dictionary variable gets an alias
// class (ALIAS_KIND_CLASS) whose members are alias sets (ALIAS_KIND_SET of
// dictionary indexes); two variables may share storage when their classes
// share a set.  The unit-wide sets are filled while the classes are made
// and written out at the end with the members they received, so a count
// that fell short never overflows a set.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "support/options.h"

namespace {

// Builds the alias classes of the unit's variables from the pool and the counts in gen_unit. One
// pass over the dictionary records a variable in the unit-wide sets it belongs to, and separately
// lists in its class the sets it may overlap with. Classes refer to unit-wide sets by negative
// codes until the pass is over; then those sets are written, and after them the classes. A
// variable's AliasSet holds its storage chain on entry and its class on exit, so the pass can't be
// repeated for the same unit.
enum UnitSet { G_SET, L_SET, AT_SET, SH_SET, E_PROC, I_PROC, UNIT_SETS };

// A class member: an alias index, or (negative) a unit-wide set.
using Member = int64_t;
// Unit-wide sets have no alias index while the dictionary pass runs, so each is coded as -1 minus
// its enum value: G_SET is -1 and AT_SET is -3. Alias indexes aren't negative, so the two can't be
// confused.
Member unit_member(UnitSet s) { return -1 - static_cast<int64_t>(s); }

struct UnitSets {
  bool exists[UNIT_SETS] = {};
  std::vector<uint32_t> members[UNIT_SETS];
  uint32_t alias[UNIT_SETS] = {};
};

HilVariable* var(uint32_t d) {
  HilDict* e = hilDict(d);
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}

const char* name_of(HilVariable* v) {
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}

HilProcDesc* proc_desc(HilVariable* v) {
  HilDesc* d = v ? hilDesc(v->Descriptor) : nullptr;
  return d && d->DESC_KIND == DESC_KIND_PROCEDURE ? reinterpret_cast<HilProcDesc*>(d) : nullptr;
}

// The set gets the exact size of its list. An empty list makes a set without members, as for a
// unit-wide set that exists but received nothing.
HilAliasId make_set(const std::vector<uint32_t>& members) {
  HilAliasId a = hilCreateAlias(ALIAS_KIND_SET, static_cast<uint32_t>(members.size()));
  for (size_t i = 0; i < members.size(); ++i) hilAliasMembers(hilAlias(a.raw()))[i] = members[i];
  return a;
}

std::vector<uint32_t> pool_members(uint32_t head) {
  std::vector<uint32_t> out;
  if (!gen_unit.pool) return out;
  // In a head, w[1] leads to the first member; in a member, w[0] is the dictionary index and w[2]
  // leads to the next, with 0 as the end.
  for (uint32_t m = alias_pool_at(head).w[1]; m; m = alias_pool_at(m).w[2]) out.push_back(alias_pool_at(m).w[0]);
  return out;
}

bool is_pointer_target_shadow(HilVariable* v) {
  return v->CLASS == CLASS_SHADOW && v->ShadowVar && !(v->Flags & HV_IsAddress);
}

bool owner_is_ext_def(HilVariable* v) {
  uint32_t o = v->Owner;
  // Climbs through enclosing derived types to the first owner of another type, whose class
  // decides. The bound ends the climb if the owners form a ring.
  for (int guard = 0; o && guard < 1000; ++guard) {
    HilVariable* x = var(o);
    if (!x) return false;
    if (x->h.DictType != DT_DERIVED_TYPE) return x->CLASS == CLASS_EXT_DEF;
    o = x->Owner;
  }
  return false;
}

bool is_function_result_var(uint32_t d) {
  if (d <= 1) return false;
  // Relies on a function's entry coming directly before that of its result, so only d - 1 is
  // examined, and its ShadowVar must point back to d.
  HilVariable* f = var(d - 1);
  HilProcDesc* p = proc_desc(f);
  return p && (p->Flags & HP_IS_FUNCTION) && f->ShadowVar == d && !strchr(name_of(f), '$');
}

// The COMMON (n = 1) and EQUIVALENCE (n = 2) overlap sets of a storage
// chain, without the members that are neither referenced nor initialized.
std::vector<uint32_t> overlap_set(uint32_t chain, int n) {
  // The sets of a chain hang behind its head through w[2]: one step gives the COMMON set, two give
  // the EQUIVALENCE set. The caller must have checked that the pool exists.
  uint32_t set = chain;
  for (int k = 0; k < n; ++k) set = alias_pool_at(set).w[2];
  std::vector<uint32_t> out;
  for (uint32_t d : pool_members(set)) {
    HilVariable* x = var(d);
    if (x && (x->Flags & (HV_IsReferenced | HV_IsInitialized))) out.push_back(d);
  }
  return out;
}

bool skipped(uint32_t d, HilVariable* v) {
  if (v->CLASS == CLASS_TAG || strncmp(name_of(v), "_qvfExit", 8) == 0) return true;
  HilProcDesc* p = proc_desc(v);
  if (p && (p->Flags & HP_IS_MAIN)) return true;
  if (v->h.DictType != DT_COMMON && ((v->Flags & HV_IsCompilerTemp) || strncmp(name_of(v), "__qrl", 5) == 0)) return true;
  if (static_cast<uint8_t>(v->h.DictRank) == 255) return true;
  HilVariable* owner = var(v->Owner);
  if (v->CLASS == CLASS_SHADOW) {
    if (v->h.DictType == DT_DERIVED_TYPE && !v->ShadowVar && owner && owner->h.DictType != DT_DERIVED_TYPE) return true;
    // Inside a derived type, a shadow is kept only if it has a partner that isn't itself a shadow.
    if (owner && owner->h.DictType == DT_DERIVED_TYPE) {
      HilVariable* sv = var(v->ShadowVar);
      if (!v->ShadowVar || (sv && sv->CLASS == CLASS_SHADOW)) return true;
    }
    if (owner && owner->h.DictType != DT_DERIVED_TYPE && owner->h.DictType != DT_POINTER && !v->ShadowVar &&
        v->h.DictSize == 0)
      return true;
  }
  (void)d;
  return false;
}

}  // namespace

HilAliasId gen_member_alias_set(HilDictId d, int n, const uint32_t* ids) {
  std::vector<uint32_t> members;
  HilVariable* v = var(d.raw());
  if (v) {
    // For a derived type, CharLength holds the first component and not a length, and Next links
    // the components. For another entry the walk takes those that follow it in its own list. The
    // bound stops a list that loops.
    uint32_t c = v->h.DictType == DT_DERIVED_TYPE ? v->CharLength : v->Next;
    for (int guard = 0; c && guard < 100000; ++guard) {
      members.push_back(c);
      HilVariable* x = var(c);
      c = x ? x->Next : 0;
    }
  }
  for (int i = 0; i < n; ++i) members.push_back(ids[i]);
  members.push_back(d.raw());
  return make_set(members);
}

void gen_alias_sets() {
  // Without a com area there is no dictionary to walk, but the pool must still be released.
  if (!hilComP) {
    alias_pool_free();
    return;
  }
  const bool alias_std = file_options.alias_std.value != 0;
  const bool persistent = file_options.persistent.value != 0;
  const bool host_opt = file_options.kelpa_opt.value || file_options.asti_opt.value;
  UnitSets u;
  u.exists[G_SET] = gen_unit.global_var_count > 0 || !pool_members(gen_unit.defined_set).empty();
  u.exists[L_SET] = gen_unit.local_set_count > 0;
  u.exists[AT_SET] = gen_unit.target_count > 0;
  u.exists[SH_SET] = gen_unit.pointer_count > 0;
  u.exists[E_PROC] = gen_unit.eproc_count > 0;
  u.exists[I_PROC] = gen_unit.iproc_count > 0;
  HilAliasId persistent_set{}, dummy_set{};
  if (gen_unit.pool && persistent && !pool_members(gen_unit.persistent_defined_set).empty())
    persistent_set = make_set(pool_members(gen_unit.persistent_defined_set));
  if (gen_unit.pool && !alias_std && !pool_members(gen_unit.dummy_arg_set).empty())
    dummy_set = make_set(pool_members(gen_unit.dummy_arg_set));
  const int G = (u.exists[G_SET] ? 1 : 0) + (u.exists[AT_SET] ? 1 : 0) + (u.exists[SH_SET] ? 1 : 0);
  const int P = persistent_set ? 1 : 0;
  auto add = [&](UnitSet s, uint32_t d) {
    if (u.exists[s]) u.members[s].push_back(d);
  };
  std::vector<std::pair<uint32_t, std::vector<Member>>> classes;
  // Membership of the two defined sets, looked up once per variable.
  std::unordered_set<uint32_t> defined_members, persistent_members;
  for (uint32_t x : pool_members(gen_unit.defined_set)) defined_members.insert(x);
  if (persistent)
    for (uint32_t x : pool_members(gen_unit.persistent_defined_set)) persistent_members.insert(x);

  uint32_t last = static_cast<uint32_t>(hilComP->Tables[HIL_TABLE_DI].NextIndex);
  for (uint32_t d = 1; d < last; ++d) {
    HilVariable* v = var(d);
    if (!v) continue;
    // The chain is taken out before the skip test, so a skipped variable is left with AliasSet 0
    // and not with an index into the pool, which is freed at the end.
    uint32_t chain = v->AliasSet;
    v->AliasSet = 0;
    if (chain) v->RTD = 0;  // the chain mark
    if (skipped(d, v)) continue;
    std::vector<Member> cls;
    HilProcDesc* p = proc_desc(v);
    if (p && (p->Flags & (HP_IS_FUNCTION | HP_IS_SUBROUTINE))) {
      HilAliasId args{};
      if (!alias_std && (v->CLASS == CLASS_STATIC || v->CLASS == CLASS_EXT_DEF) && p->NumArgs > 0) {
        std::vector<uint32_t> a;
        for (uint32_t i = 0; i < p->NumArgs; ++i) a.push_back(hilArgList(reinterpret_cast<HilProcDesc*>(hilDesc(v->Descriptor)))[i].Argument);
        args = make_set(a);
      }
      if (v->CLASS == CLASS_EXT_DEF && !args) continue;
      bool internal = p->Flags & HP_IS_INTERNAL;
      // A procedure that isn't internal and has nothing to share besides its own set gets no
      // class.
      if (!internal && G + (args ? 1 : 0) + P == 0) continue;
      HilAliasId self = make_set({d});
      if (internal) add(I_PROC, d);
      else if (p->FunctionCode == 0 && v->CLASS == CLASS_EXT_REF) add(E_PROC, d);
      if (u.exists[G_SET]) cls.push_back(unit_member(G_SET));
      if (u.exists[AT_SET]) cls.push_back(unit_member(AT_SET));
      if (u.exists[SH_SET]) cls.push_back(unit_member(SH_SET));
      cls.push_back(self.raw());
      if (args) cls.push_back(args.raw());
      if (persistent_set && v->CLASS == CLASS_EXT_REF) cls.push_back(persistent_set.raw());
      if (internal && u.exists[L_SET]) cls.push_back(unit_member(L_SET));
      classes.push_back({d, cls});
      continue;
    }
    // Data.
    v = var(d);
    bool target = v->Flags & HV_IsTarget, address = v->Flags & HV_IsAddress;
    bool defined = defined_members.count(d) != 0;
    bool in_persistent = persistent_members.count(d) != 0;
    bool ptr_shadow = is_pointer_target_shadow(v);
    bool dummy = !alias_std && v->CLASS == CLASS_DUMMY_ARG;
    bool unpartnered_shadow = v->CLASS == CLASS_SHADOW && !v->ShadowVar && !target && !address;
    HilAliasId self{}, common_set{}, equiv_set{}, member_set{};
    if (ptr_shadow || target || address || v->h.DictType == DT_POINTER || defined) self = make_set({d});
    // A component's shadow is left out here, because the derived type adds the shadows of its
    // pointer components when its own turn comes.
    if (ptr_shadow && !(v->Flags & HV_IsComponent)) add(SH_SET, d);
    if (chain && gen_unit.pool) {
      std::vector<uint32_t> c1 = overlap_set(chain, 1), c2 = overlap_set(chain, 2);
      if (!c1.empty()) common_set = make_set(c1);
      if (!c2.empty()) equiv_set = make_set(c2);
    }
    // The set covers the enclosing types as well, since a store to a whole structure changes the
    // components inside it.
    if (v->h.DictType == DT_DERIVED_TYPE || strchr(name_of(v), '%')) {
      std::vector<uint32_t> owners;
      // The enclosing aggregates grow with the nesting; no fixed depth.
      for (uint32_t o = var(d)->Owner; o && var(o) && var(o)->h.DictType == DT_DERIVED_TYPE && owners.size() < 10000;
           o = var(o)->Owner)
        owners.push_back(o);
      member_set = gen_member_alias_set(HilDictId(d), static_cast<int>(owners.size()), owners.data());
      if (var(d)->h.DictType == DT_DERIVED_TYPE)
        for (uint32_t c = var(d)->CharLength; c && var(c); c = var(c)->Next)
          if (var(c)->h.DictType == DT_POINTER && var(c)->ShadowVar) add(SH_SET, var(c)->ShadowVar);
    }
    v = var(d);
    bool global = false, local_to_host = false;
    if ((v->CLASS == CLASS_EXT_MDEF && v->h.DictType != DT_COMMON) || defined || unpartnered_shadow) {
      add(G_SET, d);
      global = true;
    } else if (host_opt && v->Owner && owner_is_ext_def(v) && v->CLASS != CLASS_SHADOW) {
      if (!(v->CLASS == CLASS_DUMMY_ARG && !is_function_result_var(d))) {
        add(L_SET, d);
        local_to_host = u.exists[L_SET] && gen_unit.iproc_count > 0;
      }
    }
    if (target || address) add(AT_SET, d);

    auto push = [&](Member m) { cls.push_back(m); };
    // A set that doesn't exist must be left out of the class, because its code would resolve to
    // alias index 0.
    auto push_unit = [&](UnitSet s) {
      if (u.exists[s]) cls.push_back(unit_member(s));
    };
    if (self) push(self.raw());
    if (common_set) push(common_set.raw());
    if ((v->h.DictType == DT_COMMON && v->CLASS == CLASS_EXT_MDEF) || unpartnered_shadow) push_unit(G_SET);
    if (equiv_set) push(equiv_set.raw());
    if (member_set) push(member_set.raw());
    if (dummy) {
      if (dummy_set) push(dummy_set.raw());
      push_unit(AT_SET);
    }
    if (target) push_unit(SH_SET);
    // If all unit-wide sets exist, a TARGET variable outside the defined set that meets no other
    // case gets its own set, SH_SET from the line above, then AT_SET, E_PROC and G_SET, coded as
    // -4, -3, -5 and -1.
    if ((target || address) && !defined) {
      push_unit(AT_SET);
      push_unit(E_PROC);
      push_unit(G_SET);
    }
    if (ptr_shadow) {
      push_unit(AT_SET);
      push_unit(E_PROC);
      push_unit(I_PROC);
      push_unit(SH_SET);
    }
    // Globals outside the defined set may be touched by external and internal procedures alike.
    // Members of the defined set get only E_PROC below, unless the persistent set adds I_PROC.
    if (global && !defined) {
      push_unit(E_PROC);
      push_unit(I_PROC);
    }
    if (global) push_unit(AT_SET);
    if (local_to_host) push_unit(I_PROC);
    if (defined) push_unit(E_PROC);
    if (in_persistent) {
      push_unit(E_PROC);
      push_unit(I_PROC);
      if (persistent_set) push(persistent_set.raw());
    }
    // A variable with nothing to list keeps AliasSet 0.
    if (!cls.empty()) classes.push_back({d, cls});
    v = var(d);
    if (v->CLASS == CLASS_EXT_MDEF) {
      // The variable moves up one level, from the derived type to that type's owner. This has to
      // come last, because the walk over the enclosing types above needs the Owner it had before.
      HilVariable* o = var(v->Owner);
      if (o && o->h.DictType == DT_DERIVED_TYPE) var(d)->Owner = o->Owner;
    }
  }

  // The unit-wide sets with what they received, then the classes.
  for (int s = 0; s < UNIT_SETS; ++s)
    if (u.exists[s]) u.alias[s] = make_set(u.members[s]).raw();
  // The unit-wide sets must be written by now, since a code is resolved through their alias
  // indexes: -3 gives -1 - (-3) = 2, the slot of AT_SET.
  for (auto& [d, cls] : classes) {
    HilAliasId c = hilCreateAlias(ALIAS_KIND_CLASS, static_cast<uint32_t>(cls.size()));
    for (size_t i = 0; i < cls.size(); ++i)
      hilAliasMembers(hilAlias(c.raw()))[i] =
          cls[i] >= 0 ? static_cast<uint32_t>(cls[i]) : u.alias[static_cast<size_t>(-1 - cls[i])];
    var(d)->AliasSet = c.raw();
  }
  alias_pool_free();
}
