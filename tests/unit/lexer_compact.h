// Fixed-form lexer tests: a unit's tokens as one compact line, so that a
// table row can spell a whole statement.  A name is its text, a keyword
// its upper-case word, a digit string "#digits", an operator its text, the
// end of a statement ";"; a token whose code is not the plain one for its
// text is "text{CODE}" (code without _TK), and a few literal codes are
// written "R:text" (real), "C:text" (character), "L:text" (label).
#pragma once
#include <cctype>
#include <string>
#include <vector>

#include "lexer/lexint.h"
#include "tests/unit/lexer_testkit.h"

inline std::string token_word(const TOKEN_RECORD& r, const std::string& text) {
  std::string name = token_name(r.code);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "_TK") == 0) name.resize(name.size() - 3);
  switch (r.code) {
    case IDENTIFIER_TK:
      return text;
    case DIGIT_STRING_TK:
      return "#" + text;
    case EOS_SYMBOL_TK:
      return ";";
    case REAL_LITERAL_CONSTANT_TK:
      return "R:" + text;
    case CHAR_LITERAL_CONSTANT_TK:
      return "C:" + text;
    case LABEL_TK:
      return "L:" + text;
    default:
      break;
  }
  if (r.code <= TOKEN_CODE_COUNT && r.text == preset_text[r.code] && !text.empty()) return text;
  std::string upper;
  for (char c : text) upper += (char)toupper((unsigned char)c);
  std::string dotted = "." + name + ".";
  if (upper == name || upper == dotted) return upper;
  return text + "{" + name + "}";
}

inline std::string compact_tokens(const LexedUnit& u) {
  std::string out;
  for (size_t i = 0; i < u.records.size(); ++i) {
    if (u.records[i].code == EOF_SYMBOL_TK) continue;
    if (!out.empty()) out += " ";
    out += token_word(u.records[i], u.texts[i]);
  }
  return out;
}
