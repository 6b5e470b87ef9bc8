// Fortran 77 fixture units for the Fortran printer, built through the HIL
// constructors and builders.  Each comment says what the program prints
// when the printed unit is compiled and run.
#include "f77fix.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"

namespace {

// Sets the type itself, so that each constant made here, be it a bound, a subscript, a case value
// or the I/O unit, is a long integer.
HilTextId imm(int32_t v) {
  HilTextId t = hilCreateIntImm(v);
  hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
  return t;
}
// Operand 0 holds the id of a dictionary entry, not of another text, and the result type is taken
// from that entry, so callers pass no type.
HilTextId ref(uint32_t op, HilDictId v) {
  HilTextId t = hilCreateText(0, op);
  hilTxOpnds(hilText(t.raw()))[0] = v.raw();
  hilText(t.raw())->TxResultType = hilDict(v.raw())->DictType;
  return t;
}
HilTextId rv(HilDictId v) { return ref(OP_R_VAL, v); }
HilTextId lv(HilDictId v) { return ref(OP_L_VAL, v); }
// The type is not derived from the operands: comparisons must pass DT_LONG_LOGICAL and real sums
// DT_SHORT_FLOAT, or the default of long integer stands.
HilTextId bin(uint32_t op, HilTextId a, HilTextId b, uint32_t type = DT_LONG_INTEGER) {
  HilTextId t = hilCreateText(0, op);
  hilTxOpnds(hilText(t.raw()))[0] = a.raw();
  hilTxOpnds(hilText(t.raw()))[1] = b.raw();
  hilText(t.raw())->TxResultType = (uint8_t)type;
  return t;
}
// A real constant is a dictionary literal read through OP_R_VAL, unlike an integer, which is an
// immediate text of its own.
HilTextId real4(float f) {
  HilDictId lit = hilFindOrCreateLiteral(DT_SHORT_FLOAT, 4, HilNameId(), &f);
  return rv(lit);
}
// A subscripted reference with the subscripts in Fortran order.
HilTextId sub(uint32_t op, HilDictId v, std::initializer_list<HilTextId> subs) {
  HilTextId t = hilCreateText((uint32_t)subs.size(), op);
  uint32_t* o = hilTxOpnds(hilText(t.raw()));
  o[0] = v.raw();
  uint32_t k = (uint32_t)subs.size();
  // Subscripts start at operand 4 and are stored last dimension first. For M(9,3), k starts at 2,
  // so 9 goes to operand 5 and 3 to operand 4.
  for (HilTextId s : subs) o[4 + --k] = s.raw();
  hilText(t.raw())->TxResultType = hilDict(v.raw())->DictType;
  return t;
}
HilStmtId assign(HilTextId lhs, HilTextId rhs) {
  return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, bin(OP_ASSIGN, lhs, rhs));
}
// The size is in bytes. The temporary flag is cleared so that the entry counts as a variable of
// the program.
HilDictId var(const char* name, uint32_t type, uint32_t size) {
  HilDictId v = hilCreateVarNamed(type, 0, size, CLASS_AUTO, name, 0);
  hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
  return v;
}
// An explicit-shape array; bounds in Fortran order.
HilDictId array(const char* name, uint32_t type, uint32_t elem, std::initializer_list<std::pair<int, int>> dims) {
  int rank = (int)dims.size();
  uint32_t size = elem;
  // The total is in bytes: M(0:9,1:3) with 4-byte elements gives 4 * 10 * 3 = 120.
  for (auto d : dims) size *= (uint32_t)(d.second - d.first + 1);
  HilDictId v = hilCreateVarNamed(type, rank, size, CLASS_AUTO, name, 0);
  hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
  HilDescId desc = hilCreateArrayDesc(size, rank);
  std::vector<HilBoundItem> items((size_t)rank);
  int32_t mul = (int32_t)elem;
  int k = rank - 1;
  for (auto d : dims) {
    int32_t ext = d.second - d.first + 1;
    // Items are also stored last dimension first, each with lower bound, upper bound, stride in
    // bytes and extent. For M(0:9,1:3), items[1] is 0, 9, 4, 10 and items[0] is 1, 3, 40, 3. The
    // order must match the one sub() uses for subscripts.
    items[(size_t)k] = {imm(d.first).raw(), imm(d.second).raw(), imm(mul).raw(), imm(ext).raw()};
    mul *= ext;
    --k;
  }
  // The pointer is taken only after all the imm() calls, so no entry is created while it is held.
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(desc.raw()));
  ad->Flags = 0x0800;
  for (int i = 0; i < rank; ++i) hilBoundItems(ad)[i] = items[(size_t)i];
  hilVar(v.raw())->Descriptor = desc.raw();
  return v;
}
// An empty list stores 0 in the head. Only the statements given are chained; the bodies of loops
// and blocks have lists of their own.
void link(uint32_t* head, std::initializer_list<HilStmtId> list) {
  std::vector<HilStmtId> s(list);
  *head = s.empty() ? 0 : s[0].raw();
  for (size_t i = 0; i + 1 < s.size(); ++i) hilLinkStmts(s[i], s[i + 1]);
}
// Wraps a list as one statement, so that a case or a default can name it by a single id. SELECT
// CASE bodies use the same source kind as IF bodies.
HilStmtId block(std::initializer_list<HilStmtId> list) {
  HilStmtId b = hilCreateBlockStmt(SRC_KIND_F_IF_BLOCK);
  uint32_t head = 0;
  link(&head, list);
  reinterpret_cast<HilBlockStmt*>(hilStmt(b.raw()))->FirstStmt = head;
  return b;
}
HilStmtId label(const char* name) { return hilCreateLabelStmt(SRC_KIND_F_LABEL, hilCreateName(name)); }
// The loop is created before its ENDDO because the ENDDO refers back to it. The ENDDO is appended
// to the body, so all[0] exists even when the body is empty.
HilStmtId do_loop(HilDictId index, int from, int to, std::initializer_list<HilStmtId> body) {
  HilTextId iv = lv(index), lo = imm(from), hi = imm(to);
  HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
  HilStmtId end = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, loop);
  std::vector<HilStmtId> all(body);
  all.push_back(end);
  auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  l->IndexVar = iv.raw();
  l->InitialVal = lo.raw();
  l->FinalVal = hi.raw();
  l->BodyStmts = all[0].raw();
  for (size_t i = 0; i + 1 < all.size(); ++i) hilLinkStmts(all[i], all[i + 1]);
  return loop;
}
// WRITE (UNIT=6, FMT=*) or FMT= a FORMAT statement, of the items.
HilStmtId write(HilStmtId format, std::initializer_list<HilTextId> items) {
  // The tail holds two pairs of keyword and value, UNIT and FMT, and then the items: three items
  // need 4 + 3 = 7 words.
  uint32_t n = 4 + (uint32_t)items.size();
  // A null format selects list-directed output; w[3] is then 0.
  HilStmtId io = hilCreateIOStmt(SRC_KIND_F_WRITE, format ? IO_KIND_FMT_SEQ_EXT : IO_KIND_LIST_EXT, n, 4);
  HilTextId unit = imm(6);
  uint32_t* w = hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(io.raw())));
  w[0] = IO_KEYWORD_UNIT;
  w[1] = unit.raw();
  w[2] = format ? IO_KEYWORD_FMT_LABEL : IO_KEYWORD_FMT_EXPR;
  w[3] = format.raw();
  uint32_t i = 4;
  for (HilTextId t : items) w[i++] = t.raw();
  return io;
}
// One builder serves every branch. def is the raw id of the statement taken when no case matches,
// or 0 for none; structured is set for IF and SELECT blocks and left off for jumps to labels.
HilStmtId flow(uint32_t src, HilTextId expr, uint32_t cases, uint32_t def, bool structured) {
  HilStmtId f = hilCreateFlowStmt(src, expr, cases);
  auto* fs = reinterpret_cast<HilFlowStmt*>(hilStmt(f.raw()));
  fs->DefaultStmt = def;
  if (structured) fs->Flags |= HF_IS_STRUCTURED;
  return f;
}
// The index must be below the number of cases given to flow(); it is not checked here. Null ids
// stand for the values a kind does not use, such as both of them for CHOICE_KIND_NZ.
void set_case(HilStmtId f, uint32_t i, uint32_t kind, HilTextId low, HilTextId high, HilStmtId target) {
  HilCase& c = hilFlowCases(reinterpret_cast<HilFlowStmt*>(hilStmt(f.raw())))[i];
  c.CHOICE_KIND = (uint8_t)kind;
  c.LowValue = low.raw();
  c.HighValue = high.raw();
  c.TargetStmt = target.raw();
}
// Records the main program in hilComP as well as creating its entry statement. The statement is
// only returned, so the caller must put it first in the list.
HilStmtId program() {
  HilDictId proc = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "MAIN", 0);
  hilComP->OutermostProc = proc.raw();
  snprintf(hilComP->ProgramUnitName, sizeof hilComP->ProgramUnitName, "MAIN");
  hilComP->SourceLang = SOURCE_LANG_FORTRAN;
  return hilCreateEnterStmt(SRC_KIND_F_PROGRAM, proc);
}
HilStmtId end_stmt() { return hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId()); }

