// The lexer's fixed tables (character classes, token-code classes), the
// start of a unit's token array, and the kind of each statement.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "lexer/lexint.h"
#include "support/trace.h"

int32_t lex_char_class[256];
// Derived from lex_char_class at the end of init_lexer_tables; 1 marks a character that can be
// part of a name.
int32_t name_char[256];
// Cleared by kind_of and set again for statements after which a program unit or subprogram may
// begin, such as END, CONTAINS and INTERFACE.
int32_t unit_start_flag = 0;
int32_t stmt_keyword_index = 0;
int32_t interface_depth = 0;

namespace {
// The order in which the fixed texts (the column of lexer/tokens.def) are
// interned at the start of a unit, which fixes their lexeme offsets: the
// empty text first, at offset 2.  Code 0 gets the empty text last.
constexpr uint16_t kPresetOrder[] = {
    EOS_SYMBOL_TK,    EOF_SYMBOL_TK,   LPAREN_TK,     RPAREN_TK,     LBRACKET_TK,      RBRACKET_TK,
    STAR_TK,          POWER_TK,        PLUS_TK,       MINUS_TK,      SLASH_TK,         CONCAT_TK,
    COLON_TK,         PERCENT_TK,      DOUBLE_COLON_TK, COMMA_TK,    SEMICOLON_TK,     DOUBLE_EQUAL_TK,
    NOT_EQUAL_TK,     LESS_TK,         LESS_EQUAL_TK, GREATER_TK,    GREATER_EQUAL_TK, EQUAL_TK,
    POINTER_EQUAL_TK, LESS_GREATER_TK, VAL_TK,        REF_TK,        IDENTIFIER_TK,    0,
};
// Every code with a fixed text of its own is interned.
constexpr bool presets_complete() {
  // Runs at compile time. A code missing from the list would otherwise go unnoticed, because
  // begin_unit_tokens gives codes without a text the empty one.
  for (int c = 1; c <= TOKEN_CODE_COUNT; ++c) {
    if (token_fixed_text(c)[0] == '\0') continue;
    bool found = false;
    for (uint16_t p : kPresetOrder) found = found || p == c;
    if (!found) return false;
  }
  return true;
}
static_assert(presets_complete(), "a fixed text of lexer/tokens.def is missing from kPresetOrder");

// Reading past the last token yields the end of the statement, so the lookahead below needs no
// bounds checks of its own.
inline int code_at(int32_t i) { return i < lex_index ? (int)lex_tokens[i].code : (int)EOS_SYMBOL_TK; }
inline bool name_like_at(int32_t i) { return i < lex_index && tk_name_like[lex_tokens[i].code]; }

// The leading keyword turned out to be a variable, as in STOP = 1, so its record is rewritten in
// place for the later phases.
int demote(int32_t a) {
  lex_tokens[a].code = IDENTIFIER_TK;
  unit_start_flag = 0;
  return SK_ASSIGNMENT;
}

// The token after a parenthesised group whose "(" is at i, counting
// parentheses and stopping at the end of the statement.
int32_t pass_paren_group(int32_t i) {
  // The depth starts at 0 because the "(" at i is itself counted by the loop. Unlike
  // skip_paren_group, this merges no names, so the caller's indices stay valid.
  int depth = 0;
  for (; i < lex_index; ++i) {
    int c = lex_tokens[i].code;
    if (c == EOS_SYMBOL_TK) return i;
    if (c == LPAREN_TK) depth += 1;
    if (c == RPAREN_TK && --depth == 0) return i + 1;
  }
  return i;
}

// 7 for a function statement, else 27.  A SUBROUTINE after a prefix
// (PURE, EXTRINSIC, RECURSIVE) makes a subroutine statement, so that the
// construct stack sees it.
int declaration_scan(int32_t t, bool prefix) {
  for (;;) {
    int c = code_at(t);
    // FUNCTION with no name after it is itself the declared variable, as in INTEGER FUNCTION.
    if (c == FUNCTION_TK) return name_like_at(t + 1) ? SK_FUNCTION : SK_TYPE_DECL;
    if (prefix && c == SUBROUTINE_TK && name_like_at(t + 1)) return SK_SUBROUTINE;
    if (c == LPAREN_TK) {
      t = skip_paren_group(t + 1);
      continue;
    }
    // Steps over what may stand between the type and FUNCTION: REAL*8 FUNCTION F passes the star
    // and the 8 first. A comma or "::" ends the search as a plain declaration.
    if (tk_name_like[c] || c == STAR_TK || c == DIGIT_STRING_TK) {
      t += 1;
      continue;
    }
    return SK_TYPE_DECL;
  }
}

// False when one parenthesised group is the whole rest of the statement: REWIND (5) keeps its
// code, while REWIND 5 needs the other one. The check may merge names inside the group.
bool ext_form_needed(int32_t a) {
  return !(code_at(a + 1) == LPAREN_TK && code_at(skip_paren_group(a + 2)) == EOS_SYMBOL_TK);
}

// Needs the marks in scan for the current statement, because they tell a keyword from a variable
// of the same name. Besides returning the kind, it may rewrite token codes and merge names, so it
// is not a pure query.
int kind_of(int32_t a) {
  const int code = lex_tokens[a].code;
  const bool assign = scan.assign_mark != 0;
  const bool no_dcolon = scan.dcolon_mark == 0;
  const bool no_comma = scan.comma_mark == 0;
  // Cleared up front so that just the cases that set it to 1 leave it set; a new case need not
  // touch it.
  unit_start_flag = 0;
  switch (code) {
    case END_TK:
      if (assign) return demote(a);
      switch (code_at(a + 1)) {
        case FILE_TK:
          // END FILE (10) keeps FILE_TK, whereas END FILE 10 gets FILE_EXT_TK. This is the
          // two-word counterpart of the ENDFILE_TK case, but here the second token changes.
          if (!(code_at(a + 2) == LPAREN_TK && code_at(skip_paren_group(a + 3)) == EOS_SYMBOL_TK))
            lex_tokens[a + 1].code = FILE_EXT_TK;
          return SK_OTHER;
        case FUNCTION_TK:
          unit_start_flag = 1;
          return SK_END_FUNCTION;
        case INTERFACE_TK:
          return SK_END_INTERFACE;
        case SUBROUTINE_TK:
          unit_start_flag = 1;
          return SK_END_SUBROUTINE;
        case BLOCK_TK:
          if (code_at(a + 2) != DATA_TK) return SK_OTHER;
          unit_start_flag = 1;
          return SK_END_BLOCK_DATA;
        case MODULE_TK:
          unit_start_flag = 1;
          return SK_END_MODULE;
        case IF_TK:
          return SK_END_IF;
        case PROGRAM_TK:
          unit_start_flag = 1;
          return SK_END_PROGRAM;
        case BLOCKDATA_TK:
          unit_start_flag = 1;
          return SK_END_BLOCK_DATA;
        case EOS_SYMBOL_TK:
          unit_start_flag = 1;
          return SK_END;
        default:
          return SK_OTHER;
      }
    case CONTAINS_TK:
      if (assign) return demote(a);
      unit_start_flag = 1;
      return SK_CONTAINS;
    case TYPE_TK:
      // An "=" after "::" is an initial value, so TYPE(T) :: X = Y remains a declaration; the type
      // keywords below follow the same rule.
      if (assign && no_dcolon) return demote(a);
      // The scan starts on the "(" itself, so that declaration_scan skips the type name and can
      // still find a FUNCTION after it.
      if (code_at(a + 1) == LPAREN_TK) return declaration_scan(a + 1, false);
      return SK_TYPE_DEF;
    case DO_TK:
      // The comma separates a loop from an assignment: DO 10 I = 1, 5 is a loop, while DO 10 I =
      // 1.5 assigns to a variable.
      if (assign && no_comma) return demote(a);
      return SK_DO;
    case DOUBLE_TK:
    case DOUBLEPRECISION_TK:
    case BYTE_TK:
    case DOUBLECOMPLEX_TK:
    case COMPLEX_TK:
    case INTEGER_TK:
    case LOGICAL_TK:
    case REAL_TK:
    case EXTRINSIC_TK:
    case PURE_TK:
      if (assign && no_dcolon) return demote(a);
      return declaration_scan(a + 1, code == EXTRINSIC_TK || code == PURE_TK);
    case FUNCTION_TK:
      if (assign) return demote(a);
      return SK_FUNCTION;
    case SELECT_TK:
    case SELECTCASE_TK:
      if (assign) return demote(a);
      return SK_SELECT_CASE;
    case ENDFUNCTION_TK:
      if (assign) return demote(a);
      unit_start_flag = 1;
      return SK_END_FUNCTION;
    case ENDPROGRAM_TK:
      if (assign) return demote(a);
      unit_start_flag = 1;
      return SK_END_PROGRAM;
    case ENDSUBROUTINE_TK:
      if (assign) return demote(a);
      unit_start_flag = 1;
      return SK_END_SUBROUTINE;
    case INTERFACE_TK:
      if (assign) return demote(a);
      unit_start_flag = 1;
      return SK_INTERFACE;
    case RECURSIVE_TK:
      if (assign && no_dcolon) return demote(a);
      if (code_at(a + 1) == SUBROUTINE_TK) return SK_SUBROUTINE;
      return declaration_scan(a + 1, true);
    case SUBROUTINE_TK:
      if (assign) return demote(a);
      return SK_SUBROUTINE;
    case ENDBLOCKDATA_TK:
      if (assign) return demote(a);
      unit_start_flag = 1;
      return SK_END_BLOCK_DATA;
    case ENDBLOCK_TK:
      if (assign) return demote(a);
      if (code_at(a + 1) != DATA_TK) return SK_OTHER;
      unit_start_flag = 1;
      return SK_END_BLOCK_DATA;
    case ENDMODULE_TK:
      if (assign) return demote(a);
      unit_start_flag = 1;
      return SK_END_MODULE;
    case BLOCK_TK:
      if (assign) return demote(a);
      return code_at(a + 1) == DATA_TK ? SK_BLOCK_DATA : SK_OTHER;
    case ELSE_TK:
    case ELSEIF_TK:
      if (assign) return demote(a);
      return SK_ELSE;
    case MODULE_TK:
      if (assign) return demote(a);
      // MODULE PROCEDURE followed by a name is not a module start, nor is a MODULE inside an
      // interface. MODULE PROCEDURE alone, outside one, starts a module named PROCEDURE.
      if ((code_at(a + 1) == PROCEDURE_TK && name_like_at(a + 2)) || interface_depth > 0) return SK_OTHER;
      return SK_MODULE;
    case USE_TK:
      if (assign && no_comma) return demote(a);
      return SK_OTHER;
    case IDENTIFIER_TK: {
      if (assign) return SK_ASSIGNMENT;
      int32_t t = lex_tokens[a].text;
      // EJECT arrives as an ordinary identifier, so it is recognised by its text, in either case,
      // and just when nothing follows it.
      if (lexeme_length(t) == 5 && compare_folded(lex_text + t, "eject", 5) == 0 &&
          code_at(a + 1) == EOS_SYMBOL_TK)
        return SK_EJECT;
      return SK_OTHER;
    }
    case ENDIF_TK:
      if (assign) return demote(a);
      return SK_END_IF;
    case CHARACTER_TK: {
      if (assign && no_dcolon) return demote(a);
      int32_t t = a + 1;
      if (code_at(t) == STAR_TK) {
        t += 1;
        if (code_at(t) == DIGIT_STRING_TK)
          t += 1;
        else if (code_at(t) == LPAREN_TK)
          t = pass_paren_group(t);
        else
          return declaration_scan(t, false);
        // A comma after the length is ambiguous. CHARACTER*10, A has no "::", so the keyword
        // becomes CHARACTER_EXT_TK; in CHARACTER*10, SAVE :: A the comma begins an attribute and
        // the code stays.
        if (code_at(t) == COMMA_TK) {
          for (int32_t i = t; i < lex_index; ++i)
            if (lex_tokens[i].code == DOUBLE_COLON_TK) return SK_TYPE_DECL;
          lex_tokens[a].code = CHARACTER_EXT_TK;
          return SK_TYPE_DECL;
        }
      }
      return declaration_scan(t, false);
    }
    // A FORALL statement has its assignment after the header, like a
    // logical IF: the top-level "=" of the assignment does not make FORALL
    // a name.
    case FORALL_TK:
    case IF_TK:
    case WHERE_TK: {
      if (code_at(a + 1) != LPAREN_TK) return assign ? demote(a) : SK_OTHER;
      int32_t t = pass_paren_group(a + 1);
      int c = code_at(t);
      // What follows the group shows that the keyword is a variable: IF(I) = 3 is an array
      // element, IF(I)%X a component and IF(I)(1:2) a substring.
      if (c == EQUAL_TK || c == POINTER_EQUAL_TK || c == PERCENT_TK || c == LPAREN_TK) return demote(a);
      // Classifies the statement after the header for its effect on the tokens, discarding the
      // kind: in IF (L) READ 5, X the READ becomes READ_EXT_TK. The flag is cleared next because
      // the inner call may have set it.
      statement_kind(t);
      unit_start_flag = 0;
      // The code is read again because the inner call may have demoted it: in IF (L) THEN = 3,
      // THEN is a variable and no block opens.
      c = code_at(t);
      if (c == THEN_TK) return SK_IF_THEN;
      if (c == EOS_SYMBOL_TK && code == WHERE_TK) return SK_WHERE_MASK;
      return SK_OTHER;
    }
    case PROGRAM_TK:
      if (assign) return demote(a);
      return SK_PROGRAM;
    case BLOCKDATA_TK:
      if (assign) return demote(a);
      return SK_BLOCK_DATA;
    case READ_TK:
      if (assign) return demote(a);
      // Without a control list in parentheses, as in READ 5, X, the statement takes the other
      // token code.
      if (code_at(a + 1) != LPAREN_TK) lex_tokens[a].code = READ_EXT_TK;
      return SK_OTHER;
    case STOP_TK:
      if (assign) return demote(a);
      return SK_STOP;
    case INCLUDE_TK:
      if (assign) return demote(a);
      return SK_INCLUDE;
    case BACKSPACE_TK:
    case REWIND_TK:
    case ENDFILE_TK:
      if (assign) return demote(a);
      if (ext_form_needed(a))
        lex_tokens[a].code = code == BACKSPACE_TK ? BACKSPACE_EXT_TK : code == REWIND_TK ? REWIND_EXT_TK : ENDFILE_EXT_TK;
      return SK_OTHER;
    case PRINT_TK:
      if (assign) return demote(a);
      return SK_PRINT;
    case FORMAT_TK:
      if (assign) return demote(a);
      if (code_at(a + 1) != EOS_SYMBOL_TK) format_statement_step(a);
      return SK_OTHER;
    default:
      // Keywords with no case of their own still become variables when the statement is an
      // assignment.
      if (tk_name_like[code] && assign) return demote(a);
      return SK_OTHER;
  }
}
}  // namespace

