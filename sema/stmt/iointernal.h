// What the I/O statement checks share: the specifier table of the
// statements, the presence table, the walk over a specifier list and the
// shared checks of labels, units and duplicates.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/handles.h"

namespace semio {

constexpr int32_t FIRST_SPEC = 224;
constexpr int32_t SPEC_COUNT = 38;

// The statements of the specifier table's columns.
enum IO_STMT_COLUMN : int { COL_OPEN, COL_CLOSE, COL_INQUIRE, COL_POSITION, COL_READ, COL_WRITE, COL_COUNT };
enum IO_CELL_KIND : uint8_t { CELL_TYPED, CELL_LABEL, CELL_REJECT, CELL_NOT_HERE, CELL_NO_KEY };
enum IO_EXPECTED : uint8_t { EXPECT_NONE, EXPECT_INT, EXPECT_LOG, EXPECT_CHAR };

struct IoCell {
  IO_CELL_KIND kind;
  int16_t context;
  IO_EXPECTED expected;
};
struct IoSpecRow {
  int32_t kind;
  const char* ast_name;
  const char* name;  // as messages name the specifier
  IoCell cells[COL_COUNT];
};
extern const IoSpecRow io_spec_rows[SPEC_COUNT];

// The row of a specifier kind (224 to 261).
inline const IoSpecRow& spec_row(int32_t kind) { return io_spec_rows[kind - FIRST_SPEC]; }
// The expected type_kind of a cell's value.
int32_t expected_type(const IoCell& cell);

// The presence table: per specifier kind minus 224, 0 while not seen, else
// the value node, the list link or -1 (present, its value failed).
extern int32_t io_spec_table[SPEC_COUNT];
inline int32_t& slot(int32_t kind) { return io_spec_table[kind - FIRST_SPEC]; }
void clear_io_spec_table();

// Language levels of the I/O checks.
bool level_f77();       // LANGLVL(77STD)
bool level_standard();  // 77STD, 90STD or 90PURE

// A specifier's value and its first and last tokens.
NodeId spec_value(NodeId spec);
void log_at_first_token(int msgno, NodeId node, const char* insert = nullptr);
void log_at_last_token(int msgno, NodeId node, const char* insert = nullptr);
void log_against(int msgno, NodeId node, std::initializer_list<const char*> inserts = {});

// Unlinks a link from a list and lowers its count; a link that is not in
// the list changes nothing.
void remove_list_node(ListId list, LinkId link);
// 5257 at the repeated specifier, which is unlinked.
void report_duplicate_spec(ListId list, LinkId link);
// The label of ERR=, END= or EOR=.
void check_io_label(NodeId spec);
// A negative constant unit number.
void check_unit_spec_value(NodeId spec);
// 5287: the keyword as the source spells it and the statement name.
void reject_spec(ListId list, LinkId link, const char* statement_name);
// Types a specifier's value as its cell says; 1 when it passed.
int32_t type_spec_value(NodeId spec, const IoCell& cell);

// Walks a specifier list: resolves LABEL values, gives 5269 for a
// positional item without keyword, rejects what the column refuses with
// 5287, and hands every accepted specifier to the rule.
template <class Rule>
void walk_specs(ListId list, int column, const char* statement_name, Rule rule);

// Whether a value is an asterisk.
inline bool is_star(NodeId value) { return !value.is_null() && ast_cell(value.index()) == AST_STAR; }
inline bool is_label(NodeId value) { return !value.is_null() && ast_cell(value.index()) == AST_LABEL; }

}  // namespace semio

#include "sema/stmt/iowalk.h"
