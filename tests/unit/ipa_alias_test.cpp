// The alias entries the inliner adds to its caller: every member of a
// global COMMON block is joined with the procedures, each procedure with
// the members, and what an entry held before stays in front.
#include <gtest/gtest.h>

#include <vector>

#include "hil/hildict.h"
#include "hil_fixture.h"
#include "ipa/ipasum.h"

namespace {

class AdjustAliases : public HilUnit {
 protected:
  std::vector<uint32_t> members(uint32_t alias) {
    HilAlias* a = hilAlias(alias);
    uint32_t* m = hilAliasMembers(a);
    return std::vector<uint32_t>(m, m + a->NbrOfMembers);
  }
  uint32_t kind(uint32_t alias) { return hilAlias(alias)->ALIAS_KIND; }
};

TEST_F(AdjustAliases, MembersJoinTheProceduresAndTheProceduresTheMembers) {
  HilDictId c = hilCreateVarNamed(DT_COMMON, 0, 8, CLASS_EXT_MDEF, "c", 0);
  HilDictId u = hilCreateVarNamed(DT_SHORT_FLOAT, 0, 4, CLASS_EXT_MDEF, "u", 0);
  HilDictId v = hilCreateVarNamed(DT_SHORT_FLOAT, 0, 4, CLASS_EXT_MDEF, "v", 0);
  HilDictId f = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_REF, "f", 0);
  hilVar(c.raw())->CharLength = u.raw();  // the block's first member
  hilVar(u.raw())->Next = v.raw();
  for (HilDictId m : {u, v}) hilVar(m.raw())->Owner = c.raw();
  HilAliasId before = hilCreateAlias(ALIAS_KIND_SET, 1);
  hilAliasMembers(hilAlias(before.raw()))[0] = u.raw();
  hilVar(u.raw())->AliasSet = before.raw();

  AdjustAliasSets({c.raw()}, {f.raw()});

  uint32_t au = hilVar(u.raw())->AliasSet, av = hilVar(v.raw())->AliasSet, af = hilVar(f.raw())->AliasSet;
  ASSERT_EQ(kind(au), (uint32_t)ALIAS_KIND_CLASS);
  ASSERT_EQ(members(au).size(), 2u);
  EXPECT_EQ(members(au)[0], before.raw());
  uint32_t procs = members(au)[1];
  EXPECT_EQ(kind(procs), (uint32_t)ALIAS_KIND_SET);
  EXPECT_EQ(members(procs), std::vector<uint32_t>{f.raw()});
  EXPECT_EQ(members(av), std::vector<uint32_t>{procs});
  ASSERT_EQ(kind(af), (uint32_t)ALIAS_KIND_CLASS);
  ASSERT_EQ(members(af).size(), 1u);
  uint32_t all = members(af)[0];
  EXPECT_EQ(kind(all), (uint32_t)ALIAS_KIND_SET);
  EXPECT_EQ(members(all), (std::vector<uint32_t>{u.raw(), v.raw()}));
}

}  // namespace
