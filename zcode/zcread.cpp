// The reader of the four Z-code streams, shared by the back end and the stream
// dump.
#include "zcode/zcread.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zcode/comm.h"
#include "zcode/zcrec.h"

namespace {

// Fills *err and returns false, so a check can end in `return fail(...)`. The attribute makes the
// compiler check the arguments against the format, which is parameter 4. A message longer than 255
// characters is cut.
bool fail(ZcReadError* err, int stream, uint32_t offset, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
bool fail(ZcReadError* err, int stream, uint32_t offset, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  err->stream = stream;
  err->offset = offset;
  err->what = buf;
  return false;
}

// paired[form][opcode]: the opcode is written in that form.
struct Pairs {
  // Starts all false, so a pair is accepted only when a row of zcpairs.def names it.
  bool ok[ZC_FORM_COUNT][ZC_OPCODE_COUNT] = {};
  Pairs() {
    struct Row { int form; const char* ops; };
    static const Row rows[] = {
#define ZC_PAIR(form, ops) {ZC_FORM_##form, ops},
#include "zcode/zcpairs.def"
#undef ZC_PAIR
    };
    for (const Row& r : rows) {
      // Splits the row at blanks and looks each word up among the opcode names by length and
      // bytes. Blanks at the end of a row leave an empty word, which `e > s` keeps from matching
      // an opcode whose name is empty.
      for (const char* s = r.ops; *s;) {
        while (*s == ' ') ++s;
        const char* e = s;
        while (*e && *e != ' ') ++e;
        for (int op = 0; op < ZC_OPCODE_COUNT && e > s; ++op) {
          const char* n = zc_name_trimmed(0, (uint32_t)op);
          if (strlen(n) == (size_t)(e - s) && memcmp(n, s, (size_t)(e - s)) == 0) ok[r.form][op] = true;
        }
        s = e;
      }
    }
  }
};
// Built from the name lists on the first call and kept, so later lookups only index the table.
const Pairs& pairs() {
  static const Pairs p;
  return p;
}

// Which streams an opcode may stand in: bit s for stream s.
int streams_of(int op) {
  // The masks are sums of 1, 2 and 4 for streams 0, 1 and 2: 5 is header or code, 7 is any of the
  // three. Stream 3 has no bit because it is the string pool and holds no records.
  switch (op) {
    case ZC_OP_SRC: case ZC_OP_INFO: case ZC_OP_LIT: case ZC_OP_SYMT: case ZC_OP_SYM:
    case ZC_OP_SYMA: case ZC_OP_SYMB:
      return 1;
    case ZC_OP_DATA: return 2;
    case ZC_OP_EOF: return 7;
    case ZC_OP_DEF: case ZC_OP_TEST: case ZC_OP_REC: case ZC_OP_TDEF: return 5;
    // Debugging types are written on the header stream and in the code.
    case ZC_OP_PRIM: case ZC_OP_ARRY: case ZC_OP_RMEM: case ZC_OP_ENDR: case ZC_OP_FUNC:
    case ZC_OP_ENDP:
      return 5;
    default: return 4;
  }
}

}  // namespace

// Puts the value together byte by byte, low byte first, so it works at any alignment and on any
// host: bytes 10 02 as 'h' give 0x0210. The caller must have made sure that 4, 2 or 1 bytes are
// there.
uint32_t zc_get(const unsigned char* p, char type) {
  switch (type) {
    case 'w': return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    case 'h': case 'Z': return (uint32_t)p[0] | (uint32_t)p[1] << 8;
    default: return p[0];
  }
}

bool zc_read_head(const unsigned char* p, size_t avail, ZcHead* head) {
  if (avail < 4) return false;
  *head = {zc_get(p, 'h'), p[2], p[3]};
  return true;
}

// Gives the length a record of this form must have, head included, or 0 for a form that is unknown
// or has a negative operand length. The caller compares it with the length in the head.
uint64_t zc_form_length(const ZcHead& head, const unsigned char* p, size_t avail) {
  if (head.form >= ZC_FORM_COUNT || kZcForms[head.form].oplen < 0) return 0;
  uint64_t want = (uint64_t)kZcForms[head.form].oplen + 4;
  // BUALI has a variable tail of 4 bytes per member, with the member count at offset 8. The count
  // is read only when the fixed part is present. The sum is 64 bits wide: a count of 0x40000000
  // would add 0 in 32 bits.
  if (head.form == ZC_FORM_BUALI && head.length >= want && avail >= want)
    want += 4 * (uint64_t)zc_get(p + 8, 'w');
  return want;
}

// Unpacks the operands into rec->v in field order. Returns the index in v of the first name that
// leaves the pool, or -1; v[index] is then its length and v[index + 1] its offset. Decoding goes
// on after such a name, so the caller must test the result.
int zc_decode_operands(const unsigned char* p, int form, size_t pool_size, ZcRecord* rec) {
  int n = 0, outside = -1;
  const ZcField* fields = zc_form_fields(form, &n);
  rec->nv = 0;
  // A name takes two slots, so one that starts at slot 14 still fills slot 15: v needs room for 16
  // values.
  for (int i = 0; i < n && rec->nv < 15; ++i) {
    const ZcField& f = fields[i];
    if (f.type == 'z' || f.type == 'Z') continue;  // reserved: ignored
    const unsigned char* q = p + f.offset;
    if (f.type == 'N') {
      uint32_t nl = zc_get(q, 'h'), no = zc_get(q + 2, 'w');
      // Added in 64 bits, since offset 0xFFFFFFFF with length 2 would wrap to 1 and pass as inside
      // the pool.
      if ((uint64_t)no + nl > pool_size && outside < 0) outside = rec->nv;
      rec->v[rec->nv++] = nl;
      rec->v[rec->nv++] = no;
    } else {
      uint32_t v = zc_get(q, f.type);
      // Such a field is stored less one in a byte: 4 stands for 5, and 0xFF wraps to 0.
      if (f.minus_one) v = (v + 1) & 0xFF;
      rec->v[rec->nv++] = v;
    }
  }
  return outside;
}

// The ranges are tested first, so any opcode and form may be passed without indexing outside the
// table.
bool zc_opcode_in_form(int opcode, int form) {
  return opcode >= 0 && opcode < ZC_OPCODE_COUNT && form >= 0 && form < ZC_FORM_COUNT &&
         pairs().ok[form][opcode];
}

// Lets zc_check_record tell an opcode that no form accepts from one that merely stands in the
// wrong form.
bool zc_opcode_written(int opcode) {
  for (int f = 0; f < ZC_FORM_COUNT; ++f)
    if (zc_opcode_in_form(opcode, f)) return true;
  return false;
}

// Checks one record at p and decodes it into *rec. The order matters: head, length, opcode and
// form are proved before anything is indexed or read by them, and the operands are decoded only
// once the length fits the form exactly.
bool zc_check_record(int stream, uint32_t off, const unsigned char* p, size_t avail,
                     size_t pool_size, ZcRecord* rec, ZcReadError* err) {
  ZcHead h;
  if (!zc_read_head(p, avail, &h)) return fail(err, stream, off, "record head cut short");
  uint32_t len = h.length;
  int op = h.opcode, form = h.form;
  // A record is at least its own head. This also keeps the loop in Reader::records moving, since
  // it advances by this length.
  if (len < 4) return fail(err, stream, off, "record length %u", len);
  if (len > avail) return fail(err, stream, off, "record length %u, %zu bytes left", len, avail);
  if (op >= ZC_OPCODE_COUNT) return fail(err, stream, off, "unknown opcode %d", op);
  uint64_t want = zc_form_length(h, p, avail);
  if (want == 0) return fail(err, stream, off, "unknown form %d", form);
  const char* opname = zc_name_trimmed(0, (uint32_t)op);
  const char* fname = zc_name_trimmed(1, (uint32_t)form);
  if (!zc_opcode_written(op)) return fail(err, stream, off, "opcode %s is never written", opname);
  if (!zc_opcode_in_form(op, form)) return fail(err, stream, off, "opcode %s in form %s", opname, fname);
  // Reports a member count too large for the record by itself, before the general length test
  // below would hide the cause.
  if (form == ZC_FORM_BUALI && want > len && len >= (uint64_t)kZcForms[form].oplen + 4)
    return fail(err, stream, off, "%u members in a record of %u bytes", zc_get(p + 8, 'w'), len);
  if (len != want) return fail(err, stream, off, "%s record of length %u", fname, len);
  if (!(streams_of(op) & (1 << stream)))
    return fail(err, stream, off, "%s record in stream %d", opname, stream);
  rec->stream = stream;
  rec->offset = off;
  rec->opcode = (uint8_t)op;
  rec->form = (uint8_t)form;
  rec->length = (uint16_t)len;
  int outside = zc_decode_operands(p, form, pool_size, rec);
  if (outside >= 0)
    return fail(err, stream, off, "name at %u length %u outside the pool of %zu bytes",
                rec->v[outside + 1], rec->v[outside], pool_size);
  // Rules on single operands that need no other record. Ids are checked against the header counts
  // later, in Reader::code.
  switch (op) {
    case ZC_OP_LAB: case ZC_OP_FJP: case ZC_OP_TJP: case ZC_OP_UJP:
      if (rec->v[0] == 0) return fail(err, stream, off, "label 0");
      break;
    case ZC_OP_CUP: case ZC_OP_CFP:
      if (rec->v[0] == 0) return fail(err, stream, off, "procedure id 0");
      break;
    case ZC_OP_INFO:
      // The block's length is v[1] and its offset v[2]. Reader::tables reads bytes of the pool
      // through them and relies on this test.
      if ((uint64_t)rec->v[2] + rec->v[1] > pool_size)
        return fail(err, stream, off, "information outside the pool");
      break;
    default:
      break;
  }
  return true;
}

namespace {

// The state of one read. The methods build on each other: records fills the unit, header sizes the
// tables, tables and code check ids against them, and code_counts finishes sums that tables began.
struct Reader {
  ZcReadUnit* u;
  ZcReadError* err;
  // Indexed by id, so header gives them one element more than the count; element 0 stays unused.
  std::vector<bool> sym_seen, sym_ext, lit_seen, typ_seen;
  // `tests` and `dbg_types` are counted over stream 0 in tables and carried on over stream 2 in
  // code_counts. max_syma and max_symb hold the highest number met, not a count of records.
  uint32_t syms = 0, lits = 0, types = 0, max_syma = 0, max_symb = 0, tests = 0, dbg_types = 0;

