// The intrinsic procedure table's queries: default kinds of type codes, the
// choice of a specific under the size and promotion options, the names, and
// the lookup of a name; and the symbol-table entities of intrinsic
// procedures.  Ids are row << 8 | specific (sema/intrin/inttable.h).
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/intrin/inttable.h"
#include "sema/symid.h"

// ---- the table's queries ---------------------------------------------------

// A type code whose kind byte is 255 with the current default kind of its
// type (INTEGER, LOGICAL, REAL, COMPLEX); any other value unchanged.  Stops
// the compiler for another type with kind 255.
int32_t Check4Def(int32_t type_kind);
// 1 when the two type codes agree (default kinds resolved; type 0 and kind
// 0 match anything of their kind), else 0.
int32_t type_kinds_match(int32_t a, int32_t b);
// The kind scaled to the default kinds: INTEGER and LOGICAL by intsize / 4,
// REAL and COMPLEX by realsize / 4.
int32_t scale_default_kind(int32_t type_kind);
// The specific that stands for the id under intsize and realsize.
int32_t default_specific(int32_t id);
// The specific with promoted kinds under autodbl, else the id (5540 at the
// node when none exists and a node is given).
int32_t promote_intrinsic_specific(int32_t id, NodeId node);
// The text of a name index ("" for none).
const char* intrinsic_name(int32_t index);
// The intrinsic id of a name (a name-table index), or 0; a node given is
// the reference at which the language-level message 7266 is logged.
int32_t lookup_intrinsic(int32_t name, NodeId node);

// Whether the current promotion settings mark the type code PROMOTE.
bool is_promoted_type_kind(int32_t type_kind);
// The first argument type of the id's specific (the row's default specific
// for a generic id), after Check4Def; 0 when there is none.
int32_t first_argument_type(int32_t id);

// ---- the entities of intrinsic procedures ----------------------------------

int32_t Is_OK_Result_Type(int32_t id, int32_t type_kind, int32_t implicitly_sized);
EntityId enter_intrinsic(int32_t id, int32_t name, EntityId existing);
EntityId add_generic_intrinsic(int row, int32_t name, EntityId existing);
EntityId add_specific(int row, int specific, int32_t name, EntityId existing);
EntityId add_subroutine(int row, int specific, int32_t name, EntityId existing);
EntityId add_function(int row, int specific, int32_t name, EntityId result_variable);
EntityId add_arg_list(int row, int specific, int32_t* count);
int32_t intrinsic_specific_of_entity(int32_t id, NodeId node, EntityId entity);
EntityId GenSym2SpecSym(EntityId entity, NodeId node);
EntityId GenSym2DefaultSpecSym(EntityId entity);
void fixup_intrinsic_entry(EntityId entity, int32_t keep, int32_t id);
// The form the type-declaration pass calls: the type code is not read, and
// the declaration's being implicitly sized is what keeps the choice.
void fixup_intrinsic_entry(EntityId entity, int32_t type_kind, int32_t implicitly_sized, int32_t id);
