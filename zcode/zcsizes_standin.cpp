// Stand-ins for the Scalarizer's size routines until the optimizer library
// provides them: the sizes of whole variables, elements and constant
// substrings, which is what the Z-code translation asks for.
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/scutil.h"
#include "zcode/zcsizes.h"

int32_t ScGetDictDataSize(HilDictId entry, HilTextId* size_text) {
  *size_text = HilTextId();
  HilDict* d = hilDict(entry.raw());
  if (!d) return 0;
  if (d->DictType == DT_FORTRAN_BYTE) return 1;
  if (d->DictRank == 0 && d->DictSize) return (int32_t)d->DictSize;
  if (d->DictRank > 0) return ScGetArrayElemSize(entry, size_text);
  if (d->DictKind == DICT_KIND_VARIABLE && d->DictType == DT_FORTRAN_CHARACTER) {
    uint32_t len = reinterpret_cast<HilVariable*>(d)->CharLength;
    int known = 0;
    int32_t v = len ? GetIntVal(HilTextId(len), &known) : 0;
    if (known) return v;
    *size_text = HilTextId(len);
    return -1;
  }
  return (int32_t)d->DictSize;
}

int32_t ScGetExprDataSize(HilTextId text, uint32_t, HilTextId* size_text) {
  *size_text = HilTextId();
  HilText* t = hilText(text.raw());
  if (!t) return 0;
  uint32_t* o = hilTxOpnds(t);
  switch (t->OpCode) {
    case OP_L_VAL:
    case OP_R_VAL: {
      HilDict* d = hilDict(o[0]);
      if (d && d->DictSize) return (int32_t)d->DictSize;
      return ScGetDictDataSize(HilDictId(o[0]), size_text);
    }
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: return ScGetDictDataSize(HilDictId(o[0]), size_text);
    default: return 0;
  }
}
