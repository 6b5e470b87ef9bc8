// DATA values: repeat factors, the matching of values to initialised
// ranges with the per-value conversion cache, the check and conversion of
// one value (named constants, T, F and Z names, typeless constants), the
// value runs of a range and the messages of the DATA constraints.
#include <cstring>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "lexer/token.h"
#include "lexer/lexeme.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/literal.h"
#include "sema/expr/query.h"
#include "sema/expr/restrict.h"
#include "sema/expr/semmsg.h"
#include "sema/fold/optype.h"
#include "sema/spec/data.h"
#include "sema/spec/decl.h"
#include "sema/spec/spcast.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"
#include "support/options.h"

const DataConstraintRow data_constraint_table[DATA_CONSTRAINT_COUNT] = {
#define DATA_CONSTRAINT(constraint, message) {constraint, message},
#include "sema/spec/dataconstraints.def"
#undef DATA_CONSTRAINT
};

namespace {

using spc_ast::cell;
using spc_ast::node_kind;
using spc_ast::set_cell;
NodeId N(int32_t n) { return NodeId::from_word(n); }
bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }
bool standard_level() { return (file_options.langlvl.value & 3) != 0; }
int32_t default_int_tk() { return make_type_kind(TYPE_INTEGER, default_integer_kind); }

uint32_t tkr_word(int32_t node) { return static_cast<uint32_t>(cell(node, 1)); }
int32_t tkr_type_kind(int32_t node) {
  return make_type_kind(static_cast<int>(tkr_word(node) & 0xff), static_cast<int>((tkr_word(node) >> 8) & 0xff));
}
void set_tkr(int32_t node, int type, int kind, int32_t rank = 0) {
  set_cell(node, 1, static_cast<int32_t>(static_cast<uint32_t>(type) | static_cast<uint32_t>(kind) << 8 |
                                         static_cast<uint32_t>(rank) << 16));
}

bool is_literal_kind(int k) { return k >= AST_INT_LITERAL && k <= AST_COMPLEX_LITERAL; }
bool is_typeless_literal(int k) { return k == AST_BINARY_LITERAL || k == AST_OCTAL_LITERAL || k == AST_HEX_LITERAL; }

const char* token_text_of(int32_t node) {
  TokenId t = get_field(N(node), FLD_name_ast_token);
  return t.is_null() ? "" : lex_text + token_record(t).text;
}

EntityId new_run(int32_t value, int32_t count) {
  EntityId w = alloc_sym_record(VALUE_KIND, entity_kind_info[VALUE_KIND].bytes);
  sym_word(w, val_f::value) = value;
  sym_word(w, val_f::num_rep) = count;
  sym_word(w, val_f::next) = 0;
  return w;
}

EntityId new_conversion(int32_t type_kind, int32_t value, EntityId next) {
  EntityId c = alloc_sym_record(VALUE_KIND, 12);
  sym_word(c, 0) = type_kind;
  sym_word(c, 1) = value;
  set_sym_ent(c, 2, next);
  return c;
}

// The constant of the current DATA value in the range's type, by its node
// kind; 1 after an error (reported), and `error` set.
int32_t first_value(int32_t c, EntityId r, EntityId v) {
  int k = node_kind(c);
  int32_t tk = sym_word(r, obj_f::type_kind);
  bool derived = type_of(sym_word(v, var_f::type_kind)) == TYPE_DERIVED;
  if (k == AST_DATA_REF) {
    if (standard_level()) {
      printf("Component of derived type not allowed as a DATA statement value\n");
      printf("Waiting for error-messages update to insert this msg\n");
      fflush(stdout);
    }
  }
  if (k == AST_DATA_REF || k == AST_NAME || is_literal_kind(k)) return check_data_value(c, r, v);
  EntityId lit;
  if (k == AST_SUBSTRING) {
    if (!SemExpCheckContext(N(c), 12, make_type_kind(TYPE_CHARACTER, 1))) return 1;
    lit = SemExpGetLiteral(N(c), tk, derived ? sym_word(r, obj_f::length) : sym_word(v, var_f::constant_length));
  } else if (k == AST_SUBSCRIPTED_REF) {
    if (!SemExpCheckContext(N(c), 13, 0)) return 1;
    int32_t length = type_of(tk) != TYPE_CHARACTER ? 0
                     : derived                     ? sym_word(r, obj_f::length)
                                                   : sym_word(v, var_f::constant_length);
    lit = SemExpGetLiteral(N(c), tk, length);
  } else {
    data_constraint_message(374, c);
    return 1;
  }
  if (!lit || lit == error_symbol()) {
    data_constraint_message(374, c);
    return 1;
  }
  return sym_word(lit, lit_f::value_index);
}

