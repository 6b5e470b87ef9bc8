// Fuzzing of the lexer and the parser together, with its error recovery:
// every other input is a free-form source file made from statement lines,
// mutated by deleting, repeating, swapping and cutting lines and by
// inserting and deleting characters, lexed unit by unit and each unit
// parsed; the others are token arrays made from statement templates,
// mutated the same way, and plain token soup, parsed directly.  Every
// parse must end, within its time, without a fault; the sanitizer build
// catches reads and writes out of bounds.
//
//   parse_fuzz [--seconds S] [--seed N] [--iterations K] [--show]
//
// Runs for S seconds (default 10) or K iterations, whichever comes first,
// from seed N (default: a fixed seed).  Iteration i uses seed N + i, so a
// failing iteration is replayed with --seed N+i --iterations 1 --show.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "support/options.h"
#include "support/phase.h"
#include "lexer/lexeme.h"
#include "lexer/lexint.h"
#include "lexer/lexer.h"
#include "lexer/token.h"
#include "parser/astpool.h"
#include "parser/parser.h"

namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

const char* const kTemplates[] = {
    "PROGRAM p $",
    "SUBROUTINE s ( a , b ) $",
    "RECURSIVE FUNCTION f ( x ) RESULT ( r ) $",
    "MODULE m $",
    "BLOCKDATA b $",
    "CONTAINS $",
    "END $",
    "END s $",
    "ENDSUBROUTINE s $",
    "ENDFUNCTION $",
    "ENDMODULE m $",
    "ENDPROGRAM $",
    "ENDBLOCKDATA $",
    "x = y + 1 $",
    "x ( i ) = f ( a , b ) * 2 - c ** 3 $",
    "a % b ( 1 : n ) = ( / 1 , 2 / ) $",
    "x = (/ 1 , ( i , i = 1 , 3 ) /) $",
    "p => q $",
    "IF ( x < y ) z = 1 $",
    "IF ( x ) THEN $",
    "ELSEIF ( y ) THEN $",
    "ELSE $",
    "ENDIF $",
    "DO i = 1 , n $",
    "DO 10 i = 1 , n $",
    "10 CONTINUE $",
    "ENDDO $",
    "SELECTCASE ( i ) $",
    "CASE ( 1 : 2 ) $",
    "CASE DEFAULT $",
    "ENDSELECT $",
    "WHERE ( a > 0 ) b = 1 $",
    "WHERE ( a > 0 ) $",
    "ELSEWHERE $",
    "ENDWHERE $",
    "INTERFACE $",
    "ENDINTERFACE $",
    "TYPE t $",
    "ENDTYPE $",
    "INTEGER :: i , j ( 10 ) $",
    "REAL , DIMENSION ( : ) , ALLOCATABLE :: a $",
    "CHARACTER * 8 c $",
    "USE m , ONLY : a $",
    "IMPLICIT NONE $",
    "CALL s ( x , 'abc' ) $",
    "ALLOCATE ( a ( n ) ) $",
    "PRINT * , x $",
    "READ ( 5 , * ) x $",
    "WRITE ( 6 , 100 ) x $",
    "100 FORMAT ( I5 ) $",
    "GOTO 100 $",
    "x = 'ab' // 'cd' $",
    "l = .TRUE. .AND. y .OR. .NOT. z $",
    "x = 1.5 ; y = 2 $",
    "RETURN $",
    "STOP $",
};

