// HPF DISTRIBUTE: the distributee, the processor arrangement after ONTO and
// the chain of distribution formats, recorded on the object's descriptor.
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/spec/data.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

// A node of 0 reads as 0, so lookups can be chained through absent optional parts: without an ONTO
// clause the target node is 0, its name then reads as 0, and no caller needs a test in between.
int32_t cell(int32_t node, int k) { return node > 0 ? ast_cell(static_cast<uint32_t>(node + k)) : 0; }
int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }

// The formats and the arrangement of a dist_attribute_stuff.  A directive
// without a format clause records no formats; one without a named ONTO
// target records its formats with target 0.
struct Distribution {
  // Stays false unless a chain of formats was built; callers must test it before they record
  // anything, because a null target alone is a valid outcome.
  bool ok = false;
  EntityId formats;
  EntityId target;
};

// Builds a fresh Distribution whose target is null, so a target resolved earlier has to be put
// back by the caller.
Distribution resolve_formats(int32_t stuff) {
  Distribution d;
  int32_t clause = cell(stuff, AF_dist_attribute_stuff_ast_dist_format_clause);
  if (!clause) return d;
  // A failed clause gives no chain; so does an empty one: neither records.
  d.formats = hpf_create_format_clause_entry(clause);
  d.ok = static_cast<bool>(d.formats);
  return d;
}

// False means that a target was named but could not be resolved, which
// hpf_resolve_distribute_target has already reported. No name at all is a success and leaves the
// target null.
bool resolve_target(int32_t stuff, Distribution* d) {
  int32_t target = cell(stuff, AF_dist_attribute_stuff_ast_dist_target);
  int32_t name = cell(target, AF_dist_target_ast_name);
  if (!name) return true;
  d->target = hpf_resolve_distribute_target(name);
  return static_cast<bool>(d->target);
}

// The hook between distributee, formats and arrangement: every combination
// is accepted.
bool consistent(EntityId, EntityId, EntityId) { return true; }

// The descriptor refers to the head of the format chain and does not copy it, so all distributees
// of one list share the same format entities.
void record(EntityId distributee, const Distribution& d) {
  if (!consistent(distributee, d.formats, d.target)) return;
  EntityId descriptor = hpf_create_descriptor_entry(distributee);
  set_sym_ent(descriptor, hpfd_f::target, d.target);
  set_sym_ent(descriptor, hpfd_f::distribute_format_list, d.formats);
}

}  // namespace

void hpf_distribute_directive(int32_t directive) {
  EntityId distributee = hpf_resolve_distributee(cell(directive, AF_distribute_directive_ast_name));
  if (!distributee) return;
  int32_t stuff = cell(directive, AF_distribute_directive_ast_dist_attribute_stuff);
  Distribution d;
  if (!resolve_target(stuff, &d)) return;
  // Kept aside because the assignment from resolve_formats replaces the whole struct. Resolving
  // the target first means that a bad arrangement returns before any format entity is inserted.
  EntityId target = d.target;
  d = resolve_formats(stuff);
  if (!d.ok) return;
  d.target = target;
  record(distributee, d);
}

// Formats and target are resolved once for the whole list, so their messages appear once and not
// once per distributee.
void hpf_distribute_list(int32_t list, int32_t stuff) {
  Distribution d = resolve_formats(stuff);
  if (!d.ok) return;
  if (!resolve_target(stuff, &d)) return;
  // The list walk cannot be left from inside the lambda, so this flag turns the remaining calls
  // into no-ops. Distributees recorded before the failing one keep their descriptors.
  bool stopped = false;
  for_each_element_word(list, [&](int32_t decl) {
    if (stopped) return;
    EntityId distributee = hpf_resolve_distributee(cell(decl, AF_entity_decl_ast_name));
    if (!distributee) {
      stopped = true;
      return;
    }
    record(distributee, d);
  });
}

EntityId hpf_resolve_distributee(int32_t name) {
  EntityId e = lookup_entity(spc_name_id(name));
  if (!e) {
    hpf_report(name, "Distributee is not accessible in this context.");
    return NO_ENTITY;
  }
  switch (entity_kind(e)) {
    case VARIABLE_KIND:
    case HPF_TEMPLATE_DESCRIPTOR_KIND: return e;
    // The attributes belong to the variable behind the dummy, not to the dummy entity itself. If
    // that link is null the callers stop as they do after an error, but without a message from
    // here.
    case DUMMY_VARIABLE_KIND: return sym_ent(e, dummy_f::dummy_arg);
    case FUNCTION_KIND:
    case EXTERNAL_KIND: {
      // A function name stands for its result. A null result, or one that is neither a variable
      // nor a template, leaves the switch and gets the general message below.
      EntityId r = sym_ent(e, proc_f::result);
      if (r && (entity_kind(r) == VARIABLE_KIND || entity_kind(r) == HPF_TEMPLATE_DESCRIPTOR_KIND)) return r;
      break;
    }
    default: break;
  }
  hpf_report(name, "Distributee must be a variable or a template.");
  return NO_ENTITY;
}

EntityId hpf_resolve_distribute_target(int32_t name) {
  EntityId e = lookup_entity(spc_name_id(name));
  if (!e) {
    hpf_report(name, "Processor arrangement is not accessible in this context.");
    return NO_ENTITY;
  }
  if (entity_kind(e) != HPF_PROCESSOR_DESCRIPTOR_KIND) {
    hpf_report(name, "Distribute target must be a defined processor arrangement.");
    return NO_ENTITY;
  }
  return e;
}

EntityId hpf_create_format_clause_entry(int32_t clause) {
  // The parser keeps the formats in source order, so the chain follows the
  // list as it stands.
  EntityId first, last;
  // One bad format spoils the whole clause, yet the walk goes on so that later formats are checked
  // and reported in the same run.
  bool failed = false;
  for_each_element_word(cell(clause, AF_dist_format_clause_ast_dist_format_list), [&](int32_t format) {
    EntityId f = insert_entity(0, HPF_DISTRIBUTE_FORMAT_KIND, entity_kind_info[HPF_DISTRIBUTE_FORMAT_KIND].bytes);
    int32_t arg = cell(format, AF_dist_format_ast_expr);
    if (!SemExpCheckContext(NodeId::from_word(arg), 46, make_type_kind(TYPE_INTEGER, default_integer_kind))) {
      sym_word(f, dist_f::distribute_attrs) = static_cast<int32_t>(HPF_DISTRIBUTE_FORMAT_ERROR);
      failed = true;
      return;
    }
    // The expression is kept as its AST index, not as a value, so whoever reads the format has to
    // evaluate it.
    sym_word(f, dist_f::distribute_format_expr) = arg;
    uint32_t bit;
    switch (node_kind(format)) {
      case AST_BLOCK_DIST: bit = HPF_DISTRIBUTE_FORMAT_BLOCK; break;
      case AST_CYCLIC_DIST: bit = HPF_DISTRIBUTE_FORMAT_CYCLIC; break;
      case AST_STAR_DIST: bit = HPF_DISTRIBUTE_FORMAT_STAR; break;
      default: fatal_error("Internal error in hpf_create_format_clause_entry: bad format kind");
    }
    add_sym_bits(f, dist_f::distribute_attrs, bit);
    // A format that failed its check never gets here and so stays out of the chain; the first good
    // one becomes the head that is returned.
    if (last) set_sym_ent(last, dist_f::next_distribute_format, f);
    else first = f;
    last = f;
  });
  return failed ? NO_ENTITY : first;
}
