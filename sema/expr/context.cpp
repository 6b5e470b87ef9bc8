// Statement contexts: the slot rules of each context code, the fault set
// they build, and the one message the cascade reports for it.
#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/funcref.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "sema/semfold.h"
#include "sema/symtab.h"
#include "support/options.h"
#include "support/phase.h"

using namespace semexp;

namespace {

// The slot rules.
enum : uint64_t {
  // Checks an expression against the rules of the statement position it stands in.
  // SemExpCheckContext analyses the node, then apply_rules takes the rule bits of the context code
  // from context_rows and collects violations in a Faults value, which cascade turns into a
  // message and a result of 1 or 0. Some rules issue their own message; they either set a bit that
  // keeps cascade quiet or set none and leave the result valid. Order matters in both functions,
  // because some later tests depend on what earlier ones recorded or ruled out. The variable and
  // definability queries at the end also serve the rules.
  R_INT = 1ull << 0,
  R_REAL = 1ull << 1,
  R_DO = 1ull << 2,
  R_ZERO = 1ull << 3,
  R_LOG = 1ull << 4,
  R_VAR = 1ull << 5,
  R_SCAL = 1ull << 6,
  R_COMPLEX = 1ull << 7,
  R_DEFINABLE = 1ull << 8,
  R_ASSIGN_TARGET = 1ull << 9,
  R_DATA_DO_VAR = 1ull << 10,
  R_STAT = 1ull << 11,
  R_SUBSCRIPT = 1ull << 12,
  R_STOP = 1ull << 13,
  R_ARRAY = 1ull << 14,
  R_STMT_FUNC = 1ull << 15,
  R_CASE_VALUE = 1ull << 16,
  R_CASE_EXPR = 1ull << 17,
  R_ALLOC_OBJECT = 1ull << 18,
  R_NULLIFY = 1ull << 19,
  R_ASSIGNED = 1ull << 20,
  R_CHAR_SPEC = 1ull << 21,
  R_CHAR_VAR = 1ull << 22,
  R_INT_VAR = 1ull << 23,
  R_LOG_VAR = 1ull << 24,
  R_OUTPUT = 1ull << 25,
  R_UNIT = 1ull << 26,
  R_FORMAT = 1ull << 27,
  R_FORMAT_LIST = 1ull << 28,
  R_CCF = 1ull << 29,
  R_CCF_IF = 1ull << 30,
  R_NEW_CLAUSE = 1ull << 31,
  R_CCF_INIT = 1ull << 32,
};

struct ContextRow {
  uint64_t rules;
  const char* specifier;
};
// Rows are indexed directly by context code, and the macro drops the code argument, so a row's
// place in the table is its code. The count check catches an added or lost row but not two swapped
// ones.
const ContextRow context_rows[] = {
#define CONTEXT(code, rules, specifier) {rules, specifier},
#include "sema/expr/contexts.def"
#undef CONTEXT
};
constexpr int CONTEXT_COUNT = sizeof context_rows / sizeof context_rows[0];
static_assert(CONTEXT_COUNT == 120);

// The fault set.
enum : uint32_t {
  INTEGER_REQUIRED = 1u << 0,
  CHARACTER_REQUIRED = 1u << 1,
  LOGICAL_REQUIRED = 1u << 2,
  CASE_TYPE_REQUIRED = 1u << 3,
  TYPE_FAULT = 1u << 4,
  DEFAULT_INTEGER_KIND_REQUIRED = 1u << 5,
  DEFAULT_LOGICAL_KIND_REQUIRED = 1u << 6,
  SCALAR_REQUIRED = 1u << 7,
  ARRAY_REQUIRED = 1u << 8,
  DEFINABLE_REQUIRED = 1u << 9,
  NAMED_VARIABLE_REQUIRED = 1u << 10,
  VARIABLE_REQUIRED = 1u << 11,
  ZERO_STEP = 1u << 12,
  // Set when a rule has issued its own message and the node must be rejected; cascade then returns
  // 0 without adding another.
  REPORTED = 1u << 13,
  REPORTED_BYTE = 1u << 14,
};

// What one check has found out about a node. The two flags are kept apart from the set because
// they mark no fault: they let cascade forgive a missing INTEGER type.
struct Faults {
  uint32_t set = 0;
  bool real_accepted = false;
  bool complex_accepted = false;
};

// A langlvl of 513 also satisfies this test, as 513 & 3 is 1, so level_90pure implies
// standard_level.
bool standard_level() { return (file_options.langlvl.value & 3) != 0; }
bool level_90pure() { return file_options.langlvl.value == 513; }
int32_t default_int_tk() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }
int32_t default_logical_tk() { return make_type_kind(TYPE_LOGICAL, default_logical_kind); }
bool typeless_constant(NodeId n) {
  int k = kind(n);
  return k == AST_BINARY_LITERAL || k == AST_OCTAL_LITERAL || k == AST_HEX_LITERAL || k == AST_HOLLERITH_LITERAL;
}

