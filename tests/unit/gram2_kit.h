// Test kit of the declaration grammar: a small free-form tokenizer that
// lays out statements the way the lexer delivers them, the parse of a
// unit, its statements, a compact text of a subtree, and the messages of
// the parse with the tokens they cover.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diag/msglog.h"
#include "lexer/lexeme.h"
#include "handle_compat.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/parser.h"
#include "parser/spans.h"
#include "parser_testkit.h"

namespace gram2 {

// Values of the option langlvl.
constexpr int32_t kLevel77STD = 0x102, kLevel90STD = 0x202;

using Tokens = std::vector<std::pair<int, std::string>>;

// The keyword of a word: the token whose name is the word and "_TK" among
// the keyword codes (those that may serve as names); else IDENTIFIER_TK.
inline int keyword_code(const std::string& upper) {
  // The ranges follow the numbering of the token codes. A word that spells the name of a code
  // outside them stays an identifier, and so would a keyword added outside them until a range is
  // widened.
  for (int code = 1; code <= TOKEN_CODE_COUNT; ++code) {
    bool keyword = (code >= END_TK && code <= SELECT_TK) ||
                   (code >= ENDFUNCTION_TK && code <= REWIND_TK) ||
                   (code >= ELSEIF_TK && code <= EQUIVALENCE_TK);
    if (keyword && upper + "_TK" == token_name(code)) return code;
  }
  return IDENTIFIER_TK;
}

// Free-form statements, one per line, into tokens; every line ends with
// EOS_SYMBOL_TK.  Names are lower-cased.  A CHARACTER keyword of the form
// CHARACTER*len, entity-list (without "::") becomes CHARACTER_EXT_TK, as
// the lexer does.
inline Tokens tokenize(const std::string& text) {
  Tokens out;
  size_t i = 0, n = text.size();
  // Index in out of the first token of the current statement. It tells an empty line from a
  // finished statement and shows where the CHARACTER check begins.
  size_t stmt_start = 0;
  // Closes a statement once its tokens are known, because the choice of CHARACTER_EXT_TK depends
  // on tokens that come later.
  auto finish_statement = [&]() {
    size_t s = stmt_start;
    if (s < out.size() && out[s].first == DIGIT_STRING_TK) ++s;  // label
    if (s + 2 < out.size() && out[s].first == CHARACTER_TK && out[s + 1].first == STAR_TK) {
      size_t k = s + 2;
      // Moves k past the length. In "character*(2*(n+1)), a" the depth returns to 0 at the last
      // ')', and k ends on the comma.
      if (out[k].first == LPAREN_TK) {
        int depth = 0;
        for (; k < out.size(); ++k) {
          if (out[k].first == LPAREN_TK) ++depth;
          if (out[k].first == RPAREN_TK && --depth == 0) break;
        }
        ++k;
      } else {
        ++k;
        // A length such as 10_4 is two tokens, so its kind is stepped over as well.
        if (k < out.size() && out[k].first == KIND_PARAM_INT_TK) ++k;
      }
      bool colons = false;
      for (size_t m = s; m < out.size(); ++m) colons = colons || out[m].first == DOUBLE_COLON_TK;
      // "character*5, a" is changed; "character*5 a" has no comma after the length, and
      // "character*5, save :: a" has the double colon, so both keep CHARACTER_TK.
      if (k < out.size() && out[k].first == COMMA_TK && !colons) out[s].first = CHARACTER_EXT_TK;
    }
    out.push_back({EOS_SYMBOL_TK, ""});
    stmt_start = out.size();
  };
  // Gives the index just past a run of letters, digits and underscores, or p itself when there is
  // none.
  auto word_at = [&](size_t p) {
    size_t q = p;
    while (q < n && (isalnum((unsigned char)text[q]) || text[q] == '_')) ++q;
    return q;
  };
  auto lower = [](std::string s) {
    for (char& c : s) c = (char)tolower((unsigned char)c);
    return s;
  };
  while (i < n) {
    char c = text[i];
    if (c == '\n') {
      // A blank line adds no tokens and so gets no end-of-statement token.
      if (out.size() > stmt_start) finish_statement();
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // A point starts a number only when a digit follows; otherwise the branch for dotted operators
    // takes it.
    if (isdigit((unsigned char)c) || (c == '.' && i + 1 < n && isdigit((unsigned char)text[i + 1]))) {
      size_t j = i;
      while (j < n && isdigit((unsigned char)text[j])) ++j;
      bool real = false;
      // A point before a letter other than e belongs to an operator: "3.and.k" yields 3 and
      // ".and.", while in "1.e5" the point is part of the real.
      if (j < n && text[j] == '.' && !(j + 1 < n && isalpha((unsigned char)text[j + 1]) &&
                                       tolower((unsigned char)text[j + 1]) != 'e')) {
        real = true;
        ++j;
        while (j < n && isdigit((unsigned char)text[j])) ++j;
      }
      // The letter counts as an exponent only before a digit or a sign, so the e in "10end" starts
      // a word. The step of 2 covers the letter and that digit or sign.
      if (j < n && (text[j] == 'e' || text[j] == 'E' || text[j] == 'd' || text[j] == 'D') &&
          j + 1 < n && (isdigit((unsigned char)text[j + 1]) || text[j + 1] == '-' || text[j + 1] == '+')) {
        real = true;
        j += 2;
        while (j < n && isdigit((unsigned char)text[j])) ++j;
      }
      out.push_back({real ? REAL_LITERAL_CONSTANT_TK : DIGIT_STRING_TK, lower(text.substr(i, j - i))});
      i = j;
      // The kind becomes a token of its own and the underscore is dropped: 1.0_dp gives "1.0" and
      // "dp", and 5_4 gives "5" and "4".
      if (i < n && text[i] == '_') {
        size_t k = word_at(i + 1);
        std::string kind = lower(text.substr(i + 1, k - i - 1));
        out.push_back({isdigit((unsigned char)kind[0]) ? KIND_PARAM_INT_TK : KIND_PARAM_NAME_TK, kind});
        i = k;
      }
      continue;
    }
    if (isalpha((unsigned char)c)) {
      char q = i + 1 < n ? text[i + 1] : 0;
      char lc = (char)tolower((unsigned char)c);
      // Tested before words, or z'ff' would become the name z followed by a character literal.
      if ((q == '\'' || q == '"') && (lc == 'b' || lc == 'o' || lc == 'z')) {
        size_t j = text.find(q, i + 2) + 1;
        int code = lc == 'b' ? BINARY_CONSTANT_TK : lc == 'o' ? OCTAL_CONSTANT_TK : HEX_CONSTANT_TK;
        out.push_back({code, lower(text.substr(i, j - i))});
        i = j;
        continue;
      }
      size_t j = word_at(i);
      std::string word = text.substr(i, j - i);
      std::string upper = word;
      for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
      // The keyword is looked up in upper case, but the token carries the lower-case text.
      out.push_back({keyword_code(upper), lower(word)});
      i = j;
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t j = text.find(c, i + 1) + 1;
      // Unlike the other tokens with letters, character literals keep their case, and their quotes
      // are kept too.
      out.push_back({CHAR_LITERAL_CONSTANT_TK, text.substr(i, j - i)});
      i = j;
      continue;
    }
    if (c == '.') {
      size_t j = text.find('.', i + 1) + 1;
      std::string op = lower(text.substr(i, j - i));
      // Dotted words other than the two logical constants all get the one code DEFINED_OP_TK.
      int code = op == ".true." ? TRUE_TK : op == ".false." ? FALSE_TK : DEFINED_OP_TK;
      out.push_back({code, op});
      i = j;
      continue;
    }
    // The two-character entries must come first, since the first match wins: with ":" ahead of
    // "::" a double colon would split into two tokens.
    static const std::pair<const char*, int> kPunct[] = {
        {"::", DOUBLE_COLON_TK}, {"//", CONCAT_TK}, {"**", POWER_TK},  {"=>", POINTER_EQUAL_TK},
        {":", COLON_TK},         {"/", SLASH_TK},   {"*", STAR_TK},    {"(", LPAREN_TK},
        {")", RPAREN_TK},        {",", COMMA_TK},   {"=", EQUAL_TK},   {"+", PLUS_TK},
        {"-", MINUS_TK},         {"%", PERCENT_TK}, {";", SEMICOLON_TK}};
    bool found = false;
    for (auto& [p, code] : kPunct) {
      size_t len = strlen(p);
      if (text.compare(i, len, p) == 0) {
        out.push_back({code, p});
        i += len;
        found = true;
        break;
      }
    }
    if (!found) {
      ADD_FAILURE() << "tokenize: unexpected character '" << c << "'";
      // Skips the character after recording the failure; without this the loop would never end.
      ++i;
    }
  }
  // The last line may lack a newline.
  if (out.size() > stmt_start) finish_statement();
  return out;
}

// Token 0 means no token. It and any index past the end give "?", so a wrong extent shows up in
// the compared text instead of reading outside the table.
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
  // A kind without an entry is printed as its number, before any of the kind tables are asked
  // about it.
  if (!ast_kind_assigned(kind)) return "?" + std::to_string(kind);
  std::string name = ast_kind_text(kind);
  if (kind == AST_NAME) return token_text_of(ast_cell(node + AF_name_ast_token));
  if (kind == AST_STAR) return "*";
  if (kind == AST_LABEL) return token_text_of(ast_cell(node + AF_label_ast_token));
  // A range a to h gives "a-h" and a single letter just "a".
  if (kind == AST_LETTER_SPEC) {
    int32_t a = ast_cell(node + AF_letter_spec_ast_start_letter_token);
    int32_t b = ast_cell(node + AF_letter_spec_ast_end_letter_token);
    std::string s = a ? token_text_of(a) : "0";
    if (b) s += "-" + token_text_of(b);
    return s;
  }
  // Several kinds share this record, so the record's name is tested rather than each kind. An
  // integer 5 shows as bare text, other literals with their kind name, and a kind parameter
  // follows an underscore.
  if (ast_kind_record(kind).name == std::string("literal_ast")) {
    std::string text = token_text_of(ast_cell(node + AF_literal_ast_token));
    uint32_t kp = (uint32_t)ast_cell(node + AF_literal_ast_kind_param);
    std::string s = kind == AST_INT_LITERAL ? text : name + "'" + text + "'";
    if (kp) s += "_" + show(kp);
    return s;
  }
  // From here on the output is driven by the record's field table, so a node kind with an ordinary
  // record needs no code of its own.
  const AstRecordInfo& rec = ast_kind_record(kind);
  std::string out = name + "{";
  bool first = true;
  auto add = [&](const std::string& f, const std::string& v) {
    out += (first ? "" : " ") + f + "=" + v;
    first = false;
  };
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& f = ast_record_field(rec, i);
    // Zero means not set in all field types below, so a field whose value is 0 does not appear in
    // the text.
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
        // Follows the chain of links until a link of 0, showing each element. A list that exists
        // but has no links prints as "[]", while a missing list is left out.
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

// One logged message with its tokens already turned into text, so it can be compared without the
// token table.
struct Message {
  int number;
  std::string from, to, insert;
};
inline std::string show(const Message& m) {
  // Written as number, insert in parentheses if there is one, then the first and last token, for
  // example "5316(I) a..b".
  std::string s = std::to_string(m.number);
  if (!m.insert.empty()) s += "(" + m.insert + ")";
  return s + " " + m.from + ".." + m.to;
}

// Parses units of declarations and gives back their statements and the
// messages logged.
class DeclParse : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_options();
    msg_files_reset();
  }
  void TearDown() override {
    end_file_messages();
    unit_.reset();
  }
  // Runs at set-up and again for each parse, so each unit is logged against the same two file
  // entries.
  void msg_files_reset() {
    end_file_messages();
    msg_file_add(0, -1, -1, "t.f90");
    msg_file_add(1, 0, 1, "t.f90");
  }

