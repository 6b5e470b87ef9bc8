// The optimizer phase driver: the pass sequence over the program units of
// each HIL unit of a batch, its timers and its HIL dumps, the
// interprocedural collection of a compile step, and the sequence for one
// procedure on the interprocedural path.
#include "opt/astidrvr.h"

#include <cstdio>

#include "hil/hilrec.h"
#include "hil/hilsvc.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/anaset.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/augment/augment.h"
#include "opt/dd/dd.h"
#include "opt/msg.h"
#include "opt/optcore.h"
#include "opt/opthooks.h"
#include "opt/optint.h"
#include "opt/optstate.h"
#include "opt/scalar/scalar.h"
#include "opt/strview.h"
#include "opt/trans/trans.h"
#include "support/dgraph.h"
#include "support/interr.h"
#include "support/phasetimer.h"
#include "support/qrlstor.h"
#include "support/trace.h"
#include "support/tree.h"

namespace {

// The unit's optimization level and its FORTRAN 77 and QVFP routes, as
// the option area gives them.
int32_t opt_level() { return opt_word(hilopt::asti_opt); }
// Read afresh on each call, so the answer follows the option values in force at that moment.
bool f77_flag() { return opt_bit(hilopt::asti_F77); }
bool qvfp_flag() { return opt_bit(hilopt::qvfp); }

// The heading goes through "%s", so a percent sign in it is printed and not taken as a format.
void dump(const char* heading) {
  listing_printf("%s", heading);
  PrintStructuredView();
  listing_flush();
}

// __LINE__ expands here, so every report carries this helper's line and only the text tells the
// callers apart.
void internal(const char* text) { internal_check_report("astidrvr", __LINE__, "%s", text); }

// Follows the StNext chain from the statement after the ENTER. The END exit of a contained
// procedure names its own ENTER in StartStmt, so it is passed over and the search goes on to the
// exit that belongs to this one. Returns 0 when the chain ends first; the guard bounds the walk
// should the chain be circular.
uint32_t closing_exit(uint32_t enter) {
  for (uint32_t s = hilStmt(enter) ? hilStmt(enter)->StNext : 0, guard = 0; s && guard < 10000000; ++guard) {
    HilStmt* st = hilStmt(s);
    if (!st) break;
    if (st->STMT_KIND == STMT_KIND_EXIT) {
      auto* x = reinterpret_cast<HilExitStmt*>(st);
      if (x->EXIT_KIND == EXIT_KIND_END && x->StartStmt == enter) return s;
    }
    s = st->StNext;
  }
  return 0;
}

// Siblings are taken by the loop and children by recursion. The stop conditions must stay the same
// as in append_procs, because this count sizes the array which that function fills.
void count_procs(uint32_t enter, int32_t* n) {
  for (uint32_t p = enter; p;) {
    auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(p));
    if (!e || e->h.STMT_KIND != STMT_KIND_ENTER) break;
    ++*n;
    if (e->ChildProc) count_procs(e->ChildProc, n);
    p = e->SiblingProc;
  }
}

// Stores a procedure before its children and the children before its next sibling: if B contains C
// and D follows B, the order is B, C, D. There is no bounds check here; the room comes from
// count_procs having made the same walk.
void append_procs(uint32_t enter) {
  for (uint32_t p = enter; p;) {
    auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(p));
    if (!e || e->h.STMT_KIND != STMT_KIND_ENTER) break;
    FirstLast->pairs[FirstLast->count++] = {p, closing_exit(p)};
    if (e->ChildProc) append_procs(e->ChildProc);
    p = e->SiblingProc;
  }
}

// Clearing the pointers lets a later call find nothing to destroy.
void release_scalarizer_tables() {
  if (sc.TextSide) hilDestroyParallelTable(HIL_TABLE_TX, sc.TextSide);
  if (sc.StmtSide) hilDestroyParallelTable(HIL_TABLE_ST, sc.StmtSide);
  sc.TextSide = nullptr;
  sc.StmtSide = nullptr;
}

// Used on its own between the Scalarizer and a repeated analysis, when the graphs must go but the
// Analyzer's parallel tables stay; astifree calls it for the full release.
void free_analysis_graphs() {
  if (AnState.Cfg) DgraphFree(AnState.Cfg);
  if (AnState.LoopTree) TreeFree(AnState.LoopTree);
  if (AnState.DomTree) TreeFree(AnState.DomTree);
  AnState.Cfg = nullptr;
  AnState.LoopTree = nullptr;
  AnState.DomTree = nullptr;
}

OptIpaServices ipa_services{};
void (*f77_printer)(HILCOM*) = nullptr;

