// The per-unit translation state and the alias pool.
#include "hilgen/genunit.h"

#include <cstdlib>

#include "hil/hilrec.h"
#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "support/interr.h"

// Shared by all translation routines; init_gen_unit must run before a unit uses the pool.
GenUnitState gen_unit;

namespace {

[[noreturn]] void pool_exhausted() { fatal_error("Unable to allocate memory storage for alias pool"); }

uint32_t new_set_head() {
  uint32_t h = alias_pool_alloc();
  alias_pool_at(h) = {{0, 0, 0}};
  return h;
}

}  // namespace

void alias_pool_free() {
  free(gen_unit.pool);
  gen_unit.pool = nullptr;
  gen_unit.pool_next = 0;
  gen_unit.pool_capacity = 0;
}

// The old pool is freed before gen_unit is overwritten, or its address would be lost.
void init_gen_unit() {
  alias_pool_free();
  gen_side_tables_reset();
  genauto_reset_unit();
  gen_unit = GenUnitState();
  gen_unit.pool = static_cast<AliasPoolRecord*>(malloc(sizeof(AliasPoolRecord) * ALIAS_POOL_INCREMENT));
  if (!gen_unit.pool) pool_exhausted();
  gen_unit.pool_capacity = ALIAS_POOL_INCREMENT;
  // These three heads take records 0, 1 and 2. Record 0 is thus never a member, and an AliasSet
  // made later is never 0, so 0 can mean "none" in both places.
  gen_unit.persistent_defined_set = new_set_head();
  gen_unit.defined_set = new_set_head();
  gen_unit.dummy_arg_set = new_set_head();
}

// Growing may move the pool, so callers keep indexes, not references, across this call. When
// record 8192 is asked for, the capacity goes from 8192 to 16384.
uint32_t alias_pool_alloc() {
  if (gen_unit.pool_next == gen_unit.pool_capacity) {
    size_t records = (size_t)gen_unit.pool_capacity + ALIAS_POOL_INCREMENT;
    void* grown = realloc(gen_unit.pool, sizeof(AliasPoolRecord) * records);
    if (!grown) pool_exhausted();
    gen_unit.pool = static_cast<AliasPoolRecord*>(grown);
    gen_unit.pool_capacity += ALIAS_POOL_INCREMENT;
  }
  return gen_unit.pool_next++;
}

int alias_pool_contains(uint32_t first, uint32_t value) {
  for (uint32_t m = first; m; m = alias_pool_at(m).w[2])
    if (alias_pool_at(m).w[0] == value) return 1;
  return 0;
}

// New members go to the front, so a set lists its newest member first.
int alias_pool_add(uint32_t value, uint32_t head) {
  if (value == 0 || alias_pool_contains(alias_pool_at(head).w[1], value)) return 0;
  uint32_t m = alias_pool_alloc();  // may move the pool: index again below
  alias_pool_at(m) = {{value, 0, alias_pool_at(head).w[1]}};
  alias_pool_at(head).w[1] = m;
  alias_pool_at(head).w[0] += 1;
  return 1;
}

uint32_t alias_pool_note_var(uint32_t dict, uint32_t head) {
  if (dict == 0) return head;
  auto* v = static_cast<HilVariable*>(static_cast<void*>(hilDict(dict)));
  // A nonzero RTD means the variable is already listed, so the head comes back unchanged.
  if (!v || v->RTD != 0) return head;
  v->RTD = 1;
  uint32_t m = alias_pool_alloc();
  alias_pool_at(m) = {{dict, 0, head}};
  return m;
}

