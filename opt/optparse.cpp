// The parser of optimizer directives: the text of one "!zrq*" directive
// into option records of one group, the extent that says how far they
// apply, or the option warning row of the first fault.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/optint.h"
#include "support/qrlstor.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

// The longest word kept; word buffers have MAX_WORD + 1 bytes to leave room for the final null.
constexpr int MAX_WORD = 99;
// The most elements one list may hold; a 26th is refused with row 11.
constexpr uint32_t MAX_LIST = 25;

// The parse state of one directive.
struct Parse {
  const char* cur;
  OptVal_* head;
  OptVal_* tail;
  int items;
  // This flag and the next are collected over the items and judged at the end, because whether a
  // value is needed depends on the extent, which comes last in the text.
  bool value_given;
  bool value_missing;
  uint32_t var_map;
  int warning;
};

// A parse failure: the warning row, and with trace letter "t" the check
// that failed.
struct Fail {
  int row;
};
// Leaves the parse from any depth: the throw is caught in opt_parse_directive, so the helpers need
// not pass a failure up. `check` goes to the trace alone and tells which test failed.
[[noreturn]] void fail(int row, int check) {
  if (opt_trace()) listing_printf("parserr line %d \n", check);
  throw Fail{row};
}

void skip(Parse& p) {
  while (*p.cur == ' ' || *p.cur == '\t') ++p.cur;
}

// A word: a letter, then letters and digits; lower case.  Empty: none.
bool word(Parse& p, char* out) {
  skip(p);
  // Without a word the blanks are still consumed and out is left unwritten, so a caller must test
  // the result or know that a letter comes next.
  if (!isalpha((unsigned char)*p.cur)) return false;
  int n = 0;
  while (isalnum((unsigned char)*p.cur) || *p.cur == '_') {
    // Characters past MAX_WORD are consumed but not stored, so a long word neither overruns the
    // buffer nor leaves a rest to be read as another word.
    if (n < MAX_WORD) out[n++] = (char)tolower((unsigned char)*p.cur);
    ++p.cur;
  }
  out[n] = 0;
  return true;
}

// A sign is accepted, and a number beyond 32 bits is clamped, not refused: 3000000000 becomes
// 2147483647. On failure *v is untouched.
bool integer(Parse& p, int32_t* v) {
  skip(p);
  char* end;
  long long x = strtoll(p.cur, &end, 10);
  if (end == p.cur || !(isdigit((unsigned char)end[-1]))) return false;
  p.cur = end;
  *v = x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : (int32_t)x;
  return true;
}

bool real(Parse& p, double* v) {
  skip(p);
  char* end;
  double x = strtod(p.cur, &end);
  if (end == p.cur) return false;
  p.cur = end;
  *v = x;
  return true;
}

// On a mismatch nothing but blanks is consumed, so the caller can test for something else at the
// same spot.
bool take(Parse& p, char c) {
  skip(p);
  if (*p.cur != c) return false;
  ++p.cur;
  return true;
}

// The path is stored outermost first, so a larger depth means a more deeply nested procedure.
bool on_path(uint32_t proc, int* depth) {
  for (int i = 0; i < opt_path_count; ++i)
    if (opt_path_procs[i] == proc) {
      *depth = i;
      return true;
    }
  return false;
}

// The procedure descriptor kind alone is not enough; one of the four flags must be set too.
bool procedure_owner(uint32_t owner) {
  HilVariable* o = hilVar(owner);
  if (!o) return false;
  HilDesc* d = hilDesc(o->Descriptor);
  if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) return false;
  uint32_t flags = reinterpret_cast<HilProcDesc*>(d)->Flags;
  return flags & (HP_IS_MAIN | HP_IS_FUNCTION | HP_IS_SUBROUTINE | HP_IS_MODULE);
}

