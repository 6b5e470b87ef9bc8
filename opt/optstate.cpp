// The optimizer's globals by lifetime, and the reset of the unit.
//
// The optimizer runs on one HIL unit at a time (astidrvr), and within it
// on one procedure at a time; most of its state belongs to one pass over
// one procedure and is begun afresh by that pass.  The lifetimes, longest
// first, with the function that begins (or ends) each.  The globals that
// other files declare are defined at the end of this file; the file named
// before a name is the one that sets it (a global it keeps to itself is
// defined there):
//
// Run (never reset):
//   registered services and hooks, set once by the layers above or by
//   the interprocedural analysis around its own calls:
//     astidrvr.cpp   ipa_services, f77_printer
//     anprof.cpp     g_services
//     anqry.cpp      DDSsa's entries (the dependence tests' view of SSA)
//     anaset.cpp     AliasIpa, AliasIpaRefComplete, AliasIdLifetime
//     anconst.cpp    AnConstIpa;  ssaalc.cpp SsaCallSiteHook;
//     aninvif.cpp    InvIfCallCopiedHook
//   counters and numbers that run on over the units:
//     analyze.cpp    stable_ids, g_last_stable_id (the dumps' stable ids)
//     ddio.cpp       stable_number's numbers
//     anaset.cpp     g_malloc_counter;  anpalias.cpp g_query (marks)
//     ssarec.cpp     SsaVisitGeneration (wraps to 0, marks cleared)
//     optinit.cpp    opt_stamp_count, opt_stamp_clock
//     astidrvr.cpp   astidrvr_ipa's `ended` (the last range of a batch)
//   scratch storage that keeps its capacity, set by each call that uses
//   it: ssa_int::scratch (ssabuild, ssarec, ssatext, ssaalc), the `none`
//   words of ssa_val, num, of_def and OptionFindRecord, DDBox0's
//   fixed_* arrays, optquery.cpp's result_list and result_capacity,
//   ddvec.cpp's g_build, g_build_size, g_build_fill, anvalnum.cpp's
//   g_table (AnValNumFree), MakeTifEntryName's name, trpar.cpp's
//   TrPermutations table (built once)
//   trpar.cpp      g_par: the parallel cost model's parameters
//                  (TrSetParallelParams)
//   never written: ssabuild.cpp g_zero_rec, ssarec.cpp g_zero (records of
//   zeros that stand for "none")
//
// Across units (kept on purpose):
//   augment.cpp    ScanIncomplete: a host's scan found what only a
//                  contained procedure can settle
//   ipa (the interprocedural analysis) sets and clears AliasIpa and
//   AliasIpaRefComplete around the link step
//
// HIL unit (astidrvr, for each unit; astidrvr_ipa_analyze and
// astidrvr_ipa do the part their unit needs):
//   opt_reset_unit  anaset.cpp g_failed_unit, g_failed_name (the unit the
//                  alias analysis failed in); stmtinfo.cpp loop_extents
//   BuildFirstLast FirstLast (freed with lifetime 3 at the end),
//                  FirstLastCurrent (set for each procedure)
//   MsgInit        msgutil.cpp msg, msg_sections' lists, all_entries
//                  (free_entries; MsgUnitDone, MsgClose)
//   OptionsUpdate  optinit.cpp opt_state, opt_heads, opt_print_count,
//                  opt_print_list, unit_listing; optbld.cpp (optbld, and
//                  opt_clear_walk_memory, opt_clear_ipa_pragmas): tails,
//                  loop_level, pos, depth, levels, inlines, path_procs,
//                  ipa_pragmas, have_line, last_line, last_loop;
//                  optparse.cpp opt_path_procs, opt_path_count
//   DDEquivInit    dd.cpp g_ddbox1_enabled, g_lin_memo, g_memo_ready,
//                  g_lin_cleared, g_memo_lifetime (DDEquivFree at the
//                  end); g_eqmemo (DDLin)
//   init_machine_info  trmach.cpp Machine, unit_table_storage
//   AugmentUnit    the Code Augmentation's state: opt/augment/augstate.h
//                  (aug; ClearPrologueOrders: augstmt.cpp prologue_orders)
//   ScDriver       scdriver.cpp sc (unit_setup), scsa.cpp shape_stack
//                  (ScSaReset), TreeHeightTable (made and destroyed by
//                  the Scalarizer at level 4), scacon.cpp dealloc_list
//                  (ScFlushDeallocations), scsplit.cpp cleanup_nests
//                  (ScSplitCleanup), schoist.cpp index_vars, written,
//                  stored (ScHoistAddresses; ScForgetIndexVars)
//   trpad.cpp      g_padded (begun afresh when the unit changes)
//
// Procedure (the Analyzer's set-up, AnalyzerSetup, for each procedure
// and each re-analysis; astifree and SsaRelease free it):
//   analyze.cpp    AnState, CurCfg, AnSegList, AnCallerKind,
//                  DeadNodeSkipping, AnConstChanged, AnRmDeadCount,
//                  ProfileStepDone (Analyzer, profile_step)
//   ivatab.cpp     SubscriptTableRegistry (SubscriptRegistryReset,
//                  SubscriptRegistryRelease); aniva.cpp IvaState (AnIVA)
//   anstblk.cpp    g_blocks, g_counter, g_by_number, g_current, g_labels,
//                  StmtBlockLifetime (AnStBlk; DestroyStBlk)
//   anaset.cpp     g_current_proc (AliasSetCurrentRange), g_malloc_list
//                  (clear_malloc_alias_list)
//   anpalias.cpp   S (palias_build), g_answers, g_next, g_record (each
//                  palias_query)
//   analias.cpp    g_read, g_all, g_mode, g_query_proc, g_moved, g_fill,
//                  g_in_callee, g_callee, g_result, answers' list,
//                  edge_stack's stack (init_alias_info; each query)
//   ssabuild.cpp   the SSA form and its build (BuildSSA; free_form,
//                  free_build): g_chunks, g_nodes, g_chunk_used, g_smush,
//                  g_ranges, g_text_refs, g_var_heads, g_block_heads,
//                  g_io_defs, g_rp_chunks, g_rp_hash, g_rp_used,
//                  g_var_rps, g_node_rps, g_common_heads, g_phi_mark,
//                  g_phi_gen, SsaFormUnit, SsaDictCount, SsaCurNode,
//                  SsaAllRefsMode, g_escaped_targets, SsaAllIo,
//                  SsaAllIoRVal, SsaAllIoLVal, SsaStack, SsaProcId1,
//                  SsaProcId2
//   ssarec.cpp     the current SSA context (SsaSwitchContext,
//                  SsaForgetMarks): SsaIdCount, SsaNodeArray,
//                  SsaVisitMarks, SsaDefaultPrune, SsaTextRefs,
//                  SsaVarHeads, SsaBlockHeads, SsaConstList, SsaIoDefs,
//                  SsaTextCount, SsaVarCount, SsaNodeCount, SsaStmtCount,
//                  SsaReverseFlag, g_cfg, g_marks; one walk
//                  (SsaNewVisitMark, start): g_du_mode, g_phi_mode,
//                  g_prune, g_visit, g_alias_filter, g_alias_key,
//                  SsaWalkSmushUse, SsaWalkSmushDef
//   ssaalc.cpp     g_inv, g_inv_by_pair, g_inv_by_id (SsaResetInvisible),
//                  g_comm (SsaBuildCommTable), g_last_must, SsaCallSite
//                  (SetCallSiteIpaInfo)
//   ssacheck.cpp   g_smush_defs, g_smush_defs_known (AnBuildSsa, through
//                  SsaRegisterHilServices), g_faults (SsaCheckInvariants)
//   trmain.cpp     TrReportCount, CurLst (Transformer); trnest.cpp
//                  g_nests (TrNestReset)
//
// One pass or one call (begun afresh by the function named, before it
// reads them):
//   analyze/       ancfg.cpp B (AnCFG), anconst.cpp S (AnConst,
//                  AnEscapedVars), andead.cpp g_report, g_removed,
//                  g_enddo, g_assigned_goto (AnRmDead), andeadst.cpp D
//                  (AnDeadSt), aninvif.cpp g_collect, g_copied
//                  (AnInvIf2), aniva.cpp g_tree, g_def_loops (AnIVA,
//                  IVADefLoopScope), anseg.cpp g_root_map, g_root_max,
//                  g_current_root, AnPointerOpCount (AuxSegList),
//                  anvalnum.cpp V (AnValNum), anqry.cpp g_header_phi,
//                  g_loop (ScalarCarriesFlow)
//   dd/            ddbox.cpp g_fill, DDBoxResultList, DDBoxResultCapacity
//                  (DDEntry), ddbox1.cpp C, DD1PositiveOnly (DDBox1),
//                  ddbox1eq.cpp DD1Overflow (each equation), ddbox1memo.cpp
//                  g_cells, g_insertions (fresh_memo), ddnest.cpp g_n,
//                  g_fill, g_cap, g_work, g_buf, g_outer_level, g_begin,
//                  g_end (each dependence-vector walk)
//   scalar/        scdriver.cpp io_deferred_save (ScStmt), scdispatch.cpp
//                  sc_abandon, sc_io_block_temp, sccommon.cpp
//                  sc_not_handled, scred.cpp transfer_operands, temp_mode,
//                  sc_root_repl, scacon.cpp lowering_in_loop,
//                  open_do_vars, schoist.cpp cur_proc, nest_ok, scpack.cpp
//                  elem_info, scsa.cpp enclosing_loops (ScSA), scshift.cpp
//                  amount_stmts, scsplit.cpp state, pending, sctemps.cpp
//                  in_outer_level, sctif.cpp may_place_before, in_io_call
//                  (ScTIF)
//   trans/         trbound.cpp g_lo_count, g_up_count, trdepv.cpp g_col,
//                  g_n, g_step, trdist.cpp g (trdist), trdisthil.cpp
//                  g_storage_arrays, trfuse.cpp g (trfuse), trldg.cpp g
//                  (DDMain), trpar.cpp S_ (ParallelizeOuterLoops),
//                  trred.cpp g, g_carried_def, g_def_loop, trrelink.cpp
//                  g_saving, g_back_loop, trrepl.cpp g_pairs, g_unr (one
//                  unrolling, saved and put back), trreport.cpp
//                  g_loop_stmts, g_first, trxcrb.cpp g_refused, g_plans
//                  (trxTranscribe)
//   augment/       augalloc.cpp left_base, augexpr.cpp cur_slot,
//                  stop_walk, augproc.cpp cur_proc_desc, last_unit_bounds,
//                  cur_array_rank, last_ptr_aggregate, building,
//                  result_is_arg (AugmentProcInterface), augrtd.cpp
//                  comp_prefix, last_component, building_var (MakeRTD),
//                  augtif.cpp bounds_base, augsect.cpp AugPtrTargetRtd
#include "opt/optstate.h"

