// Statement-level checks and reshapings shared by the grammar areas.
#include "parser/stmtchk.h"

#include <cstring>

#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/spans.h"

namespace {

bool is_prefix_kind(int32_t kind) {
  return kind == AST_RECURSIVE || kind == AST_PURE || kind == AST_EXTRINSIC_HPF ||
         kind == AST_EXTRINSIC_HPF_LOCAL;
}

// Stores a prefix node in its field of the statement, or reports it as a
// repetition.  Returns false for a prefix that is not RECURSIVE, PURE or
// EXTRINSIC.
bool store_prefix(uint32_t stmt, uint32_t prefix, int recursive_cell, int pure_cell,
                  int extrinsic_cell, int32_t recursive_kind) {
  int cell;
  switch (kind_of(prefix)) {
    case AST_RECURSIVE: cell = recursive_cell; break;
    case AST_PURE: cell = pure_cell; break;
    case AST_EXTRINSIC_HPF:
    case AST_EXTRINSIC_HPF_LOCAL: cell = extrinsic_cell; break;
    default: return false;
  }
  if (field(stmt, cell) != 0) {
    log_about(3151, prefix);  // "Duplicate specification of subprogram prefix."
    return true;
  }
  ast_cell(stmt + cell) = static_cast<int32_t>(prefix);
  if (cell == recursive_cell) ast_cell(stmt) = recursive_kind;
  return true;
}

bool is_star_length(uint32_t length) {
  if (kind_of(length) == AST_STAR) return true;
  return kind_of(length) == AST_PARENTHESIZED_EXPR &&
         kind_of(node_at(length, AF_parenthesized_expr_ast_expr)) == AST_STAR;
}

// The length written after a function name goes into the type prefix.
void absorb_function_length(uint32_t stmt, uint32_t type) {
  uint32_t length = node_at(stmt, AF_function_stmt_ast_length);
  if (length == 0) return;
  int32_t kind = kind_of(type);
  if (kind == AST_CHARACTER_STMT) {
    if (field(type, AF_character_stmt_ast_length_selector) != 0) log_about(3151, length);
    ast_cell(type + AF_character_stmt_ast_length_selector) = static_cast<int32_t>(length);
    ast_cell(stmt + AF_function_stmt_ast_length) = 0;
  } else if (kind >= AST_INTEGER_STMT && kind <= AST_LOGICAL_STAR_STMT) {
    if (field(type, AF_intrinsic_declaration_stmt_ast_expr) != 0) log_about(3151, length);
    if (kind_of(length) == AST_PARENTHESIZED_EXPR || kind_of(length) == AST_STAR) {
      if (is_star_length(length))
        log_about(5001, length);  // "Kind value does not specify a valid representation ..."
      else
        ast_cell(type + AF_intrinsic_declaration_stmt_ast_expr) = static_cast<int32_t>(length);
      ast_cell(stmt + AF_function_stmt_ast_length) = 0;
    }
  } else {
    log_about(4010, length);  // "Length specifier is not permitted for the specified type."
    ast_cell(stmt + AF_function_stmt_ast_length) = 0;
  }
}

void set_io_kind(uint32_t spec, int32_t kind) { ast_cell(spec) = kind; }

}  // namespace

int32_t first_prefix_token(uint32_t prefix_list) {
  uint32_t first = list_element(prefix_list, 0);
  if (first == 0) return 0;
  if (is_prefix_kind(kind_of(first))) {
    uint32_t span = node_at(first, AF_prefix_ast_span);
    return span != 0 ? field(span, AF_span_ast_left_token) : field(first, AF_prefix_ast_token);
  }
  return stmt_left_token(first);
}

void apply_subroutine_prefixes(uint32_t stmt, uint32_t prefix_list) {
  for (uint32_t link = list_first_link(prefix_list); link != 0; link = link_next(link)) {
    uint32_t prefix = link_element(link);
    if (!store_prefix(stmt, prefix, AF_subroutine_stmt_ast_recursive, AF_subroutine_stmt_ast_pure,
                      AF_subroutine_stmt_ast_extrinsic, AST_RECURSIVE_SUBROUTINE))
      log_about(3152, prefix);  // "Type-spec in an invalid prefix in a SUBROUTINE statement."
  }
}

