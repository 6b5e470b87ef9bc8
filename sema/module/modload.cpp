// Reading module files and USE association: the USE statements of a
// scoping unit grouped by module, each module file read once per program
// unit and checked before any of it is used, its accessible entities
// imported into the current scope under their local names, the rename and
// ONLY lists applied, and names that two modules define apart made
// ambiguous.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/msglog.h"
#include "diag/msgnames.h"
#include "lexer/token.h"
#include "parser/astlist.h"
#include "parser/astnodes.h"
#include "parser/nametab.h"
#include "parser/nodes.h"
#include "parser/spans.h"
#include "sema/entity.h"
#include "sema/module/modfile.h"
#include "sema/module/modint.h"
#include "sema/stmt/helpers.h"
#include "sema/semmod.h"
#include "sema/symtab.h"
#include "support/options.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "support/trace.h"
#include "support/wordlist.h"

namespace {

struct RenameEntry {
  NodeId local;
  NodeId use;
  // Further local names of the same use name (ONLY: J => I, K => I).
  std::vector<NodeId> more_locals;
  // Name id of the next listed entry, with 0 as the end of the chain.
  int32_t next = 0;
  bool found = false;
  bool listed = false;
};
// Unit lifetime: sized by reset_rename_table at the start of each unit.
std::vector<RenameEntry> rename_table;
// True while each USE statement seen for the current module has an ONLY list. A single plain USE
// in the group clears it, and then unlisted names are imported as well.
bool only_group = false;

const char* text_of(int32_t name) { return name > 0 && name < name_count ? name_text(name) : ""; }

// Grows the table on demand, because names entered after the last reset have ids past its end.
// Growth may move the entries, so a returned pointer holds only until the next call.
RenameEntry* rename_entry(int32_t name) {
  if (name <= 0) return nullptr;
  if (static_cast<size_t>(name) >= rename_table.size()) rename_table.resize(static_cast<size_t>(name) + 1);
  return &rename_table[static_cast<size_t>(name)];
}

// Resets just the entries on the chain, so the cost follows the length of the last rename lists
// and not the size of the name table.
void clear_listed_chain() {
  if (rename_table.empty()) return;
  for (int32_t n = rename_table[0].next; n;) {
    RenameEntry& r = rename_table[static_cast<size_t>(n)];
    // Read before the entry is overwritten, since the reset sets its next field to 0 and would cut
    // the walk short.
    int32_t next = r.next;
    r = RenameEntry{};
    n = next;
  }
  rename_table[0].next = 0;
}

// ---- reading a file ---------------------------------------------------------

bool read_whole(int fd, std::vector<uint8_t>& out) {
  struct stat st;
  // Only a regular file has a size that can be relied on for the buffer; a directory or a pipe
  // that happens to bear the name is refused.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = read(fd, out.data() + got, out.size() - got);
    // End of file before st_size bytes counts as a failure too, so the caller never gets a partly
    // filled buffer reported as good.
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

std::string archive_name() {
  // An unset option gives an empty string. Trailing slashes are then cut, but a lone "/" stays:
  // "mods.a//" becomes "mods.a".
  std::string a = file_options.modlib.value ? file_options.modlib.value : "";
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  return a;
}

// The archive member NAME.mod into a fresh private temporary file, read
// whole; false when the archiver has no such member.
bool read_from_archive(const std::string& member, std::vector<uint8_t>& out, bool* read_failed) {
  char temp[4096];
  make_temp_name(temp, sizeof temp, ".mod", true);
  add_temp_file(temp);
  bool ok = false;
  int fd = open(temp, O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int rc = spawn_wait_redirected({"ar", "p", archive_name(), member}, fd, null_fd);
    if (null_fd >= 0) close(null_fd);
    if (rc == 0) {
      // The archiver wrote through the same open file, which leaves the shared offset at the end.
      // Without the rewind read_whole would meet end of file at once.
      lseek(fd, 0, SEEK_SET);
      // Set as soon as the member exists, whether or not it can be read. A read failure travels in
      // read_failed, so the caller reports it and does not go on to the directories.
      ok = true;
      if (!read_whole(fd, out)) *read_failed = true;
    }
    close(fd);
  }
  remove_listed_temp(temp);
  return ok;
}

// The bytes of the module file; status bits for what went wrong.
bool read_module_file(const char* text, std::vector<uint8_t>& image, int32_t* status) {
  *status = 0;
  std::string name(text);
  // An overlong name is cut and the search goes on, but the status bit stays set. load_module
  // gives no stamp to a row with a status bit, so the module is still reported and not used.
  if (name.size() > static_cast<size_t>(MODULE_NAME_LIMIT)) {
    *status |= MOD_NAME_TOO_LONG;
    name.resize(MODULE_NAME_LIMIT);
  }
  name += ".mod";
  bool found = false, read_failed = false;
  // The archive comes first; the directories are searched only when it has no such member.
  if (file_options.modlib.value && *file_options.modlib.value)
    found = read_from_archive(name, image, &read_failed);
  if (!found) {
    // The module directories (-M, then "./"), then the -I directories of
    // the command line that are not among them, in their order.
    std::vector<std::string> search;
    for (const char* list : {file_options.module_dirs.value, cmd_options.include_dirs.value}) {
      int count = 0;
      char** dirs = word_list_to_argv(list, &count);
      for (int i = 0; i < count; ++i)
        if (std::find(search.begin(), search.end(), dirs[i]) == search.end()) search.push_back(dirs[i]);
      free_argv(dirs);
    }
    for (size_t i = 0; i < search.size() && !found; ++i) {
      // No separator is added here, so each directory in the lists must already end in "/".
      std::string path = search[i] + name;
      int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      // The first file that opens settles the search. If it proves unreadable that is an error,
      // and a file of the same name in a later directory is not taken instead.
      found = true;
      if (!read_whole(fd, image)) read_failed = true;
      close(fd);
    }
  }
  if (!found) {
    *status |= MOD_NOT_FOUND;
    return false;
  }
  // The length is tested before the magic is compared, and it also covers the header that
  // load_module copies out of the buffer.
  if (read_failed || image.size() < sizeof(ModHeader) || memcmp(image.data(), MODULE_MAGIC, 4) != 0) {
    *status |= MOD_READ_ERROR;
    return false;
  }
  // The writer's check must be there and match; it is no part of the
  // sections.
  if (image.size() < sizeof(ModHeader) + MODULE_CHECK_BYTES) {
    *status |= MOD_READ_ERROR;
    return false;
  }
  // The trailer starts here: the check magic, then the sum with its low byte first, so the bytes
  // 78 56 34 12 stand for 0x12345678. The sum covers everything before the trailer, the header
  // included.
  size_t body = image.size() - MODULE_CHECK_BYTES;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(image[body + 4 + i]) << (8 * i);
  if (memcmp(image.data() + body, MODULE_CHECK_MAGIC, 4) != 0 || stored != module_check_sum(image.data(), body)) {
    *status |= MOD_READ_ERROR;
    return false;
  }
  // With the trailer gone, the size of the buffer is the end of the AST section, which
  // sections_valid and the AST word count depend on.
  image.resize(body);
  return true;
}

// A full file's sections must follow each other in order, each inside the
// file, with whole records.
bool sections_valid(const ModHeader& h, size_t size) {
  // Computed in 64 bits so that a huge word count cannot wrap round to a matching offset. At least
  // 12 words are required because process_use reads word 10 of the pages.
  uint64_t pages_end = static_cast<uint64_t>(h.pages_offset) + 4ull * h.page_words;
  if (h.pages_offset != sizeof(ModHeader) || h.page_words < 12 || pages_end != h.segments_offset) return false;
  // The offsets are unsigned, so their order is tested before they are subtracted; otherwise a
  // backward offset would turn into a large positive length.
  if (h.pool_offset < h.segments_offset || (h.pool_offset - h.segments_offset) % sizeof(SegInfo) != 0) return false;
  if (h.names_offset < h.pool_offset || (h.names_offset - h.pool_offset) % 4 != 0) return false;
  if (h.name_count < 1) return false;
  // A name record is three words, 12 bytes, the same stride that map_module_names and
  // module_local_name use.
  uint64_t names_end = static_cast<uint64_t>(h.names_offset) + 12ull * h.name_count;
  if (names_end != h.values_offset) return false;
  if (static_cast<uint64_t>(h.values_offset) + h.values_length != h.ast_offset) return false;
  if (h.ast_offset > size || (size - h.ast_offset) % 4 != 0) return false;
  return true;
}

// The name map: word 0 of each name record becomes the local name id, once
// every record's lexeme has been found inside the name pool.
bool map_module_names(MTabEntry& m) {
  const ModHeader& h = m.header;
  const char* pool = reinterpret_cast<const char*>(m.image + h.pool_offset);
  uint32_t pool_size = h.names_offset - h.pool_offset;
  int32_t* records = m.name_map;
  for (uint32_t i = 1; i < h.name_count; ++i) {
    int32_t* r = records + 3 * i;
    // Word 1 is the offset of the text in the pool, with a two-byte length just before it. For
    // offset 2 and length 3, the length sits in bytes 0 and 1, the text in 2 to 4 and its zero
    // byte at 5, so the pool needs at least 6 bytes.
    uint32_t at = static_cast<uint32_t>(r[1]);
    if (at < 2 || at >= pool_size) return false;
    uint16_t length;
    memcpy(&length, pool + at - 2, 2);
    if (static_cast<uint64_t>(at) + length >= pool_size || pool[at + length] != '\0') return false;
    // Refuses a zero byte inside the text. The scan stays in the pool because the byte at the
    // stated length was just found to be zero.
    if (strlen(pool + at) != length) return false;
  }
  // A second pass, so that a file with one bad record adds nothing to the local name table.
  for (uint32_t i = 1; i < h.name_count; ++i) {
    int32_t* r = records + 3 * i;
    uint16_t code;
    memcpy(&code, r + 2, 2);
    // The blank COMMON's name is entered as written, as its own COMMON
    // statement enters it, so that the module's blank COMMON is the one of
    // every other unit (names are otherwise folded to lower case).
    bool blank_common = code == COMMON_BLOCK_NAME_TK && strcmp(pool + r[1], "#BLNK_COM") == 0;
    // The option is changed for this one call and put back after it, so the names that follow are
    // folded as usual.
    int32_t saved_mixed = file_options.mixed.value;
    if (blank_common) file_options.mixed.value = 1;
    r[0] = find_or_enter_name(pool + r[1], code);
    file_options.mixed.value = saved_mixed;
  }
  // Index 0 means no name and maps to 0, as module_local_name also returns for it.
  records[0] = 0;
  return true;
}

// A program unit's scope has no parent or has the default scope as its parent; the scope of a
// contained procedure has neither.
bool is_unit_scope(EntityId s) {
  EntityId parent = sym_ent(s, unit_f::parent_scope);
  return !parent || entity_kind(parent) == DEFAULT_SCOPE_KIND;
}

// The top-level program unit around the current scope.
EntityId top_level_unit() {
  EntityId s = current_scope();
  // The guard ends the climb after 64 levels even if the parent links should form a loop.
  for (int guard = 0; s && guard < 64 && !is_unit_scope(s); ++guard) s = sym_ent(s, unit_f::parent_scope);
  return s;
}

// Expects the image, header and name map of the row to be set and checked. It registers the entity
// pages as segments, then finds the module's own entity in them; a failure is left as a status bit
// for load_module.
void process_use(int32_t row, int32_t n) {
  MTabEntry& m = mtab[row];
  m.pages = reinterpret_cast<int32_t*>(m.image + m.header.pages_offset);
  m.segments = reinterpret_cast<const SegInfo*>(m.image + m.header.segments_offset);
  m.segment_count = static_cast<int32_t>((m.header.pool_offset - m.header.segments_offset) / sizeof(SegInfo));
  // Must precede the relocate and entity_kind calls, which reach the module's entity through these
  // segments. The result is the first segment number shifted left by 16: with three segments
  // already registered it is 0x30000, and base_segno becomes 3.
  m.base_segno = expand_module_symbol_table(static_cast<int32_t>(m.header.page_words), m.pages, n, m.header.stamp,
                                            row) >> 16;
  // Word 10 holds the module entity's number as the file counts it. Anything that does not lead to
  // a MODULE entity marks the file as damaged.
  m.module_entry = relocate(m.pages[10], row);
  if (!m.module_entry || entity_kind(EntityId(m.module_entry)) != MODULE_KIND) {
    m.module_entry = 0;
    m.status |= MOD_READ_ERROR;
  }
}

// ---- USE association ---------------------------------------------------------

// An own entity number of the file as a negative entity number, or 0 when
// it lies outside the file.
int32_t own_entity(const MTabEntry& m, int32_t x) {
  // The first five words of the entity must lie inside the pages. The result has the sign bit set,
  // the segment in the upper half and the offset below: 0x120 in a module whose base segment is 3
  // gives 0x80030120.
  if (x <= 0 || static_cast<uint64_t>(x) + 5 > m.header.page_words) return 0;
  return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(x + (m.base_segno << 16)));
}

// The top bit of this word marks an entity whose name word already holds a local id. Mapping such
// a name a second time would pick an unrelated one.
bool converted(EntityId d) { return (sym_bits(d, hdr_f::shadowed) & 0x80000000u) != 0; }

// The local name id of an entity's name word.
int32_t local_name_of(int32_t row, EntityId d, int word, bool* bad) {
  return converted(d) && word == hdr_f::name ? sym_word(d, word) : module_local_name(row, sym_word(d, word), bad);
}

// Other kinds, such as COMMON blocks and equivalences, stay behind in the module and are passed
// over without a message.
bool imported_kind(int kind) {
  switch (kind) {
    case VARIABLE_KIND: case SUBROUTINE_KIND: case FUNCTION_KIND: case ENTRY_KIND: case EXTERNAL_KIND:
    case GENERIC_OP_KIND: case GENERIC_ASSIGNMENT_KIND: case GENERIC_PROCEDURE_KIND: case GENERIC_INTRINSIC_KIND:
    case DERIVED_TYPE_KIND: case USE_KIND: case NAMELIST_KIND:
      return true;
    default:
      return false;
  }
}

// Called when a local name is imported a second time. Both imports are traced to the defining
// module and the name there, so X of module A reached through USE A and again through a module
// that itself uses A is one entity and remains valid.
void check_use_collision(EntityId o, EntityId d) {
  int32_t row = module_row_of(d.v);
  bool bad = false;
  int32_t module_name, entity_name;
  if (entity_kind(d) == USE_KIND) {
    module_name = module_local_name(row, sym_word(d, use_f::module_name), &bad);
    entity_name = module_local_name(row, sym_word(d, use_f::entity_name), &bad);
  } else {
    EntityId owner_module = module_of_entity(d);
    module_name = owner_module ? sym_word(owner_module, hdr_f::name) : 0;
    entity_name = local_name_of(row, d, hdr_f::name, &bad);
  }
  if (bad) {
    report_damaged_module(row);
    return;
  }
  if (module_name == sym_word(o, use_f::module_name) && entity_name == sym_word(o, use_f::entity_name)) return;
  module_trace("[coll]");
  // Taken out before words 6 and 7 are written. The entity then carries both module names, and no
  // message is given here, because two modules may share a name that the program never refers to.
  int32_t first = sym_word(o, use_f::module_name);
  set_entity_kind(o, ERROR_KIND);
  sym_word(o, 6) = first;
  sym_word(o, 7) = module_name;
}

// Generics are merged and not linked by a USE entity: the first import creates a local generic,
// and each further module adds its specifics to the same one.
void use_associate_generic(int32_t l, EntityId d) {
  EntityId b = lookup_entity_in_current_scope(l);
  int kind = entity_kind(d);
  if (!b) {
    // Looked up before the insertion, as afterwards the search would find the new entity and not
    // the generic of the host.
    EntityId h = lookup_entity(l);
    int32_t bytes = kind == GENERIC_PROCEDURE_KIND || kind == GENERIC_INTRINSIC_KIND ? 52 : 32;
    b = insert_entity(l, kind, bytes);
    if (!b) return;
    set_sym_ent(b, generic_f::host_generic, h);
    if (kind == GENERIC_INTRINSIC_KIND) {
      // Which intrinsic it is: a local name (a rename) does not tell.
      for (int w : {generic_f::specific_index, generic_f::intrin_name, generic_f::intrin_id, generic_f::procedure_attrs})
        sym_word(b, w) = sym_word(d, w);
    }
    if (kind == GENERIC_PROCEDURE_KIND) {
      // The module's own hidden specific is preferred; one from a host generic procedure of the
      // same name serves only when the module has none.
      EntityId hidden = sym_ent(d, generic_f::hidden_specific);
      if (!hidden && h && entity_kind(h) == GENERIC_PROCEDURE_KIND) hidden = sym_ent(h, generic_f::hidden_specific);
      set_sym_ent(b, generic_f::hidden_specific, hidden);
    }
  }
  int bk = entity_kind(b);
  if (bk != GENERIC_OP_KIND && bk != GENERIC_ASSIGNMENT_KIND && bk != GENERIC_PROCEDURE_KIND &&
      bk != GENERIC_INTRINSIC_KIND)
    return;
  int guard = 0;
  // The guard stops a specific list that a damaged file has closed into a ring.
  for (EntityId c = sym_ent(d, generic_f::specific_list); c && guard < (1 << 20); c = sym_ent(c, list_f::next), ++guard)
    add_generic_specific(b, sym_ent(c, list_f::symbol_reference));
}

// Walks the module's scope chain and imports what passes the filters. It needs a row that loaded
// without status bits and a rename table already filled for this group, and it marks each listed
// name it meets as found so that use_one_module can report the others.
void use_associated(int32_t row) {
  MTabEntry& m = mtab[row];
  module_trace("use_associated: ");
  // From here on the module's name belongs to this scope, which use_one_module would reject in
  // another USE of it. Grouping the statements by module is what keeps that from happening.
  if (!lookup_entity_in_current_scope(m.name)) insert_entity(m.name, MODULE_KIND, 64);
  EntityId module(m.module_entry);
  int32_t steps = 0;
  for (int32_t x = own_entity(m, sym_word(module, scope_f::scope_head) & 0xffff ? sym_word(module, scope_f::scope_head) : 0);
       x; ++steps) {
    // No valid chain has more entities than the pages have words, so passing that count means the
    // links form a loop.
    if (steps > static_cast<int32_t>(m.header.page_words)) {
      report_damaged_module(row);
      break;
    }
    EntityId d(x);
    // x moves on before the filters, so each continue below still advances. A link that leads
    // outside the file is reported, and the walk ends after the present entity.
    int32_t next = sym_word(d, hdr_f::next_in_scope);
    x = next ? own_entity(m, next) : 0;
    if (next && !x) report_damaged_module(row);
    int kind = entity_kind(d);
    if (!imported_kind(kind)) continue;
    uint32_t attrs = entity_attrs(d);
    if (kind == VARIABLE_KIND && (sym_bits(d, var_f::variable_attrs) & IS_STMT_ENTITY)) continue;
    // A private entity is still imported when it carries the mark of having been public
    // originally.
    if ((attrs & PRIVATE_ENTITY) && !(attrs & ORIGINALLY_PUBLIC)) continue;
    if (attrs & INSERTED_NAMELESS) continue;
    bool bad = false;
    int32_t h = local_name_of(row, d, hdr_f::name, &bad);
    if (bad) {
      report_damaged_module(row);
      continue;
    }
    if (!h) continue;
    int32_t l = h;
    // The table may be shorter than the name list, since loading the module can enter new names.
    // An id past its end was not listed.
    RenameEntry* r = static_cast<size_t>(h) < rename_table.size() ? &rename_table[static_cast<size_t>(h)] : nullptr;
    if (r && r->listed) {
      r->found = true;
      TokenId local_token = get_field(r->local, FLD_name_ast_token);
      module_trace("%s->%s ", text_of(h), token_text(local_token));
      // A listed operator or assignment has no AST_NAME as its local side and keeps the name it
      // has in the module.
      if (kind_of(r->local) == AST_NAME) l = token_name_index(local_token).word();
    } else if (only_group) {
      module_trace("-%s ", text_of(h));
      continue;
    } else {
      module_trace("%s(%d) ", text_of(h), h);
    }
    // Runs once for each local name. h remains the name in the module, while the parameter l is
    // the name given to it here.
    auto associate = [&](int32_t l) {
      if (kind == GENERIC_PROCEDURE_KIND || kind == GENERIC_ASSIGNMENT_KIND || kind == GENERIC_OP_KIND ||
          kind == GENERIC_INTRINSIC_KIND) {
        if (relocate(d.v, 0)) use_associate_generic(l, d);
        return;
      }
      EntityId u = insert_entity(l, USE_KIND, 36);
      if (u) {
        sym_word(u, use_f::module_entity) = d.v;
        // An entity the module itself imported keeps the module and name it was first defined
        // under, so the collision check compares origins however long the chain of USE statements
        // is.
        if (kind == USE_KIND) {
          sym_word(u, use_f::entity_name) = module_local_name(row, sym_word(d, use_f::entity_name), &bad);
          sym_word(u, use_f::module_name) = module_local_name(row, sym_word(d, use_f::module_name), &bad);
          if (bad) report_damaged_module(row);
        } else {
          sym_word(u, use_f::entity_name) = h;
          sym_word(u, use_f::module_name) = sym_word(module, hdr_f::name);
        }
        return;
      }
      // The name is already taken in this scope. An earlier import goes to the collision check, a
      // name already made ambiguous stays so without a message, and anything else is a
      // redeclaration.
      EntityId o = lookup_use_entity(l);
      if (o && entity_kind(o) == USE_KIND)
        check_use_collision(o, d);
      else if (!(lookup_entity(l) && entity_kind(lookup_entity(l)) == ERROR_KIND))
        diag_at(msg::MUST_NOT_BE_REDECLARED, m.defn_ai, {text_of(l)});
    };
    associate(l);
    if (r && r->listed)
      for (NodeId other : r->more_locals) {
        // Further local names are plain names throughout: process_use_statements treats a second
        // listing of an operator as a repeat and never stores it here.
        TokenId other_token = get_field(other, FLD_name_ast_token);
        module_trace("%s->%s ", text_of(h), token_text(other_token));
        associate(token_name_index(other_token).word());
      }
  }
  module_trace("\n");
}

void use_one_module(NodeId statement) {
  NodeId name_node = get_field(statement, FLD_use_stmt_ast_name);
  int32_t n = name_index_of(name_node).word();
  EntityId e = lookup_entity(n);
  if (e) {
    int kind = entity_kind(e);
    // A name that already means something in this scope, or a procedure or program unit further
    // out, cannot name a module. It is refused before any file is opened.
    if (entity_owner(e) == current_scope() || kind == PROGRAM_KIND || kind == BLOCKDATA_KIND ||
        kind == SUBROUTINE_KIND || kind == FUNCTION_KIND || kind == ENTRY_KIND || kind == EXTERNAL_KIND) {
      diag_at(msg::K5377_IDENTIFIER_IS_NOT_THE_NAME, name_node, {text_of(n)});
      return;
    }
  }
  int32_t row = load_module(n);
  // Set after load_module, which may only now have created the row. Damage met during the load is
  // kept as a status bit and so needs no source position yet.
  mtab[row].defn_ai = statement;
  if (mtab[row].status != 0) {
    report_module_load_errors(row);
    return;
  }
  use_associated(row);
  const char* module_text = text_of(n);
  // Whatever is still not found is missing from the module or not accessible in it. The chain runs
  // from the last listed name to the first, and the kind of the use node chooses the message.
  for (int32_t k = rename_table.empty() ? 0 : rename_table[0].next; k; k = rename_table[static_cast<size_t>(k)].next) {
    const RenameEntry& r = rename_table[static_cast<size_t>(k)];
    if (r.found) continue;
    if (kind_of(r.use) == AST_NAME)
      diag_at(msg::K5375_MUST_BE_A_PUBLIC_ENTITY, r.use, {text_of(k), module_text});
    else if (kind_of(r.use) == AST_DEFINED_ASSIGNMENT)
      diag_at(msg::K5373_DEFINED_ASSIGNMENT_MUST_BE_A, r.use, {module_text});
    else
      diag_at(msg::K5374_OPERATOR_MUST_BE_A_PUBLIC, r.use,
              {token_text(get_field(r.use, FLD_operator_ast_token)), module_text});
  }
}

// Builds the same nodes an explicit USE without a list would have. Each one is put in front, so
// the option words "a b" come out as USE b, USE a ahead of the statements in the source.
ListId add_implicit_use_statements(ListId list) {
  int count = 0;
  char** words = word_list_to_argv(file_options.use_list.value, &count);
  for (int i = 0; i < count; ++i) {
    int32_t n = find_or_enter_name(words[i], IDENTIFIER_TK);
    int32_t t = new_token();
    lex_tokens[t] = TOKEN_RECORD{name_info[n].lexeme, n, name_info[n].code, SRC_POS{0, 0, 0}};
    NodeId name = new_ast_record(AST_NAME);
    set_field(name, FLD_name_ast_token, TokenId::from_word(t));
    NodeId use = new_ast_record(AST_USE_STMT);
    set_field(use, FLD_use_stmt_ast_name, name);
    // An empty list rather than none, because process_use_statements walks the items of every
    // statement.
    set_field(use, FLD_use_stmt_ast_rename_list, new_list_head());
    list = list_prepend(list, use);
  }
  free_argv(words);
  return list;
}

ListId items_of(NodeId s) {
  return kind_of(s) == AST_USE_ONLY_STMT ? get_field(s, FLD_use_only_stmt_ast_only_list)
                                         : get_field(s, FLD_use_stmt_ast_rename_list);
}

}  // namespace

