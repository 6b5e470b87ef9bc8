// The semantic message reporters.
#include "sema/expr/semmsg.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "support/options.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "sema/expr/semtext.h"
#include "sema/symtab.h"

namespace {

// Turns findings about expressions into messages: a reporter takes AST node numbers, builds the
// insert texts with the SemMsg text routines and hands message, position and inserts to diag_at.
// The helpers in front read node cells, find names and choose the node at which a message is
// placed. Reporters that compare operand types mostly stay silent when an operand already has the
// error type, so one fault does not set off a second message. The one piece of state kept between
// calls is the list of implied DOs already reported, which SemMsgResetUnit has to empty between
// program units.
int32_t cell(int32_t node, int k) { return ast_cell(static_cast<uint32_t>(node + k)); }
// A missing node answers 0, so callers can switch on the kind without testing the node first.
// cell() has no such guard and needs a real node.
int node_kind(int32_t node) { return node > 0 ? ast_cell(static_cast<uint32_t>(node)) : 0; }
// The node of a node word; a word of 0 or less is no node.
NodeId word_node(int32_t node) { return node > 0 ? NodeId::from_word(node) : NodeId(); }

std::string number(int32_t n) { return std::to_string(n); }

// A missing node does not count as erroneous; only a node whose type byte is TYPE_ERROR silences a
// message.
bool erroneous(int32_t node) { return node > 0 && expr_type(node) == TYPE_ERROR; }
// The counterpart of erroneous() for a type-kind code instead of a node. The range is 0x800 to
// 0x8ff: 8 in the second byte with any low byte, so the kind does not matter.
bool erroneous_type_kind(int32_t tk) { return tk >= 2048 && tk <= 2303; }

// The text of a token as the source spells it, and the name it was entered as.
std::string spelled_token(int32_t token) {
  // Valid token numbers run from 1 to lex_index - 1; any other number gives an empty text instead
  // of an access outside lex_tokens.
  if (token <= 0 || token >= lex_index) return "";
  return lex_text + lex_tokens[token].text;
}
std::string token_name(int32_t token) {
  if (token <= 0 || token >= lex_index) return "";
  int32_t name = lex_tokens[token].name;
  // A name word of 0 means that the token was not entered as a name, and its spelling in the
  // source stands in.
  return name ? name_id_text(name) : spelled_token(token);
}

// The operator node of an operation and its text.
int32_t operator_of(int32_t operation) { return cell(operation, AF_operation_ast_op); }
std::string operator_text(int32_t operation) {
  int32_t op = operator_of(operation);
  // An operation without an operator node gives an empty text, because cell() must not be applied
  // to node 0.
  return op ? spelled_token(cell(op, AF_operator_ast_token)) : "";
}

// The name node at the base of a designator.
int32_t base_name_node(int32_t node) {
  // The walk is cut off after 1000 steps, so a chain that loops back on itself cannot hang the
  // reporter.
  for (int guard = 0; node > 0 && guard < 1000; ++guard) {
    switch (node_kind(node)) {
      case AST_NAME: return node;
      case AST_SUBSCRIPTED_REF: node = cell(node, AF_subscripted_ref_ast_name); break;
      case AST_SUBSTRING: node = cell(node, AF_substring_ast_parent_string); break;
      // This follows the part and not the reference on its left: for x%y(2) the walk goes to y(2)
      // and then to y, so the component is named, not x.
      case AST_DATA_REF: node = cell(node, AF_data_ref_ast_part_ref); break;
      default: return 0;
    }
  }
  return 0;
}

// The name of what a node designates: its entity's name, else the name of
// its base name's token.
std::string designator_name(int32_t node) {
  if (node <= 0) return "";
  EntityId e = expr_symbol(node);
  if (e && entity_name(e)) return entity_name_text(e);
  int32_t name = base_name_node(node);
  if (!name) return "";
  e = expr_symbol(name);
  if (e && entity_name(e)) return entity_name_text(e);
  return token_name(cell(name, AF_name_ast_token));
}

// The name of a NAME node's token (the node's entity's name otherwise).
std::string node_token_name(int32_t node) {
  // The token comes first here, the opposite of designator_name, which prefers the entity's name
  // over the token.
  if (node_kind(node) == AST_NAME) return token_name(cell(node, AF_name_ast_token));
  return designator_name(node);
}

// The part of a DATA_REF chain that carries the rank.
int32_t rank_carrier(int32_t node) {
  int32_t n = node;
  // A substring of a component reference is looked through to its DATA_REF. Any other substring is
  // left alone, fails the loop test below and is returned as it stands.
  if (node_kind(n) == AST_SUBSTRING && node_kind(cell(n, AF_substring_ast_parent_string)) == AST_DATA_REF)
    n = cell(n, AF_substring_ast_parent_string);
  // The chain is searched from its last part towards the left. For a%b%c with only b of nonzero
  // rank, c is passed over, the walk moves on to the reference a%b, and b is returned.
  for (int guard = 0; node_kind(n) == AST_DATA_REF && guard < 1000; ++guard) {
    int32_t part = cell(n, AF_data_ref_ast_part_ref);
    if (part && expr_rank(part) != 0) return part;
    int32_t base = cell(n, AF_data_ref_ast_reference);
    // The left end of the chain is reached: the base is returned if it has a rank, otherwise the
    // innermost DATA_REF, so the caller still gets a node to point at.
    if (node_kind(base) != AST_DATA_REF) return base && expr_rank(base) != 0 ? base : n;
    n = base;
  }
  return n;
}

// Shared body of the reporters on two operands. The message is placed at the operator, not at the
// whole operation, and the inserts are the left type, the right type and, if asked for, the
// operator text last.
void binary_operands(int message, int32_t operation, bool with_operator) {
  int32_t left = cell(operation, AF_operation_ast_left_expr), right = cell(operation, AF_operation_ast_right_expr);
  if (erroneous(left) || erroneous(right)) return;
  if (with_operator)
    diag_at(message, word_node(operator_of(operation)), {SemMsgExprTypeText(left), SemMsgExprTypeText(right), operator_text(operation)});
  else
    diag_at(message, word_node(operator_of(operation)), {SemMsgExprTypeText(left), SemMsgExprTypeText(right)});
}

void unary_operand(int message, int32_t operation, bool with_operator) {
  int32_t operand = cell(operation, AF_operation_ast_left_expr);
  // The single operand may be stored in either operand cell, so the right one is tried when the
  // left one is empty.
  if (!operand) operand = cell(operation, AF_operation_ast_right_expr);
  if (erroneous(operand)) return;
  if (with_operator)
    diag_at(message, word_node(operator_of(operation)), {SemMsgExprTypeText(operand), operator_text(operation)});
  else
    diag_at(message, word_node(operator_of(operation)), {SemMsgExprTypeText(operand)});
}

// Shared body of the three reporters on complex literals, which differ only in the message number.
// One part of error type is enough to suppress the message.
void complex_parts(int message, int32_t literal) {
  int32_t re = cell(literal, AF_complex_literal_ast_real_part), im = cell(literal, AF_complex_literal_ast_imag_part);
  if (erroneous(re) || erroneous(im)) return;
  diag_at(message, word_node(literal), {SemMsgExprTypeText(re), SemMsgExprTypeText(im)});
}

// What a type is used for, in the texts "Type must not be ... for %s.": the
// operator of an operation, else the name of what the node designates,
// else "this expression".
std::string use_text(int32_t node) {
  int kind = node_kind(node);
  // For the addition a+b this gives "operator +", whatever the operands are called.
  if (kind == AST_UNARY_OP || kind == AST_BINARY_OP) return "operator " + operator_text(node);
  std::string name = designator_name(node);
  return name.empty() ? "this expression" : name;
}

// The first child of a data value (the name of a reference, the parent of a
// substring).
int32_t first_child(int32_t node) {
  // In these four node kinds the first child is in cell 3. If that cell is empty the node itself
  // is returned, so the message keeps a position.
  switch (node_kind(node)) {
    case AST_SUBSCRIPTED_REF:
    case AST_SUBSTRING:
    case AST_DATA_REF:
    case AST_FUNCTION_REF: return cell(node, 3) ? cell(node, 3) : node;
    default: return node;
  }
}

std::string default_integer_kind_text() { return SemMsgKindText(default_integer_kind); }
std::string default_logical_kind_text() { return SemMsgKindText(default_logical_kind); }

}  // namespace

