// The alias sets (pruning at ten, the collapse of the eleventh deref
// alias), the reference-alias closure on small call graphs, the level-0
// alias query on a unit with an EQUIVALENCE group, the "all variables"
// answers, the alias-line printers and the segment graph's shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hil_fixture.h"
#include "opt/analyze/analias.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/anaset.h"
#include "opt/analyze/ancfg.h"
#include "opt/astidrvr.h"

namespace {

// Takes the procedure first, although AliasID stores the dictionary number first: id(7, 30) builds
// {30, 7, 0, 4}. The defaults describe a four-byte item at offset 0.
AliasID id(int32_t proc, int32_t dict, uint32_t offset = 0, uint32_t extent = 4) { return {dict, proc, offset, extent}; }

// A node's successor depends on whose chain is being walked, so x must be the id that r was found
// for. A null range counts as 0.
int chain_length(RangeNode* r, const AliasID& x) {
  int n = 0;
  for (RefNode* node = r ? r->list : nullptr; node; node = find_next_ref_alias(node, &x)) ++n;
  return n;
}

// Gives each test one empty set in the LT_ASTI_I lifetime. Sets are not freed one by one: a test
// may make more of them in the same lifetime, and TearDown releases them together.
class AliasSets : public HilUnit {
 protected:
  AliasSet* set = nullptr;
  void SetUp() override {
    HilUnit::SetUp();
    set = new_alias_set(LT_ASTI_I);
  }
  void TearDown() override {
    // Must run before the base class takes the unit down. It also releases the second sets that
    // some tests create.
    qrlfreeLifetime(LT_ASTI_I, 0, __FILE__, __LINE__);
    HilUnit::TearDown();
  }
};

TEST_F(AliasSets, DictIdsShareBucketsAndDuplicatesAddNothing) {
  // The numbers 5, 105 and -5 are picked to meet in bucket 5: the sign does not count and 105
  // wraps round. The walk below therefore finds three headers, one for each id.
  AliasID a = id(1, 5), b = id(1, 105), c = id(1, -5);
  EXPECT_EQ(add_ref_alias(set, &a, &b, -1, MAY_ALIAS), 1);
  EXPECT_EQ(add_deref_alias(set, &c, &a, DIRECT_DEREF, -1, 1), 1);
  int in_bucket = 0;
  for (DictHeaderNode* d = set->bucket[5]; d; d = d->next) ++in_bucket;
  EXPECT_EQ(in_bucket, 3);
  // A result of 0 means that nothing was added. The alias is symmetric, so giving the pair the
  // other way round is a duplicate too, and a's chain keeps its single node.
  EXPECT_EQ(add_ref_alias(set, &a, &b, -1, MAY_ALIAS), 0);
  EXPECT_EQ(add_ref_alias(set, &b, &a, -1, MAY_ALIAS), 0);
  EXPECT_EQ(chain_length(find_alias_range(set, &a), a), 1);
  EXPECT_EQ(ref_alias_exists_between(set, &a, &b, ANY_ALIAS), 1);
  // The kind asked for matters: the pair was entered as a may alias, so ANY_ALIAS finds it and
  // MUST_ALIAS does not.
  EXPECT_EQ(ref_alias_exists_between(set, &a, &b, MUST_ALIAS), 0);
}

TEST_F(AliasSets, TheEleventhMayAliasPrunesTheMostFrequentPartnerAndSummarises) {
  AliasID r = id(1, 20);
  std::vector<AliasID> partners;
  // Six partners in procedure 7 (30 to 35) and one in each of the procedures 8 to 11 make exactly
  // ten, the most that are kept singly. Procedure 7 is thus the clear most frequent one, which
  // freq_proc must show before the eleventh alias arrives.
  for (int k = 0; k < 6; ++k) partners.push_back(id(7, 30 + k));
  for (int k = 0; k < 4; ++k) partners.push_back(id(8 + k, 40 + k));
  for (const AliasID& p : partners) ASSERT_EQ(add_ref_alias(set, &r, &p, 3, MAY_ALIAS), 1);
  RangeNode* range = find_alias_range(set, &r);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(chain_length(range, r), 10);
  EXPECT_EQ(range->freq_proc, 7);
  AliasID extra = id(9, 60);
  // This alias is the one over the limit. It belongs to procedure 9, so the pruning has to go by
  // the frequencies on the chain and not by the procedure of the newcomer.
  EXPECT_EQ(add_ref_alias(set, &r, &extra, 3, MAY_ALIAS), 1);
  // The six of procedure 7 went; four stay, with the two summaries of 7.
  int kept = 0, summaries = 0;
  for (RefNode* n = range->list; n; n = find_next_ref_alias(n, &r)) {
    AliasID* p = ref_alias_partner(n, &r);
    // Holds when no single variable of procedure 7 is left on the chain: a partner from 7 has to
    // be a summary.
    EXPECT_NE(p->proc_id == 7 && !alias_id_is_summary(p), true);
    if (alias_id_is_summary(p)) {
      ++summaries;
      EXPECT_EQ(p->proc_id, 7);
    } else {
      ++kept;
    }
  }
  // The four are the partners in procedures 8 to 11. The new alias is looked up from the side of
  // extra instead, further down.
  EXPECT_EQ(kept, 4);
  EXPECT_EQ(summaries, 2);
  // The partners keep their own side; the new one lists r.
  EXPECT_EQ(ref_alias_exists_between(set, &partners[0], &r, ANY_ALIAS), 1);
  EXPECT_EQ(ref_alias_exists_between(set, &extra, &r, ANY_ALIAS), 1);
  // A later alias of procedure 7 is covered by the summary.
  AliasID again = id(7, 99);
  EXPECT_EQ(add_ref_alias(set, &r, &again, 3, MAY_ALIAS), 0);
}

TEST_F(AliasSets, MustAliasesAreNeverPrunedNorCounted) {
  AliasID r = id(1, 20);
  // Fifteen is past the limit of ten for may aliases, so a must alias that was counted would
  // already start the pruning here.
  for (int k = 0; k < 15; ++k) {
    AliasID p = id(7, 30 + k);
    ASSERT_EQ(add_ref_alias(set, &r, &p, -1, MUST_ALIAS), 1);
  }
  RangeNode* range = find_alias_range(set, &r);
  EXPECT_EQ(chain_length(range, r), 15);
  // The count covers may aliases only, so it stays at 0 while the chain holds 15 nodes. That is
  // why ten may aliases can follow and bring the chain to 25 with nothing removed.
  EXPECT_EQ(range->count, 0);
  // Ten may aliases still fit beside them.
  for (int k = 0; k < 10; ++k) {
    AliasID p = id(8, 60 + k);
    ASSERT_EQ(add_ref_alias(set, &r, &p, -1, MAY_ALIAS), 1);
  }
  EXPECT_EQ(chain_length(range, r), 25);
}

TEST_F(AliasSets, TheEleventhDerefAliasCollapsesToAllVariables) {
  AliasID p = id(-1, 20);
  for (int k = 0; k < 10; ++k) {
    AliasID t = id(-1, 30 + k);
    // The last argument is a procedure number. It has no visible effect on these ten entries, but
    // it becomes the procedure of the all-variables target once the list collapses.
    ASSERT_EQ(add_deref_alias(set, &p, &t, DIRECT_DEREF, -1, 4), 1);
  }
  int n = 0;
  for (DerefNode* d = find_deref_list(set, &p); d; d = next_deref_node(d)) ++n;
  EXPECT_EQ(n, 10);
  AliasID eleventh = id(-1, 50);
  // The collapse replaces the ten entries and the new one by a single node. That node takes its
  // link, 7, and its procedure, 4, from this call.
  EXPECT_EQ(add_deref_alias(set, &p, &eleventh, DIRECT_DEREF, 7, 4), 1);
  DerefNode* d = find_deref_list(set, &p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->next, nullptr);
  EXPECT_EQ(d->target->dict_id, AID_ALL);
  EXPECT_EQ(d->target->proc_id, 4);
  EXPECT_EQ(d->link, 7);
  AliasID later = id(-1, 51);
  // Nothing is added, because a target of all variables already covers any later one.
  EXPECT_EQ(add_deref_alias(set, &p, &later, DIRECT_DEREF, -1, 4), 0);
}

TEST_F(AliasSets, LinePrinters) {
  AliasID s = id(2, 20, 0, 4), t = id(2, 21, 8, 4);
  // The values differ on purpose so that each can be told apart in the line: target offset 8, link
  // 7 (printed as cs#7) and procedure 2.
  ASSERT_EQ(add_deref_alias(set, &s, &t, DIRECT_DEREF, 7, 2), 1);
  std::string out = listing([&] {
    print_deref_alias(&s, find_deref_list(set, &s), 3);
    print_deref_alias(&s, nullptr, 3);
  });
  EXPECT_EQ(out, "<*2.--(20)[0,4], 2.--(21)[8,4], cs#7, DIRECT_DEREF>\nDeref alias is NULL\n");
  // A set holds deref or reference facts of an id, not both.
  AliasID a = id(2, 20, 0, 4), b = id(2, 22, 0, 4), c = id(5, 23, 0, 4);
  EXPECT_EQ(add_ref_alias(set, &a, &b, -1, MUST_ALIAS), 0);
  // The reference facts need a set of their own, since the id of a already has a deref fact in the
  // first one.
  AliasSet* refs = new_alias_set(LT_ASTI_I);
  ASSERT_EQ(add_ref_alias(refs, &a, &b, -1, MUST_ALIAS), 1);
  ASSERT_EQ(add_ref_alias(refs, &a, &c, 9, MAY_ALIAS), 1);
  out = listing([&] {
    RangeNode* r = find_alias_range(refs, &a);
    for (RefNode* n = r->list; n; n = find_next_ref_alias(n, &a)) print_ref_alias(n, 4);
  });
  // The alias between procedures 2 and 5 is not printed.
  EXPECT_EQ(out, "<(2.--(20),0,4), (2.--(22),0,4) ----,  Must>\n");
}

// ---------------------------------------------------------------------------
// The closure.

RefCgArg arg(uint32_t flags, AliasID actual, AliasID dummy) {
  // A call-graph argument holds the procedure before the dictionary number for both actual and
  // dummy, the reverse of AliasID. It has no room for offset or extent, so the closure tests build
  // their ids with 0 for both.
  return {flags | ARG_HAS_ESD, actual.proc_id, actual.dict_id, dummy.proc_id, dummy.dict_id};
}

TEST_F(AliasSets, ClosureBindsDummiesOfTheSameActualAndGlobals) {
  // main (1) calls s (2) at call site 4 with x, y, x, and a COMMON global g.
  AliasID x = id(1, 20, 0, 0), y = id(1, 21, 0, 0), g = id(0, 3, 0, 0);
  AliasID f1 = id(2, 30, 0, 0), f2 = id(2, 31, 0, 0), f3 = id(2, 32, 0, 0), f4 = id(2, 33, 0, 0);
  RefCallGraph cg;
  cg.node_order = {1, 2};
  // The edge reads caller 1, callee 2, call site 4, flags 0, then the bindings. Since x is bound
  // to both f1 and f3, those two must alias; f2 gets y and stays apart. A global aliases the dummy
  // it is passed to directly, hence g with f4.
  cg.edges.push_back({1, 2, 4, 0, {arg(0, x, f1), arg(0, y, f2), arg(0, x, f3), arg(ARG_IS_GLOBAL, g, f4)}});
  ref_alias_fixpoint(set, cg);
  EXPECT_EQ(ref_alias_exists_between(set, &f1, &f3, MAY_ALIAS), 1);
  EXPECT_EQ(ref_alias_exists_between(set, &f1, &f2, ANY_ALIAS), 0);
  EXPECT_EQ(ref_alias_exists_between(set, &g, &f4, MAY_ALIAS), 1);
  RangeNode* r = find_alias_range(set, &f1);
  ASSERT_NE(r, nullptr);
  // The alias carries the call site that caused it, the third value of the edge.
  EXPECT_EQ(r->list->value, 4);
  // Call sites flagged out of the closure give nothing.
  AliasSet* other = new_alias_set(LT_ASTI_I);
  cg.edges[0].flags = CS_NO_CLOSURE_1;
  // The result is the number of steps, and the step that finds nothing new is counted, so a
  // closure without usable edges returns 1 and not 0.
  EXPECT_EQ(ref_alias_fixpoint(other, cg), 1);
  EXPECT_EQ(ref_alias_exists_between(other, &f1, &f3, ANY_ALIAS), 0);
}

TEST_F(AliasSets, ClosurePassesAliasesOfDummiesDownTheChain) {
  // main (1) calls s1 (2) with x twice; s1 passes a and b on to s2 (3).
  // s2 comes first in the node list, so its dummies alias in the second
  // step.
  AliasID x = id(1, 20, 0, 0), a = id(2, 30, 0, 0), b = id(2, 31, 0, 0), c = id(3, 40, 0, 0), d = id(3, 41, 0, 0);
  RefCallGraph cg;
  cg.node_order = {3, 1, 2};
  cg.edges.push_back({1, 2, 5, 0, {arg(0, x, a), arg(0, x, b)}});
  // ARG_IS_PARM marks an actual that is itself a dummy of the caller. An alias of a and b in s1
  // can then be carried on to c and d.
  cg.edges.push_back({2, 3, 6, 0, {arg(ARG_IS_PARM, a, c), arg(ARG_IS_PARM, b, d)}});
  // Step one meets s2 while a and b are still unrelated, then aliases a and b because both receive
  // x. Step two meets s2 again and aliases c and d. Step three changes nothing and ends the loop.
  int steps = ref_alias_fixpoint(set, cg);
  EXPECT_EQ(ref_alias_exists_between(set, &a, &b, MAY_ALIAS), 1);
  EXPECT_EQ(ref_alias_exists_between(set, &c, &d, MAY_ALIAS), 1);
  EXPECT_EQ(steps, 3);  // the last step adds nothing
  AliasSet* empty = new_alias_set(LT_ASTI_I);
  RefCallGraph none;
  none.node_order = {1};
  EXPECT_EQ(ref_alias_fixpoint(empty, none), 1);
}

// ---------------------------------------------------------------------------
// The level-0 query on a unit: an EQUIVALENCE group EQ holding x and y
// (scalars at 0), arr (16 bytes at 0), z (a scalar at 8, inside arr) and w
// (at 16); and a local scalar l outside the group.

class AliasQuery : public HilUnit {
 protected:
  HilDictId eq, x, y, arr, z, w, l;
  uint32_t set_index = 0;
  // Makes a variable that lies in the group at the given byte offset. It stores eq as the owner,
  // so eq must have been created before the first call.
  HilDictId member(const char* name, int rank, uint32_t size, uint32_t offset) {
    HilDictId v = hilCreateVarNamed(DT_SHORT_FLOAT, rank, size, CLASS_AUTO, name, 0);
    hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
    hilVar(v.raw())->Owner = eq.raw();
    hilVar(v.raw())->Offset = offset;
    return v;
  }
  void SetUp() override {
    HilUnit::SetUp();
    // Alias state belongs to the unit and outlasts a query: after a fault every later query is
    // answered with all variables. Without this reset one test could spoil the answers of the
    // next.
    AliasUnitReset();
    eq = hilCreateVarNamed(DT_EQUIVALENCE, 0, 20, CLASS_AUTO, "EQ_1", 0);
    x = member("x", 0, 4, 0);
    y = member("y", 0, 4, 0);
    arr = member("arr", 1, 16, 0);
    z = member("z", 0, 4, 8);
    w = member("w", 0, 4, 16);
    l = hilCreateVarNamed(DT_SHORT_FLOAT, 0, 4, CLASS_AUTO, "l", 0);
    // One alias set lists all six items. Each variable points to a class of its own whose single
    // member is that set, so a query goes from variable to class to set. The order of the array
    // below is also the order of the answers and of the printed members.
    HilAliasId s = hilCreateAlias(ALIAS_KIND_SET, 6);
    uint32_t* m = hilAliasMembers(hilAlias(s.raw()));
    HilDictId all[] = {eq, x, y, arr, z, w};
    for (int k = 0; k < 6; ++k) m[k] = all[k].raw();
    for (HilDictId v : all) {
      HilAliasId c = hilCreateAlias(ALIAS_KIND_CLASS, 1);
      hilAliasMembers(hilAlias(c.raw()))[0] = s.raw();
      hilVar(v.raw())->AliasSet = c.raw();
    }
    // Kept so that a test can damage the shared set after it has been built.
    set_index = s.raw();
  }
  void TearDown() override {
    qrlfreeLifetime(LT_ASTI_I, 0, __FILE__, __LINE__);
    HilUnit::TearDown();
  }
  struct Ans {
    int32_t dict;
    int must;
  };
  // Collects the answers to one query. init_alias_info gives their number and next_alias hands
  // them out one at a time; the loop must stop at that number, because one call more is treated as
  // a fault and changes the answers for the rest of the unit.
  std::vector<Ans> ask(HilDictId v, int level = 0) {
    AliasID r{(int32_t)v.raw(), -1, 0, 0};
    int n = init_alias_info(1, &r, level);
    std::vector<Ans> out;
    for (int k = 0; k < n; ++k) {
      int must = -1, value = 0;
      AliasID* a = next_alias(&must, &value);
      EXPECT_NE(a, nullptr);
      if (a) out.push_back({a->dict_id, must});
    }
    return out;
  }
};

TEST_F(AliasQuery, EquivalencedScalarsMustAliasAndArraysMayAlias) {
  // x and y both cover bytes 0 to 3 exactly, which makes a must alias. The array covers bytes 0 to
  // 15, so it overlaps x without matching it and is only a may alias. The group variable itself is
  // not among the answers.
  auto a = ask(x);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].dict, (int32_t)y.raw());
  EXPECT_EQ(a[0].must, 1);
  EXPECT_EQ(a[1].dict, (int32_t)arr.raw());
  EXPECT_EQ(a[1].must, 0);
  // z lies inside arr at another offset: a may alias of arr only; w
  // shares nothing.
  auto b = ask(z);
  // z covers bytes 8 to 11, clear of x and y but inside arr. w starts at byte 16, just past the
  // end of arr, so even its nearest neighbour does not overlap it.
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].dict, (int32_t)arr.raw());
  EXPECT_EQ(b[0].must, 0);
  EXPECT_TRUE(ask(w).empty());
  EXPECT_TRUE(ask(l).empty());
  // The answer carries the variable's offset and extent.
  AliasID r{(int32_t)z.raw(), -1, 0, 0};
  // The query also writes to its argument: r goes in with offset and extent 0 and comes back with
  // 8 and 4, the place of z in the group.
  ASSERT_EQ(init_alias_info(1, &r, 0), 1);
  EXPECT_EQ(r.offset, 8u);
  EXPECT_EQ(r.extent, 4u);
  int must = 0, value = 0;
  AliasID* got = next_alias(&must, &value);
  EXPECT_EQ(got->offset, 0u);
  EXPECT_EQ(got->extent, 16u);
  EXPECT_EQ(got->proc_id, -1);
  EXPECT_EQ(value, -1);
}

