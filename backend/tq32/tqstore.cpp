// Storage and static data of a compilation: where each Z-code symbol lives in
// the object.
#include "backend/tq32/tqstore.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zcode/zcrec.h"

namespace {

// The format attribute lets the compiler check each call's arguments against FMT; its indexes
// count from 1, so 3 is FMT and 4 the first variable argument.
bool fail(TqError* err, const TqRecord& r, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Fills *ERR from the record's stream and offset and always returns false, so that a caller can
// report and leave with one `return fail(...)`. A text longer than 255 characters is cut.
bool fail(TqError* err, const TqRecord& r, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  err->stream = r.stream;
  err->offset = r.offset;
  err->what = buf;
  return false;
}

// Unpacks N bytes from the 32-bit words starting at v[FIRST], lowest byte first whatever the
// host's byte order: the word 0x64636261 gives "abcd", and N = 6 takes one whole word and the two
// low bytes of the next. The caller keeps N within the words the record has.
std::string words(const TqRecord& r, int first, uint32_t n) {
  std::string b;
  for (uint32_t i = 0; i < n; ++i) b.push_back((char)(r.v[first + i / 4] >> (8 * (i % 4))));
  return b;
}

// A class not listed here, the automatic one among them, has no place in the object. TQ_INSIDE is
// never returned: it comes from the form of the SYM record, not from a storage class.
TqPlace place_of(uint8_t storage_class) {
  switch (storage_class) {
    case ZC_MT_STATIC: case ZC_MT_CODE: return TQ_INTERNAL;
    case ZC_MT_EXT_DEF: return TQ_DEFINED;
    case ZC_MT_EXT_MDEF: return TQ_COMMON;
    case ZC_MT_EXT_REF: return TQ_EXTERNAL;
    default: return TQ_NONE;
  }
}

// A literal's value lies in the pool when it is long: aggregates always,
// integers over 8 bytes and anything over the 16 bytes of the four words.
bool pooled(uint8_t dt, uint32_t len) {
  // The type is tested along with the length: an integer of 16 bytes comes from the pool, while a
  // value of 16 bytes that is neither integer, unsigned, aggregate nor void still fits the record.
  return dt == ZC_DT_AGGR || dt == ZC_DT_VOID || len > 16 ||
         ((dt == ZC_DT_INTEGER || dt == ZC_DT_UNSIGNED) && len > 8);
}

// At least one digit must follow the base, and nothing but digits: "T_12" and "misc_7" match, "T_"
// and "T_1a" do not. The size test is what refuses the bare base, since the search for a non-digit
// finds none in an empty rest.
bool temp_name(const std::string& n) {
  for (const char* base : {"T_", "misc_"}) {
    size_t k = strlen(base);
    if (n.size() > k && n.compare(0, k, base) == 0 &&
        n.find_first_not_of("0123456789", k) == std::string::npos)
      return true;
  }
  return false;
}

// The heap temporaries of the unit: the candidates whose every reference
// (a BUDR0 record naming them or a place inside them) lies in a procedure
// of which their owner is an entry.
void mark_heap_temps(const TqUnit& u, TqStorage* st) {
  std::vector<TqSymbol>& syms = st->symbols;
  // State 3 is final: only a candidate still at 1 is raised to 2, so a temporary once reached from
  // a foreign procedure stays in the frame, whichever procedure comes first in the stream.
  std::vector<uint8_t> cand(syms.size(), 0);  // 1: a candidate, 2: its owner is an entry
  std::vector<uint32_t> ids;
  for (const TqSymbol& s : syms)
    if (s.id && tq_heap_temporary(s)) cand[s.id] = 1, ids.push_back(s.id);
  // Without candidates the code stream need not be scanned; TqSymbol::heap is already false.
  if (ids.empty()) return;
  const std::vector<TqRecord>& rs = u.records[2];
  std::vector<uint32_t> ents;
  size_t first = 0;
  for (size_t i = 0; i < rs.size(); ++i) {
    const TqRecord& r = rs[i];
    // Only the first ENT of a procedure sets its start; further entries before the END join the
    // same list.
    if (r.opcode == ZC_OP_ENT && ents.empty()) first = i;
    if (r.opcode == ZC_OP_ENT) ents.push_back(r.v[0]);
    if (r.opcode != ZC_OP_END || ents.empty()) continue;
    // One procedure, records first..i: its entries are known now.
    for (uint32_t id : ids)
      if (cand[id] == 1 && std::find(ents.begin(), ents.end(), syms[id].owner) != ents.end()) cand[id] = 2;
    // The references are judged in a second walk, at the END, because an entry that makes one of
    // them legitimate may come later than the reference itself.
    for (size_t j = first; j <= i; ++j) {
      const TqRecord& q = rs[j];
      // For these opcodes v[0] is not taken as a reference to a symbol, and an id beyond the table
      // is passed over before it can index it.
      if (q.form != ZC_FORM_BUDR0 || q.opcode == ZC_OP_LDC || q.opcode == ZC_OP_LCA || q.opcode == ZC_OP_ENT ||
          q.opcode == ZC_OP_END || q.v[0] >= syms.size())
        continue;
      const TqSymbol& s = syms[q.v[0]];
      // A reference to a component counts against the whole temporary, through the outermost
      // owner. This is why the places inside owners must be resolved before this function runs.
      uint32_t id = s.place == TQ_INSIDE ? s.base : s.id;
      if (id && id < syms.size() && cand[id] &&
          std::find(ents.begin(), ents.end(), syms[id].owner) == ents.end())
        cand[id] = 3;  // reached from another procedure
    }
    // An empty list means "between procedures": the next ENT starts a new range.
    ents.clear();
  }
  // A candidate still at 1, whose owner was never seen as an entry, stays in the frame like those
  // at 3.
  for (uint32_t id : ids) syms[id].heap = cand[id] == 2;
}

}  // namespace

// The limit itself does not qualify: 65536 bytes stay in the frame, 65537 may go to the heap. This
// judges the symbol alone; mark_heap_temps then looks at who refers to it.
bool tq_heap_temporary(const TqSymbol& s) {
  return s.storage_class == ZC_MT_AUTO && s.place == TQ_NONE && s.dt != ZC_DT_FUNC && s.size > kTqHeapTempBytes &&
         temp_name(s.name);
}

bool tq_aggregate_stored_next(const TqStorage& st, const std::vector<TqRecord>& rs, size_t i, size_t end) {
  // AGGREGATE chooses which kind is wanted: true for an aggregate, false for any other data. An
  // entry whose id is 0 was never defined and matches neither.
  auto symbol_is = [&](const TqRecord& r, bool aggregate) {
    if (r.form != ZC_FORM_BUDR0 && r.form != ZC_FORM_BUDR1) return false;
    if (r.v[0] == 0 || r.v[0] >= st.symbols.size()) return false;
    const TqSymbol& s = st.symbols[r.v[0]];
    return s.id != 0 && s.dt != ZC_DT_FUNC && (s.dt == ZC_DT_AGGR) == aggregate;
  };
  auto stores = [&](size_t k) {
    return k < end && (rs[k].opcode == ZC_OP_STR || rs[k].opcode == ZC_OP_STO) && symbol_is(rs[k], true);
  };
  if (i >= end || (rs[i].opcode != ZC_OP_LOD && rs[i].opcode != ZC_OP_IND)) return false;
  if (stores(i + 1)) return true;
  // The longer pattern is value, address, SWP, STO: the address is loaded after the value, and SWP
  // exchanges the two for the store. A scalar load between them changes no memory, so the source
  // still holds the value when it is moved.
  return i + 3 < end && rs[i + 1].opcode == ZC_OP_LOD && symbol_is(rs[i + 1], false) &&
         rs[i + 2].opcode == ZC_OP_SWP && rs[i + 3].opcode == ZC_OP_STO && stores(i + 3);
}

uint32_t tq_alignment(const TqSymbol& s) {
  if (s.align) return s.align;
  // Doubles while the size stays divisible: 24 gives 8, 12 gives 4, 6 gives 2 and 7 gives 1. Size
  // 0 is divisible by everything, but the comparison with the size stops it at 1.
  uint32_t a = 1;
  while (a < 8 && s.size % (a * 2) == 0 && s.size >= a * 2) a *= 2;
  return a;
}

// The steps depend on each other: symbols and literals first, then the owners' chains, then the
// DATA records, which need the resolved bases, and last the heap temporaries, which need them too.
// After a false return *ST is only partly built.
bool tq_build_storage(const TqUnit& u, TqStorage* st, TqError* err) {
  *st = TqStorage{};
  // The reader has checked every id against the header counts, and the
  // counts against the stream's size.
  st->symbols.assign(u.header.symbols + 1, TqSymbol{});
  // One more entry than the count, because ids start at 1. An entry whose id is still 0 after the
  // records are read was never defined, and the checks below rely on that.
  st->literals.assign(u.header.literals + 1, TqLiteral{});
  const std::string& pool = u.pool;
  for (const TqRecord& r : u.records[0]) {
    if (r.opcode == ZC_OP_SYM && r.form != ZC_FORM_BUILDE) {
      TqSymbol& s = st->symbols[r.v[0]];
      s.id = r.v[0];
      s.size = r.v[1];
      s.owner = r.v[2];
      if (r.form == ZC_FORM_BUILD) {
        // id size owner flags1 flags2 dt class align name(len, off)
        s.flags1 = r.v[3];
        s.flags2 = r.v[4];
        s.dt = (uint8_t)r.v[5];
        s.storage_class = (uint8_t)r.v[6];
        s.align = r.v[7];
        s.name = pool.substr(r.v[9], r.v[8]);
        s.place = place_of(s.storage_class);
      } else {
        // id size owner offset alias flags2 dt name(len, off)
        s.offset = r.v[3];
        s.flags2 = r.v[5];
        s.dt = (uint8_t)r.v[6];
        s.name = pool.substr(r.v[8], r.v[7]);
        s.place = TQ_INSIDE;
      }
      // A power of two has no bit in common with its predecessor: 16 & 15 is 0, but 12 & 11 is 8
      // and is refused. Zero passes and leaves the choice to tq_alignment.
      if (s.align & (s.align - 1)) return fail(err, r, "alignment %u of symbol %u", s.align, s.id);
    } else if (r.opcode == ZC_OP_LIT) {
      TqLiteral& l = st->literals[r.v[0]];
      l.id = r.v[0];
      if (r.form == ZC_FORM_BULIT0) {
        // id dt v0..v3: a 4-byte value in the first word
        l.dt = (uint8_t)r.v[1];
        l.length = 4;
        l.bytes = words(r, 2, 4);
        // This form has no access word and no pool offset, so the checks below are skipped and the
        // literal stays read-only.
        continue;
      }
      // id len count dt access v0..v3
      l.length = r.v[1];
      l.dt = (uint8_t)r.v[3];
      if (r.v[4] != ZC_LIT_READ && r.v[4] != ZC_LIT_WRITE)
        return fail(err, r, "literal access %u", r.v[4]);
      l.writable = r.v[4] == ZC_LIT_WRITE;
      if (pooled(l.dt, l.length)) {
        // The sum is made in 64 bits, since in 32 an offset of 0xFFFFFFFF and a length of 2 would
        // wrap to 1 and pass.
        if ((uint64_t)r.v[5] + l.length > pool.size())
          return fail(err, r, "literal value outside the pool");
        l.bytes = pool.substr(r.v[5], l.length);
      } else {
        // At most 16 bytes are left for this branch, which the four words v[5] to v[8] hold.
        l.bytes = words(r, 5, l.length);
      }
      // The zero byte is not counted in l.length, so for an aggregate bytes.size() is length + 1.
      if (l.dt == ZC_DT_AGGR) l.bytes.push_back('\0');
    }
  }
  // Places inside owners: followed to the outermost owner without
  // recursion, at most as many steps as there are symbols.
  for (TqSymbol& s : st->symbols) {
    if (s.place != TQ_INSIDE || s.id == 0) continue;
    // The sum starts with the symbol's own offset and gains that of each owner passed on the way,
    // except the outermost. For C at 4 in B, and B at 16 in a static A, it goes from 4 to 20, and
    // C gets base A and base_offset 20.
    uint64_t off = s.offset;
    uint32_t at = s.id;
    size_t steps = 0;
    // A place without an owner ends the walk as well and becomes its own base; a DATA record for
    // it is refused further down.
    while (st->symbols[at].place == TQ_INSIDE && st->symbols[at].owner != 0) {
      const TqSymbol& in = st->symbols[at];
      const TqSymbol& o = st->symbols[in.owner];
      // A chain without a circle has fewer steps than there are symbols, so a higher count proves
      // that it never ends.
      if (o.id == 0 || ++steps > st->symbols.size()) {
        // The symbol does not remember its record, so the record is searched for only now that the
        // message needs its offset.
        TqRecord r{0, 0, 0, 0, 0, {}, 0};
        for (const TqRecord& q : u.records[0])
          if (q.opcode == ZC_OP_SYM && q.v[0] == s.id) r = q;
        if (o.id == 0) return fail(err, r, "owner %u of symbol %u is not defined", in.owner, s.id);
        return fail(err, r, "owners of symbol %u run in a circle", s.id);
      }
      if (at != s.id) off += in.offset;
      at = in.owner;
    }
    s.base = at;
    s.base_offset = (uint32_t)off;
  }
  for (const TqRecord& r : u.records[1]) {
    // offset size count symbol kind v0..v3
    uint32_t sym = r.v[3];
    if (sym == 0 || sym >= st->symbols.size() || st->symbols[sym].id == 0)
      return fail(err, r, "DATA for symbol %u, which is not defined", sym);
    const TqSymbol& s = st->symbols[sym];
    uint64_t off = r.v[0];
    uint32_t object = sym;
    // DATA for a place inside an owner is moved onto the outermost object: offset 4 in a place at
    // 20 becomes offset 24.
    if (s.place == TQ_INSIDE && s.base != sym) {
      off += s.base_offset;
      object = s.base;
    }
    TqSymbol& o = st->symbols[object];
    if (o.place == TQ_NONE || o.place == TQ_EXTERNAL || o.place == TQ_INSIDE)
      return fail(err, r, "DATA for symbol %u, which is not static storage", sym);
    uint32_t size = r.v[1], count = r.v[2];
    // This also keeps the stored values from being empty; apply_init divides by their size.
    if (size == 0 || count == 0) return fail(err, r, "DATA of %u values of %u bytes", count, size);
    // The product of two 32-bit numbers is made in 64 bits, so a huge count cannot wrap and pass.
    // Ten values of 4 bytes from offset 8 end at 48 and need an object of at least 48 bytes.
    if (off + (uint64_t)size * count > o.size)
      return fail(err, r, "DATA outside its object: %llu bytes from %llu in %u",
                  (unsigned long long)size * count, (unsigned long long)off, o.size);
    std::string value;
    // Kind 13 takes its value from the pool at any size; other kinds do so only when the four
    // words cannot hold it.
    if (r.v[4] == 13 || size > 16) {
      if ((uint64_t)r.v[5] + size > u.pool.size()) return fail(err, r, "DATA value outside the pool");
      value = u.pool.substr(r.v[5], size);
    } else {
      value = words(r, 5, size);
    }
    o.has_data = true;
    // The index noted is that of the entry appended next, so the two lines must stay in this
    // order. Only one copy of the value is stored, however large the count.
    st->inits_of[object].push_back((uint32_t)st->inits.size());
    st->inits.push_back({object, (uint32_t)off, count, value});
  }
  mark_heap_temps(u, st);
  return true;
}

// An unknown object gives an empty string.
std::string tq_object_image(const TqStorage& st, uint32_t object) {
  std::string img(object < st.symbols.size() ? st.symbols[object].size : 0, '\0');
  tq_object_fill(st, object, img.data());
  return img;
}

void tq_object_fill(const TqStorage& st, uint32_t object, char* dst) {
  // The windows arrive in order and without gaps, so moving DST on by each size puts them in
  // place. This sink never stops the stream, so the result is not looked at.
  tq_object_stream(st, object, [&dst](const char* bytes, size_t size) {
    memcpy(dst, bytes, size);
    dst += size;
    return true;
  });
}

namespace {

const std::vector<uint32_t>& inits_of(const TqStorage& st, uint32_t object) {
  // One shared empty list serves every object without DATA, so that a reference can be returned in
  // both cases.
  static const std::vector<uint32_t> none;
  auto it = st.inits_of.find(object);
  return it == st.inits_of.end() ? none : it->second;
}

uint64_t init_end(const TqInit& in) { return in.offset + (uint64_t)in.count * in.value.size(); }

// Writes the part of record IN that falls in the window [a, a + n) of BUF:
// the value's bytes from the phase the window starts at, then that first
// copy doubled until the part is full.
void apply_init(const TqInit& in, uint64_t a, uint64_t n, char* buf) {
  const uint64_t vsz = in.value.size();
  // The overlap of the record and the window, in offsets of the object; when it is empty nothing
  // is written.
  const uint64_t lo = std::max<uint64_t>(a, in.offset), hi = std::min<uint64_t>(a + n, init_end(in));
  if (lo >= hi) return;
  char* dst = buf + (lo - a);
  // The phase is where in the value the part begins. With "abc" four times from offset 10 and a
  // window from 14 to 22, it is (14 - 10) % 3 = 1, the first copy is "bca" and the result
  // "bcabcabc".
  const uint64_t total = hi - lo, phase = (lo - in.offset) % vsz;
  uint64_t len = std::min(vsz, total);
  for (uint64_t j = 0; j < len; ++j) dst[j] = in.value[(phase + j) % vsz];
  // Until the last step the filled length is a multiple of the value's size, so each copy
  // continues the pattern; source and target never overlap, since K is at most LEN.
  while (len < total) {
    uint64_t k = std::min(len, total - len);
    memcpy(dst + len, dst, k);
    len += k;
  }
}

}  // namespace

bool tq_object_stream(const TqStorage& st, uint32_t object, const TqBytesSink& sink, size_t window) {
  if (object >= st.symbols.size()) return true;
  const uint64_t size = st.symbols[object].size;
  if (size == 0) return true;
  // An empty window would never advance the loop.
  if (window == 0) window = 1;
  // The records by their first byte (those that start together in record
  // order); the ones a window meets are applied in record order.
  std::vector<uint32_t> by_start = inits_of(st, object);
  // Sorted by offset, the records can be opened with one index that only moves forward, instead of
  // looking at each record for each window.
  std::stable_sort(by_start.begin(), by_start.end(),
                   [&st](uint32_t x, uint32_t y) { return st.inits[x].offset < st.inits[y].offset; });
  std::vector<char> buf((size_t)std::min<uint64_t>(size, window));
  std::vector<uint32_t> open;
  size_t next = 0;
  for (uint64_t a = 0; a < size; a += buf.size()) {
    const uint64_t n = std::min<uint64_t>(size - a, buf.size());
    memset(buf.data(), 0, (size_t)n);
    // A record that ends at or before the window's start cannot touch this window or a later one.
    open.erase(std::remove_if(open.begin(), open.end(), [&](uint32_t i) { return init_end(st.inits[i]) <= a; }),
               open.end());
    while (next < by_start.size() && st.inits[by_start[next]].offset < a + n) open.push_back(by_start[next++]);
    // Records were opened by offset, but overlapping ones must be applied in record order for the
    // later to win. Their indexes grow in that order, so sorting the indexes restores it.
    std::sort(open.begin(), open.end());
    for (uint32_t i : open) apply_init(st.inits[i], a, n, buf.data());
    if (!sink(buf.data(), (size_t)n)) return false;
  }
  return true;
}

bool tq_object_is_zero(const TqStorage& st, uint32_t object) {
  if (object >= st.symbols.size() || !st.symbols[object].has_data) return true;
  // Counts and offsets do not matter here: copies of a zero value over zeros stay zero.
  for (uint32_t i : inits_of(st, object))
    if (st.inits[i].value.find_first_not_of('\0') != std::string::npos) return false;
  return true;
}

int tq_load_streams(const char* const names[4], bool shared, TqUnit* unit, TqStorage* storage) {
  static const int order[4] = {3, 0, 1, 2};
  std::string bytes[4];
  // The loop variable is the stream's own number, not its turn, so a failure names the right
  // stream.
  for (int s : order) {
    std::string why;
    if (!zc_read_channel(names[s], shared, &bytes[s], &why)) {
      fprintf(stderr, "tq32.exe: stream %d offset 0: %s\n", s, why.c_str());
      return 2;
    }
  }
  TqError err;
  // Storage is built only from a unit that was read without a fault; both steps report through the
  // same error record.
  if (!zc_read_streams(bytes, unit, &err) || !tq_build_storage(*unit, storage, &err)) {
    fprintf(stderr, "tq32.exe: stream %d offset %u: %s\n", err.stream, err.offset, err.what.c_str());
    return 2;
  }
  return 0;
}

// A later option overrides an earlier one of the same kind. After a false return *ARGS may be
// partly filled.
bool tq_parse_args(int argc, char** argv, bool routing, TqArgs* args, std::string* why) {
  int nnames = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "-O") == 0 || strcmp(a, "-A") == 0 || strcmp(a, "-I") == 0) {
      // The comma expression sets *WHY and then yields false.
      if (i + 1 >= argc) return *why = std::string(a) + " without its value", false;
      const char* v = argv[++i];
      if (a[1] == 'O') args->object = v;
      else if (a[1] == 'A') args->listing = v;
      else if (strcmp(v, "3") != 0 && strcmp(v, "0") != 0)
        return *why = std::string("-I ") + v + ": the level is 3 or 0", false;
      else args->optimize = v[0] == '3';
    } else if (strcmp(a, "-m") == 0) {
      args->shared = true;
    } else if (routing && strcmp(a, "-L") == 0) {
      args->llvm = true;
    } else if (strcmp(a, "-v") == 0) {
      args->verbose = true;
    } else if (a[0] == '-' && a[1] != '\0') {
      // A lone "-" does not come here; it counts as a stream name.
      return *why = std::string("unknown option ") + a, false;
    } else if (nnames == 4) {
      return *why = "more than four stream names", false;
    } else {
      args->names[nnames++] = a;
    }
  }
  if (nnames != 4) return *why = "four stream names are needed", false;
  return true;
}

