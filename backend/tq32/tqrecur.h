// Small self-recursive procedures on the LLVM path: their scalar dummies
// passed by address become values, a procedure that then reads nothing but
// its arguments is marked so, and its body is unfolded into itself a few
// levels deep, so that the optimizer merges the calls of equal arguments
// that the unfolded tree repeats (fib(n-2) of fib(n) and of fib(n-1)).
#pragma once

namespace llvm {
class PassBuilder;
}

// Adds the pass to the optimizing pipeline, ahead of the inliner and of the
// procedures' simplification, which then tidy the unfolded bodies.
void tq_register_recursion_unfolding(llvm::PassBuilder& pb);
