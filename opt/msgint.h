// The optimizer message service's state, shared by the service
// (msgutil.cpp) and the reports (msgrpt.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hil/hilcom.h"

struct MSG_CATALOG_ROW {
  int32_t arg_kind;
  int32_t code;
  int32_t flags;
  int32_t report_code;
  int32_t section;
  int32_t cls;
  const char* text;
};
constexpr int MSG_ROWS = 116;
extern const MSG_CATALOG_ROW msg_catalog[MSG_ROWS];

struct MSG_CODE {
  int32_t row;      // the catalogue row of the code's text
  int32_t section;  // the report section of the code (0 none)
};
constexpr int MSG_CODES = 21;
extern const MSG_CODE msg_codes[MSG_CODES];

struct msgent_;
struct MSG_SECTION {
  int32_t kind;
  int32_t target;
  int32_t title;
  int32_t subtitle;
  msgent_* head = nullptr;
  msgent_* last = nullptr;    // the entry inserted last
  msgent_* cursor = nullptr;  // the print cursor
};
constexpr int MSG_SECTIONS = 35;
extern MSG_SECTION msg_sections[MSG_SECTIONS];

struct InlinePos {
  uint32_t file, line;
};

struct msgent_ {
  int32_t row;
  int32_t position;
  uint32_t line;
  uint32_t stmt;
  uint32_t file;
  uint16_t code;
  uint16_t loop;  // the loop-table row (0 none)
  std::string text;
  msgent_* report;
  std::vector<InlinePos> chain;
  msgent_* next;
  msgent_* prev;
  bool logged;
};

struct msgprocs_ {
  uint32_t proc;
  int32_t end;
  int32_t base;
};

enum : int32_t { LT_TOP = 1, LT_PROC = 4, LT_XFORM = 8, LT_REFD = 16 };
struct msglooptable_ {
  int32_t parent;
  int32_t rep;
  int32_t number;
  int32_t first_child, last_child;
  int32_t position;
  uint32_t preheader;
  int32_t flags;
};

struct MSG_STATE {
  bool initialized, active, procs_complete;
  int32_t lifetime;
  bool list_messages, reports;
  bool loop_groups_built, summaries_built, listing_summaries_built;
  std::vector<msgprocs_> procs;
  std::vector<msglooptable_> loops;
  int32_t highest_row;
  std::vector<bool> coded, coded_noloop;
};
extern MSG_STATE msg;

// The report code text of a catalogue row ("" for none).
const char* msg_code_text(int row);
// The loop label of a loop-table row ("L1.L2").
std::string msg_loop_label(int row);
// Adds a derived entry (loop groups, summaries) to a section.
msgent_* msg_add_derived(int row, int section, const msgent_* like, int loop, const std::string& text);
// The end of a unit on the normal path: the messages logged as compiler
// messages.
void MsgEndUnit();
// The end of a procedure on the interprocedural path.
void MsgEndIpaProc();