void apply_function_prefixes(uint32_t stmt, uint32_t prefix_list) {
  for (uint32_t link = list_first_link(prefix_list); link != 0; link = link_next(link)) {
    uint32_t prefix = link_element(link);
    if (store_prefix(stmt, prefix, AF_function_stmt_ast_recursive, AF_function_stmt_ast_pure,
                     AF_function_stmt_ast_extrinsic, AST_RECURSIVE_FUNCTION))
      continue;
    ast_cell(stmt + AF_function_stmt_ast_type_declaration_stmt) = static_cast<int32_t>(prefix);
    absorb_function_length(stmt, prefix);
  }
}

uint32_t new_io_spec(int32_t kind, int32_t first_token, uint32_t value) {
  uint32_t spec = new_ast_record(kind);
  ast_cell(spec + AF_io_spec_ast_expr_star_or_label) = static_cast<int32_t>(value);
  int32_t left = first_token != 0 ? first_token : left_span(value);
  ast_cell(spec + AF_io_spec_ast_span) = static_cast<int32_t>(new_span(left, right_span(value)));
  return spec;
}

void unit_from_first_positional(uint32_t spec_list) {
  uint32_t first = list_element(spec_list, 0);
  if (kind_of(first) == AST_NO_IO_KEY) set_io_kind(first, AST_UNIT);
}

void unit_and_format_from_positionals(uint32_t spec_list) {
  uint32_t first = list_element(spec_list, 0);
  if (kind_of(first) != AST_NO_IO_KEY) return;
  set_io_kind(first, AST_UNIT);
  uint32_t second = list_element(spec_list, 1);
  if (kind_of(second) != AST_NO_IO_KEY) return;
  uint32_t value = node_at(second, AF_io_spec_ast_expr_star_or_label);
  if (kind_of(value) == AST_NAME) {
    set_io_kind(second, AST_FMT_OR_NML);
    return;
  }
  set_io_kind(second, AST_FMT);
  if (kind_of(value) == AST_INT_LITERAL) {
    if (field(value, AF_literal_ast_kind_param) != 0)
      log_about(3184, value);  // "Label must not have a kind parameter."
    ast_cell(second + AF_io_spec_ast_expr_star_or_label) =
        static_cast<int32_t>(new_label_from_literal(value));
  }
}

int32_t letter_of(uint32_t expr) {
  if (kind_of(expr) == AST_NAME) {
    int32_t token = field(expr, AF_name_ast_token);
    if (strlen(token_text(token)) != 1) log_at_tokens(3163, token, token);  // "Must be a letter."
    return token;
  }
  log_about(3163, expr);
  return 0;
}

void convert_letter_specs(uint32_t list) {
  for (uint32_t link = list_first_link(list); link != 0; link = link_next(link)) {
    uint32_t e = link_element(link);
    int32_t start = 0, end = 0;
    if (kind_of(e) == AST_NAME) {
      start = letter_of(e);
    } else if (kind_of(e) == AST_BINARY_OP &&
               kind_of(node_at(e, AF_operation_ast_op)) == AST_MINUS_OP) {
      start = letter_of(node_at(e, AF_operation_ast_left_expr));
      end = letter_of(node_at(e, AF_operation_ast_right_expr));
    } else {
      log_about(3164, e);  // "Invalid letter specification list."
    }
    uint32_t spec = new_ast_record(AST_LETTER_SPEC);
    ast_cell(spec + AF_letter_spec_ast_start_letter_token) = start;
    ast_cell(spec + AF_letter_spec_ast_end_letter_token) = end;
    ast_cell(link + LINK_ELEMENT) = static_cast<int32_t>(spec);
  }
}

uint32_t new_assumed_size_spec(uint32_t shape_spec_list) {
  uint32_t spec = new_ast_record(AST_ASSUMED_SIZE_SPEC);
  ast_cell(spec + AF_assumed_size_spec_ast_shape_spec_list) = static_cast<int32_t>(shape_spec_list);
  ast_cell(spec + AF_assumed_size_spec_ast_span) = static_cast<int32_t>(new_span(0, 0));
  return spec;
}

uint32_t check_structure_component(uint32_t node) {
  if (kind_of(node) == AST_SUBSTRING) {
    // "A structure component must not be substringed."
    log_about(3196, node_at(node, AF_substring_ast_substring_pair));
    node = node_at(node, AF_substring_ast_parent_string);
  }
  int32_t kind = kind_of(node);
  if (kind != AST_NAME && kind != AST_DATA_REF && kind != AST_SUBSCRIPTED_REF)
    log_about(3195, node);  // "A structure component must have more than one part-ref."
  return node;
}

