// The Analyzer's entry: per-unit set-up, the build of the control
// structures (statement blocks, graph, unreachable nodes, dominators, loop
// tree, segment lists) and the order of the passes over them, with the
// rebuild after a pass that removed statements.
#include "opt/analyze/analyze.h"

#include <unordered_map>

#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "opt/analyze/analias.h"
#include "opt/analyze/anconst.h"
#include "opt/analyze/anvalnum.h"
#include "opt/analyze/anprof.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/aninvif.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/astidrvr.h"
#include "opt/optcore.h"
#include "opt/optint.h"
#include "opt/strview.h"
#include "hil/hiltrace.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

constexpr const char* kUnit = "analyzer";

std::unordered_map<const void*, uint32_t>& stable_ids() {
  static std::unordered_map<const void*, uint32_t> ids;
  return ids;
}
// The last stable number given: numbers count over the whole run, while
// the addresses they stand for are forgotten when their storage goes (a
// later object at a reused address is another object).
uint32_t g_last_stable_id = 0;

// The CFG's entry and exit, as the dominator step copies them.
int32_t g_entry, g_exit;

struct Timer {
  const char* name;
  explicit Timer(const char* n) : name(n) { PhaseTimerStart(name); }
  ~Timer() { PhaseTimerStop(name); }
};

void run_dominators() {
  Timer t("Analyzer.AnDom");
  g_entry = CfgEntry(CurCfg);
  g_exit = CfgExit(CurCfg);
  DOM_RESULT r{AnState.DomTree, nullptr};
  AnDom(CurCfg, 1, g_entry, g_exit, &r);
  AnState.DomTree = r.tree;
  AnState.DomRoot = r.root;
  if (AnTraceA()) DumpDominators(CurCfg, 3, 6);
}

// The profile step: with `profile` the unit is instrumented (statements
// are added, so its blocks and graph are made again), with `useprofile`
// the counts of the data file are read for the graph.  The data file is
// the option's text, or "prof.out".
void profile_step(uint32_t first, uint32_t last) {
  uint32_t index = 0;
  int mode = 0;
  if (OptionBoolIndex(OPTKW_nongrouped_profile, HilStmtId(), &index)) mode = 1;
  else if (OptionBoolIndex(OPTKW_nongrouped_useprofile, HilStmtId(), &index)) mode = 2;
  ProfileStepDone = 1;
  // The link step's analyses read the counts only: an instrumented copy
  // would be dropped with the unit, and its counter calls would stand in
  // the way of the constants the run reports.
  if (mode == 1 && AnCallerKind == AN_FROM_IPA) mode = 0;
  if (!mode) return;
  const char* text = index ? hilName(index) : nullptr;
  const char* file = text && *text ? text : "prof.out";
  AnProfileCFG(CurCfg, first, last, mode, file);
  bool trace = AnTraceA();
  if (mode == 1) {
    DestroyStBlk();
    if (trace) listing_printf("dumping hil after profiler:\n");
    if (trace) listing_printf(" < %s > Call AnStBlk with FirstStmtI %d and LastStmtI %d \n", kUnit, (int)first, (int)last);
    LINKED_LIST* blocks = AnStBlk(first, last, AnCallerKind);
    if (trace) DumpStmtBlocks(blocks);
    CurCfg = AnState.Cfg = AnCFG(blocks);
  } else if (trace) {
    listing_printf("dumping hil after profiler:\n");
  }
  if (trace) {
    listing_printf(" < %s > Control Flow Graph:  \n", kUnit);
    DumpCFG(CurCfg);
    PrintStructuredView();
    PrtStmtList(1, hilComP->FirstStmt, 0);
    listing_flush();
  }
}

void build_forward_ssa() {
  Timer t("Analyzer.DFlistBuild");
  DFlistBuild(CurCfg, AnState.DomTree, 1);
  AnBuildSsa();
}

}  // namespace

bool AnTraceA() { return hilComP && hil_opt_bit(hilComP, hilopt::astitrace_a); }
bool AnDumpA() { return hilComP && hil_opt_bit(hilComP, hilopt::astidump_a); }
int32_t AnOptLevel() { return hilComP ? hil_opt_word(hilComP, hilopt::asti_opt) : 0; }

uint32_t AnStableId(const void* p) {
  if (!p) return 0;
  auto& ids = stable_ids();
  auto it = ids.find(p);
  if (it != ids.end()) return it->second;
  uint32_t n = ++g_last_stable_id;
  ids.emplace(p, n);
  return n;
}

void AnForgetStableIds() { stable_ids().clear(); }

