// Object creation: each HIL unit goes to the Z-code, the IPA or the HIL-file
// route.
#include "driver/route.h"

#include "driver/objfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "driver/compile.h"
#include "driver/drvstate.h"
#include "support/options.h"
#include "support/outpath.h"
#include "support/phase.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "support/wordlist.h"
#include "hil/hilfile.h"
#include "hil/hilfor.h"
#include "hilgen/hilgen.h"
#include "support/phasetimer.h"
#include "zcode/zcode.h"

int32_t zc_output_open = 0;
int32_t hil_dump_counter = 1;
int32_t zc_units_routed = 0;
int32_t object_wanted = 0;
int32_t quit_after_dump = 0;

namespace {

// The outside-program route without BACKEND, its program, and the same
// route with the program run under a debugger.
const char kOutsideRouteKeyword[] = "hilbackend";
const char kOutsideDebugKeyword[] = "hilbackenddbg";
const char kOutsideDefaultProgram[] = "hilbackend";
const char* const kDebugger[] = {"gdb", "--args"};

constexpr int kNameSize = 4096;

// The listing was open when the route began (route_unit may have closed
// its stream for the route's programs).
bool g_listing_recorded = false;

// The Z-code channels of the file could not be made.
bool g_zcode_open_failed = false;

// The units' output names that object creation made as temporary files.
char* g_temp_outputs = nullptr;

bool trace() { return debug_keyword_given("driver"); }

// Runs an argument vector; a program that cannot start counts as a failure.
int run(const std::vector<std::string>& argv) {
  int rc = spawn_wait(argv);
  if (rc == SPAWN_NOT_STARTED) {
    fprintf(stderr, "%s: %s\n", argv[0].c_str(), strerror(errno));
    return 1;
  }
  return rc;
}

// The source file for which a temporary object could not be made, so that
// its units report the directory once.
std::string g_temp_failure_source;

void report_temp_object_failure(const std::string& dir, int err) {
  std::string source = file_options.source_name.value;
  if (source == g_temp_failure_source) return;
  g_temp_failure_source = source;
  fflush(stdout);
  fprintf(stderr, "Unable to create a temporary object in '%s': %s\n", dir.c_str(), strerror(err));
}

}  // namespace

void hil_dump_name(char* buf, int size, const char* source_name, int number) {
  char digits[16];
  int n = snprintf(digits, sizeof digits, "%d", number);
  int keep = 8 - n;
  if (keep < 0) keep = 0;
  snprintf(buf, (size_t)size, "%.*s%s.hil", keep, source_name, digits);
}

void create_objects(int flags) {
  PhaseTimerStart("CreateOBJ");
  time_stamp(&createobj_start_stamp);
  write_object_title();
  int32_t count = hil_unit_count;
  for (int32_t i = 0; i < count; ++i) {
    if (i != 0 && i == count - 1) flags |= ROUTE_LAST;
    if (i != 0) flags &= ~ROUTE_FIRST;
    HILCOM* unit = hil_unit_table[i];
    if (debug_keyword_given("hil")) {
      char name[300];
      hil_dump_name(name, sizeof name, file_options.source_name.value, hil_dump_counter);
      hilComP = unit;
      hilPut(name);
      hil_dump_counter += 1;
    }
    // The output name is kept whole (the object name may be any length).
    std::string output;
    if ((flags & ROUTE_FIRST) && (flags & ROUTE_LAST) && count == 1) {
      if (file_options.Z_code.value)
        output = std::string(file_options.source_name.value) + ".hil";
      else
        output = run_objects.made_name();
    } else {
      char temp[kNameSize];
      std::string dir;
      int err = try_make_temp_name(temp, sizeof temp, "", &dir);
      if (err != 0) {
        // The unit makes no object; the file fails with the reason.
        report_temp_object_failure(dir, err);
        unit_severity = SEV_S;
        hilRelease(unit);
        continue;
      }
      output = temp;
      append_name_list(&g_temp_outputs, temp);
      // Listed whether or not an object is asked for: a signal before the
      // file ends removes it.
      add_temp_file(temp);
    }
    if (file_options.object.value) {
      append_name_list(&object_pieces, output.c_str());
      run_objects.list_while_made();
    }
    if (trace()) printf("BackEnd: '%s'\n", output.c_str());
    const OPTION_RECORD& o = file_options;
    if (((o.object.value == 1 || o.list.value == 1) &&
         o.fe_quit.value >= phase_quit(PHASE_TRANSLATOR)) ||
        ipa_mode) {
      compiler_phase = PHASE_TRANSLATOR;
      if (o.object.value == 1) object_wanted = 1;
      int rc = open_zcode_output(file_options.SourceFile.value, unit);
      PhaseTimerStart(phase_timer(PHASE_TRANSLATOR));
      if (rc == 0) rc = route_unit(output.c_str(), unit, flags);
      if (trace()) printf("BACKEND rc=%d\n", rc);
      if (rc != 0) {
        listing_printf("**** BACKEND FAILED\n");
        unit_severity = SEV_S;
      } else {
        object_created = 1;
      }
      PhaseTimerStop(phase_timer(PHASE_TRANSLATOR));
    }
    hilRelease(unit);
  }
  PhaseTimerStop("CreateOBJ");
  time_stamp(&createobj_end_stamp);
  hil_unit_count = 0;
}

