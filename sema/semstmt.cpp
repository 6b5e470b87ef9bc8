// The statement semantics' entry points.  Stand-ins until the statement
// semantics is built.
#include "sema/semstmt.h"

void executable_stmts(int32_t) {}
int32_t ast_int_one() { return 0; }
