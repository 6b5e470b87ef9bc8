// The HIL test program.
//   hiltool dump NAME         builds a fixture unit through the constructors
//                             and prints its dumps on standard output
//   hiltool write NAME FILE   builds the fixture and writes it as a HIL file
//   hiltool read [-s] FILE    reads a HIL file (-s: up to the statement
//                             table) and prints its com area, dictionary and
//                             statements as "dump stmts" prints them
//   hiltool copy NAME         copies the fixture into a unit of its own,
//                             changes the copy and dumps both
//   hiltool f77 NAME|FILE     prints a Fortran 77 fixture unit (f77fix.cpp)
//                             or the unit of a HIL file as Fortran source
// The fixtures: "empty" (a new unit), "stmts" (every statement kind),
// "exprs" (expression trees) and "builders" (what the expression builders,
// the linear forms and the array layout make).
#include <cstdio>
#include <cstring>

#include "hil/hilcopy.h"
#include "hil/hildict.h"
#include "hil/hilfile.h"
#include "hil/hilfor.h"
#include "f77fix.h"
#include "hil/scutil.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {
// The value is cut into four bytes, lowest first, so the literal's bytes do not depend on the
// host's byte order: 256 becomes 0, 1, 0, 0. The node returned reads the dictionary literal
// through OP_R_VAL; the number itself is not in the node.
HilTextId int_literal_ref(int32_t value) {
  uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
  HilDictId lit = hilFindOrCreateLiteral(DT_LONG_INTEGER, 4, HilNameId(), b);
  HilTextId t = hilCreateText(0, OP_R_VAL);
  hilTxOpnds(hilText(t.raw()))[0] = lit.raw();
  return t;
}
// Takes the node's result type from the variable's dictionary entry, which binary() below does not
// do. The same variable gives a target or a value depending on `op`: OP_L_VAL or OP_R_VAL.
HilTextId var_ref(HilDictId v, uint32_t op) {
  HilTextId t = hilCreateText(0, op);
  hilTxOpnds(hilText(t.raw()))[0] = v.raw();
  hilText(t.raw())->TxResultType = hilDict(v.raw())->DictType;
  return t;
}
// Sets the two operands only. A caller that needs a particular result type stores it afterwards,
// as fixture_exprs does for the concatenation.
HilTextId binary(uint32_t op, HilTextId a, HilTextId b) {
  HilTextId t = hilCreateText(0, op);
  hilTxOpnds(hilText(t.raw()))[0] = a.raw();
  hilTxOpnds(hilText(t.raw()))[1] = b.raw();
  return t;
}
// Makes s[0] the head and joins each statement to the next, so 10 statements take 9 links. With n
// == 0 the head becomes 0, the empty list.
void link_list(uint32_t* head, const HilStmtId* s, int n) {
  *head = n ? s[0].raw() : 0;
  for (int i = 0; i + 1 < n; ++i) hilLinkStmts(s[i], s[i + 1]);
}

