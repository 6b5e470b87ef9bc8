// Option strings: what each text logs and what it leaves in the record.
#include <gtest/gtest.h>

#include "driver/optcheck.h"
#include "driver/opthandlers.h"
#include "driver/optparse.h"
#include "driver/optstate.h"
#include "options_util.h"

namespace {

// Checks what an option text logs and what it leaves in the record. The rows of the table run
// through one parameterized test, which applies the text to a fresh record under the row's set-by
// code, then compares the message numbers and the named fields. CACHE has a fixture of its own
// because its entries count over a whole run. The tree tests work one level lower, on the nodes
// that build_option_tree makes from a text; nodes are addressed by number, with 0 for none, and
// each tree test releases them at its end.
struct Case {
  const char* text;
  int set_by;            // 2 command line, 4 option line
  // The digit before the dash and the three after it, joined by messages_of: KRC2-031 becomes
  // 2031. An empty string means that nothing may be logged.
  const char* messages;  // message numbers in order
  // Fields not named here are not compared, so a row has to name each field it is about.
  const char* checks;    // see check_fields
};

const int C = SET_BY_CMDLINE, P = SET_BY_PROCESS;

// The set-by code changes the outcome of some texts: NOOBJ stores object=0 with code 2 from the
// command line, but on an option line it logs 2037 and the field keeps 1 and code 0. A default
// checked after a message shows that the value was not stored, as with MAXMEM(99999) and 2048. In
// INLINE(a,-b) INLINE(-a,+b,b) the first option puts a in the yes list and b in the no list; the
// second swaps them, and the repeated b is entered once.
const Case cases[] = {
    // plain keywords and their groups
    {"ATTR(FULL)", C, "", "attr=1 attr_full=1 attr@2 attr_full@2"},
    {"ATTR(FULL),NOATTR", C, "", "attr=0 attr_full=0"},
    {"ASTI(RED)", C, "", "asti_fred=1 asti_ired=1"},
    {"UIT(TRAN)", C, "", "fe_quit=7 componly=1 asti_quitASTI=0"},
    {"UIT(ASTI)", C, "", "fe_quit=6 componly=1 asti_quitASTI=1"},
    {"UIT(LEX)", C, "", "fe_quit=1 componly=1"},
    {"SET(QVF)", C, "", "format=1 save=1 zerosize=0 escape=1 float_rndsngl=1 persistent=1"},
    {"NOINLINE", P, "", "ipa_inline=0 ipa_inline@4 ipa_yes_inline='' ipa_yes_inline@4"},
    {"INLINE(A,B) NOINLINE", P, "", "ipa_inline=0 ipa_yes_inline='' ipa_no_inline=''"},
    {"STRICT", C, "", "strict=1 float_rsqrt=0"},
    {"NOSTRICT", C, "", "strict=0 float_rsqrt=1"},
    {"MASSUME(TLBASSOC(8))", C, "", "asti_tlbassoc=8 massume_tlbassoc=2 massume_tlbassoc@0"},
    {"LINK(DYNAMIC)", C, "", "link=1"},
    {"LINK(DYNAMIC)", P, "2037", "link=0 link@0"},
    // obsolete keywords
    {"FIPS", C, "2033", "langlvl=258 zerosize=0 langlvl@2"},
    {"I4", C, "2033", "intsize=4 intsize@2"},
    {"TRANSDETAIL(NOUNROLL)", C, "2033", "trans_unroll=0"},
    {"TRANSDETAIL(UNROLL)", C, "2033", "trans_unroll=1 trans_unroll@2"},
    {"STAT", C, "2032", ""},
    {"STAT(X)", C, "2032", ""},
    // refused keywords
    {"OBJ", P, "2037", "object=1 object@0"},
    {"NOOBJ", P, "2037", "object=1 object@0"},
    {"NOOBJ", C, "", "object=0 object@2"},
    {"NOOBJECT", C, "", "object=0"},
    {"OPT(3)", C, "2044", "optimize=0 asti_opt=0 optimize@0"},
    {"OPT(3)", P, "2044", "optimize=0 optimize@0"},
    // the diagnosis of unknown options
    {"ASSUME", C, "2031", ""},
    {"ASSUME(FOO)", C, "2029", ""},
    {"ASSUME(FOO,NODEPS)", C, "2029", "assume_deps=0 assume_deps@2"},
    {"CHECK(FOO)", C, "2035", "check=0"},
    {"FOO(BAR)", C, "2027", ""},
    {"CHEC", C, "2027", "check=0"},
    {"IPA(LEVEL)", C, "2031", "ipa=0"},
    {"IPA(LEVEL,H)", C, "2031", "ipa=1 ipa_level=3"},
    {"IPA(LEVEL(X))", C, "2029", "ipa=0"},
    {"XREF(FULL(X))", C, "2035", "xref=0"},
    {"ASTI(NOSUCH)", C, "2029", ""},
    {"FOO,XREF", C, "2027", "xref=1"},
    // the two written forms
    {"xref:attr", C, "", "xref=1 attr=1"},
    {"xref,attr", C, "", "xref=1 attr=1"},
    {"ipa=level=h", C, "", "ipa=1 ipa_level=3"},
    {"flag=i:e#xref", C, "", "flag_listing=1 flag_terminal=4 xref=1"},
    {"opt=2", C, "", "optimize=2 asti_opt=0 kelpa_opt=2"},
    {"optimize=2", C, "", "optimize=2"},
    {"Opt(2)", C, "", "optimize=2"},
    {"optim", C, "", "optimize=4 asti_opt=3 kelpa_opt=2"},
    {"XREF (FULL)", P, "", "xref=1 xref_full=1"},
    {"XREF,(FULL)", P, "2039 2040 2027", "xref=1 xref_full=0"},
    {"XREF()", P, "", "xref=1 xref_full=0"},
    {"XREF(FULL,)", P, "", "xref_full=1"},
    {")XREF", P, "2040", "xref=1"},
    {"(XREF", P, "2039", "xref=1"},
    {"XREF(FULL", P, "", "xref=1 xref_full=1"},
    {"A(B(X,Y),E) XREF", P, "2027", "xref=1"},
    // numeric handlers
    {"MAXMEM(-1)", C, "", "maxmem=-1 maxmem@2"},
    {"MAXMEM(-)", C, "", "maxmem=0"},
    {"MAXMEM(1X)", C, "2046", "maxmem=2048 maxmem@0"},
    {"MAXMEM(99999)", C, "2036", "maxmem=2048"},
    {"MAXMEM(12345678901)", C, "2028", "maxmem=2048"},
    {"MAXMEM", C, "2031", "maxmem=2048"},
    {"MAXMEM(1,2)", C, "2028", "maxmem=2048"},
    {"AUTOINLINE", C, "", "ipa_autoinline=1 ipa_autoinline@2"},
    {"AUTOINLINE(11)", C, "2036", "ipa_autoinline=0"},
    {"FE(D)", C, "", "fe_dump_ast=2"},
    {"FE(D(7))", C, "", "fe_dump_ast=7"},
    {"FE(DRIVER)", C, "", "fe_driver=1 fe_dump_ast=0"},
    {"ASTI(AVAILFIXEDREGS(5))", C, "", "asti_availfixedregs=0 asti_availfixedregs@0"},
    {"ASTI(AVAILFIXEDREGS(300))", C, "2036", ""},
    {"ASTI(NUMCACHELINES(256))", C, "2036", "asti_numcachelines=508"},
    {"ASTI(NUMCACHELINES(255))", C, "", "asti_numcachelines=255"},
    {"ASSUME(ITERCNT(7),NODEPS)", C, "", "assume_itercnt=7 assume_deps=0"},
    {"SPILLSIZE(100)", C, "", "spill_size=100"},
    {"TRANS(MUSTUNRCTR)", C, "", "trans_mustunrctr=1 trans_mustunrctrct=-1 trans_mustunrctrct@2"},
    {"TRANS(MUSTUNRTHIS(3))", C, "", "trans_mustunrthis=1 trans_mustunrthisct=3"},
    // text handlers
    {"INLINE(a,-b)", C, "", "ipa_inline=1 ipa_yes_inline='a' ipa_no_inline='b'"},
    {"INLINE(a,-b) INLINE(-a,+b,b)", P, "", "ipa_yes_inline='b' ipa_no_inline='a'"},
    {"INLINE(Foo)", C, "", "ipa_yes_inline='foo'"},
    {"MIXED INLINE(Foo)", P, "", "ipa_yes_inline='Foo'"},
    {"INLINE", C, "2031", "ipa_inline=1 ipa_inline@2"},
    {"USERINLINE", C, "", "ipa_userinline=1"},
    {"IPA(ROOT(main))", C, "", "ipa=1 ipa_root='MAIN'"},
    {"EXTERN(Foo,bar,FOO)", C, "", "externals='foo bar'"},
    {"FEDEBUG(opts,driver)", C, "", "fe_debug_list='OPTS DRIVER'"},
    {"ZC(abc)", C, "", "Z_code_command='ABC'"},
    {"ZCC", C, "", "Z_code=1 Z_code_opts=''"},
    {"PROFILE(a,b,c)", C, "2034", "profile=1 profile_list='a'"},
    {"CCF(SET(A,B,A))", C, "", "ccf=1 ccf_set='A B A'"},
    {"CCF(FILE(cc2))", C, "", "ccf=1 ccf_file=1 ccf_ext='cc2'"},
    {"SAFE(a,b,a)", C, "", "ipa_safe='a b'"},
    // the handlers of one option each
    {"DIRECTIVE('trig')", P, "", "directives='ZRQ* TRIG' directives@4"},
    {"DIRECTIVE(trig)", P, "2041", "directives='ZRQ*' directives@0"},
    {"DIRECTIVE('trig)", P, "2042", "directives='ZRQ*'"},
    {"DIRECTIVE('')", P, "2031", "directives='ZRQ*'"},
    {"directive=trig", C, "", "directives='ZRQ* TRIG'"},
    {"DIRECTIVE", C, "2031", ""},
    {"NODIRECTIVE", C, "", "directives='' directives@0"},
    {"NODIRECTIVE(zrq*)", C, "", "directives='' directives@2"},
    {"USE(Mod1,mod1,B)", C, "", "use_list='mod1 b'"},
    {"FIXED", C, "", "format=1 fixed_width=72"},
    {"FIXED(80)", C, "", "format=1 fixed_width=80 format@2"},
    {"FIXED(200)", C, "2036", "format=0 fixed_width=72"},
    {"FIXED(80,90)", C, "2034", "fixed_width=80"},
    {"FLAG(W)", C, "2038", "flag_listing=2 flag_terminal=1 flag_terminal@2"},
    {"FLAG(E,S)", C, "", "flag_listing=4 flag_terminal=5"},
    {"FLAG(X,W)", C, "2028", "flag_listing=1 flag_listing@2 flag_terminal=2"},
    {"FLAG(I,I,I)", C, "2034", ""},
    {"FLAG", C, "2031", ""},
    {"FLTTRAP", C, "", "flttrap_ov=1 flttrap_inex=1 flttrap_en=0 flttrap_imp=0"},
    {"FLTTRAP(OV,ZERO,INE)", C, "", "flttrap_ov=1 flttrap_zero=1 flttrap_inex=0 flttrap_inv=0"},
    {"FLTTRAP(enable,imprecide)", C, "", "flttrap_en=1 flttrap_imp=1 flttrap_ov=0"},
    {"MODDIR(a,b)", C, "2034", "moddir='a/' moddir@2"},
    {"MODDIR(a)", P, "2037", "moddir=''"},
    {"MODDIR", C, "2031", ""},
    {"MODLIB(lib/)", P, "", "modlib='lib/' modlib@4"},
    {"LANGLVL(90STD,E)", C, "", "langlvl=514 langlvl_severity=4"},
    {"LANGLVL(90XX)", C, "2028", "langlvl=516"},
    {"LANGLVL(90PURE,EE)", C, "2028", "langlvl=513 langlvl_severity=2"},
    {"LANGLVL(90EXT,W,X)", C, "2034", "langlvl=516"},
    {"LANGLVL", C, "2031", ""},
    {"CI(1,255)", C, "", "ci=1 ci@2"},
    {"CI(0)", C, "2036", "ci=0"},
    {"CI(256)", C, "2036", "ci=0"},
    {"CI(3(4))", C, "2030", "ci=0"},
    {"CI", C, "2031", "ci=0"},
};

class OptionString : public testing::TestWithParam<Case> {};

TEST_P(OptionString, MessagesAndFields) {
  const Case& c = GetParam();
  FreshRecord r;
  // Both checks are EXPECT, so a row with wrong messages still reports its fields. The text has to
  // be applied before the record is looked at.
  EXPECT_EQ(apply_text(&r.rec, c.text, c.set_by), c.messages) << c.text;
  EXPECT_EQ(check_fields(&r.rec, c.checks), "") << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, OptionString, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) {
                           // Test names must be unique and hold just letters, digits and
                           // underscores. The index is needed because xref:attr and xref,attr both
                           // shrink to xrefattr.
                           return case_name(i.index, i.param.text);
                         });

