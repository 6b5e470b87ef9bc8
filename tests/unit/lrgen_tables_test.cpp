// The table generator: look-ahead rows, conflict reports, grammar errors,
// and the check that the packed tables give the automaton's actions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "lexer/token.h"
#include "lrgen.h"

using namespace lrgen;

namespace {
const std::string kSource = YF90_SOURCE_DIR;
// The Fortran grammar as the build joins it from its area files.
const std::string kGrammar = YF90_GRAMMAR;

struct Built {
  Grammar g;
  Automaton a;
  Tables t;
  bool resolved = false;
  std::string errors;
};

// Reads the grammar, builds and resolves it; packs when it resolves.
void build(const std::string& text, Built& b) {
  std::ostringstream err;
  ASSERT_TRUE(read_tokens(kSource + "/lexer/tokens.def", b.g, err)) << err.str();
  ASSERT_TRUE(read_grammar_text(text, "test.grm", b.g, err)) << err.str();
  build_lalr(b.g, b.a);
  b.resolved = resolve(b.a);
  if (!b.resolved) {
    write_conflicts(b.a, err);
    b.errors = err.str();
    return;
  }
  fold_states(b.a);
  ASSERT_TRUE(pack(b.a, b.t, err)) << err.str();
}

std::string grammar_errors(const std::string& text) {
  Grammar g;
  std::ostringstream err;
  read_tokens(kSource + "/lexer/tokens.def", g, err);
  EXPECT_FALSE(read_grammar_text(text, "bad.grm", g, err));
  return err.str();
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* kTwoTokens =
    "1 goal -> start s => goal_action\n"
    "2 start -> => reset_ast\n"
    "s -> a COMMA_TK PLUS_TK => empty_action\n"
    "s -> b COMMA_TK MINUS_TK => empty_action\n"
    "a -> IDENTIFIER_TK => empty_action\n"
    "b -> IDENTIFIER_TK => empty_action\n";

const char* kAmbiguous =
    "1 goal -> e => goal_action\n"
    "e -> e PLUS_TK e => empty_action\n"
    "e -> IDENTIFIER_TK => empty_action\n";
}  // namespace

TEST(Lrgen, TwoTokenConflictGetsALookAheadRow) {
  Built b;
  build(kTwoTokens, b);
  ASSERT_TRUE(b.resolved);
  ASSERT_EQ(b.a.la_rows.size(), 1u);
  const LaRow& row = b.a.la_rows[0];
  EXPECT_EQ(row.token, COMMA_TK);
  EXPECT_EQ(row.entry[PLUS_TK], (Act{Act::REDUCE, 5}));
  EXPECT_EQ(row.entry[MINUS_TK], (Act{Act::REDUCE, 6}));
  EXPECT_EQ(row.entry[COMMA_TK].kind, Act::ERROR);
  // In the packed tables the state's entry for "," is the row's code.
  int la_code = b.t.la_base + b.t.la_row_offset[0];
  int state = b.t.state_number[row.state];
  int r = b.t.state_base[state];
  EXPECT_EQ(b.t.action_check[r + COMMA_TK], COMMA_TK);
  EXPECT_EQ(b.t.action_table[r + COMMA_TK], la_code);
  EXPECT_GT(la_code, b.t.la_base);
  long n = 0;
  std::ostringstream err;
  EXPECT_EQ(check_tables(b.a, b.t, err, &n), 0) << err.str();
}

TEST(Lrgen, LalrLookAheadsNeedNoRows) {
  // Not SLR(1), but LALR(1): "=" follows R only in the context of L.
  Built b;
  build("1 goal -> s => goal_action\n"
        "s -> l EQUAL_TK r => empty_action\n"
        "s -> r => empty_action\n"
        "l -> STAR_TK r => empty_action\n"
        "l -> IDENTIFIER_TK => empty_action\n"
        "r -> l => empty_action\n",
        b);
  EXPECT_TRUE(b.resolved) << b.errors;
  EXPECT_TRUE(b.a.la_rows.empty());
  EXPECT_EQ(b.a.nconflicts_resolved, 0);
}

TEST(Lrgen, FourTokensAreTooMany) {
  Built b;
  build("1 goal -> s => goal_action\n"
        "s -> a COMMA_TK PLUS_TK PLUS_TK PLUS_TK => empty_action\n"
        "s -> b COMMA_TK PLUS_TK PLUS_TK MINUS_TK => empty_action\n"
        "a -> IDENTIFIER_TK => empty_action\n"
        "b -> IDENTIFIER_TK => empty_action\n",
        b);
  ASSERT_FALSE(b.resolved);
  EXPECT_NE(b.errors.find("look-ahead tokens: COMMA_TK PLUS_TK PLUS_TK\n"), std::string::npos)
      << b.errors;
}

TEST(Lrgen, AmbiguousGrammarReportsTheConflict) {
  Built b;
  build(kAmbiguous, b);
  ASSERT_FALSE(b.resolved);
  EXPECT_EQ(b.errors,
            "test.grm: conflict in state 5 that 3 tokens of look-ahead do not resolve\n"
            "  items:\n"
            "    e -> e . PLUS_TK e\n"
            "    e -> e PLUS_TK e .    [PLUS_TK EOF_SYMBOL_TK]\n"
            "  look-ahead tokens: PLUS_TK IDENTIFIER_TK PLUS_TK\n"
            "  actions:\n"
            "    shift PLUS_TK\n"
            "    reduce by e -> e PLUS_TK e\n"
            "  example input: IDENTIFIER_TK PLUS_TK IDENTIFIER_TK . PLUS_TK IDENTIFIER_TK "
            "PLUS_TK\n");
}

TEST(Lrgen, FailedRunWritesNoTables) {
  char dir[] = "/tmp/lrgen_testXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  { std::ofstream(d + "/amb.grm") << kAmbiguous; }
  { std::ofstream(d + "/ok.grm") << kTwoTokens; }
  Options o;
  o.tokens = kSource + "/lexer/tokens.def";
  o.grammar = d + "/amb.grm";
  o.header = d + "/amb.h";
  o.tables = d + "/amb.cpp";
  o.report = d + "/amb.report";
  std::ostringstream err;
  EXPECT_EQ(run(o, err), 1);
  EXPECT_NE(err.str().find("amb.grm: conflict in state"), std::string::npos);
  EXPECT_NE(access((d + "/amb.cpp").c_str(), F_OK), 0);

  o.grammar = d + "/ok.grm";
  o.prefix = "ok";
  o.header = d + "/ok.h";
  o.tables = d + "/ok.cpp";
  o.report = d + "/ok.report";
  std::ostringstream err2;
  EXPECT_EQ(run(o, err2), 0) << err2.str();
  std::string report = file_text(o.report);
  EXPECT_NE(report.find("look-ahead rows      1 (for 1 conflicts)"), std::string::npos) << report;
  EXPECT_NE(report.find("on COMMA_TK, deciding by token 2"), std::string::npos) << report;
  EXPECT_NE(report.find("table check: "), std::string::npos);
  std::string header = file_text(o.header);
  EXPECT_NE(header.find("constexpr int32_t OK_NPROD = 6;"), std::string::npos) << header;
  EXPECT_NE(header.find("extern const PARSE_TABLES ok_parse_tables;"), std::string::npos);
  for (const char* f : {"/amb.grm", "/ok.grm", "/ok.h", "/ok.cpp", "/ok.report"})
    unlink((d + f).c_str());
  rmdir(dir);
}

TEST(Lrgen, PackedTablesGiveTheAutomatonsActions) {
  for (const std::string& file : {kGrammar, kSource + "/tests/unit/data/engine.grm"}) {
    Built b;
    build(file_text(file), b);
    ASSERT_TRUE(b.resolved) << file << "\n" << b.errors;
    long n = 0;
    std::ostringstream err;
    EXPECT_EQ(check_tables(b.a, b.t, err, &n), 0) << file << "\n" << err.str();
    EXPECT_GT(n, 1000) << file;

    // The check sees a wrong explicit entry, a wrong default shift and a
    // wrong goto.
    Tables bad = b.t;
    for (size_t i = 0; i < bad.action_check.size(); ++i)
      if (bad.action_check[i] != kNoCheck) {
        bad.action_table[i] ^= 1;
        break;
      }
    EXPECT_GT(check_tables(b.a, bad, err, &n), 0) << file;
    bad = b.t;
    for (auto& c : bad.default_row_check)
      if (c != kNoCheck) {
        c = kNoCheck;
        break;
      }
    EXPECT_GT(check_tables(b.a, bad, err, &n), 0) << file;
    bad = b.t;
    bad.state_base[b.t.start_state + b.g.goal] ^= 1;
    EXPECT_GT(check_tables(b.a, bad, err, &n), 0) << file;
  }
}

TEST(Lrgen, KeywordsShareOneDefaultShift) {
  Built b;
  build(file_text(kGrammar), b);
  ASSERT_TRUE(b.resolved) << b.errors;
  // Every keyword that serves as a name shifts and reduces by the name
  // production, wherever a name may stand.
  int name_prod = 0;
  for (int p = 1; p <= b.g.nprod; ++p)
    if (b.g.prods[p].lhs >= 0 && b.g.nt_names[b.g.prods[p].lhs] == "name" &&
        b.g.prods[p].rhs == std::vector<int>{IDENTIFIER_TK})
      name_prod = p;
  ASSERT_NE(name_prod, 0);
  int shift_name = b.t.error + name_prod;
  for (int t : {IDENTIFIER_TK, DO_TK, CONTAINS_TK, SELECT_TK, EQUIVALENCE_TK, REWIND_EXT_TK})
    EXPECT_EQ(b.t.token_default_shift[t], shift_name) << token_name(t);
  // A token that is no keyword does not serve as a name.
  EXPECT_NE(b.t.token_default_shift[COMMA_TK], shift_name);
}

TEST(Lrgen, OnlyReductionStatesAreFolded) {
  Built b;
  build(kTwoTokens, b);
  ASSERT_TRUE(b.resolved);
  // After "a , +" the only move is to reduce s: "+" shifts and reduces.
  int folded = 0;
  for (size_t s = 0; s < b.a.states.size(); ++s)
    if (b.a.fold[s]) {
      ++folded;
      EXPECT_EQ(b.t.state_number[s], 0);
    }
  EXPECT_GT(folded, 0);
  bool shift_reduce = false;
  for (size_t s = 0; s < b.a.states.size(); ++s)
    for (const Act& act : b.a.row[s])
      if (act == Act{Act::SHIFT_REDUCE, 3}) shift_reduce = true;
  EXPECT_TRUE(shift_reduce);
}

// A state whose one move is an empty reduction is not folded: the goto
// after that reduction starts from the state itself, so it must be on the
// stack.
TEST(Lrgen, EmptyReductionStatesAreNotFolded) {
  Built b;
  build("1 goal -> a b COMMA_TK => goal_action\n"
        "a -> IDENTIFIER_TK => empty_action\n"
        "b -> => zero_action\n",
        b);
  ASSERT_TRUE(b.resolved);
  int empty = 3;  // b ->
  ASSERT_TRUE(b.g.prods[empty].rhs.empty());
  bool seen = false;
  for (size_t s = 0; s < b.a.states.size(); ++s) {
    bool only_empty = true, any = false;
    for (int t = 1; t <= b.g.nterminals; ++t) {
      const Act& act = b.a.row[s][t];
      if (act.kind == Act::ERROR) continue;
      any = true;
      if (!(act == Act{Act::REDUCE, empty})) only_empty = false;
    }
    if (any && only_empty) {
      seen = true;
      EXPECT_EQ(b.a.fold[s], 0) << "state " << s;
      EXPECT_NE(b.t.state_number[s], 0) << "state " << s;
    }
  }
  EXPECT_TRUE(seen);
}

// Every look-ahead row of the Fortran grammar is in the report with the
// actions that compete for its token, the state's items and its entries.
TEST(Lrgen, ReportSaysWhyEachLookAheadRowIsNeeded) {
  Built b;
  build(file_text(kGrammar), b);
  ASSERT_TRUE(b.resolved) << b.errors;
  ASSERT_GT(b.a.la_rows.size(), 0u);
  std::ostringstream out;
  write_report(b.a, b.t, out);
  std::string report = out.str();
  size_t rows = 0;
  for (size_t at = report.find("\nlook-ahead row "); at != std::string::npos;
       at = report.find("\nlook-ahead row ", at + 1)) {
    ++rows;
    size_t next = report.find("\n", at + 1);
    std::string head = report.substr(at + 1, next - at - 1);
    const std::string competing_head = "  competing actions on ";
    EXPECT_EQ(report.compare(next + 1, competing_head.size(), competing_head), 0) << head;
    size_t items = report.find("\n  items:\n", next);
    ASSERT_NE(items, std::string::npos) << head;
    // At least two competing actions are listed before the items.
    std::string competing = report.substr(next + 1, items - next);
    size_t lines = 0;
    for (char c : competing) lines += c == '\n';
    EXPECT_GE(lines, 3u) << head << "\n" << competing;
  }
  EXPECT_EQ(rows, b.a.la_rows.size());
}

// After IF_TK the only move is the empty reduction of part, but the state
// has a goto on part and must stay on the stack.
TEST(Lrgen, StatesWithGotosAreNotFolded) {
  Built b;
  build("1 goal -> start s => goal_action\n"
        "2 start -> => reset_ast\n"
        "s -> IF_TK part END_TK => empty_action\n"
        "part -> => zero_action\n"
        "part -> part COMMA_TK => empty_action\n",
        b);
  ASSERT_TRUE(b.resolved);
  int with_gotos = 0;
  for (size_t s = 0; s < b.a.states.size(); ++s)
    for (const auto& [sym, target] : b.a.states[s].trans)
      if (sym < 0 && b.a.states[s].symbol == IF_TK) {
        ++with_gotos;
        EXPECT_EQ(b.a.fold[s], 0);
        EXPECT_NE(b.t.state_number[s], 0);
      }
  EXPECT_GT(with_gotos, 0);
}

TEST(Lrgen, FixedProductionNumbersAreKept) {
  Built b;
  build("5 goal -> x y => goal_action\n"
        "1 start -> goal => empty_action\n"
        "x -> IDENTIFIER_TK => empty_action\n"
        "y -> COMMA_TK => empty_action\n",
        b);
  ASSERT_TRUE(b.resolved);
  EXPECT_EQ(b.g.nprod, 5);
  EXPECT_EQ(b.g.nt_names[b.g.goal], "start");
  EXPECT_EQ(b.t.rhs_length[5], 2);
  EXPECT_EQ(b.t.actions[5], "goal_action");
  EXPECT_EQ(b.t.rhs_length[2], 1);  // x, the first unnumbered production
  EXPECT_EQ(b.t.actions[4], "");    // a number nobody uses
  EXPECT_EQ(b.t.state_base[4], 0);
}

TEST(Lrgen, GrammarErrorsNameTheLine) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"1 goal -> missing => a\n", "bad.grm:1: 'missing' is neither a token nor"},
      {"1 goal -> IDENTIFIER_TK => a\n1 goal -> COMMA_TK => a\n",
       "bad.grm:2: production number 1 already used on line 1"},
      {"goal -> IDENTIFIER_TK\n", "bad.grm:1: expected => action_routine"},
      {"2 goal -> IDENTIFIER_TK => a\n", "no production 1"},
      {"1 goal -> loop => a\nloop -> loop COMMA_TK => a\n",
       "nonterminal loop derives no string of tokens"},
      {"1 goal -> IDENTIFIER_TK => a\nlost -> COMMA_TK => a\n",
       "nonterminal lost is not reachable from the goal"},
      {"%fallback IDENTIFIER_TK : NOT_A_TK\n1 goal -> IDENTIFIER_TK => a\n",
       "bad.grm:1: 'NOT_A_TK' is not a token"},
      {"1 COMMA_TK -> IDENTIFIER_TK => a\n", "a token cannot be a left-hand side"},
      // Joined area files: the place is the area file's own line.
      {"%file grammar/00_a.grm\n1 goal -> x => a\n%file grammar/10_b.grm\n# b\n"
       "x -> missing => a\n",
       "grammar/10_b.grm:2: 'missing' is neither a token nor"},
      {"%file grammar/00_a.grm\n1 goal -> IDENTIFIER_TK => a\n%file grammar/10_b.grm\n"
       "1 x -> COMMA_TK => a\n",
       "grammar/10_b.grm:1: production number 1 already used at grammar/00_a.grm:1"},
  };
  for (auto& c : cases) {
    std::string err = grammar_errors(c.text);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "gave: " << err;
  }
}