void fixture_stmts() {
  HilDictId proc = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, "MAIN", 0);
  HilDictId i = hilCreateTempInOwner(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "I", proc, HilDictId());
  HilDictId x = hilCreateTempInOwner(DT_SHORT_FLOAT, 0, 4, CLASS_AUTO, "X", proc, HilDictId());
  HilStmtId enter = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, proc);
  HilStmtId label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL);
  HilStmtId eval = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT,
                                     binary(OP_ASSIGN, var_ref(x, OP_L_VAL), var_ref(x, OP_R_VAL)));
  HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
  auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  HilTextId iv = var_ref(i, OP_L_VAL), one = int_literal_ref(1), ten = int_literal_ref(10);
  l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  l->IndexVar = iv.raw();
  l->InitialVal = one.raw();
  l->FinalVal = ten.raw();
  HilStmtId body = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  // The body is attached to the loop here and must stay out of list[] below, which holds the outer
  // statements only.
  hilInsertLoopBodyStmt(body, loop, HilStmtId());
  HilStmtId flow = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, binary(OP_GT, var_ref(i, OP_R_VAL), int_literal_ref(5)), 1);
  HilStmtId then_block = hilCreateBlockStmt(SRC_KIND_F_IF_BLOCK);
  auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(flow.raw()));
  f->Flags = HF_IS_STRUCTURED;
  // The statement was created with one case, so index 0 is the only one to fill. The case is taken
  // when I > 5 is nonzero, and it is the sole reference to then_block, which is not in list[]
  // either.
  hilFlowCases(f)[0].CHOICE_KIND = CHOICE_KIND_NZ;
  hilFlowCases(f)[0].TargetStmt = then_block.raw();
  HilStmtId io = hilCreateIOStmt(SRC_KIND_F_WRITE, IO_KIND_LIST_EXT, 3, 2);
  uint32_t* w = hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(io.raw())));
  HilTextId unit = int_literal_ref(6), item = var_ref(x, OP_R_VAL);
  w = hilTail(reinterpret_cast<HilIOStmt*>(hilStmt(io.raw())));
  // Three tail words, agreeing with the 3 and 2 given at creation: a keyword and its value, then
  // the transferred item at index 2.
  w[0] = IO_KEYWORD_UNIT;
  w[1] = unit.raw();
  w[2] = item.raw();
  HilStmtId declare = hilCreateDeclareStmt(SRC_KIND_F_DECLARE, DECLARE_KIND_NONEXECUTABLE, 2);
  uint32_t* names = hilTail(reinterpret_cast<HilDeclareStmt*>(hilStmt(declare.raw())));
  names[0] = i.raw();
  names[1] = x.raw();
  HilInitId obj = hilCreateInitObject(x, 0, 4);
  HilInitId val = hilCreateInitValue(int_literal_ref(3));
  HilStmtId data = hilCreateDataStmt(SRC_KIND_F_DATA);
  auto* d = reinterpret_cast<HilDataStmt*>(hilStmt(data.raw()));
  d->ObjectList = obj.raw();
  d->ValueList = val.raw();
  HilStmtId pragma = hilCreatePragmaStmt(SRC_KIND_F_PRAGMA, PRAGMA_KIND_F_ASSUME, 2);
  uint32_t* ps = hilTail(reinterpret_cast<HilPragmaStmt*>(hilStmt(pragma.raw())));
  HilNameId text = hilCreateName("fixture");
  ps = hilTail(reinterpret_cast<HilPragmaStmt*>(hilStmt(pragma.raw())));
  // The count 2 given at creation means keyword and value pairs, so four words are filled. A name
  // goes in as its raw id, a number as its own bits: -4 is stored as 0xFFFFFFFC.
  ps[0] = PRAGMA_KEYWORD_STRING;
  ps[1] = text.raw();
  ps[2] = PRAGMA_KEYWORD_CHUNK_MAX;
  ps[3] = (uint32_t)-4;
  // Takes the id of the enter statement, so that one must have been created before.
  HilStmtId exit = hilCreateExitStmt(SRC_KIND_F_STOP, EXIT_KIND_STOP, enter);
  reinterpret_cast<HilExitStmt*>(hilStmt(exit.raw()))->EndExpr = int_literal_ref(0).raw();
  // This order, not the order of creation, is the order of the unit: the data statement is made
  // late but stands before the label. The count passed to link_list has to follow the length of
  // this array.
  HilStmtId list[] = {enter, declare, data, label, eval, loop, flow, io, pragma, exit};
  link_list(&hilComP->FirstStmt, list, 10);
  hilComP->SourceLang = SOURCE_LANG_FORTRAN;
  snprintf(hilComP->ProgramUnitName, sizeof hilComP->ProgramUnitName, "MAIN");
}

// What "dump stmts" prints of a unit.
void print_stmts() {
  PrtStmtTable();
  listing_printf("\nPrtStmtList mode 0:\n");
  PrtStmtList(0, hilComP->FirstStmt, 0);
  listing_printf("\nPrtStmtList mode 3:\n");
  PrtStmtList(3, hilComP->FirstStmt, 0);
  listing_printf("\nPrtStmtList mode 2:\n");
  PrtStmtList(2, hilComP->FirstStmt, 0);
}

// Raw ids of the two trees that fixture_exprs builds. No statement refers to them, so print_exprs
// finds them only here, and they mean something only while the unit they were built in is current.
uint32_t exprs_call, exprs_cat;

