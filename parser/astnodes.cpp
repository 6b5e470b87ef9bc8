// Node allocation by kind, and the layout rules that the dump and the
// stream rely on.
#include "parser/astnodes.h"

#include "parser/astpool.h"

static_assert([] {
  for (int i = 0; i < ast_detail::kFieldCount; ++i) {
    const AstRecordInfo& rec = ast_record_info[ast_detail::kFields[i].record];
    if (ast_field_info[i].cell != i - rec.first_field + 1) return false;  // cell order
  }
  for (const AstRecordInfo& rec : ast_record_info)
    if (rec.field_count != rec.cells - 1) return false;  // one field per cell
  return true;
}(), "records must list one field per cell, in cell order");
static_assert([] {
  int n = 0;
  for (const AstKindInfo& k : ast_kind_info) n += k.record >= 0;
  return n == AST_KIND_ASSIGNED;
}(), "311 assigned kinds");

NodeId new_ast_record(int32_t kind) {
  const AstRecordInfo& rec = ast_kind_record(kind);
  uint32_t node = new_ast_node(rec.cells, rec.name);
  ast_cell(node) = kind;
  return NodeId(node);
}
