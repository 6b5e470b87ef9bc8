// The consistency check after Code Augmentation: objects whose storage is
// found at run time are reached through an address, and every indirect
// reference names its address.  It only reports, on standard output.
#include <cstdio>

#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "opt/augment/augstate.h"

namespace {
// A number that AVar does not resolve to a variable counts as not run-time storage, so a subscript
// with an address on such an item is reported.
bool run_time_storage(uint32_t v) {
  HilVariable* x = AVar(v);
  return x && (x->CLASS == CLASS_SHADOW || x->CLASS == CLASS_STACKED);
}

// The walk goes bottom up over one tree. Error 03 is a plain reference to an object that needs an
// address, error 01 an address on an object that needs none, error 02 an indirect reference with
// no address.
void CheckTextTree(uint32_t* slot) {
  if (!slot || !*slot) return;
  for (HilTextId t = TxPostorderFirst(slot); t; t = TxPostorderNext()) {
    uint32_t n = t.raw();
    uint32_t* o = AOp(n);
    switch (AOpc(n)) {
      case OP_L_VAL:
      case OP_R_VAL:
        if (run_time_storage(o[0])) printf("HIL Text index %d  error03 \n", (int)n);
        break;
      case OP_L_SUBSCRIPT:
      case OP_R_SUBSCRIPT:
        if (o[1] && !run_time_storage(o[0])) printf("HIL Text index %d  error01 \n", (int)n);
        break;
      case OP_L_INDIRECT:
      case OP_R_INDIRECT:
        if (!run_time_storage(o[0])) printf("HIL Text index %d  error01 \n", (int)n);
        if (!o[1]) printf("HIL Text index %d  error02 \n", (int)n);
        break;
      default:
        break;
    }
  }
}

// The word is copied to a local, so the walk starts from that copy and not from the statement's
// own slot.
void check_word(uint32_t s, uint32_t word) {
  uint32_t v = reinterpret_cast<uint32_t*>(hilStmt(s))[word];
  if (v) CheckTextTree(&v);
}

int CheckStmtTexts(HilStmtId sid) {
  uint32_t s = sid.raw();
  HilStmt* p = hilStmt(s);
  switch (p->STMT_KIND) {
    case STMT_KIND_EVAL:
      check_word(s, 3);
      break;
    case STMT_KIND_FLOW: {
      check_word(s, 3);
      auto* f = reinterpret_cast<HilFlowStmt*>(p);
      for (uint32_t c = 0; c < f->NbrOfCases; ++c) {
        HilCase* cs = &hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(s)))[c];
        uint32_t lo = cs->LowValue, hi = cs->HighValue;
        if (lo) CheckTextTree(&lo);
        if (hi) CheckTextTree(&hi);
      }
      break;
    }
    case STMT_KIND_IO: {
      auto* io = reinterpret_cast<HilIOStmt*>(p);
      uint32_t n = io->SizeOfIOList, start = io->StartOfItemList;
      uint32_t base = sizeof(HilIOStmt) / 4;
      // Words in front of StartOfItemList come in pairs, a keyword and then its value. With start
      // 4 and n at least 4, k is 0 and 2 and the values sit at base + 1 and base + 3. A value is
      // walked only where the keyword's kind says it is a text index.
      for (uint32_t k = 0; k + 1 < start && k + 1 < n; k += 2) {
        uint32_t kw = hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(s)))[k];
        if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX) check_word(s, base + k + 1);
      }
      // From StartOfItemList on there are no keywords: each word is an item's text index.
      for (uint32_t k = start; k < n; ++k) check_word(s, base + k);
      break;
    }
    case STMT_KIND_LOOP:
      for (uint32_t w = 4; w <= 10; ++w) check_word(s, w);
      break;
    default:
      break;
  }
  return 0;
}
}  // namespace

void CheckAugmentedHil() { StmtWalk(&hilComP->FirstStmt, HilStmtId(), CheckStmtTexts, nullptr); }
