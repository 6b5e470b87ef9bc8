// Expression walks, statement walks with their list changes, and dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hil_fixture.h"

namespace {
// The walk callbacks receive only a statement id, so what they record and what they act on lives
// in these variables. A test sets insert_on and the statements to insert before it starts the
// walk; the fixture's SetUp clears only visited.
std::vector<uint32_t> visited;
HilStmtId insert_a, insert_b, insert_c, before_stmt;
uint32_t insert_on = 0;

int record(HilStmtId s) {
  visited.push_back(s.raw());
  return 0;
}
// Three insertions from one callback must come out in call order, so a later one goes behind the
// earlier ones and not directly behind the current statement, which would give c, b, a.
int insert_three(HilStmtId s) {
  visited.push_back(s.raw());
  if (s.raw() == insert_on) {
    InsertAfterCurrStmt(insert_a);
    InsertAfterCurrStmt(insert_b);
    InsertAfterCurrStmt(insert_c);
  }
  return 0;
}
// Inserting in front has to change whatever link led to the current statement: a list head, a
// loop's BodyStmts or the targets of several cases.
int insert_before(HilStmtId s) {
  visited.push_back(s.raw());
  if (s.raw() == insert_on) InsertBeforeCurrStmt(before_stmt);
  return 0;
}
int delete_it(HilStmtId s) {
  visited.push_back(s.raw());
  if (s.raw() == insert_on) {
    DeleteCurrStmt();
    // Deletion takes the statement out of the list, but it stays the current one until the
    // callback returns.
    EXPECT_EQ(GetCurrStmt(), s);
  }
  return 0;
}
// A result of 2 tells the walk to leave out the body of this statement and go on behind it; 0 goes
// on normally.
int skip_loops(HilStmtId s) {
  visited.push_back(s.raw());
  return hilStmt(s.raw())->STMT_KIND == STMT_KIND_LOOP ? 2 : 0;
}
// Follows only StNext up to id 0, so loop bodies, case targets and contained procedures do not
// appear in the result.
std::vector<uint32_t> list_of(uint32_t head) {
  std::vector<uint32_t> v;
  for (uint32_t s = head; s; s = hilStmt(s)->StNext) v.push_back(s);
  return v;
}
}  // namespace

class HilWalk : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    visited.clear();
  }
  // Needs n of at least 1 and an empty vector: the links and the returned head are taken from
  // position 0. For n = 3 it links 0 to 1 and 1 to 2.
  uint32_t chain(int n, std::vector<HilStmtId>* out) {
    for (int i = 0; i < n; ++i) out->push_back(hilCreateNullStmt(SRC_KIND_F_CONTINUE));
    for (int i = 0; i + 1 < n; ++i) hilLinkStmts((*out)[i], (*out)[i + 1]);
    return (*out)[0].raw();
  }
};