// Words of the templates: punctuation, then token names without "_TK",
// digits, character constants, dotted words and identifiers.
const std::map<std::string, int>& punctuation() {
  static const std::map<std::string, int> m = {
      {"$", EOS_SYMBOL_TK}, {";", SEMICOLON_TK}, {"=", EQUAL_TK},     {"+", PLUS_TK},
      {"-", MINUS_TK},      {"*", STAR_TK},      {"**", POWER_TK},    {"/", SLASH_TK},
      {"<", LESS_TK},       {">", GREATER_TK},   {"(", LPAREN_TK},    {")", RPAREN_TK},
      {"(/", LBRACKET_TK},  {"/)", RBRACKET_TK}, {",", COMMA_TK},     {":", COLON_TK},
      {"::", DOUBLE_COLON_TK}, {"%", PERCENT_TK}, {"=>", POINTER_EQUAL_TK},
      {"//", CONCAT_TK},    {".TRUE.", TRUE_TK}, {".AND.", AND_TK},   {".OR.", OR_TK},
      {".NOT.", NOT_TK},
  };
  return m;
}

int word_code(const std::string& w) {
  auto p = punctuation().find(w);
  if (p != punctuation().end()) return p->second;
  if (isdigit((unsigned char)w[0]))
    return w.find('.') != std::string::npos ? REAL_LITERAL_CONSTANT_TK : DIGIT_STRING_TK;
  if (w[0] == '\'') return CHAR_LITERAL_CONSTANT_TK;
  if (isupper((unsigned char)w[0]) && w != "I5")
    for (int c = 1; c <= TOKEN_CODE_COUNT; ++c)
      if (std::string(token_name(c)) == w + "_TK") return c;
  return IDENTIFIER_TK;
}

Tokens template_tokens(const char* text) {
  Tokens out;
  const char* p = text;
  while (*p) {
    while (*p == ' ') ++p;
    const char* q = p;
    while (*q && *q != ' ') ++q;
    if (q > p) {
      std::string w(p, q);
      out.push_back({word_code(w), w});
    }
    p = q;
  }
  return out;
}

// A terminal the lexer may deliver: no marker of recovery, no end of file.
int random_code(std::mt19937& rng) {
  for (;;) {
    int c = (int)(rng() % (TOKEN_CODE_COUNT + 1));
    switch (c) {
      case SUB_EXPR_MARKER_TK:
      case ERROR_SYMBOL_TK:
      case STMT_MARKER_TK:
      case SUB_STMT_MARKER_TK:
      case FINAL_MARKER_TK:
      case END_MARKER_TK:
      case EOF_SYMBOL_TK:
        continue;
      default:
        return c;
    }
  }
}

Tokens make_input(uint32_t seed) {
  std::mt19937 rng(seed);
  Tokens toks;
  constexpr int kTemplateCount = sizeof kTemplates / sizeof kTemplates[0];
  if (rng() % 10 == 0) {
    int n = 1 + (int)(rng() % 60);
    for (int i = 0; i < n; ++i) {
      int c = rng() % 3 == 0 ? EOS_SYMBOL_TK : random_code(rng);
      toks.push_back({c, c == IDENTIFIER_TK ? "v" : token_name(c)});
    }
    return toks;
  }
  int statements = 1 + (int)(rng() % 30);
  for (int i = 0; i < statements; ++i)
    for (auto& t : template_tokens(kTemplates[rng() % kTemplateCount])) toks.push_back(t);
  int mutations = (int)(rng() % 9);
  for (int m = 0; m < mutations && !toks.empty(); ++m) {
    size_t at = rng() % toks.size();
    switch (rng() % 5) {
      case 0: toks.erase(toks.begin() + (long)at); break;
      case 1: toks.insert(toks.begin() + (long)at, toks[at]); break;
      case 2: {
        int c = random_code(rng);
        toks.insert(toks.begin() + (long)at, {c, token_name(c)});
        break;
      }
      case 3:
        if (at + 1 < toks.size()) std::swap(toks[at], toks[at + 1]);
        break;
      case 4: toks.resize(at); break;  // the tokens end early
    }
  }
  return toks;
}

