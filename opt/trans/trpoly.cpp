// Polynomial trees: evaluation at a point, the partial derivative at a
// point, solving for one variable, and the listing form.
#include "opt/trans/trpoly.h"

#include <cmath>
#include <vector>

#include "opt/trans/trlst.h"
#include "support/qrlstor.h"
#include "support/trace.h"

double LinearFormEvaluate(int32_t n, const double* c, const double* x) {
  double v = c[n];
  for (int32_t i = 0; i < n; ++i) v += c[i] * x[i];
  return v;
}

void LinearFormPrint(int32_t n, const double* c) {
  for (int32_t i = 0; i < n; ++i) {
    if (c[i] == 0.0) continue;
    listing_printf(c[i] < 0.0 ? "%1f*value[x,%d]" : "+%1f*value[x,%d]", c[i], i);
  }
  if (c[n] != 0.0) listing_printf(c[n] < 0.0 ? "%1f" : "+%1f", c[n]);
}

double PolynomialEvaluateNode(int32_t n, TREE* tree, TREE_NODE* node, const double* x) {
  PolynomialNode* p = PolyNode(node);
  switch (p->kind) {
    case POLYNOMIAL_LINEAR: {
      double v = LinearFormEvaluate(n, p->coefficients, x);
      return (p->flags & POLYNOMIAL_FLAG_SQRT) ? std::sqrt(v) : v;
    }
    case POLYNOMIAL_SUM: {
      double v = 0.0;
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) v += PolynomialEvaluateNode(n, tree, c, x);
      return v;
    }
    case POLYNOMIAL_PRODUCT: {
      double v = 1.0;
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) v *= PolynomialEvaluateNode(n, tree, c, x);
      return v;
    }
    case POLYNOMIAL_RECIPROCAL: {
      double v = node->first_child ? PolynomialEvaluateNode(n, tree, node->first_child, x) : 0.0;
      if (v == 0.0) {
        TR_INTERNAL("Divide-by-zero occurred due to POLYNOMIAL_RECIPROCAL node ???");
        return HUGE_VAL;
      }
      return 1.0 / v;
    }
    case POLYNOMIAL_MIN:
    case POLYNOMIAL_MAX: {
      bool is_min = p->kind == POLYNOMIAL_MIN;
      if (!node->first_child) {
        TR_INTERNAL(is_min ? "Expected MIN node to have at least one child ???"
                           : "Expected MAX node to have at least one child ???");
        return 0.0;
      }
      double v = PolynomialEvaluateNode(n, tree, node->first_child, x);
      for (TREE_NODE* c = node->first_child->next_sibling; c; c = c->next_sibling) {
        double w = PolynomialEvaluateNode(n, tree, c, x);
        if (is_min ? !(v < w) : !(v > w)) v = w;
      }
      return v;
    }
  }
  return 0.0;
}

double PolynomialDerivativeNode(int32_t n, TREE* tree, TREE_NODE* node, const double* x, int32_t k) {
  PolynomialNode* p = PolyNode(node);
  switch (p->kind) {
    case POLYNOMIAL_LINEAR:
      return p->coefficients[k];
    case POLYNOMIAL_SUM: {
      double v = 0.0;
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) v += PolynomialDerivativeNode(n, tree, c, x, k);
      return v;
    }
    case POLYNOMIAL_PRODUCT: {
      TREE_NODE* zero = nullptr;
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) {
        double v = PolynomialEvaluateNode(n, tree, c, x);
        PolyNode(c)->value = v;
        if (v == 0.0) {
          if (zero) return 0.0;
          zero = c;
        }
      }
      if (zero) {
        double d = PolynomialDerivativeNode(n, tree, zero, x, k);
        for (TREE_NODE* c = node->first_child; c; c = c->next_sibling)
          if (c != zero) d *= PolyNode(c)->value;
        return d;
      }
      double prod = 1.0, sum = 0.0;
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) {
        prod *= PolyNode(c)->value;
        sum += PolynomialDerivativeNode(n, tree, c, x, k) / PolyNode(c)->value;
      }
      return prod * sum;
    }
    case POLYNOMIAL_RECIPROCAL: {
      TREE_NODE* c = node->first_child;
      if (!c) return 0.0;
      double v = PolynomialEvaluateNode(n, tree, c, x);
      PolyNode(c)->value = v;
      if (v == 0.0) {
        TR_INTERNAL("Divide-by-zero occurred due to POLYNOMIAL_RECIPROCAL node ???");
        return 0.0;
      }
      return (-1.0 / (v * v)) * PolynomialDerivativeNode(n, tree, c, x, k);
    }
    case POLYNOMIAL_MIN:
    case POLYNOMIAL_MAX: {
      bool is_min = p->kind == POLYNOMIAL_MIN;
      TREE_NODE* best = nullptr;
      double bv = 0.0;
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) {
        double v = PolynomialEvaluateNode(n, tree, c, x);
        PolyNode(c)->value = v;
        if (!best || (is_min ? v < bv : v > bv)) {
          best = c;
          bv = v;
        }
      }
      return best ? PolynomialDerivativeNode(n, tree, best, x, k) : 0.0;
    }
  }
  return 0.0;
}

