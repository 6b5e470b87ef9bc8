// Derived types and namelists: the tag of a derived type with one member
// variable per component, and the NAMELIST variable of a group.
#include <string>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genstor.h"
#include "hilgen/genunit.h"
#include "sema/entity.h"
#include "sema/spec/decl.h"
#include "sema/symtab.h"

namespace {

// A variable on no chain (its place is set by the caller).
HilDictId new_member_var(const std::string& name) {
  HilDictId v = hilCreateProcVar(hilCreateName(name.c_str()));
  chain_unlink(v);
  hil_var(v)->Owner = 0;
  return v;
}

// Next is cleared after the copy, so that a link brought over from the source cannot tie the
// target into the source's chain.
void copy_unchained(HilDictId from, HilDictId to) {
  copy_dict_var(from, to);
  hil_var(to)->Next = 0;
}

}  // namespace

// Builds the tag once per type: a type whose hil_dict is already set returns at once. j is the
// scope the type is met in, and it decides which entry owns the tag and which chain the
// components' first entries are taken off.
void gen_derived_type(EntityId t, EntityId j) {
  if (!t || sym_word(t, dtype_f::hil_dict)) return;
  std::string tname = entity_name_text(t);
  HilDictId g = hilCreateProcVar(hilCreateName(tname.c_str()));
  // The tag is recorded before any component is translated, so a request for the same type made
  // meanwhile returns at the top instead of building a second tag.
  sym_word(t, dtype_f::hil_dict) = static_cast<int32_t>(g.raw());
  int32_t n = sym_half(t, dtype_f::num_components);
  // The TYPEDEF descriptor counts its components in 8 bits.
  if (n > 255) n = 255;
  // The descriptor gets n slots and the member loop below stops at the same n, so slot writes stay
  // inside it. A type with 300 components gets 255 slots and 255 members at most.
  uint32_t desc = hilCreateTypedefDesc(static_cast<uint32_t>(n)).raw();
  hil_var(g)->Descriptor = desc;
  hil_var(g)->CLASS = CLASS_TAG;
  hil_var(g)->h.DictType = DT_DERIVED_TYPE;
  hilDesc(desc)->DescSize = static_cast<uint32_t>(sym_word(t, dtype_f::size));
  hil_var(g)->h.DictSize = hilDesc(desc)->DescSize;
  hil_var(g)->Flags &= ~HV_IsReferenced;

  // Inside another derived type the tag goes to the owner of that type's tag, which makes the two
  // siblings rather than parent and child. For a common block it goes to the scope that owns the
  // block, and otherwise to the entry of j itself.
  HilDictId owner{};
  if (j && entity_kind(j) == DERIVED_TYPE_KIND) {
    uint32_t jt = static_cast<uint32_t>(sym_word(j, dtype_f::hil_dict));
    owner = HilDictId(jt ? hilVar(jt)->Owner : 0);
  } else if (j && entity_kind(j) == COMMON_KIND) {
    EntityId o = entity_owner(j);
    owner = HilDictId(o ? static_cast<uint32_t>(get_hil_dict(o)) : 0);
  } else if (j) {
    owner = HilDictId(static_cast<uint32_t>(get_hil_dict(j)));
  }
  if (owner && owner != g) {
    chain_unlink(g, owner);
    hil_var(g)->Owner = 0;
    uint32_t none = 0;
    // At the head of the owner's chain.
    uint32_t first = hil_var(owner)->CharLength;
    chain_append(owner, g, &none);
    // Reattaches the children that stood on the chain before; their head was read before the
    // append because the append works on the same chain.
    hil_var(g)->Next = first;
  }
  if (sym_bits(t, dtype_f::type_attrs) & VOLATILE_DTYPE) hil_var(g)->Flags |= HV_IsVolatile;

  std::vector<uint32_t> members;
  int i = 0;
  // The index advances for a cell without a symbol too, so slot i always belongs to the component
  // at position i.
  for (EntityId cell = sym_ent(t, dtype_f::component_list); cell && i < n;
       cell = sym_ent(cell, list_f::next), ++i) {
    EntityId q = sym_ent(cell, list_f::symbol_reference);
    if (!q) continue;
    HilDictId d = gen_variable(q, CLASS_SHADOW);
    // The component's own entry stays off every chain: the tag's chain
    // holds the members.
    chain_unlink(d, scope_owner_entry(j));
    std::string mname = tname + "%" + entity_name_text(q);
    HilDictId m = new_member_var(mname);
    copy_unchained(d, m);
    hil_var(m)->Owner = g.raw();
    // From here on the component's symbol leads to the member, not to d, which served only as the
    // model for the copy.
    sym_word(q, var_f::hil_dict) = static_cast<int32_t>(m.raw());
    uint32_t p = hil_var(d)->ShadowVar;
    if (p && hilVar(p)) {
      HilDictId s = new_member_var("<" + mname + "*>");
      copy_unchained(HilDictId(p), s);
      // Both links are set after the copies, so that member and pointer record name each other and
      // not the entries they were copied from. For type T and component P the names are "T%P" and
      // "<T%P*>".
      hil_var(s)->ShadowVar = m.raw();
      hil_var(m)->ShadowVar = s.raw();
      hil_var(s)->Flags = (hil_var(s)->Flags | HV_IsComponent) & ~HV_IsReferenced;
    }
    hilTail(reinterpret_cast<HilCountDesc*>(hilDesc(desc)))[i] = m.raw();
    hil_var(m)->Flags = (hil_var(m)->Flags | HV_IsComponent) & ~HV_IsReferenced;
    members.push_back(m.raw());
    gen_unit.global_var_count++;
  }
  // The tag's children are exactly its members, in component order.
  hil_var(g)->CharLength = members.empty() ? 0 : members[0];
  // Rewrites every link from the vector, whatever was set earlier: members 11, 12, 13 give 11 to
  // 12, 12 to 13 and 13 to 0, with 11 as head in the tag's CharLength.
  for (size_t k = 0; k < members.size(); ++k) hilVar(members[k])->Next = k + 1 < members.size() ? members[k + 1] : 0;
}

