// Polynomial trees of the cost models: values, partial derivatives, the
// solution for one variable and the listing form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "opt/trans/trpoly.h"
#include "support/qrlstor.h"
#include "support/trace.h"

#include "listing_capture.h"

namespace {

// Builds small polynomial trees over two variables and checks them against values worked out by
// hand. The fixture makes an empty tree for each test, and its helpers add linear leaves and
// operator nodes to it, children before their parent. The tests then evaluate the tree,
// differentiate it, solve it for one variable or capture its printed form. Nodes belong to the
// storage lifetime of the tree, so a test that needs a second tree must tear down and set up again
// before it builds.
std::string listing_of(const std::function<void()>& f) { return CaptureListing(f); }

class TrPoly : public ::testing::Test {
 protected:
  static constexpr int32_t n = 2;
  TREE* tree = nullptr;
  // The storage manager must be running before the first tree is created, so it is started once
  // for the whole suite.
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override { tree = TreeCreate(LT_ASTI_T); }
  void TearDown() override { qrlfreeLifetime(LT_ASTI_T, 0, __FILE__, __LINE__); }
  // The constant goes in slot n, after the coefficients of the variables: lin(3, -1, 0) is 3·x0 -
  // x1.
  TREE_NODE* lin(double c0, double c1, double k) {
    double* c = PolynomialNewCoefficients(n);
    c[0] = c0, c[1] = c1, c[2] = k;
    return PolynomialNewLinear(tree, c);
  }
  // The order of the children matters: it fixes the printed text and decides ties in a minimum.
  TREE_NODE* node(int32_t kind, std::initializer_list<TREE_NODE*> kids) {
    std::vector<TREE_NODE*> v(kids);
    return PolynomialNewNode(tree, (int32_t)v.size(), v.data(), kind);
  }
};

}  // namespace

TEST_F(TrPoly, LinearFormValueAndText) {
  lin(3, -1, 0);
  const double x[2] = {2, 5};
  // 3·2 - 5 = 1; the constant of 0 is left out of the text.
  EXPECT_EQ(PolynomialEvaluate(n, tree, x), 1.0);
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 1), -1.0);
  EXPECT_EQ(listing_of([&] { PrintLinearPolynomial(n, tree); }), "+3.000000*value[x,0]-1.000000*value[x,1]\n");
}

TEST_F(TrPoly, EveryKindEvaluatesAndPrints) {
  // ((x0 + 1) * (x1 - 2)) + 1/(x0) , and min / max over two forms.
  struct Case {
    // Building is put off until the loop calls it, so the nodes go into the tree that is current
    // then.
    std::function<void()> build;
    double value, d0, d1;
    const char* text;
  };
  const double x[2] = {3, 4};
  // At (3, 4) the sum is (3 + 1)·(4 - 2) + 0 = 8, with slopes 2 and 4. The reciprocal is 1/4, with
  // slope -1/4² = -1/16. A product without children is 1 and prints only a line end.
  Case cases[] = {
      {[&] { node(POLYNOMIAL_SUM, {node(POLYNOMIAL_PRODUCT, {lin(1, 0, 1), lin(0, 1, -2)}), lin(0, 0, 0)}); }, 8.0,
       2.0, 4.0,
       "( (+1.000000*value[x,0]+1.000000)*(+1.000000*value[x,1]-2.000000) ) + \n(  )\n"},
      {[&] { node(POLYNOMIAL_RECIPROCAL, {lin(1, 0, 1)}); }, 0.25, -1.0 / 16, 0.0,
       "((+1.000000*value[x,0]+1.000000) ^ -1)\n"},
      {[&] { node(POLYNOMIAL_MIN, {lin(1, 0, 0), lin(0, 1, 0)}); }, 3.0, 1.0, 0.0,
       "Min[ ( +1.000000*value[x,0] ) , \n( +1.000000*value[x,1] )]\n\n"},
      {[&] { node(POLYNOMIAL_MAX, {lin(1, 0, 0), lin(0, 1, 0)}); }, 4.0, 0.0, 1.0,
       "Max[ ( +1.000000*value[x,0] ) , \n( +1.000000*value[x,1] )]\n\n"},
      {[&] { node(POLYNOMIAL_PRODUCT, {}); }, 1.0, 0.0, 0.0, "\n"},
  };
  for (Case& c : cases) {
    TearDown();
    SetUp();
    c.build();
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(PolynomialEvaluate(n, tree, x), c.value);
    EXPECT_DOUBLE_EQ(PolynomialDerivative(n, tree, x, 0), c.d0);
    EXPECT_DOUBLE_EQ(PolynomialDerivative(n, tree, x, 1), c.d1);
    EXPECT_EQ(listing_of([&] { PrintLinearPolynomial(n, tree); }), c.text);
  }
}

TEST_F(TrPoly, DerivativeRules) {
  const double x[2] = {2, 2};
  // Two factors of three are 0 at x: the derivative is 0 although the
  // third factor's is not.
  node(POLYNOMIAL_PRODUCT, {lin(1, 0, -2), lin(0, 1, -2), lin(5, 0, 0)});
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 0), 0.0);
  // One zero factor: its derivative times the other values.
  TearDown();
  SetUp();
  node(POLYNOMIAL_PRODUCT, {lin(1, 0, -2), lin(0, 3, 1)});
  // The slope 1 of the zero factor times the other value, 3·2 + 1 = 7.
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 0), 7.0);
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 1), 0.0);
  // A minimum whose children are equal takes the first child's slope.
  TearDown();
  SetUp();
  node(POLYNOMIAL_MIN, {lin(1, 0, 0), lin(0, 1, 0)});
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 0), 1.0);
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 1), 0.0);
  // The square-root flag changes the value, not the slope.
  TearDown();
  SetUp();
  TREE_NODE* s = lin(0, 8, 0);
  PolyNode(s)->flags = POLYNOMIAL_FLAG_SQRT;
  // The root of 8·2 = 16.
  EXPECT_EQ(PolynomialEvaluate(n, tree, x), 4.0);
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 1), 8.0);
}

TEST_F(TrPoly, SolvingForOneVariable) {
  // 2·x0·(x1 + 1) + 4 = 12, for x0.
  node(POLYNOMIAL_SUM, {node(POLYNOMIAL_PRODUCT, {lin(2, 0, 0), lin(0, 1, 1)}), lin(0, 0, 4)});
  // The constant 4 moves to the numerator and the coefficient 2 of x0 stays in the denominator,
  // giving (12 - 4) / (2·(x1 + 1)).
  TREE* r = PolynomialComputeNumeratorDenominator(n, tree, 12, 0);
  EXPECT_EQ(listing_of([&] { PrintLinearPolynomial(n, r); }),
            "(( +12.000000 ) + \n( -4.000000 ))*(((( (+2.000000)*(+1.000000*value[x,1]+1.000000) )) ^ -1))\n");
  // The result no longer contains x0, so its 0 here has no effect; with x1 = 1 it is 8 / 4 = 2.
  const double x[2] = {0, 1};
  EXPECT_DOUBLE_EQ(PolynomialEvaluate(n, r, x), 2.0);
}

TEST_F(TrPoly, EmptyTree) {
  const double x[2] = {1, 1};
  // A tree without nodes counts as 0, unlike the childless product, which is 1.
  EXPECT_EQ(PolynomialEvaluate(n, tree, x), 0.0);
  EXPECT_EQ(PolynomialDerivative(n, tree, x, 0), 0.0);
  EXPECT_EQ(listing_of([&] { PrintLinearPolynomial(n, tree); }), "Empty tree!\n");
}
