// Array constructors: the common type of the items, their lengths, and the
// implied DOs whose variables are statement entities while they are
// analysed.
#include "sema/expr/constructor.h"

#include <string>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/assign.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/exprnode.h"
#include "sema/expr/handleforms.h"
#include "sema/expr/query.h"
#include "sema/expr/semmsg.h"
#include "sema/expr/semtext.h"
#include "support/options.h"

using namespace semexp;

namespace {

// Analyses array constructors and their implied DOs and stores the resulting type, kind and rank 1
// in the node. SemExpArrayConstructor analyses the items first, with SemExpImpliedDo for the
// loops, and only then walks the list again to find the common type, settle CHARACTER lengths and
// convert typeless items. Those later walks recurse into implied DOs, so a nested item counts like
// a direct one. SemExpImpliedDo binds its variable to a statement entity before items and bounds
// are analysed and removes the binding before it returns.
void set_tkr(NodeId n, int32_t tk, int r) {
  // Type takes the low byte, kind the next byte and rank the upper half, so kind 4 with rank 1
  // adds 0x00010400 to the type code.
  uint32_t low = static_cast<uint32_t>(type_of(tk)) | static_cast<uint32_t>(kind_of(tk)) << 8;
  node_cell(n, 1) = static_cast<int32_t>(low | static_cast<uint32_t>(r) << 16);
}

ListId items_of(NodeId n) {
  return kind(n) == AST_IMPLIED_DO ? get_field(n, FLD_implied_do_ast_object_or_value_list)
                                   : get_field(n, FLD_array_constructor_ast_object_or_value_list);
}

// Running result of compare_items: the first typed item fixes type_kind and first, and later items
// are measured against it. A type_kind of 0 after the walk means that no typed item was found.
struct Common {
  int32_t type_kind = 0;
  NodeId first;
  bool typeless = false;
  bool valid = true;
};

void compare_items(ListId items, Common& c) {
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) == AST_IMPLIED_DO) {
      compare_items(items_of(e), c);
      continue;
    }
    // After one mismatch no further item is compared, so the constructor gets a single message.
    if (!c.valid) return;
    if (type(e) == TYPE_TYPELESS) {
      c.typeless = true;
      continue;
    }
    if (!c.type_kind) {
      c.type_kind = type_kind(e);
      c.first = e;
      continue;
    }
    bool same = type_kind(e) == c.type_kind;
    // Derived types share the code TK_DERIVED, so equal codes still need their type entities
    // compared.
    if (same && c.type_kind == TK_DERIVED) same = is_equiv_type(SemExpDerivedType(e), SemExpDerivedType(c.first));
    if (!same) {
      diag_at(msg::K6097_TYPE_AND_TYPE_KIND_MUST, e,
              {SemMsgTypeKindText(type_kind(e)), SemMsgTypeKindText(c.type_kind)});
      c.valid = false;
    }
  }
}

struct Lengths {
  int32_t longest = -1;
  bool any_known = false, all_known = true, all_equal = true;
};

void collect_lengths(ListId items, Lengths& s) {
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) == AST_IMPLIED_DO) {
      collect_lengths(items_of(e), s);
      continue;
    }
    if (type(e) != TYPE_CHARACTER) continue;
    int32_t n = SemExpGetLen(e);
    if (n < 0) {
      s.all_known = false;
      continue;
    }
    // The comparison must come before longest is updated, or a longer item would look equal.
    // Lengths 3, 5, 3 give longest 3, then 5 with all_equal false, and the last 3 changes nothing.
    if (s.any_known && n != s.longest) s.all_equal = false;
    if (!s.any_known || n > s.longest) s.longest = n;
    s.any_known = true;
  }
}

void report_lengths(ListId items, int32_t longest) {
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) == AST_IMPLIED_DO) {
      report_lengths(items_of(e), longest);
      continue;
    }
    // -1 marks an item that is not CHARACTER, and such items are skipped like those of unknown
    // length. With lengths 3, 5, 3 and longest 5, both items of length 3 are reported.
    int32_t n = type(e) == TYPE_CHARACTER ? SemExpGetLen(e) : -1;
    if (n >= 0 && n != longest) SemMsgCharLengthMustBe(e.word(), n, longest);
  }
}

