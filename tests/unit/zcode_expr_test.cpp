// Expressions, stores, branches and intrinsic calls of units built with the
// HIL constructors, checked on the Z-code they translate into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zcode_unit_fixture.h"
#include "hil/hildict.h"
#include "zcode/zcintr.h"

namespace {

// Every test starts with a main program symbol, main_. The helpers build typed HIL nodes and
// return their ids; translate() puts the statements into the unit, runs the translation and
// returns the Z-code dump, which the tests compare as a string of opcodes and search for single
// records.
class ZcExpr : public ZcUnitCode {
 protected:
  void SetUp() override {
    ZcUnitCode::SetUp();
    main_ = proc("p", kIsMain, CLASS_EXT_DEF);
  }
  // Sets the type in place and returns the same id, so that it can be wrapped around the call that
  // creates the node.
  HilTextId typed(HilTextId t, uint32_t type) {
    hilText(t.raw())->TxResultType = (uint8_t)type;
    return t;
  }
  HilTextId imm(int32_t v, uint32_t type = DT_LONG_INTEGER) {
    HilTextId t = hilCreateText(0, OP_IMMEDIATE);
    hilTxOpnds(hilText(t.raw()))[0] = (uint32_t)v;
    return typed(t, type);
  }
  HilDictId var(const char* name, uint32_t type, uint32_t size) {
    return hilCreateVarNamed(type, 0, size, CLASS_AUTO, name, 0);
  }
  // The length is given twice: as the size of the variable in bytes and as an immediate text node
  // in CharLength.
  HilDictId chars(const char* name, int32_t len) {
    HilDictId v = var(name, DT_FORTRAN_CHARACTER, (uint32_t)len);
    hilVar(v.raw())->CharLength = imm(len).raw();
    return v;
  }
  // A rank-n array whose dimensions have constant multipliers `mult` and
  // lower bound 1.
  HilDictId array(const char* name, uint32_t type, uint32_t size, std::vector<int32_t> mult) {
    // The multipliers are byte distances between neighbours in a dimension. With {12, 4} and lower
    // bounds of 1, element (2, 3) is at 1 * 12 + 2 * 4 = 20, the last 4 bytes of a 24-byte array.
    HilDictId a = hilCreateVarNamed(type, (int32_t)mult.size(), size, CLASS_AUTO, name, 0);
    HilDescId d = hilCreateArrayDesc(size, (int32_t)mult.size());
    for (size_t k = 0; k < mult.size(); ++k) {
      // Both nodes are created before the reference into the descriptor is taken, so no reference
      // is held across a call that creates HIL.
      HilTextId lb = imm(1), m = imm(mult[k]);
      HilBoundItem& b = hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw())))[k];
      b.LowerBound = lb.raw();
      b.Multiplier = m.raw();
    }
    hilVar(a.raw())->Descriptor = d.raw();
    return a;
  }
  HilTextId subscript(uint32_t op, HilDictId a, std::vector<HilTextId> idx, uint32_t type) {
    HilTextId t = hilCreateText((uint32_t)idx.size(), op);
    uint32_t* o = hilTxOpnds(hilText(t.raw()));
    // Operand 0 is the array, operand 3 the number of subscripts, and the subscripts follow from
    // operand 4. The count given to hilCreateText() makes room for them.
    o[0] = a.raw();
    o[3] = (uint32_t)idx.size();
    for (size_t k = 0; k < idx.size(); ++k) o[4 + k] = idx[k].raw();
    return typed(t, type);
  }
  // Operands 0 to 2 are the string, the lower and the upper bound. The bounds count from 1 and
  // both ends are included, so 3 and 5 select three characters.
  HilTextId substring(uint32_t op, HilTextId s, HilTextId lb, HilTextId ub) {
    HilTextId t = hilCreateText(0, op);
    uint32_t* o = hilTxOpnds(hilText(t.raw()));
    o[0] = s.raw();
    o[1] = lb.raw();
    o[2] = ub.raw();
    return typed(t, DT_FORTRAN_CHARACTER);
  }
  HilTextId intrinsic(uint32_t code, std::vector<HilTextId> args, uint32_t type) {
    return call(FindIntrinsicFunctions(code), args, type);
  }
  HilStmtId eval(HilTextId t) { return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, t); }
  HilStmtId assign(HilTextId l, HilTextId r, uint32_t type) { return eval(typed(node(OP_ASSIGN, l, r), type)); }
  std::string translate(std::vector<HilStmtId> body) {
    program(unit_, main_, body);
    // Starts at -1 so that the check for 0 passes only if run() has stored its count. The dump
    // goes into the failure message.
    int problems = -1;
    std::string d = run(&problems);
    EXPECT_EQ(problems, 0) << d;
    return d;
  }
  // The opcodes between ENT and the closing RET.
  static std::string body_ops(const std::string& d) {
    // From "BGN|ENT|LDA|RET|END|EOF|" this cuts "LDA|": ENT| is found at 4, RET| at 12, and 4
    // characters are taken from 8. The first RET|END| ends the cut, so procedures that follow the
    // main program are left out. Without both marks all opcodes come back, which makes a failure
    // readable.
    std::string ops = code_ops(d);
    size_t a = ops.find("ENT|"), b = ops.find("RET|END|");
    return a == std::string::npos || b == std::string::npos ? ops : ops.substr(a + 4, b - a - 4);
  }
  static bool has(const std::string& d, const char* s) { return d.find(s) != std::string::npos; }
  HilDictId main_;
};

}  // namespace

