// Storage and static data from streams written by the compiler's emitters:
// places of the symbols, DATA records over zero-filled objects, literals,
// and the records that do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"
#include "zcode_fixture.h"
#include "zcode/zcdump.h"
#include "zcode/zcintr.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"

namespace fs = std::filesystem;

namespace {

uint32_t bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

class TqStore : public ZcOpenStreams {
 protected:
  // COMMON /C/ I, X(3): the block (1), I (2) and X (3) inside it, and two
  // literals; `data` writes stream 1's records.
  template <class F>
  std::string build(TqStorage* st, uint32_t owner_of_x, F data) {
    uint32_t c = zc_pool_add(1, "c"), i = zc_pool_add(1, "i"), x = zc_pool_add(1, "x");
    uint32_t text = zc_pool_add(5, "hello");
    zc_stream(ZC_HEADER);
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_SYM, 0, 3);
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_TYP, 0, 0);
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_LIT, 0, 2);
    for (uint32_t t : {ZC_TAB_FN, ZC_TAB_ALI_A, ZC_TAB_ALI_B, ZC_TAB_DBG_SYM, ZC_TAB_DBG_TYP,
                       ZC_TAB_DBG_BLK})
      zc_emit_BU3(ZC_OP_DEF, t, 0, 0);
    zc_emit_BUILD(1, 16, 0, 0, 0, ZC_DT_AGGR, ZC_MT_EXT_MDEF, 0, 1, c);
    zc_emit_BUILDB(2, 4, 1, 0, 0, 0, ZC_DT_INTEGER, 1, i);
    zc_emit_BUILDB(3, 12, owner_of_x, 4, 0, 0, ZC_DT_AGGR, 1, x);
    zc_emit_BULIT(1, 5, 1, ZC_DT_AGGR, ZC_LIT_READ, text, 0, 0, 0);
    zc_emit_BULIT(2, 8, 1, ZC_DT_FLOAT, ZC_LIT_WRITE, 1, 2, 0, 0);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    zc_stream(ZC_INIT);
    data();
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    zc_stream(ZC_CODE);
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    std::string s[4] = {bytes(0), bytes(1), bytes(2),
                        std::string(reinterpret_cast<const char*>(zc_pool), zc_pool_size)};
    TqUnit u;
    TqError e;
    if (!zc_read_streams(s, &u, &e)) return "read: " + e.what;
    if (!tq_build_storage(u, st, &e))
      return "stream " + std::to_string(e.stream) + " offset " + std::to_string(e.offset) + ": " + e.what;
    return "";
  }
};

}  // namespace

TEST_F(TqStore, CommonWithDataInOrderAndRepetition) {
  TqStorage st;
  ASSERT_EQ(build(&st, 1, [] {
              zc_emit_BUDATAD(ZC_OP_DATA, 0, 4, 1, 2, 5, 9, 0, 0, 0);
              zc_emit_BUDATAD(ZC_OP_DATA, 0, 4, 1, 2, 5, 7, 0, 0, 0);  // later over earlier
              zc_emit_BUDATAD(ZC_OP_DATA, 0, 4, 1, 3, 11, bits(1.5f), 0, 0, 0);
              zc_emit_BUDATAD(ZC_OP_DATA, 4, 4, 2, 3, 11, bits(2.5f), 0, 0, 0);
            }),
            "");
  EXPECT_EQ(st.symbols[1].place, TQ_COMMON);
  EXPECT_TRUE(st.symbols[1].has_data);
  EXPECT_EQ(st.symbols[1].name, "c");
  EXPECT_EQ(tq_alignment(st.symbols[1]), 8u);
  EXPECT_EQ(st.symbols[3].place, TQ_INSIDE);
  EXPECT_EQ(st.symbols[3].base, 1u);
  EXPECT_EQ(st.symbols[3].base_offset, 4u);
  std::string img = tq_object_image(st, 1);
  ASSERT_EQ(img.size(), 16u);
  int32_t i;
  float x[3];
  memcpy(&i, img.data(), 4);
  memcpy(x, img.data() + 4, 12);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(x[0], 1.5f);
  EXPECT_EQ(x[1], 2.5f);
  EXPECT_EQ(x[2], 2.5f);
  // The character literal from the pool, one zero byte past its length;
  // the other inline and writable.
  EXPECT_EQ(st.literals[1].bytes, std::string("hello\0", 6));
  EXPECT_FALSE(st.literals[1].writable);
  EXPECT_EQ(st.literals[2].bytes, std::string("\1\0\0\0\2\0\0\0", 8));
  EXPECT_TRUE(st.literals[2].writable);
}

