// Data references: names, subscripts, substrings and structure components,
// and the member variables that stand for components.
#include <cstdio>
#include <cstring>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "parser/astnodes.h"
#include "sema/entity.h"
#include "sema/fold/wordforms.h"
#include "sema/symtab.h"
#include "support/interr.h"

namespace {

// The entry of a referenced entity, made now for a module entity.
uint32_t referenced_entry(EntityId e) {
  // Procedures go through proc_entry, without the on-demand step for module entities below.
  int k = entity_kind(e);
  if (k == FUNCTION_KIND || k == SUBROUTINE_KIND || k == ENTRY_KIND || k == EXTERNAL_KIND) return proc_entry(e);
  int32_t d = get_hil_dict(e);
  if (!d && e.v < 0) {
    gen_use_entry(e, current_scope());
    // Asked for again instead of using the result of gen_use_entry, which can be 0 or an entity
    // kind even when the entry now exists.
    d = get_hil_dict(e);
  }
  if (!d) gen_null_di();
  return static_cast<uint32_t>(d);
}

// Literals have dictionary entries as well, and the variable fields may not be read from those.
bool is_variable_entry(uint32_t d) {
  HilDict* e = d ? hilDict(d) : nullptr;
  return e && e->DictKind == DICT_KIND_VARIABLE;
}

// Reads or addresses var through the pointer value ptr. Type and rank are those of var, the object
// reached, not those of the pointer.
HilTextId indirection(int want_ref, uint32_t var, HilTextId ptr, int32_t token) {
  HilTextId t = NewTextAt(0, want_ref ? OP_L_INDIRECT : OP_R_INDIRECT, token);
  tx_set(t, OPX_VAR, var);
  tx_set(t, OPX_PTR, ptr);
  HilDict* e = hilDict(var);
  tx_set_type(t, e->DictType, e->DictRank);
  return t;
}

bool is_val(uint32_t op) { return op == OP_L_VAL || op == OP_R_VAL; }
bool is_sub(uint32_t op) { return op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT; }
bool is_ind(uint32_t op) { return op == OP_L_INDIRECT || op == OP_R_INDIRECT; }

// Turns an address form into the value form of the same reference. Operators outside the three
// listed come back unchanged.
uint32_t r_form(uint32_t op) {
  switch (op) {
    case OP_L_VAL: return OP_R_VAL;
    case OP_L_INDIRECT: return OP_R_INDIRECT;
    case OP_L_SUBSCRIPT: return OP_R_SUBSCRIPT;
    default: return op;
  }
}

// The declared dimensions of an entity, first declared dimension first.
int dims_of(EntityId e, EntityId* dims, int max) {
  int n = 0;
  // At most max dimensions are stored, and the result counts the stored ones, so it can be lower
  // than the declared rank.
  for (EntityId d = sym_ent(e, var_f::dimension_list); d && n < max; d = sym_ent(d, dim_f::next)) dims[n++] = d;
  return n;
}

// Subscripts are translated as dereferenced values and with INTEGER(4), type kind 260, as the
// wanted type.
HilTextId subscript_value(int32_t node) { return ExprAstToHil(node, 0, 1, 260); }

// Gives an immediate for a constant bound and the null text for anything else, including a missing
// dimension. A section built from a null text has that end left open.
HilTextId declared_bound(EntityId dim, bool lower) {
  if (!dim) return HilTextId(0);
  uint32_t a = sym_bits(dim, dim_f::attrs);
  if (lower && (a & LOWER_IS_CONSTANT)) return NewIntImmediate(sym_word(dim, dim_f::constant_lower_bound));
  if (!lower && (a & UPPER_IS_CONSTANT)) return NewIntImmediate(sym_word(dim, dim_f::constant_upper_bound));
  return HilTextId(0);
}

HilTextId section_of(HilTextId start, HilTextId end, HilTextId step) {
  HilTextId s = hilCreateText(0, OP_SECTION);
  tx_set(s, OPX_SEC_EXTENT, 0u);
  tx_set(s, OPX_SEC_START, start);
  tx_set(s, OPX_SEC_END, end);
  tx_set(s, OPX_SEC_STEP, step);
  tx_set_type(s, DT_NULL, 0);
  return s;
}

// Trailing word of a subscript item: the word after its indexes.
uint32_t& sub_tail(HilTextId t) {
  // The word holds 1 for a subscript made up for a whole array and 0 for one written in the
  // source; MergeSubscripts adds them. Its place depends on OPX_COUNT, so the item must have been
  // created with its final number of indexes.
  uint32_t n = tx_op(t, OPX_COUNT);
  return hilTxOpnds(hilText(t.raw()))[OPX_FIRST + n];
}

// Writes a bare array name as a subscript that covers it. For A(10,20) index 0 becomes 1:20:1 and
// index 1 becomes 1:10:1, since indexes run from the last declared dimension to the first. From
// item only the variable and the type are used.
HilTextId WholeArraySubscript(EntityId e, HilTextId item, int want_ref, int32_t token) {
  EntityId dims[16];
  int rank = sym_half(e, var_f::rank);
  int n = dims_of(e, dims, 16);
  if (n > rank) n = rank;
  HilTextId t = NewTextAt(static_cast<uint32_t>(n), want_ref ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT, token);
  for (int i = 0; i < n; ++i) {
    HilTextId s = section_of(declared_bound(dims[i], true), declared_bound(dims[i], false), NewIntImmediate(1));
    tx_set(t, OPX_FIRST + (n - 1 - i), s);
  }
  tx_set(t, OPX_VAR, tx_op(item, OPX_VAR));
  tx_set_type(t, tx_type(item), rank);
  sub_tail(t) = 1;
  return t;
}

// A reference that is already subscripted or goes through a pointer is left as it is.
bool NeedsWholeArraySubscript(HilTextId item, EntityId e) {
  return is_val(tx_opcode(item)) && e && entity_kind(e) == VARIABLE_KIND && sym_half(e, var_f::rank) != 0;
}

void MergeSubscripts(HilTextId t, HilTextId p, HilTextId q) {
  uint32_t nq = tx_op(q, OPX_COUNT), np = tx_op(p, OPX_COUNT);
  for (uint32_t i = 0; i < nq; ++i) tx_set(t, OPX_FIRST + static_cast<int>(i), tx_op(q, OPX_FIRST + static_cast<int>(i)));
  for (uint32_t i = 0; i < np; ++i)
    tx_set(t, OPX_FIRST + static_cast<int>(nq + i), tx_op(p, OPX_FIRST + static_cast<int>(i)));
  uint32_t sum = sub_tail(q) + sub_tail(p);
  sub_tail(t) = sum;
}

HilDescId CopyArrayDesc(uint32_t desc) {
  HilArrayDesc* a = hil_array_desc(desc);
  int rank = a->Rank;
  uint32_t size = a->h.DescSize;
  HilDescId c = hilCreateArrayDesc(size, rank);
  // The source pointer is taken again after the creation, which may have moved the descriptors;
  // the bounds are then copied item by item.
  a = hil_array_desc(desc);
  HilArrayDesc* n = hil_array_desc(c.raw());
  n->Flags = a->Flags;
  n->RelativeVO = a->RelativeVO;
  n->Typedef = a->Typedef;
  for (int i = 0; i < rank; ++i) hilBoundItems(n)[i] = hilBoundItems(a)[i];
  return c;
}

// Gives the shape of a component taken over a whole array of structures. A scalar component takes
// over the parent's shape; an array component has its dimensions joined with the parent's.
uint32_t MemberArrayDesc(uint32_t parent_desc, uint32_t tmpl) {
  HilVariable* t = hilVar(tmpl);
  if (t->h.DictRank == 0) {
    HilDescId c = CopyArrayDesc(parent_desc);
    if (hilVar(tmpl)->h.DictType == DT_DERIVED_TYPE) hil_array_desc(c.raw())->Typedef = hilVar(tmpl)->Descriptor;
    return c.raw();
  }
  HilArrayDesc* p = hil_array_desc(parent_desc);
  // A parent with a rank but no known size is not joined: the member keeps the component's own
  // shape. DataRefToHil recognizes this case by comparing the member's rank with the number of
  // subscripts.
  if (p->Rank && p->h.DescSize == 0) return hilVar(tmpl)->Descriptor;
  uint32_t tdesc = hilVar(tmpl)->Descriptor;
  HilArrayDesc* td = hil_array_desc(tdesc);
  int tr = td->Rank, pr = p->Rank;
  uint16_t flags = static_cast<uint16_t>(td->Flags | p->Flags);
  HilDescId c = hilCreateArrayDesc(0, tr + pr);
  HilArrayDesc* n = hil_array_desc(c.raw());
  td = hil_array_desc(tdesc);
  p = hil_array_desc(parent_desc);
  // Component bounds come before parent bounds, in the order MergeSubscripts uses for the indexes.
  // A rank 1 component in a rank 2 array gives rank 3, with the component in item 0 and the parent
  // in items 1 and 2.
  for (int i = 0; i < tr; ++i) hilBoundItems(n)[i] = hilBoundItems(td)[i];
  for (int i = 0; i < pr; ++i) hilBoundItems(n)[tr + i] = hilBoundItems(p)[i];
  n->Flags = flags;
  n->Typedef = tdesc;
  // With a deferred shape in either part, size and origin stay unset. Otherwise the size is the
  // parent's, and the two origins add up: -8 and -120 give -128, and a missing one counts as 0.
  if (!(flags & HD_IS_DEFERRED_SHAPE)) {
    n->h.DescSize = p->h.DescSize;
    int known = 0, k2 = 0;
    int32_t a = td->RelativeVO ? GetIntVal(HilTextId(td->RelativeVO), &known) : 0;
    int32_t b = p->RelativeVO ? GetIntVal(HilTextId(p->RelativeVO), &k2) : 0;
    uint32_t vo = NewIntImmediate(a + b).raw();
    hil_array_desc(c.raw())->RelativeVO = vo;
  }
  return c.raw();
}

}  // namespace

