// Stand-ins: see pending_s11.h.
#include "sema/stmt/pending_s11.h"

#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/symtab.h"
#include "support/options.h"

// stand-in until issue 22 lands
EntityId reference_name(NodeId name) {
  EntityId e(field(name, 2));
  if (!e) {
    e = lookup_entity(name_index_of(name).word());
    set_field(name, 2, e.v);
  }
  return e;
}

// stand-in until issue 26 lands
void ProcessLabel(NodeId) {}
void CheckBranchLabel(NodeId) {}

// stand-in until issue 26 lands
NodeId SemUtlGetBaseAi(NodeId node) {
  while (node) {
    switch (kind_of(node)) {
      case AST_SUBSTRING: node = get_field(node, FLD_substring_ast_parent_string); continue;
      case AST_SUBSCRIPTED_REF: node = get_field(node, FLD_subscripted_ref_ast_name); continue;
      case AST_DATA_REF: node = get_field(node, FLD_data_ref_ast_reference); continue;
      default: return node;
    }
  }
  return node;
}

// stand-in until issue 26 lands
int32_t check_complex_kind(NodeId) { return default_real_kind; }
