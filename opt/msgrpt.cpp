// The optimizer reports: the options header, the message listing (logged
// as compiler messages or printed), the transformation and analysis
// reports of each procedure, and the loop-structure adjustments.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "diag/msglog.h"
#include "hil/hilrec.h"
#include "opt/astidrvr.h"
#include "opt/msg.h"
#include "opt/msgint.h"
#include "opt/optcore.h"
#include "opt/optint.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

// Turns the entries queued in msg_sections into output, either as logged messages or as listing
// text. The unit and procedure entry points set the output flags and run MsgReduceTree, so that
// loops have numbers and representatives, before they merge sections by position. Summary entries
// are derived from raw ones first: section 4 feeds section 5, and sections 5, 7, 9, 10 and 11 are
// folded by position into their target sections. Flags in msg stop a second build, and section
// cursors are shared, so a pass resets those it reads. MsgPrintReports ends by closing the
// service, which frees the entries.
std::string fmt1(const char* f, const char* s) {
  // A result longer than 511 characters is cut to fit.
  char buf[512];
  snprintf(buf, sizeof buf, f, s);
  return buf;
}

// Gives an empty string for a missing variable or name, because the result goes straight into %s
// formats.
const char* proc_name(uint32_t proc) {
  HilVariable* v = hilVar(proc);
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}

const char* first_proc_name() { return msg.procs.empty() ? "" : proc_name(msg.procs.front().proc); }

void set_flags() {
  // Tracing turns both outputs on, whatever the options say.
  if (opt_trace()) {
    msg.list_messages = msg.reports = true;
  } else {
    msg.list_messages = OptionBoolAnywhere(OPTKW_rpt_inlist);
    msg.reports = OptionBoolAnywhere(OPTKW_rpt_subject);
  }
}

std::string chain_text(const msgent_* e) {
  std::string s;
  if (e->chain.empty()) return s;
  s = "(Inlined ";
  char buf[64];
  for (const InlinePos& p : e->chain) {
    snprintf(buf, sizeof buf, " ->%u.%u", p.file, p.line);
    s += buf;
  }
  s += ") ";
  return s;
}

// The loop groups of section 4 into section 5 (row 49).
void build_loop_groups() {
  if (msg.loop_groups_built) return;
  // Set before the work, since both the listing and the reports call this and a second run would
  // add the groups to section 5 again.
  msg.loop_groups_built = true;
  std::vector<const msgent_*> collected;
  int32_t at = -1;
  std::string group;
  const msgent_* group_entry = nullptr;
  int group_loop = -1;
  // Finishes the open group, if there is one. The blank left after the last code becomes the
  // closing bracket: "L1(A B " ends as "L1(A B)" plus two blanks.
  auto close = [&]() {
    if (!group_entry) return;
    if (!group.empty() && group.back() == ' ') group.back() = ')';
    group += "  ";
    msg_add_derived(49, 5, group_entry, group_entry->loop, group);
    group_entry = nullptr;
    group.clear();
  };
  for (msgent_* e = msg_sections[4].head; e; e = e->next) {
    // Section 4 is ordered by position, so a new position ends the group and discards the codes
    // collected for the old one.
    if (e->position != at) {
      close();
      at = e->position;
      collected.clear();
      group_loop = -1;
    }
    // Entries without a loop sort first at their position, so they are collected before the first
    // loop there and then repeated in the group of each loop at that position. At most 30 are
    // kept, and a position with no loop entry produces no group.
    if (!e->loop) {
      if (collected.size() < 30) collected.push_back(e);
      continue;
    }
    if (!group_entry || e->loop != group_loop) {
      close();
      group_entry = e;
      group_loop = e->loop;
      group = msg_loop_label(e->loop) + "(";
      for (const msgent_* c : collected) group += std::string(msg_code_text(c->row)) + " ";
    }
    group += std::string(msg_code_text(e->row)) + " ";
  }
  close();
}

// Folds each run of entries at one position in section s into one derived entry in the section's
// target. The line starts with the target's subtitle text, and the subtitle row also serves as the
// new entry's row. With codes set, a loop numbered 2 with code text X adds " l2:X"; without a
// number it adds just a blank and the code.
void summarize(int s, bool codes) {
  int t = msg_sections[s].target;
  int sub = msg_sections[t].subtitle;
  msgent_* e = msg_sections[s].head;
  while (e) {
    const msgent_* first = e;
    std::string line = msg_catalog[sub].text;
    for (; e && e->position == first->position; e = e->next) {
      if (codes) {
        char buf[32];
        int number = e->loop && (size_t)e->loop < msg.loops.size() ? msg.loops[e->loop].number : 0;
        if (number) snprintf(buf, sizeof buf, " l%d:", number);
        else snprintf(buf, sizeof buf, " ");
        line += buf;
        line += msg_code_text(e->row);
      } else {
        line += e->text;
      }
    }
    msg_add_derived(sub, t, first, 0, line);
  }
}

