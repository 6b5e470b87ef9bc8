// Member chains of aggregates and the storage chains of overlap sets.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "hil_fixture.h"
#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genstor.h"
#include "hilgen/genunit.h"

namespace {
// Runs each test in a new unit whose outermost procedure is "main", the owner of the variables
// that var() makes. TearDown frees the alias pool before the base class releases the unit, the
// reverse of SetUp.
class Storage : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    init_gen_unit();
    proc_ = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "main", 0);
    hilComP->OutermostProc = proc_.raw();
  }
  void TearDown() override {
    alias_pool_free();
    HilUnit::TearDown();
  }
  HilDictId var(const char* name) { return hilCreateProcVar(hilCreateName(name)); }
  // The chain from owner's FirstChild; stops at a repeat (a loop).
  std::vector<uint32_t> chain(HilDictId owner, bool* loops = nullptr) {
    std::vector<uint32_t> out;
    std::set<uint32_t> seen;
    // An owner's CharLength word is the head of its member chain, and the members are linked
    // through Next until 0.
    for (uint32_t m = hilVar(owner.raw())->CharLength; m; m = hilVar(m)->Next) {
      if (!seen.insert(m).second) {
        if (loops) *loops = true;
        break;
      }
      out.push_back(m);
    }
    return out;
  }
  HilDictId proc_;
};

TEST_F(Storage, AMemberMovesOffTheChainItWasMadeOn) {
  HilDictId x = var("X"), y = var("Y"), z = var("Z");
  // New variables go to the front of the procedure's chain, so X, made first, is last.
  ASSERT_EQ(chain(proc_), (std::vector<uint32_t>{z.raw(), y.raw(), x.raw()}));
  HilDictId a = hilCreateVarNamed(DT_COMMON, 0, 8, CLASS_EXT_MDEF, "blk", 0);
  // The caller carries the tail of the new chain from one append to the next; 0 means the chain is
  // still empty.
  uint32_t last = 0;
  chain_append(a, y, &last);
  chain_append(a, x, &last);
  bool loops = false;
  // Each variable has a single Next word, so it can be on one chain only. Y leaves from the middle
  // and X from the end, which leaves just Z on the procedure.
  EXPECT_EQ(chain(proc_, &loops), (std::vector<uint32_t>{z.raw()}));
  EXPECT_EQ(chain(a, &loops), (std::vector<uint32_t>{y.raw(), x.raw()}));
  EXPECT_FALSE(loops);
  EXPECT_EQ(hilVar(x.raw())->Owner, a.raw());
  // Placing a member again changes nothing.
  uint32_t again = x.raw();
  chain_append(a, x, &again);
  EXPECT_EQ(chain(a, &loops), (std::vector<uint32_t>{y.raw(), x.raw()}));
  EXPECT_FALSE(loops);
}

TEST_F(Storage, AStaleOwnerWordDoesNotLeaveAMemberBehind) {
  HilDictId scope = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "s", 0);
  HilDictId x = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "X", 0);
  HilDictId y = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "Y", 0);
  // On the scope's chain, the Owner word not set (or naming the block).
  hilVar(scope.raw())->CharLength = x.raw();
  hilVar(x.raw())->Next = y.raw();
  HilDictId a = hilCreateVarNamed(DT_COMMON, 0, 4, CLASS_EXT_MDEF, "blk", 0);
  // X now claims the block as owner while it still heads the scope's chain, so the Owner word
  // cannot tell where to unlink it.
  hilVar(x.raw())->Owner = a.raw();
  uint32_t last = 0;
  // The extra argument names the chain X is really on. Left linked there, X would drag Y along
  // into the block.
  chain_append(a, x, &last, scope);
  bool loops = false;
  EXPECT_EQ(chain(scope, &loops), (std::vector<uint32_t>{y.raw()}));
  EXPECT_EQ(chain(a, &loops), (std::vector<uint32_t>{x.raw()}));
  EXPECT_FALSE(loops);
}

TEST_F(Storage, OverlapSetsOfAStorageChain) {
  HilDictId a = var("A"), b = var("B"), blk = var("blk");
  // The number picks one of A's sets: under 1 it collects B and A, under 2 only B. The same member
  // under another number is a separate entry.
  note_storage_overlap(b.raw(), a, 1, blk);
  note_storage_overlap(a.raw(), a, 1, blk);
  note_storage_overlap(a.raw(), a, 1, blk);  // once only
  note_storage_overlap(b.raw(), a, 2, blk);
  EXPECT_TRUE(storage_overlap_member(b.raw(), a, 1));
  EXPECT_TRUE(storage_overlap_member(a.raw(), a, 1));
  EXPECT_TRUE(storage_overlap_member(b.raw(), a, 2));
  EXPECT_FALSE(storage_overlap_member(a.raw(), a, 2));
  EXPECT_FALSE(storage_overlap_member(a.raw(), b, 1));  // no chain
  // A's AliasSet word holds the pool index of the chain head. The head's third word leads to the
  // set for number 1, whose first word counts its members: 2, since the repeated A is not added.
  uint32_t head = hilVar(a.raw())->AliasSet;
  uint32_t set1 = alias_pool_at(head).w[2];
  EXPECT_EQ(alias_pool_at(set1).w[0], 2u);  // two members
  EXPECT_EQ(alias_pool_at(head).w[0], blk.raw());
  EXPECT_EQ(alias_pool_at(head).w[1], blk.raw());
  // The variable is on the unit's chained list once, marked by its RTD.
  EXPECT_EQ(hilVar(a.raw())->RTD, 1u);
}
}  // namespace
