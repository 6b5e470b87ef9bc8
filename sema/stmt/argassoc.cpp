// Association of actual arguments with the dummies of a procedure with an
// explicit interface: positional actuals in order, keyword actuals by the
// dummy's name; the messages that explain a failed matching; and the
// checks of every associated pair (or their deferral), with the intrinsic
// argument checks for an intrinsic procedure.
#include <cstring>
#include <strings.h>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "parser/nodes.h"
#include "sema/expr/exprnode.h"
#include "sema/intrin/intref.h"
#include "sema/intrin/intrinsic.h"
#include "sema/stmt/procref.h"
#include "sema/symtab.h"
#include "support/options.h"

using semexp::kind;

namespace {

NodeId keyword_name(NodeId keyword) { return get_field(keyword, FLD_keyword_arg_spec_ast_name); }

const char* keyword_text(NodeId keyword) { return token_text(get_field(keyword_name(keyword), FLD_name_ast_token)); }

// Whether the keyword names the dummy: by text for a dummy of an intrinsic
// (without regard to case under mixed), by name id for the others.
bool keyword_names(NodeId keyword, EntityId dummy) {
  if (sym_bits(dummy, dummy_f::dummy_arg_attrs) & INTRINSIC_ARG) {
    const char* dn = intrinsic_name(sym_word(dummy, dummy_f::intrin_name));
    const char* kt = keyword_text(keyword);
    return file_options.mixed.value ? strcasecmp(dn, kt) == 0 : strcmp(dn, kt) == 0;
  }
  return entity_name(dummy) == name_index_of(keyword_name(keyword)).word();
}

// The text of an intrinsic's dummy comes from the same table keyword_names compares with, so a
// message shows the spelling a keyword has to match.
const char* dummy_name(EntityId dummy) {
  if (sym_bits(dummy, dummy_f::dummy_arg_attrs) & INTRINSIC_ARG)
    return intrinsic_name(sym_word(dummy, dummy_f::intrin_name));
  return entity_name_text(dummy);
}

EntityId dummy_of(EntityId cell) { return sym_ent(cell, list_f::symbol_reference); }

}  // namespace

// Results are left in the entities and nodes themselves: a dummy's associated_actual ends as the
// actual's node word, 0 for an omitted optional, or UNMATCHED, and a keyword's arg_index as its
// position or UNMATCHED. The next matching of the same procedure overwrites the dummies, so
// report_association_errors and associate_args must read them before that.
int32_t match_args_to_dummies(ListId args, EntityId first, int32_t* failure, int32_t* count) {
  *failure = 0;
  *count = 0;
  int32_t total = static_cast<int32_t>(list_length(args));
  int32_t position = 0;
  LinkId l = list_first_link(args);
  EntityId c = first;
  for (; l && c && kind(link_element(l)) != AST_KEYWORD; l = link_next(l), c = sym_ent(c, list_f::next)) {
    sym_word(dummy_of(c), dummy_f::associated_actual) = link_element(l).word();
    ++*count;
    ++position;
  }
  // No dummy is left. Two actuals for two dummies give count 2 and total 2, a match; a third
  // actual leaves count at 2 against 3, which fails while *failure stays 0.
  if (!c) {
    for (; l; l = link_next(l))
      if (kind(link_element(l)) == AST_KEYWORD)
        set_field(link_element(l), FLD_keyword_arg_spec_ast_arg_index, UNMATCHED);
    return *count == total ? 1 : 0;
  }
  std::vector<NodeId> open;
  // A positional actual written after a keyword lands here too. No dummy can claim it, so count
  // stays below total and the matching fails.
  for (; l; l = link_next(l)) open.push_back(link_element(l));
  for (; c; c = sym_ent(c, list_f::next), ++position) {
    EntityId d = dummy_of(c);
    uint32_t attrs = sym_bits(d, dummy_f::dummy_arg_attrs);
    if (attrs & ALT_RETURN) {
      sym_word(d, dummy_f::associated_actual) = UNMATCHED;
      *failure = UNMATCHED;
      continue;
    }
    // Zero replaces whatever an earlier reference left here and is the final value for an optional
    // dummy that no keyword names.
    sym_word(d, dummy_f::associated_actual) = 0;
    bool found = false;
    for (size_t i = 0; i < open.size(); ++i) {
      NodeId k = open[i];
      if (kind(k) != AST_KEYWORD || !keyword_names(k, d)) continue;
      // Once claimed, the keyword leaves the list, so a second one with the same name stays behind
      // and is marked UNMATCHED below.
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      sym_word(d, dummy_f::associated_actual) = get_field(k, FLD_keyword_arg_spec_ast_actual_arg).word();
      // The index counts from zero over the whole dummy list: after one positional actual, a
      // keyword naming the second dummy gets 1.
      set_field(k, FLD_keyword_arg_spec_ast_arg_index, position);
      ++*count;
      found = true;
      break;
    }
    if (!found && !(attrs & OPTIONAL_ARG)) {
      sym_word(d, dummy_f::associated_actual) = UNMATCHED;
      *failure = UNMATCHED;
    }
  }
  for (NodeId k : open)
    if (kind(k) == AST_KEYWORD) set_field(k, FLD_keyword_arg_spec_ast_arg_index, UNMATCHED);
  return *failure == 0 && *count == total ? 1 : 0;
}

