// Initial values and the values of named constants: who may be
// initialized, the value as a LITERAL entity in the variable's
// constant_value, and the old slash value lists as DATA statements.
#include <cstring>

#include "diag/msgnames.h"
#include "parser/spans.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/query.h"
#include "sema/expr/restrict.h"
#include "sema/spec/data.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/spec/wordforms.h"
#include "sema/spec/spec.h"
#include "sema/values.h"

using namespace declutil;

namespace {

bool is_character(int32_t tk) { return tk == make_type_kind(TYPE_CHARACTER, 1) || tk == make_type_kind(TYPE_CHARACTER, 2); }

// A CHARACTER*(*) named constant whose length its value gives.
bool takes_length_from_value(EntityId v) {
  return is_character(sym_word(v, var_f::type_kind)) && (vattrs(v) & ASSUMED_SIZE_STRING) && !(vattrs(v) & INITIALIZED);
}

void store_value(EntityId v, EntityId literal) {
  if (!literal) {
    // A CHARACTER*(*) named constant whose value was refused has no value
    // to take its length from: it gets length 0 (the translation would
    // otherwise ask LEN of it at run time, of a constant that has none).
    if (takes_length_from_value(v)) {
      sym_word(v, var_f::constant_length) = 0;
      clear_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
      if (sym_ent(v, var_f::dimension_list)) recompute_multipliers(v, 0, TokenId());
      sym_word(v, var_f::size) = 0;
    }
    int32_t size = sym_word(v, var_f::size);
    // No value of a size past the limit is built (its message is given).
    if (size < 0 || size > kMaxCompileTimeCharLength) size = 0;
    ValueId at = get_value_table_space(size);
    // The value of a refused initializer is zero, never what the space
    // held before (the bytes of the refused value itself, read as a huge
    // INTEGER by the bounds and DATA loops that use the constant).
    if (size > 0) memset(value_bytes(at), 0, static_cast<size_t>(size));
    literal = create_literal(0, sym_word(v, var_f::type_kind), at, size);
    set_sym_ent(v, var_f::constant_value, literal);
    return;
  }
  set_sym_ent(v, var_f::constant_value, literal);
  add_sym_bits(v, var_f::variable_attrs, INITIALIZED);
}

}  // namespace

int has_parameter_spec(int32_t list) {
  int found = 0;
  for_each_element_word(list, [&](int32_t spec) {
    if (node_kind(spec) == AST_PARAMETER) found = 1;
  });
  return found;
}

void check_initialization(EntityId v, int32_t expr, TokenId token) {
  uint32_t a = vattrs(v);
  const char* text = name_text_of(token);
  if (is_pointee(v)) return report_at_name(msg::POINTEE_MUST_NOT_BE_INITIALIZED, token, text);
  if (a & IS_DUMMY) return report_at_name(msg::K4037_DUMMY_ARGUMENT_MUST_NOT_BE, token);
  if (a & RESULT_OBJECT) return report_at_name(msg::K4038_FUNCTION_RESULT_MUST_NOT_BE, token);
  if (a & ALLOCATABLE_ARRAY) return report_at_name(msg::K4041_ALLOCATABLE_ARRAY_MUST_NOT_BE, token);
  if (a & POINTER_OBJECT) return report_at_name(msg::K4042_POINTER_OBJECT_MUST_NOT_BE, token);
  if (a & AUTOMATIC_OBJECT) return report_at_name(msg::K4043_AUTOMATIC_OBJECT_MUST_NOT_BE, token);
  if ((a & EXPLICITLY_CLASSED) && (a & AUTOMATIC_CLASS))
    return report_at_name(msg::K4413_MUST_NOT_BE_INITIALIZED, token, text);
  EntityId common = sym_ent(v, var_f::related_common);
  if (common) {
    int scope = entity_kind(current_scope());
    if (scope != BLOCKDATA_KIND && scope != MODULE_KIND)
      return report_at_name(msg::K4039_VARIABLE_IS_IN_OR_IS, token, text);
    if (scope == MODULE_KIND && (file_options.langlvl.value & 0x001))
      report_at_name(msg::K7338_INITIALIZATION_OF_A_NAMED, token);
    if (sym_bits(common, common_f::common_attrs) & BLANK_COMMON)
      return report_at_name(msg::K4040_OBJECT_IN_A_BLANK_COMMON, token);
  }
  store_value(v, eval_initializer(v, expr, token));
}

int set_parameter_value(EntityId v, int32_t expr, TokenId token) {
  if (sym_half(v, var_f::rank) != 0) {
    SRC_POS p = token.is_null() ? NO_POS : token_record(token).pos;
    spc_langlvl_check(8, 0, 1, p, p);
  }
  if (!expr) {
    report_at_name(msg::INITIALIZATION_EXPRESSION_IS_MISSING, token);
    return 0;
  }
  if (vattrs(v) & AUTOMATIC_OBJECT) {
    report_at_name(msg::K4048_THE_PARAMETER_ATTRIBUTE_MUST, token);
    return 0;
  }
  store_value(v, eval_initializer(v, expr, token));
  return 1;
}

