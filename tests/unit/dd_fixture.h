// Subscript tables, loop bounds and symbolic terms for the tests of the
// dependence test: a unit of one procedure, tables made from rows of
// coefficients, and the result list read back as vectors.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/ivatab.h"
#include "opt/dd/dd.h"
#include "opt/dd/ddbox.h"
#include "listing_capture.h"
#include "opt_fixture.h"
#include "support/trace.h"

namespace ddfix {

using Vec = std::vector<int>;
using VecList = std::vector<Vec>;
// One reference: per dimension the coefficients of the loops, then the
// constant term.
using Rows = std::vector<std::vector<int32_t>>;

// The dependence test's state around each test, the tables and the
// result list; a test makes its unit when it needs one (plain_unit).
class DDBase : public OptUnit {
 protected:
  void SetUp() override {
    OptUnit::SetUp();
    SubscriptRegistryReset();
    DDEquivInit();
    // The result buffer lives in the compilation's storage, which each
    // test's unit gives back: a pointer left from an earlier test is stale.
    DDBoxResultList = nullptr;
    DDBoxResultCapacity = 0;
  }
  // A unit of one procedure, for the option queries.
  void plain_unit() {
    proc_ = procedure("Q", 1u << 21);
    set_unit(proc(proc_, 1, {stmt(2)}, 3));
  }
  void TearDown() override {
    DDEquivFree();
    SubscriptRegistryRelease();
    OptUnit::TearDown();
  }
  // A bounds record of loop `level` running lo .. hi.
  LBA_TABLE* bounds(int32_t level, int32_t lo, int32_t hi) {
    LBA_TABLE* b = IVANewBounds(level);
    b->Lower[level].Coef = lo;
    b->Upper[level].Coef = hi;
    b->MinV = lo;
    b->MaxV = hi;
    return b;
  }
  std::vector<LBA_TABLE*> box(const std::vector<std::pair<int, int>>& b) {
    std::vector<LBA_TABLE*> out;
    for (size_t i = 0; i < b.size(); ++i) out.push_back(bounds((int32_t)i, b[i].first, b[i].second));
    return out;
  }
  SA_TABLE* table(const Rows& rows, const std::vector<LBA_TABLE*>& loops, const std::vector<uint32_t>& syms = {}) {
    int32_t n = (int32_t)loops.size();
    SA_TABLE* t = NewSubscriptTable((int32_t)rows.size(), n);
    for (size_t k = 0; k < rows.size(); ++k) {
      for (int32_t g = 0; g <= n; ++g) t->Rows[k][g].Coef = rows[k][(size_t)g];
      if (k < syms.size()) t->Rows[k][n].Sym = syms[k];
    }
    for (int32_t i = 0; i < n; ++i) t->LoopBounds[i] = loops[(size_t)i];
    return t;
  }
  // A variable of the procedure and the text c*v (v alone for c = 1).
  uint32_t var(const char* name) { return variable(name, proc_).raw(); }
  uint32_t term(uint32_t v, int32_t c = 1) {
    HilTextId r = hilCreateText(0, OP_R_VAL);
    hilTxOpnds(hilText(r.raw()))[0] = v;
    if (c == 1) return r.raw();
    return hilCreateBinary(OP_MUL, DT_LONG_INTEGER, hilCreateIntImm(c), r).raw();
  }
  static std::vector<DepVectorElem> list_of(const VecList& vs, int n) {
    std::vector<DepVectorElem> out;
    for (const Vec& v : vs)
      for (int e : v) out.push_back((DepVectorElem)e);
    for (int i = 0; i < n; ++i) out.push_back(DV_END);
    return out;
  }
  static VecList read_list(const DepVectorElem* l, int n) {
    VecList out;
    for (const DepVectorElem* v = l; v[0] != DV_END; v += n) out.emplace_back(v, v + n);
    return out;
  }
  VecList run(SA_TABLE* a, SA_TABLE* b, int cn, int bl, int el, const VecList& in, int pos = 0) {
    int n = el - bl + 1;
    std::vector<DepVectorElem> input = list_of(in, n);
    DDBox(a, b, cn, bl, el, input.data(), pos, 0);
    return read_list(DDBoxResultList, n);
  }
  static VecList star(int n) { return {Vec((size_t)n, DV_STAR)}; }
  static std::string listing_of(const std::function<void()>& f) { return CaptureListing(f); }
  HilDictId proc_;
};

// With a unit of one procedure from the start.
class DDUnit : public DDBase {
 protected:
  void SetUp() override {
    DDBase::SetUp();
    plain_unit();
  }
};

}  // namespace ddfix
