// The loop transformer's driver: cuts the unit's top-level loops into runs
// of adjacent loop nests and runs the fixed pass table on each run; the
// structures of a run live in lifetime 6 and go when the run is done.
#include <cstdarg>
#include <cstdio>
#include <span>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/aniva.h"
#include "opt/optcore.h"
#include "opt/trans/trans.h"
#include "opt/trans/trcost.h"
#include "opt/trans/trfuse.h"
#include "opt/trans/trlocal.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trnest.h"
#include "opt/trans/trpar.h"
#include "opt/trans/trreport.h"
#include "opt/trans/trscrep.h"
#include "opt/trans/trxcrb.h"
#include "support/interr.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace trtext {
const char* const Text[Count] = {
#define TRT(name, text) text,
#include "opt/trans/trtext.def"
#undef TRT
};
}  // namespace trtext

bool TrTraceOn() { return hilComP && hil_opt_bit(hilComP, hilopt::astitrace_t); }

void TrInternal(const char* file, int line, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  internal_check_report(file, line, "%s", buf);
}

void TrNumberedError(const char* file, int n) {
  internal_check_report(file, n, "%02d%s", n, TRT_(InternalNo));
}

uint32_t TrStable(const void* p) { return AnStableId(p); }

int32_t LstChildCount(LstNode* n) {
  int32_t k = 0;
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) ++k;
  return k;
}
LstNode* LstLastChild(LstNode* n) {
  LstNode* last = nullptr;
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) last = c;
  return last;
}

namespace {

// Option keywords of the pass table.
enum { KW_DISTRIB = 2, KW_FUSE = 3, KW_LOCALITY = 7, KW_SCALARREPLACE = 11, KW_UNROLL = 13, KW_COALESCE = 29,
       KW_PARALLEL = 51 };

struct Pass {
  const char* timer;
  int32_t keyword;  // 0: always
  void (*entry)(TREE*, TREE_NODE*);
};
const Pass kPasses[] = {
    {"Transformer.Distribution", KW_DISTRIB, trdist},
    {"Transformer.PerfectNest", 0, trperfect},
    {"Transformer.FindReduction", 0, trreduction},
    {"Transformer.Locality", 0, trlocality},
    {"Transformer.ScalarRep", KW_SCALARREPLACE, trscalarrep},
    {"Transformer.Parallel", KW_PARALLEL, ParallelPass},
    {"Transformer.Coalesce", KW_COALESCE, CoalescePass},
    {"Transformer.Fusion", KW_FUSE, trfuse},
    {"Transformer.Unroll", KW_UNROLL, trunroll},
    {"Transformer.ScalRep2", KW_SCALARREPLACE, trscalrep2},
    {"Transformer.Transcription", 0, trxTranscribe},
};

void run_passes(INODE* first, int32_t count, const std::span<TREE_NODE* const>& before) {
  PhaseTimerStart("Transformer.Init");
  TREE* lst = trinit(first, count, &before);
  PhaseTimerStop("Transformer.Init");
  TREE_NODE* root = TreeGetRoot(lst);
  bool parallel_ran = false;
  for (const Pass& p : kPasses) {
    if (p.entry == CoalescePass && !parallel_ran) continue;
    if (p.keyword && !OptionBoolAnywhere(p.keyword)) continue;
    if (p.entry == ParallelPass) parallel_ran = true;
    PhaseTimerStart(p.timer);
    p.entry(lst, root);
    PhaseTimerStop(p.timer);
  }
}

// Whether `locality` is off at the loop statement of top-level loop c (the
// last statement of its preheader): such a loop joins no run, so no pass
// touches its nest, though the option is on elsewhere in the unit.
bool locality_off_at(INODE* c) {
  if (!c->PreHdr) return false;
  CFG_NODE* p = CfgNode(AnState.Cfg, c->PreHdr);
  if (!p || !p->nstmts) return false;
  return !OptionBool(KW_LOCALITY, HilStmtId(p->stmts[p->nstmts - 1]));
}

bool loop_statement_block(INODE* c) {
  if (c->Flags & INODE_LOOP) return false;
  CFG_NODE* b = CfgNode(AnState.Cfg, c->Id);
  if (b->nstmts != 1) return false;
  HilStmt* s = hilStmt(b->stmts[0]);
  return s && s->STMT_KIND == STMT_KIND_LOOP;
}

}  // namespace

int Transformer() {
  if (!OptionBoolAnywhere(KW_LOCALITY)) return 0;
  bool tr = TrTraceOn();
  if (tr) listing_printf(TRT_(Entered), "trmain");
  trpad();
  TrReportCount = 0;
  TrEnsureSsaServices();
  // The passes rewrite statements and the loops' own graphs, never the
  // SSA references, the unit's CFG or its loop tree: what the invariance
  // questions learn about a variable holds for every run.
  IVADefLoopScope def_loops;
  if (AnState.Cfg && AnState.IntervalTree) {
    INODE* iroot = AnLoopRoot(AnState.IntervalTree);
    INODE* first = nullptr;
    int32_t count = 0;
    bool prev_stmt_block = false;  // the last child counted was a loop-statement block
    // The children walked so far, and where the open run's first is.
    std::vector<TREE_NODE*> seen;
    size_t first_at = 0;
    auto before_first = [&] { return std::span<TREE_NODE* const>(seen.data(), first_at); };
    for (TREE_NODE* n = iroot ? iroot->Links.first_child : nullptr; n;) {
      auto* c = reinterpret_cast<INODE*>(n);
      seen.push_back(n);
      bool close = false;
      bool stmt_block = false;
      if ((c->Flags & INODE_LOOP) && locality_off_at(c)) {
        // The run ends before this loop's own loop-statement block.
        if (first && prev_stmt_block) --count;
        close = first != nullptr;
      } else if (c->Flags & INODE_LOOP) {
        if (!first) {
          first = c;
          first_at = seen.size() - 1;
        }
        ++count;
        if (!n->next_sibling) close = true;
      } else if (!first) {
      } else if (loop_statement_block(c)) {
        ++count;
        stmt_block = true;
      } else {
        close = true;
      }
      if (close) {
        run_passes(first, count, before_first());
        first = nullptr;
        count = 0;
        CurLst = LstState{};
        TrNestReset();
        qrlfreeLifetime(LT_ASTI_T, 0, __FILE__, __LINE__);
        AnForgetStableIds();
      }
      prev_stmt_block = stmt_block;
      n = n->next_sibling;
    }
    if (first) {
      // A run that reaches the last child through loop-statement blocks.
      run_passes(first, count, before_first());
      CurLst = LstState{};
      TrNestReset();
      qrlfreeLifetime(LT_ASTI_T, 0, __FILE__, __LINE__);
      AnForgetStableIds();
    }
  }
  if (tr) listing_printf(TRT_(Exit), "trmain");
  return 0;
}
