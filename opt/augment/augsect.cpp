// Section descriptors: the descriptor of an array section addressed in
// place (lower bounds 1, the section's extents, the parent's multipliers
// times the strides), also written into a pointer's descriptor when the
// section is a pointer's target.
#include "hil/hildict.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"

namespace {
// Callers reuse one operand in several expressions, and the text side table records a single
// parent per item, so each use needs its own tree. A zero operand stays zero.
uint32_t copy(uint32_t t) { return t ? hilCopyTextTree(HilTextId(t)).raw() : 0; }

// A zero result means nothing until known is checked: a missing operand also gives 0, with known
// left at 0.
int32_t const_of(uint32_t t, int* known) {
  *known = 0;
  return t ? GetIntVal(HilTextId(t), known) : 0;
}

// Reads a descriptor component's static value. A component without an initial value, or with an
// entry of another kind, counts as unknown and must be read at run time.
int32_t init_value(uint32_t comp, int* known) {
  *known = 0;
  HilVariable* v = AVar(comp);
  if (!v || !v->InitialValue) return 0;
  HilInit* in = hilInitEntry(v->InitialValue);
  if (!in || in->INIT_KIND != INIT_KIND_VALUE) return 0;
  *known = 1;
  return GetIntFromInit(v->InitialValue);
}

// A component set by a statement here no longer holds its static value:
// the origin sum and later sections of this descriptor read it at run time.
void set_at_run_time(uint32_t comp) {
  HilVariable* v = AVar(comp);
  if (!v) return;
  v->InitialValue = 0;
  v->Flags &= ~(HV_IsInitialized | HV_IsConst);
}

// With a base, the component is read through that address, as for one element's descriptor;
// otherwise the descriptor variable is read directly.
uint32_t parent_ref(uint32_t comp, uint32_t base) {
  if (base) return MkIndirect(OP_R_INDIRECT, comp, copy(base), DT_LONG_INTEGER);
  return MkRef(OP_R_VAL, comp, DT_LONG_INTEGER);
}
}  // namespace

