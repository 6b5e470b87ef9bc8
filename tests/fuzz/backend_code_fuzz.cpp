// Fuzzing of the back end's code generation: one procedure of random stack
// code over a fixed set of symbols and literals (integers of every width,
// REAL(4), REAL(8), REAL(16), COMPLEX, addresses, an aggregate, procedures),
// with labels, jumps, SWE ... ENDS, calls and conversions drawn from the
// records the compiler writes.  Every run must end in code or in a named
// stream error: never a fault, and never code that LLVM's verifier refuses
// (that would be wrong code, reported as a failure here).  The level-0
// code generator (tqfast.h) translates the same procedure into an object
// written to /dev/null: it must end in code or in a unit it leaves to the
// LLVM path, never in a fault.
//
//   backend_code_fuzz [--seconds S] [--seed N] [--iterations K]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "backend/tq32/tqcode.h"
#include "backend/tq32/tqfast.h"
#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"
#include "zcode/zcrec.h"

namespace {

// Builds four in-memory streams per run and drives both code generators over them. Streams packs
// operand values into records through the kZcForms layout table; program() fills stream 0 with a
// fixed set of declarations, stream 2 with random code and stream 3 with name text. main() reads
// the streams into a unit, lays out its storage, then hands the same unit and storage to the
// level-0 generator and after it to the LLVM path. One random generator per run, seeded with seed
// + n, decides everything drawn, so a printed seed is enough to repeat a run.
struct Streams {
  std::string s[4];
  void rec(int stream, int op, int form, std::initializer_list<uint32_t> v) {
    std::string b((size_t)kZcForms[form].oplen + 4, '\0');
    b[0] = (char)b.size();
    b[1] = (char)(b.size() >> 8);
    // A form with a fixed opcode overrides op, so the caller's op counts only for forms whose
    // fixed entry is negative.
    b[2] = (char)(kZcForms[form].fixed >= 0 ? kZcForms[form].fixed : op);
    b[3] = (char)form;
    int n = 0;
    const ZcField* f = zc_form_fields(form, &n);
    auto it = v.begin();
    for (int i = 0; i < n; ++i) {
      // Fields of type z or Z stay zero and take no value from v, so callers leave them out of the
      // list.
      if (f[i].type == 'z' || f[i].type == 'Z') continue;
      // An N field takes two values: 2 bytes at its offset, then 4 bytes right after. At offset 8
      // they fill bytes 8-9 and 10-13.
      int words = f[i].type == 'N' ? 2 : 1;
      for (int w = 0; w < words; ++w) {
        // A short list is padded with zeros and surplus values are dropped without notice, so a
        // miscounted list still gives a well-sized record.
        uint32_t x = it != v.end() ? *it++ : 0;
        // Callers pass the plain value and the record holds one less. An omitted operand of such a
        // field therefore becomes all one bits, not zero.
        if (f[i].minus_one) x -= 1;
        int off = f[i].offset + (w ? 2 : 0);
        int bytes = f[i].type == 'w' || (f[i].type == 'N' && w) ? 4 : f[i].type == 'b' ? 1 : 2;
        for (int k = 0; k < bytes; ++k) b[(size_t)off + (size_t)k] = (char)(x >> (8 * k));
      }
    }
    s[stream] += b;
  }
  // No terminator is added, so the record that uses the returned offset must carry the length
  // itself, as the 1 before z.name("f") does.
  uint32_t name(const char* t) {
    uint32_t at = (uint32_t)s[3].size();
    s[3] += t;
    return at;
  }
};

// Symbols 1 the procedure, 2.. data; literals 1.. of several types.
void program(std::mt19937& rng, Streams& z) {
  struct D { uint32_t dt, size; };
  // Row i becomes symbol i + 2, so the 12 rows are symbols 2 to 13 (the aggregate in row 10 is
  // symbol 12) and the called procedure g is symbol 14.
  static const D data[] = {{ZC_DT_INTEGER, 1}, {ZC_DT_INTEGER, 2}, {ZC_DT_INTEGER, 4}, {ZC_DT_INTEGER, 8},
                           {ZC_DT_FLOAT, 4},   {ZC_DT_FLOAT, 8},   {ZC_DT_FLOAT, 16},  {ZC_DT_COMPLEX, 8},
                           {ZC_DT_COMPLEX, 16}, {ZC_DT_ADDRESS, 4}, {ZC_DT_AGGR, 12},  {ZC_DT_UNSIGNED, 4}};
  const uint32_t nd = sizeof data / sizeof data[0];
  // The count covers symbol ids, not records: symbol 1 gets two SYM records below but counts once.
  // A symbol or literal added below needs its count raised here.
  z.rec(0, ZC_OP_DEF, ZC_FORM_BU3, {ZC_TAB_SYM, 0, nd + 2});
  z.rec(0, ZC_OP_DEF, ZC_FORM_BU3, {ZC_TAB_TYP, 0, 1});
  z.rec(0, ZC_OP_DEF, ZC_FORM_BU3, {ZC_TAB_LIT, 0, 6});
  for (uint32_t t : {ZC_TAB_FN, ZC_TAB_ALI_A, ZC_TAB_ALI_B, ZC_TAB_DBG_SYM, ZC_TAB_DBG_TYP, ZC_TAB_DBG_BLK})
    z.rec(0, ZC_OP_DEF, ZC_FORM_BU3, {t, 0, t == ZC_TAB_FN ? 1u : 0u});
  z.rec(0, ZC_OP_SYMT, ZC_FORM_BUTYP, {1, 0, 0, 4, 0, 0, 0, ZC_DT_INTEGER});
  z.rec(0, ZC_OP_SYM, ZC_FORM_BUILD, {1, 0, 0, ZC_F1_TOBE_MAPPED, 0, ZC_DT_FUNC, ZC_PT_EXT_EP, 0, 1, z.name("f")});
  z.rec(0, ZC_OP_SYM, ZC_FORM_BUILDE, {1, 1, 0, 1, 1, 0, 0, 0});
  for (uint32_t i = 0; i < nd; ++i)
    z.rec(0, ZC_OP_SYM, ZC_FORM_BUILD,
          {i + 2, data[i].size, 1, 0, 0, data[i].dt, rng() % 2 ? ZC_MT_AUTO : ZC_MT_STATIC, 0, 1, z.name("v")});
  z.rec(0, ZC_OP_SYM, ZC_FORM_BUILD, {nd + 2, 0, 0, 0, 0, ZC_DT_FUNC, ZC_PT_EXT, 0, 1, z.name("g")});
  z.rec(0, ZC_OP_LIT, ZC_FORM_BULIT0, {1, ZC_DT_INTEGER, 0, 0, 0, 0});
  z.rec(0, ZC_OP_LIT, ZC_FORM_BULIT0, {2, ZC_DT_INTEGER, 3, 0, 0, 0});
  z.rec(0, ZC_OP_LIT, ZC_FORM_BULIT0, {3, ZC_DT_FLOAT, 0x3fc00000, 0, 0, 0});
  z.rec(0, ZC_OP_LIT, ZC_FORM_BULIT, {4, 8, 1, ZC_DT_FLOAT, 1, 0, 0x40000000, 0, 0});
  z.rec(0, ZC_OP_LIT, ZC_FORM_BULIT, {5, 8, 1, ZC_DT_COMPLEX, 1, 0x3f800000, 0x40000000, 0, 0});
  z.rec(0, ZC_OP_LIT, ZC_FORM_BULIT, {6, 3, 1, ZC_DT_AGGR, 1, z.name("abc"), 0, 0, 0});
  z.rec(2, ZC_OP_BGN, ZC_FORM_BUT, {2});
  z.rec(2, ZC_OP_ENT, ZC_FORM_BUDR0, {1});
  static const int bu0[] = {ZC_OP_ADD, ZC_OP_SUB, ZC_OP_MPY, ZC_OP_DIV, ZC_OP_MOD, ZC_OP_ANDI, ZC_OP_ORI,
                            ZC_OP_XORI, ZC_OP_SLA, ZC_OP_SRA, ZC_OP_SLL, ZC_OP_SRL, ZC_OP_DUP, ZC_OP_SWP,
                            ZC_OP_POP, ZC_OP_ADDA, ZC_OP_SUBA, ZC_OP_ABS, ZC_OP_NEG, ZC_OP_NOT, ZC_OP_COM,
                            ZC_OP_RSTR, ZC_OP_RET, ZC_OP_SWE, ZC_OP_ENDS, ZC_OP_BRK, ZC_OP_RND};
  static const int cond[] = {ZC_OP_EQU, ZC_OP_NEQ, ZC_OP_LES, ZC_OP_LEQ, ZC_OP_GRT, ZC_OP_GEQ};
  for (int i = (int)(rng() % 40); i > 0; --i) {
    // All three are drawn on every pass, used or not. Adding, removing or reordering a draw
    // changes the program that a given seed yields. With only four labels, repeated definitions
    // and jumps to a label never defined are both common.
    uint32_t sy = 2 + rng() % nd, lit = 1 + rng() % 6, lab = 1 + rng() % 4;
    switch (rng() % 16) {
      case 0: case 1: z.rec(2, ZC_OP_LDC, ZC_FORM_BUDR0, {lit}); break;
      case 2: case 3: z.rec(2, ZC_OP_LOD, ZC_FORM_BUDR0, {sy}); break;
      case 4: z.rec(2, ZC_OP_STR, ZC_FORM_BUDR0, {sy}); break;
      case 5: z.rec(2, ZC_OP_LDA, ZC_FORM_BUDR0, {sy}); break;
      case 6: z.rec(2, rng() % 2 ? ZC_OP_IND : ZC_OP_STO, ZC_FORM_BUDR0, {sy}); break;
      case 7: case 8: z.rec(2, bu0[rng() % (sizeof bu0 / sizeof bu0[0])], ZC_FORM_BU0, {}); break;
      case 9: z.rec(2, cond[rng() % 6], ZC_FORM_BUCOND, {}); break;
      case 10: z.rec(2, ZC_OP_LAB, ZC_FORM_BULAB, {lab, 16}); break;
      // Picks FJP or one of the two opcodes numbered right after it, so this relies on those three
      // values staying adjacent.
      case 11: z.rec(2, ZC_OP_FJP + (int)(rng() % 3), ZC_FORM_BUJMP, {lab, 16}); break;
      case 12: {
        // Type and size come from separate draws, so mismatched pairs such as an INTEGER of 12
        // bytes occur as well as the declared ones.
        uint32_t dt = data[rng() % nd].dt, size = data[rng() % nd].size;
        z.rec(2, ZC_OP_CONV, ZC_FORM_BUT1, {size, dt});
        break;
      }
      case 13: z.rec(2, ZC_OP_CASE, ZC_FORM_BUT2, {(uint32_t)(rng() % 3), (uint32_t)(rng() % 5), (uint32_t)(1 + rng() % 3)}); break;
      case 14: z.rec(2, ZC_OP_CUP, ZC_FORM_BUCUPD, {nd + 2, (uint32_t)(rng() % 3), 0}); break;
      default:
        if (rng() % 2) z.rec(2, ZC_OP_IXA, ZC_FORM_BU1, {4});
        else z.rec(2, ZC_OP_LOC, ZC_FORM_BU5, {1, 1, 0, 1, 5});
        break;
    }
  }
  z.rec(2, ZC_OP_RET, ZC_FORM_BU0, {});
  z.rec(2, ZC_OP_END, ZC_FORM_BUDR0, {1});
  // Stream 3 gets no end record, as it holds bare name text. Stream 1 consists of its end record
  // alone.
  for (int s = 0; s < 3; ++s) z.rec(s, ZC_OP_EOF, ZC_FORM_BU2, {0, 0});
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  unsigned long seed = 1, iterations = ~0ul;
  // Options are read in pairs: an unknown one is skipped with its value, and a last option without
  // a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--seconds")) seconds = atof(argv[i + 1]);
    else if (!strcmp(argv[i], "--seed")) seed = strtoul(argv[i + 1], nullptr, 10);
    else if (!strcmp(argv[i], "--iterations")) iterations = strtoul(argv[i + 1], nullptr, 10);
  }
  // The fraction is cut off, so --seconds 0.5 makes the end equal to now and normally no run takes
  // place.
  time_t end = time(nullptr) + (time_t)seconds;
  unsigned long n = 0, good = 0, fast = 0;
  for (; n < iterations && time(nullptr) < end; ++n) {
    // A failure printed as seed 57 is repeated with --seed 57 --iterations 1.
    std::mt19937 rng((unsigned)(seed + n));
    Streams z;
    program(rng, z);
    TqUnit u;
    TqError e;
    TqStorage st;
    // The declarations are meant to be valid whatever the seed, so a refusal at this point is a
    // failure and not an accepted outcome.
    if (!zc_read_streams(z.s, &u, &e) || !tq_build_storage(u, &st, &e)) {
      fprintf(stderr, "seed %lu: the fixture is refused: stream %d offset %u: %s\n", seed + n, e.stream,
              e.offset, e.what.c_str());
      return 1;
    }
    std::string why;
    TqFastResult fr = tq_fast_generate(u, st, "/dev/null", &why);
    if (fr == TQF_OK) {
      // Leaving the unit to the LLVM path is also accepted, but only with a reason in why.
      ++fast;
    } else if (fr != TQF_NOT_COVERED || why.empty()) {
      fprintf(stderr, "seed %lu: level 0: result %d: %s\n", seed + n, (int)fr, why.c_str());
      return 1;
    }
    // Drops the level-0 reason so that it cannot show up in a failure message of the LLVM path.
    why.clear();
    TqOutput out;
    // Drawn from the run's own generator after the program, so repeating the seed repeats the
    // optimize choice too.
    out.optimize = rng() % 4 == 0;
    TqResult r = tq_generate(u, st, out, &e, &why);
    if (r == TQ_OK) {
      // A refusal passes only if it is a stream error placed in stream 2, the random one, and has
      // a text. A text containing "valid procedures" fails even then; this check hangs on the
      // wording of that message.
      ++good;
    } else if (r != TQ_BAD_STREAM || e.stream != 2 || e.what.empty() ||
               e.what.find("valid procedures") != std::string::npos) {
      fprintf(stderr, "seed %lu: result %d: stream %d offset %u: %s %s\n", seed + n, (int)r, e.stream,
              e.offset, e.what.c_str(), why.c_str());
      return 1;
    }
  }
  // The two counts overlap: a run that both generators translate is in each of them.
  printf("backend_code_fuzz: %lu runs, %lu translated, %lu at level 0\n", n, good, fast);
  return 0;
}