// Members are kept flat under the outermost structure. Since A%B is itself owned by A, one step up
// is enough, and A%B%C becomes a child of A too. A shadow variable stands for data behind a
// pointer and owns its members itself.
HilDictId MemberOwner(HilDictId var) {
  if (is_shadow_name(var.raw())) return var;
  uint32_t owner = hil_var(var)->Owner;
  if (owner && hilDict(owner)->DictType == DT_DERIVED_TYPE) return HilDictId(owner);
  return var;
}

// Keeps the children sorted by ascending offset. A member whose offset is already present goes
// behind the ones that have it: adding offset 4 to 0, 4, 8 places it just before 8.
void InsertChildByOffset(HilDictId owner, HilDictId member) {
  HilVariable* o = hil_var(owner);
  uint32_t off = hil_var(member)->Offset;
  uint32_t prev = 0, cur = o->CharLength;  // FirstChild
  while (cur && hilVar(cur)->Offset <= off) {
    prev = cur;
    cur = hilVar(cur)->Next;
  }
  hil_var(member)->Next = cur;
  if (prev) hilVar(prev)->Next = member.raw();
  else hil_var(owner)->CharLength = member.raw();
}

HilDictId EnclosingCommon(HilDictId var) {
  uint32_t o = hil_var(var)->Owner;
  while (o && hilDict(o)->DictType == DT_DERIVED_TYPE) o = hilVar(o)->Owner;
  // Gives 0 if the outermost owner is not a common block or there is no owner.
  return HilDictId(o && hilDict(o)->DictType == DT_COMMON ? o : 0);
}