void module_trace(const char* fmt, ...) {
  if (!file_options.fe_dump_sym.value) return;
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  // Printed through "%s" because the text is already formatted, and a percent sign in it must not
  // be read again. Text beyond 1023 characters is cut.
  listing_printf("%s", text);
}

void reset_rename_table(int32_t names) {
  // At least one entry is kept, since entry 0 is the head of the chain.
  rename_table.assign(static_cast<size_t>(names > 0 ? names : 1), RenameEntry{});
  only_group = false;
}

// Swapping with an empty vector gives the storage back, which clear() need not do.
void release_rename_table() { std::vector<RenameEntry>().swap(rename_table); }

// Turns a name index of the file into a local name id, with a stride of three words: index 5 reads
// word 15. Index 0 is a valid "no name"; an index out of range sets bad and leaves the report to
// the caller.
int32_t module_local_name(int32_t row, int32_t index, bool* bad) {
  if (index == 0) return 0;
  const MTabEntry& m = mtab[row];
  if (index < 0 || static_cast<uint32_t>(index) >= m.header.name_count || !m.name_map) {
    *bad = true;
    return 0;
  }
  return m.name_map[3 * index];
}

void report_damaged_module(int32_t row) {
  MTabEntry& m = mtab[row];
  if (m.damage_reported) return;
  m.damage_reported = true;
  // While the file is being loaded the damage is a load error: the USE
  // statement reports it, and the module imports nothing.
  if (m.stamp == 0) {
    m.status |= MOD_READ_ERROR;
    return;
  }
  diag_at(msg::K5368_INPUT_OUTPUT_ERROR_WHILE, m.defn_ai, {text_of(m.name)});
}

