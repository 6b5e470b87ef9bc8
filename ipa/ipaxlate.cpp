// Translation between the dictionary indexes of a procedure and the
// external symbols of the call graph, across inlined calls, and the check
// of a call's actual arguments against its callee's formals.
#include "ipa/callgr.h"
#include "ipa/ipainl.h"
#include "support/trace.h"

namespace {
// A broken check of the tables is reported and the lookup answers "none",
// which the callers treat as an unknown symbol: the compiler goes on.
void assertion(const char* text) {
  printf("ipa error: internal check failed: %s\n", text);
  IpaError(text);
}
}  // namespace

// Each pair holds (callee index, caller index). Direction 1 turns a caller's index into the
// callee's, and any other value goes the other way: with the pair (4, 9), index 9 in direction 1
// gives 4, and index 4 in direction 2 gives 9. The first match wins, and 0 means no translation.
int32_t DiTransLookup(const std::vector<std::pair<int32_t, int32_t>>* table, int32_t index, int direction) {
  if (!table) {
    assertion("DiTrans != NULL");
    return 0;
  }
  for (const auto& [callee, caller] : *table) {
    if (direction == 1 && caller == index) return callee;
    if (direction != 1 && callee == index) return caller;
  }
  return 0;
}

// The procedure's own range in esd_xref is searched first. Failing that, the index may stand for
// something brought in by an inlined call, so it is translated into the callee's numbering and the
// lookup recurses there, down through nested inlining.
int32_t DictToEsdIndex(CG_NODE_INFO* n, int32_t d) {
  if (!n) return 0;
  CallGraph& g = ipa.cg;
  // A node numbered past the end of the header table has no range of its own, but its inlined
  // calls are still searched.
  if ((size_t)n->node < g.esd_xref_hdr.size()) {
    XrefRange h = g.esd_xref_hdr[(size_t)n->node];
    for (int32_t k = h.start; k < h.start + h.count; ++k)
      if ((int32_t)g.esd_xref[(size_t)k].first == d) return g.esd_xref[(size_t)k].second;
  }
  if (n->flags & HAS_INLINED_CALLS)
    for (int32_t e : n->out) {
      CG_EDGE_INFO& ed = g.edges[(size_t)e];
      if (!(ed.flags & MUST_BE_INLINED)) continue;
      if (!ed.DiTransTable) {
        assertion("edge->DiTransTable != NULL");
        continue;
      }
      int32_t c = DiTransLookup(ed.DiTransTable, d, 1);
      // The first edge that translates d settles the answer, even when the recursion then finds
      // nothing; later edges are not tried.
      if (c != 0) return DictToEsdIndex(&g.nodes[(size_t)ed.dest], c);
    }
  return 0;
}

// The reverse lookup has to descend first, because only the procedure that owns the cross
// reference knows its index. The result is then translated outward one edge per level: if the
// callee answers 4 and the edge holds the pair (4, 9), this procedure's index is 9.
int32_t EsdToDictIndex(CG_NODE_INFO* n, int32_t global) {
  if (!n) return 0;
  CallGraph& g = ipa.cg;
  if ((size_t)n->node < g.dict_xref_hdr.size()) {
    XrefRange h = g.dict_xref_hdr[(size_t)n->node];
    for (int32_t k = h.start; k < h.start + h.count; ++k)
      if (g.dict_xref[(size_t)k].first == global) return (int32_t)g.dict_xref[(size_t)k].second;
  }
  if (n->flags & HAS_INLINED_CALLS)
    for (int32_t e : n->out) {
      CG_EDGE_INFO& ed = g.edges[(size_t)e];
      if (!(ed.flags & MUST_BE_INLINED)) continue;
      int32_t c = EsdToDictIndex(&g.nodes[(size_t)ed.dest], global);
      if (c != 0) {
        int32_t d = DiTransLookup(ed.DiTransTable, c, 2);
        if (d == 0) assertion("new_dict_ix != NULL_INDEX");
        return d;
      }
    }
  return 0;
}

// Wherever an outgoing edge of the current procedure lists old_tx, new_tx is added to the front of
// that list. The old entry stays, and a list without old_tx is unchanged.
void UpdateEdgeTxList(uint32_t old_tx, uint32_t new_tx) {
  CG_NODE_INFO* n = ipa.current;
  if (!n) return;  // not on the interprocedural path
  for (int32_t e : n->out) {
    CG_EDGE_INFO& ed = ipa.cg.edges[(size_t)e];
    size_t count = ed.tx_list.size();
    for (size_t i = 0; i < count; ++i)
      if (ed.tx_list[i] == old_tx) {
        // The insertion moves the matched entry up by one, so both i and count must grow, or the
        // same entry would match again. With {5, 8}, old 8 and new 3, the match at i = 1 gives {3,
        // 5, 8} with i = 2, and the loop ends.
        ed.tx_list.insert(ed.tx_list.begin(), new_tx);
        ++i;
        ++count;
      }
  }
}