// Builds two trees: ABS(-(A(256 + 2) + 10)) and C // 'hi'. The trees are only printed, never
// evaluated, so the index need not lie within A's bounds of 1 to 10.
void fixture_exprs() {
  HilDictId a = hilCreateVarNamed(DT_LONG_INTEGER, 1, 40, CLASS_STATIC, "A", 0);
  HilDictId c = hilCreateVarNamed(DT_FORTRAN_CHARACTER, 0, 8, CLASS_STATIC, "C", 0);
  HilDescId desc = hilCreateArrayDesc(40, 1);
  HilTextId lb = int_literal_ref(1), ub = int_literal_ref(10), mul = int_literal_ref(4);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(desc.raw()));
  ad->Flags = 0x0800;
  // The order is lower bound, upper bound, multiplier, extent. With a lower bound of 1 the extent
  // equals the upper bound, so `ub` serves twice; 10 elements of 4 bytes give the 40 passed for
  // the variable and the descriptor.
  hilBoundItems(ad)[0] = {lb.raw(), ub.raw(), mul.raw(), ub.raw()};
  hilVar(a.raw())->Descriptor = desc.raw();
  HilTextId sub = hilCreateText(1, OP_R_SUBSCRIPT);
  HilTextId index = binary(OP_ADD, int_literal_ref(256), hilCreateText(0, OP_IMMEDIATE));
  hilTxOpnds(hilText(index.raw()))[1] = hilCreateText(0, OP_IMMEDIATE).raw();
  // An immediate holds its value directly in operand 0, whereas the 256 beside it is a reference
  // to a dictionary literal; the index thus shows both forms of a constant in one tree.
  hilTxOpnds(hilText(hilTxOpnds(hilText(index.raw()))[1]))[0] = 2;
  uint32_t* ops = hilTxOpnds(hilText(sub.raw()));
  ops[0] = a.raw();
  // The index goes into operand 4, not next to the array in operand 0. The argument of the
  // intrinsic call below is placed the same way.
  ops[4] = index.raw();
  uint8_t chars[2] = {'h', 'i'};
  HilDictId hi = hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, 2, HilNameId(), chars);
  HilTextId cat = binary(OP_CONCAT, var_ref(c, OP_R_VAL), var_ref(hi, OP_R_VAL));
  hilText(cat.raw())->TxResultType = DT_FORTRAN_CHARACTER;
  HilTextId sum = binary(OP_ADD, sub, int_literal_ref(10));
  HilTextId neg = hilCreateText(0, OP_NEG);
  hilTxOpnds(hilText(neg.raw()))[0] = sum.raw();
  HilDictId f = FindIntrinsicFunctions(IF_F_ABS);
  HilTextId call = hilCreateText(1, OP_INTRINSIC);
  hilTxOpnds(hilText(call.raw()))[0] = f.raw();
  hilTxOpnds(hilText(call.raw()))[4] = neg.raw();
  hilText(call.raw())->TxResultType = DT_SHORT_FLOAT;
  exprs_call = call.raw();
  exprs_cat = cat.raw();
}

void print_exprs() {
  HilTextId call(exprs_call), cat(exprs_cat);
  PrtExprTree(call.raw(), 0);
  listing_printf("\n");
  PrtExprTree(cat.raw(), 0);
  listing_printf("\nPrtTextTree:\n");
  PrtTextTree(call.raw(), 0);
  PrtTextTable();
  listing_printf("\n");
  PrtDescTable();
}

// Raw ids of the results, in the order of the titles in print_builders; a new case needs an entry
// in both arrays and a new count in the loop there.
uint32_t builders_items[6];

