// The SSA references of statements and text items: which references each
// statement kind and each opcode makes, with the flags that say how, and
// the pseudo-references of loops, I/O, stack storage and calls.
#include <cstring>
#include <initializer_list>

#include "hil/hilrec.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/ssaint.h"
#include "support/interr.h"

using namespace ssa_int;

namespace {

// Turns each statement into SSA reference records. BuildStmtRefs picks the texts a statement
// evaluates, BuildTxt walks a text by the rule of its opcode, and BuildUseTxt, BuildDefTxt and
// BuildVarRef fill the records for reads, stores and variables. The records take their block from
// SsaCurNode, so it must name the right node before BuildStmtRefs runs. Regular records go to
// LinkReference once they are filled, while constants are chained on SsaConstList instead. In an
// assignment the right side is walked first, so its reads are linked before the definition.
constexpr const char* kUnit = "ssatext";

// How BuildTxt treats each opcode, by opcode.
constexpr SsaTxtRule kRules[OP_LAST + 1] = {
    /* NOOP */ TXR_NONE, /* IMMEDIATE */ TXR_USE, /* L_VAL */ TXR_USE, /* R_VAL */ TXR_USE,
    /* L_SUBSCRIPT */ TXR_USE, /* R_SUBSCRIPT */ TXR_USE, /* L_INDIRECT */ TXR_USE, /* R_INDIRECT */ TXR_USE,
    /* L_TEMP */ TXR_OPND1, /* R_TEMP */ TXR_OPND1, /* L_SUBSTRING */ TXR_SUBSTRING, /* R_SUBSTRING */ TXR_SUBSTRING,
    /* ASSIGN */ TXR_ASSIGN, /* PTR_ASSIGN */ TXR_PTR_ASSIGN,
    // A structure assignment defines its left side like any assignment.
    /* STRUCT_ASSIGN */ TXR_PTR_ASSIGN,
    /* ALLOCATE */ TXR_ALLOCATE, /* DEALLOCATE */ TXR_DEALLOCATE, /* NULLIFY */ TXR_NULLIFY,
    /* CALL */ TXR_CALL, /* INTRINSIC */ TXR_CALL, /* ABS */ TXR_OPND1,
    /* ADD */ TXR_BINARY, /* DIV */ TXR_BINARY, /* EXP */ TXR_BINARY, /* MAX */ TXR_BINARY, /* MIN */ TXR_BINARY,
    /* MOD */ TXR_BINARY, /* MUL */ TXR_BINARY, /* NEG */ TXR_OPND1, /* REM */ TXR_BINARY, /* ROUND */ TXR_OPND1,
    /* SUB */ TXR_BINARY, /* ASL */ TXR_BINARY, /* ASR */ TXR_BINARY, /* LSL */ TXR_BINARY, /* LSR */ TXR_BINARY,
    /* AND */ TXR_BINARY, /* XOR */ TXR_BINARY, /* INV */ TXR_OPND1, /* OR */ TXR_BINARY, /* EQ */ TXR_BINARY,
    /* NE */ TXR_BINARY, /* LT */ TXR_BINARY, /* GT */ TXR_BINARY, /* LE */ TXR_BINARY, /* GE */ TXR_BINARY,
    /* NOT */ TXR_OPND1, /* CAND */ TXR_COND2, /* COR */ TXR_COND2, /* CEXPR */ TXR_CEXPR, /* CONV */ TXR_OPND1,
    /* PAREN */ TXR_OPND1, /* COMMA */ TXR_COMMA, /* SECTION */ TXR_SECTION, /* IMPLIED_DO */ TXR_IMPLIED_DO,
    /* CONSTRUCTOR */ TXR_CONSTRUCTOR, /* PALI */ TXR_PALI, /* SAVE_STACK_STATUS */ TXR_STACK_STATUS,
    /* GET_STACK_STORAGE */ TXR_STACK_STORAGE, /* RESTORE_STACK_STATUS */ TXR_STACK_STATUS, /* LABEL */ TXR_USE,
    // A concatenation reads both operands.
    /* CONCAT */ TXR_BINARY, /* LAST */ TXR_ERROR,
};
// kRules is indexed by the opcode number, so its order must follow the opcode list. Only the last
// two positions are checked here, and a swap of two earlier opcodes needs the table edited by
// hand.
static_assert(OP_CONCAT == 61 && OP_LAST == 62, "the rule table follows the opcode list");

HilText* tx(uint32_t t) { return hilText(t); }
// An item without a record answers OP_LAST, whose rule is TXR_ERROR, so callers can compare
// opcodes without testing the item first.
uint32_t op_of(uint32_t t) { return tx(t) ? (uint32_t)tx(t)->OpCode : (uint32_t)OP_LAST; }
// k counts from 1: opnd(t, 1) is element 0 of the operand array. The answer for an item without a
// record is 0, which BuildTxt ignores, so optional operands can be passed on untested.
uint32_t opnd(uint32_t t, int k) { return tx(t) ? hilTxOpnds(tx(t))[k - 1] : 0; }
// CountOpndPos is the 1-based position of the operand that holds the count. A position of 0 means
// the opcode has no variable part, and the count is then 0.
uint32_t count_of(uint32_t t) {
  HilText* x = tx(t);
  if (!x || x->OpCode > OP_LAST) return 0;
  int pos = hilOpTable[x->OpCode].CountOpndPos;
  return pos ? hilTxOpnds(x)[pos - 1] : 0;
}
// i counts from 0 and starts behind the fixed operands: with two of them, i = 3 reads element 5.
// Nothing is checked here, so i must be below count_of(t), which also proves that the item and its
// opcode are valid.
uint32_t counted(uint32_t t, uint32_t i) {
  HilText* x = tx(t);
  return hilTxOpnds(x)[hilOpTable[x->OpCode].NumFixedOpnds + i];
}
HilVariable* var_of(uint32_t d) {
  HilDict* x = hilDict(d);
  return (x && x->DictKind == DICT_KIND_VARIABLE) ? hilVar(d) : nullptr;
}

// The subscript-base switch: off, so a store through a subscript defines
// the array and ALLOCATE defines only its status variable.
constexpr bool kSubscriptBase = false;

uint32_t new_regular() { return SsaNewRecord(0); }

// Puts record id at the head of the right-side list of definition e and points it back at e. If
// the list was e, A, adding B gives e, B, A, so the reads stand in reverse order of building. With
// e = 0 no definition collects the read.
void add_rhs(uint32_t e, uint32_t id) {
  if (!e) return;
  uint32_t* r = SsaRec(id);
  w_lhs(r) = e;
  w_rhs(r) = w_rhs(SsaRec(e));
  w_rhs(SsaRec(e)) = id;
}

// Subscripts are read with context 0 and with no collecting definition, so they do not join the
// right side of an assignment around them. The walk goes from the last subscript to the first.
void subscripts_as_uses(uint32_t t, uint32_t flags, int copy) {
  for (uint32_t i = count_of(t); i-- > 0;) BuildTxt(counted(t, i), 0, 0, flags, copy);
}

bool is_l_ref(uint32_t op) { return op == OP_L_VAL || op == OP_L_SUBSCRIPT; }

// Every text operand of an item, in order.
template <class F>
void preorder(uint32_t t, F&& f, int depth = 0) {
  HilText* x = tx(t);
  // The depth limit bounds the recursion should a text contain itself; deeper items are skipped
  // without a report.
  if (!x || depth > 10000) return;
  f(t);
  uint32_t op = x->OpCode;
  if (op > OP_LAST) return;
  const HilOpRow& row = hilOpTable[op];
  for (int k = 0; k < row.NumFixedOpnds && k < 6; ++k)
    if (row.OpndKind[k] == DATA_TYPE_TX_INDEX && hilTxOpnds(x)[k]) preorder(hilTxOpnds(x)[k], f, depth + 1);
  if (row.CountOpndPos)
    for (uint32_t i = 0; i < count_of(t); ++i) preorder(counted(t, i), f, depth + 1);
}

// Gives definitions to the variables a namelist read may fill, found below the seventh argument of
// the call. It does so only if that argument ends in an item of a variable named with the expected
// prefix.
void namelist_defs(uint32_t call, uint32_t flags) {
  if (count_of(call) < 7) return;
  uint32_t a7 = counted(call, 6);
  uint32_t x = a7;
  // Follows the second operands to the end of a comma chain: for COMMA(a, COMMA(b, c)) x ends at
  // c.
  for (int g = 0; x && op_of(x) == OP_COMMA && g < 100000; ++g) x = opnd(x, 2);
  if (!x || op_of(x) == OP_IMMEDIATE || op_of(a7) == OP_IMMEDIATE) return;
  // The first operand may be used as a dictionary number only if the opcode table declares it as
  // one.
  if (op_of(x) > OP_LAST || hilOpTable[op_of(x)].OpndKind[0] != DATA_TYPE_DI_INDEX) return;
  HilVariable* v = var_of(opnd(x, 1));
  const char* name = v ? hilName(v->Name) : nullptr;
  // Only the first 12 characters are compared, so names with a suffix behind the prefix match too.
  if (!name || strncmp(name, "__qrlNL_ARGS", 12) != 0) return;
  uint32_t items[4096];
  uint32_t n = 0;
  preorder(a7, [&](uint32_t t) {
    if (op_of(t) == OP_L_VAL && tx(t)->TxResultType != DT_FORTRAN_CHARACTER && n < 4096) items[n++] = t;
  });
  for (uint32_t i = 0; i < n; ++i) BuildDefTxt(0, items[i], items[i], flags | SSA_PRES, 0);
}

// The callee's flags choose one of three paths: profiler routines, I/O routines, and the rest. A
// callee without a procedure descriptor has pflags 0 and takes the last path. Only that path adds
// references to variables outside the argument list.
void call_refs(uint32_t t, uint32_t flags) {
  uint32_t callee = opnd(t, 1);
  HilVariable* cv = var_of(callee);
  HilProcDesc* pd = nullptr;
  if (cv && cv->Descriptor) {
    HilDesc* d = hilDesc(cv->Descriptor);
    if (d && d->DESC_KIND == DESC_KIND_PROCEDURE) pd = reinterpret_cast<HilProcDesc*>(d);
  }
  uint32_t pflags = pd ? pd->Flags : 0;
  uint32_t n = count_of(t);
  bool intrinsic = op_of(t) == OP_INTRINSIC;
  if (pflags & HP_IS_PROFILER_ROUTINE) {
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t a = counted(t, i);
      if (is_l_ref(op_of(a))) {
        // An address argument is both read and possibly stored into. The read is built first so
        // that it sees the value from before the call.
        BuildTxt(a, 2, 0, flags | SSA_PRES, 0);
        BuildDefTxt(0, a, a, flags | SSA_PRES, 0);
      } else {
        BuildTxt(a, 2, 0, 0, 0);
      }
    }
    return;
  }
  if (pflags & HP_IS_IO_ROUTINE) {
    // cv cannot be null here: pflags is nonzero only if a descriptor was found through cv.
    const char* name = hilName(cv->Name);
    if (name && strcmp(name, "_qvfBeginIO") == 0 && n >= 2 && op_of(counted(t, 1)) == OP_IMMEDIATE) {
      uint32_t v = opnd(counted(t, 1), 1);
      // Both tests must pass for the namelist definitions: 0x002 qualifies, while 0x001 fails on
      // its low byte and 0x102 on bit 0x100.
      if ((v & 0xFF) != 1 && !(v & 0x100)) namelist_defs(t, flags);
    }
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t a = counted(t, i);
      uint32_t op = op_of(a);
      // An argument past the end of the descriptor's list counts as read and written: with NumArgs
      // 3, that begins at i = 3.
      uint16_t af = (pd && i < pd->NumArgs) ? hilArgList(pd)[i].Flags : (uint16_t)(HA_INTENT_IN | HA_INTENT_OUT);
      if (is_l_ref(op) && (af & HA_INTENT_OUT)) {
        // An argument the routine may read and write is read first.
        if (af & HA_INTENT_IN) BuildUseTxt(a, 1, op, 0, flags, 0);
        BuildDefTxt(0, a, a, flags | SSA_PRES, 0);
      } else if (is_l_ref(op) && (af & HA_INTENT_IN)) {
        BuildUseTxt(a, 1, op, 0, flags, 0);
      } else {
        // Takes values, and also address arguments with neither intent, which context 1 still
        // records as read.
        BuildTxt(a, 1, 0, 0, 0);
      }
    }
    return;
  }
  // cs below refers to the shared SsaCallSite, so it has to be filled for this call before the
  // arguments are examined.
  if (!intrinsic && !(pflags & HP_IS_BUILTIN)) SetCallSiteIpaInfo(t);
  const SsaCallSiteInfo& cs = SsaCallSite;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t a = counted(t, i);
    uint32_t op = op_of(a);
    if (is_l_ref(op) || (!intrinsic && (op == OP_L_SUBSTRING || op == OP_L_INDIRECT))) {
      // A missing use_flags or mod_flags array means nothing is known for each argument, so the
      // argument counts as read or written. An intrinsic's address arguments are read but never
      // defined here.
      if (intrinsic || !cs.use_flags || cs.use_flags[i]) BuildTxt(a, 2, 0, flags | SSA_PRES, 0);
      if (!intrinsic && (!cs.mod_flags || cs.mod_flags[i])) BuildDefTxt(0, a, a, flags | SSA_PRES, 0);
    } else {
      BuildTxt(a, 2, 0, 0, 0);
    }
  }
  // An intrinsic is taken to touch nothing but its arguments, so the references to other variables
  // below are left out.
  if (intrinsic) return;
  // kSsaAllVars marks a list without limits, for which the common variables are covered as a
  // whole; otherwise just the listed variables get references. Uses are built before
  // modifications. Host variables are added only if both lists are without limits.
  bool all_use = cs.use_list == kSsaAllVars, all_mod = cs.mod_list == kSsaAllVars;
  if (all_use) BuildCommonRefs(t, 0);
  else BuildModUseRefs(t, cs.use_list, 0);
  if (all_mod) BuildCommonRefs(t, 1);
  else BuildModUseRefs(t, cs.mod_list, 1);
  if (all_use && all_mod) BuildHostRefs(t);
  BuildEscapedTargetRefs(t);
}