  // The records of stream s up to its EOF, which must be its last.
  bool records(int s, const std::string& b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data());
    size_t size = b.size();
    size_t off = 0;
    bool eof = false;
    while (off < size) {
      // Record offsets are kept in 32 bits, so a record starting beyond that range is refused
      // before the cast below.
      if (off > UINT32_MAX) return fail(err, s, UINT32_MAX, "stream too long");
      ZcRecord r;
      if (!zc_check_record(s, (uint32_t)off, p + off, size - off, u->pool.size(), &r, err)) return false;
      // Tested after the record check, so malformed bytes behind EOF are reported for their own
      // defect first.
      if (eof) return fail(err, s, (uint32_t)off, "record after EOF");
      // EOF itself is not stored: u->records[s] ends with the last real record.
      if (r.opcode == ZC_OP_EOF) eof = true;
      else u->records[s].push_back(r);
      off += r.length;
    }
    if (!eof) return fail(err, s, (uint32_t)size, "no EOF");
    return true;
  }

  // A count of the header that the stream cannot hold is refused before
  // anything is sized by it.
  bool room(uint32_t off, uint32_t count, uint32_t per_record, size_t stream_size, const char* table) {
    // The product is taken in 64 bits so that a huge count cannot wrap to a small one. For
    // example, 1000 symbols at 36 bytes need a stream of at least 36000 bytes.
    if ((uint64_t)count * per_record > stream_size)
      return fail(err, 0, off, "DEF %s counts %u, more than the stream holds", table, count);
    return true;
  }