TEST_F(HilWalk, PreorderAndPostorder) {
  HilTextId x = ref(OP_R_VAL, HilDictId(3)), y = ref(OP_R_VAL, HilDictId(4));
  HilTextId add = node(OP_ADD, x, y);
  // The walks take the address of a slot that holds the root's id, not the id itself.
  uint32_t slot = add.raw();
  std::vector<uint32_t> pre, post;
  for (HilTextId t = TxPreorderFirst(&slot); t; t = TxPreorderNext()) pre.push_back(t.raw());
  for (HilTextId t = TxPostorderFirst(&slot); t; t = TxPostorderNext()) post.push_back(t.raw());
  EXPECT_EQ(pre, (std::vector<uint32_t>{add.raw(), x.raw(), y.raw()}));
  EXPECT_EQ(post, (std::vector<uint32_t>{x.raw(), y.raw(), add.raw()}));
  // A walk that runs to its end has popped everything it pushed onto the shared TxStack. An empty
  // slot must leave nothing behind either, as the next check shows.
  EXPECT_TRUE(TxStackIsEmpty(&TxStack));
  uint32_t zero = 0;
  EXPECT_EQ(TxPreorderFirst(&zero), HilTextId());
  EXPECT_TRUE(TxStackIsEmpty(&TxStack));
  // Skipping the root's children ends the walk.
  EXPECT_EQ(TxPreorderFirst(&slot), add);
  TxPreorderSkipChildren();
  EXPECT_EQ(TxPreorderNext(), HilTextId());
  // A replacement's children are visited next; the new item is not.
  HilTextId z = ref(OP_R_VAL, HilDictId(5));
  // x is the first operand of add. Once the walk stands on x and replaces it by neg, the next
  // items are z, the operand of neg, and then y, the untouched sibling.
  HilTextId neg = node(OP_NEG, z);
  EXPECT_EQ(TxPreorderFirst(&slot), add);
  EXPECT_EQ(TxPreorderNext(), x);
  TxPreorderReplace(neg);
  EXPECT_EQ(TxPreorderNext(), z);
  EXPECT_EQ(TxPreorderNext(), y);
  EXPECT_EQ(TxPreorderNext(), HilTextId());
  // The replacement is stored in the parent's operand, so the tree itself has changed and not just
  // the course of the walk.
  EXPECT_EQ(hilTxOpnds(hilText(add.raw()))[0], neg.raw());
  // Breaks leave the stack as it was.
  TxPreorderFirst(&slot);
  TxPreorderNext();
  // Leaving a walk early needs the matching Break call; without it the entries of the unfinished
  // walk would stay on the stack.
  TxPreorderBreak();
  TxPostorderFirst(&slot);
  TxPostorderBreak();
  EXPECT_TRUE(TxStackIsEmpty(&TxStack));
  // A null substring bound is neither visited nor copied.
  HilTextId sub = hilCreateText(0, OP_R_SUBSTRING);
  // Only operand 0 is filled in, so the bounds stay 0. The walk then yields two items, the
  // substring and x.
  hilTxOpnds(hilText(sub.raw()))[0] = x.raw();
  uint32_t s2 = sub.raw();
  pre.clear();
  for (HilTextId t = TxPreorderFirst(&s2); t; t = TxPreorderNext()) pre.push_back(t.raw());
  EXPECT_EQ(pre.size(), 2u);
  HilTextId copy = hilCopyTextTree(sub);
  EXPECT_EQ(hilTxOpnds(hilText(copy.raw()))[1], 0u);
  // Comparison has to accept null operands on both sides, since the copy keeps them as 0.
  EXPECT_EQ(hilTxEqual(copy, sub), 1);
}

TEST_F(HilWalk, InsertAfterKeepsOrderAndIsNotVisited) {
  std::vector<HilStmtId> s;
  uint32_t head = chain(2, &s);
  insert_a = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  insert_b = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  insert_c = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  insert_on = s[0].raw();
  // The list starts as s0, s1 and ends as s0, a, b, c, s1. The walk still visits just s0 and s1,
  // so a callback that inserts behind its own statement cannot feed itself forever.
  EXPECT_EQ(StmtWalk(&head, HilStmtId(), insert_three, nullptr), 0);
  EXPECT_EQ(visited, (std::vector<uint32_t>{s[0].raw(), s[1].raw()}));
  EXPECT_EQ(list_of(head), (std::vector<uint32_t>{s[0].raw(), insert_a.raw(), insert_b.raw(), insert_c.raw(),
                                                  s[1].raw()}));
  // On the last statement the new one becomes the last.
  visited.clear();
  insert_on = s[1].raw();
  // New statements are needed for the second round: the first three are already linked into the
  // list, and linking them again would break the chain.
  insert_a = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  insert_b = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  insert_c = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  StmtWalk(&head, HilStmtId(), insert_three, nullptr);
  EXPECT_EQ(list_of(head).back(), insert_c.raw());
}

TEST_F(HilWalk, DeleteAndEmptyLists) {
  std::vector<HilStmtId> s;
  uint32_t head = chain(3, &s);
  insert_on = s[1].raw();
  // Deleting the middle statement must not lose the way to s2. The record shows s0 twice, for the
  // call before and the call after, s1 once and s2 twice.
  EXPECT_EQ(StmtWalk(&head, HilStmtId(), delete_it, record), 0);
  // The deleted statement's post-callback is not called.
  EXPECT_EQ(visited, (std::vector<uint32_t>{s[0].raw(), s[0].raw(), s[1].raw(), s[2].raw(), s[2].raw()}));
  EXPECT_EQ(list_of(head), (std::vector<uint32_t>{s[0].raw(), s[2].raw()}));
  uint32_t empty = 0;
  EXPECT_EQ(StmtWalk(&empty, HilStmtId(), record, record), 0);
  // A null pointer to the head is accepted like a head that holds 0; both give 0.
  EXPECT_EQ(StmtWalk(nullptr, HilStmtId(), record, record), 0);
  testing::internal::CaptureStdout();
  // No walk is running here, so there is no current statement. The calls report this on standard
  // output and return instead of ending the program.
  DeleteCurrStmt();
  InsertAfterCurrStmt(s[1]);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("DeleteCurrStmt must be invoked from StmtWalk"), std::string::npos);
  EXPECT_NE(out.find("FILE hilstmtc\nInsertAfterCurrStmt must be invoked from StmtWalk"), std::string::npos);
}