#define REPORTER(name, message) \
  void name(int32_t node) { diag_at(message, word_node(node)); }
#include "sema/expr/semmsg.def"
#undef REPORTER

namespace {
// Unit lifetime (SemMsgResetUnit): the implied DOs already reported as too
// long.  The evaluator and the shape queries may each count one implied DO
// several times; its message is given once.
std::vector<int32_t> long_implied_dos;
}  // namespace

// Node numbers serve as keys and are searched one by one. A node found in the list has had its
// message and is passed over.
void SemMsgImpliedDoTooManyIterations(int32_t node) {
  for (int32_t n : long_implied_dos)
    if (n == node) return;
  // Recorded along with the first report, so that later counts of the same implied DO end in the
  // loop above.
  long_implied_dos.push_back(node);
  diag_at(msg::K6001_TOTAL_NUMBER_OF_ITERATIONS_FOR, word_node(node));
}

// Must run between units: an entry left over would silence a node that happens to have the same
// number in the next unit. Swapping with an empty vector also releases the storage, which clear()
// need not do.
void SemMsgResetUnit() { std::vector<int32_t>().swap(long_implied_dos); }

// The position comes from node and the name from array_ref, so the message can point at the
// subscript and still name the array. For value 11 and an array a with bounds 1 to 10 the inserts
// are 11, a, 1 and 10.
void SemMsgSubscriptOutOfBounds(int32_t node, int32_t array_ref, int32_t value, int32_t lower, int32_t upper) {
  diag_at(msg::K6020_SUBSCRIPT_IS_NOT_WITHIN_ARRAY, word_node(node),
          {number(value), designator_name(array_ref), number(lower), number(upper)});
}

