// The AST stream: the flat, position-independent form of AST subtrees that
// module files carry.
//
// A subtree is written depth-first, each node as its kind word followed by
// its fields in cell order: a TKR word as three words (type, kind, rank), a
// token as three words (text offset, name index, token code), a symbol,
// integer or value word as one word, a node field as the child subtree (0
// when absent) and a list as its element count and then the elements.  A
// token field of 0 is written as the three words 0, 0, 0 and read back as 0.
#pragma once
#include <cstdint>

// Appends the subtree at node to the output buffer and returns its 1-based
// stream index; node 0 writes nothing and returns 0.
uint32_t ast_put_tree(uint32_t node);
// Empties the output buffer for the next module; the storage stays.
void ast_put_reset();
// The output buffer and its word count.
void ast_put_buffer(const uint32_t** words, uint32_t* count);

// Callbacks of the reader: a new token (its index) and a symbol word to
// translate into the current compilation, each with the caller's context.
typedef void (*AstTokenCallback)(int32_t token, int32_t context);
typedef int32_t (*AstSymbolCallback)(int32_t symbol, int32_t context);

// Builds a new copy of the subtree whose kind word is words[index - 1] in
// the AST cell pool and returns its node index (0 for an absent subtree).
// The reader never reads beyond word_count words: a stream that ends inside
// the subtree, or holds a kind or a count that cannot be, stops the
// compilation with a message.  May be called again from inside a callback.
uint32_t ast_get_tree(const uint32_t* words, uint32_t word_count, uint32_t index,
                      int32_t context, AstTokenCallback token_cb, AstSymbolCallback symbol_cb);
