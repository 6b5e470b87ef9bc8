// The LR(0) automaton and its LALR(1) look-ahead sets, by the propagation
// method: the LR(1) closure of each kernel item with a stand-in look-ahead
// tells which look-aheads arise spontaneously and which flow from item to
// item; the flow is then iterated to a fixpoint.
#include <algorithm>
#include <deque>

#include "lrgen.h"

namespace lrgen {

namespace {
struct Sets {
  std::vector<bool> nullable;        // by nonterminal
  std::vector<TermSet> first;        // by nonterminal
  std::vector<std::vector<int>> by_lhs;  // productions of each nonterminal
};

// Nullability and FIRST feed each other, so both grow in one loop until a full pass changes
// neither. They only ever grow, which guarantees the end.
Sets grammar_sets(const Grammar& g) {
  Sets s;
  int nnt = (int)g.nt_names.size() - 1;
  s.nullable.assign(nnt + 1, false);
  s.first.assign(nnt + 1, TermSet());
  s.by_lhs.assign(nnt + 1, {});
  for (int p = 0; p <= g.nprod; ++p)
    if (g.prods[p].lhs >= 0) s.by_lhs[g.prods[p].lhs].push_back(p);
  for (bool changed = true; changed;) {
    changed = false;
    for (int p = 0; p <= g.nprod; ++p) {
      const Production& q = g.prods[p];
      if (q.lhs < 0) continue;
      TermSet f = s.first[q.lhs];
      bool all_nullable = true;
      // The scan goes on only past symbols that can vanish. For `a -> b C` with b nullable and
      // FIRST(b) = {D}, FIRST(a) receives D and C; if b were not nullable, only D.
      for (int sym : q.rhs) {
        if (sym > 0) {
          f.set(sym);
          all_nullable = false;
          break;
        }
        f |= s.first[-sym];
        if (!s.nullable[-sym]) {
          all_nullable = false;
          break;
        }
      }
      if (f != s.first[q.lhs]) {
        s.first[q.lhs] = f;
        changed = true;
      }
      // An empty right-hand side skips the scan and arrives here with the flag still true.
      if (all_nullable && !s.nullable[q.lhs]) s.nullable[q.lhs] = changed = true;
    }
  }
  return s;
}

// FIRST of rhs[from..]; *nullable tells whether all of it can vanish.
TermSet first_of(const Sets& s, const std::vector<int>& rhs, size_t from, bool* nullable) {
  // When `from` equals the length, the result is the empty set with nullable true; callers then
  // let the look-ahead of the enclosing item through.
  TermSet f;
  for (size_t i = from; i < rhs.size(); ++i) {
    int sym = rhs[i];
    if (sym > 0) {
      f.set(sym);
      *nullable = false;
      return f;
    }
    f |= s.first[-sym];
    if (!s.nullable[-sym]) {
      *nullable = false;
      return f;
    }
  }
  *nullable = true;
  return f;
}
}  // namespace

void build_lalr(const Grammar& g, Automaton& a) {
  // Only a pointer is kept, and `at()` reads the row width through it, so the grammar must outlive
  // the automaton.
  a.g = &g;
  Sets sets = grammar_sets(g);
  int nnt = (int)g.nt_names.size() - 1;

  // Item ids.
  a.item_base.assign(g.nprod + 2, 0);
  a.item_prod.clear();
  a.item_dot.clear();
  for (int p = 0; p <= g.nprod; ++p) {
    a.item_base[p] = (int)a.item_prod.size();
    if (g.prods[p].lhs < 0) continue;
    for (size_t d = 0; d <= g.prods[p].rhs.size(); ++d) {
      a.item_prod.push_back(p);
      a.item_dot.push_back((int)d);
    }
  }
  // Gives 0 when the dot is at the end, a value that neither a terminal (positive) nor a
  // nonterminal in a right-hand side (negative) can have.
  auto next_sym = [&](int item) {
    const Production& q = g.prods[a.item_prod[item]];
    int d = a.item_dot[item];
    return d < (int)q.rhs.size() ? q.rhs[d] : 0;
  };

  // Nonterminals whose productions the closure of a nonterminal adds.
  std::vector<std::vector<int>> nt_closure(nnt + 1);
  for (int n = 1; n <= nnt; ++n) {
    std::vector<bool> seen(nnt + 1, false);
    std::vector<int> work{n};
    seen[n] = true;
    while (!work.empty()) {
      int m = work.back();
      work.pop_back();
      nt_closure[n].push_back(m);
      for (int p : sets.by_lhs[m]) {
        const auto& rhs = g.prods[p].rhs;
        if (!rhs.empty() && rhs[0] < 0 && !seen[-rhs[0]]) {
          seen[-rhs[0]] = true;
          work.push_back(-rhs[0]);
        }
      }
    }
  }
  // Returns the kernel followed by the dot-at-start items it implies; `added` keeps two kernel
  // items that wait for related nonterminals from adding the same productions twice.
  auto closure = [&](const std::vector<int>& kernel) {
    std::vector<int> items = kernel;
    std::vector<bool> added(nnt + 1, false);
    for (int it : kernel) {
      int sym = next_sym(it);
      if (sym >= 0) continue;
      for (int m : nt_closure[-sym]) {
        if (added[m]) continue;
        added[m] = true;
        for (int p : sets.by_lhs[m]) items.push_back(a.item_base[p]);
      }
    }
    return items;
  };

  // LR(0) states.
  a.states.clear();
  // A state is identified by its kernel alone, so this map decides whether a transition leads to a
  // known state or a new one.
  std::map<std::vector<int>, int> index;
  a.states.push_back(State{});
  a.states[0].kernel = {a.item_base[0]};
  index[a.states[0].kernel] = 0;
  // The vector is also the work list: new states are appended while the loop runs. They are
  // reached by index each time, because an append may move the elements and break references.
  for (size_t s = 0; s < a.states.size(); ++s) {
    std::vector<int> items = closure(a.states[s].kernel);
    std::map<int, std::vector<int>> by_sym;
    for (int it : items) {
      int sym = next_sym(it);
      if (sym != 0) by_sym[sym].push_back(it + 1);
    }
    for (auto& [sym, kernel] : by_sym) {
      // Kernels must be sorted before the lookup, or the same set of items in another order would
      // become a second state.
      std::sort(kernel.begin(), kernel.end());
      kernel.erase(std::unique(kernel.begin(), kernel.end()), kernel.end());
      auto found = index.find(kernel);
      int target;
      if (found == index.end()) {
        target = (int)a.states.size();
        index[kernel] = target;
        State ns;
        ns.kernel = kernel;
        // One symbol per state is enough, since all items of such a kernel have their dot just
        // behind it.
        ns.symbol = sym;
        a.states.push_back(std::move(ns));
      } else {
        target = found->second;
      }
      a.states[s].trans[sym] = target;
      a.states[target].preds.push_back((int)s);
    }
  }
  for (auto& st : a.states) {
    std::sort(st.preds.begin(), st.preds.end());
    st.preds.erase(std::unique(st.preds.begin(), st.preds.end()), st.preds.end());
  }

  // Look-ahead slots: one per kernel item, one per empty production met in
  // a closure.
  struct Slot {
    // Exactly one of `kernel_pos` and `eps_prod` is in use; the other is -1.
    int state, kernel_pos, eps_prod;
  };
  std::vector<Slot> slots;
  std::vector<TermSet> la;
  std::map<std::pair<int, int>, int> kernel_slot;  // (state, item) -> slot
  std::map<std::pair<int, int>, int> eps_slot;     // (state, production) -> slot
  for (int s = 0; s < (int)a.states.size(); ++s) {
    a.states[s].kernel_la.assign(a.states[s].kernel.size(), TermSet());
    for (size_t k = 0; k < a.states[s].kernel.size(); ++k) {
      kernel_slot[{s, a.states[s].kernel[k]}] = (int)slots.size();
      slots.push_back({s, (int)k, -1});
    }
  }
  la.assign(slots.size(), TermSet());
  std::vector<std::vector<int>> flow(slots.size());
  // Creates the slot on first use. A slot id indexes `slots`, `la` and `flow` alike, so the three
  // must grow together.
  auto eps_slot_of = [&](int s, int p) {
    auto key = std::make_pair(s, p);
    auto it = eps_slot.find(key);
    if (it != eps_slot.end()) return it->second;
    int id = (int)slots.size();
    eps_slot[key] = id;
    slots.push_back({s, -1, p});
    la.push_back(TermSet());
    flow.push_back({});
    return id;
  };
  // The start item is followed by the end of input; the other look-aheads arise from symbols in
  // right-hand sides or flow from here.
  la[kernel_slot[{0, a.item_base[0]}]].set(g.eof);

  // Look-aheads are kept by nonterminal, not by item, because all productions a closure adds for
  // one nonterminal share them. Both vectors are cleared for each kernel item, so that a flow is
  // charged to the item it came from.
  std::vector<TermSet> nt_la(nnt + 1);
  std::vector<bool> in_closure(nnt + 1);
  for (int s = 0; s < (int)a.states.size(); ++s) {
    const State& st = a.states[s];
    for (int kitem : st.kernel) {
      int from = kernel_slot[{s, kitem}];
      std::fill(nt_la.begin(), nt_la.end(), TermSet());
      std::fill(in_closure.begin(), in_closure.end(), false);
      std::vector<int> reached;
      const Production& kp = g.prods[a.item_prod[kitem]];
      int kd = a.item_dot[kitem];
      if (kd < (int)kp.rhs.size()) {
        int sym = kp.rhs[kd];
        if (sym < 0) {
          bool nul;
          // Takes what follows the nonterminal behind the dot. For `a -> X . b c` with c nullable
          // and FIRST(c) = {D}, b gets D plus bit 0, which says that the look-ahead of the kernel
          // item also reaches b.
          TermSet f = first_of(sets, kp.rhs, kd + 1, &nul);
          if (nul) f.set(0);
          nt_la[-sym] |= f;
          in_closure[-sym] = true;
          reached.push_back(-sym);
        }
        int target = st.trans.at(sym);
        // Moving the dot does not change what may follow the whole production, so the successor
        // item inherits everything.
        flow[from].push_back(kernel_slot[{target, kitem + 1}]);
      }
      // Fixpoint of the closure's look-aheads by nonterminal.
      for (bool changed = true; changed;) {
        changed = false;
        for (size_t r = 0; r < reached.size(); ++r) {
          int c = reached[r];
          for (int p : sets.by_lhs[c]) {
            const auto& rhs = g.prods[p].rhs;
            // Only a leading nonterminal brings further productions into the closure.
            if (rhs.empty() || rhs[0] > 0) continue;
            int m = -rhs[0];
            bool nul;
            TermSet f = first_of(sets, rhs, 1, &nul);
            // If the rest can vanish, whatever follows c also follows m, and bit 0 travels along
            // with it.
            if (nul) f |= nt_la[c];
            if ((nt_la[m] | f) != nt_la[m] || !in_closure[m]) {
              nt_la[m] |= f;
              // Entry into the closure is tested apart from the set, so m is listed once even
              // though its set may grow many times. `reached` may grow here because the loop over
              // it uses an index.
              if (!in_closure[m]) {
                in_closure[m] = true;
                reached.push_back(m);
              }
              changed = true;
            }
          }
        }
      }
      for (int c : reached) {
        TermSet spont = nt_la[c];
        // Bit 0 is taken out before the set is merged, since the slots must hold token codes only;
        // it turns into a flow edge instead.
        bool propagates = spont.test(0);
        spont.reset(0);
        for (int p : sets.by_lhs[c]) {
          const auto& rhs = g.prods[p].rhs;
          int slot;
          // An empty production is reduced in this very state and never shows up in a later
          // kernel, so it needs a slot here. Others put their look-ahead on the item behind their
          // first symbol, in the state which that symbol leads to.
          if (rhs.empty()) {
            slot = eps_slot_of(s, p);
          } else {
            int target = st.trans.at(rhs[0]);
            slot = kernel_slot[{target, a.item_base[p] + 1}];
          }
          la[slot] |= spont;
          if (propagates) flow[from].push_back(slot);
        }
      }
    }
  }
  for (auto& f : flow) {
    std::sort(f.begin(), f.end());
    f.erase(std::unique(f.begin(), f.end()), f.end());
  }
  std::deque<int> work;
  // All slots start queued because any of them may already hold tokens to pass on.
  std::vector<bool> queued(slots.size(), true);
  for (size_t i = 0; i < slots.size(); ++i) work.push_back((int)i);
  while (!work.empty()) {
    int i = work.front();
    work.pop_front();
    // Cleared before the edges are followed, so a slot that changes again later can be queued
    // again.
    queued[i] = false;
    for (int j : flow[i]) {
      TermSet merged = la[j] | la[i];
      // A slot is queued only if its set really grew: {5} flowing into {7} gives {5, 7} and queues
      // the target, a second {5} does nothing. Sets are finite and never shrink, so cycles in the
      // flow come to rest.
      if (merged != la[j]) {
        la[j] = merged;
        if (!queued[j]) {
          queued[j] = true;
          work.push_back(j);
        }
      }
    }
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    const Slot& sl = slots[i];
    if (sl.eps_prod >= 0)
      a.states[sl.state].eps_la[sl.eps_prod] = la[i];
    else
      a.states[sl.state].kernel_la[sl.kernel_pos] = la[i];
  }

  // Canonical action sets.
  int nt = g.nterminals;
  // Rows are one wider than the number of terminals so that a token code serves as the column;
  // column 0 stays empty.
  a.acts.assign(a.states.size() * (size_t)(nt + 1), {});
  // Different actions for one token are all kept, so a cell with more than one entry is a
  // conflict, left for a later step to resolve.
  auto add = [&](int s, int t, Act act) {
    auto& v = a.at(s, t);
    if (std::find(v.begin(), v.end(), act) == v.end()) v.push_back(act);
  };
  for (int s = 0; s < (int)a.states.size(); ++s) {
    State& st = a.states[s];
    // Transitions on nonterminals are no actions; they stay in `trans` as gotos.
    for (auto& [sym, target] : st.trans)
      if (sym > 0) add(s, sym, {Act::SHIFT, target});
    for (size_t k = 0; k < st.kernel.size(); ++k) {
      int it = st.kernel[k];
      int p = a.item_prod[it];
      // Only items with the dot at the end can reduce. Empty productions are absent from kernels
      // and are added from `eps_la` below.
      if (a.item_dot[it] != (int)g.prods[p].rhs.size()) continue;
      for (int t = 1; t <= nt; ++t) {
        if (!st.kernel_la[k].test(t)) continue;
        // Completing production 0 means the whole input has been recognized, so this becomes an
        // accept and not a reduction.
        if (p == 0) {
          add(s, t, {Act::ACCEPT, 0});
          a.accept_state = s;
        } else {
          add(s, t, {Act::REDUCE, p});
        }
      }
    }
    for (auto& [p, set] : st.eps_la)
      for (int t = 1; t <= nt; ++t)
        if (set.test(t)) add(s, t, {Act::REDUCE, p});
    // Sorting makes equal action sets compare equal whatever order they were added in; by the
    // order of the kinds, a shift precedes the reductions.
    for (int t = 1; t <= nt; ++t) std::sort(a.at(s, t).begin(), a.at(s, t).end());
  }
}

}  // namespace lrgen
