// Routines that the specification semantics calls and that other work
// builds.  Each body in pending.cpp is a stand-in that does nothing (or
// answers the neutral result) until its owner lands; the owners are named
// by group.  Delete a declaration here when the real one arrives.
#pragma once
#include <cstdint>

#include "sema/fold/optype.h"
#include "sema/expr/analyze.h"
#include "sema/fold/pending.h"
#include "sema/stmt/helpers.h"
#include "sema/symid.h"

// Statement semantics: USE association (stand-in until module files land),
// dummy procedures.
void process_use_statements(int32_t use_stmt_list);
#include "sema/stmt/procref.h"  // mark_possible_dummy_procedures
// Expression semantics and folding.
inline int SemExpAnalyze(int32_t node, int context) { return SemExpAnalyze(NodeId::from_word(node), context); }
// The later passes that the semantic driver calls are declared in
// sema/semspec.h; their stand-in bodies are in pending.cpp too.
