// Intrinsic references: the result of a reference from its row and
// specific (or the row's result-type handler), the checks of its actuals
// against the specific, and the shape, byte-size and length queries that
// hand the row-specific part to the row's handlers.
#include "sema/intrin/intref.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/intrin/inttable.h"
#include "sema/intrin/intrinsic.h"
#include "sema/expr/nameref.h"
#include "sema/stmt/helpers.h"
#include "sema/stmt/semutl.h"
#include "sema/stmt/stmt.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

using semexp::kind;
using semexp::rank;
using semexp::symref;
using semexp::tkr;
using semexp::type;
using semexp::type_kind;

namespace {

// Works out what an intrinsic reference yields and whether its actuals are acceptable. The
// specific's id leads to a table row and a specific, and the actuals are arranged into a map with
// one slot per dummy, where 0 means absent. Intrinsic_Result builds a word of type, kind and rank
// from these and may fold the reference at once, leaving the literal on the procedure entity.
// Check_Args reports bad actuals against the same tables. The shape and length queries fill a map
// of their own and hand it to the row's handler, while the byte-size query measures an actual.
constexpr int32_t LANGLVL_77STD_BIT = 0x100;

bool std77() { return (file_options.langlvl.value & LANGLVL_77STD_BIT) != 0; }

// The type goes in bits 0 to 7, the kind in bits 8 to 15 and the rank in bits 16 to 31, so type 1,
// kind 4, rank 2 gives 0x00020401. A type_kind has type and kind the other way round, such as
// 0x104, and the two forms must not be mixed.
uint32_t make_tkr(int type, int kind, int rank) {
  return static_cast<uint32_t>(type & 0xff) | static_cast<uint32_t>(kind & 0xff) << 8 |
         static_cast<uint32_t>(rank & 0xffff) << 16;
}

const char* written_name(NodeId node) {
  return token_text(get_field(intrinsic_name_child(node), FLD_name_ast_token));
}

// Gives -1 for a type without a default kind option, CHARACTER included; callers then keep the
// kind they have or stop.
int32_t default_kind_of_type(int t) {
  switch (t) {
    case TYPE_INTEGER: return default_integer_kind;
    case TYPE_LOGICAL: return default_logical_kind;
    case TYPE_REAL:
    case TYPE_COMPLEX: return default_real_kind;
    default: return -1;
  }
}

// A type code of the table that names a type: not a copy of an actual's
// type, not the procedure dummy, not "any".
bool is_plain_code(int32_t code) { return code != 0 && code < INTR_ARG_TYPE_BASE && code != INTR_PROCEDURE_ARG; }

// The type and kind of the specific's result alone: flag 0x100000 gives
// the default kind of the type, CHARACTER of kind 3 or 4 becomes kind 1
// or 2.
int32_t specific_result_type_kind(const intrinsic_specific& s) {
  // A result code that copies an actual's type cannot be resolved without the actuals, so it gives
  // 0 here.
  if (!is_plain_code(s.result)) return 0;
  int32_t tk = Check4Def(s.result);
  if (s.flags & INTR_SPEC_DEFAULT_RESULT) {
    int32_t d = default_kind_of_type(type_of(tk));
    if (d > 0) tk = make_type_kind(type_of(tk), d);
  }
  if (type_of(tk) == TYPE_CHARACTER && (kind_of(tk) == 3 || kind_of(tk) == 4))
    tk = make_type_kind(TYPE_CHARACTER, kind_of(tk) - 2);
  return tk;
}

// Automatic promotion of a result word.
uint32_t promote_result(uint32_t word, const intrinsic_row& row, const intrinsic_specific& s) {
  if (file_options.autodbl.value == 0) return word;
  int t = static_cast<int>(word & 0xff), k = static_cast<int>((word >> 8) & 0xff);
  if (!is_promoted_type_kind(make_type_kind(t, k))) return word;
  // Without INTR_PROMOTE_RESULT the kind is doubled only if the specific's result and first
  // argument are both plain codes with different definitions. A promoted kind 4 then becomes 8,
  // while type and rank stay as they were.
  bool differs = is_plain_code(s.result) && is_plain_code(s.arguments[0]) &&
                 Check4Def(s.result) != Check4Def(s.arguments[0]);
  if (!(row.flags & INTR_PROMOTE_RESULT) && !differs) return word;
  return make_tkr(t, k * 2, static_cast<int>(word >> 16));
}

int32_t kind_from_kind_arg(int t, NodeId arg) {
  switch (t) {
    case TYPE_CHARACTER: return check_char_kind(arg);
    case TYPE_INTEGER:
    case TYPE_LOGICAL: return check_int_kind(arg);
    case TYPE_REAL: return check_real_kind(arg);
    case TYPE_COMPLEX: return check_complex_kind(arg, 0, 0);
    default: fatal_error("Intrinsic_Result: kind");
  }
}

bool is_default_kind(NodeId a) {
  int t = type(a), k = semexp::kind_byte(a);
  switch (t) {
    case TYPE_INTEGER:
    case TYPE_LOGICAL: return k == default_integer_kind;
    case TYPE_REAL:
    case TYPE_COMPLEX: return k == default_real_kind;
    case TYPE_CHARACTER: return k == 1;
    // Types without a default kind count as default, so they do not set off message 7269.
    default: return true;
  }
}

bool row_named(const intrinsic_row& r, const char* name) { return std::string_view(intrinsic_name(r.name)) == name; }

}  // namespace

