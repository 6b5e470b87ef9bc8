// Control statements: DO loops, branches, IF, WHERE and SELECT CASE
// constructs, CALL, RETURN, STOP, PAUSE and the END statements, and the
// allocation and assignment statements.
#include <functional>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genio.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "hil/scsize.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/entity.h"
#include "sema/expr/query.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/interr.h"
#include "support/options.h"

namespace {

// Target of a CYCLE or EXIT without a name. DoConstructToHil sets it around the translation of a
// body and restores it afterwards.
HilStmtId innermost_loop{0};
// Label list of the current unit, used when an assigned GO TO has no list of its own.
int32_t scope_labels = 0;
// Last number given to a label used in an ASSIGN. Numbering starts at 1, because an AssignIndex of
// 0 means that the label has no number yet.
int32_t assign_counter = 0;

HilStmt* st(HilStmtId s) { return hilStmt(s.raw()); }
HilFlowStmt* flow(HilStmtId s) { return reinterpret_cast<HilFlowStmt*>(st(s)); }
HilExitStmt* exit_of(HilStmtId s) { return reinterpret_cast<HilExitStmt*>(st(s)); }
// Refers directly into the statement's case array, so callers create the target and value first
// and fetch the case last.
HilCase& flow_case(HilStmtId s, uint32_t i) { return hilFlowCases(flow(s))[i]; }

int32_t label_of(int32_t node) { return ast_f(node, 1); }

// Creates the exit that leaves or repeats start. A span of 0 leaves the statement without a source
// position.
HilStmtId new_exit(uint32_t src, uint32_t kind, HilStmtId start, int32_t span) {
  HilStmtId e = hilCreateExitStmt(src, kind, start);
  if (span) SetStmtLocSpan(e, span);
  return e;
}

// A LABEL statement named by a construct name's token.
HilStmtId construct_label(int32_t name) {
  int32_t token = ast_f(name, 3);
  HilStmtId s = hilCreateLabelStmt(SRC_KIND_F_LABEL, hilCreateName(token_text(token)));
  SetStmtLoc(s, token, token);
  return s;
}

StmtList block_stmts(int32_t block) {
  if (!block) return {};
  return StmtListAstToHil(ast_f(block, AF_block_ast_execution_part_construct_list));
}

// The label of an END statement comes after the construct, so a branch to it lands behind the
// blocks.
StmtList end_label(int32_t end_stmt) { return end_stmt ? LabelStmtList(label_of(end_stmt)) : StmtList{}; }

int32_t type_of_tk(int32_t tk) { return (tk >> 8) & 0xff; }

}  // namespace

namespace {
// Inside the assignments of a WHERE construct, while they are translated.
int where_body_depth = 0;
// Raises the depth for as long as the object lives, so each way out of the translating function
// lowers it again.
struct WhereBody {
  WhereBody() { ++where_body_depth; }
  ~WhereBody() { --where_body_depth; }
};
}  // namespace

// Called with the label list of a unit before its statements are translated, so that no loop,
// label number or absent argument carries over from the unit before.
void reset_control_state(int32_t unit_labels) {
  innermost_loop = HilStmtId(0);
  scope_labels = unit_labels;
  assign_counter = 0;
  where_body_depth = 0;
  SetAbsentActuals({}, {});
}

// ---- loops and branches ----------------------------------------------------

StmtList DoConstructToHil(int32_t node) {
  // The statement label and the construct name's label go in front of the loop statement, so a
  // jump to them starts the loop afresh and does not enter its body.
  StmtList l = LabelStmtList(label_of(node));
  int32_t name = ast_f(node, AF_do_construct_ast_name);
  if (name) l = StmtListAppend(l, construct_label(name));
  int32_t control = ast_f(node, AF_do_construct_ast_loop_control);
  int32_t span = ast_f(node, AF_do_construct_ast_span);
  bool counted = ast_kind(control) == AST_ITERATION;
  HilStmtId loop = hilCreateLoopStmt(counted ? SRC_KIND_F_DO : SRC_KIND_F_DO_WHILE);
  SetStmtLocSpan(loop, span);
  l = StmtListAppend(l, loop);
  // An INDEPENDENT directive goes to the HPF services (not available here:
  // they say so and return 0).
  int32_t indep = ast_f(node, AF_do_construct_ast_indep);
  if (indep) {
    ph_HPF_LoopIndependent(loop.raw());
    ast_list_walk(ast_f(indep, AF_independent_directive_ast_variable_list), [&](int32_t v) {
      EntityId e = ast_symref(v);
      ph_HPF_LoopNewVariable(loop.raw(), e ? get_hil_dict(e) : 0);
    });
  }
  // The loop statement is looked up again at each use and no pointer to it is held across the
  // calls that create further statements.
  auto lp = [&]() { return reinterpret_cast<HilLoopStmt*>(st(loop)); };
  StmtList while_pre;
  if (!control) {
    // A DO without any control becomes a loop whose condition is the literal .TRUE.; it ends
    // through an exit in its body.
    int32_t one = 1;
    uint32_t lit = hilCreateLiteral(DT_LONG_LOGICAL, 4, hilCreateName(".TRUE."), &one).raw();
    HilTextId t = NewRVal(HilDictId(lit));
    lp()->WhileExpr = t.raw();
  } else if (counted) {
    int32_t var = ast_f(control, AF_iteration_ast_name);
    int32_t vtk = ast_type_kind(var);
    HilTextId iv = ExprAstToHilRef(var);
    // The start, end and step are translated with the type_kind of the loop variable, so the four
    // texts agree in type.
    HilTextId a = ExprAstToHilFlags(ast_f(control, AF_iteration_ast_start_expr), vtk);
    HilTextId b = ExprAstToHilFlags(ast_f(control, AF_iteration_ast_end_expr), vtk);
    HilTextId c = ExprAstToHilFlags(ast_f(control, AF_iteration_ast_step_expr), vtk);
    lp()->IndexVar = iv.raw();
    lp()->InitialVal = a.raw();
    lp()->FinalVal = b.raw();
    lp()->StepVal = c.raw();
  } else {
    // Statements already pending belong to the surrounding code. They are set aside so that what
    // is taken after the translation comes from the condition alone, and are then put back.
    StmtList outer = TakePendingStmts();
    HilTextId w = ExprAstToHilValue(ast_f(control, AF_while_ast_expr));
    while_pre = TakePendingStmts();
    PutPendingStmts(outer);
    if (while_pre.empty()) {
      lp()->WhileExpr = w.raw();
    } else {
      // The condition needs statements of its own before it on each
      // trip: the loop runs without one and its body begins with them and
      // with IF (condition) ... ELSE; leave the loop; END IF.
      int32_t one = 1;
      uint32_t lit = hilCreateLiteral(DT_LONG_LOGICAL, 4, hilCreateName(".TRUE."), &one).raw();
      lp()->WhileExpr = NewRVal(HilDictId(lit)).raw();
      HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, w, 1);
      SetStmtLocSpan(f, span);
      flow(f)->Flags |= HF_IS_STRUCTURED;
      // A true condition just leaves this IF, and the loop goes on with its own statements. A
      // false one takes the default arm, whose first statement leaves the loop.
      StmtList then_body = StmtListOf(new_exit(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, f, span));
      flow_case(f, 0).CHOICE_KIND = CHOICE_KIND_EQ;
      flow_case(f, 0).TargetStmt = then_body.first.raw();
      StmtList else_body = StmtListOf(new_exit(SRC_KIND_F_EXIT, EXIT_KIND_LEAVE_LOOP, loop, span));
      HilStmtId e1 = new_exit(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, f, span);
      exit_of(e1)->EndExpr = 1;
      else_body = StmtListAppend(else_body, e1);
      flow(f)->DefaultStmt = else_body.first.raw();
      while_pre = StmtListAppend(while_pre, f);
    }
  }
  // Recorded before the body is translated, since a CYCLE or EXIT in the body looks its named loop
  // up through this field.
  if (name && ast_symref(name)) sym_word(ast_symref(name), cname_f::hil_stmt) = static_cast<int32_t>(loop.raw());
  HilStmtId saved = innermost_loop;
  innermost_loop = loop;
  StmtList body = StmtListConcat(while_pre, block_stmts(ast_f(node, AF_do_construct_ast_block)));
  innermost_loop = saved;
  // This closing exit starts the next trip. It also means that the body is not empty, so
  // body.first is valid even for a DO without statements.
  body = StmtListAppend(body, new_exit(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, loop, span));
  lp()->BodyStmts = body.first.raw();
  return l;
}

