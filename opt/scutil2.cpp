// The Scalarizer's data sizes: literal values and the element size of an
// array entry.
#include <cstring>

#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/scutil.h"
#include "support/interr.h"

int32_t ScLiteralValue(HilDictId literal) {
  HilDict* d = hilDict(literal.raw());
  if (!d || d->DictKind != DICT_KIND_LITERAL) return 0;
  uint8_t b[4] = {0, 0, 0, 0};
  memcpy(b, hilLitValue(reinterpret_cast<HilLiteral*>(d)), d->DictSize < 4 ? d->DictSize : 4);
  return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

int32_t ScGetArrayElemSize(HilDictId array, HilTextId* size_text) {
  *size_text = HilTextId();
  HilDict* d = hilDict(array.raw());
  if (!d) return 0;
  if (d->DictRank <= 0) internal_check_report("scutil2", __LINE__, "Input must be an array ");
  if (d->DictType == DT_DERIVED_TYPE || d->DictType == DT_FORTRAN_CHARACTER) {
    // One element's data: the stride of the contiguous dimension when it
    // is a constant, else the size of the type definition.
    auto* v = reinterpret_cast<HilVariable*>(d);
    auto* ad = d->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilArrayDesc*>(hilDesc(v->Descriptor)) : nullptr;
    if (!ad || ad->h.DESC_KIND != DESC_KIND_ARRAY || ad->Rank <= 0) return (int32_t)d->DictSize;
    int known = 0;
    int32_t m = GetIntVal(HilTextId(hilBoundItems(ad)[ad->Rank - 1].Multiplier), &known);
    if (known) return m;
    HilDesc* td = hilDesc(ad->Typedef);
    return td ? (int32_t)td->DescSize : 0;
  }
  uint32_t size = d->DictType < DT_LAST ? hilTypeSize[d->DictType] : 0;
  if (d->DictKind == DICT_KIND_VARIABLE && (reinterpret_cast<HilVariable*>(d)->Flags & HV_IsPadded)) size *= 2;
  return (int32_t)size;
}
