// I/O statements and the run-time I/O protocol: a data-transfer statement
// becomes "_qvfBeginIO", one call per item and "_qvfEndIO"; OPEN, CLOSE,
// INQUIRE and the positioning statements one "_qvfIOCmd"; ERR=, END= and
// EOR= become branches on the return code of the last call.
#include <string>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genio.h"
#include "hilgen/genunit.h"
#include "hil/scutil.h"
#include "runtime/io/qvfspec.h"
#include "sema/entity.h"
#include "sema/expr/query.h"
#include "sema/stmt/io.h"
#include "support/options.h"

// Turns Fortran I/O statements into statement lists that call the run-time library. A data
// transfer resets io_state, fills it from the control specifiers, then emits the begin call, the
// item calls, the end call and the label branches; OPEN, CLOSE, the positioning statements and
// plain INQUIRE share one path that emits a single command call. io_state is global: the specifier
// walk writes it and the item builders and IoBranches read it later, so one statement must be
// finished before the next begins. At run time two static variables link the calls, one holding
// the handle and one the latest return code.
IoState io_state;

namespace {

constexpr uint32_t F_ADVANCE_NO = 0x100, F_ERR = 0x20000000, F_END = 0x40000000, F_EOR = 0x80000000u;

HilDictId current_proc() {
  HilStmtId enter = CurrentScopeEnter();
  HilStmt* s = hilStmt(enter.raw());
  // A scope that was not opened by an ENTER statement falls back to the outermost procedure.
  if (s && s->STMT_KIND == STMT_KIND_ENTER) return HilDictId(reinterpret_cast<HilEnterStmt*>(s)->Name);
  return HilDictId(hilComP->OutermostProc);
}

// The operand count is fixed when the node is created, so it comes from args.size(). A null id in
// args stays an empty operand; io_command relies on this for a missing unit.
HilTextId call_of(HilDictId routine, const std::vector<HilTextId>& args) {
  HilTextId c = hilCreateText(static_cast<uint32_t>(args.size()), OP_CALL);
  tx_set(c, OPX_VAR, routine);
  for (size_t i = 0; i < args.size(); ++i) tx_set(c, OPX_FIRST + static_cast<int>(i), args[i]);
  tx_set_type(c, DT_LONG_INTEGER, 0);
  return c;
}

// A type_kind keeps the type above the low byte and the kind in it, so CHARACTER of kind 1 is
// 0x501 and the shift gives 5. Node 0, an absent expression, is not CHARACTER.
bool is_char(int32_t node) { return node && (ast_type_kind(node) >> 8) == 5; }

// A CHARACTER literal value of a specifier, coded at compile time; -1 when
// the value is not a constant.
int32_t coded_spec_value(int32_t expr) {
  std::string text;
  if (!io_spec_char_value(expr, text)) return -1;
  // The mask keeps the result within 0 to 65535, so no coded value can be taken for the -1 above.
  return QvfSpecValue(text.data(), static_cast<int32_t>(text.size())) & 0xffff;
}

// One specifier entry (code, address or 0, length or value).
struct SpecEntry {
  int32_t code;
  HilTextId second{}, third{};
};

// A value known at compile time goes into third with second left 0. Otherwise second holds the
// operand and third its length if it is CHARACTER, else 0. A coded specifier whose value is not
// constant drops through to the second form, leaving the text to be interpreted at run time.
SpecEntry spec_entry(int32_t code, bool coded, int32_t expr, bool by_value) {
  SpecEntry e{code, NewIntImmediate(0), NewIntImmediate(0)};
  if (coded) {
    int32_t v = coded_spec_value(expr);
    if (v >= 0) {
      e.third = NewIntImmediate(v);
      return e;
    }
  }
  HilTextId item = by_value ? ExprAstToHilValue(expr) : ExprAstToHilRef(expr);
  if (tx_opcode(item) == OP_IMMEDIATE) {
    e.third = item;
    return e;
  }
  // Rank 0 makes this a plain address, so an array reference is not treated as one that needs its
  // descriptor.
  if (tx_opcode(item) == OP_L_VAL) tx_set_type(item, tx_type(item), 0);
  e.second = item;
  if (tx_type(item) == DT_FORTRAN_CHARACTER) {
    // A negative length means it is not known at compile time. The LEN call then gets a newly
    // built reference, so its tree is not shared with e.second.
    int32_t len = SemExpGetLen(NodeId::from_word(expr));
    e.third = len >= 0 ? NewIntImmediate(len) : NewLenCall(ExprAstToHilRef(expr));
  }
  return e;
}

HilTextId spec_array(const std::vector<SpecEntry>& entries) {
  if (entries.empty()) return NewIntImmediate(0);
  int32_t n = static_cast<int32_t>(entries.size());
  // Two header words, 1 and the entry count, come before three words per entry. With two entries
  // the block has 3 * 2 + 2 = 8 elements: the first entry fills 3 to 5 and the second 6 to 8.
  IoBlock b = IoBlockDesc("__qrlIOSPEC", 3 * n + 2);
  StoreIoElement(b, 1, NewIntImmediate(1));
  StoreIoElement(b, 2, NewIntImmediate(n));
  int32_t i = 3;
  for (const SpecEntry& e : entries) {
    StoreIoElement(b, i++, NewIntImmediate(e.code));
    StoreIoElement(b, i++, e.second);
    StoreIoElement(b, i++, e.third);
  }
  return b.chain;
}

// Builds the three words that stand for an internal file: address, total bytes and record length.
// A whole CHARACTER(10) array of 5 elements gives 50 and 10. For a section both lengths are left
// to the run time, the total as an empty element and the record length as 0.
HilTextId internal_unit(int32_t unit) {
  IoBlock b = IoBlockDesc("__qrlINTERNAL_UNIT", 3);
  HilTextId ref = ExprAstToHilRef(unit);
  bool whole = !ScMayBeNonContiguous(ref) && !HasSection(ref);
  // ItemByteCount needs somewhere to put its array bit; the bit is not used here.
  uint32_t cls = 0;
  HilTextId total = whole ? ItemByteCount(unit, &cls) : NewIntImmediate(0);
  HilTextId rec = whole ? ItemCharLength(unit) : NewIntImmediate(0);
  // A whole variable is passed as a bare address. A section keeps its rank, because its descriptor
  // is still needed.
  if (whole) tx_set_type(ref, tx_type(ref), 0);
  // A section: the first element's address, then the section's
  // descriptor, which Code Augmentation makes into the empty element.
  StoreIoElement(b, 1, ref);
  if (whole) StoreIoElement(b, 2, total ? total : NewIntImmediate(0));
  else StoreIoElement(b, 2, HilTextId(), true);
  StoreIoElement(b, 3, rec ? rec : NewIntImmediate(0));
  return b.chain;
}

// Packs the compile options into the low bits of the flags word of the begin call. Bit 0x100 must
// stay free here, since F_ADVANCE_NO is combined into the same word.
uint32_t runtime_flags() {
  uint32_t f = 0;
  if (file_options.qcount.value) f |= 0x1;
  if (file_options.mbcs.value) f |= 0x2;
  if (file_options.escape.value) f |= 0x4;
  if (file_options.intlog.value) f |= 0x8;
  if (file_options.qvf77_oldboz.value) f |= 0x20;
  // This bit is inverted: it is set when the option is off.
  if (!file_options.qvf77_leadzero.value) f |= 0x40;
  if (file_options.qvf77_gedit77.value) f |= 0x80;
  if (file_options.mixed.value) f |= 0x200;
  return f;
}

void reset_state(int direction) {
  // Replacing the whole state clears the labels, operands and flags of the statement before.
  // Without this an old ERR= label would still produce a branch here.
  io_state = IoState();
  io_state.direction = direction;
}

bool is_constant_no(int32_t expr) {
  std::string text;
  return io_spec_char_value(expr, text) && text == "NO";
}

// Fills io_state from the control list. Specifiers that have their own operand or flag in the
// begin call go straight to a field; ADVANCE=, NUM= and SIZE= are collected as entries and become
// one block at the end.
void transfer_control_specs(int32_t list, int default_unit) {
  std::vector<SpecEntry> entries;
  ast_list_walk(list, [&](int32_t spec) {
    int32_t kind = ast_kind(spec), x = ast_f(spec, 1);
    switch (kind) {
      case AST_UNIT:
        if (ast_kind(x) == AST_STAR) {
          io_state.unit = NewIntImmediate(default_unit);
        } else if (is_char(x)) {
          // A CHARACTER unit is an internal file. The flag is kept apart from the unit operand
          // because data_transfer also needs it for the mode word.
          io_state.internal = true;
          io_state.unit = internal_unit(x);
        } else {
          // 260 is 0x104, a type_kind of type 1 and kind 4, so the unit number is converted to
          // INTEGER*4 whatever its own kind.
          io_state.unit = ExprAstToHilFlags(x, 260);
        }
        break;
      case AST_FMT:
      case AST_FMT_OR_NML: {
        // The format position may also hold a namelist group name, and the kind of the symbol
        // decides which it is. Anything else, including a name that is not a group, is handled as
        // a format.
        EntityId e = ast_kind(x) == AST_NAME ? ast_symref(x) : EntityId(0);
        if (e && entity_kind(e) == NAMELIST_KIND) {
          io_state.fmt_kind = 2;
          io_state.fmt = NamelistTable(HilDictId(static_cast<uint32_t>(gen_namelist(e, gen_default_class()))));
        } else {
          FormatSpecToHil(x);
        }
        break;
      }
      case AST_NML: {
        EntityId e = ast_symref(x);
        io_state.fmt_kind = 2;
        if (e) io_state.fmt = NamelistTable(HilDictId(static_cast<uint32_t>(gen_namelist(e, gen_default_class()))));
        break;
      }
      case AST_IOSTAT: io_state.iostat = ExprAstToHilRef(x); break;
      case AST_REC:
        io_state.rec = ExprAstToHilFlags(x, 260);
        io_state.has_rec = true;
        break;
      // The flag tells the run time that the statement has this label, while the label itself is
      // used by IoBranches. The two must be set together, here and for END= and EOR=.
      case AST_ERR: io_state.err = LabelStmtOf(x); io_state.flags |= F_ERR; break;
      case AST_END: io_state.end = LabelStmtOf(x); io_state.flags |= F_END; break;
      case AST_EOR: io_state.eor = LabelStmtOf(x); io_state.flags |= F_EOR; break;
      case AST_ADVANCE:
        // A constant NO becomes a flag bit and needs no entry. Other values, constant or not, are
        // passed as entry 3.
        if (is_constant_no(x))
          io_state.flags |= F_ADVANCE_NO;
        else
          entries.push_back(spec_entry(3, true, x, false));
        break;
      case AST_NUM: entries.push_back(spec_entry(32, false, x, false)); break;
      case AST_SIZE: entries.push_back(spec_entry(47, false, x, false)); break;
      default: break;
    }
  });
  io_state.spec = spec_array(entries);
  // Reached with no unit when the control list names none; it then means the same as an asterisk.
  if (!io_state.unit) io_state.unit = NewIntImmediate(default_unit);
}

StmtList data_transfer(int32_t node, int direction, int default_unit, int32_t items) {
  reset_state(direction);
  StmtList out = LabelStmtList(ast_f(node, 1));
  transfer_control_specs(ast_f(node, 2), default_unit);
  // An absent specifier is passed as 0 so that the begin call has all seven operands filled.
  if (!io_state.iostat) io_state.iostat = NewIntImmediate(0);
  if (!io_state.rec) io_state.rec = NewIntImmediate(0);
  if (!io_state.fmt) io_state.fmt = NewIntImmediate(0);
  // The mode word has the format kind in its low bits, the direction from bit 8, and one bit each
  // for REC= and an internal file. A formatted WRITE to an internal file gives 0x100 + 3 +
  // 0x800000 = 0x800103.
  uint32_t mode = static_cast<uint32_t>(direction) << 8 | static_cast<uint32_t>(io_state.fmt_kind) |
                  (io_state.has_rec ? 0x10000u : 0) | (io_state.internal ? 0x800000u : 0);
  io_state.flags |= runtime_flags();
  HilDictId begin = IoRuntimeRoutine("_qvfBeginIO", 7, 0);
  NoteDefinedVars(io_state.unit);
  NoteDefinedVars(io_state.spec);
  NoteDefinedVars(io_state.iostat);
  NoteDefinedVars(io_state.fmt);
  HilTextId call = call_of(begin, {io_state.unit, NewIntImmediate(static_cast<int32_t>(mode)), io_state.spec,
                                   NewIntImmediate(static_cast<int32_t>(io_state.flags)), io_state.iostat,
                                   io_state.rec, io_state.fmt});
  // The begin call stores the handle, not a return code. It must come before the item calls, which
  // pass that handle on.
  HilStmtId s = IoEval(IoResultAssign(call, 1));
  int32_t span = ast_f(node, items ? 4 : 4);
  SetStmtLocSpan(s, span);
  out = StmtListAppend(out, s);
  // A namelist transfer has no item calls, since the table in fmt already describes the group's
  // members.
  if (io_state.fmt_kind != 2) out = StmtListConcat(out, IoListToHil(items));
  HilDictId endio = IoRuntimeRoutine("_qvfEndIO", 1, 12);
  HilStmtId e = IoEval(IoResultAssign(call_of(endio, {HandleRVal()}), 0));
  SetStmtLocSpan(e, span);
  out = StmtListAppend(out, e);
  // The branches follow the end call, so the transfer is closed before control can leave for a
  // label. They test the code stored by that call.
  return StmtListConcat(out, IoBranches());
}

struct AuxCode {
  int32_t kind, aux, inquire;
  // Applies outside INQUIRE: the value is a keyword that can be turned into a number at compile
  // time. In INQUIRE the same specifier names a variable that receives the answer.
  bool coded;
};
// The run-time codes of the specifiers of OPEN, CLOSE, the positioning
// statements (aux) and INQUIRE; 0 where the statement has none.
const AuxCode aux_codes[] = {
    {AST_ACCESS, 1, 1, true},      {AST_ACTION, 2, 2, true},   {AST_BLANK, 7, 7, true},
    {AST_DELIM, 10, 10, true},     {AST_DIRECT, 0, 11, false}, {AST_EXIST, 0, 15, false},
    {AST_FILE_SPEC, 16, 16, false}, {AST_FORM, 18, 18, true},  {AST_FORMATTED, 0, 19, false},
    {AST_IO_NAME_SPEC, 0, 22, false}, {AST_NAMED, 0, 23, false}, {AST_NEXTREC, 0, 26, false},
    {AST_NUMBER, 0, 33, false},    {AST_OPENED, 0, 35, false}, {AST_PAD, 36, 36, true},
    {AST_POSITION, 37, 37, true},  {AST_READ, 0, 39, false},   {AST_READWRITE, 0, 40, false},
    {AST_RECL, 42, 42, true},      {AST_SEQUENTIAL, 0, 46, false}, {AST_STATUS, 48, 0, true},
    {AST_UNFORMATTED, 0, 49, false}, {AST_WRITE, 0, 52, false},
};

// The common path of the single-call statements. inquire selects the code column and makes the
// operands go by reference, since the run time stores results into them.
StmtList io_command(int32_t node, int32_t command, bool inquire) {
  reset_state(0);
  StmtList out = LabelStmtList(ast_f(node, 1));
  std::vector<SpecEntry> entries;
  ast_list_walk(ast_f(node, 2), [&](int32_t spec) {
    int32_t kind = ast_kind(spec), x = ast_f(spec, 1);
    switch (kind) {
      case AST_UNIT:
        io_state.unit = ExprAstToHilFlags(x, 260);
        // This bit separates a real UNIT= from the 0 filled in below when INQUIRE has none. The
        // option bits of runtime_flags() are not added on this path, so 0x1 has no second meaning.
        if (inquire) io_state.flags |= 0x1;
        return;
      case AST_IOSTAT: io_state.iostat = ExprAstToHilRef(x); return;
      case AST_ERR: io_state.err = LabelStmtOf(x); io_state.flags |= F_ERR; return;
      default: break;
    }
    for (const AuxCode& c : aux_codes) {
      if (c.kind != kind) continue;
      int32_t code = inquire ? c.inquire : c.aux;
      // A code of 0 means the specifier has no entry for this kind of statement, so it is dropped;
      // STATUS= in INQUIRE is one such case.
      if (!code) return;
      // RECL= holds an integer, so it is not coded as a keyword. It goes by value except in
      // INQUIRE, where it is a variable to be set.
      bool recl = kind == AST_RECL;
      entries.push_back(spec_entry(code, !inquire && c.coded && !recl, x, !inquire && recl));
      return;
    }
  });
  io_state.spec = spec_array(entries);
  if (!io_state.iostat) io_state.iostat = NewIntImmediate(0);
  // Without UNIT= no unit operand is passed.
  HilTextId unit = io_state.unit;
  if (!unit && inquire) unit = NewIntImmediate(0);
  HilDictId cmd = IoRuntimeRoutine("_qvfIOCmd", 5, 1);
  if (unit) NoteDefinedVars(unit);
  NoteDefinedVars(io_state.spec);
  NoteDefinedVars(io_state.iostat);
  HilTextId call = call_of(cmd, {unit, NewIntImmediate(command), io_state.spec,
                                 NewIntImmediate(static_cast<int32_t>(io_state.flags)), io_state.iostat});
  HilStmtId s = IoEval(IoResultAssign(call, 0));
  SetStmtLocSpan(s, ast_f(node, 3));
  out = StmtListAppend(out, s);
  return StmtListConcat(out, IoBranches());
}

}  // namespace

