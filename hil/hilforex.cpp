// The Fortran printer: expressions with their spellings and the
// parentheses that precedence needs, dictionary entries, and the literal
// values of every type.
#include <cmath>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilforint.h"

namespace {

// Relies on the logical type codes lying in one run from DT_BYTE_LOGICAL to DT_EXTENDED_LOGICAL.
bool is_logical(uint32_t t) { return t >= DT_BYTE_LOGICAL && t <= DT_EXTENDED_LOGICAL; }

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: the bytes 34 12 (hex) with n = 2 give 0x1234. n may be at most 8.
uint64_t read_le(const uint8_t* b, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}
int64_t read_signed(const uint8_t* b, int n) {
  uint64_t v = read_le(b, n);
  // Fills the bits above the n bytes with the sign: the single byte FE has bit 7 set, gets ~0 << 8
  // or'ed in and becomes -2. Eight bytes need no filling and must skip this, since a shift by 64
  // is undefined.
  if (n < 8 && (v >> (8 * n - 1)) & 1) v |= ~0ull << (8 * n);
  return (int64_t)v;
}

// Takes the expression, not its opcode, because the spelling of comparisons and conversions
// depends on the operand and result types.
const char* op_spelling(uint32_t x) {
  uint32_t op = opcode_of(x);
  if (op == OP_EQ || op == OP_NE) {
    // Fortran compares logical values with .eqv. and .neqv.; its relational operators do not take
    // them. Both operands must be logical, otherwise the table's spelling is used.
    uint32_t a = opnd(x)[0], b = opnd(x)[1];
    if (tx(a) && tx(b) && is_logical(tx(a)->TxResultType) && is_logical(tx(b)->TxResultType))
      return op == OP_EQ ? ".eqv." : ".neqv.";
  }
  if (op == OP_CONV) {
    uint32_t to = tx(x)->TxResultType;
    // When the program has a variable named "int", that name no longer means the intrinsic, so the
    // conversion is named after its operand's type. The HILFOR_CONV_INT rows of hilforconv.def
    // serve this switch, the HILFOR_CONV rows the one below.
    if ((to == DT_SHORT_INTEGER || to == DT_LONG_INTEGER) && hilFindVar("int")) {
      uint32_t a = opnd(x)[0];
      switch (tx(a) ? (uint32_t)tx(a)->TxResultType : (uint32_t)DT_NULL) {
#define HILFOR_CONV(type, name)
#define HILFOR_CONV_INT(type, name) \
  case type: return name;
#include "hil/hilforconv.def"
#undef HILFOR_CONV
#undef HILFOR_CONV_INT
        default: return "int";
      }
    }
    switch (to) {
#define HILFOR_CONV(type, name) \
  case type: return name;
#define HILFOR_CONV_INT(type, name)
#include "hil/hilforconv.def"
#undef HILFOR_CONV
#undef HILFOR_CONV_INT
      default: return "?";
    }
  }
  switch (op) {
#define HILFOR_OP(code, prec, text) \
  case OP_##code: return text;
#include "hil/hilforops.def"
#undef HILFOR_OP
    default: return "?";
  }
}

void put_operand(uint32_t x, bool paren) {
  if (paren) put_char('(');
  put_expr(x);
  if (paren) put_char(')');
}

int prec_of(uint32_t x) { return op_precedence(opcode_of(x)); }

// The reference forms that open_address can prefix; as the right side of an assignment they stand
// for an address, and OP_ASSIGN turns address mode on for them.
bool is_lref(uint32_t op) { return op == OP_L_VAL || op == OP_L_SUBSCRIPT || op == OP_L_SUBSTRING; }

// The address prefix of a reference printed in address mode, and its
// closing parenthesis.
bool open_address(uint32_t op, uint32_t lop) {
  // The caller passes the L form of its case as `lop`, so the R form handled by the same case,
  // which reads a value, gets no prefix.
  if (!hilfor.address_mode || op != lop) return false;
  if (hilfor.use_loc) {
    put_str("_loc(");
    hilfor.loc_needed = true;
  } else {
    put_str("loc(");
  }
  // One parenthesis is now open; the result tells the caller to close it after the reference.
  return true;
}

// Operand 0 is the procedure, operand 3 the argument count, and the arguments start at operand 4.
// An intrinsic's name goes through put_dict, which prints it in lower case, while another
// procedure's name is printed as stored.
void put_call(uint32_t x) {
  uint32_t op = opcode_of(x);
  uint32_t fn = opnd(x)[0];
  if (op == OP_INTRINSIC) {
    put_dict(fn);
  } else {
    HilDict* e = hilDict(fn);
    put_name_raw(e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e)->Name : 0);
  }
  put_char('(');
  uint32_t count = opnd(x)[3];
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t a = opnd(x)[4 + i];
    if (!a) continue;
    if (i) put_char(',');
    uint32_t aop = opcode_of(a);
    // Fortran passes arguments by reference. An argument that is already an address form can stand
    // as it is, but a plain value has to be wrapped in %val, or the callee would receive the
    // address of a temporary instead of the value.
    bool as_is = op == OP_INTRINSIC || aop == OP_L_VAL || aop == OP_L_SUBSCRIPT || aop == OP_L_SUBSTRING ||
                 aop == OP_L_INDIRECT || aop == OP_COMMA || aop == OP_L_TEMP;
    if (as_is) {
      put_expr(a);
    } else {
      put_str("%val(");
      put_expr(a);
      put_char(')');
    }
  }
  put_char(')');
}