// Starts a new value at the cursor: its repeat factor and first conversion.
// False when the matching must end (error set).
bool start_value(EntityId r, EntityId v) {
  DataStmtState& s = data_stmt_state;
  int32_t value = cell(s.value_cursor, LINK_ELEMENT);
  int32_t repeat = cell(value, AF_data_stmt_value_ast_repeat);
  int32_t c = cell(value, AF_data_stmt_value_ast_constant);
  if (!repeat) {
    s.repeat_left = 1;
  } else {
    if (!SemExpCheckContext(N(repeat), 49, default_int_tk())) {
      s.error = 1;
      return false;
    }
    if (node_kind(repeat) == AST_NAME) {
      EntityId e(cell(repeat, 2));
      if (!e || entity_kind(e) != VARIABLE_KIND) {
        data_constraint_message(3722, repeat);
        s.error = 1;
        return false;
      }
      if (!(sym_bits(e, var_f::variable_attrs) & IS_CONSTANT)) {
        data_constraint_message(3721, repeat);
        s.error = 1;
        return false;
      }
    }
    s.repeat_left = SemExpGetIntValue(N(repeat), &s.int_status, 0);
    if (s.int_status == 0) {
      SemExpIsConstant(N(repeat));
      s.error = 1;
      return false;
    }
    // A negative repeat factor would make a run of negative count.
    if (s.repeat_left < 0) {
      spc_report(msg::K5014_THE_EXPRESSION_MUST_EVALUATE, repeat);
      s.error = 1;
      return false;
    }
    if (s.repeat_left == 0) {
      spc_langlvl_check(9, repeat, 1);
      s.value_cursor = cell(s.value_cursor, LINK_NEXT);
      return true;
    }
  }
  int32_t offset = first_value(c, r, v);
  if (offset == 1) s.error = 1;
  if (s.error) return false;
  s.conversions = new_conversion(sym_word(r, obj_f::type_kind), offset, NO_ENTITY);
  s.conversion = s.conversions;
  return true;
}

// The current value in the range's type, from the cache or converted anew.
int32_t value_in_type(EntityId r, EntityId v) {
  DataStmtState& s = data_stmt_state;
  int32_t tk = sym_word(r, obj_f::type_kind);
  int32_t c = cell(cell(s.value_cursor, LINK_ELEMENT), AF_data_stmt_value_ast_constant);
  if (tk == sym_word(s.conversion, 0) || tk == DERIVED_TYPE_CODE) {
    if (type_of(tk) == TYPE_CHARACTER && node_kind(c) != AST_SUBSTRING) {
      int32_t offset = check_data_value(c, r, v);
      if (offset == 1) s.error = 1;
      return offset;
    }
    return sym_word(s.conversion, 1);
  }
  for (EntityId k = s.conversions; k; k = sym_ent(k, 2)) {
    if (sym_word(k, 0) == tk) {
      s.conversion = k;
      return sym_word(k, 1);
    }
  }
  int32_t offset = check_data_value(c, r, v);
  if (offset == 1) {
    s.error = 1;
    return 1;
  }
  s.conversions = new_conversion(tk, offset, s.conversions);
  s.conversion = s.conversions;
  return offset;
}

