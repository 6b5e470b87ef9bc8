// Word lists: heap texts of blank-separated words, and replaced heap texts.
#include "support/wordlist.h"

#include <cstdlib>
#include <cstring>

#include "support/interr.h"

// The old block is resized in place of a free, so *field must be null or a malloc-family block,
// and text must not point into it: realloc may move the block before text is read.
void store_str(char** field, const char* text) {
  if (!text) return;
  size_t len = strlen(text);
  char* block = static_cast<char*>(realloc(*field, len + 1));
  if (!block) fatal_error("store_str: out of memory");
  memcpy(block, text, len + 1);
  *field = block;
}

void concat_str(char** field, const char* text) {
  if (!text || !*text) return;
  if (!*field) {
    store_str(field, text);
    return;
  }
  // The copy starts on the old terminator and brings its own: "ab" plus "cd" takes 2 + 2 + 1 = 5
  // bytes.
  size_t old = strlen(*field), len = strlen(text);
  char* block = static_cast<char*>(realloc(*field, old + len + 1));
  if (!block) fatal_error("store_str: out of memory");
  memcpy(block + old, text, len + 1);
  *field = block;
}

// The word goes in exactly as given, so one with blanks must already be quoted or the walkers
// would read it as several; append_name_list sees to that.
void append_str_list(char** list, const char* word) {
  if (!word || !*word) return;
  size_t old = *list ? strlen(*list) : 0, len = strlen(word);
  size_t sep = old ? 1 : 0;
  char* block = static_cast<char*>(realloc(*list, old + sep + len + 1));
  if (!block) fatal_error("append_str_list: out of memory");
  if (sep) block[old] = ' ';
  memcpy(block + old + sep, word, len + 1);
  *list = block;
}