int route_unit(const char* output, HILCOM* unit, int flags) {
  bool recorded_open = listing_stream() != nullptr;
  g_listing_recorded = recorded_open;
  if ((flags & ROUTE_LOOP) && recorded_open) {
    // The route's programs may write the listing; ours is reopened after.
    close_listing_stream(listing_stream());
    listing_set_stream(nullptr);
  }
  int rc;
  if (cmd_options.qvfp.value)
    rc = route_fortran_source(output, unit, flags);
  else if (getenv("BACKEND"))
    rc = route_outside_program(output, unit, flags);
  else if (debug_keyword_given(kOutsideRouteKeyword) || debug_keyword_given(kOutsideDebugKeyword))
    rc = route_outside_program(output, unit, flags);
  else
    rc = route_zcode(output, unit, flags);
  if (recorded_open) {
    if (debug_keyword_given("stdout")) {
      listing_set_stream(stdout);
    } else {
      FILE* old = listing_stream();
      close_listing_stream(old);
      listing_set_stream(nullptr);
      FILE* f = fopen(listing_name, "a");
      if (!f) {
        printf("ListingFile = '%s'\n", listing_name);
        fatal_error("Can't re-open listing file after backend");
      }
      listing_set_stream(f);
    }
  }
  return rc;
}

int route_zcode(const char*, HILCOM* unit, int) {
  if (trace()) printf("Calling HW\n");
  PhaseTimerStart("HW");
  int rc = hw_unit(nullptr, unit, 0, 0);
  PhaseTimerStop("HW");
  if (trace()) printf("HW rc=%d\n", rc);
  zc_units_routed += 1;
  return 0;
}

int route_outside_program(const char* output, HILCOM* unit, int flags) {
  char hil[kNameSize];
  make_temp_name(hil, sizeof hil, "", true);
  add_temp_file(hil);
  hilComP = unit;
  hilPut(hil);
  const char* program = getenv("BACKEND");
  if (!program) program = kOutsideDefaultProgram;
  bool listing_open = g_listing_recorded;
  const char* listing = listing_open ? listing_name : "/dev/null";
  const char* debug = cmd_options.kelpa_debug_list.value ? cmd_options.kelpa_debug_list.value : "";
  std::string text = std::string(program) + " " + hil + " " + output + " '" + listing + "' '' '" +
                     debug + "'";
  if (!(flags & ROUTE_LOOP) && listing_open) remove_output(listing_name);
  if (trace()) printf("Backend: '%s'\n", text.c_str());
  std::vector<std::string> argv;
  if (debug_keyword_given(kOutsideDebugKeyword))
    for (const char* w : kDebugger) argv.push_back(w);
  for (const char* w : {program, (const char*)hil, output, listing, "", debug}) argv.push_back(w);
  int rc = run(argv);
  unlink(hil);
  remove_temp_file(hil);
  return rc;
}

