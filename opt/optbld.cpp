// The walk that numbers the statements of the current unit and applies its
// optimizer directives: each directive's records join the change chains of
// their keywords, and the block structure decides where each change ends.
#include <cstring>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "opt/msg.h"
#include "opt/optint.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// One open level of the block structure.
struct blklvlstk_ {
  int32_t position;
  int32_t cls;
  OptVal_* block_list;  // copies of "block" records, reset after the level's next statement
  OptVal_* set_list;    // records set at this level, undone when it closes
  OptVal_* first_list;  // "first" records made one level up, closed when this level opens
};

// One open inline bracket. The top one's var_map is handed to the directive parser, so directives
// in inlined code are read with that map.
struct inlinestk_ {
  inlinestk_* below;
  uint32_t var_map;
};

// Indexed by depth, with entry 0 below the procedures. Growing it moves the storage, so a
// reference from level() must not be kept across grow_levels.
std::vector<blklvlstk_> levels;
int depth = 0;
// The position given to statements and stamped into change records. It only rises during a walk,
// which keeps each keyword's chain in ascending order.
int32_t pos = 1;
// Together with have_line this outlasts a call of optbld and is cleared by opt_clear_walk_memory.
uint32_t last_line = 0;
bool have_line = false;
// Stays at -1 outside loops, so an outermost loop has level 0.
int32_t loop_level = -1;
// The loop opened most recently. It is not put back when a loop closes, and is stored with print
// directives.
uint32_t last_loop = 0;
inlinestk_* inlines = nullptr;
// The last record of each keyword's chain while the chains are built.
OptVal_* tails[OPTKW_COUNT];
std::vector<uint32_t> ipa_pragmas;  // newest first
std::vector<uint32_t> path_procs;

enum {
  CL_DIRECTIVE = 0, CL_DATA = 1, CL_DECLARE = 2, CL_BLOCKDATA = 3, CL_BLOCK = 4, CL_SIMPLE = 5,
  CL_EXIT = 6, CL_LOOP = 7, CL_NONE = 8, CL_PROGRAM = 9, CL_END = 10, CL_ENTRY = 11, CL_PROC = 12,
  CL_START_INLINE = 13, CL_END_INLINE = 14,
};

// Decides whether a statement opens a level. Both pre and post call it, and they must agree on the
// class or the depth drifts.
int classify(uint32_t s) {
  HilStmt* st = hilStmt(s);
  if (!st) return CL_NONE;
  switch (st->STMT_KIND) {
    case STMT_KIND_BLOCK: return CL_BLOCK;
    case STMT_KIND_DATA: return CL_DATA;
    case STMT_KIND_DECLARE: return CL_DECLARE;
    case STMT_KIND_ENTER:
      switch (st->SRC_KIND) {
        case SRC_KIND_F_BLOCK_DATA: return CL_BLOCKDATA;
        case SRC_KIND_F_ENTRY: return CL_ENTRY;
        case SRC_KIND_C_FUNCTION_DEFINITION:
        case SRC_KIND_F_FUNCTION:
        case SRC_KIND_F_MODULE:
        case SRC_KIND_F_PROGRAM:
        case SRC_KIND_F_SUBROUTINE: return CL_PROGRAM;
        default: return CL_ENTRY;  // an entry of another source kind: opens and closes at once
      }
    case STMT_KIND_EVAL: return CL_SIMPLE;
    case STMT_KIND_EXIT:
      return st->SRC_KIND == SRC_KIND_C_PEND || st->SRC_KIND == SRC_KIND_F_END ? CL_END : CL_EXIT;
    case STMT_KIND_FLOW:
      // Structured flow encloses other statements and counts as a block; other flow is a simple
      // statement.
      return reinterpret_cast<HilFlowStmt*>(st)->Flags & HF_IS_STRUCTURED ? CL_BLOCK : CL_SIMPLE;
    case STMT_KIND_IO:
    case STMT_KIND_LABEL: return CL_NONE;
    case STMT_KIND_LOOP: return CL_LOOP;
    case STMT_KIND_NULL: return CL_SIMPLE;
    case STMT_KIND_PRAGMA: {
      uint8_t kind = reinterpret_cast<HilPragmaStmt*>(st)->PRAGMA_KIND;
      if (kind == PRAGMA_KIND_START_INLINE || kind == PRAGMA_KIND_DID_CLONE || kind == PRAGMA_KIND_DID_ICP)
        ipa_pragmas.insert(ipa_pragmas.begin(), s);
      if (kind == PRAGMA_KIND_DIRECTIVE) return CL_DIRECTIVE;
      if (kind == PRAGMA_KIND_START_INLINE) return CL_START_INLINE;
      if (kind == PRAGMA_KIND_END_INLINE) return CL_END_INLINE;
      return CL_NONE;
    }
    default: return -1;
  }
}

