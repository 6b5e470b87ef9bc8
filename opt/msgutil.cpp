// The optimizer message service: the catalogue, the report sections, the
// procedure and loop tables, and the issue of messages into the sections.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "hil/hilrec.h"
#include "opt/msg.h"
#include "opt/msgint.h"
#include "opt/optcore.h"
#include "opt/optint.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

// Collects optimizer messages, sorts them into sections by position and loop, and keeps the
// procedure and loop tables that give them context. Messages enter through issue, which filters
// and formats them, and add_to_section, which turns a procedure's loop number into a table row,
// finds the source location and links the entry. MsgRegisterProc must have entered a procedure
// before messages or loops that name its loops arrive, because rows are found through its end
// position. MsgReduceTree then folds loops without transformations into their ancestors. State
// lives in msg, msg_sections and all_entries from MsgInit to MsgClose.
const MSG_CATALOG_ROW msg_catalog[MSG_ROWS] = {
#define OPTMSG(row, arg, flags, code, section, cls, text) {arg, row, flags, code, section, cls, text},
#include "opt/optmsg.def"
#undef OPTMSG
};

// Indexed by report code: the catalogue row holding the code's text, then the section of the
// procedure reports. Code 1 takes its text from row 73 and is reported in section 16; a section of
// 0 keeps the code out of those reports.
const MSG_CODE msg_codes[MSG_CODES] = {
    {0, 0},   {73, 16}, {74, 0},  {75, 18}, {76, 19}, {77, 0},  {78, 20}, {79, 21}, {80, 22}, {81, 25}, {82, 24},
    {83, 23}, {84, 26}, {85, 27}, {86, 28}, {87, 29}, {88, 30}, {89, 31}, {90, 32}, {91, 0},  {91, 0},
};

// Starts with the section's kind and the target of its summary: section 9, for example, is folded
// into section 12. The index is the section number used throughout, so rows must not be moved.
MSG_SECTION msg_sections[MSG_SECTIONS] = {
    {0, 0, 0, 0},   {1, 0, 0, 0},   {2, 0, 72, 0},  {2, 0, 71, 0},  {3, 5, 0, 0},   {7, 6, 0, 0},
    {4, 0, 0, 103}, {3, 8, 0, 0},   {4, 0, 0, 104}, {3, 12, 0, 0},  {3, 13, 0, 0},  {3, 14, 0, 0},
    {3, 0, 68, 109}, {3, 0, 69, 110}, {3, 0, 50, 112}, {6, 0, 70, 0}, {5, 0, 52, 0},  {5, 0, 51, 0},
    {5, 0, 53, 0},  {5, 0, 54, 0},  {5, 0, 55, 0},  {5, 0, 56, 0},  {5, 0, 57, 0},  {5, 0, 58, 0},
    {5, 0, 59, 0},  {5, 0, 60, 0},  {5, 0, 61, 0},  {5, 0, 62, 0},  {5, 0, 63, 0},  {5, 0, 65, 0},
    {5, 0, 64, 0},  {5, 0, 66, 0},  {5, 0, 67, 0},  {3, 0, 0, 0},   {3, 0, 0, 0},
};