// Finds or makes the variable that stands for one component of one particular parent. Its type
// comes from the component, and its class, storage and volatility from the parent's data variable.
// A POINTER component yields a pair: the pointer member and a shadow for its target.
HilDictId ComponentMemberVar(HilDictId parent, HilDictId component) {
  uint32_t v = parent.raw(), t = component.raw();
  // The parent's data variable and the component's type model.
  uint32_t data = v;
  if (hilDict(v)->DictType == DT_POINTER && hilVar(v)->ShadowVar) data = hilVar(v)->ShadowVar;
  // True as well when the parent is already the shadow of a pointer, that is, when the data is
  // reached through an address known only at run time.
  bool pointer_parent = data != v || (is_shadow_name(v) && hilVar(v)->ShadowVar);
  uint32_t model = t;
  bool pointer_comp = hilDict(t)->DictType == DT_POINTER;
  if (pointer_comp && hilVar(t)->ShadowVar) model = hilVar(t)->ShadowVar;
  const char* tname = hilName(hilVar(t)->Name);
  const char* pct = tname ? strchr(tname, '%') : nullptr;
  char name[1024];
  // The component's name from its first % on is put behind the parent's: parent A%B and component
  // T%X give A%B%X. A component name without a % is appended whole.
  snprintf(name, sizeof name, "%s%s", hilName(hilVar(data)->Name), pct ? pct : (tname ? tname : ""));
  uint32_t owner = pointer_parent ? data : MemberOwner(HilDictId(data)).raw();
  HilDictId found = hilFindVar(name);
  // Later references to the same component come back to the same variable. The owner is compared
  // too, because an equal name under another owner is a different object.
  if (found.raw() && hil_var(found)->Owner == owner) return found;

  uint32_t m = hilCreateProcVar(hilCreateName(name)).raw();
  HilVariable* mv = hilVar(m);
  HilVariable* mt = hilVar(model);
  HilVariable* tv = hilVar(t);
  HilVariable* dv = hilVar(data);
  mv->h.DictType = mt->h.DictType;
  // Copied for character types alone; in other types this field is the head of a chain of
  // children, and copying it would hang the model's children on the new member.
  if (mt->h.DictType == DT_FORTRAN_CHARACTER || mt->h.DictType == DT_FORTRAN_BYTE) mv->CharLength = mt->CharLength;
  // Offsets count from the owner. With the parent at 100 and the component at 8 the member lies at
  // 108, but behind a pointer it is just 8, counted from the target's start.
  mv->Offset = tv->Offset + (pointer_parent ? 0 : dv->Offset);
  mv->Descriptor = mt->Descriptor;
  mv->h.DictRank = mt->h.DictRank;
  mv->h.DictSize = mt->h.DictSize;
  mv->CLASS = dv->CLASS;
  mv->Owner = owner;
  mv->Flags |= HV_IsComponent;
  if (dv->Flags & HV_IsVolatile) mv->Flags |= HV_IsVolatile;
  mv->Flags |= tv->Flags & (HV_IsPadded | HV_IsPromoted);
  // A component of an array of structures is an array itself. A pointer component is handled
  // below, because its own shape is that of the target.
  if (hilVar(data)->h.DictRank && !pointer_comp && hilVar(data)->Descriptor) {
    uint32_t desc = MemberArrayDesc(hilVar(data)->Descriptor, model);
    HilArrayDesc* a = hil_array_desc(desc);
    hilVar(m)->Descriptor = desc;
    hilVar(m)->h.DictSize = a->h.DescSize;
    hilVar(m)->h.DictRank = a->Rank;
  }
  if (pointer_comp) {
    char sname[1100];
    snprintf(sname, sizeof sname, "<%s*>", name);
    uint32_t s = hilCreateProcVar(hilCreateName(sname)).raw();
    // The shadow is copied while the member still has the target's type and shape; only afterwards
    // is the member turned into the pointer. In the other order the shadow would describe the
    // pointer.
    copy_dict_var(HilDictId(m), HilDictId(s));
    hilVar(s)->Offset = 0;
    hilVar(s)->CLASS = CLASS_SHADOW;
    gen_unit.pointer_count++;
    hilVar(m)->h.DictType = DT_POINTER;
    // In an array of structures there is one pointer per element, so the member takes over the
    // parent's shape. Otherwise it is a scalar pointer of 4 bytes with a new descriptor.
    if (hilVar(data)->h.DictRank && !pointer_parent) {
      hilVar(m)->Descriptor = hilVar(data)->Descriptor;
      hilVar(m)->h.DictRank = hilVar(data)->h.DictRank;
      hilVar(m)->h.DictSize = hilVar(data)->h.DictSize;
    } else {
      hilVar(m)->h.DictRank = 0;
      hilVar(m)->h.DictSize = 4;
      HilDescId pd = hilCreatePointerDesc();
      hilDesc(pd.raw())->DescSize = 4;
      hilVar(m)->Descriptor = pd.raw();
    }
    hilVar(m)->ShadowVar = s;
    // The two refer to each other: the member leads to its target, and a shadow with its back link
    // counts as a pointer parent when a further component is taken from it.
    hilVar(s)->ShadowVar = m;
  }
  InsertChildByOffset(HilDictId(owner), HilDictId(m));
  gen_unit.local_set_count++;
  HilDictId common = EnclosingCommon(HilDictId(m));
  if (common.raw()) {
    // A member in a common block is noted as overlapping the block, itself and the reverse way
    // round, each pair once. The global counter moves only when the pair of member and block is
    // new.
    if (!storage_overlap_member(common.raw(), HilDictId(m), 1)) note_storage_overlap(common.raw(), HilDictId(m), 1, common);
    if (!storage_overlap_member(m, HilDictId(m), 1)) note_storage_overlap(m, HilDictId(m), 1, common);
    if (!storage_overlap_member(m, common, 1)) {
      note_storage_overlap(m, common, 1, common);
      gen_unit.global_var_count++;
    }
    // Off the owner's list, onto the head of the block's list.
    uint32_t o = hilVar(m)->Owner;
    if (o && hilVar(o)->CharLength == m) hilVar(o)->CharLength = hilVar(m)->Next;
    hilVar(m)->Next = hilVar(common.raw())->CharLength;
    hilVar(common.raw())->CharLength = m;
  }
  return HilDictId(m);
}