EntityId eval_initializer(EntityId v, int32_t expr, TokenId token) {
  NodeId e = NodeId::from_word(expr);
  int32_t tk = sym_word(v, var_f::type_kind);
  // A value refused with a message of severity S (a CHARACTER value for
  // an INTEGER constant, 6031) gives the constant no value: its bytes read
  // as the constant's type would make a huge bound or DATA loop.
  int32_t severe = unit_msg_counts[SEV_S];
  // An array whose value the compiler cannot hold (its image is built
  // whole, in the value table and then in the object) stops the
  // compilation at its name, before the value is evaluated at all.
  bool long_string = is_character(tk) && sym_word(v, var_f::constant_length) > kMaxCompileTimeCharLength;
  if (sym_word(v, var_f::size) > kMaxCompileTimeValueBytes && !long_string) {
    report_at_name(msg::K5339_UNABLE_TO_CONTINUE_OUT_OF, token);
    return NO_ENTITY;
  }
  if (!SemExpCheckContext(e, 4, tk) || unit_msg_counts[SEV_S] != severe) return NO_ENTITY;
  bool assumed = takes_length_from_value(v);
  int32_t length = assumed ? -1 : sym_word(v, var_f::constant_length);
  // A value padded to a length that no compile-time value can take: the
  // length exceeds the limit, and the compilation cannot go on without the
  // memory for it.
  if (is_character(tk) && length > kMaxCompileTimeCharLength) {
    report_at_name(msg::K4012_CHARACTER_LENGTH_EXCEEDS_LIMIT, token);
    report_at_name(msg::K5339_UNABLE_TO_CONTINUE_OUT_OF, token);
    return NO_ENTITY;
  }
  if (!SemExpCheckValueForEntity(e, v, length, 4) || unit_msg_counts[SEV_S] != severe) return NO_ENTITY;
  int32_t third = assumed ? -1 : is_character(tk) ? sym_word(v, var_f::constant_length) : tk == make_type_kind(TYPE_BYTE, 1) ? 1 : 0;
  EntityId l = SemExpGetLiteral(e, tk, third);
  // An error reported during the evaluation leaves no value.
  if (l == error_symbol()) return NO_ENTITY;
  if (!l) {
    SemExpIsConstant(e);
    return NO_ENTITY;
  }
  bool scalar = SemExpIsScalar(e);
  if (assumed) {
    // The length comes first, so that a scalar value is spread once over
    // the elements at its own length.
    int32_t len = SemExpGetLen(e);
    sym_word(v, var_f::constant_length) = len;
    clear_sym_bits(v, var_f::variable_attrs, ASSUMED_SIZE_STRING);
    if (sym_ent(v, var_f::dimension_list)) recompute_multipliers(v, len, TokenId());
    if (scalar) l = SemExpReplicateLiteral(v, l);
    sym_word(v, var_f::size) = sym_word(l, lit_f::size);
    return l;
  }
  if (scalar && (sym_half(v, var_f::rank) == 0 || sym_ent(v, var_f::dimension_list))) l = SemExpReplicateLiteral(v, l);
  return l;
}

void spc_parameter_stmt_pass2(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_parameter_stmt_ast_named_constant_def_list), [](int32_t def) {
    int32_t name_node = cell(def, AF_named_constant_def_ast_name);
    TokenId token = name_token(name_node);
    EntityId v(cell(name_node, AF_name_ast_symref));
    if (!is_variable(v)) return;
    if (sym_word(v, var_f::type_kind) == 0) apply_implicit_type(v);
    clear_entity_attrs(v, NOT_DEFINED_YET);
    xref(name_node, 1, v);
    if (sym_word(v, var_f::type_kind) == ERROR_TYPE_CODE) {
      spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, name_node, name_text_of(token));
      return;
    }
    int32_t expr = cell(def, AF_named_constant_def_ast_expr);
    set_parameter_value(v, expr, token);
    if (expr) xref(name_node, 4, v);
  });
}

void entity_decl_data_stmt(int32_t ed) {
  NodeId stmt = new_ast_record(AST_DATA_STMT);
  NodeId set = new_ast_record(AST_DATA_STMT_SET);
  NodeId name = NodeId::from_word(cell(ed, AF_entity_decl_ast_name));
  int32_t span = cell(ed, AF_entity_decl_ast_span);
  set_field(set, FLD_data_stmt_set_ast_data_stmt_object_list, list_append(new_list_head(), name));
  set_field(set, FLD_data_stmt_set_ast_data_stmt_value_list,
            ListId::from_word(cell(ed, AF_entity_decl_ast_data_stmt_value_list)));
  set_field(set, FLD_data_stmt_set_ast_span, NodeId::from_word(span));
  set_field(stmt, FLD_data_stmt_ast_data_stmt_set_list, list_append(new_list_head(), set));
  set_field(stmt, FLD_data_stmt_ast_span, NodeId::from_word(span));
  sem_data_stmt(stmt.word());
}
