// The run-time conformance check under -qcheck: the extents of the array
// operands of an expression, compared at compile time, and a call of the
// run-time routine "conformable" when they are not provably equal.
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scpriv.h"
#include "support/interr.h"

namespace {

// The extents of one array reference, one text per dimension. The list stays empty when
// ScGetExtents reports no dimensions, and the comparisons pass over such a node.
struct ExtentNode {
  std::vector<HilTextId> ext;
};

// Gathers one node for each array reference whose shape has to match the others. It stops at a
// subscripted array, since the shapes inside its subscripts are a separate matter.
void collect(HilTextId t, std::vector<ExtentNode>& nodes) {
  if (!t) return;
  SC_TEXT_SIDE* e = ScTextSide(t);
  bool tif = e && (e->Flags & SCF_TIF);
  if (ScRank(t) > 0 || tif) {
    if (ScIsSubscript(t)) {
      HilVariable* v = hilVar(ScO(t)[0]);
      // The text itself is compared with CurLhs, so a read of the same temporary on the right side
      // still counts.
      if (t == sc.CurLhs && v && (v->Flags & HV_IsCompilerTemp)) return;
      HilTextId ext[17] = {};
      int32_t r = ScGetExtents(t, ext);
      ExtentNode n;
      for (int32_t i = 0; i < r; ++i) n.ext.push_back(ext[i]);
      nodes.push_back(n);
      return;
    }
    if (ScOp(t) == OP_INTRINSIC && ScIsTransformational(t)) {
      uint32_t id = ScGetIntrinsicId(t);
      uint32_t n = hilTxNumOpnds(t);
      // An argument that is not there comes back null, which collect ignores, so the cases below
      // need no count tests.
      auto argn = [&](uint32_t i) { return 4 + i < n ? HilTextId(ScO(t)[4 + i]) : HilTextId(); };
      switch (id) {
        case IF_F_SPREAD: case IF_F_TRANSPOSE:
          break;  // the walk goes into the arguments
        case IF_F_SUM: case IF_F_PRODUCT: case IF_F_MAXVAL: case IF_F_MINVAL:
          collect(argn(0), nodes);
          // The mask must match the array and is collected with it, while DIM is passed over: in
          // SUM(A, DIM, M), A is operand 4 and M operand 6.
          collect(argn(2), nodes);
          return;
        case IF_F_MAXLOC: case IF_F_MINLOC:
          collect(argn(0), nodes);
          collect(argn(1), nodes);
          return;
        case IF_F_ALL: case IF_F_ANY: case IF_F_COUNT:
          collect(argn(0), nodes);
          return;
        // The arguments of the others, MATMUL for one, need not have equal shapes, so nothing in
        // them is compared.
        default:
          return;
      }
    }
  }
  uint32_t n = hilTxNumOpnds(t);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(t, (int32_t)i) == DATA_TYPE_TX_INDEX) collect(HilTextId(ScO(t)[i]), nodes);
}

HilTextId rv_of(HilTextId l) {
  HilTextId r = ScCopy(l);
  ScT(r)->OpCode = OP_R_VAL;
  return r;
}

void put(HilTextId l, HilTextId r) {
  HilTextId a = hilCreateTextV(OP_ASSIGN, ScT(l)->TxResultType, l.raw(), r.raw());
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
}

// Indexes count from 1. The left-side form serves both as the target of a store and as the address
// given to the call.
HilTextId extents_elem(int32_t i) {
  HilTextId r = hilCreateText(1, OP_L_SUBSCRIPT);
  ScO(r)[0] = ScO(sc.CheckExtents)[0];
  ScO(r)[4] = hilCreateIntImm(i).raw();
  ScT(r)->TxResultType = DT_LONG_INTEGER;
  return r;
}

}  // namespace