uint32_t AnLoopBodyLast(uint32_t loop) {
  auto* l = AnSt<HilLoopStmt>(loop);
  if (!l || l->h.STMT_KIND != STMT_KIND_LOOP) return 0;
  uint32_t last = 0;
  for (uint32_t s = l->BodyStmts, guard = 0; s && guard < 100000000; s = hilStmt(s)->StNext, ++guard) last = s;
  return last;
}

void AnalyzerSetup() {
  // The induction-variable slots: the subscript tables of an earlier run
  // go (the Scalarizer makes its own afresh).
  SubscriptRegistryRelease();
  HilParallelTable* old_stmts = AnState.StmtTable;
  if (AnState.TextTable) hilDestroyParallelTable(HIL_TABLE_TX, AnState.TextTable);
  AnState.StmtTable = hilCreateParallelTable(HIL_TABLE_ST, sizeof(StmtInfo));
  if (old_stmts) {
    StmtInfoCarryMarks(old_stmts, AnState.StmtTable);
    hilDestroyParallelTable(HIL_TABLE_ST, old_stmts);
  }
  AnState.TextTable = hilCreateParallelTable(HIL_TABLE_TX, 8);
  if (AnState.CfgLifetime) qrlfreeLifetime(AnState.CfgLifetime, 0, __FILE__, __LINE__);
  if (AnState.SsaLifetime) qrlfreeLifetime(AnState.SsaLifetime, 0, __FILE__, __LINE__);
  if (AnState.SsaRecLifetime) qrlfreeLifetime(AnState.SsaRecLifetime, 0, __FILE__, __LINE__);
  AnState.CfgLifetime = qrlCreateLifetime(4096, __FILE__, __LINE__);
  AnState.SsaLifetime = qrlCreateLifetime(2, __FILE__, __LINE__);
  AnState.SsaRecLifetime = qrlCreateLifetime(2, __FILE__, __LINE__);
  AnState.Cfg = nullptr;
  AnState.DomTree = AnState.FirstDomTree = nullptr;
  AnState.LoopTree = AnState.IntervalTree = nullptr;
  CurCfg = nullptr;
}

void BuildControlStructures(uint32_t first, uint32_t last) {
  // Blocks, nodes and trees are made afresh, some at addresses that the
  // earlier ones had: those addresses are forgotten.
  AnForgetStableIds();
  AliasSetCurrentRange(first, last);
  bool trace = AnTraceA();
  if (trace) listing_printf(" < %s > Call AnStBlk with FirstStmtI %d and LastStmtI %d \n", kUnit, (int)first, (int)last);
  LINKED_LIST* blocks;
  {
    Timer t("Analyzer.AnStBlk");
    blocks = AnStBlk(first, last, AnCallerKind);
    if (trace) {
      listing_printf(" < %s > Statement Block List: \n", kUnit);
      DumpStmtBlocks(blocks);
    }
  }
  {
    Timer t("Analyzer.AnCFG");
    CurCfg = AnState.Cfg = AnCFG(blocks);
    if (trace) {
      listing_printf(" < %s > Control Flow Graph:  \n", kUnit);
      DumpCFG(CurCfg);
      listing_flush();
    }
  }
  if (ProfileStepDone == 0) profile_step(first, last);
  // For the automatic inlining decisions only the call counts are wanted.
  if (AnCallerKind == AN_FROM_AUTOINLINE) {
    AnSetEdgeFreqFromProfile();
    DestroyStBlk();
    return;
  }
  {
    Timer t("Analyzer.DestroyStBlk");
    DestroyStBlk();
  }
  {
    Timer t("Analyzer.AnMkDead");
    AnMkDead(first, last);
  }
  AnState.DomTree = nullptr;
  run_dominators();
  AnState.FirstDomTree = AnState.DomTree;
  {
    Timer t("Analyzer.AnLoop");
    int changed = 0;
    AnState.IntervalTree = AnState.LoopTree = AnLoop(CurCfg, AnState.FirstDomTree, &changed);
    if (changed) run_dominators();
  }
  AnSegList = AuxSegList(CurCfg);
  palias_build();
}