blklvlstk_& level() { return levels[(size_t)depth]; }

// Keeps spare entries above the current depth, since a "first" directive writes to the level above
// before it is opened.
void grow_levels() {
  if ((size_t)depth + 10 >= levels.size()) levels.resize(levels.size() + 50, blklvlstk_{});
}

// The head is a keyword's starting record and the fallback when nothing has been changed. Numbers
// out of range use slot 0.
OptVal_* head(int32_t k) { return &opt_heads[k < 0 || k >= OPTKW_COUNT ? 0 : k]; }
OptVal_* chain_last(int32_t k) { return tails[k] ? tails[k] : head(k); }
// The keyword's record in force at the end of the chain so far.
OptVal_* current(int32_t k) {
  // A closing record is not in force itself; its restore names the record whose value applies
  // again.
  OptVal_* last = chain_last(k);
  if (last->in_force || !last->restore) return last;
  return last->restore;
}
// An extent of 0 rules out records no directive has made, and the block level ties the record to
// the current depth. Callers must therefore have depth at the level they are undoing.
bool made_here(OptVal_* r) { return r && r->extent != 0 && r->block_level == depth; }

int32_t id(const OptVal_* r) { return r ? (int32_t)(((uintptr_t)r >> 3) & 0x7fffffff) : 0; }

// Stamps the record with the current position and levels and appends it to its chain. When a
// change is to start after a statement, pos must be advanced before this call.
void add(OptVal_* r) {
  int32_t k = r->keyword;
  OptVal_* last = chain_last(k);
  r->position = pos;
  r->block_level = (uint8_t)depth;
  r->loop_level = loop_level;
  r->prev = last;
  r->next = nullptr;
  last->next = r;
  tails[k] = r;
  if (opt_trace())
    listing_printf("stno=%d blvl=%d llvl=%d prv=%d kw=%d prvopen=%d ext=%d\n", pos, depth, loop_level, id(last), k,
                   id(r->restore), r->extent);
}

OptVal_* copies(OptVal_* list) {
  OptVal_* first = nullptr;
  OptVal_** at = &first;
  for (OptVal_* r = list; r; r = r->link) {
    *at = opt_copy_record(r);
    at = &(*at)->link;
  }
  return first;
}

// Puts list in front of *into.
void prepend(OptVal_* list, OptVal_** into) {
  // The nodes themselves are spliced through link, so a list that is needed in two places has to
  // be copied first.
  if (!list) return;
  OptVal_* end = list;
  while (end->link) end = end->link;
  end->link = *into;
  *into = list;
}

void set_records(OptVal_* list) {
  for (OptVal_* r = list; r; r = r->link) {
    r->extent = EXT_SET;
    r->in_force = 1;
    // Taken before add, which would make r itself the keyword's last record.
    r->restore = current(r->keyword);
    add(r);
  }
  prepend(list, &level().set_list);
}

// Closes the keyword's current record and the ones before it of the same
// position (one directive's changes); the oldest one closed.
OptVal_* close_current(int32_t k) {
  OptVal_* cur = current(k);
  if (cur == head(k)) return nullptr;
  cur->in_force = 0;
  OptVal_* oldest = cur;
  // If one directive at position 12 sets a keyword twice, both records have position 12 and are
  // closed together, so the value from before the directive comes back, not the first of the two.
  while (oldest->restore && oldest->restore != head(k) && oldest->restore->position == cur->position) {
    oldest = oldest->restore;
    oldest->in_force = 0;
  }
  return oldest;
}

// Resets the records of a list; with `dangling` a record with nothing to
// reset at this level stops the list with a failure.
bool reset_records(OptVal_* list, bool dangling) {
  for (OptVal_* r = list; r; r = r->link) {
    // Records of this keyword get no closing record in this or the other undo steps.
    if (r->keyword == OPTKW_trans_fusebarrier) continue;
    r->extent = EXT_RESET;
    OptVal_* cur = current(r->keyword);
    // Only a change made at this depth can be reset; one inherited from an enclosing level stays
    // in force.
    if (cur != head(r->keyword) && made_here(cur)) {
      OptVal_* oldest = close_current(r->keyword);
      r->restore = oldest ? oldest->restore : nullptr;
      r->in_force = 0;
      add(r);
    } else if (dangling) {
      // Records handled earlier in the list have already been reset by then and stay so.
      return false;
    }
  }
  return true;
}