TEST(OptionString, CiNumbersMarkEntries) {
  FreshRecord r;
  // CI(0) is out of range and must leave the marks of the first CI as they are. The table is read
  // directly because check_fields compares numbers and texts, not table entries.
  apply_text(&r.rec, "CI(1,255) CI(0)", SET_BY_PROCESS);
  EXPECT_EQ(r->ci_numbers.value[1], 1);
  EXPECT_EQ(r->ci_numbers.value[255], 1);
  EXPECT_EQ(r->ci_numbers.value[0], 0);
  EXPECT_EQ(r->ci_numbers.value[2], 0);
}

// The cache entries count over the whole command line: each test is a
// command line of its own.
class OptionCache : public testing::Test {
 protected:
  // cache_level_count is global and would carry over from an earlier test; resetting at both ends
  // keeps these tests and later ones independent.
  void SetUp() override { options_reset_run(); }
  void TearDown() override { options_reset_run(); }
};

TEST_F(OptionCache, FillsTheNextEntry) {
  FreshRecord r;
  EXPECT_EQ(apply_text(&r.rec, "CACHE(SIZE(64))", SET_BY_CMDLINE), "");
  // Without LEVEL no entry is used up, so the next CACHE still fills entry 0.
  EXPECT_EQ(cache_level_count, 0);
  EXPECT_EQ(apply_text(&r.rec, "CACHE(LEVEL(2),SIZE(64),TYPE(D))", SET_BY_CMDLINE), "");
  EXPECT_EQ(cache_level_count, 1);
  const CacheTable& c = r->cache.value;
  EXPECT_EQ(c.lvl[0], 2);
  EXPECT_EQ(c.size[0], 64);
  EXPECT_EQ(c.type[0], 1);
  EXPECT_EQ(c.assoc[0], -1);
  EXPECT_EQ(c.cost[0], -1);
  EXPECT_EQ(c.line[0], -1);
  EXPECT_EQ(c.lvl[1], -1);
  // CACHE fills an entry but leaves the set-by byte of the table at 0, even from the command line.
  EXPECT_EQ(r->cache.set_by, 0);
}

