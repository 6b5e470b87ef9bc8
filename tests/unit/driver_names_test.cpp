// File names in word lists and command texts: a name is one word whatever
// it holds, and no name is cut on its way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/main.h"
#include "support/options.h"
#include "support/spawn.h"
#include "support/tempfiles.h"
#include "support/wordlist.h"

namespace fs = std::filesystem;

namespace {

// Owns the list text, which append_name_list allocates through the pointer's address; the
// destructor frees it even when an ASSERT leaves the test early.
struct List {
  char* text = nullptr;
  ~List() { free(text); }
};

// Steps through the list with skip_word and takes each word without its quotes; a null list gives
// no words.
std::vector<std::string> words_of(const char* list) {
  std::vector<std::string> out;
  for (const char* p = list; p && *p; p = skip_word(p)) out.push_back(word_text(p));
  return out;
}

// Every name comes back as it went in, between plain neighbours.
TEST(NameList, RoundTrip) {
  // Between them the names hold blanks, a tab, a comma, a semicolon and quotes, also at the start
  // and at the end, where a careless split would lose them.
  const char* const names[] = {"p.obj",   "my p.obj", "a,b;c.obj", "say \"hi\".obj",
                               "\"q.obj", "tab\there", "x\"\"y",    "ends with blank "};
  for (const char* name : names) {
    List l;
    append_name_list(&l.text, "first");
    append_name_list(&l.text, name);
    append_name_list(&l.text, "last");
    EXPECT_EQ(words_of(l.text), (std::vector<std::string>{"first", name, "last"})) << l.text;
    EXPECT_NE(find_word(l.text, name), nullptr) << name;
    int count = 0;
    char** argv = word_list_to_argv(l.text, &count);
    ASSERT_EQ(count, 3) << l.text;
    EXPECT_STREQ(argv[1], name);
    free_argv(argv);
    // The list is passed by value, so the word is taken out in place, and one blank must remain
    // between the neighbours.
    remove_word(l.text, name);
    EXPECT_STREQ(l.text, "first last") << name;
  }
}

TEST(NameList, QuotesOnlyWhatNeedsThem) {
  EXPECT_EQ(quote_word("dir/p.obj"), "dir/p.obj");
  EXPECT_EQ(quote_word("my p.obj"), "\"my p.obj\"");
  // A quote inside a name is doubled and the whole word quoted, so a"b becomes "a""b".
  EXPECT_EQ(quote_word("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(quote_word("x,y"), "\"x,y\"");
  // A plain word that merely contains a quote later on is still found.
  EXPECT_STREQ(find_word("-qx=\"a\" b", "b"), "b");
}

// A quoted word matches only as a whole: neither a prefix nor the text
// with its quotes.
TEST(NameList, FindWholeQuotedWords) {
  List l;
  append_name_list(&l.text, "my p.obj");
  EXPECT_EQ(find_word(l.text, "my"), nullptr);
  EXPECT_EQ(find_word(l.text, "my p"), nullptr);
  // Searches go by the bare name; quotes in the argument would count as part of the name.
  EXPECT_EQ(find_word(l.text, "\"my p.obj\""), nullptr);
  EXPECT_EQ(find_word(l.text, "my p.obj"), l.text);
}

TEST(NameList, CopyNeverHandsOnACutName) {
  // Six bytes hold "a b" and its terminator, but not the eight letters of "abcdefgh".
  char small[6];
  EXPECT_TRUE(copy_word("\"a b\" c", small, sizeof small));
  EXPECT_STREQ(small, "a b");
  EXPECT_FALSE(copy_word("abcdefgh", small, sizeof small));
  EXPECT_FALSE(copy_word_signal_safe("abcdefgh", small, sizeof small));
  // A failed copy leaves an empty string, not the first five letters, which could name some other
  // file.
  EXPECT_STREQ(small, "");
  std::string longer(5000, 'n');
  EXPECT_EQ(word_text(longer.c_str()), longer);
}

TEST(NameList, Extension) {
  // The dot belongs to the directory, so this name has no extension.
  EXPECT_EQ(path_extension("a.b/c"), "");
  EXPECT_EQ(path_extension("my p.f90"), "f90");
  std::string deep = std::string(300, 'd') + "/p.F90";
  EXPECT_EQ(path_extension(deep.c_str()), "F90");
}

TEST(NameList, CommandWordsKeepTheirQuotes) {
  // Blanks outside quotes separate words, and a run of them makes no empty word. The blank in "o
  // p" is quoted, so the last word stays whole with its commas.
  EXPECT_EQ(split_command_keep_quotes(" /noi  \"a b.obj\" c.obj,\"o p\",,,;"),
            (std::vector<std::string>{"/noi", "\"a b.obj\"", "c.obj,\"o p\",,,;"}));
  EXPECT_EQ(split_command("\"a \"\"b\"\"\" c"), (std::vector<std::string>{"a \"b\"", "c"}));
  EXPECT_EQ(split_command_keep_quotes("\"a \"\"b\"\"\" c"),
            (std::vector<std::string>{"\"a \"\"b\"\"\"", "c"}));
}

TEST(NameList, LinkerCommandQuotesNames) {
  // The driver's globals are emptied first and again at the end, so the names of one test do not
  // reach another's command.
  free(link_list);
  link_list = nullptr;
  append_name_list(&link_list, "my p.obj");
  append_name_list(&link_list, "q.obj");
  store_str(&cmd_options.outfile.value, "my prog");
  char* command = linker_command();
  EXPECT_STREQ(command,
               "bnd386 /pmtype:vio /noi /align:16 /exepack /base:65536 \"my p.obj\" q.obj,"
               "\"my prog\",,,;");
  free(command);
  free(link_list);
  link_list = nullptr;
  free(cmd_options.outfile.value);
  cmd_options.outfile.value = nullptr;
}

// The temporary-file list removes a name with blanks, and only that file.
TEST(NameList, TemporaryNameWithBlanks) {
  char tmpl[] = "/tmp/yf90-names-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  fs::path spaced = dir / "a b";
  // This is the file that would go if "a b" were cut at its blank.
  fs::path plain = dir / "a";
  std::ofstream(spaced.string()) << "x";
  std::ofstream(plain.string()) << "x";
  forget_temp_files();
  add_temp_file(spaced.c_str());
  remove_temp_files_signal_safe();
  EXPECT_FALSE(fs::exists(spaced));
  EXPECT_TRUE(fs::exists(plain));
  // The signal-safe removal left the name on the list, so the file is made again to see that
  // remove_temp_files finds it there.
  std::ofstream(spaced.string()) << "x";
  remove_temp_files();
  EXPECT_FALSE(fs::exists(spaced));
  EXPECT_TRUE(fs::exists(plain));
  // The result 1 means the name is no longer listed.
  EXPECT_EQ(remove_temp_file(spaced.c_str()), 1);
  fs::remove_all(dir);
}

}  // namespace
