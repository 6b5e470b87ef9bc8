// Production actions of the HPF directives (PROCESSORS, TEMPLATE,
// DISTRIBUTE, ALIGN, DYNAMIC, INHERIT, the combined directive, REDISTRIBUTE
// and REALIGN), of INDEPENDENT, SEQUENCE and NO SEQUENCE, and of the FORALL
// statement and construct.  None of them reports anything: whether a
// directive stands where it may and what it maps is for the semantics of
// HPF to decide.  A directive node never has a label.
#include <initializer_list>

#include "diag/msglog.h"
#include "parser/astlist.h"
#include "parser/gramact.h"
#include "parser/spans.h"

namespace {

// The tokens of the SPAN node held in a node's span cell.
TokenId span_left(NodeId node, int span_cell) {
  return get_field(node_at(node, span_cell), FLD_span_ast_left_token);
}
TokenId span_right(NodeId node, int span_cell) {
  return get_field(node_at(node, span_cell), FLD_span_ast_right_token);
}

// A list holding the one element.
ListId list_of(NodeId element) { return list_append(NO_LIST, element); }
// The list, or a new empty list in place of an absent one.
ListId list_or_empty(ListId list) { return list ? list : new_list_head(); }

NodeId first_element(ListId list) { return list_element(list, 0); }
NodeId last_element(ListId list) {
  uint32_t n = list_length(list);
  return n == 0 ? NO_NODE : list_element(list, n - 1);
}

// One field value of make(): a node, a list, a token or 0 for none.
struct FieldWord {
  int32_t word;
  FieldWord(NodeId n) : word(n.word()) {}
  FieldWord(ListId l) : word(l.word()) {}
  FieldWord(TokenId t) : word(t.word()) {}
  FieldWord(int none) : word(none) {}
};

// A node of kind with the given fields in cells 1, 2, ...
NodeId make(int32_t kind, std::initializer_list<FieldWord> fields) {
  if (fields.size() >= ast_kind_record(kind).cells) fatal_error("too many fields for the node");
  NodeId node = new_ast_record(kind);
  int i = 1;
  for (FieldWord f : fields) set_field(node, i++, f.word);
  return node;
}

}  // namespace

// ---- Combined directive ----------------------------------------------------

// combined_directive -> combined_attribute_list :: entity_decl_list eos
void combined_directive_action() {
  ListId list = rhs_list(1);
  TokenId left = span_left(first_element(list), AF_combined_attribute_stuff_ast_span);
  set_result(make(AST_COMBINED_DIRECTIVE, {0, list, rhs_node(3), new_span(left, rhs(4))}));
}

namespace {
// An attribute of a combined directive with its stuff, spanning from the
// keyword to the end of the stuff.
void combined_attribute(int32_t kind) {
  NodeId stuff = rhs_node(2);
  int span_cell =
      kind == AST_ALIGN ? AF_align_attribute_stuff_ast_span : AF_dist_attribute_stuff_ast_span;
  set_result(make(kind, {stuff, 0, new_span(rhs(1), span_right(stuff, span_cell))}));
}
void combined_keyword(int32_t kind) { set_result(make(kind, {0, 0, new_span(rhs(1), rhs(1))})); }
}  // namespace

void combined_align_action() { combined_attribute(AST_ALIGN); }
void combined_distribute_action() { combined_attribute(AST_DISTRIBUTE); }
void combined_dynamic_action() { combined_keyword(AST_DYNAMIC); }
void combined_inherit_action() { combined_keyword(AST_INHERIT); }
void combined_template_action() { combined_keyword(AST_TEMPLATE); }
void combined_processors_action() { combined_keyword(AST_PROCESSORS); }

// combined_attribute -> DIMENSION ( array_spec rparen )
void combined_dimension_action() {
  set_result(make(AST_COMBINED_DIMENSION, {0, rhs_node(3), new_span(rhs(1), rhs(4))}));
}

// ---- DISTRIBUTE and REDISTRIBUTE -------------------------------------------

// distribute_directive -> DISTRIBUTE name dist_attribute_stuff eos
void distribute_directive_action() {
  set_result(
      make(AST_DISTRIBUTE_DIRECTIVE, {0, rhs_node(2), rhs_node(3), new_span(rhs(1), rhs(4))}));
}

