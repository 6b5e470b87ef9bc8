// The translation's per-unit state: the counts that size the unit's alias
// sets, the heads of the unit-wide lists, and the alias pool in which sets
// of HIL dictionary indexes are collected while the unit is translated.
#pragma once
#include <cstdint>

// One pool record: a set head {count, first member, next head} or a member
// {value, 0, next member}.  Record 0 is only ever a set head, so 0 ends a
// member list.
struct AliasPoolRecord {
  uint32_t w[3];
};

struct GenUnitState {
  int32_t global_var_count = 0;  // upper bound of g_set
  int32_t local_set_count = 0;   // upper bound of l_set
  int32_t target_count = 0;      // at_set
  int32_t eproc_count = 0;       // e_proc
  int32_t iproc_count = 0;       // i_proc
  int32_t pointer_count = 0;     // sh_set
  uint32_t defined_set = 0;      // pool set heads
  uint32_t persistent_defined_set = 0;
  uint32_t dummy_arg_set = 0;
  uint32_t chained_var_list = 0;  // pool list
  int32_t spec_expr_list = 0;     // LIST entities
  AliasPoolRecord* pool = nullptr;  // standard allocator, freed by gen_alias_sets
  uint32_t pool_next = 0;
  uint32_t pool_capacity = 0;
};
extern GenUnitState gen_unit;

constexpr uint32_t ALIAS_POOL_INCREMENT = 8192;

// The record of an index through the pool's current base.
inline AliasPoolRecord& alias_pool_at(uint32_t i) { return gen_unit.pool[i]; }
// Takes the next record (not cleared), growing the pool by 8192 records.
uint32_t alias_pool_alloc();
// Adds value to the set at head; 0 when value is 0 or already a member.
int alias_pool_add(uint32_t value, uint32_t head);
// 1 when a member list from first holds value.
int alias_pool_contains(uint32_t first, uint32_t value);
// Pushes a variable onto a pool list once, marking it by its RTD word;
// returns the new head.
uint32_t alias_pool_note_var(uint32_t dict, uint32_t head);
// Releases the pool (nothing when there is none).
void alias_pool_free();
