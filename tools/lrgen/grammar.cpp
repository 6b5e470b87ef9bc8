// Reading the token table and the grammar file.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include "lrgen.h"

namespace lrgen {

namespace {
// Binary mode keeps the bytes as they are, so carriage returns survive into the text and the line
// readers have to treat them as blanks.
bool slurp(const std::string& path, std::string& text, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "lrgen: cannot read " << path << "\n";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool is_ident_start(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool is_ident(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// Splits a line into words: identifiers, numbers, and the punctuation
// "->", "=>", ":" and "..".
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& bad) {
  // Words are appended left to right, and on failure `bad` holds the one character that fits no
  // word. `%` and `$` are accepted only as the first character of a word, so `%fallback` is a
  // single word.
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (std::isspace((unsigned char)c)) {
      ++i;
    } else if (is_ident_start(c) || c == '%' || c == '$') {
      size_t j = i + 1;
      while (j < line.size() && is_ident(line[j])) ++j;
      words.push_back(line.substr(i, j - i));
      i = j;
    } else if (std::isdigit((unsigned char)c)) {
      // A digit run ends at the first non-digit, so `12abc` becomes the two words `12` and `abc`.
      size_t j = i + 1;
      while (j < line.size() && std::isdigit((unsigned char)line[j])) ++j;
      words.push_back(line.substr(i, j - i));
      i = j;
    } else if (line.compare(i, 2, "->") == 0 || line.compare(i, 2, "=>") == 0 ||
               line.compare(i, 2, "..") == 0) {
      // A dot is no identifier character, so a range needs no blanks around it: `A..B` splits into
      // `A`, `..` and `B`.
      words.push_back(line.substr(i, 2));
      i += 2;
    } else if (c == ':') {
      words.push_back(":");
      ++i;
    } else {
      // A lone `-`, `=` or `.` also ends here, because only the two-character forms are matched
      // above.
      bad = std::string(1, c);
      return false;
    }
  }
  return true;
}
}  // namespace

bool read_tokens_text(const std::string& text, const std::string& name, Grammar& g,
                      std::ostream& err) {
  std::istringstream in(text);
  std::string line;
  int lineno = 0;
  // The empty entry at index 0 keeps code 0 free to mean "no token" and makes the size of the
  // vector equal to the next code expected.
  g.term_names.assign(1, "");
  g.term_code.clear();
  g.term_classes.clear();
  while (std::getline(in, line)) {
    ++lineno;
    // Only rows that start with `TOKEN(` in the first column count; everything else in the table
    // is skipped without a message.
    size_t p = line.find("TOKEN(");
    if (p != 0) continue;
    int code = 0;
    char nm[128], cls[64];
    // The field widths are one below the buffer sizes, which leaves room for the terminating zero.
    // Nothing behind the class name is examined.
    if (sscanf(line.c_str(), "TOKEN(%d, %127[A-Za-z0-9_], %63[A-Z_]", &code, nm, cls) != 3) {
      err << name << ":" << lineno << ": bad token row\n";
      return false;
    }
    // After two accepted rows the vector holds three entries, so the third row must carry code 3.
    // This is what lets a code index `term_names` directly.
    if (code != (int)g.term_names.size()) {
      err << name << ":" << lineno << ": token codes must run 1, 2, ... without gaps\n";
      return false;
    }
    if (code > kMaxTerminals - 1) {
      err << name << ":" << lineno << ": token code " << code << " does not fit a check byte\n";
      return false;
    }
    g.term_names.push_back(nm);
    g.term_code[nm] = code;
    g.term_classes[cls].push_back(code);
  }
  g.nterminals = (int)g.term_names.size() - 1;
  if (g.nterminals == 0) {
    err << name << ": no tokens\n";
    return false;
  }
  // The end token is required here because build_lalr seeds the look-ahead of the start item with
  // its code.
  auto eof = g.term_code.find("EOF_SYMBOL_TK");
  if (eof == g.term_code.end()) {
    err << name << ": no EOF_SYMBOL_TK\n";
    return false;
  }
  g.eof = eof->second;
  return true;
}

bool read_tokens(const std::string& path, Grammar& g, std::ostream& err) {
  std::string text;
  return slurp(path, text, err) && read_tokens_text(text, path, g, err);
}

// The token table must already be in `g`, since its names, classes and highest code are used
// throughout. Work goes in stages: parse all lines, number the productions, translate the symbols,
// then check the nonterminals. Errors are collected within a stage, and a later stage runs only if
// the earlier ones had none.
bool read_grammar_text(const std::string& text, const std::string& name, Grammar& g,
                       std::ostream& err) {
  g.file = name;
  g.nt_names.assign(1, "$accept");
  g.fallback.assign(g.nterminals + 1, 0);
  std::map<std::string, int> nt_number;
  struct Pending {
    int number;
    std::string lhs;
    std::vector<std::string> rhs;
    std::string action;
    int line;
  };
  std::vector<Pending> pending;
  // Places are kept as a file index and a line; "%file" lines name the
  // area file that the following lines come from.
  std::vector<std::string> files{name};
  int file = 0;
  auto place = [&](int at) {
    return files[at >> 20] + ":" + std::to_string(at & 0xfffff);
  };
  std::map<int, int> numbered;  // number -> place
  int errors = 0;
  // Counts the error instead of returning, so that one run can report several bad lines.
  auto fail = [&](int at, const std::string& msg) {
    err << place(at) << ": " << msg << "\n";
    ++errors;
  };

  std::istringstream in(text);
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    if (line.compare(first, 6, "%file ") == 0) {
      size_t from = line.find_first_not_of(" \t", first + 6);
      size_t to = line.find_last_not_of(" \t\r");
      if (from != std::string::npos) {
        files.push_back(line.substr(from, to - from + 1));
        file = (int)files.size() - 1;
        // The counter is raised before each line is handled, so zero here makes the next line
        // number 1 of the named file.
        lineno = 0;
      }
      continue;
    }
    int at = file << 20 | lineno;
    std::vector<std::string> w;
    std::string bad;
    if (!split_words(line, w, bad)) {
      fail(at, "unexpected character '" + bad + "'");
      continue;
    }
    if (w[0] == "%fallback") {
      if (w.size() < 4 || w[2] != ":" || !g.term_code.count(w[1])) {
        fail(at, "expected %fallback TARGET_TK : TOKEN ...");
        continue;
      }
      int target = g.term_code[w[1]];
      for (size_t i = 3; i < w.size(); ++i) {
        auto cls = g.term_classes.find(w[i]);
        // A word that names both a class and a token is taken as the token.
        if (cls != g.term_classes.end() && !g.term_code.count(w[i])) {
          for (int t : cls->second)
            if (t != target) g.fallback[t] = target;
          continue;
        }
        // Returns 0 after reporting an unknown name; no token has that code, so the caller can
        // skip the entry without a second message.
        auto code_of = [&](const std::string& s) {
          auto it = g.term_code.find(s);
          if (it == g.term_code.end()) {
            fail(at, "'" + s + "' is not a token");
            return 0;
          }
          return it->second;
        };
        // A single token is treated as a range of one. The target is left out of its own range:
        // with target 6, the range 5 to 8 sets the entries 5, 7 and 8. A later directive
        // overwrites the fallback an earlier one gave to the same token.
        int lo = code_of(w[i]), hi = lo;
        if (i + 2 < w.size() && w[i + 1] == "..") {
          hi = code_of(w[i + 2]);
          i += 2;
        }
        if (lo == 0 || hi == 0) continue;
        if (hi < lo) {
          fail(at, "empty token range");
          continue;
        }
        for (int t = lo; t <= hi; ++t)
          if (t != target) g.fallback[t] = target;
      }
      continue;
    }
    if (w[0][0] == '%') {
      fail(at, "unknown directive " + w[0]);
      continue;
    }
    // Number 0 marks a production that still waits for a number, which is why explicit ones start
    // at 1.
    Pending p{0, "", {}, "", at};
    size_t i = 0;
    if (std::isdigit((unsigned char)w[0][0])) {
      p.number = std::stoi(w[0]);
      if (p.number < 1 || p.number > 60000) {
        fail(at, "production number out of range");
        continue;
      }
      if (numbered.count(p.number)) {
        int was = numbered[p.number];
        fail(at, "production number " + w[0] + " already used " +
                     ((was >> 20) == file ? "on line " + std::to_string(was & 0xfffff)
                                          : "at " + place(was)));
        continue;
      }
      numbered[p.number] = at;
      i = 1;
    }
    if (i + 1 >= w.size() || w[i + 1] != "->" || !is_ident_start(w[i][0])) {
      fail(at, "expected [NUMBER] lhs -> symbols => action");
      continue;
    }
    p.lhs = w[i];
    if (g.term_code.count(p.lhs)) {
      fail(at, "a token cannot be a left-hand side: " + p.lhs);
      continue;
    }
    size_t j = i + 2;
    while (j < w.size() && w[j] != "=>") {
      if (!is_ident_start(w[j][0])) {
        fail(at, "bad symbol '" + w[j] + "'");
        break;
      }
      p.rhs.push_back(w[j++]);
    }
    // Exactly two words must remain. For `7 a -> B c => act` there are seven words and j stops at
    // 5, so 5 + 2 matches. An empty right-hand side passes too, as j then stops at once. The size
    // test comes first and keeps `w[j]` in range.
    if (j + 2 != w.size() || w[j] != "=>" || !is_ident_start(w[j + 1][0])) {
      fail(at, "expected => action_routine at the end of the production");
      continue;
    }
    p.action = w[j + 1];
    pending.push_back(p);
  }
  if (errors) return false;
  if (pending.empty()) {
    err << name << ": no productions\n";
    return false;
  }