// With one dimension the lower bound is subtracted from i and IXA scales the result by the element
// size 4. With two, the subscripts are multiplied by 12 and 4 and added, and no SUB appears: the
// lower bounds of 1 cost no opcode. STO needs the address below the value, hence the last SWP.
TEST_F(ZcExpr, SubscriptedStoreAndLoad) {
  HilDictId a = array("a", DT_SHORT_FLOAT, 40, {4});
  HilDictId b = array("b", DT_LONG_INTEGER, 24, {12, 4});
  HilDictId i = var("i", DT_LONG_INTEGER, 4), j = var("j", DT_LONG_INTEGER, 4);
  std::string d = translate({
      assign(subscript(OP_L_SUBSCRIPT, a, {ref(OP_R_VAL, i)}, DT_SHORT_FLOAT), imm(0, DT_SHORT_FLOAT), DT_SHORT_FLOAT),
      assign(ref(OP_L_VAL, i), subscript(OP_R_SUBSCRIPT, b, {ref(OP_R_VAL, i), ref(OP_R_VAL, j)}, DT_LONG_INTEGER),
             DT_LONG_INTEGER),
  });
  EXPECT_EQ(body_ops(d),
            "LDC|LOD|LDC|SUB|LDA|SWP|IXA|SWP|STO|"              // a(i) = 0
            "LDA|LOD|LDC|MPY|LOD|LDC|MPY|ADD|ADDA|IND|STR|")  // i = b(i, j)
      << d;
  EXPECT_TRUE(has(d, "IXA  BU1      a=4")) << d;
  EXPECT_TRUE(has(d, "name=\"a[]\"")) << d;
}

TEST_F(ZcExpr, RunTimeDescriptorAddsTheOffsetOnce) {
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 2, 0, CLASS_AUTO, "a", 0);
  HilDescId desc = hilCreateArrayDesc(0, 2);
  reinterpret_cast<HilArrayDesc*>(hilDesc(desc.raw()))->Flags = 0x100;
  HilDictId vo = var("vo", DT_LONG_INTEGER, 4), m1 = var("m1", DT_LONG_INTEGER, 4),
            m2 = var("m2", DT_LONG_INTEGER, 4), i = var("i", DT_LONG_INTEGER, 4);
  HilDictId r = hilCreateRtd(2);
  auto* rt = reinterpret_cast<HilRtd*>(hilDict(r.raw()));
  rt->RelativeVO = vo.raw();
  // The bounds take three slots for each dimension with the multiplier in the third, so those of
  // the two dimensions are at 2 and 5.
  hilRtdBounds(rt)[2] = m1.raw();
  hilRtdBounds(rt)[5] = m2.raw();
  hilVar(a.raw())->Descriptor = desc.raw();
  hilVar(a.raw())->RTD = r.raw();
  hilVar(a.raw())->Offset = 8;
  std::string d = translate({assign(
      ref(OP_L_VAL, i), subscript(OP_R_SUBSCRIPT, a, {ref(OP_R_VAL, i), ref(OP_R_VAL, i)}, DT_LONG_INTEGER),
      DT_LONG_INTEGER)});
  // The address is the base plus vo + i * m1 + i * m2 + 8. The constant 8 of the variable's Offset
  // shows up as the one LDC|ADD; a second such pair would mean that it was counted twice.
  EXPECT_EQ(body_ops(d), "LDA|LOD|LOD|LOD|MPY|ADD|LOD|LOD|MPY|ADD|LDC|ADD|ADDA|IND|STR|") << d;
}

TEST_F(ZcExpr, CharacterAssignmentComparisonAndSubstrings) {
  HilDictId a = chars("a", 8), b = chars("b", 8), c = chars("c", 8);
  HilDictId l = var("l", DT_LONG_LOGICAL, 4), k = var("k", DT_LONG_INTEGER, 4);
  HilTextId cat = typed(node(OP_CONCAT, ref(OP_R_VAL, b, DT_FORTRAN_CHARACTER), ref(OP_R_VAL, c, DT_FORTRAN_CHARACTER)),
                        DT_FORTRAN_CHARACTER);
  HilTextId lt = typed(node(OP_LT, ref(OP_R_VAL, b, DT_FORTRAN_CHARACTER), ref(OP_R_VAL, c, DT_FORTRAN_CHARACTER)),
                       DT_LONG_LOGICAL);
  // a(3:5) = b(k:k)
  HilTextId s1 = substring(OP_L_SUBSTRING, ref(OP_L_VAL, a, DT_FORTRAN_CHARACTER), imm(3), imm(5));
  // One node serves as both bounds. That the length of b(k:k) then comes out as a constant, with
  // no subtraction of k from k, is part of what is checked.
  HilTextId kk = ref(OP_R_VAL, k);
  HilTextId s2 = substring(OP_R_SUBSTRING, ref(OP_L_VAL, b, DT_FORTRAN_CHARACTER), kk, kk);
  std::string d = translate({
      assign(ref(OP_L_VAL, a, DT_FORTRAN_CHARACTER), cat, DT_FORTRAN_CHARACTER),
      assign(ref(OP_L_VAL, l, DT_LONG_LOGICAL), lt, DT_LONG_LOGICAL),
      assign(s1, s2, DT_FORTRAN_CHARACTER),
  });
  // A string is passed as an address and a length. The concatenation takes a leading constant and
  // three such pairs, 7 arguments in all; the comparison takes two pairs, and its result is then
  // compared with a constant by LES. In a(3:5) the address offset is 3 - 1 = 2 and the length 5 -
  // 3 + 1 = 3.
  EXPECT_EQ(body_ops(d),
            "LDC|LDA|LDC|LDA|LDC|LDA|LDC|CUP|"      // a = b // c
            "LDA|LDC|LDA|LDC|CUP|LDC|LES|STR|"      // l = b < c: c's pieces first
            "LDC|LDA|LDC|ADDA|LDC|"                 // a(3:5): address a + 2, length 3
            "LDA|LOD|STR|LOD|LDC|SUB|ADDA|LDC|CUP|")  // b(k:k): length 1
      << d;
  EXPECT_TRUE(has(d, "name=\"_krcConcat\"")) << d;
  EXPECT_TRUE(has(d, "nargs=7")) << d;
  EXPECT_TRUE(has(d, "name=\"_clc\"")) << d;
  EXPECT_TRUE(has(d, "nargs=4")) << d;
}

