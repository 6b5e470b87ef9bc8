// The specification semantics: the passes over a scoping unit's
// specification part, the set-up of scoping units, the attribute tables,
// the language-level checks, ENTRY and statement functions, assumed
// character lengths, automatic promotion and the character and complex
// literals.  Nodes are AST cell indexes; entities EntityId handles.
#pragma once
#include <cstdint>

#include "diag/msglog.h"
#include "sema/semspec.h"
#include "sema/symid.h"

// ---- the unit's state (sema/spec/spcstate.cpp) ------------------------------

// Resets everything of the specification semantics that belongs to one
// compilation unit; sema_reset_unit calls it with init_symbol_table.
void spc_reset_unit();

// The largest first-token index of the specification statements that pass 1
// has handled (DATA statements and statement-function definitions aside).
extern int32_t last_spec_token;

// Sets semantic_position from the first token of a statement.
void set_semantic_stmt_position(int32_t stmt);

// Logs a message about a node (0: no position) with text inserts.
void spc_report(int message, int32_t node, const char* a = nullptr, const char* b = nullptr,
                const char* c = nullptr);

// The name id of a NAME node (0 for none) and its text.
int32_t spc_name_id(int32_t name_node);

// ---- pass driver (sema/spec/spcdrv.cpp) --------------------------------------

bool is_stmt_function_def(int32_t assignment);
void ProcessConstructNameDef(int32_t list);

// ---- attribute tables (sema/spec/attrtab.cpp) --------------------------------

enum SPEC_ATTR : int {
#define ATTR_ROW(n, name, text, ...) SPEC_ATTR_##name = n,
#include "sema/spec/attrcompat.def"
#undef ATTR_ROW
};
constexpr int SPEC_ATTR_COUNT = 17;
extern const uint8_t attr_compat_matrix[SPEC_ATTR_COUNT][SPEC_ATTR_COUNT];
extern const char* const attr_text[SPEC_ATTR_COUNT];

void push_attr_table(EntityId scope);
int is_attr_consistent(int32_t name, int attribute, int32_t node);
void give_attr(int32_t name, int attribute);
// The attribute set recorded for a name in the current scope's table.
uint32_t attr_set_of(int32_t name);

// ---- language levels (sema/spec/langlvl.cpp) ---------------------------------

struct LANGLVL_FEATURE_ROW {
  uint16_t scope_mask;
  uint16_t scope_message;
  uint8_t level_class;
  uint16_t level_message;
  const char* text;
};
constexpr int LANGLVL_FEATURE_COUNT = 44;
extern const LANGLVL_FEATURE_ROW langlvl_feature_table[LANGLVL_FEATURE_COUNT];

int spc_langlvl_check(int feature, int32_t node, int report, SRC_POS from, SRC_POS to);
// The same with the empty positions, as every caller passes them.
inline int spc_langlvl_check(int feature, int32_t node, int report) {
  return spc_langlvl_check(feature, node, report, NO_POS, NO_POS);
}

// ---- scoping units (sema/spec/setup.cpp) -------------------------------------

// Word of the five program-unit scope kinds that holds the attribute table's
// number (1-based; 0 for none).
constexpr int SCOPE_ATTR_TABLE_WORD = 12;
// procedure_attrs and dummy_arg_attrs bits of the set-up alone (not dumped).
constexpr uint32_t IN_CURRENT_ARG_LIST = 0x40;

EntityId declare_contained_procedure(int kind, int32_t name_node);
EntityId declare_interface_subroutine(int32_t stmt);
EntityId declare_interface_function(int32_t stmt);
void setup_subroutine_dummies(int32_t stmt, EntityId subroutine);
void setup_function_result(int32_t stmt, EntityId function);
// no_star: the statement name of 5288 for an asterisk (a function's
// list), or nullptr where alternate returns are allowed.
EntityId build_dummy_arg_list(int32_t list, int32_t* count_out, const char* no_star = nullptr);
void inherit_implicit_map(EntityId scope);
void process_implicit_part(int32_t list);
EntityId setup_main_program(int32_t stmt);
EntityId setup_block_data(int32_t stmt);
EntityId setup_module(int32_t stmt);
EntityId setup_external_subroutine(int32_t stmt);
EntityId setup_contained_subroutine(int32_t stmt);
EntityId setup_external_function(int32_t stmt);
EntityId setup_contained_function(int32_t stmt);
EntityId default_scope_entity();

// ---- ENTRY and statement functions (sema/spec/entry.cpp) ---------------------

void P1_process_entry(int32_t entry);
void associate_entry_result(EntityId entry);
void P1_process_stmt_function(int32_t assignment);

// ---- assumed character length (sema/spec/charlen.cpp) ------------------------

int check_assumed_length_variable(EntityId variable, int32_t node);
void check_function_result_length(EntityId variable, int32_t node);

// ---- automatic promotion (sema/spec/autodbl.cpp) -----------------------------

constexpr int AUTODBL_ROWS = 7;
constexpr int AUTODBL_ROW_BYTES = 60;
extern const uint8_t (&autodbl_table)[AUTODBL_ROWS][AUTODBL_ROW_BYTES];
extern const uint8_t autodbl_kind_column[17];
extern uint8_t autodbl_settings[AUTODBL_ROW_BYTES];
struct AUTODBL_TRACE_LINE {
  const char* format;
  int type;
  int kind;
};
constexpr int AUTODBL_TRACE_COUNT = 20;
extern const AUTODBL_TRACE_LINE autodbl_trace_lines[AUTODBL_TRACE_COUNT];

// The settings byte of a type code and kind: 0 none, 1 PROMOTE, 2 PAD.
int autodbl_setting(int type, int kind);
void unpromote_entry(EntityId e);
int32_t element_size(EntityId e);  // one element of a VARIABLE entity, padding counted
int is_entry_padded(EntityId e);
void proc_equiv_autodbl(int32_t equivalence_stmt_list);

// ---- literals (sema/spec/literals.cpp) ---------------------------------------

// The offset of the stored characters; ValueId(1) when nothing was stored.
ValueId store_char_literal(int32_t literal);
int check_complex_literal(int32_t node);
