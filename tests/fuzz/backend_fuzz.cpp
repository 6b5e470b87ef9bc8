// Fuzzing of the back end's stream reader and storage: four streams made
// of records of every form with operands from a small range of values (so
// that ids, counts and offsets often fit), mutated by flipping, cutting,
// repeating and dropping bytes, read and laid out.  Every run must end
// with a verdict and no fault; the sanitizer build catches reads and writes
// out of bounds.
//
//   backend_fuzz [--seconds S] [--seed N] [--iterations K]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "backend/tq32/tqfast.h"
#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"
#include "zcode/zcrec.h"

namespace {

void put(std::string& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + (size_t)i] = (char)(v >> (8 * i));
}

std::string record(std::mt19937& rng, int op, int form) {
  size_t len = (size_t)kZcForms[form].oplen + 4;
  uint32_t members = form == ZC_FORM_BUALI ? rng() % 3 : 0;
  len += 4 * members;
  std::string b(len, '\0');
  put(b, 0, (uint32_t)len, 2);
  b[2] = (char)op;
  b[3] = (char)form;
  for (size_t at = 4; at + 4 <= len; at += 4) put(b, at, rng() % 6, 4);
  if (form == ZC_FORM_BUALI) put(b, 8, members, 4);
  return b;
}

std::string eof() {
  std::string b(12, '\0');
  b[0] = 12;
  b[2] = ZC_OP_EOF;
  b[3] = ZC_FORM_BU2;
  return b;
}

void streams(std::mt19937& rng, std::string s[4]) {
  static const int code[][2] = {{ZC_OP_ADD, ZC_FORM_BU0},   {ZC_OP_LOD, ZC_FORM_BUDR0},
                                {ZC_OP_LAB, ZC_FORM_BULAB}, {ZC_OP_UJP, ZC_FORM_BUJMP},
                                {ZC_OP_CUP, ZC_FORM_BUCUPD}, {ZC_OP_BB, ZC_FORM_BU2HN},
                                {ZC_OP_LOC, ZC_FORM_BU5},   {ZC_OP_RND, ZC_FORM_BUT}};
  static const int head[][2] = {{ZC_OP_SYM, ZC_FORM_BUILD}, {ZC_OP_SYM, ZC_FORM_BUILDB},
                                {ZC_OP_SYM, ZC_FORM_BUILDE}, {ZC_OP_LIT, ZC_FORM_BULIT},
                                {ZC_OP_LIT, ZC_FORM_BULIT0}, {ZC_OP_SYMA, ZC_FORM_BUALI},
                                {ZC_OP_SYMT, ZC_FORM_BUTYP}, {ZC_OP_INFO, ZC_FORM_BUINFO}};
  s[3].assign(rng() % 64, 'p');
  s[0].clear();
  static const uint32_t tabs[9] = {ZC_TAB_SYM, ZC_TAB_TYP, ZC_TAB_LIT, ZC_TAB_FN, ZC_TAB_ALI_A,
                                   ZC_TAB_ALI_B, ZC_TAB_DBG_SYM, ZC_TAB_DBG_TYP, ZC_TAB_DBG_BLK};
  // Half the runs keep the header counts true to the records that follow.
  bool true_counts = rng() % 2;
  std::string body;
  uint32_t nsym = 0, nlit = 0;
  for (int i = rng() % 12; i > 0; --i) {
    int k = true_counts ? rng() % 3 : rng() % 8;
    int op = head[k][0], form = head[k][1];
    if (true_counts && k == 2) op = ZC_OP_LIT, form = ZC_FORM_BULIT0;
    std::string r = record(rng, op, form);
    if (true_counts) put(r, 4, op == ZC_OP_LIT ? ++nlit : ++nsym, 4);
    body += r;
  }
  for (uint32_t t : tabs) {
    std::string d = record(rng, ZC_OP_DEF, ZC_FORM_BU3);
    put(d, 4, t, 4);
    if (true_counts) put(d, 12, t == ZC_TAB_SYM ? nsym : t == ZC_TAB_LIT ? nlit : 0, 4);
    s[0] += d;
  }
  s[0] += body;
  s[1].clear();
  for (int i = rng() % 6; i > 0; --i) s[1] += record(rng, ZC_OP_DATA, ZC_FORM_BUDATAD);
  s[2].clear();
  for (int i = rng() % 12; i > 0; --i) {
    int k = rng() % 8;
    s[2] += record(rng, code[k][0], code[k][1]);
  }
  for (int i = 0; i < 3; ++i) s[i] += eof();
  for (int m = rng() % 4; m > 0; --m) {
    std::string& b = s[rng() % 4];
    if (b.empty()) continue;
    size_t at = rng() % b.size();
    switch (rng() % 4) {
      case 0: b[at] = (char)(b[at] ^ (1 << (rng() % 8))); break;
      case 1: b.resize(at); break;
      case 2: b.insert(at, b.substr(at, rng() % 16)); break;
      default: b.erase(at, rng() % 8); break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  unsigned long seed = 1;
  unsigned long iterations = ~0ul;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--seconds")) seconds = atof(argv[i + 1]);
    else if (!strcmp(argv[i], "--seed")) seed = strtoul(argv[i + 1], nullptr, 10);
    else if (!strcmp(argv[i], "--iterations")) iterations = strtoul(argv[i + 1], nullptr, 10);
  }
  time_t end = time(nullptr) + (time_t)seconds;
  unsigned long n = 0, good = 0;
  for (; n < iterations && time(nullptr) < end; ++n) {
    std::mt19937 rng((unsigned)(seed + n));
    std::string s[4];
    streams(rng, s);
    TqUnit u;
    TqError e;
    TqStorage st;
    if (zc_read_streams(s, &u, &e) && tq_build_storage(u, &st, &e)) {
      ++good;
      for (uint32_t id = 1; id < st.symbols.size(); ++id)
        if (st.symbols[id].has_data) (void)tq_object_image(st, id);
      // The level-0 code generator on what the reader lets through: code,
      // or a unit left to the LLVM path, never a fault.
      std::string why;
      TqFastResult fr = tq_fast_generate(u, st, "/dev/null", &why);
      if (fr != TQF_OK && (fr != TQF_NOT_COVERED || why.empty())) {
        fprintf(stderr, "seed %lu: level 0: result %d: %s\n", seed + n, (int)fr, why.c_str());
        return 1;
      }
    } else if (e.stream < 0 || e.stream > 3 || e.what.empty()) {
      fprintf(stderr, "seed %lu: a refusal without its place\n", seed + n);
      return 1;
    }
  }
  printf("backend_fuzz: %lu runs, %lu accepted\n", n, good);
  return 0;
}