// Lays the tokens out as the lexer delivers a unit: the placeholder token
// 0, the preset tokens "0" and "1", the tokens one on each line, the end of
// file; the texts go into the lexeme table.
void lay_out(const Tokens& toks) {
  reset_lexeme_table();
  lex_index = 0;
  auto add = [](int code, const std::string& text, uint32_t line) {
    int32_t t = new_token();
    uint32_t len = text.empty() ? 1 : (uint32_t)text.size();
    lex_tokens[t] = TOKEN_RECORD{intern_lexeme(text.c_str(), (uint16_t)text.size()), 0,
                                 (uint16_t)code, SRC_POS{line ? 1u : 0u, line << 8 | 1, line << 8 | len}};
  };
  add(0, "", 0);
  add(DIGIT_STRING_TK, "0", 0);
  add(DIGIT_STRING_TK, "1", 0);
  unit_first_token = 3;
  one_token_index = 2;
  uint32_t line = 1;
  for (auto& [code, text] : toks) add(code, text, line++);
  add(EOF_SYMBOL_TK, "", line);
}

const char* const kLines[] = {
    "program p", "subroutine s(a, b)", "recursive function f(x) result(r)", "module m",
    "block data b", "contains", "end", "end s", "end subroutine s", "end function",
    "end module m", "end program", "x = y + 1", "x(i) = f(a, b) * 2 - c ** 3",
    "a%b(1:n) = (/ 1, 2 /)", "p => q", "if (x < y) z = 1", "if (x) then",
    "else if (y) then", "else", "end if", "do i = 1, n", "do 10 i = 1, n", "10 continue",
    "end do", "select case (i)", "case (1:2)", "case default", "end select",
    "where (a > 0) b = 1", "where (a > 0)", "elsewhere", "end where", "interface",
    "end interface", "type t", "end type", "integer :: i, j(10)",
    "real, dimension(:), allocatable :: a", "character*8 c", "use m, only: a",
    "implicit none", "call s(x, 'abc')", "allocate (a(n))", "print *, x", "read (5, *) x",
    "write (6, 100) x", "100 format (i5)", "goto 100", "x = 'ab' // 'cd'",
    "l = .true. .and. y .or. .not. z", "x = 1.5; y = 2", "return", "stop",
    "forall (i = 1:n) a(i) = 0", "forall (i = 1:n)", "end forall", "!hpf$ distribute a(block)",
    "x = y z + 1", "x = (y + 1", ", , ,", "if (x) y z w",
};

std::string make_source(uint32_t seed) {
  std::mt19937 rng(seed);
  constexpr int kLineCount = sizeof kLines / sizeof kLines[0];
  std::vector<std::string> lines;
  int n = 1 + (int)(rng() % 40);
  for (int i = 0; i < n; ++i) lines.push_back(kLines[rng() % kLineCount]);
  const char* interesting = "&!'\"\n;:()/%._=*,";
  int edits = (int)(rng() % 10);
  for (int e = 0; e < edits && !lines.empty(); ++e) {
    size_t at = rng() % lines.size();
    std::string& line = lines[at];
    size_t col = line.empty() ? 0 : rng() % line.size();
    switch (rng() % 6) {
      case 0: lines.erase(lines.begin() + (long)at); break;
      case 1: lines.insert(lines.begin() + (long)at, lines[at]); break;
      case 2:
        if (at + 1 < lines.size()) std::swap(lines[at], lines[at + 1]);
        break;
      case 3: line.insert(col, 1, interesting[rng() % strlen(interesting)]); break;
      case 4: line.erase(col, rng() % 6); break;
      case 5: lines.resize(at); break;  // the file ends early
    }
  }
  std::string text;
  for (auto& l : lines) text += l + "\n";
  return text;
}

std::string scratch_dir, scratch_path;
void remove_scratch() {
  unlink(scratch_path.c_str());
  rmdir(scratch_dir.c_str());
}