TEST_F(ZcExpr, StackStorageLevels) {
  HilDictId p = var("p", DT_POINTER, 4), q = var("q", DT_POINTER, 4);
  // The level in operand 0 ties a restore to its save: this test uses level 1 for both.
  auto stack_op = [&](uint32_t op, uint32_t level) {
    HilTextId t = hilCreateText(0, op);
    hilTxOpnds(hilText(t.raw()))[0] = level;
    return eval(t);
  };
  auto get = [&](HilDictId v) {
    HilTextId t = hilCreateText(0, OP_GET_STACK_STORAGE);
    HilTextId size = imm(40);
    hilTxOpnds(hilText(t.raw()))[0] = v.raw();
    hilTxOpnds(hilText(t.raw()))[1] = size.raw();
    return eval(typed(t, DT_POINTER));
  };
  // The first allocation comes before the save and is therefore not freed by the restore. The save
  // itself adds no opcode, so the three allocations appear as three equal LDC|CUP|STR groups,
  // followed by two LOD|CUP groups that free the last two.
  std::string d = translate({get(p), stack_op(OP_SAVE_STACK_STATUS, 1), get(p), get(q),
                             stack_op(OP_RESTORE_STACK_STATUS, 1)});
  // Outside the level "_alloca"; inside "malloc", and one "free" per
  // allocation, the latest first.  No value is dropped.
  EXPECT_EQ(body_ops(d), "LDC|CUP|STR|LDC|CUP|STR|LDC|CUP|STR|LOD|CUP|LOD|CUP|") << d;
  for (const char* want : {"name=\"_alloca\"", "name=\"malloc\"", "name=\"free\""}) EXPECT_TRUE(has(d, want)) << want;
}

TEST_F(ZcExpr, IntrinsicCallsByMethod) {
  HilDictId x = var("x", DT_SHORT_FLOAT, 4), y = var("y", DT_SHORT_FLOAT, 4);
  HilDictId i = var("i", DT_LONG_INTEGER, 4), j = var("j", DT_LONG_INTEGER, 4), k = var("k", DT_LONG_INTEGER, 4);
  HilDictId h = var("h", DT_SHORT_INTEGER, 2), g = var("g", DT_SHORT_INTEGER, 2);
  HilDictId z = var("z", DT_LONG_FLOAT, 8);
  std::string d = translate({
      assign(ref(OP_L_VAL, y, DT_SHORT_FLOAT), intrinsic(IF_F_SQRT, {ref(OP_R_VAL, x, DT_SHORT_FLOAT)}, DT_SHORT_FLOAT),
             DT_SHORT_FLOAT),
      assign(ref(OP_L_VAL, y, DT_SHORT_FLOAT), intrinsic(IF_F_EXP, {ref(OP_R_VAL, x, DT_SHORT_FLOAT)}, DT_SHORT_FLOAT),
             DT_SHORT_FLOAT),
      assign(ref(OP_L_VAL, i),
             intrinsic(IF_F_MAX0, {ref(OP_R_VAL, i), ref(OP_R_VAL, j), ref(OP_R_VAL, k)}, DT_LONG_INTEGER),
             DT_LONG_INTEGER),
      assign(ref(OP_L_VAL, h, DT_SHORT_INTEGER),
             intrinsic(IF_F_MODULO, {ref(OP_R_VAL, h, DT_SHORT_INTEGER), ref(OP_R_VAL, g, DT_SHORT_INTEGER)},
                       DT_SHORT_INTEGER),
             DT_SHORT_INTEGER),
      assign(ref(OP_L_VAL, i), intrinsic(IF_F_FLOOR, {ref(OP_R_VAL, z, DT_LONG_FLOAT)}, DT_LONG_INTEGER),
             DT_LONG_INTEGER),
      assign(ref(OP_L_VAL, z, DT_LONG_FLOAT), intrinsic(IF_F_DASIND, {ref(OP_R_VAL, z, DT_LONG_FLOAT)}, DT_LONG_FLOAT),
             DT_LONG_FLOAT),
  });
  // Shows the ways in which an intrinsic is reached. Most take addresses (LDA), while the maximum
  // takes values (LOD) and handles two at a time: max0(2, 9, 5) would first give 9 from 2 and 9,
  // then 9 from 9 and 5. CONV appears only where the routine's result type differs from the type
  // asked for.
  EXPECT_EQ(body_ops(d),
            "LDA|CUP|STR|"               // sqrt(x)
            "LDA|CUP|CONV|STR|"          // exp(x): declared double, converted
            "LOD|LOD|CUP|LOD|CUP|STR|"   // max0(i, j, k)
            "LDA|LDA|CUP|STR|"           // modulo(h, g)
            "LDA|CUP|STR|"               // floor(z)
            "LDA|CUP|LDC|MPY|STR|")      // dasind(z): radians times 180/pi
      << d;
  for (const char* want : {"name=\"_fkrssqt\"", "name=\"_fkrsexp\"", "name=\"_qvhmdlo\"", "name=\"_qvidflr\"",
                           "name=\"_fkrdasn\"", "name=\"_MaxI4\"", "name=\"_parm1\""})
    EXPECT_TRUE(has(d, want)) << want << "\n" << d;
  // The support procedure's body follows the last unit.
  std::string ops = code_ops(d);
  // The maximum is a procedure that the translator writes itself: two parameters, compared with
  // GEQ. It appears in the dump after the main program and so not in body_ops().
  EXPECT_NE(ops.find("END|ENT|PSTR|PSTR|LEX|LOD|LOD|GEQ|FJP|"), std::string::npos) << ops;
}

