// Conflict resolution by look-ahead states, fallbacks, and the folding of
// states whose only move is one reduction.
//
// Where a state has more than one action for a terminal t, each action is
// simulated on the automaton from that state with the stack below it
// unknown: a reduction that pops below the known part continues from every
// state that can lie there.  The terminals that can be read next after each
// action give the look-ahead row of the second token; where they still
// overlap, a row for the third token is made in the same way.  The
// simulation over-approximates the inputs that can follow, so a decision it
// makes is never wrong; what it cannot decide is reported as a conflict.
#include <algorithm>
#include <set>

#include "lrgen.h"

namespace lrgen {

namespace {
struct Config {
  std::vector<int> stack;  // states; the bottom is open
  bool accepted = false;
  auto operator<=>(const Config&) const = default;
};
using Configs = std::set<Config>;

constexpr long kStepLimit = 200000;

struct Simulator {
  const Automaton& a;
  const Grammar& g;
  long steps = 0;
  bool overflow = false;

  const std::vector<Act>& actions(int s, int t) const {
    const auto& v = a.at(s, t);
    if (v.empty() && g.fallback[t]) return a.at(s, g.fallback[t]);
    return v;
  }

  // The configurations after popping n states.
  void pop(const Config& c, int n, std::vector<Config>& out) {
    int size = (int)c.stack.size();
    if (size > n) {
      Config d = c;
      d.stack.resize(size - n);
      out.push_back(std::move(d));
      return;
    }
    std::set<int> level{c.stack[0]};
    for (int k = 0; k < n - size + 1; ++k) {
      std::set<int> below;
      for (int s : level)
        for (int p : a.states[s].preds) below.insert(p);
      level.swap(below);
    }
    for (int s : level) out.push_back(Config{{s}, false});
  }

  // Applies one action of terminal t to c; shifted or accepted results go
  // to done, reduced ones go back to work.
  void apply(const Config& c, const Act& act, std::vector<Config>& work, Configs& done) {
    if (++steps > kStepLimit) {
      overflow = true;
      return;
    }
    switch (act.kind) {
      case Act::SHIFT: {
        Config d = c;
        d.stack.push_back(act.target);
        done.insert(std::move(d));
        break;
      }
      case Act::ACCEPT: {
        Config d = c;
        d.accepted = true;
        done.insert(std::move(d));
        break;
      }
      case Act::REDUCE: {
        const Production& p = g.prods[act.target];
        std::vector<Config> popped;
        pop(c, (int)p.rhs.size(), popped);
        for (Config& d : popped) {
          auto it = a.states[d.stack.back()].trans.find(-p.lhs);
          if (it == a.states[d.stack.back()].trans.end()) continue;
          d.stack.push_back(it->second);
          work.push_back(std::move(d));
        }
        break;
      }
      default:
        break;
    }
  }

  // Consumes terminal t from every configuration (the ones that reject it
  // drop out).
  Configs consume(const std::vector<Config>& from, int t) {
    Configs done;
    std::vector<Config> work(from.begin(), from.end());
    std::set<Config> seen;
    while (!work.empty() && !overflow) {
      Config c = std::move(work.back());
      work.pop_back();
      if (!seen.insert(c).second) continue;
      if (c.accepted) {
        // After the goal only the end of the tokens follows, again and again.
        if (t == g.eof) done.insert(c);
        continue;
      }
      for (const Act& act : actions(c.stack.back(), t)) apply(c, act, work, done);
    }
    return done;
  }

  Configs consume_with(int s, int t, const Act& first) {
    std::vector<Config> work;
    Configs done;
    apply(Config{{s}, false}, first, work, done);
    Configs rest = consume(work, t);
    done.insert(rest.begin(), rest.end());
    return done;
  }
};

struct Resolver {
  Automaton& a;
  Simulator sim;
  int state = 0;
  int token = 0;
  std::vector<Act> candidates;
  bool failed = false;

