// The assumption options of the dependence test: assume(exceeddims),
// assume(deps) and assume(uniquevals), the per-loop option pointers, the
// vector-list algebra they need (element comparison, list intersection,
// compaction) and the messages that report what an option limited.
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "opt/dd/ddbox.h"
#include "opt/msg.h"
#include "opt/optcore.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// The loop's option lists: relation, deps, uniquevals (none: not set).
struct OPTPTRS {
  // In these lists word 0 is the count and the variables follow from word 1. A null pointer means
  // the option is not set, while a count of 0 means it holds for every variable; the two must not
  // be confused.
  uint32_t* Relation;
  uint32_t* Deps;
  uint32_t* Unique;
};

// Gives 0 unless the table's reference text is a subscript operation, whose operand 0 is the
// variable. Callers take 0 as no variable to look up.
uint32_t ref_var(const SA_TABLE* t) {
  if (!t || !t->RefText || !hilComP) return 0;
  HilText* x = hilText(t->RefText);
  if (!x || (x->OpCode != OP_L_SUBSCRIPT && x->OpCode != OP_R_SUBSCRIPT)) return 0;
  return hilTxOpnds(x)[0];
}

// An option set without a list is copied as a lone count of 0, which keeps it distinct from the
// null returned for an option that is not set.
uint32_t* copy_index_list(int32_t kw, HilStmtId stmt) {
  OptIndexList* list = nullptr;
  if (!OptionIndices(kw, stmt, &list)) return nullptr;
  uint32_t count = list ? list[0] : 0;
  auto* out = static_cast<uint32_t*>(QRL_ALLOC(4 * (count + 1), LT_IVALBASA, "INDEX"));
  out[0] = count;
  for (uint32_t i = 1; i <= count; ++i) out[i] = list[i];
  return out;
}

// Returns 0 and leaves the inherited pointer alone when the setting equals that of the outer loop.
// Otherwise it returns 1 even if the copy is null, so an inner loop can switch an inherited option
// off.
int copy_option_list(uint32_t stmt, uint32_t outer, int32_t kw, uint32_t** out) {
  if (outer && !OptionDiffers(kw, HilStmtId(outer), HilStmtId(stmt))) return 0;
  *out = copy_index_list(kw, HilStmtId(stmt));
  return 1;
}

bool var_in_list(uint32_t var, const uint32_t* list) {
  if (!list) return false;
  if (list[0] == 0) return true;
  for (uint32_t i = 1; i <= list[0]; ++i)
    if (list[i] == var) return true;
  return false;
}

// Starts from the outer loop's pointers and replaces those that differ. If none differ, the outer
// OPTPTRS itself is shared, and ComputeLoopOptionPtrs relies on that equal address to reuse the
// flags of the loop outside.
void new_loop_option_ptrs(LBA_TABLE* rec, LBA_TABLE* outer) {
  auto* op = outer ? static_cast<OPTPTRS*>(outer->OptPtrs) : nullptr;
  uint32_t os = outer ? outer->LoopStmt : 0;
  OPTPTRS p{op ? op->Relation : nullptr, op ? op->Deps : nullptr, op ? op->Unique : nullptr};
  bool differs = false;
  differs |= copy_option_list(rec->LoopStmt, os, OPTKW_assume_deps, &p.Deps) != 0;
  differs |= copy_option_list(rec->LoopStmt, os, OPTKW_assume_uniquevals, &p.Unique) != 0;
  differs |= copy_option_list(rec->LoopStmt, os, OPTKW_assume_relation, &p.Relation) != 0;
  if (differs || !op) {
    auto* n = static_cast<OPTPTRS*>(QRL_CALLOC(sizeof(OPTPTRS), LT_IVALBASA, "OPTPTRS"));
    *n = p;
    rec->OptPtrs = n;
  } else {
    rec->OptPtrs = op;
  }
}

}  // namespace

