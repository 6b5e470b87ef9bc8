// What the symbol table and the expression semantics use of the constant
// folding: the conversion of REAL literal text (sema/fold/literals.cpp).
#pragma once
#include <cstdint>

// Convert REAL literal text (length characters, no sign unless one is
// written) to a REAL(4), REAL(8) or REAL(16) value.
void text_to_real4(const char* text, int length, float* result);
void text_to_real8(const char* text, int length, double* result);
void text_to_real16(const char* text, int length, uint8_t result[16]);