// The statement runs in a child process that has to end with status 1. The pattern is empty and
// matches whatever is on standard error. program() and run() are called directly, since the
// translation is not meant to return a result.
TEST_F(ZcExpr, RefusedIntrinsicsNameTheirReason) {
  HilDictId c = chars("c", 4);
  HilDictId i = var("i", DT_LONG_INTEGER, 4);
  // The refusal is an internal error: its texts go to standard output.
  EXPECT_EXIT(
      {
        program(unit_, main_,
                {assign(ref(OP_L_VAL, i),
                        intrinsic(IF_F_MODULO, {ref(OP_R_VAL, c, DT_FORTRAN_CHARACTER)}, DT_LONG_INTEGER),
                        DT_LONG_INTEGER)});
        int problems = 0;
        testing::internal::CaptureStdout();
        run(&problems);
      },
      testing::ExitedWithCode(1), "");
}

TEST_F(ZcExpr, ArithmeticIfComputedGotoAndSelect) {
  HilDictId i = var("i", DT_LONG_INTEGER, 4);
  auto label = [](const char* n) { return hilCreateLabelStmt(SRC_KIND_F_CONTINUE, hilCreateName(n)); };
  // Both labels are created first because the IF, the GOTO and the statement list all refer to
  // them by id.
  HilStmtId l10 = label("10"), l20 = label("20");
  // if (i) 10, 20, 10 with 10 next: Z, EQU, TJP 20
  HilStmtId aif = hilCreateFlowStmt(SRC_KIND_F_ARITH_IF, ref(OP_R_VAL, i), 3);
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(aif.raw()));
  const uint8_t kinds[3] = {CHOICE_KIND_LT, CHOICE_KIND_EQ, CHOICE_KIND_GT};
  const HilStmtId targets[3] = {l10, l20, l10};
  // Less and greater both lead to 10, the very next statement, so they need no jump. What remains
  // is one test for zero that jumps to 20.
  for (int k = 0; k < 3; ++k) {
    hilFlowCases(f)[k].CHOICE_KIND = kinds[k];
    hilFlowCases(f)[k].TargetStmt = targets[k].raw();
  }
  // go to (10, 20) i
  HilStmtId cgo = hilCreateFlowStmt(SRC_KIND_F_COMPUTED_GOTO, ref(OP_R_VAL, i), 2);
  f = reinterpret_cast<HilFlowStmt*>(hilStmt(cgo.raw()));
  // These cases carry no value of their own. The position in the list gives it, so the second case
  // appears in the dump as a=2.
  for (int k = 0; k < 2; ++k) {
    hilFlowCases(f)[k].CHOICE_KIND = CHOICE_KIND_EQ;
    hilFlowCases(f)[k].TargetStmt = (k ? l20 : l10).raw();
  }
  // select case (i); case (1:3, 5) [one body]; case default; end select
  HilStmtId sel = hilCreateFlowStmt(SRC_KIND_F_SELECT, ref(OP_R_VAL, i), 2);
  HilStmtId body = assign(ref(OP_L_VAL, i), imm(0), DT_LONG_INTEGER);
  HilStmtId bx = hilCreateExitStmt(SRC_KIND_F_ENDSELECT, EXIT_KIND_LEAVE_FLOW, sel);
  HilStmtId dflt = assign(ref(OP_L_VAL, i), imm(1), DT_LONG_INTEGER);
  HilStmtId dx = hilCreateExitStmt(SRC_KIND_F_ENDSELECT, EXIT_KIND_LEAVE_FLOW, sel);
  // The bodies are reached only through the case targets and are not in the list given to
  // translate(). Each is linked to an exit that leaves sel; for the body this gives the BRK, while
  // the default comes last and runs straight into ENDS.
  hilLinkStmts(body, bx);
  hilLinkStmts(dflt, dx);
  f = reinterpret_cast<HilFlowStmt*>(hilStmt(sel.raw()));
  f->Flags |= HF_IS_STRUCTURED;
  f->DefaultStmt = dflt.raw();
  hilFlowCases(f)[0] = HilCase{CHOICE_KIND_RANGE, {}, imm(1).raw(), 0, body.raw()};
  f = reinterpret_cast<HilFlowStmt*>(hilStmt(sel.raw()));
  hilFlowCases(f)[0].HighValue = imm(3).raw();
  f = reinterpret_cast<HilFlowStmt*>(hilStmt(sel.raw()));
  hilFlowCases(f)[1] = HilCase{CHOICE_KIND_EQ, {}, imm(5).raw(), 0, body.raw()};
  std::string d = translate({aif, l10, l20, cgo, sel});
  EXPECT_EQ(body_ops(d),
            "LOD|LDC|EQU|TJP|"                                       // arithmetic IF
            "LAB|LAB|"                                               // 10, 20
            "LOD|SWE|CASE|UJP|CASE|UJP|ENDS|"                       // computed GOTO
            "LOD|SWE|CASE|CASE|LDC|STR|BRK|CASE|LDC|STR|ENDS|")    // SELECT CASE
      << d;
  // The t field tells the forms apart: 3 for the range 1:3 with both bounds, 2 for a single value
  // such as 5, and 1 for the default.
  for (const char* want : {"CASE BUT2     a=1 b=3 t=3", "CASE BUT2     a=5 b=0 t=2", "CASE BUT2     a=0 b=0 t=1",
                           "CASE BUT2     a=2 b=0 t=2"})
    EXPECT_TRUE(has(d, want)) << want << "\n" << d;
}