// Converts a typeless value (a binary, octal or hexadecimal constant, or a
// Z name) to the target; the node is typeless again afterwards, so that the
// same digits serve another target.
int32_t convert_typeless(int32_t node, int32_t target, int32_t length, EntityId v) {
  int32_t tkr = cell(node, 1), symref = cell(node, 2);
  int32_t result = 1;
  if (check_conversion(target, length, node, 3)) {
    EntityId lit(cell(node, 2));
    if (lit && entity_kind(lit) == LITERAL_KIND) result = sym_word(lit, lit_f::value_index);
  } else {
    SemMsgTypeMustBe(node, target, sym_ent(v, var_f::type));
  }
  set_cell(node, 1, tkr);
  set_cell(node, 2, symref);
  return result;
}

// The checks of a typeless constant against its target; false after a
// refusing message.
bool typeless_allowed(int32_t node, int32_t target) {
  int32_t level = file_options.langlvl.value;
  TokenId t = get_field(N(node), FLD_literal_ast_token);
  int32_t length = t.is_null() ? 0 : lexeme_length(token_record(t).text);
  bool integer = type_of(target) == TYPE_INTEGER;
  if (!(level & 0x100) && length > 2 && !integer) return true;
  if ((level == 0x201 || level == 0x202) && !integer) {
    SemMsgStdBozInitNonInteger(node);
    return true;
  }
  if (length > 2 && !integer) {
    if (file_options.typlss.value == 0) {
      SemMsgUseTyplss(node);
      return false;
    }
    return true;
  }
  if (length == 2) {
    const char* text = lex_text + token_record(t).text;
    if ((text[0] == '\'' && text[1] == '\'') || (text[0] == '"' && text[1] == '"')) {
      if (standard_level()) SemMsgStdEmptyBoz(node);
      return true;
    }
  }
  if (length <= 2) {
    SemMsgBadBozConstant(node);
    return false;
  }
  return true;
}

}  // namespace

void match_data_values(int32_t node, EntityId v, EntityId r, int32_t n) {
  DataStmtState& s = data_stmt_state;
  while (s.value_cursor && n >= 1) {
    if (s.repeat_left == 0) {
      if (!start_value(r, v)) return;
      if (s.repeat_left == 0) continue;  // a zero repeat factor passed the value over
    }
    int32_t value = value_in_type(r, v);
    if (s.error) return;
    int32_t count = n < s.repeat_left ? n : s.repeat_left;
    append_init_value(r, new_run(value, count));
    n -= count;
    s.repeat_left -= count;
    if (s.repeat_left == 0) s.value_cursor = cell(s.value_cursor, LINK_NEXT);
  }
  if (n != 0 && s.report_count == 1) {
    data_constraint_message(5301, node);
    s.report_count = 0;
  }
}

