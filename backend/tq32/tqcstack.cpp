// The LLVM path's stack records: DUP, SWP, OVER (POP is drop(), tqcgen.h);
// the stack itself is the class's (tqcgen.h).
#include "backend/tq32/tqcgen.h"

namespace tqc {

void Gen::dup(const TqRecord& r) {
  Val v = pop(r);
  stack_.push_back(v);
  stack_.push_back(v);
}

void Gen::swap_top(const TqRecord& r) {
  Val b = pop(r), a = pop(r);
  stack_.push_back(b);
  stack_.push_back(a);
}

void Gen::over(const TqRecord& r) {
  // OVER (1, 1): a copy of the entry below the top.
  if (r.v[0] != 1 || r.v[1] != 1) fail_at(r, "OVER (%u, %u) is not supported", r.v[0], r.v[1]);
  if (stack_.size() < 2) fail_at(r, "stack underflow at OVER");
  stack_.push_back(stack_[stack_.size() - 2]);
}

}  // namespace tqc