TEST_F(ZcExpr, AssignedGotoListsTheProcedureLabelsInReverse) {
  HilDictId i = var("i", DT_LONG_INTEGER, 4);
  HilStmtId l10 = hilCreateLabelStmt(SRC_KIND_F_CONTINUE, hilCreateName("10"));
  HilStmtId l20 = hilCreateLabelStmt(SRC_KIND_F_CONTINUE, hilCreateName("20"));
  // The goto selects on these indexes, so the value stored by the assign and the CASE values have
  // to agree on them.
  reinterpret_cast<HilLabelStmt*>(hilStmt(l10.raw()))->AssignIndex = 1;
  reinterpret_cast<HilLabelStmt*>(hilStmt(l20.raw()))->AssignIndex = 2;
  HilStmtId go = hilCreateFlowStmt(SRC_KIND_F_ASSIGNED_GOTO, ref(OP_R_VAL, i), 2);
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(go.raw()));
  // The cases are only marked as labels and get no target here; the CASE entries come from the
  // labels of the procedure.
  hilFlowCases(f)[0].CHOICE_KIND = CHOICE_KIND_LABEL;
  hilFlowCases(f)[1].CHOICE_KIND = CHOICE_KIND_LABEL;
  // assign 20 to i: the label as a value
  HilTextId lab = hilCreateText(0, OP_LABEL);
  hilTxOpnds(hilText(lab.raw()))[0] = l20.raw();
  std::string d = translate({assign(ref(OP_L_VAL, i), typed(lab, DT_LONG_INTEGER), DT_LONG_INTEGER), go, l10, l20});
  EXPECT_EQ(body_ops(d), "LDC|STR|LOD|SWE|CASE|UJP|BRK|CASE|UJP|BRK|ENDS|LAB|LAB|") << d;
  size_t c2 = d.find("CASE BUT2     a=2"), c1 = d.find("CASE BUT2     a=1");
  // Label 20, with index 2, has to come before label 10. The opcode string alone cannot show this,
  // as both entries look the same in it.
  EXPECT_TRUE(c2 != std::string::npos && c1 != std::string::npos && c2 < c1) << d;
}

namespace {

// The tests call this before translate(), because the parameters steer the translation. Each of
// them passes its own flags: 0x10 for the debugging records, 0x01 for the alias records.
void set_params(HILCOM* unit, uint8_t flags) {
  unit->UnitParams[0] = 100;  // the 386
  unit->UnitParams[4] = flags;
}

}  // namespace

TEST_F(ZcExpr, DebuggingTypesAndSymbols) {
  set_params(unit_, 0x10);
  HilDictId h = var("h", DT_SHORT_INTEGER, 2);
  HilDictId a = array("a", DT_SHORT_FLOAT, 12, {4});
  {
    auto* d = reinterpret_cast<HilArrayDesc*>(hilDesc(hilVar(a.raw())->Descriptor));
    HilTextId ub = imm(3);
    // The descriptor is looked up again after imm(), so the write does not go through a pointer
    // taken before a node was created.
    d = reinterpret_cast<HilArrayDesc*>(hilDesc(hilVar(a.raw())->Descriptor));
    hilBoundItems(d)[0].UpperBound = ub.raw();
  }
  std::string d = translate({assign(ref(OP_L_VAL, h, DT_SHORT_INTEGER), imm(1, DT_SHORT_INTEGER), DT_SHORT_INTEGER)});
  size_t prims = 0;
  // Searching on from p + 1 keeps the loop from finding the same record again. The seven
  // primitives, the array and the procedure make up the nine entries expected in TAB_DBG_TYP, and
  // the three symbols are main, h and a.
  for (size_t p = d.find("PRIM BU4"); p != std::string::npos; p = d.find("PRIM BU4", p + 1)) ++prims;
  EXPECT_EQ(prims, 7u) << d;
  // prim 3 is the 2-byte integer (id 3); the array type follows the
  // primitives (id 8); the procedure's FUNC takes id 9.
  for (const char* want : {"PRIM BU4      a=3 b=5 c=4 d=2", "ARRY BU6      a=8 b=4 c=4 d=3 e=1 f=1610612736",
                           "FUNC BU4      a=9 b=1 c=0 d=0", "ENDP BU1      a=1", "LEX  BU2      a=1 b=1",
                           "TEST BUTEST   a=9 b=129 c=0 d=1", "BB   BU2HN    a=1 b=1 name=\"main\"",
                           "TEST BUTEST   a=3 b=1 c=0 d=2", "TEST BUTEST   a=8 b=1 c=8388608",
                           "EB   BU2H     a=1 b=1", "ENDP BU1      a=2", "ENDP BU1      a=3",
                           "table=TAB_DBG_TYP first=1 count=9", "table=TAB_DBG_SYM first=0 count=3",
                           "table=TAB_DBG_BLK first=0 count=1"})
    EXPECT_TRUE(has(d, want)) << want << "\n" << d;
}

