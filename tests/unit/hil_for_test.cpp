// The Fortran printer: output lines and continuations, names and renaming,
// the unit header, constants, expressions, the run-time I/O form, the
// statement trace and the quit after the source dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hil/hilfor.h"
#include "hil/hilforint.h"
#include "hil/hilutil.h"
#include "hil_fixture.h"

namespace {

// Builds small statement and expression trees by hand and compares the Fortran text printed for
// them. print() sends the whole unit through put_program_unit, while stmt_lines() and expr_text()
// call the printer's inner functions and pick the result out of the shared hilfor state, from its
// finished lines or the line still being built. That state outlives a call, so tests clear it
// between direct calls, and TearDown resets it before the unit is released. The short helpers
// build the operands and give them the result types that steer the printing.
class HilFor : public HilUnit {
 protected:
  void TearDown() override {
    hilfor_reset();
    HilUnit::TearDown();
  }
  // What put_program_unit writes.
  std::string print(int dump = 0, int quit = 0) {
    FILE* f = tmpfile();
    last_rc_ = put_program_unit(f, dump, 0, quit, 0);
    std::string out;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
  }
  // The lines that one statement prints, without the leading tab.
  std::vector<std::string> stmt_lines(HilStmtId s) {
    hilfor.lines.clear();
    // The highest index in use in each table is noted before printing. Tests that call
    // put_stmt_list directly run stmt_lines with an empty id first, just to have this done.
    for (int t = 0; t < (int)HIL_TABLE_LAST; ++t)
      hilfor.last[t] = (uint32_t)(hilComP->Tables[t].NextIndex - 1);
    put_stmt(s.raw());
    std::vector<std::string> out;
    for (const std::string& l : hilfor.lines) out.push_back(!l.empty() && l[0] == '\t' ? l.substr(1) : l);
    hilfor.lines.clear();
    return out;
  }
  // The text of one expression.
  std::string expr_text(HilTextId x) {
    begin_line();
    put_expr(x.raw());
    // The line is never ended, so its text is still in hilfor.line behind the leading tab. It is
    // cleared by hand, or it would run into the next expression.
    std::string text = hilfor.line.substr(1);
    hilfor.line.clear();
    return text;
  }
  HilDictId var(const char* name, uint32_t type = DT_LONG_INTEGER, uint32_t size = 4) {
    return hilCreateVarNamed(type, 0, size, CLASS_AUTO, name, 0);
  }
  HilTextId imm(int32_t v, uint32_t type = DT_LONG_INTEGER) {
    HilTextId t = hilCreateIntImm(v);
    hilText(t.raw())->TxResultType = (uint8_t)type;
    return t;
  }
  HilTextId rv(HilDictId v) { return ref(OP_R_VAL, v, hilDict(v.raw())->DictType); }
  HilTextId lv(HilDictId v) { return ref(OP_L_VAL, v, hilDict(v.raw())->DictType); }
  HilTextId call(uint32_t op, HilDictId fn, std::vector<HilTextId> args) {
    HilTextId t = hilCreateText((uint32_t)args.size(), op);
    hilTxOpnds(hilText(t.raw()))[0] = fn.raw();
    // The arguments follow four fixed operands, so argument 0 is operand 4; the function itself is
    // operand 0.
    for (size_t i = 0; i < args.size(); ++i) hilTxOpnds(hilText(t.raw()))[4 + i] = args[i].raw();
    return t;
  }
  HilDictId proc(const char* name, uint32_t flags, uint32_t args = 0) {
    HilDictId p = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_REF, name, 0);
    HilDescId d = hilCreateProcDesc(args);
    reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags = flags;
    hilVar(p.raw())->Descriptor = d.raw();
    return p;
  }
  int last_rc_ = -1;
};

// A line of `n` characters after the tab.
std::string filled(size_t n) {
  std::string s;
  // The running alphabet makes a character lost or doubled at a line break show up as a shift.
  for (size_t i = 0; i < n; ++i) s.push_back((char)('a' + i % 26));
  return s;
}

