// Stand-ins until the CCF statements are built: every check passes and
// nothing is evaluated.
#include "lexer/ccfsem.h"

int ccf_check_expr(int32_t, int) { return 1; }
void ccf_assignment(int32_t) {}
void ccf_print(int32_t, int32_t) {}
void ccf_if_construct(int32_t) {}
int ccf_check_type_decl(int32_t) { return 1; }
int ccf_check_attributes(int32_t) { return 1; }
void ccf_declare_variable(int32_t, int32_t, int32_t) {}