void report_module_load_errors(int32_t row) {
  const MTabEntry& m = mtab[row];
  const char* name = text_of(m.name);
  static const int kMessages[][2] = {{MOD_NOT_FOUND, 5366},     {MOD_READ_ERROR, 5368},   {MOD_NO_MEMORY, 5369},
                                     {MOD_NAME_TOO_LONG, 5365}, {MOD_USES_ITSELF, 5371}, {MOD_SEVERE_ERRORS, 5367}};
  // Bits are independent, so one load can give several messages. The length message takes the
  // limit as its argument, the others the module's name.
  for (const auto& bit : kMessages)
    if (m.status & bit[0]) diag_at(bit[1], m.defn_ai, {bit[1] == 5365 ? "260" : name});
}

// Returns a row even when the load fails; the caller must look at its status. A nonzero stamp
// means loaded, and such a row is reused without reading the file again.
int32_t load_module(int32_t n) {
  int32_t row = find_module(n);
  if (row && mtab[row].stamp != 0) {
    mtab[row].status = 0;
    return row;
  }
  if (!row) row = allocate_module_table(n);
  EntityId top = top_level_unit();
  // Tested before the file is read: a module that names itself would otherwise pick up its own
  // file from an earlier compilation.
  if (top && entity_kind(top) == MODULE_KIND && entity_name(top) == n) {
    mtab[row].status = MOD_USES_ITSELF;
    return row;
  }
  std::vector<uint8_t> bytes;
  int32_t bits = 0;
  bool ok = read_module_file(text_of(n), bytes, &bits);
  mtab[row].status |= bits;
  if (!ok) return row;
  ModHeader h;
  memcpy(&h, bytes.data(), sizeof h);
  // The writer sets this flag for a module with severe errors and then writes the header alone, so
  // it must be tested before the sections, which such a file lacks.
  if (h.flags & 1) {
    mtab[row].status |= MOD_SEVERE_ERRORS;
    return row;
  }
  if (!sections_valid(h, bytes.size())) {
    mtab[row].status |= MOD_READ_ERROR;
    return row;
  }
  // The image reaches to the end of the last segment its entity pages
  // begin, zero-filled, so that every word of a loaded segment (a number
  // that a damaged file left unconverted among them) lies inside it.
  uint64_t segments = (static_cast<uint64_t>(h.page_words) + MODULE_SEGMENT_WORDS - 1) / MODULE_SEGMENT_WORDS;
  uint64_t span = h.pages_offset + segments * MODULE_SEGMENT_WORDS * 4;
  // The larger of the two, because the name, value and AST sections may reach past the rounded end
  // of the pages.
  size_t capacity = static_cast<size_t>(span > bytes.size() ? span : bytes.size());
  uint8_t* image = static_cast<uint8_t*>(calloc(1, capacity));
  if (!image) {
    mtab[row].status |= MOD_NO_MEMORY;
    return row;
  }
  memcpy(image, bytes.data(), bytes.size());
  MTabEntry& m = mtab[row];
  // The row owns the image from here on. The other pointers of the row lead into it, and
  // reset_module_table frees it.
  m.image = image;
  m.image_size = bytes.size();
  m.header = h;
  m.name_map = reinterpret_cast<int32_t*>(image + h.names_offset);
  m.values = image + h.values_offset;
  m.ast = reinterpret_cast<const uint32_t*>(image + h.ast_offset);
  m.ast_words = static_cast<uint32_t>((bytes.size() - h.ast_offset) / 4);
  if (!map_module_names(m)) {
    free(m.image);
    // Cleared so that the reset does not free the image again, and so that module_local_name sees
    // there is no map.
    m.image = nullptr;
    m.name_map = nullptr;
    m.status |= MOD_READ_ERROR;
    return row;
  }
  process_use(row, n);
  if (mtab[row].status) return row;
  // Set last, since a stamp of 0 marks a load in progress or failed. A file whose own stamp is 0
  // gets 1 so that it still counts as loaded.
  mtab[row].stamp = h.stamp ? h.stamp : 1;
  return row;
}

