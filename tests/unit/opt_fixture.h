// HIL units with optimizer directives for the optimizer-control tests:
// procedures, loops and directive statements on given source lines.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "hil_fixture.h"
#include "hil/hilsvc.h"
#include "opt/msg.h"
#include "opt/optcore.h"

// Builds HIL units by hand for the optimizer-control tests. Single statements are made and stamped
// with a source line through at(), chain() links them in order, and loop() and proc() wrap such a
// list in a loop or a procedure. set_unit() then makes a finished procedure the start of the
// current unit, and set_word() and set_bit() store its options. All of it works on the unit in
// hilComP, so a test with several units must switch that pointer before building the next one.
class OptUnit : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    MsgClose();
    MsgInit();
  }
  void TearDown() override {
    MsgClose();
    HilUnit::TearDown();
  }
  HilDictId procedure(const char* name, uint32_t flags = HP_IS_SUBROUTINE) {
    HilDictId p = hilCreateVarNamed(DT_NULL, 0, 0, CLASS_EXT_DEF, name, 0);
    HilDescId d = hilCreateProcDesc(0);
    reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags = flags;
    hilVar(p.raw())->Descriptor = d.raw();
    return p;
  }
  HilDictId variable(const char* name, HilDictId owner) {
    HilDictId v = hilCreateVarNamed(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, name, 0);
    hilVar(v.raw())->Flags &= ~HV_IsCompilerTemp;
    hilSetOwner(v, owner, HilDictId());
    return v;
  }
  HilStmtId at(HilStmtId s, uint32_t line) {
    hilStmtLocs()[s.raw()] = {0, {line, 0, 1}, {line, 0, 1}};
    return s;
  }
  HilStmtId stmt(uint32_t line) { return at(hilCreateNullStmt(SRC_KIND_F_CONTINUE), line); }
  HilStmtId dir(uint32_t line, const char* text) {
    HilStmtId s = hilCreatePragmaStmt(SRC_KIND_F_PRAGMA, PRAGMA_KIND_DIRECTIVE, 1);
    // The directive's single spec is a pair of words in the statement's tail: the keyword kind,
    // then the handle of the name that holds the text.
    uint32_t* spec = hilTail(reinterpret_cast<HilPragmaStmt*>(hilStmt(s.raw())));
    spec[0] = PRAGMA_KEYWORD_STRING;
    spec[1] = hilCreateName(text).raw();
    return at(s, line);
  }
  // Links the statements and returns the first.
  HilStmtId chain(std::vector<HilStmtId> list) {
    // A list of one statement needs no link, and an empty list gives a null id, which loop()
    // stores as an empty body.
    for (size_t i = 1; i < list.size(); ++i) hilLinkStmts(list[i - 1], list[i]);
    return list.empty() ? HilStmtId() : list[0];
  }
  HilStmtId loop(uint32_t line, std::vector<HilStmtId> body) {
    HilStmtId l = at(hilCreateLoopStmt(SRC_KIND_F_DO), line);
    reinterpret_cast<HilLoopStmt*>(hilStmt(l.raw()))->BodyStmts = chain(body).raw();
    return l;
  }
  // A procedure: its ENTER on `line`, the body, and the END exit on
  // `end_line`; returns the ENTER.
  HilStmtId proc(HilDictId p, uint32_t line, std::vector<HilStmtId> body, uint32_t end_line,
                 uint32_t kind = SRC_KIND_F_PROGRAM) {
    HilStmtId e = at(hilCreateEnterStmt(kind, p), line);
    HilStmtId x = at(hilCreateExitStmt(SRC_KIND_F_END, EXIT_KIND_END, e), end_line);
    // The body is the function's own copy, so adding ENTER and END does not change the caller's
    // list.
    body.insert(body.begin(), e);
    body.push_back(x);
    chain(body);
    return e;
  }
  void set_unit(HilStmtId first) {
    hilComP->FirstStmt = first.raw();
    // The first statement must be an ENTER, because it is read as one here to find the procedure's
    // name.
    hilComP->OutermostProc = reinterpret_cast<HilEnterStmt*>(hilStmt(first.raw()))->Name;
  }
  // Offsets are counted from 1336, the offset of UnitOptions itself: 1696 lands on byte 360 of the
  // array. Four bytes are replaced, whereas set_bit uses the same base but keeps the other bits.
  void set_word(int32_t offset, int32_t v) { memcpy(hilComP->UnitOptions + (offset - 1336), &v, 4); }
  void set_bit(int32_t offset, int bit) { hilComP->UnitOptions[offset - 1336] |= (uint8_t)(1u << bit); }
};
