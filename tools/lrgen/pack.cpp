// Packing the automaton into the compressed tables.
//
// state_base: entries 1..nprod hold each production's left-hand side; a
//   state's number s is a position above them where state_base[s] holds the
//   state's row offset and state_base[s + A] its goto on nonterminal A (a
//   state number, or a production number for goto-then-reduce).  The goto
//   rows of all states overlap.
// action_check / action_table: row r holds the default-row number at r + 0
//   and each explicit entry for terminal t at r + t with check byte t.  The
//   rows of all states and look-ahead rows overlap.
// Default row d: row_default_action[d], the default reduction or error, and
//   the set of terminals that take their token_default_shift, marked in
//   default_row_check at default_row_base[d] + t.
#include <algorithm>
#include <map>
#include <numeric>
#include <ostream>
#include <sstream>

#include "lrgen.h"

namespace lrgen {

size_t Tables::bytes() const {
  return rhs_length.size() + state_base.size() * 2 + action_check.size() +
         action_table.size() * 2 + default_row_base.size() * 2 + default_row_check.size() +
         token_default_shift.size() * 2 + row_default_action.size() * 2;
}

int encode(const Act& act, const Tables& t) {
  switch (act.kind) {
    case Act::ERROR: return t.error;
    case Act::SHIFT: return t.state_number[act.target];
    case Act::REDUCE: return act.target;
    case Act::ACCEPT: return t.accept;
    case Act::SHIFT_REDUCE: return t.error + act.target;
    case Act::LOOKAHEAD: return t.la_base + t.la_row_offset[act.target];
  }
  return t.error;
}

namespace {
// First-fit placement of sparse rows into one array: finds for each row
// the lowest base at or above `low` where base + 0 and every base + k
// of the row are free.
struct Placer {
  std::vector<bool> used;
  int high = 0;  // one past the highest used slot
  bool free_at(int i) const { return i >= (int)used.size() || !used[i]; }
  void take(int i) {
    if (i >= (int)used.size()) used.resize(i + 1024, false);
    used[i] = true;
    high = std::max(high, i + 1);
  }
  int place(const std::vector<int>& offsets, int low) {
    for (int base = low;; ++base) {
      if (!free_at(base)) continue;
      bool ok = true;
      for (int k : offsets)
        if (!free_at(base + k)) {
          ok = false;
          break;
        }
      if (!ok) continue;
      take(base);
      for (int k : offsets) take(base + k);
      return base;
    }
  }
};

struct DefaultRow {
  std::vector<int> shifts;  // terminals taking their default shift
  Act action;               // default reduction or error
};

bool is_shift(const Act& a) { return a.kind == Act::SHIFT || a.kind == Act::SHIFT_REDUCE; }

Act most_common_reduce(const std::vector<Act>& entry) {
  std::map<int, int> count;
  for (const Act& a : entry)
    if (a.kind == Act::REDUCE) ++count[a.target];
  Act best{};
  int n = 0;
  for (auto& [p, c] : count)
    if (c > n) {
      n = c;
      best = {Act::REDUCE, p};
    }
  return best;
}
}  // namespace

namespace {
// One packing; a state shares an existing default row that differs from
// its own default shifts when `reuse_cost` times the differing terminals
// stays below the size of a new default row (0: only identical rows).
bool pack_with(const Automaton& a, Tables& t, std::ostream& err, int reuse_cost) {
  const Grammar& g = *a.g;
  int nt = g.nterminals;
  int nnt = (int)g.nt_names.size() - 1;
  int nstates = (int)a.states.size();
  t = Tables{};
  t.nprod = g.nprod;
  t.nterminals = nt;
  t.nnonterminals = nnt;

  std::vector<int> live;  // states that are emitted
  for (int s = 0; s < nstates; ++s)
    if (!a.fold[s]) live.push_back(s);

  // Goto rows: positions first (they depend only on which gotos exist).
  Placer goto_placer;
  for (int p = 0; p <= g.nprod; ++p) goto_placer.take(p);
  std::vector<std::vector<int>> gotos(nstates);
  for (int s : live)
    for (auto& [sym, target] : a.states[s].trans)
      if (sym < 0) gotos[s].push_back(-sym);
  std::vector<int> order = live;
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return gotos[x].size() > gotos[y].size(); });
  t.state_number.assign(nstates, 0);
  for (int s : order) t.state_number[s] = (uint16_t)goto_placer.place(gotos[s], g.nprod + 1);
  int last_state = 0, first_state = 1 << 30;
  for (int s : live) {
    last_state = std::max(last_state, (int)t.state_number[s]);
    first_state = std::min(first_state, (int)t.state_number[s]);
  }
  t.first_state = g.nprod + 1;
  t.last_state = last_state;
  t.start_state = t.state_number[0];
  t.accept = last_state + 1;
  t.error = last_state + 2;
  t.la_base = t.error + g.nprod;
  (void)first_state;