void build_summaries(bool with_listing) {
  if (!msg.summaries_built) {
    msg.summaries_built = true;
    summarize(9, false);
    summarize(10, false);
    summarize(11, false);
  }
  // Kept under its own flag because the reports may build the first three summaries without these
  // two. Section 5 must already hold the loop groups, which message_listing builds first.
  if (with_listing && msg.list_messages && !msg.listing_summaries_built) {
    msg.listing_summaries_built = true;
    summarize(5, false);
    summarize(7, true);
  }
}

// The message listing: logged as compiler messages or printed.
void message_listing(bool printed) {
  build_loop_groups();
  build_summaries(true);
  std::vector<int> shown = {2, 3};
  if (msg.list_messages) shown.insert(shown.end(), {23, 17, 14, 6, 8, 12});
  for (int s : shown) msg_sections[s].cursor = msg_sections[s].head;
  bool header = false;
  // A merge of several sorted sections: each round takes the lowest position under the cursors and
  // prints that section's whole run there. The strict comparison lets the section named earlier in
  // shown go first on a tie.
  for (;;) {
    int best = -1;
    for (int s : shown) {
      msgent_* c = msg_sections[s].cursor;
      if (!c) continue;
      if (best < 0 || c->position < msg_sections[best].cursor->position) best = s;
    }
    if (best < 0) break;
    int32_t position = msg_sections[best].cursor->position;
    // The heading waits until there is a position to print, so an empty listing has no heading.
    if (printed && !header) {
      listing_printf("\n%s\n", fmt1(msg_catalog[111].text, first_proc_name()).c_str());
      header = true;
    }
    for (msgent_*& c = msg_sections[best].cursor; c && c->position == position; c = c->next) {
      // The logged mark keeps an entry from being logged twice; printing ignores it, so a logged
      // entry can still appear in the listing.
      if (c->row < 0 || (!printed && c->logged)) continue;
      char head[64];
      snprintf(head, sizeof head, "OPT-%d: ", c->row);
      std::string text = head;
      bool warning = msg_sections[best].kind == 2;
      if (printed) text += warning ? "(W) " : "(R) ";
      text += chain_text(c);
      if (opt_trace() && !c->chain.empty()) {
        text += "<msgutil - inl chain access>:";
        for (const InlinePos& p : c->chain) {
          char buf[64];
          snprintf(buf, sizeof buf, "hostfile= %u hostline %u \n", p.file, p.line);
          text += buf;
        }
      }
      text += c->text + " \n";
      if (printed) {
        listing_printf("    %u | %s", c->line, text.c_str());
      } else {
        SRC_POS at{c->file, make_pos(c->line, 0), make_pos(c->line, 0)};
        // The log takes the text as its insert; the record's own line
        // break is the listing's.
        std::string insert = text;
        while (!insert.empty() && (insert.back() == '\n' || insert.back() == ' ')) insert.pop_back();
        log_asti_message(warning ? 2 : 3, at, at, insert.c_str());
        c->logged = true;
      }
    }
  }
}

void print_line_head(const msgent_* e) { listing_printf("  Line %u |%s", e->line, chain_text(e).c_str()); }