int VarInIndexList(uint32_t var, const uint32_t* list) { return var_in_list(var, list) ? 1 : 0; }

void SetExceedDimsFlag(SA_TABLE* t) {
  uint32_t var = ref_var(t);
  if (!var || !t->RefStmt) return;
  OptIndexList* list = nullptr;
  if (!OptionIndices(OPTKW_assume_exceeddims, HilStmtId(t->RefStmt), &list)) return;
  if (!list || list[0] == 0) {
    t->TableFlags |= SAT_LINEARISE;
    return;
  }
  for (uint32_t i = 1; i <= list[0]; ++i)
    if (list[i] == var) t->TableFlags |= SAT_LINEARISE;
}

// Works in two steps: it gives every loop record its option pointers, then marks in row 0 the
// loops where an option names this reference's variable. The table flags SAT_DEPS and
// SAT_UNIQUEVALS sum up those marks, so callers can reject a table without scanning its loops.
void ComputeLoopOptionPtrs(SA_TABLE* t, int records_only) {
  if (t->Loops < 1) {
    t->TableFlags |= SAT_OPTPTRS;
    return;
  }
  auto* inner = static_cast<LBA_TABLE*>(t->LoopBounds[t->Loops - 1]);
  // Records are filled from the outermost loop inwards, so a marked innermost record shows that
  // the loops around it are done too.
  if (!inner || !(inner->Flags & LBA_OPTPTRS)) {
    LBA_TABLE* prev = nullptr;
    for (int32_t i = 0; i < t->Loops; ++i) {
      auto* rec = static_cast<LBA_TABLE*>(t->LoopBounds[i]);
      if (!rec) {
        t->TableFlags |= SAT_OPTPTRS;
        return;
      }
      if (!(rec->Flags & LBA_OPTPTRS)) {
        new_loop_option_ptrs(rec, prev);
        rec->Flags |= LBA_OPTPTRS;
      }
      prev = rec;
    }
  }
  // The per-reference step has not run yet, so SAT_OPTPTRS stays clear and a later full call will
  // still do it.
  if (records_only) return;
  t->TableFlags |= SAT_OPTPTRS;
  uint32_t var = ref_var(t);
  if (!var || !t->RefStmt) return;
  void* prev = nullptr;
  for (int32_t i = 0; i < t->Loops; ++i) {
    auto* rec = static_cast<LBA_TABLE*>(t->LoopBounds[i]);
    if (!rec) break;
    auto* op = static_cast<OPTPTRS*>(rec->OptPtrs);
    SA_TABLE_ENTRY& e = t->Rows[0][i];
    // The same option block as one loop further out must give the same answer for this variable,
    // so the lists need not be searched again.
    if (op && op == prev && i > 0) {
      uint16_t f = t->Rows[0][i - 1].Flags;
      if (!(t->TableFlags & SAT_NO_DEPS)) e.Flags |= f & SAE_DEPS;
      e.Flags |= f & SAE_UNIQUEVALS;
    } else if (op) {
      if (!(t->TableFlags & SAT_NO_DEPS) && var_in_list(var, op->Deps)) {
        e.Flags |= SAE_DEPS;
        t->TableFlags |= SAT_DEPS;
      }
      if (var_in_list(var, op->Unique)) {
        e.Flags |= SAE_UNIQUEVALS;
        t->TableFlags |= SAT_UNIQUEVALS;
      }
    }
    prev = op;
  }
}