  // Default reductions.
  t.row_default.assign(nstates, 0);
  std::vector<Act> state_default(nstates);
  for (int s : live) state_default[s] = most_common_reduce(a.row[s]);
  std::vector<Act> la_default(a.la_rows.size());
  for (size_t k = 0; k < a.la_rows.size(); ++k) la_default[k] = most_common_reduce(a.la_rows[k].entry);

  // Per-token default shifts: the shift each terminal takes most often.
  std::vector<Act> tds(nt + 1);
  for (int term = 1; term <= nt; ++term) {
    std::map<Act, int> count;
    for (int s : live)
      if (is_shift(a.row[s][term])) ++count[a.row[s][term]];
    int n = 0;
    for (auto& [act, c] : count)
      if (c > n) {
        n = c;
        tds[term] = act;
      }
  }

  // Default rows and explicit entries of every row.
  std::vector<DefaultRow> drows;
  auto find_drow = [&](const DefaultRow& d) {
    for (size_t k = 0; k < drows.size(); ++k)
      if (drows[k].shifts == d.shifts && drows[k].action == d.action) return (int)k;
    drows.push_back(d);
    return (int)drows.size() - 1;
  };
  struct Row {
    int drow;
    std::vector<int> terms;  // explicit entries
    const std::vector<Act>* entry;
  };
  std::vector<Row> rows;  // states (live order), then look-ahead rows
  std::vector<int> state_row(nstates, -1);
  std::vector<TermSet> drow_set;  // the shifts of each default row as a set
  for (int s : live) {
    const Act& dflt = state_default[s];
    TermSet want;  // terminals whose action is their default shift
    std::vector<int> terms;
    for (int term = 1; term <= nt; ++term) {
      const Act& e = a.row[s][term];
      if (e.kind == Act::ERROR || e == dflt) continue;
      if (is_shift(e) && e == tds[term])
        want.set(term);
      else
        terms.push_back(term);
    }
    // An existing default row serves when the explicit entries that make up
    // the difference (default shifts it lacks, and the right actions where
    // it has default shifts this state must not take) cost less than a
    // new default row.
    int best = -1;
    size_t best_cost = want.count() + 2;
    for (size_t k = 0; k < drows.size(); ++k) {
      if (!(drows[k].action == dflt)) continue;
      size_t differ = (want ^ drow_set[k]).count();
      if (differ && !reuse_cost) continue;
      size_t cost = reuse_cost * differ;
      if (cost < best_cost) {
        best = (int)k;
        best_cost = cost;
      }
    }
    if (best < 0) {
      DefaultRow d{{}, dflt};
      for (int term = 1; term <= nt; ++term)
        if (want.test(term)) d.shifts.push_back(term);
      drows.push_back(d);
      drow_set.push_back(want);
      best = (int)drows.size() - 1;
    }
    TermSet differ = want ^ drow_set[best];
    for (int term = 1; term <= nt; ++term)
      if (differ.test(term)) terms.push_back(term);
    std::sort(terms.begin(), terms.end());
    state_row[s] = (int)rows.size();
    rows.push_back({best, terms, &a.row[s]});
  }
  int first_la_row = (int)rows.size();
  for (size_t k = 0; k < a.la_rows.size(); ++k) {
    // A look-ahead row never takes default shifts: the token it reads is
    // not the one being shifted.
    int d = find_drow(DefaultRow{{}, la_default[k]});
    if ((int)drow_set.size() < (int)drows.size()) drow_set.push_back(TermSet());
    std::vector<int> terms;
    for (int term = 1; term <= nt; ++term) {
      const Act& e = a.la_rows[k].entry[term];
      if (e.kind != Act::ERROR && !(e == la_default[k])) terms.push_back(term);
    }
    rows.push_back({d, terms, &a.la_rows[k].entry});
  }