// A variable of the list by its name: through the inline variable map, or
// the variable of the deepest procedure on the walk's path, else the last
// other variable of that name.
uint32_t lookup_variable(Parse& p, const char* name) {
  // With a map the answer comes from it alone: it holds pairs of name and variable, the first
  // match wins, and a name not found gives 0 without a look at the hash table.
  if (p.var_map) {
    auto* d = reinterpret_cast<HilCountDesc*>(hilDesc(p.var_map));
    if (d && d->h.DESC_KIND == DESC_KIND_VAR_MAP) {
      uint32_t* pairs = hilTail(d);
      for (uint32_t i = 0; i < d->Count; ++i) {
        const char* n = hilName(pairs[2 * i]);
        if (n && strcasecmp(n, name) == 0) return pairs[2 * i + 1];
      }
    }
    return 0;
  }
  if (!hilHashesValid()) hilInitHash();
  uint32_t len = (uint32_t)strlen(name);
  uint32_t best = 0, fallback = 0;
  int best_depth = -1;
  // A bucket can also hold other names and other kinds of entry, hence the checks on kind, length
  // and spelling.
  for (HIL_HASH_BUCKET* b = hilAuxHost()->Hash[HIL_HASH_VARIABLE][hilHash(name, len)]; b; b = b->Next) {
    HilVariable* v = hilVar(b->Index);
    if (!v || v->h.DictKind != DICT_KIND_VARIABLE) continue;
    const char* n = hilName(v->Name);
    if (!n || strlen(n) != len || strncasecmp(n, name, len) != 0) continue;
    uint32_t owner = v->Owner, outer = 0;
    // Climbs to the outermost owner; outer stays 0 for a variable without one. The guard ends the
    // climb after 1000 steps should the owners form a cycle.
    for (int guard = 0; owner && guard < 1000; ++guard) {
      outer = owner;
      HilVariable* o = hilVar(owner);
      owner = o ? o->Owner : 0;
    }
    int depth;
    // Outside a walk (no path) every variable of the name is a candidate.
    if (outer && procedure_owner(outer) && opt_path_count > 0) {
      // If procedures at depths 0 and 1 both have a variable n, the one at depth 1 is chosen. A
      // variable of a procedure off the path is passed over altogether and does not become the
      // fallback.
      if (on_path(outer, &depth) && depth > best_depth) {
        best = b->Index;
        best_depth = depth;
      }
    } else {
      fallback = b->Index;
    }
  }
  return best ? best : fallback;
}

// The names in the HIL come as the front end spelled them; directives are
// matched without regard to case, so try the upper-case spelling too.
uint32_t find_variable(Parse& p, const char* lower) {
  uint32_t v = lookup_variable(p, lower);
  if (v) return v;
  char upper[MAX_WORD + 1];
  size_t i = 0;
  for (; lower[i] && i < MAX_WORD; ++i) upper[i] = (char)toupper((unsigned char)lower[i]);
  upper[i] = 0;
  return lookup_variable(p, upper);
}

// Builds the text that reads a variable; its result type is the variable's own type, when the
// dictionary entry is found.
uint32_t rval(uint32_t var) {
  HilTextId t = hilCreateText(0, OP_R_VAL);
  HilText* x = hilText(t.raw());
  hilTxOpnds(x)[0] = var;
  if (HilDict* d = hilDict(var)) x->TxResultType = d->DictType;
  return t.raw();
}