StmtList EndDoToHil(int32_t node) { return LabelStmtList(label_of(node)); }

// Shared by CYCLE and EXIT, whose nodes are read by the same cell numbers. A named statement goes
// to the loop recorded for that name; without a name, or without a recorded loop, the innermost
// one is taken.
StmtList CycleExitToHil(int32_t node, bool cycle) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t name = ast_f(node, 2);
  HilStmtId target = innermost_loop;
  if (name && ast_symref(name) && sym_word(ast_symref(name), cname_f::hil_stmt))
    target = HilStmtId(static_cast<uint32_t>(sym_word(ast_symref(name), cname_f::hil_stmt)));
  HilStmtId e = new_exit(cycle ? SRC_KIND_F_CYCLE : SRC_KIND_F_EXIT, cycle ? EXIT_KIND_NEXT_ITER : EXIT_KIND_LEAVE_LOOP,
                         target, ast_f(node, 3));
  return StmtListAppend(l, e);
}

StmtList ContinueToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  HilStmtId s = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  SetStmtLocSpan(s, ast_f(node, AF_continue_stmt_ast_span));
  return StmtListAppend(l, s);
}

// An unconditional branch is a flow statement with no cases whose default is the target.
StmtList GotoToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  HilStmtId target = LabelStmtOf(ast_f(node, AF_goto_stmt_ast_goto_label));
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(0), 0);
  flow(f)->DefaultStmt = target.raw();
  SetStmtLocSpan(f, ast_f(node, AF_goto_stmt_ast_span));
  return StmtListAppend(l, f);
}

// Label number i of the list, counted from 1, becomes the case for the value i: GO TO (10,20,30),
// K with K = 2 goes to 20. No default is set, so with K = 5 control goes on to the next statement,
// as Fortran requires.
StmtList ComputedGotoToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t expr = ast_f(node, AF_computed_goto_stmt_ast_expr);
  HilTextId x = type_of_tk(ast_type_kind(expr)) == 1 ? ExprAstToHilValue(expr) : ExprAstToHilFlags(expr, 0x104);
  int32_t labels = ast_f(node, AF_computed_goto_stmt_ast_label_list);
  uint32_t n = static_cast<uint32_t>(ast_list_count(labels));
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_COMPUTED_GOTO, x, n);
  uint32_t i = 0;
  ast_list_walk(labels, [&](int32_t lab) {
    HilStmtId target = LabelStmtOf(lab);
    HilTextId v = NewIntImmediate(static_cast<int32_t>(i + 1));
    HilCase& c = flow_case(f, i);
    c.CHOICE_KIND = CHOICE_KIND_EQ;
    c.LowValue = v.raw();
    c.TargetStmt = target.raw();
    ++i;
  });
  SetStmtLocSpan(f, ast_f(node, AF_computed_goto_stmt_ast_span));
  return StmtListAppend(l, f);
}

// The value stored depends on what the label marks. For a FORMAT that has been translated it is
// the text kept in tx_stmt; otherwise it is an OP_LABEL text that names the label statement.
StmtList AssignToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t lab = ast_f(node, AF_assign_stmt_ast_assign_label);
  int32_t span = ast_f(node, AF_assign_stmt_ast_span);
  HilStmtId target = LabelStmtOf(lab);
  HilTextId v = ExprAstToHilRef(ast_f(node, AF_assign_stmt_ast_name));
  EntityId le = ast_symref(lab);
  HilTextId value;
  if (le && (sym_bits(le, label_f::label_attrs) & ON_FORMAT) && sym_word(le, label_f::tx_stmt)) {
    value = HilTextId(static_cast<uint32_t>(sym_word(le, label_f::tx_stmt)));
  } else {
    value = NewTextAt(0, OP_LABEL, ast_f(lab, AF_label_ast_token));
    tx_set(value, 0, target.raw());
    tx_set_type(value, DT_LONG_INTEGER, 0);
    auto* ls = reinterpret_cast<HilLabelStmt*>(st(target));
    // A label keeps the number from its first ASSIGN, so several ASSIGN statements for one label
    // agree.
    if (!ls->AssignIndex) reinterpret_cast<HilLabelStmt*>(st(target))->AssignIndex = ++assign_counter;
  }
  HilTextId a = NewAssign(v, value);
  SetTextLoc(a, span_left(span));
  HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_ASSIGN, a);
  SetStmtLocSpan(e, span);
  return StmtListAppend(l, e);
}

// With a label list, the listed labels are the possible targets. Without one, each label of the
// unit that stands on an executable statement is taken as possible.
StmtList AssignedGotoToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  HilTextId x = ExprAstToHilValue(ast_f(node, AF_assigned_goto_stmt_ast_name));
  int32_t labels = ast_f(node, AF_assigned_goto_stmt_ast_label_list);
  std::vector<int32_t> targets;
  bool listed = ast_list_count(labels) > 0;
  if (listed) {
    ast_list_walk(labels, [&](int32_t lab) { targets.push_back(lab); });
  } else {
    ast_list_walk(scope_labels, [&](int32_t lab) {
      EntityId e = ast_kind(lab) == AST_LABEL ? ast_symref(lab) : EntityId(lab);
      if (e && entity_kind(e) == LABEL_KIND && (sym_bits(e, label_f::label_attrs) & ON_EXECUTABLE)) targets.push_back(lab);
    });
  }
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_ASSIGNED_GOTO, x, static_cast<uint32_t>(targets.size()));
  for (size_t i = 0; i < targets.size(); ++i) {
    HilStmtId t = LabelStmtOf(targets[i]);
    HilCase& c = flow_case(f, static_cast<uint32_t>(i));
    c.CHOICE_KIND = CHOICE_KIND_LABEL;
    c.TargetStmt = t.raw();
  }
  // Given a list, the variable must hold one of its labels, so control is marked as not going on
  // behind the statement.
  if (listed) flow(f)->Flags |= HF_NO_FALLTHROUGH;
  SetStmtLocSpan(f, ast_f(node, AF_assigned_goto_stmt_ast_span));
  return StmtListAppend(l, f);
}