TEST_F(AliasQuery, FaultsAnswerAllVariablesForTheUnitAndGoOn) {
  // One answer more than counted: reported, and the answer is every
  // variable.
  AliasID r{(int32_t)x.raw(), -1, 0, 0};
  // x has two aliases, so the next two calls use up the list and the third one is the fault under
  // test.
  ASSERT_EQ(init_alias_info(1, &r, 0), 2);
  int must = 0, value = 0;
  next_alias(&must, &value);
  next_alias(&must, &value);
  // The error report goes to standard output and not to the listing, so it is captured here and
  // not with the listing helper.
  testing::internal::CaptureStdout();
  AliasID* a = next_alias(&must, &value);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("*** Alias Analysis Error ***** get_next_alias():\n No more aliases are on the list"),
            std::string::npos);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->dict_id, AID_ALL);
  // Every later query of the unit answers every variable once.
  auto later = ask(w);
  // w has no alias in the test above. One answer here shows that the fault affects the whole unit
  // and not just the variable that met it.
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].dict, AID_ALL);
  EXPECT_EQ(later[0].must, 0);
}

TEST_F(AliasQuery, AnUnknownAliasKindIsReported) {
  // The damaged set is shared by the whole group, so the query on x reaches it through x's class.
  // It is noticed while the aliases are being counted, which leaves a single all-variables answer.
  hilAlias(set_index)->ALIAS_KIND = 7;
  testing::internal::CaptureStdout();
  auto a = ask(x);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("count_fe_alias_set():\n Unknown Alias Kind"), std::string::npos);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].dict, AID_ALL);
}

