// What the specification semantics calls of the other parts of the
// semantic analysis, with the forms that hand them its AST words.
#pragma once
#include <cstdint>

#include "sema/expr/analyze.h"
#include "sema/fold/optype.h"
#include "sema/fold/wordforms.h"
#include "sema/semmod.h"        // process_use_statements
#include "sema/stmt/helpers.h"
#include "sema/stmt/procref.h"  // mark_possible_dummy_procedures
#include "sema/symid.h"

// Expression semantics and folding.
inline int SemExpAnalyze(int32_t node, int context) { return SemExpAnalyze(NodeId::from_word(node), context); }
