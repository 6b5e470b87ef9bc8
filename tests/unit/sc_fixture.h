// A HIL unit with small builders for the Scalarizer utilities' tests:
// variables, arrays with constant bounds, references, sections, calls of
// intrinsics and statement lists.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "hil_fixture.h"
#include "hil/hilsvc.h"
#include "hil/scutil.h"

// Gives each test a HIL unit with the Scalarizer's services registered, and builds its trees
// directly with hil calls. Variables and arrays come first, rv and lv turn them into references,
// and section, subscript and intrinsic combine those texts into larger expressions. Tests write
// dimensions and indexes in Fortran order; the builders reverse them into HIL's order. The base
// class is set up first and torn down last, because the Scalarizer's globals are released while
// the base's setup still stands.
class ScUnit : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    ScRegisterHilServices();
  }
  void TearDown() override {
    // The Scalarizer's state is global, so each handle is freed only if set and then cleared;
    // otherwise the next test would start with a stale one.
    if (ScTextSideTable) hilDestroyParallelTable(HIL_TABLE_TX, ScTextSideTable);
    ScTextSideTable = nullptr;
    if (ScStmtLifetime) qrlfreeLifetime(ScStmtLifetime, 0, __FILE__, __LINE__);
    ScStmtLifetime = 0;
    hilClearServices();
    HilUnit::TearDown();
  }
  static HilText* t(HilTextId x) { return hilText(x.raw()); }
  static uint32_t op(HilTextId x) { return t(x)->OpCode; }
  static HilTextId opnd(HilTextId x, int i) { return HilTextId(hilTxOpnds(t(x))[i]); }
  static int32_t value(HilTextId x) {
    int known = 0;
    int32_t v = GetIntVal(x, &known);
    // EXPECT_TRUE records a failure without stopping, so v is returned even when the text is no
    // constant.
    EXPECT_TRUE(known) << "not a constant";
    return v;
  }
  static HilVariable* v(HilDictId d) { return hilVar(d.raw()); }
  HilTextId imm(int32_t x) { return ScNewImmediate(x, DT_LONG_INTEGER); }
  HilDictId scalar(const char* name, uint32_t type = DT_LONG_INTEGER, uint32_t size = 4) {
    return hilCreateVarNamed(type, 0, size, CLASS_AUTO, name, 0);
  }
  // An array of constant extents given in source order, lower bounds 1.
  HilDictId array(const char* name, std::initializer_list<int32_t> extents, uint32_t type = DT_SHORT_FLOAT,
                  uint32_t elem = 4) {
    std::vector<int32_t> e(extents);
    int32_t rank = (int32_t)e.size(), total = 1;
    for (int32_t x : e) total *= x;
    HilDictId a = hilCreateVarNamed(type, rank, 0, CLASS_AUTO, name, 0);
    HilDescId d = hilCreateArrayDesc(elem * total, rank);
    auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
    // The multiplier is a stride in bytes and grows from the first source dimension on. Extents
    // {4, 5} with elem 4 give item 1 the extent 4 and multiplier 4, and item 0 the extent 5 and
    // multiplier 16.
    int32_t mult = (int32_t)elem;
    // HIL keeps the dimensions in reverse: item rank-1 is the first.
    for (int32_t i = rank - 1; i >= 0; --i) {
      int32_t x = e[(size_t)(rank - 1 - i)];
      HilBoundItem& b = hilBoundItems(ad)[i];
      b.LowerBound = imm(1).raw();
      b.UpperBound = imm(x).raw();
      b.Multiplier = imm(mult).raw();
      b.Extent = imm(x).raw();
      mult *= x;
    }
    v(a)->Descriptor = d.raw();
    return a;
  }
  HilTextId rv(HilDictId d) { return ref(OP_R_VAL, d, hilDict(d.raw())->DictType); }
  HilTextId lv(HilDictId d) { return ref(OP_L_VAL, d, hilDict(d.raw())->DictType); }
  HilTextId section(HilTextId extent, HilTextId start, HilTextId end, HilTextId step) {
    HilTextId s = hilCreateText(0, OP_SECTION);
    uint32_t* o = hilTxOpnds(t(s));
    o[0] = extent.raw();
    o[1] = start.raw();
    o[2] = end.raw();
    o[3] = step.raw();
    t(s)->TxResultRank = 1;
    return s;
  }
  HilTextId sec(int32_t lo, int32_t hi, int32_t step = 1) {
    // The extent is the Fortran trip count, clamped to 0 for an empty section: 1:20:2 gives 21 / 2
    // = 10, 8:1:-1 gives -8 / -1 = 8, and 5:1 gives -3, so 0. The step must not be 0, as it is the
    // divisor.
    return section(imm((hi - lo + step) / step < 0 ? 0 : (hi - lo + step) / step), imm(lo), imm(hi), imm(step));
  }
  // A subscript with the indexes in source order.
  HilTextId subscript(uint32_t opc, HilDictId a, std::initializer_list<HilTextId> source_order) {
    std::vector<HilTextId> ix(source_order);
    HilTextId s = hilCreateText((uint32_t)ix.size(), opc);
    int rank = 0;
    for (size_t i = 0; i < ix.size(); ++i) {
      HilTextId x = ix[ix.size() - 1 - i];
      hilTxOpnds(t(s))[4 + i] = x.raw();
      // Only section-like indexes add to the rank, so a section with a scalar index gives rank 1.
      // A null index is stored but not counted.
      if (x && t(x)->TxResultRank > 0) ++rank;
    }
    hilTxOpnds(t(s))[0] = a.raw();
    t(s)->TxResultType = hilDict(a.raw())->DictType;
    t(s)->TxResultRank = (int8_t)rank;
    return s;
  }
  HilTextId intrinsic(uint32_t code, std::initializer_list<HilTextId> args, uint32_t type, int rank) {
    std::vector<HilTextId> a(args);
    HilTextId c = hilCreateText((uint32_t)a.size(), OP_INTRINSIC);
    hilTxOpnds(t(c))[0] = FindIntrinsicFunctions(code).raw();
    // Arguments keep their given order from operand 4 on, unlike the reversed indexes of
    // subscript.
    for (size_t i = 0; i < a.size(); ++i) hilTxOpnds(t(c))[4 + i] = a[i].raw();
    t(c)->TxResultType = (uint8_t)type;
    t(c)->TxResultRank = (int8_t)rank;
    return c;
  }
  // Links statements into a list that ends with an EXIT owned by `owner`;
  // returns the list's first statement.
  HilStmtId list(HilStmtId owner, std::initializer_list<HilStmtId> stmts) {
    // The EXIT is made first so that an empty list can return it as its first statement.
    HilStmtId exit = hilCreateExitStmt(SRC_KIND_F_CONTINUE, EXIT_KIND_LEAVE_BLOCK, owner);
    HilStmtId first = exit, prev{};
    for (HilStmtId s : stmts) {
      if (prev) hilLinkStmts(prev, s);
      else first = s;
      prev = s;
    }
    if (prev) hilLinkStmts(prev, exit);
    return first;
  }
};
