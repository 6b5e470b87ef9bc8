// Word lists, replaced texts and path splitting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/wordlist.h"

namespace {

// Owns one heap string and frees it at scope end, so whatever a helper leaves in text must be
// memory that free accepts. Without an argument text stays null, which stands for a list without
// words.
struct List {
  char* text = nullptr;
  explicit List(const char* init = nullptr) { store_str(&text, init); }
  ~List() { free(text); }
};

TEST(WordList, Append) {
  List l("a");
  append_str_list(&l.text, "b");
  EXPECT_STREQ(l.text, "a b");
  List e;
  append_str_list(&e.text, "b");
  EXPECT_STREQ(e.text, "b");
  // Empty and null words add neither text nor a separating blank.
  append_str_list(&e.text, "");
  append_str_list(&e.text, nullptr);
  EXPECT_STREQ(e.text, "b");
}

TEST(WordList, FindWholeWords) {
  EXPECT_STREQ(find_word("ab abc", "abc"), "abc");
  EXPECT_EQ(find_word("abc", "ab"), nullptr);
  // The result runs on to the end of the list, so the match on y still carries the trailing blank.
  EXPECT_STREQ(find_word("  x   y ", "y"), "y ");
  EXPECT_EQ(find_word(nullptr, "x"), nullptr);
  EXPECT_EQ(find_word("", "x"), nullptr);
}

TEST(WordList, Remove) {
  struct {
    const char* list;
    const char* word;
    const char* result;
  } cases[] = {{"a b c", "b", "a c"}, {"a b c", "c", "a b"}, {"a", "a", ""},
               {"a b c", "a", "b c"}, {"ab abc", "abc", "ab"}, {"a b", "x", "a b"}};
  for (auto& c : cases) {
    List l(c.list);
    // The pointer goes in by value, so the list is edited in place. One separating blank leaves
    // with the word: "a b c" less b gives "a c".
    remove_word(l.text, c.word);
    EXPECT_STREQ(l.text, c.result) << c.list << " - " << c.word;
  }
  remove_word(nullptr, "a");
}

TEST(WordList, WalkAndCopy) {
  EXPECT_STREQ(skip_word("abc  def"), "def");
  EXPECT_STREQ(skip_word("abc"), "");
  EXPECT_EQ(word_length("abc def"), 3);
  EXPECT_EQ(word_length(nullptr), 0);
  char buf[4];
  // Four bytes hold three characters and the terminator, so abcdef is cut to abc.
  copy_word("abcdef ghi", buf, sizeof buf);
  EXPECT_STREQ(buf, "abc");
  copy_word(nullptr, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
}

TEST(WordList, ToArgv) {
  int n = -1;
  char** v = word_list_to_argv("x y z", &n);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(v[0], "x");
  EXPECT_STREQ(v[2], "z");
  // A null pointer follows the n words. A null list still yields a vector to free, holding just
  // that null.
  EXPECT_EQ(v[3], nullptr);
  free_argv(v);
  v = word_list_to_argv(nullptr, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v[0], nullptr);
  free_argv(v);
}

TEST(Text, StoreAndConcat) {
  List t("old text");
  store_str(&t.text, "new");
  EXPECT_STREQ(t.text, "new");
  store_str(&t.text, nullptr);
  EXPECT_STREQ(t.text, "new");
  concat_str(&t.text, "er");
  EXPECT_STREQ(t.text, "newer");
  List e;
  concat_str(&e.text, "");
  EXPECT_EQ(e.text, nullptr);
  concat_str(&e.text, "x");
  EXPECT_STREQ(e.text, "x");
}

TEST(SplitPath, Parts) {
  struct {
    const char* path;
    const char* dir;
    const char* base;
    const char* ext;
  } cases[] = {{"/src/prog.f90", "/src/", "prog", "f90"},
               {"a/x.y.z", "a/", "x.y", "z"},
               {"prog", "", "prog", ""},
               {"prog.f90.bak", "", "prog.f90", "bak"},
               {"dir.d/prog", "dir.d/", "prog", ""},
               {"C:\\SRC\\P.F", "", "C:\\SRC\\P", "F"},
               {"", "", "", ""}};
  for (auto& c : cases) {
    // The junk filling proves that a part missing from the path is written as an empty string. The
    // last dot splits off the extension unless a slash follows it: dir.d/prog has none.
    char dir[256] = "junk", base[256] = "junk", ext[256] = "junk";
    split_path(c.path, dir, base, ext);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(base, c.base) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
}

TEST(SplitPath, LongPartsAreCut) {
  std::string path = std::string(300, 'd') + "/" + std::string(300, 'b') + ".f";
  char dir[256], base[256], ext[256];
  // Parts of 300 characters exceed the 256 of the buffers, which leaves 255 and the terminator.
  split_path(path.c_str(), dir, base, ext, sizeof dir);
  EXPECT_EQ(std::string(dir), std::string(255, 'd'));
  EXPECT_EQ(std::string(base), std::string(255, 'b'));
  EXPECT_STREQ(ext, "f");
  split_path("x/y.z", nullptr, base, nullptr);
  EXPECT_STREQ(base, "y");
}

}  // namespace