TEST_F(TqStore, CommonWithoutData) {
  TqStorage st;
  ASSERT_EQ(build(&st, 1, [] {}), "");
  EXPECT_FALSE(st.symbols[1].has_data);
  EXPECT_EQ(st.symbols[1].size, 16u);
  EXPECT_EQ(tq_object_image(st, 1), std::string(16, '\0'));
}

TEST_F(TqStore, Refusals) {
  struct {
    uint32_t owner_of_x;
    void (*data)();
    const char* what;
  } cases[] = {
      {1, [] { zc_emit_BUDATAD(ZC_OP_DATA, 8, 4, 2, 3, 11, 0, 0, 0, 0); },
       "stream 1 offset 0: DATA outside its object: 8 bytes from 12 in 16"},
      {1, [] { zc_emit_BUDATAD(ZC_OP_DATA, 0, 4, 1, 4, 5, 0, 0, 0, 0); },
       "stream 1 offset 0: DATA for symbol 4, which is not defined"},
      {1, [] { zc_emit_BUDATAD(ZC_OP_DATA, 0, 0, 5, 2, 5, 0, 0, 0, 0); },
       "stream 1 offset 0: DATA of 5 values of 0 bytes"},
      {1, [] { zc_emit_BUDATAD(ZC_OP_DATA, 0, 16, 1, 1, 13, 4000, 0, 0, 0); },
       "stream 1 offset 0: DATA value outside the pool"},
      {3, [] {}, "stream 0 offset 216: owners of symbol 3 run in a circle"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    TqStorage st;
    EXPECT_EQ(build(&st, c.owner_of_x, c.data), c.what);
  }
}

// The bytes of an object made a window at a time are those of applying its
// DATA records in order over zeros, whatever the window: records that
// overlap (later over earlier), values of odd sizes whose copies straddle
// the windows' edges, and records that start in one window and end many
// windows later.
TEST(TqObjectStream, WindowsGiveTheRecordsInOrder) {
  TqStorage st;
  st.symbols.resize(2);
  st.symbols[1].id = 1;
  st.symbols[1].size = 1000;
  uint32_t seed = 12345;
  auto rnd = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  std::string plain(1000, '\0');
  for (int k = 0; k < 60; ++k) {
    uint32_t vsz = 1 + rnd(11), count = 1 + rnd(k % 5 == 0 ? 90 : 6);
    uint32_t off = rnd(1000 - vsz * count + 1);
    if (vsz * count > 1000) continue;
    std::string value;
    for (uint32_t b = 0; b < vsz; ++b) value.push_back((char)(k % 7 == 0 ? 0 : 1 + rnd(255)));
    st.inits_of[1].push_back((uint32_t)st.inits.size());
    st.inits.push_back({1, off, count, value});
    for (uint32_t c = 0; c < count; ++c) plain.replace(off + c * vsz, vsz, value);
  }
  for (size_t window : {1, 3, 7, 64, 999, 1000, 4096}) {
    SCOPED_TRACE(window);
    std::string made;
    size_t largest = 0;
    ASSERT_TRUE(tq_object_stream(st, 1, [&](const char* b, size_t n) {
      made.append(b, n);
      largest = std::max(largest, n);
      return true;
    }, window));
    EXPECT_EQ(made, plain);
    EXPECT_LE(largest, window);
  }
  EXPECT_EQ(tq_object_image(st, 1), plain);
  // A sink that fails ends the stream.
  int calls = 0;
  EXPECT_FALSE(tq_object_stream(st, 1, [&](const char*, size_t) { return ++calls < 3; }, 100));
  EXPECT_EQ(calls, 3);
}