// redistribute_directive -> REDISTRIBUTE name dist_attribute_stuff eos
void redistribute_one_action() {
  set_result(make(AST_REDISTRIBUTE_DIRECTIVE,
                  {0, list_of(rhs_node(2)), rhs_node(3), new_span(rhs(1), rhs(4))}));
}

// redistribute_directive -> REDISTRIBUTE dist_attribute_or_onto :: name_list eos
void redistribute_list_action() {
  set_result(
      make(AST_REDISTRIBUTE_DIRECTIVE, {0, rhs_node(4), rhs_node(2), new_span(rhs(1), rhs(5))}));
}

// dist_attribute_stuff -> dist_format_clause onto_opt
void dist_attribute_stuff_action() {
  NodeId clause = rhs_node(1), target = rhs_node(2);
  TokenId right = target ? span_right(target, AF_dist_target_ast_span)
                         : span_right(clause, AF_dist_format_clause_ast_span);
  set_result(
      make(AST_DIST_ATTRIBUTE_STUFF,
           {clause, target, new_span(span_left(clause, AF_dist_format_clause_ast_span), right)}));
}

// dist_attribute_or_onto -> onto_clause
void dist_onto_only_action() {
  NodeId target = rhs_node(1);
  set_result(
      make(AST_DIST_ATTRIBUTE_STUFF, {0, target,
                                      new_span(span_left(target, AF_dist_target_ast_span),
                                               span_right(target, AF_dist_target_ast_span))}));
}

// dist_format_clause -> ( dist_format_list rparen )
void dist_format_clause_action() {
  set_result(make(AST_DIST_FORMAT_CLAUSE, {rhs_node(2), new_span(rhs(1), rhs(3))}));
}
// dist_format_clause -> * ( dist_format_list rparen )
void star_dist_format_list_action() {
  set_result(make(AST_STAR_DIST_FORMAT_CLAUSE, {rhs_node(3), new_span(rhs(1), rhs(4))}));
}
// dist_format_clause -> *
void star_dist_format_action() {
  set_result(make(AST_STAR_DIST_FORMAT_CLAUSE, {new_list_head(), new_span(rhs(1), rhs(1))}));
}

namespace {
// BLOCK or CYCLIC with an optional argument; the span ends at the first
// token of the argument.
void dist_format(int32_t kind) {
  NodeId arg = rhs_node(2);
  TokenId right = arg ? left_span(arg) : rhs(1);
  set_result(make(kind, {arg, new_span(rhs(1), right)}));
}
}  // namespace

void block_dist_action() { dist_format(AST_BLOCK_DIST); }
void cyclic_dist_action() { dist_format(AST_CYCLIC_DIST); }
// dist_format -> *
void star_dist_action() { set_result(make(AST_STAR_DIST, {0, new_span(rhs(1), rhs(1))})); }

// dist_target -> name
void dist_target_action() {
  NodeId name = rhs_node(1);
  auto token = get_field(name, FLD_name_ast_token);
  set_result(make(AST_DIST_TARGET, {name, new_span(token, token)}));
}
// dist_target -> * name
void star_dist_target_name_action() {
  NodeId name = rhs_node(2);
  set_result(
      make(AST_STAR_DIST_TARGET, {name, new_span(rhs(1), get_field(name, FLD_name_ast_token))}));
}
// dist_target -> *
void star_dist_target_action() {
  set_result(make(AST_STAR_DIST_TARGET, {0, new_span(rhs(1), rhs(1))}));
}

// ---- ALIGN and REALIGN -----------------------------------------------------

// align_directive -> ALIGN name align_clause eos
void align_directive_action() {
  set_result(make(AST_ALIGN_DIRECTIVE, {0, rhs_node(2), rhs_node(3), new_span(rhs(1), rhs(4))}));
}
// realign_directive -> REALIGN name align_attribute_stuff eos
void realign_one_action() {
  set_result(make(AST_REALIGN_DIRECTIVE,
                  {0, list_of(rhs_node(2)), rhs_node(3), new_span(rhs(1), rhs(4))}));
}
// realign_directive -> REALIGN align_attribute_stuff :: name_list eos
void realign_list_action() {
  set_result(make(AST_REALIGN_DIRECTIVE, {0, rhs_node(4), rhs_node(2), new_span(rhs(1), rhs(5))}));
}

