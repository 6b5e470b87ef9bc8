// What the diagnostics use of the parser and the syntax tree.  Stand-ins
// until the parser is built.
#pragma once

// Index of the first and of the last token of an AST node (0: none).
int left_token(int node);
int right_token(int node);
