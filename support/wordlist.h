// Word lists: heap texts of words separated by blanks (an absent list and
// an empty text are both the empty list), replaced heap texts, and the
// splitting of a path into directory, base name and extension.
//
// A word that begins with a double quote runs to the closing quote, blanks
// included, and "" inside it stands for one quote: that is how a list holds
// a file name with blanks (append_name_list).  The walkers below read such
// a word as one; copy_word, find_word and word_list_to_argv see it without
// its quotes.
#pragma once
#include <cstddef>
#include <string>

// The field's text becomes a copy of text; a missing text changes nothing.
void store_str(char** field, const char* text);
// Appends text to the field's text (a copy when the field is empty); a
// missing or empty text changes nothing.
void concat_str(char** field, const char* text);
// Appends word after one blank (none when the list is empty); duplicates are
// allowed; a missing or empty word changes nothing.
void append_str_list(char** list, const char* word);

// A file name as one word of a list or of a command text: the name itself
// when it holds no blank, tab, double quote, "," or ";", else the name in
// double quotes with each quote inside doubled.
std::string quote_word(const char* name);
// Appends a file name as one word (quote_word); an empty name changes
// nothing.
void append_name_list(char** list, const char* name);

// The place in the list where word stands as a whole word, or nullptr.
const char* find_word(const char* list, const char* word);
// Removes the first whole-word occurrence of word, if any.
void remove_word(char* list, const char* word);
// Removes the word that starts at offset and the blanks after it; for the
// last word the blanks before it go as well.
void remove_word_at(char* list, int offset);

// The start of the next word: past the current word and the blanks after it.
const char* skip_word(const char* text);
// Characters of the first word as it stands in the list (a quoted word with
// its quotes); 0 for an absent text.
int word_length(const char* text);
// Copies the first word into buffer (at most size - 1 characters and a
// terminating zero); an absent text gives an empty buffer.  Returns false
// when the word was cut to fit.
bool copy_word(const char* text, char* buffer, size_t size);
// The first word, whole; empty for an absent text.
std::string word_text(const char* text);
// The same without allocation, for the signal handler: the word's text into
// buffer; false (and an empty buffer) when it does not fit.
bool copy_word_signal_safe(const char* text, char* buffer, size_t size);
// A new array of copies of the words followed by a null entry; the number
// of words is stored through count when it is given.  free_argv releases it.
char** word_list_to_argv(const char* list, int* count);
void free_argv(char** argv);

// Splits path into the directory through the last "/", the base name before
// the last "." of the rest and the extension after it.  Each given buffer
// (size bytes) starts empty; longer parts are cut to fit.
void split_path(const char* path, char* dir, char* base, char* ext, size_t size = 256);
// The extension of path as split_path finds it, whole.
std::string path_extension(const char* path);
