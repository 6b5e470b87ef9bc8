// Polynomial trees of the cost models: linear forms over n variables at the
// leaves, sums, products, reciprocals, minima and maxima above them.
#pragma once
#include <cstdint>

#include "support/tree.h"

enum PolynomialKind : int32_t {
  POLYNOMIAL_SUM = 0,
  POLYNOMIAL_PRODUCT = 1,
  POLYNOMIAL_RECIPROCAL = 2,
  POLYNOMIAL_LINEAR = 3,
  POLYNOMIAL_MIN = 4,
  POLYNOMIAL_MAX = 5,
};

// Flag bit 0 of a linear node: its value goes through sqrt before use.
constexpr uint32_t POLYNOMIAL_FLAG_SQRT = 1;

struct PolynomialNode {
  TREE_NODE links;
  int32_t kind;
  double* coefficients;  // n + 1 doubles, the constant last (linear nodes)
  double value;          // cached by the derivative
  uint32_t flags;
};

inline PolynomialNode* PolyNode(TREE_NODE* n) { return reinterpret_cast<PolynomialNode*>(n); }

double LinearFormEvaluate(int32_t n, const double* c, const double* x);
void LinearFormPrint(int32_t n, const double* c);

double PolynomialEvaluateNode(int32_t n, TREE* tree, TREE_NODE* node, const double* x);
double PolynomialDerivativeNode(int32_t n, TREE* tree, TREE_NODE* node, const double* x, int32_t k);
void PolynomialPrintNode(int32_t n, TREE* tree, TREE_NODE* node);

double PolynomialEvaluate(int32_t n, TREE* tree, const double* x);
double PolynomialDerivative(int32_t n, TREE* tree, const double* x, int32_t k);
void PrintLinearPolynomial(int32_t n, TREE* tree);

// n + 1 zeroed coefficients in lifetime 6.
double* PolynomialNewCoefficients(int32_t n);
TREE_NODE* PolynomialNewLinear(TREE* tree, double* c);
TREE_NODE* PolynomialNewNode(TREE* tree, int32_t count, TREE_NODE** children, int32_t kind);
// The tree of x[k] at which tree equals value (a sum of products of linear
// forms, at most one factor per term depending on x[k]).
TREE* PolynomialComputeNumeratorDenominator(int32_t n, TREE* tree, int32_t value, int32_t k);
