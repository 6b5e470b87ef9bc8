// Statement-level checks and reshapings shared by the grammar areas.
#include "parser/stmtchk.h"

#include <cstring>

#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/spans.h"

namespace {

// These four kinds are the ones store_prefix accepts; another kind in a prefix list is taken for a
// type specification.
bool is_prefix_kind(int32_t kind) {
  return kind == AST_RECURSIVE || kind == AST_PURE || kind == AST_EXTRINSIC_HPF ||
         kind == AST_EXTRINSIC_HPF_LOCAL;
}

// Stores a prefix node in its field of the statement, or reports it as a
// repetition.  Returns false for a prefix that is not RECURSIVE, PURE or
// EXTRINSIC.
bool store_prefix(NodeId stmt, NodeId prefix, int recursive_cell, int pure_cell, int extrinsic_cell,
                  int32_t recursive_kind) {
  int cell;
  switch (kind_of(prefix)) {
    case AST_RECURSIVE: cell = recursive_cell; break;
    case AST_PURE: cell = pure_cell; break;
    case AST_EXTRINSIC_HPF:
    case AST_EXTRINSIC_HPF_LOCAL: cell = extrinsic_cell; break;
    default: return false;
  }
  // The first prefix of a sort keeps the field. A repeat is reported but still answers true,
  // because false would make the callers take it for a type specification.
  if (field(stmt, cell) != 0) {
    log_about(msg::K3151_DUPLICATE_SPECIFICATION_OF, prefix);
    return true;
  }
  set_field(stmt, cell, prefix);
  // RECURSIVE is recorded twice, in its field and in the statement's kind; PURE and EXTRINSIC
  // leave the kind alone.
  if (cell == recursive_cell) set_kind(stmt, recursive_kind);
  return true;
}

// Accepts both spellings of an assumed length, * and (*); only one level of parentheses is looked
// through.
bool is_star_length(NodeId length) {
  if (kind_of(length) == AST_STAR) return true;
  return kind_of(length) == AST_PARENTHESIZED_EXPR &&
         kind_of(get_field(length, FLD_parenthesized_expr_ast_expr)) == AST_STAR;
}

// The length written after a function name goes into the type prefix.
void absorb_function_length(NodeId stmt, NodeId type) {
  auto length = get_field(stmt, FLD_function_stmt_ast_length);
  if (!length) return;
  int32_t kind = kind_of(type);
  // For CHARACTER*4 FUNCTION F*8 the duplicate is reported at the 8, which then replaces the 4 in
  // the type's selector.
  if (kind == AST_CHARACTER_STMT) {
    if (get_field(type, FLD_character_stmt_ast_length_selector))
      log_about(msg::K3151_DUPLICATE_SPECIFICATION_OF, length);
    set_field(type, FLD_character_stmt_ast_length_selector, length);
    // Clearing the statement's field leaves the length with one holder, the type.
    set_field(stmt, FLD_function_stmt_ast_length, NO_NODE);
  } else if (kind >= AST_INTEGER_STMT && kind <= AST_LOGICAL_STAR_STMT) {
    if (get_field(type, FLD_intrinsic_declaration_stmt_ast_expr))
      log_about(msg::K3151_DUPLICATE_SPECIFICATION_OF, length);
    // Only a parenthesized length or a star leaves the statement here; a length of another form,
    // such as a bare literal, stays in the statement's field.
    if (kind_of(length) == AST_PARENTHESIZED_EXPR || kind_of(length) == AST_STAR) {
      // A star names no kind value, so it is reported and dropped, and the type's own expression
      // stays as it was.
      if (is_star_length(length))
        log_about(msg::K5001_KIND_VALUE_DOES_NOT_SPECIFY, length);
      else
        set_field(type, FLD_intrinsic_declaration_stmt_ast_expr, length);
      set_field(stmt, FLD_function_stmt_ast_length, NO_NODE);
    }
  } else {
    // A type that is neither CHARACTER nor in the intrinsic range above cannot take a length, so
    // it is reported and removed from the statement.
    log_about(msg::K4010_LENGTH_SPECIFIER_IS_NOT, length);
    set_field(stmt, FLD_function_stmt_ast_length, NO_NODE);
  }
}

void set_io_kind(NodeId spec, int32_t kind) { set_kind(spec, kind); }

}  // namespace

