// Code generation of the back end: the procedures of stream 2 become LLVM
// functions through a typed stack of values, the storage of tqstore.h
// becomes globals, and the module is written as an i386 ELF object or as
// assembler for the i686-pc-linux-gnu target.
#pragma once
#include <string>

#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"

struct TqOutput {
  const char* object = nullptr;   // -O: the ELF object
  const char* listing = nullptr;  // -A: assembler
  bool optimize = false;          // the O2 pipeline (streams of level 2), else none
  bool verbose = false;           // -v: name the very large procedures on stderr
};

enum TqResult { TQ_OK = 0, TQ_BAD_STREAM = 2, TQ_NO_OUTPUT = 20 };

// Translates a checked unit and writes what `out` asks for.  TQ_BAD_STREAM
// with *err for code that cannot be translated; TQ_NO_OUTPUT with *why when
// a file cannot be written (nothing half-written stays).
TqResult tq_generate(const TqUnit& unit, const TqStorage& st, const TqOutput& out, TqError* err,
                     std::string* why);