// Takes the same inserts in the same order as SemMsgSubscriptOutOfBounds, under its own message.
void SemMsgFinalValueOutOfBounds(int32_t node, int32_t array_ref, int32_t value, int32_t lower, int32_t upper) {
  diag_at(msg::K6089_FINAL_VALUE_OF_IS_NOT, word_node(node),
          {number(value), designator_name(array_ref), number(lower), number(upper)});
}

void SemMsgSubscriptBeyondSize(int32_t node, int32_t array_ref, int32_t value) {
  diag_at(msg::K6540_SPECIFIED_SUBSCRIPT_IS_NOT, word_node(node), {number(value), designator_name(array_ref)});
}

void SemMsgValueTruncated(int32_t node, int32_t bytes) {
  // A count of 1 has a message of its own that takes no insert. Any other count goes to 6013 with
  // the number, so 4 bytes give the insert 4.
  if (bytes == 1) diag_at(msg::K6012_SOURCE_IS_LONGER_THAN_TARGET, word_node(node));
  else diag_at(msg::K6013_SOURCE_IS_LONGER_THAN_TARGET, word_node(node), {number(bytes)});
}

void SemMsgShapeMustBe(int32_t node, const expr_shape& a, const expr_shape& b) {
  // The inserts are in the reverse order of the parameters: b is the shape asked for, a the one
  // found. With a = (3) and b = (4) the texts are (4) and then (3).
  diag_at(msg::SHAPE_MUST_BE_INSTEAD_OF, word_node(node), {SemMsgShapeText(b), SemMsgShapeText(a)});
}