// The outcome is left in flags on the edge and its arguments. The first argument that rules out
// inlining ends the check, so later arguments stay unmarked. Actuals beyond the last formal are
// not examined.
void CheckInlineArgs(CG_EDGE_INFO* e) {
  CallGraph& g = ipa.cg;
  if (!e || e->entry <= 0 || (size_t)e->entry >= g.entries.size()) return;
  PROC_ENTRY& entry = g.entries[(size_t)e->entry];
  int32_t n = (int32_t)entry.formals.size();
  if (n == 0) return;
  if (e->arg_cnt < n) {
    e->flags |= uint32_t(HAS_INLINE_OFF) | uint32_t(FEWER_ACTUALS);
    listing_printf("Edge %d has fewer actuals than formal.\n", e->edge);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    CG_ARG& a = g.args[(size_t)(e->first_arg + i)];
    int32_t fi = entry.formals[(size_t)i];
    if (!fi) continue;
    CG_ESD& f = g.esds[(size_t)fi];
    int ft = f.record[esd::TYPE];
    CG_ESD* A = (a.flags & HAS_ESD) && a.arg_esd ? &g.esds[(size_t)a.arg_esd] : nullptr;
    int at = A ? A->record[esd::TYPE] : a.record[arg::TYPE];
    // A derived type on either side turns inlining off, even when both sides have one, since the
    // types are not compared further.
    if (at == DT_DERIVED_TYPE || ft == DT_DERIVED_TYPE) {
      a.flags |= ARG_TYPE_MISMATCH;
      e->flags |= HAS_INLINE_OFF;
      return;
    }
    if (at != ft) {
      a.flags |= ARG_TYPE_MISMATCH;
      // A global array lvalue with resolved bounds may differ in type without turning inlining
      // off. It keeps the mismatch flag and goes on to the shape tests.
      if (!((a.flags & IS_ARRAY_LVAL) && (a.flags & IS_GLOBAL) && (a.flags & BOUNDS_RESOLVED))) {
        e->flags |= HAS_INLINE_OFF;
        return;
      }
    }
    if (A) {
      bool a_arr = A->flags & ESD_ARRAY, f_arr = f.flags & ESD_ARRAY;
      if (!a_arr && f_arr) {
        a.flags |= ARG_SHAPE_MISMATCH;
        e->flags |= HAS_INLINE_OFF;
        return;
      }
      if (a_arr && f_arr) {
        auto fixed = [](const CG_ESD& s) { return (s.flags & (EXPLICIT_SHAPE_ARRAY | ESD_ASSUMED_SIZE)) != 0; };
        if (!fixed(*A) || !fixed(f)) {
          e->flags |= HAS_INLINE_OFF;
          return;
        }
        // From here on a failed test only withholds ARG_SHAPE_CONFORMS; the edge is not turned
        // off.
        if ((A->flags & UNKNOW_ARRAY_BOUND) || ((f.flags & UNKNOW_ARRAY_BOUND) && !(a.flags & BOUNDS_RESOLVED)))
          continue;
        // The shapes of the two descriptors, when both files have them.
        const uint8_t* ad = IpaRecordChecked(IpaTable(A->anchor, IPA_DESC_TABLE),
                                             IpaRef::of(ipa_get32(A->record, esd::VALUE)), DescSize(1));
        const uint8_t* fd = IpaRecordChecked(IpaTable(f.anchor, IPA_DESC_TABLE),
                                             IpaRef::of(ipa_get32(f.record, esd::VALUE)), DescSize(1));
        if (!ad || !fd) continue;
        uint32_t ar = ipa_get32(ad, dsc::RANK), fr = ipa_get32(fd, dsc::RANK);
        // The formal's extents that this call fixes, when it has them.
        const std::vector<int32_t>* rec = (a.flags & BOUNDS_RESOLVED) ? IpaFormalBoundInfo(a.index) : nullptr;
        if ((a.flags & BOUNDS_RESOLVED) && (!rec || rec->size() != 3 * (size_t)fr)) continue;
        // The earlier lookups covered only a descriptor of rank one, enough to read the rank. The
        // rank is limited to 7 before it sizes the second lookup, which must succeed before the
        // remaining bounds are read.
        if (ar > 7 || fr > 7 || !IpaRecordChecked(IpaTable(A->anchor, IPA_DESC_TABLE),
                                                   IpaRef::of(ipa_get32(A->record, esd::VALUE)), DescSize(ar)) ||
            !IpaRecordChecked(IpaTable(f.anchor, IPA_DESC_TABLE), IpaRef::of(ipa_get32(f.record, esd::VALUE)),
                              DescSize(fr)))
          continue;
        // The actual may have one dimension more than the formal. Its first is then skipped, so
        // for ranks 3 and 2 the actual's dimensions 1 and 2 are compared with the formal's 0 and
        // 1.
        if (ar != fr && ar != fr + 1) continue;
        uint32_t skip = ar - fr;
        bool same = true;
        for (uint32_t j = 0; j < fr && same; ++j) {
          int32_t fl = (int32_t)ipa_get32(fd, dsc::BOUNDS + 8 * j), fu = (int32_t)ipa_get32(fd, dsc::BOUNDS + 8 * j + 4);
          int32_t al = (int32_t)ipa_get32(ad, dsc::BOUNDS + 8 * (j + skip)),
                  au = (int32_t)ipa_get32(ad, dsc::BOUNDS + 8 * (j + skip) + 4);
          // Only upper minus lower counts, so 1:10 and 0:9 both give 9 and agree. The subtraction
          // is done in 64 bits because the difference of two 32-bit bounds can overflow.
          int64_t fe = rec ? (*rec)[3 * j + 2] : (int64_t)fu - fl;
          same = fe == (int64_t)au - al;
        }
        if (same) a.flags |= ARG_SHAPE_CONFORMS;
      }
      continue;
    }
    if (f.flags & ESD_ARRAY) {
      if (!(f.flags & EXPLICIT_SHAPE_ARRAY)) {
        e->flags |= HAS_INLINE_OFF;
        return;
      }
      if ((a.flags & IS_CONST) || ipa_get32(a.record, arg::CONST) == 0) {
        a.flags |= ARG_SHAPE_MISMATCH;
        e->flags |= HAS_INLINE_OFF;
        return;
      }
    }
  }
}