void print_f77(HILCOM* unit) {
  if (f77_printer) f77_printer(unit);
}

// Without a registered service the result passes through unchanged, so an earlier failure is still
// seen by the next phase.
int map_uses(int result) { return ipa_services.map_uses ? ipa_services.map_uses(result) : result; }

int collect_ipa(ASTI_PARAMS* params, HILCOM** units, int32_t count) {
  if (!ipa_services.collect) {
    internal("astidrvr: no interprocedural collection in this program");
    return 1;
  }
  return ipa_services.collect(params, units, count);
}

}  // namespace

// The record is copied, so the caller's may go out of scope; a later registration replaces the
// whole set.
void OptRegisterIpaServices(const OptIpaServices& services) { ipa_services = services; }
void OptRegisterF77Printer(void (*print)(HILCOM* unit)) { f77_printer = print; }

void BuildFirstLast() {
  uint32_t f = hilComP->FirstStmt;
  int32_t n = 0;
  if (hilStmt(f)) n = 1;
  // Only the children of the first statement are walked. The outermost procedure is counted by
  // itself, and its own siblings are not followed.
  if (auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(f)); e && e->ChildProc) count_procs(e->ChildProc, &n);
  FirstLast = static_cast<FIRSTLAST*>(QRL_CALLOC(sizeof(FIRSTLAST), 3, "FIRSTLAST"));
  // At least one pair is requested even when the unit has no first statement, so pairs points at
  // real storage while count stays 0.
  FirstLast->pairs = static_cast<FIRSTLAST_PAIR*>(QRL_CALLOC(sizeof(FIRSTLAST_PAIR) * (n ? n : 1), 3, "FIRSTLAST"));
  FirstLast->count = 0;
  if (n) {
    FirstLast->pairs[FirstLast->count++] = {f, closing_exit(f)};
    if (auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(f)); e->ChildProc) append_procs(e->ChildProc);
  }
  if (opt_bit(hilopt::astidump_a)) {
    listing_printf(" Dump of first and last statements of each program unit:\n");
    for (int32_t i = 0; i < FirstLast->count; ++i)
      listing_printf(" FirstStmt = %d, LastStmt = %d\n", FirstLast->pairs[i].first, FirstLast->pairs[i].last);
  }
}

namespace {

// While one procedure of the unit is optimized, the temporaries the passes
// make belong to it (not to the module or host procedure that contains
// it, whose data they would otherwise become).
class ProcedureScope {
 public:
  // A statement that is no ENTER, or an ENTER without a name, leaves OutermostProc as it was.
  explicit ProcedureScope(uint32_t enter) : saved_(hilComP->OutermostProc) {
    auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(enter));
    if (e && e->h.STMT_KIND == STMT_KIND_ENTER && e->Name) hilComP->OutermostProc = e->Name;
  }
  // Runs on the early returns of the procedure loops too. It writes through hilComP, so the
  // current unit must not change while a scope is alive.
  ~ProcedureScope() { hilComP->OutermostProc = saved_; }
  ProcedureScope(const ProcedureScope&) = delete;
  ProcedureScope& operator=(const ProcedureScope&) = delete;

 private:
  uint32_t saved_;
};

}  // namespace

int asti_analyzer(int result, int reanalysis, uint32_t first, uint32_t last) {
  const char* timer = reanalysis ? "Analyzer_Sc" : "Analyzer";
  if (result == 0) {
    // Set before the call so that the Analyzer runs with the right mark; it keeps its value after
    // the pass.
    AnState.Reanalysis = reanalysis;
    PhaseTimerStart(timer);
    result = Analyzer(first, last, 0, reanalysis ? 2 : 0);
    PhaseTimerStop(timer);
  }
  if (opt_bit(hilopt::astidump_a)) dump("Dumping HIL after Analyzer:\n\n");
  return result;
}

int asti_scalarizer(int result, uint32_t first, uint32_t last, int first_range, int last_range) {
  if (result == 0) {
    PhaseTimerStart("Scalarizer");
    result = ScDriver(HilStmtId(first), HilStmtId(last), first_range, last_range);
    PhaseTimerStop("Scalarizer");
  }
  if (opt_bit(hilopt::astidump_sc)) dump("Dumping HIL after Scalarizer:\n\n");
  return result;
}

int asti_transformer(int result) {
  if (result == 0) {
    PhaseTimerStart("Transformer");
    result = Transformer();
    PhaseTimerStop("Transformer");
  }
  if (opt_bit(hilopt::astidump_t)) dump("Dumping HIL after Transformer:\n\n");
  return result;
}

