// Phase timers and storage statistics.
#pragma once
#include <cstdint>

void PhaseTimerInit();
void PhaseTimerReset();
void PhaseTimerStart(const char* name);
void PhaseTimerStop(const char* name);
int32_t PhaseTimerFind(const char* name, int32_t depth);
void PhaseTimerReport();

// Storage accounting by category: 0 tracked heap, 1 lifetime pieces,
// 2 chunk headers, 3 chunk room not yet handed out.
void StorStatAdd(int32_t bytes, int32_t category);
void StorStatFree(int32_t bytes, int32_t category);
void StorStatReport();