// Compares x with y: 1 means equal, 0 that x lies within y, 3 that they share nothing, and 2 that
// x is split into the part inside y and the part outside. Only result 2 sets the two outputs.
int ElemComp(DepVectorElem x, DepVectorElem y, DepVectorElem* inside, DepVectorElem* outside) {
  if (x == y) return 1;
  bool xd = DepElemIsDistance(x), yd = DepElemIsDistance(y);
  if (!xd && yd) {
    // A positive distance lies in '<'. For x '<' and y 2 the inside part is 2, but '<' without 2
    // has no element of its own, so outside stays '<', which is wider than needed but loses
    // nothing.
    if (y > 0) {
      if (x == DV_GT || x == DV_GE) return 3;
      *inside = y;
      *outside = x;
      return 2;
    }
    if (y < 0) {
      if (x == DV_LT || x == DV_LE) return 3;
      *inside = y;
      *outside = x;
      return 2;
    }
    if (!DepElemAdmitsEqual(x)) return 3;
  }
  if (!xd || x == 0) {
    if (yd && y != 0) {
      // '=' against a distance other than 0.
      return 3;
    }
    // Directions are compared as sets of bits: '<=' against '=' splits into '=' inside and '<'
    // outside, while '<' against '<=' is wholly contained and gives 0.
    uint8_t X = DirectionMaskOfElem(x), Y = DirectionMaskOfElem(y);
    if ((X & Y) == 0) return 3;
    if ((X & Y) == X) return 0;
    *inside = ElemOfDirectionMask(X & Y);
    *outside = ElemOfDirectionMask(X & ~Y & 7);
    return 2;
  }
  // x a distance other than 0.
  if (!yd) {
    // A single distance cannot be split, so it is either admitted by y or disjoint from it: 2
    // against '<' gives 0, against '>' it gives 3.
    if (x > 0) return DepElemAdmitsPositive(y) ? 0 : 3;
    return DepElemAdmitsNegative(y) ? 0 : 3;
  }
  return 3;
}

// Drops vectors whose first element is DV_END and repeats of earlier vectors, keeping the order.
// For n = 2 and the vectors A, dead, A, B, B moves to offset 2 and fill becomes 4. The buffer must
// have n free bytes after fill, as a terminating vector is written there.
void CompactDepVectorList(DepVectorElem* list, int32_t* fill, int32_t n) {
  int32_t gap = -1;
  int32_t end = *fill;
  for (int32_t p = 0; p < end; p += n) {
    DepVectorElem* v = list + p;
    bool dead = v[0] == DV_END;
    if (!dead) {
      // Once a gap exists, the kept vectors end at it; what lies beyond is stale and must not
      // count as an earlier copy.
      int32_t limit = gap >= 0 ? gap : p;
      for (int32_t q = 0; q < limit; q += n)
        if (list[q] != DV_END && memcmp(list + q, v, (size_t)n) == 0) {
          dead = true;
          break;
        }
    }
    if (dead) {
      if (gap < 0) gap = p;
      continue;
    }
    if (gap >= 0) {
      memmove(list + gap, v, (size_t)n);
      gap += n;
    }
  }
  if (gap >= 0) *fill = gap;
  memset(list + *fill, DV_END, (size_t)n);
}