TEST_F(AliasQuery, NoReferenceAndNoPointerOperationsAnswerAll) {
  testing::internal::CaptureStdout();
  // A null reference still gives a count of 1. The trace line goes to the listing and the error
  // report to standard output, so both are captured at once.
  std::string trace = listing([&] { EXPECT_EQ(init_alias_info(1, nullptr, 0), 1); });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace, "init_alias_info called with NULL AliasID ref ptr ID\n");
  EXPECT_NE(out.find("init_alias_info():"), std::string::npos);
}

TEST_F(AliasQuery, LevelOneWithoutPointerOperationsIsOneAllAnswer) {
  auto a = ask(x, 1);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].dict, AID_ALL);
  EXPECT_EQ(a[0].must, 0);
  // l has no aliases at level 0. Here it gets the widest answer, since the levels above 0 depend
  // on pointer information and the Analyzer has not run for this unit.
  auto b = ask(l, 2);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].dict, AID_ALL);
}

TEST_F(AliasQuery, FullAliasInfoListsTheMembersOfEachSet) {
  std::string out = listing([] { dump_full_alias_info(); });
  // The heading is 16 characters and a newline, which gives the 17.
  EXPECT_EQ(out.substr(0, 17), "Full Alias Info:\n");
  EXPECT_NE(out.find("-------------------------------------\nItem: x aliased with:\nMembers=(EQ_1, x, y, arr, z, w))\n"),
            std::string::npos);
  // l belongs to no alias set, so the dump must leave it out.
  EXPECT_EQ(out.find("Item: l "), std::string::npos);
}

