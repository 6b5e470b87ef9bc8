// The expression analyzer and the statement contexts through which the
// statement, specification, I/O, HPF and CCF checks reach it.
#pragma once
#include <cstdint>

#include "parser/handles.h"

// The expression context: which slot an expression fills (0 to 119).
using SemExpContext = int32_t;

// Types the subtree; 1 valid, 0 invalid (the root then has the error type).
int32_t SemExpAnalyze(NodeId node, SemExpContext context);
int32_t SemExpIsScalar(NodeId node);

// Analyses an expression for a statement slot and applies the slot's rules;
// expected is a type code or 0.
int32_t SemExpCheckContext(NodeId node, SemExpContext context, int32_t expected);
int32_t SemExpIsVariableRef(NodeId node);
int32_t SemExpIsDefinable(NodeId node);
void SemExpCheckVariable(NodeId node);
void SemExpReportNotDefinable(NodeId node);
// The specifier name of an INQUIRE or specifier variable context (82 to
// 106), "" for others.
const char* SemExpSpecifierName(SemExpContext context);