// Returns the filled descriptor, or 0 when the reference is not an array section or no descriptor
// could be made.
uint32_t CreateRTDforArraySections(uint32_t r) {
  aug.RtdHostPointer = 0;
  uint32_t ind_base = 0;
  aug.SectionLength = 0;
  aug.SectionLengthSet = 0;
  // A substring of a section contributes only its length, a trip count with step 1: bounds 2 and 5
  // give 4. Work then continues on the subscript below it.
  if (AOpc(r) == OP_L_SUBSTRING || AOpc(r) == OP_R_SUBSTRING) {
    uint32_t* so = AOp(r);
    aug.SectionLength = hilTripCount(HilTextId(copy(so[1])), HilTextId(copy(so[2])), HilTextId(IntImm(1))).raw();
    aug.SectionLengthSet = 1;
    r = so[0];
    if (AOpc(r) != OP_L_SUBSCRIPT && AOpc(r) != OP_R_SUBSCRIPT) {
      AUG_ERROR("error in amrtd.c \n");
      return 0;
    }
  }
  if (AOpc(r) != OP_L_SUBSCRIPT && AOpc(r) != OP_R_SUBSCRIPT) {
    AUG_ERROR("input to CreateRTDforArraySections not an array section \n");
    return 0;
  }
  uint32_t base = AOp(r)[1];
  if (base) {
    aug.RtdHostPointer = AOp(base)[0];
    if (AOpc(base) == OP_R_INDIRECT) ind_base = AOp(base)[1];
    // The target of element K's pointer component (A(K)%P(I:J)): the
    // bounds are read from element K's descriptor.
    else if (uint32_t e = AugElementRecordBase(base)) ind_base = e;
  }
  uint32_t a = AOp(r)[0];
  HilArrayDesc* ad = AArrayDesc(a);
  if (!ad) {
    AUG_ERROR("input to CreateRTDforArraySections not an array section \n");
    return 0;
  }
  // An unknown shape rules out static multipliers and extents below, even where the operands are
  // constants.
  bool unknown = ad->Flags & HD_IS_UNKNOWN_SHAPE;
  int32_t rank = hilText(r)->TxResultRank;
  int known = 0;
  int32_t c = AVar(a)->h.DictSize ? const_of(ad->RelativeVO, &known) : 0;
  if (!known) c = 0;
  // Both conditions are needed to write into the pointer's existing descriptor; otherwise a new
  // one is made.
  bool ptr_mode = aug.RtdIndirect && AugPtrTargetRtd;
  uint32_t d = ptr_mode ? AugPtrTargetRtd : MakeRTD(a, rank, 1);
  aug.SectionLengthSet = 0;
  if (!d) return 0;
  if (AVar(RtdBase(d))->h.DictSize == 12) return d;
  // The request holds for one section only, so it is cleared as it is honoured.
  if (aug.SkipSectionInit) {
    aug.SkipSectionInit = 0;
    return d;
  }
  // The SetRTD routines take a dimension but no descriptor and work on CurRtd, so it must be d
  // until the origin is set.
  uint32_t saved_rtd = aug.CurRtd;
  aug.CurRtd = d;
  int lk = 0;
  const_of(aug.SectionLength, &lk);
  if (aug.SectionLength && !lk) aug.RtdLengthExpr = aug.SectionLength;
  if (aug.RtdLengthExpr) SetRTDLength();
  aug.RtdLengthExpr = 0;
  aug.OriginSum = 0;
  uint32_t parent = AVar(a)->RTD;
  bool whole = ScIsWholeArrayRef(HilTextId(r));
  int k = 0;
  int32_t n_subs = (int32_t)AOp(r)[3];
  // p counts the parent's dimensions and k the section's. For A(3, 1:5, 2:8), p = 0 is skipped, p
  // = 1 fills k = 0 and p = 2 fills k = 1.
  for (int p = 0; p < ad->Rank && p < n_subs; ++p) {
    uint32_t sub = AOp(r)[4 + p];
    if (AOpc(sub) != OP_SECTION) continue;
    uint32_t x = AOp(sub)[0], s = AOp(sub)[1], t = AOp(sub)[3];
    int kt = 0, ks = 0, kx = 0;
    int32_t tv = t ? const_of(t, &kt) : 1;
    // An omitted stride is a known 1, so it does not prevent static values.
    if (!t) kt = 1;
    int32_t sv = const_of(s, &ks);
    int32_t xv = const_of(x, &kx);
    aug.SectionStride = t;
    HilBoundItem* b = &hilBoundItems(AArrayDesc(a))[p];
    if (ptr_mode) {
      // A pointer to a section starts at 1, but one to a whole array keeps the array's own bounds:
      // a target declared (0:9) gives lower bound 0.
      uint32_t lb = IntImm(1);
      if (whole) {
        if (b->LowerBound) {
          lb = copy(b->LowerBound);
        } else {
          // Once made here, the parent descriptor also serves the multiplier and extent steps
          // below and the later dimensions.
          if (!parent) parent = AVar(a)->RTD = GetRTD(a);
          lb = parent_ref(RtdBound(parent, p, 0), ind_base);
        }
      }
      SetRTDLowerBound(k, lb);
      set_at_run_time(RtdBound(d, k, 0));
    }
    b = &hilBoundItems(AArrayDesc(a))[p];
    if (parent) {
      uint32_t mpp = RtdBound(parent, p, 2);
      int km = 0;
      int32_t mv = init_value(mpp, &km);
      // A static multiplier needs both factors known: 40 with stride 2 is stored as 80. Otherwise
      // only the parent's multiplier is passed on, and the stride travels in aug.SectionStride.
      if (km && kt && !unknown && !ptr_mode)
        SetRtdInitValue(RtdBound(d, k, 2), mv * tv, 4);
      else {
        SetRTDSectionMultiplier(k, parent_ref(mpp, ind_base));
        set_at_run_time(RtdBound(d, k, 2));
      }
    } else {
      int km = 0;
      int32_t mv = const_of(b->Multiplier, &km);
      if (km && kt && !unknown && !ptr_mode)
        SetRtdInitValue(RtdBound(d, k, 2), mv * tv, 4);
      else {
        SetRTDSectionMultiplier(k, copy(b->Multiplier));
        set_at_run_time(RtdBound(d, k, 2));
      }
    }
    b = &hilBoundItems(AArrayDesc(a))[p];
    // For a section 1:N by 1 of a dimension whose upper bound is the same variable N, the extent
    // comes from the parent's descriptor instead of being computed again.
    bool same_var = b->UpperBound && x && AOpc(b->UpperBound) == OP_R_VAL && AOpc(x) == OP_R_VAL &&
                    AOp(b->UpperBound)[0] == AOp(x)[0];
    if (parent && ks && sv == 1 && kt && tv == 1 && same_var) {
      uint32_t exp = RtdBound(parent, p, 1);
      int ke = 0;
      int32_t ev = init_value(exp, &ke);
      if (ke && kx && !unknown && !ptr_mode)
        SetRtdInitValue(RtdBound(d, k, 1), ev, 4);
      else {
        SetRTDExtent(k, parent_ref(exp, ind_base));
        set_at_run_time(RtdBound(d, k, 1));
      }
    } else if (x && kx && !unknown && !ptr_mode) {
      // An empty section has extent 0, never a negative one: a computed -2 is stored as 0. The
      // run-time form gets the same result from OP_MAX.
      SetRtdInitValue(RtdBound(d, k, 1), xv < 0 ? 0 : xv, 4);
    } else if (x) {
      SetRTDExtent(k, kx ? IntImm(xv < 0 ? 0 : xv) : Mk2(OP_MAX, DT_LONG_INTEGER, copy(x), IntImm(0)));
      set_at_run_time(RtdBound(d, k, 1));
    } else {
      if (!parent) parent = AVar(a)->RTD = GetRTD(a);
      uint32_t e = AOp(sub)[2];
      if (!s && !e && kt && tv == 1) {
        SetRTDExtent(k, parent_ref(RtdBound(parent, p, 1), ind_base));
      } else {
        // A bound left out is the parent's: the extent counts from the
        // given start to the given or the parent's end, by the stride.
        uint32_t lb = RtdBound(parent, p, 0);
        uint32_t from = s ? copy(s) : parent_ref(lb, ind_base);
        // The parent's end is lower bound plus extent minus 1: 0 and 10 give 9.
        uint32_t to = e ? copy(e)
                        : Mk2(OP_SUB, DT_LONG_INTEGER,
                              Mk2(OP_ADD, DT_LONG_INTEGER, parent_ref(lb, ind_base),
                                  parent_ref(RtdBound(parent, p, 1), ind_base)),
                              IntImm(1));
        // The count is (to - from + stride) / stride. From 2 to 9 by 3 this is 10 / 3 = 3, for
        // elements 2, 5 and 8. The division is left out when the stride is known to be 1.
        uint32_t n = Mk2(OP_ADD, DT_LONG_INTEGER, Mk2(OP_SUB, DT_LONG_INTEGER, to, from), t ? copy(t) : IntImm(1));
        if (!kt || tv != 1) n = Mk2(OP_DIV, DT_LONG_INTEGER, n, t ? copy(t) : IntImm(1));
        SetRTDExtent(k, Mk2(OP_MAX, DT_LONG_INTEGER, n, IntImm(0)));
      }
      set_at_run_time(RtdBound(d, k, 1));
    }
    // The origin term comes after the dimension's multiplier and bounds are settled, because the
    // origin sum depends on whether they are static or read at run time.
    if (ptr_mode)
      AddOriginTerm(k);
    else
      AddSectionOriginTerm(k);
    ++k;
  }
  // Cleared so that a descriptor built later does not pick up the last dimension's stride; 0
  // stands for 1.
  aug.SectionStride = 0;
  uint32_t rvo = RtdField(d, 7);
  // A pointer's descriptor is written at run time by each pointer
  // assignment: it keeps no constant origin of one target.
  if (c && rvo && !ptr_mode) SetRtdInitValue(rvo, c, 4);
  SetRTDOrigin(rvo);
  // Outside static storage the number of section dimensions is stored by an assignment, using k as
  // counted by the loop.
  uint32_t rk = RtdField(d, 6);
  if (rk && AVar(rk)->CLASS != CLASS_STATIC) {
    uint32_t lhs = RtdCompRef(rk, 1);
    AugInsertFull(MkAssignStmt(lhs, IntImm(k), DT_LONG_INTEGER));
  }
  // A caller may be in the middle of filling another descriptor, so its CurRtd is put back.
  aug.CurRtd = saved_rtd;
  return d;
}