TokenId first_prefix_token(ListId prefix_list) {
  // Only the head of the list matters; an empty list gives NO_TOKEN.
  NodeId first = list_element(prefix_list, 0);
  if (!first) return NO_TOKEN;
  if (is_prefix_kind(kind_of(first))) {
    // A prefix node without a span falls back to its own token field.
    auto span = get_field(first, FLD_prefix_ast_span);
    return span ? get_field(span, FLD_span_ast_left_token) : get_field(first, FLD_prefix_ast_token);
  }
  // What remains is a type declaration, which must have a span node: stmt_left_token stops the
  // compiler otherwise.
  return stmt_left_token(first);
}

void apply_subroutine_prefixes(NodeId stmt, ListId prefix_list) {
  for (LinkId link = list_first_link(prefix_list); link; link = link_next(link)) {
    NodeId prefix = link_element(link);
    // A refused prefix is only reported; the statement has no field for it and stays unchanged.
    if (!store_prefix(stmt, prefix, AF_subroutine_stmt_ast_recursive, AF_subroutine_stmt_ast_pure,
                      AF_subroutine_stmt_ast_extrinsic, AST_RECURSIVE_SUBROUTINE))
      log_about(msg::K3152_TYPE_SPEC_IN_AN_INVALID, prefix);
  }
}

void apply_function_prefixes(NodeId stmt, ListId prefix_list) {
  for (LinkId link = list_first_link(prefix_list); link; link = link_next(link)) {
    NodeId prefix = link_element(link);
    if (store_prefix(stmt, prefix, AF_function_stmt_ast_recursive, AF_function_stmt_ast_pure,
                     AF_function_stmt_ast_extrinsic, AST_RECURSIVE_FUNCTION))
      continue;
    // The type goes in before its length is absorbed. The statement's length field must already be
    // filled when this function is called, and a function without a type prefix keeps its length
    // there.
    set_field(stmt, FLD_function_stmt_ast_type_declaration_stmt, prefix);
    absorb_function_length(stmt, prefix);
  }
}

NodeId new_io_spec(int32_t kind, TokenId first_token, NodeId value) {
  NodeId spec = new_ast_record(kind);
  set_field(spec, FLD_io_spec_ast_expr_star_or_label, value);
  // left_span and right_span derive the extent from parts, so a null value, or one whose kind has
  // a span field of its own, stops the compiler.
  TokenId left = first_token ? first_token : left_span(value);
  set_field(spec, FLD_io_spec_ast_span, new_span(left, right_span(value)));
  return spec;
}

void unit_from_first_positional(ListId spec_list) {
  NodeId first = list_element(spec_list, 0);
  if (kind_of(first) == AST_NO_IO_KEY) set_io_kind(first, AST_UNIT);
}

void unit_and_format_from_positionals(ListId spec_list) {
  NodeId first = list_element(spec_list, 0);
  // Position counts only from the start: when the first specifier has a keyword, the second is
  // left as it is. READ (5, 100) makes 5 the UNIT and 100 the FMT.
  if (kind_of(first) != AST_NO_IO_KEY) return;
  set_io_kind(first, AST_UNIT);
  NodeId second = list_element(spec_list, 1);
  if (kind_of(second) != AST_NO_IO_KEY) return;
  auto value = get_field(second, FLD_io_spec_ast_expr_star_or_label);
  // A bare name may be a format variable or a namelist group, which the syntax alone cannot tell
  // apart, so the kind keeps both readings open.
  if (kind_of(value) == AST_NAME) {
    set_io_kind(second, AST_FMT_OR_NML);
    return;
  }
  set_io_kind(second, AST_FMT);
  if (kind_of(value) == AST_INT_LITERAL) {
    // A kind parameter, as in 100_4, is reported, yet the label is still built from the literal.
    if (get_field(value, FLD_literal_ast_kind_param))
      log_about(msg::K3184_LABEL_MUST_NOT_HAVE_A, value);
    set_field(second, FLD_io_spec_ast_expr_star_or_label, new_label_from_literal(value));
  }
}

