// The exact multi-variable stage of the dependence test.  For one input
// vector it builds an integer problem from the subscripts (one equation a
// subscript), the loop bounds and assumed relations (inequalities) and the
// symbolic terms (unbounded integer unknowns), solves the equations
// exactly and searches the directions of the common loops from the
// outermost inwards, testing each level's inequalities; every path that
// survives to the innermost common loop is appended to DDBoxResultList.
// What it cannot decide it answers "inconclusive" (2), and the general
// stage runs instead.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/dd/ddbox1.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Width of every per-symbol coefficient array. FindOrAddSymbolicVar refuses a tenth name, so an
// index v - NVars always fits.
constexpr int32_t kMaxSym = 9;
// Compared with the index a new symbolic unknown would get, so 30 is the highest index and its bit
// still fits a 32-bit variable set.
constexpr int32_t kMaxVar = 30;
// Records shared by both kinds, group and whole. Once the pool is full, a new record can only come
// from the free or cached list of its own kind.
constexpr int32_t kPool = 16;
constexpr int64_t kArenaUsable = 47499;

// The loop's option lists as the assumption code keeps them: the first
// word is the assume(relation) list (count, then relational texts).
struct LoopOptionLists {
  uint32_t* Relation;
};

// One unknown of the problem. Loop variables come first in Ctx::V, at indexes 0 to NVars - 1, and
// symbolic ones follow. That index is also the variable's bit in every set, so the order must not
// change once sets are built.
struct Var {
  int32_t Owner = 0;  // 0 common, 1 first reference's, 2 second's, 3 symbolic
  int Outer = 0, InUse = 0;
  uint32_t Key = 0;
  // A side stays unknown until AddSymbolicBoundVars has read its form. BuildBoundMatrix writes no
  // inequality for an unknown side.
  int LowUnknown = 1, HighUnknown = 1;
  // Coefficients of the symbolic unknowns in the two bounds, indexed by problem index minus NVars.
  int64_t LowC[kMaxSym] = {}, HighC[kMaxSym] = {};
  int Group = -1;
  // Set when only one reference uses the variable, so its equation group has one column for it.
  // Making its two instances equal then leaves the equations unchanged.
  int SingleCol = 0;
  int InBo = 0, Slots = 0, Slot = 0;
  const DDConstraint* Con = nullptr;
  LBA_TABLE* Lba = nullptr;
};

// Variables that must be solved together. An ordinary group has Rows equations over Cols unknowns,
// with the constant in an extra last column. The bounds-only group has no equations, and PMap
// gives its instances directly over NParams parameters.
struct Group {
  uint32_t Vars = 0, First = 0, Second = 0;
  int32_t Rows = 0, Cols = 0, NSingle = 0, NParams = 0, Next = 0;
  bool BoundsOnly = false;
  DD1Mat Eq, PMap;
  std::vector<VSide> VS;
};

// Working set used while subscripts are joined. A merged cluster is dead, and Into leads to the
// one that absorbed it.
struct Cluster {
  uint32_t Vars = 0, First = 0, Second = 0;
  int32_t Eqs = 0;
  bool Merged = false;
  int32_t Into = -1, Group = -1;
};

// A level system: the map of every instance over the parameters, where
// each variable's instances sit in it, and the inequalities over them.
struct System {
  // MapRows rows, each P + 1 wide: the coefficients of the P parameters, then the constant. An
  // instance's value is its row applied to the parameters.
  DD1Mat Map;
  int32_t MapRows = 0, P = 0;
  std::vector<VSide> Cm;
  // NRows inequalities in the same layout as Map, each meaning that the row's value is at least
  // zero.
  DD1Mat Rows;
  int32_t NRows = 0;
  std::vector<ParamBound> Bounds;
};

// A solved system kept for reuse under one pattern of '=' loops. It holds no '<' or '>' rows, so
// every path with the same '=' loops can share it.
struct Record {
  int Type = 0;  // 0 bounds-only group, 2 equation group, 3 whole problem
  int HasIndex = 0;
  int32_t Index = 0;
  int State = 1;  // 1 in use, 2 cached, 3 free
  DD1Equations E;
  System S;
};

// Search state of one loop. Allowed, Tried and Cur are direction masks. S is the system with all
// directions down to this level applied, and counts only while HasSys is set.
struct Node {
  int Bypass = 0, Single = 0, Group = -1;
  uint8_t Allowed = 0, Tried = 0, Cur = 0;
  int DistKnown = 0;
  int64_t Dist = 0;
  uint32_t Eqpat = 0;
  int32_t GRec = 0, WRec = 0;
  bool HasSys = false;
  System S;
};

// Memo slot for one '=' pattern. Rec is a record number with 0 for none, and Mark says the pattern
// was proven to have no solution.
struct Entry {
  int32_t Rec = 0;
  int Mark = 0;
};

struct Ctx {
  DDTest* T = nullptr;
  SA_TABLE* W1 = nullptr;
  SA_TABLE* W2 = nullptr;
  int32_t NVars = 0, NSym = 0, Total = 0, CN = 0, BL = 0, EL = 0;
  int Pos = 0, Nested = 0;
  uint8_t* Masks = nullptr;
  DepVectorElem* Vector = nullptr;
  int32_t* Fill = nullptr;
  std::vector<Var> V;
  // Per subscript.
  std::vector<std::vector<int64_t>> SubCoef;
  std::vector<uint32_t> SVars, SFirst, SSecond;
  // Changes meaning while groups are built: first a cluster index, or -2 - g for line group g, and
  // at the end a group index. -1 means the subscript yields no equation.
  std::vector<int32_t> SCluster;
  // 0 when the row comes from the subscript's coefficients. Nonzero when it comes from the
  // variable's constraint, with 2 for the row of a line group.
  std::vector<int> SFolded;
  bool Tri = false, Extra = false;
  // Each entry is {plus, minus, constant} and means plus - minus + constant >= 0. The first two
  // are variable indexes, with -1 for an absent one.
  std::vector<std::array<int64_t, 3>> Rels;
  std::vector<Group> G;
  int32_t Bo = -1;
  // The bound matrix over the variables (Total + 1 wide), and per row the
  // loop variable it bounds (-1 an assumed relation).
  DD1Mat BM;
  int32_t BRows = 0;
  std::vector<int32_t> BRowVar;
  // The search.
  std::vector<Node> N;
  std::vector<Record> Pool;
  std::vector<int32_t> CachedG, CachedW, FreeG, FreeW;
  // A is looked up by LevelRecordIndex for group records, B by the '=' pattern for whole-problem
  // records. Both have one slot for each of the 32 patterns of five common loops.
  Entry A[32], B[32];
  std::vector<int32_t> InitRec, CurRec;
  int32_t WholeInit = 0;
  uint32_t Eqpat0 = 0;
  bool HavePrev = false, Emitted = false;
  std::vector<DepVectorElem> Prev;
  bool Fail = false;
  int64_t GroupBlock = 0, WholeBlock = 0;
};

// Every helper works through this pointer. DDBox1 points it at a local object and clears it on
// return, so the helpers can run only inside that call.
Ctx* C = nullptr;

// The test avoids a shift by 32 or more, which is undefined.
uint32_t bit(int32_t v) { return v < 32 ? 1u << v : 0; }

void fail() { C->Fail = true; }

// ---------------------------------------------------------------------------
// Problem set-up