void SemMsgSubstringParentType(int32_t node) {
  // For a SUBSTRING node the type shown is that of its parent, while the position stays at the
  // substring. Any other node is taken to be the parent itself.
  int32_t parent = node_kind(node) == AST_SUBSTRING ? cell(node, AF_substring_ast_parent_string) : node;
  diag_at(msg::K6101_SUBSTRING_PARENT_TYPE_MUST_BE, word_node(node), {SemMsgExprTypeText(parent ? parent : node)});
}

void SemMsgAssumedSizeNoUpper(int32_t node) { diag_at(msg::K6091_UPPER_BOUND_MUST_BE_SPECIFIED, word_node(node), {designator_name(node)}); }
void SemMsgAssumedSizeWhole(int32_t node) { diag_at(msg::K6092_ASSUMED_SIZE_ARRAY_MUST_NOT, word_node(node), {designator_name(node)}); }

// The final argument of these reporters says whether the operator text is added as the last
// insert.
void SemMsgInvalidOperandType(int32_t operation) { unary_operand(msg::K6112_INVALID_OPERAND_TYPE_OF_FOR, operation, true); }
void SemMsgInvalidOperandTypes(int32_t operation) { binary_operands(msg::K6113_INVALID_TYPES_OF_AND_FOR, operation, true); }
void SemMsgBadOperandType(int32_t operation) { unary_operand(msg::K6029_INVALID_OPERAND_TYPE_OF_FOR, operation, true); }
void SemMsgBadOperandTypes(int32_t operation) { binary_operands(msg::K6030_INVALID_OPERAND_TYPES_OF_AND, operation, true); }
// The two Std messages name only the types, hence false.
void SemMsgStdOperationOnType(int32_t operation) { unary_operand(msg::K7130_THIS_OPERATION_ON_TYPE_IS, operation, false); }
void SemMsgStdOperationOnTypes(int32_t operation) { binary_operands(msg::K7131_THIS_OPERATION_ON_TYPES_AND, operation, false); }

void SemMsgDefinedOpNotFound(int32_t operation) {
  int32_t left = cell(operation, AF_operation_ast_left_expr), right = cell(operation, AF_operation_ast_right_expr);
  // Only a BINARY_OP with both operands present counts as binary; everything else is reported as
  // unary with whichever operand exists. In both messages the operator text is the first insert,
  // unlike in binary_operands.
  if (node_kind(operation) == AST_BINARY_OP && left && right) {
    if (erroneous(left) || erroneous(right)) return;
    diag_at(msg::K6114_DEFINED_OPERATOR_IS_NOT_FOUND, word_node(operator_of(operation)),
            {operator_text(operation), SemMsgExprTypeText(left), SemMsgExprTypeText(right)});
  } else {
    int32_t operand = left ? left : right;
    if (erroneous(operand)) return;
    diag_at(msg::K6115_DEFINED_OPERATOR_IS_NOT_FOUND, word_node(operator_of(operation)),
            {operator_text(operation), SemMsgExprTypeText(operand)});
  }
}

// The wanted type is inserted first and the node's type second. Only the type part of the code is
// shown, so a wanted kind does not appear in the message.
void SemMsgOperandTypeMustBe(int32_t type_kind, int32_t node) {
  if (erroneous_type_kind(type_kind) || erroneous(node)) return;
  diag_at(msg::K6031_TYPE_MUST_BE_INSTEAD_OF, word_node(node),
          {SemMsgTypeText(type_of(type_kind)), SemMsgExprTypeText(node)});
}

// The inserts run from the source type to the target type, so the node comes first here, the
// reverse of SemMsgOperandTypeMustBe.
void SemMsgStdConversion(int32_t type_kind, int32_t node) {
  if (erroneous_type_kind(type_kind)) return;
  diag_at(msg::K7132_CONVERSION_FROM_TYPE_TO_TYPE, word_node(node),
          {SemMsgExprTypeText(node), SemMsgTypeText(type_of(type_kind))});
}

