// Units built with the HIL constructors, translated into Z-code and read
// back through the stream dump: the program, module, ENTRY and contained
// procedure shapes of the unit translation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "zcode_unit_fixture.h"
#include "hil/hilenums.h"
#include "zcode/zcdump.h"
#include "zcode/zceval.h"
#include "zcode/zcintr.h"
#include "zcode/zcode.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

namespace fs = std::filesystem;


// Builds small HIL units by hand, translates them and checks the Z-code that comes out. A test
// first makes the dictionary entries, then the statements, links them in order and sets the unit's
// FirstStmt; only then may it call run, which opens, translates, finishes and dumps the streams.
// The checks look for zero dump problems, for the exact opcode sequence of the code stream and for
// selected record texts. Symbol and literal ids in those texts follow the order of translation, so
// an entry added to a test shifts the ids after it.
TEST_F(ZcUnitCode, MainProgramWritesBeginEntryLabelsAndEnd) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, m);
  HilStmtId l = hilCreateLabelStmt(SRC_KIND_F_CONTINUE, hilCreateName("10"));
  HilStmtId x = end_stmt();
  hilLinkStmts(e, l);
  hilLinkStmts(l, x);
  unit_->FirstStmt = e.raw();
  line(l, 3);
  line(x, 4);
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // A LOC comes only before the two statements that were given a line; the ENTER statement has
  // none set and gets no LOC.
  EXPECT_EQ(code_ops(d), "BGN|ENT|LOC|LAB|LOC|RET|END|EOF|") << d;
  for (const char* want : {"BGN  BUT      t=1", "name=\"main\"", "LOC  BU5      a=2 b=3 c=0 d=0 e=5",
                           "LOC  BU5      a=3 b=4 c=0 d=0 e=3", "LAB  BULAB    label=1"})
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
  // Labels are numbered from 1 in the translation; the source label "10" does not set the number.
  EXPECT_EQ(zc_highest_label, 1u);
}

// A module's variables must reach the symbol records although no procedure is generated: the code
// stream has neither BGN nor ENT, just its EOF.
TEST_F(ZcUnitCode, ModuleHasSymbolsButNoCode) {
  HilDictId m = proc("m", 1u << 11, CLASS_EXT_DEF);
  // No statement refers to v; being in the dictionary is enough for it to get a symbol.
  HilDictId v = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_STATIC, "v", 0);
  (void)v;
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_MODULE, m);
  unit_->FirstStmt = e.raw();
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  EXPECT_EQ(code_ops(d), "EOF|") << d;
  EXPECT_NE(d.find("name=\"v\""), std::string::npos) << d;
  // The module's own entry gets no symbol, unlike a procedure's.
  EXPECT_EQ(d.find("name=\"m\""), std::string::npos) << d;
}

// Two entry points share one body, so the body needs one place to find each argument address,
// whichever entry was called.
TEST_F(ZcUnitCode, EntryPointsCopyTheirArgumentAddresses) {
  // The same two entries go into both argument lists; that makes s and t name the same dummies.
  HilDictId a = dummy("a"), b = dummy("b");
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_DEF, {a, b});
  HilDictId t = proc("t", kIsEntry, CLASS_EXT_DEF, {a, b});
  HilStmtId e1 = hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, s);
  HilStmtId e2 = hilCreateEnterStmt(SRC_KIND_F_ENTRY, t);
  HilStmtId x = end_stmt();
  hilLinkStmts(e1, e2);
  hilLinkStmts(e2, x);
  // The ENTRY statement is reachable in two ways, both set here: in statement order, and through
  // the NextEntry chain that starts at the first ENTER statement.
  reinterpret_cast<HilEnterStmt*>(hilStmt(e1.raw()))->NextEntry = e2.raw();
  unit_->FirstStmt = e1.raw();
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // Each prologue takes its two parameters (PSTR PSTR) and copies both addresses to the shared
  // symbols (LOD STR twice). The UJP takes s over the prologue of t to the LAB where the common
  // body starts; without it s would run into the second ENT.
  EXPECT_EQ(code_ops(d),
            "BGN|ENT|PSTR|PSTR|LOD|STR|LOD|STR|UJP|ENT|PSTR|PSTR|LOD|STR|LOD|STR|LAB|RET|END|EOF|")
      << d;
  // Each entry has parameter symbols of its own, prefixed with its name, while the address symbol
  // ".a" is shared and static.
  for (const char* want : {"name=\"s(PARM).a\"", "name=\"s(PARM).b\"", "name=\"t(PARM).a\"",
                           "name=\"t(PARM).b\"", "name=\".a\"", "class=MT_STATIC",
                           // The address symbol of a belongs to s (symbol 5).
                           "id=1 size=4 owner=5 flags1=2147483648 flags2=1610612736 dt=DT_ADDRESS"})
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
}