// Parses one comparison: a variable, an operator, then a variable or an integer. The operand texts
// are made first because the comparison's text refers to them by index, and that last text's index
// is the list element.
uint32_t relation(Parse& p) {
  char name[MAX_WORD + 1];
  if (!word(p, name)) fail(9, 40);
  uint32_t left = find_variable(p, name);
  if (!left) fail(12, 41);
  skip(p);
  const OPT_RELOP* op = nullptr;
  if (*p.cur == '.') {
    // A dotted operator is compared as exactly four lower-case characters, so ".LT." is looked up
    // as ".lt.". The copy stops at the end of the text, and the zeros that remain then prevent a
    // match with a four-character entry.
    char dotted[5] = {0};
    for (int i = 0; i < 4 && p.cur[i]; ++i) dotted[i] = (char)tolower((unsigned char)p.cur[i]);
    for (const OPT_RELOP& r : opt_relops)
      if (strcmp(r.dotted, dotted) == 0) op = &r;
    if (op) p.cur += 4;
  } else {
    // The longest symbol that fits wins, whatever the table order: where "<" and "<=" both fit,
    // "<=" is taken and no "=" is left in front of the right operand.
    size_t best = 0;
    for (const OPT_RELOP& r : opt_relops) {
      size_t n = strlen(r.symbol);
      if (n > best && strncmp(p.cur, r.symbol, n) == 0) {
        op = &r;
        best = n;
      }
    }
    p.cur += best;
  }
  if (!op) fail(6, 42);
  uint32_t right;
  int32_t n;
  if (word(p, name)) {
    uint32_t v = find_variable(p, name);
    if (!v) fail(12, 43);
    right = rval(v);
  } else if (integer(p, &n)) {
    HilTextId t = hilCreateText(0, OP_IMMEDIATE);
    HilText* x = hilText(t.raw());
    hilTxOpnds(x)[0] = (uint32_t)n;
    x->TxResultType = DT_LONG_INTEGER;
    right = t.raw();
  } else {
    fail(9, 44);
  }
  uint32_t l = rval(left);
  HilTextId t = hilCreateText(0, op->opcode);
  HilText* x = hilText(t.raw());
  hilTxOpnds(x)[0] = l;
  hilTxOpnds(x)[1] = right;
  x->TxResultType = DT_LONG_LOGICAL;
  return t.raw();
}

// The list of an index-list keyword after its "(".
OptIndexList* list_elements(Parse& p, const OPT_KEYWORD* k) {
  uint32_t elems[MAX_LIST];
  uint32_t n = 0;
  // An empty "()" gives null, which the caller does not count as a given value.
  if (take(p, ')')) return nullptr;
  for (;;) {
    if (n == MAX_LIST) fail(11, 30);
    char name[MAX_WORD + 1];
    switch (k->list_kind) {
      case OL_VARIABLES:
        if (!word(p, name)) fail(7, 31);
        elems[n] = find_variable(p, name);
        if (!elems[n]) fail(12, 32);
        ++n;
        break;
      case OL_RELATIONS: elems[n++] = relation(p); break;
      case OL_TEXTS: {
        skip(p);
        // All characters up to the ")" form one name, commas and inner blanks included, cut to
        // MAX_WORD characters.
        const char* start = p.cur;
        while (*p.cur && *p.cur != ')') ++p.cur;
        size_t len = (size_t)(p.cur - start);
        if (len > MAX_WORD) len = MAX_WORD;
        elems[n++] = hilCreateNameN(start, (uint32_t)len).raw();
        break;
      }
      case OL_INTEGERS: {
        int32_t v;
        if (!integer(p, &v)) fail(13, 33);
        if (v < 0) fail(14, 34);
        elems[n++] = (uint32_t)v;
        break;
      }
      default:
        INTERNAL_CHECK_REPORT("unknown option list value type");
        fail(11, 35);
    }
    // Texts and integers take a single element, so "(3,4)" for an integer keyword stops at the
    // comma and fails with row 11 below.
    if (k->list_kind == OL_TEXTS || k->list_kind == OL_INTEGERS) break;
    if (!take(p, ',')) break;
  }
  if (!take(p, ')')) fail(11, 36);
  // The count goes in front of the elements: "(i, j)" for a variable list makes a block of three
  // words, 2 and then the two variable indexes.
  auto* list = static_cast<OptIndexList*>(QRL_ALLOC((n + 1) * 4, 1, "INDEX"));
  list[0] = n;
  memcpy(list + 1, elems, n * 4);
  return list;
}

// An OT_CHOICE row can't be named in a directive; the choice is made through the names of its
// values, the OT_CHOICEVAL rows. The comparison is exact, and the name arrives in lower case from
// word.
const OPT_KEYWORD* find_keyword(const OPT_GROUP& g, const char* name) {
  for (const OPT_KEYWORD* k = g.keywords; k->type != OT_END; ++k)
    if (k->type != OT_CHOICE && strcmp(k->name, name) == 0) return k;
  return nullptr;
}