  // Builds the row that decides among groups[i] (configurations after
  // candidate acts[i]) by the next token; returns the entry for the
  // position that refers to it.
  Act decide(const std::vector<std::pair<int, Configs>>& groups, std::vector<int> prefix) {
    int depth = (int)prefix.size() + 2;  // the token this row reads
    LaRow row;
    row.state = state;
    row.token = token;
    row.prefix = prefix;
    row.entry.assign(a.g->nterminals + 1, Act{});
    std::set<int> chosen;
    bool nested = false;
    for (int u = 1; u <= a.g->nterminals && !failed; ++u) {
      std::vector<std::pair<int, Configs>> live;
      for (auto& [i, configs] : groups) {
        Configs next = sim.consume(std::vector<Config>(configs.begin(), configs.end()), u);
        if (!next.empty()) live.push_back({i, std::move(next)});
      }
      if (sim.overflow) {
        fail(prefix, u, "the simulation of the look-ahead does not end");
        return {};
      }
      if (live.empty()) continue;
      if (live.size() == 1) {
        row.entry[u] = candidates[live[0].first];
        chosen.insert(live[0].first);
        continue;
      }
      std::vector<int> longer = prefix;
      longer.push_back(u);
      if (depth >= kMaxLookahead) {
        std::vector<Act> acts;
        for (auto& l : live) acts.push_back(candidates[l.first]);
        Conflict c{state, longer, acts, ""};
        c.tokens.insert(c.tokens.begin(), token);
        a.conflicts.push_back(c);
        failed = true;
        return {};
      }
      Act sub = decide(live, longer);
      if (failed) return {};
      row.entry[u] = sub;
      if (sub.kind == Act::LOOKAHEAD) {
        nested = true;
      } else {
        for (size_t k = 0; k < candidates.size(); ++k)
          if (candidates[k] == sub) chosen.insert((int)k);
      }
    }
    if (failed) return {};
    // One action wins whatever follows: no row is needed.
    if (!nested && chosen.size() == 1) return candidates[*chosen.begin()];
    if (!nested && chosen.empty()) return candidates[groups[0].first];
    // Share an identical row.
    for (size_t k = 0; k < a.la_rows.size(); ++k)
      if (a.la_rows[k].entry == row.entry) return {Act::LOOKAHEAD, (int)k};
    a.la_rows.push_back(std::move(row));
    return {Act::LOOKAHEAD, (int)a.la_rows.size() - 1};
  }

  void fail(const std::vector<int>& prefix, int u, const std::string& why) {
    Conflict c{state, prefix, candidates, why};
    c.tokens.insert(c.tokens.begin(), token);
    c.tokens.push_back(u);
    a.conflicts.push_back(c);
    failed = true;
  }
};
}  // namespace

bool resolve(Automaton& a) {
  const Grammar& g = *a.g;
  int nt = g.nterminals;
  a.row.assign(a.states.size(), std::vector<Act>(nt + 1));
  a.la_rows.clear();
  a.conflicts.clear();
  a.nconflicts_resolved = 0;
  for (int s = 0; s < (int)a.states.size(); ++s) {
    for (int t = 1; t <= nt; ++t) {
      const auto& v = a.at(s, t);
      if (v.empty()) continue;
      if (v.size() == 1) {
        a.row[s][t] = v[0];
        continue;
      }
      Resolver r{a, Simulator{a, g}, s, t, v};
      std::vector<std::pair<int, Configs>> groups;
      for (size_t i = 0; i < v.size(); ++i)
        groups.push_back({(int)i, r.sim.consume_with(s, t, v[i])});
      if (r.sim.overflow) {
        r.fail({}, 0, "the simulation of the look-ahead does not end");
        continue;
      }
      Act decided = r.decide(groups, {});
      if (r.failed) continue;
      a.row[s][t] = decided;
      ++a.nconflicts_resolved;
    }
  }
  // Terminals without an action of their own take their fallback's final
  // entry (a look-ahead row included: it reads the tokens after this one).
  for (int s = 0; s < (int)a.states.size(); ++s)
    for (int t = 1; t <= nt; ++t)
      if (g.fallback[t] && a.at(s, t).empty()) a.row[s][t] = a.row[s][g.fallback[t]];
  return a.conflicts.empty();
}

void fold_states(Automaton& a) {
  int nt = a.g->nterminals;
  a.fold.assign(a.states.size(), 0);
  for (int s = 1; s < (int)a.states.size(); ++s) {
    int p = 0;
    bool only = true;
    for (int t = 1; t <= nt && only; ++t) {
      const Act& act = a.row[s][t];
      if (act.kind == Act::ERROR) continue;
      if (act.kind != Act::REDUCE || (p && act.target != p)) only = false;
      p = act.target;
    }
    // The folded action reduces with the symbol just shifted or reduced as
    // the production's last one, so the reduction must be that of a
    // complete kernel item, and a state with gotos must be pushed: the
    // reduction (an empty one, or one of several items) leaves the state
    // under the gotos.
    bool kernel_complete = false;
    if (only && p)
      for (int it : a.states[s].kernel)
        if (a.item_prod[it] == p && a.item_dot[it] == (int)a.g->prods[p].rhs.size())
          kernel_complete = true;
    bool has_goto = false;
    for (const auto& [sym, target] : a.states[s].trans) has_goto = has_goto || sym < 0;
    if (only && p && kernel_complete && !has_goto) a.fold[s] = p;
  }
  auto refold = [&](Act& act) {
    if (act.kind == Act::SHIFT && a.fold[act.target]) act = {Act::SHIFT_REDUCE, a.fold[act.target]};
  };
  for (int s = 0; s < (int)a.states.size(); ++s)
    for (int t = 1; t <= nt; ++t) refold(a.row[s][t]);
  for (auto& r : a.la_rows)
    for (int t = 1; t <= nt; ++t) refold(r.entry[t]);
}

}  // namespace lrgen
