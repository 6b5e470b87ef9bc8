// The checks of the input/output statements.  Each entry takes the
// statement's node; the statement walk calls them by statement kind, and
// runs stmt_format for every FORMAT statement before the walk.  They leave
// the AST as the translation reads it: rejected specifiers unlinked, a
// positional name settled as a format or a namelist group, a namelist
// transfer without items, every implied DO with a step.
#pragma once
#include <cstdint>
#include <string>

#include "parser/handles.h"

void stmt_open(NodeId statement);
void stmt_close(NodeId statement);
void stmt_inquire(NodeId statement);
void stmt_backspace(NodeId statement);
void stmt_endfile(NodeId statement);
void stmt_rewind(NodeId statement);
void stmt_read(NodeId statement);
void stmt_write(NodeId statement);
void stmt_format(NodeId statement);

// The value of a constant CHARACTER (or Hollerith) specifier value, seen
// through parentheses: upper case, trailing blanks cut.  0 for any other
// value and for the word -1 of a specifier whose value failed its check.
int32_t io_spec_char_value(int32_t expr, std::string& value);

// The modes of an implied DO in an I/O list.
enum IO_DO_MODE : int32_t { IO_DO_INPUT = 0, IO_DO_OUTPUT = 1, IO_DO_IOLENGTH = 2 };
void check_io_implied_do(NodeId implied_do, int32_t mode);