// v, c*v or v*c: the coefficient and the variable's dictionary index.
// (The text builder writes (-1)*v as -v.)
bool SymbolicTermOf(uint32_t text, int64_t* c, uint32_t* key) {
  *c = 1;
  HilText* x = hilText(text);
  if (!x) return false;
  uint32_t rest = text;
  if (x->OpCode == OP_NEG) {
    *c = -1;
    rest = hilTxOpnds(x)[0];
  } else if (x->OpCode == OP_MUL) {
    uint32_t a = hilTxOpnds(x)[0], b = hilTxOpnds(x)[1];
    int known = 0;
    int32_t v = GetIntVal(HilTextId(a), &known);
    if (known) {
      *c = v;
      rest = b;
    } else {
      v = GetIntVal(HilTextId(b), &known);
      // One operand must be a known constant. A product of two unknowns is not linear and is
      // refused.
      if (!known) return false;
      *c = v;
      rest = a;
    }
  }
  HilText* r = hilText(rest);
  // Only one factor or sign has been stripped, so what is left must be a plain read of a variable.
  // A nested form such as 2*(-v) is refused.
  if (!r || r->OpCode != OP_R_VAL) return false;
  uint32_t d = hilTxOpnds(r)[0];
  HilDict* dd = d ? hilDict(d) : nullptr;
  if (!dd || dd->DictKind != DICT_KIND_VARIABLE) return false;
  *key = d;
  return true;
}

// The symbolic variable of a key (its problem index), or -1.
int32_t FindOrAddSymbolicVar(uint32_t key) {
  // A name always maps to the same unknown, which is what ties its uses in subscripts, loop bounds
  // and assumed relations together.
  for (int32_t k = 0; k < C->NSym; ++k)
    if (C->V[(size_t)(C->NVars + k)].Key == key) return C->NVars + k;
  if (C->NSym >= kMaxSym || C->NVars + C->NSym > kMaxVar) return -1;
  Var v;
  v.Owner = 3;
  v.Key = key;
  C->V.push_back(v);
  return C->NVars + C->NSym++;
}

// The equation is first subscript minus second, so terms of the first side are added and those of
// the second subtracted. With n on one side and 3*n on the other the coefficient is 1 - 3 = -2. A
// term that cannot be read fails the whole stage, because leaving it out would change the
// equation.
bool AddSymbolicAddendVars() {
  DDTest* t = C->T;
  for (int32_t s = 0; s < t->Dims; ++s) {
    DDBoxSubs& sb = t->Subs[s];
    if (sb.SymKind != 1) continue;
    uint32_t named1 = 0, named2 = 0;
    for (int side = 1; side <= 2; ++side) {
      uint32_t term = side == 1 ? sb.CS1 : sb.CS2;
      if (!term) continue;
      int64_t c = 0;
      uint32_t key = 0;
      if (!SymbolicTermOf(term, &c, &key)) return false;
      int32_t v = FindOrAddSymbolicVar(key);
      if (v < 0) return false;
      int32_t k = v - C->NVars;
      C->SubCoef[(size_t)s][(size_t)k] = side == 1 ? DD1Add(C->SubCoef[(size_t)s][(size_t)k], c)
                                                   : DD1Sub(C->SubCoef[(size_t)s][(size_t)k], c);
      (side == 1 ? named1 : named2) |= bit(v);
    }
    for (int32_t k = 0; k < C->NSym; ++k) {
      // A name that cancels, such as n on both sides, takes no part in the equation. It keeps its
      // place in V, and without other uses it later falls to the bounds-only group.
      if (C->SubCoef[(size_t)s][(size_t)k] == 0) continue;
      int32_t v = C->NVars + k;
      C->SVars[(size_t)s] |= bit(v);
      C->SFirst[(size_t)s] |= named1 & bit(v);
      C->SSecond[(size_t)s] |= named2 & bit(v);
      C->V[(size_t)v].InUse = 1;
    }
  }
  return true;
}

// Entry n is the constant term. Its own symbolic part is allowed and left to the caller, but a
// symbolic or unknown loop coefficient makes the form unusable.
bool form_known(const SA_TABLE_ENTRY* f, int32_t n) {
  if (f[n].Level != 0 || (f[n].Flags & SAE_UNKNOWN)) return false;
  for (int32_t i = 0; i < n; ++i)
    if (f[i].Sym || (f[i].Flags & SAE_UNKNOWN)) return false;
  return true;
}

// Decides which bounds can become inequalities. Tri records that some bound depends on another
// loop, Extra that a symbolic name occurs in a bound or relation. With neither set, no bound
// matrix is built at all.
void AddSymbolicBoundVars() {
  for (int32_t j = 0; j < C->NVars; ++j) {
    Var& v = C->V[(size_t)j];
    LBA_TABLE* b = v.Lba;
    if (!b) continue;
    if (b->Flags & (LBA_MIN_VARIES | LBA_MAX_VARIES)) C->Tri = true;
    for (int side = 0; side < 2; ++side) {
      const SA_TABLE_ENTRY* f = side == 0 ? b->Lower : b->Upper;
      // This reference is written after the lookup below only when the lookup failed. A failed
      // lookup adds nothing to V, so the reference is still valid then.
      int& unknown = side == 0 ? C->V[(size_t)j].LowUnknown : C->V[(size_t)j].HighUnknown;
      unknown = f && form_known(f, b->Loops) ? 0 : 1;
      if (unknown) continue;
      for (int32_t i = 0; i < b->Loops; ++i)
        if (f[i].Coef) C->Tri = true;
      if (!f[b->Loops].Sym) continue;
      int64_t c = 0;
      uint32_t key = 0;
      int32_t s = SymbolicTermOf(f[b->Loops].Sym, &c, &key) ? FindOrAddSymbolicVar(key) : -1;
      if (s < 0) {
        unknown = 1;
        continue;
      }
      // Indexed afresh, since adding a symbolic unknown can move V's storage.
      int64_t* co = side == 0 ? C->V[(size_t)j].LowC : C->V[(size_t)j].HighC;
      co[s - C->NVars] = DD1Add(co[s - C->NVars], c);
      C->Extra = true;
    }
  }
}

// Takes the list from the outermost loop variable. Rows are gathered locally and stored only at
// the end, so one relation that cannot be read discards them all. That is acceptable because a
// missing inequality can only let more directions survive.
void AddAssumedRelations() {
  LBA_TABLE* b = C->NVars > 0 ? C->V[0].Lba : nullptr;
  auto* op = b ? static_cast<LoopOptionLists*>(b->OptPtrs) : nullptr;
  const uint32_t* list = op ? op->Relation : nullptr;
  if (!list || list[0] == 0) return;
  std::vector<std::array<int64_t, 3>> rows;
  for (uint32_t i = 1; i <= list[0]; ++i) {
    HilText* r = hilText(list[i]);
    if (!r) return;
    uint32_t op_code = r->OpCode;
    if (op_code != OP_EQ && op_code != OP_LT && op_code != OP_GT && op_code != OP_LE && op_code != OP_GE) continue;
    HilText* l = hilText(hilTxOpnds(r)[0]);
    HilText* rt = hilText(hilTxOpnds(r)[1]);
    if (!l || l->OpCode != OP_R_VAL || !rt) return;
    int64_t one = 0;
    uint32_t key = 0;
    if (!SymbolicTermOf(hilTxOpnds(r)[0], &one, &key) || one != 1) return;
    int32_t v = FindOrAddSymbolicVar(key);
    if (v < 0) return;
    int known = 0;
    int32_t c = GetIntVal(HilTextId(hilTxOpnds(r)[1]), &known);
    if (known) {
      switch (op_code) {
        // An equality becomes two opposed inequalities, since the later tests know only >= 0.
        case OP_EQ: rows.push_back({v, -1, -(int64_t)c}), rows.push_back({-1, v, c}); break;
        // Integers let a strict relation be written as a weak one: n < 10 becomes -n + 9 >= 0.
        case OP_LT: rows.push_back({-1, v, (int64_t)c - 1}); break;
        case OP_GT: rows.push_back({v, -1, -(int64_t)c - 1}); break;
        case OP_LE: rows.push_back({-1, v, c}); break;
        case OP_GE: rows.push_back({v, -1, -(int64_t)c}); break;
      }
      continue;
    }
    if (rt->OpCode != OP_R_VAL || !SymbolicTermOf(hilTxOpnds(r)[1], &one, &key) || one != 1) return;
    int32_t w = FindOrAddSymbolicVar(key);
    if (w < 0) return;
    switch (op_code) {
      case OP_EQ: rows.push_back({v, w, 0}), rows.push_back({w, v, 0}); break;
      case OP_LT: rows.push_back({w, v, -1}); break;
      case OP_GT: rows.push_back({v, w, -1}); break;
      case OP_LE: rows.push_back({w, v, 0}); break;
      case OP_GE: rows.push_back({v, w, 0}); break;
    }
  }
  C->Rels = rows;
  if (!rows.empty()) C->Extra = true;
}

