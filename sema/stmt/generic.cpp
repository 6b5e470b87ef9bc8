// Generic resolution: the specifics of a generic are tried in the order of
// its list, user specifics before intrinsic ones; typeless actuals choose
// the default intrinsic specific, an exact match breaks a tie among
// intrinsic specifics, and without a unique match the search goes on in
// the host's generic of the same name and then in the intrinsic generic of
// the name, which is merged into the user's generic.
#include "parser/nodes.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/intrin/intrinsic.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "support/options.h"

using semexp::kind;
using semexp::rank;
using semexp::symref;
using semexp::type;
using semexp::type_kind;

namespace {

// The intrin_id word of s packs both a table row and a specific number. It means something for
// intrinsic procedures only, so resolve_generic_ref tests is_intrinsic_procedure before coming
// here.
const intrinsic_specific& specific_entry_of(EntityId s) {
  int32_t id = sym_word(s, proc_f::intrin_id);
  return intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id));
}

uint32_t row_flags_of(EntityId s) {
  return intrinsic_row_entry(intrinsic_row_of(sym_word(s, proc_f::intrin_id))).flags;
}

bool is_typeless_actual(NodeId a) {
  // The class test comes first, so a label or other non-expression node is never asked for its
  // type. With ctyplss on, a character constant counts as typeless too.
  if (ast_kind_class(kind(a)) != AC_EXPR) return false;
  return type(a) == TYPE_TYPELESS || (file_options.ctyplss.value && is_character_constant(a));
}

// Every dummy of s fits the actual it was matched with.
bool dummies_fit(EntityId s, bool intrinsic) {
  // Works on the pairing in associated_actual, so match_args_to_dummies has to run before this. A
  // zero word means no actual was paired and the dummy is skipped; a negative word rejects the
  // specific.
  for (EntityId c = sym_ent(s, proc_f::arg_list); c; c = sym_ent(c, list_f::next)) {
    EntityId d = sym_ent(c, list_f::symbol_reference);
    int32_t w = sym_word(d, dummy_f::associated_actual);
    if (w == 0) continue;
    if (w < 0) return false;
    NodeId a = unwrap_val_ref(NodeId::from_word(w));
    if (sym_bits(d, dummy_f::dummy_arg_attrs) & ALT_RETURN) {
      if (kind(a) != AST_LABEL) return false;
      continue;
    }
    EntityId v = sym_ent(d, dummy_f::dummy_arg);
    // A dummy without a variable entity is taken as a dummy procedure, which only an actual that
    // names a procedure can fit.
    if (!v || entity_kind(v) != VARIABLE_KIND) {
      if (!names_procedure(a)) return false;
      continue;
    }
    if (kind(a) == AST_NAME && symref(a) && entity_kind(symref(a)) != VARIABLE_KIND) return false;
    if (kind(a) == AST_LABEL) return false;
    // Rank is compared for user specifics only, so an intrinsic specific may take an array where
    // its dummy is scalar.
    if (!intrinsic && rank(a) != sym_half(v, var_f::rank)) return false;
    // The specific is passed on for intrinsics alone, because actual_type_fits_dummy reads
    // intrinsic row flags through it.
    if (!actual_matches_dummy(a, v, intrinsic ? s : NO_ENTITY)) return false;
  }
  return true;
}

}  // namespace

bool is_character_constant(NodeId node) {
  return type(node) == TYPE_CHARACTER && SemExpGetLiteral(node, type_kind(node), -1) != NO_ENTITY;
}

