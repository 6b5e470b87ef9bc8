// What the optimizer's driver asks of the libraries above it: the
// interprocedural collection of a compile step and the use map of a
// procedure at link time (the interprocedural library), and the FORTRAN 77
// rendering of a unit (the translation into HIL).  Those libraries register
// them when the compiler starts; a program that links the optimizer without
// them has none, and then the collection fails, the use map changes
// nothing and the rendering prints nothing.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

struct ASTI_PARAMS;

// The IPA file could not be made or written: the user's file system, not
// a fault of the compiler; the message is given.
constexpr int kIpaFileFailed = 2;

struct OptIpaServices {
  // Writes every unit of a compile step into the IPA file named in
  // `params`; 0 on success, kIpaFileFailed when the file system could not
  // take the file (said so on standard error, naming the file).
  int (*collect)(ASTI_PARAMS* params, HILCOM** units, int32_t count);
  // After a procedure's SSA form is built at link time: records the values
  // it reads on entry for its callers; gives `result` (or a failure).
  int (*map_uses)(int result);
};
void OptRegisterIpaServices(const OptIpaServices& services);
void OptRegisterF77Printer(void (*print)(HILCOM* unit));
