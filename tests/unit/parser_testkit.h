// Token arrays for the parser's tests: lays out a unit the way the lexer
// delivers one (placeholder token 0, the preset tokens "0" and "1", the
// unit's tokens, EOF_SYMBOL_TK) with its lexemes in lex_text.
#pragma once
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "diag/listing.h"
#include "support/options.h"
#include "lexer/token.h"
#include "test_util.h"

class UnitTokens {
 public:
  // Tokens as (code, text); EOF_SYMBOL_TK is appended unless `eof` is false.
  explicit UnitTokens(const std::vector<std::pair<int, std::string>>& tokens, bool eof = true) {
    add(0, "");
    add(DIGIT_STRING_TK, "0");
    add(DIGIT_STRING_TK, "1");
    for (auto& [code, text] : tokens) add(code, text);
    if (eof) add(EOF_SYMBOL_TK, "");
    install();
  }
  // Puts the tokens in place of the lexer's token array.  The lexer's own
  // array comes back when the object whose tokens are in place goes, even
  // when another object's tokens took the place of the lexer's before.
  void install() {
    if (!active_ || lex_tokens != active_->records_.data())
      lexer_arrays_ = {lex_tokens, lex_text, lex_index, lex_token_capacity};
    active_ = this;
    lex_tokens = records_.data();
    lex_index = (int32_t)records_.size();
    lex_token_capacity = lex_index;
    lex_text = text_.data();
    unit_first_token = 3;
    one_token_index = 2;
  }
  int32_t count() const { return (int32_t)records_.size(); }
  ~UnitTokens() {
    if (active_ == this && lex_tokens == records_.data()) {
      lex_tokens = lexer_arrays_.tokens;
      lex_text = lexer_arrays_.text;
      lex_index = lexer_arrays_.index;
      lex_token_capacity = lexer_arrays_.capacity;
    }
    if (active_ == this) active_ = nullptr;
  }
  UnitTokens(const UnitTokens&) = delete;
  UnitTokens& operator=(const UnitTokens&) = delete;

 private:
  void add(int code, const std::string& text) {
    int32_t offset;
    auto it = lexemes_.find(text);
    if (it != lexemes_.end()) {
      offset = it->second;
    } else {
      uint16_t len = (uint16_t)text.size();
      text_.push_back((char)(len & 0xff));
      text_.push_back((char)(len >> 8));
      offset = (int32_t)text_.size();
      text_.insert(text_.end(), text.begin(), text.end());
      text_.push_back('\0');
      lexemes_[text] = offset;
    }
    TOKEN_RECORD r{};
    r.text = offset;
    r.code = (uint16_t)code;
    uint32_t line = (uint32_t)records_.size();
    r.pos = {code ? 1u : 0u, line << 8 | 1, line << 8 | (uint32_t)(text.size() ? text.size() : 1)};
    records_.push_back(r);
  }
  std::vector<TOKEN_RECORD> records_;
  std::vector<char> text_;
  std::map<std::string, int32_t> lexemes_;
  struct LexerArrays {
    TOKEN_RECORD* tokens;
    char* text;
    int32_t index, capacity;
  };
  static inline LexerArrays lexer_arrays_{};
  static inline UnitTokens* active_ = nullptr;
};

inline void reset_test_options() {
  free_options(&file_options);
  set_default_options(&file_options);
  free_options(&cmd_options);
  set_default_options(&cmd_options);
}