// Becomes three comparisons with 0, in the order less, equal, greater. IF (I-5) 10,20,30 with I =
// 3 has the value -2 and goes to 10. Two cells may name the same label, which simply gives two
// cases with one target.
StmtList ArithmeticIfToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  HilTextId x = ExprAstToHilValue(ast_f(node, AF_arithmetic_if_stmt_ast_expr));
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_ARITH_IF, x, 3);
  const int32_t cells[3] = {AF_arithmetic_if_stmt_ast_negative_label, AF_arithmetic_if_stmt_ast_zero_label,
                            AF_arithmetic_if_stmt_ast_positive_label};
  const uint8_t kinds[3] = {CHOICE_KIND_LT, CHOICE_KIND_EQ, CHOICE_KIND_GT};
  for (int i = 0; i < 3; ++i) {
    HilStmtId t = LabelStmtOf(ast_f(node, cells[i]));
    HilTextId z = NewIntImmediate(0);
    HilCase& c = flow_case(f, static_cast<uint32_t>(i));
    c.CHOICE_KIND = kinds[i];
    c.LowValue = z.raw();
    c.TargetStmt = t.raw();
  }
  // Less, equal and greater leave no further outcome, so nothing falls through.
  flow(f)->Flags |= HF_NO_FALLTHROUGH;
  SetStmtLocSpan(f, ast_f(node, AF_arithmetic_if_stmt_ast_span));
  return StmtListAppend(l, f);
}

// ---- IF, WHERE, SELECT CASE -------------------------------------------------

namespace {

// The IF flow of a condition and its blocks, preceded by the statements
// the condition needs (an ELSE IF's run only when it is reached).
StmtList Branch(int32_t cond, int32_t block, int32_t rest_link, int32_t else_stmt, int32_t span) {
  StmtList outer = TakePendingStmts();
  HilTextId q = ExprAstToHilValue(cond);
  StmtList pre = TakePendingStmts();
  PutPendingStmts(outer);
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, q, 1);
  SetStmtLocSpan(f, span);
  flow(f)->Flags |= HF_IS_STRUCTURED;
  StmtList then_body = block_stmts(block);
  HilStmtId e0 = new_exit(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, f, span);
  then_body = StmtListAppend(then_body, e0);
  flow_case(f, 0).CHOICE_KIND = CHOICE_KIND_EQ;
  flow_case(f, 0).TargetStmt = then_body.first.raw();
  StmtList else_body;
  if (rest_link) {
    // A list link holds the number of the next link in its own cell and the element in the cell
    // after it.
    int32_t elif = ast_cell(static_cast<uint32_t>(rest_link + 1));
    int32_t next = ast_cell(static_cast<uint32_t>(rest_link));
    else_body = Branch(ast_f(elif, AF_else_if_stmt_ast_expr), ast_f(elif, AF_else_if_stmt_ast_block), next, else_stmt,
                       ast_f(elif, AF_else_if_stmt_ast_span));
  } else if (else_stmt) {
    else_body = block_stmts(ast_f(else_stmt, AF_else_stmt_ast_block));
  }
  // An ELSE without statements leaves the flow without a default arm, and a false condition then
  // continues behind it.
  if (!else_body.empty()) {
    HilStmtId e1 = new_exit(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, f, span);
    // Marks the exit of the default arm; the exit at the end of the first arm keeps the value it
    // was created with.
    exit_of(e1)->EndExpr = 1;
    else_body = StmtListAppend(else_body, e1);
    flow(f)->DefaultStmt = else_body.first.raw();
  }
  // The condition's own statements come first. For an ELSE IF this list becomes part of the outer
  // default arm, so they run only once the earlier conditions have failed.
  return StmtListAppend(pre, f);
}

// The text of a case value's constant.
HilTextId case_value_text(EntityId lit) {
  int32_t d = gen_const_literal(lit);
  if (!d) gen_null_di();
  HilDict* e = hilDict(static_cast<uint32_t>(d));
  if (e->DictType == DT_LONG_INTEGER) {
    int32_t v = 0;
    memcpy(&v, hilLitValue(reinterpret_cast<HilLiteral*>(e)), 4);
    return NewIntImmediate(v);
  }
  HilTextId t = hilCreateText(0, OP_R_VAL);
  tx_set(t, OPX_VAR, static_cast<uint32_t>(d));
  tx_set_type(t, e->DictType, e->DictRank);
  return t;
}

// Serves for the relations as well as for joining them with AND and OR. The result is logical and
// takes the higher rank of the two operands.
HilTextId compare(uint32_t op, HilTextId a, HilTextId b) {
  HilTextId t = hilCreateText(0, op);
  tx_set(t, OPX_1, a);
  tx_set(t, OPX_2, b);
  tx_set_type(t, DT_LONG_LOGICAL, std::max(tx_rank(a), tx_rank(b)));
  return t;
}

// The evaluation statement of left = right.
HilStmtId eval_assign(HilTextId left, HilTextId right, int32_t span) {
  HilTextId a = NewAssign(left, right);
  tx_set_type(a, tx_type(left), std::max(tx_rank(left), tx_rank(right)));
  HilStmtId ev = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a);
  SetStmtLocSpan(ev, span);
  return ev;
}

// A statement of the run-time stack: the save or release of its storage
// level, or the storage of a temporary.
HilStmtId stack_op(uint32_t op, uint32_t operand, int32_t span) {
  HilTextId x = hilCreateText(0, op);
  hilTxOpnds(hilText(x.raw()))[0] = operand;
  hilText(x.raw())->TxResultType = DT_LONG_INTEGER;
  HilStmtId s = hilCreateEvalStmt(SRC_KIND_F_CALL, x);
  SetStmtLocSpan(s, span);
  return s;
}

HilTextId int_sum(HilTextId a, HilTextId b) {
  HilTextId x = hilCreateText(0, OP_ADD);
  tx_set(x, OPX_1, a);
  tx_set(x, OPX_2, b);
  tx_set_type(x, DT_LONG_INTEGER, 0);
  return x;
}

