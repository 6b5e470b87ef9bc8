// The back end's globals by lifetime.  tq32.exe and tq32llvm.exe translate
// the streams of one source file each run, so that a run and a source file
// are one lifetime; a unit is one call of tq_fast_generate or tq_generate
// (the tests and fuzzers make several in one run).
//
// Run (never reset): tq_output_handlers, set by the first output that is
// written through a temporary file.  The LLVM path's look-ups of LLVM's
// own options (tqcode.cpp: the DAG combiner's store merging, the
// vectorizer's interleave group factor and its default) are made once and
// are constants; the options themselves are LLVM's, set by each
// tq_generate that optimizes.
//
// Unit (tq_reset_unit, by tq_generate before its unit): tq_unit_leftover,
// the LLVM objects of the unit translated last.  They outlive their call,
// since freeing a large module value by value costs more than the end of
// the program does.
//
// The code generators' own state is that of their objects: class Fast
// (tqfgen.h) and class Gen (tqcgen.h) are made for one unit by
// tq_fast_generate and tq_generate and dropped after it; their members
// under "Per procedure" are set back by reset_procedure() at the start of
// each procedure (translate).  bnd386 keeps its own (bnd386/bndstate.cpp).
#include "backend/tq32/tqstate.h"

bool tq_output_handlers = false;
TqLeftover tq_unit_leftover;

void tq_reset_unit() {
  if (tq_unit_leftover.free) tq_unit_leftover.free(tq_unit_leftover.p);
  tq_unit_leftover = {};
}