  // Place the action rows, the biggest first.
  std::vector<int> row_order(rows.size());
  std::iota(row_order.begin(), row_order.end(), 0);
  std::stable_sort(row_order.begin(), row_order.end(),
                   [&](int x, int y) { return rows[x].terms.size() > rows[y].terms.size(); });
  Placer action_placer;
  std::vector<int> row_offset(rows.size());
  for (int r : row_order) row_offset[r] = action_placer.place(rows[r].terms, 1);
  t.la_row_offset.assign(a.la_rows.size(), 0);
  for (size_t k = 0; k < a.la_rows.size(); ++k) t.la_row_offset[k] = row_offset[first_la_row + k];

  // Place the default rows.
  Placer drow_placer;
  std::vector<int> drow_base(drows.size());
  for (size_t k = 0; k < drows.size(); ++k) drow_base[k] = drow_placer.place(drows[k].shifts, 0);

  // Every code must fit 16 bits.
  int highest = t.la_base;
  for (int off : t.la_row_offset) highest = std::max(highest, t.la_base + off);
  highest = std::max({highest, action_placer.high + nt, goto_placer.high + nnt,
                      drow_placer.high + nt});
  if (highest > 65535) {
    err << g.file << ": the tables overflow their 16-bit entries (" << highest << ")\n";
    return false;
  }

  // Fill the arrays.
  t.rhs_length.assign(g.nprod + 1, 0);
  for (int p = 1; p <= g.nprod; ++p)
    if (g.prods[p].lhs >= 0) t.rhs_length[p] = (uint8_t)g.prods[p].rhs.size();
  t.state_base.assign(goto_placer.high + nnt + 1, 0);
  for (int p = 1; p <= g.nprod; ++p)
    if (g.prods[p].lhs > 0) t.state_base[p] = (uint16_t)g.prods[p].lhs;
  for (int s : live) {
    int num = t.state_number[s];
    t.state_base[num] = (uint16_t)row_offset[state_row[s]];
    for (auto& [sym, target] : a.states[s].trans) {
      if (sym > 0) continue;
      int value = a.fold[target] ? a.fold[target] : t.state_number[target];
      t.state_base[num - sym] = (uint16_t)value;
    }
  }
  size_t alen = action_placer.high + nt + 1;
  t.action_check.assign(alen, kNoCheck);
  t.action_table.assign(alen, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    int off = row_offset[r];
    t.action_table[off] = (uint16_t)rows[r].drow;
    for (int term : rows[r].terms) {
      t.action_check[off + term] = (uint8_t)term;
      t.action_table[off + term] = (uint16_t)encode((*rows[r].entry)[term], t);
    }
  }
  t.default_row_base.assign(drows.size(), 0);
  t.row_default_action.assign(drows.size(), 0);
  t.default_row_check.assign(drow_placer.high + nt + 1, kNoCheck);
  for (size_t k = 0; k < drows.size(); ++k) {
    t.default_row_base[k] = (uint16_t)drow_base[k];
    t.row_default_action[k] = (uint16_t)encode(drows[k].action, t);
    for (int term : drows[k].shifts) t.default_row_check[drow_base[k] + term] = (uint8_t)term;
  }
  t.token_default_shift.assign(nt + 1, 0);
  for (int term = 1; term <= nt; ++term)
    if (tds[term].kind != Act::ERROR) t.token_default_shift[term] = (uint16_t)encode(tds[term], t);
  for (int s : live) t.row_default[s] = encode(state_default[s], t);
  t.actions.assign(g.nprod + 1, "");
  for (int p = 1; p <= g.nprod; ++p) t.actions[p] = g.prods[p].action;
  return true;
}
}  // namespace