// Fills the record directly instead of through BuildVarRef, so no alias or component references
// are made for the stack status.
void stack_def(uint32_t t, uint32_t var, uint32_t flags) {
  uint32_t id = new_regular();
  uint32_t* r = SsaRec(id);
  r[ssaw::FLAGS] = flags | SSA_DEF | SSA_STACK_STATUS;
  r[ssaw::VAR] = var;
  r[ssaw::TEXT] = t;
  r[ssaw::BLOCK] = SsaCurNode;
  LinkReference(id);
}

// Defines the variable that receives the storage first and the stack variable last. In between it
// reads what the bounds in the array's descriptor depend on: a bound of n + 1 gives one read, of
// n, and a constant bound gives none.
void stack_storage(uint32_t t, uint32_t flags) {
  uint32_t var = opnd(t, 1);
  stack_def(t, var, flags);
  HilVariable* v = var_of(var);
  if (v && v->h.DictRank > 0 && v->Descriptor) {
    HilDesc* d = hilDesc(v->Descriptor);
    if (d && d->DESC_KIND == DESC_KIND_ARRAY) {
      auto* ad = reinterpret_cast<HilArrayDesc*>(d);
      for (int k = 0; k < ad->Rank; ++k) {
        const HilBoundItem& b = hilBoundItems(ad)[k];
        for (uint32_t e : {b.LowerBound, b.UpperBound})
          preorder(e, [&](uint32_t x) {
            uint32_t op = op_of(x);
            // preorder also passes operators and constants. They need no record, since any
            // variable read below them is visited on its own.
            if (op != OP_R_VAL && op != OP_R_SUBSCRIPT && op != OP_R_INDIRECT) return;
            uint32_t id = new_regular();
            uint32_t* r = SsaRec(id);
            r[ssaw::FLAGS] = flags | SSA_STACK_STATUS;
            r[ssaw::VAR] = opnd(x, 1);
            r[ssaw::TEXT] = x;
            r[ssaw::BLOCK] = SsaCurNode;
            LinkReference(id);
          });
      }
    }
  }
  stack_def(t, SsaStack, flags);
}

