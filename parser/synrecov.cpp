// Syntax error recovery.  Until the repairs by trial parses come, a syntax
// error is reported where it is detected and ends the unit's parse; the
// unit then has no root.
#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/parser.h"

int recover_syntax_error() {
  SRC_POS at = lex_tokens[cur_token].pos;
  log_message(3155, 0, at, at);  // "Syntax error detected here."
  return EOF_SYMBOL_TK;
}
