// Word lists: heap texts of words separated by blanks (an absent list and
// an empty text are both the empty list), replaced heap texts, and the
// splitting of a path into directory, base name and extension.
#pragma once
#include <cstddef>

// The field's text becomes a copy of text; a missing text changes nothing.
void store_str(char** field, const char* text);
// Appends text to the field's text (a copy when the field is empty); a
// missing or empty text changes nothing.
void concat_str(char** field, const char* text);
// Appends word after one blank (none when the list is empty); duplicates are
// allowed; a missing or empty word changes nothing.
void append_str_list(char** list, const char* word);

// The place in the list where word stands as a whole word, or nullptr.
const char* find_word(const char* list, const char* word);
// Removes the first whole-word occurrence of word, if any.
void remove_word(char* list, const char* word);
// Removes the word that starts at offset and the blanks after it; for the
// last word the blanks before it go as well.
void remove_word_at(char* list, int offset);

// The start of the next word: past the current word and the blanks after it.
const char* skip_word(const char* text);
// Characters up to the first blank or the end; 0 for an absent text.
int word_length(const char* text);
// Copies the first word into buffer (at most size - 1 characters and a
// terminating zero); an absent text gives an empty buffer.
void copy_word(const char* text, char* buffer, size_t size);
// A new array of copies of the words followed by a null entry; the number
// of words is stored through count when it is given.  free_argv releases it.
char** word_list_to_argv(const char* list, int* count);
void free_argv(char** argv);

// Splits path into the directory through the last "/", the base name before
// the last "." of the rest and the extension after it.  Each given buffer
// (size bytes) starts empty; longer parts are cut to fit.
void split_path(const char* path, char* dir, char* base, char* ext, size_t size = 256);
