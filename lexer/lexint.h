// State and routines shared by the parts of the lexer: the source-file
// records and their line buffers, the statement-scan words, the character
// and token-class tables, the message queue and the allocation wrappers.
// Nothing outside lexer/ includes this header; the driver's interface is
// lexer/lexer.h.
#pragma once
#include <cstdint>
#include <cstdio>

#include "diag/msglog.h"
#include "lexer/lexeme.h"
#include "lexer/lexer.h"
#include "lexer/tokclass.h"
#include "lexer/token.h"
#include "support/options.h"
#include "support/phase.h"

// ---------------------------------------------------------------------------
// Character classes (one per byte value).
enum CHAR_CLASS : int32_t {
  CC_DIGIT = 0,
  CC_LETTER = 1,
  CC_H = 2,
  CC_DE = 3,
  CC_BOZ = 4,
  CC_DOLLAR = 5,
  CC_UNDERSCORE = 6,
  CC_COLON = 7,
  CC_SEMICOLON = 8,
  CC_APOSTROPHE = 9,
  CC_QUOTE = 10,
  CC_LPAREN = 11,
  CC_RPAREN = 12,
  CC_LESS = 13,
  CC_GREATER = 14,
  CC_QUESTION = 15,
  CC_EQUAL = 16,
  CC_BANG = 17,
  CC_STAR = 18,
  CC_COMMA = 19,
  CC_PLUS = 20,
  CC_MINUS = 21,
  CC_SLASH = 22,
  CC_BACKSLASH = 23,
  CC_DOT = 24,
  CC_AT = 25,
  CC_AMPERSAND = 26,
  CC_PERCENT = 27,
  CC_BLANK = 28,
  CC_TAB = 29,
  CC_MBCS = 30,
  CC_NEWLINE = 31,
  CC_NUL = 32,
  CC_EOD = 33,
  CC_EOS = 34,
  CC_OTHER = 35
};

extern int32_t name_char[256];  // 1 for classes 0 to 6
// Token-code classes, indexed by code 0 .. TOKEN_CODE_COUNT (the class
// column of lexer/tokens.def, lexer/tokclass.h).
inline constexpr const int32_t* tk_name_like = kTokenCodeFlags.name_like;
inline constexpr const int32_t* tk_letters = kTokenCodeFlags.letters;                  // may hold letters
inline constexpr const int32_t* tk_word_or_literal = kTokenCodeFlags.word_or_literal;  // letters, TRUE/FALSE, literals

// ---------------------------------------------------------------------------
// Language levels: langlvl is a bit set.
inline bool lang_77std() { return (file_options.langlvl.value & 256) != 0; }
inline bool lang_standard() { return (file_options.langlvl.value & 3) != 0; }  // 77STD, 90STD, 90PURE
inline bool lang_90standard() { return lang_standard() && !lang_77std(); }      // 90STD, 90PURE

bool lex_debug(const char* keyword);  // a word of the command line's fe_debug_list

// ---------------------------------------------------------------------------
// Directive entries and lists.
struct DIRECTIVE_ENTRY {
  uint16_t file;
  int32_t line;
  int32_t column;
  int32_t token_index;
  int32_t reserved;
  char text[256];
};
struct DIRECTIVE_LIST {
  DIRECTIVE_ENTRY* entries;
  int32_t allocated;
  int32_t used;
};
extern DIRECTIVE_LIST unit_directives;

int classify_comment_directive();
void buffer_directive_line();
void process_directive_lines();
void drop_directives_after_line(DIRECTIVE_LIST* list, int32_t line);
void dump_directive_list(const DIRECTIVE_LIST* list);
void reset_unit_directives();
void begin_unit_directives();
void free_unit_directives();
void trace_unit_directives();
const char* find_directive_trigger(const char* list, int list_length, const char* word, int word_length);

// ---------------------------------------------------------------------------
// Source files.
constexpr int32_t LINE_BUFFER_SIZE = 32766;
constexpr int32_t PATH_LIMIT = 2047;
constexpr int32_t INCLUDE_LIMIT = 128;
constexpr long LINE_START_NONE = -0x7fffffffL;