NodeId intrinsic_name_child(NodeId node) {
  switch (kind(node)) {
    case AST_NAME: return node;
    case AST_FUNCTION_REF: return get_field(node, FLD_function_ref_ast_name);
    case AST_SUBSCRIPTED_REF: return get_field(node, FLD_subscripted_ref_ast_name);
    default:
      // The node kind is printed and flushed first, so that it is seen even though the next call
      // stops the compiler.
      printf("Type=%d\n", kind(node));
      fflush(stdout);
      fatal_error("Unknown type in Is_Intrinsic");
  }
}

EntityId intrinsic_function_of(NodeId node) {
  if (!node) return NO_ENTITY;
  int k = kind(node);
  // This test has to come before intrinsic_name_child, which stops the compiler for other node
  // kinds; here they simply give no entity.
  if (k != AST_NAME && k != AST_FUNCTION_REF && k != AST_SUBSCRIPTED_REF) return NO_ENTITY;
  EntityId e = symref(intrinsic_name_child(node));
  if (!e || entity_kind(e) != FUNCTION_KIND) return NO_ENTITY;
  if (!(sym_bits(e, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE)) return NO_ENTITY;
  return e;
}

void fill_intrinsic_arg_map(NodeId node, std::vector<int32_t>* map) {
  int32_t slots = INTRIN_ARG_MAP_SLOTS;
  bool has_args = kind(node) == AST_FUNCTION_REF || kind(node) == AST_SUBSCRIPTED_REF;
  if (has_args) {
    int32_t n = arrange_map_slots(node);
    // A reference may need more slots than the fixed number, so the map grows with it. It never
    // shrinks below INTRIN_ARG_MAP_SLOTS + 1, which lets callers index the fixed slots without a
    // size test.
    if (n > slots) slots = n;
  }
  map->assign(static_cast<size_t>(slots) + 1, 0);
  // A bare name has no actuals, and the map is left all zero.
  if (!has_args) return;
  arrange_actual_args(node, map->data());
  // The handlers read the actuals' TKR words: a %VAL or %REF actual is
  // given by its operand.
  for (int32_t& w : *map)
    if (w) w = unwrap_val_ref(NodeId::from_word(w)).word();
}

void Intrinsic_Result(int32_t* result, int32_t id, NodeId node) {
  *result = 0;
  // No id, or a generic id with no specific chosen yet, leaves the result word 0.
  if (id == 0 || is_generic_intrinsic_id(id)) return;
  const intrinsic_row& row = intrinsic_row_entry(intrinsic_row_of(id));
  const intrinsic_specific& s = intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id));
  // Without a node there are no actuals to consult, so the word comes from the specific alone,
  // with rank 0.
  if (!node) {
    int32_t tk = specific_result_type_kind(s);
    *result = static_cast<int32_t>(promote_result(make_tkr(type_of(tk), kind_of(tk), 0), row, s));
    return;
  }
  std::vector<int32_t> map;
  fill_intrinsic_arg_map(node, &map);
  uint32_t word;
  if ((row.flags & INTR_TYPE_HANDLER) && row.result_type) {
    word = static_cast<uint32_t>(row.result_type(map.data()));
    if (s.flags & INTR_SPEC_DEFAULT_RESULT) {
      int32_t d = default_kind_of_type(static_cast<int>(word & 0xff));
      // The mask clears just bits 8 to 15, so the handler's type and rank survive the change to
      // the default kind.
      if (d > 0) word = (word & 0xffff00ffu) | static_cast<uint32_t>(d) << 8;
    }
    word = promote_result(word, row, s);
  } else {
    // An elemental reference has the rank of its argument of the largest
    // rank (MERGE(1, K, M) is an array as K is).
    auto elemental_rank = [&]() {
      // Slot 0 is read in any case, the others up to the entity's argument count and within the
      // map. Scalars never raise the maximum, so ranks 0, 2, 0 give 2.
      int r = 0;
      EntityId f = intrinsic_function_of(node);
      int32_t n = f ? sym_half(f, proc_f::num_args) : 0;
      if (map[0]) r = rank(NodeId::from_word(map[0]));
      for (int32_t i = 1; i < n && i < static_cast<int32_t>(map.size()); ++i)
        if (map[static_cast<size_t>(i)] && rank(NodeId::from_word(map[static_cast<size_t>(i)])) > r)
          r = rank(NodeId::from_word(map[static_cast<size_t>(i)]));
      return r;
    };
    // A code from INTR_ARG_TYPE_BASE on means the type of an actual: base + 1 copies the word of
    // the actual in slot 1. If that actual is absent the word is 0.
    if (s.result >= INTR_ARG_TYPE_BASE && s.result < INTR_ARG_TYPE_BASE + INTRIN_MAX_KEYWORDS) {
      NodeId a = NodeId::from_word(map[static_cast<size_t>(s.result - INTR_ARG_TYPE_BASE)]);
      word = a ? tkr(a) : 0;
      // The copied word has the rank of that one actual, which may be a scalar beside arrays, so
      // an elemental row replaces it with the largest rank.
      if (a && (row.flags & INTR_ELEMENTAL))
        word = make_tkr(static_cast<int>(word & 0xff), static_cast<int>((word >> 8) & 0xff), elemental_rank());
    } else {
      int32_t tk = specific_result_type_kind(s);
      int r = (row.flags & INTR_ELEMENTAL) ? elemental_rank() : 0;
      word = make_tkr(type_of(tk), kind_of(tk), r);
    }
    // An explicit KIND argument decides the kind and bypasses automatic promotion, which applies
    // only in the other branch.
    if (row.kind_position >= 0 && map[static_cast<size_t>(row.kind_position)]) {
      int32_t k = kind_from_kind_arg(static_cast<int>(word & 0xff),
                                     NodeId::from_word(map[static_cast<size_t>(row.kind_position)]));
      word = (word & 0xffff00ffu) | static_cast<uint32_t>(k & 0xff) << 8;
    } else {
      word = promote_result(word, row, s);
    }
  }
  *result = static_cast<int32_t>(word);

  // The constant value slot of the procedure entity.
  EntityId f = symref(intrinsic_name_child(node));
  if (!f || entity_kind(f) != FUNCTION_KIND) return;
  // The slot belongs to the procedure entity, not to the node, so it is cleared before the early
  // returns below; otherwise a value from an earlier reference could be taken for this one's.
  sym_word(f, proc_f::equiv_head) = 0;
  // The type_kind is passed to the fold handler in a slot of the map itself. A row with more
  // keywords than that slot's index would have an actual overwritten, so it is not folded here.
  if (!(row.flags & INTR_FOLD_ON_REFERENCE) || !row.fold || row.keyword_count > INTRIN_MAP_TYPE_KIND_SLOT) return;
  int32_t n = SemExpGetExtent(node, 0);
  // An extent of zero or less is treated as one element.
  if (n <= 0) n = 1;
  int t = static_cast<int>(word & 0xff), k = static_cast<int>((word >> 8) & 0xff);
  // COMPLEX takes two parts of its kind, so ten elements of kind 8 need 160 bytes. The product is
  // 64 bits wide, and the limit of 1 << 24 is tested before it is narrowed to int32_t.
  int64_t bytes = int64_t{t == TYPE_COMPLEX ? 2 * k : k} * n;
  if (bytes <= 0 || bytes > (1 << 24)) return;
  ValueId at = get_value_table_space(static_cast<int32_t>(bytes));
  int32_t tk = make_type_kind(t, k);
  map[INTRIN_MAP_TYPE_KIND_SLOT] = tk;
  // The literal is attached only when the handler reports success; otherwise the slot stays 0 and
  // the reference remains an ordinary call.
  if (row.fold(map.data(), at.v, n)) set_sym_ent(f, proc_f::equiv_head, SemExpMakeLiteral(at, tk, k, node));
}