#include <cstdint>

#include "opt/analyze/analyze.h"
#include "opt/analyze/anaset.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/anconst.h"
#include "opt/analyze/aninvif.h"
#include "opt/analyze/aniva.h"
#include "opt/analyze/ivatab.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/ssaint.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/astidrvr.h"
#include "opt/augment/augstate.h"
#include "opt/dd/ddbox.h"
#include "opt/dd/ddbox1.h"
#include "opt/dd/ddio.h"
#include "opt/msgint.h"
#include "opt/optint.h"
#include "opt/scalar/scalar.h"
#include "opt/scalar/scpriv.h"
#include "opt/trans/trlst.h"
#include "opt/trans/trmach.h"
#include "opt/trans/trreport.h"
#include "opt/trans/trunroll.h"
#include "support/qrlstor.h"

// The globals other files declare, by lifetime.  Those a file keeps to
// itself stay in it (and are listed above).

// Run.
AliasIpaHooks* AliasIpa = nullptr;
int AliasIpaRefComplete = 0;
int32_t AliasIdLifetime = LT_ASTI_I;
const AnConstIpaHooks* AnConstIpa = nullptr;
void (*InvIfCallCopiedHook)(uint32_t, uint32_t) = nullptr;
void (*SsaCallSiteHook)(uint32_t call) = nullptr;
DDSsaServices DDSsa{};
int32_t opt_stamp_count = 0, opt_stamp_clock = 0;
uint32_t SsaVisitGeneration;