// Prints the part of each report section that falls within one procedure. The cursors stay where
// this call stops, so the procedures must come in ascending order of end position, and the first
// call must pass first to thread the lists.
void procedure_reports(const msgprocs_& p, bool first) {
  static const int order[] = {22, 12, 23, 17, 29, 14, 18, 19, 24, 25, 20, 13, 16, 31, 27, 28, 21, 32, 26, 30};
  if (first) {
    for (int s = 16; s <= 32; ++s) msg_sections[s].head = msg_sections[s].last = nullptr;
    msgent_* tails[MSG_SECTIONS] = {};
    // Sections 16 to 32 borrow entries that stay linked in sections 4 and 7 through next, so they
    // are chained through the separate report link. An entry whose code has no report section is
    // left out.
    for (int from : {4, 7})
      for (msgent_* e = msg_sections[from].head; e; e = e->next) {
        int code = e->code;
        if (code <= 0 || code >= MSG_CODES || !msg_codes[code].section) continue;
        int s = msg_codes[code].section;
        e->report = nullptr;
        if (tails[s])
          tails[s]->report = e;
        else
          msg_sections[s].head = e;
        tails[s] = e;
      }
    for (int s : order) msg_sections[s].cursor = msg_sections[s].head;
    build_summaries(false);
  }
  bool part_started[2] = {false, false};
  const char* name = proc_name(p.proc);
  for (int s : order) {
    msgent_* c = msg_sections[s].cursor;
    if (!c || c->position > p.end) continue;
    // Sections 22 and 12 share one heading and the others share a second; part_started lets each
    // heading print once, and only if a section under it has entries here.
    int part = (s == 22 || s == 12) ? 0 : 1;
    if (!part_started[part]) {
      listing_printf("\n%s\n", fmt1(msg_catalog[part == 0 ? 105 : 102].text, name).c_str());
      part_started[part] = true;
    }
    listing_printf("\n%s\n", msg_catalog[msg_sections[s].title].text);
    bool has_code = c->code != 0;
    // Entries with a code were threaded through report, while derived ones without a code sit in
    // their section's own next list.
    auto advance = [&](msgent_* e) { return e->code ? e->report : e->next; };
    // The first entry decides the layout for the section: text of at most one character counts as
    // nothing to show.
    bool shown = !has_code || c->text.size() > 1;
    // With loops but no text, the loops at one position share a line, for example " (L1, L2)".
    if (!shown && has_code && c->loop) {
      while (c && c->position <= p.end) {
        int32_t position = c->position;
        print_line_head(c);
        listing_printf(" (%s", msg_loop_label(c->loop).c_str());
        for (c = advance(c); c && c->position == position && c->position <= p.end; c = advance(c))
          listing_printf(", %s", msg_loop_label(c->loop).c_str());
        listing_printf(")\n");
      }
    } else {
      for (; c && c->position <= p.end; c = advance(c)) {
        print_line_head(c);
        if (c->loop) listing_printf(" (%s", msg_loop_label(c->loop).c_str());
        bool show = !c->code || c->text.size() > 1;
        if (show) listing_printf("%s", c->text.c_str());
        listing_printf("\n");
      }
    }
    msg_sections[s].cursor = c;
  }
  if (part_started[0] || part_started[1]) listing_printf("\n");
}

// One node of the printed loop structure. A group node can have others printed beneath it; a plain
// node stands for a loop folded into its representative and is printed as a leaf.
struct treemsg_ {
  const msgent_* entry;
  bool group;
  std::vector<treemsg_*> children;
};

void print_tree(const std::vector<treemsg_*>& list, int d, std::vector<std::vector<treemsg_*>>& kids) {
  // The indent stops growing at 32 columns, while d itself goes on rising with the nesting.
  int blanks = d > 32 ? 32 : d;
  for (treemsg_* n : list) {
    if (!n->group) {
      listing_printf("%*s", blanks, "");
      print_line_head(n->entry);
      listing_printf("\n");
    } else {
      listing_printf("%*s%s %s \n", blanks, "", msg_catalog[108].text, n->entry->text.c_str());
      listing_printf("%*s", blanks + 2 > 32 ? 32 : blanks + 2, "");
      print_line_head(n->entry);
      listing_printf("\n");
      // Children are filed under the representative's table row, so the group's own loop row must
      // be mapped to it first.
      int rep = msg.loops[n->entry->loop].rep;
      if ((size_t)rep < kids.size()) print_tree(kids[(size_t)rep], d + 2, kids);
    }
  }
}