// A 0 means that this row cannot give a shape: the node is no intrinsic reference, the row is not
// foldable or has no shape handler, or the handler itself declined.
int32_t intrinsic_result_shape(NodeId node, expr_shape* shape) {
  EntityId f = intrinsic_function_of(node);
  if (!f) return 0;
  const intrinsic_row& row = intrinsic_row_entry(intrinsic_row_of(sym_word(f, proc_f::intrin_id)));
  if (!(row.flags & INTR_FOLDABLE) || !row.result_shape) return 0;
  std::vector<int32_t> map;
  fill_intrinsic_arg_map(node, &map);
  return row.result_shape(map.data(), shape) ? 1 : 0;
}

int32_t intrinsic_result_byte_size(NodeId node, int32_t* size) {
  EntityId f = intrinsic_function_of(node);
  if (!f) return 0;
  const intrinsic_row& row = intrinsic_row_entry(intrinsic_row_of(sym_word(f, proc_f::intrin_id)));
  std::vector<int32_t> map;
  fill_intrinsic_arg_map(node, &map);
  // TRANSFER takes its result type from MOLD, its second argument, so slot 1 is measured; for
  // other rows the first actual stands for the result. If the slot is empty, *size is left unset
  // and 0 returned.
  NodeId a = NodeId::from_word(map[row_named(row, "TRANSFER") ? 1 : 0]);
  if (!a) return 0;
  *size = SemExpGetByteSize(a);
  return 1;
}