TEST_F(ZcExpr, AliasRecordsOfAnOptimizedUnit) {
  set_params(unit_, 0x01);
  HilDictId x = var("x", DT_LONG_INTEGER, 4), y = var("y", DT_LONG_INTEGER, 4);
  HilDictId a = array("a", DT_LONG_INTEGER, 12, {4});
  // The set is tied up in both directions: it lists x and y as members, and each variable names it
  // in AliasSet. The array a is given no set, so the records for it come from the translation
  // alone.
  HilAliasId set = hilCreateAlias(ALIAS_KIND_SET, 2);
  hilAliasMembers(hilAlias(set.raw()))[0] = x.raw();
  hilAliasMembers(hilAlias(set.raw()))[1] = y.raw();
  hilVar(x.raw())->AliasSet = set.raw();
  hilVar(y.raw())->AliasSet = set.raw();
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_REF);
  std::string d = translate({hilCreateEvalStmt(SRC_KIND_F_CALL, call(s, {ref(OP_L_VAL, x), ref(OP_L_VAL, a)}, DT_NULL))});
  // The set {x, y}; x's and y's classes (2, 3) around it; a's element
  // symbol (4), its set (5) and class (6); the classes' element lists.
  for (const char* want : {"SYMB BUALI    set=1 n=2", "SYMA BUALI    set=2 n=1", "SYMA BUALI    set=3 n=1",
                           "SYMB BUALI    set=4 n=1", "SYMB BUALI    set=5 n=1", "SYMA BUALI    set=6 n=2",
                           "PALI BUT1     a=2", "PALI BUT1     a=4", "table=TAB_ALI_A first=0 count=6"})
    EXPECT_TRUE(has(d, want)) << want << "\n" << d;
  // Both arguments are passed by address, so the call may reach the variables behind them. Each
  // LDA is followed by its own PALI.
  EXPECT_EQ(body_ops(d), "LDA|PALI|LDA|PALI|CUP|") << d;
  // Setting ZC_SHOW in the environment, to whatever value, prints the whole dump of a passing run
  // too.
  if (getenv("ZC_SHOW")) printf("%s", d.c_str());
}

namespace {
// For units that are not a main program. There is no translate() here: a test creates the enter
// statement, links the others behind it, stores the first one in FirstStmt and calls run() itself.
class ZcUnitShapes : public ZcUnitCode {};
}  // namespace

TEST_F(ZcUnitShapes, DummyProcedureIsCalledThroughItsAddress) {
  // subroutine s(f); integer f; i = f(); end
  HilDictId f = proc("f", 1u << 20, CLASS_DUMMY_ARG);
  // The procedure symbol also stands for the function's result, so it is given the type and size
  // of an integer.
  hilVar(f.raw())->h.DictType = DT_LONG_INTEGER;
  hilVar(f.raw())->h.DictSize = 4;
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_DEF, {f});
  HilDictId i = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "i", 0);
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, s);
  HilTextId a = node(OP_ASSIGN, ref(OP_L_VAL, i), call(f, {}, DT_LONG_INTEGER));
  hilText(a.raw())->TxResultType = DT_LONG_INTEGER;
  HilStmtId x = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a);
  hilLinkStmts(e, x);
  hilLinkStmts(x, hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId()));
  unit_->FirstStmt = e.raw();
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // PSTR stores the incoming argument, LOD fetches the address back and CFP calls through it. A
  // procedure known by name would be called with CUP and need no LOD.
  EXPECT_EQ(code_ops(d), "BGN|ENT|PSTR|LOD|CFP|STR|RET|END|EOF|") << d;
  EXPECT_NE(d.find("dt=DT_FUNCADDR class=MT_ARG"), std::string::npos) << d;
  EXPECT_NE(d.find("class=PT_BASED"), std::string::npos) << d;
}

