// The Fortran printer's shared state and routines, for its three source
// files: hilfor.cpp (the frame, the lines, names, the unit header and the
// declarations), hilforst.cpp (statements and I/O) and hilforex.cpp
// (expressions and constants).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilrec.h"

// The printer's state: one instance for the run (the printer is not
// reentrant).
struct HilforState {
  FILE* out = nullptr;
  std::vector<std::string> lines;  // finished output lines
  std::string line;                // the current line; it grows as needed
  int indent = 0;
  bool in_io_list = false;
  bool use_loc = false;     // a user variable "loc" exists: addresses via _loc
  bool loc_needed = false;  // an address was printed through _loc
  bool address_mode = false;
  uint32_t unit_name = 0;            // D. of the unit's name entry
  uint32_t last[HIL_TABLE_LAST] = {};  // the table snapshot
  size_t mark = 0;
  // I/O statement being printed.
  int item_counter = 0;
  bool first_item = false;
  // The run-time I/O form's open data transfer.
  bool transfer_open = false;
  std::string transfer_head;
  uint32_t transfer_labels = 0;
  std::vector<std::string> items;
  std::vector<uint32_t> collected;
  // Names given to clashing variables for this print only: D. index and
  // the name, and the next counter value to try.
  std::vector<std::pair<uint32_t, std::string>> renamed;
  uint32_t counter = 0;
};
extern HilforState hilfor;

// Lines.
void begin_line();
void end_line();
void put_str(const char* s);
void put_char(char c);
void put_bytes(const void* b, size_t n);
void put_mark();
std::string put_take();
void split_line(const std::string& text);

// Names.
void put_name(uint32_t n);
void put_name_raw(uint32_t n);
void put_quoted_name(uint32_t n);
void put_label(uint32_t s);
// The name that variable d prints with (its own, or the one this print
// gave it), as stored.
std::string var_print_name(uint32_t d);
void rename_if_clash(uint32_t d);

void hilfor_abandon(const char* text);
void hilfor_capacity(const char* text);

uint32_t put_unit_header(uint32_t s, int entry);
void put_declarations();
const char* type_name(uint32_t dt);
void put_equiv_ref(uint32_t v, uint32_t off);
bool is_io_name(const char* name);
bool has_io_prefix(const char* name);
bool f77stdio();

// Statements.
void put_stmt(uint32_t s);
void put_stmt_list(uint32_t s);
void put_block(uint32_t s);
void put_branch(uint32_t s, uint32_t flow);

// Expressions and constants.
void put_expr(uint32_t x);
void put_dict(uint32_t d);
void put_literal_value(uint32_t d);
void put_int(int64_t v);
void put_unsigned(uint64_t v);
void put_real4(float x);
void put_real8(double x);
void put_hex_string(const uint8_t* bytes, size_t n);
void put_alloc_list(uint32_t x);
int op_precedence(uint32_t op);
// An integer constant: an OP_IMMEDIATE or a reference to an integer
// LITERAL; false when x is neither.
bool const_int_value(uint32_t x, int64_t* v);

inline HilText* tx(uint32_t i) { return hilText(i); }
inline uint32_t* opnd(uint32_t i) { return hilTxOpnds(hilText(i)); }
inline uint32_t opcode_of(uint32_t i) { return hilText(i) ? (uint32_t)hilText(i)->OpCode : (uint32_t)OP_LAST; }
template <class T>
inline T* stmt_as(uint32_t s) {
  return reinterpret_cast<T*>(hilStmt(s));
}
// The descriptor of a variable when it has one of the kind.
HilDesc* var_desc(uint32_t d, uint32_t kind);
