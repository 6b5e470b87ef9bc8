// A HIL unit with one procedure for the Code Augmentation tests, and the
// pass's side tables set up as a run over the unit sets them, so that the
// descriptor makers can be called one at a time.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/augment/augment.h"
#include "opt/augment/augstate.h"
#include "opt/scalar/scalar.h"
#include "hil/scutil.h"
#include "support/qrlstor.h"
#include "support/shelf.h"

// A text tree as a line of text, for comparing generated statements.
inline std::string TxStr(uint32_t t);
// Each binary operation gets parentheses, so two trees that differ just in grouping print
// differently.
inline std::string TxBin(const char* op, uint32_t t) {
  return "(" + TxStr(AOp(t)[0]) + op + TxStr(AOp(t)[1]) + ")";
}
// Subscripts, calls and intrinsics share this layout: the count in operand 3 and the items from
// operand 4. They print in stored order, which for subscripts is the last dimension first.
inline std::string TxArgs(uint32_t t) {
  std::string s;
  for (uint32_t i = 0; i < AOp(t)[3]; ++i) s += (i ? "," : "") + TxStr(AOp(t)[4 + i]);
  return s;
}
// Literals are handled first because their record is not a variable's. A literal without source
// text prints as "lit", and an entry without a name as "?".
inline std::string TxName(uint32_t v) {
  HilDict* d = hilDict(v);
  if (d && d->DictKind == DICT_KIND_LITERAL) {
    const char* n = hilName(reinterpret_cast<HilLiteral*>(d)->SourceForm);
    return n ? n : "lit";
  }
  HilVariable* x = AVar(v);
  return x && hilName(x->Name) ? hilName(x->Name) : "?";
}
inline std::string TxStr(uint32_t t) {
  // A missing operand prints like an immediate 0, so a comparison of lines cannot tell the two
  // apart.
  if (!t) return "0";
  uint32_t* o = AOp(t);
  switch (AOpc(t)) {
    case OP_IMMEDIATE: return std::to_string((int32_t)o[0]);
    // The "&" marks the L_VAL opcode wherever it stands, so the target of an assignment carries it
    // too: "&x = y".
    case OP_L_VAL: return "&" + TxName(o[0]);
    case OP_R_VAL: return TxName(o[0]);
    case OP_L_INDIRECT: return "&*[" + TxStr(o[1]) + "]" + TxName(o[0]);
    case OP_R_INDIRECT: return "*[" + TxStr(o[1]) + "]" + TxName(o[0]);
    // Both forms print alike; a test that cares about the opcode must look at the tree itself.
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT: return TxName(o[0]) + "(" + TxArgs(t) + ")";
    // Prints just the two bounds. The stride and the first operand are dropped, so 2:10:2 comes
    // out as "2:10".
    case OP_SECTION: return TxStr(o[1]) + ":" + TxStr(o[2]);
    case OP_L_SUBSTRING:
    case OP_R_SUBSTRING: return TxStr(o[0]) + "(" + TxStr(o[1]) + ":" + TxStr(o[2]) + ")";
    case OP_L_TEMP: return "T(" + TxStr(o[0]) + ")";
    case OP_ADD: return TxBin("+", t);
    case OP_SUB: return TxBin("-", t);
    case OP_MUL: return TxBin("*", t);
    case OP_AND: return TxBin(".and.", t);
    case OP_OR: return TxBin(".or.", t);
    case OP_EQ: return TxBin("==", t);
    case OP_NE: return TxBin("/=", t);
    case OP_GT: return TxBin(">", t);
    case OP_NEG: return "-" + TxStr(o[0]);
    case OP_CONV: return "conv(" + TxStr(o[0]) + ")";
    case OP_MAX: return "max(" + TxStr(o[0]) + "," + TxStr(o[1]) + ")";
    case OP_CEXPR: return "(" + TxStr(o[0]) + "?" + TxStr(o[1]) + ":" + TxStr(o[2]) + ")";
    case OP_ASSIGN: return TxStr(o[0]) + " = " + TxStr(o[1]);
    case OP_CALL: return "call " + TxName(o[0]) + "(" + TxArgs(t) + ")";
    // Intrinsics are recognised by the function code in their descriptor, not by the name of the
    // variable.
    case OP_INTRINSIC: {
      HilDesc* d = hilDesc(AVar(o[0]) ? AVar(o[0])->Descriptor : 0);
      uint32_t code = d ? reinterpret_cast<HilProcDesc*>(d)->FunctionCode : 0;
      std::string n = code == IF_F_BTEST ? "btest" : code == IF_F_MAX0 ? "max0" : "intrinsic";
      return n + "(" + TxArgs(t) + ")";
    }
    // An opcode without a case still prints its number, so it shows up in a failed comparison.
    default: return "op" + std::to_string(AOpc(t));
  }
}
// A statement list as lines; a structured IF shows its two branches.
inline void TxLines(uint32_t head, std::vector<std::string>* out, const std::string& indent = "") {
  // Follows StNext until 0, so an empty list adds no lines.
  for (uint32_t s = head; s; s = hilStmt(s)->StNext) {
    HilStmt* p = hilStmt(s);
    switch (p->STMT_KIND) {
      case STMT_KIND_EVAL: out->push_back(indent + TxStr(reinterpret_cast<HilEvalStmt*>(p)->EvalExpr)); break;
      case STMT_KIND_EXIT: {
        auto* x = reinterpret_cast<HilExitStmt*>(p);
        if (x->EXIT_KIND == EXIT_KIND_LEAVE_FLOW) out->push_back(indent + "leave " + std::to_string(x->EndExpr));
        else if (x->EXIT_KIND == EXIT_KIND_END) out->push_back(indent + "end");
        else out->push_back(indent + "exit");
        break;
      }
      case STMT_KIND_FLOW: {
        auto* f = reinterpret_cast<HilFlowStmt*>(p);
        // Case 0 is the branch taken and DefaultStmt the other one. Both are lists of their own,
        // printed by recursion two spaces further in. "else" appears even when its list is empty.
        if (f->Flags & HF_IS_STRUCTURED) {
          out->push_back(indent + "if " + TxStr(f->FlowExpr));
          TxLines(hilFlowCases(f)[0].TargetStmt, out, indent + "  ");
          out->push_back(indent + "else");
          TxLines(f->DefaultStmt, out, indent + "  ");
          out->push_back(indent + "endif");
        } else {
          // An unstructured branch shows its expression but not its targets.
          out->push_back(indent + "branch " + TxStr(f->FlowExpr));
        }
        break;
      }
      case STMT_KIND_ENTER: out->push_back(indent + "enter"); break;
      case STMT_KIND_LABEL: out->push_back(indent + "label"); break;
      default: out->push_back(indent + "stmt"); break;
    }
  }
}

