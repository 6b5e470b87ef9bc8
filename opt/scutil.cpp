// The Scalarizer's HIL-building utilities: immediates.
#include "hil/hilrec.h"
#include "hil/hilsvc.h"
#include "hil/hiltext.h"
#include "opt/scutil.h"

// Builds HIL immediates, whose 32-bit value sits in the first operand slot, and hands the HIL a
// table of the routines it calls back for values and sizes.
HilTextId ScNewImmediate(int32_t value, uint32_t type) {
  HilTextId t = hilCreateText(0, OP_IMMEDIATE);
  HilText* item = hilText(t.raw());
  hilTxOpnds(item)[0] = (uint32_t)value;
  item->TxResultType = (uint8_t)type;
  return t;
}

void ScRegisterHilServices() {
  HilServices s = {};
  s.new_immediate = ScNewImmediate;
  s.literal_value = ScLiteralValue;
  s.array_elem_size = ScGetArrayElemSize;
  hilRegisterServices(s);
}
