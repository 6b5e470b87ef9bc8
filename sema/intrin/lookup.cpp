// The queries of the intrinsic table: default kinds, the specific chosen
// under the size and promotion options, names and the lookup of a name.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/intrin/intrinsic.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/options.h"

namespace {

// Turns a name into an intrinsic id by binary search, and picks within a table row the specific
// whose result and first argument suit the default kinds or the promotion settings. Types travel
// as one word, the type above the low byte and the kind in it, where DEFAULT_KIND is a placeholder
// that Check4Def replaces. An id is generic or names one specific of a row; specific_or_default
// brings both to a specific number. Searches within a row go through type_kinds_match.
constexpr int32_t LANGLVL_77STD_BIT = 0x100;
constexpr int32_t LANGLVL_STANDARD_BITS = 0x3;
constexpr size_t MAX_LOOKUP_LENGTH = 250;

int32_t raw_type(int32_t tk) { return tk >> 8; }
int32_t raw_kind(int32_t tk) { return tk & 0xff; }

// Default kinds resolved for the four types that have one; every other
// value (another type with 255 included) unchanged.
int32_t resolve_default(int32_t tk) {
  if (raw_kind(tk) != DEFAULT_KIND) return tk;
  switch (raw_type(tk)) {
    case TYPE_INTEGER:
    case TYPE_LOGICAL:
    case TYPE_REAL:
    // Only types Check4Def knows reach it, as it ends in a fatal error for others and a mere
    // comparison must not.
    case TYPE_COMPLEX: return Check4Def(tk);
    default: return tk;
  }
}

// The mask keeps a doubled kind from carrying into the type bits: kind 8 gives 16, kind 128 gives
// 0.
int32_t double_kind(int32_t tk) { return (tk & ~0xff) | ((raw_kind(tk) * 2) & 0xff); }

// The specific number an id stands for: its own, or the row's default for
// a generic id (-1 when the row has none).
int specific_or_default(int32_t id) {
  int n = intrinsic_specific_number(id);
  return n == INTRIN_GENERIC ? intrinsic_row_entry(intrinsic_row_of(id)).default_specific : n;
}

// The first specific of the row whose result and first argument match.
int first_matching_specific(int row, int32_t result, int32_t argument) {
  // Table order decides when several specifics match, which wildcard types and kinds make
  // possible.
  for (int k = 0; k < intrinsic_row_entry(row).specific_count; ++k) {
    const intrinsic_specific& s = intrinsic_specific_entry(row, k);
    if (type_kinds_match(s.result, result) && type_kinds_match(s.arguments[0], argument)) return k;
  }
  return -1;
}

// The name as written at a reference node.
const char* written_name(NodeId node) {
  NodeId name = node;
  switch (kind_of(node)) {
    case AST_NAME: break;
    case AST_SUBSCRIPTED_REF: name = get_field(node, FLD_subscripted_ref_ast_name); break;
    case AST_FUNCTION_REF: name = get_field(node, FLD_function_ref_ast_name); break;
    case AST_ENTITY_DECL: name = get_field(node, FLD_entity_decl_ast_name); break;
    default:
      printf("Type=%d\n", kind_of(node));
      fflush(stdout);
      fatal_error("Unknown type in Is_Intrinsic");
  }
  return token_text(get_field(name, FLD_name_ast_token));
}

bool is_external_word(const char* text) {
  const char* list = file_options.externals.value;
  if (!list) return false;
  size_t n = strlen(text);
  for (const char* p = list; *p;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    // Lengths are compared first, so SIN in the list does not match SINH; an empty word, left by
    // trailing blanks, is passed over.
    if (end > p && static_cast<size_t>(end - p) == n && memcmp(p, text, n) == 0) return true;
    p = end;
  }
  return false;
}

void check_language_level(int32_t id, NodeId node) {
  int32_t level = file_options.langlvl.value;
  bool std77 = (level & LANGLVL_77STD_BIT) != 0;
  bool standard = (level & LANGLVL_STANDARD_BITS) != 0;
  uint32_t f77, f90, flags;
  if (is_generic_intrinsic_id(id)) {
    flags = intrinsic_row_entry(intrinsic_row_of(id)).flags;
    f77 = INTR_F77;
    f90 = INTR_F90;
  } else {
    flags = intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id)).flags;
    f77 = INTR_SPEC_F77;
    f90 = INTR_SPEC_F90;
  }
  // One message at most, even when both levels refuse it; it shows the name from the node, so an
  // alias is reported as the user wrote it.
  if ((std77 && !(flags & f77)) || (standard && !(flags & f90)))
    log_about_insert(msg::K7266_USE_OF_INTRINSIC_IS_NOT, node, written_name(node));
}

}  // namespace

int32_t Check4Def(int32_t type_kind) {
  if (raw_kind(type_kind) != DEFAULT_KIND) return type_kind;
  int32_t base = type_kind & ~0xff;
  switch (raw_type(type_kind)) {
    case TYPE_INTEGER: return base | default_integer_kind;
    case TYPE_LOGICAL: return base | default_logical_kind;
    case TYPE_REAL:
    case TYPE_COMPLEX: return base | default_real_kind;
    default: fatal_error("Check4Def");
  }
}