  // Production numbers: fixed ones first, the rest in file order.
  std::set<int> used;
  for (auto& p : pending)
    if (p.number) used.insert(p.number);
  // With 1 and 3 fixed, three unnumbered productions get 2, 4 and 5 in file order.
  int next = 1;
  for (auto& p : pending) {
    if (p.number) continue;
    while (used.count(next)) ++next;
    p.number = next;
    used.insert(next);
  }
  // The highest number can exceed the count of productions, since gaps between fixed numbers may
  // stay unfilled.
  g.nprod = *used.rbegin();
  // The first unnumbered production would take a free 1, so this fails only when every production
  // is numbered and none has 1.
  if (!used.count(1)) {
    err << name << ": no production 1 (the goal production)\n";
    return false;
  }

  // Nonterminals, numbered by first appearance as a left-hand side.
  for (auto& p : pending)
    if (!nt_number.count(p.lhs)) {
      // Entry 0 is `$accept`, so the first left-hand side gets 1. A zero here could not be told
      // from its own negation in a right-hand side.
      nt_number[p.lhs] = (int)g.nt_names.size();
      g.nt_names.push_back(p.lhs);
    }
  // Slots for unused numbers keep lhs -1, the mark that later loops test before using a
  // production.
  g.prods.assign(g.nprod + 1, Production{});
  for (int k = 0; k <= g.nprod; ++k) g.prods[k].number = k;
  // This needs its own pass after the numbering above, because a symbol may be used before the
  // line that defines it.
  for (auto& p : pending) {
    Production& q = g.prods[p.number];
    q.lhs = nt_number[p.lhs];
    q.action = p.action;
    q.line = p.line & 0xfffff;
    for (auto& s : p.rhs) {
      auto t = g.term_code.find(s);
      if (t != g.term_code.end()) {
        q.rhs.push_back(t->second);
        continue;
      }
      auto n = nt_number.find(s);
      if (n == nt_number.end()) {
        fail(p.line, "'" + s + "' is neither a token nor the left-hand side of a production");
        continue;
      }
      q.rhs.push_back(-n->second);
    }
    // Lengths are later held in the 8-bit `rhs_length` table.
    if (q.rhs.size() > 255) fail(p.line, "right-hand side longer than 255 symbols");
  }
  if (errors) return false;
  g.goal = g.prods[1].lhs;
  g.prods[0].lhs = 0;
  // Production 0 does not contain the end token; end of input enters only as the look-ahead of its
  // item.
  g.prods[0].rhs = {-g.goal};
  g.prods[0].action = "";

