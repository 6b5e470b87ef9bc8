// Profile-directed feedback as the Analyzer and the Transformer see it: the
// instrumentation or the reading of the counts of a unit (ProfileCFG, mode 1
// or 2) and the frequency queries by statement.  The profile code lives in
// the interprocedural library, which sits beside the optimizer; it registers
// these services when the compiler starts.  Unregistered, a unit is neither
// instrumented nor profiled and every query answers "no profile".
#pragma once
#include <cstdint>

struct DIRECTED_GRAPH;

struct AnProfileServices {
  void (*profile_cfg)(DIRECTED_GRAPH* cfg, uint32_t first, uint32_t last, int mode, const char* file);
  int (*freq_known)(uint32_t stmt);
  double (*freq_value)(uint32_t stmt);
  void (*set_edge_freq)();
};

void AnRegisterProfileServices(const AnProfileServices& s);

// Mode 1 instruments the statement range, mode 2 reads its counts from
// `file` (the profile data file).
void AnProfileCFG(DIRECTED_GRAPH* cfg, uint32_t first, uint32_t last, int mode, const char* file);
// Nonzero when the loaded profile knows the statement.
int AnProfileFreqKnown(uint32_t stmt);
// The statement's execution count; for a DO loop the mean trip count.
double AnGetProfileFreqValue(uint32_t stmt);
// Gives the call edges of the procedure being analysed at link time the
// execution counts of their call statements (for the inlining decisions).
void AnSetEdgeFreqFromProfile();
