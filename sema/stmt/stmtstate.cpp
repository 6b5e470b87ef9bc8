// The statement semantics' state, by lifetime, and its resets.
//
// Unit (stmt_reset_unit; executable_stmts also sets it up for each scoping
// unit and gives it back before it returns):
//   do_construct_depth (walk.cpp, doloop.cpp), crc (the heap array of
//                 SELECT CASE checking, one word per case value of the
//                 unit's largest construct; walk.cpp, selcase.cpp)
// File (stmt_reset_file, from the driver's file reset):
//   ccf_rc        the result of the conditional-compilation pre-pass after
//                 a CCF STOP (stmts.cpp)
// current_stmt_pos is the support layer's semantic_position, which the
// semantic driver resets around every unit.
#include <cstdlib>

#include "sema/stmt/stmt.h"

int32_t do_construct_depth = 0;
NodeId* crc = nullptr;
int32_t ccf_rc = 0;

void stmt_reset_unit() {
  do_construct_depth = 0;
  free(crc);
  crc = nullptr;
}

void stmt_reset_file() { ccf_rc = 0; }