TEST_F(AliasQuery, AfterTheInterproceduralAnalysisTheGlobalSetAnswers) {
  AliasSet* set = new_alias_set(LT_ASTI_I);
  // l lies outside the group, so the front end's sets have nothing to say about it and an answer
  // can only come from the global set.
  AliasID ax = id(5, (int32_t)l.raw(), 0, 4), aw = id(5, (int32_t)w.raw(), 16, 4), elsewhere = id(6, 40, 0, 4);
  ASSERT_EQ(add_ref_alias(set, &ax, &aw, 3, NO_DEREF_ALIAS), 1);
  ASSERT_EQ(add_ref_alias(set, &ax, &elsewhere, 3, MAY_ALIAS), 1);
  AnState.CurAliasSet = set;
  AliasIpaRefComplete = 1;
  AliasID r{(int32_t)l.raw(), 5, 0, 0};
  // One answer is expected although l has two partners in the set: the one in procedure 6 is not
  // reported for a query in procedure 5.
  int n = init_alias_info(1, &r, 0);
  int must = 1, value = 0;
  AliasID* a = n == 1 ? next_alias(&must, &value) : nullptr;
  // The globals are put back before the first assertion on the result. A failing ASSERT returns
  // from the test at once and would otherwise leave them set for the tests that follow.
  AliasIpaRefComplete = 0;
  AnState.CurAliasSet = nullptr;
  ASSERT_EQ(n, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->dict_id, (int32_t)w.raw());
  EXPECT_EQ(a->proc_id, 5);
  EXPECT_EQ(must, 0);
  EXPECT_EQ(value, 3);
}

