// The Fortran printer: statements, control flow, DATA and FORMAT, and I/O,
// both as I/O statements and as the run-time library calls that the
// unit's I/O becomes under asti_f77stdio.
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilforint.h"
#include "hil/hiltext.h"

namespace {

// The row's kind is ignored here and its word lands by position, which is why the order of the
// table matters.
const uint16_t kIOProps[IO_KIND_LAST] = {
#define HILFOR_IOPROP(kind, word) word,
#include "hil/hilforio.def"
#undef HILFOR_IOPROP
};
// The table lists the kinds in the order of the enumeration.
#define HILFOR_IOPROP(kind, word) static_assert(IO_KIND_##kind < IO_KIND_LAST);
#include "hil/hilforio.def"
#undef HILFOR_IOPROP

// IO_KIND_LAST and anything above it have no row and read as 0, so no property bit is set for
// them.
uint16_t io_prop(uint32_t kind) { return kind < IO_KIND_LAST ? kIOProps[kind] : 0; }

// How put_io_head reads the value word of a specifier: as an expression, as the number itself, as
// a LABEL statement, as the DECLARE statement of a FORMAT, or as a format expression where 0 means
// *. NML is refused.
enum SpecForm { EXPR, INT, LABEL, FORMAT, FMTEXPR, NML };
struct SpecRow {
  uint32_t keyword;
  const char* name;
  SpecForm form;
};
const SpecRow kSpecs[] = {
#define HILFOR_SPEC(kw, name, form) {IO_KEYWORD_##kw, name, form},
#include "hil/hilforspec.def"
#undef HILFOR_SPEC
};
const SpecRow* spec_row(uint32_t kw) {
  for (const SpecRow& r : kSpecs)
    if (r.keyword == kw) return &r;
  return nullptr;
}

const char* io_keyword(uint32_t src) {
  switch (src) {
#define HILFOR_IOKW(kind, text) \
  case SRC_KIND_F_##kind: return text;
#include "hil/hilforkw.def"
#undef HILFOR_IOKW
    default: return nullptr;
  }
}

HilStmt* st(uint32_t s) { return hilStmt(s); }
uint32_t next_of(uint32_t s) { return st(s) ? st(s)->StNext : 0; }
// The tail holds keyword and value pairs first, up to StartOfItemList, and then one expression per
// item up to SizeOfIOList.
uint32_t* io_words(uint32_t s) { return hilTail(stmt_as<HilIOStmt>(s)); }

void line_with(const char* text) {
  begin_line();
  put_str(text);
  end_line();
}
// One nesting level is two blanks. The calls need not pair up within one function: put_loop
// raises, and the "end do" printed by put_exit lowers again.
void raise() { hilfor.indent += 2; }
void lower() { hilfor.indent -= 2; }

// The number of statements a list may hold: more means a cycle.
uint32_t list_guard() { return hilfor.last[HIL_TABLE_ST] + 1; }

// Text operands of an item, fixed and counted.
template <class F>
void for_text_operands(uint32_t x, F f) {
  HilTextId id(x);
  uint32_t n = hilTxNumOpnds(id);
  for (uint32_t i = 0; i < n; ++i)
    if (hilTxOpndKind(id, (int32_t)i) == DATA_TYPE_TX_INDEX && opnd(x)[i]) f(opnd(x)[i]);
}

template <class F>
void post_order(uint32_t x, F f, int depth = 0) {
  // Operands are visited before the expression that uses them, which is the order of evaluation
  // that the comma routines depend on. The depth limit stops the walk on a cycle.
  if (!tx(x) || depth > 10000) return;
  for_text_operands(x, [&](uint32_t c) { post_order(c, f, depth + 1); });
  f(x);
}

// The variable an item refers to, directly or through a temporary.
uint32_t ref_var(uint32_t x) {
  // Looks through a few temporaries at most and gives 0 when what lies beneath is no variable or
  // subscript reference.
  for (int k = 0; k < 4 && tx(x); ++k) {
    uint32_t op = opcode_of(x);
    if (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) return opnd(x)[0];
    if (op != OP_L_TEMP && op != OP_R_TEMP) return 0;
    x = opnd(x)[0];
  }
  return 0;
}

const char* var_name(uint32_t d) {
  HilDict* e = hilDict(d);
  if (!e || e->DictKind != DICT_KIND_VARIABLE) return nullptr;
  return hilName(reinterpret_cast<HilVariable*>(e)->Name);
}

// The procedure a call item calls, when it is a run-time I/O routine.
const char* io_routine(uint32_t call) {
  if (opcode_of(call) != OP_CALL) return nullptr;
  uint32_t fn = opnd(call)[0];
  HilDesc* d = var_desc(fn, DESC_KIND_PROCEDURE);
  if (!d || !(reinterpret_cast<HilProcDesc*>(d)->Flags & HP_IS_IO_ROUTINE)) return nullptr;
  const char* n = var_name(fn);
  // An unnamed routine gives an empty string rather than null, because callers take null to mean
  // that this is no I/O call.
  return n ? n : "";
}

// Arguments count from 1 and start at operand 4, so argument 2 is operand 5. A number outside the
// call's count gives 0.
uint32_t call_arg(uint32_t call, uint32_t k) {
  if (k == 0 || k > opnd(call)[3]) return 0;
  return opnd(call)[4 + k - 1];
}

// Handles an assignment that stores the address of a character constant. The constant has no name
// to take the address of, so its bytes first go into __io_str as a hex constant, and a second line
// assigns the address of __io_str. Returns false before printing anything when the assignment has
// another form.
bool put_io_str_assign(uint32_t x) {
  if (opcode_of(x) != OP_ASSIGN) return false;
  uint32_t rhs = opnd(x)[1], lit = 0;
  if (opcode_of(rhs) == OP_L_VAL) {
    lit = opnd(rhs)[0];
  } else if (opcode_of(rhs) == OP_L_TEMP && opcode_of(opnd(rhs)[0]) == OP_R_VAL) {
    lit = opnd(opnd(rhs)[0])[0];
  }
  HilDict* e = hilDict(lit);
  if (!lit || !e || e->DictKind != DICT_KIND_LITERAL || e->DictType != DT_FORTRAN_CHARACTER) return false;
  put_str("__io_str = ");
  std::string bytes((const char*)hilLitValue(reinterpret_cast<HilLiteral*>(e)), e->DictSize);
  put_hex_string(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  end_line();
  begin_line();
  put_expr(opnd(x)[0]);
  if (hilfor.use_loc) {
    put_str(" = _loc(__io_str)");
    hilfor.loc_needed = true;
  } else {
    put_str(" = loc(__io_str)");
  }
  end_line();
  // The caller expects a line that is begun but still empty, as it was before the call.
  begin_line();
  return true;
}

// Prints the first operand of each comma as a statement ahead of the one that uses the value;
// put_expr later prints the second operand alone. For a condition (t = f(x), t > 0) this gives a
// line "t = f(x)" and then a test of t > 0. The caller must have begun a line and put nothing else
// in it.
void put_comma_prefix(uint32_t e) {
  std::vector<uint32_t> commas;
  // Inner commas come before the outer ones, so a value is computed before the computation that
  // needs it.
  post_order(e, [&](uint32_t y) {
    if (opcode_of(y) == OP_COMMA) commas.push_back(y);
  });
  for (uint32_t y : commas) {
    uint32_t first = opnd(y)[0];
    // This form has already ended its lines and begun a new one.
    if (put_io_str_assign(first)) continue;
    put_expr(first);
    end_line();
    begin_line();
  }
}

// Gives the selector forms 3, 3: and :3, and 3:7 for a range. A single bound is in LowValue, for
// the upper limit of CHOICE_KIND_LE too.
void put_choice(const HilCase& c) {
  switch (c.CHOICE_KIND) {
    case CHOICE_KIND_EQ: put_expr(c.LowValue); break;
    case CHOICE_KIND_GE:
      put_expr(c.LowValue);
      put_char(':');
      break;
    case CHOICE_KIND_LE:
      put_char(':');
      put_expr(c.LowValue);
      break;
    case CHOICE_KIND_RANGE:
      put_expr(c.LowValue);
      put_char(':');
      put_expr(c.HighValue);
      break;
    default: hilfor_abandon("Unhandled choice type");
  }
}

HilCase flow_case(uint32_t s, uint32_t i) { return hilFlowCases(stmt_as<HilFlowStmt>(s))[i]; }
// The branch taken when the condition holds is the first case; 0 means that it has none.
uint32_t case_target(uint32_t s) {
  return stmt_as<HilFlowStmt>(s)->NbrOfCases ? flow_case(s, 0).TargetStmt : 0;
}

// The ELSE part of an IF block or ELSE IF: another ELSE IF prints itself.
void put_else(uint32_t s) {
  uint32_t def = stmt_as<HilFlowStmt>(s)->DefaultStmt;
  if (!def) return;
  if (st(def) && st(def)->SRC_KIND == SRC_KIND_F_ELSEIF) {
    // The ELSE IF moves its own line to the left and prints its own ELSE part, so the chain needs
    // no further end if.
    put_branch(def, s);
    return;
  }
  // "else" stands one level left of the two branches. The indentation is the same on return, as
  // the caller lowers it once for the whole IF.
  lower();
  line_with("else");
  raise();
  put_branch(def, s);
}

// Keeps the stored order, since a computed GOTO picks its target by position.
void put_labels_of_cases(uint32_t s) {
  uint32_t n = stmt_as<HilFlowStmt>(s)->NbrOfCases;
  for (uint32_t i = 0; i < n; ++i) {
    if (i) put_char(',');
    put_label(flow_case(s, i).TargetStmt);
  }
}

void put_flow(uint32_t s) {
  auto* f = stmt_as<HilFlowStmt>(s);
  uint32_t e = f->FlowExpr;
  bool structured = f->Flags & HF_IS_STRUCTURED;
  switch (f->h.SRC_KIND) {
    case SRC_KIND_F_IF_BLOCK:
    case SRC_KIND_F_IF_LOGICAL:
      if (structured) {
        begin_line();
        // Has to run before "if (" is written, because it ends the current line for each
        // computation it prints.
        put_comma_prefix(e);
        put_str("if (");
        put_expr(e);
        put_str(") then");
        end_line();
        raise();
        put_branch(case_target(s), s);
        put_else(s);
        lower();
        // Closes the whole chain: the ELSE IF parts below print no end of their own and leave the
        // indentation as they found it.
        line_with("end if");
      } else {
        // An unstructured IF has jump targets instead of nested statements. It becomes a
        // conditional goto for the first case and a plain goto for the default, either of which
        // may be absent.
        if (case_target(s)) {
          begin_line();
          put_str("if (");
          put_expr(e);
          put_str(") goto ");
          put_label(case_target(s));
          end_line();
        }
        if (uint32_t def = stmt_as<HilFlowStmt>(s)->DefaultStmt) {
          begin_line();
          put_str("goto ");
          put_label(def);
          end_line();
        }
      }
      return;
    case SRC_KIND_F_ELSEIF:
      lower();
      begin_line();
      put_str("else if (");
      put_expr(e);
      put_str(") then");
      end_line();
      raise();
      put_branch(case_target(s), s);
      put_else(s);
      return;
    case SRC_KIND_F_WHERE:
    case SRC_KIND_F_WHERE_BLOCK:
      begin_line();
      put_str("where (");
      put_expr(e);
      put_str(") ");
      end_line();
      raise();
      put_branch(case_target(s), s);
      if (uint32_t def = stmt_as<HilFlowStmt>(s)->DefaultStmt) {
        lower();
        line_with("elsewhere");
        raise();
        put_branch(def, s);
      }
      lower();
      line_with("end where");
      return;
    case SRC_KIND_F_GOTO:
      begin_line();
      put_str("goto ");
      put_label(f->DefaultStmt);
      end_line();
      return;
    case SRC_KIND_F_ARITH_IF: {
      if (f->NbrOfCases != 3) {
        hilfor_abandon("arithmetic if without exactly three branches");
        return;
      }
      // The three cases may be stored in any order, but Fortran fixes the labels as less, equal,
      // greater, so they are sorted out by kind first.
      uint32_t lt = 0, eq = 0, gt = 0;
      for (uint32_t i = 0; i < 3; ++i) {
        HilCase c = flow_case(s, i);
        if (c.CHOICE_KIND == CHOICE_KIND_LT) lt = c.TargetStmt;
        if (c.CHOICE_KIND == CHOICE_KIND_EQ) eq = c.TargetStmt;
        if (c.CHOICE_KIND == CHOICE_KIND_GT) gt = c.TargetStmt;
      }
      begin_line();
      put_str("if (");
      put_expr(e);
      put_str(") ");
      if (!lt && !gt) {
        hilfor_abandon("unable to find labels for arithmetic if stmt");
      } else {
        put_label(lt);
        put_char(',');
        put_label(eq);
        put_char(',');
        put_label(gt);
      }
      end_line();
      return;
    }
    case SRC_KIND_F_ASSIGNED_GOTO:
      begin_line();
      put_str("goto ");
      put_expr(e);
      put_str(" (");
      put_labels_of_cases(s);
      put_char(')');
      end_line();
      return;
    case SRC_KIND_F_COMPUTED_GOTO:
      begin_line();
      put_str("goto (");
      put_labels_of_cases(s);
      put_str(") ");
      put_expr(e);
      end_line();
      return;
    case SRC_KIND_F_SELECT: {
      begin_line();
      put_str("selectcase(");
      put_expr(e);
      put_char(')');
      end_line();
      raise();
      // The indentation is that of the case bodies here, so each "case" line steps out one level
      // and back in.
      uint32_t n = f->NbrOfCases;
      for (uint32_t i = 0; i < n; ++i) {
        HilCase c = flow_case(s, i);
        lower();
        begin_line();
        put_str("case(");
        put_choice(c);
        put_char(')');
        end_line();
        raise();
        put_branch(c.TargetStmt, s);
      }
      lower();
      if (uint32_t def = stmt_as<HilFlowStmt>(s)->DefaultStmt) {
        line_with("case default");
        raise();
        put_branch(def, s);
        lower();
      }
      line_with("end select");
      return;
    }
    // A CASE that stands as its own flow statement is printed as an IF block on its condition.
    case SRC_KIND_F_CASE:
      begin_line();
      put_str("if(");
      put_expr(e);
      put_str(") then");
      end_line();
      raise();
      put_branch(case_target(s), s);
      lower();
      if (uint32_t def = stmt_as<HilFlowStmt>(s)->DefaultStmt) {
        line_with("else");
        raise();
        put_branch(def, s);
        lower();
      }
      line_with("endif");
      return;
    default: line_with("?");
  }
}

// DATA.

int64_t const_or(uint32_t x, int64_t fallback) {
  int64_t v;
  return const_int_value(x, &v) ? v : fallback;
}

void put_data_object(uint32_t o);

void put_data_objects(uint32_t first) {
  // A list longer than the INIT table must contain a cycle; the count ends it.
  uint32_t guard = hilfor.last[HIL_TABLE_INIT] + 1;
  for (uint32_t o = first; o && guard--; o = hilInitEntry(o) ? hilInitEntry(o)->Next : 0) {
    if (o != first) put_char(',');
    put_data_object(o);
  }
}

void put_data_object(uint32_t o) {
  HilInit* in = hilInitEntry(o);
  if (!in) return;
  // An implied DO in parentheses: its objects, which may be loops again, then the variable with
  // its start, end and step, all of which are printed.
  if (in->INIT_KIND == INIT_KIND_LOOP) {
    HilInit l = *in;
    put_char('(');
    put_data_objects(l.a);
    put_char(',');
    put_dict(l.b);
    put_char('=');
    put_expr(l.c);
    put_char(',');
    put_expr(l.d);
    put_char(',');
    put_expr(l.e);
    put_char(')');
    return;
  }
  if (in->INIT_KIND != INIT_KIND_OBJECT) {
    hilfor_abandon("unknown data kind in put_data_object");
    return;
  }
  // The variable, the byte offset of the part that is initialized, and its size in bytes. The name
  // alone is printed unless the variable is an array with constant extents and the part is smaller
  // than the whole.
  struct {
    uint32_t a, b, c;
  } obj = {in->a, in->b, in->c};
  put_dict(obj.a);
  auto* a = reinterpret_cast<HilArrayDesc*>(var_desc(obj.a, DESC_KIND_ARRAY));
  if (!a || a->Rank <= 0) return;
  int rank = a->Rank;
  std::vector<HilBoundItem> b(hilBoundItems(a), hilBoundItems(a) + rank);
  int64_t es;
  // The multiplier of the last stored bound is the element size in bytes. It divides the offset
  // and size below, so zero and negative values must not get through.
  if (!const_int_value(b[(size_t)rank - 1].Multiplier, &es) || es <= 0) return;
  int64_t whole = es;
  for (const HilBoundItem& item : b) {
    int64_t ext;
    if (!const_int_value(item.Extent, &ext)) return;
    whole *= ext;
  }
  if (whole == (int64_t)obj.c) return;
  uint32_t ues = (uint32_t)es;
  int64_t low = const_or(b[(size_t)rank - 1].LowerBound, 1);
  // Turns bytes into subscripts. For a one-dimensional array of ten 4-byte elements with lower
  // bound 1, offset 8 and size 12 give from = 1 + 8/4 = 3 and to = 3 + 12/4 = 6, and the elements
  // 3, 4 and 5 are listed.
  int64_t from = low + obj.b / ues, to = from + obj.c / ues;
  for (int64_t i = from; i < to; ++i) {
    put_char('(');
    put_str(std::to_string(i).c_str());
    for (int k = rank - 2; k >= 0; --k) {
      put_char(',');
      put_str(std::to_string(const_or(b[(size_t)k].LowerBound, 1)).c_str());
    }
    put_char(')');
    if (i + 1 < to) {
      put_char(',');
      put_dict(obj.a);
    }
  }
}

void put_data_stmt(uint32_t objects, uint32_t values) {
  begin_line();
  put_str("data ");
  put_data_objects(objects);
  put_str(" /");
  uint32_t guard = hilfor.last[HIL_TABLE_INIT] + 1;
  for (uint32_t v = values; v && guard--; v = hilInitEntry(v) ? hilInitEntry(v)->Next : 0) {
    HilInit* in = hilInitEntry(v);
    if (v != values) put_char(',');
    if (in->INIT_KIND != INIT_KIND_VALUE && in->INIT_KIND != INIT_KIND_REP_VALUE) {
      hilfor_abandon("unknown kind in put data value list");
      continue;
    }
    // A VALUE entry ends after its offset word: only a REP_VALUE has a
    // repetition.
    int32_t rep = in->INIT_KIND == INIT_KIND_REP_VALUE ? (int32_t)in->c : 1;
    uint32_t x = in->a;
    // A repeated value is written with its count in front, such as 3*0; a count of 1 is left out.
    if (rep != 1) {
      put_int(rep);
      put_char('*');
    }
    // A DATA value must be a constant, not a function reference, so an outer conversion is dropped
    // and its operand printed.
    if (opcode_of(x) == OP_CONV) x = opnd(x)[0];
    put_expr(x);
  }
  put_char('/');
  end_line();
}

void put_format(uint32_t label, uint32_t d) {
  HilDict* e = hilDict(d);
  if (!e || e->DictKind != DICT_KIND_LITERAL) {
    hilfor_abandon("unexpected kind of format declaration");
    return;
  }
  // Starts from an empty line rather than through begin_line, because the label must come before
  // the tab.
  hilfor.line.clear();
  put_name_raw(label);
  put_str("\tformat");
  std::string bytes((const char*)hilLitValue(reinterpret_cast<HilLiteral*>(e)), e->DictSize);
  put_bytes(bytes.data(), bytes.size());
  end_line();
}

// I/O statements.

void put_io_head(uint32_t s) {
  hilfor.item_counter = 0;
  hilfor.first_item = false;
  auto* io = stmt_as<HilIOStmt>(s);
  uint32_t src = io->h.SRC_KIND, size = io->SizeOfIOList, start = io->StartOfItemList;
  uint16_t prop = io_prop(io->IO_KIND);
  const char* kw = io_keyword(src);
  if (!kw) {
    hilfor_abandon("funny io kind");
    return;
  }
  put_str(kw);
  bool items = start < size;
  // With items present, the specifiers end where the items start; otherwise all words are
  // specifiers. `test` is zero or less when there is not one complete keyword and value pair.
  uint32_t n = items ? start : size;
  int test = items ? (int)start - 1 : (int)size;
  if (src == SRC_KIND_F_PRINT) {
    bool list_directed = (prop & 0x1c) == 0x10;
    if (list_directed) put_str(" * ");
    // Asks put_io_item for the comma that separates the format from the first item of a following
    // list.
    hilfor.first_item = true;
    if (test <= 0) {
      // A list-directed PRINT takes "," before its items.
      put_str(list_directed && items ? "," : " ");
      return;
    }
    for (uint32_t j = 0; j + 1 < n; j += 2) {
      if (j) put_char(',');
      uint32_t kwd = io_words(s)[j], value = io_words(s)[j + 1];
      if (kwd != IO_KEYWORD_FMT_LABEL) {
        hilfor_abandon("unexpected io spec in print list");
        continue;
      }
      HilStmt* f = st(value);
      if (f && f->STMT_KIND == STMT_KIND_DECLARE) put_name_raw(stmt_as<HilDeclareStmt>(value)->Label);
    }
    if (items) put_char(',');
    return;
  }
  if (test <= 0 && !items) {
    put_char(' ');
    return;
  }
  // A transfer with items but no specifiers uses the default unit and list-directed format, so it
  // prints as "(*,*)" after the keyword.
  put_str(size == 0 || start == 0 ? "(*,*" : "(");
  bool first = true;
  for (uint32_t j = 0; j + 1 < n; j += 2) {
    uint32_t kwd = io_words(s)[j], value = io_words(s)[j + 1];
    const SpecRow* row = spec_row(kwd);
    if (!row) {
      hilfor_abandon("bad IO_KEYWORD kind");
      continue;
    }
    if (row->form == NML) {
      hilfor_abandon("namelist not supported");
      continue;
    }
    // The comma depends on what has been printed, not on j, so that a refused specifier in front
    // leaves no stray comma.
    if (!first) put_char(',');
    first = false;
    put_str(row->name);
    put_char('=');
    switch (row->form) {
      case INT: put_int((int32_t)value); break;
      case LABEL:
        if (st(value) && st(value)->STMT_KIND == STMT_KIND_LABEL)
          put_label(value);
        else
          hilfor_abandon("label not where expected");
        break;
      case FORMAT:
        if (st(value) && st(value)->STMT_KIND == STMT_KIND_DECLARE)
          put_name_raw(stmt_as<HilDeclareStmt>(value)->Label);
        break;
      case FMTEXPR:
        if (value)
          put_expr(value);
        else
          put_char('*');
        break;
      default: put_expr(value);
    }
  }
  put_char(')');
}

void put_items_of(uint32_t s, bool list) {
  auto* io = stmt_as<HilIOStmt>(s);
  uint32_t size = io->SizeOfIOList, start = io->StartOfItemList;
  for (uint32_t i = start; i < size; ++i) {
    // The counter runs on over the statements of one list, so the first item of a later statement
    // gets its comma too. In a list the previous caller may have left a comma already, and then no
    // second one is added.
    if (hilfor.item_counter != 0 && (!list || hilfor.line.empty() || hilfor.line.back() != ','))
      put_char(',');
    put_expr(io_words(s)[i]);
    hilfor.item_counter += 1;
  }
}

// One statement of an I/O list into the line; whether it printed an item.
bool put_io_item(uint32_t t) {
  if (hilfor.first_item) {
    put_char(',');
    hilfor.first_item = false;
  }
  HilStmt* s = st(t);
  if (!s) return false;
  switch (s->STMT_KIND) {
    case STMT_KIND_EVAL:
      hilfor.in_io_list = false;
      begin_line();
      return false;
    case STMT_KIND_EXIT:
    case STMT_KIND_NULL: return false;
    case STMT_KIND_IO: {
      int before = hilfor.item_counter;
      put_items_of(t, true);
      return hilfor.item_counter != before;
    }
    case STMT_KIND_LOOP: {
      if (hilfor.item_counter != 0 && (hilfor.line.empty() || hilfor.line.back() != ',')) put_char(',');
      // Starts the count again so that the first item inside the parenthesis gets no comma.
      hilfor.item_counter = 0;
      put_char('(');
      uint32_t guard = list_guard();
      for (uint32_t b = stmt_as<HilLoopStmt>(t)->BodyStmts; b && guard--; b = next_of(b)) {
        // The comma after each item also serves as the one before the loop control: two items give
        // (a(i),b(i),i=1,n).
        if (put_io_item(b)) put_char(',');
        if (!hilfor.in_io_list) return false;
      }
      auto* l = stmt_as<HilLoopStmt>(t);
      HilLoopStmt loop = *l;
      put_expr(loop.IndexVar);
      put_char('=');
      put_expr(loop.InitialVal);
      put_char(',');
      put_expr(loop.FinalVal);
      if (loop.StepVal) {
        put_char(',');
        put_expr(loop.StepVal);
      }
      put_char(')');
      // Leaves the counter above zero, so whatever follows the implied DO is separated from it.
      hilfor.item_counter += 1;
      return true;
    }
    default: hilfor_abandon("unexpected statement kind in i/o list"); return false;
  }
}

void put_io_stmt(uint32_t s) {
  HilStmt* h = st(s);
  if (!h || h->STMT_KIND != STMT_KIND_IO) return;  // an item statement already printed
  auto* io = stmt_as<HilIOStmt>(s);
  // This kind has no property word and prints a head without items; inside an open list it is
  // ignored.
  if (io->IO_KIND == IO_KIND_LAST) {
    if (hilfor.in_io_list) return;
    begin_line();
    put_io_head(s);
    end_line();
    return;
  }
  // These two bits choose the form: 0x40 closes a list, 0x20 carries its items in the statement
  // itself, and anything else opens a list whose items are the statements that follow.
  uint16_t c = io_prop(io->IO_KIND) & 0x60;
  if (c == 0x40) {
    hilfor.in_io_list = false;
    return;
  }
  if (hilfor.in_io_list) return;
  if (c == 0x20) {
    begin_line();
    put_io_head(s);
    put_items_of(s, false);
    end_line();
    return;
  }
  begin_line();
  hilfor.in_io_list = true;
  put_io_head(s);
  uint32_t guard = list_guard();
  // Reads ahead to the closing statement and prints the whole list as one line. The statement walk
  // still visits those statements afterwards, so in_io_list stays set on return: put_stmt then
  // sends them here, where they print nothing, until the closing statement clears it.
  for (uint32_t t = next_of(s); t && guard--; t = next_of(t)) {
    HilStmt* ts = st(t);
    if (ts->STMT_KIND == STMT_KIND_IO && (io_prop(stmt_as<HilIOStmt>(t)->IO_KIND) & 0x60) == 0x40 &&
        stmt_as<HilIOStmt>(t)->IO_KIND != IO_KIND_LAST) {
      end_line();
      return;
    }
    put_io_item(t);
    if (!hilfor.in_io_list) return;
  }
  // A list without its closing statement ends with the unit's statements:
  // what follows it must still print.
  end_line();
  hilfor.in_io_list = false;
}

// The run-time I/O form.

// The values that one call argument collects: the second operand of the
// first operand of every OP_COMMA, in post order.  An I/O block is a chain
// of stores, each the first operand of an OP_COMMA whose second operand is
// the chain so far, so the values come in the order the stores were made:
// element 1 first.
void collect(uint32_t x) {
  // The result is a single shared vector, so a caller must be done with one argument's values
  // before it collects the next.
  hilfor.collected.clear();
  post_order(x, [](uint32_t y) {
    if (opcode_of(y) != OP_COMMA) return;
    uint32_t first = opnd(y)[0];
    if (!tx(first)) return;
    // The second operand exists only if the opcode has more than one fixed operand. A 0 is stored
    // otherwise, to keep the later values at their positions.
    const HilOpRow& r = hilOpTable[tx(first)->OpCode];
    hilfor.collected.push_back(r.NumFixedOpnds > 1 ? opnd(first)[1] : 0);
  });
}

uint32_t collected(size_t i) { return i < hilfor.collected.size() ? hilfor.collected[i] : 0; }

// A unit given through a block is the first value stored in it; without a block the argument is
// the unit expression itself.
void put_unit_arg(uint32_t x) {
  collect(x);
  put_expr(hilfor.collected.empty() ? x : collected(0));
}

void put_iostat(uint32_t x) {
  // A constant in this position means that no status variable is there to print.
  if (!x || opcode_of(x) == OP_IMMEDIATE) return;
  put_str(",iostat=");
  put_expr(x);
}

void put_format_arg(uint32_t x) {
  // A constant stands for list-directed format; otherwise the argument is a block whose second
  // value refers to the format.
  if (opcode_of(x) == OP_IMMEDIATE) {
    put_char('*');
    return;
  }
  collect(x);
  uint32_t f = ref_var(collected(1));
  HilDict* e = hilDict(f);
  if (!e) return;
  if (e->DictKind == DICT_KIND_VARIABLE) {
    put_name_raw(reinterpret_cast<HilVariable*>(e)->Name);
    return;
  }
  if (e->DictKind != DICT_KIND_LITERAL) return;
  // The call carries the text of the format, not its label. The label is recovered by finding a
  // labelled DECLARE whose literal has the same size and bytes; with two equal ones the first
  // serves, as they format alike.
  for (uint32_t s = 1; s <= hilfor.last[HIL_TABLE_ST]; ++s) {
    HilStmt* h = st(s);
    if (!h || h->STMT_KIND != STMT_KIND_DECLARE) continue;
    auto* d = stmt_as<HilDeclareStmt>(s);
    if (!d->Label || d->NbrOfNames == 0) continue;
    HilDict* g = hilDict(hilTail(d)[0]);
    if (!g || g->DictKind != DICT_KIND_LITERAL || g->DictSize != e->DictSize) continue;
    if (memcmp(hilLitValue(reinterpret_cast<HilLiteral*>(g)), hilLitValue(reinterpret_cast<HilLiteral*>(e)),
               e->DictSize) != 0)
      continue;
    put_name_raw(d->Label);
    return;
  }
  // No statement has this text, so it is written in place as a constant.
  put_literal_value(f);
}

// Rebuilds err=, end= and eor= from the IF statements after the call, which compare the return
// code with a constant and jump. It reads on over such tests and the ends of their IF blocks and
// stops at the first other statement.
void put_io_labels(uint32_t x, uint32_t s) {
  if (opcode_of(x) != OP_IMMEDIATE) return;
  uint32_t flags = opnd(x)[0];
  uint32_t guard = list_guard();
  for (uint32_t t = next_of(s); t && guard--; t = next_of(t)) {
    HilStmt* h = st(t);
    if (h->STMT_KIND == STMT_KIND_EXIT && h->SRC_KIND == SRC_KIND_F_ENDIF) continue;
    if (h->STMT_KIND != STMT_KIND_FLOW ||
        (h->SRC_KIND != SRC_KIND_F_IF_BLOCK && h->SRC_KIND != SRC_KIND_F_IF_LOGICAL))
      return;
    uint32_t e = stmt_as<HilFlowStmt>(t)->FlowExpr;
    if (opcode_of(e) != OP_EQ) return;
    const char* name = var_name(ref_var(opnd(e)[0]));
    uint32_t code = opnd(e)[1];
    if (!name || !strstr(name, "__qrlIO_RETURN_CODE_") || opcode_of(code) != OP_IMMEDIATE) return;
    uint32_t target = case_target(t);
    if (h->SRC_KIND == SRC_KIND_F_IF_BLOCK) {
      // The branch of an IF block is its first statement's jump.
      uint32_t j = target;
      if (st(j) && st(j)->STMT_KIND == STMT_KIND_BLOCK) j = stmt_as<HilBlockStmt>(j)->FirstStmt;
      target = st(j) && st(j)->STMT_KIND == STMT_KIND_FLOW ? stmt_as<HilFlowStmt>(j)->DefaultStmt : 0;
    }
    int32_t v = (int32_t)opnd(code)[0];
    const char* spec = nullptr;
    // A specifier needs both signs: the code tested and its bit in the call's flags. Code 3 goes
    // with bit 29, code 1 with bit 30 and code 2 with bit 31.
    if (v == 3 && (flags & (1u << 29))) spec = ",err=";
    if (v == 1 && (flags & (1u << 30))) spec = ",end=";
    if (v == 2 && (flags & (1u << 31))) spec = ",eor=";
    if (spec && target) {
      put_str(spec);
      put_label(target);
    }
  }
}

void pullout_IO_SPEC(uint32_t x) {
  collect(x);
  if (hilfor.collected.empty()) return;
  put_char(',');
  int64_t k;
  // The second value is the number of specifiers and has to be a constant, as it bounds the loop
  // below.
  if (opcode_of(collected(1)) != OP_IMMEDIATE || !const_int_value(collected(1), &k)) {
    printf("*** unexpected io_spec number in pullout_IO_SPEC (hilfor) \n");
    return;
  }
  // The array as the translation fills it: element 1, the count, then
  // three elements per specifier (its code, its expression, its length or
  // value constant) from element 3 on.
  for (int64_t j = 0; j < k; ++j) {
    // The indices count from 0 here: the first specifier takes values 2, 3 and 4, the second 5, 6
    // and 7.
    size_t base = 2 + 3 * (size_t)j;
    uint32_t iok_item = collected(base), expr = collected(base + 1), value = collected(base + 2);
    if (opcode_of(iok_item) != OP_IMMEDIATE) {
      printf("unexpected kind in pullout_IO_SPEC (hilfor) \n");
      return;
    }
    if (j) put_char(',');
    int32_t iok = (int32_t)opnd(iok_item)[0];
    const char* text = nullptr;
    const char* name = nullptr;
    switch (iok) {
#define HILFOR_IOK(code, t, n) \
  case code:                   \
    text = t;                  \
    name = n;                  \
    break;
#define HILFOR_IOK_VALUE(code, c, v)
#include "hil/hilforiok.def"
#undef HILFOR_IOK
#undef HILFOR_IOK_VALUE
      default: printf("Unimplemented IOK (kind=%d) in hilfor\n", iok); continue;
    }
    put_str(text);
    // This code takes its expression from the second of the three values; the codes handled below
    // take a constant from the third and look up its word.
    if (iok == 16) {
      if (opcode_of(expr) == OP_L_TEMP)
        put_dict(ref_var(opnd(expr)[0]) ? ref_var(opnd(expr)[0]) : opnd(opnd(expr)[0])[0]);
      else
        put_expr(expr);
      continue;
    }
    if (opcode_of(value) != OP_IMMEDIATE) {
      printf("unexpected value in %s\n", name);
      continue;
    }
    int32_t v = (int32_t)opnd(value)[0];
    const char* vt = nullptr;
// The same table is read again for its value rows, which become one test each of the code together
// with the constant.
#define HILFOR_IOK(code, t, n)
#define HILFOR_IOK_VALUE(code, c, txt) \
  if (iok == code && v == c) vt = txt;
#include "hil/hilforiok.def"
#undef HILFOR_IOK
#undef HILFOR_IOK_VALUE
    if (vt)
      put_str(vt);
    else
      printf("unknown %s\n", name);
  }
}

// An item call of an open data transfer: an assignment from a run-time I/O
// routine call.
bool is_item_call(uint32_t s) {
  if (!st(s) || st(s)->STMT_KIND != STMT_KIND_EVAL) return false;
  uint32_t e = stmt_as<HilEvalStmt>(s)->EvalExpr;
  return opcode_of(e) == OP_ASSIGN && io_routine(opnd(e)[1]);
}

// Whether a loop holds an item call, directly or in an inner loop.  A loop
// without one computes a value for an item (the Scalarizer's loop of a
// reduction or of an array-valued item) and is an ordinary DO loop, not an
// implied DO of the list.
bool holds_item_call(uint32_t l) {
  uint32_t guard = list_guard();
  for (uint32_t b = stmt_as<HilLoopStmt>(l)->BodyStmts; b && guard--; b = next_of(b)) {
    if (is_item_call(b)) return true;
    if (st(b)->STMT_KIND == STMT_KIND_LOOP && holds_item_call(b)) return true;
  }
  return false;
}

// Set once an implied DO being printed has reported a statement that is no
// item, so that its inner loops do not report it again.
bool foreign_reported = false;

// Returns the text of a loop or of a single item instead of leaving it in the line. For a loop it
// calls itself on the body and wraps the results as (items,i=1,n).
std::string put_implied_do(uint32_t l) {
  put_mark();
  HilStmt* h = st(l);
  if (h && h->STMT_KIND == STMT_KIND_LOOP) {
    put_char('(');
    uint32_t guard = list_guard();
    bool first = true;
    for (uint32_t b = stmt_as<HilLoopStmt>(l)->BodyStmts; b && guard--; b = next_of(b)) {
      uint32_t k = st(b)->STMT_KIND;
      if (k != STMT_KIND_LOOP && k != STMT_KIND_EVAL) continue;
      // A computation between the items of one trip cannot be written
      // inside an implied DO; what is printed for it is no item.
      if (!foreign_reported && (k == STMT_KIND_EVAL ? !is_item_call(b) : !holds_item_call(b))) {
        hilfor_abandon("unexpected statement kind in i/o list");
        foreign_reported = true;
      }
      if (!first) put_char(',');
      first = false;
      // There is one mark for all levels and the inner call sets its own. Without putting it back,
      // put_take at this level would not start at this loop's parenthesis.
      size_t keep = hilfor.mark;
      std::string inner = put_implied_do(b);
      hilfor.mark = keep;
      put_str(inner.c_str());
    }
    HilLoopStmt loop = *stmt_as<HilLoopStmt>(l);
    put_char(',');
    put_expr(loop.IndexVar);
    put_char('=');
    put_expr(loop.InitialVal);
    put_char(',');
    put_expr(loop.FinalVal);
    if (loop.StepVal) {
      put_char(',');
      put_expr(loop.StepVal);
    }
    put_char(')');
  } else {
    if (!h || h->STMT_KIND != STMT_KIND_EVAL) printf("A non-EVAL statement inside implied do\n");
    if (h && h->STMT_KIND == STMT_KIND_EVAL) {
      uint32_t e = stmt_as<HilEvalStmt>(l)->EvalExpr;
      // The item is the second argument of the call, as in put_io_call; the variable that receives
      // the call's result is not printed.
      uint32_t call = opcode_of(e) == OP_ASSIGN ? opnd(e)[1] : 0;
      if (opcode_of(call) == OP_CALL) put_expr(call_arg(call, 2));
    }
  }
  return put_take();
}

// Handles three sorts of call: a command that is a complete statement, the begin and end of a data
// transfer, and between those the calls that pass one item each. The parts of a transfer are
// gathered in hilfor and written when its end call arrives.
void put_io_call(uint32_t s, uint32_t call, const char* n) {
  if (strcmp(n, "_qvfIOCmd") == 0) {
    begin_line();
    // Stays -1 when the command is not a constant, which leads to the message below unless the
    // table has such a row.
    int64_t cmd = -1;
    const_int_value(call_arg(call, 2), &cmd);
    switch (cmd) {
#define HILFOR_IOCMD(c, text) \
  case c: put_str(text); break;
#include "hil/hilforcmd.def"
#undef HILFOR_IOCMD
      default: printf("unknown _qvfIOCMD\n");
    }
    put_str("unit=");
    put_unit_arg(call_arg(call, 1));
    pullout_IO_SPEC(call_arg(call, 3));
    put_io_labels(call_arg(call, 4), s);
    put_iostat(call_arg(call, 5));
    put_char(')');
    end_line();
    return;
  }
  if (strcmp(n, "_qvfBeginIO") == 0) {
    begin_line();
    put_mark();
    uint32_t mode = call_arg(call, 2);
    bool write = opcode_of(mode) == OP_IMMEDIATE && (opnd(mode)[0] & 0x100);
    put_str(write ? "write(" : "read(");
    put_unit_arg(call_arg(call, 1));
    put_char(',');
    put_format_arg(call_arg(call, 7));
    put_iostat(call_arg(call, 5));
    // The head is kept back because its labels come from the tests after the end call, and the
    // items are not known yet. Clearing the line lets computations between the item calls print as
    // statements ahead of the transfer.
    hilfor.transfer_head = put_take();
    hilfor.line.clear();
    hilfor.transfer_labels = call_arg(call, 4);
    hilfor.items.clear();
    hilfor.transfer_open = true;
    return;
  }
  if (strcmp(n, "_qvfEndIO") == 0) {
    begin_line();
    put_str(hilfor.transfer_head.c_str());
    // Passes the end call's statement, since the tests of the return code follow that one. With
    // two items the finished line looks like "write(6,*,iostat=k,err=10) a,b".
    put_io_labels(hilfor.transfer_labels, s);
    put_str(") ");
    for (size_t i = 0; i < hilfor.items.size(); ++i) {
      if (i) put_char(',');
      put_str(hilfor.items[i].c_str());
    }
    hilfor.items.clear();
    end_line();
    hilfor.transfer_open = false;
    return;
  }
  // An item call: its item is its second argument.
  size_t keep = hilfor.line.size();
  put_mark();
  put_expr(call_arg(call, 2));
  hilfor.items.push_back(put_take());
  hilfor.line.resize(keep);
}

bool refers_to_io_var(uint32_t e) {
  bool found = false;
  post_order(e, [&](uint32_t y) {
    uint32_t op = opcode_of(y);
    if (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) {
      const char* n = var_name(opnd(y)[0]);
      if (n && has_io_prefix(n)) found = true;
    }
  });
  return found;
}

void put_eval(uint32_t s) {
  uint32_t e = stmt_as<HilEvalStmt>(s)->EvalExpr;
  uint32_t op = opcode_of(e);
  if (f77stdio()) {
    // An I/O call whose result is not assigned prints nothing; the assigned ones go on to
    // put_io_call.
    if (io_routine(e)) return;
    if (op == OP_ASSIGN) {
      uint32_t call = opnd(e)[1];
      if (const char* n = io_routine(call)) {
        put_io_call(s, call, n);
        return;
      }
    }
  }
  begin_line();
  if (op == OP_CALL) {
    put_str("call ");
    // Without arguments the name is printed alone, as put_expr would add an empty pair of
    // parentheses.
    if (opnd(e)[3])
      put_expr(e);
    else
      put_dict(opnd(e)[0]);
  } else {
    // The commas under ALLOCATE and DEALLOCATE link the objects of the list and are printed by
    // put_alloc_list; treating them as computations would print the objects as statements.
    if (op != OP_ALLOCATE && op != OP_DEALLOCATE) put_comma_prefix(e);
    put_expr(e);
  }
  end_line();
}

void put_stop_code(uint32_t call) {
  if (opcode_of(call) != OP_CALL && opcode_of(call) != OP_INTRINSIC) return;
  // The second argument selects the code: below zero the third argument is printed, above zero the
  // first, and for zero STOP or PAUSE stands alone.
  uint32_t sel = call_arg(call, 2);
  if (opcode_of(sel) != OP_IMMEDIATE) return;
  int32_t v = (int32_t)opnd(sel)[0];
  if (v < 0) put_expr(call_arg(call, 3));
  if (v > 0) put_expr(call_arg(call, 1));
}

void put_exit(uint32_t s) {
  auto* x = stmt_as<HilExitStmt>(s);
  HilExitStmt e = *x;
  const char* word = nullptr;
  switch (e.EXIT_KIND) {
    // Unless it comes from a CYCLE statement, this exit is the end of the loop body, so it prints
    // "end do" and takes back the indentation that put_loop added.
    case EXIT_KIND_NEXT_ITER:
      if (e.h.SRC_KIND == SRC_KIND_F_CYCLE) {
        word = "cycle";
      } else {
        lower();
        line_with("end do");
        return;
      }
      break;
    case EXIT_KIND_LEAVE_LOOP: word = "exit"; break;
    case EXIT_KIND_RETURN: line_with("return"); return;
    case EXIT_KIND_END: line_with("end"); return;
    case EXIT_KIND_STOP:
    case EXIT_KIND_PAUSE:
      begin_line();
      put_str(e.EXIT_KIND == EXIT_KIND_STOP ? "stop " : "pause ");
      put_stop_code(e.EndExpr);
      end_line();
      return;
    // The remaining kinds have no Fortran statement, among them the end of a branch, which
    // put_branch looks for.
    default: return;
  }
  begin_line();
  put_str(word);
  // A label right before the loop that is left or continued names it, and the name is added as in
  // "exit outer".
  uint32_t prev = st(e.StartStmt) ? st(e.StartStmt)->StPrev : 0;
  if (st(prev) && st(prev)->STMT_KIND == STMT_KIND_LABEL) {
    put_char(' ');
    put_name_raw(stmt_as<HilLabelStmt>(prev)->Label);
  }
  end_line();
}

void put_loop(uint32_t s) {
  HilLoopStmt l = *stmt_as<HilLoopStmt>(s);
  // Inside an open transfer a loop over item calls is an implied DO of that statement. Its text
  // joins the items and no line is printed; a loop without item calls falls through and prints as
  // a DO of its own.
  if (f77stdio() && hilfor.transfer_open && holds_item_call(s)) {
    size_t keep = hilfor.line.size();
    foreign_reported = false;
    std::string text = put_implied_do(s);
    hilfor.line.resize(keep);
    hilfor.items.push_back(text);
    return;
  }
  auto head = [&](const char* word) {
    begin_line();
    put_str(word);
    put_expr(l.IndexVar);
    put_char('=');
    put_expr(l.InitialVal);
    put_char(',');
    put_expr(l.FinalVal);
    if (l.StepVal) {
      put_char(',');
      put_expr(l.StepVal);
    }
    end_line();
  };
  // The parallel form puts its optional parts around the body in a fixed order: locals, dobefore,
  // the body, doafter. "doevery" is printed only after a dobefore part, to show where the body
  // begins.
  if (l.Flags & HL_IS_PARALLEL) {
    head("parallel do ");
    raise();
    if (l.NbrOfLocalVars) {
      begin_line();
      put_str("local ");
      for (uint32_t i = 0; i < l.NbrOfLocalVars; ++i) {
        if (i) put_char(',');
        put_dict(hilTail(stmt_as<HilLoopStmt>(s))[i]);
      }
      end_line();
    }
    if (l.BeforeStmts) {
      line_with(l.Flags & HL_BEFORE_LOCK ? "dobefore lock" : "dobefore");
      put_stmt_list(l.BeforeStmts);
      line_with("doevery");
    }
    put_stmt_list(l.BodyStmts);
    if (l.AfterStmts) {
      line_with(l.Flags & HL_AFTER_LOCK ? "doafter lock" : "doafter");
      put_stmt_list(l.AfterStmts);
    }
    return;
  }
  if (l.h.SRC_KIND == SRC_KIND_F_DO_WHILE) {
    begin_line();
    put_str("do while (");
    put_expr(l.WhileExpr);
    put_char(')');
    end_line();
  } else {
    head("do ");
  }
  // There is no matching lower here: the exit statement that ends the body prints "end do" and
  // lowers.
  raise();
  put_stmt_list(l.BodyStmts);
}

void put_label_stmt(uint32_t s) {
  hilfor.line.clear();
  put_name_raw(stmt_as<HilLabelStmt>(s)->Label);
  put_char('\t');
  // The label field of fixed form takes digits only. A label with an underscore is no number, so
  // its first character is overwritten with ! and the line becomes a comment.
  if (hilfor.line.find('_') != std::string::npos) hilfor.line[0] = '!';
  // The indentation is added by hand because the line was not started with begin_line.
  hilfor.line.append((size_t)(hilfor.indent > 0 ? hilfor.indent : 0), ' ');
  put_str("continue");
  end_line();
}
}  // namespace

void put_stmt(uint32_t s) {
  HilStmt* h = st(s);
  if (!h) return;
  // While a list is open its statements have already been printed by the look-ahead in
  // put_io_stmt, so they must not reach the switch below.
  if (hilfor.in_io_list) {
    put_io_stmt(s);
    return;
  }
  switch (h->STMT_KIND) {
    case STMT_KIND_BLOCK: put_block(s); return;
    case STMT_KIND_DATA: {
      HilDataStmt d = *stmt_as<HilDataStmt>(s);
      put_data_stmt(d.ObjectList, d.ValueList);
      return;
    }
    case STMT_KIND_DECLARE: {
      auto* d = stmt_as<HilDeclareStmt>(s);
      // Only a labelled DECLARE, which is a FORMAT, prints at its place among the statements.
      if (d->Label) put_format(d->Label, d->NbrOfNames ? hilTail(d)[0] : 0);
      return;
    }
    case STMT_KIND_ENTER:
      put_unit_header(s, h->SRC_KIND != SRC_KIND_F_BLOCK_DATA);
      end_line();
      return;
    case STMT_KIND_EVAL: put_eval(s); return;
    case STMT_KIND_EXIT: put_exit(s); return;
    case STMT_KIND_FLOW:
      // Tests of the run-time I/O variables are dropped, because put_io_labels has turned them
      // into specifiers of the I/O statement.
      if (f77stdio() && refers_to_io_var(stmt_as<HilFlowStmt>(s)->FlowExpr)) return;
      put_flow(s);
      return;
    case STMT_KIND_IO: put_io_stmt(s); return;
    case STMT_KIND_LABEL: put_label_stmt(s); return;
    case STMT_KIND_LOOP: put_loop(s); return;
    case STMT_KIND_NULL:
      begin_line();
      end_line();
      return;
    case STMT_KIND_PRAGMA: line_with("pragma"); return;
    default: hilfor_abandon("unknown statement type");
  }
}

void put_stmt_list(uint32_t s) {
  // Allows one step more than the statement table has entries, so a chain that loops back still
  // ends.
  uint32_t guard = list_guard();
  for (; s && guard--; s = next_of(s)) put_stmt(s);
}

void put_block(uint32_t s) { put_stmt_list(stmt_as<HilBlockStmt>(s)->FirstStmt); }

// Prints a branch up to the exit that leaves `flow` itself. Passing the right flow statement
// matters: an exit that names another one does not end this branch, and put_exit prints nothing
// for it.
void put_branch(uint32_t s, uint32_t flow) {
  uint32_t guard = list_guard();
  for (; s && guard--; s = next_of(s)) {
    HilStmt* h = st(s);
    if (h->STMT_KIND == STMT_KIND_EXIT && stmt_as<HilExitStmt>(s)->EXIT_KIND == EXIT_KIND_LEAVE_FLOW &&
        stmt_as<HilExitStmt>(s)->StartStmt == flow)
      return;
    put_stmt(s);
  }
}