void SemMsgTypeMustBe(int32_t node, int32_t type_kind, EntityId derived_type) {
  if (erroneous(node) || erroneous_type_kind(type_kind)) return;
  // derived_type matters only when the wanted type is TYPE_DERIVED; for other types it is not
  // looked at. It may be the type itself or a variable of that type, since SemMsgEntityTypeText
  // handles both.
  std::string want = type_of(type_kind) == TYPE_DERIVED ? SemMsgEntityTypeText(derived_type)
                                                        : SemMsgTypeText(type_of(type_kind));
  diag_at(msg::K6498_TYPE_MUST_BE_INSTEAD_OF, word_node(node), {want, SemMsgExprTypeText(node)});
}

void SemMsgTypeNotCharacter(int32_t node) { diag_at(msg::K6032_TYPE_MUST_NOT_BE_CHARACTER, word_node(node), {use_text(node)}); }
void SemMsgTypeNotLogical(int32_t node) { diag_at(msg::K6033_TYPE_MUST_NOT_BE_LOGICAL, word_node(node), {use_text(node)}); }
void SemMsgTypeNotNumeric(int32_t node) { diag_at(msg::K6034_TYPE_MUST_NOT_BE_A, word_node(node), {use_text(node)}); }

void SemMsgNameNotAllowedByKind(int32_t node) {
  EntityId e = node > 0 ? expr_symbol(node) : NO_ENTITY;
  // A node without an entity is treated as ERROR_KIND, so the message choice below needs no
  // separate case for it.
  int kind = e ? entity_kind(e) : ERROR_KIND;
  // Each entity kind has its message in entity_kind_info. The comparison keeps a kind beyond the
  // end of that table from being used as an index; such a kind gets 5128.
  int message = kind < ENTITY_KIND_COUNT ? entity_kind_info[kind].name_message : 5128;
  std::string name = e && entity_name(e) ? std::string(entity_name_text(e)) : node_token_name(node);
  diag_at(message, word_node(node), {name});
}
void SemMsgNameNotAllowed(int32_t node) { SemMsgNameNotAllowedByKind(node); }
void SemMsgImpliedDoVarKind(int32_t node) { SemMsgNameNotAllowedByKind(node); }

// The insert is taken from the NAME's token even if the node has an entity, and the same holds for
// the three implied DO reporters that follow.
void SemMsgNotComponent(int32_t node) { diag_at(msg::K6106_IS_NOT_A_DERIVED_TYPE, word_node(node), {node_token_name(node)}); }
void SemMsgImpliedDoVarNested(int32_t node) { diag_at(msg::K6125_IMPLIED_DO_VARIABLE_IS_SAME, word_node(node), {node_token_name(node)}); }
void SemMsgImpliedDoVarParameter(int32_t node) { diag_at(msg::K6126_IMPLIED_DO_VARIABLE_MUST_NOT, word_node(node), {node_token_name(node)}); }
void SemMsgImpliedDoVarNotScalar(int32_t node) { diag_at(msg::K6537_IMPLIED_DO_VARIABLE_MUST_NOT, word_node(node), {node_token_name(node)}); }
void SemMsgNotInSpecExpr(int32_t node) { diag_at(msg::K6531_MUST_NOT_BE_USED_IN, word_node(node), {designator_name(node)}); }
void SemMsgNotInInitExpr(int32_t node) { diag_at(msg::K6532_MUST_NOT_BE_USED_IN, word_node(node), {designator_name(node)}); }

namespace {
// Accepts an operation or an operator node. Any other node is read as if it were an operator node,
// so callers must pass one of the two.
std::string operator_of_node(int32_t node) {
  int kind = node_kind(node);
  if (kind == AST_UNARY_OP || kind == AST_BINARY_OP) return operator_text(node);
  return node > 0 ? spelled_token(cell(node, AF_operator_ast_token)) : "";
}
}  // namespace