// Label numbers belong to a procedure: the contained one starts again at 1 and its own DEF record
// carries the count.
TEST_F(ZcUnitCode, ContainedProcedureRewritesItsLabelCount) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  HilDictId c = proc("c", kIsSubroutine | kIsInternal, CLASS_STATIC);
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, m);
  HilStmtId x = end_stmt();
  hilLinkStmts(e, x);
  HilStmtId ce = hilCreateEnterStmt(SRC_KIND_F_INTERNAL_SUBROUTINE, c);
  HilStmtId l1 = hilCreateLabelStmt(SRC_KIND_F_CONTINUE, hilCreateName("10"));
  HilStmtId l2 = hilCreateLabelStmt(SRC_KIND_F_CONTINUE, hilCreateName("20"));
  HilStmtId cx = end_stmt();
  hilLinkStmts(ce, l1);
  hilLinkStmts(l1, l2);
  hilLinkStmts(l2, cx);
  // The contained procedure is a separate statement chain, hung on the host's ENTER statement and
  // not linked after the host's END.
  reinterpret_cast<HilEnterStmt*>(hilStmt(e.raw()))->ChildProc = ce.raw();
  unit_->FirstStmt = e.raw();
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // The host is finished with RET and END before the contained ENT begins, and the single BGN
  // serves both.
  EXPECT_EQ(code_ops(d), "BGN|ENT|RET|END|ENT|LEX|LAB|LAB|RET|END|EOF|") << d;
  // The DEF of the contained procedure (symbol 2, after "main") carries
  // its two labels, which restart at 1.
  EXPECT_NE(d.find("LEX  BU2      a=0 b=1"), std::string::npos) << d;
  // The two labels are 10 and 20 of c; first=2 is the symbol number of c, not a label number.
  EXPECT_NE(d.find("DEF  BU3      table=TAB_LAB first=2 count=2"), std::string::npos) << d;
  EXPECT_NE(d.find("LAB  BULAB    label=1"), std::string::npos) << d;
  EXPECT_NE(d.find("LAB  BULAB    label=2"), std::string::npos) << d;
}

// Asking for a statement's label again must give the same number, since jumps and the label itself
// ask separately.
TEST_F(ZcUnitCode, LabelMapGivesOneLabelPerStatement) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, m);
  HilStmtId n = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  hilLinkStmts(e, n);
  unit_->FirstStmt = e.raw();
  int problems = -1;
  // The dump is not looked at; the run is needed to set up the label map.
  run(&problems);
  // After the unit the map stays for its statements.
  LABEL_PAIR a = hw_stmt_label(n), b = hw_stmt_label(n), c = hw_stmt_label(HilStmtId());
  EXPECT_EQ(a.label, b.label);
  EXPECT_EQ(a.flags, ZC_GENERAL_LAB);
  // A null statement id gets a fresh label. It is just one above a, which shows that the second
  // request for n used up no number; otherwise this would be a.label + 2.
  EXPECT_EQ(c.label, a.label + 1);
}


