// Stand-in bodies of the routines declared in pending_s10.h.
#include "sema/stmt/pending_s10.h"

#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/symtab.h"

// stand-in until the name references of the expression semantics land (S06)
EntityId reference_subroutine(int32_t name, NodeId) {
  EntityId e = lookup_entity(name);
  if (!e) {
    e = insert_entity(name, SUBROUTINE_KIND, entity_kind_info[SUBROUTINE_KIND].bytes);
    if (e) sym_word(e, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE);
    return e;
  }
  if (entity_kind(e) == EXTERNAL_KIND) {
    set_entity_kind(e, SUBROUTINE_KIND);
    add_sym_bits(e, proc_f::procedure_attrs, EXTERNAL_PROCEDURE);
  }
  return e;
}

// stand-in until the constant subscript checks land (S06)
NodeId SemExpCheckConstSubscripts(NodeId, int32_t, int32_t*, int32_t*, int32_t*) { return NO_NODE; }

// stand-in until the procedure references land (S11): a generic name is
// left unresolved (no specific is chosen), any other entity is taken as the
// procedure referenced.
int32_t resolve_procedure_ref(NodeId name, ListId, EntityId entity) {
  int kind = entity ? entity_kind(entity) : -1;
  bool generic = kind == GENERIC_OP_KIND || kind == GENERIC_ASSIGNMENT_KIND || kind == GENERIC_PROCEDURE_KIND ||
                 kind == GENERIC_INTRINSIC_KIND;
  set_field(name, FLD_name_ast_symref, generic ? 0 : entity.v);
  return generic ? 0 : 1;
}

