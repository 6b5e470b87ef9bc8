// Shared set-up of the symbol-table tests: default options, an empty token
// array, cell pool and name table, a fresh symbol table with the standard
// type entities, and the messages logged in the meantime.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ast_test_util.h"
#include "diag/listing.h"
#include "diag/msglog.h"
#include "support/options.h"
#include "support/phase.h"
#include "parser/nametab.h"
#include "parser/handles.h"
#include "sema/entity.h"
#include "sema/semdrv.h"
#include "sema/symtab.h"
#include "sema/values.h"

// The TKR word of an expression node: type, kind, rank.
constexpr int64_t tkr(int type, int kind, int rank = 0) { return type | kind << 8 | int64_t{rank} << 16; }

struct LoggedText {
  int number;
  std::string text;
};

class SemaTest : public testing::Test {
 protected:
  void SetUp() override {
    free_options(&cmd_options);
    memset(&cmd_options, 0, sizeof cmd_options);
    set_default_options(&cmd_options);
    free_options(&file_options);
    memset(&file_options, 0, sizeof file_options);
    copy_options(&file_options, &cmd_options);
    ccf_pass_state = 2;
    default_integer_kind = default_real_kind = default_logical_kind = 4;
    ast_test_reset();
    // Messages are stored under the file of their position: files 0 and 1.
    control_message(CTL_OPEN_FILE, NO_POS, "t.f90", 0);
    control_message(CTL_OPEN_FILE, NO_POS, "t.inc", 1);
    init_symbol_table();
    create_intrinsic_type_entities();
  }

  void TearDown() override {
    end_file_messages();
    for (int32_t& c : unit_msg_counts) c = 0;
    unit_severity = 0;
    default_integer_kind = default_real_kind = default_logical_kind = 4;
    free_options(&file_options);
    free_options(&cmd_options);
  }

  // A name id for a text.
 public:
  static int32_t name(const char* text) { return find_or_enter_name(text, IDENTIFIER_TK); }