// print_builders finds A as the last dictionary entry and its descriptor as number 1, so A must
// remain the last variable created here and `d` the first descriptor.
void fixture_builders() {
  HilDictId i = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "I", 0);
  HilDictId n = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "N", 0);
  // The operand of OP_R_VAL is a dictionary id, but hilCreateUnary takes a text id, so the raw
  // number is wrapped again.
  auto ref = [](HilDictId v) { return hilCreateUnary(OP_R_VAL, 0, HilTextId(v.raw())); };
  auto imm = [](int32_t v) { return hilCreateIntImm(v); };
  // The builders fold as they go, so the input trees are made by hand.
  auto raw = [](uint32_t op, HilTextId a, HilTextId b) {
    HilTextId t = hilCreateText(0, op);
    hilTxOpnds(hilText(t.raw()))[0] = a.raw();
    hilTxOpnds(hilText(t.raw()))[1] = b.raw();
    return t;
  };
  // (i + 2) * 3 - i, simplified.
  builders_items[0] = SimplifyExpr(raw(OP_SUB, raw(OP_MUL, raw(OP_ADD, ref(i), imm(2)), imm(3)), ref(i))).raw();
  // (4 * i + 6) / 2, simplified.
  builders_items[1] = SimplifyExpr(raw(OP_DIV, raw(OP_ADD, raw(OP_MUL, imm(4), ref(i)), imm(6)), imm(2))).raw();
  // The trip counts of (1, 10, 3) and (3, 2 * n, 3).
  builders_items[2] = hilTripCount(imm(1), imm(10), imm(3)).raw();
  // By the Fortran rule (final - initial + step) / step, the constant loop above runs (10 - 1 + 3)
  // / 3 = 4 times, and this one (2n - 3 + 3) / 3, that is 2n / 3, times.
  builders_items[3] = hilTripCount(imm(3), hilCreateBinary(OP_MUL, 0, imm(2), ref(n)), imm(3)).raw();
  // -7 / 2 and 2147483647 + 1, folded; -2147483648 / -1, built.
  builders_items[4] = hilCreateBinary(OP_DIV, 0, imm(-7), imm(2)).raw();
  // The quotient would be 2147483648, one more than a 32-bit integer can hold, and the same
  // division on C++ ints is undefined; hence the division remains a tree.
  builders_items[5] = hilCreateBinary(OP_DIV, 0, imm(INT32_MIN), imm(-1)).raw();
  // REAL*4 A(1:10, 0:4) laid out.
  HilDictId a = hilCreateVarNamed(DT_SHORT_FLOAT, 2, 0, CLASS_AUTO, "A", 0);
  HilDescId d = hilCreateArrayDesc(0, 2);
  // Lower bound, upper bound and extent of each dimension; 0:4 has the extent 4 - 0 + 1 = 5. All
  // six are made before `ad` is fetched.
  HilTextId b[6] = {imm(1), imm(10), imm(10), imm(0), imm(4), imm(5)};
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()));
  ad->Flags = 0x0800;
  // The zeros are the multipliers, which are left to hilSetArrayLayout. In Fortran's column order,
  // 4-byte elements and extents 10 and 5 mean steps of 4 and 40 bytes and 200 bytes in all.
  hilBoundItems(ad)[0] = {b[0].raw(), b[1].raw(), 0, b[2].raw()};
  hilBoundItems(ad)[1] = {b[3].raw(), b[4].raw(), 0, b[5].raw()};
  hilVar(a.raw())->Descriptor = d.raw();
  hilSetArrayLayout(a);
}

void print_builders() {
  static const char* const titles[6] = {"SimplifyExpr((i + 2) * 3 - i)", "SimplifyExpr((4 * i + 6) / 2)",
                                        "hilTripCount(1, 10, 3)", "hilTripCount(3, 2 * n, 3)",
                                        "hilCreateBinary(OP_DIV, -7, 2)",
                                        "hilCreateBinary(OP_DIV, -2147483648, -1)"};
  for (int k = 0; k < 6; ++k) {
    listing_printf("%s:\n", titles[k]);
    PrtExprTree(builders_items[k], 0);
    listing_printf("\n");
  }
  listing_printf("hilSetArrayLayout(A(1:10, 0:4)):\n");
  PrtDescTable();
  // NextIndex is one past the last entry in use, so this prints the newest one.
  PrtDictEntry(hilComP->Tables[HIL_TABLE_DI].NextIndex - 1, 0);
  auto* ad = reinterpret_cast<HilArrayDesc*>(hilDesc(1));
  for (int k = 0; k < ad->Rank; ++k) {
    listing_printf("\nMultiplier of bound item %d:\n", k);
    PrtExprTree(hilBoundItems(ad)[k].Multiplier, 0);
  }
  listing_printf("\nRelativeVO:\n");
  PrtExprTree(ad->RelativeVO, 0);
  listing_printf("\n");
}

// Builds a fixture into the current unit; false for an unknown name.
bool build_fixture(const char* name) {
  // The unit that hilInit has just made is already the whole fixture.
  if (strcmp(name, "empty") == 0) return true;
  if (strcmp(name, "stmts") == 0) {
    fixture_stmts();
    return true;
  }
  if (strcmp(name, "exprs") == 0) {
    fixture_exprs();
    return true;
  }
  if (strcmp(name, "builders") == 0) {
    fixture_builders();
    return true;
  }
  return false;
}

// Any name not tested here ends in print_exprs. A new fixture therefore needs its branch here as
// well as in build_fixture, fixture_name and the usage text.
void print_fixture(const char* name, HILCOM* unit) {
  if (strcmp(name, "empty") == 0) {
    PrtHilCom(unit);
    PrtDictTable();
  } else if (strcmp(name, "stmts") == 0) {
    print_stmts();
  } else if (strcmp(name, "builders") == 0) {
    print_builders();
  } else {
    print_exprs();
  }
}