// The entity a designator names: through substrings, subscripts and
// components to the last part.
EntityId designated_entity(NodeId n) {
  // Each continue returns to the while loop with a node one level down. For a%b(2:3) the walk ends
  // at the entity of b, not of a; a literal or another form gives NO_ENTITY.
  while (n) {
    switch (kind(n)) {
      case AST_SUBSTRING: n = get_field(n, FLD_substring_ast_parent_string); continue;
      case AST_SUBSCRIPTED_REF: n = get_field(n, FLD_subscripted_ref_ast_name); continue;
      case AST_DATA_REF: n = get_field(n, FLD_data_ref_ast_part_ref); continue;
      case AST_NAME: return symref(n);
      default: return NO_ENTITY;
    }
  }
  return NO_ENTITY;
}

bool is_char_literal_substring(NodeId n) {
  return kind(n) == AST_SUBSTRING && kind(get_field(n, FLD_substring_ast_parent_string)) == AST_CHAR_LITERAL;
}

bool has_attr(NodeId n, uint32_t mask) { return SemUtlIsAttrForExpAi(n, mask, 0) != 0; }

// An expected type of 0 stands for default INTEGER. Type and rank are judged separately, so an
// array of the wrong type can set both faults and cascade can name both in one message.
void rule_int(NodeId n, int32_t expected, Faults& f) {
  if (type(n) != TYPE_INTEGER && !check_conversion(expected ? expected : default_int_tk(), 0, n, 2))
    f.set |= INTEGER_REQUIRED | TYPE_FAULT;
  if (rank(n) != 0) f.set |= SCALAR_REQUIRED;
}

void rule_real(NodeId n, Faults& f) {
  // The flag, set here or by rule_do, keeps a value from being reported twice when a context has
  // both rules.
  if (type(n) != TYPE_REAL || f.real_accepted || f.complex_accepted) return;
  f.real_accepted = true;
  if (standard_level()) diag_at(msg::K7157_REAL_INSTEAD_OF_INTEGER_IS, n);
}

void rule_do(NodeId n, Faults& f) {
  if (type(n) == TYPE_INTEGER || type(n) != TYPE_REAL) return;
  f.real_accepted = true;
  int k = kind_byte(n);
  // With a default REAL kind of 4, kinds 4 and 8 count as default or double and draw a message
  // only at level 513, while kind 16 draws one at every level that standard_level accepts.
  bool default_or_double = k == default_real_kind || k == 2 * default_real_kind;
  if (level_90pure() && default_or_double)
    diag_at(msg::K7154_INSTEAD_OF_INTEGER_IS, n, {SemMsgTypeKindText(type_kind(n))});
  else if (standard_level() && !default_or_double)
    diag_at(msg::K7156_INSTEAD_OF_INTEGER_IS_NOT, n, {SemMsgTypeKindText(type_kind(n))});
}

void rule_zero(NodeId n, SemExpContext context, Faults& f) {
  if (!SemExpHasZeroElement(n)) return;
  f.set |= ZERO_STEP;
  diag_at(context == 34 ? msg::STRIDE_MUST_NOT_BE_ZERO : msg::K6129_THE_VALUE_OF_THE_DO, n);
}

void rule_log(NodeId n, Faults& f) {
  if (type(n) != TYPE_LOGICAL && !check_conversion(default_logical_tk(), 0, n, 2))
    f.set |= LOGICAL_REQUIRED | TYPE_FAULT;
}

void rule_var(NodeId n, Faults& f) {
  if (!SemExpIsVariableRef(n)) f.set |= VARIABLE_REQUIRED;
}