// Initial values come from three sources: a list of values, a repeated value and a variable's own
// InitialValue. All of them must end up as DATA records.
TEST_F(ZcUnitCode, DataStatementsWriteDataRecords) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  // Twelve bytes are three 4-byte elements, which matches the three values below.
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 1, 12, CLASS_STATIC, "a", 0);
  HilDictId b = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 20, CLASS_STATIC, "b", 0);
  // data a /1, 2, 3/
  HilStmtId d1 = hilCreateDataStmt(SRC_KIND_F_DATA);
  reinterpret_cast<HilDataStmt*>(hilStmt(d1.raw()))->ObjectList = hilCreateInitObject(a, 0, 12).raw();
  HilInitId v1 = hilCreateInitValue(ref(OP_R_VAL, int_literal(1)));
  HilInitId v2 = hilCreateInitValue(ref(OP_R_VAL, int_literal(2)));
  HilInitId v3 = hilCreateInitValue(ref(OP_R_VAL, int_literal(3)));
  // Values are consumed along the Next chain, so the links and not the order of creation decide
  // which element gets which value.
  hilInitEntry(v1.raw())->Next = v2.raw();
  hilInitEntry(v2.raw())->Next = v3.raw();
  reinterpret_cast<HilDataStmt*>(hilStmt(d1.raw()))->ValueList = v1.raw();
  // data a /3*7/
  HilStmtId d2 = hilCreateDataStmt(SRC_KIND_F_DATA);
  reinterpret_cast<HilDataStmt*>(hilStmt(d2.raw()))->ObjectList = hilCreateInitObject(a, 0, 12).raw();
  reinterpret_cast<HilDataStmt*>(hilStmt(d2.raw()))->ValueList =
      hilCreateInitRepValue(ref(OP_R_VAL, int_literal(7)), 3).raw();
  // b's initial value: a 20-byte character literal, in the string pool.
  const char text[] = "twenty characters!!!";
  // The length is given as 20, so the terminator of the C array stays out of the literal.
  HilDictId lit = hilCreateLiteral(DT_FORTRAN_CHARACTER, 20, HilNameId(), text);
  hilVar(b.raw())->InitialValue = hilCreateInitValue(ref(OP_R_VAL, lit, DT_FORTRAN_CHARACTER)).raw();
  program(unit_, m, {d1, d2});
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // In these records a is the byte offset, b the element size, c the repeat count, d the symbol
  // and e the value. The list gives three records at offsets 0, 4 and 8; 3*7 gives one record with
  // c=3. The text is literal 5, after 1, 2, 3 and 7.
  for (const char* want : {"DATA BUDATAD  a=0 b=4 c=1 d=2 t=0 e=1 ", "DATA BUDATAD  a=4 b=4 c=1 d=2 t=0 e=2 ",
                           "DATA BUDATAD  a=8 b=4 c=1 d=2 t=0 e=3 ", "DATA BUDATAD  a=0 b=4 c=3 d=2 t=0 e=7 ",
                           "DATA BUDATAD  a=0 b=20 c=1 d=3 t=13 ", "LIT  BULIT    id=5 len=20 count=1 dt=DT_AGGR"})
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
  // Both objects are marked as initialized.
  EXPECT_NE(d.find("id=2 size=12 owner=0 flags1=3221225472"), std::string::npos) << d;
}

