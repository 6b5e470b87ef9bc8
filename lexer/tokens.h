// The token array, for the diagnostics.
#pragma once
#include "lexer/token.h"
