// Value classes of storage: which symbols' bytes are reached under one
// class only.
#include "backend/tq32/tqalias.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "zcode/zcrec.h"

namespace {

constexpr uint64_t kEnd = std::numeric_limits<uint64_t>::max();

// Where a symbol's accesses may fall in its base.  An element symbol (the
// one the code indexes an array with, "x[]") stands for every element of
// its array, so the outermost element on the way to the base widens the
// place to its whole array; accesses below that element are compared by
// their place inside one element, which repeats in every element.
struct Footprint {
  uint32_t base, elem, id;  // elem: the array of the outermost element symbol, or 0
  uint64_t lo, hi;          // in the base: the symbol, or the outermost element's array
  uint64_t in_lo, in_hi;    // inside the element (elem != 0)
  uint8_t cls;
};

bool element(const TqSymbol& s) { return s.name.size() > 2 && s.name.compare(s.name.size() - 2, 2, "[]") == 0; }

// A component of an array of derived type taken as an array ("x%c"): it
// spans its array x (its owner, or beside it in a COMMON block or a
// module), from the component's place in the first element, and its
// element repeats with the array's elements.  The array, or 0.
uint32_t view_of(const TqStorage& st, const std::map<std::pair<uint32_t, std::string>, uint32_t>& by_name,
                 const TqSymbol& v) {
  if (v.place != TQ_INSIDE || v.owner == 0 || v.dt != ZC_DT_AGGR || v.size == 0) return 0;
  size_t pct = v.name.find('%');
  if (pct == std::string::npos || pct == 0) return 0;
  std::string name = v.name.substr(0, pct);
  uint32_t a = st.symbols[v.owner].name == name ? v.owner : 0;
  if (!a) {
    auto it = by_name.find({v.owner, name});
    if (it == by_name.end()) return 0;
    a = it->second;
  }
  const TqSymbol& x = st.symbols[a];
  uint64_t at = a == v.owner ? 0 : x.offset;
  if (x.dt != ZC_DT_AGGR || x.size != v.size || (a != v.owner && x.owner != v.owner) || v.offset < at ||
      v.offset - at >= x.size)
    return 0;
  return a;
}

uint32_t base_of(const TqSymbol& s) { return s.place == TQ_INSIDE ? s.base : s.id; }

// The bytes of symbol X from its base's start (`from`: the start of an
// enclosing symbol instead).  In a based object a size of 0 is not known
// and reaches to the end; in storage of the file it is an empty array.
void range(const TqStorage& st, uint32_t x, uint64_t from, uint64_t* lo, uint64_t* hi) {
  const TqSymbol& s = st.symbols[x];
  uint64_t at = s.place == TQ_INSIDE && s.base != s.id ? s.base_offset : 0;
  const TqSymbol& b = st.symbols[s.place == TQ_INSIDE ? s.base : s.id];
  bool based = b.place == TQ_INSIDE && b.owner == 0;
  if (at < from) {  // not inside the enclosing symbol: anywhere
    *lo = 0;
    *hi = kEnd;
    return;
  }
  *lo = at - from;
  *hi = s.size || !based ? *lo + s.size : kEnd;
}

bool overlap(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) { return a0 < b1 && b0 < a1; }

bool conflict(const Footprint& a, const Footprint& b) {
  if (a.cls == b.cls || !overlap(a.lo, a.hi, b.lo, b.hi)) return false;
  if (a.elem && a.elem == b.elem) return overlap(a.in_lo, a.in_hi, b.in_lo, b.in_hi);
  return true;
}

// More comparisons than this in one base leave its symbols without a class.
constexpr uint64_t kMaxPairs = 1u << 22;

}  // namespace

TqClass tq_value_class(const TqSymbol& s) {
  switch (s.dt) {
    case ZC_DT_INTEGER: case ZC_DT_UNSIGNED:
      return s.size == 2 ? TQC_INT2 : s.size == 4 ? TQC_INT4 : s.size == 8 ? TQC_INT8 : TQC_NONE;
    case ZC_DT_ADDRESS: return s.size == 4 ? TQC_INT4 : TQC_NONE;
    case ZC_DT_FLOAT: return s.size == 4 ? TQC_REAL4 : s.size == 8 ? TQC_REAL8 : TQC_NONE;
    case ZC_DT_COMPLEX: return s.size == 8 ? TQC_REAL4 : s.size == 16 ? TQC_REAL8 : TQC_NONE;
    default: return TQC_NONE;
  }
}

