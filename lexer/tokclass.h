// The columns of the token table (lexer/tokens.def) as constant tables:
// each code's class and fixed text, and the token-code classes that the
// lexer and the tests ask about.  Nothing here is built at run time.
#pragma once
#include <cstdint>

#include "lexer/token.h"

enum TOKEN_CLASS : uint8_t {
  TC_KEYWORD,       // a keyword that may also serve as a name
  TC_KEYWORD_FORM,  // a form that the statement step gives a keyword
  TC_NAME,          // IDENTIFIER_TK
  TC_NUMBER,        // digits, real numbers, kind digits
  TC_LABEL,         // a statement label
  TC_KIND_NAME,     // the name of a kind parameter
  TC_LOGICAL,       // .TRUE. and .FALSE.
  TC_CHARACTER,     // a character literal
  TC_CONSTANT,      // BOZ and Hollerith constants, a FORMAT specification
  TC_OPERATOR,      // operators, %VAL and %REF
  TC_PUNCTUATION,   // parentheses, separators, assignment signs
  TC_MARKER,        // ends of statements and units, the parser's markers
  TC_PARSER_FORM,   // a code that the parser gives a token it has read
  TC_NONE           // code 0 and codes outside the table
};

inline constexpr TOKEN_CLASS kTokenClass[TOKEN_CODE_COUNT + 1] = {
    TC_NONE,
#define TOKEN(code, name, cls, text) TC_##cls,
#include "lexer/tokens.def"
#undef TOKEN
};

inline constexpr const char* kTokenFixedText[TOKEN_CODE_COUNT + 1] = {
    "",
#define TOKEN(code, name, cls, text) text,
#include "lexer/tokens.def"
#undef TOKEN
};

constexpr TOKEN_CLASS token_class(int code) {
  return code >= 0 && code <= TOKEN_CODE_COUNT ? kTokenClass[code] : TC_NONE;
}
// The fixed text of a code ("" for most).
constexpr const char* token_fixed_text(int code) {
  return code >= 0 && code <= TOKEN_CODE_COUNT ? kTokenFixedText[code] : "";
}
// A keyword that may serve as a name (END_TK, DO_TK, ...; not .EQ.).
constexpr bool is_keyword_code(int code) { return token_class(code) == TC_KEYWORD; }
// Codes whose text is a word: keywords, their forms and IDENTIFIER_TK.
constexpr bool is_name_like_code(int code) {
  TOKEN_CLASS c = token_class(code);
  return c == TC_KEYWORD || c == TC_KEYWORD_FORM || c == TC_NAME;
}
// Codes whose text may hold letters: the name-like codes, numbers, labels
// and kind-parameter names.
constexpr bool has_letters_code(int code) {
  TOKEN_CLASS c = token_class(code);
  return is_name_like_code(code) || c == TC_NUMBER || c == TC_LABEL || c == TC_KIND_NAME;
}
// Words and literals: the codes that may hold letters, .TRUE., .FALSE. and
// character literals.
constexpr bool is_word_or_literal_code(int code) {
  TOKEN_CLASS c = token_class(code);
  return has_letters_code(code) || c == TC_LOGICAL || c == TC_CHARACTER;
}

// The three as flag tables by code, for the scanners' inner loops.
struct TOKEN_CODE_FLAGS {
  int32_t name_like[TOKEN_CODE_COUNT + 1];
  int32_t letters[TOKEN_CODE_COUNT + 1];
  int32_t word_or_literal[TOKEN_CODE_COUNT + 1];
};
constexpr TOKEN_CODE_FLAGS build_token_code_flags() {
  TOKEN_CODE_FLAGS t{};
  for (int c = 0; c <= TOKEN_CODE_COUNT; ++c) {
    t.name_like[c] = is_name_like_code(c);
    t.letters[c] = has_letters_code(c);
    t.word_or_literal[c] = is_word_or_literal_code(c);
  }
  return t;
}
inline constexpr TOKEN_CODE_FLAGS kTokenCodeFlags = build_token_code_flags();