void item(Parse& p, const OPT_GROUP& g) {
  char name[MAX_WORD + 1];
  // The result can be ignored because the caller has already seen a letter here.
  word(p, name);
  bool neg = false;
  const OPT_KEYWORD* k;
  // A word that starts with "no" is looked up without those two letters and nowhere else, so "nox"
  // means keyword "x" negated.
  if (name[0] == 'n' && name[1] == 'o') {
    k = find_keyword(g, name + 2);
    neg = true;
  } else {
    k = find_keyword(g, name);
  }
  if (!k) fail(13, 10);
  // Keywords with these numbers are in the table, but a directive may not set them; they fail with
  // the same row as a group closed to directives.
  static const int32_t refused[] = {8, 9, 111, 114, 161, 162};
  for (int32_t r : refused)
    if (k->number == r) fail(2, 11);
  OptVal_* rec = opt_new_record();
  rec->keyword = k->number;
  switch (k->type) {
    case OT_BOOL:
    case OT_FLAG: rec->flag = !neg; break;
    case OT_CHOICEVAL:
      // The flag becomes the name's place in the choice list: the third name gives 2.
      for (int i = 0; i < k->choice_count; ++i)
        if (strcmp(k->choice_names[i], k->name) == 0) rec->flag = (uint8_t)i;
      break;
    case OT_INT:
      rec->flag = !neg;
      if (take(p, '(')) {
        int32_t v;
        if (!integer(p, &v)) fail(13, 12);
        if (!take(p, ')')) fail(11, 13);
        // The limits come from a separate table by keyword number; a keyword without a row there
        // takes any 32-bit value, and groups marked full_only skip the test.
        if (!g.full_only)
          for (const OPT_RANGE& r : opt_ranges)
            if (r.number == k->number && (v < r.low || v > r.high)) fail(14, 14);
        rec->value = v;
        p.value_given = true;
      } else {
        // Not refused yet, since a reset may name the keyword without a value; the extent decides
        // at the end of the directive.
        p.value_missing = true;
      }
      break;
    case OT_REAL:
      rec->flag = !neg;
      if (take(p, '(')) {
        double v;
        if (!real(p, &v)) fail(13, 15);
        if (!take(p, ')')) fail(11, 16);
        rec->set_real(v);
        p.value_given = true;
      } else {
        p.value_missing = true;
      }
      break;
    case OT_LIST:
    case OT_LISTINV: {
      // For an inverse keyword the "no" form is the one that turns the flag on, and so the one
      // that may carry a list; a "(" after the form that turns it off fails with row 11.
      bool on = k->type == OT_LIST ? !neg : neg;
      rec->flag = on;
      skip(p);
      if (*p.cur == '(') {
        if (!on) fail(11, 17);
        ++p.cur;
        rec->list = list_elements(p, k);
        if (rec->list) p.value_given = true;
      }
      break;
    }
    case OT_BOOLINT:
      rec->flag = !neg;
      // A bare keyword or an empty "()" keeps the unit-level unroll factor and is not marked as
      // missing a value, so it is accepted with every extent. The heads must be filled before
      // parsing for this default to count; without them it is 0.
      rec->value = opt_heads ? opt_heads[OPTKW_asti_defaultunrollfactor].value : 0;
      if (take(p, '(')) {
        int32_t v;
        if (integer(p, &v)) {
          rec->value = v;
          p.value_given = true;
        }
        if (!take(p, ')')) fail(11, 18);
      }
      break;
    case OT_BOOLINDEX:
      rec->flag = !neg;
      if (take(p, '(')) {
        // The text is taken as it stands, blanks after the "(" included. Empty parentheses leave
        // the value 0 and are not counted as a value.
        const char* start = p.cur;
        while (*p.cur && *p.cur != ')') ++p.cur;
        if (*p.cur != ')') fail(11, 19);
        size_t len = (size_t)(p.cur - start);
        if (len > MAX_WORD) len = MAX_WORD;
        if (len) {
          rec->value = (int32_t)hilCreateNameN(start, (uint32_t)len).raw();
          p.value_given = true;
        }
        ++p.cur;
      }
      break;
    case OT_BARRIER: rec->flag = 1; break;
    default: INTERNAL_CHECK_REPORT("unknown option type found"); fail(11, 20);
  }
  // Records are appended, so the list keeps the order in which the directive names the keywords.
  if (p.tail)
    p.tail->link = rec;
  else
    p.head = rec;
  p.tail = rec;
}

}  // namespace