// s = 1 + ... + 10 in a DO loop, then a list-directed WRITE of s: prints 55.
void fixture_sum() {
  HilStmtId enter = program();
  HilDictId i = var("I", DT_LONG_INTEGER, 4), s = var("S", DT_LONG_INTEGER, 4);
  HilStmtId init = assign(lv(s), imm(0));
  // The body is the assignment alone, since do_loop adds the ENDDO.
  HilStmtId loop = do_loop(i, 1, 10, {assign(lv(s), bin(OP_ADD, rv(s), rv(i)))});
  link(&hilComP->FirstStmt, {enter, init, loop, write(HilStmtId(), {rv(s)}), end_stmt()});
}

// SELECT CASE in a DO loop, a block IF with ELSE IF and ELSE, an
// arithmetic IF, GOTO and computed GOTO: prints 1122.
void fixture_flow() {
  HilStmtId enter = program();
  HilDictId k = var("K", DT_LONG_INTEGER, 4), n = var("N", DT_LONG_INTEGER, 4);
  // Makes a new statement on each call, since one statement cannot stand in two lists.
  auto add = [&](int v) { return assign(lv(n), bin(OP_ADD, rv(n), imm(v))); };
  HilStmtId init = assign(lv(n), imm(0));
  HilStmtId b1 = block({add(1)}), b2 = block({add(10)}), b3 = block({add(100)});
  // K = 1 adds 1, K = 2 and K = 3 add 10 each, and K = 4 matches no case and adds 100 by default,
  // so N leaves the loop as 121.
  HilStmtId select = flow(SRC_KIND_F_SELECT, rv(k), 2, b3.raw(), true);
  set_case(select, 0, CHOICE_KIND_EQ, imm(1), HilTextId(), b1);
  set_case(select, 1, CHOICE_KIND_RANGE, imm(2), imm(3), b2);
  HilStmtId loop = do_loop(k, 1, 4, {select});
  HilStmtId then1 = block({add(1)}), then2 = block({add(1000)}), other = block({add(5)});
  // Built before the block IF, which names it as its default. With N = 121 the test against 200
  // fails and this one against 100 holds, so then2 brings N to 1121.
  HilStmtId elseif = flow(SRC_KIND_F_ELSEIF, bin(OP_GT, rv(n), imm(100), DT_LONG_LOGICAL), 1, other.raw(), true);
  set_case(elseif, 0, CHOICE_KIND_NZ, HilTextId(), HilTextId(), then2);
  HilStmtId ifblock = flow(SRC_KIND_F_IF_BLOCK, bin(OP_GT, rv(n), imm(200), DT_LONG_LOGICAL), 1, elseif.raw(), true);
  set_case(ifblock, 0, CHOICE_KIND_NZ, HilTextId(), HilTextId(), then1);
  HilStmtId l10 = label("00010"), l20 = label("00020"), l30 = label("00030"), l40 = label("00040"),
            l50 = label("00050");
  // 1121 - 1121 is 0, so control goes to label 20. A wrong branch would show in the output as -1
  // from label 10 or -3 from label 30.
  HilStmtId arith = flow(SRC_KIND_F_ARITH_IF, bin(OP_SUB, rv(n), imm(1121)), 3, 0, false);
  set_case(arith, 0, CHOICE_KIND_LT, HilTextId(), HilTextId(), l10);
  set_case(arith, 1, CHOICE_KIND_EQ, HilTextId(), HilTextId(), l20);
  set_case(arith, 2, CHOICE_KIND_GT, HilTextId(), HilTextId(), l30);
  // The selector is the constant 1, so control goes to label 50, where the last 1 is added to give
  // 1122. Taking label 40 instead would print 1121.
  HilStmtId computed = flow(SRC_KIND_F_COMPUTED_GOTO, imm(1), 2, 0, false);
  set_case(computed, 0, CHOICE_KIND_EQ, imm(1), HilTextId(), l50);
  set_case(computed, 1, CHOICE_KIND_EQ, imm(2), HilTextId(), l40);
  // A plain GOTO is a flow with no expression and no cases, whose default is the target.
  auto go = [&](HilStmtId target) { return flow(SRC_KIND_F_GOTO, HilTextId(), 0, target.raw(), false); };
  link(&hilComP->FirstStmt,
       {enter, init, loop, ifblock, arith, l10, assign(lv(n), imm(-1)), go(l40), l20, computed, l30,
        assign(lv(n), imm(-3)), go(l40), l50, add(1), l40, write(HilStmtId(), {rv(n)}), end_stmt()});
}

