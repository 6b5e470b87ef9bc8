// The saved statement links that the Transformer checks its relinking
// against: only the statements kept before a change are looked at, a
// difference is found and put back, and statements made after the saving
// or kept after it ended are left alone.
#include <vector>

#include "hil_fixture.h"
#include "opt/trans/trxcrb.h"

namespace {

class TrxLinksTest : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    for (int k = 0; k < 4; ++k) s.push_back(hilCreateNullStmt(SRC_KIND_F_CONTINUE).raw());
    loop = hilCreateLoopStmt(SRC_KIND_F_DO).raw();
    exit = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, HilStmtId(loop)).raw();
    chain({s[0], loop, s[3]});
    reinterpret_cast<HilLoopStmt*>(hilStmt(loop))->BodyStmts = s[1];
    chain({s[1], s[2], exit});
  }
  void chain(const std::vector<uint32_t>& v) {
    for (size_t i = 0; i < v.size(); ++i) {
      hilStmt(v[i])->StPrev = i ? v[i - 1] : 0;
      hilStmt(v[i])->StNext = i + 1 < v.size() ? v[i + 1] : 0;
    }
  }
  std::vector<uint32_t> s;
  uint32_t loop = 0, exit = 0;
};

TEST_F(TrxLinksTest, LinksPutBackTheSameAgree) {
  TrxLinks* saved = TrxSaveLinks();
  TrxKeepLinks(s[1]);
  TrxKeepLinks(s[2]);
  hilStmt(s[1])->StNext = 0;
  hilStmt(s[2])->StPrev = 0;
  hilStmt(s[1])->StNext = s[2];
  hilStmt(s[2])->StPrev = s[1];
  EXPECT_TRUE(TrxLinksAgree(saved, true));
  TrxFreeLinks(saved);
}

TEST_F(TrxLinksTest, ADifferenceIsFoundAndPutBack) {
  TrxLinks* saved = TrxSaveLinks();
  TrxKeepLinks(loop);
  TrxKeepLinks(exit);
  TrxKeepLinks(exit);  // a second keep leaves the first links
  reinterpret_cast<HilLoopStmt*>(hilStmt(loop))->BodyStmts = s[2];
  reinterpret_cast<HilExitStmt*>(hilStmt(exit))->StartStmt = 0;
  hilStmt(exit)->StPrev = s[1];
  EXPECT_FALSE(TrxLinksAgree(saved, true));
  EXPECT_EQ(reinterpret_cast<HilLoopStmt*>(hilStmt(loop))->BodyStmts, s[1]);
  EXPECT_EQ(reinterpret_cast<HilExitStmt*>(hilStmt(exit))->StartStmt, loop);
  EXPECT_EQ(hilStmt(exit)->StPrev, s[2]);
  TrxFreeLinks(saved);
}

TEST_F(TrxLinksTest, WithoutRestoreTheChangeStays) {
  TrxLinks* saved = TrxSaveLinks();
  TrxKeepLinks(s[0]);
  hilStmt(s[0])->StNext = s[3];
  EXPECT_FALSE(TrxLinksAgree(saved, false));
  EXPECT_EQ(hilStmt(s[0])->StNext, s[3]);
  TrxFreeLinks(saved);
}

TEST_F(TrxLinksTest, LaterStatementsAndLaterKeepsAreLeftAlone) {
  TrxLinks* saved = TrxSaveLinks();
  uint32_t made = hilCreateNullStmt(SRC_KIND_F_CONTINUE).raw();
  TrxKeepLinks(made);
  hilStmt(made)->StNext = s[0];
  EXPECT_TRUE(TrxLinksAgree(saved, true));
  EXPECT_EQ(hilStmt(made)->StNext, s[0]);
  TrxFreeLinks(saved);
  // No saving open: keeping does nothing, and a new saving starts empty.
  TrxKeepLinks(s[3]);
  hilStmt(s[3])->StPrev = 0;
  saved = TrxSaveLinks();
  EXPECT_TRUE(TrxLinksAgree(saved, true));
  EXPECT_EQ(hilStmt(s[3])->StPrev, 0u);
  TrxFreeLinks(saved);
}

}  // namespace