// Returns an index because growing G can move the groups. Take a Group reference only after the
// last call.
int32_t new_group() {
  C->G.emplace_back();
  return (int32_t)C->G.size() - 1;
}

// Gives a variable without an equation its parameters, once only. A fully known point needs none.
// A symbolic or outer variable needs one, as both references see the same value. An unconstrained
// loop variable needs two, one an instance. A distance or half-known point needs one, because the
// other instance follows from it or is constant.
void AddBoundsOnlyVar(int32_t v) {
  Var& x = C->V[(size_t)v];
  if (x.InBo) return;
  if (C->Bo < 0) {
    C->Bo = new_group();
    C->G[(size_t)C->Bo].BoundsOnly = true;
  }
  Group& g = C->G[(size_t)C->Bo];
  x.InBo = 1;
  g.Vars |= bit(v);
  // Both bits are set so that the column pass gives a loop variable two columns here, even if only
  // one reference uses it.
  if (x.Owner != 3) g.First |= bit(v), g.Second |= bit(v);
  const DDConstraint* c = x.Con;
  bool point_both = c && c->Kind == DDC_POINT && c->BothKnown;
  x.Slot = g.NParams;
  if (point_both) x.Slots = 0;
  else if (x.Owner == 3 || x.Outer) x.Slots = 1;
  else if (!x.InUse || !c || c->Kind == DDC_NONE) x.Slots = 2;
  else x.Slots = 1;
  g.NParams += x.Slots;
}

// The constraint's instances: bit 1 the first, bit 2 the second.
int constraint_instances(const DDConstraint* c) {
  if (c->Kind == DDC_POINT) return (c->XKnown || c->BothKnown ? 1 : 0) | (c->XpKnown || c->BothKnown ? 2 : 0);
  // An equation between the instances, or no constraint, concerns both of them.
  return 3;
}

// Sorts subscripts into sets of equations that share variables, then gives each variable one group
// and its columns. Rows are only counted here. BuildGroupEquations fills them and relies on these
// counts.
bool BuildEquationGroups() {
  DDTest* t = C->T;
  uint32_t loops = C->NVars >= 32 ? ~0u : (1u << C->NVars) - 1;
  std::vector<Cluster> cl;
  // Joins the first cluster that shares a variable and looks no further, so two clusters may still
  // overlap afterwards. The merge loop below settles that.
  auto cluster = [&](int32_t s, uint32_t first, uint32_t second, int32_t eqs) {
    uint32_t vars = C->SVars[(size_t)s];
    for (size_t i = 0; i < cl.size(); ++i)
      if (cl[i].Vars & vars) {
        cl[i].Vars |= vars;
        cl[i].First |= first;
        cl[i].Second |= second;
        cl[i].Eqs += eqs;
        C->SCluster[(size_t)s] = (int32_t)i;
        return;
      }
    Cluster c;
    c.Vars = vars;
    c.First = first;
    c.Second = second;
    c.Eqs = eqs;
    cl.push_back(c);
    C->SCluster[(size_t)s] = (int32_t)cl.size() - 1;
  };
  std::vector<int32_t> line_groups;
  for (int32_t s = 0; s < t->Dims; ++s) {
    uint32_t vars = C->SVars[(size_t)s];
    if (!vars) continue;
    int kind = t->Subs[s].SymKind;
    uint32_t lv = vars & loops;
    int nloop = __builtin_popcount(lv);
    if (nloop == 0) {
      if (kind == 1) cluster(s, C->SFirst[(size_t)s], C->SSecond[(size_t)s], 1);
      else if (kind != 0) DD_ERROR("DDBox error");
    } else if (nloop == 1) {
      int32_t v = __builtin_ctz(lv);
      if (kind == 1) {
        cluster(s, C->SFirst[(size_t)s], C->SSecond[(size_t)s], 1);
      } else if (kind == 0) {
        // One subscript stands for all single-variable subscripts of the variable. The others keep
        // -1 and yield no row.
        if (!t->Subs[s].FirstSingle) continue;
        const DDConstraint* c = &t->Vars[v].Con;
        if (t->Vars[v].Coupled != 0) {
          // The constraint stands for all of the variable's
          // single-variable subscripts: each instance it names needs its
          // column.
          int inst = constraint_instances(c);
          cluster(s, C->SFirst[(size_t)s] | ((inst & 1) ? bit(v) : 0),
                  C->SSecond[(size_t)s] | ((inst & 2) ? bit(v) : 0),
                  c->Kind == DDC_POINT && c->BothKnown ? 2 : 1);
          C->SFolded[(size_t)s] = 1;
        } else if (c->Kind == DDC_LINE) {
          // A line constraint needs an equation of its own even when nothing else shares the
          // variable, since a parameter map with unit coefficients cannot express it.
          int32_t g = new_group();
          C->G[(size_t)g].Vars = bit(v);
          C->G[(size_t)g].First = C->G[(size_t)g].Second = bit(v);
          C->G[(size_t)g].Rows = 1;
          line_groups.push_back(v);
          // Offset by two to stay clear of cluster indexes and of -1. Group 3 is stored as -5 and
          // decoded as -2 + 5 = 3.
          C->SCluster[(size_t)s] = -2 - g;
        } else {
          AddBoundsOnlyVar(v);
        }
      } else {
        DD_ERROR("DDBox error");
      }
    } else {
      if (kind == 0 || kind == 1) cluster(s, C->SFirst[(size_t)s], C->SSecond[(size_t)s], 1);
      else DD_ERROR("DDBox error");
    }
  }
  // Clusters that share a variable are one group.
  for (size_t i = 0; i < cl.size(); ++i) {
    if (cl[i].Merged) continue;
    bool grew = true;
    // A merge widens the set, so clusters already passed over must be looked at again. With sets
    // 0101, 1010 and 1100, the first pass misses the second and takes the third, giving 1101. The
    // next pass then picks up 1010.
    while (grew) {
      grew = false;
      for (size_t j = i + 1; j < cl.size(); ++j) {
        if (cl[j].Merged || !(cl[j].Vars & cl[i].Vars)) continue;
        cl[i].Vars |= cl[j].Vars;
        cl[i].First |= cl[j].First;
        cl[i].Second |= cl[j].Second;
        cl[i].Eqs += cl[j].Eqs;
        cl[j].Merged = true;
        cl[j].Into = (int32_t)i;
        grew = true;
      }
    }
    int32_t g = new_group();
    C->G[(size_t)g].Vars = cl[i].Vars;
    C->G[(size_t)g].First = cl[i].First;
    C->G[(size_t)g].Second = cl[i].Second;
    C->G[(size_t)g].Rows = cl[i].Eqs;
    cl[i].Group = g;
  }
  for (int32_t s = 0; s < t->Dims; ++s) {
    int32_t c = C->SCluster[(size_t)s];
    if (c >= 0) {
      while (cl[(size_t)c].Merged) c = cl[(size_t)c].Into;
      C->SCluster[(size_t)s] = cl[(size_t)c].Group;
    } else if (c <= -2) {
      C->SCluster[(size_t)s] = -2 - c;
      C->SFolded[(size_t)s] = 2;  // the row of a line group
    }
  }
  // Columns.
  for (int32_t v = 0; v < C->Total; ++v) {
    Var& x = C->V[(size_t)v];
    int32_t g = -1;
    if (x.InUse)
      for (size_t i = 0; i < C->G.size(); ++i)
        if (C->G[i].Vars & bit(v)) {
          g = (int32_t)i;
          break;
        }
    if (g < 0) {
      if (x.InUse && !x.Outer && x.Owner != 3 && !x.InBo) {
        listing_printf("can't find group for var %d,", v);
        DD_ERROR("DDBox error");
        return false;
      }
      // Variables outside every equation still need a place in the map, because bounds and
      // relations may mention them.
      AddBoundsOnlyVar(v);
      g = C->Bo;
    }
    x.Group = g;
    Group& G = C->G[(size_t)g];
    if (G.VS.empty()) G.VS.assign((size_t)C->Total, VSide{});
    VSide& s = G.VS[(size_t)v];
    s.C1 = G.Cols++;
    if (x.Owner == 3) {
      // A symbolic value is the same for both references, so both instances share a column.
      s.C2 = s.C1;
    } else if ((G.First & bit(v)) && (G.Second & bit(v))) {
      s.C2 = G.Cols++;
    } else {
      // Only one reference uses the variable. Its single column is always C1, and Which tells
      // whose instance it is, so readers must check Which before treating C1 as the first
      // reference's.
      s.C2 = DD1_NOCOL;
      s.Slot = G.NSingle++;
      s.Which = (G.Second & bit(v)) ? 1 : 0;
      x.SingleCol = 1;
    }
    // In the bounds-only group the slot is a parameter number, replacing any single-column number
    // set above.
    if (G.BoundsOnly) s.Slot = x.Slot;
  }
  return true;
}

