// The statement semantics' state, by lifetime, and its resets.
//
// Unit (stmt_reset_unit; executable_stmts also sets it up for each scoping
// unit and gives it back before it returns):
//   do_construct_depth (walk.cpp, doloop.cpp), crc (the heap array of
//                 SELECT CASE checking, one word per case value of the
//                 unit's largest construct; walk.cpp, selcase.cpp)
//   failed_stmts  the statements whose checks gave a message of severity
//                 E or worse (walk.cpp); the translation reads it
// File (stmt_reset_file, from the driver's file reset):
//   ccf_rc        the result of the conditional-compilation pre-pass after
//                 a CCF STOP (stmts.cpp)
// current_stmt_pos is the support layer's semantic_position, which the
// semantic driver resets around every unit.
#include <cstdlib>
#include <algorithm>
#include <unordered_map>

#include "sema/stmt/stmt.h"

int32_t do_construct_depth = 0;
NodeId* crc = nullptr;
int32_t ccf_rc = 0;
std::unordered_map<int32_t, int> failed_stmts;

void note_failed_stmt(NodeId stmt, bool expression_message) {
  int& v = failed_stmts[stmt.word()];
  v = std::max(v, expression_message ? 2 : 1);
}
int stmt_failed(int32_t stmt) {
  auto it = failed_stmts.find(stmt);
  return it == failed_stmts.end() ? 0 : it->second;
}

void stmt_reset_unit() {
  do_construct_depth = 0;
  free(crc);
  crc = nullptr;
  std::unordered_map<int32_t, int>().swap(failed_stmts);
}

void stmt_reset_file() { ccf_rc = 0; }