// After the items, every I/O statement reads and then defines the pseudo-variable SsaAllIo. Each
// statement thus depends on the I/O before it, which keeps their order visible in the SSA form.
void io_refs(uint32_t stmt) {
  auto* io = reinterpret_cast<HilIOStmt*>(hilStmt(stmt));
  for (uint32_t k = io->StartOfItemList; k < io->SizeOfIOList; ++k) {
    uint32_t item = hilTail(io)[k];
    BuildTxt(item, SsaIoItemContext(item), 0, 0, 0);
  }
  uint32_t u = new_regular();
  BuildVarRef(SsaAllIoRVal, SsaAllIo, u, SSA_PRES);
  // BuildVarRef fills neither text nor block, so both are set here before the record is linked.
  SsaRec(u)[ssaw::TEXT] = SsaAllIoRVal;
  SsaRec(u)[ssaw::BLOCK] = SsaCurNode;
  LinkReference(u);
  uint32_t d = new_regular();
  BuildVarRef(SsaAllIoLVal, SsaAllIo, d, SSA_DEF);
  SsaRec(d)[ssaw::TEXT] = SsaAllIoLVal;
  SsaRec(d)[ssaw::BLOCK] = SsaCurNode;
  SsaRec(d)[ssaw::RHS] = u;
  LinkReference(d);
  SsaSetIoDef(stmt, d);
}