// The copy gets a variable, a statement at the head of its list and a new
// name for the unit's procedure variable D.17, none of which the source
// may show.
void change_copy() {
  hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "COPIED");
  HilStmtId s = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  // The old head is linked behind the new statement before FirstStmt is overwritten, or the rest
  // of the list would be lost. In a unit without statements the new one stands alone.
  if (hilComP->FirstStmt) hilLinkStmts(s, HilStmtId(hilComP->FirstStmt));
  hilComP->FirstStmt = s.raw();
  // Entry 17 exists only if NextIndex has passed it; COPIED, created above, counts too.
  if (hilComP->Tables[HIL_TABLE_DI].NextIndex > 17) hilRenameVar(HilDictId(17), "RENAMED");
}

void print_unit_brief() {
  PrtDictTable();
  listing_printf("\nPrtStmtList mode 0:\n");
  PrtStmtList(0, hilComP->FirstStmt, 0);
}

int usage() {
  fprintf(stderr,
          "usage: hiltool dump empty|stmts|exprs|builders\n"
          "       hiltool write empty|stmts|exprs|builders FILE\n"
          "       hiltool read [-s] FILE\n"
          "       hiltool copy empty|stmts|exprs|builders\n"
          "       hiltool f77 %s|FILE\n",
          f77_fixture_names());
  return 2;
}

bool fixture_name(const char* name) {
  return !strcmp(name, "empty") || !strcmp(name, "stmts") || !strcmp(name, "exprs") || !strcmp(name, "builders");
}
}  // namespace

// Prints a fixture unit, or the unit of a HIL file, as Fortran source.
int print_f77(const char* what) {
  // A fixture name wins over a file of the same name; such a file can still be given with a path,
  // as ./NAME. If the read fails, the result is 1 and there is no unit to release.
  HILCOM* unit = nullptr;
  if (f77_fixture(what)) {
    unit = hilInit(0, 0);
    f77_build_fixture(what);
  } else if (hilGet(what, 0) == 0) {
    unit = hilComP;
  } else {
    return 1;
  }
  put_program_unit(stdout, 0, 0, 0, 0);
  fflush(stdout);
  hilRelease(unit);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* cmd = argv[1];
  // Handled apart from the other commands because its argument may be a file or a name that
  // fixture_name does not know.
  if (strcmp(cmd, "f77") == 0) {
    if (argc != 3) return usage();
    qrlStorInit(__FILE__, __LINE__);
    ScRegisterHilServices();
    listing_set_stream(stdout);
    int rc = print_f77(argv[2]);
    listing_flush();
    listing_set_stream(nullptr);
    hilfor_reset();
    return rc;
  }
  bool read = strcmp(cmd, "read") == 0;
  // "-s" counts as the option only when a file follows it. "read -s" alone has argc 3 and reads a
  // file called "-s"; "read a b" has argc 4 without the option and gets the usage text.
  bool stop = read && argc == 4 && strcmp(argv[2], "-s") == 0;
  if (read ? argc != (stop ? 4 : 3)
           : !((strcmp(cmd, "dump") == 0 && argc == 3) || (strcmp(cmd, "copy") == 0 && argc == 3) ||
               (strcmp(cmd, "write") == 0 && argc == 4)))
    return usage();
  if (!read && !fixture_name(argv[2])) return usage();
  qrlStorInit(__FILE__, __LINE__);
  ScRegisterHilServices();
  listing_set_stream(stdout);
  int rc = 0;
  if (read) {
    // The file is the last argument with or without -s.
    if (hilGet(argv[argc - 1], stop) != 0) {
      rc = 1;
    } else {
      HILCOM* unit = hilComP;
      PrtHilCom(unit);
      PrtDictTable();
      print_stmts();
      hilRelease(unit);
    }
  } else {
    HILCOM* unit = hilInit(0, 0);
    build_fixture(argv[2]);
    if (strcmp(cmd, "dump") == 0) {
      print_fixture(argv[2], unit);
    } else if (strcmp(cmd, "write") == 0) {
      if (hilPut(argv[3]) != 0) rc = 1;
    } else {
      HILCOM* copy = hilCopyComArea(unit);
      // The creation and print routines work on whatever hilComP points to, so it is switched to
      // the copy before the change and then to each unit before its dump. The source is printed
      // after the change, so that anything leaking into it from the copy would show.
      hilComP = copy;
      change_copy();
      listing_printf("Source unit:\n");
      hilComP = unit;
      print_unit_brief();
      listing_printf("\nCopy:\n");
      hilComP = copy;
      print_unit_brief();
      hilRelease(copy);
      // Without this hilComP would still point to the copy just released.
      hilComP = unit;
    }
    listing_flush();
    hilRelease(unit);
  }
  // Also serves the read branch, which has no flush of its own; the output must be out before the
  // stream is detached.
  listing_flush();
  listing_set_stream(nullptr);
  return rc;
}