std::string tq_proc_fortran_name(const TqUnit& unit, size_t first, size_t last) {
  const auto& rs = unit.records[2];
  for (size_t i = first; i < last && i < rs.size(); ++i) {
    const TqRecord& r = rs[i];
    // The first such record decides: if its text lies outside the pool, the result is empty and no
    // later record is tried.
    if (r.opcode != ZC_OP_TEST || r.v[1] != 129) continue;
    uint32_t len = r.v[8], off = r.v[9];
    if (off > unit.pool.size() || len > unit.pool.size() - off) return std::string();
    return unit.pool.substr(off, len);
  }
  return std::string();
}

namespace {
std::string pool_text(const TqUnit& unit, uint32_t len, uint32_t off) {
  // The length is compared with what is left after the offset, so no sum can wrap. In a pool of
  // 100 bytes, offset 90 with length 10 is taken, while length 11 gives an empty text instead of
  // an error.
  return off <= unit.pool.size() && len <= unit.pool.size() - off ? unit.pool.substr(off, len) : std::string();
}
}  // namespace

TqDbgTypeRecords tq_read_debug_types(const TqUnit& unit) {
  TqDbgTypeRecords t;
  const auto& rs = unit.records[0];
  for (size_t i = 0; i < rs.size(); ++i) {
    const TqRecord& r = rs[i];
    if (r.opcode == ZC_OP_ARRY) {
      // The upper bound stands before the lower in the record, hence v[4] before v[3]; the casts
      // bring back negative bounds.
      t.arry[r.v[0]] = {r.v[1], (int32_t)r.v[4], (int32_t)r.v[3]};
    } else if (r.opcode == ZC_OP_REC) {
      TqDbgTypeRecords::Rec& rec = t.rec[r.v[0]];
      rec.size = r.v[1];
      // The components are the unbroken run of RMEM records after their REC. The outer loop meets
      // them again and passes over them.
      for (size_t k = i + 1; k < rs.size() && rs[k].opcode == ZC_OP_RMEM; ++k) {
        const TqRecord& m = rs[k];
        rec.members.push_back({m.v[0], m.v[1], m.v[2], m.v[3], pool_text(unit, m.v[4], m.v[5])});
      }
    } else if (r.opcode == ZC_OP_TDEF) {
      t.tdef[r.v[0]] = {r.v[1], pool_text(unit, r.v[8], r.v[9])};
    }
  }
  return t;
}