void resetall_record(OptVal_* r) {
  int32_t k = r->keyword;
  OptVal_* cur = current(k);
  if (cur != head(k) && made_here(cur)) {
    OptVal_* x = cur;
    // Goes back through every change made at this level, where close_current stops after one
    // directive. What remains is the value the level started with.
    while (x && x != head(k) && made_here(x)) {
      x->in_force = 0;
      x = x->restore;
    }
    r->restore = x;
  } else {
    r->restore = nullptr;
  }
  r->extent = EXT_RESET;
  r->in_force = 0;
  add(r);
}

void close_first_list(blklvlstk_& l) {
  if (!l.first_list) return;
  // The opening statement has already been numbered, so the closing records land one position
  // after it: the statement is still covered by "first", its contents are not.
  ++pos;
  OptVal_* list = l.first_list;
  l.first_list = nullptr;
  for (OptVal_* r = list; r; r = r->link) {
    if (r->keyword == OPTKW_trans_fusebarrier) continue;
    r->extent = EXT_ENDFIRST;
    OptVal_* oldest = close_current(r->keyword);
    r->restore = oldest ? oldest->restore : nullptr;
    r->in_force = 0;
    add(r);
  }
}

// Must run while depth is still that of the closing level, because made_here compares against it.
void undo_set_list(blklvlstk_& l) {
  if (!l.set_list) return;
  ++pos;
  OptVal_* list = l.set_list;
  l.set_list = nullptr;
  for (OptVal_* r = list; r; r = r->link) {
    if (r->keyword == OPTKW_trans_fusebarrier) continue;
    // A reset inside the level may have closed the change already, and a keyword set twice is
    // finished by its first pass.
    if (!made_here(current(r->keyword))) continue;
    // The listed record is itself on the keyword's chain, so the closing record has to be a copy.
    OptVal_* c = opt_copy_record(r);
    resetall_record(c);
  }
}

// Runs after depth has returned to the level that holds the directive. The listed records are
// copies that were not put on a chain, so they can serve as the closing records themselves.
void reset_block_list(blklvlstk_& l) {
  if (!l.block_list) return;
  ++pos;
  OptVal_* list = l.block_list;
  l.block_list = nullptr;
  reset_records(list, false);
}

void open_level(int cls) {
  ++depth;
  grow_levels();
  blklvlstk_& l = level();
  l.position = pos;
  l.cls = cls;
  l.block_list = nullptr;
  l.set_list = nullptr;
  // first_list is not cleared above, because the directive one level down left it here for this
  // call.
  close_first_list(l);
}

const char* directive_text(uint32_t s) {
  auto* p = reinterpret_cast<HilPragmaStmt*>(hilStmt(s));
  // The specs are pairs: a keyword in the low byte of the first word, then its value.
  uint32_t* specs = hilTail(p);
  for (uint32_t i = 0; i < p->NbrOfPragmaSpecs; ++i)
    if ((specs[2 * i] & 0xff) == PRAGMA_KEYWORD_STRING) return hilName(specs[2 * i + 1]);
  return nullptr;
}

void apply_directive(uint32_t s) {
  const char* text = directive_text(s);
  if (opt_trace()) listing_printf("Dir at stmtindex %d, \n     %s\n", s, text ? text : "");
  OptParseResult res;
  if (!opt_parse_directive(text, inlines ? inlines->var_map : 0, &res)) {
    MsgIssue(res.warning, HilStmtId(s), opt_trace());
    return;
  }
  if (res.extent == EXT_PRINT) {
    // Print directives change no option. They are noted with the last loop seen, and those beyond
    // OPT_PRINT_MAX are dropped.
    if (opt_print_count < OPT_PRINT_MAX) opt_print_list[opt_print_count++] = {s, last_loop};
    return;
  }
  if (res.extent == EXT_INLINE || !res.records) return;
  OptVal_* list = res.records;
  switch (res.extent) {
    case EXT_SET: set_records(list); break;
    case EXT_BLOCK:
      // Copied before set_records, which splices the originals into the set list; a copy made
      // afterwards would pick up the older records behind them.
      prepend(copies(list), &level().block_list);
      set_records(list);
      break;
    case EXT_FIRST:
      grow_levels();
      // Filed one level up, where open_level finds it when the next statement opens that level.
      prepend(copies(list), &levels[(size_t)depth + 1].first_list);
      prepend(copies(list), &level().block_list);
      set_records(list);
      break;
    case EXT_RESET:
      if (!reset_records(list, true)) MsgIssue(1, HilStmtId(s), opt_trace());
      break;
    case EXT_RESETALL:
      for (OptVal_* r = list; r; r = r->link)
        if (r->keyword != OPTKW_trans_fusebarrier) resetall_record(r);
      break;
    default: INTERNAL_CHECK_REPORT("Unknown extent returned from optparse"); break;
  }
}

