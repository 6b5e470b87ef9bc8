// The compilation's Z-code streams: opening them with their header and
// information records, completing them after the last unit (tables, header
// counts, end records, the MAX and MIN routines, the string pool), the
// back-end run over them and the closing of their channels.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "support/trace.h"
#include "zcode/zcdump.h"
#include "zcode/zcintr.h"
#include "zcode/zcode.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

ZC_PARAMS zc_params;
uint32_t zc_highest_label;
uint8_t zc_linkage;
uint32_t zc_function_count, zc_max_syma, zc_max_symb, zc_dbg_sym_count, zc_dbg_types_written,
    zc_dbg_last_type, zc_dbg_block_count;

namespace {

const char kBackEnd[] = "tq32.exe";

// The SRC records of the first header; files met later go before stream
// 0's EOF, so that the rewritten header keeps its size.
uint32_t header_src_count;
std::string header_source;  // the source's name, for a unit without a file table

uint32_t word_at(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The source files of the compilation, copied from the current unit when
// it becomes current (the driver releases a unit after its translation):
// the unit's file table, else the front end's file table of the source
// file, else the source's name.
std::vector<std::string> source_files;

void take_source_files(HILCOM* unit) {
  std::vector<std::string> files;
  if (unit && unit->FileTabCount > 0) {
    for (uint32_t i = 0; i < unit->FileTabCount; ++i) files.push_back(hilFileName(unit, i));
  } else {
    for (int32_t i = 0; i < msg_files_count; ++i)
      files.push_back(msg_files[i].name ? msg_files[i].name : "");
  }
  if (files.empty()) files.push_back(header_source);
  if (files.size() >= source_files.size()) source_files = files;
}

void write_src(uint32_t i) {
  const std::string& name = i < source_files.size() ? source_files[i] : header_source;
  uint32_t len = (uint32_t)name.size();
  zc_emit_BUNAMED(ZC_OP_SRC, i, len, zc_pool_add(len, name.data()));
}

// The SRC records and the nine DEF records; `first` the first writing.
void write_header(bool first) {
  if (first) header_src_count = (uint32_t)source_files.size();
  for (uint32_t i = 0; i < header_src_count; ++i) write_src(i);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_SYM, 0, zc_symbol_count);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_TYP, 0, zc_type_count);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_LIT, 0, zc_literal_count);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_FN, 0, zc_function_count);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_ALI_A, 0, zc_max_syma);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_ALI_B, 0, zc_max_symb);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_DBG_SYM, 0, zc_dbg_sym_count);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_DBG_TYP, zc_dbg_types_written ? 1 : 0, zc_dbg_last_type);
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_DBG_BLK, 0, zc_dbg_block_count);
}

// An INFO record of kind 1 pointing at a name descriptor {kind, length, offset}.
void write_name_info(uint16_t kind, const char* name) {
  uint32_t len = (uint32_t)strlen(name);
  uint32_t at = zc_pool_add(len, name);
  uint8_t desc[8] = {(uint8_t)kind, (uint8_t)(kind >> 8), (uint8_t)len, (uint8_t)(len >> 8),
                     (uint8_t)at, (uint8_t)(at >> 8), (uint8_t)(at >> 16), (uint8_t)(at >> 24)};
  zc_emit_BUINFO(ZC_OP_INFO, 1, 8, zc_pool_add(8, desc));
}

// Byte 7 of the compile-unit information block (zero in the block's own
// layout) carries the back end's optimization level to the back end: the
// highest `kelpa_opt` of the units in the streams, so that a unit compiled
// for the optimizing code generator gets it.  The block is in the string
// pool, which is written at the end: zc_finish puts the level in then.
constexpr uint32_t kUnitInfoBackEndLevel = 7;
uint32_t unit_info_at;
uint8_t backend_level;

void take_backend_level(const ZC_PARAMS& p) {
  uint8_t level = p.backend_opt > 255 ? 255 : (uint8_t)p.backend_opt;
  if (level > backend_level) backend_level = level;
}