int32_t PointerTargetRank(HilTextId item) {
  uint32_t d = tx_op(item, OPX_VAR);
  // A pointer and its shadow are linked both ways, so the walk relies on reaching something that
  // is not a pointer; 16 steps are the limit if it does not.
  int guard = 0;
  while (d && hilDict(d)->DictType == DT_POINTER && hilVar(d)->ShadowVar && guard++ < 16) d = hilVar(d)->ShadowVar;
  return d ? hilDict(d)->DictRank : 0;
}

// A name becomes one of three things: an access through its integer pointer, an access through its
// POINTER to the shadow variable, or a plain reference to the variable itself. With deref off a
// POINTER stays the pointer.
HilTextId NameRefToHil(int32_t node, int want_ref, int deref, int32_t type_kind) {
  EntityId e = ast_symref(node);
  if (!e) gen_null_di();
  int32_t token = ast_f(node, AF_name_ast_token);
  uint32_t d = referenced_entry(e);
  uint32_t type;
  int32_t rank;
  EntityId intptr(0);
  if (entity_kind(e) == VARIABLE_KIND) {
    // A variable takes type and rank from the syntax node, other entities take them from their
    // dictionary entry.
    mark_referenced(d);
    type = FeTypeToHilType(ast_type_kind(node));
    rank = ast_rank(node);
    intptr = sym_ent(e, var_f::int_pointer);
  } else {
    type = hilDict(d)->DictType;
    rank = hilDict(d)->DictRank;
  }
  HilTextId t;
  if (intptr) {
    uint32_t p = referenced_entry(intptr);
    mark_referenced(p);
    t = indirection(want_ref, d, NewRVal(HilDictId(p)), token);
  } else if (is_variable_entry(d) && var_desc_kind(d) == DESC_KIND_POINTER && hilVar(d)->ShadowVar && deref) {
    uint32_t s = hilVar(d)->ShadowVar;
    t = indirection(want_ref, s, NewRVal(HilDictId(d)), token);
  } else {
    // A literal has no address, so it is always read as a value; when an address is wanted, that
    // value is wrapped with WrapLTemp.
    bool literal = hilDict(d)->DictKind == DICT_KIND_LITERAL;
    t = NewTextAt(0, want_ref && !literal ? OP_L_VAL : OP_R_VAL, token);
    tx_set(t, OPX_VAR, d);
    if (is_variable_entry(d) && var_desc_kind(d) == DESC_KIND_POINTER && hilVar(d)->ShadowVar)
      rank = hilDict(hilVar(d)->ShadowVar)->DictRank;
    tx_set_type(t, type, rank);
    if (want_ref && literal) return WrapLTemp(t);
  }
  // A conversion yields a new value, so it is not applied when an address is wanted or the pointer
  // itself is meant. A type_kind of 0 asks for none.
  if (!want_ref && deref && type_kind && type_kind != ast_type_kind(node)) t = ConvertText(t, type_kind, ast_rank(node));
  return t;
}

