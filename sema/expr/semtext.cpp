// Type, kind and shape texts for messages.
#include "sema/expr/semtext.h"

#include <cstdio>

#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "sema/symtab.h"

// Unpacks the type, kind, rank and symbol of an expression node and turns types, kinds and shapes
// into message texts. Cell 1 of a node holds the type in bits 0 to 7, the kind in bits 8 to 15 and
// the rank above them, so 0x00020401 is type 1, kind 4, rank 2; cell 2 holds the symbol. These
// accessors do not test the node, so callers must pass a real one. Unlisted type and kind codes
// give question marks.
int expr_type(int32_t node) { return ast_cell(static_cast<uint32_t>(node + 1)) & 0xff; }
int expr_kind(int32_t node) { return (ast_cell(static_cast<uint32_t>(node + 1)) >> 8) & 0xff; }
// The shift is done on an unsigned word so that the top bit is not spread into the rank.
int expr_rank(int32_t node) { return static_cast<int>(static_cast<uint32_t>(ast_cell(static_cast<uint32_t>(node + 1))) >> 16); }
EntityId expr_symbol(int32_t node) { return EntityId(ast_cell(static_cast<uint32_t>(node + 2))); }

EntityId expr_derived_type(int32_t node) {
  EntityId e = expr_symbol(node);
  if (!e) return NO_ENTITY;
  EntityId t = e;
  switch (entity_kind(e)) {
    case FUNCTION_KIND:
    case ENTRY_KIND: {
      // A function has no type of its own here; it is typed by its result variable.
      EntityId r = sym_ent(e, proc_f::result);
      t = r ? sym_ent(r, var_f::type) : NO_ENTITY;
      break;
    }
    case STMT_FUNCTION_KIND: {
      EntityId r = sym_ent(e, sfunc_f::result);
      t = r ? sym_ent(r, var_f::type) : NO_ENTITY;
      break;
    }
    case VARIABLE_KIND: t = sym_ent(e, var_f::type); break;
    case LITERAL_KIND: t = sym_ent(e, lit_f::type); break;
    // t is still the symbol itself, so a node whose symbol is a derived type passes the test
    // below.
    default: break;
  }
  // Filters out whatever the cases found that is not a derived type, so callers get such an entity
  // or NO_ENTITY.
  return t && entity_kind(t) == DERIVED_TYPE_KIND ? t : NO_ENTITY;
}

std::string SemMsgTypeText(int type) {
  switch (type) {
    case TYPE_INTEGER: return "INTEGER";
    case TYPE_REAL: return "REAL";
    case TYPE_COMPLEX: return "COMPLEX";
    case TYPE_LOGICAL: return "LOGICAL";
    case TYPE_CHARACTER: return "CHARACTER";
    case TYPE_BYTE: return "BYTE";
    case TYPE_DERIVED: return "derived type";
    case TYPE_TYPELESS: return "typeless";
    default: return "????";
  }
}

std::string SemMsgKindText(int kind) {
  switch (kind) {
    case 1: return "1";
    case 2: return "2";
    case 4: return "4";
    case 8: return "8";
    case 16: return "16";
    default: return "??";
  }
}

std::string SemMsgTypeKindText(int32_t type_kind) {
  std::string text = SemMsgTypeText(type_of(type_kind));
  // Kind 0 means that there is no kind to show, and the text stays the bare type.
  if (kind_of(type_kind) != 0) text += "(KIND=" + SemMsgKindText(kind_of(type_kind)) + ")";
  return text;
}

std::string SemMsgExprTypeText(int32_t node) {
  if (expr_type(node) != TYPE_DERIVED) return SemMsgTypeText(expr_type(node));
  return "TYPE(" + std::string(entity_name_text(expr_derived_type(node))) + ")";
}

std::string SemMsgExprTypeKindText(int32_t node) {
  std::string text = SemMsgExprTypeText(node);
  if (expr_kind(node) != 0) text += "(KIND=" + SemMsgKindText(expr_kind(node)) + ")";
  return text;
}

std::string SemMsgEntityTypeText(EntityId e) {
  if (e && entity_kind(e) == DERIVED_TYPE_KIND) return "TYPE(" + std::string(entity_name_text(e)) + ")";
  // A variable whose type word is 0 falls through to the general text.
  if (e && entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::type))
    return "TYPE(" + std::string(entity_name_text(sym_ent(e, var_f::type))) + ")";
  return "derived type";
}

std::string SemMsgShapeText(const expr_shape& shape) {
  std::string text = "(";
  // Limits the loop to the extents that the array can hold.
  int rank = shape.rank < EXPR_SHAPE_EXTENTS ? shape.rank : EXPR_SHAPE_EXTENTS;
  for (int i = 0; i < rank; ++i) {
    if (shape.extent[i] == -1) {
      text += "?,";
    } else {
      // Sixteen characters are enough for the longest number, with sign, comma and terminator.
      char digits[16];
      snprintf(digits, sizeof digits, "%d,", shape.extent[i]);
      text += digits;
    }
  }
  // Each extent leaves a comma behind it, and the last one becomes the closing parenthesis:
  // "(3,?," turns into "(3,?)".
  text.back() = ')';
  return text;
}
