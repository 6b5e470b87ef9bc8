// A compilation's streams from zc_open to zc_finish, kept in a TMP
// directory of their own and read back through the stream dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zcode/zcdump.h"
#include "zcode/zcintr.h"
#include "zcode/zcode.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode_fixture.h"

namespace fs = std::filesystem;

namespace {

void put_word(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

class ZcStreams : public ZcUnit {
 protected:
  // The dump of the kept streams of "p"; *problems gets their number.
  std::string dump(int* problems) {
    const char* names[4] = {"p.ZH", "p.ZI", "p.Z", "p.ZS"};
    std::string s[4];
    for (int i = 0; i < 4; ++i) {
      std::ifstream in(tmp_.path() + "/" + names[i], std::ios::binary);
      EXPECT_TRUE(in.good()) << names[i];
      std::ostringstream b;
      b << in.rdbuf();
      s[i] = b.str();
    }
    std::string out;
    *problems = zc_dump_streams(
        s, [](const char* l, void* c) { *static_cast<std::string*>(c) += l; }, &out);
    return out;
  }
};

}  // namespace

TEST_F(ZcStreams, HeaderInformationAndMinMaxRoutines) {
  uint8_t* b = unit_->UnitParams;
  put_word(b, 102);       // ARCH(PENTIUM)
  b[4] = 1;               // optimization level 1
  put_word(b + 8, 1);     // BUILD(DLL)
  put_word(b + 28, 1);    // LINK(DYNAMIC)
  put_word(b + 32, 1);    // LINKINFO
  ASSERT_EQ(zc_open(ZC_FLAG_KEEP, "dir/p.f90", unit_), 0);
  hw_unit(nullptr, unit_, 0, 0);
  uint32_t proc = lib_entry(LIB_ROUTINE, "_max.1", DT_LONG_INTEGER, 2);
  uint32_t a1 = zc_new_symbol()->number, a2 = zc_new_symbol()->number;
  zc_max_procs[zc_max_count++] = {proc, a1, a2, DT_LONG_INTEGER};
  zc_int_literal(7);
  EXPECT_EQ(zc_finish(ZC_FLAG_KEEP, "p", "p.obj"), 0);  // no object: not run
  int problems = -1;
  std::string d = dump(&problems);
  EXPECT_EQ(problems, 0) << d;
  for (const char* want :
       {"0:0      SRC  BUNAMED  file=0 name=\"dir/p.f90\"\n",
        "DEF  BU3      table=TAB_SYM first=0 count=3\n", "table=TAB_LIT first=0 count=1\n",
        "desc=2 name=\"_dllentry\"", "desc=4 name=\"hst386.lib\"", "desc=4 name=\"krc4sbsi.lib\"",
        "desc=4 name=\"krccsbsi.lib\"", "DEF  BU3      table=TAB_LAB first=1 count=2\n",
        "SYM  BUILD    id=1 size=0 owner=0 flags1=512 flags2=0 dt=DT_FUNC class=PT_EXT",
        // Type 1 is the void type of the unit.
        "SYM  BUILDE   id=1 type=2 alias=0 linkage=1 internal=1 nargs=2",
        "LIT  BULIT0   id=1 dt=DT_INTEGER v0=7"})
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
  // The support routine of MAX: its records in order on the code stream.
  std::string ops;
  std::istringstream lines(d);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("2:", 0) == 0) ops += l.substr(9, 4) + "|";
  EXPECT_EQ(ops,
            "ENT |PSTR|PSTR|LEX |LOD |LOD |GEQ |FJP |LOD |RSTR|UJP |LAB |LOD |RSTR|UJP |LAB |"
            "RET |END |EOF |");
}

TEST_F(ZcStreams, HeaderKeepsItsSize) {
  ASSERT_EQ(zc_open(ZC_FLAG_KEEP, "p.f90", unit_), 0);
  hw_unit(nullptr, unit_, 0, 0);
  for (int i = 0; i < 5; ++i) zc_new_symbol();
  zc_finish(ZC_FLAG_KEEP, "p", "p.obj");
  int problems = -1;
  std::string d = dump(&problems);
  EXPECT_EQ(problems, 0) << d;
  // One SRC record and nine DEF records, then the information records, as
  // when the header was first written.
  EXPECT_NE(d.find("\n0:160    INFO BUINFO   kind=1"), std::string::npos) << d;
  EXPECT_NE(d.find("table=TAB_SYM first=0 count=5"), std::string::npos) << d;
  EXPECT_NE(d.find("desc=2 name=\"_exeentry\""), std::string::npos) << d;
}