// Prints the loop tree of one procedure. The two cursors belong to the caller and are moved past
// p.end, so the next procedure continues from there.
void loop_adjustments(const msgprocs_& p, msgent_*& merged, msgent_*& groups) {
  std::vector<std::vector<treemsg_*>> kids(msg.loops.size());
  std::vector<treemsg_*> top;
  std::vector<treemsg_> nodes;
  nodes.reserve(256);
  std::vector<std::pair<const msgent_*, bool>> items;
  while ((merged && merged->position <= p.end) || (groups && groups->position <= p.end)) {
    // Merges the two lists by position, with the merged loop ahead of a group at the same
    // position.
    bool take_merged = merged && merged->position <= p.end &&
                       (!groups || groups->position > p.end || merged->position <= groups->position);
    if (take_merged) {
      const msglooptable_& l = msg.loops[merged->loop];
      // Rows that stand for a procedure, or were folded into one, have no surviving loop to hang
      // under and are left out.
      if (!(l.flags & (LT_TOP | LT_PROC))) items.push_back({merged, false});
      merged = merged->next;
    } else {
      items.push_back({groups, true});
      groups = groups->next;
    }
  }
  std::vector<treemsg_*> owned;
  for (auto& [e, group] : items) {
    auto* n = new treemsg_{e, group, {}};
    owned.push_back(n);
    const msglooptable_& l = msg.loops[e->loop];
    // A group hangs under the representative of its representative's parent, a merged loop
    // directly under its own representative. If that turns out to be a procedure row or no row,
    // the node goes to the top list.
    int parent = group ? msg.loops[(size_t)msg.loops[(size_t)l.rep].parent].rep : l.rep;
    if (parent <= 0 || (size_t)parent >= msg.loops.size() || (msg.loops[(size_t)parent].flags & LT_PROC))
      top.push_back(n);
    else
      kids[(size_t)parent].push_back(n);
  }
  if (!top.empty()) {
    listing_printf("\n%s\n", fmt1(msg_catalog[107].text, proc_name(p.proc)).c_str());
    if (!top.front()->group) INTERNAL_CHECK_REPORT("problem in loop struct tree\n");
    print_tree(top, 2, kids);
  }
  // The child lists hold plain pointers, so the nodes are deleted here, after printing.
  for (treemsg_* n : owned) delete n;
}

}  // namespace

// Builds a label by walking outwards from the row and then reversing the numbers. If row 7 has
// number 3 and its parent, row 5, has number 1 and sits directly in the procedure, the walk
// collects 3, 1 and returns "L1.L3". Row 0 or a row without a number on its path gives an empty
// string.
std::string msg_loop_label(int row) {
  std::vector<int> numbers;
  for (int r = row; r > 0 && (size_t)r < msg.loops.size();) {
    const msglooptable_& l = msg.loops[(size_t)r];
    // A procedure row or top-level row ends the walk, unless it is the starting row.
    if ((l.flags & (LT_PROC | LT_TOP)) && r != row) break;
    if (!l.position) break;
    const msglooptable_& rep = msg.loops[(size_t)(l.rep ? l.rep : r)];
    // A folded loop carries its representative's number, so equal neighbours are written once.
    if (rep.number && (numbers.empty() || numbers.back() != rep.number)) numbers.push_back(rep.number);
    if (l.flags & LT_TOP) break;
    r = rep.parent;
  }
  std::string s;
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
    if (!s.empty()) s += ".";
    s += "L" + std::to_string(*it);
  }
  return s;
}

// With ipa set the queued entries are dropped without output. Otherwise they are logged and stay
// queued, because the service is not closed here.
void MsgUnitDone(int ipa) {
  if (ipa) {
    MsgClose();
    return;
  }
  if (!msg.initialized) return;
  set_flags();
  MsgReduceTree();
  message_listing(false);
}

void MsgIpaProcDone() {
  set_flags();
  // Must precede the listing: it assigns the loop numbers the labels use and can itself queue
  // further messages.
  MsgReduceTree();
  msgent_* opts = msg_sections[1].head;
  listing_printf("\n%s\n%s", fmt1(msg_catalog[113].text, first_proc_name()).c_str(),
                 opts ? opts->text.c_str() : "");
  message_listing(true);
  MsgPrintReports();
}

void MsgOptionsHeader() {
  msgent_* opts = msg_sections[1].head;
  if (!msg.initialized || !opts) return;
  listing_printf("\n%s\n%s", msg_catalog[114].text, opts->text.c_str());
}

void MsgPrintReports() {
  if (!msg.initialized) return;
  if (msg.reports) {
    // The listing may not have run, so the groups are built here if they are still absent.
    build_loop_groups();
    // These two cursors run once through their sections across the whole procedure loop.
    msgent_* merged = msg_sections[33].head;
    msgent_* groups = msg_sections[5].head;
    bool first = true;
    for (const msgprocs_& p : msg.procs) {
      procedure_reports(p, first);
      first = false;
      loop_adjustments(p, merged, groups);
    }
  }
  // Reached even when reports are off, so an initialized service is released either way.
  MsgClose();
}