void write_unit_info() {
  const ZC_PARAMS& p = zc_params;
  int level = p.flags & 3;
  uint32_t w0 = 0;
  if (p.flags & 0x10) w0 |= 1u << 0;
  if (p.stackprobes) w0 |= 1u << 2;
  if (p.fastfloat) w0 |= 1u << 3;
  if (p.build == 1) w0 |= 1u << 6;
  if (p.fastint) w0 |= 1u << 13;
  if (p.flags & 0x08) w0 |= 1u << 15;
  if (p.floatwait) w0 |= 1u << 16;
  if (level <= 1) w0 |= 1u << 18;
  uint8_t block[20] = {0};
  for (int i = 0; i < 4; ++i) block[i] = (uint8_t)(w0 >> (8 * i));
  block[5] = p.arch == 101 ? 4 : p.arch == 102 ? 5 : 3;
  block[6] = (uint8_t)level;
  unit_info_at = zc_pool_add(20, block);
  zc_emit_BUINFO(ZC_OP_INFO, 0, 20, unit_info_at);
}

// The two labels of each MAX and MIN routine, taken before the label count
// is written so that the count covers them.
std::vector<uint32_t> min_max_labels;

void take_min_max_labels() {
  min_max_labels.clear();
  for (int i = 0; i < 2 * (zc_max_count + zc_min_count); ++i)
    min_max_labels.push_back(++zc_highest_label);
}

void write_min_max(const ZcMinMaxProc& m, bool is_max, int k) {
  uint32_t a = min_max_labels[2 * k], b = min_max_labels[2 * k + 1];
  zc_emit_id(ZC_OP_ENT, m.proc);
  zc_emit_id(ZC_OP_PSTR, m.arg1);
  zc_emit_id(ZC_OP_PSTR, m.arg2);
  zc_emit_BU2(ZC_OP_LEX, 1, m.proc);
  zc_emit_id(ZC_OP_LOD, m.arg1);
  zc_emit_id(ZC_OP_LOD, m.arg2);
  zc_emit_BUCOND(is_max ? ZC_OP_GEQ : ZC_OP_LEQ);
  zc_emit_jump(ZC_OP_FJP, {b, ZC_IF_LAB});
  zc_emit_id(ZC_OP_LOD, m.arg1);
  zc_emit_BU0(ZC_OP_RSTR);
  zc_emit_jump(ZC_OP_UJP, {a, ZC_GENERAL_LAB});
  zc_emit_label({b, ZC_IF_LAB});
  zc_emit_id(ZC_OP_LOD, m.arg2);
  zc_emit_BU0(ZC_OP_RSTR);
  zc_emit_jump(ZC_OP_UJP, {a, ZC_GENERAL_LAB});
  zc_emit_label({a, ZC_GENERAL_LAB});
  zc_emit_BU0(ZC_OP_RET);
  zc_emit_id(ZC_OP_END, m.proc);
}

void write_tables() {
  for (uint32_t i = 1; i <= zc_type_count; ++i) {
    const ZC_TYPE* t = zc_types[i];
    zc_emit_BUTYP(ZC_OP_SYMT, t->number, 0, 0, t->size, 0, 0, 0, t->dt);
  }
  for (uint32_t i = 1; i <= zc_symbol_count; ++i) {
    const ZC_SYMBOL* s = zc_symbols[i];
    if (s->kind == 3) {
      uint32_t owner = s->owner;
      if (owner && owner <= zc_symbol_count && zc_symbols[owner]->dt == ZC_DT_FUNC) owner = 0;
      zc_emit_BUILDB(s->number, s->size, owner, s->offset, s->alias_set, s->flags2, s->dt,
                     s->name_len, s->name_off);
      continue;
    }
    zc_emit_BUILD(s->number, s->size, s->owner, s->flags1, s->flags2, s->dt, s->storage_class,
                  s->align, s->name_len, s->name_off);
    if (s->type || s->alias_set || s->linkage || s->internal || s->nargs || s->name2_len ||
        s->name2_off)
      zc_emit_BUILDE(s->number, s->type, s->alias_set, s->linkage, s->internal, s->nargs,
                     s->name2_len, s->name2_off);
  }
}

