// The token scanner: one state machine over character classes that turns
// the characters of the current statement into tokens, for both source
// forms.  It stops at the characters that need line-level treatment and
// resumes in the saved state on a continuation line.
#include <cstring>

#include "diag/msgnames.h"
#include "lexer/lexint.h"

namespace {

// Bytes that interrupt the run of ordinary characters of a literal.
struct LiteralStops {
  bool stop[256];
};
constexpr LiteralStops build_literal_stops() {
  LiteralStops s{};
  // The backslash may start an escape, "&" and the newline may continue the line, 0 may be the end
  // of the buffer, and 2 may be the end marker of the statement. The closing delimiter depends on
  // the state, so the loop that uses the table tests it separately.
  s.stop[(unsigned char)'\\'] = true;
  s.stop[(unsigned char)'&'] = true;
  s.stop[(unsigned char)'\n'] = true;
  s.stop[0] = true;
  s.stop[2] = true;
  return s;
}
constexpr LiteralStops kLiteralStops = build_literal_stops();

// The states inside a literal (character, Hollerith or BOZ), where every
// byte of the text belongs to the token.
bool in_literal(int st) { return st >= ST_BOZ_APOSTROPHE && st != ST_APOSTROPHE_CLOSED && st != ST_QUOTE_CLOSED; }

// What each state does with blanks and with the characters that end a line
// part.  In the states of operators and numbers fixed form passes blanks
// inside the token, and the token goes on across "&", a comment and the end
// of the line (the line scanner resumes it on the continuation); in the
// states of names and kind parameters only "&" keeps the token open.
// Literal states treat these characters themselves.
enum : uint8_t { STOP_AMPERSAND = 1, STOP_BANG = 2, STOP_NEWLINE = 4, SPECIAL_OTHER = 8 };
// The scanner returns to the line scanner when the stop bits of the state and the bit of the
// character's class overlap. A "!" in fixed form interrupts a number, which stays open, but merely
// ends a name, because names have only the "&" bit.
struct StateTable {
  bool fixed_blanks[ST_COUNT];
  uint8_t stops[ST_COUNT];
  // By character class: the stop bit, or another bit for the NUL byte and
  // (fixed form) blanks and tabs; 0 for every class that needs no look.
  uint8_t special_free[CC_OTHER + 1];
  uint8_t special_fixed[CC_OTHER + 1];
};
constexpr StateTable build_state_table() {
  StateTable t{};
  // States missing from both lists keep 0: they either end their token at such a character or
  // handle it in their own case.
  for (SCAN_STATE st : {ST_EQUAL, ST_COLON, ST_LESS, ST_GREATER, ST_LPAREN, ST_LPAREN_SLASH, ST_SLASH, ST_STAR,
                        ST_DIGITS, ST_KIND_DIGITS, ST_DIGITS_EXPONENT, ST_DOT, ST_DOTTED_LETTERS, ST_DOT_DIGITS,
                        ST_DIGITS_DOT, ST_FRACTION, ST_REAL_EXPONENT, ST_DIGITS_DOT_EXPONENT, ST_EXPONENT_SIGN,
                        ST_EXPONENT_DIGITS}) {
    t.fixed_blanks[st] = true;
    t.stops[st] = STOP_AMPERSAND | STOP_BANG | STOP_NEWLINE;
  }
  for (SCAN_STATE st :
       {ST_NAME, ST_PERCENT, ST_DIGITS_UNDERSCORE, ST_KIND, ST_KIND_NAME, ST_AFTER_DOTTED, ST_BOZ_LETTER})
    t.stops[st] = STOP_AMPERSAND;
  t.special_free[CC_AMPERSAND] = t.special_fixed[CC_AMPERSAND] = STOP_AMPERSAND;
  t.special_free[CC_NEWLINE] = t.special_fixed[CC_NEWLINE] = STOP_NEWLINE;
  // Set for fixed form only. In free form "!" has no bit, so the state sees it as an ordinary
  // character that ends the token.
  t.special_fixed[CC_BANG] = STOP_BANG;
  t.special_free[CC_NUL] = t.special_fixed[CC_NUL] = SPECIAL_OTHER;
  t.special_fixed[CC_BLANK] = t.special_fixed[CC_TAB] = SPECIAL_OTHER;
  return t;
}
constexpr StateTable kStates = build_state_table();

// Works on a copy of the file's cursor, while everything about the token in progress lives in
// scan, in the staging area and in the unused record at lex_index. This is why a new Scanner can
// resume in the middle of a token.
struct Scanner {
  SRC_FILE* f;
  unsigned char* cur;
  bool fixed;

  // Must run before any call that reads or moves f->cursor and before every return, with reload
  // after a call that may have moved it.
  void sync() { f->cursor = cur; }
  void reload() { cur = f->cursor; }

  uint32_t pos(const unsigned char* p) const { return pos_word_at(f, p); }
  // The record behind the last token. Positions are written here first, and the emit functions
  // then append the token, so start and end must be set before emitting.
  TOKEN_RECORD& next_rec() const { return lex_tokens[lex_index]; }
  void start_at(const unsigned char* p) {
    TOKEN_RECORD& r = next_rec();
    r.pos.file = f->number;
    r.pos.start = pos(p);
  }
  // Takes a position worked out earlier, for a character that cur has already left.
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
    // With "1 2 ," in fixed form and cur at the comma, the token 12 ends at the 2 and not at the
    // blank. The walk back never passes the start of the token.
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
  // Uses the position of the token at lex_index - 1, so it may be called only after the token has
  // been emitted.
  void message_last_token(int number, const char* insert) {
    queue_lex_message(number, lex_tokens[lex_index - 1].pos, insert);
  }

