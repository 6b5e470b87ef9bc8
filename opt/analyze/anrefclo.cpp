// The reference-alias closure over the call graph: argument binding
// spreads reference aliases from callers to callees (the same storage
// passed twice, a global passed, a dummy passed on), until a whole step
// adds nothing.
#include <vector>

#include "opt/analyze/anaset.h"

namespace {

// Two ids may be distinct objects and still name the same storage, so fields are compared and not
// pointers.
bool same_piece(const AliasID* a, const AliasID* b) {
  return a->proc_id == b->proc_id && a->dict_id == b->dict_id && a->offset == b->offset;
}

// Arguments that fail this keep null entries in propagate's arrays and are skipped there.
bool bound(const RefCgArg& a) { return (a.flags & ARG_HAS_ESD) && a.dummy_dict > 0; }

// Propagates one call site; returns the number of aliases added.
int propagate(AliasSet* s, const RefCgEdge& e) {
  if (e.flags & (CS_NO_CLOSURE_1 | CS_NO_CLOSURE_2)) return 0;
  int added = 0;
  // The sum of these results drives the fixpoint: iteration goes on as long as some call site
  // reports an addition.
  auto add = [&](const AliasID* x, const AliasID* y) { added += add_ref_alias(s, x, y, e.call_site, MAY_ALIAS); };
  size_t n = e.args.size();
  std::vector<AliasID*> actual(n, nullptr), dummy(n, nullptr);
  for (size_t i = 0; i < n; ++i)
    if (bound(e.args[i])) {
      actual[i] = make_alias_id(e.args[i].actual_proc, e.args[i].actual_dict);
      dummy[i] = make_alias_id(e.args[i].dummy_proc, e.args[i].dummy_dict);
    }
  for (size_t i = 0; i < n; ++i) {
    if (!actual[i]) continue;
    AliasID* a = actual[i];
    AliasID* f = dummy[i];
    // The same storage passed twice makes the two dummies aliases: for a call p(x, x), the first
    // dummy is paired with the second. Starting at i + 1 takes each pair once.
    for (size_t j = i + 1; j < n; ++j)
      if (actual[j] && (same_piece(actual[j], a) || ref_alias_exists_between(s, a, actual[j], MUST_ALIAS)))
        add(f, dummy[j]);
    // The callee can reach a global under its own name as well as through the dummy.
    if (e.args[i].flags & ARG_IS_GLOBAL) add(a, f);
    if (e.args[i].flags & ARG_IS_PARM) {
      // The partners first: the additions below may grow the chains.
      std::vector<AliasID*> partners;
      if (RangeNode* r = find_alias_range(s, a))
        for (RefNode* node = r->list; node; node = find_next_ref_alias(node, a))
          partners.push_back(ref_alias_partner(node, a));
      for (AliasID* g : partners) {
        // A partner with proc_id 0 is joined to the dummy directly, just as a global actual is
        // above.
        if (g->proc_id == 0) add(copy_alias_id(g), f);
        // Starts at 0, not i + 1, because the partner may match an argument before i.
        for (size_t j = 0; j < n; ++j)
          if (actual[j] && (same_piece(actual[j], g) || ref_alias_exists_between(s, g, actual[j], MUST_ALIAS)))
            add(f, dummy[j]);
      }
    }
  }
  return added;
}

}  // namespace

// Returns the number of steps, counting the last one that adds nothing, so the result is at least
// 1. A node mark says that calls into the node need work, an edge mark says which ones; all start
// set.
int ref_alias_fixpoint(AliasSet* s, const RefCallGraph& cg) {
  int32_t max_node = 0;
  for (int32_t v : cg.node_order) max_node = v > max_node ? v : max_node;
  for (const RefCgEdge& e : cg.edges) {
    max_node = e.caller > max_node ? e.caller : max_node;
    max_node = e.callee > max_node ? e.callee : max_node;
  }
  std::vector<char> node_mark((size_t)max_node + 1, 1), edge_mark(cg.edges.size() + 1, 1);
  int steps = 0;
  for (bool added = true; added;) {
    added = false;
    ++steps;
    for (int32_t v : cg.node_order) {
      if (v <= 0 || !node_mark[(size_t)v]) continue;
      // Cleared before the edges are processed, so that a procedure calling itself can set its own
      // mark again below and be revisited in the next step.
      node_mark[(size_t)v] = 0;
      bool changed = false;
      for (size_t k = 0; k < cg.edges.size(); ++k) {
        if (cg.edges[k].callee != v || !edge_mark[k]) continue;
        edge_mark[k] = 0;
        if (propagate(s, cg.edges[k]) > 0) changed = true;
      }
      if (!changed) continue;
      added = true;
      // New aliases in v can spread through the calls v makes. A callee later in node_order is
      // handled in this same step, an earlier one in the next: if aliases travel 1 to 2 to 3,
      // order 1, 2, 3 needs two steps and order 3, 2, 1 needs three.
      for (size_t k = 0; k < cg.edges.size(); ++k) {
        if (cg.edges[k].caller != v) continue;
        edge_mark[k] = 1;
        if (cg.edges[k].callee > 0) node_mark[(size_t)cg.edges[k].callee] = 1;
      }
    }
  }
  return steps;
}
