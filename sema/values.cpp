// The value table and the literal entities.
#include "sema/values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/msglog.h"
#include "support/trace.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "sema/semfold.h"
#include "sema/symtab.h"

// Stores literal values as bytes in one growing buffer and makes the literal entities that refer
// to them by offset. The store functions convert a literal node, reserve space with
// get_value_table_space and return the offset; create_literal records it in an entity, and
// literal_int_value reads it back. Growing may move the buffer, so hold on to a ValueId and call
// value_bytes again after each reservation. A reset only moves the top back, so space reserved
// later can still contain old bytes.
void value_table_reset() { value_table.value_table_top = 0; }

void value_table_release() {
  free(value_table.buffer);
  value_table = ValueTable{};
}

ValueId get_value_table_space(int32_t n) {
  // Nothing is reserved for 0 bytes, and the offset 0 returned may also belong to a real value.
  if (n == 0) return ValueId(0);
  if (n < 0) fatal_error("get_value_table_space(): Invalid size requested");
  // Checked before rounding, which can add up to 3, so neither the rounding nor the sums below
  // overflow.
  if (n > INT32_MAX - 3 - value_table.value_table_top) fatal_error("get_value_table_space(): out of memory");
  // Offsets stay multiples of 4: a request of 5 bytes takes 8.
  n = (n + 3) & ~3;
  if (value_table.value_table_top + n >= value_table.value_table_size) {
    int64_t grow = n > VALUE_TABLE_GROWTH ? n : VALUE_TABLE_GROWTH;
    // A full table grown by exactly n would have no spare byte behind the
    // new value for a NUL; it gets one more word.
    if (value_table.value_table_top + n >= value_table.value_table_size + grow) grow += 4;
    int64_t size = static_cast<int64_t>(value_table.value_table_size) + grow;
    if (size > INT32_MAX) fatal_error("get_value_table_space(): out of memory");
    void* grown = realloc(value_table.buffer, static_cast<size_t>(size));
    if (!grown) fatal_error("get_value_table_space(): out of memory");
    value_table.buffer = static_cast<uint8_t*>(grown);
    // Only the added part is cleared; realloc has kept the bytes before it.
    memset(value_table.buffer + value_table.value_table_size, 0, static_cast<size_t>(grow));
    value_table.value_table_size = static_cast<int32_t>(size);
  }
  ValueId at(value_table.value_table_top);
  value_table.value_table_top += n;
  return at;
}

// Rounds up, so 13 becomes 16, and never enlarges the buffer. A top of 0 is ignored;
// value_table_reset is what empties the table.
void set_value_table_top(int32_t top) {
  if (top == 0) return;
  int32_t t = (top + 3) & ~3;
  if (t >= value_table.value_table_size) fatal_error("set_value_table_top(): Trying to set top >= size");
  value_table.value_table_top = t;
}

// Copies bytes, so the offset need not be aligned. Nothing is checked: the four bytes must lie
// within the buffer.
int32_t value_word(ValueId v, int32_t byte_offset) {
  int32_t w;
  memcpy(&w, value_table.buffer + v.v + byte_offset, 4);
  return w;
}

void set_value_word(ValueId v, int32_t byte_offset, int32_t word) {
  memcpy(value_table.buffer + v.v + byte_offset, &word, 4);
}

EntityId create_literal(int32_t text, int32_t type_kind, ValueId value, int32_t bytes) {
  constexpr int32_t LITERAL_BYTES = 48;
  EntityId head = lookup_entity(text);
  EntityId l;
  // Literals with the same text form a chain through next_sym. Only the first is bound to the
  // text; later ones are nameless and go in right behind it, so lookup_entity keeps finding the
  // same head. Adding A, B and C gives A, C, B.
  if (head) {
    l = insert_entity(0, LITERAL_KIND, LITERAL_BYTES);
    set_sym_ent(l, lit_f::next_sym, sym_ent(head, lit_f::next_sym));
    set_sym_ent(head, lit_f::next_sym, l);
  } else {
    l = insert_entity(text, LITERAL_KIND, LITERAL_BYTES);
  }
  sym_word(l, lit_f::type_kind) = type_kind;
  sym_word(l, lit_f::value_index) = value.v;
  sym_word(l, lit_f::size) = bytes;
  return l;
}