void ScCheckConform(HilTextId expr) {
  ScRefreshLinks(expr);
  ScSA(expr);
  std::vector<ExtentNode> nodes;
  collect(expr, nodes);
  int32_t rank = 0;
  for (ExtentNode& n : nodes) {
    // The first node with known extents sets the rank.
    if (!rank) rank = (int32_t)n.ext.size();
    else if ((int32_t)n.ext.size() != rank && !n.ext.empty())
      internal_check_report("scconform", __LINE__, "Different ranks found in an expr.\n");
  }
  int32_t count = (int32_t)nodes.size();
  if (count < 2 || rank == 0) return;
  bool equal = true;
  // Neighbours are enough where the extents are known, since equality carries along the chain:
  // three references of rank 2 take four comparisons.
  for (int32_t l = 0; l + 1 < count && equal; ++l)
    for (int32_t k = 0; k < rank && equal; ++k) {
      if (k >= (int32_t)nodes[l].ext.size() || k >= (int32_t)nodes[l + 1].ext.size()) continue;
      // Only 1 means provably equal; an undecided comparison leads to the run-time call as well.
      if (hilCompareIntExpr(nodes[l].ext[k], nodes[l + 1].ext[k]) != 1) equal = false;
    }
  if (equal || !sc.ConformableSym) return;
  // The buffer is kept in sc and used again by later checks while it is large enough. Three
  // references of rank 2 need 6 elements.
  if (!sc.CheckExtents || sc.CheckExtentsSize < count * rank) {
    HilTextId ext[1] = {hilCreateIntImm(count * rank)};
    // The flag is restored afterwards, so that it governs this one temporary.
    int saved = sc.ForceLoopTemp;
    sc.ForceLoopTemp = 1;
    sc.CheckExtents = ScNewArrayTemp(ext, nullptr, DT_LONG_INTEGER, 0, HilTextId(), 1, 1);
    sc.ForceLoopTemp = saved;
    sc.CheckExtentsSize = count * rank;
  }
  uint32_t line = 0, file = 0;
  if (StmtLoc* sl = hilStmtLocs(); sl && sc.CurStmt) {
    line = sl[sc.CurStmt.raw()].From.Line;
    file = sl[sc.CurStmt.raw()].From.File;
  }
  // CheckArgs is not in the order of the call: entry 0 holds the count, entry 2 the rank and entry
  // 1 the line.
  put(ScCopy(sc.CheckArgs[0]), hilCreateIntImm(count));
  put(ScCopy(sc.CheckArgs[2]), hilCreateIntImm(rank));
  put(ScCopy(sc.CheckArgs[1]), hilCreateIntImm((int32_t)line));
  // The extents of one dimension lie together for all references. With count 3, the second
  // dimension of the second reference (k = 1, l = 1) goes to element 1 + 3 * 1 + 1 = 5.
  for (int32_t k = 0; k < rank; ++k)
    for (int32_t l = 0; l < count; ++l)
      if (k < (int32_t)nodes[l].ext.size()) put(extents_elem(l + count * k + 1), ScCopy(nodes[l].ext[k]));
  const char* name = hilFileName(hilComP, file);
  uint32_t len = (uint32_t)strlen(name);
  // An unknown file name becomes one blank, so the literal and the temporary never have length
  // zero.
  if (len == 0) {
    name = " ";
    len = 1;
  }
  HilDictId lit = hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, len, HilNameId(), name);
  HilTextId ftmp = ScNewTemp(0, nullptr, DT_FORTRAN_CHARACTER, (int32_t)len, HilTextId());
  put(ScCopy(ftmp), ScRef(OP_R_VAL, lit, DT_FORTRAN_CHARACTER));
  HilTextId call = hilCreateText(5, OP_CALL);
  ScO(call)[0] = sc.ConformableSym.raw();
  ScO(call)[4] = ScCopy(sc.CheckArgs[0]).raw();
  ScO(call)[5] = ScCopy(sc.CheckArgs[2]).raw();
  // The address of element 1 stands for the whole buffer.
  ScO(call)[6] = extents_elem(1).raw();
  ScO(call)[7] = ScCopy(sc.CheckArgs[1]).raw();
  ScO(call)[8] = ScCopy(ftmp).raw();
  ScT(call)->TxResultType = DT_NULL;
  (void)rv_of;
  // The call is placed last because it reads what the stores above have put into the temporaries.
  ScPlaceStmt(hilCreateEvalStmt(SRC_KIND_F_CALL, call));
}
