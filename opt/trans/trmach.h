// The machine description through which the Transformer's cost models see
// the target: register counts, a few instruction costs, and the geometry
// and miss cost of the cache and the TLB for data and instructions.
#pragma once
#include <cstdint>

enum { MEM_CACHE = 0, MEM_TLB = 1 };

struct MemParm {
  int32_t block_size;  // bytes per line (cache) or page (TLB)
  int32_t num_sets;
  int32_t assoc;
  int32_t miss_cost;   // cycles
};

struct MachineInfo {
  int32_t num_fixed_regs;
  int32_t num_float_regs;
  float divide_cost;
  float store_cost;
  float load_cost;
  float branch_loop_cost;
  float array_loop_cost;
  MemParm data_mem_parm[2];
  MemParm inst_mem_parm[2];
};

// The description of the current unit; rebuilt by init_machine_info.
extern MachineInfo Machine;

// One entry of a unit's cache table: -1 in a field that was not given.
struct CacheInfoEntry {
  int32_t kind;  // 1 data, 2 instruction, 3 both
  int32_t level; // 1 cache, 2 TLB
  int32_t linect;
  int32_t linesize;
  int32_t assoc;
  int32_t misscost;
};
constexpr int kCacheInfoEntries = 9;

void init_num_regs(int32_t arch);
void init_inst_cost_tune(int32_t tune);
void init_inst_cost(int32_t tune);
// The first entry of the current unit's cache table with this level and
// kind, or -1.
int32_t find_cache_info(int32_t level, int32_t kind);
void apply_cache_info();
void print_machine_info();
// The same steps over an explicit cache table (tests, and the unit's own
// table through the two above).
int32_t find_cache_info_in(const CacheInfoEntry* table, int32_t level, int32_t kind);
void apply_cache_info_from(const CacheInfoEntry* table);
// Builds the description from explicit values; arch_given / tune_given
// false take the defaults.
void init_machine_info_from(bool arch_given, int32_t arch, bool tune_given, int32_t tune,
                            const CacheInfoEntry* table, bool trace);
