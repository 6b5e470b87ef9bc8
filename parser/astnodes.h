// The AST node model: node kinds, record layouts and field types, all taken
// from parser/astnodes.def.
//
// A node is a run of cells in the AST cell pool; cell 0 is its kind and the
// following cells are the fields of its record, one 32-bit cell each.  Code
// reaches fields by position: AF_<record>_<field> is the cell of a field,
// counted from the node index.
#pragma once
#include <array>
#include <cstdint>
#include <type_traits>

#include "lexer/token.h"
#include "parser/handles.h"

// Node kinds: AST_<name> = number.  Numbers 271 to 301 and 325 are unassigned.
enum AST_KIND : int32_t {
#define AST_KIND(number, name, record, klass) AST_##name = number,
#include "parser/astnodes.def"
};
constexpr int32_t AST_KIND_LAST = 342;      // highest kind number
constexpr int AST_KIND_ASSIGNED = 311;      // kinds with a name and a record

// Record layouts, numbered in catalogue order.
enum AST_RECORD_ID : int16_t {
#define AST_RECORD(record, cells) REC_##record,
#include "parser/astnodes.def"
  AST_RECORD_COUNT
};

// Cell of each field: AF_<record>_<field>.
enum AST_FIELD_CELL : int32_t {
#define AST_FIELD(record, cell, name, type) AF_##record##_##name = cell,
#include "parser/astnodes.def"
};

// Typed fields: FLD_<record>_<field> is the cell of a field together with the
// type of what it holds, a NodeId, ListId or TokenId for the NODE, LIST and
// TOKEN fields and the plain 32-bit word for the others.  get_field and
// set_field (parser/nodes.h) read and write through them, so that a field
// takes only what the catalogue says it holds.
template <class T>
struct AstField {
  int32_t cell;
};
using AstFieldValue_NODE = NodeId;
using AstFieldValue_LIST = ListId;
using AstFieldValue_TOKEN = TokenId;
using AstFieldValue_TKR = int32_t;
using AstFieldValue_SYMBOL = int32_t;
using AstFieldValue_INT = int32_t;
using AstFieldValue_VALUE = int32_t;
#define AST_FIELD(record, cell, name, type) \
  inline constexpr AstField<AstFieldValue_##type> FLD_##record##_##name{cell};
#include "parser/astnodes.def"

// Cell counts of the records: CELLS_<record>.
enum AST_RECORD_CELLS : uint32_t {
#define AST_RECORD(record, cells) CELLS_##record = cells,
#include "parser/astnodes.def"
};

// Field types; they decide how the dump prints a field and how the stream
// writes and reads it.
enum AST_FIELD_TYPE : uint8_t {
  FT_TKR,     // type, kind, rank of an expression
  FT_SYMBOL,  // signed entity number
  FT_TOKEN,   // token index
  FT_NODE,    // node index
  FT_LIST,    // list head index
  FT_INT,     // plain integer
  FT_VALUE,   // plain integer printed as a value
};

// Classes of node.
enum AST_CLASS : uint8_t {
  AC_NONE,  // unassigned number
  AC_EXPR,  // cell 1 the TKR word, cell 2 the symref
  AC_STMT,  // cell 1 the label, the span last (SAVE_STMT: one field after it)
  AC_UNIT,  // the five unit kinds and PROGRAM_PART
  AC_AUX,   // everything else
};

struct AstFieldInfo {
  const char* name;  // as the dump prints it
  uint8_t cell;
  uint8_t type;      // AST_FIELD_TYPE
};

struct AstRecordInfo {
  const char* name;       // allocation name, such as "name_ast"
  uint32_t cells;         // cell count, the kind cell included
  uint16_t first_field;   // index of its first field in ast_field_info
  uint16_t field_count;   // cells - 1
  int8_t span_cell;       // cell of its field named "span", 0 when none
};

struct AstKindInfo {
  const char* name;  // nullptr for an unassigned number
  int16_t record;    // AST_RECORD_ID, -1 for an unassigned number
  uint8_t klass;     // AST_CLASS
};

namespace ast_detail {
struct FieldDef {
  int16_t record;
  AstFieldInfo info;
};
inline constexpr FieldDef kFields[] = {
#define AST_FIELD(record, cell, name, type) {REC_##record, {#name, cell, FT_##type}},
#include "parser/astnodes.def"
};
inline constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

constexpr bool same_text(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr std::array<AstFieldInfo, kFieldCount> make_fields() {
  std::array<AstFieldInfo, kFieldCount> out{};
  for (int i = 0; i < kFieldCount; ++i) out[i] = kFields[i].info;
  return out;
}

constexpr std::array<AstRecordInfo, AST_RECORD_COUNT> make_records() {
  std::array<AstRecordInfo, AST_RECORD_COUNT> out{};
  int r = 0;
#define AST_RECORD(record, cells) out[r++] = {#record, cells, 0, 0, 0};
#include "parser/astnodes.def"
  for (int i = kFieldCount - 1; i >= 0; --i) {
    AstRecordInfo& rec = out[kFields[i].record];
    rec.first_field = static_cast<uint16_t>(i);
    rec.field_count = static_cast<uint16_t>(rec.field_count + 1);
    if (kFields[i].info.type == FT_NODE && same_text(kFields[i].info.name, "span"))
      rec.span_cell = static_cast<int8_t>(kFields[i].info.cell);
  }
  return out;
}

constexpr std::array<AstKindInfo, AST_KIND_LAST + 1> make_kinds() {
  std::array<AstKindInfo, AST_KIND_LAST + 1> out{};
  for (auto& k : out) k = {nullptr, -1, AC_NONE};
#define AST_KIND(number, name, record, klass) out[number] = {#name, REC_##record, AC_##klass};
#include "parser/astnodes.def"
  return out;
}
}  // namespace ast_detail

// The fields of all records, each record's fields together in cell order.
inline constexpr std::array<AstFieldInfo, ast_detail::kFieldCount> ast_field_info =
    ast_detail::make_fields();
inline constexpr std::array<AstRecordInfo, AST_RECORD_COUNT> ast_record_info =
    ast_detail::make_records();
// Indexed by kind number 0 to 342.
inline constexpr std::array<AstKindInfo, AST_KIND_LAST + 1> ast_kind_info =
    ast_detail::make_kinds();

// True when kind is one of the 311 assigned numbers.
constexpr bool ast_kind_assigned(int32_t kind) {
  return kind >= 0 && kind <= AST_KIND_LAST && ast_kind_info[kind].record >= 0;
}
// The kind's name, or nullptr for a number without one.
constexpr const char* ast_kind_text(int32_t kind) {
  return ast_kind_assigned(kind) ? ast_kind_info[kind].name : nullptr;
}
// The record of an assigned kind.
constexpr const AstRecordInfo& ast_kind_record(int32_t kind) {
  return ast_record_info[ast_kind_info[kind].record];
}
constexpr int ast_kind_class(int32_t kind) {
  return ast_kind_assigned(kind) ? ast_kind_info[kind].klass : static_cast<uint8_t>(AC_NONE);
}
// Field i (0-based, cell i + 1) of a record.
constexpr const AstFieldInfo& ast_record_field(const AstRecordInfo& rec, int i) {
  return ast_field_info[rec.first_field + i];
}

// Allocates a node of an assigned kind with its record's cell count and
// allocation name, and writes the kind into cell 0.  The fields read 0.
NodeId new_ast_record(int32_t kind);