void SemMsgDefinedOpInSpecExpr(int32_t node) { diag_at(msg::K6528_OVERLOADED_OPERATOR_MUST_NOT, word_node(node), {operator_of_node(node)}); }
void SemMsgDefinedOpInInitExpr(int32_t node) { diag_at(msg::K6529_OVERLOADED_OPERATOR_MUST_NOT, word_node(node), {operator_of_node(node)}); }
void SemMsgValAsSubscript(int32_t node) { diag_at(msg::K6065_VAL_MUST_NOT_BE_SPECIFIED, word_node(node), {designator_name(node)}); }
void SemMsgRefAsSubscript(int32_t node) { diag_at(msg::K6066_REF_MUST_NOT_BE_SPECIFIED, word_node(node), {designator_name(node)}); }
void SemMsgKeywordAsSubscript(int32_t node) { diag_at(msg::K6067_KEYWORD_MUST_NOT_BE_SPECIFIED, word_node(node), {designator_name(node)}); }

void SemMsgPrivateComponent(int32_t node) {
  // For a DATA_REF the type named is that of the reference on the left, which is the type that
  // owns the private part, not the type of the component.
  int32_t base = node_kind(node) == AST_DATA_REF ? cell(node, AF_data_ref_ast_reference) : node;
  EntityId type = base ? expr_derived_type(base) : NO_ENTITY;
  diag_at(msg::K6109_PRIVATE_PART_OF_TYPE_MUST, word_node(node), {std::string(entity_name_text(type))});
}

void SemMsgComplexPartTypes(int32_t literal) { complex_parts(msg::K6116_INVALID_PART_TYPES_OF_AND, literal); }
void SemMsgComplexPartTypesE(int32_t literal) { complex_parts(msg::K6026_INVALID_PART_TYPES_OF_AND, literal); }
void SemMsgStdComplexPartTypes(int32_t literal) { complex_parts(msg::K7123_COMPLEX_LITERAL_COMPRISED_OF, literal); }

// The second count is inserted first: a = 2 and b = 3 give 3 and then 2.
void SemMsgStmtFuncArgCount(int32_t node, int32_t a, int32_t b) { diag_at(msg::K6099_NUMBER_OF_STATEMENT_FUNCTION, word_node(node), {number(b), number(a)}); }
// The type's name, the number of components and the number of values of a
// STRUCTURE_CONSTRUCTOR node; empty texts for any other node.
void SemMsgConstructorValueCount(int32_t node) {
  int32_t name = node_kind(node) == AST_STRUCTURE_CONSTRUCTOR ? cell(node, AF_structure_constructor_ast_name) : 0;
  EntityId type = name > 0 ? expr_symbol(name) : NO_ENTITY;
  if (!type || entity_kind(type) != DERIVED_TYPE_KIND) {
    // The message takes three inserts, so three empty texts are passed when the type cannot be
    // determined.
    diag_at(msg::K6100_STRUCTURE_CONSTRUCTOR_FOR_TYPE, word_node(node), {"", "", ""});
    return;
  }
  int32_t list = cell(node, AF_structure_constructor_ast_expr_list);
  // A constructor without a value list counts as having 0 values.
  int32_t given = list > 0 ? cell(list, LIST_COUNT) : 0;
  diag_at(msg::K6100_STRUCTURE_CONSTRUCTOR_FOR_TYPE, word_node(node),
          {entity_name_text(type), number(sym_half(type, dtype_f::num_components)), number(given)});
}

void SemMsgSubscriptCount(int32_t ref, int32_t count, int32_t rank) {
  int32_t name = base_name_node(ref);
  // The array is shown as the source spells it. The entity's name is used only if no NAME node
  // lies at the base of the reference.
  std::string spelled = name ? spelled_token(cell(name, AF_name_ast_token)) : designator_name(ref);
  diag_at(msg::K6088_REFERENCE_TO_ARRAY_HAS, word_node(ref), {spelled, number(count), number(rank)});
}

