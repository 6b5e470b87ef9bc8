// Directive scoping along the statements, the option queries, the options
// listing and the printed optimizer message listing.
#include "opt_fixture.h"
#include "opt/msgint.h"
#include "opt/optint.h"

namespace {

// Builds small units with statements and directives at given source lines and asks for the fuse
// option at them. No update call is needed before a query, which processes the directives itself.
// Statement id 0 asks for the value at unit level.
class OptScope : public OptUnit {
 protected:
  void SetUp() override {
    OptUnit::SetUp();
    p_ = procedure("P", 1u << 21);
    a_ = variable("a", p_);
    b_ = variable("b", p_);
    set_bit(1673, 2);  // dependences assumed at unit level
  }
  int fuse(HilStmtId s) { return OptionBool(OPTKW_trans_fuse, s); }
  HilDictId p_, a_, b_;
};

TEST_F(OptScope, SetInsideLoopEndsWithTheLoop) {
  HilStmtId before = stmt(2), in = stmt(5), after = stmt(7);
  HilStmtId l = loop(3, {dir(4, "trans(nofuse):set"), in});
  set_unit(proc(p_, 1, {before, l, after}, 8));
  EXPECT_EQ(fuse(before), 1);
  EXPECT_EQ(fuse(l), 1);
  EXPECT_EQ(fuse(in), 0);
  EXPECT_EQ(fuse(after), 1);
  EXPECT_EQ(fuse(HilStmtId(0)), 1);
}

TEST_F(OptScope, FirstCoversOnlyTheLoopStatement) {
  HilStmtId in = stmt(5), after = stmt(7);
  HilStmtId l = loop(4, {in});
  set_unit(proc(p_, 1, {dir(3, "trans(nofuse):first"), l, after}, 8));
  EXPECT_EQ(fuse(l), 0);
  EXPECT_EQ(fuse(in), 1);
  EXPECT_EQ(fuse(after), 1);
}

TEST_F(OptScope, BlockCoversTheLoopAndItsBody) {
  HilStmtId in = stmt(5), after = stmt(7);
  HilStmtId l = loop(4, {in});
  set_unit(proc(p_, 1, {dir(3, "trans(nofuse)"), l, after}, 8));
  EXPECT_EQ(fuse(l), 0);
  EXPECT_EQ(fuse(in), 0);
  EXPECT_EQ(fuse(after), 1);
}

TEST_F(OptScope, ResetReturnsAndDanglingResetWarns) {
  HilStmtId mid = stmt(4), after = stmt(6);
  HilStmtId dangling = dir(7, "trans(skew):reset");
  set_unit(proc(p_, 1, {dir(3, "trans(nofuse):set"), mid, dir(5, "trans(fuse):reset"), after, dangling}, 8));
  EXPECT_EQ(fuse(mid), 0);
  EXPECT_EQ(fuse(after), 1);
  int warnings = 0;
  for (msgent_* e = msg_sections[2].head; e; e = e->next) {
    EXPECT_EQ(e->row, 1);
    EXPECT_EQ(e->stmt, dangling.raw());
    ++warnings;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(OptScope, SetAtTopOfAProcedureEndsWithIt) {
  HilDictId q1 = procedure("Q1"), q2 = procedure("Q2");
  HilStmtId in_q1 = stmt(12), in_q2 = stmt(21);
  HilStmtId e1 = proc(q1, 10, {dir(11, "trans(nofuse):set"), in_q1}, 13, SRC_KIND_F_INTERNAL_SUBROUTINE);
  HilStmtId e2 = proc(q2, 20, {in_q2}, 22, SRC_KIND_F_INTERNAL_SUBROUTINE);
  HilStmtId host_stmt = stmt(2);
  HilStmtId e0 = proc(p_, 1, {host_stmt}, 3);
  // ChildProc leads from the host's enter statement to its first internal procedure, and
  // SiblingProc from there to the next. set_unit gets e0 alone, so these links are the way to the
  // other two.
  reinterpret_cast<HilEnterStmt*>(hilStmt(e0.raw()))->ChildProc = e1.raw();
  reinterpret_cast<HilEnterStmt*>(hilStmt(e1.raw()))->SiblingProc = e2.raw();
  set_unit(e0);
  EXPECT_EQ(fuse(in_q1), 0);
  EXPECT_EQ(fuse(in_q2), 1);
  EXPECT_EQ(fuse(host_stmt), 1);
  // Each procedure's positions lie apart from the one before.
  EXPECT_GT(OptIsn(in_q2), OptIsn(in_q1) + 500);
}

TEST_F(OptScope, StatementsOnOneLineShareAPosition) {
  HilStmtId s1 = stmt(2), s2 = stmt(2), d = dir(2, "trans(fuse)"), s3 = stmt(3);
  set_unit(proc(p_, 1, {s1, s2, d, s3}, 4));
  // Positions are given out when the directives are processed. No option query comes before OptIsn
  // in this test, so the update is asked for outright.
  OptionsUpdate(0, 1);
  EXPECT_EQ(OptIsn(s1), OptIsn(s2));
  // A directive gets a position of its own even on a line it shares with statements.
  EXPECT_EQ(OptIsn(d), OptIsn(s2) + 1);
  EXPECT_GT(OptIsn(s3), OptIsn(d));
}

TEST_F(OptScope, UnitValueAndAnywhere) {
  HilStmtId in = stmt(4);
  set_unit(proc(p_, 1, {loop(2, {dir(3, "rpt(inlist): set"), in}), stmt(6)}, 7));
  // A set inside a loop leaves the unit value alone. OptionBoolAnywhere is the query that finds an
  // option switched on in some part of the unit.
  EXPECT_EQ(OptionBool(OPTKW_rpt_inlist, HilStmtId(0)), 0);
  EXPECT_EQ(OptionBoolAnywhere(OPTKW_rpt_inlist), 1);
  EXPECT_EQ(OptionBool(OPTKW_rpt_inlist, in), 1);
  EXPECT_EQ(OptionBoolAnywhere(OPTKW_rpt_subject), 0);
}

TEST_F(OptScope, FuseBarrierBetweenLoops) {
  HilStmtId l1 = loop(2, {stmt(3)}), l2 = loop(6, {stmt(7)});
  HilStmtId l3 = loop(9, {stmt(10)});
  set_unit(proc(p_, 1, {l1, dir(5, "trans(fusebarrier)"), l2, l3}, 12));
  EXPECT_EQ(FuseBarrierBetween(l1, l2), 1);
  EXPECT_EQ(FuseBarrierBetween(l2, l3), 0);
  // Repeats the first pair after a different one, to show that the answer does not depend on the
  // order of the queries.
  EXPECT_EQ(FuseBarrierBetween(l1, l2), 1);
}

TEST_F(OptScope, NoDepsListsJoinOldestFirst) {
  HilStmtId s2 = stmt(5), s3 = stmt(8);
  // The two sets in the first loop add up to one list, a before b. In the second loop nodeps has
  // no names and covers everything, which is what OptionNoDepsAtAll reports.
  HilStmtId l = loop(2, {dir(3, "assume(nodeps(a)): set"), dir(4, "assume(nodeps(b)): set"), s2}),
            m = loop(6, {dir(7, "assume(nodeps)"), s3});
  set_unit(proc(p_, 1, {l, m}, 10));
  OptIndexList* list = nullptr;
  ASSERT_EQ(OptionIndices(OPTKW_assume_deps, s2, &list), 1);
  ASSERT_TRUE(list);
  ASSERT_EQ(list[0], 2u);
  EXPECT_EQ(list[1], a_.raw());
  EXPECT_EQ(list[2], b_.raw());
  EXPECT_EQ(OptionNoDepsAtAll(s2), 0);
  EXPECT_EQ(OptionNoDepsAtAll(s3), 1);
  // The list pointer still holds the earlier answer here, so the null check below shows that the
  // call clears it when there is nothing to return.
  EXPECT_EQ(OptionIndices(OPTKW_assume_deps, HilStmtId(0), &list), 0);
  EXPECT_EQ(list, nullptr);
}

TEST_F(OptScope, TwoUnitsRebuildAtEverySwitch) {
  set_unit(proc(p_, 1, {stmt(2)}, 3));
  HILCOM* first = hilComP;
  HILCOM* second = hilInit(0, 0);
  HilDictId q = procedure("Q");
  set_unit(proc(q, 1, {dir(2, "trans(nofuse):set"), stmt(3)}, 4));
  // The stamp counts rebuilds. Round k switches the current unit, so its first query rebuilds and
  // brings the stamp to count + k + 1, and its second finds the state up to date. Going back to a
  // unit already seen rebuilds as well: four rounds give four rebuilds.
  int32_t count = opt_stamp_count;
  for (int k = 0; k < 4; ++k) {
    hilComP = k % 2 ? second : first;
    OptionBool(OPTKW_trans_fuse, HilStmtId(0));
    EXPECT_EQ(opt_stamp_count, count + k + 1);
    OptionBool(OPTKW_trans_fuse, HilStmtId(0));
    EXPECT_EQ(opt_stamp_count, count + k + 1);
  }
  hilComP = second;
  hilRelease(second);
  hilComP = first;
}

TEST_F(OptScope, ListingOfTheTransGroup) {
  set_bit(1672, 5);  // fuse off
  set_word(1684, 512);
  set_unit(proc(p_, 1, {stmt(2)}, 3));
  std::string text;
  OptionGroupsList(HilStmtId(0), 0, text);
  EXPECT_NE(text.find("\n          == Trans Group ==       \n"), std::string::npos);
  EXPECT_NE(text.find(" block                  distrib                nofuse                \n"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" maxblksize(512)       "), std::string::npos);
  EXPECT_EQ(text.find("== Asti Group"), std::string::npos);
  text.clear();
  OptionGroupsList(HilStmtId(0), 1, text);
  EXPECT_NE(text.find("== Astidump Group"), std::string::npos);
}

TEST_F(OptScope, PrintedMessageListing) {
  set_unit(proc(p_, 1, {dir(3, "trans(maxblksize(100))"), stmt(4), dir(5, "trans()")}, 6));
  OptionsUpdate(1, 1);
  std::string out = listing([] { MsgIpaProcDone(); });
  EXPECT_NE(out.find(">>>>> UNIT P: OPTIMIZER OPTIONS <<<<<"), std::string::npos) << out;
  EXPECT_NE(out.find(">>>>> UNIT P: OPTIMIZER MESSAGE LISTING <<<<<\n"), std::string::npos);
  EXPECT_NE(out.find("    3 | OPT-14: (W) Option Error Warning: out-of-range option value - option ignored. \n"),
            std::string::npos);
  EXPECT_NE(out.find("    5 | OPT-4: (W) Option warning: empty group ignored. \n"), std::string::npos);
  // The listing follows the source lines, 3 before 5, and not the message numbers.
  EXPECT_LT(out.find("OPT-14"), out.find("OPT-4:"));
}

}  // namespace

namespace {

TEST_F(OptScope, TraceLetterTWritesTheOptionsTrace) {
  hilComP->UnitOptions[0] = 0x10;  // trace letter t
  HilStmtId in = stmt(5);
  set_unit(proc(p_, 1, {loop(3, {dir(4, "trans(nofuse):set"), in, dir(6, "trans(fuse):print")}), stmt(8)}, 9));
  // The trace is written while the directives are processed, so the update has to run inside the
  // capture. An option query before this point would have done that work outside it.
  std::string out = listing([] { OptionsUpdate(0, 1); });
  EXPECT_NE(out.find("\n<optinit.c> \nOptions processing trace\n"), std::string::npos);
  EXPECT_NE(out.find("Dir at stmtindex"), std::string::npos);
  EXPECT_NE(out.find("stno="), std::string::npos);
  EXPECT_NE(out.find("Initialized options at program entry\n"), std::string::npos);
  EXPECT_NE(out.find("== Astitrace Group"), std::string::npos);
  EXPECT_NE(out.find("\n Options at stmt index "), std::string::npos);
  EXPECT_NE(out.find("Fusebarrier btwn last loop "), std::string::npos);
  hilComP->UnitOptions[0] = 0;
}

}  // namespace

namespace {

TEST_F(OptScope, LoopGroupsOfTransformationCodes) {
  set_bit(1825, 3);  // rpt(inlist) at unit level
  HilStmtId l1 = loop(3, {stmt(4)});
  set_unit(proc(p_, 1, {stmt(2), l1}, 6));
  OptionsUpdate(1, 1);
  MsgLstTree(1, l1, 0);
  MsgIssueVal(20, l1, 1, 0);  // BLO
  MsgIssueVal(36, l1, 1, 0);  // UNR
  MsgIssueVal(36, l1, 1, 0);  // the same again: one entry
  std::string out = listing([] { MsgIpaProcDone(); });
  EXPECT_NE(out.find("    3 | OPT-103: (R) Begin: L1(BLO UNR)   \n"), std::string::npos) << out;
}

}  // namespace

namespace {

// An inline bracket as the inliner leaves it: START_INLINE with the
// callee's variable map and a copy of its option area, then END_INLINE.
HilStmtId bracket_pragma(uint32_t kind, HilDescId var_map, HilDescId options) {
  uint32_t n = kind == PRAGMA_KIND_START_INLINE ? 2 : 0;
  HilStmtId s = hilCreatePragmaStmt(SRC_KIND_F_PRAGMA, kind, n);
  uint32_t* spec = hilTail(reinterpret_cast<HilPragmaStmt*>(hilStmt(s.raw())));
  if (n) {
    spec[0] = PRAGMA_KEYWORD_OPTIONS;
    spec[1] = options.raw();
    spec[2] = PRAGMA_KEYWORD_VAR_MAP;
    spec[3] = var_map.raw();
  }
  return s;
}

TEST_F(OptScope, InlineBracketTakesTheCalleesOptions) {
  HilDescId map = hilCreateVarMapDesc(0);
  HilDescId opts = hilCreateOptionsDesc();
  uint8_t* area = reinterpret_cast<uint8_t*>(hilDesc(opts.raw())) + 8;
  memcpy(area, hilComP->UnitOptions, 528);
  // Option offsets count from 1336, the start of the option area, so 1672 is byte 336 of the copy.
  // The rest equals the caller's options, which leaves fuse as the one difference.
  area[1672 - 1336] |= 1u << 5;  // the callee was compiled with fuse off
  HilStmtId open = at(bracket_pragma(PRAGMA_KIND_START_INLINE, map, opts), 3);
  HilStmtId in = stmt(4);
  HilStmtId close = at(bracket_pragma(PRAGMA_KIND_END_INLINE, HilDescId(), HilDescId()), 5);
  HilStmtId after = stmt(6);
  set_unit(proc(p_, 1, {stmt(2), open, in, close, after}, 7));
  EXPECT_EQ(fuse(in), 0);
  uint32_t index = 0;
  EXPECT_EQ(OptionBoolIndex(OPTKW_asti_ininline, in, &index), 1);
  EXPECT_EQ(index, open.raw());
  EXPECT_EQ(fuse(after), 1);
  EXPECT_EQ(OptionBoolIndex(OPTKW_asti_ininline, after, &index), 0);
}

}  // namespace

namespace {

// Reads a 32-bit option word by its offset, counted from 1336. memcpy avoids reading the bytes
// through an int32_t pointer, which would raise alignment and aliasing problems.
int32_t word_at(int32_t offset) {
  int32_t v;
  memcpy(&v, hilComP->UnitOptions + (offset - 1336), 4);
  return v;
}

TEST_F(OptScope, MachineModelAndLevelDependentValues) {
  set_unit(proc(p_, 1, {stmt(2)}, 3));
  set_word(1696, 3);
  // The update writes derived values back into the unit's option area, where word_at finds them.
  // They do not follow a changed word by themselves, so the update is called again after the
  // second set of changes.
  OptionsUpdate(0, 0);
  EXPECT_EQ(word_at(1708), 1);
  EXPECT_EQ(word_at(1640), 4);
  EXPECT_EQ(OptionBool(58, HilStmtId(0)), 0);  // reorderint
  EXPECT_EQ(OptionInt(114, HilStmtId(0)), 3);
  set_word(1696, 4);
  set_bit(1860, 3);  // the tuning was given
  set_word(1404, 1);
  set_word(1624, 512);
  OptionsUpdate(0, 0);
  EXPECT_EQ(OptionBool(58, HilStmtId(0)), 1);
  EXPECT_EQ(word_at(1640), 5);
  EXPECT_EQ(OptionInt(106, HilStmtId(0)), 256);  // dcachelinesize of model 2
  EXPECT_EQ(OptionInt(98, HilStmtId(0)), 1024 * 512 / 1024);  // avdcachelines
}

}  // namespace