int opt_parse_directive(const char* text, uint32_t var_map, OptParseResult* out) {
  Parse p{};
  p.cur = text ? text : "";
  p.var_map = var_map;
  // The extent that holds when the directive has no ":" part.
  out->extent = EXT_BLOCK;
  out->records = nullptr;
  out->warning = 0;
  try {
    char name[MAX_WORD + 1];
    const char* start = (skip(p), p.cur);
    if (!word(p, name)) fail(3, 1);
    // These two succeed with no records; what follows the word is not looked at here.
    if (strcmp(name, "inline") == 0 || strcmp(name, "clone") == 0) {
      out->extent = EXT_INLINE;
      return 1;
    }
    int g = -1;
    for (int i = 0; i < OPT_GROUPS; ++i)
      if (strcmp(opt_groups[i].name, name) == 0) g = i;
    // Without a group name the text is read again from its start as items of group "rpt", so
    // "x(4)" means the same as "rpt(x(4))". The group table must therefore have an "rpt" row, or g
    // would stay -1.
    bool bare = g < 0;
    if (bare) {
      p.cur = start;
      for (int i = 0; i < OPT_GROUPS; ++i)
        if (strcmp(opt_groups[i].name, "rpt") == 0) g = i;
    } else if (!take(p, '(')) {
      fail(11, 2);
    }
    const OPT_GROUP& grp = opt_groups[g];
    // Bit 0 of levels says whether directives may use the group at all.
    if (!(grp.levels & 1)) fail(2, 3);
    for (;;) {
      skip(p);
      // Empty items are skipped, so "a,,b" gives two records and a trailing comma is accepted. Any
      // other character ends the loop and is left to the checks below.
      if (isalpha((unsigned char)*p.cur)) {
        item(p, grp);
        ++p.items;
      }
      if (!take(p, ',')) break;
    }
    if (!bare && !take(p, ')')) fail(11, 4);
    skip(p);
    // What is left must be ":" and one extent word, with nothing but blanks after it.
    if (*p.cur) {
      if (!take(p, ':')) fail(11, 5);
      if (!word(p, name)) fail(11, 6);
      int ext = -1;
      for (const OPT_EXTENT_WORD& e : opt_extent_words)
        if (strcmp(e.word, name) == 0) ext = e.extent;
      if (ext < 0) fail(11, 7);
      skip(p);
      if (*p.cur) fail(11, 8);
      out->extent = ext;
    }
    int e = out->extent;
    // An integer or real keyword needs its number when the directive sets it, and a reset must not
    // carry one. So "k" alone fails with row 8 under the default extent, and "k(4)" with a reset
    // extent fails with row 10.
    if ((e == EXT_FIRST || e == EXT_BLOCK || e == EXT_SET) && p.value_missing) fail(8, 21);
    if ((e == EXT_RESET || e == EXT_RESETALL) && p.value_given) fail(10, 22);
    if (p.items == 0 && e != EXT_PRINT && e != EXT_INLINE) fail(4, 23);
    // A print directive may name keywords, but they change nothing, so their records are not
    // handed out.
    out->records = e == EXT_PRINT ? nullptr : p.head;
    return 1;
  } catch (const Fail& f) {
    // Records made before the failure are not handed out, but the extent may already have been
    // changed, so on a return of 0 the warning row is the result to use.
    out->warning = f.row;
    out->records = nullptr;
    return 0;
  }
}