int Analyzer(uint32_t first, uint32_t last, void*, int kind) {
  AnCallerKind = kind;
  if (AnTraceA()) {
    listing_printf("\n");
    switch (kind) {
      case AN_FROM_ASTI: listing_printf(" < %s > Analyzer called from ASTI Driver \n", kUnit); break;
      case AN_FROM_SCALARIZER: listing_printf(" < %s > Analyzer called from Scalarizer\n", kUnit); break;
      case AN_FROM_IPA: listing_printf(" < %s > Analyzer called from IPA \n", kUnit); break;
      case AN_FROM_AUTOINLINE: listing_printf(" < %s > Analyzer called from AUTOINLINE \n", kUnit); break;
      default: break;
    }
  }
  // The first analysis of a procedure does the profile step; the
  // Scalarizer's and the rebuilding runs find its counts in place.
  if (kind == AN_FROM_ASTI || kind == AN_FROM_IPA || kind == AN_CONTROL_ONLY || kind == AN_FROM_AUTOINLINE)
    ProfileStepDone = 0;
  if (kind != AN_FROM_SCALARIZER || !AnState.StmtTable) AnalyzerSetup();
  BuildControlStructures(first, last);
  if (kind == AN_CONTROL_ONLY || kind == AN_FROM_AUTOINLINE) {
    qrlfreeLifetime(LT_ASTI_A, 0, __FILE__, __LINE__);
    return 0;
  }
  if (kind == AN_FROM_IPA) AnSetEdgeFreqFromProfile();
  build_forward_ssa();
  if (kind == AN_FROM_ASTI || kind == AN_FROM_IPA || kind == AN_FROM_SCALARIZER) {
    {
      Timer t("Analyzer.AnConst");
      DeadNodeSkipping = 1;
      AnConstChanged = AnConst(CurCfg, first, last);
      DeadNodeSkipping = 0;
    }
    if (kind == AN_FROM_IPA) {
      qrlfreeLifetime(LT_ASTI_A, 0, __FILE__, __LINE__);
      return 0;
    }
    {
      Timer t("Analyzer.mark_redundant_goto");
      mark_redundant_goto(first, last);
    }
    {
      Timer t("Analyzer.AnRmDead");
      AnRmDeadCount = AnRmDead(first, last);
    }
    if (AnConstChanged || AnRmDeadCount) {
      AnCallerKind = AN_REBUILD;
      BuildControlStructures(first, last);
      mark_redundant_goto(first, last);
      for (;;) {
        int32_t n;
        {
          Timer t("Analyzer.AnRmDead");
          n = AnRmDead(first, last);
        }
        if (!n) break;
        BuildControlStructures(first, last);
      }
      build_forward_ssa();
    }
    if (AnConstChanged && !hil_opt_bit(hilComP, hilopt::asti_nodeadst)) {
      {
        Timer t("Analyzer.AnDeadSt");
        DeadNodeSkipping = 1;
        AnDeadSt(CurCfg, first);
        DeadNodeSkipping = 0;
      }
      int32_t n;
      {
        Timer t("Analyzer.AnRmDead");
        n = AnRmDead(first, last);
      }
      if (n) {
        AnCallerKind = AN_REBUILD;
        BuildControlStructures(first, last);
        build_forward_ssa();
      }
    }
    if (AnOptLevel() > 3 && OptionBoolAnywhere(OPTKW_trans_ifexpand)) {
      InvIfCandidates* candidates;
      {
        Timer t("Analyzer.AnInvIf1");
        candidates = AnInvIf1();
      }
      int changed;
      {
        Timer t("Analyzer.AnInvIf2");
        changed = AnInvIf2(candidates);
      }
      if (changed) {
        AnCallerKind = AN_REBUILD;
        BuildControlStructures(first, last);
        mark_redundant_goto(first, last);
        for (;;) {
          int32_t n;
          {
            Timer t("Analyzer.AnRmDead");
            n = AnRmDead(first, last);
          }
          if (!n) break;
          BuildControlStructures(first, last);
        }
        build_forward_ssa();
      }
    }
    // Value numbering runs before the induction-variable analysis on the
    // driver's first run and after it on the re-analysis (when the loops'
    // bounds records exist); at level 2 both times.
    if (AnOptLevel() >= 2 && (kind == AN_FROM_ASTI || AnOptLevel() == 2)) {
      Timer t("Analyzer.AnValNum");
      AnValNum(CurCfg);
    }
  }
  if (kind == AN_FROM_ASTI || kind == AN_FROM_SCALARIZER) {
    {
      Timer t("Analyzer.AnIVA");
      AnIVA(AnState.IntervalTree, AnState.IntervalTree ? TreeGetRoot(AnState.IntervalTree) : nullptr);
    }
    if (AnOptLevel() >= 2 && (kind == AN_FROM_SCALARIZER || AnOptLevel() == 2)) {
      Timer t("Analyzer.AnValNum");
      AnValNum(CurCfg);
    }
  }
  qrlfreeLifetime(LT_ASTI_A, 0, __FILE__, __LINE__);
  return 0;
}
