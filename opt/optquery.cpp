// The option queries: the record in force for a keyword at a statement,
// the typed queries the passes ask, and the options listing.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "hil/hilrec.h"
#include "opt/optint.h"
#include "support/interr.h"
#include "support/qrlstor.h"

namespace {

// The index-list result buffer: count, then elements.
OptIndexList* result_list = nullptr;
uint32_t result_capacity = 0;

bool stale() {
  return opt_state == 0 || !hilComP || opt_word(hilopt::opt_stamp_count) != opt_stamp_count ||
         opt_word(hilopt::opt_stamp_clock) != opt_stamp_clock;
}

// A query without a statement is content with state 1. One with a statement needs the update with
// second argument 1, so state 1 is raised even when the stamps still match.
void fresh(HilStmtId stmt) {
  if (stale())
    OptionsUpdate(0, stmt ? 1 : 0);
  else if (stmt && opt_state == 1)
    OptionsUpdate(0, 1);
}

bool in_range(int32_t kw, int32_t lo, int32_t hi, const char* text) {
  if (kw >= lo && kw <= hi) return true;
  INTERNAL_CHECK_REPORT("%s", text);
  return false;
}

// Whether the keyword has any change record in the unit.
bool has_changes(int32_t kw) { return opt_heads && kw >= 0 && kw < OPTKW_COUNT && opt_heads[kw].next; }

}  // namespace

