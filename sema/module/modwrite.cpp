// Writing the module file of a MODULE unit: the module's variables laid out
// in a storage block of their own, the syntax trees that dummy arguments
// and function results still need turned into AST stream entries (and put
// back afterwards), and the sections of the file.
//
// A file is written under a new exclusive name beside its final place and
// renamed onto NAME.mod only when every write succeeded, so a reader never
// sees a half-written file and a failed write keeps the old one.  With an
// archive the file is made in a private temporary directory and added by
// "ar cr".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/lexeme.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/aststream.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/module/modfile.h"
#include "sema/module/modint.h"
#include "sema/semmod.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"
#include "support/outpath.h"
#include "support/rtdsize.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "support/trace.h"

namespace {

// The entity words turned into stream indexes, with their old values.
struct SavedWord {
  EntityId entity;
  int word;
  int32_t value;
};
std::vector<SavedWord> saved_words;

void save_and_convert(EntityId e, int word) {
  int32_t value = sym_word(e, word);
  saved_words.push_back({e, word, value});
  sym_word(e, word) = static_cast<int32_t>(ast_put_tree(static_cast<uint32_t>(value)));
}

void restore_ast_words() {
  for (auto it = saved_words.rbegin(); it != saved_words.rend(); ++it) sym_word(it->entity, it->word) = it->value;
  saved_words.clear();
}

// A length and bounds that are expressions (of dummies, say) go into the
// file as trees; the reader rebuilds them from there.
void prepare_variable_for_write(EntityId v) {
  save_and_convert(v, var_f::expr_length);
  for (EntityId dim = sym_ent(v, var_f::dimension_list); dim; dim = sym_ent(dim, dim_f::next)) {
    save_and_convert(dim, dim_f::expr_lower_bound);
    save_and_convert(dim, dim_f::expr_upper_bound);
  }
}

void prepare_dummy_args_for_write(EntityId list, int depth = 0) {
  for (EntityId c = list; c; c = sym_ent(c, list_f::next)) {
    EntityId d = sym_ent(c, list_f::symbol_reference);
    if (!d || (sym_bits(d, dummy_f::dummy_arg_attrs) & ALT_RETURN)) continue;
    EntityId v = sym_ent(d, dummy_f::dummy_arg);
    if (entity_kind(d) == DUMMY_VARIABLE_KIND) {
      if (v && entity_kind(v) == VARIABLE_KIND) prepare_variable_for_write(v);
    } else if ((entity_kind(d) == DUMMY_FUNCTION_KIND || entity_kind(d) == DUMMY_SUBROUTINE_KIND) && v &&
               (entity_kind(v) == FUNCTION_KIND || entity_kind(v) == SUBROUTINE_KIND) && depth < 8) {
      // A dummy procedure declared by an interface body: its own dummies
      // and its result may have bounds and lengths that are expressions.
      prepare_dummy_args_for_write(sym_ent(v, proc_f::arg_list), depth + 1);
      EntityId result = entity_kind(v) == FUNCTION_KIND ? sym_ent(v, proc_f::result) : NO_ENTITY;
      if (result && entity_kind(result) == VARIABLE_KIND) prepare_variable_for_write(result);
    }
  }
}

void prepare_module_for_write(EntityId module) {
  EntityId block = insert_entity(0, COMMON_KIND, 44);
  add_sym_bits(block, common_f::common_attrs, MODULE_COMMON);
  set_sym_ent(module, unit_f::mod_common, block);
  int64_t sum = 0;
  for (EntityId e = sym_ent(module, scope_f::scope_head); e; e = entity_next_in_scope(e)) {
    switch (entity_kind(e)) {
      case SUBROUTINE_KIND:
      case ENTRY_KIND:
        prepare_dummy_args_for_write(sym_ent(e, proc_f::arg_list));
        break;
      case FUNCTION_KIND: {
        prepare_dummy_args_for_write(sym_ent(e, proc_f::arg_list));
        EntityId result = sym_ent(e, proc_f::result);
        if (result && entity_kind(result) == VARIABLE_KIND) prepare_variable_for_write(result);
        break;
      }
      case VARIABLE_KIND:
        if (sym_word(e, var_f::related_common) || sym_word(e, var_f::int_pointer) || sym_word(e, var_f::related_equiv))
          break;
        sym_word(e, var_f::offset) = static_cast<int32_t>(sum);
        if (sym_bits(e, var_f::variable_attrs) & (POINTER_OBJECT | ALLOCATABLE_ARRAY))
          sum += hilRtdSize(sym_half(e, var_f::rank), type_of(sym_word(e, var_f::type_kind)) == TYPE_CHARACTER) + 4;
        else
          sum += sym_word(e, var_f::size);
        break;
      case EQUIVALENCE_KIND:
        if (sym_word(e, equiv_f::related_common)) break;
        for (EntityId c = sym_ent(e, equiv_f::item_list); c; c = sym_ent(c, list_f::next)) {
          EntityId member = sym_ent(c, list_f::symbol_reference);
          if (member && entity_kind(member) == VARIABLE_KIND)
            sym_word(member, var_f::offset) =
                static_cast<int32_t>(sym_word(member, var_f::equiv_offset) + sum - sym_word(e, equiv_f::minimum_offset));
        }
        sum += sym_word(e, equiv_f::size);
        break;
      case USE_KIND:
        if (entity_attrs(e) & (PUBLIC_ENTITY | PRIVATE_ENTITY)) {
          clear_entity_attrs(e, ORIGINALLY_PUBLIC);
        } else {
          EntityId target = sym_ent(e, use_f::module_entity);
          set_entity_attrs(e, target ? entity_attrs(target) & ~ORIGINALLY_PUBLIC : 0);
        }
        break;
      default:
        break;
    }
  }
  sym_word(block, common_f::size) = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

// ---- the file ------------------------------------------------------------------

struct Writer {
  int fd;
  uint64_t position = 0;
  bool failed = false;
  void put(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (!failed && size > 0) {
      ssize_t n = write(fd, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = true;
        return;
      }
      p += n;
      size -= static_cast<size_t>(n);
      position += static_cast<uint64_t>(n);
    }
  }
  void zeros(size_t size) {
    static const uint8_t kZero[64] = {};
    while (size > 0) {
      size_t n = size < sizeof kZero ? size : sizeof kZero;
      put(kZero, n);
      size -= n;
    }
  }
  uint32_t here() const { return position > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(position); }
};

void write_entity_pages(Writer& w, ModHeader& h) {
  h.pages_offset = w.here();
  int32_t words = symtab.sym_space_top;
  h.page_words = static_cast<uint32_t>(words);
  for (int32_t p = 0; words > 0; ++p) {
    int32_t n = words < SYM_PAGE_WORDS ? words : SYM_PAGE_WORDS;
    w.put(sym_pages.pages[p], sizeof(int32_t) * static_cast<size_t>(n));
    words -= n;
  }
  h.segments_offset = w.here();
  if (module_symbol_table.count > 0) w.put(seginfo, sizeof(SegInfo) * static_cast<size_t>(module_symbol_table.count));
}

void write_name_sections(Writer& w, ModHeader& h) {
  h.pool_offset = w.here();
  size_t used = static_cast<size_t>(lex_text_fill);
  w.put(lex_text, used);
  w.zeros((4 - used % 4) % 4);
  h.names_offset = w.here();
  h.name_count = static_cast<uint32_t>(name_count);
  w.put(name_info, sizeof(NAME_INFO) * static_cast<size_t>(name_count));
}

void write_value_table(Writer& w, ModHeader& h) {
  h.values_offset = w.here();
  int32_t top = value_table.value_table_top;
  if (top == 0) {
    h.values_length = 0;
    return;
  }
  // The word after the last value is written as zero bytes: the table's
  // storage need not reach that far.
  h.values_length = static_cast<uint32_t>(top) + 4;
  w.put(value_table.buffer, static_cast<size_t>(top));
  w.zeros(4);
}

void write_ast_stream(Writer& w, ModHeader& h) {
  const uint32_t* words = nullptr;
  uint32_t count = 0;
  ast_put_buffer(&words, &count);
  h.ast_offset = w.here();
  if (count) {
    w.put(words, sizeof(uint32_t) * count);
    ast_put_reset();
  }
}

bool write_module_sections(int fd, ModHeader& h) {
  Writer w{fd};
  w.put(&h, sizeof h);
  write_entity_pages(w, h);
  if (!w.failed) write_name_sections(w, h);
  if (!w.failed) write_value_table(w, h);
  if (!w.failed) write_ast_stream(w, h);
  if (w.failed || lseek(fd, 0, SEEK_SET) != 0) return false;
  Writer header{fd};
  header.put(&h, sizeof h);
  return !header.failed;
}

bool driver_trace() { return is_debug_keyword("driver", cmd_options.fe_debug_list.value); }

// A new exclusive file beside `final_path` (same directory).
int create_beside(const std::string& final_path, std::string& temp) {
  if (!output_replaceable(final_path.c_str())) {
    // A device or a FIFO is written in place.
    temp.clear();
    return open(final_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  }
  temp = final_path + ".XXXXXX";
  std::vector<char> buf(temp.begin(), temp.end());
  buf.push_back('\0');
  // Listed from its creation: a signal before it is renamed into place
  // removes it.
  int fd = create_listed_temp(buf.data(), 0);
  temp = buf.data();
  if (fd >= 0) {
    // A module file is as readable as any file the user makes.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  return fd;
}

}  // namespace

void module_write(int32_t unit) {
  NodeId root = NodeId::from_word(unit);
  EntityId module(get_field(root, FLD_unit_ast_symref));
  if (!module || entity_kind(module) != MODULE_KIND) fatal_error("module_write: called in a non-module unit");
  NodeId stmt = get_field(root, FLD_unit_ast_unit_stmt);
  NodeId name_node = get_field(stmt, FLD_module_stmt_ast_name);
  std::string name = token_text(get_field(name_node, FLD_name_ast_token));
  if (name.size() + 4 > 260) {
    diag_at(msg::K5365_LENGTH_OF_MODULE_NAME_MUST, name_node, {"260"});
    return;
  }
  // The check of everything written so far, read back from the file and
  // appended to it; false when that fails.
  auto append_module_check = [](int out) {
    off_t size = lseek(out, 0, SEEK_END);
    if (size < 0) return false;
    std::vector<uint8_t> all(static_cast<size_t>(size));
    size_t got = 0;
    while (got < all.size()) {
      ssize_t r = pread(out, all.data() + got, all.size() - got, static_cast<off_t>(got));
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    uint32_t sum = module_check_sum(all.data(), all.size());
    uint8_t trailer[MODULE_CHECK_BYTES];
    memcpy(trailer, MODULE_CHECK_MAGIC, 4);
    for (int i = 0; i < 4; ++i) trailer[4 + i] = static_cast<uint8_t>(sum >> (8 * i));
    return pwrite(out, trailer, sizeof trailer, size) == static_cast<ssize_t>(sizeof trailer);
  };
  ModHeader h{};
  memcpy(h.magic, MODULE_MAGIC, 4);
  h.stamp = static_cast<uint32_t>(time(nullptr)) | static_cast<uint32_t>(clock());
  h.options = file_options.mixed.value & 1;
  bool header_only = unit_severity >= SEV_S;
  if (header_only) h.flags = 1;

  std::string archive = file_options.modlib.value ? file_options.modlib.value : "";
  while (archive.size() > 1 && archive.back() == '/') archive.pop_back();
  std::string dir = file_options.moddir.value ? file_options.moddir.value : "";
  std::string private_dir;
  if (!archive.empty()) {
    char tmpl[4096];
    const char* tmp = getenv("TMPDIR");
    snprintf(tmpl, sizeof tmpl, "%s/yf90modXXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(tmpl)) {
      diag_at(msg::K5363_MODULE_FILE_COULD_NOT_BE, stmt, {name.c_str()});
      return;
    }
    private_dir = tmpl;
    dir = private_dir + "/";
  }
  std::string path = dir + name + ".mod";

  if (!header_only) {
    saved_words.clear();
    prepare_module_for_write(module);
  }
  std::string temp;
  int fd = create_beside(path, temp);
  bool written = false;
  if (fd < 0) {
    diag_at(msg::K5363_MODULE_FILE_COULD_NOT_BE, stmt, {name.c_str()});
  } else {
    if (header_only) {
      Writer w{fd};
      w.put(&h, sizeof h);
      written = !w.failed;
    } else {
      written = write_module_sections(fd, h);
    }
    if (written) written = append_module_check(fd);
    if (close(fd) != 0) written = false;
    if (written && !temp.empty() && rename(temp.c_str(), path.c_str()) != 0) written = false;
    if (!written && !temp.empty()) unlink(temp.c_str());
    if (!temp.empty()) remove_temp_file(temp.c_str());
    if (!written) diag_at(msg::K5364_INPUT_OUTPUT_ERROR_WHILE, stmt, {name.c_str()});
  }
  if (written && !archive.empty()) {
    if (driver_trace()) printf("ar cr %s %s\n", archive.c_str(), path.c_str());
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Shielded: the archiver ended half way would leave its own temporary
    // file beside the archive.
    int rc = spawn_wait_shielded({"ar", "cr", archive, path}, null_fd, null_fd, true);
    if (null_fd >= 0) close(null_fd);
    if (rc != 0) diag_at(msg::K5364_INPUT_OUTPUT_ERROR_WHILE, stmt, {name.c_str()});
  }
  if (!private_dir.empty()) {
    unlink(path.c_str());
    rmdir(private_dir.c_str());
  }
  restore_ast_words();
}
