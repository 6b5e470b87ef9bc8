// The semantic intrinsic table: 170 rows, one per generic intrinsic name
// (or internal generic), with their keywords, flags, handler routines and
// specifics; the name table and the sorted lookup table.  All of it is
// constant data generated from sema/intrin/intrinsics.def.
//
// An intrinsic id is row << 8 | specific: the row 1 to 170 and a specific
// number 0 to 27, or 255 for the generic itself; 0 is no intrinsic.  Row
// numbers, specific numbers, name indexes and the lookup order are stored in
// module files and read by the translation into HIL: they never change.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "sema/expr/shape.h"

// The intrinsic function codes (the HIL's IF_ numbering).
enum IntrinsicCode : int32_t {
#define IFCODE(name, code) F_##name = code,
#include "support/ifcodes.def"
#undef IFCODE
  F_CODE_COUNT
};

constexpr int INTRINSIC_ROWS = 170;
constexpr int INTRINSIC_SPECIFICS = 591;
constexpr int INTRINSIC_NAMES = 423;
constexpr int INTRINSIC_LOOKUPS = 342;
constexpr int INTRIN_MAX_KEYWORDS = 10;
constexpr int INTRIN_MAX_SPECIFICS = 28;
constexpr int INTRIN_GENERIC = 255;  // the specific byte of a generic id

// Row flags.
enum : uint32_t {
  INTR_TYPE_HANDLER = 0x1,
  INTR_NOT_ACTUAL_ARG = 0x2,
  INTR_FOLD_ON_REFERENCE = 0x4,
  INTR_SUBROUTINE = 0x8,
  INTR_INQUIRY = 0x10,
  INTR_ELEMENTAL = 0x20,
  INTR_TRANSFORMATIONAL = 0x40,
  INTR_CHECK_HANDLER = 0x80,
  INTR_ANY_ARG_COUNT = 0x100,
  INTR_FOLDABLE = 0x200,
  INTR_CONVERSION = 0x400,
  INTR_LENGTH_HANDLER = 0x800,
  INTR_RESTRICTED_HANDLER = 0x1000,
  INTR_PROMOTE_RESULT = 0x2000,
  INTR_F77 = 0x4000,
  INTR_F90 = 0x8000,
  INTR_SERVICE = 0x40000,
  INTR_F77_DEFAULT_KIND = 0x800000,
  INTR_HIL_ARGS = 0x4000000,
  INTR_COMMON_KIND = 0x10000000,
};

// Specific flags.
enum : uint32_t {
  INTR_SPEC_F77 = 0x4000,            // the name is standard FORTRAN 77
  INTR_SPEC_F90 = 0x8000,            // the name is standard Fortran 90
  INTR_SPEC_DEFAULT_RESULT = 0x100000,  // result kind: the current default kind
  INTR_SPEC_POINTER = 0x200000,      // the result is a POINTER
  INTR_SPEC_NAME_ONLY = 0x400000,    // never a candidate of generic resolution
};

// Keyword flags.
enum : int32_t {
  INTR_KW_OPTIONAL = 1,
  INTR_KW_HIL = 2,
  INTR_KW_PRESENT = 4,  // set in every entry
  INTR_KW_OUT = 8,
  INTR_KW_INOUT = 16,
};

// Special type codes of the table.
constexpr int32_t INTR_ARG_TYPE_BASE = 90000;  // 90000 + k: the type of actual argument k
constexpr int32_t INTR_PROCEDURE_ARG = 2304;   // a procedure dummy
constexpr int32_t INTR_CHAR1_LEN1 = 1283;      // CHARACTER(1) of length 1
constexpr int32_t INTR_CHAR2_LEN1 = 1284;      // kind-2 CHARACTER of length 1

// The handler slots.  An argument map holds the actual-argument nodes by
// keyword position (0 for an absent argument); a folding handler finds the
// reference's type_kind in slot 9.
using IntrTypeHandler = int32_t (*)(const int32_t* map);  // the result's TKR word
using IntrCheckHandler = int32_t (*)(NodeId node, const int32_t* map);
using IntrFoldHandler = int32_t (*)(int32_t* map, int32_t dest, int32_t count);
using IntrShapeHandler = int32_t (*)(const int32_t* map, expr_shape* shape);
using IntrLengthHandler = int32_t (*)(const int32_t* map, int32_t* length);
using IntrRestrictedHandler = int32_t (*)(const int32_t* map, int32_t mode);

struct intrinsic_keyword {
  int32_t name;   // name index; 0 ends the list
  int32_t flags;
};

struct intrinsic_specific {
  int32_t name;            // name index; 1 "----": no name of its own; 0 ends the list
  int32_t intrinsic_code;  // F_ code
  int32_t result;          // type_kind or special code
  int32_t arguments[INTRIN_MAX_KEYWORDS];
  uint32_t flags;
  int32_t alias;           // intrinsic id entered and looked up instead, or 0
};

struct intrinsic_row {
  int32_t name;              // name index of the generic name
  int32_t default_specific;  // -1: none
  int32_t kind_position;     // 0-based position of KIND=; -1: none
  uint32_t flags;
  IntrTypeHandler result_type;
  IntrCheckHandler check_args;
  IntrFoldHandler fold;
  IntrShapeHandler result_shape;
  IntrLengthHandler result_length;
  IntrRestrictedHandler restricted;
  int32_t keyword_count;
  int32_t specific_count;
};

struct intrinsic_lookup_entry {
  const char* name;  // lower case
  int32_t id;
};

// Row r at index r; index 0 is an empty row.
extern const intrinsic_row intrinsic_table[INTRINSIC_ROWS + 1];
// Every row's specifics one after another, in row and specific order.
extern const intrinsic_specific intrinsic_specific_table[INTRINSIC_SPECIFICS];
extern const char* const intrinsic_name_table[INTRINSIC_NAMES];
extern const intrinsic_lookup_entry intrinsic_lookup_table[INTRINSIC_LOOKUPS];

constexpr int intrinsic_row_of(int32_t id) { return id >> 8; }
constexpr int intrinsic_specific_number(int32_t id) { return id & 0xff; }
constexpr bool is_generic_intrinsic_id(int32_t id) { return (id & 0xff) == INTRIN_GENERIC; }
constexpr int32_t make_intrinsic_id(int row, int specific) { return row << 8 | (specific & 0xff); }

// Row r (1 to 170); the empty row for any other number.
const intrinsic_row& intrinsic_row_entry(int r);
// Specific n of row r; the empty specific (name 0) at and past the end of
// the row's list.
const intrinsic_specific& intrinsic_specific_entry(int r, int n);
// Keyword p of row r; the empty keyword (name 0) past the end.
const intrinsic_keyword& intrinsic_keyword_entry(int r, int p);
