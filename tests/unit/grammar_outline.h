// Helpers of the construct, control, procedure and I/O grammar tests, on
// top of the grammar's scanner and parse (grammar_kit.h).
#pragma once
#include <string>
#include <vector>

#include "grammar_kit.h"

class Gram3Test : public GramTest {
 protected:
  // The statements of a unit's execution part as an outline of kinds:
  // constructs show their blocks in braces, the blocks of IF and CASE
  // constructs separated by "|".
  std::string outline(uint32_t unit) {
    if (unit == 0) return "no tree";
    uint32_t part = at(unit, AF_unit_ast_program_part);
    return outline_list(at(part, AF_program_part_ast_execution_part_construct_list));
  }
  std::string outline_list(uint32_t list) {
    std::string s;
    for (uint32_t stmt : elements(list)) {
      if (!s.empty()) s += ' ';
      s += outline_stmt(stmt);
    }
    return s;
  }
  std::string block_of(uint32_t block) {
    return "{" + outline_list(at(block, AF_block_ast_execution_part_construct_list)) + "}";
  }
  std::string outline_stmt(uint32_t stmt) {
    int32_t kind = ast_cell(stmt);
    std::string s = ast_kind_text(kind) ? ast_kind_text(kind) : "?";
    switch (kind) {
      case AST_DO_CONSTRUCT:
      case AST_NONBLOCK_DO_CONSTRUCT:
        s += block_of(at(stmt, AF_do_construct_ast_block));
        break;
      case AST_IF_CONSTRUCT: {
        s += block_of(at(stmt, AF_if_construct_ast_block));
        for (uint32_t e : elements(at(stmt, AF_if_construct_ast_else_if_stmt_list)))
          s += "|" + block_of(at(e, AF_else_if_stmt_ast_block));
        uint32_t else_stmt = at(stmt, AF_if_construct_ast_else_stmt);
        if (else_stmt != 0) s += "|" + block_of(at(else_stmt, AF_else_stmt_ast_block));
        break;
      }
      case AST_CASE_CONSTRUCT: {
        std::string parts;
        for (uint32_t c : elements(at(stmt, AF_case_construct_ast_case_stmt_list)))
          parts += (parts.empty() ? "" : "|") + block_of(at(c, AF_case_stmt_ast_block));
        s += "<" + parts + ">";
        break;
      }
      default:
        break;
    }
    return s;
  }
  // The texts of the LABEL nodes of a list.
  std::string labels(uint32_t list) {
    std::string s;
    for (uint32_t l : elements(list)) {
      if (!s.empty()) s += ' ';
      s += text_of(ast_cell(l + AF_label_ast_token));
    }
    return s;
  }
  // The statements of the execution part.
  std::vector<uint32_t> statements(uint32_t unit) {
    uint32_t part = at(unit, AF_unit_ast_program_part);
    return elements(at(part, AF_program_part_ast_execution_part_construct_list));
  }
  uint32_t part_of(uint32_t unit) { return at(unit, AF_unit_ast_program_part); }
};