// The variable rules of the INQUIRE and specifier variables; the message
// alone leaves the result valid.
void variable_rule(NodeId n, SemExpContext context, int want, int32_t default_tk, uint32_t kind_fault,
                   int message, Faults& f) {
  if (want != TYPE_CHARACTER && type(n) == TYPE_BYTE) {
    diag_at(msg::K6498_TYPE_MUST_BE_INSTEAD_OF, n, {SemMsgTypeText(want), "BYTE"});
    f.set |= REPORTED_BYTE;
    return;
  }
  // A right type with the wrong kind only records a fault and leaves the message to cascade: with
  // a default of 4, an INTEGER(8) scalar variable gets no message here.
  if (want != TYPE_CHARACTER && type(n) == want && type_kind(n) != default_tk) f.set |= kind_fault;
  int32_t target = want == TYPE_CHARACTER ? TK_CHARACTER1 : default_tk;
  // TYPE_FAULT without a bit naming the required type makes cascade return 0 silently, since the
  // message is issued just below.
  if (type(n) != want && !check_conversion(target, -1, n, 2)) f.set |= TYPE_FAULT;
  if ((f.set & TYPE_FAULT) || rank(n) != 0 || !SemExpIsVariableRef(n))
    diag_at(message, n, {SemExpSpecifierName(context)});
}