namespace {

// Every entry of the service, so that its end releases them.
std::vector<msgent_*> all_entries;

// Records the entry as it is created, so one that is later dropped as a duplicate is still
// released with the others.
msgent_* new_entry() {
  auto* e = new msgent_{};
  all_entries.push_back(e);
  return e;
}

// Only unlinks the lists. The entries belong to all_entries and are deleted by free_entries.
void clear_sections() {
  for (MSG_SECTION& s : msg_sections) s.head = s.last = s.cursor = nullptr;
}

void free_entries() {
  for (msgent_* e : all_entries) delete e;
  all_entries.clear();
}

// The procedure-table entry of a position (null: none).
msgprocs_* proc_of(int32_t position) {
  // Returns the first procedure that ends after the position, which relies on the table being in
  // ascending order of end position.
  for (msgprocs_& p : msg.procs)
    if (p.end > position) return &p;
  return nullptr;
}

// Growth moves the vector's storage, so references into msg.loops must be taken after this call.
void ensure_row(int32_t row) {
  while ((size_t)row >= msg.loops.size()) msg.loops.resize(msg.loops.size() + 1000, msglooptable_{});
  if (row > msg.highest_row) msg.highest_row = row;
}

int32_t base_of(msgprocs_* p) {
  // A base of 0 means not yet assigned. The first base is 1, so row 0 stays free to mean no loop;
  // with base 1, the procedure's loop 2 lands in row 3.
  if (!p->base) {
    p->base = msg.highest_row + 1;
    ensure_row(p->base);
  }
  return p->base;
}

void mark(std::vector<bool>& set, int32_t position) {
  if (position < 0) return;
  if ((size_t)position >= set.size()) set.resize((size_t)position + 1, false);
  set[(size_t)position] = true;
}
bool marked(const std::vector<bool>& set, int32_t position) {
  return position >= 0 && (size_t)position < set.size() && set[(size_t)position];
}

// Orders by position, then by loop. Equal entries count as before, so a newcomer goes behind them,
// and entries without a loop lead their position, which the loop grouping depends on.
bool sorts_before_or_with(const msgent_* a, const msgent_* b) {
  return a->position < b->position || (a->position == b->position && a->loop <= b->loop);
}

void take_location(msgent_* e) {
  // An entry already queued at the same position supplies the location and inline chain, which
  // avoids working them out again. Position 0 means no position and is not matched.
  for (int s = 0; s < MSG_SECTIONS; ++s)
    for (msgent_* x = msg_sections[s].head; x; x = x->next)
      if (x != e && x->position == e->position && e->position != 0) {
        e->line = x->line;
        e->file = x->file;
        e->chain = x->chain;
        return;
      }
  StmtLoc* loc = e->stmt && hilStmtLocs() ? &hilStmtLocs()[e->stmt] : nullptr;
  e->line = loc ? loc->From.Line : 0;
  e->file = loc ? loc->From.File : 0;
  if (!e->line) return;
  uint32_t bracket = 0;
  if (!OptionBoolIndex(OPTKW_asti_ininline, HilStmtId(e->stmt), &bracket) || !bracket) return;
  if (opt_trace()) listing_printf("<msgutil: inl chain bld first>: fileix=%d line=%d\n", e->file, e->line);
  std::vector<InlinePos> outer{{e->file, e->line}};
  std::vector<uint32_t> seen;
  // Follows the brackets outwards, and the seen list ends the loop if one comes round again.
  while (bracket && std::find(seen.begin(), seen.end(), bracket) == seen.end()) {
    seen.push_back(bracket);
    StmtLoc& b = hilStmtLocs()[bracket];
    if (opt_trace()) listing_printf("<msgutil inl chain bld next>: fileix= %d line=%d \n", b.From.File, b.From.Line);
    // Inserting at the front leaves the outermost call site first and the statement's own location
    // last.
    outer.insert(outer.begin(), InlinePos{b.From.File, b.From.Line});
    uint32_t next = 0;
    OptionBoolIndex(OPTKW_asti_ininline, HilStmtId(bracket), &next);
    bracket = next;
  }
  e->file = outer.front().file;
  e->line = outer.front().line;
  e->chain.assign(outer.begin() + 1, outer.end());
}

void add_to_section(msgent_* e, int section) {
  MSG_SECTION& s = msg_sections[section];
  // Converts the loop number to a table row before anything else, because the marks, the sort
  // order and the duplicate test below use the row. Callers therefore pass numbers relative to the
  // procedure.
  if (e->loop) {
    msgprocs_* p = proc_of(e->position);
    if (!p) {
      INTERNAL_CHECK_REPORT("Error in proc table used in message svc \n");
      e->loop = 0;
    } else {
      int32_t row = base_of(p) + e->loop;
      ensure_row(row);
      e->loop = (uint16_t)row;
    }
  }
  // Section 4 entries are what make a loop count as transformed. MsgReduceTree reads both the row
  // flag and the marks by position, so the marks must be made before it runs.
  if (section == 4) {
    mark(msg.coded, e->position);
    if (e->loop)
      msg.loops[e->loop].flags |= LT_XFORM;
    else
      mark(msg.coded_noloop, e->position);
  }
  // A section of this kind holds a single entry, and a newer one takes its place.
  if (s.kind == 1) {
    take_location(e);
    s.head = s.last = e;
    e->next = e->prev = nullptr;
    return;
  }
  // The entry after which e goes: the last one that sorts before or with it.
  msgent_* at = s.last ? s.last : s.head;
  // The search starts at the last insertion rather than at an end, which is short when messages
  // arrive nearly in order. It steps back or forward as needed; running off the front means the
  // entry becomes the new head.
  if (at && !sorts_before_or_with(at, e)) {
    while (at && !sorts_before_or_with(at, e)) at = at->prev;
  } else if (at) {
    while (at->next && sorts_before_or_with(at->next, e)) at = at->next;
  }
  // Entries with equal positions are neighbours, so looking back over that run is enough. Text is
  // compared only for formatted messages; for other argument kinds the same row, loop and code
  // make a duplicate.
  for (msgent_* x = at; x && x->position == e->position; x = x->prev)
    if (x->row == e->row && x->loop == e->loop && x->code == e->code &&
        (msg_catalog[e->row].arg_kind != 3 || x->text == e->text)) {
      e->row = -1;  // a duplicate: dropped
      return;
    }
  take_location(e);
  e->prev = at;
  e->next = at ? at->next : s.head;
  if (e->next) e->next->prev = e;
  if (at)
    at->next = e;
  else
    s.head = e;
  s.last = e;
}

void issue(int row, HilStmtId stmt, int loop, int trace, va_list ap) {
  if (row < 0 || row >= MSG_ROWS) return;
  const MSG_CATALOG_ROW& r = msg_catalog[row];
  if (r.cls < 0 || r.cls > 6) INTERNAL_CHECK_REPORT("\n msgutil mcatclass %d out of range", r.cls);
  int32_t position = stmt ? OptIsn(stmt) : 0;
  // Rows with this flag are dropped unless the statement has both a position and a known source
  // line.
  if (r.flags & 2) {
    StmtLoc* loc = stmt && hilStmtLocs() ? &hilStmtLocs()[stmt.raw()] : nullptr;
    if (position == 0 || !loc || loc->From.Line == 0) return;
  }
  if (!msg.active) return;
  std::string text;
  switch (r.arg_kind) {
    case 0: break;
    case 1:
    case 2: {
      const char* t = va_arg(ap, const char*);
      text = t ? t : "";
      break;
    }
    case 3: {
      // The measuring pass uses up its argument list, so it works on a copy and ap stays usable
      // for the real formatting.
      va_list copy;
      va_copy(copy, ap);
      int n = vsnprintf(nullptr, 0, r.text, copy);
      va_end(copy);
      if (n > 0) {
        // Room for the terminating zero is added for vsnprintf and then taken off again.
        text.resize((size_t)n + 1);
        vsnprintf(&text[0], text.size(), r.text, ap);
        text.resize((size_t)n);
      }
      break;
    }
    default: INTERNAL_CHECK_REPORT("Unknown message arg type \n"); break;
  }
  int kind = msg_sections[r.section].kind;
  // Entries for sections of kind 1 and 2 are kept regardless of the report options. The others
  // need a report option in force at their statement, unless tracing is on.
  if (kind != 1 && kind != 2 && !opt_trace()) {
    bool anywhere = OptionBoolAnywhere(OPTKW_rpt_inlist) || OptionBoolAnywhere(OPTKW_rpt_subject);
    bool here = OptionBool(OPTKW_rpt_inlist, stmt) || OptionBool(OPTKW_rpt_subject, stmt);
    if (!anywhere || !here) return;
  }
  msgent_* e = new_entry();
  e->row = row;
  e->position = position;
  e->stmt = stmt.raw();
  e->loop = (uint16_t)loop;
  e->code = (uint16_t)r.report_code;
  e->text = text;
  if (trace || opt_trace()) {
    listing_printf("\n<msgutil - msg received>: ");
    if (r.arg_kind == 2)
      listing_printf("Block message - usually options\n");
    else if (r.arg_kind == 1 || r.arg_kind == 3)
      listing_printf("qrl%d isn %d: %s\n", row, position, text.c_str());
    else if (text.empty())
      listing_printf("qrl%d isn %d loop %d code %s\n", row, position, loop, msg_code_text(row));
    else
      listing_printf("qrl%d isn %d loop %d code %s %s\n", row, position, loop, msg_code_text(row), text.c_str());
  }
  add_to_section(e, r.section);
}

}  // namespace