// The values of an inlined procedure from the copy of its option area.
struct InlineOpt {
  int32_t keyword, type, value, value2;
};

void open_inline(uint32_t s) {
  auto* p = reinterpret_cast<HilPragmaStmt*>(hilStmt(s));
  uint32_t* specs = hilTail(p);
  uint32_t var_map = 0, options = 0;
  for (uint32_t i = 0; i < p->NbrOfPragmaSpecs; ++i) {
    uint32_t kw = specs[2 * i] & 0xff;
    if (kw == PRAGMA_KEYWORD_VAR_MAP)
      var_map = specs[2 * i + 1];
    else if (kw == PRAGMA_KEYWORD_OPTIONS)
      options = specs[2 * i + 1];
    else
      INTERNAL_CHECK_REPORT("Invalid pragma keyword in pragma start inline");
  }
  if (!var_map || !options) {
    INTERNAL_CHECK_REPORT("Missing entries in pragma start inline");
    return;
  }
  HilDesc* vm = hilDesc(var_map);
  HilDesc* od = hilDesc(options);
  if (!vm || !od || vm->DESC_KIND != DESC_KIND_VAR_MAP || od->DESC_KIND != DESC_KIND_OPTIONS) {
    INTERNAL_CHECK_REPORT("Nonmatching Inlining bracket pragma kw & Desc Kind");
    return;
  }
  auto* e = static_cast<inlinestk_*>(QRL_CALLOC(sizeof(inlinestk_), 1, "struct inlinestk_"));
  e->below = inlines;
  e->var_map = var_map;
  inlines = e;
  // The inlined procedure's option area stands in for the unit's while
  // its values are read.
  const uint8_t* area = reinterpret_cast<const uint8_t*>(od) + sizeof(HilDesc);
  uint8_t saved[528];
  memcpy(saved, hilComP->UnitOptions, sizeof saved);
  // While the areas are swapped, opt_unit_value reads the inlined procedure's settings. The unit's
  // own area must be put back before leaving, so nothing between the two copies may return early.
  memcpy(hilComP->UnitOptions, area, sizeof saved);
  OptVal_* list = nullptr;
  OptVal_** at = &list;
  for (int32_t kw : opt_inline_kws) {
    const OPT_KEYWORD* k = OptKeywordRow(kw);
    if (!k) continue;
    OptVal_ v{};
    // The inlined value by the unit-level rule.
    opt_unit_value(k, &v);
    OptVal_* cur = current(kw);
    bool differs;
    switch (k->type) {
      case OT_BOOL:
      case OT_FLAG:
      case OT_CHOICE: differs = v.flag != cur->flag; break;
      case OT_INT: differs = v.value != cur->value; break;
      case OT_REAL: differs = v.real() != cur->real(); break;
      case OT_LIST:
      // A list in force counts as a difference even when the flags agree.
      case OT_LISTINV: differs = v.flag != cur->flag || cur->list; break;
      case OT_BOOLINT: differs = v.flag != cur->flag || v.value != cur->value; break;
      default:
        INTERNAL_CHECK_REPORT("Unexpected Option type in OpenInline");
        differs = false;
    }
    // Only changed values get a record, so a procedure inlined with equal options adds just the
    // bracket record below.
    if (!differs) continue;
    OptVal_* r = opt_new_record();
    r->keyword = kw;
    r->flag = v.flag;
    r->value = v.value;
    r->value2 = v.value2;
    *at = r;
    at = &r->link;
  }
  memcpy(hilComP->UnitOptions, saved, sizeof saved);
  ++pos;
  OptVal_* in = opt_new_record();
  in->keyword = OPTKW_asti_ininline;
  in->flag = 1;
  in->value = (int32_t)s;
  *at = in;
  // The copies go to the outer level, so close_inline can undo the changes once it has stepped
  // back there.
  prepend(copies(list), &level().block_list);
  set_records(list);
  open_level(CL_START_INLINE);
}