void apply_rules(NodeId n, SemExpContext context, int32_t expected, Faults& f) {
  // A code outside the table has no rules, so the node passes once it has been analysed.
  uint64_t r = context >= 0 && context < CONTEXT_COUNT ? context_rows[context].rules : 0;
  if (r & R_DEFINABLE && !SemExpIsDefinable(n)) f.set |= DEFINABLE_REQUIRED;
  if (r & R_ASSIGN_TARGET) {
    int32_t tk = type_kind(n);
    // This message sets no fault, so a named INTEGER(2) variable is reported but not rejected by
    // this rule.
    if (tk != TK_INTEGER4 && tk != TK_INTEGER8) diag_at(msg::K6456_TARGET_OF_AN_ASSIGN_STATEMENT, n);
    if (kind(n) != AST_NAME) {
      f.set |= NAMED_VARIABLE_REQUIRED;
      diag_at(msg::MUST_BE_A_NAMED_VARIABLE, n);
    }
    if (type(n) != TYPE_INTEGER) f.set |= INTEGER_REQUIRED | TYPE_FAULT;
  }
  if (r & R_DO) rule_do(n, f);
  if (r & R_REAL) rule_real(n, f);
  if (r & R_COMPLEX && type(n) == TYPE_COMPLEX && !f.real_accepted && !f.complex_accepted) {
    f.complex_accepted = true;
    if (standard_level()) diag_at(msg::K7155_COMPLEX_INSTEAD_OF_INTEGER_IS, n);
  }
  if (r & R_ZERO) rule_zero(n, context, f);
  if (r & R_INT) rule_int(n, expected, f);
  if (r & R_DATA_DO_VAR && type(n) != TYPE_INTEGER && type(n) != TYPE_BYTE) f.set |= INTEGER_REQUIRED | TYPE_FAULT;
  if (r & R_STAT && type(n) != TYPE_INTEGER && !(f.set & INTEGER_REQUIRED) &&
      !check_conversion(expected ? expected : default_int_tk(), 0, n, 2))
    f.set |= INTEGER_REQUIRED | TYPE_FAULT;
  // Rank is not tested by this rule, so an array used as a vector subscript passes it.
  if (r & R_SUBSCRIPT && type(n) != TYPE_INTEGER && !check_conversion(default_int_tk(), 0, n, 2))
    f.set |= INTEGER_REQUIRED | TYPE_FAULT;
  if (r & R_STOP) {
    bool ok = false;
    if (kind(n) == AST_INT_LITERAL && !get_field(n, FLD_literal_ast_token).is_null() &&
        get_field(n, FLD_literal_ast_kind_param).is_null()) {
      const char* text = token_text(get_field(n, FLD_literal_ast_token));
      int digits = 0;
      while (text[digits] >= '0' && text[digits] <= '9') ++digits;
      // The digits must run to the end of the token: 12345 is accepted, while 123456 has one digit
      // too many. A literal with a kind parameter does not get this far.
      ok = digits <= 5 && text[digits] == '\0';
    } else if (kind(n) == AST_CHAR_LITERAL) {
      ok = true;
    } else if (kind(n) == AST_NAME && type(n) == TYPE_CHARACTER && rank(n) == 0) {
      ok = true;
      if (langlvl_77std()) diag_at(msg::K7158_NAMED_CHARACTER_CONSTANT_IS, n);
    }
    if (!ok) {
      diag_at(msg::K5197_STOP_CODE_MUST_BE_A, n);
      f.set |= REPORTED;
    }
  }
  if (r & R_LOG) rule_log(n, f);
  if (r & R_ARRAY && rank(n) == 0) f.set |= ARRAY_REQUIRED;
  if (r & R_STMT_FUNC && !SemExpCheckStmtFuncBody(n, expected, context)) f.set |= REPORTED;
  // An expected type of ERROR_TYPE_CODE skips the comparison, because there is no real type to
  // compare with.
  if (r & R_CASE_VALUE && expected != ERROR_TYPE_CODE && type(n) != type_of(expected) &&
      !check_conversion(expected, -1, n, 2))
    f.set |= CASE_TYPE_REQUIRED | TYPE_FAULT;
  if (r & R_SCAL && rank(n) != 0) f.set |= SCALAR_REQUIRED;
  if (r & R_CASE_EXPR && type(n) != TYPE_INTEGER && type(n) != TYPE_CHARACTER && type(n) != TYPE_LOGICAL)
    f.set |= CASE_TYPE_REQUIRED | TYPE_FAULT;
  if (r & R_ALLOC_OBJECT && !has_attr(n, POINTER_OBJECT) && !has_attr(n, ALLOCATABLE_ARRAY)) {
    diag_at(msg::K6186_OBJECTS_APPEARING_IN_ALLOCATE, n);
    f.set |= REPORTED;
  }
  if (r & R_NULLIFY) {
    if (!has_attr(n, POINTER_OBJECT)) {
      diag_at(msg::MUST_HAVE_POINTER_ATTRIBUTE, n);
      // The POINTER attribute is not enough here: a subscripted reference such as p(1) is refused
      // as well.
      f.set |= REPORTED;
    } else if (kind(n) == AST_SUBSCRIPTED_REF) {
      diag_at(msg::K6543_AN_ARRAY_ELEMENT_ARRAY_SECTION, n);
      f.set |= REPORTED;
    }
  }
  if (r & R_ASSIGNED && ccf_pass_state != 1 && !SemExpIsDefinable(n)) f.set |= DEFINABLE_REQUIRED;
  if (r & R_VAR) rule_var(n, f);
  if (r & R_CHAR_SPEC) {
    // Only the four typeless literal forms may be converted; another typeless value is refused
    // without an attempt.
    if (type(n) == TYPE_TYPELESS && !typeless_constant(n)) f.set |= CHARACTER_REQUIRED | TYPE_FAULT;
    else if (type(n) != TYPE_CHARACTER && !check_conversion(TK_CHARACTER1, -1, n, 2))
      f.set |= CHARACTER_REQUIRED | TYPE_FAULT;
  }
  if (r & R_CHAR_VAR) variable_rule(n, context, TYPE_CHARACTER, TK_CHARACTER1, 0, 5283, f);
  if (r & R_INT_VAR)
    variable_rule(n, context, TYPE_INTEGER, default_int_tk(), DEFAULT_INTEGER_KIND_REQUIRED, 5254, f);
  if (r & R_LOG_VAR)
    variable_rule(n, context, TYPE_LOGICAL, default_logical_tk(), DEFAULT_LOGICAL_KIND_REQUIRED, 5282, f);
  if (r & R_OUTPUT && type(n) == TYPE_TYPELESS) {
    // Typeless literals are converted to CHARACTER and other typeless values to default INTEGER.
    // The results are not looked at, so this rule sets no fault.
    if (typeless_constant(n)) check_conversion(TK_CHARACTER1, -1, n, 2);
    else check_conversion(default_int_tk(), 0, n, 2);
  }
  if (r & R_UNIT) {
    switch (type(n)) {
      case TYPE_INTEGER:
        if (rank(n) != 0) f.set |= SCALAR_REQUIRED;
        break;
      // Only the low 16 bits are replaced, and the mask keeps the rank in the upper half. A scalar
      // BYTE becomes default INTEGER, which serves as a unit number; with a default kind of 4 the
      // kind byte adds 0x400.
      case TYPE_BYTE:
        // An array of BYTE is an internal file.
        node_cell(n, 1) = static_cast<int32_t>((tkr(n) & 0xffff0000u) |
                                               (rank(n) ? static_cast<uint32_t>(TYPE_CHARACTER | 1 << 8)
                                                        : static_cast<uint32_t>(TYPE_INTEGER | default_integer_kind << 8)));
        break;
      case TYPE_TYPELESS:
        if (!check_conversion(default_int_tk(), 0, n, 2)) f.set |= INTEGER_REQUIRED | TYPE_FAULT;
        break;
      case TYPE_CHARACTER:
        if (!SemExpIsVariableRef(n) && !file_options.ctyplss.value) f.set |= VARIABLE_REQUIRED;
        break;
      case TYPE_LOGICAL:
        // Without intlog the message sets no fault bit, so the result stays valid, as it does in
        // the default case.
        if (file_options.intlog.value) check_conversion(default_int_tk(), -1, n, 2);
        else diag_at(msg::K5250_UNIT_SPECIFIER_MUST_BE_AN, n);
        break;
      default: diag_at(msg::K5250_UNIT_SPECIFIER_MUST_BE_AN, n);
    }
  }
  if (r & R_FORMAT) {
    int t = type(n);
    if (rank(n) == 0) {
      if (t == TYPE_INTEGER) {
        rule_var(n, f);
        if (level_90pure()) diag_at(msg::K7012_USE_OF_INTEGER_VARIABLE_AS, n);
      } else if (t == TYPE_TYPELESS) {
        check_conversion(default_int_tk(), 0, n, 2);
      } else if (t != TYPE_CHARACTER) {
        diag_at(msg::INVALID_FORMAT_SPECIFICATION, n);
      }
    } else if (t == TYPE_INTEGER || t == TYPE_REAL || t == TYPE_COMPLEX || t == TYPE_LOGICAL || t == TYPE_BYTE) {
      if (standard_level()) diag_at(msg::K7011_USE_OF_NON_CHARACTER_ARRAY, n);
    }
  }
  if (r & R_FORMAT_LIST) {
    int t = type(n);
    if (t == TYPE_REAL || t == TYPE_COMPLEX)
      diag_at(msg::K6031_TYPE_MUST_BE_INSTEAD_OF, n, {"INTEGER", SemMsgTypeText(t)});
    else if (t != TYPE_INTEGER && !check_conversion(default_int_tk(), -1, n, 2))
      f.set |= INTEGER_REQUIRED | TYPE_FAULT;
  }
  if (r & R_CCF_IF) {
    if (type(n) != TYPE_LOGICAL) f.set |= LOGICAL_REQUIRED | TYPE_FAULT;
    if (rank(n) != 0) f.set |= SCALAR_REQUIRED;
    ccf_check_expr(n, context);
  }
  if (r & R_CCF) ccf_check_expr(n, context);
  if (r & R_NEW_CLAUSE) {
    if (kind(n) != AST_NAME) {
      f.set |= NAMED_VARIABLE_REQUIRED;
      diag_at(msg::MUST_BE_A_NAMED_VARIABLE, n);
    } else if (!SemExpIsDefinable(n)) {
      f.set |= DEFINABLE_REQUIRED;
    } else {
      EntityId v = symref(n);
      bool bad = false;
      if (v && entity_kind(v) == VARIABLE_KIND) {
        uint32_t a = sym_bits(v, var_f::variable_attrs);
        // One of these attributes is enough to refuse the variable. A derived type variable also
        // fails when its type has CONTAINS_POINTER, which is read only after the type entity is
        // known to exist and to be a derived type.
        bad = a & (SAVE_OBJECT | STATIC_CLASS | TARGET_OBJECT | POINTER_OBJECT | IS_DUMMY);
        EntityId t = sym_ent(v, var_f::type);
        if (!bad && sym_word(v, var_f::type_kind) == TK_DERIVED && t && entity_kind(t) == DERIVED_TYPE_KIND)
          bad = sym_bits(t, dtype_f::type_attrs) & CONTAINS_POINTER;
      }
      if (bad) {
        diag_at(msg::K5406, n, {"A variable in the new-clause must not have the SAVE, STATIC, TARGET or POINTER "
                         "attributes.  It must not be a dummy argument or have a subobject which has the "
                         "POINTER attribute."});
        f.set |= REPORTED;
      }
    }
  }
}

