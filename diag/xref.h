// What the semantics call of the cross reference: recording references to
// names.  Entities are signed entity numbers; nodes AST cell indexes.
#pragma once
#include <cstdint>

// Records a reference made by an AST node with a usage code.
void xref_reference(int32_t node, int usage, int32_t entity);
// Stores a reference; its index, or -1 when none is stored.
int add_xref(int32_t name, int32_t token, int usage, int32_t entity, int32_t parent);
// The hook for entity uses of the specification semantics.
void xref_note_use(int32_t entity, int usage);