TokenId letter_of(NodeId expr) {
  if (kind_of(expr) == AST_NAME) {
    auto token = get_field(expr, FLD_name_ast_token);
    // A longer name is reported but its token is still returned; NO_TOKEN comes back only for an
    // expression that is not a name.
    if (strlen(token_text(token)) != 1) log_at_tokens(msg::MUST_BE_A_LETTER, token, token);
    return token;
  }
  log_about(msg::MUST_BE_A_LETTER, expr);
  return NO_TOKEN;
}

void convert_letter_specs(ListId list) {
  for (LinkId link = list_first_link(list); link; link = link_next(link)) {
    NodeId e = link_element(link);
    TokenId start{}, end{};
    // The list was parsed as expressions, so A-H arrives as a subtraction and gives start A and
    // end H, while a single B leaves the end token null.
    if (kind_of(e) == AST_NAME) {
      start = letter_of(e);
    } else if (kind_of(e) == AST_BINARY_OP &&
               kind_of(get_field(e, FLD_operation_ast_op)) == AST_MINUS_OP) {
      start = letter_of(get_field(e, FLD_operation_ast_left_expr));
      end = letter_of(get_field(e, FLD_operation_ast_right_expr));
    } else {
      log_about(msg::INVALID_LETTER_SPECIFICATION_LIST, e);
    }
    // An invalid element also gets a record, with both tokens null, so that after the loop the
    // list holds nothing but LETTER_SPEC nodes. Replacing the element within its link keeps the
    // list's order and length.
    NodeId spec = new_ast_record(AST_LETTER_SPEC);
    set_field(spec, FLD_letter_spec_ast_start_letter_token, start);
    set_field(spec, FLD_letter_spec_ast_end_letter_token, end);
    set_link_element(link, spec);
  }
}

NodeId new_assumed_size_spec(ListId shape_spec_list) {
  NodeId spec = new_ast_record(AST_ASSUMED_SIZE_SPEC);
  set_field(spec, FLD_assumed_size_spec_ast_shape_spec_list, shape_spec_list);
  set_field(spec, FLD_assumed_size_spec_ast_span, new_span(NO_TOKEN, NO_TOKEN));
  return spec;
}

NodeId check_structure_component(NodeId node) {
  if (kind_of(node) == AST_SUBSTRING) {
    // The message points at the substring pair, and the check goes on with the parent string,
    // which also becomes the result. One substring level is removed.
    log_about(msg::K3196_A_STRUCTURE_COMPONENT_MUST_NOT, get_field(node, FLD_substring_ast_substring_pair));
    node = get_field(node, FLD_substring_ast_parent_string);
  }
  int32_t kind = kind_of(node);
  // A wrong kind is reported only; the caller still gets the node back.
  if (kind != AST_NAME && kind != AST_DATA_REF && kind != AST_SUBSCRIPTED_REF)
    log_about(msg::K3195_A_STRUCTURE_COMPONENT_MUST, node);
  return node;
}

void check_constant_substring(NodeId node) {
  // Catches forms such as 'abc'(1:2); the tree is not changed.
  if (kind_of(node) == AST_SUBSTRING &&
      kind_of(get_field(node, FLD_substring_ast_parent_string)) == AST_CHAR_LITERAL)
    log_about(msg::K3182_A_CONSTANT_MUST_NOT_BE, node);
}

