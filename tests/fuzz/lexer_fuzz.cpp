// Fuzz target of the lexer: any byte sequence, lexed as a free-form or
// fixed-form source file unit by unit, must neither crash nor hang.  Built as a libFuzzer
// target when the compiler has libFuzzer; otherwise main() below runs a
// bounded number of seconds of mutated inputs from a seed of its own.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "support/options.h"
#include "driver/optparse.h"
#include "support/phase.h"
#include "lexer/lexer.h"
#include "lexer/token.h"

namespace {
// Both strings are built before main() starts, so remove_scratch, which setup_once registers
// later, runs at exit before they are destroyed.
std::string g_dir;
std::string g_path;

// The file goes first because rmdir removes only an empty directory. abort() runs no atexit
// handlers, so after an abort the directory and the last input stay on disk for a replay.
void remove_scratch() {
  unlink(g_path.c_str());
  rmdir(g_dir.c_str());
}

void setup_once() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/yf90-fuzz-XXXXXX";
  if (!mkdtemp(dir)) abort();
  // From here on, a relative file name opened by the process, such as one from an include line,
  // resolves inside the scratch directory.
  if (chdir(dir) != 0) abort();
  g_dir = dir;
  g_path = g_dir + "/f.f90";
  atexit(remove_scratch);
  memset(&cmd_options, 0, sizeof cmd_options);
  set_default_options(&cmd_options);
  FILE* sink = fopen("/dev/null", "w");
  listing_set_stream(sink);
}

// The first byte chooses some options that change how text is read.
void choose_options(uint8_t b) {
  // Must come before the memset, which would wipe the pointers to whatever the previous input's
  // options still own.
  free_options(&file_options);
  memset(&file_options, 0, sizeof file_options);
  copy_options(&file_options, &cmd_options);
  snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s", g_path.c_str());
  if (b & 1) file_options.hpf.value = 1;
  if (b & 2) file_options.mixed.value = 1;
  if (b & 4) file_options.escape.value = 0;
  // Bit 3 decides whether the level changes at all and bit 4 picks which: 0x08 gives 514, 0x18
  // gives 258, and 0x10 alone leaves the default.
  if (b & 8) file_options.langlvl.value = (b & 16) ? 258 : 514;
  if (b & 32) file_options.ccf.value = 1;
  // This global is not part of file_options, so copying the defaults does not reset it; it is
  // assigned on every call so that no value carries over from the previous input.
  ccf_pass_state = (b & 64) ? 1 : 2;
  if (b & 128) file_options.format.value = 1;  // fixed form
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup_once();
  // An empty input has no option byte to read. One byte is enough: it sets the options and leaves
  // an empty source file.
  if (size == 0 || size > 200000) return 0;
  choose_options(data[0]);
  FILE* f = fopen(g_path.c_str(), "wb");
  if (!f) abort();
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  if (lex_init()) {
    // Only result 3 keeps the loop going. The bound ends an input for which lex_unit would return
    // 3 without end.
    for (int units = 0; units < 100000; ++units) {
      int r = lex_unit();
      // The tokens of a unit end with EOF_SYMBOL_TK after the presets.
      if (r != 1 && (lex_index < 4 || lex_tokens[lex_index - 1].code != EOF_SYMBOL_TK)) abort();
      // Freed only after the check above, which still reads lex_tokens and lex_index.
      free_lex_tokens();
      end_unit_messages();
      if (r != 3) break;
    }
    lex_term();
  }
  end_file_messages();
  return 0;
}

