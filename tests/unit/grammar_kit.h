// The parser's tests: a small scanner that lays out Fortran-like text as
// the lexer's token array, the parse, the messages it logged, and compact
// texts of a subtree.
//
// The scanner's words: a word written in upper case that names a token
// (END, PROGRAM, ENDMODULE, READ_EXT, ...) is that token.  Any other word
// is an identifier, unless the fixture reads keywords in any case
// (KitKeywords::any_case, as the declaration tests do): then a word that
// spells a keyword is that keyword.  Word texts are lower-cased.  A line
// ends a statement (EOS_SYMBOL_TK), ";" is SEMICOLON_TK.  Numbers, kind
// parameters (1_8, 2_'ab'), character constants, B'..' O'..' Z'..'
// constants, the dotted operators and the punctuation of Fortran come as
// the lexer delivers them, and so does CHARACTER*len, entity-list (written
// without "::"), whose keyword is CHARACTER_EXT_TK; "@NAME_TK" is the
// token NAME_TK with an empty text.  Tokens have their true lines and
// columns.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ast_test_util.h"
#include "diag/msglog.h"
#include "support/options.h"
#include "lexer/lexeme.h"
#include "lexer/tokclass.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/spans.h"
#include "parser_testkit.h"

// Values of the option langlvl.
constexpr int32_t kLang77STD = 0x102, kLang90PURE = 0x201, kLang90STD = 0x202,
                  kLang90EXT = 0x204;

// The keyword codes: the tokens that the lexer gives for the words that
// begin statements and that may also stand for names (the grammar lets
// them fall back to IDENTIFIER_TK); their class column in lexer/tokens.def
// says which they are.
inline bool kit_keyword(int code) { return is_keyword_code(code); }

enum class KitKeywords { upper_case, any_case };

// Lays text out as the token array of one unit: the placeholder token 0,
// the preset tokens "0" and "1", the unit's tokens, EOF_SYMBOL_TK.
class KitScanner {
 public:
  explicit KitScanner(KitKeywords keywords) : keywords_(keywords) {}