void PolynomialPrintNode(int32_t n, TREE* tree, TREE_NODE* node) {
  PolynomialNode* p = PolyNode(node);
  switch (p->kind) {
    case POLYNOMIAL_LINEAR:
      LinearFormPrint(n, p->coefficients);
      return;
    case POLYNOMIAL_PRODUCT:
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) {
        if (c != node->first_child) listing_printf("*");
        listing_printf("(");
        PolynomialPrintNode(n, tree, c);
        listing_printf(")");
      }
      return;
    case POLYNOMIAL_RECIPROCAL:
      listing_printf("((");
      if (node->first_child) PolynomialPrintNode(n, tree, node->first_child);
      listing_printf(") ^ -1)");
      return;
    case POLYNOMIAL_SUM:
    case POLYNOMIAL_MIN:
    case POLYNOMIAL_MAX: {
      const char* sep = p->kind == POLYNOMIAL_SUM ? " + \n" : " , \n";
      if (p->kind == POLYNOMIAL_MIN) listing_printf("Min[ ");
      if (p->kind == POLYNOMIAL_MAX) listing_printf("Max[ ");
      for (TREE_NODE* c = node->first_child; c; c = c->next_sibling) {
        if (c != node->first_child) listing_printf("%s", sep);
        listing_printf("( ");
        PolynomialPrintNode(n, tree, c);
        listing_printf(" )");
      }
      if (p->kind != POLYNOMIAL_SUM) listing_printf("]\n");
      return;
    }
  }
}

double PolynomialEvaluate(int32_t n, TREE* tree, const double* x) {
  if (!tree || TreeIsEmpty(tree)) return 0.0;
  return PolynomialEvaluateNode(n, tree, TreeGetRoot(tree), x);
}

double PolynomialDerivative(int32_t n, TREE* tree, const double* x, int32_t k) {
  if (!tree || TreeIsEmpty(tree)) return 0.0;
  return PolynomialDerivativeNode(n, tree, TreeGetRoot(tree), x, k);
}

void PrintLinearPolynomial(int32_t n, TREE* tree) {
  if (!tree || TreeIsEmpty(tree)) {
    listing_printf("Empty tree!\n");
    return;
  }
  PolynomialPrintNode(n, tree, TreeGetRoot(tree));
  listing_printf("\n");
}

double* PolynomialNewCoefficients(int32_t n) {
  return static_cast<double*>(QRL_CALLOC(sizeof(double) * (uint32_t)(n + 1), LT_ASTI_T, "double"));
}

namespace {
PolynomialNode* new_node(TREE* tree, int32_t kind) {
  auto* p = PolyNode(TreeNewNode(tree, sizeof(PolynomialNode)));
  p->kind = kind;
  return p;
}
}  // namespace

TREE_NODE* PolynomialNewLinear(TREE* tree, double* c) {
  PolynomialNode* p = new_node(tree, POLYNOMIAL_LINEAR);
  p->coefficients = c;
  return &p->links;
}

