// Reports, the generated header and the generated tables.
#include <algorithm>
#include <deque>
#include <iomanip>
#include <ostream>
#include <set>
#include <sstream>

#include "lrgen.h"

namespace lrgen {

namespace {
std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string symbol_name(const Grammar& g, int sym) {
  return sym > 0 ? g.term_names[sym] : g.nt_names[-sym];
}

std::string production_text(const Grammar& g, int p) {
  std::string s = g.nt_names[g.prods[p].lhs] + " ->";
  for (int sym : g.prods[p].rhs) s += " " + symbol_name(g, sym);
  return s;
}

std::string item_text(const Automaton& a, int item) {
  const Grammar& g = *a.g;
  int p = a.item_prod[item], dot = a.item_dot[item];
  std::string s = g.nt_names[g.prods[p].lhs] + " ->";
  const auto& rhs = g.prods[p].rhs;
  for (int i = 0; i <= (int)rhs.size(); ++i) {
    if (i == dot) s += " .";
    if (i < (int)rhs.size()) s += " " + symbol_name(g, rhs[i]);
  }
  return s;
}

std::string act_text(const Automaton& a, const Act& act) {
  const Grammar& g = *a.g;
  switch (act.kind) {
    case Act::ERROR: return "error";
    case Act::SHIFT: return "shift to state " + std::to_string(act.target);
    case Act::REDUCE: return "reduce by " + production_text(g, act.target);
    case Act::ACCEPT: return "accept";
    case Act::SHIFT_REDUCE: return "shift, then reduce by " + production_text(g, act.target);
    case Act::LOOKAHEAD: return "look-ahead row " + std::to_string(act.target);
  }
  return "?";
}

namespace {
std::string set_text(const Grammar& g, const TermSet& set) {
  std::string s;
  int n = 0;
  for (int t = 1; t <= g.nterminals; ++t) {
    if (!set.test(t)) continue;
    if (n++ == 8) {
      s += " ...";
      break;
    }
    s += (s.empty() ? "" : " ") + g.term_names[t];
  }
  return s;
}

void write_items(const Automaton& a, int s, std::ostream& out) {
  const Grammar& g = *a.g;
  const State& st = a.states[s];
  for (size_t k = 0; k < st.kernel.size(); ++k) {
    int it = st.kernel[k];
    out << "    " << item_text(a, it);
    if (a.item_dot[it] == (int)g.prods[a.item_prod[it]].rhs.size())
      out << "    [" << set_text(g, st.kernel_la[k]) << "]";
    out << "\n";
  }
  for (auto& [p, set] : st.eps_la)
    out << "    " << production_text(g, p) << " .    [" << set_text(g, set) << "]\n";
}

// A shortest string of tokens that leads from the start state to state s.
std::string example_prefix(const Automaton& a, int s) {
  const Grammar& g = *a.g;
  int nnt = (int)g.nt_names.size() - 1;
  // Shortest yield of every nonterminal.
  std::vector<std::vector<int>> yield(nnt + 1);
  std::vector<bool> known(nnt + 1, false);
  for (bool changed = true; changed;) {
    changed = false;
    for (int p = 1; p <= g.nprod; ++p) {
      const Production& q = g.prods[p];
      if (q.lhs < 0) continue;
      std::vector<int> y;
      bool ok = true;
      for (int sym : q.rhs) {
        if (sym > 0) {
          y.push_back(sym);
        } else if (known[-sym]) {
          y.insert(y.end(), yield[-sym].begin(), yield[-sym].end());
        } else {
          ok = false;
          break;
        }
      }
      if (ok && (!known[q.lhs] || y.size() < yield[q.lhs].size())) {
        yield[q.lhs] = y;
        known[q.lhs] = changed = true;
      }
    }
  }
  std::vector<int> from(a.states.size(), -1), via(a.states.size(), 0);
  std::deque<int> work{0};
  from[0] = 0;
  while (!work.empty()) {
    int x = work.front();
    work.pop_front();
    for (auto& [sym, y] : a.states[x].trans)
      if (from[y] < 0) {
        from[y] = x;
        via[y] = sym;
        work.push_back(y);
      }
  }
  std::vector<int> path;
  for (int x = s; x != 0; x = from[x]) path.push_back(via[x]);
  std::reverse(path.begin(), path.end());
  std::string text;
  for (int sym : path) {
    if (sym > 0) {
      text += " " + g.term_names[sym];
    } else {
      for (int t : yield[-sym]) text += " " + g.term_names[t];
    }
  }
  return text;
}
}  // namespace

void write_conflicts(const Automaton& a, std::ostream& out) {
  const Grammar& g = *a.g;
  for (const Conflict& c : a.conflicts) {
    out << g.file << ": conflict in state " << c.state << " that " << kMaxLookahead
        << " tokens of look-ahead do not resolve";
    if (!c.why.empty()) out << " (" << c.why << ")";
    out << "\n  items:\n";
    write_items(a, c.state, out);
    out << "  look-ahead tokens:";
    for (int t : c.tokens)
      if (t > 0) out << " " << g.term_names[t];
    out << "\n  actions:\n";
    for (const Act& act : c.acts) {
      out << "    ";
      if (act.kind == Act::SHIFT)
        out << "shift " << g.term_names[c.tokens[0]];
      else
        out << act_text(a, act);
      out << "\n";
    }
    out << "  example input:" << example_prefix(a, c.state) << " .";
    for (int t : c.tokens)
      if (t > 0) out << " " << g.term_names[t];
    out << "\n";
  }
}

void write_report(const Automaton& a, const Tables& t, std::ostream& out) {
  const Grammar& g = *a.g;
  int live = 0, folded = 0;
  for (size_t s = 0; s < a.states.size(); ++s) (a.fold[s] ? folded : live)++;
  int used = 0;
  for (int p = 1; p <= g.nprod; ++p)
    if (g.prods[p].lhs >= 0) ++used;
  out << "lrgen report for " << base_name(g.file) << "\n\n";
  out << "terminals            " << g.nterminals << "\n";
  out << "nonterminals         " << g.nt_names.size() - 1 << "\n";
  out << "productions          " << used << " (numbers 1 to " << g.nprod << ")\n";
  out << "LALR(1) states       " << a.states.size() << " (" << live << " in the tables, "
      << folded << " folded into shift-then-reduce or goto-then-reduce)\n";
  out << "look-ahead rows      " << a.la_rows.size() << " (for " << a.nconflicts_resolved
      << " conflicts)\n";
  out << "default rows         " << t.row_default_action.size() << "\n";
  out << "states               " << t.first_state << " to " << t.last_state << ", start "
      << t.start_state << "\n";
  out << "action codes         reduce 1 to " << t.nprod << ", shift " << t.first_state << " to "
      << t.last_state << ", accept " << t.accept << ", error " << t.error
      << ", shift-then-reduce " << t.error + 1 << " to " << t.la_base << ", look-ahead above "
      << t.la_base << "\n\n";
  auto line = [&](const char* name, size_t n, int w) {
    out << "  " << std::left << std::setw(22) << name << std::right << std::setw(7) << n
        << " entries " << std::setw(8) << n * w << " bytes\n";
  };
  out << "table sizes\n";
  line("rhs_length", t.rhs_length.size(), 1);
  line("state_base", t.state_base.size(), 2);
  line("action_check", t.action_check.size(), 1);
  line("action_table", t.action_table.size(), 2);
  line("default_row_base", t.default_row_base.size(), 2);
  line("default_row_check", t.default_row_check.size(), 1);
  line("token_default_shift", t.token_default_shift.size(), 2);
  line("row_default_action", t.row_default_action.size(), 2);
  out << "  " << std::left << std::setw(22) << "total" << std::right << std::setw(24)
      << t.bytes() << " bytes";
  constexpr size_t kBudget = 90 * 1024;
  if (t.bytes() <= kBudget)
    out << " (within the budget of " << kBudget << ")\n";
  else
    out << " (" << t.bytes() - kBudget << " over the budget of " << kBudget << ")\n";
  for (size_t k = 0; k < a.la_rows.size(); ++k) {
    const LaRow& r = a.la_rows[k];
    out << "\nlook-ahead row " << k << " (code " << t.la_base + t.la_row_offset[k]
        << "): state " << r.state << " on " << g.term_names[r.token];
    for (int u : r.prefix) out << " " << g.term_names[u];
    out << ", deciding by token " << r.prefix.size() + 2 << "\n";
    // Why the row is there: the actions that compete for the token.
    out << "  competing actions on " << g.term_names[r.token] << ":\n";
    for (const Act& act : a.at(r.state, r.token)) out << "    " << act_text(a, act) << "\n";
    out << "  items:\n";
    write_items(a, r.state, out);
    for (int u = 1; u <= g.nterminals; ++u) {
      if (r.entry[u].kind == Act::ERROR) continue;
      out << "  " << std::left << std::setw(26) << g.term_names[u] << std::right
          << act_text(a, r.entry[u]) << "\n";
    }
  }
  if (a.la_rows.size()) {
    out << "\nconflicts resolved by look-ahead rows:\n";
    for (size_t s = 0; s < a.states.size(); ++s)
      for (int u = 1; u <= g.nterminals; ++u)
        if (a.row[s][u].kind == Act::LOOKAHEAD && a.at((int)s, u).size() > 1)
          out << "  state " << s << " on " << g.term_names[u] << ": look-ahead row "
              << a.row[s][u].target << "\n";
  }
}

void write_header(const Automaton& a, const Tables& t, const std::string& prefix,
                  std::ostream& out) {
  std::string up = prefix;
  std::transform(up.begin(), up.end(), up.begin(), ::toupper);
  out << "// Generated by lrgen from " << base_name(a.g->file) << "; do not edit.\n";
  out << "#pragma once\n#include \"parser/parser.h\"\n\n";
  out << "constexpr int32_t " << up << "_NPROD = " << t.nprod << ";\n";
  out << "constexpr int32_t " << up << "_FIRST_STATE = " << t.first_state << ";\n";
  out << "constexpr int32_t " << up << "_LAST_STATE = " << t.last_state << ";\n";
  out << "constexpr int32_t " << up << "_START_STATE = " << t.start_state << ";\n";
  out << "constexpr int32_t " << up << "_ACCEPT = " << t.accept << ";\n";
  out << "constexpr int32_t " << up << "_ERROR = " << t.error << ";\n";
  out << "constexpr int32_t " << up << "_LA_BASE = " << t.la_base << ";\n";
  out << "constexpr int32_t " << up << "_NTERMINALS = " << t.nterminals << ";\n";
  out << "constexpr int32_t " << up << "_NNONTERMINALS = " << t.nnonterminals << ";\n\n";
  out << "extern const PARSE_TABLES " << prefix << "_parse_tables;\n";
}

namespace {
template <typename T>
void write_array(std::ostream& out, const char* type, const char* name, const std::vector<T>& v) {
  out << "const " << type << " " << name << "[" << std::max<size_t>(v.size(), 1) << "] = {";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << " " << (unsigned)v[i] << ",";
  }
  if (v.empty()) out << "0";
  out << "\n};\n";
}
}  // namespace

void write_tables(const Automaton& a, const Tables& t, const std::string& prefix,
                  const std::string& header, std::ostream& out) {
  out << "// Generated by lrgen from " << base_name(a.g->file) << "; do not edit.\n";
  out << "#include \"" << header << "\"\n\n";
  std::set<std::string> names(t.actions.begin(), t.actions.end());
  names.erase("");
  for (const auto& n : names) out << "void " << n << "();\n";
  out << "\nnamespace {\n";
  write_array(out, "uint8_t", "rhs_length", t.rhs_length);
  write_array(out, "uint16_t", "state_base", t.state_base);
  write_array(out, "uint8_t", "action_check", t.action_check);
  write_array(out, "uint16_t", "action_table", t.action_table);
  write_array(out, "uint16_t", "default_row_base", t.default_row_base);
  write_array(out, "uint8_t", "default_row_check", t.default_row_check);
  write_array(out, "uint16_t", "token_default_shift", t.token_default_shift);
  write_array(out, "uint16_t", "row_default_action", t.row_default_action);
  std::vector<uint16_t> states;
  for (size_t s = 0; s < a.states.size(); ++s)
    if (!a.fold[s]) states.push_back(t.state_number[s]);
  std::sort(states.begin(), states.end());
  write_array(out, "uint16_t", "states", states);
  out << "const PRODUCTION_ACTION actions[" << t.actions.size() << "] = {";
  for (size_t p = 0; p < t.actions.size(); ++p) {
    if (p % 4 == 0) out << "\n   ";
    out << " " << (t.actions[p].empty() ? "nullptr" : t.actions[p]) << ",";
  }
  out << "\n};\n}  // namespace\n\n";
  out << "extern const PARSE_TABLES " << prefix << "_parse_tables = {\n"
      << "    rhs_length, state_base, action_check, action_table, default_row_base,\n"
      << "    default_row_check, token_default_shift, row_default_action, actions, states,\n"
      << "    " << t.nprod << ", " << states.size() << ", " << t.first_state << ", " << t.last_state
      << ", " << t.start_state << ", " << t.accept << ", " << t.error << ", " << t.la_base << ", "
      << t.nterminals << ",\n};\n";
}

}  // namespace lrgen