  // Parses the statements with an END statement after them; the result is
  // the unit's statements in source order (the END statement left out).
  std::vector<uint32_t> parse(const std::string& text) {
    msg_files_reset();
    // The newline in front of "end" closes a last statement that has none; if the text already
    // ends in one, the blank line adds nothing.
    Tokens tokens = tokenize(text + "\nend\n");
    // Destroys the previous unit first. With the assignment alone the new object would be built
    // while the old one still existed, and the old destructor would run after the new constructor.
    unit_.reset();
    unit_ = std::make_unique<UnitTokens>(tokens);
    parser();
    std::vector<uint32_t> stmts;
    // The parser returns nothing; cell 0 holds the root of the tree. A root of 0 means there is no
    // tree, and the result is then empty.
    uint32_t root = (uint32_t)ast_cell(0);
    if (root == 0) return stmts;
    uint32_t part = (uint32_t)ast_cell(root + AF_unit_ast_program_part);
    // The four lists are read in the order in which their parts stand in a Fortran program unit,
    // which is what gives source order.
    for (int c : {AF_program_part_ast_use_stmt_list, AF_program_part_ast_implicit_part_stmt_list,
                  AF_program_part_ast_declaration_construct_list,
                  AF_program_part_ast_execution_part_construct_list}) {
      uint32_t list = (uint32_t)ast_cell(part + c);
      for (uint32_t link = list ? (uint32_t)ast_cell(list) : 0; link;
           link = (uint32_t)ast_cell(link + LINK_NEXT)) {
        uint32_t s = (uint32_t)ast_cell(link + LINK_ELEMENT);
        int32_t k = ast_cell(s);
        // Drops the END statement that was added to the text, using the range of kinds for END
        // statements.
        if (k >= AST_END_BLOCKDATA_STMT && k <= AST_END_SUBROUTINE_STMT) continue;
        stmts.push_back(s);
      }
    }
    return stmts;
  }
  // The one statement of a unit of one statement, shown.
  std::string one(const std::string& text) {
    std::vector<uint32_t> s = parse(text);
    // A wrong count comes back as text, so the caller's comparison fails and shows how many
    // statements there were.
    if (s.size() != 1) return "statements: " + std::to_string(s.size());
    return show(s[0]);
  }
  // Goes file by file, so the order is that of each file's log. The positions are token indexes
  // and are looked up here, so this must be called while the parsed unit's tokens are still
  // loaded.
  std::vector<Message> messages() {
    std::vector<Message> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        // The two fields change places: with span set, line2 holds the token shown first and line
        // the one shown last; otherwise it is the other way round.
        int32_t from = (int32_t)(m.span ? m.line2 : m.line);
        int32_t to = (int32_t)(m.span ? m.line : m.line2);
        out.push_back({m.number, token_text_of(from), token_text_of(to),
                       m.inserts[0] ? m.inserts[0] : ""});
      }
    return out;
  }
  // The messages as one line each.
  std::string message_text() {
    // Stays empty when nothing was logged, so comparing with "" checks that a unit gives no
    // messages.
    std::string s;
    for (const Message& m : messages()) s += show(m) + "\n";
    return s;
  }

  // Kept in the fixture so that it outlives parse(): the node numbers that parse() returns and the
  // logged messages are turned into text later, through the token table.
  std::unique_ptr<UnitTokens> unit_;
};

}  // namespace gram2