// Builds one subscript item whose base is either the variable itself or, for pointers, the target
// variable together with the value of the pointer in OPX_PTR.
HilTextId SubscriptedRefToHil(int32_t node, int want_ref, int deref, int32_t type_kind) {
  (void)deref;
  EntityId e = ast_symref(node);
  if (!e) gen_null_di();
  uint32_t d = referenced_entry(e);
  mark_referenced(d);
  int32_t name = ast_f(node, AF_subscripted_ref_ast_name);
  int32_t token = name ? ast_f(name, 3) : 0;
  uint32_t base = d;
  HilTextId base_ptr(0);
  EntityId intptr = entity_kind(e) == VARIABLE_KIND ? sym_ent(e, var_f::int_pointer) : EntityId(0);
  if (intptr) {
    uint32_t p = referenced_entry(intptr);
    mark_referenced(p);
    base_ptr = NewRVal(HilDictId(p));
  } else if (var_desc_kind(d) == DESC_KIND_POINTER && hilVar(d)->ShadowVar) {
    base = hilVar(d)->ShadowVar;
    base_ptr = NewRVal(HilDictId(d));
  }
  // Typed explicitly because an integer pointer is an integer variable by its own entry, while
  // here it serves as an address.
  if (base_ptr.raw()) tx_set_type(base_ptr, DT_POINTER, hilDict(base)->DictRank);
  int32_t list = ast_f(node, AF_subscripted_ref_ast_section_subscript_list);
  int declared = entity_kind(e) == VARIABLE_KIND ? sym_half(e, var_f::rank) : ast_list_count(list);
  // Subscripts beyond the declared rank are dropped by the test at the top of the walk, so the
  // item never gets more indexes than it was made for.
  int n = std::min(ast_list_count(list), declared);
  EntityId dims[16] = {};
  if (entity_kind(e) == VARIABLE_KIND) dims_of(e, dims, 16);
  HilTextId t = NewTextAt(static_cast<uint32_t>(n), want_ref ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT, token);
  tx_set(t, OPX_VAR, base);
  tx_set(t, OPX_PTR, base_ptr);
  tx_set_type(t, hilDict(base)->DictType, ast_rank(node));
  int i = 0;
  ast_list_walk(list, [&](int32_t s) {
    if (i >= n) return;
    HilTextId x;
    EntityId dim = i < 16 ? dims[i] : EntityId(0);
    if (ast_kind(s) == AST_SUBSCRIPT_TRIPLET) {
      int32_t lb = ast_f(s, AF_subscript_triplet_ast_lbound_expr), ub = ast_f(s, AF_subscript_triplet_ast_ubound_expr);
      int32_t st = ast_f(s, AF_subscript_triplet_ast_stride_expr);
      // A bound left out takes the declared one if that is constant: for A(10), A(:5) becomes
      // 1:5:1. If it is not constant, the section stays open at that end. A missing stride is 1.
      HilTextId a = lb ? subscript_value(lb) : declared_bound(dim, true);
      HilTextId b = ub ? subscript_value(ub) : declared_bound(dim, false);
      HilTextId c = st ? subscript_value(st) : NewIntImmediate(1);
      x = section_of(a, b, c);
    } else {
      x = subscript_value(s);
    }
    tx_set(t, OPX_FIRST + (n - 1 - i), x);
    ++i;
  });
  sub_tail(t) = 0;
  if (!want_ref && type_kind && type_kind != ast_type_kind(node)) t = ConvertText(t, type_kind, ast_rank(node));
  return t;
}