int32_t type_kinds_match(int32_t a, int32_t b) {
  a = resolve_default(a);
  b = resolve_default(b);
  if (a == b) return 1;
  // Type 0 matches everything, and below kind 0 matches any kind of the same type. Matching is
  // therefore not transitive.
  if (raw_type(a) == 0 || raw_type(b) == 0) return 1;
  if (raw_type(a) != raw_type(b)) return 0;
  return raw_kind(a) == 0 || raw_kind(b) == 0 || raw_kind(a) == raw_kind(b);
}

int32_t scale_default_kind(int32_t type_kind) {
  int32_t kind = raw_kind(type_kind);
  switch (raw_type(type_kind)) {
    case TYPE_INTEGER:
    case TYPE_LOGICAL:
      // Table kinds assume a default of 4. With a default of 8, kind 4 becomes 8, and kind 8
      // becomes 16, which the next line caps at 8.
      kind = kind * default_integer_kind / 4;
      if (kind == 16) kind = 8;
      break;
    case TYPE_REAL:
    case TYPE_COMPLEX:
      kind = kind * default_real_kind / 4;
      if (kind == 32) kind = 16;
      break;
    default: return type_kind;
  }
  return (type_kind & ~0xff) | (kind & 0xff);
}

int32_t default_specific(int32_t id) {
  int row = intrinsic_row_of(id);
  int n = specific_or_default(id);
  if (n < 0) return id;
  const intrinsic_specific& s = intrinsic_specific_entry(row, n);
  int32_t a = Check4Def(s.arguments[0]), r = Check4Def(s.result);
  int32_t scaled_a = scale_default_kind(a), scaled_r = scale_default_kind(r);
  // When scaling moves neither word the number is kept without a search, which could stop at an
  // earlier specific that matches too.
  if (scaled_a == a && scaled_r == r) return make_intrinsic_id(row, n);
  int k = first_matching_specific(row, scaled_r, scaled_a);
  return make_intrinsic_id(row, k >= 0 ? k : n);
}

bool is_promoted_type_kind(int32_t type_kind) {
  int32_t type = raw_type(type_kind), kind = raw_kind(type_kind);
  if (type < 0 || type > 9) return false;
  int column = kind <= 16 ? autodbl_kind_column[kind] : 0;
  // Six columns per type: type 3, kind 8 (column 4) reads byte 22. Only bit 0 counts, so PAD alone
  // is not a promotion; kinds above 16 use column 0.
  return (autodbl_settings[type * 6 + column] & 1) != 0;
}

int32_t first_argument_type(int32_t id) {
  int n = specific_or_default(id);
  if (n < 0) return 0;
  return Check4Def(intrinsic_specific_entry(intrinsic_row_of(id), n).arguments[0]);
}

int32_t promote_intrinsic_specific(int32_t id, NodeId node) {
  int row = intrinsic_row_of(id);
  int n = specific_or_default(id);
  if (n < 0) return id;
  const intrinsic_specific& s = intrinsic_specific_entry(row, n);
  int32_t r = Check4Def(s.result), a = Check4Def(s.arguments[0]);
  // Result and argument are doubled independently, so the specific sought may differ from the old
  // one in just one of them.
  if (is_promoted_type_kind(r)) r = double_kind(r);
  if (is_promoted_type_kind(a)) a = double_kind(a);
  int k = first_matching_specific(row, r, a);
  if (k >= 0) return make_intrinsic_id(row, k);
  // Without a node the failure is silent; either way the caller gets its id back unchanged.
  if (!node.is_null()) log_about(msg::K5540_FUNCTION_CAN_NOT_BE_PROMOTED, node);
  return id;
}

const char* intrinsic_name(int32_t index) {
  return index >= 0 && index < INTRINSIC_NAMES ? intrinsic_name_table[index] : "";
}

int32_t lookup_intrinsic(int32_t name, NodeId node) {
  const char* text = name_id_text(name);
  size_t length = strlen(text);
  // With its terminator the copy takes at most 251 of the buffer's 256 bytes.
  if (length > MAX_LOOKUP_LENGTH) return 0;
  char buffer[256];
  memcpy(buffer, text, length + 1);
  // The external list and the table are both compared byte by byte, so folding must come before
  // either.
  if (!file_options.mixed.value)
    for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(tolower(static_cast<unsigned char>(buffer[i])));
  if (is_external_word(buffer)) return 0;

  int32_t id = 0;
  // The search relies on the table being in strcmp order.
  int low = 0, high = INTRINSIC_LOOKUPS - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = strcmp(buffer, intrinsic_lookup_table[middle].name);
    if (c == 0) {
      id = intrinsic_lookup_table[middle].id;
      break;
    }
    if (c < 0) high = middle - 1;
    else low = middle + 1;
  }
  if (id == 0) return 0;

  if (!is_generic_intrinsic_id(id)) {
    // The alias is followed before the level check, so the flags tested are those of the specific
    // finally meant.
    int32_t alias = intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id)).alias;
    if (alias != 0) id = alias;
  }
  if (!node.is_null()) check_language_level(id, node);
  // Generic ids leave here unpromoted.
  if (file_options.autodbl.value != 0 && !is_generic_intrinsic_id(id) &&
      is_promoted_type_kind(first_argument_type(id)))
    id = promote_intrinsic_specific(id, node);
  return id;
}
