// Format specifiers, FORMAT statements and variable format expressions:
// the five-word format block "__qrlFMT_ARGS" given to "_qvfBeginIO", the
// DECLARE statements of FORMAT statements, the internal functions that
// evaluate variable format expressions, and the format errors of constant
// formats.
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genio.h"
#include "hilgen/genunit.h"
#include "lexer/fmterr.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/nodes.h"
#include "runtime/fmt/qvffmt.h"
#include "sema/entity.h"
#include "support/options.h"

namespace {

// The DECLARE statement of each FORMAT label of the unit.
std::unordered_map<int32_t, uint32_t> format_declares;

// The bits of the language level are tested in a fixed order and the first match decides: 257
// gives only the F77 flag, 3 gives both F90 flags, and 2 gives F90STD alone. With none of these
// bits set, no standard is passed to the encoder.
int encoder_flags() {
  int flags = QVF_FMT_ENCODE;
  if (file_options.qcount.value) flags |= QVF_FMT_QCOUNT;
  int32_t level = file_options.langlvl.value;
  if (level & 256)
    flags |= QVF_FMT_F77STD;
  else if (level & 1)
    flags |= QVF_FMT_F90STD | QVF_FMT_F90PURE;
  else if (level & 2)
    flags |= QVF_FMT_F90STD;
  return flags;
}

HilTextId char_lval(HilDictId lit) {
  HilTextId r = NewLVal(lit);
  // The literal's address is typed as a character scalar here, whatever type and rank its entry
  // carries.
  tx_set_type(r, DT_FORTRAN_CHARACTER, 0);
  return r;
}

// The literal of a constant format: its text under f77stdio, else the
// encoded text (ended by a zero byte, as the run-time library reads it).
HilDictId format_literal(const char* text, int32_t length) {
  if (file_options.asti_f77stdio.value)
    return hilCreateLiteral(DT_FORTRAN_CHARACTER, static_cast<uint32_t>(length), HilNameId(), text);
  int count = 0, enc_len = 0;
  QvfFmtItem* items = nullptr;
  char* enc = nullptr;
  // Errors are reported through FmtErrorCallback while the text is encoded. io_state.fmt_node must
  // be set before this call, because the callback takes the source position from it.
  if (!QvfEncodeFmt(text, length, encoder_flags(), FmtErrorCallback, &count, &items, &enc, &enc_len)) {
    enc = nullptr;
    enc_len = 0;
  }
  // When encoding fails the literal is just "@" and a zero byte, 2 bytes in all, so the caller
  // still gets a literal to put in the block. The bytes are copied here, before QvfFreeFmt
  // releases the encoder's buffer.
  std::string bytes = enc ? std::string(enc, static_cast<size_t>(enc_len)) : std::string("@");
  bytes.push_back('\0');
  QvfFreeFmt(items, enc);
  return hilCreateLiteral(DT_FORTRAN_CHARACTER, static_cast<uint32_t>(bytes.size()), HilNameId(), bytes.data());
}

// The format block of a literal: text form (f77stdio) or encoded form.
HilTextId literal_block(HilDictId lit, HilStmtId* getstack, HilTextId table) {
  // Word 1 is 1 in both forms. The text form puts the address in word 2 and the length in word 3,
  // and ends there. The encoded form has 0 in word 2, the address in word 3, a frame address or 0
  // in word 4, and the table of expression functions or 0 in word 5.
  IoBlock b = IoBlockDesc("__qrlFMT_ARGS", 5);
  StoreIoElement(b, 1, NewIntImmediate(1));
  if (file_options.asti_f77stdio.value) {
    StoreIoElement(b, 2, char_lval(lit));
    StoreIoElement(b, 3, NewIntImmediate(static_cast<int32_t>(hilDict(lit.raw())->DictSize)));
    return b.chain;
  }
  StoreIoElement(b, 2, NewIntImmediate(0));
  StoreIoElement(b, 3, char_lval(lit));
  if (getstack) {
    HilDictId gs = IoRuntimeRoutine("__getstack", 0, 14);
    HilTextId call = hilCreateText(1, OP_CALL);
    tx_set(call, OPX_VAR, gs);
    tx_set_type(call, DT_LONG_INTEGER, 0);
    // The frame address is stored by the statement the caller places.
    HilTextId el = NewTextAt(1, OP_L_SUBSCRIPT, 0);
    tx_set(el, OPX_VAR, b.var);
    tx_set(el, OPX_FIRST, NewIntImmediate(4));
    tx_set_type(el, DT_LONG_INTEGER, 0);
    HilTextId store = hilCreateText(0, OP_ASSIGN);
    tx_set(store, 0, el);
    tx_set(store, 1, call);
    tx_set_type(store, DT_LONG_INTEGER, 0);
    *getstack = IoEval(store);
  } else {
    StoreIoElement(b, 4, NewIntImmediate(0));
  }
  StoreIoElement(b, 5, table ? table : NewIntImmediate(0));
  return b.chain;
}

// The text-form block of a CHARACTER expression format.
HilTextId expr_block(int32_t node) {
  // Only the first three words are stored, as in the text form of literal_block, with the length
  // worked out by ItemByteCount since it need not be constant.
  IoBlock b = IoBlockDesc("__qrlFMT_ARGS", 5);
  StoreIoElement(b, 1, NewIntImmediate(1));
  HilTextId ref = ExprAstToHilRef(node);
  uint32_t cls = 0;
  HilTextId len = ItemByteCount(node, &cls);
  StoreIoElement(b, 2, ref);
  StoreIoElement(b, 3, len);
  return b.chain;
}

// One internal function returning a variable format expression.
HilStmtId vfe_procedure(int32_t expr, HilDictId* fn_out) {
  // Builds a complete function whose statements run from enter through the evaluation and the
  // return to the end. It takes one dummy argument, "#SP", and its result variable bears the
  // function's own name.
  HilDictId fn = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_STATIC, "#IO_FMT_EVAL");
  uint32_t desc = hilCreateProcDesc(1).raw();
  hil_var(fn)->Descriptor = desc;
  hil_proc_desc(desc)->Flags |=
      HP_HAS_PROTOTYPE | HP_HAS_VARIABLE_FMT | HP_IS_FUNCTION | HP_IS_NOT_RECURSIVE | HP_IS_INTERNAL;
  HilDictId sp = hilCreateVarInOwner(DT_LONG_INTEGER, 0, 4, CLASS_DUMMY_ARG, "#SP", fn, HilDictId());
  hil_var(sp)->Flags &= ~HV_IsCompilerTemp;
  hilArgList(hil_proc_desc(desc))[0].Argument = sp.raw();
  hilArgList(hil_proc_desc(desc))[0].Flags |= HA_INTENT_IN;
  HilDictId result = hilCreateVarInOwner(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, hilName(hil_var(fn)->Name), fn, HilDictId());
  // Ties the result to the function, the same link through which OperationToHil finds a call's
  // result type.
  hil_var(fn)->ShadowVar = result.raw();
  gen_unit.iproc_count++;
  HilStmtId enter = hilCreateEnterStmt(SRC_KIND_F_INTERNAL_FUNCTION, fn);
  // The expression is converted to 260 to match the long integer result variable.
  HilTextId value = ExprAstToHilFlags(expr, 260);
  HilStmtId eval = IoEval(NewAssign(NewLVal(result), value));
  SetStmtLocSpan(eval, 0);
  HilStmtId ret = hilCreateExitStmt(SRC_KIND_F_RETURN, EXIT_KIND_RETURN, enter);
  reinterpret_cast<HilExitStmt*>(hilStmt(ret.raw()))->EndExpr = NewRVal(result).raw();
  HilStmtId end = hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, enter);
  hilLinkStmts(enter, eval);
  hilLinkStmts(eval, ret);
  hilLinkStmts(ret, end);
  *fn_out = fn;
  return enter;
}

}  // namespace

