// What the diagnostics use of the syntax tree: the first and the last token
// of a node.
#pragma once
#include "parser/spans.h"