int asti_augmentation(int result) {
  bool f77 = f77_flag();
  bool dump_c = opt_bit(hilopt::astidump_c);
  // The FORTRAN 77 text is printed once: here, ahead of augmentation, or after the augmentation
  // dump when that dump is requested.
  if (f77 && !dump_c) print_f77(hilComP);
  if (result == 0 && !qvfp_flag()) {
    PhaseTimerStart("Augmentation");
    result = AugmentUnit();
    PhaseTimerStop("Augmentation");
  }
  if (dump_c) {
    dump("Dumping HIL after Code Augmentation:\n\n");
    if (f77) print_f77(hilComP);
  }
  // The Scalarizer's loop nests find their descriptor-based elements from
  // addresses computed once before each nest (after the dumps above).
  if (result == 0 && !qvfp_flag()) ScHoistAddresses();
  else ScForgetIndexVars();
  // Code Augmentation was the last reader of the Scalarizer's side tables.
  ScReleaseSideTables();
  return result;
}

void astifree() {
  if (!hilComP) return;
  if (AnState.StmtTable) hilDestroyParallelTable(HIL_TABLE_ST, AnState.StmtTable);
  if (AnState.TextTable) hilDestroyParallelTable(HIL_TABLE_TX, AnState.TextTable);
  if (AnState.TextTable2) hilDestroyParallelTable(HIL_TABLE_TX, AnState.TextTable2);
  AnState.StmtTable = AnState.TextTable = AnState.TextTable2 = nullptr;
  free_analysis_graphs();
  SsaRelease();
  // An alias fault speaks of this unit only.
  opt_reset_unit();
  // Each lifetime is freed only if one was recorded and is then zeroed, so a repeated call does
  // not free it twice.
  for (int32_t* lt : {&AnState.CfgLifetime, &AnState.SsaLifetime, &AnState.SsaRecLifetime}) {
    if (*lt) qrlfreeLifetime(*lt, 0, __FILE__, __LINE__);
    *lt = 0;
  }
}

int astidrvr(int ipa, ASTI_PARAMS* params, HILCOM** units, int32_t, int32_t count) {
  int result = 0;
  if (ipa && params) {
    result = collect_ipa(params, units, count);
    if (result) return result;
    // The result is 0 here: an il of -1 ends the run successfully after the collection, with no
    // unit optimized.
    if (params->il == -1) return result;
  }
  for (int32_t u = 0; u < count; ++u) {
    hilComP = units[u];
    if (!hilComP) continue;
    if (opt_bit(hilopt::astidump_f)) dump("Dumping HIL after Front End:\n\n");
    if (hilComP->FirstStmt == 0) continue;
    BuildFirstLast();
    MsgInit();
    OptionsUpdate(1, 1);
    opt_reset_unit();
    DDEquivInit();
    init_machine_info();
    int32_t n = FirstLast->count;
    // Up to level 1 only the Scalarizer and the augmentation work on the unit, apart from the
    // control-only analysis that profiling asks for.
    if (opt_level() <= 1) {
      // Profile feedback happens where the Analyzer builds its control
      // structures: without the optimizer it builds them for that alone.
      bool profiling = OptionBoolIndex(OPTKW_nongrouped_profile, HilStmtId(), nullptr) ||
                       OptionBoolIndex(OPTKW_nongrouped_useprofile, HilStmtId(), nullptr);
      for (int32_t p = 0; p < n; ++p) {
        FirstLastCurrent = p;
        ProcedureScope scope(FirstLast->pairs[p].first);
        if (profiling) {
          Analyzer(FirstLast->pairs[p].first, FirstLast->pairs[p].last, 0, AN_CONTROL_ONLY);
          astifree();
        }
        // The last two arguments mark the ends of the unit's sequence. With three procedures they
        // are 1,0 then 0,0 then 0,1; a single procedure gets 1,1.
        result = asti_scalarizer(result, FirstLast->pairs[p].first, FirstLast->pairs[p].last, p == 0, p == n - 1);
        if (result) return result;
      }
    } else {
      for (int32_t p = 0; p < n; ++p) {
        FirstLastCurrent = p;
        uint32_t first = FirstLast->pairs[p].first, last = FirstLast->pairs[p].last;
        ProcedureScope scope(first);
        result = asti_analyzer(result, 0, first, last);
        // The report does not clear the result. If it returns and map_uses passes the code on, the
        // Scalarizer is skipped and the check after it leaves the driver.
        if (result) internal("Non-zero return code from Analyzer   \n");
        // At link time: the uses the procedure reads on entry, for its
        // callers (nothing otherwise).
        result = map_uses(result);
        result = asti_scalarizer(result, first, last, p == 0, p == n - 1);
        if (result) return result;
        // The graphs describe the statements as they were before the Scalarizer, so once it has
        // changed them they are dropped and built again for the Transformer.
        if (ScChanged()) {
          free_analysis_graphs();
          result = asti_analyzer(result, 1, first, last);
          if (result) internal("Non-zero return code from Analyzer   \n");
        }
        // A failure here is carried on: the next procedure's phases are skipped and its check
        // returns, or, after the last procedure, augmentation skips its pass and hands the code
        // back.
        result = asti_transformer(result);
        if (result) internal("Non-zero return code from Transformer\n");
      }
    }
    // Runs once for the whole unit, after every procedure has been through its passes, and outside
    // any ProcedureScope.
    result = asti_augmentation(result);
    if (result) return result;
    MsgUnitDone(ipa);
    DDEquivFree();
    if (opt_level() >= 2) astifree();
    release_scalarizer_tables();
  }
  // FirstLast was allocated in lifetime 3, so its storage goes here and the pointer must be
  // cleared with it.
  qrlfreeLifetime(3, 0, __FILE__, __LINE__);
  FirstLast = nullptr;
  return result;
}