// The inserts keep the parameter order a, b, whereas SemMsgLengthMustBe puts b first; the two are
// not interchangeable at a call.
void SemMsgCharLengthMustBe(int32_t node, int32_t a, int32_t b) { diag_at(msg::K6098_CHARACTER_LENGTH_MUST_BE, word_node(node), {number(a), number(b)}); }

void SemMsgRankMustBe(int32_t node, int32_t a, int32_t b) {
  auto rank_text = [](int32_t r) { return r == 0 ? std::string("0(scalar)") : number(r); };
  // With a nonzero b the message is placed at the part that has the rank; with b = 0 there is no
  // such part and the whole node is used. For x%y%z where only y is an array, a = 0 and b = 1 give
  // "0(scalar)" and "1", placed at y.
  diag_at(msg::RANK_MUST_BE_INSTEAD_OF, word_node(b != 0 ? rank_carrier(node) : node), {rank_text(a), rank_text(b)});
}

// b is the kind asked for and comes first, a second. SemMsgDefaultKindMustBe below inserts a
// first.
void SemMsgKindMustBe(int32_t node, int32_t a, int32_t b) { diag_at(msg::KIND_MUST_BE_INSTEAD_OF, word_node(node), {SemMsgKindText(b), SemMsgKindText(a)}); }
void SemMsgStmtFuncArgKind(int32_t node, int32_t a, int32_t b) {
  diag_at(msg::K6027_KIND_MUST_BE_FOR_THIS, word_node(node), {SemMsgKindText(b), SemMsgKindText(a)});
}
void SemMsgLengthMustBe(int32_t node, int32_t a, int32_t b) { diag_at(msg::LENGTH_MUST_BE_INSTEAD_OF, word_node(node), {number(b), number(a)}); }

// Both arguments are nodes, and the message is placed at the first. SemMsgTypeKindMustBe takes
// type-kind codes and needs a separate node for the position.
void SemMsgExprTypeKindMustBe(int32_t a, int32_t b) {
  if (erroneous(a) || erroneous(b)) return;
  diag_at(msg::K6097_TYPE_AND_TYPE_KIND_MUST, word_node(a), {SemMsgExprTypeKindText(a), SemMsgExprTypeKindText(b)});
}

void SemMsgTypeKindMustBe(int32_t node, int32_t a, int32_t b) {
  if (erroneous_type_kind(a) || erroneous_type_kind(b)) return;
  diag_at(msg::K6478_TYPE_AND_TYPE_KIND_MUST, word_node(node), {SemMsgTypeKindText(a), SemMsgTypeKindText(b)});
}

void SemMsgDefaultKindMustBe(int32_t node, int32_t a, int32_t b) {
  diag_at(msg::K6453_KIND_MUST_BE_THE_DEFAULT, word_node(node), {SemMsgKindText(a), SemMsgKindText(b)});
}

// The node's own kind is the first insert and the default kind the second; the NotDefault
// reporters below use the opposite order.
void SemMsgDefaultKindOverflow(int32_t node) {
  diag_at(msg::K6538_VALUE_DID_NOT_FIT_INTO, word_node(node),
          {SemMsgKindText(expr_kind(node)), default_integer_kind_text()});
}
void SemMsgNotDefaultIntegerScalar(int32_t node) {
  diag_at(msg::K6479_RANK_MUST_BE_SCALAR_AND, word_node(node),
          {default_integer_kind_text(), SemMsgKindText(expr_kind(node))});
}
void SemMsgNotDefaultLogicalScalar(int32_t node) {
  diag_at(msg::K6494_RANK_MUST_BE_SCALAR_AND, word_node(node),
          {default_logical_kind_text(), SemMsgKindText(expr_kind(node))});
}
void SemMsgNotDefaultIntegerKind(int32_t node) {
  diag_at(msg::K6454_KIND_MUST_BE_THE_DEFAULT, word_node(node),
          {default_integer_kind_text(), SemMsgKindText(expr_kind(node))});
}
void SemMsgNotDefaultLogicalKind(int32_t node) {
  diag_at(msg::K6469_KIND_MUST_BE_THE_DEFAULT, word_node(node),
          {default_logical_kind_text(), SemMsgKindText(expr_kind(node))});
}