// A conversion of its own form: a Hollerith constant, or ichar of a byte.
bool put_special_conv(uint32_t x) {
  uint32_t a = opnd(x)[0];
  // A character literal under a conversion is printed with its length and bytes: a literal of four
  // bytes ABCD becomes 4HABCD.
  if (opcode_of(a) == OP_R_VAL && tx(a)->TxResultType == DT_FORTRAN_CHARACTER) {
    HilDict* e = hilDict(opnd(a)[0]);
    if (e && e->DictKind == DICT_KIND_LITERAL) {
      put_unsigned(e->DictSize);
      put_char('H');
      std::string bytes((const char*)hilLitValue(reinterpret_cast<HilLiteral*>(e)), e->DictSize);
      put_bytes(bytes.data(), bytes.size());
      return true;
    }
  }
  // The chain long integer from unsigned byte from character byte is what ichar means, so all
  // three conversions collapse into one ichar( ) around the innermost operand.
  if (tx(x)->TxResultType == DT_LONG_INTEGER && opcode_of(a) == OP_CONV &&
      tx(a)->TxResultType == DT_UNSIGNED_BYTE_INTEGER) {
    uint32_t b = opnd(a)[0];
    if (opcode_of(b) == OP_CONV && tx(b)->TxResultType == DT_FORTRAN_BYTE) {
      put_str("ichar(");
      put_expr(opnd(b)[0]);
      put_char(')');
      return true;
    }
  }
  // Nothing has been printed on this path, so put_expr can go on with the ordinary spelling of the
  // conversion.
  return false;
}
}  // namespace

int op_precedence(uint32_t op) {
  switch (op) {
#define HILFOR_OP(code, prec, text) \
  case OP_##code: return prec;
#include "hil/hilforops.def"
#undef HILFOR_OP
    // An opcode without a row, such as one missing its text, counts as binding tightly. As an
    // operand it goes without parentheses as long as the table's own precedences stay below 99.
    default: return 99;
  }
}

// Writes *v only when it returns true, so a caller may preset a fallback there, as put_io_call
// does with -1.
bool const_int_value(uint32_t x, int64_t* v) {
  HilText* t = tx(x);
  if (!t) return false;
  if (t->OpCode == OP_IMMEDIATE) {
    *v = (int32_t)opnd(x)[0];
    return true;
  }
  if (t->OpCode != OP_R_VAL && t->OpCode != OP_L_VAL) return false;
  HilDict* e = hilDict(opnd(x)[0]);
  if (!e || e->DictKind != DICT_KIND_LITERAL) return false;
  const uint8_t* b = hilLitValue(reinterpret_cast<HilLiteral*>(e));
  switch (e->DictType) {
    case DT_BYTE_INTEGER: *v = read_signed(b, 1); return true;
    case DT_SHORT_INTEGER: *v = read_signed(b, 2); return true;
    case DT_LONG_INTEGER: *v = read_signed(b, 4); return true;
    case DT_EXTENDED_INTEGER: *v = read_signed(b, 8); return true;
    // Unsigned, logical and real literals do not count as integer constants here.
    default: return false;
  }
}