void dump_line(const char* line, void*) { listing_printf("%s", line); }

// The four finished streams into the listing, when the debug keyword
// "zcdump" is given.
void dump_streams() {
  if (!is_debug_keyword("zcdump", cmd_options.fe_debug_list.value)) return;
  std::string bytes[ZC_STREAM_COUNT];
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) zc_channel_bytes(s, &bytes[s]);
  zc_dump_streams(bytes, dump_line, nullptr);
}

}  // namespace

ZC_PARAMS zc_params_from_options(const OPTION_RECORD& o) {
  ZC_PARAMS p{};
  p.arch = (uint32_t)o.arch.value;
  p.flags = (uint8_t)((o.optimize.value & 3) | (o.list.value & 1) << 2 |
                      (o.profile_support.value != 0) << 3 | (o.dbg.value & 1) << 4);
  p.build = (uint32_t)o.build.value;
  p.call = (uint32_t)o.call.value;
  p.fastfloat = (uint32_t)o.fastfloat.value;
  p.fastint = (uint32_t)o.fastint.value;
  p.floatwait = (uint32_t)o.floatwait.value;
  p.link = (uint32_t)o.link.value;
  p.linkinfo = (uint32_t)o.linkinfo.value;
  p.stackprobes = (uint32_t)o.stackprobes.value;
  p.backend_opt = (uint32_t)o.kelpa_opt.value;
  return p;
}

ZC_PARAMS zc_params_of(const HILCOM* unit) {
  // A block that the unit's HIL did not fill (its arch word, never 0 once
  // filled, is 0) is formed from the options record by the same rule.
  if (!unit || word_at(unit->UnitParams) == 0) return zc_params_from_options(file_options);
  ZC_PARAMS p{};
  const uint8_t* b = unit->UnitParams;
  p.arch = word_at(b);
  p.flags = b[4];
  p.build = word_at(b + 8);
  p.call = word_at(b + 12);
  p.fastfloat = word_at(b + 16);
  p.fastint = word_at(b + 20);
  p.floatwait = word_at(b + 24);
  p.link = word_at(b + 28);
  p.linkinfo = word_at(b + 32);
  p.stackprobes = word_at(b + 36);
  p.backend_opt = unit->BackEndOpt;
  return p;
}

int zc_open(int flags, const char* source_name, HILCOM* unit) {
  zc_tables_reset_compilation();
  zc_highest_label = 0;
  zc_function_count = zc_max_syma = zc_max_symb = 0;
  zc_dbg_sym_count = zc_dbg_types_written = zc_dbg_last_type = zc_dbg_block_count = 0;
  zc_params = zc_params_of(unit);
  backend_level = 0;
  take_backend_level(zc_params);
  zc_linkage = zc_params.call == 1 ? 4 : 1;
  intr_init(zc_params.call == 1);
  // Flag 32 (syslink) has no meaning for the channels.
  if (int rc = zc_open_channels(flags & (ZC_FLAG_KEEP | ZC_FLAG_SHARED), source_name)) return rc;
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) zc_fileoff[s] = 0;
  zc_init(0, nullptr);
  header_source = source_name;
  source_files.clear();
  take_source_files(unit);
  write_header(true);
  write_name_info(2, zc_params.build == 1 ? "_dllentry" : "_exeentry");
  write_unit_info();
  if (zc_params.linkinfo == 1) {
    write_name_info(4, "hst386.lib");
    if (zc_params.link == 1) {
      write_name_info(4, "krc4sbsi.lib");
      write_name_info(4, "krccsbsi.lib");
    } else {
      write_name_info(4, "krc4sbs.lib");
      write_name_info(4, "krccsbs.lib");
    }
  }
  return 0;
}