std::string kind_text(int k) { return std::to_string(k); }

// Turns the fault set into a message in a fixed order of priority: REPORTED first, then a missing
// variable, definability, type, rank, array and kind. Once a higher fault has returned, a lower
// one gets no message of its own.
int32_t cascade(NodeId n, const Faults& f) {
  uint32_t s = f.set;
  if (s == 0) return 1;
  if (s & (REPORTED | REPORTED_BYTE)) return 0;
  if (s & VARIABLE_REQUIRED) {
    SemExpCheckVariable(n);
    return 0;
  }
  if (s & DEFINABLE_REQUIRED) {
    SemExpReportNotDefinable(n);
    return 0;
  }
  if (s & TYPE_FAULT) {
    bool reported = false;
    if (s & INTEGER_REQUIRED) {
      // A REAL (COMPLEX) value accepted in place of the INTEGER still has
      // to be a scalar: an array DO variable has no loop to count.
      if ((f.real_accepted || f.complex_accepted) && (s & SCALAR_REQUIRED)) {
        diag_at(msg::K6194_THIS_OBJECT_MUST_BE_A, n);
        return 0;
      }
      // The INTEGER rule has set its bits although a REAL or COMPLEX value is allowed here. The
      // flag overrides them for a scalar, and a message about this use was issued, where the level
      // asks for one, when the flag was set.
      if (f.real_accepted || f.complex_accepted) return 1;
      if (!(s & SCALAR_REQUIRED))
        SemMsgTypeMustBe(n.word(), make_type_kind(TYPE_INTEGER, 0), NO_ENTITY);
      else if (s & DEFAULT_INTEGER_KIND_REQUIRED)
        diag_at(msg::K6479_RANK_MUST_BE_SCALAR_AND, n, {kind_text(default_integer_kind), kind_text(kind_byte(n))});
      else
        diag_at(msg::MUST_BE_A_SCALAR_INTEGER, n);
      reported = true;
    } else if (s & LOGICAL_REQUIRED) {
      if ((s & SCALAR_REQUIRED) && (s & DEFAULT_LOGICAL_KIND_REQUIRED))
        diag_at(msg::K6494_RANK_MUST_BE_SCALAR_AND, n, {kind_text(default_logical_kind), kind_text(kind_byte(n))});
      else if (s & SCALAR_REQUIRED)
        diag_at(msg::MUST_BE_A_SCALAR_LOGICAL, n);
      else if (s & ARRAY_REQUIRED)
        diag_at(msg::K5155_WHERE_MASK_MUST_BE_A, n);
      else
        SemMsgTypeMustBe(n.word(), make_type_kind(TYPE_LOGICAL, 0), NO_ENTITY);
      reported = true;
    } else if (s & CHARACTER_REQUIRED) {
      if (s & SCALAR_REQUIRED) diag_at(msg::MUST_BE_A_SCALAR_CHARACTER, n);
      else SemMsgTypeMustBe(n.word(), make_type_kind(TYPE_CHARACTER, 0), NO_ENTITY);
      reported = true;
    }
    if (s & CASE_TYPE_REQUIRED)
      diag_at(s & SCALAR_REQUIRED ? msg::K5163_CASE_EXPRESSION_MUST_BE_SCALAR : msg::K5162_CASE_EXPRESSION_TYPE_MUST_BE,
              n);
    (void)reported;
    // TYPE_FAULT alone, as variable_rule can set it, ends here without a message because that rule
    // has issued one.
    return 0;
  }
  if (s & SCALAR_REQUIRED) {
    if (s & DEFAULT_INTEGER_KIND_REQUIRED)
      diag_at(msg::K6479_RANK_MUST_BE_SCALAR_AND, n, {kind_text(default_integer_kind), kind_text(kind_byte(n))});
    else if (s & DEFAULT_LOGICAL_KIND_REQUIRED)
      diag_at(msg::K6494_RANK_MUST_BE_SCALAR_AND, n, {kind_text(default_logical_kind), kind_text(kind_byte(n))});
    else
      diag_at(msg::K6194_THIS_OBJECT_MUST_BE_A, n);
    return 0;
  }
  if (s & ARRAY_REQUIRED) {
    diag_at(msg::K5156_WHERE_MASK_MUST_BE_AN, n);
    return 0;
  }
  if (s & DEFAULT_INTEGER_KIND_REQUIRED) {
    diag_at(msg::K6454_KIND_MUST_BE_THE_DEFAULT, n, {kind_text(default_integer_kind), kind_text(kind_byte(n))});
    return 0;
  }
  if (s & DEFAULT_LOGICAL_KIND_REQUIRED) {
    diag_at(msg::K6469_KIND_MUST_BE_THE_DEFAULT, n, {kind_text(default_logical_kind), kind_text(kind_byte(n))});
    return 0;
  }
  // Only ZERO_STEP and NAMED_VARIABLE_REQUIRED can be left here, and the rules that set them have
  // already issued their messages.
  return 0;
}

}  // namespace