int32_t intrinsic_result_length(NodeId node, int32_t* length) {
  EntityId f = intrinsic_function_of(node);
  if (!f) return 0;
  const intrinsic_row& row = intrinsic_row_entry(intrinsic_row_of(sym_word(f, proc_f::intrin_id)));
  // Both the flag and the handler must be there; without them *length is not touched.
  if (!(row.flags & INTR_LENGTH_HANDLER) || !row.result_length) return 0;
  std::vector<int32_t> map;
  fill_intrinsic_arg_map(node, &map);
  return row.result_length(map.data(), length) ? 1 : 0;
}

// Gives 0 once a mismatch ends the checking and otherwise 1 or the answer of the row's own
// handler. Several messages, such as 5551, 5510 and the FORTRAN 77 ones, are reported without
// ending it, so a result of 1 does not mean that nothing was logged.
int32_t Check_Args(NodeId node, int32_t id, int32_t* map) {
  int r = intrinsic_row_of(id);
  const intrinsic_row& row = intrinsic_row_entry(r);
  const intrinsic_specific& s = intrinsic_specific_entry(r, intrinsic_specific_number(id));
  // Positions are capped at the size of the specific's argument list, so further actuals of a long
  // argument list are not looked at in the numbered steps.
  int32_t positions = row.keyword_count < INTRIN_MAX_KEYWORDS ? row.keyword_count : INTRIN_MAX_KEYWORDS;

  // 1. Typeless actuals for dummies of any kind.
  for (int32_t i = 0; i < positions; ++i) {
    NodeId a = NodeId::from_word(map[i]);
    if (!a || type(a) != TYPE_TYPELESS || !is_plain_code(s.arguments[i])) continue;
    int32_t dt = Check4Def(s.arguments[i]);
    // Only a dummy that names a type but leaves its kind open (kind 0) is handled here, as it
    // gives the typeless actual no kind of its own.
    if (type_of(dt) == 0 || kind_of(dt) != 0) continue;
    int32_t target;
    if (type_of(dt) == TYPE_CHARACTER) {
      // 1281 is 0x501, CHARACTER of kind 1. It is set directly because default_kind_of_type has no
      // answer for CHARACTER.
      target = 1281;
    } else {
      int32_t d = default_kind_of_type(type_of(dt));
      if (d < 0) fatal_error("Unknown type in Check_Args");
      target = make_type_kind(type_of(dt), d);
    }
    check_arg_type_extension(a, target);
  }

  // 2. The name child (stops the compiler for other node kinds).
  intrinsic_name_child(node);

  // 3. INTENT(OUT) and INTENT(INOUT) actuals, and the kinds.
  for (int32_t i = 0; i < positions; ++i) {
    NodeId a = NodeId::from_word(map[i]);
    if (!a) continue;
    int32_t kw_flags = intrinsic_keyword_entry(r, i).flags;
    if (kw_flags & (INTR_KW_OUT | INTR_KW_INOUT)) {
      EntityId e = symref(a);
      if (!e || entity_kind(e) != VARIABLE_KIND) log_about(msg::K5551_ACTUAL_ARGUMENT_MUST_BE_OF, a);
    }
    int32_t code = s.arguments[i];
    if (!is_plain_code(code)) continue;
    // Codes 1281 to 1284 (0x501 to 0x504) all require kind 1, whatever their low byte says. A
    // required kind of 0 accepts any kind.
    int32_t required = (code >= 1281 && code <= 1284) ? 1 : kind_of(Check4Def(code));
    if (required == 0 || semexp::kind_byte(a) == required) continue;
    // With this option, a row whose arguments share a common kind gets a message on the whole
    // reference and the loop goes on; without it the first mismatch ends the check.
    if (file_options.qvf77_intarg.value && (row.flags & INTR_COMMON_KIND)) {
      log_about(msg::K5510_ACTUAL_ARGUMENTS_DO_NOT_MATCH, node);
    } else {
      log_about(msg::K5423_ACTUAL_ARGUMENT_TYPE_AND_KIND, a);
      return 0;
    }
  }

  // 4. Elemental references: the standard's restrictions and conformance.
  if (row.flags & INTR_ELEMENTAL) {
    std::vector<NodeId> present;
    for (int32_t i = 0; i < positions; ++i)
      if (map[i]) present.push_back(NodeId::from_word(map[i]));
    if (std77()) {
      for (NodeId a : present)
        if (rank(a) != 0) {
          log_about_insert(msg::K7267_ARRAY_VALUED_ACTUAL_ARGUMENTS, node, written_name(node));
          // One message per reference is enough, so the first array actual ends the loop.
          break;
        }
      if (row.kind_position >= 0 && (row.flags & INTR_F77) && map[row.kind_position])
        log_about_insert(msg::K7268_USING_THE_OPTIONAL_KIND_ACTUAL, NodeId::from_word(map[row.kind_position]),
                         written_name(node));
    }
    // Every pair is compared because scalars conform with any rank: for ranks 1, 0, 2 neighbours
    // alone would show no conflict, but the first and third do. Only ranks are compared, not
    // extents.
    for (size_t i = 0; i < present.size(); ++i)
      for (size_t j = i + 1; j < present.size(); ++j) {
        int ri = rank(present[i]), rj = rank(present[j]);
        if (ri != 0 && rj != 0 && ri != rj) {
          log_about(msg::K5541_ACTUAL_ARGUMENTS_TO_FUNCTION, node);
          return 0;
        }
      }
  }

  // 5. FORTRAN 77: default kinds.
  if (std77() && (row.flags & INTR_F77_DEFAULT_KIND)) {
    if (row_named(row, "CMPLX")) {
      NodeId x = NodeId::from_word(map[0]), y = NodeId::from_word(map[1]);
      // For CMPLX the rule is that X and Y agree with each other, so two actuals of the same
      // non-default kind pass without a message.
      if (x && y && type_kind(x) != type_kind(y)) log_about(msg::K7270_ACTUAL_ARGUMENTS_OF_DIFFERENT, node);
    } else {
      for (int32_t i = 0; i < positions; ++i)
        if (map[i] && !is_default_kind(NodeId::from_word(map[i]))) {
          log_about_insert(msg::K7269_PASSING_ACTUAL_ARGUMENTS_OF, node, written_name(node));
          break;
        }
    }
  }

  // 6. The row's own checks.
  if ((row.flags & INTR_CHECK_HANDLER) && row.check_args) return row.check_args(node, map);
  // Reached when the row has no check handler of its own; the general steps have then accepted the
  // reference.
  return 1;
}

