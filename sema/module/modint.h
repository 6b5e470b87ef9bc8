// What the module code shares inside sema/module/.
#pragma once
#include <cstdint>

// The rename table of USE association: one entry per name id, sized at the
// start of every program unit.
void reset_rename_table(int32_t names);
void release_rename_table();
// A trace line under the symbol dump option.
void module_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
