// The token scanner: one state machine over character classes that turns
// the characters of the current statement into tokens, for both source
// forms.  It stops at the characters that need line-level treatment and
// resumes in the saved state on a continuation line.
#include <cstring>

#include "lexer/lexint.h"

namespace {

// Bytes that interrupt the run of ordinary characters of a literal.
struct LiteralStops {
  bool stop[256];
};
constexpr LiteralStops build_literal_stops() {
  LiteralStops s{};
  s.stop[(unsigned char)'\\'] = true;
  s.stop[(unsigned char)'&'] = true;
  s.stop[(unsigned char)'\n'] = true;
  s.stop[0] = true;
  s.stop[2] = true;
  return s;
}
constexpr LiteralStops kLiteralStops = build_literal_stops();

// States in which fixed form passes blanks inside a token.
constexpr bool kFixedBlankStates[39] = {
    false, false, true,  true,  true,  true,  false, false, true,  true,  true,  true,  true,
    false, false, false, true,  true,  true,  true,  false, true,  true,  true,  true,  true,
    true,  true,  false, false, false, false, false, false, false, false, false, false, false};

struct Scanner {
  SRC_FILE* f;
  unsigned char* cur;
  bool fixed;

  void sync() { f->cursor = cur; }
  void reload() { cur = f->cursor; }

  uint32_t pos(const unsigned char* p) const { return pos_word_at(f, p); }
  TOKEN_RECORD& next_rec() const { return lex_tokens[lex_index]; }
  void start_at(const unsigned char* p) {
    TOKEN_RECORD& r = next_rec();
    r.pos.file = f->number;
    r.pos.start = pos(p);
  }
  void start_word(uint32_t w) {
    TOKEN_RECORD& r = next_rec();
    r.pos.file = f->number;
    r.pos.start = w;
  }
  void end_at(const unsigned char* p) { next_rec().pos.end = pos(p); }
  void end_at_start() { next_rec().pos.end = next_rec().pos.start; }
  void one_char_at(const unsigned char* p) {
    start_at(p);
    end_at_start();
  }
  // The last character of a token that ends before p; fixed form passes
  // back over blanks that the token skipped.
  const unsigned char* last_before(const unsigned char* p) const {
    --p;
    if (fixed) {
      const unsigned char* bound = scan.token_start ? scan.token_start : f->buf;
      while (p > bound && (*p == ' ' || *p == '\t' || *p == '\r')) --p;
    }
    return p;
  }

  void message_at(int number, const unsigned char* p, const char* insert = nullptr) {
    SRC_POS sp;
    sp.file = f->number;
    sp.start = sp.end = pos(p);
    queue_lex_message(number, sp, insert);
  }
  void message_last_token(int number, const char* insert) {
    queue_lex_message(number, lex_tokens[lex_index - 1].pos, insert);
  }

  int last_code() const { return lex_tokens[lex_index - 1].code; }
  void adjacency() {
    if (fixed && tk_word_or_literal[last_code()]) scan.adjacency = lex_index;
  }
  void appended() {
    scan.char_context = 0;
    scan.token_start = nullptr;
  }
  void emit_fixed(int code) {
    add_fixed_token(code, nullptr);
    appended();
  }
  void emit_text(int code, const unsigned char* text, long n) {
    adjacency();
    add_text_token(reinterpret_cast<const char*>(text), (int)n, code, nullptr);
    appended();
  }
  void emit_staged(int code) {
    adjacency();
    add_text_token(lex_text + lex_text_stage, lex_text_staged_end - lex_text_stage, code, nullptr);
    appended();
  }
  void drop_staged(int n) { lex_text_staged_end -= n; }
  int staged_length() const { return lex_text_staged_end - lex_text_stage; }

  // A kind parameter follows the number just appended: its "_" is at cur.
  void begin_kind() {
    start_at(cur);
    scan.token_start = cur;
    ++cur;
    scan.state = 14;
  }

