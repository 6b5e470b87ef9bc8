// The yf90 program: its main is the driver's.
#include "driver/main.h"

int main(int argc, char** argv) { return yf90_main(argc, argv); }