int32_t data_value_name(int32_t name) {
  const char* text = token_text_of(name);
  if ((text[0] == 't' || text[0] == 'T' || text[0] == 'f' || text[0] == 'F') && text[1] == '\0') {
    bool truth = text[0] == 't' || text[0] == 'T';
    int32_t tk = make_type_kind(TYPE_LOGICAL, default_logical_kind);
    int32_t bytes = element_size(tk);
    ValueId slot = get_value_table_space(bytes);
    memset(value_bytes(slot), 0, static_cast<size_t>(bytes));
    value_bytes(slot)[0] = truth ? 1 : 0;
    set_tkr(name, TYPE_LOGICAL, default_logical_kind);
    set_cell(name, 2, create_literal(0, tk, slot, bytes).v);
    if (standard_level()) {
      if (truth) SemMsgStdTForTrue(name);
      else SemMsgStdFForFalse(name);
    }
    return truth ? 1 : 2;
  }
  if (text[0] == 'z' || text[0] == 'Z') {
    for (const char* p = text + 1; *p; ++p) {
      bool hex = (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F');
      if (!hex) {
        SemMsgBadHexDigit(name);
        return 4;
      }
    }
    set_tkr(name, TYPE_TYPELESS, 0);
    if (standard_level()) SemMsgStdZWithoutQuotes(name);
    return 3;
  }
  return 0;
}

int32_t check_data_value(int32_t node, EntityId r, EntityId v) {
  int32_t target = sym_word(r, obj_f::type_kind);
  int32_t length = sym_word(r, obj_f::length);
  if (target == make_type_kind(TYPE_BYTE, 1)) length = 1;
  int k = node_kind(node);
  int32_t value = 0;
  int32_t source_length = 0;
  bool typeless = false;
  if (k == AST_NAME) {
    int32_t name = spc_name_id(node);
    EntityId e = lookup_entity(name);
    bool variable = e && entity_kind(e) == VARIABLE_KIND;
    uint32_t a = variable ? sym_bits(e, var_f::variable_attrs) : 0;
    bool named_constant = variable && (a & IS_CONSTANT) && (a & INITIALIZED);
    if (e && (!variable || named_constant)) {
      if (entity_kind(e) == ERROR_KIND) {
        spc_report(msg::K5372_NAME_MUST_NOT_BE_REFERENCED, node, token_text_of(node), name_id_text(sym_word(e, 5)),
                   name_id_text(sym_word(e, 6)));
        return 1;
      }
      EntityId typed = entity_kind(e) == FUNCTION_KIND ? sym_ent(e, proc_f::result) : e;
      if (typed && entity_kind(typed) == VARIABLE_KIND && sym_word(typed, var_f::type_kind) == ERROR_TYPE_CODE) {
        spc_report(msg::K5082_NAME_WAS_NOT_GIVEN_A, node, token_text_of(node));
        return 1;
      }
      if (!variable) {
        set_cell(node, 2, e.v);
        SemMsgNameNotAllowed(node);
        return 1;
      }
      if (sym_half(e, var_f::rank) != 0) {
        SemMsgDataValueNotScalar(node);
        return 1;
      }
      EntityId lit = sym_ent(e, var_f::constant_value);
      if (!lit) {
        SemMsgDataValueNotConstant(node);
        return 1;
      }
      int32_t tk = sym_word(e, var_f::type_kind);
      set_cell(node, 2, e.v);
      set_tkr(node, type_of(tk), kind_of(tk));
      if (xref_on()) xref_reference(node, 3, e.v);
      value = sym_word(lit, lit_f::value_index);
      if (tk == make_type_kind(TYPE_CHARACTER, 1)) source_length = sym_word(e, var_f::constant_length);
    } else {
      switch (data_value_name(node)) {
        case 4: return 1;
        case 0: SemMsgDataValueNotConstant(node); return 1;
        case 1:
        case 2: value = sym_word(EntityId(cell(node, 2)), lit_f::value_index); break;
        default: typeless = true; break;
      }
    }
  } else if (k == AST_COMPLEX_LITERAL || k == AST_DATA_REF) {
    if (!SemExpCheckContext(N(node), 13, 0)) return 1;
    if (k == AST_COMPLEX_LITERAL) {
      EntityId lit(cell(node, 2));
      if (!lit || entity_kind(lit) != LITERAL_KIND) return 1;
      value = sym_word(lit, lit_f::value_index);
    } else {
      int32_t tk = tkr_type_kind(node);
      if (tk == make_type_kind(TYPE_CHARACTER, 1) && SemExpGetLen(N(node)) < 0) return 1;
      ValueId at;
      if (!SemExpEvaluate(N(node), tk, SemExpGetLen(N(node)), &at)) return 1;
      value = at.v;
      if (tk == make_type_kind(TYPE_CHARACTER, 1)) source_length = SemExpGetLen(N(node));
    }
  } else if (is_typeless_literal(k)) {
    if (!typeless_allowed(node, target)) return 1;
    if (SemExpLiteral(N(node), 0) == 1) return 1;
    typeless = true;
  } else {
    if (k == AST_HOLLERITH_LITERAL && !(!standard_level() && file_options.typlss.value)) {
      SemMsgUseTyplss(node);
      return 1;
    }
    int32_t at = SemExpLiteral(N(node), 0);
    if (at == 1) return 1;
    if (k == AST_HOLLERITH_LITERAL) {
      typeless = true;
    } else {
      EntityId stored(cell(node, 2));
      if (stored && entity_kind(stored) == LITERAL_KIND) at = sym_word(stored, lit_f::value_index);
      value = at;
      if (tkr_type_kind(node) == make_type_kind(TYPE_CHARACTER, 1)) {
        TokenId t = get_field(N(node), FLD_literal_ast_token);
        source_length = lexeme_length(token_record(t).text) - 2;
        if (source_length < 0) source_length = 0;
        if (!cell(node, 2)) set_cell(node, 2, create_literal(0, make_type_kind(TYPE_CHARACTER, 1), ValueId(at), source_length).v);
      }
    }
  }
  // A typeless value (Hollerith, a hexadecimal constant) padded to such a
  // length is refused before its image is built.
  if (typeless && type_of(target) == TYPE_CHARACTER && length > kMaxCompileTimeCharLength) {
    spc_report(msg::K4012_CHARACTER_LENGTH_EXCEEDS_LIMIT, node);
    spc_report(msg::K5339_UNABLE_TO_CONTINUE_OUT_OF, node);
    return 1;
  }
  if (typeless) {
    value = convert_typeless(node, target, length, v);
    if (value == 1) return 1;
  } else {
    int32_t source = tkr_type_kind(node);
    if (type_of(source) == TYPE_DERIVED && target == DERIVED_TYPE_CODE) {
      if (!SemExpIsAssignable(N(node), NodeId{}, target, v)) {
        SemMsgTypeMustBe(node, target, sym_ent(v, var_f::type));
        return 1;
      }
    } else if (!SemExpIsAssignable(N(node), NodeId{}, target, v)) {
      int32_t tkr = cell(node, 1), symref = cell(node, 2);
      if (!check_conversion(target, length, node, 3)) {
        SemMsgTypeMustBe(node, target, sym_ent(v, var_f::type));
        return 1;
      }
      // A converted constant (a CHARACTER or Hollerith value used as a
      // number) now has a literal of the target type.
      EntityId lit(cell(node, 2));
      if (lit && lit.v != symref && entity_kind(lit) == LITERAL_KIND) {
        value = sym_word(lit, lit_f::value_index);
        source = target;
        source_length = length;
      }
      set_cell(node, 1, tkr);
      set_cell(node, 2, symref);
    }
    // A CHARACTER value padded to a length that no compile-time value can
    // take (the whole image must sit in the value table and the object
    // file): the length exceeds the limit, and the compilation cannot go
    // on without the memory for it.
    if (type_of(target) == TYPE_CHARACTER && length > kMaxCompileTimeCharLength) {
      spc_report(msg::K4012_CHARACTER_LENGTH_EXCEEDS_LIMIT, node);
      spc_report(msg::K5339_UNABLE_TO_CONTINUE_OUT_OF, node);
      return 1;
    }
    if (target != source || (type_of(target) == TYPE_CHARACTER && length != source_length)) {
      int32_t tkr = cell(node, 1);
      set_tkr(node, type_of(source), kind_of(source));
      ValueId at(value);
      SemExpConvertArrayValue(N(node), target, length, source_length, 1, &at);
      value = at.v;
      set_cell(node, 1, tkr);
    }
  }
  int32_t padded = sym_word(r, obj_f::padded_size);
  if (padded != 0) {
    int32_t bytes = type_of(target) == TYPE_CHARACTER ? length : element_size(target);
    ValueId slot = get_value_table_space(padded);
    memset(value_bytes(slot), 0, static_cast<size_t>(padded));
    memcpy(value_bytes(slot), value_bytes(ValueId(value)), static_cast<size_t>(bytes < padded ? bytes : padded));
    value = slot.v;
  }
  return value;
}

EntityId append_init_value(EntityId r, EntityId w) {
  EntityId last = sym_ent(r, obj_f::value_list);
  if (last) {
    if (sym_word(last, val_f::value) == sym_word(w, val_f::value)) {
      sym_word(last, val_f::num_rep) += sym_word(w, val_f::num_rep);
      return last;
    }
    sym_word(w, val_f::next) = sym_word(last, val_f::next);
    set_sym_ent(last, val_f::next, w);
  } else {
    set_sym_ent(w, val_f::next, w);
  }
  set_sym_ent(r, obj_f::value_list, w);
  return r;
}

void data_constraint_message(int32_t constraint, int32_t node) {
  for (const DataConstraintRow& row : data_constraint_table) {
    if (row.constraint == constraint) {
      spc_report(row.message, node);
      return;
    }
  }
  fatal_error("constraint for data not known!");
}
