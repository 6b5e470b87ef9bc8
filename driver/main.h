#pragma once

// The compiler's main program; its result is the exit code.
int yf90_main(int argc, char** argv);