int astidrvr_ipa(uint32_t first, uint32_t last, int mode) {
  // Remembers between calls whether the previous sequence was closed. Calls with modes 1, 1, 0
  // give first_range 1, 0, 0 and last_range 0, 0, 1; a lone call with mode 0 gets 1 for both. The
  // calls of one sequence must therefore not be interleaved with those of another.
  static int ended = 1;
  int first_range = ended;
  ended = mode == 1 ? 0 : 1;
  int last_range = ended;
  MsgInit();
  OptionsUpdate(mode == 0, 1);
  DDEquivInit();
  init_machine_info();
  int result = 0;
  if (opt_level() <= 1) {
    result = asti_scalarizer(0, first, last, first_range, last_range);
    if (result) return result;
  } else {
    result = asti_analyzer(0, 0, first, last);
    if (result) internal("Non-zero return code from Analyzer   \n");
    result = map_uses(result);
    if (result) internal("Non-zero return code from IPAInvokeSSA\n");
    result = asti_scalarizer(result, first, last, first_range, last_range);
    if (result) return result;
    if (ScChanged()) {
      free_analysis_graphs();
      result = asti_analyzer(result, 1, first, last);
      if (result) internal("Non-zero return code from Analyzer   \n");
    }
    result = asti_transformer(result);
    if (result) internal("Non-zero return code from Transformer\n");
  }
  // Augmentation waits for the closing call, as do the Scalarizer's tables released below; a call
  // with mode 1 leaves them in place for the procedures that follow.
  if (mode == 0) {
    result = asti_augmentation(result);
    MsgIpaProcDone();
  } else {
    MsgDeactivate();
  }
  DDEquivFree();
  if (opt_level() >= 2 && result == 0) astifree();
  if (mode == 0) release_scalarizer_tables();
  return result;
}

int astidrvr_ipa_analyze(HILCOM* unit, uint32_t first, uint32_t last, int kind) {
  // The unit stays current after the return, even when the next test leaves at once, so a caller
  // that needs another unit must set hilComP again.
  hilComP = unit;
  if (!unit || unit->FirstStmt == 0 || (kind != AN_FROM_AUTOINLINE && opt_level() < 2)) return 0;
  BuildFirstLast();
  MsgInit();
  OptionsUpdate(1, 1);
  AliasUnitReset();
  DDEquivInit();
  init_machine_info();
  AnState.Reanalysis = 0;
  int result = Analyzer(first, last, 0, kind);
  // Everything set up above is torn down again, FirstLast included, so what the caller wants from
  // the analysis must be taken from the unit itself or the return code.
  MsgDeactivate();
  DDEquivFree();
  astifree();
  qrlfreeLifetime(3, 0, __FILE__, __LINE__);
  FirstLast = nullptr;
  return result;
}

namespace {

// Adapts the raw statement number of the service interface to the HilStmtId that the option query
// takes.
int hil_option_bool(int32_t kw, uint32_t stmt) { return OptionBool(kw, HilStmtId(stmt)); }
int hil_option_indices(int32_t kw, uint32_t stmt, uint32_t** list) {
  return OptionIndices(kw, HilStmtId(stmt), list);
}

}  // namespace

// Called from the initializer of the constant below, so it runs during static initialization and
// must not depend on objects that other source files construct dynamically.
void OptRegisterHilServices() {
  HilServices s{};
  s.option_bool = hil_option_bool;
  s.option_indices = hil_option_indices;
  hilRegisterServices(s);
}

namespace {
// The HIL's builders ask the option queries from the first unit on.
const bool registered = (OptRegisterHilServices(), true);
}  // namespace
