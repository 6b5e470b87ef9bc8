// What the HIL's builders and bounds ask of the layers above them: the
// optimizer's option queries, the Scalarizer's immediates, literal values
// and element sizes, and the Analyzer's SSA form.  Those layers sit above
// the HIL, so each service is a hook that its owner registers; a service
// nobody registered gives the answer of an optimizer that is not there:
// every boolean option off, no relation lists, no SSA form.  The
// Scalarizer's services have no such answer: while they are unregistered
// hilSetArrayLayout reports it and changes nothing, and hilTripCount takes
// a reference to a literal as a variable part.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

struct HilServices {
  // The optimizer's option queries (keyword, statement; 0 the unit level).
  // option_indices gives the option's index list (a count n, then n T.
  // indexes) in a buffer that its next call reuses.
  int (*option_bool)(int32_t keyword, uint32_t stmt);
  int (*option_indices)(int32_t keyword, uint32_t stmt, uint32_t** list);
  // The Scalarizer's utilities.
  HilTextId (*new_immediate)(int32_t value, uint32_t type);
  int32_t (*literal_value)(HilDictId literal);
  int32_t (*array_elem_size)(HilDictId array, HilTextId* size_text);
  // The Analyzer's SSA form of the current unit.  ssa_opt_level is the
  // unit's optimization level, ssa_coverage the number of text items the
  // form covers (0: no form).  ssa_is_phi tells a phi reference;
  // ssa_real_reaching_def is the real definition behind the phi references
  // that reach a use (0 when its record has none).
  int32_t (*ssa_opt_level)();
  uint32_t (*ssa_coverage)();
  uint32_t (*ssa_first_use_of_text)(HilTextId t);
  uint32_t (*ssa_get_reaching_def)(uint32_t ref);
  int (*ssa_is_phi)(uint32_t ref);
  uint32_t (*ssa_real_reaching_def)(uint32_t use);
  HilTextId (*ssa_get_text)(uint32_t ref);
  HilStmtId (*ssa_stmt_of_text)(HilTextId t);
};

// The registered services (every slot null until a layer registers).
extern HilServices hil_services;
// Fills the slots that `s` has (null slots of `s` leave the old ones).
void hilRegisterServices(const HilServices& s);
// Empties every slot.
void hilClearServices();

// The option queries as the HIL asks them.
int hilOptionBool(int32_t keyword, uint32_t stmt);
int hilOptionIndices(int32_t keyword, uint32_t stmt, uint32_t** list);

// The optimizer keywords the HIL asks for.
constexpr int32_t HIL_OPT_PADDING = 50;
constexpr int32_t HIL_OPT_RELATION = 147;