// The return value is 1 in every case, so callers learn of a bad conversion only through what
// check_conversion does.
int32_t check_intrinsic_typeless_args(int32_t type_kind, int32_t length, NodeId node, int32_t mode) {
  EntityId f = intrinsic_function_of(node);
  if (!f) return 1;
  int32_t id = sym_word(f, proc_f::intrin_id);
  const intrinsic_specific& s = intrinsic_specific_entry(intrinsic_row_of(id), intrinsic_specific_number(id));
  std::vector<int32_t> map;
  fill_intrinsic_arg_map(node, &map);
  // Only actuals whose dummy has type code 0 are checked against the wanted type and length;
  // dummies with another code are passed over.
  for (int32_t i = 0; i < INTRIN_MAX_KEYWORDS; ++i)
    if (map[static_cast<size_t>(i)] && s.arguments[i] == 0)
      check_conversion(type_kind, length, map[static_cast<size_t>(i)], mode);
  return 1;
}

// Picks the same actual as intrinsic_result_byte_size, MOLD for TRANSFER and the first one
// otherwise, and the two must stay in step. An absent actual comes back as an empty node, so
// callers have to test the result.
NodeId intrinsic_result_source_arg(NodeId node) {
  EntityId f = intrinsic_function_of(node);
  if (!f) return NO_NODE;
  const intrinsic_row& row = intrinsic_row_entry(intrinsic_row_of(sym_word(f, proc_f::intrin_id)));
  std::vector<int32_t> map;
  fill_intrinsic_arg_map(node, &map);
  return NodeId::from_word(map[row_named(row, "TRANSFER") ? 1 : 0]);
}
