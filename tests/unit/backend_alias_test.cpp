// The value classes of storage for the LLVM path's type-based alias
// information: which symbols keep their class, and whether an access
// through a pointer word may keep its, on layouts of symbols as the
// compiler writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/tq32/tqalias.h"
#include "backend/tq32/tqread.h"
#include "backend/tq32/tqstore.h"
#include "zcode_fixture.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"

namespace {

// One symbol record: BUILD (storage of its own) when `cls` is not 0, else
// BUILDB (a place inside its owner, or a based object without one).
struct Sym {
  // The owner is the 1-based position of another symbol in the same row, with 0 for none. The
  // offset counts from the owner and takes effect only when cls is 0.
  uint32_t size, owner, offset;
  uint8_t dt, cls;
  uint32_t flags2;
  const char* name;
};

constexpr uint32_t T = ZC_F2_ADDR_TAKEN;

struct Case {
  const char* what;
  std::vector<Sym> syms;  // ids 1, 2, ... in order
  std::vector<uint8_t> want;  // the class of each
  // Tells whether an access through a pointer word may keep its class. It holds for the whole
  // unit, unlike `want`, which has one entry per symbol.
  bool pointers;
};

// Lets a failing case be reported by its description instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class TqAlias : public ZcOpenStreams, public ::testing::WithParamInterface<Case> {
 protected:
  // Writes the symbols as streams, reads them back and places them in storage, so the classes are
  // worked out from what the reader delivers. Returns an empty string on success, else the failing
  // stage and its message.
  std::string build(const std::vector<Sym>& syms, TqStorage* st) {
    std::vector<uint32_t> names;
    // Names go into the pool first because the symbol records refer to them by pool position.
    for (const Sym& s : syms) names.push_back(zc_pool_add((uint32_t)std::string(s.name).size(), s.name));
    zc_stream(ZC_HEADER);
    zc_emit_BU3(ZC_OP_DEF, ZC_TAB_SYM, 0, (uint32_t)syms.size());
    // The tables that stay empty are still declared, with a count of 0.
    for (uint32_t t : {ZC_TAB_TYP, ZC_TAB_LIT, ZC_TAB_FN, ZC_TAB_ALI_A, ZC_TAB_ALI_B, ZC_TAB_DBG_SYM,
                       ZC_TAB_DBG_TYP, ZC_TAB_DBG_BLK})
      zc_emit_BU3(ZC_OP_DEF, t, 0, 0);
    for (size_t i = 0; i < syms.size(); ++i) {
      const Sym& s = syms[i];
      uint32_t len = (uint32_t)std::string(s.name).size();
      if (s.cls) zc_emit_BUILD((uint32_t)i + 1, s.size, s.owner, 0, s.flags2, s.dt, s.cls, 0, len, names[i]);
      else zc_emit_BUILDB((uint32_t)i + 1, s.size, s.owner, s.offset, 0, s.flags2, s.dt, len, names[i]);
    }
    zc_emit_BU2(ZC_OP_EOF, 0, 0);
    zc_stream(ZC_POP);
    // The other two streams carry no records but still end with their own end mark.
    for (int k : {ZC_INIT, ZC_CODE}) {
      zc_stream(k);
      zc_emit_BU2(ZC_OP_EOF, 0, 0);
      zc_stream(ZC_POP);
    }
    std::string s[4] = {bytes(0), bytes(1), bytes(2),
                        std::string(reinterpret_cast<const char*>(zc_pool), zc_pool_size)};
    TqUnit u;
    TqError e;
    if (!zc_read_streams(s, &u, &e)) return "read: " + e.what;
    if (!tq_build_storage(u, st, &e)) return "storage: " + e.what;
    return "";
  }
};

const uint8_t AG = ZC_DT_AGGR, FL = ZC_DT_FLOAT, IN = ZC_DT_INTEGER, AD = ZC_DT_ADDRESS;
const uint8_t AUTO = ZC_MT_AUTO, COMMON = ZC_MT_EXT_MDEF, STATIC = ZC_MT_STATIC;
const uint8_t N = TQC_NONE, I4 = TQC_INT4, R4 = TQC_REAL4, R8 = TQC_REAL8;