void put_expr(uint32_t x) {
  HilText* t = tx(x);
  // A missing expression prints nothing, so optional operands can be passed without a test.
  if (!t) return;
  uint32_t op = t->OpCode;
  switch (op) {
    case OP_NOOP:
    case OP_LABEL: return;
    case OP_IMMEDIATE: {
      // The type decides how the stored word reads: the word FFFFFFFF (hex) prints as (-1) for a
      // signed integer and as 4294967295 for an unsigned long one.
      uint32_t type = t->TxResultType;
      int32_t v = (int32_t)opnd(x)[0];
      if (is_logical(type))
        put_str(v ? ".true." : ".false.");
      else if (type == DT_BYTE_INTEGER || type == DT_SHORT_INTEGER || type == DT_LONG_INTEGER)
        put_int(v);
      else if (type == DT_UNSIGNED_BYTE_INTEGER || type == DT_UNSIGNED_SHORT_INTEGER ||
               type == DT_UNSIGNED_LONG_INTEGER)
        put_unsigned((uint32_t)v);
      else
        hilfor_abandon("unsupported OP_IMMEDIATE value kind");
      return;
    }
    case OP_L_VAL:
    case OP_R_VAL: {
      bool a = open_address(op, OP_L_VAL);
      put_dict(opnd(x)[0]);
      if (a) put_char(')');
      return;
    }
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT: {
      bool a = open_address(op, OP_L_SUBSCRIPT);
      // Address mode is off while the subscripts print, so that loc( wraps the whole element once:
      // loc(a(i)) and not loc(a(loc(i))). The old mode comes back afterwards.
      bool mode = hilfor.address_mode;
      hilfor.address_mode = false;
      put_dict(opnd(x)[0]);
      uint32_t count = opnd(x)[3];
      if (count) {
        put_char('(');
        // The subscripts are stored in the reverse of Fortran's order. With two of them, operand 5
        // is printed first and operand 4 second.
        for (uint32_t i = count; i-- > 0;) {
          put_expr(opnd(x)[4 + i]);
          if (i) put_char(',');
        }
        put_char(')');
        // A subscript that printed nothing leaves an empty pair of parentheses, which is cut off
        // again so that the bare name remains.
        std::string& l = hilfor.line;
        if (l.size() >= 2 && l.compare(l.size() - 2, 2, "()") == 0) l.resize(l.size() - 2);
      }
      hilfor.address_mode = mode;
      if (a) put_char(')');
      return;
    }
    case OP_L_SUBSTRING:
    case OP_R_SUBSTRING: {
      bool a = open_address(op, OP_L_SUBSTRING);
      // The base is a reference itself and would get a second loc( if the mode stayed on.
      bool mode = hilfor.address_mode;
      hilfor.address_mode = false;
      put_expr(opnd(x)[0]);
      put_char('(');
      put_expr(opnd(x)[1]);
      put_char(':');
      put_expr(opnd(x)[2]);
      put_char(')');
      hilfor.address_mode = mode;
      if (a) put_char(')');
      return;
    }
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: put_dict(opnd(x)[0]); return;
    case OP_L_TEMP: put_expr(opnd(x)[0]); return;
    case OP_PAREN: put_operand(opnd(x)[0], true); return;
    case OP_ASSIGN: {
      uint32_t lhs = opnd(x)[0], rhs = opnd(x)[1];
      // A label as the right side makes this an ASSIGN statement, such as "assign 10 to i";
      // put_expr on its own prints nothing for OP_LABEL.
      if (opcode_of(rhs) == OP_LABEL) {
        put_str("assign ");
        put_label(opnd(rhs)[0]);
        put_str(" to ");
        put_expr(lhs);
        return;
      }
      put_expr(lhs);
      put_str(" = ");
      // An L form on the right means that the address is stored. The left side is usually an L
      // form too, which is why it is printed before the mode goes on.
      if (is_lref(opcode_of(rhs))) hilfor.address_mode = true;
      put_expr(rhs);
      hilfor.address_mode = false;
      return;
    }
    case OP_PTR_ASSIGN:
      put_expr(opnd(x)[0]);
      put_str(" => ");
      put_expr(opnd(x)[1]);
      return;
    case OP_ALLOCATE:
    case OP_DEALLOCATE:
      put_str(op == OP_ALLOCATE ? "allocate(" : "deallocate(");
      put_alloc_list(opnd(x)[0]);
      if (opnd(x)[1]) {
        put_str(", stat=");
        put_expr(opnd(x)[1]);
      }
      put_char(')');
      return;
    case OP_NULLIFY:
      put_str("nullify(");
      put_expr(opnd(x)[0]);
      put_char(')');
      return;
    case OP_CALL:
    case OP_INTRINSIC: put_call(x); return;
    case OP_CONV:
      if (put_special_conv(x)) return;
      [[fallthrough]];
    case OP_ABS:
    case OP_NEG:
    case OP_INV:
    case OP_NOT: {
      put_str(op_spelling(x));
      uint32_t a = opnd(x)[0];
      // Equal precedence gets parentheses as well, because Fortran does not allow two operators
      // side by side: a negated negation needs them.
      put_operand(a, prec_of(a) <= op_precedence(op));
      return;
    }
    case OP_EQ:
    case OP_NE:
    case OP_LT:
    case OP_GT:
    case OP_LE:
    case OP_GE:
    case OP_OR:
    case OP_AND:
    case OP_ADD:
    case OP_MUL:
    case OP_SUB:
    case OP_DIV: {
      int p = op_precedence(op);
      uint32_t a = opnd(x)[0], b = opnd(x)[1];
      // Operators of equal precedence group from the left, so (a + b) + c prints without
      // parentheses, while the right operand in a + (b + c) keeps them. A left operand of equal
      // precedence under - or / is parenthesized too, which does not change its meaning.
      bool left = prec_of(a) < p || ((op == OP_SUB || op == OP_DIV) && prec_of(a) == p);
      put_operand(a, left);
      put_char(' ');
      put_str(op_spelling(x));
      put_char(' ');
      put_operand(b, prec_of(b) <= p);
      return;
    }
    case OP_EXP: {
      uint32_t a = opnd(x)[0], b = opnd(x)[1];
      // Exponentiation groups from the right, so the sides swap roles: (a ** b) ** c keeps its
      // parentheses and a ** (b ** c) loses them. The literal 9 stands in for the table's
      // precedence and must follow it if the rows are renumbered.
      put_operand(a, prec_of(a) <= 9);
      put_str(" ** ");
      put_operand(b, prec_of(b) < 9);
      return;
    }
    case OP_CONCAT:
      put_expr(opnd(x)[0]);
      put_str(" // ");
      put_expr(opnd(x)[1]);
      return;
    case OP_MOD:
      put_str("mod(");
      put_expr(opnd(x)[0]);
      put_char(',');
      put_expr(opnd(x)[1]);
      put_char(')');
      return;
    case OP_MAX:
    case OP_MIN:
      put_str(op == OP_MAX ? "max(" : "min(");
      put_expr(opnd(x)[0]);
      put_char(',');
      put_expr(opnd(x)[1]);
      put_char(')');
      return;
    // Prints the value part alone. The first operand is a computation that has to come out earlier
    // as a line of its own, which put_comma_prefix does for statements.
    case OP_COMMA: put_expr(opnd(x)[1]); return;
    case OP_CONSTRUCTOR:
      // An array constructor the Scalarizer has not lowered yet (a unit
      // printed before it runs): its values, in order.
      put_str("(/ ");
      for (uint32_t i = 0; i < opnd(x)[2]; ++i) {
        if (i) put_str(", ");
        put_expr(opnd(x)[3 + i]);
      }
      put_str(" /)");
      return;
    case OP_SECTION:
      put_expr(opnd(x)[1]);
      put_char(':');
      put_expr(opnd(x)[2]);
      put_char(':');
      put_expr(opnd(x)[3]);
      return;
    // Stack operations have no Fortran form and are written as comment text.
    case OP_SAVE_STACK_STATUS:
    case OP_RESTORE_STACK_STATUS:
      put_str(op == OP_SAVE_STACK_STATUS ? "! <Save Stack lvl=" : "! <Restore Stack lvl=");
      put_int((int32_t)opnd(x)[0]);
      put_char('>');
      return;
    case OP_GET_STACK_STORAGE:
      put_str("! <Get Stack Storage ");
      put_dict(opnd(x)[0]);
      put_char(',');
      put_expr(opnd(x)[1]);
      put_char('>');
      return;
    default: hilfor_abandon("bad op in put_expr for fortran"); return;
  }
}