  int last_code() const { return lex_tokens[lex_index - 1].code; }
  // Must run before the token is appended, while lex_index is still its own index and the last
  // code is that of its neighbour. The final pass of resegmentation reads this mark to know how
  // far it has work to do.
  void adjacency() {
    if (fixed && tk_word_or_literal[last_code()]) scan.adjacency = lex_index;
  }
  // Common end of all emit functions. Forgetting token_start matters because last_before uses it
  // as its bound.
  void appended() {
    scan.char_context = 0;
    scan.token_start = nullptr;
  }
  void emit_fixed(int code) {
    add_fixed_token(code, nullptr);
    appended();
  }
  // Takes the text straight from the source buffer, so it suits only tokens with no skipped
  // characters. Numbers and literals are collected in the staging area and use emit_staged.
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
  // Takes back characters that turned out to belong to the next token. The caller must also set
  // cur back to them.
  void drop_staged(int n) { lex_text_staged_end -= n; }
  int staged_length() const { return lex_text_staged_end - lex_text_stage; }

  // The steps the states take.  go: on to `state` past the character at
  // cur; enter: a token starts at cur, then go; stage_go: the character is
  // staged, then go.
  void go(int state) {
    scan.state = state;
    ++cur;
  }
  void enter(int state) {
    start_at(cur);
    go(state);
  }
  void stage_go(unsigned char c, int state) {
    stage_char((char)c);
    go(state);
  }
  // A token of fixed text ends: at its first character (emit_at_start), at
  // cur (emit_through), or is the one character at cur (emit_char).
  void emit_at_start(int code) {
    end_at_start();
    emit_fixed(code);
  }
  // cur is not moved, so the caller has to step over the character after the token is out.
  void emit_through(int code) {
    end_at(cur);
    emit_fixed(code);
  }
  void emit_char(int code) {
    one_char_at(cur);
    emit_fixed(code);
  }
  // The staged token ends before cur; the next token starts afresh.
  void finish_staged(int code) {
    end_at(last_before(cur));
    emit_staged(code);
    scan.state = ST_BETWEEN;
  }

  // A kind parameter follows the number just appended: its "_" is at cur.
  void begin_kind() {
    // The position starts at the underscore, and token_start points there too, so that ST_KIND can
    // emit a lone "_" as a token of its own.
    start_at(cur);
    scan.token_start = cur;
    ++cur;
    scan.state = ST_KIND;
  }
  // A real literal ends before the "_" of its kind parameter at cur.
  void real_then_kind() {
    // The number must be emitted before begin_kind, which writes the start of the next token into
    // the record at lex_index.
    end_at(last_before(cur));
    emit_staged(REAL_LITERAL_CONSTANT_TK);
    begin_kind();
  }

  void hollerith(unsigned char c);
  void construct_name_walk();
  bool nul_in_text();
  // Inlined into run(): the state machine's hot path.
  __attribute__((always_inline)) inline bool between(unsigned char c, int cls);
  __attribute__((always_inline)) inline void number(int st, unsigned char c, int cls);
  int run();
};

// A NUL byte inside the text (not the buffer end): the reader reports it
// and steps over it.  Returns true when the state has handled it.
bool Scanner::nul_in_text() {
  // Only between tokens and inside literals is the byte consumed here. In any other state the
  // result is false, the token ends before the byte, and it is then met again in ST_BETWEEN.
  switch (scan.state) {
    case ST_BETWEEN:
    case ST_BOZ_APOSTROPHE:
    case ST_BOZ_QUOTE:
    case ST_APOSTROPHE:
    case ST_APOSTROPHE_ESCAPE:
    case ST_QUOTE:
    case ST_QUOTE_ESCAPE:
    case ST_HOLLERITH:
    case ST_HOLLERITH_ESCAPE:
      break;
    default:
      return false;
  }
  sync();
  step_buffer_end(nullptr);
  reload();
  // The byte counts as one character of a Hollerith constant, like any other.
  if (scan.holl_flag) scan.holl_remaining -= 1;
  if (scan.char_context)
    stage_char('\0');
  else
    message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, cur - 1);
  return true;
}

void Scanner::construct_name_walk() {
  // Called right after the colon was appended, so the colon is the last token. The mark needs word
  // tokens in front of it, as in LOOP: DO, and resegmentation then joins that name and skips it
  // with its colon.
  int32_t colon = lex_index - 1;
  int32_t i = colon - 1;
  while (i >= scan.first_token && tk_letters[lex_tokens[i].code]) --i;
  if (i >= scan.first_token) return;
  int32_t j = scan.first_token;
  if (j < colon && lex_tokens[j].code == LABEL_TK) ++j;
  if (j < colon && tk_name_like[lex_tokens[j].code]) scan.cname_colon_mark = 1;
}

// Decides whether digits followed by H start a Hollerith constant or are a number before a name.
// In DO 10 H = 1, 5 the token before the digits is a word, and in REAL*8 HX it is a length, so
// both give a digit string and H starts a name. Free form does not make this distinction.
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
        // The type keyword may be broken up by blanks, as in INTE GER*4 H, so the words before the
        // "*" are joined and compared as one. The longest type word, "character", has 9 letters,
        // which fits the buffer with its NUL; longer text cannot match.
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
    scan.state = ST_BETWEEN;
    return;
  }
  scan.char_context = 1;
  scan.holl_flag = 1;
  // 64 bits hold the value that first exceeds the 32-bit limit, so the overflow is seen before
  // anything wraps.
  int64_t n = 0;
  bool overflow = false;
  for (int i = 0; i < staged_length(); ++i) {
    n = n * 10 + (lex_text[lex_text_stage + i] - '0');
    if (n > 0x7fffffff) {
      overflow = true;
      break;
    }
  }
  // Copied before any emit call, because next_rec then refers to the following record.
  SRC_POS digits = next_rec().pos;
  // No constant is begun: the digits become an ordinary number and the H, not yet consumed, starts
  // a name.
  if (overflow) {
    queue_lex_message(msg::K3005_HOLLERITH_WIDTH_OVERFLOW_ZERO, digits, nullptr);
    scan.char_context = 0;
    scan.holl_flag = 0;
    emit_staged(DIGIT_STRING_TK);
    scan.state = ST_BETWEEN;
    return;
  }
  // A negative count records that the letter was an upper-case H under the mixed option, so 5H
  // gives -5. The countdown in holl_remaining always uses the plain width.
  scan.holl_count = (file_options.mixed.value && c == 'H') ? -(int32_t)n : (int32_t)n;
  scan.holl_remaining = (int32_t)n;
  // A width outside 1 to 255 is reported, but scanning goes on with it. With 0 the constant ends
  // at once and is empty.
  if (n < 1 || n > 255) queue_lex_message(msg::K3004_HOLLERITH_WIDTH_MUST_BE, digits, nullptr);
  // The digits are dropped and the text is built like a character literal, so 3HABC is staged as
  // 'ABC' with its apostrophes.
  lex_text_staged_end = lex_text_stage;
  stage_char('\'');
  ++cur;
  scan.state = ST_HOLLERITH;
}