  // Every nonterminal must derive some string of terminals, and every one
  // should be reachable from the goal.
  int nnt = (int)g.nt_names.size() - 1;
  // Marks spread from productions made of terminals or of nothing until a pass adds none. A
  // nonterminal whose only production is `a -> a X` never gets marked, since it waits for itself.
  std::vector<bool> productive(nnt + 1, false);
  for (bool changed = true; changed;) {
    changed = false;
    for (int k = 1; k <= g.nprod; ++k) {
      const Production& q = g.prods[k];
      if (q.lhs < 0 || productive[q.lhs]) continue;
      bool ok = true;
      for (int s : q.rhs)
        if (s < 0 && !productive[-s]) ok = false;
      if (ok) productive[q.lhs] = changed = true;
    }
  }
  for (int n = 1; n <= nnt; ++n)
    if (!productive[n]) {
      err << name << ": nonterminal " << g.nt_names[n] << " derives no string of tokens\n";
      ++errors;
    }
  // Reachability starts at the goal and follows right-hand sides, again repeated until nothing
  // changes, because a production with a low number may belong to a nonterminal reached late.
  std::vector<bool> reached(nnt + 1, false);
  reached[g.goal] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (int k = 1; k <= g.nprod; ++k) {
      const Production& q = g.prods[k];
      if (q.lhs < 0 || !reached[q.lhs]) continue;
      for (int s : q.rhs)
        if (s < 0 && !reached[-s]) reached[-s] = changed = true;
    }
  }
  for (int n = 1; n <= nnt; ++n)
    if (!reached[n]) {
      err << name << ": nonterminal " << g.nt_names[n] << " is not reachable from the goal\n";
      ++errors;
    }
  return errors == 0;
}

bool read_grammar(const std::string& path, Grammar& g, std::ostream& err) {
  std::string text;
  return slurp(path, text, err) && read_grammar_text(text, path, g, err);
}

}  // namespace lrgen