// Here a comma chain is a list of objects, so both operands print, unlike in put_expr. The earlier
// objects sit in the first operand, and the recursion brings ((a, b), c) out as a,b,c.
void put_alloc_list(uint32_t x) {
  if (opcode_of(x) == OP_COMMA) {
    uint32_t a = opnd(x)[0], b = opnd(x)[1];
    put_alloc_list(a);
    put_char(',');
    put_expr(b);
    return;
  }
  put_expr(x);
}

void put_dict(uint32_t d) {
  HilDict* e = hilDict(d);
  if (!e) {
    hilfor_abandon("unexpected kind to put_dict for fortran");
    return;
  }
  switch (e->DictKind) {
    case DICT_KIND_VARIABLE: {
      std::string name = var_print_name(d);
      const char* p = name.c_str();
      // Drops one leading # and lowers the letters by hand, so #FOO prints as foo.
      if (*p == '#') ++p;
      for (; *p; ++p) put_char(*p >= 'A' && *p <= 'Z' ? (char)(*p - 'A' + 'a') : *p);
      return;
    }
    case DICT_KIND_LITERAL: {
      auto* lit = reinterpret_cast<HilLiteral*>(e);
      // A literal that still has its source spelling is printed that way, which avoids rounding or
      // reformatting it; the bytes are used when there is none.
      if (lit->SourceForm) {
        if (lit->h.DictType == DT_FORTRAN_CHARACTER)
          put_quoted_name(lit->SourceForm);
        else
          put_name_raw(lit->SourceForm);
      } else {
        put_literal_value(d);
      }
      return;
    }
    case DICT_KIND_RTD: return;
    default: hilfor_abandon("unexpected kind to put_dict for fortran");
  }
}