void check_constant_substring(uint32_t node) {
  if (kind_of(node) == AST_SUBSTRING &&
      kind_of(node_at(node, AF_substring_ast_parent_string)) == AST_CHAR_LITERAL)
    log_about(3182, node);  // "A constant must not be used in this context."
}

uint32_t normalize_structure_ref(uint32_t node) {
  int32_t kind = kind_of(node);
  if (kind == AST_DATA_REF) {
    uint32_t result = node;
    uint32_t last = node_at(node, AF_data_ref_ast_part_ref);
    if (kind_of(last) == AST_SUBSTRING) {
      ast_cell(node + AF_data_ref_ast_part_ref) = field(last, AF_substring_ast_parent_string);
      ast_cell(last + AF_substring_ast_parent_string) = static_cast<int32_t>(node);
      result = last;
    }
    // A substring further inside the chain is dropped from it.
    for (uint32_t d = node; kind_of(d) == AST_DATA_REF;) {
      uint32_t ref = node_at(d, AF_data_ref_ast_reference);
      if (kind_of(ref) == AST_SUBSTRING) {
        log_about(3197, ref);  // "Substring must come at the end of a structure reference."
        ref = node_at(ref, AF_substring_ast_parent_string);
        ast_cell(d + AF_data_ref_ast_reference) = static_cast<int32_t>(ref);
      }
      if (kind_of(ref) == AST_DATA_REF) {
        uint32_t part = node_at(ref, AF_data_ref_ast_part_ref);
        if (kind_of(part) == AST_SUBSTRING) {
          log_about(3197, part);
          ast_cell(ref + AF_data_ref_ast_part_ref) = field(part, AF_substring_ast_parent_string);
        }
      }
      d = ref;
    }
    return result;
  }
  if (kind == AST_SUBSCRIPTED_REF) {
    int32_t name = name_index_of(node_at(node, AF_subscripted_ref_ast_name));
    if (name != 0 && name_info[name].mark1) {
      bool triplet = false;
      uint32_t subscripts = node_at(node, AF_subscripted_ref_ast_section_subscript_list);
      for (uint32_t link = list_first_link(subscripts); link != 0; link = link_next(link))
        if (kind_of(link_element(link)) == AST_SUBSCRIPT_TRIPLET) triplet = true;
      name_info[name].mark2 = triplet ? 0 : 1;
    }
  }
  return node;
}

void check_entity_initializers(uint32_t entity_decl_list) {
  for (uint32_t link = list_first_link(entity_decl_list); link != 0; link = link_next(link)) {
    uint32_t e = link_element(link);
    if (field(e, AF_entity_decl_ast_expr) != 0) {
      // "A double colon separator must appear before the entity-decl_list list."
      log_about(3191, e);
      return;
    }
  }
}

void program_unit_name(char* buffer) {
  if (buffer == nullptr) return;
  buffer[0] = '\0';
  uint32_t root = ast_next_cell == 0 ? 0 : node_at(0, 0);
  uint32_t stmt = 0;
  switch (kind_of(root)) {
    case AST_PROGRAM_UNIT:
    case AST_MODULE_UNIT:
    case AST_BLOCKDATA_UNIT:
    case AST_FUNCTION_UNIT:
    case AST_SUBROUTINE_UNIT: stmt = node_at(root, AF_unit_ast_unit_stmt); break;
    default: return;
  }
  int cell = 0;
  switch (kind_of(stmt)) {
    case AST_PROGRAM_STMT: cell = AF_program_stmt_ast_name; break;
    case AST_MODULE_STMT: cell = AF_module_stmt_ast_name; break;
    case AST_BLOCKDATA_STMT: cell = AF_blockdata_stmt_ast_name; break;
    case AST_FUNCTION:
    case AST_RECURSIVE_FUNCTION: cell = AF_function_stmt_ast_name; break;
    case AST_SUBROUTINE:
    case AST_RECURSIVE_SUBROUTINE: cell = AF_subroutine_stmt_ast_name; break;
    default: return;
  }
  uint32_t name = node_at(stmt, cell);
  if (name == 0) return;
  const char* text = token_text(field(name, AF_name_ast_token));
  size_t n = strlen(text);
  if (n > 255) n = 255;
  memcpy(buffer, text, n);
  buffer[n] = '\0';
}