  // After any leading SRC records the nine DEF records must follow without a gap and in this
  // order. The first operand names the table and the third is its count.
  bool header() {
    static const uint32_t order[9] = {ZC_TAB_SYM, ZC_TAB_TYP, ZC_TAB_LIT, ZC_TAB_FN, ZC_TAB_ALI_A,
                                      ZC_TAB_ALI_B, ZC_TAB_DBG_SYM, ZC_TAB_DBG_TYP, ZC_TAB_DBG_BLK};
    uint32_t c[9] = {};
    size_t i = 0;
    const auto& rs = u->records[0];
    while (i < rs.size() && rs[i].opcode == ZC_OP_SRC) ++i;
    for (int k = 0; k < 9; ++k, ++i) {
      uint32_t at = i < rs.size() ? rs[i].offset : 0;
      if (i >= rs.size() || rs[i].opcode != ZC_OP_DEF || rs[i].v[0] != order[k])
        return fail(err, 0, at, "header without DEF %s", zc_name_trimmed(8, order[k]));
      c[k] = rs[i].v[2];
    }
    ZcHeader& h = u->header;
    // Filled by position, so the members of ZcHeader must stay in the sequence of `order`.
    h = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
    uint32_t off0 = rs.empty() ? 0 : rs[0].offset;
    size_t n0 = 0;
    for (const auto& r : rs) n0 += r.length;
    if (!room(off0, h.symbols, 36, n0, "TAB_SYM") || !room(off0, h.types, 40, n0, "TAB_TYP") ||
        !room(off0, h.literals, 28, n0, "TAB_LIT"))
      return false;
    sym_seen.assign(h.symbols + 1, false);
    sym_ext.assign(h.symbols + 1, false);
    lit_seen.assign(h.literals + 1, false);
    typ_seen.assign(h.types + 1, false);
    return true;
  }