TEST_F(OptionCache, MessagesStopTheSubOptions) {
  FreshRecord r;
  // Sub-options are taken from left to right up to the first bad one: LEVEL is already stored when
  // WAY logs 2028, and SIZE after it is not applied.
  EXPECT_EQ(apply_text(&r.rec, "CACHE(LEVEL(2),WAY(4),SIZE(8))", SET_BY_CMDLINE), "2028");
  EXPECT_EQ(r->cache.value.lvl[0], 2);
  EXPECT_EQ(r->cache.value.size[0], -1);
  EXPECT_EQ(apply_text(&r.rec, "CACHE(LEVEL(10))", SET_BY_CMDLINE), "2036");
  EXPECT_EQ(apply_text(&r.rec, "CACHE(TYPE(X),LEVEL(1))", SET_BY_CMDLINE), "2028");
  EXPECT_EQ(apply_text(&r.rec, "CACHE(LEVEL)", SET_BY_CMDLINE), "2031");
  EXPECT_EQ(apply_text(&r.rec, "CACHE", SET_BY_CMDLINE), "2031");
  // Just the first text counted, as its LEVEL came before the error. LEVEL(10) is out of range,
  // and TYPE(X) stops its text before LEVEL(1) is reached.
  EXPECT_EQ(cache_level_count, 1);
}