// Lexes the text as one free-form source file and parses each unit.
void lex_and_parse(const std::string& text, long* units) {
  FILE* f = fopen(scratch_path.c_str(), "wb");
  if (!f) abort();
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  free_options(&file_options);
  memset(&file_options, 0, sizeof file_options);
  copy_options(&file_options, &cmd_options);
  snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s",
           scratch_path.c_str());
  if (lex_init()) {
    for (int unit = 0; unit < 10000; ++unit) {
      int r = lex_unit();
      if (r != 1) {
        alarm(10);
        parser();
        alarm(0);
        ++*units;
        if (stack != nullptr) abort();  // the stacks are released after every parse
      }
      free_lex_tokens();
      end_unit_messages();
      if (r != 3) break;
    }
    lex_term();
  }
  end_file_messages();
}

uint32_t current_seed = 0;
void on_alarm(int) {
  char text[96];
  int n = snprintf(text, sizeof text, "parse_fuzz: seed %u did not end in time\n", current_seed);
  if (write(2, text, (size_t)n) < 0) _exit(3);
  _exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  uint32_t seed = 20240305;
  long iterations = -1;
  bool show = false;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = atof(argv[++i]);
    else if (!strcmp(argv[i], "--seed") && i + 1 < argc) seed = (uint32_t)strtoul(argv[++i], nullptr, 10);
    else if (!strcmp(argv[i], "--iterations") && i + 1 < argc) iterations = atol(argv[++i]);
    else if (!strcmp(argv[i], "--show")) show = true;
    else {
      fprintf(stderr, "usage: parse_fuzz [--seconds S] [--seed N] [--iterations K] [--show]\n");
      return 64;
    }
  }
  if (const char* env = getenv("YF90_FUZZ_SECONDS")) seconds = atof(env);
  char dir[] = "/tmp/yf90-parse-fuzz-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  scratch_dir = dir;
  scratch_path = scratch_dir + "/f.f90";
  atexit(remove_scratch);
  memset(&cmd_options, 0, sizeof cmd_options);
  set_default_options(&cmd_options);
  copy_options(&file_options, &cmd_options);
  listing_set_stream(fopen("/dev/null", "w"));
  ccf_pass_state = 2;
  signal(SIGALRM, on_alarm);

  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  long done = 0, rooted = 0, lexed_units = 0;
  for (;; ++done) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double elapsed = (double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9;
    if ((iterations >= 0 && done >= iterations) || (iterations < 0 && elapsed >= seconds)) break;
    current_seed = seed + (uint32_t)done;
    if (done % 2 == 1) {
      std::string text = make_source(current_seed);
      if (show) printf("%s", text.c_str());
      lex_and_parse(text, &lexed_units);
      continue;
    }
    Tokens toks = make_input(current_seed);
    if (show) {
      for (auto& t : toks) printf("%s ", t.second.c_str());
      printf("\n");
    }
    lay_out(toks);
    msg_file_add(0, -1, -1, "fuzz.f90");
    msg_file_add(1, 0, 1, "fuzz.f90");
    alarm(10);
    parser();
    alarm(0);
    if (ast_next_cell > 0 && ast_cell(0) != 0) ++rooted;
    if (show)
      for (int f = 0; f < msg_files_count; ++f)
        for (int i = 0; i < msg_files[f].count; ++i)
          printf("  %d at token %u\n", msg_files[f].msgs[i].number, msg_files[f].msgs[i].line);
    if (stack != nullptr) {
      fprintf(stderr, "parse_fuzz: seed %u left the parse stacks allocated\n", current_seed);
      return 1;
    }
    end_file_messages();
    for (int32_t& c : unit_msg_counts) c = 0;
    unit_severity = 0;
    // The lexer starts a file with empty tables: give back the token array
    // and the lexeme table laid out for this input.
    free_lex_tokens();
    free_lexer_tables();
  }
  printf("parse_fuzz: %ld inputs from seed %u: %ld token arrays (%ld with a root), %ld units lexed\n",
         done, seed, done - done / 2, rooted, lexed_units);
  return 0;
}
