/*
 * Steps through a blank-separated list word by word, so that ab is not found inside abc.
 */
#include "driver/wordlist.h"

#include <cstring>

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
