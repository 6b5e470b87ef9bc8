// Scalarized subroutines printed as FORTRAN 77, compiled by gfortran with a
// main program, and compared with the same subroutine written with array
// syntax and compiled by gfortran itself.  Skipped without gfortran.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "opt/scalar/scpriv.h"
#include "scalar_fixture.h"

namespace {

// Checks scalarized code by running it: each case is built as HIL, scalarized, printed, compiled
// and executed, and its output must equal that of the same statements in array syntax. cases()
// holds the pairs, ScOracle supplies the dummies that both sides share, and compare() writes the
// two programs, runs them and returns an empty string on agreement or a text that explains the
// difference. Both programs contain kMain, so they start from the same data and print the same
// variables. The dummies in make(), the reference header in compare() and the call in kMain must
// therefore agree in order, type and shape.
std::string run_cmd(const std::string& cmd, int* rc) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  // A pipe that cannot be opened gives rc -1 and empty output, which callers see as a failed
  // command.
  if (!p) {
    *rc = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *rc = pclose(p);
  // rc is the wait status from pclose(), so only its being zero is tested. Standard error is in
  // the result only if the command redirects it.
  return out;
}

// A shell that cannot find the program ends with a nonzero status, so a missing compiler and a
// failing one both give false.
bool have_gfortran() {
  int rc = 0;
  run_cmd("gfortran --version > /dev/null 2>&1", &rc);
  return rc == 0;
}

// The main program: a, b, c of 10 elements and m of 4 x 5, n = 10.
const char* kMain =
    "      program main\n"
    "      real a(10), b(10), c(10), m(4,5), x\n"
    "      integer i, j\n"
    "      do i = 1, 10\n"
    "        a(i) = i\n"
    "        b(i) = 2*i - 7\n"
    "        c(i) = 30 - i*i\n"
    "      end do\n"
    "      do j = 1, 5\n"
    "        do i = 1, 4\n"
    "          m(i,j) = 10*i + j\n"
    "        end do\n"
    "      end do\n"
    "      x = 0\n"
    "      call s(a, b, c, m, 10, x)\n"
    "      print '(10f9.2)', a, b, c, m, x\n"
    "      end\n"
    "      subroutine sub2(v, k)\n"
    "      integer k, i\n"
    "      real v(k)\n"
    "      do i = 1, k\n"
    "        v(i) = v(i) * 10 + i\n"
    "      end do\n"
    "      end\n";

// The printed unit as gfortran takes it: without the "@process" lines and
// the unused I/O string; a temporary whose storage comes from the stack at
// run time (its bounds are variables) is given a fixed extent of 1000.
std::string strip_for_gfortran(const std::string& f77) {
  std::istringstream in(f77);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.rfind("@process", 0) == 0) continue;
    if (line.find("__io_str") != std::string::npos) continue;
    if (line.rfind("\tdimension t_", 0) == 0) {
      size_t open = line.find('(');
      // Relies on the closing parenthesis being the last character and on one array per line.
      std::string dims = line.substr(open + 1, line.size() - open - 2), fixed;
      std::istringstream ds(dims);
      std::string d;
      while (std::getline(ds, d, ',')) {
        // Without a colon, npos + 1 wraps to 0, so hi is the whole item and the prefix kept below
        // is empty: "20" stays "20".
        size_t colon = d.find(':');
        std::string hi = d.substr(colon + 1);
        bool num = !hi.empty() && hi.find_first_not_of("0123456789") == std::string::npos;
        // Only an upper bound made of digits alone survives. "(1:4,1:k)" becomes "(1:4,1:1000)",
        // which is ample because the test arrays have at most 20 elements.
        fixed += (fixed.empty() ? "" : ",") + d.substr(0, colon + 1) + (num ? hi : "1000");
      }
      line = line.substr(0, open + 1) + fixed + ")";
    }
    // The whole line is dropped, not just the part from the mark on.
    if (line.find("! <") != std::string::npos) continue;
    out += line + "\n";
  }
  return out;
}

// The name also becomes part of a directory name and of shell commands, so it has to be unique and
// free of blanks and shell characters. f90 and build state the same computation and must be
// changed together.
struct OracleCase {
  const char* name;
  const char* f90;  // the statements of the reference subroutine
  // Writing "class ScOracle" here declares the class in the enclosing namespace, ahead of its
  // definition.
  std::function<void(class ScOracle&)> build;
};

