// The machine description of the current unit: built afresh for every unit
// from its architecture and tuning values and its cache table, over the
// built-in values of trmach.def.
#include "opt/trans/trmach.h"

#include <cstring>

#include "hil/hilcom.h"
#include "hil/hilopts.h"
#include "opt/trans/trans.h"
#include "opt/trans/trlst.h"
#include "support/trace.h"

namespace {

struct ArchRow {
  int32_t arch, tune, fixed, flt;
};
const ArchRow kArch[] = {
#define TRM_ARCH(a, t, x, f) {a, t, x, f},
#include "opt/trans/trmach.def"
};
struct CostRow {
  int32_t tune;
  float divide, store, load, branch_loop, array_loop;
};
const CostRow kCost[] = {
#define TRM_COST(t, d, s, l, b, a) {t, d, s, l, b, a},
#include "opt/trans/trmach.def"
};
struct MemRow {
  int32_t tune, side, level;
  MemParm parm;
};
const MemRow kMem[] = {
#define TRM_MEM(t, s, l, bs, ns, as, mc) {t, s, l, {bs, ns, as, mc}},
#include "opt/trans/trmach.def"
};

const ArchRow* arch_row(int32_t arch) {
  for (const ArchRow& r : kArch)
    if (r.arch == arch) return &r;
  return nullptr;
}
const CostRow* cost_row(int32_t tune) {
  for (const CostRow& r : kCost)
    if (r.tune == tune) return &r;
  return nullptr;
}
bool has_mem_rows(int32_t tune) {
  for (const MemRow& r : kMem)
    if (r.tune == tune) return true;
  return false;
}
void set_mem_rows(int32_t tune) {
  for (const MemRow& r : kMem)
    if (r.tune == tune) (r.side == 0 ? Machine.data_mem_parm : Machine.inst_mem_parm)[r.level] = r.parm;
}

void apply_entry(const CacheInfoEntry& e, MemParm& p) {
  if (e.linesize != -1) p.block_size = e.linesize;
  if (e.assoc != -1) p.assoc = e.assoc;
  if (e.linect != -1) {
    // A size for a level whose line size or associativity is 0 gives no
    // number of sets: the count in effect stays.
    int64_t per_set = (int64_t)p.assoc * p.block_size;
    if (per_set > 0) {
      int64_t sets = (int64_t)e.linect * 1024 / per_set;
      p.num_sets = sets > INT32_MAX ? INT32_MAX : (int32_t)sets;
    }
  }
  if (e.misscost != -1) p.miss_cost = e.misscost;
}

CacheInfoEntry unit_table_storage[kCacheInfoEntries];

const CacheInfoEntry* unit_table() {
  for (int i = 0; i < kCacheInfoEntries; ++i) {
    CacheInfoEntry& e = unit_table_storage[i];
    if (!hilComP) {
      e = {-1, -1, -1, -1, -1, -1};
      continue;
    }
    int32_t base = hilopt::cacheinfo.offset + 24 * i;
    e.kind = hil_opt_word_at(hilComP, base);
    e.level = hil_opt_word_at(hilComP, base + 4);
    e.linect = hil_opt_word_at(hilComP, base + 8);
    e.linesize = hil_opt_word_at(hilComP, base + 12);
    e.assoc = hil_opt_word_at(hilComP, base + 16);
    e.misscost = hil_opt_word_at(hilComP, base + 20);
  }
  return unit_table_storage;
}

}  // namespace

void init_num_regs(int32_t arch) {
  const ArchRow* r = arch_row(arch);
  if (!r) {
    TR_INTERNAL("init_num_regs(): unknown arch value!\n");
    return;
  }
  if (r->fixed >= 0) Machine.num_fixed_regs = r->fixed;
  if (r->flt >= 0) Machine.num_float_regs = r->flt;
}

void init_inst_cost_tune(int32_t tune) {
  if (tune >= 100 && tune <= 102) return;
  const CostRow* r = cost_row(tune);
  if (!r) {
    TR_INTERNAL("init_inst_cost(): unknown tune value!\n");
    return;
  }
  Machine.divide_cost = r->divide;
  Machine.store_cost = r->store;
  Machine.load_cost = r->load;
  Machine.branch_loop_cost = r->branch_loop;
  Machine.array_loop_cost = r->array_loop;
}

void init_inst_cost(int32_t tune) {
  if (has_mem_rows(tune))
    set_mem_rows(tune);
  else if (tune >= 3 && tune <= 6)
    TR_INTERNAL("init_inst_cost(): processor models 3 to 6 are not supported!\n");
  else if (tune < 100 || tune > 102)
    TR_INTERNAL("init_inst_cost(): unknown tune value!\n");
  apply_cache_info();
}

int32_t find_cache_info_in(const CacheInfoEntry* table, int32_t level, int32_t kind) {
  for (int32_t i = 0; i < kCacheInfoEntries; ++i)
    if (table[i].level == level && table[i].kind == kind) return i;
  return -1;
}

int32_t find_cache_info(int32_t level, int32_t kind) { return find_cache_info_in(unit_table(), level, kind); }

