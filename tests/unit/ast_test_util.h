// Helpers of the AST tests: a fresh cell pool, name table and token array,
// tokens with texts, and nodes built by hand.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "lexer/lexeme.h"
#include "handle_compat.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"

// Empties the token array (keeping the placeholder token 0), the lexemes,
// the cell pool and the name table.
inline void ast_test_reset() {
  reset_lexeme_table();
  lex_index = 0;
  int32_t t = new_token();
  lex_tokens[t] = TOKEN_RECORD{intern_lexeme("", 0), 0, 0, SRC_POS{0, 0, 0}};
  reset_ast();
}

// Appends a token with its text; its position is line << 8 | column.
inline int32_t test_token(const char* text, int code, uint32_t line = 1, uint32_t column = 1) {
  int32_t offset = 0;
  for (const char* p = text;; ++p)
    if (*p == '\0') {
      offset = intern_lexeme(text, static_cast<uint16_t>(p - text));
      break;
    }
  int32_t t = new_token();
  uint32_t start = line << 8 | column;
  uint32_t end = line << 8 | (column + 1);
  lex_tokens[t] = TOKEN_RECORD{offset, 0, static_cast<uint16_t>(code), SRC_POS{1, start, end}};
  return t;
}

// A node of the kind's own record with the given cells 1, 2, ... (node
// indexes, token indexes and plain words alike).
inline uint32_t test_node(int32_t kind, std::initializer_list<int64_t> cells = {}) {
  uint32_t node = new_ast_record(kind).raw();
  uint32_t i = 1;
  for (int64_t c : cells) ast_cell(node + i++) = static_cast<int32_t>(c);
  return node;
}

inline uint32_t test_list(std::initializer_list<int64_t> elements) {
  uint32_t head = new_list_head().raw();
  for (int64_t e : elements) list_append(head, static_cast<int32_t>(e));
  return head;
}