class ScOracle : public ScUnit {
 public:
  HilDictId a{}, b{}, c{}, m{}, n{}, x{};
  void up() { SetUp(); }
  void down() { TearDown(); }
  // Called after up(), because it needs a unit. N is made first since the upper bound of A refers
  // to it, and the order given to begin() is the order in which kMain passes its arguments.
  void make() {
    n = scalar("N");
    x = scalar("X", DT_SHORT_FLOAT);
    a = array("A", {{1, 0, n}});
    b = array("B", {{1, 10}});
    c = array("C", {{1, 10}});
    m = array("M", {{1, 4}, {1, 5}});
    begin({a, b, c, m, n, x});
  }
  HilTextId rn() { return rv(n); }
  void call_sub2(HilTextId section, int32_t k) {
    // SUB2 and KK are made on the first call only; later calls in the same unit share them.
    if (!sub2) {
      sub2 = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_REF, "SUB2", 0);
      HilDescId d = hilCreateProcDesc(2);
      reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags = HP_IS_SUBROUTINE;
      hilVar(sub2.raw())->Descriptor = d.raw();
      kk = scalar("KK");
    }
    // The length is passed through the variable KK, so it has to be assigned in a statement before
    // the call.
    HilTextId setk = hilCreateTextV(OP_ASSIGN, DT_LONG_INTEGER, lv(kk).raw(), imm(k).raw());
    add(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, setk));
    HilTextId c = hilCreateText(2, OP_CALL);
    hilTxOpnds(hilText(c.raw()))[0] = sub2.raw();
    hilTxOpnds(hilText(c.raw()))[4] = section.raw();
    hilTxOpnds(hilText(c.raw()))[5] = lv(kk).raw();
    hilText(c.raw())->TxResultType = DT_NULL;
    add(hilCreateEvalStmt(SRC_KIND_F_CALL, c));
  }
  // Handles into the current unit, null in a new object. This is one reason why each case gets its
  // own ScOracle.
  HilDictId sub2{}, kk{};
  HilTextId nm(int32_t k) { return hilCreateBinary(OP_SUB, DT_LONG_INTEGER, rv(n), imm(k)); }
  HilTextId np(int32_t k) { return hilCreateBinary(OP_ADD, DT_LONG_INTEGER, rv(n), imm(k)); }
  std::string compare(const OracleCase& oc) {
    // The process id and the case name keep parallel runs and different cases apart.
    std::string dir = ::testing::TempDir() + "sc_oracle_" + std::to_string(getpid()) + "_" + oc.name;
    std::string mk = "mkdir -p " + dir;
    int rc = 0;
    run_cmd(mk, &rc);
    std::string f77 = strip_for_gfortran(print());
    {
      // Each stream is a temporary that is destroyed at its semicolon, so both files are closed
      // before the compiler reads them.
      std::ofstream(dir + "/t.f") << f77 << kMain;
      std::ofstream(dir + "/r.f90") << "subroutine s(a, b, c, m, n, x)\n"
                                       "  integer n\n  real a(n), b(10), c(10), m(4,5), x\n"
                                    << oc.f90 << "\nend subroutine\n"
                                    << kMain;
    }
    // The redirection adds compiler errors to the output, so a failed build returns them together
    // with the printed unit. The .f suffix selects fixed source form.
    std::string got = run_cmd("cd " + dir + " && gfortran -w -o t t.f 2>&1 && ./t", &rc);
    if (rc != 0) return "yf90 side failed:\n" + f77 + got;
    std::string want = run_cmd("cd " + dir + " && gfortran -w -ffree-form -o r r.f90 2>&1 && ./r", &rc);
    if (rc != 0) return "reference failed:\n" + want;
    // The comparison is of text, with reals printed to two decimals; smaller differences do not
    // show.
    if (got != want) return "outputs differ:\n" + f77 + "\n--- got\n" + got + "--- want\n" + want;
    // Reached only on agreement, so the files of a failing case stay on disk.
    run_cmd("rm -rf " + dir, &rc);
    return "";
  }
};

