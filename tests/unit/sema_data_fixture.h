// Shared set-up of the DATA and HPF tests: a free-form source is lexed and
// parsed, and its one program unit runs through the specification passes,
// the HPF directives and the DATA statements, with the declarations that a
// test gives entered into the unit's scope before pass 1.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "diag/diagstate.h"
#include "diag/listing.h"
#include "diag/msglog.h"
#include "driver/optstate.h"
#include "lexer/lexer.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nametab.h"
#include "parser/parser.h"
#include "parser/prsstate.h"
#include "sema/entity.h"
#include "sema/semmod.h"
#include "sema/semspec.h"
#include "sema/semstmt.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"
#include "support/phase.h"

// Gives each test a private temporary directory, options copied from the command-line set and a
// listing kept in memory; TearDown undoes this and clears the lexer, parser, message and kind
// globals. The pair can therefore also be called inside a test, to run several sources one after
// another. analyse() writes the source into the directory, runs the passes in a fixed order and
// leaves the unit's node and scope in root_ and scope_. The declaring helpers write to the global
// symbol and value tables, so they belong in the callback of analyse() or after a symbol table has
// been set up. messages() reads the log back for comparison.
class DataFixture : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/yf90-data-XXXXXX";
    dir_ = mkdtemp(tmpl);
    options_reset_run();
    free_options(&file_options);
    // Every SetUp copies the options afresh, so a test that changes file_options has to do it
    // after SetUp and before analyse().
    copy_options(&file_options, &cmd_options);
    ccf_pass_state = 2;
    listing_set_stream(open_memstream(&listing_, &listing_size_));
  }
  void TearDown() override {
    lex_term();
    parser_reset_unit();
    diag_reset_file();
    for (int32_t& c : unit_msg_counts) c = 0;
    unit_severity = 0;
    FILE* s = listing_stream();
    // The global stream is cleared before the close, so nothing can write to a closed stream. The
    // buffer of open_memstream is freed only after fclose, which still updates it.
    listing_set_stream(nullptr);
    if (s) fclose(s);
    free(listing_);
    default_integer_kind = default_real_kind = default_logical_kind = 4;
    free_options(&file_options);
    options_reset_run();
    std::filesystem::remove_all(dir_);
  }

  // Lexes, parses and analyses the source; declare() runs with the unit's
  // scope current, before pass 1.
  void analyse(const std::string& source, const std::function<void()>& declare = {}) {
    std::string path = dir_ + "/t.f90";
    std::ofstream(path) << source;
    snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s", path.c_str());
    snprintf(file_options.source_path.value, sizeof file_options.source_path.value, "%s/", dir_.c_str());
    ASSERT_TRUE(lex_init());
    lex_unit();
    parser();
    int32_t root = ast_cell(0);
    root_ = root;
    semantic_position = SEMANTIC_POSITION{-1, -1, -1};
    init_symbol_table();
    spc_reset_unit();
    create_intrinsic_type_entities();
    reset_module_table();
    spc_setup_scope(root);
    scope_ = current_scope();
    // The unit node gets the scope's entity before any pass runs, since spc_pass2 is handed the
    // node and not the scope.
    ast_cell(static_cast<uint32_t>(root + AF_unit_ast_symref)) = scope_.v;
    ast_int_one();
    // root_ and scope_ are already set here, so a callback may walk the parsed tree as well as
    // declare names.
    if (declare) declare();
    int32_t part = ast_cell(static_cast<uint32_t>(root + AF_unit_ast_program_part));
    spc_pass1(part);
    spc_procedure_types(root, scope_);
    spc_pass2(root, part);
    hpf_specification_driver(part);
    spc_data_stmts(part);
  }

  static int32_t name(const char* text) { return find_or_enter_name(text, IDENTIFIER_TK); }

  // A declared variable of the type_kind with constant bounds (lower,
  // upper) per dimension: size, multipliers and extents as declarations
  // give them.
  static EntityId declare_variable(const char* text, int32_t type_kind,
                                   std::initializer_list<std::pair<int32_t, int32_t>> bounds = {},
                                   uint32_t attrs = 0) {
    EntityId v = insert_entity(name(text), VARIABLE_KIND, 104);
    sym_word(v, var_f::type_kind) = type_kind;
    int32_t element = element_size(type_kind);
    sym_word(v, var_f::size) = element;
    set_sym_half(v, var_f::rank, static_cast<int32_t>(bounds.size()));
    sym_word(v, var_f::variable_attrs) = static_cast<int32_t>(attrs | (bounds.size() ? EXPLICIT_SHAPE_ARRAY : 0));
    EntityId previous;
    // The multiplier is the byte distance between neighbours in a dimension, first dimension
    // fastest. For INTEGER(4) b(2,3) the dimensions get 4 and 8, and the final product, 24, is the
    // size of the array.
    int32_t multiplier = element;
    for (auto [lower, upper] : bounds) {
      EntityId d = alloc_sym_record(DIMENSION_KIND, 52);
      int32_t extent = upper - lower + 1;
      sym_word(d, dim_f::constant_lower_bound) = lower;
      sym_word(d, dim_f::constant_upper_bound) = upper;
      sym_word(d, dim_f::extent) = extent;
      sym_word(d, dim_f::multiplier) = multiplier;
      sym_word(d, dim_f::attrs) = static_cast<int32_t>(LOWER_IS_CONSTANT | UPPER_IS_CONSTANT);
      sym_word(d, dim_f::next) = 0;
      // The first dimension hangs from the variable and each later one from its predecessor, which
      // keeps them in source order.
      if (previous) set_sym_ent(previous, dim_f::next, d);
      else set_sym_ent(v, var_f::dimension_list, d);
      previous = d;
      multiplier *= extent;
    }
    // Replaces the element size stored above; without bounds the multiplier never changed and a
    // scalar keeps its element size.
    sym_word(v, var_f::size) = multiplier;
    return v;
  }
  // A named INTEGER(4) constant of the value.
  static EntityId declare_int_constant(const char* text, int32_t value) {
    EntityId v = declare_variable(text, make_type_kind(TYPE_INTEGER, 4));
    ValueId at = get_value_table_space(4);
    set_value_word(at, 0, value);
    set_sym_ent(v, var_f::constant_value, create_literal(0, make_type_kind(TYPE_INTEGER, 4), at, 4));
    // The bits are added, not assigned, so what declare_variable stored in the attributes stays.
    add_sym_bits(v, var_f::variable_attrs, IS_CONSTANT | INITIALIZED);
    return v;
  }

  // The messages logged, as "NUMBER text" lines.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i) {
        const LOGGED_MSG& m = msg_files[f].msgs[i];
        // Control entries such as CTL_OPEN_FILE share the log with real messages and would upset
        // the comparisons.
        if (m.number >= CTL_FIRST) continue;
        out.push_back(std::to_string(m.number) + " " + format_message(m.text, m.inserts));
      }
    return out;
  }
  static int count_of(int number) {
    int n = 0;
    // A find at position 0 only tests the start of the line, and the blank after the number keeps
    // a shorter number from matching a longer one.
    for (const std::string& m : messages()) n += m.rfind(std::to_string(number) + " ", 0) == 0;
    return n;
  }

  EntityId lookup(const char* text) { return lookup_entity(name(text)); }

  std::string dir_;
  int32_t root_ = 0;
  EntityId scope_;
  char* listing_ = nullptr;
  size_t listing_size_ = 0;
};
