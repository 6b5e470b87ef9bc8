// The AST stream writer and reader.
#include "parser/aststream.h"

#include <cstdio>
#include <cstdlib>

#include "diag/msglog.h"
#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"

namespace {

// Flattens AST subtrees from the cell pool into one growing array of 32-bit words, and rebuilds
// nodes from such an array. Both directions walk the same field tables, so ast_put and ast_get
// must agree on the number and order of words for every field type. The writer keeps its buffer in
// file-level variables that successive ast_put_tree calls append to, until ast_put_reset. The
// reader keeps its position in a Reader local to the call, so nested reads do not disturb each
// other.
constexpr uint32_t kGrowth = 1024;

// Output buffer of the writer, kept for the whole compilation.
uint32_t* out_words = nullptr;
uint32_t out_count = 0;
uint32_t out_capacity = 0;

// realloc may move the storage, so a pointer obtained from ast_put_buffer holds only until more
// words are written.
void extend_outbuf() {
  uint32_t capacity = out_capacity + kGrowth;
  void* grown = realloc(out_words, static_cast<size_t>(capacity) * sizeof *out_words);
  if (grown == nullptr) fatal_error("astio: can't extend outbuf");
  out_words = static_cast<uint32_t*>(grown);
  out_capacity = capacity;
}

void put_word(uint32_t w) {
  if (out_count == out_capacity) extend_outbuf();
  out_words[out_count++] = w;
}

[[noreturn]] void bad_kind(const char* routine, int32_t kind) {
  char text[80];
  snprintf(text, sizeof text, "%s: node has bad kind: %d\n", routine, kind);
  fatal_error(text);
}

void ast_put(uint32_t node) {
  // An absent node and a node whose kind cell is 0 both become a single 0 word, which ast_get
  // turns back into node 0.
  if (node == 0 || ast_cell(node) == 0) {
    put_word(0);
    return;
  }
  int32_t kind = ast_cell(node);
  if (!ast_kind_assigned(kind)) bad_kind("ast_put", kind);
  put_word(static_cast<uint32_t>(kind));
  const AstRecordInfo& rec = ast_kind_record(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& field = ast_record_field(rec, i);
    uint32_t value = static_cast<uint32_t>(ast_cell(node + field.cell));
    switch (field.type) {
      case FT_TKR:
        // The packed cell holds type in the low byte, kind in the next and rank in the upper half:
        // 0x00020403 is written as 3, 4, 2.
        put_word(value & 0xFF);
        put_word((value >> 8) & 0xFF);
        put_word(value >> 16);
        break;
      case FT_TOKEN:
        if (value == 0) {
          put_word(0);
          put_word(0);
          put_word(0);
        } else {
          // The source position is not written; get_token gives the new token a zero position.
          const TOKEN_RECORD& t = lex_tokens[value];
          put_word(static_cast<uint32_t>(t.text));
          put_word(static_cast<uint32_t>(t.name));
          put_word(t.code);
        }
        break;
      case FT_NODE:
        ast_put(value);
        break;
      case FT_LIST: {
        // The count written is the number of elements written: the words
        // stay readable even if a head's count disagreed with its links.
        uint32_t count_at = out_count;
        // Reserves the count word and remembers its index, not its address, because writing the
        // elements can move the buffer.
        put_word(0);
        uint32_t written = 0;
        if (value != 0) {
          for (uint32_t link = static_cast<uint32_t>(ast_cell(value)); link != 0;
               link = static_cast<uint32_t>(ast_cell(link))) {
            ast_put(static_cast<uint32_t>(ast_cell(link + 1)));
            ++written;
          }
        }
        out_words[count_at] = written;
        break;
      }
      default:  // symbol, integer and value words
        put_word(value);
        break;
    }
  }
}

// State of one call of ast_get_tree; a callback may start another.
struct Reader {
  const uint32_t* words;
  uint32_t end;     // index one past the last word that may be read
  uint32_t cursor;  // index of the next word
  int32_t context;
  AstTokenCallback token_cb;
  AstSymbolCallback symbol_cb;
};

// Takes a 0-based index and reports it 1-based, like the indexes ast_put_tree returns.
[[noreturn]] void damaged(const char* what, uint32_t at) {
  char text[120];
  snprintf(text, sizeof text, "ast_get: damaged AST stream: %s at word %u", what, at + 1);
  fatal_error(text);
}

// Every read of the stream passes through here, which is what keeps the reader inside word_count.
uint32_t next_word(Reader& r) {
  if (r.cursor >= r.end) damaged("it ends inside a subtree", r.cursor);
  return r.words[r.cursor++];
}

uint32_t ast_get(Reader& r);

int32_t get_token(Reader& r) {
  uint32_t text = next_word(r);
  uint32_t name = next_word(r);
  uint32_t code = next_word(r);
  // Tested only after all three words are consumed, so the cursor stands at the next field either
  // way.
  if (code == 0) return 0;  // a token field of 0
  int32_t token = new_token();
  TOKEN_RECORD& t = lex_tokens[token];
  t.text = static_cast<int32_t>(text);
  t.name = static_cast<int32_t>(name);
  t.code = static_cast<uint16_t>(code);
  t.pos = SRC_POS{0, 0, 0};
  if (r.token_cb != nullptr) r.token_cb(token, r.context);
  return token;
}

uint32_t get_list(Reader& r) {
  uint32_t n = next_word(r);
  // Every element takes at least one word.
  if (n > r.end - r.cursor) damaged("a list count beyond its end", r.cursor - 1);
  uint32_t head = new_ast_node(3, "list_node_head_ast");
  uint32_t last = 0;
  // The head's own count cell drives the loop and is read before anything is stored in it, so
  // new_ast_node must deliver zeroed cells.
  while (static_cast<uint32_t>(ast_cell(head + 2)) < n) {
    uint32_t link = new_ast_node(2, "list_node_ast");
    uint32_t element = ast_get(r);
    ast_cell(link + 1) = static_cast<int32_t>(element);
    if (last == 0)
      ast_cell(head) = static_cast<int32_t>(link);
    else
      ast_cell(last) = static_cast<int32_t>(link);
    last = link;
    ast_cell(head + 2) += 1;
  }
  ast_cell(head + 1) = static_cast<int32_t>(last);
  return head;
}

uint32_t ast_get(Reader& r) {
  int32_t kind = static_cast<int32_t>(next_word(r));
  if (kind == 0) return 0;
  if (!ast_kind_assigned(kind)) bad_kind("ast_get", kind);
  uint32_t node = new_ast_record(kind).raw();
  const AstRecordInfo& rec = ast_kind_record(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& field = ast_record_field(rec, i);
    int32_t value = 0;
    switch (field.type) {
      case FT_TKR: {
        // The masks keep extra high bits of one part out of its neighbours; 3, 4, 2 packs back to
        // 0x00020403.
        uint32_t type = next_word(r) & 0xFF;
        uint32_t tkind = next_word(r) & 0xFF;
        uint32_t rank = next_word(r) & 0xFFFF;
        value = static_cast<int32_t>(type | tkind << 8 | rank << 16);
        break;
      }
      case FT_SYMBOL: {
        int32_t symbol = static_cast<int32_t>(next_word(r));
        value = r.symbol_cb != nullptr ? r.symbol_cb(symbol, r.context) : symbol;
        break;
      }
      case FT_TOKEN:
        value = get_token(r);
        break;
      case FT_NODE:
        value = static_cast<int32_t>(ast_get(r));
        break;
      case FT_LIST:
        value = static_cast<int32_t>(get_list(r));
        break;
      default:
        value = static_cast<int32_t>(next_word(r));
        break;
    }
    // Stored only after the value is complete, so no cell reference is held while nested reads
    // allocate nodes.
    ast_cell(node + field.cell) = value;
  }
  return node;
}

}  // namespace

uint32_t ast_put_tree(uint32_t node) {
  if (node == 0) return 0;
  // Taken before writing: with 10 words already in the buffer, the subtree starts at index 11.
  uint32_t index = out_count + 1;
  ast_put(node);
  return index;
}

// Later trees overwrite the old words from the start, so indexes returned earlier no longer apply.
void ast_put_reset() { out_count = 0; }

void ast_put_buffer(const uint32_t** words, uint32_t* count) {
  *words = out_words;
  *count = out_count;
}

uint32_t ast_get_tree(const uint32_t* words, uint32_t word_count, uint32_t index,
                      int32_t context, AstTokenCallback token_cb, AstSymbolCallback symbol_cb) {
  // For index 0 the unsigned index - 1 wraps around, and the + 1 in damaged brings it back, so the
  // message names word 0.
  if (index == 0 || index > word_count) damaged("a subtree index outside the stream", index - 1);
  Reader r{words, word_count, index - 1, context, token_cb, symbol_cb};
  return ast_get(r);
}