// Goes from the message row to its report code and from there to the catalogue row with the code's
// text. A row out of range or without a valid code gives an empty string.
const char* msg_code_text(int row) {
  if (row < 0 || row >= MSG_ROWS) return "";
  int code = msg_catalog[row].report_code;
  if (code <= 0 || code >= MSG_CODES) return "";
  return msg_catalog[msg_codes[code].row].text;
}

// Adds an entry built from others, with position, statement, location and chain copied from like.
// The loop must already be a table row, and no duplicate test is made. The section's order is kept
// as in add_to_section.
msgent_* msg_add_derived(int row, int section, const msgent_* like, int loop, const std::string& text) {
  msgent_* e = new_entry();
  e->row = row;
  e->position = like ? like->position : 0;
  e->stmt = like ? like->stmt : 0;
  e->line = like ? like->line : 0;
  e->file = like ? like->file : 0;
  if (like) e->chain = like->chain;
  e->loop = (uint16_t)loop;
  e->code = (uint16_t)msg_catalog[row].report_code;
  e->text = text;
  // Derived entries keep their rows as made (no renumbering of the loop).
  MSG_SECTION& s = msg_sections[section];
  msgent_* at = s.last ? s.last : s.head;
  if (at && !sorts_before_or_with(at, e)) {
    while (at && !sorts_before_or_with(at, e)) at = at->prev;
  } else if (at) {
    while (at->next && sorts_before_or_with(at->next, e)) at = at->next;
  }
  e->prev = at;
  e->next = at ? at->next : s.head;
  if (e->next) e->next->prev = e;
  if (at)
    at->next = e;
  else
    s.head = e;
  s.last = e;
  return e;
}