  // Ids count from 1, so 0 is refused along with anything above the count. The tables indexed by
  // id depend on this test coming first.
  bool id_in(const ZcRecord& r, uint32_t id, uint32_t count, const char* what) {
    if (id == 0 || id > count)
      return fail(err, r.stream, r.offset, "%s id %u outside 1..%u", what, id, count);
    return true;
  }

  // Walks the header stream once, marking each id as defined and counting. Distinct ids within
  // 1..count whose number equals the count leave no gaps, so after success every symbol, type and
  // literal id is defined.
  bool tables() {
    const ZcHeader& h = u->header;
    for (const ZcRecord& r : u->records[0]) {
      switch (r.opcode) {
        case ZC_OP_SYM:
          if (!id_in(r, r.v[0], h.symbols, "symbol")) return false;
          // This form adds to a symbol already defined, so it must come after that SYM, at most
          // once, and does not count as another symbol.
          if (r.form == ZC_FORM_BUILDE) {
            if (!sym_seen[r.v[0]]) return fail(err, 0, r.offset, "BUILDE of symbol %u before its SYM", r.v[0]);
            if (sym_ext[r.v[0]]) return fail(err, 0, r.offset, "symbol %u extended twice", r.v[0]);
            sym_ext[r.v[0]] = true;
            break;
          }
          if (sym_seen[r.v[0]]) return fail(err, 0, r.offset, "symbol %u defined twice", r.v[0]);
          sym_seen[r.v[0]] = true;
          ++syms;
          // Owner 0 is let through. Only the range is tested, so an owner may be defined later in
          // the stream.
          if (r.v[2] != 0 && r.v[2] > h.symbols)
            return fail(err, 0, r.offset, "owner %u outside 1..%u", r.v[2], h.symbols);
          break;
        case ZC_OP_LIT:
          if (!id_in(r, r.v[0], h.literals, "literal")) return false;
          if (lit_seen[r.v[0]]) return fail(err, 0, r.offset, "literal %u defined twice", r.v[0]);
          lit_seen[r.v[0]] = true;
          ++lits;
          break;
        case ZC_OP_SYMT:
          if (!id_in(r, r.v[0], h.types, "type")) return false;
          if (typ_seen[r.v[0]]) return fail(err, 0, r.offset, "type %u defined twice", r.v[0]);
          typ_seen[r.v[0]] = true;
          ++types;
          break;
        case ZC_OP_SYMA:
          if (r.v[0] > max_syma) max_syma = r.v[0];
          break;
        case ZC_OP_SYMB:
          if (r.v[0] > max_symb) max_symb = r.v[0];
          break;
        case ZC_OP_TEST:
          ++tests;
          break;
        case ZC_OP_INFO:
          // The pool holds the block: zc_check_record saw to that.
          if (r.v[0] == 0 && r.v[1] == 20) {
            u->backend_level = (uint8_t)u->pool[r.v[2] + 7];
            u->unit_level = (uint8_t)(u->pool[r.v[2] + 6] & 3);
          }
          break;
        default:
          if (is_dbg_type(r.opcode)) ++dbg_types;
          break;
      }
    }
    struct { uint32_t have, count; const char* table; } checks[] = {
        {syms, h.symbols, "TAB_SYM"},    {types, h.types, "TAB_TYP"},
        {lits, h.literals, "TAB_LIT"},   {max_syma, h.syma, "TAB_ALI_A"},
        {max_symb, h.symb, "TAB_ALI_B"}};
    for (auto& c : checks)
      if (c.have != c.count) return count_differs(c.table, c.count, c.have);
    return true;
  }