// A class is lost where bytes overlap with another class: in the first row r[] is REAL*8 and k[]
// INTEGER from offset 0, so both get N. Overlap within one class is harmless, as with e1[] and
// e2[]. Interleaving counts by element: q%i[] uses bytes 0 and 8 onward, q%r[] 4 and 12 onward, so
// both keep theirs. Pointer words rank as I4. `pointers` is false in the two rows where
// address-taken COMMON storage has two differing layouts; the conflicts in the first and last
// rows, with no address taken, leave it true.
const Case kCases[] = {
    {"REAL*8 and INTEGER arrays EQUIVALENCEd: neither keeps a class",
     {{16, 0, 0, AG, AUTO, 0, "EQ_1"}, {16, 1, 0, AG, 0, 0, "r"}, {8, 2, 0, FL, 0, 0, "r[]"},
      {16, 1, 0, AG, 0, 0, "k"}, {4, 4, 0, IN, 0, 0, "k[]"}},
     {N, N, N, N, N},
     true},
    {"two REAL*8 arrays EQUIVALENCEd one element apart keep REAL*8",
     {{24, 0, 0, AG, AUTO, 0, "EQ_1"}, {16, 1, 0, AG, 0, 0, "e1"}, {8, 2, 0, FL, 0, 0, "e1[]"},
      {16, 1, 8, AG, 0, 0, "e2"}, {8, 4, 0, FL, 0, 0, "e2[]"}},
     {N, N, R8, N, R8},
     true},
    {"a COMMON block as REAL*8 and INTEGER in one unit, INTEGERs in another",
     {{16, 0, 0, AG, COMMON, T, "c"}, {8, 1, 0, FL, 0, T, "d"}, {4, 1, 8, IN, 0, T, "j"},
      {16, 1, 0, AG, 0, T, "ii"}, {4, 4, 0, IN, 0, 0, "ii[]"}},
     {N, N, I4, N, N},
     false},
    {"the components of an array of derived type, taken as arrays, interleave without overlap",
     {{16, 0, 0, AG, STATIC, 0, "q"}, {16, 1, 0, AG, 0, 0, "q%i"}, {4, 2, 0, IN, 0, 0, "q%i[]"},
      {16, 1, 4, AG, 0, 0, "q%r"}, {4, 4, 0, FL, 0, 0, "q%r[]"}},
     {N, N, I4, N, R4},
     true},
    {"a module's pointer word and descriptor, its words beside it, named again by a second unit",
     {{36, 0, 0, AG, COMMON, T, "m"}, {4, 1, 0, AD, 0, T, "p"}, {32, 1, 4, AG, 0, T, "RTD%p*"},
      {4, 1, 12, IN, 0, T, "RTD%p*.Length"}, {4, 1, 0, AD, 0, T, "p"}, {4, 1, 12, IN, 0, T, "RTD%p*.Length"}},
     {N, I4, N, I4, I4, I4},
     true},
    {"a target of derived type in a COMMON block that another unit lays out as INTEGERs",
     {{24, 0, 0, AG, COMMON, T, "blk"}, {24, 1, 0, AG, 0, T, "t"}, {24, 1, 0, AG, 0, T, "w"},
      {4, 3, 0, IN, 0, 0, "w[]"}},
     {N, N, N, I4},
     false},
    {"a REAL*8 and an INTEGER at one place of a pointer's target",
     {{0, 0, 0, AG, 0, 0, "<p*>"}, {8, 1, 0, FL, 0, 0, "<p*>%a"}, {4, 1, 0, IN, 0, 0, "<p*>%b"},
      {4, 1, 8, IN, 0, 0, "<p*>%c"}},
     {N, N, N, I4},
     true},
};

}  // namespace

TEST_P(TqAlias, Layouts) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.what);
  TqStorage st;
  // Stops here on a failed build, since classes of incomplete storage would say nothing.
  ASSERT_EQ(build(c.syms, &st), "");
  TqAliasClasses a;
  tq_alias_classes(st, &a);
  // Classes are indexed by symbol id, which starts at 1, while `want` starts at 0.
  for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(a.cls[i + 1], c.want[i]) << "symbol " << c.syms[i].name;
  EXPECT_EQ(a.pointers, c.pointers);
}

INSTANTIATE_TEST_SUITE_P(Storage, TqAlias, ::testing::ValuesIn(kCases));