const char* SemExpSpecifierName(SemExpContext context) {
  return context >= 0 && context < CONTEXT_COUNT ? context_rows[context].specifier : "";
}

// Accepts a name, component, subscripted reference or substring only if it leads to an entity of
// VARIABLE_KIND and lacks IS_CONSTANT. An element c(1) of a PARAMETER array or a literal substring
// 'abc'(1:2) is therefore not a variable.
int32_t SemExpIsVariableRef(NodeId n) {
  int k = kind(n);
  if (k != AST_NAME && k != AST_DATA_REF && k != AST_SUBSCRIPTED_REF && k != AST_SUBSTRING) return 0;
  if (is_char_literal_substring(n)) return 0;
  EntityId e = designated_entity(n);
  if (!e) return 0;
  if (entity_kind(e) != VARIABLE_KIND) return 0;
  return has_attr(n, IS_CONSTANT) ? 0 : 1;
}

// Asks for a variable that is neither IN nor an ACTIVE_DO_VARIABLE. SemExpReportNotDefinable
// repeats these tests to pick its message, so a further condition added only here would get the
// general message there.
int32_t SemExpIsDefinable(NodeId n) {
  if (!SemExpIsVariableRef(n)) return 0;
  if (SemUtlIsAttrForExpAi(n, IN, 1)) return 0;
  return has_attr(n, ACTIVE_DO_VARIABLE) ? 0 : 1;
}

