// Services on designators: the element offsets of array references with
// constant subscripts, the byte offsets of constant structure-component
// references, attribute tests on the entity a designator names, the base
// object of a component reference and the source text of a designator.
// Nothing here keeps state between calls.
#pragma once
#include <cstdint>
#include <string>

#include "parser/handles.h"
#include "sema/symid.h"

constexpr int SEMUTL_MAX_RANK = 20;

// The evaluation state of one array reference; the arrays are indexed by
// dimension 1 to 20 (slot 0 is unused).  current[1] doubles as the running
// element counter of a whole-array reference.
struct section_walk {
  int32_t rank = 0;
  NodeId reference{};
  int32_t upper[SEMUTL_MAX_RANK + 1] = {};
  int32_t lower[SEMUTL_MAX_RANK + 1] = {};
  int32_t multiplier[SEMUTL_MAX_RANK + 1] = {};  // the dimension's stride in elements
  int32_t start[SEMUTL_MAX_RANK + 1] = {};
  int32_t end[SEMUTL_MAX_RANK + 1] = {};
  int32_t stride[SEMUTL_MAX_RANK + 1] = {};
  int32_t current[SEMUTL_MAX_RANK + 1] = {};
  int32_t vector[SEMUTL_MAX_RANK + 1] = {};  // value-table offset of a vector subscript, 0 for none
};

// The evaluation state of one structure-component reference.  Levels: the
// last component is level 1, its parent level 2, the base object deepest.
struct ref_walk {
  NodeId reference{};
  section_walk section;
  int32_t element_size = 0;
  int32_t offset[SEMUTL_MAX_RANK + 1] = {};  // byte offset of each level
  int32_t depth = 0;
  int32_t section_level = 0;  // the level that carries the rank, 0 for none
  int32_t section_element_size = 0;
};

// 0 when a subscript is not constant (or the rank passes 20), else non-zero.
int32_t SemUtlEvalSubscripts(NodeId node, section_walk* w);
// The element offset of the current element, then a step to the next; 0
// once a whole-array walk has returned every element.
int32_t SemUtlNextSectionElement(section_walk* w, int32_t* offset);
// The element offset of a reference with constant subscripts; 0 when not
// constant.
int32_t SemUtlElementOffset(NodeId node, int32_t* offset);
// Message 6020 for the first subscript outside its declared bounds.
void SemUtlCheckSubscripts(NodeId node, section_walk* w);
int32_t SemUtlRefInit(NodeId node, ref_walk* r, int32_t* element_size);
int32_t SemUtlRefWalk(NodeId node, NodeId* section_node, ref_walk* r, int32_t level);
// The byte offset of the current element from the start of the base
// object's storage, then a step of the section; always 1.
int32_t SemUtlRefOffset(ref_walk* r, int32_t* offset);
NodeId SemUtlGetBaseAi(NodeId node);
// Attribute tests: mode 0 the variable_attrs of the entity, mode 1 the
// dummy_arg_attrs (IN, OUT, INOUT, OPTIONAL_ARG) of the dummy it stands for.
// Every bit of the mask must be set.
int32_t SemUtlIsAttrForSym(EntityId e, uint32_t mask, int32_t mode);
int32_t SemUtlIsAttrForExpAi(NodeId node, uint32_t mask, int32_t mode);
// A reference to a (non-intrinsic) function whose result is a pointer.
bool SemUtlIsPointerFunctionRef(NodeId node);
// Appends the source text of a designator to the text; 1 for a node kind it
// cannot print (the text is then emptied).  sym and parent are filled in
// when they are 0.
int32_t build_str_from_ai(std::string& text, NodeId node, EntityId* sym, EntityId* parent, int32_t depth);
