// Dependence vectors: one signed byte per loop, outermost first, and lists
// of vectors ended by a vector whose first byte is the end mark.  The small
// operations on them (legality questions, expansion into elementary
// vectors, normalisation, the listing form and its reader) and the routines
// that the dependence test's stages share.
#pragma once
#include <cstdint>
#include <cstdio>

using DepVectorElem = int8_t;

// -124 .. 124 are distances (0 is also '=').
constexpr DepVectorElem DV_EQ = 0;
constexpr DepVectorElem DV_LT = 125;   // '<'
constexpr DepVectorElem DV_LE = 126;   // '<='
constexpr DepVectorElem DV_NE = 127;   // '<>'
constexpr DepVectorElem DV_STAR = -127;  // '*'
constexpr DepVectorElem DV_GE = -126;  // '>='
constexpr DepVectorElem DV_GT = -125;  // '>'
constexpr DepVectorElem DV_END = -128;  // end of a list
constexpr int32_t DV_MAX_DIST = 124;
// The local buffers of the operations that copy a vector hold this many.
constexpr int32_t DV_MAX_LEN = 32;

// Direction sets: 1 '=', 2 '<', 4 '>'.
constexpr uint8_t DM_EQ = 1, DM_LT = 2, DM_GT = 4, DM_ALL = 7;

inline bool DepElemIsDistance(DepVectorElem e) { return e >= -DV_MAX_DIST && e <= DV_MAX_DIST; }
inline bool DepElemAdmitsEqual(DepVectorElem e) { return e == 0 || e == DV_LE || e == DV_GE || e == DV_STAR; }
// Whether an element allows a positive (negative) distance.
inline bool DepElemAdmitsPositive(DepVectorElem e) {
  return (e > 0 && e <= DV_MAX_DIST) || e == DV_LT || e == DV_LE || e == DV_NE || e == DV_STAR;
}
inline bool DepElemAdmitsNegative(DepVectorElem e) {
  return (e < 0 && e >= -DV_MAX_DIST) || e == DV_GT || e == DV_GE || e == DV_NE || e == DV_STAR;
}
inline DepVectorElem DepElemNegate(DepVectorElem e) { return e == DV_NE || e == DV_STAR ? e : (DepVectorElem)-e; }

uint8_t DirectionMaskOfElem(DepVectorElem e);
DepVectorElem ElemOfDirectionMask(uint8_t mask);

int DepPrefixAdmitsEqual(int32_t n, const DepVectorElem* v, int32_t k);
int DepVectorMayBeNegative(int32_t n, const DepVectorElem* v);
int DepVectorIsNegative(int32_t n, const DepVectorElem* v);
int LoopCarriesNoDep(int32_t n, const DepVectorElem* list, int32_t k);
int CanMoveLoopInnermost(int32_t n, const DepVectorElem* list, int32_t k);
int32_t DepVectorListLength(const DepVectorElem* list, int32_t n);

using DepVectorCallback = void (*)(int32_t n, const DepVectorElem* v);
// NEG_ACTION: 0 pass a possibly negative elementary vector, 1 drop it,
// 2 pass its negation.
void ExpandDepVector(int32_t n, const DepVectorElem* v, int neg_action, DepVectorCallback cb);
// A new list (lifetime "asti_t") of the elementary vectors of the list.
DepVectorElem* ExpandDepVectorList(int32_t n, const DepVectorElem* list);
void NormalizeDepVector(int32_t n, DepVectorElem* v);

// The listing form "    (0,-3,<,*)\n".
void DepVectorPrint(int32_t n, const DepVectorElem* v);
// The text of one element ("<", "-3", ...) into buf (at least 8 bytes).
const char* DepElemText(DepVectorElem e, char* buf);
// Reads one vector in the listing form; -1 at the end of the input.
int ReadDepVector(FILE* in, int32_t* n, DepVectorElem* buffer);

// Shared routines of the dependence test.
DepVectorElem* GrowDepVectorBuffer(int32_t count, DepVectorElem* buffer, int32_t n, int32_t used,
                                   int32_t* capacity, int nested);
void PrintDepVectorList(const DepVectorElem* bytes);
int32_t DDBoxGcd(int32_t a, int32_t b);

// The dependence test's internal error: the banner, the place and the text.
void DDBoxError(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
#define DD_ERROR(...) DDBoxError(__FILE_NAME__, __LINE__, __VA_ARGS__)
