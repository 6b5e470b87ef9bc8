// Program control calls: the STOP and PAUSE routine calls, the run-time
// routine entries they and the I/O translation use, and the main program's
// call of the exit routine.
#include <cstdio>
#include <cstring>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genstop.h"
#include "hilgen/genunit.h"

namespace {

constexpr uint16_t IN = HA_INTENT_IN, OUT = HA_INTENT_OUT, VAL = HA_PASS_BY_VALUE;

// The argument flags of each routine kind, seven words per kind.
uint16_t routine_arg_flags(int kind, uint32_t i) {
  static const uint16_t begin_io[7] = {IN | VAL, IN | VAL, IN, IN | VAL, OUT, IN | VAL, IN};
  static const uint16_t io_cmd[7] = {IN | VAL, IN | VAL, IN, IN | VAL, OUT, 0, 0};
  // Keeps the index inside the seven-word tables; further arguments get no flags.
  if (i >= 7) return 0;
  switch (kind) {
    case 0: return begin_io[i];
    case 1: return io_cmd[i];
    case 4:
    case 5:
    // Kinds 4 to 6 and 7 to 9 differ only in argument 1, which the routine writes in the first
    // group and reads in the second. In both it is not passed by value.
    case 6: return i == 0 ? IN | VAL : i == 1 ? OUT : IN | VAL;
    case 7:
    case 8:
    case 9: return i == 0 ? IN | VAL : i == 1 ? IN : IN | VAL;
    case 12: return i == 0 ? IN | VAL : 0;
    case 13: return i < 3 ? IN | VAL : 0;
    default: return 0;
  }
}

}  // namespace

// One placeholder variable, found by name after its first creation, serves as the Argument of
// every descriptor slot filled here.
HilDictId IoArgsShadow() {
  HilDictId s = hilFindVar("__qrlIO_args");
  if (s.raw()) return s;
  s = hilCreateProcVar(hilCreateName("__qrlIO_args"));
  hil_var(s)->CLASS = CLASS_SHADOW;
  return s;
}

// Entries are shared by name: nargs and kind shape the descriptor on the first request only, and a
// later request gets the existing entry whatever it passes. All uses of one name must therefore
// agree on both.
HilDictId IoRuntimeRoutine(const char* name, uint32_t nargs, int kind) {
  HilDictId r = hilFindVar(name);
  if (r.raw()) return r;
  r = hilCreateProcVar(hilCreateName(name));
  hil_var(r)->h.DictType = DT_NULL;
  hil_var(r)->CLASS = CLASS_EXT_REF;
  uint32_t desc = hilCreateProcDesc(nargs).raw();
  hil_var(r)->Descriptor = desc;
  uint32_t flags = HP_IS_IO_ROUTINE | HP_IS_FUNCTION | HP_IS_NOT_RECURSIVE;
  if (kind >= 4 && kind <= 9) flags |= HP_IS_IO_SIZE_NEEDED;
  if (kind == 6 || kind == 9) flags |= HP_IS_IO_LEN_NEEDED;
  hil_proc_desc(desc)->Flags |= flags;
  HilDictId args = IoArgsShadow();
  for (uint32_t i = 0; i < nargs; ++i) {
    HilProcArg& a = hilArgList(hil_proc_desc(desc))[i];
    a.Argument = args.raw();
    a.Flags |= routine_arg_flags(kind, i);
  }
  char rname[300];
  // The result variable is named after the routine, with a prefix that keeps the two apart in the
  // lookup by name, and is tied to it through Owner and ShadowVar.
  snprintf(rname, sizeof rname, "__qrl%s", name);
  HilDictId res = hilCreateProcVar(hilCreateName(rname));
  hil_var(res)->h.DictType = DT_LONG_INTEGER;
  hil_var(res)->h.DictSize = 4;
  hil_var(res)->CLASS = CLASS_SHADOW;
  hil_var(res)->Owner = r.raw();
  hil_var(r)->ShadowVar = res.raw();
  // Counts the routine and its result variable. The early return above keeps a repeated request
  // from counting them again.
  gen_unit.eproc_count += 2;
  return r;
}

// The three arguments tell the routine which form of code it has: 0, 0, 0 for none; text, length,
// 0 for a character operand; and 0, -1, value otherwise. So STOP 7 passes 0, -1, 7, and a
// four-character literal passes its text, 4, 0.
HilTextId StopPauseCall(int32_t code, const char* routine) {
  HilDictId r = IoRuntimeRoutine(routine, 3, 13);
  HilTextId a, b, c;
  if (!code) {
    a = NewIntImmediate(0);
    b = NewIntImmediate(0);
    c = NewIntImmediate(0);
  } else {
    HilTextId v = ExprAstToHilValue(code);
    if (tx_type(v) == DT_FORTRAN_CHARACTER && (tx_opcode(v) == OP_R_VAL || tx_opcode(v) == OP_L_VAL)) {
      uint32_t d = tx_op(v, OPX_VAR);
      // Built anew as OP_L_VAL whichever of the two opcodes v had, with the length taken from the
      // size of the dictionary entry.
      a = NewTextAt(0, OP_L_VAL, 0);
      tx_set(a, OPX_VAR, d);
      tx_set_type(a, DT_FORTRAN_CHARACTER, 0);
      b = NewIntImmediate(static_cast<int32_t>(hilDict(d)->DictSize));
      c = NewIntImmediate(0);
    } else {
      a = NewIntImmediate(0);
      b = NewIntImmediate(-1);
      c = ExprAstToHilFlags(code, 260);
    }
  }
  HilTextId t = hilCreateText(3, OP_CALL);
  tx_set(t, OPX_VAR, r);
  tx_set(t, OPX_FIRST, a);
  tx_set(t, OPX_FIRST + 1, b);
  tx_set(t, OPX_FIRST + 2, c);
  tx_set_type(t, DT_LONG_INTEGER, 0);
  return t;
}

// Creates the routine's entry on first use and finds it by name later. The call passes a literal 0
// and is typed DT_NULL to match the subroutine descriptor, so it is wrapped in a statement and
// yields no value.
HilStmtId ExitRoutineCall() {
  HilDictId r = hilFindVar("_qvfExit");
  if (!r.raw()) {
    HilDictId args = IoArgsShadow();
    r = hilCreateProcVar(hilCreateName("_qvfExit"));
    hil_var(r)->h.DictType = DT_NULL;
    hil_var(r)->CLASS = CLASS_EXT_REF;
    uint32_t desc = hilCreateProcDesc(1).raw();
    hil_var(r)->Descriptor = desc;
    hil_proc_desc(desc)->Flags |= HP_IS_IO_ROUTINE | HP_IS_SUBROUTINE | HP_IS_NOT_RECURSIVE;
    hilArgList(hil_proc_desc(desc))[0].Argument = args.raw();
    hilArgList(hil_proc_desc(desc))[0].Flags |= HA_INTENT_IN | HA_PASS_BY_VALUE;
  }
  int32_t zero = 0;
  uint32_t lit = hilFindOrCreateLiteral(DT_LONG_INTEGER, 4, HilNameId(0), &zero).raw();
  HilTextId v = hilCreateText(0, OP_R_VAL);
  tx_set(v, OPX_VAR, lit);
  tx_set_type(v, DT_LONG_INTEGER, 0);
  HilTextId call = hilCreateText(1, OP_CALL);
  tx_set(call, OPX_VAR, r);
  tx_set(call, OPX_FIRST, v);
  tx_set_type(call, DT_NULL, 0);
  return hilCreateEvalStmt(SRC_KIND_F_CALL, call);
}
