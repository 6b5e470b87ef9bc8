/*
 * Supplies report but no main; the start-up stub sets qvf_started to 1 for a positive argc.
 */
#include <stdio.h>
extern int qvf_started;
void report(int* k) { printf("started %d, k = %d\n", qvf_started, *k); }