// Returns the existing entry if the group has one. Otherwise the descriptor's slots are filled in
// list order with the members' dictionary entries, which are created here for members that have
// none yet.
int32_t gen_namelist(EntityId nl, uint8_t c) {
  if (int32_t have = sym_word(nl, namelist_f::hil_dict)) return have;
  int32_t n = sym_half(nl, namelist_f::count);
  uint32_t desc = hilCreateNamelistDesc(static_cast<uint32_t>(n)).raw();
  HilDictId v = hilCreateProcVar(hilCreateName(entity_name_text(nl)));
  sym_word(nl, namelist_f::hil_dict) = static_cast<int32_t>(v.raw());
  hil_var(v)->h.DictType = DT_NAMELIST;
  hil_var(v)->CLASS = c;
  hil_var(v)->Descriptor = desc;
  int i = 0;
  for (EntityId cell = sym_ent(nl, namelist_f::member_list); cell && i < n; cell = sym_ent(cell, list_f::next), ++i) {
    EntityId m = sym_ent(cell, list_f::symbol_reference);
    if (!m) continue;
    int32_t d = get_hil_dict(m);
    if (!d) {
      EntityId o = entity_owner(m);
      if (o && entity_kind(o) == MODULE_KIND)
        gen_use_entry(m, sym_ent(o, unit_f::mod_common));
      else
        gen_variable(m, c);
      // The entry is read back from the symbol, since both calls above are used only for their
      // effect on it.
      d = get_hil_dict(m);
      // A member first met here still goes on its scope's chain.
      if (d && !(o && entity_kind(o) == MODULE_KIND)) link_scope_child(HilDictId(static_cast<uint32_t>(d)), o);
    }
    hilTail(reinterpret_cast<HilCountDesc*>(hilDesc(desc)))[i] = static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(v.raw());
}