// Also called from kind_of for the statement behind an IF, WHERE or FORALL header, so a may lie
// past the statement's first token. An index past the end gives SK_NONE and leaves the flag alone.
int statement_kind(int32_t a) {
  if (a >= lex_index) return SK_NONE;
  int saved_flag = unit_start_flag;
  int kind = kind_of(a);
  // EJECT and INCLUDE leave the unit-start flag as it was.
  if (kind == SK_EJECT || kind == SK_INCLUDE) unit_start_flag = saved_flag;
  return kind;
}

void init_lexer_tables() {
  if (lex_debug("lextime")) {
    lex_io_time = lex_classify_time = lex_reseg_time = 0;
    lex_start_time = lex_clock_ms();
  }

  bool mbcs = file_options.mbcs.value != 0;
  for (int b = 0; b < 256; ++b) {
    int cls = CC_OTHER;
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      cls = CC_LETTER;
    } else if (b >= '0' && b <= '9') {
      cls = CC_DIGIT;
    } else if (mbcs) {
      // Tests whether the byte can lead a longer character when blanks follow. mbrlen obeys the
      // current locale, so the locale must be set before this runs.
      char probe[3] = {(char)b, ' ', ' '};
      mbstate_t st;
      memset(&st, 0, sizeof st);
      size_t n = mbrlen(probe, 3, &st);
      if (n != (size_t)-1 && n != (size_t)-2 && n > 1) cls = CC_MBCS;
    }
    lex_char_class[b] = cls;
  }
  // These must come after the loop, since they replace the general letter class: E is first
  // CC_LETTER, then CC_DE.
  for (const char* p = "Hh"; *p; ++p) lex_char_class[(unsigned char)*p] = CC_H;
  for (const char* p = "DEde"; *p; ++p) lex_char_class[(unsigned char)*p] = CC_DE;
  for (const char* p = "BOXZboxz"; *p; ++p) lex_char_class[(unsigned char)*p] = CC_BOZ;
  lex_char_class['$'] = CC_DOLLAR;
  lex_char_class['_'] = CC_UNDERSCORE;
  lex_char_class[':'] = CC_COLON;
  lex_char_class[';'] = CC_SEMICOLON;
  lex_char_class['\''] = CC_APOSTROPHE;
  lex_char_class['"'] = CC_QUOTE;
  lex_char_class['('] = CC_LPAREN;
  lex_char_class[')'] = CC_RPAREN;
  lex_char_class['<'] = CC_LESS;
  lex_char_class['>'] = CC_GREATER;
  lex_char_class['?'] = CC_QUESTION;
  lex_char_class['='] = CC_EQUAL;
  lex_char_class['!'] = CC_BANG;
  lex_char_class['*'] = CC_STAR;
  lex_char_class[','] = CC_COMMA;
  lex_char_class['+'] = CC_PLUS;
  lex_char_class['-'] = CC_MINUS;
  lex_char_class['/'] = CC_SLASH;
  lex_char_class['\\'] = CC_BACKSLASH;
  lex_char_class['.'] = CC_DOT;
  lex_char_class['@'] = CC_AT;
  lex_char_class['&'] = CC_AMPERSAND;
  lex_char_class['%'] = CC_PERCENT;
  lex_char_class[' '] = CC_BLANK;
  lex_char_class['\r'] = CC_BLANK;
  lex_char_class['\t'] = CC_TAB;
  lex_char_class['\n'] = CC_NEWLINE;
  lex_char_class[0] = CC_NUL;
  lex_char_class[1] = CC_EOD;
  lex_char_class[2] = CC_EOS;
  // Depends on the order of the class values: those up to CC_UNDERSCORE count as name characters.
  // A new class must be placed on the right side of it, and this loop has to stay after the
  // assignments above.
  for (int b = 0; b < 256; ++b) name_char[b] = lex_char_class[b] <= CC_UNDERSCORE ? 1 : 0;
}