// Intersects two vector lists. With n = 1, '*' constrained by '<' and '=' becomes '<' with the
// rest '>=' queued, and that rest then becomes '='. Returns 0 with a null output when nothing
// changes, so the caller keeps its own list; an empty constraint removes every vector. out_size
// includes the terminator.
int ConstrainDepVectorList(const DepVectorElem* list, const DepVectorElem* constraint, int32_t n,
                           DepVectorElem** out, int32_t* out_size) {
  *out = nullptr;
  *out_size = 0;
  int32_t count = DepVectorListLength(list, n);
  int32_t bcount = DepVectorListLength(constraint, n);
  int32_t cap = 2 * (count * n + n) + 2 * n;
  auto* R = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)cap, LT_DDLOC, "DepVectorElem"));
  memcpy(R, list, (size_t)(count * n));
  // Holds, for each vector in R, the first constraint still to be tried. It is indexed by vector
  // number and has to grow together with R.
  std::vector<int32_t> start((size_t)(cap / n + 1), 0);
  int32_t fill = count * n;
  bool changed = false;
  // fill grows inside the loop, so split-off remainders are visited in the same pass.
  for (int32_t xi = 0; xi < fill; xi += n) {
    bool lies = false;
    for (int32_t yi = start[(size_t)(xi / n)]; yi < bcount && !lies; ++yi) {
      const DepVectorElem* y = constraint + (size_t)yi * n;
      bool disjoint = false;
      for (int32_t k = 0; k < n; ++k) {
        DepVectorElem in = 0, outp = 0;
        int r = ElemComp(R[xi + k], y[k], &in, &outp);
        if (r == 0 || r == 1) continue;
        if (r == 3) {
          disjoint = true;
          break;
        }
        if (r != 2) {
          DD_ERROR("Unexpected rtn from ElemComp");
          disjoint = true;
          break;
        }
        // The remainder is kept only while another constraint could admit it; after the last one
        // it is known to lie outside them all.
        if (yi != bcount - 1) {
          if (fill + 2 * n >= cap) {
            int32_t ncap = 2 * cap;
            R = static_cast<DepVectorElem*>(QRL_REALLOC(R, (uint32_t)ncap, LT_DDLOC, "DepVectorElem"));
            cap = ncap;
            start.resize((size_t)(cap / n + 1), 0);
          }
          // The copy is taken before component k is narrowed but after the earlier ones were, so
          // the pieces cut from one vector cover it without needless overlap. The remainder
          // resumes at yi + 1 because this constraint has already been applied to it.
          memcpy(R + fill, R + xi, (size_t)n);
          R[fill + k] = outp;
          start[(size_t)(fill / n)] = yi + 1;
          fill += n;
        }
        changed = true;
        R[xi + k] = in;
      }
      if (!disjoint) lies = true;
    }
    // No constraint admits this vector, so it is marked dead for CompactDepVectorList to remove.
    if (!lies) {
      R[xi] = DV_END;
      changed = true;
    }
  }
  if (!changed) return 0;
  if (fill + n > cap) {
    R = static_cast<DepVectorElem*>(QRL_REALLOC(R, (uint32_t)(fill + n), LT_DDLOC, "DepVectorElem"));
  }
  CompactDepVectorList(R, &fill, n);
  *out = R;
  *out_size = fill + n;
  return 1;
}

// Narrows DDBoxResultList in place for the loops bl to el: where either reference carries the deps
// mark, only '=' may remain. With the mark on the first of two loops, ('<=','<') becomes ('=','<')
// and ('<','=') is removed. Returns 1 if the list changed, which may leave it empty.
int ApplyAssumeDeps(SA_TABLE* t1, SA_TABLE* t2, int32_t bl, int32_t el, int32_t n) {
  if ((t1->TableFlags & SAT_OPTPTRS) && (t2->TableFlags & SAT_OPTPTRS) && !(t1->TableFlags & SAT_DEPS) &&
      !(t2->TableFlags & SAT_DEPS))
    return 0;
  if (!(t1->TableFlags & SAT_OPTPTRS)) ComputeLoopOptionPtrs(t1, 0);
  if (!(t2->TableFlags & SAT_OPTPTRS)) ComputeLoopOptionPtrs(t2, 0);
  if (!(t1->TableFlags & SAT_DEPS) && !(t2->TableFlags & SAT_DEPS)) return 0;
  bool changed = false;
  int32_t fill = DepVectorListLength(DDBoxResultList, n) * n;
  for (int32_t p = 0; p < fill; p += n) {
    DepVectorElem* v = DDBoxResultList + p;
    for (int32_t j = bl; j <= el; ++j) {
      bool on = (j < t1->Loops && (t1->Rows[0][j].Flags & SAE_DEPS)) ||
                (j < t2->Loops && (t2->Rows[0][j].Flags & SAE_DEPS));
      if (!on) continue;
      DepVectorElem in = 0, out = 0;
      int r = ElemComp(v[j - bl], 0, &in, &out);
      if (r == 2) {
        v[j - bl] = DV_EQ;
        changed = true;
      } else if (r == 3) {
        v[0] = DV_END;
        changed = true;
        break;
      }
    }
  }
  if (!changed) return 0;
  CompactDepVectorList(DDBoxResultList, &fill, n);
  return 1;
}