void close_inline() {
  // Steps back first, because the inlined options were set at the outer depth and only records of
  // the current depth are reset.
  if (depth > 0) --depth;
  reset_block_list(level());
  if (inlines) inlines = inlines->below;
}

int pre(HilStmtId sid) {
  uint32_t s = sid.raw();
  grow_levels();
  int cls = classify(s);
  if (cls == CL_DIRECTIVE) {
    ++pos;
  } else if (StmtLoc* loc = hilStmtLocs() ? &hilStmtLocs()[s] : nullptr) {
    if (!have_line || loc->From.Line != last_line) {
      ++pos;
      last_line = loc->From.Line;
      have_line = true;
    }
  }
  // Must come before the class is handled, since applying a directive or opening a level can
  // advance pos beyond this statement.
  opt_set_isn(s, pos);
  switch (cls) {
    case CL_DIRECTIVE: apply_directive(s); break;
    case CL_START_INLINE: open_inline(s); break;
    case CL_END_INLINE: close_inline(); break;
    case CL_LOOP:
      ++loop_level;
      last_loop = s;
      open_level(cls);
      break;
    case CL_DATA:
    case CL_DECLARE:
    case CL_BLOCKDATA:
    case CL_BLOCK:
    case CL_SIMPLE:
    case CL_EXIT:
    case CL_END:
      open_level(cls);
      break;
    case CL_ENTRY:
      open_level(cls);
      // An entry encloses no statements, so its level closes here and post does nothing for it.
      // Opening it still ends a pending "first", and closing it ends a pending "block".
      --depth;
      reset_block_list(level());
      break;
    case CL_NONE: break;
    case CL_PROGRAM: INTERNAL_CHECK_REPORT("Directivestmt walk should not see pgm begin"); break;
    default: INTERNAL_CHECK_REPORT("Unknown optctl assigned source type"); break;
  }
  return 0;
}

int post(HilStmtId sid) {
  int cls = classify(sid.raw());
  switch (cls) {
    case CL_DATA:
    case CL_DECLARE:
    case CL_BLOCKDATA:
    case CL_BLOCK:
    case CL_SIMPLE:
    case CL_EXIT:
    case CL_LOOP:
    case CL_END:
      // Undoes the inner level's own changes while depth still points at it, and only then steps
      // out to end the "block" changes that covered this statement.
      undo_set_list(level());
      if (depth > 0) --depth;
      if (cls == CL_LOOP) --loop_level;
      reset_block_list(level());
      break;
    case CL_DIRECTIVE:
    case CL_NONE:
    case CL_ENTRY:
    case CL_PROGRAM:
    case CL_START_INLINE:
    case CL_END_INLINE: break;
    default: INTERNAL_CHECK_REPORT("Unknown optctl assigned source type"); break;
  }
  return 0;
}

// One procedure on the way from the outermost one to the one being walked. The walked and children
// marks let a procedure be revisited after its children without repeating either step.
struct Path_ {
  uint32_t enter;
  uint32_t first_body;
  int walked;
  int children;
  uint32_t name;
};

bool push_proc(std::vector<Path_>& path, uint32_t enter) {
  auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(enter));
  // An index that does not lead to an enter statement is reported and pushes nothing, and the
  // caller then stops.
  if (!e || e->h.STMT_KIND != STMT_KIND_ENTER) {
    INTERNAL_CHECK_REPORT("First Stmt Not Enter");
    return false;
  }
  path.push_back({enter, e->h.StNext, 0, 0, e->Name});
  return true;
}

// Walks one procedure's statements at a level of its own, which ends with
// the procedure: a "set" at its top level does not reach the next one.
void walk_procedure(Path_& p) {
  // The enter statement is numbered here, because the walk starts with the statement after it.
  opt_set_isn(p.enter, ++pos);
  open_level(CL_PROC);
  int proc_depth = depth;
  if (p.first_body) {
    uint32_t h = p.first_body;
    StmtWalk(&h, HilStmtId(0), pre, post);
  }
  // Levels the walk left open are abandoned, so the undo below applies to the procedure's own
  // level.
  depth = proc_depth;
  undo_set_list(level());
  reset_block_list(level());
  levels[(size_t)depth].first_list = nullptr;
  --depth;
}

}  // namespace

void opt_set_isn(uint32_t s, int32_t isn) {
  // Ignores statement 0 and indexes beyond the statement table.
  if (!hilStmtLocs() || s == 0 || s > (uint32_t)hilComP->Tables[HIL_TABLE_ST].MaxIndex) return;
  hilStmtLocs()[s].Isn = (uint32_t)isn;
}

