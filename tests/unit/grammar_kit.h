// The grammar's tests: a small scanner that lays out Fortran-like text as
// the lexer's token array, the parse, the messages it logged, and a compact
// text of a subtree.
//
// The scanner's words: an upper-case word that names a token (END, PROGRAM,
// ENDMODULE, ...) is that keyword token; any other word is an identifier,
// lower-cased.  A line ends a statement (EOS_SYMBOL_TK), ";" is
// SEMICOLON_TK.  Numbers, kind parameters (1_8, 2_'ab'), character
// constants, B'..' O'..' Z'..' constants, the dotted operators and the
// punctuation of Fortran come as the lexer delivers them; "@NAME_TK" is the
// token NAME_TK with an empty text.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ast_test_util.h"
#include "diag/msglog.h"
#include "driver/options.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/parser.h"
#include "parser/spans.h"

constexpr int32_t kLang77STD = 0x102, kLang90PURE = 0x201, kLang90STD = 0x202,
                  kLang90EXT = 0x204;

class GramTest : public testing::Test {
 protected:
  void SetUp() override {
    set_default_options(&cmd_options);
    file_options = cmd_options;
    add_files();
  }
  void TearDown() override { end_file_messages(); }
  // The message file table: the source file is file 1 of the tokens.
  static void add_files() {
    msg_file_add(0, -1, -1, "t.f90");
    msg_file_add(1, 0, 1, "t.f90");
  }

  // Lays the text out as the token array of one unit.
  void lex(const std::string& text) {
    reset_lexeme_table();
    lex_index = 0;
    add(0, "", 0, 0);
    add(DIGIT_STRING_TK, "0", 0, 0);
    add(DIGIT_STRING_TK, "1", 0, 0);
    unit_first_token = 3;
    one_token_index = 2;
    line_ = 1;
    scan(text);
    add(EOF_SYMBOL_TK, "", line_ + 1, 1);
  }

  // Parses the text; the root node (0 when the parse stopped).
  uint32_t parse(const std::string& text) {
    lex(text);
    parser();
    return ast_next_cell == 0 ? 0 : static_cast<uint32_t>(ast_cell(0));
  }

