// The keyword, handler and letter tables, and their agreement with the
// documented settings of every option field.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "driver/cmdline.h"
#include "driver/optkeytab.h"
#include "driver/opthandlers.h"
#include "options_util.h"

namespace {

// Checks the tables that option parsing relies on: keyword rows, handler rows and command-line
// letters. A keyword can own several adjacent rows; the first lacks KWF_CONT and the later ones
// carry it, which is how keyword_groups counts keywords and group_stores walks the rows of one.
// After the checks of counts, order and lookup, a cross-check takes the documented settings, looks
// for their rows and applies the keywords to fresh records. Handlers are looked up separately
// because they take some keywords before the table does.
int keyword_groups() {
  int n = 0;
  for (int i = 0; i < option_keyword_count; ++i) n += !(option_keyword_table[i].flags & KWF_CONT);
  return n;
}

TEST(KeywordTable, Counts) {
  // 459 keywords, LINK(DYNAMIC) and LINK(STATIC) among them.  The refused
  // OPT(3) to OPT(6) have one row each: what they would store is never
  // applied.
  EXPECT_EQ(option_keyword_count, 562);
  EXPECT_EQ(keyword_groups(), 459);
  EXPECT_EQ(option_handler_count, 66);
  EXPECT_EQ(text_option_count, 19);
  EXPECT_EQ(numeric_option_count, 25);
  EXPECT_EQ(option_letter_count, 28);
}

TEST(KeywordTable, SortedGroups) {
  // A continuation flag on row 0 would make the loop below read row -1.
  EXPECT_FALSE(option_keyword_table[0].flags & KWF_CONT);
  const char* prev = nullptr;
  for (int i = 0; i < option_keyword_count; ++i) {
    const OPTION_KEYWORD_ROW& r = option_keyword_table[i];
    if (r.flags & KWF_CONT) {
      EXPECT_STREQ(r.keyword, option_keyword_table[i - 1].keyword) << i;
      // Flags such as KWF_CMDONLY and KWF_OBSOLETE stand on the first row of a group and not on
      // its continuations, so code has to read them there.
      EXPECT_EQ(r.flags & ~(KWF_CONT | KWF_HEAP), 0) << r.keyword;
      continue;
    }
    if (prev) {
      EXPECT_LT(strcmp(prev, r.keyword), 0) << prev << " / " << r.keyword;
    }
    prev = r.keyword;
    if (!(r.flags & KWF_OBSOLETE)) {
      EXPECT_GE(r.target, 0) << r.keyword;
    }
  }
}

TEST(KeywordTable, FindsGroupsAndPrefixes) {
  int row = find_keyword_row("CCF(NOCOMP)", 0);
  ASSERT_GE(row, 0);
  EXPECT_STREQ(option_keyword_table[row].keyword, "CCF(NOCOMP)");
  EXPECT_FALSE(option_keyword_table[row].flags & KWF_CONT);
  // With n = 0 the whole keyword has to match, so a text cut short finds nothing; with n above 0
  // the first n characters are enough.
  EXPECT_EQ(find_keyword_row("CCF(NOCOM", 0), -1);
  EXPECT_GE(find_keyword_row("IPA(LEVEL(", 10), 0);
  EXPECT_EQ(find_keyword_row("XREF(", 5), find_keyword_row("XREF(FULL)", 0));
  // a keyword shorter than n never matches
  EXPECT_EQ(find_keyword_row("HPF(", 4), -1);
  EXPECT_EQ(find_keyword_row("AAAA", 0), -1);
  EXPECT_EQ(find_keyword_row("ZZZZ", 0), -1);
}

TEST(KeywordTable, ObsoleteRowsLeadToLiveKeywords) {
  int obsolete = 0, replaced = 0;
  for (int i = 0; i < option_keyword_count; ++i) {
    const OPTION_KEYWORD_ROW& r = option_keyword_table[i];
    if (!(r.flags & KWF_OBSOLETE)) continue;
    ++obsolete;
    if (!r.replacement) continue;
    ++replaced;
    int to = find_keyword_row(r.replacement, 0);
    ASSERT_GE(to, 0) << r.keyword << " -> " << r.replacement;
    // The replacement must be live itself, so that one lookup is enough and there is no chain of
    // obsolete keywords to follow.
    EXPECT_FALSE(option_keyword_table[to].flags & KWF_OBSOLETE) << r.replacement;
  }
  EXPECT_EQ(obsolete, 79);
  EXPECT_EQ(replaced, 66);
}

TEST(KeywordTable, RefusedRows) {
  std::set<std::string> cmdonly, nothost;
  for (int i = 0; i < option_keyword_count; ++i) {
    const OPTION_KEYWORD_ROW& r = option_keyword_table[i];
    if (r.flags & KWF_CMDONLY) cmdonly.insert(r.keyword);
    if (r.flags & KWF_NOTHOST) nothost.insert(r.keyword);
  }
  EXPECT_EQ(nothost, (std::set<std::string>{"OPT(3)", "OPT(4)", "OPT(5)", "OPT(6)"}));
  for (const char* k : {"OBJ", "NOOBJ", "LIST", "NOLIST", "NOPRINT", "BUILD(DLL)", "CALL(SYSTEM)",
                        "ARCH(386)", "LINK(STATIC)", "STACKPROBES", "FASTINT", "NOLINKINFO"})
    EXPECT_TRUE(cmdonly.count(k)) << k;
  EXPECT_FALSE(cmdonly.count("ARCH(COM)"));
  // Twelve keywords are named above; the count notices a flag gained or lost among the other
  // twelve.
  EXPECT_EQ(cmdonly.size(), 24u);
}

TEST(HandlerTable, Matching) {
  auto name = [](const char* path) {
    int row = find_handler_row(path);
    return row < 0 ? std::string("-") : std::string(option_handler_table[row].keyword);
  };
  // A row matches when the path ends after its keyword or goes on with a bracket: FE(D takes
  // FE(D(3)) and FE(D), while FE(DRIVER) goes on with a letter and is not taken.
  EXPECT_EQ(name("FE(D(3))"), "FE(D");
  EXPECT_EQ(name("FE(D)"), "FE(D");
  EXPECT_EQ(name("FE(DRIVER)"), "-");
  EXPECT_EQ(name("USE(M)"), "USE");
  EXPECT_EQ(name("USEPROFILE(A)"), "USEPROFILE");
  EXPECT_EQ(name("ZCC"), "ZCC");
  EXPECT_EQ(name("INLINEINC(X)"), "INLINEINC");
  EXPECT_EQ(name("IPA(ROOT(M))"), "IPA(ROOT");
  EXPECT_EQ(name("IPA(LEVEL(H))"), "-");
  EXPECT_EQ(name("NODIRECTIVE"), "NODIRECTIVE");
}

// Every plain setting documented for a field is a row of the keyword's
// group and, applied on the command line, stores the value with set-by 2.
// Keywords that a handler takes before the table are checked for the value
// they leave.
struct Documented {
  int field;
  const char* keyword;
  int value;
};
// The .def file supplies the rows through SETBY. The field name is pasted to OPTF_, so a name that
// has no such constant fails to compile.
const Documented documented[] = {
#define SETBY(field, kw, value) {OPTF_##field, kw, value},
#include "options_setby.def"
#undef SETBY
};

// Walks from the first row of a group up to the next row without KWF_CONT. The row passed in must
// be that first row, which is why the flag is tested just for i > row.
bool group_stores(int row, int field, int value) {
  for (int i = row; i < option_keyword_count; ++i) {
    if (i > row && !(option_keyword_table[i].flags & KWF_CONT)) break;
    if (option_keyword_table[i].target == field && option_keyword_table[i].value == value) return true;
  }
  return false;
}

TEST(KeywordTable, AgreesWithTheDocumentedSettings) {
  int rows = 0, applied = 0;
  for (const Documented& d : documented) {
    const char* name = option_fields[d.field].name;
    int row = find_keyword_row(d.keyword, 0);
    bool handled = find_handler_row(d.keyword) >= 0;
    if (row >= 0) {
      EXPECT_TRUE(group_stores(row, d.field, d.value)) << d.keyword << " has no row for " << name;
      ++rows;
    } else {
      EXPECT_TRUE(handled) << d.keyword << " is not in the keyword table";
    }
    if (strcmp(d.keyword, "CI") == 0) continue;  // CI takes numbers: see the option strings
    if (handled && row >= 0) continue;           // the handler's effect is tested with it
    FreshRecord r;
    apply_text(&r.rec, d.keyword, SET_BY_CMDLINE);
    EXPECT_EQ(*option_int(&r.rec, d.field), d.value) << d.keyword << " -> " << name;
    if (!handled) {
      // A handler may leave the set-by byte at 0, as NODIRECTIVE does, so the byte is checked for
      // plain table keywords alone.
      EXPECT_EQ(*option_set_by(&r.rec, d.field), SET_BY_CMDLINE) << d.keyword << " -> " << name;
    }
    ++applied;
  }
  // Guards against a run in which most entries were skipped and little was really tested.
  EXPECT_GT(rows, 460);
  EXPECT_GT(applied, 460);
}

TEST(LetterTable, RowsInOrder) {
  std::string letters;
  for (int i = 0; i < option_letter_count; ++i) letters += option_letter_table[i].letter;
  EXPECT_EQ(letters, "cqgIlb#1BCDFLMNOQUWkoptuvwyP");
  EXPECT_EQ(option_letter_table[option_letter_count - 1].kind, LK_OBSOLETE);
  EXPECT_EQ(option_letter_table[0].target, OPTF_componly);
}

}  // namespace
