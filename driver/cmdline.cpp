// The command-line scanner: options into cmd_options, other arguments into the
// input list.
#include "driver/cmdline.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "diag/msgnames.h"
#include "driver/optparse.h"
#include "driver/optstate.h"
#include "support/trace.h"
#include "support/wordlist.h"

// Splits command-line arguments into option letters and applies them through a table that maps a
// letter to a stored value, a handler or an obsolete notice. scan_command_line decides how much
// text belongs to a letter, lookup_letter_option finds its row, and a handler gets the text after
// the letter, which is an empty string when no argument came. Handlers report their own errors and
// return nothing, so the scanner learns only whether the letter was recognised. Letters that are
// not recognised go on to loader_options.
int32_t fortran_source_count = 0;

namespace {

// Letters that take an argument, and those of them that may take it from
// the next command-line argument.
const char kArgLetters[] = "BFIlLMNboOqQtWy";
// O, Q and t are left out, so their argument must be attached: in "-O 3" the 3 is scanned as an
// input name.
const char kNextArgLetters[] = "BFIlLMNboqWy";

// Only "-" leads an option: an argument that begins with "/" is a path.
bool is_option_leader(char c) { return c == '-'; }

void missing(const char* letter_option) { report_option_message(0, 0, msg::MISSING_SUB_OPTION_ON, letter_option, nullptr); }

void set_by(OPTION_RECORD* o, int field) { *option_set_by(o, field) = current_set_by; }

// text with a final "/" unless it already ends in one.
std::string as_directory(const char* text) {
  // text must not be empty, because back() has no defined result on an empty string; the handlers
  // that call this return early on empty text.
  std::string d = text;
  if (d.back() != '/') d += '/';
  return d;
}

// Adds word to the list field unless it holds it already; the set-by byte
// is set only when the word was added.
void add_unique(OPTION_RECORD* o, int field, const std::string& word) {
  char** list = option_text(o, field);
  if (find_word(*list, word.c_str())) return;
  append_str_list(list, word.c_str());
  set_by(o, field);
}

// The same for a directory name, kept as one word whatever it holds.
void add_unique_name(OPTION_RECORD* o, int field, const std::string& name) {
  char** list = option_text(o, field);
  if (find_word(*list, name.c_str())) return;
  append_name_list(list, name.c_str());
  set_by(o, field);
}

void letter_q(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-q");
  current_set_by = SET_BY_CMDLINE;
  option_message_context = {0, 0, 0};
  parse_option_string(o, text);
}

void letter_I_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-I");
  add_unique_name(o, OPTF_include_dirs, as_directory(text));
}

// Unlike directories, libraries are appended without a duplicate check, so repeats and their order
// on the command line are kept; a linker may depend on both.
void letter_l(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-l");
  append_str_list(&o->library_list.value, (std::string("-l") + text).c_str());
  set_by(o, OPTF_library_list);
}

void letter_b(const char* text, OPTION_RECORD*) {
  if (!*text) return missing("-b");
  append_str_list(&loader_options, (std::string("-b") + text).c_str());
}

void letter_B_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-B");
  store_str(&o->prefix.value, text);
  set_by(o, OPTF_prefix);
}

void letter_F_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-F");
  store_str(&o->config_file.value, text);
  set_by(o, OPTF_config_file);
}

void letter_L_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-L");
  // The final "/" is added before the duplicate check, so "-Llib" and "-Llib/" both become
  // "-Llib/" and are held once.
  add_unique(o, OPTF_library_dirs, "-L" + as_directory(text));
}

void letter_M_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-M");
  add_unique_name(o, OPTF_module_dirs, as_directory(text));
}

void letter_N_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) {
    printf("Help info for -N\n");
    return;
  }
  if (text[0] != 'S' && text[0] != 's') {
    report_option_message(0, 0, msg::K2028_INVALID_SUB_OPTION_ON, text, "-N", nullptr);
    return;
  }
  if (!text[1]) return missing("-qN");
  long long v = 0;
  for (const char* p = text + 1; *p; ++p) {
    if (!isdigit((unsigned char)*p)) {
      report_option_message(0, 0, msg::K2030_INVALID_SUB_OPTION_ON, "-qN", nullptr);
      return;
    }
    // Stops growing once past INT_MAX, so v cannot overflow however many digits follow, while the
    // loop still checks that they are digits. For "-NS99999999999" v reaches 9999999999 at the
    // tenth digit, the eleventh is not added, and INT_MAX is stored.
    if (v <= INT_MAX) v = v * 10 + (*p - '0');
  }
  store_int_option(o, OPTF_spill_size, v > INT_MAX ? INT_MAX : (int32_t)v);
}