// Inlining brought l into procedure 5 from procedure 9 along edge 3,
// where it is 9's entry 30; 9's 31 came back as w, its 32 did not.
namespace fake_inline {
// Both are filled in by the test, because the dictionary numbers of l and w are known only once
// the unit has been built.
int32_t caller_own = 0, back = 0;
// Entries up to this count are a procedure's own. With caller_own set to one less than l, l is the
// first entry that inlining added to procedure 5, while 30 to 32 are well within the 100 of
// procedure 9.
int32_t own(int32_t proc) { return proc == 5 ? caller_own : proc == 9 ? 100 : 0; }
int32_t edge(int32_t proc, int32_t k) { return proc == 5 && k == 0 ? 3 : 0; }
int32_t callee(int32_t e) { return e == 3 ? 9 : 0; }
// Direction 1 goes from caller to callee and turns l into 30. The other direction goes back and
// turns 31 into w. A result of 0 means no counterpart, which is the case for 32.
int32_t trans(int32_t e, int32_t dict, int direction) {
  if (e != 3) return 0;
  if (direction == 1) return dict == caller_own + 1 ? 30 : 0;
  return dict == 31 ? back : 0;
}
}  // namespace fake_inline

TEST_F(AliasQuery, AReferenceInlinedFromACalleeIsAnsweredThereAndMovedBack) {
  fake_inline::caller_own = (int32_t)l.raw() - 1;
  fake_inline::back = (int32_t)w.raw();
  hilVar(l.raw())->Flags &= ~HV_IsCompilerTemp;
  AliasIpaHooks hooks{};
  hooks.OwnDictCount = fake_inline::own;
  hooks.InlinedEdge = fake_inline::edge;
  hooks.EdgeCallee = fake_inline::callee;
  hooks.DiTransLookup = fake_inline::trans;
  AliasSet* set = new_alias_set(LT_ASTI_I);
  AliasID c30 = id(9, 30, 0, 4), c31 = id(9, 31, 0, 4), c32 = id(9, 32, 0, 4);
  ASSERT_EQ(add_ref_alias(set, &c30, &c31, 4, MAY_ALIAS), 1);
  ASSERT_EQ(add_ref_alias(set, &c30, &c32, 4, MAY_ALIAS), 1);
  // hooks is a local variable, so the global pointer is set only after the last ASSERT that could
  // leave the test early, and it is cleared again before the test ends.
  AliasIpa = &hooks;
  AnState.CurAliasSet = set;
  AliasIpaRefComplete = 1;
  AliasID r{(int32_t)l.raw(), 5, 0, 0};
  int n = init_alias_info(1, &r, 0);
  std::vector<std::pair<int32_t, int32_t>> got;
  for (int k = 0; k < n; ++k) {
    int must = 1, value = 0;
    if (AliasID* a = next_alias(&must, &value)) got.push_back({a->proc_id, a->dict_id});
  }
  AliasIpaRefComplete = 0;
  AnState.CurAliasSet = nullptr;
  AliasIpa = nullptr;
  // 31 is w of the query's procedure again; 32 stays the callee's.
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{5, (int32_t)w.raw()}, {9, 32}}));
}

TEST_F(AliasQuery, ReferenceAliasesByProcedure) {
  AliasSet* set = new_alias_set(LT_ASTI_I);
  AliasID ax = id(1, (int32_t)x.raw(), 0, 4), ay = id(1, (int32_t)y.raw(), 0, 4), other = id(2, 50, 0, 4);
  ASSERT_EQ(add_ref_alias(set, &ax, &ay, -1, MUST_ALIAS), 1);
  ASSERT_EQ(add_ref_alias(set, &ax, &other, 6, MAY_ALIAS), 1);
  // The second node has no procedure of its own.
  std::string out = listing([&] { dump_alias_sets_by_proc(set, {{1, 0, unit_}, {3, 1, unit_}}); });
  std::string xs = std::to_string(x.raw()), ys = std::to_string(y.raw());
  // The same line is expected twice because the alias is listed once under x and once under y. The
  // alias of x with procedure 2 does not appear under either.
  std::string line = "<(1.x(" + xs + "),0,4), (1.y(" + ys + "),0,4) ----,  Must>\n";
  EXPECT_EQ(out, "\nDumping AliasSet for Proc #1 \n"
                 "reference aliases (including NO_DEREF) for 1.x(" + xs + "), 0, 4:\n" + line +
                 "reference aliases (including NO_DEREF) for 1.y(" + ys + "), 0, 4:\n" + line + "\n\n");
}

// ---------------------------------------------------------------------------
// Segment graphs.

class SegmentGraphs : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    lt = qrlCreateLifetime(4096, __FILE__, __LINE__);
  }
  void TearDown() override {
    qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
    HilUnit::TearDown();
  }
  int32_t lt = 0;
  // A member and not a local of build, so that the array handed to the graph builder lives as long
  // as the test.
  std::vector<int32_t> seglist;
  // Builds the segment graph of a flow graph with blocks 1 to n, where 1 is the entry and n the
  // exit. texts[a] holds the texts of block a; entry 0 is unused and missing entries at the end
  // count as empty.
  SEGinfo* build(int n, std::vector<std::pair<int, int>> edges, std::vector<std::vector<int32_t>> texts) {
    DIRECTED_GRAPH* d = DgraphCreate(n, n, 2 * n + 2, sizeof(CFG_NODE), sizeof(CFG_EDGE), lt);
    for (auto [a, b] : edges) *static_cast<CFG_EDGE*>(DgraphAddEdge(d, a, b, nullptr)) = CFG_EDGE{0, 0, 0, BR_NEXTSTMT, 0};
    d->entry_node = 1;
    d->user_node = n;
    DOM_RESULT fwd{nullptr, nullptr};
    // The dominator tree has to be there first, as the segment graph is built from its root.
    AnDom(d, 1, 1, n, &fwd);
    texts.resize((size_t)n + 1);
    // The first n + 2 slots are an index and the texts follow. Block a owns the positions from
    // seglist[a] up to, but not including, seglist[a + 1]. With n = 3 and three texts in block 3,
    // slots 1 to 3 hold 5 and slot 4 holds 8, so blocks 1 and 2 are empty and block 3 owns 5 to 7.
    seglist.assign((size_t)n + 2, 0);
    for (int a = 1; a <= n; ++a) {
      seglist[(size_t)a] = (int32_t)seglist.size();
      for (int32_t t : texts[(size_t)a]) seglist.push_back(t);
    }
    // Closes the range of the last block, so it must come after every text has been added. The
    // address of the array is also taken only after that, because push_back may move it.
    seglist[(size_t)n + 1] = (int32_t)seglist.size();
    return build_segment_graph(d, fwd.root, seglist.data(), lt);
  }
  // The text nodes' texts in node order, and the sources of a node's in-edges.
  static std::vector<int32_t> in_from(SEGinfo* s, int32_t node) {
    std::vector<int32_t> out;
    // Edge 0 ends the chain. The sources come in chain order, which the tests of merge nodes do
    // not rely on.
    for (int32_t e = s->nodes[node].firstIn; e; e = s->edges[e].nextIn) out.push_back(s->edges[e].from);
    return out;
  }
};

