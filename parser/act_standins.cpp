// Actions of the stand-in productions (parser/grammar/95_standins.grm).
#include "lexer/token.h"
#include "parser/gramact.h"
#include "parser/spans.h"

void standin_type_prefix_action() {
  int32_t token = rhs(1);
  int code = lex_tokens[token].code;
  // A token that is neither INTEGER nor CHARACTER is taken as double precision.
  int32_t kind = code == INTEGER_TK     ? AST_INTEGER_STMT
                 : code == CHARACTER_TK ? AST_CHARACTER_STMT
                                        : AST_DOUBLEPRECISION_STMT;
  uint32_t node = new_ast_record(kind);
  // The span cell's position depends on the statement kind, so it is looked up in the kind's
  // record.
  ast_cell(node + ast_kind_record(kind).span_cell) = static_cast<int32_t>(new_span(token, token));
  set_result(node);
}
