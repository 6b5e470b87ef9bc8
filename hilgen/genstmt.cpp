// The statement translation driver: statement lists, the dispatcher, LABEL
// statements, statement locations, PRAGMA statements from the unit's
// directive lines, and the ENTER statements of ENTRY points.
#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "lexer/lexer.h"
#include "lexer/token.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/entity.h"
#include "sema/stmt/stmt.h"
#include "sema/symtab.h"
#include "support/interr.h"


namespace {

int directive_cursor = 0;
int statement_depth = 0;

// Turns a statement id into a record pointer. The code here fetches the pointer again after calls
// that create records, instead of holding one across them.
HilStmt* st(HilStmtId s) { return hilStmt(s.raw()); }

// Yields the label, if there is one, followed by the ENTER statement that EntryEnterStmt stored in
// the entity's entry_stmt word. While that word is still 0 only the label comes back, so
// EntryListToHil has to run before the ENTRY statement is dispatched.
StmtList EntryStmtToHil(int32_t node) {
  StmtList l = LabelStmtList(ast_f(node, AF_entry_stmt_ast_label));
  int32_t name = ast_f(node, AF_entry_stmt_ast_entry_name);
  EntityId e = name ? ast_symref(name) : EntityId(0);
  if (e && sym_word(e, proc_f::entry_stmt)) l = StmtListAppend(l, HilStmtId(static_cast<uint32_t>(sym_word(e, proc_f::entry_stmt))));
  return l;
}

// Expects a named entry whose entity already has a dictionary entry; EntryListToHil checks both.
// The new statement is recorded on the entity but not put into any statement list, which is left
// to EntryStmtToHil.
HilStmtId EntryEnterStmt(int32_t node, EntityId scope) {
  int32_t name = ast_f(node, AF_entry_stmt_ast_entry_name);
  EntityId e = ast_symref(name);
  HilStmtId enter = hilCreateEnterStmt(SRC_KIND_F_ENTRY, HilDictId(static_cast<uint32_t>(get_hil_dict(e))));
  SetStmtLocSpan(enter, ast_f(node, AF_entry_stmt_ast_span));
  sym_word(e, proc_f::entry_stmt) = static_cast<int32_t>(enter.raw());
  HilStmtId init = genauto_entry(e, proc_spec_expr_list(scope));
  reinterpret_cast<HilEnterStmt*>(st(enter))->InitStmtList = init.raw();
  HilStmtId scope_enter = CurrentScopeEnter();
  auto* se = reinterpret_cast<HilEnterStmt*>(st(scope_enter));
  // The entry goes in directly behind the scope's own ENTER. With a chain S, A, adding B gives S,
  // B, A, so the chain runs from the newest entry to the oldest.
  uint32_t old = se->NextEntry;
  se->NextEntry = enter.raw();
  reinterpret_cast<HilEnterStmt*>(st(enter))->NextEntry = old;
  return enter;
}

StmtList EntryListToHil(int32_t list, EntityId scope) {
  StmtList out;
  ast_list_walk(list, [&](int32_t node) {
    int32_t name = ast_f(node, AF_entry_stmt_ast_entry_name);
    EntityId e = name ? ast_symref(name) : EntityId(0);
    // Without a symbol or a dictionary entry there is nothing for an ENTER statement to refer to,
    // so such an entry is passed over.
    if (!e || !get_hil_dict(e)) return;
    EntryEnterStmt(node, scope);
    // An entry in the executable part is left out here because StmtAstToHil emits it at its own
    // place; listing it twice would link one ENTER statement into the unit two times.
    if (!(sym_bits(e, proc_f::procedure_attrs) & IN_EXECUTABLE_PART)) out = StmtListConcat(out, EntryStmtToHil(node));
  });
  int k = entity_kind(scope);
  if (k == SUBROUTINE_KIND || k == FUNCTION_KIND) {
    HilStmtId init = genauto_entry(scope, proc_spec_expr_list(scope));
    // This assigns the whole initialization list, so anything to be added in front of it, such as
    // the FORMAT initialization in UnitAstToHil, has to come later.
    reinterpret_cast<HilEnterStmt*>(st(CurrentScopeEnter()))->InitStmtList = init.raw();
  }
  return out;
}

HilStmtId DirectivePragmaStmt(int i) {
  UNIT_DIRECTIVE d = unit_directive(i);
  HilStmtId p = hilCreatePragmaStmt(SRC_KIND_F_PRAGMA, PRAGMA_KIND_DIRECTIVE, 1);
  uint32_t* spec = hilTail(reinterpret_cast<HilPragmaStmt*>(st(p)));
  uint32_t name = hilCreateName(d.text ? d.text : "").raw();
  // Fetched again because hilCreateName ran in between; the writes below do not rely on the
  // pointer taken before it.
  spec = hilTail(reinterpret_cast<HilPragmaStmt*>(st(p)));
  spec[0] = PRAGMA_KEYWORD_STRING;
  spec[1] = name;
  StmtLoc& l = hilStmtLocs()[p.raw()];
  l.From = {static_cast<uint32_t>(d.line), d.file, static_cast<uint16_t>(d.column)};
  l.To = l.From;
  return p;
}

}  // namespace