bool convert_typeless(ListId items, int32_t tk) {
  bool ok = true;
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId e = link_element(l);
    if (kind(e) == AST_IMPLIED_DO) {
      // The recursive call stands left of && so that nested items are still converted after an
      // earlier failure.
      ok = convert_typeless(items_of(e), tk) && ok;
    } else if (type(e) == TYPE_TYPELESS && !check_conversion(tk, -1, e, 1)) {
      diag_at(msg::K6097_TYPE_AND_TYPE_KIND_MUST, e, {SemMsgTypeKindText(type_kind(e)), SemMsgTypeKindText(tk)});
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int32_t SemExpImpliedDo(NodeId node) {
  NodeId var = get_field(node, FLD_implied_do_ast_name);
  if (kind(var) != AST_NAME) return 0;
  int32_t name = name_index_of(var).word();
  EntityId outer = lookup_entity_in_current_scope(name);
  if (outer && entity_kind(outer) != COMMON_KIND) {
    EntityId v = entity_kind(outer) == DUMMY_VARIABLE_KIND ? sym_ent(outer, dummy_f::dummy_arg) : outer;
    if (v && entity_kind(v) == VARIABLE_KIND) {
      uint32_t a = sym_bits(v, var_f::variable_attrs);
      if (sym_half(v, var_f::rank) != 0) SemMsgImpliedDoVarNotScalar(var.word());
      else if (a & IS_CONSTANT) SemMsgImpliedDoVarParameter(var.word());
      else if (a & IS_STMT_ENTITY) SemMsgImpliedDoVarNested(var.word());
      else if (!sym_word(v, var_f::type_kind)) {
        apply_implicit_type(v);
        clear_entity_attrs(v, NOT_DEFINED_YET);
      }
    } else {
      // The outer entity sits in cell 2 only while the message is issued; the name is bound to the
      // statement entity further down.
      set_field(var, 2, outer.v);
      SemMsgNameNotAllowedByKind(var.word());
      set_field(var, 2, 0);
    }
  }
  EntityId s = create_statement_entity(name);
  if (s && sym_word(s, var_f::type_kind) == make_type_kind(TYPE_INTEGER, 0)) {
    // The variable's own declaration comes later in the specification
    // part and has not given its kind yet: the implied DO counts in the
    // default kind.
    sym_word(s, var_f::type_kind) = make_type_kind(TYPE_INTEGER, default_integer_kind);
    sym_word(s, var_f::size) = default_integer_kind;
  } else if (s && sym_word(s, var_f::type_kind) == make_type_kind(TYPE_REAL, 0)) {
    // A REAL variable so declared later counts in the default REAL kind
    // (a kind of 0 has no conversion to count with).
    sym_word(s, var_f::type_kind) = make_type_kind(TYPE_REAL, file_options.realsize.value);
    sym_word(s, var_f::size) = file_options.realsize.value;
  }
  if (s) set_field(var, 2, s.v);
  bool ok = SemExpCheckContext(var, 23, make_type_kind(TYPE_INTEGER, default_integer_kind)) != 0;
  int32_t tk = 0;
  // Items are analysed while the name is bound to the statement entity, so references inside them
  // find the loop variable. A failure does not stop the loop. If all succeed, the last item gives
  // the node its type and kind.
  for (LinkId l = list_first_link(items_of(node)); l; l = link_next(l)) {
    NodeId e = link_element(l);
    bool item = kind(e) == AST_IMPLIED_DO ? SemExpImpliedDo(e) : SemExpAnalyze(e, 1);
    ok = item && ok;
    if (ok) tk = type_kind(e);
  }
  int32_t expected = type(var) == TYPE_INTEGER ? type_kind(var) : make_type_kind(TYPE_INTEGER, default_integer_kind);
  ok = SemExpCheckContext(get_field(node, FLD_implied_do_ast_start_expr), 42, expected) && ok;
  ok = SemExpCheckContext(get_field(node, FLD_implied_do_ast_end_expr), 43, expected) && ok;
  ok = SemExpCheckContext(get_field(node, FLD_implied_do_ast_step_expr), 39, expected) && ok;
  // The statement entity goes on every way out.
  if (s) pop_name_binding(name);
  if (!ok) return 0;
  set_tkr(node, tk, 1);
  return 1;
}

int32_t SemExpArrayConstructor(NodeId node) {
  ListId items = items_of(node);
  bool ok = true;
  for (LinkId l = list_first_link(items); l; l = link_next(l)) {
    NodeId e = link_element(l);
    bool item = kind(e) == AST_IMPLIED_DO ? SemExpImpliedDo(e) : SemExpAnalyze(e, 2);
    ok = item && ok;
  }
  if (!ok) return 0;
  Common c;
  compare_items(items, c);
  if (!c.valid) return 0;
  if (c.type_kind == TK_CHARACTER1) {
    Lengths s;
    collect_lengths(items, s);
    // Unequal lengths are folded into a literal of the longest length only when all are known. If
    // no literal comes back, or some length is unknown, the differing items are reported and the
    // check goes on.
    if (s.any_known && !s.all_equal) {
      if (s.all_known) {
        set_tkr(node, TK_CHARACTER1, 1);
        EntityId lit = SemExpGetLiteral(node, TK_CHARACTER1, s.longest);
        if (lit == error_symbol()) return 0;
        if (lit) set_field(node, 2, lit.v);
        else report_lengths(items, s.longest);
      } else {
        report_lengths(items, s.longest);
      }
    }
  }
  // No typed item was seen, as in an empty list or one of typeless constants, so the constructor
  // itself stays typeless.
  if (!c.type_kind) {
    set_tkr(node, make_type_kind(TYPE_TYPELESS, 0), 1);
    return 1;
  }
  if (c.typeless && !convert_typeless(items, c.type_kind)) return 0;
  set_tkr(node, c.type_kind, 1);
  return 1;
}