void letter_O_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) {
    parse_option_string(o, "OPT");
    return;
  }
  if (!text[1]) {
    if (text[0] >= '0' && text[0] <= '6') {
      // "OPT(3)" takes seven bytes with its terminator, so one digit fits; a longer level would
      // need a larger buffer.
      char opt[8];
      snprintf(opt, sizeof opt, "OPT(%c)", text[0]);
      parse_option_string(o, opt);
    }
    return;
  }
  report_option_message(0, 0, msg::K2028_INVALID_SUB_OPTION_ON, text, "-O", nullptr);
}

void letter_Q_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) {
    o->Qinline.value = 2;
    return;
  }
  if (text[0] == '!') {
    o->Qinline.value = 0;
    if (text[1]) report_option_message(0, 0, msg::EXTRA_SUB_OPTIONS_ON_IGNORED, "-Q!", nullptr);
    return;
  }
  if (text[0] != '+' && text[0] != '-') {
    report_option_message(0, 0, msg::K2030_INVALID_SUB_OPTION_ON, "-Q", nullptr);
    return;
  }
  char** list = text[0] == '+' ? &o->yes_Qinlines.value : &o->no_Qinlines.value;
  std::string name;
  // The terminator is handled as a separator before the loop ends, so the last name is stored too.
  // Empty names are dropped: "-Q+a::b,c" adds a, b and c.
  for (const char* p = text + 1;; ++p) {
    if (!*p || *p == ':' || *p == ',' || isspace((unsigned char)*p)) {
      if (!name.empty()) append_str_list(list, name.c_str());
      name.clear();
      if (!*p) break;
      continue;
    }
    name += *p;
  }
  set_by(o, OPTF_Qinline);
  set_by(o, OPTF_yes_Qinlines);
  set_by(o, OPTF_no_Qinlines);
}

void letter_W_upper(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-W");
  size_t len = strlen(text);
  char** list = nullptr;
  const char* words = nullptr;
  // The place of the comma tells a one-letter tool from a two-letter one: "-Wl,-x,y" appends "-x"
  // and "y" to l_opts, while "-Wil,z" takes the next branch and appends "z" to ipa_opts.
  if (len >= 2 && text[1] == ',') {
    switch (text[0]) {
      case 'c':
        list = &o->c_opts.value;
        break;
      case 'a':
        list = &o->a_opts.value;
        break;
      case 'l':
        list = &o->l_opts.value;
        break;
      default: {
        char tool[2] = {text[0], '\0'};
        report_option_message(0, 0, msg::K2028_INVALID_SUB_OPTION_ON, tool, "-W", nullptr);
        return;
      }
    }
    words = text + 2;
  } else if (len >= 3 && text[2] == ',') {
    if (text[0] != 'i' || text[1] != 'l') {
      char tool[3] = {text[0], text[1], '\0'};
      report_option_message(0, 0, msg::K2028_INVALID_SUB_OPTION_ON, tool, "-W", nullptr);
      return;
    }
    list = &o->ipa_opts.value;
    words = text + 3;
  } else {
    report_option_message(0, 0, msg::K2030_INVALID_SUB_OPTION_ON, "-W", nullptr);
    return;
  }
  std::string word;
  for (const char* p = words;; ++p) {
    if (!*p || *p == ',') {
      if (!word.empty()) append_str_list(list, word.c_str());
      word.clear();
      if (!*p) break;
      continue;
    }
    word += *p;
  }
  set_by(o, OPTF_c_opts);
  set_by(o, OPTF_a_opts);
  set_by(o, OPTF_l_opts);
  set_by(o, OPTF_ipa_opts);
}

void letter_o(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-o");
  store_str(&o->outfile.value, text);
  set_by(o, OPTF_outfile);
  append_str_list(&loader_options, (std::string("-o ") + text).c_str());
}

void letter_p(const char*, OPTION_RECORD* o) { store_int_option(o, OPTF_profile_support, 1); }

// Builds a bit mask on top of what earlier -t options set: "-tcl" adds 1 and 4, giving 5 from
// zero. An unknown letter is reported, but the valid letters around it still count.
void letter_t(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-t");
  for (const char* p = text; *p; ++p) {
    char c = (char)toupper((unsigned char)*p);
    if (c == 'C')
      o->prefix_progs.value |= 1;
    else if (c == 'A')
      o->prefix_progs.value |= 2;
    else if (c == 'L')
      o->prefix_progs.value |= 4;
    else if (c == 'I' && toupper((unsigned char)p[1]) == 'L') {
      o->prefix_progs.value |= 8;
      // Consumes the L of IL; otherwise the next turn would also set 4, and "-til" would add 12
      // instead of 8.
      ++p;
    } else
      report_option_message(0, 0, msg::K2030_INVALID_SUB_OPTION_ON, "-t", nullptr);
  }
  set_by(o, OPTF_prefix_progs);
}

void letter_w(const char*, OPTION_RECORD* o) {
  store_int_option(o, OPTF_flag_listing, 4);
  store_int_option(o, OPTF_flag_terminal, 4);
}