// The start of an indexed loop is a chain of records: the reads of the initial value hang on i, a
// definition without a variable, q reads i, and the definition x of the index takes q as its right
// side.
void loop_refs(uint32_t stmt) {
  auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(stmt));
  if (l->IndexVar) {
    uint32_t i = new_regular();
    SsaRec(i)[ssaw::FLAGS] = SSA_DEF;
    BuildTxt(l->InitialVal, 0, i, 0, 0);
    SsaRec(i)[ssaw::TEXT] = l->InitialVal;
    SsaRec(i)[ssaw::BLOCK] = SsaCurNode;
    LinkReference(i);
    BuildTxt(l->StepVal, 0, 0, 0, 0);
    BuildTxt(l->FinalVal, 0, 0, 0, 0);
    uint32_t q = new_regular();
    SsaRec(q)[ssaw::BLOCK] = SsaCurNode;
    // i names no variable by which q could find its definition, so the links are set by hand in
    // both directions.
    SsaRec(q)[ssaw::REACHING] = SsaRec(q)[ssaw::REACHINGDEF] = i;
    SsaRec(i)[ssaw::REACHED] = q;
    LinkReference(q);
    uint32_t x = BuildDefTxt(0, l->IndexVar, l->IndexVar, 0, 0);
    // BuildDefTxt returns 0 for a comma list, and q then has no definition to belong to.
    if (x) {
      w_rhs(SsaRec(x)) = q;
      SsaRec(q)[ssaw::LHS] = x;
    }
  }
  // These stand outside the index test because a loop without an index evaluates them too; absent
  // ones are 0 and are ignored.
  BuildTxt(l->InitialExpr, 0, 0, 0, 0);
  BuildTxt(l->WhileExpr, 0, 0, 0, 0);
}

