// The machine description: the built-in values of every architecture and
// tuning value, the cache table applied over them, the dump, and a fresh
// description for every unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "opt/trans/trmach.h"
#include "support/trace.h"

#include "listing_capture.h"

namespace {

std::string listing_of(void (*f)()) { return CaptureListing(f); }

struct Table {
  CacheInfoEntry e[kCacheInfoEntries];
  Table() {
    for (auto& x : e) x = {-1, -1, -1, -1, -1, -1};
  }
};

void defaults(const Table& t = Table()) { init_machine_info_from(false, 0, false, 0, t.e, false); }

bool same(const MemParm& p, MemParm q) {
  return p.block_size == q.block_size && p.num_sets == q.num_sets && p.assoc == q.assoc && p.miss_cost == q.miss_cost;
}

}  // namespace

TEST(TrMach, ArchitectureAndTuningRows) {
  struct Row {
    int32_t arch;
    MemParm dc, ic, dt, it;
  } rows[] = {
      {2, {64, 64, 12, 15}, {64, 64, 8, 15}, {4096, 16, 4, 30}, {4096, 32, 8, 30}},
      {0, {64, 64, 12, 15}, {64, 64, 8, 15}, {4096, 16, 4, 30}, {4096, 32, 8, 30}},
      {3, {64, 64, 8, 14}, {64, 64, 8, 14}, {4096, 16, 4, 30}, {4096, 16, 8, 30}},
      {1, {64, 64, 8, 17}, {64, 128, 8, 17}, {4096, 16, 4, 30}, {4096, 16, 4, 30}},
      // Architectures that set no field take the defaults (tuning 0).
      {100, {64, 64, 12, 15}, {64, 64, 8, 15}, {4096, 16, 4, 30}, {4096, 32, 8, 30}},
      {102, {64, 64, 12, 15}, {64, 64, 8, 15}, {4096, 16, 4, 30}, {4096, 32, 8, 30}},
  };
  Table t;
  for (const Row& r : rows) {
    init_machine_info_from(true, r.arch, false, 0, t.e, false);
    SCOPED_TRACE(r.arch);
    EXPECT_EQ(Machine.num_fixed_regs, 6);
    EXPECT_EQ(Machine.num_float_regs, 8);
    EXPECT_EQ(Machine.divide_cost, 19.0f);
    EXPECT_EQ(Machine.load_cost, 0.5f);
    EXPECT_TRUE(same(Machine.data_mem_parm[MEM_CACHE], r.dc));
    EXPECT_TRUE(same(Machine.inst_mem_parm[MEM_CACHE], r.ic));
    EXPECT_TRUE(same(Machine.data_mem_parm[MEM_TLB], r.dt));
    EXPECT_TRUE(same(Machine.inst_mem_parm[MEM_TLB], r.it));
  }
}

TEST(TrMach, DumpOfTheDefaults) {
  defaults();
  EXPECT_EQ(listing_of(print_machine_info),
            "\n>>> start of machine dependent info <<<\n"
            "architected CPU registers:\n"
            "number of fixed-point regs    6\n"
            "number of floating-point regs 8\n"
            "instruction latency costs:\n"
            "divide_cost      19.000000\n"
            "store_cost       1.000000\n"
            "load_cost        0.500000\n"
            "branch_loop_cost 3.000000\n"
            "array_loop_cost  2.000000\n"
            "memory hierarchy parameters:\n"
            "data_mem_parm[CACHE].block_size 64\n"
            "data_mem_parm[CACHE].num_sets   64\n"
            "data_mem_parm[CACHE].assoc      12\n"
            "data_mem_parm[CACHE].miss_cost  15\n"
            "inst_mem_parm[CACHE].block_size 64\n"
            "inst_mem_parm[CACHE].num_sets   64\n"
            "inst_mem_parm[CACHE].assoc      8\n"
            "inst_mem_parm[CACHE].miss_cost  15\n"
            "data_mem_parm[TLB].block_size   4096\n"
            "data_mem_parm[TLB].num_sets     16\n"
            "data_mem_parm[TLB].assoc        4\n"
            "data_mem_parm[TLB].miss_cost    30\n"
            "inst_mem_parm[TLB].block_size   4096\n"
            "inst_mem_parm[TLB].num_sets     32\n"
            "inst_mem_parm[TLB].assoc        8\n"
            "inst_mem_parm[TLB].miss_cost    30\n"
            ">>> end of machine dependent info <<<\n");
}

TEST(TrMach, CacheTableOverTheDefaults) {
  // Level 1, data, size 32 KB: 32768 / (12 x 64) sets, truncated.
  Table t;
  t.e[0] = {1, 1, 32, -1, -1, -1};
  defaults(t);
  EXPECT_TRUE(same(Machine.data_mem_parm[MEM_CACHE], {64, 42, 12, 15}));
  EXPECT_TRUE(same(Machine.inst_mem_parm[MEM_CACHE], {64, 64, 8, 15}));
  // Line and associativity are applied before the size divides by them.
  t.e[0] = {2, 1, 64, 32, 8, 7};
  defaults(t);
  EXPECT_TRUE(same(Machine.inst_mem_parm[MEM_CACHE], {32, 256, 8, 7}));
  EXPECT_TRUE(same(Machine.data_mem_parm[MEM_CACHE], {64, 64, 12, 15}));
  // An entry without a type matches nothing; of two entries with the same
  // level and kind only the first counts; a "both" entry wins over a
  // side's own, for the TLB as for the cache.
  t = Table();
  t.e[0] = {-1, 1, 8, 16, 1, 1};
  t.e[1] = {1, 2, -1, -1, -1, 99};
  t.e[2] = {1, 2, -1, -1, -1, 98};
  t.e[3] = {3, 2, -1, 8192, -1, -1};
  defaults(t);
  EXPECT_TRUE(same(Machine.data_mem_parm[MEM_CACHE], {64, 64, 12, 15}));
  EXPECT_TRUE(same(Machine.data_mem_parm[MEM_TLB], {8192, 16, 4, 99}));
  EXPECT_TRUE(same(Machine.inst_mem_parm[MEM_TLB], {8192, 32, 8, 30}));
  EXPECT_EQ(find_cache_info_in(t.e, 2, 1), 1);
  EXPECT_EQ(find_cache_info_in(t.e, 1, 2), -1);
}

TEST(TrMach, NothingDividesByZeroAndNothingLeaksIntoTheNextUnit) {
  // An associativity of 0 leaves the number of sets as it was.
  Table t;
  t.e[0] = {1, 1, 32, -1, 0, -1};
  defaults(t);
  EXPECT_TRUE(same(Machine.data_mem_parm[MEM_CACHE], {64, 64, 0, 15}));
  // The next unit without a cache table is back at the defaults, even for
  // an architecture that sets no field of its own.
  init_machine_info_from(true, 101, false, 0, Table().e, false);
  EXPECT_TRUE(same(Machine.data_mem_parm[MEM_CACHE], {64, 64, 12, 15}));
  EXPECT_EQ(Machine.num_fixed_regs, 6);
  EXPECT_EQ(Machine.branch_loop_cost, 3.0f);
}