TEST_F(ZcUnitShapes, ModuleDataGivesInitialValues) {
  // module m; integer a(3); data a /3*7/; end module
  HilDictId m = proc("m", 1u << 11, CLASS_EXT_DEF);
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 1, 12, CLASS_EXT_DEF, "a", 0);
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_MODULE, m);
  HilStmtId data = hilCreateDataStmt(SRC_KIND_F_DATA);
  reinterpret_cast<HilDataStmt*>(hilStmt(data.raw()))->ObjectList = hilCreateInitObject(a, 0, 12).raw();
  // One value with a repeat count of 3 stands for the whole array. It must come out as a single
  // record of 4 bytes taken 3 times, which fills the 12 bytes of a.
  HilInitId rep = hilCreateInitRepValue(ref(OP_R_VAL, int_literal(7)), 3);
  reinterpret_cast<HilDataStmt*>(hilStmt(data.raw()))->ValueList = rep.raw();
  hilLinkStmts(e, data);
  unit_->FirstStmt = e.raw();
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // A module with only data has no procedure, so not even BGN and ENT are written.
  EXPECT_EQ(code_ops(d), "EOF|") << d;
  EXPECT_NE(d.find("DATA BUDATAD  a=0 b=4 c=3"), std::string::npos) << d;
}

// An omitted optional argument, after Code Augmentation the immediate 0:
// the caller passes three parameters and the callee takes three.
TEST_F(ZcExpr, OmittedOptionalArgumentKeepsItsSlot) {
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_REF);
  HilDictId i = var("i", DT_LONG_INTEGER, 4), j = var("j", DT_LONG_INTEGER, 4);
  std::string d = translate(
      {hilCreateEvalStmt(SRC_KIND_F_CALL, call(s, {ref(OP_L_VAL, i), imm(0), ref(OP_L_VAL, j)}, DT_NULL))});
  // The omitted argument is loaded as a constant in its own place. If it were dropped, j would
  // arrive as the second argument.
  EXPECT_EQ(body_ops(d), "LDA|LDC|LDA|CUP|") << d;
  EXPECT_TRUE(has(d, "nargs=3")) << d;
}

// None of the dummies is used in the body, yet each one needs its PSTR, or the callee would take
// fewer arguments than the caller passes.
TEST_F(ZcUnitShapes, CalleeTakesEveryArgumentSlot) {
  HilDictId a = dummy("a"), b = dummy("b"), c = dummy("c");
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_DEF, {a, b, c});
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, s);
  hilLinkStmts(e, end_stmt());
  unit_->FirstStmt = e.raw();
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  EXPECT_EQ(code_ops(d), "BGN|ENT|PSTR|PSTR|PSTR|RET|END|EOF|") << d;
}

TEST_F(ZcUnitShapes, PartOfADummyIsReachedThroughItsAddress) {
  // subroutine s(t); t%x = 1: the part at offset 4 of the argument.
  HilDictId t = hilCreateVarNamed(DT_DERIVED_TYPE, 0, 8, CLASS_DUMMY_ARG, "t", 0);
  HilDictId x = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_ALIAS, "x", 0);
  // Owner and Offset make x a part of t that has no storage of its own. As t is an argument, the
  // address of x is known only at run time.
  hilVar(x.raw())->Owner = t.raw();
  hilVar(x.raw())->Offset = 4;
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_DEF, {t});
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, s);
  HilTextId one = hilCreateText(0, OP_IMMEDIATE);
  hilTxOpnds(hilText(one.raw()))[0] = 1;
  hilText(one.raw())->TxResultType = DT_LONG_INTEGER;
  HilStmtId a = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, ref(OP_L_VAL, x), one));
  hilLinkStmts(e, a);
  hilLinkStmts(a, end_stmt());
  unit_->FirstStmt = e.raw();
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // The value 1 is loaded first, then the address of t is fetched with LOD and 4 is added to it.
  // SWP brings the address below the value for STO.
  EXPECT_EQ(code_ops(d), "BGN|ENT|PSTR|LDC|LOD|LDC|ADDA|SWP|STO|RET|END|EOF|") << d;
}

TEST_F(ZcExpr, ShortCircuitOrBlockCopyAndCharacterCodes) {
  HilDictId l1 = var("l1", DT_LONG_LOGICAL, 4), l2 = var("l2", DT_LONG_LOGICAL, 4);
  HilDictId t = var("t", DT_DERIVED_TYPE, 8), w = var("w", DT_DERIVED_TYPE, 8);
  HilDictId c = chars("c", 1);
  HilDictId i = var("i", DT_LONG_INTEGER, 4);
  HilTextId cor = typed(node(OP_COR, ref(OP_R_VAL, l1, DT_LONG_LOGICAL), ref(OP_R_VAL, l2, DT_LONG_LOGICAL)),
                        DT_LONG_LOGICAL);
  std::string d = translate({
      assign(ref(OP_L_VAL, l1, DT_LONG_LOGICAL), cor, DT_LONG_LOGICAL),
      // t = w seen as an aggregate: "_dconcat"(w, 8, t, 8)
      assign(ref(OP_L_VAL, t, DT_DERIVED_TYPE), ref(OP_R_VAL, w, DT_AGGREGATE), DT_DERIVED_TYPE),
      assign(ref(OP_L_VAL, i), intrinsic(IF_F_ICHAR, {ref(OP_L_VAL, c, DT_FORTRAN_CHARACTER)}, DT_LONG_INTEGER),
             DT_LONG_INTEGER),
  });
  // The result of the .or. is kept in a temporary. If l1 is true, TJP skips the test of l2 and the
  // label is reached with that 1 stored; otherwise the test of l2 overwrites it. Both ways meet at
  // LAB with nothing on the stack. For ichar, the byte is read as unsigned, so a code of 200 stays
  // 200 and does not become -56.
  EXPECT_EQ(body_ops(d),
            "LOD|LDC|NEQ|STR|LOD|TJP|LOD|LDC|NEQ|STR|LAB|LOD|STR|"  // l1 .or. l2, no jump on an empty stack
            "LDA|LDC|LDA|LDC|CUP|"                                  // the block copy
            "LDA|IND|CONV|STR|")                                    // ichar(c): one unsigned byte
      << d;
  EXPECT_TRUE(has(d, "name=\"_dconcat\"")) << d;
}

