// The byte size of a run-time descriptor.  The storage layout of the
// declarations, the module data block and the HIL builders all size the
// descriptor of a POINTER or ALLOCATABLE object the same way, so the rule
// lives here, below every one of them.
#pragma once
#include <cstdint>

// 12 bytes per dimension plus 20 for an array; a scalar takes 12 bytes when
// the flag is set (the callers set it for CHARACTER objects), else 8.
constexpr int32_t hilRtdSize(int32_t rank, int32_t flag) {
  return rank > 0 ? 12 * rank + 20 : (flag ? 12 : 8);
}
// The same with the flag always set.
constexpr int32_t hilRtdSizeOfRank(int32_t rank) { return hilRtdSize(rank, 1); }

static_assert(hilRtdSize(0, 1) == 12 && hilRtdSize(0, 0) == 8 && hilRtdSize(2, 0) == 44);