int route_fortran_source(const char* output, HILCOM* unit, int) {
  char source[kNameSize];
  make_temp_name(source, sizeof source, ".f", true);
  add_temp_file(source);
  FILE* f = fopen(source, "w");
  if (!f) {
    fprintf(stderr, "Can't open F77 file(%s).\n", source);
    unlink(source);
    remove_temp_file(source);
    return 1;
  }
  hilComP = unit;
  HilforFlags pf = hilfor_unit_flags(unit);
  int printed = put_program_unit(f, pf.dump, pf.dump_arg, pf.quit, pf.unused);
  fclose(f);
  if (printed == HILFOR_QUIT) {
    // The source dump was all that was asked for: the compilation ends
    // after this unit, the normal way.
    quit_after_dump = 1;
    unlink(source);
    remove_temp_file(source);
    return 0;
  }
  const char* compiler = cmd_options.qvfp_name.value ? cmd_options.qvfp_name.value : "qvf";
  const char* extra = cmd_options.qvfp_opts.value ? cmd_options.qvfp_opts.value : "";
  std::string text = std::string(compiler) + " -qnoprint -qflag=e,e -qmixed " + source +
                     " -c -o " + output + " " + extra;
  if (trace()) printf("%s\n", text.c_str());
  std::vector<std::string> argv = {compiler, "-qnoprint", "-qflag=e,e", "-qmixed",
                                   source,   "-c",        "-o",         output};
  for (const std::string& w : split_command(extra)) argv.push_back(w);
  int rc = run(argv);
  unlink(source);
  remove_temp_file(source);
  return rc;
}

namespace {

// Opens the Z-code output whose back end writes `object` (the old file of
// that name goes first).
int open_zcode_for(const char* source, HILCOM* unit, const char* object) {
  if (zc_output_open) return 0;
  // The channels could not be made for an earlier unit of the file (that
  // was reported once): no unit of it gets code.
  if (g_zcode_open_failed) return 1;
  remove_output(object);
  int flags = 0;
  if (debug_keyword_given("memfile")) flags |= ZC_FLAG_SHARED;
  if (debug_keyword_given("keepzcode")) flags |= ZC_FLAG_KEEP;
  if (debug_keyword_given("syslink")) flags |= ZC_FLAG_SYSLINK;
  char name[256];
  snprintf(name, sizeof name, "%s", source);
  if (zc_open(flags, name, unit) != 0) {
    g_zcode_open_failed = true;
    return 1;
  }
  zc_output_open = 1;
  zc_units_routed = 0;
  return 0;
}

// Finishes the Z-code output: its back end writes `object` and the
// listing `base`.asm.
int finish_zcode_for(const char* object, const std::string& base) {
  if (!zc_output_open) return 0;
  int flags = 0;
  if (file_options.object.value == 1) flags |= ZC_FLAG_OBJECT;
  if (file_options.list.value == 1) flags |= ZC_FLAG_LISTING;
  if (debug_keyword_given("keepzcode")) flags |= ZC_FLAG_KEEP;
  if (debug_keyword_given("memfile")) flags |= ZC_FLAG_SHARED;
  if (debug_keyword_given("syslink")) flags |= ZC_FLAG_SYSLINK;
  // Streams that carry no unit would only make the back end write an empty
  // object over what another route made.
  if (zc_units_routed == 0) flags &= ~(ZC_FLAG_OBJECT | ZC_FLAG_LISTING);
  int rc = zc_finish(flags, base.c_str(), object);
  zc_output_open = 0;
  zc_units_routed = 0;
  return rc;
}

}  // namespace

int open_zcode_output(const char* source, HILCOM* unit) {
  return open_zcode_for(source, unit, run_objects.made_name());
}

int finish_zcode_output() {
  // The listing is named after the object as the user knows it (h.asm for
  // the private object of `yf90 -qlist h.f90`).
  return finish_zcode_for(run_objects.made_name(), run_objects.listing_base());
}

void route_reset_file() {
  free(g_temp_outputs);
  g_temp_outputs = nullptr;
  g_listing_recorded = false;
  g_zcode_open_failed = false;
}

void remove_unit_outputs() {
  if (!g_temp_outputs) return;
  for (const char* p = g_temp_outputs; *p; p = skip_word(p)) remove_listed_temp(word_text(p).c_str());
  free(g_temp_outputs);
  g_temp_outputs = nullptr;
}

bool ipa_units_batchable() {
  return !cmd_options.qvfp.value && !getenv("BACKEND") && !debug_keyword_given(kOutsideRouteKeyword) &&
         !debug_keyword_given(kOutsideDebugKeyword) && !debug_keyword_given("memfile");
}