// With an empty program body, all symbols and literals checked here come from walking the
// dictionary alone.
TEST_F(ZcUnitCode, DictionaryOrderPaddingAndLiterals) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  // A member listed before its block is translated after it.
  HilDictId member = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_ALIAS, "x", 0);
  HilDictId block = hilCreateVarNamed(DT_COMMON, 0, 8, CLASS_EXT_MDEF, "blk", 0);
  // The owner link decides the order: the block becomes symbol 2 and the member symbol 3 with
  // owner=2 and offset=4, although the member was created first.
  hilVar(member.raw())->Owner = block.raw();
  hilVar(member.raw())->Offset = 4;
  // A padded REAL*8 scalar: an outer aggregate of 16 bytes and the REAL inside.
  HilDictId r = hilCreateVarNamed(DT_LONG_FLOAT, 0, 16, CLASS_STATIC, "r", 0);
  hilVar(r.raw())->Flags |= HV_IsPadded;
  // Little-endian 9; the 4-byte literal below reads the first half of the same bytes and is 9 as
  // well.
  uint8_t eight[8] = {9, 0, 0, 0, 0, 0, 0, 0};
  hilCreateLiteral(DT_EXTENDED_INTEGER, 8, HilNameId(), eight);
  int_literal(7);
  // Equal value but another size: it keeps an entry of its own. The 8-byte literal is written as
  // BULIT with a length, the 4-byte ones in the short form BULIT0.
  hilCreateLiteral(DT_LONG_INTEGER, 4, HilNameId(), eight);
  program(unit_, m, {});
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  for (const char* want : {"id=2 size=8 owner=0 flags1=2147483648 flags2=1879048192 dt=DT_AGGR class=MT_EXT_MDEF",
                           "id=3 size=4 owner=2 offset=4", "name=\"x\"",
                           "id=4 size=16 owner=0 flags1=2147483648 flags2=1610612736 dt=DT_AGGR class=MT_STATIC",
                           "id=5 size=8 owner=4 offset=0", "LIT  BULIT    id=1 len=8 count=1 dt=DT_INTEGER access=LIT_READ v0=9",
                           "LIT  BULIT0   id=2 dt=DT_INTEGER v0=7", "LIT  BULIT0   id=3 dt=DT_INTEGER v0=9"})
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
}

// Symbols of external names outlive a unit. The test calls hw_unit twice between one zc_open and
// the checks, which run cannot do because it opens and finishes around a single unit.
TEST_F(ZcUnitCode, ExternalReferencedInTwoUnitsKeepsOneSymbol) {
  // Unit 1 calls q; unit 2 calls q and defines it as well.  Both name the
  // COMMON block /c/, which is one global.
  EXPECT_EQ(zc_open(ZC_FLAG_KEEP, "p.f90", unit_), 0);
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  // The reference is just a dictionary entry of class CLASS_EXT_REF; no statement has to use it
  // for q to get a symbol.
  HilDictId q0 = proc("q", kIsSubroutine, CLASS_EXT_REF);
  HilDictId c0 = hilCreateVarNamed(DT_COMMON, 0, 8, CLASS_EXT_MDEF, "c", 0);
  program(unit_, m, {});
  hw_unit(nullptr, unit_, 0, 0);
  // The ids must be saved now, because zc_dict_map is indexed by the entries of the current unit
  // and the second translation fills it again.
  uint32_t q1 = zc_dict_map[q0.raw()].id, c1 = zc_dict_map[c0.raw()].id;
  // Id 0 means no symbol; without this check two unmapped entries would compare equal below.
  ASSERT_NE(q1, 0u);
  HILCOM* first = unit_;
  HILCOM* second = hilInit(0, 0);
  // The HIL constructors build in the unit that hilComP points to, and unit_ must not go on
  // pointing to the released first unit. hilComP is set once more after the release, so the
  // entries below go into the second unit whatever hilRelease leaves there.
  hilComP = unit_ = second;
  hilRelease(first);
  hilComP = second;
  HilDictId q = proc("q", kIsSubroutine, CLASS_EXT_DEF);
  HilDictId c = hilCreateVarNamed(DT_COMMON, 0, 12, CLASS_EXT_MDEF, "c", 0);
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, q);
  hilLinkStmts(e, hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId()));
  second->FirstStmt = e.raw();
  hw_unit(nullptr, second, 0, 0);
  EXPECT_EQ(zc_dict_map[q.raw()].id, q1);
  // The definition changes the class of the existing symbol in place, so records that already use
  // its number remain valid.
  EXPECT_EQ(zc_symbols[q1]->storage_class, ZC_PT_EXT_EP);
  EXPECT_EQ(zc_dict_map[c.raw()].id, c1);
  EXPECT_EQ(zc_symbols[c1]->size, 12u);  // the larger of the two
}


