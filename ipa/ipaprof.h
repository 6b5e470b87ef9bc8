// Profile-directed feedback: the instrumentation of a unit's statements
// with counters (-qprofile), the reading of the counts that an instrumented
// run wrote to the profile data file (-quseprofile), and the execution
// counts by statement that the loop transformer and the inlining heuristics
// ask for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DIRECTED_GRAPH;

// Instruments the statement range first..last (mode 1) or reads its counts
// from `file` (mode 2) for the control flow graph `cfg` of the range.  A
// BLOCK DATA unit is left alone.
void ProfileCFG(DIRECTED_GRAPH* cfg, uint32_t first, uint32_t last, int mode, const char* file);
// Nonzero when a profile is loaded, knows the statement and the unit asks
// for profile use.
int ProfileFreqKnown(uint32_t stmt);
// The statement's execution count; for a loop, the runs of its body's first
// statement per run of the loop.  A count of zero answers -1.0; a statement
// the profile does not know answers 0.0.
double GetProfileFreqValue(uint32_t stmt);
// Registers the services above with the Analyzer (once, at start).
void IpaRegisterProfileServices();

// One procedure's record of a profile data file.
struct ProfileRecord {
  std::string name;
  uint32_t stmt_counters = 0, exit_counters = 0;
  std::vector<uint32_t> counters;
};
// Reads the whole data file; false with *error set ("Bad profile file
// name" or "Bad profile data") when it cannot be opened or is damaged.
bool ReadProfileFile(const char* file, std::vector<ProfileRecord>* records, const char** error);