// Handles subscripts that go through the same index array with equal coefficients. If the array's
// values are unique, two such subscripts match only where the index array's own subscripts match,
// so those are tested instead. Returns 0 when this does not apply; otherwise out_kind is 0 for no
// dependence or 2 for a constraint left in t->UniqueConstraint.
int UniqueValsTest(DDTest* t, DDBoxSubs* s, int32_t n, int32_t* out_kind) {
  if (!s->CS1 || !s->CS2 || s->C1 != s->C2 || !hilComP) return 0;
  HilText* a = hilText(s->CS1);
  HilText* b = hilText(s->CS2);
  auto is_sub = [](HilText* x) { return x && (x->OpCode == OP_L_SUBSCRIPT || x->OpCode == OP_R_SUBSCRIPT); };
  if (!is_sub(a) || !is_sub(b) || hilTxOpnds(a)[0] != hilTxOpnds(b)[0]) return 0;
  SA_TABLE* ta = SubscriptTableAt((int32_t)hilTxOpnds(a)[2]);
  SA_TABLE* tb = SubscriptTableAt((int32_t)hilTxOpnds(b)[2]);
  // Operand 2 selects a subscript table, and the table is accepted only if it still describes this
  // very reference.
  if (!ta || !tb || ta->RefText != s->CS1 || tb->RefText != s->CS2) return 0;
  for (SA_TABLE* x : {ta, tb}) {
    if ((x->TableFlags & SAT_OPTPTRS) && !(x->TableFlags & SAT_UNIQUEVALS)) return 0;
    if (!(x->TableFlags & SAT_OPTPTRS)) {
      ComputeLoopOptionPtrs(x, 0);
      if (!(x->TableFlags & SAT_UNIQUEVALS)) return 0;
    }
  }
  int32_t bl = t->BeginLoop, el = t->EndLoop;
  int32_t level = -1;
  // Finds the outermost loop in the range at which both references carry the uniquevals mark.
  for (int32_t i = bl; i <= el; ++i)
    if (i < ta->Loops && i < tb->Loops && (ta->Rows[0][i].Flags & SAE_UNIQUEVALS) &&
        (tb->Rows[0][i].Flags & SAE_UNIQUEVALS)) {
      level = i;
      break;
    }
  if (level < 0) return 0;
  if (el + 1 > ta->Loops || el + 1 > tb->Loops) return 0;
  bool tr = DDTraceT();
  if (tr) listing_printf("Recursively invoking DDBox in uniquevals processing\n");
  // The recursive DDBox0 call delivers its answer through these globals, so the pair belonging to
  // the outer test is set aside and put back on both ways out.
  DepVectorElem* saved = DDBoxResultList;
  int32_t saved_cap = DDBoxResultCapacity;
  auto* in = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)(2 * n), LT_DDLOC, "DepVectorElem"));
  // The recursive test starts from one unrestricted vector, '*' for each loop, followed by the
  // terminator.
  memset(in, DV_STAR, (size_t)n);
  memset(in + n, DV_END, (size_t)n);
  DDBox0(ta, tb, el + 1, bl, el, in, 0, 1);
  DepVectorElem* res = DDBoxResultList;
  int32_t res_cap = DDBoxResultCapacity;
  int32_t count = DepVectorListLength(res, n);
  if (tr) listing_printf("Rtn from recursive DDBox for uniquevals: %s", count ? "some deps found; " : "no deps found; ");
  if (level == bl && count == 0) {
    if (tr) listing_printf("uniquevals covers all loops.\n");
    *out_kind = 0;
    DDBoxResultList = saved;
    DDBoxResultCapacity = saved_cap;
    return 1;
  }
  // Uniqueness holds from level inwards, so values may repeat when a loop outside it takes another
  // iteration. For bl = 0, level = 1 and n = 2 the vector ('!=','*') is added to keep those
  // dependences.
  if (bl < level) {
    if (tr) listing_printf("uniquevals doesn't cover all loops \n");
    res = GrowDepVectorBuffer(3, res, n, count * n, &res_cap, 1);
    DepVectorElem* v = res + count * n;
    for (int32_t i = 0; i < n; ++i) v[i] = (bl + i < level) ? DV_NE : DV_STAR;
    ++count;
    memset(res + count * n, DV_END, (size_t)n);
  } else if (tr) {
    listing_printf("uniquevals covers all loops \n");
  }
  // Each dimension handled this way narrows the constraint left by the earlier ones; if the
  // intersection changes nothing, res is used as it is.
  if (t->UniqueConstraint) {
    if (tr) {
      listing_printf("Constrain result for current dim by existing \n");
      listing_printf("Current:");
      PrintDepVectorList(res);
      listing_printf("Existing: ");
      PrintDepVectorList(t->UniqueConstraint);
    }
    DepVectorElem* out = nullptr;
    int32_t size = 0;
    if (ConstrainDepVectorList(res, t->UniqueConstraint, n, &out, &size)) {
      res = out;
      if (tr) {
        listing_printf("Result: ");
        PrintDepVectorList(res);
      }
    }
  }
  t->UniqueConstraint = res;
  DDBoxResultList = saved;
  DDBoxResultCapacity = saved_cap;
  *out_kind = 2;
  return 1;
}

