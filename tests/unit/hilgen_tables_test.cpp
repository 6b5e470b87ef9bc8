// The front-end type map of the translation into HIL: every type_kind the
// front end makes, and the codes that map to nothing.
#include <gtest/gtest.h>

#include "hil/hilenums.h"
#include "hilgen/genpriv.h"

namespace {

struct TypeRow {
  int32_t type_kind;
  uint32_t dt;
};

TEST(FeTypeMap, EveryFrontEndTypeKindHasItsHilType) {
  const TypeRow rows[] = {
      {0x101, DT_BYTE_INTEGER},     {0x102, DT_SHORT_INTEGER},   {0x104, DT_LONG_INTEGER},
      {0x108, DT_EXTENDED_INTEGER}, {0x204, DT_SHORT_FLOAT},     {0x208, DT_LONG_FLOAT},
      {0x210, DT_EXTENDED_FLOAT},   {0x304, DT_SHORT_COMPLEX},   {0x308, DT_LONG_COMPLEX},
      {0x310, DT_EXTENDED_COMPLEX}, {0x401, DT_BYTE_LOGICAL},    {0x402, DT_SHORT_LOGICAL},
      {0x404, DT_LONG_LOGICAL},     {0x408, DT_EXTENDED_LOGICAL}, {0x501, DT_FORTRAN_CHARACTER},
      {0x502, DT_MBCS_CHARACTER},   {0x601, DT_FORTRAN_BYTE},    {0x700, DT_DERIVED_TYPE},
  };
  for (const TypeRow& r : rows) EXPECT_EQ(FeTypeToHilType(r.type_kind), r.dt) << std::hex << r.type_kind;
}

TEST(FeTypeMap, OtherCodesAreNull) {
  // Kinds a type does not have, the error and typeless types, and codes
  // outside the ten rows of seventeen kinds.
  for (int32_t tk : {0x000, 0x100, 0x103, 0x110, 0x202, 0x301, 0x503, 0x701, 0x800, 0x904, 0xa04, 0x111, -1})
    EXPECT_EQ(FeTypeToHilType(tk), DT_NULL) << std::hex << tk;
}

}  // namespace
