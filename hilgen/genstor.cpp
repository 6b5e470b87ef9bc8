// COMMON blocks, EQUIVALENCE groups and storage overlap: one aggregate
// variable per block or group with its members on the aggregate's chain,
// and per member a storage chain in the alias pool of the variables that
// may share its bytes.
#include <string>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genstor.h"
#include "hilgen/genunit.h"
#include "sema/entity.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"
#include "support/options.h"
#include "support/rtdsize.h"

// ---------------------------------------------------------------------------
// Member chains.

namespace {

// Removes v from the chain that starts at owner's FirstChild; true when it
// was there.
bool unlink_from(uint32_t owner, uint32_t v) {
  // An aggregate keeps its first member in CharLength, the same word in which a character variable
  // keeps its length. A DT_FORTRAN_CHARACTER owner is therefore refused, or its length would be
  // followed as a chain.
  HilVariable* o = hilVar(owner);
  if (!o || o->h.DictType == DT_FORTRAN_CHARACTER) return false;
  if (o->CharLength == v) {
    o->CharLength = hilVar(v)->Next;
    return true;
  }
  // The guard and the test for a member that is its own Next end the walk on a damaged chain,
  // which would otherwise loop forever.
  uint32_t guard = 0;
  for (uint32_t m = o->CharLength; m && guard < 10000000; m = hilVar(m)->Next, ++guard) {
    if (hilVar(m)->Next == v) {
      hilVar(m)->Next = hilVar(v)->Next;
      return true;
    }
    if (hilVar(m)->Next == m) break;
  }
  return false;
}

}  // namespace

void chain_unlink(HilDictId v, HilDictId also) {
  HilVariable* x = hil_var(v);
  if (!x) return;
  // Owner can name a chain that v is not on yet, so the outermost procedure and the caller's scope
  // are tried too. Zero, v itself and repeated candidates are skipped. Owner itself is left as it
  // was; chain_append sets the new one.
  uint32_t tried[3] = {x->Owner, hilComP->OutermostProc, also.raw()};
  for (int i = 0; i < 3; ++i) {
    if (!tried[i] || tried[i] == v.raw() || (i > 0 && tried[i] == tried[0]) || (i > 1 && tried[i] == tried[1])) continue;
    // A variable is on one chain at most; every candidate is searched, so
    // that a stale Owner word cannot leave it behind.
    unlink_from(tried[i], v.raw());
  }
  x = hil_var(v);
  x->Next = 0;
}

// Builds a chain front to back with *last as the cursor, so that no append has to walk it. The
// early return for v == *last matters: v would be unlinked and then written as its own Next, a
// loop.
void chain_append(HilDictId owner, HilDictId v, uint32_t* last, HilDictId also) {
  if (!owner || !v || owner == v) return;
  // Already the chain's last member: in place.
  if (*last == v.raw()) return;
  // Must come before Owner is overwritten, since the old Owner is one of the places where
  // chain_unlink looks for v.
  chain_unlink(v, also);
  hil_var(v)->Owner = owner.raw();
  // With *last 0, v is written over the owner's first-member word, so the callers clear CharLength
  // before their first append.
  if (*last)
    hilVar(*last)->Next = v.raw();
  else
    hil_var(owner)->CharLength = v.raw();
  *last = v.raw();
}

// ---------------------------------------------------------------------------
// Storage chains and overlap sets.

void note_storage_overlap(uint32_t value, HilDictId d, int n, HilDictId aggregate) {
  // Records value as a member of d's overlap set n. The first call for d makes four set heads
  // linked through w[2], and AliasSet keeps the first; with heads 10, 11, 12 and 13, n = 2 takes
  // two steps and ends at 12. COMMON blocks use n = 1 and EQUIVALENCE groups n = 2.
  HilVariable* var = hil_var(d);
  if (!var || n < 0 || n > 3) return;
  if (!var->AliasSet) {
    gen_unit.chained_var_list = alias_pool_note_var(d.raw(), gen_unit.chained_var_list);
    // alias_pool_alloc returns uncleared records, so all three words are zeroed here. The last
    // head keeps w[2] = 0, which ends the list of heads.
    uint32_t heads[4];
    for (uint32_t& h : heads) {
      h = alias_pool_alloc();
      alias_pool_at(h).w[0] = alias_pool_at(h).w[1] = alias_pool_at(h).w[2] = 0;
    }
    for (int k = 0; k < 3; ++k) alias_pool_at(heads[k]).w[2] = heads[k + 1];
    hil_var(d)->AliasSet = heads[0];
  }
  uint32_t head = hil_var(d)->AliasSet;
  uint32_t set = head;
  for (int k = 0; k < n; ++k) set = alias_pool_at(set).w[2];
  alias_pool_add(value, set);
  // The first head also names the aggregate that d belongs to: w[0] for n = 1 and w[1] for n = 2.
  if (n == 1) alias_pool_at(head).w[0] = aggregate.raw();
  if (n == 2) alias_pool_at(head).w[1] = aggregate.raw();
}