  void hollerith(unsigned char c);
  void construct_name_walk();
  bool nul_in_text();
  int run();
};

// A NUL byte inside the text (not the buffer end): the reader reports it
// and steps over it.  Returns true when the state has handled it.
bool Scanner::nul_in_text() {
  int st = scan.state;
  if (st != 0 && !(st >= 29 && st <= 31) && st != 33 && st != 34 && !(st >= 36 && st <= 38))
    return false;
  sync();
  step_buffer_end(nullptr);
  reload();
  if (scan.holl_flag) scan.holl_remaining -= 1;
  if (scan.char_context)
    stage_char('\0');
  else
    message_at(3001, cur - 1);
  return true;
}

void Scanner::construct_name_walk() {
  int32_t colon = lex_index - 1;
  int32_t i = colon - 1;
  while (i >= scan.first_token && tk_letters[lex_tokens[i].code]) --i;
  if (i >= scan.first_token) return;
  int32_t j = scan.first_token;
  if (j < colon && lex_tokens[j].code == LABEL_TK) ++j;
  if (j < colon && tk_name_like[lex_tokens[j].code]) scan.cname_colon_mark = 1;
}

void Scanner::hollerith(unsigned char c) {
  bool name = false;
  if (fixed) {
    int last = last_code();
    if (tk_letters[last]) {
      name = true;
    } else if (last == STAR_TK && lex_index - 2 >= scan.first_token) {
      int before = lex_tokens[lex_index - 2].code;
      if (before == INTEGER_TK || before == REAL_TK || before == COMPLEX_TK || before == LOGICAL_TK ||
          (before == CHARACTER_TK && lex_index - 2 == scan.first_token)) {
        name = true;
      } else {
        char joined[10];
        int n = 0;
        bool words = true;
        for (int32_t i = scan.first_token; i < lex_index - 1 && words; ++i) {
          if (!tk_name_like[lex_tokens[i].code]) {
            words = false;
            break;
          }
          int32_t t = lex_tokens[i].text;
          int len = lexeme_length(t);
          for (int k = 0; k < len; ++k) {
            if (n >= 9) {
              words = false;
              break;
            }
            joined[n++] = (char)lower_case_map[(unsigned char)lex_text[t + k]];
          }
        }
        joined[n] = '\0';
        if (words && lex_index - 1 > scan.first_token &&
            (!strcmp(joined, "character") || !strcmp(joined, "integer") || !strcmp(joined, "real") ||
             !strcmp(joined, "complex") || !strcmp(joined, "logical")))
          name = true;
      }
    }
  }
  end_at(last_before(cur));
  if (name) {
    emit_staged(DIGIT_STRING_TK);
    scan.state = 0;
    return;
  }
  scan.char_context = 1;
  scan.holl_flag = 1;
  int64_t n = 0;
  bool overflow = false;
  for (int i = 0; i < staged_length(); ++i) {
    n = n * 10 + (lex_text[lex_text_stage + i] - '0');
    if (n > 0x7fffffff) {
      overflow = true;
      break;
    }
  }
  SRC_POS digits = next_rec().pos;
  if (overflow) {
    queue_lex_message(3005, digits, nullptr);
    scan.char_context = 0;
    scan.holl_flag = 0;
    emit_staged(DIGIT_STRING_TK);
    scan.state = 0;
    return;
  }
  scan.holl_count = (file_options.mixed.value && c == 'H') ? -(int32_t)n : (int32_t)n;
  scan.holl_remaining = (int32_t)n;
  if (n < 1 || n > 255) queue_lex_message(3004, digits, nullptr);
  lex_text_staged_end = lex_text_stage;
  stage_char('\'');
  ++cur;
  scan.state = 37;
}

int Scanner::run() {
  const bool escape = file_options.escape.value != 0;
  for (;;) {
    unsigned char c = *cur;
    int cls = lex_char_class[c];
    int st = scan.state;
    if (cls == CC_NUL) {
      if (cur == f->data_end) {
        sync();
        step_buffer_end(&scan.token_start);
        reload();
        continue;
      }
      if (nul_in_text()) continue;
      if (st == 7) {
        scan.state = 0;
        sync();
        return cls;
      }
      cls = CC_OTHER;  // the token in progress ends before it
    }
    if (fixed && (cls == CC_BLANK || cls == CC_TAB) && kFixedBlankStates[st]) {
      if (cls == CC_TAB && lang_standard()) message_at(7284, cur);
      ++cur;
      continue;
    }
    switch (st) {
      case 0:
        switch (cls) {
          case CC_DIGIT:
            stage_char((char)c);
            scan.token_start = cur;
            start_at(cur);
            scan.state = 12;
            ++cur;
            break;
          case CC_LETTER:
          case CC_H:
          case CC_DE:
          case CC_DOLLAR:
          case CC_UNDERSCORE:
            scan.token_start = cur;
            start_at(cur);
            scan.state = 1;
            ++cur;
            while (name_char[*cur]) ++cur;
            break;
          case CC_BOZ:
            scan.token_start = cur;
            start_at(cur);
            scan.state = 28;
            ++cur;
            break;
          case CC_COLON:
            start_at(cur);
            scan.state = 3;
            ++cur;
            break;
          case CC_SEMICOLON:
            if (lang_77std() && fixed) message_at(7287, cur);
            if (lex_index > unit_first_token && last_code() != EOS_SYMBOL_TK) {
              one_char_at(cur);
              emit_fixed(EOS_SYMBOL_TK);
            }
            scan.state = 7;
            ++cur;
            break;
          case CC_APOSTROPHE:
          case CC_QUOTE:
            stage_char((char)c);
            scan.char_context = 1;
            start_at(cur);
            scan.state = cls == CC_APOSTROPHE ? 31 : 34;
            ++cur;
            break;
          case CC_LPAREN:
            start_at(cur);
            scan.state = 8;
            ++cur;
            break;
          case CC_RPAREN:
            one_char_at(cur);
            emit_fixed(RPAREN_TK);
            scan.paren_depth -= 1;
            ++cur;
            break;
          case CC_LESS:
            start_at(cur);
            scan.state = 4;
            ++cur;
            break;
          case CC_GREATER:
            start_at(cur);
            scan.state = 5;
            ++cur;
            break;
          case CC_EQUAL:
            start_at(cur);
            scan.state = 2;
            ++cur;
            break;
          case CC_BANG:
          case CC_AMPERSAND:
          case CC_NEWLINE:
            sync();
            return cls;
          case CC_STAR:
            start_at(cur);
            scan.state = 11;
            ++cur;
            break;
          case CC_COMMA:
            one_char_at(cur);
            emit_fixed(COMMA_TK);
            if (scan.paren_depth < 1) scan.comma_mark = 1;
            ++cur;
            break;
          case CC_PLUS:
          case CC_MINUS:
            one_char_at(cur);
            emit_fixed(cls == CC_PLUS ? PLUS_TK : MINUS_TK);
            ++cur;
            break;
          case CC_SLASH:
            start_at(cur);
            scan.state = 10;
            ++cur;
            break;
          case CC_DOT:
            stage_char('.');
            scan.token_start = cur;
            start_at(cur);
            scan.state = 18;
            ++cur;
            break;
          case CC_PERCENT: {
            int last = last_code();
            if (last == LPAREN_TK || last == COMMA_TK || last == EQUAL_TK) {
              scan.token_start = cur;
              start_at(cur);
              scan.state = 6;
            } else {
              one_char_at(cur);
              emit_fixed(PERCENT_TK);
            }
            ++cur;
            break;
          }
          case CC_BLANK:
            ++cur;
            while (*cur == ' ' || *cur == '\r') ++cur;
            break;
          case CC_TAB:
            if (lang_standard()) message_at(7284, cur);
            ++cur;
            while (*cur == ' ' || *cur == '\r') ++cur;
            break;
          case CC_EOD:
            if (cur == f->data_end && f->at_eof) {
              sync();
              return cls;
            }
            message_at(3001, cur);
            ++cur;
            break;
          case CC_EOS:
            if (scan.flush) {
              if (lex_index > scan.first_token) {
                TOKEN_RECORD& r = next_rec();
                const SRC_POS last = lex_tokens[lex_index - 1].pos;
                r.pos.file = last.file;
                r.pos.start = r.pos.end = last.end;
                emit_fixed(EOS_SYMBOL_TK);
              }
              sync();
              return cls;
            }
            message_at(3001, cur);
            ++cur;
            break;
          default:  // characters that begin no token
            one_char_at(cur);
            emit_text(BAD_SYMBOL_TK, cur, 1);
            message_at(3001, cur);
            ++cur;
            break;
        }
        break;

      case 1:  // a name
        if (name_char[c]) {
          ++cur;
          while (name_char[*cur]) ++cur;
          break;
        }
        if (cls == CC_AMPERSAND) {
          sync();
          return cls;
        }
        {
          unsigned char* s = scan.token_start;
          long n = cur - s;
          if (n > 1 && s[n - 1] == '_' && (cls == CC_APOSTROPHE || cls == CC_QUOTE)) {
            end_at(cur - 2);
            emit_text(KIND_PARAM_NAME_TK, s, n - 1);
          } else {
            end_at(cur - 1);
            emit_text(IDENTIFIER_TK, s, n);
            if (!fixed && (cls == CC_APOSTROPHE || cls == CC_QUOTE)) message_at(3014, cur);
          }
        }
        scan.state = 0;
        break;

      case 2:  // "="
        if (c == '>') {
          end_at(cur);
          emit_fixed(POINTER_EQUAL_TK);
          if (scan.paren_depth < 1) scan.assign_mark = 1;
          ++cur;
        } else if (c == '=') {
          end_at(cur);
          emit_fixed(DOUBLE_EQUAL_TK);
          if (lang_77std()) message_last_token(7288, "==");
          ++cur;
        } else {
          end_at_start();
          emit_fixed(EQUAL_TK);
          if (scan.paren_depth < 1) scan.assign_mark = 1;
        }
        scan.state = 0;
        break;

      case 3:  // ":"
        if (c == ':') {
          if (scan.paren_depth > 0) {
            end_at_start();
            emit_fixed(COLON_TK);
          } else {
            end_at(cur);
            emit_fixed(DOUBLE_COLON_TK);
            scan.dcolon_mark = 1;
            ++cur;
          }
        } else {
          end_at_start();
          emit_fixed(COLON_TK);
          if (fixed && scan.paren_depth == 0) construct_name_walk();
        }
        scan.state = 0;
        break;

      case 4:  // "<"
        if (c == '>') {
          end_at(cur);
          emit_fixed(LESS_GREATER_TK);
          if (lang_standard()) message_last_token(7288, "<>");
          ++cur;
        } else if (c == '=') {
          end_at(cur);
          emit_fixed(LESS_EQUAL_TK);
          if (lang_77std()) message_last_token(7288, "<=");
          ++cur;
        } else {
          end_at_start();
          emit_fixed(LESS_TK);
          if (lang_77std()) message_last_token(7288, "<");
        }
        scan.state = 0;
        break;

      case 5:  // ">"
        if (c == '=') {
          end_at(cur);
          emit_fixed(GREATER_EQUAL_TK);
          if (lang_77std()) message_last_token(7288, ">=");
          ++cur;
        } else {
          end_at_start();
          emit_fixed(GREATER_TK);
          if (lang_77std()) message_last_token(7288, ">");
        }
        scan.state = 0;
        break;

      case 6: {  // letters after "%"
        if (name_char[c]) {
          ++cur;
          break;
        }
        if (cls == CC_AMPERSAND) {
          sync();
          return cls;
        }
        unsigned char* s = scan.token_start;
        long n = cur - (s + 1);
        if (n == 3 && (compare_folded(reinterpret_cast<const char*>(s + 1), "val", 3) == 0 ||
                       compare_folded(reinterpret_cast<const char*>(s + 1), "ref", 3) == 0)) {
          end_at(cur - 1);
          emit_text((s[1] | 0x20) == 'v' ? VAL_TK : REF_TK, s, 4);
        } else if (n == 0) {
          end_at_start();
          emit_fixed(PERCENT_TK);
          scan.adjacency = lex_index;
        } else {
          end_at_start();
          emit_fixed(PERCENT_TK);
          start_at(s + 1);
          end_at(cur - 1);
          emit_text(IDENTIFIER_TK, s + 1, n);
        }
        scan.state = 0;
        break;
      }

      case 7:  // after ";"
        if (cls == CC_BLANK || cls == CC_SEMICOLON) {
          ++cur;
        } else if (cls == CC_TAB) {
          if (lang_standard()) message_at(7284, cur);
          ++cur;
        } else if (cls == CC_BANG || cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          sync();
          return cls;
        } else {
          scan.state = 0;
          sync();
          return cls;
        }
        break;

      case 8:  // "("
        if (c == '/') {
          scan.op2_pos = pos(cur);
          scan.state = 9;
          ++cur;
        } else {
          end_at_start();
          emit_fixed(LPAREN_TK);
          scan.paren_depth += 1;
          scan.state = 0;
        }
        break;

      case 9:  // "(/"
        if (c == ')' || c == '=' || c == '/') {
          end_at_start();
          emit_fixed(LPAREN_TK);
          scan.paren_depth += 1;
          if (c == ')') {
            start_word(scan.op2_pos);
            end_at_start();
            emit_fixed(SLASH_TK);
            one_char_at(cur);
            emit_fixed(RPAREN_TK);
            scan.paren_depth -= 1;
          } else {
            start_word(scan.op2_pos);
            end_at(cur);
            emit_fixed(c == '=' ? NOT_EQUAL_TK : CONCAT_TK);
            if (c == '=' && lang_77std()) message_last_token(7288, "/=");
          }
          ++cur;
        } else {
          next_rec().pos.end = scan.op2_pos;
          emit_fixed(LBRACKET_TK);
          scan.paren_depth += 1;
        }
        scan.state = 0;
        break;

      case 10:  // "/"
        if (c == ')') {
          end_at(cur);
          emit_fixed(RBRACKET_TK);
          scan.paren_depth -= 1;
          ++cur;
        } else if (c == '=') {
          end_at(cur);
          emit_fixed(NOT_EQUAL_TK);
          if (lang_77std()) message_last_token(7288, "/=");
          ++cur;
        } else if (c == '/') {
          end_at(cur);
          emit_fixed(CONCAT_TK);
          ++cur;
        } else {
          end_at_start();
          emit_fixed(SLASH_TK);
        }
        scan.state = 0;
        break;

      case 11:  // "*"
        if (c == '*') {
          end_at(cur);
          emit_fixed(POWER_TK);
          ++cur;
        } else {
          end_at_start();
          emit_fixed(STAR_TK);
        }
        scan.state = 0;
        break;

      case 12:  // a digit string
        switch (cls) {
          case CC_DIGIT:
            stage_char((char)c);
            ++cur;
            break;
          case CC_LETTER:
          case CC_BOZ:
          case CC_DOLLAR:
            if (!fixed) message_at(3014, cur);
            end_at(last_before(cur));
            emit_staged(DIGIT_STRING_TK);
            scan.state = 0;
            break;
          case CC_H:
            hollerith(c);
            break;
          case CC_DE:
            stage_char((char)(c | 0x20));
            scan.token_start = cur;
            scan.state = 17;
            ++cur;
            break;
          case CC_UNDERSCORE:
            scan.state = 13;
            ++cur;
            break;
          case CC_DOT:
            scan.token_start = cur;
            stage_char('.');
            scan.state = 22;
            ++cur;
            break;
          default:
            end_at(last_before(cur));
            emit_staged(DIGIT_STRING_TK);
            scan.state = 0;
            break;
        }
        break;

      case 13:  // digits "_"
        if (name_char[c]) {
          end_at(last_before(cur - 1));
          emit_staged(DIGIT_STRING_TK);
          start_at(cur - 1);
          scan.token_start = cur - 1;
          scan.state = 14;
        } else if (cls == CC_APOSTROPHE || cls == CC_QUOTE) {
          end_at(last_before(cur - 1));
          emit_staged(KIND_PARAM_INT_TK);
          scan.state = 0;
        } else {
          --cur;
          if (!fixed) message_at(3014, cur);
          end_at(last_before(cur));
          emit_staged(DIGIT_STRING_TK);
          scan.state = 0;
        }
        break;

      case 14:  // after the "_" of a kind parameter
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          scan.state = 16;
          ++cur;
        } else if (cls <= CC_UNDERSCORE) {
          scan.token_start = cur;
          scan.state = 15;
          ++cur;
        } else if (cls == CC_AMPERSAND) {
          sync();
          return cls;
        } else {
          end_at(cur - 1);
          emit_text(IDENTIFIER_TK, scan.token_start, cur - scan.token_start);
          scan.state = 0;
        }
        break;

      case 15:  // a kind-parameter name
        if (name_char[c]) {
          ++cur;
        } else if (cls == CC_AMPERSAND) {
          sync();
          return cls;
        } else {
          end_at(cur - 1);
          emit_text(KIND_PARAM_NAME_TK, scan.token_start, cur - scan.token_start);
          scan.state = 0;
        }
        break;

      case 16:  // kind-parameter digits
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          ++cur;
        } else {
          if (cls <= CC_UNDERSCORE && !fixed) message_at(3014, cur);
          end_at(last_before(cur));
          emit_staged(KIND_PARAM_INT_TK);
          scan.state = 0;
        }
        break;

      case 17:  // digits, exponent letter
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          scan.state = 27;
          ++cur;
        } else if (c == '+' || c == '-') {
          stage_char((char)c);
          scan.state = 26;
          ++cur;
        } else {
          drop_staged(1);
          cur = scan.token_start;
          if (!fixed) message_at(3014, cur);
          end_at(last_before(cur));
          emit_staged(DIGIT_STRING_TK);
          scan.state = 0;
        }
        break;