int hw_unit(void*, HILCOM* unit, int, int) {
  hilComP = unit;
  zc_params = zc_params_of(unit);
  take_backend_level(zc_params);
  take_source_files(unit);
  hw_gen_unit(zc_params);
  return 0;
}

const char* zc_backend_program() {
  static std::string program;
  const char* kelpa = getenv("KELPA");
  if (kelpa && *kelpa) {
    program = kelpa;
  } else {
    program = spawn_beside_self(kBackEnd);
    if (program.empty()) program = kBackEnd;
  }
  return program.c_str();
}

namespace {

// Runs the back end over the four channels with the option words; see
// zc_run_backend.
int run_backend(std::vector<std::string> argv) {
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) argv.push_back(zc_channel_name(s));
  fflush(nullptr);
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    COMM_STREAM* ch = zc_fileptr[s];
    if (ch && ch->file != COMM_NO_FILE) {
      CommFlush(ch);
      close(ch->file);
      ch->file = COMM_NO_FILE;
    }
  }
  errno = 0;
  int rc = spawn_wait(argv);
  if (rc == SPAWN_NOT_STARTED) {
    int err = errno ? errno : 1;
    internal_warning("Operating system could not execute back end", err);
    rc = err;
  } else if (rc == 20) {
    // Our back end ends with 20 when it could not write its output (a full
    // or read-only directory, no memory) and has said why, naming the file:
    // the unit fails without a guess of ours before that reason.  Another
    // back end (KELPA) gets the warning.
    const char* kelpa = getenv("KELPA");
    if (kelpa && *kelpa) internal_warning("Not enough system resources to run back end", 20);
  } else if (rc != 0) {
    // Ends the process; its exit hooks remove the channels.
    internal_error(argv[0].c_str(), rc);
  }
  // Only the files that exist are opened again (a memory channel that never
  // spilled has none).
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    COMM_STREAM* ch = zc_fileptr[s];
    if (!ch || (ch->block && ch->block[8] == 0)) continue;
    int fd = open(ch->path, O_RDONLY);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      CommError(COMM_ERR_OPEN, 1);
    }
    ch->file = fd;
  }
  return rc;
}

}  // namespace

int zc_run_backend(const char* options, int, const char*) {
  std::vector<std::string> argv = {zc_backend_program()};
  for (const char* p = options; *p;) {
    while (*p == ' ') ++p;
    const char* q = p;
    while (*q && *q != ' ') ++q;
    if (q > p) argv.emplace_back(p, (size_t)(q - p));
    p = q;
  }
  return run_backend(argv);
}