// The first character of a token (state ST_BETWEEN); true when the line
// scanner takes over at it.
bool Scanner::between(unsigned char c, int cls) {
  switch (cls) {
    case CC_DIGIT:
      // Digits are staged one by one, because fixed form may have blanks between them.
      stage_char((char)c);
      scan.token_start = cur;
      enter(ST_DIGITS);
      break;
    case CC_LETTER:
    case CC_H:
    case CC_DE:
    case CC_DOLLAR:
    case CC_UNDERSCORE:
      scan.token_start = cur;
      enter(ST_NAME);
      while (name_char[*cur]) ++cur;
      break;
    case CC_BOZ:
      // The letter may begin a constant such as B'101' or just a name. ST_BOZ_LETTER decides at
      // the next character.
      scan.token_start = cur;
      enter(ST_BOZ_LETTER);
      break;
    case CC_COLON:
      enter(ST_COLON);
      break;
    case CC_SEMICOLON:
      if (lang_77std() && fixed) message_at(msg::K7287_THE_USE_OF_AS_A, cur);
      // An empty statement gets no end token, so ";;" produces only one.
      if (lex_index > unit_first_token && last_code() != EOS_SYMBOL_TK) {
        emit_char(EOS_SYMBOL_TK);
      }
      go(ST_SEMICOLON);
      break;
    case CC_APOSTROPHE:
    case CC_QUOTE:
      // The opening delimiter is part of the token text. char_context tells nul_in_text that a NUL
      // byte belongs to the literal.
      stage_char((char)c);
      scan.char_context = 1;
      start_at(cur);
      go(cls == CC_APOSTROPHE ? ST_APOSTROPHE : ST_QUOTE);
      break;
    case CC_LPAREN:
      enter(ST_LPAREN);
      break;
    case CC_RPAREN:
      emit_char(RPAREN_TK);
      // The depth can go below 0 on an unmatched ")", which is why the marks test for less than 1
      // and not for 0.
      scan.paren_depth -= 1;
      ++cur;
      break;
    case CC_LESS:
      enter(ST_LESS);
      break;
    case CC_GREATER:
      enter(ST_GREATER);
      break;
    case CC_EQUAL:
      enter(ST_EQUAL);
      break;
    case CC_BANG:
    case CC_AMPERSAND:
    case CC_NEWLINE:
      // The character is left for the line scanner, and since the state is unchanged the next call
      // goes on between tokens.
      sync();
      return true;
    case CC_STAR:
      enter(ST_STAR);
      break;
    case CC_COMMA:
      emit_char(COMMA_TK);
      // The mark means a comma outside parentheses: DO 10 I = 1, 5 sets it and A(1,2) = 3 does
      // not. Resegmentation uses it to tell a loop from an assignment.
      if (scan.paren_depth < 1) scan.comma_mark = 1;
      ++cur;
      break;
    case CC_PLUS:
    case CC_MINUS:
      emit_char(cls == CC_PLUS ? PLUS_TK : MINUS_TK);
      ++cur;
      break;
    case CC_SLASH:
      enter(ST_SLASH);
      break;
    case CC_DOT:
      // The dot may begin a real number such as .5, an operator such as .EQ., or stand alone as a
      // bad symbol. token_start lets the scanner come back to it.
      stage_char('.');
      scan.token_start = cur;
      enter(ST_DOT);
      break;
    case CC_PERCENT: {
      int last = last_code();
      // Where an argument can begin, the sign may introduce %VAL or %REF, so the letters are read
      // with it. Elsewhere it is a token by itself.
      if (last == LPAREN_TK || last == COMMA_TK || last == EQUAL_TK) {
        scan.token_start = cur;
        start_at(cur);
        scan.state = ST_PERCENT;
      } else {
        emit_char(PERCENT_TK);
      }
      ++cur;
      break;
    }
    case CC_BLANK:
      ++cur;
      while (*cur == ' ' || *cur == '\r') ++cur;
      break;
    case CC_TAB:
      if (lang_standard()) message_at(msg::K7284_TABS_EXCEPT_IN_CHARACTER, cur);
      ++cur;
      while (*cur == ' ' || *cur == '\r') ++cur;
      break;
    case CC_EOD:
      // This byte marks the end of the file only at the end of the data with at_eof set. Anywhere
      // else it is a stray character, reported and skipped.
      if (cur == f->data_end && f->at_eof) {
        sync();
        return true;
      }
      message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, cur);
      ++cur;
      break;
    case CC_EOS:
      // Only the byte at the recorded marker ends the statement; the same byte in the source text
      // is reported and skipped.
      if (cur == scan.eos_marker) {
        // A statement without tokens gets no end token. Otherwise the end token takes the end
        // position of the last real token as both its start and its end.
        if (lex_index > scan.first_token) {
          TOKEN_RECORD& r = next_rec();
          const SRC_POS last = lex_tokens[lex_index - 1].pos;
          r.pos.file = last.file;
          r.pos.start = r.pos.end = last.end;
          emit_fixed(EOS_SYMBOL_TK);
        }
        sync();
        return true;
      }
      message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, cur);
      ++cur;
      break;
    default:  // characters that begin no token
      one_char_at(cur);
      // The character still becomes a token, so later stages see that something stood here.
      emit_text(BAD_SYMBOL_TK, cur, 1);
      message_at(msg::K3001_THIS_CHARACTER_MUST_NOT_BE, cur);
      ++cur;
      break;
  }
  return false;
}

