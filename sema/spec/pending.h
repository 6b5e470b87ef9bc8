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

// Statement handlers of the declarations, attribute statements, derived
// types, interfaces, DATA and NAMELIST (stand-ins until the declaration,
// derived-type, interface and DATA issues land).  Argument: the statement.
void common_stmt_pass1(int32_t stmt);
void spc_namelist_pass1(int32_t stmt);
void spc_derived_type_pass1(int32_t stmt);
void spc_type_stmt_pass1(int32_t stmt);
void spc_integer_pointer_pass2(int32_t stmt);
void common_stmt_pass2(int32_t stmt);
void spc_namelist_pass2(int32_t stmt);
void spc_derived_type_pass2(int32_t stmt);
void spc_type_stmt_pass2(int32_t stmt);
void spc_interface_pass1(int32_t stmt, int32_t program_part);
void spc_interface_pass2(int32_t stmt, int32_t program_part);
void spc_equivalence_pass1(int32_t equivalence_stmt_list);
void spc_equivalence_pass2(int32_t equivalence_stmt_list);
void spc_module_accessibility();
void check_scope_declarations();
void stmt_func_body_names(int32_t expr);
// Statement semantics: USE, dummy procedures.
void process_use_statements(int32_t use_stmt_list);
#include "sema/stmt/procref.h"  // mark_possible_dummy_procedures
// Expression semantics and folding.
inline int SemExpAnalyze(int32_t node, int context) { return SemExpAnalyze(NodeId::from_word(node), context); }
// The later passes that the semantic driver calls are declared in
// sema/semspec.h; their stand-in bodies are in pending.cpp too.