TEST_F(ZcUnitCode, ExpressionStatementsCallsAndAssignments) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  HilDictId f = proc("f", 1u << 20, CLASS_EXT_REF);
  // The function's entry needs a type and a size, since the call leaves a value of that type.
  hilVar(f.raw())->h.DictType = DT_LONG_INTEGER;
  hilVar(f.raw())->h.DictSize = 4;
  HilDictId s = proc("s", kIsSubroutine, CLASS_EXT_REF);
  HilDictId i = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "i", 0);
  HilDictId j = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "j", 0);
  // f(i) as a statement: its value is dropped.
  HilStmtId s1 = hilCreateEvalStmt(SRC_KIND_F_CALL, call(f, {ref(OP_L_VAL, i)}, DT_LONG_INTEGER));
  // call s(i, <absent>, j): two parameters.
  HilStmtId s2 = hilCreateEvalStmt(SRC_KIND_F_CALL,
                                   call(s, {ref(OP_L_VAL, i), HilTextId(), ref(OP_L_VAL, j)}, DT_NULL));
  // i = (j = 5): the inner assignment leaves a copy of its value.
  HilTextId inner = node(OP_ASSIGN, ref(OP_L_VAL, j), hilCreateText(0, OP_IMMEDIATE));
  // An immediate keeps its value in operand 0 instead of pointing to a literal.
  hilTxOpnds(hilText(opnds_of(inner)[1]))[0] = 5;
  hilText(opnds_of(inner)[1])->TxResultType = DT_LONG_INTEGER;
  hilText(inner.raw())->TxResultType = DT_LONG_INTEGER;
  HilTextId outer = node(OP_ASSIGN, ref(OP_L_VAL, i), inner);
  HilStmtId s3 = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, outer);
  program(unit_, m, {s1, s2, s3});
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // LDA CUP POP is f(i) with its result dropped. LDA LDA CUP is the call of s, with no POP because
  // a subroutine leaves nothing. LDC DUP STR STR is i = (j = 5): the DUP keeps a 5 for i after the
  // first STR has used one for j.
  EXPECT_EQ(code_ops(d), "BGN|ENT|LDA|CUP|POP|LDA|LDA|CUP|LDC|DUP|STR|STR|RET|END|EOF|") << d;
  // The absent argument is not counted: three were given, nargs is 2. Symbols follow dictionary
  // order, with main as 1, f as 2 and s as 3.
  EXPECT_NE(d.find("CUP  BUCUPD   proc=3 nargs=2"), std::string::npos) << d;
  EXPECT_NE(d.find("CUP  BUCUPD   proc=2 nargs=1"), std::string::npos) << d;
}