namespace {

struct RefInfo {
  bool known;
  const char* name;
  uint32_t line;
  uint32_t stmt;
  bool temp;
};

// known stays false if the variable cannot be found; the line is 0 when there are no statement
// locations or the table has no statement.
RefInfo ref_info(SA_TABLE* t) {
  RefInfo r{false, "", 0, 0, false};
  uint32_t var = ref_var(t);
  if (!var) return r;
  HilVariable* v = hilVar(var);
  if (!v) return r;
  r.known = true;
  r.name = hilName(v->Name) ? hilName(v->Name) : "";
  r.stmt = t->RefStmt;
  StmtLoc* sl = hilStmtLocs();
  r.line = sl && t->RefStmt ? sl[t->RefStmt].From.Line : 0;
  r.temp = (v->Flags & HV_IsCompilerTemp) != 0;
  return r;
}

}  // namespace

// Reports kinds 0 and 1 with both names and lines when both references are known, otherwise with a
// message that takes none. Kind 2 is attached to the loop's statement and is silent without a loop
// or a known reference. Pairs that involve a compiler temporary are not reported.
void PrtDepMsg(int kind, SA_TABLE* t1, SA_TABLE* t2, LBA_TABLE* loop) {
  if (!hilComP) return;
  RefInfo a = ref_info(t1), b = ref_info(t2);
  if ((a.known && a.temp) || (b.known && b.temp)) return;
  int trace = DDTraceT() ? 1 : 0;
  if (a.known && b.known && b.line < a.line) std::swap(a, b);
  switch (kind) {
    case 0:
    case 1: {
      int both = kind == 0 ? 16 : 18, some = kind == 0 ? 17 : 19;
      if (a.known && b.known) MsgIssue(both, HilStmtId(a.stmt), trace, a.name, (int)a.line, b.name, (int)b.line);
      else MsgIssue(some, HilStmtId(0), trace);
      return;
    }
    case 2:
      if (loop && loop->LoopStmt && a.known) MsgIssue(39, HilStmtId(loop->LoopStmt), trace, a.name);
      return;
    default: DD_ERROR("Unexpected msgtype for PrtDepMsg"); return;
  }
}