void apply_cache_info_from(const CacheInfoEntry* table) {
  // Data, instruction, then both sides, for the cache and then the TLB: an
  // entry for both sides wins over a side's own.
  for (int32_t level = 1; level <= 2; ++level) {
    MemParm& d = Machine.data_mem_parm[level - 1];
    MemParm& in = Machine.inst_mem_parm[level - 1];
    int32_t i = find_cache_info_in(table, level, 1);
    if (i >= 0) apply_entry(table[i], d);
    i = find_cache_info_in(table, level, 2);
    if (i >= 0) apply_entry(table[i], in);
    i = find_cache_info_in(table, level, 3);
    if (i >= 0) {
      apply_entry(table[i], d);
      apply_entry(table[i], in);
    }
  }
}

void apply_cache_info() { apply_cache_info_from(unit_table()); }

void print_machine_info() {
  const MachineInfo& m = Machine;
  listing_printf("\n>>> start of machine dependent info <<<\n");
  listing_printf("architected CPU registers:\n");
  listing_printf("number of fixed-point regs    %d\n", m.num_fixed_regs);
  listing_printf("number of floating-point regs %d\n", m.num_float_regs);
  listing_printf("instruction latency costs:\n");
  listing_printf("divide_cost      %f\n", (double)m.divide_cost);
  listing_printf("store_cost       %f\n", (double)m.store_cost);
  listing_printf("load_cost        %f\n", (double)m.load_cost);
  listing_printf("branch_loop_cost %f\n", (double)m.branch_loop_cost);
  listing_printf("array_loop_cost  %f\n", (double)m.array_loop_cost);
  listing_printf("memory hierarchy parameters:\n");
  struct Side {
    const char* name;
    const MemParm& p;
  };
  const Side sides[] = {{"data_mem_parm[CACHE]", m.data_mem_parm[MEM_CACHE]},
                        {"inst_mem_parm[CACHE]", m.inst_mem_parm[MEM_CACHE]},
                        {"data_mem_parm[TLB]", m.data_mem_parm[MEM_TLB]},
                        {"inst_mem_parm[TLB]", m.inst_mem_parm[MEM_TLB]}};
  for (const Side& s : sides) {
    // The TLB names are two letters shorter: pad them so the values line up.
    const char* pad = strlen(s.name) < 20 ? "  " : "";
    listing_printf("%s.block_size %s%d\n", s.name, pad, s.p.block_size);
    listing_printf("%s.num_sets   %s%d\n", s.name, pad, s.p.num_sets);
    listing_printf("%s.assoc      %s%d\n", s.name, pad, s.p.assoc);
    listing_printf("%s.miss_cost  %s%d\n", s.name, pad, s.p.miss_cost);
  }
  listing_printf(">>> end of machine dependent info <<<\n");
}

void init_machine_info_from(bool arch_given, int32_t arch, bool tune_given, int32_t tune,
                            const CacheInfoEntry* table, bool trace) {
  // Every unit starts from nothing, so that no value of an earlier unit
  // leaks into this one.
  Machine = MachineInfo{};
  if (!arch_given) arch = 2;
  const ArchRow* a = arch_row(arch);
  if (!tune_given) {
    if (a) {
      tune = a->tune;
    } else {
      if (arch == 4 || arch == 5)
        TR_INTERNAL("init_machine_info(): architectures 4 and 5 are not supported!\n");
      else
        TR_INTERNAL("init_machine_info(): unknown arch value!\n");
      tune = 0;
    }
  }
  init_num_regs(arch);
  init_inst_cost_tune(tune);
  // init_inst_cost applies the cache table last; the table goes in here.
  if (has_mem_rows(tune))
    set_mem_rows(tune);
  else if (tune >= 3 && tune <= 6)
    TR_INTERNAL("init_inst_cost(): processor models 3 to 6 are not supported!\n");
  else if (tune < 100 || tune > 102)
    TR_INTERNAL("init_inst_cost(): unknown tune value!\n");
  // A value that sets no field leaves nothing at zero for the cost models
  // to divide by: those fields take the defaults of architecture 2, tuning 0.
  if (!a || a->fixed < 0) {
    const ArchRow* d = arch_row(2);
    Machine.num_fixed_regs = d->fixed;
    Machine.num_float_regs = d->flt;
  }
  if (!cost_row(tune)) init_inst_cost_tune(0);
  if (!has_mem_rows(tune)) set_mem_rows(0);
  apply_cache_info_from(table);
  if (trace) print_machine_info();
}

void init_machine_info() {
  bool arch_given = hilComP && hil_opt_bit(hilComP, hilopt::arch_given);
  bool tune_given = hilComP && hil_opt_bit(hilComP, hilopt::tune_given);
  int32_t arch = hilComP ? hil_opt_word(hilComP, hilopt::arch) : 2;
  int32_t tune = hilComP ? hil_opt_word(hilComP, hilopt::tune) : 0;
  init_machine_info_from(arch_given, arch, tune_given, tune, unit_table(), TrTraceOn());
}
