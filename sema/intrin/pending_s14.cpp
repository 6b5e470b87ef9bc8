// Stand-in bodies of the routines declared in pending_s14.h.
#include "sema/intrin/pending_s14.h"

#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/entity.h"

// ---- stand-in until issue 28 lands ------------------------------------------
namespace {
// Walks a derived type's components depth first and answers 1 at the first variable marked
// POINTER, in the type itself or in a nested one.
int32_t pointer_component_at(EntityId type, int depth) {
  // A component of another type ends its branch here; the depth cap stops the recursion should
  // types contain each other.
  if (!type || entity_kind(type) != DERIVED_TYPE_KIND || depth > 64) return 0;
  for (EntityId c = sym_ent(type, dtype_f::component_list); c; c = sym_ent(c, list_f::next)) {
    EntityId v = sym_ent(c, list_f::symbol_reference);
    if (!v || entity_kind(v) != VARIABLE_KIND) continue;
    if (sym_bits(v, var_f::variable_attrs) & POINTER_OBJECT) return 1;
    if (pointer_component_at(sym_ent(v, var_f::type), depth + 1)) return 1;
  }
  return 0;
}
}  // namespace

int32_t has_pointer_component(EntityId derived_type) { return pointer_component_at(derived_type, 0); }