HilTextId SubstringToHil(int32_t node, int want_ref) {
  int32_t parent = ast_f(node, AF_substring_ast_parent_string);
  int32_t pair = ast_f(node, AF_substring_ast_substring_pair);
  // The parent string is translated as an address even when the substring is only read, because
  // OPX_CHAR_PTR takes the place of the string and not its contents.
  HilTextId p = ExprAstToHil(parent, 1, 1, 0);
  int32_t lb = pair ? ast_f(pair, AF_subscript_triplet_ast_lbound_expr) : 0;
  int32_t ub = pair ? ast_f(pair, AF_subscript_triplet_ast_ubound_expr) : 0;
  // A REAL bound (an extension the contexts accept) is truncated to
  // INTEGER(4), as a REAL subscript is.
  auto bound = [](int32_t b) {
    HilTextId v = LogicalToInteger(ExprAstToHilValue(b));
    // The type is held above the low eight bits and the kind below them: 260 is 1 * 256 + 4, type
    // 1 with kind 4.
    int32_t type = ast_type_kind(b) >> 8;
    if (type == TYPE_REAL || type == TYPE_COMPLEX) v = ConvertText(v, 260, tx_rank(v));
    return v;
  };
  HilTextId lo = lb ? bound(lb) : NewIntImmediate(1);
  HilTextId hi;
  if (ub) {
    hi = bound(ub);
  } else {
    EntityId e = ast_symref(node);
    // A string of assumed length without a length expression gets its upper bound from a LEN call
    // at run time; in other cases the length comes from the parent expression.
    if (e && entity_kind(e) == VARIABLE_KIND && !sym_word(e, var_f::expr_length) &&
        (sym_bits(e, var_f::variable_attrs) & ASSUMED_SIZE_STRING)) {
      HilTextId arg = NewRVal(HilDictId(static_cast<uint32_t>(get_hil_dict(e))));
      hi = NewIntrinsicCall(IF_F_LEN, 1, &arg);
    } else {
      hi = NewIntImmediate(SemExpGetLen(parent));
    }
  }
  HilTextId t = NewTextAt(0, want_ref ? OP_L_SUBSTRING : OP_R_SUBSTRING, span_left(ast_f(node, AF_substring_ast_span)));
  tx_set(t, OPX_CHAR_PTR, p);
  tx_set(t, OPX_LBOUND, lo);
  tx_set(t, OPX_UBOUND, hi);
  // A subscripted parent that is a section carries its rank over to the substring.
  tx_set_type(t, FeTypeToHilType(ast_type_kind(node)), tx_opcode(p) == OP_L_SUBSCRIPT ? tx_rank(p) : ast_rank(node));
  return t;
}