TEST_F(HilFor, LongLinesContinueAtColumn72) {
  std::string text = filled(100);
  begin_line();
  put_str(text.c_str());
  end_line();
  // The tab leads to column 8, so 65 characters fit up to column 72. Of the 100, the other 35 go
  // to a second line behind its six-column mark.
  ASSERT_EQ(hilfor.lines.size(), 2u);
  EXPECT_EQ(hilfor.lines[0], "\t" + text.substr(0, 65));  // columns 8 to 72
  EXPECT_EQ(hilfor.lines[1], "     &" + text.substr(65));
  EXPECT_EQ(hilfor.lines[1].size(), 6u + 35u);
  hilfor.lines.clear();
  // Ending exactly in column 72 leaves a continuation mark alone.
  begin_line();
  put_str(filled(65).c_str());
  end_line();
  // The continuation line is begun as soon as column 72 is filled, even though no text follows for
  // it.
  ASSERT_EQ(hilfor.lines.size(), 2u);
  EXPECT_EQ(hilfor.lines[1], "     &");
}

TEST_F(HilFor, AStatementOf7000CharactersPrintsWhole) {
  std::string text = filled(7000);
  testing::internal::CaptureStdout();
  begin_line();
  put_str(text.c_str());
  end_line();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no overflow report
  std::string joined = hilfor.lines[0].substr(1);
  // The pieces are joined after cutting off the six-column mark, with no assumption about how many
  // characters each line holds.
  for (size_t i = 1; i < hilfor.lines.size(); ++i) {
    ASSERT_EQ(hilfor.lines[i].compare(0, 6, "     &"), 0);
    joined += hilfor.lines[i].substr(6);
  }
  EXPECT_EQ(joined, text);
}

TEST_F(HilFor, ContinueAndBlankLinesPrintNothingButLabelsDo) {
  HilStmtId cont = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  EXPECT_TRUE(stmt_lines(cont).empty());
  begin_line();
  // A line that says nothing but CONTINUE is dropped even with leading blanks and in capitals, and
  // so is an empty line.
  put_str("  CONTINUE");
  end_line();
  begin_line();
  end_line();
  EXPECT_TRUE(hilfor.lines.empty());
  HilStmtId l = hilCreateLabelStmt(SRC_KIND_F_LABEL, hilCreateName("00100"));
  hilfor.lines.clear();
  put_stmt(l.raw());
  ASSERT_EQ(hilfor.lines.size(), 1u);
  EXPECT_EQ(hilfor.lines[0], "00100\tcontinue");
  hilfor.lines.clear();
  // A compiler-made label name makes a comment line.
  put_stmt(hilCreateLabelStmt(SRC_KIND_F_LABEL, hilCreateName("L_1")).raw());
  // The first letter of L_1 gives way to an exclamation mark in column 1, which Fortran reads as a
  // comment.
  EXPECT_EQ(hilfor.lines[0], "!_1\tcontinue");
}

TEST_F(HilFor, UnitHeaders) {
  HilDictId f = proc("F", HP_IS_FUNCTION);
  HilStmtId enter = hilCreateEnterStmt(SRC_KIND_F_FUNCTION, f);
  // The same statement prints as an entry through put_stmt and as the unit's first line through
  // put_unit_header. A function keeps its empty parentheses, while a subroutine without arguments
  // has none.
  EXPECT_EQ(stmt_lines(enter), std::vector<std::string>{"entry f()"});
  hilfor.lines.clear();
  put_unit_header(enter.raw(), 0);
  EXPECT_EQ(hilfor.lines[0], "\tfunction f()");
  hilfor.lines.clear();
  HilDictId s = proc("S", HP_IS_SUBROUTINE, 2);
  HilDictId a = var("A"), b = var("B");
  auto* d = reinterpret_cast<HilProcDesc*>(hilDesc(hilVar(s.raw())->Descriptor));
  hilArgList(d)[0].Argument = a.raw();
  hilArgList(d)[1].Argument = b.raw();
  put_unit_header(hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, s).raw(), 0);
  EXPECT_EQ(hilfor.lines[0], "\tsubroutine s(a,b)");
  hilfor.lines.clear();
  put_unit_header(hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, proc("T", HP_IS_SUBROUTINE)).raw(), 0);
  EXPECT_EQ(hilfor.lines[0], "\tsubroutine t");
}

