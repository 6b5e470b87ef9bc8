// The Fortran printer: the program-unit frame, the output lines and their
// 72-column continuation lines, names, the unit header and the
// declarations.
//
// State (one instance for the run, `hilfor`): put_program_unit and
// put_stmt_trace start a print (the in-I/O-list flag, the table snapshot,
// the lines, the print's own renamings); put_declarations sets the _loc
// flags; the indentation runs on between units.  hilfor_reset puts it all
// back to the start.
#include "hil/hilfor.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilfile.h"
#include "hil/hilforint.h"
#include "hil/hilopts.h"
#include "support/interr.h"
#include "support/trace.h"

// One print is in progress at a time and lives here. The put_ functions append to `line`, end_line
// hands it to split_line, which adds finished pieces to `lines`, and put_program_unit writes
// `lines` out at the end. A start_print in the middle of a print discards what has been gathered.
HilforState hilfor;

namespace {
// Fixed-form Fortran takes statement text only up to column 72, so split_line moves the rest to
// continuation lines.
constexpr int kLastColumn = 72;

// hilfornames.def is included twice, each time with one of the two macros empty, so prefixes and
// entries can share one file yet land in separate arrays.
const char* const kIOPrefixes[] = {
#define HILFOR_IO_PREFIX(p) p,
#define HILFOR_IO_ENTRY(e)
#include "hil/hilfornames.def"
#undef HILFOR_IO_PREFIX
#undef HILFOR_IO_ENTRY
};
const char* const kIOEntries[] = {
#define HILFOR_IO_PREFIX(p)
#define HILFOR_IO_ENTRY(e) e,
#include "hil/hilfornames.def"
#undef HILFOR_IO_PREFIX
#undef HILFOR_IO_ENTRY
};

// Sets up the fields that belong to a single print. The indentation is left alone because it runs
// on from one unit to the next.
void start_print(FILE* out) {
  hilfor.out = out;
  hilfor.in_io_list = false;
  // NextIndex is one past the last entry, so `last` is the highest index in use at this moment.
  // Loops bounded by it do not visit entries added to a table during the print, and an empty table
  // whose NextIndex is 1 gives 0.
  for (int t = 0; t < (int)HIL_TABLE_LAST; ++t) hilfor.last[t] = (uint32_t)(hilComP->Tables[t].NextIndex - 1);
  hilfor.lines.clear();
  hilfor.line.clear();
  hilfor.renamed.clear();
  // The counter is a copy, so making new names advances only this print's value.
  hilfor.counter = hilAux()->UniqueNameCounter;
  hilfor.transfer_open = false;
  hilfor.items.clear();
}

// The kind is checked before the cast, so a null result covers both a missing entry and one that
// is not a variable. Callers that use the result without a test rely on having checked d already.
HilVariable* var_entry(uint32_t d) {
  HilDict* e = hilDict(d);
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}

// With `lower` set, one leading '#' is dropped and A to Z become small letters, whatever the
// locale: "#BLNK_COM" gives "blnk_com".
void write_name(const char* name, bool lower) {
  if (lower && *name == '#') ++name;
  for (; *name; ++name) {
    char c = *name;
    if (lower && c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    put_char(c);
  }
}

// The variable that prints under `name` (a name this print gave, or a
// stored name that this print has not replaced); 0 for none.
uint32_t find_printed_var(const std::string& name) {
  // Names made by this print exist only in this list, not in the unit's dictionary, so they must
  // be searched here first.
  for (auto& r : hilfor.renamed)
    if (r.second == name) return r.first;
  HilDictId w = hilFindVar(name.c_str());
  if (!w) return 0;
  // The hash finds the latest entry of the name: one renamed by this print
  // no longer answers to it, so look for another of the name.
  bool renamed = false;
  for (auto& r : hilfor.renamed)
    if (r.first == w.raw()) renamed = true;
  if (!renamed) return w.raw();
  // The walk covers the dictionary as it stands now, not the snapshot in `last`. It stops at 1, so
  // the unsigned index does not wrap below 0.
  uint32_t n = (uint32_t)(hilComP->Tables[HIL_TABLE_DI].NextIndex - 1);
  for (uint32_t d = n; d >= 1; --d) {
    HilVariable* v = var_entry(d);
    if (!v || !hilName(v->Name) || name != hilName(v->Name)) continue;
    bool gone = false;
    for (auto& r : hilfor.renamed)
      if (r.first == d) gone = true;
    if (!gone) return d;
  }
  // Each holder of the name has been renamed by this print, so the name counts as free again.
  return 0;
}

// Writes the type and a closing blank; the caller adds the name. A character type also gets its
// length, "*(*)" for an assumed size, otherwise '*' and the CharLength expression.
void type_line_head(HilVariable* v) {
  put_str(type_name(v->h.DictType));
  if (v->h.DictType == DT_FORTRAN_CHARACTER) {
    put_char('*');
    if (v->Flags & HV_IsAssumedSizeChar)
      put_str("(*)");
    else
      put_expr(v->CharLength);
  }
  put_char(' ');
}

// Adds a separate save line after the declaration, for static variables only. d must be a
// variable, as its entry is used unchecked.
void save_line(uint32_t d) {
  HilVariable* v = var_entry(d);
  if (v->CLASS != CLASS_STATIC) return;
  begin_line();
  put_str("save ");
  put_dict(d);
  end_line();
}

// Holds only while the f77stdio option is on; the declaration steps then leave such names out. d
// must be a variable.
bool io_named(uint32_t d) {
  if (!f77stdio()) return false;
  const char* name = hilName(var_entry(d)->Name);
  return name && is_io_name(name);
}

// The members of an aggregate in member order.
std::vector<uint32_t> members_of(uint32_t d) {
  std::vector<uint32_t> out;
  HilVariable* v = var_entry(d);
  // In an aggregate CharLength holds the index of the first member, whereas in a character
  // variable it is the length expression.
  uint32_t m = v ? v->CharLength : 0;
  // The size limit ends a chain of Next links that loops back on itself: with 10 dictionary
  // entries the loop stops after 11 members at the latest.
  while (m && out.size() <= (size_t)hilfor.last[HIL_TABLE_DI]) {
    HilVariable* mv = var_entry(m);
    if (!mv) break;
    out.push_back(m);
    m = mv->Next;
  }
  return out;
}

HilProcDesc* proc_desc(uint32_t d) { return reinterpret_cast<HilProcDesc*>(var_desc(d, DESC_KIND_PROCEDURE)); }
}  // namespace

// Gives the descriptor only if it has the wanted kind, so callers may cast the result to that
// kind's struct after a null test.
HilDesc* var_desc(uint32_t d, uint32_t kind) {
  HilVariable* v = var_entry(d);
  if (!v || !v->Descriptor) return nullptr;
  HilDesc* desc = hilDesc(v->Descriptor);
  return desc && desc->DESC_KIND == kind ? desc : nullptr;
}

bool f77stdio() { return hilfor_f77stdio(hilComP); }

HilforFlags hilfor_unit_flags(const HILCOM* unit) {
  return {hil_opt_bit(unit, hilopt::asti_hilfor0), hil_opt_bit(unit, hilopt::asti_hilfor1),
          hil_opt_bit(unit, hilopt::asti_hilfor2), hil_opt_bit(unit, hilopt::asti_hilfor3)};
}

bool hilfor_f77stdio(const HILCOM* unit) { return hil_opt_bit(unit, hilopt::asti_f77stdio); }

void hilfor_reset() {
  hilfor.lines.clear();
  hilfor.lines.shrink_to_fit();
  hilfor.line.clear();
  hilfor.line.shrink_to_fit();
  hilfor.items.clear();
  hilfor.collected.clear();
  hilfor.renamed.clear();
  // Assigning a fresh state also resets what start_print does not touch, such as the indentation.
  hilfor = HilforState();
}

// Callers follow this with their own return, continue or fallback value, so they stay in a defined
// state if the report comes back. A new caller should do likewise.
void hilfor_abandon(const char* text) {
  internal_check_report("hilfor", __LINE__, "hilfor:  compilation abandoned - %s\n", text);
}

void hilfor_capacity(const char* text) {
  internal_check_report("hilfor", __LINE__, "hilfor:  capacity limit exceeded: %s\n", text);
}

// The order matters: put_unit_header sets unit_name, which the declaration steps use to leave the
// unit itself out, and it returns the statement where put_stmt_list starts. Lines are held back
// until the end, while the source dump and the quit message go straight to `out`.
int put_program_unit(FILE* out, int dump, int dump_arg, int quit, int) {
  start_print(out);
  if (dump) {
    hilsrc(out, dump_arg);
    if (quit) {
      fputs("hilfor quitting after source dump\n", out);
      fflush(out);
      return HILFOR_QUIT;
    }
  }
  begin_line();
  // The assignment replaces the tab and indentation from begin_line, so the directive starts in
  // column 1.
  hilfor.line = "@process charlen(4096), flag(i,i)";
  end_line();
  uint32_t next = put_unit_header(hilComP->FirstStmt, 0);
  put_declarations();
  put_stmt_list(next);
  // put_declarations clears loc_needed, so a true value here comes from printing the statements.
  // The helper is a program unit of its own, where the name loc still means the intrinsic even if
  // the printed unit has a variable called loc.
  if (hilfor.loc_needed) {
    for (const char* text : {"function _loc(arg)", "integer _loc", "integer arg", "_loc=loc(arg)", "return", "end"}) {
      begin_line();
      put_str(text);
      end_line();
    }
  }
  for (const std::string& l : hilfor.lines) fprintf(out, "%s\n", l.c_str());
  hilfor.lines.clear();
  hilfor.renamed.clear();
  return HILFOR_DONE;
}

// Prints one statement into the buffer and lists only its first output line, so a continued
// statement appears cut at the column limit. The leading tab becomes a blank.
void put_stmt_trace(HilStmtId s) {
  start_print(nullptr);
  put_stmt(s.raw());
  if (!hilfor.lines.empty()) {
    std::string first = hilfor.lines.front();
    if (!first.empty()) first[0] = ' ';
    listing_printf("%s\n", first.c_str());
  }
  hilfor.lines.clear();
  hilfor.renamed.clear();
}

// Lines.

void begin_line() {
  hilfor.line.assign(1, '\t');
  hilfor.line.append((size_t)(hilfor.indent > 0 ? hilfor.indent : 0), ' ');
}

void end_line() {
  const std::string& text = hilfor.line;
  size_t i = 0;
  while (i < text.size() && isspace((unsigned char)text[i])) ++i;
  // Blank lines and a bare "continue" in either case are dropped. A labelled one such as "10
  // continue" stays, because the comparison starts at the first non-blank character.
  if (i < text.size() && strcasecmp(text.c_str() + i, "continue") != 0) split_line(text);
  // `text` refers to this same string, so it may be cleared only after split_line has used it. The
  // mark is an offset into the line and goes with it.
  hilfor.line.clear();
  hilfor.mark = 0;
}

// `col` is the column of the next character. The tab from begin_line moves it from 1 to 8, so 65
// more characters fill columns 8 to 72 and the line is cut. A continuation starts with six
// characters, the '&' in column 6, and has room for 66. The cut ignores token boundaries.
void split_line(const std::string& text) {
  std::string out;
  int col = 1;
  for (char c : text) {
    out.push_back(c);
    if (c == '\t')
      col = (col / 8 + 1) * 8;
    else
      col += 1;
    if (col > kLastColumn && c != '\n') {
      hilfor.lines.push_back(out);
      out = "     &";
      col = 7;
    }
  }
  hilfor.lines.push_back(out);
}

void put_str(const char* s) { hilfor.line.append(s); }
void put_char(char c) { hilfor.line.push_back(c); }
void put_bytes(const void* b, size_t n) { hilfor.line.append(static_cast<const char*>(b), n); }
// There is a single mark, so a second put_mark before put_take replaces the first.
void put_mark() { hilfor.mark = hilfor.line.size(); }
// Cuts off and returns the text written since the mark. With the line "\tx = a+b" and the mark at
// 5 it returns "a+b" and leaves "\tx = ".
std::string put_take() {
  // If the line has become shorter than the mark, its end is used instead; substr would throw on a
  // start beyond the end.
  size_t m = hilfor.mark <= hilfor.line.size() ? hilfor.mark : hilfor.line.size();
  std::string text = hilfor.line.substr(m);
  hilfor.line.resize(m);
  return text;
}

// Names.

void put_name(uint32_t n) {
  const char* name = hilName(n);
  if (name) write_name(name, true);
}

void put_name_raw(uint32_t n) {
  const char* name = n ? hilName(n) : nullptr;
  put_str(name ? name : "NULL");
}

// Inside the quotes an apostrophe is doubled as Fortran requires, while control characters, double
// quotes and backslashes get a backslash form: it's becomes 'it''s'.
void put_quoted_name(uint32_t n) {
  const char* name = n ? hilName(n) : nullptr;
  if (!name) {
    put_str("NULL");
    return;
  }
  put_char('\'');
  for (const char* p = name; *p; ++p) {
    switch (*p) {
      case '\'': put_str("''"); break;
      case '\b': put_str("\\b"); break;
      case '\t': put_str("\\t"); break;
      case '\n': put_str("\\n"); break;
      case '\f': put_str("\\f"); break;
      case '"': put_str("\\\""); break;
      case '\\': put_str("\\\\"); break;
      default: put_char(*p);
    }
  }
  put_char('\'');
}

void put_label(uint32_t s) {
  HilStmt* st = hilStmt(s);
  if (!st || st->STMT_KIND != STMT_KIND_LABEL) {
    hilfor_abandon("label statement has no label");
    return;
  }
  put_name_raw(stmt_as<HilLabelStmt>(s)->Label);
}

// A name given by this print takes precedence over the stored one; the result is empty for a
// nameless entry or one that is not a variable.
std::string var_print_name(uint32_t d) {
  for (auto& r : hilfor.renamed)
    if (r.first == d) return r.second;
  HilVariable* v = var_entry(d);
  const char* name = v ? hilName(v->Name) : nullptr;
  return name ? name : "";
}

// A variable whose name another variable of the unit also has (and neither
// owns the other) prints under a new name, x_n with the unit's next counter
// values; the unit itself keeps its names and its counter.
void rename_if_clash(uint32_t d) {
  HilVariable* v = var_entry(d);
  if (!v || !hilName(v->Name)) return;
  std::string name = var_print_name(d);
  uint32_t w = find_printed_var(name);
  if (!w || w == d || !var_entry(w)) return;
  if (var_entry(w)->Owner == d || v->Owner == w) return;
  // A function and its result variable name one symbol.
  if (var_entry(w)->ShadowVar == d || v->ShadowVar == w) return;
  std::string fresh;
  do {
    hilfor.counter += 1;
    fresh = name + "_" + std::to_string(hilfor.counter);
  } while (find_printed_var(fresh));
  for (auto& r : hilfor.renamed)
    if (r.first == d) {
      r.second = fresh;
      return;
    }
  hilfor.renamed.emplace_back(d, fresh);
}

// The unit header.

uint32_t put_unit_header(uint32_t s, int entry) {
  HilStmt* st = hilStmt(s);
  if (!st) return 0;
  begin_line();
  if (entry) {
    put_str("entry");
  } else {
    switch (st->SRC_KIND) {
      case SRC_KIND_F_FUNCTION: put_str("function"); break;
      case SRC_KIND_F_PROGRAM: put_str("program"); break;
      case SRC_KIND_F_SUBROUTINE: put_str("subroutine"); break;
      case SRC_KIND_F_BLOCK_DATA: put_str("block data"); break;
      // Not a header statement: the begun line is dropped and s itself is returned, so the
      // statement list starts with it.
      default: hilfor.line.clear(); return s;
    }
  }
  auto* e = stmt_as<HilEnterStmt>(s);
  put_char(' ');
  if (e->Name)
    put_dict(e->Name);
  else
    put_str("main");
  hilfor.unit_name = e->Name;
  if (HilProcDesc* p = proc_desc(e->Name)) {
    uint32_t kinds = HP_IS_FUNCTION | HP_IS_SUBROUTINE | HP_IS_ENTRY;
    if (p->Flags & kinds) {
      if (p->NumArgs) {
        put_char('(');
        for (uint32_t i = 0; i < p->NumArgs; ++i) {
          if (i) put_char(',');
          // The descriptor is read again after each call that may print.
          uint32_t arg = hilArgList(proc_desc(e->Name))[i].Argument;
          if (!arg) {
            put_str("NULL");
            continue;
          }
          // Renaming comes before printing, so that the argument list and the later declarations
          // show the same name.
          rename_if_clash(arg);
          put_dict(arg);
        }
        put_char(')');
      } else if (p->Flags & HP_IS_FUNCTION) {
        // Fortran wants the parentheses on a function even without arguments: "function f()", but
        // plain "subroutine s".
        put_str("()");
      }
    }
  }
  end_line();
  return stmt_as<HilEnterStmt>(s)->h.StNext;
}

// Declarations.

const char* type_name(uint32_t dt) {
  switch (dt) {
#define HILFOR_TYPE(code, text) \
  case code: return text;
#include "hil/hilfortypes.def"
#undef HILFOR_TYPE
    // The empty string lets callers pass the result on to put_str after the report.
    default: hilfor_abandon("type_name error"); return "";
  }
}

// The strings are looked for anywhere in the name, not just at its start, and case counts.
bool has_io_prefix(const char* name) {
  for (const char* p : kIOPrefixes)
    if (strstr(name, p)) return true;
  return false;
}

bool is_io_name(const char* name) {
  if (has_io_prefix(name)) return true;
  for (const char* e : kIOEntries)
    if (strstr(name, e)) return true;
  return false;
}

// The result variable of a function that the Functions step types (another
// procedure than the unit), 0 for an entry that step does not print.
uint32_t typed_function_result(uint32_t d) {
  HilVariable* v = var_entry(d);
  if (!v || d == hilfor.unit_name || (v->Flags & HV_IsInactive)) return 0;
  HilProcDesc* p = proc_desc(d);
  if (!p || !(p->Flags & HP_IS_FUNCTION)) return 0;
  HilVariable* r = var_entry(v->ShadowVar);
  if (!r || r->h.DictType == DT_NULL || io_named(d)) return 0;
  return v->ShadowVar;
}

void put_declarations() {
  uint32_t last = hilfor.last[HIL_TABLE_DI];
  // A function referenced here has its result variable in the dictionary
  // under the function's name; the Functions step types that name, so the
  // result is not declared again as a scalar of its own.
  std::vector<bool> typed_result(last + 1, false);
  for (uint32_t d = 1; d <= last; ++d) {
    uint32_t r = typed_function_result(d);
    if (!r || r > last || !var_entry(d)->Name || !var_entry(r)->Name) continue;
    const char* fn = hilName(var_entry(d)->Name);
    const char* rn = hilName(var_entry(r)->Name);
    // A result variable with a name of its own is not marked and still gets its own declaration.
    if (fn && rn && strcasecmp(fn, rn) == 0) typed_result[r] = true;
  }
  // 1. Derived types, named constants and scalars.
  for (uint32_t d = ALLVAR_LAST + 1; d <= last; ++d) {
    HilDict* e = hilDict(d);
    if (!e || e->DictType == DT_NULL || d == hilfor.unit_name) continue;
    if (e->DictKind == DICT_KIND_LITERAL) {
      auto* lit = reinterpret_cast<HilLiteral*>(e);
      const char* form = lit->SourceForm ? hilName(lit->SourceForm) : nullptr;
      // Only a source form that starts like an identifier is a named constant; a literal written
      // as 3.14 or 'abc' needs no declaration.
      if (!form || !(isalpha((unsigned char)form[0]) || form[0] == '$' || form[0] == '_')) continue;
      begin_line();
      put_str(type_name(lit->h.DictType));
      if (lit->h.DictType == DT_FORTRAN_CHARACTER) {
        put_char('*');
        put_unsigned(lit->h.DictSize);
      }
      put_char(' ');
      put_name(lit->SourceForm);
      end_line();
      begin_line();
      put_str("parameter (");
      put_name(reinterpret_cast<HilLiteral*>(hilDict(d))->SourceForm);
      put_char('=');
      // The entry is looked up again after printing rather than kept across those calls. The
      // character bytes are copied for the same reason before they are written.
      lit = reinterpret_cast<HilLiteral*>(hilDict(d));
      if (lit->h.DictType == DT_FORTRAN_CHARACTER) {
        std::vector<uint8_t> bytes(hilLitValue(lit), hilLitValue(lit) + lit->h.DictSize);
        put_hex_string(bytes.data(), bytes.size());
      } else {
        put_literal_value(d);
      }
      put_char(')');
      end_line();
      continue;
    }
    if (e->DictKind != DICT_KIND_VARIABLE) continue;
    HilVariable* v = reinterpret_cast<HilVariable*>(e);
    if (v->h.DictType == DT_DERIVED_TYPE && v->CharLength) {
      begin_line();
      put_str("Type ");
      put_dict(d);
      end_line();
      for (uint32_t m : members_of(d)) {
        HilVariable* mv = var_entry(m);
        begin_line();
        put_str("  ");
        put_str(type_name(mv->h.DictType));
        if (mv->h.DictType == DT_FORTRAN_CHARACTER) {
          put_char('*');
          if (mv->Flags & HV_IsAssumedSizeChar)
            put_str("(*)");
          else
            put_expr(mv->CharLength);
        }
        put_char(' ');
        put_dict(m);
        put_str("     ! ");
        put_unsigned(var_entry(m)->Offset);
        end_line();
      }
      begin_line();
      put_str("end type");
      end_line();
      // The same entry goes on to the scalar tests below, so its pointer is fetched anew after the
      // member lines.
      v = var_entry(d);
    }
    uint32_t t = v->h.DictType;
    if (t == DT_COMMON || t == DT_UNION || t == DT_EQUIVALENCE || t == DT_POINTER) continue;
    if (v->h.DictRank != 0 || (v->Flags & HV_IsInactive)) continue;
    HilVariable* owner = var_entry(v->Owner);
    // Members of a derived type were already written inside its Type block.
    if (owner && owner->h.DictType == DT_DERIVED_TYPE) continue;
    HilProcDesc* p = proc_desc(d);
    // A subroutine has no type, and a marked result gets its type in the Functions step.
    if ((p && (p->Flags & HP_IS_SUBROUTINE)) || typed_result[d]) continue;
    rename_if_clash(d);
    if (io_named(d)) continue;
    begin_line();
    type_line_head(var_entry(d));
    put_dict(d);
    end_line();
    save_line(d);
  }
  // 2. Arrays.
  for (uint32_t d = 1; d <= last; ++d) {
    HilVariable* v = var_entry(d);
    if (!v || (v->Flags & HV_IsInactive) || v->h.DictRank <= 0) continue;
    if (!var_desc(d, DESC_KIND_ARRAY) || io_named(d)) continue;
    begin_line();
    type_line_head(v);
    put_dict(d);
    end_line();
    begin_line();
    put_str("dimension ");
    put_dict(d);
    put_char('(');
    auto* a = reinterpret_cast<HilArrayDesc*>(var_desc(d, DESC_KIND_ARRAY));
    int rank = a->Rank;
    bool assumed = a->Flags & HD_IS_ASSUMED_SIZE;
    // The descriptor keeps the dimensions in the reverse of Fortran order, so they are printed
    // from the last item to the first. Items {1:20, 1:10} give (1:10,1:20). Item 0 is printed
    // last, which is where the '*' of an assumed-size array belongs: (1:10,*).
    for (int k = rank - 1; k >= 0; --k) {
      if (k != rank - 1) put_char(',');
      a = reinterpret_cast<HilArrayDesc*>(var_desc(d, DESC_KIND_ARRAY));
      // The item is copied, so its upper bound is still at hand after the lower one has been
      // printed.
      HilBoundItem b = hilBoundItems(a)[k];
      if (assumed && k == 0) {
        put_char('*');
        continue;
      }
      put_expr(b.LowerBound);
      put_char(':');
      put_expr(b.UpperBound);
    }
    put_char(')');
    end_line();
    save_line(d);
  }
  // 3. COMMON blocks.
  for (uint32_t d = 1; d <= last; ++d) {
    HilVariable* v = var_entry(d);
    if (!v || v->h.DictType != DT_COMMON || (v->Flags & HV_IsInactive)) continue;
    begin_line();
    const char* name = hilName(v->Name);
    // This name stands for blank common, which is written without slashes.
    if (name && strcasecmp(name, "#BLNK_COM") == 0) {
      put_str("common ");
    } else {
      put_str("common /");
      put_name_raw(v->Name);
      put_char('/');
    }
    std::vector<uint32_t> members = members_of(d);
    bool first = true;
    for (uint32_t m : members) {
      // These members overlay storage of others. Listing them would make the block longer and
      // shift what follows, so they get equivalence lines below.
      if (var_entry(m)->Flags & HV_IsCommonEquiv) continue;
      if (!first) put_char(',');
      first = false;
      put_dict(m);
    }
    end_line();
    for (uint32_t m : members) {
      HilVariable* mv = var_entry(m);
      if (!(mv->Flags & HV_IsCommonEquiv)) continue;
      // The base is the listed member with the greatest offset not beyond this one. With members
      // at 0 and 40 and an overlay at 48, the one at 40 is chosen and put_equiv_ref gets the
      // distance 8.
      uint32_t base = 0;
      for (uint32_t b : members) {
        HilVariable* bv = var_entry(b);
        if ((bv->Flags & HV_IsCommonEquiv) || bv->Offset > mv->Offset) continue;
        if (!base || bv->Offset > var_entry(base)->Offset) base = b;
      }
      begin_line();
      put_str("equivalence (");
      put_dict(m);
      put_char(',');
      if (base) put_equiv_ref(base, var_entry(m)->Offset - var_entry(base)->Offset);
      put_char(')');
      end_line();
    }
  }
  // 4. EQUIVALENCE groups.
  for (uint32_t d = 1; d <= last; ++d) {
    HilVariable* v = var_entry(d);
    if (!v || v->h.DictType != DT_EQUIVALENCE || (v->Flags & HV_IsInactive)) continue;
    std::vector<uint32_t> members = members_of(d);
    uint32_t base = 0;
    int base_rank = 0;
    for (uint32_t m : members) {
      // The base must lie at offset 0, because the other members' offsets are passed on as
      // distances from it. The first such member is taken, and a later one replaces it only if it
      // is an array of lower rank.
      if (var_entry(m)->Offset != 0) continue;
      auto* a = reinterpret_cast<HilArrayDesc*>(var_desc(m, DESC_KIND_ARRAY));
      int rank = a ? a->Rank : 0;
      if (!base || (a && rank < base_rank)) {
        base = m;
        base_rank = rank;
      }
    }
    if (!base) {
      hilfor_abandon("could not find base for equivalence group");
      continue;
    }
    for (uint32_t m : members) {
      if (m == base) continue;
      begin_line();
      put_str("equivalence (");
      put_dict(m);
      put_char(',');
      put_equiv_ref(base, var_entry(m)->Offset);
      put_char(')');
      end_line();
    }
  }
  // 5. Functions.
  for (uint32_t d = 1; d <= last; ++d) {
    // Types the function's name from its result variable. A character length comes from the stored
    // size here, not from the length expression.
    uint32_t ri = typed_function_result(d);
    if (!ri) continue;
    HilVariable* r = var_entry(ri);
    begin_line();
    put_str(type_name(r->h.DictType));
    if (r->h.DictType == DT_FORTRAN_CHARACTER) {
      put_char('*');
      if (r->Flags & HV_IsAssumedSizeChar) {
        put_str("(*)");
      } else {
        put_unsigned(r->h.DictSize);
      }
    }
    put_char(' ');
    put_name_raw(var_entry(d)->Name);
    end_line();
  }
  // 6. Externals.
  for (uint32_t d = 1; d <= last; ++d) {
    HilVariable* v = var_entry(d);
    if (!v || v->CLASS != CLASS_EXT_REF || (v->Flags & HV_IsInactive) || d == hilfor.unit_name) continue;
    HilProcDesc* p = proc_desc(d);
    // Only procedures with function code 0 are declared external.
    if (!p || p->FunctionCode != 0 || io_named(d)) continue;
    begin_line();
    put_str("external ");
    put_name_raw(var_entry(d)->Name);
    end_line();
  }
  // 7, 8.
  if (!f77stdio()) {
    begin_line();
    // The length equals the charlen value in the @process line of put_program_unit.
    put_str("character*4096 __io_str");
    end_line();
  }
  // This must be cleared before the statements are printed, since put_program_unit tests it after
  // them.
  hilfor.loc_needed = false;
  // A variable called loc hides the intrinsic of that name in this unit, so _loc is declared for
  // use in its place.
  if (hilFindVar("loc")) {
    hilfor.use_loc = true;
    begin_line();
    put_str("integer _loc");
    end_line();
  } else {
    hilfor.use_loc = false;
  }
}

namespace {
// A bound of an equivalenced array, which must be a constant.
bool equiv_const(uint32_t x, int64_t* v) {
  if (const_int_value(x, v)) return true;
  uint32_t op = opcode_of(x);
  hilfor_abandon(op == OP_R_VAL || op == OP_L_VAL ? "expect literal" : "constant expression expected");
  return false;
}
}  // namespace

// Turns a distance from the start of v into subscripts by dividing by each multiplier in turn,
// outermost dimension first. For a(1:10,1:20) with multipliers 40 and 4, distance 48 gives 48/40 =
// 1, so subscript 2, and the remaining 8/4 = 2, so subscript 3: a(3,2).
void put_equiv_ref(uint32_t v, uint32_t off) {
  put_dict(v);
  auto* a = reinterpret_cast<HilArrayDesc*>(var_desc(v, DESC_KIND_ARRAY));
  // At distance 0 the bare name is enough, as it stands for the first element.
  if (off == 0 || !a) return;
  int rank = a->Rank;
  if (rank > 255) {
    hilfor_abandon("too many dimensions");
    return;
  }
  std::vector<int64_t> subs((size_t)(rank > 0 ? rank : 0));
  int64_t r = off;
  for (int k = 0; k < rank; ++k) {
    HilBoundItem b = hilBoundItems(reinterpret_cast<HilArrayDesc*>(var_desc(v, DESC_KIND_ARRAY)))[k];
    int64_t m, l;
    if (!equiv_const(b.Multiplier, &m) || !equiv_const(b.LowerBound, &l)) return;
    // A zero multiplier would make the division below undefined.
    if (m == 0) {
      hilfor_abandon("could not find subscript for equivalence");
      return;
    }
    int64_t q = r / m;
    subs[(size_t)k] = l + q;
    r -= m * q;
  }
  // A remainder means the distance falls inside an element, which no subscript can express.
  if (r != 0) {
    hilfor_abandon("could not find subscript for equivalence");
    return;
  }
  put_char('(');
  // Reversed like the dimension line, so that each subscript meets its own bounds.
  for (int k = rank - 1; k >= 0; --k) {
    if (k != rank - 1) put_char(',');
    put_str(std::to_string(subs[(size_t)k]).c_str());
  }
  put_char(')');
}
