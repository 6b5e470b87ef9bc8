// Member lists of owners in the translation into HIL: a member goes into
// its owner's FirstChild list by offset, after members of the same offset,
// and the owner of a component's members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hilgen/genpriv.h"

namespace {

// A new unit per test gives the helper functions a dictionary to create entries in. TearDown sets
// hilComP to null because it must not go on pointing at the released unit.
struct Members : ::testing::Test {
  HILCOM* unit = nullptr;
  void SetUp() override { unit = hilInit(0, 0); }
  void TearDown() override {
    hilRelease(unit);
    hilComP = nullptr;
  }
  HilDictId var(const char* name, uint32_t offset, uint8_t type = DT_LONG_INTEGER) {
    HilDictId v = hilCreateProcVar(hilCreateName(name));
    hilVar(v.raw())->Offset = offset;
    hilVar(v.raw())->h.DictType = type;
    return v;
  }
  std::vector<std::string> children(HilDictId owner) {
    std::vector<std::string> names;
    // In an owner, CharLength holds the id of the first member, and Next links the others up to 0.
    // The limit of 20 names ends the loop even if a wrong insertion made the list circular.
    for (uint32_t m = hilVar(owner.raw())->CharLength; m && names.size() < 20; m = hilVar(m)->Next)
      names.push_back(hilName(hilVar(m)->Name));
    return names;
  }
};

TEST_F(Members, InsertChildByOffsetKeepsAscendingOffsetsAndArrivalOrderOfEqualOnes) {
  HilDictId owner = var("t", 0, DT_DERIVED_TYPE);
  // The list grows as c8; a0 c8; a0 b4 c8; a0 b4 d4 c8; a0 e0 b4 d4 c8. A new member thus passes
  // those with the same offset and stops before the first larger one.
  InsertChildByOffset(owner, var("c8", 8));
  InsertChildByOffset(owner, var("a0", 0));
  InsertChildByOffset(owner, var("b4", 4));
  InsertChildByOffset(owner, var("d4", 4));
  InsertChildByOffset(owner, var("e0", 0));
  EXPECT_EQ(children(owner), (std::vector<std::string>{"a0", "e0", "b4", "d4", "c8"}));
}

TEST_F(Members, MemberOwnerIsTheShadowTheEnclosingAggregateOrTheVariable) {
  HilDictId shadow = var("<p*>", 0);
  EXPECT_EQ(MemberOwner(shadow).raw(), shadow.raw());
  HilDictId agg = var("t", 0, DT_DERIVED_TYPE);
  HilDictId inner = var("x", 4, DT_DERIVED_TYPE);
  // Only this entry gets an Owner, an aggregate, which becomes the result; the other two are their
  // own owner.
  hilVar(inner.raw())->Owner = agg.raw();
  EXPECT_EQ(MemberOwner(inner).raw(), agg.raw());
  HilDictId plain = var("y", 0);
  EXPECT_EQ(MemberOwner(plain).raw(), plain.raw());
}

TEST_F(Members, EnclosingCommonThroughDerivedTypeOwners) {
  HilDictId block = var("blk", 0, DT_COMMON);
  HilDictId a = var("a", 0, DT_DERIVED_TYPE);
  HilDictId b = var("b", 0, DT_DERIVED_TYPE);
  hilVar(a.raw())->Owner = block.raw();
  hilVar(b.raw())->Owner = a.raw();
  // The search climbs from b to a to blk and ends at the DT_COMMON entry. For c it meets a
  // procedure instead, and the result is the null id.
  EXPECT_EQ(EnclosingCommon(b).raw(), block.raw());
  HilDictId proc = var("main", 0, DT_NULL);
  HilDictId c = var("c", 0, DT_DERIVED_TYPE);
  hilVar(c.raw())->Owner = proc.raw();
  EXPECT_EQ(EnclosingCommon(c).raw(), 0u);
}

}  // namespace