// A CHARACTER value of run-time length with a procedure call in it,
// evaluated once into a temporary of its full length on the run-time
// stack (a level the caller has saved).  The length is taken before the
// value, in the caller's terms (LEN of a function result does not call
// it).  A concatenation is stored piece by piece, each into its part of
// the temporary, so that a function result among them goes straight into
// its place; the pieces' lengths are taken one by one, the value's is
// their sum.  A character argument of a piece that is itself a value with
// a call in it (TRIM, ADJUSTL or REPEAT of a function result, a function
// of a function result) is evaluated into a temporary of its own first:
// the piece's length may depend on its value, and taking the length must
// not run the call a second time.
HilDictId stacked_value(HilTextId v, uint32_t type, StmtList& l, int32_t span) {
  std::vector<HilTextId> pieces;
  std::vector<HilTextId> work{v};
  // The right operand is pushed before the left, so the left is popped first and the pieces come
  // out in source order: (A//F(X))//B gives A, F(X), B.
  while (!work.empty()) {
    HilTextId x = work.back();
    work.pop_back();
    if (tx_opcode(x) == OP_CONCAT) {
      work.push_back(HilTextId(tx_op(x, OPX_2)));
      work.push_back(HilTextId(tx_op(x, OPX_1)));
    } else {
      pieces.push_back(x);
    }
  }
  std::vector<HilDictId> lens;
  HilTextId total(0);
  for (HilTextId x : pieces) {
    if (tx_opcode(x) == OP_INTRINSIC || tx_opcode(x) == OP_CALL) {
      for (uint32_t i = 4; i < hilTxNumOpnds(x); ++i) {
        HilTextId a(hilTxOpnds(hilText(x.raw()))[i]);
        if (!a.raw() || tx_type(a) != DT_FORTRAN_CHARACTER || tx_rank(a) != 0 || !HasProcedureCall(a)) continue;
        // (an argument evaluated into a temporary comes wrapped as one: the
        // value is what the wrapper holds; the temporary is then passed as
        // a variable is)
        HilTextId val = a;
        while (tx_opcode(val) == OP_L_TEMP || tx_opcode(val) == OP_R_TEMP) val = HilTextId(tx_op(val, OPX_1));
        // Only a value is copied: a variable (an element with a call in
        // its subscript) stays associated with the dummy.
        uint32_t vop = tx_opcode(val);
        if (vop != OP_CALL && vop != OP_INTRINSIC && vop != OP_CONCAT) continue;
        // The inner value's statements are appended to l here, ahead of the LEN call and of the
        // piece itself, which both then refer to the finished temporary.
        HilDictId inner = stacked_value(val, DT_FORTRAN_CHARACTER, l, span);
        hilTxOpnds(hilText(x.raw()))[i] = NewLVal(inner).raw();
      }
    }
    // LEN gets a copy of the tree, since the original is used later as the value stored into the
    // temporary.
    HilTextId arg = hilCopyTextTree(x);
    HilTextId len_call = NewIntrinsicCall(IF_F_LEN, 1, &arg);
    tx_set_type(len_call, DT_LONG_INTEGER, 0);
    HilDictId len_var = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "#sellen");
    l = StmtListAppend(l, eval_assign(NewLVal(len_var), len_call, span));
    lens.push_back(len_var);
    total = total.raw() ? int_sum(total, NewRVal(len_var)) : NewRVal(len_var);
  }
  // With a single piece, its length is that of the whole value and no sum is needed.
  HilDictId len_var = lens.back();
  if (pieces.size() > 1) {
    len_var = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "#sellen");
    l = StmtListAppend(l, eval_assign(NewLVal(len_var), total, span));
  }
  HilDictId t = hilCreateTemp(type, 0, 0, CLASS_STACKED, "#select");
  // The length variable has been assigned by the statements above, so the storage request that
  // follows can already use it as the size.
  hil_var(t)->CharLength = NewRVal(len_var).raw();
  HilDescId d = hilCreateArrayDesc(0, 0);
  hil_var(t)->Descriptor = d.raw();
  reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()))->Flags |= HD_IS_EXPANDED_SCALAR | HD_IS_DEFERRED_SHAPE;
  l = StmtListAppend(l, stack_op(OP_GET_STACK_STORAGE, t.raw(), span));
  if (pieces.size() == 1) {
    l = StmtListAppend(l, eval_assign(NewLVal(t), pieces[0], span));
    return t;
  }
  // pos counts the characters stored so far. With pieces of length 3 and 5, the first goes to 1:3
  // and pos becomes 3, then the second goes to 4:8 and pos becomes 8.
  HilDictId pos = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "#selpos");
  l = StmtListAppend(l, eval_assign(NewLVal(pos), NewIntImmediate(0), span));
  for (size_t i = 0; i < pieces.size(); ++i) {
    HilTextId hi = int_sum(NewRVal(pos), NewRVal(lens[i]));
    HilTextId part = hilCreateText(0, OP_L_SUBSTRING);
    tx_set(part, OPX_CHAR_PTR, NewLVal(t));
    tx_set(part, OPX_LBOUND, int_sum(NewRVal(pos), NewIntImmediate(1)));
    // hi is used twice, as the upper bound here and as the new value of pos, so the bound gets a
    // copy of its own.
    tx_set(part, OPX_UBOUND, hilCopyTextTree(hi));
    tx_set_type(part, type, 0);
    l = StmtListAppend(l, eval_assign(part, pieces[i], span));
    l = StmtListAppend(l, eval_assign(NewLVal(pos), hi, span));
  }
  return t;
}