  void lay_out(const std::string& text) {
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

 private:
  KitKeywords keywords_;
  uint32_t line_ = 1;
  int32_t stmt_first_ = 0;

  static uint32_t pos_word(uint32_t line, uint32_t col) { return line << 8 | col; }

  void add(int code, const std::string& text, uint32_t line, uint32_t col) {
    int32_t t = new_token();
    uint32_t last = col + (text.empty() ? 0 : static_cast<uint32_t>(text.size()) - 1);
    lex_tokens[t] = TOKEN_RECORD{intern_lexeme(text.c_str(), static_cast<uint16_t>(text.size())), 0,
                                 static_cast<uint16_t>(code),
                                 SRC_POS{line ? 1u : 0u, pos_word(line, col), pos_word(line, last)}};
  }

  static int token_code(const std::string& word) {
    for (int code = 1; code <= TOKEN_CODE_COUNT; ++code)
      if (word + "_TK" == token_name(code)) return code;
    return 0;
  }

  int word_code(const std::string& word) const {
    bool upper = true;
    for (char w : word)
      if (islower(static_cast<unsigned char>(w))) upper = false;
    if (upper) {
      int code = token_code(word);
      if (code) return code;
    }
    if (keywords_ == KitKeywords::any_case) {
      int code = token_code(upper_of(word));
      if (code && kit_keyword(code)) return code;
    }
    return IDENTIFIER_TK;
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
  static std::string upper_of(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static bool digit(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }
  static bool alpha(char c) { return isalpha(static_cast<unsigned char>(c)) != 0; }

  // The end of a statement.  CHARACTER*len followed by a comma, in a
  // statement without "::", takes CHARACTER_EXT_TK, as the lexer gives it.
  void end_statement(uint32_t col) {
    int32_t s = stmt_first_;
    if (s < lex_index && lex_tokens[s].code == DIGIT_STRING_TK) ++s;  // label
    if (s + 2 < lex_index && lex_tokens[s].code == CHARACTER_TK && lex_tokens[s + 1].code == STAR_TK) {
      int32_t k = s + 2;
      if (lex_tokens[k].code == LPAREN_TK) {
        for (int depth = 0; k < lex_index; ++k) {
          if (lex_tokens[k].code == LPAREN_TK) ++depth;
          if (lex_tokens[k].code == RPAREN_TK && --depth == 0) break;
        }
        ++k;
      } else {
        ++k;
        if (k < lex_index && lex_tokens[k].code == KIND_PARAM_INT_TK) ++k;
      }
      bool colons = false;
      for (int32_t m = s; m < lex_index; ++m) colons = colons || lex_tokens[m].code == DOUBLE_COLON_TK;
      if (k < lex_index && lex_tokens[k].code == COMMA_TK && !colons) lex_tokens[s].code = CHARACTER_EXT_TK;
    }
    add(EOS_SYMBOL_TK, "", line_, col);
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
    size_t i = 0, line_start = 0, n = text.size();
    bool in_statement = false;
    auto col = [&](size_t at) { return static_cast<uint32_t>(at - line_start + 1); };
    auto at = [&](size_t k) { return k < n ? text[k] : '\0'; };
    while (i < n) {
      char c = text[i];
      if (c == '\n') {
        if (in_statement) end_statement(col(i));
        in_statement = false;
        ++line_;
        line_start = ++i;
        continue;
      }
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      if (!in_statement) stmt_first_ = lex_index;
      in_statement = true;
      size_t from = i;
      if (c == '@') {
        while (isalnum(static_cast<unsigned char>(at(i + 1))) || at(i + 1) == '_') ++i;
        std::string name = text.substr(from + 1, i - from);
        ++i;
        add(token_code(name.substr(0, name.size() - 3)), "", line_, col(from));
        continue;
      }
      if (digit(c) || (c == '.' && digit(at(i + 1)))) {
        while (digit(at(i))) ++i;
        bool real = false;
        // A fraction, unless a letter that begins no exponent follows the
        // point (1.eq.2).
        if (at(i) == '.' && !(alpha(at(i + 1)) && !exponent_at(text, i + 1))) {
          real = true;
          ++i;
          while (digit(at(i))) ++i;
        }
        if (exponent_at(text, i)) {
          real = true;
          i += 2;
          while (digit(at(i))) ++i;
        }
        std::string digits = text.substr(from, i - from);
        if (at(i) == '_' && (at(i + 1) == '\'' || at(i + 1) == '"')) {
          add(KIND_PARAM_INT_TK, digits, line_, col(from));  // the kind of a character constant
          ++i;
          continue;
        }
        add(real ? REAL_LITERAL_CONSTANT_TK : DIGIT_STRING_TK, lower(digits), line_, col(from));
        kind_suffix(text, i, line_start);
        continue;
      }
      if (alpha(c)) {
        char q = at(i + 1);
        if ((q == '\'' || q == '"') && strchr("BOZboz", c)) {
          size_t close = text.find(q, i + 2);
          std::string whole = lower(text.substr(from, close + 1 - from));
          char letter = static_cast<char>(tolower(static_cast<unsigned char>(c)));
          int code = letter == 'b' ? BINARY_CONSTANT_TK : letter == 'o' ? OCTAL_CONSTANT_TK : HEX_CONSTANT_TK;
          add(code, whole, line_, col(from));
          i = close + 1;
          continue;
        }
        while (isalnum(static_cast<unsigned char>(at(i))) ||
               (at(i) == '_' && at(i + 1) != '\'' && at(i + 1) != '"'))
          ++i;
        std::string word = text.substr(from, i - from);
        if (at(i) == '_' && (at(i + 1) == '\'' || at(i + 1) == '"')) {
          add(KIND_PARAM_NAME_TK, lower(word), line_, col(from));
          ++i;
          continue;
        }
        add(word_code(word), lower(word), line_, col(from));
        continue;
      }
      if (c == '\'' || c == '"') {
        size_t close = text.find(c, i + 1);
        while (close != std::string::npos && close + 1 < n && text[close + 1] == c)
          close = text.find(c, close + 2);
        add(CHAR_LITERAL_CONSTANT_TK, text.substr(from, close + 1 - from), line_, col(from));
        i = close + 1;
        continue;
      }
      if (c == '.' && alpha(at(i + 1))) {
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
        size_t len = strlen(p.text);
        if (text.compare(i, len, p.text) == 0) {
          add(p.code, p.text, line_, col(from));
          i += len;
          matched = true;
          break;
        }
      }
      if (!matched) {
        ADD_FAILURE() << "cannot scan '" << c << "'";
        ++i;
      }
    }
    if (in_statement) end_statement(col(i));
  }

  // An exponent at k: E or D, an optional sign, a digit.
  static bool exponent_at(const std::string& text, size_t k) {
    if (k + 1 >= text.size() || !strchr("eEdD", text[k])) return false;
    size_t d = k + 1;
    if (text[d] == '+' || text[d] == '-') ++d;
    return d < text.size() && digit(text[d]);
  }

  // _KIND after a literal.
  void kind_suffix(const std::string& text, size_t& i, size_t line_start) {
    if (i >= text.size() || text[i] != '_') return;
    size_t from = ++i;
    while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
    std::string kind = lower(text.substr(from, i - from));
    uint32_t c = static_cast<uint32_t>(from - line_start + 1);
    add(digit(kind[0]) ? KIND_PARAM_INT_TK : KIND_PARAM_NAME_TK, kind, line_, c);
  }
};

// The message file table of the tests: the source file is file 1 of the
// tokens.
inline void kit_message_files() {
  end_file_messages();
  msg_file_add(0, -1, -1, "t.f90");
  msg_file_add(1, 0, 1, "t.f90");
}

// The grammar's tests: upper-case words are keywords.
class GramTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_test_options();
    kit_message_files();
  }
  void TearDown() override { end_file_messages(); }

  // Lays the text out as the token array of one unit.
  void lex(const std::string& text) { KitScanner(KitKeywords::upper_case).lay_out(text); }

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
    kit_message_files();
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
    kit_message_files();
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
  static std::string extent(uint32_t node) {
    return std::string(text_of(left_token(node))) + ".." + text_of(right_token(node));
  }
};

// The tests of constructs, control, procedure and I/O statements: the
// grammar's fixture with outlines of a unit's statements.
class OutlineTest : public GramTest {
 protected:
  // The statements of a unit's execution part as an outline of kinds:
  // constructs show their blocks in braces, the blocks of IF and CASE
  // constructs separated by "|".
  std::string outline(uint32_t unit) {
    if (unit == 0) return "no tree";
    uint32_t part = at(unit, AF_unit_ast_program_part);
    return outline_list(at(part, AF_program_part_ast_execution_part_construct_list));
  }
  std::string outline_list(uint32_t list) {
    std::string s;
    for (uint32_t stmt : elements(list)) {
      if (!s.empty()) s += ' ';
      s += outline_stmt(stmt);
    }
    return s;
  }
  std::string block_of(uint32_t block) {
    return "{" + outline_list(at(block, AF_block_ast_execution_part_construct_list)) + "}";
  }
  std::string outline_stmt(uint32_t stmt) {
    int32_t kind = ast_cell(stmt);
    std::string s = ast_kind_text(kind) ? ast_kind_text(kind) : "?";
    switch (kind) {
      case AST_DO_CONSTRUCT:
      case AST_NONBLOCK_DO_CONSTRUCT:
        s += block_of(at(stmt, AF_do_construct_ast_block));
        break;
      case AST_IF_CONSTRUCT: {
        s += block_of(at(stmt, AF_if_construct_ast_block));
        for (uint32_t e : elements(at(stmt, AF_if_construct_ast_else_if_stmt_list)))
          s += "|" + block_of(at(e, AF_else_if_stmt_ast_block));
        uint32_t else_stmt = at(stmt, AF_if_construct_ast_else_stmt);
        if (else_stmt != 0) s += "|" + block_of(at(else_stmt, AF_else_stmt_ast_block));
        break;
      }
      case AST_CASE_CONSTRUCT: {
        std::string parts;
        for (uint32_t c : elements(at(stmt, AF_case_construct_ast_case_stmt_list)))
          parts += (parts.empty() ? "" : "|") + block_of(at(c, AF_case_stmt_ast_block));
        s += "<" + parts + ">";
        break;
      }
      default:
        break;
    }
    return s;
  }
  // The texts of the LABEL nodes of a list.
  std::string labels(uint32_t list) {
    std::string s;
    for (uint32_t l : elements(list)) {
      if (!s.empty()) s += ' ';
      s += text_of(ast_cell(l + AF_label_ast_token));
    }
    return s;
  }
  // The statements of the execution part.
  std::vector<uint32_t> statements(uint32_t unit) {
    uint32_t part = at(unit, AF_unit_ast_program_part);
    return elements(at(part, AF_program_part_ast_execution_part_construct_list));
  }
  uint32_t part_of(uint32_t unit) { return at(unit, AF_unit_ast_program_part); }
};

// The declaration tests: keywords in any case, units of declarations
// closed by an END statement, and their own compact text of a subtree.
namespace decl {

inline std::string token_text_of(int32_t token) {
  if (token <= 0 || token >= lex_index) return "?";
  if (lex_tokens[token].code == EOS_SYMBOL_TK) return "EOS";
  return lex_text + lex_tokens[token].text;
}

// The extent of a node as its first and last token texts.
inline std::string extent(uint32_t node) {
  return token_text_of(left_token(node)) + ".." + token_text_of(right_token(node));
}

// A compact text of a subtree: KIND{field=value ...} with the fields that
// are set (spans, TKR and empty symbol words left out), lists in brackets,
// names and integer literals as their text, other literals as KIND'text'.
inline std::string show(uint32_t node) {
  if (node == 0) return "0";
  int32_t kind = ast_cell(node);
  if (!ast_kind_assigned(kind)) return "?" + std::to_string(kind);
  std::string name = ast_kind_text(kind);
  if (kind == AST_NAME) return token_text_of(ast_cell(node + AF_name_ast_token));
  if (kind == AST_STAR) return "*";
  if (kind == AST_LABEL) return token_text_of(ast_cell(node + AF_label_ast_token));
  if (kind == AST_LETTER_SPEC) {
    int32_t a = ast_cell(node + AF_letter_spec_ast_start_letter_token);
    int32_t b = ast_cell(node + AF_letter_spec_ast_end_letter_token);
    std::string s = a ? token_text_of(a) : "0";
    if (b) s += "-" + token_text_of(b);
    return s;
  }
  if (ast_kind_record(kind).name == std::string("literal_ast")) {
    std::string text = token_text_of(ast_cell(node + AF_literal_ast_token));
    uint32_t kp = (uint32_t)ast_cell(node + AF_literal_ast_kind_param);
    std::string s = kind == AST_INT_LITERAL ? text : name + "'" + text + "'";
    if (kp) s += "_" + show(kp);
    return s;
  }
  const AstRecordInfo& rec = ast_kind_record(kind);
  std::string out = name + "{";
  bool first = true;
  auto add = [&](const std::string& f, const std::string& v) {
    out += (first ? "" : " ") + f + "=" + v;
    first = false;
  };
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& f = ast_record_field(rec, i);
    int32_t v = ast_cell(node + f.cell);
    std::string fname = f.name;
    if (fname == "span" || f.type == FT_TKR) continue;
    switch (f.type) {
      case FT_NODE:
        if (v != 0) add(fname, show((uint32_t)v));
        break;
      case FT_LIST: {
        if (v == 0) break;
        std::string l = "[";
        for (uint32_t link = (uint32_t)ast_cell(v + LIST_FIRST); link;
             link = (uint32_t)ast_cell(link + LINK_NEXT))
          l += (l.size() > 1 ? ", " : "") + show((uint32_t)ast_cell(link + LINK_ELEMENT));
        add(fname, l + "]");
        break;
      }
      case FT_TOKEN:
        if (v != 0) add(fname, "'" + token_text_of(v) + "'");
        break;
      default:
        if (v != 0) add(fname, std::to_string(v));
        break;
    }
  }
  return out + "}";
}

// A logged message with the texts of the first and the last token it
// covers.
struct Message {
  int number;
  std::string from, to, insert;
};
inline std::string show(const Message& m) {
  std::string s = std::to_string(m.number);
  if (!m.insert.empty()) s += "(" + m.insert + ")";
  return s + " " + m.from + ".." + m.to;
}

// The token that begins at a place (the first such), and the one that
// ends there (the last, so that a token whose end was moved over the next
// one does not hide it); 0 when there is none.
inline int32_t token_starting_at(uint32_t line, uint32_t column) {
  for (int32_t t = unit_first_token; t < lex_index; ++t)
    if (lex_tokens[t].pos.start == (line << 8 | column)) return t;
  return 0;
}
inline int32_t token_ending_at(uint32_t line, uint32_t column) {
  for (int32_t t = lex_index - 1; t >= unit_first_token; --t)
    if (lex_tokens[t].pos.end == (line << 8 | column)) return t;
  return 0;
}

// Parses units of declarations and gives back their statements and the
// messages logged.
class DeclParse : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_options();
    kit_message_files();
  }
  void TearDown() override { end_file_messages(); }
  void msg_files_reset() { kit_message_files(); }

  // Lays the text out as the token array of one unit.
  void lex(const std::string& text) { KitScanner(KitKeywords::any_case).lay_out(text); }

  // Parses the statements with an END statement after them; the result is
  // the unit's statements in source order (the END statement left out).
  std::vector<uint32_t> parse(const std::string& text) {
    msg_files_reset();
    lex(text + "\nend\n");
    parser();
    std::vector<uint32_t> stmts;
    uint32_t root = (uint32_t)ast_cell(0);
    if (root == 0) return stmts;
    uint32_t part = (uint32_t)ast_cell(root + AF_unit_ast_program_part);
    for (int c : {AF_program_part_ast_use_stmt_list, AF_program_part_ast_implicit_part_stmt_list,
                  AF_program_part_ast_declaration_construct_list,
                  AF_program_part_ast_execution_part_construct_list}) {
      uint32_t list = (uint32_t)ast_cell(part + c);
      for (uint32_t link = list ? (uint32_t)ast_cell(list) : 0; link;
           link = (uint32_t)ast_cell(link + LINK_NEXT)) {
        uint32_t s = (uint32_t)ast_cell(link + LINK_ELEMENT);
        int32_t k = ast_cell(s);
        if (k >= AST_END_BLOCKDATA_STMT && k <= AST_END_SUBROUTINE_STMT) continue;
        stmts.push_back(s);
      }
    }
    return stmts;
  }
  // The one statement of a unit of one statement, shown.
  std::string one(const std::string& text) {
    std::vector<uint32_t> s = parse(text);
    if (s.size() != 1) return "statements: " + std::to_string(s.size());
    return show(s[0]);
  }
  std::vector<Message> messages() {
    std::vector<Message> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        // Over lines the anchor is the end of the range.
        int32_t from = m.span ? token_starting_at(m.line2, m.column2) : token_starting_at(m.line, m.column);
        int32_t to = m.span ? token_ending_at(m.line, m.column) : token_ending_at(m.line2, m.column2);
        out.push_back({m.number, token_text_of(from), token_text_of(to),
                       m.inserts[0] ? m.inserts[0] : ""});
      }
    return out;
  }
  // The messages as one line each.
  std::string message_text() {
    std::string s;
    for (const Message& m : messages()) s += show(m) + "\n";
    return s;
  }
};

}  // namespace decl