// ---------------------------------------------------------------------------
// Blocks and state variables.

IoBlock IoBlockDesc(const char* base, int32_t n) {
  // An INTEGER*4 array of n elements takes 4 * n bytes.
  HilDictId v = hilCreateTemp(DT_LONG_INTEGER, 1, static_cast<uint32_t>(4 * n), CLASS_AUTO, base);
  HilDescId d = hilCreateArrayDesc(static_cast<uint32_t>(4 * n), 1);
  HilArrayDesc* ad = hil_array_desc(d.raw());
  ad->Flags |= HD_IS_EXPLICIT_SHAPE;
  uint32_t lb = NewIntImmediate(1).raw(), ub = NewIntImmediate(n).raw(), ext = NewIntImmediate(n).raw();
  // The stride is 4 and the origin -4, so element i lies at 4 * i - 4 from the start: element 1 at
  // 0 and element 3 at 8.
  uint32_t mul = NewIntImmediate(4).raw(), vo = NewIntImmediate(-4).raw();
  ad = hil_array_desc(d.raw());
  hilBoundItems(ad)[0] = {lb, ub, mul, ext};
  ad->RelativeVO = vo;
  hil_var(v)->Descriptor = d.raw();
  HilDictId proc = current_proc();
  if (proc) hilSetOwner(v, proc, HilDictId());
  // The chain starts as the bare address of the block, and StoreIoElement puts the stores before
  // it.
  HilTextId chain = NewLVal(v);
  tx_set_type(chain, DT_LONG_INTEGER, 0);
  return {v, chain};
}