// Scalars and explicit-shape arrays, COMMON, EQUIVALENCE, DATA, FORMAT and
// a formatted WRITE: prints "    7.50    4.50   7".
void fixture_store() {
  HilStmtId enter = program();
  HilDictId x = var("X", DT_SHORT_FLOAT, 4);
  HilDictId a = array("A", DT_SHORT_FLOAT, 4, {{1, 10}});
  HilDictId y = array("Y", DT_SHORT_FLOAT, 4, {{1, 10}});
  HilDictId m = array("M", DT_LONG_INTEGER, 4, {{0, 9}, {1, 3}});
  HilDictId j = var("J", DT_LONG_INTEGER, 4);
  HilDictId blk = hilCreateVarNamed(DT_COMMON, 0, 4, CLASS_STATIC, "BLK", 0);
  hilSetOwner(j, blk, HilDictId());
  HilDictId eqv = hilCreateVarNamed(DT_EQUIVALENCE, 0, 40, CLASS_AUTO, "#EQV_1", 0);
  hilSetOwner(x, eqv, HilDictId());
  hilSetOwner(y, eqv, HilDictId());
  // Byte 8 of the shared storage is where Y(3) lies, (3 - 1) * 4, so the 4.5 assigned to X is read
  // back as Y(3).
  hilVar(x.raw())->Offset = 8;
  // DATA a(3), a(4), a(5) / 1.5, 2.5, 3.5 /.
  HilInitId obj = hilCreateInitObject(a, 8, 12);
  // The object covers 12 bytes from byte 8 of A, which is three 4-byte elements, so the chain
  // needs exactly three values.
  HilInitId v1 = hilCreateInitValue(real4(1.5f)), v2 = hilCreateInitValue(real4(2.5f)),
            v3 = hilCreateInitValue(real4(3.5f));
  hilInitEntry(v1.raw())->Next = v2.raw();
  hilInitEntry(v2.raw())->Next = v3.raw();
  HilStmtId data = hilCreateDataStmt(SRC_KIND_F_DATA);
  reinterpret_cast<HilDataStmt*>(hilStmt(data.raw()))->ObjectList = obj.raw();
  reinterpret_cast<HilDataStmt*>(hilStmt(data.raw()))->ValueList = v1.raw();
  const char text[] = "(2f8.2,i4)";
  HilDictId fmt = hilCreateLiteral(DT_FORTRAN_CHARACTER, (uint32_t)strlen(text), HilNameId(), text);
  // A FORMAT is a declaration with one tail word, the literal with its text. The WRITE refers to
  // this statement's id, not to the label.
  HilStmtId format = hilCreateDeclareStmt(SRC_KIND_F_DECLARE, DECLARE_KIND_FORMAT, 1);
  HilNameId fmt_label = hilCreateName("00100");
  auto* decl = reinterpret_cast<HilDeclareStmt*>(hilStmt(format.raw()));
  decl->Label = fmt_label.raw();
  hilTail(decl)[0] = fmt.raw();
  // Gives 1.5 + 2.5 + 3.5 = 7.5 from the DATA values, as nothing assigns to A.
  HilTextId sum3 = bin(OP_ADD, bin(OP_ADD, sub(OP_R_SUBSCRIPT, a, {imm(3)}), sub(OP_R_SUBSCRIPT, a, {imm(4)}),
                                   DT_SHORT_FLOAT),
                       sub(OP_R_SUBSCRIPT, a, {imm(5)}), DT_SHORT_FLOAT);
  // M(9,3) is the last element of M, at byte 9 * 4 + 2 * 40 = 116 of 120, so an error in the order
  // of bounds or subscripts is likely to show. It receives J, which is 7.
  link(&hilComP->FirstStmt,
       {enter, data, assign(lv(x), real4(4.5f)), assign(lv(j), imm(7)),
        assign(sub(OP_L_SUBSCRIPT, m, {imm(9), imm(3)}), rv(j)), format,
        write(format, {sum3, sub(OP_R_SUBSCRIPT, y, {imm(3)}), sub(OP_R_SUBSCRIPT, m, {imm(9), imm(3)})}),
        end_stmt()});
}

