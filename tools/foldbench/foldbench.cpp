// Times the kernels' part of folding (/ (i, i = 1, 1000000) /) * 3 + 1 into
// the value table, as the constant evaluator drives them: the implied-DO
// variable stepped by the PLUS_OP kernel element by element, then one
// STAR_OP call and one PLUS_OP call over the whole vector with a scalar
// operand.  Prints the best of five runs.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "sema/fold/kernels.h"
#include "sema/values.h"

int main() {
  constexpr int32_t n = 1000000, integer4 = 0x104;
  double best = 1e30;
  int32_t check = 0;
  ValueId base = get_value_table_space(4);
  for (int run = 0; run < 5; ++run) {
    set_value_table_top(base.v + 4);
    auto t0 = std::chrono::steady_clock::now();
    ValueId constructor = get_value_table_space(4 * n);
    ValueId cell = get_value_table_space(4), step = get_value_table_space(4);
    int32_t one = 1, three = 3, i = 1;
    std::memcpy(value_bytes(cell), &i, 4);
    std::memcpy(value_bytes(step), &one, 4);
    for (int32_t k = 0; k < n; ++k) {
      std::memcpy(value_bytes(constructor) + 4 * k, value_bytes(cell), 4);
      fold_operation(5, integer4, value_bytes(cell), value_bytes(step), value_bytes(cell), 1, 0, 0);
    }
    ValueId product = get_value_table_space(4 * n), sum = get_value_table_space(4 * n);
    fold_operation(3, integer4, value_bytes(constructor), &three, value_bytes(product), n, 1, 0);
    fold_operation(5, integer4, value_bytes(product), &one, value_bytes(sum), n, 1, 0);
    auto t1 = std::chrono::steady_clock::now();
    std::memcpy(&check, value_bytes(sum) + 4 * (n - 1), 4);
    double s = std::chrono::duration<double>(t1 - t0).count();
    if (s < best) best = s;
  }
  std::printf("constant folding: the kernels' part of (/ (i, i = 1, 1000000) /) * 3 + 1: %.4f s (best of 5; "
              "last element %d; target for the whole PARAMETER: under 0.5 s)\n",
              best, check);
  value_table_release();
  return check == 3000001 ? 0 : 1;
}
