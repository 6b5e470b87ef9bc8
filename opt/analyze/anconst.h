// Constant propagation: the lattice value record, the classes of the
// foldable types, the folding of one operator over known constants, and
// the pass that propagates constants over the SSA form and writes them
// back into the HIL.
#pragma once
#include <cstdint>
#include <vector>

struct DIRECTED_GRAPH;

// Lattice levels; a value only goes down (TOP -> CONST -> BOTTOM).
enum : uint8_t { lcBOTTOM = 0, lcCONST = 1, lcTOP = 2 };

struct LATTICE_CELL {
  uint8_t lcVal = lcBOTTOM;
  uint8_t type = 0;  // DT_ type
  // Integer and logical types: a 32-bit value in canonical form in the
  // low half; real types: an IEEE double.
  union {
    uint64_t raw = 0;
    int32_t i;
    double d;
  };
};

// Classes of the foldable types (the table is data in anconstev.cpp).
enum ConstClass : uint8_t { CC_NONE, CC_SIGNED, CC_UNSIGNED, CC_REAL, CC_LOGICAL };
ConstClass ConstClassOf(uint32_t dt);
inline bool ConstFoldable(uint32_t dt) { return ConstClassOf(dt) != CC_NONE; }

// The canonical 32-bit form of an integer or logical value of type dt.
int32_t ConstNarrow(int64_t v, uint32_t dt);
// A real value kept in type dt (single rounding for REAL(4)).
double ConstRoundReal(double v, uint32_t dt);

LATTICE_CELL ConstMakeInt(uint32_t dt, int64_t v);
LATTICE_CELL ConstMakeReal(uint32_t dt, double v);
// lcVal of a binary result.
uint8_t ConstCombine(uint8_t a, uint8_t b);
// Meet of two lattice values.
LATTICE_CELL ConstMeet(const LATTICE_CELL& a, const LATTICE_CELL& b);
// Is the constant zero for its type?
bool ConstIsZero(const LATTICE_CELL& a);

// Folds operator op (OP_ code; for intrinsics pass one of the codes
// below) of result type t over constant operands a (and b).  The result
// is lcCONST or lcBOTTOM.  *div_zero is set for a division by zero.
enum : uint32_t { CONST_IABS = 0x10000, CONST_ISIGN = 0x10001, CONST_MOD = 0x10002 };
LATTICE_CELL ConstFold(uint32_t op, uint32_t t, const LATTICE_CELL& a, const LATTICE_CELL& b, bool* div_zero);
// The product rule from the operands' levels (a zero operand decides).
LATTICE_CELL ConstFoldMul(uint32_t t, const LATTICE_CELL& a, const LATTICE_CELL& b);

// What the interprocedural constant propagation asks of a run for it
// (caller kind AN_FROM_IPA); null without one.  add_cons: the variable
// `dict` passed as argument text `arg` of the user call `call` holds
// `value` there.  add_global_cons: the COMMON member `dict` (bytes lower
// to upper of its block) holds `value` at the call `call` of `callee`.
struct AnConstIpaHooks {
  void (*add_cons)(uint32_t call, uint32_t arg, uint32_t dict, const LATTICE_CELL& value);
  void (*add_global_cons)(uint32_t dict, int32_t lower, int32_t upper, const LATTICE_CELL& value, uint32_t callee,
                          uint32_t call);
  int flow_sensitive;
};
extern const AnConstIpaHooks* AnConstIpa;

// The pass: returns the number of text items replaced by literals.
int32_t AnConst(DIRECTED_GRAPH* cfg, uint32_t first, uint32_t last);

// The variables (by dictionary index) whose address is taken in the
// statements of the graph: an L-value other than an assignment's target
// or a call's argument; with need_refs also those with a read that has no
// SSA reference.
void AnEscapedVars(DIRECTED_GRAPH* cfg, std::vector<uint8_t>& escaped, bool need_refs);

// Dead-store elimination: marks the assignments whose value is never
// used for removal.
void AnDeadSt(DIRECTED_GRAPH* cfg, uint32_t first);