  // Every record of these kinds takes the next debugging type id.
  static bool is_dbg_type(int op) {
    // ENDP is missing on purpose of the count: it may stand in the same streams as these kinds but
    // takes no id.
    return op == ZC_OP_PRIM || op == ZC_OP_REC || op == ZC_OP_RMEM || op == ZC_OP_ENDR ||
           op == ZC_OP_TDEF || op == ZC_OP_ARRY || op == ZC_OP_FUNC;
  }

  // Refused at the DEF record that gave the count.
  bool count_differs(const char* table, uint32_t count, uint32_t have) {
    // Finds the DEF by its table name, so the names passed in must be spelled as zc_name_trimmed
    // gives them.
    uint32_t at = 0;
    for (const ZcRecord& r : u->records[0])
      if (r.opcode == ZC_OP_DEF && std::string(zc_name_trimmed(8, r.v[0])) == table) {
        at = r.offset;
        break;
      }
    return fail(err, 0, at, "DEF %s counts %u, the stream has %u", table, count, have);
  }

  // The counts that stream 2 completes: the debugging types (the code has
  // some of them), the blocks (BB records) and the procedures: the writer
  // counts each procedure entry of each unit's dictionary from 1, so one
  // procedure may count several times; a count of 0 with code is refused.
  bool code_counts() {
    const ZcHeader& h = u->header;
    uint32_t blocks = 0, ents = 0;
    for (const ZcRecord& r : u->records[2]) {
      if (is_dbg_type(r.opcode)) ++dbg_types;
      if (r.opcode == ZC_OP_BB) ++blocks;
      if (r.opcode == ZC_OP_ENT) ++ents;
      if (r.opcode == ZC_OP_TEST) ++tests;
    }
    // The debugging symbols (TEST records) are on the header stream and
    // the code stream: a procedure's own and its automatics' follow its
    // entry in the code.
    if (tests != h.dbg_symbols) return count_differs("TAB_DBG_SYM", h.dbg_symbols, tests);
    if (dbg_types != h.dbg_types) return count_differs("TAB_DBG_TYP", h.dbg_types, dbg_types);
    if (blocks != h.dbg_blocks) return count_differs("TAB_DBG_BLK", h.dbg_blocks, blocks);
    // The entries are not compared for equality: 3 entries with a count of 5 pass, and so does a
    // count without any entry.
    if (ents > 0 && h.functions == 0) return count_differs("TAB_FN", h.functions, ents);
    return true;
  }

  // Ids used by the code: symbols and literals inside the header counts.
  bool code() {
    const ZcHeader& h = u->header;
    for (const ZcRecord& r : u->records[2]) {
      if (r.form == ZC_FORM_BUDR0) {
        // LDC and LCA are held to the larger of the two counts: with 10 symbols and 25 literals,
        // id 20 passes in an LDC but is refused in other opcodes of this form.
        uint32_t limit = r.opcode == ZC_OP_LDC || r.opcode == ZC_OP_LCA
                             ? (h.symbols > h.literals ? h.symbols : h.literals)
                             : h.symbols;
        if (!id_in(r, r.v[0], limit, "symbol")) return false;
      } else if (r.form == ZC_FORM_BUCUPD) {
        if (!id_in(r, r.v[0], h.symbols, "procedure")) return false;
      }
    }
    return true;
  }
};

}  // namespace