void MsgInit() {
  // A second call only resumes collecting; what is queued stays.
  if (msg.initialized) {
    msg.active = true;
    return;
  }
  msg.active = true;
  msg.lifetime = qrlCreateLifetime(4096, __FILE__, __LINE__);
  msg.initialized = true;
  msg.procs.clear();
  msg.procs_complete = false;
  msg.loop_groups_built = msg.summaries_built = msg.listing_summaries_built = false;
  clear_sections();
  free_entries();
  msg.loops.assign(1000, msglooptable_{});
  msg.highest_row = 0;
  msg.coded.clear();
  msg.coded_noloop.clear();
}

void MsgIssue(int row, HilStmtId stmt, int trace, ...) {
  va_list ap;
  va_start(ap, trace);
  issue(row, stmt, 0, trace, ap);
  va_end(ap);
}

void MsgIssueVal(int row, HilStmtId stmt, int loop, int trace, ...) {
  va_list ap;
  va_start(ap, trace);
  issue(row, stmt, loop, trace, ap);
  va_end(ap);
}

// Enters one loop of a procedure. With base 1, node 2 and parent 0 fill row 3 with parent row 1,
// the procedure's own row. The position comes from the preheader, which must have been numbered,
// and the procedure registered, beforehand.
void MsgLstTree(int node, HilStmtId preheader, int parent) {
  int32_t position = OptIsn(preheader);
  if (opt_trace())
    listing_printf("/n<msgutil-MsgLstTree> nodeno %d prehdndx %d isn %d parno", node, preheader.raw(), position);
  if (!msg.initialized) return;
  msgprocs_* p = proc_of(position);
  if (!p) {
    INTERNAL_CHECK_REPORT("Error in proc table used in message svc\n");
    return;
  }
  int32_t base = base_of(p);
  int32_t row = base + node;
  ensure_row(row);
  msglooptable_& b = msg.loops[(size_t)base];
  // The base row stands for the procedure: the flag and the zero position are how later walks tell
  // it from a loop.
  b.flags |= LT_PROC | LT_REFD;
  b.position = 0;
  msglooptable_& l = msg.loops[(size_t)row];
  l.rep = 0;
  l.parent = base + parent;
  l.position = position;
  l.preheader = preheader.raw();
  l.flags |= LT_REFD;
}