// A missing statement, unit or location table, or an index above MaxIndex, gives position 0.
// MaxIndex itself is still a valid index.
int32_t OptIsn(HilStmtId stmt) {
  if (!stmt || !hilComP || !hilStmtLocs() || stmt.raw() > (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex)
    return 0;
  return (int32_t)hilStmtLocs()[stmt.raw()].Isn;
}

// The result is never null, and it points at the live record, not a copy. With records at 10, 20
// and 30 and a statement at 25, a search from 30 steps back to 20, and one from 10 steps forward
// to 20 and stops because 30 is past 25.
OptVal_* OptionFindRecord(int32_t kw, HilStmtId stmt) {
  if (!opt_heads) OptionsUpdate(0, 0);
  if (!opt_heads) {
    // No unit has been current yet: every option is off.
    static OptVal_ none;
    none = OptVal_{};
    return &none;
  }
  // OptionLoopLevel and OptionDiffers make no range check of their own, so an unknown keyword ends
  // at entry 0 here rather than outside the table.
  if (kw < 0 || kw >= OPTKW_COUNT) kw = 0;
  OptVal_* head = &opt_heads[kw];
  if (!stmt || !head->next) return head;
  int32_t p = OptIsn(stmt);
  // The record in force is the last one whose position is at most p: a
  // record applies from its own position on, whichever record the search
  // starts from.
  OptVal_* r = head->last ? head->last : head;
  while (r->next && r->next->position <= p) r = r->next;
  while (r->prev && r->position > p) r = r->prev;
  // A record whose extent is not EXT_SET passes the query on to its restore record, if it has one,
  // so the values come from that record and not from the one at this position.
  OptVal_* answer = (r->extent != EXT_SET && r->restore) ? r->restore : r;
  head->last = answer;
  return answer;
}

int OptionBool(int32_t kw, HilStmtId stmt) {
  fresh(stmt);
  if (!in_range(kw, 1, 82, "out-of-range kw to OptionBool")) return 0;
  return OptionFindRecord(kw, stmt)->flag;
}

int OptionBoolAnywhere(int32_t kw) {
  if (OptionBool(kw, HilStmtId(0))) return 1;
  if (kw < 1 || kw > 82) return 0;
  if (opt_state != 2) OptionsUpdate(0, 1);
  // A change record counts whatever its flag says, so 1 means the option may be on somewhere, not
  // that it is.
  return has_changes(kw) ? 1 : 0;
}

int OptionChoice(int32_t kw, HilStmtId stmt) {
  fresh(stmt);
  if (!in_range(kw, 85, 94, "out-of-range kw to OptionChoice")) return 0;
  return OptionFindRecord(kw, stmt)->flag;
}

int32_t OptionInt(int32_t kw, HilStmtId stmt) {
  fresh(stmt);
  if (!in_range(kw, 97, 136, "out-of-range kw to OptionInt")) return 0;
  return OptionFindRecord(kw, stmt)->value;
}

double OptionDbl(int32_t kw, HilStmtId stmt) {
  fresh(stmt);
  if (!in_range(kw, 139, 141, "out-of-range kw to OptionDbl")) return 0.0;
  return OptionFindRecord(kw, stmt)->real();
}

// Lists accumulate: the walk follows restore from the record found for as long as the flag is on
// and a list is present. If the record found holds 7 and 8 and the one it restores holds 5, total
// is 3 and the buffer becomes 3, 5, 7, 8. The buffer is shared, so a caller must finish with the
// list before another call that yields one.
int OptionIndices(int32_t kw, HilStmtId stmt, OptIndexList** list) {
  fresh(stmt);
  if (list) *list = nullptr;
  if (!in_range(kw, 144, 153, "out-of-range kw to OptionIndices")) return 0;
  OptVal_* found = OptionFindRecord(kw, stmt);
  uint32_t total = 0;
  OptVal_* oldest = nullptr;
  for (OptVal_* r = found; r && r->flag && r->list; r = r->restore) {
    total += r->list[0];
    oldest = r;
  }
  // With no elements the flag alone is the answer and the caller's list stays null. A result of 1
  // with a null list thus means on without naming any index.
  if (total == 0) return found->flag;
  if (total + 1 > result_capacity) {
    result_capacity = total < 25 ? 26 : total + 1;
    // In the compilation's lifetime: the driver frees "asti" after every
    // batch, and the buffer outlives it.
    result_list = static_cast<OptIndexList*>(QRL_ALLOC(result_capacity * 4, 1, "INDEX"));
  }
  // The lists from the oldest record to the one found.
  uint32_t n = 0;
  OptVal_* chain[64];
  int depth = 0;
  for (OptVal_* r = found; r && r->flag && r->list; r = r->restore) {
    if (depth < 64) chain[depth++] = r;
    if (r == oldest) break;
  }
  // The chain was gathered from newest to oldest, so it is read backwards to put the oldest
  // elements first.
  for (int i = depth - 1; i >= 0; --i)
    for (uint32_t j = 1; j <= chain[i]->list[0]; ++j) result_list[1 + n++] = chain[i]->list[j];
  result_list[0] = n;
  if (list) *list = result_list;
  return 1;
}

int OptionIndicesAnywhere(int32_t kw) {
  if (opt_state != 2 || stale()) OptionsUpdate(0, 1);
  if (!opt_heads || kw < 0 || kw >= OPTKW_COUNT) return 0;
  return (opt_heads[kw].flag == 1 || has_changes(kw)) ? 1 : 0;
}

int OptionNoDepsAtAll(HilStmtId stmt) {
  OptIndexList* list;
  int on = OptionIndices(OPTKW_assume_deps, stmt, &list);
  return on && !list;
}

int OptionBoolInt(int32_t kw, HilStmtId stmt, int32_t* value) {
  fresh(stmt);
  // Cleared before the range check, so a refused keyword leaves 0 and not the caller's old value.
  if (value) *value = 0;
  if (!in_range(kw, 156, 158, "out-of-range kw to OptionBoolInt")) return 0;
  OptVal_* r = OptionFindRecord(kw, stmt);
  if (value) *value = r->value;
  return r->flag;
}

int OptionBoolIntAnywhere(int32_t kw) {
  if (OptionBoolInt(kw, HilStmtId(0), nullptr)) return 1;
  if (kw < 156 || kw > 158) return 0;
  if (opt_state != 2) OptionsUpdate(0, 1);
  return has_changes(kw) ? 1 : 0;
}

int OptionBoolIndex(int32_t kw, HilStmtId stmt, uint32_t* index) {
  fresh(stmt);
  if (index) *index = 0;
  if (!in_range(kw, 161, 164, "out-of-range kw to OptionBoolIndex")) return 0;
  OptVal_* r = OptionFindRecord(kw, stmt);
  if (index) *index = (uint32_t)r->value;
  return r->flag;
}

int OptionLoopLevel(int32_t kw, HilStmtId stmt) {
  fresh(stmt);
  return OptionFindRecord(kw, stmt)->loop_level;
}

int OptionDiffers(int32_t kw, HilStmtId a, HilStmtId b) {
  fresh(a);
  OptVal_* ra = OptionFindRecord(kw, a);
  OptVal_* rb = OptionFindRecord(kw, b);
  // Identity is compared, not content: two separate records with equal values still count as
  // different.
  return ra != rb;
}

// The span runs from the statement after first up to and including second. With that statement at
// 12, second at 20 and barriers at 5, 15 and 30, the search settles on 15 and the answer is 1.
// Without the barrier at 15 it settles on 30 and the answer is 0.
int FuseBarrierBetween(HilStmtId first, HilStmtId second) {
  fresh(first);
  HilStmt* s = hilStmt(first.raw());
  int32_t a = s ? OptIsn(HilStmtId(s->StNext)) : 0;
  int32_t b = OptIsn(second);
  if (!opt_heads) return 0;
  OptVal_* head = &opt_heads[OPTKW_trans_fusebarrier];
  if (!head->next) return 0;
  // OptionFindRecord can leave the head itself in last. The head is not a barrier, so the search
  // then starts from the first change record.
  OptVal_* r = head->last && head->last != head ? head->last : head->next;
  while (r->prev && r->prev != head && r->position > a) r = r->prev;
  while (r && r->position < a) r = r->next;
  if (!r) return 0;
  head->last = r;
  return r->position >= a && r->position <= b;
}

// The listing.
namespace {

void put(std::string& b, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void put(std::string& b, const char* fmt, ...) {
  char tmp[512];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(tmp, sizeof tmp, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if ((size_t)n < sizeof tmp) {
    b += tmp;
    return;
  }
  std::string big((size_t)n + 1, '\0');
  // The first vsnprintf used up the argument list, so it is started again for the second pass.
  va_start(ap, fmt);
  vsnprintf(&big[0], big.size(), fmt, ap);
  va_end(ap);
  big.resize((size_t)n);
  b += big;
}

// " name(value)" padded so that name and value fill 22 characters.
void put_valued(std::string& b, const char* name, const char* value) {
  b += ' ';
  b += name;
  b += value;
  size_t n = strlen(name) + strlen(value);
  if (n < 22) b.append(22 - n, ' ');
}

const char* var_name(uint32_t dict) {
  HilVariable* v = hilVar(dict);
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}

// A relation is built from the operator and its two operands: variable N, OP_GT and the immediate
// 5 print as N.GT.5. An operator outside the table is reported and the element stays empty.
void put_element(std::string& b, const OPT_KEYWORD* k, uint32_t e) {
  switch (k->list_kind) {
    case OL_VARIABLES: b += var_name(e); break;
    case OL_RELATIONS: {
      HilText* t = hilText(e);
      if (!t) break;
      static const struct { uint32_t op; const char* text; } ops[] = {
          {OP_EQ, ".EQ."}, {OP_NE, ".NE."}, {OP_LT, ".LT."}, {OP_GT, ".GT."}, {OP_LE, ".LE."}, {OP_GE, ".GE."}};
      const char* op = nullptr;
      for (auto& o : ops)
        if (o.op == t->OpCode) op = o.text;
      if (!op) {
        INTERNAL_CHECK_REPORT("Unexpected op in assume rel text");
        break;
      }
      HilText* l = hilText(hilTxOpnds(t)[0]);
      HilText* r = hilText(hilTxOpnds(t)[1]);
      if (l) b += var_name(hilTxOpnds(l)[0]);
      b += op;
      if (r && r->OpCode == OP_IMMEDIATE)
        put(b, "%d", (int32_t)hilTxOpnds(r)[0]);
      else if (r)
        b += var_name(hilTxOpnds(r)[0]);
      break;
    }
    case OL_TEXTS: {
      const char* n = hilName(e);
      b += n ? n : "";
      break;
    }
    default: put(b, "%d", (int32_t)e); break;
  }
}

}  // namespace

void OptionGroupsList(HilStmtId stmt, int full, std::string& b) {
  if (stmt) fresh(stmt);
  else if (!opt_heads || opt_state == 0) OptionsUpdate(0, 0);
  for (int g = OPT_FIRST_LISTED; g != 999 && g < OPT_GROUPS; g = opt_groups[g].next) {
    const OPT_GROUP& grp = opt_groups[g];
    if (grp.full_only && !full) continue;
    put(b, "\n          == %c%s Group ==       ", grp.name[0] - 'a' + 'A', grp.name + 1);
    // Three entries fill a line, and starting at 3 forces a line break before the first one.
    int count = 3;
    for (const OPT_KEYWORD* k = grp.keywords; k->type != OT_END; ++k) {
      if (k->type == OT_CHOICEVAL) continue;
      OptVal_* r = OptionFindRecord(k->number, stmt);
      if (k->type == OT_FLAG && !r->flag) continue;
      if (count > 2) {
        b += "\n         ";
        count = 0;
      }
      char value[64];
      switch (k->type) {
        case OT_BOOL:
          if (r->flag) put(b, " %-22s", k->name);
          else put(b, " no%-20s", k->name);
          break;
        case OT_FLAG: put(b, " %-22s", k->name); break;
        case OT_CHOICE:
          put(b, " %-22s", r->flag < k->choice_count ? k->choice_names[r->flag] : "");
          break;
        case OT_INT:
          snprintf(value, sizeof value, "(%d)", r->value);
          put_valued(b, k->name, value);
          break;
        case OT_REAL:
          snprintf(value, sizeof value, "(%.2f)", r->real());
          put_valued(b, k->name, value);
          break;
        case OT_LIST:
        case OT_LISTINV: {
          std::string on = k->type == OT_LIST ? k->name : std::string("no") + k->name;
          std::string off = k->type == OT_LIST ? std::string("no") + k->name : k->name;
          OptIndexList* list = nullptr;
          // OptionIndices reports keywords outside 144 to 153, so others fall back on the flag and
          // print without a list.
          int flag = k->number >= 144 && k->number <= 153 ? OptionIndices(k->number, stmt, &list) : r->flag;
          if (!flag) {
            put(b, " %-22s", off.c_str());
          } else if (!list) {
            put(b, " %-22s", on.c_str());
          } else {
            // A list takes two columns, one counted here and one at the end of the loop, so it may
            // start only in the first two.
            if (count > 1) {
              b += "\n     ";
              count = 0;
            }
            ++count;
            put(b, " %s(", on.c_str());
            for (uint32_t i = 1; i <= list[0]; ++i) {
              if (i > 1) b += ',';
              put_element(b, k, list[i]);
            }
            b += ')';
          }
          break;
        }
        case OT_BOOLINT:
          if (r->flag) {
            snprintf(value, sizeof value, "(%d)", r->value);
            put_valued(b, k->name, value);
          } else {
            put(b, " no%-20s", k->name);
          }
          break;
        case OT_BOOLINDEX:
          if (r->flag && r->value) {
            if (count > 1) {
              b += "\n     ";
              count = 0;
            }
            ++count;
            const char* n = hilName((uint32_t)r->value);
            put(b, " %s(%s)", k->name, n ? n : "");
          } else if (r->flag) {
            put(b, " %-22s", k->name);
          } else {
            put(b, " no%-20s", k->name);
          }
          break;
        default: break;  // the barrier: nothing, but the column advances
      }
      ++count;
    }
  }
  b += "\n";
}

// Euclid's algorithm on the magnitudes: for -12 and 18 the pairs run (12, 18), (18, 12), (12, 6),
// (6, 0), giving 6. If one argument is 0, the result is the magnitude of the other.
int32_t gcd(int32_t a, int32_t b) {
  if (a == 0 && b == 0) return 0;
  // Unsigned magnitudes: the most negative integer has no positive
  // counterpart; its gcd with 0 wraps back to that value.
  uint32_t x = a < 0 ? 0u - (uint32_t)a : (uint32_t)a;
  uint32_t y = b < 0 ? 0u - (uint32_t)b : (uint32_t)b;
  while (y) {
    uint32_t t = x % y;
    x = y;
    y = t;
  }
  return (int32_t)x;
}
