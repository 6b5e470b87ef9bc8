// Units built with the HIL constructors and translated into Z-code: a
// procedure-entry builder, a main-program builder, an OP_CALL builder and
// the translation read back through the stream dump.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zcode_fixture.h"
#include "hil/hilenums.h"
#include "zcode/zcdump.h"
#include "zcode/zcode.h"

namespace {

constexpr uint32_t kIsMain = 1u << 21, kIsSubroutine = 1u << 19, kIsEntry = 1u << 17,
                   kIsInternal = 1u << 16;

class ZcUnitCode : public ZcUnit {
 protected:
  // A procedure entry of class `cls` with `args` dummy arguments (their
  // entries are given back in *out).
  HilDictId proc(const char* name, uint32_t flags, uint32_t cls, std::vector<HilDictId> args = {}) {
    HilDictId p = hilCreateVariable(hilCreateName(name));
    HilDescId d = hilCreateProcDesc((uint32_t)args.size());
    auto* pd = reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()));
    pd->Flags = flags;
    for (size_t k = 0; k < args.size(); ++k) hilArgList(pd)[k].Argument = args[k].raw();
    hilVar(p.raw())->Descriptor = d.raw();
    hilVar(p.raw())->CLASS = (uint8_t)cls;
    return p;
  }
  HilDictId dummy(const char* name) {
    HilDictId a = hilCreateVariable(hilCreateName(name));
    HilVariable* v = hilVar(a.raw());
    v->h.DictType = DT_LONG_INTEGER;
    v->h.DictSize = 4;
    v->CLASS = CLASS_DUMMY_ARG;
    v->Alignment = 4;
    return a;
  }
  HilStmtId end_stmt() { return hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId()); }
  void line(HilStmtId s, uint32_t l) { hilStmtLocs()[s.raw()].From.Line = l; }
  // Translates the unit and gives the dump; *problems gets the number of
  // faults the dump found.
  std::string run(int* problems) {
    EXPECT_EQ(zc_open(ZC_FLAG_KEEP, "p.f90", unit_), 0);
    hw_unit(nullptr, unit_, 0, 0);
    zc_finish(ZC_FLAG_KEEP, "p", "p.obj");
    const char* names[4] = {"p.ZH", "p.ZI", "p.Z", "p.ZS"};
    std::string s[4];
    for (int i = 0; i < 4; ++i) {
      std::ifstream in(tmp_.path() + "/" + names[i], std::ios::binary);
      std::ostringstream b;
      b << in.rdbuf();
      s[i] = b.str();
    }
    std::string out;
    *problems = zc_dump_streams(
        s, [](const char* l, void* c) { *static_cast<std::string*>(c) += l; }, &out);
    return out;
  }
  // The opcodes of stream 2's records, "|"-separated.
  static std::string code_ops(const std::string& d) {
    std::string ops;
    std::istringstream lines(d);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("2:", 0) == 0) {
        std::string op = l.substr(9, 4);
        while (!op.empty() && op.back() == ' ') op.pop_back();
        ops += op + "|";
      }
    return ops;
  }
};


// A main program "p" whose body is `body` then END; the statements are
// linked in order.
inline void program(HILCOM* unit, HilDictId m, std::vector<HilStmtId> body) {
  HilStmtId e = hilCreateEnterStmt(SRC_KIND_F_PROGRAM, m);
  HilStmtId prev = e;
  for (HilStmtId s : body) {
    hilLinkStmts(prev, s);
    prev = s;
  }
  hilLinkStmts(prev, hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, HilStmtId()));
  unit->FirstStmt = e.raw();
}

inline uint32_t* opnds_of(HilTextId t) { return hilTxOpnds(hilText(t.raw())); }

// An OP_CALL of `fn` with the arguments (0 for an absent one).
inline HilTextId call(HilDictId fn, std::vector<HilTextId> args, uint32_t type) {
  HilTextId t = hilCreateText((uint32_t)args.size(), OP_CALL);
  uint32_t* o = hilTxOpnds(hilText(t.raw()));
  o[0] = fn.raw();
  o[3] = (uint32_t)args.size();
  for (size_t k = 0; k < args.size(); ++k) o[4 + k] = args[k].raw();
  hilText(t.raw())->TxResultType = (uint8_t)type;
  return t;
}

}  // namespace