struct SRC_FILE {
  FILE* stream;
  char path[PATH_LIMIT + 1];
  unsigned char* buf;       // the line buffer: inline_buf, or a larger heap copy
  int32_t capacity;         // characters the buffer holds before its two marker bytes
  uint16_t number;          // source-file number
  unsigned char* cursor;
  unsigned char* data_end;  // NUL while more text follows, byte 1 at the end of the file
  int32_t line;
  long line_start;          // offset of the line segment's start from buf, or LINE_START_NONE
  int32_t line_start_col;
  int32_t tab_adjust;
  int64_t buf_file_offset;  // file offset of buf[0]
  DIRECTIVE_LIST pending;
  int32_t prev_line;
  int32_t prev_col;
  char label[8];
  int32_t label_len;
  uint16_t label_file;
  uint32_t label_start;
  uint32_t label_end;
  int32_t form;             // 1 fixed, 2 free
  int32_t width;
  int32_t opt_form;
  int32_t opt_width;
  int32_t hpf_origin;
  int32_t ccf_flag;
  int32_t lookahead;
  SRC_FILE* next;
  int32_t at_eof;           // the last read reached the end of the stream
  int64_t altered_end;      // text before this file offset was rewritten in the buffer
  unsigned char inline_buf[LINE_BUFFER_SIZE + 2];
};

extern SRC_FILE* src_top;           // the current file, or nullptr
extern uint16_t src_file_counter;   // numbers the files of one source file
extern int32_t src_depth;           // records on the file stack
extern uint32_t next_token_size_guess, next_text_size_guess, entry_capacity_guess;

int open_source_file(const char* name, SRC_POS pos);
void close_source_file();
FILE* find_include_file(const char* name, char* out_path);
bool same_file(const char* a, const char* b);
bool is_nonregular_file(const char* path);
unsigned char* refill_buffer(unsigned char* keep);
int step_buffer_end(unsigned char** keep);
void mark_statement_start();
void rewind_to_mark();
void set_source_form(const char* name);
void make_room_before_cursor(long n);

inline bool at_end_of_file(const SRC_FILE* f) { return f->cursor == f->data_end && f->at_eof && *f->cursor == 1; }
inline unsigned char* line_start_ptr(const SRC_FILE* f) { return f->buf + f->line_start; }
// Enters the next line: the cursor stands just past the newline.
inline void begin_new_line(SRC_FILE* f) {
  f->line += 1;
  f->line_start_col = 1;
  f->tab_adjust = 0;
  f->line_start = f->cursor - f->buf;
  f->hpf_origin = 0;
}
// Column of a character, without the cut at 256.
inline int32_t raw_column(const SRC_FILE* f, const unsigned char* p) {
  long off = p - f->buf;
  if (off >= f->line_start) return f->line_start_col + (int32_t)(off - f->line_start);
  return f->prev_col;
}
inline int32_t line_of(const SRC_FILE* f, const unsigned char* p) {
  return p - f->buf >= f->line_start ? f->line : f->prev_line;
}
inline uint32_t make_pos_word(int32_t line, int32_t column) {
  return (uint32_t)line << 8 | (uint32_t)(column < 256 ? column : 1);
}
inline uint32_t pos_word_at(const SRC_FILE* f, const unsigned char* p) {
  long off = p - f->buf;
  if (off >= f->line_start) return make_pos_word(f->line, f->line_start_col + (int32_t)(off - f->line_start));
  return make_pos_word(f->prev_line, f->prev_col);
}