EntityId resolve_generic_ref(NodeId name, ListId args, EntityId generic, EntityId first_cell) {
  int count = 0;
  EntityId result;
  bool intrinsic_part = false;
  EntityId cell = first_cell ? first_cell : sym_ent(generic, generic_f::specific_list);
  for (; cell; cell = sym_ent(cell, list_f::next)) {
    EntityId s = sym_ent(cell, list_f::symbol_reference);
    if (!s) continue;
    bool intrinsic = is_intrinsic_procedure(s);
    // Skipped before intrinsic_part is set, so such a cell does not open the intrinsic part of the
    // list.
    if (intrinsic && (specific_entry_of(s).flags & INTR_SPEC_NAME_ONLY)) continue;
    if (intrinsic && !intrinsic_part) {
      intrinsic_part = true;
      // One user match wins before any intrinsic specific is tried. Two user matches never get
      // here, since the second one leaves the loop with count 2.
      if (count == 1) break;
      count = 0;
      if (row_flags_of(s) & INTR_ANY_ARG_COUNT) {
        // A row with a free argument count is resolved by its own routine instead of by dummy
        // matching. If that fails, count is still 0 and the search moves on to the host.
        EntityId r = resolve_max_min_ref(args, cell, GenSym2DefaultSpecSym(generic), name);
        if (r) return r;
        break;
      }
      bool all_typeless = list_length(args) > 0;
      for (LinkId l = list_first_link(args); l && all_typeless; l = link_next(l))
        if (!is_typeless_actual(unwrap_actual(link_element(l)))) all_typeless = false;
      if (all_typeless) {
        // The default specific is taken without matching its dummies. Without a default, each
        // actual is checked against 260 (0x104, the value helpers.cpp names TK_INTEGER4) and
        // ordinary matching continues with this cell.
        EntityId d = GenSym2DefaultSpecSym(generic);
        if (d) {
          count = 1;
          result = d;
          break;
        }
        for (LinkId l = list_first_link(args); l; l = link_next(l))
          check_arg_type_extension(unwrap_actual(link_element(l)), 260);
      }
    }
    if (entity_kind(s) != SUBROUTINE_KIND && entity_kind(s) != FUNCTION_KIND && entity_kind(s) != ENTRY_KIND)
      continue;
    // More actuals than dummies cannot match; fewer are let through for match_args_to_dummies to
    // judge.
    if (list_length(args) > static_cast<uint32_t>(sym_half(s, proc_f::num_args))) continue;
    int32_t failure = 0, matched = 0;
    if (!match_args_to_dummies(args, sym_ent(s, proc_f::arg_list), &failure, &matched)) continue;
    if (!dummies_fit(s, intrinsic)) continue;
    if (count == 0) {
      result = s;
      count = 1;
    } else {
      count = 2;
      // Only the earlier match is tested for exactness. If it is exact it stays the result;
      // otherwise, and for any tie between user specifics, count stays 2 and this list yields
      // nothing.
      if (intrinsic_part && is_exact_match(result)) count = 1;
      break;
    }
  }
  if (count == 1) return result;
  EntityId host = sym_ent(generic, generic_f::host_generic);
  // The host's answer is final, so the merge below is reached only by a generic with no further
  // host.
  if (host && host != generic) return resolve_generic_ref(name, args, host, NO_ENTITY);
  // Defined operators and assignment have no intrinsic generic to merge
  // (and their records end before specific_index).
  int gk = entity_kind(generic);
  if (gk != GENERIC_PROCEDURE_KIND && gk != GENERIC_INTRINSIC_KIND) return NO_ENTITY;
  // A nonzero specific_index means the intrinsic generic is already part of this list, which also
  // ends the recursion started at the bottom.
  if (sym_word(generic, generic_f::specific_index) != 0) return NO_ENTITY;
  int32_t name_id = token_name_index(get_field(name, FLD_name_ast_token)).word();
  int32_t id = lookup_intrinsic(name_id, name);
  if (id == 0 || !is_generic_intrinsic_id(id)) return NO_ENTITY;
  // The tail must be read before enter_intrinsic appends to the list: its next cell is then the
  // first merged one, and the user specifics that have just failed are not tried again. An empty
  // list has no tail and starts at the head.
  EntityId tail = sym_ent(generic, generic_f::specific_list_tail);
  EntityId merged = enter_intrinsic(id, name_id, generic);
  if (!merged) return NO_ENTITY;
  // The merge is done once: a generic that still shows none is marked, so
  // that a second failure never merges again.
  if (sym_word(merged, generic_f::specific_index) == 0) sym_word(merged, generic_f::specific_index) = id;
  EntityId start = tail ? sym_ent(tail, list_f::next) : sym_ent(merged, generic_f::specific_list);
  if (!start) return NO_ENTITY;
  return resolve_generic_ref(name, args, merged, start);
}