TEST_F(HilFor, ClashingNamesPrintRenamedButTheUnitStaysAsItWas) {
  HilStmtId enter = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, proc("MAIN", 0));
  HilDictId x1 = var("X"), x2 = var("X");
  HilStmtId s1 = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(x1), imm(1)));
  HilStmtId s2 = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(x2), rv(x1)));
  hilLinkStmts(enter, s1);
  hilLinkStmts(s1, s2);
  hilComP->FirstStmt = enter.raw();
  // The counter is read before printing, because the expected name is built from it. If it stands
  // at 4, the first X prints as x_5 and the second stays x.
  uint32_t counter = hilAux()->UniqueNameCounter;
  std::string before = listing([] { PrtDictTable(); });
  std::string n = std::to_string(counter + 1);
  std::string out = print();
  EXPECT_NE(out.find("\tinteger*4 x_" + n + "\n\tinteger*4 x\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\tx_" + n + " = 1\n\tx = x_" + n + "\n"), std::string::npos) << out;
  // The new names exist during the print alone: the dictionary and the counter must both be back
  // as they were, or a second print would count on from there.
  EXPECT_EQ(listing([] { PrtDictTable(); }), before);
  EXPECT_EQ(hilAux()->UniqueNameCounter, counter);
  // A second print gives the same names.
  EXPECT_EQ(print(), out);
}

TEST_F(HilFor, Constants) {
  auto lit = [&](uint32_t type, const void* bytes, uint32_t size) {
    return expr_text(rv(hilCreateLiteral(type, size, HilNameId(), bytes)));
  };
  double d01 = 0.1, d1e10 = 1e10, d1e25 = 1e25, d25 = 2.5;
  float f100 = 100.0f, f25 = 2.5f, f1e10 = 1e10f;
  int64_t big = int64_t(1) << 40, neg8 = -3;
  // Just the high word of this value is set, so looking at the low 32 bits alone would give
  // .false. instead of .true.
  uint64_t true8 = uint64_t(1) << 40;
  // Doubles print with up to 20 significant digits, which brings out the binary value nearest to
  // 0.1. Text without an exponent gets d0 added, and in 1e25 the e itself becomes d.
  EXPECT_EQ(lit(DT_LONG_FLOAT, &d01, 8), "0.10000000000000000555d0");
  EXPECT_EQ(lit(DT_LONG_FLOAT, &d1e10, 8), "10000000000d0");
  EXPECT_EQ(lit(DT_LONG_FLOAT, &d1e25, 8), "1.0000000000000000906d+25");
  EXPECT_EQ(lit(DT_LONG_FLOAT, &d25, 8), "2.5d0");
  // A short float that would look like an integer gets a trailing point; one with a fraction or an
  // exponent is left as it is.
  EXPECT_EQ(lit(DT_SHORT_FLOAT, &f100, 4), "100.");
  EXPECT_EQ(lit(DT_SHORT_FLOAT, &f25, 4), "2.5");
  EXPECT_EQ(lit(DT_SHORT_FLOAT, &f1e10, 4), "1e+10");
  testing::internal::CaptureStdout();
  EXPECT_EQ(lit(DT_EXTENDED_INTEGER, &big, 8), "1099511627776");
  EXPECT_EQ(lit(DT_EXTENDED_INTEGER, &neg8, 8), "(-3)");
  EXPECT_EQ(lit(DT_EXTENDED_LOGICAL, &true8, 8), ".true.");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no internal error
  // The size 4 counts the characters without the terminator. A quote inside the text is doubled,
  // while a backslash and a newline come out as two-character escapes.
  EXPECT_EQ(lit(DT_FORTRAN_CHARACTER, "it's", 4), "'it''s'");
  EXPECT_EQ(lit(DT_FORTRAN_CHARACTER, "a\\b\n", 4), "'a\\\\b\\n'");
  float c[2] = {1.0f, -2.5f};
  EXPECT_EQ(lit(DT_SHORT_COMPLEX, c, 8), "(1.,-2.5)");
  EXPECT_EQ(expr_text(imm(-5)), "(-5)");
  EXPECT_EQ(expr_text(imm(1, DT_LONG_LOGICAL)), ".true.");
  uint8_t bytes[3] = {0x0a, 0xff, 0x00};
  begin_line();
  put_hex_string(bytes, 3);
  EXPECT_EQ(hilfor.line, "\tz'0aff00'");
  hilfor.line.clear();
}

