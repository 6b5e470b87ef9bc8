/*
 * Both int overloads ignore their argument and answer token 0.
 */
#include "parser/services.h"

int left_token(int) { return 0; }
int right_token(int) { return 0; }
