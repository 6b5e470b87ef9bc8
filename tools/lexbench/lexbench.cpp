// Lexing benchmark: lexes a source file unit by unit, several times, and
// prints the best run's time and source lines per second.  The driver's
// later phases and listing are left out, so the figure is the lexer's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/msglog.h"
#include "lexer/lexer.h"
#include "lexer/token.h"
#include "support/options.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: lexbench FILE [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? atoi(argv[2]) : 5;
  long lines = 0;
  if (FILE* f = fopen(argv[1], "rb")) {
    for (int c; (c = fgetc(f)) != EOF;) lines += c == '\n';
    fclose(f);
  }
  set_default_options(&cmd_options);
  double best = 1e30;
  long tokens = 0;
  for (int r = 0; r < runs; ++r) {
    copy_options(&file_options, &cmd_options);
    snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s", argv[1]);
    auto t0 = std::chrono::steady_clock::now();
    if (!lex_init()) return 1;
    tokens = 0;
    for (;;) {
      int rc = lex_unit();
      tokens += lex_index - unit_first_token;
      free_lex_tokens();
      end_unit_messages();
      if (rc != 3) break;
    }
    lex_term();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
    end_file_messages();
    free_options(&file_options);
  }
  printf("lexer: %ld lines, %ld tokens in %.3f s (best of %d): %.0f lines per second\n", lines, tokens, best,
         runs, lines / best);
  return 0;
}