// Pointers and capacities are cleared together, so a repeated call frees nothing twice. Unlike
// lexer_reset_file, this also gives up the hash buckets, but it leaves the token array to
// free_token_array.
void free_lexer_tables() {
  if (lexeme_entries) lex_free(lexeme_entries, "hash_bucket");
  lexeme_entries = nullptr;
  lexeme_capacity = 0;
  release_lexeme_buckets();
  release_lexeme_text();
  if (partial_tok_buf) lex_free(partial_tok_buf, "partial_tok_buf");
  partial_tok_buf = nullptr;
  partial_tok_capacity = 0;
}

void begin_unit_tokens() {
  unit_start_flag = 1;
  lower_case_mark = 0;
  if (src_top) src_top->label_len = 0;
  // Emptying the table before the fixed texts are interned gives them the same offsets in each
  // unit.
  reset_lexeme_table();
  for (int32_t& t : preset_text) t = -1;
  // Code 0 comes last in the list, so preset_text[0] holds a real offset by the time the loop
  // below copies it into the entries still at -1.
  for (uint16_t code : kPresetOrder) {
    const char* text = token_fixed_text(code);
    intern_token_text(text, (uint16_t)strlen(text), &preset_text[code], code);
  }
  // Codes without a fixed text of their own get the empty text.
  for (int32_t& t : preset_text)
    if (t < 0) t = preset_text[0];
  lex_index = 0;
  auto preset_token = [](int code, int32_t text) {
    // The reference is taken after new_token, which may have to enlarge and move the array.
    int32_t i = new_token();
    TOKEN_RECORD& r = lex_tokens[i];
    r.text = text;
    r.name = 0;
    r.code = (uint16_t)code;
    r.pos = {0, 0, 0};
  };
  preset_token(0, preset_text[0]);
  int32_t off = 0;
  intern_token_text("0", 1, &off, DIGIT_STRING_TK);
  preset_token(DIGIT_STRING_TK, off);
  intern_token_text("1", 1, &off, DIGIT_STRING_TK);
  // Read before the token is added, so it names the slot that "1" is about to take. The three
  // presets fill 0 to 2, making one_token_index 2 and unit_first_token 3.
  one_token_index = lex_index;
  preset_token(DIGIT_STRING_TK, off);
  unit_first_token = lex_index;
}

// Keeps 1000 spare slots: 5000 tokens in an array of 20000 shrink it to 6000. Smaller slack is
// left alone, and later growth is planned from the trimmed size.
void trim_token_array() {
  if (lex_index + 1000 < lex_token_capacity) {
    resize_tokens(lex_index + 1000);
    lex_token_next_size = (uint32_t)lex_token_capacity;
  }
}

// Clearing the capacity and lex_index with the pointer keeps the three consistent, so the bounds
// checks on lex_index see an empty array.
void free_token_array() {
  if (lex_tokens) lex_free(lex_tokens, "lex_tokens");
  lex_tokens = nullptr;
  lex_token_capacity = 0;
  lex_index = 0;
}
