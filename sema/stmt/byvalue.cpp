// Actual arguments written %VAL(expr): the language-level check, what must
// not be passed by value, and the adaptation of BYTE values and
// one-character literals for a procedure without explicit interface.
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/semspec.h"
#include "sema/spec/spec.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"

using semexp::kind;
using semexp::rank;
using semexp::symref;
using semexp::type;

namespace {

// The walk over the components; a type already on the path (through a
// pointer component of its own type) is not entered again.
bool has_array_or_long_char(EntityId t, std::vector<EntityId>& path) {
  if (!t || entity_kind(t) != DERIVED_TYPE_KIND) return false;
  for (EntityId p : path)
    if (p == t) return false;
  path.push_back(t);
  bool found = false;
  for (EntityId c = sym_ent(t, dtype_f::component_list); c && !found; c = sym_ent(c, list_f::next)) {
    EntityId v = sym_ent(c, list_f::symbol_reference);
    if (!v || entity_kind(v) != VARIABLE_KIND) continue;
    if (sym_half(v, var_f::rank) != 0 || (has_constant_char_length(v) && sym_word(v, var_f::constant_length) != 1))
      found = true;
    else if (type_of(sym_word(v, var_f::type_kind)) == TYPE_DERIVED)
      found = has_array_or_long_char(sym_ent(v, var_f::type), path);
  }
  path.pop_back();
  return found;
}

}  // namespace

int32_t has_array_or_long_char_component(EntityId t) {
  std::vector<EntityId> path;
  return has_array_or_long_char(t, path) ? 1 : 0;
}

int32_t check_val_arg(NodeId val_arg, int32_t explicit_interface) {
  NodeId e = get_field(val_arg, FLD_qualified_arg_spec_ast_expr);
  int32_t valid = 1;
  spc_langlvl_check(28, val_arg.word(), 1);
  if (kind(e) == AST_NAME) {
    EntityId ent = lookup_entity(token_name_index(get_field(e, FLD_name_ast_token)).word());
    if (ent && !unusable_name(ent, e) && entity_kind(ent) != VARIABLE_KIND &&
        entity_kind(ent) != DUMMY_VARIABLE_KIND) {
      log_about(msg::K5593_NON_SCALAR_EXPRESSIONS, e);
      valid = 0;
    }
  }
  if (!SemExpCheckContext(e, 9, 0)) return 0;
  if (SemUtlIsAttrForExpAi(e, OUT, 1) || SemUtlIsAttrForExpAi(e, INOUT, 1)) {
    log_about(msg::K5592_AN_OBJECT_WHICH_HAS_THE, e);
    valid = 0;
  }
  if (rank(e) != 0) {
    log_about(msg::K5593_NON_SCALAR_EXPRESSIONS, e);
    valid = 0;
  } else if (type(e) == TYPE_CHARACTER && SemExpGetLen(e) != -1 && SemExpGetLen(e) != 1) {
    log_about(msg::K5593_NON_SCALAR_EXPRESSIONS, e);
    valid = 0;
  } else if (type(e) == TYPE_DERIVED) {
    EntityId t = SemExpCharLength(e);
    if (t && (!(sym_bits(t, dtype_f::type_attrs) & SEQUENCE_DTYPE) || has_array_or_long_char_component(t)))
      log_about(msg::K5594_OBJECTS_OF_NON_SEQUENCE, e);
  }
  if (!explicit_interface && type(e) == TYPE_BYTE) {
    uint32_t w = semexp::tkr(e) & 0xffff0000u;
    node_cell(e, 1) = static_cast<int32_t>(w | TYPE_INTEGER | 1u << 8);
  }
  if (!explicit_interface && rank(e) == 0 && type(e) == TYPE_CHARACTER && kind(e) == AST_CHAR_LITERAL &&
      SemExpGetLen(e) == 1) {
    EntityId lit = SemExpGetLiteral(e, 260, 1);
    set_field(e, FLD_literal_ast_symref, lit.v);
    if (lit && lit != error_symbol()) {
      // The INTEGER(4) word holds the character's code: the first byte of
      // the converted value is the character, whatever fills the rest.
      ValueId at(sym_word(lit, lit_f::value_index));
      set_value_word(at, 0, value_bytes(at)[0]);
    }
  }
  if (file_options.autodbl.value != 0 && kind(e) == AST_SUBSCRIPTED_REF && symref(e)) promote_entry(symref(e));
  return valid;
}
