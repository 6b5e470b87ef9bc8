// The support layer's globals by lifetime.
//
// Run (never reset):
//   ckalloc.cpp    ck_trace_pv, ck_trace_mem, ck_trace_storage, qrl_pvsafe
//                  (the tracing switches), g_calls, g_total, g_blocks (the
//                  tracked blocks, live for as long as the blocks are)
//   qrlstor.cpp    g_lt, g_empty_chunk, g_chunks_by_block, qrlStorInit's
//                  fixed: the storage lifetimes and their chunks, each
//                  released by its own qrlStorFree
//   phasetimer.cpp g_in_use, g_high_water, g_abnf_total (the storage
//                  figures summed over the units of the run)
//   dgraph.cpp, lnklist.cpp  g_scc, g_last_components, g_dfs_last_finished,
//                  g_sort_cmp: set by each call that uses them
//
// Source file (support_reset_file, that is PhaseTimerInit):
//   phasetimer.cpp g_records, g_record_count, g_record_cap, g_index,
//                  g_index_count, g_index_cap
//
// Program unit (support_reset_unit, that is PhaseTimerReset):
//   phasetimer.cpp the records' times and storage counts, g_peak; the
//                  timer path g_path, g_depth, g_nesting follows the
//                  starts and stops, which pair up within the unit.
#include "support/supstate.h"

#include "support/phasetimer.h"

void support_reset_file() { PhaseTimerInit(); }

void support_reset_unit() { PhaseTimerReset(); }