// ---- statement lists -------------------------------------------------------

StmtList StmtListConcat(StmtList a, StmtList b) {
  // An empty side gives back the other list unchanged, so a list can be grown from an empty one.
  // Otherwise only the joint between a.last and b.first is linked; the statements are not copied
  // and belong to the joined list afterwards.
  if (a.empty()) return b;
  if (b.empty()) return a;
  hilLinkStmts(a.last, b.first);
  return {a.first, b.last};
}

bool InStatementTranslation() { return statement_depth > 0; }

// Puts pre in front of l but behind a leading label, so that a branch to the label also runs pre.
// With pre P, the list L, A, B becomes L, P, A, B when L is a label; A, B becomes P, A, B; and a
// label L on its own becomes L, P.
StmtList PrependAfterLabel(StmtList l, StmtList pre) {
  if (pre.empty()) return l;
  if (l.empty()) return pre;
  HilStmtId first = l.first;
  if (st(first)->STMT_KIND != STMT_KIND_LABEL || first.raw() == l.last.raw()) {
    if (st(first)->STMT_KIND == STMT_KIND_LABEL) return StmtListConcat(l, pre);
    return StmtListConcat(pre, l);
  }
  // The rest is saved before the label's link is cleared, since that link is the only way to it
  // from here. Both sides of the cut are zeroed so that each piece is a closed list before the
  // three are joined.
  StmtList rest{HilStmtId(st(first)->StNext), l.last};
  st(first)->StNext = 0;
  st(rest.first)->StPrev = 0;
  return StmtListConcat(StmtListConcat(StmtList{first, first}, pre), rest);
}

StmtList StmtListAppend(StmtList list, HilStmtId s) { return StmtListConcat(list, StmtListOf(s)); }

// Follows StNext from s to the end, so a statement that heads a chain brings the whole chain with
// it. Id 0 gives an empty list, which makes appending it a no-op.
StmtList StmtListOf(HilStmtId s) {
  if (!s.raw()) return {};
  HilStmtId last = s;
  // Bounds the walk, so that a chain linked into a ring ends after 10,000,000 steps instead of
  // looping forever.
  int guard = 0;
  while (st(last)->StNext && guard++ < 10000000) last = HilStmtId(st(last)->StNext);
  return {s, last};
}

HilStmtId StmtListFirst(StmtList l) { return l.first; }
HilStmtId StmtListLast(StmtList l) { return l.last; }

StmtList BlockStmtList(HilStmtId block) {
  if (!block.raw()) return {};
  auto* b = reinterpret_cast<HilBlockStmt*>(st(block));
  return {HilStmtId(b->FirstStmt), HilStmtId(b->LastStmt)};
}

// Block id 0 means that no block exists yet, and one is created around s. The caller must
// therefore keep the returned id rather than the one it passed in.
HilStmtId BlockAppendStmt(HilStmtId block, HilStmtId s) {
  if (!block.raw()) {
    block = hilCreateBlockStmt(SRC_KIND_C_BLOCK);
    auto* b = reinterpret_cast<HilBlockStmt*>(st(block));
    b->FirstStmt = b->LastStmt = s.raw();
    return block;
  }
  StmtList l = StmtListAppend(BlockStmtList(block), s);
  auto* b = reinterpret_cast<HilBlockStmt*>(st(block));
  // Both ends are stored again: appending moves the last statement, and for a block that was empty
  // the first one changes too.
  b->FirstStmt = l.first.raw();
  b->LastStmt = l.last.raw();
  return block;
}

// ---- locations and labels --------------------------------------------------