// Each expression is made a statement of its own, so its value is unused and every sequence ends
// in POP.
TEST_F(ZcUnitCode, OperatorHandlers) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  HilDictId l1 = hilCreateVarNamed(DT_LONG_LOGICAL, 0, 4, CLASS_AUTO, "l1", 0);
  HilDictId l2 = hilCreateVarNamed(DT_LONG_LOGICAL, 0, 4, CLASS_AUTO, "l2", 0);
  HilDictId h = hilCreateVarNamed(DT_SHORT_INTEGER, 0, 2, CLASS_AUTO, "h", 0);
  HilDictId x = hilCreateVarNamed(DT_SHORT_FLOAT, 0, 4, CLASS_AUTO, "x", 0);
  HilDictId i = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "i", 0);
  // Sets the result type and hands the node back, so that it can be nested in a larger expression.
  auto typed = [](HilTextId t, uint32_t type) {
    hilText(t.raw())->TxResultType = (uint8_t)type;
    return t;
  };
  // Little-endian 0x3f000000, the single-precision 0.5.
  uint8_t half[4] = {0, 0, 0, 0x3f};
  HilDictId c05 = hilCreateLiteral(DT_SHORT_FLOAT, 4, HilNameId(), half);
  // l1 .AND. l2 (short-circuit)
  HilTextId cand = typed(node(OP_CAND, ref(OP_R_VAL, l1, DT_LONG_LOGICAL), ref(OP_R_VAL, l2, DT_LONG_LOGICAL)),
                         DT_LONG_LOGICAL);
  // h ** 2, x ** 0.5, i rem i
  HilTextId two = typed(hilCreateText(0, OP_IMMEDIATE), DT_LONG_INTEGER);
  hilTxOpnds(hilText(two.raw()))[0] = 2;
  HilTextId hexp = typed(node(OP_EXP, ref(OP_R_VAL, h, DT_SHORT_INTEGER), two), DT_SHORT_INTEGER);
  // h ** 20: past the exponents multiplied out in line
  HilTextId twenty = typed(hilCreateText(0, OP_IMMEDIATE), DT_LONG_INTEGER);
  hilTxOpnds(hilText(twenty.raw()))[0] = 20;
  HilTextId hexp20 = typed(node(OP_EXP, ref(OP_R_VAL, h, DT_SHORT_INTEGER), twenty), DT_SHORT_INTEGER);
  HilTextId xexp = typed(node(OP_EXP, ref(OP_R_VAL, x, DT_SHORT_FLOAT), ref(OP_R_VAL, c05, DT_SHORT_FLOAT)),
                         DT_SHORT_FLOAT);
  HilTextId rem = typed(node(OP_REM, ref(OP_R_VAL, i), ref(OP_R_VAL, i)), DT_LONG_INTEGER);
  program(unit_, m,
          {hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, cand), hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hexp),
           hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, hexp20), hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, xexp), hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, rem)});
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // The .AND. keeps its result in a temporary: l1 /= 0 is stored, and FJP skips the test of l2
  // when it is false. h ** 2 widens h, multiplies it by itself and narrows the result. For h ** 20
  // the widened base and the exponent are stored in temporaries, because the routine takes
  // addresses; x already has an address, so only 0.5 needs one.
  EXPECT_EQ(code_ops(d),
            "BGN|ENT|"
            "LOD|LDC|NEQ|STR|LOD|FJP|LOD|LDC|NEQ|STR|LAB|LOD|POP|"  // l1 .AND. l2
            "LOD|CONV|DUP|MPY|CONV|POP|"                            // h ** 2
            "LOD|CONV|STR|LDA|LDC|STR|LDA|CUP|CONV|POP|"            // h ** 20
            "LDA|LDC|STR|LDA|CUP|POP|"  // x ** 0.5: the literal through a temporary
            "LOD|LOD|MOD|POP|RET|END|EOF|")
      << d;
  for (const char* want : {"name=\"_fkrixpi\"", "name=\"_fkrsxps\"", "CONV BUT1     a=2 t=5"})
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
}

// Operators without a single matching opcode map to ZC_OP_UNK. OP_ADD is one of them although ADD
// records do occur in code streams, so UNK does not mean that an operator is unsupported.
TEST(ZcOpTable, OneRecordOperatorsMapToTheirOpcodes) {
  const struct {
    uint32_t hil;
    int zc;
  } rows[] = {{OP_MOD, ZC_OP_MOD}, {OP_REM, ZC_OP_MOD}, {OP_MUL, ZC_OP_MPY}, {OP_LE, ZC_OP_LEQ},
              {OP_INV, ZC_OP_COM}, {OP_ADD, ZC_OP_UNK}, {OP_LAST, ZC_OP_UNK}};
  for (const auto& r : rows) EXPECT_EQ(zc_op_map(r.hil), r.zc) << r.hil;
}

