// The SSA services that the loops' reference lists read, taken from the
// Analyzer's SSA form when the Analyzer has registered none of its own.
#include "opt/analyze/ssa.h"
#include "opt/dd/ddio.h"
#include "opt/trans/trlst.h"

namespace {

uint32_t s_text(int32_t r) { return SsaGetText((uint32_t)r); }
uint32_t s_lhs(uint32_t t) { return SsaAssignLhs(t); }
uint32_t s_var(int32_t r) { return SsaGetVar((uint32_t)r); }
uint32_t s_kind(int32_t r) {
  uint32_t f = SsaFlags((uint32_t)r), k = 0;
  if (f & SSA_DEF) k |= DDR_DEF;
  if (f & SSA_ALIAS) k |= DDR_ALIAS;
  if (f & SSA_HAS_ALIAS) k |= DDR_HAS_ALIAS;
  if (SsaKindOf(f) == SSA_CONST) k |= DDR_CONSTANT;
  return k;
}
int32_t s_first(uint32_t t) { return (SsaTextRefs && t < SsaTextCount) ? (int32_t)SsaTextRefs[t] : 0; }
int32_t s_next(int32_t r) { return (int32_t)SsaNextRefOfText((uint32_t)r); }

}  // namespace

void TrEnsureSsaServices() {
  if (DDSsa.GetText) return;
  // The flow test stays unset: without it every scalar definition is taken
  // to carry its value into the next trip.
  DDSsa.GetText = s_text;
  DDSsa.AssignLhs = s_lhs;
  DDSsa.GetVar = s_var;
  DDSsa.RefKind = s_kind;
  DDSsa.FirstRefOfText = s_first;
  DDSsa.NextRefOfText = s_next;
}
