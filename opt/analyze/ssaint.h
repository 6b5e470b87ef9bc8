// The SSA records' words by kind, for the builders, the queries and the
// dumps: each accessor gives the word of the record's own layout, or a
// scratch word when the kind has none.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"
#include "opt/analyze/ssa.h"

// The build's per-variable tables grow to hold n variables.
void SsaGrowVars(uint32_t n);
// The ALL_IO definition of an I/O statement.
void SsaSetIoDef(uint32_t stmt, uint32_t id);

// The unit whose form is current.
extern HILCOM* SsaFormUnit;

namespace ssa_int {

inline uint32_t& scratch() {
  static uint32_t s;
  s = 0;
  return s;
}
inline SsaKind kind(const uint32_t* r) { return SsaKindOf(r[ssaw::FLAGS]); }

inline uint32_t& w_var(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: case SSA_ALIAS_REC: case SSA_PHIREF: return r[ssaw::VAR];
    default: return scratch();
  }
}
inline uint32_t& w_varnext(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: case SSA_ALIAS_REC: case SSA_PHIREF: return r[ssaw::VARNEXT];
    default: return scratch();
  }
}
inline uint32_t& w_block(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: case SSA_PHIREF: return r[ssaw::BLOCK];
    case SSA_CONST: return r[ssaw::C_BLOCK];
    default: return scratch();
  }
}
inline uint32_t& w_reaching(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: return r[ssaw::REACHING];
    case SSA_ALIAS_REC: return r[ssaw::A_REACHING];
    case SSA_PHIPARAM: return r[ssaw::P_REACHING];
    default: return scratch();
  }
}
inline uint32_t& w_reachingdef(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: return r[ssaw::REACHINGDEF];
    case SSA_ALIAS_REC: return r[ssaw::A_REACHINGDEF];
    case SSA_PHIPARAM: return r[ssaw::P_REACHINGDEF];
    default: return scratch();
  }
}
inline uint32_t& w_reached(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: case SSA_PHIREF: return r[ssaw::REACHED];
    case SSA_ALIAS_REC: return r[ssaw::A_REACHED];
    default: return scratch();
  }
}
inline uint32_t& w_sib(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: return r[ssaw::SIB];
    case SSA_ALIAS_REC: return r[ssaw::A_SIB];
    case SSA_PHIPARAM: return r[ssaw::P_SIB];
    default: return scratch();
  }
}
inline uint32_t& w_lhs(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: return r[ssaw::LHS];
    case SSA_ALIAS_REC: return r[ssaw::A_ORGREF];
    case SSA_PHIPARAM: return r[ssaw::P_LHS];
    case SSA_CONST: return r[ssaw::C_LHS];
    default: return scratch();
  }
}
inline uint32_t& w_rhs(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: case SSA_PHIREF: return r[ssaw::RHS];
    case SSA_CONST: return r[ssaw::C_RHS];
    default: return scratch();
  }
}
inline uint32_t& w_text(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: return r[ssaw::TEXT];
    case SSA_CONST: return r[ssaw::C_TEXT];
    default: return scratch();
  }
}
inline uint32_t& w_smush(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: case SSA_PHIREF: return r[ssaw::SMUSH];
    case SSA_ALIAS_REC: return r[ssaw::A_SMUSH];
    case SSA_PHIPARAM: return r[ssaw::P_SMUSH];
    default: return scratch();
  }
}
inline uint32_t& w_range(uint32_t* r) {
  switch (kind(r)) {
    case SSA_REGULAR: return r[ssaw::RANGE];
    case SSA_ALIAS_REC: return r[ssaw::A_RANGE];
    default: return scratch();
  }
}
inline bool is_def(const uint32_t* r) { return r[ssaw::FLAGS] & SSA_DEF; }
inline bool is_phi(const uint32_t* r) { return r[ssaw::FLAGS] & SSA_PHI_REF; }

}  // namespace ssa_int