// Used on both sides of the call: CLASS_EXT_REF in the caller and CLASS_EXT_DEF in the unit that
// defines the subroutine. args sets the number of argument slots in the descriptor.
HilDictId subroutine_var(const char* name, uint32_t cls, uint32_t args) {
  HilDictId p = hilCreateVarNamed(DT_NULL, 0, 0, cls, name, 0);
  HilDescId d = hilCreateProcDesc(args);
  reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags = HP_IS_SUBROUTINE;
  hilVar(p.raw())->Descriptor = d.raw();
  return p;
}

// k = 21, then CALL twice(k) and a list-directed WRITE of k: with the
// subroutine of the fixture "twice", prints 42.
void fixture_calls() {
  HilStmtId enter = program();
  HilDictId k = var("K", DT_LONG_INTEGER, 4);
  HilDictId twice = subroutine_var("TWICE", CLASS_EXT_REF, 1);
  HilTextId c = hilCreateText(1, OP_CALL);
  // The argument is passed as an L_VAL, since the subroutine must change K itself: 21 becomes 42.
  HilTextId arg = lv(k);
  hilTxOpnds(hilText(c.raw()))[0] = twice.raw();
  hilTxOpnds(hilText(c.raw()))[4] = arg.raw();
  link(&hilComP->FirstStmt, {enter, assign(lv(k), imm(21)), hilCreateEvalStmt(SRC_KIND_F_CALL, c),
                             write(HilStmtId(), {rv(k)}), end_stmt()});
}