// Across units.
int32_t ScanIncomplete = 0;

// HIL unit.
FIRSTLAST* FirstLast = nullptr;
int32_t FirstLastCurrent = 0;
MSG_STATE msg;
OptVal_* opt_heads = nullptr;
int opt_state = 0;
OptPrintEntry opt_print_list[OPT_PRINT_MAX];
int opt_print_count = 0;
uint32_t* opt_path_procs = nullptr;
int32_t opt_path_count = 0;
AUG_STATE aug;
SC_STATE sc;
HilParallelTable* TreeHeightTable;
MachineInfo Machine;

// Procedure.  (SsaCallSite stays in ssaalc.cpp, beside the constant its
// start value is made of.)
AN_STATE AnState;
DIRECTED_GRAPH* CurCfg;
int AnCallerKind;
int ProfileStepDone = 1;
int32_t AnConstChanged;
int32_t AnRmDeadCount;
int DeadNodeSkipping;
int32_t* AnSegList;
IVA_STATE IvaState;
int32_t StmtBlockLifetime;
SA_REGISTRY SubscriptTableRegistry;
uint32_t SsaCurNode;
int32_t SsaProcId1 = -1, SsaProcId2 = -1;
uint32_t SsaAllIo, SsaStack, SsaAllIoRVal, SsaAllIoLVal;
int SsaAllRefsMode = 1;
uint32_t SsaDictCount;
HILCOM* SsaFormUnit;
uint32_t** SsaNodeArray;
uint32_t SsaIdCount;
uint32_t* SsaTextRefs;
uint32_t* SsaVarHeads;
uint32_t* SsaBlockHeads;
uint32_t SsaConstList;
uint32_t* SsaIoDefs;
uint32_t SsaTextCount, SsaVarCount, SsaNodeCount, SsaStmtCount;
uint32_t* SsaVisitMarks;
int SsaReverseFlag;
SsaCallback SsaDefaultPrune;
uint32_t SsaWalkSmushUse, SsaWalkSmushDef;
LstState CurLst;
int32_t TrReportCount = 0;

// One pass or one call: the Analyzer's segment list, Code Augmentation's
// pointer target.
int32_t AnPointerOpCount;
uint32_t AugPtrTargetRtd = 0;
// The dependence test's results and its arithmetic's overflow.
DepVectorElem* DDBoxResultList = nullptr;
int32_t DDBoxResultCapacity = 0;
int DD1PositiveOnly = 0;
int DD1Overflow = 0;
// The Scalarizer's statement: what it could not handle or gave up.
int32_t sc_not_handled = 0;
int sc_abandon = 0;
int sc_io_block_temp = 0;
HilTextId sc_root_repl{};
// The Transformer's unrolling under way.
UnrollWork* g_unr = nullptr;

void opt_reset_unit() {
  AliasUnitReset();
  AnLoopExtentsReset();
}