TEST_F(HilFor, NegativeValuesInDataStatementsHaveNoParentheses) {
  HilDictId k = var("K");
  HilInitId obj = hilCreateInitObject(k, 0, 4);
  HilInitId val = hilCreateInitValue(imm(-5));
  HilStmtId data = hilCreateDataStmt(SRC_KIND_F_DATA);
  reinterpret_cast<HilDataStmt*>(hilStmt(data.raw()))->ObjectList = obj.raw();
  reinterpret_cast<HilDataStmt*>(hilStmt(data.raw()))->ValueList = val.raw();
  // The same constant -5 needs parentheses in an expression but must not have them between the
  // slashes of a data statement.
  EXPECT_EQ(stmt_lines(data), std::vector<std::string>{"data k /-5/"});
  HilStmtId set = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(k), imm(-5)));
  EXPECT_EQ(stmt_lines(set), std::vector<std::string>{"k = (-5)"});
}

TEST_F(HilFor, OperatorsTakeTheParenthesesThatPrecedenceNeeds) {
  HilDictId a = var("A", DT_SHORT_FLOAT), b = var("B", DT_SHORT_FLOAT), c = var("C", DT_SHORT_FLOAT);
  HilDictId p = var("P", DT_LONG_LOGICAL), q = var("Q", DT_LONG_LOGICAL);
  // Parentheses appear where the tree differs from the way Fortran would group the text. Fortran
  // groups ** from the right, so a ** b ** c needs none for its right-hand pair, but (a ** b) ** c
  // does. A left-hand subtraction keeps its parentheses although they change nothing. Logical
  // operands turn .eq. and .ne. into .eqv. and .neqv.
  struct Row {
    HilTextId x;
    const char* text;
  } rows[] = {
      {node(OP_SUB, rv(a), node(OP_ADD, rv(b), rv(c))), "a - (b + c)"},
      {node(OP_ADD, node(OP_ADD, rv(a), rv(b)), rv(c)), "a + b + c"},
      {node(OP_SUB, node(OP_SUB, rv(a), rv(b)), rv(c)), "(a - b) - c"},
      {node(OP_NEG, node(OP_EXP, rv(a), imm(2))), "-a ** 2"},
      {node(OP_EXP, rv(a), node(OP_NEG, rv(b))), "a ** (-b)"},
      {node(OP_EXP, rv(a), node(OP_EXP, rv(b), rv(c))), "a ** b ** c"},
      {node(OP_EXP, node(OP_EXP, rv(a), rv(b)), rv(c)), "(a ** b) ** c"},
      {node(OP_MUL, node(OP_ADD, rv(a), rv(b)), rv(c)), "(a + b) * c"},
      {node(OP_NOT, node(OP_EQ, rv(a), rv(b))), ".not.a .eq. b"},
      {node(OP_EQ, rv(p), rv(q)), "p .eqv. q"},
      {node(OP_NE, rv(p), rv(q)), "p .neqv. q"},
      {node(OP_AND, node(OP_OR, rv(p), rv(q)), rv(p)), "(p .or. q) .and. p"},
      {node(OP_MOD, rv(a), rv(b)), "mod(a,b)"},
      {node(OP_CONCAT, rv(a), rv(b)), "a // b"},
  };
  for (const Row& r : rows) EXPECT_EQ(expr_text(r.x), r.text);
}

