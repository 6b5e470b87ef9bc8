// Helpers shared by the option tests: fresh records, the message numbers
// that a piece of code logs, and field checks written as text.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/optparse.h"
#include "support/options.h"

// A record with its defaults, released at the end of the scope.
struct FreshRecord {
  OPTION_RECORD rec;
  FreshRecord() {
    memset(&rec, 0, sizeof rec);
    set_default_options(&rec);
  }
  ~FreshRecord() { free_options(&rec); }
  OPTION_RECORD* operator->() { return &rec; }
};

// The message numbers logged on the command line while fn runs, in order,
// as "2031 2027".
inline std::string messages_of(const std::function<void()>& fn) {
  testing::internal::CaptureStderr();
  fn();
  std::string err = testing::internal::GetCapturedStderr();
  std::string out;
  static const std::regex id("KRC(\\d)-(\\d{3})");
  for (std::sregex_iterator it(err.begin(), err.end(), id), end; it != end; ++it) {
    if (!out.empty()) out += ' ';
    out += (*it)[1].str() + (*it)[2].str();
  }
  return out;
}

// Applies an option text as the command line (set-by 2) or an option line
// (set-by 4) does; returns the message numbers.
inline std::string apply_text(OPTION_RECORD* rec, const char* text, int set_by) {
  return messages_of([&] {
    current_set_by = (uint8_t)set_by;
    option_message_context = set_by == SET_BY_CMDLINE ? OPTION_MESSAGE_CONTEXT{0, 0, 0}
                                                      : OPTION_MESSAGE_CONTEXT{0, 1, 10};
    parse_option_string(rec, text);
  });
}

// Checks written as blank-separated items: name=number, name='text' (an
// absent text counts as ''), name@code for the set-by byte.  Returns the
// failures, empty when all hold.
inline std::string check_fields(OPTION_RECORD* rec, const std::string& checks) {
  std::string failures;
  std::istringstream in(checks);
  std::string item;
  while (in >> item) {
    size_t at = item.find_first_of("=@");
    std::string name = item.substr(0, at);
    int f = find_option_field(name.c_str());
    if (f == OPTF_NONE) {
      failures += " unknown field " + name;
      continue;
    }
    std::string want = item.substr(at + 1);
    std::string got;
    if (item[at] == '@') {
      got = std::to_string(*option_set_by(rec, f));
    } else if (option_fields[f].kind == OK_TEXT) {
      // texts may hold blanks: the quoted value runs to the closing quote
      while (want.size() < 2 || want.back() != '\'') {
        std::string more;
        if (!(in >> more)) break;
        want += " " + more;
      }
      const char* t = *option_text(rec, f);
      got = std::string("'") + (t ? t : "") + "'";
    } else {
      got = std::to_string(*option_int(rec, f));
    }
    if (got != want) failures += " " + name + ": " + got + " (want " + want + ")";
  }
  return failures;
}

// A test name made of a row number and the letters and digits of text.
inline std::string case_name(size_t index, const char* text) {
  std::string name = std::to_string(index) + "_";
  for (const char* p = text; *p; ++p)
    if (isalnum((unsigned char)*p)) name += *p;
  return name;
}