void tq_debug_source(const TqUnit& unit, std::string* dir, std::string* file) {
  std::string name = "source";
  for (const TqRecord& r : unit.records[0])
    if (r.opcode == ZC_OP_SRC) {
      name = pool_text(unit, r.v[1], r.v[2]);
      break;
    }
  char buf[4096];
  // When the working directory cannot be had, "." stands for it.
  std::string cwd = getcwd(buf, sizeof buf) ? buf : ".";
  *dir = cwd;
  *file = name;
  auto slash = name.rfind('/');
  if (slash == std::string::npos) return;
  std::string d = name.substr(0, slash);
  *file = name.substr(slash + 1);
  // Nothing before the only slash means a file in the root directory, as in "/a.f".
  if (d.empty()) {
    *dir = "/";
    return;
  }
  if (d[0] == '/') {
    *dir = d;
    return;
  }
  while (d.compare(0, 2, "./") == 0) d.erase(0, 2);
  // "./a.f" leaves "." here, which means the working directory itself, while "./src/a.f" has
  // become "src" and is appended to it.
  if (d == ".") d.clear();
  *dir = d.empty() ? cwd : cwd == "/" ? "/" + d : cwd + "/" + d;
}

std::vector<std::pair<int32_t, int32_t>> TqDbgTypeRecords::dims(uint32_t id) const {
  // The chain of ARRY records runs from the type a variable names (its
  // last dimension) to the first.
  std::vector<std::pair<int32_t, int32_t>> d;
  // The limit of 16 dimensions also ends a chain that runs in a circle.
  for (auto it = arry.find(id); it != arry.end() && d.size() < 16; it = arry.find(id)) {
    d.push_back({it->second.lo, it->second.hi});
    id = it->second.elem;
  }
  std::reverse(d.begin(), d.end());
  return d;
}