// align_clause -> ( align_source_list ) with_clause
void align_clause_action() {
  NodeId spec = rhs_node(4);
  set_result(make(AST_ALIGN_ATTRIBUTE_STUFF,
                  {rhs_node(2), spec, new_span(rhs(1), span_right(spec, AF_align_spec_ast_span))}));
}

// align_attribute_stuff -> align_source_part_opt with_clause
void align_attribute_stuff_action() {
  ListId sources = rhs_list(1);
  NodeId spec = rhs_node(2);
  TokenId left =
      sources ? left_token(first_element(sources)) : span_left(spec, AF_align_spec_ast_span);
  set_result(make(
      AST_ALIGN_ATTRIBUTE_STUFF,
      {list_or_empty(sources), spec, new_span(left, span_right(spec, AF_align_spec_ast_span))}));
}

// align_source -> :   and   align_source -> *
void colon_align_source_action() { set_result(make(AST_COLON_ALIGN_SOURCE, {rhs_node(1)})); }
void star_align_source_action() { set_result(make(AST_STAR_ALIGN_SOURCE, {rhs_node(1)})); }

namespace {
// The align target with its subscripts; the span runs to the last
// subscript, or to the name when there is none.
NodeId align_spec(int32_t kind, TokenId left, NodeId name, ListId subscripts) {
  subscripts = list_or_empty(subscripts);
  NodeId last = last_element(subscripts);
  TokenId right = last ? right_span(last) : right_span(name);
  return make(kind, {name, subscripts, new_span(left, right)});
}
}  // namespace

// align_spec -> name align_subscript_part_opt
void align_spec_action() {
  set_result(align_spec(AST_ALIGN_SPEC, left_span(rhs_node(1)), rhs_node(1), rhs_list(2)));
}
// align_spec -> * name align_subscript_part_opt
void star_align_spec_action() {
  set_result(align_spec(AST_STAR_ALIGN_SPEC, rhs(1), rhs_node(2), rhs_list(3)));
}

// align_subscript -> expr   and   align_subscript -> triplet
void align_subscript_action() { set_result(make(AST_ALIGN_SUBSCRIPT, {0, 0, 0, rhs_node(1)})); }
// align_subscript -> *
void star_align_subscript_action() {
  NodeId star = make(AST_STAR, {rhs_node(1)});
  set_result(make(AST_ALIGN_SUBSCRIPT, {0, 0, 0, star}));
}

// ---- DYNAMIC, PROCESSORS, TEMPLATE and INHERIT -----------------------------

// dynamic_directive -> DYNAMIC name_list eos
void dynamic_directive_action() {
  set_result(make(AST_DYNAMIC_DIRECTIVE, {0, rhs_node(2), new_span(rhs(1), rhs(3))}));
}
// processors_directive -> PROCESSORS processors_decl_list eos
void processors_directive_action() {
  set_result(make(AST_PROCESSORS_DIRECTIVE, {0, rhs_node(2), new_span(rhs(1), rhs(3))}));
}
// template_directive -> TEMPLATE template_decl_list eos
void template_directive_action() {
  set_result(make(AST_TEMPLATE_DIRECTIVE, {0, rhs_node(2), new_span(rhs(1), rhs(3))}));
}
// inherit_directive -> INHERIT name_list eos
void inherit_directive_action() {
  set_result(make(AST_INHERIT_DIRECTIVE, {0, rhs_node(2), new_span(rhs(1), rhs(3))}));
}
// processors_decl -> name shape_opt   and   template_decl -> name shape_opt:
// an ARRAY node even without a shape.
void hpf_array_decl_action() { set_result(make(AST_ARRAY, {rhs_node(1), rhs_node(2)})); }

// ---- INDEPENDENT, SEQUENCE and NO SEQUENCE --------------------------------

// independent_directive -> INDEPENDENT new_clause_opt eos
void independent_directive_action() {
  set_result(
      make(AST_INDEPENDENT_DIRECTIVE, {0, list_or_empty(rhs_list(2)), new_span(rhs(1), rhs(3))}));
}