bool tq_inside(const TqStorage& st, uint32_t s, uint32_t a) {
  for (size_t steps = 0; s && s < st.symbols.size() && steps <= st.symbols.size(); ++steps) {
    if (s == a) return true;
    const TqSymbol& x = st.symbols[s];
    if (x.place != TQ_INSIDE) return false;
    s = x.owner;
  }
  return false;
}

bool tq_in_based_object(const TqStorage& st, uint32_t s) {
  if (s == 0 || s >= st.symbols.size()) return false;
  const TqSymbol& x = st.symbols[s];
  if (x.place != TQ_INSIDE) return false;
  const TqSymbol& b = st.symbols[x.base];
  return b.place == TQ_INSIDE && b.owner == 0;
}

void tq_alias_classes(const TqStorage& st, TqAliasClasses* out) {
  const size_t n = st.symbols.size();
  out->cls.assign(n, TQC_NONE);
  out->pointers = true;
  std::map<std::pair<uint32_t, std::string>, uint32_t> by_name;  // aggregates by owner and name
  for (const TqSymbol& s : st.symbols)
    if (s.id && s.owner && s.dt == ZC_DT_AGGR && s.place == TQ_INSIDE)
      by_name.emplace(std::make_pair(s.owner, s.name), s.id);
  std::vector<Footprint> fps;
  for (const TqSymbol& s : st.symbols) {
    if (s.id == 0 || s.dt == ZC_DT_FUNC) continue;
    TqClass c = tq_value_class(s);
    if (c == TQC_NONE) continue;
    Footprint f{base_of(s), 0, s.id, 0, 0, 0, 0, (uint8_t)c};
    if (f.base == 0 || f.base >= n || st.symbols[f.base].id == 0) continue;
    // The outermost element on the way to the base, and the outermost
    // below it.
    uint32_t outer = 0, inner = 0;
    for (uint32_t at = s.id, steps = 0; at && at != f.base && steps <= n; ++steps) {
      const TqSymbol& x = st.symbols[at];
      if (element(x)) inner = outer, outer = at;
      if (x.place != TQ_INSIDE) break;
      at = x.owner;
    }
    if (!outer) {
      range(st, s.id, 0, &f.lo, &f.hi);
    } else {
      const TqSymbol& e = st.symbols[outer];
      uint32_t array = e.owner;
      uint64_t shift = 0;
      if (uint32_t a = view_of(st, by_name, st.symbols[e.owner])) {
        const TqSymbol& v = st.symbols[e.owner];
        shift = v.offset - (a == v.owner ? 0 : st.symbols[a].offset);
        array = a;
      }
      f.elem = array;
      range(st, array, 0, &f.lo, &f.hi);
      uint64_t from = e.place == TQ_INSIDE && e.base != e.id ? e.base_offset : 0;
      if (inner && st.symbols[inner].owner != outer) range(st, st.symbols[inner].owner, from, &f.in_lo, &f.in_hi);
      else if (inner) f.in_lo = 0, f.in_hi = e.size ? e.size : kEnd;
      else range(st, s.id, from, &f.in_lo, &f.in_hi);
      if (f.in_hi != kEnd) f.in_lo += shift, f.in_hi += shift;
    }
    out->cls[s.id] = c;
    fps.push_back(f);
  }
  std::sort(fps.begin(), fps.end(), [](const Footprint& a, const Footprint& b) {
    return a.base != b.base ? a.base < b.base : a.lo < b.lo;
  });
  // Storage of the file shared across classes: a pointer may reach it when
  // the symbol or one that holds it has its address taken.
  auto shared = [&](const Footprint& a) {
    const TqSymbol& b = st.symbols[a.base];
    if (b.place == TQ_INSIDE && b.owner == 0) return;  // a based object: no storage of the file
    uint32_t flags = 0;
    for (uint32_t at = a.id, steps = 0; at && at < n && steps <= n; ++steps) {
      flags |= st.symbols[at].flags2;
      if (at == a.base || st.symbols[at].place != TQ_INSIDE) break;
      at = st.symbols[at].owner;
    }
    if (flags & ZC_F2_ADDR_TAKEN) out->pointers = false;
  };
  for (size_t first = 0; first < fps.size();) {
    size_t last = first;
    while (last < fps.size() && fps[last].base == fps[first].base) ++last;
    uint64_t pairs = 0;
    bool whole = false;
    for (size_t i = first; i < last && !whole; ++i)
      for (size_t j = i + 1; j < last && fps[j].lo < fps[i].hi; ++j) {
        if (++pairs > kMaxPairs) {
          whole = true;
          break;
        }
        if (!conflict(fps[i], fps[j])) continue;
        out->cls[fps[i].id] = out->cls[fps[j].id] = TQC_NONE;
        shared(fps[i]);
        shared(fps[j]);
      }
    if (whole)
      for (size_t i = first; i < last; ++i) {
        out->cls[fps[i].id] = TQC_NONE;
        shared(fps[i]);
      }
    first = last;
  }
  // Storage that a pointer may reach (its address taken) shared by two
  // members of an EQUIVALENCE or of a COMMON block laid out differently,
  // unless both hold values of one class: the members' own parts need not
  // have symbols here (a derived type of which the file names no
  // component), so a pointer may reach them under another class.
  struct Member {
    uint32_t base, id;
    uint64_t lo, hi;
  };
  std::vector<Member> members;
  // A member's class: TQC_NONE for a value of no class (never tagged),
  // kUnknown for an aggregate whose parts the file may not show.
  constexpr uint8_t kUnknown = 0xFF;
  std::vector<uint8_t> content(n, kUnknown);
  for (const TqSymbol& s : st.symbols) {
    if (s.id == 0 || s.place != TQ_INSIDE || s.owner == 0 || s.owner != s.base || s.dt == ZC_DT_FUNC) continue;
    const TqSymbol& b = st.symbols[s.base];
    if (b.place == TQ_INSIDE && b.owner == 0) continue;  // a based object
    // A run-time descriptor ("RTD%x", its words beside it), which no
    // pointer targets; the accesses to its words are compared above.
    if (s.name.find('%') != std::string::npos) continue;
    Member m{s.base, s.id, 0, 0};
    range(st, s.id, 0, &m.lo, &m.hi);
    members.push_back(m);
    if (s.dt != ZC_DT_AGGR) content[s.id] = tq_value_class(s);
  }
  // An array's class is its element's.
  for (const TqSymbol& e : st.symbols)
    if (e.id && e.owner && e.owner < n && element(e) && tq_value_class(e) != TQC_NONE &&
        e.name.substr(0, e.name.size() - 2) == st.symbols[e.owner].name)
      content[e.owner] = tq_value_class(e);
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    return a.base != b.base ? a.base < b.base : a.lo < b.lo;
  });
  auto taken = [&](const Member& m) {
    return ((st.symbols[m.id].flags2 | st.symbols[m.base].flags2) & ZC_F2_ADDR_TAKEN) != 0;
  };
  uint64_t pairs = 0;
  for (size_t i = 0; i < members.size() && out->pointers; ++i)
    for (size_t j = i + 1; j < members.size() && members[j].base == members[i].base && members[j].lo < members[i].hi;
         ++j) {
      const uint8_t ca = content[members[i].id], cb = content[members[j].id];
      if (ca == TQC_NONE || cb == TQC_NONE || (ca != kUnknown && ca == cb)) continue;
      // The same member declared again by another unit.
      const TqSymbol& a = st.symbols[members[i].id];
      const TqSymbol& b = st.symbols[members[j].id];
      if (a.base_offset == b.base_offset && a.size == b.size && a.dt == b.dt && a.name == b.name && ca == cb) continue;
      if (taken(members[i]) || taken(members[j]) || ++pairs > kMaxPairs) {
        out->pointers = false;
        break;
      }
    }
}
