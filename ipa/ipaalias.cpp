// The flow-insensitive interprocedural alias analysis: its entry, the
// consensus of the units' alias option and the choice of the analysis.
#include <cstdio>

#include "ipa/ipasum.h"
#include "support/trace.h"

void insens() {
  // What the step printed so far goes out before its traces (changing
  // the buffering of a stream already written is not allowed).
  fflush(stdout);
  IPA_LINK_PARAMS* o = ipa.options;
  listing_printf("\n\nENTERED insens\n");
  listing_printf("  Ipa Invoked: %d, Ipa level: %d\n", o ? o->ipa : 0, o ? o->ipa_level : 0);
  if (!o || o->ipa_level == 0) return;
  CallGraph& g = ipa.cg;
  int consensus = 1;
  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    listing_printf("For proc %d, Flags=%x, XALIAS FLAG = %x\n", n->node, n->flags, 32);
    if (consensus && !(n->flags & XALIAS)) {
      listing_printf("Setting all_xalias to false due to proc %d\n", n->node);
      consensus = 0;
    }
  }
  listing_printf("  xalias_consensus:%d\n", consensus);
  listing_printf(" \nEXITTING insens\n\n\n ");
}
