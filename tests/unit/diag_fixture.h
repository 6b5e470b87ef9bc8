// Shared set-up of the diagnostics tests: a source file in a scratch
// directory, fresh options, an empty message log, fixed time stamps in UTC.
#pragma once
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "diag/listing.h"
#include "diag/msglog.h"
#include "diag/srclist.h"
#include "support/options.h"
#include "support/phase.h"
#include "support/wordlist.h"

// 2024-03-05 14:07:09 UTC and 2024-03-05 14:09:12 UTC.
constexpr int32_t kStart = 1709647629;
constexpr int32_t kEnd = kStart + 123;

inline SRC_POS at(int file, int line, int col, int line2, int col2) {
  return {(uint32_t)file, (uint32_t)(line << 8 | col), (uint32_t)(line2 << 8 | col2)};
}
inline SRC_POS at(int file, int line, int col) { return at(file, line, col, line, col); }

class DiagTest : public testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    char tmpl[] = "/tmp/yf90-diag-XXXXXX";
    dir = mkdtemp(tmpl);
    free_options(&cmd_options);
    memset(&cmd_options, 0, sizeof cmd_options);
    set_default_options(&cmd_options);
    free_options(&file_options);
    memset(&file_options, 0, sizeof file_options);
    copy_options(&file_options, &cmd_options);
    ccf_pass_state = 2;
    file_start_stamp = {kStart, 0, 0};
    file_end_stamp = {kEnd, 0, 0};
    unit_start_stamp = {kStart, 0, 0};
    unit_end_stamp = {kStart + 61, 0, 0};
  }

  void TearDown() override {
    close_listing();
    free(mem_buf);
    mem_buf = nullptr;
    end_file_messages();
    for (int32_t& c : unit_msg_counts) c = 0;
    unit_severity = 0;
    listing_name[0] = '\0';
    free_options(&file_options);
    free_options(&cmd_options);
    std::filesystem::remove_all(dir);
  }

  // Writes a file in the scratch directory with a fixed modification time.
  std::string write_file(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    struct utimbuf t = {kStart - 3600, kStart - 3600};
    utime(path.c_str(), &t);
    return path;
  }

  // Makes name the main source file: the options name it, the lexer's
  // first control record registers it.
  void main_source(const std::string& name, const std::string& text) {
    std::string path = write_file(name, text);
    snprintf(file_options.SourceFile.value, sizeof file_options.SourceFile.value, "%s", path.c_str());
    std::string base = name.substr(0, name.rfind('.'));
    std::string ext = name.substr(name.rfind('.') + 1);
    snprintf(file_options.source_name.value, sizeof file_options.source_name.value, "%s", base.c_str());
    snprintf(file_options.source_ext.value, sizeof file_options.source_ext.value, "%s", ext.c_str());
    snprintf(listing_name, sizeof listing_name, "%s", (dir / (base + ".lst")).c_str());
    control_message(CTL_OPEN_FILE, NO_POS, path.c_str(), 0);
  }

  std::string read_file(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }

  // Runs the source section and returns what it wrote on the error stream.
  std::string source_section(int whole_file = 0) {
    testing::internal::CaptureStderr();
    write_source_section(whole_file);
    return testing::internal::GetCapturedStderr();
  }

  // The listing goes into memory from here on: captured_listing() returns
  // what was written since the last call.
  char* mem_buf = nullptr;
  size_t mem_len = 0;
  size_t mem_seen = 0;
  void capture_listing() {
    listing_set_stream(open_memstream(&mem_buf, &mem_len));
    mem_seen = 0;
  }
  std::string captured_listing() {
    fflush(listing_stream());
    std::string text(mem_buf + mem_seen, mem_len - mem_seen);
    mem_seen = mem_len;
    return text;
  }

  // The listing written so far (the listing stays open).
  std::string listing_text() {
    if (FILE* f = listing_stream()) fflush(f);
    return read_file(std::filesystem::path(listing_name).filename().string());
  }
};

// Replaces the scratch directory's name in a text.
inline std::string without_dir(std::string text, const std::string& dir) {
  for (size_t p; (p = text.find(dir)) != std::string::npos;) text.replace(p, dir.size(), "<DIR>");
  return text;
}
