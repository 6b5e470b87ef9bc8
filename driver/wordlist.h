// Word lists: heap texts of words separated by blanks.
#pragma once

// The place in the list where word stands as a whole word, or nullptr.
const char* find_word(const char* list, const char* word);
