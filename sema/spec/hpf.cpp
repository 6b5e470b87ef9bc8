// The HPF specification directives of a scoping unit: the driver's two
// walks, processor arrangements and templates with their dimensions, the
// descriptors of mapped objects, DYNAMIC, INHERIT and the combined form.
#include <cstdio>

#include "diag/msgnames.h"
#include "diag/xref.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/spec/declutil.h"
#include "sema/semspec.h"
#include "sema/spec/data.h"
#include "sema/spec/cellforms.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

using declutil::bytes_of;
using declutil::cell;
using declutil::node_kind;
using declutil::set_cell;

// Processes the mapping directives of a scoping unit in two walks over the same list. The first
// creates processor and template grids with their dimensions and marks DYNAMIC and INHERIT on
// descriptors; the second handles DISTRIBUTE and ALIGN, which can thus refer to grids declared
// later in the text. Descriptors are created on first need and hang from a slot in the mapped
// entity. A combined directive takes part in both walks, and this shared record gathers its
// attributes afresh each time, before they are applied to the entity list.
HpfCombinedAttributes hpf_combined_attributes;

// Sets a flag in the grid word that hpf_create_grid_descriptor_entry reads back after adding the
// dimensions. The entity itself is kept.
void grid_error(EntityId grid) {
  printf("Processor grid or template grid must be an explicitly shaped array.\n");
  fflush(stdout);
  sym_word(grid, grid_f::grid_word) = static_cast<int32_t>(static_cast<uint32_t>(sym_word(grid, grid_f::grid_word)) |
                                                           HPF_GRID_ERROR);
}
// The rank occupies the upper 16 bits and the lower 16 stay untouched. Setting rank 3 in
// 0x00020005 gives 0x00030005.
void set_grid_rank(EntityId grid, int32_t rank) {
  uint32_t w = static_cast<uint32_t>(sym_word(grid, grid_f::grid_word));
  sym_word(grid, grid_f::grid_word) = static_cast<int32_t>((w & 0xffffu) | (static_cast<uint32_t>(rank) << 16));
}

// The descriptor slot of an entity: the word holding its descriptor, or
// nullptr for a kind that has none.
int32_t* descriptor_slot(EntityId e) {
  // Returns a pointer into entity storage, so it must not be kept across an insertion. Callers
  // also use the nullptr result to test whether an entity can be mapped at all.
  switch (entity_kind(e)) {
    case VARIABLE_KIND: return &sym_word(e, var_f::hpf_descriptor);
    // A dummy has no slot of its own; the descriptor belongs to the variable behind it, and a
    // dummy without one cannot be mapped.
    case DUMMY_VARIABLE_KIND: {
      EntityId v = sym_ent(e, dummy_f::dummy_arg);
      if (!v) return nullptr;
      return &sym_word(v, var_f::hpf_descriptor);
    }
    case HPF_TEMPLATE_DESCRIPTOR_KIND: return &sym_word(e, grid_f::hpf_descriptor);
    case FUNCTION_KIND:
    case SUBROUTINE_KIND: return &sym_word(e, proc_f::last);
    default: return nullptr;
  }
}

// DYNAMIC and INHERIT: the attribute bit on each named object's descriptor.
void mark_names(int32_t list, uint32_t bit) {
  for_each_element_word(list, [bit](int32_t element) {
    // The list may hold plain names or declarations with the name in cell 1, since combined
    // directives pass their entity list here too.
    int32_t name_node = node_kind(element) == AST_NAME ? element : cell(element, 1);
    EntityId e = lookup_entity(spc_name_id(name_node));
    if (!e) {
      hpf_report(name_node, "This name is not defined in this context.");
      return;
    }
    // A name of a kind without a descriptor (a processor arrangement, a
    // common block, ...) is the user's error, not the compiler's.
    if (!descriptor_slot(e)) {
      hpf_report(name_node, "This name must be a variable or a template.");
      return;
    }
    // Returns the existing descriptor if there is one, so DYNAMIC and INHERIT for the same object
    // add their bits to a single descriptor.
    EntityId d = hpf_create_descriptor_entry(e);
    add_sym_bits(d, hpfd_f::hpf_attrs, bit);
  });
}

void set_directive_position(int32_t directive) { set_semantic_stmt_position(directive); }

