// The per-unit state of the dependence test, reset by the optimizer driver
// around the optimization of every unit.
#pragma once
#include <cstdint>

void DDEquivInit();
void DDEquivFree();
int DDBox1MemoReady();
void SetDDBox1MemoReady();
int32_t NewDDMemoLifetime();
int32_t DDMemoLifetime();