// The pool is set first because every record check measures names against its size. The chain
// stops at the first failure, with *err describing it and *unit holding whatever was read until
// then.
bool zc_read_streams(const std::string streams[4], ZcReadUnit* unit, ZcReadError* err) {
  *unit = ZcReadUnit{};
  unit->pool = streams[3];
  Reader r{unit, err, {}, {}, {}, {}};
  return r.records(0, streams[0]) && r.header() && r.tables() && r.records(1, streams[1]) &&
         r.records(2, streams[2]) && r.code() && r.code_counts();
}

// Appends to *bytes without clearing it; zc_read_channel uses this to join a file to the part
// taken from shared memory.
bool zc_read_file(const char* path, std::string* bytes, std::string* why) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) {
    *why = std::string("cannot open ") + path + ": " + strerror(errno);
    return false;
  }
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) bytes->append(buf, (size_t)n);
  // Saved before close, which may change errno.
  int e = errno;
  close(fd);
  if (n < 0) {
    *why = std::string("cannot read ") + path + ": " + strerror(e);
    return false;
  }
  return true;
}

namespace {

// The name in the TMP directory as the channel layer places it; refused
// (instead of ending the process) when it is too long or TMP is malformed.
bool tmp_path(const char* name, std::string* path, std::string* why) {
  size_t need = strlen(name) + 2;
  if (const char* tmp = getenv("TMP")) {
    // An opening quote in TMP needs a closing one; this is tested before CommTmpPath is given the
    // name.
    if (tmp[0] == '"' && !strchr(tmp + 1, '"')) {
      *why = "TMP begins with a quote that does not close";
      return false;
    }
    need += strlen(tmp);
  }
  if (need >= COMM_NAME_SIZE) {
    *why = std::string("name too long: ") + name;
    return false;
  }
  char buf[COMM_NAME_SIZE];
  CommTmpPath(buf, sizeof buf, name);
  *path = buf;
  return true;
}

}  // namespace

// Reads the whole content of a channel from its file or, with `shared`, from its shared block plus
// the file it spilled into. A name with a slash is taken as a path as it stands; others are placed
// in the TMP directory.
bool zc_read_channel(const char* name, bool shared, std::string* bytes, std::string* why) {
  bytes->clear();
  std::string path = name;
  if (!strchr(name, '/') && !tmp_path(name, &path, why)) return false;
  if (!shared) return zc_read_file(path.c_str(), bytes, why);
  if (strlen(name) + 11 >= COMM_SHM_NAME_SIZE) {
    *why = std::string("name too long: ") + name;
    return false;
  }
  char shm[COMM_SHM_NAME_SIZE];
  comm_shm_name(shm, sizeof shm, name);
  int fd = shm_open(shm, O_RDONLY, 0);
  if (fd < 0) {
    *why = std::string("cannot open the shared block ") + shm + ": " + strerror(errno);
    return false;
  }
  struct stat st;
  // The header must be there in full before its fields are read through the mapping.
  if (fstat(fd, &st) != 0 || st.st_size < COMM_HEADER_SIZE || st.st_size > INT32_MAX) {
    close(fd);
    *why = std::string("shared block ") + shm + " has no header";
    return false;
  }
  size_t size = (size_t)st.st_size;
  void* mem = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  // The mapping stays valid without the descriptor, so closing here covers the failure path too.
  close(fd);
  if (mem == MAP_FAILED) {
    *why = std::string("cannot map the shared block ") + shm + ": " + strerror(errno);
    return false;
  }
  const unsigned char* b = static_cast<const unsigned char*>(mem);
  uint32_t pos = zc_get(b + 4, 'w');
  bool spilled = b[8] != 0;
  // The position counts from the start of the block, header included, so a position equal to
  // COMM_HEADER_SIZE means no content. Once the channel has spilled, the block is taken to its end
  // instead.
  size_t end = spilled ? size : pos;
  bool ok = end >= COMM_HEADER_SIZE && end <= size;
  if (ok) bytes->assign(reinterpret_cast<const char*>(b) + COMM_HEADER_SIZE, end - COMM_HEADER_SIZE);
  // `bytes` and `pos` are copies by now, so nothing below touches the mapping.
  munmap(mem, size);
  if (!ok) {
    *why = std::string("shared block ") + shm + ": position " + std::to_string(pos) + " outside the block";
    return false;
  }
  // The file continues where the block ends, so its bytes go after those already taken.
  if (spilled) return zc_read_file(path.c_str(), bytes, why);
  return true;
}
