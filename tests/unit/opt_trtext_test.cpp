// The Transformer's trace and dump texts are printed from one table; every
// documented text must be in it byte for byte (the typos included), and the
// edge-kind names cover the case edges of a multiway branch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "opt/trans/trlst.h"

TEST(TrText, EveryDocumentedTextIsInTheTable) {
  const char* const documented[] = {
      "\n < %s > Transformer entered. \n",
      "\n < %s > Transformer exit. \n",
      "\n < %s > trinit entered.\n",
      "\n < %s > trinit exit. \n",
      "\n < %s > Local IO List: \n",
      " < %s > InitLST entered. \n",
      " < %s > InitLST exit. \n",
      "Initializing IterationCount = %f for LST I-node I.%06X\n",
      "Updating IterationCount = %f for LST I-node I.%06X\n",
      "ProfileFreqValue = %1f for StmtIndex = S.%d\n",
      "PreHeader of interval %08X is NULL?",
      "Header of interval %08X is NULL?",
      "Expected an INode ???",
      "\n < %s > trperfect entered.\n",
      "\n < %s > trperfect exit.\n",
      "EndOfPerfectNest: INODE expected ???",
      "MarkEligible: INODE expected ???",
      "Exit stmt should be a flow stmt.",
      " - internal error, please report",
      " < %s > InitLDG entered. \n",
      " < %s > InitLDG exit. \n",
      " < %s > ComputeCDG entered.\n",
      " < %s > Compute post dominator relation \n",
      " < %s > Strongly Connected Components of current LDG.\n",
      " < %s > ComputeCDG exit.\n",
      " < %s > AddReverseControlEdge entered.\n",
      " < %s >AddReverseControlEdge exit.\n",
      "AddReverseControlEdge logic error",
      " < %s > AddGotoContinueEdge entered.\n",
      " < %s >AddGotoContinueEdge exit.\n",
      "\n < %s > Initialize Loop Dependence Graph with Loop Control dependence: \n",
      "\n Loop Structure Tree\n",
      " NodeAddr\n",
      "  %08X ",
      "  ",
      "I.%06X ",
      "Hdr=B.%04X ",
      "PHdr=B.%04X ",
      "NIH=%01X%01X%01X Lvl=%d ",
      "NstSz=%d ",
      "Nstndx=%d ",
      "Leftmost=I.%06X ",
      "RightSib=I.%06X ",
      "           ",
      "        ",
      "-LoopContainCALLStmt ",
      "-LoopContainIOStmt ",
      "-LoopIsNotFDOLoop ",
      "-LoopHasImproperRegion ",
      "-LoopHasLoopCarriedCD ",
      "-LoopHasAliasDef ",
      "-IFLoopHasIncompleteClause;",
      "S.%-4d Root=T.%04X IsLoop=%01X IsNotLast=%01X",
      "\n  Loop Control Flow Graph\n",
      "\n  Interval Root I.%06X\n",
      "  Source Node     Edges\n",
      "  %04X",
      "(START  ):",
      "(BACK   ):",
      "(STOP   ):",
      "(I.%05X):",
      "(S.%-5d):",
      "  (SrcLSTB=%08X DestNode=%04X EdgeKind=",
      " <%s> LCFGPrint(): unknown EdgeKind!\n",
      "\n Loop Dependence Graph:\n",
      " FromId From    ToId   To    EdgeId   Level  Type  Mode   Var\n",
      " ------ ------  ----- ------ -------  ----- ------ ----  ----\n",
      "  %04d ",
      " START   ",
      " I.%05d ",
      " S.%-5d ",
      " %04d ",
      "START   ",
      "I.%05d ",
      "S.%-5d ",
      " %04d ",
      "   %04d ",
      " TRUE ",
      " ANTI ",
      " OUTP ",
      " INDE ",
      "      ",
      " CONT ",
      " DATA ",
      " %s ",
      " \n",
      " SCComponent SelfCycle LDGNode \n",
      "------------------------------------------------------",
      " %08X      %01x       ",
      "%04d ",
      " PiGraph: \n",
      " NodeId PiGraphNode(SCComponent) : Successors \n",
      " %04d   %08X   ( %08X  ) : ",
      " %04d ",
      " < %s > UpdateLCFG entered.\n",
      "\n>>> LOOP CONTROL FLOW GRAPH of I.%05X after updating\n",
      " < %s > UpdateLCFG exit.\n",
      " < %s > UpdateParentLCFG entered.\n",
      "\n>>> LOOP CONTROL FLOW GRAPH of I.%05X (parent) after updating\n",
      " < %s > UpdateParentLCFG exit.\n",
  };
  std::set<std::string> table(trtext::Text, trtext::Text + trtext::Count);
  for (const char* t : documented) EXPECT_TRUE(table.count(t)) << "missing: " << t;
}

TEST(TrText, EdgeKindNames) {
  EXPECT_STREQ(LcfgKindName(0), "BR_PSEUDO");
  EXPECT_STREQ(LcfgKindName(4), "BR_NEXTSTMT");
  EXPECT_STREQ(LcfgKindName(15), "BR_VIRTUAL");
  EXPECT_STREQ(LcfgKindName(16), "BR_CASEZERO");
  // Case k of a multiway branch has kind 16 + k: a case edge.
  EXPECT_STREQ(LcfgKindName(17), "BR_CASEZERO");
  EXPECT_STREQ(LcfgKindName(40), "BR_CASEZERO");
  EXPECT_EQ(LcfgKindName(-1), nullptr);
}