// Translates a CHARACTER SELECT CASE into a chain of flow statements with one condition each.
// Depending on the selector's length and on calls within it, the value is kept in a static
// temporary, compared where it lies or evaluated on the run-time stack.
StmtList CaseChainToHil(int32_t node, StmtList l) {
  int32_t span = ast_f(node, AF_case_construct_ast_span);
  HilTextId v = ExprAstToHilValue(ast_f(node, AF_case_construct_ast_expr));
  uint32_t type = tx_type(v);
  HilTextId size_text(0);
  // A selector of run-time length that no procedure call takes part in
  // (a CHARACTER(*) dummy, a substring or TRIM of one) is compared where
  // it lies: nothing runs between the comparisons that could change it,
  // and an intrinsic function gives the same value each time.
  bool runtime_len = type == DT_FORTRAN_CHARACTER && SemExpGetLen(NodeId::from_word(ast_f(node, AF_case_construct_ast_expr))) < 0;
  bool in_place = runtime_len && !HasProcedureCall(v);
  // (A length the semantics could not fix is a run-time one: the size
  // query is not asked about it.)
  int32_t size = runtime_len ? 0
                 : type == DT_FORTRAN_CHARACTER ? ScGetExprDataSize(v, type, &size_text)
                                                : hilResultSize(v);
  // A character size of 0 does not count as constant, so such a selector also goes through the
  // temporary on the stack.
  bool constant = !runtime_len && (type == DT_FORTRAN_CHARACTER ? size > 0 : size >= 0);
  HilDictId t(0), case_var(0);
  if (constant) {
    t = hilCreateTemp(type, 0, static_cast<uint32_t>(size), CLASS_STATIC, "#select");
    HilTextId len = NewIntImmediate(size);
    hil_var(t)->CharLength = len.raw();
    l = StmtListAppend(l, eval_assign(NewLVal(t), v, span));
  } else if (!in_place) {
    // Any other selector of run-time length (a function result, a
    // concatenation with one) is evaluated once into a temporary on the
    // run-time stack; the cases are tested into a case number and the
    // stack is released before any case's block runs, so that an EXIT,
    // CYCLE or GO TO out of a block leaves nothing allocated.
    l = StmtListAppend(l, stack_op(OP_SAVE_STACK_STATUS, 1, span));
    t = stacked_value(v, type, l, span);
    case_var = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "#case");
  }
  // Each comparison needs a text of its own, so this gives a fresh copy of the selector or a fresh
  // read of the temporary on each call.
  auto selector = [&] { return in_place ? hilCopyTextTree(v) : NewRVal(t); };
  int32_t name = ast_f(node, AF_case_construct_ast_name);
  if (name) l = StmtListAppend(l, construct_label(name));
  int32_t deflt = 0, ncases = 0;
  std::vector<std::pair<int32_t, HilTextId>> cases;
  ast_list_walk(ast_f(node, AF_case_construct_ast_case_stmt_list), [&](int32_t c) {
    // The default may stand anywhere among the cases. It is only remembered here and is placed at
    // the end of the chain.
    if (ast_kind(c) == AST_CASE_DEFAULT_STMT) {
      deflt = c;
      return;
    }
    ++ncases;
    HilTextId cond(0);
    ast_list_walk(ast_f(c, AF_case_stmt_ast_case_value_range_list), [&](int32_t val) {
      HilTextId r = selector();
      EntityId lo = EntityId(ast_f(val, AF_case_value_range_ast_start_symref));
      EntityId hi = EntityId(ast_f(val, AF_case_value_range_ast_end_symref));
      bool has_lo = ast_f(val, AF_case_value_range_ast_start_case_value_expr) != 0;
      bool has_hi = ast_f(val, AF_case_value_range_ast_end_case_value_expr) != 0;
      HilTextId x;
      if (ast_kind(val) == AST_CASE_VALUE) x = compare(OP_EQ, r, case_value_text(lo));
      else if (has_lo && has_hi) {
        HilTextId g = compare(OP_GE, r, case_value_text(lo));
        HilTextId le = compare(OP_LE, selector(), case_value_text(hi));
        x = compare(OP_AND, g, le);
      } else if (has_lo) x = compare(OP_GE, r, case_value_text(lo));
      else x = compare(OP_LE, r, case_value_text(hi));
      // The ranges of one CASE are joined with OR: CASE ('A':'C', 'X') becomes (s >= 'A' AND s <=
      // 'C') OR s == 'X'. A range open at one end gives a single comparison.
      cond = cond.raw() ? compare(OP_OR, cond, x) : x;
    });
    cases.emplace_back(c, cond);
  });
  if (case_var.raw()) {
    // The case number: 0 for none, else that of the case that holds the
    // selector (the cases are tested last to first, the first one holding
    // it is the one taken).
    l = StmtListAppend(l, eval_assign(NewLVal(case_var), NewIntImmediate(0), span));
    // If the second and third of three cases both held the selector, the test for 3 would store 3
    // first and the test for 2 would then overwrite it with 2.
    for (size_t k = cases.size(); k-- > 0;) {
      HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, cases[k].second, 1);
      SetStmtLocSpan(f, span);
      flow(f)->Flags |= HF_IS_STRUCTURED;
      StmtList body;
      body = StmtListAppend(body, eval_assign(NewLVal(case_var), NewIntImmediate(static_cast<int32_t>(k + 1)), span));
      body = StmtListAppend(body, new_exit(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, f, span));
      flow_case(f, 0).CHOICE_KIND = CHOICE_KIND_EQ;
      flow_case(f, 0).TargetStmt = body.first.raw();
      l = StmtListAppend(l, f);
      // The chain below now tests the case number and no longer touches the stacked temporary,
      // which is what allows the stack to be released ahead of it.
      cases[k].second = compare(OP_EQ, NewRVal(case_var), NewIntImmediate(static_cast<int32_t>(k + 1)));
    }
    l = StmtListAppend(l, stack_op(OP_RESTORE_STACK_STATUS, 1, span));
  }
  HilStmtId last(0);
  for (auto [c, cond] : cases) {
    HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_CASE, cond, 1);
    SetStmtLocSpan(f, ast_f(c, AF_case_stmt_ast_span));
    flow(f)->Flags |= HF_IS_STRUCTURED;
    StmtList body = block_stmts(ast_f(c, AF_case_stmt_ast_block));
    body = StmtListAppend(body, new_exit(SRC_KIND_F_ENDSELECT, EXIT_KIND_LEAVE_FLOW, f, span));
    flow_case(f, 0).CHOICE_KIND = CHOICE_KIND_EQ;
    flow_case(f, 0).TargetStmt = body.first.raw();
    if (!last.raw()) {
      l = StmtListAppend(l, f);
    } else {
      // Each further case is the default arm of the one before, followed by an exit from that
      // earlier flow. A block that ends therefore leaves the chain one level after the other.
      flow(last)->DefaultStmt = f.raw();
      HilStmtId e = new_exit(SRC_KIND_F_ENDSELECT, EXIT_KIND_LEAVE_FLOW, last, span);
      hilLinkStmts(f, e);
    }
    last = f;
  }
  if (deflt) {
    StmtList body = block_stmts(ast_f(deflt, AF_case_stmt_ast_block));
    // With no CASE but the default there is nothing to test, so its statements follow the
    // selector's directly.
    if (!ncases) {
      l = StmtListConcat(l, body);
    } else {
      body = StmtListAppend(body, new_exit(SRC_KIND_F_ENDSELECT, EXIT_KIND_LEAVE_FLOW, last, span));
      flow(last)->DefaultStmt = body.first.raw();
    }
  }
  return StmtListConcat(l, end_label(ast_f(node, AF_case_construct_ast_end_stmt)));
}

}  // namespace

StmtList IfConstructToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t name = ast_f(node, AF_if_construct_ast_name);
  if (name) l = StmtListAppend(l, construct_label(name));
  int32_t elifs = ast_f(node, AF_if_construct_ast_else_if_stmt_list);
  // Branch wants the first link, while the node holds the list's head, whose cell names that link;
  // an absent list gives 0.
  int32_t first_link = elifs ? ast_cell(static_cast<uint32_t>(elifs)) : 0;
  l = StmtListConcat(l, Branch(ast_f(node, AF_if_construct_ast_expr), ast_f(node, AF_if_construct_ast_block), first_link,
                               ast_f(node, AF_if_construct_ast_else_stmt), ast_f(node, AF_if_construct_ast_span)));
  return StmtListConcat(l, end_label(ast_f(node, AF_if_construct_ast_end_stmt)));
}

// Lets the expression translation ask whether it is working for a WHERE. The depth is raised at
// the start of WhereConstructToHil, so this already holds for the mask.
bool InWhereBody() { return where_body_depth > 0; }

StmtList WhereConstructToHil(int32_t node) {
  WhereBody in_body;
  StmtList l = LabelStmtList(label_of(node));
  int32_t span = ast_f(node, AF_where_construct_ast_span);
  HilTextId mask = ExprAstToHilValue(ast_f(node, AF_where_construct_ast_expr));
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_WHERE_BLOCK, mask, 1);
  SetStmtLocSpan(f, span);
  flow(f)->Flags |= HF_IS_STRUCTURED;
  l = StmtListAppend(l, f);
  StmtList then_body;
  // The assignments go to AssignmentToHil directly, so none of them is split into PRESENT branches
  // inside the block.
  ast_list_walk(ast_f(node, AF_where_construct_ast_assignment_stmt_list),
                [&](int32_t a) { then_body = StmtListConcat(then_body, AssignmentToHil(a)); });
  then_body = StmtListAppend(then_body, new_exit(SRC_KIND_F_ENDWHERE, EXIT_KIND_LEAVE_FLOW, f, span));
  flow_case(f, 0).CHOICE_KIND = CHOICE_KIND_EQ;
  flow_case(f, 0).TargetStmt = then_body.first.raw();
  int32_t elses = ast_f(node, AF_where_construct_ast_else_assignment_stmt_list);
  // An ELSEWHERE part without assignments produces no default arm.
  if (ast_list_count(elses) > 0) {
    StmtList else_body;
    ast_list_walk(elses, [&](int32_t a) { else_body = StmtListConcat(else_body, AssignmentToHil(a)); });
    HilStmtId e1 = new_exit(SRC_KIND_F_ENDWHERE, EXIT_KIND_LEAVE_FLOW, f, span);
    exit_of(e1)->EndExpr = 1;
    else_body = StmtListAppend(else_body, e1);
    flow(f)->DefaultStmt = else_body.first.raw();
  }
  return l;
}

