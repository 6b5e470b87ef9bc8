/*
 * Defines the current unit's token array, which starts null with zero records.
 */
#include "lexer/tokens.h"

TOKEN_RECORD* lex_tokens = nullptr;
int32_t lex_index = 0;