// Turns an offset within the format text into a source position. With no node, or a node of
// another kind than the two below, the error is reported at NO_POS. It returns 1 in every case.
int FmtErrorCallback(int code, int item, int offset, int ch, int start, int d, int e) {
  SRC_POS pos = NO_POS;
  int32_t node = io_state.fmt_node;
  int32_t token = 0;
  if (node) {
    int k = ast_kind(node);
    // Expression nodes carry their token in cell 3; others a span.
    token = (k == AST_CHAR_LITERAL || k == AST_NAME) ? ast_f(node, 3) : 0;
  }
  if (token) {
    SRC_POS tp = lex_tokens[token].pos;
    uint32_t line = pos_line(tp.start);
    // The extra 1 steps over the opening quote of a literal: for one that starts in column 7,
    // offset 4 gives column 12.
    int64_t col = static_cast<int64_t>(pos_column(tp.start)) + offset + 1;
    // The column stays within its byte: it never carries into the line.
    if (col > 255) col = 255;
    if (col < 0) col = 0;
    pos.file = tp.file;
    pos.start = pos.end = make_pos(line, static_cast<uint32_t>(col));
  }
  report_fmt_error(pos, code, item, offset, ch, start, d, e);
  return 1;
}

// Leaves its result in io_state: fmt_kind is 1 for a star, which needs no block, and 3 for
// everything else, with the block or its address in fmt.
void FormatSpecToHil(int32_t node) {
  if (ast_kind(node) == AST_STAR) {
    io_state.fmt_kind = 1;
    return;
  }
  io_state.fmt_kind = 3;
  switch (ast_kind(node)) {
    case AST_LABEL: {
      EntityId le = ast_symref(node);
      if (!le) break;
      if (file_options.asti_f77stdio.value) {
        // The text form is rebuilt from the text kept in the label's DECLARE statement.
        // FormatStmtsToHil must therefore have run for the unit before its I/O statements are
        // translated.
        auto it = format_declares.find(le.v);
        if (it != format_declares.end()) {
          HilDictId text(hilTail(reinterpret_cast<HilDeclareStmt*>(hilStmt(it->second)))[0]);
          io_state.fmt = literal_block(text, nullptr, HilTextId());
          return;
        }
      }
      uint32_t chain = static_cast<uint32_t>(sym_word(le, label_f::tx_stmt));
      // The chain kept with the label serves every statement that names it, so each one gets its
      // own copy of the tree. A label without a chain gives 0.
      io_state.fmt = chain ? hilCopyTextTree(HilTextId(chain)) : NewIntImmediate(0);
      return;
    }
    case AST_CHAR_LITERAL: {
      io_state.fmt_node = node;
      HilDictId lit(static_cast<uint32_t>(gen_const_literal(ast_symref(node))));
      HilDict* d = hilDict(lit.raw());
      const char* text = d ? reinterpret_cast<const char*>(hilLitValue(reinterpret_cast<HilLiteral*>(d))) : "";
      // The text is copied by its stored length before format_literal creates a new entry, so it
      // depends neither on a closing zero byte nor on d staying in place.
      std::string copy(text, d ? d->DictSize : 0);
      HilDictId f = format_literal(copy.data(), static_cast<int32_t>(copy.size()));
      io_state.fmt = literal_block(f, nullptr, HilTextId());
      return;
    }
    default: break;
  }
  int32_t tk = ast_type_kind(node);
  // Any scalar name of type 1 is taken this way, and its value is brought to 260 whatever its
  // kind.
  if (ast_kind(node) == AST_NAME && (tk >> 8) == 1 && ast_rank(node) == 0) {
    // A variable given a FORMAT label by ASSIGN holds the block address.
    io_state.fmt = ExprAstToHilFlags(node, 260);
    return;
  }
  io_state.fmt = expr_block(node);
}

