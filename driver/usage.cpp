/*
 * Prints a fixed usage text and returns to the caller.
 */
#include "driver/usage.h"

#include <cstdio>

void usage() { fputs("Usage:\n   yf90 [ option | file ] ...\n", stderr); }