int64_t coef(SA_TABLE* table, int side, int32_t j, int32_t k) {
  SA_TABLE_ENTRY* e = DDEntry(C->T, table, side, j, k);
  return e ? e->Coef : 0;
}

// Each row reads sum + constant = 0, with the first reference's terms positive and the second's
// negative.
void BuildGroupEquations() {
  DDTest* t = C->T;
  for (Group& g : C->G) {
    if (g.BoundsOnly) continue;
    g.Eq.assign((size_t)g.Rows * (size_t)(g.Cols + 1), 0);
  }
  for (int32_t s = 0; s < t->Dims; ++s) {
    int32_t gi = C->SCluster[(size_t)s];
    if (gi < 0) continue;
    Group& g = C->G[(size_t)gi];
    int32_t w = g.Cols + 1;
    auto row = [&]() -> int64_t* {
      // Rows are handed out in order, up to the number counted while the groups were built.
      if (g.Next >= g.Rows) return nullptr;
      return &g.Eq[(size_t)(g.Next++) * (size_t)w];
    };
    uint32_t lv = C->SVars[(size_t)s] & (C->NVars >= 32 ? ~0u : (1u << C->NVars) - 1);
    if (C->SFolded[(size_t)s]) {
      int32_t v = __builtin_ctz(lv);
      const DDConstraint* c = &t->Vars[v].Con;
      const VSide& vs = g.VS[(size_t)v];
      int64_t a = c->A, b = c->B, cc = c->C;
      // The row is a*x + b*x' - cc = 0. A distance of 2 gives x - x' + 2 = 0, so x = 1 pairs with
      // x' = 3.
      if (c->Kind == DDC_DISTANCE) a = 1, b = -1, cc = -c->D;
      if (c->Kind == DDC_DISTANCE || c->Kind == DDC_LINE) {
        int64_t* r = row();
        if (!r || vs.C2 == DD1_NOCOL) continue;
        r[vs.C1] = a;
        r[vs.C2] = b;
        r[g.Cols] = DD1Sub(0, cc);
      } else if (c->Kind == DDC_POINT) {
        bool xk = c->XKnown || c->BothKnown, xpk = c->XpKnown || c->BothKnown;
        if (xk) {
          int64_t* r = row();
          int32_t col = vs.C2 == DD1_NOCOL && vs.Which == 1 ? DD1_NOCOL : vs.C1;
          if (r && col != DD1_NOCOL) r[col] = 1, r[g.Cols] = DD1Sub(0, c->X);
        }
        if (xpk) {
          int64_t* r = row();
          // The second instance sits in C2 when there are two columns, and in C1 when the second
          // reference alone uses the variable.
          int32_t col = vs.C2 != DD1_NOCOL ? vs.C2 : (vs.Which == 1 ? vs.C1 : DD1_NOCOL);
          if (r && col != DD1_NOCOL) r[col] = 1, r[g.Cols] = DD1Sub(0, c->Xp);
        }
      }
      continue;
    }
    int64_t* r = row();
    if (!r) continue;
    SA_TABLE* t1 = C->W1;
    SA_TABLE* t2 = C->W2;
    for (int32_t j = 0; j < C->NVars; ++j) {
      if (!(g.Vars & bit(j))) continue;
      const VSide& vs = g.VS[(size_t)j];
      bool in1 = C->SFirst[(size_t)s] & bit(j), in2 = C->SSecond[(size_t)s] & bit(j);
      if (in1) r[vs.C1] = DD1Add(r[vs.C1], coef(t1, 1, j, s));
      if (in2) {
        int32_t col = vs.C2 != DD1_NOCOL ? vs.C2 : vs.C1;
        if (in1 && vs.C2 == DD1_NOCOL) continue;
        r[col] = DD1Sub(r[col], coef(t2, 2, j, s));
      }
    }
    if (t->Subs[s].SymKind == 1)
      for (int32_t k = 0; k < C->NSym; ++k) {
        int32_t v = C->NVars + k;
        if (!(g.Vars & bit(v))) continue;
        r[g.VS[(size_t)v].C1] = DD1Add(r[g.VS[(size_t)v].C1], C->SubCoef[(size_t)s][(size_t)k]);
      }
    int64_t k1 = t1->Rows[s][t1->Loops].Coef, k2 = t2->Rows[s][t2->Loops].Coef;
    // For subscripts 2*i + 1 and 2*i + 5 with a Fold of 0, the row is 2*i - 2*i' - 4 = 0.
    r[g.Cols] = DD1Add(DD1Sub(k1, k2), t->Subs[s].Fold);
  }
}

void BuildParameterMap() {
  if (C->Bo < 0) return;
  Group& g = C->G[(size_t)C->Bo];
  // Without bound rows nothing reads these instances' values, as loops in this group are bypassed
  // by the search. A map with no parameters is enough, but it keeps one row a column so the row
  // offsets in combine stay right.
  if (!C->Tri && !C->Extra) {
    g.NParams = 0;
    g.PMap.assign((size_t)g.Cols, 0);
    return;
  }
  int32_t w = g.NParams + 1;
  g.PMap.assign((size_t)g.Cols * (size_t)w, 0);
  auto set = [&](int32_t col, int32_t slot, int64_t k) {
    if (col == DD1_NOCOL) return;
    // A negative slot means the instance is a known constant and has no parameter.
    if (slot >= 0) g.PMap[(size_t)col * (size_t)w + (size_t)slot] = 1;
    g.PMap[(size_t)col * (size_t)w + (size_t)g.NParams] = k;
  };
  for (int32_t v = 0; v < C->Total; ++v) {
    if (!(g.Vars & bit(v))) continue;
    Var& x = C->V[(size_t)v];
    const VSide& s = g.VS[(size_t)v];
    const DDConstraint* c = x.Con;
    if (x.Owner == 3) {
      set(s.C1, x.Slot, 0);
    } else if (c && c->Kind == DDC_DISTANCE) {
      set(s.C1, x.Slot, 0);
      set(s.C2, x.Slot, c->D);
    } else if (x.Outer && (!x.InUse || !c || c->Kind != DDC_POINT)) {
      set(s.C1, x.Slot, 0);
      set(s.C2, x.Slot, 0);
    } else if (!x.InUse || !c || c->Kind != DDC_POINT) {
      set(s.C1, x.Slot, 0);
      set(s.C2, x.Slots > 1 ? x.Slot + 1 : x.Slot, 0);
    } else {
      bool xk = c->XKnown || c->BothKnown, xpk = c->XpKnown || c->BothKnown;
      // An outer variable has one value for both references, so one known side fixes both.
      if (x.Outer && (xk || xpk)) {
        int64_t val = xk ? c->X : c->Xp;
        set(s.C1, -1, val);
        set(s.C2, -1, val);
      } else {
        set(s.C1, xk ? -1 : x.Slot, xk ? c->X : 0);
        set(s.C2, xpk ? -1 : x.Slot, xpk ? c->Xp : 0);
      }
    }
  }
}