void driver_walk(int32_t part, bool first) {
  for_each_element_word(cell(part, AF_program_part_ast_hpf_specification_directive_list), [first](int32_t d) {
    set_directive_position(d);
    switch (node_kind(d)) {
      case AST_PROCESSORS_DIRECTIVE:
        if (first) hpf_create_grid_descriptor_entry(cell(d, AF_processors_directive_ast_array_or_object_list), 0, 1);
        break;
      case AST_TEMPLATE_DIRECTIVE:
        if (first) hpf_create_grid_descriptor_entry(cell(d, AF_template_directive_ast_array_or_object_list), 0, 0);
        break;
      case AST_DYNAMIC_DIRECTIVE:
        if (first) hpf_dynamic_names(cell(d, AF_dynamic_directive_ast_name_list));
        break;
      case AST_INHERIT_DIRECTIVE:
        if (first) hpf_inherit_names(cell(d, AF_inherit_directive_ast_dummy_argument_list));
        break;
      // SEQUENCE and NO SEQUENCE are accepted and change nothing: no later
      // phase reads the sequence property of an object.
      case AST_SEQUENCE_DIRECTIVE:
      case AST_NO_SEQUENCE_DIRECTIVE: break;
      case AST_COMBINED_DIRECTIVE: hpf_combined_directive(d, first ? 1 : 0); break;
      case AST_DISTRIBUTE_DIRECTIVE:
        if (!first) hpf_distribute_directive(d);
        break;
      case AST_ALIGN_DIRECTIVE:
        if (!first) hpf_align_directive(d);
        break;
      // The list should hold only the directive kinds above, so another kind is treated as an
      // internal error and not as a mistake in the program.
      default: fatal_error("Internal error in hpf_specification_driver: bad directive");
    }
  });
}

}  // namespace

void hpf_report(int32_t node, const char* text) { spc_report(msg::K5406, node, text); }

void hpf_specification_driver(int32_t part) {
  if (part <= 0) return;
  driver_walk(part, true);
  driver_walk(part, false);
}

EntityId hpf_create_descriptor_entry(EntityId e) {
  if (!e) return NO_ENTITY;
  int32_t* slot = descriptor_slot(e);
  // Callers must rule out entities without a slot beforehand, as mark_names does, because here
  // they end the compilation.
  if (!slot) fatal_error("Internal error in hpf_create_descriptor_entry: bad entity kind");
  // Makes repeated calls harmless: the first creates the descriptor and later ones return it.
  if (*slot) return EntityId(*slot);
  EntityId d = insert_entity(0, HPF_DESCRIPTOR_KIND, bytes_of(HPF_DESCRIPTOR_KIND));
  *descriptor_slot(e) = d.v;  // the slot again: the entity space may have grown
  return d;
}

void hpf_create_grid_descriptor_entry(int32_t list, int32_t default_spec, int32_t processors) {
  for_each_element_word(list, [default_spec, processors](int32_t element) {
    int k = node_kind(element);
    int32_t name_node = cell(element, 1);
    // The array specification sits in a different cell for declarations than for plain arrays and
    // objects.
    int32_t spec = (k == AST_ARRAY || k == AST_OBJECT) ? cell(element, 2) : cell(element, AF_entity_decl_ast_array_spec);
    int32_t name = spc_name_id(name_node);
    // The symbol reference is cleared as well, so that the name node does not lead to the
    // unrelated entity already declared.
    if (lookup_entity_in_current_scope(name)) {
      spc_report(msg::NAME_ALREADY_DECLARED, name_node);
      set_cell(name_node, 2, 0);
      return;
    }
    int kind = processors ? HPF_PROCESSOR_DESCRIPTOR_KIND : HPF_TEMPLATE_DESCRIPTOR_KIND;
    EntityId grid = insert_entity(name, kind, bytes_of(kind));
    if (!grid) return;
    // A shape written on the name itself takes precedence over the one from a DIMENSION attribute,
    // which serves only names without their own.
    if (spec) hpf_add_grid_dimensions(grid, spec);
    else if (default_spec) hpf_add_grid_dimensions(grid, default_spec);
    // A grid with a bad shape stays in the scope, so a second declaration of its name is still
    // reported, but its name node gets no reference to it.
    bool failed = (static_cast<uint32_t>(sym_word(grid, grid_f::grid_word)) & HPF_GRID_ERROR) != 0;
    set_cell(name_node, 2, failed ? 0 : grid.v);
    if (file_options.xref.value == 1 || file_options.attr.value == 1) xref_reference(name_node, 1, grid.v);
  });
}

