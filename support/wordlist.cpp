#include "support/wordlist.h"

#include <cstdlib>
#include <cstring>

#include "support/interr.h"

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
  size_t old = strlen(*field), len = strlen(text);
  char* block = static_cast<char*>(realloc(*field, old + len + 1));
  if (!block) fatal_error("store_str: out of memory");
  memcpy(block + old, text, len + 1);
  *field = block;
}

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

const char* find_word(const char* list, const char* word) {
  if (!list || !word) return nullptr;
  size_t len = strlen(word);
  const char* p = list;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    if (strncmp(p, word, len) == 0 && (p[len] == ' ' || p[len] == '\0')) return p;
    while (*p && *p != ' ') ++p;
  }
  return nullptr;
}

void remove_word_at(char* list, int offset) {
  if (!list || !*list || offset < 0) return;
  size_t total = strlen(list);
  if ((size_t)offset >= total) return;
  char* start = list + offset;
  char* end = start;
  while (*end && *end != ' ') ++end;
  while (*end == ' ') ++end;
  if (!*end) {
    // the last word: the blanks before it go too
    while (start > list && start[-1] == ' ') --start;
    *start = '\0';
    return;
  }
  memmove(start, end, strlen(end) + 1);
}

void remove_word(char* list, const char* word) {
  const char* at = find_word(list, word);
  if (at) remove_word_at(list, (int)(at - list));
}

const char* skip_word(const char* text) {
  if (!text) return nullptr;
  while (*text && *text != ' ') ++text;
  while (*text == ' ') ++text;
  return text;
}

int word_length(const char* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n] && text[n] != ' ') ++n;
  return n;
}

void copy_word(const char* text, char* buffer, size_t size) {
  if (!size) return;
  size_t n = text ? (size_t)word_length(text) : 0;
  if (n > size - 1) n = size - 1;
  if (n) memcpy(buffer, text, n);
  buffer[n] = '\0';
}

char** word_list_to_argv(const char* list, int* count) {
  int n = 0;
  if (list)
    for (const char* p = list; *p; p = skip_word(p)) ++n;
  char** argv = static_cast<char**>(calloc((size_t)n + 1, sizeof(char*)));
  if (!argv) fatal_error("append_str_list: out of memory");
  const char* p = list;
  for (int i = 0; i < n; ++i, p = skip_word(p)) {
    size_t len = (size_t)word_length(p);
    argv[i] = static_cast<char*>(malloc(len + 1));
    if (!argv[i]) fatal_error("append_str_list: out of memory");
    memcpy(argv[i], p, len);
    argv[i][len] = '\0';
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
  const char* dot = strrchr(rest, '.');
  if (dot) {
    put_part(base, size, rest, (size_t)(dot - rest));
    put_part(ext, size, dot + 1, strlen(dot + 1));
  } else {
    put_part(base, size, rest, strlen(rest));
  }
}
