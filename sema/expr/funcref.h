// Function references, statement-function references and structure
// constructors: the forms of a name with a parenthesised list that denote a
// procedure, a statement function or a derived type; and the check of a
// statement-function body.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/symid.h"

int32_t SemExpFunctionRef(NodeId node, int32_t context);
int32_t SemExpStmtFunctionRef(NodeId node, EntityId stmt_function);
int32_t SemExpStructureConstructor(NodeId node, EntityId derived_type);
int32_t SemExpCheckStmtFnArg(NodeId expr, int32_t expected, EntityId dummy, int32_t context);
// 1 when the body uses no array language (6093 otherwise).
int32_t SemExpCheckStmtFuncBody(NodeId node, int32_t expected, int32_t context);