void StoreIoElement(IoBlock& b, int32_t i, HilTextId value, bool keep_empty) {
  HilTextId el = NewTextAt(1, OP_L_SUBSCRIPT, 0);
  tx_set(el, OPX_VAR, b.var);
  tx_set(el, OPX_FIRST, NewIntImmediate(i));
  tx_set_type(el, DT_LONG_INTEGER, 0);
  if (!value && !keep_empty) value = NewIntImmediate(0);
  // The run time can reach a variable through an address kept in the block, so the variable is
  // marked as a target. The test of the flag keeps target_count from counting the same variable
  // twice.
  if (value && tx_opcode(value) == OP_L_VAL) {
    uint32_t d = tx_op(value, OPX_VAR);
    if (HilVariable* v = hil_var(d); v && v->h.DictKind == DICT_KIND_VARIABLE && !(v->Flags & HV_IsTarget)) {
      v->Flags |= HV_IsTarget;
      gen_unit.target_count++;
    }
  }
  HilTextId store = hilCreateText(0, OP_ASSIGN);
  tx_set(store, 0, el);
  tx_set(store, 1, value);
  tx_set_type(store, DT_LONG_INTEGER, 0);
  // The new store goes in front, so the value of the chain stays the block's address. After
  // storing elements 1 and 2 the chain is store 2, store 1, address, and using it as an operand
  // fills the block first.
  b.chain = NewIoComma(store, b.chain);
}