void hpf_add_grid_dimensions(EntityId grid, int32_t spec) {
  // The grid starts with no dimensions and rank 0, which is also the final state when there is no
  // specification.
  sym_word(grid, grid_f::dimension_list) = 0;
  set_grid_rank(grid, 0);
  if (!spec) return;
  if (node_kind(spec) == AST_ASSUMED_SIZE_SPEC) {
    grid_error(grid);
    return;
  }
  int32_t list = cell(spec, 1);
  int32_t rank = list > 0 ? cell(list, LIST_COUNT) : 0;
  set_grid_rank(grid, rank);
  // Above 20 dimensions the grid is marked as failed and none are built. Ranks 8 to 20 only go
  // through the language-level check below and continue normally.
  if (rank > 20) {
    spc_langlvl_check(31, spec, 1);
    grid_error(grid);
    return;
  }
  if (rank > 7) spc_langlvl_check(19, spec, 1);
  EntityId previous;
  // The list walk cannot be left from inside the lambda, so this flag turns the remaining calls
  // into no-ops after a bad bound. Dimensions linked before that point stay on the grid.
  bool stopped = false;
  for_each_element_word(list, [&](int32_t shape) {
    if (stopped) return;
    int32_t lower = cell(shape, AF_shape_spec_ast_lower_expr), upper = cell(shape, AF_shape_spec_ast_upper_expr);
    int32_t lv = 0, lc = 0, lok = 0, le = lower, uv = 0, uc = 0, uok = 0, ue = upper;
    // Only a full shape specification has an upper bound to evaluate; for other nodes the value
    // read above is dropped.
    if (node_kind(shape) != AST_SHAPE_SPEC) {
      upper = 0;
      ue = 0;
    }
    eval_array_bound(0, 0, lower, 1, &lv, &lc, &lok, &le);
    eval_array_bound(0, 0, upper, 0, &uv, &uc, &uok, &ue);
    // Each bound must be either constant or otherwise evaluable; one that is neither makes the
    // shape unusable for a grid.
    if (!(lc || lok) || !(uc || uok)) {
      grid_error(grid);
      stopped = true;
      return;
    }
    EntityId d = insert_entity(0, DIMENSION_KIND, bytes_of(DIMENSION_KIND));
    sym_word(d, dim_f::expr_lower_bound) = le;
    sym_word(d, dim_f::expr_upper_bound) = ue;
    uint32_t attrs = 0;
    if (lc) {
      sym_word(d, dim_f::constant_lower_bound) = lv;
      attrs |= LOWER_IS_CONSTANT;
    }
    if (uc) {
      sym_word(d, dim_f::constant_upper_bound) = uv;
      attrs |= UPPER_IS_CONSTANT;
    }
    sym_word(d, dim_f::attrs) = static_cast<int32_t>(attrs);
    sym_word(d, dim_f::multiplier) = 0;
    // Computed in 64 bits because the difference of two 32-bit bounds can overflow. Bounds 1:10
    // give 10, 5:1 gives -3 and is stored as 0, and a size above 2147483647 is stored as 0 too.
    // Zero also stands for an extent not known as a constant.
    int64_t extent = (lc && uc) ? int64_t{uv} - lv + 1 : 0;
    sym_word(d, dim_f::extent) = extent < 0 || extent > 2147483647 ? 0 : static_cast<int32_t>(extent);
    // Appends at the tail, so the list keeps the order in which the dimensions were written.
    if (previous) set_sym_ent(previous, dim_f::next, d);
    else set_sym_ent(grid, grid_f::dimension_list, d);
    previous = d;
  });
}

void hpf_dynamic_names(int32_t list) { mark_names(list, HPF_IS_DYNAMIC); }
void hpf_inherit_names(int32_t list) { mark_names(list, HPF_IS_INHERIT); }