// The states of numbers, kind parameters and dotted operators.
void Scanner::number(int st, unsigned char c, int cls) {
  switch (st) {
    case ST_DIGITS:  // a digit string
      switch (cls) {
        case CC_DIGIT:
          stage_char((char)c);
          ++cur;
          break;
        case CC_LETTER:
        case CC_BOZ:
        case CC_DOLLAR:
          if (!fixed) message_at(msg::K3014_A_BLANK_MUST_BE_USED, cur);
          finish_staged(DIGIT_STRING_TK);
          break;
        case CC_H:
          hollerith(c);
          break;
        case CC_DE:
          // The exponent letter is staged in lower case, so 1E5 and 1e5 have the same text.
          // token_start marks the letter, to come back to it if no exponent follows.
          stage_char((char)(c | 0x20));
          scan.token_start = cur;
          go(ST_DIGITS_EXPONENT);
          break;
        case CC_UNDERSCORE:
          // The underscore is not staged yet, because the next character decides whether a kind
          // parameter, a literal or nothing fitting follows.
          go(ST_DIGITS_UNDERSCORE);
          break;
        case CC_DOT:
          scan.token_start = cur;
          stage_char('.');
          go(ST_DIGITS_DOT);
          break;
        default:
          finish_staged(DIGIT_STRING_TK);
          break;
      }
      break;

    case ST_DIGITS_UNDERSCORE:  // digits "_"
      // The kind token starts at the underscore, one character back. cur stays on the character
      // just seen, which ST_KIND then examines.
      if (name_char[c]) {
        end_at(last_before(cur - 1));
        emit_staged(DIGIT_STRING_TK);
        start_at(cur - 1);
        scan.token_start = cur - 1;
        scan.state = ST_KIND;
      } else if (cls == CC_APOSTROPHE || cls == CC_QUOTE) {
        end_at(last_before(cur - 1));
        emit_staged(KIND_PARAM_INT_TK);
        scan.state = ST_BETWEEN;
      } else {
        // Nothing usable follows directly, such as a blank. The underscore is given back and
        // starts a word token, which the final pass of resegmentation can join in fixed form.
        --cur;
        if (!fixed) message_at(msg::K3014_A_BLANK_MUST_BE_USED, cur);
        finish_staged(DIGIT_STRING_TK);
      }
      break;

    case ST_KIND:  // after the "_" of a kind parameter
      if (cls == CC_DIGIT) {
        stage_go(c, ST_KIND_DIGITS);
      } else if (cls <= CC_UNDERSCORE) {
        scan.token_start = cur;
        go(ST_KIND_NAME);
      } else {
        end_at(cur - 1);
        // Here token_start still points at the underscore, so the token is a lone "_", which
        // resegmentation joins to the kind behind it in fixed form.
        emit_text(IDENTIFIER_TK, scan.token_start, cur - scan.token_start);
        scan.state = ST_BETWEEN;
      }
      break;

    case ST_KIND_NAME:  // a kind-parameter name
      if (name_char[c]) {
        ++cur;
      } else {
        end_at(cur - 1);
        emit_text(KIND_PARAM_NAME_TK, scan.token_start, cur - scan.token_start);
        scan.state = ST_BETWEEN;
      }
      break;

    case ST_KIND_DIGITS:  // kind-parameter digits
      if (cls == CC_DIGIT) {
        stage_char((char)c);
        ++cur;
      } else {
        if (cls <= CC_UNDERSCORE && !fixed) message_at(msg::K3014_A_BLANK_MUST_BE_USED, cur);
        finish_staged(KIND_PARAM_INT_TK);
      }
      break;

    case ST_DIGITS_EXPONENT:  // digits, exponent letter
      if (cls == CC_DIGIT) {
        stage_go(c, ST_EXPONENT_DIGITS);
      } else if (c == '+' || c == '-') {
        stage_go(c, ST_EXPONENT_SIGN);
      } else {
        // No exponent after all, as in 10 E = 1. The staged letter is dropped and cur goes back to
        // it, leaving the number 10 and a name that starts with E.
        drop_staged(1);
        cur = scan.token_start;
        if (!fixed) message_at(msg::K3014_A_BLANK_MUST_BE_USED, cur);
        finish_staged(DIGIT_STRING_TK);
      }
      break;

    case ST_DOT:  // "."
      if (cls == CC_DIGIT) {
        stage_go(c, ST_DOT_DIGITS);
      } else if (cls <= CC_UNDERSCORE) {
        stage_go(c, ST_DOTTED_LETTERS);
      } else {
        end_at_start();
        emit_staged(BAD_SYMBOL_TK);
        scan.state = ST_BETWEEN;
      }
      break;

    case ST_DOTTED_LETTERS:  // the letters of a dotted operator
      if (cls >= CC_LETTER && cls <= CC_BOZ) {
        stage_char((char)c);
        ++cur;
      } else if (cls == CC_DIGIT || cls == CC_DOLLAR || cls == CC_UNDERSCORE) {
        // The character is reported but kept in the operator, so the whole name remains one token.
        message_at(msg::K3023_DEFINED_OPERATOR_NAMES_MUST, cur);
        stage_char((char)c);
        ++cur;
      } else if (cls == CC_DOT) {
        stage_char('.');
        end_at(cur);
        ++cur;
        // Interning may replace the code passed here with a more specific one. ST_AFTER_DOTTED
        // depends on that when it looks for TRUE_TK and FALSE_TK.
        emit_staged(DEFINED_OP_TK);
        scan.state = ST_AFTER_DOTTED;
      } else {
        // No closing dot came, as in A.B, so only the "." is emitted, as a bad symbol, and the
        // letters are scanned again as a name.
        cur = scan.token_start + 1;
        lex_text_staged_end = lex_text_stage + 1;
        end_at_start();
        emit_staged(BAD_SYMBOL_TK);
        scan.state = ST_BETWEEN;
      }
      break;

    case ST_AFTER_DOTTED:  // after a dotted operator
      // Only the logical constants can take a kind parameter, as in .TRUE._4.
      if (c == '_' && (last_code() == TRUE_TK || last_code() == FALSE_TK)) {
        begin_kind();
      } else {
        scan.state = ST_BETWEEN;
      }
      break;

    case ST_DOT_DIGITS:  // "." digits
    case ST_FRACTION:  // digits "." digits
      if (cls == CC_DIGIT) {
        stage_char((char)c);
        ++cur;
      } else if (cls == CC_LETTER || cls == CC_H || cls == CC_BOZ || cls == CC_DOLLAR) {
        if (st == ST_DOT_DIGITS && !fixed) message_at(msg::K3014_A_BLANK_MUST_BE_USED, cur);
        finish_staged(REAL_LITERAL_CONSTANT_TK);
      } else if (cls == CC_DE) {
        scan.token_start = cur;
        stage_char((char)(c | 0x20));
        go(ST_REAL_EXPONENT);
      } else if (cls == CC_UNDERSCORE) {
        real_then_kind();
      } else {
        finish_staged(REAL_LITERAL_CONSTANT_TK);
      }
      break;

    case ST_DIGITS_DOT:  // digits "."
      if (cls == CC_DIGIT) {
        stage_go(c, ST_FRACTION);
      } else if (cls == CC_LETTER || cls == CC_H || cls == CC_BOZ || cls == CC_DOLLAR) {
        // In 1.AND.X the dot belongs to the operator. It is unstaged and cur returns to it, so the
        // number is just 1.
        cur = scan.token_start;
        drop_staged(1);
        finish_staged(DIGIT_STRING_TK);
      } else if (cls == CC_DE) {
        // token_start stays on the dot here, unlike in the other exponent cases. ST_EXPONENT_SIGN
        // tells the cases apart by that.
        stage_char((char)(c | 0x20));
        go(ST_DIGITS_DOT_EXPONENT);
      } else if (cls == CC_UNDERSCORE) {
        real_then_kind();
      } else {
        finish_staged(REAL_LITERAL_CONSTANT_TK);
      }
      break;

    case ST_REAL_EXPONENT:  // a real number, exponent letter
    case ST_DIGITS_DOT_EXPONENT:  // digits ".", exponent letter
      if (cls == CC_DIGIT) {
        stage_go(c, ST_EXPONENT_DIGITS);
      } else if (c == '+' || c == '-') {
        stage_go(c, ST_EXPONENT_SIGN);
      } else {
        // 1.EQ.2 comes here at the Q: the dot and the E are both dropped, cur returns to the dot,
        // and the number is 1. In 1.5EX only the E is dropped and 1.5 remains a real number.
        cur = scan.token_start;
        drop_staged(st == ST_REAL_EXPONENT ? 1 : 2);
        finish_staged(st == ST_REAL_EXPONENT ? REAL_LITERAL_CONSTANT_TK : DIGIT_STRING_TK);
      }
      break;

    case ST_EXPONENT_SIGN:  // an exponent sign
      if (cls == CC_DIGIT) {
        stage_go(c, ST_EXPONENT_DIGITS);
      } else {
        cur = scan.token_start;
        // With 1.E+X token_start is the dot, so ".", "e" and "+" are dropped and the digit string
        // 1 is left. With 1.5E+X it is the letter, and only "e" and "+" go.
        bool dot = *cur == '.';
        drop_staged(dot ? 3 : 2);
        finish_staged(dot ? DIGIT_STRING_TK : REAL_LITERAL_CONSTANT_TK);
      }
      break;

    case ST_EXPONENT_DIGITS:  // exponent digits
      if (cls == CC_DIGIT) {
        stage_char((char)c);
        ++cur;
      } else if (cls == CC_UNDERSCORE) {
        real_then_kind();
      } else {
        finish_staged(REAL_LITERAL_CONSTANT_TK);
      }
      break;
    default:
      break;
  }
}

