// Shared set-up of the lexer tests: source files in a scratch directory,
// fresh options, and the lexer run over a file unit by unit, with the
// tokens and the logged messages collected as text.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "support/options.h"
#include "driver/optparse.h"
#include "support/phase.h"
#include "support/wordlist.h"
#include "lexer/lexeme.h"
#include "lexer/lexer.h"
#include "lexer/token.h"

// Gives the lexer tests a fixture with a scratch directory, fresh options and a listing in memory,
// and turns the lexer's global state into strings and numbers to compare. A test sets its options
// first; lex_file then writes the source, starts the lexer, copies the tokens out after each
// lex_unit call before they are freed, and shuts the lexer down. The message helpers read the
// global log, which still holds the file's messages after lex_file returns.
struct LexedUnit {
  int result = 0;
  std::vector<std::string> tokens;  // "NAME text", from the unit's first token
  std::vector<TOKEN_RECORD> records;
  // Copies taken at the length that lexeme_length gives, so they stay usable after lex_term.
  std::vector<std::string> texts;
};

class LexerTest : public testing::Test {
 protected:
  std::filesystem::path dir;
  // open_memstream allocates and grows this buffer. Pointer and length are up to date only after a
  // flush or a close.
  char* mem_buf = nullptr;
  size_t mem_len = 0;

  void SetUp() override {
    char tmpl[] = "/tmp/yf90-lex-XXXXXX";
    dir = mkdtemp(tmpl);
    // Freeing has to come before zeroing, which would wipe out whatever free_options needs to
    // find.
    free_options(&cmd_options);
    memset(&cmd_options, 0, sizeof cmd_options);
    set_default_options(&cmd_options);
    free_options(&file_options);
    memset(&file_options, 0, sizeof file_options);
    copy_options(&file_options, &cmd_options);
    ccf_pass_state = 2;
    listing_set_stream(open_memstream(&mem_buf, &mem_len));
    set_option_line_hook(process_options_line);
  }

  void TearDown() override {
    FILE* s = listing_stream();
    // The listing lets go of the stream before it is closed, and the buffer is freed last, since
    // closing the stream may still write to it.
    listing_set_stream(nullptr);
    if (s) fclose(s);
    free(mem_buf);
    mem_buf = nullptr;
    end_file_messages();
    for (int32_t& c : unit_msg_counts) c = 0;
    unit_severity = 0;
    free_options(&file_options);
    free_options(&cmd_options);
    std::filesystem::remove_all(dir);
  }

  std::string listing() {
    fflush(listing_stream());
    return std::string(mem_buf, mem_len);
  }

  std::string write_file(const std::string& name, const std::string& text) {
    // Makes the parent directories as well, so "a/part.h/x" yields a directory named part.h.
    std::filesystem::create_directories((dir / name).parent_path());
    std::string path = (dir / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  void set_source(const std::string& name, const std::string& text) {
    std::string path = write_file(name, text);
    // Both option sets get the path; one longer than the field would be cut by snprintf.
    snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s", path.c_str());
    snprintf(cmd_options.SourceFile.value, sizeof cmd_options.SourceFile.value, "%s", path.c_str());
    snprintf(file_options.source_path.value, sizeof file_options.source_path.value, "%s/", dir.c_str());
  }

  // Options as an option line would give them, for the whole test.
  void options(const char* text) {
    process_options_line(text, 0, 0, 0);
  }

  static std::string describe(const TOKEN_RECORD& r) {
    std::string s = token_name(r.code);
    s += " ";
    s += lex_text + r.text;
    return s;
  }

  // Lexes the whole file: one entry per lex_unit call.
  std::vector<LexedUnit> lex_file(const std::string& name, const std::string& text) {
    set_source(name, text);
    std::vector<LexedUnit> units;
    if (!lex_init()) return units;
    // Result 3 means that another unit follows. The guard keeps a lexer that never stops saying so
    // from hanging the test.
    for (int guard = 0; guard < 100; ++guard) {
      LexedUnit u;
      u.result = lex_unit();
      // Starting at unit_first_token leaves out the preset entries. The copies must be made before
      // free_lex_tokens empties the array.
      for (int32_t i = unit_first_token; i < lex_index; ++i) {
        u.tokens.push_back(describe(lex_tokens[i]));
        u.records.push_back(lex_tokens[i]);
        u.texts.push_back(std::string(lex_text + lex_tokens[i].text, lexeme_length(lex_tokens[i].text)));
      }
      units.push_back(u);
      free_lex_tokens();
      end_unit_messages();
      if (u.result != 3) break;
    }
    lex_term();
    return units;
  }

  // The tokens of a one-unit source without the unit's EOF_SYMBOL_TK.
  std::vector<std::string> tokens_of(const std::string& text, const std::string& name = "t.f90") {
    auto units = lex_file(name, text);
    std::vector<std::string> t;
    if (units.empty()) return t;
    t = units[0].tokens;
    // rfind from position 0 tests for a prefix only.
    if (!t.empty() && t.back().rfind("EOF_SYMBOL_TK", 0) == 0) t.pop_back();
    return t;
  }

  // Every stored catalogue message as "number line.col-line2.col2" (file
  // index first when not 0), in stored order.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (int i = 0; i < msg_files_count; ++i) {
      for (int j = 0; j < msg_files[i].count; ++j) {
        const LOGGED_MSG& m = msg_files[i].msgs[j];
        // Control records such as CTL_EJECT share the log; their numbers start at CTL_FIRST.
        if (m.number >= CTL_FIRST) continue;
        char buf[96];
        // With a span other than 0 the two pairs change places, so that the text reads from start
        // to end either way.
        if (m.span == 0)
          snprintf(buf, sizeof buf, "%s%d %u.%u-%u.%u", i ? (std::to_string(i) + ":").c_str() : "", m.number,
                   m.line, m.column, m.line2, m.column2);
        else
          snprintf(buf, sizeof buf, "%s%d %u.%u-%u.%u", i ? (std::to_string(i) + ":").c_str() : "", m.number,
                   m.line2, m.column2, m.line, m.column);
        out.push_back(buf);
      }
    }
    return out;
  }
  std::vector<int> message_numbers() {
    std::vector<int> out;
    for (int i = 0; i < msg_files_count; ++i)
      for (int j = 0; j < msg_files[i].count; ++j)
        if (msg_files[i].msgs[j].number < CTL_FIRST) out.push_back(msg_files[i].msgs[j].number);
    return out;
  }
  std::vector<int> control_numbers() {
    std::vector<int> out;
    for (int i = 0; i < msg_files_count; ++i)
      for (int j = 0; j < msg_files[i].count; ++j)
        if (msg_files[i].msgs[j].number >= CTL_FIRST) out.push_back(msg_files[i].msgs[j].number);
    return out;
  }
};

inline std::vector<std::string> toks(std::initializer_list<const char*> l) {
  return std::vector<std::string>(l.begin(), l.end());
}