// The lookup that matches note_storage_overlap, with the same n steps to the set. It makes no
// sets: a variable without an AliasSet gives 0.
int storage_overlap_member(uint32_t value, HilDictId d, int n) {
  HilVariable* var = hil_var(d);
  if (!var || !var->AliasSet || n < 0 || n > 3) return 0;
  uint32_t set = var->AliasSet;
  for (int k = 0; k < n; ++k) set = alias_pool_at(set).w[2];
  return alias_pool_contains(alias_pool_at(set).w[1], value);
}

namespace {

// Bytes that x takes up in its block or group. A pointer object counts as its descriptor plus the
// 4-byte address, whatever it points to, and a padded object that is not of derived type counts
// double.
int32_t storage_length(EntityId x) {
  uint32_t a = sym_bits(x, var_f::variable_attrs);
  if (a & POINTER_OBJECT) return hilRtdSize(sym_half(x, var_f::rank), (sym_word(x, var_f::type_kind) >> 8) == 5) + 4;
  int32_t size = sym_word(x, var_f::size);
  if ((a & IS_PADDED) && !sym_word(x, var_f::type)) return 2 * size;
  return size;
}

}  // namespace

// Compares the half-open ranges [p, p+m) and [q, q+t). With 4-byte items, offsets 0 and 4 only
// touch and give 0, while offsets 0 and 2 give 1. x alone selects block or group offsets, so y
// must come from the same aggregate.
int storage_overlaps(EntityId x, EntityId y) {
  int64_t p, q;
  if (sym_word(x, var_f::related_common)) {
    // Without the alias_std option, an array in a COMMON block counts as overlapping everything
    // else in it, whatever the offsets say.
    if (!file_options.alias_std.value && (sym_half(x, var_f::rank) || sym_half(y, var_f::rank))) return 1;
    p = sym_word(x, var_f::offset);
    q = sym_word(y, var_f::offset);
  } else {
    p = sym_word(x, var_f::equiv_offset);
    q = sym_word(y, var_f::equiv_offset);
  }
  int64_t m = storage_length(x), t = storage_length(y);
  return p < q + t && q < p + m ? 1 : 0;
}

// ---------------------------------------------------------------------------
// COMMON blocks.

void gen_common_block(EntityId k, EntityId s) {
  // A block without objects gets no dictionary entry.
  if (!sym_word(k, common_f::object_list)) return;
  // Has to run before the block's size and the members' offsets are read below.
  if (sym_bits(k, common_f::common_attrs) & CONTAIN_POINTER) layout_common_block(k);
  std::string name = entity_name_text(k);
  if (file_options.extname.value) name += "_";
  HilDictId a = hilCreateProcVar(hilCreateName(name.c_str()));
  sym_word(k, common_f::hil_dict) = static_cast<int32_t>(a.raw());
  hil_var(a)->CLASS = (s && entity_kind(s) == BLOCKDATA_KIND) ? CLASS_EXT_DEF : CLASS_EXT_MDEF;
  hil_var(a)->h.DictType = DT_COMMON;
  hil_var(a)->h.DictSize = static_cast<uint32_t>(sym_word(k, common_f::size));
  bool is_volatile = sym_bits(k, common_f::common_attrs) & VOLATILE_COMMON;
  if (is_volatile) hil_var(a)->Flags |= HV_IsVolatile;
  // An aggregate owns its members, never a chain of its own members'
  // siblings: start with an empty chain.
  hil_var(a)->CharLength = 0;

  std::vector<EntityId> cells;  // newest first, as the member cells are
  uint32_t last = 0;
  // Makes v's entry if needed and moves it to the end of the block's chain. The walk below can
  // reach a variable several times, once for each block member of its equivalence group, hence the
  // search of cells.
  auto treat = [&](EntityId v, bool from_equiv) {
    if (!v || entity_kind(v) != VARIABLE_KIND) return;
    for (EntityId c : cells)
      if (c == v) return;  // a variable is placed once
    cells.insert(cells.begin(), v);
    HilDictId d(static_cast<uint32_t>(sym_word(v, var_f::hil_dict)));
    if (!d) d = gen_variable(v, CLASS_EXT_MDEF);
    d = HilDictId(static_cast<uint32_t>(sym_word(v, var_f::hil_dict)));
    if (!d) return;
    chain_append(a, d, &last, s ? HilDictId(static_cast<uint32_t>(get_hil_dict(s))) : HilDictId());
    hil_var(d)->Offset = static_cast<uint32_t>(sym_word(v, var_f::offset));
    hil_var(d)->Flags |= HV_IsComponent;
    if (is_volatile) hil_var(d)->Flags |= HV_IsVolatile;
    // Marks variables that are in the block through an equivalence alone. A true block member can
    // also arrive by way of the group's list, so the IN_COMMON bit is tested as well.
    if (from_equiv && !(sym_bits(v, var_f::variable_attrs) & IN_COMMON)) hil_var(d)->Flags |= HV_IsCommonEquiv;
    if (sym_bits(v, var_f::variable_attrs) & POINTER_OBJECT) {
      uint32_t data = hil_var(d)->ShadowVar;
      // The pointer itself is the block's member. The data variable behind it has no place in the
      // block, so it is taken off its chain and given to the procedure.
      if (data && hilVar(data) && s) {
        HilDictId proc(static_cast<uint32_t>(get_hil_dict(s)));
        if (proc && proc.raw() != data) {
          chain_unlink(HilDictId(data), proc);
          hilVar(data)->Owner = proc.raw();
          link_scope_child(HilDictId(data), s);
        }
      }
    }
  };
  for (EntityId cell = sym_ent(k, common_f::object_list); cell; cell = sym_ent(cell, list_f::next)) {
    EntityId m = sym_ent(cell, list_f::symbol_reference);
    if (!m) continue;
    EntityId q = sym_ent(m, var_f::related_equiv);
    if (q) {
      for (EntityId it = sym_ent(q, equiv_f::item_list); it; it = sym_ent(it, list_f::next))
        treat(sym_ent(it, list_f::symbol_reference), true);
      // Does nothing when the group's list already held m, and places it otherwise.
      treat(m, false);
    } else {
      treat(m, false);
    }
  }
  auto entry = [](EntityId v) { return HilDictId(static_cast<uint32_t>(sym_word(v, var_f::hil_dict))); };
  // Every ordered pair is tested, so each variable's set is filled from its own side. Block and
  // members are then entered in each other's sets, and the block in its own.
  for (EntityId x : cells) {
    for (EntityId y : cells)
      if (storage_overlaps(x, y)) note_storage_overlap(entry(y).raw(), entry(x), 1, a);
    note_storage_overlap(entry(x).raw(), a, 1, a);
    note_storage_overlap(a.raw(), entry(x), 1, a);
  }
  note_storage_overlap(a.raw(), a, 1, a);
}