// Models the step to the next iteration as a read of the index variable followed by a definition
// that has this read as its right side. The step value gets no read here, as loop_refs has read it
// at the loop's start.
void loop_increment(uint32_t stmt) {
  auto* x = reinterpret_cast<HilExitStmt*>(hilStmt(stmt));
  HilStmt* ls = hilStmt(x->StartStmt);
  if (!ls || ls->STMT_KIND != STMT_KIND_LOOP) return;
  auto* l = reinterpret_cast<HilLoopStmt*>(ls);
  if (l->IndexVar) {
    uint32_t var = opnd(l->IndexVar, 1);
    uint32_t u = new_regular();
    SsaRec(u)[ssaw::VAR] = var;
    SsaRec(u)[ssaw::BLOCK] = SsaCurNode;
    LinkReference(u);
    uint32_t d = SsaNewRecord(SSA_DEF);
    SsaRec(d)[ssaw::VAR] = var;
    SsaRec(d)[ssaw::BLOCK] = SsaCurNode;
    SsaRec(d)[ssaw::RHS] = u;
    SsaRec(u)[ssaw::LHS] = d;
    LinkReference(d);
  }
  BuildTxt(l->UntilExpr, 0, 0, 0, 0);
  BuildTxt(l->IncrExpr, 0, 0, 0, 0);
  // The WHILE expression is referenced here as well as in loop_refs, as it is tested on entry and
  // again before each further iteration.
  BuildTxt(l->WhileExpr, 0, 0, 0, 0);
}

}  // namespace

// The range test keeps an unknown opcode from indexing past the table; it becomes TXR_ERROR, which
// BuildTxt reports.
SsaTxtRule SsaTxtRuleOf(uint32_t opcode) { return opcode <= OP_LAST ? kRules[opcode] : TXR_ERROR; }

// Context 1 makes an address in an I/O list count as a reference to the variable itself. With
// context 0, BuildUseTxt would record L_VAL as a constant address.
int SsaIoItemContext(uint32_t item) {
  switch (op_of(item)) {
    case OP_L_VAL: case OP_L_SUBSCRIPT: case OP_L_SUBSTRING: case OP_L_INDIRECT: return 1;
    default: return 0;
  }
}

// Recurses into blocks only. For loops and flow statements just their own expressions are walked
// here, not the statements they control.
void BuildStmtRefs(uint32_t s) {
  HilStmt* st = hilStmt(s);
  if (!st) return;
  switch (st->STMT_KIND) {
    case STMT_KIND_BLOCK: {
      auto* b = reinterpret_cast<HilBlockStmt*>(st);
      int g = 0;
      // The counter ends the walk after 2^24 statements should the StNext links form a cycle.
      for (uint32_t x = b->FirstStmt; x && g < (1 << 24); x = hilStmt(x) ? hilStmt(x)->StNext : 0, ++g) BuildStmtRefs(x);
      break;
    }
    case STMT_KIND_EVAL: BuildTxt(reinterpret_cast<HilEvalStmt*>(st)->EvalExpr, 0, 0, 0, 0); break;
    case STMT_KIND_FLOW: BuildTxt(reinterpret_cast<HilFlowStmt*>(st)->FlowExpr, 0, 0, 0, 0); break;
    case STMT_KIND_EXIT: {
      auto* x = reinterpret_cast<HilExitStmt*>(st);
      // EndExpr is walked only for a RETURN, because exits that leave or continue a construct keep
      // a part number there, not a text.
      if (x->EXIT_KIND == EXIT_KIND_RETURN) BuildTxt(x->EndExpr, 0, 0, 0, 0);
      else if (x->EXIT_KIND == EXIT_KIND_NEXT_ITER) loop_increment(s);
      break;
    }
    case STMT_KIND_IO: io_refs(s); break;
    case STMT_KIND_LOOP: loop_refs(s); break;
    default: break;
  }
}