// SUBROUTINE twice(k): k = k * 2.
void fixture_twice() {
  // Fills the same hilComP fields as program(), which cannot be used here because it always makes
  // a main program named MAIN.
  HilDictId proc = subroutine_var("TWICE", CLASS_EXT_DEF, 1);
  hilComP->OutermostProc = proc.raw();
  snprintf(hilComP->ProgramUnitName, sizeof hilComP->ProgramUnitName, "TWICE");
  hilComP->SourceLang = SOURCE_LANG_FORTRAN;
  HilDictId k = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG, "K", 0);
  // Ties the dummy argument K to slot 0, the only one the descriptor was created with.
  hilArgList(reinterpret_cast<HilProcDesc*>(hilDesc(hilVar(proc.raw())->Descriptor)))[0].Argument = k.raw();
  HilStmtId enter = hilCreateEnterStmt(SRC_KIND_F_SUBROUTINE, proc);
  HilStmtId ret = hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, enter);
  link(&hilComP->FirstStmt, {enter, assign(lv(k), bin(OP_MUL, rv(k), imm(2))), ret, end_stmt()});
}

struct Fixture {
  const char* name;
  void (*build)();
};
// A new fixture needs an entry here and its name in the string of f77_fixture_names, which is kept
// by hand.
const Fixture kFixtures[] = {{"sum", fixture_sum},     {"flow", fixture_flow},   {"store", fixture_store},
                             {"calls", fixture_calls}, {"twice", fixture_twice}};
}  // namespace

bool f77_fixture(const char* name) {
  for (const Fixture& f : kFixtures)
    if (strcmp(f.name, name) == 0) return true;
  return false;
}

// An unknown name returns false before any builder has run, so the HIL is left untouched.
bool f77_build_fixture(const char* name) {
  for (const Fixture& f : kFixtures)
    if (strcmp(f.name, name) == 0) {
      f.build();
      return true;
    }
  return false;
}

const char* f77_fixture_names() { return "sum|flow|store|calls|twice"; }