void SemMsgStdObsolescentNonInteger(int32_t node) {
  // The code is rebuilt from the node's type and kind, so a REAL node of kind 8 appears as
  // REAL(KIND=8).
  diag_at(msg::K7154_INSTEAD_OF_INTEGER_IS, word_node(node),
          {SemMsgTypeKindText(make_type_kind(expr_type(node), expr_kind(node)))});
}
void SemMsgStdNonInteger(int32_t node) {
  diag_at(msg::K7156_INSTEAD_OF_INTEGER_IS_NOT, word_node(node),
          {SemMsgTypeKindText(make_type_kind(expr_type(node), expr_kind(node)))});
}

void SemMsgConstructorMixedTypes(int32_t node) {
  if (erroneous(node)) return;
  diag_at(msg::K6003_ALL_ELEMENTS_IN_AN_ARRAY, word_node(node));
}

void SemMsgNotScalarObject(int32_t node) {
  // The whole substring is not the object in question, so its parent is marked; node itself
  // remains the fallback if the parent cell is empty.
  int32_t at = node_kind(node) == AST_SUBSTRING ? cell(node, AF_substring_ast_parent_string) : node;
  diag_at(msg::K6194_THIS_OBJECT_MUST_BE_A, word_node(at ? at : node));
}

void SemMsgNamedConstant(int32_t node) {
  // Strips the designator down to its leftmost name, and the order of the steps matters: for
  // c(2)%s(1:3) it goes from the substring to the DATA_REF, then to c(2), then to c. Unlike
  // base_name_node it follows the reference and not the part.
  int32_t n = node;
  if (node_kind(n) == AST_SUBSTRING) n = cell(n, AF_substring_ast_parent_string);
  for (int guard = 0; node_kind(n) == AST_DATA_REF && guard < 1000; ++guard) n = cell(n, AF_data_ref_ast_reference);
  if (node_kind(n) == AST_SUBSCRIPTED_REF) n = cell(n, AF_subscripted_ref_ast_name);
  // If the walk ends at an empty cell, the original node gives the position.
  diag_at(msg::K6371_MUST_BE_A_VARIABLE_INSTEAD, word_node(n ? n : node));
}

void SemMsgDataValueArrayRef(int32_t node) { diag_at(msg::K6076_DATA_VALUE_MUST_NOT_BE, word_node(first_child(node))); }
void SemMsgDataValueSubstring(int32_t node) { diag_at(msg::K6077_DATA_VALUE_MUST_NOT_BE, word_node(first_child(node))); }
void SemMsgDataValueProcRef(int32_t node) { diag_at(msg::K6078_DATA_VALUE_MUST_NOT_BE, word_node(first_child(node))); }
void SemMsgDataValueStmtFuncRef(int32_t node) { diag_at(msg::K6079_DATA_VALUE_MUST_NOT_BE, word_node(first_child(node))); }

int32_t SemAstListNth(int32_t node, int32_t n) {
  int32_t list = cell(node, AF_subscripted_ref_ast_section_subscript_list);
  // A list can be empty in two ways: there is no list node, or the list node has no first link.
  if (list == 0 || cell(list, LIST_FIRST) == 0) return 0;
  int32_t link = cell(list, LIST_FIRST);
  // Stops at the last link when n is too large: with two elements, n = 5 answers the second. An n
  // of 1 or less answers the first.
  for (int32_t i = 1; i < n; ++i) {
    int32_t next = cell(link, LINK_NEXT);
    if (next == 0) break;
    link = next;
  }
  return cell(link, LINK_ELEMENT);
}