// Checks the whole control flow of a DO loop and a block IF, including the trip count worked out
// before the loop.
TEST_F(ZcUnitCode, CountedLoopAndIfElse) {
  HilDictId m = proc("p", kIsMain, CLASS_EXT_DEF);
  HilDictId i = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "i", 0);
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "a", 0);
  HilDictId b = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "b", 0);
  auto imm = [](int32_t v) {
    HilTextId t = hilCreateText(0, OP_IMMEDIATE);
    hilTxOpnds(hilText(t.raw()))[0] = (uint32_t)v;
    hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
    return t;
  };
  auto set = [&](HilDictId v, int32_t x) {
    return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, ref(OP_L_VAL, v), imm(x)));
  };
  // do i = 1, 10: a = 1; end do
  HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
  HilStmtId body = set(a, 1);
  // The loop is closed by an exit statement that names it: the body chain ends here and does not
  // link back to the loop.
  HilStmtId tail = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, loop);
  hilLinkStmts(body, tail);
  auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  l->IndexVar = ref(OP_L_VAL, i).raw();
  l->InitialVal = imm(1).raw();
  l->FinalVal = imm(10).raw();
  l->StepVal = imm(1).raw();
  l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  // The body hangs on the loop statement; only the loop itself goes into the program's statement
  // list.
  l->BodyStmts = body.raw();
  // if (a > b) then; b = 1; else; b = 2; end if
  HilTextId gt = node(OP_GT, ref(OP_R_VAL, a), ref(OP_R_VAL, b));
  hilText(gt.raw())->TxResultType = DT_LONG_LOGICAL;
  HilStmtId flow = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, gt, 1);
  HilStmtId then_s = set(b, 1), then_x = hilCreateExitStmt(SRC_KIND_F_ELSE, EXIT_KIND_LEAVE_FLOW, flow);
  HilStmtId else_s = set(b, 2), else_x = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, flow);
  hilLinkStmts(then_s, then_x);
  hilLinkStmts(else_s, else_x);
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(flow.raw()));
  f->Flags |= HF_IS_STRUCTURED;
  // The else branch is the default, and the then branch is the one case, taken when the condition
  // is not zero.
  f->DefaultStmt = else_s.raw();
  hilFlowCases(f)[0].CHOICE_KIND = CHOICE_KIND_NE;
  hilFlowCases(f)[0].TargetStmt = then_s.raw();
  program(unit_, m, {loop, flow});
  int problems = -1;
  std::string d = run(&problems);
  EXPECT_EQ(problems, 0) << d;
  // The trip count is (final - initial + step) / step, here (10 - 1 + 1) / 1 = 10, computed on the
  // stack while i gets its initial value. LEQ TJP skips a loop with no trips. After the body, i is
  // stepped and the count is decremented, and NEQ TJP goes back until it reaches 0, so i ends at
  // 11. In the IF, FJP goes to the else label and UJP passes over the else branch.
  EXPECT_EQ(code_ops(d),
            "BGN|ENT|"
            "LDC|LDC|LDC|DUP|STR|SUB|OVER|ADD|SWP|DIV|CONV|DUP|STR|LDC|LEQ|TJP|LAB|"
            "LDC|STR|LAB|LOD|LDC|ADD|STR|LOD|DEC|DUP|STR|LDC|NEQ|TJP|LAB|"
            "LOD|LOD|GRT|FJP|LDC|STR|UJP|LAB|LDC|STR|LAB|RET|END|EOF|")
      << d;
  // The trip count lives in a temporary of its own, so the loop's end does not depend on the value
  // of i.
  EXPECT_NE(d.find("name=\"tmp."), std::string::npos) << d;
}