TEST_F(HilFor, ConversionsAndCalls) {
  HilDictId x = var("X", DT_LONG_FLOAT, 8);
  HilTextId conv = node(OP_CONV, rv(x));
  hilText(conv.raw())->TxResultType = DT_LONG_INTEGER;
  EXPECT_EQ(expr_text(conv), "int(x)");
  HilTextId toreal = node(OP_CONV, rv(x));
  hilText(toreal.raw())->TxResultType = DT_SHORT_FLOAT;
  EXPECT_EQ(expr_text(toreal), "real(x)");
  // A variable with this name hides the function int in the unit, so the same conversion has to
  // print under another name, idint.
  var("int");
  EXPECT_EQ(expr_text(conv), "idint(x)");
  HilDictId sub = proc("SUB", HP_IS_SUBROUTINE, 2);
  // A plain constant passed to a call prints as %val(2), while the address of x prints simply as
  // x. The intrinsic below takes its constant without %val. With no arguments the parentheses
  // disappear as well.
  HilStmtId c = hilCreateEvalStmt(SRC_KIND_F_CALL, call(OP_CALL, sub, {lv(x), imm(2)}));
  EXPECT_EQ(stmt_lines(c), std::vector<std::string>{"call SUB(x,%val(2))"});
  HilStmtId bare = hilCreateEvalStmt(SRC_KIND_F_CALL, call(OP_CALL, sub, {}));
  EXPECT_EQ(stmt_lines(bare), std::vector<std::string>{"call sub"});
  HilDictId fn = var("max0");
  EXPECT_EQ(expr_text(call(OP_INTRINSIC, fn, {lv(x), imm(2)})), "max0(x,2)");
}

TEST_F(HilFor, ALocalVariableNamedLocTakesAddressesThroughLoc) {
  hilComP->FirstStmt = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, proc("MAIN", 0)).raw();
  HilDictId p = var("P"), y = var("Y"), loc = var("loc");
  (void)loc;
  // An OP_L_VAL on the right-hand side stands for the address of y, which normally prints through
  // loc. Here the local variable hides that name, so the printer uses a function of its own.
  HilStmtId set = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(p), lv(y)));
  hilLinkStmts(HilStmtId(hilComP->FirstStmt), set);
  std::string out = print();
  EXPECT_NE(out.find("\tinteger _loc\n\tp = _loc(y)\n"), std::string::npos) << out;
  // The extra function follows the whole unit, where the variable loc is out of scope and the real
  // loc can be reached again.
  const char* tail = "\tfunction _loc(arg)\n\tinteger _loc\n\tinteger arg\n\t_loc=loc(arg)\n\treturn\n\tend\n";
  EXPECT_EQ(out.substr(out.size() - strlen(tail)), tail);
}

TEST_F(HilFor, ListDirectedPrintPutsACommaBeforeItsItems) {
  HilDictId x = var("X");
  HilStmtId io = hilCreateIOStmt(SRC_KIND_F_PRINT, IO_KIND_LIST_EXT, 1, 0);
  HilTextId item = rv(x);
  hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(io.raw())))[0] = item.raw();
  EXPECT_EQ(stmt_lines(io), std::vector<std::string>{"print  * ,x"});
  HilStmtId rewind = hilCreateIOStmt(SRC_KIND_F_REWIND, IO_KIND_LAST, 0, 0);
  EXPECT_EQ(stmt_lines(rewind), std::vector<std::string>{"rewind "});
}

TEST_F(HilFor, AnItemListOfStatementsPrintsIntoItsOpeningStatement) {
  HilDictId x = var("X"), i = var("I");
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 1, 12, CLASS_AUTO, "A", 0);
  // size is the number of words in the statement's tail and start the place where the items begin.
  // The opening statement has four words and start 4, so it holds specifiers and no items.
  auto io = [&](uint32_t kind, uint32_t size, uint32_t start, std::vector<uint32_t> words) {
    HilStmtId s = hilCreateIOStmt(SRC_KIND_F_WRITE, kind, size, start);
    uint32_t* w = hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(s.raw())));
    for (size_t k = 0; k < words.size(); ++k) w[k] = words[k];
    return s;
  };
  HilTextId unit = imm(6), item_x = rv(x);
  HilTextId elem = hilCreateText(1, OP_R_SUBSCRIPT);
  HilTextId index = rv(i);
  hilTxOpnds(hilText(elem.raw()))[0] = a.raw();
  hilTxOpnds(hilText(elem.raw()))[4] = index.raw();
  HilStmtId open = io(IO_KIND_LIST_EXT_INIT, 4, 4, {IO_KEYWORD_UNIT, unit.raw(), IO_KEYWORD_FMT_EXPR, 0});
  HilStmtId one = io(IO_KIND_LIST_EXT, 1, 0, {item_x.raw()});
  HilStmtId inner = io(IO_KIND_LIST_EXT, 1, 0, {elem.raw()});
  // The operands are made before the loop's entry is fetched, so no entry pointer is held while
  // new entries are created.
  HilTextId iv = lv(i), lo = imm(1), hi = imm(3);
  HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
  auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  l->IndexVar = iv.raw();
  l->InitialVal = lo.raw();
  l->FinalVal = hi.raw();
  l->BodyStmts = inner.raw();
  HilStmtId close = io(IO_KIND_LIST_EXT_TERM, 0, 0, {});
  HilStmtId after = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(x), imm(2)));
  HilStmtId list[] = {open, one, loop, close, after};
  // inner stays out of this chain; the printer reaches it through the loop's BodyStmts.
  for (int k = 0; k + 1 < 5; ++k) hilLinkStmts(list[k], list[k + 1]);
  stmt_lines(HilStmtId());  // the table snapshot
  put_stmt_list(open.raw());
  // The loop turns into an implied do, and the separate statements become one line. After the
  // closing statement in_io_list has to be off, or the assignment would be printed into the list.
  std::vector<std::string> want = {"\twrite(unit=6,fmt=*)x,(a(i),i=1,3)", "\tx = 2"};
  EXPECT_EQ(hilfor.lines, want);
  EXPECT_FALSE(hilfor.in_io_list);
}