StmtList CaseConstructToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t selector = ast_f(node, AF_case_construct_ast_expr);
  // Type 5 selectors take the chain of comparisons above; the others become a single select
  // statement with a table of cases.
  if (type_of_tk(ast_type_kind(selector)) == 5) return CaseChainToHil(node, l);
  int32_t name = ast_f(node, AF_case_construct_ast_name);
  if (name) l = StmtListAppend(l, construct_label(name));
  int32_t span = ast_f(node, AF_case_construct_ast_span);
  int32_t stmts = ast_f(node, AF_case_construct_ast_case_stmt_list);
  uint32_t n = 0;
  ast_list_walk(stmts, [&](int32_t c) {
    // The flow statement is created with a fixed number of cases, so the ranges are counted first.
    // CASE (1,3:5) needs two slots that share one block.
    if (ast_kind(c) == AST_CASE_STMT) n += static_cast<uint32_t>(ast_list_count(ast_f(c, AF_case_stmt_ast_case_value_range_list)));
  });
  HilTextId x = ExprAstToHilValue(selector);
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_SELECT, x, n);
  SetStmtLocSpan(f, span);
  flow(f)->Flags |= HF_IS_STRUCTURED;
  l = StmtListAppend(l, f);
  uint32_t slot = 0;
  ast_list_walk(stmts, [&](int32_t c) {
    StmtList body = block_stmts(ast_f(c, AF_case_stmt_ast_block));
    HilStmtId e = new_exit(SRC_KIND_F_ENDSELECT, EXIT_KIND_LEAVE_FLOW, f, span);
    // Holds the number of the first slot of this CASE, since slot has not moved on yet. After CASE
    // (1,3), which takes slots 0 and 1, the exit of CASE (5) gets 2.
    exit_of(e)->EndExpr = slot;
    body = StmtListAppend(body, e);
    // The default takes no slot; its block hangs on DefaultStmt.
    if (ast_kind(c) == AST_CASE_DEFAULT_STMT) {
      flow(f)->DefaultStmt = body.first.raw();
      return;
    }
    ast_list_walk(ast_f(c, AF_case_stmt_ast_case_value_range_list), [&](int32_t val) {
      if (slot >= n) return;
      EntityId lo = EntityId(ast_f(val, AF_case_value_range_ast_start_symref));
      EntityId hi = EntityId(ast_f(val, AF_case_value_range_ast_end_symref));
      bool has_lo = ast_f(val, AF_case_value_range_ast_start_case_value_expr) != 0;
      bool has_hi = ast_f(val, AF_case_value_range_ast_end_case_value_expr) != 0;
      uint8_t kind;
      HilTextId low(0), high(0);
      if (ast_kind(val) == AST_CASE_VALUE) {
        kind = CHOICE_KIND_EQ;
        low = case_value_text(lo);
      } else if (has_lo && has_hi) {
        kind = CHOICE_KIND_RANGE;
        low = case_value_text(lo);
        high = case_value_text(hi);
      } else if (has_lo) {
        kind = CHOICE_KIND_GE;
        low = case_value_text(lo);
      } else {
        // An upper bound alone is stored as LowValue too, since a one-sided test has a single
        // operand; HighValue serves ranges.
        kind = CHOICE_KIND_LE;
        low = case_value_text(hi);
      }
      HilCase& k = flow_case(f, slot);
      k.CHOICE_KIND = kind;
      k.LowValue = low.raw();
      k.HighValue = high.raw();
      k.TargetStmt = body.first.raw();
      ++slot;
    });
  });
  return StmtListConcat(l, end_label(ast_f(node, AF_case_construct_ast_end_stmt)));
}

// ---- procedure control -----------------------------------------------------

StmtList CallToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t name = ast_f(node, AF_call_stmt_ast_name);
  EntityId p = ast_symref(name);
  int32_t args = ast_f(node, AF_call_stmt_ast_actual_arg_spec_list);
  int32_t span = ast_f(node, AF_call_stmt_ast_span);
  // A reference that semantics refused with its message (an actual that
  // matches no dummy, say) names no procedure: the label only.
  if (!p && stmt_failed(node)) {
    HilStmtId s = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
    SetStmtLocSpan(s, span);
    return StmtListAppend(l, s);
  }
  uint32_t nd = p ? static_cast<uint32_t>(sym_half(p, proc_f::num_args)) : 0;
  // A procedure with known dummies gets one slot per dummy, so omitted optional arguments keep a
  // place; otherwise the actual arguments are counted.
  uint32_t n = nd ? nd : static_cast<uint32_t>(ast_list_count(args));
  std::vector<int32_t> labels;
  ast_list_walk(args, [&](int32_t a) {
    if (ast_kind(a) == AST_LABEL) labels.push_back(a);
  });
  uint32_t k = static_cast<uint32_t>(labels.size());
  uint32_t count = n > k ? n - k : 0;
  // A slot left at 0 tells ActualArgsToHil that nothing was given for that dummy. The extra
  // element keeps the vector non-empty for a call without arguments.
  std::vector<int32_t> slots(count + 1, 0);
  uint32_t next = 0, j = 0;
  ast_list_walk(args, [&](int32_t a) {
    if (ast_kind(a) == AST_LABEL) {
      ++j;
      return;
    }
    uint32_t at;
    if (ast_kind(a) == AST_KEYWORD) {
      int32_t idx = ast_f(a, AF_keyword_arg_spec_ast_arg_index);
      // The keyword's index counts the dummies including label positions, so the labels met so far
      // are subtracted: index 2 after one label goes to slot 1.
      at = idx >= 0 ? static_cast<uint32_t>(idx) - j : next;
    } else {
      at = next++;
    }
    if (at < count) slots[at] = a;
  });
  if (!p) gen_null_di();
  uint32_t d = proc_entry(p);
  HilTextId call = NewTextAt(count, OP_CALL, span_left(span));
  tx_set(call, OPX_VAR, d);
  // With labels the call yields an integer that says which return was taken, and the cases below
  // test it: after RETURN 2 in the callee, control goes to the second label. A value of 0 matches
  // no case, so the next statement runs.
  tx_set_type(call, k ? DT_LONG_INTEGER : DT_NULL, 0);
  ActualArgsToHil(count, slots.data(), p, call);
  if (!k) {
    HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_CALL, call);
    SetStmtLocSpan(e, span);
    return StmtListAppend(l, e);
  }
  HilStmtId f = hilCreateFlowStmt(SRC_KIND_F_CALL, call, k);
  SetStmtLocSpan(f, span);
  for (uint32_t i = 0; i < k; ++i) {
    HilStmtId t = LabelStmtOf(labels[i]);
    HilTextId v = NewIntImmediate(static_cast<int32_t>(i + 1));
    HilCase& c = flow_case(f, i);
    c.CHOICE_KIND = CHOICE_KIND_EQ;
    c.LowValue = v.raw();
    c.TargetStmt = t.raw();
  }
  return StmtListAppend(l, f);
}

