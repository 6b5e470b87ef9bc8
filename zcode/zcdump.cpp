// A readable dump of the four Z-code streams: a line per record, then the
// problems found.
#include "zcode/zcdump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "zcode/channels.h"
#include "zcode/zcread.h"
#include "zcode/zcrec.h"

namespace {

// Walks the header, data and code streams once each, printing a line per record and checking it on
// the way; the string pool is not walked, only looked into for names. Problems are formatted when
// found but held back in the notes, so they come out after the record lines, and their count is
// the result. Checks that need a whole procedure wait for its END, and those that need the totals
// of all three streams wait until the walks are over. A separate function flushes a channel and
// collects its bytes.
struct Dumper {
  const std::string* s;
  ZcDumpSink out;
  void* ctx;
  int problems = 0;
  std::vector<std::string> notes;

  // The format attribute counts the implicit this as argument 1, so fmt is 2 and the values start
  // at 3.
  void line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    out(buf, ctx);
  }
  void problem(int stream, uint32_t off, const char* fmt, ...) __attribute__((format(printf, 4, 5))) {
    char what[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(what, sizeof what, fmt, ap);
    va_end(ap);
    char buf[640];
    snprintf(buf, sizeof buf, "zcdump: stream %d offset %u: %s\n", stream, off, what);
    notes.push_back(buf);
    ++problems;
  }
};

struct Proc {
  uint32_t start;
  std::set<uint32_t> labels;
  // Held back until the procedure closes, because a jump may go forward to a label not yet read.
  std::vector<std::pair<uint32_t, uint32_t>> jumps;  // label, offset
};

}  // namespace

