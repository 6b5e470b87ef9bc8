// The hooks of the cross reference: the text and first token of a node, the
// position of a token and the attribute words of an entity.
#include "sema/xrefattr.h"

#include <cstdio>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/nametab.h"
#include "parser/spans.h"
#include "sema/entity.h"
#include "sema/stmt/semutl.h"
#include "sema/symtab.h"
#include "support/options.h"
#include "support/trace.h"

namespace {

// The entity is both input and output: its old value goes into the call, and the entity and parent
// found are written back even when a failure empties the text.
void node_text(int32_t node, std::string& text, int32_t* entity, int32_t* parent) {
  EntityId sym(*entity), up;
  if (build_str_from_ai(text, NodeId::from_word(node), &sym, &up, 0) != 0) text.clear();
  *entity = sym.v;
  *parent = up.v;
}

int32_t first_token(int32_t node) { return left_token(NodeId::from_word(node)).word(); }

void token_position(int32_t token, int* file, int* line, int* column) {
  // Token 0 and indexes at or past lex_index have no position; 0, 0, 0 reports that without
  // reading the table.
  if (token <= 0 || token >= lex_index) {
    *file = *line = *column = 0;
    return;
  }
  const SRC_POS& pos = lex_tokens[token].pos;
  *file = static_cast<int>(pos.file);
  *line = static_cast<int>(pos_line(pos.start));
  *column = static_cast<int>(pos_column(pos.start));
}

// Indexed by the type code of a type-kind word; the last entry, 8, also serves for larger codes.
const char* const kTypeNames[] = {"Void",    "Integer", "Real", "Complex",      "Logical",
                                  "Character", "Byte", "Derived Type", "Unkown Type"};

// The words end in a blank because attribute_words strings them together. Kinds without a word
// give an empty string, so nothing is added.
const char* kind_word(int kind) {
  switch (kind) {
    case PROGRAM_KIND: return "Program ";
    case MODULE_KIND: return "Module ";
    case BLOCKDATA_KIND: return "Blockdata ";
    case SUBROUTINE_KIND: return "Subroutine ";
    case FUNCTION_KIND: return "Function ";
    case DERIVED_TYPE_KIND: return "Derived Type Definition ";
    case STMT_FUNCTION_KIND: return "Statement Function ";
    case ENTRY_KIND: return "Entry ";
    case EXTERNAL_KIND: return "External ";
    case GENERIC_OP_KIND: return "Generic Operator ";
    case GENERIC_PROCEDURE_KIND: return "Generic Procedure ";
    case GENERIC_INTRINSIC_KIND: return "Intrinsic ";
    case COMMON_KIND: return "Common Block ";
    case NAMELIST_KIND: return "Namelist ";
    case CONSTRUCT_NAME_KIND: return "Construct Name ";
    default: return "";
  }
}

// Entity 0 and an entity without text both give an empty string, so callers can format the result
// directly.
std::string name_of(EntityId e) {
  const char* text = e ? entity_name_text(e) : nullptr;
  return text ? text : "";
}

// Writes the bounds in list order with "?" for a bound that is not constant, for example
// "(1:10,1:?) ".
void dimension_words(std::string& line, EntityId v) {
  line += '(';
  bool first = true;
  for (EntityId d = sym_ent(v, var_f::dimension_list); d; d = sym_ent(d, dim_f::next)) {
    if (!first) line += ',';
    first = false;
    uint32_t attrs = sym_bits(d, dim_f::attrs);
    char text[32];
    if (attrs & LOWER_IS_CONSTANT) {
      snprintf(text, sizeof text, "%d:", sym_word(d, dim_f::constant_lower_bound));
      line += text;
    } else {
      line += "?:";
    }
    if (attrs & UPPER_IS_CONSTANT) {
      snprintf(text, sizeof text, "%d", sym_word(d, dim_f::constant_upper_bound));
      line += text;
    } else {
      // Only the last dimension of an assumed-size array gets "*", as in "(1:10,1:*) "; an earlier
      // unknown upper bound stays "?".
      line += !sym_ent(d, dim_f::next) && (sym_bits(v, var_f::variable_attrs) & ASSUMED_SIZE_ARRAY) ? "*" : "?";
    }
  }
  line += ") ";
}

// Builds a line such as "Save Real(8) (1:10) Target ". The type, kind and bounds come from v
// alone, the storage and pointer words from v or its parent.
void variable_words(std::string& line, EntityId v, EntityId parent) {
  uint32_t own = sym_bits(v, var_f::variable_attrs);
  // A component shows the attributes of the variable it was reached through: with a SAVE parent it
  // is listed as "Save " too. A parent of another kind contributes nothing.
  uint32_t up = parent && entity_kind(parent) == VARIABLE_KIND ? sym_bits(parent, var_f::variable_attrs) : 0;
  auto word = [&](uint32_t bit, const char* text) {
    if ((own | up) & bit) line += text;
  };
  word(SAVE_OBJECT, "Save ");
  word(ALLOCATABLE_ARRAY, "Allocatable ");
  word(VOLATILE_OBJECT, "Volatile ");
  word(AUTOMATIC_CLASS, "Automatic ");
  word(STATIC_CLASS, "Static ");

  int32_t type_kind = sym_word(v, var_f::type_kind);
  // The type code sits in bits 8 to 15 and the kind in bits 0 to 7: 0x0208 splits into code 2 and
  // kind 8, printed as "Real(8) ".
  int code = (type_kind >> 8) & 0xff;
  line += kTypeNames[code <= 8 ? code : 8];
  char text[300];
  if (code == 7) {
    snprintf(text, sizeof text, "(%s) ", name_of(sym_ent(v, var_f::type)).c_str());
    line += text;
  } else if (int kind = type_kind & 0xff) {
    // A promoted variable is shown with half its stored kind, so a stored 8 prints as 4.
    snprintf(text, sizeof text, "(%d) ", (own & IS_PROMOTED) ? kind / 2 : kind);
    line += text;
  } else {
    line += ' ';
  }
  if (sym_ent(v, var_f::dimension_list)) dimension_words(line, v);
  if (own & IS_COMPONENT) {
    EntityId type = sym_ent(v, hdr_f::owner);
    snprintf(text, sizeof text, "Component of '%s' ", name_of(type).c_str());
    line += text;
    // Without a parent the component was not reached through a variable, so the line speaks of its
    // definition.
    if (!parent) line += "Definition ";
  }
  word(POINTER_OBJECT, "Pointer ");
  word(TARGET_OBJECT, "Target ");
  word(IS_STMT_ENTITY, "Statement Entity ");
}

// An entity of a kind that carries no attribute words (the HPF processor and
// template entities, entity 0) adds nothing after its accessibility.
void attribute_words(std::string& line, int32_t entity, int32_t parent) {
  // Comes before the test for entity 0 so that the debug output shows the index pair for that case
  // as well.
  if (is_debug_keyword("attr", cmd_options.fe_debug_list.value)) {
    char text[48];
    snprintf(text, sizeof text, "SI=%d PSI=%d ", entity, parent);
    line += text;
  }
  if (entity == 0) return;
  EntityId e(entity);
  uint32_t attrs = entity_attrs(e);
  if (attrs & PUBLIC_ENTITY) line += "Public ";
  if (attrs & PRIVATE_ENTITY) line += "Private ";
  int kind = entity_kind(e);
  if (kind == VARIABLE_KIND)
    variable_words(line, e, EntityId(parent));
  else
    line += kind_word(kind);
}

// The initializers go by position, so their order has to follow the members of XrefHooks.
const XrefHooks kHooks{node_text, first_token, token_position, attribute_words};

}  // namespace

// The reference is to a constant with static storage and can be kept for the whole run.
const XrefHooks& sema_xref_hooks() { return kHooks; }
