// A fresh HIL unit for each test, released again afterwards, and the
// listing captured into a string.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilstate.h"
#include "hil/hiltrace.h"
#include "support/qrlstor.h"
#include "support/trace.h"

// Gives each test a unit of its own in unit_ and releases that unit at the end, together with
// helpers that capture listings and build operands. The helpers create their entries in the unit
// that hilComP names, which need not be unit_. A test that releases or swaps the unit must leave
// in unit_ one that TearDown can release.
class HilUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qrlStorInit(__FILE__, __LINE__); }
  void SetUp() override { unit_ = hilInit(0, 0); }
  void TearDown() override {
    hilRelease(unit_);
    hilComP = nullptr;
  }
  // What `print` writes to the listing.
  template <class F>
  std::string listing(F print) {
    FILE* f = tmpfile();
    listing_set_stream(f);
    print();
    listing_flush();
    // The listing is flushed and detached first, so later output cannot reach the closed file.
    listing_set_stream(nullptr);
    std::string out;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
  }
  HilDictId int_literal(int32_t v, uint32_t type = DT_LONG_INTEGER, uint32_t size = 4) {
    uint8_t b[8] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    return hilFindOrCreateLiteral(type, size, HilNameId(), b);
  }
  HilTextId ref(uint32_t op, HilDictId v, uint32_t type = DT_LONG_INTEGER) {
    HilTextId t = hilCreateText(0, op);
    hilTxOpnds(hilText(t.raw()))[0] = v.raw();
    hilText(t.raw())->TxResultType = (uint8_t)type;
    return t;
  }
  HilTextId node(uint32_t op, HilTextId a, HilTextId b = HilTextId()) {
    HilTextId t = hilCreateText(0, op);
    hilTxOpnds(hilText(t.raw()))[0] = a.raw();
    // Operators with one fixed operand have no place for b, so it is dropped.
    if (hilOpTable[op].NumFixedOpnds > 1) hilTxOpnds(hilText(t.raw()))[1] = b.raw();
    return t;
  }
  HILCOM* unit_ = nullptr;
};