TEST_F(OptionCache, TenthIsIgnored) {
  FreshRecord r;
  for (int i = 1; i <= 9; ++i) {
    std::string text = "CACHE(LEVEL(" + std::to_string(i) + "),LINE(64))";
    apply_text(&r.rec, text.c_str(), SET_BY_CMDLINE);
  }
  EXPECT_EQ(cache_level_count, 9);
  // A plain copy that shares its text pointers with r.rec, so it must not be passed to
  // free_options.
  OPTION_RECORD before = r.rec;
  // All nine entries are taken by now, and a further CACHE is dropped without a message.
  EXPECT_EQ(apply_text(&r.rec, "CACHE(LEVEL(1),SIZE(5))", SET_BY_CMDLINE), "");
  EXPECT_EQ(memcmp(&before.cache, &r->cache, sizeof before.cache), 0);
  EXPECT_EQ(r->cache.value.lvl[8], 9);
}

// The paths of A(B(X,Y),E) F come in the order A(B(X)), A(B(Y)), A(E), F.
TEST(OptionTree, PathsInOrder) {
  // current_set_by is global and keeps the value of the last test, so it is set before the tree is
  // built.
  current_set_by = SET_BY_PROCESS;
  // The cursor is a node number that stands for one path down to a word without sub-options.
  // move_to_next_option sets it to 0 after the last path, which ends the loop.
  int cursor = build_option_tree("A(B(X,Y),E) F");
  std::vector<std::string> paths;
  while (cursor) {
    paths.push_back(option_path_text(cursor));
    move_to_next_option(&cursor);
  }
  release_option_nodes();
  EXPECT_EQ(paths, (std::vector<std::string>{"A(B(X))", "A(B(Y))", "A(E)", "F"}));
}

