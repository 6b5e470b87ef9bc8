// The optimizer driver: the program-unit ranges and the order of its HIL
// dumps by optimization level.
#include <unistd.h>

#include <regex>

#include "opt_fixture.h"
#include "diag/msglog.h"
#include "ipa/ipacoll.h"
#include "opt/astidrvr.h"

namespace {

// Feeds small hand-built units to astidrvr and checks the captured listing, the return code and
// the warning counts. For the range and level tests, build() must run first to link a host with
// two contained procedures; headings() then sets the level and the dump bits, runs the driver and
// keeps only the heading lines in print order, so comparing its result also checks the order of
// the passes. rc_ starts at -1, so a driver call that never happened cannot pass for a return of
// 0. hilComP is set again after the driver returns, before the fixture goes on using the unit.
class OptDriver : public OptUnit {
 protected:
  // A host with two contained procedures.
  void build() {
    HilDictId p = procedure("P", 1u << 21), q1 = procedure("Q1"), q2 = procedure("Q2");
    e1_ = proc(q1, 10, {stmt(11)}, 12, SRC_KIND_F_INTERNAL_SUBROUTINE);
    e2_ = proc(q2, 20, {stmt(21)}, 22, SRC_KIND_F_INTERNAL_SUBROUTINE);
    e0_ = proc(p, 1, {stmt(2)}, 3);
    // The host points only to its first contained procedure; the second is reached through the
    // sibling link of the first, so the driver's path is P, Q1, Q2.
    reinterpret_cast<HilEnterStmt*>(hilStmt(e0_.raw()))->ChildProc = e1_.raw();
    reinterpret_cast<HilEnterStmt*>(hilStmt(e1_.raw()))->SiblingProc = e2_.raw();
    set_unit(e0_);
  }
  std::string headings(int level) {
    set_word(1696, level);
    // This assigns the whole byte, so dump bits set earlier in it are lost.
    hilComP->UnitOptions[1] = 0x01 | 0x02 | 0x08 | 0x10 | 0x20;  // dumps f, a, sc, t, c
    HILCOM* units[1] = {hilComP};
    std::string out = listing([&] { rc_ = astidrvr(0, nullptr, units, 1, 1); });
    hilComP = unit_;
    std::string heads;
    std::regex head("(Dumping HIL after [A-Za-z ]+:| FirstStmt = [0-9]+, LastStmt = [0-9]+)");
    for (std::sregex_iterator it(out.begin(), out.end(), head), end; it != end; ++it) heads += it->str() + "\n";
    return heads;
  }
  HilStmtId e0_, e1_, e2_;
  int rc_ = -1;
};

TEST_F(OptDriver, RangesAndDumpsAtLevel2) {
  build();
  std::string h = headings(2);
  EXPECT_EQ(rc_, 0);
  char ranges[256];
  // Two steps along StNext reach the END exit only because each procedure built here has exactly
  // one body statement: ENTER 1, statement 2, END 3. A longer body would need a longer walk.
  auto last = [](HilStmtId e) { return hilStmt(e.raw())->StNext ? hilStmt(hilStmt(e.raw())->StNext)->StNext : 0; };
  snprintf(ranges, sizeof ranges,
           " FirstStmt = %u, LastStmt = %u\n FirstStmt = %u, LastStmt = %u\n FirstStmt = %u, LastStmt = %u\n",
           e0_.raw(), last(e0_), e1_.raw(), last(e1_), e2_.raw(), last(e2_));
  std::string pass = "Dumping HIL after Analyzer:\nDumping HIL after Scalarizer:\nDumping HIL after Transformer:\n";
  // The three ranges come out together before the first pass; then the pass list repeats once per
  // procedure, while the first and last dumps appear once for the unit.
  EXPECT_EQ(h, "Dumping HIL after Front End:\n" + std::string(ranges) + pass + pass + pass +
                   "Dumping HIL after Code Augmentation:\n");
}

TEST_F(OptDriver, Level0RunsOnlyTheScalarizer) {
  build();
  std::string h = headings(0);
  EXPECT_EQ(rc_, 0);
  EXPECT_EQ(h.find("Analyzer"), std::string::npos);
  EXPECT_EQ(h.find("Transformer"), std::string::npos);
  size_t n = 0;
  // The step of one past each hit keeps find from returning the same heading again; three hits
  // stand for P, Q1 and Q2.
  for (size_t at = 0; (at = h.find("after Scalarizer", at)) != std::string::npos; ++at) ++n;
  EXPECT_EQ(n, 3u);
  EXPECT_NE(h.find("Dumping HIL after Code Augmentation:"), std::string::npos);
}

TEST_F(OptDriver, UnitWithoutStatementsRunsNothing) {
  hilComP->UnitOptions[1] = 0x01 | 0x10;
  HILCOM* units[1] = {hilComP};
  std::string out = listing([&] { rc_ = astidrvr(0, nullptr, units, 1, 1); });
  hilComP = unit_;
  EXPECT_EQ(rc_, 0);
  EXPECT_NE(out.find("Dumping HIL after Front End:"), std::string::npos);
  EXPECT_EQ(out.find("Transformer"), std::string::npos);
}

}  // namespace

namespace {

// Two units of one batch: each unit's option warning is logged once.
TEST_F(OptDriver, EachUnitLogsItsWarningsOnce) {
  // The counter is global and may already hold counts from earlier work, so the test checks the
  // difference: one warning from each of the two units makes 2.
  int32_t before = unit_msg_counts[2];  // W
  HilDictId p = procedure("P", 1u << 21);
  set_unit(proc(p, 1, {dir(2, "trans(maxblksize(100))"), stmt(3)}, 4));
  HILCOM* first = hilComP;
  HILCOM* second = hilInit(0, 0);
  HilDictId q = procedure("Q", 1u << 21);
  set_unit(proc(q, 1, {dir(2, "trans()"), stmt(3)}, 4));
  HILCOM* units[2] = {first, second};
  std::string out = listing([&] { rc_ = astidrvr(0, nullptr, units, 2, 2); });
  EXPECT_EQ(rc_, 0);
  EXPECT_EQ(unit_msg_counts[2] - before, 2);
  MsgPrintReports();
  // The second unit is made current for its release, and then the fixture's own unit is put back
  // for teardown.
  hilComP = second;
  hilRelease(second);
  hilComP = first;
}

}  // namespace

namespace {

// A compile step that only collects (interprocedural level -1) writes the
// IPA file and optimizes nothing.
TEST_F(OptDriver, CollectOnlyStepOptimizesNothing) {
  IpaRegisterOptServices();
  build();
  hilComP->UnitOptions[1] = 0x10;  // dump t
  set_word(1696, 2);
  // mkstemp overwrites the X's in place, so the name has to be a writable array and not a pointer
  // to a literal.
  char name[] = "/tmp/opt_driver_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  ASTI_PARAMS params{};
  params.il = -1;
  params.ipa_file_name = name;
  HILCOM* units[1] = {hilComP};
  std::string out = listing([&] { rc_ = astidrvr(1, &params, units, 1, 1); });
  hilComP = unit_;
  EXPECT_EQ(rc_, 0);
  EXPECT_EQ(out.find("Transformer"), std::string::npos);
  EXPECT_EQ(access(name, F_OK), 0);
  unlink(name);
}

}  // namespace