void process_use_statements(int32_t use_list) {
  ListId list = ListId::from_word(use_list);
  EntityId parent = sym_ent(current_scope(), unit_f::parent_scope);
  // Modules named by the option are added to top-level units only; contained procedures see them
  // through their host.
  if (!parent || entity_kind(parent) == DEFAULT_SCOPE_KIND) list = add_implicit_use_statements(list);
  if (list_length(list) == 0) return;
  module_trace(
      "----------------------------------------------\n| Use-association trace\n"
      "----------------------------------------------\n");
  for (;;) {
    // Each turn handles one module. For USE A; USE B; USE A, ONLY: X the first turn takes both
    // statements of A and the second takes B, while the third finds nothing left and ends the
    // loop.
    only_group = true;
    clear_listed_chain();
    int32_t group = 0;
    NodeId first;
    for (LinkId l = list_first_link(list); l; l = link_next(l)) {
      NodeId s = link_element(l);
      NodeId name = get_field(s, FLD_use_stmt_ast_name);
      if (get_field(name, FLD_name_ast_symref) != 0) continue;
      int32_t n = name_index_of(name).word();
      if (group && n != group) continue;
      // The mark that this statement has been taken; later turns skip it by the test above.
      set_field(name, FLD_name_ast_symref, -1);
      if (!group) {
        group = n;
        first = s;
        module_trace("processing USE %s\n", text_of(n));
      }
      if (kind_of(s) != AST_USE_ONLY_STMT) only_group = false;
      for (LinkId i = list_first_link(items_of(s)); i; i = link_next(i)) {
        NodeId item = link_element(i);
        // A plain ONLY item is its own local name, so both sides are the same node. The key is the
        // name in the module.
        NodeId local = kind_of(item) == AST_RENAME ? get_field(item, FLD_rename_ast_local_name) : item;
        NodeId use = kind_of(item) == AST_RENAME ? get_field(item, FLD_rename_ast_use_name) : item;
        TokenId token = kind_of(use) == AST_NAME ? get_field(use, FLD_name_ast_token)
                                                 : get_field(use, FLD_operator_ast_token);
        int32_t key = token_name_index(token).word();
        RenameEntry* r = rename_entry(key);
        if (!r) continue;
        if (r->listed) {
          // One entity may be given several local names; the same local
          // name twice is the repeated rename.
          auto same_local = [&](NodeId other) {
            return kind_of(other) == kind_of(local) && kind_of(local) == AST_NAME &&
                   name_index_of(other) == name_index_of(local);
          };
          bool repeated = kind_of(local) != AST_NAME || same_local(r->local);
          for (NodeId other : r->more_locals) repeated = repeated || same_local(other);
          if (repeated) diag_at(msg::WAS_ALREADY_RENAMED, use, {text_of(key)});
          else r->more_locals.push_back(local);
          continue;
        }
        r->local = local;
        r->use = use;
        r->found = false;
        r->listed = true;
        // Puts the entry at the front of the chain, where clear_listed_chain and the check for
        // missing names will find it.
        r->next = rename_table[0].next;
        rename_table[0].next = key;
      }
    }
    if (!group) break;
    use_one_module(first);
  }
}