int32_t actual_matches_dummy(NodeId a, EntityId v, EntityId s) {
  int32_t c = sym_word(v, var_f::type_kind);
  int32_t e = type_kind(a);
  // An unknown type on either side is accepted.
  if (e == 0 || c == 0) return 1;
  if (c == DERIVED_TYPE_CODE || e == DERIVED_TYPE_CODE) {
    if (c != DERIVED_TYPE_CODE || e != DERIVED_TYPE_CODE) return 0;
    // is_equiv_type stops with a fatal error on anything but derived types, hence the test above
    // that both sides are derived. SemExpCharLength supplies the actual's type entity here.
    return is_equiv_type(sym_ent(v, var_f::type), SemExpCharLength(a)) ? 1 : 0;
  }
  if (c == e) return 1;
  return actual_type_fits_dummy(a, v, s);
}

int32_t actual_type_fits_dummy(NodeId a, EntityId v, EntityId s) {
  int32_t at = type_kind(a);
  int atype = type_of(at), akind = kind_of(at);
  int32_t dt = sym_word(v, var_f::type_kind);
  int dtype = type_of(dt), dkind = kind_of(dt);
  bool ctyplss_char = file_options.ctyplss.value && at == 1281 && dtype != TYPE_DERIVED && is_character_constant(a);
  bool type_ok = dtype == 0 || atype == dtype ||
                 (file_options.intlog.value && ((atype == TYPE_INTEGER && dtype == TYPE_LOGICAL) ||
                                                (atype == TYPE_LOGICAL && dtype == TYPE_INTEGER))) ||
                 (atype == TYPE_TYPELESS && dtype != TYPE_DERIVED) || ctyplss_char ||
                 (dtype == TYPE_BYTE && (atype == TYPE_BYTE || at == 257 || at == 1025 || at == 1281)) ||
                 (atype == TYPE_BYTE && (dtype == TYPE_BYTE || ((dtype == TYPE_INTEGER || dtype == TYPE_LOGICAL ||
                                                                 dtype == TYPE_CHARACTER) &&
                                                                (dkind == 1 || dkind == 0))));
  if (!type_ok) return 0;
  // A dummy kind of 0 takes any kind. Under qvf77_intarg a common-kind intrinsic also takes a
  // smaller actual: kind 2 fits a dummy of kind 4, but kind 4 does not fit one of kind 2.
  bool kind_ok = dkind == akind || dkind == 0 || atype == TYPE_TYPELESS ||
                 (file_options.ctyplss.value && at == 1281 && dtype != TYPE_DERIVED) ||
                 (file_options.qvf77_intarg.value && s && (row_flags_of(s) & INTR_COMMON_KIND) && dkind >= akind);
  return kind_ok ? 1 : 0;
}

int32_t is_exact_match(EntityId specific) {
  for (EntityId c = sym_ent(specific, proc_f::arg_list); c; c = sym_ent(c, list_f::next)) {
    EntityId d = sym_ent(c, list_f::symbol_reference);
    int32_t w = sym_word(d, dummy_f::associated_actual);
    if (w <= 0 || (sym_bits(d, dummy_f::dummy_arg_attrs) & ALT_RETURN)) continue;
    NodeId a = unwrap_val_ref(NodeId::from_word(w));
    EntityId v = sym_ent(d, dummy_f::dummy_arg);
    if (!v || entity_kind(v) != VARIABLE_KIND || sym_half(v, var_f::rank) != rank(a)) continue;
    int32_t vt = sym_word(v, var_f::type_kind);
    // A dummy of kind 0 never spoils exactness unless the actual is typeless, even though the two
    // words differ.
    if (type_kind(a) != vt && (kind_of(vt) != 0 || type(a) == TYPE_TYPELESS)) return 0;
  }
  return 1;
}