TEST(OptionTree, PositionsAndSpan) {
  current_set_by = SET_BY_PROCESS;
  int top = build_option_tree("XREF, ATTR(FULL(A),B) SOURCE");
  ASSERT_NE(top, 0);
  const OPTION_NODE* x = option_node(top);
  EXPECT_STREQ(x->text, "XREF");
  // Positions count from 0 in the text as written and last_pos is inclusive: XREF covers 0 to 3,
  // and ATTR starts at 6, after the comma and the blank.
  EXPECT_EQ(x->first_pos, 0);
  EXPECT_EQ(x->last_pos, 3);
  int attr = x->next;
  EXPECT_EQ(option_node(attr)->first_pos, 6);
  // Counts FULL and B; A belongs to FULL.
  EXPECT_EQ(option_node(attr)->count, 2);
  int first, last;
  // The span covers the words inside the brackets and leaves out ATTR itself.
  option_subtree_span(attr, &first, &last);
  EXPECT_EQ(first, 11);  // FULL
  EXPECT_EQ(last, 19);   // B
  int source = option_node(attr)->next;
  EXPECT_STREQ(option_node(source)->text, "SOURCE");
  EXPECT_EQ(option_node(source)->first_pos, 22);
  option_subtree_span(source, &first, &last);
  // SOURCE has no sub-options to span, so both ends are set to 0.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  release_option_nodes();
}

TEST(OptionTree, LongWordsAreCut) {
  current_set_by = SET_BY_PROCESS;
  std::string word(300, 'A');
  int top = build_option_tree(word.c_str());
  // The stored text is cut to 127 characters, but the position still covers all 300 written: 300 -
  // 1 = 299.
  EXPECT_EQ(strlen(option_node(top)->text), 127u);
  EXPECT_EQ(option_node(top)->last_pos, 299);
  release_option_nodes();
}

TEST(OptionTree, ManyNodesGrowThePool) {
  current_set_by = SET_BY_PROCESS;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "W" + std::to_string(i) + " ";
  int n = build_option_tree(text.c_str());
  int count = 0;
  // The words all stand on the top level, so following next from the first one meets the whole
  // 100.
  for (; n; n = option_node(n)->next) ++count;
  EXPECT_EQ(count, 100);
  release_option_nodes();
}

}  // namespace