void letter_y(const char* text, OPTION_RECORD* o) {
  if (!*text) return missing("-y");
  static const char modes[] = "NZPM";
  // The value stored is the letter's index in modes: n gives 0, z 1, p 2 and m 3, so the order of
  // the string matters. Empty text has to be turned away first, since strchr would match the
  // terminator and yield 4.
  const char* m = text[1] ? nullptr : strchr(modes, toupper((unsigned char)text[0]));
  if (!m) {
    report_option_message(0, 0, msg::K2028_INVALID_SUB_OPTION_ON, text, "-y", nullptr);
    return;
  }
  store_int_option(o, OPTF_float_rnd, (int32_t)(m - modes));
}

}  // namespace

const OPTION_LETTER_ROW option_letter_table[] = {
#define LETTER_VALUE(c, field, value) {c, LK_VALUE, OPTF_##field, value, nullptr},
#define LETTER_HANDLER(c, fn) {c, LK_HANDLER, OPTF_NONE, 0, fn},
#define LETTER_OBSOLETE(c) {c, LK_OBSOLETE, OPTF_NONE, 0, nullptr},
#include "driver/optletters.def"
#undef LETTER_VALUE
#undef LETTER_HANDLER
#undef LETTER_OBSOLETE
};
const int option_letter_count = sizeof option_letter_table / sizeof option_letter_table[0];

bool is_fortran_extension(const char* ext) {
  static const char* const exts[] = {"F", "F90", "FORTRAN", "F77", "FOR"};
  for (const char* e : exts)
    if (ci_strcmp(ext, e) == 0) return true;
  return false;
}

// The first row with the letter decides. A result of 1 does not mean that the argument was valid:
// a handler that rejects its text still gives 1, which keeps the option from being passed to the
// loader as unknown.
int lookup_letter_option(const char* text, OPTION_RECORD* o) {
  for (int i = 0; i < option_letter_count; ++i) {
    const OPTION_LETTER_ROW& r = option_letter_table[i];
    if (r.letter != text[0]) continue;
    switch (r.kind) {
      case LK_VALUE:
        if (text[1]) return 0;
        store_int_option(o, r.target, r.value);
        return 1;
      case LK_HANDLER:
        r.handler(text + 1, o);
        return 1;
      case LK_OBSOLETE:
        report_option_message(0, 0, msg::IS_AN_OBSOLETE_OPTION, text, nullptr);
        return 1;
    }
  }
  return 0;
}

void scan_command_line(int argc, char** argv) {
  options_reset_run();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!*arg) continue;
    if (!is_option_leader(arg[0])) {
      // Each argument is one name, blanks and all.
      if (is_fortran_extension(path_extension(arg).c_str())) ++fortran_source_count;
      // The extension affects just the count above; a name with any other extension joins the list
      // as well.
      append_name_list(&input_file_list, arg);
      continue;
    }
    if (!arg[1]) {
      report_option_message(0, 0, msg::MISSING_OPTIONS_FOLLOWING, nullptr);
      continue;
    }
    const char* p = arg + 1;
    while (*p) {
      // Remembers where this letter began, because p moves on before the lookup and an unknown
      // letter is reported with the rest of its argument.
      const char* at = p;
      std::string text(1, *p);
      if (strchr(kArgLetters, *p)) {
        if (p[1]) {
          text = p;
        } else if (strchr(kNextArgLetters, *p) && i + 1 < argc && !is_option_leader(argv[i + 1][0])) {
          // Advancing i keeps the argument from being scanned again as an input name. When the
          // next one begins with "-" it is not taken, so in "-o -p" the o handler gets empty text
          // and reports it.
          text += argv[++i];
        }
        // An argument letter uses up the whole rest, whereas other letters may share one "-": "-po
        // out" is scanned as p, then o with "out".
        p += strlen(p);
      } else {
        ++p;
      }
      std::string option = "-" + text;
      // Recorded before the lookup, so options that turn out unknown or invalid are in this list
      // too; -o is kept out in both its attached and separate forms.
      if (option.compare(0, 2, "-o") != 0) append_str_list(&cmd_options.qvfp_opts.value, option.c_str());
      if (is_debug_keyword("opts", cmd_options.fe_debug_list.value)) printf("CHECKING '%s'\n", text.c_str());
      if (!lookup_letter_option(text.c_str(), &cmd_options)) {
        // Letters before the unknown one have already been applied; from there on the text goes to
        // the loader unscanned. If z is unknown, "-pzfoo" applies p and passes on "-zfoo".
        std::string unknown = std::string("-") + at;
        report_option_message(0, 0, msg::UNKNOWN_OPTION_PASSING_TO_LOADER, unknown.c_str(), nullptr);
        append_str_list(&loader_options, unknown.c_str());
        break;
      }
    }
  }
}