#ifndef YF90_LIBFUZZER
namespace {
const char* const kSeeds[] = {
    "program p\n  integer :: i, a(10) = (/ (i, i = 1, 10) /)\n  x = 10.5e+3_8 + 1.d0 .and. .true._4\nend\n",
    "module m\ncontains\nsubroutine s(a, &\n  & b)\n c = 'it''s'//\"q\"&\n  &tail'\nend subroutine\nend module\n",
    "!ZRQ* SOURCEFORM(FREE)\n@process xref\n!hpf$ distribute a(block)\ninclude 'none.h'\ninclude (x.h) 3\nend\n",
    "x = 3habc + b'101' + 'ff'x + z\"1f\"; y = a%b; call f(%val(x))\nif (a(1)) = 2\nend; subroutine q\nend\n",
    "!CCF$ integer :: n = 1\n!CCF$ if (n == 1) then\n!CCF* x = 1\n!CCF> y = 2\n!CCF$ endif\nend\n",
    "c = 'abc\\n\\\n\tx\t= 1 ? 2 \\ 3 @ 4\r\nabc&\n\n! c\n&def = 1\nend\n",
    "C fixed\n      PROGRAMP\n   10 DO10I=1,10\n     1  +2\n      X='AB\n     *CD'\nD     Y=1\n\tZ=4HAB\n      E N D\n",
    "      IF(X)GOTO10\n   10 FORMAT(1X,<N>I5,'A''B',2HCD\n     1  ,F8.2)\n!CCF>      Y = 2\nCHPF$ ALIGN A\n      END\n",
    "      REALFUNCTIONF(X)\n      CALL G(%V AL(X), B '1')\n      ELSEWHERE\n      ENDFUNCTIONF\n     1X\n",
    "      X = 12 ! c\n     +34.E\n     1-5 & 6\n      L = A .GT. 1.\n     +AND. B .E\n      END\n",
    "x = 12&\n&34.5e&\n  &+6_&\n&8 .e&\n&q. 1.&\n&and. y =&\n&> z\nend\n",
};
}  // namespace

// Takes the seconds and then the seed. A seed fixes the sequence of inputs for a given build, but
// the speed of the machine decides how many of them are run.
int main(int argc, char** argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 10.0;
  unsigned seed = argc > 2 ? (unsigned)strtoul(argv[2], nullptr, 10) : 20261226u;
  std::mt19937 rng(seed);
  auto start = std::chrono::steady_clock::now();
  long runs = 0;
  std::vector<uint8_t> input;
  const char* interesting = "&!'\"\n;:()/%._=*&\t\r\\";
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    const char* seed_text = kSeeds[rng() % (sizeof kSeeds / sizeof kSeeds[0])];
    input.assign(1, (uint8_t)rng());
    input.insert(input.end(), seed_text, seed_text + strlen(seed_text));
    int edits = 1 + (int)(rng() % 12);
    for (int e = 0; e < edits; ++e) {
      // Ranges from 1 to size, so the option byte at index 0 is never edited. At size itself an
      // insertion appends, while the cases that overwrite or erase must test for it first.
      size_t at = 1 + rng() % input.size();
      switch (rng() % 6) {
        case 0:  // a random byte
          if (at < input.size()) input[at] = (uint8_t)rng();
          break;
        case 1:  // a character that matters to the scanners
          input.insert(input.begin() + (long)at, (uint8_t)interesting[rng() % strlen(interesting)]);
          break;
        case 2:  // delete a run
          // The end is clamped to the input: with size 10, at 8 and a run of 5, only bytes 8 and 9
          // go.
          if (at < input.size()) input.erase(input.begin() + (long)at, input.begin() + (long)std::min(input.size(), at + rng() % 8));
          break;
        case 3: {  // repeat a run
          size_t n = std::min(input.size() - at, (size_t)(rng() % 16));
          // Copied out because a vector may not insert a range of its own elements, and the
          // insertions below move them.
          std::vector<uint8_t> run(input.begin() + (long)at, input.begin() + (long)(at + n));
          for (int k = (int)(rng() % 40); k > 0; --k) input.insert(input.begin() + (long)at, run.begin(), run.end());
          break;
        }
        case 4:  // a long line
          input.insert(input.begin() + (long)at, (size_t)(rng() % 400), (uint8_t)"a '&"[rng() % 4]);
          break;
        default:  // cut the end
          input.resize(at);
          break;
      }
      if (input.empty()) input.push_back(0);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    runs += 1;
  }
  printf("%ld inputs lexed in %.1f s\n", runs, seconds);
  return 0;
}
#endif