void hpf_combined_directive(int32_t directive, int32_t pass) {
  HpfCombinedAttributes& r = hpf_combined_attributes;
  // The record is shared between directives and passes, so it is emptied before the attributes are
  // read and again at the end. Nothing carries over from the first pass to the second.
  r = HpfCombinedAttributes{};
  for_each_element_word(cell(directive, AF_combined_directive_ast_combined_attribute_list),
                        [pass](int32_t attribute) { hpf_combined_attribute(&hpf_combined_attributes, attribute, pass); });
  int32_t list = cell(directive, AF_combined_directive_ast_entity_decl_list);
  if (pass == 1) {
    // The DIMENSION attribute's shape becomes the default for each name in the list, and the last
    // argument selects a processor grid or a template.
    if (r.flags & HPF_COMBINED_PROCESSORS) hpf_create_grid_descriptor_entry(list, r.array_spec, 1);
    else if (r.flags & HPF_COMBINED_TEMPLATE) hpf_create_grid_descriptor_entry(list, r.array_spec, 0);
    if (r.flags & HPF_COMBINED_DYNAMIC) hpf_dynamic_names(list);
    if (r.flags & HPF_COMBINED_INHERIT) hpf_inherit_names(list);
  } else {
    if (r.flags & HPF_COMBINED_ALIGN) hpf_align_list(list, r.stuff);
    else if (r.flags & HPF_COMBINED_DISTRIBUTE) hpf_distribute_list(list, r.stuff);
  }
  r = HpfCombinedAttributes{};
}

void hpf_combined_attribute(HpfCombinedAttributes* r, int32_t attribute, int32_t pass) {
  bool ok;
  uint32_t flag;
  switch (node_kind(attribute)) {
    case AST_ALIGN:
      // ALIGN and DISTRIBUTE exclude each other, PROCESSORS, TEMPLATE and DIMENSION, in whichever
      // order they come: this tests for what came earlier, and the other cases test for these two.
      ok = r->stuff == 0 && r->array_spec == 0;
      flag = HPF_COMBINED_ALIGN;
      if (ok) r->stuff = cell(attribute, 1);
      break;
    case AST_DISTRIBUTE:
      ok = r->stuff == 0 && r->array_spec == 0;
      flag = HPF_COMBINED_DISTRIBUTE;
      if (ok) r->stuff = cell(attribute, 1);
      break;
    case AST_PROCESSORS:
    case AST_TEMPLATE:
      ok = r->stuff == 0 && !(r->flags & (HPF_COMBINED_DYNAMIC | HPF_COMBINED_INHERIT));
      flag = node_kind(attribute) == AST_PROCESSORS ? HPF_COMBINED_PROCESSORS : HPF_COMBINED_TEMPLATE;
      // The attribute node is stored only as a nonzero marker, so that a later PROCESSORS,
      // TEMPLATE, ALIGN or DISTRIBUTE finds the field taken. The grid branch of the combined
      // directive does not read it.
      if (ok) r->stuff = attribute;
      break;
    case AST_COMBINED_DIMENSION:
      ok = r->array_spec == 0 && !(r->flags & (HPF_COMBINED_DISTRIBUTE | HPF_COMBINED_ALIGN));
      flag = HPF_COMBINED_DIMENSION;
      if (ok) r->array_spec = cell(attribute, 2);
      break;
    case AST_DYNAMIC:
      ok = !(r->flags & (HPF_COMBINED_DYNAMIC | HPF_COMBINED_PROCESSORS | HPF_COMBINED_TEMPLATE));
      flag = HPF_COMBINED_DYNAMIC;
      break;
    case AST_INHERIT:
      ok = !(r->flags & (HPF_COMBINED_INHERIT | HPF_COMBINED_PROCESSORS | HPF_COMBINED_TEMPLATE));
      flag = HPF_COMBINED_INHERIT;
      break;
    default:
      // Both passes read the same attributes, so messages are given only in the first to avoid
      // reporting each one twice.
      if (pass == 1) hpf_report(attribute, "This attribute is not allowed in a combined attribute list.");
      return;
  }
  // A refused attribute sets no flag and the earlier one stays in force. For DYNAMIC written
  // twice, the second finds its own flag set, is reported in pass 1 and changes nothing.
  if (!ok) {
    if (pass == 1) hpf_report(attribute, "This is a conflicting attribute or a duplicated attribute.");
    return;
  }
  r->flags |= flag;
}