// Builds the references of one text. A nonzero ctx makes address items count as reads of what they
// name, e is the definition whose right side collects the reads (0 for none), and flags are passed
// on to the records. copy asks an assignment to record a read of its own result as well.
void BuildTxt(uint32_t t, int ctx, uint32_t e, uint32_t flags, int copy) {
  if (!t || !tx(t)) return;
  uint32_t op = op_of(t);
  // Below any opcode outside this group a value is being used, so copy becomes 1 and an assignment
  // nested there also records the read of its result.
  if (op != OP_ASSIGN && op != OP_PTR_ASSIGN && op != OP_STRUCT_ASSIGN && op != OP_ALLOCATE && op != OP_DEALLOCATE &&
      op != OP_NULLIFY)
    copy = 1;
  auto sub = [&](uint32_t x) { BuildTxt(x, ctx, e, flags, copy); };
  switch (SsaTxtRuleOf(op)) {
    case TXR_NONE: break;
    case TXR_USE: BuildUseTxt(t, ctx, op, e, flags, copy); break;
    case TXR_OPND1: sub(opnd(t, 1)); break;
    case TXR_SUBSTRING:
      BuildUseTxt(t, ctx, op, e, flags, copy);
      sub(opnd(t, 2));
      sub(opnd(t, 3));
      break;
    case TXR_ASSIGN:
      // The right side is read and the left side defined, whatever the
      // right side's opcode.
    case TXR_PTR_ASSIGN: {
      // d must exist before the right side is walked so that the reads can hang on it; BuildDefTxt
      // then fills and links the same record. For a = b + c the list becomes d, c, b.
      uint32_t d = new_regular();
      BuildTxt(opnd(t, 2), ctx, d, flags, copy);
      BuildDefTxt(d, opnd(t, 1), t, flags, copy);
      if (copy) {
        uint32_t* dr = SsaRec(d);
        // The result of the assignment is read by the expression around it: c repeats d's
        // variable, text and block but drops SSA_DEF.
        uint32_t c = SsaNewRecord(dr[ssaw::FLAGS] & ~SSA_DEF);
        uint32_t* cr = SsaRec(c);
        cr[ssaw::VAR] = dr[ssaw::VAR];
        cr[ssaw::TEXT] = dr[ssaw::TEXT];
        cr[ssaw::BLOCK] = dr[ssaw::BLOCK];
        if (SsaKindOf(cr[ssaw::FLAGS]) == SSA_REGULAR) LinkReference(c);
      }
      break;
    }
    case TXR_ALLOCATE:
      if (opnd(t, 2)) BuildDefTxt(0, opnd(t, 2), opnd(t, 2), flags, copy);
      if (kSubscriptBase) BuildDefTxt(0, opnd(t, 1), opnd(t, 1), flags, copy);
      break;
    case TXR_DEALLOCATE:
      if (opnd(t, 2)) BuildDefTxt(0, opnd(t, 2), opnd(t, 2), flags, copy);
      BuildDefTxt(0, opnd(t, 1), opnd(t, 1), flags, copy);
      break;
    case TXR_NULLIFY: BuildDefTxt(0, opnd(t, 1), opnd(t, 1), flags, copy); break;
    case TXR_CALL: call_refs(t, flags); break;
    case TXR_BINARY:
      sub(opnd(t, 1));
      sub(opnd(t, 2));
      break;
    case TXR_COND2:
      sub(opnd(t, 1));
      // The second operand may not be evaluated, so its references carry SSA_PRES. This replaces
      // the caller's flags rather than adding to them.
      BuildTxt(opnd(t, 2), ctx, e, SSA_PRES, copy);
      break;
    case TXR_CEXPR:
      sub(opnd(t, 1));
      BuildTxt(opnd(t, 2), ctx, e, SSA_PRES, copy);
      BuildTxt(opnd(t, 3), ctx, e, SSA_PRES, copy);
      break;
    case TXR_COMMA:
      // Undoes the copy = 1 set above, so an assignment in a comma list builds no extra read.
      BuildTxt(opnd(t, 1), ctx, e, flags, 0);
      BuildTxt(opnd(t, 2), ctx, e, flags, 0);
      break;
    case TXR_SECTION:
      sub(opnd(t, 2));
      if (opnd(t, 1)) sub(opnd(t, 1));
      if (opnd(t, 3)) sub(opnd(t, 3));
      sub(opnd(t, 4));
      break;
    case TXR_IMPLIED_DO:
      // Operand 1 gets no references; only operands 2 to 5 are walked.
      for (int k = 2; k <= 5; ++k) sub(opnd(t, k));
      break;
    case TXR_CONSTRUCTOR:
      for (uint32_t i = 0; i < count_of(t); ++i) sub(counted(t, i));
      break;
    case TXR_PALI: internal_check_report(kUnit, __LINE__, "OP_PALI of T.%i is for C only", (int)t); break;
    case TXR_STACK_STATUS: stack_def(t, SsaStack, flags); break;
    case TXR_STACK_STORAGE: stack_storage(t, flags); break;
    case TXR_ERROR:
    default: internal_check_report(kUnit, __LINE__, "OpCode of T.%i not recognized by BuildTxt", (int)t); break;
  }
}