TEST_F(SegmentGraphs, StraightLineIsOneChain) {
  SEGinfo* s = build(3, {{1, 2}, {2, 3}}, {{}, {}, {11, 12, 13}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->numMerge, 0);
  // Two nodes exist even without any text, so the three texts become nodes 3 to 5.
  EXPECT_EQ(s->numNodes, 5);
  EXPECT_EQ(s->numEdges, 3);
  EXPECT_EQ(s->nodes[3].blockOrText, 11);
  EXPECT_EQ(in_from(s, 3), std::vector<int32_t>{1});
  EXPECT_EQ(in_from(s, 4), std::vector<int32_t>{3});
  EXPECT_EQ(in_from(s, 5), std::vector<int32_t>{4});
}

TEST_F(SegmentGraphs, BranchesMeetAtAMergeNode) {
  // 1 -> 2, 3 -> 4: a text in each branch and one after the join.
  SEGinfo* s = build(5, {{1, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 5}}, {{}, {}, {21}, {31}, {41}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->numMerge, 1);
  ASSERT_TRUE(s->nodes[3].flag & SEG_MERGE);
  EXPECT_EQ(s->nodes[3].blockOrText, 4);
  // Merge nodes are numbered before texts: the join is node 3 and the texts take 4 to 6. The five
  // edges are two out of node 1, two into the merge node and one from it to text 41.
  EXPECT_EQ(s->numNodes, 6);
  EXPECT_EQ(s->numEdges, 5);
  std::vector<int32_t> from = in_from(s, 3);
  ASSERT_EQ(from.size(), 2u);
  for (int32_t f : from) {
    int32_t t = s->nodes[f].blockOrText;
    EXPECT_TRUE(t == 21 || t == 31);
  }
  // The text after the join chains behind the merge node.
  for (int32_t k = 4; k <= s->numNodes; ++k)
    if (s->nodes[k].blockOrText == 41) {
      EXPECT_EQ(in_from(s, k), std::vector<int32_t>{3});
    }
}

TEST_F(SegmentGraphs, ALoopHeaderMergesThePreheaderAndTheBody) {
  // 1 -> 2 (header) -> 3 (body) -> 2; 2 -> 4.  A text in the body.
  SEGinfo* s = build(4, {{1, 2}, {2, 3}, {3, 2}, {2, 4}}, {{}, {}, {}, {31}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->numMerge, 1);
  EXPECT_EQ(s->nodes[3].blockOrText, 2);
  std::vector<int32_t> from = in_from(s, 3);
  ASSERT_EQ(from.size(), 2u);
  // One edge enters from node 1 and the other comes round from the text in the body. Either order
  // is accepted.
  EXPECT_TRUE((from[0] == 1 && s->nodes[from[1]].blockOrText == 31) ||
              (from[1] == 1 && s->nodes[from[0]].blockOrText == 31));
}

TEST_F(SegmentGraphs, WithoutTextsTheGraphHasTwoNodes) {
  // The empty list is padded, so each block has an empty range.
  SEGinfo* s = build(3, {{1, 2}, {2, 3}}, {});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->numNodes, 2);
  EXPECT_EQ(s->numEdges, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pointer targets on a procedure the Analyzer has built its control
// structures for.

#include "hil/hilutil.h"
#include "opt_fixture.h"

namespace {

class PointerTargets : public OptUnit {
 protected:
  void SetUp() override {
    OptUnit::SetUp();
    AliasUnitReset();
  }
  void TearDown() override {
    // Releases the analysis before the base class takes away the unit it was built on.
    astifree();
    OptUnit::TearDown();
  }
  HilDictId var(const char* name, uint32_t type = DT_SHORT_FLOAT) {
    HilDictId v = hilCreateVarNamed(type, 0, 4, CLASS_AUTO, name, 0);
    hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
    return v;
  }
  HilStmtId eval(HilTextId t) { return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, t); }
  // rop decides what the right side means. OP_L_VAL takes the address of r, as in p => a; OP_R_VAL
  // takes the pointer value held in r, as in q => p.
  HilTextId ptr_assign(HilDictId l, uint32_t rop, HilDictId r) {
    return hilCreateTextV(OP_PTR_ASSIGN, DT_SHORT_FLOAT, ref(OP_L_VAL, l).raw(), ref(rop, r, DT_POINTER).raw());
  }
  // Reads the object p points to. The text names shadow as that object, so a test must set shadow
  // before its first call.
  HilTextId deref(HilDictId p) {
    return hilCreateTextV(OP_R_INDIRECT, DT_SHORT_FLOAT, shadow.raw(), ref(OP_R_VAL, p, DT_POINTER).raw());
  }
  HilTextId assign(HilDictId x, HilTextId rhs) {
    return hilCreateTextV(OP_ASSIGN, DT_SHORT_FLOAT, ref(OP_L_VAL, x).raw(), rhs.raw());
  }
  // Runs the control-structure build over the procedure.
  void analyse(std::vector<HilStmtId> body) {
    HilDictId s = procedure("s");
    HilStmtId enter = proc(s, 1, body, 99, SRC_KIND_F_SUBROUTINE);
    set_unit(enter);
    // The Analyzer wants both ends of the statement range, so the StNext chain is followed to its
    // last statement.
    uint32_t last = enter.raw();
    for (uint32_t k = enter.raw(); k; k = hilStmt(k)->StNext) last = k;
    Analyzer(enter.raw(), last, nullptr, AN_CONTROL_ONLY);
  }
  // Asks what p may point to at the text at, which must be part of the analysed body. must and
  // value start at 1 so that the expected zeros can only come from next_alias.
  std::vector<int32_t> targets(HilTextId at, HilDictId p, int level = 1, int32_t proc = -1) {
    AliasID r{(int32_t)p.raw(), proc, 0, 0};
    int n = init_alias_info(at.raw(), &r, level);
    std::vector<int32_t> out;
    for (int k = 0; k < n; ++k) {
      int must = 1, value = 1;
      AliasID* a = next_alias(&must, &value);
      EXPECT_EQ(must, 0);
      EXPECT_EQ(value, 0);
      if (a) out.push_back(a->dict_id);
    }
    return out;
  }
  HilDictId shadow;
};

TEST_F(PointerTargets, AssignmentsChainAndCallsMakeEveryVariable) {
  HilDictId p = var("p", DT_POINTER), q = var("q", DT_POINTER), r = var("r", DT_POINTER);
  HilDictId a = var("a"), x = var("x"), y = var("y");
  shadow = var("<p*>");
  HilDictId sub = procedure("sub");
  // use1 and use2 both read through q but stand on either side of the call. Each text is its own
  // query point, which is how one pointer can get two different answers.
  HilTextId use1 = deref(q), use2 = deref(q), use3 = deref(r);
  analyse({eval(ptr_assign(p, OP_L_VAL, a)), eval(ptr_assign(q, OP_R_VAL, p)), eval(assign(x, use1)),
           eval(assign(y, use3)), hilCreateEvalStmt(SRC_KIND_F_CALL, hilCreateTextV(OP_CALL, 0, sub.raw(), 0u, 0u, 0u)),
           eval(assign(y, use2))});
  ASSERT_NE(palias_segment_graph(), nullptr);
  // q => p after p => a: q reaches a.
  EXPECT_EQ(targets(use1, q), std::vector<int32_t>{(int32_t)a.raw()});
  EXPECT_EQ(targets(use1, p), std::vector<int32_t>{(int32_t)a.raw()});
  // r was never assigned: what it points to at entry is not known.
  EXPECT_EQ(targets(use3, r), std::vector<int32_t>{AID_ALL});
  // After a call of a user procedure q may point anywhere.
  EXPECT_EQ(targets(use2, q), std::vector<int32_t>{AID_ALL});
}

TEST_F(PointerTargets, MoreThanThreeHundredIdentifiersMakeEveryAnswerAll) {
  HilDictId p = var("p", DT_POINTER), a = var("a"), x = var("x");
  shadow = var("<p*>");
  std::vector<HilStmtId> body;
  // Each round makes two new variables, even though the names repeat. 160 rounds give 320
  // identifiers, past the limit of 300; the 100 rounds of the next test give 200 and stay below it
  // even with p, a and x.
  for (int k = 0; k < 160; ++k) {
    HilDictId pk = var("pk", DT_POINTER), tk = var("tk");
    body.push_back(eval(ptr_assign(pk, OP_L_VAL, tk)));
  }
  body.push_back(eval(ptr_assign(p, OP_L_VAL, a)));
  HilTextId use = deref(p);
  body.push_back(eval(assign(x, use)));
  analyse(body);
  EXPECT_EQ(targets(use, p), std::vector<int32_t>{AID_ALL});
}

TEST_F(PointerTargets, WithinTheLimitTheSameChainIsExact) {
  HilDictId p = var("p", DT_POINTER), a = var("a"), x = var("x");
  shadow = var("<p*>");
  std::vector<HilStmtId> body;
  for (int k = 0; k < 100; ++k) {
    HilDictId pk = var("pk", DT_POINTER), tk = var("tk");
    body.push_back(eval(ptr_assign(pk, OP_L_VAL, tk)));
  }
  body.push_back(eval(ptr_assign(p, OP_L_VAL, a)));
  HilTextId use = deref(p);
  body.push_back(eval(assign(x, use)));
  analyse(body);
  EXPECT_EQ(targets(use, p), std::vector<int32_t>{(int32_t)a.raw()});
}

TEST_F(PointerTargets, ALoopJoinsTheTargetsOfBothPaths) {
  // p => a; do: p => b; end do; x = *p: either target may reach the use.
  HilDictId p = var("p", DT_POINTER), a = var("a"), b = var("b"), x = var("x"), i = var("i", DT_LONG_INTEGER);
  shadow = var("<p*>");
  // The loop statement is created before its body because the closing exit statement refers to it.
  HilStmtId l = at(hilCreateLoopStmt(SRC_KIND_F_DO), 3);
  reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()))->BodyStmts =
      chain({eval(ptr_assign(p, OP_L_VAL, b)), hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, l)}).raw();
  auto* ls = reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()));
  ls->IndexVar = i.raw();
  ls->InitialVal = ref(OP_R_VAL, int_literal(1)).raw();
  ls->FinalVal = ref(OP_R_VAL, int_literal(3)).raw();
  ls->StepVal = ref(OP_R_VAL, int_literal(1)).raw();
  HilTextId use = deref(p);
  analyse({eval(ptr_assign(p, OP_L_VAL, a)), l, eval(assign(x, use))});
  ASSERT_NE(palias_segment_graph(), nullptr);
  // The path round the loop and the path from before it have to meet, which takes at least one
  // merge node.
  EXPECT_GE(palias_segment_graph()->numMerge, 1);
  EXPECT_EQ(targets(use, p), (std::vector<int32_t>{(int32_t)a.raw(), (int32_t)b.raw()}));
}

