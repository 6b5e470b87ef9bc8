// What the semantic driver calls of the statement semantics.
#pragma once
#include <cstdint>

// executable_stmts: the executable part of a program part, with the unit's
// scope current, keeping semantic_position up to date.
#include "sema/stmt/stmt.h"
// ast_int_one: the shared INT_LITERAL node of the INTEGER(4) constant 1.
#include "sema/stmt/helpers.h"

// check_deferred_args: the actual-argument checks deferred during pass 2.
#include "sema/stmt/procref.h"