void put_literal_value(uint32_t d) {
  auto* lit = reinterpret_cast<HilLiteral*>(hilDict(d));
  if (!lit) return;
  // A copy of the bytes: printing may not move them, but the copy keeps
  // the reading simple and safe.
  std::string bytes((const char*)hilLitValue(lit), lit->h.DictSize);
  // Padding to 16 bytes keeps the widest fixed read, the two doubles of a long complex, inside the
  // copy. `size` holds the true length, so the padding never shows in printed text.
  bytes.resize(bytes.size() < 16 ? 16 : bytes.size(), '\0');
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  uint32_t size = lit->h.DictSize;
  // An apostrophe is doubled, so it's prints as 'it''s', and newline, tab and zero bytes become
  // escapes. With `full`, backspace, form feed, double quote and backslash are escaped too.
  auto quoted = [&](bool full) {
    put_char('\'');
    for (uint32_t i = 0; i < size; ++i) {
      char c = (char)b[i];
      switch (c) {
        case '\'': put_str("''"); break;
        case '\n': put_str("\\n"); break;
        case '\t': put_str("\\t"); break;
        case '\0': put_str("\\0"); break;
        case '\b':
          if (full) put_str("\\b"); else put_char(c);
          break;
        case '\f':
          if (full) put_str("\\f"); else put_char(c);
          break;
        case '"':
          if (full) put_str("\\\""); else put_char(c);
          break;
        case '\\':
          if (full) put_str("\\\\"); else put_char(c);
          break;
        default: put_char(c);
      }
    }
    put_char('\'');
  };
  switch (lit->h.DictType) {
    case DT_BYTE_INTEGER: put_int(read_signed(b, 1)); return;
    case DT_SHORT_INTEGER: put_int(read_signed(b, 2)); return;
    case DT_LONG_INTEGER:
      if (lit->Flags & 0x0800) {
        put_char('\'');
        for (uint32_t i = 0; i < size; ++i) {
          if (b[i] == '\'') put_char('\'');
          put_char((char)b[i]);
        }
        put_char('\'');
        return;
      }
      put_int(read_signed(b, 4));
      return;
    // Eight-byte integers print their whole value.
    case DT_EXTENDED_INTEGER: put_int(read_signed(b, 8)); return;
    case DT_UNSIGNED_BYTE_INTEGER: put_unsigned(read_le(b, 1)); return;
    case DT_UNSIGNED_SHORT_INTEGER: put_unsigned(read_le(b, 2)); return;
    case DT_UNSIGNED_LONG_INTEGER: put_unsigned(read_le(b, 4)); return;
    case DT_UNSIGNED_EXTENDED_INTEGER: put_unsigned(read_le(b, 8)); return;
    case DT_SHORT_FLOAT: {
      float f;
      memcpy(&f, b, 4);
      put_real4(f);
      return;
    }
    case DT_LONG_FLOAT: {
      double f;
      memcpy(&f, b, 8);
      put_real8(f);
      return;
    }
    case DT_SHORT_COMPLEX: {
      float re, im;
      memcpy(&re, b, 4);
      memcpy(&im, b + 4, 4);
      put_char('(');
      put_real4(re);
      put_char(',');
      put_real4(im);
      put_char(')');
      return;
    }
    case DT_LONG_COMPLEX: {
      double re, im;
      memcpy(&re, b, 8);
      memcpy(&im, b + 8, 8);
      put_char('(');
      put_real8(re);
      put_char(',');
      put_real8(im);
      put_char(')');
      return;
    }
    case DT_BYTE_LOGICAL: put_str(read_le(b, 1) ? ".true." : ".false."); return;
    case DT_SHORT_LOGICAL: put_str(read_le(b, 2) ? ".true." : ".false."); return;
    case DT_LONG_LOGICAL: put_str(read_le(b, 4) ? ".true." : ".false."); return;
    case DT_EXTENDED_LOGICAL: put_str(read_le(b, 8) ? ".true." : ".false."); return;
    case DT_FORTRAN_CHARACTER: quoted(true); return;
    case DT_DERIVED_TYPE: quoted(false); return;
    default: put_str("?non-integer-literal?");
  }
}