void SetStmtLoc(HilStmtId s, int32_t first, int32_t last) {
  if (!s.raw()) return;
  StmtLoc& l = hilStmtLocs()[s.raw()];
  // A token index of 0 means unknown and leaves that end of the location as it was.
  if (first) {
    const TOKEN_RECORD& r = lex_tokens[first];
    l.From = {r.pos.start >> 8, static_cast<uint16_t>(r.pos.file), static_cast<uint16_t>(r.pos.start & 0xff)};
  }
  if (last) {
    const TOKEN_RECORD& r = lex_tokens[last];
    l.To = {r.pos.end >> 8, static_cast<uint16_t>(r.pos.file), static_cast<uint16_t>(r.pos.end & 0xff)};
  }
}

void SetStmtLocSpan(HilStmtId s, int32_t span) { SetStmtLoc(s, span_left(span), span_right(span)); }

// Keeps one LABEL statement per label entity. The first request creates it and stores it in the
// entity's hil_stmt word, and later requests get the same id, so a branch and the labelled
// statement meet at one target whichever is translated first. Without an entity nothing can be
// stored, and each call makes a new statement.
HilStmtId LabelStmtOf(int32_t label) {
  EntityId e = ast_symref(label);
  if (e && sym_word(e, label_f::hil_stmt)) return HilStmtId(static_cast<uint32_t>(sym_word(e, label_f::hil_stmt)));
  int32_t token = ast_f(label, AF_label_ast_token);
  HilStmtId s = hilCreateLabelStmt(SRC_KIND_F_LABEL, hilCreateName(token_text(token)));
  SetStmtLoc(s, token, token);
  if (e) sym_word(e, label_f::hil_stmt) = static_cast<int32_t>(s.raw());
  return s;
}

StmtList LabelStmtList(int32_t label) {
  if (!label) return {};
  return StmtListOf(LabelStmtOf(label));
}

// Reads the same entry_stmt word that ENTRY points use, here on the scope's own entity. The result
// is 0 when there is no scope or no ENTER statement has been stored.
HilStmtId CurrentScopeEnter() {
  EntityId scope = current_scope();
  return HilStmtId(scope ? static_cast<uint32_t>(sym_word(scope, proc_f::entry_stmt)) : 0);
}

// ---- the driver ------------------------------------------------------------

void reset_gen_stmt_counter() { directive_cursor = 0; }

StmtList StmtListAstToHil(int32_t list) {
  StmtList out;
  ast_list_walk(list, [&](int32_t node) { out = StmtListConcat(out, StmtAstToHil(node)); });
  return out;
}

namespace {
// True when an operand of the statement (its own, not those of the
// statements a construct holds) was left without a value: an expression
// of the error type, or an operation or reference that semantics refused
// and so left untyped.
bool untyped_operand_in(int32_t node, int depth) {
  // Values that are not nodes, and anything nested deeper than 200 levels, count as having a
  // value; the depth limit bounds the recursion.
  if (node <= 0 || depth > 200) return false;
  int32_t kind = ast_kind(node);
  if (!ast_kind_assigned(kind)) return false;
  int klass = ast_kind_class(kind);
  // The statement asked about is at depth 0 and is searched; a statement met further down ends the
  // search on that branch.
  if (klass == AC_STMT && depth > 0) return false;
  if (klass == AC_EXPR) {
    int32_t tk = ast_type_kind(node);
    if (tk == ERROR_TYPE_CODE) return true;
    switch (kind) {
      case AST_BINARY_OP: case AST_UNARY_OP: case AST_PARENTHESIZED_EXPR: case AST_FUNCTION_REF:
      case AST_BAD_EXPRESSION:
        // A type kind with nothing above its low 8 bits counts as untyped, but only for the node
        // kinds listed. Other expressions go on to the search of their fields.
        if ((tk >> 8) == 0) return true;
        break;
      default: break;
    }
  }
  const AstRecordInfo& rec = ast_kind_record(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& f = ast_record_field(rec, i);
    // The span cell holds a source span and not a child, so its number must not be followed as a
    // node.
    if (f.cell == rec.span_cell) continue;
    int32_t v = ast_f(node, f.cell);
    if (v <= 0) continue;
    if (f.type == FT_NODE) {
      if (untyped_operand_in(v, depth + 1)) return true;
    } else if (f.type == FT_LIST) {
      bool found = false;
      // The callback cannot stop the walk; once found is set, the remaining elements are visited
      // without being searched.
      ast_list_walk(v, [&](int32_t e) { found = found || untyped_operand_in(e, depth + 1); });
      if (found) return true;
    }
  }
  return false;
}

// The statements translated as a whole from their operands (a construct
// holds statements of its own, which are looked at one by one).
bool simple_statement(int32_t kind) {
  switch (kind) {
    case AST_ALLOCATE_STMT: case AST_DEALLOCATE_STMT: case AST_NULLIFY_STMT:
    case AST_ASSIGNMENT_STMT: case AST_POINTER_ASSIGNMENT_STMT: case AST_CALL_STMT:
    case AST_RETURN_STMT: case AST_STOP_STMT: case AST_PAUSE_STMT:
    case AST_COMPUTED_GOTO_STMT: case AST_ASSIGNED_GOTO_STMT: case AST_ARITHMETIC_IF_STMT:
    case AST_READ_STMT: case AST_WRITE_STMT: case AST_OPEN_STMT: case AST_CLOSE_STMT:
    case AST_BACKSPACE_STMT: case AST_ENDFILE_STMT: case AST_REWIND_STMT:
    case AST_INQUIRE_FILE_STMT: case AST_INQUIRE_IO_STMT:
      return true;
    default: return false;
  }
}

// A statement whose expressions semantics refused (a message of the
// expression checks of severity E or worse), or whose message of severity
// E left an operand without a value: its label only, so that branches to
// it still land.  Another message whose fallback gives the operand a type
// (a kind that defaults) leaves the statement whole.
StmtList ErrorStmtToHil(int32_t node) {
  // Cell 1 is read as the label for whatever kind arrives here, which is limited to the kinds
  // simple_statement accepts. A kind added there must keep its label in that cell.
  StmtList l = LabelStmtList(ast_f(node, 1));
  HilStmtId s = hilCreateNullStmt(SRC_KIND_F_CONTINUE);
  int span = ast_kind_record(ast_kind(node)).span_cell;
  if (span) SetStmtLocSpan(s, ast_f(node, span));
  return StmtListAppend(l, s);
}
}  // namespace