TEST_F(PointerTargets, EachAllocatedPointerGetsItsOwnSite) {
  HilDictId p = var("p", DT_POINTER), q = var("q", DT_POINTER), x = var("x");
  shadow = var("<p*>");
  // Both pointers are allocated by a single statement, so sites told apart only by statement would
  // come out equal in the last check.
  HilTextId list = hilCreateTextV(OP_COMMA, DT_SHORT_FLOAT, deref(p).raw(), deref(q).raw());
  HilTextId alloc = hilCreateText(0, OP_ALLOCATE);
  hilTxOpnds(hilText(alloc.raw()))[0] = list.raw();
  HilTextId use_p = deref(p), use_q = deref(q);
  analyse({eval(alloc), eval(assign(x, use_p)), eval(assign(x, use_q))});
  std::vector<int32_t> tp = targets(use_p, p), tq = targets(use_q, q);
  ASSERT_EQ(tp.size(), 1u);
  ASSERT_EQ(tq.size(), 1u);
  // An allocation site is answered with a negative number, which keeps it apart from the
  // dictionary numbers of variables.
  EXPECT_LT(tp[0], 0);
  EXPECT_LT(tq[0], 0);
  EXPECT_NE(tp[0], tq[0]);
}

// What the link step's pointer analysis would give, for procedure 5: its
// Entry set, and one call (edge 7) whose PGen set the test fills.
namespace fake_ipa {
AliasSet* entry = nullptr;
AliasSet* pgen = nullptr;
std::vector<int32_t> formals;
// Every range is taken to be procedure 5, which is how the analysis learns the current procedure.
int32_t proc_of_range(uint32_t, uint32_t) { return 5; }
int32_t call_edge(int32_t proc, uint32_t) { return proc == 5 ? 7 : 0; }
AliasSet* entry_set(int32_t proc) { return proc == 5 ? entry : nullptr; }
AliasSet* pgen_set(int32_t edge) { return edge == 7 ? pgen : nullptr; }
int is_formal(int32_t proc, int32_t dict) {
  return proc == 9 && std::find(formals.begin(), formals.end(), dict) != formals.end();
}
}  // namespace fake_ipa