// Kinds 1 and 2 are sign-extended, so a byte 0xFF gives -1. An unsupported kind gives 0, which
// looks the same as a stored zero.
int32_t literal_int_value(EntityId l) {
  ValueId at(sym_word(l, lit_f::value_index));
  const uint8_t* p = value_bytes(at);
  switch (kind_of(sym_word(l, lit_f::type_kind))) {
    case 1: return static_cast<int8_t>(p[0]);
    case 2: {
      int16_t h;
      memcpy(&h, p, 2);
      return h;
    }
    case 4: return value_word(at, 0);
    // The low half of an 8-byte value is its second word, as store_logical_literal writes it. The
    // first word is ignored, so only values that fit in 32 bits come back whole.
    case 8: return value_word(at, 4);
    default: return 0;
  }
}

namespace {
// The kind is in bits 8 to 15 of the node's second cell: 0x0804 gives 8.
int node_kind_byte(int32_t node) { return (ast_cell(node + 1) >> 8) & 0xff; }
}  // namespace

ValueId store_logical_literal(int32_t node) {
  int kind = node_kind_byte(node);
  int32_t value = ast_cell(node) == AST_TRUE_LOGICAL_LITERAL ? 1 : 0;
  ValueId at;
  switch (kind) {
    case 1: at = get_value_table_space(1); value_bytes(at)[0] = static_cast<uint8_t>(value); break;
    case 2: {
      at = get_value_table_space(2);
      int16_t h = static_cast<int16_t>(value);
      memcpy(value_bytes(at), &h, 2);
      break;
    }
    case 4: at = get_value_table_space(4); set_value_word(at, 0, value); break;
    case 8:
      at = get_value_table_space(8);
      set_value_word(at, 0, 0);
      set_value_word(at, 4, value);
      break;
    // Reserved offsets are multiples of 4, so 1 cannot be a real one and tells the caller that the
    // kind is unsupported.
    default: return ValueId(1);
  }
  return at;
}

ValueId store_real_literal(int32_t node) {
  int32_t token = ast_cell(node + AF_literal_ast_token);
  int32_t offset = lex_tokens[token].text;
  const char* text = lex_text + offset;
  int length = lexeme_length(offset);
  // The sign comes from the node's kind, not from the token's text, so it is applied separately in
  // each case.
  bool negative = ast_cell(node) == AST_NEG_REAL_LITERAL;
  ValueId at;
  switch (node_kind_byte(node)) {
    case 4: {
      float f = 0;
      text_to_real4(text, length, &f);
      if (negative) f = -f;
      at = get_value_table_space(4);
      memcpy(value_bytes(at), &f, 4);
      break;
    }
    case 8: {
      double d = 0;
      text_to_real8(text, length, &d);
      if (negative) d = -d;
      at = get_value_table_space(8);
      memcpy(value_bytes(at), &d, 8);
      break;
    }
    case 16: {
      uint8_t q[16] = {};
      // The 16-byte value is handled as raw bytes with no arithmetic type to negate, so the minus
      // sign goes into the text before conversion.
      if (negative) {
        std::string signed_text = "-";
        signed_text.append(text, static_cast<size_t>(length));
        text_to_real16(signed_text.c_str(), static_cast<int>(signed_text.size()), q);
      } else {
        text_to_real16(text, length, q);
      }
      at = get_value_table_space(16);
      memcpy(value_bytes(at), q, 16);
      break;
    }
    default: return ValueId(1);
  }
  return at;
}