StmtList StmtAstToHil(int32_t node) {
  int32_t kind = ast_kind(node);
  StmtList prefix;
  // The END statements of a program, subroutine or function do not pull in directives, so those
  // still waiting there are not emitted by them.
  if (kind != AST_END_FUNCTION_STMT && kind != AST_END_SUBROUTINE_STMT && kind != AST_END_PROGRAM_STMT) {
    int32_t first = stmt_span_cell(kind) ? stmt_left_token(NodeId::from_word(node)).word() : 0;
    // A directive is placed before the first statement that starts at or after its token. With
    // directives at tokens 10 and 30, a statement starting at token 12 takes the first and leaves
    // the second for a later one.
    while (directive_cursor < unit_directive_count() && unit_directive(directive_cursor).token_index <= first)
      prefix = StmtListAppend(prefix, DirectivePragmaStmt(directive_cursor++));
  }
  // Sets aside what an enclosing statement has pending, so that the take after the switch collects
  // only this statement's own. It has to be handed back with PutPendingStmts before returning.
  StmtList outer = TakePendingStmts();
  ++statement_depth;
  StmtList l;
  if (simple_statement(kind)) {
    int failed = stmt_failed(node);
    // Kind 0 leads to ErrorStmtToHil. Result 2 drops the statement outright, while result 1 drops
    // it only if an operand really lacks a value.
    if (failed == 2 || (failed == 1 && untyped_operand_in(node, 0))) kind = 0;
  }
  switch (kind) {
    case 0: l = ErrorStmtToHil(node); break;
    case AST_ALLOCATE_STMT: l = AllocateToHil(node); break;
    case AST_DEALLOCATE_STMT: l = DeallocateToHil(node, false); break;
    case AST_NULLIFY_STMT: l = DeallocateToHil(node, true); break;
    case AST_ASSIGNMENT_STMT: l = AssignmentStmtToHil(node); break;
    case AST_POINTER_ASSIGNMENT_STMT: l = PointerAssignmentToHil(node); break;
    case AST_CALL_STMT: l = CallToHil(node); break;
    case AST_RETURN_STMT: l = ReturnToHil(node); break;
    case AST_STOP_STMT: l = StopPauseToHil(node, true); break;
    case AST_PAUSE_STMT: l = StopPauseToHil(node, false); break;
    case AST_END_PROGRAM_STMT: l = EndProgramToHil(node); break;
    case AST_END_SUBROUTINE_STMT: l = EndSubroutineToHil(node); break;
    case AST_END_FUNCTION_STMT: l = EndFunctionToHil(node); break;
    case AST_ENTRY_STMT: l = EntryStmtToHil(node); break;
    case AST_DO_CONSTRUCT:
    case AST_NONBLOCK_DO_CONSTRUCT: l = DoConstructToHil(node); break;
    case AST_END_DO_STMT: l = EndDoToHil(node); break;
    case AST_CYCLE_STMT: l = CycleExitToHil(node, true); break;
    case AST_EXIT_STMT: l = CycleExitToHil(node, false); break;
    case AST_CONTINUE_STMT: l = ContinueToHil(node); break;
    case AST_GOTO_STMT: l = GotoToHil(node); break;
    case AST_COMPUTED_GOTO_STMT: l = ComputedGotoToHil(node); break;
    case AST_ASSIGN_STMT: l = AssignToHil(node); break;
    case AST_ASSIGNED_GOTO_STMT: l = AssignedGotoToHil(node); break;
    case AST_ARITHMETIC_IF_STMT: l = ArithmeticIfToHil(node); break;
    case AST_IF_CONSTRUCT: l = IfConstructToHil(node); break;
    case AST_WHERE_CONSTRUCT: l = WhereConstructToHil(node); break;
    case AST_CASE_CONSTRUCT: l = CaseConstructToHil(node); break;
    case AST_READ_STMT: l = ReadStmtToHil(node); break;
    case AST_WRITE_STMT: l = WriteStmtToHil(node); break;
    case AST_OPEN_STMT: l = OpenStmtToHil(node); break;
    case AST_CLOSE_STMT: l = CloseStmtToHil(node); break;
    case AST_BACKSPACE_STMT: l = BackspaceStmtToHil(node); break;
    case AST_ENDFILE_STMT: l = EndfileStmtToHil(node); break;
    case AST_REWIND_STMT: l = RewindStmtToHil(node); break;
    case AST_INQUIRE_FILE_STMT:
    case AST_INQUIRE_IO_STMT: l = InquireStmtToHil(node); break;
    // These add no statement of their own, though directives in front of them are still emitted.
    // FORMAT statements are handled earlier, by FormatStmtsToHil in UnitAstToHil.
    case AST_END_MODULE_STMT:
    case AST_END_IF_STMT:
    case AST_DATA_STMT:
    case AST_FORMAT_STMT:
    case AST_NAMELIST_STMT: break;
    default: fatal_error("Unexpected AST node in statements Hil generation");
  }
  --statement_depth;
  // Has to come before the outer list is put back, or the enclosing statement's pending statements
  // would be taken along with this one's.
  l = PrependAfterLabel(l, TakePendingStmts());
  PutPendingStmts(outer);
  return StmtListConcat(prefix, l);
}