// ---------------------------------------------------------------------------
// Scan states of the token scanner: where it stands inside a token.  The
// line scanners test and set them too (an escape never spans a line, a
// literal cut by the end of a line is padded).
enum SCAN_STATE : int32_t {
  ST_BETWEEN = 0,           // between tokens
  ST_NAME = 1,              // a name
  ST_EQUAL = 2,             // after "="
  ST_COLON = 3,             // after ":"
  ST_LESS = 4,              // after "<"
  ST_GREATER = 5,           // after ">"
  ST_PERCENT = 6,           // the letters after a "%" that may begin %VAL or %REF
  ST_SEMICOLON = 7,         // after ";", skipping blanks and further ";"
  ST_LPAREN = 8,            // after "("
  ST_LPAREN_SLASH = 9,      // after "(/"
  ST_SLASH = 10,            // after "/"
  ST_STAR = 11,             // after "*"
  ST_DIGITS = 12,           // a digit string
  ST_DIGITS_UNDERSCORE = 13,  // digits followed by "_"
  ST_KIND = 14,             // after the "_" of a kind parameter
  ST_KIND_NAME = 15,        // a kind-parameter name
  ST_KIND_DIGITS = 16,      // kind-parameter digits
  ST_DIGITS_EXPONENT = 17,  // digits followed by an exponent letter
  ST_DOT = 18,              // after a "."
  ST_DOTTED_LETTERS = 19,   // the letters of a dotted operator
  ST_AFTER_DOTTED = 20,     // after a dotted operator (the kind of .TRUE. and .FALSE.)
  ST_DOT_DIGITS = 21,       // "." followed by digits
  ST_DIGITS_DOT = 22,       // digits followed by "."
  ST_FRACTION = 23,         // digits "." digits
  ST_REAL_EXPONENT = 24,    // a real number followed by an exponent letter
  ST_DIGITS_DOT_EXPONENT = 25,  // digits "." followed by "d" or "e"
  ST_EXPONENT_SIGN = 26,    // an exponent sign
  ST_EXPONENT_DIGITS = 27,  // exponent digits
  ST_BOZ_LETTER = 28,       // after a B, O, X or Z that begins a token
  ST_BOZ_APOSTROPHE = 29,   // a BOZ string in apostrophes
  ST_BOZ_QUOTE = 30,        // a BOZ string in quotation marks
  ST_APOSTROPHE = 31,       // a character literal in apostrophes
  ST_APOSTROPHE_CLOSED = 32,  // after the closing apostrophe
  ST_APOSTROPHE_ESCAPE = 33,  // an escape in an apostrophe literal
  ST_QUOTE = 34,            // a character literal in quotation marks
  ST_QUOTE_CLOSED = 35,     // after the closing quotation mark
  ST_QUOTE_ESCAPE = 36,     // an escape in a quotation-mark literal
  ST_HOLLERITH = 37,        // the characters of a Hollerith constant
  ST_HOLLERITH_ESCAPE = 38, // an escape in a Hollerith constant
  ST_COUNT = 39
};

// A pending escape is dropped where a literal goes on in another line or
// after an "&" that belongs to it.
inline void drop_pending_escape(int32_t* state) {
  if (*state == ST_QUOTE_ESCAPE)
    *state = ST_QUOTE;
  else if (*state == ST_APOSTROPHE_ESCAPE)
    *state = ST_APOSTROPHE;
  else if (*state == ST_HOLLERITH_ESCAPE)
    *state = ST_HOLLERITH;
}

// ---------------------------------------------------------------------------
// Statement-scan words (cleared for every statement).
struct STMT_SCAN {
  int32_t state;  // SCAN_STATE
  unsigned char* token_start;
  int32_t char_context;
  int32_t holl_flag;
  int32_t holl_remaining;
  int32_t holl_count;
  int32_t paren_depth;
  int32_t assign_mark;
  int32_t comma_mark;
  int32_t dcolon_mark;
  int32_t cname_colon_mark;
  int32_t flush;
  // Where the line scanner put the byte 2 that ends the statement for the
  // flushing scan; a byte 2 anywhere else is a character of the source.
  unsigned char* eos_marker;
  int32_t first_token;
  int32_t adjacency;
  uint32_t op2_pos;     // the second character of a two-character operator in progress
  int32_t boz_prefix;   // the letter before a BOZ string
};
extern STMT_SCAN scan;
extern int32_t stmt_keyword_index;  // the token at which statement_kind was applied
extern int32_t unit_start_flag;
extern int32_t lower_case_mark;
extern int32_t interface_depth;

int scan_tokens();
void reset_statement_scan();
void flush_token_scan();

// ---------------------------------------------------------------------------
// Support routines.
struct LEX_MSG {
  int32_t number;
  SRC_POS pos;
  const char* insert;
  int32_t aux;  // 3006: the Hollerith count of the constant
};
constexpr int LEX_QUEUE_SIZE = 64;
extern LEX_MSG lex_queue[LEX_QUEUE_SIZE];
extern uint16_t lex_queue_count;

