// A HIL subroutine built by hand for the Scalarizer's tests: arrays with
// constant or adjustable bounds, sections and element references, the
// Scalarizer's run over the unit, and the unit printed as FORTRAN 77.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilfor.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/scalar/scalar.h"
#include "hil/scutil.h"
#include "support/qrlstor.h"
#include "support/trace.h"

// Builds a one-subroutine HIL unit from small helpers, runs ScDriver over it and turns the result
// back into text that a test can compare. Variables come from scalar() and array(), begin()
// creates the subroutine S around its dummies, and add() with its callers appends statements
// behind last_ until finish() closes the unit. The expression helpers return HilTextId handles
// that nest into one another and join the unit only through a statement. After that, run()
// transforms the unit and print() or body() gives its Fortran text. SetUp() and TearDown() bracket
// one unit per test.
class ScUnit : public ::testing::Test {
 public:
  // Runs once per suite; a plain TEST that creates objects of this class has to make this call
  // itself.
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override {
    unit_ = hilInit(0, 0);
    ScRegisterHilServices();
    StmtWalkStackCreate();
  }
  void TearDown() override {
    hilfor_reset();
    StmtWalkStackFree();
    // The side tables of a run belong to this unit: none may outlive it
    // into the next test.
    ScReleaseSideTables();
    hilRelease(unit_);
    hilComP = nullptr;
  }

  // With hi_var set, hi is not read: {1, 0, n} means 1:N.
  struct Dim {
    int32_t lo;
    int32_t hi;
    HilDictId hi_var{};  // an adjustable upper bound
  };

  HilTextId imm(int32_t v) { return hilCreateIntImm(v); }
  // The rank is left alone here; whole() adds it for an array.
  HilTextId ref(uint32_t op, HilDictId v) {
    HilTextId t = hilCreateText(0, op);
    hilTxOpnds(hilText(t.raw()))[0] = v.raw();
    hilText(t.raw())->TxResultType = hilDict(v.raw())->DictType;
    return t;
  }
  HilTextId rv(HilDictId v) { return ref(OP_R_VAL, v); }
  HilTextId lv(HilDictId v) { return ref(OP_L_VAL, v); }