namespace {

// Characters of the word at p as it stands in the list: a word that begins
// with a double quote runs through its closing quote ("" inside it is one
// quote), and on to the next blank.
size_t word_span(const char* p) {
  size_t n = 0;
  if (p[0] == '"') {
    n = 1;
    // Without a closing quote the word runs to the end of the text. For "a b"x c the loop ends
    // with n = 5, and the x after the quote makes the span 6.
    while (p[n]) {
      if (p[n] == '"') {
        if (p[n + 1] != '"') {
          ++n;
          break;
        }
        ++n;
      }
      ++n;
    }
  }
  while (p[n] && p[n] != ' ') ++n;
  return n;
}

// Calls put for each character of the word's text, quotes taken away.
template <class Put>
void unquote(const char* p, size_t span, Put put) {
  // Characters after the closing quote still belong to the word and pass unchanged: "a""b"c yields
  // a, one quote, b and c.
  size_t i = 0;
  if (span > 0 && p[0] == '"') {
    i = 1;
    while (i < span) {
      if (p[i] == '"') {
        if (i + 1 < span && p[i + 1] == '"') {
          put('"');
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      put(p[i++]);
    }
  }
  for (; i < span; ++i) put(p[i]);
}

bool word_is(const char* p, size_t span, const char* word, size_t len) {
  if (p[0] != '"') return span == len && strncmp(p, word, len) == 0;
  // unquote has no early stop, so a mismatch is only remembered. Testing k against len first keeps
  // word[k] in range, and k == len at the end rejects a word that is a mere prefix.
  size_t k = 0;
  bool same = true;
  unquote(p, span, [&](char c) {
    if (k >= len || word[k] != c) same = false;
    ++k;
  });
  return same && k == len;
}

bool needs_quotes(const char* name) {
  if (name[0] == '"') return true;
  return strpbrk(name, " \t\",;") != nullptr;
}

}  // namespace

std::string quote_word(const char* name) {
  if (!name) return std::string();
  if (!needs_quotes(name)) return name;
  std::string out = "\"";
  for (const char* p = name; *p; ++p) {
    if (*p == '"') out += '"';
    out += *p;
  }
  out += '"';
  return out;
}

void append_name_list(char** list, const char* name) {
  if (!name || !*name) return;
  append_str_list(list, quote_word(name).c_str());
}

const char* find_word(const char* list, const char* word) {
  if (!list || !word) return nullptr;
  // Each span measured below is at least one character, so an empty word matches only an entry
  // written as "".
  size_t len = strlen(word);
  const char* p = list;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    size_t span = word_span(p);
    if (word_is(p, span, word, len)) return p;
    p += span;
  }
  return nullptr;
}

void remove_word_at(char* list, int offset) {
  if (!list || !*list || offset < 0) return;
  size_t total = strlen(list);
  if ((size_t)offset >= total) return;
  char* start = list + offset;
  // The span is measured from offset, which must therefore be the start of a word, as find_word
  // delivers it.
  char* end = start + word_span(start);
  while (*end == ' ') ++end;
  if (!*end) {
    // the last word: the blanks before it go too
    while (start > list && start[-1] == ' ') --start;
    *start = '\0';
    return;
  }
  // Source and target overlap, hence memmove. In "a b c" with offset 2 it moves "c" and its
  // terminator, giving "a c".
  memmove(start, end, strlen(end) + 1);
}

void remove_word(char* list, const char* word) {
  const char* at = find_word(list, word);
  if (at) remove_word_at(list, (int)(at - list));
}

const char* skip_word(const char* text) {
  if (!text) return nullptr;
  // At the end of the text the pointer stays on the terminator, so a loop over words can stop on a
  // zero character.
  text += word_span(text);
  while (*text == ' ') ++text;
  return text;
}

int word_length(const char* text) {
  if (!text) return 0;
  return (int)word_span(text);
}

bool copy_word(const char* text, char* buffer, size_t size) {
  if (!size) return false;
  size_t n = 0;
  // Once the buffer is full, further characters only clear whole: "abcd" with size 4 leaves "abc"
  // and returns false.
  bool whole = true;
  if (text) unquote(text, word_span(text), [&](char c) {
      if (n + 1 < size)
        buffer[n++] = c;
      else
        whole = false;
    });
  buffer[n] = '\0';
  return whole;
}

std::string word_text(const char* text) {
  std::string out;
  if (text) unquote(text, word_span(text), [&](char c) { out += c; });
  return out;
}

bool copy_word_signal_safe(const char* text, char* buffer, size_t size) {
  if (!size) return false;
  // A cut word could pass for a different name, so none of it is kept.
  if (!copy_word(text, buffer, size)) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

char** word_list_to_argv(const char* list, int* count) {
  int n = 0;
  if (list)
    for (const char* p = list; *p; p = skip_word(p)) ++n;
  // The zeroed extra entry is the end mark free_argv stops at; it is there even for an empty list.
  char** argv = static_cast<char**>(calloc((size_t)n + 1, sizeof(char*)));
  if (!argv) fatal_error("append_str_list: out of memory");
  const char* p = list;
  for (int i = 0; i < n; ++i, p = skip_word(p)) {
    // The text is never longer than the word as it stands.
    size_t len = (size_t)word_length(p);
    argv[i] = static_cast<char*>(malloc(len + 1));
    if (!argv[i]) fatal_error("append_str_list: out of memory");
    copy_word(p, argv[i], len + 1);
  }
  if (count) *count = n;
  return argv;
}

void free_argv(char** argv) {
  if (!argv) return;
  for (char** p = argv; *p; ++p) free(*p);
  free(argv);
}

static void put_part(char* out, size_t size, const char* from, size_t len) {
  if (!out || !size) return;
  // One byte is kept for the terminator; size 0 has already returned, so size - 1 cannot wrap.
  if (len > size - 1) len = size - 1;
  if (len) memcpy(out, from, len);
  out[len] = '\0';
}

void split_path(const char* path, char* dir, char* base, char* ext, size_t size) {
  put_part(dir, size, "", 0);
  put_part(base, size, "", 0);
  put_part(ext, size, "", 0);
  if (!path || !*path) return;
  const char* slash = strrchr(path, '/');
  const char* rest = slash ? slash + 1 : path;
  put_part(dir, size, path, (size_t)(rest - path));
  // Only the part after the last slash is searched, so "d.x/f" has no extension, while "a/b.c.o"
  // splits into "a/", "b.c" and "o".
  const char* dot = strrchr(rest, '.');
  if (dot) {
    put_part(base, size, rest, (size_t)(dot - rest));
    put_part(ext, size, dot + 1, strlen(dot + 1));
  } else {
    put_part(base, size, rest, strlen(rest));
  }
}

std::string path_extension(const char* path) {
  if (!path) return std::string();
  const char* slash = strrchr(path, '/');
  const char* rest = slash ? slash + 1 : path;
  const char* dot = strrchr(rest, '.');
  return dot ? std::string(dot + 1) : std::string();
}
