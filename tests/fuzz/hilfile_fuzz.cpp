// Fuzz target of the HIL file reader: any byte sequence read as a HIL file
// must be refused with a report or become a unit that lies inside its own
// memory (it is written out again and copied).  Built as a libFuzzer
// target when the compiler has libFuzzer; otherwise main() below runs a
// bounded number of seconds of mutated HIL files written by the HIL itself.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "hil/hilcopy.h"
#include "hil/hildict.h"
#include "hil/hilfile.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "support/qrlstor.h"

namespace {
void setup_once() {
  static bool done = false;
  if (done) return;
  done = true;
  qrlStorInit(__FILE__, __LINE__);
  // The reports of damaged files are expected by the thousand.
  if (!freopen("/dev/null", "w", stdout)) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup_once();
  if (size < 1 || size > (1 << 20)) return 0;
  int flag = data[0] & 1;
  // Half of the inputs come from a file whose size the reader knows, the
  // others from a memory stream whose size it does not.
  FILE* f = (data[0] & 2) ? tmpfile() : fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
  if (!f) abort();
  if (data[0] & 2) {
    if (size > 1 && fwrite(data + 1, 1, size - 1, f) != size - 1) abort();
    rewind(f);
  }
  HILCOM* before = hilComP;
  int32_t live = hilLiveUnits();
  HILCOM* unit = nullptr;
  if (hilGetStream(f, flag, &unit) == 0) {
    FILE* sink = fopen("/dev/null", "wb");
    if (!sink || hilPutStream(sink) < 0) abort();
    fclose(sink);
    hilRelease(hilCopyComArea(unit));
    hilRelease(unit);
  } else if (hilComP != before || hilLiveUnits() != live) {
    abort();
  }
  hilComP = before;
  fclose(f);
  return 0;
}

#ifndef YF90_LIBFUZZER
namespace {
// Seed units: the HIL's own writer makes the files that get mutated.
std::vector<uint8_t> seed_unit(int kind) {
  HILCOM* u = hilInit(0, (uint32_t)(kind * 7));
  HilDictId proc = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "P", 0);
  u->OutermostProc = proc.raw();
  for (int i = 0; i < kind * 5; ++i) {
    HilDictId v = hilCreateTempInOwner(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "V", proc, HilDictId());
    uint8_t b[4] = {(uint8_t)i, 0, 0, 0};
    HilDictId lit = hilFindOrCreateLiteral(DT_LONG_INTEGER, 4, HilNameId(), b);
    HilTextId l = hilCreateText(0, OP_L_VAL), r = hilCreateText(0, OP_R_VAL);
    hilTxOpnds(hilText(l.raw()))[0] = v.raw();
    hilTxOpnds(hilText(r.raw()))[0] = lit.raw();
    HilTextId a = hilCreateText(0, OP_ASSIGN);
    hilTxOpnds(hilText(a.raw()))[0] = l.raw();
    hilTxOpnds(hilText(a.raw()))[1] = r.raw();
    HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a);
    if (u->FirstStmt) hilLinkStmts(s, HilStmtId(u->FirstStmt));
    u->FirstStmt = s.raw();
    hilStmtLocs()[s.raw()] = {(uint32_t)i, {(uint32_t)i, 0, 1}, {(uint32_t)i, 0, 9}};
  }
  if (kind > 0) {
    FindIntrinsicFunctions(IF_F_MAX0);
    hilCreateArrayDesc(40, 2);
    hilCreateAlias(ALIAS_KIND_SET, 3);
    hilCreateInitLoop(proc, HilTextId(), HilTextId(), HilTextId());
    hilCreatePragmaStmt(SRC_KIND_F_PRAGMA, PRAGMA_KIND_F_ASSUME, 2);
    hilAllocFileTab(1);
    hilHost(u)->FileTab[0] = hilCreateName("s.f90").raw();
  }
  char* buf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&buf, &n);
  if (hilPutStream(f) < 0) abort();
  fclose(f);
  std::vector<uint8_t> bytes(buf, buf + n);
  free(buf);
  hilRelease(u);
  return bytes;
}
}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 10.0;
  unsigned seed = argc > 2 ? (unsigned)strtoul(argv[2], nullptr, 10) : 20261227u;
  setup_once();
  std::vector<std::vector<uint8_t>> seeds = {seed_unit(0), seed_unit(1), seed_unit(4)};
  std::mt19937 rng(seed);
  auto start = std::chrono::steady_clock::now();
  long runs = 0;
  std::vector<uint8_t> input;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    const std::vector<uint8_t>& s = seeds[rng() % seeds.size()];
    input.assign(1, (uint8_t)rng());
    input.insert(input.end(), s.begin(), s.end());
    int edits = 1 + (int)(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      size_t at = 1 + rng() % (input.size() - 1);
      switch (rng() % 6) {
        case 0: input[at] = (uint8_t)rng(); break;
        case 1: input[at] ^= (uint8_t)(1u << (rng() % 8)); break;
        case 2:  // a count or an offset: small, near a limit, or anything
          if (at + 4 <= input.size()) {
            uint32_t choices[] = {(uint32_t)rng(), (uint32_t)(rng() % 4096), 0xFFFFFFFFu, 0x7FFFFFFFu,
                                  (uint32_t)(1u << (rng() % 32))};
            uint32_t v = choices[rng() % 5];
            memcpy(&input[at], &v, 4);
          }
          break;
        case 3: input.insert(input.begin() + (long)at, (size_t)(1 + rng() % 8), (uint8_t)rng()); break;
        case 4:
          input.erase(input.begin() + (long)at, input.begin() + (long)std::min(input.size(), at + 1 + rng() % 8));
          break;
        default: input.resize(at); break;
      }
      if (input.size() < 2) input.resize(2, 0);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    runs += 1;
  }
  fprintf(stderr, "%ld HIL files read in %.1f s\n", runs, seconds);
  return 0;
}
#endif