// ---------------------------------------------------------------------------
// EQUIVALENCE groups.

int32_t gen_equivalence(EntityId q, EntityId s, uint8_t c) {
  if (int32_t have = sym_word(q, equiv_f::hil_dict)) return have;
  // A group tied to a COMMON block gets no aggregate of its own: gen_common_block places its
  // variables in the block.
  if (!sym_word(q, equiv_f::count) || sym_word(q, equiv_f::related_common)) return 0;
  EntityId owner = entity_owner(q);
  if (owner && entity_kind(owner) == MODULE_KIND) return 0;
  HilDictId e = hilCreateProcVar(hilCreateName(""));
  hilRenameVar(e, "EQ");
  sym_word(q, equiv_f::hil_dict) = static_cast<int32_t>(e.raw());
  uint32_t attrs = sym_bits(q, equiv_f::equiv_attributes);
  // One static member makes the whole group static, since its members share the same bytes.
  uint8_t cls = (attrs & CONTAINS_STATIC) ? static_cast<uint8_t>(CLASS_STATIC) : c;
  hil_var(e)->CLASS = cls;
  if (cls == CLASS_AUTO && s) hil_var(e)->Owner = static_cast<uint32_t>(get_hil_dict(s));
  link_scope_child(e, s);
  hil_var(e)->h.DictSize = static_cast<uint32_t>(sym_word(q, equiv_f::size));
  hil_var(e)->h.DictType = DT_EQUIVALENCE;
  hil_var(e)->CharLength = 0;

  std::vector<EntityId> items;
  uint32_t last = 0;
  for (EntityId it = sym_ent(q, equiv_f::item_list); it; it = sym_ent(it, list_f::next)) {
    EntityId v = sym_ent(it, list_f::symbol_reference);
    if (!v || entity_kind(v) != VARIABLE_KIND) continue;
    // A repeated variable is skipped; appending it again would move it from its place to the end
    // of the chain.
    bool seen = false;
    for (EntityId x : items) seen = seen || x == v;
    if (seen) continue;
    items.push_back(v);
    gen_variable(v, cls);
    HilDictId d(static_cast<uint32_t>(sym_word(v, var_f::hil_dict)));
    if (!d) continue;
    // gen_variable may have left the entry on a scope's chain, so it is moved to the group's chain
    // here.
    chain_append(e, d, &last, s ? HilDictId(static_cast<uint32_t>(get_hil_dict(s))) : HilDictId());
    hil_var(d)->Offset = static_cast<uint32_t>(sym_word(v, var_f::equiv_offset));
    hil_var(d)->Flags |= HV_IsComponent;
  }
  auto entry = [](EntityId v) { return HilDictId(static_cast<uint32_t>(sym_word(v, var_f::hil_dict))); };
  // With FUNCTION_EQUIV every pair of members counts as overlapping, without a look at offsets or
  // lengths.
  bool all = attrs & FUNCTION_EQUIV;
  for (EntityId x : items) {
    if (!entry(x)) continue;
    for (EntityId y : items)
      if (entry(y) && (all || storage_overlaps(x, y))) note_storage_overlap(entry(y).raw(), entry(x), 2, e);
    note_storage_overlap(entry(x).raw(), e, 2, e);
    note_storage_overlap(e.raw(), entry(x), 2, e);
  }
  note_storage_overlap(e.raw(), e, 2, e);
  return static_cast<int32_t>(e.raw());
}