TEST_F(HilFor, RunTimeIOCallsPrintAsOneStatement) {
  hilComP->UnitOptions[5] |= 0x04;  // asti_f77stdio
  const uint32_t io_flags = HP_IS_IO_ROUTINE | HP_IS_FUNCTION;
  HilDictId begin = proc("_qvfBeginIO", io_flags, 7), item = proc("_qvfWrite4", io_flags, 4),
            end = proc("_qvfEndIO", io_flags, 1);
  HilDictId h = var("__qrlHIOC_1"), rc = var("__qrlIO_RETURN_CODE_1"), x = var("X"), y = var("Y");
  auto eval = [&](HilDictId lhs, HilTextId rhs) {
    return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(lhs), rhs));
  };
  HilStmtId s1 = eval(h, call(OP_CALL, begin, {imm(5), imm(0x001), imm(0), imm(1 << 30), imm(0), imm(0), imm(0)}));
  HilStmtId s2 = eval(rc, call(OP_CALL, item, {rv(h), lv(x), imm(4), imm(0)}));
  HilStmtId s3 = eval(rc, call(OP_CALL, item, {rv(h), lv(y), imm(4), imm(0)}));
  HilStmtId s4 = eval(rc, call(OP_CALL, end, {rv(h)}));
  HilStmtId target = hilCreateLabelStmt(SRC_KIND_F_LABEL, hilCreateName("00200"));
  // The comparison of the return code with 1 prints as end=00200 inside the read and not as an if
  // statement of its own.
  HilStmtId branch = hilCreateFlowStmt(SRC_KIND_F_IF_LOGICAL, node(OP_EQ, rv(rc), imm(1)), 1);
  hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(branch.raw())))[0].TargetStmt = target.raw();
  HilStmtId list[] = {hilCreateEnterStmt(SRC_KIND_F_PROGRAM, proc("MAIN", 0)), s1, s2, s3, s4, branch, target};
  for (int i = 0; i + 1 < 7; ++i) hilLinkStmts(list[i], list[i + 1]);
  hilComP->FirstStmt = list[0].raw();
  std::string out = print();
  // Comparing the whole output also shows that the handle and the return code are not declared.
  // The statement comes out as a read although its item routine is called _qvfWrite4, so that name
  // does not decide the direction.
  EXPECT_EQ(out,
            "@process charlen(4096), flag(i,i)\n\tprogram main\n\tinteger*4 x\n\tinteger*4 y\n"
            "\tread(5,*,end=00200) x,y\n00200\tcontinue\n");
}

