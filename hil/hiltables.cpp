// The HIL's constant tables, generated from the .def files.
#include <cstddef>

#include "hil/hilenums.h"

// Expands the .def lists into constant tables, redefining the list macros before each include to
// pick out what a table needs. Enumerator names of all groups lie in one flat array, and
// hilShortName finds one by adding the value to the group's base. The intrinsic codes come from
// their own list between the two enumerator lists, so counts, bases and names must all follow that
// same order.
#define HIL_GROUP(G) 0
#define HIL_ENUM(G, N) +1
#define HIL_GROUP_END(G) ,
// Each group expands to a sum such as 0 +1 +1 +1 followed by a comma, giving one array element of
// 3.
const uint32_t hilEnumCount[HIL_GROUP_COUNT] = {
#include "hil/hilenums.def"
    IF_LAST + 1,
#include "hil/hilenums_tail.def"
};
#undef HIL_GROUP
#undef HIL_ENUM
#undef HIL_GROUP_END

namespace {
constexpr uint32_t total_names() {
#define HIL_GROUP(G) 0
#define HIL_ENUM(G, N) +1
#define HIL_GROUP_END(G) +
  return
#include "hil/hilenums.def"
      IF_LAST + 1 +
#include "hil/hilenums_tail.def"
      0;
#undef HIL_GROUP
#undef HIL_ENUM
#undef HIL_GROUP_END
}
// Ties the counted enumerators to the declared length of the name arrays. Too few names would
// otherwise compile and leave null pointers at the end.
static_assert(total_names() == HIL_ENUM_NAMES);
// A function cannot return a bare array, so the bases are wrapped in a struct.
struct Bases {
  uint32_t v[HIL_GROUP_COUNT];
};
// Running sum of the counts: groups of 3, 2 and 4 names get bases 0, 3 and 5, so value 1 of the
// third group is name 6.
constexpr Bases make_bases() {
  Bases b{};
  uint32_t n = 0;
  const uint32_t counts[HIL_GROUP_COUNT] = {
#define HIL_GROUP(G) 0
#define HIL_ENUM(G, N) +1
#define HIL_GROUP_END(G) ,
#include "hil/hilenums.def"
      IF_LAST + 1,
#include "hil/hilenums_tail.def"
#undef HIL_GROUP
#undef HIL_ENUM
#undef HIL_GROUP_END
  };
  for (uint32_t g = 0; g < HIL_GROUP_COUNT; ++g) {
    b.v[g] = n;
    n += counts[g];
  }
  return b;
}
constexpr Bases bases = make_bases();
}  // namespace

const uint32_t hilEnumBase[HIL_GROUP_COUNT] = {
#define HIL_GROUP(G) bases.v[HIL_GROUP_##G],
#define HIL_ENUM(G, N)
#define HIL_GROUP_END(G)
#include "hil/hilenums.def"
    bases.v[HIL_GROUP_IF_],
#include "hil/hilenums_tail.def"
#undef HIL_GROUP
#undef HIL_ENUM
#undef HIL_GROUP_END
};

#define HIL_GROUP(G)
#define HIL_GROUP_END(G)
#define HIL_ENUM(G, N) #G #N,
#define IFCODE(N, C) "IF_F_" #N,
// The code list must supply exactly IF_LAST names in code order; a missing one would shift the
// names of every later group.
const char* const hilEnumNames[HIL_ENUM_NAMES] = {
#include "hil/hilenums.def"
#include "support/ifcodes.def"
    "IF_LAST",
#include "hil/hilenums_tail.def"
};
#undef HIL_ENUM
#undef IFCODE
// Short names leave out the group prefix; those of SOURCE_LANG_ keep its
// underscore.
#define HIL_ENUM(G, N) (sizeof(#G) == sizeof("SOURCE_LANG_") && #G[0] == 'S' && #G[1] == 'O' ? "_" #N : #N),
#define IFCODE(N, C) "F_" #N,
const char* const hilEnumShortNames[HIL_ENUM_NAMES] = {
#include "hil/hilenums.def"
#include "support/ifcodes.def"
    "LAST",
#include "hil/hilenums_tail.def"
};
#undef HIL_ENUM
#undef IFCODE
#undef HIL_GROUP
#undef HIL_GROUP_END

// The group is tested first because it indexes hilEnumCount; a bad group or value gives "?".
const char* hilShortName(HilEnumGroup g, uint32_t v) {
  if (g >= HIL_GROUP_COUNT || v >= hilEnumCount[g]) return "?";
  return hilEnumShortNames[hilEnumBase[g] + v];
}

// DT_LAST itself has no entry, so a type must be checked against it before indexing.
const uint32_t hilTypeSize[DT_LAST] = {
#define HIL_TYPESIZE(T, N) N,
#include "hil/hiltypesize.def"
#undef HIL_TYPESIZE
};

// The same rows also fill hilOpndName and hilCountedOpndName. All three are indexed by opcode, so
// hilops.def must list the opcodes in order.
const HilOpRow hilOpTable[OP_LAST + 1] = {
#define HIL_OP(OP, F, L, N, C, CN, K0, K1, K2, K3, K4, K5, N0, N1, N2, N3, N4, N5) \
  {F, L, N, C, {K0, K1, K2, K3, K4, K5}},
#include "hil/hilops.def"
#undef HIL_OP
};

const char* const hilOpndName[OP_LAST + 1][6] = {
#define HIL_OP(OP, F, L, N, C, CN, K0, K1, K2, K3, K4, K5, N0, N1, N2, N3, N4, N5) \
  {N0, N1, N2, N3, N4, N5},
#include "hil/hilops.def"
#undef HIL_OP
};

const char* const hilCountedOpndName[OP_LAST + 1] = {
#define HIL_OP(OP, F, L, N, C, CN, K0, K1, K2, K3, K4, K5, N0, N1, N2, N3, N4, N5) CN,
#include "hil/hilops.def"
#undef HIL_OP
};

// One list serves both keyword tables; each include blanks the other's macro.
const uint16_t hilIOKeywordKind[IO_KEYWORD_LAST + 1] = {
#define HIL_IO_KIND(K, D) D,
#define HIL_PRAGMA_KIND(K, D)
#include "hil/hilkwkinds.def"
#undef HIL_IO_KIND
#undef HIL_PRAGMA_KIND
};

const uint16_t hilPragmaKeywordKind[PRAGMA_KEYWORD_LAST + 1] = {
#define HIL_IO_KIND(K, D)
#define HIL_PRAGMA_KIND(K, D) D,
#include "hil/hilkwkinds.def"
#undef HIL_IO_KIND
#undef HIL_PRAGMA_KIND
};

// Arguments that a row does not list are zero-initialized.
const HilIntrinsicSig hilIntrinsicSig[IF_LAST] = {
#define HIL_ARG(T, S, F) {T, S, F}
#define HIL_INTRINSIC(NAME, RT, RS, N, ...) {#NAME, RT, RS, N, {__VA_ARGS__}},
#include "hil/hilintrsig.def"
#undef HIL_INTRINSIC
#undef HIL_ARG
};
