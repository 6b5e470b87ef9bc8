// The message log: numbered diagnostics with their source positions.
//
// Phases log a catalogue number, a source range and the inserts; the log
// maps the catalogue letter to a severity code, counts the message, raises
// the unit's highest severity and stores a copy under the source file it
// belongs to.  The source section of the listing prints the stored
// messages later, merged with the source lines.
#pragma once
#include <cstdint>

// Source position: file number, start and end, each line << 8 | column.
struct SRC_POS {
  uint32_t file;
  uint32_t start;
  uint32_t end;
};
extern const SRC_POS NO_POS;    // {0, 0, 0}
extern const SRC_POS FILE_POS;  // {0, 1, 0}: about the file or unit as a whole

// The parts of a position word (start or end of a SRC_POS): the line in the
// upper 24 bits, the column (1 to 255) in the low 8.
constexpr uint32_t pos_line(uint32_t pos) { return pos >> 8; }
constexpr uint32_t pos_column(uint32_t pos) { return pos & 0xff; }
constexpr uint32_t make_pos(uint32_t line, uint32_t column) { return line << 8 | (column & 0xff); }

// Severity codes, printed through "*IWLESUQ".
enum SEVERITY { SEV_R = 0, SEV_I = 1, SEV_W = 2, SEV_L = 3, SEV_E = 4, SEV_S = 5, SEV_U = 6, SEV_Q = 7 };
extern const char severity_letters[];  // "*IWLESUQ"

// Message kinds.
enum { MSG_KIND_MESSAGE = 1, MSG_KIND_REPORT = 2 };

// Control records of the log (numbers from 60000 on), written by the lexer.
enum {
  CTL_OPEN_FILE = 60000,  // a source or INCLUDE file is opened
  CTL_END_UNIT = 60002,   // end of a program unit
  CTL_EJECT = 60003,      // page eject
  CTL_SOURCE_ON = 60004,  // source listing on
  CTL_SOURCE_OFF = 60005, // source listing off
  CTL_NUL_LINE = 60006,   // the line holds NUL characters
  CTL_FIRST = 60000
};

// One stored message.
struct LOGGED_MSG {
  uint16_t number;    // catalogue number, or a control record's number
  int32_t kind;       // MSG_KIND_MESSAGE or MSG_KIND_REPORT
  uint16_t file;      // index in the message file table
  uint32_t line;      // anchor position
  uint16_t column;
  uint16_t file2;     // always equal to file
  uint32_t line2;     // the other end of the range
  uint16_t column2;
  uint8_t severity;   // severity code; in a 60000 record the opened file's index
  char* text;         // own copy of the format text
  char* inserts[10];  // own copies, absent ones null
  uint8_t span;       // 0 on one line (anchor = start), 2 over lines (anchor = end)
  int32_t open_file;  // in a 60000 record: the opened file's full table index;
                      // in a 60006 record: the number of NUL characters of the line
};

// One entry of the message file table.
struct MSG_FILE {
  int32_t file_number;   // the lexer's number of the file, equal to its index
  int32_t parent_file;   // file whose INCLUDE opened it; -1 for the first entry
  int32_t parent_line;   // line of that INCLUDE; -1 for the first entry
  char* name;            // own copy of the whole name
  int32_t records_read;  // set by msg_file_mark
  int32_t mtime;         // modification time, 0 when unknown
  LOGGED_MSG* msgs;
  int32_t count;
  int32_t capacity;
};

// The message file table of the current source file; entry 0 is the main
// source file.  No entries before the first file is opened.
extern MSG_FILE* msg_files;
extern int32_t msg_files_count;

// Message counts per severity code 0 to 7: the current unit's and the
// current file's totals.
extern int32_t unit_msg_counts[8];
extern int32_t file_msg_counts[8];

// Highest severity of the current unit and file.
extern uint8_t unit_severity;
extern uint8_t file_severity;

// Set when semantics accepted the unit only in part: a form it reported
// (with a message of its own, often an E) left nothing the translation into
// HIL can use.  Such a unit goes no further than semantics and makes no
// object, whatever -qhalt says, and counts as a unit with an S message.
extern bool unit_refused;
void refuse_unit();

// Logs catalogue message msgno about the range from..to, with one text
// insert per %s of its format (at most ten).  A message about a syntax-tree
// node goes through the parser, which turns the node into its span.
void log_message(int msgno, SRC_POS from, SRC_POS to, ...);
// Logs optimizer message 30000 + index.
void log_asti_message(int index, SRC_POS from, SRC_POS to, ...);
// The common core: a message with its own letter and text.  For a control
// record (number 60000 and above) the letter is stored as it is.
void log_msg_record(int number, SRC_POS from, SRC_POS to, int kind, char letter, const char* text,
                    const char* const inserts[10]);
// A message that a caller could not log (a full queue) still counts and
// still raises the unit's highest severity.
void msg_note_dropped(int msgno);

// Control records of the lexer: 60000 registers file new_file (name) and,
// for an INCLUDE file, records where it was opened.
void control_message(int number, SRC_POS pos, const char* name, int new_file);

// The message file table.
int msg_file_add(int file_number, int parent_file, int parent_line, const char* name);
void msg_file_mark(int index, int records_read);
int msg_file_count();
const char* msg_file_name(int index);

// End of a unit and of a source file; the number of messages of the unit.
void end_unit_messages();
void end_file_messages();
int unit_message_count();

// Writes every stored message on the error stream (the compiler stops);
// fatal_error runs it as an exit hook.
void flush_messages();
// The stored messages on standard output, for the debug keywords.
void msg_dump();
// The start of the log: registers its hooks with the layer below (the
// flush at an early stop, the opening of the listing).
void msg_init();
void msg_term();

// fatal_error and the exit hooks.
#include "support/interr.h"

// Message catalogue lookups.
#include "diag/msgcat.h"

// The printable form of a message: its format with each %s replaced by the
// next insert (a missing one prints nothing) and %% by %; any other %
// sequence stays as it is.
#include <string>
std::string format_message(const char* text, const char* const inserts[10]);
// Number of inserts that a format takes.
int count_inserts(const char* text);
// The severity letter printed for a stored message: its catalogue letter,
// or for a number without a catalogue row the letter of its code.
char message_letter(const LOGGED_MSG& msg);