  // The subroutine S with its dummies; statements are added with add().
  void begin(std::vector<HilDictId> dummies = {}) {
    proc_ = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "S", 0);
    HilDescId d = hilCreateProcDesc((uint32_t)dummies.size());
    auto* pd = reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()));
    pd->Flags = HP_IS_SUBROUTINE;
    // The vector's order becomes the argument order, which a caller of the printed subroutine must
    // match.
    for (size_t i = 0; i < dummies.size(); ++i) hilArgList(pd)[i].Argument = dummies[i].raw();
    hilVar(proc_.raw())->Descriptor = d.raw();
    for (HilDictId a : dummies) {
      hilVar(a.raw())->CLASS = CLASS_DUMMY_ARG;
      hilSetOwner(a, proc_, HilDictId());
    }
    // Variables made before S existed get their owner now. Dummies made that way are in this list
    // too and just receive the same owner again.
    for (HilDictId v : pending_) hilSetOwner(v, proc_, HilDictId());
    pending_.clear();
    enter_ = hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, proc_);
    hilComP->FirstStmt = enter_.raw();
    hilComP->OutermostProc = proc_.raw();
    last_ = enter_;
  }
  // Needs begin() first, since last_ is null until the ENTER statement exists.
  void add(HilStmtId s) {
    hilLinkStmts(last_, s);
    last_ = s;
  }
  // Type and rank come from the left side. Nothing here converts the right side, so a caller that
  // needs a conversion applies it, as with real_of().
  void assign(HilTextId l, HilTextId r) {
    HilTextId a = hilCreateTextV(OP_ASSIGN, hilText(l.raw())->TxResultType, l.raw(), r.raw());
    hilText(a.raw())->TxResultRank = hilText(l.raw())->TxResultRank;
    add(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
  }
  // An assignment statement, not linked.
  HilStmtId asg_stmt(HilTextId l, HilTextId r) {
    HilTextId a = hilCreateTextV(OP_ASSIGN, hilText(l.raw())->TxResultType, l.raw(), r.raw());
    hilText(a.raw())->TxResultRank = hilText(l.raw())->TxResultRank;
    return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a);
  }
  // WHERE (mask) with its WHERE part and ELSEWHERE part (none when empty).
  void where(HilTextId mask, std::vector<HilStmtId> then_part, std::vector<HilStmtId> else_part) {
    // The flow statement is made before its parts because the ENDWHERE that ends each part has to
    // name it.
    HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_WHERE_BLOCK, mask, 1);
    // Adds the ENDWHERE exit to a part and links its members, so even an empty WHERE part has a
    // first statement. Two assignments become a chain of three, joined by two links.
    auto chain = [&](std::vector<HilStmtId>& part) {
      part.push_back(hilCreateExitStmt(SRC_KIND_F_ENDWHERE, EXIT_KIND_LEAVE_FLOW, f));
      for (size_t i = 0; i + 1 < part.size(); ++i) hilLinkStmts(part[i], part[i + 1]);
      return part[0];
    };
    HilStmtId t = chain(then_part);
    // An empty ELSEWHERE is not chained; DefaultStmt is then null instead of leading to a lone
    // ENDWHERE.
    HilStmtId e = else_part.empty() ? HilStmtId() : chain(else_part);
    auto* fl = reinterpret_cast<HilFlowStmt*>(hilStmt(f.raw()));
    hilFlowCases(fl)[0].TargetStmt = t.raw();
    fl->DefaultStmt = e.raw();
    fl->Flags |= HF_IS_STRUCTURED;
    add(f);
  }
  void finish() {
    add(hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId()));
  }

  HilDictId scalar(const char* name, uint32_t type = DT_LONG_INTEGER) {
    HilDictId v = hilCreateVarNamed(type, 0, hilTypeSize[type], CLASS_AUTO, name, 0);
    hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
    // Before begin() there is no procedure to own the variable, so it waits in pending_.
    if (proc_) hilSetOwner(v, proc_, HilDictId());
    else pending_.push_back(v);
    return v;
  }
  // An array with Fortran dimensions dims (first dimension first).
  HilDictId array(const char* name, std::vector<Dim> dims, uint32_t type = DT_SHORT_FLOAT) {
    int32_t rank = (int32_t)dims.size();
    bool known = true;
    // One adjustable bound is enough to leave the layout of the whole array unset.
    for (const Dim& d : dims) known = known && !d.hi_var;
    HilDictId v = hilCreateVarNamed(type, rank, 0, CLASS_AUTO, name, 0);
    hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
    HilDescId desc = hilCreateArrayDesc(0, rank);
    hilVar(v.raw())->Descriptor = desc.raw();
    for (int32_t p = 0; p < rank; ++p) {
      // Bound items are stored last dimension first. For M(4,5), item 0 describes 1:5 and item 1
      // describes 1:4.
      const Dim& d = dims[(size_t)(rank - 1 - p)];
      HilTextId lo = imm(d.lo);
      HilTextId hi = d.hi_var ? rv(d.hi_var) : imm(d.hi);
      HilTextId ext = d.hi_var ? hilTripCount(imm(d.lo), rv(d.hi_var), imm(1)) : imm(d.hi - d.lo + 1);
      auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(desc.raw()));
      HilBoundItem& b = hilBoundItems(ad)[p];
      b.LowerBound = lo.raw();
      b.UpperBound = hi.raw();
      b.Extent = ext.raw();
    }
    if (known) hilSetArrayLayout(v);
    if (proc_) hilSetOwner(v, proc_, HilDictId());
    else pending_.push_back(v);
    return v;
  }
  // A section lo:hi:step (hi null: to the upper bound).
  HilTextId sec(HilTextId lo, HilTextId hi, int32_t step = 1) {
    HilTextId s = hilCreateText(0, OP_SECTION);
    HilTextId st = imm(step);
    hilTxOpnds(hilText(s.raw()))[1] = lo.raw();
    hilTxOpnds(hilText(s.raw()))[2] = hi.raw();
    hilTxOpnds(hilText(s.raw()))[3] = st.raw();
    if (lo && hi) {
      // Operand 0 is the element count, 5 for 2:10:2. It is built from copies because the
      // originals already hang under operands 1 and 2. Without both bounds it stays unset.
      HilTextId e = hilTripCount(hilCopyTextTree(lo), hilCopyTextTree(hi), imm(step));
      hilTxOpnds(hilText(s.raw()))[0] = e.raw();
    }
    return s;
  }
  HilTextId sec(int32_t lo, int32_t hi, int32_t step = 1) { return sec(imm(lo), imm(hi), step); }
  // A subscripted reference; subs in Fortran order.
  HilTextId sub(uint32_t op, HilDictId v, std::vector<HilTextId> subs) {
    uint32_t n = (uint32_t)subs.size();
    HilTextId t = hilCreateText(n, op);
    int32_t rank = 0;
    for (uint32_t i = 0; i < n; ++i) {
      // Subscripts start at operand 4 in reverse order, matching the bound items: M(1, 1:4) puts
      // 1:4 in operand 4 and 1 in operand 5.
      hilTxOpnds(hilText(t.raw()))[4 + i] = subs[n - 1 - i].raw();
      HilText* s = hilText(subs[n - 1 - i].raw());
      // Sections and array-valued subscripts each add a dimension; a scalar subscript adds none,
      // so M(1, 1:4) has rank 1.
      if (s->OpCode == OP_SECTION || s->TxResultRank > 0) ++rank;
    }
    hilTxOpnds(hilText(t.raw()))[0] = v.raw();
    hilText(t.raw())->TxResultType = hilDict(v.raw())->DictType;
    hilText(t.raw())->TxResultRank = (int8_t)rank;
    return t;
  }
  HilTextId whole(uint32_t op, HilDictId v) {
    HilTextId t = ref(op, v);
    hilText(t.raw())->TxResultRank = hilDict(v.raw())->DictRank;
    return t;
  }
  // The type is the left operand's, so a comparison needs its logical type set afterwards. The
  // rank is the larger one, which lets a scalar combine with an array.
  HilTextId bin(uint32_t op, HilTextId a, HilTextId b) {
    HilTextId t = hilCreateTextV(op, hilText(a.raw())->TxResultType, a.raw(), b.raw());
    int8_t r = hilText(a.raw())->TxResultRank;
    if (hilText(b.raw())->TxResultRank > r) r = hilText(b.raw())->TxResultRank;
    hilText(t.raw())->TxResultRank = r;
    return t;
  }
  // A null entry in args keeps the place of an omitted optional argument, so later ones stay in
  // their own operands. The default rank 0 is a scalar result.
  HilTextId intrinsic(uint32_t code, uint32_t type, std::vector<HilTextId> args, int8_t rank = 0) {
    HilDictId fn = FindIntrinsicFunctions(code);
    HilTextId t = hilCreateText((uint32_t)args.size(), OP_INTRINSIC);
    hilTxOpnds(hilText(t.raw()))[0] = fn.raw();
    for (size_t i = 0; i < args.size(); ++i) hilTxOpnds(hilText(t.raw()))[4 + i] = args[i].raw();
    hilText(t.raw())->TxResultType = (uint8_t)type;
    hilText(t.raw())->TxResultRank = rank;
    return t;
  }

  // (/ values /) of a type.
  HilTextId con(std::vector<HilTextId> values, uint32_t type = DT_SHORT_FLOAT) {
    HilTextId t = hilCreateText((uint32_t)values.size(), OP_CONSTRUCTOR);
    for (size_t i = 0; i < values.size(); ++i) hilTxOpnds(hilText(t.raw()))[3 + i] = values[i].raw();
    hilText(t.raw())->TxResultType = (uint8_t)type;
    hilText(t.raw())->TxResultRank = 1;
    return t;
  }
  // (list, var = lo, hi)
  HilTextId ido(HilTextId list, HilDictId var, HilTextId lo, HilTextId hi) {
    // Operands are variable, lower bound, upper bound, step (fixed at 1) and list. The list may
    // itself be an implied DO, which gives nested loops.
    HilTextId t = hilCreateText(0, OP_IMPLIED_DO);
    uint32_t* o = hilTxOpnds(hilText(t.raw()));
    o[0] = var.raw();
    o[1] = lo.raw();
    o[2] = hi.raw();
    o[3] = imm(1).raw();
    o[4] = list.raw();
    hilText(t.raw())->TxResultType = hilText(list.raw())->TxResultType;
    hilText(t.raw())->TxResultRank = 1;
    return t;
  }
  HilTextId real_of(HilTextId x) { return hilConvertTo(x, DT_SHORT_FLOAT); }
  // What `f` writes to the listing.
  template <class F>
  std::string listing(F f) {
    FILE* out = tmpfile();
    listing_set_stream(out);
    f();
    // Must come before the stream is taken away, so that buffered lines reach the file that is
    // read back.
    listing_flush();
    listing_set_stream(nullptr);
    std::string text;
    rewind(out);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
    fclose(out);
    return text;
  }
  // One call with both flags 1 covers what ScDeps splits in two: 1, 0 in its SetUp() and 0, 1 in
  // its TearDown().
  int run() { return ScDriver(HilStmtId(hilComP->FirstStmt), HilStmtId(), 1, 1); }

  std::string print() {
    FILE* f = tmpfile();
    put_program_unit(f, 0, 0, 0, 0);
    std::string out;
    // Between writing and reading the same stream, C requires a reposition; this also goes back to
    // the start.
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
  }
  // The printed body: the lines after the declarations, without tabs.
  std::string body() {
    std::string out = print(), res;
    size_t pos = 0;
    bool started = false;
    while (pos < out.size()) {
      size_t nl = out.find('\n', pos);
      std::string line = out.substr(pos, nl - pos);
      pos = nl == std::string::npos ? out.size() : nl + 1;
      std::string t = line;
      while (!t.empty() && (t[0] == '\t' || t[0] == ' ')) t.erase(0, 1);
      bool decl = t.rfind("real", 0) == 0 || t.rfind("integer", 0) == 0 || t.rfind("logical", 0) == 0 ||
                  t.rfind("subroutine", 0) == 0 || t.rfind("@process", 0) == 0 || t.rfind("double", 0) == 0 ||
                  t.rfind("complex", 0) == 0 || t.rfind("character", 0) == 0 || t.rfind("dimension", 0) == 0 ||
                  t.rfind("external", 0) == 0 || t.rfind("intrinsic", 0) == 0;
      // Only the leading run of declarations is dropped. Once another line has been seen, later
      // lines are kept even if they begin with one of these words.
      if (!started && decl) continue;
      started = true;
      res += t + "\n";
    }
    return res;
  }

  HILCOM* unit_ = nullptr;
  // Null until begin(); scalar() and array() test it to decide between setting the owner and
  // queueing.
  HilDictId proc_{};
  HilStmtId enter_{}, last_{};
  std::vector<HilDictId> pending_;
};