// The values quoted below follow from kMain's data: a(i) = i, b = -5, -3, ..., 13, c = 29, 26, 21,
// 14, 5, -6, -19, -34, -51, -70, m(i,j) = 10*i + j, n = 10 and x = 0.
std::vector<OracleCase> cases() {
  // Declarations of the reference side go before its statements.
  return {
      {"sum_of_two", "a = b + c",
       [](ScOracle& o) {
         // A has the adjustable bound N while B and C are fixed at 10; they conform because n is
         // 10. a(1) is -5 + 29 = 24.
         o.assign(o.whole(OP_L_VAL, o.a), o.bin(OP_ADD, o.whole(OP_R_VAL, o.b), o.whole(OP_R_VAL, o.c)));
       }},
      {"shift_right", "a(2:n) = a(1:n-1)",
       [](ScOracle& o) {
         // The result is 1, 1, 2, ..., 9. An ascending loop without a temporary would read what it
         // had just stored and fill the array with 1.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.a, {o.sec(o.imm(2), o.rn())}),
                  o.sub(OP_R_SUBSCRIPT, o.a, {o.sec(o.imm(1), o.nm(1))}));
       }},
      {"shift_left", "a(1:n-1) = a(2:n)",
       [](ScOracle& o) {
         // The opposite case: ascending order works in place and gives 2, 3, ..., 10, 10, while
         // descending order would spread the 10.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.a, {o.sec(o.imm(1), o.nm(1))}),
                  o.sub(OP_R_SUBSCRIPT, o.a, {o.sec(o.imm(2), o.rn())}));
       }},
      {"reverse", "a(1:n) = a(n:1:-1)",
       [](ScOracle& o) {
         // Neither direction works in place. Going up, a(1) becomes 10, and the last iteration
         // would read that instead of the old 1.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.a, {o.sec(o.imm(1), o.rn())}),
                  o.sub(OP_R_SUBSCRIPT, o.a, {o.sec(o.rn(), o.imm(1), -1)}));
       }},
      {"strided", "b(1:9:2) = b(2:10:2) * 2.0",
       [](ScOracle& o) {
         // Odd elements are written and even ones read, so the sections overlap in range but share
         // no element. b(1) becomes 2 * -3 = -6.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.b, {o.sec(1, 9, 2)}),
                  o.bin(OP_MUL, o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(2, 10, 2)}), o.imm(2)));
       }},
      {"block_copy", "b = c",
       [](ScOracle& o) { o.assign(o.whole(OP_L_VAL, o.b), o.whole(OP_R_VAL, o.c)); }},
      {"two_d_sections", "m(2:4, 1:4) = m(1:3, 2:5) + 1.0",
       [](ScOracle& o) {
         // Column j is written from column j + 1, so ascending columns read each old value in
         // time: m(3,1) needs the original m(2,2) = 22 and becomes 23.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(2, 4), o.sec(1, 4)}),
                  o.bin(OP_ADD, o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(1, 3), o.sec(2, 5)}), o.imm(1)));
       }},
      {"reversed_outer_loop", "m(1:4, 2:5) = m(4:1:-1, 1:4)",
       [](ScOracle& o) {
         // Column j + 1 is written from column j, so the columns must be taken in descending order
         // to work in place. The reversed rows do no harm, as the two columns differ. m(1,2)
         // becomes m(4,1) = 41.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(1, 4), o.sec(2, 5)}),
                  o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(4, 1, -1), o.sec(1, 4)}));
       }},
      {"column_into_row", "m(1, 1:4) = m(1:4, 2)",
       [](ScOracle& o) {
         // m(1,2) is the first element read and the second one written, so ascending order gives
         // 12, 22, 32, 42; descending order would overwrite it first.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.imm(1), o.sec(1, 4)}),
                  o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(1, 4), o.imm(2)}));
       }},
      {"sum", "x = sum(b)",
       [](ScOracle& o) {
         // The operands of SUM are array, DIM and mask; the two null ones are omitted arguments. x
         // is 40.
         o.assign(o.lv(o.x), o.intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.b), HilTextId(), HilTextId()}));
       }},
      {"maxval_2d", "x = maxval(m) + minval(c)",
       [](ScOracle& o) {
         // Two reductions over different shapes, 4 x 5 and 10, in one scalar expression: 45 +
         // (-70) = -25.
         o.assign(o.lv(o.x),
                  o.bin(OP_ADD, o.intrinsic(IF_F_MAXVAL, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.m), HilTextId(), HilTextId()}),
                        o.intrinsic(IF_F_MINVAL, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.c), HilTextId(), HilTextId()})));
       }},
      {"product_masked", "x = product(b(1:5), mask=b(1:5) > 0.0)",
       [](ScOracle& o) {
         HilTextId mask = o.bin(OP_GT, o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(1, 5)}), o.imm(0));
         // bin() copied the real type of its left operand, so a comparison used as a mask has its
         // logical type set by hand, here and in the cases below. Only 1 and 3 pass, so the
         // product is 3.
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.assign(o.lv(o.x), o.intrinsic(IF_F_PRODUCT, DT_SHORT_FLOAT,
                                         {o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(1, 5)}), HilTextId(), mask}));
       }},
      {"scaled_by_sum", "a = a / sum(a)",
       [](ScOracle& o) {
         // The sum, 55, has to be complete before the first element of a is replaced; adding it up
         // anew per element would mix old and scaled values.
         o.assign(o.whole(OP_L_VAL, o.a),
                  o.bin(OP_DIV, o.whole(OP_R_VAL, o.a),
                        o.intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.a), HilTextId(), HilTextId()})));
       }},
      {"strided_argument", "call sub2(b(1:10:2), 5)",
       [](ScOracle& o) { o.call_sub2(o.sub(OP_L_SUBSCRIPT, o.b, {o.sec(1, 10, 2)}), 5); }},
      {"row_argument", "call sub2(m(2, 1:5), 5)",
       [](ScOracle& o) { o.call_sub2(o.sub(OP_L_SUBSCRIPT, o.m, {o.imm(2), o.sec(1, 5)}), 5); }},
      {"expression_argument", "call sub2(b(1:5) + c(2:6), 5)",
       [](ScOracle& o) {
         // An expression has no storage of its own, so what sub2 writes must not reach b or c: the
         // printed arrays keep their starting values.
         o.call_sub2(o.bin(OP_ADD, o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(1, 5)}), o.sub(OP_R_SUBSCRIPT, o.c, {o.sec(2, 6)})), 5);
       }},
      {"contiguous_argument", "call sub2(c(3:7), 5)",
       [](ScOracle& o) { o.call_sub2(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(3, 7)}), 5); }},
      {"sum_dim2_whole_right_side", "c(1:4) = sum(m, dim=2)",
       [](ScOracle& o) {
         // The rank 1 at the end says that summing a matrix over one dimension leaves a vector:
         // c(1) = 11 + 12 + 13 + 14 + 15 = 65.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(1, 4)}),
                  o.intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.m), o.imm(2), HilTextId()}, 1));
       }},
      {"sum_dim1_in_expression", "c(1:5) = 2.0 * sum(m, dim=1) + c(6:10)",
       [](ScOracle& o) {
         // The sum is an operand inside a larger expression here. Column 1 adds up to 104, so c(1)
         // = 2 * 104 + c(6) = 202.
         HilTextId s1 = o.intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.m), o.imm(1), HilTextId()}, 1);
         o.assign(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(1, 5)}),
                  o.bin(OP_ADD, o.bin(OP_MUL, o.imm(2), s1), o.sub(OP_R_SUBSCRIPT, o.c, {o.sec(6, 10)})));
       }},
      {"maxval_dim_masked", "c(1:4) = maxval(m, dim=2, mask=m < 33.0)",
       [](ScOracle& o) {
         // Rows 1 to 3 give 15, 25 and 32. Row 4, with 41 to 45, has no true mask element, so this
         // covers the maximum of an empty set as well.
         HilTextId mask = o.bin(OP_LT, o.whole(OP_R_VAL, o.m), o.imm(33));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.assign(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(1, 4)}),
                  o.intrinsic(IF_F_MAXVAL, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.m), o.imm(2), mask}, 1));
       }},
      {"sum_over_self", "m(1:4, 1) = sum(m, dim=2)",
       [](ScOracle& o) {
         // The column written is also part of each sum. m(1,1) must be 65; clearing it first and
         // accumulating in place would lose its own 11 and give 54.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(1, 4), o.imm(1)}),
                  o.intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.m), o.imm(2), HilTextId()}, 1));
       }},
      {"sum_dim_of_vector", "x = sum(c, dim=1)",
       [](ScOracle& o) {
         // DIM on a vector leaves a scalar, so intrinsic() keeps its default rank 0. x is -85.
         o.assign(o.lv(o.x), o.intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.c), o.imm(1), HilTextId()}));
       }},
      {"where_elsewhere", "where (c > 0.0)\n c = 1.0 / c\nelsewhere\n c = 0.0\nend where",
       [](ScOracle& o) {
         // Mask and both assignments use c itself. Elements 1 to 5 are positive and become
         // reciprocals, 1/29 printing as 0.03; elements 6 to 10 become 0.
         HilTextId mask = o.bin(OP_GT, o.whole(OP_R_VAL, o.c), o.imm(0));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.where(mask, {o.asg_stmt(o.whole(OP_L_VAL, o.c), o.bin(OP_DIV, o.imm(1), o.whole(OP_R_VAL, o.c)))},
                 {o.asg_stmt(o.whole(OP_L_VAL, o.c), o.imm(0))});
       }},
      {"where_mask_reads_left_side", "where (a(n:1:-1) > 5.0) a = 0.0",
       [](ScOracle& o) {
         // The mask for element i reads a(11 - i), which another iteration may write. Elements 1
         // to 5 become 0 and 6 to 10 keep their values.
         HilTextId mask = o.bin(OP_GT, o.sub(OP_R_SUBSCRIPT, o.a, {o.sec(o.rn(), o.imm(1), -1)}), o.imm(5));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.where(mask, {o.asg_stmt(o.sub(OP_L_SUBSCRIPT, o.a, {o.sec(o.imm(1), o.rn())}), o.imm(0))}, {});
       }},
      {"where_shifted", "where (m(1:3, :) < 30.0) m(2:4, :) = m(1:3, :) + 100.0",
       [](ScOracle& o) {
         // Mask and right side both need old rows. Taking rows upwards in place, m(2,1) would
         // become 111 and then fail the test < 30, although its old value 21 passes and m(3,1)
         // must become 121.
         HilTextId mask = o.bin(OP_LT, o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(1, 3), o.sec(1, 5)}), o.imm(30));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.where(mask, {o.asg_stmt(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(2, 4), o.sec(1, 5)}),
                                   o.bin(OP_ADD, o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(1, 3), o.sec(1, 5)}), o.imm(100)))},
                 {});
       }},
      {"constructor_of_three", "c(1:3) = (/ 1.0, 2.0, 3.0 /)",
       [](ScOracle& o) {
         // con() makes a real constructor by default and converts nothing, so the integer
         // constants go through real_of().
         o.assign(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(1, 3)}),
                  o.con({o.real_of(o.imm(1)), o.real_of(o.imm(2)), o.real_of(o.imm(3))}));
       }},
      {"constructor_reads_left_side", "c(1:3) = (/ c(3), c(2), c(1) /)",
       [](ScOracle& o) {
         // Storing the values one by one would set c(1) to 21 before the third value reads it; the
         // result must be 21, 26, 29.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(1, 3)}),
                  o.con({o.sub(OP_R_SUBSCRIPT, o.c, {o.imm(3)}), o.sub(OP_R_SUBSCRIPT, o.c, {o.imm(2)}),
                         o.sub(OP_R_SUBSCRIPT, o.c, {o.imm(1)})}));
       }},
      {"implied_do", "integer i\na = (/ (real(i) * 2.0, i = 1, n) /)",
       [](ScOracle& o) {
         HilDictId i = o.scalar("I");
         o.assign(o.whole(OP_L_VAL, o.a),
                  o.con({o.ido(o.bin(OP_MUL, o.real_of(o.rv(i)), o.real_of(o.imm(2))), i, o.imm(1), o.rn())}));
       }},
      {"triangular", "integer i, j\nb = (/ ((real(10 * i + j), j = 1, i), i = 1, 4) /)",
       [](ScOracle& o) {
         // The inner upper bound is the outer variable, so the count is 1 + 2 + 3 + 4 = 10 rather
         // than a product of two extents: 11, 21, 22, 31, ..., 44.
         HilDictId i = o.scalar("I"), j = o.scalar("J");
         HilTextId v = o.real_of(o.bin(OP_ADD, o.bin(OP_MUL, o.imm(10), o.rv(i)), o.rv(j)));
         o.assign(o.whole(OP_L_VAL, o.b), o.con({o.ido(o.ido(v, j, o.imm(1), o.rv(i)), i, o.imm(1), o.imm(4))}));
       }},
      {"sections_and_scalars", "c = (/ 0.0, b(1:8), 9.0 /)",
       [](ScOracle& o) {
         // Scalars and a section share one constructor, so positions after the section depend on
         // its extent: 1 + 8 + 1 = 10 elements, with b(1) landing in c(2).
         o.assign(o.whole(OP_L_VAL, o.c),
                  o.con({o.real_of(o.imm(0)), o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(1, 8)}), o.real_of(o.imm(9))}));
       }},
      {"nested", "integer i\nc(1:9) = (/ (/ 1.0, 2.0 /), c(1:3), (/ ((/ real(i), -real(i) /), i = 1, 2) /) /)",
       [](ScOracle& o) {
         // The constructors flatten to 2 + 3 + 4 = 9 values: 1, 2, 29, 26, 21, 1, -1, 2, -2. The
         // old c(1:3) moves to c(3:5), although c(1) and c(2) are written earlier in the sequence.
         HilDictId i = o.scalar("I");
         HilTextId inner = o.con({o.real_of(o.rv(i)), hilCreateUnary(OP_NEG, DT_SHORT_FLOAT, o.real_of(o.rv(i)))});
         o.assign(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(1, 9)}),
                  o.con({o.con({o.real_of(o.imm(1)), o.real_of(o.imm(2))}), o.sub(OP_R_SUBSCRIPT, o.c, {o.sec(1, 3)}),
                         o.con({o.ido(inner, i, o.imm(1), o.imm(2))})}));
       }},
      {"maxloc_2d", "integer l(2)\nl = maxloc(m, mask=m < 40.0)\nx = l(1) * 100 + l(2)",
       [](ScOracle& o) {
         HilDictId l = o.array("L", {{1, 2}}, DT_LONG_INTEGER);
         hilSetOwner(l, o.proc_, HilDictId());
         HilTextId mask = o.bin(OP_LT, o.whole(OP_R_VAL, o.m), o.imm(40));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         // MAXLOC is given array and mask, without the DIM operand that SUM has between them. The
         // largest element below 40 is m(3,5) = 35.
         o.assign(o.whole(OP_L_VAL, l), o.intrinsic(IF_F_MAXLOC, DT_LONG_INTEGER, {o.whole(OP_R_VAL, o.m), mask}, 1));
         // L is local and kMain does not print it, so its elements are packed into x: 3 * 100 + 5
         // = 305.
         HilTextId v = o.bin(OP_ADD, o.bin(OP_MUL, o.sub(OP_R_SUBSCRIPT, l, {o.imm(1)}), o.imm(100)),
                             o.sub(OP_R_SUBSCRIPT, l, {o.imm(2)}));
         o.assign(o.lv(o.x), o.real_of(v));
       }},
      {"minloc_mask", "integer l(1)\nl = minloc(c, mask=c > 0.0)\nx = l(1)",
       [](ScOracle& o) {
         // A location is a vector even for a rank 1 array, so L has one element. The smallest
         // positive value is c(5) = 5 and x is 5.
         HilDictId l = o.array("L", {{1, 1}}, DT_LONG_INTEGER);
         hilSetOwner(l, o.proc_, HilDictId());
         HilTextId mask = o.bin(OP_GT, o.whole(OP_R_VAL, o.c), o.real_of(o.imm(0)));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.assign(o.whole(OP_L_VAL, l), o.intrinsic(IF_F_MINLOC, DT_LONG_INTEGER, {o.whole(OP_R_VAL, o.c), mask}, 1));
         o.assign(o.lv(o.x), o.real_of(o.sub(OP_R_SUBSCRIPT, l, {o.imm(1)})));
       }},
      {"shape", "integer l(2)\nl = shape(m(2:4, 1:5:2))\nx = l(1) * 10 + l(2)",
       [](ScOracle& o) {
         HilDictId l = o.array("L", {{1, 2}}, DT_LONG_INTEGER);
         hilSetOwner(l, o.proc_, HilDictId());
         // Only the extents matter: rows 2:4 and columns 1:5:2 are three each, so x is 33.
         o.assign(o.whole(OP_L_VAL, l),
                  o.intrinsic(IF_F_SHAPE, DT_LONG_INTEGER, {o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(2, 4), o.sec(1, 5, 2)})}, 1));
         HilTextId v = o.bin(OP_ADD, o.bin(OP_MUL, o.sub(OP_R_SUBSCRIPT, l, {o.imm(1)}), o.imm(10)),
                             o.sub(OP_R_SUBSCRIPT, l, {o.imm(2)}));
         o.assign(o.lv(o.x), o.real_of(v));
       }},
      {"cshift_constant", "b = cshift(c, 3) + cshift(c, -12)",
       [](ScOracle& o) {
         // A shift is taken modulo the extent, so -12 acts as 8 on ten elements: b(1) = c(4) +
         // c(9) = 14 - 51 = -37.
         o.assign(o.whole(OP_L_VAL, o.b),
                  o.bin(OP_ADD, o.intrinsic(IF_F_CSHIFT, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.c), o.imm(3), HilTextId()}, 1),
                        o.intrinsic(IF_F_CSHIFT, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.c), o.imm(-12), HilTextId()}, 1)));
       }},
      {"cshift_self_variable_dim2", "m = cshift(m, n - 13, 2)",
       [](ScOracle& o) {
         // The shift n - 13 = -3 is known only at run time, and source and target are the same
         // array. Column 1 takes the old column 3.
         o.assign(o.whole(OP_L_VAL, o.m), o.intrinsic(IF_F_CSHIFT, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.m), o.nm(13), o.imm(2)}, 2));
       }},
      {"eoshift", "c = eoshift(c, -2, 99.0)\nb(1:4) = eoshift(m(:, 3), 1, dim=1)",
       [](ScOracle& o) {
         // The operands are array, shift, boundary and DIM. The shift of -2 moves c up two places
         // and fills c(1) and c(2) with 99.
         o.assign(o.whole(OP_L_VAL, o.c),
                  o.intrinsic(IF_F_EOSHIFT, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.c), o.imm(-2), o.real_of(o.imm(99)), HilTextId()}, 1));
         // With the boundary omitted the vacated place becomes zero: 23, 33, 43, 0.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.b, {o.sec(1, 4)}),
                  o.intrinsic(IF_F_EOSHIFT, DT_SHORT_FLOAT, {o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(1, 4), o.imm(3)}), o.imm(1), HilTextId(), o.imm(1)}, 1));
       }},
      {"spread", "m = spread(c(1:5), 1, 4) + spread(b(1:4), 2, 5)",
       [](ScOracle& o) {
         // One copy runs along each dimension, so m(i,j) = c(j) + b(i) and m(1,1) = 29 - 5 = 24.
         o.assign(o.whole(OP_L_VAL, o.m),
                  o.bin(OP_ADD, o.intrinsic(IF_F_SPREAD, DT_SHORT_FLOAT, {o.sub(OP_R_SUBSCRIPT, o.c, {o.sec(1, 5)}), o.imm(1), o.imm(4)}, 2),
                        o.intrinsic(IF_F_SPREAD, DT_SHORT_FLOAT, {o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(1, 4)}), o.imm(2), o.imm(5)}, 2)));
       }},
      {"transpose", "m(1:4, 1:4) = transpose(m(1:4, 2:5))",
       [](ScOracle& o) {
         // Source and target share columns 2 to 4 and the subscripts are exchanged, so no plain
         // shift relates them. m(1,2) takes the old m(2,2) = 22, and m(2,2) itself is replaced by
         // 23.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(1, 4), o.sec(1, 4)}),
                  o.intrinsic(IF_F_TRANSPOSE, DT_SHORT_FLOAT, {o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(1, 4), o.sec(2, 5)})}, 2));
       }},
      {"pack_in_sum", "x = sum(pack(m, m > 30.0))",
       [](ScOracle& o) {
         HilTextId mask = o.bin(OP_GT, o.whole(OP_R_VAL, o.m), o.imm(30));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         // The size of the packed vector depends on how many mask elements are true. Here ten are,
         // in rows 3 and 4, and x is 380.
         HilTextId p = o.intrinsic(IF_F_PACK, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.m), mask, HilTextId()}, 1);
         o.assign(o.lv(o.x), o.intrinsic(IF_F_SUM, DT_SHORT_FLOAT, {p, HilTextId(), HilTextId()}));
       }},
      {"pack_with_vector", "b = pack(c, c > 0.0, b)",
       [](ScOracle& o) {
         // The third argument fixes the size at 10 and supplies the tail: five values of c, then
         // the old b(6:10). That tail is read from the array being assigned.
         HilTextId mask = o.bin(OP_GT, o.whole(OP_R_VAL, o.c), o.imm(0));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.assign(o.whole(OP_L_VAL, o.b),
                  o.intrinsic(IF_F_PACK, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.c), mask, o.whole(OP_R_VAL, o.b)}, 1));
       }},
      {"unpack", "m(1:2, :) = unpack(c, m(1:2, :) > 20.0, -1.0)",
       [](ScOracle& o) {
         // Values of c are used up only where the mask is true, which is row 2: m(2,1) = 29,
         // m(2,2) = 26 and so on, while row 1 becomes -1. The mask reads the section being
         // written.
         HilTextId mask = o.bin(OP_GT, o.sub(OP_R_SUBSCRIPT, o.m, {o.sec(1, 2), o.sec(1, 5)}), o.imm(20));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(1, 2), o.sec(1, 5)}),
                  o.intrinsic(IF_F_UNPACK, DT_SHORT_FLOAT, {o.whole(OP_R_VAL, o.c), mask, o.real_of(o.imm(-1))}, 2));
       }},
      {"reshape_with_pad", "m = reshape(c, (/ 4, 5 /), pad=b(1:3))",
       [](ScOracle& o) {
         // c fills the first ten places in column order; then b(1:3) repeats for the other ten,
         // starting with m(3,3) = -5.
         o.assign(o.whole(OP_L_VAL, o.m),
                  o.intrinsic(IF_F_RESHAPE, DT_SHORT_FLOAT,
                              {o.whole(OP_R_VAL, o.c), o.con({o.imm(4), o.imm(5)}, DT_LONG_INTEGER),
                               o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(1, 3)}), HilTextId()},
                              2));
       }},
      {"reshape_section", "m(2:3, 1:3) = reshape(b(2:7), (/ 2, 3 /))",
       [](ScOracle& o) {
         // Six elements go column by column into a section that does not start at row 1: m(2,1) =
         // -3, m(3,1) = -1, m(2,2) = 1.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(2, 3), o.sec(1, 3)}),
                  o.intrinsic(IF_F_RESHAPE, DT_SHORT_FLOAT,
                              {o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(2, 7)}), o.con({o.imm(2), o.imm(3)}, DT_LONG_INTEGER),
                               HilTextId(), HilTextId()},
                              2));
       }},
      {"where_two_statements_fused", "where (c > 0.0)\n c = c * 2.0\n b = c + 1.0\nelsewhere\n b = -1.0\nend where",
       [](ScOracle& o) {
         // The second assignment must see the new c, so b(1) = 29 * 2 + 1 = 59. Each iteration
         // needs only its own elements, so one loop can hold both assignments.
         HilTextId mask = o.bin(OP_GT, o.whole(OP_R_VAL, o.c), o.imm(0));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.where(mask,
                 {o.asg_stmt(o.whole(OP_L_VAL, o.c), o.bin(OP_MUL, o.whole(OP_R_VAL, o.c), o.real_of(o.imm(2)))),
                  o.asg_stmt(o.whole(OP_L_VAL, o.b), o.bin(OP_ADD, o.whole(OP_R_VAL, o.c), o.real_of(o.imm(1))))},
                 {o.asg_stmt(o.whole(OP_L_VAL, o.b), o.real_of(o.imm(-1)))});
       }},
      {"where_statements_conflict", "where (b > 0.0)\n b = c\n c = b(10:1:-1)\nend where",
       [](ScOracle& o) {
         // These assignments cannot share one ascending loop: c(4) needs the new b(7) = -19, which
         // would still be 7 then. The mask has to be kept too, because b(6) passes with 5 but
         // becomes -6.
         HilTextId mask = o.bin(OP_GT, o.whole(OP_R_VAL, o.b), o.imm(0));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         o.where(mask,
                 {o.asg_stmt(o.whole(OP_L_VAL, o.b), o.whole(OP_R_VAL, o.c)),
                  o.asg_stmt(o.whole(OP_L_VAL, o.c), o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(10, 1, -1)}))},
                 {});
       }},
      {"vector_subscripts", "integer iv(3)\niv = (/ 3, 1, 2 /)\nc(1:3) = b(iv) + c(iv + 4)\nb(iv * 2) = c(7:9)",
       [](ScOracle& o) {
         HilDictId iv = o.array("IV", {{1, 3}}, DT_LONG_INTEGER);
         hilSetOwner(iv, o.proc_, HilDictId());
         o.assign(o.whole(OP_L_VAL, iv), o.con({o.imm(3), o.imm(1), o.imm(2)}, DT_LONG_INTEGER));
         // sub() counts an array-valued subscript as a dimension, so b(iv) has rank 1. c(1) = b(3)
         // + c(7) = -1 - 19 = -20.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.c, {o.sec(1, 3)}),
                  o.bin(OP_ADD, o.sub(OP_R_SUBSCRIPT, o.b, {o.whole(OP_R_VAL, iv)}),
                        o.sub(OP_R_SUBSCRIPT, o.c, {o.bin(OP_ADD, o.whole(OP_R_VAL, iv), o.imm(4))})));
         // On the left side iv * 2 picks elements 6, 2 and 4, which receive -19, -34 and -51 in
         // that order.
         o.assign(o.sub(OP_L_SUBSCRIPT, o.b, {o.bin(OP_MUL, o.whole(OP_R_VAL, iv), o.imm(2))}),
                  o.sub(OP_R_SUBSCRIPT, o.c, {o.sec(7, 9)}));
       }},
      {"count", "x = count(c > 0.0)",
       [](ScOracle& o) {
         HilTextId mask = o.bin(OP_GT, o.whole(OP_R_VAL, o.c), o.imm(0));
         hilText(mask.raw())->TxResultType = DT_LONG_LOGICAL;
         HilTextId cnt = o.intrinsic(IF_F_COUNT, DT_LONG_INTEGER, {mask, HilTextId()});
         // COUNT yields an integer, 5 here, and assign() converts nothing, so the conversion to
         // the real x is explicit.
         o.assign(o.lv(o.x), hilConvertTo(cnt, DT_SHORT_FLOAT));
       }},
      {"reshape_order_pad", "m(1:2, :) = reshape(b(1:7), (/ 2, 5 /), pad = c(1:2), order = (/ 2, 1 /))",
       [](ScOracle& o) {
         // ORDER (2, 1) makes the second subscript vary fastest: row 1 gets -5, -3, -1, 1, 3, and
         // row 2 gets 5, 7 and then the padding 29, 26, 29.
         HilTextId shp = o.con({o.imm(2), o.imm(5)}, DT_LONG_INTEGER);
         HilTextId ord = o.con({o.imm(2), o.imm(1)}, DT_LONG_INTEGER);
         HilTextId r = o.intrinsic(IF_F_RESHAPE, DT_SHORT_FLOAT,
                                   {o.sub(OP_R_SUBSCRIPT, o.b, {o.sec(1, 7)}), shp,
                                    o.sub(OP_R_SUBSCRIPT, o.c, {o.sec(1, 2)}), ord}, 2);
         o.assign(o.sub(OP_L_SUBSCRIPT, o.m, {o.sec(1, 2), o.sec(1, 5)}), r);
       }},
  };
}

TEST(ScOracleCases, ScalarizedCodeComputesWhatArraySyntaxDoes) {
  if (!have_gfortran()) GTEST_SKIP() << "gfortran is not installed";
  // This is a plain TEST, so ScUnit's SetUpTestSuite() does not run for it and the storage is set
  // up here, before the first up().
  qrlStorInit(__FILE__, __LINE__);
  for (const OracleCase& oc : cases()) {
    // TestBody() is pure virtual in the gtest base, so an empty one is needed to create the object
    // by hand. A new object per case starts with null handles.
    struct One : ScOracle {
      void TestBody() override {}
    } o;
    o.up();
    o.make();
    oc.build(o);
    o.finish();
    // The counter is compared with its value before the run, so counts from earlier cases do not
    // matter.
    int32_t before = sc_not_handled;
    // EXPECT rather than ASSERT: a failing case still reaches down(), which releases its unit
    // before the next up().
    EXPECT_EQ(o.run(), 0) << oc.name;
    EXPECT_EQ(sc_not_handled, before) << oc.name << ": a construct was left unscalarized";
    EXPECT_EQ(o.compare(oc), "") << oc.name;
    o.down();
  }
}

}  // namespace