// sequence_directive -> SEQUENCE association_part_opt eos
void sequence_directive_action() {
  set_result(
      make(AST_SEQUENCE_DIRECTIVE, {0, list_or_empty(rhs_list(2)), new_span(rhs(1), rhs(3))}));
}
// sequence_directive -> NO SEQUENCE association_part_opt eos
void no_sequence_directive_action() {
  set_result(
      make(AST_NO_SEQUENCE_DIRECTIVE, {0, list_or_empty(rhs_list(3)), new_span(rhs(1), rhs(4))}));
}
// association_name -> name   and   association_name -> / common_block_name /
void variable_association_action() {
  set_result(make(AST_VARIABLE_NAME_ASSOCIATION, {rhs_node(1)}));
}
void common_block_association_action() {
  set_result(make(AST_COMMON_BLOCK_NAME_ASSOCIATION, {rhs_node(2)}));
}

// ---- FORALL ----------------------------------------------------------------

// forall_header -> ( forall_triplet_list mask_opt rparen )
void forall_header_action() {
  set_result(make(AST_FORALL_HEADER, {rhs_node(2), rhs_node(3), new_span(rhs(1), rhs(4))}));
}

// forall_triplet -> name = expr : expr stride_opt
void forall_triplet_action() {
  set_result(make(AST_FORALL_TRIPLET, {rhs_node(1), rhs_node(3), rhs_node(5), rhs_node(6)}));
}

namespace {
// The FORALL statement line: a FORALL_CONSTRUCT with its label, the
// INDEPENDENT directive before it (or 0) and the header; the body, the END
// FORALL statement and the span's right token come later.
NodeId forall_head(NodeId indep, NodeId label, TokenId forall_token, NodeId header) {
  NodeId node = new_ast_record(AST_FORALL_CONSTRUCT);
  set_stmt_label(node, label);
  set_field(node, FLD_forall_construct_ast_indep, indep);
  set_field(node, FLD_forall_construct_ast_forall_header, header);
  set_field(node, FLD_forall_construct_ast_span, new_span(forall_token, NO_TOKEN));
  return node;
}
void set_right(NodeId node, TokenId token) {
  set_field(get_field(node, FLD_forall_construct_ast_span), FLD_span_ast_right_token, token);
}
}  // namespace

// forall_head -> label_opt FORALL forall_header
void forall_head_action() { set_result(forall_head(NO_NODE, rhs_node(1), rhs(2), rhs_node(3))); }
// forall_head -> indep_directive label_opt FORALL forall_header
void forall_head_indep_action() {
  set_result(forall_head(rhs_node(1), rhs_node(2), rhs(3), rhs_node(4)));
}

// forall_stmt -> forall_head forall_assignment eos: the statement form; its
// body is the one assignment and it has no END FORALL statement.
void forall_stmt_action() {
  NodeId node = rhs_node(1);
  set_field(node, FLD_forall_construct_ast_forall_body_stmt_list, list_of(rhs_node(2)));
  set_right(node, rhs(3));
}
// forall_stmt -> forall_head forall_assignment: the same when the line ends
// with the assignment's own end of statement.
void forall_stmt_short_action() {
  NodeId node = rhs_node(1), assignment = rhs_node(2);
  set_field(node, FLD_forall_construct_ast_forall_body_stmt_list, list_of(assignment));
  set_right(node, stmt_right_token(assignment));
}

// forall_construct -> forall_head eos forall_body end_forall_stmt
void forall_construct_action() {
  NodeId node = rhs_node(1), end = rhs_node(4);
  set_field(node, FLD_forall_construct_ast_forall_body_stmt_list, rhs_list(3));
  set_field(node, FLD_forall_construct_ast_end_stmt, end);
  set_right(node, span_right(end, AF_end_stmt_ast_span));
}

// end_forall_stmt -> label_opt END FORALL eos
void end_forall_stmt_action() {
  NodeId node = new_ast_record(AST_END_FORALL_STMT);
  set_stmt_label(node, rhs_node(1));
  set_field(node, FLD_end_stmt_ast_span, new_span(rhs(2), rhs(4)));
  set_result(node);
}