SRC_POS* make_position(SRC_POS* out, int32_t column, int32_t line);
SRC_POS* position_of(SRC_POS* out, const unsigned char* p);
SRC_POS* position_here(SRC_POS* out);
void queue_lex_message(int number, SRC_POS pos, const char* insert, int32_t aux = 0);
void* lex_realloc(void* p, size_t bytes, const char* name);
void lex_free(void* p, const char* name);
void ensure_buffered(int n);
void stage_mbcs_run();
int boz_token_code(int letter);
int32_t skip_paren_group(int32_t index);
int format_error_callback(int code, int a, int offset, int b, int c, int d, int e);
void lex_assert_report(const char* expr, int line);

// Token surgery.
void delete_tokens(int32_t a, int32_t b);
void insert_token_gap(int32_t a, int32_t n);
bool merge_name_tokens(int32_t start);
void insert_contains(int32_t t);

// Token appends with the continued-token check.
extern int32_t preset_text[TOKEN_CODE_COUNT + 1];  // lexeme offset of each code's fixed text
extern int32_t continued_token_mark;
extern SRC_POS continued_token_pos;

// ---------------------------------------------------------------------------
// Tables and statement kinds.
enum STMT_KIND_CODE : int32_t {
#define STMT_KIND(code, name, text) SK_##name = code,
#include "lexer/stmtkinds.def"
#undef STMT_KIND
};

void init_lexer_tables();
void release_lexeme_text();
void free_lexer_tables();
void begin_unit_tokens();
void trim_token_array();
void free_token_array();
int statement_kind(int32_t a);
// The FORMAT statement's specification step, applied by statement_kind.
void format_statement_step(int32_t format_token);

// Free form.
int scan_free_form_statement();
int skip_to_line_end();
int peek_next_significant();
extern unsigned char* partial_tok_buf;
extern int32_t partial_tok_capacity;
// A token in progress that goes on in the next line: its characters from
// its start up to `end` are saved, and put back directly before the cursor
// where the scanner resumes it, so that a token that falls back to its
// start reads them in the current line.  Returns the number saved.
long save_partial_token(const unsigned char* end);
void restore_partial_token(long partial);

// Fixed form.
int scan_fixed_form_statement();
extern int32_t ccf_shift_guard;
// True when the statement whose first token is `first` is a program-unit
// END statement that has not been continued.
bool is_end_statement(int32_t first);

// Fixed-form resegmentation.  A keyword-prefix table is a list of
// lower-case words ended by a null word.
struct KEYWORD_PREFIX {
  const char* word;
  int length;
};
enum KEYWORD_PREFIX_TABLE : int {
#define PREFIX_TABLE_BEGIN(n) KP_##n,
#define PREFIX_WORD(w)
#define PREFIX_TABLE_END(n)
#include "lexer/prefixes.def"
#undef PREFIX_TABLE_BEGIN
#undef PREFIX_WORD
#undef PREFIX_TABLE_END
  KP_COUNT
};
const KEYWORD_PREFIX* keyword_prefix_table(int id);
// Regroups the statement's tokens; returns the index of its keyword token
// (after a label and a construct name).
int32_t resegment_statement(int32_t first);
bool split_keyword_prefix(int32_t i, const KEYWORD_PREFIX* table);
void split_number_name(int32_t i);
void recode_without_last(int32_t i);
void recode_without_first(int32_t i);
void recode_with_underscore(int32_t i);

// The FORMAT step: the first and last token of the specification being
// encoded, for the encoder's error callback.
extern int32_t format_first_token;
extern int32_t format_last_token;

// The CCF file writer.
bool is_ccf_directive_line(const char* text);
bool is_ccf_commented_line(const char* text);
bool is_ccf_shifted_line(const char* text);
void open_ccf_input(const char* name);
void close_ccf_input();
void open_ccf_output(const char* name);
void close_ccf_output(const char* name);
void write_ccf_text(const char* text);

// Timing words (milliseconds of the processor clock).
extern long lex_io_time, lex_classify_time, lex_reseg_time, lex_start_time;
long lex_clock_ms();