TEST_F(HilFor, RunTimeIOCommandsTakeTheirSpecifiersFromTheSpecifierArray) {
  hilComP->UnitOptions[5] |= 0x04;  // asti_f77stdio
  HilDictId cmd = proc("_qvfIOCmd", HP_IS_IO_ROUTINE | HP_IS_FUNCTION, 5);
  HilDictId spec = var("__qrlIOSPEC_1"), rc = var("__qrlIO_RETURN_CODE_1");
  const char name[] = "data.txt";
  HilTextId file = node(OP_L_TEMP, rv(hilCreateLiteral(DT_FORTRAN_CHARACTER, 8, HilNameId(), name)));
  // The specifier array as the translation fills it: each store is the
  // first operand of an OP_COMMA whose second operand is the chain so far;
  // element 1, the count 2, then per specifier its code, its expression and
  // its length or value constant.
  HilTextId values[] = {imm(1), imm(2), imm(16), file, imm(8), imm(48), imm(0), imm(51)};
  HilTextId chain = lv(spec);
  // Each round wraps the chain built so far, so the last value, 51, ends up in the outermost
  // OP_COMMA and the bare address of the array in the innermost place. The printer therefore meets
  // the values in reverse.
  for (HilTextId v : values) chain = node(OP_COMMA, node(OP_ASSIGN, lv(spec), v), chain);
  HilTextId open = call(OP_CALL, cmd, {imm(10), imm(0), chain, imm(0), imm(0)});
  HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(rc), open));
  // The three values 16, file and 8 give the file specifier, and 48, 0 and 51 give the status. The
  // unit number comes from the call's first argument.
  EXPECT_EQ(stmt_lines(s), std::vector<std::string>{"open (unit=10,file='data.txt',status='unknown')"});
}

TEST_F(HilFor, InternalErrorsAreReportedAndThePrintGoesOn) {
  HilDictId n = var("N");
  // Two branches are one too few for an arithmetic if. Despite the wording of its message, the
  // printer drops this statement and carries on with the next.
  HilStmtId arith = hilCreateFlowStmt(SRC_KIND_F_ARITH_IF, rv(n), 2);
  HilStmtId next = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(n), imm(1)));
  hilLinkStmts(arith, next);
  testing::internal::CaptureStdout();
  stmt_lines(HilStmtId());  // the table snapshot
  put_stmt_list(arith.raw());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("hilfor:  compilation abandoned - arithmetic if without exactly three branches"),
            std::string::npos)
      << out;
  ASSERT_EQ(hilfor.lines.size(), 1u);
  EXPECT_EQ(hilfor.lines[0], "\tn = 1");
}

TEST_F(HilFor, StatementTraceAndQuitAfterTheSourceDump) {
  HilDictId k = var("K");
  HilStmtId set = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, node(OP_ASSIGN, lv(k), imm(3)));
  EXPECT_EQ(listing([&] { put_stmt_trace(set); }), " k = 3\n");
  EXPECT_EQ(listing([] { put_stmt_trace(hilCreateNullStmt(SRC_KIND_F_CONTINUE)); }), "");
  hilComP->FirstStmt = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, proc("MAIN", 0)).raw();
  testing::internal::CaptureStdout();
  // Quitting takes effect together with the dump: with both set the output is one message and the
  // code HILFOR_QUIT. With quit alone, as in the second call, the unit prints normally.
  std::string out = print(1, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(last_rc_, HILFOR_QUIT);
  EXPECT_EQ(out, "hilfor quitting after source dump\n");
  out = print(0, 1);
  EXPECT_EQ(last_rc_, HILFOR_DONE);
  EXPECT_EQ(out.rfind("@process charlen(4096), flag(i,i)\n\tprogram main\n", 0), 0u);
}

TEST_F(HilFor, UnitFlagsComeFromTheHilOptions) {
  // Three bits are set over two option bytes, and three flags must come out as 1. Byte 5 is left
  // alone, so the bit 0x04 that the run-time I/O tests set is off and hilfor_f77stdio is false.
  hilComP->UnitOptions[2] = 0xC0;
  hilComP->UnitOptions[3] = 0x01;
  HilforFlags f = hilfor_unit_flags(hilComP);
  EXPECT_EQ(f.dump, 1);
  EXPECT_EQ(f.dump_arg, 1);
  EXPECT_EQ(f.quit, 1);
  EXPECT_EQ(f.unused, 0);
  EXPECT_FALSE(hilfor_f77stdio(hilComP));
}

}  // namespace
