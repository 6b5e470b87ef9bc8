// The AST stream: the word format, the writer's buffer and the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast_test_util.h"
#include "parser/aststream.h"
#include "parser/spans.h"

namespace {

// The result is a copy, so a test can keep it and compare it after later puts have added to the
// writer's buffer or moved it. It holds every word since the last reset, not just the latest
// subtree.
std::vector<uint32_t> written() {
  const uint32_t* words;
  uint32_t count;
  ast_put_buffer(&words, &count);
  return std::vector<uint32_t>(words, words + count);
}

// Counts calls of the token callback. SetUp clears it, so a test sees only the calls of its own
// reads.
int token_calls = 0;
void count_token(int32_t, int32_t) { ++token_calls; }
// Stands in for a symbol translation whose result depends on both arguments, so a lost context
// shows up: symbol 3 in context 6 gives -9. Symbol 0 means no symbol and stays 0 in any context.
int32_t shift_symbol(int32_t symbol, int32_t context) {
  return symbol == 0 ? 0 : -(symbol + context);
}

class AstStream : public ::testing::Test {
 protected:
  // Resetting the writer along with the pool makes the first subtree of each test index 1, which
  // the expected indexes below rely on.
  void SetUp() override {
    ast_test_reset();
    ast_put_reset();
    token_calls = 0;
  }
  // Indexes are the 1-based word positions that ast_put_tree returned. The context reaches
  // shift_symbol unchanged.
  uint32_t read(const std::vector<uint32_t>& w, uint32_t index, int32_t context = 0) {
    return ast_get_tree(w.data(), static_cast<uint32_t>(w.size()), index, context, count_token,
                        shift_symbol);
  }
  // The token's name word is 40 plus its index, so it differs from the index itself and from token
  // to token. A mixed-up word would then fail a comparison.
  uint32_t name(const char* text, int32_t symref = 0) {
    int32_t t = test_token(text, IDENTIFIER_TK);
    lex_tokens[t].name = 40 + t;
    return test_node(AST_NAME, {0, symref, t});
  }
};

// A node of the kind with every field set: TKR and plain words from a
// seed, tokens with texts, node fields holding NAME nodes, lists of two.
uint32_t filled(int32_t kind, int32_t seed) {
  uint32_t node = new_ast_record(kind).raw();
  const AstRecordInfo& rec = ast_kind_record(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& f = ast_record_field(rec, i);
    int32_t v = 0;
    switch (f.type) {
      case FT_TKR:
        // Three parts are packed in one cell: seed 5 gives 5, 4 and 6, or 394245. The mask keeps a
        // seed above 255 from spilling into the second part.
        v = (seed & 0xFF) | 4 << 8 | (seed + 1) << 16;
        break;
      case FT_SYMBOL:
        // Seeds start at 1, so this is never 0 and shift_symbol really has something to translate.
        v = seed * 3 + i;
        break;
      case FT_INT:
      case FT_VALUE:
        // Negative values check that the sign survives the trip through unsigned stream words.
        v = -seed - i;
        break;
      case FT_TOKEN: {
        v = test_token(("t" + std::to_string(seed + i)).c_str(), IDENTIFIER_TK);
        lex_tokens[v].name = seed + i;
        break;
      }
      case FT_NODE:
        // The nested NAME takes the field's number as its symbol, so the first field of a record
        // also covers symbol 0 inside a child.
        v = test_node(AST_NAME, {seed, i, test_token("n", IDENTIFIER_TK)});
        break;
      case FT_LIST:
        // Two elements of different kinds make a swapped order visible, and the NAME's token of 0
        // covers an absent token inside a list.
        v = test_list({test_node(AST_STAR, {0}), test_node(AST_NAME, {1, 2, 0})});
        break;
    }
    ast_cell(node + f.cell) = v;
  }
  return node;
}

// The copy has the kinds, TKR words, plain words and list counts of the
// original, translated symbols and new tokens with the same three words.
void expect_same(uint32_t a, uint32_t b, int32_t context, const std::string& where) {
  // Walks both trees in step. An ASSERT leaves just the current call, so after a mismatch in a
  // child the enclosing calls still compare the remaining fields.
  ASSERT_EQ(a == 0, b == 0) << where;
  if (a == 0) return;
  // Equal indexes would mean that the reader handed back the original node instead of building a
  // new one.
  ASSERT_NE(a, b) << where;
  int32_t kind = ast_cell(a);
  ASSERT_EQ(ast_cell(b), kind) << where;
  const AstRecordInfo& rec = ast_kind_record(kind);
  for (int i = 0; i < rec.field_count; ++i) {
    const AstFieldInfo& f = ast_record_field(rec, i);
    std::string at = where + "/" + ast_kind_text(kind) + "." + f.name;
    int32_t x = ast_cell(a + f.cell), y = ast_cell(b + f.cell);
    switch (f.type) {
      case FT_TKR:
      case FT_INT:
      case FT_VALUE:
        EXPECT_EQ(y, x) << at;
        break;
      case FT_SYMBOL:
        EXPECT_EQ(y, shift_symbol(x, context)) << at;
        break;
      case FT_TOKEN:
        if (x == 0) {
          EXPECT_EQ(y, 0) << at;
          break;
        }
        // A token must be a fresh entry of lex_tokens. Text, name and code come from the stream;
        // the position is not stored there, so both ends are expected to be 0.
        ASSERT_NE(y, x) << at;
        EXPECT_EQ(lex_tokens[y].text, lex_tokens[x].text) << at;
        EXPECT_EQ(lex_tokens[y].name, lex_tokens[x].name) << at;
        EXPECT_EQ(lex_tokens[y].code, lex_tokens[x].code) << at;
        EXPECT_EQ(lex_tokens[y].pos.start, 0u) << at;
        EXPECT_EQ(lex_tokens[y].pos.end, 0u) << at;
        break;
      case FT_NODE:
        expect_same(static_cast<uint32_t>(x), static_cast<uint32_t>(y), context, at);
        break;
      case FT_LIST: {
        // A list head holds the first link, the last link and the count in cells 0, 1 and 2. A
        // link holds the next link in cell 0 and its element in cell 1.
        uint32_t n = x == 0 ? 0 : static_cast<uint32_t>(ast_cell(x + 2));
        ASSERT_NE(y, 0) << at;  // always a head
        ASSERT_EQ(static_cast<uint32_t>(ast_cell(y + 2)), n) << at;
        int32_t lx = x == 0 ? 0 : ast_cell(x), ly = ast_cell(y);
        for (uint32_t k = 0; k < n; ++k) {
          expect_same(static_cast<uint32_t>(ast_cell(lx + 1)),
                      static_cast<uint32_t>(ast_cell(ly + 1)), context,
                      at + "[" + std::to_string(k) + "]");
          if (k + 1 == n) {
            EXPECT_EQ(ast_cell(y + 1), ly) << at;  // last link
          }
          lx = ast_cell(lx);
          ly = ast_cell(ly);
        }
        // After n steps the chain must be used up, so a copy with more links than its count says
        // fails here.
        EXPECT_EQ(ly, 0) << at;
        break;
      }
    }
  }
}

// All trees are written before the first one is read, so each read must find its subtree in the
// middle of a long shared stream by index alone.
TEST_F(AstStream, RoundTripOfEveryKind) {
  std::vector<uint32_t> nodes;
  std::vector<uint32_t> indexes;
  for (int32_t k = 1; k <= AST_KIND_LAST; ++k) {
    if (!ast_kind_assigned(k)) continue;
    nodes.push_back(filled(k, k));
    indexes.push_back(ast_put_tree(nodes.back()));
  }
  // Pins the number of assigned kinds, so that a change in the kind table cannot silently shrink
  // what this test covers.
  ASSERT_EQ(nodes.size(), 310u);
  std::vector<uint32_t> w = written();
  int tokens_before = lex_index;
  for (size_t i = 0; i < nodes.size(); ++i) {
    uint32_t copy = read(w, indexes[i], 7);
    expect_same(nodes[i], copy, 7, ast_kind_text(ast_cell(nodes[i])));
  }
  EXPECT_EQ(token_calls, lex_index - tokens_before);  // once per new token
}

TEST_F(AstStream, WordFormat) {
  uint32_t x = name("x", 5);
  ast_cell(x + 1) = 2 | 8 << 8 | 1 << 16;
  int32_t xt = ast_cell(x + 3);
  // An absent tree returns index 0 and adds no word: the next put still gets index 1.
  EXPECT_EQ(ast_put_tree(0), 0u);
  EXPECT_EQ(ast_put_tree(x), 1u);
  uint32_t t = static_cast<uint32_t>(lex_tokens[xt].text);
  // Eight words: the kind, the three parts of the TKR cell, the untranslated symbol, then text
  // offset, name and code of the token.
  std::vector<uint32_t> name_words = {
      1, 2, 8, 1, 5, t, static_cast<uint32_t>(40 + xt), IDENTIFIER_TK};
  EXPECT_EQ(written(), name_words);
  // INT_LITERAL without kind: 9 words; the second subtree's index follows
  // the first.
  int32_t one = test_token("1", DIGIT_STRING_TK);
  uint32_t lit = test_node(AST_INT_LITERAL, {0, 0, one, 0});
  EXPECT_EQ(ast_put_tree(lit), 9u);
  EXPECT_EQ(written().size(), 17u);
  // FUNCTION_REF F(X, 1): kind, TKR, symref, name, count, arguments, span.
  int32_t lp = test_token("(", LPAREN_TK), rp = test_token(")", RPAREN_TK);
  uint32_t f = name("f");
  uint32_t ref = test_node(AST_FUNCTION_REF, {0, 0, f, test_list({x, lit}), new_span(lp, rp)});
  EXPECT_EQ(ast_put_tree(ref), 18u);
  std::vector<uint32_t> w = written();
  // The parts after the first 17 words are 5 for kind, TKR and symbol, 8 for F, 1 for the count, 8
  // and 9 for the arguments, and 7 for the span, which is its kind and two tokens of three words.
  ASSERT_EQ(w.size(), 17u + 5 + 8 + 1 + 8 + 9 + 7);
  EXPECT_EQ(w[17], static_cast<uint32_t>(AST_FUNCTION_REF));
  EXPECT_EQ(w[17 + 5], static_cast<uint32_t>(AST_NAME));
  EXPECT_EQ(w[17 + 13], 2u);
  EXPECT_EQ(w[17 + 14], static_cast<uint32_t>(AST_NAME));
  EXPECT_EQ(w[17 + 22], static_cast<uint32_t>(AST_INT_LITERAL));
  EXPECT_EQ(w[17 + 31], static_cast<uint32_t>(AST_SPAN));
  // The TKR word reads back whole.
  uint32_t back = read(w, 1);
  EXPECT_EQ(ast_cell(back + 1), 2 | 8 << 8 | 1 << 16);
  EXPECT_EQ(ast_cell(back + 2), -5);
  // After a reset the next subtree is index 1 again.
  ast_put_reset();
  EXPECT_EQ(ast_put_tree(lit), 1u);
}

TEST_F(AstStream, AbsentPartsAndEmptyLists) {
  // A list field of 0 and an empty head are both the count 0, and both
  // read back as an empty head; a node whose kind cell is 0 is the word 0;
  // a token field of 0 reads back as 0.
  uint32_t a = test_node(AST_EXTERNAL_STMT, {0, 0, 0});
  uint32_t b = test_node(AST_EXTERNAL_STMT, {0, new_list_head().raw(), 0});
  uint32_t zero = new_ast_node(6, "test");
  uint32_t c = test_node(AST_WHILE, {zero});
  uint32_t d = test_node(AST_LETTER_SPEC, {test_token("a", IDENTIFIER_TK), 0});
  // The four subtrees take 4, 4, 2 and 7 words, so they start at offsets 0, 4, 8 and 10 of the
  // stream.
  uint32_t ia = ast_put_tree(a), ib = ast_put_tree(b), ic = ast_put_tree(c), id = ast_put_tree(d);
  std::vector<uint32_t> w = written();
  EXPECT_EQ(std::vector<uint32_t>(w.begin(), w.begin() + 4),
            (std::vector<uint32_t>{AST_EXTERNAL_STMT, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint32_t>(w.begin() + 4, w.begin() + 8),
            (std::vector<uint32_t>{AST_EXTERNAL_STMT, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint32_t>(w.begin() + 8, w.begin() + 10),
            (std::vector<uint32_t>{AST_WHILE, 0}));
  // The absent second token still takes its three words, all 0: offset 10 holds the kind and 11 to
  // 13 the first token.
  EXPECT_EQ(std::vector<uint32_t>(w.begin() + 14, w.end()), (std::vector<uint32_t>{0, 0, 0}));
  for (uint32_t i : {ia, ib}) {
    uint32_t copy = read(w, i);
    uint32_t head = static_cast<uint32_t>(ast_cell(copy + 2));
    ASSERT_NE(head, 0u);
    EXPECT_EQ(ast_cell(head), 0);
    EXPECT_EQ(ast_cell(head + 1), 0);
    EXPECT_EQ(ast_cell(head + 2), 0);
  }
  EXPECT_EQ(ast_cell(read(w, ic) + 1), 0);
  uint32_t dd = read(w, id);
  EXPECT_NE(ast_cell(dd + 1), 0);
  EXPECT_EQ(ast_cell(dd + 2), 0);
}

// The writer grows its buffer 1,024 words at a time and keeps what it wrote.
TEST_F(AstStream, BufferGrowth) {
  uint32_t x = name("x");
  for (int i = 0; i < 200; ++i) ast_put_tree(x);  // 1,600 words
  std::vector<uint32_t> w = written();
  ASSERT_EQ(w.size(), 1600u);
  for (size_t i = 0; i < w.size(); i += 8) ASSERT_EQ(w[i], static_cast<uint32_t>(AST_NAME)) << i;
}

// A symbol callback may read another subtree; the outer read goes on.
const std::vector<uint32_t>* nested_words;
// The symbol callback receives just a symbol and a context, so the nested read gets its input and
// leaves its result in these globals.
uint32_t nested_index, nested_result;
int32_t nesting_symbol(int32_t symbol, int32_t context) {
  // Symbol 99 is the trigger. The inner read uses shift_symbol, so it cannot nest again, and
  // context + 1 tells its symbols from those of the outer read.
  if (symbol == 99) {
    nested_result = ast_get_tree(nested_words->data(), static_cast<uint32_t>(nested_words->size()),
                                 nested_index, context + 1, nullptr, shift_symbol);
    return 1000;
  }
  return symbol;
}

TEST_F(AstStream, ReadFromInsideACallback) {
  uint32_t y = name("y", 3);
  uint32_t outer = test_node(AST_BINARY_OP, {0, 99, 0, name("a"), name("b")});
  uint32_t io = ast_put_tree(outer);
  nested_index = ast_put_tree(y);
  std::vector<uint32_t> w = written();
  // Points at a local vector, so the callback may run only while this test is active.
  nested_words = &w;
  uint32_t copy =
      ast_get_tree(w.data(), static_cast<uint32_t>(w.size()), io, 5, nullptr, nesting_symbol);
  EXPECT_EQ(ast_cell(copy + 2), 1000);
  EXPECT_EQ(ast_cell(ast_cell(copy + 4)), AST_NAME);
  EXPECT_EQ(ast_cell(ast_cell(copy + 5)), AST_NAME);
  EXPECT_STREQ(lex_text + lex_tokens[ast_cell(ast_cell(copy + 5) + 3)].text, "b");
  ASSERT_NE(nested_result, 0u);
  EXPECT_EQ(ast_cell(nested_result), AST_NAME);
  EXPECT_EQ(ast_cell(nested_result + 2), -(3 + 6));
  // The nested subtree was allocated while the outer one was being read.
  EXPECT_GT(nested_result, copy);
  // Pool indexes grow with each allocation. The symbol comes before the operands in the record, so
  // the nested node lies between the outer node and its first operand.
  EXPECT_LT(nested_result, static_cast<uint32_t>(ast_cell(copy + 4)));
}

using AstStreamDeath = AstStream;

TEST_F(AstStreamDeath, DamagedStreamsAreRejected) {
  uint32_t ref =
      test_node(AST_SUBSCRIPTED_REF, {0, 0, name("a"), test_list({name("i")}), new_span(0, 0)});
  ast_put_tree(ref);
  std::vector<uint32_t> w = written();
  // Cut anywhere inside the subtree.
  for (size_t n : {size_t{1}, size_t{4}, size_t{10}, w.size() - 1}) {
    std::vector<uint32_t> cut(w.begin(), w.begin() + static_cast<long>(n));
    EXPECT_EXIT(read(cut, 1), ::testing::ExitedWithCode(255), "damaged AST stream") << n;
  }
  std::vector<uint32_t> bad = w;
  bad[0] = 300;
  EXPECT_EXIT(read(bad, 1), ::testing::ExitedWithCode(255), "ast_get: node has bad kind: 300");
  bad = w;
  // Word 13 follows 5 words of kind, TKR and symbol and 8 words of NAME. The huge count must end
  // in the error exit, as the stream holds one element.
  bad[13] = 0x7fffffff;  // the subscript list's count
  ASSERT_EQ(w[13], 1u);
  EXPECT_EXIT(read(bad, 1), ::testing::ExitedWithCode(255), "damaged AST stream");
  EXPECT_EXIT(read(w, static_cast<uint32_t>(w.size()) + 1), ::testing::ExitedWithCode(255),
              "damaged AST stream");
}

TEST_F(AstStreamDeath, WriterRejectsUnassignedKinds) {
  uint32_t odd = new_ast_node(3, "test");
  // One positive and one negative kind. Kind 0 is not an error for the writer, which puts it out
  // as the word 0.
  ast_cell(odd) = 325;
  EXPECT_EXIT(ast_put_tree(odd), ::testing::ExitedWithCode(255), "ast_put: node has bad kind: 325");
  ast_cell(odd) = -2;
  EXPECT_EXIT(ast_put_tree(odd), ::testing::ExitedWithCode(255), "ast_put: node has bad kind: -2");
}

}  // namespace