// The variable index of level l of the table that holds variable j.
int32_t var_of_level(int32_t j, int32_t l) {
  // Common levels have the same index in both nests. The second reference's inner loops are
  // numbered after the first's: with CN 2 and L1 3, level 2 is variable 3 for owner 2 and variable
  // 2 otherwise.
  if (l < C->CN) return l;
  if (C->V[(size_t)j].Owner == 2) return C->T->L1 + (l - C->CN);
  return l;
}

// Writes each known bound and assumed relation as a row that must be at least zero. An upper bound
// 2*n + 3 on x gives -x + 2*n + 3 >= 0. Rows are over variables here, and addbds turns them into
// rows over parameters.
void BuildBoundMatrix() {
  if (!C->Tri && !C->Extra) return;
  int32_t w = C->Total + 1;
  auto new_row = [&](int32_t owner_var) -> int64_t* {
    // Resizing can move the matrix, so a returned row pointer is good only until the next new row.
    C->BM.resize((size_t)(C->BRows + 1) * (size_t)w, 0);
    C->BRowVar.push_back(owner_var);
    return &C->BM[(size_t)(C->BRows++) * (size_t)w];
  };
  for (int32_t j = 0; j < C->NVars; ++j) {
    Var& x = C->V[(size_t)j];
    LBA_TABLE* b = x.Lba;
    if (!b || x.Group < 0) continue;
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? x.LowUnknown : x.HighUnknown) continue;
      const SA_TABLE_ENTRY* f = side == 0 ? b->Lower : b->Upper;
      int64_t sg = side == 0 ? 1 : -1;  // x - L >= 0, U - x >= 0
      int64_t* r = new_row(j);
      r[j] = sg;
      r[C->Total] = -sg * (int64_t)f[b->Loops].Coef;
      const int64_t* co = side == 0 ? x.LowC : x.HighC;
      for (int32_t k = 0; k < C->NSym; ++k) r[C->NVars + k] = DD1Sub(r[C->NVars + k], DD1Mul(sg, co[k]));
      for (int32_t l = 0; l < b->Loops; ++l) {
        if (!f[l].Coef) continue;
        int32_t u = var_of_level(j, l);
        if (u < 0 || u >= C->NVars) continue;
        r[u] = DD1Sub(r[u], DD1Mul(sg, f[l].Coef));
      }
    }
  }
  for (const auto& rel : C->Rels) {
    int64_t* r = new_row(-1);
    if (rel[0] >= 0) r[rel[0]] = DD1Add(r[rel[0]], 1);
    if (rel[1] >= 0) r[rel[1]] = DD1Sub(r[rel[1]], 1);
    r[C->Total] = rel[2];
  }
}

// ---------------------------------------------------------------------------
// Level records and the search

int32_t LevelRecordIndex(uint32_t mask, int32_t group) {
  int32_t groups = (int32_t)C->G.size();
  if (groups == 1) return (int32_t)mask;
  int32_t shift = (groups + 1) / 2;
  if (shift >= 32) return 0;
  // The group number takes the low bits and the pattern the bits above. With three groups the
  // shift is 2, so group 1 under pattern 1 has key 1 + 4 = 5. Distinct pairs get distinct keys
  // until the value saturates, and keys over 31 are not remembered.
  uint64_t k = (uint64_t)group | ((uint64_t)mask << shift);
  return k > 0x7fffffff ? 0x7fffffff : (int32_t)k;
}

// Record numbers start at 1, leaving 0 for none. The pool is a vector, so a reference must be
// taken after any NewLevelRecord call, which may move it.
Record& rec(int32_t r) { return C->Pool[(size_t)(r - 1)]; }
Entry* table_of(int type) { return type == 3 ? C->B : C->A; }

void unlink_cached(int32_t r) {
  auto& l = rec(r).Type == 3 ? C->CachedW : C->CachedG;
  l.erase(std::remove(l.begin(), l.end(), r), l.end());
}

// Puts the record on its kind's free list. With mark set, the table remembers that this pattern
// has no solution, so mark belongs with a proven contradiction and not with eviction.
void ReleaseLevelRecord(int32_t r, bool mark) {
  Record& x = rec(r);
  if (x.State == 3) return;
  if (x.State == 2) unlink_cached(r);
  auto& fl = x.Type == 3 ? C->FreeW : C->FreeG;
  fl.insert(fl.begin(), r);
  x.State = 3;
  if (x.HasIndex) {
    Entry& e = table_of(x.Type)[x.Index];
    // The slot is cleared only if it still names this record, so another holder of the key stays
    // reachable.
    if (e.Rec == r) e.Rec = 0;
    if (mark) e.Mark = 1;
  }
  x.HasIndex = 0;
}

// Keeps a record for reuse once its level has moved on. For instance '<' then '=' and '>' then '='
// have the same '=' pattern, so the second finds the record of the first. A record without a table
// slot could never be found again and is freed.
void CacheLevelRecord(int32_t r) {
  Record& x = rec(r);
  if (x.State != 1) return;
  if (!x.HasIndex) {
    ReleaseLevelRecord(r, false);
    return;
  }
  x.State = 2;
  auto& l = x.Type == 3 ? C->CachedW : C->CachedG;
  l.insert(l.begin(), r);
}

void use_record(int32_t r) {
  Record& x = rec(r);
  if (x.State == 2) unlink_cached(r);
  // In state 1 a record is on no list and cannot be evicted while the search depends on it.
  x.State = 1;
}

// Tries the free list, then pool growth, then eviction of a cached record. It returns 0 with Fail
// set when none is left or the block is too large, and callers must turn that into 2.
int32_t NewLevelRecord(int type, int32_t key) {
  bool whole = type == 3;
  auto& fl = whole ? C->FreeW : C->FreeG;
  auto& cl = whole ? C->CachedW : C->CachedG;
  int32_t r = 0;
  if (!fl.empty()) {
    r = fl.front();
    fl.erase(fl.begin());
  } else if ((int32_t)C->Pool.size() < kPool) {
    C->Pool.emplace_back();
    r = (int32_t)C->Pool.size();
  } else if (!cl.empty()) {
    int32_t old = cl.front();
    ReleaseLevelRecord(old, false);
    // Releasing put the record on the free list, but it is taken at once and must not be handed
    // out again.
    fl.erase(std::remove(fl.begin(), fl.end(), old), fl.end());
    r = old;
  } else {
    // Every record is held by the search: a fixed limit, not an answer.
    fail();
    return 0;
  }
  if (type != 0 && (whole ? C->WholeBlock : C->GroupBlock) > kArenaUsable) {
    DD_ERROR("DDBox1 buffer reqmts too large");
    fail();
    return 0;
  }
  Record& x = rec(r);
  x = Record{};
  x.Type = type;
  x.State = 1;
  // Keys outside the tables get a record without a slot, which is solved again whenever its
  // pattern returns.
  if (key >= 0 && key <= 31) {
    Entry& e = table_of(type)[key];
    e.Rec = r;
    e.Mark = 0;
    x.HasIndex = 1;
    x.Index = key;
  }
  return r;
}

void ReleaseNodeRecords(Node& nd) {
  if (nd.GRec) CacheLevelRecord(nd.GRec);
  if (nd.WRec) CacheLevelRecord(nd.WRec);
  nd.GRec = nd.WRec = 0;
}