class IpaPointerTargets : public PointerTargets {
 protected:
  void SetUp() override {
    PointerTargets::SetUp();
    lt = qrlCreateLifetime(4096, __FILE__, __LINE__);
    // The two sets live in a lifetime of their own, separate from what astifree releases.
    fake_ipa::entry = new_alias_set(lt);
    fake_ipa::pgen = new_alias_set(lt);
    fake_ipa::formals = {41};
    hooks.ProcOfRange = fake_ipa::proc_of_range;
    hooks.FindCallEdgeOfText = fake_ipa::call_edge;
    hooks.IpaEntrySet = fake_ipa::entry_set;
    hooks.IpaPGenSet = fake_ipa::pgen_set;
    hooks.IsFormal = fake_ipa::is_formal;
    AliasIpa = &hooks;
  }
  void TearDown() override {
    // The hooks go first, so that nothing in the teardown can call them. The sets they return are
    // freed last, after the analysis is gone and the current range has been cleared.
    AliasIpa = nullptr;
    PointerTargets::TearDown();
    AliasSetCurrentRange(0, 0);
    qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
  }
  void fact(AliasSet* set, HilDictId from, AliasID to) {
    AliasID f{(int32_t)from.raw(), 5, 0, 0};
    // An ASSERT in a helper leaves only the helper, so the test itself goes on after a failure
    // here.
    ASSERT_EQ(add_deref_alias(set, &f, &to, DIRECT_DEREF, -1, 5), 1);
  }
  AliasIpaHooks hooks{};
  int32_t lt = 0;
};

TEST_F(IpaPointerTargets, EntryAndCallFactsStandForAnythingWhereTheyCan) {
  HilDictId p = var("p", DT_POINTER), q = var("q", DT_POINTER), d = var("d", DT_POINTER), f = var("f", DT_POINTER);
  HilDictId a = var("a"), b = var("b"), x = var("x");
  // Makes d a dummy argument; it is given no entry fact, in contrast to p, q and f.
  hilVar(d.raw())->CLASS = CLASS_DUMMY_ARG;
  shadow = var("<p*>");
  // On entry p reaches a; q another procedure's variable (9.40); f that
  // procedure's dummy (9.41), which stands for what its callers passed.
  fact(fake_ipa::entry, p, AliasID{(int32_t)a.raw(), 5, 0, 4});
  fact(fake_ipa::entry, q, AliasID{40, 9, 0, 4});
  fact(fake_ipa::entry, f, AliasID{41, 9, 0, 4});
  // The call may point p at b.
  fact(fake_ipa::pgen, p, AliasID{(int32_t)b.raw(), 5, 0, 4});
  HilDictId sub = procedure("sub");
  // p and q are each read before and after the call, d and f only before it.
  HilTextId p1 = deref(p), q1 = deref(q), d1 = deref(d), f1 = deref(f), p2 = deref(p), q2 = deref(q);
  analyse({eval(assign(x, p1)), eval(assign(x, q1)), eval(assign(x, d1)), eval(assign(x, f1)),
           hilCreateEvalStmt(SRC_KIND_F_CALL, hilCreateTextV(OP_CALL, 0, sub.raw(), 0u, 0u, 0u)),
           eval(assign(x, p2)), eval(assign(x, q2))});
  EXPECT_EQ(AliasCurrentProc(), 5);
  EXPECT_EQ(targets(p1, p, 1, 5), std::vector<int32_t>{(int32_t)a.raw()});
  // 40 is a number in procedure 9's dictionary; the helper returns only the dictionary number and
  // drops the procedure.
  EXPECT_EQ(targets(q1, q, 1, 5), std::vector<int32_t>{40});
  // A pointer dummy the Entry set knows nothing of, and a pointer to a
  // dummy of another procedure, may point anywhere.
  EXPECT_EQ(targets(d1, d, 1, 5), std::vector<int32_t>{AID_ALL});
  EXPECT_EQ(targets(f1, f, 1, 5), std::vector<int32_t>{AID_ALL});
  // Across the call the targets are neither COMMON nor module storage:
  // the callee may have changed them through the pointer.
  EXPECT_EQ(targets(p2, p, 1, 5), std::vector<int32_t>{AID_ALL});
  EXPECT_EQ(targets(q2, q, 1, 5), std::vector<int32_t>{AID_ALL});
}

TEST_F(IpaPointerTargets, WithoutTheEntrySetTheEntryIsAnything) {
  HilDictId p = var("p", DT_POINTER), a = var("a"), x = var("x");
  shadow = var("<p*>");
  fact(fake_ipa::entry, p, AliasID{(int32_t)a.raw(), 5, 0, 4});
  // The fact about p is in the set, but the hook that would deliver it is gone. AliasIpa points at
  // this same structure, so the change takes effect without installing it again.
  hooks.IpaEntrySet = nullptr;
  HilTextId p1 = deref(p);
  analyse({eval(assign(x, p1))});
  EXPECT_EQ(targets(p1, p, 1, 5), std::vector<int32_t>{AID_ALL});
}

}  // namespace
