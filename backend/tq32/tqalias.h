// Value classes of storage for the LLVM path's type-based alias
// information.  A load or store tagged with a class may be taken by LLVM
// to touch no byte that an access of another class touches, so a symbol
// gets its class only when every symbol placed over the same bytes of its
// storage has that class too: EQUIVALENCE, a COMMON block laid out
// differently in two units of the file (one symbol per block for the whole
// file) and overlapping members leave the symbols involved without one.
#pragma once
#include <cstdint>
#include <vector>

#include "backend/tq32/tqstore.h"

// INTEGER and LOGICAL of each size (the Z-code does not tell them apart),
// addresses with INTEGER*4 (a pointer word is read and written as either,
// LOC gives an INTEGER), REAL*4 and REAL*8 with the parts of COMPLEX of the
// same kind.  One-byte values share their storage with CHARACTER data, and
// REAL*16 is moved by the run-time library's typeless copies: they have no
// class, nor have aggregates.
enum TqClass : uint8_t { TQC_NONE, TQC_INT2, TQC_INT4, TQC_INT8, TQC_REAL4, TQC_REAL8, TQC_COUNT };

// The class of a symbol's own value type.
TqClass tq_value_class(const TqSymbol& s);

struct TqAliasClasses {
  std::vector<uint8_t> cls;  // by symbol id: its TqClass, TQC_NONE where bytes are shared across classes
  // No storage of the file with an address taken (a TARGET, a COMMON or
  // module member) is shared across classes, so that an access through a
  // pointer word reaches storage of the pointer's own type.
  bool pointers = true;
};

// The classes of the symbols of ST.
void tq_alias_classes(const TqStorage& st, TqAliasClasses* out);

// Whether symbol S is A or lies inside it.
bool tq_inside(const TqStorage& st, uint32_t s, uint32_t a);

// Whether symbol S is a based object (reached only through an address,
// with no storage of its own) or lies inside one.
bool tq_in_based_object(const TqStorage& st, uint32_t s);