NodeId normalize_structure_ref(NodeId node) {
  int32_t kind = kind_of(node);
  if (kind == AST_DATA_REF) {
    NodeId result = node;
    auto last = get_field(node, FLD_data_ref_ast_part_ref);
    // For a%b(1:2) the tree arrives as a reference whose last part is a substring of b, and leaves
    // as a substring whose parent is a%b.
    if (kind_of(last) == AST_SUBSTRING) {
      // The part must take over the substring's parent before the next line overwrites that field;
      // in the other order b would be lost and the node would contain itself.
      set_field(node, FLD_data_ref_ast_part_ref, get_field(last, FLD_substring_ast_parent_string));
      set_field(last, FLD_substring_ast_parent_string, node);
      result = last;
    }
    // A substring further inside the chain is dropped from it.
    for (NodeId d = node; kind_of(d) == AST_DATA_REF;) {
      // The walk goes down through the reference field. The outermost part was handled above, so
      // each step checks the reference and, if that is a structure reference too, its last part.
      auto ref = get_field(d, FLD_data_ref_ast_reference);
      if (kind_of(ref) == AST_SUBSTRING) {
        log_about(msg::K3197_SUBSTRING_MUST_COME_AT_THE, ref);
        ref = get_field(ref, FLD_substring_ast_parent_string);
        set_field(d, FLD_data_ref_ast_reference, ref);
      }
      if (kind_of(ref) == AST_DATA_REF) {
        auto part = get_field(ref, FLD_data_ref_ast_part_ref);
        if (kind_of(part) == AST_SUBSTRING) {
          log_about(msg::K3197_SUBSTRING_MUST_COME_AT_THE, part);
          set_field(ref, FLD_data_ref_ast_part_ref,
                    get_field(part, FLD_substring_ast_parent_string));
        }
      }
      // Ends the loop at the first reference that is not a DATA_REF, normally the base of the
      // chain.
      d = ref;
    }
    return result;
  }
  if (kind == AST_SUBSCRIPTED_REF) {
    NameId name = name_index_of(get_field(node, FLD_subscripted_ref_ast_name));
    // Names without mark1 are left untouched.
    if (name && name_record(name).mark1) {
      bool triplet = false;
      auto subscripts = get_field(node, FLD_subscripted_ref_ast_section_subscript_list);
      for (LinkId link = list_first_link(subscripts); link; link = link_next(link))
        if (kind_of(link_element(link)) == AST_SUBSCRIPT_TRIPLET) triplet = true;
      // X(2) sets mark2 to 1 and X(1:3) sets it to 0. Each call overwrites the mark, so the latest
      // reference decides.
      name_record(name).mark2 = triplet ? 0 : 1;
    }
  }
  return node;
}

void check_entity_initializers(ListId entity_decl_list) {
  for (LinkId link = list_first_link(entity_decl_list); link; link = link_next(link)) {
    NodeId e = link_element(link);
    if (get_field(e, FLD_entity_decl_ast_expr)) {
      log_about(msg::K3191_A_DOUBLE_COLON_SEPARATOR_MUST, e);
      // One message is enough for the declaration, so the scan stops at the first initializer.
      return;
    }
  }
}

void program_unit_name(char* buffer) {
  if (buffer == nullptr) return;
  // Set first, so that every early return below leaves an empty name.
  buffer[0] = '\0';
  // Cell 0 holds the unit's root; with an empty pool there is no such cell to read.
  NodeId root = ast_next_cell == 0 ? NO_NODE : NodeId::from_word(ast_cell(0));
  NodeId stmt{};
  switch (kind_of(root)) {
    case AST_PROGRAM_UNIT:
    case AST_MODULE_UNIT:
    case AST_BLOCKDATA_UNIT:
    case AST_FUNCTION_UNIT:
    case AST_SUBROUTINE_UNIT:
      stmt = get_field(root, FLD_unit_ast_unit_stmt);
      break;
    default: return;
  }
  // The name's cell depends on the statement kind; a missing or different statement leaves the
  // buffer empty.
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
  NodeId name = node_at(stmt, cell);
  if (!name) return;
  const char* text = token_text(get_field(name, FLD_name_ast_token));
  size_t n = strlen(text);
  // The caller's buffer needs 256 bytes: at most 255 characters and the terminating null. Longer
  // names are cut.
  if (n > 255) n = 255;
  memcpy(buffer, text, n);
  buffer[n] = '\0';
}

bool program_unit_is_main(SRC_POS* pos) {
  NodeId root = ast_next_cell == 0 ? NO_NODE : NodeId::from_word(ast_cell(0));
  // On false the position is not written.
  if (kind_of(root) != AST_PROGRAM_UNIT) return false;
  NodeId stmt = get_field(root, FLD_unit_ast_unit_stmt);
  // A main program may lack a PROGRAM statement; its position then comes from the root's own
  // extent.
  TokenId t = left_token(stmt ? stmt : root);
  *pos = t.is_null() ? NO_POS : token_record(t).pos;
  return true;
}