namespace {

// Gives a read of the function result for a RETURN or END. The RESULT variable is preferred, and
// without one the shadow of the procedure's own dictionary entry is used.
HilTextId result_value(int32_t token) {
  EntityId scope = current_scope();
  EntityId res = sym_ent(scope, proc_f::result);
  uint32_t d = res ? static_cast<uint32_t>(sym_word(res, var_f::hil_dict)) : 0;
  if (!d) d = hilVar(static_cast<uint32_t>(get_hil_dict(scope)))->ShadowVar;
  if (!d) gen_null_di();
  HilTextId t = NewRVal(HilDictId(d));
  SetTextLoc(t, token);
  return t;
}

bool scope_has_alt_return() {
  EntityId s = current_scope();
  return entity_kind(s) == SUBROUTINE_KIND && (sym_bits(s, proc_f::procedure_attrs) & HAS_ALT_RETURN);
}

}  // namespace

// What the exit carries depends on the unit: a function returns its result and a subroutine with
// alternate returns the number chosen, 0 for a plain RETURN. In a main program the exit routine is
// called ahead of it.
StmtList ReturnToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t span = ast_f(node, AF_return_stmt_ast_span);
  HilStmtId r = new_exit(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, CurrentScopeEnter(), span);
  int kind = entity_kind(current_scope());
  if (kind == PROGRAM_KIND) {
    l = StmtListAppend(l, ExitRoutineCall());
  } else if (scope_has_alt_return()) {
    int32_t expr = ast_f(node, AF_return_stmt_ast_expr);
    HilTextId v = expr ? ExprAstToHilFlags(expr, 0x104) : NewIntImmediate(0);
    exit_of(r)->EndExpr = v.raw();
  } else if (kind == FUNCTION_KIND) {
    HilTextId v = result_value(span_left(span));
    exit_of(r)->EndExpr = v.raw();
  }
  return StmtListAppend(l, r);
}

StmtList StopPauseToHil(int32_t node, bool stop) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t span = ast_f(node, 3);
  HilStmtId s = new_exit(stop ? SRC_KIND_F_STOP : SRC_KIND_F_PAUSE, stop ? EXIT_KIND_STOP : EXIT_KIND_PAUSE,
                         CurrentScopeEnter(), span);
  // The run-time call is not a statement of its own; it hangs on the exit statement as its
  // EndExpr.
  HilTextId call = StopPauseCall(ast_f(node, 2), stop ? "_qvfStop" : "_qvfPause");
  exit_of(s)->EndExpr = call.raw();
  return StmtListAppend(l, s);
}

// Reaching END returns from the subroutine, so an explicit return goes in front of the END exit.
// The statement's label precedes both, and a branch to it therefore returns as well.
StmtList EndSubroutineToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  HilStmtId r = hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, CurrentScopeEnter());
  if (scope_has_alt_return()) {
    HilTextId z = NewIntImmediate(0);
    exit_of(r)->EndExpr = z.raw();
  }
  HilStmtId e = new_exit(SRC_KIND_F_END, EXIT_KIND_END, CurrentScopeEnter(), ast_f(node, AF_end_stmt_ast_span));
  l = StmtListAppend(l, r);
  return StmtListAppend(l, e);
}

StmtList EndFunctionToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t span = ast_f(node, AF_end_stmt_ast_span);
  // The END of a function returns the result just as a RETURN would, so both take it from
  // result_value.
  HilTextId t = result_value(span_left(span));
  HilStmtId r = hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, CurrentScopeEnter());
  exit_of(r)->EndExpr = t.raw();
  HilStmtId e = new_exit(SRC_KIND_F_END, EXIT_KIND_END, CurrentScopeEnter(), span);
  l = StmtListAppend(l, r);
  return StmtListAppend(l, e);
}

StmtList EndProgramToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  // Called at END so that a program that runs to its last statement ends through the same routine
  // as one that executes RETURN.
  l = StmtListAppend(l, ExitRoutineCall());
  HilStmtId e = new_exit(SRC_KIND_F_END, EXIT_KIND_END, CurrentScopeEnter(), ast_f(node, AF_end_stmt_ast_span));
  return StmtListAppend(l, e);
}

// ---- allocation and assignment ---------------------------------------------

namespace {

// Allocates the cells of an AST node and writes its kind into the first; the other cells are
// filled in by the caller.
int32_t new_node(int32_t kind, uint32_t cells, const char* record) {
  uint32_t at = new_ast_node(cells, record);
  ast_cell(at) = kind;
  return static_cast<int32_t>(at);
}

// Gives an ALLOCATE object with a shape the form of a subscripted reference, so that the normal
// expression translation can handle it. The tree is changed in place and the array spec remains
// set, so this must run once per node.
int32_t rewrite_allocation(int32_t alloc) {
  int32_t obj = ast_f(alloc, AF_allocation_ast_allocate_object);
  int32_t spec = ast_f(alloc, AF_allocation_ast_array_spec);
  if (!spec) return obj;
  int32_t r = new_node(AST_SUBSCRIPTED_REF, CELLS_subscripted_ref_ast, "subscripted_ref_ast");
  int32_t named;
  if (ast_kind(obj) == AST_DATA_REF) {
    named = ast_f(obj, AF_data_ref_ast_part_ref);
    ast_cell(static_cast<uint32_t>(r + AF_subscripted_ref_ast_name)) = named;
    ast_cell(static_cast<uint32_t>(r + AF_subscripted_ref_ast_symref)) = ast_f(named, 2);
    // For a component such as P%A(1:N) the new reference takes the place of the part A within the
    // data reference, and the data reference stays the object. A plain name is wrapped itself.
    ast_cell(static_cast<uint32_t>(obj + AF_data_ref_ast_part_ref)) = r;
  } else {
    named = obj;
    ast_cell(static_cast<uint32_t>(r + AF_subscripted_ref_ast_name)) = obj;
    ast_cell(static_cast<uint32_t>(r + AF_subscripted_ref_ast_symref)) = ast_f(obj, 2);
    obj = r;
  }
  // The shape list: each (lower, upper) pair becomes a triplet in place.
  int32_t shapes = ast_f(spec, AF_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list);
  for (int32_t link = shapes ? ast_cell(static_cast<uint32_t>(shapes)) : 0; link; link = ast_cell(static_cast<uint32_t>(link))) {
    int32_t pair = ast_cell(static_cast<uint32_t>(link + 1));
    int32_t t = new_node(AST_SUBSCRIPT_TRIPLET, CELLS_subscript_triplet_ast, "subscript_triplet_ast");
    ast_cell(static_cast<uint32_t>(t + AF_subscript_triplet_ast_lbound_expr)) = pair ? ast_f(pair, AF_shape_spec_ast_lower_expr) : 0;
    ast_cell(static_cast<uint32_t>(t + AF_subscript_triplet_ast_ubound_expr)) = pair ? ast_f(pair, AF_shape_spec_ast_upper_expr) : 0;
    ast_cell(static_cast<uint32_t>(link + 1)) = t;
  }
  ast_cell(static_cast<uint32_t>(r + AF_subscripted_ref_ast_section_subscript_list)) = shapes;
  EntityId e = ast_symref(named);
  if (e && entity_kind(e) == VARIABLE_KIND) {
    int32_t tk = sym_word(e, var_f::type_kind);
    // The node's type word has the type in the low byte, the kind in the next and the rank in the
    // upper half: type_kind 0x104 with rank 2 gives 0x20401.
    uint32_t w = static_cast<uint32_t>(((tk >> 8) & 0xff) | ((tk & 0xff) << 8)) |
                 (static_cast<uint32_t>(sym_half(e, var_f::rank)) << 16);
    ast_cell(static_cast<uint32_t>(r + 1)) = static_cast<int32_t>(w);
  }
  ast_cell(static_cast<uint32_t>(alloc + AF_allocation_ast_allocate_object)) = obj;
  return obj;
}

}  // namespace