// Chains the unit's statements as the scope's ENTER, its init block, the entries outside the
// executable part, the FORMAT declarations, the execution part and a closing exit. Returns the id
// of the first, or 0 if there is no scope or its ENTER statement has not been stored beforehand.
int32_t UnitAstToHil(int32_t part, int32_t* chain) {
  EntityId scope = current_scope();
  if (!scope) return 0;
  HilStmtId enter = CurrentScopeEnter();
  if (!enter.raw()) return 0;
  reset_control_state(part ? ast_f(part, AF_program_part_ast_unit_label_list) : 0);
  StmtList list = StmtListOf(enter);
  list = StmtListConcat(list, BlockStmtList(scope_init_block(scope)));
  if (part) {
    list = StmtListConcat(list, EntryListToHil(ast_f(part, AF_program_part_ast_entry_stmt_list), scope));
    int32_t first_fn = 0;
    StmtList init;
    StmtList decls = FormatStmtsToHil(ast_f(part, AF_program_part_ast_format_stmt_list), &first_fn, &init);
    if (!init.empty()) {
      // The FORMAT initialization goes ahead of the list already there. This must follow
      // EntryListToHil, which assigns InitStmtList and would otherwise discard it.
      auto* e = reinterpret_cast<HilEnterStmt*>(st(enter));
      StmtList old = StmtListOf(HilStmtId(e->InitStmtList));
      StmtList merged = StmtListConcat(init, old);
      reinterpret_cast<HilEnterStmt*>(st(enter))->InitStmtList = merged.first.raw();
    }
    // The caller's chain is written only when there is a value for it, so the caller has to
    // initialize it.
    if (chain && first_fn) *chain = first_fn;
    list = StmtListConcat(list, decls);
    list = StmtListConcat(list, StmtListAstToHil(ast_f(part, AF_program_part_ast_execution_part_construct_list)));
  }
  // A unit whose list already ends in an END statement gets no second exit; otherwise, as when
  // part is 0, one is added here.
  if (list.last.raw() == 0 || st(list.last)->SRC_KIND != SRC_KIND_F_END) {
    HilStmtId exit = hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, enter);
    list = StmtListAppend(list, exit);
  }
  return static_cast<int32_t>(list.first.raw());
}