// Returns the DECLARE statements in source order and stores in each label the block that
// FormatSpecToHil later copies. first_fn receives the first expression function and init the
// statements that fill frame words and address tables. The label map is cleared first, so it holds
// the labels of one unit only.
StmtList FormatStmtsToHil(int32_t list, int32_t* first_fn, StmtList* init) {
  format_declares.clear();
  if (first_fn) *first_fn = 0;
  if (init) *init = {};
  StmtList out, table_stores;
  HilStmtId last_enter{};
  ast_list_walk(list, [&](int32_t stmt) {
    if (ast_kind(stmt) != AST_FORMAT_STMT) return;
    int32_t label = ast_f(stmt, AF_format_stmt_ast_label);
    int32_t items = ast_f(stmt, AF_format_stmt_ast_format_items);
    HilStmtId decl = hilCreateDeclareStmt(SRC_KIND_F_DECLARE, DECLARE_KIND_FORMAT, 2);
    SetStmtLocSpan(decl, ast_f(stmt, AF_format_stmt_ast_span));
    int32_t ltok = label ? ast_f(label, AF_label_ast_token) : 0;
    reinterpret_cast<HilDeclareStmt*>(hilStmt(decl.raw()))->Label = ltok ? hilCreateName(token_text(ltok)).raw() : 0;
    uint32_t text = static_cast<uint32_t>(gen_const_literal(ast_symref(items)));
    hilTail(reinterpret_cast<HilDeclareStmt*>(hilStmt(decl.raw())))[0] = text;
    io_state.fmt_node = items;
    // The encoded text first, then the variable format expressions.
    std::vector<int32_t> exprs;
    ast_list_walk(ast_f(stmt, AF_format_stmt_ast_expr_list), [&](int32_t e) { exprs.push_back(e); });
    // The encoded text as the lexer stored it for the statement (the
    // lexeme, from its "@" mark), ended by the zero byte the run-time
    // library reads up to.
    uint32_t encoded = 0;
    if (!exprs.empty()) {
      int32_t tok = ast_f(exprs[0], AF_literal_ast_token);
      if (tok > 0) {
        std::string bytes(token_text(tok), lexeme_length(lex_tokens[tok].text));
        bytes.push_back('\0');
        encoded = hilCreateLiteral(DT_FORTRAN_CHARACTER, static_cast<uint32_t>(bytes.size()), HilNameId(), bytes.data()).raw();
      }
    }
    HilTextId table{};
    StmtList stores;
    // The first entry is the encoded text, so a list of 3 means 2 expressions and a table of 2
    // addresses.
    if (exprs.size() > 1) {
      int32_t n = static_cast<int32_t>(exprs.size() - 1);
      IoBlock t = IoBlockDesc("__qrlIO_ADDR", n);
      for (int32_t j = 1; j <= n; ++j) {
        HilDictId fn{};
        HilStmtId enter = vfe_procedure(exprs[static_cast<size_t>(j)], &fn);
        // last_enter outlives the single FORMAT statement, so the functions of all of them form
        // one sibling chain, and only the first is reported through first_fn.
        if (last_enter)
          reinterpret_cast<HilEnterStmt*>(hilStmt(last_enter.raw()))->SiblingProc = enter.raw();
        else if (first_fn)
          *first_fn = static_cast<int32_t>(enter.raw());
        last_enter = enter;
        // The stores are collected apart from the table's chain, so they go into init and are not
        // repeated in every copy of the format block.
        HilTextId el = NewTextAt(1, OP_L_SUBSCRIPT, 0);
        tx_set(el, OPX_VAR, t.var);
        tx_set(el, OPX_FIRST, NewIntImmediate(j));
        tx_set_type(el, DT_LONG_INTEGER, 0);
        HilTextId addr = NewLVal(fn);
        HilTextId store = hilCreateText(0, OP_ASSIGN);
        tx_set(store, 0, el);
        tx_set(store, 1, addr);
        tx_set_type(store, DT_LONG_INTEGER, 0);
        stores = StmtListAppend(stores, IoEval(store));
      }
      table = t.chain;
    }
    hilTail(reinterpret_cast<HilDeclareStmt*>(hilStmt(decl.raw())))[1] = encoded;
    HilStmtId getstack{};
    HilTextId chain{};
    // Without an encoded text, which comes only with an expression list, the block is made from
    // the literal itself. The frame address is asked for only when there are expression functions
    // to call.
    if (file_options.asti_f77stdio.value || !encoded)
      chain = literal_block(HilDictId(text), nullptr, HilTextId());
    else
      chain = literal_block(HilDictId(encoded), exprs.size() > 1 ? &getstack : nullptr, table);
    if (getstack && init) *init = StmtListAppend(*init, getstack);
    table_stores = StmtListConcat(table_stores, stores);
    EntityId le = label ? ast_symref(label) : EntityId(0);
    if (le) {
      sym_word(le, label_f::tx_stmt) = static_cast<int32_t>(chain.raw());
      format_declares[le.v] = decl.raw();
    }
    out = StmtListAppend(out, decl);
  });
  // The table stores follow the frame address stores of all the statements.
  if (init) *init = StmtListConcat(*init, table_stores);
  // Cleared so that a later format error is not placed at the last FORMAT statement.
  io_state.fmt_node = 0;
  return out;
}