void report_association_errors(NodeId name, ListId args, EntityId first, int32_t failure, int32_t count) {
  if (failure != 0) {
    for (EntityId c = first; c; c = sym_ent(c, list_f::next)) {
      EntityId d = dummy_of(c);
      if (sym_word(d, dummy_f::associated_actual) != UNMATCHED) continue;
      if (sym_bits(d, dummy_f::dummy_arg_attrs) & ALT_RETURN) log_about(msg::K5443_MUST_BE_AN_ALTERNATE_RETURN, name);
      else log_about_insert(msg::DUMMY_ARGUMENT_MUST_BE_SPECIFIED, name, dummy_name(d));
    }
  }
  // Every actual found a dummy, so the missing dummies reported above were the whole problem.
  if (count == static_cast<int32_t>(list_length(args))) return;
  LinkId l = list_first_link(args);
  EntityId c = first;
  // Steps over as many actuals as there are dummies; what l still points at is surplus. With two
  // dummies and four positional actuals, the message spans the third to the fourth.
  for (; l && c; l = link_next(l), c = sym_ent(c, list_f::next)) {
  }
  if (l && !c) {
    NodeId run_first = link_element(l), run_last = NO_NODE;
    for (; l && kind(link_element(l)) != AST_KEYWORD; l = link_next(l)) run_last = link_element(l);
    if (run_last) {
      SRC_POS from, to, ignore;
      node_span(run_first, &from, &ignore);
      node_span(run_last, &ignore, &to);
      log_message(msg::TOO_MANY_POSITIONAL_ARGUMENTS, from, to);
    }
  }
  for (l = list_first_link(args); l; l = link_next(l)) {
    NodeId k = link_element(l);
    if (kind(k) != AST_KEYWORD || get_field(k, FLD_keyword_arg_spec_ast_arg_index) != UNMATCHED) continue;
    bool named = false;
    // An unclaimed keyword that still names some dummy lost to a positional actual or an earlier
    // keyword, hence the different message.
    for (EntityId d = first; d && !named; d = sym_ent(d, list_f::next)) named = keyword_names(k, dummy_of(d));
    if (named) log_about_insert(msg::DUMMY_ARGUMENT_WAS_ALREADY_SPECIFIED, keyword_name(k), keyword_text(k));
    else log_about(msg::K5413_KEYWORD_MUST_SPECIFY_A_DUMMY, keyword_name(k));
  }
}

int32_t associate_args(NodeId name, EntityId procedure, ListId args) {
  int32_t valid = 1;
  int32_t failure = 0, count = 0;
  EntityId first = sym_ent(procedure, proc_f::arg_list);
  if (!match_args_to_dummies(args, first, &failure, &count)) {
    report_association_errors(name, args, first, failure, count);
    return 0;
  }
  bool intrinsic = is_intrinsic_procedure(procedure);
  for (EntityId c = first; c; c = sym_ent(c, list_f::next)) {
    EntityId d = dummy_of(c);
    int32_t w = sym_word(d, dummy_f::associated_actual);
    // Omitted optional dummies hold 0 and have nothing to check.
    if (w <= 0) continue;
    NodeId a = unwrap_val_ref(NodeId::from_word(w));
    // A queued pair does not affect the result: this function may return 1 and check_deferred_args
    // still report the pair later.
    if ((sym_bits(d, dummy_f::dummy_arg_attrs) & MAY_BE_PROCEDURE) && procedure.v >= 0)
      queue_volatile_arg(d, a, get_field(name, FLD_name_ast_token));
    else if (!check_dummy_actual(d, a, intrinsic ? 1 : 0))
      valid = 0;
  }
  if (intrinsic) {
    // One slot per dummy, and never fewer than the ten of the intrinsic
    // table's keywords.
    int32_t n = sym_half(procedure, proc_f::num_args);
    // Sizing by the larger count keeps slots beyond the procedure's own dummies present and zero.
    std::vector<int32_t> map(static_cast<size_t>(n > INTRIN_ARG_MAP_SLOTS ? n : INTRIN_ARG_MAP_SLOTS), 0);
    int32_t i = 0;
    for (EntityId c = first; c && i < n; c = sym_ent(c, list_f::next), ++i) {
      int32_t w = sym_word(dummy_of(c), dummy_f::associated_actual);
      map[static_cast<size_t>(i)] = w > 0 ? unwrap_val_ref(NodeId::from_word(w)).word() : 0;
    }
    // Check_Args stands first in the expression so that it runs even when a pair has already
    // failed.
    valid = (Check_Args(name, sym_word(procedure, proc_f::intrin_id), map.data()) != 0) && valid;
  }
  return valid;
}