HilTextId NewIoComma(HilTextId store, HilTextId chain) { return NewComma(store, chain); }

// Looks the variable up by name and creates it on first use, so the code that sets a handle or
// return code and the code that reads it share one variable.
HilDictId IoStateVar(const char* name) {
  HilDictId v = hilFindVar(name);
  if (v) return v;
  v = hilCreateProcVar(hilCreateName(name));
  hil_var(v)->h.DictType = DT_LONG_INTEGER;
  hil_var(v)->h.DictSize = 4;
  hil_var(v)->CLASS = CLASS_STATIC;
  return v;
}

HilTextId HandleRVal() {
  HilTextId r = NewRVal(IoStateVar("__qrlHIOC_1"));
  tx_set_type(r, DT_LONG_INTEGER, 0);
  return r;
}

HilTextId IoResultAssign(HilTextId call, int which) {
  HilTextId l = NewLVal(IoStateVar(which ? "__qrlHIOC_1" : "__qrlIO_RETURN_CODE_1"));
  tx_set_type(l, DT_LONG_INTEGER, 0);
  HilTextId a = NewAssign(l, call);
  tx_set_type(a, DT_LONG_INTEGER, 0);
  return a;
}

HilStmtId IoEval(HilTextId expr) { return hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, expr); }

// Builds one IF block per label present, each comparing the return code with 3 for ERR=, 1 for
// END= or 2 for EOR=. A READ with ERR= and END= tests 3 and then 1. With no labels the list is
// empty.
StmtList IoBranches() {
  StmtList out;
  struct Branch {
    HilStmtId label{};
    int32_t code;
  } branches[] = {{io_state.err, 3}, {io_state.end, 1}, {io_state.eor, 2}};
  for (const Branch& b : branches) {
    if (!b.label) continue;
    HilTextId rc = NewRVal(IoStateVar("__qrlIO_RETURN_CODE_1"));
    tx_set_type(rc, DT_LONG_INTEGER, 0);
    HilTextId eq = hilCreateText(0, OP_EQ);
    tx_set(eq, 0, rc);
    tx_set(eq, 1, NewIntImmediate(b.code));
    tx_set_type(eq, DT_LONG_LOGICAL, 0);
    HilStmtId flow = hilCreateFlowStmt(SRC_KIND_F_IF_BLOCK, eq, 1);
    HilStmtId go = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0);
    // The target of a GOTO is kept as the default statement of the flow node, so it needs no case
    // of its own.
    reinterpret_cast<HilFlowStmt*>(hilStmt(go.raw()))->DefaultStmt = b.label.raw();
    HilStmtId exit = hilCreateExitStmt(SRC_KIND_F_ENDIF, EXIT_KIND_LEAVE_FLOW, flow);
    // The block body is the GOTO followed by the exit that closes the IF; the single case below
    // points at the GOTO.
    hilLinkStmts(go, exit);
    auto* f = reinterpret_cast<HilFlowStmt*>(hilStmt(flow.raw()));
    f->Flags |= HF_IS_STRUCTURED;
    hilFlowCases(f)[0].CHOICE_KIND = CHOICE_KIND_EQ;
    hilFlowCases(f)[0].TargetStmt = go.raw();
    out = StmtListAppend(out, flow);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The statement builders.

StmtList ReadStmtToHil(int32_t node) { return data_transfer(node, 0, 5, ast_f(node, AF_read_stmt_ast_input_item_list)); }
StmtList WriteStmtToHil(int32_t node) {
  return data_transfer(node, 1, 6, ast_f(node, AF_write_stmt_ast_output_item_list));
}
// The second argument is the command code of _qvfIOCmd: 0 OPEN, 1 CLOSE, 2 INQUIRE, 3 BACKSPACE, 4
// REWIND and 5 ENDFILE.
StmtList OpenStmtToHil(int32_t node) { return io_command(node, 0, false); }
StmtList CloseStmtToHil(int32_t node) { return io_command(node, 1, false); }
StmtList BackspaceStmtToHil(int32_t node) { return io_command(node, 3, false); }
StmtList RewindStmtToHil(int32_t node) { return io_command(node, 4, false); }
StmtList EndfileStmtToHil(int32_t node) { return io_command(node, 5, false); }

// The IOLENGTH= form has its own node kind and makes no run-time I/O call; it assigns a computed
// byte length to the variable.
StmtList InquireStmtToHil(int32_t node) {
  if (ast_kind(node) != AST_INQUIRE_IO_STMT) return io_command(node, 2, true);
  StmtList out = LabelStmtList(ast_f(node, 1));
  HilTextId length{};
  // These statements must come before the assignment, because the length may read subtotals that
  // their loops add up.
  out = StmtListConcat(out, IolengthToHil(ast_f(node, AF_inquire_io_stmt_ast_output_item_list), &length));
  HilTextId target = ExprAstToHilRef(ast_f(node, AF_inquire_io_stmt_ast_expr));
  // An empty output list gives no length expression, and its length is 0.
  HilStmtId s = IoEval(NewAssign(target, length ? length : NewIntImmediate(0)));
  SetStmtLocSpan(s, ast_f(node, AF_inquire_io_stmt_ast_span));
  return StmtListAppend(out, s);
}
