// Initializer entries of static data.
#include "hil/hildict.h"
#include "hil/hilrec.h"

namespace {
// Builds initializer records in the current unit and hands back their ids. The shared helper
// allocates the byte count for the kind and stamps INIT_KIND, then each creator fills in its
// operands. The sizes passed here have to agree with those hilEntrySize returns for the same
// kinds.
HilInit* make(uint32_t size, uint32_t kind, HilInitId* id) {
  uint32_t i = hilAlloc(size, HIL_TABLE_INIT);
  *id = HilInitId(i);
  HilInit* e = hilInitEntry(i);
  e->INIT_KIND = (uint8_t)kind;
  return e;
}
}  // namespace

HilInitId hilCreateInitValue(HilTextId expr) {
  HilInitId id;
  make(16, INIT_KIND_VALUE, &id)->a = expr.raw();
  return id;
}

HilInitId hilCreateInitRepValue(HilTextId expr, int32_t repetition) {
  HilInitId id;
  HilInit* e = make(20, INIT_KIND_REP_VALUE, &id);
  e->a = expr.raw();
  e->c = (uint32_t)repetition;
  return id;
}

HilInitId hilCreateInitObject(HilDictId var, int32_t offset, int32_t size) {
  HilInitId id;
  HilInit* e = make(20, INIT_KIND_OBJECT, &id);
  e->a = var.raw();
  e->b = (uint32_t)offset;
  e->c = (uint32_t)size;
  return id;
}

// Neither a, the object list, nor Next is set here.
HilInitId hilCreateInitLoop(HilDictId ivar, HilTextId initial, HilTextId final_value, HilTextId step) {
  HilInitId id;
  HilInit* e = make(28, INIT_KIND_LOOP, &id);
  e->b = ivar.raw();
  e->c = initial.raw();
  e->d = final_value.raw();
  e->e = step.raw();
  return id;
}