int zc_dump_streams(const std::string streams[4], ZcDumpSink out, void* context) {
  Dumper d{streams, out, context, 0, {}};
  const std::string& pool = streams[3];
  uint32_t syms = 0, types = 0, lits = 0;
  std::map<uint32_t, uint32_t> header_counts;  // table -> count of the last DEF
  uint32_t max_id = 0;
  std::vector<std::pair<uint32_t, uint32_t>> id_uses;  // (id, offset) in stream 2
  for (int st = 0; st < 3; ++st) {
    const std::string& b = streams[st];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data());
    uint32_t off = 0, size = (uint32_t)b.size();
    bool eof = false;
    bool in_proc = false;
    Proc proc;
    while (off < size) {
      ZcHead h;
      // Without a whole head there is no length to step by, so the walk of this stream ends here;
      // the ENT and EOF checks after the loop still run.
      if (!zc_read_head(p + off, size - off, &h)) {
        d.problem(st, off, "record head cut short");
        break;
      }
      uint32_t len = h.length;
      int op = h.opcode, form = h.form;
      const char* opname = op < ZC_OPCODE_COUNT ? zc_name_trimmed(0, (uint32_t)op) : "?";
      const char* fname = form < ZC_FORM_COUNT ? zc_name_trimmed(1, (uint32_t)form) : "?";
      std::string text;
      char head[64];
      snprintf(head, sizeof head, "%d:%-6u %-4s %-8s", st, off, opname, fname);
      text = head;
      // A bad record keeps its line, with the head alone, and its operands are not decoded. If its
      // length still fits the stream, the walk steps over it and goes on.
      bool bad = false;
      if (op >= ZC_OPCODE_COUNT) d.problem(st, off, "unknown opcode %d", op), bad = true;
      uint64_t want = zc_form_length(h, p + off, size - off);
      if (want == 0) d.problem(st, off, "unknown form %d", form), bad = true;
      if (!bad && len != want) d.problem(st, off, "wrong length %u", len), bad = true;
      // This also guards the step at the end of the loop: a length of 0 would never advance, and
      // one past the end would leave the stream. The message is skipped if the record already has
      // one.
      if (len < 4 || len > size - off) {
        if (!bad) d.problem(st, off, "wrong length %u, %u bytes left", len, size - off);
        d.line("%s\n", text.c_str());
        break;
      }
      if (!bad) {
        ZcRecord r;
        zc_decode_operands(p + off, form, pool.size(), &r);
        int n = 0, vi = 0;
        const ZcField* fields = zc_form_fields(form, &n);
        for (int i = 0; i < n; ++i) {
          const ZcField& f = fields[i];
          // These fields take no value from r.v, so vi must not move for them.
          if (f.type == 'z' || f.type == 'Z') continue;
          char buf[600];
          if (f.type == 'N') {
            // A name takes two values, length then offset: 5 and 40 name pool bytes 40 to 44,
            // which needs a pool of at least 45 bytes.
            uint32_t nl = r.v[vi], no = r.v[vi + 1];
            vi += 2;
            // The sum is made in 64 bits, since in 32 bits offset 0xFFFFFFFF plus length 2 would
            // wrap to 1 and pass.
            if ((uint64_t)no + nl > pool.size()) {
              d.problem(st, off, "name outside the pool");
              snprintf(buf, sizeof buf, " %s=@%u+%u", f.label, no, nl);
            } else {
              snprintf(buf, sizeof buf, " %s=\"%.*s\"", f.label, (int)nl, pool.data() + no);
            }
          } else {
            uint32_t v = r.v[vi++];
            const char* en = f.enumno >= 0 ? zc_name_trimmed(f.enumno, v) : "";
            if (*en)
              snprintf(buf, sizeof buf, " %s=%s", f.label, en);
            else
              snprintf(buf, sizeof buf, " %s=%u", f.label, v);
          }
          text += buf;
        }
        uint32_t a = r.nv > 0 ? r.v[0] : 0;
        // SYM records of other forms are not counted, so they affect neither the header check nor
        // the highest known id.
        if (op == ZC_OP_SYM && (form == ZC_FORM_BUILD || form == ZC_FORM_BUILDB)) {
          ++syms;
          if (a == 0) d.problem(st, off, "zero id");
        } else if (op == ZC_OP_SYMT) {
          ++types;
        } else if (op == ZC_OP_LIT) {
          ++lits;
          if (a == 0) d.problem(st, off, "zero id");
        } else if (op == ZC_OP_DEF && st == 0) {
          header_counts[a] = r.v[2];
        } else if (op == ZC_OP_EOF) {
          eof = true;
        }
        if (st == 2) {
          if (op == ZC_OP_ENT) {
            // An ENT inside an open procedure is one of its ENTRY points,
            // whose labels and jumps are the procedure's.
            if (!in_proc) proc = Proc{off, {}, {}};
            in_proc = true;
          } else if (op == ZC_OP_END && form == ZC_FORM_BUDR0) {
            // By now the labels of the procedure are all in the set, so a jump without one here
            // has no target in it.
            for (auto& j : proc.jumps)
              if (!proc.labels.count(j.first))
                d.problem(st, j.second, "jump to label %u not in its procedure", j.first);
            in_proc = false;
          } else if (op == ZC_OP_LAB) {
            if (a == 0) d.problem(st, off, "zero id");
            if (!proc.labels.insert(a).second) d.problem(st, off, "label %u defined twice", a);
          } else if (form == ZC_FORM_BUJMP) {
            proc.jumps.push_back({a, off});
          }
          if (form == ZC_FORM_BUDR0 || form == ZC_FORM_BUCUPD) {
            // Whether an id is known depends on the final counts, so uses are kept with their
            // offsets and judged after the walks.
            if (a == 0) d.problem(st, off, "zero id");
            else id_uses.push_back({a, off});
          }
        }
        if (op == ZC_OP_INFO && a == 1) {
          // The name descriptor {kind, length, offset} that the record points at.
          uint32_t at = r.v[2];
          // The descriptor takes eight bytes: kind at 0, length at 2, offset at 4. In a pool of
          // 100 bytes it may start at 92 but not at 93.
          if ((uint64_t)at + 8 > pool.size()) {
            d.problem(st, off, "name outside the pool");
          } else {
            const unsigned char* q = reinterpret_cast<const unsigned char*>(pool.data()) + at;
            uint32_t dk = zc_get(q, 'h'), nl = zc_get(q + 2, 'h'), no = zc_get(q + 4, 'w');
            char buf[600];
            if ((uint64_t)no + nl > pool.size()) {
              d.problem(st, off, "name outside the pool");
              snprintf(buf, sizeof buf, " desc=%u", dk);
            } else {
              snprintf(buf, sizeof buf, " desc=%u name=\"%.*s\"", dk, (int)nl, pool.data() + no);
            }
            text += buf;
          }
        }
        if (form == ZC_FORM_BUALI) {
          uint32_t m = r.v[1];
          text += " members=";
          for (uint32_t k = 0; k < m; ++k) {
            char buf[16];
            // The member ids start 12 bytes into the record, four bytes apiece, so the third is at
            // 20.
            snprintf(buf, sizeof buf, "%s%u", k ? "," : "", zc_get(p + off + 12 + 4 * k, 'w'));
            text += buf;
          }
        }
      }
      d.line("%s\n", text.c_str());
      off += len;
    }
    // No END came to check the jumps of this procedure, so they are checked here, also when the
    // walk broke off early.
    if (in_proc) {
      d.problem(st, proc.start, "ENT without END");
      for (auto& j : proc.jumps)
        if (!proc.labels.count(j.first))
          d.problem(st, j.second, "jump to label %u not in its procedure", j.first);
    }
    if (!eof) d.problem(st, size, "no EOF");
  }
  // The bound is the larger count, not the sum: with 7 symbols and 5 literals, id 7 passes and id
  // 8 is unknown.
  max_id = syms > lits ? syms : lits;
  for (auto& u : id_uses)
    if (u.first > max_id) d.problem(2, u.second, "unknown id %u", u.first);
  struct {
    uint32_t table;
    uint32_t count;
    const char* name;
  } checks[] = {{ZC_TAB_SYM, syms, "TAB_SYM"}, {ZC_TAB_TYP, types, "TAB_TYP"}, {ZC_TAB_LIT, lits, "TAB_LIT"}};
  for (auto& c : checks) {
    // A lookup with find keeps a missing DEF apart from one that gives a count of 0.
    auto it = header_counts.find(c.table);
    if (it == header_counts.end())
      d.problem(0, 0, "no DEF %s in the header", c.name);
    else if (it->second != c.count)
      d.problem(0, 0, "header counts %u for %s, records %u", it->second, c.name, c.count);
  }
  // The notes already end in a newline and go straight to the sink, not through a format again, so
  // a percent sign in them stays as it is.
  for (const std::string& n : d.notes) out(n.c_str(), context);
  return d.problems;
}

bool zc_channel_bytes(int stream, std::string* bytes) {
  bytes->clear();
  if (stream < 0 || stream >= ZC_STREAM_COUNT || !zc_fileptr[stream]) return false;
  COMM_STREAM* ch = zc_fileptr[stream];
  CommFlush(ch);  // a plain file's last records may still be held back
  // Stays true for a channel without a block, whose bytes are then read from its file.
  bool spilled = true;
  if (ch->block) {
    // data_end is measured from the start of the block, header included, so the header size is
    // taken off to get the data length.
    bytes->assign(reinterpret_cast<const char*>(ch->block) + COMM_HEADER_SIZE,
                  (size_t)(ch->data_end - COMM_HEADER_SIZE));
    spilled = ch->block[8] != 0;
  }
  std::string why;
  // The file is read only when needed; data held wholly in the block succeeds without touching it.
  return !spilled || zc_read_file(ch->path, bytes, &why);
}