int ipa_units_zcode(const char* output, HILCOM* const* units, int n, std::vector<std::string>* argv,
                    std::vector<std::string>* files) {
  argv->clear();
  files->clear();
  if (n <= 0) return 0;
  // The first unit's source names the output, as in a compile of a file.
  if (open_zcode_for(hilFileName(units[0], 0), units[0], output) != 0) return 1;
  for (int k = 0; k < n; ++k)
    if (route_unit(output, units[k], ROUTE_IPA) != 0) {
      finish_zcode_for(output, listing_base_of(output));
      return 1;
    }
  int flags = 0;
  if (file_options.object.value == 1) flags |= ZC_FLAG_OBJECT;
  if (file_options.list.value == 1) flags |= ZC_FLAG_LISTING;
  if (debug_keyword_given("keepzcode")) flags |= ZC_FLAG_KEEP;
  if (debug_keyword_given("syslink")) flags |= ZC_FLAG_SYSLINK;
  std::string base = listing_base_of(output);
  int rc = zc_finish_deferred(flags, base.c_str(), output, argv, files);
  zc_output_open = 0;
  zc_units_routed = 0;
  return rc;
}

int ipa_unit_backend(const char* output, HILCOM* unit) {
  // The unit's own source is the first name of its FileTab.
  const char* source = hilFileName(unit, 0);
  if (open_zcode_for(source, unit, output) != 0) return 1;
  int rc = route_unit(output, unit, ROUTE_IPA);
  finish_zcode_for(output, listing_base_of(output));
  return rc;
}

namespace {

void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = (char)(v & 0xff);
  b[at + 1] = (char)((v >> 8) & 0xff);
}
void put32(std::string& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xffff);
  put16(b, at + 2, v >> 16);
}

// The bytes of the empty object: the ELF header, the section names, and
// the section headers of the null section, ".note.GNU-stack" (so that the
// program's stack is not made executable) and ".shstrtab".
std::string empty_object_image() {
  const char names[] = "\0.note.GNU-stack\0.shstrtab";
  const size_t kEhdr = 52, kShdr = 40;
  size_t names_size = sizeof names;  // with the last NUL
  size_t shoff = (kEhdr + names_size + 3) & ~(size_t)3;
  std::string b(shoff + 3 * kShdr, '\0');
  const unsigned char ident[] = {0x7f, 'E', 'L', 'F', 1 /* 32-bit */, 1 /* little-endian */, 1 /* version */};
  for (size_t i = 0; i < sizeof ident; ++i) b[i] = (char)ident[i];
  put16(b, 16, 1);   // e_type: relocatable
  put16(b, 18, 3);   // e_machine: i386
  put32(b, 20, 1);   // e_version
  put32(b, 32, (uint32_t)shoff);
  put16(b, 40, (uint32_t)kEhdr);
  put16(b, 46, (uint32_t)kShdr);
  put16(b, 48, 3);   // e_shnum
  put16(b, 50, 2);   // e_shstrndx
  memcpy(&b[kEhdr], names, names_size);
  size_t note = shoff + kShdr, strtab = shoff + 2 * kShdr;
  put32(b, note + 0, 1);                   // name ".note.GNU-stack"
  put32(b, note + 4, 1);                   // SHT_PROGBITS
  put32(b, note + 16, (uint32_t)kEhdr);    // offset, size 0
  put32(b, note + 32, 1);                  // alignment
  put32(b, strtab + 0, 17);                // name ".shstrtab"
  put32(b, strtab + 4, 3);                 // SHT_STRTAB
  put32(b, strtab + 16, (uint32_t)kEhdr);
  put32(b, strtab + 20, (uint32_t)names_size);
  put32(b, strtab + 32, 1);
  return b;
}

bool write_bytes(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

}  // namespace

bool write_empty_object(const char* object) {
  const std::string image = empty_object_image();
  auto failed = [&](int err) {
    fflush(stdout);
    fprintf(stderr, "Unable to write the object file '%s': %s\n", object, strerror(err));
    return false;
  };
  if (!output_replaceable(object)) {
    int fd = open(object, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    bool ok = write_bytes(fd, image);
    int err = errno;
    if (close(fd) != 0 && ok) return failed(errno);
    return ok ? true : failed(err);
  }
  std::string dir = ".";
  if (const char* slash = strrchr(object, '/')) dir = slash == object ? "/" : std::string(object, slash);
  std::string name = dir + "/.yf90-XXXXXX";
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back('\0');
  int fd = create_listed_temp(temp.data(), 0);
  if (fd < 0) return failed(errno);
  mode_t mask = umask(0);
  umask(mask);
  bool ok = write_bytes(fd, image) && fchmod(fd, 0666 & ~mask) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.data(), object) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) unlink(temp.data());
  remove_temp_file(temp.data());
  return ok ? true : failed(err);
}