StmtList AllocateToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t span = ast_f(node, AF_allocate_stmt_ast_span);
  HilTextId a = NewTextAt(0, OP_ALLOCATE, span_left(span));
  tx_set_type(a, DT_NULL, 0);
  bool first = true;
  ast_list_walk(ast_f(node, AF_allocate_stmt_ast_allocation_list), [&](int32_t al) {
    int32_t obj = rewrite_allocation(al);
    HilTextId x = ExprAstToHilValue(obj);
    if (first) {
      tx_set(a, 0, x);
      first = false;
    } else {
      // Several objects are chained from the left in operand 0: A, B, C become ((A,B),C). Operand
      // 1 holds the STAT variable, or 0 without one.
      HilTextId c = NewComma(HilTextId(tx_op(a, 0)), x);
      tx_set(a, 0, c);
    }
  });
  int32_t stat = ast_f(node, AF_allocate_stmt_ast_variable);
  HilTextId sv = stat ? ExprAstToHilValue(stat) : HilTextId(0);
  tx_set(a, 1, sv);
  HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a);
  SetStmtLocSpan(e, span);
  return StmtListAppend(l, e);
}

// Shared by DEALLOCATE and NULLIFY, which differ in opcode and node cells and in that NULLIFY has
// no STAT operand.
StmtList DeallocateToHil(int32_t node, bool nullify) {
  StmtList l = LabelStmtList(label_of(node));
  int32_t span = ast_f(node, nullify ? AF_nullify_stmt_ast_span : AF_deallocate_stmt_ast_span);
  int32_t list = ast_f(node, nullify ? AF_nullify_stmt_ast_pointer_object_list : AF_deallocate_stmt_ast_allocate_object_list);
  int32_t token = span_left(span);
  HilTextId d = NewTextAt(0, nullify ? OP_NULLIFY : OP_DEALLOCATE, token);
  tx_set_type(d, DT_NULL, 0);
  if (!nullify) {
    int32_t stat = ast_f(node, AF_deallocate_stmt_ast_variable);
    HilTextId sv = stat ? ExprAstToHilValue(stat) : HilTextId(0);
    tx_set(d, 1, sv);
  }
  std::vector<HilTextId> objs;
  ast_list_walk(list, [&](int32_t o) {
    HilTextId x = ExprAstToHilValue(o);
    // The translation of a pointer or allocatable object gives a reference through its pointer.
    // These statements act on the pointer itself, so that operand is taken instead.
    uint32_t op = tx_opcode(x);
    if ((op == OP_R_INDIRECT || op == OP_L_INDIRECT || op == OP_R_SUBSCRIPT || op == OP_L_SUBSCRIPT) && tx_op(x, OPX_PTR))
      x = HilTextId(tx_op(x, OPX_PTR));
    objs.push_back(x);
  });
  HilTextId chain(0);
  // Built from the back, so the first object ends up outermost: A, B, C become (A,(B,C)).
  for (size_t i = objs.size(); i-- > 0;) {
    if (!chain.raw()) {
      chain = objs[i];
    } else {
      HilTextId c = NewTextAt(0, OP_COMMA, token);
      tx_set(c, 0, objs[i]);
      tx_set(c, 1, chain);
      tx_set_type(c, tx_type(chain), tx_rank(chain));
      chain = c;
    }
  }
  tx_set(d, 0, chain);
  HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, d);
  SetStmtLocSpan(e, span);
  return StmtListAppend(l, e);
}

StmtList AssignmentToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, ExprHilAssignmentStmt(node));
  SetStmtLocSpan(e, ast_f(node, AF_assignment_stmt_ast_span));
  return StmtListAppend(l, e);
}

// An assignment whose value is an array-valued intrinsic reference with
// OPTIONAL dummies among its actual arguments (SUM(A, DIM, MASK) with MASK
// optional): an absent one counts as not given, so the statement is made
// once for each case, chosen by PRESENT tests.
StmtList AssignmentStmtToHil(int32_t node) {
  std::vector<int32_t> optional = ArrayIntrinsicOptionalActuals(ast_f(node, AF_assignment_stmt_ast_expr));
  if (optional.empty()) return AssignmentToHil(node);
  // The label is emitted once, ahead of the branches. For that reason the copies below build their
  // own evaluation statement and do not call AssignmentToHil, which would add the label to each
  // copy.
  StmtList l = LabelStmtList(label_of(node));
  int32_t span = ast_f(node, AF_assignment_stmt_ast_span);
  // Decides on one optional argument per level: first as present, then as absent. Two such
  // arguments give four copies of the assignment. absent is passed by value, so what one branch
  // adds does not reach the other.
  std::function<StmtList(size_t, std::vector<int32_t>)> choose = [&](size_t k, std::vector<int32_t> absent) {
    if (k == optional.size()) {
      StmtList outer = TakePendingStmts();
      // In force for this one translation and cleared right after it, so that the next copy and
      // later statements start without absent arguments.
      SetAbsentActuals(absent, optional);
      HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, ExprHilAssignmentStmt(node));
      SetAbsentActuals({}, {});
      SetStmtLocSpan(e, span);
      // Statements the translation left pending belong to this copy. They are placed in front of
      // it inside its branch, so they run only when this case is chosen.
      StmtList pre = TakePendingStmts();
      PutPendingStmts(outer);
      return StmtListAppend(pre, e);
    }
    StmtList with = choose(k + 1, absent);
    absent.push_back(optional[k]);
    StmtList without = choose(k + 1, absent);
    HilStmtId f = IfThenElse(PresentTest(optional[k]), with, without);
    SetStmtLocSpan(f, span);
    return StmtListOf(f);
  };
  return StmtListConcat(l, choose(0, {}));
}

StmtList PointerAssignmentToHil(int32_t node) {
  StmtList l = LabelStmtList(label_of(node));
  HilStmtId e = hilCreateEvalStmt(SRC_KIND_F_POINTER_ASSIGNMENT, ExprHilPtrAssignmentStmt(node));
  SetStmtLocSpan(e, ast_f(node, AF_assignment_stmt_ast_span));
  return StmtListAppend(l, e);
}