 protected:
  // A token of the text (an IDENTIFIER_TK unless said otherwise).
  static int32_t tok(const char* text, int code = IDENTIFIER_TK) { return test_token(text, code); }
  // A token of the text that carries the text's name id.
  static int32_t named_token(const char* text, int code = IDENTIFIER_TK) {
    int32_t t = test_token(text, code);
    lex_tokens[t].name = name(text);
    return t;
  }
  // A NAME node of the text, not yet resolved.
  static NodeId name_node(const char* text) { return NodeId(test_node(AST_NAME, {0, 0, named_token(text)})); }
  // A VARIABLE of the type_kind with the attribute bits, and for each
  // extent a dimension of constant bounds 1:extent.
  EntityId variable(const char* text, int32_t type_kind, std::initializer_list<int32_t> extents = {},
                    uint32_t attrs = 0) {
    EntityId v = insert_entity(name(text), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = type_kind;
    set_sym_half(v, var_f::rank, static_cast<int32_t>(extents.size()));
    sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(attrs);
    EntityId prev;
    for (int32_t x : extents) {
      EntityId d = alloc_sym_record(DIMENSION_KIND, 52);
      sym_word(d, dim_f::extent) = x;
      sym_word(d, dim_f::constant_lower_bound) = 1;
      sym_word(d, dim_f::constant_upper_bound) = x;
      sym_word(d, dim_f::attrs) = static_cast<int32_t>(LOWER_IS_CONSTANT | UPPER_IS_CONSTANT);
      sym_word(d, dim_f::next) = 0;
      if (prev) set_sym_ent(prev, dim_f::next, d);
      else set_sym_ent(v, var_f::dimension_list, d);
      prev = d;
    }
    return v;
  }
  // LITERAL entities with their values in the value table, for the literal
  // nodes the tests build: an INTEGER (kind 8 as two words, the high one
  // first), a REAL of kind 4 or 8 and a CHARACTER of kind 1.
  static EntityId int_literal_entity(int64_t v, int kind = 4) {
    ValueId at = get_value_table_space(kind);
    if (kind == 8) {
      set_value_word(at, 0, static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
      set_value_word(at, 4, static_cast<int32_t>(v));
    } else {
      int32_t w = static_cast<int32_t>(v);
      memcpy(value_bytes(at), &w, static_cast<size_t>(kind));
    }
    return create_literal(0, make_type_kind(TYPE_INTEGER, kind), at, kind);
  }
  static EntityId real_literal_entity(double v, int kind = 4) {
    ValueId at = get_value_table_space(kind);
    if (kind == 4) {
      float f = static_cast<float>(v);
      memcpy(value_bytes(at), &f, 4);
    } else {
      memcpy(value_bytes(at), &v, 8);
    }
    return create_literal(0, make_type_kind(TYPE_REAL, kind), at, kind);
  }
  static EntityId char_literal_entity(const char* text) {
    int32_t n = static_cast<int32_t>(strlen(text));
    ValueId at = get_value_table_space(n);
    memcpy(value_bytes(at), text, static_cast<size_t>(n));
    return create_literal(0, 0x501, at, n);
  }
  // The quoted form of a character literal's text, for its token.
  static std::string quoted(const char* text) { return std::string("'") + text + "'"; }

  // A VARIABLE with a dimension of constant bounds lo:hi for each pair (an
  // empty extent where hi < lo).
  EntityId bounded_variable(const char* text, int32_t type_kind, const std::vector<std::pair<int32_t, int32_t>>& bounds,
                            uint32_t attrs = 0) {
    EntityId v = insert_entity(name(text), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = type_kind;
    set_sym_half(v, var_f::rank, static_cast<int32_t>(bounds.size()));
    sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(attrs);
    EntityId prev;
    for (auto [lo, hi] : bounds) {
      EntityId d = alloc_sym_record(DIMENSION_KIND, 52);
      sym_word(d, dim_f::constant_lower_bound) = lo;
      sym_word(d, dim_f::constant_upper_bound) = hi;
      sym_word(d, dim_f::extent) = hi < lo ? 0 : hi - lo + 1;
      sym_word(d, dim_f::attrs) = static_cast<int32_t>(LOWER_IS_CONSTANT | UPPER_IS_CONSTANT);
      sym_word(d, dim_f::next) = 0;
      if (prev) set_sym_ent(prev, dim_f::next, d);
      else set_sym_ent(v, var_f::dimension_list, d);
      prev = d;
    }
    return v;
  }
  // type t: INTEGER(4) components a and b, at offsets 0 and 4.
  EntityId type_t() {
    EntityId t = insert_entity(name("t"), DERIVED_TYPE_KIND, 48);
    EntityId last;
    int32_t offset = 0;
    for (const char* c : {"a", "b"}) {
      EntityId v = insert_entity(0, VARIABLE_KIND, 104);
      sym_word(v, hdr_f::name) = name(c);
      sym_word(v, var_f::type_kind) = 0x104;
      sym_word(v, var_f::size) = 4;
      sym_word(v, var_f::offset) = offset;
      sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(IS_COMPONENT);
      offset += 4;
      EntityId cell = insert_entity(0, LIST_KIND, 28);
      set_sym_ent(cell, list_f::symbol_reference, v);
      if (last) set_sym_ent(last, list_f::next, cell);
      else set_sym_ent(t, dtype_f::component_list, cell);
      last = cell;
    }
    set_sym_half(t, dtype_f::num_components, 2);
    sym_word(t, dtype_f::size) = 8;
    return t;
  }
  // A NAME node that refers to the entity.
  NodeId ref(EntityId v) { return NodeId(test_node(AST_NAME, {0, v.v, tok(entity_name_text(v))})); }

  // The messages logged so far (control records left out), formatted.
  static std::vector<LoggedText> messages() {
    std::vector<LoggedText> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        if (m.number >= CTL_FIRST) continue;
        out.push_back({m.number, format_message(m.text, m.inserts)});
      }
    return out;
  }
  // The one message logged, as "NUMBER text"; "" when there is none and
  // "several" when there are more.
  static std::string only_message() {
    std::vector<LoggedText> all = messages();
    if (all.empty()) return "";
    if (all.size() > 1) return "several";
    return std::to_string(all[0].number) + " " + all[0].text;
  }
};

// The symbol-table tests that read the dump: the listing goes to a
// temporary file, which dump() closes and reads back.
class SymbolDumpTest : public SemaTest {
 protected:
  std::string path;
  void SetUp() override {
    SemaTest::SetUp();
    char tmpl[] = "/tmp/yf90-symdump-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path = tmpl;
    snprintf(listing_name, sizeof listing_name, "%s", path.c_str());
  }
  void TearDown() override {
    close_listing();
    unlink(path.c_str());
    listing_name[0] = '\0';
    SemaTest::TearDown();
  }
  // The symbol-table dump of what has been entered.
  std::string dump() {
    dump_symbol_table();
    close_listing();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};
