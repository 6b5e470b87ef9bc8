// Routines that the DATA statements and the HPF directives call and that
// other work of this round builds.  Each body in pending_s13.cpp is a
// stand-in until its owner lands; delete a declaration and its body then
// and include the owner's header instead.
#pragma once
#include <cstdint>

#include "sema/symid.h"

// ---- semantic utilities: constant designators -------------------------------
// stand-in until the semantic utilities land (issue 26): the walk of one
// array reference with constant subscripts.
constexpr int SECTION_WALK_DIMS = 20;
struct section_walk {
  int32_t rank;
  int32_t reference;
  int32_t upper[SECTION_WALK_DIMS + 1];
  int32_t lower[SECTION_WALK_DIMS + 1];
  int32_t multiplier[SECTION_WALK_DIMS + 1];
  int32_t start[SECTION_WALK_DIMS + 1];
  int32_t end[SECTION_WALK_DIMS + 1];
  int32_t stride[SECTION_WALK_DIMS + 1];
  int32_t current[SECTION_WALK_DIMS + 1];
  int32_t vector[SECTION_WALK_DIMS + 1];
};
// The walk of a structure-component reference.
struct ref_walk {
  int32_t reference;
  section_walk section;
  int32_t element_size;
  int32_t offset[SECTION_WALK_DIMS + 1];
  int32_t depth;
  int32_t section_level;
  int32_t section_element_size;
};
int32_t SemUtlEvalSubscripts(int32_t node, section_walk* w);
int32_t SemUtlNextSectionElement(section_walk* w, int32_t* out);
int32_t SemUtlRefInit(int32_t node, ref_walk* r, int32_t* element_size);
int32_t SemUtlRefOffset(ref_walk* r, int32_t* out);

// ---- HPF align dummies --------------------------------------------------------
// stand-in until the align dummies of the statement-semantics helpers land
// (issue 26).
void number_align_dummies(int32_t align_source_list);
void unbind_align_dummies(int32_t align_source_list);

// ---- name references ----------------------------------------------------------
// stand-in until the name references of the expression semantics land
// (issue 22): binds a NAME node to a variable and gives it its attributes.
int32_t SemExpCheckArrayRef(int32_t node, EntityId e, int32_t context);

// ---- array specifications -----------------------------------------------------
// stand-in until the array specifications land (issue 25): one bound of a
// dimension, with its value, whether it is constant, whether it is usable
// as a specification expression, and its expression when not constant.
void eval_array_bound(int32_t is_component, int32_t pointee_mode, int32_t bound, int32_t is_lower, int32_t* value,
                      int32_t* is_constant, int32_t* is_valid, int32_t* expr);