TEST_F(HilWalk, LoopsSkippedAndBodyHeadMoves) {
  HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
  std::vector<HilStmtId> body;
  chain(2, &body);
  reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()))->BodyStmts = body[0].raw();
  uint32_t head = loop.raw();
  EXPECT_EQ(StmtWalk(&head, HilStmtId(), skip_loops, record), 0);
  // The loop appears twice because its post-callback runs even though its body was skipped;
  // neither body statement appears.
  EXPECT_EQ(visited, (std::vector<uint32_t>{loop.raw(), loop.raw()}));
  visited.clear();
  before_stmt = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  insert_on = body[0].raw();
  StmtWalk(&head, HilStmtId(), insert_before, nullptr);
  // The insertion was made in front of the first body statement, so the loop's own BodyStmts must
  // now name the new one. The new statement is in the list but was not visited.
  EXPECT_EQ(reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()))->BodyStmts, before_stmt.raw());
  EXPECT_EQ(visited, (std::vector<uint32_t>{loop.raw(), body[0].raw(), body[1].raw()}));
}

TEST_F(HilWalk, SharedCaseTargetsWalkedOnce) {
  HilStmtId flow = hilCreateFlowStmt(SRC_KIND_F_SELECT, HilTextId(), 3);
  std::vector<HilStmtId> target;
  chain(1, &target);
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(flow.raw()));
  f->Flags = HF_IS_STRUCTURED;
  // Three cases lead to the same statement. The walk must visit it once, and an insertion in front
  // of it must change all three links, otherwise some cases would jump past the new statement.
  for (int k = 0; k < 3; ++k) hilFlowCases(f)[k].TargetStmt = target[0].raw();
  before_stmt = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  insert_on = target[0].raw();
  uint32_t head = flow.raw();
  StmtWalk(&head, HilStmtId(), insert_before, nullptr);
  EXPECT_EQ(visited, (std::vector<uint32_t>{flow.raw(), target[0].raw()}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(hilFlowCases(f)[k].TargetStmt, before_stmt.raw()) << k;
}

TEST_F(HilWalk, StatementLocationsFollowTheWalk) {
  std::vector<HilStmtId> s;
  uint32_t head = chain(1, &s);
  // The fields are the Isn, then file, line and column of the start, then the same three of the
  // end.
  hilStmtLocs()[s[0].raw()] = {4, {10, 1, 2}, {10, 1, 9}};
  HilStmtId outside = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  EXPECT_EQ(hilStmtLocs()[outside.raw()].Isn, 0u);
  // Static because the lambda below has no captures and so could not write to an ordinary local
  // variable.
  static HilStmtId made;
  StmtWalk(&head, HilStmtId(),
           [](HilStmtId) {
             made = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
             return 0;
           },
           nullptr);
  // A statement created inside a callback takes over the location of the statement being visited,
  // while the one created outside the walk kept Isn 0.
  EXPECT_EQ(hilStmtLocs()[made.raw()].Isn, 4u);
  EXPECT_EQ(hilStmtLocs()[made.raw()].To.Col, 9u);
  // With Isn 0 there is no location, and nothing at all is printed, not even the heading.
  EXPECT_EQ(listing([&] { PrtSourceLoc(HIL_TABLE_ST, outside.raw(), 0); }), "");
  EXPECT_EQ(listing([&] { PrtSourceLoc(HIL_TABLE_ST, made.raw(), 0); }),
            "\nSourceLoc[S.3   ] : Isn 4 From {File 1, Line 10, Col 2} To {File 1, Line 10, Col 9}");
}

TEST_F(HilWalk, DumpForms) {
  HilTextId ten = ref(OP_R_VAL, int_literal(10));
  HilTextId big = ref(OP_R_VAL, int_literal(256));
  std::string out = listing([&] {
    // The reference to a text item shows the literal it leads to, with 10 written as its four
    // bytes, low byte first: 0a000000.
    PrtIndexRef(" A=", HIL_TABLE_TX, ten.raw(), false);
    PrtIndexRef(" B=", HIL_TABLE_DI, hilTxOpnds(hilText(big.raw()))[0], false);
    PrtIndexRef(" C=", HIL_TABLE_DI, 9, false);
    // The last argument decides between name and number: entry 9 prints as its quoted name with
    // false and as D.9 with true.
    PrtIndexRef(" D=", HIL_TABLE_DI, 9, true);
    // Index 0 prints nothing, label included, so no E= appears in the expected text.
    PrtIndexRef(" E=", HIL_TABLE_DI, 0, false);
    PrtIndexRef(" F=", HIL_TABLE_DI, hilCreateRtd(0).raw(), false);
    PrtEntryHead(HIL_TABLE_DI, 0);
  });
  // Only the text before the first parenthesis is compared, which leaves out the rest of the entry
  // head.
  EXPECT_EQ(out.substr(0, out.find('(')),
            " A=T.\"0a000000X\" B=D.\"010000X\" C=D.\"ALLVAR_COMPLEX32\" D=D.9 F=D.\"RTD_19\"?.????");
  HilDictId m = hilCreateVarNamed(DT_COMMON, 0, 0, CLASS_STATIC, "M", 0);
  hilVar(m.raw())->Flags = HV_IsModuleData;
  std::string dict = listing([&] { PrtDictEntry(m.raw(), 0); });
  EXPECT_NE(dict.find("\n                    -IsModuleData)\n"), std::string::npos) << dict;
  hilVar(m.raw())->Flags = 0;
  dict = listing([&] { PrtDictEntry(m.raw(), 0); });
  // With no flag set, the flag line disappears completely instead of being printed empty.
  EXPECT_EQ(dict.find(" -"), std::string::npos) << dict;
  HilTextId sa = node(OP_STRUCT_ASSIGN, HilTextId(), HilTextId());
  EXPECT_NE(listing([&] { PrtTextEntry(sa.raw(), 0); }).find(" OP_STRUCT_ASSIGN"), std::string::npos);
}

TEST_F(HilWalk, ListModeThreeLeavesOutLoopBodies) {
  HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
  HilStmtId body = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  hilInsertLoopBodyStmt(body, loop, HilStmtId());
  // The CONTINUE statement exists only in the loop's body, so finding STMT_KIND_NULL in a listing
  // tells whether the body was printed. Mode 0 prints it; mode 3 prints the loop statement alone.
  std::string three = listing([&] { PrtStmtList(3, loop.raw(), 0); });
  std::string zero = listing([&] { PrtStmtList(0, loop.raw(), 0); });
  EXPECT_EQ(three.find("STMT_KIND_NULL"), std::string::npos);
  EXPECT_NE(zero.find("STMT_KIND_NULL"), std::string::npos);
  EXPECT_NE(three.find("STMT_KIND_LOOP"), std::string::npos);
}

namespace {
// Runs parallel to visited: entry i is the value of OutermostProc at the time of visit i.
std::vector<uint32_t> procs;
int record_proc(HilStmtId s) {
  visited.push_back(s.raw());
  procs.push_back(hilComP->OutermostProc);
  return 0;
}
}  // namespace

TEST_F(HilWalk, ContainedProceduresFollowTheirHost) {
  HilDictId host = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "HOST", 0);
  HilDictId in1 = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_STATIC, "IN1", 0);
  HilDictId in2 = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_STATIC, "IN2", 0);
  HilStmtId e0 = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, host);
  HilStmtId e1 = hilCreateEnterStmt(SRC_KIND_F_INTERNAL_SUBROUTINE, in1);
  HilStmtId e2 = hilCreateEnterStmt(SRC_KIND_F_INTERNAL_SUBROUTINE, in2);
  HilStmtId body1 = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  HilStmtId after = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  hilLinkStmts(e1, body1);
  hilLinkStmts(e0, after);
  // Contained procedures are not in the host's StNext list. The host names its first one in
  // ChildProc, and the others follow through SiblingProc.
  reinterpret_cast<HilEnterStmt*>(hilStmt(e0.raw()))->ChildProc = e1.raw();
  reinterpret_cast<HilEnterStmt*>(hilStmt(e1.raw()))->SiblingProc = e2.raw();
  uint32_t head = e0.raw();
  // SetUp clears visited but not this vector.
  procs.clear();
  EXPECT_EQ(StmtWalk(&head, HilStmtId(), record_proc, nullptr), 0);
  // The contained procedures come directly behind the host's ENTER statement and before the rest
  // of the host's list, so after is last.
  EXPECT_EQ(visited, (std::vector<uint32_t>{e0.raw(), e1.raw(), body1.raw(), e2.raw(), after.raw()}));
  // OutermostProc changes at an ENTER statement to the procedure being walked, contained ones
  // included, and must return to the host before after is visited. Once the walk is over it is 0
  // again.
  EXPECT_EQ(procs, (std::vector<uint32_t>{host.raw(), in1.raw(), in1.raw(), in2.raw(), host.raw()}));
  EXPECT_EQ(hilComP->OutermostProc, 0u);
}
