// Builds a HIL unit of 1,000,000 text items in 200,000 statements (each an
// EVAL of X = A * () + (): five items), then walks every statement and every expression
// in pre-order, writes it as a HIL file and reads it back, and prints the
// items per second of the first two steps and the megabytes per second of
// the unit's HIL (its pools and source locations) written and read (best of
// three runs).
#include <chrono>
#include <cstdio>

#include "hil/hildict.h"
#include "hil/hilfile.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "support/qrlstor.h"

namespace {
constexpr int STMTS = 200000;
constexpr int ITEMS_PER_STMT = 5;  // assign, lhs, add, rhs operand, mul (its operands are the vars)
uint64_t walked_items = 0;

HilTextId ref(uint32_t op, HilDictId v) {
  HilTextId t = hilCreateText(0, op);
  hilTxOpnds(hilText(t.raw()))[0] = v.raw();
  return t;
}
HilTextId bin(uint32_t op, HilTextId a, HilTextId b) {
  HilTextId t = hilCreateText(0, op);
  uint32_t* o = hilTxOpnds(hilText(t.raw()));
  o[0] = a.raw();
  o[1] = b.raw();
  return t;
}
int visit(HilStmtId s) {
  auto* e = reinterpret_cast<HilEvalStmt*>(hilStmt(s.raw()));
  uint32_t slot = e->EvalExpr;
  for (HilTextId t = TxPreorderFirst(&slot); t; t = TxPreorderNext()) ++walked_items;
  return 0;
}
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}
}  // namespace

int main() {
  qrlStorInit(__FILE__, __LINE__);
  double best_build = 1e9, best_walk = 1e9, best_put = 1e9, best_get = 1e9;
  uint64_t items = 0, stmts = 0, unit_bytes = 0, file_bytes = 0;
  for (int run = 0; run < 3; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    HILCOM* unit = hilInit(1000, STMTS);
    HilDictId x = hilCreateTemp(DT_SHORT_FLOAT, 0, 4, CLASS_AUTO, "X");
    HilDictId a = hilCreateTemp(DT_SHORT_FLOAT, 0, 4, CLASS_AUTO, "A");
    uint32_t prev = 0;
    for (int i = 0; i < STMTS; ++i) {
      // Five items: assign, L_VAL, add, mul, R_VAL (empty operands stay 0).
      HilTextId mul = bin(OP_MUL, ref(OP_R_VAL, a), HilTextId());
      HilTextId rhs = bin(OP_ADD, mul, HilTextId());
      HilTextId assign = bin(OP_ASSIGN, ref(OP_L_VAL, x), rhs);
      HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, assign);
      if (prev)
        hilLinkStmts(HilStmtId(prev), s);
      else
        unit->FirstStmt = s.raw();
      prev = s.raw();
    }
    auto t1 = std::chrono::steady_clock::now();
    walked_items = 0;
    StmtWalk(&unit->FirstStmt, HilStmtId(), visit, nullptr);
    auto t2 = std::chrono::steady_clock::now();
    items = (uint64_t)unit->Tables[HIL_TABLE_TX].NextIndex - 1;
    stmts = (uint64_t)unit->Tables[HIL_TABLE_ST].NextIndex - 1;
    if (walked_items != items) fprintf(stderr, "hilbench: walked %llu of %llu items\n",
                                       (unsigned long long)walked_items, (unsigned long long)items);
    unit_bytes = 16 * (uint64_t)unit->Tables[HIL_TABLE_TX].NextIndex +
                 20 * (uint64_t)unit->Tables[HIL_TABLE_ST].NextIndex;
    for (const HilTable& t : unit->Tables) unit_bytes += (uint64_t)t.TotalNodeSize;
    FILE* f = tmpfile();
    int32_t written = hilPutStream(f);
    auto t3 = std::chrono::steady_clock::now();
    rewind(f);
    HILCOM* back = nullptr;
    if (written < 0 || hilGetStream(f, 0, &back) != 0) {
      fprintf(stderr, "hilbench: the HIL file did not round-trip\n");
      return 1;
    }
    auto t4 = std::chrono::steady_clock::now();
    file_bytes = (uint64_t)written;
    fclose(f);
    hilRelease(back);
    hilRelease(unit);
    if (seconds(t2, t3) < best_put) best_put = seconds(t2, t3);
    if (seconds(t3, t4) < best_get) best_get = seconds(t3, t4);
    if (seconds(t0, t1) < best_build) best_build = seconds(t0, t1);
    if (seconds(t1, t2) < best_walk) best_walk = seconds(t1, t2);
  }
  printf("hil: build %llu text items and %llu statements: %.3f s, %.0f items per second\n",
         (unsigned long long)items, (unsigned long long)stmts, best_build, (double)(items + stmts) / best_build);
  printf("hil: walk the statements and their expressions: %.3f s, %.0f items per second\n", best_walk,
         (double)(items + stmts) / best_walk);
  double mb = (double)unit_bytes / 1e6;
  printf("hil: write the unit (%.1f MB of pools and locations) as a HIL file of %.1f MB: %.3f s, %.0f MB/s "
         "(target 100)\n", mb, (double)file_bytes / 1e6, best_put, mb / best_put);
  printf("hil: read the HIL file back: %.3f s, %.0f MB/s (target 100)\n", best_get, mb / best_get);
  return 0;
}