void put_int(int64_t v) {
  const std::string& l = hilfor.line;
  bool data = l.size() >= 5 && l[0] == '\t' && l.compare(1, 4, "data") == 0;
  std::string text = std::to_string(v);
  // A negative number after an operator needs parentheses, as in a * (-3), but a DATA value list
  // does not allow them. The DATA line is recognized by its first characters, so that text must
  // already be in the line.
  if (v < 0 && !data) text = "(" + text + ")";
  put_str(text.c_str());
}

void put_unsigned(uint64_t v) { put_str(std::to_string(v).c_str()); }

void put_real4(float x) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.8g", (double)x);
  // Without an exponent or a point the text would read as an integer constant, so 3 becomes "3."
  // while 0.5 stays. The range test has to come before the cast to int32_t, which is undefined for
  // values that do not fit.
  if (!strchr(buf, 'e') && std::isfinite(x) && std::fabs(x) < 2147483648.0f && x == (float)(int32_t)x)
    strcat(buf, ".");
  put_str(buf);
}

void put_real8(double x) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.20g", x);
  // The d exponent makes the constant double precision: 2.5 prints as 2.5d0, and an e that is
  // already there is turned into d.
  if (char* e = strchr(buf, 'e'))
    *e = 'd';
  else
    strcat(buf, "d0");
  put_str(buf);
}

// Two digits per byte in storage order: the bytes 41 0a print as z'410a'.
void put_hex_string(const uint8_t* bytes, size_t n) {
  put_str("z'");
  char hex[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(hex, sizeof hex, "%2.2x", bytes[i]);
    put_str(hex);
  }
  put_char('\'');
}
