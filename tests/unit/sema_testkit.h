// Shared set-up of the symbol-table tests: default options, an empty token
// array, cell pool and name table, a fresh symbol table with the standard
// type entities, and the messages logged in the meantime.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ast_test_util.h"
#include "diag/msglog.h"
#include "support/options.h"
#include "support/options.h"
#include "support/phase.h"
#include "parser/nametab.h"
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
