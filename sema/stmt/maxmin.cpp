// References of the MAX and MIN families, which take any number of
// arguments: the keywords A1, A2, A3 ..., one type_kind common to all
// actuals, the specific whose first dummy has it, and the conversion of
// every actual to it.
#include <cstring>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/intrin/intrinsic.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "support/options.h"

using semexp::kind;
using semexp::type;
using semexp::type_kind;

namespace {

// Also the starting value of the common type_kind in resolve_max_min_ref, where it means that no
// typed actual has been met yet.
constexpr int32_t TK_TYPELESS = 2304;

const char* keyword_text(NodeId keyword) {
  NodeId name = get_field(keyword, FLD_keyword_arg_spec_ast_name);
  return token_text(get_field(name, FLD_name_ast_token));
}

// "a" followed by decimal digits, the first not "0"; k the number they
// read as (0 for none, capped far above any argument count).
bool keyword_form(const char* t, int64_t* k) {
  if (t[0] != 'a') return false;
  if (t[1] == '0') return false;
  int64_t v = 0;
  for (const char* p = t + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Digits past the cap are still validated but no longer added, so a very long keyword cannot
    // overflow v.
    if (v < 1000000) v = v * 10 + (*p - '0');
  }
  *k = v;
  // A bare "a" gets here with k = 0; the caller refuses it because k <= n holds for every n.
  return true;
}

// The kind and attribute test comes first, because intrin_id may only be read from an entity with
// the procedure layout. That one word yields both the table row and the number of the specific.
bool is_intrinsic_candidate(EntityId s) {
  if (!is_intrinsic_procedure(s)) return false;
  int32_t id = sym_word(s, proc_f::intrin_id);
  return !(intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id)).flags & INTR_SPEC_NAME_ONLY);
}

}  // namespace

// Kind 0 on either side matches every kind of the same type. The relation is not transitive:
// INTEGER of kind 0 agrees with INTEGER(4) and with INTEGER(8), which do not agree with each
// other.
int32_t type_kinds_agree(int32_t a, int32_t b) {
  if (a == b) return 1;
  return type_of(a) == type_of(b) && (kind_of(a) == 0 || kind_of(b) == 0) ? 1 : 0;
}

// Gives 0 when there is no dummy or the first one is not a variable.
int32_t first_dummy_type_kind(EntityId p) {
  EntityId c = sym_ent(p, proc_f::arg_list);
  if (!c) return 0;
  EntityId d = sym_ent(c, list_f::symbol_reference);
  EntityId v = d ? sym_ent(d, dummy_f::dummy_arg) : NO_ENTITY;
  if (!v || entity_kind(v) != VARIABLE_KIND) return 0;
  return sym_word(v, var_f::type_kind);
}

// Only step 4 rewrites the argument list, so a NO_ENTITY answer leaves the keyword wrappers in
// place.
EntityId resolve_max_min_ref(ListId args, EntityId x, EntityId default_specific, NodeId name) {
  // 1. Keywords.
  int64_t n = 0;
  bool has_a1 = false, has_a2 = false;
  std::vector<std::string> seen;
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) != AST_KEYWORD) {
      ++n;
      continue;
    }
    const char* t = keyword_text(e);
    int64_t k = 0;
    if (!keyword_form(t, &k)) return NO_ENTITY;
    // A keyword may not name a position already filled: in MAX(x, y, a2=z) n is 2 and k is 2, so
    // the reference fails.
    if (k <= n) return NO_ENTITY;
    has_a1 = has_a1 || strcmp(t, "a1") == 0;
    has_a2 = has_a2 || strcmp(t, "a2") == 0;
    for (const std::string& s : seen)
      if (s == t) return NO_ENTITY;
    seen.emplace_back(t);
  }
  // The first two arguments are required, later ones may have gaps: MAX(x, a2=y, a5=z) passes,
  // MAX(x, a3=y) does not.
  if (!(n >= 1 || has_a1) || !(n >= 2 || has_a2)) return NO_ENTITY;

  // 2. The common type_kind.
  int32_t common = TK_TYPELESS;
  for (LinkId l = list_first_link(args); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) == AST_KEYWORD) e = get_field(e, FLD_keyword_arg_spec_ast_actual_arg);
    if (kind(e) == AST_VAL_ARG || kind(e) == AST_REF_ARG) return NO_ENTITY;
    if (ast_kind_class(kind(e)) != AC_EXPR) return NO_ENTITY;  // an alternate return
    // t is the type the actual counts as, not always its own: a LOGICAL(4) counts as INTEGER(4).
    // The node itself is converted in step 4.
    int32_t t = type_kind(e);
    if (file_options.ctyplss.value && type(e) == TYPE_CHARACTER && is_character_constant(e))
      t = TK_TYPELESS;
    else if (type_of(t) == TYPE_LOGICAL)
      t = make_type_kind(TYPE_INTEGER, kind_of(t));
    else if (type_of(t) == TYPE_BYTE)
      t = 257;
    if (common == TK_TYPELESS) {
      common = t;
    } else if (t == common || t == TK_TYPELESS) {
    } else if (file_options.qvf77_intarg.value && type_of(t) == TYPE_INTEGER) {
      // The larger code wins: after INTEGER(4), 0x104, an INTEGER(8), 0x108, raises common to
      // 0x108 and logs K5510.
      if (t > common) {
        common = t;
        log_about(msg::K5510_ACTUAL_ARGUMENTS_DO_NOT_MATCH, name);
      }
    } else {
      common = ERROR_TYPE_CODE;
    }
  }
  if (common == ERROR_TYPE_CODE) return NO_ENTITY;

  // 3. The specific.
  EntityId s;
  if (common == TK_TYPELESS && default_specific) {
    s = default_specific;
    common = first_dummy_type_kind(default_specific);
  } else if (entity_kind(x) != LIST_KIND) {
    // With typeless actuals only, the specific's own first dummy decides, so the test below holds.
    if (common == TK_TYPELESS) common = first_dummy_type_kind(x);
    if (type_kinds_agree(first_dummy_type_kind(x), common)) s = x;
  } else {
    // 260 is 0x104, INTEGER(4).
    if (common == TK_TYPELESS) common = 260;
    // The first candidate that agrees is taken, so the order of the list matters when a kind is 0.
    for (EntityId c = x; c; c = sym_ent(c, list_f::next)) {
      EntityId cand = sym_ent(c, list_f::symbol_reference);
      if (cand && is_intrinsic_candidate(cand) && type_kinds_agree(first_dummy_type_kind(cand), common)) {
        s = cand;
        break;
      }
    }
  }

  // 4. The actuals in source order, each of the common type_kind.
  if (s) {
    for (LinkId l = list_first_link(args); l; l = link_next(l)) {
      NodeId e = link_element(l);
      if (kind(e) == AST_KEYWORD) {
        e = get_field(e, FLD_keyword_arg_spec_ast_actual_arg);
        // The wrapper is dropped from the list itself, so later readers see a plain positional
        // actual.
        set_link_element(l, e);
      }
      if (type_kind(e) != common) convert_actual_arg(e, common, -1);
    }
  }
  return s;
}