namespace {

// Writes the tables and the ends of the four streams; the back end's
// command (without the channels' names) goes into *argv when an object or
// a listing is wanted and the streams were written whole.  1 when a
// stream could not be written.
int finish_streams(int flags, const char* base, const char* object_name, std::vector<std::string>* argv) {
  zc_linkage = zc_params.call == 1 ? 4 : 1;
  if (zc_stream_depth() > 0) zc_stream(ZC_POP);
  zc_stream(ZC_HEADER);
  write_tables();
  take_min_max_labels();
  zc_emit_BU3(ZC_OP_DEF, ZC_TAB_LAB, 1, zc_highest_label);
  zc_stream(ZC_POP);
  // The header again, over the first, with the final counts.
  int32_t end = zc_fileoff[ZC_HEADER];
  if (CommSeek(zc_fileptr[ZC_HEADER], 0, 0) != 0)
    internal_error("untable to reposition header file for update", 0);
  zc_fileoff[ZC_HEADER] = 0;
  zc_stream(ZC_HEADER);
  write_header(false);
  zc_stream(ZC_POP);
  if (CommSeek(zc_fileptr[ZC_HEADER], end, 0) != 0)
    internal_error("untable to reposition header file for update", 0);
  zc_fileoff[ZC_HEADER] = end;
  zc_stream(ZC_HEADER);
  for (uint32_t i = header_src_count; i < source_files.size(); ++i) write_src(i);
  zc_emit_BU2(ZC_OP_EOF, 0, 0);
  zc_stream(ZC_POP);
  zc_stream(ZC_INIT);
  zc_emit_BU2(ZC_OP_EOF, 0, 0);
  zc_stream(ZC_POP);
  zc_stream(ZC_CODE);
  for (int i = 0; i < zc_max_count; ++i) write_min_max(zc_max_procs[i], true, i);
  for (int i = 0; i < zc_min_count; ++i)
    write_min_max(zc_min_procs[i], false, zc_max_count + i);
  zc_emit_BU2(ZC_OP_EOF, 0, 0);
  zc_stream(ZC_POP);
  if (unit_info_at + 20 <= zc_pool_size) zc_pool[unit_info_at + kUnitInfoBackEndLevel] = backend_level;
  if (zc_pool_size > 0 &&
      CommWrite(zc_pool, (int32_t)zc_pool_size, zc_fileptr[ZC_POOL]) != (int32_t)zc_pool_size)
    internal_error("unable to write string pool", 0);
  zc_fileoff[ZC_POOL] += (int32_t)zc_pool_size;
  intr_finish();
  dump_streams();

  int rc = 0;
  // A stream that could not be written whole (reported when it failed)
  // gives no object: the file fails.
  bool streams_written = true;
  for (int s = 0; s < ZC_STREAM_COUNT; ++s)
    if (CommWriteFailed(zc_fileptr[s])) streams_written = false;
  if (!streams_written) rc = 1;
  argv->clear();
  if (streams_written && (flags & (ZC_FLAG_OBJECT | ZC_FLAG_LISTING))) {
    // The object is asked for by its exact name (-c -o q.o gives q.o); the
    // listing after the base name.
    // The names stay whole words, blanks and all.
    *argv = {zc_backend_program()};
    if (flags & ZC_FLAG_OBJECT) argv->insert(argv->end(), {"-O", object_name});
    if (flags & ZC_FLAG_LISTING) argv->insert(argv->end(), {"-A", std::string(base) + ".asm"});
    int level = zc_params.flags & 3;
    argv->insert(argv->end(), {"-I", level == 1 || level == 2 ? "3" : "0"});
    if (flags & ZC_FLAG_SHARED) argv->push_back("-m");
    // The debug keyword "tqllvm" has the LLVM path translate at level 0
    // too; under -v the back end says which path translates.
    if (is_debug_keyword("tqllvm", cmd_options.fe_debug_list.value)) argv->push_back("-L");
    if (cmd_options.verbose.value != 0) argv->push_back("-v");
  }
  return rc;
}

}  // namespace

int zc_finish(int flags, const char* base, const char* object_name) {
  std::vector<std::string> argv;
  int rc = finish_streams(flags, base, object_name, &argv);
  if (!argv.empty()) rc = run_backend(argv);
  zc_close_channels((flags & ZC_FLAG_KEEP) ? 0 : 1);
  return rc;
}

int zc_finish_deferred(int flags, const char* base, const char* object_name, std::vector<std::string>* argv,
                       std::vector<std::string>* files) {
  files->clear();
  int rc = finish_streams(flags, base, object_name, argv);
  if (rc == 0 && !argv->empty()) {
    for (int s = 0; s < ZC_STREAM_COUNT; ++s) argv->push_back(zc_channel_name(s));
    for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
      COMM_STREAM* ch = zc_fileptr[s];
      if (!ch) continue;
      if (ch->file != COMM_NO_FILE) {
        CommFlush(ch);
        close(ch->file);
        ch->file = COMM_NO_FILE;
      }
      files->push_back(ch->path);
    }
  }
  // The channels' files stay for the back end; they remain the run's
  // temporary files until the caller removes them (listed again before
  // the channels drop their names).
  for (const std::string& f : *files) add_temp_file(f.c_str());
  zc_close_channels(argv->empty() ? 1 : 0);
  return rc;
}