// The whole problem's map: the groups' maps block-diagonally.
void combine(System* w) {
  int32_t rows = 0, params = 0;
  for (size_t g = 0; g < C->G.size(); ++g) {
    const System& s = rec(C->CurRec[g]).S;
    rows += s.MapRows;
    params += s.P;
  }
  w->MapRows = rows;
  w->P = params;
  // Each group keeps its own parameters, side by side, with one constant column at the end. Groups
  // with 2 and 1 parameters use columns 0 to 1 and 2, and the constant is column 3.
  int32_t pw = params + 1;
  w->Map.assign((size_t)rows * (size_t)pw, 0);
  w->Cm.assign((size_t)C->Total, VSide{});
  int32_t ro = 0, po = 0;
  for (size_t g = 0; g < C->G.size(); ++g) {
    const System& s = rec(C->CurRec[g]).S;
    int32_t sw = s.P + 1;
    for (int32_t r = 0; r < s.MapRows; ++r) {
      for (int32_t l = 0; l < s.P; ++l) w->Map[(size_t)(ro + r) * (size_t)pw + (size_t)(po + l)] = s.Map[(size_t)r * (size_t)sw + (size_t)l];
      w->Map[(size_t)(ro + r) * (size_t)pw + (size_t)params] = s.Map[(size_t)r * (size_t)sw + (size_t)s.P];
    }
    for (int32_t v = 0; v < C->Total; ++v) {
      if (C->V[(size_t)v].Group != (int32_t)g) continue;
      const VSide& c = s.Cm[(size_t)v];
      w->Cm[(size_t)v].C1 = c.C1 == DD1_NOCOL ? DD1_NOCOL : c.C1 + ro;
      w->Cm[(size_t)v].C2 = c.C2 == DD1_NOCOL ? DD1_NOCOL : c.C2 + ro;
    }
    ro += s.MapRows;
    po += s.P;
  }
}

// rows += e * map row (P + 1 wide).
void add_map_row(int64_t* out, const System& s, int32_t row, int64_t e) {
  const int64_t* m = &s.Map[(size_t)row * (size_t)(s.P + 1)];
  for (int32_t l = 0; l <= s.P; ++l) out[l] = DD1Add(out[l], DD1Mul(e, m[l]));
}

int32_t append_row(System* s) {
  s->Rows.resize((size_t)(s->NRows + 1) * (size_t)(s->P + 1), 0);
  // Folding can lower NRows and leave an old row in this place. The resize zeroes only newly added
  // elements, so the row has to be cleared here.
  std::fill(s->Rows.begin() + (ptrdiff_t)s->NRows * (s->P + 1), s->Rows.end(), 0);
  return s->NRows++;
}

// The bound rows over the parameters; 1 when one alone has no solution.
int addbds(System* s) {
  s->Bounds.assign((size_t)s->P + 1, ParamBound{});
  s->Rows.clear();
  s->NRows = 0;
  int32_t w = C->Total + 1;
  for (int32_t i = 0; i < C->BRows; ++i) {
    const int64_t* b = &C->BM[(size_t)i * (size_t)w];
    int32_t j = C->BRowVar[(size_t)i];
    int owner = j >= 0 ? C->V[(size_t)j].Owner : 3;
    bool split = false;
    for (int32_t l = 0; l < C->NVars; ++l)
      if (b[l] != 0 && s->Cm[(size_t)l].C1 != s->Cm[(size_t)l].C2) split = true;
    // A loop's bounds hold for the iterations of the references inside
    // it: its own reference's instances, both for a common loop.
    int first = owner == 2 ? 2 : 1, last = owner == 1 || owner == 3 || !split ? 1 : 2;
    if (owner == 2) last = 2;
    for (int inst = first; inst <= last; ++inst) {
      int32_t r = append_row(s);
      int64_t* out = &s->Rows[(size_t)r * (size_t)(s->P + 1)];
      out[s->P] = b[C->Total];
      int took = 0;
      for (int32_t l = 0; l < C->Total; ++l) {
        if (b[l] == 0) continue;
        int32_t col = inst == 1 ? s->Cm[(size_t)l].C1 : s->Cm[(size_t)l].C2;
        if (col == DD1_NOCOL) continue;
        add_map_row(out, *s, col, b[l]);
        ++took;
      }
      // A row with at most one term can come down to a limit on a single parameter, which is kept
      // in Bounds and may already contradict another limit.
      if (took < 2 && FoldSingleVarRow(&s->Rows, &s->Bounds, s->P, &s->NRows) == 1) return 1;
    }
  }
  return 3;
}

// The direction row of variable i; 1 when it alone has no solution.
int dir_row(System* s, int32_t i) {
  const Node& nd = C->N[(size_t)i];
  int32_t a = s->Cm[(size_t)i].C1, b = s->Cm[(size_t)i].C2;
  // Without both instances no comparison can be written, so the direction stays possible.
  if (a == DD1_NOCOL || b == DD1_NOCOL) return 3;
  int32_t r = append_row(s);
  int64_t* out = &s->Rows[(size_t)r * (size_t)(s->P + 1)];
  bool lt = nd.Cur == DM_LT;
  add_map_row(out, *s, lt ? b : a, 1);
  add_map_row(out, *s, lt ? a : b, -1);
  out[s->P] = DD1Sub(out[s->P], 1);
  return FoldSingleVarRow(&s->Rows, &s->Bounds, s->P, &s->NRows);
}

// Adds again the '<' and '>' rows of all levels up to v. An '=' step starts from a shared record
// that holds none of them. '=' levels need no row, as the map already makes their instances equal.
int addirs(System* s, int32_t v) {
  for (int32_t i = 0; i <= v; ++i) {
    const Node& nd = C->N[(size_t)i];
    if (nd.Bypass || nd.Cur == DM_EQ || nd.Cur == 0) continue;
    if (dir_row(s, i) == 1) return 1;
  }
  return 3;
}

int ineq(const System& s) {
  if (s.NRows == 0) return 3;
  int r = IneqTest(s.Rows, s.Bounds, s.NRows, s.P);
  // After an overflow neither answer of the test can be relied on, so the result is undecided.
  if (DD1Overflow) return 2;
  return r;
}

// Fills a group record from its equations: solved and expanded.
int solve_group(Record& x, int32_t g) {
  DD1Mat sol;
  int32_t p = 0;
  if (solveeq(x.E.Eq, x.E.Cols, x.E.Rows, &sol, &p) == 1) return DD1Overflow ? 2 : 1;
  expvteq(C->G[(size_t)g].Vars, C->Total, sol, x.E.Cols, p, x.E, &x.S.Map, &x.S.MapRows, &x.S.P, &x.S.Cm);
  return DD1Overflow ? 2 : 3;
}

// Lets both instances use one map row, keeping the row of the reference that really uses the
// variable.
void make_equal(std::vector<VSide>& cm, int32_t v) {
  VSide& s = cm[(size_t)v];
  if (s.Which == 1) s.C1 = s.C2;
  else s.C2 = s.C1;
}

// The group record of group g once v's direction is '='.
int GroupRecordForPattern(int32_t v, int32_t g, uint32_t mask, int32_t* out) {
  // The base: the record of the nearest earlier '=' loop of the group.
  int32_t base = C->InitRec[(size_t)g];
  for (int32_t u = v - 1; u >= 0; --u) {
    const Node& nu = C->N[(size_t)u];
    if (!nu.Bypass && nu.Cur == DM_EQ && nu.Group == g && nu.GRec) {
      // That record already contains the group's earlier '=' choices, so only the one for v has to
      // be added.
      base = nu.GRec;
      break;
    }
  }
  // The group does not involve v, so its solution is the same as before.
  if (!(C->G[(size_t)g].Vars & bit(v))) {
    *out = base;
    return 3;
  }
  int32_t key = LevelRecordIndex(mask, g);
  if (key >= 0 && key <= 31) {
    if (C->A[key].Mark) return 1;
    if (C->A[key].Rec) {
      use_record(C->A[key].Rec);
      *out = C->A[key].Rec;
      return 3;
    }
  }
  int32_t r = NewLevelRecord(2, key);
  if (!r) return 2;
  Record& x = rec(r);
  const Record& b = rec(base);
  x.E = b.E;
  // Only one instance is in the equations, so the base's solution stands and it is enough to point
  // the other instance at the same row.
  if (C->V[(size_t)v].SingleCol) {
    x.S = b.S;
    make_equal(x.S.Cm, v);
  } else {
    int res = reduce(v, &x.E);
    if (res == 1) {
      ReleaseLevelRecord(r, true);
      return DD1Overflow ? 2 : 1;
    }
    res = solve_group(x, g);
    if (res != 3) {
      // Only a proven contradiction is remembered. An undecided result must not mark the pattern
      // as impossible.
      ReleaseLevelRecord(r, res == 1);
      return res;
    }
    // Solving again rebuilt the instance table and lost the sharing set up for earlier
    // single-column '=' loops, so it is restored.
    for (int32_t u = 0; u < v; ++u) {
      const Node& nu = C->N[(size_t)u];
      if (nu.Group == g && nu.Single && nu.Cur == DM_EQ) make_equal(x.S.Cm, u);
    }
  }
  *out = r;
  return 3;
}