// optbld does not reset these itself, so without this call a new walk whose first line equals the
// last one seen would not advance for it.
void opt_clear_walk_memory() {
  have_line = false;
  last_line = 0;
  last_loop = 0;
}

void opt_clear_ipa_pragmas() { ipa_pragmas.clear(); }

void opt_issue_ipa_pragmas() {
  for (uint32_t s : ipa_pragmas) {
    auto* p = reinterpret_cast<HilPragmaStmt*>(hilStmt(s));
    if (!p) continue;
    uint32_t* specs = hilTail(p);
    const char* caller = "";
    const char* callee = "";
    const char* icp = "";
    for (uint32_t i = 0; i < p->NbrOfPragmaSpecs; ++i) {
      uint32_t kw = specs[2 * i] & 0xff;
      const char* n = hilName(specs[2 * i + 1]);
      // A missing name becomes an empty string, since the names are passed on as message
      // arguments.
      if (kw == PRAGMA_KEYWORD_CALLER) caller = n ? n : "";
      else if (kw == PRAGMA_KEYWORD_CALLEE) callee = n ? n : "";
      else if (kw == PRAGMA_KEYWORD_ICP_VAR) icp = n ? n : "";
      else if (kw != PRAGMA_KEYWORD_VAR_MAP && kw != PRAGMA_KEYWORD_OPTIONS)
        INTERNAL_CHECK_REPORT("Invalid keyword in ipa-added pragma");
    }
    // The arguments after trace are read through the catalogue row's format, so their order and
    // number must match rows 43, 44 and 42.
    if (p->PRAGMA_KIND == PRAGMA_KIND_START_INLINE) MsgIssue(43, HilStmtId(s), opt_trace(), caller, callee);
    else if (p->PRAGMA_KIND == PRAGMA_KIND_DID_CLONE) MsgIssue(44, HilStmtId(s), opt_trace(), caller, callee);
    else if (p->PRAGMA_KIND == PRAGMA_KIND_DID_ICP) MsgIssue(42, HilStmtId(s), opt_trace(), icp);
  }
}

// Builds the chains for a unit by visiting the procedures parent first, then children, then
// siblings. For a main procedure with children A and B the path is main, then main and A, then
// main and B. The chains continue across procedures, while changes made inside one are undone at
// its end.
void optbld() {
  pos = 1;
  loop_level = -1;
  inlines = nullptr;
  depth = 0;
  levels.assign(50, blklvlstk_{});
  // With no tails, each chain grows from its head again.
  memset(tails, 0, sizeof tails);
  if (!hilStmtLocs()) {
    INTERNAL_CHECK_REPORT("Entry to optbld, StmtLoc tbl null");
    return;
  }
  std::vector<Path_> path;
  int first = 1;
  if (!push_proc(path, hilComP->FirstStmt)) return;
  while (!path.empty()) {
    Path_& p = path.back();
    if (!p.walked) {
      p.walked = 1;
      path_procs.clear();
      // Lists the enclosing procedures outermost first. The pointer is published again each time
      // because refilling the vector may move it.
      for (const Path_& q : path) path_procs.push_back(q.name);
      opt_path_procs = path_procs.data();
      opt_path_count = (int32_t)path_procs.size();
      walk_procedure(p);
      // Leaves a gap so that the end lies beyond the procedure's own positions: if the walk stops
      // at 40, the end is 540 and the next enter statement gets 541.
      pos += 500;
      MsgRegisterProc(first, HilDictId(p.name), pos);
      first = 0;
    }
    Path_& q = path.back();
    auto* e = reinterpret_cast<HilEnterStmt*>(hilStmt(q.enter));
    // Siblings follow once the children are done or there are none. The finished procedure is
    // popped first, so a sibling does not appear to be nested in it.
    if (q.children || !e->ChildProc) {
      if (e->SiblingProc) {
        uint32_t sib = e->SiblingProc;
        path.pop_back();
        if (!push_proc(path, sib)) break;
      } else {
        path.pop_back();
      }
    } else {
      // Set before the push, which may move the vector and leave q dangling.
      q.children = 1;
      if (!push_proc(path, e->ChildProc)) break;
    }
  }
  // The path applies only during the walk, so later code sees no current procedure.
  opt_path_procs = nullptr;
  opt_path_count = 0;
  for (int k = 0; k < OPTKW_COUNT; ++k) opt_heads[k].last = nullptr;
}
