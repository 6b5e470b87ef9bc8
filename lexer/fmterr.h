// Diagnostics of the format encoder: its error codes become numbered
// catalogue messages at a source position.
#pragma once
#include "diag/msglog.h"

// Number of item codes of the format encoder, and their names as message
// inserts ("(", ")", "r", "/", ... "H"); an out-of-range code gives "".
constexpr int FMT_ITEM_NAME_COUNT = 33;
extern const char* const fmt_item_names[FMT_ITEM_NAME_COUNT];
const char* fmt_item_name(int item);

// Reports one error of QvfEncodeFmt at `pos`.  The arguments after the
// position are those of the encoder's error callback, unchanged: the error
// code, the item code of the edit descriptor concerned, the offset in the
// specification, the character there, the offset where the descriptor
// begins and two reserved values.  Logs the code's catalogue message for
// no AST node with `pos` as both ends; code 0 and unknown codes print a
// line on standard output instead.  Returns the message number logged, 0
// when none.
int report_fmt_error(SRC_POS pos, int code, int item, int offset, int ch, int start, int d,
                     int e);

// Test hook: when set, messages go to it instead of log_message.
using fmt_error_sink = void (*)(int msgno, SRC_POS pos, const char* insert);
extern fmt_error_sink fmt_error_log_hook;