void MsgRegisterProc(int first, HilDictId proc, int32_t end_position) {
  // A first procedure arriving when the table has entries means the procedures are being walked
  // again, so the table is frozen and the positions already recorded stay.
  if (first && !msg.procs.empty()) msg.procs_complete = true;
  if (msg.procs_complete) return;
  msg.procs.push_back({proc.raw(), end_position, 0});
}

void MsgReduceTree() {
  if (msg.highest_row == 0) return;
  bool t = opt_trace();
  if (t) {
    listing_printf("\n<msgutilc: From MsgReduceTree>\n");
    for (int32_t i = 1; i <= msg.highest_row; ++i) {
      msglooptable_& l = msg.loops[(size_t)i];
      listing_printf(" i %d, isn %d, xform %d, outer %d, refd %d, parent %d\n", i, l.position,
                     (l.flags & LT_XFORM) ? 1 : 0, (l.flags & LT_PROC) ? 1 : 0, (l.flags & LT_REFD) ? 1 : 0,
                     l.parent);
    }
  }
  int32_t next_number = 1, proc_row = 1;
  // Rows are handled in ascending order and read their parent's rep, so a parent needs a lower row
  // than its children.
  for (int32_t i = 1; i <= msg.highest_row; ++i) {
    msglooptable_& l = msg.loops[(size_t)i];
    // A row that was reserved but not filled in represents itself and gets no number.
    if (!(l.flags & LT_PROC) && !l.position) {
      l.rep = i;
      continue;
    }
    l.number = 0;
    // A transformed loop represents itself and takes the next number. Its parent link is moved to
    // the parent's representative, so walks outwards pass over folded loops.
    if ((l.flags & LT_XFORM) || marked(msg.coded, l.position)) {
      l.flags |= LT_XFORM;
      l.rep = i;
      l.number = next_number++;
      if (l.parent > 0 && (size_t)l.parent < msg.loops.size()) l.parent = msg.loops[(size_t)l.parent].rep;
      if (marked(msg.coded_noloop, l.position)) {
        // Issued at the loop's position, for no statement.
        msgent_* e = new_entry();
        e->row = 38;
        e->position = l.position;
        // Made relative to the procedure again, because add_to_section adds the base back.
        e->loop = (uint16_t)(i - proc_row);
        (void)t;
        add_to_section(e, msg_catalog[38].section);
      }
    } else if (l.flags & LT_PROC) {
      l.flags |= LT_TOP;
      l.rep = i;
      proc_row = i;
    } else {
      int32_t parent = l.parent > 0 && (size_t)l.parent < msg.loops.size() ? l.parent : 0;
      // An untransformed loop joins its parent's representative. With the procedure in row 1,
      // transformed row 2 gets number 1, and untransformed row 3 inside it gets rep 2 and number
      // 1.
      l.rep = parent ? msg.loops[(size_t)parent].rep : i;
      msglooptable_& rep = msg.loops[(size_t)l.rep];
      l.number = rep.number;
      // If the representative is the procedure itself, there is no transformed loop outside this
      // one, so it is marked top and no message is issued.
      if (rep.flags & LT_PROC) {
        l.flags |= LT_TOP;
      } else {
        l.parent = rep.parent;
        MsgIssueVal(37, HilStmtId(l.preheader), l.rep - proc_row, t ? 1 : 0);
      }
    }
  }
}

// Only new messages are refused; the queued ones and the tables stay until MsgClose.
void MsgDeactivate() { msg.active = false; }

// Can be called more than once: the lifetime is released only while the service is initialized,
// and the remaining steps do nothing on empty tables.
void MsgClose() {
  msg.loop_groups_built = msg.summaries_built = msg.listing_summaries_built = false;
  if (msg.initialized && msg.lifetime) qrlfreeLifetime(msg.lifetime, 0, __FILE__, __LINE__);
  msg.lifetime = 0;
  msg.initialized = msg.active = msg.procs_complete = false;
  msg.procs.clear();
  msg.loops.clear();
  msg.highest_row = 0;
  clear_sections();
  free_entries();
}