// Packs with a few ways of sharing default rows and keeps the smallest.
bool pack(const Automaton& a, Tables& t, std::ostream& err) {
  bool packed = false;
  std::ostringstream why;
  for (int reuse_cost : {0, 3, 6, 12}) {
    Tables trial;
    if (!pack_with(a, trial, why, reuse_cost)) continue;
    if (!packed || trial.bytes() < t.bytes()) t = std::move(trial);
    packed = true;
  }
  if (!packed) err << why.str();
  return packed;
}

namespace {
// One row lookup as the parse driver makes it.
int lookup(const Tables& t, int r, int term, bool* from_default) {
  *from_default = false;
  if (t.action_check[r + term] == term) return t.action_table[r + term];
  *from_default = true;
  int d = t.action_table[r];
  if (t.default_row_check[t.default_row_base[d] + term] == term) return t.token_default_shift[term];
  return t.row_default_action[d];
}
}  // namespace

int check_tables(const Automaton& a, const Tables& t, std::ostream& err, long* compared) {
  const Grammar& g = *a.g;
  int nt = g.nterminals;
  int bad = 0;
  long n = 0;
  auto mismatch = [&](const std::string& where, int want, int got) {
    if (bad < 20)
      err << "lrgen: table check: " << where << ": expected " << want << ", packed " << got
          << "\n";
    ++bad;
  };
  auto check_row = [&](const std::string& what, int r, const std::vector<Act>& entry,
                       int row_default) {
    for (int term = 0; term <= nt; ++term) {
      ++n;
      bool from_default;
      int got = term == 0 ? t.error : lookup(t, r, term, &from_default);
      int want = t.error;
      if (term != 0) {
        want = encode(entry[term], t);
        // An error entry may become the row's default reduction.
        if (entry[term].kind == Act::ERROR && got == row_default) want = row_default;
      }
      if (got != want) mismatch(what + " terminal " + g.term_names[term], want, got);
    }
  };
  std::vector<int> lhs_prod(g.nt_names.size(), 0);
  for (int p = g.nprod; p >= 1; --p)
    if (g.prods[p].lhs > 0) lhs_prod[g.prods[p].lhs] = p;
  for (int s = 0; s < (int)a.states.size(); ++s) {
    if (a.fold[s]) continue;
    int num = t.state_number[s];
    int r = t.state_base[num];
    check_row("state " + std::to_string(s), r, a.row[s],
              t.row_default_action[t.action_table[r]]);
    for (auto& [sym, target] : a.states[s].trans) {
      if (sym > 0) continue;
      ++n;
      int want = a.fold[target] ? a.fold[target] : t.state_number[target];
      // Looked up as the driver does after a reduction: through the
      // left-hand side stored under a production of that nonterminal.
      int got = t.state_base[t.state_base[lhs_prod[-sym]] + num];
      if (got != want) mismatch("goto of state " + std::to_string(s) + " on " + g.nt_names[-sym],
                                want, got);
    }
  }
  for (size_t k = 0; k < a.la_rows.size(); ++k) {
    int r = t.la_row_offset[k];
    check_row("look-ahead row " + std::to_string(k), r, a.la_rows[k].entry,
              t.row_default_action[t.action_table[r]]);
    // A look-ahead row's default row must not hand out default shifts.
    int d = t.action_table[r];
    for (int term = 1; term <= nt; ++term)
      if (t.default_row_check[t.default_row_base[d] + term] == term)
        mismatch("look-ahead row " + std::to_string(k) + " default shift", 0, term);
  }
  for (int p = 1; p <= g.nprod; ++p) {
    n += 2;
    const Production& q = g.prods[p];
    int len = q.lhs >= 0 ? (int)q.rhs.size() : 0;
    if (t.rhs_length[p] != len) mismatch("length of production " + std::to_string(p), len, t.rhs_length[p]);
    int lhs = q.lhs > 0 ? q.lhs : 0;
    if (t.state_base[p] != lhs) mismatch("lhs of production " + std::to_string(p), lhs, t.state_base[p]);
  }
  if (compared) *compared = n;
  return bad;
}

}  // namespace lrgen
