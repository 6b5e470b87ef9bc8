// DATA statements: their objects, implied DOs, the initialised byte ranges
// of each variable and the values matched to them; and the HPF mapping
// directives (PROCESSORS, TEMPLATE, DISTRIBUTE, ALIGN, DYNAMIC, INHERIT).
// Nodes are AST cell indexes; entities and records EntityId handles.
#pragma once
#include <cstdint>

#include "sema/symid.h"

// ---- DATA statements (sema/spec/data.cpp) -------------------------------------

// Pass 1: enters the names of a DATA statement's objects.
void data_stmt_names(int32_t stmt);
// Pass 2: gives the objects' variables their implicit types.
void data_stmt_objects(int32_t stmt);
// Checks every set of the statement and records its ranges and values.
void sem_data_stmt(int32_t stmt);
// Enters an OBJECT_KIND record into the variable's ring of initialised
// ranges; an overlap is reported at the node (0: no message position) and
// the record joins the re-initialised ring.
void insert_init_range(int32_t node, EntityId variable, EntityId range);
// Joins a range with its successor when the two continue each other; the
// record that follows the joined pair's first (or the range itself).
EntityId merge_init_range(EntityId range);

// The state of the DATA set being processed.
struct DataStmtState {
  int32_t error = 0;
  int32_t int_status = 0;
  int32_t value_cursor = 0;  // link of the current DATA_STMT_VALUE, 0 at the end
  int32_t repeat_left = 0;
  int32_t report_count = 0;
  int32_t report_overlap = 0;
  EntityId conversions;  // the converted forms of the current value
  EntityId conversion;   // the one used last
  // The range that merge_init_range absorbed last, and the range it joined.
  EntityId absorbed, absorber;
};
extern DataStmtState data_stmt_state;
// Unit lifetime: the DATA and HPF state back to its start.
void data_reset_unit();

// ---- DATA values (sema/spec/datavals.cpp) -------------------------------------

// Appends value runs covering up to n elements to the range.
void match_data_values(int32_t node, EntityId variable, EntityId range, int32_t n);
// The value-table offset of the value converted to the range's type and
// length, or 1 after a reported error.
int32_t check_data_value(int32_t value, EntityId range, EntityId variable);
// 0 not recognised, 1 T, 2 F, 3 Z hexadecimal, 4 bad hexadecimal digit.
int32_t data_value_name(int32_t name);
// Appends a VALUE_KIND run to the range's ring of runs, or adds its repeat
// count to the last run when the values are the same; the range, or the
// last run when merged.
EntityId append_init_value(EntityId range, EntityId run);
// Logs the catalogue message of a DATA constraint at the node.
void data_constraint_message(int32_t constraint, int32_t node);

struct DataConstraintRow {
  int32_t constraint;
  int32_t message;
};
constexpr int DATA_CONSTRAINT_COUNT = 15;
extern const DataConstraintRow data_constraint_table[DATA_CONSTRAINT_COUNT];

// ---- HPF directives (sema/spec/hpf.cpp, distribute.cpp, align.cpp) ----------

// hpf_specification_driver is declared in sema/semspec.h.
EntityId hpf_create_descriptor_entry(EntityId e);
void hpf_create_grid_descriptor_entry(int32_t list, int32_t default_array_spec, int32_t processors);
void hpf_add_grid_dimensions(EntityId grid, int32_t array_spec);
void hpf_combined_directive(int32_t directive, int32_t pass);
void hpf_dynamic_names(int32_t list);
void hpf_inherit_names(int32_t list);
// The combined directive's attributes, valid during one hpf_combined_directive.
struct HpfCombinedAttributes {
  uint32_t flags = 0;
  int32_t stuff = 0;
  int32_t array_spec = 0;
};
enum : uint32_t {
  HPF_COMBINED_ALIGN = 0x1,
  HPF_COMBINED_DISTRIBUTE = 0x2,
  HPF_COMBINED_PROCESSORS = 0x4,
  HPF_COMBINED_TEMPLATE = 0x8,
  HPF_COMBINED_DYNAMIC = 0x10,
  HPF_COMBINED_INHERIT = 0x20,
  HPF_COMBINED_DIMENSION = 0x40,
};
void hpf_combined_attribute(HpfCombinedAttributes* record, int32_t attribute, int32_t pass);
// Logs message 5406 with the text at the node.
void hpf_report(int32_t node, const char* text);

void hpf_distribute_directive(int32_t directive);
void hpf_distribute_list(int32_t entity_decl_list, int32_t dist_attribute_stuff);
EntityId hpf_resolve_distributee(int32_t name);
EntityId hpf_resolve_distribute_target(int32_t name);
EntityId hpf_create_format_clause_entry(int32_t clause);

void hpf_align_directive(int32_t directive);
void hpf_align_list(int32_t entity_decl_list, int32_t align_attribute_stuff);
EntityId hpf_resolve_alignee(int32_t name);
EntityId hpf_resolve_align_target(int32_t name);
EntityId hpf_create_align_spec_entry(int32_t source_list, int32_t subscript_list);
int32_t hpf_is_subscript_use(int32_t expr);
void hpf_process_subscript_use(EntityId spec, int32_t expr);
int32_t hpf_new_binary_ast(int32_t a, int32_t b, int32_t op);
int32_t hpf_new_unary_ast(int32_t operand, int32_t op);
