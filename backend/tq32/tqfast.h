// The level-0 code generator: the procedures of stream 2 become i386
// machine code through templates (backend/tq32/templates.s, turned into a
// table at build time), over a Z-code stack kept in frame slots with its
// top value cached in EAX or XMM0, and the storage of tqstore.h becomes the
// sections of an ELF relocatable object that it writes itself (under -g
// with the debugging tables of tqdwarf.h).  The code
// follows the same calling conventions and calls the same run-time entries
// as the LLVM path (tqcode.cpp), so that objects of either link together.
#pragma once
#include <string>

#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"

enum TqFastResult {
  TQF_OK = 0,
  TQF_NO_OUTPUT = 20,   // *why: the object cannot be written
  TQF_NOT_COVERED = 1,  // *why: what the templates do not cover; the LLVM path translates the unit
};

// Translates a checked unit into the object `object` (none: translate only).
TqFastResult tq_fast_generate(const TqUnit& unit, const TqStorage& st, const char* object, std::string* why);
