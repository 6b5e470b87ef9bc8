// The listing file: its header, titles, options section, tables, statistics
// and epilogues.
#include "diag/listing.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>

#include "diag/diagstate.h"
#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "support/options.h"
#include "support/outpath.h"
#include "support/phase.h"
#include "support/trace.h"

namespace {

// The report_listing option does not count here, although it too opens a listing: a listing made
// for it alone gets the header but none of the sections guarded by this test.
bool listing_wanted() { return file_options.generate_listing.value != 0; }

bool debug_keyword(const char* name) { return is_debug_keyword(name, cmd_options.fe_debug_list.value); }

// "\n%s\n" of a catalogue text: an empty line, the text, a new-line.
void title(int msgno) { lst_printf("\n%s\n", msg_text(msgno)); }
// "%s\n" of a catalogue text.
void line(int msgno) { lst_printf("%s\n", msg_text(msgno)); }

struct LocalTime {
  int month, day, year, hour, minute, second;
};
// Months count from 0 in struct tm and years from 1900; the year is cut to two digits, so 2005
// (tm_year 105) gives 5. The structure is zeroed first, so its fields are defined even if the
// conversion fails.
LocalTime local_time(int32_t seconds) {
  time_t t = seconds;
  struct tm tm = {};
  localtime_r(&t, &tm);
  return {tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Seconds as hours, minutes and seconds: 3725 prints 01:02:05. Hours do not turn over into days,
// so 90000 prints 25:00:00.
void print_elapsed(int32_t d) { lst_printf("%02d:%02d:%02d\n", d / 3600, d % 3600 / 60, d % 60); }

// The range test keeps a code outside 0 to 7 from indexing past the letters.
char severity_letter(int code) { return code >= 0 && code < 8 ? severity_letters[code] : '?'; }

// The options line: items packed in columns after an indentation.
int g_indent = 8;
// The least width of an item; a longer one keeps its full length.
int g_width = 15;
// The line being packed, indentation included. Empty means that no line has been started.
std::string g_pending;

// An option that is off and that nothing has set is left out, unless LISTOPT asks for the full
// list. One that is off but was set explicitly still shows its "NO" form, because its set_by is
// not 0.
void on_off(const char* on, const char* off, const OptInt& opt) {
  if (file_options.listopt.value || opt.value != 0 || opt.set_by != 0) options_line_add(opt.value ? on : off);
}

void int_item(const char* name, int32_t value) {
  char item[64];
  snprintf(item, sizeof item, "%s(%d)", name, value);
  options_line_add(item);
}

// A heading of the aggregate group and the width of its entries.
void aggregate_heading(const char* heading, int width) {
  // The indentation must be set before the heading is added, since the first item of a line fixes
  // it.
  g_indent = 10;
  g_width = 10;
  options_line_add(heading);
  // The heading took columns 10 to 19, so an indentation of 20 puts continuation lines under the
  // first entry. It also makes options_line_flush drop a heading that no entry follows, as the
  // line is then exactly 20 long; a heading must therefore not exceed 10 characters.
  g_indent = 20;
  g_width = width;
}

// The text is left open after the comma; the caller adds the severity letter and the closing
// parenthesis.
const char* langlvl_text(int32_t level) {
  switch (level) {
    case 258: return "LANGLVL(77STD,";
    case 513: return "LANGLVL(90PURE,";
    case 514: return "LANGLVL(90STD,";
    case 516: return "LANGLVL(90EXT,";
    default: return "LANGLVL(???,";
  }
}

// Null for an architecture without a text; the caller then leaves the item out.
const char* model_text(int32_t arch) {
  switch (arch) {
    case 6: return "MODEL(DEFAULT)";
    case 2: return "MODEL(COM)";
    case 100: return "MODEL(386)";
    case 101: return "MODEL(486)";
    case 102: return "MODEL(PENTIUM)";
    // Architectures of the other Quarling processor families.
    case 0: return "MODEL(QRL0)";
    case 1: return "MODEL(QRL1)";
    case 3: return "MODEL(QRL3)";
    default: return nullptr;
  }
}

// The numbers are not those of model_text throughout: 2 is QRL2 here but COM there.
const char* tune_text(int32_t tune) {
  switch (tune) {
    case 6: return "TUNE(DEFAULT)";
    case 0: return "TUNE(QRL0)";
    case 1: return "TUNE(QRL1)";
    case 2: return "TUNE(QRL2)";
    default: return nullptr;
  }
}

}  // namespace

// The first output opens the listing. open_listing writes the header through this same function,
// which does not recurse further because the stream is installed before the header is written.
// Without a listing the text is dropped and the result is 0.
int lst_printf(const char* fmt, ...) {
  if (!listing_stream()) open_listing();
  FILE* out = listing_stream();
  if (!out) return 0;
  va_list ap;
  va_start(ap, fmt);
  int n = vfprintf(out, fmt, ap);
  va_end(ap);
  return n;
}

// Counts the listings that failed, each once. Unlike listing_failed it is not cleared by
// listing_forget_failure.
int listing_write_failures = 0;

namespace {
// The listing of the current name could not be written whole (or made).
bool listing_failed = false;
}  // namespace

// Does nothing when a listing is already open, so it may be called at any time.
void open_listing() {
  if (!file_options.generate_listing.value && !file_options.report_listing.value) return;
  if (listing_stream()) return;
  // A listing that could not be made is not tried again for the file.
  if (listing_failed) return;
  if (debug_keyword("stdout")) {
    // Standard output is unbuffered already whenever debug keywords are given.
    listing_set_stream(stdout);
  } else {
    // A missing name stops the compilation, whereas a file that cannot be made only costs the
    // listing.
    if (listing_name[0] == '\0') fatal_error("Error opening .lst file");
    FILE* f = fopen(listing_name, "w");
    if (!f) {
      // The compilation goes on without the listing, and the file fails
      // with the reason (a read-only or full working directory).
      int err = errno;
      // The reason was copied from errno first, since the output calls below may change it. The
      // flag keeps each later lst_printf from trying, and reporting, again.
      listing_failed = true;
      listing_write_failures += 1;
      // Standard output is flushed first so that the message appears after what was printed before
      // it when both go to the same place.
      fflush(stdout);
      fprintf(stderr, "Unable to open compiler listing file '%s': %s\n", listing_name, strerror(err));
      return;
    }
    // The buffering has to be chosen before anything is written to the stream, thus before the
    // header.
    if (file_options.fe_stdout.value) setvbuf(f, nullptr, _IONBF, 0);
    listing_set_stream(f);
  }
  // Only now, with the stream installed: otherwise lst_printf would open the listing again.
  write_listing_header();
}


namespace {
void report_listing_failure(int err) {
  // One report for each listing: a failure seen by listing_written is not repeated when the stream
  // is closed.
  if (listing_failed) return;
  listing_failed = true;
  listing_write_failures += 1;
  fflush(stdout);
  fprintf(stderr, "Unable to write compiler listing file '%s': %s\n", listing_name, strerror(err));
}
}  // namespace

// Standard output is not ours to close, and null means that there was no listing.
void close_listing_stream(FILE* f) {
  if (!f || f == stdout) return;
  // The error mark has to be read before fclose, which ends the stream's life. fclose itself may
  // fail too, when it writes out the last buffered bytes.
  bool bad = ferror(f) != 0;
  errno = 0;
  int rc = fclose(f);
  if (!bad && rc == 0) return;
  // errno was cleared before the close so that an old value is not given as the reason; when the
  // close sets none, a plain I/O error is reported.
  report_listing_failure(errno ? errno : EIO);
}

// Tells whether the listing is whole so far, and leaves it open. The flush brings out errors that
// buffered text would otherwise hide until the close; for standard output or no stream only the
// earlier failures count.
bool listing_written() {
  FILE* f = listing_stream();
  if (!f || f == stdout) return !listing_failed;
  errno = 0;
  if (fflush(f) != 0 || ferror(f)) report_listing_failure(errno ? errno : EIO);
  return !listing_failed;
}

void close_listing() {
  FILE* f = listing_stream();
  // The stream is taken out of use before it is closed, so that nothing can write to it
  // afterwards.
  listing_set_stream(nullptr);
  close_listing_stream(f);
  // A partly written listing is removed. When the file could not be opened F is null, and whatever
  // already has that name is left alone.
  if (listing_failed && f && f != stdout && listing_name[0]) remove_output(listing_name);
}

// Needed before the next listing: while the flag is set, open_listing refuses to try.
void listing_forget_failure() { listing_failed = false; }

void write_listing_header() {
  if (!file_options.generate_listing.value && !file_options.report_listing.value) return;
  // The inserts not named are null.
  const char* inserts[10] = {file_options.source_name.value};
  std::string head = format_message(msg_text(msg::K2094_ZRQ_QUARLING_FORTRAN_90), inserts);
  if (file_options.source_ext.value[0]) head += std::string(".") + file_options.source_ext.value;
  LocalTime t = local_time(file_start_stamp.wall);
  lst_printf("%s %02d/%02d/%2d %02d:%02d:%02d\n", head.c_str(), t.month, t.day, t.year, t.hour, t.minute,
             t.second);
}

void write_unit_title() {
  if (!listing_wanted()) return;
  const char* inserts[10] = {file_options.unit_name.value};
  lst_printf("\n%s\n", format_message(msg_text(msg::PROGRAM_UNIT), inserts).c_str());
}

// Pads the item to the column width and starts a new line when it would pass 78 characters. With
// an indentation of 10 and a width of 15, four items make 70; a fifth would make 85 and goes to
// the next line.
void options_line_add(const char* item) {
  std::string padded = item;
  if ((int)padded.size() < g_width) padded.resize(g_width, ' ');
  // The indentation is taken when a line starts, so a change of g_indent shows only from the next
  // line on.
  if (g_pending.empty()) g_pending.assign(g_indent, ' ');
  if (padded.size() + g_pending.size() > 78) {
    lst_printf("%s\n", g_pending.c_str());
    g_pending.assign(g_indent, ' ');
  }
  g_pending += padded;
}

void listing_reset_unit() {
  g_indent = 8;
  g_width = 15;
  g_pending.clear();
}

void options_line_flush() {
  // A line that holds no more than its indentation, or only a group heading, is dropped rather
  // than printed.
  if ((int)g_pending.size() > g_indent) lst_printf("%s\n", g_pending.c_str());
  g_pending.clear();
}

// Each group sets the indentation and width, adds its items and flushes before the next changes
// them; without the flush, items of two groups would share a line.
void write_options_section() {
  if (!listing_wanted()) return;
  const OPTION_RECORD& o = file_options;
  title(msg::OPTIONS_SECTION);
  title(msg::OPTIONS_IN_EFFECT);
  // This writes to the stream directly, which is possible because the titles above have already
  // opened the listing.
  if (o.fe_show_opts.value) dump_options(listing_stream(), &file_options);

  g_indent = 10;
  g_width = 15;
  lst_printf("\n");
  // The heading goes through the packer as an item and is flushed at once, so it has a line of its
  // own.
  options_line_add(msg_text(msg::ON_OFF_OPTIONS));
  options_line_flush();
  g_width = 15;
  on_off("CHECK", "NOCHECK", o.check);
  on_off("CTYPLSS", "NOCTYPLSS", o.ctyplss);
  on_off("DBG", "NODBG", o.dbg);
  on_off("DDIM", "NODDIM", o.ddim);
  on_off("DLINES", "NODLINES", o.dlines);
  on_off("DPC", "NODPC", o.dpc);
  on_off("ESCAPE", "NOESCAPE", o.escape);
  on_off("EXTCHK", "NOEXTCHK", o.extchk);
  on_off("EXTNAME", "NOEXTNAME", o.extname);
  // The opposite test guards FIXED among the integer options, so the section shows exactly one of
  // the two.
  if (o.format.value != 0 && o.format.value != 1) options_line_add("FREE(F90)");
  on_off("INTLOG", "NOINTLOG", o.intlog);
  on_off("LIST", "NOLIST", o.list);
  on_off("LISTOPT", "NOLISTOPT", o.listopt);
  on_off("LOG4", "NOLOG4", o.log4);
  on_off("MBCS", "NOMBCS", o.mbcs);
  on_off("MIXED", "NOMIXED", o.mixed);
  on_off("OBJECT", "NOOBJECT", o.object);
  on_off("ONETRIP", "NOONETRIP", o.onetrip);
  on_off("PERSISTENT", "NOPERSISTENT", o.persistent);
  on_off("PHSINFO", "NOPHSINFO", o.phsinfo);
  on_off("QCOUNT", "NOQCOUNT", o.qcount);
  on_off("RECUR", "NORECUR", o.recur);
  on_off("SAVE", "NOSAVE", o.save);
  on_off("SOURCE", "NOSOURCE", o.source);
  on_off("STATS", "NOSTATS", o.stats);
  on_off("TYPLSS", "NOTYPLSS", o.typlss);
  on_off("UNDEF", "NOUNDEF", o.undef);
  on_off("ZEROSIZE", "NOZEROSIZE", o.zerosize);
  options_line_flush();

  lst_printf("\n");
  options_line_add(msg_text(msg::OPTIONS_OF_INTEGER_TYPE));
  options_line_flush();
  // Three items to a line: 10 + 3 * 22 = 76.
  g_width = 22;
  if (o.format.value == 0 || o.format.value == 1) int_item("FIXED", o.fixed_width.value);
  int_item("INTSIZE", o.intsize.value);
  int_item("REALSIZE", o.realsize.value);
  int_item("MAXMEM", o.maxmem.value);
  int_item("SPILLSIZE", o.spill_size.value);
  options_line_flush();

  lst_printf("\n");
  options_line_add(msg_text(msg::OPTIONS_OF_CHARACTER_TYPE));
  options_line_flush();
  // Four items of this width fill the line exactly, 10 + 4 * 17 = 78; only more than 78 breaks it.
  g_width = 17;
  options_line_add(o.xflag_oldtab.value ? "XFLAG(OLDTAB)" : "XFLAG(NOOLDTAB)");
  options_line_add(o.namelist.value ? "NAMELIST(NEW)" : "NAMELIST(OLD)");
  {
    char item[64];
    snprintf(item, sizeof item, "%s%c)", langlvl_text(o.langlvl.value), severity_letter(o.langlvl_severity.value));
    options_line_add(item);
  }
  static const char* const autodbl[] = {"AUTODBL(NONE)",    "AUTODBL(DBL)",     "AUTODBL(DBL4)", "AUTODBL(DBL8)",
                                        "AUTODBL(DBLPAD4)", "AUTODBL(DBLPAD8)", "AUTODBL(DBLPAD)"};
  options_line_add(o.autodbl.value >= 0 && o.autodbl.value <= 6 ? autodbl[o.autodbl.value] : "AUTODBL(?]");
  options_line_add(o.execprof.value == 0   ? "NOEXECPROF"
                   : o.execprof.value == 1 ? "EXECPROF(COLLECT)"
                                           : "EXECPROF(USE)");
  options_line_add(o.position.value ? "POSITION(APPEND)" : "NOPOSITION( )");
  options_line_add(o.commonopt.value == 0   ? "NOCOMMONOPT"
                   : o.commonopt.value == 1 ? "COMMONOPT(ORDER)"
                                            : "COMMONOPT(PAD)");
  // An architecture or tuning value without a text adds no item.
  if (const char* model = model_text(o.arch.value)) options_line_add(model);
  if (const char* tune = tune_text(o.tune.value)) options_line_add(tune);
  {
    char item[32];
    snprintf(item, sizeof item, "FLAG(%c,%c)", severity_letter(o.flag_listing.value),
             severity_letter(o.flag_terminal.value));
    options_line_add(item);
    snprintf(item, sizeof item, "HALT(%c)", severity_letter(o.halt.value));
    options_line_add(item);
  }
  // The option itself decides first: "FULL" appears only when both xref and xref_full are set.
  // ATTR follows the same rule.
  options_line_add(o.xref.value == 0 ? "NOXREF( )" : o.xref_full.value ? "XREF(FULL)" : "XREF( )");
  options_line_add(o.attr.value == 0 ? "NOATTR( )" : o.attr_full.value ? "ATTR(FULL)" : "ATTR( )");
  options_line_add(o.alias_std.value ? "ALIAS(STD)" : "ALIAS(NOSTD)");
  options_line_add(o.alias_intptr.value ? "ALIAS(INTPTR)" : "ALIAS(NOINTPTR)");
  options_line_flush();

  lst_printf("\n");
  options_line_add(msg_text(msg::AGGREGATE_OPTIONS));
  options_line_flush();

  aggregate_heading("CI:", 10);
  if (o.ci.value) {
    // Room for three digits and a space, so 14 numbers fit on a line after the 20 columns of the
    // heading.
    g_width = 4;
    for (int n = 0; n < 256; ++n) {
      if (o.ci_numbers.value[n]) {
        char item[16];
        snprintf(item, sizeof item, "%d", n);
        options_line_add(item);
      }
    }
  } else {
    options_line_add("NOCI");
  }
  options_line_flush();

  aggregate_heading("FLTTRAP:", 13);
  // Only traps that are on are listed, with no "NO" form, even under LISTOPT. When none is on, the
  // flush drops the heading as well.
  const std::pair<const char*, const OptInt*> traps[] = {
      {"OVERFLOW", &o.flttrap_ov},   {"UNDERFLOW", &o.flttrap_und}, {"ZERODIVIDE", &o.flttrap_zero},
      {"INVALID", &o.flttrap_inv},   {"INEXACT", &o.flttrap_inex},  {"ENABLE", &o.flttrap_en},
      {"IMPRECISE", &o.flttrap_imp}};
  for (auto [name, field] : traps)
    if (field->value) options_line_add(name);
  options_line_flush();

  aggregate_heading("FLOAT:", 13);
  switch (o.float_rnd.value) {
    case 0: options_line_add("RNDNEAR"); break;
    case 3: options_line_add("RNDMINUS"); break;
    case 2: options_line_add("RNDPLUS"); break;
    case 1: options_line_add("RNDZERO"); break;
    // An unknown rounding mode adds nothing; the items after it still follow.
    default: break;
  }
  on_off("RNDSNGL", "NORNDSNGL", o.float_rndsngl);
  on_off("RSQRT", "NORSQRT", o.float_rsqrt);
  on_off("MAF", "NOMAF", o.float_maf);
  on_off("RRM", "NORRM", o.float_rrm);
  on_off("FOLD", "NOFOLD", o.float_fold);
  on_off("HSFLT", "NOHSFLT", o.float_hsflt);
  on_off("SPNANS", "NOSPNANS", o.float_spnans);
  on_off("HSSNGL", "NOHSSNGL", o.float_hssngl);
  options_line_flush();

  aggregate_heading("Optimize:", 13);
  // Either optimizer being on is enough for the level to be shown.
  if (o.kelpa_opt.value || o.asti_opt.value)
    int_item("OPTIMIZE", o.optimize.value);
  else
    options_line_add("NOOPTIMIZE");
  options_line_flush();
  // Printed past the packer, so the flush above must come first to keep the order. A null text is
  // replaced because %s needs a string.
  lst_printf("          Directive: %s\n", o.directives.value ? o.directives.value : "");

  aggregate_heading("QVF77:", 15);
  on_off("BLANKPAD", "NOBLANKPAD", o.qvf77_blankpad);
  on_off("OLDBOZ", "NOOLDBOZ", o.qvf77_oldboz);
  on_off("GEDIT77", "NOGEDIT77", o.qvf77_gedit77);
  on_off("INTARG", "NOINTARG", o.qvf77_intarg);
  on_off("LEADZERO", "NOLEADZERO", o.qvf77_leadzero);
  options_line_flush();
}

void write_object_title() {
  // The LIST option is needed too, as the title is for the object section alone.
  if (listing_wanted() && file_options.list.value) title(msg::OBJECT_SECTION);
}

void write_file_table() {
  if (!listing_wanted()) return;
  title(msg::FILE_TABLE_SECTION);
  line(msg::FILE_CREATION_FROM);
  line(msg::K2112_FILE_NO_FILENAME_DATE_TIME);
  for (int i = 0; i < msg_files_count; ++i) {
    const MSG_FILE& f = msg_files[i];
    lst_printf("%6d    %-27s ", f.file_number, f.name);
    if (f.mtime != 0) {
      LocalTime t = local_time(f.mtime);
      lst_printf("%02d/%02d/%2d   %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, t.second);
    } else {
      lst_printf("%18s", "");
    }
    // The first entry has no parent columns; the later ones show the file and line that brought
    // them in.
    if (i > 0)
      lst_printf(" %6d %7d\n", f.parent_file, f.parent_line);
    else
      lst_printf("\n");
  }
}

void write_module_table(int n, ModuleInfo module_info) {
  if (!listing_wanted()) return;
  if (n == 0) return;
  title(msg::MODULE_TABLE_SECTION);
  line(msg::K2114_FROM);
  line(msg::MODULE_FILE_LINE);
  // The callback is asked for modules 1 to N, not from 0. The name and position are set back for
  // each, so one that it leaves unset does not show the values of the module before.
  for (int i = 1; i <= n; ++i) {
    char name[256] = "";
    SRC_POS pos = NO_POS;
    module_info(i, name, &pos);
    lst_printf("%-35s  %3d    %3d\n", name, pos.file, pos_line(pos.start));
  }
}

void write_statistics() {
  if (!listing_wanted() || !file_options.stats.value) return;
  lst_printf("\n>>>>> COMPILATION STATISTICS SECTION <<<<<\n\n");
  lst_printf("Compiler table statistics                           Used        Total\n");
  lst_printf("    Procedure list.............................. %7d %12d\n", 0, 0);
}

void write_unit_epilogue() {
  if (!listing_wanted()) return;
  title(msg::COMPILATION_UNIT_EPILOGUE_SECTION);
  title(msg::K2117_FORTRAN_SUMMARY_OF_DIAGNOSED);
  title(msg::K2118_TOTAL_UNRECOVERABLE_SEVERE);
  line(msg::K2119_U_S_E_L_W);
  // The counts are read in place, so this has to run before diag_reset_unit clears them.
  const int32_t* c = unit_msg_counts;
  int total = 0;
  for (int i = 1; i < 8; ++i) total += c[i];
  lst_printf("%5d       %5d     %5d  %5d   %5d    %5d       %5d\n\n\n", total, c[SEV_U], c[SEV_S], c[SEV_E],
             c[SEV_L], c[SEV_W], c[SEV_I]);
  lst_printf("%s", msg_text(msg::K2120_ELAPSED_TIME));
  // Both stamps of the unit must have been taken by now.
  print_elapsed(unit_end_stamp.wall - unit_start_stamp.wall);
  // The processor times are kept in hundredths: a difference of 250 prints as 2.500.
  lst_printf("%s%8.3f\n", msg_text(msg::K2121_TOTAL_CPU_TIME),
             (unit_end_stamp.cpu_total - unit_start_stamp.cpu_total) / 100.0);
  lst_printf("%s%8.3f\n", msg_text(msg::K2122_VIRTUAL_CPU_TIME),
             (unit_end_stamp.cpu_virt - unit_start_stamp.cpu_virt) / 100.0);
}

void write_compilation_epilogue() {
  // The stream is tested instead of the option, so the epilogue never opens a listing by itself
  // but does end one made for report_listing alone.
  if (!listing_stream()) return;
  if (debug_keyword("svcmsg")) msg_dump();
  title(msg::COMPILATION_EPILOGUE_SECTION);
  title(msg::K2124_FORTRAN_SUMMARY_OF_DIAGNOSED);
  title(msg::K2125_TOTAL_UNRECOVERABLE_SEVERE);
  line(msg::K2126_U_S_E_L_W);
  // The units' counts must have been added to the file's before this, and diag_reset_file must not
  // have run yet.
  const int32_t* c = file_msg_counts;
  int total = 0;
  for (int i = 0; i < 8; ++i) total += c[i];
  lst_printf("%5d       %5d     %5d  %5d   %5d    %5d       %5d\n", total, c[SEV_U], c[SEV_S], c[SEV_E], c[SEV_L],
             c[SEV_W], c[SEV_I]);
  int records = 0;
  // The sum runs over every file in the table, included ones as well as the main source.
  for (int i = 0; i < msg_files_count; ++i) records += msg_files[i].records_read;
  lst_printf("\n\n%s", msg_text(msg::SOURCE_RECORDS_READ));
  lst_printf("%8d\n", records);
  LocalTime s = local_time(file_start_stamp.wall), e = local_time(file_end_stamp.wall);
  lst_printf("%s %02d/%02d/%02d  %02d:%02d:%02d\n", msg_text(msg::COMPILATION_START), s.month, s.day, s.year, s.hour,
             s.minute, s.second);
  lst_printf("%s %02d/%02d/%02d  %02d:%02d:%02d\n", msg_text(msg::COMPILATION_END), e.month, e.day, e.year, e.hour,
             e.minute, e.second);
  lst_printf("%s", msg_text(msg::K2130_ELAPSED_TIME));
  print_elapsed(file_end_stamp.wall - file_start_stamp.wall);
  lst_printf("%s%8.3f\n", msg_text(msg::K2131_TOTAL_CPU_TIME),
             (file_end_stamp.cpu_total - file_start_stamp.cpu_total) / 100.0);
  lst_printf("%s%8.3f\n", msg_text(msg::K2132_VIRTUAL_CPU_TIME),
             (file_end_stamp.cpu_virt - file_start_stamp.cpu_virt) / 100.0);
}