// Joins the parent reference P and the component reference Q into one reference to the member
// variable g. The forms of the two decide which item survives: a plain one is absorbed, two
// subscripts are merged, and a pointer on the way forces a separate base address.
HilTextId DataRefToHil(int32_t node, int32_t part, int deref, int want_ref) {
  int32_t ref = ast_f(node, AF_data_ref_ast_reference);
  EntityId comp = ast_symref(part);
  HilTextId P = ExprAstToHil(ref, want_ref, 1, 0);
  // The component's own type kind is passed, so that translating the part does not add a
  // conversion.
  HilTextId Q = ExprAstToHil(part, want_ref, 1, comp ? sym_word(comp, var_f::type_kind) : 0);
  int32_t name = ast_kind(part) == AST_SUBSCRIPTED_REF ? ast_f(part, AF_subscripted_ref_ast_name) : part;
  int32_t token = name ? ast_f(name, 3) : 0;
  // Q may be wrapped in a conversion; the component reference is inside.
  while (tx_opcode(Q) == OP_CONV) Q = HilTextId(tx_op(Q, OPX_1));
  // The member is made from the component's own dictionary entry: for a
  // POINTER component Q has been dereferenced and names the target's data
  // object, which has neither the pointer type nor the component's offset.
  uint32_t cd = comp ? static_cast<uint32_t>(get_hil_dict(comp)) : 0;
  if (!cd) cd = tx_op(Q, OPX_VAR);
  uint32_t g = ComponentMemberVar(HilDictId(tx_op(P, OPX_VAR)), HilDictId(cd)).raw();
  uint32_t s = hilDict(g)->DictType == DT_POINTER ? hilVar(g)->ShadowVar : 0;
  EntityId pe = ast_symref(ref);
  // A whole array in either part gets explicit sections first. For an array A, A%X(2) is then
  // handled as A(:)%X(2), and the merging below has indexes from both sides to work with.
  if (NeedsWholeArraySubscript(P, pe)) P = WholeArraySubscript(pe, P, want_ref, token);
  if (NeedsWholeArraySubscript(Q, comp)) Q = WholeArraySubscript(comp, Q, want_ref, token);
  uint32_t po = tx_opcode(P), qo = tx_opcode(Q);
  bool q_ind = is_ind(qo);
  // Tells a subscripted component reached through a pointer from an ordinary array component,
  // which has no base of its own.
  bool q_base = is_sub(qo) && tx_op(Q, OPX_PTR) != 0;
  uint32_t gtype = hilDict(g)->DictType;
  HilTextId R;
  if (is_val(po)) {
    if (is_val(qo) || (is_sub(qo) && !q_base)) {
      // A%X and A%V(J): Q already has the right type, rank and indexes, and only its variable must
      // change from the component of the type to the member of A.
      tx_set(Q, OPX_VAR, g);
      R = Q;
    } else if (is_sub(qo)) {
      // A%P(J) with P a pointer: the base is the value of the member pointer, and the indexes
      // apply to its target s.
      HilTextId pv = NewRVal(HilDictId(g));
      tx_set(Q, OPX_VAR, s);
      tx_set(Q, OPX_PTR, pv);
      R = Q;
    } else {
      // A%P without subscripts: this is the pointer itself for now, and the step at the end goes
      // through it to the target.
      tx_set(P, OPX_VAR, g);
      tx_set_type(P, gtype, tx_rank(P));
      R = P;
    }
  } else if (is_sub(po)) {
    bool p_base = tx_op(P, OPX_PTR) != 0;
    if (is_val(qo) || (q_ind && !p_base)) {
      // A(I)%X keeps the parent's indexes and gets the member's variable and type.
      tx_set(P, OPX_VAR, g);
      tx_set_type(P, gtype, tx_rank(P));
      R = P;
    } else if (q_ind) {
      // PA(I)%P: the element already needs a base pointer, so it is made an address and the member
      // pointer is loaded from there. The final step then dereferences the loaded value.
      hilChangeTxOpCode(P, OP_L_SUBSCRIPT);
      R = indirection(0, g, P, token);
    } else if (q_base && p_base) {
      // The element of an array of structures reached through a pointer
      // (PA(I)%P(J)): the base is the pointer component in the element
      // at PA(I)'s address, as in PA(I)%P.
      hilChangeTxOpCode(P, OP_L_SUBSCRIPT);
      HilTextId pv = indirection(0, g, P, token);
      tx_set(Q, OPX_PTR, pv);
      tx_set(Q, OPX_VAR, s);
      R = Q;
    } else if (q_base) {
      // The base is the pointer component of the element: its value is
      // the pointer.
      tx_set(Q, OPX_PTR, P);
      tx_set(Q, OPX_VAR, s);
      hilChangeTxOpCode(P, OP_R_SUBSCRIPT);
      tx_set(P, OPX_VAR, g);
      tx_set_type(P, gtype, tx_rank(P));
      R = Q;
    } else if (tx_rank(P) == 0 && hilDict(g)->DictRank == static_cast<int32_t>(tx_op(Q, OPX_COUNT))) {
      // An array component of an element of an array that a pointer
      // holds (PA(I)%V(J)) or of an assumed-shape dummy (P(I)%V(J)): the
      // member has the component's own shape, so it is subscripted from
      // the element's address, PA(I) or P(I).
      hilChangeTxOpCode(P, OP_L_SUBSCRIPT);
      tx_set(Q, OPX_VAR, g);
      tx_set(Q, OPX_PTR, P);
      R = Q;
    } else {
      // One merged subscript.
      uint32_t nq = tx_op(Q, OPX_COUNT), np = tx_op(P, OPX_COUNT);
      // For S(I)%C(J) the item has two indexes, J before I, and keeps the parent's operator and
      // base pointer. Its rank is the sum of both parts.
      HilTextId M = NewTextAt(nq + np, po, 0);
      tx_set(M, OPX_VAR, g);
      tx_set(M, OPX_PTR, tx_op(P, OPX_PTR));
      tx_set_type(M, gtype, ast_rank(part) + ast_rank(ref));
      MergeSubscripts(M, P, Q);
      R = M;
    }
  } else {
    if (!is_sub(qo)) {
      // PTR%X: the address of the structure stays, and the member's variable, with its offset,
      // picks out the component.
      tx_set(P, OPX_VAR, g);
      tx_set_type(P, gtype, tx_rank(P));
      R = P;
    } else {
      tx_set(Q, OPX_PTR, P);
      // For PTR%V(J) the indexes apply to the member at the structure's address. For a pointer
      // component they apply to its target s, and P is changed to load the member pointer first.
      tx_set(Q, OPX_VAR, q_base ? s : g);
      if (q_base) {
        tx_set(P, OPX_VAR, g);
        tx_set_type(P, gtype, tx_rank(P));
      }
      hilChangeTxOpCode(P, OP_R_INDIRECT);
      R = Q;
    }
  }
  if (deref && q_ind && s) {
    // The pointer is read even when the target is to be stored into, so R is turned into its value
    // form before it serves as the address; want_ref applies to the outer access alone.
    hilChangeTxOpCode(R, r_form(tx_opcode(R)));
    HilTextId w = indirection(want_ref, s, R, token);
    tx_set_type(w, hilDict(s)->DictType, ast_rank(part));
    R = w;
  }
  return R;
}
