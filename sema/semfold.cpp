// The constant folding's services.  Stand-ins until the folding is built:
// the conversions give 0 and the default-kind rule changes nothing.
#include "sema/semfold.h"

#include <cstring>

void text_to_real4(const char*, int, float* result) { *result = 0; }
void text_to_real8(const char*, int, double* result) { *result = 0; }
void text_to_real16(const char*, int, uint8_t result[16]) { memset(result, 0, 16); }