// Each test owns a fresh unit with one procedure. It either builds a statement list and runs the
// whole pass, or calls begin_run() and then single makers; the second way also needs the tables
// and stacks freed again in TearDown.
class AugUnit : public ::testing::Test {
 protected:
  // Runs once per test suite, ahead of the first SetUp, so storage and services are ready before
  // hilInit.
  static void SetUpTestSuite() {
    qrlStorInit(__FILE__, __LINE__);
    ScRegisterHilServices();
  }
  void SetUp() override {
    unit_ = hilInit(0, 0);
    // TearDown does not free this stack, so it is made just once and then shared by the tests that
    // follow.
    if (!StmtWalkStack) StmtWalkStackCreate();
    sc = SC_STATE{};
    // No Scalarizer run is current: its text marks read as unset.
    ScTextSideTable = nullptr;
    proc_ = hilCreateProcVar(hilCreateName("s")).raw();
    HilDescId pd = hilCreateProcDesc(0);
    reinterpret_cast<HilProcDesc*>(hilDesc(pd.raw()))->Flags = HP_IS_SUBROUTINE | HP_IS_NOT_RECURSIVE;
    AVar(proc_)->Descriptor = pd.raw();
    AVar(proc_)->h.DictType = DT_NULL;
  }
  void TearDown() override {
    // Set by begin_run() alone. The parallel tables belong to tables of the unit and so must go
    // before hilRelease.
    if (tables_) {
      hilDestroyParallelTable(HIL_TABLE_ST, aug.StmtTable);
      hilDestroyParallelTable(HIL_TABLE_TX, aug.TextTable);
      hilDestroyParallelTable(HIL_TABLE_DI, aug.DictTable);
    }
    // The three stacks are made together, so one test covers them all. The pointers in sc refer to
    // two of the same stacks and must not be freed again.
    if (aug.ExprStack1) {
      StackFree(aug.ExprStack1);
      StackFree(aug.ExprStack2);
      StackFree(aug.EnterStack);
    }
    ScReleaseSideTables();
    aug = AUG_STATE{};
    sc = SC_STATE{};
    hilRelease(unit_);
    // The unit is gone by now; a stale hilComP would point at released storage.
    hilComP = nullptr;
  }
  // The state of a run, for calling the makers directly.
  void begin_run() {
    aug = AUG_STATE{};
    aug.StmtCounter = 1;
    aug.StmtTable = hilCreateParallelTable(HIL_TABLE_ST, sizeof(AugStmtInfo));
    aug.TextTable = hilCreateParallelTable(HIL_TABLE_TX, sizeof(AugTextInfo));
    aug.DictTable = hilCreateParallelTable(HIL_TABLE_DI, sizeof(AugDictInfo));
    tables_ = true;
    aug.RtdStaticInit = 1;
    // With a single procedure in the unit, the current procedure and both owners are the same.
    aug.CurProc = aug.RtdOwner = aug.RoutineOwner = proc_;
    aug.IntOne = IntImm(1);
    aug.IntZero = IntImm(0);
    aug.LiteralOne = MakeIntLiteral(1);
    aug.ExprStack1 = StackCreate(120, 4, LT_ASTI);
    aug.ExprStack2 = StackCreate(120, 4, LT_ASTI);
    aug.EnterStack = StackCreate(20, 4, LT_ASTI);
    // The stacks in sc are the ones held by aug, not separate ones, so whatever is pushed through
    // one is seen through the other.
    sc.WorkStack = sc.CurStack = aug.ExprStack1;
    sc.SecondStack = aug.ExprStack2;
  }
  uint32_t var(const char* name, uint32_t type, int rank, uint32_t size, uint32_t cls) {
    uint32_t v = hilCreateVarInOwner(type, rank, size, cls, name, HilDictId(proc_), HilDictId()).raw();
    // Test variables stand for ones the program declares, so they must not count as compiler
    // temporaries.
    AVar(v)->Flags &= ~HV_IsCompilerTemp;
    return v;
  }
  // An array descriptor; bounds are given from Fortran dimension 1 on, a
  // bound of INT32_MIN is a reference to `var_bound` instead.
  void array_desc(uint32_t v, std::vector<std::pair<int32_t, int32_t>> bounds, uint32_t elem,
                  std::vector<uint32_t> var_bounds = {}) {
    int n = (int)bounds.size();
    HilDescId d = hilCreateArrayDesc(AVar(v)->h.DictSize, n);
    // mult is the distance in bytes between neighbours in the current dimension, starting at the
    // element size. rvo collects minus the lower bound times that distance.
    int32_t mult = (int32_t)elem, rvo = 0;
    bool all_known = true;
    size_t vb = 0;
    for (int f = 0; f < n; ++f) {
      // Bound items are stored from the last dimension on: with two dimensions, Fortran dimension
      // 1 goes to item 1 and dimension 2 to item 0.
      int k = n - 1 - f;
      auto [lo, hi] = bounds[(size_t)f];
      HilBoundItem& b = hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw())))[k];
      // Variable bounds are taken from var_bounds in order, lower before upper, so the vector
      // needs one entry for each INT32_MIN.
      uint32_t L = lo == INT32_MIN ? ref(var_bounds[vb++]) : IntImm(lo);
      uint32_t U = hi == INT32_MIN ? ref(var_bounds[vb++]) : IntImm(hi);
      b = hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw())))[k];
      HilBoundItem& bb = hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw())))[k];
      bb.LowerBound = L;
      bb.UpperBound = U;
      // For 4-byte elements and bounds 1:10 and 1:5, dimension 1 gets multiplier 4 and extent 10,
      // dimension 2 gets 40 and 5, and rvo ends at -4 - 40 = -44.
      if (all_known && lo != INT32_MIN && hi != INT32_MIN) {
        bb.Multiplier = IntImm(mult);
        bb.Extent = IntImm(hi - lo + 1);
        rvo -= lo * mult;
        mult *= hi - lo + 1;
      } else {
        // The distance in later dimensions depends on this extent, so from here on no multiplier
        // or extent is filled in, and the relative origin is left out as well.
        all_known = false;
      }
    }
    if (all_known) reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()))->RelativeVO = IntImm(rvo);
    AVar(v)->Descriptor = d.raw();
  }
  uint32_t ref(uint32_t v, uint32_t op = OP_R_VAL) {
    HilDict* d = hilDict(v);
    return MkRef(op, v, d ? (uint32_t)d->DictType : (uint32_t)DT_LONG_INTEGER);
  }
  std::string name(uint32_t v) {
    HilVariable* x = AVar(v);
    return x && hilName(x->Name) ? hilName(x->Name) : "";
  }
  // INT32_MIN means that there is no variable or no initial value, so a component really holding
  // that number looks uninitialised.
  int32_t init_of(uint32_t comp) {
    HilVariable* v = AVar(comp);
    return v && v->InitialValue ? GetIntFromInit(v->InitialValue) : INT32_MIN;
  }
  // The components of a descriptor variable as "name@offset=value".
  std::vector<std::string> components(uint32_t owner) {
    std::vector<std::string> out;
    // The chain of components starts in the owner's CharLength field and runs through Next.
    for (uint32_t c = AVar(owner)->CharLength; c; c = AVar(c)->Next) {
      std::string s = name(c) + "@" + std::to_string(AVar(c)->Offset);
      int32_t v = init_of(c);
      if (v != INT32_MIN) s += "=" + std::to_string(v);
      out.push_back(s);
    }
    return out;
  }
  std::vector<uint32_t> list_of(uint32_t head) {
    std::vector<uint32_t> v;
    for (uint32_t s = head; s; s = hilStmt(s)->StNext) v.push_back(s);
    return v;
  }
  // ENTER, the given statements, END.
  void build(std::vector<uint32_t> body, uint32_t src = SRC_KIND_F_SUBROUTINE) {
    // END is tied to its ENTER when it is made, so ENTER comes first. An empty body links the two
    // directly. The head goes into FirstStmt, where lines() starts reading.
    enter_ = hilCreateEnterStmt(src, HilDictId(proc_)).raw();
    end_ = hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId(enter_)).raw();
    uint32_t prev = enter_;
    for (uint32_t s : body) {
      hilLinkStmts(HilStmtId(prev), HilStmtId(s));
      prev = s;
    }
    hilLinkStmts(HilStmtId(prev), HilStmtId(end_));
    hilComP->FirstStmt = enter_;
  }
  uint32_t cont() { return hilCreateNullStmt(SRC_KIND_F_CONTINUE).raw(); }
  uint32_t eval(uint32_t src, uint32_t expr) { return hilCreateEvalStmt(src, HilTextId(expr)).raw(); }
  // The unit's main statement list as lines.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    TxLines(hilComP->FirstStmt, &out);
    return out;
  }
  uint32_t enter_ = 0, end_ = 0;
  HILCOM* unit_ = nullptr;
  uint32_t proc_ = 0;
  bool tables_ = false;
};
