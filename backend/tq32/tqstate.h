// The back end's state by lifetime; listed in tqstate.cpp.
#pragma once

// Run: the handlers that remove a half-written output on a signal are
// installed (tqout.cpp, at the first output).
extern bool tq_output_handlers;

// Unit: what the unit translated last leaves for the next to free (the
// LLVM path's objects, tqcode.cpp), with the function that frees it.
struct TqLeftover {
  void* p = nullptr;
  void (*free)(void*) = nullptr;
};
extern TqLeftover tq_unit_leftover;

// The next unit begins: what the last one left is freed.
void tq_reset_unit();