      case 18:  // "."
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          scan.state = 21;
          ++cur;
        } else if (cls <= CC_UNDERSCORE) {
          stage_char((char)c);
          scan.state = 19;
          ++cur;
        } else {
          end_at_start();
          emit_staged(BAD_SYMBOL_TK);
          scan.state = 0;
        }
        break;

      case 19:  // the letters of a dotted operator
        if (cls >= CC_LETTER && cls <= CC_BOZ) {
          stage_char((char)c);
          ++cur;
        } else if (cls == CC_DIGIT || cls == CC_DOLLAR || cls == CC_UNDERSCORE) {
          message_at(3023, cur);
          stage_char((char)c);
          ++cur;
        } else if (cls == CC_DOT) {
          stage_char('.');
          end_at(cur);
          ++cur;
          emit_staged(DEFINED_OP_TK);
          scan.state = 20;
        } else {
          cur = scan.token_start + 1;
          lex_text_staged_end = lex_text_stage + 1;
          end_at_start();
          emit_staged(BAD_SYMBOL_TK);
          scan.state = 0;
        }
        break;

      case 20:  // after a dotted operator
        if (c == '_' && (last_code() == TRUE_TK || last_code() == FALSE_TK)) {
          begin_kind();
        } else if (cls == CC_AMPERSAND) {
          sync();
          return cls;
        } else {
          scan.state = 0;
        }
        break;

      case 21:  // "." digits
      case 23:  // digits "." digits
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          ++cur;
        } else if (cls == CC_LETTER || cls == CC_H || cls == CC_BOZ || cls == CC_DOLLAR) {
          if (st == 21 && !fixed) message_at(3014, cur);
          end_at(last_before(cur));
          emit_staged(REAL_LITERAL_CONSTANT_TK);
          scan.state = 0;
        } else if (cls == CC_DE) {
          scan.token_start = cur;
          stage_char((char)(c | 0x20));
          scan.state = 24;
          ++cur;
        } else if (cls == CC_UNDERSCORE) {
          end_at(last_before(cur));
          emit_staged(REAL_LITERAL_CONSTANT_TK);
          begin_kind();
        } else {
          end_at(last_before(cur));
          emit_staged(REAL_LITERAL_CONSTANT_TK);
          scan.state = 0;
        }
        break;

      case 22:  // digits "."
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          scan.state = 23;
          ++cur;
        } else if (cls == CC_LETTER || cls == CC_H || cls == CC_BOZ || cls == CC_DOLLAR) {
          cur = scan.token_start;
          drop_staged(1);
          end_at(last_before(cur));
          emit_staged(DIGIT_STRING_TK);
          scan.state = 0;
        } else if (cls == CC_DE) {
          stage_char((char)(c | 0x20));
          scan.state = 25;
          ++cur;
        } else if (cls == CC_UNDERSCORE) {
          end_at(last_before(cur));
          emit_staged(REAL_LITERAL_CONSTANT_TK);
          begin_kind();
        } else {
          end_at(last_before(cur));
          emit_staged(REAL_LITERAL_CONSTANT_TK);
          scan.state = 0;
        }
        break;

      case 24:  // a real number, exponent letter
      case 25:  // digits ".", exponent letter
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          scan.state = 27;
          ++cur;
        } else if (c == '+' || c == '-') {
          stage_char((char)c);
          scan.state = 26;
          ++cur;
        } else {
          cur = scan.token_start;
          drop_staged(st == 24 ? 1 : 2);
          end_at(last_before(cur));
          emit_staged(st == 24 ? REAL_LITERAL_CONSTANT_TK : DIGIT_STRING_TK);
          scan.state = 0;
        }
        break;

      case 26:  // an exponent sign
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          scan.state = 27;
          ++cur;
        } else {
          cur = scan.token_start;
          bool dot = *cur == '.';
          drop_staged(dot ? 3 : 2);
          end_at(last_before(cur));
          emit_staged(dot ? DIGIT_STRING_TK : REAL_LITERAL_CONSTANT_TK);
          scan.state = 0;
        }
        break;

      case 27:  // exponent digits
        if (cls == CC_DIGIT) {
          stage_char((char)c);
          ++cur;
        } else if (cls == CC_UNDERSCORE) {
          end_at(last_before(cur));
          emit_staged(REAL_LITERAL_CONSTANT_TK);
          begin_kind();
        } else {
          end_at(last_before(cur));
          emit_staged(REAL_LITERAL_CONSTANT_TK);
          scan.state = 0;
        }
        break;

      case 28:  // B, O, X or Z at the start of a token
        if (cls == CC_APOSTROPHE || cls == CC_QUOTE) {
          scan.boz_prefix = *scan.token_start;
          stage_char((char)c);
          scan.char_context = 1;
          scan.state = cls == CC_APOSTROPHE ? 29 : 30;
          ++cur;
        } else if (cls == CC_AMPERSAND) {
          sync();
          return cls;
        } else {
          scan.state = 1;
        }
        break;

      case 29:  // a BOZ string
      case 30: {
        unsigned char delim = st == 29 ? '\'' : '"';
        if (c == delim || (cls == CC_EOS && scan.flush)) {
          if (c != delim) message_at(3007, cur - 1);
          stage_char((char)delim);
          end_at(c == delim ? cur : cur - 1);
          if (c == delim) ++cur;
          int prefix = scan.boz_prefix;
          if (lang_90standard() && (prefix | 0x20) == 'x') {
            SRC_POS p = {f->number, next_rec().pos.start, next_rec().pos.start};
            queue_lex_message(7300, p, nullptr);
          }
          emit_staged(boz_token_code(prefix));
          if (st == 30 && lang_77std()) message_last_token(7285, nullptr);
          scan.state = 0;
        } else if (cls == CC_NEWLINE || cls == CC_AMPERSAND) {
          sync();
          return cls;
        } else if (cls == CC_BLANK || cls == CC_TAB) {
          if (cls == CC_TAB && lang_standard()) message_at(7284, cur);
          if (!fixed) stage_char((char)c);
          ++cur;
        } else {
          stage_char((char)c);
          ++cur;
        }
        break;
      }

      case 31:  // a character literal
      case 34: {
        unsigned char delim = st == 31 ? '\'' : '"';
        unsigned char* p = cur;
        while (!kLiteralStops.stop[*p] && *p != delim && lex_char_class[*p] != CC_MBCS) ++p;
        if (p != cur) {
          stage_bytes(reinterpret_cast<const char*>(cur), (int32_t)(p - cur));
          cur = p;
          c = *cur;
          cls = lex_char_class[c];
          if (cls == CC_NUL) break;  // the common rule at the top of the loop
        }
        if (c == delim) {
          stage_char((char)c);
          end_at(cur);
          scan.state = st + 1;
          ++cur;
        } else if (c == '\\') {
          if (escape) {
            if (lang_standard()) message_at(7289, cur);
            scan.state = st + 2;
          } else {
            stage_char('\\');
          }
          ++cur;
        } else if (cls == CC_MBCS) {
          unsigned char* before = cur;
          sync();
          stage_mbcs_run();
          reload();
          if (cur == before) {
            // Not a double-byte character after all: the byte stands alone.
            stage_char((char)c);
            ++cur;
          }
        } else if (cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          sync();
          return cls;
        } else if (cls == CC_EOS) {
          if (scan.flush) {
            message_at(3007, cur - 1);
            stage_char((char)delim);
            end_at(cur - 1);
            emit_staged(CHAR_LITERAL_CONSTANT_TK);
            if (st == 34 && lang_77std()) message_last_token(7285, nullptr);
            scan.state = 0;
          } else {
            ++cur;
          }
        }
        break;
      }

      case 32:  // after the closing delimiter
      case 35: {
        unsigned char delim = st == 32 ? '\'' : '"';
        if (c == delim) {
          scan.state = st - 1;
          ++cur;
        } else if (cls == CC_BOZ) {
          if (lang_90standard()) message_at(7299, cur);
          end_at(cur);
          ++cur;
          emit_staged(boz_token_code(c));
          if (st == 35 && lang_77std()) message_last_token(7285, nullptr);
          scan.state = 0;
        } else if (cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          sync();
          return cls;
        } else {
          emit_staged(CHAR_LITERAL_CONSTANT_TK);
          if (st == 35 && lang_77std()) message_last_token(7285, nullptr);
          scan.state = 0;
        }
        break;
      }

      case 33:  // an escape
      case 36:
      case 38: {
        int back = st == 38 ? 37 : st - 2;
        if (cls == CC_EOS && scan.flush) {
          stage_char('\\');
          scan.state = back;
        } else if (cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          sync();
          return cls;
        } else {
          char t = (char)c;
          switch (c) {
            case '0': t = '\0'; break;
            case 'b': t = '\b'; break;
            case 'f': t = '\f'; break;
            case 'n': t = '\n'; break;
            case 'r': t = '\r'; break;
            case 't': t = '\t'; break;
            case 'v': t = '\v'; break;
            default: break;
          }
          stage_char(t);
          if (st == 38) scan.holl_remaining -= 1;
          scan.state = back;
          ++cur;
        }
        break;
      }

      case 37:  // the characters of a Hollerith constant
        if (scan.holl_remaining <= 0) {
          stage_char('\'');
          end_at(cur - 1);
          emit_staged(HOLLERITH_TK);
          scan.holl_flag = 0;
          scan.state = 0;
        } else if (c == '\\' && escape) {
          if (lang_standard()) message_at(7289, cur);
          scan.state = 38;
          ++cur;
        } else if (cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          sync();
          return cls;
        } else if (cls == CC_EOS) {
          SRC_POS p = {f->number, pos(cur - 1), pos(cur - 1)};
          queue_lex_message(3006, p, nullptr, scan.holl_count);
          stage_char('\'');
          end_at(cur - 1);
          emit_staged(HOLLERITH_TK);
          scan.holl_flag = 0;
          scan.state = 0;
        } else {
          stage_char((char)c);
          scan.holl_remaining -= 1;
          ++cur;
        }
        break;

      default:
        lex_assert_report("FALSE", __LINE__);
        scan.state = 0;
        break;
    }
  }
}

}  // namespace

int scan_tokens() {
  Scanner s;
  s.f = src_top;
  s.cur = s.f->cursor;
  s.fixed = s.f->form == 1;
  return s.run();
}