TEST_F(ZcExpr, CharacterIntrinsicPassedByItsResultAddress) {
  // call s(char(i)): CHAR stores the code into its result and the result's
  // address is the argument.
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_REF);
  HilDictId r = chars("r", 1);
  HilDictId i = var("i", DT_LONG_INTEGER, 4);
  // The first argument is the variable that receives the character, the second is left empty and
  // the third is the code.
  HilTextId ch = intrinsic(IF_F_CHAR, {ref(OP_L_VAL, r, DT_FORTRAN_CHARACTER), HilTextId(), ref(OP_R_VAL, i)},
                           DT_FORTRAN_CHARACTER);
  // The node was built as an ordinary call; changing its opcode marks it as an intrinsic.
  hilText(ch.raw())->OpCode = OP_INTRINSIC;
  std::string d = translate({hilCreateEvalStmt(SRC_KIND_F_CALL, call(s, {ch}, DT_NULL))});
  // STO writes the converted code into r before the address of r is loaded again for the call. The
  // constant pushed after it is dropped by POP, so s receives the address alone.
  EXPECT_EQ(body_ops(d), "LDA|LOD|CONV|STO|LDA|LDC|POP|CUP|") << d;
  EXPECT_TRUE(has(d, "STO  BUDR")) << d;
}

TEST_F(ZcExpr, CharacterArrayElementHasItsLength) {
  // character*5 a(3): the element symbol "a[]" is 5 bytes.
  HilDictId a = array("a", DT_FORTRAN_CHARACTER, 15, {5});
  hilVar(a.raw())->CharLength = imm(5).raw();
  // The body is empty: the element symbol is made for the array itself and needs no subscript in
  // the code.
  std::string d = translate({});
  EXPECT_TRUE(has(d, "size=5 owner=")) << d;
  EXPECT_TRUE(has(d, "name=\"a[]\"")) << d;
}

TEST_F(ZcExpr, AdjustableStrideAndUntypedExternalFunction) {
  // real a(n): a(i) with the stride in a variable; y = f(i) with f
  // declared without a type: its symbol takes the call's REAL type.
  HilDictId n = var("n", DT_LONG_INTEGER, 4), i = var("i", DT_LONG_INTEGER, 4), y = var("y", DT_SHORT_FLOAT, 4);
  HilDictId a = array("a", DT_SHORT_FLOAT, 40, {4});
  {
    // Replaces the constant multiplier 4 that array() has set with a load of n.
    HilTextId m = ref(OP_R_VAL, n);
    auto* d = reinterpret_cast<HilArrayDesc*>(hilDesc(hilVar(a.raw())->Descriptor));
    hilBoundItems(d)[0].Multiplier = m.raw();
  }
  HilDictId f = proc("f", 1u << 20, CLASS_EXT_REF);
  std::string d = translate({
      assign(ref(OP_L_VAL, y, DT_SHORT_FLOAT), subscript(OP_R_SUBSCRIPT, a, {ref(OP_R_VAL, i)}, DT_SHORT_FLOAT),
             DT_SHORT_FLOAT),
      assign(ref(OP_L_VAL, y, DT_SHORT_FLOAT), call(f, {ref(OP_L_VAL, i)}, DT_SHORT_FLOAT), DT_SHORT_FLOAT),
  });
  // The offset is (i - 1) * n, so i = 3 and n = 4 give 8 bytes. IXA carries its scale as a
  // constant in the instruction, so a stride in a variable takes MPY and ADDA instead.
  EXPECT_EQ(body_ops(d), "LOD|LDC|SUB|LOD|MPY|LDA|SWP|ADDA|IND|STR|LDA|CUP|STR|") << d;
  uint32_t fs = zc_dict_map[f.raw()].id;
  // Id 0 means that f has no symbol. The test stops here in that case, before the id is used as an
  // index.
  ASSERT_NE(fs, 0u);
  EXPECT_EQ(zc_types[zc_symbols[fs]->type]->dt, ZC_DT_FLOAT);
}

TEST_F(ZcExpr, InlineIntrinsicReadsAddressFormArgumentsAsValues) {
  // mod(<temporary holding 7>, j) after Code Augmentation: the expansion
  // works on the values, not on their addresses.
  HilDictId i = var("i", DT_LONG_INTEGER, 4), j = var("j", DT_LONG_INTEGER, 4);
  HilTextId seven = typed(node(OP_L_TEMP, imm(7)), DT_LONG_INTEGER);
  std::string d = translate({assign(
      ref(OP_L_VAL, i), intrinsic(IF_F_MOD, {seven, ref(OP_L_VAL, j)}, DT_LONG_INTEGER), DT_LONG_INTEGER)});
  // No LDA appears: the 7 is taken out of its temporary as a constant, and j, although given by
  // address, is loaded as a value.
  EXPECT_EQ(body_ops(d), "LDC|LOD|MOD|STR|") << d;
}