TREE_NODE* PolynomialNewNode(TREE* tree, int32_t count, TREE_NODE** children, int32_t kind) {
  PolynomialNode* p = new_node(tree, kind);
  for (int32_t i = 0; i < count; ++i) TreeInsertChild(tree, &p->links, children[i], 0);
  return &p->links;
}

TREE* PolynomialComputeNumeratorDenominator(int32_t n, TREE* tree, int32_t value, int32_t k) {
  TREE* out = TreeCreate(LT_ASTI);
  auto alloc = [&]() {
    return static_cast<double*>(QRL_CALLOC(sizeof(double) * (uint32_t)(n + 1), LT_ASTI, "double"));
  };
  TREE_NODE* num = &new_node(out, POLYNOMIAL_SUM)->links;
  double* vc = alloc();
  vc[n] = (double)value;
  TreeInsertChild(out, num, PolynomialNewLinear(out, vc), 0);
  TREE_NODE* den = &new_node(out, POLYNOMIAL_SUM)->links;
  TREE_NODE* root = tree && !TreeIsEmpty(tree) ? TreeGetRoot(tree) : nullptr;
  std::vector<TREE_NODE*> terms;
  if (root && PolyNode(root)->kind == POLYNOMIAL_SUM) {
    for (TREE_NODE* t = root->first_child; t; t = t->next_sibling) terms.push_back(t);
  } else if (root) {
    terms.push_back(root);
  }
  for (TREE_NODE* term : terms) {
    std::vector<TREE_NODE*> factors;
    if (PolyNode(term)->kind == POLYNOMIAL_PRODUCT) {
      for (TREE_NODE* f = term->first_child; f; f = f->next_sibling) factors.push_back(f);
    } else {
      factors.push_back(term);
    }
    if (factors.empty()) TR_INTERNAL("Expect NumLinPolyNodes >= 1 ???");
    TREE_NODE* d = nullptr;
    bool linear = true;
    for (TREE_NODE* f : factors) {
      if (PolyNode(f)->kind != POLYNOMIAL_LINEAR) {
        TR_INTERNAL("PolynomialComputeNumeratorDenominator: expect node to be a POLYNOMIAL_LINEAR ???");
        linear = false;
        continue;
      }
      if (PolyNode(f)->coefficients[k] != 0.0) {
        if (d) TR_INTERNAL("Expect iNode == NULL ???");
        d = f;
      }
    }
    if (!linear || factors.empty()) continue;
    size_t count = factors.size();
    auto add_term = [&](TREE_NODE* into, auto copy) {
      TREE_NODE* parent = into;
      if (count >= 2) {
        parent = &new_node(out, POLYNOMIAL_PRODUCT)->links;
        TreeInsertChild(out, into, parent, 0);
      }
      for (size_t i = 0; i < count; ++i) TreeInsertChild(out, parent, PolynomialNewLinear(out, copy(i)), 0);
    };
    bool rest = !d;
    if (d)
      for (int32_t i = 0; i <= n; ++i)
        if (i != k && PolyNode(d)->coefficients[i] != 0.0) rest = true;
    if (rest)
      add_term(num, [&](size_t i) {
        double* c = alloc();
        for (int32_t j = 0; j <= n; ++j) c[j] = PolyNode(factors[i])->coefficients[j];
        if (factors[i] == d) c[k] = 0.0;
        if (i == 0)
          for (int32_t j = 0; j <= n; ++j) c[j] = -c[j];
        return c;
      });
    if (d)
      add_term(den, [&](size_t i) {
        double* c = alloc();
        if (factors[i] == d) {
          c[n] = PolyNode(d)->coefficients[k];
        } else {
          for (int32_t j = 0; j <= n; ++j) c[j] = PolyNode(factors[i])->coefficients[j];
        }
        return c;
      });
  }
  TREE_NODE* recip = &new_node(out, POLYNOMIAL_RECIPROCAL)->links;
  TreeInsertChild(out, recip, den, 0);
  TREE_NODE* prod = &new_node(out, POLYNOMIAL_PRODUCT)->links;
  TreeInsertChild(out, prod, num, 0);
  TreeInsertChild(out, prod, recip, 0);
  return out;
}
