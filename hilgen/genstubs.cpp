// Stand-ins for the storage-association, derived-type, namelist, automatic-
// object, alias-set, I/O and FORMAT translation while those are being built.
//
// To whoever lands the real routines: remove each entry from this file as
// its definition appears in its own source file (they are weak, so a real
// definition that is linked in wins, but an object that nothing else pulls
// from the archive would silently lose to the stand-in).  The interfaces are
// declared in hilgen/genpriv.h.
#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"

#define GEN_STANDIN __attribute__((weak))

// Storage association (COMMON, EQUIVALENCE): nothing yet.
GEN_STANDIN void gen_common_block(EntityId, EntityId) {}
GEN_STANDIN int32_t gen_equivalence(EntityId, EntityId, uint8_t) { return 0; }
GEN_STANDIN int storage_overlaps(EntityId, EntityId) { return 0; }
GEN_STANDIN void note_storage_overlap(uint32_t, HilDictId, int, HilDictId) {}
GEN_STANDIN int storage_overlap_member(uint32_t, HilDictId, int) { return 0; }

// Derived types and namelists: no entries yet.
GEN_STANDIN void gen_derived_type(EntityId, EntityId) {}
GEN_STANDIN int32_t gen_namelist(EntityId, uint8_t) { return 0; }

// Automatic objects: nothing to set up.
GEN_STANDIN HilStmtId genauto_entry(EntityId, int32_t) { return HilStmtId(0); }

// Alias sets: the pool is only released.
GEN_STANDIN void gen_alias_sets() { alias_pool_free(); }
GEN_STANDIN HilAliasId gen_member_alias_set(HilDictId, int, const uint32_t*) { return HilAliasId(0); }

// I/O and FORMAT statements give nothing.
GEN_STANDIN StmtList ReadStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList WriteStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList OpenStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList CloseStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList InquireStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList BackspaceStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList RewindStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList EndfileStmtToHil(int32_t) { return {}; }
GEN_STANDIN StmtList FormatStmtsToHil(int32_t, int32_t* first_fn, StmtList* init) {
  if (first_fn) *first_fn = 0;
  if (init) *init = {};
  return {};
}