// Builds the record of one read and returns its number. The result is 0 if no single record stands
// for the item, as for an element address in context 0 or a substring whose base was walked as an
// expression. The other cases meet at the end, where text and block are set and the record is hung
// on e.
uint32_t BuildUseTxt(uint32_t t, int ctx, uint32_t op, uint32_t e, uint32_t flags, int copy) {
  uint32_t id = 0;
  switch (op) {
    case OP_IMMEDIATE:
    case OP_LABEL: {
      id = SsaNewRecord(flags | SSA_IMMEDIATE);
      SsaRec(id)[ssaw::C_VALUE] = opnd(t, 1);
      break;
    }
    case OP_L_VAL:
      if (ctx == 0) {
        // The address of a variable is a constant.
        id = SsaNewRecord(flags | SSA_CONSTANT);
        SsaRec(id)[ssaw::C_VALUE] = opnd(t, 1);
        SsaRec(id)[ssaw::C_CONSTNEXT] = SsaConstList;
        SsaConstList = id;
      } else {
        id = new_regular();
        BuildVarRef(t, opnd(t, 1), id, flags);
      }
      break;
    case OP_R_VAL:
      id = new_regular();
      BuildVarRef(t, opnd(t, 1), id, flags);
      break;
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
    case OP_L_INDIRECT:
    case OP_R_INDIRECT:
      // Subscripts come before the context test below because they are read even if only the
      // element's address is wanted.
      if (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) subscripts_as_uses(t, flags, copy);
      if (op == OP_R_SUBSCRIPT) {
        id = new_regular();
        BuildVarRef(t, opnd(t, 1), id, flags);
        break;
      }
      if ((op == OP_L_SUBSCRIPT || op == OP_L_INDIRECT) && ctx == 0) return 0;
      if (opnd(t, 2)) DerefRefs(opnd(t, 2), flags, copy, ctx != 0, e);
      id = new_regular();
      BuildVarRef(t, opnd(t, 1), id, flags);
      break;
    case OP_L_SUBSTRING:
    case OP_R_SUBSTRING: {
      uint32_t b = opnd(t, 1), var = 0;
      uint32_t bop = op_of(b);
      if (bop == OP_L_VAL || bop == OP_L_SUBSCRIPT) {
        // The subscripts of the base are read too.
        if (bop == OP_L_SUBSCRIPT) subscripts_as_uses(b, flags, copy);
        var = opnd(b, 1);
      } else if (bop == OP_L_TEMP) {
        uint32_t c = opnd(b, 1);
        if (op_of(c) == OP_R_VAL) var = opnd(c, 1);
        else {
          // The walk of the base has already hung its reads on e, so no record for the substring
          // itself follows.
          BuildTxt(c, ctx, e, flags, copy);
          return 0;
        }
      } else {
        // Another base (a pointer's target, an element, a function
        // result) is read as the expression it is.
        BuildTxt(b, ctx, e, flags, copy);
        return 0;
      }
      id = new_regular();
      BuildVarRef(t, var, id, flags);
      break;
    }
    default: internal_check_report(kUnit, __LINE__, "OpCode of T.%i not recognized by BuildUseTxt", (int)t); return 0;
  }
  uint32_t* r = SsaRec(id);
  w_text(r) = t;
  w_block(r) = SsaCurNode;
  add_rhs(e, id);
  // BuildVarRef may have turned the record into a constant, which must not be linked as a regular
  // reference.
  if (kind(r) == SSA_REGULAR) LinkReference(id);
  return id;
}