// Runs until a character needs the line scanner and returns the class of that character, with the
// cursor on it and the state saved. Each turn first handles the classes that mean the same in many
// states, then lets the current state act.
int Scanner::run() {
  const bool escape = file_options.escape.value != 0;
  // The classes that need a look before the state's own action: one test
  // per character finds the few that do.
  const uint8_t* special = fixed ? kStates.special_fixed : kStates.special_free;
  for (;;) {
    unsigned char c = *cur;
    int cls = lex_char_class[c];
    int st = scan.state;
    // A byte 2 of the source text inside a literal is one of its characters.
    if (cls == CC_EOS && cur != scan.eos_marker && in_literal(st)) cls = CC_OTHER;
    // Most classes have 0 here and go straight to the state. A byte 2 inside a literal has already
    // been turned into an ordinary character, unless it is the real end marker.
    if (special[cls]) {
      if (cls == CC_NUL) {
        // The end of the buffer and not a character of the text. After the step the loop reads the
        // character at the new cursor in the same state.
        if (cur == f->data_end) {
          sync();
          step_buffer_end(&scan.token_start);
          reload();
          continue;
        }
        if (nul_in_text()) continue;
        // A new statement would start here, so the line scanner gets control first.
        if (st == ST_SEMICOLON) {
          scan.state = ST_BETWEEN;
          sync();
          return cls;
        }
        cls = CC_OTHER;  // the token in progress ends before it
      } else if (cls == CC_BLANK || cls == CC_TAB) {
        // This is how 1 0 0 in fixed form becomes the number 100 and * * becomes the power
        // operator.
        if (kStates.fixed_blanks[st]) {
          if (cls == CC_TAB && lang_standard()) message_at(msg::K7284_TABS_EXCEPT_IN_CHARACTER, cur);
          ++cur;
          continue;
        }
      } else if (kStates.stops[st] & special[cls]) {
        // The token goes on after what the line scanner does here.  A
        // comment in free form ends the line and with it the token.
        sync();
        return cls;
      }
    }
    switch (st) {
      case ST_BETWEEN:
        if (between(c, cls)) return cls;
        break;

      case ST_NAME:  // a name
        if (name_char[c]) {
          ++cur;
          while (name_char[*cur]) ++cur;
          break;
        }
        {
          unsigned char* s = scan.token_start;
          long n = cur - s;
          // K_'abc' gives the kind parameter K. Its end lies two characters back, because the
          // underscore at cur - 1 is not part of it.
          if (n > 1 && s[n - 1] == '_' && (cls == CC_APOSTROPHE || cls == CC_QUOTE)) {
            end_at(cur - 2);
            emit_text(KIND_PARAM_NAME_TK, s, n - 1);
          } else {
            end_at(cur - 1);
            emit_text(IDENTIFIER_TK, s, n);
            if (!fixed && (cls == CC_APOSTROPHE || cls == CC_QUOTE)) message_at(msg::K3014_A_BLANK_MUST_BE_USED, cur);
          }
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_EQUAL:  // "="
        if (c == '>') {
          emit_through(POINTER_EQUAL_TK);
          // A pointer assignment counts like "=" for resegmentation. Inside parentheses neither
          // sets the mark.
          if (scan.paren_depth < 1) scan.assign_mark = 1;
          ++cur;
        } else if (c == '=') {
          emit_through(DOUBLE_EQUAL_TK);
          if (lang_77std()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, "==");
          ++cur;
        } else {
          emit_at_start(EQUAL_TK);
          if (scan.paren_depth < 1) scan.assign_mark = 1;
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_COLON:  // ":"
        if (c == ':') {
          // Inside parentheses "::" is two separate colons, as in A(::2). Only the first is
          // emitted, and the second starts a token of its own.
          if (scan.paren_depth > 0) {
            emit_at_start(COLON_TK);
          } else {
            emit_through(DOUBLE_COLON_TK);
            scan.dcolon_mark = 1;
            ++cur;
          }
        } else {
          emit_at_start(COLON_TK);
          // A colon within parentheses separates bounds, so only one at depth 0 can follow a
          // construct name.
          if (fixed && scan.paren_depth == 0) construct_name_walk();
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_LESS:  // "<"
        if (c == '>') {
          emit_through(LESS_GREATER_TK);
          if (lang_standard()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, "<>");
          ++cur;
        } else if (c == '=') {
          emit_through(LESS_EQUAL_TK);
          if (lang_77std()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, "<=");
          ++cur;
        } else {
          emit_at_start(LESS_TK);
          if (lang_77std()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, "<");
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_GREATER:  // ">"
        if (c == '=') {
          emit_through(GREATER_EQUAL_TK);
          if (lang_77std()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, ">=");
          ++cur;
        } else {
          emit_at_start(GREATER_TK);
          if (lang_77std()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, ">");
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_PERCENT: {  // letters after "%"
        if (name_char[c]) {
          ++cur;
          break;
        }
        unsigned char* s = scan.token_start;
        // The letters begin behind the percent sign at s. With exactly VAL or REF the token takes
        // all 4 characters, sign included.
        long n = cur - (s + 1);
        if (n == 3 && (compare_folded(reinterpret_cast<const char*>(s + 1), "val", 3) == 0 ||
                       compare_folded(reinterpret_cast<const char*>(s + 1), "ref", 3) == 0)) {
          end_at(cur - 1);
          emit_text((s[1] | 0x20) == 'v' ? VAL_TK : REF_TK, s, 4);
        } else if (n == 0) {
          emit_at_start(PERCENT_TK);
          // lex_index is now the index of the next token. Moving the mark there makes the final
          // pass come as far as this sign, where it can join % VAL written with a blank.
          scan.adjacency = lex_index;
        } else {
          // Any other word, as in %X, becomes two tokens. The record already starts at the sign,
          // and a second start is set for the word.
          emit_at_start(PERCENT_TK);
          start_at(s + 1);
          end_at(cur - 1);
          emit_text(IDENTIFIER_TK, s + 1, n);
        }
        scan.state = ST_BETWEEN;
        break;
      }

      case ST_SEMICOLON:  // after ";"
        if (cls == CC_BLANK || cls == CC_SEMICOLON) {
          ++cur;
        } else if (cls == CC_TAB) {
          if (lang_standard()) message_at(msg::K7284_TABS_EXCEPT_IN_CHARACTER, cur);
          ++cur;
        } else if (cls == CC_BANG || cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          sync();
          return cls;
        } else {
          // The first character of the next statement is left unread, so that the line scanner can
          // prepare the statement before its first token.
          scan.state = ST_BETWEEN;
          sync();
          return cls;
        }
        break;

      case ST_LPAREN:  // "("
        if (c == '/') {
          // The position of the slash is kept now, because blanks or a line end may lie between it
          // and the character that decides.
          scan.op2_pos = pos(cur);
          go(ST_LPAREN_SLASH);
        } else {
          emit_at_start(LPAREN_TK);
          scan.paren_depth += 1;
          scan.state = ST_BETWEEN;
        }
        break;

      case ST_LPAREN_SLASH:  // "(/"
        // The slash belongs to what follows: "(/)" is "(", "/" and ")", "(/=" is "(" and "/=", and
        // "(//" is "(" and "//". Any other character makes "(/" an opening bracket and is itself
        // left unread.
        if (c == ')' || c == '=' || c == '/') {
          emit_at_start(LPAREN_TK);
          scan.paren_depth += 1;
          if (c == ')') {
            start_word(scan.op2_pos);
            emit_at_start(SLASH_TK);
            emit_char(RPAREN_TK);
            // Undoes the increment just above, since the closing parenthesis was emitted here and
            // not in ST_BETWEEN.
            scan.paren_depth -= 1;
          } else {
            start_word(scan.op2_pos);
            emit_through(c == '=' ? NOT_EQUAL_TK : CONCAT_TK);
            if (c == '=' && lang_77std()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, "/=");
          }
          ++cur;
        } else {
          next_rec().pos.end = scan.op2_pos;
          emit_fixed(LBRACKET_TK);
          scan.paren_depth += 1;
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_SLASH:  // "/"
        if (c == ')') {
          emit_through(RBRACKET_TK);
          scan.paren_depth -= 1;
          ++cur;
        } else if (c == '=') {
          emit_through(NOT_EQUAL_TK);
          if (lang_77std()) message_last_token(msg::K7288_THE_OPERATOR_IS_NOT_PERMITTED, "/=");
          ++cur;
        } else if (c == '/') {
          emit_through(CONCAT_TK);
          ++cur;
        } else {
          emit_at_start(SLASH_TK);
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_STAR:  // "*"
        if (c == '*') {
          emit_through(POWER_TK);
          ++cur;
        } else {
          emit_at_start(STAR_TK);
        }
        scan.state = ST_BETWEEN;
        break;

      case ST_DIGITS:
      case ST_DIGITS_UNDERSCORE:
      case ST_KIND:
      case ST_KIND_NAME:
      case ST_KIND_DIGITS:
      case ST_DIGITS_EXPONENT:
      case ST_DOT:
      case ST_DOTTED_LETTERS:
      case ST_AFTER_DOTTED:
      case ST_DOT_DIGITS:
      case ST_FRACTION:
      case ST_DIGITS_DOT:
      case ST_REAL_EXPONENT:
      case ST_DIGITS_DOT_EXPONENT:
      case ST_EXPONENT_SIGN:
      case ST_EXPONENT_DIGITS:
        number(st, c, cls);
        break;

      case ST_BOZ_LETTER:  // B, O, X or Z at the start of a token
        if (cls == CC_APOSTROPHE || cls == CC_QUOTE) {
          // The letter is remembered apart and not staged, so the token text begins with the
          // delimiter and the code alone tells the kind of constant.
          scan.boz_prefix = *scan.token_start;
          stage_char((char)c);
          scan.char_context = 1;
          go(cls == CC_APOSTROPHE ? ST_BOZ_APOSTROPHE : ST_BOZ_QUOTE);
        } else {
          // cur is not moved, so ST_NAME looks at the same character and goes on with the name
          // that began at the letter.
          scan.state = ST_NAME;
        }
        break;

      case ST_BOZ_APOSTROPHE:  // a BOZ string
      case ST_BOZ_QUOTE: {
        unsigned char delim = st == ST_BOZ_APOSTROPHE ? '\'' : '"';
        // If the statement ends and flush is set, the missing delimiter is reported and supplied,
        // and the token ends one character earlier.
        if (c == delim || (cls == CC_EOS && scan.flush)) {
          if (c != delim) message_at(msg::K3007_CHARACTER_LITERAL_IS_MISSING_A, cur - 1);
          stage_char((char)delim);
          end_at(c == delim ? cur : cur - 1);
          if (c == delim) ++cur;
          int prefix = scan.boz_prefix;
          if (lang_90standard() && (prefix | 0x20) == 'x') {
            SRC_POS p = {f->number, next_rec().pos.start, next_rec().pos.start};
            queue_lex_message(msg::K7300_X_IS_NOT_PERMITTED_HERE, p, nullptr);
          }
          emit_staged(boz_token_code(prefix));
          if (st == ST_BOZ_QUOTE && lang_77std()) message_last_token(msg::K7285_THE_USE_OF_QUOTATION_MARK, nullptr);
          scan.state = ST_BETWEEN;
        } else if (cls == CC_NEWLINE || cls == CC_AMPERSAND) {
          sync();
          return cls;
        } else if (cls == CC_BLANK || cls == CC_TAB) {
          if (cls == CC_TAB && lang_standard()) message_at(msg::K7284_TABS_EXCEPT_IN_CHARACTER, cur);
          // Blanks within the constant vanish in fixed form but are kept in free form.
          if (!fixed) stage_char((char)c);
          ++cur;
        } else {
          stage_char((char)c);
          ++cur;
        }
        break;
      }

      case ST_APOSTROPHE:  // a character literal
      case ST_QUOTE: {
        unsigned char delim = st == ST_APOSTROPHE ? '\'' : '"';
        unsigned char* p = cur;
        while (!kLiteralStops.stop[*p] && *p != delim && lex_char_class[*p] != CC_MBCS) ++p;
        if (p != cur) {
          // The ordinary characters are staged in one piece. c and cls must then be read again,
          // because cur now stands on the character that stopped the run.
          stage_bytes(reinterpret_cast<const char*>(cur), (int32_t)(p - cur));
          cur = p;
          c = *cur;
          cls = lex_char_class[c];
          if (cls == CC_NUL) break;  // the common rule at the top of the loop
          if (cls == CC_EOS && cur != scan.eos_marker) cls = CC_OTHER;
        }
        if (c == delim) {
          stage_char((char)c);
          // The delimiter is staged and the end recorded although this may be the first of a
          // doubled pair. In that case the literal goes on and a later delimiter overwrites the
          // end.
          end_at(cur);
          go(st == ST_APOSTROPHE ? ST_APOSTROPHE_CLOSED : ST_QUOTE_CLOSED);
        } else if (c == '\\') {
          if (escape) {
            if (lang_standard()) message_at(msg::K7289_THE_USE_OF_BACKSLASH_ESCAPES, cur);
            scan.state = st == ST_APOSTROPHE ? ST_APOSTROPHE_ESCAPE : ST_QUOTE_ESCAPE;
          } else {
            // Without the escape option the backslash is a character like any other.
            stage_char('\\');
          }
          ++cur;
        } else if (cls == CC_MBCS) {
          unsigned char* before = cur;
          sync();
          stage_mbcs_run();
          reload();
          // An unmoved cursor means that stage_mbcs_run took nothing. Without the step below the
          // loop would stay on this byte.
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
            message_at(msg::K3007_CHARACTER_LITERAL_IS_MISSING_A, cur - 1);
            stage_char((char)delim);
            end_at(cur - 1);
            emit_staged(CHAR_LITERAL_CONSTANT_TK);
            if (st == ST_QUOTE && lang_77std()) message_last_token(msg::K7285_THE_USE_OF_QUOTATION_MARK, nullptr);
            scan.state = ST_BETWEEN;
          } else {
            // Without flush the literal is not finished here: the marker is passed and the state
            // stays open.
            ++cur;
          }
        } else {
          // A byte 2 of the source text: a character of the literal.
          stage_char((char)c);
          ++cur;
        }
        break;
      }

      case ST_APOSTROPHE_CLOSED:  // after the closing delimiter
      case ST_QUOTE_CLOSED: {
        unsigned char delim = st == ST_APOSTROPHE_CLOSED ? '\'' : '"';
        if (c == delim) {
          // A doubled delimiter stands for one, and the first was already staged, so the second is
          // not: 'IT''S' is staged as 'IT'S'.
          go(st == ST_APOSTROPHE_CLOSED ? ST_APOSTROPHE : ST_QUOTE);
        } else if (cls == CC_BOZ) {
          if (lang_90standard()) message_at(msg::K7299_LITERAL_CONSTANTS_OF_THIS_FORM, cur);
          end_at(cur);
          ++cur;
          emit_staged(boz_token_code(c));
          if (st == ST_QUOTE_CLOSED && lang_77std()) message_last_token(msg::K7285_THE_USE_OF_QUOTATION_MARK, nullptr);
          scan.state = ST_BETWEEN;
        } else if (cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          // A doubled delimiter or a BOZ letter may still come on the continuation line, so the
          // literal is not emitted yet.
          sync();
          return cls;
        } else {
          emit_staged(CHAR_LITERAL_CONSTANT_TK);
          if (st == ST_QUOTE_CLOSED && lang_77std()) message_last_token(msg::K7285_THE_USE_OF_QUOTATION_MARK, nullptr);
          scan.state = ST_BETWEEN;
        }
        break;
      }

      case ST_APOSTROPHE_ESCAPE:  // an escape
      case ST_QUOTE_ESCAPE:
      case ST_HOLLERITH_ESCAPE: {
        // back starts as the escape state and is afterwards used as the literal state to return
        // to.
        int32_t back = st;
        drop_pending_escape(&back);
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
          // A character without a special meaning stands for itself, so an escaped delimiter is
          // staged here and does not close the literal.
          stage_char(t);
          // The backslash was not counted when it was read, so the whole escape counts as one
          // character of the width.
          if (st == ST_HOLLERITH_ESCAPE) scan.holl_remaining -= 1;
          go(back);
        }
        break;
      }

      case ST_HOLLERITH:  // the characters of a Hollerith constant
        // Tested before the character is used: after the last of 3HABC the count is 0, and the
        // next character only ends the constant and stays unread. The closing apostrophe is added
        // to match the one staged at the start.
        if (scan.holl_remaining <= 0) {
          stage_char('\'');
          end_at(cur - 1);
          emit_staged(HOLLERITH_TK);
          scan.holl_flag = 0;
          scan.state = ST_BETWEEN;
        } else if (c == '\\' && escape) {
          if (lang_standard()) message_at(msg::K7289_THE_USE_OF_BACKSLASH_ESCAPES, cur);
          go(ST_HOLLERITH_ESCAPE);
        } else if (cls == CC_AMPERSAND || cls == CC_NEWLINE) {
          sync();
          return cls;
        } else if (cls == CC_EOS) {
          // The statement ended before the width was used up. The shortage is reported at the last
          // character, and the constant is closed with what it has.
          SRC_POS p = {f->number, pos(cur - 1), pos(cur - 1)};
          queue_lex_message(msg::K3006_HOLLERITH_LITERAL_ENDS, p, nullptr, scan.holl_count);
          stage_char('\'');
          end_at(cur - 1);
          emit_staged(HOLLERITH_TK);
          scan.holl_flag = 0;
          scan.state = ST_BETWEEN;
        } else {
          stage_char((char)c);
          scan.holl_remaining -= 1;
          ++cur;
        }
        break;

      default:
        lex_assert_report("FALSE", __LINE__);
        // Going back to ST_BETWEEN lets the loop continue after the report. The character at cur
        // is then scanned as the start of a token.
        scan.state = ST_BETWEEN;
        break;
    }
  }
}

}  // namespace

// Entry for the line scanner, which calls again after treating the character it was given. Each
// call picks up the cursor of the current source file and the state saved in scan, and returns the
// class that stopped the scan.
int scan_tokens() {
  Scanner s;
  s.f = src_top;
  s.cur = s.f->cursor;
  s.fixed = s.f->form == 1;
  return s.run();
}