// '=' at common loop v.
int EqProc4(int32_t v) {
  Node& nd = C->N[(size_t)v];
  uint32_t ep = nd.Eqpat;
  if (ep <= 31 && C->B[ep].Mark) return 1;
  uint32_t loops = (1u << C->CN) - 1;
  for (size_t g = 0; g < C->G.size(); ++g) {
    if (C->G[g].BoundsOnly) continue;
    int32_t r = 0;
    int res = GroupRecordForPattern(v, (int32_t)g, C->G[g].Vars & ep & loops, &r);
    if (res != 3) {
      // One group without a solution rules out the whole pattern, however the other groups turn
      // out.
      if (res == 1 && ep <= 31) C->B[ep].Mark = 1;
      return res;
    }
    C->CurRec[g] = r;
    // The node owns only a record that differs from the initial one. Initial records stay in use
    // for the entire run and must not reach the cache.
    if ((int32_t)g == nd.Group && r != C->InitRec[g]) nd.GRec = r;
  }
  int32_t w = 0;
  if (ep <= 31 && C->B[ep].Rec) {
    w = C->B[ep].Rec;
    use_record(w);
  } else {
    w = NewLevelRecord(3, (int32_t)ep);
    if (!w) return 2;
    System& s = rec(w).S;
    combine(&s);
    if (addbds(&s) == 1) {
      ReleaseLevelRecord(w, true);
      return DD1Overflow ? 2 : 1;
    }
  }
  nd.WRec = w;
  // A copy, because direction rows are added to it while the record must stay free of them for
  // other paths.
  nd.S = rec(w).S;
  nd.HasSys = true;
  if (addirs(&nd.S, v) == 1) return DD1Overflow ? 2 : 1;
  return ineq(nd.S);
}

// '<' or '>' at common loop v.
int DirTest(int32_t v) {
  Node& nd = C->N[(size_t)v];
  const System* base = &rec(C->WholeInit).S;
  for (int32_t u = v - 1; u >= 0; --u) {
    const Node& nu = C->N[(size_t)u];
    if (!nu.Bypass && nu.HasSys) {
      base = &nu.S;
      break;
    }
  }
  // The nearest outer system already includes every direction chosen above, so only v's own row is
  // added.
  nd.S = *base;
  nd.HasSys = true;
  if (dir_row(&nd.S, v) == 1) return DD1Overflow ? 2 : 1;
  int r = ineq(nd.S);
  if (r != 3) nd.HasSys = false;
  return r;
}

void EmitVector() {
  int32_t n = C->EL - C->BL + 1;
  std::vector<DepVectorElem> v((size_t)n);
  for (int32_t j = C->BL; j <= C->EL; ++j) {
    const Node& nd = C->N[(size_t)j];
    // A known distance within the element's range is written in place of the plain direction.
    if (nd.DistKnown && nd.Dist >= -DV_MAX_DIST && nd.Dist <= DV_MAX_DIST) v[(size_t)(j - C->BL)] = (DepVectorElem)nd.Dist;
    else v[(size_t)(j - C->BL)] = ElemOfDirectionMask(nd.Cur);
  }
  // Only loops BL to EL are written, so paths that differ just in a deeper loop give the same
  // vector in succession. Only the vector written last is compared.
  if (C->HavePrev && v == C->Prev) return;
  DDBoxResultList = GrowDepVectorBuffer(1, DDBoxResultList, n, *C->Fill, &DDBoxResultCapacity, C->Nested);
  memcpy(DDBoxResultList + *C->Fill, v.data(), (size_t)n);
  *C->Fill += n;
  C->Prev = v;
  C->HavePrev = true;
}

// Sign states: 0 negative so far, 1 all '=' so far, 2 positive so far.
int next_sign(int sign, uint8_t dir) {
  // Columns are '=', '<' and '>'. The first direction other than '=' decides the sign, and states
  // 0 and 2 never change after that.
  static const int table[3][3] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 2}};
  int d = dir == DM_EQ ? 0 : dir == DM_LT ? 1 : dir == DM_GT ? 2 : -1;
  if (d < 0 || sign < 0 || sign > 2) {
    DD_ERROR("DDBox error");
    return 8;
  }
  return table[sign][d];
}

// Tries every allowed direction at this depth and goes deeper for each one that survives. A
// contradiction just moves on to the next direction, whereas an undecided result ends the entire
// search.
int Subtree(int32_t depth, int sign, uint32_t eqpat) {
  if (depth == C->CN) {
    C->Emitted = true;
    EmitVector();
    return 3;
  }
  Node& nd = C->N[(size_t)depth];
  // The node is visited once for each surviving path above it, so what the last visit tried must
  // be forgotten.
  nd.Cur = 0;
  nd.Tried = 0;
  for (;;) {
    if (nd.Cur && !nd.Bypass) {
      // The levels below have finished with these records, so they can go to the cache before the
      // next direction needs some.
      if (nd.Cur == DM_EQ) ReleaseNodeRecords(nd);
      nd.HasSys = false;
    }
    nd.Cur = 0;
    uint8_t left = nd.Allowed & (uint8_t)~nd.Tried & DM_ALL;
    if (!left) return 3;
    // Picks the lowest bit still untried: 6 & -6 is 2, leaving 4 for the next round.
    uint8_t dir = left & (uint8_t)-left;
    nd.Tried |= dir;
    int ns = next_sign(sign, dir);
    if (ns == 8) return 2;
    // A negative prefix stays negative at any depth, so the whole subtree is skipped when only
    // positive vectors are wanted.
    if (ns == 0 && C->Pos) continue;
    nd.Cur = dir;
    nd.GRec = nd.WRec = 0;
    uint32_t down = eqpat;
    int r;
    // Nothing restricts a bypassed loop, so its direction is accepted untested and the '=' pattern
    // is passed down unchanged.
    if (nd.Bypass) {
      r = 3;
    } else if (dir == DM_EQ) {
      nd.Eqpat = eqpat | bit(depth);
      down = nd.Eqpat;
      r = EqProc4(depth);
    } else {
      r = DirTest(depth);
    }
    if (C->Fail || DD1Overflow) return 2;
    if (r == 3) r = Subtree(depth + 1, ns, down);
    if (r == 2 || C->Fail) return 2;
  }
}

// Sizes of the two kinds of record blocks (the arena's limit).
void InitDDBox1Storage() {
  int64_t eq = 0;
  for (const Group& g : C->G) {
    int64_t cols = g.Cols + 1, rows = g.Rows + 1;
    int64_t b = rows * cols * 4 + (cols + g.NSingle) * (cols + g.NSingle + 1) * 4 + 2 * C->Total * 16;
    eq = std::max(eq, b);
  }
  int64_t tot = C->Total, w = 2 * tot + 1;
  C->GroupBlock = eq;
  C->WholeBlock = 2 * tot * 16 + 2 * tot * w * 4 + w * 28 + 2 * (C->NVars + C->BRows) * w * 4;
}

