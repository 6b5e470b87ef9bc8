// Format diagnostics: error codes of the format encoder to catalogue messages.
#include "lexer/fmterr.h"

#include <cstdio>

const char* const fmt_item_names[FMT_ITEM_NAME_COUNT] = {
#define FMT_NAME(code, name) name,
#include "lexer/fmtnames.def"
#undef FMT_NAME
};

fmt_error_sink fmt_error_log_hook = nullptr;

namespace {

enum FmtInsert { FMT_INS_NONE, FMT_INS_NAME, FMT_INS_DQ };

struct FmtErrRow {
  int msgno;
  FmtInsert insert;
};

constexpr int kLastCode = 42;
constexpr FmtErrRow kRows[kLastCode + 1] = {
    {0, FMT_INS_NONE},  // code 0 is handled apart
#define FMT_ERR(code, msgno, sev, insert) {msgno, insert},
#include "lexer/fmterr.def"
#undef FMT_ERR
};

// The item code of the Q count edit descriptor, which has a message of its
// own under codes 27 and 28.
constexpr int kQCountItem = 29;
constexpr int kQCountMsg = 7017;

}  // namespace

const char* fmt_item_name(int item) {
  return item >= 0 && item < FMT_ITEM_NAME_COUNT ? fmt_item_names[item] : "";
}

int report_fmt_error(SRC_POS pos, int code, int item, int, int ch, int, int, int) {
  if (code == 0) {
    fputs("No error in format item list.\n", stdout);
    return 0;
  }
  if (code < 0 || code > kLastCode) {
    fputs("Unknown error code from QvfEncodeFmt.\n", stdout);
    return 0;
  }
  FmtErrRow row = kRows[code];
  if ((code == 27 || code == 28) && item == kQCountItem) row = {kQCountMsg, FMT_INS_NONE};
  if (row.msgno == 0) return 0;
  const char* insert = nullptr;
  if (row.insert == FMT_INS_NAME) insert = fmt_item_name(item);
  if (row.insert == FMT_INS_DQ) insert = (ch == 'd' || ch == 'D') ? "D" : "Q";
  if (fmt_error_log_hook)
    fmt_error_log_hook(row.msgno, pos, insert);
  else if (insert)
    log_message(row.msgno, pos, pos, insert);
  else
    log_message(row.msgno, pos, pos);
  return row.msgno;
}
