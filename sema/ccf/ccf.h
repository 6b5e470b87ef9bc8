// The conditional compilation statements in the pre-pass: the checks that
// restrict them to the CCF language, their evaluation in source order, the
// output of CCF PRINT, the inactive blocks of CCF IF constructs and the
// command-line CCF variables (the ccf_set option).  Only the pre-pass
// (ccf_pass_state 1) calls these.
#pragma once
#include <cstdint>

#include "lexer/token.h"
#include "parser/handles.h"
#include "sema/symid.h"

// The expression contexts of the CCF statements.
enum CCF_CONTEXT : int32_t {
  CCF_PRINT_ITEM = 113,
  CCF_CONDITION = 115,
  CCF_INITIAL_VALUE = 116,
  CCF_TARGET = 117,
  CCF_VALUE = 118,
};

// 1 when an expression is valid CCF in a context, else 0 after a message.
int32_t ccf_check_expr(NodeId node, int32_t context);
// Checks and performs a CCF assignment statement; 1 when it was performed.
int32_t ccf_assignment(NodeId statement);
// Checks and prints one output item of a CCF PRINT statement.
void ccf_print(NodeId statement, NodeId item);
// Evaluates an IF construct's conditions and records its inactive lines;
// called before the construct's blocks are analysed.
void ccf_if_construct(NodeId construct);
// The checks of a type declaration statement and of one of its entity
// declarations; both answer 1.
int32_t ccf_check_type_decl(NodeId statement);
int32_t ccf_check_attributes(NodeId entity_decl);
// Gives a declared CCF variable its initial value and its command-line
// value.
void ccf_declare_variable(EntityId variable, NodeId initial_value, TokenId name_token);
// 1 and the offset of the name's pair in ccf_set when the name is there.
int32_t find_ccf_variable(const char* name, int32_t* position);
// 1006 for each command-line variable that the source did not declare.
void report_missing_ccf_variables();

// The reporters, one per message.
void ccf_report_1002(const char* name);
void ccf_report_1003(const char* name);
void ccf_report_1004(const char* value);
void ccf_report_1005(const char* name, const char* value);
void ccf_report_1006(const char* name);
void ccf_report_1009(NodeId target, const char* name, const char* value);
void ccf_report_1010(NodeId statement);
void ccf_report_1011(NodeId statement);
void ccf_report_1012(NodeId statement);
void ccf_report_1013(NodeId node);
void ccf_report_1014(NodeId value);
void ccf_report_1015(NodeId op);
void ccf_report_1016(NodeId node);
void ccf_report_1017(NodeId kind_param);
void ccf_report_1018(NodeId name);
void ccf_report_1019(NodeId value);
void ccf_report_1021(NodeId item);
void ccf_report_1022(NodeId expr);
void ccf_report_1023(NodeId item);
void ccf_report_1024(NodeId name);