  // The numbers of the messages logged since the last call.
  std::vector<int> messages() {
    std::vector<int> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) out.push_back(msg_files[f].msgs[i].number);
    end_file_messages();
    add_files();
    return out;
  }
  // Each message as "number line:column-line:column [insert]".
  std::vector<std::string> message_places() {
    std::vector<std::string> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        std::string s = std::to_string(m.number) + " " + std::to_string(m.line) + ":" +
                        std::to_string(m.column) + "-" + std::to_string(m.line2) + ":" +
                        std::to_string(m.column2);
        if (m.inserts[0]) s += std::string(" ") + m.inserts[0];
        out.push_back(s);
      }
    end_file_messages();
    add_files();
    return out;
  }

  // Cell i of a node, and the element list of a list field.
  static uint32_t at(uint32_t node, int cell) { return static_cast<uint32_t>(ast_cell(node + cell)); }
  static std::vector<uint32_t> elements(uint32_t list) {
    std::vector<uint32_t> out;
    if (list == 0) return out;
    for (uint32_t l = at(list, 0); l != 0; l = at(l, 0)) out.push_back(at(l, 1));
    return out;
  }
  static const char* text_of(int32_t token) { return lex_text + lex_tokens[token].text; }

  // A compact text of a subtree: names and literals by their text
  // (negative literals with a "-", kind parameters after "_"), operations
  // as (OPERATOR_KIND operands), other nodes as (KIND fields...) with their
  // node fields, tokens and lists ([...]); labels, spans and 0 fields left
  // out.
  static std::string shape(uint32_t node) {
    if (node == 0) return "0";
    int32_t kind = ast_cell(node);
    if (!ast_kind_assigned(kind)) return "?" + std::to_string(kind);
    if (kind == AST_NAME) return text_of(ast_cell(node + 3));
    if (kind >= AST_INT_LITERAL && kind <= AST_HOLLERITH_LITERAL) {
      int32_t token = ast_cell(node + 3);
      std::string s = text_of(token);
      uint32_t kp = at(node, 4);
      if (kind == AST_NEG_INT_LITERAL || kind == AST_NEG_REAL_LITERAL) {
        int want = kind == AST_NEG_INT_LITERAL ? NEGATIVE_INT_TK : NEGATIVE_REAL_TK;
        s = (lex_tokens[token].code == want ? "-" : "-?") + s;
      }
      if (kp != 0) s = kind == AST_CHAR_LITERAL ? shape(kp) + "_" + s : s + "_" + shape(kp);
      return s;
    }
    if (kind >= AST_POWER_OP && kind <= AST_LG_OP) return ast_kind_text(kind);
    if (kind == AST_BINARY_OP || kind == AST_UNARY_OP) {
      std::string s = "(" + std::string(ast_kind_text(ast_cell(at(node, 3)))) + " " +
                      shape(at(node, 4));
      if (kind == AST_BINARY_OP) s += " " + shape(at(node, 5));
      return s + ")";
    }
    std::string s = std::string("(") + ast_kind_text(kind);
    const AstRecordInfo& rec = ast_kind_record(kind);
    for (int i = 0; i < static_cast<int>(rec.field_count); ++i) {
      const AstFieldInfo& f = ast_record_field(rec, i);
      int32_t v = ast_cell(node + f.cell);
      std::string name = f.name;
      if (name == "span" || name == "label" || name == "stmt") continue;
      if (f.type == FT_NODE && v != 0) s += " " + shape(static_cast<uint32_t>(v));
      if (f.type == FT_TOKEN && v != 0) s += std::string(" ") + text_of(v);
      if (f.type == FT_LIST) {
        s += " [";
        bool first = true;
        for (uint32_t e : elements(static_cast<uint32_t>(v))) {
          s += (first ? "" : " ") + shape(e);
          first = false;
        }
        s += "]";
      }
    }
    return s + ")";
  }

  // The first and the last token of a node's extent, as texts.
  static std::string extent(uint32_t node);

 private:
  uint32_t line_ = 1;

  void add(int code, const std::string& text, uint32_t line, uint32_t col) {
    int32_t t = new_token();
    uint32_t start = line << 8 | col;
    uint32_t end = line << 8 | (col + (text.empty() ? 0 : static_cast<uint32_t>(text.size()) - 1));
    lex_tokens[t] = TOKEN_RECORD{intern_lexeme(text.c_str(), static_cast<uint16_t>(text.size())), 0,
                                 static_cast<uint16_t>(code), SRC_POS{line ? 1u : 0u, start, end}};
  }

  static int keyword_code(const std::string& word) {
    for (int code = 1; code <= TOKEN_CODE_COUNT; ++code)
      if (word + "_TK" == token_name(code)) return code;
    return 0;
  }

  static int dotted_code(const std::string& word) {
    static const struct {
      const char* text;
      int code;
    } kDotted[] = {{".eq.", EQ_TK},   {".ne.", NE_TK},     {".lt.", LT_TK},    {".le.", LE_TK},
                   {".gt.", GT_TK},   {".ge.", GE_TK},     {".and.", AND_TK},  {".or.", OR_TK},
                   {".not.", NOT_TK}, {".eqv.", EQV_TK},   {".neqv.", NEQV_TK}, {".true.", TRUE_TK},
                   {".false.", FALSE_TK}};
    for (auto& d : kDotted)
      if (word == d.text) return d.code;
    return DEFINED_OP_TK;
  }

  static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
  }

  void scan(const std::string& text) {
    static const struct {
      const char* text;
      int code;
    } kPunct[] = {{"(/", LBRACKET_TK}, {"/)", RBRACKET_TK},   {"**", POWER_TK},
                  {"//", CONCAT_TK},   {"==", DOUBLE_EQUAL_TK}, {"/=", NOT_EQUAL_TK},
                  {"<=", LESS_EQUAL_TK}, {">=", GREATER_EQUAL_TK}, {"<>", LESS_GREATER_TK},
                  {"=>", POINTER_EQUAL_TK}, {"::", DOUBLE_COLON_TK}, {"<", LESS_TK},
                  {">", GREATER_TK},   {"=", EQUAL_TK},      {":", COLON_TK},
                  {",", COMMA_TK},     {"(", LPAREN_TK},     {")", RPAREN_TK},
                  {"%", PERCENT_TK},   {"*", STAR_TK},       {"+", PLUS_TK},
                  {"-", MINUS_TK},     {"/", SLASH_TK},      {";", SEMICOLON_TK}};
    size_t i = 0, line_start = 0;
    bool in_statement = false;
    auto col = [&](size_t at) { return static_cast<uint32_t>(at - line_start + 1); };
    while (i < text.size()) {
      char c = text[i];
      if (c == '\n') {
        if (in_statement) add(EOS_SYMBOL_TK, "", line_, col(i));
        in_statement = false;
        ++line_;
        line_start = ++i;
        continue;
      }
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      in_statement = true;
      size_t from = i;
      if (c == '@') {
        while (i + 1 < text.size() && (isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) ++i;
        std::string name = text.substr(from + 1, i - from);
        ++i;
        add(keyword_code(name.substr(0, name.size() - 3)), "", line_, col(from));
        continue;
      }
      if (isdigit(static_cast<unsigned char>(c))) {
        while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i;
        bool real = false;
        if (i < text.size() && text[i] == '.' && i + 1 < text.size() &&
            !isalpha(static_cast<unsigned char>(text[i + 1]))) {
          real = true;
          ++i;
          while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        if (i < text.size() && (text[i] == 'e' || text[i] == 'd') && i + 1 < text.size() &&
            (isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '-')) {
          real = true;
          i += 2;
          while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        std::string digits = text.substr(from, i - from);
        if (i + 1 < text.size() && text[i] == '_' && (text[i + 1] == '\'' || text[i + 1] == '"')) {
          add(KIND_PARAM_INT_TK, digits, line_, col(from));  // the kind of a character constant
          ++i;
          continue;
        }
        add(real ? REAL_LITERAL_CONSTANT_TK : DIGIT_STRING_TK, digits, line_, col(from));
        kind_suffix(text, i, line_start);
        continue;
      }
      if (isalpha(static_cast<unsigned char>(c))) {
        while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) ||
                                   (text[i] == '_' && text.compare(i, 2, "_'") != 0)))
          ++i;
        std::string word = text.substr(from, i - from);
        if (word.size() == 1 && strchr("BOZboz", word[0]) && i < text.size() && text[i] == '\'') {
          size_t close = text.find('\'', i + 1);
          std::string whole = lower(text.substr(from, close + 1 - from));
          int code = tolower(word[0]) == 'b'   ? BINARY_CONSTANT_TK
                     : tolower(word[0]) == 'o' ? OCTAL_CONSTANT_TK
                                               : HEX_CONSTANT_TK;
          add(code, whole, line_, col(from));
          i = close + 1;
          continue;
        }
        if (i + 1 < text.size() && text[i] == '_' && (text[i + 1] == '\'' || text[i + 1] == '"')) {
          add(KIND_PARAM_NAME_TK, lower(word), line_, col(from));
          ++i;
          continue;
        }
        bool upper = true;
        for (char w : word)
          if (islower(static_cast<unsigned char>(w))) upper = false;
        int code = upper ? keyword_code(word) : 0;
        add(code ? code : IDENTIFIER_TK, lower(word), line_, col(from));
        continue;
      }
      if (c == '\'' || c == '"') {
        size_t close = text.find(c, i + 1);
        while (close != std::string::npos && close + 1 < text.size() && text[close + 1] == c)
          close = text.find(c, close + 2);
        add(CHAR_LITERAL_CONSTANT_TK, text.substr(from, close + 1 - from), line_, col(from));
        i = close + 1;
        continue;
      }
      if (c == '.' && i + 1 < text.size() && isalpha(static_cast<unsigned char>(text[i + 1]))) {
        size_t close = text.find('.', i + 1);
        std::string word = lower(text.substr(from, close + 1 - from));
        i = close + 1;
        int code = dotted_code(word);
        add(code, word, line_, col(from));
        if (code == TRUE_TK || code == FALSE_TK) kind_suffix(text, i, line_start);
        continue;
      }
      bool matched = false;
      for (auto& p : kPunct) {
        size_t n = strlen(p.text);
        if (text.compare(i, n, p.text) == 0) {
          add(p.code, p.text, line_, col(from));
          i += n;
          matched = true;
          break;
        }
      }
      if (!matched) {
        ADD_FAILURE() << "cannot scan '" << c << "'";
        ++i;
      }
    }
    if (in_statement) add(EOS_SYMBOL_TK, "", line_, col(i));
  }

  // _KIND after a literal.
  void kind_suffix(const std::string& text, size_t& i, size_t line_start) {
    if (i >= text.size() || text[i] != '_') return;
    size_t from = ++i;
    while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
    std::string kind = lower(text.substr(from, i - from));
    uint32_t c = static_cast<uint32_t>(from - line_start + 1);
    add(isdigit(static_cast<unsigned char>(kind[0])) ? KIND_PARAM_INT_TK : KIND_PARAM_NAME_TK, kind,
        line_, c);
  }
};

inline std::string GramTest::extent(uint32_t node) {
  return std::string(text_of(left_token(node))) + ".." + text_of(right_token(node));
}