void SemExpCheckVariable(NodeId n) {
  EntityId e = designated_entity(n);
  if (is_char_literal_substring(n)) {
    diag_at(msg::K6412_MUST_BE_A_VARIABLE_INSTEAD, n);
  } else if (e && entity_kind(e) == VARIABLE_KIND && has_attr(n, IS_CONSTANT)) {
    diag_at(msg::K6371_MUST_BE_A_VARIABLE_INSTEAD, n);
  } else if (e && entity_kind(e) != VARIABLE_KIND) {
    // Follows cell 3 down to the name so that the message points at it; kind 0 ends the walk if no
    // name turns up.
    NodeId at = n;
    while (kind(at) != AST_NAME && kind(at) != 0) at = node_cell_at(at, 3);
    SemMsgNameNotAllowedByKind(at.word());
  } else {
    diag_at(msg::MUST_BE_A_VARIABLE, n);
  }
}

void SemExpReportNotDefinable(NodeId n) {
  EntityId e = designated_entity(n);
  if (SemExpIsVariableRef(n) && has_attr(n, ACTIVE_DO_VARIABLE)) {
    diag_at(msg::K6127_DO_LOOP_VARIABLE_SHOULD_NOT, n);
  } else if (SemExpIsVariableRef(n) && SemUtlIsAttrForExpAi(n, IN, 1)) {
    diag_at(msg::K6120_THIS_IS_NOT_DEFINABLE_BECAUSE, n);
  } else if (e && entity_kind(e) != VARIABLE_KIND) {
    SemExpCheckVariable(n);
  } else if (SemExpIsVariableRef(n)) {
    diag_at(msg::MUST_BE_DEFINABLE, n);
  } else {
    SemExpCheckVariable(n);
  }
}

// Returns 1 when the node may stand in the context and 0 when it is to be rejected. A null node,
// such as an omitted implied DO step, is accepted.
int32_t SemExpCheckContext(NodeId node, SemExpContext context, int32_t expected) {
  if (node.is_null()) return 1;
  // A type or kind already in the node means that it has been analysed. It is accepted without
  // applying the rules, so a second check neither converts it again nor repeats messages, and the
  // rules of a later context have no effect on it.
  if (type(node) != 0 || kind_byte(node) != 0) return 1;
  if (context == 4 && ccf_pass_state == 1 && !ccf_check_expr(node, 116)) return 0;
  // Analysis must come first, because the rules read the type, kind and rank it leaves in the
  // node. If it fails, no rule runs and no message is added here.
  if (!SemExpAnalyze(node, context)) return 0;
  Faults f;
  apply_rules(node, context, expected, f);
  return cascade(node, f);
}
