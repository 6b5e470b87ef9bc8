// The HIL rewrite of a distributed DO loop.
#pragma once
#include <cstdint>
#include <vector>

// Whether a statement's effects are all in the loops' reference lists:
// assignments, branches and plain DO loops over plain variables, labels,
// CONTINUEs and next-iteration exits.
bool TrPlainStatement(uint32_t s);

// One DO loop made from another: its LOOP statement and its exit.
struct TrSplitLoop {
  uint32_t loop, exit;
};

// Whether the DO loop `loop_stmt` can be split into consecutive loops over
// the same bounds with the given bodies: groups[k] are direct statements
// of its body, in their order, for the k-th loop; the first loop keeps the
// statements of groups[0] and every statement no group names (labels,
// CONTINUEs, its exit).  The bounds must be plain and unchanged by the
// body, and every branch must stay inside its own loop.
bool TrDistCanSplitHil(uint32_t loop_stmt, const std::vector<std::vector<uint32_t>>& groups);

// Splits the loop: the loops for groups[1..] follow it in its statement
// list, each with a copy of its bounds and an exit of its own.  Returns
// the new loops in order.
std::vector<TrSplitLoop> TrDistSplitHil(uint32_t loop_stmt, const std::vector<std::vector<uint32_t>>& groups);