// The memo key's shape: the groups' equations and where the variables sit.
std::vector<int64_t> problem_shape(const System& whole) {
  std::vector<int64_t> s;
  for (size_t g = 0; g < C->G.size(); ++g) {
    const Record& r = rec(C->InitRec[g]);
    s.push_back(r.E.Rows);
    s.push_back(r.E.Cols);
    s.insert(s.end(), r.E.Eq.begin(), r.E.Eq.begin() + (ptrdiff_t)r.E.Rows * (r.E.Cols + 1));
  }
  for (int32_t v = 0; v < C->Total; ++v) {
    s.push_back(whole.Cm[(size_t)v].C1);
    s.push_back(whole.Cm[(size_t)v].C2);
    s.push_back(C->V[(size_t)v].Group);
  }
  for (int32_t j = 0; j < C->CN; ++j) {
    const Node& nd = C->N[(size_t)j];
    s.push_back(nd.Bypass | nd.Single << 1 | nd.DistKnown << 2);
    s.push_back(nd.Dist);
  }
  s.push_back(whole.MapRows);
  s.insert(s.end(), whole.Map.begin(), whole.Map.end());
  return s;
}

// The whole problem under the initial pattern: 1, 2, 3, or 4 a memo hit.
int EqProc2(int32_t* memo_slot, bool trace) {
  C->InitRec.assign(C->G.size(), 0);
  C->CurRec.assign(C->G.size(), 0);
  uint32_t loops = (1u << C->CN) - 1;
  for (size_t g = 0; g < C->G.size(); ++g) {
    const Group& G = C->G[g];
    int32_t r = NewLevelRecord(G.BoundsOnly ? 0 : 2, LevelRecordIndex(G.Vars & C->Eqpat0 & loops, (int32_t)g));
    if (!r) return 2;
    Record& x = rec(r);
    C->InitRec[g] = C->CurRec[g] = r;
    if (G.BoundsOnly) {
      x.S.Map = G.PMap;
      x.S.MapRows = G.Cols;
      x.S.P = G.NParams;
      x.S.Cm = G.VS;
      continue;
    }
    x.E.Eq = G.Eq;
    x.E.Rows = G.Rows;
    x.E.Cols = G.Cols;
    x.E.Cm = G.VS;
    x.E.Extra = G.NSingle;
    int res = solve_group(x, (int32_t)g);
    if (res != 3) return res;
  }
  int32_t w = NewLevelRecord(3, (int32_t)C->Eqpat0);
  if (!w) return 2;
  C->WholeInit = w;
  System& s = rec(w).S;
  combine(&s);
  if (addbds(&s) == 1) return DD1Overflow ? 2 : 1;
  // Checked before the memo key is built, so overflowed rows never become a key.
  if (DD1Overflow) return 2;
  std::vector<int64_t> shape = problem_shape(s);
  DD1MemoKey key{&s.Rows, s.NRows, s.P, &s.Bounds, C->Vector, C->NVars, C->BL, C->EL, C->Pos, &shape, C->Nested,
                 trace};
  if (DDBoxMemoLookup(key, memo_slot, C->Fill)) return 4;
  return ineq(s);
}

// The caller's positive-only flag: the test record's own field where it
// has one, else the flag the caller set.
template <class T>
int positive_only_of(const T* t) {
  // Compiles whether or not the test record has the field, and the global flag counts in both
  // cases.
  if constexpr (requires { t->PositiveOnly; })
    return t->PositiveOnly || DD1PositiveOnly;
  else
    return DD1PositiveOnly;
}

}  // namespace

int DDBox1(DDTest* t, uint8_t* masks, DepVectorElem* vector, int32_t* memo_slot, int32_t* fill) {
  bool trace = hilComP && (hil_opt_bit(hilComP, hilopt::astitrace_sc) || hil_opt_bit(hilComP, hilopt::astitrace_t));
  Ctx ctx;
  C = &ctx;
  DD1Overflow = 0;
  // Runs on every return path, so C never points at a dead local object.
  struct Reset {
    ~Reset() { C = nullptr; }
  } reset;
  ctx.T = t;
  ctx.W1 = t->P1 ? t->P1 : t->T1;
  ctx.W2 = t->P2 ? t->P2 : t->T2;
  ctx.NVars = t->NVars;
  ctx.CN = t->CommonNesting;
  ctx.BL = t->BeginLoop;
  ctx.EL = t->EndLoop;
  ctx.Nested = t->Nested;
  ctx.Masks = masks;
  ctx.Vector = vector;
  ctx.Fill = fill;
  // Five common loops give 32 patterns, exactly the size of the A and B tables.
  if (t->NVars > kMaxVar || t->CommonNesting > 5) return 2;
  ctx.Pos = positive_only_of(t);
  for (int32_t j = 0; j < t->NVars; ++j) {
    Var v;
    const DDBoxVars& d = t->Vars[j];
    v.Owner = d.Owner;
    v.Outer = d.Outer;
    v.InUse = d.InUse;
    v.Con = &d.Con;
    v.Lba = d.Lba;
    ctx.V.push_back(v);
  }
  ctx.SubCoef.assign((size_t)t->Dims, std::vector<int64_t>(kMaxSym, 0));
  ctx.SVars.assign((size_t)t->Dims, 0);
  ctx.SFirst.assign((size_t)t->Dims, 0);
  ctx.SSecond.assign((size_t)t->Dims, 0);
  ctx.SCluster.assign((size_t)t->Dims, -1);
  ctx.SFolded.assign((size_t)t->Dims, 0);
  uint32_t loops = t->NVars >= 32 ? ~0u : (1u << t->NVars) - 1;
  for (int32_t s = 0; s < t->Dims; ++s) {
    ctx.SVars[(size_t)s] = t->Subs[s].VarSet & loops;
    ctx.SFirst[(size_t)s] = t->Subs[s].FirstSet & loops;
    ctx.SSecond[(size_t)s] = t->Subs[s].SecondSet & loops;
  }
  // The three symbolic steps must come before Total is set, since each can add unknowns and all
  // later widths and column counts use that total.
  if (!AddSymbolicAddendVars() || DD1Overflow) return 2;
  AddSymbolicBoundVars();
  AddAssumedRelations();
  ctx.Total = ctx.NVars + ctx.NSym;
  if (ctx.Total > 31) return 2;
  if (!BuildEquationGroups()) return 2;
  BuildGroupEquations();
  BuildParameterMap();
  BuildBoundMatrix();
  if (DD1Overflow) return 2;
  // The search nodes.
  ctx.N.assign((size_t)ctx.NVars, Node{});
  for (int32_t j = 0; j < ctx.NVars; ++j) {
    Node& nd = ctx.N[(size_t)j];
    const Var& v = ctx.V[(size_t)j];
    nd.Single = v.SingleCol;
    nd.Group = v.Group;
    nd.Allowed = masks[j] & DM_ALL;
    if (v.Con->Kind == DDC_DISTANCE && !v.Con->Symbolic) nd.DistKnown = 1, nd.Dist = v.Con->D;
    if (j < ctx.CN) {
      nd.Bypass = (v.Outer && !v.InUse) || v.Group == ctx.Bo;
      // A bypassed loop restricted to '=' never reaches EqProc4, so its bit is put into the
      // pattern from the start.
      if (nd.Bypass && nd.Allowed == DM_EQ) ctx.Eqpat0 |= bit(j);
    }
  }
  InitDDBox1Storage();
  // Vectors already in the list belong to the caller. An undecided result sets the fill back to
  // this mark and so drops what this run appended.
  int32_t start = *fill;
  int r = EqProc2(memo_slot, trace);
  // On a memo hit the lookup was given the fill count, so its movement tells whether the
  // remembered answer had vectors.
  if (r == 4) return *fill > start ? 3 : 1;
  if (r == 1) {
    // Independence is remembered too, as an entry with no vectors.
    if (*memo_slot >= 0) DDBoxMemoStore(*memo_slot, 0, nullptr);
    return 1;
  }
  if (r == 2 || ctx.Fail || DD1Overflow) {
    *fill = start;
    return 2;
  }
  // The search starts in sign state 1, where no direction other than '=' has been seen yet.
  r = Subtree(0, 1, ctx.Eqpat0);
  if (r == 2 || ctx.Fail || DD1Overflow) {
    *fill = start;
    return 2;
  }
  if (*memo_slot >= 0) DDBoxMemoStore(*memo_slot, *fill - start, DDBoxResultList + start);
  return ctx.Emitted && *fill > start ? 3 : 1;
}