// Builds a definition of what item names. r is a record prepared by the caller, or 0 to have one
// made, and text is the item the record points to, which for an assignment is the whole
// assignment. A store into an element, a substring or a pointer's target adds SSA_PRES, because
// other parts of the variable keep their values.
uint32_t BuildDefTxt(uint32_t r, uint32_t item, uint32_t text, uint32_t flags, int copy) {
  uint32_t op = op_of(item);
  if (op == OP_COMMA) {
    BuildDefTxt(0, opnd(item, 1), opnd(item, 1), flags, copy);
    BuildDefTxt(0, opnd(item, 2), opnd(item, 2), flags, copy);
    return 0;
  }
  if (!r) r = new_regular();
  const uint32_t def_pres = flags | SSA_DEF | SSA_PRES;
  switch (op) {
    case OP_L_VAL:
    case OP_R_VAL: BuildVarRef(text, opnd(item, 1), r, flags | SSA_DEF); break;
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
      BuildVarRef(text, opnd(item, 1), r, def_pres);
      subscripts_as_uses(item, flags, copy);
      break;
    case OP_L_INDIRECT:
      BuildVarRef(text, opnd(item, 1), r, def_pres);
      // A store through a pointer may define what the pointer reaches:
      // the pointer is read and its targets get may-definitions.
      if (opnd(item, 2)) DerefRefs(opnd(item, 2), flags, copy, 1, 0);
      break;
    case OP_R_INDIRECT:
      if (opnd(item, 2)) {
        // The pointer's reads are collected on r itself, and only the flags remain to be set here.
        DerefRefs(opnd(item, 2), flags, copy, 1, r);
        SsaRec(r)[ssaw::FLAGS] = def_pres;
      } else {
        BuildVarRef(text, opnd(item, 1), r, def_pres);
      }
      break;
    // The bounds are read whatever the base is. The last branch hands r to a nested call that
    // links it, so it returns at once; going on to the common end would link r twice.
    case OP_L_SUBSTRING: {
      BuildTxt(opnd(item, 2), 0, 0, flags, copy);
      BuildTxt(opnd(item, 3), 0, 0, flags, copy);
      uint32_t b = opnd(item, 1);
      if (op_of(b) == OP_L_VAL) {
        BuildVarRef(text, opnd(b, 1), r, def_pres);
      } else if (op_of(b) == OP_L_SUBSCRIPT) {
        subscripts_as_uses(b, flags, copy);
        BuildVarRef(text, opnd(b, 1), r, def_pres);
      } else if (op_of(b) == OP_L_TEMP && op_of(opnd(b, 1)) == OP_R_VAL) {
        // A substring of a temporary's variable stores into that variable.
        BuildVarRef(text, opnd(opnd(b, 1), 1), r, def_pres);
      } else {
        // A store into part of another base defines what the base names.
        return BuildDefTxt(r, b, text, flags | SSA_PRES, copy);
      }
      break;
    }
    default: internal_check_report(kUnit, __LINE__, "OpCode of T.%i not recognized by BuildDefTxt", (int)item); break;
  }
  uint32_t* rr = SsaRec(r);
  w_text(rr) = text;
  w_block(rr) = SsaCurNode;
  if (kind(rr) == SSA_REGULAR) LinkReference(r);
  return r;
}

// Fills the flags and variable of record r for a reference to v and adds the component and alias
// references that go with it. Callers set text and block and link r afterwards.
void BuildVarRef(uint32_t text, uint32_t v, uint32_t r, uint32_t f) {
  HilDict* d = hilDict(v);
  uint32_t* rec = SsaRec(r);
  // Changes the kind of the record from regular to constant and chains it on SsaConstList, which
  // is why callers test the kind before linking.
  auto as_constant = [&] {
    rec[ssaw::FLAGS] = f | SSA_CONSTANT;
    rec[ssaw::C_VALUE] = v;
    rec[ssaw::C_CONSTNEXT] = SsaConstList;
    SsaConstList = r;
  };
  if (d && d->DictKind == DICT_KIND_LITERAL) {
    as_constant();
    return;
  }
  if (!d || d->DictKind != DICT_KIND_VARIABLE) {
    internal_check_report(kUnit, __LINE__, "Wrong DICT_KIND in D.%i ", (int)v);
    return;
  }
  HilVariable* var = hilVar(v);
  if (var->Flags & HV_IsConst) {
    if (f & SSA_DEF) internal_check_report(kUnit, __LINE__, "Wrong DICT_KIND in D.%i: Constant variable as a Def", (int)v);
    as_constant();
    return;
  }
  if (d->DictType == DT_DERIVED_TYPE) BuildComponentRefs(text, v, f, (f & SSA_DEF) ? 0 : rec[ssaw::LHS]);
  if (var->Flags & HV_IsVolatile) {
    uint32_t x = SsaNewRecord(f | SSA_PRES);
    uint32_t* xr = SsaRec(x);
    xr[ssaw::VAR] = v;
    xr[ssaw::TEXT] = text;
    xr[ssaw::BLOCK] = SsaCurNode;
    // Callers link only r, so the additional record of a volatile access has to be linked here.
    LinkReference(x);
    rec = SsaRec(r);
    rec[ssaw::FLAGS] = f | SSA_DEF;
    return;
  }
  if (text) {
    uint32_t n = AliasRefs(text, v, r, f, 0);
    rec = SsaRec(r);
    if (n > 0) {
      // The alias count is stored only if there are aliases, and the flag joins f before f is
      // written to the record below.
      rec[ssaw::ARITY] = n;
      f |= SSA_HAS_ALIAS;
    }
  }
  rec[ssaw::VAR] = v;
  rec[ssaw::FLAGS] = f;
}
